#include <gtest/gtest.h>

#include "eeg/EEG.h"
#include "eeg/EegFixture.h"
#include "eeg/ExpectError.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

using test::RecordingPlan;

// Interleaved 16-bit samples: channel c of sample t holds 100 * t + c.
std::string Samples16(std::size_t samples, std::size_t channels) {
    std::string b(samples * channels * 2, '\0');
    for (std::size_t t = 0; t < samples; ++t)
        for (std::size_t c = 0; c < channels; ++c)
            test::Put16(b, 2 * (t * channels + c), static_cast<std::uint32_t>(100 * t + c));
    return b;
}

RecordingPlan TwoChannels(std::uint32_t samples) {
    RecordingPlan plan;
    plan.channels = {{"C3", 1}, {"C4", 2}};
    plan.montage = {{1, 0}, {2, 0}};
    plan.sampleNmb = samples;
    return plan;
}

// A recording with a block of every kind before its data.
RecordingPlan EveryBlock(std::uint32_t samples) {
    RecordingPlan plan = TwoChannels(samples);
    plan.fragments = {{0, "A"}};
    plan.stims = {{2, 5}};
    plan.trials = {{1, 1, 1, 1}};
    plan.data = Samples16(samples, 2);
    return plan;
}

std::span<const std::uint8_t> Bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TEST(EEGWriterTest, PositionInThePlainLayout) {
    test::TempDir dir;
    RecordingPlan plan = test::MontagePlan(test::Names19());
    plan.channels.pop_back();  // 19 recorded channels
    plan.sampleNmb = 100;
    TEEG eeg;
    EXPECT_FALSE(eeg.GetOffsetEEGData(10).has_value());
    eeg.OpenEEG(dir.Write("p.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    TeegHeader h = eeg.Header();
    h.DataOffset = 1024;
    eeg.SetHeader(h);
    const TPosition p = *eeg.GetOffsetEEGData(10);
    EXPECT_EQ(p.StreamOffset, 1404u);
    EXPECT_EQ(p.LenFromBeginBufer, 380u);
    EXPECT_EQ(p.SamplesFromBeginBufer, 10u);
    EXPECT_EQ(p.SamplesToEndBufer, 90u);
    EXPECT_EQ(p.LenToEndBufer, 90u * 38);
    EXPECT_EQ(p.BlockOffset, 1024u);
    EXPECT_EQ(eeg.GetOffsetEEGData(100)->SamplesToEndBufer, 0u);
}

TEST(EEGWriterTest, PositionInTheBlockLayout) {
    test::TempDir dir;
    RecordingPlan one = TwoChannels(230);
    one.isDCInfo = 1;
    one.blockLength = 100;
    one.fragments = {{0, "A"}};
    TEEG eeg;
    eeg.OpenEEG(dir.Write("b.eeg", test::BuildEeg(one)), OpenMode::eOpenRead);
    TeegHeader h = eeg.Header();
    h.DataOffset = 0;
    eeg.SetHeader(h);
    TPosition p = *eeg.GetOffsetEEGData(150);
    EXPECT_EQ(p.NumBlock, 1u);
    EXPECT_EQ(p.BlockOffset, 464u);  // a block takes 432 bytes, its DC information 32
    EXPECT_EQ(p.StreamOffset, 664u);
    EXPECT_EQ(p.SamplesToEndBufer, 50u);                           // the end of block 1
    EXPECT_EQ(eeg.GetOffsetEEGData(210)->SamplesToEndBufer, 20u);  // the end of the data

    // Several fragments: each begins at its own offset and ends where the next begins.
    RecordingPlan two = TwoChannels(500);
    two.samplingRate = 1000;
    two.isDCInfo = 1;
    two.blockLength = 100;
    two.fragments = {{0, "A", 128}, {300, "B", 5000}};
    eeg.OpenEEG(dir.Write("c.eeg", test::BuildEeg(two)), OpenMode::eOpenRead);
    p = *eeg.GetOffsetEEGData(350);
    EXPECT_EQ(p.NumFragment, 1u);
    EXPECT_EQ(p.NumBlock, 0u);
    EXPECT_EQ(p.BlockOffset, 5032u);
    EXPECT_EQ(p.StreamOffset, 5232u);
    EXPECT_EQ(p.SamplesToEndBufer, 50u);
    p = *eeg.GetOffsetEEGData(450);
    EXPECT_EQ(p.NumBlock, 1u);
    EXPECT_EQ(p.StreamOffset, 5000u + 432 + 32 + 200);
    EXPECT_EQ(p.SamplesToEndBufer, 50u);
    p = *eeg.GetOffsetEEGData(299);
    EXPECT_EQ(p.NumFragment, 0u);
    EXPECT_EQ(p.StreamOffset, 128u + 2 * 432 + 32 + 4 * 99);
    EXPECT_EQ(p.SamplesToEndBufer, 1u);

    // 500 Hz, fragments at 1 and 4 ms: sample 1 lies in no fragment and has nothing to read.
    RecordingPlan gap = TwoChannels(10);
    gap.isDCInfo = 1;
    gap.blockLength = 4;
    gap.fragments = {{1, "A"}, {4, "B"}};
    eeg.OpenEEG(dir.Write("g.eeg", test::BuildEeg(gap)), OpenMode::eOpenRead);
    EXPECT_EQ(eeg.GetOffsetEEGData(1)->SamplesToEndBufer, 0u);
    EXPECT_EQ(eeg.GetOffsetEEGData(2)->NumFragment, 1u);
}

TEST(EEGWriterTest, CreateTrialWritesTheTable) {
    test::TempDir dir;
    const std::string name = dir.File("t.eeg");
    TEEG eeg;
    eeg.CreateEEG(name);
    EXPECT_EQ(eeg.Mode(), OpenMode::eOpenReadWrite);
    TeegHeader h;
    h.TrialOffset = 0;
    eeg.SetHeader(h);
    const std::uint8_t order[] = {1, 2, 1};
    test::ExpectError([&] { eeg.CreateTrial(order, 100, 800); }, {name, "the header"});
    h.TrialOffset = 4096;
    eeg.SetHeader(h);
    ASSERT_TRUE(eeg.CreateTrial(order, 100, 800));
    const std::string b = dir.Read("t.eeg");
    ASSERT_EQ(b.size(), 4152u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(test::Get16(b, 4096 + 8 * k), 0u);
        EXPECT_EQ(test::Get16(b, 4096 + 8 * k + 2), order[k]);
        EXPECT_EQ(test::Get16(b, 4096 + 8 * k + 4), 800u);
        EXPECT_EQ(test::Get16(b, 4096 + 8 * k + 6), 0u);
    }
    EXPECT_EQ(test::Get16(b, 4120), 2u);     // StimNmb
    EXPECT_EQ(test::Get32(b, 4122), 4128u);  // StimOffset
    EXPECT_EQ(test::Get16(b, 4126), 800u);   // Length
    EXPECT_EQ(test::Get16(b, 4128), 100u);
    EXPECT_EQ(test::Get16(b, 4130), 0u);
    EXPECT_EQ(test::Get16(b, 4140), 800u);
    EXPECT_EQ(test::Get16(b, 4142), 0u);
    EXPECT_EQ(eeg.TrialTypeOffset(), 4120u);
    EXPECT_EQ(eeg.TrialNmb(), 3);
    EXPECT_EQ(eeg.TrialTypeNmb(), 1);
    EXPECT_EQ(eeg.Trial(1).TrialLabel, 2);
}

// Trials before the data, as recordings usually have them: a table that fits where the old one
// stood replaces it and leaves the data after it alone.
TEST(EEGWriterTest, CreateTrialKeepsWhatFollowsTheTable) {
    test::TempDir dir;
    RecordingPlan plan = TwoChannels(4);
    plan.trials.assign(6, {1, 1, 1, 1});  // 48 bytes: room for a table of two trials
    plan.data = Samples16(4, 2);
    const std::string name = dir.Write("r.eeg", test::BuildEeg(plan));
    const std::string before = dir.Read("r.eeg");
    const std::uint32_t trials = test::LayoutOf(plan).trials;
    TEEG eeg;
    eeg.OpenEEG(name, OpenMode::eOpenReadWrite);
    const std::uint8_t order[] = {3, 4};
    ASSERT_TRUE(eeg.CreateTrial(order, 10, 20));
    const std::string after = dir.Read("r.eeg");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, trials), before.substr(0, trials));
    EXPECT_EQ(test::Get16(after, trials + 10), 4u);           // the second trial's label
    EXPECT_EQ(test::Get32(after, trials + 18), trials + 24);  // StimOffset of the type
    EXPECT_EQ(test::Get16(after, trials + 36), 20u);          // the second stimulus
    EXPECT_EQ(after.substr(trials + 48), plan.data);
    EXPECT_EQ(eeg.TrialTypeOffset(), trials + 16);
}

// A table that would overwrite another block is refused, and neither the file nor the header in
// memory changes.
TEST(EEGWriterTest, CreateTrialRefusesToOverwriteABlock) {
    test::TempDir dir;
    const RecordingPlan plan = EveryBlock(4);
    const test::EegLayout l = test::LayoutOf(plan);
    const std::string name = dir.Write("r.eeg", test::BuildEeg(plan));
    const std::string before = dir.Read("r.eeg");
    struct Case {
        std::uint32_t trialOffset;
        const char* block;
    };
    const std::uint8_t order[] = {1};  // a table of 40 bytes
    for (const Case& c :
         {Case{0, "the header"}, Case{200, "the investigation block"}, Case{700, "the view block"},
          Case{test::EegLayout::kChannels + 8, "the channel list"},
          Case{l.fragments, "the fragment list"}, Case{l.stims, "the stimulus tags"},
          Case{l.trials, "the sample data"}}) {
        SCOPED_TRACE(c.block);
        TEEG eeg;
        eeg.OpenEEG(name, OpenMode::eOpenReadWrite);
        TeegHeader h = eeg.Header();
        h.TrialOffset = c.trialOffset;
        eeg.SetHeader(h);
        test::ExpectError([&] { eeg.CreateTrial(order, 0, 10); }, {name, c.block});
        EXPECT_TRUE(dir.Read("r.eeg") == before) << "the file changed";
        EXPECT_EQ(eeg.TrialNmb(), 1);
        EXPECT_EQ(eeg.TrialTypeNmb(), 0);
    }

    // In the block layout the data area also holds each block's DC information: 4 samples in
    // blocks of 2 take 2 * (32 + 8) bytes, not 16.
    RecordingPlan blocks = TwoChannels(4);
    blocks.isDCInfo = 1;
    blocks.blockLength = 2;
    blocks.trials = {{1, 1, 1, 1}};
    blocks.data = std::string(80, '\x11');
    const std::string blocked = dir.Write("b.eeg", test::BuildEeg(blocks));
    TEEG eeg;
    eeg.OpenEEG(blocked, OpenMode::eOpenReadWrite);
    TeegHeader h = eeg.Header();
    h.TrialOffset = h.DataOffset + 40;
    eeg.SetHeader(h);
    test::ExpectError([&] { eeg.CreateTrial(order, 0, 10); }, {blocked, "the sample data"});
    h.TrialOffset = h.DataOffset + 80;
    eeg.SetHeader(h);
    EXPECT_TRUE(eeg.CreateTrial(order, 0, 10));
    EXPECT_EQ(dir.Read("b.eeg").substr(h.DataOffset, 80), blocks.data);
}

// The recording with its data area moved in front of the block at blockOffset, so that block
// and every one after it follow the data.
std::string DataBefore(const RecordingPlan& plan, std::uint32_t blockOffset) {
    const std::string b = test::BuildEeg(plan);
    const std::uint32_t dataOffset = test::LayoutOf(plan).data;
    std::string moved =
        b.substr(0, blockOffset) + plan.data + b.substr(blockOffset, dataOffset - blockOffset);
    for (const std::size_t field : {32u, 52u, 84u}) {  // FragOffset, StimOffset, TrialOffset
        const std::uint32_t offset = test::Get32(b, field);
        if (offset >= blockOffset)
            test::Put32(moved, field, offset + static_cast<std::uint32_t>(plan.data.size()));
    }
    test::Put32(moved, 28, blockOffset);  // DataOffset
    return moved;
}

TEST(EEGWriterTest, AppendRefusesToOverwriteWhatFollowsTheData) {
    test::TempDir dir;
    const RecordingPlan plan = EveryBlock(4);
    const test::EegLayout l = test::LayoutOf(plan);
    const std::string more = Samples16(2, 2);
    const auto samples = Bytes(more);
    struct Case {
        std::uint32_t blockOffset;
        const char* block;
    };
    for (const Case& c : {Case{l.fragments, "the fragment list"},
                          Case{l.stims, "the stimulus tags"}, Case{l.trials, "the trials"}}) {
        SCOPED_TRACE(c.block);
        const std::string name = dir.Write("r.eeg", DataBefore(plan, c.blockOffset));
        const std::string before = dir.Read("r.eeg");
        TEEG eeg;
        eeg.OpenEEG(name, OpenMode::eOpenReadWrite);
        ASSERT_EQ(eeg.EndDataOffset(), c.blockOffset + plan.data.size());
        test::ExpectError([&] { eeg.AppendEEGData(samples, 4); }, {name, c.block});
        EXPECT_TRUE(dir.Read("r.eeg") == before) << "the file changed";
        EXPECT_EQ(eeg.SampleNmb(), 4u);
    }

    // A trial table written after the data: the trials and then their type stand in the way.
    TEEG source;
    source.OpenEEG(dir.Write("src.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    const std::string out = dir.File("out.eeg");
    TEEG writer;
    writer.CreateEEG(out);
    ASSERT_TRUE(writer.AssignEEGHeader(source));
    ASSERT_EQ(writer.AppendEEGData(samples, 4), 8u);
    TeegHeader h = writer.Header();
    h.TrialOffset = static_cast<std::uint32_t>(writer.EndDataOffset());
    writer.SetHeader(h);
    const std::uint8_t order[] = {1};
    ASSERT_TRUE(writer.CreateTrial(order, 0, 10));
    const std::string written = dir.Read("out.eeg");
    test::ExpectError([&] { writer.AppendEEGData(samples, 4); }, {out, "the trials"});
    // Without the trials, four samples still reach the type record after them.
    h = writer.Header();
    h.TrialNmb = 0;
    writer.SetHeader(h);
    const std::string four = Samples16(4, 2);
    test::ExpectError([&] { writer.AppendEEGData(Bytes(four), 8); }, {out, "the trial types"});
    EXPECT_TRUE(dir.Read("out.eeg") == written) << "the file changed";
    EXPECT_EQ(writer.SampleNmb(), 2u);
}

TEST(EEGWriterTest, OperationsWithoutAWritableFileAreRefused) {
    test::TempDir dir;
    RecordingPlan plan = TwoChannels(4);
    plan.data = Samples16(4, 2);
    const std::string source = dir.Write("s.eeg", test::BuildEeg(plan));
    TEEG notOpened;
    TEEG writer;
    writer.CreateEEG(dir.File("w.eeg"));
    EXPECT_FALSE(writer.AssignEEGHeader(notOpened));
    EXPECT_EQ(dir.Read("w.eeg").size(), 0u);
    EXPECT_EQ(writer.Header().ChanNmb, 0);

    TEEG reader;
    reader.OpenEEG(source, OpenMode::eOpenRead);
    EXPECT_FALSE(reader.SaveEEGHeader());
    const std::uint8_t data[8] = {};
    EXPECT_EQ(reader.AppendEEGData(data, 4), 0u);
    writer.CloseEEG();
    EXPECT_FALSE(writer.SaveEEGHeader());
    EXPECT_FALSE(writer.AssignEEGHeader(reader));
    std::vector<std::uint8_t> buffer;
    EXPECT_EQ(reader.GetEEGData(buffer, 0, 4), 8u);
    reader.CloseEEG();
    EXPECT_EQ(reader.GetEEGData(buffer, 0, 4), 0u);

    const std::string folder = dir.File("missing/x.eeg");
    test::ExpectError([&] { writer.CreateEEG(folder); }, {folder});
}

TEST(EEGWriterTest, TemplateAppendAndReadBack) {
    test::TempDir dir;
    const RecordingPlan plan = EveryBlock(10);
    TEEG source;
    source.OpenEEG(dir.Write("src.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    TEEGArray samples;
    // 4 ms is sample 2; of the 10 samples wanted only 8 remain, so nothing is delivered.
    EXPECT_EQ(source.GetEEGArray(samples, 4, 20), 0u);
    EXPECT_TRUE(samples.empty());
    ASSERT_EQ(source.GetEEGArray(samples, 4, 16), 8u);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0][0], 200u);
    EXPECT_EQ(samples[1][7], 901u);

    const std::string out = dir.File("out.eeg");
    TEEG writer;
    writer.CreateEEG(out);
    ASSERT_TRUE(writer.AssignEEGHeader(source));
    EXPECT_EQ(writer.Header().SampleNmb, 0u);
    EXPECT_EQ(writer.FragNmb(), 0);
    EXPECT_EQ(writer.TrialNmb(), 0);
    EXPECT_EQ(writer.Header().FragOffset, writer.DataOffset());
    const std::string first = Samples16(3, 2);
    const std::string second = Samples16(5, 2).substr(12);  // samples 3 and 4
    ASSERT_EQ(writer.AppendEEGData(Bytes(first), 6), 12u);
    ASSERT_EQ(writer.AppendEEGData(Bytes(second), 4), 8u);
    EXPECT_EQ(writer.SampleNmb(), 5u);
    const std::uint8_t tooShort[3] = {};
    EXPECT_EQ(writer.AppendEEGData(tooShort, 2), 0u);
    ASSERT_TRUE(writer.SaveEEGHeader());
    writer.CloseEEG();

    TEEG copy;
    copy.OpenEEG(out, OpenMode::eOpenRead);
    EXPECT_EQ(copy.SampleNmb(), 5u);
    EXPECT_EQ(copy.ChannelNameMontage(1), "C4_URef");
    EXPECT_EQ(copy.StimNmb(), 0);
    ASSERT_EQ(copy.GetEEGArray(samples, 0, 10), 5u);
    EXPECT_EQ(samples[0], (std::vector<std::uint32_t>{0, 100, 200, 300, 400}));
    EXPECT_EQ(samples[1], (std::vector<std::uint32_t>{1, 101, 201, 301, 401}));
}

TEST(EEGWriterTest, BlockLayoutAnd24BitSamples) {
    test::TempDir dir;
    // Blocks of 4 samples, each after 32 bytes of DC information.
    RecordingPlan plan = TwoChannels(10);
    plan.isDCInfo = 1;
    plan.blockLength = 4;
    const std::string all = Samples16(10, 2);
    for (std::size_t block = 0; block < 3; ++block)
        plan.data += std::string(32, '\xEE') + all.substr(16 * block, 16);
    TEEG eeg;
    eeg.OpenEEG(dir.Write("blocks.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    TEEGArray samples;
    ASSERT_EQ(eeg.GetEEGArray(samples, 0, 20), 10u);
    for (std::uint32_t t = 0; t < 10; ++t) {
        EXPECT_EQ(samples[0][t], 100 * t);
        EXPECT_EQ(samples[1][t], 100 * t + 1);
    }

    RecordingPlan wide = TwoChannels(2);
    wide.sampleBytes = 3;
    wide.data = std::string("\x01\x02\x03\xFF\xFF\xFF\x00\x00\x80\x04\x05\x06", 12);
    eeg.OpenEEG(dir.Write("wide.eeg", test::BuildEeg(wide)), OpenMode::eOpenRead);
    EXPECT_EQ(eeg.LenEEGData(4), 12u);
    EXPECT_EQ(eeg.LenEEGData(3), 6u);  // whole samples only
    ASSERT_EQ(eeg.GetEEGArray(samples, 0, 4), 2u);
    EXPECT_EQ(samples[0], (std::vector<std::uint32_t>{0x030201, 0x800000}));
    EXPECT_EQ(samples[1], (std::vector<std::uint32_t>{0xFFFFFF, 0x060504}));
}

TEST(EEGWriterTest, EpochsFromTheExport) {
    test::TempDir dir;
    RecordingPlan plan = TwoChannels(100);
    plan.fragments = {{0, "A"}, {100, "B"}};  // samples 0..49 and 50..99
    plan.stims = {{100, 1}, {150, 2}};
    TEEG eeg;
    eeg.OpenEEG(dir.Write("e.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    auto value = [](std::size_t r, std::size_t c) { return static_cast<float>(10 * r + c); };
    const std::string exp = dir.Write("e.exp", test::ExpBytes(100, 2, value));

    TArray2DSingle epoch = TEEG::GetEEGFragFromExp(eeg, exp, 1, 20, 40);
    ASSERT_EQ(epoch.size(), 20u);
    EXPECT_EQ(epoch[0], (TArray1DSingle{600, 601}));
    EXPECT_EQ(epoch[19][1], 791.0f);
    epoch = TEEG::GetEEGFragFromExp(eeg, exp, 1, 80, 100);  // cut at the fragment's end
    ASSERT_EQ(epoch.size(), 10u);
    EXPECT_EQ(epoch[9][0], 990.0f);
    EXPECT_TRUE(TEEG::GetEEGFragFromExp(eeg, exp, 0, 102, 10).empty());
    const std::string shortExp = dir.Write("short.exp", test::ExpBytes(60, 2, value));
    EXPECT_EQ(test::Message([&] { TEEG::GetEEGFragFromExp(eeg, shortExp, 1, 0, 100); }),
              "Ошибка чтения фрагмента");
    const std::string tinyExp = dir.Write("tiny.exp", test::ExpBytes(10, 2, value));
    EXPECT_EQ(test::Message([&] { TEEG::GetEEGFragFromExp(eeg, tinyExp, 1, 0, 100); }),
              "Ошибка поиска начала фрагмента");
    test::ExpectError([&] { TEEG::GetEEGFragFromExp(eeg, dir.File("none.exp"), 1, 0, 10); },
                      {"none.exp"});

    // Stimulus 0 at 100 ms (sample 50): 10 samples before it, 20 rows.
    epoch = eeg.GetEEGERPFromExp(exp, 0, -20, 40);
    ASSERT_EQ(epoch.size(), 20u);
    EXPECT_EQ(epoch[0][0], 400.0f);
    EXPECT_EQ(epoch[19][1], 591.0f);
    EXPECT_TRUE(eeg.GetEEGERPFromExp(exp, 2, 0, 10).empty());   // no such stimulus
    EXPECT_TRUE(eeg.GetEEGERPFromExp(exp, 1, 0, 100).empty());  // past the recording
    // A short export: the rows past its end stay zero.
    epoch = eeg.GetEEGERPFromExp(shortExp, 0, 0, 40);
    ASSERT_EQ(epoch.size(), 20u);
    EXPECT_EQ(epoch[9][0], 590.0f);
    EXPECT_EQ(epoch[10][0], 0.0f);
}

}  // namespace
}  // namespace vexa

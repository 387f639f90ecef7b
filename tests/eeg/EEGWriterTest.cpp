#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "eeg/EEG.h"
#include "eeg/EegFixture.h"
#include "eeg/ExpectError.h"
#include "support/FileSizeLimit.h"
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
    // A template whose data area, and so the file, ends at byte 4096.
    RecordingPlan plan = TwoChannels(0);
    plan.trials.assign(352, {1, 1, 1, 1});
    ASSERT_EQ(test::LayoutOf(plan).data, 4096u);
    TEEG source;
    source.OpenEEG(dir.Write("src.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    const std::string name = dir.File("t.eeg");
    TEEG eeg;
    eeg.CreateEEG(name);
    EXPECT_EQ(eeg.Mode(), OpenMode::eOpenReadWrite);
    ASSERT_TRUE(eeg.AssignEEGHeader(source));
    const std::string before = dir.Read("t.eeg");
    ASSERT_EQ(before.size(), 4096u);
    TeegHeader h = eeg.Header();
    const std::uint8_t order[] = {1, 2, 1};
    // Past the end of the file the table would leave a gap (a hole, or a file of gigabytes).
    for (const std::uint32_t offset : {4097u, 4096u + (1u << 20), 0xFFFF0000u}) {
        SCOPED_TRACE(offset);
        h.TrialOffset = offset;
        eeg.SetHeader(h);
        test::ExpectError([&] { eeg.CreateTrial(order, 100, 800); },
                          {name, "gap", std::to_string(offset)});
        // The size first: a file grown by gigabytes is not read back.
        ASSERT_EQ(std::filesystem::file_size(name), 4096u) << "the file grew";
        EXPECT_TRUE(dir.Read("t.eeg") == before) << "the file changed";
        EXPECT_EQ(eeg.TrialNmb(), 0);
    }
    h.TrialOffset = 0;
    eeg.SetHeader(h);
    test::ExpectError([&] { eeg.CreateTrial(order, 100, 800); }, {name, "the header"});
    // At the end of the file the table follows it.
    h.TrialOffset = 4096;
    eeg.SetHeader(h);
    ASSERT_TRUE(eeg.CreateTrial(order, 100, 800));
    const std::string b = dir.Read("t.eeg");
    ASSERT_EQ(b.size(), 4152u);
    EXPECT_EQ(b.substr(0, 4096), before);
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
    // InvInfoOffset, ChanListOffset, FragOffset, StimOffset, ViewOffset, TrialOffset
    for (const std::size_t field : {20u, 24u, 32u, 52u, 58u, 84u}) {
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

// Blocks the reader skips are still the recording's: each one the header locates (with its length,
// its count or, where the header gives neither, as far as it can reach) is kept like the others.
TEST(EEGWriterTest, BlocksTheReaderDoesNotUseAreKept) {
    test::TempDir dir;
    RecordingPlan plan = TwoChannels(4);
    plan.fragments = {{0, "A"}};  // one fragment: its positions take 32 bytes
    plan.trials = {{1, 1, 1, 1}};
    plan.data = Samples16(4, 2);
    const std::string block(32, 'R');
    struct Case {
        const char* block;
        std::size_t offsetField;
        std::size_t lengthField;  // 0: none
        std::uint32_t length;
    };
    const Case cases[] = {{"the final report", 40, 8, 32},
                          {"the extension", 46, 44, 32},
                          {"the marks", 36, 14, 2},  // a count; the header gives no record size
                          {"the fragment positions", 74, 0, 0},
                          {"the result description", 64, 0, 0},
                          {"the channel transforms", 92, 0, 0}};
    const auto locate = [&](std::string file, const Case& c) {
        test::Put32(file, c.offsetField, static_cast<std::uint32_t>(file.size()));
        if (c.lengthField != 0) test::Put16(file, c.lengthField, c.length);
        return file + block;
    };
    const std::string two = Samples16(2, 2);
    const std::uint8_t order[] = {1, 2};  // a table of 48 bytes in place of one of 8
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        // The block follows the data: an append would overwrite it.
        const std::string afterData = dir.Write("d.eeg", locate(test::BuildEeg(plan), c));
        const std::string before = dir.Read("d.eeg");
        TEEG eeg;
        eeg.OpenEEG(afterData, OpenMode::eOpenReadWrite);
        test::ExpectError([&] { eeg.AppendEEGData(Bytes(two), 4); }, {afterData, c.block});
        EXPECT_TRUE(dir.Read("d.eeg") == before) << "the file changed";
        EXPECT_EQ(eeg.SampleNmb(), 4u);

        // The block follows the trials at the end of the file: a longer table would reach it.
        const std::string afterTrials =
            dir.Write("t.eeg", locate(DataBefore(plan, test::LayoutOf(plan).trials), c));
        const std::string trialsBefore = dir.Read("t.eeg");
        eeg.OpenEEG(afterTrials, OpenMode::eOpenReadWrite);
        test::ExpectError([&] { eeg.CreateTrial(order, 0, 10); }, {afterTrials, c.block});
        EXPECT_TRUE(dir.Read("t.eeg") == trialsBefore) << "the file changed";
        EXPECT_EQ(eeg.TrialNmb(), 1);
    }

    // A block without a length reaches no further than the next block: one inside the spare
    // bytes of the investigation block leaves the trials and the end of the data free.
    plan.trials.assign(5, {1, 1, 1, 1});  // room for a table of one trial
    std::string file = test::BuildEeg(plan);
    test::Put32(file, 64, test::EegLayout::kInvInfo + 400);
    test::Put32(file, 92, test::EegLayout::kInvInfo + 450);
    test::Put32(file, 36, test::EegLayout::kInvInfo + 500);
    test::Put16(file, 14, 1);
    TEEG eeg;
    eeg.OpenEEG(dir.Write("f.eeg", file), OpenMode::eOpenReadWrite);
    EXPECT_EQ(eeg.AppendEEGData(Bytes(two), 4), 8u);
    const std::uint8_t one[] = {1};
    EXPECT_TRUE(eeg.CreateTrial(one, 0, 10));
}

// An append goes only where the data really ends: samples after a cut data area would leave the
// missing rows to read back as zeros.
TEST(EEGWriterTest, AppendRefusesAFileCutInsideItsData) {
    test::TempDir dir;
    RecordingPlan plan = TwoChannels(1000);
    const std::string all = Samples16(1000, 2);
    const std::string two = Samples16(2, 2);
    for (const std::size_t missing : {std::size_t{400}, std::size_t{1}}) {
        SCOPED_TRACE(missing);
        plan.data = all.substr(0, all.size() - missing);
        const std::string name = dir.Write("cut.eeg", test::BuildEeg(plan));
        const std::string before = dir.Read("cut.eeg");
        TEEG eeg;
        eeg.OpenEEG(name, OpenMode::eOpenReadWrite);
        test::ExpectError(
            [&] { eeg.AppendEEGData(Bytes(two), 4); },
            {name, std::to_string(eeg.EndDataOffset()), std::to_string(before.size())});
        EXPECT_TRUE(dir.Read("cut.eeg") == before) << "the file changed";
        EXPECT_EQ(eeg.SampleNmb(), 1000u);
    }
    plan.data = all;
    TEEG whole;
    whole.OpenEEG(dir.Write("whole.eeg", test::BuildEeg(plan)), OpenMode::eOpenReadWrite);
    EXPECT_EQ(whole.AppendEEGData(Bytes(two), 4), 8u);
}

// A recording of two channels and four samples, its data at the end of the file.
std::string FourSamples() {
    RecordingPlan plan = TwoChannels(4);
    plan.data = Samples16(4, 2);
    return test::BuildEeg(plan);
}

// A write that fails part way leaves the file as it was before the call: its size, its header and
// whatever bytes the write had replaced.
TEST(EEGWriterTest, AFailedWriteLeavesTheFileAsItWas) {
    test::TempDir dir;
    const std::string recording = FourSamples();
    const std::string four = Samples16(4, 2);  // 16 bytes
    struct Case {
        const char* what;
        std::string file;  // as it stands before the call
        std::size_t limit;
        std::function<void(TEEG&)> call;
    };
    const std::uint8_t order[] = {1, 2};
    const std::vector<Case> cases = {
        {"an append at the end of the file", recording, recording.size() + 5,
         [&](TEEG& eeg) { EXPECT_EQ(eeg.AppendEEGData(Bytes(four), 8), 0u); }},
        // Bytes after the data that no block claims: the append writes over them.
        {"an append over trailing bytes", recording + "xyz", recording.size() + 5,
         [&](TEEG& eeg) { EXPECT_EQ(eeg.AppendEEGData(Bytes(four), 8), 0u); }},
        {"a trial table at the end of the file", recording, recording.size() + 20,
         [&](TEEG& eeg) {
             TeegHeader h = eeg.Header();
             h.TrialOffset = static_cast<std::uint32_t>(eeg.EndDataOffset());
             eeg.SetHeader(h);
             test::ExpectError([&] { eeg.CreateTrial(order, 0, 10); }, {"cannot be written"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.Write("r.eeg", c.file);
        TEEG eeg;
        eeg.OpenEEG(name, OpenMode::eOpenReadWrite);
        {
            const test::FileSizeLimit full(c.limit);
            c.call(eeg);
        }
        EXPECT_TRUE(dir.Read("r.eeg") == c.file) << "the file changed";
        EXPECT_EQ(eeg.SampleNmb(), 4u);
        EXPECT_EQ(eeg.TrialNmb(), 0);
        // With room again the same call succeeds.
        EXPECT_EQ(eeg.AppendEEGData(Bytes(four), 8), 16u);
    }

    // A template that does not fit leaves the new file empty.
    TEEG source;
    source.OpenEEG(dir.Write("src.eeg", recording), OpenMode::eOpenRead);
    TEEG writer;
    writer.CreateEEG(dir.File("out.eeg"));
    {
        const test::FileSizeLimit full(1000);
        test::ExpectError([&] { writer.AssignEEGHeader(source); }, {"cannot be written"});
    }
    EXPECT_EQ(dir.Read("out.eeg").size(), 0u);
    EXPECT_EQ(writer.Header().ChanNmb, 0);
}

// A file already longer than the room left: the write fails part way, and so does putting back
// the bytes it replaced. The recording no longer matches its header, and the call says so,
// naming the file, as an error the caller cannot take for a refusal.
TEST(EEGWriterTest, AWriteThatCannotBePutBackIsAnError) {
    test::TempDir dir;
    const std::string recording = FourSamples();
    const std::string four = Samples16(4, 2);  // 16 bytes
    const std::string trailing(20, 'x');       // bytes after the data that no block claims
    const std::uint8_t order[] = {1, 2};
    const std::vector<std::pair<const char*, std::function<void(TEEG&)>>> calls = {
        {"an append", [&](TEEG& eeg) { eeg.AppendEEGData(Bytes(four), 8); }},
        {"a trial table",
         [&](TEEG& eeg) {
             TeegHeader h = eeg.Header();
             h.TrialOffset = static_cast<std::uint32_t>(eeg.EndDataOffset());
             eeg.SetHeader(h);
             eeg.CreateTrial(order, 0, 10);
         }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        const std::string name = dir.Write("r.eeg", recording + trailing);
        TEEG eeg;
        eeg.OpenEEG(name, OpenMode::eOpenReadWrite);
        std::string message = "no error";
        {
            const test::FileSizeLimit full(recording.size() + 5);
            try {
                call(eeg);
            } catch (const Error& e) {
                message = e.what();
            }
        }
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_NE(message.find("could not be put back"), std::string::npos) << message;
        EXPECT_EQ(eeg.SampleNmb(), 4u);
        EXPECT_EQ(eeg.TrialNmb(), 0);
    }
}

// A template opens with the source's own blocks, or is refused before a byte of the target is
// written.
TEST(EEGWriterTest, TemplatesOnlyOfWhatLiesBeforeTheData) {
    test::TempDir dir;
    RecordingPlan plan = test::MontagePlan({"Fp1", "Fp2", "Cz"});
    plan.sampleNmb = 4;
    plan.data = Samples16(4, 4);
    const std::string existing = test::BuildEeg(TwoChannels(0)) + Samples16(300, 2);
    const auto check = [&](const std::string& sourceBytes, const std::string& part) {
        TEEG source;
        const std::string sourceName = dir.Write("src.eeg", sourceBytes);
        source.OpenEEG(sourceName, OpenMode::eOpenRead);
        for (const bool fresh : {true, false}) {
            SCOPED_TRACE(fresh ? "into a new file" : "into an existing recording");
            const std::string target = dir.File("out.eeg");
            TEEG writer;
            if (fresh) {
                writer.CreateEEG(target);
            } else {
                dir.Write("out.eeg", existing);
                writer.OpenEEG(target, OpenMode::eOpenReadWrite);
            }
            const std::string before = dir.Read("out.eeg");
            const TeegHeader header = writer.Header();
            test::ExpectError([&] { writer.AssignEEGHeader(source); }, {sourceName, target, part});
            EXPECT_TRUE(dir.Read("out.eeg") == before) << "the target changed";
            EXPECT_EQ(writer.Header().DataOffset, header.DataOffset);
            EXPECT_EQ(writer.Header().SampleNmb, header.SampleNmb);
        }
    };
    for (const auto& [offset, block] :
         {std::pair{test::EegLayout::kInvInfo, "the investigation block"},
          std::pair{test::EegLayout::kView, "the view block"},
          std::pair{test::EegLayout::kChannels, "the channel list"}}) {
        SCOPED_TRACE(block);
        check(DataBefore(plan, offset), block);
    }
    std::string pastItsEnd = test::BuildEeg(plan);
    test::Put32(pastItsEnd, 28, static_cast<std::uint32_t>(pastItsEnd.size() + 1000));
    check(pastItsEnd, "past the end of the file");

    // A usual template is the source's bytes up to its data, over the start of the target.
    const std::string usual = test::BuildEeg(plan);
    const std::uint32_t data = test::LayoutOf(plan).data;
    TEEG source;
    source.OpenEEG(dir.Write("src.eeg", usual), OpenMode::eOpenRead);
    dir.Write("out.eeg", existing);
    TEEG writer;
    writer.OpenEEG(dir.File("out.eeg"), OpenMode::eOpenReadWrite);
    ASSERT_TRUE(writer.AssignEEGHeader(source));
    EXPECT_TRUE(dir.Read("out.eeg") == usual.substr(0, data) + existing.substr(data));
    ASSERT_TRUE(writer.SaveEEGHeader());
    TEEG copy;
    copy.OpenEEG(dir.File("out.eeg"), OpenMode::eOpenRead);
    EXPECT_EQ(copy.ChannelNameMontage(2), "Cz_A1");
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

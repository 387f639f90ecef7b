/*
 * Tests TEEG reading recording files. A 128-byte little-endian header gives counts and the byte
 * offsets of the investigation block, view (montage) block, channel list, fragments, stimulus
 * tags, trials and sample data. Opening parses them into in-memory records, recomputes fragment
 * sample ranges from start times, and names each montage channel from the channel codes its view
 * pair refers to. A damaged file is refused with its name and the failing block in the error, and
 * the reader keeps the last good file. Reopening replaces every record, and closing keeps them.
 */
#include "eeg/EEG.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "eeg/EegFixture.h"
#include "eeg/ExpectError.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

using test::ExpectError;
using test::Message;
using test::RecordingPlan;

// A recording file assembled byte by byte: every header field carries a distinct value, so a
// field read one byte off or with the wrong width shows.
std::string HandAssembled() {
    // Little-endian: 0xF4, 0x01 reads as 500. Fields whose value matters to the reader get
    // meaningful numbers. The rest get distinct byte pairs, and the 32 reserved bytes run 0xE0 ..
    // 0xFF to fill the header to 128.
    const unsigned char header[128] = {
        0x02, 0x01,              // 0   TypeF 0x0102
        0x02, 0x00,              // 2   ChanNmb 2
        0xF4, 0x01,              // 4   SamplingRate 500
        0x01, 0x00,              // 6   FragNmb 1
        0x0B, 0x0A,              // 8   FinalRepLen
        0x02, 0x00,              // 10  SampleBytes 2
        0x10, 0x00,              // 12  SampleBits 16
        0x0D, 0x0C,              // 14  MarkNmb
        0x03, 0x00, 0x00, 0x00,  // 16  SampleNmb 3
        0x80, 0x00, 0x00, 0x00,  // 20  InvInfoOffset 128
        0x80, 0x04, 0x00, 0x00,  // 24  ChanListOffset 1152
        0x50, 0x05, 0x00, 0x00,  // 28  DataOffset 1360
        0x00, 0x05, 0x00, 0x00,  // 32  FragOffset 1280
        0x44, 0x33, 0x22, 0x11,  // 36  MarkOffset
        0x88, 0x77, 0x66, 0x55,  // 40  FinalRepOffset
        0xAA, 0x99,              // 44  ExtLen
        0x04, 0x03, 0x02, 0x01,  // 46  ExtOffset
        0x01, 0x00,              // 50  StimNmb 1
        0x40, 0x05, 0x00, 0x00,  // 52  StimOffset 1344
        0x06, 0x05,              // 56  FinalRepLinNmb
        0x80, 0x02, 0x00, 0x00,  // 58  ViewOffset 640
        0x08, 0x07,              // 62  Version
        0x0D, 0x0C, 0x0B, 0x0A,  // 64  ResDescrOffset
        0x0F, 0x0E,              // 68  IsBipolarRes
        0x11, 0x10,              // 70  ResultFlags
        0x00, 0x00,              // 72  IsDCInfo 0
        0x16, 0x15, 0x14, 0x13,  // 74  FragInfoOffset
        0x18, 0x17,              // 78  BlockLength
        0x01, 0x00,              // 80  TrialNmb 1
        0x1B, 0x1A,              // 82  TrialTypeNmb
        0x48, 0x05, 0x00, 0x00,  // 84  TrialOffset 1352
        0x1F, 0x1E, 0x1D, 0x1C,  // 88  TrialTypeOffset
        0x23, 0x22, 0x21, 0x20,  // 92  ChanTransformOffset
        0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA,  // 96 Reserved
        0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5,  //
        0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,        //
    };
    // The blocks are laid out without overlap: investigation 128 .. 639, view 640 .. 1151, two
    // 64-byte channels to 1279, fragment header and info to 1343, one 8-byte tag, one 8-byte
    // trial, then 12 data bytes ending at 1372.
    std::string b(1372, '\0');
    std::memcpy(b.data(), header, sizeof header);
    // Writes the listed bytes one after another, starting at the given offset.
    auto set = [&](std::size_t at, std::initializer_list<unsigned char> bytes) {
        for (const unsigned char v : bytes)
            b[at++] = static_cast<char>(v);
    };
    // Investigation block at 128.
    set(128, {0xFF, 0xFF, 0xFF, 0xFF});  // ReservedDWord -1
    set(132, {'S', '1'});                // Shifr
    set(218, {'I', 'v', 'a', 'n'});      // PatName at 90
    set(282, {'M'});                     // PatGender at 154
    // View block at 640.
    set(640, {0xFE, 0xFF});      // GridStyle -2
    set(644, {0x02, 0x00});      // MonChanNmb 2
    set(646, {0x01, 0x02});      // First: codes 1, 2
    set(678, {0x02, 0x07});      // Second: codes 2, 7
    set(1030, {0x32, 0x31});     // IndScale 0x3132 at 390
    set(1032, {'B', 'i', 'p'});  // MontageName at 392
    set(1151, {0x5A});           // last reserved byte
    // Channel list at 1152: "Fp1" code 1, "T3" code 2.
    set(1152, {'F', 'p', '1'});
    set(1160, {0x01, 0x00});              // Code 1
    set(1162, {0xFB, 0xFF});              // Gain -5
    set(1172, {0x0A, 0x00});              // Teta 10
    set(1176, {0x00, 0x00, 0xC0, 0x3F});  // Calibration 1.5
    set(1180, {0x07, 0x00});              // Flag 7
    set(1182, {0x00, 0x00, 0x80, 0x3E});  // TConstLowCut 0.25
    set(1194, {0x00, 0x00, 0x00, 0xC0});  // BaseLine -2
    set(1216, {'T', '3'});
    set(1224, {0x02, 0x00});  // Code 2
    // Fragment header at 1280, its info at 1312.
    set(1280, {0x00, 0x00, 0x00, 0x00});  // StartTime 0
    set(1284, {0x04, 0x00});              // NameLen 4
    set(1286, {'R', 'e', 's', 't'});
    set(1312, {77, 0, 0, 0, 99, 0, 0, 0});            // StartSample, SampleNmb: recomputed
    set(1320, {0x04, 0x03, 0x02, 0x01, 5, 0, 0, 0});  // StartOffset, BlockNmb
    set(1328, {6, 0, 0, 0});                          // DCCounter
    // Stimulus tag at 1344: 2 ms, code 0x0155.
    set(1344, {0x02, 0x00, 0x00, 0x00, 0x55, 0x01, 0x00, 0x00});
    // Trial at 1352: type 1, label 2, length 800, reaction 350.
    set(1352, {0x01, 0x00, 0x02, 0x00, 0x20, 0x03, 0x5E, 0x01});
    // Data at 1360: 3 samples of 2 channels.
    set(1360, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0});
    return b;
}

TEST(EEGReaderTest, HandAssembledFileFieldByField) {
    test::TempDir dir;
    TEEG eeg;
    eeg.OpenEEG(dir.Write("hand.eeg", HandAssembled()), OpenMode::eOpenRead);
    ASSERT_TRUE(eeg.Opened());
    EXPECT_EQ(eeg.Mode(), OpenMode::eOpenRead);
    const TeegHeader& h = eeg.Header();
    EXPECT_EQ(h.TypeF, 0x0102);
    EXPECT_EQ(h.ChanNmb, 2);
    EXPECT_EQ(h.SamplingRate, 500);
    EXPECT_EQ(h.FragNmb, 1);
    EXPECT_EQ(h.FinalRepLen, 0x0A0B);
    EXPECT_EQ(h.SampleBytes, 2);
    EXPECT_EQ(h.SampleBits, 16);
    EXPECT_EQ(h.MarkNmb, 0x0C0D);
    EXPECT_EQ(h.SampleNmb, 3u);
    EXPECT_EQ(h.InvInfoOffset, 128u);
    EXPECT_EQ(h.ChanListOffset, 1152u);
    EXPECT_EQ(h.DataOffset, 1360u);
    EXPECT_EQ(h.FragOffset, 1280u);
    EXPECT_EQ(h.MarkOffset, 0x11223344u);
    EXPECT_EQ(h.FinalRepOffset, 0x55667788u);
    EXPECT_EQ(h.ExtLen, 0x99AA);
    EXPECT_EQ(h.ExtOffset, 0x01020304u);
    EXPECT_EQ(h.StimNmb, 1);
    EXPECT_EQ(h.StimOffset, 1344u);
    EXPECT_EQ(h.FinalRepLinNmb, 0x0506);
    EXPECT_EQ(h.ViewOffset, 640u);
    EXPECT_EQ(h.Version, 0x0708);
    EXPECT_EQ(h.ResDescrOffset, 0x0A0B0C0Du);
    EXPECT_EQ(h.IsBipolarRes, 0x0E0F);
    EXPECT_EQ(h.ResultFlags, 0x1011);
    EXPECT_EQ(h.IsDCInfo, 0);
    EXPECT_EQ(h.FragInfoOffset, 0x13141516u);
    EXPECT_EQ(h.BlockLength, 0x1718);
    EXPECT_EQ(h.TrialNmb, 1);
    EXPECT_EQ(h.TrialTypeNmb, 0x1A1B);
    EXPECT_EQ(h.TrialOffset, 1352u);
    EXPECT_EQ(h.TrialTypeOffset, 0x1C1D1E1Fu);
    EXPECT_EQ(h.ChanTransformOffset, 0x20212223u);
    EXPECT_EQ(h.Reserved[0], 0xE0);
    EXPECT_EQ(h.Reserved[31], 0xFF);
    EXPECT_EQ(eeg.Version(), 0x0708);
    // The data ends at 1360 + 3 samples × 2 channels × 2 bytes = 1372.
    EXPECT_EQ(eeg.EndDataOffset(), 1372u);

    const TEEG_InvInfo& inv = eeg.InvInfo();
    // The four 0xFF bytes are read as a signed value.
    EXPECT_EQ(inv.ReservedDWord, -1);
    EXPECT_EQ(TextOf(inv.Shifr), "S1");
    EXPECT_EQ(TextOf(inv.PatName), "Ivan");
    EXPECT_EQ(TextOf(inv.PatGender), "M");

    const TtagEEG_VIEW& view = eeg.ViewInfo();
    EXPECT_EQ(view.GridStyle, -2);
    EXPECT_EQ(view.MonChanNmb, 2);
    // Montage pair 0 is (1, 2): Fp1 against T3. Pair 1 is (2, 7), and no channel carries code 7.
    EXPECT_EQ(view.First[1], 2);
    EXPECT_EQ(view.Second[1], 7);
    EXPECT_EQ(view.IndScale, 0x3132);
    EXPECT_EQ(TextOf(view.MontageName), "Bip");
    EXPECT_EQ(view.reserved[23], 0x5A);
    EXPECT_EQ(eeg.MonChanNmb(), 2);

    const TeegChannel ch = eeg.ChanPar(0);
    EXPECT_EQ(TextOf(ch.Name), "Fp1");
    EXPECT_EQ(ch.Code, 1);
    EXPECT_EQ(ch.Gain, -5);
    EXPECT_EQ(ch.Teta, 10);
    // The IEEE floats 0x3FC00000, 0x3E800000 and 0xC0000000 are 1.5, 0.25 and -2.0.
    EXPECT_EQ(ch.Calibration, 1.5f);
    EXPECT_EQ(ch.Flag, 7);
    EXPECT_EQ(ch.TConstLowCut, 0.25f);
    EXPECT_EQ(ch.BaseLine, -2.0f);
    EXPECT_EQ(TextOf(eeg.ChanPar(1).Name), "T3");

    EXPECT_EQ(TextOf(eeg.FragHeader(0).Name), "Rest");
    EXPECT_EQ(eeg.FragHeader(0).NameLen, 4);
    const TFragInfo info = eeg.FragInfo(0);
    EXPECT_EQ(info.StartSample, 0u);  // recomputed from the start time
    // The stored 77 and 99 are ignored. The only fragment starts at 0 ms and so covers all 3
    // samples.
    EXPECT_EQ(info.SampleNmb, 3u);
    EXPECT_EQ(info.StartOffset, 0x01020304u);
    EXPECT_EQ(info.BlockNmb, 5u);
    EXPECT_EQ(info.DCCounter, 6u);

    EXPECT_EQ(eeg.Stimuls(0).StartTime, 2u);
    EXPECT_EQ(eeg.Stimuls(0).Code, 0x0155);
    const TEegTrial trial = eeg.Trial(0);
    EXPECT_EQ(trial.TrialType, 1);
    EXPECT_EQ(trial.TrialLabel, 2);
    // The trial type and label take one byte each; 0x0320 is 800 and 0x015E is 350.
    EXPECT_EQ(trial.Len, 800);
    EXPECT_EQ(trial.ReacTime, 350);

    EXPECT_EQ(eeg.ChannelNameMontage(0), "Fp1_T3");
    // No channel carries reference code 7, so the reference is named URef.
    EXPECT_EQ(eeg.ChannelNameMontage(1), "T3_URef");
    EXPECT_EQ(eeg.ActiveLead(0), TLeads::Fp1);
    EXPECT_EQ(eeg.ActiveLead(1), TLeads::T7_T3);
}

TEST(EEGReaderTest, RecordsEncodeBackToTheSameBytes) {
    const std::string file = HandAssembled();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    std::uint8_t out[512];
    // Each record must survive decode then encode byte for byte. Header 128, view 512,
    // investigation 512, channel 64, fragment info 32. Since every field differs, a dropped or
    // misplaced field changes the output.
    TeegHeader::Decode(bytes).Encode(out);
    EXPECT_EQ(std::memcmp(out, bytes, 128), 0);
    TtagEEG_VIEW::Decode(bytes + 640).Encode(out);
    EXPECT_EQ(std::memcmp(out, bytes + 640, 512), 0);
    TEEG_InvInfo::Decode(bytes + 128).Encode(out);
    EXPECT_EQ(std::memcmp(out, bytes + 128, 512), 0);
    TeegChannel::Decode(bytes + 1152).Encode(out);
    EXPECT_EQ(std::memcmp(out, bytes + 1152, 64), 0);
    TFragInfo::Decode(bytes + 1312).Encode(out);
    EXPECT_EQ(std::memcmp(out, bytes + 1312, 32), 0);
}

TEST(EEGReaderTest, FragmentsFromTheirStartTimes) {
    struct Case {
        std::uint16_t rate;
        std::uint32_t samples;
        std::vector<std::uint32_t> starts;
        std::vector<std::uint32_t> startSamples;
        std::vector<std::uint32_t> lengths;
    };
    // Start sample = start ms × rate / 1000: 1000 ms → 500 and 2500 ms → 1250. Each fragment lasts
    // until the next start, and the last one runs to the end: 2000 - 1250 = 750.
    const Case cases[] = {
        {500, 2000, {0, 1000, 2500}, {0, 500, 1250}, {500, 750, 750}},
        // Each length comes from its own duration: sample 1 lies in no fragment.
        {500, 10, {1, 4}, {0, 2}, {1, 8}},
        {500, 10, {}, {}, {}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        RecordingPlan plan = test::MontagePlan({"Cz"});
        plan.samplingRate = c.rate;
        plan.sampleNmb = c.samples;
        for (const auto start : c.starts)
            plan.fragments.push_back({start, "F"});
        TEEG eeg;
        eeg.OpenEEG(dir.Write("f.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
        ASSERT_EQ(eeg.FragNmb(), c.starts.size());
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(eeg.FragInfo(static_cast<int>(i)).StartSample, c.startSamples[i]);
            EXPECT_EQ(eeg.FragInfo(static_cast<int>(i)).SampleNmb, c.lengths[i]);
        }
    }
}

TEST(EEGReaderTest, MontageNamesAndElectrodes) {
    RecordingPlan plan;
    plan.channels = {{"Fp1", 1},  {"Fp2", 1}, {"t3", 3}, {"T3", 4}, {"A2", 5},
                     {"Neg", -1}, {"", 6},    {"Oz", 7}, {"Xyz", 8}};
    plan.montage = {
        {1, 5},    // two channels carry code 1: the later one, Fp2, wins
        {3, 5},    // lower case t3 is no site
        {4, 9},    // no channel carries reference code 9
        {9, 5},    // no channel carries active code 9
        {255, 5},  // a negative code (-1 = 0xFFFF) never matches the byte 255
        {6, 5},    // an empty channel name
        {8, 7},    // a name no site carries
    };
    plan.sampleNmb = 10;
    test::TempDir dir;
    TEEG eeg;
    eeg.OpenEEG(dir.Write("m.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    // An unmatched active code gives an empty active name, as "_A2" shows. An unmatched reference
    // code gives URef.
    const std::vector<std::string> names = {"Fp2_A2", "t3_A2", "T3_URef", "_A2",
                                            "_A2",    "_A2",   "Xyz_Oz"};
    const std::vector<TLeads> leads = {TLeads::Fp2, TLeads::Unq, TLeads::T7_T3, TLeads::Unq,
                                       TLeads::Unq, TLeads::Unq, TLeads::Unq};
    ASSERT_EQ(eeg.MonChanNmb(), names.size());
    for (int i = 0; i < eeg.MonChanNmb(); ++i) {
        EXPECT_EQ(eeg.ChannelNameMontage(i), names[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(eeg.ActiveLead(i), leads[static_cast<std::size_t>(i)]) << i;
    }
    // The ordinal of TLeads::T7_T3 is pinned, so reordering the enum shows up here.
    EXPECT_EQ(Ord(eeg.ActiveLead(2)), 42);
    EXPECT_EQ(eeg.ActiveChannelNameMontage(3), "");
    EXPECT_EQ(eeg.RefChannelNameMontage(2), "URef");
    // A montage index past the end gives an empty name from ChannelNameMontage, while ActiveLead
    // throws.
    EXPECT_EQ(eeg.ChannelNameMontage(7), "");
    EXPECT_EQ(Message([&] { eeg.ActiveLead(7); }), "Channel index 7 out of Bound 7");
}

TEST(EEGReaderTest, NineteenChannelMontage) {
    RecordingPlan plan = test::MontagePlan(test::Names19());
    plan.sampleNmb = 100;
    plan.trials = {{0, 1, 800, 0}, {1, 2, 800, 300}};
    plan.stims = {{100, 11}, {900, 12}};
    test::TempDir dir;
    TEEG eeg;
    eeg.OpenEEG(dir.Write("r.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    EXPECT_EQ(eeg.ChannelNameMontage(0), "Fp1_A1");
    EXPECT_EQ(eeg.ActiveLead(18), TLeads::O2);
    EXPECT_EQ(Message([&] { eeg.ActiveLead(19); }), "Channel index 19 out of Bound 19");
    // The last trial's reaction time comes back as written.
    EXPECT_EQ(eeg.Trial(eeg.TrialNmb() - 1).ReacTime, 300);
    EXPECT_THROW(eeg.Trial(2), Error);
    EXPECT_EQ(eeg.Stimuls(1).Code, 12);
}

TEST(EEGReaderTest, MillisecondsAndSamples) {
    test::TempDir dir;
    TEEG eeg;
    // The message shown for a reader that has no file open.
    EXPECT_EQ(Message([&] { eeg.MsToSamples(1); }), "Не открыт файл");
    EXPECT_EQ(Message([&] { eeg.SamplesToMs(1); }), "Не открыт файл");
    RecordingPlan plan = test::MontagePlan({"Cz"});
    plan.samplingRate = 1;
    eeg.OpenEEG(dir.Write("a.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    // At 1 Hz, 999 ms truncates to 0 samples.
    EXPECT_EQ(eeg.MsToSamples(999), 0u);
    plan.samplingRate = 500;
    eeg.OpenEEG(dir.Write("b.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    EXPECT_EQ(eeg.MsToSamples(2), 1u);
    // At 500 Hz, 3 ms is 1.5 samples, which truncates to 1. Going back, 3 samples are 6 ms.
    EXPECT_EQ(eeg.MsToSamples(3), 1u);
    EXPECT_EQ(eeg.SamplesToMs(3), 6u);
    // 90 minutes at 1000 Hz: the product passes 32 bits.
    plan.samplingRate = 1000;
    eeg.OpenEEG(dir.Write("c.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    // Both conversions must come back exact at 5,400,000.
    EXPECT_EQ(eeg.MsToSamples(5400000), 5400000u);
    EXPECT_EQ(eeg.SamplesToMs(5400000), 5400000u);
}

// One good file, then one fault per case; each must be named in the error, and the reader must
// keep the good file.
TEST(EEGReaderTest, BadFilesAreRefusedAndTheReaderKeepsItsFile) {
    test::TempDir dir;
    RecordingPlan good = test::MontagePlan({"Fp1", "Fp2", "Cz"});
    good.sampleNmb = 2000;
    good.fragments = {{0, "A"}, {1000, "B"}};
    good.stims = {{10, 1}};
    const std::string goodFile = dir.Write("good.eeg", test::BuildEeg(good));
    // A fresh copy of the good bytes that each case patches at one header or block offset.
    const std::string base = test::BuildEeg(good);
    // Gives the byte offsets of the blocks in these bytes. Each fragment's start time is 32 bytes
    // after the previous one's.
    const test::EegLayout layout = test::LayoutOf(good);

    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        std::string message;
    };
    auto patched = [&](std::function<void(std::string&)> patch) {
        return [=] {
            std::string b = base;
            patch(b);
            return b;
        };
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "the file is empty"},
        {"short header", [] { return std::string(100, '\0'); }, "fewer than its 128-byte header"},
        {"header only", [&] { return base.substr(0, 128); }, "the investigation block"},
        {"rate 0", patched([](std::string& b) { test::Put16(b, 4, 0); }), "sampling rate is 0"},
        {"no channels", patched([](std::string& b) { test::Put16(b, 2, 0); }),
         "no recorded channels"},
        {"view past the end", patched([](std::string& b) { test::Put32(b, 58, 0xFFFFFFF0u); }),
         "the view block"},
        {"channel list past the end", patched([](std::string& b) { test::Put16(b, 2, 60000); }),
         "the channel list"},
        {"montage over 32", patched([](std::string& b) { test::Put16(b, 640 + 4, 33); }),
         "at most 32"},
        {"fragments past the end", patched([](std::string& b) { test::Put16(b, 6, 900); }),
         "the fragment list"},
        {"fragments out of order",
         patched([&](std::string& b) { test::Put32(b, layout.fragments, 1500); }),
         "fragment 1 starts at 1000 ms, before fragment 0 at 1500 ms"},
        {"fragments swapped", patched([&](std::string& b) {
             test::Put32(b, layout.fragments, 1000);
             test::Put32(b, layout.fragments + 32, 500);
         }),
         "before fragment 0"},
        {"fragment past the recording",
         patched([&](std::string& b) { test::Put32(b, layout.fragments + 32, 5000); }),
         "after the end of the recording"},
        {"stimulus tags past the end", patched([](std::string& b) { test::Put16(b, 50, 2); }),
         "the stimulus tags"},
        {"trials past the end", patched([](std::string& b) { test::Put16(b, 80, 3); }),
         "the trials"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TEEG eeg;
        // Each case first opens the good file. After the refused open, the good file's name,
        // montage and fragments must all still be there, with fragment B at 1000 ms → sample 500.
        eeg.OpenEEG(goodFile, OpenMode::eOpenRead);
        const std::string bad = dir.Write("bad.eeg", c.bytes());
        ExpectError([&] { eeg.OpenEEG(bad, OpenMode::eOpenRead); }, {bad, c.message});
        EXPECT_EQ(eeg.FileName(), goodFile);
        EXPECT_TRUE(eeg.Opened());
        EXPECT_EQ(eeg.MonChanNmb(), 3);
        EXPECT_EQ(eeg.FragNmb(), 2);
        EXPECT_EQ(eeg.FragInfo(1).StartSample, 500u);
    }

    TEEG fresh;
    const std::string missing = dir.File("missing.eeg");
    // On a fresh reader, a missing file leaves it unopened with no name and no montage.
    ExpectError([&] { fresh.OpenEEG(missing, OpenMode::eOpenRead); }, {missing, "not found"});
    EXPECT_FALSE(fresh.Opened());
    EXPECT_EQ(fresh.MonChanNmb(), 0);
    EXPECT_EQ(fresh.FileName(), "");
    // The eNotOpened mode is refused even for a good file.
    EXPECT_EQ(Message([&] { fresh.OpenEEG(goodFile, OpenMode::eNotOpened); }),
              "Error: OpenMode=NotOpened");
    EXPECT_FALSE(fresh.Opened());
}

TEST(EEGReaderTest, AReusedReaderKeepsNothingOfTheFirstFile) {
    test::TempDir dir;
    RecordingPlan first = test::MontagePlan(test::Names19());
    first.sampleNmb = 5000;
    first.fragments = {{0, "A"}, {1000, "B"}, {2000, "C"}};
    first.stims = {{1, 1}, {2, 2}};
    first.trials = {{1, 1, 1, 1}, {2, 2, 2, 2}};
    RecordingPlan second = test::MontagePlan({"Cz"});
    second.samplingRate = 250;
    second.sampleNmb = 10;

    TEEG eeg;
    eeg.OpenEEG(dir.Write("first.eeg", test::BuildEeg(first)), OpenMode::eOpenRead);
    ASSERT_EQ(eeg.TrialNmb(), 2);
    eeg.OpenEEG(dir.Write("second.eeg", test::BuildEeg(second)), OpenMode::eOpenRead);
    EXPECT_EQ(eeg.Frec(), 250);
    EXPECT_EQ(eeg.MonChanNmb(), 1);
    EXPECT_EQ(eeg.ChannelNameMontage(0), "Cz_A1");
    EXPECT_EQ(eeg.ChannelNameMontage(1), "");
    EXPECT_EQ(eeg.FragNmb(), 0);
    // With no fragments, FragInfo gives a zeroed record, while Trial, Stimuls and ChanPar throw
    // for indices they do not hold.
    EXPECT_EQ(eeg.FragInfo(0).SampleNmb, 0u);  // no fragments: a zero record
    EXPECT_EQ(eeg.TrialNmb(), 0);
    EXPECT_THROW(eeg.Trial(0), Error);
    EXPECT_THROW(eeg.Stimuls(0), Error);
    EXPECT_THROW(eeg.ChanPar(2), Error);
}

TEST(EEGReaderTest, CloseKeepsTheCopiesInMemory) {
    test::TempDir dir;
    RecordingPlan plan = test::MontagePlan({"Cz"});
    plan.sampleNmb = 10;
    TEEG eeg;
    eeg.OpenEEG(dir.Write("c.eeg", test::BuildEeg(plan)), OpenMode::eOpenRead);
    eeg.CloseEEG();
    // After CloseEEG the reader still counts as opened but no longer holds the stream. The parsed
    // records and the rate (500 Hz: 1000 ms → 500 samples) remain usable.
    EXPECT_TRUE(eeg.Opened());
    EXPECT_FALSE(eeg.HoldsStream());
    EXPECT_EQ(eeg.ChannelNameMontage(0), "Cz_A1");
    EXPECT_EQ(eeg.MsToSamples(1000), 500u);
}

}  // namespace
}  // namespace vexa

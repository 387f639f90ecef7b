/*
 * Tests TEEGBinArray, which joins float exports (.exp, rows × channels) end to end into one
 * indexed array. It takes montage, fragments, trials and stimulus tags from each export's
 * companion recording file and shifts their sample positions by the rows of the exports before it.
 * Reads go through the leads marked used: plain rows, z-scores clipped at OutlierCoef,
 * Gaussian-smoothed rows, and runs of one channel. SetChannelVar estimates each lead's mean and
 * deviation from rows chosen by GlobalRandom. A failed load or list parse throws and leaves the
 * existing array or lists as they were.
 */
#include "eeg/EEGBinArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "eeg/EegFixture.h"
#include "eeg/ExpectError.h"
#include "numerics/Random.h"
#include "numerics/Statistics.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

using test::ExpectError;
using test::Message;
using test::RecordingPlan;
using Value = std::function<float(std::size_t, std::size_t)>;

// Each cell holds 100 × row + channel, so a read value shows where it came from; for example row
// 500, channel 7 holds 50007.
float RowChannel(std::size_t r, std::size_t c) {
    return static_cast<float>(100 * r + c);
}

// Writes <stem>.exp with rows rows of the plan's montage and <eegName> (default <stem>.eeg);
// returns the export's path.
std::string WriteRecording(const test::TempDir& dir, const std::string& stem, RecordingPlan plan,
                           std::size_t rows, const Value& value = RowChannel,
                           const std::string& eegName = "") {
    // The recording header's sample count is set to the export's row count so the two files
    // describe the same length.
    plan.sampleNmb = static_cast<std::uint32_t>(rows);
    // An explicit eegName lets a test spell the companion file differently from the export's stem.
    dir.Write(eegName.empty() ? stem + ".eeg" : eegName, test::BuildEeg(plan));
    return dir.Write(stem + ".exp", test::ExpBytes(rows, plan.montage.size(), value));
}

TEST(EEGBinArrayTest, TwoExportsEndToEnd) {
    test::TempDir dir;
    RecordingPlan first = test::MontagePlan(test::Names19());
    first.stims = {{4, 9}};
    first.trials = {{3, 4, 800, 250}};
    RecordingPlan second = test::MontagePlan(test::Names19());
    second.fragments = {{0, "Open"}, {20, "Closed"}};
    second.stims = {{100, 7}, {300, 8}, {500, 9}};
    second.trials = {{1, 2, 800, 300}, {2, 1, 800, 400}};
    const std::string a = WriteRecording(dir, "a", first, 1000);
    // The companion of b.exp is spelled b.EEG.
    const std::string b = WriteRecording(dir, "b", second, 2000, RowChannel, "b.EEG");

    // The channel count 29 is passed, but the dimensions come out as 19: when recording files are
    // read, the montage sets the width.
    TEEGBinArray arr({a, b}, true, 29);
    // 1000 + 2000 rows, with the second export's rows following the first's.
    EXPECT_EQ(arr.Dim(), (TIndexArr{3000, 19}));
    ASSERT_EQ(arr.EEGFiles().size(), 2u);
    EXPECT_EQ(arr.EEGFiles()[0].NameEEG(), a);
    EXPECT_EQ(arr.EEGFiles()[0].StartIndex(), 0u);
    EXPECT_EQ(arr.EEGFiles()[0].Len(), 1000u);
    EXPECT_EQ(arr.EEGFiles()[1].NameEEG(), b);
    EXPECT_EQ(arr.EEGFiles()[1].StartIndex(), 1000u);
    EXPECT_EQ(arr.EEGFiles()[1].Len(), 2000u);
    // 2 ms per sample, matching the 500 Hz rate that also gives 1000 ms = 500 samples in the
    // reader tests.
    EXPECT_DOUBLE_EQ(arr.TimeMsSample(), 2.0);
    // The default outlier coefficient is 4 deviations.
    EXPECT_EQ(arr.OutlierCoef(), 4.0);

    ASSERT_EQ(arr.EEGFrags().size(), 2u);
    EXPECT_EQ(arr.EEGFrags()[1].FileNum(), 1);
    EXPECT_EQ(arr.EEGFrags()[1].NameFrag(), "Closed");
    // "Closed" starts at 20 ms, which is sample 10 of b, plus the 1000 rows of a, giving 1010. It
    // runs to b's end, 2000 - 10 = 1990 rows. a has no fragments, so only b's two fragments are
    // listed.
    EXPECT_EQ(arr.EEGFrags()[1].StartIndex(), 1010u);
    EXPECT_EQ(arr.EEGFrags()[1].Len(), 1990u);

    ASSERT_EQ(arr.EEGTrials().size(), 3u);
    // The third trial is b's second (NumInFile 1). It is paired with b's second stimulus tag {300
    // ms, code 8}, so 300 ms / 2 = 150 on the file and 1150 in the array. Trial 0 likewise sits at
    // a's tag of 4 ms, which is row 2.
    const TTrial& t = arr.EEGTrials()[2];
    EXPECT_EQ(t.FileNum(), 1);
    EXPECT_EQ(t.NumInFile(), 1);
    EXPECT_EQ(t.TrialType(), 2);
    EXPECT_EQ(t.TrialLabel(), 1);
    EXPECT_EQ(t.StimLabel(), 8);
    EXPECT_EQ(t.StartIndexOnFile(), 150u);
    EXPECT_EQ(t.StartIndex(), 1150u);
    EXPECT_EQ(t.ReacTime(), 400u);
    EXPECT_EQ(t.Len(), 0u);
    EXPECT_EQ(arr.EEGTrials()[0].StartIndex(), 2u);

    TEEGLeadList& leads = arr.EEGLeads();
    ASSERT_EQ(leads.Count(), 19u);
    // Lead names are built as active_reference; the T3 site maps to TLeads::T7_T3.
    EXPECT_EQ(leads[0].Name(), "Fp1_A1");
    EXPECT_EQ(leads[7].Name(), "T3_A1");
    EXPECT_EQ(leads[7].LeadIndex(), TLeads::T7_T3);
    EXPECT_EQ(leads[7].Index(), 7);
    // Fresh leads are unused, with mean 0 and deviation 1 until SetChannelVar runs.
    EXPECT_FALSE(leads[7].Used());
    EXPECT_EQ(leads[7].Mean(), 0.0);
    EXPECT_EQ(leads[7].StDev(), 1.0);
    EXPECT_EQ(leads.UsedCount(), 0);

    TArray1D v;
    arr.GetVector(5, v);
    // With no lead in use, a row read gives an empty vector.
    EXPECT_TRUE(v.empty());
    leads[7].SetUsed(true);
    leads[0].SetUsed(true);
    leads[12].SetUsed(true);
    // Lead 12 is switched on and off again, so only leads 0 and 7 count.
    leads[12].SetUsed(false);
    EXPECT_EQ(leads.UsedCount(), 2);
    arr.GetVector(1500, v);  // row 500 of the second export
    // Values come in lead order, lead 0 then lead 7.
    EXPECT_EQ(v, (TArray1D{50000, 50007}));
    arr.GetChannelArray(998, 7, 4, v);
    // The run crosses the file boundary: rows 998 and 999 of a, then rows 0 and 1 of b.
    EXPECT_EQ(v, (TArray1D{99807, 99907, 7, 107}));
    EXPECT_EQ(Message([&] { arr.GetChannelArray(0, 12, 4, v); }), "This Channel not used");
    // 2998 + 4 rows passes the 3000-row end, so the whole run is refused rather than cut short.
    EXPECT_EQ(Message([&] { arr.GetChannelArray(2998, 7, 4, v); }),
              "Error, Array out of first Bound");
    EXPECT_EQ(Message([&] { arr.GetVector(3000, v); }), "Error, Array out of first Bound");
    // A negative row is rejected with the same bound error as a row past the end.
    EXPECT_EQ(Message([&] { arr.GetVectorZ(-1, v); }), "Error, Array out of first Bound");
}

TEST(EEGBinArrayTest, BadRecordingsAreRefused) {
    test::TempDir dir;
    const RecordingPlan montage19 = test::MontagePlan(test::Names19());
    const std::string good = WriteRecording(dir, "good", montage19, 400);
    std::vector<std::string> names21 = test::Names19();
    names21.push_back("Oz");
    names21.push_back("Fpz");
    const std::string wider = WriteRecording(dir, "wider", test::MontagePlan(names21), 400);
    std::vector<std::string> renamed = test::Names19();
    renamed[3] = "FC3";
    const std::string other = WriteRecording(dir, "other", test::MontagePlan(renamed), 400);
    dir.Write("odd.eeg", test::BuildEeg(montage19));
    // 1901 floats is one more than 100 rows of 19 channels.
    const std::string odd = dir.Write("odd.exp", std::string(1901 * 4, '\0'));
    dir.Write("ragged.eeg", test::BuildEeg(montage19));
    // Two extra bytes leave the export without a whole number of floats.
    const std::string ragged = dir.Write("ragged.exp", std::string(19 * 4 * 10 + 2, '\0'));
    // An export with no recording file beside it.
    const std::string lonely = dir.Write("lonely.exp", std::string(19 * 4, '\0'));
    RecordingPlan noMontage = montage19;
    noMontage.montage.clear();
    const std::string empty = WriteRecording(dir, "empty", noMontage, 0);
    // Zero rows: the error names the allocation and says the export is empty.
    const std::string blank = WriteRecording(dir, "blank", montage19, 0);
    RecordingPlan manyTrials = montage19;
    manyTrials.stims = {{1, 1}};
    // Two trials but only one stimulus tag to pair them with.
    manyTrials.trials = {{1, 1, 1, 1}, {2, 2, 2, 2}};
    const std::string trials = WriteRecording(dir, "trials", manyTrials, 400);
    RecordingPlan noRate = montage19;
    noRate.samplingRate = 0;
    const std::string rate = WriteRecording(dir, "rate", noRate, 400);

    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> message;
        bool exact;
    };
    const std::string differ = "Error Loading EEG Files. Some Files have different montages";
    const Case cases[] = {
        {"19 then 21 channels", {good, wider}, {differ}, true},
        {"same count, other names", {good, other}, {differ}, true},
        {"1901 floats",
         {good, odd},
         {"Error Loading EEG Files. File " + odd + " have length non divide on Number of Channel"},
         true},
        {"not whole floats",
         {ragged},
         {"Error Loading EEG Files. File " + ragged +
          " have length non divide on Number of Channel"},
         true},
        {"missing export", {good, dir.File("none.exp")}, {"File " + dir.File("none.exp")}, false},
        {"missing recording file", {lonely}, {dir.File("lonely.eeg"), "not found"}, false},
        {"montage of no channels", {empty}, {dir.File("empty.eeg"), "no channels"}, false},
        {"more trials than tags", {trials}, {dir.File("trials.eeg"), "2 trials"}, false},
        {"sampling rate 0", {good, rate}, {dir.File("rate.eeg"), "sampling rate is 0"}, false},
        {"no files", {}, {"No files given"}, false},
        {"empty export", {blank}, {"Virtual memory was not allocate", blank, "empty"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a good 400-row array. Because the new array's constructor throws,
        // the assignment never runs, and the holder must still point at the same object with the
        // same 400 rows.
        auto holder = std::make_unique<TEEGBinArray>(std::vector<std::string>{good}, true, 29);
        const TEEGBinArray* before = holder.get();
        // Exact cases compare the whole message. The others hand ExpectError a list of pieces of
        // the expected message.
        if (c.exact) {
            EXPECT_EQ(Message([&] { holder = std::make_unique<TEEGBinArray>(c.files, true, 29); }),
                      c.message[0]);
        } else {
            ExpectError([&] { holder = std::make_unique<TEEGBinArray>(c.files, true, 29); },
                        c.message);
        }
        EXPECT_EQ(holder.get(), before);
        EXPECT_EQ(holder->Rows(), 400u);
    }
}

TEST(EEGBinArrayTest, ExportsWithoutRecordingFiles) {
    test::TempDir dir;
    const std::string a = dir.Write("a.exp", test::ExpBytes(5, 3, RowChannel));
    // Without recording files, the width comes from the channel-count argument and no leads are
    // built.
    TEEGBinArray arr({a}, false, 3);
    EXPECT_EQ(arr.Dim(), (TIndexArr{5, 3}));
    EXPECT_EQ(arr.EEGLeads().Count(), 0u);
    // Row 4, channel 2 of RowChannel gives 402.
    EXPECT_EQ(arr.GetItem2D(4, 2), 402.0f);
    // A channel count of 0 is refused, and 4 does not divide the 15 floats in the export.
    ExpectError([&] { TEEGBinArray({a}, false, 0); }, {"number of channels"});
    EXPECT_EQ(
        Message([&] { TEEGBinArray({a}, false, 4); }),
        "Error Loading EEG Files. File " + a + " have length non divide on Number of Channel");
}

// Lead 0 holds the values given; the other leads count rows.
std::unique_ptr<TEEGBinArray> OneLead(const test::TempDir& dir, const std::vector<float>& lead0,
                                      std::size_t rows = 0) {
    // Montage Cz and Pz. Rows beyond the given values hold 0 on lead 0. Lead 1 holds its row
    // number and is left unused unless a test enables it.
    const std::string exp = WriteRecording(
        dir, "z", test::MontagePlan({"Cz", "Pz"}), std::max(rows, lead0.size()),
        [&](std::size_t r, std::size_t c) {
            return c == 0 ? (r < lead0.size() ? lead0[r] : 0.0f) : static_cast<float>(r);
        });
    auto arr = std::make_unique<TEEGBinArray>(std::vector<std::string>{exp}, true, 29);
    arr->EEGLeads()[0].SetUsed(true);
    return arr;
}

TEST(EEGBinArrayTest, ZScoresAtTheOutlierBoundary) {
    test::TempDir dir;
    const float nan = std::nanf("");
    const std::vector<float> values = {4.0f, 4.5f, -5.0f, -4.0f, 1.5f, nan, 3.0f};
    auto arr = OneLead(dir, values);
    // Mean 0 and standard deviation 1 until the statistics are estimated.
    const double expected[] = {4.0 / 3, 0, 0, -4.0 / 3, 0.5, 0, 1.0};
    TArray1D v;
    for (std::size_t r = 0; r < values.size(); ++r) {
        arr->GetVectorZ(static_cast<std::int64_t>(r), v);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_DOUBLE_EQ(v[0], expected[r]) << "row " << r;
    }
    arr->SetOutlierCoef(2.0);
    // With the coefficient lowered to 2, the value 3 becomes an outlier and reads as 0.
    arr->GetVectorZ(6, v);
    EXPECT_EQ(v[0], 0.0);
}

TEST(EEGBinArrayTest, SmoothingWindowsAtTheEdges) {
    test::TempDir dir;
    std::vector<float> values;
    for (int r = 0; r < 40; ++r)
        values.push_back(static_cast<float>((r * 7) % 11) - 5.0f);
    auto arr = OneLead(dir, values);
    // Mean 0, standard deviation 1: the values of magnitude 5 are outliers.
    const auto z = [&](int r) {
        const double x = values[static_cast<std::size_t>(r)];
        return std::abs(x) > 4 ? 0.0 : x / 3.0;
    };
    // The weighted sum over the rows of the window that lie inside the data.
    const auto expected = [&](int sample, int w) {
        double sum = 0;
        for (int k = 0; k <= 2 * w; ++k) {
            const int s = sample + k - w;
            // Window rows outside 0 .. 39 add nothing, and the weights are not renormalised, so
            // sums near the edges are smaller.
            if (s >= 0 && s < 40) sum += z(s) * NormDist(k - w, 0, w / 2.0);
        }
        return sum;
    };
    TArray1D v;
    TArray1D vz;
    // Windows of 0 and 1 leave the row unsmoothed, equal to the plain z-score.
    for (const int w : {0, 1}) {
        arr->GetVectorSmooth(13, w, v);
        arr->GetVectorZ(13, vz);
        EXPECT_EQ(v, vz);
    }
    struct Case {
        int sample;
        int w;
    };
    for (const Case c : {Case{0, 5}, Case{3, 5}, Case{20, 5}, Case{39, 5}, Case{36, 5}, Case{20, 2},
                         Case{1, 20}, Case{45, 10}}) {
        arr->GetVectorSmooth(c.sample, c.w, v);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_NEAR(v[0], expected(c.sample, c.w), 1e-12) << c.sample << " " << c.w;
    }
    // Every row of this window lies before the data, so the sum is 0.
    arr->GetVectorSmooth(-100, 5, v);
    EXPECT_EQ(v, TArray1D{0.0});
    // The result array is reused when its length is right.
    v = {9.0};
    const double* data = v.data();
    arr->GetVectorSmooth(20, 3, v);
    EXPECT_EQ(v.data(), data);
}

TEST(EEGBinArrayTest, LeadStatisticsFromSampledRows) {
    test::TempDir dir;
    std::vector<float> values;
    for (int r = 0; r < 2000; ++r)
        values.push_back(static_cast<float>((r * 37) % 101) * 0.5f);
    auto arr = OneLead(dir, values);
    arr->EEGLeads()[1].SetUsed(true);
    GlobalRandom().Seed(1234);
    // The same walk with a copy of the generator: from row 200, steps of 10 + (0 .. 99).
    RandomGenerator copy = GlobalRandom();
    double expectedMean[2];
    double expectedSd[2];
    for (int lead = 0; lead < 2; ++lead) {
        double sum = 0;
        double squares = 0;
        int n = 0;
        for (std::uint64_t s = 200; s < 2000;
             s += 10 + static_cast<std::uint64_t>(copy.RandomInt(100))) {
            const double x = lead == 0 ? values[s] : static_cast<double>(s);
            sum += x;
            squares += x * x;
            ++n;
        }
        expectedMean[lead] = sum / n;
        // The sample deviation divides by n - 1.
        expectedSd[lead] = std::sqrt((squares - sum * sum / n) / (n - 1));
    }
    arr->SetChannelVar();
    for (std::size_t lead = 0; lead < 2; ++lead) {
        EXPECT_DOUBLE_EQ(arr->EEGLeads()[lead].Mean(), expectedMean[lead]);
        EXPECT_DOUBLE_EQ(arr->EEGLeads()[lead].StDev(), expectedSd[lead]);
    }
    // After SetChannelVar the global generator must be in the same state as the copy, so the
    // method draws exactly as many numbers as this walk.
    EXPECT_EQ(GlobalRandom().NextU64(), copy.NextU64());
    TArray1D v;
    arr->GetVectorZ(500, v);
    // Lead 1 holds its row number, so its value at row 500 is 500.
    EXPECT_DOUBLE_EQ(v[1], (500 - expectedMean[1]) / (3 * expectedSd[1]));
}

TEST(EEGBinArrayTest, FlatShortAndBrokenLeads) {
    test::TempDir dir;
    // A flat lead: standard deviation 0, and every vector 0, never NaN or infinity.
    auto flat = OneLead(dir, std::vector<float>(400, 5.0f));
    flat->SetChannelVar();
    EXPECT_EQ(flat->EEGLeads()[0].Mean(), 5.0);
    EXPECT_EQ(flat->EEGLeads()[0].StDev(), 0.0);
    TArray1D v;
    flat->GetVectorZ(10, v);
    // A deviation of 0 gives z 0, not the NaN or infinity that dividing by it would produce.
    EXPECT_EQ(v, TArray1D{0.0});
    flat->GetVectorSmooth(10, 4, v);
    EXPECT_EQ(v, TArray1D{0.0});

    // 200 rows leave no row to sample: an error that states the rule, and the statistics stay
    // as they were.
    auto tiny = OneLead(dir, std::vector<float>(200, 1.0f));
    ExpectError([&] { tiny->SetChannelVar(); }, {"Cz_A1", "0 of the 200 rows", "at least 2",
                                                 "210 rows or fewer", "310 rows or more"});
    // The failed estimate leaves the default deviation of 1.
    EXPECT_EQ(tiny->EEGLeads()[0].StDev(), 1.0);
    // Between 211 and 309 rows the first step decides: row 200 is always taken, a second row
    // only when the step stays inside the recording.
    auto middle = OneLead(dir, {}, 250);
    bool failed = false;
    bool passed = false;
    // Seeds are tried until both outcomes have been seen. The copy predicts whether the first
    // step, which lands somewhere in 210 .. 309, stays below 250.
    for (std::uint64_t seed = 1; seed < 100 && !(failed && passed); ++seed) {
        GlobalRandom().Seed(seed);
        RandomGenerator copy = GlobalRandom();
        const bool secondRow = 200 + 10 + copy.RandomInt(100) < 250;
        if (secondRow) {
            EXPECT_NO_THROW(middle->SetChannelVar());
            passed = true;
        } else {
            ExpectError([&] { middle->SetChannelVar(); }, {"Cz_A1", "1 of the 250 rows"});
            failed = true;
        }
    }
    EXPECT_TRUE(failed && passed);
    // 310 rows always give two sampled rows.
    auto enough = OneLead(dir, {}, 310);
    // Every first step lands by row 309, which is inside 310 rows.
    EXPECT_NO_THROW(enough->SetChannelVar());

    std::vector<float> broken(400, 1.0f);
    for (std::size_t r = 200; r < 400; ++r)
        broken[r] = std::nanf("");
    auto nan = OneLead(dir, broken);
    ExpectError([&] { nan->SetChannelVar(); }, {"Cz_A1", "not numbers"});
    // The mean keeps its default of 0 after the failure.
    EXPECT_EQ(nan->EEGLeads()[0].Mean(), 0.0);
}

TEST(EEGBinArrayTest, FragmentAndTrialLists) {
    test::TempDir dir;
    auto arr = OneLead(dir, std::vector<float>(10, 0.0f));
    // Fields are NumInFile;StartIndex;TrialType;StimLabel;TrialLabel, as the checks below show.
    // The CRLF line ends are accepted.
    const std::string trials = dir.Write("t.txt", "3;1500;1;7;2\r\n0;0;0;0;0\r\n");
    arr->LoadTrials(trials);
    ASSERT_EQ(arr->EEGTrials().size(), 2u);
    const TTrial& t = arr->EEGTrials()[0];
    EXPECT_EQ(t.NumInFile(), 3);
    EXPECT_EQ(t.StartIndex(), 1500u);
    EXPECT_EQ(t.TrialType(), 1);
    EXPECT_EQ(t.StimLabel(), 7);
    EXPECT_EQ(t.TrialLabel(), 2);
    // The trial text carries no file number, and FileNum reads as 0.
    EXPECT_EQ(t.FileNum(), 0);

    // Fields are file;name;start;length. The non-numeric file field "x" ends up as file 0.
    const std::string frags = dir.Write("f.txt", "x;Rest;100;50\n2;Task;150;25\n");
    arr->LoadFrags(frags);
    ASSERT_EQ(arr->EEGFrags().size(), 2u);
    EXPECT_EQ(arr->EEGFrags()[0].FileNum(), 0);
    EXPECT_EQ(arr->EEGFrags()[0].NameFrag(), "Rest");
    EXPECT_EQ(arr->EEGFrags()[1].FileNum(), 2);
    EXPECT_EQ(arr->EEGFrags()[1].StartIndex(), 150u);
    EXPECT_EQ(arr->EEGFrags()[1].Len(), 25u);

    const std::string badTrials = dir.Write("bt.txt", "1;2;3;4;5\n1;x;3;4;5\n");
    EXPECT_EQ(Message([&] { arr->LoadTrials(badTrials); }),
              "File " + badTrials + ", line 2: 'x' is not a valid integer value");
    EXPECT_EQ(arr->EEGTrials().size(), 2u);
    EXPECT_EQ(arr->EEGTrials()[0].NumInFile(), 3);
    const std::string shortFrags = dir.Write("sf.txt", "1;A;2;3\n1;A;2\n");
    EXPECT_EQ(Message([&] { arr->LoadFrags(shortFrags); }),
              "File " + shortFrags + ", line 2: 3 fields, 4 needed");
    const std::string negative = dir.Write("nf.txt", "1;A;-2;3\n");
    // A negative start is refused, and the two fragments loaded earlier stay.
    ExpectError([&] { arr->LoadFrags(negative); }, {"'-2'"});
    EXPECT_EQ(arr->EEGFrags().size(), 2u);
}

}  // namespace
}  // namespace vexa

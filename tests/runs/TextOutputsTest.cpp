/*
 * Checks the text the run commands produce: the refusals when no model or recordings are open, the
 * two-decimal text of predicted potentials, the lead-field and distance listings, and the EEG
 * vector listing. Listings are written to a TMemoryLog and read back line by line, then split on
 * ';' with expandl. ErrorOf and Number turn thrown Error messages and numeric fields into values a
 * test can compare. The ModelOutputs fixture sets output cells directly, so formatting is checked
 * without running the network. The EEGListing fixture writes a 40-row, three-channel recording to
 * a TempDir whose values SmallValue defines, so every listed field can be predicted.
 */
#include "runs/TextOutputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brain/ModelFixture.h"
#include "eeg/EEGBinArray.h"
#include "eeg/EegFixture.h"
#include "neural/Layer.h"
#include "numerics/DelimitedText.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "runs/AppState.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/RunPreconditions.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

// A field that does not parse fails the current test, with the text quoted, and returns NaN. Any
// EXPECT_NEAR on that NaN then fails too, instead of passing by accident.
double Number(const std::string& text) {
    const std::optional<double> value = ParseNumber(text);
    EXPECT_TRUE(value.has_value()) << "'" << text << "'";
    return value.value_or(NaN);
}

// The error's message, or "" when the call does not throw.
template <class F>
std::string ErrorOf(F&& call) {
    // Only Error is caught. Any other exception type propagates and fails the test on its own.
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    // An empty result means the call succeeded. The case tables rely on this by writing "" for
    // inputs that should be listed.
    return {};
}

// ---- Missing model or recordings

TEST(TextOutputsTest, WithoutModelOrRecordingsTheCommandsSaySo) {
    // A default TAppState holds neither a model nor recordings. The second message names whichever
    // command is passed in.
    TAppState state;
    EXPECT_EQ(ErrorOf([&] { RequireModel(state); }), "VEXA not Created");
    EXPECT_EQ(ErrorOf([&] { RequireRecordings(state, "GetEEG"); }),
              "EEG not opened: open the recordings with \"OpenEEG\" before \"GetEEG\"");
}

// ---- Predicted potentials

TEST(TextOutputsTest, PotentialTextHasTwoDecimalsWithinSevenDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // Worked edges: -0.001 rounds to 0,00 and drops its sign; 99999.996 carries into 100000,00.
    // 12345678.0 has eight integer digits, more than seven, so it switches to exponent form.
    // 9999999.6 rounds up to 1E7.
    const Case cases[] = {
        {0.1234, "0,12"},
        {0.5, "0,50"},
        {-1.25, "-1,25"},
        {0.0, "0,00"},
        {-0.001, "0,00"},         // rounds to zero: no sign
        {0.005, "0,01"},          // 0.005000000000000000104
        {12345.678, "12345,68"},  // exactly 7 digits
        {123456.789, "123456,80"},
        {-1234567.4, "-1234567,00"},
        {99999.996, "100000,00"},
        {12345678.0, "1,234568E7"},  // more integer digits than the precision
        {1e8, "1E8"},
        {9999999.6, "1E7"},
        {NaN, "NAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PotentialText(c.value, ','), c.text) << c.value;
    // The separator argument alone picks the decimal mark, so '.' works here without a
    // ScopedDecimalSeparator.
    EXPECT_EQ(PotentialText(0.1234, '.'), "0.12");
}

class ModelOutputs : public test::ModelTest {
  protected:
    // Lead i's output cell shows values[i] without being activated again.
    static void SetOutputs(const TVEXAMap& model, const std::vector<double>& values) {
        // values needs at least one entry per lead, and they are taken in lead order.
        for (int i = 0; i < model.Leads().Count(); ++i) {
            TNeuron& cell = model.Leads()[i].GetOutput();
            cell.SetStoredActivation(values[static_cast<std::size_t>(i)]);
            // The cell's LastNumTrain is matched to its layer's along with the stored activation,
            // which is what lets the output show values[i] as the comment above says.
            cell.SetLastNumTrain(cell.Layer().LastNumTrain());
        }
    }
};

TEST_F(ModelOutputs, PotentialsLineStartsWithASeparatorAndEndsWithTheLastValue) {
    ScopedDecimalSeparator comma(',');
    const auto model = Make({TLeads::Fp1, TLeads::Cz}, TCenterType::ctLobe, 14, test::kPerceptron);
    SetOutputs(*model, {0.5, -1.25});
    // Every value is preceded by ';' and none follows the last, so two leads give ";0,50;-1,25".
    EXPECT_EQ(PotentialsLine(model->Leads()), ";0,50;-1,25");
}

// ---- Lead field

TEST_F(ModelOutputs, LeadFieldListsEveryVoxelAndThenTheModelsMatrix) {
    ScopedDecimalSeparator comma(',');
    const auto model = Make(test::kFourSites, TCenterType::ctLobe, 14, test::kPerceptron);
    TMemoryLog log;
    WriteLeadField(*model, log);
    const std::vector<std::string> lines = log.Lines();
    const std::size_t centres = 14;
    // The log holds two header lines, then kVoxelCount voxel rows, then the "Resists matrix"
    // title, then one row per centre. There are 14 centre rows, as passed to Make.
    ASSERT_EQ(lines.size(), 2 + 1 + kVoxelCount + centres);
    EXPECT_EQ(lines[0], "For Cluster matrix");
    EXPECT_EQ(lines[1], "X;Y;Z;Fp1;Fp2;Cz;Pz");
    EXPECT_EQ(lines[2 + kVoxelCount], "Resists matrix");

    // The rows checked are the first, one in the middle and the last.
    for (const int row : {0, 738, kVoxelCount - 1}) {
        SCOPED_TRACE(row);
        const TStrings fields = expandl(';', lines[2 + static_cast<std::size_t>(row)]);
        // Seven fields are X, Y and Z plus the four leads of kFourSites. A trailing ';' would add
        // an empty eighth field.
        ASSERT_EQ(fields.size(), 7u);  // as many as the header, nothing after the last
        const TGridCoord& v = BrainCoord[static_cast<std::size_t>(row)];
        EXPECT_EQ(fields[0], FormatFixed(v.X, 2, ','));
        EXPECT_EQ(fields[1], FormatFixed(v.Y, 2, ','));
        EXPECT_EQ(fields[2], FormatFixed(v.Z, 2, ','));
        // The tolerance is relative: 1e-12 of the expected resist.
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(Number(fields[3 + k]), test::ExpectedResist(row, test::kFourSites[k]),
                        1e-12 * test::ExpectedResist(row, test::kFourSites[k]));
    }
    // This pins the literal text at the start of one row, so a formatting change is caught even
    // when FormatFixed changes along with it.
    EXPECT_EQ(lines[2 + 738].substr(0, 18), "-3,00;3,00;-6,00;0");

    // Centre by electrode: 1000 / r^2 from each centre's centre voxel.
    const std::vector<int> centreRows = test::CentreVoxels(model->Centers());
    // Centre rows carry no coordinates. Their four values each end in ';', so splitting gives five
    // fields, the last one empty.
    for (std::size_t c = 0; c < centres; ++c) {
        const TStrings fields = expandl(';', lines[3 + kVoxelCount + c]);
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_EQ(fields[4], "");  // each entry is followed by ";"
        for (std::size_t k = 0; k < 4; ++k) {
            const double expected = test::ExpectedResist(centreRows[c], test::kFourSites[k]);
            // The tolerance here is looser than for voxel rows, at 1e-6 relative.
            EXPECT_NEAR(Number(fields[k]), expected, 1e-6 * expected) << c << "," << k;
        }
    }
}

// ---- Distance matrix

TEST(TextOutputsTest, DistanceMatrixHasALinePerVoxelWithEveryDistance) {
    ScopedDecimalSeparator comma(',');
    const TBrainMap map;
    TMemoryLog log;
    WriteDistanceMatrix(map, log);
    const std::vector<std::string> lines = log.Lines();
    // There is one line per voxel and no header.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kVoxelCount));
    // Row 0 starts with the distance from voxel 0 to itself.
    EXPECT_EQ(lines[0].substr(0, 2), "0;");
    // Rows 738 and 739 are neighbours on the 7 mm grid.
    const TStrings row738 = expandl(';', lines[738]);
    // Every distance, the last one included, is followed by ';', which adds one empty field.
    ASSERT_EQ(row738.size(), static_cast<std::size_t>(kVoxelCount) + 1);
    EXPECT_EQ(row738.back(), "");
    // A whole-number distance is written without decimals.
    EXPECT_EQ(row738[739], "7");
    EXPECT_EQ(row738[738], "0");
    // Each sampled column is checked against the Euclidean distance between BrainCoord entries.
    // The matrix must also be symmetric: row b at column 738 has to equal row 738 at column b.
    for (const int b : {0, 1, 1000, kVoxelCount - 1}) {
        const TGridCoord& p = BrainCoord[738];
        const TGridCoord& q = BrainCoord[static_cast<std::size_t>(b)];
        const double dx = p.X - q.X;
        const double dy = p.Y - q.Y;
        const double dz = p.Z - q.Z;
        const double expected = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(Number(row738[static_cast<std::size_t>(b)]), expected, 1e-12 * expected);
        EXPECT_EQ(expandl(';', lines[static_cast<std::size_t>(b)])[738], row738[b]);
    }
}

// The rows are made and added a batch at a time, the window asked after each batch; the text is
// that of the whole matrix, row by row (here at the edges of batches).
TEST(TextOutputsTest, DistanceRowsComeInBatchesWithTheWindowAskedBetween) {
    ScopedDecimalSeparator comma(',');
    const TBrainMap map;
    const TArray2D dists = map.GetDists();
    TMemoryLog log;
    std::vector<std::size_t> asked;
    // The callback records how many lines are logged each time it is asked, and returns false so
    // the listing never stops.
    WriteDistanceMatrix(map, log, [&] {
        asked.push_back(log.Count());
        return false;
    });
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), dists.size());
    // The rows checked sit on either side of batch boundaries and at both ends of the matrix.
    for (const std::size_t row : {0, 7, 8, 9, 1200, 2391, 2392, 2393})
        EXPECT_EQ(lines[row], MatrixRowLine(dists[row])) << row;
    // There is one call per batch, counting a partial last batch. For example, 10 rows in batches
    // of 4 give (10 + 3) / 4 = 3 calls.
    ASSERT_EQ(asked.size(), (dists.size() + kDistanceBatchRows - 1) / kDistanceBatchRows);
    // The i-th call comes after i + 1 full batches. The last call comes after all rows, even when
    // the final batch is partial.
    for (std::size_t i = 0; i + 1 < asked.size(); ++i)
        EXPECT_EQ(asked[i], (i + 1) * kDistanceBatchRows);
    EXPECT_EQ(asked.back(), dists.size());
}

TEST(TextOutputsTest, AListingEndsWhenTheWindowAsksItToStop) {
    const TBrainMap map;
    TMemoryLog log;
    int calls = 0;
    // The callback returns true on its third call, so exactly three batches are written and the
    // callback is not called again.
    WriteDistanceMatrix(map, log, [&] { return ++calls == 3; });
    EXPECT_EQ(log.Count(), 3u * kDistanceBatchRows);
    EXPECT_EQ(calls, 3);
}

// ---- GetEEG

// Channel c of row r holds r / 100 + c / 10: small enough that the z-scored vector, with the
// leads' statistics at their start (mean 0, sd 1), is the value divided by 3.
float SmallValue(std::size_t r, std::size_t c) {
    // For example, row 5, channel 2 gives 0.05 + 0.2 = 0.25, so the listing is expected to show
    // 0.25 / 3.
    return static_cast<float>(static_cast<double>(r) / 100 + static_cast<double>(c) / 10);
}

class EEGListing : public testing::Test {
  protected:
    static constexpr std::size_t kRows = 40;

    // The .eeg file carries the three-lead montage with kRows samples. The .exp file holds the
    // SmallValue data that TEEGBinArray opens.
    EEGListing() {
        test::RecordingPlan plan = test::MontagePlan({"Fp1", "Fp2", "Cz"});
        plan.sampleNmb = kRows;
        dir.Write("rec.eeg", test::BuildEeg(plan));
        const std::string exp = dir.Write("rec.exp", test::ExpBytes(kRows, 3, SmallValue));
        eeg = std::make_unique<TEEGBinArray>(std::vector<std::string>{exp}, true, 0);
    }

    // Only leads marked used appear in the header and in the rows.
    void UseLeads(std::initializer_list<std::size_t> used) {
        for (const std::size_t i : used)
            eeg->EEGLeads()[i].SetUsed(true);
    }

    // The grid takes values as text, the way a user would type them. Conversion, and any
    // conversion error, happens inside WriteEEGVectors.
    void SetGrid(const char* start, const char* step, const char* rows) {
        params.SetValue("StartSample", start);
        params.SetValue("StepEEG", step);
        params.SetValue("L_EEG", rows);
    }

    // What a listed row holds for a used channel at a sample.
    static double Expected(std::int64_t sample, std::size_t channel) {
        return SmallValue(static_cast<std::size_t>(sample), channel) / 3.0;
    }

    test::TempDir dir;
    std::unique_ptr<TEEGBinArray> eeg;
    TParamGrid params;
    TMemoryLog log;
};

TEST_F(EEGListing, HeaderOfUsedLeadsThenARowPerStepFromTheStartSample) {
    UseLeads({0, 2});
    // Start 5, step 3 and 4 rows list samples 5, 8, 11 and 14.
    SetGrid("5", "3", "4");  // half-window 1: no smoothing
    WriteEEGVectors(*eeg, params, log);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 5u);
    // Header names each end in ';'. The rows checked below split into exactly two fields, so data
    // rows have no trailing separator.
    EXPECT_EQ(lines[0], "Fp1_A1;Cz_A1;");
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int64_t sample = 5 + 3 * static_cast<std::int64_t>(i);
        const TStrings fields = expandl(';', lines[1 + i]);
        ASSERT_EQ(fields.size(), 2u) << lines[1 + i];
        EXPECT_NEAR(Number(fields[0]), Expected(sample, 0), 1e-9);
        EXPECT_NEAR(Number(fields[1]), Expected(sample, 2), 1e-9);
    }
}

TEST_F(EEGListing, NoRowsOrNoUsedLeads) {
    // With zero rows, only the header of the used lead is written.
    SetGrid("0", "1", "0");
    UseLeads({1});
    WriteEEGVectors(*eeg, params, log);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Fp2_A1;"});

    eeg->EEGLeads()[1].SetUsed(false);
    log.Clear();
    SetGrid("0", "1", "3");
    WriteEEGVectors(*eeg, params, log);
    // With no used lead, both the header and each of the three rows are empty lines.
    EXPECT_EQ(log.Lines(), std::vector<std::string>(4, ""));
}

TEST_F(EEGListing, AValueThatDoesNotConvertLeavesTheHeader) {
    UseLeads({0});
    SetGrid("0", "1", "many");
    // The error quotes the text that failed to convert. The header written before the conversion
    // stays in the log.
    EXPECT_NE(ErrorOf([&] { WriteEEGVectors(*eeg, params, log); }).find("'many'"),
              std::string::npos);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Fp1_A1;"});
}

// The listing finds the first and the last row it reads, smoothing windows included, before it
// writes a line or makes a window; the recording has rows 0 .. 39.
TEST_F(EEGListing, RowsOutsideTheRecordingsAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        const char* start;
        const char* step;
        const char* rows;
        std::string error;  // empty: listed
    };
    const std::string readsRow = "GetEEG: the listing would read row ";
    const std::string past =
        " of the recordings, which hold 40 rows; lower StartSample, L_EEG or StepEEG";
    const std::string before = ", before the first row of the recordings; ";
    const std::string raise = "raise StartSample or lower StepEEG";
    // Traces: start 1, step 3 and 14 rows end at 1 + 3 * 13 = 40, one past row 39. With step 6 the
    // window reaches 3 rows each side, so start 6 with 6 rows ends at 36 + 3 = 39, and start 7
    // reaches 40. Start -100 with step 10 begins at -100 - 5 = -105. The "far beyond" case gives
    // 2147483647 + 2048 * 1048576 + 524288 = 4295491583.
    const Case cases[] = {
        {"unsmoothed, the last row", "35", "1", "5", ""},
        {"unsmoothed, one past", "36", "1", "5", readsRow + "40" + past},
        {"half-window 1 reads the row itself", "1", "3", "14", readsRow + "40" + past},
        {"smoothed, the window ends at the last row", "6", "6", "6", ""},
        {"smoothed, the window one past", "7", "6", "6", readsRow + "40" + past},
        // A window of 10^9 rows on either side: some 16 GB of weights.
        {"a huge step", "0", "2000000000", "1", readsRow + "1000000000" + past},
        // Worked out in 32 bits, the last row (2^31 - 1 + 2^31 samples on, widened by 2^19)
        // wrapped round to sample -1, whose window reaches into the recording.
        {"far beyond", "2147483647", "1048576", "2049", readsRow + "4295491583" + past},
        {"unsmoothed, the first row", "0", "1", "40", ""},
        {"unsmoothed, one before", "-1", "1", "3", readsRow + "-1" + before + raise},
        {"rows before the first", "-100", "10", "3", readsRow + "-105" + before + raise},
        {"smoothed, the window starts at the first row", "3", "6", "6", ""},
        {"smoothed, the window one before", "2", "6", "6", readsRow + "-1" + before + raise},
        // A window of 10^8 rows on either side for a single row: some 1.6 GB of weights.
        {"a huge step before", "-200000000", "200000000", "1",
         readsRow + "-300000000" + before + raise},
        {"counting down past the first", "1", "-1", "5",
         readsRow + "-3" + before + "raise StartSample or StepEEG, or lower L_EEG"},
    };
    UseLeads({0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        SetGrid(c.start, c.step, c.rows);
        EXPECT_EQ(ErrorOf([&] { WriteEEGVectors(*eeg, params, log); }), c.error);
        // A listed case logs the header plus one line per row. A refused case logs nothing, not
        // even the header, because the range check runs first.
        EXPECT_EQ(log.Count(), c.error.empty() ? 1 + std::stoul(c.rows) : 0u);
    }
    // Zero rows give no span at all.
    EXPECT_EQ(EEGListingRows(5, 1, 0), std::nullopt);
    // Step -2 lists samples 5, 3 and 1, and the span is exactly 1 to 5 with no widening.
    EXPECT_EQ(EEGListingRows(5, -2, 3), (TRowSpan{1, 5}));  // counting down from the start
    // Samples 10 and 16 are widened by 3 on each side, giving 7 to 19.
    EXPECT_EQ(EEGListingRows(10, 6, 2), (TRowSpan{7, 19}));
}

TEST(TextOutputsTest, ListingSamplesAreWorkedOutIn64Bits) {
    // The result is the third argument plus the first times the second. For example, 10 + 4 * -3 =
    // -2.
    EXPECT_EQ(EEGListingSample(0, 1, 1000), 1000);
    EXPECT_EQ(EEGListingSample(299, 1, 1000), 1299);
    EXPECT_EQ(EEGListingSample(4, -3, 10), -2);
    EXPECT_EQ(EEGListingSample(2, 1 << 30, 0), std::int64_t{1} << 31);
    // INT32_MAX + 2048 * 2^20 = INT32_MAX + 2^31 does not fit in 32 bits, so a correct result
    // shows the arithmetic is done in 64 bits.
    EXPECT_EQ(EEGListingSample(2048, 1 << 20, INT32_MAX), INT32_MAX + (std::int64_t{1} << 31));
}

}  // namespace
}  // namespace vexa

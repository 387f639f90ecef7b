/*
 * Formats the text that listing commands put in the log: EEG vectors, potentials, distance
 * matrices and lead fields. Each writer adds its lines to the log and asks the optional between
 * callback after a line or a batch, stopping as soon as it answers true. WriteEEGVectors refuses a
 * row span outside the recordings before any vector line, and PotentialText keeps seven
 * significant digits in a two-decimal layout.
 */
#include "runs/TextOutputs.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "brain/VEXAMap.h"
#include "eeg/EEGBinArray.h"
#include "numerics/DelimitedText.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/RunPreconditions.h"

namespace vexa {

namespace {

// Significant digits and decimals of a shown potential.
constexpr int kPotentialPrecision = 7;
constexpr int kPotentialDecimals = 2;

// Adds the line; false when the listing is to end here.
[[nodiscard]] bool AddLine(TLogSink& log, std::string_view line, const TBetweenLines& between) {
    log.Add(line);
    // An empty between never ends the listing; a callable one ends it by answering true.
    return !between || !between();
}

}  // namespace

std::string EEGHeaderLine(const TEEGLeadList& leads) {
    std::string line;
    for (std::size_t i = 0; i < leads.Count(); ++i) {
        // Unused leads get no column; every name is followed by ';', the last one included.
        if (!leads[i].Used()) continue;
        line += leads[i].Name();
        line += ';';
    }
    return line;
}

std::int64_t EEGListingSample(int row, int step, int startSample) {
    // Widened before the multiplication, so row 100000 with step 30000 gives 3000000000 instead of
    // overflowing int.
    return static_cast<std::int64_t>(row) * step + startSample;
}

std::optional<TRowSpan> EEGListingRows(int startSample, int step, int rows) {
    if (rows < 1) return std::nullopt;
    const std::int64_t last = EEGListingSample(rows - 1, step, startSample);
    // The span is widened on both sides by SmoothReach of the half step that GetVectorSmooth is
    // given; min and max cover a negative step, where start 100, step -10 and 5 rows put the last
    // sample at 60, before the first.
    const std::int64_t reach = TEEGBinArray::SmoothReach(step / 2);
    return TRowSpan{std::min<std::int64_t>(startSample, last) - reach,
                    std::max<std::int64_t>(startSample, last) + reach};
}

void WriteEEGVectors(TEEGBinArray& eeg, const TParamGrid& params, TLogSink& log,
                     const TBetweenLines& between) {
    const std::string header = EEGHeaderLine(eeg.EEGLeads());
    int startSample = 0, step = 0, rows = 0;
    try {
        startSample = params.GetParNetI("StartSample");
        step = params.GetParNetI("StepEEG");
        rows = params.GetParNetI("L_EEG");
    } catch (const Error&) {
        // The listing reads the grid after its header line: a value that does not convert
        // leaves the header in the log.
        log.Add(header);
        throw;
    }
    // Refused before a line is written or a smoothing window is made.
    if (const auto read = EEGListingRows(startSample, step, rows))
        RequireRowsInRecordings(eeg, *read, "GetEEG", "listing",
                                "lower StartSample, L_EEG or StepEEG",
                                step < 0 ? "raise StartSample or StepEEG, or lower L_EEG"
                                         : "raise StartSample or lower StepEEG");
    // The header counts as a line, so a between that answers true stops the listing before any
    // vector.
    if (!AddLine(log, header, between)) return;
    TArray1D vector;
    for (int row = 0; row < rows; ++row) {
        eeg.GetVectorSmooth(EEGListingSample(row, step, startSample), step / 2, vector);
        if (!AddLine(log, Arr2Csv(vector, ';'), between)) return;
    }
}

std::string PotentialText(double value, char separator) {
    if (!std::isfinite(value)) return FormatGeneral(value, separator);
    // The digits the value keeps: kPotentialPrecision significant ones.
    char buf[64];
    // Scientific notation with precision 6 gives seven significant digits: 123456789 becomes
    // 1.234568e+08, exponent 8.
    const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                   kPotentialPrecision - 1);
    const std::string_view digits(buf, static_cast<std::size_t>(sci.ptr - buf));
    const std::size_t e = digits.find('e');
    int exponent = 0;
    const std::string_view exponentText = digits.substr(e + 1);
    // from_chars takes no leading '+', so it is skipped; a '-' is read as part of the number.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    // Example: 12345678 has exponent 7 and becomes 1<sep>234568E7; trailing zeros are dropped, so
    // 1e8 gives 1E8.
    if (exponent >= kPotentialPrecision) {
        // More integer digits than the precision holds: "1,234568E8", trailing zeros dropped.
        std::string mantissa(digits.substr(0, e));
        while (mantissa.back() == '0')
            mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
        for (char& c : mantissa)
            if (c == '.') c = separator;
        char expBuf[16];
        const auto expEnd = std::to_chars(expBuf, expBuf + sizeof expBuf, exponent);
        return mantissa + "E" + std::string(expBuf, expEnd.ptr);
    }
    // Fewer decimals where the integer digits use up the precision; the places past it are 0.
    const int decimals = exponent < 0
                             ? kPotentialDecimals
                             : std::min(kPotentialDecimals, kPotentialPrecision - (exponent + 1));
    // Example: 12345.678 has exponent 4, so 7 - 5 = 2 decimals; 1234567.4 has exponent 6, so 0
    // decimals, and the separator and two zeros are added to give 1234567<sep>00.
    std::string text = FormatFixed(value, decimals, separator);
    if (decimals == 0) text += separator;
    text.append(static_cast<std::size_t>(kPotentialDecimals - decimals), '0');
    // A value that rounds to zero shows no sign.
    if (text.front() == '-' && text.find_first_not_of("-0,.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string PotentialText(double value) {
    return PotentialText(value, DecimalSeparator());
}

std::string PotentialsLine(const TLeadsMap& leads) {
    std::string line;
    for (int i = 0; i < leads.Count(); ++i) {
        line += ';';
        // Each value is preceded by ';', so the line starts with a separator and has none at its
        // end.
        line += PotentialText(leads[i].OutputValue());
    }
    return line;
}

std::string MatrixRowLine(const TArray1D& row) {
    std::string line;
    // Distances take at most 17 characters with their ";".
    line.reserve(row.size() * 18);
    for (const double value : row) {
        line += FormatGeneral(value);
        line += ';';
    }
    return line;
}

void WriteDistanceMatrix(const TBrainMap& map, TLogSink& log, const TBetweenLines& between) {
    std::vector<std::string> batch;
    batch.reserve(kDistanceBatchRows);
    // Rows reach the log kDistanceBatchRows at a time, and between is asked only after each batch,
    // so a stop takes effect between batches.
    for (int first = 0; first < map.Count(); first += kDistanceBatchRows) {
        batch.clear();
        const int end = std::min(first + kDistanceBatchRows, map.Count());
        for (int row = first; row < end; ++row)
            batch.push_back(MatrixRowLine(map.GetDistRow(row)));
        log.AddLines(batch);
        if (between && between()) return;
    }
}

void WriteLeadField(const TVEXAMap& model, TLogSink& log, const TBetweenLines& between) {
    const TLeadsMap& leads = model.Leads();
    if (!AddLine(log, "For Cluster matrix", between)) return;
    const TArray2D resists = model.GetResistanceMatrix();

    std::string header = "X;Y;Z";
    std::vector<TVoxelCoord> sites;
    // Names and coordinates are gathered in one pass, so the header columns and the resistance
    // columns follow the same lead order.
    for (int i = 0; i < leads.Count(); ++i) {
        header += ';';
        header += leads[i].Name();
        sites.push_back(leads[i].Coord());
    }
    if (!AddLine(log, header, between)) return;

    for (const TVoxel& voxel : model.BrainMap().Voxels()) {
        std::string line = FormatFixed(voxel.X(), 2) + ";" + FormatFixed(voxel.Y(), 2) + ";" +
                           FormatFixed(voxel.Z(), 2);
        for (const TVoxelCoord& site : sites) {
            line += ';';
            line += FormatGeneral(voxel.Resist(site));
        }
        if (!AddLine(log, line, between)) return;
    }

    if (!AddLine(log, "Resists matrix", between)) return;
    for (const TArray1D& row : resists)
        if (!AddLine(log, MatrixRowLine(row), between)) return;
}

}  // namespace vexa

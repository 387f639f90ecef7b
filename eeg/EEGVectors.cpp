#include <cmath>
#include <cstring>

#include "eeg/EEGBinArray.h"
#include "numerics/Error.h"
#include "numerics/Random.h"
#include "numerics/Statistics.h"

namespace vexa {

namespace {

// The first sampled row, and the spread of the random steps between sampled rows.
constexpr std::uint64_t kFirstSampledRow = 200;
constexpr std::uint64_t kMinStep = 10;
constexpr std::int32_t kStepRange = 100;

// The walk takes row 200 and then one row every 10 to 109 rows: it takes fewer than two rows
// from recordings of 210 rows or fewer, two or more from those of 310 rows or more, and between
// the two it depends on the draws.
[[noreturn]] void TooFewSampledRows(const std::string& lead, std::uint64_t taken,
                                    std::uint64_t rows) {
    constexpr std::uint64_t kMaxStep = kMinStep + kStepRange - 1;
    throw Error("Too few rows to estimate the mean and standard deviation of lead " + lead +
                ": the sampling took " + std::to_string(taken) + " of the " + std::to_string(rows) +
                " rows, at least 2 are needed (it takes row " + std::to_string(kFirstSampledRow) +
                " and then one row every " + std::to_string(kMinStep) + " to " +
                std::to_string(kMaxStep) + " rows at random, so " +
                std::to_string(kFirstSampledRow + kMinStep) +
                " rows or fewer always give too few and " +
                std::to_string(kFirstSampledRow + kMaxStep + 1) + " rows or more always enough)");
}

[[noreturn]] void RowOutOfBound() {
    throw Error("Error, Array out of first Bound");
}

// The distance of v from the mean in units of three standard deviations; a value farther than
// the limit (OutlierCoef standard deviations) counts as the mean, and so does one that is not a
// number.
inline double Scaled(float v, double mean, double limit, double scale) {
    const double d = static_cast<double>(v) - mean;
    return std::abs(d) <= limit ? d * scale : 0.0;
}

}  // namespace

float TEEGBinArray::At(std::uint64_t row, std::uint64_t column) const {
    float v;
    std::memcpy(&v, Address() + 4 * (row * Channels() + column), 4);
    return v;
}

void TEEGBinArray::CheckRow(std::int64_t sample) const {
    if (sample < 0 || static_cast<std::uint64_t>(sample) >= Rows()) RowOutOfBound();
}

void TEEGBinArray::CollectUsedLeads() {
    fUsed.clear();
    for (std::size_t j = 0; j < fLeads.Count(); ++j) {
        const TLeadEEG& lead = fLeads[j];
        if (!lead.Used()) continue;
        // A lead without spread has every value at its mean or beyond any bound: 0 either way.
        if (lead.fStDev == 0.0)
            fUsed.push_back({j, lead.fMean, -1.0, 0.0});
        else
            fUsed.push_back({j, lead.fMean, fOutlierCoef * lead.fStDev, 1.0 / (3 * lead.fStDev)});
    }
}

void TEEGBinArray::SetChannelVar() {
    const std::uint64_t rows = Rows();
    struct Estimate {
        TLeadEEG* lead;
        double mean;
        double stDev;
    };
    std::vector<Estimate> estimates;
    for (std::size_t j = 0; j < fLeads.Count(); ++j) {
        TLeadEEG& lead = fLeads[j];
        if (!lead.Used()) continue;
        if (lead.Index() < 0 || static_cast<std::uint64_t>(lead.Index()) >= Channels())
            throw Error("Error, Array out of second Bound");
        const auto column = static_cast<std::uint64_t>(lead.Index());
        double sum = 0.0;
        double sumSquares = 0.0;
        std::uint64_t n = 0;
        for (std::uint64_t s = kFirstSampledRow; s < rows;
             s += kMinStep + static_cast<std::uint64_t>(GlobalRandom().RandomInt(kStepRange))) {
            const double v = At(s, column);
            sum += v;
            sumSquares += v * v;
            ++n;
        }
        if (n < 2) TooFewSampledRows(lead.Name(), n, rows);
        const double count = static_cast<double>(n);
        const double mean = sum / count;
        const double variance = (sumSquares - sum * sum / count) / (count - 1);
        // Rounding can leave a flat lead a variance a hair below zero.
        const double stDev = variance > 0.0 ? std::sqrt(variance) : 0.0;
        if (!std::isfinite(mean) || !std::isfinite(stDev))
            throw Error("Lead " + lead.Name() +
                        " holds values that are not numbers; its mean and standard deviation "
                        "cannot be estimated");
        estimates.push_back({&lead, mean, stDev});
    }
    for (const auto& e : estimates) {
        e.lead->fMean = e.mean;
        e.lead->fStDev = e.stDev;
    }
}

void TEEGBinArray::GetVector(std::int64_t sample, TArray1D& result) {
    CheckRow(sample);
    CollectUsedLeads();
    if (result.size() != fUsed.size()) result.resize(fUsed.size());
    const auto row = static_cast<std::uint64_t>(sample);
    for (std::size_t k = 0; k < fUsed.size(); ++k)
        result[k] = At(row, fUsed[k].column);
}

void TEEGBinArray::GetVectorZ(std::int64_t sample, TArray1D& result) {
    CheckRow(sample);
    CollectUsedLeads();
    if (result.size() != fUsed.size()) result.resize(fUsed.size());
    const auto row = static_cast<std::uint64_t>(sample);
    for (std::size_t k = 0; k < fUsed.size(); ++k) {
        const UsedLead& u = fUsed[k];
        result[k] = Scaled(At(row, u.column), u.mean, u.limit, u.scale);
    }
}

void TEEGBinArray::GetVectorSmooth(std::int64_t sample, int wndLen, TArray1D& result) {
    if (SmoothReach(wndLen) == 0) {
        GetVectorZ(sample, result);
        return;
    }
    const std::int64_t w = wndLen;
    const auto weights = static_cast<std::size_t>(2 * w + 1);
    if (fSmoothArray.size() != weights) {
        fSmoothArray.resize(weights);
        for (std::int64_t k = 0; k <= 2 * w; ++k)
            fSmoothArray[static_cast<std::size_t>(k)] =
                NormDist(static_cast<double>(k - w), 0.0, static_cast<double>(w) / 2);
    }
    CollectUsedLeads();
    if (result.size() != fUsed.size()) result.resize(fUsed.size());
    std::fill(result.begin(), result.end(), 0.0);

    // Only the rows of the window that lie inside the matrix take part.
    const auto rows = static_cast<std::int64_t>(Rows());
    if (sample < -w || sample - w >= rows) return;
    const std::int64_t kFirst = std::max<std::int64_t>(0, w - sample);
    const std::int64_t kLast = std::min<std::int64_t>(2 * w, rows - 1 - sample + w);
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        const auto row = static_cast<std::uint64_t>(sample + k - w);
        const double weight = fSmoothArray[static_cast<std::size_t>(k)];
        for (std::size_t k2 = 0; k2 < fUsed.size(); ++k2) {
            const UsedLead& u = fUsed[k2];
            result[k2] += Scaled(At(row, u.column), u.mean, u.limit, u.scale) * weight;
        }
    }
}

void TEEGBinArray::GetChannelArray(std::int64_t startSample, int chan, std::int64_t len,
                                   TArray1D& result) {
    if (chan < 0 || static_cast<std::size_t>(chan) >= fLeads.Count() ||
        !fLeads[static_cast<std::size_t>(chan)].Used())
        throw Error("This Channel not used");
    if (len < 0 || startSample < 0 || static_cast<std::uint64_t>(startSample) > Rows() ||
        static_cast<std::uint64_t>(len) > Rows() - static_cast<std::uint64_t>(startSample))
        RowOutOfBound();
    if (result.size() != static_cast<std::size_t>(len))
        result.resize(static_cast<std::size_t>(len));
    const auto start = static_cast<std::uint64_t>(startSample);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = At(start + i, static_cast<std::uint64_t>(chan));
}

}  // namespace vexa

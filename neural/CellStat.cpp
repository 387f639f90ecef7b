#include "neural/CellStat.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "neural/ActivationFunction.h"
#include "neural/Layer.h"
#include "neural/Neuron.h"
#include "numerics/Types.h"

namespace vexa {

namespace {

// Statistics are worked in extended precision, as the sums are formed.
using Extended = long double;

// Stores an extended value as a double; a finite value beyond the double range overflows,
// as the store of a trapping FPU would.
double Store(Extended x) {
    const double r = static_cast<double>(x);
    if (std::isinf(r) && !std::isinf(x)) throw MathError(msg::kOverflow);
    return r;
}

// Adds a case in extended precision and stores the sums back as doubles.
void Accumulate(double& sum, double& sumSquare, double value) {
    const Extended v = value;
    sum = Store(static_cast<Extended>(sum) + v);
    sumSquare = Store(static_cast<Extended>(sumSquare) + v * v);
}

// The two sums Accumulate would store, formed the same way but not stored yet. Every case
// forms its sums first and stores them together when all are finite, which is nearly always;
// otherwise it takes the steps one by one, which raise where the first overflow is.
struct TSums {
    double Sum, SumSquare;
};

inline TSums Added(double sum, double sumSquare, double value) {
    const Extended v = value;
    return {static_cast<double>(static_cast<Extended>(sum) + v),
            static_cast<double>(static_cast<Extended>(sumSquare) + v * v)};
}

inline bool Finite(const TSums& s) {
    return AllFinite(s.Sum, s.SumSquare);
}

// A division with the faults a trapping FPU reports; a NaN operand passes quietly.
Extended Divide(Extended a, Extended b) {
    if (!std::isnan(a) && !std::isnan(b) && b == 0)
        throw MathError(a == 0 ? msg::kInvalidOp : msg::kZeroDivide);
    return a / b;
}

Extended Variance(Extended sum, Extended sumSquare, Extended n) {
    return Divide(sumSquare - Divide(sum * sum, n), n - 1);
}

// The statistics every object gives; stR is the caller's.
double CommonStat(double Sum, double SumSquare, double MaxVal, double MinVal, double MinAbs,
                  std::int64_t N, TStatType StatType) {
    const auto n = static_cast<Extended>(N);
    switch (StatType) {
        case TStatType::stVariance:
            return Store(Variance(Sum, SumSquare, n));
        case TStatType::stMean:
            return Store(Divide(Sum, n));
        case TStatType::stMax:
            return MaxVal;
        case TStatType::stMin:
            return MinVal;
        case TStatType::stMaxAbs:
            return std::max(std::fabs(MaxVal), std::fabs(MinVal));
        case TStatType::stMinAbs:
            return MinAbs;
        case TStatType::stCountCases:
            return static_cast<double>(N);
        case TStatType::stR:
            return NaN;
    }
    throw Error("Unknown statistics type " + std::to_string(static_cast<int>(StatType)));
}

}  // namespace

// ---- TNeuroStat ----

TNeuroStat::TNeuroStat(TNeuron& Owner, bool StartStat) : fOwner(&Owner) {
    if (StartStat) {
        StartAct();
        StartLearn();
    }
}

void TNeuroStat::StartAct() {
    fMaxY = -kMaxDouble;
    fMinY = kMaxDouble;
    fSumY = fSumSquareY = 0;
    fMaxS = -kMaxDouble;
    fMinS = kMaxDouble;
    fSumS = fSumSquareS = 0;
    fNumCasesAct = 0;
    flStat = true;
}

void TNeuroStat::StartLearn() {
    fSumAbsErr = fSumSquareAbsErr = 0;
    fSumErr = fSumSquareErr = 0;
    fMaxErr = -kMaxDouble;
    fMinErr = kMaxDouble;
    fMinAbsErr = kMaxDouble;
    fNumCasesLearn = 0;
    flStat = true;
}

void TNeuroStat::CalcStatActivation() {
    if (!flStat) return;
    const double y = fOwner->StoredActivation();
    const double s = fOwner->S();
    const TSums sumsY = Added(fSumY, fSumSquareY, y);
    const TSums sumsS = Added(fSumS, fSumSquareS, s);
    if (AllFinite(sumsY.Sum, sumsY.SumSquare, sumsS.Sum, sumsS.SumSquare)) [[likely]] {
        if (y > fMaxY) fMaxY = y;
        if (y < fMinY) fMinY = y;
        fSumY = sumsY.Sum;
        fSumSquareY = sumsY.SumSquare;
        if (s > fMaxS) fMaxS = s;
        if (s < fMinS) fMinS = s;
        fSumS = sumsS.Sum;
        fSumSquareS = sumsS.SumSquare;
        ++fNumCasesAct;
        return;
    }
    if (y > fMaxY) fMaxY = y;
    if (y < fMinY) fMinY = y;
    Accumulate(fSumY, fSumSquareY, y);
    if (s > fMaxS) fMaxS = s;
    if (s < fMinS) fMinS = s;
    Accumulate(fSumS, fSumSquareS, s);
    ++fNumCasesAct;
}

void TNeuroStat::CalcStatLearn() {
    if (!flStat) return;
    double e = 0;
    for (const double sigma : fOwner->Sigmas())
        e += sigma;
    const TSums sums = Added(fSumErr, fSumSquareErr, e);
    if (Finite(sums)) [[likely]] {
        fSumErr = sums.Sum;
        fSumSquareErr = sums.SumSquare;
    } else {
        Accumulate(fSumErr, fSumSquareErr, e);
    }
    if (e > fMaxErr) fMaxErr = e;
    if (e < fMinErr) fMinErr = e;
    if (std::fabs(e) < fMinAbsErr) fMinAbsErr = std::fabs(e);
    ++fNumCasesLearn;
}

double TNeuroStat::ResStat(double Sum, double SumSquare, double MaxVal, double MinVal,
                           double MinAbs, std::int64_t N, TStatType StatType) {
    return CommonStat(Sum, SumSquare, MaxVal, MinVal, MinAbs, N, StatType);
}

double TNeuroStat::GetStat(TParamType ParamType, TStatType StatType) const {
    if (!flStat) return NaN;
    switch (ParamType) {
        case TParamType::ptErr:
            return ResStat(fSumErr, fSumSquareErr, fMaxErr, fMinErr, fMinAbsErr, fNumCasesLearn,
                           StatType);
        case TParamType::ptS:
            return ResStat(fSumS, fSumSquareS, fMaxS, fMinS, NaN, fNumCasesAct, StatType);
        case TParamType::ptY:
            return ResStat(fSumY, fSumSquareY, fMaxY, fMinY, NaN, fNumCasesAct, StatType);
        case TParamType::ptD:
            break;
    }
    throw Error(msg::kStatOfHidden);
}

// ---- TOutputStat ----

TOutputStat::TOutputStat(TNeuron& Owner, bool StartStat) : TNeuroStat(Owner, false) {
    if (StartStat) {
        StartAct();
        StartLearn();
    }
}

void TOutputStat::StartLearn() {
    TNeuroStat::StartLearn();
    fMaxD = -kMaxDouble;
    fMinD = kMaxDouble;
    fSumD = fSumSquareD = fSumDY = 0;
}

void TOutputStat::CalcStatLearn() {
    // The lazy read: a cell its layer has passed by since is brought up to date first.
    LearningCase([this] { return fOwner->Activation(); });
}

void TOutputStat::CalcStatLearn(double Activation) {
    LearningCase([Activation] { return Activation; });
}

template <class ReadActivation>
void TOutputStat::LearningCase(ReadActivation readActivation) {
    if (!flStat) return;
    const double d = fOwner->D();
    if (d > fMaxD) fMaxD = d;
    if (d < fMinD) fMinD = d;
    const TSums sums = Added(fSumD, fSumSquareD, d);
    if (Finite(sums)) [[likely]] {
        fSumD = sums.Sum;
        fSumSquareD = sums.SumSquare;
    } else {
        Accumulate(fSumD, fSumSquareD, d);
    }
    const Extended y = readActivation();
    const Extended sumDY = static_cast<Extended>(fSumDY) + static_cast<Extended>(d) * y;
    const double stored = static_cast<double>(sumDY);
    fSumDY = IsFinite(stored) ? stored : Store(sumDY);
    TNeuroStat::CalcStatLearn();
}

double TOutputStat::ResStat(double Sum, double SumSquare, double MaxVal, double MinVal,
                            double MinAbs, double SumDY, std::int64_t N, TStatType StatType) const {
    try {
        if (StatType != TStatType::stR)
            return CommonStat(Sum, SumSquare, MaxVal, MinVal, MinAbs, N, StatType);
        // Pearson's correlation of target and activation: the Y sums of the activation
        // window, N of the learning window.
        const auto n = static_cast<Extended>(N);
        const Extended sumY = fSumY, sumD = fSumD;
        const Extended numerator = n * SumDY - sumY * sumD;
        const Extended spreadY = std::sqrt(std::fabs(n * fSumSquareY - sumY * sumY));
        const Extended spreadD = std::sqrt(std::fabs(n * fSumSquareD - sumD * sumD));
        return Store(Divide(numerator, spreadY * spreadD));
    } catch (const MathError&) {
        throw Error(msg::kStatMath);
    }
}

double TOutputStat::GetStat(TParamType ParamType, TStatType StatType) const {
    if (!flStat) return NaN;
    switch (ParamType) {
        case TParamType::ptErr:
            return ResStat(fSumErr, fSumSquareErr, fMaxErr, fMinErr, fMinAbsErr, NaN,
                           fNumCasesLearn, StatType);
        case TParamType::ptS:
            return ResStat(fSumS, fSumSquareS, fMaxS, fMinS, NaN, NaN, fNumCasesAct, StatType);
        case TParamType::ptY:
            return ResStat(fSumY, fSumSquareY, fMaxY, fMinY, NaN, NaN, fNumCasesAct, StatType);
        case TParamType::ptD:
            return ResStat(fSumD, fSumSquareD, fMaxD, fMinD, NaN, fSumDY, fNumCasesLearn, StatType);
    }
    throw Error("Unknown statistics parameter " + std::to_string(static_cast<int>(ParamType)));
}

// ---- the layer's statistics ----

namespace {

// An output cell is read through its own TOutputStat, every other cell through its
// TNeuroStat; a cell without that object keeps no statistics.
bool KeepsStat(const TNeuron& cell) {
    return cell.CellType() == TCellType::clOutput ? cell.OutputStat() != nullptr
                                                  : cell.Stat() != nullptr;
}

double CellStat(const TNeuron& cell, TParamType Param, TStatType Stat) {
    if (cell.CellType() == TCellType::clOutput) return cell.OutputStat()->GetStat(Param, Stat);
    return cell.Stat()->GetStat(Param, Stat);
}

}  // namespace

void TLayer::SetStatPause() {
    // Both objects: an output cell is fed through its TOutputStat, and a pause that missed it
    // would leave the layer's output cells counting.
    for (const auto& cell : fNeurons) {
        if (cell->fStat) cell->fStat->Pause();
        if (cell->fOutputStat) cell->fOutputStat->Pause();
    }
}

void TLayer::SetStatContinue() {
    for (const auto& cell : fNeurons) {
        if (cell->fStat) cell->fStat->Continue();
        if (cell->fOutputStat) cell->fOutputStat->Continue();
    }
}

int TLayer::CountStat() const {
    int count = 0;
    for (const auto& cell : fNeurons)
        if (KeepsStat(*cell)) ++count;
    return count;
}

TArray1D TLayer::GetResStat(TParamType Param, TStatType Stat) const {
    TArray1D result;
    result.reserve(static_cast<std::size_t>(CountStat()));
    for (const auto& cell : fNeurons)
        if (KeepsStat(*cell)) result.push_back(CellStat(*cell, Param, Stat));
    return result;
}

double TLayer::GetAvgResStat(TParamType Param, TStatType Stat) const {
    double total = 0;
    int count = 0;
    for (const auto& cell : fNeurons) {
        if (!KeepsStat(*cell)) continue;
        total += std::fabs(CellStat(*cell, Param, Stat));
        ++count;
    }
    if (count == 0) throw Error(msg::kNoStatCell);
    return total / count;
}

}  // namespace vexa

// Running statistics of one cell: sums of its activation and weighted input sum (fed after
// every activation), of its error and, for an output cell, of its target (fed after every
// back-propagation pass). A cell owns at most one TNeuroStat and one TOutputStat; only output
// cells are ever fed.
//
// Nothing here is virtual: the caller picks the object by the cell's type (an output cell's
// TOutputStat when it has one, else its TNeuroStat), and TOutputStat hides the operations it
// extends.
#pragma once

#include <cstdint>
#include <limits>

namespace vexa {

class TNeuron;

// Which statistic of a series GetStat gives. Ordinals are part of the model's interface.
enum class TStatType : std::uint8_t {
    stVariance,
    stMean,
    stMax,
    stMin,
    stR,
    stMaxAbs,
    stMinAbs,
    stCountCases
};

// Which series of a cell GetStat reads: its error, weighted sum, activation or target.
enum class TParamType : std::uint8_t { ptErr, ptS, ptY, ptD };

// Sets of the two enumerations, bit n standing for the member of ordinal n.
using TStat = std::uint8_t;
using TParamStat = std::uint8_t;

namespace msg {
inline constexpr const char* kStatOfHidden = "Statistics type not Found for hidden neuron";
inline constexpr const char* kStatMath = "Math Error calculating statistics";
inline constexpr const char* kNoStatCell = "Not found neuron with stat object";
}  // namespace msg

class TNeuroStat {
  public:
    // StartStat restarts both halves at once; otherwise the object starts stopped.
    TNeuroStat(TNeuron& Owner, bool StartStat);

    TNeuron& Owner() const { return *fOwner; }
    bool OnStat() const { return flStat; }
    void SetOnStat(bool value) { flStat = value; }

    void StartAct();
    void StartLearn();
    // A stopped object keeps its sums, takes no cases and reports NaN.
    void Pause() { flStat = false; }
    void Continue() { flStat = true; }

    // One case: the cell's activation and weighted sum / its error summed over the channels.
    void CalcStatActivation();
    void CalcStatLearn();

    // NaN while stopped. ptD raises (a plain cell has no target); a statistic whose
    // arithmetic fails (a mean of no cases) raises the floating-point error.
    double GetStat(TParamType ParamType, TStatType StatType) const;
    static double ResStat(double Sum, double SumSquare, double MaxVal, double MinVal, double MinAbs,
                          std::int64_t N, TStatType StatType);

    static constexpr double kMaxDouble = std::numeric_limits<double>::max();

    // Sums are stored as doubles; each case is added in extended precision. The fields lie so
    // that an activation case and a learning case of an output cell's object (which starts on
    // a cache line) each touch two cache lines: the activation fields, the flag, the learning
    // fields and then TOutputStat's target fields.
  protected:
    TNeuron* fOwner;

  public:
    double fMaxY = -kMaxDouble, fMinY = kMaxDouble;
    double fSumY = 0, fSumSquareY = 0;
    double fMaxS = -kMaxDouble, fMinS = kMaxDouble;
    double fSumS = 0, fSumSquareS = 0;
    std::int64_t fNumCasesAct = 0;

  protected:
    bool flStat = false;

  public:
    std::int64_t fNumCasesLearn = 0;
    double fSumErr = 0, fSumSquareErr = 0;
    double fMaxErr = -kMaxDouble, fMinErr = kMaxDouble, fMinAbsErr = kMaxDouble;
    double fSumAbsErr = 0, fSumSquareAbsErr = 0;
};

class alignas(64) TOutputStat : public TNeuroStat {
  public:
    TOutputStat(TNeuron& Owner, bool StartStat);

    // Restarts the error and the target fields.
    void StartLearn();
    // Also takes the target and its product with the activation.
    void CalcStatLearn();

    // As the base, plus ptD and the correlation of target and activation (stR). Any failing
    // arithmetic raises "Math Error calculating statistics".
    double GetStat(TParamType ParamType, TStatType StatType) const;
    double ResStat(double Sum, double SumSquare, double MaxVal, double MinVal, double MinAbs,
                   double SumDY, std::int64_t N, TStatType StatType) const;

    double fMaxD = -kMaxDouble, fMinD = kMaxDouble;
    double fSumD = 0, fSumSquareD = 0;
    double fSumDY = 0;

  private:
    friend class TNeuron;
    // CalcStatLearn of a cell whose activation is known to be up to date.
    void CalcStatLearn(double Activation);
    template <class ReadActivation>
    void LearningCase(ReadActivation readActivation);
};

}  // namespace vexa

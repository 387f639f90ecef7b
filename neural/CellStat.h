// Running statistics of one cell: sums of its activation and weighted input sum (fed after
// every activation), of its error and, for an output cell, of its target (fed after every
// back-propagation pass). A cell owns at most one TNeuroStat and one TOutputStat; only output
// cells are ever fed.
//
// This header holds the fields and the operations the forward pass needs (creation, restart,
// the activation case); the learning-side feeding and the derived statistics build on the same
// fields.
#pragma once

#include <cstdint>
#include <limits>

namespace vexa {

class TNeuron;

class TNeuroStat {
  public:
    // StartStat restarts both halves at once; otherwise the object starts stopped.
    TNeuroStat(TNeuron& Owner, bool StartStat);

    TNeuron& Owner() const { return *fOwner; }
    bool OnStat() const { return flStat; }
    void SetOnStat(bool value) { flStat = value; }

    void StartAct();
    void StartLearn();
    void CalcStatActivation();

    static constexpr double kMaxDouble = std::numeric_limits<double>::max();

    // Sums are stored as doubles; each case is added in extended precision.
    double fSumAbsErr = 0, fSumSquareAbsErr = 0;
    double fSumErr = 0, fSumSquareErr = 0;
    double fMaxErr = -kMaxDouble, fMinErr = kMaxDouble, fMinAbsErr = kMaxDouble;
    double fMaxY = -kMaxDouble, fMinY = kMaxDouble;
    double fSumY = 0, fSumSquareY = 0;
    double fMaxS = -kMaxDouble, fMinS = kMaxDouble;
    double fSumS = 0, fSumSquareS = 0;
    std::int64_t fNumCasesAct = 0;
    std::int64_t fNumCasesLearn = 0;

  protected:
    TNeuron* fOwner;
    bool flStat = false;
};

class TOutputStat : public TNeuroStat {
  public:
    TOutputStat(TNeuron& Owner, bool StartStat);

    // Restarts the error and the target fields (hides the base's on purpose: nothing here is
    // virtual, the caller picks the object by the cell's type).
    void StartLearn();

    double fMaxD = -kMaxDouble, fMinD = kMaxDouble;
    double fSumD = 0, fSumSquareD = 0;
    double fSumDY = 0;
};

}  // namespace vexa

#include "neural/CellStat.h"

#include "neural/Neuron.h"

namespace vexa {

namespace {

// Adds a case in extended precision and stores the sum back as a double.
void Accumulate(double& sum, double& sumSquare, double value) {
    const long double v = value;
    sum = static_cast<double>(static_cast<long double>(sum) + v);
    sumSquare = static_cast<double>(static_cast<long double>(sumSquare) + v * v);
}

}  // namespace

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
    if (y > fMaxY) fMaxY = y;
    if (y < fMinY) fMinY = y;
    Accumulate(fSumY, fSumSquareY, y);
    if (s > fMaxS) fMaxS = s;
    if (s < fMinS) fMinS = s;
    Accumulate(fSumS, fSumSquareS, s);
    ++fNumCasesAct;
}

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

}  // namespace vexa

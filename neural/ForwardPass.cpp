// The forward pass: weighted sums, activation functions, the lazy activation rule, input
// values and the order in which layers and cells are activated.
#include <algorithm>
#include <cmath>

#include "neural/ActivationFunction.h"
#include "neural/NeuronalNet.h"
#include "neural/WideKernels.h"

namespace vexa {

namespace {

// The weighted sum of one cell, reading each source where it lives.
double WeightedSum(const TNeuron& cell) {
    const double* w = cell.Connections().Weights().data();
    double s = 0;
    for (const TSourceRun& run : cell.Connections().Runs()) {
        const std::unique_ptr<TNeuron>* source = run.Layer->Neurons().data() + run.First;
        const double* wr = w + run.Start;
        for (int t = 0; t < run.Count; ++t)
            s = wr[t] * source[t]->StoredActivation() + s;
    }
    return s;
}

// The activations of a cell's sources in connection order.
void GatherSources(const TNeuron& cell, std::vector<double>& activations) {
    activations.resize(static_cast<std::size_t>(cell.ConnectionCount()));
    for (const TSourceRun& run : cell.Connections().Runs()) {
        const std::unique_ptr<TNeuron>* source = run.Layer->Neurons().data() + run.First;
        double* out = activations.data() + run.Start;
        for (int t = 0; t < run.Count; ++t)
            out[t] = source[t]->StoredActivation();
    }
}

// A weighted sum that left the double range (or met infinities of opposite signs).
[[noreturn]] void RaiseSumFault(double sum) {
    if (std::isnan(sum)) throw MathError(msg::kInvalidOp);
    throw MathError(msg::kOverflow);
}

inline void CheckSum(double sum) {
    if (!IsFinite(sum)) [[unlikely]]
        RaiseSumFault(sum);
}

}  // namespace

// ---- TNeuron ----

template <int Sums>
inline void TNeuron::Fire(TLayer& Layer) {
    fOldActivation = fActivation;
    // Cells that hold a value (input and manage cells) repeat a few values across the layer.
    const bool sums = Sums < 0 ? SumsInputs() : Sums == 1;
    const TCellParameters& p = fParameters;
    const TActivationValue v =
        sums ? ActivationOf(p.ActivationFunction, fS, p.Alfa, p.Thresold)
             : Layer.fHeldActivation.Apply(p.ActivationFunction, fS, p.Alfa, p.Thresold);
    fActivation = v.Activation;
    fDerivate = v.Derivate;
    const double context = fContextAct * p.ForceContext + v.Activation;
    CheckSum(context);
    fContextAct = context;
    if (fCellType == TCellType::clOutput) {
        if (fOutputStat)
            fOutputStat->CalcStatActivation();
        else if (fStat)
            fStat->CalcStatActivation();
    }
}

inline void TNeuron::ActivateInPass(TLayer& Layer) {
    if (SumsInputs()) {
        CalcS();
        Fire<1>(Layer);
    } else {
        Fire<0>(Layer);
    }
    fLastNumTrain = Layer.fLastNumTrain;
}

inline void TNeuron::ActivateWithSum(TLayer& Layer, double sum) {
    CheckSum(sum);
    fS = sum;
    Fire<1>(Layer);
    fLastNumTrain = Layer.fLastNumTrain;
}

void TNeuron::CalcS() {
    const double sum = WeightedSum(*this);
    CheckSum(sum);
    fS = sum;
}

void TNeuron::Spyke() {
    Fire<-1>(*fLayer);
}

void TNeuron::Activate() {
    ActivateInPass(*fLayer);
}

double TNeuron::Activation() {
    if (fLastNumTrain != fLayer->fLastNumTrain) Activate();
    return fActivation;
}

void TNeuron::SetInput(double RawValue) {
    fRawValue = RawValue;
    fS = RawValue;
    Fire<-1>(*fLayer);
}

// ---- TLayer ----

void TLayer::Activate() {
    ++fLastNumTrain;
    for (const TCellRange& range : Plan().Forward) {
        if (range.Kind == TRangeKind::Together) {
            ActivateGroup(range.Begin, range.End);
            continue;
        }
        for (int i = range.Begin; i < range.End; ++i)
            fNeurons[static_cast<std::size_t>(i)]->ActivateInPass(*this);
    }
    CountActivationCase();
}

void TLayer::ActivateGroup(int begin, int end) {
    // The sums of a group depend only on other layers, which this pass does not change, so
    // they may be formed ahead; each cell still takes its sum and fires in index order, and a
    // fault leaves the cells after it untouched.
    if (end - begin == 1) {
        fNeurons[static_cast<std::size_t>(begin)]->Activate();
        return;
    }
    GatherSources(*fNeurons[static_cast<std::size_t>(begin)], fSourceActivations);
    const double* sources = fSourceActivations.data();
    const int count = static_cast<int>(fSourceActivations.size());
    constexpr int kWidth = kernels::kSumRows;
    TNeuron* cells[kWidth];
    const double* weights[kWidth];
    double sums[kWidth];
    int i = begin;
    while (i < end) {
        const int n = std::min(kWidth, end - i);
        for (int b = 0; b < n; ++b) {
            cells[b] = fNeurons[static_cast<std::size_t>(i + b)].get();
            weights[b] = cells[b]->fConnections.Weights().data();
        }
        kernels::WeightedSums(weights, sources, count, n, sums);
        for (int b = 0; b < n; ++b)
            cells[b]->ActivateWithSum(*this, sums[b]);
        i += n;
    }
}

void TLayer::CountActivationCase() {
    ++fNumStatAct;
    if (fNumStatAct != fStatCount) return;
    auto restart = [this] {
        // A back-propagation pass is about to close the learning window of the same step:
        // keep the activation sums for it.
        if (fNumStatLearn + 1 != fNumStatAct) SetStatActOn();
    };
    if (fOnCalcActStat) {
        // A copy: the handler may replace the layer's event while it runs.
        const TOnCalcStat handler = fOnCalcActStat;
        try {
            handler(*this, fNumStatAct);
        } catch (...) {
            // A failing handler must not leave the window full, or it would never report
            // again.
            restart();
            throw;
        }
    }
    restart();
}

TArray1D TLayer::GetS() const {
    TArray1D s(fNeurons.size());
    for (std::size_t i = 0; i < fNeurons.size(); ++i)
        s[i] = fNeurons[i]->S();
    return s;
}

TArray1D TLayer::GetY() {
    TArray1D y(fNeurons.size());
    for (std::size_t i = 0; i < fNeurons.size(); ++i)
        y[i] = fNeurons[i]->Activation();
    return y;
}

// ---- TNeuronalNet ----

void TNeuronalNet::Activate() {
    // By index: a statistics event may run user code between layers.
    for (std::size_t i = 0; i < fLayers.size(); ++i)
        if (fLayers[i]->LayerType() != TLayerType::ManageL) fLayers[i]->Activate();
}

void TNeuronalNet::SetInputs(TLayer& Layer, const TArray1D& ArrInput) {
    if (&Layer.Net() != this) throw Error(msg::kForeignObject);
    if (ArrInput.size() < static_cast<std::size_t>(Layer.NeuronCount()) ||
        Layer.LayerType() != TLayerType::InputL)
        throw Error(msg::kSetInputs);
    for (std::size_t i = 0; i < Layer.fNeurons.size(); ++i) {
        TNeuron& cell = *Layer.fNeurons[i];
        const double value = ArrInput[i];
        if (cell.CellType() == TCellType::clInput) cell.fRawValue = value;
        cell.fS = value;
        cell.ActivateInPass(Layer);
    }
}

}  // namespace vexa

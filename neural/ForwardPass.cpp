// The forward pass: weighted sums, activation functions, the lazy activation rule, input
// values and the order in which layers and cells are activated.
#include <algorithm>
#include <cmath>

#include "neural/ActivationFunction.h"
#include "neural/NeuronalNet.h"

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

// Weighted sums of B cells that read the same sources, whose activations are gathered in
// `sources`. Each sum is formed in connection order exactly as a single cell's would be;
// working on several cells at once only hides the latency of the additions.
template <int B>
void WeightedSums(TNeuron* const* cells, const double* sources, int count, double* sums) {
    const double* w[B];
    double s[B];
    for (int b = 0; b < B; ++b) {
        w[b] = cells[b]->Connections().Weights().data();
        s[b] = 0;
    }
    for (int k = 0; k < count; ++k) {
        const double a = sources[k];
        for (int b = 0; b < B; ++b)
            s[b] = w[b][k] * a + s[b];
    }
    for (int b = 0; b < B; ++b)
        sums[b] = s[b];
}

// A weighted sum that left the double range (or met infinities of opposite signs).
void CheckSum(double sum) {
    if (std::isnan(sum)) throw MathError(msg::kInvalidOp);
    if (std::isinf(sum)) throw MathError(msg::kOverflow);
}

}  // namespace

// ---- TNeuron ----

void TNeuron::CalcS() {
    const double sum = WeightedSum(*this);
    CheckSum(sum);
    fS = sum;
}

void TNeuron::Spyke() {
    fOldActivation = fActivation;
    // Cells that hold a value (input and manage cells) repeat a few values across the layer.
    const TActivationValue v =
        SumsInputs() ? ApplyActivationFunction(fActivationFunction, fS, fAlfa, fThresold)
                     : fLayer->fHeldActivation.Apply(fActivationFunction, fS, fAlfa, fThresold);
    fActivation = v.Activation;
    fDerivate = v.Derivate;
    const double context = fContextAct * fForceContext + v.Activation;
    CheckSum(context);
    fContextAct = context;
    if (fCellType == TCellType::clOutput) {
        if (fOutputStat)
            fOutputStat->CalcStatActivation();
        else if (fStat)
            fStat->CalcStatActivation();
    }
}

void TNeuron::Activate() {
    if (SumsInputs()) CalcS();
    Spyke();
    fLastNumTrain = fLayer->fLastNumTrain;
}

void TNeuron::ActivateWithSum(double sum) {
    CheckSum(sum);
    fS = sum;
    Spyke();
    fLastNumTrain = fLayer->fLastNumTrain;
}

double TNeuron::Activation() {
    if (fLastNumTrain != fLayer->fLastNumTrain) Activate();
    return fActivation;
}

void TNeuron::SetInput(double RawValue) {
    fRawValue = RawValue;
    fS = RawValue;
    Spyke();
}

// ---- TLayer ----

void TLayer::Activate() {
    ++fLastNumTrain;
    const int count = NeuronCount();
    int i = 0;
    while (i < count) {
        TNeuron& cell = *fNeurons[static_cast<std::size_t>(i)];
        // A cell reading its own layer must see the cells before it already updated, so it
        // goes alone; so do cells that hold their value (input and manage cells).
        if (!cell.SumsInputs() || cell.Connections().ReadsLayer(this)) {
            cell.Activate();
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count) {
            const TNeuron& next = *fNeurons[static_cast<std::size_t>(end)];
            if (!next.SumsInputs() || !next.Connections().SameSources(cell.Connections())) break;
            ++end;
        }
        ActivateGroup(i, end);
        i = end;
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
    constexpr int kWidth = 8;
    TNeuron* cells[kWidth];
    double sums[kWidth];
    int i = begin;
    while (i < end) {
        const int n = std::min(kWidth, end - i);
        for (int b = 0; b < n; ++b)
            cells[b] = fNeurons[static_cast<std::size_t>(i + b)].get();
        int done = 0;
        while (done < n) {
            const int left = n - done;
            if (left >= 8) {
                WeightedSums<8>(cells + done, sources, count, sums + done);
                done += 8;
            } else if (left >= 4) {
                WeightedSums<4>(cells + done, sources, count, sums + done);
                done += 4;
            } else if (left >= 2) {
                WeightedSums<2>(cells + done, sources, count, sums + done);
                done += 2;
            } else {
                WeightedSums<1>(cells + done, sources, count, sums + done);
                done += 1;
            }
        }
        for (int b = 0; b < n; ++b)
            cells[b]->ActivateWithSum(sums[b]);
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
    for (int i = 0; i < Layer.NeuronCount(); ++i) {
        TNeuron& cell = Layer.Neuron(i);
        const double value = ArrInput[static_cast<std::size_t>(i)];
        if (cell.CellType() == TCellType::clInput) cell.fRawValue = value;
        cell.fS = value;
        cell.Activate();
    }
}

}  // namespace vexa

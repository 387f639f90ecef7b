// The backward pass: targets, the error of an output cell, errors passed back through the
// connections channel by channel, the rate guard of the error ceiling, the learning-case
// window, and a layer's error measures.
#include <algorithm>
#include <cmath>
#include <string>

#include "neural/NeuronalNet.h"
#include "neural/RowKernels.h"

namespace vexa {

namespace {

// An error passed back at or above this halves the receiving layer's rate, once per
// connection and channel that carries it.
constexpr double kErrorCeiling = 1000.0;
constexpr double kRateFactor = 0.5;
// Stands for a zero reference in GetMaxVarErr.
constexpr double kReferenceFloor = 1e-5;
// Above this many runs a cell is passed back cell by cell (the overlap test is quadratic).
constexpr std::size_t kMaxRunsTogether = 8;

// The value of one floating-point step, or the fault a trapping FPU would have raised.
double Checked(double x) {
    if (std::isnan(x)) throw MathError(msg::kInvalidOp);
    if (std::isinf(x)) throw MathError(msg::kOverflow);
    return x;
}

double OutputError(TErrorFunctionType f, double D, double A) {
    switch (f) {
        case TErrorFunctionType::efLinear:
            return Checked(D - A);
        case TErrorFunctionType::efSquare: {
            const double d = Checked(D - A);
            return Checked(std::fabs(d) * d);
        }
        case TErrorFunctionType::efLogistic:
            // log10(0) divides by zero, the logarithm of a negative number is invalid.
            if (A == 0 || A == 1) throw MathError(msg::kZeroDivide);
            if (!(A > 0 && A < 1)) throw MathError(msg::kInvalidOp);
            return Checked(-D * std::log10(A) + (1 - D) * std::log10(1 - A));
    }
    throw Error("Unknown error function " + std::to_string(static_cast<int>(f)));
}

double SumOfChannels(const TNeuron& cell) {
    double sum = 0;
    for (const double sigma : cell.Sigmas())
        sum += sigma;
    return sum;
}

// True when no two runs read the same cell, so that each source has one place in a gathered
// row.
bool RunsDisjoint(const TConnectionList& list) {
    const auto runs = list.Runs();
    for (std::size_t a = 0; a < runs.size(); ++a)
        for (std::size_t b = a + 1; b < runs.size(); ++b)
            if (runs[a].Layer == runs[b].Layer && runs[a].First < runs[b].First + runs[b].Count &&
                runs[b].First < runs[a].First + runs[a].Count)
                return false;
    return true;
}

}  // namespace

// ---- one connection ----

void TConnect::SendSigma(int NumSubnet, double Sigma) const {
    TNeuron& source = NeuronIn();
    fNeuron->PassSigma(source, Weight(), NumSubnet, Sigma);
}

void TNeuron::PassSigma(TNeuron& Source, double Weight, int NumSubnet, double Sigma) {
    try {
        if (Sigma >= kErrorCeiling) fLayer->HalveNu(1);
        Source.SetSigma(NumSubnet, Checked(Source.GetSigma(NumSubnet) + Sigma * Weight));
    } catch (const std::exception&) {
        throw Error(msg::kSendSigma);
    }
}

// ---- one cell ----

void TNeuron::InitSigma() {
    // One channel is the usual case: a store instead of a call to fill memory.
    if (fSigma.size() == 1)
        fSigma[0] = 0;
    else
        std::fill(fSigma.begin(), fSigma.end(), 0.0);
}

void TNeuron::PrepareSigmas() {
    if (fCellType == TCellType::clOutput) {
        const double e = OutputError(fErrorFunctionType, fD, fActivation);
        for (const TSubnet* subnet : fSubNets)
            SetSigma(subnet->NumSubNet(), e);
    }
    for (double& sigma : fSigma)
        sigma = Checked(sigma * fDerivate);
    if (fCellType == TCellType::clOutput) {
        if (fOutputStat)
            fOutputStat->CalcStatLearn();
        else if (fStat)
            fStat->CalcStatLearn();
    }
}

void TNeuron::PassSigmasBack(bool HalveRate) {
    // The halvings are counted and applied once the row is done (or has failed): nothing in
    // between reads the rate, and pushing it to the layer per connection would cost a pass
    // over the layer each time.
    std::int64_t halvings = 0;
    try {
        const double* weights = fConnections.Weights().data();
        const std::size_t channels = fSigma.size();
        for (const TSourceRun& run : fConnections.Runs()) {
            const std::unique_ptr<TNeuron>* sources = run.Layer->fNeurons.data() + run.First;
            for (int t = 0; t < run.Count; ++t) {
                TNeuron& source = *sources[t];
                const double weight = weights[run.Start + t];
                // Read afresh each time: a cell that reads itself changes its own errors.
                for (std::size_t k = 0; k < channels; ++k) {
                    const double sigma = fSigma[k];
                    if (sigma == 0) continue;
                    if (HalveRate && sigma >= kErrorCeiling) ++halvings;
                    const int channel = static_cast<int>(k);
                    source.SetSigma(channel, Checked(source.GetSigma(channel) + sigma * weight));
                }
            }
        }
    } catch (const std::exception&) {
        fLayer->HalveNu(halvings);
        throw Error(msg::kSendSigma);
    }
    fLayer->HalveNu(halvings);
}

void TNeuron::SendBackSigma() {
    PrepareSigmas();
    PassSigmasBack(true);
}

// ---- a layer ----

void TLayer::HalveNu(std::int64_t Times) {
    if (Times <= 0) return;
    // Halving one at a time, as each connection does; once at 0 (or not finite) nothing
    // changes any more.
    for (std::int64_t i = 0; i < Times && fNu != 0 && std::isfinite(fNu); ++i)
        fNu *= kRateFactor;
    SetAllNeurons({TSettingItem::sNu});
}

void TLayer::SetErrorFunctionType(TErrorFunctionType efType) {
    for (const auto& cell : fNeurons)
        if (cell->CellType() == TCellType::clOutput) cell->SetErrorFunctionType(efType);
}

void TLayer::InitSigma() {
    for (const auto& cell : fNeurons)
        cell->InitSigma();
}

void TLayer::SendBackSigma() {
    const int count = NeuronCount();
    int i = 0;
    while (i < count) {
        TNeuron& cell = *fNeurons[static_cast<std::size_t>(i)];
        const TConnectionList& list = cell.Connections();
        // A cell that reads its own layer changes errors of cells still to come (or already
        // passed on): it goes alone, as do cells whose sources cannot be gathered in one row.
        if (list.Empty() || list.Runs().size() > kMaxRunsTogether || list.ReadsLayer(this) ||
            !RunsDisjoint(list)) {
            cell.SendBackSigma();
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count) {
            const TNeuron& next = *fNeurons[static_cast<std::size_t>(end)];
            if (next.NumSigma() != cell.NumSigma() || !next.Connections().SameSources(list)) break;
            ++end;
        }
        SendBackGroup(i, end);
        i = end;
    }
    CountLearningCase();
}

void TLayer::SendBackGroup(int begin, int end) {
    // The sources' errors are gathered into one row per channel, every cell of the group adds
    // to it, and the row is written back at the end. The sources lie in other layers, so
    // nothing else reads or writes them meanwhile.
    const TNeuron& first = *fNeurons[static_cast<std::size_t>(begin)];
    const auto runs = first.Connections().Runs();
    const int n = first.ConnectionCount();
    const std::size_t channels = first.fSigma.size();
    fSourceSigmas.resize(static_cast<std::size_t>(n) * channels);
    double* row = fSourceSigmas.data();
    for (const TSourceRun& run : runs) {
        const std::unique_ptr<TNeuron>* sources = run.Layer->fNeurons.data() + run.First;
        for (int t = 0; t < run.Count; ++t) {
            const TArray1D& sigma = sources[t]->fSigma;
            if (sigma.size() < channels) {
                // A source with fewer channels raises at its turn: go cell by cell.
                for (int i = begin; i < end; ++i)
                    fNeurons[static_cast<std::size_t>(i)]->SendBackSigma();
                return;
            }
            for (std::size_t k = 0; k < channels; ++k)
                row[k * static_cast<std::size_t>(n) + static_cast<std::size_t>(run.Start + t)] =
                    sigma[k];
        }
    }
    auto writeBack = [&] {
        for (const TSourceRun& run : runs) {
            const std::unique_ptr<TNeuron>* sources = run.Layer->fNeurons.data() + run.First;
            for (int t = 0; t < run.Count; ++t) {
                double* sigma = sources[t]->fSigma.data();
                for (std::size_t k = 0; k < channels; ++k)
                    sigma[k] = row[k * static_cast<std::size_t>(n) +
                                   static_cast<std::size_t>(run.Start + t)];
            }
        }
    };
    for (int i = begin; i < end; ++i) {
        TNeuron& cell = *fNeurons[static_cast<std::size_t>(i)];
        try {
            cell.PrepareSigmas();
        } catch (...) {
            writeBack();  // the cells before it have passed their errors on
            throw;
        }
        const double* weights = cell.fConnections.Weights().data();
        const double* next =
            i + 1 < end ? fNeurons[static_cast<std::size_t>(i + 1)]->fConnections.Weights().data()
                        : weights;
        std::int64_t halvings = 0;
        bool fault = false;
        for (std::size_t k = 0; k < channels; ++k) {
            const double sigma = cell.fSigma[k];
            if (sigma == 0) continue;
            if (sigma >= kErrorCeiling) halvings += n;
            fault |=
                kernels::AddScaled(row + k * static_cast<std::size_t>(n), weights, sigma, n, next);
        }
        if (fault) {
            // Start again from the sources' own values: the cells before this one pass their
            // errors on again (the same sums; their halvings are done), then this one cell by
            // cell, which raises at the connection that failed.
            for (int r = begin; r < i; ++r)
                fNeurons[static_cast<std::size_t>(r)]->PassSigmasBack(false);
            cell.PassSigmasBack(true);
            for (int r = i + 1; r < end; ++r)
                fNeurons[static_cast<std::size_t>(r)]->SendBackSigma();
            return;
        }
        HalveNu(halvings);
    }
    writeBack();
}

void TLayer::CountLearningCase() {
    ++fNumStatLearn;
    if (fNumStatLearn != fStatCount) return;
    auto restart = [this] {
        SetStatLearnOn();
        if (fNumStatAct != 0) SetStatActOn();
    };
    if (fOnCalcLearnStat) {
        // A copy: the handler may replace the layer's event while it runs.
        const TOnCalcStat handler = fOnCalcLearnStat;
        try {
            handler(*this, fNumStatLearn);
        } catch (...) {
            // A failing handler must not leave the window full, or it would never report
            // again.
            restart();
            throw;
        }
    }
    restart();
}

double TLayer::GetSigma() const {
    double total = 0;
    for (const auto& cell : fNeurons)
        total += std::fabs(SumOfChannels(*cell));
    if (fNeurons.empty()) throw MathError(msg::kInvalidOp);  // 0 / 0
    return Checked(total / NeuronCount());
}

TArray1D TLayer::GetSigmas() const {
    TArray1D sums(fNeurons.size());
    for (std::size_t i = 0; i < fNeurons.size(); ++i)
        sums[i] = SumOfChannels(*fNeurons[i]);
    return sums;
}

double TLayer::GetMaxVarErr() {
    double largest = 0;
    for (const auto& cell : fNeurons) {
        double reference = cell->CellType() == TCellType::clOutput ? cell->D() : cell->Activation();
        if (reference == 0) reference = kReferenceFloor;
        const double v = std::fabs(Checked(SumOfChannels(*cell) / reference));
        if (v > largest) largest = v;
    }
    return largest;
}

// ---- the network ----

void TNeuronalNet::SetTarget(TLayer& Layer, const TArray1D& ArrOutput) {
    if (&Layer.Net() != this) throw Error(msg::kForeignObject);
    if (ArrOutput.size() < static_cast<std::size_t>(Layer.NeuronCount()) ||
        Layer.LayerType() != TLayerType::OutputL)
        throw Error(msg::kSetTarget);
    for (int i = 0; i < Layer.NeuronCount(); ++i) {
        TNeuron& cell = Layer.Neuron(i);
        if (cell.CellType() != TCellType::clOutput) throw Error(msg::kTargetToNonOutput);
        cell.SetD(ArrOutput[static_cast<std::size_t>(i)]);
    }
}

void TNeuronalNet::InitSigma() {
    for (const auto& layer : fLayers)
        layer->InitSigma();
}

void TNeuronalNet::BackPropError() {
    InitSigma();
    // By index: a statistics event may run user code between layers.
    for (int i = LayerCount() - 1; i >= 0; --i)
        if (i < LayerCount()) fLayers[static_cast<std::size_t>(i)]->SendBackSigma();
}

}  // namespace vexa

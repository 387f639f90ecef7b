// The backward pass: targets, the error of an output cell, errors passed back through the
// connections channel by channel, the rate guard of the error ceiling, the learning-case
// window, and a layer's error measures.
#include <algorithm>
#include <cmath>
#include <string>

#include "neural/NeuronalNet.h"
#include "neural/RowKernels.h"
#include "neural/WideKernels.h"

namespace vexa {

namespace {

// An error passed back at or above this halves the receiving layer's rate, once per
// connection and channel that carries it.
constexpr double kErrorCeiling = 1000.0;
constexpr double kRateFactor = 0.5;
// Stands for a zero reference in GetMaxVarErr.
constexpr double kReferenceFloor = 1e-5;

[[noreturn]] void RaiseFault(double x) {
    if (std::isnan(x)) throw MathError(msg::kInvalidOp);
    throw MathError(msg::kOverflow);
}

// The value of one floating-point step, or the fault a trapping FPU would have raised.
inline double Checked(double x) {
    if (!IsFinite(x)) [[unlikely]]
        RaiseFault(x);
    return x;
}

// -D x log10(A) + (1 - D) x log10(1 - A) for 0 < A < 1. Both logarithms are then finite and
// negative (or the second +0), so for the targets 0 and 1 one term is a signed zero and the sum
// is the other term to the bit: only that logarithm is taken.
double LogisticError(double D, double A) {
    if (D == 0) return std::log10(1 - A);
    if (D == 1) return -std::log10(A);
    return -D * std::log10(A) + (1 - D) * std::log10(1 - A);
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
            return Checked(LogisticError(D, A));
    }
    throw Error("Unknown error function " + std::to_string(static_cast<int>(f)));
}

// OutputError when it does not fault, worked out the same way; false where it would raise.
bool OutputErrorIfSound(TErrorFunctionType f, double D, double A, double& e) {
    switch (f) {
        case TErrorFunctionType::efLinear:
            e = D - A;
            return IsFinite(e);
        case TErrorFunctionType::efSquare: {
            const double d = D - A;
            e = std::fabs(d) * d;
            return AllFinite(d, e);
        }
        case TErrorFunctionType::efLogistic:
            if (!(A > 0 && A < 1)) return false;
            e = LogisticError(D, A);
            return IsFinite(e);
    }
    return false;
}

double SumOfChannels(const TNeuron& cell) {
    double sum = 0;
    for (const double sigma : cell.Sigmas())
        sum += sigma;
    return sum;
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
    FeedLearnStat();
}

void TNeuron::FeedLearnStat() {
    if (fCellType == TCellType::clOutput) {
        if (fOutputStat)
            fOutputStat->CalcStatLearn();
        else if (fStat)
            fStat->CalcStatLearn();
    }
}

void TNeuron::FeedLearnStat(const TLayer& Layer) {
    if (fCellType == TCellType::clOutput) {
        if (fOutputStat) {
            if (fLastNumTrain == Layer.fLastNumTrain)
                fOutputStat->CalcStatLearn(fActivation);
            else
                fOutputStat->CalcStatLearn();
        } else if (fStat) {
            fStat->CalcStatLearn();
        }
    }
}

bool TNeuron::PreparedError(bool ChannelZero, double& Sigma) const {
    if (fSigma.size() != 1) return false;
    double s = fSigma[0];
    if (fCellType == TCellType::clOutput) {
        double e;
        if (!OutputErrorIfSound(fErrorFunctionType, fD, fActivation, e)) return false;
        if (ChannelZero) {
            s = e;
        } else {
            for (const TSubnet* subnet : fSubNets) {
                if (subnet->NumSubNet() != 0) return false;
                s = e;
            }
        }
    }
    Sigma = s * fDerivate;
    return IsFinite(Sigma);
}

inline void TNeuron::SendBackUnconnected(bool NotOutput) {
    if (fSigma.size() == 1 && (NotOutput || fCellType != TCellType::clOutput)) {
        // Nothing to pass on: the error is only scaled.
        const double s = fSigma[0] * fDerivate;
        if (IsFinite(s)) {
            fSigma[0] = s;
            return;
        }
    }
    SendBackSigma();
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
    double& nu = fParameters.Nu;
    for (std::int64_t i = 0; i < Times && nu != 0 && std::isfinite(nu); ++i)
        nu *= kRateFactor;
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
    for (const TCellRange& range : Plan().Backward) {
        if (range.Kind == TRangeKind::Unconnected) {
            for (int i = range.Begin; i < range.End; ++i)
                fNeurons[static_cast<std::size_t>(i)]->SendBackUnconnected(!range.AnyOutput);
            continue;
        }
        if (range.Kind == TRangeKind::Alone) {
            for (int i = range.Begin; i < range.End; ++i)
                fNeurons[static_cast<std::size_t>(i)]->SendBackSigma();
            continue;
        }
        // A group also needs one channel count.
        int i = range.Begin;
        while (i < range.End) {
            const int channels = fNeurons[static_cast<std::size_t>(i)]->NumSigma();
            int end = i + 1;
            while (end < range.End &&
                   fNeurons[static_cast<std::size_t>(end)]->NumSigma() == channels)
                ++end;
            SendBackGroup(i, end, range.ChannelZero);
            i = end;
        }
    }
    CountLearningCase();
}

void TLayer::SendBackGroup(int begin, int end, bool channelZero) {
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

    // Cell i as SendBackSigma has it, adding to the row. False when a fault has made the group
    // finish cell by cell: nothing is left to write back then.
    auto passOne = [&](int i) {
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
            fault |= kernels::AddScaledRow(row + k * static_cast<std::size_t>(n), weights, sigma, n,
                                           next);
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
            return false;
        }
        HalveNu(halvings);
        return true;
    };

    // Short rows with one channel go a block of cells at a time: the cells' errors are worked
    // out first, without writing anything, then added to the row together, and only then do the
    // cells take their errors and feed their statistics. A cell whose error would need more
    // than the plain steps, or a block whose sums fault, goes the way above.
    constexpr int kBlock = 32;
    const bool shortRows = channels == 1 && n <= kernels::kShortRow;
    double errors[kBlock];
    double liveErrors[kBlock];
    const double* liveWeights[kBlock];
    double saved[kernels::kShortRow];
    int i = begin;
    while (i < end) {
        int blockEnd = i;
        int live = 0;
        while (shortRows && blockEnd < end && blockEnd - i < kBlock) {
            const TNeuron& cell = *fNeurons[static_cast<std::size_t>(blockEnd)];
            double sigma;
            if (!cell.PreparedError(channelZero, sigma)) break;
            errors[blockEnd - i] = sigma;
            if (sigma != 0) {
                liveErrors[live] = sigma;
                liveWeights[live] = cell.fConnections.Weights().data();
                ++live;
            }
            ++blockEnd;
        }
        if (blockEnd == i) {
            if (!passOne(i)) return;
            ++i;
            continue;
        }
        std::copy_n(row, n, saved);
        if (kernels::AddScaledRows(row, liveWeights, liveErrors, live, n)) {
            std::copy_n(saved, n, row);
            for (int c = i; c < blockEnd; ++c)
                if (!passOne(c)) return;
            i = blockEnd;
            continue;
        }
        // Halvings count per connection, as each would have halved the rate.
        std::int64_t halvings = 0;
        int passed = 0;  // cells with an error among those that took theirs
        for (int c = i; c < blockEnd; ++c) {
            TNeuron& cell = *fNeurons[static_cast<std::size_t>(c)];
            cell.fSigma[0] = errors[c - i];
            try {
                cell.FeedLearnStat(*this);
            } catch (...) {
                // Only the cells before this one have passed their errors on.
                std::copy_n(saved, n, row);
                kernels::AddScaledRows(row, liveWeights, liveErrors, passed, n);
                HalveNu(halvings);
                writeBack();
                throw;
            }
            if (errors[c - i] != 0) {
                if (errors[c - i] >= kErrorCeiling) halvings += n;
                ++passed;
            }
        }
        HalveNu(halvings);
        i = blockEnd;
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
    const bool allOutput = Plan().AllOutput;
    double largest = 0;
    for (const auto& cell : fNeurons) {
        double reference =
            allOutput || cell->CellType() == TCellType::clOutput ? cell->D() : cell->Activation();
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

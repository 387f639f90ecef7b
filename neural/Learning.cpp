// The weight update (delta rule with momentum and weight noise, and the context rule) and the
// random initialisation of weights above the cell.
#include <algorithm>
#include <cmath>

#include "neural/NeuronalNet.h"
#include "neural/RowKernels.h"
#include "numerics/Random.h"

namespace vexa {

namespace {

// The error a cell learns from: the sum of its channels of the subnets it belongs to, each
// read through the checked accessor.
double LearningError(const TNeuron& cell) {
    double e = 0;
    for (const TSubnet* subnet : cell.SubNets())
        e += cell.GetSigma(subnet->NumSubNet());
    return e;
}

// The weight change of one connection, or the fault a trapping FPU would have raised.
void CheckChange(double change, double weight) {
    if (std::isnan(change) || std::isnan(weight)) throw MathError(msg::kInvalidOp);
    if (std::isinf(change) || std::isinf(weight)) throw MathError(msg::kOverflow);
}

}  // namespace

// ---- one cell ----

void TNeuron::learn() {
    const double nuE = fParameters.Nu * LearningError(*this);
    const bool contextInput = fCellType == TCellType::clContextInput;
    RandomGenerator& random = GlobalRandom();
    double* weights = fConnections.Weights().data();
    double* moments = fConnections.MomentWs().data();
    double* deltas = fConnections.DeltaWs().data();
    for (const TSourceRun& run : fConnections.Runs()) {
        const std::unique_ptr<TNeuron>* sources = run.Layer->fNeurons.data() + run.First;
        for (int t = 0; t < run.Count; ++t) {
            TNeuron& source = *sources[t];
            const std::size_t k = static_cast<std::size_t>(run.Start + t);
            // A context input cell summed its context source's activation of the previous
            // step, which the source has since moved to OldActivation.
            const bool context = contextInput && source.fCellType == TCellType::clContextOutput;
            const double x = context ? source.fOldActivation : source.fActivation;
            const double change = x * nuE + moments[k] * fParameters.Mu +
                                  (2 * random.Random() - 1) * fParameters.Noise;
            const double weight = weights[k] + change;
            CheckChange(change, weight);
            deltas[k] = change;
            weights[k] = weight;
            moments[k] = change;
            if (context) source.fOldActivation = source.fActivation;
        }
    }
}

// ---- a layer ----

void TLayer::Learn() {
    // A cell without connections changes nothing when it learns; it can only fail to read its
    // error, where a subnet it belongs to is numbered outside its channels. A cell with
    // channels for every subnet number of the network is therefore passed over.
    std::int64_t channelsRead = 0;
    bool numbersValid = true;
    for (const auto& subnet : fNet->Subnets()) {
        numbersValid = numbersValid && subnet->NumSubNet() >= 0;
        channelsRead = std::max(channelsRead, std::int64_t{subnet->NumSubNet()} + 1);
    }
    for (const TCellRange& range : Plan().Learn) {
        switch (range.Kind) {
            case TRangeKind::Together:
                LearnGroup(range.Begin, range.End);
                break;
            case TRangeKind::Alone:
                for (int i = range.Begin; i < range.End; ++i)
                    fNeurons[static_cast<std::size_t>(i)]->learn();
                break;
            case TRangeKind::Unconnected:
                for (int i = range.Begin; i < range.End; ++i) {
                    TNeuron& cell = *fNeurons[static_cast<std::size_t>(i)];
                    if (!(numbersValid && cell.NumSigma() >= channelsRead) &&
                        !cell.fSubNets.empty())
                        cell.learn();
                }
                break;
        }
    }
}

void TLayer::LearnGroup(int begin, int end) {
    // Learning reads the sources' activations and changes none of them (only the context
    // rule would, and it is not used here), so they are gathered once for the group.
    const TNeuron& first = *fNeurons[static_cast<std::size_t>(begin)];
    const int n = first.ConnectionCount();
    const auto size = static_cast<std::size_t>(n);
    fSourceActivations.resize(size);
    fDraws.resize(size);
    fChanges.resize(size);
    for (const TSourceRun& run : first.Connections().Runs()) {
        const std::unique_ptr<TNeuron>* sources = run.Layer->fNeurons.data() + run.First;
        double* out = fSourceActivations.data() + run.Start;
        for (int t = 0; t < run.Count; ++t)
            out[t] = sources[t]->fActivation;
    }
    RandomGenerator& random = GlobalRandom();
    for (int i = begin; i < end; ++i) {
        TNeuron& cell = *fNeurons[static_cast<std::size_t>(i)];
        const double nuE = cell.fParameters.Nu * LearningError(cell);
        // One draw per connection in connection order, whatever the noise amplitude; the
        // cell's arrays stream in meanwhile.
        const RandomGenerator before = random;
        double* weights = cell.fConnections.Weights().data();
        double* moments = cell.fConnections.MomentWs().data();
        kernels::Draws(random, fDraws.data(), n, weights, moments,
                       cell.fConnections.DeltaWs().data());
        if (kernels::WeightChanges(fSourceActivations.data(), weights, moments, fDraws.data(), nuE,
                                   cell.fParameters.Mu, cell.fParameters.Noise, fChanges.data(),
                                   n)) {
            // Cell by cell from the same draws: it raises at the connection that failed,
            // leaving the ones before it changed.
            random = before;
            cell.learn();
            continue;
        }
        kernels::ApplyChanges(weights, moments, cell.fConnections.DeltaWs().data(), fChanges.data(),
                              n);
    }
}

void TLayer::InitWeights() {
    for (const auto& cell : fNeurons)
        cell->InitWeights();
}

// ---- the network and subnets ----

void TNeuronalNet::Learn() {
    // Layer 0 never learns: both users put their manage layer there.
    for (int i = LayerCount() - 1; i >= 1; --i)
        fLayers[static_cast<std::size_t>(i)]->Learn();
}

void TNeuronalNet::InitWeights() {
    for (const auto& layer : fLayers)
        layer->InitWeights();
}

void TSubnet::InitWeights() {
    for (TNeuron* cell : fNeurons)
        cell->InitWeights();
}

}  // namespace vexa

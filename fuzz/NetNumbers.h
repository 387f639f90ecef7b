// What the network readers promise of every network they build: each number it computes with is
// finite. Scanned here value by value, independently of the readers' own check (FiniteNumbers.h),
// which is what it judges.
#pragma once

#include <cmath>

#include "neural/NeuronalNet.h"

namespace vexa::fuzz {

inline bool NumbersAreFinite(const TNeuronalNet& net) {
    bool finite = true;
    const auto take = [&finite](auto... x) { finite = finite && (std::isfinite(x) && ...); };
    const auto parameters = [&take](const auto& x) {
        take(x.Alfa(), x.Thresold(), x.Thresold1(), x.Nu(), x.Mu(), x.Noise(), x.ForceContext());
    };
    const auto row = [&take](const auto& values) {
        for (const double v : values)
            take(v);
    };
    parameters(net);
    for (const auto& subnet : net.Subnets())
        parameters(*subnet);
    for (const auto& layer : net.Layers()) {
        parameters(*layer);
        take(layer->InWeight());
        for (const auto& cell : layer->Neurons()) {
            parameters(*cell);
            take(cell->S(), cell->StoredActivation(), cell->OldActivation(), cell->Derivate(),
                 cell->ContextAct(), cell->D());
            row(cell->Sigmas());
            const TConnectionList& list = cell->Connections();
            row(list.Weights());
            row(list.MomentWs());
            row(list.DeltaWs());
        }
    }
    return finite;
}

}  // namespace vexa::fuzz

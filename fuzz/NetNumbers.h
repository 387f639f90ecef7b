// What the network readers promise of every network they build: each number it computes with is
// finite.
#pragma once

#include <string>

#include "neural/FiniteNumbers.h"
#include "neural/NeuronalNet.h"
#include "numerics/Error.h"

namespace vexa::fuzz {

inline bool NumbersAreFinite(const TNeuronalNet& net) {
    const std::string name = "loaded";
    try {
        CheckNetNumbers(net, name);
        for (const auto& subnet : net.Subnets())
            CheckSubnetNumbers(*subnet, name);
        for (const auto& layer : net.Layers()) {
            CheckLayerNumbers(*layer, name);
            for (const auto& cell : layer->Neurons()) {
                CheckCellNumbers(*cell, name);
                CheckConnectionNumbers(*cell, name);
            }
        }
    } catch (const Error&) {
        return false;
    }
    return true;
}

}  // namespace vexa::fuzz

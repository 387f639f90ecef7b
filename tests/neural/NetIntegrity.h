// Walks every cross-reference of a network and lists what is broken (nothing when sound):
// layer and cell numbering, connection sources, input-layer lists and subnet membership.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "neural/NeuronalNet.h"

namespace vexa::test {

// The layer and subnet pointers the network owns are gathered into sets first, so each layer or
// subnet reference found later is checked against them before it is followed. An empty result
// means every check passed.
inline std::vector<std::string> IntegrityProblems(const TNeuronalNet& net) {
    std::vector<std::string> problems;
    std::set<const TLayer*> layers;
    std::set<const TSubnet*> subnets;
    for (const auto& l : net.Layers())
        layers.insert(l.get());
    for (const auto& s : net.Subnets())
        subnets.insert(s.get());
    // This formats a cell as "cell <layer>:<index>", for example "cell 3:1". The numbers come from
    // the cell's own coordinate, not from the loop counters, so a misnumbered cell is reported by
    // the numbers it carries.
    auto where = [](const TNeuron& c) {
        return "cell " + std::to_string(c.Coord().LayerIdx) + ":" + std::to_string(c.Index());
    };
    for (int i = 0; i < net.LayerCount(); ++i) {
        const TLayer& layer = net.Layer(i);
        if (layer.NumLayer() != i)
            problems.push_back("layer " + std::to_string(i) + " numbered " +
                               std::to_string(layer.NumLayer()));
        if (&layer.Net() != &net) problems.push_back("layer of another network");
        for (const TLayer* in : layer.InputLayers())
            if (!layers.contains(in)) problems.push_back("input layer not in the network");
        for (int j = 0; j < layer.NeuronCount(); ++j) {
            const TNeuron& cell = layer.Neuron(j);
            if (cell.Index() != j || &cell.Layer() != &layer)
                problems.push_back(where(cell) + " misnumbered");
            int expectedStart = 0;
            const TSourceRun* previous = nullptr;
            // Connections are held as runs of consecutive source cells. Start counts connections,
            // so runs of 4 and then 1 must start at 0 and 4. A run that just continues the
            // previous run in the same layer should have been merged into it.
            for (const TSourceRun& run : cell.Connections().Runs()) {
                if (!layers.contains(run.Layer)) {
                    problems.push_back(where(cell) + " reads a released layer");
                    // The run's layer may be freed, so its cell count is not read. Neither
                    // expectedStart nor previous advances, so the later runs' starts and the
                    // length check below are reported too.
                    continue;
                }
                if (run.Count <= 0 || run.First < 0 ||
                    run.First + run.Count > run.Layer->NeuronCount())
                    problems.push_back(where(cell) + " reads past its source layer");
                if (run.Start != expectedStart)
                    problems.push_back(where(cell) + " run starts wrong");
                if (previous && previous->Layer == run.Layer &&
                    previous->First + previous->Count == run.First)
                    problems.push_back(where(cell) + " runs not merged");
                expectedStart += run.Count;
                previous = &run;
            }
            // The lengths of all runs must add up to the cell's connection count.
            if (expectedStart != cell.ConnectionCount())
                problems.push_back(where(cell) + " run lengths");
            // seen catches a subnet that the cell lists twice. The count below requires the
            // reverse link: the cell must appear exactly once among that subnet's members.
            std::set<const TSubnet*> seen;
            for (const TSubnet* s : cell.SubNets()) {
                if (!subnets.contains(s)) {
                    problems.push_back(where(cell) + " in a released subnet");
                    continue;
                }
                if (!seen.insert(s).second)
                    problems.push_back(where(cell) + " lists a subnet twice");
                if (std::count(s->Neurons().begin(), s->Neurons().end(), &cell) != 1)
                    problems.push_back(where(cell) + " not once among the subnet's members");
            }
        }
    }
    for (int k = 0; k < net.SubnetCount(); ++k) {
        const TSubnet& s = net.Subnet(k);
        // This is the reverse direction. Each member must still be a placed cell: its layer is in
        // the network, its index is inside that layer, and the layer's slot at that index holds
        // this very cell. The member must also list the subnet back.
        for (const TNeuron* cell : s.Neurons()) {
            if (!layers.contains(&cell->Layer()) || cell->Index() >= cell->Layer().NeuronCount() ||
                cell->Layer().Neurons()[cell->Index()].get() != cell) {
                problems.push_back("subnet " + std::to_string(k) + " holds a released cell");
                continue;
            }
            if (!cell->InSubnet(s)) problems.push_back("membership one-sided");
        }
    }
    return problems;
}

}  // namespace vexa::test

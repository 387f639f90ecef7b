/*
 * Builds the plain-text lines shown to the user for a network and for one of its cells.
 * ExportToStrings appends indented Name=value lines for a cell, turning enumerations into names
 * through the tables in the header and listing each subnet membership as a position in the
 * network's subnet list. GetStructureText lists the network's name and counts, then three lines
 * per subnet and five per layer.
 */
#include "neural/StructureText.h"

#include <algorithm>

#include "neural/NeuronalNet.h"
#include "numerics/NumberText.h"

namespace vexa {

namespace {

template <class Enum>
std::size_t Ord(Enum v) {
    // The enumeration's ordinal is used as the index into the name tables of StructureText.h.
    return static_cast<std::size_t>(v);
}

}  // namespace

void ExportToStrings(const TNeuron& Neuron, std::vector<std::string>* OutStrings) {
    if (OutStrings == nullptr) return;
    std::vector<std::string>& out = *OutStrings;
    auto number = [&out](const char* name, double value) {
        // Five spaces of indent set a property apart from the four-space "Neuron Propertys" and
        // "End" lines around it.
        out.push_back(std::string("     ") + name + "=" + FormatGeneral(value));
    };
    auto integer = [&out](const char* name, long long value) {
        out.push_back(std::string("     ") + name + "=" + std::to_string(value));
    };
    out.push_back("    Neuron Propertys");
    integer("NeyronNum", Neuron.Index());
    out.push_back("     NeyronName=" + Neuron.Name());
    out.push_back(std::string("     NeyronType=") + ExportCellType[Ord(Neuron.CellType())]);
    integer("NumLayer", Neuron.Layer().NumLayer());
    out.push_back(std::string("     ActivationFunction=") +
                  ExportActivationFunction[Ord(Neuron.ActivationFunction())]);
    number("S", Neuron.S());
    number("Activation", Neuron.StoredActivation());
    number("Derivate", Neuron.Derivate());
    number("ContextAct", Neuron.ContextAct());
    number("Thresold", Neuron.Thresold());
    number("Thresold1", Neuron.Thresold1());
    number("Nu", Neuron.Nu());
    number("Mu", Neuron.Mu());
    number("Noise", Neuron.Noise());
    number("ForceContext", Neuron.ForceContext());
    // The number of error channels is listed, not their values.
    integer("NumSigmas", Neuron.NumSigma());
    const std::vector<TSubnet*>& subnets = Neuron.SubNets();
    integer("NumSubNets", static_cast<long long>(subnets.size()));
    const auto all = Neuron.Net().Subnets();
    for (std::size_t i = 0; i < subnets.size(); ++i) {
        // Each membership is found by a linear search of the network's subnet list, and the
        // printed value is that position. A subnet missing from the list would print the list's
        // length.
        const auto at = std::find_if(all.begin(), all.end(),
                                     [&](const auto& s) { return s.get() == subnets[i]; });
        out.push_back("       SubNet[" + std::to_string(i) +
                      "]=" + std::to_string(at - all.begin()));
    }
    // Only the number of connections is listed, not their sources or weights.
    integer("NumConnections", Neuron.ConnectionCount());
    out.push_back("    End");
}

std::vector<std::string> TNeuronalNet::GetStructureText() const {
    std::vector<std::string> lines;
    // Each subnet's NeuronCount counts its members, while each layer's NeuronCount counts the
    // cells in that layer.
    lines.push_back("Name=" + fName);
    lines.push_back("SubnetCount=" + std::to_string(SubnetCount()));
    lines.push_back("LayerCount=" + std::to_string(LayerCount()));
    for (const auto& subnet : fSubnets) {
        lines.push_back("NumSubNet=" + std::to_string(subnet->NumSubNet()));
        lines.push_back("NameSubnet=" + subnet->Name());
        lines.push_back("NeuronCount=" + std::to_string(subnet->NeuronCount()));
    }
    for (const auto& layer : fLayers) {
        lines.push_back("NumLayer=" + std::to_string(layer->NumLayer()));
        lines.push_back("NameLayer=" + layer->Name());
        lines.push_back(std::string("TypeLayer=") + ExportLayerType[Ord(layer->LayerType())]);
        lines.push_back("NeuronCount=" + std::to_string(layer->NeuronCount()));
        lines.push_back("InputCount=" + std::to_string(layer->InputCount()));
    }
    return lines;
}

}  // namespace vexa

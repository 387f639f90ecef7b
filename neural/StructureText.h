// Plain-text views of a network for the user: the whole network as Name=value lines
// (TNeuronalNet::GetStructureText) and the properties of one cell (ExportToStrings).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "neural/NeuralTypes.h"

namespace vexa {

// The members' own names, by ordinal.
inline constexpr std::array<const char*, kCellTypeCount> ExportCellType = {
    "clHidden", "clInput", "clOutput", "clContextInput", "clContextOutput", "clManage"};
inline constexpr std::array<const char*, kActivationFunctionCount> ExportActivationFunction = {
    "afThresold", "afLinear", "afSemilinear", "afSigmoid", "afHtanh", "afRBF"};
inline constexpr std::array<const char*, kLayerTypeCount> ExportLayerType = {
    "HiddenL", "InputL", "OutputL", "ContextInputL", "ContextOutputL", "ManageL"};

// Appends the cell's properties to OutStrings, one per line; nothing when OutStrings is null.
void ExportToStrings(const TNeuron& Neuron, std::vector<std::string>* OutStrings);

}  // namespace vexa

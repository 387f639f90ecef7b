/*
 * Keeps the network's ordered lists of layers and subnets, with adding, deleting, exchanging,
 * index lookup and handing defaults down to layers. Deleting a layer releases its cells, takes the
 * layer out of every layer's input list, renumbers the layers after it and has them reconnect.
 * Subnet changes advance the structure count, so layer pass plans are remade, and resize every
 * cell's error channels through SetAllNeurons with sNumSigma. The two Forget methods walk every
 * layer's cells to drop connections reading a released cell or layer.
 */
#include "neural/NeuronalNet.h"

#include <algorithm>

#include "numerics/Random.h"

namespace vexa {

TNeuronalNet::TNeuronalNet(void* Owner) : TCellParameterHolder(kDefaults), fOwner(Owner) {
    Randomize();
}

// Members go without unlinking: cells, layers and subnets only point at each other, and they
// all go together.
TNeuronalNet::~TNeuronalNet() = default;

void TNeuronalNet::RestoreDefaults() {
    fParameters = kDefaults;
    fInWeight = kDefaultInWeight;
}

TLayer& TNeuronalNet::Layer(int Index) const {
    if (Index < 0 || Index >= LayerCount()) throw ListIndexError(Index);
    return *fLayers[static_cast<std::size_t>(Index)];
}

TLayer& TNeuronalNet::AddLayer(TLayerType LayerType) {
    auto layer = std::make_unique<TLayer>(TLayer::CreateKey(), *this, LayerType);
    const int index = LayerCount();
    // The index is read before push_back, so a layer added to a net of two gets fNumLayer 2 and
    // the name "Layer 2".
    layer->fNumLayer = index;
    layer->fName = "Layer " + std::to_string(index);
    fLayers.push_back(std::move(layer));
    return *fLayers.back();
}

void TNeuronalNet::DeleteLayer(int NumLayer) {
    if (NumLayer < 0) throw ListIndexError(NumLayer);
    // Any index at or past the end returns quietly, while a negative one raises.
    if (NumLayer >= LayerCount()) return;
    TLayer* layer = fLayers[static_cast<std::size_t>(NumLayer)].get();
    // Cells are released while the layer is still listed, before it is erased.
    layer->ClearNeurons();
    for (const auto& other : fLayers)
        std::erase(other->fInputLayers, layer);
    fLayers.erase(fLayers.begin() + NumLayer);
    // For example, deleting layer 1 of four makes old layers 2 and 3 into 1 and 2.
    for (std::size_t i = static_cast<std::size_t>(NumLayer); i < fLayers.size(); ++i)
        fLayers[i]->fNumLayer = static_cast<int>(i);
    for (std::size_t i = static_cast<std::size_t>(NumLayer); i < fLayers.size(); ++i)
        fLayers[i]->Reconnect();
}

void TNeuronalNet::ClearLayers() {
    // Going from the last down means no layer is renumbered along the way.
    for (int i = LayerCount() - 1; i >= 0; --i)
        DeleteLayer(i);
}

void TNeuronalNet::ClearNet() {
    RestoreDefaults();
    Randomize();
    // Subnets go from the last, so no renumbering happens, and they go before the layers.
    while (!fSubnets.empty())
        DeleteSubnet(SubnetCount() - 1);
    ClearLayers();
}

void TNeuronalNet::Reconnect() {
    for (int i = LayerCount() - 1; i >= 0; --i)
        fLayers[static_cast<std::size_t>(i)]->Reconnect();
}

void TNeuronalNet::MoveLayer(int CurNum, int NewNum) {
    const int count = LayerCount();
    if (CurNum < 0 || CurNum >= count || NewNum < 0 || NewNum >= count) return;
    // Only the two named layers change place: MoveLayer(0, 3) leaves layers 1 and 2 where they
    // are.
    std::swap(fLayers[static_cast<std::size_t>(CurNum)], fLayers[static_cast<std::size_t>(NewNum)]);
    fLayers[static_cast<std::size_t>(CurNum)]->fNumLayer = CurNum;
    fLayers[static_cast<std::size_t>(NewNum)]->fNumLayer = NewNum;
}

TNeuron& TNeuronalNet::FindNeuron(TNeuronCoord Coord) const {
    return Layer(Coord.LayerIdx).Neuron(Coord.NeuronIdx);
}

void TNeuronalNet::SetAllNeurons(TSetting Setting) {
    for (const auto& layer : fLayers) {
        layer->fParameters.Take(fParameters, Setting);
        // InWeight is copied only when the setting asks for it.
        if (Setting.Contains(TSettingItem::sInWeight)) layer->fInWeight = fInWeight;
        layer->SetAllNeurons(Setting);
    }
}

TSubnet& TNeuronalNet::Subnet(int Index) const {
    if (Index < 0 || Index >= SubnetCount()) throw ListIndexError(Index);
    return *fSubnets[static_cast<std::size_t>(Index)];
}

TSubnet& TNeuronalNet::AddSubnet() {
    auto subnet = std::make_unique<TSubnet>(TSubnet::CreateKey(), *this);
    // Name and number are taken before push_back, so both equal the new subnet's index.
    subnet->fName = "SubNet " + std::to_string(SubnetCount());
    subnet->fNumSubNet = SubnetCount();
    StructureChanged();
    fSubnets.push_back(std::move(subnet));
    // Every cell gets one more channel, the new one being 0.
    SetAllNeurons({TSettingItem::sNumSigma});
    return *fSubnets.back();
}

void TNeuronalNet::DeleteSubnet(int NumSubNet) {
    // An index outside the list raises here, before anything changes.
    TSubnet& subnet = Subnet(NumSubNet);
    subnet.ClearNeurons();
    fSubnets.erase(fSubnets.begin() + NumSubNet);
    // Later subnets move down one, which shifts their channel in every cell.
    for (std::size_t i = 0; i < fSubnets.size(); ++i)
        fSubnets[i]->fNumSubNet = static_cast<int>(i);
    StructureChanged();
    SetAllNeurons({TSettingItem::sNumSigma});
}

void TNeuronalNet::ForgetSourceCell(const TLayer& layer, int index) {
    for (const auto& l : fLayers)
        l->ForEachCell([&layer, index](TNeuron& cell) {
            cell.fConnections.SourceCellReleased(&layer, index);
        });
}

void TNeuronalNet::ForgetSourceLayer(const TLayer& layer) {
    for (const auto& l : fLayers) {
        if (l.get() == &layer) continue;  // its own cells are going with it
        l->ForEachCell([&layer](TNeuron& cell) { cell.fConnections.RemoveSourceLayer(&layer); });
    }
}

}  // namespace vexa

/*
 * Manages one layer's cells and its links to source layers. Cells are made in the layer's cell
 * arena. Placed cells sit in fNeurons with fIndex equal to their position; unplaced ones wait in
 * fUnplaced with fIndex -1 until SetNeuron swaps them into a slot. Structural changes call
 * StructureChanged before altering fNeurons. Deletions first go through the network, so other
 * cells' connections stay consistent with the new numbering. Connecting checks every chosen cell
 * before any connects. It may also move the layer after its source in the network's order.
 */
#include "neural/Layer.h"

#include <algorithm>
#include <tuple>

#include "neural/NeuronalNet.h"

namespace vexa {

namespace {

// Gives the cell type that every cell of a layer of this kind takes; a value outside the enum
// throws.
TCellType CellTypeOf(TLayerType type) {
    switch (type) {
        case TLayerType::HiddenL:
            return TCellType::clHidden;
        case TLayerType::InputL:
            return TCellType::clInput;
        case TLayerType::OutputL:
            return TCellType::clOutput;
        case TLayerType::ContextInputL:
            return TCellType::clContextInput;
        case TLayerType::ContextOutputL:
            return TCellType::clContextOutput;
        case TLayerType::ManageL:
            return TCellType::clManage;
    }
    throw Error("Unknown layer type " + std::to_string(static_cast<int>(type)));
}

}  // namespace

// Every kind takes the network's parameters; only InWeight stays 0 for an input layer.
TLayer::TLayer(CreateKey, TNeuronalNet& Net, TLayerType LayerType)
    : TCellParameterHolder(Net.Parameters()),
      fNet(&Net),
      fName("Layer 0"),
      fLayerType(LayerType),
      fInWeight(LayerType == TLayerType::InputL ? 0 : Net.InWeight()) {
    CellTypeOf(LayerType);  // refuses an unknown kind before any cell could take it
}

TLayer::~TLayer() {
    // Here, while the storage they live in is certainly there.
    fUnplaced.clear();
    while (!fNeurons.empty())
        fNeurons.pop_back();
}

// Throws ListIndexError carrying the bad index, for Index < 0 as well as for Index >=
// NeuronCount().
TNeuron& TLayer::Neuron(int Index) const {
    if (Index < 0 || Index >= NeuronCount()) throw ListIndexError(Index);
    return *fNeurons[static_cast<std::size_t>(Index)];
}

// Built in the layer's arena with the cell type of the layer's kind.
std::unique_ptr<TNeuron> TLayer::MakeNeuron() {
    return std::unique_ptr<TNeuron>(
        new (fCellArena) TNeuron(TNeuron::CreateKey(), *this, CellTypeOf(fLayerType)));
}

TNeuron& TLayer::CreateNeuron() {
    StructureChanged();
    fNeurons.push_back(MakeNeuron());
    return *fNeurons.back();
}

// Made but not placed, so no slot changes and StructureChanged is not called. Index -1 marks it
// for SetNeuron and DeleteNeuron.
TNeuron& TLayer::NewNeuron() {
    std::unique_ptr<TNeuron> cell = MakeNeuron();
    cell->fIndex = -1;
    fUnplaced.push_back(std::move(cell));
    return *fUnplaced.back();
}

// Every check runs before StructureChanged: Value belongs here and is unplaced, and Neuron(Index)
// is in range. A refusal therefore changes nothing. The cell released from the slot hands its
// subnet memberships to Value; each subnet's member list has its pointer replaced.
void TLayer::SetNeuron(int Index, TNeuron& Value) {
    if (&Value.Layer() != this) throw Error(msg::kCellOfOtherLayer);
    const auto unplaced = std::find_if(fUnplaced.begin(), fUnplaced.end(),
                                       [&Value](const auto& cell) { return cell.get() == &Value; });
    if (unplaced == fUnplaced.end()) throw Error(msg::kCellPlaced);
    TNeuron& released = Neuron(Index);
    StructureChanged();
    for (TSubnet* subnet : released.fSubNets)
        std::replace(subnet->fNeurons.begin(), subnet->fNeurons.end(), &released, &Value);
    Value.fSubNets = std::move(released.fSubNets);
    released.fSubNets.clear();
    Value.fIndex = Index;
    Value.SetNumSigma();
    // Readers name their sources by place, so they read Value from here on.
    std::swap(fNeurons[static_cast<std::size_t>(Index)], *unplaced);
    // After the swap this slot of fUnplaced holds the released cell, so erasing it destroys that
    // cell.
    fUnplaced.erase(unplaced);
}

// Reserves both the pointer vector and the arena up front, so the loop makes Number cells without
// regrowing either.
void TLayer::CreateNeurons(int Number) {
    if (Number <= 0) return;
    fNeurons.reserve(fNeurons.size() + static_cast<std::size_t>(Number));
    fCellArena.Reserve(static_cast<std::size_t>(Number));
    for (int i = 0; i < Number; ++i)
        CreateNeuron();
}

// Restores fIndex == position for every cell from `from` on, after an erase shifted them down.
void TLayer::Renumber(int from) {
    for (std::size_t i = static_cast<std::size_t>(from); i < fNeurons.size(); ++i)
        fNeurons[i]->fIndex = static_cast<std::int32_t>(i);
}

// A cell of another layer throws ListIndexError(-1). For a placed cell the network forgets it as a
// source while its index still names it; only then is it erased and the cells after it renumbered.
void TLayer::DeleteNeuron(TNeuron& Neuron) {
    if (&Neuron.Layer() != this) throw ListIndexError(-1);
    if (Neuron.Index() < 0) {  // without a place nothing refers to it
        std::erase_if(fUnplaced, [&Neuron](const auto& cell) { return cell.get() == &Neuron; });
        return;
    }
    const int index = Neuron.Index();
    // The loop takes the last subnet each time. It ends only once DeleteFromSubnet has emptied
    // fSubNets.
    while (!Neuron.fSubNets.empty())
        Neuron.DeleteFromSubnet(*Neuron.fSubNets.back());
    fNet->ForgetSourceCell(*this, index);
    StructureChanged();
    fNeurons.erase(fNeurons.begin() + index);
    Renumber(index);
}

// Unplaced cells go even when no cell is placed. With placed cells, every subnet first drops this
// layer's members and the network forgets the layer as a source.
void TLayer::ClearNeurons() {
    fUnplaced.clear();
    if (fNeurons.empty()) return;
    for (const auto& subnet : fNet->Subnets())
        subnet->RemoveMembersIf([this](const TNeuron& cell) { return &cell.Layer() == this; });
    fNet->ForgetSourceLayer(*this);
    StructureChanged();
    // Last first, as the cells were made.
    while (!fNeurons.empty())
        fNeurons.pop_back();
}

// Refuses input and manage layers, and a context input layer fed by an output layer. A hidden
// layer picks only its hidden cells; a context output layer picks all of them; any other kind
// picks every cell that is not an input cell. For example, an input cell in an output layer is
// skipped. A chosen cell that does not sum inputs refuses a source with cells, but an empty source
// is allowed.
std::vector<TNeuron*> TLayer::CellsToConnect(const TLayer& source) const {
    switch (fLayerType) {
        case TLayerType::InputL:
            throw Error(msg::kInputLayerConnect);
        case TLayerType::ManageL:
            throw Error(msg::kManageLayerConnect);
        case TLayerType::ContextInputL:
            if (source.LayerType() == TLayerType::OutputL) throw Error(msg::kOutputLayerSource);
            break;
        default:
            break;
    }
    std::vector<TNeuron*> cells;
    cells.reserve(fNeurons.size());
    for (const auto& cell : fNeurons) {
        const TCellType type = cell->CellType();
        bool chosen = true;
        if (fLayerType == TLayerType::HiddenL)
            chosen = type == TCellType::clHidden;
        else if (fLayerType != TLayerType::ContextOutputL)
            chosen = type != TCellType::clInput;
        if (!chosen) continue;
        // Checked for every cell before any connects: a refusal leaves the layer as it was.
        if (!cell->SumsInputs() && source.NeuronCount() > 0) throw Error(msg::kNoInputConnections);
        cells.push_back(cell.get());
    }
    return cells;
}

// Moves this layer to the source's number when the source stands later. For example, layer 1
// connected to layer 3 goes to position 3. The source is listed in fInputLayers only once.
void TLayer::ConnectToLayer(TLayer& Layer) {
    if (&Layer.Net() != fNet) throw Error(msg::kForeignObject);
    for (TNeuron* cell : CellsToConnect(Layer))
        cell->ConnectToLayer(Layer);
    // The source must stand before its receiver, except the one pair that reads the previous
    // step: a context input layer fed by a context output layer.
    const bool readsPreviousStep =
        fLayerType == TLayerType::ContextInputL && Layer.LayerType() == TLayerType::ContextOutputL;
    if (Layer.NumLayer() > fNumLayer && !readsPreviousStep) SetNumLayer(Layer.NumLayer());
    if (std::find(fInputLayers.begin(), fInputLayers.end(), &Layer) == fInputLayers.end())
        fInputLayers.push_back(&Layer);
}

// Drops every connection of every cell from that layer and every entry of the layer in
// fInputLayers.
void TLayer::DisconnectToLayer(TLayer& Layer) {
    for (const auto& cell : fNeurons)
        cell->fConnections.RemoveSourceLayer(&Layer);
    std::erase(fInputLayers, &Layer);
}

// An input layer, or an output cell as the source, returns silently without connecting anything.
void TLayer::ConnectToNeuron(TNeuron& Neuron) {
    if (fLayerType == TLayerType::InputL || Neuron.CellType() == TCellType::clOutput) return;
    for (const auto& cell : fNeurons)
        cell->Connect(Neuron, true);
}

void TLayer::Reconnect() {
    for (const auto& cell : fNeurons)
        cell->Reconnect();
}

// Counts distinct source cells, not connections. For example, runs [0,4) and [2,6) of layer 1 and
// [0,2) of layer 2 give 6 + 2 = 8. Adjacent spans such as [0,4) and [4,6) merge, because only a
// gap (first > end) closes an interval.
int TLayer::InputCount() const {
    // The union of the source intervals, layer by layer.
    std::vector<std::tuple<int, int, int>> spans;  // layer number, first, end
    for (const auto& cell : fNeurons)
        for (const TSourceRun& run : cell->Connections().Runs())
            spans.emplace_back(run.Layer->NumLayer(), run.First, run.First + run.Count);
    std::sort(spans.begin(), spans.end());
    long long total = 0;
    std::size_t i = 0;
    while (i < spans.size()) {
        const int layer = std::get<0>(spans[i]);
        int first = std::get<1>(spans[i]);
        int end = std::get<2>(spans[i]);
        for (++i; i < spans.size() && std::get<0>(spans[i]) == layer; ++i) {
            if (std::get<1>(spans[i]) > end) {
                total += end - first;
                first = std::get<1>(spans[i]);
            }
            end = std::max(end, std::get<2>(spans[i]));
        }
        total += end - first;
    }
    return static_cast<int>(total);
}

// Unlike ConnectToLayer, this neither connects any cell nor skips a layer that is already listed.
void TLayer::AppendInputLayer(TLayer& Layer) {
    if (&Layer.Net() != fNet) throw Error(msg::kForeignObject);
    fInputLayers.push_back(&Layer);
}

// CellTypeOf throws for an unknown kind before the layer or any cell changes.
void TLayer::SetLayerType(TLayerType Value) {
    const TCellType cellType = CellTypeOf(Value);
    fLayerType = Value;
    for (const auto& cell : fNeurons)
        cell->SetCellType(cellType);
}

// A number at or beyond LayerCount() is ignored without error.
void TLayer::SetNumLayer(int NewNum) {
    if (NewNum < fNet->LayerCount()) fNet->MoveLayer(fNumLayer, NewNum);
}

void TLayer::SetAllNeurons(TSetting Setting) {
    for (const auto& cell : fNeurons)
        cell->TakeSetting(fParameters, Setting);
}

// Output cells restart or create fOutputStat, all others fStat. Resetting fNumStatAct opens a new
// window, which CountActivationCase closes when the count reaches fStatCount.
void TLayer::SetStatActOn() {
    for (const auto& cell : fNeurons) {
        if (cell->CellType() == TCellType::clOutput) {
            if (cell->fOutputStat)
                cell->fOutputStat->StartAct();
            else
                cell->fOutputStat = std::make_unique<TOutputStat>(*cell, true);
        } else if (cell->fStat) {
            cell->fStat->StartAct();
        } else {
            cell->fStat = std::make_unique<TNeuroStat>(*cell, true);
        }
    }
    fNumStatAct = 0;
}

// Same as SetStatActOn, but for the learning window; it resets fNumStatLearn.
void TLayer::SetStatLearnOn() {
    for (const auto& cell : fNeurons) {
        if (cell->CellType() == TCellType::clOutput) {
            if (cell->fOutputStat)
                cell->fOutputStat->StartLearn();
            else
                cell->fOutputStat = std::make_unique<TOutputStat>(*cell, true);
        } else if (cell->fStat) {
            cell->fStat->StartLearn();
        } else {
            cell->fStat = std::make_unique<TNeuroStat>(*cell, true);
        }
    }
    fNumStatLearn = 0;
}

}  // namespace vexa

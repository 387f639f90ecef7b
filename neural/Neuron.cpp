/*
 * Holds the cell side of the engine. A TConnect is a cell and an index, and every access re-checks
 * that index against the cell's current connection count. Cells are built in their layer's arena.
 * Their connections live in the layer's connection store as parallel arrays of weights, moments,
 * deltas and modified flags, and each source is held as a layer plus an index in that layer.
 * Connect, ConnectToLayer, Disconnect and SetConnection edit those arrays, while InitWeights
 * redraws the weights and zeroes the momentum and delta of each connection.
 */
#include "neural/Neuron.h"

#include "neural/Layer.h"
#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {

// ---- TConnect ----

std::size_t TConnect::Checked() const {
    // A handle kept after connections were removed raises here rather than reading whatever
    // connection now sits at its index.
    if (fIndex < 0 || fIndex >= fNeuron->ConnectionCount()) throw ListIndexError(fIndex);
    return static_cast<std::size_t>(fIndex);
}

TNeuron& TConnect::NeuronIn() const {
    // Called for its raise only; SourceOf repeats the bounds check and then resolves the layer and
    // index to the cell.
    Checked();
    return fNeuron->SourceOf(fIndex);
}

double TConnect::Weight() const {
    return fNeuron->Connections().Weights()[Checked()];
}
void TConnect::SetWeight(double value) const {
    fNeuron->Weights()[Checked()] = value;
}
double TConnect::MomentW() const {
    return fNeuron->Connections().MomentWs()[Checked()];
}
void TConnect::SetMomentW(double value) const {
    fNeuron->MomentWs()[Checked()] = value;
}
double TConnect::DeltaW() const {
    return fNeuron->Connections().DeltaWs()[Checked()];
}
void TConnect::SetDeltaW(double value) const {
    fNeuron->DeltaWs()[Checked()] = value;
}
bool TConnect::Modified() const {
    return fNeuron->Connections().Modifieds()[Checked()] != 0;
}
void TConnect::SetModified(bool value) const {
    fNeuron->Modifieds()[Checked()] = value ? 1 : 0;
}

// ---- TNeuron ----

TNeuron::TNeuron(CreateKey, TLayer& Layer, TCellType CellType)
    : TCellParameterHolder(Layer.Parameters()),
      fCellType(CellType),
      fConnections(&Layer.fConnectionStore),
      fSigma(static_cast<std::size_t>(Layer.Net().SubnetCount()), 0.0),
      fLayer(&Layer),
      fIndex(Layer.NeuronCount()),
      fName("Neuron " + std::to_string(Layer.NeuronCount())) {
    // fIndex is the list's size at construction, the place the cell takes if the layer appends it.
    if (CellType == TCellType::clManage) {
        // A bias cell: constant output 1.
        fS = 1;
        fActivation = 1;
    }
}

TNeuron::~TNeuron() = default;

void* TNeuron::operator new(std::size_t Size, TCellArena& Arena) {
    // The arena's slots are sizeof(TNeuron) bytes, so a larger derived object cannot be placed in
    // one.
    if (Size > sizeof(TNeuron)) throw std::bad_alloc();
    return Arena.Allocate();
}

// The placement form, used by the language only when a constructor throws inside new(Arena), so
// the slot goes back to the arena.
void TNeuron::operator delete(void* Slot, TCellArena& Arena) {
    Arena.Release(Slot);
}

void TNeuron::operator delete(TNeuron* Cell, std::destroying_delete_t) {
    // The arena is looked up before the destructor runs, because the cell's members may not be
    // read afterwards.
    TCellArena& arena = Cell->fLayer->fCellArena;
    Cell->~TNeuron();
    arena.Release(Cell);
}

TNeuronalNet& TNeuron::Net() const {
    return fLayer->Net();
}

TNeuronCoord TNeuron::GetCoord() const {
    return {fLayer->NumLayer(), fIndex};
}

void TNeuron::SetCellType(TCellType Value) {
    fCellType = Value;
    StructureChanged();
    if (Value == TCellType::clInput || Value == TCellType::clManage) ClearConnections();
}

double TNeuron::GetSigma(int Index) const {
    // Raises Error with kSigmaIndex, not ListIndexError; Learn's passing over of unconnected cells
    // is built around this raise.
    if (Index < 0 || Index >= NumSigma()) throw Error(msg::kSigmaIndex);
    return fSigma[static_cast<std::size_t>(Index)];
}

void TNeuron::SetSigma(int Index, double Value) {
    if (Index < 0 || Index >= NumSigma()) throw Error(msg::kSigmaIndex);
    fSigma[static_cast<std::size_t>(Index)] = Value;
}

void TNeuron::SetNumSigma() {
    const auto count = static_cast<std::size_t>(Net().SubnetCount());
    // Existing channels keep their values; added channels start at 0, and shrinking drops the
    // highest-numbered ones.
    if (fSigma.size() != count) fSigma.resize(count, 0.0);
}

void TNeuron::TakeSetting(const TCellParameters& From, TSetting Setting) {
    fParameters.Take(From, Setting);
    if (Setting.Contains(TSettingItem::sNumSigma)) SetNumSigma();
    // The weights are redrawn at this cell's layer's InWeight, not at anything carried in From.
    if (Setting.Contains(TSettingItem::sInWeight)) InitWeights();
}

void TNeuron::SetIsStat(bool Value) {
    // Turning statistics on again replaces the object, so its counts start over.
    fStat = Value ? std::make_unique<TNeuroStat>(*this, true) : nullptr;
}

void TNeuron::SetIsOutputStat(bool Value) {
    fOutputStat = Value ? std::make_unique<TOutputStat>(*this, true) : nullptr;
}

// ---- connections ----

void TNeuron::CheckCanReceive() const {
    if (!SumsInputs()) throw Error(msg::kNoInputConnections);
}

void TNeuron::CheckSameNet(const TNeuron& other) const {
    if (&other.Net() != &Net()) throw Error(msg::kForeignObject);
}

TConnect TNeuron::Connection(int k) {
    if (k < 0 || k >= ConnectionCount()) throw ListIndexError(k);
    return TConnect(*this, k);
}

TNeuron& TNeuron::SourceOf(int k) const {
    if (k < 0 || k >= ConnectionCount()) throw ListIndexError(k);
    const TSourceRef s = fConnections.Source(k);
    return *s.Layer->Neurons()[static_cast<std::size_t>(s.Index)];
}

TConnect TNeuron::Connect(TNeuron& Neuron, bool CheckOld) {
    CheckSameNet(Neuron);
    // A cell made by NewNeuron has index -1 until placed, so it can never be a source.
    if (Neuron.fIndex < 0) throw Error(msg::kCellNotPlaced);
    if (CheckOld) Disconnect(Neuron);
    CheckCanReceive();
    fConnections.Append(Neuron.Layer(), Neuron.Index(), 1);
    return TConnect(*this, ConnectionCount() - 1);
}

TConnect TNeuron::Connect(TNeuronCoord NeuronCoord, bool CheckOld) {
    // With CheckOld the coordinate is resolved twice: once to remove the old connections, once to
    // connect.
    if (CheckOld) Disconnect(Net().FindNeuron(NeuronCoord));
    return Connect(Net().FindNeuron(NeuronCoord), false);
}

void TNeuron::Disconnect(const TNeuron& Neuron) {
    fConnections.RemoveSourceCell(&Neuron.Layer(), Neuron.Index());
}

void TNeuron::ClearConnections() {
    fConnections.Clear();
}

void TNeuron::Reconnect() {}

void TNeuron::ConnectToLayer(TLayer& Layer) {
    if (&Layer.Net() != &Net()) throw Error(msg::kForeignObject);
    // Old connections from that layer are removed first, so connecting twice gives one set rather
    // than duplicates; an empty source layer stops after the removal.
    fConnections.RemoveSourceLayer(&Layer);
    if (Layer.NeuronCount() == 0) return;
    CheckCanReceive();
    // One run covers the whole source layer, indices 0 to NeuronCount-1, in order.
    fConnections.Append(Layer, 0, Layer.NeuronCount());
}

std::optional<TConnect> TNeuron::GetConnection(const TNeuron& Neuron) {
    // With duplicate connections from one cell, the handle names the last of them.
    const int k = fConnections.LastIndexOf(&Neuron.Layer(), Neuron.Index());
    if (k < 0) return std::nullopt;
    return TConnect(*this, k);
}

void TNeuron::SetConnection(const TNeuron& Neuron, const TConnect& Value) {
    // Read everything first: Value may be one of the connections being overwritten.
    TNeuron& source = Value.NeuronIn();
    CheckSameNet(source);
    const double weight = Value.Weight();
    const double momentW = Value.MomentW();
    const double deltaW = Value.DeltaW();
    const bool modified = Value.Modified();
    const TLayer* layer = &Neuron.Layer();
    const int index = Neuron.Index();
    // Every connection reading Neuron is overwritten, duplicates included, and then reads Value's
    // source with Value's weight, moment, delta and flag.
    for (int k = 0; k < ConnectionCount(); ++k) {
        const TSourceRef s = fConnections.Source(k);
        if (s.Layer != layer || s.Index != index) continue;
        const auto at = static_cast<std::size_t>(k);
        fConnections.Weights()[at] = weight;
        fConnections.MomentWs()[at] = momentW;
        fConnections.DeltaWs()[at] = deltaW;
        fConnections.Modifieds()[at] = modified ? 1 : 0;
        fConnections.SetSource(k, source.Layer(), source.Index());
    }
}

void TNeuron::InitWeights() {
    // No weight but an exact 0 lies closer to zero than this.
    constexpr double kWeightFloor = 0.001;
    const double scale = fLayer->InWeight();
    std::span<double> w = fConnections.Weights();
    std::span<double> m = fConnections.MomentWs();
    std::span<double> d = fConnections.DeltaWs();
    RandomGenerator& random = GlobalRandom();
    for (std::size_t k = 0; k < w.size(); ++k) {
        double x = (2 * random.Random() - 1) * scale;
        // With InWeight 0.5, a draw giving x = 0.0004 becomes 0.0014, and x = -0.0004 becomes
        // -0.0014; values already at or beyond ±0.001 are kept as drawn.
        if (x > 0 && x < kWeightFloor) x += kWeightFloor;
        if (x < 0 && x > -kWeightFloor) x -= kWeightFloor;
        w[k] = x;
        m[k] = 0;
        d[k] = 0;
    }
}

}  // namespace vexa

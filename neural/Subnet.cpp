#include "neural/Subnet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "neural/NeuronalNet.h"

namespace vexa {

namespace {

// Walks the receptive field of `root` to depth `depth`, calling visit(cell) for every cell the
// field takes, in the order of a depth-first walk over the connections. A cell reached again
// with no more depth left than a walk from it that already finished is not walked again: that
// walk met the same cells, so the result and its order are unchanged while loops and shared
// sources no longer multiply the work. The walk keeps its own stack, so depth is not bounded by
// the call stack.
template <class Visit>
void WalkReceptiveField(TNeuron& root, int depth, Visit visit) {
    struct Frame {
        TNeuron* cell;
        int depth;
        std::size_t run = 0;
        int offset = 0;
    };
    std::unordered_map<const TNeuron*, int> finished;  // deepest finished walk per cell
    auto worthWalking = [&finished](const TNeuron* cell, int d) {
        if (d <= 0) return false;
        const auto it = finished.find(cell);
        return it == finished.end() || it->second < d;
    };
    if (!worthWalking(&root, depth)) return;
    std::vector<Frame> stack{{&root, depth}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto runs = f.cell->Connections().Runs();
        if (f.run >= runs.size()) {
            int& best = finished[f.cell];
            best = std::max(best, f.depth);
            stack.pop_back();
            continue;
        }
        const TSourceRun& run = runs[f.run];
        TNeuron& source = *run.Layer->Neurons()[static_cast<std::size_t>(run.First + f.offset)];
        if (++f.offset == run.Count) {
            ++f.run;
            f.offset = 0;
        }
        const int below = f.depth - 1;
        switch (source.CellType()) {
            case TCellType::clHidden:
            case TCellType::clOutput:
                visit(source);
                if (worthWalking(&source, below)) stack.push_back({&source, below});
                break;
            case TCellType::clInput:
            case TCellType::clManage:
                visit(source);
                break;
            case TCellType::clContextInput:
            case TCellType::clContextOutput:
                break;
        }
    }
}

}  // namespace

// ---- membership on the cell's side ----

bool TNeuron::InSubnet(const TSubnet& SubNet) const {
    return std::find(fSubNets.begin(), fSubNets.end(), &SubNet) != fSubNets.end();
}

void TNeuron::AddToSubnet(TSubnet& SubNet) {
    if (&SubNet.Net() != &Net()) throw Error(msg::kForeignObject);
    if (fIndex < 0) throw Error(msg::kCellNotPlaced);
    // Both sides change together, so the cell's short list answers for both.
    if (InSubnet(SubNet)) return;
    StructureChanged();
    fSubNets.push_back(&SubNet);
    SubNet.fNeurons.push_back(this);
}

void TNeuron::DeleteFromSubnet(TSubnet& SubNet) {
    const auto it = std::find(fSubNets.begin(), fSubNets.end(), &SubNet);
    if (it == fSubNets.end()) return;
    StructureChanged();
    fSubNets.erase(it);
    // Searched from the end: members usually leave in reverse joining order.
    auto& members = SubNet.fNeurons;
    const auto m = std::find(members.rbegin(), members.rend(), this);
    if (m != members.rend()) members.erase(std::next(m).base());
}

void TNeuron::AddRFToSubnet(TSubnet& SubNet, int NumLayer) {
    WalkReceptiveField(*this, NumLayer, [&SubNet](TNeuron& cell) { cell.AddToSubnet(SubNet); });
}

void TNeuron::DeleteRFfromSubnet(TSubnet& SubNet, int NumLayer) {
    WalkReceptiveField(*this, NumLayer,
                       [&SubNet](TNeuron& cell) { cell.DeleteFromSubnet(SubNet); });
}

// ---- TSubnet ----

TSubnet::TSubnet(CreateKey, TNeuronalNet& Net) : TCellParameterHolder({}), fNet(&Net) {}

bool TSubnet::Contains(const TNeuron& Neuron) const {
    return Neuron.InSubnet(*this);
}

void TSubnet::RemoveMembersIf(const std::function<bool(const TNeuron&)>& leaves) {
    StructureChanged();
    std::erase_if(fNeurons, [this, &leaves](TNeuron* cell) {
        if (!leaves(*cell)) return false;
        std::erase(cell->fSubNets, this);
        return true;
    });
}

void TSubnet::AddNeuron(TNeuron& Neuron) {
    Neuron.AddToSubnet(*this);
}

void TSubnet::DeleteNeuron(TNeuron& Neuron) {
    Neuron.DeleteFromSubnet(*this);
}

void TSubnet::ClearNeurons() {
    while (!fNeurons.empty())
        fNeurons.back()->DeleteFromSubnet(*this);
}

void TSubnet::Reconnect() {
    for (auto it = fNeurons.rbegin(); it != fNeurons.rend(); ++it)
        (*it)->Reconnect();
}

void TSubnet::AddLayer(TLayer& Layer) {
    if (&Layer.Net() != fNet) throw Error(msg::kForeignObject);
    for (const auto& cell : Layer.Neurons())
        cell->AddToSubnet(*this);
    Layer.SetNumSubNet(fNumSubNet);
}

void TSubnet::DeleteLayer(TLayer& Layer) {
    RemoveMembersIf([&Layer](const TNeuron& cell) { return &cell.Layer() == &Layer; });
    Layer.SetNumSubNet(0);
}

void TSubnet::AddSubnet(TSubnet& SubNet) {
    // By index over the list as it was: SubNet may be this subnet.
    const std::vector<TNeuron*> members = SubNet.fNeurons;
    for (TNeuron* cell : members)
        cell->AddToSubnet(*this);
}

void TSubnet::DeleteSubnet(TSubnet& SubNet) {
    if (&SubNet == this) {
        ClearNeurons();
        return;
    }
    const std::unordered_set<const TNeuron*> leaving(SubNet.fNeurons.begin(),
                                                     SubNet.fNeurons.end());
    RemoveMembersIf([&leaving](const TNeuron& cell) { return leaving.contains(&cell); });
}

void TSubnet::AddFunnel(TNeuron& Neuron, int NumLayers) {
    Neuron.AddToSubnet(*this);
    Neuron.AddRFToSubnet(*this, NumLayers);
}

void TSubnet::DeleteFunnel(TNeuron& Neuron, int NumLayers) {
    Neuron.DeleteFromSubnet(*this);
    Neuron.DeleteRFfromSubnet(*this, NumLayers);
}

void TSubnet::SetAllNeurons(TSetting Setting) {
    for (TNeuron* cell : fNeurons)
        cell->TakeSetting(fParameters, Setting);
}

void TSubnet::ConnectToNeuron(TNeuron& Neuron) {
    for (TNeuron* cell : fNeurons) {
        const TCellType type = cell->CellType();
        if (type == TCellType::clOutput || type == TCellType::clManage) continue;
        cell->Connect(Neuron, true);
    }
}

}  // namespace vexa

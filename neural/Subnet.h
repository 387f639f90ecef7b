// A subnet: a named, non-owning set of cells that forms one error channel. Its number is the
// index of its channel in every cell's error array. Membership is kept on both sides: a cell
// is in Neurons() exactly when the subnet is in the cell's SubNets().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "neural/CellParameters.h"
#include "neural/NeuralTypes.h"
#include "neural/PassPlan.h"

namespace vexa {

class TSubnet : public TCellParameterHolder {
  public:
    // Only a network makes subnets (TNeuronalNet::AddSubnet).
    class CreateKey {
        CreateKey() = default;
        friend class TNeuronalNet;
    };
    TSubnet(CreateKey, TNeuronalNet& Net);
    TSubnet(const TSubnet&) = delete;
    TSubnet& operator=(const TSubnet&) = delete;

    TNeuronalNet& Net() const { return *fNet; }
    // Equal to the subnet's index in the network's list; the file readers may overwrite it.
    int NumSubNet() const { return fNumSubNet; }
    void SetNumSubNet(int v) {
        fNumSubNet = v;
        StructureChanged();  // the passes know which cells' errors go to which channel
    }

    // Members in joining order.
    const std::vector<TNeuron*>& Neurons() const { return fNeurons; }
    int NeuronCount() const { return static_cast<int>(fNeurons.size()); }
    bool Contains(const TNeuron& Neuron) const;

    void AddNeuron(TNeuron& Neuron);
    void DeleteNeuron(TNeuron& Neuron);
    void ClearNeurons();
    void Reconnect();
    // Every cell of the layer joins (leaves), and the layer records the subnet's number (0).
    void AddLayer(TLayer& Layer);
    void DeleteLayer(TLayer& Layer);
    // Every member of SubNet joins (leaves) this subnet; SubNet keeps its members.
    void AddSubnet(TSubnet& SubNet);
    void DeleteSubnet(TSubnet& SubNet);
    // The cell and its receptive field of depth NumLayers join (leave).
    void AddFunnel(TNeuron& Neuron, int NumLayers);
    void DeleteFunnel(TNeuron& Neuron, int NumLayers);
    // Pushes the subnet's parameters to its members.
    void SetAllNeurons(TSetting Setting);
    // Every member but output and manage cells connects to Neuron (dropping an old one).
    void ConnectToNeuron(TNeuron& Neuron);
    // Fresh random weights for every member in joining order (each at its layer's InWeight).
    void InitWeights();

    // The cell parameters (TCellParameterHolder) are what the subnet can push to its members;
    // the engine never sets them.
    const std::string& Name() const { return fName; }
    void SetName(std::string v) { fName = std::move(v); }

  private:
    friend class TNeuron;
    friend class TLayer;
    friend class TNeuronalNet;

    // Every member for which leaves(cell) holds leaves, in one pass over the list.
    void RemoveMembersIf(const std::function<bool(const TNeuron&)>& leaves);

    TNeuronalNet* fNet;
    int fNumSubNet = 0;
    std::string fName;
    std::vector<TNeuron*> fNeurons;
};

}  // namespace vexa

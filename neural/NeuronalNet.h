// The network engine: layered networks of typed cells, their construction, the forward pass
// and the error channels (subnets).
//
// Data model (what learning, statistics and the file formats build on)
// ---------------------------------------------------------------------
// TNeuronalNet owns its layers (std::vector<std::unique_ptr<TLayer>>, index = NumLayer) and its
// subnets (index = NumSubNet = the channel of the subnet in every cell's error array).
//
// TLayer owns its cells (std::vector<std::unique_ptr<TNeuron>>, index = TNeuron::Index()).
// Layers and cells never move in memory, so a TLayer* or TNeuron* stays valid until the
// object is released; indices change only when a layer or cell before it is released or when
// two layers are exchanged (SetNumLayer / MoveLayer). A layer keeps its cells one after the
// other in storage of its own (CellArena.h), and their connection arrays likewise
// (ConnectionStore.h), so that its passes read memory in order. The passes work neighbouring
// cells that read the same sources as groups, after a plan of the layer that is made again
// whenever the structure of a network has changed (PassPlan.h).
//
// TNeuron is one structure for every kind of cell: it carries the input cell's RawValue, the
// output cell's target D and error function, and both statistics slots (Stat(), OutputStat())
// whatever its CellType. TInput and TOutput are the same type. Per-cell fields:
//   parameters   ActivationFunction, Alfa, Thresold, Thresold1, Nu, Mu, Noise, ForceContext
//   state        S, StoredActivation (Activation() is the lazy read), OldActivation,
//                Derivate, ContextAct, LastNumTrain
//   errors       Sigmas(): one entry per error channel (GetSigma/SetSigma check the index)
//   kinds        RawValue/SetInput, D/SetD, ErrorFunctionType
//   statistics   Stat()/SetIsStat (TNeuroStat), OutputStat()/SetIsOutputStat (TOutputStat)
//   membership   SubNets() (non-owning, kept in step with TSubnet::Neurons())
//
// Connections are not objects: each cell keeps its input connections in a TConnectionList,
// one contiguous array per field in connection order (Weights(), MomentWs(), DeltaWs(),
// Modifieds(); the last change is DeltaW, the momentum term MomentW), and the sources as runs
// of consecutive cells of one layer (Connections().Runs(); Connections().Source(k) or
// SourceOf(k) for one connection). A pass over one cell's connections therefore looks like
//     const std::span<double> w = cell.Weights();
//     for (const TSourceRun& run : cell.Connections().Runs())
//         for (int t = 0; t < run.Count; ++t) {
//             TNeuron& source = *run.Layer->Neurons()[run.First + t];
//             double& weight = w[run.Start + t];
//             ...
//         }
// TConnect is a light handle (cell, position) for single connections: Connect,
// GetConnection and Connection(k) return one; it reads and writes Weight, MomentW, DeltaW
// and Modified and names NeuronIn.
//
// Every connection's source is a live cell of the same network: releasing cells or layers
// drops the connections that read them at once, so Reconnect never finds anything to do.
// GetCoord of a cell is (its layer's NumLayer, its Index()); FindNeuron is the inverse.
//
// Floating-point faults of the activation functions and of the weighted sums raise MathError
// (texts in neural/NeuralTypes.h); hardware traps stay off.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "neural/CellParameters.h"
#include "neural/Layer.h"
#include "neural/NeuralTypes.h"
#include "neural/Neuron.h"
#include "neural/Subnet.h"
#include "numerics/Types.h"

namespace pugi {
class xml_node;
}

namespace vexa {

class TXmlDocument;
class TXmlElement;

class TNeuronalNet : public TCellParameterHolder {
  public:
    // Owner is kept for the caller and never used by the engine. Reseeds the process-wide
    // random generator.
    explicit TNeuronalNet(void* Owner = nullptr);
    virtual ~TNeuronalNet();
    TNeuronalNet(const TNeuronalNet&) = delete;
    TNeuronalNet& operator=(const TNeuronalNet&) = delete;

    void* Owner() const { return fOwner; }

    // Layers.
    int LayerCount() const { return static_cast<int>(fLayers.size()); }
    TLayer& Layer(int Index) const;  // ListIndexError outside the list
    std::span<const std::unique_ptr<TLayer>> Layers() const { return fLayers; }
    // Appends a layer named "Layer <index>" carrying the network's defaults.
    TLayer& AddLayer(TLayerType LayerType);
    // Releases the layer, its cells and every connection reading them; later layers move down
    // and are renumbered. A negative index raises; one past the end does nothing.
    void DeleteLayer(int NumLayer);
    void ClearLayers();
    // Back to the state after construction (the name stays); reseeds the random generator.
    void ClearNet();
    void Reconnect();
    // Exchanges two layers (nothing when either index is outside the list).
    void MoveLayer(int CurNum, int NewNum);
    TNeuron& FindNeuron(TNeuronCoord Coord) const;
    // Copies the chosen defaults into every layer, then each layer pushes them to its cells.
    void SetAllNeurons(TSetting Setting);

    // Subnets (error channels).
    int SubnetCount() const { return static_cast<int>(fSubnets.size()); }
    TSubnet& Subnet(int Index) const;  // ListIndexError outside the list
    std::span<const std::unique_ptr<TSubnet>> Subnets() const { return fSubnets; }
    // Appends "SubNet <index>" and gives every cell one more channel.
    TSubnet& AddSubnet();
    // Members leave, later subnets are renumbered, every cell's channels are cut to the count.
    void DeleteSubnet(int NumSubNet);

    // The forward pass: every layer in order except manage layers.
    void Activate();
    // Feeds an input layer and activates its cells; values beyond its cells are ignored.
    void SetInputs(TLayer& Layer, const TArray1D& ArrInput);

    // Learning. SetTarget gives the output cells of an output layer their targets (values
    // beyond its cells are ignored). BackPropError clears every error, then passes errors
    // back layer by layer from the last to the first. Learn updates the weights of the
    // layers from the last down to index 1 (layer 0 never learns).
    void SetTarget(TLayer& Layer, const TArray1D& ArrOutput);
    void InitSigma();
    void BackPropError();
    void Learn();
    // Fresh random weights for every layer in order.
    void InitWeights();

    // The name; the cell parameters (TCellParameterHolder) and InWeight are the defaults for new
    // layers.
    const std::string& Name() const { return fName; }
    void SetName(std::string v) { fName = std::move(v); }
    double InWeight() const { return fInWeight; }
    void SetInWeight(double InitWeight) { fInWeight = InitWeight; }

    // The two file forms and the structure text (StreamFormat.cpp, XmlFormat.cpp,
    // StructureText.cpp). A load reads the whole file into a new network first and takes its
    // content only when everything was read and checked, so a failed load changes nothing; a
    // save replaces the file only once all of it is written. Errors name the file.
    std::string SaveToStream() const;  // the ".net" bytes
    void LoadFromStream(std::string_view Stream, const std::string& SourceName);
    void SaveToStreamFile(const std::string& FileName) const;
    void LoadFromStreamFile(const std::string& FileName);
    void SaveToXML(const std::string& NetXMLFile) const;
    void LoadFromXML(const std::string& NetXMLFile);
    void LoadFromXMLText(std::string_view Text, const std::string& SourceName);
    // Name=value lines: the network, its subnets, its layers.
    std::vector<std::string> GetStructureText() const;

  protected:
    // A kind of network that keeps more than the network in its XML file overrides these.
    // SaveXMLAdditions gives attributes and child elements to an empty root element; the file
    // has them after the network's own, and they are written in the same file write.
    // ReadXMLAdditions reads and checks the additions of a file whose network has been read into
    // Loaded, not yet into this network; it may raise, and then nothing has changed. What it
    // returns runs right after this network has taken Loaded's content and must not raise.
    virtual void SaveXMLAdditions(pugi::xml_node Root) const;
    virtual std::function<void()> ReadXMLAdditions(const TXmlElement& Root,
                                                   const TNeuronalNet& Loaded);
    // A kind of network whose other parts rely on the shape of its network checks a network
    // read from a stream file, not yet taken, here; raising refuses it, and nothing has changed.
    virtual void CheckStreamNetwork(const TNeuronalNet& Loaded,
                                    const std::string& SourceName) const;

  private:
    friend class TLayer;
    friend class TNeuron;

    void RestoreDefaults();
    // Every cell of the network forgets the released source cell (or all cells of a layer).
    void ForgetSourceCell(const TLayer& layer, int index);
    void ForgetSourceLayer(const TLayer& layer);
    // Exchanges everything but the owner with From: name, defaults, layers and subnets.
    void TakeContent(TNeuronalNet& From);
    void LoadXMLDocument(const TXmlDocument& Document);

    static constexpr TCellParameters kDefaults = {
        .ActivationFunction = TActivationFunctionType::afLinear, .Alfa = 1.0, .Nu = 0.1};
    static constexpr double kDefaultInWeight = 0.005;

    void* fOwner;
    std::string fName = "Net1";
    double fInWeight = kDefaultInWeight;
    std::vector<std::unique_ptr<TLayer>> fLayers;
    std::vector<std::unique_ptr<TSubnet>> fSubnets;
};

}  // namespace vexa

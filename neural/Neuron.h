// A cell of the network: its parameters, its forward-pass state, its error channels, its input
// connections and its subnet memberships. See NeuronalNet.h for the whole data model.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "neural/CellParameters.h"
#include "neural/CellStat.h"
#include "neural/ConnectionList.h"
#include "neural/NeuralTypes.h"
#include "numerics/Types.h"

namespace vexa {

class TCellArena;

// A handle on one input connection of a cell: the cell and the connection's position in its
// list. Connections are not objects of their own (see ConnectionList.h); a handle stays valid
// until the cell's connection list changes shape, and using it after that either reaches the
// connection now at that position or, past the end, raises ListIndexError.
class TConnect {
  public:
    TConnect(TNeuron& Neuron, int Index) : fNeuron(&Neuron), fIndex(Index) {}

    TNeuron& Neuron() const { return *fNeuron; }  // the receiving cell
    TNeuron& NeuronIn() const;                    // the source cell
    int Index() const { return fIndex; }

    double Weight() const;
    void SetWeight(double value) const;
    double MomentW() const;
    void SetMomentW(double value) const;
    double DeltaW() const;
    void SetDeltaW(double value) const;
    bool Modified() const;
    void SetModified(bool value) const;

    // Passes error Sigma of channel NumSubnet back to the source: an error of 1000 or more
    // first halves the receiving cell's layer's Nu (pushed to its cells); the source's channel
    // then grows by Sigma x Weight. Any failure raises "Error Sending back Error in proc
    // SendSigma".
    void SendSigma(int NumSubnet, double Sigma) const;

  private:
    std::size_t Checked() const;
    TNeuron* fNeuron;
    std::int32_t fIndex;
};

// The cell's parameters are those of TCellParameterHolder.
class TNeuron : public TCellParameterHolder {
  public:
    // Only a layer makes cells (TLayer::CreateNeuron).
    class CreateKey {
        CreateKey() = default;
        friend class TLayer;
    };
    TNeuron(CreateKey, TLayer& Layer, TCellType CellType);
    ~TNeuron();
    TNeuron(const TNeuron&) = delete;
    TNeuron& operator=(const TNeuron&) = delete;

    // A cell lives in its layer's storage (CellArena.h); deleting it gives its slot back there.
    static void* operator new(std::size_t Size, TCellArena& Arena);
    static void operator delete(void* Slot, TCellArena& Arena);
    static void operator delete(TNeuron* Cell, std::destroying_delete_t);

    // Identity.
    TLayer& Layer() const { return *fLayer; }
    TNeuronalNet& Net() const;
    int Index() const { return fIndex; }  // position in its layer
    TNeuronCoord GetCoord() const;
    TNeuronCoord Coord() const { return GetCoord(); }
    TCellType CellType() const { return fCellType; }
    // Input and manage cells lose all their input connections.
    void SetCellType(TCellType Value);
    const std::string& Name() const { return fName; }
    void SetName(std::string value) { fName = std::move(value); }

    // Forward-pass state. Activation() is the lazy read: a cell that missed its layer's last
    // activation is activated first. The Stored/Set pairs give the fields as they are, for
    // the learning rule, the statistics and the file formats.
    double S() const { return fS; }
    void SetS(double v) { fS = v; }
    double Activation();
    double StoredActivation() const { return fActivation; }
    void SetStoredActivation(double v) { fActivation = v; }
    double OldActivation() const { return fOldActivation; }
    void SetOldActivation(double v) { fOldActivation = v; }
    double Derivate() const { return fDerivate; }
    void SetDerivate(double v) { fDerivate = v; }
    double ContextAct() const { return fContextAct; }
    void SetContextAct(double v) { fContextAct = v; }
    std::int32_t LastNumTrain() const { return fLastNumTrain; }
    void SetLastNumTrain(std::int32_t v) { fLastNumTrain = v; }

    // The forward pass (the layer and the network drive it).
    void CalcS();
    void Spyke();
    void Activate();

    // Error channels: entry k belongs to the subnet numbered k. GetSigma/SetSigma check the
    // index; Sigmas() is the whole array for the engine's own passes and the file formats.
    int NumSigma() const { return static_cast<int>(fSigma.size()); }
    double GetSigma(int Index) const;
    void SetSigma(int Index, double Value);
    TArray1D& Sigmas() { return fSigma; }
    const TArray1D& Sigmas() const { return fSigma; }
    // Resizes the channels to the network's subnet count (kept values, new ones 0).
    void SetNumSigma();

    // Input-cell fields (every cell carries them; only input cells use them).
    double RawValue() const { return fRawValue; }
    void SetInput(double RawValue);  // stores, makes it S and applies the function

    // Output-cell fields (every cell carries them; only output cells use them).
    double D() const { return fD; }
    void SetD(double Value) { fD = Value; }
    TErrorFunctionType ErrorFunctionType() const { return fErrorFunctionType; }
    void SetErrorFunctionType(TErrorFunctionType Value) { fErrorFunctionType = Value; }

    // Statistics: the cell's TNeuroStat, and the output cell's own TOutputStat. Writing true
    // gives a new started object (replacing any), false releases it.
    TNeuroStat* Stat() const { return fStat.get(); }
    bool GetIsStat() const { return fStat != nullptr; }
    void SetIsStat(bool Value);
    TOutputStat* OutputStat() const { return fOutputStat.get(); }
    bool GetIsOutputStat() const { return fOutputStat != nullptr; }
    void SetIsOutputStat(bool Value);

    // Input connections, in the order they were made.
    int ConnectionCount() const { return fConnections.Count(); }
    const TConnectionList& Connections() const { return fConnections; }
    TConnect Connection(int k);
    TNeuron& SourceOf(int k) const;
    std::span<double> Weights() { return fConnections.Weights(); }
    std::span<const double> Weights() const { return fConnections.Weights(); }
    std::span<double> MomentWs() { return fConnections.MomentWs(); }
    std::span<double> DeltaWs() { return fConnections.DeltaWs(); }
    std::span<std::uint8_t> Modifieds() { return fConnections.Modifieds(); }
    // Room for count connections in all, so that a reader appending one by one never
    // reallocates.
    void ReserveConnections(int count) { fConnections.Reserve(count); }

    // With CheckOld the connections from Neuron are dropped first; otherwise the same source
    // may be connected more than once.
    TConnect Connect(TNeuron& Neuron, bool CheckOld);
    TConnect Connect(TNeuronCoord NeuronCoord, bool CheckOld);
    void Disconnect(const TNeuron& Neuron);
    void ClearConnections();
    // Drops connections without a live source. Releasing a cell already drops the
    // connections that read it, so there is never one to drop.
    void Reconnect();
    // Exactly one new connection per cell of Layer, in its order, weights 0; connections from
    // other layers stay.
    void ConnectToLayer(TLayer& Layer);
    // The last connection from Neuron, if any.
    std::optional<TConnect> GetConnection(const TNeuron& Neuron);
    // Every connection from Neuron takes Value's source, weight, momentum, last change and
    // flag (copied: Value stays where it is).
    void SetConnection(const TNeuron& Neuron, const TConnect& Value);

    // Fresh random weights at the layer's InWeight, momentum and last change 0.
    void InitWeights();

    // Errors and learning. InitSigma zeroes every channel. SendBackSigma: an output cell first
    // writes its error (by its error function) into the channels of its subnets; every cell
    // then multiplies its channels by its derivative, an output cell records a learning case,
    // and each non-zero channel passes back through every input connection (TConnect::
    // SendSigma). learn: the delta rule with momentum and noise, E being the sum of the
    // channels of the cell's subnets, one draw of the process-wide generator per connection;
    // a context input cell reads a context output source's previous activation.
    void InitSigma();
    void SendBackSigma();
    void learn();

    // Subnet membership, kept on both sides.
    const std::vector<TSubnet*>& SubNets() const { return fSubNets; }
    bool InSubnet(const TSubnet& SubNet) const;
    void AddToSubnet(TSubnet& SubNet);
    void DeleteFromSubnet(TSubnet& SubNet);
    // The receptive field of depth NumLayer: hidden and output sources up to NumLayer
    // connections back, and the input and manage cells met on the way; context cells and what
    // lies behind them are left out.
    void AddRFToSubnet(TSubnet& SubNet, int NumLayer);
    void DeleteRFfromSubnet(TSubnet& SubNet, int NumLayer);

  private:
    friend class TLayer;
    friend class TSubnet;
    friend class TNeuronalNet;
    friend class TConnect;

    // SetAllNeurons of a layer or a subnet: the chosen parameters of From; sNumSigma resizes
    // the error channels, sInWeight draws fresh weights.
    void TakeSetting(const TCellParameters& From, TSetting Setting);
    bool SumsInputs() const {
        return fCellType != TCellType::clInput && fCellType != TCellType::clManage;
    }
    // Takes a weighted sum computed elsewhere (the layer's batched pass), then as Activate.
    inline void ActivateWithSum(TLayer& Layer, double sum);
    // Spyke and Activate as the passes run them, defined with the passes so that they are
    // worked out inside their loops. Sums: the caller knows whether the cell sums its inputs
    // (0: no, 1: yes, -1: unknown).
    template <int Sums>
    inline void Fire(TLayer& Layer);
    inline void ActivateInPass(TLayer& Layer);
    void CheckCanReceive() const;
    void CheckSameNet(const TNeuron& other) const;
    // The steps of SendBackSigma before anything is passed on: the output error, the
    // derivative, the statistics case.
    void PrepareSigmas();
    // For a cell with one channel: the error PrepareSigmas would leave in it, worked out
    // without writing anything; false where PrepareSigmas would raise or reach further.
    // ChannelZero: the cell's layer knows that an output cell's error goes to channel 0.
    bool PreparedError(bool ChannelZero, double& Sigma) const;
    // The statistics step of PrepareSigmas; with the layer given, a cell that is up to date
    // with it is not asked for its activation again.
    void FeedLearnStat();
    void FeedLearnStat(const TLayer& Layer);
    // SendBackSigma of a cell without connections; with one channel it is worked out in line.
    // NotOutput: the cell's layer knows that it is no output cell.
    inline void SendBackUnconnected(bool NotOutput);
    // Passes every non-zero channel back through every connection, in connection order;
    // HalveRate says whether errors of 1000 or more halve the layer's Nu.
    void PassSigmasBack(bool HalveRate);
    // One connection's SendSigma with source and weight given.
    void PassSigma(TNeuron& Source, double Weight, int NumSubnet, double Sigma);

    // Ordered by use, so that a pass over many cells reads few cache lines of each (a cell
    // starts on a cache line). The first line holds the parameters (the base class); the second
    // the state every pass reads or writes, the kinds, the input value and, first in the
    // connection list, where its weights are; then the rest of the connection list, and what
    // the backward pass, learning, the structure and the files use (the errors, the target, the
    // statistics, the subnets). The passes over a layer take the layer from their caller, so a
    // cell's layer pointer lies with the latter.
    double fS = 0;
    double fActivation = 0;
    double fOldActivation = 0;
    double fDerivate = 0;
    double fContextAct = 0;
    std::int32_t fLastNumTrain = 0;
    TCellType fCellType;
    TErrorFunctionType fErrorFunctionType = TErrorFunctionType::efLinear;
    double fRawValue = 0;
    TConnectionList fConnections;

    TArray1D fSigma;
    double fD = 0;
    std::unique_ptr<TOutputStat> fOutputStat;
    std::vector<TSubnet*> fSubNets;
    TLayer* fLayer;
    std::unique_ptr<TNeuroStat> fStat;
    std::int32_t fIndex = 0;
    std::string fName;
};

// Input and output cells are cells of the one structure above (which carries the fields of
// every kind), so a cell type that disagrees with the layer's kind can never reach a field the
// cell does not have.
using TInput = TNeuron;
using TOutput = TNeuron;

}  // namespace vexa

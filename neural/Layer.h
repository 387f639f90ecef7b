// A typed layer: the owning list of its cells, the defaults it gives them, the layers it reads
// from and its statistics window. See NeuronalNet.h for the whole data model.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "neural/ActivationFunction.h"
#include "neural/CellArena.h"
#include "neural/CellParameters.h"
#include "neural/NeuralTypes.h"
#include "neural/Neuron.h"
#include "neural/PassPlan.h"
#include "numerics/Types.h"

namespace vexa {

class TLayer : public TCellParameterHolder {
  public:
    // Only a network makes layers (TNeuronalNet::AddLayer).
    class CreateKey {
        CreateKey() = default;
        friend class TNeuronalNet;
    };
    TLayer(CreateKey, TNeuronalNet& Net, TLayerType LayerType);
    ~TLayer();
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    TNeuronalNet& Net() const { return *fNet; }

    // Cells, in index order.
    int NeuronCount() const { return static_cast<int>(fNeurons.size()); }
    TNeuron& Neuron(int Index) const;  // ListIndexError outside the list
    std::span<const std::unique_ptr<TNeuron>> Neurons() const { return fNeurons; }
    // The class and cell type follow the layer type; the cell takes the layer's parameters.
    TNeuron& CreateNeuron();
    void CreateNeurons(int Number);
    // A cell as CreateNeuron makes it, but outside the list (Index() -1) until SetNeuron gives it
    // a place. Meanwhile it may take parameters, state and input connections, which are kept in
    // step with their sources like every cell's; it can be neither a source nor a subnet member.
    // The layer owns it: DeleteNeuron and ClearNeurons release it.
    TNeuron& NewNeuron();
    // Value, a cell this layer's NewNeuron made, takes the place of cell Index, which is
    // released: the connections that read that place read Value now, with their weights, and
    // Value stands where the released cell stood among the members of its subnets. Value keeps
    // its own parameters, state and input connections. Raises before anything changes for an
    // Index outside the list or another cell.
    void SetNeuron(int Index, TNeuron& Value);
    // Releasing cells also drops every connection that reads them and their memberships.
    void DeleteNeuron(TNeuron& Neuron);
    void ClearNeurons();

    // Connections by the rules of the layer types (this layer receives, Layer is the source).
    // A refused connection raises before anything changes.
    void ConnectToLayer(TLayer& Layer);
    void DisconnectToLayer(TLayer& Layer);
    void ConnectToNeuron(TNeuron& Neuron);
    void Reconnect();
    // Number of distinct source cells over all connections of the layer's cells.
    int InputCount() const;
    // The layers this one was connected to, each once, in order of first connection.
    const std::vector<TLayer*>& InputLayers() const { return fInputLayers; }
    // For the file readers: appends as stored (duplicates allowed) / empties the list.
    void AppendInputLayer(TLayer& Layer);
    void ClearInputLayers() { fInputLayers.clear(); }

    // Identity, and the defaults of the cells besides their parameters.
    const std::string& Name() const { return fName; }
    void SetName(std::string v) { fName = std::move(v); }
    TLayerType LayerType() const { return fLayerType; }
    // Also re-types the cells to the new kind's cell type (input and manage cells lose their
    // connections).
    void SetLayerType(TLayerType Value);
    int NumLayer() const { return fNumLayer; }
    // Exchanges this layer with the one at NewNum (nothing when NewNum is outside the list).
    void SetNumLayer(int NewNum);
    int NumSubNet() const { return fNumSubNet; }
    void SetNumSubNet(int v) { fNumSubNet = v; }
    double InWeight() const { return fInWeight; }
    void SetInWeight(double v) { fInWeight = v; }
    // Pushes the chosen defaults (the cell parameters, TCellParameterHolder) down to every cell.
    void SetAllNeurons(TSetting Setting);

    // The forward pass.
    std::int32_t LastNumTrain() const { return fLastNumTrain; }
    void SetLastNumTrain(std::int32_t v) { fLastNumTrain = v; }  // for the file readers
    void Activate();
    TArray1D GetS() const;
    TArray1D GetY();

    // The statistics window: cases counted since the last restart, the window length (0:
    // never reports) and the events called when a window fills.
    std::int64_t StatCount() const { return fStatCount; }
    void SetStatCount(std::int64_t v) { fStatCount = v; }
    std::int64_t NumStatAct() const { return fNumStatAct; }
    void SetNumStatAct(std::int64_t v) { fNumStatAct = v; }
    std::int64_t NumStatLearn() const { return fNumStatLearn; }
    void SetNumStatLearn(std::int64_t v) { fNumStatLearn = v; }
    const TOnCalcStat& OnCalcActStat() const { return fOnCalcActStat; }
    void SetOnCalcActStat(TOnCalcStat v) { fOnCalcActStat = std::move(v); }
    const TOnCalcStat& OnCalcLearnStat() const { return fOnCalcLearnStat; }
    void SetOnCalcLearnStat(TOnCalcStat v) { fOnCalcLearnStat = std::move(v); }
    // Restart the windows: every cell's statistics object (an output cell's TOutputStat,
    // other cells' TNeuroStat) is restarted, or created started.
    void SetStatActOn();
    void SetStatLearnOn();
    // Pause / Continue on every statistics object of the cells.
    void SetStatPause();
    void SetStatContinue();
    // Cells that keep statistics: output cells with their TOutputStat, other cells with their
    // TNeuroStat. GetResStat gives one statistic per such cell, in cell order;
    // GetAvgResStat the mean of their absolute values (raises when no cell keeps any).
    int CountStat() const;
    TArray1D GetResStat(TParamType Param, TStatType Stat) const;
    double GetAvgResStat(TParamType Param, TStatType Stat) const;

    // Errors and learning. SetErrorFunctionType reaches the output cells only.
    void SetErrorFunctionType(TErrorFunctionType efType);
    void InitSigma();
    // Every cell in index order passes its errors back to its sources (an output cell first
    // forms its own error from its target); then one learning case is counted.
    void SendBackSigma();
    // The weight update of every cell in index order.
    void Learn();
    // Fresh random weights at InWeight for every cell.
    void InitWeights();
    // Mean over the cells of the absolute error summed over channels (0 / 0 raises).
    double GetSigma() const;
    TArray1D GetSigmas() const;
    // Largest absolute error relative to the target (output cells) or the activation (other
    // cells), a zero reference counting as 1e-5; 0 for a layer without cells.
    double GetMaxVarErr();

  private:
    friend class TNeuronalNet;
    friend class TNeuron;

    std::unique_ptr<TNeuron> MakeNeuron();
    // Visit(cell) for every cell, those without a place included.
    template <class Visit>
    void ForEachCell(Visit visit) const {
        for (const auto& cell : fNeurons)
            visit(*cell);
        for (const auto& cell : fUnplaced)
            visit(*cell);
    }

    // The plan of the passes, made again when the structure has changed since.
    const TPassPlan& Plan();
    void MakePlan();
    // Activates cells [begin, end), which read the same cells of other layers, several at a
    // time.
    void ActivateGroup(int begin, int end);
    void CountActivationCase();
    // Cells [begin, end) read the same cells of other layers: their errors are gathered once
    // and passed back together, with the same sums, order and faults as cell by cell.
    // channelZero: the plan knows that the errors of its output cells go to channel 0.
    void SendBackGroup(int begin, int end, bool channelZero);
    void CountLearningCase();
    // Nu := Nu x 0.5, Times times, then pushed to the cells.
    void HalveNu(std::int64_t Times);
    // Cells [begin, end) read the same cells: the sources' activations are gathered once.
    void LearnGroup(int begin, int end);
    // The cells this layer's type lets receive connections, or a raise when one may not.
    std::vector<TNeuron*> CellsToConnect(const TLayer& source) const;
    void Renumber(int from);

    TNeuronalNet* fNet;
    std::string fName;
    TLayerType fLayerType;
    int fNumLayer = 0;
    std::int32_t fLastNumTrain = 0;
    int fNumSubNet = 0;
    double fInWeight = 0;
    std::int64_t fNumStatAct = 0, fNumStatLearn = 0, fStatCount = 0;
    TOnCalcStat fOnCalcActStat, fOnCalcLearnStat;
    // The storage of the cells and of their connection arrays, declared before the cells.
    TCellArena fCellArena{sizeof(TNeuron)};
    TConnectionStore fConnectionStore;
    std::vector<std::unique_ptr<TNeuron>> fNeurons;
    std::vector<std::unique_ptr<TNeuron>> fUnplaced;  // made by NewNeuron, not yet placed
    std::vector<TLayer*> fInputLayers;
    std::vector<double> fSourceActivations;  // scratch of the forward pass and weight update
    std::vector<double> fSourceSigmas;       // scratch of the backward pass
    std::vector<double> fDraws, fChanges;    // scratch of the weight update
    TActivationMemo fHeldActivation;         // for the cells that hold a value
    TPassPlan fPlan;
};

}  // namespace vexa

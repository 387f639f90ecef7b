// The brain-centre network: EEG electrodes as input and output units, brain centres as hidden
// units, at two moments T0 and T1. Electrode potentials at T0 give the centre activity at T0,
// the centres' own dynamics carry it to T1, and the fixed lead field (centres -> electrodes)
// turns it into the predicted potentials at T1. Learning adapts only the weights into the T1
// centres.
//
// Two variants, chosen at creation and never changed (flInvMatr):
//   linear (true): the T0 centres read the electrodes through the pseudo-inverse of the lead
//     field, installed with the lead field; 5 layers.
//   perceptron (false): a hidden layer of 4 units per electrode stands between the T0
//     electrodes and the T0 centres, trained by inverse learning (LearnInv); 6 layers.
//
// Layers, by index (perceptron / linear):
//   0 / 0  "Manager Layer"  ManageL, one constant bias cell
//   1 / 1  "Electrodes T0"  InputL,  NumChan cells
//   2 / -  "Hidden IC"      HiddenL, 4 x NumChan cells, reads Electrodes T0, Manager
//   3 / 2  "Centers T0"     OutputL, NumCenters cells, reads Hidden IC, Manager (perceptron)
//                                    or Electrodes T0 only (linear)
//   4 / 3  "Centers T1"     HiddenL, NumCenters cells, reads Centers T0, Manager
//   5 / 4  "Electrodes T1"  OutputL, NumChan cells, reads Centers T1 (the lead field)
// Every cell belongs to the one subnet "Inputs" (error channel 0). Layers are always looked up
// by index, never cached: loading a network file replaces them.
//
// Nu and Mu below are those of the T1 centre layer; they hide the network's defaults of the same
// name, which stay reachable through TNeuronalNet.
#pragma once

#include <string>

#include "brain/NetThread.h"
#include "neural/NeuronalNet.h"
#include "numerics/Types.h"

namespace vexa {

namespace msg {
inline constexpr const char* kLearnInvLinear =
    "LearnInv is not used when using pseudoinvert matrix!";
// Followed by "<layer index>:<cell index>".
inline constexpr const char* kSettingInput = "Error Setting Input coord ";
inline constexpr const char* kNotOutputCell = "The cell is not an output cell";
}  // namespace msg

class TVEXA : public TNeuronalNet, public TInverseLearner {
  public:
    // Builds every layer and the subnet. Owner is kept for the caller (Owner()); NumHidNeur is
    // not used. Reseeds the process-wide random generator, then draws the random weights.
    TVEXA(void* Owner, int NumCenters, int NumChannels, bool InvMatr, int NumHidNeur);

    // Counts. Setting a different value rebuilds the layers of that size and reconnects their
    // readers with zero weights (the lead field is not installed again); the same value does
    // nothing.
    int NumChan() const { return fNumChan; }
    void SetNumChan(int Value);
    int NumCenters() const { return fNumCenters; }
    void SetNumCenters(int Value);

    bool flInvMatr() const { return fflInvMatr; }
    // The cap of the learning rate of Learn and LearnInv; 0 after creation.
    double CoefLearn() const { return fCoefLearn; }
    void SetCoefLearn(double Value) { fCoefLearn = Value; }
    // Of the T1 centre layer; setting pushes the value to its cells.
    double Nu() const;
    void SetNu(double Value);
    double Mu() const;
    void SetMu(double Value);

    // Folder that receives the exchange files of the pseudo-inverse ("matr1.csv", "matr2.csv");
    // the current directory while empty.
    const std::string& OutputDir() const { return fOutputDir; }
    void SetOutputDir(std::string Dir) { fOutputDir = std::move(Dir); }

    // The layers by role, at the index the variant gives them. HiddenIC raises in the linear
    // variant, which has none.
    TLayer& ManagerLayer() const { return Layer(0); }
    TLayer& ElectrodesT0() const { return Layer(1); }
    TLayer& HiddenIC() const;
    TLayer& CentersT0() const { return Layer(fflInvMatr ? 2 : 3); }
    TLayer& CentersT1() const { return Layer(fflInvMatr ? 3 : 4); }
    TLayer& ElectrodesT1() const { return Layer(fflInvMatr ? 4 : 5); }

    // Single cells and weights. A cell is replaced by one its layer's NewNeuron made, which takes
    // the place of the released cell for every reader and subnet (TLayer::SetNeuron); a
    // prediction by an output cell only.
    TNeuron& Center(int Index) const { return CentersT1().Neuron(Index); }
    void SetCenter(int Index, TNeuron& Value) { CentersT1().SetNeuron(Index, Value); }
    TNeuron& CenterIn(int Index) const { return CentersT0().Neuron(Index); }
    void SetCenterIn(int Index, TNeuron& Value) { CentersT0().SetNeuron(Index, Value); }
    TNeuron& Predicted(int Index) const { return ElectrodesT1().Neuron(Index); }
    void SetPredicted(int Index, TNeuron& Value) {
        if (Value.CellType() != TCellType::clOutput) throw Error(msg::kNotOutputCell);
        ElectrodesT1().SetNeuron(Index, Value);
    }
    // Weight of connection `center` of Electrodes T1 cell `electrode`.
    double Resistance(int electrode, int center) const;
    void SetResistance(int electrode, int center, double Value);

    // The lead field, [electrode][centre]: NumChan rows of NumCenters values, else nothing
    // happens. It becomes the weights into Electrodes T1; in the linear variant its
    // pseudo-inverse (getInvMatr, which also writes the exchange files) becomes the weights into
    // the T0 centres. Weights are written directly, momentum terms stay.
    void SetResistances(const TArray2D& Resists);
    // [centre][electrode]: the transpose of what SetResistances installed.
    TArray2D GetResistanceMatrix() const;
    // T1 centre layer: InWeight := Coeff, fresh random weights from the T0 centres and the bias.
    void InitCenterWeights(double Coeff);

    // Each Electrodes T0 cell k takes Value[k] as its input. A cell that cannot take its value
    // (none at its index in Value, or the cell refuses it) raises "Error Setting Input coord
    // 1:k"; the cells before it keep their new inputs.
    void SetInput(const TArray1D& Value);
    // SetInput, then the forward pass of the network.
    void Activate(const TArray1D& InputVec);
    using TNeuronalNet::Activate;
    // One time step of the centres: the T0 centres take the state of the T1 centres, then the T1
    // centres and Electrodes T1 are activated.
    void StepContext();

    // The error of the prediction against TargetVec (mean absolute error of Electrodes T1),
    // without learning.
    double Check(const TArray1D& TargetVec);
    // The same error, measured before one learning step of the T1 centre layer, whose rate is
    // CoefLearn x the largest relative output error, capped at CoefLearn.
    double Learn(const TArray1D& TargetVect);
    // One step of inverse learning (perceptron variant): a random centre state goes through the
    // lead field to the electrodes and back through Hidden IC to the T0 centres, which learn to
    // reproduce it. Returns the correlation between true and recovered centre state before the
    // step. The linear variant raises kLearnInvLinear before changing anything.
    double LearnInv() override;

    // Weights from the T0 into the T1 centres: element i x NumCenters + j (row i, column j) is the
    // weight from T0 centre j into T1 centre i.
    TArray1D GetWeights() const;
    // The same into Weights, resized to NumCenters x NumCenters (a run reads them after every
    // step); on a failure its content is undefined.
    void GetWeights(TArray1D& Weights) const;
    TArray2D GetWeights2D() const;

    // Electrodes T1 activations, one per cell.
    TArray1D GetPredictVec() const;
    // Each value in the general format with the user's separator, followed by ";": the
    // Electrodes T1 activations, the T1 centre activations, the Electrodes T0 inputs (S).
    std::string GetPredictStr() const;
    std::string GetCentersStr() const;
    std::string GetInputStr() const;
    // Error channel 0 of each Electrodes T1 cell, and their sum.
    TArray1D GetErrorTargets() const;
    double GetAvgErrorTargets() const;

  protected:
    // For a model that needs other parts before it knows its counts: an empty network (the
    // random generator reseeded) that BuildLayers then fills, once.
    explicit TVEXA(void* Owner);
    void BuildLayers(int NumCenters, int NumChannels, bool InvMatr);
    // For a reader that has taken a network from a file: the counts change, the layers stay as
    // read.
    void StoreCounts(int NumCenters, int NumChan) {
        fNumCenters = NumCenters;
        fNumChan = NumChan;
    }
    // For the same reader: the variant of the network it read (5 layers linear, 6 perceptron).
    void StoreVariant(bool InvMatr) { fflInvMatr = InvMatr; }

  private:
    // Nu := CoefLearn x MaxVarErr, or CoefLearn when that is not below it.
    double CappedRate(double MaxVarErr) const;

    int fNumChan = 0;
    int fNumCenters = 0;
    bool fflInvMatr = false;
    double fCoefLearn = 0.0;
    std::string fOutputDir;
};

}  // namespace vexa

/*
 * Builds the VEXA network on TNeuronalNet and runs it. BuildLayers adds the layers in the fixed
 * index order that the header's role accessors depend on. The count setters rebuild and reconnect
 * layers. SetResistances installs the lead field, and in the linear variant also its
 * pseudo-inverse. Learn adapts the T1 centres, while LearnInv trains Hidden IC and the T0 centres
 * of the perceptron variant. The forward pass, the learning methods and the read-outs reach layers
 * only through those accessors. The helpers in the anonymous namespace read activations and
 * weights and check connection counts before bulk writes.
 */
#include "brain/VEXA.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "brain/PseudoInverse.h"
#include "numerics/DelimitedText.h"
#include "numerics/NumberText.h"
#include "numerics/Random.h"
#include "numerics/Statistics.h"

namespace vexa {

namespace {

using enum TSettingItem;
using enum TActivationFunctionType;

// What the layers push to their cells once their own values are set.
constexpr TSetting kPushed{sAlfa, sNu, sMu, sNoise};

// Rate and weight scale of a layer grow with its cell count and shrink with its fan-in:
// Count ^ (1 / InputCount), taken once the layer is connected.
double FanScale(const TLayer& layer) {
    // InputCount is only meaningful after ConnectToLayer, so every caller computes the scale after
    // connecting the layer. For example, 8 cells with an InputCount of 3 give 8^(1/3) = 2.
    return std::pow(static_cast<double>(layer.NeuronCount()), 1.0 / layer.InputCount());
}

// One activation per cell, in index order; an empty layer gives an empty vector.
TArray1D Activations(const TLayer& layer) {
    TArray1D values(static_cast<std::size_t>(layer.NeuronCount()));
    for (int i = 0; i < layer.NeuronCount(); ++i)
        values[static_cast<std::size_t>(i)] = layer.Neuron(i).Activation();
    return values;
}

double WeightFrom(TNeuron& cell, const TNeuron& source) {
    // A missing connection raises with both cells named, rather than falling back to a default
    // weight.
    const std::optional<TConnect> c = cell.GetConnection(source);
    if (!c)
        throw Error(cell.Layer().Name() + " neuron " + std::to_string(cell.Index()) +
                    " has no connection from " + source.Layer().Name() + " neuron " +
                    std::to_string(source.Index()));
    return c->Weight();
}

// Copies the weights of a cell from cells 0 .. n - 1 of a layer when they are a single run of
// connections in that order, as the network connects its layers; false otherwise (the weights
// are then found one by one, the last connection from a cell winning).
bool CopyWeightRun(const TNeuron& cell, const TLayer& source, int n, double* to) {
    const TSourceRun* only = nullptr;
    for (const TSourceRun& run : cell.Connections().Runs()) {
        if (run.Layer != &source) continue;
        // A second run from the same layer means the weights are not one contiguous block, so the
        // caller must look them up one at a time.
        if (only != nullptr) return false;
        only = &run;
    }
    // The run must start at source cell 0 and cover exactly n cells. Only then does w[Start + j]
    // belong to source cell j, for j from 0 to n - 1.
    if (only == nullptr || only->First != 0 || only->Count != n) return false;
    const std::span<const double> w = cell.Weights();
    std::copy_n(w.begin() + only->Start, n, to);
    return true;
}

// Raises unless every cell [0, cells) of the layer has at least `connections` connections, so
// that writing a matrix into them cannot stop half way.
void CheckConnections(const TLayer& layer, int cells, int connections) {
    for (int i = 0; i < cells; ++i) {
        const TNeuron& cell = layer.Neuron(i);
        // The error reports the highest connection index the write would use.
        if (cell.ConnectionCount() < connections) throw ListIndexError(connections - 1);
    }
}

}  // namespace

// ---- construction ----

TVEXA::TVEXA(void* Owner) : TNeuronalNet(Owner) {}

TVEXA::TVEXA(void* Owner, int NumCenters, int NumChannels, bool InvMatr,
             [[maybe_unused]] int NumHidNeur)
    : TVEXA(Owner) {
    // NumHidNeur plays no part here: Hidden IC always gets 4 x NumChannels cells.
    BuildLayers(NumCenters, NumChannels, InvMatr);
}

void TVEXA::BuildLayers(int NumCenters, int NumChannels, bool InvMatr) {
    // A second call would stack a second set of layers on the first, so any existing layer or
    // subnet makes it raise.
    if (LayerCount() != 0 || SubnetCount() != 0) throw Error("The VEXA network is built already");
    fNumCenters = NumCenters;
    fNumChan = NumChannels;
    fflInvMatr = InvMatr;

    TLayer& manager = AddLayer(TLayerType::ManageL);
    manager.SetName("Manager Layer");
    manager.SetNu(0);
    manager.SetMu(0);
    // The single bias cell has linear activation and S 1.0. Hidden IC, the perceptron Centers T0
    // and Centers T1 all connect to it as their constant input.
    TNeuron& bias = manager.CreateNeuron();
    bias.SetCellType(TCellType::clManage);
    bias.SetName("Manager for Layer 3");
    bias.SetActivationFunction(afLinear);
    bias.SetS(1.0);
    bias.SetAlfa(1.0);
    bias.Spyke();

    // Nu and Mu are 0, so the input layer itself does not learn.
    TLayer& electrodesT0 = AddLayer(TLayerType::InputL);
    electrodesT0.SetActivationFunction(afLinear);
    electrodesT0.SetNu(0);
    electrodesT0.SetMu(0);
    electrodesT0.SetAlfa(1.0);
    electrodesT0.CreateNeurons(NumChannels);
    electrodesT0.SetName("Electrodes T0");

    TLayer* hidden = nullptr;
    // Hidden IC exists only in the perceptron variant. This is why Centers T0, Centers T1 and
    // Electrodes T1 sit one index lower in the linear variant.
    if (!InvMatr) {
        hidden = &AddLayer(TLayerType::HiddenL);
        hidden->SetActivationFunction(afHtanh);
        hidden->SetMu(0.3);
        hidden->SetAlfa(1.0);
        hidden->SetThresold(0);
        hidden->SetNoise(0);
        hidden->CreateNeurons(4 * NumChannels);
        hidden->SetName("Hidden IC");
        hidden->ConnectToLayer(electrodesT0);
        hidden->ConnectToLayer(manager);
        // Connect first, then scale, push the settings, set InWeight and draw the weights. For
        // example, with p = 2 the layer gets Nu 0.2 and InWeight 0.6.
        const double p = FanScale(*hidden);
        hidden->SetNu(0.1 * p);
        hidden->SetAllNeurons(kPushed);
        hidden->SetInWeight(0.3 * p);
        hidden->InitWeights();
    }

    TLayer& centersT0 = AddLayer(TLayerType::OutputL);
    centersT0.SetActivationFunction(afHtanh);
    centersT0.SetAlfa(1.0);
    centersT0.SetThresold(0);
    // In the linear variant Mu is 0, because these weights are the fixed pseudo-inverse and not
    // learned.
    centersT0.SetMu(InvMatr ? 0 : 0.3);
    centersT0.CreateNeurons(NumCenters);
    centersT0.SetName("Centers T0");
    if (InvMatr) {
        centersT0.ConnectToLayer(electrodesT0);
    } else {
        centersT0.ConnectToLayer(*hidden);
        centersT0.ConnectToLayer(manager);
    }
    // Centers T0 starts with Nu 0. LearnInv later sets its rate through CappedRate.
    centersT0.SetNu(0);
    centersT0.SetAllNeurons(kPushed);
    if (InvMatr) {
        // Its weights are the pseudo-inverse, installed with the lead field.
        centersT0.SetInWeight(0);
    } else {
        centersT0.SetInWeight(0.7 * FanScale(centersT0));
        centersT0.InitWeights();
    }
    centersT0.SetErrorFunctionType(TErrorFunctionType::efLinear);

    TLayer& centersT1 = AddLayer(TLayerType::HiddenL);
    centersT1.SetMu(0.3);
    centersT1.SetActivationFunction(afLinear);
    centersT1.SetAlfa(1.0);
    centersT1.SetThresold(0);
    centersT1.CreateNeurons(NumCenters);
    centersT1.SetName("Centers T1");
    centersT1.ConnectToLayer(centersT0);
    centersT1.ConnectToLayer(manager);
    // Centers T1 is the layer that Learn adapts. It gets Nu 0.1 x p and InWeight 0.7 x p, both
    // from its own fan-in scale.
    const double p = FanScale(centersT1);
    centersT1.SetNu(0.1 * p);
    centersT1.SetAllNeurons(kPushed);
    centersT1.SetInWeight(0.7 * p);
    centersT1.InitWeights();

    // Electrodes T1 gets no InitWeights, and its Nu and Mu are 0. Its weights come only from
    // SetResistances or SetResistance.
    TLayer& electrodesT1 = AddLayer(TLayerType::OutputL);
    electrodesT1.SetActivationFunction(afLinear);
    electrodesT1.SetNu(0);
    electrodesT1.SetMu(0);
    electrodesT1.SetAlfa(1.0);
    electrodesT1.CreateNeurons(NumChannels);
    electrodesT1.SetName("Electrodes T1");
    electrodesT1.ConnectToLayer(centersT1);
    electrodesT1.SetErrorFunctionType(TErrorFunctionType::efLinear);

    // The subnet's Nu is 0.01 x NumCenters / ((NumCenters + NumChannels) / 2). For example, 10
    // centres and 30 channels give 0.1 / 20 = 0.005. A zero denominator raises kInvalidOp when the
    // numerator is also 0, and kZeroDivide otherwise.
    const double numerator = 0.01 * NumCenters;
    const double denominator = (NumCenters + NumChannels) / 2.0;
    if (denominator == 0) throw MathError(numerator == 0 ? msg::kInvalidOp : msg::kZeroDivide);
    TSubnet& inputs = AddSubnet();
    inputs.SetName("Inputs");
    inputs.SetNu(numerator / denominator);
    inputs.SetMu(0.3);
    // Every layer, the Manager Layer included, joins the "Inputs" subnet.
    for (int i = 0; i < LayerCount(); ++i)
        inputs.AddLayer(Layer(i));
}

// ---- counts ----

void TVEXA::SetNumCenters(int Value) {
    // Only the two centre layers are rebuilt. Their new connections get no InitWeights, and the
    // lead field has to be installed again through SetResistances.
    if (Value == fNumCenters) return;
    TLayer& manager = ManagerLayer();
    TLayer& centersT0 = CentersT0();
    TLayer& centersT1 = CentersT1();
    centersT0.ClearNeurons();
    centersT0.CreateNeurons(Value);
    if (fflInvMatr) {
        centersT0.ConnectToLayer(ElectrodesT0());
    } else {
        centersT0.ConnectToLayer(HiddenIC());
        centersT0.ConnectToLayer(manager);
    }
    centersT1.ClearNeurons();
    centersT1.CreateNeurons(Value);
    centersT1.ConnectToLayer(centersT0);
    centersT1.ConnectToLayer(manager);
    ElectrodesT1().ConnectToLayer(centersT1);
    fNumCenters = Value;
}

void TVEXA::SetNumChan(int Value) {
    if (Value == fNumChan) return;
    TLayer& manager = ManagerLayer();
    TLayer& electrodesT0 = ElectrodesT0();
    electrodesT0.ClearNeurons();
    electrodesT0.CreateNeurons(Value);
    // Layer(2) is the layer that reads Electrodes T0 in both variants, so this index is the same
    // whichever variant was built.
    TLayer& reader = Layer(2);  // Hidden IC, or the T0 centres of the linear variant
    reader.ConnectToLayer(electrodesT0);
    reader.ConnectToLayer(manager);
    if (!fflInvMatr) {
        CentersT0().ConnectToLayer(reader);
        CentersT0().ConnectToLayer(manager);
    }
    TLayer& electrodesT1 = ElectrodesT1();
    // Electrodes T1 is rebuilt and reconnected to Centers T1, so its lead-field weights are lost
    // until SetResistances runs again.
    electrodesT1.ClearNeurons();
    electrodesT1.CreateNeurons(Value);
    electrodesT1.ConnectToLayer(CentersT1());
    fNumChan = Value;
}

// ---- parameters and single weights ----

double TVEXA::Nu() const {
    return CentersT1().Nu();
}

void TVEXA::SetNu(double Value) {
    TLayer& layer = CentersT1();
    layer.SetNu(Value);
    // Only Nu is pushed to the cells, so their other settings stay unchanged.
    layer.SetAllNeurons({sNu});
}

double TVEXA::Mu() const {
    return CentersT1().Mu();
}

void TVEXA::SetMu(double Value) {
    TLayer& layer = CentersT1();
    layer.SetMu(Value);
    layer.SetAllNeurons({sMu});
}

TLayer& TVEXA::HiddenIC() const {
    if (fflInvMatr) throw Error("The linear VEXA network has no hidden layer");
    // In the perceptron variant, index 2 holds Hidden IC.
    return Layer(2);
}

double TVEXA::Resistance(int electrode, int center) const {
    // center is a connection position, not a lookup by source cell; GetResistanceMatrix is the one
    // that maps by source index.
    return ElectrodesT1().Neuron(electrode).Connection(center).Weight();
}

void TVEXA::SetResistance(int electrode, int center, double Value) {
    ElectrodesT1().Neuron(electrode).Connection(center).SetWeight(Value);
}

double TVEXA::CappedRate(double MaxVarErr) const {
    // For example, with CoefLearn 0.5, a MaxVarErr of 0.4 gives 0.2, while 3 gives 1.5, which is
    // capped at 0.5. With the default CoefLearn of 0, the rate is always 0.
    const double rate = MaxVarErr * fCoefLearn;
    return rate >= fCoefLearn ? fCoefLearn : rate;
}

// ---- lead field ----

void TVEXA::SetResistances(const TArray2D& Resists) {
    // A lead field of the wrong shape returns without any effect. It needs NumChan rows, each with
    // NumCenters values.
    if (Resists.size() != static_cast<std::size_t>(fNumChan)) return;
    for (const TArray1D& row : Resists)
        if (row.size() != static_cast<std::size_t>(fNumCenters)) return;
    TLayer& electrodesT1 = ElectrodesT1();
    // Both checks run before getInvMatr writes its files and before any weight changes.
    CheckConnections(electrodesT1, fNumChan, fNumCenters);
    if (fflInvMatr) CheckConnections(CentersT0(), fNumCenters, fNumChan);

    if (fflInvMatr) {
        // The pseudo-inverse is computed before any weight is written, so a failure leaves all
        // weights unchanged. Its row c holds the NumChan weights of T0 centre c, stored in weight
        // positions 0 to NumChan - 1.
        const TArray2D inverse = getInvMatr(Resists, fOutputDir);  // [centre][electrode]
        TLayer& centersT0 = CentersT0();
        for (int c = 0; c < fNumCenters; ++c) {
            const TArray1D& row = inverse[static_cast<std::size_t>(c)];
            const std::span<double> w = centersT0.Neuron(c).Weights();
            for (int e = 0; e < fNumChan; ++e)
                w[static_cast<std::size_t>(e)] = row[static_cast<std::size_t>(e)];
        }
    }
    // Electrode e's weight at position c receives Resists[e][c], so the lead field lands row by
    // row on the Electrodes T1 cells.
    for (int e = 0; e < fNumChan; ++e) {
        const TArray1D& row = Resists[static_cast<std::size_t>(e)];
        const std::span<double> w = electrodesT1.Neuron(e).Weights();
        for (int c = 0; c < fNumCenters; ++c)
            w[static_cast<std::size_t>(c)] = row[static_cast<std::size_t>(c)];
    }
}

TArray2D TVEXA::GetResistanceMatrix() const {
    // Negative counts are clamped to 0. Each connection is mapped by the index of its source cell,
    // not by its position.
    const int centres = std::max(fNumCenters, 0);
    const int channels = std::max(fNumChan, 0);
    TArray2D r(static_cast<std::size_t>(centres), TArray1D(static_cast<std::size_t>(channels)));
    const TLayer& electrodesT1 = ElectrodesT1();
    for (int e = 0; e < electrodesT1.NeuronCount(); ++e) {
        const TNeuron& cell = electrodesT1.Neuron(e);
        const std::span<const double> w = cell.Weights();
        for (int k = 0; k < cell.ConnectionCount(); ++k) {
            const int centre = cell.Connections().Source(k).Index;
            // A source or cell index beyond the stored counts raises. For example, with NumCenters
            // 3, a connection from centre 3 raises ListIndexError(3).
            if (centre >= centres) throw ListIndexError(centre);
            if (e >= channels) throw ListIndexError(e);
            r[static_cast<std::size_t>(centre)][static_cast<std::size_t>(e)] =
                w[static_cast<std::size_t>(k)];
        }
    }
    return r;
}

void TVEXA::InitCenterWeights(double Coeff) {
    TLayer& layer = CentersT1();
    // InWeight must be set before InitWeights, which draws the new random weights.
    layer.SetInWeight(Coeff);
    layer.InitWeights();
}

// ---- forward pass ----

void TVEXA::SetInput(const TArray1D& Value) {
    const TLayer& layer = ElectrodesT0();
    // The loop runs over the layer's cells, not over Value, so extra values are ignored. With 4
    // cells and 3 values, cells 0 to 2 take their inputs and cell 3 raises.
    for (int k = 0; k < layer.NeuronCount(); ++k) {
        TNeuron& cell = layer.Neuron(k);
        bool taken = k < static_cast<int>(Value.size()) && cell.CellType() == TCellType::clInput;
        if (taken) {
            try {
                cell.SetInput(Value[static_cast<std::size_t>(k)]);
            } catch (const std::exception&) {
                // An exception from the cell is replaced by the coordinate message below.
                taken = false;
            }
        }
        if (!taken) {
            const TNeuronCoord c = cell.GetCoord();
            throw Error(msg::kSettingInput + std::to_string(c.LayerIdx) + ":" +
                        std::to_string(c.NeuronIdx));
        }
    }
}

void TVEXA::Activate(const TArray1D& InputVec) {
    SetInput(InputVec);
    TNeuronalNet::Activate();
}

void TVEXA::StepContext() {
    const TLayer& centersT0 = CentersT0();
    TLayer& centersT1 = CentersT1();
    // T0 centre i takes the S of T1 centre i and fires. Then only Centers T1 and Electrodes T1 are
    // activated, so Electrodes T0 and any Hidden IC keep their earlier state.
    for (int i = 0; i < fNumCenters; ++i) {
        TNeuron& cell = centersT0.Neuron(i);
        cell.SetS(centersT1.Neuron(i).S());
        cell.Spyke();
    }
    centersT1.Activate();
    ElectrodesT1().Activate();
}

// ---- learning ----

double TVEXA::Check(const TArray1D& TargetVec) {
    TLayer& electrodesT1 = ElectrodesT1();
    // The error sums of Electrodes T1 and Centers T1 are cleared before the targets are set and
    // the error is sent back once. No weight changes.
    electrodesT1.InitSigma();
    CentersT1().InitSigma();
    SetTarget(electrodesT1, TargetVec);
    electrodesT1.SendBackSigma();
    return electrodesT1.GetSigma();
}

double TVEXA::Learn(const TArray1D& TargetVect) {
    TLayer& electrodesT1 = ElectrodesT1();
    TLayer& centersT1 = CentersT1();
    electrodesT1.InitSigma();
    centersT1.InitSigma();
    SetTarget(electrodesT1, TargetVect);
    electrodesT1.SendBackSigma();
    // Only in the linear variant does Centers T1 pass its error on to the layers it reads.
    if (fflInvMatr) centersT1.SendBackSigma();
    const double m = electrodesT1.GetMaxVarErr();
    const double s = electrodesT1.GetSigma();
    // The rate comes from the largest output error of this step and is pushed to the cells before
    // Learn uses it. s was read before Learn, so it describes the state before the step.
    centersT1.SetNu(CappedRate(m));
    centersT1.SetAllNeurons({sNu});
    centersT1.Learn();
    return s;
}

double TVEXA::LearnInv() {
    if (fflInvMatr) throw Error(msg::kLearnInvLinear);
    TLayer& hidden = HiddenIC();
    TLayer& centersT0 = CentersT0();
    TLayer& centersT1 = CentersT1();

    RandomGenerator& random = GlobalRandom();
    for (const auto& cell : centersT1.Neurons()) {
        // Each T1 centre gets S = 2r - 1 from the process-wide generator. The lead field then
        // carries this state to Electrodes T1.
        cell->SetS(random.Random() * 2 - 1);
        cell->Spyke();
    }
    ElectrodesT1().Activate();
    // The predicted potentials become the input. Only Hidden IC and Centers T0 are activated, not
    // the whole network.
    SetInput(GetPredictVec());
    hidden.Activate();
    centersT0.Activate();

    // The random state is copied here, and the correlation is measured before any weight changes.
    const TArray1D truth = centersT1.GetS();
    const double r = Correl(0, 0, fNumCenters, truth, centersT0.GetS());

    centersT0.InitSigma();
    hidden.InitSigma();
    for (int i = 0; i < centersT0.NeuronCount(); ++i)
        centersT0.Neuron(i).SetD(centersT1.Neuron(i).S());
    centersT0.SendBackSigma();

    const double nu = CappedRate(centersT0.GetMaxVarErr());
    // The T1 centres' Nu is set to the same rate, although only Centers T0 and Hidden IC learn in
    // this step.
    centersT1.SetNu(nu);
    centersT1.SetAllNeurons({sNu});
    centersT0.SetNu(nu);
    centersT0.SetAllNeurons({sNu});

    centersT0.Learn();
    hidden.Learn();
    return r;
}

// ---- read-outs ----

TArray1D TVEXA::GetWeights() const {
    TArray1D w;
    GetWeights(w);
    return w;
}

void TVEXA::GetWeights(TArray1D& Weights) const {
    const TLayer& centersT0 = CentersT0();
    const TLayer& centersT1 = CentersT1();
    const int n = std::max(fNumCenters, 0);
    const auto size = static_cast<std::size_t>(n);
    // Row i holds the weights into T1 centre i. For example, with n = 3, element 1 x 3 + 2 = 5 is
    // the weight from T0 centre 2 into T1 centre 1.
    Weights.resize(size * size);
    for (int i = 0; i < n; ++i) {
        TNeuron& cell = centersT1.Neuron(i);
        double* row = Weights.data() + static_cast<std::size_t>(i) * size;
        // The copy of one contiguous run is the fast path. Otherwise each weight is looked up by
        // its source cell, and a missing connection raises.
        if (CopyWeightRun(cell, centersT0, n, row)) continue;
        for (int j = 0; j < n; ++j)
            row[j] = WeightFrom(cell, centersT0.Neuron(j));
    }
}

TArray2D TVEXA::GetWeights2D() const {
    const TArray1D flat = GetWeights();
    const auto n = static_cast<std::size_t>(std::max(fNumCenters, 0));
    TArray2D w(n);
    // The flat vector is cut into n rows of n values in the same row-major order.
    for (std::size_t i = 0; i < n; ++i)
        w[i].assign(flat.begin() + static_cast<std::ptrdiff_t>(i * n),
                    flat.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
    return w;
}

TArray1D TVEXA::GetPredictVec() const {
    return Activations(ElectrodesT1());
}

std::string TVEXA::GetPredictStr() const {
    return JoinTerminated(GetPredictVec(), ';');
}

std::string TVEXA::GetCentersStr() const {
    return JoinTerminated(Activations(CentersT1()), ';');
}

std::string TVEXA::GetInputStr() const {
    return JoinTerminated(ElectrodesT0().GetS(), ';');
}

TArray1D TVEXA::GetErrorTargets() const {
    const TLayer& layer = ElectrodesT1();
    TArray1D errors(static_cast<std::size_t>(layer.NeuronCount()));
    for (int i = 0; i < layer.NeuronCount(); ++i)
        errors[static_cast<std::size_t>(i)] = layer.Neuron(i).GetSigma(0);
    return errors;
}

double TVEXA::GetAvgErrorTargets() const {
    double sum = 0;
    for (const double e : GetErrorTargets())
        sum += e;
    return sum;
}

}  // namespace vexa

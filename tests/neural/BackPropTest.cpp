/*
 * Tests how a TNeuronalNet passes output error back: the error functions of output cells, scaling
 * by the derivative, per-subnet error channels, the rate ceiling for large errors, layer error
 * measures and target loading. Small nets are built with AddLayer, CreateNeurons, ConnectToLayer
 * and AddSubnet; the number of subnets sets how many sigma channels each cell has, and a cell
 * takes its own error only in the channels of subnets that contain it. The later tests run the
 * same net twice, once by layer passes and once cell by cell, and compare every rate, sigma and
 * weight bit for bit, including after a pass that throws partway.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;
using enum TActivationFunctionType;
using enum TErrorFunctionType;

// One input cell feeding an output layer through weight 1, everything in one subnet.
class OutputCellTest : public ::testing::Test {
  protected:
    // One subnet covering both layers gives each cell a single error channel, channel 0.
    void SetUp() override {
        input = &net.AddLayer(InputL);
        input->CreateNeuron();
        out = &net.AddLayer(OutputL);
        out->CreateNeurons(2);
        out->ConnectToLayer(*input);
        TSubnet& subnet = net.AddSubnet();
        subnet.AddLayer(*input);
        subnet.AddLayer(*out);
        cell = &out->Neuron(0);
        cell->Weights()[0] = 1;
        // The other cell's error is 0 under every error function.
        out->Neuron(1).Weights()[0] = 1;
        out->Neuron(1).SetStoredActivation(0.5);
        out->Neuron(1).SetD(0.5);
    }

    // Gives the cell activation A (derivative 1) and target D, then passes the layer back.
    double ErrorFor(TErrorFunctionType f, double D, double A) {
        out->SetErrorFunctionType(f);
        cell->SetStoredActivation(A);
        cell->SetDerivate(1);
        cell->SetD(D);
        // Clears the layer's channels, so each case in a loop starts from zero and not from the
        // sum of earlier cases.
        out->InitSigma();
        out->SendBackSigma();
        // With derivative 1, channel 0 holds the raw error of the chosen function.
        return cell->GetSigma(0);
    }

    TNeuronalNet net;
    TLayer* input = nullptr;
    TLayer* out = nullptr;
    TNeuron* cell = nullptr;
};

struct ErrorCase {
    TErrorFunctionType f;
    double D, A, e;
};

TEST_F(OutputCellTest, ErrorFunctions) {
    // Linear is D - A, and square keeps the sign of D - A, so D 0 with A 0.75 gives -0.5625.
    // Logistic matches -D log10 A + (1 - D) log10(1 - A): D 1 with A 0.1 gives 1, and D 0 with A
    // 0.9 gives -1.
    const ErrorCase cases[] = {
        {efLinear, 1, 0.75, 0.25},    {efSquare, 1, 0.75, 0.0625}, {efLinear, 0, 0.75, -0.75},
        {efSquare, 0, 0.75, -0.5625}, {efLogistic, 1, 0.1, 1.0},   {efLogistic, 0, 0.9, -1.0},
        {efLogistic, 0.5, 0.5, 0.0},  // -0.5 log10(0.5) + 0.5 log10(0.5)
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.f)) + " D " + std::to_string(c.D));
        EXPECT_NEAR(ErrorFor(c.f, c.D, c.A), c.e, 1e-15);
    }
}

// Activations of 0, 1 or outside that interval put a zero or negative argument into the logarithm,
// so a MathError must be thrown.
TEST_F(OutputCellTest, LogisticErrorAtTheBoundsRaises) {
    const double bad[] = {0, 1, -0.1, 1.5};
    for (const double a : bad) {
        SCOPED_TRACE(a);
        EXPECT_THROW(ErrorFor(efLogistic, 1, a), MathError);
    }
    // With D 0 and A 1, the test requires the zero-divide message in particular.
    try {
        ErrorFor(efLogistic, 0, 1);
        ADD_FAILURE() << "no fault";
    } catch (const MathError& e) {
        EXPECT_STREQ(e.what(), msg::kZeroDivide);
    }
}

// Cell: (1 - 0.75) times the derivative 0.1875 gives 0.046875. Other cell: (0.25 - 0.5) times 2
// gives -0.5. Source: 0.046875 * 2 + (-0.5) * (-4) = 2.09375.
TEST_F(OutputCellTest, ErrorIsScaledByTheDerivativeAndPassedToTheSource) {
    out->SetErrorFunctionType(efLinear);
    cell->SetStoredActivation(0.75);
    cell->SetDerivate(1 * 0.75 * (1 - 0.75));  // afSigmoid, Alfa 1
    cell->SetD(1);
    out->Neuron(1).SetStoredActivation(0.5);
    out->Neuron(1).SetDerivate(2);
    out->Neuron(1).SetD(0.25);
    cell->Weights()[0] = 2;
    out->Neuron(1).Weights()[0] = -4;
    out->SendBackSigma();
    EXPECT_DOUBLE_EQ(cell->GetSigma(0), 0.046875);
    EXPECT_DOUBLE_EQ(out->Neuron(1).GetSigma(0), -0.5);
    // The source collects error x weight over all its readers.
    EXPECT_DOUBLE_EQ(input->Neuron(0).GetSigma(0), 0.046875 * 2 + -0.5 * -4);
}

TEST_F(OutputCellTest, AZeroChannelPassesNothingBack) {
    // Not even 0 x weight: a -0 stays -0 and an infinite weight stays unread.
    for (const double weight : {1.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(weight);
        cell->Weights()[0] = weight;
        cell->SetD(0.5);
        cell->SetStoredActivation(0.5);
        cell->SetDerivate(1);
        // -0 is used because -0 + (+0) gives +0, so any addition at all would clear the sign bit.
        input->Neuron(0).SetSigma(0, -0.0);
        out->SendBackSigma();
        EXPECT_TRUE(std::signbit(input->Neuron(0).GetSigma(0)));
        // The cell's own pass must skip the zero channel just as the layer pass does.
        cell->SendBackSigma();  // the cell on its own
        EXPECT_TRUE(std::signbit(input->Neuron(0).GetSigma(0)));
        EXPECT_EQ(input->Neuron(0).GetSigma(0), 0);
    }
}

TEST_F(OutputCellTest, OnlyTheChannelsOfTheCellsSubnetsGetTheError) {
    // Adding a subnet after SetUp gives every cell a channel 1, even though this subnet holds no
    // cells.
    TSubnet& second = net.AddSubnet();  // the cell is not in it
    cell->SetSigma(1, 0.125);
    cell->SetDerivate(1);
    cell->SetD(1);
    cell->SetStoredActivation(0.5);
    out->SendBackSigma();
    // Target 1 minus activation 0.5 enters channel 0 only.
    EXPECT_EQ(cell->GetSigma(0), 0.5);
    EXPECT_EQ(cell->GetSigma(1), 0.125);  // kept, multiplied by the derivative, passed on
    // Channel 1 reaches the source through weight 1 unchanged.
    EXPECT_EQ(input->Neuron(0).GetSigma(1), 0.125);
    EXPECT_EQ(second.NeuronCount(), 0);
}

TEST(SigmaTest, IndexOutOfBoundRaises) {
    TNeuronalNet net;
    TNeuron& cell = net.AddLayer(HiddenL).CreateNeuron();
    net.AddSubnet();
    // One subnet means one channel, so index 0 is valid and index 1 raises.
    EXPECT_NO_THROW(cell.SetSigma(0, 1));
    try {
        cell.GetSigma(1);
        ADD_FAILURE() << "no raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Index of sigma in neuron out of bound! ");
    }
}

TEST(TargetTest, TargetsGoToOutputCellsOnly) {
    TNeuronalNet net;
    TLayer& hidden = net.AddLayer(HiddenL);
    hidden.CreateNeurons(4);
    TLayer& out = net.AddLayer(OutputL);
    out.CreateNeurons(4);
    // Five values for four cells are accepted, and cells 0 to 3 take the first four.
    net.SetTarget(out, {1, 2, 3, 4, 5});
    EXPECT_EQ(out.Neuron(3).D(), 4);
    const char* shortOrWrong =
        "(Proc SetInput) Нельзя загружать выходные данные не в выходной слой, или выходной "
        "ывектор слишком большой";
    try {
        net.SetTarget(out, {9, 9, 9});
        ADD_FAILURE() << "no raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), shortOrWrong);
    }
    // The failed short vector wrote nothing; the length check comes before any target is written.
    EXPECT_EQ(out.Neuron(0).D(), 1);
    EXPECT_THROW(net.SetTarget(hidden, {1, 2, 3, 4}), Error);
    // A cell re-typed inside an output layer stops the loop at its turn.
    out.Neuron(2).SetCellType(clHidden);
    try {
        net.SetTarget(out, {7, 7, 7, 7});
        ADD_FAILURE() << "no raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Попытка записать целевое значение в  не выходной нейрон");
    }
    // Cells are written in order until the re-typed one, so cell 1 took 7 and cell 3 kept 4.
    EXPECT_EQ(out.Neuron(1).D(), 7);
    EXPECT_EQ(out.Neuron(3).D(), 4);
    out.SetErrorFunctionType(efSquare);
    EXPECT_EQ(out.Neuron(0).ErrorFunctionType(), efSquare);
    EXPECT_EQ(out.Neuron(2).ErrorFunctionType(), efLinear);  // not an output cell any more
}

// An output layer of `cells` cells, each reading `sources` hidden cells through weight 1, all
// derivatives 1, the output layer's Nu 0.1.
struct CeilingNet {
    TNeuronalNet net;
    TLayer* hidden;
    TLayer* out;
    CeilingNet(int cells, int sources) {
        hidden = &net.AddLayer(HiddenL);
        hidden->CreateNeurons(sources);
        out = &net.AddLayer(OutputL);
        out->CreateNeurons(cells);
        out->ConnectToLayer(*hidden);
        out->SetNu(0.1);
        // Pushes the layer's rate of 0.1 down to every cell.
        out->SetAllNeurons({TSettingItem::sNu});
        TSubnet& s = net.AddSubnet();
        s.AddLayer(*hidden);
        s.AddLayer(*out);
        // Derivative 1 and weight 1 make each source receive a cell's error unchanged.
        for (const auto& c : out->Neurons()) {
            c->SetDerivate(1);
            for (double& w : c->Weights())
                w = 1;
        }
    }
};

TEST(ErrorCeilingTest, ErrorOfAThousandHalvesTheLayerRatePerConnection) {
    struct Case {
        double error;
        int sources;
        double nu;
    };
    // Exactly 1000 halves the rate, one step below 1000 does not, and -5000 leaves it alone, so
    // the bound is signed. Three sources mean three halvings: 0.1 / 8.
    const Case cases[] = {
        {1000, 1, 0.05},
        {std::nextafter(1000.0, 0.0), 1, 0.1},
        {-5000, 1, 0.1},
        {1000, 3, 0.1 / 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CeilingNet n(2, c.sources);
        n.out->Neuron(0).SetD(c.error);
        n.out->SendBackSigma();
        EXPECT_EQ(n.out->Nu(), c.nu);
        EXPECT_EQ(n.out->Neuron(1).Nu(), c.nu);  // pushed to every cell of the layer
        EXPECT_EQ(n.hidden->Nu(), n.net.Nu());   // the source layer keeps its rate
        EXPECT_EQ(n.hidden->Neuron(0).GetSigma(0), c.error);
    }
}

// Sending 1000 through weight 0.5 halves the layer rate and adds 500 to the source's existing 1,
// giving 501.
TEST(ErrorCeilingTest, SingleConnectionHalvesBeforeItAdds) {
    CeilingNet n(1, 1);
    TConnect c = n.out->Neuron(0).Connection(0);
    c.SetWeight(0.5);
    n.hidden->Neuron(0).SetSigma(0, 1);
    c.SendSigma(0, 1000);
    EXPECT_EQ(n.out->Nu(), 0.05);
    EXPECT_EQ(n.out->Neuron(0).Nu(), 0.05);
    EXPECT_EQ(n.hidden->Neuron(0).GetSigma(0), 501);
    try {
        // One subnet gives only channel 0, so channel 3 raises.
        c.SendSigma(3, 1);  // no such channel
        ADD_FAILURE() << "no raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Error Sending back Error in proc SendSigma");
    }
}

TEST(ErrorMeasureTest, SigmaAndMaxVarErr) {
    TNeuronalNet net;
    net.AddSubnet();
    net.AddSubnet();
    TLayer& hidden = net.AddLayer(HiddenL);
    hidden.CreateNeurons(2);
    hidden.Neuron(0).SetSigma(0, 0.5);
    hidden.Neuron(0).SetSigma(1, -0.3);
    hidden.Neuron(1).SetSigma(1, -0.6);
    hidden.Neuron(0).SetStoredActivation(1);
    hidden.Neuron(1).SetStoredActivation(2);
    // Per-cell sigma is the sum over channels: 0.5 - 0.3 = 0.2 and -0.6.
    EXPECT_EQ(hidden.GetSigmas(), (TArray1D{0.5 + -0.3, -0.6}));
    // 0.4 is (|0.2| + |-0.6|) / 2.
    EXPECT_DOUBLE_EQ(hidden.GetSigma(), 0.4);
    // Hidden cells are compared against their activation: 0.2 / 1 and 0.6 / 2, so the maximum is
    // 0.3.
    EXPECT_DOUBLE_EQ(hidden.GetMaxVarErr(), 0.3);

    TLayer& out = net.AddLayer(OutputL);
    out.CreateNeurons(2);
    out.Neuron(0).SetSigma(0, 2e-5);
    out.Neuron(1).SetSigma(0, -3e-5);
    // Output cells are compared against their target: 2e-5 / 1e-5 = 2 and 3e-5 / 1e-5 = 3.
    EXPECT_DOUBLE_EQ(out.GetMaxVarErr(), 3);  // targets 0 count as 1e-5
    out.Neuron(1).SetD(-6e-5);
    // Now 3e-5 / 6e-5 = 0.5, so cell 0's 2 is the maximum.
    EXPECT_DOUBLE_EQ(out.GetMaxVarErr(), 2);

    TLayer& empty = net.AddLayer(HiddenL);
    EXPECT_EQ(empty.GetMaxVarErr(), 0);
    EXPECT_THROW(empty.GetSigma(), MathError);  // 0 / 0
}

TEST(ErrorMeasureTest, ClearingErrors) {
    TNeuronalNet net;
    net.AddSubnet();
    net.AddSubnet();
    TLayer& a = net.AddLayer(HiddenL);
    TLayer& b = net.AddLayer(HiddenL);
    a.CreateNeurons(2);
    b.CreateNeuron();
    a.Neuron(1).SetSigma(1, 3);
    b.Neuron(0).SetSigma(0, 3);
    // A layer's InitSigma clears only that layer; the net's version below clears all layers.
    a.InitSigma();
    EXPECT_EQ(a.Neuron(1).GetSigma(1), 0);
    EXPECT_EQ(b.Neuron(0).GetSigma(0), 3);
    net.InitSigma();
    EXPECT_EQ(b.Neuron(0).GetSigma(0), 0);
}

TEST(SameLayerTest, AReaderAddsToAnErrorAlreadyPassedOn) {
    // Cell 1 reads cell 0 of its own layer; cell 0 reads the input.
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    input.CreateNeuron();
    TLayer& hidden = net.AddLayer(HiddenL);
    hidden.CreateNeurons(2);
    net.AddSubnet();
    TNeuron& first = hidden.Neuron(0);
    TNeuron& second = hidden.Neuron(1);
    first.Connect(input.Neuron(0), false).SetWeight(1);
    second.Connect(first, false).SetWeight(10);
    first.SetDerivate(1);
    second.SetDerivate(1);
    first.SetSigma(0, 1);
    second.SetSigma(0, 2);
    hidden.SendBackSigma();
    EXPECT_EQ(input.Neuron(0).GetSigma(0), 1);
    // Cell 0 passes its 1 first; cell 1 then adds 2 * 10 to cell 0, so the input never sees the
    // 20.
    EXPECT_EQ(first.GetSigma(0), 21);  // arrived after it had passed its error on
}

// A network with several cells reading the same sources, two error channels, zero channels
// and errors above the ceiling: the layer passes (grouped) must give exactly what the cells
// give one by one.
struct MixedNet {
    TNeuronalNet net;
    TLayer *bias, *input, *hidden, *out;

    MixedNet() {
        // A fixed seed gives both instances in a test identical random weights, which the first
        // bit comparison checks.
        GlobalRandom().Seed(5);
        net.AddSubnet();
        net.AddSubnet();
        bias = &net.AddLayer(ManageL);
        bias->CreateNeuron();
        input = &net.AddLayer(InputL);
        input->CreateNeurons(6);
        hidden = &net.AddLayer(HiddenL);
        hidden->SetActivationFunction(afHtanh);
        hidden->CreateNeurons(11);
        hidden->ConnectToLayer(*input);
        hidden->ConnectToLayer(*bias);
        out = &net.AddLayer(OutputL);
        out->SetActivationFunction(afSigmoid);
        out->CreateNeurons(5);
        out->ConnectToLayer(*hidden);
        // The last output cell reads one more source: it forms a group of its own.
        out->Neuron(4).Connect(bias->Neuron(0), false);
        // Subnet 0 covers all four layers, while subnet 1 holds only the even hidden cells and
        // output cells 1 and 2, so the other cells carry a zero second channel.
        for (int i = 0; i < 4; ++i)
            net.Subnet(0).AddLayer(net.Layer(i));
        for (int i = 0; i < 11; i += 2)
            net.Subnet(1).AddNeuron(hidden->Neuron(i));
        net.Subnet(1).AddNeuron(out->Neuron(1));
        net.Subnet(1).AddNeuron(out->Neuron(2));
        hidden->SetInWeight(0.8);
        out->SetInWeight(0.9);
        hidden->SetNoise(0.01);
        hidden->SetMu(0.3);
        hidden->SetAllNeurons({TSettingItem::sAFType, TSettingItem::sInWeight, TSettingItem::sNoise,
                               TSettingItem::sMu});
        out->SetAllNeurons({TSettingItem::sAFType, TSettingItem::sInWeight});
        for (int i = 0; i < 6; ++i)
            input->Neuron(i).SetInput(0.3 * i - 0.7);
        net.Activate();
        // A target of 1e5 on cell 2 gives an error far above the 1000 ceiling.
        const double targets[] = {0.9, 0.1, 1e5, 0.4, 0.7};
        for (int i = 0; i < 5; ++i)
            out->Neuron(i).SetD(targets[i]);
        out->Neuron(3).SetD(out->Neuron(3).StoredActivation());  // error exactly 0
    }

    // Flattens every rate, sigma channel, weight, momentum and delta in a fixed order, so two nets
    // compare entry by entry.
    std::vector<double> State() const {
        std::vector<double> s;
        for (const auto& layer : net.Layers()) {
            s.push_back(layer->Nu());
            for (const auto& cell : layer->Neurons()) {
                s.push_back(cell->Nu());
                s.insert(s.end(), cell->Sigmas().begin(), cell->Sigmas().end());
                const TConnectionList& c = cell->Connections();
                s.insert(s.end(), c.Weights().begin(), c.Weights().end());
                s.insert(s.end(), c.MomentWs().begin(), c.MomentWs().end());
                s.insert(s.end(), c.DeltaWs().begin(), c.DeltaWs().end());
            }
        }
        return s;
    }
};

// Compares bit patterns, so -0 against 0 or differing NaNs count as mismatches, and ASSERT stops
// at the first one.
void ExpectSameBits(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i]))
            << "entry " << i << ": " << a[i] << " vs " << b[i];
}

TEST(LayerPassTest, LayerPassesEqualCellByCell) {
    MixedNet grouped, single;
    ExpectSameBits(grouped.State(), single.State());
    grouped.out->SendBackSigma();
    grouped.hidden->SendBackSigma();
    for (const auto& cell : single.out->Neurons())
        cell->SendBackSigma();
    for (const auto& cell : single.hidden->Neurons())
        cell->SendBackSigma();
    EXPECT_LT(grouped.out->Nu(), grouped.net.Nu());  // the ceiling was reached
    EXPECT_NE(grouped.input->Neuron(2).GetSigma(1), 0);
    ExpectSameBits(grouped.State(), single.State());

    // The same seed before both learning runs, and then an equal next draw, shows both runs
    // consumed the same random numbers.
    GlobalRandom().Seed(99);
    grouped.hidden->Learn();
    grouped.out->Learn();
    const double nextGrouped = GlobalRandom().Random();
    GlobalRandom().Seed(99);
    for (const auto& cell : single.hidden->Neurons())
        cell->learn();
    for (const auto& cell : single.out->Neurons())
        cell->learn();
    EXPECT_EQ(GlobalRandom().Random(), nextGrouped);
    ExpectSameBits(grouped.State(), single.State());
}

TEST(LayerPassTest, NetworkPassClearsAndVisitsEveryLayer) {
    MixedNet grouped, single;
    grouped.hidden->Neuron(0).SetSigma(0, 123);  // cleared first
    // Must clear the planted 123 and then pass layers from last to first, as the loop below does
    // by hand.
    grouped.net.BackPropError();
    for (int i = 3; i >= 0; --i)
        for (const auto& cell : single.net.Layer(i).Neurons())
            cell->SendBackSigma();
    ExpectSameBits(grouped.State(), single.State());
    // Input and bias layers are still visited, and each counter reaches 1.
    EXPECT_EQ(grouped.input->NumStatLearn(), 1);
    EXPECT_EQ(grouped.bias->NumStatLearn(), 1);
}

// Cells 0..2 of `out` read the same four cells; cell 1's error overflows at the third.
struct OverflowNet {
    TNeuronalNet net;
    TLayer *hidden, *out;
    OverflowNet() {
        net.AddSubnet();
        hidden = &net.AddLayer(HiddenL);
        hidden->CreateNeurons(4);
        out = &net.AddLayer(OutputL);
        out->CreateNeurons(3);
        out->ConnectToLayer(*hidden);
        net.Subnet(0).AddLayer(*out);
        for (const auto& c : out->Neurons()) {
            c->SetDerivate(1);
            c->SetD(1);
            for (double& w : c->Weights())
                w = 0.5;
        }
        // Hidden cell 2 already holds 1e308, so adding cell 1's error of about 1e308 exceeds the
        // largest double.
        hidden->Neuron(2).SetSigma(0, 1e308);
        out->Neuron(1).SetD(1e308);
        out->Neuron(1).Weights()[2] = 1;
    }
};

TEST(LayerPassTest, OverflowStopsAtTheFailingConnection) {
    OverflowNet grouped, single;
    try {
        grouped.out->SendBackSigma();
        ADD_FAILURE() << "no raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Error Sending back Error in proc SendSigma");
    }
    single.out->Neuron(0).SendBackSigma();
    // The per-cell run stops at the same cell, so both nets hold the same partial sums.
    EXPECT_THROW(single.out->Neuron(1).SendBackSigma(), Error);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grouped.hidden->Neuron(i).GetSigma(0), single.hidden->Neuron(i).GetSigma(0)) << i;
    // Cell 0 sent 0.5 and cell 1 sent its 1e308 error through weight 0.5.
    EXPECT_EQ(grouped.hidden->Neuron(1).GetSigma(0), 0.5 + 1e308 * 0.5);
    EXPECT_EQ(grouped.hidden->Neuron(2).GetSigma(0), 1e308 + 0.5);
    EXPECT_EQ(grouped.hidden->Neuron(3).GetSigma(0), 0.5);  // only cell 0 reached it
    EXPECT_EQ(grouped.out->Neuron(2).GetSigma(0), 0);       // never reached
    // Three connections carried the large error, the failing one included.
    EXPECT_EQ(grouped.out->Nu(), 0.1 / 8);
    EXPECT_EQ(single.out->Nu(), 0.1 / 8);
    // The failed pass leaves the layer's counter at 0.
    EXPECT_EQ(grouped.out->NumStatLearn(), 0);
}

}  // namespace
}  // namespace vexa

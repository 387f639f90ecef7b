/*
 * These tests cover the forward pass. They check activation function values and derivatives at
 * chosen points, and the fault message each bad case raises. At cell level they check that a fault
 * keeps the stored activation, that an overflowing sum leaves S unchanged, how the context trace
 * builds, and when a cell recomputes lazily. At network level they check that manage layers are
 * skipped, that context loops read the previous pass, how `SetInputs` handles vector lengths, and
 * that grouped sums equal connection-by-connection sums. They also cover the activation statistics
 * window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "neural/ActivationFunction.h"
#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;
using enum TActivationFunctionType;

struct FunctionCase {
    TActivationFunctionType f;
    double S, Alfa, Thresold;
    double A, D;
};

TEST(ActivationFunctionTest, ValuesAndDerivativesAtTheirBoundaries) {
    // This is the smallest double above 0.3, so the pair of threshold cases pins down a
    // strictly-greater comparison.
    const double justAbove = std::nextafter(0.3, 1.0);
    const FunctionCase cases[] = {
        {afThresold, 0.3, 1, 0.3, 0, 1e-5},  // S = threshold gives 0
        {afThresold, justAbove, 1, 0.3, 1, 1e-5},
        {afLinear, 2, 1.5, 1, 2.0, 1.5},
        {afSemilinear, 2, 0.5, 1, 1.0, 0.5},  // the threshold is not subtracted
        {afSemilinear, 1, 0.5, 1, 0, 1e-5},   // S = threshold gives 0
        {afSigmoid, 0, 2, 0, 0.5, 0.5},
        {afSigmoid, 1000, 1, 0, 1, 0},  // exp underflows quietly
        {afHtanh, 0, 3, 0, 0, 1.5},
        {afHtanh, 2, 1, 0, std::tanh(1.0), (1 - std::tanh(1.0) * std::tanh(1.0)) / 2},
        {afRBF, 0.7, 2, 0.7, 1, 0},
        {afRBF, 2.7, 2, 0.7, std::exp(0.5), 0},  // S - threshold = Alfa
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.f));
        const TActivationValue v = ApplyActivationFunction(c.f, c.S, c.Alfa, c.Thresold);
        EXPECT_DOUBLE_EQ(v.Activation, c.A);
        EXPECT_DOUBLE_EQ(v.Derivate, c.D);
    }
}

struct FaultCase {
    TActivationFunctionType f;
    double S, Alfa, Thresold;
    const char* message;
};

TEST(ActivationFunctionTest, FaultsRaiseTheFloatingPointErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FaultCase cases[] = {
        {afRBF, 1, 0, 0.5, msg::kZeroDivide},
        {afRBF, 0.5, 0, 0.5, msg::kInvalidOp},  // 0 / 0
        {afRBF, 40, 1, 0, msg::kOverflow},      // exponent 800
        {afRBF, 38, 1, 0, msg::kOverflow},      // exponent 722
        {afSigmoid, -1000, 1, 0, msg::kOverflow},
        {afLinear, 1e308, 10, 0, msg::kOverflow},
        {afSemilinear, 1e308, 10, 0, msg::kOverflow},
        {afHtanh, 1e308, 10, 0, msg::kOverflow},
        {afThresold, nan, 1, 0, msg::kInvalidOp},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.f));
        try {
            ApplyActivationFunction(c.f, c.S, c.Alfa, c.Thresold);
            ADD_FAILURE() << "no fault";
        } catch (const MathError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Just inside the range.
    EXPECT_NO_THROW(ApplyActivationFunction(afRBF, 37.6, 1, 0));  // exponent 706.88
}

// One input cell feeding one cell under test.
class CellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetRandomizeSeedForTests(3);
        input = &net.AddLayer(InputL);
        layer = &net.AddLayer(HiddenL);
        input->CreateNeuron();
        cell = &layer->CreateNeuron();
        // The single input cell feeds the cell under test with weight 1.
        layer->ConnectToLayer(*input);
        cell->Weights()[0] = 1;
    }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    TNeuronalNet net;
    TLayer* input = nullptr;
    TLayer* layer = nullptr;
    TNeuron* cell = nullptr;
};

TEST_F(CellTest, AFaultKeepsWhatWasWrittenBefore) {
    cell->SetActivationFunction(afRBF);
    cell->SetAlfa(1);
    input->Neuron(0).SetInput(1);
    net.Activate();
    const double before = cell->StoredActivation();
    input->Neuron(0).SetInput(100);
    // An input of 100 gives an RBF exponent of 5000, which overflows.
    EXPECT_THROW(net.Activate(), MathError);
    EXPECT_EQ(cell->OldActivation(), before);
    EXPECT_EQ(cell->StoredActivation(), before);
    // S already holds the new sum, while the stored and old activations keep the previous pass.
    EXPECT_EQ(cell->S(), 100);
}

TEST_F(CellTest, OverflowingSumRaises) {
    TNeuron& source = input->Neuron(0);
    // Two connections from the same source, each 1e308 × 10, overflow the sum.
    cell->Connect(source, false).SetWeight(1e308);
    cell->Weights()[0] = 1e308;
    source.SetInput(10);
    cell->SetS(0.5);
    EXPECT_THROW(cell->CalcS(), MathError);
    // The overflow leaves S at the value it had before `CalcS`.
    EXPECT_EQ(cell->S(), 0.5);
}

TEST_F(CellTest, ContextTraceDecays) {
    TNeuron& source = input->Neuron(0);
    cell->SetForceContext(0);
    for (double x : {1.0, 2.0, 3.0}) {
        source.SetInput(x);
        net.Activate();
        // With `ForceContext` 0 the trace holds only the latest activation.
        EXPECT_EQ(cell->ContextAct(), x);
    }
    cell->SetForceContext(1);
    cell->SetContextAct(0);
    for (double x : {1.0, 2.0, 3.0}) {
        source.SetInput(x);
        net.Activate();
    }
    // With `ForceContext` 1 the trace sums the activations: 1 + 2 + 3 = 6.
    EXPECT_EQ(cell->ContextAct(), 6.0);
}

TEST_F(CellTest, WithoutConnectionsTheSumIsZero) {
    cell->ClearConnections();
    cell->SetActivationFunction(afSigmoid);
    cell->SetS(4);
    net.Activate();
    EXPECT_EQ(cell->S(), 0);
    // With no connections S is 0, and a sigmoid at 0 gives 0.5.
    EXPECT_EQ(cell->StoredActivation(), 0.5);
}

TEST_F(CellTest, SetInputAppliesTheFunctionAtOnce) {
    TNeuron& source = input->Neuron(0);
    source.SetInput(0.25);
    source.SetInput(-2);
    EXPECT_EQ(source.RawValue(), -2);
    EXPECT_EQ(source.S(), -2);
    EXPECT_EQ(source.StoredActivation(), -2);
    EXPECT_EQ(source.OldActivation(), 0.25);
    EXPECT_EQ(source.LastNumTrain(), 0);  // the activation count is not touched
}

TEST_F(CellTest, LazyActivation) {
    TNeuron& source = input->Neuron(0);
    source.SetInput(2);
    net.Activate();
    EXPECT_EQ(cell->StoredActivation(), 2);
    // Not stale: a changed source is not read again.
    source.SetInput(5);
    EXPECT_EQ(cell->Activation(), 2);
    // Activating another layer never makes a cell stale.
    input->Activate();
    EXPECT_EQ(cell->Activation(), 2);
    // A cell created after its layer's activation is stale: the first read computes it.
    TNeuron& late = layer->CreateNeuron();
    late.Connect(source, false).SetWeight(3);
    EXPECT_EQ(late.StoredActivation(), 0);
    // The first read computes 5 × 3 with the source's current value and marks the cell with its
    // layer's activation count.
    EXPECT_EQ(late.Activation(), 15);
    EXPECT_EQ(late.LastNumTrain(), layer->LastNumTrain());
    source.SetInput(1);
    // The counts now match, so the changed source is not read again.
    EXPECT_EQ(late.Activation(), 15);
    // Output cells read lazily in GetY too.
    layer->SetLastNumTrain(layer->LastNumTrain() + 1);
    const TArray1D y = layer->GetY();
    ASSERT_EQ(y.size(), 2u);
    EXPECT_EQ(y[0], 1);
    EXPECT_EQ(y[1], 3);
    EXPECT_EQ(layer->GetS(), (TArray1D{1, 3}));
}

TEST(NetworkPassTest, ManageLayersAreNeverVisited) {
    TNeuronalNet net;
    TLayer& bias = net.AddLayer(ManageL);
    TLayer& hidden = net.AddLayer(HiddenL);
    bias.CreateNeuron();
    hidden.CreateNeuron();
    hidden.ConnectToLayer(bias);
    hidden.Neuron(0).Weights()[0] = 0.75;
    net.Activate();
    net.Activate();
    EXPECT_EQ(bias.Neuron(0).StoredActivation(), 1);
    EXPECT_EQ(bias.LastNumTrain(), 0);
    // The manage cell keeps its start value of 1 and its layer's count stays at 0. The hidden
    // layer counts both passes.
    EXPECT_EQ(hidden.LastNumTrain(), 2);
    EXPECT_EQ(hidden.Neuron(0).StoredActivation(), 0.75);
}

TEST(NetworkPassTest, ContextUnitsReadThePreviousPass) {
    // input -> hidden -> echo (context output), echo -> context input -> hidden.
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    TLayer& context = net.AddLayer(ContextInputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    TLayer& echo = net.AddLayer(ContextOutputL);
    for (TLayer* l : {&input, &context, &hidden, &echo})
        l->CreateNeuron();
    hidden.ConnectToLayer(input);
    hidden.ConnectToLayer(context);
    echo.ConnectToLayer(hidden);
    context.ConnectToLayer(echo);
    // The context input layer stays ahead of the layer it reads, so on each pass it sees the echo
    // from the pass before. With all weights at 1, the hidden value therefore grows by one per
    // pass.
    ASSERT_EQ(context.NumLayer(), 1);
    ASSERT_EQ(echo.NumLayer(), 3);
    for (TLayer* l : {&context, &hidden, &echo})
        for (double& w : l->Neuron(0).Weights())
            w = 1;

    const double expectedHidden[] = {1, 2, 3, 4};
    for (double want : expectedHidden) {
        input.Neuron(0).SetInput(1);
        net.Activate();
        EXPECT_EQ(context.Neuron(0).StoredActivation(), want - 1);
        EXPECT_EQ(hidden.Neuron(0).StoredActivation(), want);
        EXPECT_EQ(echo.Neuron(0).StoredActivation(), want);
    }
}

TEST(NetworkPassTest, SetInputsShortAndLongVectors) {
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    input.CreateNeurons(4);
    hidden.CreateNeuron();
    // A longer vector is accepted, and its fifth value goes nowhere.
    net.SetInputs(input, {1, 2, 3, 4, 5});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(input.Neuron(i).RawValue(), i + 1);
        EXPECT_EQ(input.Neuron(i).StoredActivation(), i + 1);
    }
    // Vectors that are too short or empty are refused, and the earlier values stay, as the check
    // of cell 0 shows.
    for (const TArray1D& bad : {TArray1D{9, 9, 9}, TArray1D{}}) {
        try {
            net.SetInputs(input, bad);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), msg::kSetInputs);
        }
    }
    EXPECT_EQ(input.Neuron(0).RawValue(), 1);
    // A hidden layer does not take inputs, and its S stays 0.
    EXPECT_THROW(net.SetInputs(hidden, {1, 2}), Error);
    EXPECT_EQ(hidden.Neuron(0).S(), 0);
}

TEST(NetworkPassTest, HeldValuesTakeTheFunctionOfTheirOwnArguments) {
    // Input cells mostly repeat one value after another; each must still get exactly its own
    // function of its own value and parameters, whatever the cell before it held.
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    input.CreateNeurons(6);
    input.SetActivationFunction(afHtanh);
    input.SetAlfa(0.5);
    input.SetAllNeurons({TSettingItem::sAFType, TSettingItem::sAlfa});
    // Cell 3 gets its own Alfa and cell 5 its own function, so each differs from the cell before
    // it even though both hold the same value.
    input.Neuron(3).SetAlfa(2);
    input.Neuron(5).SetActivationFunction(afSigmoid);
    auto expectOwnFunction = [&] {
        for (const auto& cell : input.Neurons()) {
            SCOPED_TRACE(cell->Index());
            const TActivationValue v =
                ApplyActivationFunction(cell->ActivationFunction(), cell->S(), cell->Alfa(), 0);
            EXPECT_EQ(cell->StoredActivation(), v.Activation);
            EXPECT_EQ(cell->Derivate(), v.Derivate);
        }
    };
    net.SetInputs(input, {-1, -1, 1, 1, 1, 1});
    expectOwnFunction();
    net.Activate();
    expectOwnFunction();
    EXPECT_NE(input.Neuron(2).StoredActivation(), input.Neuron(3).StoredActivation());
    EXPECT_NE(input.Neuron(4).StoredActivation(), input.Neuron(5).StoredActivation());

    // Signed zeros stay apart; a value that raises leaves nothing behind for the next cell.
    TNeuron& linear = input.Neuron(0);
    linear.SetActivationFunction(afLinear);
    linear.SetAlfa(1);
    linear.SetInput(0.0);
    EXPECT_FALSE(std::signbit(linear.StoredActivation()));
    linear.SetInput(-0.0);
    EXPECT_TRUE(std::signbit(linear.StoredActivation()));
    EXPECT_THROW(input.Neuron(1).SetInput(std::numeric_limits<double>::quiet_NaN()), MathError);
    input.Neuron(2).SetInput(-1);
    // An htanh with Alfa 0.5 applied to −1 gives −tanh(0.25).
    EXPECT_EQ(input.Neuron(2).StoredActivation(), -std::tanh(0.25));
}

TEST(NetworkPassTest, GroupedSumsMatchOneByOneInConnectionOrder) {
    // Cells reading the same sources are summed together; the result must be exactly the
    // sum formed connection by connection. Cells with other sources, and a cell reading its
    // own layer (which must see the new values of the cells before it), break the groups.
    SetRandomizeSeedForTests(11);
    TNeuronalNet net;
    TLayer& bias = net.AddLayer(ManageL);
    TLayer& input = net.AddLayer(InputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    bias.CreateNeuron();
    input.CreateNeurons(37);
    hidden.CreateNeurons(23);
    hidden.ConnectToLayer(input);
    hidden.ConnectToLayer(bias);
    hidden.Neuron(9).Connect(input.Neuron(4), false);
    hidden.Neuron(15).Connect(hidden.Neuron(2), false);
    // Cell 15 reads cell 2, which comes earlier in the layer and so already holds its new value
    // this pass. Cell 16 reads cell 20, which comes later and still holds −1.5.
    hidden.Neuron(16).Connect(hidden.Neuron(20), false);
    // A manage cell is skipped, so its S stays 0.
    hidden.Neuron(5).SetCellType(clManage);
    hidden.SetInWeight(1);
    hidden.SetAllNeurons({TSettingItem::sInWeight});
    RandomGenerator values(5);
    for (int i = 0; i < input.NeuronCount(); ++i)
        input.Neuron(i).SetInput(values.Random() * 10 - 5);
    for (int i = 0; i < hidden.NeuronCount(); ++i)
        hidden.Neuron(i).SetStoredActivation(-1.5);  // "old" values for forward references

    net.Activate();

    for (int i = 0; i < hidden.NeuronCount(); ++i) {
        const TNeuron& cell = hidden.Neuron(i);
        if (cell.CellType() == clManage) {
            EXPECT_EQ(cell.S(), 0);
            continue;
        }
        double s = 0;
        for (int k = 0; k < cell.ConnectionCount(); ++k) {
            const TNeuron& source = cell.SourceOf(k);
            // Cell 16 read cell 20 before it took its new value.
            const double a =
                i == 16 && &source == &hidden.Neuron(20) ? -1.5 : source.StoredActivation();
            // The weighted terms are added in connection order, and `EXPECT_EQ` then requires the
            // library's sum to match this exactly.
            s = cell.Weights()[k] * a + s;
        }
        EXPECT_EQ(cell.S(), s) << "cell " << i;
    }
    SetRandomizeSeedForTests(std::nullopt);
}

TEST(NetworkPassTest, ActivationWindowReportsAndRestarts) {
    TNeuronalNet net;
    TLayer& out = net.AddLayer(OutputL);
    out.CreateNeurons(2);
    std::vector<std::int64_t> reports;
    out.SetOnCalcActStat([&](TLayer& layer, std::int64_t n) {
        EXPECT_EQ(&layer, &out);
        reports.push_back(n);
    });
    out.SetStatCount(5);
    out.SetStatActOn();
    ASSERT_NE(out.Neuron(0).OutputStat(), nullptr);
    // Only the output statistics are set up here; the general statistics stay null.
    EXPECT_EQ(out.Neuron(0).Stat(), nullptr);
    for (int i = 0; i < 12; ++i)
        net.Activate();
    // Each window of five passes reports once, so 12 passes give reports after pass 5 and pass 10.
    EXPECT_EQ(reports, (std::vector<std::int64_t>{5, 5}));
    EXPECT_EQ(out.NumStatAct(), 2);
    // The count restarts after each report: 12 − 10 = 2 cases since the last one.
    EXPECT_EQ(out.Neuron(1).OutputStat()->fNumCasesAct, 2);
}

}  // namespace
}  // namespace vexa

/*
 * These tests cover how parameters are set and passed on. They check the setting bit set, the
 * defaults a new layer or cell takes from its network or layer, and the cell type fixed by the
 * layer kind. They check how `SetAllNeurons` pushes chosen items down from a net, a layer or a
 * subnet, and the range of initial weights. They also cover what `ClearNet` keeps, lookups by
 * index with their errors, and sigma bounds. The fixture fixes the library seed so random draws
 * repeat, and clears it again after each test.
 */
#include <gtest/gtest.h>

#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;
using enum TSettingItem;

class ConstructionTest : public ::testing::Test {
  protected:
    void SetUp() override { SetRandomizeSeedForTests(7); }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }
};

TEST_F(ConstructionTest, SettingIsABitSetByOrdinal) {
    // `sNu` is bit 3, giving 8. 153 = 1 + 8 + 16 + 128, so the four items occupy bits 0, 3, 4 and
    // 7. 256 is bit 8, which `FromBits` reads back as `sInWeight`.
    EXPECT_EQ(TSetting({sNu}).Bits(), 8);
    EXPECT_EQ(TSetting({sAlfa, sNu, sMu, sAFType}).Bits(), 153);
    EXPECT_TRUE(TSetting::FromBits(256).Contains(sInWeight));
    EXPECT_FALSE(TSetting({sNu}).Contains(sMu));
}

TEST_F(ConstructionTest, NewLayersTakeTheNetworkDefaults) {
    TNeuronalNet net;
    EXPECT_EQ(net.Name(), "Net1");
    TLayer& input = net.AddLayer(InputL);
    EXPECT_EQ(input.Name(), "Layer 0");
    EXPECT_EQ(input.NumLayer(), 0);
    EXPECT_EQ(input.ActivationFunction(), TActivationFunctionType::afLinear);
    EXPECT_EQ(input.Alfa(), 1.0);
    EXPECT_EQ(input.Nu(), 0.1);
    EXPECT_EQ(input.Mu(), 0.0);
    // An input layer starts with an `InWeight` of 0, while the hidden layer below starts with the
    // network's 0.005.
    EXPECT_EQ(input.InWeight(), 0.0);
    EXPECT_EQ(input.NumSubNet(), 0);
    EXPECT_EQ(input.LastNumTrain(), 0);
    EXPECT_EQ(input.StatCount(), 0);

    TLayer& hidden = net.AddLayer(HiddenL);
    EXPECT_EQ(hidden.Name(), "Layer 1");
    EXPECT_EQ(hidden.InWeight(), 0.005);

    // Later changes of the network reach existing layers only when pushed.
    net.SetNu(0.25);
    EXPECT_EQ(hidden.Nu(), 0.1);
    EXPECT_EQ(net.AddLayer(OutputL).Nu(), 0.25);
    // Pushing `sNu` from the network reaches every layer, including the input layer.
    net.SetAllNeurons({sNu});
    EXPECT_EQ(hidden.Nu(), 0.25);
    EXPECT_EQ(input.Nu(), 0.25);
}

TEST_F(ConstructionTest, CellsFollowTheirLayer) {
    TNeuronalNet net;
    TLayer& out = net.AddLayer(OutputL);
    out.SetAlfa(2.5);
    // A new cell copies its layer's values when it is made, so these two are set before
    // `CreateNeurons`.
    out.SetForceContext(0.5);
    out.CreateNeurons(2);
    TNeuron& third = out.CreateNeuron();
    EXPECT_EQ(third.Name(), "Neuron 2");
    EXPECT_EQ(third.Index(), 2);
    EXPECT_EQ(third.CellType(), clOutput);
    EXPECT_EQ(third.ErrorFunctionType(), TErrorFunctionType::efLinear);
    EXPECT_EQ(third.D(), 0.0);
    EXPECT_EQ(third.Alfa(), 2.5);
    EXPECT_EQ(third.ForceContext(), 0.5);
    EXPECT_EQ(third.NumSigma(), 0);
    EXPECT_EQ(third.S(), 0.0);
    EXPECT_EQ(third.StoredActivation(), 0.0);
    EXPECT_FALSE(third.GetIsStat());
    EXPECT_FALSE(third.GetIsOutputStat());

    const TLayerType kinds[] = {HiddenL, InputL, OutputL, ContextInputL, ContextOutputL, ManageL};
    const TCellType types[] = {clHidden,       clInput,         clOutput,
                               clContextInput, clContextOutput, clManage};
    for (int k = 0; k < 6; ++k) {
        TNeuron& cell = net.AddLayer(kinds[k]).CreateNeuron();
        EXPECT_EQ(cell.CellType(), types[k]);
        const double start = types[k] == clManage ? 1.0 : 0.0;
        // Only manage cells start at 1, in both S and stored activation. Every other type starts
        // at 0.
        EXPECT_EQ(cell.S(), start);
        EXPECT_EQ(cell.StoredActivation(), start);
    }
    out.CreateNeurons(0);
    // Zero and negative counts create nothing, so the layer keeps its three cells.
    out.CreateNeurons(-3);
    EXPECT_EQ(out.NeuronCount(), 3);
}

TEST_F(ConstructionTest, CellTypeAndLayerKindMayDisagreeSafely) {
    // A cell of any type carries every kind's fields, whatever layer made it.
    TNeuronalNet net;
    TNeuron& hidden = net.AddLayer(HiddenL).CreateNeuron();
    hidden.SetCellType(clOutput);
    hidden.SetD(0.75);
    hidden.SetIsOutputStat(true);
    hidden.SetInput(2.0);
    EXPECT_EQ(hidden.D(), 0.75);
    EXPECT_EQ(hidden.RawValue(), 2.0);
    ASSERT_NE(hidden.OutputStat(), nullptr);
    // Once the output-stat flag is set, `SetInput` on this cell counts one activation case, even
    // though its layer is a hidden layer.
    EXPECT_EQ(hidden.OutputStat()->fNumCasesAct, 1);  // output cells record their activations
}

TEST_F(ConstructionTest, SetAllNeuronsPushesOnlyTheChosenItems) {
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    TLayer& layer = net.AddLayer(HiddenL);
    input.CreateNeurons(3);
    layer.CreateNeurons(2);
    layer.ConnectToLayer(input);
    layer.SetAlfa(3);
    layer.SetMu(0.4);
    layer.SetActivationFunction(TActivationFunctionType::afSigmoid);
    // Only `sAlfa` and `sAFType` reach the cells, so the cells' `Mu` stays at 0 while the layer
    // has 0.4.
    layer.SetAllNeurons({sAlfa, sAFType});
    EXPECT_EQ(layer.Neuron(1).Alfa(), 3);
    EXPECT_EQ(layer.Neuron(1).ActivationFunction(), TActivationFunctionType::afSigmoid);
    EXPECT_EQ(layer.Neuron(1).Mu(), 0.0);

    net.AddSubnet();
    net.AddSubnet();
    // `SetNumSigma` is called after the two `AddSubnet` calls and reports 2 slots, one per subnet.
    layer.Neuron(0).SetNumSigma();
    EXPECT_EQ(layer.Neuron(0).NumSigma(), 2);  // AddSubnet already resized it

    // sInWeight from the network reaches input layers too and draws new weights.
    net.SetInWeight(0.7);
    net.SetAllNeurons({sInWeight});
    EXPECT_EQ(input.InWeight(), 0.7);
    for (double w : layer.Neuron(0).Weights()) {
        // Each redrawn weight's magnitude lies in [0.001, 0.7), the network's new `InWeight`.
        EXPECT_GE(std::abs(w), 0.001);
        EXPECT_LT(std::abs(w), 0.7 + 1e-12);
    }
}

// Each item moves its own parameter and no other, at every level that pushes; ForceContext is
// no item and never moves.
TEST_F(ConstructionTest, EachSettingItemPushesItsOwnParameter) {
    struct Number {
        TSettingItem item;
        // A pointer to the `TCellParameters` member that this item sets.
        double TCellParameters::*field;
    };
    const Number numbers[] = {{sAlfa, &TCellParameters::Alfa},
                              {sThresold, &TCellParameters::Thresold},
                              {sThresold1, &TCellParameters::Thresold1},
                              {sNu, &TCellParameters::Nu},
                              {sMu, &TCellParameters::Mu},
                              {sNoise, &TCellParameters::Noise}};
    // Every parameter of x a value of its own: base + its row, the function by base.
    const auto fill = [&numbers](TCellParameterHolder& x, int base) {
        TCellParameters& p = x.Parameters();
        double value = base;
        for (const Number& n : numbers)
            p.*n.field = value++;
        p.ForceContext = base + 0.5;
        p.ActivationFunction = static_cast<TActivationFunctionType>(base % 6);
    };
    // x holds the values fill(x, own) gave it, but for the pushed one, which is from's.
    const auto expect = [&numbers](const TCellParameterHolder& x, int own, TSettingItem pushed,
                                   int from) {
        const TCellParameters& p = x.Parameters();
        double row = 0;
        for (const Number& n : numbers)
            EXPECT_EQ(p.*n.field, (n.item == pushed ? from : own) + row++);
        EXPECT_EQ(p.ForceContext, own + 0.5);
        const int function = pushed == sAFType ? from : own;
        // The function is `base % 6`, for example 4 for the net's base of 10.
        EXPECT_EQ(p.ActivationFunction, static_cast<TActivationFunctionType>(function % 6));
    };
    for (const TSettingItem pushed : {sAlfa, sThresold, sThresold1, sNu, sMu, sNoise, sAFType}) {
        SCOPED_TRACE(static_cast<int>(pushed));
        TNeuronalNet net;
        TLayer& layer = net.AddLayer(HiddenL);
        layer.CreateNeurons(2);
        TSubnet& subnet = net.AddSubnet();
        subnet.AddNeuron(layer.Neuron(1));
        const auto fillAll = [&] {
            fill(net, 10);
            fill(layer, 21);
            fill(layer.Neuron(0), 32);
            fill(layer.Neuron(1), 43);
            fill(subnet, 54);
        };

        fillAll();
        net.SetAllNeurons({pushed});
        // A push from the net reaches the layer and both of its cells.
        expect(layer, 21, pushed, 10);
        expect(layer.Neuron(0), 32, pushed, 10);
        expect(layer.Neuron(1), 43, pushed, 10);

        fillAll();
        layer.SetAllNeurons({pushed});
        // A push from the layer reaches its cells but leaves the net untouched.
        expect(net, 10, pushed, 10);
        expect(layer.Neuron(0), 32, pushed, 21);
        expect(layer.Neuron(1), 43, pushed, 21);

        fillAll();
        subnet.SetAllNeurons({pushed});
        // A subnet push reaches only its member, cell 1. The layer and cell 0 keep their own
        // values.
        expect(layer, 21, pushed, 21);
        expect(layer.Neuron(0), 32, pushed, 32);
        expect(layer.Neuron(1), 43, pushed, 54);
    }
}

TEST_F(ConstructionTest, InitWeightsKeepsWeightsAwayFromZero) {
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    TLayer& layer = net.AddLayer(HiddenL);
    input.CreateNeurons(2000);
    layer.CreateNeuron();
    layer.ConnectToLayer(input);
    TNeuron& cell = layer.Neuron(0);
    cell.MomentWs()[3] = 5;
    // With 2000 draws and an `InWeight` of 0.0015, every magnitude should lie in [0.001, 0.002).
    // Only values pushed up off zero exceed 0.0015, and so many draws make it near certain that at
    // least one appears.
    layer.SetInWeight(0.0015);
    cell.InitWeights();
    bool sawFloorShift = false;
    for (int k = 0; k < cell.ConnectionCount(); ++k) {
        const double w = cell.Weights()[k];
        EXPECT_TRUE(std::abs(w) >= 0.001 && std::abs(w) < 0.002) << w;
        sawFloorShift |= std::abs(w) > 0.0015;  // only a value pushed off zero gets there
    }
    EXPECT_TRUE(sawFloorShift);
    // `InitWeights` also clears the momentum that was set by hand.
    EXPECT_EQ(cell.MomentWs()[3], 0.0);
    layer.SetInWeight(0);
    cell.InitWeights();
    for (double w : cell.Weights())
        EXPECT_EQ(w, 0.0);
}

TEST_F(ConstructionTest, ClearNetRestoresDefaultsAndKeepsTheName) {
    TNeuronalNet net;
    net.SetName("Mine");
    net.SetAlfa(4);
    net.SetNu(0.9);
    net.SetInWeight(3);
    net.SetActivationFunction(TActivationFunctionType::afRBF);
    net.AddLayer(HiddenL).CreateNeurons(3);
    net.AddSubnet().AddLayer(net.Layer(0));
    net.ClearNet();
    EXPECT_EQ(net.Name(), "Mine");
    EXPECT_EQ(net.Alfa(), 1.0);
    EXPECT_EQ(net.Nu(), 0.1);
    // `ClearNet` restores `InWeight` to the hidden-layer default of 0.005 and drops all layers and
    // subnets.
    EXPECT_EQ(net.InWeight(), 0.005);
    EXPECT_EQ(net.ActivationFunction(), TActivationFunctionType::afLinear);
    EXPECT_EQ(net.LayerCount(), 0);
    EXPECT_EQ(net.SubnetCount(), 0);
}

TEST_F(ConstructionTest, AddressesAndTheirErrors) {
    TNeuronalNet net;
    net.AddLayer(InputL).CreateNeurons(2);
    net.AddLayer(HiddenL).CreateNeurons(3);
    // A coordinate is {layer, cell}, so {1, 2} is the third cell of the hidden layer.
    TNeuron& cell = net.FindNeuron({1, 2});
    EXPECT_EQ(&cell, &net.Layer(1).Neuron(2));
    EXPECT_EQ(cell.GetCoord(), (TNeuronCoord{1, 2}));
    EXPECT_THROW(net.FindNeuron({2, 0}), ListIndexError);
    // Layer 0 has only cells 0 and 1, so cell 2 is out of range.
    EXPECT_THROW(net.FindNeuron({0, 2}), ListIndexError);
    EXPECT_THROW(net.FindNeuron({-1, 0}), ListIndexError);

    net.MoveLayer(0, 5);
    net.MoveLayer(-1, 0);
    // Neither `MoveLayer` call throws, and afterwards layer 0 is still the input layer.
    EXPECT_EQ(net.Layer(0).LayerType(), InputL);
    net.DeleteLayer(2);
    // Deleting the nonexistent layer 2 does not throw and leaves both layers in place. A negative
    // index does throw.
    EXPECT_EQ(net.LayerCount(), 2);
    EXPECT_THROW(net.DeleteLayer(-1), ListIndexError);

    TNeuronalNet other;
    TNeuron& stranger = other.AddLayer(HiddenL).CreateNeuron();
    // A cell from another network is neither found in this layer nor accepted as a source.
    EXPECT_THROW(net.Layer(1).DeleteNeuron(stranger), ListIndexError);
    EXPECT_THROW(net.Layer(1).Neuron(0).Connect(stranger, false), Error);
}

TEST_F(ConstructionTest, SigmaAccessIsBoundChecked) {
    TNeuronalNet net;
    TNeuron& cell = net.AddLayer(HiddenL).CreateNeuron();
    net.AddSubnet();
    // With one subnet the cell has exactly one sigma slot, index 0.
    cell.SetSigma(0, 0.5);
    EXPECT_EQ(cell.GetSigma(0), 0.5);
    try {
        cell.GetSigma(1);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Index of sigma in neuron out of bound! ");
    }
    EXPECT_THROW(cell.SetSigma(-1, 0), Error);
}

}  // namespace
}  // namespace vexa

/*
 * Tests the learning step on small nets built in each test, checking exact weights, momenta and
 * weight changes against hand-worked numbers. They also check how many random draws a pass takes,
 * by replaying a RandomGenerator from the same seed. The fixtures build an input layer feeding a
 * hidden layer in one subnet; Build must run before SetParams, which copies the layer settings to
 * every cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;

// Input cells feeding a hidden layer; every cell has channel 0 through one subnet.
class LearnTest : public ::testing::Test {
  protected:
    // Putting both layers in the single subnet gives every cell channel 0, the sigma slot these
    // tests set.
    void Build(int inputs, int cells) {
        input = &net.AddLayer(InputL);
        input->CreateNeurons(inputs);
        hidden = &net.AddLayer(HiddenL);
        hidden->CreateNeurons(cells);
        hidden->ConnectToLayer(*input);
        TSubnet& s = net.AddSubnet();
        s.AddLayer(*input);
        s.AddLayer(*hidden);
    }
    void SetParams(double nu, double mu, double noise) {
        hidden->SetNu(nu);
        hidden->SetMu(mu);
        hidden->SetNoise(noise);
        // The layer setters alone do not reach the cells: SetAllNeurons copies the named settings
        // to each cell.
        hidden->SetAllNeurons({TSettingItem::sNu, TSettingItem::sMu, TSettingItem::sNoise});
    }

    TNeuronalNet net;
    TLayer* input = nullptr;
    TLayer* hidden = nullptr;
};

TEST_F(LearnTest, DeltaRuleWithMomentum) {
    Build(1, 1);
    SetParams(0.1, 0.3, 0);
    TNeuron& cell = hidden->Neuron(0);
    input->Neuron(0).SetInput(2);
    cell.SetSigma(0, 0.5);
    // Worked step: the change is nu × sigma × input + mu × old momentum = 0.1 × 0.5 × 2 + 0.3 ×
    // 0.2 = 0.16, and the weight goes from 1 to 1.16.
    TConnect c = cell.Connection(0);
    c.SetWeight(1);
    c.SetMomentW(0.2);
    hidden->Learn();
    EXPECT_DOUBLE_EQ(c.DeltaW(), 0.16);
    EXPECT_DOUBLE_EQ(c.MomentW(), 0.16);
    EXPECT_DOUBLE_EQ(c.Weight(), 1.16);
    // Without error, momentum and noise the weight stays and the change terms become 0.
    cell.SetSigma(0, 0);
    hidden->SetMu(0);
    hidden->SetAllNeurons({TSettingItem::sMu});
    hidden->Learn();
    EXPECT_DOUBLE_EQ(c.Weight(), 1.16);
    EXPECT_EQ(c.MomentW(), 0);
    EXPECT_EQ(c.DeltaW(), 0);
}

TEST_F(LearnTest, ErrorIsTheSumOfTheCellsOwnSubnetChannels) {
    Build(1, 1);
    SetParams(1, 0, 0);
    net.AddSubnet();
    TSubnet& third = net.AddSubnet();
    TNeuron& cell = hidden->Neuron(0);
    cell.AddToSubnet(third);
    input->Neuron(0).SetInput(1);
    cell.SetSigma(0, 0.25);
    cell.SetSigma(1, 100);  // a channel of a subnet the cell is not in
    cell.SetSigma(2, 0.5);
    hidden->Learn();
    // The expected value is nu 1 × (channel 0 of 0.25 + channel 2 of 0.5) × input 1; the 100 on
    // channel 1 is left out because the cell is not in the second subnet.
    EXPECT_EQ(cell.Weights()[0], 0.75);
}

TEST_F(LearnTest, OneDrawPerConnectionWhateverTheNoise) {
    Build(3, 2);
    for (int i = 0; i < 3; ++i)
        input->Neuron(i).SetInput(i + 1);
    hidden->Neuron(0).SetSigma(0, 0.5);
    hidden->Neuron(1).SetSigma(0, -0.25);
    const double noise = 0.01;
    std::vector<double> quiet, noisy;
    double afterQuiet = 0, afterNoisy = 0;
    // The same learn step runs twice from seed 42, once without noise and once with it, so the two
    // runs differ only by the noise terms.
    for (const double amplitude : {0.0, noise}) {
        for (const auto& cell : hidden->Neurons())
            for (double& w : cell->Weights())
                w = 0;
        SetParams(0.1, 0, amplitude);
        GlobalRandom().Seed(42);
        hidden->Learn();
        std::vector<double>& w = amplitude == 0 ? quiet : noisy;
        for (const auto& cell : hidden->Neurons())
            w.insert(w.end(), cell->Weights().begin(), cell->Weights().end());
        (amplitude == 0 ? afterQuiet : afterNoisy) = GlobalRandom().Random();
    }
    // Equal next draws show that each connection took one draw even at amplitude 0: six draws for
    // two cells of three connections.
    EXPECT_EQ(afterQuiet, afterNoisy);
    RandomGenerator replica(0);
    replica.Seed(42);
    for (std::size_t k = 0; k < quiet.size(); ++k)
        EXPECT_EQ(noisy[k], quiet[k] + (2 * replica.Random() - 1) * noise) << k;
    EXPECT_EQ(replica.Random(), afterNoisy);
}

TEST_F(LearnTest, OverflowStopsAtTheFailingConnection) {
    Build(4, 3);
    SetParams(1, 0, 0);
    for (int i = 0; i < 4; ++i)
        input->Neuron(i).SetInput(1);
    for (const auto& cell : hidden->Neurons())
        cell->SetSigma(0, 1);
    TNeuron& failing = hidden->Neuron(1);
    // Connection 1 of the failing cell reaches 1e308. Connection 2 then adds 1e308 to the largest
    // double and overflows, so its weight and change stay as they were and connections after it
    // are not touched.
    failing.SetSigma(0, 1e308);
    failing.Weights()[2] = std::numeric_limits<double>::max();
    GlobalRandom().Seed(3);
    EXPECT_THROW(hidden->Learn(), MathError);
    const double next = GlobalRandom().Random();
    // Cell 0 finished before the fault: each weight gets 1 × 1 × 1. Cell 2 and connection 3 of the
    // failing cell were never reached and keep 0.
    EXPECT_EQ(hidden->Neuron(0).Weights()[3], 1);
    EXPECT_EQ(failing.Weights()[1], 1e308);
    EXPECT_EQ(failing.DeltaWs()[1], 1e308);
    EXPECT_EQ(failing.Weights()[2], std::numeric_limits<double>::max());
    EXPECT_EQ(failing.DeltaWs()[2], 0);
    EXPECT_EQ(failing.Weights()[3], 0);
    EXPECT_EQ(hidden->Neuron(2).Weights()[0], 0);
    // Draws were taken up to the failing connection: 4 + 3.
    RandomGenerator replica(0);
    replica.Seed(3);
    for (int i = 0; i < 7; ++i)
        replica.Random();
    EXPECT_EQ(replica.Random(), next);
}

TEST(ContextLearnTest, ContextInputReadsThePreviousActivationOnce) {
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    input.CreateNeuron();
    TLayer& contextIn = net.AddLayer(ContextInputL);
    contextIn.CreateNeurons(2);
    TLayer& contextOut = net.AddLayer(ContextOutputL);
    contextOut.CreateNeuron();
    TLayer& hidden = net.AddLayer(HiddenL);
    hidden.CreateNeuron();
    contextOut.ConnectToLayer(input);
    contextIn.ConnectToLayer(contextOut);
    hidden.ConnectToLayer(contextOut);
    TSubnet& s = net.AddSubnet();
    for (int i = 0; i < net.LayerCount(); ++i)
        s.AddLayer(net.Layer(i));
    TNeuron& source = contextOut.Neuron(0);
    source.SetOldActivation(0.3);
    source.SetStoredActivation(0.9);
    // The context input cells and the hidden cell both read the one context output cell, with nu 1
    // and an error of 1.
    for (TLayer* layer : {&contextIn, &hidden}) {
        layer->SetNu(1);
        layer->SetAllNeurons({TSettingItem::sNu});
        for (const auto& cell : layer->Neurons())
            cell->SetSigma(0, 1);
    }
    hidden.Learn();
    EXPECT_EQ(hidden.Neuron(0).Weights()[0], 0.9);  // not a context input: the activation
    EXPECT_EQ(source.OldActivation(), 0.3);
    contextIn.Learn();
    EXPECT_EQ(contextIn.Neuron(0).Weights()[0], 0.3);
    // The first context input learns from the old activation 0.3 and moves it on to the stored
    // 0.9, so the second cell then reads 0.9.
    EXPECT_EQ(source.OldActivation(), 0.9);
    EXPECT_EQ(contextIn.Neuron(1).Weights()[0], 0.9);  // the second reads it moved on
}

TEST(NetLearnTest, LayerZeroNeverLearns) {
    TNeuronalNet net;
    TLayer& only = net.AddLayer(HiddenL);
    TNeuron& cell = only.CreateNeuron();
    net.AddSubnet().AddLayer(only);
    // The only cell is in layer 0, so net.Learn leaves its self-connection at 0.5 both before and
    // after a second layer is added.
    cell.Connect(cell, false).SetWeight(0.5);
    cell.SetStoredActivation(1);
    cell.SetSigma(0, 1);
    net.Learn();
    EXPECT_EQ(cell.Weights()[0], 0.5);
    TLayer& next = net.AddLayer(HiddenL);
    next.CreateNeuron();
    next.ConnectToLayer(only);
    next.Neuron(0).SetSigma(0, 1);
    net.Subnet(0).AddLayer(next);
    net.Learn();
    EXPECT_EQ(cell.Weights()[0], 0.5);
    EXPECT_EQ(next.Neuron(0).Weights()[0], 0.1);  // Nu 0.1, error 1, activation 1
}

// Weights drawn by InitWeights from a known generator state.
class InitWeightsTest : public ::testing::Test {
  protected:
    // The first draw after Seed(seed).
    static double FirstDraw(std::uint64_t seed) {
        // This relies on a generator built with a seed giving the same first draw as GlobalRandom
        // after Seed with that seed.
        RandomGenerator replica(seed);
        return replica.Random();
    }
};

TEST_F(InitWeightsTest, WeightsNearZeroArePushedAwayFromIt) {
    for (const double target : {0.0004, -0.0004}) {
        SCOPED_TRACE(target);
        TNeuronalNet net;
        TLayer& input = net.AddLayer(InputL);
        input.CreateNeuron();
        TLayer& hidden = net.AddLayer(HiddenL);
        hidden.CreateNeuron();
        hidden.ConnectToLayer(input);
        const double r = FirstDraw(17);
        // The in-weight is chosen so the first draw scales to exactly ±0.0004, below the 0.001
        // floor.
        hidden.SetInWeight(target / (2 * r - 1));
        GlobalRandom().Seed(17);
        hidden.InitWeights();
        const double drawn = (2 * r - 1) * hidden.InWeight();
        ASSERT_NEAR(drawn, target, 1e-18);
        const double floor = target > 0 ? 0.001 : -0.001;
        EXPECT_EQ(hidden.Neuron(0).Weights()[0], drawn + floor);
        // The floor is added rather than substituted: 0.0004 + 0.001 = 0.0014.
        EXPECT_NEAR(hidden.Neuron(0).Weights()[0], target > 0 ? 0.0014 : -0.0014, 1e-15);
    }
}

TEST_F(InitWeightsTest, RangeZeroScaleAndEveryLevel) {
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    input.CreateNeurons(50);
    TLayer& a = net.AddLayer(HiddenL);
    a.CreateNeurons(40);
    a.ConnectToLayer(input);
    TLayer& b = net.AddLayer(HiddenL);
    b.CreateNeurons(3);
    b.ConnectToLayer(a);
    a.SetInWeight(0.7);
    for (const auto& cell : a.Neurons()) {
        cell->MomentWs()[0] = 5;
        cell->DeltaWs()[0] = 5;
    }
    a.InitWeights();
    for (const auto& cell : a.Neurons()) {
        EXPECT_EQ(cell->MomentWs()[0], 0);
        EXPECT_EQ(cell->DeltaWs()[0], 0);
        for (const double w : cell->Weights())
            EXPECT_TRUE((w >= -0.7 && w <= -0.001) || (w >= 0.001 && w < 0.7) || w == 0) << w;
    }
    b.SetInWeight(0);
    b.Neuron(1).Weights()[4] = 3;
    // With scale 0 every weight of b becomes 0, including the 3 set on cell 1's fifth weight.
    net.InitWeights();  // every layer, b at scale 0
    for (const auto& cell : b.Neurons())
        for (const double w : cell->Weights())
            EXPECT_EQ(w, 0);
    // A subnet reaches its members only, each at its own layer's scale.
    TSubnet& s = net.AddSubnet();
    s.AddNeuron(b.Neuron(2));
    b.SetInWeight(0.5);
    const double untouched = a.Neuron(0).Weights()[0];
    // Only b's cell 2 is in the subnet, so b's other cells and layer a keep their weights.
    s.InitWeights();
    EXPECT_NE(b.Neuron(2).Weights()[0], 0);
    EXPECT_EQ(b.Neuron(0).Weights()[0], 0);
    EXPECT_EQ(a.Neuron(0).Weights()[0], untouched);
}

}  // namespace
}  // namespace vexa

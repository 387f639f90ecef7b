/*
 * Checks how TWord2Vec builds its layers and subnet from a dictionary file, how WActivate sets the
 * inputs and runs the forward pass, which text positions raise range errors, and how loading a
 * text or dictionary replaces the old one or, on failure, keeps it. Each test writes its files
 * into a TempDir with DictContent and TextContent. Tests that need drawn weights set the random
 * seed before construction, reset it, then call InitWeights. Errors are compared by their message
 * text through ErrorOf.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numerics/Error.h"
#include "numerics/Random.h"
#include "support/TempDir.h"
#include "word2vec/W2vFiles.h"
#include "word2vec/Word2Vec.h"

namespace vexa {
namespace {

using test::DictContent;
using test::TempDir;
using test::TextContent;

// Returns the message of an Error thrown by the action, or "no error" when it returns normally;
// any other exception type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

// Every weight of the network, layer by layer, cell by cell.
std::vector<double> AllWeights(const TNeuronalNet& net) {
    // The order is layer, then cell, then connection, so two snapshots compare equal only if every
    // single weight is unchanged.
    std::vector<double> w;
    for (const auto& layer : net.Layers())
        for (const auto& cell : layer->Neurons())
            w.insert(w.end(), cell->Weights().begin(), cell->Weights().end());
    return w;
}

TEST(Word2VecTest, CreateBuildsTheFourLayersAndTheSubnet) {
    TempDir dir;
    TWord2Vec net(nullptr, dir.Write("dict.csv", DictContent(5)), 30);
    EXPECT_EQ(net.Dict().Count(), 5);
    EXPECT_EQ(net.Dict().Item(4).fWord, "w4");
    EXPECT_EQ(net.Text().Count(), 0);
    EXPECT_EQ(net.CoefLearn(), 0.1);
    ASSERT_EQ(net.LayerCount(), 4);

    struct Expected {
        TLayerType type;
        int cells;
        TActivationFunctionType f;
        double alfa, nu, mu, inWeight;
        int inputs;
    };
    using enum TActivationFunctionType;
    // One row per layer index 0 to 3; the inputs are 6 for a hidden cell (5 words plus the bias)
    // and 31 for an output cell (30 hidden cells plus the bias), while the bias and input cells
    // have none.
    const Expected expected[] = {
        {TLayerType::ManageL, 1, afLinear, 1.0, 0.1, 0, 0.005, 0},
        {TLayerType::InputL, 5, afHtanh, 0.5, 0, 0.3, 0, 0},
        {TLayerType::HiddenL, 30, afHtanh, 0.5, 0.001, 0.3, 0.7, 6},
        {TLayerType::OutputL, 5, afSigmoid, 0.5, 0.001, 0.3, 0.7, 31},
    };
    ASSERT_EQ(net.SubnetCount(), 1);
    const TSubnet& subnet = net.Subnet(0);
    EXPECT_EQ(subnet.Name(), "Subnet one");
    int members = 0;
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        const TLayer& layer = net.Layer(l);
        const Expected& e = expected[l];
        EXPECT_EQ(layer.LayerType(), e.type);
        ASSERT_EQ(layer.NeuronCount(), e.cells);
        EXPECT_EQ(layer.Alfa(), e.alfa);
        EXPECT_EQ(layer.Nu(), e.nu);
        EXPECT_EQ(layer.Mu(), e.mu);
        EXPECT_EQ(layer.InWeight(), e.inWeight);
        for (const auto& cell : layer.Neurons()) {
            EXPECT_EQ(cell->ActivationFunction(), e.f);
            EXPECT_EQ(cell->Alfa(), e.alfa);
            EXPECT_EQ(cell->Nu(), e.nu);
            EXPECT_EQ(cell->Mu(), e.mu);
            ASSERT_EQ(cell->ConnectionCount(), e.inputs);
            for (const double w : cell->Weights())
                EXPECT_EQ(w, 0);
            EXPECT_EQ(cell->NumSigma(), 1);
            EXPECT_TRUE(subnet.Contains(*cell));
            ++members;
        }
    }
    // Every counted cell was found in the subnet, so equal counts mean the subnet holds no other
    // cells.
    EXPECT_EQ(members, subnet.NeuronCount());
    // The bias cell holds 1; hidden cells read the words, then the bias; output cells the
    // hidden cells, then the bias.
    const TNeuron& one = net.Layer(0).Neuron(0);
    EXPECT_EQ(one.S(), 1.0);
    EXPECT_EQ(one.StoredActivation(), 1.0);
    // Connections follow the order of ConnectToLayer calls: sources 0 to 4 are the input cells and
    // 5 is the bias cell.
    const TNeuron& hidden = net.Layer(2).Neuron(7);
    EXPECT_EQ(&hidden.SourceOf(0), &net.Layer(1).Neuron(0));
    EXPECT_EQ(&hidden.SourceOf(4), &net.Layer(1).Neuron(4));
    EXPECT_EQ(&hidden.SourceOf(5), &one);
    const TNeuron& output = net.Layer(3).Neuron(2);
    EXPECT_EQ(&output.SourceOf(29), &net.Layer(2).Neuron(29));
    EXPECT_EQ(&output.SourceOf(30), &one);
    EXPECT_EQ(output.ErrorFunctionType(), TErrorFunctionType::efLogistic);
}

TEST(Word2VecTest, WActivatePutsPlusOneOnTheWordAndMinusOneElsewhere) {
    TempDir dir;
    SetRandomizeSeedForTests(3);
    TWord2Vec net(nullptr, dir.Write("dict.csv", DictContent(5)), 4);
    SetRandomizeSeedForTests(std::nullopt);
    net.InitWeights();
    net.LoadText(dir.Write("text.csv", TextContent({3, 1, 4})));
    // The output layer's LastNumTrain counts forward passes; one WActivate adds exactly one.
    const std::int32_t before = net.Layer(3).LastNumTrain();
    net.WActivate(1);
    EXPECT_EQ(net.CurWord(), 1);
    // The test takes an htanh cell with Alfa 0.5 to give tanh(0.25 x sum), so an input of +1
    // activates to tanh(0.25) and -1 to its negative.
    const double on = std::tanh(0.25);
    const TLayer& input = net.Layer(1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const bool word = i == 1;
        // Position 1 of the text {3, 1, 4} holds token 1, so input cell 1 gets +1.
        EXPECT_EQ(input.Neuron(i).RawValue(), word ? 1.0 : -1.0);
        EXPECT_DOUBLE_EQ(input.Neuron(i).StoredActivation(), word ? on : -on);
    }
    // The forward pass ran through both layers: every output is the sigmoid of its sum.
    EXPECT_EQ(net.Layer(3).LastNumTrain(), before + 1);
    for (const auto& cell : net.Layer(2).Neurons()) {
        // Weight 5 is the bias connection, whose source holds 1, so the sum starts from it.
        double s = cell->Weights()[5];
        for (int i = 0; i < 5; ++i)
            s += cell->Weights()[static_cast<std::size_t>(i)] * (i == 1 ? on : -on);
        EXPECT_NEAR(cell->StoredActivation(), std::tanh(0.25 * s), 1e-12);
    }
    for (const auto& cell : net.Layer(3).Neurons()) {
        double s = cell->Weights()[4];
        for (int h = 0; h < 4; ++h)
            s += cell->Weights()[static_cast<std::size_t>(h)] *
                 net.Layer(2).Neuron(h).StoredActivation();
        EXPECT_NEAR(cell->StoredActivation(), 1 / (std::exp(-0.5 * s) + 1), 1e-12);
    }
    // Another word moves the +1.
    net.WActivate(2);
    EXPECT_EQ(input.Neuron(4).RawValue(), 1.0);
    EXPECT_EQ(input.Neuron(1).RawValue(), -1.0);
}

TEST(Word2VecTest, PositionsOutsideTheTextAreOutOfRange) {
    TempDir dir;
    TWord2Vec net(nullptr, dir.Write("dict.csv", DictContent(5)), 2);
    // No text is loaded yet, so even position 0 lies outside it.
    EXPECT_EQ(ErrorOf([&] { net.WActivate(0); }), "Argument out of range");
    net.LoadText(dir.Write("text.csv", TextContent({3, 1, 4})));
    EXPECT_EQ(ErrorOf([&] { net.WActivate(3); }), "Argument out of range");
    // WActivate stores the position before the range check raises, so CurWord is left at the
    // rejected 3.
    EXPECT_EQ(net.CurWord(), 3);
    EXPECT_EQ(ErrorOf([&] { net.WActivate(-1); }), "Argument out of range");
    // A window reaching past either end of the text.
    net.WActivate(0);
    // At word 0 a back window of 1 reaches position -1.
    EXPECT_EQ(ErrorOf([&] { net.StepLearn(0, 1); }), "Argument out of range");
    net.WActivate(2);
    // At word 2 of 3 tokens a forward window of 1 reaches position 3.
    EXPECT_EQ(ErrorOf([&] { net.StepLearn(1, 0); }), "Argument out of range");
}

TEST(Word2VecTest, LoadTextReplacesTheText) {
    TempDir dir;
    TWord2Vec net(nullptr, dir.Write("dict.csv", DictContent(5)), 2);
    const std::string file = dir.Write("text.csv", TextContent({3, 1, 4, 0}));
    net.LoadText(file);
    // Loading the same file twice still gives 4 entries, because LoadText replaces the text
    // instead of appending to it.
    net.LoadText(file);
    ASSERT_EQ(net.Text().Count(), 4);
    EXPECT_EQ(net.Text().Item(3).fNum, 3);
    EXPECT_EQ(net.Text().Item(3).fToken, 0);
    net.LoadText(dir.Write("other.csv", TextContent({2})));
    ASSERT_EQ(net.Text().Count(), 1);
    EXPECT_EQ(net.Text().Item(0).fToken, 2);
}

// A network that has learnt a pass: a failed text load names the file and line and leaves
// its text, weights and learning state as they were, and it learns on from there.
TEST(Word2VecTest, FailedTextLoadKeepsTheNetwork) {
    TempDir dir;
    SetRandomizeSeedForTests(5);
    TWord2Vec net(nullptr, dir.Write("dict.csv", DictContent(5)), 3);
    SetRandomizeSeedForTests(std::nullopt);
    net.InitWeights();
    const std::string good = dir.Write("text.csv", TextContent({3, 1, 4, 1, 0}));
    net.LoadText(good);
    net.LearnText(2, 2);
    const std::vector<double> weights = AllWeights(net);
    const double nu = net.Nu();

    struct Case {
        std::string content;
        std::string error;
    };
    const Case cases[] = {
        {TextContent({0, 1, 7}), "line 4: Argument out of range"},
        {TextContent({0, 5}), "line 3: Argument out of range"},
        {"h\n0;1;;;;f\nzero;1;;;;f\n", "line 3: 'zero' is not a valid integer value"},
        {"h\n0;1;;;;f\n1;2;;\n", "line 3: List index out of bounds (4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string bad = dir.Write("bad.csv", c.content);
        const std::string message = ErrorOf([&] { net.LoadText(bad); });
        // rfind at 0 tests only the start of the message, because the range error goes on to name
        // the token and the dictionary size.
        EXPECT_EQ(message.rfind("File " + bad + ", " + c.error, 0), 0u) << message;
    }
    const std::string missing = dir.File("missing.csv");
    EXPECT_EQ(ErrorOf([&] { net.LoadText(missing); }), "File " + missing + " not found");

    ASSERT_EQ(net.Text().Count(), 5);
    EXPECT_EQ(net.Text().Item(2).fToken, 4);
    // CurWord stays at 5, where the earlier pass over five tokens ended.
    EXPECT_EQ(net.CurWord(), 5);
    EXPECT_EQ(AllWeights(net), weights);
    EXPECT_EQ(net.Nu(), nu);
    net.LearnText(2, 2);
    // Learning on changes the weights, which shows the kept network is still usable.
    EXPECT_NE(AllWeights(net), weights);
}

TEST(Word2VecTest, BadDictionaryRaisesWithFileAndLine) {
    TempDir dir;
    const std::string dict = dir.Write("dict.csv", "Id;Word;Frec\n1;a;1\n2;b\n");
    EXPECT_EQ(ErrorOf([&] { TWord2Vec net(nullptr, dict, 30); }),
              "File " + dict + ", line 3: List index out of bounds (2)");
    const std::string missing = dir.File("none.csv");
    EXPECT_EQ(ErrorOf([&] { TWord2Vec net(nullptr, missing, 30); }),
              "File " + missing + " not found");
    // The caller's network stays as it was when a new one cannot be built.
    auto current = std::make_unique<TWord2Vec>(nullptr, dir.Write("good.csv", DictContent(3)), 2);
    const TWord2Vec* kept = current.get();
    // The constructor throws before make_unique returns, so the assignment never runs and the old
    // network stays in place.
    EXPECT_THROW(current = std::make_unique<TWord2Vec>(nullptr, dict, 30), Error);
    EXPECT_EQ(current.get(), kept);
    EXPECT_EQ(current->Dict().Count(), 3);
}

}  // namespace
}  // namespace vexa

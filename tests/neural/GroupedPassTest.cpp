// The layer passes work groups of cells that read the same sources together, with a plan of
// the groups kept between passes and kernels of two vector widths. Each test runs a network
// through the layer passes and a twin through its cells one by one (which use no plan and no
// group), and asks for the same bits everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NetIntegrity.h"
#include "neural/NeuronalNet.h"
#include "neural/WideKernels.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;
using enum TActivationFunctionType;
using enum TErrorFunctionType;

// A word network in small: a bias cell, 40 inputs, 12 hidden cells, 70 output cells with
// logistic errors (more than one block of the backward pass), all in one subnet.
struct WordNet {
    TNeuronalNet net;
    TLayer *bias, *input, *hidden, *out;

    WordNet() {
        GlobalRandom().Seed(7);
        TSubnet& subnet = net.AddSubnet();
        bias = &net.AddLayer(ManageL);
        bias->CreateNeuron();
        input = &net.AddLayer(InputL);
        input->SetActivationFunction(afHtanh);
        input->SetAlfa(0.5);
        input->CreateNeurons(40);
        hidden = &net.AddLayer(HiddenL);
        hidden->SetActivationFunction(afHtanh);
        hidden->SetAlfa(0.5);
        hidden->CreateNeurons(12);
        hidden->ConnectToLayer(*input);
        hidden->ConnectToLayer(*bias);
        out = &net.AddLayer(OutputL);
        out->SetActivationFunction(afSigmoid);
        out->SetAlfa(0.5);
        out->CreateNeurons(70);
        out->ConnectToLayer(*hidden);
        out->ConnectToLayer(*bias);
        out->SetErrorFunctionType(efLogistic);
        for (int i = 0; i < net.LayerCount(); ++i)
            subnet.AddLayer(net.Layer(i));
        for (TLayer* l : {hidden, out}) {
            l->SetInWeight(0.7);
            l->SetMu(0.3);
            l->SetNoise(0.001);
            l->SetAllNeurons({TSettingItem::sInWeight, TSettingItem::sMu, TSettingItem::sNoise});
        }
        out->SetStatActOn();
        out->SetStatLearnOn();
    }

    // Inputs +1 on one word, -1 elsewhere; targets 1 on a few words, 0 and 0.3 on others.
    void SetPattern(int word) {
        for (int i = 0; i < input->NeuronCount(); ++i)
            input->Neuron(i).SetInput(i == word % input->NeuronCount() ? 1.0 : -1.0);
        for (int i = 0; i < out->NeuronCount(); ++i)
            out->Neuron(i).SetD((i * 7 + word) % 11 == 0 ? 1.0 : i == word ? 0.3 : 0.0);
    }

    // One step through the layer passes; what it raised, and the largest relative error of
    // the outputs.
    std::string StepByLayers(int word, double nu, double& maxVarErr) {
        try {
            SetPattern(word);
            net.Activate();
            net.BackPropError();
            maxVarErr = out->GetMaxVarErr();
            net.SetNu(nu);
            net.SetAllNeurons({TSettingItem::sNu});
            net.Learn();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // The same step cell by cell: no plan, no group, no kernel.
    std::string StepByCells(int word, double nu, double& maxVarErr) {
        try {
            SetPattern(word);
            for (const auto& layer : net.Layers())
                if (layer->LayerType() != ManageL)
                    for (const auto& cell : layer->Neurons())
                        cell->Activate();
            for (const auto& layer : net.Layers())
                layer->InitSigma();
            for (int i = net.LayerCount() - 1; i >= 0; --i)
                for (const auto& cell : net.Layer(i).Neurons())
                    cell->SendBackSigma();
            maxVarErr = 0;
            for (const auto& cell : out->Neurons()) {
                double e = 0;
                for (const double sigma : cell->Sigmas())
                    e += sigma;
                double r = cell->CellType() == clOutput ? cell->D() : cell->Activation();
                if (r == 0) r = 1e-5;
                maxVarErr = std::max(maxVarErr, std::fabs(e / r));
            }
            net.SetNu(nu);
            net.SetAllNeurons({TSettingItem::sNu});
            for (int i = net.LayerCount() - 1; i >= 1; --i)
                for (const auto& cell : net.Layer(i).Neurons())
                    cell->learn();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

// Everything the passes write, as bits (the activation counts aside: the cells' own
// Activate does not count a layer activation).
std::vector<std::uint64_t> State(const TNeuronalNet& net) {
    std::vector<std::uint64_t> s;
    auto add = [&s](double v) { s.push_back(std::bit_cast<std::uint64_t>(v)); };
    for (const auto& layer : net.Layers()) {
        add(layer->Nu());
        for (const auto& cell : layer->Neurons()) {
            for (double v : {cell->S(), cell->StoredActivation(), cell->OldActivation(),
                             cell->Derivate(), cell->ContextAct(), cell->Nu()})
                add(v);
            for (double v : cell->Sigmas())
                add(v);
            const TConnectionList& c = cell->Connections();
            for (auto values : {c.Weights(), c.MomentWs(), c.DeltaWs()})
                for (double v : values)
                    add(v);
            if (const TOutputStat* o = cell->OutputStat())
                for (double v : {o->fSumY, o->fSumSquareY, o->fSumS, o->fSumErr, o->fSumSquareErr,
                                 o->fMinAbsErr, o->fSumD, o->fSumDY})
                    add(v);
        }
    }
    return s;
}

void ExpectSameState(const TNeuronalNet& a, const TNeuronalNet& b) {
    const std::vector<std::uint64_t> sa = State(a), sb = State(b);
    ASSERT_EQ(sa.size(), sb.size());
    for (std::size_t i = 0; i < sa.size(); ++i)
        ASSERT_EQ(sa[i], sb[i]) << "entry " << i;
}

// Runs both twins through six steps, with `prepare` applied to each before the first and
// `change` before the fourth, under both kernel widths.
void ExpectSameRun(
    const std::function<void(WordNet&)>& change,
    const std::function<void(WordNet&)>& prepare = [](WordNet&) {}) {
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide kernels" : "narrow kernels");
        kernels::SetWideKernelsForTests(wide);
        WordNet byLayers, byCells;
        prepare(byLayers);
        prepare(byCells);
        for (int step = 0; step < 6; ++step) {
            if (step == 3) {
                change(byLayers);
                change(byCells);
            }
            const double nu = 0.05 + 0.01 * step;
            double maxByLayers = -1, maxByCells = -1;
            GlobalRandom().Seed(100 + step);
            const std::string raisedByLayers = byLayers.StepByLayers(step * 5 + 3, nu, maxByLayers);
            RandomGenerator drawsByLayers = GlobalRandom();
            GlobalRandom().Seed(100 + step);
            const std::string raisedByCells = byCells.StepByCells(step * 5 + 3, nu, maxByCells);
            EXPECT_EQ(raisedByLayers, raisedByCells) << "step " << step;
            EXPECT_EQ(maxByLayers, maxByCells) << "step " << step;
            EXPECT_EQ(drawsByLayers.Random(), GlobalRandom().Random());  // as many draws
            ExpectSameState(byLayers.net, byCells.net);
            EXPECT_TRUE(test::IntegrityProblems(byLayers.net).empty());
        }
    }
    kernels::SetWideKernelsForTests(std::nullopt);
}

TEST(GroupedPassTest, LayerPassesGiveTheBitsOfCellByCell) {
    ExpectSameRun([](WordNet&) {});
}

struct ChangeCase {
    const char* name;
    std::function<void(WordNet&)> change;
    std::function<void(WordNet&)> prepare = [](WordNet&) {};
};

// A structural change between two passes must reach the layers' plans: each of these would
// leave a plan made before it wrong.
TEST(GroupedPassTest, PlansFollowStructuralChanges) {
    const ChangeCase cases[] = {
        {"an output cell reads one more source",
         [](WordNet& w) { w.out->Neuron(30).Connect(w.input->Neuron(3), false).SetWeight(0.2); }},
        {"an output cell drops a source",
         [](WordNet& w) { w.out->Neuron(31).Disconnect(w.hidden->Neuron(4)); }},
        {"a hidden cell is released",
         [](WordNet& w) { w.hidden->DeleteNeuron(w.hidden->Neuron(5)); }},
        {"an input cell is released",
         [](WordNet& w) { w.input->DeleteNeuron(w.input->Neuron(0)); }},
        {"an output cell outside the subnets is released",
         [](WordNet& w) { w.out->DeleteNeuron(w.out->Neuron(69)); },
         [](WordNet& w) { w.out->Neuron(69).DeleteFromSubnet(w.net.Subnet(0)); }},
        {"an output cell is made", [](WordNet& w) { w.out->CreateNeuron(); }},
        {"output cells are released and made",
         [](WordNet& w) {
             w.out->DeleteNeuron(w.out->Neuron(10));
             w.out->DeleteNeuron(w.out->Neuron(40));
             TNeuron& cell = w.out->CreateNeuron();
             cell.ConnectToLayer(*w.hidden);
             cell.AddToSubnet(w.net.Subnet(0));
         }},
        {"a hidden cell holds its value",
         [](WordNet& w) { w.hidden->Neuron(6).SetCellType(clManage); }},
        {"an input cell becomes an output cell",
         [](WordNet& w) { w.input->Neuron(7).SetCellType(clOutput); }},
        {"an output cell becomes a hidden cell",
         [](WordNet& w) { w.out->Neuron(12).SetCellType(clHidden); }},
        {"an output cell leaves the subnet",
         [](WordNet& w) { w.out->Neuron(33).DeleteFromSubnet(w.net.Subnet(0)); }},
        {"the subnet takes a number without a channel",
         [](WordNet& w) { w.net.Subnet(0).SetNumSubNet(5); }},
        {"a second subnet", [](WordNet& w) { w.net.AddSubnet().AddNeuron(w.out->Neuron(8)); }},
        {"one cell's channels grow", [](WordNet& w) { w.out->Neuron(50).Sigmas().push_back(0.0); }},
        {"a layer connects again", [](WordNet& w) { w.out->ConnectToLayer(*w.hidden); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameRun(c.change, c.prepare);
    }
}

// The backward pass works blocks of output cells at once: a fault inside a block must leave
// what the cells one by one leave, and raise the same error.
TEST(GroupedPassTest, FaultsInsideABlockStopWhereCellByCellStops) {
    struct FaultCase {
        const char* name;
        std::function<void(WordNet&)> arm;
        bool raises;
    };
    const FaultCase cases[] = {
        {"a sum overflows",
         [](WordNet& w) {
             w.out->SetErrorFunctionType(efLinear);
             for (double& x : w.out->Neuron(37).Weights())
                 x = 1e308;
             w.out->Neuron(37).SetD(1e10);
         },
         true},
        {"an error faults", [](WordNet& w) { w.out->Neuron(45).SetStoredActivation(1); }, true},
        {"a statistic overflows before a sum does, in one block",
         [](WordNet& w) {
             w.out->SetErrorFunctionType(efLinear);
             w.out->Neuron(32).OutputStat()->fSumD = 1.7e308;  // the first of a block
             w.out->Neuron(32).SetD(1e308);
             for (double& x : w.out->Neuron(45).Weights())
                 x = 1e308;
             w.out->Neuron(45).SetD(1e10);
         },
         true},
        {"a statistic overflows",
         [](WordNet& w) {
             w.out->Neuron(41).OutputStat()->fSumD = 1.7e308;
             w.out->Neuron(41).SetD(1e308);
         },
         true},
        {"errors reach the ceiling",
         [](WordNet& w) {
             w.out->SetErrorFunctionType(efLinear);
             w.out->Neuron(20).SetD(50000);
             w.out->Neuron(52).SetD(-50000);
         },
         false},
    };
    for (const bool wide : {true, false}) {
        kernels::SetWideKernelsForTests(wide);
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (wide ? ", wide kernels" : ", narrow kernels"));
            WordNet byLayers, byCells;
            byLayers.SetPattern(4);
            byCells.SetPattern(4);
            byLayers.net.Activate();
            for (TLayer* l : {byCells.input, byCells.hidden, byCells.out})
                for (const auto& cell : l->Neurons())
                    cell->Activate();
            c.arm(byLayers);
            c.arm(byCells);
            std::string raisedByLayers = "none", raisedByCells = "none";
            try {
                byLayers.out->SendBackSigma();
            } catch (const std::exception& e) {
                raisedByLayers = e.what();
            }
            try {
                for (const auto& cell : byCells.out->Neurons())
                    cell->SendBackSigma();
            } catch (const std::exception& e) {
                raisedByCells = e.what();
            }
            EXPECT_EQ(raisedByLayers, raisedByCells);
            EXPECT_EQ(raisedByLayers != "none", c.raises);
            ExpectSameState(byLayers.net, byCells.net);
        }
    }
    kernels::SetWideKernelsForTests(std::nullopt);
}

// A cell's connection arrays live in its layer's storage: they keep their values through
// growth, removal and copies, and a copy is independent of the list it was made from.
TEST(GroupedPassTest, ConnectionArraysKeepTheirValues) {
    WordNet w;
    TNeuron& cell = w.out->Neuron(3);
    const std::vector<double> before(cell.Weights().begin(), cell.Weights().end());
    for (int i = 0; i < 40; ++i)
        cell.Connect(w.input->Neuron(i), false).SetWeight(i);  // grows past its room
    ASSERT_EQ(cell.ConnectionCount(), 13 + 40);
    for (std::size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(cell.Weights()[k], before[k]);
    EXPECT_EQ(cell.Weights()[13 + 39], 39);
    cell.Disconnect(w.hidden->Neuron(0));
    EXPECT_EQ(cell.Weights()[0], before[1]);

    TConnectionList copy = cell.Connections();
    cell.Weights()[0] = 123;
    EXPECT_EQ(copy.Weights()[0], before[1]);
    EXPECT_EQ(copy.Count(), cell.ConnectionCount());
    copy = w.out->Neuron(4).Connections();
    EXPECT_EQ(copy.Weights()[5], w.out->Neuron(4).Weights()[5]);
    EXPECT_EQ(copy.Count(), 13);
}

}  // namespace
}  // namespace vexa

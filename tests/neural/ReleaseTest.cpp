// Releasing cells and layers must leave no reference to what was released: no connection, no
// input-layer entry, no subnet member, and numbering that matches the lists. The sanitizer
// build runs these too, so a dangling pointer that slips through is caught when the network
// is used afterwards.
#include <gtest/gtest.h>

#include "NetIntegrity.h"
#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

using enum TLayerType;

// bias(1) and input(4) feed hidden(3); hidden and bias feed out(2); one subnet holds all.
class ReleaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetRandomizeSeedForTests(1);
        bias = &net.AddLayer(ManageL);
        input = &net.AddLayer(InputL);
        hidden = &net.AddLayer(HiddenL);
        out = &net.AddLayer(OutputL);
        bias->CreateNeuron();
        input->CreateNeurons(4);
        hidden->CreateNeurons(3);
        out->CreateNeurons(2);
        hidden->ConnectToLayer(*input);
        hidden->ConnectToLayer(*bias);
        out->ConnectToLayer(*hidden);
        out->ConnectToLayer(*bias);
        TSubnet& all = net.AddSubnet();
        for (int i = 0; i < net.LayerCount(); ++i)
            all.AddLayer(net.Layer(i));
        // Weight = 10 x receiving cell + source position, so every connection is traceable.
        for (const TLayer* l : {hidden, out})
            for (const auto& cell : l->Neurons())
                for (int k = 0; k < cell->ConnectionCount(); ++k)
                    cell->Weights()[k] = 10 * cell->Index() + k;
    }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    void ExpectSound() {
        const auto problems = test::IntegrityProblems(net);
        for (const auto& p : problems)
            ADD_FAILURE() << p;
        // Using everything once more lets the sanitizers see any stale pointer.
        net.SetInputs(*input, TArray1D(static_cast<std::size_t>(input->NeuronCount()), 0.5));
        net.Activate();
        for (const auto& l : net.Layers())
            for (const auto& cell : l->Neurons())
                (void)cell->Activation();
    }

    TNeuronalNet net;
    TLayer *bias, *input, *hidden, *out;
};

TEST_F(ReleaseTest, DeletingASourceCellRenumbersItsReaders) {
    input->DeleteNeuron(input->Neuron(1));
    ASSERT_EQ(input->NeuronCount(), 3);
    EXPECT_EQ(input->Neuron(1).Name(), "Neuron 2");
    EXPECT_EQ(input->Neuron(1).Index(), 1);
    for (const auto& cell : hidden->Neurons()) {
        ASSERT_EQ(cell->ConnectionCount(), 4);
        // The connections from old cells 0, 2, 3 and the bias, with their weights.
        const double base = 10 * cell->Index();
        const double expected[] = {base, base + 2, base + 3, base + 4};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(&cell->SourceOf(k), &input->Neuron(k));
        EXPECT_EQ(&cell->SourceOf(3), &bias->Neuron(0));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(cell->Weights()[k], expected[k]);
    }
    EXPECT_EQ(net.Subnet(0).NeuronCount(), 9);
    ExpectSound();
}

TEST_F(ReleaseTest, ReleasingAndRefillingASourceLayer) {
    // Clear a layer, refill it and connect its reader again.
    hidden->ClearNeurons();
    for (const auto& cell : out->Neurons()) {
        ASSERT_EQ(cell->ConnectionCount(), 1);
        EXPECT_EQ(&cell->SourceOf(0), &bias->Neuron(0));
    }
    EXPECT_EQ(out->InputLayers().size(), 2u);  // the layer is still there
    hidden->CreateNeurons(5);
    hidden->ConnectToLayer(*input);
    out->ConnectToLayer(*hidden);
    EXPECT_EQ(out->Neuron(0).ConnectionCount(), 6);
    EXPECT_EQ(out->InputCount(), 6);
    ExpectSound();
}

TEST_F(ReleaseTest, DeletingAnInnerLayer) {
    net.DeleteLayer(2);  // hidden
    ASSERT_EQ(net.LayerCount(), 3);
    EXPECT_EQ(&net.Layer(2), out);
    EXPECT_EQ(out->NumLayer(), 2);
    EXPECT_EQ(out->InputLayers(), (std::vector<TLayer*>{bias}));
    EXPECT_EQ(out->Neuron(1).ConnectionCount(), 1);
    EXPECT_EQ(out->Neuron(1).Weights()[0], 13);
    EXPECT_EQ(out->Neuron(1).GetCoord(), (TNeuronCoord{2, 1}));
    EXPECT_EQ(net.Subnet(0).NeuronCount(), 7);
    ExpectSound();
}

TEST_F(ReleaseTest, DeletingTheLastLayerLeavesTheOthersAlone) {
    net.DeleteLayer(3);
    EXPECT_EQ(hidden->Neuron(2).ConnectionCount(), 5);
    EXPECT_EQ(hidden->Neuron(2).Weights()[4], 24);
    net.ClearLayers();
    EXPECT_EQ(net.LayerCount(), 0);
    EXPECT_EQ(net.Subnet(0).NeuronCount(), 0);
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
}

TEST_F(ReleaseTest, ReorderingThenDeletingKeepsReferencesValid) {
    // A backward chain: connecting in this order exchanges layers several times.
    TLayer& extra = net.AddLayer(HiddenL);
    extra.CreateNeurons(3);
    hidden->ConnectToLayer(extra);  // hidden and extra exchange: out now reads a later layer
    EXPECT_EQ(extra.NumLayer(), 2);
    EXPECT_EQ(hidden->NumLayer(), 4);
    bias->SetNumLayer(4);  // and the bias with hidden
    EXPECT_EQ(bias->NumLayer(), 4);
    EXPECT_EQ(hidden->NumLayer(), 0);
    out->ConnectToLayer(extra);
    extra.Neuron(1).Connect(out->Neuron(1), false);  // a loop back from the output
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
    // Layers exchange; no layer object moves in memory, so the pointers stay good.
    net.DeleteLayer(extra.NumLayer());
    for (const auto& cell : out->Neurons())
        EXPECT_EQ(cell->ConnectionCount(), 4);
    net.DeleteLayer(out->NumLayer());
    out = nullptr;
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
    net.Activate();
    net.DeleteLayer(input->NumLayer());
    input = nullptr;
    for (const auto& cell : hidden->Neurons())
        EXPECT_EQ(cell->ConnectionCount(), 1);
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
    net.Activate();
}

TEST_F(ReleaseTest, DeletingACellThatReadsItsOwnLayer) {
    hidden->Neuron(0).Connect(hidden->Neuron(2), false);
    hidden->Neuron(2).Connect(hidden->Neuron(2), false);
    hidden->Neuron(2).Connect(hidden->Neuron(1), false);
    hidden->DeleteNeuron(hidden->Neuron(1));
    EXPECT_EQ(&hidden->Neuron(0).SourceOf(5), &hidden->Neuron(1));
    EXPECT_EQ(hidden->Neuron(1).ConnectionCount(), 6);
    EXPECT_EQ(&hidden->Neuron(1).SourceOf(5), &hidden->Neuron(1));
    for (const auto& cell : out->Neurons())
        EXPECT_EQ(cell->ConnectionCount(), 3);
    ExpectSound();
}

TEST_F(ReleaseTest, DeletingSubnetsRenumbersThem) {
    TSubnet& second = net.AddSubnet();
    second.AddLayer(*out);
    out->Neuron(0).SetSigma(1, 0.25);
    net.DeleteSubnet(0);
    ASSERT_EQ(net.SubnetCount(), 1);
    EXPECT_EQ(&net.Subnet(0), &second);
    EXPECT_EQ(second.NumSubNet(), 0);
    EXPECT_EQ(second.Name(), "SubNet 1");
    for (const auto& l : net.Layers())
        for (const auto& cell : l->Neurons())
            EXPECT_EQ(cell->NumSigma(), 1);
    EXPECT_EQ(out->Neuron(0).SubNets(), (std::vector<TSubnet*>{&second}));
    EXPECT_TRUE(hidden->Neuron(0).SubNets().empty());
    // Channels are cut at the end, not moved.
    EXPECT_EQ(out->Neuron(0).GetSigma(0), 0);
    EXPECT_THROW(net.DeleteSubnet(1), ListIndexError);
    ExpectSound();
}

TEST_F(ReleaseTest, ANewCellTakesTheReleasedCellsPlaceForItsReadersAndSubnets) {
    TNeuron& released = hidden->Neuron(1);
    released.SetIsStat(true);
    TNeuron& fresh = hidden->NewNeuron();
    EXPECT_EQ(fresh.Index(), -1);
    EXPECT_EQ(hidden->NeuronCount(), 3);
    EXPECT_EQ(fresh.CellType(), TCellType::clHidden);
    fresh.ConnectToLayer(*input);
    fresh.SetThresold(0.5);
    net.AddSubnet();  // while the cell is outside: it gets the channel when it is placed

    hidden->SetNeuron(1, fresh);
    EXPECT_EQ(&hidden->Neuron(1), &fresh);
    EXPECT_EQ(fresh.Index(), 1);
    EXPECT_EQ(fresh.NumSigma(), 2);
    EXPECT_EQ(fresh.Thresold(), 0.5);
    EXPECT_EQ(fresh.ConnectionCount(), 4);  // its own inputs, not the released cell's five
    // The output cells read the new cell where they read the released one, weights kept.
    for (const auto& cell : out->Neurons()) {
        ASSERT_EQ(cell->ConnectionCount(), 4);
        EXPECT_EQ(&cell->SourceOf(1), &fresh);
        EXPECT_EQ(cell->Weights()[1], 10 * cell->Index() + 1);
    }
    // It stands where the released cell stood among the subnet's members.
    const std::vector<TNeuron*>& members = net.Subnet(0).Neurons();
    ASSERT_EQ(members.size(), 10u);
    EXPECT_EQ(members[6], &fresh);
    EXPECT_EQ(fresh.SubNets(), (std::vector<TSubnet*>{&net.Subnet(0)}));
    ExpectSound();
}

TEST_F(ReleaseTest, ACellOutsideItsLayerIsKeptInStepAndPlacedOnlyWhereItBelongs) {
    TNeuron& fresh = hidden->NewNeuron();
    fresh.ConnectToLayer(*input);
    fresh.Connect(bias->Neuron(0), false);
    const std::string before = net.SaveToStream();
    // Until it is placed it is no source and no member.
    EXPECT_THROW(out->Neuron(0).Connect(fresh, false), Error);
    EXPECT_THROW(out->ConnectToNeuron(fresh), Error);
    EXPECT_THROW(net.Subnet(0).AddNeuron(fresh), Error);
    // Only a cell made by the layer and not yet placed, into a place that exists.
    EXPECT_THROW(out->SetNeuron(0, fresh), Error);
    EXPECT_THROW(hidden->SetNeuron(0, hidden->Neuron(2)), Error);
    EXPECT_THROW(hidden->SetNeuron(3, fresh), ListIndexError);
    EXPECT_THROW(hidden->SetNeuron(-1, fresh), ListIndexError);
    EXPECT_EQ(net.SaveToStream(), before);
    EXPECT_EQ(fresh.Index(), -1);

    // Released sources leave its connections as they leave every other cell's.
    input->DeleteNeuron(input->Neuron(0));
    EXPECT_EQ(fresh.ConnectionCount(), 4);
    EXPECT_EQ(&fresh.SourceOf(0), &input->Neuron(0));
    net.DeleteLayer(bias->NumLayer());
    bias = nullptr;
    EXPECT_EQ(fresh.ConnectionCount(), 3);
    hidden->SetNeuron(2, fresh);
    EXPECT_EQ(&fresh.SourceOf(2), &input->Neuron(2));
    ExpectSound();

    // A cell that is never placed goes with its layer's cells, or on its own.
    hidden->NewNeuron();
    hidden->DeleteNeuron(hidden->NewNeuron());
    hidden->ClearNeurons();
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
}

}  // namespace
}  // namespace vexa

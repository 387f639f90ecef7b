/*
 * Checks subnets: membership kept both in the subnet's list and in each cell's own list, error
 * channels that grow with the subnet count, and receptive-field walks that add or remove a cell's
 * sources up to a depth. PlainWalk restates the walk as a naive recursion, so the library's result
 * can be compared member by member and in order. Two fixtures give a small acyclic graph and a
 * graph full of loops. The last test covers pushing subnet settings to members and connecting
 * members to a cell.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "NetIntegrity.h"
#include "neural/NeuronalNet.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;

bool Member(const TSubnet& s, const TNeuron& cell) {
    // Counting rather than finding also catches a cell listed twice.
    const bool listed = std::count(s.Neurons().begin(), s.Neurons().end(), &cell) == 1;
    // The cell's own record must agree with the subnet's list, and a mismatch is reported even
    // when the caller expects absence.
    EXPECT_EQ(listed, cell.InSubnet(s)) << "membership one-sided";
    return listed;
}

TEST(SubnetTest, ChannelsFollowTheSubnetCount) {
    TNeuronalNet net;
    TLayer& layer = net.AddLayer(HiddenL);
    layer.CreateNeurons(2);
    TSubnet& first = net.AddSubnet();
    EXPECT_EQ(first.Name(), "SubNet 0");
    EXPECT_EQ(first.NumSubNet(), 0);
    EXPECT_EQ(first.ActivationFunction(), TActivationFunctionType::afThresold);
    // Adding a subnet gives each existing cell a zeroed channel, and values already set survive
    // the next addition.
    EXPECT_EQ(layer.Neuron(0).Sigmas(), (TArray1D{0}));
    layer.Neuron(0).SetSigma(0, 0.5);
    net.AddSubnet();
    EXPECT_EQ(layer.Neuron(0).Sigmas(), (TArray1D{0.5, 0}));
    // A cell made after two subnets exist starts with two channels.
    EXPECT_EQ(layer.CreateNeuron().NumSigma(), 2);
}

TEST(SubnetTest, MembershipIsKeptOnBothSides) {
    TNeuronalNet net;
    TLayer& layer = net.AddLayer(HiddenL);
    layer.CreateNeurons(3);
    TSubnet& s = net.AddSubnet();
    TSubnet& t = net.AddSubnet();
    s.AddLayer(layer);
    // Adding the same layer again adds no duplicates.
    s.AddLayer(layer);
    EXPECT_EQ(s.NeuronCount(), 3);
    for (const auto& cell : layer.Neurons()) {
        EXPECT_TRUE(Member(s, *cell));
        EXPECT_EQ(cell->SubNets().size(), 1u);
    }
    t.AddLayer(layer);
    // After t takes the layer, the layer reports t's number; after t.DeleteLayer it reports 0
    // again.
    EXPECT_EQ(layer.NumSubNet(), 1);

    TNeuron& middle = layer.Neuron(1);
    // Removing the cell from one subnet leaves it in the other.
    s.DeleteNeuron(middle);
    EXPECT_FALSE(Member(s, middle));
    EXPECT_TRUE(Member(t, middle));
    middle.AddToSubnet(s);
    EXPECT_EQ(s.Neurons().back(), &middle);  // joining order
    middle.DeleteFromSubnet(t);
    // Removing a cell that is no longer a member does nothing.
    middle.DeleteFromSubnet(t);
    EXPECT_FALSE(Member(t, middle));

    t.DeleteLayer(layer);
    EXPECT_EQ(t.NeuronCount(), 0);
    EXPECT_EQ(layer.NumSubNet(), 0);
    for (const auto& cell : layer.Neurons())
        EXPECT_EQ(cell->SubNets().size(), 1u);

    // This copies s's members into the empty t, in s's order.
    t.AddSubnet(s);
    EXPECT_EQ(t.Neurons(), s.Neurons());
    // Adding a subnet to itself changes nothing, so t still has 3.
    t.AddSubnet(t);
    EXPECT_EQ(t.NeuronCount(), 3);
    // This removes from t every member of s, while s keeps its cells.
    t.DeleteSubnet(s);
    EXPECT_EQ(t.NeuronCount(), 0);
    EXPECT_EQ(s.NeuronCount(), 3);
    // Deleting a subnet's members from itself empties it.
    s.DeleteSubnet(s);
    EXPECT_EQ(s.NeuronCount(), 0);
    EXPECT_TRUE(test::IntegrityProblems(net).empty());

    TNeuronalNet other;
    // A subnet from another network is refused.
    EXPECT_THROW(layer.Neuron(0).AddToSubnet(other.AddSubnet()), Error);
}

// Sources of `out`: hidden h (which reads input i, manage m, context c and hidden g, and g
// reads input j), plus input k directly.
class ReceptiveFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each node is its own one-cell layer, so layer order is the order in which they are made
        // here.
        auto make = [this](TLayerType type) -> TNeuron& {
            return net.AddLayer(type).CreateNeuron();
        };
        i = &make(InputL);
        j = &make(InputL);
        k = &make(InputL);
        m = &make(ManageL);
        c = &make(ContextInputL);
        g = &make(HiddenL);
        h = &make(HiddenL);
        out = &make(OutputL);
        g->Connect(*j, false);
        h->Connect(*i, false);
        h->Connect(*m, false);
        h->Connect(*c, false);
        h->Connect(*g, false);
        out->Connect(*h, false);
        out->Connect(*k, false);
        // c reads g, but c is a context cell, so neither c nor g joins by way of c.
        c->Connect(*g, false);  // context cells and what lies behind them stay out
        subnet = &net.AddSubnet();
    }

    std::vector<TNeuron*> Members() const { return subnet->Neurons(); }

    TNeuronalNet net;
    TNeuron *i, *j, *k, *m, *c, *g, *h, *out;
    TSubnet* subnet = nullptr;
};

TEST_F(ReceptiveFieldTest, DepthBoundsTheField) {
    // Depth 0 adds nothing, and the cell itself never joins through AddRFToSubnet.
    out->AddRFToSubnet(*subnet, 0);
    EXPECT_TRUE(Members().empty());
    out->AddRFToSubnet(*subnet, 1);
    // Depth 1 adds the direct sources, in connection order.
    EXPECT_EQ(Members(), (std::vector<TNeuron*>{h, k}));
    subnet->ClearNeurons();
    out->AddRFToSubnet(*subnet, 2);
    // Depth 2 goes depth first: h, then h's sources i, m and g (c is skipped), then k. Input and
    // manage cells join but are not walked into.
    EXPECT_EQ(Members(), (std::vector<TNeuron*>{h, i, m, g, k}));
    subnet->ClearNeurons();
    out->AddRFToSubnet(*subnet, 3);
    // Depth 3 reaches g's source j, which is placed right after g.
    EXPECT_EQ(Members(), (std::vector<TNeuron*>{h, i, m, g, j, k}));
    out->DeleteRFfromSubnet(*subnet, 1);
    // Removal at depth 1 takes only h and k, and the deeper members stay.
    EXPECT_EQ(Members(), (std::vector<TNeuron*>{i, m, g, j}));
    EXPECT_FALSE(Member(*subnet, *c));
}

TEST_F(ReceptiveFieldTest, FunnelAndItsInverse) {
    subnet->AddFunnel(*out, 2);
    // The funnel is the cell itself first, followed by its field to depth 2.
    EXPECT_EQ(Members(), (std::vector<TNeuron*>{out, h, i, m, g, k}));
    subnet->DeleteFunnel(*out, 2);
    EXPECT_TRUE(Members().empty());
    for (const auto& l : net.Layers())
        EXPECT_TRUE(l->Neuron(0).SubNets().empty());
}

// The walk as plainly written: every path followed to its full depth.
void PlainWalk(TNeuron& cell, int depth, bool joining, std::vector<TNeuron*>& members) {
    // depth counts the remaining steps, and each hop costs one.
    if (depth <= 0) return;
    for (int k = 0; k < cell.ConnectionCount(); ++k) {
        TNeuron& source = cell.SourceOf(k);
        const TCellType type = source.CellType();
        // Context cells are skipped and never walked through.
        if (type == clContextInput || type == clContextOutput) continue;
        const auto at = std::find(members.begin(), members.end(), &source);
        // Joining appends only cells not yet listed, so first sight fixes the order.
        if (joining && at == members.end()) members.push_back(&source);
        if (!joining && at != members.end()) members.erase(at);
        // Only hidden and output cells lead further back; input and manage cells end a path.
        if (type == clHidden || type == clOutput) PlainWalk(source, depth - 1, joining, members);
    }
}

// Two hidden layers reading each other fully, with an input, a manage and a context cell on
// the way: loops and shared sources everywhere.
class ReceptiveFieldWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        a = &net.AddLayer(HiddenL);
        b = &net.AddLayer(HiddenL);
        TLayer& input = net.AddLayer(InputL);
        TLayer& bias = net.AddLayer(ManageL);
        TLayer& context = net.AddLayer(ContextOutputL);
        input.CreateNeurons(2);
        bias.CreateNeuron();
        context.CreateNeuron();
        a->CreateNeurons(4);
        b->CreateNeurons(4);
        // Full connections run both ways, so every hidden cell has four hidden sources and loops
        // of length 2 are everywhere.
        b->ConnectToLayer(*a);
        a->ConnectToLayer(*b);
        b->Neuron(2).Connect(input.Neuron(1), false);
        a->Neuron(3).Connect(context.Neuron(0), false);
        a->Neuron(1).Connect(bias.Neuron(0), false);
        // Input cell 0 is reachable only behind the context cell, which the walk skips, so it
        // never joins.
        context.Neuron(0).Connect(input.Neuron(0), false);
        s = &net.AddSubnet();
    }
    TNeuronalNet net;
    TLayer *a = nullptr, *b = nullptr;
    TSubnet* s = nullptr;
};

TEST_F(ReceptiveFieldWalkTest, SameMembersInTheSameOrderAsThePlainWalk) {
    for (int depth = 1; depth <= 7; ++depth) {
        SCOPED_TRACE(depth);
        s->ClearNeurons();
        // A member present beforehand keeps its place ahead of the cells the walk appends.
        b->Neuron(3).AddToSubnet(*s);
        std::vector<TNeuron*> expected = s->Neurons();
        PlainWalk(a->Neuron(0), depth, true, expected);
        // Both walks must give the same members in the same order at every depth from 1 to 7.
        a->Neuron(0).AddRFToSubnet(*s, depth);
        EXPECT_EQ(s->Neurons(), expected);

        // Leaving, from a full subnet.
        s->AddLayer(*a);
        s->AddLayer(*b);
        expected = s->Neurons();
        PlainWalk(b->Neuron(1), depth, false, expected);
        b->Neuron(1).DeleteRFfromSubnet(*s, depth);
        EXPECT_EQ(s->Neurons(), expected);
    }
}

TEST_F(ReceptiveFieldWalkTest, DeepWalksStayCheap) {
    // The plain walk would take about 4^200 steps here.
    a->Neuron(0).AddRFToSubnet(*s, 200);
    // Input cell 0 stays out behind the context cell, so the count is 4 + 4 + 1 + 1.
    EXPECT_EQ(s->NeuronCount(), 10);  // both layers, one input cell and the bias
    a->Neuron(0).DeleteRFfromSubnet(*s, 200);
    EXPECT_EQ(s->NeuronCount(), 0);
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
}

TEST(SubnetOperationsTest, PushAndConnect) {
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    TLayer& out = net.AddLayer(OutputL);
    TLayer& bias = net.AddLayer(ManageL);
    TLayer& source = net.AddLayer(HiddenL);
    input.CreateNeuron();
    hidden.CreateNeurons(2);
    out.CreateNeuron();
    bias.CreateNeuron();
    source.CreateNeuron();
    TSubnet& s = net.AddSubnet();
    s.AddLayer(hidden);
    s.AddLayer(out);
    s.AddLayer(bias);
    s.SetNu(0.3);
    // Only Nu is pushed from the subnet to its members; the input cell is not a member and keeps
    // 0.1.
    s.SetAllNeurons({TSettingItem::sNu});
    EXPECT_EQ(hidden.Neuron(1).Nu(), 0.3);
    EXPECT_EQ(out.Neuron(0).Nu(), 0.3);
    EXPECT_EQ(input.Neuron(0).Nu(), 0.1);

    s.ConnectToNeuron(source.Neuron(0));
    // Connecting a second time adds no second link.
    s.ConnectToNeuron(source.Neuron(0));
    EXPECT_EQ(hidden.Neuron(0).ConnectionCount(), 1);
    // Of the members, only the hidden cells took the connection; the output and manage cells have
    // none.
    EXPECT_EQ(out.Neuron(0).ConnectionCount(), 0);
    EXPECT_EQ(bias.Neuron(0).ConnectionCount(), 0);
    s.AddLayer(input);
    // With input cells among the members, the whole call throws Error.
    EXPECT_THROW(s.ConnectToNeuron(source.Neuron(0)), Error);
}

}  // namespace
}  // namespace vexa

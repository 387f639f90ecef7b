/*
 * These tests cover the connection rules. They check which receiver and source layer kinds may
 * connect, and that a refused `ConnectToLayer` leaves no partial connections and no layer moves.
 * They also cover reconnecting a layer, reordering layers when connecting, single-cell connections
 * and copied connections, disconnecting a layer, and counting distinct sources. Each test builds
 * its own `TNeuronalNet` and reads results back through `SourceOf`, `Weights` and `InputLayers`.
 * Several tests end with the shared integrity check.
 */
#include <gtest/gtest.h>

#include <string>

#include "NetIntegrity.h"
#include "neural/NeuronalNet.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;

std::string NameOf(TLayerType t) {
    static const char* names[] = {"HiddenL",       "InputL",         "OutputL",
                                  "ContextInputL", "ContextOutputL", "ManageL"};
    // The array is indexed by the enum's ordinal, so its order must follow `TLayerType`'s order.
    // The names are only used as trace labels.
    return names[static_cast<int>(t)];
}

// Which message (if any) connecting a receiver of one kind to a source of another gives.
const char* ExpectedRefusal(TLayerType receiver, TLayerType source) {
    // The receiver's kind is tested first, so an `InputL` receiver gets the input-layer message
    // whatever the source is, including an `OutputL` source.
    if (receiver == InputL) return msg::kInputLayerConnect;
    if (receiver == ManageL) return msg::kManageLayerConnect;
    if (receiver == ContextInputL && source == OutputL) return msg::kOutputLayerSource;
    return nullptr;
}

TEST(ConnectionRulesTest, EveryPairOfLayerKinds) {
    // Every ordered pair of the six kinds is tried, 36 nets in all.
    const TLayerType kinds[] = {HiddenL, InputL, OutputL, ContextInputL, ContextOutputL, ManageL};
    for (TLayerType receiverKind : kinds)
        for (TLayerType sourceKind : kinds) {
            SCOPED_TRACE(NameOf(receiverKind) + " <- " + NameOf(sourceKind));
            TNeuronalNet net;
            // The source is added first, so it starts as layer 0 and the receiver as layer 1.
            TLayer& source = net.AddLayer(sourceKind);
            TLayer& receiver = net.AddLayer(receiverKind);
            source.CreateNeurons(3);
            receiver.CreateNeurons(2);
            const char* refusal = ExpectedRefusal(receiverKind, sourceKind);
            if (refusal) {
                try {
                    receiver.ConnectToLayer(source);
                    ADD_FAILURE() << "not refused";
                } catch (const Error& e) {
                    EXPECT_STREQ(e.what(), refusal);
                }
                // A refused connection leaves no input layer recorded and no connection in any
                // cell.
                EXPECT_TRUE(receiver.InputLayers().empty());
                for (const auto& cell : receiver.Neurons())
                    EXPECT_EQ(cell->ConnectionCount(), 0);
                continue;
            }
            receiver.ConnectToLayer(source);
            ASSERT_EQ(receiver.InputLayers().size(), 1u);
            EXPECT_EQ(receiver.InputLayers()[0], &source);
            for (const auto& cell : receiver.Neurons()) {
                // An accepted connection gives each receiver cell one connection per source cell,
                // in source order. Each starts with zero weight, moment and delta and is flagged
                // as modified.
                ASSERT_EQ(cell->ConnectionCount(), 3);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(&cell->SourceOf(k), &source.Neuron(k));
                    const TConnect c = cell->Connection(k);
                    EXPECT_EQ(c.Weight(), 0.0);
                    EXPECT_EQ(c.MomentW(), 0.0);
                    EXPECT_EQ(c.DeltaW(), 0.0);
                    EXPECT_TRUE(c.Modified());
                }
            }
        }
}

TEST(ConnectionRulesTest, CellsThatMayNotReceive) {
    // A hidden layer connects only its hidden cells; other kinds refuse a manage cell, and the
    // refusal leaves every cell as it was (also the ones before the refusing cell).
    for (TLayerType kind : {HiddenL, OutputL, ContextInputL, ContextOutputL}) {
        SCOPED_TRACE(NameOf(kind));
        TNeuronalNet net;
        TLayer& receiver = net.AddLayer(kind);
        TLayer& source = net.AddLayer(HiddenL);
        receiver.CreateNeurons(3);
        source.CreateNeurons(4);
        receiver.Neuron(1).SetCellType(clManage);
        // In a hidden layer the manage cell is skipped without an error, while the two hidden
        // cells each get all four sources.
        if (kind == HiddenL) {
            receiver.ConnectToLayer(source);
            EXPECT_EQ(receiver.Neuron(0).ConnectionCount(), 4);
            EXPECT_EQ(receiver.Neuron(1).ConnectionCount(), 0);
            EXPECT_EQ(receiver.Neuron(2).ConnectionCount(), 4);
            continue;
        }
        try {
            receiver.ConnectToLayer(source);
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), msg::kNoInputConnections);
        }
        for (const auto& cell : receiver.Neurons())
            EXPECT_EQ(cell->ConnectionCount(), 0);
        // A refusal leaves the receiver at layer 0 and records no input layer.
        EXPECT_EQ(receiver.NumLayer(), 0);  // not moved behind its source
        EXPECT_TRUE(receiver.InputLayers().empty());
    }
}

TEST(ConnectionTest, ReconnectingKeepsOneSetAndResetsWeights) {
    TNeuronalNet net;
    TLayer& bias = net.AddLayer(ManageL);
    TLayer& source = net.AddLayer(InputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    bias.CreateNeuron();
    source.CreateNeurons(4);
    hidden.CreateNeurons(3);
    hidden.ConnectToLayer(source);
    // The bias is connected after the input layer, so before reconnecting, the input layer's four
    // connections come first.
    hidden.ConnectToLayer(bias);
    for (const auto& cell : hidden.Neurons())
        for (double& w : cell->Weights())
            w = 0.5;
    // Reconnecting drops the four old input connections and appends four new ones. This moves the
    // bias to index 0 and resets the new weights to 0 while leaving the bias weight of 0.5.
    hidden.ConnectToLayer(source);
    int total = 0;
    for (const auto& cell : hidden.Neurons()) {
        total += cell->ConnectionCount();
        // The bias connection keeps its place and weight; the new set follows it.
        EXPECT_EQ(&cell->SourceOf(0), &bias.Neuron(0));
        EXPECT_EQ(cell->Weights()[0], 0.5);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(&cell->SourceOf(k), &source.Neuron(k - 1));
            EXPECT_EQ(cell->Weights()[k], 0.0);
        }
    }
    // Three cells with five connections each gives 15. `InputCount` is 5 because the layer reads 4
    // input cells plus 1 bias.
    EXPECT_EQ(total, 15);
    EXPECT_EQ(hidden.InputLayers().size(), 2u);
    EXPECT_EQ(hidden.InputCount(), 5);
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
}

TEST(ConnectionTest, ConnectingPutsTheSourceFirstByExchange) {
    TNeuronalNet net;
    for (int i = 0; i < 4; ++i)
        net.AddLayer(HiddenL).CreateNeurons(2);
    TLayer* l1 = &net.Layer(1);
    TLayer* l2 = &net.Layer(2);
    TLayer* l3 = &net.Layer(3);
    // Layer 3 feeds layer 1, so the two layers swap places rather than shifting everything between
    // them. Layer 2 stays where it was.
    l1->ConnectToLayer(*l3);
    EXPECT_EQ(&net.Layer(3), l1);
    EXPECT_EQ(l1->NumLayer(), 3);
    EXPECT_EQ(&net.Layer(1), l3);
    EXPECT_EQ(l3->NumLayer(), 1);
    EXPECT_EQ(&net.Layer(2), l2);
    // Coordinates follow the exchange.
    EXPECT_EQ(l1->Neuron(1).GetCoord(), (TNeuronCoord{3, 1}));
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
}

TEST(ConnectionTest, ContextInputStaysBeforeItsContextOutputSource) {
    TNeuronalNet net;
    TLayer& context = net.AddLayer(ContextInputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    TLayer& echo = net.AddLayer(ContextOutputL);
    context.CreateNeurons(2);
    hidden.CreateNeurons(2);
    echo.CreateNeurons(2);
    // No exchange happens here: a context input layer may stay ahead of the context output layer
    // it reads.
    context.ConnectToLayer(echo);
    EXPECT_EQ(context.NumLayer(), 0);
    EXPECT_EQ(echo.NumLayer(), 2);
}

TEST(ConnectionTest, SingleConnections) {
    TNeuronalNet net;
    TLayer& source = net.AddLayer(InputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    source.CreateNeurons(3);
    TNeuron& cell = hidden.CreateNeuron();
    TNeuron& s1 = source.Neuron(1);

    // With `checkOld` false, connecting `s1` twice keeps both connections, giving three
    // connections in all.
    cell.Connect(s1, false).SetWeight(1);
    cell.Connect(source.Neuron(2), false).SetWeight(2);
    cell.Connect(s1, false).SetWeight(3);
    EXPECT_EQ(cell.ConnectionCount(), 3);
    ASSERT_TRUE(cell.GetConnection(s1).has_value());
    // `GetConnection` returns the later of the two connections from `s1`.
    EXPECT_EQ(cell.GetConnection(s1)->Weight(), 3);  // the last one
    EXPECT_FALSE(cell.GetConnection(source.Neuron(0)).has_value());

    // Connecting by coordinate with `checkOld` true removes both `s1` connections and appends one.
    // The `source.Neuron(2)` connection moves to index 0.
    cell.Connect(TNeuronCoord{0, 1}, true).SetWeight(4);
    EXPECT_EQ(cell.ConnectionCount(), 2);
    EXPECT_EQ(&cell.SourceOf(0), &source.Neuron(2));
    EXPECT_EQ(cell.Weights()[0], 2);
    EXPECT_EQ(&cell.Connection(1).NeuronIn(), &s1);
    EXPECT_EQ(cell.Connection(1).Weight(), 4);
    // Layer 0 has cells 0 to 2, so cell 3 is out of range. Index 2 is likewise past the two
    // connections that remain.
    EXPECT_THROW(cell.Connect(TNeuronCoord{0, 3}, false), ListIndexError);
    EXPECT_THROW(cell.Connection(2), ListIndexError);

    // A cell may read itself.
    cell.Connect(cell, false);
    EXPECT_EQ(&cell.SourceOf(2), &cell);

    try {
        // An input cell may not receive connections, not even from a hidden cell.
        source.Neuron(0).Connect(cell, false);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), msg::kNoInputConnections);
    }

    // Becoming an input cell drops every connection.
    cell.SetCellType(clInput);
    EXPECT_EQ(cell.ConnectionCount(), 0);
}

TEST(ConnectionTest, ReplacingAConnectionCopiesItsValues) {
    TNeuronalNet net;
    TLayer& source = net.AddLayer(InputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    source.CreateNeurons(3);
    hidden.CreateNeurons(2);
    hidden.ConnectToLayer(source);
    TNeuron& a = hidden.Neuron(0);
    TNeuron& b = hidden.Neuron(1);
    // `donor` acts on b's connection 2: writing through it changes b's stored values, as the later
    // check of `b.Weights()[2]` shows.
    TConnect donor = b.Connection(2);
    donor.SetWeight(0.5);
    donor.SetMomentW(0.25);
    donor.SetDeltaW(0.125);
    donor.SetModified(false);

    // Into another cell, replacing the connection from source 0 by one reading source 2.
    a.SetConnection(source.Neuron(0), donor);
    EXPECT_EQ(&a.SourceOf(0), &source.Neuron(2));
    EXPECT_EQ(a.Weights()[0], 0.5);
    EXPECT_EQ(a.Connection(0).MomentW(), 0.25);
    EXPECT_EQ(a.Connection(0).DeltaW(), 0.125);
    EXPECT_FALSE(a.Connection(0).Modified());
    donor.SetWeight(9);  // the donor stays its own
    EXPECT_EQ(a.Weights()[0], 0.5);
    EXPECT_EQ(b.ConnectionCount(), 3);

    // Replacing a connection by itself changes nothing.
    b.SetConnection(source.Neuron(2), b.Connection(2));
    EXPECT_EQ(b.Weights()[2], 9);
    EXPECT_EQ(&b.SourceOf(2), &source.Neuron(2));
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
}

TEST(ConnectionTest, LayerToCellAndDisconnection) {
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    TLayer& out = net.AddLayer(OutputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    input.CreateNeurons(2);
    out.CreateNeurons(1);
    hidden.CreateNeurons(2);
    // `ConnectToNeuron` gives each cell of the layer one connection from the cell passed in. It
    // silently does nothing when that cell may not be a source or when the layer may not receive.
    hidden.ConnectToNeuron(out.Neuron(0));  // an output cell is no source here
    EXPECT_EQ(hidden.Neuron(0).ConnectionCount(), 0);
    input.ConnectToNeuron(hidden.Neuron(0));  // nor is an input layer a receiver
    EXPECT_EQ(input.Neuron(0).ConnectionCount(), 0);
    hidden.ConnectToNeuron(input.Neuron(1));
    // Calling it a second time with the same source adds nothing, so each hidden cell still has
    // one connection.
    hidden.ConnectToNeuron(input.Neuron(1));
    EXPECT_EQ(hidden.Neuron(1).ConnectionCount(), 1);

    hidden.ConnectToLayer(input);
    hidden.Neuron(0).Connect(out.Neuron(0), false);
    // Disconnecting from the input layer removes every connection from it, including the ones made
    // by `ConnectToNeuron`. Only cell 0's connection from the output cell is left.
    hidden.DisconnectToLayer(input);
    EXPECT_EQ(hidden.Neuron(0).ConnectionCount(), 1);
    EXPECT_EQ(hidden.Neuron(1).ConnectionCount(), 0);
    EXPECT_TRUE(hidden.InputLayers().empty());
}

TEST(ConnectionTest, InputCountCountsDistinctSources) {
    TNeuronalNet net;
    TLayer& a = net.AddLayer(InputL);
    TLayer& b = net.AddLayer(InputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    a.CreateNeurons(5);
    b.CreateNeurons(5);
    hidden.CreateNeurons(3);
    EXPECT_EQ(hidden.InputCount(), 0);
    hidden.ConnectToLayer(a);
    EXPECT_EQ(hidden.InputCount(), 5);
    hidden.Neuron(0).Connect(b.Neuron(3), false);
    hidden.Neuron(1).Connect(b.Neuron(1), false);
    hidden.Neuron(1).Connect(b.Neuron(3), false);
    hidden.Neuron(2).Connect(b.Neuron(2), false);
    // The count is taken over distinct sources in the whole layer: the 5 cells of a plus b1, b2
    // and b3 gives 8. b3 counts once even though two cells read it.
    EXPECT_EQ(hidden.InputCount(), 8);
}

}  // namespace
}  // namespace vexa

// The connection store keeps sources as runs of consecutive cells. Random structural edits are
// checked against a plain list of (source, weight) pairs after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "NetIntegrity.h"
#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

using enum TLayerType;

// One expected connection: the source cell and the last weight the test wrote for it. A receiver's
// list keeps the same order as its connection indices, so index k in the list is compared with
// connection k.
struct Entry {
    const TNeuron* source;
    double weight;
};

class ConnectionModelTest : public ::testing::Test {
  protected:
    // The library seed is fixed so every run draws the same weights. The receivers are layer 0
    // with two cells, followed by three source layers of six cells each. `model` holds one
    // expected list per receiver cell.
    void SetUp() override {
        SetRandomizeSeedForTests(2);
        receivers = &net.AddLayer(HiddenL);
        receivers->CreateNeurons(2);
        for (int i = 0; i < 3; ++i) {
            sources.push_back(&net.AddLayer(HiddenL));
            sources.back()->CreateNeurons(6);
        }
        model.resize(2);
    }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    TNeuron& RandomSource() {
        // Mostly cells of the source layers, sometimes a receiver (its own layer).
        const int pick = random.RandomInt(8);
        // `pick` is drawn from 0 to 7. A value of 0 picks the receivers' own layer; any other
        // value picks `sources[pick % 3]`. For example, 4 and 7 pick `sources[1]`, while 3 and 6
        // pick `sources[0]`.
        TLayer& l = pick == 0 ? *receivers : *sources[static_cast<std::size_t>(pick % 3)];
        // Cases 4 and 7 can empty a source layer, so a fresh cell is made here to have one to
        // return. A cell made this way has no model entry until something connects to it.
        if (l.NeuronCount() == 0) l.CreateNeuron();
        return l.Neuron(random.RandomInt(l.NeuronCount()));
    }

    // Deleting a cell must drop every connection that reads it in both receivers. The model
    // mirrors this before the deletion, while the pointer still names a live cell.
    void Forget(const TNeuron* gone) {
        for (auto& m : model)
            std::erase_if(m, [gone](const Entry& e) { return e.source == gone; });
    }

    void Step() {
        const int r = random.RandomInt(2);
        TNeuron& cell = receivers->Neuron(r);
        auto& m = model[static_cast<std::size_t>(r)];
        // Cases 0 and 1 share one branch, so connecting a single source takes 2 of the 8 draws.
        switch (random.RandomInt(8)) {
            case 0:
            case 1: {
                TNeuron& source = RandomSource();
                // With `checkOld`, `Connect` is expected to replace every earlier connection from
                // this source. Without it, duplicates stay and the new one is appended at the end.
                const bool checkOld = random.RandomInt(2) == 0;
                if (checkOld) std::erase_if(m, [&](const Entry& e) { return e.source == &source; });
                // Each write takes a new, larger weight, so any entry that lands in the wrong
                // place shows up as a mismatch.
                cell.Connect(source, checkOld).SetWeight(++nextWeight);
                m.push_back({&source, nextWeight});
                break;
            }
            case 2: {
                TNeuron& source = RandomSource();
                // All connections from the source go, and the remaining ones keep their relative
                // order, just as `erase_if` keeps the model's order.
                cell.Disconnect(source);
                std::erase_if(m, [&](const Entry& e) { return e.source == &source; });
                break;
            }
            case 3: {
                TLayer& l = *sources[static_cast<std::size_t>(random.RandomInt(3))];
                // `ConnectToLayer` is expected to drop the cell's old connections from that layer
                // and append the whole layer, in cell order, at the end. The new weights therefore
                // sit at the last `NeuronCount()` indices: with 10 connections and 6 cells, those
                // are indices 4 to 9.
                cell.ConnectToLayer(l);
                std::erase_if(m, [&](const Entry& e) { return &e.source->Layer() == &l; });
                for (int i = 0; i < l.NeuronCount(); ++i) {
                    cell.Weights()[static_cast<std::size_t>(cell.ConnectionCount() -
                                                            l.NeuronCount() + i)] = ++nextWeight;
                    m.push_back({&l.Neuron(i), nextWeight});
                }
                break;
            }
            case 4: {
                TLayer& l = *sources[static_cast<std::size_t>(random.RandomInt(3))];
                if (l.NeuronCount() == 0) break;
                TNeuron& gone = l.Neuron(random.RandomInt(l.NeuronCount()));
                Forget(&gone);
                l.DeleteNeuron(gone);
                break;
            }
            case 5: {
                if (cell.ConnectionCount() == 0) break;
                const int k = random.RandomInt(cell.ConnectionCount());
                TNeuron& target = RandomSource();
                // The donor is copied out first because the loop below may overwrite slot k
                // itself.
                const Entry donor = m[static_cast<std::size_t>(k)];
                // Every connection reading `target` is expected to become a copy of connection k,
                // with both its source and its weight. If no connection reads `target`, nothing
                // changes.
                cell.SetConnection(target, cell.Connection(k));
                for (Entry& e : m)
                    if (e.source == &target) e = donor;
                break;
            }
            case 6:
                // Zero to two new cells are added. They are unconnected, so the model does not
                // change.
                sources[static_cast<std::size_t>(random.RandomInt(3))]->CreateNeurons(
                    random.RandomInt(3));
                break;
            case 7:
                // Clearing a whole source layer happens in only 1 of 10 of these draws, which is 1
                // in 80 steps overall.
                if (random.RandomInt(10) == 0) {
                    TLayer& l = *sources[static_cast<std::size_t>(random.RandomInt(3))];
                    for (const auto& c : l.Neurons())
                        Forget(c.get());
                    l.ClearNeurons();
                }
                break;
        }
    }

    // Compares count, source and weight index by index, then runs the net-wide integrity checks.
    void Compare() {
        for (int r = 0; r < 2; ++r) {
            const TNeuron& cell = receivers->Neuron(r);
            const auto& m = model[static_cast<std::size_t>(r)];
            ASSERT_EQ(cell.ConnectionCount(), static_cast<int>(m.size()));
            for (int k = 0; k < cell.ConnectionCount(); ++k) {
                ASSERT_EQ(&cell.SourceOf(k), m[static_cast<std::size_t>(k)].source) << k;
                ASSERT_EQ(cell.Weights()[static_cast<std::size_t>(k)],
                          m[static_cast<std::size_t>(k)].weight)
                    << k;
            }
        }
        const auto problems = test::IntegrityProblems(net);
        ASSERT_TRUE(problems.empty()) << problems.front();
    }

    TNeuronalNet net;
    TLayer* receivers = nullptr;
    std::vector<TLayer*> sources;
    std::vector<std::vector<Entry>> model;
    // This generator drives the edits. It is seeded apart from the library seed set in `SetUp`.
    RandomGenerator random{17};
    double nextWeight = 0;
};

TEST_F(ConnectionModelTest, RandomEditsMatchAPlainList) {
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        Step();
        Compare();
        // An `ASSERT` inside `Compare` returns only from that helper, so the loop must check for a
        // fatal failure itself and stop at the first broken step.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace vexa

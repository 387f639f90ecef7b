// A network file that gives the engine an infinity or a NaN to compute with is refused by both
// readers, with an error naming the file, the place and the field, and the network it was to be
// read into keeps what it had.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "FileTestNets.h"
#include "neural/NeuronalNet.h"
#include "numerics/Random.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A NaN as another writer may leave it: another payload, the sign bit clear, signalling.
constexpr double kOtherNaN = std::bit_cast<double>(std::uint64_t{0x7FF0000000000001});

// expected is the end of the error message after the file name. damage writes one non-finite value
// into a freshly built net before it is saved. inStream is false for fields that only the XML form
// carries, and the stream run skips those.
struct Case {
    const char* expected;
    std::function<void(TNeuronalNet&)> damage;
    bool inStream = true;  // the stream form holds the field
};

// Layer 3 is a hidden layer of three cells, layer 5 an output layer of two (FileTestNets.h).
TNeuron& Hidden(TNeuronalNet& net) {
    return net.Layer(3).Neuron(1);
}
TNeuron& Output(TNeuronalNet& net) {
    return net.Layer(5).Neuron(0);
}

// Each case damages one field. The message gives the field, its value spelled NAN, INF or -INF,
// and its place: the network, a subnet, a layer, a cell, or a connection by number. The kOtherNaN
// cases are also reported as NAN, so a NaN with another payload is caught as well.
const Case kCases[] = {
    {"Alfa is NAN, not a finite number (the network)", [](auto& n) { n.SetAlfa(kNaN); }},
    {"Noise is INF, not a finite number (the network)", [](auto& n) { n.SetNoise(kInf); }},
    {"Mu is -INF, not a finite number (subnet 2)", [](auto& n) { n.Subnet(2).SetMu(-kInf); }},
    {"Thresold1 is NAN, not a finite number (subnet 0)",
     [](auto& n) { n.Subnet(0).SetThresold1(kOtherNaN); }},
    {"Thresold is INF, not a finite number (layer 3)",
     [](auto& n) { n.Layer(3).SetThresold(kInf); }},
    {"Nu is NAN, not a finite number (layer 1)", [](auto& n) { n.Layer(1).SetNu(kNaN); }},
    {"InWeight is -INF, not a finite number (layer 5)",
     [](auto& n) { n.Layer(5).SetInWeight(-kInf); }},
    {"S is NAN, not a finite number (layer 3, cell 1)", [](auto& n) { Hidden(n).SetS(kNaN); }},
    {"Activation is INF, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetStoredActivation(kInf); }},
    {"OldActivation is NAN, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetOldActivation(kNaN); }, false},
    {"Derivate is -INF, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetDerivate(-kInf); }},
    {"ContextAct is NAN, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetContextAct(kOtherNaN); }},
    {"Alfa is INF, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetAlfa(kInf); }},
    {"Thresold is NAN, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetThresold(kNaN); }},
    {"Thresold1 is INF, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetThresold1(kInf); }},
    {"Nu is NAN, not a finite number (layer 3, cell 1)", [](auto& n) { Hidden(n).SetNu(kNaN); }},
    {"Mu is -INF, not a finite number (layer 3, cell 1)", [](auto& n) { Hidden(n).SetMu(-kInf); }},
    {"Noise is NAN, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetNoise(kNaN); }},
    {"ForceContext is INF, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetForceContext(kInf); }},
    {"Sigma[2] is NAN, not a finite number (layer 3, cell 1)",
     [](auto& n) { Hidden(n).SetSigma(2, kNaN); }},
    {"D is INF, not a finite number (layer 5, cell 0)", [](auto& n) { Output(n).SetD(kInf); },
     false},
    {"Weight is NAN, not a finite number (layer 5, cell 0, connection 2)",
     [](auto& n) { Output(n).Weights()[2] = kNaN; }},
    {"Weight is -INF, not a finite number (layer 5, cell 0, connection 4)",
     [](auto& n) { Output(n).Weights()[4] = -kInf; }},
    {"MomentW is NAN, not a finite number (layer 5, cell 0, connection 0)",
     [](auto& n) { Output(n).MomentWs()[0] = kOtherNaN; }},
    {"DeltaW is INF, not a finite number (layer 3, cell 2, connection 3)",
     [](auto& n) { n.Layer(3).Neuron(2).DeltaWs()[3] = kInf; }},
};

// The parameter selects the form: true reads and writes the stream form, false the XML form. The
// random seed is fixed for each test and cleared afterwards.
class NonFiniteNumbersTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { SetRandomizeSeedForTests(7); }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    bool Stream() const { return GetParam(); }
    // This name only goes into the reader's error message; nothing is read from disk under it.
    std::string FileName() const { return Stream() ? "bad.net" : "bad.xml"; }

    // The stream form returns its text directly. The XML form is written to a temporary file and
    // read back, so Load receives a string either way.
    std::string Save(const TNeuronalNet& net) {
        if (Stream()) return net.SaveToStream();
        const std::string path = dir.File("net.xml");
        net.SaveToXML(path);
        return dir.Read("net.xml");
    }
    void Load(TNeuronalNet& net, const std::string& file) {
        if (Stream())
            net.LoadFromStream(file, FileName());
        else
            net.LoadFromXMLText(file, FileName());
    }

    test::TempDir dir;
};

TEST_P(NonFiniteNumbersTest, AreRefusedWhereTheEngineComputesWithThem) {
    for (const Case& c : kCases) {
        // These fields are not in the stream form, so there is nothing there for the reader to
        // refuse.
        if (Stream() && !c.inStream) continue;
        SCOPED_TRACE(c.expected);
        TNeuronalNet source;
        test::BuildRichNet(source);
        c.damage(source);
        const std::string file = Save(source);

        TNeuronalNet target;
        test::BuildOtherNet(target);
        // The target's own stream text is taken before the load. After the refused load it must be
        // identical, which shows that nothing was partly read into the target.
        const std::string before = target.SaveToStream();
        try {
            Load(target, file);
            // This line runs only if the load did not throw. An exception of a type other than
            // Error escapes the catch and fails the test.
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            const std::string what = e.what();
            // find, not equality, so the message may carry more text after the expected part.
            EXPECT_NE(what.find("Cannot read file " + FileName() + ": " + c.expected),
                      std::string::npos)
                << what;
        }
        EXPECT_EQ(target.SaveToStream(), before);
        // The network-level InWeight is checked directly as well as through the saved text.
        EXPECT_EQ(target.InWeight(), 0.125);
    }
}

// Of several bad numbers the one the reader reads first is named: the stream holds the subnets
// after the layers, the XML reader takes them first; connections come last in both.
TEST_P(NonFiniteNumbersTest, TheFirstBadNumberReadIsNamed) {
    // Four bad values are planted. Weights and Sigma are read after the layers and subnets in both
    // forms, so the expected name depends only on which of the layer and the subnet comes first.
    TNeuronalNet source;
    test::BuildRichNet(source);
    Output(source).Weights()[0] = kNaN;
    source.Subnet(1).SetMu(kNaN);
    Hidden(source).SetSigma(0, kInf);
    source.Layer(3).SetNoise(-kInf);
    const std::string file = Save(source);
    TNeuronalNet target;
    try {
        Load(target, file);
        ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
        const std::string expected = Stream() ? "Noise is -INF, not a finite number (layer 3)"
                                              : "Mu is NAN, not a finite number (subnet 1)";
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
}

// These are the largest double, the negative smallest denormal and the lowest double. Saving the
// loaded net must give back exactly the same text, so these finite extremes both load and keep
// their value.
TEST_P(NonFiniteNumbersTest, FiniteExtremesStillLoad) {
    TNeuronalNet source;
    test::BuildRichNet(source);
    Output(source).Weights()[1] = std::numeric_limits<double>::max();
    Output(source).MomentWs()[1] = -std::numeric_limits<double>::denorm_min();
    Hidden(source).SetS(std::numeric_limits<double>::lowest());
    const std::string file = Save(source);
    TNeuronalNet target;
    Load(target, file);
    EXPECT_EQ(Save(target), file);
}

// Bool() runs the suite once with false and once with true. The name lambda labels the two runs
// Xml and Stream.
INSTANTIATE_TEST_SUITE_P(BothForms, NonFiniteNumbersTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Stream" : "Xml"; });

}  // namespace
}  // namespace vexa

/*
 * Checks the binary stream form of a network byte for byte. Bytes writes little-endian integers,
 * doubles and length-prefixed names. SmallFile uses Bytes to build a complete two-layer file whose
 * fields the error cases alter one at a time. Hex turns byte strings into spaced hex so that a
 * failed comparison shows where the bytes part. The tests load hand-written bytes, round-trip the
 * richer nets from FileTestNets.h, and use ExpectRefused to require that each truncated or damaged
 * input throws Error and leaves the target network unchanged. The fixture fixes the random seed
 * for each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "FileTestNets.h"
#include "NetIntegrity.h"
#include "neural/NeuronalNet.h"
#include "numerics/Random.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;

// Little-endian fields written by hand from the documented layout.
class Bytes {
  public:
    // Every wider field is built from these single bytes, so this is the only place that appends
    // to s_.
    Bytes& U8(std::uint8_t v) {
        s_.push_back(static_cast<char>(v));
        return *this;
    }
    // Casting to unsigned first makes the shifts well defined for negatives and writes two's
    // complement, lowest byte first: -1 becomes FF FF FF FF, and 5 becomes 05 00 00 00.
    Bytes& I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    // The double's bit pattern goes out as eight little-endian bytes, so values such as 1e-300 or
    // -0.875 are stored without rounding.
    Bytes& F64(double v) {
        const auto u = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            U8(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    // A name is a 32-bit byte count followed by the raw bytes with no terminator: "In" becomes 02
    // 00 00 00 and then its two characters. The count is in bytes, not characters.
    Bytes& Name(const std::string& name) {
        I32(static_cast<std::int32_t>(name.size()));
        s_ += name;
        return *this;
    }
    // Writes seven consecutive doubles, base through base+6, so a test can tell which position a
    // loader put where. With base 0.5, the net's Alfa reads 0.5 (position 0) and its ForceContext
    // reads 6.5 (position 6).
    Bytes& Params(double base) {
        for (int i = 0; i < 7; ++i)
            F64(base + i);
        return *this;
    }
    const std::string& Str() const { return s_; }

  private:
    std::string s_;
};

// Writes two upper-case hex digits per byte, with single spaces between bytes and none at the
// ends, so {0x0A, 0xFF} becomes "0A FF".
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // Going through unsigned char keeps bytes of 0x80 and above from turning negative and
        // indexing before digits.
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// The fields of a small file that the error cases change one at a time.
struct SmallFile {
    // Each default gives a file that loads, and each field here is one that a damaged case sets to
    // a bad value.
    std::string netName = "Hand";
    // These must agree with the layers and subnets that Build writes; larger values ask for more
    // than the bytes hold.
    std::int32_t layerCount = 2, subnetCount = 1;
    std::uint8_t outputLayerType = 2;  // OutputL
    // This is the index the layer records for itself, and it must equal its position, 1.
    std::int32_t outputNumLayer = 1;
    // The output layer reads one layer, number 0; a value of 2 would name a layer past the two
    // that exist.
    std::int32_t inputLayerCount = 1, inputLayerNumber = 0;
    std::int32_t outputCellCount = 1;
    std::uint8_t outputCellType = 2, outputCellFunction = 3;
    // There is one error channel per subnet, so sigmaCount must equal subnetCount; subnetIndex
    // names the subnet the output cell joins.
    std::int32_t sigmaCount = 1, subnetIndex = 0;
    std::int32_t subnetNumber = 0;
    // Two connection records follow; the second reads layer sourceLayer, cell sourceCell, which by
    // default is cell b.
    std::int32_t connectionCount = 2, sourceLayer = 0, sourceCell = 1;
    // This is written as the last byte of the second connection record, and only 0 and 1 are
    // accepted.
    std::uint8_t modified = 0;
    // These bytes are appended after the network, and any extra byte is refused.
    std::string trailing;

    // Net "Hand" (afSigmoid): layer "In" (InputL, 2 input cells "a", "b") and layer "Out"
    // (OutputL, reading "In", one cell "y" reading a and b), one subnet holding all three.
    std::string Build() const {
        Bytes b;
        // The header holds the name, one byte for the activation function, the seven network
        // parameters, then the layer and subnet counts.
        b.Name(netName).U8(3).Params(0.5).I32(layerCount).I32(subnetCount);

        // Layer In holds its name, type, own number and activation function, a count of 5 that the
        // test reads back as LastNumTrain, seven parameters, three more fields, and then its cell
        // count of 2.
        b.Name("In").U8(1).I32(0).U8(1).I32(5).Params(10).I32(0).F64(0).I32(0).I32(2);
        for (const char* cell : {"a", "b"}) {
            // Each input cell holds its name, cell type and activation function, followed by four
            // state doubles.
            b.Name(cell).U8(1).U8(1);
            b.F64(0.25).F64(0.25).F64(1).F64(0.125);  // S, Activation, Derivate, ContextAct
            // Next come seven parameters, the count 5 again, one error channel of -0.5, and
            // membership in one subnet, index 0.
            b.Params(20).I32(5).I32(1).F64(-0.5).I32(1).I32(0);
        }
        // Unlike In, the output layer lists its input layers, so that count and those numbers sit
        // between the layer fields and the cell count.
        b.Name("Out").U8(outputLayerType).I32(outputNumLayer).U8(3).I32(7).Params(30).I32(0);
        b.F64(0.005).I32(inputLayerCount).I32(inputLayerNumber).I32(outputCellCount);
        b.Name("y").U8(outputCellType).U8(outputCellFunction);
        b.F64(-0.875).F64(0.3).F64(0.21).F64(0.6);
        // Parameter base 40 puts 45 in position 5, which the test reads back as the cell's Noise.
        b.Params(40).I32(7).I32(sigmaCount).F64(0.0625).I32(1).I32(subnetIndex);

        // The subnet record holds its name, seven parameters and the subnet's own number. Mu comes
        // out as 54, position 4 of base 50.
        b.Name("SubNet 0").Params(50).I32(subnetNumber);

        // Connections come after all layers and subnets, as one list per cell in layer order, each
        // list prefixed by its count.
        b.I32(0).I32(0);  // a and b read nothing
        b.I32(connectionCount);
        // Each record holds the source layer, source cell, weight, moment, delta and the Modified
        // byte; this first record reads cell a with weight 0.25.
        b.I32(0).I32(0).F64(0.25).F64(0.5).F64(-0.125).U8(1);
        b.I32(sourceLayer).I32(sourceCell).F64(-1.5).F64(0).F64(1e-300).U8(modified);
        // trailing goes after the complete network, so the loader can count leftover bytes.
        return b.Str() + trailing;
    }
};

class StreamFormatTest : public ::testing::Test {
  protected:
    void SetUp() override { SetRandomizeSeedForTests(11); }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }
};

TEST_F(StreamFormatTest, NewNetworkIsTheDocumentedHeader) {
    const TNeuronalNet net;
    // The expected bytes follow the same header layout that Build writes first, for a freshly
    // constructed network with no layers or subnets.
    EXPECT_EQ(Hex(net.SaveToStream()),
              "04 00 00 00 4E 65 74 31 01 00 00 00 00 00 00 F0 3F "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "9A 99 99 99 99 99 B9 3F "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00");

    TNeuronalNet unnamed;
    unnamed.SetName("");
    const std::string bytes = unnamed.SaveToStream();
    // With an empty name, the file is the 4-byte length, the function byte, seven doubles (56
    // bytes) and two 32-bit counts (8 bytes), 69 bytes in all.
    EXPECT_EQ(bytes.size(), 4u + 1 + 56 + 8);
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));
    TNeuronalNet loaded;
    // A zero name length must load as an empty name rather than fail.
    loaded.LoadFromStream(bytes, "unnamed.net");
    EXPECT_EQ(loaded.Name(), "");
    EXPECT_EQ(loaded.LayerCount(), 0);
}

TEST_F(StreamFormatTest, HandWrittenFileLoads) {
    const std::string file = SmallFile().Build();
    TNeuronalNet net;
    // This is set away from its default, so the assertion below shows that the load resets it
    // instead of keeping it.
    net.SetInWeight(0.75);
    net.LoadFromStream(file, "hand.net");

    EXPECT_EQ(net.Name(), "Hand");
    EXPECT_EQ(net.ActivationFunction(), TActivationFunctionType::afSigmoid);
    EXPECT_EQ(net.Alfa(), 0.5);
    EXPECT_EQ(net.ForceContext(), 6.5);
    EXPECT_EQ(net.InWeight(), 0.005);  // not stored: back to the default
    ASSERT_EQ(net.LayerCount(), 2);
    ASSERT_EQ(net.SubnetCount(), 1);

    const TLayer& in = net.Layer(0);
    EXPECT_EQ(in.Name(), "In");
    EXPECT_EQ(in.LayerType(), InputL);
    EXPECT_EQ(in.LastNumTrain(), 5);
    // Layer parameter base 10 puts 13 in position 3, which is read back as Nu.
    EXPECT_EQ(in.Nu(), 13.0);
    ASSERT_EQ(in.NeuronCount(), 2);
    const TNeuron& b = in.Neuron(1);
    EXPECT_EQ(b.Name(), "b");
    EXPECT_EQ(b.CellType(), clInput);
    EXPECT_EQ(b.ContextAct(), 0.125);
    EXPECT_EQ(b.Alfa(), 20.0);
    EXPECT_EQ(b.LastNumTrain(), 5);
    // This is the single channel written as -0.5 in the cell record.
    EXPECT_EQ(b.Sigmas(), (TArray1D{-0.5}));

    const TLayer& out = net.Layer(1);
    EXPECT_EQ(out.LayerType(), OutputL);
    EXPECT_EQ(out.ActivationFunction(), TActivationFunctionType::afSigmoid);
    ASSERT_EQ(out.InputLayers().size(), 1u);
    // The input layer number from the file becomes a pointer to the loaded layer itself.
    EXPECT_EQ(out.InputLayers()[0], &in);
    const TNeuron& y = out.Neuron(0);
    EXPECT_EQ(y.CellType(), clOutput);
    EXPECT_EQ(y.S(), -0.875);
    EXPECT_EQ(y.StoredActivation(), 0.3);
    EXPECT_EQ(y.Noise(), 45.0);
    // ErrorFunctionType and D are not in the stream, so they come from cell creation.
    EXPECT_EQ(y.ErrorFunctionType(), TErrorFunctionType::efLinear);
    EXPECT_EQ(y.D(), 0.0);
    ASSERT_EQ(y.ConnectionCount(), 2);
    // Connection records name cells by layer and index; after loading, they must point at those
    // very cells.
    EXPECT_EQ(&y.SourceOf(0), &in.Neuron(0));
    EXPECT_EQ(&y.SourceOf(1), &in.Neuron(1));
    EXPECT_EQ(y.Connections().Weights()[1], -1.5);
    EXPECT_EQ(y.Connections().MomentWs()[0], 0.5);
    EXPECT_EQ(y.Connections().DeltaWs()[1], 1e-300);
    EXPECT_EQ(y.Connections().Modifieds()[0], 1);
    EXPECT_EQ(y.Connections().Modifieds()[1], 0);

    const TSubnet& s = net.Subnet(0);
    EXPECT_EQ(s.Name(), "SubNet 0");
    EXPECT_EQ(s.Mu(), 54.0);
    // The subnet holds all three cells, each of which named it by index 0.
    EXPECT_EQ(s.NeuronCount(), 3);
    EXPECT_TRUE(test::IntegrityProblems(net).empty());

    // The writer lays the same network out the same way.
    EXPECT_EQ(Hex(net.SaveToStream()), Hex(file));
}

TEST_F(StreamFormatTest, NamesFromEarlierVersionsAreWindows1251) {
    SmallFile f;
    // This name is four raw single-byte characters, and the loader must turn it into the UTF-8
    // text below.
    f.netName = "\xD1\xE5\xF2\xFC";
    TNeuronalNet net;
    net.LoadFromStream(f.Build(), "cp1251.net");
    EXPECT_EQ(net.Name(), "Сеть");
}

TEST_F(StreamFormatTest, SaveLoadSaveGivesTheSameBytes) {
    TNeuronalNet original;
    test::BuildRichNet(original);
    const std::string first = original.SaveToStream();

    TNeuronalNet loaded;
    // The target already holds a different network, so the load must replace every part of it
    // rather than fill an empty object.
    test::BuildOtherNet(loaded);
    loaded.LoadFromStream(first, "rich.net");
    // The loaded network saves to exactly the same bytes, so nothing stored is lost or reordered.
    EXPECT_EQ(loaded.SaveToStream(), first);
    EXPECT_TRUE(test::IntegrityProblems(loaded).empty());

    EXPECT_EQ(loaded.Name(), "Сеть-1");
    EXPECT_EQ(loaded.Layer(0).Name(), "Смещение");
    EXPECT_EQ(loaded.Layer(3).Neuron(0).Name(), "Нейрон «первый»");
    EXPECT_EQ(loaded.Subnet(2).Name(), "Подсеть");
    EXPECT_EQ(loaded.Subnet(1).NeuronCount(), original.Subnet(1).NeuronCount());
    // The context input layer still stands before the layer it reads.
    ASSERT_EQ(loaded.Layer(2).InputLayers().size(), 1u);
    // Layer 2 reads layer 4, which comes later in the file, so input layers can be resolved only
    // once all layers exist.
    EXPECT_EQ(loaded.Layer(2).InputLayers()[0], &loaded.Layer(4));
    EXPECT_EQ(&loaded.Layer(2).Neuron(0).SourceOf(0), &loaded.Layer(4).Neuron(0));
    const TNeuron& self = loaded.Layer(3).Neuron(1);
    // A cell reading itself comes back as a connection to the same object.
    EXPECT_EQ(&self.SourceOf(self.ConnectionCount() - 1), &self);
    EXPECT_EQ(loaded.Layer(5).Neuron(0).ConnectionCount(), 5);  // 3 hidden, bias, hidden 2 again
    EXPECT_EQ(loaded.Layer(3).Neuron(2).Alfa(), original.Layer(3).Neuron(2).Alfa());

    // What the stream does not hold comes from creation.
    EXPECT_EQ(loaded.Layer(5).Neuron(1).ErrorFunctionType(), TErrorFunctionType::efLinear);
    EXPECT_EQ(loaded.Layer(5).Neuron(0).D(), 0.0);
    // As with the hand-written file, InWeight returns as the default 0.005 whatever the saved net
    // held.
    EXPECT_EQ(loaded.InWeight(), 0.005);

    // The loaded network works.
    loaded.Activate();
    original.Activate();
    // Equal activations show that the weights and links came back usable for computation.
    EXPECT_EQ(loaded.Layer(5).Neuron(0).Activation(), original.Layer(5).Neuron(0).Activation());
}

TEST_F(StreamFormatTest, FilesAreWrittenWhole) {
    test::TempDir dir;
    TNeuronalNet net;
    test::BuildRichNet(net);
    const std::string path = dir.File("model.net");
    net.SaveToStreamFile(path);
    // The file holds exactly the in-memory stream, with nothing added or left out.
    EXPECT_EQ(dir.Read("model.net"), net.SaveToStream());

    TNeuronalNet loaded;
    loaded.LoadFromStreamFile(path);
    EXPECT_EQ(loaded.SaveToStream(), net.SaveToStream());

    const std::string missing = dir.File("no-such-folder/model.net");
    try {
        // Saving into a folder that does not exist must throw Error, and the message must name the
        // path.
        net.SaveToStreamFile(missing);
        FAIL() << "saved into a missing folder";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    // Loading a file that does not exist is also refused with Error.
    EXPECT_THROW(loaded.LoadFromStreamFile(dir.File("absent.net")), Error);
}

// A failed load must leave the network exactly as it was.
void ExpectRefused(const std::string& bytes, const std::string& expected) {
    // The target is built as a non-empty network, so a failed load has something it could damage.
    TNeuronalNet target;
    test::BuildOtherNet(target);
    // The bytes and the first layer's address are taken before the attempt, for comparison
    // afterwards.
    const std::string before = target.SaveToStream();
    TLayer* firstLayer = &target.Layer(0);
    try {
        // The name given here appears in read errors as "Cannot read file damaged.net: ".
        target.LoadFromStream(bytes, "damaged.net");
        ADD_FAILURE() << "loaded; expected: " << expected;
    } catch (const Error& e) {
        const std::string what = e.what();
        // Messages are matched as substrings, so each case gives only the part that identifies the
        // fault.
        EXPECT_NE(what.find(expected), std::string::npos) << what;
    }
    EXPECT_EQ(target.SaveToStream(), before);
    // The same address means the layers were not replaced by new objects, even ones with equal
    // contents.
    EXPECT_EQ(&target.Layer(0), firstLayer);
    // InWeight is not in the stream, and a successful load resets it to 0.005, so it is checked
    // apart from the bytes; StatCount is checked the same way.
    EXPECT_EQ(target.InWeight(), 0.125);
    EXPECT_EQ(target.Layer(1).StatCount(), 10);
}

TEST_F(StreamFormatTest, TruncatedFilesAreRefusedAtEveryLength) {
    TNeuronalNet net;
    test::BuildRichNet(net);
    const std::string bytes = net.SaveToStream();
    // Every prefix from empty up to one byte short is tried, so each field boundary and the inside
    // of each field is cut.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        ExpectRefused(bytes.substr(0, n), "Cannot read file damaged.net: ");
    }
    // With one extra byte, the message gives the count of leftover bytes.
    ExpectRefused(bytes + "x", "1 bytes follow the end of the network");
}

TEST_F(StreamFormatTest, DamagedFieldsAreRefused) {
    struct Case {
        const char* expected;
        std::function<void(SmallFile&)> damage;
    };
    // Each case alters one SmallFile field from its valid default, and the expected text includes
    // where the fault was found, such as layer, cell and connection. Cell type 5 (clManage in
    // ExportCellType) with incoming connections is refused by the network's own rule, hence the
    // Russian message.
    const Case cases[] = {
        {"the layer count -1 is negative", [](SmallFile& f) { f.layerCount = -1; }},
        {"30 layers and 1 subnets are more than the file holds",
         [](SmallFile& f) { f.layerCount = 30; }},
        {"2 layers and 20 subnets are more than the file holds",
         [](SmallFile& f) { f.subnetCount = 20; }},
        {"the subnet count 900 is more than the file holds",
         [](SmallFile& f) { f.subnetCount = 900; }},
        {"the cell count 100000 is more than the file holds",
         [](SmallFile& f) { f.outputCellCount = 100000; }},
        {"the layer type 6 is out of range (layer 1", [](SmallFile& f) { f.outputLayerType = 6; }},
        {"the cell type 9 is out of range (layer 1, cell 0",
         [](SmallFile& f) { f.outputCellType = 9; }},
        {"the activation function 6 is out of range",
         [](SmallFile& f) { f.outputCellFunction = 6; }},
        {"the layer is numbered 4 (layer 1", [](SmallFile& f) { f.outputNumLayer = 4; }},
        {"the input layer number 2 does not exist (there are 2)",
         [](SmallFile& f) { f.inputLayerNumber = 2; }},
        {"the input layer count -3 is negative", [](SmallFile& f) { f.inputLayerCount = -3; }},
        {"the cell has 2 error channels for 1 subnets", [](SmallFile& f) { f.sigmaCount = 2; }},
        {"the cell has 0 error channels for 1 subnets", [](SmallFile& f) { f.sigmaCount = 0; }},
        {"the subnet index -1 does not exist", [](SmallFile& f) { f.subnetIndex = -1; }},
        {"the subnet is numbered 1 (subnet 0", [](SmallFile& f) { f.subnetNumber = 1; }},
        {"the connection count 3 is more than the file holds",
         [](SmallFile& f) { f.connectionCount = 3; }},
        {"the source layer index 2 does not exist (there are 2) (layer 1, cell 0, connection 1",
         [](SmallFile& f) { f.sourceLayer = 2; }},
        {"the source cell index 2 does not exist", [](SmallFile& f) { f.sourceCell = 2; }},
        {"Modified is 2, not 0 or 1", [](SmallFile& f) { f.modified = 2; }},
        {"Нельзя создавать входные связи у входных и управляющих нейронов",
         [](SmallFile& f) { f.outputCellType = 5; }},
        {"2 bytes follow the end of the network", [](SmallFile& f) { f.trailing = "xy"; }},
    };
    // SCOPED_TRACE names the failing case in the report, since all cases run in one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SmallFile f;
        c.damage(f);
        // Each case starts from a fresh SmallFile, so earlier damage never carries over.
        ExpectRefused(f.Build(), c.expected);
    }
}

}  // namespace
}  // namespace vexa

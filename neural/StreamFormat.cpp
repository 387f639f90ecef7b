/*
 * Writes a network to the .net byte stream and reads it back, checking every length, count, index
 * and ordinal as it goes. ByteWriter appends little-endian integers and doubles to a string, and
 * WriteNetStream emits the header, every layer with its cells, every subnet, and then every cell's
 * connections. ByteReader walks a string_view by position, keeps a Place for its error texts and
 * gathers a flag for any non-finite double. ReadNetStream first creates all layers and subnets, so
 * that every index read later resolves, and then fills layers, subnets and connections in the
 * order they were written. LoadFromStream reads into a fresh network and takes its content only
 * after reading and checking succeed.
 */
#include "neural/StreamFormat.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "neural/CellParameters.h"
#include "neural/FiniteBits.h"
#include "neural/FiniteNumbers.h"
#include "neural/NeuronalNet.h"
#include "numerics/Random.h"
#include "numerics/TextFile.h"

namespace vexa {

namespace {

// Smallest number of bytes each record takes, so that a count can be checked against what is
// left before anything is allocated for it.
constexpr std::size_t kIntegerBytes = 4;
constexpr std::size_t kNameMinBytes = kIntegerBytes;
// Name length 4, layer type 1, NumLayer 4, activation 1, LastNumTrain 4, seven parameter doubles
// 56, NumSubNet 4, InWeight 8, input-layer count 4 and cell count 4, which is 90 bytes for a layer
// with an empty name and no inputs or cells.
constexpr std::size_t kLayerMinBytes = kNameMinBytes + 1 + 4 + 1 + 4 + 7 * 8 + 4 + 8 + 4 + 4;
// Name length 4, cell type 1, activation 1, eleven doubles (four state values and seven
// parameters), LastNumTrain 4, error-channel count 4 and subnet count 4, which is 106 bytes.
constexpr std::size_t kCellMinBytes = kNameMinBytes + 1 + 1 + 11 * 8 + 4 + 4 + 4;
// Name length 4, seven parameter doubles and NumSubNet: 64 bytes.
constexpr std::size_t kSubnetMinBytes = kNameMinBytes + 7 * 8 + 4;
// Source layer 4, source cell 4, Weight, MomentW and DeltaW 24, Modified 1: 33 bytes.
constexpr std::size_t kConnectionBytes = 4 + 4 + 3 * 8 + 1;

// ---- writing ----

class ByteWriter {
  public:
    explicit ByteWriter(std::string& out) : out_(out) {}

    void Byte(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    // The cast to unsigned keeps the two's-complement bits, so -1 is written as FF FF FF FF.
    void Integer(std::int32_t v) { Bytes(static_cast<std::uint32_t>(v), 4); }
    // bit_cast keeps the exact bit pattern, so signed zeros and NaN payloads survive the round
    // trip.
    void Double(double v) { Bytes(std::bit_cast<std::uint64_t>(v), 8); }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    template <class Enum>
    void Ordinal(Enum v) {
        Byte(static_cast<std::uint8_t>(v));
    }
    // The reader takes every count as a signed 32-bit integer and rejects negative ones, so
    // anything above INT32_MAX throws here before a byte of it is written.
    void Count(std::size_t n) {
        if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw Error("The network is too large for a .net file");
        Integer(static_cast<std::int32_t>(n));
    }
    void Name(const std::string& name) {
        Count(name.size());
        out_ += name;
    }

  private:
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    void Bytes(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string& out_;
};

void WriteParameters(ByteWriter& w, const TCellParameters& p) {
    for (const TCellParameterField& f : kCellParameterFields)
        w.Double(p.*f.Value);
}

void WriteCell(ByteWriter& w, const TNeuron& cell,
               const std::unordered_map<const TSubnet*, int>& subnetIndex) {
    w.Name(cell.Name());
    w.Ordinal(cell.CellType());
    w.Ordinal(cell.ActivationFunction());
    // The four state values go out in the order S, Activation, Derivate, ContextAct, which is the
    // order ReadCell reads them back.
    for (const double v : {cell.S(), cell.StoredActivation(), cell.Derivate(), cell.ContextAct()})
        w.Double(v);
    WriteParameters(w, cell.Parameters());
    w.Integer(cell.LastNumTrain());
    // The reader requires this count to equal the network's subnet count.
    w.Count(cell.Sigmas().size());
    for (const double sigma : cell.Sigmas())
        w.Double(sigma);
    w.Count(cell.SubNets().size());
    for (const TSubnet* subnet : cell.SubNets())
        w.Integer(subnetIndex.at(subnet));
}

void WriteLayer(ByteWriter& w, const TLayer& layer,
                const std::unordered_map<const TSubnet*, int>& subnetIndex) {
    w.Name(layer.Name());
    w.Ordinal(layer.LayerType());
    w.Integer(layer.NumLayer());
    w.Ordinal(layer.ActivationFunction());
    w.Integer(layer.LastNumTrain());
    WriteParameters(w, layer.Parameters());
    w.Integer(layer.NumSubNet());
    w.Double(layer.InWeight());
    w.Count(layer.InputLayers().size());
    for (const TLayer* input : layer.InputLayers())
        w.Integer(input->NumLayer());
    w.Count(static_cast<std::size_t>(layer.NeuronCount()));
    for (const auto& cell : layer.Neurons())
        WriteCell(w, *cell, subnetIndex);
}

void WriteConnections(ByteWriter& w, const TNeuron& cell) {
    const TConnectionList& list = cell.Connections();
    w.Count(static_cast<std::size_t>(list.Count()));
    const auto weights = list.Weights();
    const auto moments = list.MomentWs();
    const auto deltas = list.DeltaWs();
    const auto modified = list.Modifieds();
    // Connections are held as runs of consecutive source cells from one layer, and each run is
    // expanded into one record per connection. A run with First 3, Count 2 and Start 5 writes
    // cells 3 and 4, with their values taken from array slots 5 and 6.
    for (const TSourceRun& run : list.Runs()) {
        const std::int32_t layer = run.Layer->NumLayer();
        for (int t = 0; t < run.Count; ++t) {
            const auto k = static_cast<std::size_t>(run.Start + t);
            w.Integer(layer);
            w.Integer(run.First + t);
            w.Double(weights[k]);
            w.Double(moments[k]);
            w.Double(deltas[k]);
            // Any nonzero Modified value is written as 1.
            w.Bool(modified[k] != 0);
        }
    }
}

// ---- reading ----

// Where the reader is, for the error texts.
struct Place {
    // A field below 0 means the reader is not inside such an item, and Describe leaves it out.
    int layer = -1;
    int cell = -1;
    int connection = -1;
    int subnet = -1;

    // Joins the fields that are set: layer 2 and cell 5 give "layer 2, cell 5".
    std::string Describe() const {
        std::string s;
        auto add = [&s](const char* what, int v) {
            if (v < 0) return;
            s += s.empty() ? "" : ", ";
            s += what;
            s += std::to_string(v);
        };
        add("layer ", layer);
        add("cell ", cell);
        add("connection ", connection);
        add("subnet ", subnet);
        return s;
    }
};

class ByteReader {
  public:
    ByteReader(std::string_view data, const std::string& source) : data_(data), source_(source) {}

    Place place;

    // The message ends with the current byte offset, after the place when one is set.
    [[noreturn]] void Fail(const std::string& what) const {
        std::string where = place.Describe();
        where += where.empty() ? "" : ", ";
        where += "byte " + std::to_string(pos_);
        throw Error("Cannot read file " + source_ + ": " + what + " (" + where + ")");
    }

    // pos_ never passes the end, because each read checks Need before advancing.
    std::size_t Left() const { return data_.size() - pos_; }
    const std::string& SourceName() const { return source_; }

    std::uint8_t Byte(const char* what) {
        Need(1, what);
        return static_cast<std::uint8_t>(data_[pos_++]);
    }
    std::int32_t Integer(const char* what) {
        // The four bytes are read unsigned and then reinterpreted, so FF FF FF FF gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Unsigned(4, what)));
    }
    double Double(const char* what) {
        const double v = std::bit_cast<double>(Unsigned(8, what));
        // A non-finite value does not stop the read. It only sets the flag, which ReadNetStream
        // tests once at the end.
        nonFinite_ |= NonFiniteFlag(v);
        return v;
    }
    // Whether a number read was an infinity or a NaN.
    bool ReadNonFinite() const { return AnyNonFinite(nonFinite_); }
    bool Bool(const char* what) {
        const std::uint8_t v = Byte(what);
        // Only 0 and 1 are accepted, so a byte such as 2 fails instead of being read as true.
        if (v > 1) Fail(std::string(what) + " is " + std::to_string(v) + ", not 0 or 1");
        return v != 0;
    }
    template <class Enum>
    Enum Ordinal(const char* what, int count) {
        const std::uint8_t v = Byte(what);
        // count is the number of members of the enumeration, so a byte equal to count or above it
        // has no member.
        if (v >= count) Fail(std::string(what) + " " + std::to_string(v) + " is out of range");
        return static_cast<Enum>(v);
    }
    // A count of items that each take at least minBytes of what is left.
    int Count(const char* what, std::size_t minBytes) {
        const std::int32_t n = Integer(what);
        if (n < 0) Fail(std::string(what) + " " + std::to_string(n) + " is negative");
        // Dividing what is left instead of multiplying n cannot overflow. With 300 bytes left and
        // 33-byte items, 9 fit, so a count of 10 fails.
        if (static_cast<std::size_t>(n) > Left() / minBytes)
            Fail(std::string(what) + " " + std::to_string(n) + " is more than the file holds");
        return n;
    }
    std::string Name(const char* what) {
        // With one byte per item, a length that passes Count lies inside the data, so substr takes
        // exactly n bytes. A length of 0 gives an empty name.
        const int n = Count(what, 1);
        const std::string_view bytes = data_.substr(pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        // Bytes that are valid UTF-8 are kept as they are, and anything else is converted from
        // Windows-1251.
        return IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
    }
    // An index below count.
    int Index(const char* what, int count) {
        const std::int32_t v = Integer(what);
        // Both ends are checked, so a negative index fails as well as one at count or above.
        if (v < 0 || v >= count)
            Fail(std::string(what) + " " + std::to_string(v) + " does not exist (there are " +
                 std::to_string(count) + ")");
        return v;
    }

  private:
    void Need(std::size_t n, const char* what) const {
        if (Left() < n) Fail(std::string("the file ends inside ") + what);
    }
    // Assembles n bytes, least significant first, after checking that all n are left.
    std::uint64_t Unsigned(int n, const char* what) {
        Need(static_cast<std::size_t>(n), what);
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |=
                std::uint64_t{static_cast<unsigned char>(data_[pos_ + static_cast<std::size_t>(i)])}
                << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }

    std::string_view data_;
    // Only a reference is held, so the caller's name must outlive the reader.
    const std::string& source_;
    std::size_t pos_ = 0;
    std::uint64_t nonFinite_ = 0;
};

// Reads the parameter fields in the same table order that WriteParameters writes them, and each
// field's name labels its errors.
void ReadParameters(ByteReader& r, TCellParameters& p) {
    for (const TCellParameterField& f : kCellParameterFields)
        p.*f.Value = r.Double(f.Name);
}

void ReadCell(ByteReader& r, TNeuron& cell) {
    TNeuronalNet& net = cell.Net();
    cell.SetName(r.Name("the cell name"));
    cell.SetCellType(r.Ordinal<TCellType>("the cell type", kCellTypeCount));
    cell.SetActivationFunction(
        r.Ordinal<TActivationFunctionType>("the activation function", kActivationFunctionCount));
    cell.SetS(r.Double("S"));
    cell.SetStoredActivation(r.Double("Activation"));
    cell.SetDerivate(r.Double("Derivate"));
    cell.SetContextAct(r.Double("ContextAct"));
    ReadParameters(r, cell.Parameters());
    cell.SetLastNumTrain(r.Integer("LastNumTrain"));

    // Each channel takes 8 bytes. The count must match the subnets, which all exist before any
    // layer is read.
    const int sigmas = r.Count("the error channel count", 8);
    if (sigmas != net.SubnetCount())
        r.Fail("the cell has " + std::to_string(sigmas) + " error channels for " +
               std::to_string(net.SubnetCount()) + " subnets");
    TArray1D& sigma = cell.Sigmas();
    for (int k = 0; k < sigmas; ++k)
        sigma[static_cast<std::size_t>(k)] = r.Double("an error channel");

    const int memberships = r.Count("the subnet count of the cell", kIntegerBytes);
    for (int k = 0; k < memberships; ++k)
        cell.AddToSubnet(net.Subnet(r.Index("the subnet index", net.SubnetCount())));
}

void ReadLayer(ByteReader& r, TLayer& layer) {
    TNeuronalNet& net = layer.Net();
    layer.SetName(r.Name("the layer name"));
    // Still without cells, so only the kind changes.
    layer.SetLayerType(r.Ordinal<TLayerType>("the layer type", kLayerTypeCount));
    const std::int32_t numLayer = r.Integer("NumLayer");
    // Layers were created in file order, so the number stored in the file must equal the layer's
    // position.
    if (numLayer != layer.NumLayer()) r.Fail("the layer is numbered " + std::to_string(numLayer));
    layer.SetActivationFunction(
        r.Ordinal<TActivationFunctionType>("the activation function", kActivationFunctionCount));
    layer.SetLastNumTrain(r.Integer("LastNumTrain"));
    ReadParameters(r, layer.Parameters());
    layer.SetNumSubNet(r.Integer("NumSubNet"));
    layer.SetInWeight(r.Double("InWeight"));

    const int inputs = r.Count("the input layer count", kIntegerBytes);
    for (int k = 0; k < inputs; ++k)
        layer.AppendInputLayer(net.Layer(r.Index("the input layer number", net.LayerCount())));

    // Every cell carries one error channel per subnet.
    const std::size_t cellBytes =
        kCellMinBytes + kIntegerBytes + 8 * static_cast<std::size_t>(net.SubnetCount());
    const int cells = r.Count("the cell count", cellBytes);
    for (int j = 0; j < cells; ++j) {
        r.place.cell = j;
        // CreateNeuron appends a new cell to the layer, and ReadCell then fills it in.
        ReadCell(r, layer.CreateNeuron());
    }
    // Reset so that later errors do not name a cell of this layer.
    r.place.cell = -1;
}

void ReadSubnet(ByteReader& r, TSubnet& subnet) {
    subnet.SetName(r.Name("the subnet name"));
    ReadParameters(r, subnet.Parameters());
    const std::int32_t number = r.Integer("NumSubNet");
    // The number is the subnet's channel in every cell: it must be its place in the list.
    if (number != r.place.subnet) r.Fail("the subnet is numbered " + std::to_string(number));
    subnet.SetNumSubNet(number);
}

void ReadConnections(ByteReader& r, TNeuron& cell) {
    TNeuronalNet& net = cell.Net();
    const int count = r.Count("the connection count", kConnectionBytes);
    // An empty list returns before the type check, so input and manage cells pass when they have
    // no connections.
    if (count == 0) return;
    if (cell.CellType() == TCellType::clInput || cell.CellType() == TCellType::clManage)
        throw Error(msg::kNoInputConnections);
    // The count was already bounded by the data left, so this reservation cannot exceed what the
    // file can describe.
    cell.ReserveConnections(count);
    for (int k = 0; k < count; ++k) {
        r.place.connection = k;
        TLayer& layer = net.Layer(r.Index("the source layer index", net.LayerCount()));
        TNeuron& source = layer.Neuron(r.Index("the source cell index", layer.NeuronCount()));
        cell.Connect(source, false);
        const auto at = static_cast<std::size_t>(k);
        cell.Weights()[at] = r.Double("Weight");
        cell.MomentWs()[at] = r.Double("MomentW");
        cell.DeltaWs()[at] = r.Double("DeltaW");
        cell.Modifieds()[at] = r.Bool("Modified") ? 1 : 0;
    }
    r.place.connection = -1;
}

}  // namespace

void WriteNetStream(const TNeuronalNet& Net, std::string& Out) {
    ByteWriter w(Out);
    w.Name(Net.Name());
    w.Ordinal(Net.ActivationFunction());
    WriteParameters(w, Net.Parameters());
    w.Count(static_cast<std::size_t>(Net.LayerCount()));
    // Both counts come before any layer, so the reader can create every layer and subnet before
    // reading records that refer to them.
    w.Count(static_cast<std::size_t>(Net.SubnetCount()));

    // Maps each subnet pointer to its position in the network's list, and cells are written with
    // these positions.
    std::unordered_map<const TSubnet*, int> subnetIndex;
    for (int i = 0; i < Net.SubnetCount(); ++i)
        subnetIndex.emplace(&Net.Subnet(i), i);

    for (const auto& layer : Net.Layers())
        WriteLayer(w, *layer, subnetIndex);
    for (const auto& subnet : Net.Subnets()) {
        w.Name(subnet->Name());
        WriteParameters(w, subnet->Parameters());
        // The position is written as NumSubNet, and the reader requires it to equal the subnet's
        // place in the list.
        w.Integer(subnetIndex.at(subnet.get()));
    }
    // Connections come last, so by the time the reader meets them every source cell of every layer
    // exists.
    for (const auto& layer : Net.Layers())
        for (const auto& cell : layer->Neurons())
            WriteConnections(w, *cell);
}

void ReadNetStream(std::string_view Stream, const std::string& SourceName, TNeuronalNet& Into) {
    ByteReader r(Stream, SourceName);
    Into.SetName(r.Name("the network name"));
    Into.SetActivationFunction(
        r.Ordinal<TActivationFunctionType>("the activation function", kActivationFunctionCount));
    ReadParameters(r, Into.Parameters());
    // A minimum of 1 byte per item only bounds each count on its own, and the combined check below
    // is stricter.
    const int layers = r.Count("the layer count", 1);
    const int subnets = r.Count("the subnet count", 1);
    // The sum is computed in 64 bits so that large counts cannot wrap. With 2 layers and 1 subnet,
    // at least 2 × 90 + 64 = 244 bytes must be left.
    if (std::uint64_t{static_cast<std::uint32_t>(layers)} * kLayerMinBytes +
            std::uint64_t{static_cast<std::uint32_t>(subnets)} * kSubnetMinBytes >
        r.Left())
        r.Fail(std::to_string(layers) + " layers and " + std::to_string(subnets) +
               " subnets are more than the file holds");

    // Every index the records use exists before the first record is read.
    for (int i = 0; i < layers; ++i)
        Into.AddLayer(TLayerType::HiddenL);
    for (int i = 0; i < subnets; ++i)
        Into.AddSubnet();

    for (int i = 0; i < layers; ++i) {
        r.place.layer = i;
        ReadLayer(r, Into.Layer(i));
    }
    r.place.layer = -1;
    for (int i = 0; i < subnets; ++i) {
        r.place.subnet = i;
        ReadSubnet(r, Into.Subnet(i));
    }
    r.place.subnet = -1;
    for (int i = 0; i < layers; ++i) {
        r.place.layer = i;
        TLayer& layer = Into.Layer(i);
        // The cell count comes from what ReadLayer created, so connection records are read in the
        // same layer and cell order that WriteNetStream wrote them.
        for (int j = 0; j < layer.NeuronCount(); ++j) {
            r.place.cell = j;
            ReadConnections(r, layer.Neuron(j));
        }
        r.place.cell = -1;
    }
    r.place.layer = -1;
    // Only a number read can be non-finite (all others are a new network's), so the check,
    // which walks the whole network again, runs only when one was.
    if (r.ReadNonFinite()) CheckNetNumbers(Into, SourceName, TSubnetOrder::AfterLayers);
    // The stream must end exactly at the network's end, and any bytes left over fail the read.
    if (r.Left() > 0) r.Fail(std::to_string(r.Left()) + " bytes follow the end of the network");
}

// ---- the network's own operations ----

std::string TNeuronalNet::SaveToStream() const {
    std::string out;
    WriteNetStream(*this, out);
    return out;
}

void TNeuronalNet::LoadFromStream(std::string_view Stream, const std::string& SourceName) {
    // A new network starts as a cleared one would: defaults, and a reseeded generator.
    TNeuronalNet loaded(fOwner);
    ReadNetStream(Stream, SourceName, loaded);
    CheckStreamNetwork(loaded, SourceName);
    TakeContent(loaded);
}

void TNeuronalNet::CheckStreamNetwork(const TNeuronalNet&, const std::string&) const {}

void TNeuronalNet::SaveToStreamFile(const std::string& FileName) const {
    // The whole stream is built in memory before the file is written.
    WriteFileAtomic(FileName, SaveToStream());
}

void TNeuronalNet::LoadFromStreamFile(const std::string& FileName) {
    // The file name serves as the source name in every error text.
    LoadFromStream(ReadFileBytes(FileName), FileName);
}

}  // namespace vexa

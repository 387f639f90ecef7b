/*
 * Writes a whole network as one XML file and reads such a file back. Writing streams through
 * TXmlTextWriter in this order: the root's attributes, then Layers with each layer's input layers
 * and cells, then SubNets, then what the network's kind adds. Each cell carries its subnets, error
 * channels and connections. Reading takes the parts in the order their references need: subnets,
 * then layers with their cells, then input layers, then connections, and finally a check of the
 * whole network. LoadXMLDocument reads into a separate network and only then moves the content
 * into this one.
 */
#include "neural/XmlFormat.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "neural/CellParameters.h"
#include "neural/FiniteNumbers.h"
#include "neural/NeuronalNet.h"
#include "neural/XmlElement.h"
#include "neural/XmlTextWriter.h"
#include "numerics/NumberText.h"
#include "numerics/Random.h"
#include "numerics/TextFile.h"

namespace vexa {

namespace {

template <class Enum>
int Ord(Enum v) {
    return static_cast<int>(v);
}

int Size(std::size_t n) {
    return static_cast<int>(n);
}

// The attributes of the seven parameters: a network's and a cell's are named as the fields, a
// layer's and a subnet's as defaults (TCellParameterField::DefaultName). A cell's Alfa is not
// among the original attributes of a cell, which keep the others in table order: it comes last.
using ParameterName = const char* TCellParameterField::*;
// Each table entry pairs a member pointer into TCellParameters with two attribute names, and these
// aliases choose which name a list uses. kCellAttributes drops the first entry, which the
// static_assert pins to Alfa, so a cell writes Alfa separately after its original attributes.
constexpr ParameterName kFieldName = &TCellParameterField::Name;
constexpr ParameterName kDefaultName = &TCellParameterField::DefaultName;
constexpr std::span<const TCellParameterField> kAllParameters = kCellParameterFields;
constexpr std::span<const TCellParameterField> kCellAttributes = kAllParameters.subspan(1);
static_assert(kCellParameterFields[0].Value == &TCellParameters::Alfa);

// ---- writing ----

void WriteParameters(TXmlTextWriter& out, std::span<const TCellParameterField> fields,
                     ParameterName name, const TCellParameters& p) {
    // f.*name picks the attribute name and p.*f.Value the number; for a layer, each field goes
    // under its DefaultName with that layer's value.
    for (const TCellParameterField& f : fields)
        out.Number(f.*name, p.*f.Value);
}

using SubnetIndex = std::unordered_map<const TSubnet*, int>;

// Counts are written as attributes before the lists, so the reader can check each list against
// them with Items. A cell's subnets are written as their positions in the network's list, and at()
// throws if a cell names a subnet the network does not hold.
void WriteCell(TXmlTextWriter& out, const TNeuron& cell, const SubnetIndex& subnetIndex) {
    const TConnectionList& list = cell.Connections();
    out.Open("Neuron");
    out.Integer("Idx", cell.Index());
    out.Integer("NumLayer", cell.Layer().NumLayer());
    out.Text("NeyronName", cell.Name());
    out.Integer("Type", Ord(cell.CellType()));
    out.Number("Activation", cell.StoredActivation());
    out.Integer("ActivationFunction", Ord(cell.ActivationFunction()));
    out.Number("S", cell.S());
    out.Number("OldActivation", cell.OldActivation());
    out.Number("Derivate", cell.Derivate());
    out.Number("ContextAct", cell.ContextAct());
    WriteParameters(out, kCellAttributes, kFieldName, cell.Parameters());
    out.Integer("LastNumTrain", cell.LastNumTrain());
    out.Integer("SigmaCount", cell.NumSigma());
    out.Integer("SubnetCount", Size(cell.SubNets().size()));
    out.Integer("ConnectionCount", list.Count());
    // What the original attributes leave out, for the cell to behave the same after loading.
    out.Number("Alfa", cell.Alfa());
    // Only output cells write D and the error function; the reader takes both whenever they are
    // present.
    if (cell.CellType() == TCellType::clOutput) {
        out.Number("D", cell.D());
        out.Integer("ErrorFunctionType", Ord(cell.ErrorFunctionType()));
    }
    out.OpenChildren();

    out.Open("SubnetList");
    if (cell.SubNets().empty()) {
        out.CloseEmpty();
    } else {
        out.OpenChildren();
        for (const TSubnet* subnet : cell.SubNets()) {
            out.Open("Subnet");
            out.Integer("Idx", subnetIndex.at(subnet));
            out.CloseEmpty();
        }
        out.End();
    }

    out.Open("SigmaList");
    if (cell.Sigmas().empty()) {
        out.CloseEmpty();
    } else {
        out.OpenChildren();
        for (const double sigma : cell.Sigmas()) {
            out.Open("Sigma");
            out.Number("Value", sigma);
            out.CloseEmpty();
        }
        out.End();
    }

    out.Open("ConnectionList");
    if (list.Empty()) {
        out.CloseEmpty();
    } else {
        out.OpenChildren();
        const auto weights = list.Weights();
        const auto moments = list.MomentWs();
        const auto deltas = list.DeltaWs();
        const auto modified = list.Modifieds();
        // Connections are stored in runs of consecutive sources from one layer: connection k =
        // run.Start + t reads cell run.First + t of that layer. A run with Start 3, First 10 and
        // Count 2 writes connections 3 and 4, from cells 10 and 11.
        for (const TSourceRun& run : list.Runs()) {
            const int layer = run.Layer->NumLayer();
            for (int t = 0; t < run.Count; ++t) {
                const int k = run.Start + t;
                const auto at = static_cast<std::size_t>(k);
                out.Open("Connection");
                out.Integer("Idx", k);
                out.Integer("LayerIn", layer);
                out.Integer("IdxNeuronIn", run.First + t);
                out.Number("MomentW", moments[at]);
                out.Number("DeltaW", deltas[at]);
                out.Boolean("Modified", modified[at] != 0);
                // The weight is the element's text, read back by TextNumber; the other values are
                // attributes.
                out.CloseWithText(FormatExact(weights[at]));
            }
        }
        out.End();
    }
    out.End();
}

void WriteLayer(TXmlTextWriter& out, const TLayer& layer, const SubnetIndex& subnetIndex) {
    out.Open("Layer");
    out.Integer("Idx", layer.NumLayer());
    out.Text("Name", layer.Name());
    out.Integer("LayerType", Ord(layer.LayerType()));
    out.Integer("ActivationFunctionDef", Ord(layer.ActivationFunction()));
    out.Integer("LastNumTrain", layer.LastNumTrain());
    WriteParameters(out, kAllParameters, kDefaultName, layer.Parameters());
    out.Integer("fNumSubNet", layer.NumSubNet());
    out.Number("fInWeight", layer.InWeight());
    out.Integer("InputLayerCount", Size(layer.InputLayers().size()));
    out.Integer("NeuronCount", layer.NeuronCount());
    out.OpenChildren();

    out.Open("InputLayersList");
    if (layer.InputLayers().empty()) {
        out.CloseEmpty();
    } else {
        out.OpenChildren();
        for (const TLayer* input : layer.InputLayers()) {
            out.Open("InputLayer");
            out.Integer("LayerNumber", input->NumLayer());
            out.CloseEmpty();
        }
        out.End();
    }

    out.Open("NeuronList");
    if (layer.NeuronCount() == 0) {
        out.CloseEmpty();
    } else {
        out.OpenChildren();
        for (const auto& cell : layer.Neurons())
            WriteCell(out, *cell, subnetIndex);
        out.End();
    }
    out.End();
}

void WriteSubnet(TXmlTextWriter& out, const TSubnet& subnet, int index) {
    out.Open("SubNet");
    // Idx is the position in the network's list and fNumSubNet is the subnet's own number; the
    // reader requires the two to agree.
    out.Integer("Idx", index);
    out.Text("Name", subnet.Name());
    WriteParameters(out, kAllParameters, kDefaultName, subnet.Parameters());
    out.Integer("fNumSubNet", subnet.NumSubNet());
    out.CloseEmpty();
}

// ---- reading ----

void ReadParameters(const TXmlElement& e, std::span<const TCellParameterField> fields,
                    ParameterName name, TCellParameters& p) {
    // Every field must be present, because Number fails on a missing attribute and names the
    // element.
    for (const TCellParameterField& f : fields)
        p.*f.Value = e.Number(f.*name);
}

// A stored "Idx" must be the position of what is being made. A missing one fails the same way.
void CheckIdx(const TXmlElement& e, int expected, const char* message) {
    // HasAttribute is checked first, so a missing Idx throws message just as a wrong one does,
    // rather than Integer's missing-attribute error.
    if (!e.HasAttribute("Idx") || e.Integer("Idx") != expected) throw Error(message);
}

// An index into a list of count entries.
int IndexIn(const TXmlElement& e, const char* name, int count, const char* list) {
    // Example: LayerIn = 5 in a network of 5 layers fails with "names layer 5, which does not
    // exist (there are 5)".
    const std::int32_t v = e.Integer(name);
    if (v < 0 || v >= count)
        e.Fail(std::string("the attribute \"") + name + "\" names " + list + " " +
               std::to_string(v) + ", which does not exist (there are " + std::to_string(count) +
               ")");
    return v;
}

void ReadSubnet(const TXmlElement& e, TSubnet& subnet, int index) {
    CheckIdx(e, index, msg::kXmlSubnetIdx);
    subnet.SetName(e.String("Name"));
    ReadParameters(e, kAllParameters, kDefaultName, subnet.Parameters());
    // The number is the subnet's channel in every cell: it must be its place in the list.
    const std::int32_t number = e.Integer("fNumSubNet");
    if (number != index)
        e.Fail("the attribute \"fNumSubNet\" is " + std::to_string(number) + ", not " +
               std::to_string(index));
    // SetNumSubNet also marks the network's structure as changed.
    subnet.SetNumSubNet(number);
}

void ReadCell(const TXmlElement& e, TNeuron& cell) {
    TNeuronalNet& net = cell.Net();
    CheckIdx(e, cell.Index(), msg::kXmlNeuronIdx);
    cell.SetName(e.String("NeyronName"));
    cell.SetCellType(e.Ordinal<TCellType>("Type", kCellTypeCount));
    cell.SetStoredActivation(e.Number("Activation"));
    cell.SetActivationFunction(
        e.Ordinal<TActivationFunctionType>("ActivationFunction", kActivationFunctionCount));
    cell.SetS(e.Number("S"));
    cell.SetOldActivation(e.Number("OldActivation"));
    cell.SetDerivate(e.Number("Derivate"));
    cell.SetContextAct(e.Number("ContextAct"));
    ReadParameters(e, kCellAttributes, kFieldName, cell.Parameters());
    cell.SetLastNumTrain(e.Integer("LastNumTrain"));
    // Files without Alfa, D or ErrorFunctionType leave those values as the new cell had them.
    if (e.HasAttribute("Alfa")) cell.SetAlfa(e.Number("Alfa"));
    if (e.HasAttribute("D")) cell.SetD(e.Number("D"));
    if (e.HasAttribute("ErrorFunctionType"))
        cell.SetErrorFunctionType(
            e.Ordinal<TErrorFunctionType>("ErrorFunctionType", kErrorFunctionCount));

    // Each Idx must be below the network's subnet count; AddToSubnet links the cell with that
    // subnet.
    for (const TXmlElement& item : e.Child("SubnetList").Elements())
        cell.AddToSubnet(net.Subnet(IndexIn(item, "Idx", net.SubnetCount(), "subnet")));

    // The channel count must equal the subnet count. With 3 subnets, SigmaCount 2 fails, while
    // SigmaCount 3 with two Sigma items fills channels 0 and 1.
    const int sigmaCount = e.Count("SigmaCount");
    if (sigmaCount != net.SubnetCount())
        e.Fail("the cell has " + std::to_string(sigmaCount) + " error channels for " +
               std::to_string(net.SubnetCount()) + " subnets");
    const TXmlElement sigmaList = e.Child("SigmaList");
    const std::vector<TXmlElement> sigmas = sigmaList.Elements();
    if (Size(sigmas.size()) > sigmaCount)
        sigmaList.Fail("there are " + std::to_string(sigmas.size()) +
                       " error channels, more than SigmaCount");
    // Channels without an item stay 0.
    TArray1D& sigma = cell.Sigmas();
    for (std::size_t k = 0; k < sigmas.size(); ++k)
        sigma[k] = sigmas[k].Number("Value");
}

void ReadConnections(const TXmlElement& e, TNeuron& cell) {
    TNeuronalNet& net = cell.Net();
    // Items runs before the early return, so the list must hold ConnectionCount items even when
    // the count is 0; a missing ConnectionList with count 0 passes.
    const int count = e.Count("ConnectionCount");
    const std::vector<TXmlElement> items =
        e.Child("ConnectionList").Items(count, "ConnectionCount");
    if (count == 0) return;
    // Input and manage cells cannot hold connections, so a positive count on one of them fails.
    if (cell.CellType() == TCellType::clInput || cell.CellType() == TCellType::clManage)
        throw Error(msg::kNoInputConnections);
    cell.ReserveConnections(count);
    // Each item must stand at its own position. Its source is then resolved by layer number and
    // cell index, and its stored values go to slot k of the cell's arrays.
    for (int k = 0; k < count; ++k) {
        const TXmlElement& c = items[static_cast<std::size_t>(k)];
        CheckIdx(c, k, msg::kXmlConnectionIdx);
        TLayer& layer = net.Layer(IndexIn(c, "LayerIn", net.LayerCount(), "layer"));
        TNeuron& source = layer.Neuron(IndexIn(c, "IdxNeuronIn", layer.NeuronCount(), "cell"));
        cell.Connect(source, false);
        const auto at = static_cast<std::size_t>(k);
        cell.Weights()[at] = c.TextNumber();
        cell.MomentWs()[at] = c.Number("MomentW");
        cell.DeltaWs()[at] = c.Number("DeltaW");
        cell.Modifieds()[at] = c.Boolean("Modified") ? 1 : 0;
    }
}

}  // namespace

void WriteNetXML(const TNeuronalNet& Net, pugi::xml_node Additions, TXmlTextWriter& Out) {
    Out.Declaration();
    Out.Open("NeuronalNet");
    Out.Text("Name", Net.Name());
    Out.Integer("ActivationFunctionDef", Ord(Net.ActivationFunction()));
    WriteParameters(Out, kAllParameters, kFieldName, Net.Parameters());
    // The additions' attributes follow the network's own on the root, and their child elements
    // come after SubNets.
    for (const pugi::xml_attribute a : Additions.attributes())
        Out.Text(a.name(), a.value());
    Out.OpenChildren();

    // Maps each subnet to its position so that cells can write their subnets by index.
    SubnetIndex subnetIndex;
    for (int i = 0; i < Net.SubnetCount(); ++i)
        subnetIndex.emplace(&Net.Subnet(i), i);

    Out.Open("Layers");
    Out.Integer("LayersCount", Net.LayerCount());
    if (Net.LayerCount() == 0) {
        Out.CloseEmpty();
    } else {
        Out.OpenChildren();
        for (const auto& layer : Net.Layers())
            WriteLayer(Out, *layer, subnetIndex);
        Out.End();
    }

    Out.Open("SubNets");
    Out.Integer("SubNetCount", Net.SubnetCount());
    if (Net.SubnetCount() == 0) {
        Out.CloseEmpty();
    } else {
        Out.OpenChildren();
        for (int i = 0; i < Net.SubnetCount(); ++i)
            WriteSubnet(Out, Net.Subnet(i), i);
        Out.End();
    }

    for (const pugi::xml_node child : Additions.children())
        Out.Element(child);
    Out.End();
    Out.Flush();
}

void ReadNetXML(const TXmlElement& Root, TNeuronalNet& Into) {
    Into.SetName(Root.String("Name"));
    Into.SetActivationFunction(
        Root.Ordinal<TActivationFunctionType>("ActivationFunctionDef", kActivationFunctionCount));
    ReadParameters(Root, kAllParameters, kFieldName, Into.Parameters());

    // Subnets first: cells name them by index.
    const TXmlElement subnetsNode = Root.Child("SubNets");
    const int subnetCount = subnetsNode.Count("SubNetCount");
    // Items fails when there are fewer SubNet elements than SubNetCount. Each new subnet must
    // carry its own position as both Idx and fNumSubNet.
    const std::vector<TXmlElement> subnetItems = subnetsNode.Items(subnetCount, "SubNetCount");
    for (int i = 0; i < subnetCount; ++i)
        ReadSubnet(subnetItems[static_cast<std::size_t>(i)], Into.AddSubnet(), i);

    const TXmlElement layersNode = Root.Child("Layers");
    const int layerCount = layersNode.Count("LayersCount");
    const std::vector<TXmlElement> layerItems = layersNode.Items(layerCount, "LayersCount");
    std::vector<std::vector<TXmlElement>> cellItems(static_cast<std::size_t>(layerCount));
    // Input layers are resolved once every layer exists: a context input layer reads a context
    // output layer that stands after it.
    std::vector<std::vector<TXmlElement>> inputItems(static_cast<std::size_t>(layerCount));
    for (int i = 0; i < layerCount; ++i) {
        const TXmlElement& c = layerItems[static_cast<std::size_t>(i)];
        // The layer is created from its type first, and its stored Idx must then equal the number
        // the network gave it.
        TLayer& layer = Into.AddLayer(c.Ordinal<TLayerType>("LayerType", kLayerTypeCount));
        CheckIdx(c, layer.NumLayer(), msg::kXmlLayerIdx);
        layer.SetName(c.String("Name"));
        layer.SetActivationFunction(
            c.Ordinal<TActivationFunctionType>("ActivationFunctionDef", kActivationFunctionCount));
        layer.SetLastNumTrain(c.Integer("LastNumTrain"));
        ReadParameters(c, kAllParameters, kDefaultName, layer.Parameters());
        layer.SetNumSubNet(c.Integer("fNumSubNet"));
        layer.SetInWeight(c.Number("fInWeight"));
        inputItems[static_cast<std::size_t>(i)] =
            c.Child("InputLayersList").Items(c.Count("InputLayerCount"), "InputLayerCount");

        std::vector<TXmlElement>& cells = cellItems[static_cast<std::size_t>(i)];
        cells = c.Child("NeuronList").Items(c.Count("NeuronCount"), "NeuronCount");
        // Cells are created and read in file order; their connections wait, because they may name
        // cells of later layers.
        for (const TXmlElement& e : cells)
            ReadCell(e, layer.CreateNeuron());
    }
    // Input layers are appended in file order once all layers exist, and each number must name a
    // layer of this file.
    for (int i = 0; i < layerCount; ++i)
        for (const TXmlElement& e : inputItems[static_cast<std::size_t>(i)])
            Into.Layer(i).AppendInputLayer(
                Into.Layer(IndexIn(e, "LayerNumber", layerCount, "layer")));

    // Connections last, so that they may come from any layer.
    for (int i = 0; i < layerCount; ++i) {
        const std::vector<TXmlElement>& cells = cellItems[static_cast<std::size_t>(i)];
        for (std::size_t j = 0; j < cells.size(); ++j)
            ReadConnections(cells[j], Into.Layer(i).Neuron(static_cast<int>(j)));
    }
    // A last check over the finished network, given the source name and the fact that this format
    // puts subnets before layers.
    CheckNetNumbers(Into, Root.SourceName(), TSubnetOrder::BeforeLayers);
}

// ---- the network's own operations ----

void TNeuronalNet::SaveXMLAdditions(pugi::xml_node) const {}

// The base network adds nothing: an empty function means there is no step to run after loading.
std::function<void()> TNeuronalNet::ReadXMLAdditions(const TXmlElement&, const TNeuronalNet&) {
    return {};
}

// A kind's additions are gathered in a scratch document first, then written by WriteNetXML among
// the network's own content. Commit runs only after the whole text has been written.
void TNeuronalNet::SaveToXML(const std::string& NetXMLFile) const {
    pugi::xml_document additions;
    pugi::xml_node root = additions.append_child("NeuronalNet");
    SaveXMLAdditions(root);
    AtomicFileWriter file(NetXMLFile);
    TXmlTextWriter out([&file](std::string_view text) { file.Write(text); });
    WriteNetXML(*this, root, out);
    file.Commit();
}

void TNeuronalNet::LoadFromXML(const std::string& NetXMLFile) {
    // The document is a temporary and lives until LoadXMLDocument returns.
    LoadXMLDocument(TXmlDocument(ReadFileBytes(NetXMLFile), NetXMLFile));
}

void TNeuronalNet::LoadFromXMLText(std::string_view Text, const std::string& SourceName) {
    LoadXMLDocument(TXmlDocument(std::string(Text), SourceName));
}

void TNeuronalNet::LoadXMLDocument(const TXmlDocument& Document) {
    const TXmlElement root = Document.Root();
    if (std::string_view(root.Node().name()) != "NeuronalNet")
        throw Error("Cannot read file " + Document.SourceName() + ": the root element is \"" +
                    root.Node().name() + "\", not \"NeuronalNet\"");

    // Reading an XML file leaves the random generator alone, though making the network that
    // the file is read into reseeds it.
    const RandomGenerator generator = GlobalRandom();
    // All reading goes into loaded, so an error in ReadNetXML leaves this network as it was.
    TNeuronalNet loaded(fOwner);
    GlobalRandom() = generator;
    loaded.SetInWeight(fInWeight);  // not in the file: the network keeps its own
    ReadNetXML(root, loaded);
    // Additions are read against loaded but applied after TakeContent, so they act on this
    // network's new content.
    const std::function<void()> applyAdditions = ReadXMLAdditions(root, loaded);
    TakeContent(loaded);
    if (applyAdditions) applyAdditions();
}

}  // namespace vexa

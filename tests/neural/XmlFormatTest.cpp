/*
 * Checks the XML form of a network against a golden document for a tiny net, and through round
 * trips of the richer nets in FileTestNets.h. Edit alters exactly one spot of the golden text.
 * Each damaged variant goes through ExpectRefused, which requires an Error naming the fault and a
 * target network unchanged down to its layer addresses and InWeight. Other tests cover tolerant
 * parsing, exact weight text under either decimal separator, single-byte names, the random
 * generator left untouched, and AmendedNet, a subclass that writes extra attributes and elements
 * and commits them only once its check passes.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "FileTestNets.h"
#include "NetIntegrity.h"
#include "neural/NeuronalNet.h"
#include "neural/XmlElement.h"
#include "neural/XmlFormat.h"
#include "numerics/NumberText.h"
#include "numerics/Random.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TCellType;

// Two input cells feeding one output cell, one subnet holding the output layer.
void BuildTinyNet(TNeuronalNet& net) {
    net.SetName("Tiny");
    TLayer& in = net.AddLayer(InputL);
    TLayer& out = net.AddLayer(OutputL);
    // There are two input cells, and out.ConnectToLayer gives the output cell one connection to
    // each, with the weights set just below.
    in.CreateNeurons(2);
    out.CreateNeuron();
    out.ConnectToLayer(in);
    // The subnet holds only the output cell, so only that cell lists Subnet Idx 0.
    net.AddSubnet().AddLayer(out);
    out.Neuron(0).Weights()[0] = 0.5;
    out.Neuron(0).Weights()[1] = -0.25;
    // D appears in the document only for output cells, together with ErrorFunctionType.
    out.Neuron(0).SetD(1);
}

// This text is compared exactly, so attribute order, two-space indentation, self-closed empty
// lists and the closing newline all count.
const char* const kTinyXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<NeuronalNet Name="Tiny" ActivationFunctionDef="1" Alfa="1" Thresold="0" Thresold1="0" Nu="0.1" Mu="0" Noise="0" ForceContext="0">
  <Layers LayersCount="2">
    <Layer Idx="0" Name="Layer 0" LayerType="1" ActivationFunctionDef="1" LastNumTrain="0" AlfaDef="1" ThresoldDef="0" Thresold1Def="0" fNuDef="0.1" fMuDef="0" fNoiseDef="0" fForceContextDef="0" fNumSubNet="0" fInWeight="0" InputLayerCount="0" NeuronCount="2">
      <InputLayersList />
      <NeuronList>
        <Neuron Idx="0" NumLayer="0" NeyronName="Neuron 0" Type="1" Activation="0" ActivationFunction="1" S="0" OldActivation="0" Derivate="0" ContextAct="0" Thresold="0" Thresold1="0" Nu="0.1" Mu="0" Noise="0" ForceContext="0" LastNumTrain="0" SigmaCount="1" SubnetCount="0" ConnectionCount="0" Alfa="1">
          <SubnetList />
          <SigmaList>
            <Sigma Value="0" />
          </SigmaList>
          <ConnectionList />
        </Neuron>
        <Neuron Idx="1" NumLayer="0" NeyronName="Neuron 1" Type="1" Activation="0" ActivationFunction="1" S="0" OldActivation="0" Derivate="0" ContextAct="0" Thresold="0" Thresold1="0" Nu="0.1" Mu="0" Noise="0" ForceContext="0" LastNumTrain="0" SigmaCount="1" SubnetCount="0" ConnectionCount="0" Alfa="1">
          <SubnetList />
          <SigmaList>
            <Sigma Value="0" />
          </SigmaList>
          <ConnectionList />
        </Neuron>
      </NeuronList>
    </Layer>
    <Layer Idx="1" Name="Layer 1" LayerType="2" ActivationFunctionDef="1" LastNumTrain="0" AlfaDef="1" ThresoldDef="0" Thresold1Def="0" fNuDef="0.1" fMuDef="0" fNoiseDef="0" fForceContextDef="0" fNumSubNet="0" fInWeight="0.005" InputLayerCount="1" NeuronCount="1">
      <InputLayersList>
        <InputLayer LayerNumber="0" />
      </InputLayersList>
      <NeuronList>
        <Neuron Idx="0" NumLayer="1" NeyronName="Neuron 0" Type="2" Activation="0" ActivationFunction="1" S="0" OldActivation="0" Derivate="0" ContextAct="0" Thresold="0" Thresold1="0" Nu="0.1" Mu="0" Noise="0" ForceContext="0" LastNumTrain="0" SigmaCount="1" SubnetCount="1" ConnectionCount="2" Alfa="1" D="1" ErrorFunctionType="0">
          <SubnetList>
            <Subnet Idx="0" />
          </SubnetList>
          <SigmaList>
            <Sigma Value="0" />
          </SigmaList>
          <ConnectionList>
            <Connection Idx="0" LayerIn="0" IdxNeuronIn="0" MomentW="0" DeltaW="0" Modified="true">0.5</Connection>
            <Connection Idx="1" LayerIn="0" IdxNeuronIn="1" MomentW="0" DeltaW="0" Modified="true">-0.25</Connection>
          </ConnectionList>
        </Neuron>
      </NeuronList>
    </Layer>
  </Layers>
  <SubNets SubNetCount="1">
    <SubNet Idx="0" Name="SubNet 0" AlfaDef="0" ThresoldDef="0" Thresold1Def="0" fNuDef="0" fMuDef="0" fNoiseDef="0" fForceContextDef="0" fNumSubNet="0" />
  </SubNets>
</NeuronalNet>
)";

// Replaces the one occurrence of from (which must be there).
std::string Edit(std::string text, const std::string& from, const std::string& to) {
    // When the fragment is absent, the test fails instead of crashing, and the text is returned
    // unchanged.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Searching again from at + 1 ensures that one edit cannot hit two places.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "not unique: " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class XmlFormatTest : public ::testing::Test {
  protected:
    void SetUp() override { SetRandomizeSeedForTests(5); }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    // Saving goes through a real file in the temporary folder, so the text is what reaches disk;
    // each save overwrites net.xml.
    std::string SaveText(const TNeuronalNet& net) {
        const std::string path = dir.File("net.xml");
        net.SaveToXML(path);
        return dir.Read("net.xml");
    }

    test::TempDir dir;
};

TEST_F(XmlFormatTest, SmallNetworkIsTheGoldenDocument) {
    TNeuronalNet net;
    BuildTinyNet(net);
    EXPECT_EQ(SaveText(net), kTinyXml);

    TNeuronalNet loaded;
    loaded.LoadFromXMLText(kTinyXml, "tiny.xml");
    // Equal stream bytes mean the XML carried everything the stream form holds.
    EXPECT_EQ(loaded.SaveToStream(), net.SaveToStream());
    const TNeuron& y = loaded.Layer(1).Neuron(0);
    EXPECT_EQ(y.D(), 1.0);
    EXPECT_EQ(y.Connections().Weights()[1], -0.25);
    EXPECT_EQ(loaded.Layer(1).InputLayers()[0], &loaded.Layer(0));
}

TEST_F(XmlFormatTest, AnyWellFormedLayoutReads) {
    // No declaration, other white space, comments and text between the items, decimal commas,
    // and the added attributes absent.
    std::string text = kTinyXml;
    // The declaration is optional.
    text = Edit(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "");
    text = Edit(text, "fInWeight=\"0.005\"", "fInWeight=\"0,005\"");
    // A comment and stray text between elements are passed over.
    text = Edit(text, "<NeuronList>\n        <Neuron Idx=\"0\" NumLayer=\"1\"",
                "<NeuronList><!-- one cell --> text\n<Neuron Idx=\"0\" NumLayer=\"1\"");
    // Removing Alfa, D and ErrorFunctionType tests their defaults.
    text = Edit(text, "ConnectionCount=\"2\" Alfa=\"1\" D=\"1\" ErrorFunctionType=\"0\"",
                "ConnectionCount=\"2\"");
    // Modified accepts True as well as true, and the weight's surrounding spaces and decimal comma
    // are accepted.
    text = Edit(text, "DeltaW=\"0\" Modified=\"true\">-0.25",
                "DeltaW=\"0\" Modified=\"True\"> -0,25 ");
    TNeuronalNet net;
    net.LoadFromXMLText(text, "loose.xml");
    const TNeuron& y = net.Layer(1).Neuron(0);
    EXPECT_EQ(net.Layer(1).InWeight(), 0.005);
    EXPECT_EQ(y.Connections().Weights()[1], -0.25);
    EXPECT_EQ(y.Connections().Modifieds()[1], 1);
    // Without the added attributes a cell has its layer's Alfa and an output cell target 0.
    EXPECT_EQ(y.D(), 0.0);
    EXPECT_EQ(y.Alfa(), 1.0);
}

TEST_F(XmlFormatTest, SaveLoadSaveGivesTheSameText) {
    TNeuronalNet original;
    test::BuildRichNet(original);
    const std::string first = SaveText(original);

    TNeuronalNet loaded;
    // The target first holds another network, so the load must replace it entirely.
    test::BuildOtherNet(loaded);
    loaded.LoadFromXML(dir.File("net.xml"));
    EXPECT_EQ(SaveText(loaded), first);
    EXPECT_TRUE(test::IntegrityProblems(loaded).empty());

    // Everything the stream form holds came back too, each cell's Alfa included.
    EXPECT_EQ(loaded.SaveToStream(), original.SaveToStream());
    // Layer 2's input layer is layer 4, which appears later in the document.
    EXPECT_EQ(loaded.Layer(2).InputLayers()[0], &loaded.Layer(4));  // names a later layer
    for (int i = 0; i < original.LayerCount(); ++i)
        for (int j = 0; j < original.Layer(i).NeuronCount(); ++j) {
            const TNeuron& a = original.Layer(i).Neuron(j);
            const TNeuron& b = loaded.Layer(i).Neuron(j);
            // Fields the stream does not hold are compared cell by cell.
            EXPECT_EQ(a.OldActivation(), b.OldActivation());
            EXPECT_EQ(a.D(), b.D());
            EXPECT_EQ(a.ErrorFunctionType(), b.ErrorFunctionType());
        }
    EXPECT_EQ(loaded.Layer(5).Neuron(1).ErrorFunctionType(), TErrorFunctionType::efLogistic);
    EXPECT_EQ(loaded.Layer(5).Neuron(0).D(), 0.75);
    // The network's own InWeight is not in the file: the loaded one keeps its own.
    EXPECT_EQ(loaded.InWeight(), 0.125);
}

TEST_F(XmlFormatTest, WeightsAreKeptExactly) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    // Each weight is paired with its expected text under '.' and ','. The shortest text that reads
    // back as the same double is used, with 17 digits where needed, as for 0.1 + 0.2. 0.0001 stays
    // plain while 1e-5 and large values take an exponent with no plus sign.
    const Case cases[] = {
        {0.0001, "0.0001", "0,0001"},
        {1e-5, "1E-5", "1E-5"},
        {1e20, "1E20", "1E20"},
        {-1.5e-7, "-1.5E-7", "-1,5E-7"},
        {0.123456789012345, "0.123456789012345", "0,123456789012345"},
        {0.1 + 0.2, "0.30000000000000004", "0,30000000000000004"},
        {123456789012345678.0, "1.2345678901234568E17", "1,2345678901234568E17"},
        {1.0 / 3, "0.3333333333333333", "0,3333333333333333"},
    };
    TNeuronalNet net;
    TLayer& in = net.AddLayer(InputL);
    TLayer& out = net.AddLayer(OutputL);
    // There is one input cell per case, so connection k carries case k's weight.
    in.CreateNeurons(static_cast<int>(std::size(cases)));
    out.CreateNeuron();
    out.ConnectToLayer(in);
    for (std::size_t k = 0; k < std::size(cases); ++k)
        out.Neuron(0).Weights()[k] = cases[k].value;

    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        std::string text;
        {
            // The separator applies only inside this block, during the save.
            const ScopedDecimalSeparator scoped(separator);
            text = SaveText(net);
        }
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(text.c_str()));
        // XPath counts from 1, so Layer[2] is the output layer; its connections are then walked in
        // document order.
        pugi::xml_node c =
            doc.select_node("/NeuronalNet/Layers/Layer[2]/NeuronList/Neuron/ConnectionList")
                .node()
                .first_child();
        for (const Case& expected : cases) {
            // This compares the element text, which holds the weight.
            EXPECT_STREQ(c.text().get(), separator == '.' ? expected.point : expected.comma);
            c = c.next_sibling();
        }
        // Read back under the other separator.
        const ScopedDecimalSeparator other(separator == '.' ? ',' : '.');
        TNeuronalNet loaded;
        loaded.LoadFromXMLText(text, "numbers.xml");
        // Equality is exact, with no tolerance: every case must read back to the same double.
        for (std::size_t k = 0; k < std::size(cases); ++k)
            EXPECT_EQ(loaded.Layer(1).Neuron(0).Connections().Weights()[k], cases[k].value);
    }
}

// A failed load must leave the network exactly as it was.
void ExpectRefused(const std::string& text, const std::string& expected, bool exact = false) {
    TNeuronalNet target;
    test::BuildOtherNet(target);
    const std::string before = target.SaveToStream();
    TLayer* firstLayer = &target.Layer(0);
    try {
        target.LoadFromXMLText(text, "damaged.xml");
        ADD_FAILURE() << "loaded; expected: " << expected;
    } catch (const Error& e) {
        // With exact set, the whole message must match, as needed for the fixed Russian messages.
        if (exact)
            EXPECT_EQ(std::string(e.what()), expected);
        else
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(target.SaveToStream(), before);
    // The same Layer(0) address shows the layers were not rebuilt.
    EXPECT_EQ(&target.Layer(0), firstLayer);
    // InWeight is not stored in the XML, so the value 0.125 shows the target's own was not
    // touched.
    EXPECT_EQ(target.InWeight(), 0.125);
    EXPECT_EQ(target.Layer(1).StatCount(), 10);
}

TEST_F(XmlFormatTest, NumbersThatDoNotMatchTheirPlaceAreRefusedInRussian) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    // Idx values must match each item's position, and for a subnet an absent Idx is refused the
    // same way.
    const Case cases[] = {
        {"<SubNet Idx=\"0\"", "<SubNet Idx=\"1\"", msg::kXmlSubnetIdx},
        {"<SubNet Idx=\"0\"", "<SubNet", msg::kXmlSubnetIdx},
        {"<Layer Idx=\"1\"", "<Layer Idx=\"0\"", msg::kXmlLayerIdx},
        {"<Neuron Idx=\"1\"", "<Neuron Idx=\"2\"", msg::kXmlNeuronIdx},
        {"<Connection Idx=\"1\"", "<Connection Idx=\"0\"", msg::kXmlConnectionIdx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // The whole message must equal the constant, with nothing added.
        ExpectRefused(Edit(kTinyXml, c.from, c.to), c.message, true);
    }
    // The constants' text is pinned here so that a change to them is noticed.
    EXPECT_STREQ(msg::kXmlSubnetIdx, "Не совпадают сохраненный номер подсети и создаваемый номер");
    EXPECT_STREQ(msg::kXmlLayerIdx, "Не совпадают сохраненный номер слоя и создаваемый номер");
    EXPECT_STREQ(msg::kXmlNeuronIdx, "Неправильный номер нейрона при загрузке");
    EXPECT_STREQ(msg::kXmlConnectionIdx, "Неправильный номер загружаемого нейрона");
}

TEST_F(XmlFormatTest, DamagedDocumentsAreRefused) {
    struct Case {
        const char* from;
        const char* to;
        const char* expected;
    };
    // Messages name the attribute, the offending value, and where it was found as a path of
    // element names with 0-based indices, such as NeuronalNet/Layers[0]/Layer[1]. The fMuDef edit
    // includes fInWeight="0.005", so it only matches layer 1. The leading space in " Type=" keeps
    // those edits off LayerType.
    const Case cases[] = {
        {"fMuDef=\"0\" fNoiseDef=\"0\" fForceContextDef=\"0\" fNumSubNet=\"0\" fInWeight=\"0.005\"",
         "fNoiseDef=\"0\" fForceContextDef=\"0\" fNumSubNet=\"0\" fInWeight=\"0.005\"",
         "the attribute \"fMuDef\" is missing (NeuronalNet/Layers[0]/Layer[1])"},
        {"Nu=\"0.1\" Mu=\"0\" Noise=\"0\" ForceContext=\"0\">",
         "Nu=\"abc\" Mu=\"0\" Noise=\"0\" ForceContext=\"0\">",
         "the attribute \"Nu\" is not a number: \"abc\" (NeuronalNet)"},
        {"LayersCount=\"2\"", "LayersCount=\"-1\"", "the attribute \"LayersCount\" is negative"},
        {"LayersCount=\"2\"", "LayersCount=\"3\"",
         "LayersCount is 3, but there are only 2 elements (NeuronalNet/Layers[0])"},
        {"InputLayerCount=\"1\"", "InputLayerCount=\"2\"", "InputLayerCount is 2"},
        {"LayerNumber=\"0\"", "LayerNumber=\"2\"",
         "\"LayerNumber\" names layer 2, which does not exist (there are 2)"},
        {"IdxNeuronIn=\"1\"", "IdxNeuronIn=\"2\"", "names cell 2, which does not exist"},
        {"Idx=\"1\" LayerIn=\"0\"", "Idx=\"1\" LayerIn=\"-1\"", "names layer -1"},
        {"<Subnet Idx=\"0\" />", "<Subnet Idx=\"1\" />", "names subnet 1"},
        {"LayerType=\"2\"", "LayerType=\"6\"", "the attribute \"LayerType\" is out of range: 6"},
        {" Type=\"2\"", " Type=\"9\"", "the attribute \"Type\" is out of range: 9"},
        {"ErrorFunctionType=\"0\"", "ErrorFunctionType=\"3\"", "is out of range: 3"},
        {"SubnetCount=\"1\" ConnectionCount=\"2\"", "SubnetCount=\"1\" ConnectionCount=\"3\"",
         "ConnectionCount is 3, but there are only 2 elements"},
        {"LastNumTrain=\"0\" SigmaCount=\"1\" SubnetCount=\"1\"",
         "LastNumTrain=\"0\" SigmaCount=\"2\" SubnetCount=\"1\"",
         "the cell has 2 error channels for 1 subnets"},
        {"<Sigma Value=\"0\" />\n          </SigmaList>\n          <ConnectionList>",
         "<Sigma Value=\"0\" /><Sigma Value=\"1\" />\n          </SigmaList>\n"
         "          <ConnectionList>",
         "there are 2 error channels, more than SigmaCount"},
        {"fForceContextDef=\"0\" fNumSubNet=\"0\" />", "fForceContextDef=\"0\" fNumSubNet=\"3\" />",
         "the attribute \"fNumSubNet\" is 3, not 0"},
        {"Modified=\"true\">0.5", "Modified=\"yes\">0.5", "is not true or false: \"yes\""},
        {"Modified=\"true\">0.5</Connection>", "Modified=\"true\" />", "the element has no number"},
        {"Modified=\"true\">0.5</Connection>", "Modified=\"true\">nan</Connection>",
         "Weight is NAN, not a finite number (layer 1, cell 0, connection 0)"},
        {"fMuDef=\"0\" fNoiseDef=\"0\" fForceContextDef=\"0\" fNumSubNet=\"0\" fInWeight=\"0.005\"",
         "fMuDef=\"-Inf\" fNoiseDef=\"0\" fForceContextDef=\"0\" fNumSubNet=\"0\" "
         "fInWeight=\"0.005\"",
         "Mu is -INF, not a finite number (layer 1)"},
        {"<NeuronalNet ", "<NeuronalNetwork ", "not a well-formed XML document"},
        {"</NeuronalNet>", "</NeuronalNet><more/>", "not a well-formed XML document"},
        {" Type=\"2\"", " Type=\"5\"", "Нельзя создавать входные связи у входных и управляющих"},
    };
    // The non-finite cases show NaN and -Inf refused. A renamed root tag or a second top-level
    // element breaks well-formedness. Type 5 makes a connected cell a manage cell, which the
    // network's own rule refuses.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ExpectRefused(Edit(kTinyXml, c.from, c.to), c.expected);
    }
    // This is well-formed XML with the wrong root element.
    ExpectRefused("<Net/>", "the root element is \"Net\", not \"NeuronalNet\"");
    // Behind a UTF-8 byte-order mark a name must be UTF-8: it could not be written back.
    ExpectRefused("\xEF\xBB\xBF" + Edit(kTinyXml, "Name=\"Tiny\"", "Name=\"\xD1\xE5\""),
                  "the attribute \"Name\" is not valid UTF-8 text (NeuronalNet)");
    // Empty text is not a document at all.
    ExpectRefused("", "Cannot read file damaged.xml: not a well-formed XML document");
    // An absent list reads as an empty one, which holds fewer items than its count.
    std::string noList = kTinyXml;
    // This cuts the first NeuronList, the one in layer 0; 13 is the length of "</NeuronList>", so
    // the closing tag goes too.
    noList.replace(noList.find("<NeuronList>"),
                   noList.find("</NeuronList>") + 13 - noList.find("<NeuronList>"), "");
    // The path notes that the list is missing, yet the count check is what fails.
    ExpectRefused(noList,
                  "NeuronCount is 2, but there are only 0 elements "
                  "(NeuronalNet/Layers[0]/Layer[0]/NeuronList, which is missing)");
}

TEST_F(XmlFormatTest, ListsAreReadLikeTheOriginal) {
    std::string text = kTinyXml;
    // A subnet listed twice makes one membership; NumLayer and SubnetCount are not read.
    text = Edit(text, "<Subnet Idx=\"0\" />", "<Subnet Idx=\"0\" /><Subnet Idx=\"0\" />");
    text = Edit(text, "Idx=\"0\" NumLayer=\"1\"", "Idx=\"0\" NumLayer=\"7\"");
    text = Edit(text, "SubnetCount=\"1\"", "SubnetCount=\"5\"");
    // A cell with no lists at all and no connections.
    const std::string firstCell = text.substr(text.find("<Neuron Idx=\"0\" NumLayer=\"0\""));
    // This is the opening tag of the first cell without its '>', so appending "/>" makes a
    // self-closed cell with no lists.
    const std::string cellHead = firstCell.substr(0, firstCell.find('>'));
    // 9 is the length of "</Neuron>", so the whole cell element is taken.
    const std::string cellWhole = firstCell.substr(0, firstCell.find("</Neuron>") + 9);
    text = Edit(text, cellWhole, cellHead + "/>");
    // SigmaCount above the items: the rest are 0.
    text = Edit(text, "SubNetCount=\"1\">", "SubNetCount=\"2\">");
    // A second subnet raises every cell's required channel count to 2.
    text = Edit(text, "</SubNets>",
                "<SubNet Idx=\"1\" Name=\"B\" AlfaDef=\"0\" ThresoldDef=\"0\" Thresold1Def=\"0\" "
                "fNuDef=\"0\" fMuDef=\"0\" fNoiseDef=\"0\" fForceContextDef=\"0\" "
                "fNumSubNet=\"1\"/></SubNets>");
    // The third pattern uses NumLayer 7 because of the edit above. The SigmaCount after each
    // cell's Idx is raised, and 14 is the length of "SigmaCount=\"1\"".
    for (const char* idx :
         {"Idx=\"0\" NumLayer=\"0\"", "Idx=\"1\" NumLayer=\"0\"", "Idx=\"0\" NumLayer=\"7\""}) {
        const auto at = text.find(idx);
        const auto count = text.find("SigmaCount=\"1\"", at);
        text.replace(count, 14, "SigmaCount=\"2\"");
    }
    // Only the output cell's SigmaList is followed by an opening ConnectionList tag, so this edit
    // touches just that cell.
    text = Edit(text, "<Sigma Value=\"0\" />\n          </SigmaList>\n          <ConnectionList>",
                "<Sigma Value=\"0.5\" />\n          </SigmaList>\n          <ConnectionList>");

    TNeuronalNet net;
    net.LoadFromXMLText(text, "lists.xml");
    const TNeuron& y = net.Layer(1).Neuron(0);
    // The subnet is listed twice but joined once.
    EXPECT_EQ(y.SubNets().size(), 1u);
    EXPECT_EQ(net.Subnet(0).NeuronCount(), 1);
    // One item was written, and the second channel is filled with 0.
    EXPECT_EQ(y.Sigmas(), (TArray1D{0.5, 0}));
    EXPECT_EQ(net.Layer(0).Neuron(0).SubNets().size(), 0u);
    // The self-closed cell has no memberships and two zero channels.
    EXPECT_EQ(net.Layer(0).Neuron(0).Sigmas(), (TArray1D{0, 0}));
    EXPECT_EQ(net.Subnet(1).Name(), "B");
    EXPECT_TRUE(test::IntegrityProblems(net).empty());
}

TEST_F(XmlFormatTest, LoadingLeavesTheRandomGeneratorAlone) {
    TNeuronalNet net;
    // This copies the generator state before the load.
    RandomGenerator expected = GlobalRandom();
    net.LoadFromXMLText(kTinyXml, "tiny.xml");
    // Equal next values mean loading drew no random numbers.
    EXPECT_EQ(GlobalRandom().NextU64(), expected.NextU64());
}

TEST_F(XmlFormatTest, NamesOfEarlierFilesMayBeWindows1251) {
    // The declared encoding tells the reader how to take the raw name bytes.
    const std::string text =
        Edit(kTinyXml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NeuronalNet Name=\"Tiny\"",
             "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<NeuronalNet "
             "Name=\"\xD1\xE5\xF2\xFC\"");
    TNeuronalNet net;
    net.LoadFromXMLText(text, "cp1251.xml");
    EXPECT_EQ(net.Name(), "Сеть");
}

// A kind of network that keeps more in its file, as the brain model does.
class AmendedNet : public TNeuronalNet {
  public:
    // This is saved as the root's Tag attribute.
    std::string tag = "none";
    // This stays -1 until a load commits the cell count read from Extra.
    int cellsOfLayer1 = -1;

  protected:
    // Called during save with the root element, this adds Tag to the root and appends Extra as its
    // last child.
    void SaveXMLAdditions(pugi::xml_node Root) const override {
        SetXmlAttribute(Root, "Tag", tag);
        SetXmlAttribute(Root.append_child("Extra"), "Cells", Layer(1).NeuronCount());
    }
    // This reads from Root and checks against Loaded, the network just parsed rather than this
    // one. Members of this object are assigned only inside the returned closure.
    std::function<void()> ReadXMLAdditions(const TXmlElement& Root,
                                           const TNeuronalNet& Loaded) override {
        std::string newTag = Root.String("Tag");
        const int cells = Root.Child("Extra").Integer("Cells");
        // Fail ends the load with Error, so a wrong count stops it before anything is committed.
        if (cells != Loaded.Layer(1).NeuronCount()) Root.Fail("wrong cell count");
        // The closure captures the read values by copy, so it needs nothing from Root or Loaded
        // when it runs.
        return [this, newTag, cells] {
            tag = newTag;
            cellsOfLayer1 = cells;
        };
    }
};

TEST_F(XmlFormatTest, ANetworkKindAddsToTheSameFile) {
    AmendedNet saved;
    BuildTinyNet(saved);
    saved.tag = "VEXA";
    const std::string text = SaveText(saved);
    EXPECT_NE(text.find("<NeuronalNet Name=\"Tiny\""), std::string::npos);
    // Tag follows the base attributes on the root, and Extra comes after SubNets, just before the
    // root closes.
    EXPECT_NE(text.find("ForceContext=\"0\" Tag=\"VEXA\">"), std::string::npos);
    EXPECT_NE(text.find("</SubNets>\n  <Extra Cells=\"1\" />\n</NeuronalNet>"), std::string::npos);

    AmendedNet loaded;
    test::BuildOtherNet(loaded);
    loaded.LoadFromXML(dir.File("net.xml"));
    EXPECT_EQ(loaded.tag, "VEXA");
    // This is the number of cells in the tiny net's output layer.
    EXPECT_EQ(loaded.cellsOfLayer1, 1);
    EXPECT_EQ(loaded.Name(), "Tiny");

    // Additions that fail their check leave the network and the additions as they were.
    AmendedNet target;
    test::BuildOtherNet(target);
    const std::string before = target.SaveToStream();
    // Cells 4 differs from layer 1's one cell, so ReadXMLAdditions fails.
    EXPECT_THROW(target.LoadFromXMLText(Edit(text, "Cells=\"1\"", "Cells=\"4\""), "bad.xml"),
                 Error);
    EXPECT_EQ(target.SaveToStream(), before);
    // The closure never ran, so tag keeps its initial value.
    EXPECT_EQ(target.tag, "none");
    // A plain network reads the same file and passes over the additions.
    TNeuronalNet plain;
    // A plain TNeuronalNet passes over Tag and Extra.
    plain.LoadFromXMLText(text, "amended.xml");
    EXPECT_EQ(plain.Name(), "Tiny");
}

TEST_F(XmlFormatTest, AFailedSaveIsReported) {
    TNeuronalNet net;
    BuildTinyNet(net);
    const std::string path = dir.File("missing/net.xml");
    try {
        // Writing into a folder that does not exist must throw Error naming the path.
        net.SaveToXML(path);
        FAIL() << "saved into a missing folder";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vexa

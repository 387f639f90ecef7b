/*
 * Tests how a brain model is written to and read from XML and stream files. Each test builds a
 * model with the fixture's Make and writes it with Save into the fixture's directory. Edited can
 * rewrite the root element of a copy, and the file is then read back, either into an existing
 * model with LoadFromXML or LoadFromStreamFile, or into a new one with FromXMLFile.
 * ExpectSameModel compares everything the file carries. StateOf snapshots show that a refused file
 * leaves the model untouched, and each refusal must raise an error naming the path and the
 * offending part.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "brain/ModelFixture.h"
#include "brain/VEXAMap.h"
#include "eeg/ExpectError.h"

namespace vexa {
namespace {

using enum TCenterType;
using test::ExpectError;
using test::kFourSites;
using test::kLinear;
using test::kPerceptron;
using test::StateOf;

using Edit = std::function<void(pugi::xml_node root)>;

// Steps index siblings on from the first child; past the last child the result is an empty node,
// which the lead tests use to check that nothing follows the last electrode.
pugi::xml_node Child(pugi::xml_node node, int index) {
    pugi::xml_node c = node.first_child();
    for (int i = 0; i < index; ++i)
        c = c.next_sibling();
    return c;
}

// Every path comes from the fixture's directory, so a name given to Save or Edited only has to be
// distinct within one test, and reusing it overwrites the earlier file.
class VEXAMapFileTest : public test::ModelTest {
  protected:
    // Returns the path written, so a test can keep several models side by side or save over a file
    // it opened.
    std::string Save(const TVEXAMap& model, const std::string& name = "model.xml") {
        const std::string path = dir.File(name);
        model.SaveToXML(path);
        return path;
    }

    // A copy of a file with its root element edited.
    std::string Edited(const std::string& path, const Edit& edit,
                       const std::string& name = "edited.xml") {
        pugi::xml_document doc;
        // EXPECT rather than ASSERT, so a file that fails to load or save still lets the later
        // comparisons report what differs.
        EXPECT_TRUE(doc.load_file(path.c_str()));
        // The edit gets the document element, so it can change root attributes or reach children
        // such as Leads and Layers.
        edit(doc.document_element());
        // The copy goes under its own name, leaving the source file as it was for the next case
        // that edits it.
        const std::string out = dir.File(name);
        EXPECT_TRUE(doc.save_file(out.c_str()));
        return out;
    }

    // The loaded model equals the saved one in everything the file carries.
    void ExpectSameModel(const TVEXAMap& loaded, const TVEXAMap& saved) {
        // Sites are compared as a list, so their order and any repeated or unknown sites must come
        // back as well.
        EXPECT_EQ(loaded.Leads().Sites(), saved.Leads().Sites());
        EXPECT_EQ(loaded.CenterType(), saved.CenterType());
        EXPECT_EQ(test::Rows(loaded.Centers()), test::Rows(saved.Centers()));
        // The target model of the first test is of the other variant, so this shows the variant
        // came from the file and not from the model loaded into.
        EXPECT_EQ(loaded.flInvMatr(), saved.flInvMatr());
        EXPECT_EQ(loaded.NumChan(), saved.NumChan());
        EXPECT_EQ(loaded.NumCenters(), saved.NumCenters());
        EXPECT_EQ(test::WeightsByLayer(loaded), test::WeightsByLayer(saved));
        // Every lead must be renumbered to its position after a load, whatever numbering the
        // target held before.
        for (int i = 0; i < loaded.Leads().Count(); ++i)
            EXPECT_EQ(loaded.Leads()[i].Num(), i);
    }
};

TEST_F(VEXAMapFileTest, EveryKindAndVariantComesBackWithItsLeadsCentresWeightsAndPredictions) {
    struct Kind {
        TCenterType Type;
        int Count;
    };
    // The count matters only to the cluster and some kinds: 30 and 55 are cluster sizes the loader
    // accepts, and 16 asks the some kind for 16 centres.
    const std::vector<Kind> kinds = {{ctLobe, 0},     {ctStructure, 0}, {ctBrArea, 0},
                                     {ctCluster, 30}, {ctCluster, 55},  {ctSome, 16}};
    // Unq and a second Fz check that unknown and duplicate sites survive the round trip in their
    // positions.
    const TArrayLeads sites{TLeads::O1, TLeads::Fz, TLeads::Unq, TLeads::C3, TLeads::Fz};
    for (const bool linear : {kLinear, kPerceptron})
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::to_string(Ord(k.Type)) + (linear ? " linear" : " perceptron"));
            auto saved = Make(sites, k.Type, k.Count, linear);
            // Weights, a learning step and an activation move the network away from a fresh one,
            // so equal weights prove they came from the file.
            saved->InitCenterWeights(0.7);
            saved->SetCoefLearn(0.002);
            saved->Activate(test::Input(5));
            saved->Learn(test::Input(5, -1));
            const std::string path = Save(*saved);

            // Into a model of another shape and variant.
            auto loaded = Make(kFourSites, ctLobe, 0, !linear);
            // The target has four sites, the lobe kind and the other variant, so every part the
            // file carries has to replace what it held; the learning coefficient set here must
            // survive the load.
            loaded->SetCoefLearn(0.5);
            loaded->LoadFromXML(path);
            ExpectSameModel(*loaded, *saved);
            EXPECT_EQ(loaded->CoefLearn(), 0.5);  // not in the file

            // This opening passes the fixture's directory as the third argument; the other tests
            // call FromXMLFile with the path alone.
            auto opened = TVEXAMap::FromXMLFile(path, nullptr, dir.Path().string());
            ExpectSameModel(*opened, *saved);

            const TArray1D input = test::Input(5, 0.8);
            saved->Activate(input);
            loaded->Activate(input);
            opened->Activate(input);
            EXPECT_EQ(loaded->GetPredictVec(), saved->GetPredictVec());
            EXPECT_EQ(opened->GetPredictVec(), saved->GetPredictVec());
            // Centre activations at T0 must match as well, not only the predictions read at the
            // leads.
            EXPECT_EQ(loaded->Centers().GetActivationsT0(), saved->Centers().GetActivationsT0());
        }
}

TEST_F(VEXAMapFileTest, TheModelsPartFollowsTheNetworksOwnInOneFile) {
    auto model = Make({TLeads::Fp1, TLeads::Cz}, ctStructure, 0, kLinear);
    const std::string path = Save(*model);
    // Saving leaves only .xml and .csv files in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_TRUE(entry.path().extension() == ".xml" || entry.path().extension() == ".csv")
            << entry.path();

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    const pugi::xml_node root = doc.document_element();
    std::vector<std::string> attributes;
    for (const pugi::xml_attribute a : root.attributes())
        attributes.push_back(a.name());
    // The network's own part writes the first nine root attributes; the model appends NameVEXA and
    // CenterType after them.
    ASSERT_EQ(attributes.size(), 11u);
    EXPECT_EQ(attributes[9], "NameVEXA");
    EXPECT_EQ(attributes[10], "CenterType");
    EXPECT_STREQ(root.attribute("NameVEXA").value(), "VEXA");
    // The kind is written as its ordinal; ctStructure is 1.
    EXPECT_STREQ(root.attribute("CenterType").value(), "1");

    // The Leads element comes last, right after SubNets.
    const pugi::xml_node leads = root.last_child();
    EXPECT_STREQ(leads.name(), "Leads");
    EXPECT_STREQ(leads.previous_sibling().name(), "SubNets");
    EXPECT_STREQ(leads.attribute("LeadCount").value(), "2");
    EXPECT_STREQ(Child(leads, 0).name(), "Fp1");
    EXPECT_STREQ(Child(leads, 0).attribute("Index").value(), "0");
    EXPECT_STREQ(Child(leads, 1).name(), "Cz");
    // Index holds the site's place in the electrode table, not the lead's position: Cz, second in
    // this montage, is written as 46.
    EXPECT_STREQ(Child(leads, 1).attribute("Index").value(), "46");
    EXPECT_TRUE(Child(leads, 2).empty());

    auto other = Make(kFourSites, ctLobe, 0, kLinear);
    other->LoadFromXML(path);
    // Loading into a four-site model replaces its leads with the file's two.
    EXPECT_EQ(other->Leads().Sites(), (TArrayLeads{TLeads::Fp1, TLeads::Cz}));
}

TEST_F(VEXAMapFileTest, UnknownSitesAreWrittenUnderTheirNameAndComeBack) {
    auto model = Make({TLeads::Unq, TLeads::Pz, TLeads::Unq, TLeads::Unq}, ctLobe, 0, kLinear);
    const std::string path = Save(*model);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    const pugi::xml_node leads = doc.document_element().child("Leads");
    // Each unknown site is written under the element name Unqnown with Index 99, and all three
    // come back in their positions.
    EXPECT_STREQ(Child(leads, 2).name(), "Unqnown");
    EXPECT_STREQ(Child(leads, 2).attribute("Index").value(), "99");
    EXPECT_EQ(TVEXAMap::FromXMLFile(path)->Leads().Sites(), model->Leads().Sites());
}

TEST_F(VEXAMapFileTest, ElectrodesAreTakenByPositionUpToLeadCount) {
    auto model = Make(kFourSites, ctLobe, 0, kPerceptron);
    // Element names are ignored on reading: every electrode is renamed and an Oz element is
    // appended, yet the sites come back from their Index attributes, and only the first LeadCount
    // elements are read, so the appended one is dropped.
    const std::string path = Edited(Save(*model), [](pugi::xml_node root) {
        pugi::xml_node leads = root.child("Leads");
        for (pugi::xml_node e = leads.first_child(); e; e = e.next_sibling())
            e.set_name("Renamed");
        leads.append_child("Oz").append_attribute("Index") = 86;
    });
    auto loaded = TVEXAMap::FromXMLFile(path);
    EXPECT_EQ(loaded->Leads().Sites(), kFourSites);
    loaded->SaveToXML(dir.File("again.xml"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(dir.File("again.xml").c_str()));
    const pugi::xml_node leads = doc.document_element().child("Leads");
    // A second save writes just four elements, showing the extra one never entered the model.
    EXPECT_STREQ(leads.attribute("LeadCount").value(), "4");
    EXPECT_EQ(std::distance(leads.children().begin(), leads.children().end()), 4);
}

TEST_F(VEXAMapFileTest, SomeCentresComeBackAtTheVoxelsTheyWereSavedAt) {
    // 6 asks for Step 399 and gives 5 centres; 5 alone would give Step 478.
    auto model = Make(kFourSites, ctSome, 6, kLinear);
    const std::string path = Save(*model);
    auto loaded = TVEXAMap::FromXMLFile(path);
    // Centre voxels are multiples of the step, 399 × 1 to 5.
    EXPECT_EQ(test::CentreVoxels(loaded->Centers()),
              (std::vector<int>{399, 798, 1197, 1596, 1995}));
    // The count asked for, 6, is kept alongside the 5 centres it produced.
    EXPECT_EQ(loaded->Centers().CenterCount(), 6);

    // A file of an earlier version, without the count, rebuilds from the number of units.
    const auto dropCount = [](pugi::xml_node root) { root.remove_attribute("CenterCount"); };
    // Without CenterCount the step is rebuilt from the 5 centre units, giving Step 478 and voxels
    // 478 to 2390.
    auto old = TVEXAMap::FromXMLFile(Edited(path, dropCount));
    EXPECT_EQ(test::CentreVoxels(old->Centers()), (std::vector<int>{478, 956, 1434, 1912, 2390}));

    // 7 gives 6 centres at Step 342; rebuilt from 6 (Step 399) there are 5 for 6 units.
    auto seven = Make(kFourSites, ctSome, 7, kPerceptron);
    auto oldSeven = TVEXAMap::FromXMLFile(Edited(Save(*seven, "seven.xml"), dropCount));
    // The network keeps its 6 centre units while the list holds 5 centres numbered 0 to 4; the
    // load still succeeds.
    EXPECT_EQ(oldSeven->NumCenters(), 6);
    EXPECT_EQ(oldSeven->Centers().Count(), 5);
    EXPECT_EQ(oldSeven->Centers()[4].Num(), 4);
}

// Whatever file a model came from, saving it writes a file that opens again as the same model,
// and saving that one writes the same bytes. Files without the count of the kind "some voxels"
// (of earlier versions, or written by hand) included: 7 asked gives 6 centre units, which rebuild
// 5 centres.
TEST_F(VEXAMapFileTest, EveryModelOpenedSavesToAFileThatOpensAgainAsTheSameModel) {
    const auto dropCount = [](pugi::xml_node root) { root.remove_attribute("CenterCount"); };
    // A no-op edit, so the file is copied unchanged.
    const auto keep = [](pugi::xml_node) {};
    struct Case {
        const char* Name;
        int Asked;
        bool Linear;
        Edit Change;
    };
    const std::vector<Case> cases = {
        {"7 asked, without the count", 7, kPerceptron, dropCount},
        {"19 asked, without the count", 19, kLinear, dropCount},
        {"6 asked, without the count", 6, kLinear, dropCount},
        {"7 asked, with the count", 7, kPerceptron, keep},
        {"16 asked, with the count", 16, kLinear, keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto made = Make(kFourSites, ctSome, c.Asked, c.Linear);
        // Each case is saved as made.xml and copied, edited or not, to opened.xml, the file the
        // first model is opened from.
        const std::string opened = Edited(Save(*made, "made.xml"), c.Change, "opened.xml");
        auto first = TVEXAMap::FromXMLFile(opened);
        // Save VEXA over the file it came from, and the snapshot a run writes of it.
        const std::string again = Save(*first, "opened.xml");
        auto second = TVEXAMap::FromXMLFile(again);
        // The second model is compared with the first, not with the model made, since a file
        // without the count already rebuilds other centres.
        ExpectSameModel(*second, *first);
        EXPECT_EQ(test::CentreVoxels(second->Centers()), test::CentreVoxels(first->Centers()));
        // Loading into a lobe model of the same variant must reach the same state as opening the
        // file.
        auto into = Make(kFourSites, ctLobe, 0, c.Linear);
        into->LoadFromXML(again);
        ExpectSameModel(*into, *first);
        // The bytes of opened.xml are read before third.xml is written from the loaded-into model,
        // so equal bytes show that a reloaded model saves exactly as before.
        const std::string bytes = dir.Read("opened.xml");
        Save(*into, "third.xml");
        EXPECT_TRUE(dir.Read("third.xml") == bytes) << "a second save wrote other bytes";
    }
}

TEST_F(VEXAMapFileTest, AFaultyOrMismatchedFileLeavesTheModelAsItWas) {
    auto source = Make(kFourSites, ctLobe, 0, kLinear);
    const std::string good = Save(*source, "good.xml");
    auto some = Make(kFourSites, ctSome, 16, kPerceptron);
    const std::string goodSome = Save(*some, "some.xml");

    struct Case {
        const char* Name;
        std::string File;
        Edit Change;
        std::string Message;
    };
    // setRoot and setFirstLead build edits that overwrite one attribute of the root or of the
    // first electrode element.
    const auto setRoot = [](const char* name, const char* value) {
        return [=](pugi::xml_node root) { root.attribute(name).set_value(value); };
    };
    const auto setFirstLead = [](const char* name, const char* value) {
        return [=](pugi::xml_node root) {
            root.child("Leads").first_child().attribute(name).set_value(value);
        };
    };
    // Each message is a fragment the error must hold besides the path. The lobe file has 14 centre
    // units, so declaring it of the cluster or voxel kind clashes with the counts its network
    // carries; LeadCount 5 exceeds the four elements and 3 falls short of the electrode cells.
    const std::vector<Case> cases = {
        {"kind beyond the six", good, setRoot("CenterType", "6"), "CenterType"},
        {"kind not a number", good, setRoot("CenterType", "x"), "CenterType"},
        {"kind missing", good, [](pugi::xml_node r) { r.remove_attribute("CenterType"); },
         "CenterType"},
        {"cluster kind of 14 units", good, setRoot("CenterType", "3"), "30, 39 or 55"},
        {"voxel kind of 14 units", good, setRoot("CenterType", "4"), "2394 centres"},
        {"site beyond the table", good, setFirstLead("Index", "100"), "Index"},
        {"negative site", good, setFirstLead("Index", "-1"), "Index"},
        {"site missing", good,
         [](pugi::xml_node r) { r.child("Leads").first_child().remove_attribute("Index"); },
         "Index"},
        {"more leads than elements", good,
         [](pugi::xml_node r) { r.child("Leads").attribute("LeadCount").set_value("5"); },
         "LeadCount"},
        {"fewer leads than electrode cells", good,
         [](pugi::xml_node r) { r.child("Leads").attribute("LeadCount").set_value("3"); },
         "LeadCount is 3"},
        {"no leads", good, [](pugi::xml_node r) { r.remove_child("Leads"); }, "LeadCount"},
        {"three layers", good,
         [](pugi::xml_node r) {
             // Removing the last two layers and lowering LayersCount leaves a three-layer network,
             // refused because the linear variant of the file needs 5.
             pugi::xml_node layers = r.child("Layers");
             layers.remove_child(layers.last_child());
             layers.remove_child(layers.last_child());
             layers.attribute("LayersCount").set_value("3");
         },
         "5 layers"},
        {"some count of other centres", goodSome, setRoot("CenterCount", "6"),
         "gives 5 centres, but the network has 16"},
        {"some count of none", goodSome, setRoot("CenterCount", "0"), "between 2 and 2394"},
    };

    // The model loaded into differs from every source in sites, kind and variant and has been
    // activated, so any partial change from a refused file would show in its snapshot.
    auto model = Make({TLeads::Oz, TLeads::C4, TLeads::F8}, ctBrArea, 0, kPerceptron);
    model->Activate(test::Input(3));
    const test::ModelState before = StateOf(*model);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Edited(c.File, c.Change);
        ExpectError([&] { model->LoadFromXML(path); }, {path, c.Message});
        ExpectError([&] { TVEXAMap::FromXMLFile(path); }, {path, c.Message});
        // Every refused case, in place or by opening, must leave the snapshot exactly as before.
        EXPECT_TRUE(StateOf(*model) == before);
    }

    // Not XML at all, cut short.
    const std::string text = dir.Read("good.xml");
    // Half of the file's text leaves unclosed XML; the error then only has to name the path.
    const std::string cut = dir.Write("cut.xml", text.substr(0, text.size() / 2));
    ExpectError([&] { model->LoadFromXML(cut); }, {cut});
    EXPECT_TRUE(StateOf(*model) == before);
}

TEST_F(VEXAMapFileTest, ANetworkOnlyDocumentChangesOnlyTheNetwork) {
    auto source = Make({TLeads::F3, TLeads::F4, TLeads::O1, TLeads::O2}, ctBrArea, 0, kLinear);
    source->InitCenterWeights(0.7);
    // Without NameVEXA the document holds only the network part.
    const std::string path =
        Edited(Save(*source), [](pugi::xml_node root) { root.remove_attribute("NameVEXA"); });

    auto model = Make(kFourSites, ctBrArea, 0, kLinear);
    const test::ModelState before = StateOf(*model);
    // LoadFromXML takes the network's weights from such a document but keeps the model's leads,
    // kind, centres and counts.
    model->LoadFromXML(path);
    EXPECT_EQ(test::WeightsByLayer(*model), test::WeightsByLayer(*source));
    EXPECT_EQ(model->Leads().Sites(), before.Sites);
    EXPECT_EQ(model->CenterType(), ctBrArea);
    EXPECT_EQ(test::Rows(model->Centers()), before.Centres);
    EXPECT_EQ(model->NumChan(), 4);
    EXPECT_EQ(model->NumCenters(), 88);

    // FromXMLFile has no model to build from a network alone, so it refuses the file.
    ExpectError([&] { TVEXAMap::FromXMLFile(path); }, {path, "no brain model"});
}

// A network alone (a stream file, or a document without the model's part) keeps the model's
// variant, leads and centres, so it must fit them; one of another shape is refused, naming the
// file and what differs, and the model goes on as it was.
TEST_F(VEXAMapFileTest, ANetworkAloneOfAnotherShapeIsRefused) {
    struct Case {
        const char* Name;
        TArrayLeads Sites;
        TCenterType Kind;
        int Count;
        bool Linear;
        std::string Message;
    };
    const TArrayLeads fiveSites{TLeads::F3, TLeads::F4, TLeads::Cz, TLeads::O1, TLeads::O2};
    const std::vector<Case> cases = {
        {"five leads", fiveSites, ctLobe, 0, kPerceptron,
         "the electrode layers have 5 and 5 cells, but the model has 4 leads"},
        {"other centres", kFourSites, ctCluster, 30, kPerceptron,
         "the centre layers have 30 and 30 cells, but the model has 14 centres"},
        {"the linear variant", kFourSites, ctLobe, 0, kLinear,
         "the network has 5 layers, but the model is of the perceptron variant (6 layers)"},
    };

    auto model = Make(kFourSites, ctLobe, 0, kPerceptron);
    model->InitCenterWeights(0.7);
    model->Activate(test::Input(4));
    const test::ModelState before = StateOf(*model);
    const auto expectRefused = [&](const std::string& path, const std::string& message) {
        // The extension picks the reader: .net goes through LoadFromStreamFile, anything else
        // through LoadFromXML.
        const bool stream = path.ends_with(".net");
        ExpectError([&] { stream ? model->LoadFromStreamFile(path) : model->LoadFromXML(path); },
                    {path, message});
        EXPECT_TRUE(StateOf(*model) == before);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto source = Make(c.Sites, c.Kind, c.Count, c.Linear);
        const std::string net = dir.File("source.net");
        source->SaveToStreamFile(net);
        expectRefused(net, c.Message);
        // Each source is refused both as a stream file and as a network-only XML document, with
        // the same message.
        expectRefused(
            Edited(Save(*source), [](pugi::xml_node r) { r.remove_attribute("NameVEXA"); }),
            c.Message);
    }

    // A bare network of two layers fits neither variant, in either file format.
    TNeuronalNet twoLayers;
    twoLayers.AddLayer(TLayerType::InputL);
    twoLayers.AddLayer(TLayerType::OutputL);
    const std::string net = dir.File("two.net");
    twoLayers.SaveToStreamFile(net);
    expectRefused(net, "the network has 2 layers");
    twoLayers.SaveToXML(dir.File("two.xml"));
    expectRefused(dir.File("two.xml"), "the network has 2 layers");

    // What reads the network by the model's counts still works.
    model->StepContext();
    EXPECT_EQ(model->GetResistanceMatrix().size(), 14u);
    EXPECT_EQ(model->GetWeights().size(), 14u * 14u);
    model->SaveToXML(dir.File("again.xml"));
    EXPECT_EQ(TVEXAMap::FromXMLFile(dir.File("again.xml"))->Leads().Sites(), kFourSites);
}

// The loaded cluster kind rebuilds its 39 centres on the same brain map object, and the drawing
// rectangle, target voxel, colour gradient and voxel activation set before the load all survive
// it.
TEST_F(VEXAMapFileTest, LoadingKeepsTheBrainMapAndItsDrawingState) {
    auto source = Make({TLeads::O1, TLeads::O2, TLeads::Oz}, ctCluster, 39, kPerceptron);
    const std::string path = Save(*source);

    auto model = Make(kFourSites, ctLobe, 0, kLinear);
    TBrainMap& map = model->BrainMap();
    map.SetBRect(TPlane::plFrontal, {239, 0, 439, 200});
    map.SetTargetVoxel({10, 3, 20});
    map.SetColorGrad(0.25);
    map[12].SetActivation(3.5);
    model->LoadFromXML(path);
    EXPECT_EQ(&model->BrainMap(), &map);
    EXPECT_EQ(model->Centers().Count(), 39);
    EXPECT_EQ(&model->Centers().BrainMap(), &map);
    EXPECT_EQ(map.BrainRect(TPlane::plFrontal).Right, 439);
    EXPECT_EQ(map.TargetVoxel().Z, 20);
    EXPECT_EQ(map.ColorGrad(), 0.25);
    EXPECT_EQ(map[12].Activation(), 3.5);
}

// A stream file carries only the network: layers and weights are replaced, while the centres list,
// leads map and brain map remain the same objects with the same contents.
TEST_F(VEXAMapFileTest, AStreamFileReplacesOnlyTheNetworkPart) {
    auto source =
        Make({TLeads::F3, TLeads::F4, TLeads::O1, TLeads::O2}, ctStructure, 0, kPerceptron);
    source->InitCenterWeights(0.7);
    const std::string path = dir.File("model.net");
    source->SaveToStreamFile(path);

    auto model = Make(kFourSites, ctStructure, 0, kPerceptron);
    const test::ModelState before = StateOf(*model);
    const TBrainCentersList* centres = &model->Centers();
    const TLeadsMap* leads = &model->Leads();
    model->LoadFromStreamFile(path);
    EXPECT_EQ(model->LayerCount(), 6);
    EXPECT_EQ(test::WeightsByLayer(*model), test::WeightsByLayer(*source));
    EXPECT_EQ(&model->Centers(), centres);
    EXPECT_EQ(&model->Leads(), leads);
    EXPECT_EQ(&model->BrainMap(), before.Map);
    EXPECT_EQ(model->Leads().Sites(), before.Sites);
    EXPECT_EQ(test::Rows(model->Centers()), before.Centres);
    EXPECT_EQ(model->CenterType(), ctStructure);
}

}  // namespace
}  // namespace vexa

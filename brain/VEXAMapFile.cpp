// The model's own part of a model file; see VEXAMap.h for its form.
#include <memory>
#include <optional>
#include <string>

#include "brain/VEXAMap.h"
#include "neural/XmlElement.h"
#include "numerics/Error.h"

namespace vexa {

namespace {

constexpr int kLinearLayers = 5;
constexpr int kPerceptronLayers = 6;

// What a load has read and checked, waiting for the network to be taken.
struct TLoadedModelParts {
    std::unique_ptr<TLeadsMap> Leads;
    std::unique_ptr<TBrainCentersList> Centers;
};

// A network read from a file as a brain model sees it: the variant its number of layers gives
// and the cells of its electrode and centre layers.
struct TNetShape {
    bool Linear = false;
    int ElectrodesT0 = 0;
    int ElectrodesT1 = 0;
    int CentersT0 = 0;
    int CentersT1 = 0;
};

// Nothing when the number of layers is that of neither variant.
std::optional<TNetShape> ShapeOf(const TNeuronalNet& Net) {
    const int layers = Net.LayerCount();
    if (layers != kLinearLayers && layers != kPerceptronLayers) return std::nullopt;
    const bool linear = layers == kLinearLayers;
    const int centersT0 = linear ? 2 : 3;
    return TNetShape{linear, Net.Layer(1).NeuronCount(), Net.Layer(centersT0 + 2).NeuronCount(),
                     Net.Layer(centersT0).NeuronCount(), Net.Layer(centersT0 + 1).NeuronCount()};
}

std::string Cells(int first, int second) {
    return std::to_string(first) + " and " + std::to_string(second) + " cells";
}

// Why a network read from a file cannot take the place of the model's own, whose variant, leads
// and centres stay; empty when it can.
std::string Mismatch(const TVEXAMap& Model, const TNeuronalNet& Loaded) {
    const std::optional<TNetShape> shape = ShapeOf(Loaded);
    if (!shape || shape->Linear != Model.flInvMatr())
        return "the network has " + std::to_string(Loaded.LayerCount()) +
               " layers, but the model is of the " +
               (Model.flInvMatr() ? "linear variant (5 layers)" : "perceptron variant (6 layers)");
    if (shape->ElectrodesT0 != Model.NumChan() || shape->ElectrodesT1 != Model.NumChan())
        return "the electrode layers have " + Cells(shape->ElectrodesT0, shape->ElectrodesT1) +
               ", but the model has " + std::to_string(Model.NumChan()) + " leads";
    if (shape->CentersT0 != Model.NumCenters() || shape->CentersT1 != Model.NumCenters())
        return "the centre layers have " + Cells(shape->CentersT0, shape->CentersT1) +
               ", but the model has " + std::to_string(Model.NumCenters()) + " centres";
    return {};
}

}  // namespace

void TVEXAMap::CheckStreamNetwork(const TNeuronalNet& Loaded, const std::string& SourceName) const {
    const std::string mismatch = Mismatch(*this, Loaded);
    if (!mismatch.empty()) throw Error("Cannot read file " + SourceName + ": " + mismatch);
}

void TVEXAMap::SaveXMLAdditions(pugi::xml_node Root) const {
    SetXmlAttribute(Root, "NameVEXA", "VEXA");
    SetXmlAttribute(Root, "CenterType", Ord(fCenterType));
    // The number of centre units alone does not give back the voxels of this kind. A model read
    // from a file without the count was rebuilt from its number of units, which can give one
    // centre fewer than it has units; the count would not be taken back with such a list, and
    // without it the file rebuilds the same centres again.
    if (fCenterType == TCenterType::ctSome && fCenters->Count() == NumCenters())
        SetXmlAttribute(Root, "CenterCount", fCenters->CenterCount());
    pugi::xml_node leads = Root.append_child("Leads");
    SetXmlAttribute(leads, "LeadCount", NumChan());
    for (const auto& lead : fLeads->Leads()) {
        pugi::xml_node electrode = leads.append_child(std::string(lead->Name()).c_str());
        SetXmlAttribute(electrode, "Index", Ord(lead->Lead()));
    }
}

std::function<void()> TVEXAMap::ReadXMLAdditions(const TXmlElement& Root,
                                                 const TNeuronalNet& Loaded) {
    if (!Root.HasAttribute("NameVEXA") || Root.String("NameVEXA") != "VEXA") {
        if (fRequireModelFile)
            Root.Fail("the file holds no brain model (the attribute \"NameVEXA\" is not \"VEXA\")");
        // The network alone: the model's leads and centres stay, so it has to fit them.
        if (const std::string mismatch = Mismatch(*this, Loaded); !mismatch.empty())
            Root.Fail(mismatch);
        return {};
    }
    const auto centerType = Root.Ordinal<TCenterType>("CenterType", kCenterTypeCount);

    const std::optional<TNetShape> shape = ShapeOf(Loaded);
    if (!shape)
        Root.Child("Layers").Fail("a brain model has 5 layers (linear) or 6 (perceptron), not " +
                                  std::to_string(Loaded.LayerCount()));
    const bool linear = shape->Linear;
    const int centreUnits = shape->CentersT0;
    if (shape->CentersT0 != shape->CentersT1)
        Root.Child("Layers").Fail("the centre layers have " +
                                  Cells(shape->CentersT0, shape->CentersT1));

    const TXmlElement leadsNode = Root.Child("Leads");
    const int leadCount = leadsNode.Count("LeadCount");
    TArrayLeads sites;
    for (const TXmlElement& e : leadsNode.Items(leadCount, "LeadCount"))
        sites.push_back(e.Ordinal<TLeads>("Index", kLeadCount));
    if (leadCount != shape->ElectrodesT0 || leadCount != shape->ElectrodesT1)
        leadsNode.Fail("LeadCount is " + std::to_string(leadCount) + ", but the electrode layers " +
                       "have " + Cells(shape->ElectrodesT0, shape->ElectrodesT1));

    // Files of earlier versions keep no count for ctSome: rebuilt from the number of centre
    // units, the step can come out one larger and leave one centre fewer.
    int requested = centreUnits;
    bool countKept = true;
    if (centerType == TCenterType::ctSome) {
        countKept = Root.HasAttribute("CenterCount");
        if (countKept) requested = Root.Integer("CenterCount");
    }

    auto parts = std::make_shared<TLoadedModelParts>();
    parts->Leads = std::make_unique<TLeadsMap>(this, sites);
    try {
        parts->Centers = std::make_unique<TBrainCentersList>(*fBrain, centerType, requested);
    } catch (const Error& e) {
        Root.Fail(e.what());
    }
    const int centres = parts->Centers->Count();
    if (countKept ? centres != centreUnits : centres > centreUnits)
        Root.Fail("the kind of centres gives " + std::to_string(centres) +
                  " centres, but the network has " + std::to_string(centreUnits) + " centre units");

    return [this, parts, centerType, centreUnits, leadCount, linear] {
        fCenters = std::move(parts->Centers);
        fLeads = std::move(parts->Leads);
        fCenterType = centerType;
        StoreCounts(centreUnits, leadCount);
        StoreVariant(linear);
    };
}

}  // namespace vexa

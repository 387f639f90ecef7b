// The model's own part of a model file; see VEXAMap.h for its form.
#include <memory>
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

}  // namespace

void TVEXAMap::SaveXMLAdditions(pugi::xml_node Root) const {
    SetXmlAttribute(Root, "NameVEXA", "VEXA");
    SetXmlAttribute(Root, "CenterType", Ord(fCenterType));
    // The number of centre units alone does not give back the voxels of this kind.
    if (fCenterType == TCenterType::ctSome)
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
        return {};
    }
    const auto centerType = Root.Ordinal<TCenterType>("CenterType", kCenterTypeCount);

    const int layerCount = Loaded.LayerCount();
    if (layerCount != kLinearLayers && layerCount != kPerceptronLayers)
        Root.Child("Layers").Fail("a brain model has 5 layers (linear) or 6 (perceptron), not " +
                                  std::to_string(layerCount));
    const bool linear = layerCount == kLinearLayers;
    const int centersT0 = linear ? 2 : 3;
    const int electrodesT1 = centersT0 + 2;
    const int centreUnits = Loaded.Layer(3).NeuronCount();
    if (Loaded.Layer(centersT0).NeuronCount() != Loaded.Layer(centersT0 + 1).NeuronCount())
        Root.Child("Layers").Fail(
            "the centre layers have " + std::to_string(Loaded.Layer(centersT0).NeuronCount()) +
            " and " + std::to_string(Loaded.Layer(centersT0 + 1).NeuronCount()) + " cells");

    const TXmlElement leadsNode = Root.Child("Leads");
    const int leadCount = leadsNode.Count("LeadCount");
    TArrayLeads sites;
    for (const TXmlElement& e : leadsNode.Items(leadCount, "LeadCount"))
        sites.push_back(e.Ordinal<TLeads>("Index", kLeadCount));
    const int inputs = Loaded.Layer(1).NeuronCount();
    const int outputs = Loaded.Layer(electrodesT1).NeuronCount();
    if (leadCount != inputs || leadCount != outputs)
        leadsNode.Fail("LeadCount is " + std::to_string(leadCount) + ", but the electrode layers " +
                       "have " + std::to_string(inputs) + " and " + std::to_string(outputs) +
                       " cells");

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

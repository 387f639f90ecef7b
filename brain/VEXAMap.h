// The complete brain model: the brain-centre network whose input and output units are the leads
// and whose hidden units are the brain centres, with the brain map that shows them.
//
// A model is built in this order, each step needing the ones before it: leads, brain map,
// centres (from the map's voxels), network (one electrode cell per lead and one centre cell per
// centre, in list order), lead field. The lead field is [lead][centre] = 1000 / r^2, r the
// distance in mm between the centre's centre voxel and the lead's site.
//
// Model files are the network's XML document with the model's own part on the root element:
// "NameVEXA"="VEXA", "CenterType" (the kind's ordinal), for the kind ctSome also "CenterCount"
// (the requested count, which the centres are rebuilt from; a file without it rebuilds them from
// the number of centre units, and a model read from such a file is saved without it when that
// gave another number of centres), and the element "Leads"
// ("LeadCount", then one element per lead, named after its site, with the site's ordinal in
// "Index"). The lead field comes back with the network's weights; the variant is the file's
// (5 layers linear, 6 perceptron). A load reads and checks everything before anything changes.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "brain/BrainCenters.h"
#include "brain/BrainMap.h"
#include "brain/Leads.h"
#include "brain/VEXA.h"

namespace vexa {

class TVEXAMap : public TVEXA {
    struct FileTag {
        explicit FileTag() = default;
    };

  public:
    // The complete model. Owner is kept for the caller. InvMatr selects the linear variant,
    // whose pseudo-inverse exchange files go to OutputDir (the current directory while empty).
    // CenterCount selects the partition of ctCluster (30, 39 or 55) and the step of ctSome (2 ..
    // 2394); other counts of these kinds are refused.
    TVEXAMap(void* Owner, std::span<const TLeads> Electrodes, TCenterType CenterType,
             int CenterCount, bool InvMatr, std::string OutputDir = {});
    ~TVEXAMap() override;

    // A new model from a model file (one with "NameVEXA"="VEXA"), for when there is no model
    // to load into. Raises, naming the file, when it cannot be read or is no brain model.
    static std::unique_ptr<TVEXAMap> FromXMLFile(const std::string& FileName, void* Owner = nullptr,
                                                 std::string OutputDir = {});
    // Used by FromXMLFile only.
    TVEXAMap(void* Owner, FileTag);

    TBrainMap& BrainMap() const { return *fBrain; }
    TBrainCentersList& Centers() const { return *fCenters; }
    TLeadsMap& Leads() const { return *fLeads; }
    TLeadsMap& Electrodes() const { return *fLeads; }
    // The last lead of the site, or nullptr; replaced as TLeadsMap::SetLead tells.
    TLead* Lead(TLeads Index) const { return fLeads->GetLead(Index); }
    void SetLead(TLeads Index, std::unique_ptr<TLead> Lead) {
        fLeads->SetLead(Index, std::move(Lead));
    }
    TCenterType CenterType() const { return fCenterType; }

    // New leads, numbered from 0 in the order given, and the lead field computed again. The
    // network keeps its electrode cells, so a montage of another number of electrodes is
    // refused. A failure changes nothing.
    void SetMontage(std::span<const TLeads> Electrodes);

    // Lead i takes InputVec[i] (as a Single), then the forward pass; while the brain map
    // repaints, SetMap. InputVec needs an entry per lead; further entries are not read.
    void Activate(const TArray1D& InputVec);
    using TNeuronalNet::Activate;
    // Every centre paints its member voxels (the activation of its Centers T0 cell); the
    // painting waits until anyone could tell (TBrainCentersList::Draw).
    void SetMap();
    // One time step of the network, then SetMap while the brain map repaints.
    void StepContext();

    // SaveToXML writes the model file in one atomic write. LoadFromXML reads a model file into
    // this model: network, variant, centre kind, counts, leads and centres become the file's,
    // the brain map with its drawing state stays. A file without "NameVEXA", like a stream file
    // (LoadFromStreamFile), changes only the network, and is refused unless its network is of
    // this model's variant with one electrode cell per lead and one centre cell per centre. Any
    // fault raises and leaves the model as it was. All are TNeuronalNet's.

  protected:
    void SaveXMLAdditions(pugi::xml_node Root) const override;
    std::function<void()> ReadXMLAdditions(const TXmlElement& Root,
                                           const TNeuronalNet& Loaded) override;
    void CheckStreamNetwork(const TNeuronalNet& Loaded,
                            const std::string& SourceName) const override;

  private:
    // [lead][centre] for the given leads and this model's centres.
    TArray2D LeadField(const TLeadsMap& Leads) const;
    void SetBCLResistances();

    // Destroyed in reverse: the centres (which refer to the map's voxels), the map, the leads,
    // then the network.
    std::unique_ptr<TLeadsMap> fLeads;
    std::unique_ptr<TBrainMap> fBrain;
    std::unique_ptr<TBrainCentersList> fCenters;
    TCenterType fCenterType = TCenterType::ctLobe;
    // While FromXMLFile loads: a file without the model's part is refused.
    bool fRequireModelFile = false;
};

}  // namespace vexa

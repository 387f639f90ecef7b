/*
 * Builds and runs the brain model. The constructor makes the leads, the map, the centres and the
 * network in that order, then writes the lead field into the network's resistances. SetMontage
 * computes the new field before it swaps the leads. Activate checks one value per lead, feeds them
 * in, runs the forward pass and repaints while the map repaints. FromXMLFile creates an empty
 * model through the FileTag constructor and loads into it, with fRequireModelFile set only during
 * that load.
 */
#include "brain/VEXAMap.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "numerics/Error.h"
#include "numerics/Random.h"

namespace vexa {

namespace {

// The input cells take their values as Singles: one beyond the Single range would overflow.
void CheckSingle(double value) {
    // Infinite and NaN values pass; only a finite magnitude above the float maximum, such as 1e39,
    // raises.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        throw MathError("Floating point overflow");
}

}  // namespace

// fCenters is built from *fBrain, which works only because fBrain is declared, and so initialized,
// before fCenters.
TVEXAMap::TVEXAMap(void* Owner, std::span<const TLeads> Electrodes, TCenterType CenterType,
                   int CenterCount, bool InvMatr, std::string OutputDir)
    : TVEXA(Owner),
      fLeads(std::make_unique<TLeadsMap>(this, Electrodes)),
      fBrain(std::make_unique<TBrainMap>(this)),
      fCenters(std::make_unique<TBrainCentersList>(*fBrain, CenterType, CenterCount)),
      fCenterType(CenterType) {
    SetOutputDir(std::move(OutputDir));
    // The layer sizes come from the centre and lead counts, so fCenters and fLeads must exist
    // before this call.
    BuildLayers(fCenters->Count(), fLeads->Count(), InvMatr);
    // Needs the network that BuildLayers made, since the lead field is written into its weights.
    SetBCLResistances();
}

// fCenters stays null and no network is built here; the load that follows, through
// ReadXMLAdditions, sets them.
TVEXAMap::TVEXAMap(void* Owner, FileTag)
    : TVEXA(Owner),
      fLeads(std::make_unique<TLeadsMap>(this, std::span<const TLeads>())),
      fBrain(std::make_unique<TBrainMap>(this)) {}

TVEXAMap::~TVEXAMap() = default;

std::unique_ptr<TVEXAMap> TVEXAMap::FromXMLFile(const std::string& FileName, void* Owner,
                                                std::string OutputDir) {
    // Reading a model file leaves the random generator alone, though making a network reseeds
    // it.
    const RandomGenerator generator = GlobalRandom();
    auto model = std::make_unique<TVEXAMap>(Owner, FileTag());
    GlobalRandom() = generator;
    model->SetOutputDir(std::move(OutputDir));
    // Set only around LoadFromXML so that ReadXMLAdditions refuses a file without NameVEXA; if the
    // load throws, the model is destroyed with the flag still set.
    model->fRequireModelFile = true;
    model->LoadFromXML(FileName);
    model->fRequireModelFile = false;
    return model;
}

// ---- lead field ----

TArray2D TVEXAMap::LeadField(const TLeadsMap& Leads) const {
    // One row per lead, indexed by the lead's Num, each sized to the centre count; 19 leads and 30
    // centres give a 19 x 30 table.
    TArray2D r(static_cast<std::size_t>(Leads.Count()));
    for (const auto& lead : Leads.Leads()) {
        TArray1D& row = r[static_cast<std::size_t>(lead->Num())];
        row.resize(static_cast<std::size_t>(fCenters->Count()));
        const TVoxelCoord site = lead->Coord();
        for (const auto& centre : fCenters->Centers())
            row[static_cast<std::size_t>(centre->Num())] = centre->CenterVox().Resist(site);
    }
    return r;
}

void TVEXAMap::SetBCLResistances() {
    SetResistances(LeadField(*fLeads));
}

void TVEXAMap::SetMontage(std::span<const TLeads> Electrodes) {
    if (std::cmp_not_equal(Electrodes.size(), NumChan()))
        throw Error("A montage of " + std::to_string(Electrodes.size()) +
                    " electrodes cannot replace the " + std::to_string(NumChan()) +
                    " leads of the model: its network has a cell for each lead");
    auto leads = std::make_unique<TLeadsMap>(this, Electrodes);
    // Installing raises before it changes a weight, so a failure keeps the old leads too.
    SetResistances(LeadField(*leads));
    // The new leads replace the old ones only after SetResistances has succeeded.
    fLeads = std::move(leads);
}

// ---- running ----

void TVEXAMap::Activate(const TArray1D& InputVec) {
    const int leads = fLeads->Count();
    if (static_cast<int>(InputVec.size()) < leads)
        throw Error(msg::kSettingInput + std::string("1:") + std::to_string(InputVec.size()));
    // Every value is checked before the first one is fed in.
    for (int i = 0; i < leads; ++i)
        CheckSingle(InputVec[static_cast<std::size_t>(i)]);
    for (const auto& lead : fLeads->Leads())
        lead->SetInputValue(static_cast<float>(InputVec[static_cast<std::size_t>(lead->Num())]));
    TNeuronalNet::Activate();
    if (fBrain->Repainting()) SetMap();
}

void TVEXAMap::SetMap() {
    fCenters->Draw();
}

void TVEXAMap::StepContext() {
    TVEXA::StepContext();
    if (fBrain->Repainting()) SetMap();
}

}  // namespace vexa

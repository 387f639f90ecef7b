/*
 * Maps the creation dialog's list items to centre kinds, counts and cluster sizes, applies montage
 * presets to the lead ticks, and turns the ticks into an electrode list. CreateVEXAMap runs the
 * checks first, then builds and configures the model, binds its drawing, and only then changes the
 * recordings' Used flags and replaces the state's model. BindBrainDrawing is shared with model
 * loading so a loaded XML model is laid out like a new one.
 */
#include "runs/ModelCreation.h"

#include <algorithm>
#include <span>
#include <string>

#include "brain/VEXAMap.h"
#include "eeg/EEGBinArray.h"
#include "numerics/Error.h"
#include "runs/AppState.h"

namespace vexa {

namespace {

// A new model's learning coefficient and the bound for its fresh T1 centre weights.
constexpr double kNewModelCoefLearn = 0.002;
constexpr double kNewModelCenterWeights = 0.7;
// The colour gain of a new model is this over the colour scroll bar's position.
constexpr double kNewModelGainNumerator = 10.0;

// Pairs a centre type with what choosing it does to the dialog.
struct TCenterKindItem {
    TCenterType Type;
    TCenterKindChoice Choice;
};

// By item of the centre-kind list. The fixed kinds form their own number of centres (two
// hemispheres of 7 lobes, 33 structures, 44 areas; every voxel), which the count shows.
constexpr TCenterKindItem kCenterKinds[] = {
    {TCenterType::ctLobe, {14, false, false}},   {TCenterType::ctStructure, {66, false, false}},
    {TCenterType::ctBrArea, {88, false, false}}, {TCenterType::ctVoxel, {2394, false, false}},
    {TCenterType::ctCluster, {30, false, true}}, {TCenterType::ctSome, {30, true, false}},
};
constexpr int kCenterKindCount = static_cast<int>(std::size(kCenterKinds));

// Item order of the cluster-count list.
constexpr int kClusterCounts[] = {30, 39, 55};

// Only sets ticks, never clears them; with a 29-lead list, a site of ordinal 40 is skipped.
void CheckSites(std::span<const TLeads> sites, std::vector<bool>& checked) {
    for (const TLeads site : sites) {
        const auto position = static_cast<std::size_t>(Ord(site));
        if (position < checked.size()) checked[position] = true;
    }
}

}  // namespace

TCenterType CenterTypeOfItem(int item) {
    // An out-of-range item such as -1 falls back to voxels rather than failing.
    if (item < 0 || item >= kCenterKindCount) return TCenterType::ctVoxel;
    return kCenterKinds[item].Type;
}

std::optional<TCenterKindChoice> CenterKindChoiceOfItem(int item) {
    if (item < 0 || item >= kCenterKindCount) return std::nullopt;
    return kCenterKinds[item].Choice;
}

std::optional<int> ClusterCountOfItem(int item) {
    if (item < 0 || item >= static_cast<int>(std::size(kClusterCounts))) return std::nullopt;
    return kClusterCounts[item];
}

void ApplyMontagePreset(int item, std::vector<bool>& checked) {
    switch (item) {
        case 0:
            std::fill(checked.begin(), checked.end(), false);
            break;
        case 1:
            // Presets 1 and 2 add to the ticks already set; only 0 and 3 overwrite them all.
            CheckSites(Ch19_10_20System, checked);
            break;
        case 2:
            CheckSites(Ch31_10_10System, checked);
            break;
        case 3:
            std::fill(checked.begin(), checked.end(), true);
            break;
        default:
            break;
    }
}

TArrayLeads BuildElectrodeList(const std::vector<bool>& checked, const TEEGBinArray* recordings) {
    // The empty check comes first, so an empty list reports kNoChannels, not kTooFewChannels; 3
    // ticks of 10 gives kTooFewChannels.
    if (checked.empty()) throw Error(msg::kNoChannels);
    const auto ticks = std::count(checked.begin(), checked.end(), true);
    if (ticks < kMinChannels) throw Error(msg::kTooFewChannels);

    TArrayLeads electrodes;
    electrodes.reserve(static_cast<std::size_t>(ticks));
    if (!recordings) {
        // Without recordings the list holds the electrode names in ordinal order.
        if (checked.size() > static_cast<std::size_t>(kLeadCount))
            throw Error("The lead list has " + std::to_string(checked.size()) +
                        " items, but there are only " + std::to_string(kLeadCount) +
                        " electrode sites");
        for (std::size_t i = 0; i < checked.size(); ++i)
            if (checked[i]) electrodes.push_back(static_cast<TLeads>(i));
        return electrodes;
    }

    const TEEGLeadList& leads = recordings->EEGLeads();
    // Item i must be lead i of the recordings, so the sizes have to agree.
    if (checked.size() != leads.Count())
        throw Error("The lead list has " + std::to_string(checked.size()) +
                    " items, but the opened recordings have " + std::to_string(leads.Count()) +
                    " leads");
    for (std::size_t i = 0; i < checked.size(); ++i)
        if (checked[i]) electrodes.push_back(leads[i].LeadIndex());
    return electrodes;
}

std::shared_ptr<TVEXAMap> CreateVEXAMap(TAppState& state, const TCreateChoices& choices,
                                        TCanvas* canvas, int colorGainPosition, void* owner) {
    const TArrayLeads electrodes = BuildElectrodeList(choices.Checked, state.EEGArr.get());
    const TCenterType centerType = CenterTypeOfItem(choices.CenterItem);
    // The electrode checks run first, so their errors win over a count of, say, 3 centres.
    if (choices.CenterCount < kMinCenters) throw Error(msg::kTooFewCenters);
    // Item 0 gives the linear variant; any other value gives the perceptron.
    const bool invMatr = choices.InvTypeItem == 0;

    auto model = std::make_shared<TVEXAMap>(owner, electrodes, centerType, choices.CenterCount,
                                            invMatr, state.OutputDir().string());
    model->SetCoefLearn(kNewModelCoefLearn);
    model->InitCenterWeights(kNewModelCenterWeights);
    // The model is still local here, so a failure up to this point leaves the state untouched.
    BindBrainDrawing(*model, canvas, colorGainPosition);
    // Exactly the ticked channels are delivered to the model from now on; they and the model
    // change together, so a refused creation leaves the current model on its own channels.
    if (state.EEGArr) {
        TEEGLeadList& leads = state.EEGArr->EEGLeads();
        // BuildElectrodeList has already required Checked to match the lead count, so every index
        // is in range.
        for (std::size_t i = 0; i < choices.Checked.size(); ++i)
            leads[i].SetUsed(choices.Checked[i]);
    }
    // The model it replaces goes once nothing uses it.
    state.VEXAMap = model;
    return model;
}

void BindBrainDrawing(TVEXAMap& model, TCanvas* canvas, int colorGainPosition) {
    TBrainMap& map = model.BrainMap();
    map.SetCanvas(canvas);
    map.SetBRect(TPlane::plSagital, kSagitalRect);
    map.SetBRect(TPlane::plFrontal, kFrontalRect);
    map.SetBRect(TPlane::plHorizontal, kHorizontalRect);
    map.SetScaleRect(kScaleRect);
    map.SetTargetVoxel({0, 0, 0});
    // Position 5 gives a gain of 10.0 / 5 = 2.0; the double numerator keeps the division floating.
    map.SetColorGrad(kNewModelGainNumerator / colorGainPosition);
    map.Draw3D();
    // Repainting goes on only after the full Draw3D, so later changes repaint a picture already
    // drawn.
    map.SetRepainting(true);
}

}  // namespace vexa

// What the creation dialog decides, apart from its widgets: the centre kind and count each item
// of its lists stands for, the montage presets, the electrode list from the ticked leads with
// its checks, and the new model with its brain picture bound to the window's image.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "brain/BrainCenters.h"
#include "brain/Canvas.h"
#include "brain/Electrodes.h"

namespace vexa {

class TAppState;
class TEEGBinArray;
class TVEXAMap;

namespace msg {
inline constexpr const char* kNoChannels = "Количество каналов должно быть больше нуля";
inline constexpr const char* kTooFewChannels = "Слишком мало каналов";
inline constexpr const char* kTooFewCenters = "Слишком мало центров";
}  // namespace msg

// A model needs at least this many leads and centres.
inline constexpr int kMinChannels = 4;
inline constexpr int kMinCenters = 4;

// The items of the centre-kind list: "Lobes", "Structures", "Brodman Areas", "Voxels",
// "Custom Clusters", "Some Centers". Any other item gives ctVoxel.
TCenterType CenterTypeOfItem(int item);

// What picking a centre kind does to the count field and the cluster choice.
struct TCenterKindChoice {
    int Count = 0;
    bool CountEnabled = false;
    bool ClusterEnabled = false;
};
// Nothing for an item outside the list.
std::optional<TCenterKindChoice> CenterKindChoiceOfItem(int item);

// The cluster counts "30", "39", "55"; nothing for any other item.
std::optional<int> ClusterCountOfItem(int item);

// The montage presets, by item: 0 unticks every lead, 1 ticks the 10-20 montage's 19 sites,
// 2 the 10-10 montage's 31 sites, 3 every lead. The sites are positions in the list, so they
// tick exactly the montage's electrodes when the list holds the 100 electrode names; positions
// beyond a shorter list (a recording's leads) are left out. Earlier ticks stay; other items
// change nothing.
void ApplyMontagePreset(int item, std::vector<bool>& checked);

// The electrodes of a new model from the ticks of the dialog's lead list, in list order. With
// recordings open, item i is lead i of the recordings, whose electrode is taken; without, item i
// is the electrode of ordinal i. Throws kNoChannels for an empty list and kTooFewChannels for
// fewer than kMinChannels ticks. Changes no lead's Used flag.
TArrayLeads BuildElectrodeList(const std::vector<bool>& checked, const TEEGBinArray* recordings);

// The dialog's choices when "Создать" is pressed.
struct TCreateChoices {
    std::vector<bool> Checked;  // the ticks of the lead list, in list order
    int CenterItem = 4;         // centre kind
    int CenterCount = 30;       // the count field
    int InvTypeItem = 0;        // 0 linear (pseudo-inverse), 1 perceptron
};

// Builds the new model from the choices (leads from the state's recordings when open), sets its
// learning coefficient to 0.002, draws fresh T1 centre weights within 0.7, binds its picture to
// the canvas and makes it the state's current model; with recordings open, each lead's Used
// flag becomes its tick. Any failure leaves the current model and the Used flags as they were.
std::shared_ptr<TVEXAMap> CreateVEXAMap(TAppState& state, const TCreateChoices& choices,
                                        TCanvas* canvas, int colorGainPosition, void* owner);

// Where the window's brain image shows the three slices and the colour scale.
inline constexpr TRect kSagitalRect{0, 0, 240, 200};
inline constexpr TRect kFrontalRect{239, 0, 439, 200};
inline constexpr TRect kHorizontalRect{0, 199, 240, 439};
inline constexpr TRect kScaleRect{244, 201, 438, 301};

// Binds the model's brain map to the canvas in the window's layout, targets the origin, sets
// the colour gain 10 / colorGainPosition (the colour scroll bar's position), draws the whole
// picture and leaves the map repainting.
void BindBrainDrawing(TVEXAMap& model, TCanvas* canvas, int colorGainPosition);

}  // namespace vexa

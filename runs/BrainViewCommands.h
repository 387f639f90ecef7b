// What the controls around the brain picture do to the model's brain map, and the texts their
// labels show: the plane choice and slice bar that move the target point, the colour gain, a
// click that picks a voxel and names its labels, and the coordinates under the mouse.
#pragma once

#include <optional>
#include <string>

#include "brain/Electrodes.h"

namespace vexa {

class TBrainMap;
class TVoxel;

// The plane choice's items, in their order; each moves one coordinate of the target.
enum class TSlicePlaneItem { Fronthal = 0, Sagital = 1, Horisontal = 2 };

// The target with the coordinate of the chosen item set to position mm: "Fronthal" sets Y,
// "Sagital" X, "Horisontal" Z; the other two stay. Any other item leaves the target as it is.
TVoxelCoord MoveSlice(const TVoxelCoord& target, int planeItem, int position);

// The colour gain the colour scroll bar's position stands for: 64 / position.
double ColorGainOf(int position);

// What the slice bar's label shows for its position.
std::string SlicePositionText(int position);

// A coordinate as its label shows it: rounded to an integer, ties to even.
std::string RoundedCoordText(float value);

struct TCoordTexts {
    std::string X;
    std::string Y;
    std::string Z;
    friend bool operator==(const TCoordTexts&, const TCoordTexts&) = default;
};
TCoordTexts CoordTexts(const TVoxelCoord& coord);

struct TVoxelLabelTexts {
    std::string Lobe;
    std::string Structure;
    std::string BrodmanArea;
    friend bool operator==(const TVoxelLabelTexts&, const TVoxelLabelTexts&) = default;
};
TVoxelLabelTexts VoxelLabelTexts(const TVoxel& voxel);

// The slice bar moved: the three views are cleared with a white brush and the current pen, the
// target's coordinate of the chosen plane becomes position, and the picture is drawn whole.
// Returns the new target's texts.
TCoordTexts ApplySlicePosition(TBrainMap& map, int planeItem, int position);

// The colour bar moved: gain 64 / position, and the picture drawn whole.
void ApplyColorGain(TBrainMap& map, int position);

// A click on the picture: the voxel under the pixel becomes the target, the picture is drawn
// whole through it, and the labels of the voxel nearest to it are returned. A pixel outside
// the three views changes nothing and gives nothing.
std::optional<TVoxelLabelTexts> PickVoxel(TBrainMap& map, int x, int y);

// The coordinates under a pixel, the target left where it is; nothing outside the views.
std::optional<TCoordTexts> CoordTextsAt(const TBrainMap& map, int x, int y);

}  // namespace vexa

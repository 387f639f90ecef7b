/*
 * Turns the brain view's control events into brain-map calls and the texts their labels show. The
 * slice bar rewrites one coordinate of the map's target and redraws. The colour bar sets the gain
 * and redraws. Clicks and mouse moves convert a pixel through the map's own lookups and yield
 * nothing for a pixel outside its views.
 */
#include "runs/BrainViewCommands.h"

#include <charconv>

#include "brain/BrainMap.h"
#include "numerics/Rounding.h"

namespace vexa {

namespace {

std::string IntegerText(std::int64_t value) {
    // 24 characters hold any 64-bit integer with its sign, so to_chars always has room.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end.ptr);
}

}  // namespace

TVoxelCoord MoveSlice(const TVoxelCoord& target, int planeItem, int position) {
    TVoxelCoord moved = target;
    const auto mm = static_cast<float>(position);
    // An index outside the three items matches no case, and the unchanged copy is returned.
    switch (static_cast<TSlicePlaneItem>(planeItem)) {
        case TSlicePlaneItem::Fronthal:
            moved.Y = mm;
            break;
        case TSlicePlaneItem::Sagital:
            moved.X = mm;
            break;
        case TSlicePlaneItem::Horisontal:
            moved.Z = mm;
            break;
    }
    return moved;
}

double ColorGainOf(int position) {
    // For example, position 32 gives gain 2 and position 128 gives 0.5.
    return 64.0 / position;
}

std::string SlicePositionText(int position) {
    return IntegerText(position);
}

std::string RoundedCoordText(float value) {
    return IntegerText(Round(value));
}

TCoordTexts CoordTexts(const TVoxelCoord& coord) {
    return {RoundedCoordText(coord.X), RoundedCoordText(coord.Y), RoundedCoordText(coord.Z)};
}

TVoxelLabelTexts VoxelLabelTexts(const TVoxel& voxel) {
    return {std::string(voxel.LobeName()), std::string(voxel.StructureName()),
            std::string(voxel.BrodmanAreaName())};
}

TCoordTexts ApplySlicePosition(TBrainMap& map, int planeItem, int position) {
    // Without a canvas the clearing is skipped, but the target still moves and the picture is
    // still drawn.
    if (TCanvas* canvas = map.Canvas()) {
        canvas->SetBrushColor(clWhite);
        for (const TPlane plane : {TPlane::plSagital, TPlane::plFrontal, TPlane::plHorizontal})
            canvas->Rectangle(map.BrainRect(plane));
    }
    // The new target is read back from the map, so the returned texts show what the map actually
    // holds.
    map.SetTargetVoxel(MoveSlice(map.TargetVoxel(), planeItem, position));
    map.Draw3D();
    return CoordTexts(map.TargetVoxel());
}

void ApplyColorGain(TBrainMap& map, int position) {
    map.SetColorGrad(ColorGainOf(position));
    map.Draw3D();
}

std::optional<TVoxelLabelTexts> PickVoxel(TBrainMap& map, int x, int y) {
    const std::optional<TVoxelCoord> target = map.Point2Target(x, y);
    // When the pixel maps to no target, the map is neither searched nor redrawn.
    if (!target) return std::nullopt;
    const TVoxel& voxel = map.Search(target->X, target->Y, target->Z);
    // The map is drawn after Search, so the picture reflects whatever Search changed.
    map.Draw3D();
    return VoxelLabelTexts(voxel);
}

std::optional<TCoordTexts> CoordTextsAt(const TBrainMap& map, int x, int y) {
    const std::optional<TVoxelCoord> coord = map.Point2Coord(x, y);
    if (!coord) return std::nullopt;
    return CoordTexts(*coord);
}

}  // namespace vexa

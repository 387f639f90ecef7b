/*
 * Keeps the kVoxelCount voxels of one model's map and holds back a grouped activation setting
 * until Flush writes and paints it. It also answers geometric queries: the voxel nearest a point,
 * the voxel under a slice pixel, and rows of distances and lead-field values.
 */
#include "brain/BrainMap.h"

#include <algorithm>
#include <utility>

#include "brain/SliceGeometry.h"

namespace vexa {

TBrainMap::TBrainMap(TVEXAMap* owner) : fOwner(owner) {
    // The reservation keeps every voxel at one address, which centres and held settings store as
    // pointers; each voxel gets its atlas row and this map.
    fVoxels.reserve(kVoxelCount);
    for (int row = 0; row < kVoxelCount; ++row)
        fVoxels.emplace_back(row, this);
}

TBrainMap::~TBrainMap() {
    // Flush runs while the voxels and the canvas pointer are still valid; clearing the link
    // afterwards makes centre lists that outlive the map raise instead of reaching freed voxels.
    Flush();
    fLink->Map = nullptr;
}

void TBrainMap::SetActivations(std::span<const TVoxelGroup> groups,
                               std::span<const double> values) {
    // A setting counts as the same only when the group span has the same address and length; then
    // only the values are copied over the held ones and nothing repaints.
    if (groups.data() != fHeldGroups.data() || groups.size() != fHeldGroups.size()) {
        Flush();
        fHeldValues.resize(groups.size());
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (TVoxel* voxel : groups[g])
                voxel->fHeldActivation = &fHeldValues[g];
        fHeldGroups = groups;
        // The canvas is told only when a new setting starts, so it can flush it before its next
        // drawing or pixel read.
        if (fBrainCanvas != nullptr) fBrainCanvas->FlushFirst(*this);
    }
    std::copy(values.begin(), values.end(), fHeldValues.begin());
}

void TBrainMap::Flush() {
    if (fHeldGroups.empty()) return;
    // The held groups are emptied first, so Forget and the stores run with nothing held, and a
    // nested Flush returns at once.
    const std::span<const TVoxelGroup> groups = std::exchange(fHeldGroups, {});
    if (fBrainCanvas != nullptr) fBrainCanvas->Forget(*this);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (TVoxel* voxel : groups[g]) {
            voxel->fHeldActivation = nullptr;
            voxel->Store(fHeldValues[g]);
        }
}

void TBrainMap::SetRepainting(bool value) {
    fRepainting = value;
    for (TVoxel& voxel : fVoxels)
        voxel.SetRepainting(value);
}

void TBrainMap::SetColorGrad(double value) {
    Flush();
    fColorGrad = value;
    for (const TVoxel& voxel : fVoxels)
        Draw3D(voxel);
}

const TVoxel& TBrainMap::Search(float x, float y, float z) const {
    const TVoxelCoord point{x, y, z};
    std::size_t best = 0;
    double bestDist = Dist(fVoxels[0].Coord(), point);
    for (std::size_t i = 1; i < fVoxels.size(); ++i) {
        const double d = Dist(fVoxels[i].Coord(), point);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return fVoxels[best];
}

std::optional<TVoxelCoord> TBrainMap::Point2Coord(int x, int y) const {
    std::optional<TPlane> view;
    // Each containing plane overwrites the one before, which gives the override order where views
    // overlap.
    for (const TPlane plane : {TPlane::plFrontal, TPlane::plSagital, TPlane::plHorizontal})
        if (BrainRect(plane).Contains(x, y)) view = plane;
    if (!view) return std::nullopt;

    const TPixel centre = ViewCentre(BrainRect(*view));
    const auto across = static_cast<float>(x - centre.X);
    // Pixel rows count downward, so a pixel above the view centre gives a positive up value: with
    // centre (100, 80), pixel (110, 70) gives across 10 and up 10, and the frontal view then
    // searches at (10, target Y, 10).
    const auto up = static_cast<float>(centre.Y - y);
    const TVoxelCoord& t = fTargetVoxel;
    switch (*view) {
        case TPlane::plFrontal:
            return Search(across, t.Y, up).Coord();
        case TPlane::plSagital:
            return Search(t.X, across, up).Coord();
        case TPlane::plHorizontal:
            break;
    }
    return Search(across, up, t.Z).Coord();
}

std::optional<TVoxelCoord> TBrainMap::Point2Target(int x, int y) {
    const std::optional<TVoxelCoord> coord = Point2Coord(x, y);
    if (coord) SetTargetVoxel(*coord);
    return coord;
}

TArray2D TBrainMap::GetDists() const {
    TArray2D dists;
    dists.reserve(fVoxels.size());
    for (int a = 0; a < Count(); ++a)
        dists.push_back(GetDistRow(a));
    return dists;
}

TArray1D TBrainMap::GetDistRow(int a) const {
    // at raises std::out_of_range for a row outside the map.
    const TVoxelCoord from = fVoxels.at(static_cast<std::size_t>(a)).Coord();
    TArray1D row;
    row.reserve(fVoxels.size());
    for (const TVoxel& voxel : fVoxels)
        row.push_back(Dist(from, voxel.Coord()));
    return row;
}

TArray1D TBrainMap::GetRes(float x, float y, float z) const {
    TArray1D res;
    res.reserve(fVoxels.size());
    for (const TVoxel& voxel : fVoxels)
        res.push_back(voxel.Resist(x, y, z));
    return res;
}

}  // namespace vexa

// The brain map of one model: its 2394 atlas voxels and the picture they make, three orthogonal
// slices (frontal, sagittal, horizontal) through a target point at one pixel per millimetre,
// with a colour scale beside them. It also turns a pixel of a slice back into atlas coordinates
// and gives the voxel-to-voxel distances.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "brain/Canvas.h"
#include "brain/Electrodes.h"
#include "brain/Voxel.h"
#include "numerics/Types.h"

namespace vexa {

class TBrainMap;
class TVEXAMap;

// The map as what refers to its voxels from outside sees it: the map while it lives, nullptr once
// it is gone. A centre list made from the map holds this, not the map's address.
struct TBrainMapLink {
    TBrainMap* Map;
};

// The view rectangle of each slice, indexed by the plane's ordinal.
using TBrainRects = std::array<TRect, kPlaneCount>;

// Voxels of a map that take one value together (the members of a brain centre).
using TVoxelGroup = std::span<TVoxel* const>;

// A setting of many voxels at once can be held back (SetActivations): a model sets its centres'
// values after every vector of a run, while the picture is looked at far less often. The voxels
// show the setting's values at once; its painting waits until anyone could tell. It waits on the
// canvas, which has it done before anything is drawn there or the pixels are read
// (TCanvas::FlushFirst), and the map has it done before it changes what the painting would use:
// the canvas, the views, the target, the gain, a voxel's repainting, position or value. Done
// then, it paints what painting at once would have left: a later setting of the same groups
// covers every square of an earlier one, and whatever is drawn in between has it done first.
class TBrainMap final {
  public:
    // Voxel i is atlas row i, labelled from the atlas, not repainting; the target is the
    // origin, the gain 0.5, no canvas and every rectangle empty.
    explicit TBrainMap(TVEXAMap* owner = nullptr);
    // A held setting is painted, on the canvas if it is still there; the link learns that the
    // map is gone.
    ~TBrainMap();
    // The voxels point back at their map, so a map stays where it was made.
    TBrainMap(const TBrainMap&) = delete;
    TBrainMap& operator=(const TBrainMap&) = delete;

    // The model the map belongs to; not owned.
    TVEXAMap* Owner() const { return fOwner; }
    std::shared_ptr<const TBrainMapLink> Link() const { return fLink; }

    int Count() const { return static_cast<int>(fVoxels.size()); }
    TVoxel& operator[](int index) { return fVoxels[static_cast<std::size_t>(index)]; }
    const TVoxel& operator[](int index) const { return fVoxels[static_cast<std::size_t>(index)]; }
    std::span<TVoxel> Voxels() { return fVoxels; }
    std::span<const TVoxel> Voxels() const { return fVoxels; }

    // Not owned; nullptr (the start) makes every drawing operation draw nothing.
    TCanvas* Canvas() const { return fBrainCanvas; }
    void SetCanvas(TCanvas* canvas) {
        Flush();
        fBrainCanvas = canvas;
    }

    TRect BrainRect(TPlane plane) const {
        return fBrainRects[static_cast<std::size_t>(Ord(plane))];
    }
    void SetBRect(TPlane plane, const TRect& rect) {
        Flush();
        fBrainRects[static_cast<std::size_t>(Ord(plane))] = rect;
    }
    TRect ScaleRect() const { return fScaleRect; }
    void SetScaleRect(const TRect& rect) { fScaleRect = rect; }

    // Its Y chooses the frontal slice, its X the sagittal one, its Z the horizontal one.
    TVoxelCoord TargetVoxel() const { return fTargetVoxel; }
    void SetTargetVoxel(const TVoxelCoord& target) {
        Flush();
        fTargetVoxel = target;
    }

    bool Repainting() const { return fRepainting; }
    // The map's flag and every voxel's: while on, writing a voxel's activation repaints it in
    // the three slices at once. Draws nothing.
    void SetRepainting(bool value);

    double ColorGrad() const { return fColorGrad; }
    // Stores the gain and repaints every voxel; frames, scale and cross-hairs are left as they
    // are, so callers follow it with Draw3D.
    void SetColorGrad(double value);

    TPlane LastPlane() const { return fLastPlane; }
    int LastLevel() const { return fLastLevel; }

    // The whole picture: the three views cleared inside black frames, the colour scale, every
    // voxel in its three slices, and dash-dot cross-hairs through the target.
    void Draw3D();
    // The colour bar with seven labelled ticks at the activations whose colours they mark.
    void DrawScale();
    // One view alone, at the given level: frame and voxels, no scale, no cross-hairs.
    void Draw(TPlane plane, int level);

    // A voxel in one slice: an 8 x 8 square in its colour, only if its coordinate across the
    // slice lies strictly within 4 mm of the level.
    void DrawPlane(const TVoxel& voxel, TPlane plane, int level);
    // A voxel in the three slices through the target; what a repainting voxel asks for when
    // its activation changes.
    void Draw3D(const TVoxel& voxel);

    // Every voxel of groups[g] takes values[g], group after group, as writing them one by one
    // would (TVoxel::SetActivation), and the painting is held back (see above). A held setting
    // of other groups is done first; one of the same groups is replaced. The groups stay alive
    // and unchanged until the setting is done (Flush).
    void SetActivations(std::span<const TVoxelGroup> groups, std::span<const double> values);
    // A held setting written and painted now.
    void Flush();

    // The voxel whose centre is nearest to the point (mm); of equally near voxels the one
    // with the lowest number.
    const TVoxel& Search(float x, float y, float z) const;
    // The centre of the voxel under a pixel: the pixel gives the two coordinates of its view,
    // the target the third. Where views overlap, the sagittal view wins over the frontal one
    // and the horizontal one over both. No coordinate for a pixel outside all three views.
    std::optional<TVoxelCoord> Point2Coord(int x, int y) const;
    // As Point2Coord, and the found coordinate becomes the target; a pixel outside the views
    // leaves the target where it was.
    std::optional<TVoxelCoord> Point2Target(int x, int y);

    // Count x Count distances in mm between voxel centres.
    TArray2D GetDists() const;
    // Row a of GetDists: the distances from voxel a to every voxel, in voxel order.
    TArray1D GetDistRow(int a) const;
    // Each voxel's lead-field value at the point.
    TArray1D GetRes(float x, float y, float z) const;
    TArray1D GetRes(const TVoxelCoord& coord) const { return GetRes(coord.X, coord.Y, coord.Z); }

  private:
    // The canvas tells the map when it goes.
    friend class TCanvas;

    // A voxel's colour as pen and brush, then its square in one slice.
    void UseVoxelColour(TColor colour);
    void DrawSquare(const TVoxelCoord& coord, TPlane plane, int level);
    void DrawCrossHairs();
    // Its pixels are gone; a held setting keeps its values and paints nothing.
    void CanvasGone() { fBrainCanvas = nullptr; }

    TVEXAMap* fOwner;
    std::shared_ptr<TBrainMapLink> fLink = std::make_shared<TBrainMapLink>(TBrainMapLink{this});
    bool fRepainting = false;
    TVoxelCoord fTargetVoxel{};
    TCanvas* fBrainCanvas = nullptr;
    TBrainRects fBrainRects{};
    TRect fScaleRect{};
    double fColorGrad = 0.5;
    TPlane fLastPlane = TPlane::plFrontal;
    int fLastLevel = 0;
    std::vector<TVoxel> fVoxels;
    // The setting held back: its groups, empty when none, and one value per group, which the
    // groups' voxels read until it is done.
    std::span<const TVoxelGroup> fHeldGroups;
    std::vector<double> fHeldValues;
};

}  // namespace vexa

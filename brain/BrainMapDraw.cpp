// The brain picture: slice views, voxel squares, the colour scale and the cross-hairs.
#include <algorithm>
#include <cmath>
#include <string>

#include "brain/BrainMap.h"
#include "brain/ColorScale.h"
#include "brain/SliceGeometry.h"
#include "numerics/ColorTemp.h"
#include "numerics/NumberText.h"
#include "numerics/Rounding.h"

namespace vexa {

namespace {

constexpr TColor kScaleBackground = 0xFAFAFA;
constexpr int kVoxelHalf = 4;       // a voxel is an 8 x 8 square around its centre
constexpr double kSliceHalf = 4.0;  // mm either side of the level, exclusive
constexpr int kScaleFontSize = 6;
constexpr int kUpperLabelOffset = 22;
constexpr int kLowerLabelOffset = 14;
constexpr int kTickLength = 5;

// Round for pixels and levels; a far-off target stays far off instead of wrapping around.
int RoundToInt(double value) {
    constexpr double kLimit = 1 << 30;
    return static_cast<int>(Round(std::clamp(value, -kLimit, kLimit)));
}

bool InSlice(const TVoxelCoord& coord, TPlane plane, int level) {
    return std::abs(static_cast<double>(SliceCoord(coord, plane)) - level) < kSliceHalf;
}

}  // namespace

void TBrainMap::DrawPlane(const TVoxel& voxel, TPlane plane, int level) {
    if (fBrainCanvas == nullptr) return;
    UseVoxelColour(ActivationColor(voxel.Activation(), fColorGrad));
    DrawSquare(voxel.Coord(), plane, level);
}

// The pen and brush change even for a voxel outside the slice; whoever draws next with the
// current pen sees that colour.
void TBrainMap::UseVoxelColour(TColor colour) {
    fBrainCanvas->SetBrushColor(colour);
    fBrainCanvas->SetPen({colour, TPenStyle::psSolid, TPenMode::pmCopy, 1});
}

void TBrainMap::DrawSquare(const TVoxelCoord& coord, TPlane plane, int level) {
    if (!InSlice(coord, plane, level)) return;
    const TPixel centre = ViewCentre(BrainRect(plane));
    const int x = centre.X + RoundToInt(AcrossCoord(coord, plane));
    const int y = centre.Y - RoundToInt(UpCoord(coord, plane));
    fBrainCanvas->Rectangle({x - kVoxelHalf, y - kVoxelHalf, x + kVoxelHalf, y + kVoxelHalf});
}

void TBrainMap::Draw3D(const TVoxel& voxel) {
    if (fBrainCanvas == nullptr) return;
    // One colour for the three slices: the logistic is the costly part of a voxel.
    UseVoxelColour(ActivationColor(voxel.Activation(), fColorGrad));
    const TVoxelCoord coord = voxel.Coord();
    DrawSquare(coord, TPlane::plFrontal, RoundToInt(fTargetVoxel.Y));
    DrawSquare(coord, TPlane::plSagital, RoundToInt(fTargetVoxel.X));
    DrawSquare(coord, TPlane::plHorizontal, RoundToInt(fTargetVoxel.Z));
}

void TBrainMap::Draw3D() {
    if (fBrainCanvas == nullptr) return;
    TCanvas& canvas = *fBrainCanvas;
    canvas.SetPen({clBlack, TPenStyle::psSolid, TPenMode::pmCopy, 1});
    canvas.SetBrushColor(clWhite);
    for (const TPlane plane : {TPlane::plSagital, TPlane::plFrontal, TPlane::plHorizontal})
        canvas.Rectangle(BrainRect(plane));

    DrawScale();
    for (const TVoxel& voxel : fVoxels)
        Draw3D(voxel);
    DrawCrossHairs();
}

void TBrainMap::DrawCrossHairs() {
    TCanvas& canvas = *fBrainCanvas;
    canvas.SetPen({clBlack, TPenStyle::psDashDot, TPenMode::pmMask, 1});
    canvas.SetBrushColor(clWhite);
    for (const TPlane plane : {TPlane::plFrontal, TPlane::plSagital, TPlane::plHorizontal}) {
        const TRect rect = BrainRect(plane);
        const TPixel centre = ViewCentre(rect);
        const int x = centre.X + RoundToInt(AcrossCoord(fTargetVoxel, plane));
        canvas.MoveTo(x, rect.Top);
        canvas.LineTo(x, rect.Bottom);
        const int y = centre.Y - RoundToInt(UpCoord(fTargetVoxel, plane));
        canvas.MoveTo(rect.Left, y);
        canvas.LineTo(rect.Right, y);
    }
}

void TBrainMap::DrawScale() {
    if (fBrainCanvas == nullptr) return;
    TCanvas& canvas = *fBrainCanvas;
    const int left = fScaleRect.Left;
    const int top = fScaleRect.Top;
    const int width = fScaleRect.Width();
    const int height = fScaleRect.Height();
    const int mid = top + height / 2;

    canvas.SetBrushColor(kScaleBackground);
    canvas.FillRect(fScaleRect);

    // One column more than the width: the last one lies on the rectangle's right edge.
    for (int x = 0; x <= width; ++x) {
        canvas.SetPenColor(ColorTemp(width > 0 ? static_cast<double>(x) / width : 0.0));
        canvas.MoveTo(left + x, mid);
        canvas.LineTo(left + x, top + height);
    }

    canvas.SetPenColor(clBlack);
    const int range = ScaleRange(fColorGrad);
    const double step = range / 3.0;
    canvas.SetFontSize(kScaleFontSize);
    const int lastTick = RoundToInt(range / step);
    const char separator = DecimalSeparator();
    bool upperRow = true;
    for (int k = -lastTick; k <= lastTick; ++k) {
        // The tick stands where the bar has the colour of its activation.
        const double value = k * step;
        const int xk = left + RoundToInt(width * Logistic(value * fColorGrad));

        const std::string label = ScaleLabel(value, separator);
        const int labelTop = mid - (upperRow ? kUpperLabelOffset : kLowerLabelOffset);
        upperRow = !upperRow;
        canvas.TextOut(xk - canvas.TextExtent(label).Width / 2, labelTop, label);

        canvas.MoveTo(xk, mid - kTickLength);
        canvas.LineTo(xk, mid);
    }
}

void TBrainMap::Draw(TPlane plane, int level) {
    if (fBrainCanvas == nullptr) return;
    TCanvas& canvas = *fBrainCanvas;
    canvas.SetBrushColor(clWhite);
    canvas.SetPenColor(clBlack);
    canvas.Rectangle(BrainRect(plane));

    fLastPlane = plane;
    fLastLevel = level;
    for (const TVoxel& voxel : fVoxels)
        if (InSlice(voxel.Coord(), plane, level)) DrawPlane(voxel, plane, level);
}

}  // namespace vexa

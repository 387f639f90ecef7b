// How the three slice views sit in the head frame: which coordinates run across and up each
// view, which one chooses the slice, and the pixel that shows coordinate 0 on both axes.
#pragma once

#include "brain/BrainAtlas.h"
#include "brain/Canvas.h"
#include "brain/Electrodes.h"

namespace vexa {

struct TPixel {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPixel&, const TPixel&) = default;
};

// (Left + Width div 2, Top + Height div 2), div truncating toward zero.
inline TPixel ViewCentre(const TRect& rect) {
    return {rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2};
}

// The coordinate that runs to the right in the view.
inline float AcrossCoord(const TVoxelCoord& c, TPlane plane) {
    return plane == TPlane::plSagital ? c.Y : c.X;
}

// The coordinate that runs up the view (screen y grows downwards).
inline float UpCoord(const TVoxelCoord& c, TPlane plane) {
    return plane == TPlane::plHorizontal ? c.Y : c.Z;
}

// The coordinate across the slice, which the level is compared with.
inline float SliceCoord(const TVoxelCoord& c, TPlane plane) {
    switch (plane) {
        case TPlane::plFrontal:
            return c.Y;
        case TPlane::plSagital:
            return c.X;
        case TPlane::plHorizontal:
            break;
    }
    return c.Z;
}

}  // namespace vexa

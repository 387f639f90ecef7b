// The raster canvas the brain slices are drawn on: a pen, a brush and a font size as state,
// and the handful of operations the slice view needs. Coordinates are pixels; a rectangle's
// Right and Bottom lie outside it, and a line's end point is not drawn. The program and the
// pixel tests draw on a QImage (app/canvas); the model never depends on Qt.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

// A colour word $00BBGGRR: red in the lowest byte.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    bool Contains(std::int32_t x, std::int32_t y) const {
        return Left <= x && x < Right && Top <= y && y < Bottom;
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum class TPenStyle { psSolid, psDashDot };
// Copy paints the pen colour; Mask leaves pen AND screen.
enum class TPenMode { pmCopy, pmMask };

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = TPenStyle::psSolid;
    TPenMode Mode = TPenMode::pmCopy;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
};

struct TTextExtent {
    int Width = 0;
    int Height = 0;
};

class TCanvas {
  public:
    virtual ~TCanvas() = default;

    TPen Pen;
    TBrush Brush;
    int FontSize = 8;  // points
    TColor FontColor = clBlack;

    // Filled with the brush and outlined with the pen; covers Left .. Right-1, Top .. Bottom-1.
    virtual void Rectangle(const TRect& rect) = 0;
    // Filled with the brush, no outline.
    virtual void FillRect(const TRect& rect) = 0;
    void MoveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
    }
    // Draws from the pen position to (x, y), the end point excluded, and moves the pen there.
    virtual void LineTo(int x, int y) = 0;
    // Text with its top-left corner at (x, y), on the brush colour.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    virtual TTextExtent TextExtent(std::string_view text) = 0;

  protected:
    int penX_ = 0;
    int penY_ = 0;
};

}  // namespace vexa

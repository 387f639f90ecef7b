// The raster canvas the brain slices are drawn on: a pen, a brush and a font size as state,
// and the handful of operations the slice view needs. Coordinates are pixels; a rectangle's
// Right and Bottom lie outside it, and a line's end point is not drawn. The program and the
// pixel tests draw on a QImage (app/canvas); the model never depends on Qt.
//
// A painter may put painting off while nobody looks (DeferPainting): the canvas holds the
// painter until it is settled, and everyone who reads the pixels or draws settles it first, so
// what can be seen is always what painting at once would have given.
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
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
};

struct TTextExtent {
    int Width = 0;
    int Height = 0;
};

// Painting that a painter put off (a brain map holds back the values a run writes into its
// voxels after every vector): the canvas has it done before anyone else reads its pixels or draws
// on it.
class TDeferredPainter {
  public:
    // Does the put-off painting now, exactly as painting at once would have.
    virtual void PaintDeferred() = 0;
    // The canvas is going away: nothing more is painted on it.
    virtual void CanvasGone() = 0;

  protected:
    ~TDeferredPainter() = default;
};

class TCanvas {
  public:
    TCanvas() = default;
    // Holds a painter's put-off work, which belongs to this canvas alone.
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    virtual ~TCanvas();

    // The painter's painting waits until the canvas is next settled. Another painter's waiting
    // painting is done first, so paintings land in the order they were asked for.
    void DeferPainting(TDeferredPainter& painter);
    // The painter did its put-off painting by itself: the canvas no longer holds it.
    void Withdraw(const TDeferredPainter& painter) {
        if (deferred_ == &painter) deferred_ = nullptr;
    }
    // Does the painting put off so far, so that the pixels, the pen and the brush are what
    // painting at once would have left. Whoever reads the pixels, sets the pen or brush or
    // draws, other than the deferring painter itself, settles the canvas first.
    void Settle() {
        if (deferred_ != nullptr) PaintDeferred();
    }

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

  private:
    void PaintDeferred();

    TDeferredPainter* deferred_ = nullptr;
};

}  // namespace vexa

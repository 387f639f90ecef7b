// The raster canvas the brain slices are drawn on: a pen, a brush and a font size as state,
// and the handful of operations the slice view needs. Coordinates are pixels; a rectangle's
// Right and Bottom lie outside it, and a line's end point is not drawn. The program and the
// pixel tests draw on a QImage (app/canvas); the model never depends on Qt.
//
// A brain map may hold the painting of a setting back (TBrainMap::SetActivations) and leave it
// waiting on its canvas. Every drawing operation and every change of the pen, the brush or the
// font has the waiting painting done first, and so does whoever hands the pixels out, so what
// is drawn and seen is always what painting at once would have given.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

class TBrainMap;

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

class TCanvas {
  public:
    TCanvas() = default;
    // A map's waiting painting belongs to this canvas alone.
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    // A map still waiting keeps its setting and loses the canvas.
    virtual ~TCanvas();

    // The map's held painting waits until the canvas is next used. Another map's waiting
    // painting is done first, so settings land in the order they were made.
    void FlushFirst(TBrainMap& map);
    // The map painted by itself, or leaves the canvas: nothing of it waits any more.
    void Forget(const TBrainMap& map) {
        if (waiting_ == &map) waiting_ = nullptr;
    }
    // The waiting painting done now: pixels, pen and brush are what painting at once would have
    // left.
    void Flush() {
        if (waiting_ != nullptr) FlushWaiting();
    }

    void SetPen(const TPen& pen) {
        Flush();
        pen_ = pen;
    }
    void SetPenColor(TColor colour) {
        Flush();
        pen_.Color = colour;
    }
    void SetBrushColor(TColor colour) {
        Flush();
        brush_.Color = colour;
    }
    void SetFontSize(int points) {
        Flush();
        fontSize_ = points;
    }

    // Filled with the brush and outlined with the pen; covers Left .. Right-1, Top .. Bottom-1.
    void Rectangle(const TRect& rect) {
        Flush();
        PaintRectangle(rect);
    }
    // Filled with the brush, no outline.
    void FillRect(const TRect& rect) {
        Flush();
        PaintFill(rect);
    }
    void MoveTo(int x, int y) {
        Flush();
        penX_ = x;
        penY_ = y;
    }
    // Draws from the pen position to (x, y), the end point excluded, and moves the pen there.
    void LineTo(int x, int y) {
        Flush();
        PaintLine(penX_, penY_, x, y);
        penX_ = x;
        penY_ = y;
    }
    // Text with its top-left corner at (x, y), on the brush colour.
    void TextOut(int x, int y, std::string_view text) {
        Flush();
        PaintText(x, y, text);
    }
    // The size of the text in the current font.
    virtual TTextExtent TextExtent(std::string_view text) = 0;

  protected:
    const TPen& Pen() const { return pen_; }
    const TBrush& Brush() const { return brush_; }
    int FontSize() const { return fontSize_; }  // points

    // What the operations above draw, once nothing waits.
    virtual void PaintRectangle(const TRect& rect) = 0;
    virtual void PaintFill(const TRect& rect) = 0;
    virtual void PaintLine(int fromX, int fromY, int toX, int toY) = 0;
    virtual void PaintText(int x, int y, std::string_view text) = 0;

  private:
    void FlushWaiting();

    TPen pen_;
    TBrush brush_;
    int fontSize_ = 8;
    int penX_ = 0;
    int penY_ = 0;
    TBrainMap* waiting_ = nullptr;
};

}  // namespace vexa

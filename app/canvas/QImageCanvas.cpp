/*
 * Draws the canvas's rectangles, fills, lines and text into a QImage the caller owns. Plot sets
 * single clipped pixels and applies the mask pen mode. FillSpan writes clipped runs of one colour,
 * and the Paint overrides build on those two. Only text goes through QPainter, in the font Font
 * derives from the canvas's point size.
 */
#include "app/canvas/QImageCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace vexa {

namespace {

// Dash-dot as a cosmetic pen draws it: 9 on, 6 off, 3 on, 6 off.
constexpr int kDashDotPattern[] = {9, 6, 3, 6};
// The sum of the pattern, so a phase wraps back to its start after one on-off-on-off cycle.
constexpr int kDashDotPeriod = 24;

constexpr TColor kTextColour = clBlack;

// Phases 0..8 are on, 9..14 off, 15..17 on and 18..23 off; for example phase 30 wraps to 6 (on)
// and phase 40 wraps to 16 (on).
bool DashDotOn(int phase) {
    int p = phase % kDashDotPeriod;
    for (int i = 0; i < 4; ++i) {
        if (p < kDashDotPattern[i]) return i % 2 == 0;
        p -= kDashDotPattern[i];
    }
    return false;
}

}  // namespace

// Only the pointer is kept. A converted image replaces the caller's one in place, so the caller's
// image is what gets drawn on.
QImageCanvas::QImageCanvas(QImage* image) : image_(image) {
    // Spans are written straight into 32-bit scanlines.
    if (image_->format() != QImage::Format_RGB32)
        *image_ = image_->convertToFormat(QImage::Format_RGB32);
}

// TColor holds red in the low byte and blue in bits 16..23, so $000000FF becomes qRgb(255, 0, 0);
// any top byte is dropped.
QRgb QImageCanvas::ToQRgb(TColor colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

TColor QImageCanvas::FromQRgb(QRgb rgb) {
    return static_cast<TColor>(qRed(rgb)) | (static_cast<TColor>(qGreen(rgb)) << 8) |
           (static_cast<TColor>(qBlue(rgb)) << 16);
}

void QImageCanvas::Plot(int x, int y, TColor colour, TPenMode mode) {
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return;
    // pmMask ANDs the pen colour with the pixel already there, so only bits set in both survive;
    // every other mode overwrites.
    if (mode == TPenMode::pmMask) colour &= FromQRgb(image_->pixel(x, y));
    image_->setPixel(x, y, ToQRgb(colour));
}

void QImageCanvas::FillSpan(int left, int top, int right, int bottom, TColor colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image_->width());
    bottom = std::min(bottom, image_->height());
    if (left >= right) return;
    const QRgb rgb = ToQRgb(colour);
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
        std::fill(line + left, line + right, rgb);
    }
}

void QImageCanvas::PaintFill(const TRect& rect) {
    FillSpan(rect.Left, rect.Top, rect.Right, rect.Bottom, Brush().Color);
}

void QImageCanvas::PaintRectangle(const TRect& rect) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
    PaintFill(rect);
    // The outline lies inside the rectangle, Pen().Width pixels thick.
    const TPen& pen = Pen();
    // A width of zero or less still draws a one-pixel outline.
    const int w = std::max(pen.Width, 1);
    const int l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
    // In copy mode, four clipped bands make the outline: with width 3, a 10x10 rectangle gets rows
    // t..t+2 and b-3..b-1 and the same columns. The corners are written twice.
    if (pen.Mode == TPenMode::pmCopy) {
        FillSpan(l, t, r, std::min(t + w, b), pen.Color);
        FillSpan(l, std::max(b - w, t), r, b, pen.Color);
        FillSpan(l, t, std::min(l + w, r), b, pen.Color);
        FillSpan(std::max(r - w, l), t, r, b, pen.Color);
        return;
    }
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if (x < l + w || x >= r - w || y < t + w || y >= b - w) Plot(x, y, pen.Color, pen.Mode);
}

void QImageCanvas::PaintLine(int fromX, int fromY, int x, int y) {
    // Bresenham, the end point excluded.
    const TPen& pen = Pen();
    int x0 = fromX, y0 = fromY;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    // The dash pattern restarts with every line, so consecutive segments do not carry each other's
    // dashes on.
    dashPhase_ = 0;
    while (x0 != x || y0 != y) {
        const bool on = pen.Style == TPenStyle::psSolid || DashDotOn(dashPhase_);
        if (on) {
            // The square pen is centred on the point and leans down-right on even widths: width 4
            // gives half 1 and offsets -1..2.
            const int half = (std::max(pen.Width, 1) - 1) / 2;
            for (int oy = -half; oy < std::max(pen.Width, 1) - half; ++oy)
                for (int ox = -half; ox < std::max(pen.Width, 1) - half; ++ox)
                    Plot(x0 + ox, y0 + oy, pen.Color, pen.Mode);
        }
        ++dashPhase_;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

QFont QImageCanvas::Font() const {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Points at the 96 dpi the layout was made for.
    font.setPixelSize(std::max(1, (FontSize() * 96 + 36) / 72));
    return font;
}

TTextExtent QImageCanvas::TextExtent(std::string_view text) {
    const QFontMetrics metrics(Font());
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {metrics.horizontalAdvance(s), metrics.height()};
}

void QImageCanvas::PaintText(int x, int y, std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const TTextExtent extent = TextExtent(text);
    QPainter painter(image_);
    painter.setFont(Font());
    // The background box has the text's measured extent in the brush colour; the text itself is
    // always kTextColour, whatever the pen.
    painter.fillRect(x, y, extent.Width, extent.Height, QColor::fromRgb(ToQRgb(Brush().Color)));
    painter.setPen(QColor::fromRgb(ToQRgb(kTextColour)));
    painter.drawText(QRect(x, y, extent.Width, extent.Height), Qt::AlignLeft | Qt::AlignTop, s);
}

}  // namespace vexa

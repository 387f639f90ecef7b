// The canvas on a QImage: rectangles and lines are set pixel by pixel, so they land exactly
// where the slice geometry puts them; text goes through QPainter with a fixed font, so text
// extents do not depend on the desktop's font settings.
#pragma once

#include <QFont>
#include <QImage>

#include "brain/Canvas.h"

namespace vexa {

class QImageCanvas : public TCanvas {
  public:
    explicit QImageCanvas(QImage* image);

    void Rectangle(const TRect& rect) override;
    void FillRect(const TRect& rect) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, std::string_view text) override;
    TTextExtent TextExtent(std::string_view text) override;

    // The image, settled: painting put off is done first.
    QImage* Image() {
        Settle();
        return image_;
    }

    // $00BBGGRR to Qt's 0xAARRGGBB (opaque), and back.
    static QRgb ToQRgb(TColor colour);
    static TColor FromQRgb(QRgb rgb);

  private:
    void Plot(int x, int y, TColor colour, TPenMode mode);
    void FillSpan(int left, int top, int right, int bottom, TColor colour);
    QFont Font() const;

    QImage* image_;
    int dashPhase_ = 0;
};

}  // namespace vexa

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

    TTextExtent TextExtent(std::string_view text) override;

    // The image, with the painting waiting on the canvas done first.
    QImage* Image() {
        Flush();
        return image_;
    }

    // $00BBGGRR to Qt's 0xAARRGGBB (opaque), and back.
    static QRgb ToQRgb(TColor colour);
    static TColor FromQRgb(QRgb rgb);

  protected:
    void PaintRectangle(const TRect& rect) override;
    void PaintFill(const TRect& rect) override;
    void PaintLine(int fromX, int fromY, int toX, int toY) override;
    void PaintText(int x, int y, std::string_view text) override;

  private:
    void Plot(int x, int y, TColor colour, TPenMode mode);
    void FillSpan(int left, int top, int right, int bottom, TColor colour);
    QFont Font() const;

    QImage* image_;
    int dashPhase_ = 0;
};

}  // namespace vexa

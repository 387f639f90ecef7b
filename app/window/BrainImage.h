// The brain picture: a bitmap the model's brain map draws on through a canvas, shown as it is.
// Clicks and mouse moves are reported in the picture's own pixel coordinates.
#pragma once

#include <QImage>
#include <QWidget>

#include "app/canvas/QImageCanvas.h"

namespace vexa {

class TBrainImage : public QWidget {
    Q_OBJECT
  public:
    // A white bitmap of the widget's size.
    TBrainImage(QSize size, QWidget* parent = nullptr);

    // The picture as it stands: the painting waiting on the canvas is done first, so whoever
    // reads it (the paint event, copies, tests) sees what painting at once would have given.
    QImage& Image() { return *canvas_.Image(); }
    // The canvas a brain map draws on; call update() after drawing.
    TCanvas& Canvas() { return canvas_; }

  signals:
    void clicked(QPoint position);
    void mouseMoved(QPoint position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QImage image_;
    QImageCanvas canvas_;
    bool pressed_ = false;
};

}  // namespace vexa

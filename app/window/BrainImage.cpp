/*
 * A widget that owns a white RGB32 image and the canvas drawing into it, and paints that image
 * unscaled at its top-left. It turns a left-button press and release pair into a clicked signal
 * and reports every mouse move.
 */
#include "app/window/BrainImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace vexa {

TBrainImage::TBrainImage(QSize size, QWidget* parent)
    : QWidget(parent), image_(size, QImage::Format_RGB32), canvas_(&image_) {
    image_.fill(Qt::white);
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    resize(size);
}

void TBrainImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Image());
}

void TBrainImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

// A click is a left press and release over the picture.
void TBrainImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = std::exchange(pressed_, false);
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit clicked(event->position().toPoint());
}

void TBrainImage::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event->position().toPoint());
}

}  // namespace vexa

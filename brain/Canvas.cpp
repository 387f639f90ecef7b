#include "brain/Canvas.h"

#include <utility>

namespace vexa {

TCanvas::~TCanvas() {
    // The pixels go with the canvas: nothing is left to paint on.
    if (deferred_ != nullptr) deferred_->CanvasGone();
}

void TCanvas::DeferPainting(TDeferredPainter& painter) {
    if (deferred_ == &painter) return;
    Settle();
    deferred_ = &painter;
}

void TCanvas::PaintDeferred() {
    std::exchange(deferred_, nullptr)->PaintDeferred();
}

}  // namespace vexa

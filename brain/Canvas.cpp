/*
 * Keeps track of the one brain map whose painting waits on this canvas.
 */
#include "brain/Canvas.h"

#include <utility>

#include "brain/BrainMap.h"

namespace vexa {

TCanvas::~TCanvas() {
    if (waiting_ != nullptr) waiting_->CanvasGone();
}

void TCanvas::FlushFirst(TBrainMap& map) {
    if (waiting_ == &map) return;
    Flush();
    waiting_ = &map;
}

void TCanvas::FlushWaiting() {
    // Cleared before the map paints, so any canvas call made during that painting finds nothing
    // waiting.
    std::exchange(waiting_, nullptr)->Flush();
}

}  // namespace vexa

// The brain picture's controls: slice plane and position, colour gain, live repainting, voxel
// picking, coordinates under the mouse, and the copy to the clipboard.
#include "app/window/MainWindow.h"

namespace vexa {

void TVEXAForm::cbPlaneChange() {}

void TVEXAForm::ScrollBar1Change() {}

void TVEXAForm::ScrollBar2Change() {}

void TVEXAForm::cbRepaintingClick() {}

void TVEXAForm::imBrainClick(QPoint) {}

void TVEXAForm::pbBrainMouseMove(QPoint) {}

void TVEXAForm::btCopyMapClick() {}

}  // namespace vexa

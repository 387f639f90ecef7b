// Tables written to the log: smoothed EEG vectors, predicted potentials, voxel distances and
// the lead field.
#include "app/window/MainWindow.h"

namespace vexa {

void TVEXAForm::btGetEEGClick() {}

void TVEXAForm::btGetVectorEEGClick() {}

void TVEXAForm::btDistsClick() {}

void TVEXAForm::btGetResistClick() {}

}  // namespace vexa

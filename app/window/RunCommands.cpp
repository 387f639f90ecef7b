// The experiment runs: EEG learning, EEG generation and inverse-matrix learning.
#include "app/window/MainWindow.h"

namespace vexa {

void TVEXAForm::btLearnEEGClick() {}

void TVEXAForm::btGenerateEEGClick() {}

void TVEXAForm::btCorInpOutpClick() {}

}  // namespace vexa

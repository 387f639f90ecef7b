// The experiment runs: EEG learning, EEG generation and inverse-matrix learning.
#include "app/window/MainWindow.h"
#include "runs/EEGGenerateRun.h"
#include "runs/EEGLearnRun.h"
#include "runs/InverseRun.h"

namespace vexa {

void TVEXAForm::btLearnEEGClick() {
    TEEGLearnRun(Context()).Execute();
}

void TVEXAForm::btGenerateEEGClick() {
    TEEGGenerateRun(Context()).Execute();
}

void TVEXAForm::btCorInpOutpClick() {
    TInverseRun(Context()).Execute();
}

}  // namespace vexa

// The experiment runs: EEG learning, EEG generation and inverse-matrix learning.
#include "app/window/MainWindow.h"
#include "runs/EEGLearnRun.h"

namespace vexa {

void TVEXAForm::btLearnEEGClick() {
    TEEGLearnRun run(Context());
    run.Execute();
}

void TVEXAForm::btGenerateEEGClick() {}

void TVEXAForm::btCorInpOutpClick() {}

}  // namespace vexa

// Opening and closing recordings; creating, loading, saving, setting up and exercising the
// current model.
#include "app/window/MainWindow.h"

namespace vexa {

void TVEXAForm::btOpenEEGClick() {}

void TVEXAForm::btCloseClick() {}

void TVEXAForm::btMarkAllClick() {}

void TVEXAForm::btCreateVEXAClick() {}

void TVEXAForm::btLoadClick() {}

void TVEXAForm::btSaveClick() {}

void TVEXAForm::btInitWeightsCentersClick() {}

void TVEXAForm::btSetParClick() {}

void TVEXAForm::InitWeights() {}

void TVEXAForm::btStepVEXAClick() {}

void TVEXAForm::btDrawVEXAClick() {}

}  // namespace vexa

// The word network: building it from a dictionary and learning a text.
#include "app/window/MainWindow.h"

namespace vexa {

void TVEXAForm::btProbaClick() {}

void TVEXAForm::btLearnW2VClick() {}

}  // namespace vexa

// The word network: building it from a dictionary and learning a text.
#include "app/window/MainWindow.h"
#include "runs/WordNetRun.h"

namespace vexa {

void TVEXAForm::btProbaClick() {
    if (!openDialog1_.Execute(this, state_)) return;
    TWordNetRun(Context()).Build(openDialog1_.FileName().toStdString());
}

void TVEXAForm::btLearnW2VClick() {
    // Without a network there is nothing to learn: said before a file is asked for.
    RequireWordNet(state_);
    if (!openDialog1_.Execute(this, state_)) return;
    TWordNetRun(Context()).Learn(openDialog1_.FileName().toStdString());
}

}  // namespace vexa

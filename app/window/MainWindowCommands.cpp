// The window's own commands: stop, log and chart handling, the grid's live push, enabling.
#include "app/window/ChartExport.h"
#include "app/window/MainWindow.h"
#include "runs/LogSink.h"
#include "runs/ModelCommands.h"

namespace vexa {

// Each control is dereferenced, so this may only run once CreateControls has made them.
void TVEXAForm::SetButtons(bool value) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             btDrawVEXA, btGenerateEEG, btGetResist, btGetVectorEEG, btInitWeightsCenters, btLoad,
             btSave, btSetPar, btStepVEXA, btCorInpOutp, cbPlane, ScrollBar1, ScrollBar2})
        control->setEnabled(value);
}

void TVEXAForm::btStopLearnClick() {
    // Only raises the flag; work stops when it next reads flStop, and WriteListing clears the flag
    // before each listing.
    state_.flStop = true;
}

void TVEXAForm::btSaveTextClick() {
    // A cancelled dialog writes nothing.
    if (!saveDialog1_.Execute(this, state_)) return;
    SaveTextTo(saveDialog1_.FileName().toStdString());
}

void TVEXAForm::SaveTextTo(const std::string& path) {
    SaveLog(*log_, path);
}

void TVEXAForm::btClearGraphClick() {
    chart_.RemoveAllSeries();
}

void TVEXAForm::Chart1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Only a plain Ctrl+C copies; an added Shift or Alt makes the modifiers unequal.
    if (key == Qt::Key_C && modifiers == Qt::ControlModifier) CopyChartToClipboard(*Chart1);
}

void TVEXAForm::vledParamsStringsChange() {
    // Each grid edit goes to the current model, passed as the raw pointer held in state_.VEXAMap.
    PushGridIntoModel(state_.VEXAMap.get(), params_);
}

void TVEXAForm::BitBtn1Click() {}

}  // namespace vexa

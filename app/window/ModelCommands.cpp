// Opening and closing recordings; creating, loading, saving, setting up and exercising the
// current model.
#include "runs/ModelCommands.h"
#include "app/window/CreateDialog.h"
#include "app/window/MainWindow.h"
#include "runs/RunPreconditions.h"

namespace vexa {

void TVEXAForm::btOpenEEGClick() {
    // openDialog1_ also serves OpenVEXA, so OpenEEG sets its multi-select and filter on every
    // click.
    openDialog1_.SetMultiSelect(true);
    openDialog1_.SetFilterIndex(4);  // "EXP Files (*.exp)"
    if (!openDialog1_.Execute(this, state_)) return;
    OpenEEGFiles(openDialog1_.Files());
}

void TVEXAForm::OpenEEGFiles(const QStringList& files) {
    std::vector<std::string> names;
    for (const QString& file : files)
        names.push_back(file.toStdString());
    // The items of recordings opened before stay. The items carry no lead: the leads of a
    // store that a later OpenEEG or CloseEEG releases would be left dangling.
    for (const std::string& lead : OpenRecordings(state_, names)) {
        auto* item = new QListWidgetItem(QString::fromStdString(lead), clLeads);
        // Each returned lead becomes one checkable item, appended unchecked after the existing
        // ones.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TVEXAForm::btCloseClick() {
    CloseRecordings(state_);
}

void TVEXAForm::btMarkAllClick() {
    if (clLeads->count() == 0) return;
    // The first item decides the toggle. If it is checked, all items are unchecked, otherwise all
    // are checked; with items checked and unchecked, both end unchecked.
    const Qt::CheckState state =
        clLeads->item(0)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < clLeads->count(); ++i) {
        QListWidgetItem* item = clLeads->item(i);
        // Disabled and partially checked items keep their state.
        const bool greyed = item->checkState() == Qt::PartiallyChecked;
        if ((item->flags() & Qt::ItemIsEnabled) && !greyed) item->setCheckState(state);
    }
}

void TVEXAForm::btCreateVEXAClick() {
    // exec blocks until the dialog closes, and the buttons are enabled whatever its result.
    VEXACreate->exec();
    SetButtons(true);
}

void TVEXAForm::btLoadClick() {
    if (!openDialog1_.Execute(this, state_)) return;
    OpenVEXAFile(openDialog1_.FileName().toStdString());
}

void TVEXAForm::OpenVEXAFile(const std::string& path) {
    OpenModelFile(state_, path, &imBrain->Canvas(), ScrollBar2->value(), VEXACreate);
}

void TVEXAForm::btSaveClick() {
    // Checked before the dialog so that a missing model fails without asking for a file;
    // SaveVEXAFile checks again for callers that pass a path directly.
    RequireModel(state_);
    if (!saveDialog1_.Execute(this, state_)) return;
    SaveVEXAFile(saveDialog1_.FileName().toStdString());
}

void TVEXAForm::SaveVEXAFile(const std::string& path) {
    SaveModelFile(*RequireModel(state_), path);
}

void TVEXAForm::btInitWeightsCentersClick() {
    InitCenterLayer(*RequireModel(state_), params_);
}

void TVEXAForm::btSetParClick() {
    // The same call as InitWeights VEXA: it sets the center layer up again from the grid's
    // parameters.
    InitCenterLayer(*RequireModel(state_), params_);
}

void TVEXAForm::InitWeights() {
    InitInputWeights(*RequireModel(state_), chart_, state_.Run);
}

void TVEXAForm::btStepVEXAClick() {
    StepModel(*RequireModel(state_), *log_);
}

void TVEXAForm::btDrawVEXAClick() {
    DrawRandomActivation(*RequireModel(state_), *log_);
}

}  // namespace vexa

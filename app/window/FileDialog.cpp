/*
 * The pipe-separated filter is turned into Qt name filters once, at construction. Execute sets up
 * a modal QFileDialog from the kept settings and runs it. On OK it stores the picked files, the
 * 1-based index of the chosen filter, and the new output directory.
 */
#include "app/window/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "runs/AppState.h"

namespace vexa {

TFileDialog::TFileDialog(TKind kind, QString defaultExt, QString fileName, const QString& filter)
    : kind_(kind),
      defaultExt_(std::move(defaultExt)),
      fileName_(std::move(fileName)),
      nameFilters_(ToNameFilters(filter)) {}

QStringList TFileDialog::ToNameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList result;
    // The text is read in description/pattern pairs, and an unpaired last piece is dropped:
    // "A|*.a|B" gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        // The check ignores case, so "EEG Files (*.EEG)" with pattern "*.eeg" is kept as it is,
        // without a second bracket.
        const bool carriesPattern = description.endsWith("(" + pattern + ")", Qt::CaseInsensitive);
        result << (carriesPattern ? description : description + " (" + pattern + ")");
    }
    return result;
}

bool TFileDialog::Execute(QWidget* parent, TAppState& state) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(kind_ == TKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(kind_ == TKind::Save ? QFileDialog::AnyFile
                       : multiSelect_       ? QFileDialog::ExistingFiles
                                            : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultExt_);
    dialog.setNameFilters(nameFilters_);
    // An index outside 1 to the filter count leaves Qt's default selection, the first filter.
    if (filterIndex_ >= 1 && filterIndex_ <= nameFilters_.size())
        dialog.selectNameFilter(nameFilters_[filterIndex_ - 1]);
    dialog.setDirectory(QString::fromStdString(state.OutputDir().string()));
    // Only the name part of the kept file is preselected; the folder always comes from the output
    // directory.
    dialog.selectFile(QFileInfo(fileName_).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;

    files_ = dialog.selectedFiles();
    fileName_ = files_.front();
    const qsizetype chosen = nameFilters_.indexOf(dialog.selectedNameFilter());
    // If the selected filter is not in the list, indexOf gives -1 and the old index stays.
    if (chosen >= 0) filterIndex_ = static_cast<int>(chosen) + 1;
    state.SetOutputDirFromFile(QFileInfo(fileName_).absoluteFilePath().toStdString());
    return true;
}

}  // namespace vexa

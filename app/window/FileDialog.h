// The window's two file dialogs. Like the dialogs they stand for, they keep their settings
// between uses (the filter chosen, multiple selection, the last file name), start in the output
// directory and make the folder of the picked file the new output directory.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace vexa {

class TAppState;

class TFileDialog {
  public:
    enum class TKind { Open, Save };

    // filter: "Description|pattern|Description|pattern|...".
    TFileDialog(TKind kind, QString defaultExt, QString fileName, const QString& filter);

    // Qt's name filters, one per description|pattern pair.
    const QStringList& NameFilters() const { return nameFilters_; }
    // 1-based, as the filter list counts.
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value) { multiSelect_ = value; }
    const QString& DefaultExt() const { return defaultExt_; }

    // Shows the dialog; false when cancelled. On OK the chosen files are kept (FileName is the
    // first) and the output directory becomes their folder.
    bool Execute(QWidget* parent, TAppState& state);
    const QString& FileName() const { return fileName_; }
    const QStringList& Files() const { return files_; }

    // "Binary Net File (*.net)|*.net" gives "Binary Net File (*.net)"; a description without
    // its pattern in brackets gets it appended.
    static QStringList ToNameFilters(const QString& filter);

  private:
    TKind kind_;
    QString defaultExt_;
    QString fileName_;
    QStringList nameFilters_;
    int filterIndex_ = 1;
    bool multiSelect_ = false;
    QStringList files_;
};

}  // namespace vexa

// The main window, the program's only working surface: the command buttons, the brain picture
// with its slice controls, the parameter grid, the log pane, the quality chart and the lead
// list. It owns the process-wide state and the grid and chart models the commands and runs
// work on. Controls carry the names the rest of the program knows them by (objectName).
//
// Layout lives in MainWindowLayout.cpp, the window's own commands in MainWindowCommands.cpp,
// and each command group of the program in a file of its own.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <memory>
#include <string>
#include <string_view>

#include "app/window/BrainImage.h"
#include "app/window/ChartView.h"
#include "app/window/CommandGuard.h"
#include "app/window/FileDialog.h"
#include "app/window/GuiRunHost.h"
#include "app/window/MemoLog.h"
#include "app/window/ParamGridView.h"
#include "brain/NetThread.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/ParamGrid.h"
#include "runs/RunHost.h"

namespace vexa {

class TVEXACreate;

class TVEXAForm : public QMainWindow {
    Q_OBJECT
  public:
    // The client area the window opens with.
    static constexpr QSize kClientSize{1018, 720};

    explicit TVEXAForm(QWidget* parent = nullptr);
    ~TVEXAForm() override;

    TAppState& State() { return state_; }
    TParamGrid& Params() { return params_; }
    TChartModel& Chart() { return chart_; }
    TLogSink& Log() { return *log_; }
    TRunHost& Host() { return *host_; }
    // What a run started from this window works with.
    TRunContext Context() { return {state_, params_, *log_, chart_, *host_}; }

    TFileDialog& OpenDialog1() { return openDialog1_; }
    TFileDialog& SaveDialog1() { return saveDialog1_; }
    // The learning thread, created suspended; the results window starts, pauses and stops it.
    TNetThread& NetThread() { return netThread_; }

    // Command failures are shown in a message box; tests route them elsewhere.
    void SetErrorReporter(TCommandGuard::TReporter reporter);

    // Enables or disables, in this order, btDrawVEXA, btGenerateEEG, btGetResist,
    // btGetVectorEEG, btInitWeightsCenters, btLoad, btSave, btSetPar, btStepVEXA, btCorInpOutp,
    // cbPlane, ScrollBar1 and ScrollBar2.
    void SetButtons(bool value);

    // Save Text once its dialog has given a file: the log's lines, each ended by CR LF.
    void SaveTextTo(const std::string& path);
    // OpenEEG, OpenVEXA and SaveVEXA once their dialogs have given the files.
    void OpenEEGFiles(const QStringList& files);
    void OpenVEXAFile(const std::string& path);
    void SaveVEXAFile(const std::string& path);

    // Runs a command under the guard: a failure is reported and the window goes on. Commands
    // that would replace or free what a run uses pass refuseWhileRunning and are refused while
    // a run is active.
    bool RunCommand(std::string_view name, const std::function<void()>& body,
                    bool refuseWhileRunning = false);
    // Runs a run under the guard, marked active for its duration (a second run is refused).
    bool StartRun(std::string_view name, const std::function<void()>& body);

    // ---- Command handlers, named after the controls and events that call them.
    // The window's own commands.
    void btStopLearnClick();
    void btSaveTextClick();
    void btClearGraphClick();
    void Chart1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void vledParamsStringsChange();
    void BitBtn1Click();
    // Model and recording commands.
    void btOpenEEGClick();
    void btCloseClick();
    void btMarkAllClick();
    void btCreateVEXAClick();
    void btLoadClick();
    void btSaveClick();
    void btInitWeightsCentersClick();
    void btSetParClick();
    void InitWeights();
    void btStepVEXAClick();
    void btDrawVEXAClick();
    // The runs.
    void btLearnEEGClick();
    void btGenerateEEGClick();
    void btCorInpOutpClick();
    // The word network.
    void btProbaClick();
    void btLearnW2VClick();
    // Matrix and text outputs.
    void btGetEEGClick();
    void btGetVectorEEGClick();
    void btDistsClick();
    void btGetResistClick();
    // Brain view controls.
    void cbPlaneChange();
    void ScrollBar1Change();
    void ScrollBar2Change();
    void cbRepaintingClick();
    void imBrainClick(QPoint position);
    void pbBrainMouseMove(QPoint position);
    void btCopyMapClick();

    // The creation dialog "Add New VEXAMap" shows; made with the window, lives as long.
    TVEXACreate* VEXACreate = nullptr;

    // ---- Controls.
    QPushButton* btOpenEEG = nullptr;
    QPushButton* btCreateVEXA = nullptr;
    QPushButton* btLoad = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btInitWeightsCenters = nullptr;
    QPushButton* btDrawVEXA = nullptr;
    QPushButton* btStepVEXA = nullptr;
    QPushButton* btGetVectorEEG = nullptr;
    QPushButton* btGenerateEEG = nullptr;
    QPushButton* btCorInpOutp = nullptr;
    QPushButton* btLearnEEG = nullptr;
    QPushButton* btClose = nullptr;
    QPushButton* btSetPar = nullptr;
    QPushButton* btGetEEG = nullptr;
    QPushButton* btGetResist = nullptr;
    QPushButton* btDists = nullptr;
    QPushButton* btCopyMap = nullptr;
    QComboBox* cbPlane = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QLabel* Label7 = nullptr;
    TBrainImage* imBrain = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QCheckBox* cbRepainting = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* LbX = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* LbY = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* LbZ = nullptr;
    QPushButton* btStopLearn = nullptr;
    QPushButton* btMarkAll = nullptr;
    QPushButton* btSaveText = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    TParamGridView* vledParams = nullptr;
    QPushButton* btProba = nullptr;
    QPushButton* btLearnW2V = nullptr;
    QPushButton* btClearGraph = nullptr;
    QListWidget* clLeads = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TChartView* Chart1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // The splitters between the work area and the lead list, above the bottom panel, and
    // between the log and the chart.
    QSplitter* SplitterLeads = nullptr;
    QSplitter* SplitterBottom = nullptr;
    QSplitter* SplitterLogChart = nullptr;

  protected:
    // A run still working when the window closes is asked to stop, so the process can end.
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void ConnectCommands();
    // The button's caption names the command in refusals.
    void OnClick(QPushButton* button, void (TVEXAForm::*handler)(),
                 bool refuseWhileRunning = false);
    void OnRunClick(QPushButton* button, void (TVEXAForm::*handler)());

    TAppState state_;
    TParamGrid params_;
    TChartModel chart_;
    std::unique_ptr<TMemoLog> log_;
    std::unique_ptr<TGuiRunHost> host_;
    TCommandGuard guard_;
    TFileDialog openDialog1_;
    TFileDialog saveDialog1_;
    TNetThread netThread_;
};

}  // namespace vexa

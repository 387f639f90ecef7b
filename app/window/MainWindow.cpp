/*
 * Builds the main window together with its two file dialogs, its log, its run host and its
 * creation dialog. Every button and control is wired to a handler through RunCommand or StartRun.
 * Both run the handler under the command guard and then repaint the brain image. Commands that
 * replace or free data refuse to start while a run is active, and runs hold a run lock until their
 * body ends. Closing the window during a run asks the run to stop.
 */
#include "app/window/MainWindow.h"

#include <QCloseEvent>
#include <QMessageBox>

#include "app/window/CreateDialog.h"

namespace vexa {

namespace {

// Each filter is written as "Description|pattern" pairs, in the form TFileDialog expects.
const QString kOpenFilter = QStringLiteral(
    "Binary Net File (*.net)|*.net|Xml File (*.xml)|*.xml|EEG Files (*.EEG)|*.eeg|EXP Files "
    "(*.exp)|*.exp|All Files (*.*)|*.*");
const QString kSaveFilter =
    QStringLiteral("Binary Net File (*.net)|*.net|Xml File (*.xml)|*.xml|All Files (*.*)|*.*");

// The size is passed explicitly, so the string holds exactly the UTF-8 bytes of the text, even
// non-Latin captions.
std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

TVEXAForm::TVEXAForm(QWidget* parent)
    : QMainWindow(parent),
      guard_(
          [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); }),
      openDialog1_(TFileDialog::TKind::Open, "net", "MyNet.net", kOpenFilter),
      saveDialog1_(TFileDialog::TKind::Save, "net", "MyNet.net", kSaveFilter) {
    // The widgets must exist first, because the log, the host and the dialog all take widgets that
    // CreateControls makes. Handlers are connected last, once everything they touch exists.
    CreateControls();
    log_ = std::make_unique<TMemoLog>(Memo1);
    host_ = std::make_unique<TGuiRunHost>(state_, *Chart1, *imBrain);
    VEXACreate = new TVEXACreate(state_, *imBrain, *ScrollBar2, this);
    ConnectCommands();
}

TVEXAForm::~TVEXAForm() {
    // The widgets observe the grid and chart models, which are members and so would go
    // first; the widgets go now, while the models still exist.
    delete takeCentralWidget();
}

void TVEXAForm::SetErrorReporter(TCommandGuard::TReporter reporter) {
    // The dialog gets a copy before the guard takes the reporter by move; the other order would
    // hand the dialog an empty reporter.
    VEXACreate->SetErrorReporter(reporter);
    guard_.SetReporter(std::move(reporter));
}

bool TVEXAForm::RunCommand(std::string_view name, const std::function<void()>& body,
                           bool refuseWhileRunning) {
    const bool done = guard_.Run([&] {
        // The check runs inside the guard and before the body, so it can end the command, and it
        // is then reported like any other failure.
        if (refuseWhileRunning) state_.CheckNoRunActive(name);
        body();
    });
    // Commands may have drawn the brain picture through its canvas.
    imBrain->update();
    return done;
}

bool TVEXAForm::StartRun(std::string_view name, const std::function<void()>& body) {
    const bool done = guard_.Run([&] {
        // The lock lives only for the body and goes out of scope when the body returns or throws.
        const TRunLock lock = state_.BeginRun(name);
        body();
    });
    imBrain->update();
    return done;
}

void TVEXAForm::OnClick(QPushButton* button, void (TVEXAForm::*handler)(),
                        bool refuseWhileRunning) {
    // The command's name is the button's trimmed caption, read at the moment of the click.
    connect(button, &QPushButton::clicked, this, [this, button, handler, refuseWhileRunning] {
        RunCommand(
            Utf8(button->text().trimmed()), [this, handler] { (this->*handler)(); },
            refuseWhileRunning);
    });
}

void TVEXAForm::OnRunClick(QPushButton* button, void (TVEXAForm::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, button, handler] {
        StartRun(Utf8(button->text().trimmed()), [this, handler] { (this->*handler)(); });
    });
}

void TVEXAForm::ConnectCommands() {
    constexpr bool kRefuseWhileRunning = true;
    // Commands that replace or free the model, the recordings or the word network.
    OnClick(btOpenEEG, &TVEXAForm::btOpenEEGClick, kRefuseWhileRunning);
    OnClick(btClose, &TVEXAForm::btCloseClick, kRefuseWhileRunning);
    OnClick(btCreateVEXA, &TVEXAForm::btCreateVEXAClick, kRefuseWhileRunning);
    OnClick(btLoad, &TVEXAForm::btLoadClick, kRefuseWhileRunning);
    OnClick(btProba, &TVEXAForm::btProbaClick, kRefuseWhileRunning);
    // The runs.
    OnRunClick(btLearnEEG, &TVEXAForm::btLearnEEGClick);
    OnRunClick(btGenerateEEG, &TVEXAForm::btGenerateEEGClick);
    OnRunClick(btCorInpOutp, &TVEXAForm::btCorInpOutpClick);
    OnRunClick(btLearnW2V, &TVEXAForm::btLearnW2VClick);
    // Everything else works during a run too.
    OnClick(btSave, &TVEXAForm::btSaveClick);
    OnClick(btInitWeightsCenters, &TVEXAForm::btInitWeightsCentersClick);
    OnClick(btSetPar, &TVEXAForm::btSetParClick);
    OnClick(BitBtn6, &TVEXAForm::InitWeights);
    OnClick(btStepVEXA, &TVEXAForm::btStepVEXAClick);
    OnClick(btDrawVEXA, &TVEXAForm::btDrawVEXAClick);
    OnClick(btMarkAll, &TVEXAForm::btMarkAllClick);
    OnClick(btGetEEG, &TVEXAForm::btGetEEGClick);
    OnClick(btGetVectorEEG, &TVEXAForm::btGetVectorEEGClick);
    OnClick(btDists, &TVEXAForm::btDistsClick);
    OnClick(btGetResist, &TVEXAForm::btGetResistClick);
    OnClick(btCopyMap, &TVEXAForm::btCopyMapClick);
    OnClick(btStopLearn, &TVEXAForm::btStopLearnClick);
    OnClick(btSaveText, &TVEXAForm::btSaveTextClick);
    OnClick(btClearGraph, &TVEXAForm::btClearGraphClick);
    OnClick(BitBtn1, &TVEXAForm::BitBtn1Click);

    connect(cbPlane, &QComboBox::activated, this,
            [this] { RunCommand("cbPlane", [this] { cbPlaneChange(); }); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this,
            [this] { RunCommand("ScrollBar1", [this] { ScrollBar1Change(); }); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this,
            [this] { RunCommand("ScrollBar2", [this] { ScrollBar2Change(); }); });
    connect(cbRepainting, &QCheckBox::toggled, this,
            [this] { RunCommand("cbRepainting", [this] { cbRepaintingClick(); }); });
    connect(imBrain, &TBrainImage::clicked, this, [this](QPoint position) {
        RunCommand("imBrain", [this, position] { imBrainClick(position); });
    });
    connect(imBrain, &TBrainImage::mouseMoved, this, [this](QPoint position) {
        RunCommand("imBrain", [this, position] { pbBrainMouseMove(position); });
    });
    Chart1->OnKeyDown = [this](int key, Qt::KeyboardModifiers modifiers) {
        RunCommand("Chart1", [this, key, modifiers] { Chart1KeyDown(key, modifiers); });
    };
    // Every change of the grid, typed or made by a command, is pushed into the model.
    params_.AddChangeListener([this](std::size_t) { vledParamsStringsChange(); });
    vledParams->OnEdit = [this](std::size_t row, const std::string& value) {
        // Capturing value by reference is sound because RunCommand runs the body before OnEdit
        // returns.
        RunCommand("vledParams", [this, row, &value] { params_.SetValue(row, value); });
    };
}

void TVEXAForm::closeEvent(QCloseEvent* event) {
    // The close is not held back; the flag only asks the active run to stop.
    if (state_.RunActive()) state_.flStop = true;
    QMainWindow::closeEvent(event);
}

}  // namespace vexa

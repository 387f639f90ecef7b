/*
 * Tests of the main window and program setup: the controls' names, captions, places and starting
 * contents, the parameter grid, the chart, the clipboard copy, command handling during runs,
 * closing, the run host's yield, and how the window lays out and grows. The fixture builds one
 * fresh window per test and sends every reported error into a list, so a test can check both an
 * action's effect and that it raised no error, or exactly which. Much of what the window shows is
 * updated at the next event pass, so tests call processEvents before reading chart axes, drawn
 * series or layout sizes. The two program setup tests stand alone, one checking the decimal
 * separator taken from a locale, the other running saves under a file size limit in child
 * processes.
 */
#include "app/window/MainWindow.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "app/ProgramSetup.h"
#include "brain/BrainAtlas.h"
#include "numerics/Error.h"
#include "numerics/TextFile.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

// Each test gets its own window. The reporter is set in the constructor, before any test body
// runs, so errors from the very first action are caught in messages.
class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() {
        form.SetErrorReporter([this](const QString& message) { messages << message; });
    }

    // Looks the widget up by its object name among all descendants of the window, giving null when
    // none has it; the first test asserts non-null before use.
    QWidget* Control(const char* name) const {
        return form.findChild<QWidget*>(QString::fromLatin1(name));
    }

    TVEXAForm form;
    QStringList messages;
};

// A null caption marks a widget that has no text to compare, such as the scroll bars, the picture
// or the grid.
struct ControlCase {
    const char* name;
    const char* caption;
    bool enabled;
    QRect geometry;  // null: not fixed by the layout
};

// Every control of the window with its caption, enabled state at start and place.
const ControlCase kControls[] = {
    {"btOpenEEG", "OpenEEG", true, {8, 8, 185, 24}},
    {"btCreateVEXA", "Add New VEXAMap", true, {8, 38, 185, 21}},
    {"btLoad", "OpenVEXA", false, {8, 65, 185, 21}},
    {"btSave", "SaveVEXA", false, {8, 92, 185, 21}},
    {"btInitWeightsCenters", "InitWeights VEXA", false, {8, 119, 185, 21}},
    {"btDrawVEXA", "Draw VEXA", false, {8, 146, 185, 25}},
    {"btStepVEXA", "Step VEXA", false, {8, 177, 185, 24}},
    {"btGetVectorEEG", "Получить потенциалы ", false, {8, 207, 185, 24}},
    {"btGenerateEEG", "Генерация ЭЭГ", false, {8, 237, 185, 24}},
    {"btCorInpOutp", "CorrelInputOutpur", false, {8, 267, 185, 24}},
    {"btLearnEEG", "Learn EEG", true, {8, 297, 185, 25}},
    {"btClose", "CloseEEG", true, {8, 328, 185, 24}},
    {"btSetPar", "SetParams Param VEXA", false, {8, 358, 185, 21}},
    {"btGetEEG", "GetEEG", true, {8, 387, 185, 24}},
    {"btGetResist", "Матрица сопротивлений", true, {8, 417, 185, 25}},
    {"btDists", "Матрица расстояний", true, {8, 448, 185, 25}},
    {"btCopyMap", "CopyMap", true, {8, 479, 184, 25}},
    {"cbPlane", nullptr, true, {199, 8, 177, 21}},
    {"ScrollBar1", nullptr, true, {382, 8, 265, 21}},
    {"Label7", "40", true, {}},
    {"imBrain", nullptr, true, {199, 35, 448, 443}},
    {"ScrollBar2", nullptr, true, {653, 35, 15, 398}},
    {"cbRepainting", "Выводить изменения", true, {472, 432, 145, 17}},
    {"Label4", "Lobe:", true, {}},
    {"Label1", "<>", true, {}},
    {"Label5", "Structure:", true, {}},
    {"Label2", "<>", true, {}},
    {"Label6", "Brodman Area", true, {}},
    {"Label3", "<>", true, {}},
    {"Label8", "X:", true, {}},
    {"LbX", "X", true, {}},
    {"Label10", "Y:", true, {}},
    {"LbY", "X", true, {}},
    {"Label12", "Z:", true, {}},
    {"LbZ", "X", true, {}},
    {"btStopLearn", "StopLearn", true, {674, 8, 138, 32}},
    {"btMarkAll", "Выделить все", true, {820, 8, 85, 33}},
    {"btSaveText", "Save Text", true, {674, 46, 138, 34}},
    {"BitBtn1", "BitBtn1", true, {824, 64, 73, 33}},
    {"BitBtn6", "InitInWeight", true, {674, 86, 137, 33}},
    {"vledParams", nullptr, true, {674, 125, 229, 308}},
    {"btProba", "W2V сеть", true, {666, 439, 137, 26}},
    {"btLearnW2V", "LearnW2V", true, {809, 439, 89, 25}},
    {"btClearGraph", "ClearGraph", true, {666, 479, 137, 26}},
    {"clLeads", nullptr, true, {}},
    {"Memo1", nullptr, true, {}},
    {"Chart1", nullptr, true, {}},
    {"StatusBar1", nullptr, true, {}},
};

// The title and, per control, existence, enabled state, place where fixed, and caption where one
// is given.
TEST_F(MainWindowTest, EveryControlHasItsNameCaptionStateAndPlace) {
    EXPECT_EQ(form.windowTitle(), "VEXA EEG:");
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = Control(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        // Controls listed with an empty rectangle, such as Label7 or Memo1, are placed by the
        // layout and skip the place check.
        if (!c.geometry.isNull()) {
            EXPECT_EQ(widget->geometry(), c.geometry);
        }
        if (!c.caption) continue;
        const QString expected = QString::fromUtf8(c.caption);
        // A caption is read from a button's text or a label's text; a caption given for any other
        // kind of widget fails the test.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            EXPECT_EQ(button->text(), expected);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            EXPECT_EQ(label->text(), expected);
        else
            ADD_FAILURE() << "no caption to compare";
    }
}

// The picked voxel's names fit their labels whole in the window's font, whichever voxel is
// picked, and no label of the picture's lines lies over another control.
TEST_F(MainWindowTest, VoxelLabelsHaveRoomForTheLongestAtlasNames) {
    // Each voxel label is paired with the full list of atlas names it can show.
    struct Case {
        QLabel* Label;
        std::span<const std::string_view> Names;
    };
    const Case cases[] = {
        {form.Label1, LobeNames}, {form.Label2, StructureNames}, {form.Label3, BrodmanAreaNames}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label->objectName().toStdString());
        // The widest name is measured in the label's own font, and contentsRect leaves out the
        // frame and margins, so a name that fits here is drawn whole.
        int widest = 0;
        for (const std::string_view name : c.Names)
            widest = std::max(widest, c.Label->fontMetrics().horizontalAdvance(QString::fromUtf8(
                                          name.data(), static_cast<qsizetype>(name.size()))));
        EXPECT_GE(c.Label->contentsRect().width(), widest);
    }

    // All twelve name and coordinate labels are checked against every direct child of the parent
    // of Label1, so overlap with any sibling control fails.
    const QWidget* work = form.Label1->parentWidget();
    for (QLabel* label :
         {form.Label4, form.Label1, form.Label5, form.Label2, form.Label6, form.Label3, form.Label8,
          form.LbX, form.Label10, form.LbY, form.Label12, form.LbZ}) {
        for (const QWidget* other : work->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == label) continue;
            EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                << label->objectName().toStdString() << " over "
                << other->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, ControlContentsAsTheWindowStarts) {
    // The three planes in this order; index 0, the frontal view, is selected at start.
    ASSERT_EQ(form.cbPlane->count(), 3);
    EXPECT_EQ(form.cbPlane->itemText(0), "Fronthal");
    EXPECT_EQ(form.cbPlane->itemText(1), "Sagital");
    EXPECT_EQ(form.cbPlane->itemText(2), "Horisontal");
    EXPECT_EQ(form.cbPlane->currentIndex(), 0);
    EXPECT_EQ(form.cbPlane->toolTip(), "В какой плоскости разрез");

    EXPECT_EQ(form.ScrollBar1->orientation(), Qt::Horizontal);
    EXPECT_EQ(form.ScrollBar1->minimum(), -85);
    EXPECT_EQ(form.ScrollBar1->maximum(), 85);
    EXPECT_EQ(form.ScrollBar1->toolTip(), "Разрез");
    EXPECT_EQ(form.ScrollBar2->orientation(), Qt::Vertical);
    EXPECT_EQ(form.ScrollBar2->minimum(), 5);
    EXPECT_EQ(form.ScrollBar2->maximum(), 1000);
    // The colour scale starts at 128 within 5 to 1000 and moves by 10 a page.
    EXPECT_EQ(form.ScrollBar2->value(), 128);
    EXPECT_EQ(form.ScrollBar2->pageStep(), 10);
    EXPECT_EQ(form.ScrollBar2->toolTip(), "Соотношение активации и цветовой температуры");
    EXPECT_FALSE(form.cbRepainting->isChecked());

    EXPECT_EQ(form.Memo1->toPlainText(), "Memo1");
    EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The log and the pane start with the same single line, so saved text begins with "Memo1".
    EXPECT_EQ(form.Log().Lines(), std::vector<std::string>{"Memo1"});
    EXPECT_EQ(form.clLeads->count(), 0);
    EXPECT_EQ(form.imBrain->Image().size(), QSize(448, 443));

    EXPECT_EQ(form.Chart1->chart()->title(), "Качество обучения");
    EXPECT_EQ(form.Chart1->chart()->legend()->alignment(), Qt::AlignBottom);
    EXPECT_EQ(form.Chart1->AxisLeft()->titleText(), "R");
    EXPECT_EQ(form.Chart1->AxisLeft()->min(), 0.0);
    EXPECT_EQ(form.Chart1->AxisLeft()->max(), 1.0);
    EXPECT_EQ(form.Chart1->AxisLeft()->gridLinePen().style(), Qt::DotLine);
    EXPECT_EQ(form.Chart1->AxisRight()->titleText(), "Err");
    EXPECT_EQ(form.Chart1->AxisRight()->gridLinePen().style(), Qt::DashLine);
    ASSERT_EQ(form.Chart1->chart()->series().size(), 1);
    EXPECT_EQ(form.Chart1->chart()->series()[0]->name(), "Series1");

    EXPECT_EQ(form.OpenDialog1().NameFilters(),
              (QStringList{"Binary Net File (*.net)", "Xml File (*.xml)", "EEG Files (*.EEG)",
                           "EXP Files (*.exp)", "All Files (*.*)"}));
    EXPECT_EQ(form.SaveDialog1().NameFilters(),
              (QStringList{"Binary Net File (*.net)", "Xml File (*.xml)", "All Files (*.*)"}));
    EXPECT_EQ(form.OpenDialog1().DefaultExt(), "net");
    EXPECT_EQ(form.SaveDialog1().FileName(), "MyNet.net");
}

TEST_F(MainWindowTest, ParameterGridShowsTheRowsAndTakesEdits) {
    QTableWidget* grid = form.vledParams;
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Параметр");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Значение");
    EXPECT_EQ(grid->columnWidth(0), 90);
    EXPECT_EQ(grid->columnWidth(1), 116);
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // Twenty rows, with row 17 holding StartSample and the last row left with an empty name.
    ASSERT_EQ(grid->rowCount(), 20);
    EXPECT_EQ(grid->item(0, 0)->text(), "CoefLearn");
    EXPECT_EQ(grid->item(0, 1)->text(), "0,002");
    EXPECT_EQ(grid->item(17, 0)->text(), "StartSample");
    EXPECT_EQ(grid->item(19, 0)->text(), "");
    // Only the value column can be edited; the names stay fixed.
    EXPECT_FALSE(grid->item(1, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);

    // Counts every push of a changed value to the parameter listeners.
    int pushes = 0;
    form.Params().AddChangeListener([&](std::size_t) { ++pushes; });
    // The comma decimal is accepted, so "0,5" gives Mu 0.5, and the edit pushes once.
    grid->item(1, 1)->setText("0,5");  // what an in-place edit ends with
    EXPECT_DOUBLE_EQ(form.Params().GetParNetD("Mu"), 0.5);
    EXPECT_EQ(pushes, 1);
    // A change from code goes the other way: row 7 shows the new value, and the listener still
    // hears it once more, for two in all.
    form.Params().SetValue("Num_Net", "3");  // a change from code shows in the table
    EXPECT_EQ(grid->item(7, 1)->text(), "3");
    EXPECT_EQ(pushes, 2);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, SetButtonsEnablesTheThirteenModelControls) {
    // These thirteen are toggled both ways by SetButtons; learning and opening EEG stay enabled
    // either way.
    const char* const thirteen[] = {
        "btDrawVEXA", "btGenerateEEG", "btGetResist", "btGetVectorEEG", "btInitWeightsCenters",
        "btLoad",     "btSave",        "btSetPar",    "btStepVEXA",     "btCorInpOutp",
        "cbPlane",    "ScrollBar1",    "ScrollBar2"};
    form.SetButtons(true);
    for (const char* name : thirteen)
        EXPECT_TRUE(Control(name)->isEnabled()) << name;
    form.SetButtons(false);
    for (const char* name : thirteen)
        EXPECT_FALSE(Control(name)->isEnabled()) << name;
    // Others are left alone.
    EXPECT_TRUE(form.btLearnEEG->isEnabled());
    EXPECT_TRUE(form.btOpenEEG->isEnabled());
}

// StopLearn only raises the stop flag; BitBtn1 changes neither the flag nor the log, which still
// holds only its starting line.
TEST_F(MainWindowTest, StopLearnSetsTheStopFlagAndBitBtn1DoesNothing) {
    form.btStopLearn->click();
    EXPECT_TRUE(form.State().flStop);
    form.State().flStop = false;
    form.BitBtn1->click();
    EXPECT_FALSE(form.State().flStop);
    EXPECT_EQ(form.Log().Count(), 1u);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, SaveTextWritesTheLogWithCrLf) {
    test::TempDir dir;
    form.Log().Add("LagWnd;L_EEG");
    QCoreApplication::processEvents();  // the line reaches the pane before anything is typed
    form.Memo1->appendPlainText("typed by the user");
    // The pane's whole text is written, the user's typed line included, each line ending in CR LF,
    // the last one too.
    form.SaveTextTo(dir.File("log.net"));
    EXPECT_EQ(dir.Read("log.net"), "Memo1\r\nLagWnd;L_EEG\r\ntyped by the user\r\n");
}

// Clearing the graph detaches series from the view and from the chart's list, but a series the run
// still holds keeps taking points.
TEST_F(MainWindowTest, ClearGraphTakesEverySeriesOutButRunsKeepWriting) {
    auto& run = form.State().Run;
    run.CurRSeries = form.Chart().AddSeries("RLearn1_1");
    run.CurRSeries->AddXY(0, 0.5);
    // Two: the starting Series1 and the one just added.
    ASSERT_EQ(form.Chart1->chart()->series().size(), 2);
    form.btClearGraph->click();
    EXPECT_TRUE(form.Chart1->chart()->series().isEmpty());
    EXPECT_TRUE(form.Chart().SeriesList().empty());
    run.CurRSeries->AddXY(1, 0.6);  // the run goes on; nothing is drawn
    EXPECT_EQ(run.CurRSeries->Count(), 2u);
    EXPECT_TRUE(form.Chart1->chart()->series().isEmpty());
    // Series1 is detached from the chart as well, not just hidden.
    EXPECT_EQ(form.Chart().Series1()->Chart(), nullptr);
}

// New points are drawn, and the automatic axes follow them, at the next event pass.
TEST_F(MainWindowTest, ChartFollowsTheModelAndItsAutomaticAxes) {
    // A series on the right axis: with points at (0, 2.0) and (3, 0.5) the right axis spans 0.5 to
    // 2.0 and X reaches 3, while the left axis keeps its fixed 0 to 1.
    auto err = form.Chart().AddSeries("ELearn1_1", TVertAxis::Right);
    err->AddXY(0, 2.0);
    err->AddXY(3, 0.5);
    QLineSeries* shown = form.Chart1->Shown(*err);
    ASSERT_NE(shown, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->count(), 2);
    EXPECT_EQ(shown->attachedAxes().last(), form.Chart1->AxisRight());
    EXPECT_EQ(form.Chart1->AxisRight()->min(), 0.5);
    EXPECT_EQ(form.Chart1->AxisRight()->max(), 2.0);
    EXPECT_EQ(form.Chart1->AxisX()->max(), 3.0);
    EXPECT_EQ(form.Chart1->AxisLeft()->max(), 1.0);  // fixed
    // Title lines are joined with an HTML line break.
    form.Chart().SetTitleLines({"Качество обучения", "Len-300"});
    EXPECT_EQ(form.Chart1->chart()->title(), "Качество обучения<br>Len-300");
    // After the complete clear the left axis follows its points: with 3.0 and 4.0 its minimum
    // becomes 3.0, and its title is gone.
    form.Chart().Clear();  // the complete clear frees the left axis
    EXPECT_TRUE(form.Chart1->chart()->series().isEmpty());
    auto r = form.Chart().AddSeries();
    r->AddXY(0, 3.0);
    r->AddXY(1, 4.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Chart1->AxisLeft()->min(), 3.0);
    EXPECT_EQ(form.Chart1->AxisLeft()->titleText(), "");
}

// An empty clipboard without MIME data counts as not having the format.
bool ClipboardHas(const char* format) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(QString::fromLatin1(format));
}

// Sends a key press of C to the chart, with no release.
void PressOnChart(TChartView* chart, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, modifiers);
    QApplication::sendEvent(chart, &press);
}

// Only Ctrl alone copies: Ctrl+Shift+C and plain C leave the clipboard empty, while Ctrl+C puts
// the chart there as both SVG and an image.
TEST_F(MainWindowTest, CtrlCExactlyCopiesTheChart) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    PressOnChart(form.Chart1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(ClipboardHas("image/svg+xml"));
    PressOnChart(form.Chart1, Qt::NoModifier);
    EXPECT_FALSE(ClipboardHas("image/svg+xml"));
    PressOnChart(form.Chart1, Qt::ControlModifier);
    EXPECT_TRUE(ClipboardHas("image/svg+xml"));
    EXPECT_TRUE(ClipboardHas("application/x-qt-image"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, FailingCommandIsReportedAndTheWindowGoesOn) {
    // RunCommand returns false when the body throws an Error and reports its message, true when
    // the body returns; the window keeps working after the failure.
    EXPECT_FALSE(form.RunCommand("InitWeights VEXA", [] { throw Error("VEXA not Created"); }));
    EXPECT_TRUE(form.RunCommand("StopLearn", [] {}));
    EXPECT_EQ(messages, QStringList{"VEXA not Created"});
    form.btStopLearn->click();
    EXPECT_TRUE(form.State().flStop);
}

// StartRun runs the body as the active run. Inside it, opening EEG is refused with a message, a
// disabled button does nothing and reports nothing, an enabled command that would start a second
// run is refused, and stopping still works.
TEST_F(MainWindowTest, DuringARunReplacingCommandsAndOtherRunsAreRefused) {
    bool stopped = false;
    form.StartRun("Learn EEG", [&] {
        form.btOpenEEG->click();      // would replace the recordings the run reads
        form.btGenerateEEG->click();  // disabled: a click does nothing
        form.SetButtons(true);
        form.btGenerateEEG->click();  // a second run
        form.btStopLearn->click();    // still works
        stopped = form.State().flStop;
    });
    EXPECT_TRUE(stopped);
    // Exactly the two refusals, in click order, and the run is over once StartRun returns.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("\"OpenEEG\" cannot be used while \"Learn EEG\""));
    EXPECT_TRUE(messages[1].startsWith("\"Генерация ЭЭГ\" cannot be used while"));
    EXPECT_FALSE(form.State().RunActive());
    messages.clear();
    // After the run the command goes on to its file dialog, which is cancelled.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    form.btOpenEEG->click();
    EXPECT_TRUE(messages.isEmpty());
}

// Closing during a run asks it to stop; closing with no run leaves the stop flag down.
TEST_F(MainWindowTest, ClosingDuringARunAsksItToStop) {
    form.show();
    form.StartRun("Learn EEG", [&] { form.close(); });
    EXPECT_TRUE(form.State().flStop);
    form.State().flStop = false;
    form.show();
    form.close();  // no run: nothing to stop
    EXPECT_FALSE(form.State().flStop);
}

// With a zero interval, the first Yield reports no stop; the queued StopLearn click is delivered
// during the second Yield, which then reports the stop.
TEST_F(MainWindowTest, RunHostYieldLetsClicksThroughAndReportsTheStop) {
    TRunHost& host = form.Host();
    host.SetYieldInterval(std::chrono::steady_clock::duration::zero());
    form.StartRun("Learn EEG", [&] {
        EXPECT_FALSE(host.Yield());
        QMetaObject::invokeMethod(form.btStopLearn, "click", Qt::QueuedConnection);
        EXPECT_TRUE(host.Yield());
    });
    test::TempDir dir;
    form.State().SetOutputDir(dir.Path());
    // The chart picture is written as an SVG named after the given stem, in the output directory.
    host.SaveChartPicture("GrafEEGLearn_Lag1_");
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "GrafEEGLearn_Lag1_.svg"));
}

// Comma for German and Russian locales, dot for US English and the C locale.
TEST(ProgramSetupTest, DecimalSeparatorFromTheLocale) {
    EXPECT_EQ(DecimalSeparatorOf(QLocale(QLocale::German, QLocale::Germany)), ',');
    EXPECT_EQ(DecimalSeparatorOf(QLocale(QLocale::Russian, QLocale::Russia)), ',');
    EXPECT_EQ(DecimalSeparatorOf(QLocale(QLocale::English, QLocale::UnitedStates)), '.');
    EXPECT_EQ(DecimalSeparatorOf(QLocale::c()), '.');
}

// Under a limit on file size a save that passes it fails with an error naming the file, and the
// program goes on; left to its default, the system's signal ends the program in the middle of the
// save.
TEST(ProgramSetupDeathTest, ASaveBeyondTheFileSizeLimitIsAnErrorNotTheEndOfTheProgram) {
    test::TempDir dir;
    const std::string path = dir.File("model.xml");
    // Runs in the child process of each death test: only the soft limit is lowered, to 1000 bytes,
    // and a 5000-byte save is attempted. A reported Error becomes exit code 3 with its text on
    // stderr; a save that got through exits 0, which fails the expectation.
    const auto saveBeyondTheLimit = [&path] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileAtomic(path, std::string(5000, 'x'));
        } catch (const Error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            std::_Exit(3);
        }
        std::_Exit(0);
    };
    // With the file size signal ignored, the save fails with an error naming the file; without
    // that call the signal kills the child, as the second expectation checks.
    EXPECT_EXIT(
        {
            IgnoreFileSizeSignal();
            saveBeyondTheLimit();
        },
        testing::ExitedWithCode(3), "Cannot write file .*model\\.xml: File too large");
    EXPECT_EXIT(saveBeyondTheLimit(), testing::KilledBySignal(SIGXFSZ), "");
}

// Renders the window as it would open; with VEXA_SCREENSHOT set the picture is written there
// for a look by eye.
TEST_F(MainWindowTest, RendersAtItsClientSize) {
    // Shown and given an event pass so layout settles before the grab.
    form.show();
    QCoreApplication::processEvents();
    const QPixmap picture = form.grab();
    EXPECT_EQ(picture.size(), TVEXAForm::kClientSize);
    // The bottom panel, the leads list and the log take these sizes as the window opens.
    EXPECT_EQ(form.SplitterBottom->sizes().last(), 166);
    EXPECT_EQ(form.SplitterLeads->sizes().last(), 98);
    EXPECT_EQ(form.SplitterLogChart->sizes().first(), 590);
    if (const char* path = std::getenv("VEXA_SCREENSHOT")) picture.save(QString::fromUtf8(path));
}

TEST_F(MainWindowTest, GrowingTheWindowGrowsTheWorkAreaAndTheChartOnly) {
    form.show();
    // After growing to 1300 by 900 the three splitter parts keep their sizes, so the extra width
    // goes to the chart: it exceeds 1300 − 590 − 10 = 700.
    form.resize(1300, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.SplitterBottom->sizes().last(), 166);
    EXPECT_EQ(form.SplitterLeads->sizes().last(), 98);
    EXPECT_EQ(form.SplitterLogChart->sizes().first(), 590);
    EXPECT_GT(form.Chart1->width(), 1300 - 590 - 10);
    // Dragging a splitter gives the bottom panel more room.
    form.SplitterBottom->setSizes({500, 400});
    EXPECT_EQ(form.Memo1->height(), form.SplitterLogChart->height());
    EXPECT_GT(form.Memo1->height(), 300);
}

}  // namespace
}  // namespace vexa

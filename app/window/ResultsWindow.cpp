/*
 * Builds a fixed window from top to bottom: a control bar 34 pixels high with start, pause and
 * stop tool buttons, a Graph group holding two empty chart views in a horizontal splitter, and an
 * Information group of fixed height holding a memo. The button clicks go to the public click
 * methods, and each one only forwards to the net thread as Start, Pause or Terminate. The window
 * holds the thread by reference, so the thread must outlive the window.
 */
#include "app/window/ResultsWindow.h"

#include <QGroupBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "brain/NetThread.h"

namespace vexa {

namespace {

constexpr int kControlBarHeight = 34;
constexpr QSize kButtonSize{24, 25};
constexpr int kChart1Width = 511;
constexpr int kInformationHeight = 185;

// Buttons are added to the bar in call order, so the order of the calls below sets their order
// from left to right.
QToolButton* SpeedButton(QToolBar* bar, const char* name, QStyle::StandardPixmap glyph,
                         const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    // The icon draws itself greyed while the button is disabled: the glyph's second state.
    button->setIcon(bar->style()->standardIcon(glyph));
    button->setToolTip(hint);
    button->setFixedSize(kButtonSize);
    bar->addWidget(button);
    return button;
}

// Each view gets a fresh empty QChart; the view keeps its object name so it can be found by name.
QChartView* EmptyChart(QWidget* parent, const char* name) {
    auto* chart = new QChartView(new QChart, parent);
    chart->setObjectName(QString::fromLatin1(name));
    return chart;
}

}  // namespace

TForm1::TForm1(TNetThread& netThread, QWidget* parent) : QWidget(parent), netThread_(netThread) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("NetShowResults"));
    resize(kClientSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* controlBar = new QWidget(this);
    controlBar->setObjectName(QStringLiteral("ControlBar1"));
    controlBar->setFixedHeight(kControlBarHeight);
    auto* barLayout = new QHBoxLayout(controlBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new QToolBar(controlBar);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    // The buttons sit side by side from the left edge.
    toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    toolBar->layout()->setSpacing(0);
    barLayout->addWidget(toolBar);
    // The stretch after the toolbar takes up the bar's spare width and keeps the toolbar at its
    // natural size.
    barLayout->addStretch(1);
    // Icons are 6 pixels smaller than the 24x25 buttons (18x19), which leaves a border of about 3
    // pixels.
    toolBar->setIconSize(kButtonSize - QSize(6, 6));
    btnStart = SpeedButton(toolBar, "btnStart", QStyle::SP_MediaPlay, QStringLiteral("Start"));
    btnPause = SpeedButton(toolBar, "btnPause", QStyle::SP_MediaPause, QStringLiteral("Pause"));
    btnStop = SpeedButton(toolBar, "btnStop", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    layout->addWidget(controlBar);

    auto* graph = new QGroupBox(QStringLiteral("Graph"), this);
    auto* graphLayout = new QVBoxLayout(graph);
    auto* charts = new QSplitter(Qt::Horizontal, graph);
    Chart1 = EmptyChart(charts, "Chart1");
    Chart2 = EmptyChart(charts, "Chart2");
    charts->addWidget(Chart1);
    charts->addWidget(Chart2);
    // The splitter starts at 511 pixels for Chart1 and 1079 - 511 = 568 pixels for Chart2.
    charts->setSizes({kChart1Width, kClientSize.width() - kChart1Width});
    graphLayout->addWidget(charts);
    // Stretch factor 1 lets the graph take all the height that the fixed bar and the information
    // box leave, roughly 640 - 34 - 185 = 421 pixels at start-up.
    layout->addWidget(graph, 1);

    auto* information = new QGroupBox(QStringLiteral("Information"), this);
    information->setFixedHeight(kInformationHeight);
    auto* informationLayout = new QVBoxLayout(information);
    Memo2 = new QPlainTextEdit(information);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    informationLayout->addWidget(Memo2);
    layout->addWidget(information);

    // Each button calls its handler through a lambda, and the handlers stay public, so code
    // outside the window can trigger the same actions.
    connect(btnStart, &QToolButton::clicked, this, [this] { btnStartClick(); });
    connect(btnPause, &QToolButton::clicked, this, [this] { btnPauseClick(); });
    connect(btnStop, &QToolButton::clicked, this, [this] { btnStopClick(); });
}

void TForm1::btnStartClick() {
    netThread_.Start();
}

void TForm1::btnPauseClick() {
    netThread_.Pause();
}

void TForm1::btnStopClick() {
    netThread_.Terminate();
}

}  // namespace vexa

#include <QLayout>
#include <QScrollArea>

#include "app/window/MainWindow.h"

namespace vexa {

namespace {

// The work area left of the lead list and above the bottom panel holds the controls at fixed
// positions; it scrolls when the splitters make it smaller than the controls need, with this
// margin beyond the rightmost and lowest of them.
constexpr int kWorkAreaMargin = 4;
// Where the picked voxel's structure and Brodmann area may reach: below the grid buttons.
constexpr int kLabelsRight = 666;
// The Brodmann area's caption, below where the structure's name starts.
constexpr int kAreaCaptionX = 398;
constexpr int kBottomPanelHeight = 166;
constexpr int kLeadListWidth = 98;
constexpr int kLogWidth = 590;
constexpr int kSplitterWidth = 3;

template <class T>
T* Place(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                    bool enabled = true) {
    auto* button = Place<QPushButton>(parent, name, geometry);
    button->setText(caption);
    button->setEnabled(enabled);
    return button;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, QPoint position,
              int width = 0) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(position);
    label->adjustSize();
    if (width > label->width()) label->resize(width, label->height());
    return label;
}

// A value label starts where it was placed, or just after its caption where the caption's
// font makes it wider than planned, and reaches to the next caption on its line (at least as
// far as its own text).
QLabel* ValueLabel(QWidget* parent, const char* name, const QString& text, const QLabel* caption,
                   QPoint position, int nextCaptionX) {
    const int x = std::max(position.x(), caption->geometry().right() + 4);
    return Label(parent, name, text, {x, position.y()}, nextCaptionX - 4 - x);
}

}  // namespace

void TVEXAForm::CreateControls() {
    setWindowTitle(QStringLiteral("VEXA EEG:"));
    // The positions were laid out for an 11-pixel font.
    QFont windowFont = font();
    windowFont.setPixelSize(11);
    setFont(windowFont);

    auto* work = new QWidget;
    work->setObjectName(QStringLiteral("WorkArea"));

    // The command column.
    constexpr bool off = false;
    btOpenEEG = Button(work, "btOpenEEG", "OpenEEG", {8, 8, 185, 24});
    btCreateVEXA = Button(work, "btCreateVEXA", "Add New VEXAMap", {8, 38, 185, 21});
    btLoad = Button(work, "btLoad", "OpenVEXA", {8, 65, 185, 21}, off);
    btSave = Button(work, "btSave", "SaveVEXA", {8, 92, 185, 21}, off);
    btInitWeightsCenters =
        Button(work, "btInitWeightsCenters", "InitWeights VEXA", {8, 119, 185, 21}, off);
    btDrawVEXA = Button(work, "btDrawVEXA", "Draw VEXA", {8, 146, 185, 25}, off);
    btStepVEXA = Button(work, "btStepVEXA", "Step VEXA", {8, 177, 185, 24}, off);
    btGetVectorEEG = Button(work, "btGetVectorEEG", QStringLiteral("Получить потенциалы "),
                            {8, 207, 185, 24}, off);
    btGenerateEEG =
        Button(work, "btGenerateEEG", QStringLiteral("Генерация ЭЭГ"), {8, 237, 185, 24}, off);
    btCorInpOutp = Button(work, "btCorInpOutp", "CorrelInputOutpur", {8, 267, 185, 24}, off);
    btLearnEEG = Button(work, "btLearnEEG", "Learn EEG", {8, 297, 185, 25});
    btClose = Button(work, "btClose", "CloseEEG", {8, 328, 185, 24});
    btSetPar = Button(work, "btSetPar", "SetParams Param VEXA", {8, 358, 185, 21}, off);
    btGetEEG = Button(work, "btGetEEG", "GetEEG", {8, 387, 185, 24});
    btGetResist =
        Button(work, "btGetResist", QStringLiteral("Матрица сопротивлений"), {8, 417, 185, 25});
    btDists = Button(work, "btDists", QStringLiteral("Матрица расстояний"), {8, 448, 185, 25});
    btCopyMap = Button(work, "btCopyMap", "CopyMap", {8, 479, 184, 25});

    // The brain picture and its controls.
    cbPlane = Place<QComboBox>(work, "cbPlane", {199, 8, 177, 21});
    cbPlane->addItems({"Fronthal", "Sagital", "Horisontal"});
    cbPlane->setCurrentIndex(0);
    cbPlane->setToolTip(QStringLiteral("В какой плоскости разрез"));
    ScrollBar1 = Place<QScrollBar>(work, "ScrollBar1", {382, 8, 265, 21});
    ScrollBar1->setOrientation(Qt::Horizontal);
    ScrollBar1->setRange(-85, 85);
    ScrollBar1->setPageStep(10);
    ScrollBar1->setValue(0);
    ScrollBar1->setToolTip(QStringLiteral("Разрез"));
    // Over the scroll bar, where it shows the bar's position; clicks go through to the bar.
    Label7 = Label(work, "Label7", "40", {527, 16}, 24);
    Label7->setAttribute(Qt::WA_TransparentForMouseEvents);
    imBrain = new TBrainImage(QSize(448, 443), work);
    imBrain->setObjectName(QStringLiteral("imBrain"));
    imBrain->move(199, 35);
    ScrollBar2 = Place<QScrollBar>(work, "ScrollBar2", {653, 35, 15, 398});
    ScrollBar2->setOrientation(Qt::Vertical);
    ScrollBar2->setRange(5, 1000);
    ScrollBar2->setPageStep(10);
    ScrollBar2->setValue(128);
    ScrollBar2->setToolTip(QStringLiteral("Соотношение активации и цветовой температуры"));
    // Lies on the picture's lower edge, above it.
    cbRepainting = Place<QCheckBox>(work, "cbRepainting", {472, 432, 145, 17});
    cbRepainting->setText(QStringLiteral("Выводить изменения"));
    cbRepainting->setChecked(false);
    cbRepainting->setAutoFillBackground(true);
    Label4 = Label(work, "Label4", "Lobe:", {199, 484});
    Label5 = Label(work, "Label5", "Structure:", {343, 484});
    Label1 = ValueLabel(work, "Label1", "<>", Label4, {232, 484}, Label5->x());
    Label2 = ValueLabel(work, "Label2", "<>", Label5, {398, 484}, kLabelsRight);
    // Beside the structure there is no room left for the longest area names ("Brodmann_area_10"
    // and the like) before the grid buttons: the area goes on the coordinates' line, after them.
    Label6 = Label(work, "Label6", "Brodman Area", {kAreaCaptionX, 502});
    Label3 = ValueLabel(work, "Label3", "<>", Label6, {kAreaCaptionX, 502}, kLabelsRight);
    Label8 = Label(work, "Label8", "X:", {198, 502});
    Label10 = Label(work, "Label10", "Y:", {257, 502});
    Label12 = Label(work, "Label12", "Z:", {310, 502});
    LbX = ValueLabel(work, "LbX", "X", Label8, {214, 502}, Label10->x());
    LbY = ValueLabel(work, "LbY", "X", Label10, {273, 502}, Label12->x());
    LbZ = ValueLabel(work, "LbZ", "X", Label12, {326, 502}, 380);

    // The run controls and the parameter grid.
    btStopLearn = Button(work, "btStopLearn", "StopLearn", {674, 8, 138, 32});
    btMarkAll = Button(work, "btMarkAll", QStringLiteral("Выделить все"), {820, 8, 85, 33});
    btSaveText = Button(work, "btSaveText", "Save Text", {674, 46, 138, 34});
    BitBtn1 = Button(work, "BitBtn1", "BitBtn1", {824, 64, 73, 33});
    BitBtn6 = Button(work, "BitBtn6", "InitInWeight", {674, 86, 137, 33});
    vledParams = new TParamGridView(params_, work);
    vledParams->setObjectName(QStringLiteral("vledParams"));
    vledParams->setGeometry(674, 125, 229, 308);
    btProba = Button(work, "btProba", QStringLiteral("W2V сеть"), {666, 439, 137, 26});
    btLearnW2V = Button(work, "btLearnW2V", "LearnW2V", {809, 439, 89, 25});
    btClearGraph = Button(work, "btClearGraph", "ClearGraph", {666, 479, 137, 26});

    const QRect used = work->childrenRect();
    work->setMinimumSize(used.right() + 1 + kWorkAreaMargin, used.bottom() + 1 + kWorkAreaMargin);

    auto* workScroll = new QScrollArea;
    workScroll->setObjectName(QStringLiteral("WorkScroll"));
    workScroll->setFrameShape(QFrame::NoFrame);
    workScroll->setWidgetResizable(true);
    workScroll->setWidget(work);

    clLeads = new QListWidget;
    clLeads->setObjectName(QStringLiteral("clLeads"));

    SplitterLeads = new QSplitter(Qt::Horizontal);
    SplitterLeads->setObjectName(QStringLiteral("SplitterLeads"));
    SplitterLeads->addWidget(workScroll);
    SplitterLeads->addWidget(clLeads);

    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        // The log holds lines of tens of thousands of characters (the distance matrix); text
        // without shaping lays out in half the time, and the log's Latin, Cyrillic and digits need
        // none.
        QFont font = Memo1->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        Memo1->setFont(font);
    }

    Chart1 = new TChartView(chart_);
    Chart1->setObjectName(QStringLiteral("Chart1"));

    SplitterLogChart = new QSplitter(Qt::Horizontal);
    SplitterLogChart->setObjectName(QStringLiteral("SplitterLogChart"));
    SplitterLogChart->addWidget(Memo1);
    SplitterLogChart->addWidget(Chart1);

    SplitterBottom = new QSplitter(Qt::Vertical);
    SplitterBottom->setObjectName(QStringLiteral("SplitterBottom"));
    SplitterBottom->addWidget(SplitterLeads);
    SplitterBottom->addWidget(SplitterLogChart);
    setCentralWidget(SplitterBottom);

    // Growing the window grows the work area and the chart; the lead list, the bottom panel
    // and the log keep their size until a splitter is dragged.
    for (QSplitter* splitter : {SplitterLeads, SplitterLogChart, SplitterBottom}) {
        splitter->setHandleWidth(kSplitterWidth);
        splitter->setChildrenCollapsible(false);
    }
    SplitterLeads->setStretchFactor(0, 1);
    SplitterLeads->setStretchFactor(1, 0);
    SplitterLogChart->setStretchFactor(0, 0);
    SplitterLogChart->setStretchFactor(1, 1);
    SplitterBottom->setStretchFactor(0, 1);
    SplitterBottom->setStretchFactor(1, 0);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    resize(kClientSize);
    layout()->activate();
    const QSize central = SplitterBottom->size();
    SplitterBottom->setSizes(
        {central.height() - kBottomPanelHeight - kSplitterWidth, kBottomPanelHeight});
    SplitterLeads->setSizes({central.width() - kLeadListWidth - kSplitterWidth, kLeadListWidth});
    SplitterLogChart->setSizes({kLogWidth, central.width() - kLogWidth - kSplitterWidth});
}

}  // namespace vexa

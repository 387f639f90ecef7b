/*
 * Builds a fixed-size dialog with every control at set coordinates, then connects the lists and
 * buttons to handlers that read the controls' current state. Each showing refills the lead list,
 * either from the loaded recordings or from the built-in electrode names, and resets the counts.
 * The centre kind then decides which count controls can be used. "Создать" gathers the picks into
 * one set of choices and builds the model under the command guard, repaints the brain image, and
 * closes the dialog with OK.
 */
#include "app/window/CreateDialog.h"

#include <QMessageBox>
#include <QShowEvent>
#include <QStyle>

#include "brain/Electrodes.h"
#include "runs/AppState.h"
#include "runs/ModelCreation.h"

namespace vexa {

namespace {

// The layout was made for this height of a one-line control.
constexpr int kLineHeight = 21;
constexpr int kInitialCenterItem = 4;  // "Custom Clusters"
constexpr int kInitialCount = 30;
constexpr int kLeadColumns = 3;

// Only the position is given; adjustSize then makes the label exactly as large as its caption.
QLabel* Label(QWidget* parent, const char* name, const QString& caption, QPoint position) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(position);
    label->adjustSize();
    return label;
}

QComboBox* ComboBox(QWidget* parent, const char* name, QPoint position, int width,
                    const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // Only the width varies between boxes; the height is the one-line height the layout was made
    // for.
    combo->setGeometry(position.x(), position.y(), width, kLineHeight);
    combo->addItems(items);
    // Long items are shown whole when the list drops down.
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 8);
    return combo;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                    QStyle::StandardPixmap glyph) {
    auto* button = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // With auto-default off, a button that takes the focus does not become the dialog's default,
    // so Enter stays with the one button later made default.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The guard reports a failure in a critical message box titled like the dialog. The controls must
// exist before ConnectHandlers runs, because it reads the control pointers, which stay null until
// CreateControls sets them.
TVEXACreate::TVEXACreate(TAppState& state, TBrainImage& imBrain, const QScrollBar& colourGain,
                         QWidget* parent)
    : QDialog(parent),
      state_(state),
      imBrain_(imBrain),
      colourGain_(colourGain),
      guard_(
          [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); }) {
    CreateControls();
    ConnectHandlers();
}

void TVEXACreate::SetErrorReporter(TCommandGuard::TReporter reporter) {
    guard_.SetReporter(std::move(reporter));
}

void TVEXACreate::CreateControls() {
    setObjectName(QStringLiteral("VEXACreate"));
    setWindowTitle(QStringLiteral("Создание VEXA"));
    QFont dialogFont(QStringLiteral("Tahoma"));
    dialogFont.setPixelSize(11);
    setFont(dialogFont);
    // The size is fixed because every control is placed at absolute coordinates and none would
    // follow a resize.
    setFixedSize(kClientSize);

    StaticText1 = Label(this, "StaticText1", QStringLiteral("Центры мозга"), {16, 24});
    cbCenters = ComboBox(
        this, "cbCenters", {128, 20}, 162,
        {"Lobes", "Structures", "Brodman Areas", "Voxels", "Custom Clusters", "Some Centers"});
    cbCenters->setToolTip(QStringLiteral("Тип деления на центры мозга"));
    // Setting the index here does not emit activated, so cbCentersSelect does not run now;
    // FormShow runs it at each showing.
    cbCenters->setCurrentIndex(kInitialCenterItem);

    Label1 = Label(this, "Label1", QStringLiteral("Количество кластеров"), {16, 51});
    // A combo box one may type into; only picking an item does anything.
    cbClusterCount = ComboBox(this, "cbClusterCount", {168, 48}, 121, {"30", "39", "55"});
    cbClusterCount->setEditable(true);
    // Typed text never becomes an item, so the item indices that ClusterCountOfItem reads stay
    // fixed.
    cbClusterCount->setInsertPolicy(QComboBox::NoInsert);
    cbClusterCount->setCurrentIndex(0);

    Label2 = Label(this, "Label2", QStringLiteral("Количество центров"), {16, 80});
    seCenterCount = new QSpinBox(this);
    seCenterCount->setObjectName(QStringLiteral("seCenterCount"));
    seCenterCount->setGeometry(168, 75, 121, kLineHeight);
    seCenterCount->setRange(2, 2394);
    seCenterCount->setValue(kInitialCount);

    Label3 = new QLabel(QStringLiteral("Тип восстановления начального состояния центров"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setGeometry(16, 104, 138, 39);
    cbInvType = ComboBox(this, "cbInvType", {160, 103}, 129,
                         {QStringLiteral("Линейный (псевдообратная матрица)"),
                          QStringLiteral("Трехслойным перцептроном")});
    cbInvType->setCurrentIndex(0);

    Label4 = Label(this, "Label4", QStringLiteral("Монтаж"), {16, 152});
    cbMontage = ComboBox(this, "cbMontage", {160, 149}, 129,
                         {QStringLiteral("Снять выделение"), QStringLiteral("10-20% 19 каналов"),
                          QStringLiteral("10-10% 31 канал "), QStringLiteral("10-10% All")});
    // No preset is shown at first. Because activated fires on every pick, picking the same preset
    // again applies it again.
    cbMontage->setCurrentIndex(-1);

    // Three columns side by side; more items scroll sideways.
    clLeads = new QListWidget(this);
    clLeads->setObjectName(QStringLiteral("clLeads"));
    clLeads->setGeometry(16, 221, 274, 282);
    clLeads->setFlow(QListView::TopToBottom);
    clLeads->setWrapping(true);
    clLeads->setResizeMode(QListView::Adjust);
    clLeads->setUniformItemSizes(true);
    // With a 1-pixel frame, (274 − 2) / 3 gives 90 pixels for each column. Integer division drops
    // any remainder, so three columns always fit.
    const int columnWidth = (clLeads->width() - 2 * clLeads->frameWidth()) / kLeadColumns;
    clLeads->setGridSize(QSize(columnWidth, clLeads->fontMetrics().height() + 4));

    BitBtn2 = Button(this, "BitBtn2", QStringLiteral("Отмена"), {16, 512, 129, 41},
                     QStyle::SP_DialogCancelButton);
    btCreate = Button(this, "btCreate", QStringLiteral("Создать"), {161, 512, 129, 41},
                      QStyle::SP_DialogOkButton);
    // Enter presses "Создать"; Esc cancels, as "Отмена" does.
    btCreate->setDefault(true);
}

void TVEXACreate::ConnectHandlers() {
    // The index that activated carries is dropped; each handler reads the box's current index
    // itself.
    connect(cbCenters, &QComboBox::activated, this, [this] { cbCentersSelect(); });
    connect(cbClusterCount, &QComboBox::activated, this, [this] { cbClusterCountSelect(); });
    connect(cbMontage, &QComboBox::activated, this, [this] { cbMontageSelect(); });
    connect(btCreate, &QPushButton::clicked, this, [this] { btCreateClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TVEXACreate::showEvent(QShowEvent* event) {
    // Only becoming visible counts, not a restore from minimised.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

// Each lead can be ticked by the user and starts unticked, so a new showing never carries over old
// ticks.
void TVEXACreate::AddLeadItem(const QString& text) {
    auto* item = new QListWidgetItem(text, clLeads);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
}

// One entry per list item, in the same order; an empty list gives an empty vector.
std::vector<bool> TVEXACreate::CheckedLeads() const {
    std::vector<bool> checked(static_cast<std::size_t>(clLeads->count()));
    for (int i = 0; i < clLeads->count(); ++i)
        checked[static_cast<std::size_t>(i)] = clLeads->item(i)->checkState() == Qt::Checked;
    return checked;
}

void TVEXACreate::FormShow() {
    clLeads->clear();
    // Leads come from the loaded recordings when there are any; otherwise the built-in electrode
    // names fill the list.
    if (state_.EEGArr) {
        const TEEGLeadList& leads = state_.EEGArr->EEGLeads();
        for (std::size_t i = 0; i < leads.Count(); ++i)
            AddLeadItem(QString::fromStdString(leads[i].Name()));
    } else {
        for (const std::string_view name : ElectrodeNames)
            AddLeadItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    // These resets happen before cbCentersSelect, which may overwrite the count with the value the
    // centre kind gives.
    cbClusterCount->setCurrentIndex(0);
    seCenterCount->setValue(kInitialCount);
    // The count and its enabled states are those of the centre kind shown, the first time too,
    // when no kind has been picked yet.
    cbCentersSelect();
}

// An index for which no choice is returned, such as -1, leaves every control as it was.
void TVEXACreate::cbCentersSelect() {
    const std::optional<TCenterKindChoice> choice =
        CenterKindChoiceOfItem(cbCenters->currentIndex());
    if (!choice) return;
    // Kinds with clusters enable the cluster box and reset it to its first item. Kinds without
    // clusters disable it. In both cases the count and its enabled state come from the choice.
    if (choice->ClusterEnabled) {
        seCenterCount->setEnabled(choice->CountEnabled);
        cbClusterCount->setEnabled(true);
        cbClusterCount->setCurrentIndex(0);
        seCenterCount->setValue(choice->Count);
    } else {
        cbClusterCount->setEnabled(false);
        seCenterCount->setValue(choice->Count);
        seCenterCount->setEnabled(choice->CountEnabled);
    }
}

void TVEXACreate::cbClusterCountSelect() {
    // If the picked index gives no count, the count stays as it was. The count box is disabled
    // either way, so after a cluster pick the count can only follow the cluster box.
    if (const std::optional<int> count = ClusterCountOfItem(cbClusterCount->currentIndex()))
        seCenterCount->setValue(*count);
    seCenterCount->setEnabled(false);
}

void TVEXACreate::cbMontageSelect() {
    std::vector<bool> checked = CheckedLeads();
    // The preset for the picked index is applied to the current ticks, which are then written back
    // item by item. The loop needs the vector to keep one entry per list item.
    ApplyMontagePreset(cbMontage->currentIndex(), checked);
    for (int i = 0; i < clLeads->count(); ++i)
        clLeads->item(i)->setCheckState(checked[static_cast<std::size_t>(i)] ? Qt::Checked
                                                                             : Qt::Unchecked);
}

// All the choices are read from the controls as they stand when the button is pressed.
void TVEXACreate::btCreateClick() {
    guard_.Run([this] {
        TCreateChoices choices;
        choices.Checked = CheckedLeads();
        choices.CenterItem = cbCenters->currentIndex();
        choices.CenterCount = seCenterCount->value();
        choices.InvTypeItem = cbInvType->currentIndex();
        // The canvas receives the drawing, the colour scroll bar's position is passed as the gain,
        // and the dialog is given as the parent.
        CreateVEXAMap(state_, choices, &imBrain_.Canvas(), colourGain_.value(), this);
        imBrain_.update();
    });
    // "Создать" closes the dialog with OK, after a failure's message too.
    accept();
}

// Cancel closes the dialog without touching the state; the ticks and picks stay for the next
// showing.
void TVEXACreate::BitBtn2Click() {
    reject();
}

}  // namespace vexa

/*
 * Shows the grid model as a table with one row per model row: column 0 holds the keys and cannot
 * be edited, and column 1 holds the editable values. A user's edit reaches OnEdit through
 * itemChanged. A model change comes back through the grid's change listener into ShowValue. The
 * showing_ flag marks text the code writes itself, so the itemChanged handler ignores it and a
 * model change is never reported back as a user edit.
 */
#include "app/window/ParamGridView.h"

#include <QHeaderView>

namespace vexa {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TParamGridView::TParamGridView(TParamGrid& grid, QWidget* parent)
    : QTableWidget(static_cast<int>(grid.RowCount()), 2, parent), grid_(grid) {
    setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    setColumnWidth(0, 90);
    setColumnWidth(1, 116);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);

    showing_ = true;
    for (std::size_t row = 0; row < grid_.RowCount(); ++row) {
        auto* key = new QTableWidgetItem(Utf8(grid_.Rows()[row].Key));
        key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // keys are fixed
        setItem(static_cast<int>(row), 0, key);
        setItem(static_cast<int>(row), 1, new QTableWidgetItem(Utf8(grid_.Rows()[row].Value)));
    }
    showing_ = false;

    // The listener captures this, so the grid must stop calling it once the view is gone.
    grid_.AddChangeListener([this](std::size_t row) { ShowValue(row); });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Guarding on showing_ keeps ShowValue's own setText from calling OnEdit; key cells and an
        // unset OnEdit are ignored as well.
        if (showing_ || item->column() != 1 || !OnEdit) return;
        const QByteArray text = item->text().toUtf8();
        const std::string value(text.constData(), static_cast<std::size_t>(text.size()));
        const auto row = static_cast<std::size_t>(item->row());
        // Text equal to the stored value, such as an edit committed unchanged, is not passed on.
        if (grid_.Rows()[row].Value != value) OnEdit(row, value);
    });
}

void TParamGridView::ShowValue(std::size_t row) {
    QTableWidgetItem* cell = item(static_cast<int>(row), 1);
    const QString value = Utf8(grid_.Rows()[row].Value);
    // A missing cell (a row outside the table) or identical text is skipped, so no itemChanged
    // fires for a write that changes nothing.
    if (!cell || cell->text() == value) return;
    showing_ = true;
    cell->setText(value);
    showing_ = false;
}

}  // namespace vexa

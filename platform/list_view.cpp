// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/list_view.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "platform/qt_text.h"

// Registers this model as the list's observer (the list holds one pointer), so each row change the
// list makes arrives here as begin and end calls.
ListTableModel::ListTableModel(CListCtrl& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
    list_.SetObserver(this);
}

// Unhooks itself so the list does not call into this model after it is gone.
ListTableModel::~ListTableModel() { list_.SetObserver(nullptr); }

int ListTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the root has rows.
    return parent.isValid() ? 0 : list_.GetItemCount();
}

int ListTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.GetColumnCount();
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
    // Row looks are asked first for pictures, colours and tooltips. An invalid answer falls
    // through, so a tooltip with no look of its own shows the cell's text.
    if (looks_ != nullptr &&
        (role == Qt::DecorationRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole)) {
        QVariant look = looks_->Look(index.row(), index.column(), role);
        if (look.isValid()) return look;
    }
    // Any other role gets an empty QVariant, which leaves the view's default.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return ToQString(list_.GetItemText(index.row(), index.column()));
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= list_.GetColumnCount())
        return {};
    if (role == Qt::DisplayRole) return ToQString(list_.GetColumn(section).title);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void ListTableModel::RowsAboutToBeInserted(int first, int count) {
    // Each announcement bumps the change counter and marks the rows as changing until the matching
    // end call. Qt's row range is inclusive, so inserting 3 rows at 5 announces rows 5 to 7.
    ++changes_;
    changing_ = true;
    beginInsertRows({}, first, first + count - 1);
}

void ListTableModel::RowsInserted() {
    endInsertRows();
    changing_ = false;
}

void ListTableModel::RowsAboutToBeRemoved(int first, int count) {
    ++changes_;
    changing_ = true;
    beginRemoveRows({}, first, first + count - 1);
}

void ListTableModel::RowsRemoved() {
    endRemoveRows();
    changing_ = false;
}

void ListTableModel::RowsAboutToBeReset() {
    ++changes_;
    changing_ = true;
    beginResetModel();
}

// Cell edits are counted but not marked as changing, because no rows move. Every column of rows
// firstRow..lastRow is repainted.
void ListTableModel::CellsChanged(int firstRow, int lastRow) {
    ++changes_;
    emit dataChanged(index(firstRow, 0), index(lastRow, columnCount() - 1));
}

void ListTableModel::RowsReset() {
    endResetModel();
    changing_ = false;
}

void ListTableModel::LooksChanged() {
    // With no rows or columns there is no corner index to name. Only the three look roles are
    // announced, so display texts are not read again.
    if (rowCount() == 0 || columnCount() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                     {Qt::DecorationRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

void ListTableModel::ColumnsChanged() {
    // An empty reset makes the view ask columnCount and headerData again.
    beginResetModel();
    endResetModel();
}

void ListTableModel::SelectionChanged(int row) {
    // The ListView sets this callback to its SelectRow, so the list's choice of row reaches the
    // screen.
    if (selectionChanged) selectionChanged(row);
}

ListView::ListView(CListCtrl& list, QWidget* parent)
    : QTableView(parent), list_(list), model_(list, this) {
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One stop in the tab order: Tab leaves the list, the arrow keys move in it.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);

    // The selected row is the selection, not the current index: the current
    // index stays on a row that was deselected or moves on after a removal.
    // While rows change, the view moves its selection on by itself (onto the
    // row after a removed one); the list says which row is selected after.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Selection moves that the view makes itself are ignored: those made while following the
        // list's own choice, and those made while rows are inserted, removed or reset.
        if (following_ || model_.Changing()) return;
        const QModelIndexList rows = selectionModel()->selectedRows();
        list_.SetSelectedRow(rows.isEmpty() ? -1 : rows.front().row());
    });
    model_.selectionChanged = [this](int row) { SelectRow(row); };
}

void ListView::ShowColumns() {
    // The reset comes first, so the new columns exist before their widths are applied.
    model_.ColumnsChanged();
    for (int column = 0; column < list_.GetColumnCount(); ++column)
        setColumnWidth(column, list_.GetColumn(column).width);
}

void ListView::SelectRow(int row) {
    // While following_ is set, the selectionChanged handler ignores the change, so the row the
    // list chose is not written back into it.
    following_ = true;
    if (row < 0) {
        clearSelection();
        // For -1 the current index is cleared too, with NoUpdate so the selection is not touched
        // again.
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    } else {
        selectRow(row);
    }
    following_ = false;
}

// A click on empty space leaves no row selected.
void ListView::mousePressEvent(QMouseEvent* event) {
    // The selection is cleared before the base handler runs, and the handler then stores -1 in the
    // list. A press on a row is left to the base handler, which selects it as usual.
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    QTableView::mousePressEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first; the callbacks act on whatever row the presses before them
    // selected.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && doubleClicked) doubleClicked();
    if (event->button() == Qt::RightButton && rightDoubleClicked) rightDoubleClicked();
}

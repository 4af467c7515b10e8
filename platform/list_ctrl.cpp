// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/list_ctrl.h"

#include <algorithm>

#include "engine/text_utils.h"
#include "platform/reserve.h"

namespace {

// Returned by reference for any cell out of range, so it lives as long as the program.
const std::string kNoText;

// A cell never ends inside a character.
std::string_view CutToCell(std::string_view text) { return CutBetweenCharacters(text, kCellLimit); }

void CutCells(CListCtrl::Row& cells) {
    for (std::string& cell : cells) {
        if (cell.size() > kCellLimit) cell.resize(CutToCell(cell).size());
    }
}

}  // namespace

// The index is clamped into 0..count, so -1 inserts first and a too-large index appends; the index
// used is returned.
int CListCtrl::InsertColumn(int index, std::string_view title, int width) {
    index = std::clamp(index, 0, GetColumnCount());
    columns_.insert(columns_.begin() + index, ListColumn{std::string(title), width});
    return index;
}

// The empty folder is interned first, so it always has number 0; DeleteAllItems restores this.
CListCtrl::CListCtrl() { folders_.Intern(""); }

const std::string& CListCtrl::Cell(const StoredRow& row, int column) const {
    return column == folderColumn_ ? folders_.Text(row.folder)
                                   : row.cells[static_cast<std::size_t>(column)];
}

void CListCtrl::SetCell(StoredRow& row, int column, std::string_view text) {
    if (column == folderColumn_) {
        row.folder = folders_.Intern(text);
    } else {
        row.cells[static_cast<std::size_t>(column)] = text;
    }
}

// Cuts long cells, then moves the folder text into the shared store and empties its cell.
CListCtrl::StoredRow CListCtrl::Stored(Row cells) {
    CutCells(cells);
    StoredRow row;
    row.folder = folders_.Intern(cells[static_cast<std::size_t>(folderColumn_)]);
    cells[static_cast<std::size_t>(folderColumn_)].clear();
    row.cells = std::move(cells);
    return row;
}

std::size_t CListCtrl::PathHash(const StoredRow& row) const {
    return folders_.PathHash(row.folder, Cell(row, nameColumn_));
}

const std::string& CListCtrl::GetItemText(int row, int column) const {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= kColumns) return kNoText;
    return Cell(rows_[static_cast<std::size_t>(row)], column);
}

bool CListCtrl::SetItemText(int row, int column, std::string_view text) {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= kColumns) return false;
    WillChange();
    StoredRow& cells = rows_[static_cast<std::size_t>(row)];
    SetCell(cells, column, CutToCell(text));
    // Changing a row's folder or name changes its path key, which the table cannot move, so the
    // whole table is rebuilt before the next unique append.
    if (column == folderColumn_ || column == nameColumn_) pathsStale_ = true;
    if (Notifying()) observer_->CellsChanged(row, row);
    return true;
}

int CListCtrl::InsertItem(int row, std::string_view text) {
    Row cells;
    cells[0] = text;
    return InsertItem(row, std::move(cells));
}

int CListCtrl::InsertItem(int row, Row cells) {
    row = std::clamp(row, 0, GetItemCount());
    StoredRow stored = Stored(std::move(cells));
    WillChange();
    if (Notifying()) observer_->RowsAboutToBeInserted(row, 1);
    // Only a row added at the end leaves every held index valid, so only it is entered at once.
    const bool atEnd = row == GetItemCount();
    rows_.insert(rows_.begin() + row, std::move(stored));
    if (atEnd) {
        RememberPath(static_cast<std::uint32_t>(row));
    } else {
        pathsStale_ = true;  // the rows after it moved
    }
    // A selection at or after the new row moves down one: selected 3, insert at 3, selected 4; no
    // selection (-1) stays.
    if (selected_ >= row) ++selected_;
    if (Notifying()) observer_->RowsInserted();
    return row;
}

void CListCtrl::Reserve(int rows) {
    if (rows <= 0) return;
    ReserveGrowing(rows_, static_cast<std::size_t>(rows));
    // A stale table is rebuilt at full size anyway, so only a current one is reserved.
    if (!pathsStale_) paths_.Reserve(static_cast<std::size_t>(rows));
}

int CListCtrl::AppendUniqueItem(Row cells) { return AppendUnique(Stored(std::move(cells))); }

int CListCtrl::AppendUniquePath(std::string_view folder, std::string_view name) {
    StoredRow stored;
    stored.folder = folders_.Intern(CutToCell(folder));
    stored.cells[static_cast<std::size_t>(nameColumn_)] = CutToCell(name);
    return AppendUnique(std::move(stored));
}

// Returns -1 without changing the rows or notifying when a row with the same folder number and
// name exists. The new index enters the table before its row is pushed; the table grows before it
// is held, so hashOf only ever sees existing rows.
int CListCtrl::AppendUnique(StoredRow stored) {
    RebuildPathsIfStale();
    const std::string& name = stored.cells[static_cast<std::size_t>(nameColumn_)];
    const auto row = static_cast<std::uint32_t>(rows_.size());
    const std::uint32_t holder = paths_.Insert(
        folders_.PathHash(stored.folder, name), row,
        [&](std::uint32_t held) {
            const StoredRow& other = rows_[held];
            return other.folder == stored.folder && Cell(other, nameColumn_) == name;
        },
        [&](std::uint32_t held) { return PathHash(rows_[held]); });
    if (holder != row) return -1;
    WillChange();
    if (Notifying()) observer_->RowsAboutToBeInserted(static_cast<int>(row), 1);
    rows_.push_back(std::move(stored));
    if (Notifying()) observer_->RowsInserted();
    return static_cast<int>(row);
}

bool CListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= GetItemCount()) return false;
    DeleteItems({row});
    return true;
}

void CListCtrl::DeleteItems(const std::vector<int>& rows) {
    // Flags skip out-of-range and repeated indices, so count is the number of distinct rows that
    // really go.
    std::vector<bool> doomed(rows_.size(), false);
    std::size_t count = 0;
    for (int row : rows) {
        if (row >= 0 && row < GetItemCount() && !doomed[static_cast<std::size_t>(row)]) {
            doomed[static_cast<std::size_t>(row)] = true;
            ++count;
        }
    }
    if (count == 0) return;
    // One row going is reported as a single removal, several as a reset of the whole list.
    const bool single = count == 1;
    WillChange();
    if (Notifying()) {
        if (single) {
            observer_->RowsAboutToBeRemoved(rows.front(), 1);
        } else {
            observer_->RowsAboutToBeReset();
        }
    }
    // Compacts in place, keeping order, and follows the selected row to its new index; a deleted
    // selection becomes -1.
    std::size_t kept = 0;
    int newSelected = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (doomed[i]) continue;
        if (static_cast<int>(i) == selected_) newSelected = static_cast<int>(kept);
        if (kept != i) rows_[kept] = std::move(rows_[i]);
        ++kept;
    }
    rows_.resize(kept);
    // Every later row's index shifts, so the path table is stale.
    pathsStale_ = true;
    selected_ = newSelected;
    if (!Notifying()) return;
    if (single) {
        observer_->RowsRemoved();
    } else {
        observer_->RowsReset();
    }
    observer_->SelectionChanged(selected_);
}

void CListCtrl::DeleteAllItems() {
    WillChange();
    if (Notifying()) observer_->RowsAboutToBeReset();
    rows_.clear();
    paths_ = IndexTable();
    folders_.Clear();
    folders_.Intern("");
    // A fresh empty table matches the empty rows, so it is current rather than stale.
    pathsStale_ = false;
    selected_ = -1;
    if (Notifying()) observer_->RowsReset();
}

bool CListCtrl::SwapItems(int a, int b) {
    if (a < 0 || b < 0 || a >= GetItemCount() || b >= GetItemCount()) return false;
    WillChange();
    std::swap(rows_[static_cast<std::size_t>(a)], rows_[static_cast<std::size_t>(b)]);
    pathsStale_ = true;
    // The observer hears of the rows from the lower to the higher index as changed.
    if (Notifying()) observer_->CellsChanged(std::min(a, b), std::max(a, b));
    return true;
}

void CListCtrl::SetSelectedRow(int row) {
    // Anything outside -1..count-1 clears the selection; setting the same row again is not
    // reported.
    if (row < -1 || row >= GetItemCount()) row = -1;
    if (row == selected_) return;
    selected_ = row;
    if (Notifying()) observer_->SelectionChanged(row);
}

void CListCtrl::SetPathColumns(int folderColumn, int nameColumn) {
    // The folder column's texts move into the shared store and back.
    for (StoredRow& row : rows_) {
        // The old folder text goes back to its cell before the new column's text is interned,
        // which also works when the column is unchanged; the old texts stay in the store.
        row.cells[static_cast<std::size_t>(folderColumn_)] = folders_.Text(row.folder);
        row.folder = folders_.Intern(row.cells[static_cast<std::size_t>(folderColumn)]);
        row.cells[static_cast<std::size_t>(folderColumn)].clear();
    }
    folderColumn_ = folderColumn;
    nameColumn_ = nameColumn;
    pathsStale_ = true;
}

void CListCtrl::RebuildPathsIfStale() {
    if (!pathsStale_) return;
    // Cleared before the loop, since RememberPath does nothing while the table is stale.
    pathsStale_ = false;
    paths_ = IndexTable();
    paths_.Reserve(rows_.size());
    for (std::uint32_t row = 0; row < rows_.size(); ++row) RememberPath(row);
}

// Enters `row` under its path unless an earlier row has that path.
void CListCtrl::RememberPath(std::uint32_t row) {
    if (pathsStale_) return;
    const StoredRow& stored = rows_[row];
    const std::string& name = Cell(stored, nameColumn_);
    // A duplicate path keeps the earlier row; the later one is left out of the table.
    paths_.Insert(
        PathHash(stored), row,
        [&](std::uint32_t held) {
            const StoredRow& other = rows_[held];
            return other.folder == stored.folder && Cell(other, nameColumn_) == name;
        },
        [&](std::uint32_t held) { return PathHash(rows_[held]); });
}

// Inside a batch, the observer hears of the reset before the first change.
void CListCtrl::WillChange() {
    // Inside any batch, only the first change since the outermost began sends the notice; outside
    // a batch it just marks a change.
    if (batchDepth_ > 0 && !batchChanged_ && observer_ != nullptr) observer_->RowsAboutToBeReset();
    batchChanged_ = true;
}

CListCtrl::Batch::Batch(CListCtrl& list) : list_(list) {
    // Nested batches share one flag, reset only by the outermost.
    if (list_.batchDepth_++ == 0) list_.batchChanged_ = false;
}

CListCtrl::Batch::~Batch() {
    // Only the outermost batch ends the reset, and only when something changed: the observer then
    // gets the reset's end and the current selection.
    if (--list_.batchDepth_ > 0) return;
    if (!list_.batchChanged_ || list_.observer_ == nullptr) return;
    list_.observer_->RowsReset();
    list_.observer_->SelectionChanged(list_.selected_);
}

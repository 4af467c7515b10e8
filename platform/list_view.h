// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a CListCtrl as a report view: its columns with their titles and
// widths, grid lines, full-row single selection. The rows stay in the
// CListCtrl; the view only reads them, so it stays fast with many rows.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <functional>

#include "platform/list_ctrl.h"

// What a view shows of a row besides its cells: a picture, a text colour, a
// tooltip. An invalid QVariant leaves the view's own.
class RowLooks {
public:
    virtual ~RowLooks() = default;
    virtual QVariant Look(int row, int column, int role) const = 0;
};

class ListTableModel final : public QAbstractTableModel, public ListObserver {
public:
    explicit ListTableModel(CListCtrl& list, QObject* parent = nullptr);
    ~ListTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void RowsAboutToBeInserted(int first, int count) override;
    void RowsInserted() override;
    void RowsAboutToBeRemoved(int first, int count) override;
    void RowsRemoved() override;
    void RowsAboutToBeReset() override;
    void RowsReset() override;
    void CellsChanged(int firstRow, int lastRow) override;
    void SelectionChanged(int row) override;

    // Shows the list's columns anew (after InsertColumn).
    void ColumnsChanged();

    // Asks `looks` (nullptr: nobody) for the rows' pictures, colours and
    // tooltips; LooksChanged repaints them.
    void SetRowLooks(const RowLooks* looks) { looks_ = looks; }
    void LooksChanged();

    std::function<void(int row)> selectionChanged;
    // Whether the rows are between a change's announcement and its end.
    bool Changing() const { return changing_; }
    // Counts the changes to the rows and their cells: a value taken before
    // and after says whether the list changed meanwhile.
    std::uint64_t Changes() const { return changes_; }

private:
    CListCtrl& list_;
    const RowLooks* looks_ = nullptr;
    bool changing_ = false;
    std::uint64_t changes_ = 0;
};

class ListView final : public QTableView {
public:
    ListView(CListCtrl& list, QWidget* parent);

    // Applies the list's column titles and widths (after InsertColumn).
    void ShowColumns();

    void SetRowLooks(const RowLooks* looks) { model_.SetRowLooks(looks); }
    void RowLooksChanged() { model_.LooksChanged(); }
    std::uint64_t Changes() const { return model_.Changes(); }

    // Double-clicks with the left and the right button.
    std::function<void()> doubleClicked;
    std::function<void()> rightDoubleClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SelectRow(int row);

    CListCtrl& list_;
    ListTableModel model_;
    bool following_ = false;
};

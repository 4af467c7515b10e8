// SPDX-License-Identifier: GPL-3.0-or-later
// The Rename command: asks, warns about existing files, runs the job under
// the wait cursor, enters the prototype and filter into their histories and
// reports the outcome.
#pragma once

#include <functional>

#include "platform/combo_box.h"
#include "platform/list_ctrl.h"
#include "rename/preview.h"
#include "rename/rename_job.h"

class QWidget;

struct RenameCommand {
    CListCtrl& list;
    CComboBox& prototype;
    CComboBox& filter;
    QWidget* parent = nullptr;
    // Set while the command holds a plan, from planning until its last box
    // is answered: the window's commands that change the list, the prototype
    // or the filter, and a second rename, then do nothing.
    bool* planHeld = nullptr;
    // Makes a prototype or filter still being typed take effect, as the
    // focus leaving its box would; runs before the first question.
    std::function<void()> commitTypedText = {};
    // Brings a preview still filling in to its end (showing its progress),
    // so that the question shows every name and the plan has them all.
    std::function<void()> finishPreview = {};
    // What the preview learnt: rows whose tags failed fail in the plan.
    const PreviewOutcome* preview = nullptr;
    // Shows what became of each row, once the list shows the outcome and
    // before the final message.
    std::function<void(const Plan& plan, const JobOutcome& outcome)> showOutcome = {};
};

// The warning for `count` existing files that the job would destroy.
std::string ExistingFilesWarning(int count);

// The final message of a job that left `failed` of `rows` files unrenamed:
// "Job done, some files could not be renamed." and, when `failed` is not 0,
// a second line with the count ("3 of 120 files could not be renamed; the
// marked rows say why.").
std::string SomeFailedMessage(int failed, int rows);

void OnRename(RenameCommand& command);

// Undo Last Rename: asks, renames the files of the most recent recorded job
// back, shows their old names in the list, refreshes it and reports.
struct UndoCommand {
    CListCtrl& list;
    std::function<void()> refreshList;
    QWidget* parent = nullptr;
    bool* planHeld = nullptr;  // shared with the rename command
};
void OnUndoLastRename(UndoCommand& command);

struct RecoveryReport;
// Says in one box what the recovery of interrupted jobs did, if it did anything.
void ReportRecovery(QWidget* parent, const RecoveryReport& report);

// Selects the entry equal to the combo's text ignoring case, or inserts the
// text at `position` (clamped to the list) and selects it.
void AddToHistory(CComboBox& combo, int position);

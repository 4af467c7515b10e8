// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_command.h"

#include <optional>

#include "platform/message_box.h"
#include "platform/progress_runner.h"
#include "platform/wait_cursor.h"
#include "rename/job_recovery.h"
#include "rename/rename_job.h"

namespace {

// Marks the plan held for as long as it lives.
class PlanHeld {
public:
    // A null flag makes the guard do nothing.
    explicit PlanHeld(bool* flag) : flag_(flag) {
        if (flag_ != nullptr) *flag_ = true;
    }
    // Runs on every way out of the command, including the early returns after a No, so the flag
    // never stays set.
    ~PlanHeld() {
        if (flag_ != nullptr) *flag_ = false;
    }
    PlanHeld(const PlanHeld&) = delete;
    PlanHeld& operator=(const PlanHeld&) = delete;

private:
    bool* flag_;
};

}  // namespace

// The count goes into the text as given.
std::string ExistingFilesWarning(int count) {
    return "You are about to rename " + std::to_string(count) +
           " existing files.\nAre you sure you want to continue?\nPS: Any existing files will be "
           "overridden.";
}

std::string SomeFailedMessage(int failed, int rows) {
    std::string message = kRenameSomeFailed;
    // With no count to give, only the first line is shown; OnRename uses this when a stopped job
    // failed no row.
    if (failed <= 0) return message;
    message += "\n" + std::to_string(failed) + " of " + std::to_string(rows) +
               (rows == 1 ? " file" : " files") + " could not be renamed; " +
               (failed == 1 ? "the marked row says why." : "the marked rows say why.");
    return message;
}

void OnRename(RenameCommand& command) {
    if (command.list.GetItemCount() == 0) return;
    // A second rename, or an undo, while a plan is held returns without asking anything.
    if (command.planHeld != nullptr && *command.planHeld) return;
    // From the first question on, the other commands wait; the refresh that
    // the question taking the focus would run then waits too, so it runs now,
    // and a preview still filling in is brought to its end.
    if (command.commitTypedText) command.commitTypedText();
    if (command.finishPreview) command.finishPreview();
    // Checked again: committing typed text or finishing the preview can refresh the list down to
    // no rows.
    if (command.list.GetItemCount() == 0) return;
    const PlanHeld planHeld(command.planHeld);
    if (MessageBox(command.parent, kRenameQuestion, "Question", MB_ICONQUESTION | MB_YESNO) !=
        IDYES)
        return;

    // The cells are read only now: answering the question may have refreshed them.
    if (command.finishPreview) command.finishPreview();
    // Planning a million rows takes seconds: it runs on a thread of its own
    // too, reading the list that nothing changes meanwhile.
    std::optional<RenameJob> job;
    RenameJobOptions options;
    // A copy of the preview's failed rows; ListPlanner treats rows beyond its end as not failed.
    if (command.preview != nullptr) options.tagFailedRows = command.preview->tagFailed;
    bool cancelled = false;
    RunWithProgress(command.parent, "Checking the files...", [&](const ProgressControl& control) {
        job.emplace(command.list, std::move(options));
        // The stop flag is read after the job is built, so a stop during planning discards a
        // finished plan and nothing moves.
        cancelled = control.stop.load();
    });
    if (cancelled) return;
    // Answering No here ends the command before any file moves.
    if (job->ExistingTargets() != 0 &&
        MessageBox(command.parent, ExistingFilesWarning(job->ExistingTargets()), "Warning",
                   MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    if (job->GetPlan().Moving() != 0) {
        // The record is started only when the plan moves files; if it cannot be kept, the question
        // defaults to No.
        if (const int error = job->BeginRecord();
            error != 0 && MessageBox(command.parent, NoRecordQuestion(error), "Warning",
                                     MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return;
    }

    RunWithProgress(command.parent, "Renaming files...", [&](const ProgressControl& control) {
        job->Execute(&control.stop, control.progress);
    });
    {
        const CWaitCursor wait;
        // The Old cells show the new names before the history entries and the outcome view.
        job->ApplyOutcome();
        AddToHistory(command.prototype, 0);
        AddToHistory(command.filter, 0);
    }
    if (command.showOutcome) command.showOutcome(job->GetPlan(), job->Outcome());
    // A job that failed nothing but did not complete still gets the warning, reduced to its first
    // line.
    if (const int failed = job->Outcome().Failed(); failed != 0 || !job->Complete()) {
        const auto rows = static_cast<int>(job->GetPlan().rows.size());
        MessageBox(command.parent, SomeFailedMessage(failed, rows), "Warning", MB_ICONWARNING);
    } else {
        MessageBox(command.parent, kRenameAllDone, "Information", MB_ICONINFORMATION);
    }
}

void OnUndoLastRename(UndoCommand& command) {
    if (command.planHeld != nullptr && *command.planHeld) return;
    const PlanHeld planHeld(command.planHeld);
    UndoCandidate candidate;
    // With no recorded job to undo, only the information box is shown.
    if (!FindUndoableJob(candidate)) {
        MessageBox(command.parent, kNothingToUndo, "Information", MB_ICONINFORMATION);
        return;
    }
    if (MessageBox(command.parent, UndoQuestion(candidate), "Question",
                   MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    UndoOptions options;
    UndoResult result;
    // The same closure serves both runs, so the second sees withoutRecord set in the shared
    // options and replaces the first result.
    const auto undo = [&](const ProgressControl& control) {
        options.stop = &control.stop;
        options.progress = control.progress;
        result = UndoJob(candidate, options);
    };
    RunWithProgress(command.parent, "Renaming files back...", undo);
    // Only when the record could not be kept: a Yes runs the undo again without one.
    if (result.recordError != 0) {
        if (MessageBox(command.parent, NoRecordQuestion(result.recordError), "Warning",
                       MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return;
        options.withoutRecord = true;
        RunWithProgress(command.parent, "Renaming files back...", undo);
    }
    {
        const CWaitCursor wait;
        // The undone names go into the Old cells before the list is refreshed.
        ShowUndoneNames(command.list, result);
        if (command.refreshList) command.refreshList();
    }
    if (result.notRenamedBack != 0 || !result.complete) {
        MessageBox(command.parent, UndoSomeFailed(result.notRenamedBack), "Warning",
                   MB_ICONWARNING);
    } else {
        MessageBox(command.parent, kUndoAllDone, "Information", MB_ICONINFORMATION);
    }
}

void ReportRecovery(QWidget* parent, const RecoveryReport& report) {
    // A recovery that did nothing shows no box.
    if (!report.Said()) return;
    MessageBox(parent, RecoveryMessage(report), "Information", MB_ICONINFORMATION);
}

void AddToHistory(CComboBox& combo, int position) {
    const std::string text = combo.GetWindowText();
    // An entry already equal to the text is only selected, so the history never holds it twice.
    const int found = combo.FindStringExact(0, text);
    if (found != CComboBox::CB_ERR) {
        combo.SetCurSel(found);
        return;
    }
    // Out-of-range positions append: with 5 entries, position -1 or 9 inserts at 5.
    if (position < 0 || position > combo.GetCount()) position = combo.GetCount();
    combo.InsertString(position, text);
    combo.SetCurSel(position);
}

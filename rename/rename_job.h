// SPDX-License-Identifier: GPL-3.0-or-later
// The rename job over a file list: the list's rows planned, the plan carried
// out by the executor, and the outcome written back into the rows. The core
// job (planner, executor, record) never reads or writes a list; this is the
// front ends' shared glue.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/list_ctrl.h"
#include "rename/executor.h"
#include "rename/job_record.h"
#include "rename/plan.h"
#include "rename/planner.h"

// Overwrites the regular file at `path` with zeros `passes` times and deletes
// it; true when nothing is left there. The file is moved aside first, so a
// file that cannot be removed is never zeroed. A symbolic link is removed,
// never written through; a file with several hard links is removed without
// zeroing.
bool WipeFile(const std::string& path, std::uint16_t passes);

// Renames one regular file without replacing anything at `target` unless
// `overwrite` allows a file there to be destroyed. Another spelling of the
// source itself is never destroyed.
bool RenameFile(const std::string& source, const std::string& target, bool overwrite);

inline constexpr const char* kRenameQuestion =
    "Are you sure you want to rename the files presented in the list?";
inline constexpr const char* kRenameAllDone = "Job done, all files were renamed successfully.";
inline constexpr const char* kRenameSomeFailed = "Job done, some files could not be renamed.";

struct RenameJobOptions {
    // Existing files that are not listed may be destroyed (after the
    // warning); otherwise the rows that want their names fail.
    bool destroyExisting = true;
    // Keeps a record of the job for recovery and undo (Run writes it).
    bool record = true;
    // Told after each row the job carries out: rows done, rows to do.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // By row: a tag of the row's new name could not be evaluated (the
    // preview's PreviewOutcome::tagFailed); such a row fails, its file keeps
    // its name.
    std::vector<bool> tagFailedRows;
};

class RenameJob {
public:
    // Plans the job from the list's cells as they are now.
    explicit RenameJob(CListCtrl& list, RenameJobOptions options = {});

    // How many existing files that are not listed the job will destroy.
    int ExistingTargets() const { return job_.plan.ExistingTargets(); }
    const Plan& GetPlan() const { return job_.plan; }

    // Writes the job's record before anything moves; 0 or an errno value.
    int BeginRecord() { return record_.Begin(job_.plan); }
    // Carries the plan out, with its record if one was begun. Reads and
    // writes no list, so it may run on another thread. `progress`, when
    // given, is told instead of the options' own.
    const JobOutcome& Execute(
        const std::atomic<bool>* stop = nullptr,
        const std::function<void(std::size_t done, std::size_t total)>& progress = {});
    // Shows the outcome in the list: each renamed row's Old cell takes its
    // new name, and a file elsewhere shows where it is. Returns the rows
    // that failed.
    int ApplyOutcome();

    // Writes the record (when the options ask for one), carries the plan out
    // and shows the outcome; returns the rows that failed.
    int Run();

    const JobOutcome& Outcome() const { return outcome_; }
    // Whether everything the job did is on disk and every destroyed file is
    // gone: false when a folder could not be flushed or a file moved aside
    // could not be removed or put back.
    bool Complete() const { return outcome_.complete; }

private:
    CListCtrl& list_;
    RenameJobOptions options_;
    PlannedJob job_;
    JobRecord record_;
    JobOutcome outcome_;
};

// Plans the rows of a list as the job would, without keeping the folders.
Plan PlanList(const CListCtrl& list, const RenameJobOptions& options = {});

struct UndoResult;
// Shows the old names again in the rows of `list` that name files renamed back.
void ShowUndoneNames(CListCtrl& list, const UndoResult& result);

// SPDX-License-Identifier: GPL-3.0-or-later
// What the job records are for: finishing a job that a crash cut short, and
// undoing a finished one, in any later process. Both are plans run by the
// executor: recovery resumes the recorded plan where it stopped, undo runs
// the inverse plan of a finished job.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "rename/executor.h"
#include "rename/job_record.h"
#include "rename/planner.h"

struct RecoveryReport {
    int jobs = 0;       // interrupted jobs found and recovered
    int movedOn = 0;    // files moved on to their new names
    int movedBack = 0;  // files moved back to their old names
    std::vector<std::string> placed;    // files given a visible name of their own
    int unchecked = 0;  // files left where they were on a drive mounted again
    std::vector<std::string> unplaced;  // files that nothing could move
    // Folders of an interrupted job that could not be found: their records
    // wait for the next start.
    struct MissingFolder {
        std::string folder;
        bool busy = false;  // there, but another job is renaming files in it
        std::vector<std::string> files;  // names its files may have
    };
    std::vector<MissingFolder> missing;
    std::vector<std::string> damaged;  // records set aside unread

    bool Said() const { return jobs != 0 || !damaged.empty(); }
};

// Recovers every job whose record was never marked finished and that no
// running process holds, then marks it finished (so that it can be undone).
// A damaged record is set aside in damaged/ and nothing of it is done.
RecoveryReport RecoverInterruptedJobs(const std::atomic<bool>* stop = nullptr);

// Whether a job waits to be recovered (for a run that changes nothing).
bool InterruptedJobWaits();

// "The last rename job was interrupted. ..." for the window and the command line.
std::string RecoveryMessage(const RecoveryReport& report);

// What a job says of its files under neither name: "This file could take
// neither its new nor its old name ...", or nothing.
std::string ElsewhereMessage(const Plan& plan, const JobOutcome& outcome);

// The most recent recorded rename that renamed files and was not undone.
struct UndoCandidate {
    std::string path;
    RecordedJob job;
};
bool FindUndoableJob(UndoCandidate& candidate);

// "Undo the last rename of N files?", with a line on the files the job
// destroyed when it did.
std::string UndoQuestion(const UndoCandidate& candidate);

// The inverse plan: each file the job renamed or gave a name of its own,
// under the name it has now, back to its old name, destroying nothing.
PlannedJob PlanUndo(const UndoCandidate& candidate);

struct UndoResult {
    int renamedBack = 0;
    int notRenamedBack = 0;  // renamed again, removed, replaced, or old name taken
    bool complete = true;    // flushed to disk
    int recordError = 0;     // the undo's own record could not be written
    // (folder, name the job gave, old name) of each file renamed back.
    struct Move {
        std::string folder, newName, oldName;
    };
    std::vector<Move> moves;
};

struct UndoOptions {
    // Runs even when the undo's own record cannot be written.
    bool withoutRecord = false;
    const std::atomic<bool>* stop = nullptr;
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Renames the job's files back, as a job of its own with every rule of the
// rename job and nothing destroyed, and marks the record undone. Without its
// own record (and without `withoutRecord`) nothing is done and recordError
// says why.
UndoResult UndoJob(const UndoCandidate& candidate, const UndoOptions& options = {});

inline constexpr const char* kNothingToUndo = "There is no rename to undo.";
inline constexpr const char* kUndoAllDone = "Undo done, all files were renamed back.";
// "Undo done, N files could not be renamed back."
std::string UndoSomeFailed(int count);

// "Quorvel cannot keep a record of this job: REASON. ..."
std::string NoRecordQuestion(int error);

// "1 file", "2 files".
std::string FilesCount(int count);

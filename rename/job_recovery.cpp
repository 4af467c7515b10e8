// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/job_recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>

#include "platform/file_system_id.h"

namespace {

// Whether the open folder is the one the plan was made in: the same file
// system, and where it keeps inode numbers, the same folder.
bool IsPlannedFolder(int fd, const std::string& path, const PlanFolder& planned,
                     FolderPlaces& places) {
    // The quick test needs no mount lookup: the same device and inode as recorded means the same
    // folder.
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    const bool sameInode = static_cast<std::uint64_t>(info.st_ino) == planned.inode;
    if (static_cast<std::uint64_t>(info.st_dev) == planned.device && sameInode) return true;
    FolderPlace place;
    // Otherwise the folder must at least be on the recorded file system, as identified through
    // `places`. A failed lookup counts as a mismatch.
    if (places.Identify(fd, path, place) != 0 || place.fileSystem != planned.place.fileSystem)
        return false;
    // On a file system with stable inodes, the inode must still match even though the device
    // number changed. Where inodes are made up, the matching file system is all that can be
    // checked. Example: recorded device 2049 and inode 77 with stable inodes, now device 2050 and
    // inode 77 on the same file system, gives true.
    return sameInode || !planned.place.stableInodes;
}

// Whether the folder's file system makes inode numbers up and was mounted
// again since: its files can then only be known by their names.
bool MountedAgainWithNewInodes(int fd, const PlanFolder& planned) {
    // A failed fstat gives false, so the caller keeps checking files by inode.
    struct stat info {};
    return !planned.place.stableInodes && fstat(fd, &info) == 0 &&
           static_cast<std::uint64_t>(info.st_dev) != planned.device;
}

// Opens a plan's folder where it is now: under its recorded path, or where
// its file system is mounted now. The mounts are looked at only when the
// recorded path fails: looking at one may wait on a network or mount a
// drive on demand.
FolderHandle OpenPlannedFolder(const PlanFolder& planned, FolderPlaces& places,
                               std::string* where = nullptr) {
    // The lambda writes `where` only on success, so a caller's preset path survives when no place
    // matches.
    const auto open = [&](const std::string& path) {
        FolderHandle handle;
        if (OpenFolder(path, handle) != 0 || !IsPlannedFolder(handle.fd(), path, planned, places))
            return FolderHandle();
        if (where != nullptr) *where = path;
        return handle;
    };
    // The recorded path is tried first. Only if it fails or holds another folder are the current
    // mount places tried, in the order PathsNow gives.
    if (FolderHandle handle = open(planned.path); handle.valid()) return handle;
    for (const std::string& path : places.PathsNow(planned.place)) {
        if (FolderHandle handle = open(path); handle.valid()) return handle;
    }
    return {};
}

// The folders of a recorded plan that its moves need, opened; the others
// stay closed. Those that cannot be found go into `missing`.
FolderHandles OpenFolders(const Plan& plan, std::vector<RecoveryReport::MissingFolder>* missing,
                          std::vector<std::string>* where = nullptr) {
    // One FolderPlaces serves every folder, so any mount information it gathers is shared across
    // them.
    FolderPlaces places;
    FolderHandles handles(plan.folders.size());
    if (where != nullptr) where->assign(plan.folders.size(), std::string());
    std::vector<bool> needed(plan.folders.size(), false);
    // Only folders holding a row listed in plan.order are needed. Other slots of `handles` stay
    // invalid.
    for (const std::uint32_t index : plan.order) needed[plan.rows[index].folder] = true;
    for (std::size_t i = 0; i < plan.folders.size(); ++i) {
        if (!needed[i]) continue;
        handles[i] = OpenPlannedFolder(plan.folders[i], places,
                                       where != nullptr ? &(*where)[i] : nullptr);
        // A folder where another job is renaming files waits for a later start.
        const bool busy = handles[i].valid() && LockFolder(handles[i].fd()) == EWOULDBLOCK;
        if (busy) handles[i] = FolderHandle();
        // Without `missing`, a folder that cannot be opened is just left invalid.
        if (handles[i].valid() || missing == nullptr) continue;
        RecoveryReport::MissingFolder& lost = missing->emplace_back();
        lost.folder = plan.folders[i].path;
        lost.busy = busy;
        for (const std::uint32_t index : plan.order) {
            const PlanRow& row = plan.rows[index];
            // At most six names are listed per folder: the temporary names of its rows, in move
            // order.
            if (row.folder != i || lost.files.size() >= 6) continue;
            lost.files.push_back(row.temporaryName.c_str());
        }
    }
    return handles;
}

// The files a job left under names of their own, each in its folder where
// that is now (`folders`, by the plan's folders; the plan's paths without).
void NoteElsewhere(const Plan& plan, const JobOutcome& outcome, std::vector<std::string>& placed,
                   std::vector<std::string>& unplaced,
                   const std::vector<std::string>* folders = nullptr) {
    // Each file's path uses the folder's current place from `folders` when that entry is
    // non-empty, else its recorded path. Files still under a temporary name count as unplaced, the
    // rest as placed.
    for (const JobOutcome::Elsewhere& file : outcome.elsewhere) {
        const std::uint32_t folder = plan.rows[file.row].folder;
        const std::string path =
            (folders != nullptr && !(*folders)[folder].empty() ? (*folders)[folder]
                                                               : plan.folders[folder].path) +
            file.name;
        (file.temporary ? unplaced : placed).push_back(path);
    }
}

// Adds one job's outcome to totals that RecoverInterruptedJobs accumulates over every record it
// recovers.
void Note(RecoveryReport& report, const Plan& plan, const JobOutcome& outcome,
          const std::vector<std::string>& folders) {
    report.movedOn += outcome.movedOn;
    report.movedBack += outcome.movedBack;
    report.unchecked += outcome.unchecked;
    NoteElsewhere(plan, outcome, report.placed, report.unplaced, &folders);
}

// Whether something under a record's name is not a regular file (a symbolic
// link, a pipe, a folder): never a record this program wrote.
bool NotARecordFile(const std::string& path) {
    // lstat judges a symbolic link itself, not its target. A path that cannot be stat'ed gives
    // false and is left to the lock attempt.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Keeps everything up to and including the last "/": "/s/quorvel/job-1-2.record" gives
// "/s/quorvel/". A path without "/" gives an empty string, since npos + 1 wraps to 0.
std::string RecordFolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Marks the rename an undo took back as undone.
void MarkUndone(const std::string& undoRecord, const std::string& undoes) {
    // If the rename's record cannot be locked (held by another process, or gone), it is left
    // unmarked without any report.
    int fd = -1;
    if (LockJobRecord(RecordFolderOf(undoRecord) + undoes, fd) != 0) return;
    JobRecord record;
    record.Adopt(RecordFolderOf(undoRecord) + undoes, fd);
    record.MarkUndone();
}

// Finishes one interrupted job from its record, locked as `fd`.
void RecoverJob(const std::string& path, int fd, RecordedJob& job, RecoveryReport& report,
                const std::atomic<bool>* stop) {
    // Counts the job even if its folders turn out missing.
    ++report.jobs;
    // Comparing sizes afterwards shows whether this job alone added missing folders, since
    // `report.missing` already holds earlier jobs' entries.
    const std::size_t missingBefore = report.missing.size();
    std::vector<std::string> where;
    FolderHandles folders = OpenFolders(job.plan, &report.missing, &where);
    JobRecord record;
    record.Adopt(path, fd);
    ExecuteOptions options;
    options.resume = true;
    options.record = &record;
    options.stop = stop;
    // With a folder missing, the job waits for it: the record stays unfinished.
    options.finish = report.missing.size() == missingBefore;
    // Execute resumes from the adopted record, so its progress lines go on being appended to the
    // same file.
    const JobOutcome outcome = Execute(job.plan, folders, options);
    Note(report, job.plan, outcome, where);
    // The rename is marked undone only after its undo was wholly finished here, not stopped and
    // not left waiting on a folder.
    if (options.finish && outcome.complete && !outcome.stopped && job.plan.kind == "undo" &&
        !job.plan.undoes.empty())
        MarkUndone(path, job.plan.undoes);
}

// Each path is preceded by a line feed, so the result starts with one when non-empty.
std::string Paths(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) text += "\n" + path;
    return text;
}

// A paragraph on each kind of file under neither name, each beginning with a
// line feed.
std::string ElsewhereText(const std::vector<std::string>& placed,
                          const std::vector<std::string>& unplaced) {
    std::string text;
    if (!placed.empty()) {
        text += placed.size() == 1
                    ? "\nThis file could take neither its new nor its old name and was given "
                      "a name of its own:"
                    : "\nThese files could take neither their new nor their old names and were "
                      "given names of their own:";
        text += Paths(placed);
    }
    if (!unplaced.empty()) {
        text += unplaced.size() == 1
                    ? "\nThis file could not be placed and is still where it is:"
                    : "\nThese files could not be placed and are still where they are:";
        text += Paths(unplaced);
    }
    return text;
}

}  // namespace

// Example: 1 gives "1 file", 0 and 2 give "0 files" and "2 files".
std::string FilesCount(int count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

RecoveryReport RecoverInterruptedJobs(const std::atomic<bool>* stop) {
    RecoveryReport report;
    for (const std::string& path : ListAllJobRecords()) {
        // A stop request is seen only between records; a job under recovery is stopped through
        // Execute instead.
        if (stop != nullptr && stop->load()) break;
        // Such an entry is moved to damaged/ without trying to lock or read it.
        if (NotARecordFile(path)) {
            report.damaged.push_back(SetDamagedRecordAside(path));
            continue;
        }
        int fd = -1;
        // A record another process holds belongs to a job still running.
        if (LockJobRecord(path, fd) != 0) continue;
        // The cheap check on the last bytes skips finished records without parsing them whole.
        if (EndsFinished(fd)) {
            close(fd);
            continue;
        }
        RecordedJob job;
        const int error = ReadJobRecord(path, job);
        // Only a damaged record is set aside. Other read errors leave the file for a later start.
        if (error == EBADMSG) {
            close(fd);
            report.damaged.push_back(SetDamagedRecordAside(path));
            continue;
        }
        // The parsed record may still carry the finished mark that the tail check did not see.
        if (error != 0 || job.finished) {
            close(fd);
            continue;
        }
        // From here the lock on `fd` is owned by the JobRecord that RecoverJob adopts it into.
        RecoverJob(path, fd, job, report, stop);
    }
    return report;
}

// True for any regular record file that can be locked now and does not end with its mark, a
// damaged one included. Records locked by running jobs are skipped.
bool InterruptedJobWaits() {
    for (const std::string& path : ListAllJobRecords()) {
        int fd = -1;
        if (NotARecordFile(path) || LockJobRecord(path, fd) != 0) continue;
        const bool finished = EndsFinished(fd);
        close(fd);
        if (!finished) return true;
    }
    return false;
}

std::string RecoveryMessage(const RecoveryReport& report) {
    std::string text;
    // Damaged records are listed first, one line each.
    for (const std::string& damaged : report.damaged) {
        if (!text.empty()) text += "\n";
        text += "A job record could not be read: " + damaged + ". It was kept; nothing was moved.";
    }
    // With no job recovered the text may be empty, or hold only the damaged lines.
    if (report.jobs == 0) return text;
    if (!text.empty()) text += "\n";
    text += report.jobs == 1 ? "The last rename job was interrupted. "
                             : std::to_string(report.jobs) + " rename jobs were interrupted. ";
    text += FilesCount(report.movedOn) +
            (report.movedOn == 1 ? " was moved on to its new name and "
                                 : " were moved on to their new names and ") +
            std::to_string(report.movedBack) +
            (report.movedBack == 1 ? " back to its old name." : " back to their old names.");
    text += ElsewhereText(report.placed, report.unplaced);
    if (report.unchecked != 0) {
        text += "\n" + FilesCount(report.unchecked) +
                (report.unchecked == 1
                     ? " of the job is on a drive mounted again since, where it cannot be told "
                       "apart by its name; it was left where it is."
                     : " of the job are on a drive mounted again since, where they cannot be told "
                       "apart by their names; they were left where they are.");
    }
    for (const RecoveryReport::MissingFolder& missing : report.missing) {
        text += "\nThe folder " + missing.folder +
                (missing.busy ? " is in use by another job; the job will be finished at a later "
                                "start. Files of the job there may be named:"
                              : " could not be found; the job will be finished at a later start "
                                "once it is back. Files of the job there may be named:");
        // The folder path and name are joined with nothing between them.
        for (const std::string& name : missing.files) text += "\n" + missing.folder + name;
    }
    return text;
}

// Uses the plan's recorded folder paths and drops the leading line feed that ElsewhereText puts
// first.
std::string ElsewhereMessage(const Plan& plan, const JobOutcome& outcome) {
    std::vector<std::string> placed;
    std::vector<std::string> unplaced;
    NoteElsewhere(plan, outcome, placed, unplaced);
    const std::string text = ElsewhereText(placed, unplaced);
    return text.empty() ? text : text.substr(1);
}

bool FindUndoableJob(UndoCandidate& candidate) {
    const std::vector<std::string> records = ListJobRecords();
    // Records are listed oldest first, so walking in reverse finds the newest eligible rename.
    // Unreadable or damaged records are passed over.
    for (auto path = records.rbegin(); path != records.rend(); ++path) {
        RecordedJob job;
        if (ReadJobRecord(*path, job) != 0 || job.plan.kind != "rename" || !job.finished ||
            job.undone || job.Renamed() == 0)
            continue;
        candidate.path = *path;
        candidate.job = std::move(job);
        return true;
    }
    return false;
}

std::string UndoQuestion(const UndoCandidate& candidate) {
    const RecordedJob& job = candidate.job;
    std::string text = "Undo the last rename of " + FilesCount(job.Renamed()) + "?";
    int destroyed = 0;
    // A row with a target destroyed an existing file. It counts only if the row was actually
    // renamed.
    for (const std::uint32_t index : job.plan.order)
        destroyed += job.plan.rows[index].target >= 0 && job.WasRenamed(index);
    if (destroyed != 0) {
        text += "\nThe " + std::to_string(destroyed) + " existing " +
                (destroyed == 1 ? "file it replaced cannot" : "files it replaced cannot") +
                " be brought back.";
    }
    return text;
}

PlannedJob PlanUndo(const UndoCandidate& candidate) {
    const Plan& done = candidate.job.plan;
    FolderPlaces places;
    std::vector<std::string> paths(done.folders.size());
    std::vector<bool> looked(done.folders.size(), false);
    std::vector<bool> byName(done.folders.size(), false);
    PlanOptions options;
    // An undo never destroys a file that has meanwhile taken an old name.
    options.destroyExisting = false;
    options.kind = "undo";
    // Only the record's file name is kept; MarkUndone later joins it to the undo record's own
    // folder.
    options.undoes = candidate.path.substr(candidate.path.rfind('/') + 1);
    Planner planner(options, done.order.size());
    for (const std::uint32_t index : done.order) {
        // Rows whose file never moved have nothing to take back.
        if (!candidate.job.WasMoved(index)) continue;
        const PlanRow& row = done.rows[index];
        // The folder where it is now, if its drive was mounted elsewhere.
        if (!looked[row.folder]) {
            // Each folder is opened once: `looked` guards it, and the handle is closed at the end
            // of this block.
            looked[row.folder] = true;
            paths[row.folder] = done.folders[row.folder].path;
            const FolderHandle handle =
                OpenPlannedFolder(done.folders[row.folder], places, &paths[row.folder]);
            // If the folder cannot be found, `byName` stays false and the row is planned at its
            // recorded path, expecting its inode.
            if (handle.valid())
                byName[row.folder] =
                    MountedAgainWithNewInodes(handle.fd(), done.folders[row.folder]);
        }
        // After a remount with made-up inodes, the recorded inode means nothing, so the file is
        // matched by name alone.
        if (byName[row.folder]) {
            planner.Add(paths[row.folder], candidate.job.NameNow(index), row.oldName);
        } else {
            planner.AddExpecting(paths[row.folder], candidate.job.NameNow(index), row.oldName,
                                 row.inode);
        }
    }
    return planner.Finish();
}

UndoResult UndoJob(const UndoCandidate& candidate, const UndoOptions& options) {
    UndoResult result;
    int originalFd = -1;
    // Held for the whole undo: no other process undoes the job meanwhile.
    if (LockJobRecord(candidate.path, originalFd) != 0) {
        // Every renamed file is counted as not renamed back, since nothing was tried.
        result.notRenamedBack = candidate.job.Renamed();
        return result;
    }
    JobRecord original;
    original.Adopt(candidate.path, originalFd);
    PlannedJob undo = PlanUndo(candidate);
    JobRecord record;
    // A record is written only when some row moves. With none, Execute runs with a record never
    // begun.
    if (undo.plan.Moving() != 0) {
        result.recordError = record.Begin(undo.plan);
        // With `withoutRecord` the undo goes on despite the failure, and `recordError` still tells
        // the caller.
        if (result.recordError != 0 && !options.withoutRecord) {
            result.notRenamedBack = candidate.job.Renamed();
            return result;
        }
    }
    ExecuteOptions execute;
    execute.record = &record;
    execute.stop = options.stop;
    execute.progress = options.progress;
    const JobOutcome outcome = Execute(undo.plan, undo.folders, execute);
    result.complete = outcome.complete;
    for (std::size_t i = 0; i < undo.plan.rows.size(); ++i) {
        const PlanRow& row = undo.plan.rows[i];
        // A file an interrupted undo already took back keeps its old name.
        if (outcome.rows[i].outcome == RowOutcome::Kept) {
            ++result.renamedBack;
            continue;
        }
        // Anything neither kept nor renamed, failed or not reached, counts against the undo.
        if (outcome.rows[i].outcome != RowOutcome::Renamed) {
            ++result.notRenamedBack;
            continue;
        }
        ++result.renamedBack;
        result.moves.push_back({undo.plan.FolderOf(row), row.oldName, row.newName});
    }
    // Unless stopped, the rename is marked undone even if some rows failed, so FindUndoableJob
    // will not offer it again.
    if (!outcome.stopped) original.MarkUndone();
    return result;
}

std::string UndoSomeFailed(int count) {
    return "Undo done, " + FilesCount(count) + " could not be renamed back.";
}

// strerror turns the errno value from JobRecord::Begin into its text for the question.
std::string NoRecordQuestion(int error) {
    return std::string("Quorvel cannot keep a record of this job: ") + std::strerror(error) +
           ". Without it the job cannot be recovered after a crash or undone. Rename anyway?";
}

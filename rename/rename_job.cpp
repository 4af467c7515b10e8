// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_job.h"

#include <cerrno>
#include <map>

#include "files/file_list.h"
#include "rename/job_recovery.h"

namespace {

// Draws a temporary name that is free in `folder` and moves `name` there.
int MoveAside(int folder, const char* name, DrawnName& aside) {
    // Retries only when the drawn name is taken (EEXIST); success or any other error returns at
    // once, and 100 collisions in a row give EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside.Draw();
        const int error = MoveNoReplaceAt(folder, name, aside.c_str());
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// "dir/name" as the folder ("dir/", or "./" for a bare name) and the name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    // "a/b/c.txt" splits into "a/b/" and "c.txt", "/x" into "/" and "x", and "c.txt" into "./" and
    // "c.txt".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"./", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

Planner ListPlanner(const CListCtrl& list, const RenameJobOptions& options) {
    PlanOptions planOptions;
    planOptions.destroyExisting = options.destroyExisting;
    // Room for every row of the list is made before the first Add.
    Planner planner(planOptions, static_cast<std::size_t>(list.GetItemCount()));
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const auto index = static_cast<std::size_t>(row);
        // A tagFailedRows shorter than the list leaves the remaining rows not failed.
        planner.Add(list.GetItemText(row, kFolderColumn), list.GetItemText(row, kOldColumn),
                    list.GetItemText(row, kNewColumn),
                    index < options.tagFailedRows.size() && options.tagFailedRows[index]);
    }
    return planner;
}

}  // namespace

bool WipeFile(const std::string& path, std::uint16_t passes) {
    const auto [folderPath, name] = SplitPath(path);
    FolderHandle folder;
    if (OpenFolder(folderPath, folder) != 0) return false;
    FileStatus status;
    if (QueryStatusAt(folder.fd(), name, status) != 0) return false;
    // Nothing to wipe counts as success: a missing file, or one that is neither a regular file nor
    // a link.
    if (!status.exists || !(status.regular || status.link)) return true;
    DrawnName aside;
    // The file leaves its name before it is zeroed, so its old name is free while the data is
    // overwritten.
    if (MoveAside(folder.fd(), name.c_str(), aside) != 0) return false;
    FileStatus moved;
    if (QueryStatusAt(folder.fd(), aside.c_str(), moved) != 0 || !moved.exists) return false;
    // Zeroed only when it is a regular file with a single link, so data that another name still
    // reaches is not overwritten; ZeroFileAt's result is not checked, and only the removal decides
    // the return value.
    if (moved.regular && moved.links == 1)
        ZeroFileAt(folder.fd(), aside.c_str(), moved.identity, passes);
    return RemoveFileAt(folder.fd(), aside.c_str()) == 0;
}

bool RenameFile(const std::string& source, const std::string& target, bool overwrite) {
    FileStatus status;
    // The source must be a regular file; identical path strings then count as done without a move.
    if (QueryStatus(source, status, true) != 0 || !status.regular) return false;
    if (source == target) return true;
    // Without overwrite, a move that would replace anything fails.
    if (!overwrite) return MoveNoReplace(source, target) == 0;

    const auto [folderPath, name] = SplitPath(target);
    FolderHandle folder;
    if (OpenFolder(folderPath, folder) != 0) return false;
    FileStatus existing;
    if (QueryStatusAt(folder.fd(), name, existing) != 0) return false;
    // A free target needs no setting aside.
    if (!existing.exists) return MoveNoReplace(source, target) == 0;
    // Anything at the target other than a regular file or a link makes the rename fail untouched.
    if (!existing.regular && !existing.link) return false;

    // What stands at the target goes aside first. If the source went with
    // it, the target was another spelling of the source itself: it comes
    // back under the target's spelling, and nothing is destroyed.
    DrawnName aside;
    if (MoveAside(folder.fd(), name.c_str(), aside) != 0) return false;
    FileStatus sourceNow;
    if (QueryStatus(source, sourceNow) != 0 || !sourceNow.exists)
        return MoveNoReplaceAt(folder.fd(), aside.c_str(), name.c_str()) == 0;
    // If the move fails, the file set aside is put back under its name, and false is returned
    // whatever that restore gives.
    if (MoveNoReplace(source, target) != 0) {
        MoveNoReplaceAt(folder.fd(), aside.c_str(), name.c_str());
        return false;
    }
    FileStatus moved;
    // From here the result stays true: the source already holds the target's name, and the old
    // file is zeroed in one pass and removed.
    if (QueryStatusAt(folder.fd(), aside.c_str(), moved) == 0 && moved.exists) {
        if (moved.regular && moved.links == 1)
            ZeroFileAt(folder.fd(), aside.c_str(), moved.identity, 1);
        RemoveFileAt(folder.fd(), aside.c_str());
    }
    return true;
}

RenameJob::RenameJob(CListCtrl& list, RenameJobOptions options)
    : list_(list), options_(std::move(options)), job_(ListPlanner(list_, options_).Finish()) {}

Plan PlanList(const CListCtrl& list, const RenameJobOptions& options) {
    // Only the plan is kept; the folder handles are dropped at the end of the statement.
    return ListPlanner(list, options).Finish().plan;
}

const JobOutcome& RenameJob::Execute(
    const std::atomic<bool>* stop,
    const std::function<void(std::size_t done, std::size_t total)>& progress) {
    ExecuteOptions options;
    options.record = &record_;
    options.stop = stop;
    // A progress callback given to Execute wins over the one in the job's options.
    options.progress = progress ? progress : options_.progress;
    outcome_ = ::Execute(job_.plan, job_.folders, options);
    return outcome_;
}

int RenameJob::ApplyOutcome() {
    // The Old cells change as one batch: the list's path lookup and its view
    // are brought up to date once, at the end.
    const CListCtrl::Batch batch(list_);
    const Plan& plan = job_.plan;
    // If the list's row count changed since planning, no cell is rewritten; otherwise a row is
    // rewritten only while its Old cell still shows the planned old name, so a.jpg renamed to
    // b.jpg becomes b.jpg only where the cell still reads a.jpg.
    const bool sameRows = static_cast<std::size_t>(list_.GetItemCount()) == plan.rows.size();
    const auto holdsPlannedFile = [&](std::size_t row) {
        return sameRows && list_.GetItemText(static_cast<int>(row), kOldColumn) ==
                               plan.rows[row].oldName;
    };
    int failures = 0;
    for (std::size_t row = 0; row < plan.rows.size(); ++row) {
        const RowOutcome outcome = outcome_.rows[row].outcome;
        // Only Failed and NotRun count as failures.
        failures += outcome == RowOutcome::Failed || outcome == RowOutcome::NotRun;
        if (outcome == RowOutcome::Renamed && holdsPlannedFile(row))
            list_.SetItemText(static_cast<int>(row), kOldColumn, plan.rows[row].newName);
    }
    // Where a file could take neither name, the list shows where it is.
    for (const JobOutcome::Elsewhere& file : outcome_.elsewhere) {
        // A file that could take neither name shows, in its Old cell, the name it ended up under.
        if (!file.target && holdsPlannedFile(file.row))
            list_.SetItemText(static_cast<int>(file.row), kOldColumn, file.name);
    }
    return failures;
}

int RenameJob::Run() {
    // BeginRecord's result is not checked here, and the job runs whether or not the record was
    // started.
    if (options_.record && job_.plan.Moving() != 0) BeginRecord();
    Execute();
    return ApplyOutcome();
}

void ShowUndoneNames(CListCtrl& list, const UndoResult& result) {
    // Each (folder, new name) pair points at the old name to show.
    std::map<std::pair<std::string, std::string>, const std::string*> oldNames;
    for (const UndoResult::Move& move : result.moves)
        oldNames[{move.folder, move.newName}] = &move.oldName;
    // Each distinct folder text is resolved once, an empty one as "./"; a folder that fails to
    // resolve keys as an empty string.
    std::map<std::string, std::string> canonical;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const std::string& folder = list.GetItemText(row, kFolderColumn);
        auto [known, added] = canonical.try_emplace(folder);
        if (added && ResolveFolder(folder.empty() ? "./" : folder, known->second) != 0)
            known->second.clear();
        // Matches the resolved folder and the row's current Old cell against the moves, and writes
        // back the old name.
        const auto found = oldNames.find({known->second, list.GetItemText(row, kOldColumn)});
        if (found != oldNames.end()) list.SetItemText(row, kOldColumn, *found->second);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/executor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_set>

#include "engine/text_utils.h"
#include "platform/ascii.h"
#include "rename/job_record.h"

namespace {

// How many temporary (or recovered) names are tried before a row gives up.
constexpr int kNameAttempts = 100;

// What ReplaceCountedTarget answers when the file at the target is not the
// one counted.
constexpr int kTargetChanged = -1;

// Moves `from` in `folder` to `name`, or where `name` is empty or taken, to
// a name that `draw` gives (false: none to be had). `name` ends as the name
// tried last.
int MoveToFreeName(int folder, const char* from, DrawnName& name,
                   const std::function<bool(DrawnName&)>& draw) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        if (name.empty() && !draw(name)) return EEXIST;
        const int error = MoveNoReplaceAt(folder, from, name.c_str());
        if (error != EEXIST) return error;
        name.clear();
    }
    return EEXIST;
}

// Moves `from` in `folder` to a visible name of its own made from `name`
// ("name (recovered).ext", then numbered); the name taken, or none.
std::optional<std::string> MoveToRecoveredName(int folder, const char* from, std::string_view name) {
    const std::uint64_t limit = NameLimitAt(folder);
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        std::string recovered = RecoveredName(name, attempt, limit);
        const int error = MoveNoReplaceAt(folder, from, recovered.c_str());
        if (error == 0) return recovered;
        if (error != EEXIST) break;
    }
    return std::nullopt;
}

// Destroys the file moved aside under `aside`: zeroed first when it is a
// regular file that no other name shares, then removed.
bool WipeAside(int folder, const char* aside, const FileStatus& moved) {
    if (moved.regular && moved.links == 1) ZeroFileAt(folder, aside, moved.identity, 1);
    return RemoveFileAt(folder, aside) == 0;
}

class Executor {
public:
    Executor(Plan& plan, FolderHandles& folders, const ExecuteOptions& options)
        : plan_(plan), folders_(folders), options_(options) {}

    JobOutcome Run();

private:
    // Unknown: on a drive mounted again that made its file numbers up anew,
    // a file not under the job's own temporary name cannot be told apart
    // from another file by its name alone, and is left where it is.
    enum class Where : std::uint8_t { Old, Temporary, New, Gone, Unknown };

    struct FolderState {
        std::uint64_t device = 0;
        bool changed = false;
        bool renamedOnMount = false;  // inode numbers may have changed
    };

    int Fd(const PlanRow& row) const { return folders_[row.folder].fd(); }
    bool Stopping() const {
        return options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed);
    }
    void RunUnit(std::size_t first, std::size_t end);
    bool CanEnter(std::size_t position, std::size_t first, std::size_t end) const;
    void MoveRow(std::uint32_t index, bool mayEnter);
    int Park(std::uint32_t index);
    void SettleTarget(std::uint32_t index, bool rowAtNew);
    void PlaceFromTemporary(std::uint32_t index);
    int ReplaceCountedTarget(std::uint32_t index);
    void PutBack(std::uint32_t index, RowResult failure);
    void PutTargetBack(std::uint32_t index);
    void EndAsFound(std::uint32_t index, Where where);
    Where Locate(std::uint32_t index);
    bool IsFile(const PlanRow& row, const char* name, std::uint64_t inode) const;
    bool DroppedSecondName(const PlanRow& row, const char* kept, const char* extra);
    bool CaseOnlyAtNew(const PlanRow& row);
    int MoveToTemporaryName(std::uint32_t index);
    int MoveTargetAside(std::uint32_t index);
    void Done(std::uint32_t index, RowResult result, Where where);
    void Flush();

    Plan& plan_;
    FolderHandles& folders_;
    const ExecuteOptions& options_;
    JobOutcome outcome_;
    std::vector<Where> where_;
    std::vector<FolderState> folderStates_;
    std::size_t done_ = 0;
};

JobOutcome Executor::Run() {
    outcome_.rows.resize(plan_.rows.size());
    where_.assign(plan_.rows.size(), Where::Old);
    folderStates_.resize(plan_.folders.size());
    for (std::size_t i = 0; i < plan_.folders.size(); ++i) {
        struct stat info {};
        if (!folders_[i].valid() || fstat(folders_[i].fd(), &info) != 0) continue;
        folderStates_[i].device = static_cast<std::uint64_t>(info.st_dev);
        folderStates_[i].renamedOnMount = !plan_.folders[i].place.stableInodes &&
                                          folderStates_[i].device != plan_.folders[i].device;
    }
    for (std::size_t i = 0; i < plan_.rows.size(); ++i) {
        const PlanRow& row = plan_.rows[i];
        if (row.status == RowPlan::KeepsName) outcome_.rows[i].outcome = RowOutcome::Kept;
        if (RowPlanFails(row.status)) outcome_.rows[i] = {RowOutcome::Failed, row.status, 0};
    }
    for (std::size_t first = 0; first < plan_.order.size();) {
        std::size_t end = first + 1;
        while (end < plan_.order.size() && plan_.rows[plan_.order[end]].step == RowStep::Continues)
            ++end;
        if (Stopping()) {
            outcome_.stopped = true;
            break;
        }
        RunUnit(first, end);
        first = end;
    }
    Flush();
    if (options_.record != nullptr && options_.record->Open()) {
        // Only what is on disk is reported finished; otherwise the next start
        // looks at the disk again. A recovery that was stopped resumes later.
        const bool finish = options_.finish && !(options_.resume && outcome_.stopped);
        if (finish && outcome_.complete) {
            if (options_.record->Finish(plan_, outcome_) != 0) outcome_.complete = false;
        } else {
            options_.record->Close();
        }
    }
    return std::move(outcome_);
}

void Executor::Flush() {
    for (std::size_t i = 0; i < folderStates_.size(); ++i) {
        if (folderStates_[i].changed && SyncFolderAt(folders_[i].fd()) != 0)
            outcome_.complete = false;
    }
}

// A row may move into its new name once the row before it in its unit has
// freed that name (for the first row of a cycle: once the last has moved).
bool Executor::CanEnter(std::size_t position, std::size_t first, std::size_t end) const {
    const bool cycle = plan_.rows[plan_.order[first]].step == RowStep::StartsCycle;
    if (position == first && !cycle) return true;
    const std::size_t before = position == first ? end - 1 : position - 1;
    return where_[plan_.order[before]] != Where::Old;
}

void Executor::RunUnit(std::size_t first, std::size_t end) {
    const std::uint32_t head = plan_.order[first];
    // A folder that could not be reached: its rows wait, untouched.
    if (!folders_[plan_.rows[head].folder].valid()) {
        for (std::size_t k = first; k < end; ++k) Done(plan_.order[k], {}, Where::Old);
        return;
    }
    const bool cycle = plan_.rows[head].step == RowStep::StartsCycle;
    if (cycle) {
        if (const int error = Park(head)) {
            Done(head, {RowOutcome::Failed, RowPlan::Renames, error}, Where::Old);
            for (std::size_t k = first + 1; k < end; ++k) {
                Done(plan_.order[k], {RowOutcome::Failed, RowPlan::FailsNameStaysTaken, 0},
                     Where::Old);
            }
            return;
        }
    }
    for (std::size_t k = cycle ? first + 1 : first; k < end; ++k)
        MoveRow(plan_.order[k], CanEnter(k, first, end));
    if (!cycle) return;
    if (where_[head] == Where::Temporary) {
        if (CanEnter(first, first, end)) {
            PlaceFromTemporary(head);
        } else {
            PutBack(head, {RowOutcome::Failed, RowPlan::FailsNameStaysTaken, 0});
        }
    } else {
        EndAsFound(head, where_[head]);
    }
}

// A row whose file is not under its old name: renamed already, gone, or not
// to be told apart. Its target is settled and the row ends as it was found.
void Executor::EndAsFound(std::uint32_t index, Where where) {
    SettleTarget(index, where == Where::New);
    if (where == Where::New) {
        Done(index, {RowOutcome::Renamed, RowPlan::Renames, 0}, Where::New);
    } else if (where == Where::Unknown) {
        ++outcome_.unchecked;
        Done(index, {RowOutcome::Failed, RowPlan::FailsCannotCheck, 0}, Where::Unknown);
    } else {
        Done(index, {RowOutcome::Failed, RowPlan::FailsNotFound, ENOENT}, where);
    }
}

// Resuming: a target a crash left under its aside name is destroyed when its
// row's file has the name, and goes back to its name otherwise.
void Executor::SettleTarget(std::uint32_t index, bool rowAtNew) {
    const PlanRow& row = plan_.rows[index];
    if (!options_.resume || row.target < 0) return;
    const PlanTarget& target = plan_.targets[static_cast<std::size_t>(row.target)];
    const int fd = Fd(row);
    FileStatus aside;
    if (target.asideName.empty() || QueryStatusAt(fd, target.asideName.c_str(), aside) != 0 ||
        !aside.exists || !IsFile(row, target.asideName.c_str(), target.inode))
        return;
    folderStates_[row.folder].changed = true;
    if (rowAtNew) {
        if (!WipeAside(fd, target.asideName.c_str(), aside)) outcome_.complete = false;
    } else {
        PutTargetBack(index);
    }
}

// Moves the first file of a cycle to its temporary name, so that the last
// row of the cycle can take its name. 0 or the errno of the move.
int Executor::Park(std::uint32_t index) {
    const Where where = options_.resume ? Locate(index) : Where::Old;
    where_[index] = where;
    if (where != Where::Old) return 0;  // parked, done or gone: its name is free
    const int error = MoveToTemporaryName(index);
    if (error == 0) where_[index] = Where::Temporary;
    return error;
}

void Executor::MoveRow(std::uint32_t index, bool mayEnter) {
    const Where where = options_.resume ? Locate(index) : Where::Old;
    where_[index] = where;
    if (where == Where::Unknown || where == Where::New || where == Where::Gone) {
        EndAsFound(index, where);
        return;
    }
    if (where == Where::Old) {
        // The row it waits for failed: its file still holds the name.
        if (!mayEnter) {
            Done(index, {RowOutcome::Failed, RowPlan::FailsNameStaysTaken, 0}, Where::Old);
            return;
        }
        if (const int error = MoveToTemporaryName(index)) {
            Done(index, {RowOutcome::Failed, RowPlan::Renames, error}, Where::Old);
            return;
        }
        where_[index] = Where::Temporary;
    }
    if (!mayEnter) {
        PutBack(index, {RowOutcome::Failed, RowPlan::FailsNameStaysTaken, 0});
        return;
    }
    PlaceFromTemporary(index);
}

void Executor::PlaceFromTemporary(std::uint32_t index) {
    const PlanRow& row = plan_.rows[index];
    folderStates_[row.folder].changed = true;
    const int error = row.target >= 0 ? ReplaceCountedTarget(index)
                                      : MoveNoReplaceAt(Fd(row), row.temporaryName.c_str(),
                                                        row.newName);
    if (error == 0) {
        ++outcome_.movedOn;
        Done(index, {RowOutcome::Renamed, RowPlan::Renames, 0}, Where::New);
    } else if (error == kTargetChanged) {
        PutBack(index, {RowOutcome::Failed, RowPlan::FailsExistingFile, 0});
    } else if (error == EEXIST) {
        // A name still held by a file of the plan, or by one that came since.
        PutBack(index, {RowOutcome::Failed, RowPlan::FailsNameStaysTaken, 0});
    } else {
        PutBack(index, {RowOutcome::Failed, RowPlan::Renames, error});
    }
}

// Back to the old name; where that is taken, to a visible name of its own.
void Executor::PutBack(std::uint32_t index, RowResult failure) {
    const PlanRow& row = plan_.rows[index];
    const int fd = Fd(row);
    folderStates_[row.folder].changed = true;
    if (MoveNoReplaceAt(fd, row.temporaryName.c_str(), row.oldName) == 0) {
        ++outcome_.movedBack;
        Done(index, failure, Where::Old);
        return;
    }
    if (auto name = MoveToRecoveredName(fd, row.temporaryName.c_str(), row.newName)) {
        outcome_.elsewhere.push_back({index, std::move(*name), false});
        Done(index, failure, Where::Gone);
        return;
    }
    outcome_.elsewhere.push_back({index, row.temporaryName.c_str(), true});
    Done(index, failure, Where::Temporary);
}

// A target moved aside goes back to its name; where another file took that
// name meanwhile, to a visible name of its own.
void Executor::PutTargetBack(std::uint32_t index) {
    const PlanRow& row = plan_.rows[index];
    const PlanTarget& target = plan_.targets[static_cast<std::size_t>(row.target)];
    const int fd = Fd(row);
    folderStates_[row.folder].changed = true;
    if (MoveNoReplaceAt(fd, target.asideName.c_str(), target.name) == 0) return;
    if (auto name = MoveToRecoveredName(fd, target.asideName.c_str(), target.name)) {
        outcome_.elsewhere.push_back({index, std::move(*name), false, true});
        return;
    }
    outcome_.elsewhere.push_back({index, target.asideName.c_str(), true, true});
    outcome_.complete = false;
}

// Moves the counted target aside, checks that it is the file counted, moves
// the row's file in and only then destroys what was moved aside. Whatever
// fails first, the target is back under its name.
int Executor::ReplaceCountedTarget(std::uint32_t index) {
    const PlanRow& row = plan_.rows[index];
    PlanTarget& target = plan_.targets[static_cast<std::size_t>(row.target)];
    const int fd = Fd(row);
    const char* temporary = row.temporaryName.c_str();
    FileStatus aside;
    bool movedAside = false;
    if (options_.resume && !target.asideName.empty()) {
        if (const int error = QueryStatusAt(fd, target.asideName.c_str(), aside)) return error;
        movedAside = aside.exists &&
                     IsFile(row, target.asideName.c_str(), target.inode);
        if (movedAside) DroppedSecondName(row, target.asideName.c_str(), target.name);
    }
    if (!movedAside) {
        FileStatus now;
        if (const int error = QueryStatusAt(fd, target.name, now)) return error;
        if (!now.exists) return MoveNoReplaceAt(fd, temporary, row.newName);
        if (static_cast<std::uint64_t>(now.identity.inode) != target.inode ||
            now.changeTime != target.changeTime)
            return kTargetChanged;  // not the file counted: never destroyed
        if (const int error = MoveTargetAside(index)) return error;
        if (QueryStatusAt(fd, target.asideName.c_str(), aside) != 0 || !aside.exists ||
            static_cast<std::uint64_t>(aside.identity.inode) != target.inode) {
            PutTargetBack(index);
            return kTargetChanged;
        }
    }
    if (const int error = MoveNoReplaceAt(fd, temporary, row.newName)) {
        PutTargetBack(index);
        return error;
    }
    if (!WipeAside(fd, target.asideName.c_str(), aside)) outcome_.complete = false;
    return 0;
}

// Whether `name` in the row's folder is the file with `inode`. Where the file
// system was mounted again and made its inode numbers up anew, the name is
// all there is to go by.
bool Executor::IsFile(const PlanRow& row, const char* name, std::uint64_t inode) const {
    FileStatus status;
    if (QueryStatusAt(Fd(row), name, status) != 0 || !status.exists) return false;
    const FolderState& folder = folderStates_[row.folder];
    if (folder.renamedOnMount) return true;
    return static_cast<std::uint64_t>(status.identity.device) == folder.device &&
           static_cast<std::uint64_t>(status.identity.inode) == inode;
}

// For a change of letter case in a folder that ignores it, both names find
// the file: the folder's listing tells which spelling it has.
bool Executor::CaseOnlyAtNew(const PlanRow& row) {
    bool atNew = false;
    ListNamesAt(Fd(row), [&](std::string_view name) { atNew = atNew || name == row.newName; });
    return atNew;
}

// Where moves go by link and unlink, a move cut short between the two leaves
// the file under both names: the move is completed by dropping `extra`, once
// it is known to be the very file at `kept` (never where inode numbers were
// made up anew, nor for two spellings of one name).
bool Executor::DroppedSecondName(const PlanRow& row, const char* kept, const char* extra) {
    if (folderStates_[row.folder].renamedOnMount) return false;
    FileStatus first;
    FileStatus second;
    if (QueryStatusAt(Fd(row), kept, first) != 0 || QueryStatusAt(Fd(row), extra, second) != 0 ||
        !first.exists || !second.exists || first.identity != second.identity || second.links < 2)
        return false;
    folderStates_[row.folder].changed = true;
    return RemoveFileAt(Fd(row), extra) == 0;
}

Executor::Where Executor::Locate(std::uint32_t index) {
    const PlanRow& row = plan_.rows[index];
    if (!row.temporaryName.empty() && IsFile(row, row.temporaryName.c_str(), row.inode)) {
        if (DroppedSecondName(row, row.newName, row.temporaryName.c_str())) return Where::New;
        DroppedSecondName(row, row.temporaryName.c_str(), row.oldName);
        return Where::Temporary;
    }
    if (folderStates_[row.folder].renamedOnMount) return Where::Unknown;
    const bool atNew = IsFile(row, row.newName, row.inode);
    const bool atOld = IsFile(row, row.oldName, row.inode);
    // Both names found: one file under two spellings where the folder
    // ignores letter case.
    if (atNew && atOld) return CaseOnlyAtNew(row) ? Where::New : Where::Old;
    if (atNew) return Where::New;
    if (atOld) return Where::Old;
    return Where::Gone;
}

// Moves the row's file to its temporary name: the one planned, or where that
// is taken, another one, noted in the record before it is used.
int Executor::MoveToTemporaryName(std::uint32_t index) {
    PlanRow& row = plan_.rows[index];
    const int fd = Fd(row);
    if (row.makeWritable) MakeOwnerWritableAt(fd, row.oldName);
    folderStates_[row.folder].changed = true;
    return MoveToFreeName(fd, row.oldName, row.temporaryName, [&](DrawnName& name) {
        name.Draw();
        return options_.record == nullptr || !options_.record->Open() ||
               options_.record->NoteTemporaryName(index, name.view()) == 0;
    });
}

// Moves the row's counted target aside, under the planned name or another one
// noted first.
int Executor::MoveTargetAside(std::uint32_t index) {
    const PlanRow& row = plan_.rows[index];
    PlanTarget& target = plan_.targets[static_cast<std::size_t>(row.target)];
    return MoveToFreeName(Fd(row), target.name, target.asideName, [&](DrawnName& name) {
        name.Draw();
        return options_.record == nullptr || !options_.record->Open() ||
               options_.record->NoteAsideName(index, name.view()) == 0;
    });
}

void Executor::Done(std::uint32_t index, RowResult result, Where where) {
    outcome_.rows[index] = result;
    where_[index] = where;
    if (options_.progress) options_.progress(++done_, plan_.order.size());
}

}  // namespace

int JobOutcome::Renamed() const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const RowResult& row) {
        return row.outcome == RowOutcome::Renamed;
    }));
}

int JobOutcome::Failed() const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const RowResult& row) {
        return row.outcome == RowOutcome::Failed || row.outcome == RowOutcome::NotRun;
    }));
}

JobOutcome Execute(Plan& plan, FolderHandles& folders, const ExecuteOptions& options) {
    return Executor(plan, folders, options).Run();
}

std::string OutcomeText(const Plan& plan, const JobOutcome& outcome, std::size_t row) {
    const RowResult& result = outcome.rows[row];
    switch (result.outcome) {
        case RowOutcome::NotRun:
            return RowPlanMoves(plan.rows[row].status) ? "not renamed: the job was stopped"
                                                       : RowPlanText(plan.rows[row].status);
        case RowOutcome::Kept:
            return RowPlanText(RowPlan::KeepsName);
        case RowOutcome::Renamed:
            return "renamed";
        case RowOutcome::Failed:
            break;
    }
    if (result.error != 0) return std::strerror(result.error);
    return RowPlanText(result.reason);
}

std::string RecoveredName(std::string_view newName, int attempt, std::uint64_t limit) {
    std::string mark = " (recovered";
    if (attempt > 1) {
        mark += ' ';
        mark += std::to_string(attempt);
    }
    mark += ')';
    const std::size_t dot = newName.rfind('.');
    const bool extension = dot != std::string_view::npos && dot > 0;
    std::string_view id = extension ? newName.substr(0, dot) : newName;
    const std::string_view ext = extension ? newName.substr(dot) : std::string_view();
    // Shortened between characters where the folder's limit requires it.
    const std::size_t room = limit > mark.size() + ext.size() ? limit - mark.size() - ext.size() : 1;
    if (id.size() > room) id = CutBetweenCharacters(id, room);
    return std::string(id) + mark + std::string(ext);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/planner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/file_system_id.h"
#include "platform/index_table.h"
#include "platform/reserve.h"

namespace {

enum class Action : std::uint8_t { Keep, Move, Fail };

// How many temporary names are drawn before a row gives up.
constexpr int kTemporaryNameAttempts = 100;

// A name that keeps its file inside its folder.
bool StaysInFolder(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\0'; });
}

// The absolute form of a folder as listed, for a folder that cannot be opened.
std::string AbsoluteSpelling(std::string_view spelled) {
    std::string path(spelled);
    if (path.empty() || path.front() != '/') {
        char cwd[4096];
        const std::string here = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
        path = here + "/" + path;
    }
    if (path.back() != '/') path += '/';
    return path;
}

std::size_t IdentityHash(const FileIdentity& id) {
    return static_cast<std::size_t>(id.inode) * 31 + static_cast<std::size_t>(id.device);
}

std::size_t FileKeyHash(std::uint32_t folder, std::string_view name) {
    return std::hash<std::string_view>{}(name)*31 + folder;
}

// The hashes of a folder's names: enough to know that a name is not there
// without a status query, at 8 bytes a name instead of the name itself.
// (Two names with one hash would only cost a status query more.)
class NameHashes {
public:
    void Insert(std::string_view name) {
        if (2 * (count_ + 1) > slots_.size()) Rehash(std::max<std::size_t>(16, 2 * slots_.size()));
        const std::uint32_t hash = HashOf(name);
        std::size_t slot = Home(hash);
        for (; slots_[slot] != 0; slot = Next(slot)) {
            if (slots_[slot] == hash) return;
        }
        slots_[slot] = hash;
        ++count_;
    }
    bool Contains(std::string_view name) const {
        if (slots_.empty()) return false;
        const std::uint32_t hash = HashOf(name);
        for (std::size_t slot = Home(hash); slots_[slot] != 0; slot = Next(slot)) {
            if (slots_[slot] == hash) return true;
        }
        return false;
    }

private:
    static std::uint32_t HashOf(std::string_view name) {
        const std::uint64_t full = std::hash<std::string_view>{}(name);
        const auto hash = static_cast<std::uint32_t>(full ^ (full >> 32));
        return hash == 0 ? 1 : hash;  // 0 marks an empty slot
    }
    std::size_t Home(std::uint32_t hash) const {
        const std::uint64_t mixed = hash * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(((mixed >> 32) * slots_.size()) >> 32);
    }
    std::size_t Next(std::size_t slot) const { return slot + 1 == slots_.size() ? 0 : slot + 1; }
    void Rehash(std::size_t size) {
        std::vector<std::uint32_t> old(size, 0);
        old.swap(slots_);
        for (const std::uint32_t hash : old) {
            if (hash == 0) continue;
            std::size_t slot = Home(hash);
            while (slots_[slot] != 0) slot = Next(slot);
            slots_[slot] = hash;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::size_t count_ = 0;
};

// Whether the NUL-terminated `held` is `name`, without measuring `held`.
bool SameName(const char* held, std::string_view name) {
    return std::strncmp(held, name.data(), name.size()) == 0 && held[name.size()] == '\0';
}

// Which of a row's two names, as the folder stores them.
enum class Which : std::uint8_t { Source, Target };

}  // namespace

struct Planner::State {
    // A folder of the plan, opened once.
    struct Folder {
        FolderHandle handle;
        bool listed = false;  // its names were read
        bool foldsCase = false;
        std::uint64_t nameLimit = 255;
        RowPlan unusable = RowPlan::FailsCannotCheck;  // why rows in it fail, if they do
        NameHashes hashes;  // of its names, where it does not fold case
        // Where it folds case: its names as it stores them, by their spelling
        // and by their letter case folded.
        std::vector<const char*> storedNames;
        IndexTable names;
        std::unordered_map<std::string, const char*> byFoldedName;
    };

    // What only the planner needs of a row. Its names as the folder stores
    // them are the row's own, except where a folder that ignores letter case
    // stores another spelling (kept aside).
    struct Work {
        std::uint64_t device = 0;  // of the file, whose inode is the row's
        std::int32_t waitsFor = -1;  // the row whose file must leave the target first
        Action action = Action::Fail;
        bool sourceRespelled = false;
        bool targetRespelled = false;
    };

    PlanOptions options;
    Plan plan;
    std::vector<Work> work;
    std::unordered_map<std::uint32_t, const char*> respelledSource;
    std::unordered_map<std::uint32_t, const char*> respelledTarget;
    std::vector<Folder> folders;  // beside plan.folders
    NameStore listedNames;        // the folders' names
    FolderPlaces places;
    std::unordered_map<std::string, std::uint32_t> folderBySpelling;
    std::unordered_map<std::string, std::uint32_t> folderByCanonicalPath;
    const std::string* lastSpelling = nullptr;  // of the row before, in folderBySpelling
    std::uint32_t lastFolder = 0;
    // Rows by the identity of their file, by (folder, source name) and by
    // (folder, target name): the current and the new names of the plan,
    // which temporary names avoid.
    IndexTable listedFiles;
    IndexTable rowBySource;
    IndexTable rowByTarget;
    // Whether any name of the plan has the shape of a temporary name; only
    // then must a drawn temporary name be looked up in the tables above.
    bool temporaryShapedNames = false;
    bool sourcesUncertain = false;  // a listed file could not be checked

    std::uint32_t FindFolder(std::string_view spelled, RowPlan& failure);
    void AddFolder(std::string_view spelled);
    std::uint32_t AddUnusableFolder(std::string_view spelled, RowPlan reason);
    void ReadNames(Folder& folder);
    bool Holds(const Folder& folder, std::string_view name) const;
    const char* StoredName(const Folder& folder, const char* name) const;
    const char* NameOf(std::uint32_t row, Which which) const;
    void SetStoredName(std::uint32_t row, Which which, const char* stored);
    std::uint32_t FindRow(const IndexTable& table, std::uint32_t folder, std::string_view name,
                          Which which) const;
    std::uint32_t ClaimName(IndexTable& table, std::uint32_t index, Which which);
    std::uint32_t ClaimIdentity(std::uint32_t index);
    FileIdentity IdentityOf(std::uint32_t row) const {
        return {static_cast<dev_t>(work[row].device), static_cast<ino_t>(plan.rows[row].inode)};
    }
    std::uint32_t FindListed(const FileIdentity& identity) const;
    void AddRow(std::string_view folder, std::string_view oldName, std::string_view newName,
                bool tagFailed, const std::uint64_t* expected);
    void GiveEachTargetToOneRow();
    void ResolveTarget(std::uint32_t index);
    void FailWaitingRows();
    void Fail(std::uint32_t index, RowPlan reason);
    void Order();
    bool DrawFreeName(std::uint32_t folder, DrawnName& name) const;
    void DrawNames();
};

Planner::Planner(PlanOptions options, std::size_t rows) : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
    state_->plan.kind = state_->options.kind;
    state_->plan.undoes = state_->options.undoes;
    state_->plan.rows.reserve(rows);
    state_->work.reserve(rows);
    state_->listedFiles.Reserve(rows);
    state_->rowBySource.Reserve(rows);
    state_->rowByTarget.Reserve(rows);
}

Planner::~Planner() = default;
Planner::Planner(Planner&&) noexcept = default;
Planner& Planner::operator=(Planner&&) noexcept = default;

void Planner::Add(std::string_view folder, std::string_view oldName, std::string_view newName,
                  bool tagFailed) {
    state_->AddRow(folder, oldName, newName, tagFailed, nullptr);
}

void Planner::AddExpecting(std::string_view folder, std::string_view oldName,
                           std::string_view newName, std::uint64_t inode) {
    state_->AddRow(folder, oldName, newName, false, &inode);
}

void Planner::Reserve(std::size_t rows) {
    State& s = *state_;
    const std::size_t total = s.plan.rows.size() + rows;
    ReserveGrowing(s.plan.rows, total);
    ReserveGrowing(s.work, total);
    s.listedFiles.Reserve(total, [&](std::uint32_t i) { return IdentityHash(s.IdentityOf(i)); });
    s.rowBySource.Reserve(total, [&](std::uint32_t i) {
        return FileKeyHash(s.plan.rows[i].folder, s.NameOf(i, Which::Source));
    });
}


const char* Planner::OldName(std::size_t row) const { return state_->plan.rows[row].oldName; }

PlannedJob Planner::Finish() {
    State& s = *state_;
    s.GiveEachTargetToOneRow();
    for (std::uint32_t i = 0; i < s.work.size(); ++i) {
        if (s.work[i].action == Action::Move) s.ResolveTarget(i);
    }
    s.FailWaitingRows();
    s.Order();
    s.DrawNames();
    PlannedJob job{std::move(s.plan), {}};
    for (State::Folder& folder : s.folders) job.folders.push_back(std::move(folder.handle));
    state_.reset();
    return job;
}

std::uint32_t Planner::State::AddUnusableFolder(std::string_view spelled, RowPlan reason) {
    const auto index = static_cast<std::uint32_t>(plan.folders.size());
    PlanFolder& folder = plan.folders.emplace_back();
    folder.path = AbsoluteSpelling(spelled);
    folders.emplace_back().unusable = reason;
    folderBySpelling.emplace(spelled, index);
    return index;
}

// The plan's folder for a Folder cell, opened and read on first use. Any
// spelling that cannot be opened makes the plan uncertain: a listed file
// behind it could be another row's target.
std::uint32_t Planner::State::FindFolder(std::string_view spelled, RowPlan& failure) {
    // Rows of one folder mostly follow each other.
    if (lastSpelling == nullptr || *lastSpelling != spelled) {
        auto known = folderBySpelling.find(std::string(spelled));
        if (known == folderBySpelling.end()) {
            AddFolder(spelled);
            known = folderBySpelling.find(std::string(spelled));
        }
        lastSpelling = &known->first;
        lastFolder = known->second;
    }
    if (!plan.folders[lastFolder].usable) failure = folders[lastFolder].unusable;
    return lastFolder;
}

// Opens and reads the folder of a spelling not met before, and keeps the
// spelling (with an unusable folder where it cannot be opened).
void Planner::State::AddFolder(std::string_view spelled) {
    const std::string path = spelled.empty() ? "./" : std::string(spelled);
    std::string canonical;
    FolderHandle handle;
    int error = ResolveFolder(path, canonical);
    if (error == 0) error = OpenFolder(path, handle);
    FolderPlace place;
    struct stat info {};
    if (error == 0) error = places.Identify(handle.fd(), canonical, place);
    if (error == 0 && fstat(handle.fd(), &info) != 0) error = errno;
    if (error != 0) {
        sourcesUncertain = true;
        AddUnusableFolder(spelled, error == ENOENT || error == ENOTDIR ? RowPlan::FailsNotFound
                                                                       : RowPlan::FailsCannotCheck);
        return;
    }
    const auto [found, added] =
        folderByCanonicalPath.try_emplace(canonical, static_cast<std::uint32_t>(folders.size()));
    // A folder where another job is renaming files is left to it.
    if (added && options.lockFolders && LockFolder(handle.fd()) == EWOULDBLOCK) {
        sourcesUncertain = true;
        found->second = AddUnusableFolder(spelled, RowPlan::FailsFolderBusy);
        return;
    }
    if (added) {
        PlanFolder& planned = plan.folders.emplace_back();
        planned.path = canonical;
        planned.usable = true;
        planned.place = std::move(place);
        planned.device = static_cast<std::uint64_t>(info.st_dev);
        planned.inode = static_cast<std::uint64_t>(info.st_ino);
        Folder& folder = folders.emplace_back();
        folder.handle = std::move(handle);
        folder.nameLimit = NameLimitAt(folder.handle.fd());
        ReadNames(folder);
    }
    folderBySpelling.emplace(spelled, found->second);
}

void Planner::State::ReadNames(Folder& folder) {
    // Names with a letter, to learn whether lookups ignore letter case: a
    // name asked for in the other case (unless that spelling is a name of its
    // own) is found only where they do.
    constexpr std::size_t kCandidates = 16;
    std::vector<std::string> candidates;
    folder.listed = ListNamesAt(folder.handle.fd(), [&](std::string_view name) {
                        folder.hashes.Insert(name);
                        if (candidates.size() < kCandidates &&
                            OtherCaseName(std::string(name)) != name)
                            candidates.emplace_back(name);
                    }) == 0;
    if (!folder.listed) return;
    bool asked = false;
    for (const std::string& name : candidates) {
        if (folder.hashes.Contains(OtherCaseName(name))) continue;
        folder.foldsCase = FoldsCaseAt(folder.handle.fd(), name);
        asked = true;
        break;
    }
    if (!folder.foldsCase && (asked || candidates.size() < kCandidates)) return;

    // A folder that ignores letter case (or, rarely, one that could not be
    // told from the first names) is read again with its names kept.
    folder.hashes = NameHashes();
    std::vector<const char*>& names = folder.storedNames;
    folder.listed = ListNamesAt(folder.handle.fd(), [&](std::string_view name) {
                        names.push_back(listedNames.Keep(name));
                    }) == 0;
    if (!folder.listed) return;
    const auto hashOf = [&](std::uint32_t i) { return std::hash<std::string_view>{}(names[i]); };
    folder.names.Reserve(names.size());
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        folder.names.Insert(
            hashOf(i), i, [&](std::uint32_t held) { return names[held] == name; }, hashOf);
    }
    if (!asked) {
        for (const char* name : names) {
            const std::string other = OtherCaseName(name);
            if (other == name || Holds(folder, other)) continue;
            folder.foldsCase = FoldsCaseAt(folder.handle.fd(), name);
            break;
        }
    }
    if (!folder.foldsCase) return;
    folder.byFoldedName.reserve(names.size());
    for (const char* name : names) folder.byFoldedName.emplace(AsciiLowercased(name), name);
}

bool Planner::State::Holds(const Folder& folder, std::string_view name) const {
    if (folder.storedNames.empty()) return folder.hashes.Contains(name);
    return folder.names.Find(std::hash<std::string_view>{}(name), [&](std::uint32_t held) {
        return folder.storedNames[held] == name;
    }) != IndexTable::kNone;
}

const char* Planner::State::StoredName(const Folder& folder, const char* name) const {
    if (!folder.foldsCase || Holds(folder, name)) return name;
    const auto found = folder.byFoldedName.find(AsciiLowercased(name));
    return found == folder.byFoldedName.end() ? name : found->second;
}

const char* Planner::State::NameOf(std::uint32_t row, Which which) const {
    if (which == Which::Source) {
        return work[row].sourceRespelled ? respelledSource.at(row) : plan.rows[row].oldName;
    }
    return work[row].targetRespelled ? respelledTarget.at(row) : plan.rows[row].newName;
}

void Planner::State::SetStoredName(std::uint32_t row, Which which, const char* stored) {
    const bool source = which == Which::Source;
    const char* own = source ? plan.rows[row].oldName : plan.rows[row].newName;
    if (stored == own) return;
    (source ? work[row].sourceRespelled : work[row].targetRespelled) = true;
    (source ? respelledSource : respelledTarget)[row] = stored;
}

// The row whose name `which` is `name` in `folder`, or IndexTable::kNone.
std::uint32_t Planner::State::FindRow(const IndexTable& table, std::uint32_t folder,
                                      std::string_view name, Which which) const {
    return table.Find(FileKeyHash(folder, name), [&](std::uint32_t i) {
        return plan.rows[i].folder == folder && SameName(NameOf(i, which), name);
    });
}

// Enters row `index` into `table` under its name `which`; returns the row
// that holds that name (itself, unless another row was there first).
std::uint32_t Planner::State::ClaimName(IndexTable& table, std::uint32_t index, Which which) {
    const std::uint32_t folder = plan.rows[index].folder;
    const std::string_view name = NameOf(index, which);
    return table.Insert(
        FileKeyHash(folder, name), index,
        [&](std::uint32_t i) {
            return plan.rows[i].folder == folder && SameName(NameOf(i, which), name);
        },
        [&](std::uint32_t i) { return FileKeyHash(plan.rows[i].folder, NameOf(i, which)); });
}

// Enters row `index` under its file's identity; returns the row listing that
// file first.
std::uint32_t Planner::State::ClaimIdentity(std::uint32_t index) {
    const FileIdentity identity = IdentityOf(index);
    return listedFiles.Insert(
        IdentityHash(identity), index, [&](std::uint32_t i) { return IdentityOf(i) == identity; },
        [&](std::uint32_t i) { return IdentityHash(IdentityOf(i)); });
}

std::uint32_t Planner::State::FindListed(const FileIdentity& identity) const {
    return listedFiles.Find(IdentityHash(identity),
                            [&](std::uint32_t i) { return IdentityOf(i) == identity; });
}

void Planner::State::AddRow(std::string_view folderCell, std::string_view oldCell,
                            std::string_view newCell, bool tagFailed,
                            const std::uint64_t* expected) {
    const auto index = static_cast<std::uint32_t>(plan.rows.size());
    PlanRow& row = plan.rows.emplace_back();
    Work& step = work.emplace_back();
    row.oldName = plan.Keep(oldCell);
    row.newName = plan.Keep(newCell);
    RowPlan failure = RowPlan::FailsCannotCheck;
    row.folder = FindFolder(folderCell, failure);
    row.status = failure;
    if (!plan.folders[row.folder].usable) return;
    if (!StaysInFolder(oldCell)) {
        row.status = RowPlan::FailsInvalidName;
        return;
    }
    const Folder& folder = folders[row.folder];

    // The name is claimed even when the file cannot be checked: no other row
    // may take it, since the file may still be there.
    SetStoredName(index, Which::Source, StoredName(folder, row.oldName));
    temporaryShapedNames = temporaryShapedNames || TemporaryShaped(NameOf(index, Which::Source));
    const bool firstClaim = ClaimName(rowBySource, index, Which::Source) == index;

    FileStatus source;
    const int error = QueryStatusAt(folder.handle.fd(), row.oldName, source);
    if (error != 0) sourcesUncertain = true;
    // Missing, unreadable, or the same file listed a second time.
    if (error != 0) return;
    if (!source.exists) {
        row.status = RowPlan::FailsNotFound;
        // An undo finds a file it already took back under its old name.
        FileStatus back;
        if (expected != nullptr && StaysInFolder(newCell) &&
            QueryStatusAt(folder.handle.fd(), row.newName, back) == 0 && back.exists &&
            static_cast<std::uint64_t>(back.identity.inode) == *expected) {
            row.oldName = row.newName;
            row.inode = *expected;
            row.status = RowPlan::KeepsName;
        }
        return;
    }
    step.device = static_cast<std::uint64_t>(source.identity.device);
    row.inode = static_cast<std::uint64_t>(source.identity.inode);
    if (!firstClaim || ClaimIdentity(index) != index) {
        row.status = RowPlan::FailsListedTwice;
        return;
    }
    row.makeWritable = source.regular && !source.ownerWritable;
    if (expected != nullptr && *expected != row.inode) {
        row.status = RowPlan::FailsChangedSince;
        return;
    }

    FileStatus followed = source;
    if (source.link && QueryStatusAt(folder.handle.fd(), row.oldName, followed, true) != 0)
        followed.regular = false;
    if (!followed.regular) {
        row.status = RowPlan::FailsNotRegular;
    } else if (tagFailed) {
        row.status = RowPlan::FailsTagError;
    } else if (!StaysInFolder(newCell)) {
        row.status = RowPlan::FailsInvalidName;
    } else if (newCell.size() > folder.nameLimit) {
        row.status = RowPlan::FailsNameTooLong;
    } else {
        SetStoredName(index, Which::Target, StoredName(folder, row.newName));
        temporaryShapedNames = temporaryShapedNames || TemporaryShaped(NameOf(index, Which::Target));
        step.action = newCell == oldCell ? Action::Keep : Action::Move;
        row.status = step.action == Action::Keep ? RowPlan::KeepsName : RowPlan::Renames;
    }
}

void Planner::State::GiveEachTargetToOneRow() {
    for (std::uint32_t i = 0; i < work.size(); ++i) {
        if (work[i].action == Action::Keep) ClaimName(rowByTarget, i, Which::Target);
    }
    for (std::uint32_t i = 0; i < work.size(); ++i) {
        if (work[i].action == Action::Move && ClaimName(rowByTarget, i, Which::Target) != i)
            Fail(i, RowPlan::FailsDuplicate);
    }
}

void Planner::State::ResolveTarget(std::uint32_t index) {
    Work& step = work[index];
    PlanRow& row = plan.rows[index];
    // Another spelling of the file itself (a change of letter case where the
    // folder ignores it): the name is free once the file has moved away.
    const char* targetName = NameOf(index, Which::Target);
    if (std::strcmp(targetName, NameOf(index, Which::Source)) == 0) return;
    const std::uint32_t holder = FindRow(rowBySource, row.folder, targetName, Which::Source);
    if (holder != IndexTable::kNone) {
        step.waitsFor = static_cast<int>(holder);
        return;
    }
    const Folder& folder = folders[row.folder];
    // A file that appears later is never replaced anyway: every move refuses
    // an existing target.
    const bool listedThere = Holds(folder, targetName);
    if (folder.listed && !listedThere && !folder.foldsCase) return;

    FileStatus target;
    if (QueryStatusAt(folder.handle.fd(), targetName, target) != 0) {
        Fail(index, RowPlan::FailsCannotCheck);
    } else if (!target.exists) {
        return;
    } else if (FindListed(target.identity) != IndexTable::kNone) {
        Fail(index, RowPlan::FailsListedFileHasName);
    } else if (sourcesUncertain || !folder.listed || !listedThere) {
        // A spelling the folder's names do not account for, or (when some
        // listed file could not be checked) possibly a listed file: never
        // removed.
        Fail(index, RowPlan::FailsCannotCheck);
    } else if (!target.regular && !target.link) {
        Fail(index, RowPlan::FailsFolderHasName);
    } else if (!options.destroyExisting) {
        Fail(index, RowPlan::FailsExistingFile);
    } else {
        row.target = static_cast<std::int32_t>(plan.targets.size());
        row.status = RowPlan::DestroysExisting;
        plan.targets.push_back({plan.Keep(targetName),
                                static_cast<std::uint64_t>(target.identity.inode),
                                target.changeTime,
                                {}});
    }
}

void Planner::State::FailWaitingRows() {
    for (bool changed = true; changed;) {
        changed = false;
        for (std::uint32_t i = 0; i < work.size(); ++i) {
            const Work& step = work[i];
            if (step.action == Action::Move && step.waitsFor >= 0 &&
                work[static_cast<std::size_t>(step.waitsFor)].action != Action::Move) {
                Fail(i, RowPlan::FailsNameStaysTaken);
                changed = true;
            }
        }
    }
}

void Planner::State::Fail(std::uint32_t index, RowPlan reason) {
    work[index].action = Action::Fail;
    plan.rows[index].status = reason;
    plan.rows[index].target = -1;
}

// The order of the moves: each unit of rows starts from a row in list order
// and follows the rows it waits for, then runs from the end of that chain,
// so that every target is free before it is needed.
void Planner::State::Order() {
    std::vector<bool> placed(work.size(), false);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t first = 0; first < work.size(); ++first) {
        if (work[first].action != Action::Move || placed[first]) continue;
        chain.assign(1, first);
        bool cycle = false;
        for (std::uint32_t at = first;;) {
            const int next = work[at].waitsFor;
            if (next < 0) break;
            if (static_cast<std::uint32_t>(next) == first) {
                cycle = true;
                break;
            }
            // Each target has one claimant, so a walk can only close its
            // cycle at `first`; the bound keeps a broken plan from walking
            // forever.
            if (placed[static_cast<std::size_t>(next)] || chain.size() > work.size()) break;
            at = static_cast<std::uint32_t>(next);
            chain.push_back(at);
        }
        const std::size_t before = plan.order.size();
        if (cycle) plan.order.push_back(first);
        for (std::size_t k = chain.size(); k-- > (cycle ? 1 : 0);) plan.order.push_back(chain[k]);
        for (std::size_t k = before; k < plan.order.size(); ++k) {
            plan.rows[plan.order[k]].step = RowStep::Continues;
            placed[plan.order[k]] = true;
        }
        plan.rows[plan.order[before]].step = cycle ? RowStep::StartsCycle : RowStep::StartsUnit;
    }
}

// A temporary name that no file of the plan holds or is to take.
bool Planner::State::DrawFreeName(std::uint32_t folderIndex, DrawnName& name) const {
    const Folder& folder = folders[folderIndex];
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        name.Draw();
        if (!temporaryShapedNames) return true;
        const char* stored = StoredName(folder, name.c_str());
        if (FindRow(rowBySource, folderIndex, stored, Which::Source) == IndexTable::kNone &&
            FindRow(rowByTarget, folderIndex, stored, Which::Target) == IndexTable::kNone)
            return true;
    }
    return false;
}

void Planner::State::DrawNames() {
    for (const std::uint32_t index : plan.order) {
        PlanRow& row = plan.rows[index];
        if (!DrawFreeName(row.folder, row.temporaryName)) row.temporaryName.Draw();
        if (row.target < 0) continue;
        PlanTarget& target = plan.targets[static_cast<std::size_t>(row.target)];
        if (!DrawFreeName(row.folder, target.asideName)) target.asideName.Draw();
    }
}

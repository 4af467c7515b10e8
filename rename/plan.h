// SPDX-License-Identifier: GPL-3.0-or-later
// A rename job's plan as a value: what every row will do, under which names,
// in which order. The planner makes it, the executor carries it out, the job
// record is this value written out, and recovery and undo run plans read back
// from records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system_id.h"
#include "rename/name_store.h"

// What the plan says of a row, before anything moves.
enum class RowPlan : std::uint8_t {
    Renames,
    KeepsName,
    DestroysExisting,        // renames, destroying an existing file that is not listed
    FailsDuplicate,          // another row has this new name
    FailsInvalidName,        // the new (or old) name would leave the folder
    FailsNotRegular,         // not a regular file
    FailsNotFound,           // no file at the old name
    FailsListedTwice,        // the same file is listed in an earlier row
    FailsCannotCheck,        // the file, its folder or its target could not be checked
    FailsListedFileHasName,  // another name of a listed file
    FailsFolderHasName,      // a folder or special file has this name
    FailsExistingFile,       // an existing file has this name and may not be destroyed
    FailsNameStaysTaken,     // the row it waits for fails, so its name stays taken
    FailsNameTooLong,        // longer than the folder's file system allows
    FailsChangedSince,       // (undo) the file under the name is not the one renamed
    FailsTagError,           // the prototype could not be evaluated for the row
    FailsFolderBusy,         // another job is renaming files in the row's folder
};
inline constexpr int kRowPlanCount = static_cast<int>(RowPlan::FailsFolderBusy) + 1;

// "renames", "fails: another row has this name", ...
const char* RowPlanText(RowPlan plan);
inline bool RowPlanFails(RowPlan plan) {
    return plan != RowPlan::Renames && plan != RowPlan::KeepsName &&
           plan != RowPlan::DestroysExisting;
}
inline bool RowPlanMoves(RowPlan plan) {
    return plan == RowPlan::Renames || plan == RowPlan::DestroysExisting;
}

// A temporary name of eight letters and three, held without a heap block.
struct DrawnName {
    char text[13] = {};
    const char* c_str() const { return text; }
    std::string_view view() const { return text; }
    bool empty() const { return text[0] == '\0'; }
    void clear() { text[0] = '\0'; }
    // Eight random lowercase letters, a full stop and three more.
    void Draw();
    // Sets the text; false when it is not of the form above.
    bool Set(std::string_view name);
    friend bool operator==(const DrawnName& a, const DrawnName& b) { return a.view() == b.view(); }
};

// A temporary name: `nameLength` and `extensionLength` random lowercase
// letters joined by a full stop (0 stands for 8 and 3).
std::string RandomFileName(std::uint8_t nameLength, std::uint8_t extensionLength);
// Seeds the random letters (otherwise seeded once from the clock).
void SeedRandomFileNames(unsigned seed);

// Whether `name` has the form of a temporary name (either letter case).
bool TemporaryShaped(std::string_view name);

// Where a moving row stands in the order of the moves. A unit is a chain of
// rows, each moving into the name the one before it freed, or a cycle: its
// first row is parked under its temporary name, the others follow, and the
// parked file takes its new name last. An interrupted job stops between units.
enum class RowStep : std::uint8_t {
    StartsUnit,
    StartsCycle,
    Continues,
};

struct PlanFolder {
    // Absolute, ending with "/": canonical when the folder could be opened,
    // otherwise as listed.
    std::string path;
    bool usable = false;  // opened and identified; only then do rows in it move
    FolderPlace place;
    std::uint64_t device = 0;  // of the folder when planned
    std::uint64_t inode = 0;
    friend bool operator==(const PlanFolder&, const PlanFolder&) = default;
};

// An existing file that is not listed, at a row's new name, to destroy.
struct PlanTarget {
    const char* name = "";  // as the folder stores it
    std::uint64_t inode = 0;
    std::int64_t changeTime = 0;  // nanoseconds
    DrawnName asideName;          // where it goes before it is destroyed
};

struct PlanRow {
    const char* oldName = "";  // as listed
    const char* newName = "";
    std::uint64_t inode = 0;  // the file's, when the plan was made
    std::uint32_t folder = 0;
    std::int32_t target = -1;  // in Plan::targets
    RowPlan status = RowPlan::FailsCannotCheck;
    RowStep step = RowStep::StartsUnit;  // for a row that moves
    bool makeWritable = false;           // a read-only file is made writable first
    DrawnName temporaryName;             // for a row that moves
};

class Plan {
public:
    Plan() = default;
    Plan(Plan&&) = default;
    Plan& operator=(Plan&&) = default;
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;

    std::string kind = "rename";  // or "undo"
    std::string undoes;           // an undo: the file name of the record it takes back
    std::vector<PlanFolder> folders;
    std::vector<PlanRow> rows;  // in list order
    std::vector<PlanTarget> targets;
    std::vector<std::uint32_t> order;  // the rows that move, in the order they move

    // A copy of `name` that lives as long as the plan.
    const char* Keep(std::string_view name) { return names_.Keep(name); }

    // How many existing files that are not listed the plan destroys.
    int ExistingTargets() const;
    int Failing() const;
    int Moving() const { return static_cast<int>(order.size()); }
    const std::string& FolderOf(const PlanRow& row) const { return folders[row.folder].path; }

    friend bool operator==(const Plan& a, const Plan& b);

private:
    NameStore names_;
};

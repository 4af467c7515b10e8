// SPDX-License-Identifier: GPL-3.0-or-later
// The planner: rows (folder, old name, new name) in, a Plan out, before
// anything moves.
//
// Rows whose target is another listed file's current name wait for that file
// to move away: a chain runs from its end, and a cycle parks one of its files
// under its temporary name until the rest of the cycle is done, so no more
// than two listed files are ever away from both their old and their new
// names. Only one row gets each target; existing files that are not listed
// are destroyed only when the plan allows it, and the plan says which.
//
// Each folder is opened once, and the job's every operation in it goes
// through that descriptor. Files are keyed by folder and by the name as the
// folder stores it, so a folder that ignores letter case cannot pass off a
// listed file, spelled another way, as an unlisted target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.h"
#include "rename/plan.h"

struct PlanOptions {
    // Existing files that are not listed may be destroyed (after the
    // warning); otherwise the rows that want their names fail.
    bool destroyExisting = true;
    // Locks each folder against other jobs for as long as the plan's folders
    // are open (a job's plan); a plan only shown locks nothing.
    bool lockFolders = true;
    std::string kind = "rename";
    std::string undoes;
};

// The folders of a plan, opened when it was made, in the order of
// Plan::folders (an unusable folder's handle is not valid).
using FolderHandles = std::vector<FolderHandle>;

struct PlannedJob {
    Plan plan;
    FolderHandles folders;
};

class Planner {
public:
    explicit Planner(PlanOptions options = {}, std::size_t rows = 0);
    ~Planner();
    Planner(Planner&&) noexcept;
    Planner& operator=(Planner&&) noexcept;
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    // The next row, in list order. `tagFailed`: its new name came from a
    // prototype whose expansion failed, so the row fails.
    void Add(std::string_view folder, std::string_view oldName, std::string_view newName,
             bool tagFailed = false);
    // A row whose file must be the one with `inode` (an undo's).
    void AddExpecting(std::string_view folder, std::string_view oldName, std::string_view newName,
                      std::uint64_t inode);

    // Makes room for `rows` more rows, ahead of adding them.
    void Reserve(std::size_t rows);

    // The old name of a row added so far (NUL-terminated).
    const char* OldName(std::size_t row) const;

    // Gives each target to one row, orders the moves and draws the temporary
    // names. The planner is spent.
    PlannedJob Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

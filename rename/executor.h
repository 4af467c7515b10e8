// SPDX-License-Identifier: GPL-3.0-or-later
// The executor: carries a plan's moves out, in the plan's order, from
// whatever state the disk is in. A new job, the recovery of a job a crash cut
// short, a job interrupted, and an undo (the inverse plan of a finished job)
// all run here.
//
// Each file goes old name -> temporary name -> new name with no-replace
// moves. A counted target is moved aside, checked, and destroyed only once
// its row's file has taken the name. Where a file cannot take its new name
// it goes back to its old one, and where that is taken too, to a visible
// name made from its new name ("photo (recovered).jpg"): no file is left
// under a random name unless no move at all succeeds in its folder.
//
// Resuming, each file is first looked for by its identity under its old, its
// temporary and its new name; a step already done is not done again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rename/plan.h"
#include "rename/planner.h"

class JobRecord;

enum class RowOutcome : std::uint8_t {
    NotRun,  // the job stopped before the row's turn
    Kept,
    Renamed,
    Failed,
};

struct RowResult {
    RowOutcome outcome = RowOutcome::NotRun;
    RowPlan reason = RowPlan::Renames;  // why a row failed, where no errno says it
    int error = 0;                      // the errno of the move that failed
};

struct JobOutcome {
    std::vector<RowResult> rows;  // beside Plan::rows
    // Files under neither their old nor their new name: the row and the name.
    struct Elsewhere {
        std::uint32_t row;
        std::string name;
        bool temporary;  // still under its temporary name: nothing could move it
        // The row's confirmed target, kept since the row's file did not take
        // its name, which another file holds now.
        bool target = false;
    };
    std::vector<Elsewhere> elsewhere;
    int movedOn = 0;    // files this run moved to their new names
    int movedBack = 0;  // files this run moved back to their old names
    // Files left where they were because nothing could tell them apart (a
    // drive mounted again that made its file numbers up anew).
    int unchecked = 0;
    bool complete = true;  // every change flushed, every destroyed file gone
    bool stopped = false;  // interrupted before its end

    int Renamed() const;
    int Failed() const;  // rows that did not get their new name, stopped ones included
};

struct ExecuteOptions {
    // Learn where each file is from the disk instead of from the plan.
    bool resume = false;
    // Temporary names drawn again are noted there before they are used, and
    // the outcome is written there once every changed folder is flushed.
    JobRecord* record = nullptr;
    // Writes the outcome and the finished mark at the end (a recovery that
    // could not reach every folder leaves its record waiting).
    bool finish = true;
    // Checked between units: a chain or cycle in progress is completed first.
    const std::atomic<bool>* stop = nullptr;
    // Told after each row that moves: rows done, rows in all.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

JobOutcome Execute(Plan& plan, FolderHandles& folders, const ExecuteOptions& options = {});

// What became of a row: "renamed", "keeps its name", the system's reason
// ("Permission denied") or the plan's ("fails: another row has this name").
std::string OutcomeText(const Plan& plan, const JobOutcome& outcome, std::size_t row);

// The visible name a file gets when neither its new nor its old name is
// free: "photo (recovered).jpg", then "photo (recovered 2).jpg", ...
std::string RecoveredName(std::string_view newName, int attempt, std::uint64_t limit = 255);

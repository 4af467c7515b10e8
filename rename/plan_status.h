// SPDX-License-Identifier: GPL-3.0-or-later
// What the plan says of each row before the job, worked out on a thread of
// its own while the user edits, so that the window can mark the rows that
// would fail or destroy a file. The planning is the job's own: what is shown
// is what will happen.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rename/plan.h"

// Rows as the planner takes them, copied compactly: every name in one
// buffer and each folder once, so that copying a million rows costs a few
// allocations, not three million.
class PlanInput {
public:
    struct Row {
        std::string_view folder;
        std::string_view oldName;
        std::string_view newName;
        bool tagFailed = false;
    };

    // Room for `rows` rows whose old and new names hold `nameBytes` bytes in all.
    void Reserve(std::size_t rows, std::size_t nameBytes) {
        rows_.reserve(rows);
        names_.reserve(nameBytes);
    }
    void Add(std::string_view folder, std::string_view oldName, std::string_view newName,
             bool tagFailed);
    std::size_t size() const { return rows_.size(); }
    Row operator[](std::size_t row) const;

private:
    struct Stored {
        std::uint64_t at;  // of the old name in names_; the new one follows it
        std::uint32_t oldLength;
        std::uint32_t newLength;
        std::uint32_t folder;
        bool tagFailed;
    };
    std::string names_;
    std::vector<Stored> rows_;
    std::vector<std::string> folders_;
};

// The plan's count of rows by what will become of them.
struct PlanSummary {
    int toRename = 0;
    int unchanged = 0;
    int willFail = 0;
    int destroyed = 0;  // existing files that are not listed
};
PlanSummary Summarize(const Plan& plan);
// "N to rename, M unchanged, K will fail, J existing files will be destroyed"
std::string SummaryText(const PlanSummary& summary);

// The statuses of a plan of `rows`, with the plan's summary.
struct PlanStatuses {
    std::uint64_t generation = 0;
    std::vector<RowPlan> rows;
    PlanSummary summary;
};

// Plans the rows it is given on a thread of its own. Each new request drops
// the one before, finished or not; only the latest result is ever given.
class BackgroundPlanner {
public:
    BackgroundPlanner();
    ~BackgroundPlanner();
    BackgroundPlanner(const BackgroundPlanner&) = delete;
    BackgroundPlanner& operator=(const BackgroundPlanner&) = delete;

    // Plans `rows` for the list as it is at `generation`.
    void Request(PlanInput rows, std::uint64_t generation);
    // Drops whatever was asked for.
    void Cancel();
    // The result for the latest request, once it is ready (taken once).
    bool Take(PlanStatuses& statuses);
    // Waits until the latest request is planned (for tests and benchmarks).
    void Wait();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    PlanInput pending_;
    std::uint64_t pendingGeneration_ = 0;
    bool hasPending_ = false;
    bool busy_ = false;
    bool ready_ = false;
    bool quit_ = false;
    std::atomic<std::uint64_t> latest_{0};
    PlanStatuses result_;
    std::thread thread_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/plan_status.h"

#include "rename/planner.h"

// Every row falls into exactly one of willFail, unchanged or toRename, so the three add up to
// plan.rows.size(). DestroysExisting rows count in toRename, while destroyed counts the distinct
// files they destroy.
PlanSummary Summarize(const Plan& plan) {
    PlanSummary summary;
    for (const PlanRow& row : plan.rows) {
        if (RowPlanFails(row.status)) {
            ++summary.willFail;
        } else if (row.status == RowPlan::KeepsName) {
            ++summary.unchanged;
        } else {
            ++summary.toRename;
        }
    }
    summary.destroyed = plan.ExistingTargets();
    return summary;
}

// Counts 3, 1, 0, 1 give "3 to rename, 1 unchanged, 0 will fail, 1 existing file will be
// destroyed"; only the destroyed part switches between singular and plural.
std::string SummaryText(const PlanSummary& summary) {
    return std::to_string(summary.toRename) + " to rename, " + std::to_string(summary.unchanged) +
           " unchanged, " + std::to_string(summary.willFail) + " will fail, " +
           std::to_string(summary.destroyed) +
           (summary.destroyed == 1 ? " existing file will be destroyed"
                                   : " existing files will be destroyed");
}

void PlanInput::Add(std::string_view folder, std::string_view oldName, std::string_view newName,
                    bool tagFailed) {
    // Rows of one folder mostly follow each other.
    if (folders_.empty() || folders_.back() != folder) folders_.emplace_back(folder);
    // Both names are appended to one shared string. The row keeps their offset and lengths, so
    // oldName starts at `at` and newName follows it directly.
    rows_.push_back({names_.size(), static_cast<std::uint32_t>(oldName.size()),
                     static_cast<std::uint32_t>(newName.size()),
                     static_cast<std::uint32_t>(folders_.size() - 1), tagFailed});
    names_ += oldName;
    names_ += newName;
}

PlanInput::Row PlanInput::operator[](std::size_t row) const {
    const Stored& stored = rows_[row];
    const std::string_view names = names_;
    // The views point into names_ and folders_, so they stay valid only until the next Add or the
    // end of this PlanInput.
    return {folders_[stored.folder], names.substr(stored.at, stored.oldLength),
            names.substr(stored.at + stored.oldLength, stored.newLength), stored.tagFailed};
}

// The worker thread starts here and runs Work until the destructor sets quit_.
BackgroundPlanner::BackgroundPlanner() : thread_([this] { Work(); }) {}

BackgroundPlanner::~BackgroundPlanner() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Setting quit_ ends the wait in Work. Bumping latest_ as well makes a plan in progress
        // stop at its next row, so join does not wait for a whole plan.
        quit_ = true;
        ++latest_;
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundPlanner::Request(PlanInput rows, std::uint64_t generation) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(rows);
        pendingGeneration_ = generation;
        hasPending_ = true;
        // Any unclaimed earlier result is dropped. Bumping latest_ makes a plan still running for
        // an older request stop feeding rows, and that plan's result is never published.
        ready_ = false;
        ++latest_;
    }
    wake_.notify_all();
}

void BackgroundPlanner::Cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Drops the pending input and any unclaimed result; bumping latest_ also discards a plan that
    // is in progress.
    hasPending_ = false;
    ready_ = false;
    pending_ = PlanInput();
    ++latest_;
}

bool BackgroundPlanner::Take(PlanStatuses& statuses) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Each result is handed over once: ready_ is cleared, so a second Take returns false until
    // another plan finishes.
    if (!ready_) return false;
    ready_ = false;
    statuses = std::move(result_);
    return true;
}

void BackgroundPlanner::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns once no request is waiting and the worker is idle; Work notifies after each plan, so
    // this wait is woken.
    wake_.wait(lock, [this] { return !hasPending_ && !busy_; });
}

void BackgroundPlanner::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || hasPending_; });
        if (quit_) return;
        PlanInput rows = std::move(pending_);
        pending_ = PlanInput();
        const std::uint64_t generation = pendingGeneration_;
        // The value of latest_ when the input is taken identifies this request; any later Request,
        // Cancel or destructor call changes it.
        const std::uint64_t request = latest_;
        hasPending_ = false;
        busy_ = true;
        // The lock is released while planning, so Request, Take and Cancel do not block on a long
        // plan.
        lock.unlock();

        // A newer request makes this one moot: stop feeding rows.
        PlanOptions options;
        // This plan is used only for its row statuses and summary, so lockFolders is turned off.
        options.lockFolders = false;
        Planner planner(options, rows.size());
        bool dropped = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A relaxed load is enough here, because a stale read costs at most one extra row; the
            // deciding check is made under the lock below.
            if (latest_.load(std::memory_order_relaxed) != request) {
                dropped = true;
                break;
            }
            const PlanInput::Row row = rows[i];
            planner.Add(row.folder, row.oldName, row.newName, row.tagFailed);
        }
        rows = PlanInput();
        PlanStatuses statuses;
        if (!dropped) {
            const Plan plan = planner.Finish().plan;
            statuses.generation = generation;
            statuses.rows.reserve(plan.rows.size());
            for (const PlanRow& row : plan.rows) statuses.rows.push_back(row.status);
            statuses.summary = Summarize(plan);
        }

        lock.lock();
        busy_ = false;
        // A request that came in during Finish also makes this result stale, so it is published
        // only if latest_ still equals request.
        if (!dropped && latest_ == request) {
            result_ = std::move(statuses);
            ready_ = true;
        }
        // Notifies in every case, so Wait sees busy_ cleared even when the result was dropped.
        wake_.notify_all();
    }
}

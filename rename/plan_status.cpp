#include "rename/plan_status.h"

#include "rename/planner.h"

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

std::string SummaryText(const PlanSummary& summary) {
    return std::to_string(summary.toRename) + " to rename, " + std::to_string(summary.unchanged) +
           " unchanged, " + std::to_string(summary.willFail) + " will fail, " +
           std::to_string(summary.destroyed) +
           (summary.destroyed == 1 ? " existing file will be destroyed"
                                   : " existing files will be destroyed");
}

BackgroundPlanner::BackgroundPlanner() : thread_([this] { Work(); }) {}

BackgroundPlanner::~BackgroundPlanner() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        ++latest_;
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundPlanner::Request(std::vector<PlanInputRow> rows, std::uint64_t generation) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(rows);
        pendingGeneration_ = generation;
        hasPending_ = true;
        ready_ = false;
        ++latest_;
    }
    wake_.notify_all();
}

void BackgroundPlanner::Cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    hasPending_ = false;
    ready_ = false;
    pending_.clear();
    ++latest_;
}

bool BackgroundPlanner::Take(PlanStatuses& statuses) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_) return false;
    ready_ = false;
    statuses = std::move(result_);
    return true;
}

void BackgroundPlanner::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return !hasPending_ && !busy_; });
}

void BackgroundPlanner::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || hasPending_; });
        if (quit_) return;
        std::vector<PlanInputRow> rows = std::move(pending_);
        const std::uint64_t generation = pendingGeneration_;
        const std::uint64_t request = latest_;
        hasPending_ = false;
        busy_ = true;
        lock.unlock();

        // A newer request makes this one moot: stop feeding rows.
        PlanOptions options;
        options.lockFolders = false;
        Planner planner(options, rows.size());
        bool dropped = false;
        for (const PlanInputRow& row : rows) {
            if (latest_.load(std::memory_order_relaxed) != request) {
                dropped = true;
                break;
            }
            planner.Add(row.folder, row.oldName, row.newName, row.tagFailed);
        }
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
        if (!dropped && latest_ == request) {
            result_ = std::move(statuses);
            ready_ = true;
        }
        wake_.notify_all();
    }
}

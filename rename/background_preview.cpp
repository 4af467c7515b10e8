// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/background_preview.h"

#include <atomic>
#include <string>
#include <utility>

#include "engine/expand_prototype.h"
#include "files/file_list.h"
#include "platform/wait_cursor.h"

// One pass: the rows as they stood when it began, and the names the worker
// has made of them and the caller has not collected yet.
struct BackgroundPreview::Pass {
    std::string prototype;
    std::vector<std::string> folders;
    std::vector<std::string> oldNames;
    FileFactsSource* facts = nullptr;
    std::atomic<bool> cancelled = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<PreviewRow> made;  // guarded by mutex
    bool ended = false;            // guarded by mutex

    void Run() {
        TemplateContext context;
        const CompiledPrototype compiled(prototype);
        for (std::size_t row = 0; row < oldNames.size() && !cancelled; ++row) {
            // Each name is handed over as soon as it is made: a file that
            // takes long to read must not hold back the rows before it.
            PreviewRow made =
                PreviewRowName(compiled, context, folders[row], oldNames[row], facts);
            const std::lock_guard lock(mutex);
            this->made.push_back(std::move(made));
            changed.notify_all();
        }
        if (facts != nullptr) facts->PassEnded();
        const std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }
};

BackgroundPreview::BackgroundPreview(FileFactsSource* facts) : facts_(facts) {}

BackgroundPreview::~BackgroundPreview() {
    Cancel();
    if (worker_.joinable()) worker_.join();
}

void BackgroundPreview::Cancel() {
    if (pass_ != nullptr) pass_->cancelled = true;
    pass_.reset();
}

void BackgroundPreview::Refresh(RefreshTargets targets, std::chrono::milliseconds patience) {
    Cancel();
    targets.facts = facts_;
    const std::string prototype = PrepareRefresh(targets);
    if (!ReadsFileFacts(prototype) || targets.list.GetItemCount() == 0) {
        const CWaitCursor wait;
        outcome_ = PreviewNames(targets.list, prototype, facts_);
        if (targets.outcome != nullptr) *targets.outcome = outcome_;
        return;
    }
    Start(prototype, targets.list);
    if (Wait(patience, true)) {
        // Names of the last pass must not stand beside the new ones.
        const CListCtrl::Batch batch(targets.list);
        for (int row = 0; row < targets.list.GetItemCount(); ++row)
            targets.list.SetItemText(row, kNewColumn, "");
    }
    Collect(targets.list);
    if (targets.outcome != nullptr) *targets.outcome = outcome_;
}

void BackgroundPreview::Start(std::string prototype, const CListCtrl& list) {
    auto pass = std::make_shared<Pass>();
    pass->prototype = std::move(prototype);
    pass->facts = facts_;
    const auto rows = static_cast<std::size_t>(list.GetItemCount());
    pass->folders.reserve(rows);
    pass->oldNames.reserve(rows);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        pass->folders.push_back(list.GetItemText(row, kFolderColumn));
        pass->oldNames.push_back(list.GetItemText(row, kOldColumn));
    }
    pass_ = pass;
    collected_ = 0;
    outcome_.Reset(static_cast<int>(rows));
    // The worker of a cancelled pass may still be inside a file: the new one
    // waits for it, so no more than one reads files at a time.
    worker_ = std::thread([pass, previous = std::move(worker_)]() mutable {
        if (previous.joinable()) previous.join();
        pass->Run();
    });
}

bool BackgroundPreview::WaitForNames(std::chrono::milliseconds time) { return Wait(time, false); }

bool BackgroundPreview::Wait(std::chrono::milliseconds time, bool untilEnded) {
    if (pass_ == nullptr) return false;
    std::unique_lock lock(pass_->mutex);
    const std::size_t had = pass_->made.size();
    pass_->changed.wait_for(
        lock, time, [&] { return pass_->ended || (!untilEnded && pass_->made.size() > had); });
    return !pass_->ended;
}

PreviewProgress BackgroundPreview::Collect(CListCtrl& list) {
    PreviewProgress progress;
    if (pass_ == nullptr) {
        progress.done = progress.total = outcome_.tagFailed.size();
        return progress;
    }
    std::vector<PreviewRow> made;
    bool ended = false;
    {
        const std::lock_guard lock(pass_->mutex);
        made.swap(pass_->made);
        ended = pass_->ended;
    }
    // Row by row, not as a batch: a view then repaints the rows that changed
    // and keeps its scroll position and selection while the rows fill in.
    for (const PreviewRow& row : made) {
        const auto index = static_cast<int>(collected_++);
        list.SetItemText(index, kNewColumn, row.name);
        outcome_.Note(index, row);
    }
    progress.done = collected_;
    progress.total = pass_->oldNames.size();
    if (ended) pass_.reset();
    progress.filling = pass_ != nullptr;
    return progress;
}

void BackgroundPreview::Finish(CListCtrl& list,
                               const std::function<void(const PreviewProgress&)>& progress) {
    while (pass_ != nullptr) {
        WaitForNames(std::chrono::milliseconds(50));
        const PreviewProgress now = Collect(list);
        if (progress) progress(now);
    }
}

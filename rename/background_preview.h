// SPDX-License-Identifier: GPL-3.0-or-later
// A preview that reads files without holding up its caller: a prototype with
// tags that read the files themselves (their times, photo metadata, audio
// tags) is expanded on a worker thread, and the rows fill in as the caller
// collects them. A new refresh cancels a pass still running. No window is
// needed; the window shows the progress and collects on a timer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rename/preview.h"

struct PreviewProgress {
    std::size_t done = 0;   // rows whose names are in the list
    std::size_t total = 0;  // rows of the pass
    bool filling = false;   // the pass has rows still to come
};

class BackgroundPreview {
public:
    // `facts` is what the file tags read (nullptr: they cannot be evaluated).
    explicit BackgroundPreview(FileFactsSource* facts);
    // Cancels the pass and waits for the worker (at most the per-file limit
    // of the file it is reading).
    ~BackgroundPreview();
    BackgroundPreview(const BackgroundPreview&) = delete;
    BackgroundPreview& operator=(const BackgroundPreview&) = delete;

    // Cleans the prototype, applies the filter and previews the names. A
    // prototype that reads no file is previewed here and now; one that does
    // goes to the worker, and when it has not finished within `patience` the
    // New cells are emptied and fill in through Collect. Cancels any pass
    // still running (its names never reach the list).
    void Refresh(RefreshTargets targets, std::chrono::milliseconds patience);

    // Moves the names made since the last call into the list's New cells.
    PreviewProgress Collect(CListCtrl& list);

    // Waits until the pass has ended, collecting as it goes and calling
    // `progress` now and then; afterwards every name is in the list.
    void Finish(CListCtrl& list, const std::function<void(const PreviewProgress&)>& progress = {});

    // Waits up to `time` for more names; returns whether the pass is still running.
    bool WaitForNames(std::chrono::milliseconds time);

    bool Filling() const { return pass_ != nullptr; }

    // What the last pass learnt of the rows collected so far.
    const PreviewOutcome& Outcome() const { return outcome_; }

    // The facts the file tags read from now on (for tests: files that stall).
    void UseFacts(FileFactsSource* facts) { facts_ = facts; }

private:
    struct Pass;
    void Start(std::string prototype, const CListCtrl& list);
    void Cancel();
    // Waits up to `time` for more names (or, `untilEnded`, for the pass to
    // end); returns whether the pass is still running.
    bool Wait(std::chrono::milliseconds time, bool untilEnded);

    FileFactsSource* facts_;
    std::shared_ptr<Pass> pass_;  // the pass still filling, if any
    std::thread worker_;
    std::size_t collected_ = 0;
    PreviewOutcome outcome_;
};

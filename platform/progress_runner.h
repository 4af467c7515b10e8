// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a long piece of core work on a thread of its own while the window
// stays responsive, and shows a progress dialog with Cancel once the work has
// taken longer than half a second.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

class QWidget;
class QProgressDialog;

// What the work is given: a flag that Cancel sets, and where to report how
// far it has come.
struct ProgressControl {
    const std::atomic<bool>& stop;
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Runs `work` and returns once it has ended; `label` is the dialog's text.
void RunWithProgress(QWidget* parent, const std::string& label,
                     const std::function<void(const ProgressControl&)>& work);

// For tests: how long the work runs before the dialog shows, and a hook
// called once it shows (it may press Cancel).
void SetProgressDelay(int milliseconds);
void SetProgressDialogHook(std::function<void(QProgressDialog&)> hook);

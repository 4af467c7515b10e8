// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/progress_runner.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <memory>
#include <thread>

#include "platform/qt_text.h"

namespace {

int& Delay() {
    // Half a second unless a test sets another delay through SetProgressDelay.
    static int delay = 500;
    return delay;
}

std::function<void(QProgressDialog&)>& DialogHook() {
    static std::function<void(QProgressDialog&)> hook;
    return hook;
}

// A count a progress bar takes (it counts in int).
int Scaled(std::size_t value, std::size_t total) {
    // Up to a million counts pass unchanged. Above that, both are divided by total/1000000+1: a
    // total of 2,500,000 divides by 3, so the maximum is 833,333 and 1,200,000 done shows as
    // 400,000.
    if (total <= 1000000) return static_cast<int>(value);
    return static_cast<int>(value / (total / 1000000 + 1));
}

// The dialog the user sees while the work runs.
std::unique_ptr<QProgressDialog> ProgressDialog(QWidget* parent, const std::string& label) {
    auto dialog = std::make_unique<QProgressDialog>(ToQString(label), "&Cancel", 0, 0, parent);
    dialog->setWindowTitle("Quorvel");
    // With no auto close or reset, reaching the maximum neither hides nor clears the dialog while
    // the work may still be running.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    return dialog;
}

}  // namespace

void SetProgressDelay(int milliseconds) { Delay() = milliseconds; }

void SetProgressDialogHook(std::function<void(QProgressDialog&)> hook) {
    DialogHook() = std::move(hook);
}

void RunWithProgress(QWidget* parent, const std::string& label,
                     const std::function<void(const ProgressControl&)>& work) {
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    const ProgressControl control{stop, [&](std::size_t d, std::size_t t) {
                                      done.store(d, std::memory_order_relaxed);
                                      total.store(t, std::memory_order_relaxed);
                                  }};
    // The worker uses these stack atomics by reference, so it must be joined before the function
    // returns.
    std::thread worker([&] {
        work(control);
        finished.store(true);
    });

    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> dialog;
    bool polling = false;  // updating a modal dialog may deliver the next tick
    const auto poll = [&] {
        if (finished.load()) {
            loop.quit();
            return;
        }
        // The dialog is created only once the delay has passed, so short work never shows one. The
        // hook gets the dialog once, right after it is shown.
        if (dialog == nullptr && clock.elapsed() >= Delay()) {
            dialog = ProgressDialog(parent, label);
            dialog->show();
            if (DialogHook()) DialogHook()(*dialog);
        }
        // Cancel is acted on once: stop is set for the work to read, and from then on the bar no
        // longer moves.
        if (dialog != nullptr && dialog->wasCanceled() && !stop.load()) {
            stop.store(true);
            dialog->setLabelText("Stopping after the files in progress...");
        }
        if (dialog != nullptr && !stop.load()) {
            const std::size_t t = total.load(std::memory_order_relaxed);
            dialog->setMaximum(Scaled(t, t));
            dialog->setValue(Scaled(done.load(std::memory_order_relaxed), t));
        }
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (polling) return;
        polling = true;
        poll();
        polling = false;
    });
    // The loop polls every 20 ms and ends only after the worker has set finished.
    timer.start(20);
    loop.exec();
    timer.stop();
    // The join comes after the loop. The dialog, if one was shown, is destroyed on return.
    worker.join();
}

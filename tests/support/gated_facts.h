// SPDX-License-Identifier: GPL-3.0-or-later
// File facts for tests of a preview that fills in the background: each row's
// facts are handed out only once the gate is open, so a test decides when a
// pass may go on. Every file has the same modification time and no photo or
// audio tags.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "files/file_facts.h"

class GatedFacts final : public FileFactsSource {
public:
    std::unique_ptr<FileFacts> FactsOf(std::string_view, std::string_view) override {
        std::unique_lock lock(mutex_);
        ++asked_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_ || passes_ > 0; });
        if (!open_) --passes_;
        return std::make_unique<Facts>();
    }
    void Forget() override { ++forgotten; }

    // Lets every row through from now on.
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Lets `rows` more rows through.
    void Pass(int rows) {
        const std::lock_guard lock(mutex_);
        passes_ += rows;
        changed_.notify_all();
    }
    // Waits until `rows` rows have asked in all.
    void WaitForAsked(int rows) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return asked_ >= rows; });
    }

    std::atomic<int> forgotten = 0;

private:
    struct Facts final : FileFacts {
        bool ModificationTime(std::tm& local) override {
            local = std::tm{};
            local.tm_year = 105;
            return true;
        }
        bool BirthTime(std::tm&) override { return false; }
        const PhotoFacts* Photo() override { return nullptr; }
        const AudioFacts* Audio() override { return nullptr; }
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int passes_ = 0;
    int asked_ = 0;
};

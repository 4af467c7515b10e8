// SPDX-License-Identifier: GPL-3.0-or-later
// The plan in the window at 10,000 and 100,000 rows, in the real window on
// Qt's offscreen platform: how long from a refresh until the rows' marks and
// the counts line show the new plan, and what starting that plan costs the
// user-interface thread (copying the cells; the planning runs on a thread of
// its own).
//
// Makes its files in a temporary folder and points the settings and the job
// records at temporary folders too.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "files/file_list.h"
#include "rename/plan_status.h"
#include "ui/main_dlg.h"
#include "ui/plan_marks.h"

namespace {

std::string MakeTemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern + "/";
}

// The window with `count` files listed, made once per size.
class ListedWindow {
public:
    explicit ListedWindow(int count) : folder_(MakeTemporaryFolder()) {
        for (int i = 0; i < count; ++i) {
            const char* extensions[] = {".JPG", ".jpg", ".png", ".txt", ".MOV"};
            std::ofstream(folder_ + "IMG_" + std::to_string(100000 + i) + extensions[i % 5]);
        }
        window_ = std::make_unique<CMainDlg>();
        window_->OnInitDialog();
        window_->show();
        window_->AddFolder(folder_);
        WaitForMarks();
    }
    ~ListedWindow() {
        window_.reset();
        std::filesystem::remove_all(folder_);
    }

    CMainDlg& Window() { return *window_; }
    // Runs the window's events until the marks are those of the list as it is.
    void WaitForMarks() {
        PlanMarks& marks = window_->Marks();
        while (marks.Pending() || !marks.Current())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

private:
    std::string folder_;
    std::unique_ptr<CMainDlg> window_;
};

// The windows go before the application object does.
std::map<int, std::unique_ptr<ListedWindow>>& Windows() {
    static std::map<int, std::unique_ptr<ListedWindow>> windows;
    return windows;
}

ListedWindow& WindowOf(int count) {
    auto& window = Windows()[count];
    if (!window) window = std::make_unique<ListedWindow>(count);
    return *window;
}

// Two prototypes in turn, so that each refresh changes every New cell; one
// gives every row the same name, so nearly every row is marked.
const char* PrototypeFor(std::int64_t iteration, bool marked) {
    if (marked) return iteration % 2 == 0 ? "same.${ext;low}" : "same-${ext;low}";
    return iteration % 2 == 0 ? "Photo-${i}.${ext;low}" : "Photo-${i;w6;1}.${ext;low}";
}

double Milliseconds(std::chrono::steady_clock::duration time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

// From the refresh's start until the marks show its plan; the counters say
// how much of it the user-interface thread spent in the refresh itself
// (preview and the plan's start).
void BM_RefreshToMarks(benchmark::State& state, bool marked) {
    const int count = static_cast<int>(state.range(0));
    ListedWindow& listed = WindowOf(count);
    CMainDlg& window = listed.Window();
    std::int64_t iteration = 0;
    double refreshMs = 0;
    for (auto _ : state) {
        window.Prototype().SetWindowText(PrototypeFor(iteration++, marked));
        const auto start = std::chrono::steady_clock::now();
        window.RefreshList();
        refreshMs += Milliseconds(std::chrono::steady_clock::now() - start);
        listed.WaitForMarks();
    }
    if (window.List().GetItemCount() != count) state.SkipWithError("rows were lost");
    state.counters["refresh_ms"] = refreshMs / static_cast<double>(state.iterations());
    state.counters["marked"] = static_cast<double>(window.Marks().Mark(count - 1) != RowMark::None);
}

// What starting a plan costs the user-interface thread: the cells copied
// and the request handed over.
void BM_StartPlan(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ListedWindow& listed = WindowOf(count);
    CMainDlg& window = listed.Window();
    for (auto _ : state) {
        window.ReplanList();
        state.PauseTiming();
        listed.WaitForMarks();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The planning alone, as the window's planner thread does it, for the same
// rows: what the wait for the marks costs beyond it is the polling and the
// drawing.
void BM_BackgroundPlan(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CMainDlg& window = WindowOf(count).Window();
    window.Prototype().SetWindowText(PrototypeFor(0, false));
    window.RefreshList();
    const auto copy = [&] {
        PlanInput rows;
        for (int row = 0; row < count; ++row) {
            rows.Add(window.List().GetItemText(row, kFolderColumn),
                     window.List().GetItemText(row, kOldColumn),
                     window.List().GetItemText(row, kNewColumn), false);
        }
        return rows;
    };
    BackgroundPlanner planner;
    PlanStatuses statuses;
    for (auto _ : state) {
        state.PauseTiming();
        PlanInput rows = copy();
        state.ResumeTiming();
        planner.Request(std::move(rows), 1);
        planner.Wait();
        if (!planner.Take(statuses)) state.SkipWithError("no plan");
    }
}

BENCHMARK_CAPTURE(BM_RefreshToMarks, few_marked, false)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RefreshToMarks, all_but_five_marked, true)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BackgroundPlan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartPlan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string settings = MakeTemporaryFolder();
    setenv("XDG_CONFIG_HOME", (settings + "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (settings + "machine").c_str(), 1);
    setenv("XDG_STATE_HOME", (settings + "state").c_str(), 1);
    int status = 0;
    {
        QApplication application(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            status = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            Windows().clear();
        }
    }
    std::filesystem::remove_all(settings);
    return status;
}

// quorvel-cli: the rename job from a terminal or a script, on the same core
// as the window: the list, the preview, the plan, the record, recovery and
// undo. Exit status: 0 when every row succeeded (or there was nothing to do),
// 1 when some rows failed or a question was declined, 2 for bad usage or input.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/plan_output.h"
#include "engine/text_utils.h"
#include "files/add_files.h"
#include "files/directory_walker.h"
#include "files/file_list.h"
#include "platform/file_ops.h"
#include "platform/folder_listing.h"
#include "platform/heap.h"
#include "rename/find_replace.h"
#include "rename/job_recovery.h"
#include "rename/preview.h"
#include "rename/rename_job.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kSomeFailed = 1;
constexpr int kBadInput = 2;

struct Options {
    std::string prototype = "${id}.${ext}";
    std::string filter;
    bool recursive = false;
    bool dryRun = false;
    bool yes = false;
    bool overwrite = false;
    bool json = false;
    bool undo = false;
    bool recover = false;
    bool noRecord = false;
    std::optional<std::string> find;
    std::string replacement;
    bool regex = false;
    bool matchCase = false;
    std::vector<std::string> paths;
};

void Say(const std::string& line) { std::cerr << "quorvel-cli: " << line << '\n'; }

// Asks on the terminal; false without one (never waits on a pipe).
bool Confirmed(const std::string& question) {
    if (isatty(STDIN_FILENO) == 0) return false;
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

// Shows "files done of total" on a terminal once a job has run a second.
class Progress {
public:
    Progress() : start_(Clock::now()), shown_(isatty(STDERR_FILENO) != 0) {}
    ~Progress() { Erase(); }
    // Clears the progress line, so that the next message starts a line of its own.
    void Erase() {
        if (printed_) std::cerr << "\r\033[K" << std::flush;
        printed_ = false;
    }
    void operator()(std::size_t done, std::size_t total) {
        if (!shown_ || (done % 256 != 0 && done != total)) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) ||
            (printed_ && now - last_ < std::chrono::milliseconds(100) && done != total))
            return;
        last_ = now;
        printed_ = true;
        std::cerr << "\r" << done << " of " << total << " files" << std::flush;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
    Clock::time_point last_;
    bool shown_;
    bool printed_ = false;
};

void ShowPlan(const std::vector<PlannedRow>& plan, bool json) {
    const std::string text = json ? PlanJson(plan) : PlanTable(plan);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The plan's rows, each shown with its folder as the plan knows it.
std::vector<PlannedRow> RowsOf(const Plan& plan) {
    std::vector<PlannedRow> rows;
    rows.reserve(plan.rows.size());
    for (const PlanRow& row : plan.rows)
        rows.push_back({plan.FolderOf(row), row.oldName, row.newName, row.status});
    return rows;
}

// The final line goes where it cannot spoil JSON.
void Finally(const std::string& line, bool json) { (json ? std::cerr : std::cout) << line << '\n'; }

// SIGINT, SIGTERM and SIGHUP stop a running job after the unit in progress.
std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;

void RequestStop(int signal) {
    stopSignal = signal;
    stopRequested.store(true);
}

// While a job may move files, a signal asks it to stop instead of killing
// the process.
class StopOnSignals {
public:
    StopOnSignals() {
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &saved_[i]);
    }
    ~StopOnSignals() {
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction saved_[3] {};
};

// The exit status of a run a signal stopped: 128 + the signal.
int StoppedStatus() { return 128 + static_cast<int>(stopSignal); }

// Says how far a stopped job came; returns the exit status.
int Stopped(int renamed, bool undo) {
    Say(std::string("stopped: ") + FilesCount(renamed) + (renamed == 1 ? " was" : " were") +
        (undo ? " renamed back" : " renamed") +
        (undo || renamed == 0 ? "." : "; 'quorvel-cli --undo' puts them back."));
    return StoppedStatus();
}

// Recovers interrupted jobs and says what it did; false when some file
// could not be placed or a folder was missing.
bool Recover() {
    const RecoveryReport report = RecoverInterruptedJobs(&stopRequested);
    if (report.Said()) Say(RecoveryMessage(report));
    return report.unplaced.empty() && report.missing.empty() && report.damaged.empty();
}

int Undo(const Options& options) {
    UndoCandidate candidate;
    if (!FindUndoableJob(candidate)) {
        Finally(kNothingToUndo, options.json);
        return kSuccess;
    }
    {
        const PlannedJob undo = PlanUndo(candidate);
        if (stopRequested.load()) return Stopped(0, true);
        ShowPlan(RowsOf(undo.plan), options.json);
        if (options.dryRun) return undo.plan.Failing() == 0 ? kSuccess : kSomeFailed;
    }
    if (!options.yes && !Confirmed(UndoQuestion(candidate))) {
        if (stopRequested.load()) return Stopped(0, true);
        Say(isatty(STDIN_FILENO) != 0 ? "nothing undone"
                                      : "nothing undone: no terminal to ask on (use -y)");
        return kSomeFailed;
    }
    if (stopRequested.load()) return Stopped(0, true);
    Progress progress;
    UndoOptions undoOptions;
    undoOptions.withoutRecord = options.noRecord;
    undoOptions.stop = &stopRequested;
    undoOptions.progress = [&](std::size_t done, std::size_t total) { progress(done, total); };
    const UndoResult result = UndoJob(candidate, undoOptions);
    progress.Erase();
    if (result.recordError != 0 && !options.noRecord) {
        Say(std::string("cannot keep a record of the undo: ") + std::strerror(result.recordError) +
            " (use --no-record to undo without one)");
        return kBadInput;
    }
    if (stopRequested.load()) return Stopped(result.renamedBack, true);
    if (result.notRenamedBack != 0 || !result.complete) {
        Finally(UndoSomeFailed(result.notRenamedBack), options.json);
        return kSomeFailed;
    }
    Finally(kUndoAllDone, options.json);
    return kSuccess;
}

// Whether `folder` can be listed and holds nothing but folders.
bool HoldsNoFiles(const std::string& folder) {
    const auto entries = ListFolder(folder);
    return entries && std::all_of(entries->begin(), entries->end(),
                                  [](const FolderEntry& entry) { return entry.isFolder; });
}

// Fills the list from the paths as the window's add commands would.
bool Collect(const Options& options, ListHost& host) {
    for (const std::string& path : options.paths) {
        if (IsRegularFile(path)) {
            // Listed as it was seen: a second look that failed would leave it
            // out of the job, where another row could destroy it. A path
            // that is listed already is refused.
            InsertFile(host.list, path);
            continue;
        }
        std::string folder = WithTrailingSeparator(path);
        if (!FolderExists(folder)) {
            Say(path + ": no such file or folder");
            return false;
        }
        // Opening it is enough to know it can be read; the add lists it.
        FolderHandle readable;
        if (OpenFolder(folder, readable) != 0) {
            Say(path + ": the folder cannot be read");
            return false;
        }
        const bool added =
            options.recursive ? AddFolderTree(host, folder) : AddFolder(host, folder);
        // Nothing added from a folder that holds files: its listing failed.
        if (!added && !HoldsNoFiles(folder)) {
            Say(path + ": the folder cannot be read");
            return false;
        }
    }
    return true;
}

// --find and --replace on every new name, as the window's Replace does; the
// texts are cleaned as its boxes are, a pattern excepted. False for a pattern
// or a replacement that cannot be used.
bool ReplaceInNewNames(const Options& options, CListCtrl& list) {
    if (!options.find) return true;
    const FindReplaceRequest request{options.regex ? *options.find : CleanedName(*options.find),
                                     CleanedName(options.replacement), options.matchCase,
                                     options.regex};
    const FindReplaceResult result = ReplaceInNewNames(list, request);
    if (const std::string warning = FindReplaceWarning(result); !warning.empty()) Say(warning);
    return result.error.empty();
}

// What a rename works on. It belongs to main, which ends the process without
// tearing it down: freeing 100,000 rows one by one would cost more than much
// of the job's own bookkeeping, and the process ends anyway.
struct Session {
    CListCtrl list;
    std::optional<RenameJob> job;
};

// The plan table with each row's folder as the list shows it.
std::vector<PlannedRow> ListRows(const CListCtrl& list, const Plan& plan) {
    std::vector<PlannedRow> rows;
    rows.reserve(plan.rows.size());
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const int row = static_cast<int>(i);
        rows.push_back({list.GetItemText(row, kFolderColumn), list.GetItemText(row, kOldColumn),
                        list.GetItemText(row, kNewColumn), plan.rows[i].status});
    }
    return rows;
}

int Rename(const Options& options, Session& session) {
    CListCtrl& list = session.list;
    InsertFileListColumns(list);
    ListHost host{list, {}, nullptr};
    if (!Collect(options, host)) return kBadInput;
    if (stopRequested.load()) return Stopped(0, false);

    PlainTextField prototype(options.prototype);
    PlainTextField filter(options.filter);
    FilterState filterState;
    RefreshList({list, prototype, filter, filterState});
    if (!ReplaceInNewNames(options, list)) return kBadInput;

    RenameJobOptions jobOptions;
    jobOptions.destroyExisting = options.overwrite;
    Progress progress;
    jobOptions.progress = [&](std::size_t done, std::size_t total) { progress(done, total); };
    RenameJob& job = session.job.emplace(list, jobOptions);
    const Plan& plan = job.GetPlan();
    if (stopRequested.load()) return Stopped(0, false);
    ShowPlan(ListRows(list, plan), options.json);
    const int failing = plan.Failing();
    if (options.dryRun) return failing == 0 ? kSuccess : kSomeFailed;

    const int moving = plan.Moving();
    if (moving == 0) {
        Finally(failing == 0 ? "Nothing to rename." : kRenameSomeFailed, options.json);
        return failing == 0 ? kSuccess : kSomeFailed;
    }
    const int renaming = static_cast<int>(plan.rows.size()) - failing;
    if (!options.yes &&
        !Confirmed("Rename " + std::to_string(renaming) + (renaming == 1 ? " file?" : " files?"))) {
        if (stopRequested.load()) return Stopped(0, false);
        Say(isatty(STDIN_FILENO) != 0 ? "nothing renamed"
                                      : "nothing renamed: no terminal to ask on (use -y)");
        return kSomeFailed;
    }
    const int existing = job.ExistingTargets();
    if (existing != 0 && !options.yes &&
        !Confirmed("This destroys " + std::to_string(existing) + " existing " +
                   (existing == 1 ? "file" : "files") + ". Go on?")) {
        Say("nothing renamed");
        return kSomeFailed;
    }
    if (stopRequested.load()) return Stopped(0, false);
    if (const int error = job.BeginRecord(); error != 0 && !options.noRecord) {
        Say(std::string("cannot keep a record of this job: ") + std::strerror(error) +
            "; without it the job cannot be recovered after a crash or undone (use --no-record "
            "to rename anyway)");
        return kBadInput;
    }
    const JobOutcome& outcome = job.Execute(&stopRequested);
    progress.Erase();
    if (const std::string elsewhere = ElsewhereMessage(plan, outcome); !elsewhere.empty())
        Say(elsewhere);
    if (outcome.stopped) return Stopped(outcome.Renamed(), false);
    if (outcome.Failed() != 0 || !outcome.complete) {
        Finally(kRenameSomeFailed, options.json);
        return kSomeFailed;
    }
    Finally(kRenameAllDone, options.json);
    return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    UseHugePagesForHeap();
    Options options;
    CLI::App app{
        "Renames files by a name template (a prototype such as 'Photo-${i}.${ext;low}'),\n"
        "showing the plan first. Every move is no-replace; a record of the job allows\n"
        "recovery after a crash and undo.",
        "quorvel-cli"};
    app.set_version_flag("--version", "quorvel-cli " QUORVEL_VERSION);
    app.add_option("-p,--prototype", options.prototype, "the name template")
        ->default_str("${id}.${ext}");
    app.add_option("-f,--filter", options.filter,
                   "extensions whose files leave the list, such as 'jpg, txt' ('-?': none)");
    app.add_flag("-r,--recursive", options.recursive, "also add the files of every subfolder");
    app.add_flag("-n,--dry-run", options.dryRun, "show the plan and change nothing");
    app.add_flag("-y,--yes", options.yes, "rename without asking");
    app.add_flag("--overwrite", options.overwrite,
                 "destroy existing files that are not listed but have a new name (otherwise "
                 "those rows fail)");
    app.add_flag("--json", options.json,
                 "show the plan as JSON; a name that is not UTF-8 is {\"hex\": \"...\"}");
    auto* find = app.add_option("--find", options.find,
                                "a text to replace in every new name, after the prototype");
    find->check([](const std::string& text) {
        return text.empty() ? std::string("the text to find is empty") : std::string();
    });
    app.add_option("--replace", options.replacement,
                   "what replaces it (default: nothing); with --regex it may use $0, $1..$9 "
                   "and ${name}")
        ->needs(find);
    app.add_flag("--regex", options.regex, "--find is a regular expression")->needs(find);
    app.add_flag("--match-case", options.matchCase, "--find matches letter case exactly")
        ->needs(find);
    auto* undo = app.add_flag("--undo", options.undo, "undo the last recorded rename");
    auto* recover = app.add_flag("--recover", options.recover,
                                 "finish a job that a crash cut short, and exit");
    app.add_flag("--no-record", options.noRecord,
                 "rename even when no record of the job can be kept (no recovery, no undo)");
    auto* paths = app.add_option("PATH", options.paths, "files, and folders whose files to add");
    undo->excludes(paths);
    recover->excludes(paths);
    recover->excludes(undo);
    undo->excludes(find);
    app.footer(
        "Exit status: 0 when every row succeeded or there was nothing to do, 1 when some rows\n"
        "failed or a question was declined, 2 for bad usage or input. See quorvel-cli(1).");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        Say(e.what());
        return kBadInput;
    }
    // From here on a signal stops the run where it is safe to stop.
    const StopOnSignals signals;
    if (options.recover) {
        const bool placed = Recover();
        if (stopRequested.load()) return StoppedStatus();
        return placed ? kSuccess : kSomeFailed;
    }
    if (!options.undo && options.paths.empty()) {
        Say("no PATH given (see --help)");
        return kBadInput;
    }

    // Before anything else: a job that a crash cut short is finished. A run
    // that changes nothing only says that one waits.
    if (!options.dryRun) {
        Recover();
        if (stopRequested.load()) return StoppedStatus();
    } else if (InterruptedJobWaits()) {
        Say("An interrupted job will be recovered at the next run without -n.");
    }

    options.prototype = CleanedName(options.prototype);
    auto* session = new Session;
    const int status = options.undo ? Undo(options) : Rename(options, *session);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

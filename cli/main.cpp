// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli: the rename job from a terminal or a script, on the same core
// as the window: the list, the preview, the plan, the record, recovery and
// undo. Exit status: 0 when every row succeeded (or there was nothing to do),
// 1 when some rows failed, a folder below a -r folder could not be read or a
// question was declined, 2 for bad usage or input, 128 + N after signal N.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/help_layout.h"
#include "cli/job_rows.h"
#include "cli/plan_output.h"
#include "cli/terminal_size.h"
#include "engine/text_utils.h"
#include "files/add_files.h"
#include "files/file_facts.h"
#include "platform/file_ops.h"
#include "platform/folder_listing.h"
#include "platform/heap.h"
#include "rename/find_replace.h"
#include "rename/job_recovery.h"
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

// Folders below a -r folder that could not be read: the job goes on without
// them, and its exit status says that not everything was renamed.
std::size_t foldersNotRead = 0;

void Say(const std::string& line) { std::cerr << "quorvel-cli: " << line << '\n'; }

// A path and the system's reason, for a message; the path shows as the plan shows names.
std::string PathProblem(const std::string& path, int error) {
    return EscapedForTerminal(path) + ": " + std::strerror(error);
}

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

void Write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Writes the plan's rows as they are formatted: a table for people (fitted
// to a terminal), JSON for programs.
void ShowPlan(std::size_t rows, const PlanRowAt& rowAt, bool json, std::FILE* stream = stdout) {
    const TextSink sink = [stream](std::string_view text) { Write(stream, text); };
    if (json) {
        WritePlanJson(rows, rowAt, sink);
    } else {
        WritePlanTable(rows, rowAt, TableWidth(fileno(stream)), sink);
    }
    std::fflush(stream);
}

// A plan's row, shown with its folder as the plan knows it.
PlanRowAt RowsOf(const Plan& plan) {
    return [&plan](std::size_t i) {
        const PlanRow& row = plan.rows[i];
        return PlannedRow{plan.FolderOf(row), row.oldName, row.newName, row.status};
    };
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
        ShowPlan(undo.plan.rows.size(), RowsOf(undo.plan), options.json);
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

// Lists the paths' files as the window's add commands would.
bool Collect(const Options& options, JobRows& rows) {
    for (const std::string& path : options.paths) {
        if (rows.AddFile(path)) continue;
        // Opening it is enough to know it can be read; the add lists it.
        const std::string folder = WithTrailingSeparator(path);
        FolderHandle readable;
        if (const int error = OpenFolder(folder, readable); error != 0) {
            Say(PathProblem(path, error));
            return false;
        }
        std::vector<UnreadableFolder> unreadable;
        rows.AddFolder(folder, options.recursive, &unreadable);
        for (const UnreadableFolder& below : unreadable) {
            // The folder itself listed only in part: nothing of it is renamed.
            if (below.path == folder) {
                Say(EscapedForTerminal(path) + ": the folder cannot be read: " +
                    std::strerror(below.error));
                return false;
            }
            Say("left out " + PathProblem(below.path, below.error));
        }
        foldersNotRead += unreadable.size();
        if (stopRequested.load()) return true;
    }
    return true;
}

// How the rows are named: the prototype, the filter, --find and --replace
// (their texts cleaned as the Replace dialog's boxes are, a pattern
// excepted), and the file tags' reader.
JobRows::Naming NamingOf(const Options& options, std::unique_ptr<NameReplacer>& replacer,
                         FileFactsSource& facts) {
    JobRows::Naming naming;
    naming.prototype = options.prototype;
    std::string canonical;
    NormaliseFilter(options.filter, canonical, naming.filter);
    if (options.find) {
        replacer = std::make_unique<NameReplacer>(
            FindReplaceRequest{options.regex ? *options.find : CleanedName(*options.find),
                               CleanedName(options.replacement), options.matchCase,
                               options.regex});
        naming.replacer = replacer.get();
    }
    naming.facts = &facts;
    return naming;
}

// What a rename works on. It belongs to main, which ends the process without
// tearing it down: freeing a million rows one by one would cost more than
// much of the job's own bookkeeping, and the process ends anyway.
struct Session {
    DiskFileFacts facts;
    std::unique_ptr<NameReplacer> replacer;
    std::optional<Planner> planner;
    std::optional<JobRows> rows;
    std::optional<PlannedJob> job;
};

// Every row that did not get its new name, with the reason, on standard error.
void SayWhyRowsFailed(const Plan& plan, const JobOutcome& outcome, const JobRows& rows) {
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const RowOutcome result = outcome.rows[i].outcome;
        if (result != RowOutcome::Failed && result != RowOutcome::NotRun) continue;
        Say(EscapedForTerminal(std::string(rows.Folder(i)) + plan.rows[i].oldName) + ": " +
            OutcomeText(plan, outcome, i));
    }
}

int Rename(const Options& options, Session& session) {
    JobRows::Naming naming = NamingOf(options, session.replacer, session.facts);
    if (session.replacer != nullptr && !session.replacer->Error().empty()) {
        Say(session.replacer->Error());
        return kBadInput;
    }
    PlanOptions planOptions;
    planOptions.destroyExisting = options.overwrite;
    Planner& planner = session.planner.emplace(planOptions);
    JobRows& rows = session.rows.emplace(planner, std::move(naming));
    if (!Collect(options, rows)) return kBadInput;
    rows.Finish();
    if (stopRequested.load()) return Stopped(0, false);
    if (rows.FirstFailedRow() >= 0) {
        Say(rows.FirstFailedTag() + ": cannot be evaluated for " +
            EscapedForTerminal(planner.OldName(static_cast<std::size_t>(rows.FirstFailedRow()))));
    }
    if (session.replacer != nullptr) {
        if (const std::string warning = FindReplaceWarning(session.replacer->Result());
            !warning.empty())
            Say(warning);
    }

    PlannedJob& job = session.job.emplace(planner.Finish());
    if (stopRequested.load()) return Stopped(0, false);
    Plan& plan = job.plan;
    const std::size_t count = plan.rows.size();
    const auto rowAt = [&](std::size_t i) {
        const PlanRow& row = plan.rows[i];
        return PlannedRow{rows.Folder(i), row.oldName, row.newName, row.status};
    };
    const int failing = plan.Failing();
    if (options.dryRun) {
        ShowPlan(count, rowAt, options.json);
        return failing == 0 ? kSuccess : kSomeFailed;
    }
    // JSON comes once, with each row's outcome, after the job; a question
    // shows the plan as a table on the terminal first.
    if (!options.json) {
        ShowPlan(count, rowAt, false);
    } else if (!options.yes) {
        ShowPlan(count, rowAt, false, stderr);
    }

    const int moving = plan.Moving();
    if (moving == 0) {
        if (options.json) ShowPlan(count, rowAt, true);
        Finally(failing == 0 ? "Nothing to rename." : kRenameSomeFailed, options.json);
        return failing == 0 ? kSuccess : kSomeFailed;
    }
    const int renaming = static_cast<int>(count) - failing;
    if (!options.yes &&
        !Confirmed("Rename " + std::to_string(renaming) + (renaming == 1 ? " file?" : " files?"))) {
        if (stopRequested.load()) return Stopped(0, false);
        Say(isatty(STDIN_FILENO) != 0 ? "nothing renamed"
                                      : "nothing renamed: no terminal to ask on (use -y)");
        return kSomeFailed;
    }
    const int existing = plan.ExistingTargets();
    if (existing != 0 && !options.yes &&
        !Confirmed("This destroys " + std::to_string(existing) + " existing " +
                   (existing == 1 ? "file" : "files") + ". Go on?")) {
        Say("nothing renamed");
        return kSomeFailed;
    }
    if (stopRequested.load()) return Stopped(0, false);
    JobRecord record;
    if (const int error = record.Begin(plan); error != 0 && !options.noRecord) {
        Say(std::string("cannot keep a record of this job: ") + std::strerror(error) +
            "; without it the job cannot be recovered after a crash or undone (use --no-record "
            "to rename anyway)");
        return kBadInput;
    }
    Progress progress;
    ExecuteOptions execute;
    execute.record = &record;
    execute.stop = &stopRequested;
    execute.progress = [&](std::size_t done, std::size_t total) { progress(done, total); };
    const JobOutcome outcome = Execute(plan, job.folders, execute);
    progress.Erase();
    if (options.json) {
        ShowPlan(
            count,
            [&](std::size_t i) {
                PlannedRow row = rowAt(i);
                row.outcome = OutcomeText(plan, outcome, i);
                return row;
            },
            true);
    } else {
        SayWhyRowsFailed(plan, outcome, rows);
    }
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
    UseHelpLayout(app);
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("-V,--version", "quorvel-cli " QUORVEL_VERSION,
                         "show the version and exit");
    app.add_option("-p,--prototype", options.prototype, "the name template (default ${id}.${ext})")
        ->type_name("PROTOTYPE");
    app.add_option("-f,--filter", options.filter,
                   "extensions whose files leave the list, such as 'jpg, txt' ('-?': files "
                   "without an extension)")
        ->type_name("FILTER");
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
    auto* paths = app.add_option("PATH", options.paths, "files, and folders whose files to add")
                      ->option_text("...");
    undo->excludes(paths);
    recover->excludes(paths);
    recover->excludes(undo);
    undo->excludes(find);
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
    std::_Exit(status == kSuccess && foldersNotRead != 0 ? kSomeFailed : status);
}

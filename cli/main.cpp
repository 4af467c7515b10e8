// quorvel-cli: the rename job from a terminal or a script, on the same core
// as the window: the list, the preview, the plan, the record, recovery and
// undo. Exit status: 0 when every row succeeded (or there was nothing to do),
// 1 when some rows failed or a question was declined, 2 for bad usage or input.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/help_layout.h"
#include "cli/plan_output.h"
#include "cli/terminal_size.h"
#include "engine/text_utils.h"
#include "files/add_files.h"
#include "files/file_list.h"
#include "platform/file_ops.h"
#include "platform/folder_listing.h"
#include "platform/heap.h"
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
    std::vector<std::string> paths;
};

// Folders below a -r folder that could not be read: the job goes on without
// them, and its exit status says that not everything was renamed.
std::size_t foldersNotRead = 0;

void EraseProgress();

void Say(const std::string& line) {
    EraseProgress();
    std::cerr << "quorvel-cli: " << line << '\n';
}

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

// The progress line on the terminal, as long as it is shown: every other
// message first blanks it out, so that none runs into it.
std::size_t progressLine = 0;

void EraseProgress() {
    if (progressLine == 0) return;
    std::cerr << '\r' << std::string(progressLine, ' ') << '\r' << std::flush;
    progressLine = 0;
}

// Shows "files done of total" on a terminal once a job has run a second.
class Progress {
public:
    Progress() : start_(Clock::now()), shown_(isatty(STDERR_FILENO) != 0) {}
    ~Progress() { EraseProgress(); }
    void operator()(std::size_t done, std::size_t total) {
        if (!shown_ || (done % 256 != 0 && done != total)) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) ||
            (progressLine != 0 && now - last_ < std::chrono::milliseconds(100) && done != total))
            return;
        last_ = now;
        const std::string line = std::to_string(done) + " of " + std::to_string(total) + " files";
        std::cerr << '\r' << line << std::flush;
        progressLine = line.size();
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
    Clock::time_point last_;
    bool shown_;
};

void ShowPlan(const std::vector<PlannedRow>& plan, bool json) {
    const std::string text = json ? PlanJson(plan) : PlanTable(plan, TableWidth(STDOUT_FILENO));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The final line goes where it cannot spoil JSON.
void Finally(const std::string& line, bool json) {
    EraseProgress();
    (json ? std::cerr : std::cout) << line << '\n';
}

int CountFailing(const std::vector<PlannedRow>& plan) {
    int failing = 0;
    for (const PlannedRow& row : plan) failing += RowPlanFails(row.status);
    return failing;
}

int Undo(const Options& options) {
    UndoCandidate candidate;
    if (!FindUndoableJob(candidate)) {
        Finally(kNothingToUndo, options.json);
        return kSuccess;
    }
    const std::vector<PlannedRow> plan = UndoPlan(candidate);
    ShowPlan(plan, options.json);
    if (options.dryRun) return CountFailing(plan) == 0 ? kSuccess : kSomeFailed;
    if (!options.yes && !Confirmed(UndoQuestion(candidate))) {
        Say(isatty(STDIN_FILENO) != 0 ? "nothing undone"
                                      : "nothing undone: no terminal to ask on (use -y)");
        return kSomeFailed;
    }
    const UndoResult result = UndoJob(candidate);
    if (result.notRenamedBack != 0 || !result.complete) {
        Finally(UndoSomeFailed(result.notRenamedBack), options.json);
        return kSomeFailed;
    }
    Finally(kUndoAllDone, options.json);
    return kSuccess;
}

// Fills the list from the paths as the window's add commands would. A path
// that is neither a file nor a folder that can be read ends it with the
// system's reason; a folder below that cannot be read is reported and left out.
bool Collect(const Options& options, ListHost& host) {
    for (const std::string& path : options.paths) {
        if (IsRegularFile(path)) {
            AddFile(host, path);
            continue;
        }
        // Opening it is enough to know it can be read; the add lists it.
        const std::string folder = WithTrailingSeparator(path);
        FolderHandle readable;
        if (const int error = OpenFolder(folder, readable); error != 0) {
            Say(PathProblem(path, error));
            return false;
        }
        if (!options.recursive) {
            AddFolder(host, folder);
            continue;
        }
        std::vector<UnreadableFolder> unreadable;
        AddFolderTree(host, folder, &unreadable);
        for (const UnreadableFolder& below : unreadable)
            Say("left out " + PathProblem(below.path, below.error));
        foldersNotRead += unreadable.size();
    }
    return true;
}

// What a rename works on. It belongs to main, which ends the process without
// tearing it down: freeing 100,000 rows one by one would cost more than much
// of the job's own bookkeeping, and the process ends anyway.
struct Session {
    CListCtrl list;
    std::optional<RenameJob> job;
};

int Rename(const Options& options, Session& session) {
    CListCtrl& list = session.list;
    InsertFileListColumns(list);
    ListHost host{list, {}, nullptr};
    if (!Collect(options, host)) return kBadInput;

    PlainTextField prototype(options.prototype);
    PlainTextField filter(options.filter);
    FilterState filterState;
    RefreshList({list, prototype, filter, filterState});

    RenameJobOptions jobOptions;
    jobOptions.destroyExisting = options.overwrite;
    Progress progress;
    jobOptions.progress = [&](std::size_t done, std::size_t total) { progress(done, total); };
    RenameJob& job = session.job.emplace(list, jobOptions);
    const std::vector<PlannedRow> plan = job.Plan();
    ShowPlan(plan, options.json);
    const int failing = CountFailing(plan);
    if (options.dryRun) return failing == 0 ? kSuccess : kSomeFailed;

    const auto renaming = static_cast<int>(plan.size()) - failing;
    int moving = 0;
    for (const PlannedRow& row : plan) moving += row.status != RowPlan::KeepsName;
    if (moving - failing <= 0) {
        Finally(failing == 0 ? "Nothing to rename." : kRenameSomeFailed, options.json);
        return failing == 0 ? kSuccess : kSomeFailed;
    }
    if (!options.yes &&
        !Confirmed("Rename " + std::to_string(renaming) + (renaming == 1 ? " file?" : " files?"))) {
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
    const int failures = job.Run();
    if (failures != 0 || !job.Complete()) {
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
    app.add_flag("--undo", options.undo, "undo the last recorded rename");
    app.add_option("PATH", options.paths, "files, and folders whose files to add")
        ->option_text("...");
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
    if (!options.undo && options.paths.empty()) {
        Say("no PATH given (see --help)");
        return kBadInput;
    }
    if (options.undo && !options.paths.empty()) {
        Say("--undo takes no PATH (see --help)");
        return kBadInput;
    }

    // Before anything else: a job that a crash cut short is finished or taken back.
    const RecoveryReport recovery = RecoverInterruptedJobs();
    if (recovery.jobs != 0) Say(RecoveryMessage(recovery));

    options.prototype = CleanedName(options.prototype);
    auto* session = new Session;
    const int status = options.undo ? Undo(options) : Rename(options, *session);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status == kSuccess && foldersNotRead != 0 ? kSomeFailed : status);
}

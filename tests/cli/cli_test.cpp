// SPDX-License-Identifier: GPL-3.0-or-later
// The real quorvel-cli binary on temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <cstdlib>

#include "support/temp_folder.h"
#include "support/test_media.h"

namespace {

struct Result {
    int status = -1;  // exit status, or -1 when it had to be killed
    std::string out;
    std::string err;
};

std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

class CliTest : public ::testing::Test {
protected:
    // Runs quorvel-cli with `args`; its standard input is a pipe that stays
    // open and empty, so a program that waited on it would be killed.
    Result Run(const std::vector<std::string>& args) {
        std::vector<std::string> command{QUORVEL_CLI_PATH};
        command.insert(command.end(), args.begin(), args.end());
        return RunProgram(command);
    }

    // Runs `command` (a program and its arguments) the same way; with
    // `signal`, sends it that signal `delay` after it started.
    Result RunProgram(const std::vector<std::string>& command, int signal = 0,
                      std::chrono::milliseconds delay = {}) {
        int out[2], err[2], in[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        EXPECT_EQ(pipe(in), 0);
        const pid_t child = fork();
        if (child == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
            setenv("XDG_STATE_HOME", state_.Path().c_str(), 1);
            if (runAs_ != nullptr && (setgid(runAs_->pw_gid) != 0 || setuid(runAs_->pw_uid) != 0))
                _exit(126);
            std::vector<char*> argv;
            for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        Result result;
        std::thread readOut([&] { result.out = Drain(out[0]); });
        std::thread readErr([&] { result.err = Drain(err[0]); });
        int status = 0;
        const auto started = std::chrono::steady_clock::now();
        const auto deadline = started + std::chrono::seconds(20);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (signal != 0 && std::chrono::steady_clock::now() > started + delay) {
                kill(child, signal);
                signal = 0;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        readOut.join();
        readErr.join();
        for (int fd : {in[1], out[0], err[0]}) close(fd);
        result.status = status == -1          ? -1
                        : WIFEXITED(status)   ? WEXITSTATUS(status)
                        : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                              : 128;
        return result;
    }

    std::map<std::string, std::string> Tree() const {
        std::map<std::string, std::string> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path())) {
            if (entry.is_directory()) {
                tree[entry.path().string()] = "<dir>";
                continue;
            }
            std::ifstream file(entry.path(), std::ios::binary);
            tree[entry.path().string()] = std::string(std::istreambuf_iterator<char>(file), {});
        }
        return tree;
    }
    void Make(const std::vector<std::string>& names) {
        for (const std::string& name : names) folder_.File(name, "content of " + name);
    }
    std::string Content(const std::string& name) const {
        std::ifstream file(folder_.PathOf(name), std::ios::binary);
        return file ? std::string(std::istreambuf_iterator<char>(file), {}) : "<missing>";
    }

    // Makes the program run as a user whom permissions stop: the test's own
    // user, or for root (who passes every check) the user nobody, who then
    // owns the test's folders. False when root has no such user.
    bool RunAsARestrictedUser() {
        if (geteuid() != 0) return true;
        runAs_ = getpwnam("nobody");
        if (runAs_ == nullptr) return false;
        for (const TempFolder* folder : {&folder_, &state_}) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder->Path()))
                EXPECT_EQ(chown(entry.path().c_str(), runAs_->pw_uid, runAs_->pw_gid), 0);
            EXPECT_EQ(chown(folder->Path().c_str(), runAs_->pw_uid, runAs_->pw_gid), 0);
        }
        return true;
    }

    TempFolder folder_;
    TempFolder state_;
    const passwd* runAs_ = nullptr;
};

// The status column of each row of a table, in order.
std::vector<std::string> Statuses(const std::string& table) {
    std::vector<std::string> statuses;
    std::size_t start = table.find('\n') + 1;  // past the heading
    for (std::size_t end; (end = table.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = table.substr(start, end - start);
        const std::size_t fails = line.find("fails:");
        if (fails != std::string::npos) {
            statuses.push_back(line.substr(fails));
        } else {
            statuses.push_back(line.substr(line.rfind("  ") + 2));
        }
    }
    return statuses;
}

TEST_F(CliTest, ThePlanOfChainsCyclesDuplicatesAndInvalidNames) {
    struct Case {
        std::vector<std::string> files;
        std::string prototype;
        std::vector<std::string> statuses;
    };
    const std::vector<Case> cases = {
        {{"1", "2"}, "${i;2}", {"renames", "renames"}},                    // a chain
        {{"a_b", "b_a"}, "${id;word;(2,1);'_'}", {"renames", "renames"}},  // a cycle
        {{"a.jpg", "a.txt"}, "${id}", {"renames", "fails: another row has this name"}},
        {{"ab.txt"}, "${id;str;(9)}", {"fails: invalid name"}},
        {{"k.txt"}, "${id}.${ext}", {"keeps its name"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        for (const std::string& name : c.files) folder.File(name);
        const Result result = Run({"-n", "-p", c.prototype, folder.Path()});
        EXPECT_EQ(Statuses(result.out), c.statuses) << c.prototype << "\n" << result.out;
        const bool fails = c.statuses.back().starts_with("fails");
        EXPECT_EQ(result.status, fails ? 1 : 0) << c.prototype;
    }
}

TEST_F(CliTest, AnExistingTargetNeedsOverwrite) {
    Make({"x.txt", "x"});
    const std::string listed = folder_.PathOf("x.txt");
    Result result = Run({"-n", "-p", "${id}", listed});
    EXPECT_EQ(Statuses(result.out),
              (std::vector<std::string>{"fails: an existing file has this name"}));
    result = Run({"-y", "-p", "${id}", listed});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Content("x"), "content of x");
    EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1),
              "Job done, some files could not be renamed.\n");

    result = Run({"-n", "--overwrite", "-p", "${id}", listed});
    EXPECT_EQ(Statuses(result.out), (std::vector<std::string>{"destroys an existing file"}));
    result = Run({"-y", "--overwrite", "-p", "${id}", listed});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Content("x"), "content of x.txt");
    EXPECT_EQ(Content("x.txt"), "<missing>");
}

TEST_F(CliTest, ADryRunAndAMissingAnswerChangeNothing) {
    Make({"a.txt", "b.txt", "sub/c.txt"});
    const auto before = Tree();
    Result result = Run({"-n", "-r", "-p", "new-${i}", folder_.Path()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Statuses(result.out).size(), 3u);
    EXPECT_EQ(Tree(), before);

    // No terminal and no -y: nothing changes, and standard input is not read.
    result = Run({"-p", "new-${i}", folder_.Path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no terminal"), std::string::npos) << result.err;
    EXPECT_EQ(Tree(), before);
}

TEST_F(CliTest, RenamesAndUndoesInOrder) {
    Make({"b.txt", "a.txt", "sub/c.txt"});
    Result result = Run({"-y", "-r", "-p", "${i}-${id}", folder_.PathOf("b.txt"), folder_.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    // b.txt first as given; the folder's files after it in name order; a
    // duplicate of b.txt is refused.
    EXPECT_EQ(Content("0-b"), "content of b.txt");
    EXPECT_EQ(Content("1-a"), "content of a.txt");
    EXPECT_EQ(Content("sub/2-c"), "content of sub/c.txt");

    result = Run({"--undo", "-n"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Statuses(result.out).size(), 3u);
    result = Run({"--undo", "-y"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1),
              "Undo done, all files were renamed back.\n");
    EXPECT_EQ(Content("b.txt"), "content of b.txt");
    EXPECT_EQ(Content("sub/c.txt"), "content of sub/c.txt");
    result = Run({"--undo", "-y"});
    EXPECT_EQ(result.out, "There is no rename to undo.\n");
}

// However often a file is reached through the arguments, it is one row.
TEST_F(CliTest, AFileGivenAgainIsListedOnce) {
    Make({"a.txt", "b.txt"});
    const std::string folder = folder_.Path();
    const std::string a = folder_.PathOf("a.txt");
    const std::vector<std::vector<std::string>> cases = {
        {folder, folder}, {folder, a}, {a, folder}, {a, a}, {a, folder, folder}};
    for (const std::vector<std::string>& paths : cases) {
        std::vector<std::string> args{"-n", "-p", "x-${id}"};
        args.insert(args.end(), paths.begin(), paths.end());
        const Result result = Run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        const bool withFolder = std::count(paths.begin(), paths.end(), folder) > 0;
        const std::size_t expected = withFolder ? 2u : 1u;
        EXPECT_EQ(Statuses(result.out), std::vector<std::string>(expected, "renames"))
            << testing::PrintToString(paths) << "\n" << result.out;
    }
}

TEST_F(CliTest, NamesThatAreNotPlainTextAreShownExactly) {
    folder_.File("new\nline.txt");
    folder_.File("caf\xe9.txt");
    folder_.File("tab\there\\.txt");
    Result result = Run({"-n", "-p", "${id}", folder_.Path()});
    EXPECT_NE(result.out.find("caf\\xe9  "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("new\\nline  "), std::string::npos);
    EXPECT_NE(result.out.find("tab\\there\\\\  "), std::string::npos);
    result = Run({"-n", "--json", "-p", "${id}", folder_.Path()});
    EXPECT_NE(result.out.find("{\"hex\": \"636166e92e747874\"}"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"new\\u000aline\""), std::string::npos);
    EXPECT_NE(result.out.find("\"tab\\u0009here\\\\.txt\""), std::string::npos);
    result = Run({"-y", "-p", "x-${id}", folder_.Path()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Content("x-caf\xe9"), "x");
}

TEST_F(CliTest, UnreadableFoldersAreReportedWithTheSystemsReason) {
    Make({"a.txt", "locked/inside.txt", "open/c.txt"});
    if (!RunAsARestrictedUser()) GTEST_SKIP() << "root without the user nobody reads every folder";
    ASSERT_EQ(chmod(folder_.PathOf("locked").c_str(), 0), 0);

    // Below a -r folder: reported, left out, and the job's status says so.
    Result result = Run({"-n", "-r", "-p", "x-${id}", folder_.Path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "quorvel-cli: left out " + folder_.PathOf("locked/") + ": Permission denied\n");
    EXPECT_EQ(Statuses(result.out), (std::vector<std::string>{"renames", "renames"}));
    result = Run({"-y", "-r", "-p", "x-${id}", folder_.Path()});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
    EXPECT_EQ(Content("x-a"), "content of a.txt");
    EXPECT_EQ(Content("open/x-c"), "content of open/c.txt");

    // A path inside it, or the folder itself: bad input, with the reason.
    for (const std::string& path :
         {folder_.PathOf("locked/inside.txt"), folder_.PathOf("locked")}) {
        result = Run({"-n", path});
        EXPECT_EQ(result.status, 2) << path;
        EXPECT_EQ(result.err, "quorvel-cli: " + path + ": Permission denied\n");
    }
    chmod(folder_.PathOf("locked").c_str(), 0755);
    result = Run({"-n", folder_.PathOf("missing")});
    EXPECT_EQ(result.err,
              "quorvel-cli: " + folder_.PathOf("missing") + ": No such file or directory\n");
}

TEST_F(CliTest, HelpVersionAndCompletionOptions) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    // Three worked examples, no parser jargon, lines that fit 80 columns.
    for (const char* example : {"-p 'Photo-${i}.${ext;low}'", "-p '${id}.${ext;low}'", "-n --json"})
        EXPECT_NE(help.out.find(example), std::string::npos) << example;
    for (const char* jargon : {"Excludes", "Needs", "Positionals", "REQUIRED", "[Option"})
        EXPECT_EQ(help.out.find(jargon), std::string::npos) << jargon;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    for (const char* flag : {"-V", "--version"}) {
        const Result version = Run({flag});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "quorvel-cli 1.0.20\n");
    }
}

TEST_F(CliTest, OnAPipeTheTableShowsWholeNamesInAlignedColumns) {
    const std::string longName(200, 'l');
    Make({longName + ".txt", "\xe5\x8c\x97\xe4\xba\xac.txt", "short.txt"});
    const Result result = Run({"-n", "-p", "${id}-${i}.${ext}", folder_.Path()});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(longName + "-0.txt  " + longName + ".txt  "), std::string::npos);
    EXPECT_EQ(result.out.find("\xe2\x80\xa6"), std::string::npos);
    // The two wide characters take four columns of the 206 the column needs.
    EXPECT_NE(result.out.find("\xe5\x8c\x97\xe4\xba\xac-2.txt" + std::string(206 - 10 + 2, ' ') +
                              "\xe5\x8c\x97\xe4\xba\xac.txt  "),
              std::string::npos)
        << result.out;
}

TEST_F(CliTest, FindAndReplaceAfterThePrototype) {
    Make({"IMG_0001.JPG", "img_0002.jpg", "notes.txt"});
    const std::vector<std::string> prototype = {"-n", "-p", "${id}.${ext;low}"};
    const auto plan = [&](std::vector<std::string> args) {
        args.insert(args.begin(), prototype.begin(), prototype.end());
        args.push_back(folder_.Path());
        return Run(args);
    };
    Result result = plan({"--find", "^img_(\\d+)", "--replace", "Photo-$1", "--regex"});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* name : {"Photo-0001.jpg", "Photo-0002.jpg", "notes.txt"})
        EXPECT_NE(result.out.find(name), std::string::npos) << name << "\n" << result.out;

    result = plan({"--find", "^img_", "--replace", "x", "--regex", "--match-case"});
    EXPECT_NE(result.out.find("IMG_0001.jpg"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("x0002.jpg"), std::string::npos) << result.out;

    // Without --regex the find text is plain text, cleaned as the window cleans it.
    result = plan({"--find", "img_0", "--replace", "pic:"});
    EXPECT_NE(result.out.find("pic 001.jpg"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("pic 002.jpg"), std::string::npos) << result.out;

    result = Run({"-y", "-p", "${id}.${ext;low}", "--find", "(\\d+)", "--replace", "[$1]",
                  "--regex", folder_.PathOf("notes.txt"), folder_.PathOf("IMG_0001.JPG")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Content("IMG_[0001].jpg"), "content of IMG_0001.JPG");
    EXPECT_EQ(Content("notes.txt"), "content of notes.txt");
}

TEST_F(CliTest, ABadPatternIsBadInputAndAHardOneIsReported) {
    Make({"a.txt", std::string(40, 'a') + "!.txt"});
    const auto before = Tree();
    Result result = Run({"-y", "--find", "(", "--regex", folder_.Path()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("missing closing parenthesis at offset 1"), std::string::npos)
        << result.err;
    result = Run({"-y", "--find", "(a)", "--replace", "$2", "--regex", folder_.Path()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("\"$2\""), std::string::npos) << result.err;
    EXPECT_EQ(Tree(), before);

    // The match limit ends the search; that name keeps its name, and the
    // user hears of it once.
    result = Run({"-n", "--find", "(a+)+$", "--replace", "x", "--regex", folder_.Path()});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("needed too much work on 1 name"), std::string::npos) << result.err;
    EXPECT_EQ(Statuses(result.out), (std::vector<std::string>{"keeps its name", "keeps its name"}));
}

TEST_F(CliTest, ExitStatusesForBadUsage) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const std::vector<Case> cases = {
        {{"/no/such/path"}, 2},
        {{"--no-such-option", "x"}, 2},
        {{}, 2},
        {{"--undo", "some-path"}, 2},
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--undo", "-n"}, 0},
        {{"--replace", "x", "some-path"}, 2},
        {{"--regex", "some-path"}, 2},
        {{"--find", "", "some-path"}, 2},
        {{"--undo", "--find", "x"}, 2},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, c.status) << (c.args.empty() ? "" : c.args.front()) << result.err;
    }
    EXPECT_NE(Run({"--version"}).out.find("quorvel-cli 1.0.20"), std::string::npos);
}

bool LooksTemporary(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.size() != 12 || name[8] != '.') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i != 8 && (name[i] < 'a' || name[i] > 'z')) return false;
    }
    return true;
}

bool HasStrace() { return std::system("command -v strace >/dev/null 2>&1") == 0; }

// Killed at any of its moves, or stopped by Ctrl-C at any of them, a job
// through a cycle ends whole: recovery (or the job itself) places every file,
// and undo takes them all back.
TEST_F(CliTest, ACycleKilledOrInterruptedAtAnyMoveEndsWhole) {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    for (const char* signal : {"KILL", "INT"}) {
        for (int move = 1; move <= 6; ++move) {
            const std::string context = std::string(signal) + " at move " + std::to_string(move);
            std::filesystem::remove_all(folder_.Path());
            std::filesystem::create_directories(folder_.Path());
            std::filesystem::remove_all(state_.Path() + "quorvel");
            Make({"c0.dat", "c1.dat", "c2.dat", "d.dat"});
            Result result = RunProgram(
                {"strace", "-f", "-o", "/dev/null", "-e",
                 "inject=renameat2:signal=" + std::string(signal) + ":when=" +
                     std::to_string(move),
                 QUORVEL_CLI_PATH, "-y", "-p", "c${i}.${ext}", folder_.PathOf("c2.dat"),
                 folder_.PathOf("c0.dat"), folder_.PathOf("c1.dat"), folder_.PathOf("d.dat")});
            if (std::string(signal) == "INT") {
                EXPECT_EQ(result.status, 130) << context << result.err;
                EXPECT_NE(result.err.find("'quorvel-cli --undo' puts them back."),
                          std::string::npos)
                    << context << result.err;
                for (const auto& [path, content] : Tree())
                    EXPECT_FALSE(LooksTemporary(path)) << path << " " << context;
            }
            result = Run({"--recover"});
            EXPECT_EQ(result.status, 0) << context << result.err;
            for (const auto& [path, content] : Tree())
                EXPECT_FALSE(LooksTemporary(path)) << path << " " << context;
            // The cycle is whole: all three renamed, or (stopped before it
            // began) none.
            const bool cycleDone = Content("c0.dat") == "content of c2.dat";
            EXPECT_EQ(Content(cycleDone ? "c1.dat" : "c0.dat"),
                      cycleDone ? "content of c0.dat" : "content of c0.dat")
                << context;
            EXPECT_EQ(Content(cycleDone ? "c2.dat" : "c1.dat"),
                      cycleDone ? "content of c1.dat" : "content of c1.dat")
                << context;
            result = Run({"--undo", "-y"});
            EXPECT_TRUE(result.status == 0) << context << result.out << result.err;
            EXPECT_EQ(Content("c0.dat"), "content of c0.dat") << context;
            EXPECT_EQ(Content("c2.dat"), "content of c2.dat") << context;
            EXPECT_EQ(Content("d.dat"), "content of d.dat") << context;
        }
    }
}

// Ctrl-C at moments spread over a job of many files: it stops between
// units with exit status 130, leaves no file under a temporary name, says
// how to take it back, and undo does.
TEST_F(CliTest, CtrlCDuringALargeJobStopsCleanlyAndUndoTakesItBack) {
#ifdef QUORVEL_SANITIZED
    constexpr int kFiles = 10000;
#else
    constexpr int kFiles = 100000;
#endif
    const std::string shm = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "";
    for (const int delay : {150, 600, 1300}) {
        TempFolder folder(shm);
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(folder.PathOf("f" + std::to_string(i)));
        std::filesystem::remove_all(state_.Path() + "quorvel");
        const Result result =
            RunProgram({QUORVEL_CLI_PATH, "-y", "-p", "x_${id}", folder.Path()}, SIGINT,
                       std::chrono::milliseconds(delay));
        const std::string context = "Ctrl-C after " + std::to_string(delay) + " ms";
        EXPECT_TRUE(result.status == 130 || result.status == 0) << context << result.err;
        std::size_t renamed = 0;
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(LooksTemporary(name)) << name << " " << context;
            renamed += name.starts_with("x_");
            ++files;
        }
        EXPECT_EQ(files, static_cast<std::size_t>(kFiles)) << context;
        if (result.status == 130) {
            EXPECT_NE(result.err.find(std::to_string(renamed) +
                                      (renamed == 1 ? " file was renamed" : " files were renamed")),
                      std::string::npos)
                << context << result.err;
        }
        if (renamed == 0) continue;
        const Result undo = Run({"--undo", "-y"});
        EXPECT_EQ(undo.status, 0) << context << undo.err;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with("x_")) << context;
    }
}

// -n changes nothing: a job that waits for recovery is only mentioned.
TEST_F(CliTest, ADryRunLeavesAnInterruptedJobForLater) {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    Make({"a", "b"});
    RunProgram({"strace", "-f", "-o", "/dev/null", "-e", "inject=renameat2:signal=KILL:when=2",
                QUORVEL_CLI_PATH, "-y", "-p", "${id}.x", folder_.Path()});
    const auto before = Tree();
    Result result = Run({"-n", "-p", "${id}.y", folder_.Path()});
    EXPECT_NE(result.err.find("An interrupted job will be recovered at the next run without -n."),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Tree(), before);
    result = Run({"--recover"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("The last rename job was interrupted."), std::string::npos);
    EXPECT_EQ(Content("a.x"), "content of a");
    EXPECT_EQ(Content("b.x"), "content of b");
    result = Run({"--recover"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

// A listed file that a second look at its path cannot see (a passing error
// of the file system) is never left out of the job, to be destroyed as an
// existing file that is not listed.
TEST_F(CliTest, AListedFileIsNeverDestroyedAsAnUnlistedOne) {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    Make({"a", "b"});
    const auto before = Tree();
    const std::string b = folder_.PathOf("b");
    // With -P only the calls on b's path count: the second looks at it again.
    const Result result = RunProgram({"strace", "-f", "-o", "/dev/null", "-P", b, "-e",
                                      "inject=newfstatat:error=EIO:when=2", QUORVEL_CLI_PATH, "-y",
                                      "--overwrite", "-p", "b", folder_.PathOf("a"), b});
    EXPECT_NE(result.status, 0) << result.out;
    EXPECT_EQ(Tree(), before) << result.out;
}

// A folder whose listing fails part way (a passing error of the file system)
// is never taken for a folder of fewer files: a file the listing missed would
// be an existing file that is not listed, destroyed by the row taking its name.
TEST_F(CliTest, AFolderListedOnlyInPartIsNotRenamed) {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    folder_.File("target.txt", "precious");
    // Enough names that reading the folder takes several calls.
    for (int i = 0; i < 3000; ++i) std::ofstream(folder_.PathOf("a" + std::to_string(10000 + i)));
    const auto before = Tree();
    std::string folder = folder_.Path();
    folder.pop_back();
    const Result result = RunProgram({"strace", "-f", "-o", "/dev/null", "-P", folder, "-e",
                                      "inject=getdents64:error=EIO:when=2", QUORVEL_CLI_PATH, "-y",
                                      "--overwrite", "-p", "target.txt", folder_.Path()});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("the folder cannot be read"), std::string::npos) << result.err;
    EXPECT_EQ(Content("target.txt"), "precious");
    EXPECT_EQ(Tree(), before);
}

// A file that could take neither its new nor its old name gets a name of its
// own, and the job says which, so that the user can find it.
TEST_F(CliTest, AFileGivenANameOfItsOwnIsNamed) {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    Make({"c0.dat", "c1.dat", "c2.dat"});
    // The cycle's fourth move fails: c0 stays, so c2's file, parked, finds
    // its old name taken by c1's.
    const Result result =
        RunProgram({"strace", "-f", "-o", "/dev/null", "-e", "inject=renameat2:error=EIO:when=4",
                    QUORVEL_CLI_PATH, "-y", "-p", "c${i}.${ext}", folder_.PathOf("c2.dat"),
                    folder_.PathOf("c0.dat"), folder_.PathOf("c1.dat")});
    EXPECT_EQ(result.status, 1);
    ASSERT_EQ(Content("c0 (recovered).dat"), "content of c2.dat");
    EXPECT_NE(result.err.find("given a name of its own:\n" + folder_.PathOf("c0 (recovered).dat")),
              std::string::npos)
        << result.err;
}

// Ctrl-C while the plan is made stops a run that changes nothing too, with
// the status that tells a script so.
TEST_F(CliTest, CtrlCWhileADryRunPlansStopsIt) {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    Make({"a", "b"});
    std::string folder = folder_.Path();
    folder.pop_back();
    // The folder is read twice: by the walk (two calls) and by the planner.
    const Result result = RunProgram({"strace", "-f", "-o", "/dev/null", "-P", folder, "-e",
                                      "inject=getdents64:signal=INT:when=3", QUORVEL_CLI_PATH, "-n",
                                      "-p", "${id}.x", folder_.Path()});
    EXPECT_EQ(result.status, 130) << result.out << result.err;
}

// Recovery and undo find a job's folder where it was without looking at every
// other mount of the machine: a network share that hangs, or one mounted on
// demand, must not hold them up. Here /proc and /sys stand for those.
TEST_F(CliTest, RecoveryAndUndoLeaveOtherMountsAlone) {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    Make({"a", "b"});
    RunProgram({"strace", "-f", "-o", "/dev/null", "-e", "inject=renameat2:signal=KILL:when=2",
                QUORVEL_CLI_PATH, "-y", "-p", "${id}.x", folder_.Path()});
    const std::string trace = state_.PathOf("trace");
    for (const char* run : {"--recover", "--undo"}) {
        // The leak check of a sanitized build cannot run under strace.
        const Result result = RunProgram({"strace", "-f", "-o", trace, "-E",
                                          "ASAN_OPTIONS=detect_leaks=0", "-e",
                                          "trace=stat,newfstatat,statfs", QUORVEL_CLI_PATH, run, "-y"});
        EXPECT_EQ(result.status, 0) << run << result.err;
        std::ifstream file(trace);
        const std::string calls(std::istreambuf_iterator<char>(file), {});
        for (const char* other : {"\"/proc/\"", "\"/sys/\""})
            EXPECT_EQ(calls.find(other), std::string::npos) << run << " looked at " << other;
    }
    EXPECT_EQ(Content("a"), "content of a");
    EXPECT_EQ(Content("b"), "content of b");
}

// Without a record nothing is renamed, unless --no-record says so.
TEST_F(CliTest, NoRecordNoJobUnlessAsked) {
    Make({"a"});
    std::ofstream(state_.PathOf("quorvel")) << "a file where the records' folder would be";
    Result result = Run({"-y", "-p", "b", folder_.Path()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("cannot keep a record of this job: Not a directory"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Content("a"), "content of a");
    result = Run({"-y", "--no-record", "-p", "b", folder_.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Content("b"), "content of a");
}

}  // namespace

namespace {

// The names the new tags give, as the files end up on disk after a real
// rename. Photos and songs are made by Debian's tools.
TEST_F(CliTest, FileTagsCountersAndLetterCase) {
    struct Case {
        std::string file;
        std::function<bool(const std::string& path)> make;
        std::string prototype;
        std::string renamed;
    };
    const auto photo = [](const std::string& path) {
        return MakePhoto(path, {"-DateTimeOriginal=2005:03:09 14:05:09", "-Model=Model/7 Pro",
                                "-FNumber=2.8", "-ExposureTime=1/250"});
    };
    const auto song = [](const std::string& path) {
        return MakeSilentSong(path) &&
               RunTool({"id3v2", "-a", "Bj\xF6rk", "-t", "Joga", "-T", "7/12", path}) == 0;
    };
    const auto dated = [](const std::string& path) {
        std::ofstream(path) << "x";
        return RunTool({"touch", "-m", "-d", "2005-03-09 14:05:09", path}) == 0;
    };
    const std::vector<Case> cases = {
        {"IMG_1.JPG", photo,
         "${exif;date;%Y}-${exif;date;%m}-${exif;date;%d} ${exif;model}.${ext;low}",
         "2005-03-09 Model 7 Pro.jpg"},
        {"IMG_2.jpg", photo, "f${exif;fnumber} ${exif;exposure}s", "f2.8 1-250s"},
        {"s.mp3", song, "${tag;track;2} ${tag;artist;up} - ${tag;title}.${ext}",
         "07 BJÖRK - Joga.mp3"},
        {"d.txt", dated, "${mtime;%Y}-${mtime;%b;low}-${id}.${ext}", "2005-mar-d.txt"},
        {"très élégant.txt", dated, "${id;up}.${ext}", "TRÈS ÉLÉGANT.txt"},
        {"école.TXT", dated, "${id;cap}.${ext;low}", "École.txt"},
        {"ıi.txt", dated, "${id;up}.${ext}", "II.txt"},
        {"a.txt", dated, "n${i;w3;7}.${ext}", "n007.txt"},
        {"b.txt", dated, "${i;hex;w4;ff}", "0x00ff"},
        {"c.txt", dated, "${id}...  ", "c"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ASSERT_TRUE(c.make(folder.PathOf(c.file))) << c.file;
        const Result result = Run({"-y", "-p", c.prototype, folder.PathOf(c.file)});
        EXPECT_EQ(result.status, 0) << c.prototype << "\n" << result.out << result.err;
        EXPECT_TRUE(std::filesystem::exists(folder.PathOf(c.renamed))) << c.prototype << "\n"
                                                                       << result.out;
    }
}

TEST_F(CliTest, RowsWhoseTagsFailKeepTheirFiles) {
    Make({"report.txt", "notes.txt"});
    ASSERT_TRUE(MakePhoto(folder_.PathOf("undated.jpg"), {}));
    Result result = Run({"-n", "-p", "${date}-${id}.${ext}", folder_.PathOf("report.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorvel-cli: ${date}: cannot be evaluated for report.txt\n");
    EXPECT_EQ(Statuses(result.out),
              (std::vector<std::string>{"fails: a tag could not be evaluated"}));
    result = Run({"-y", "-p", "${date}-${id}.${ext}", folder_.PathOf("report.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Content("report.txt"), "content of report.txt");

    // A photo without a date keeps its name, as does a file that is no photo.
    const std::vector<std::string> both = {folder_.PathOf("notes.txt"),
                                           folder_.PathOf("undated.jpg")};
    result = Run({"-n", "-p", "${exif;date;%Y}-${id}", both[0], both[1]});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorvel-cli: ${exif;date;%Y}: cannot be evaluated for notes.txt\n");
    EXPECT_EQ(Statuses(result.out),
              (std::vector<std::string>{"fails: a tag could not be evaluated",
                                        "fails: a tag could not be evaluated"}));
    result = Run({"-y", "-p", "${exif;date;%Y}-${id}", both[0], both[1]});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Content("notes.txt"), "content of notes.txt");
    EXPECT_TRUE(std::filesystem::exists(folder_.PathOf("undated.jpg")));

    // The default prototype over a name without an extension keeps it.
    Make({"README"});
    result = Run({"-n", folder_.PathOf("README")});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(Statuses(result.out), (std::vector<std::string>{"keeps its name"}));
}

}  // namespace

namespace {

// After the job, every row that did not get its new name says why: on
// standard error, or as each row's "outcome" with --json.
TEST_F(CliTest, FailedRowsSayWhyAfterTheJob) {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    for (const bool json : {false, true}) {
        std::filesystem::remove_all(folder_.Path());
        std::filesystem::create_directories(folder_.Path());
        Make({"a.txt", "b.txt"});
        std::vector<std::string> command = {"strace", "-f", "-o", "/dev/null", "-e",
                                            "inject=renameat2:error=EROFS:when=1",
                                            QUORVEL_CLI_PATH, "-y", "-p", "x_${id}.${ext}"};
        if (json) command.push_back("--json");
        command.push_back(folder_.Path());
        const Result result = RunProgram(command);
        EXPECT_EQ(result.status, 1) << result.err;
        if (json) {
            EXPECT_NE(result.out.find("\"status\": \"renames\", \"outcome\": \"Read-only file system\""),
                      std::string::npos)
                << result.out;
            EXPECT_NE(result.out.find("\"outcome\": \"renamed\""), std::string::npos) << result.out;
        } else {
            EXPECT_NE(result.err.find(folder_.PathOf("a.txt") + ": Read-only file system"),
                      std::string::npos)
                << result.err;
        }
        EXPECT_EQ(Content("a.txt"), "content of a.txt");
        EXPECT_EQ(Content("x_b.txt"), "content of b.txt");
    }
}

}  // namespace

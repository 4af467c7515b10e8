// SPDX-License-Identifier: GPL-3.0-or-later
// A job record is untrusted input: a record with names that leave their
// folder, folders that are not absolute, numbers out of range, a plan that
// contradicts itself or bytes flipped is never acted on. It is set aside in
// damaged/ and reported once; nothing moves, inside its folders or outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "rename/job_recovery.h"
#include "rename/rename_fixture.h"
#include "rename/rename_job.h"

namespace {

using FileMap = std::map<std::string, std::string>;

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The plan's check made again after an edit, as a forger would.
std::string Resealed(std::string text) {
    const std::size_t plan = text.find("\nplan ") + 1;
    const std::uint64_t check = PlanCheck(std::string_view(text).substr(0, plan));
    const std::size_t field = text.rfind(' ', text.find('\n', plan)) + 1;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(check));
    text.replace(field, 16, hex);
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return "<" + from + " not in the record>";
    return text.replace(at, from.size(), to);
}

// A folder of files whose rename job was cut short, its state folder, and a
// folder outside the job that must stay untouched.
class Scene : public RenameFixture {
public:
    Scene() {
        setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        outside.File("a", "outside a");
        outside.File("passwd", "outside passwd");
    }

    // A job over a chain and a confirmed target, killed at its fourth move,
    // with a file under its temporary name. Returns its record's path.
    std::string InterruptedJob() {
        ListRenames({{"a", "b"}, {"b", "c"}, {"x", "t"}});
        Create("t", "theirs");
        const pid_t child = fork();
        if (child == 0) {
            int moves = 0;
            SetFileOpHook([&](FileOp op, const std::string&) {
                if (op == FileOp::MoveNoReplace && ++moves == 4) kill(getpid(), SIGKILL);
                return 0;
            });
            RenameJob job(list);
            job.Run();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return ListJobRecords().back();
    }

    FileMap Outside() const {
        FileMap files;
        for (const auto& entry : std::filesystem::directory_iterator(outside.Path()))
            files[entry.path().filename().string()] = ReadFile(entry.path().string());
        return files;
    }
    bool OutsideUntouched() const {
        return Outside() == FileMap{{"a", "outside a"}, {"passwd", "outside passwd"}};
    }
    std::string Folder() const {
        std::string path;
        ResolveFolder(folder.Path(), path);
        return path;
    }
    bool NoneTemporary() const {
        for (const auto& [name, content] : Files()) {
            if (name.size() == 12 && name[8] == '.') return false;
        }
        return true;
    }

    TempFolder state;
    TempFolder outside;
};

TEST(RecordTrust, ADamagedRecordMovesNothingAndIsSetAside) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& text, const std::string& folder)> damage;
    };
    const std::vector<Case> cases = {
        {"a name with ../",
         [](const std::string& t, const std::string&) {
             return Resealed(Replaced(t, " b c ", " ../a c "));
         }},
        {"a name with a slash",
         [](const std::string& t, const std::string&) {
             return Resealed(Replaced(t, " b c ", " b ../passwd "));
         }},
        {"a name with NUL",
         [](const std::string& t, const std::string&) {
             return Resealed(Replaced(t, " b c ", " b%00x c "));
         }},
        {"a folder that is not absolute",
         [](const std::string& t, const std::string& folder) {
             return Resealed(Replaced(t, "folder " + folder, "folder " + folder.substr(1)));
         }},
        {"a folder with ..",
         [](const std::string& t, const std::string& folder) {
             return Resealed(Replaced(t, "folder " + folder, "folder " + folder + "../"));
         }},
        {"a huge file number",
         [](const std::string& t, const std::string&) {
             const std::size_t row = t.find("\nj");
             const std::size_t space = t.rfind(' ', t.find('\n', row + 1));
             const std::size_t inode = t.rfind(' ', space - 1) + 1;
             return Resealed(t.substr(0, inode) + "99999999999999999999999" + t.substr(space));
         }},
        {"a place out of range",
         [](const std::string& t, const std::string&) {
             return Resealed(Replaced(t, "\nj-1 ", "\nj+99999 "));
         }},
        {"two rows with one old name",
         [](const std::string& t, const std::string&) {
             return Resealed(Replaced(t, " b c ", " a c "));
         }},
        {"a temporary name of another shape",
         [](const std::string& t, const std::string&) {
             const std::size_t row = t.find("\nj");
             const std::size_t end = t.find('\n', row + 1);
             return Resealed(t.substr(0, end - 12) + "../../escape" + t.substr(end));
         }},
        {"an unknown line",
         [](const std::string& t, const std::string&) {
             return Resealed(Replaced(t, "\nplan ", "\nmove everything\nplan "));
         }},
        {"a count that does not match",
         [](const std::string& t, const std::string&) {
             return Replaced(t, "\nplan 3 ", "\nplan 2 ");
         }},
        {"a plan cut short",
         [](const std::string& t, const std::string&) { return t.substr(0, t.find("\nplan ")); }},
        {"an edit without a new check",
         [](const std::string& t, const std::string&) { return Replaced(t, " b c ", " b d "); }},
        {"an added line without its check",
         [](const std::string& t, const std::string&) { return t + "finished\n"; }},
    };
    for (const Case& c : cases) {
        Scene scene;
        const std::string path = scene.InterruptedJob();
        WriteAll(path, c.damage(ReadAll(path), scene.Folder()));
        const FileMap before = scene.Files();

        const RecoveryReport report = RecoverInterruptedJobs();
        ASSERT_EQ(report.damaged.size(), 1u) << c.what;
        const std::string aside = scene.state.PathOf("quorvel/damaged/") +
                                  path.substr(path.rfind('/') + 1);
        EXPECT_EQ(report.damaged[0], aside) << c.what;
        EXPECT_EQ(RecoveryMessage(report), "A job record could not be read: " + aside +
                                               ". It was kept; nothing was moved.")
            << c.what;
        EXPECT_TRUE(std::filesystem::exists(aside)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        EXPECT_EQ(report.jobs, 0) << c.what;
        EXPECT_EQ(scene.Files(), before) << c.what;
        EXPECT_TRUE(scene.OutsideUntouched()) << c.what;
        // Reported once: the next start has nothing to say.
        EXPECT_FALSE(RecoverInterruptedJobs().Said()) << c.what;
    }
}

// Whatever single bit is flipped, the record is either found damaged and
// nothing moves, or it still reads and every file is placed.
TEST(RecordTrust, AFlippedBitIsCaughtOrHarmless) {
    std::size_t size = 0;
    {
        Scene first;
        size = ReadAll(first.InterruptedJob()).size();
    }
    for (std::size_t at = 0; at < size; at += 3) {
        Scene scene;
        const std::string path = scene.InterruptedJob();
        std::string flipped = ReadAll(path);
        ASSERT_EQ(flipped.size(), size);
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        WriteAll(path, flipped);
        const FileMap before = scene.Files();

        const RecoveryReport report = RecoverInterruptedJobs();
        const std::string context =
            "bit " + std::to_string(at % 8) + " of byte " + std::to_string(at);
        if (!report.damaged.empty()) {
            EXPECT_EQ(scene.Files(), before) << context;
        } else {
            EXPECT_TRUE(scene.NoneTemporary()) << context;
        }
        EXPECT_TRUE(scene.OutsideUntouched()) << context;
        if (::testing::Test::HasFailure()) break;
    }
}

// A record that names a file the job never counted (the right name and file
// number with another change time) never destroys it.
TEST(RecordTrust, ATargetThatIsNotTheCountedFileIsNeverDestroyed) {
    Scene scene;
    const std::string path = scene.InterruptedJob();
    std::string text = ReadAll(path);
    const std::size_t target = text.find("\ntarget ");
    ASSERT_NE(target, std::string::npos);
    // target <name> <inode> <change time> <aside>
    const std::size_t time = text.find(' ', text.find(' ', target + 8) + 1) + 1;
    text.replace(time, 1, text[time] == '1' ? "2" : "1");
    WriteAll(path, Resealed(text));

    const RecoveryReport report = RecoverInterruptedJobs();
    EXPECT_TRUE(report.damaged.empty());
    const FileMap files = scene.Files();
    EXPECT_EQ(files.at("t"), "theirs");
    for (const std::string name : {"a", "b", "x"}) {
        std::size_t copies = 0;
        for (const auto& [file, content] : files) copies += content == RenameFixture::ContentOf(name);
        EXPECT_EQ(copies, 1u) << name;
    }
    EXPECT_TRUE(scene.NoneTemporary());
}

// A record pointed at another folder holding files of the same names: the
// folder is known by its identity, so the job is finished where it ran and
// the other folder stays untouched.
TEST(RecordTrust, ARecordPointedAtAnotherFolderTouchesNothingThere) {
    Scene scene;
    const std::string path = scene.InterruptedJob();
    std::string elsewhere;
    ResolveFolder(scene.outside.Path(), elsewhere);
    WriteAll(path, Resealed(Replaced(ReadAll(path), "folder " + scene.Folder(),
                                     "folder " + elsewhere)));

    const RecoveryReport report = RecoverInterruptedJobs();
    EXPECT_TRUE(report.damaged.empty() && report.missing.empty()) << RecoveryMessage(report);
    EXPECT_TRUE(scene.OutsideUntouched());
    EXPECT_TRUE(scene.NoneTemporary());
    EXPECT_EQ(scene.Files().at("b"), RenameFixture::ContentOf("a"));
}

// Something under a record's name in the records' folder that is not a
// regular file (a symbolic link, a pipe, a folder) is never waited for, read
// or undone: it is set aside in damaged/ and reported once, and undo reaches
// the real records behind it.
TEST(RecordTrust, ARecordThatIsNotARegularFileIsSetAside) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path, const std::string& copy)> make;
    };
    const std::vector<Case> cases = {
        {"a symbolic link to a record",
         [](const std::string& path, const std::string& copy) {
             std::filesystem::create_symlink(copy, path);
         }},
        {"a pipe", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0600); }},
        {"a folder",
         [](const std::string& path, const std::string&) {
             std::filesystem::create_directory(path);
         }},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.ListRenames({{"a", "b"}});
        ASSERT_EQ(RenameJob(scene.list).Run(), 0) << c.what;
        const std::string copy = scene.outside.PathOf("copy.record");
        std::filesystem::copy_file(ListJobRecords().back(), copy);
        const std::string name = "job-99999999999999999999-1.record";
        c.make(JobRecordFolder() + name, copy);

        EXPECT_FALSE(InterruptedJobWaits()) << c.what;
        const RecoveryReport report = RecoverInterruptedJobs();
        const std::string aside = JobRecordFolder() + "damaged/" + name;
        EXPECT_EQ(RecoveryMessage(report), "A job record could not be read: " + aside +
                                               ". It was kept; nothing was moved.")
            << c.what;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside))) << c.what;
        EXPECT_FALSE(RecoverInterruptedJobs().Said()) << c.what;
        UndoCandidate candidate;
        ASSERT_TRUE(FindUndoableJob(candidate)) << c.what;
        EXPECT_EQ(UndoJob(candidate).renamedBack, 1) << c.what;
        EXPECT_EQ(scene.Files(), (FileMap{{"a", RenameFixture::ContentOf("a")}})) << c.what;
    }
}

// A row's place is a number of any size; one at the ends of its range makes
// the record damaged, never an overflow.
TEST(RecordTrust, RowPlacesAtTheEndsOfTheirRangeAreDamaged) {
    const std::string head =
        "quorvel-job 2 rename\nfolder /d/ fsid:00000001:00000002 /d/ 1 1 2\nin 0\n";
    const std::vector<std::string> rows = {
        "m-9223372036854775808 a b 1 abcdefgh.ijk\n",
        "m a b 1 abcdefgh.ijk\nm+9223372036854775807 c d 2 bcdefghi.jkl\n",
        "m a b 1 abcdefgh.ijk\nm-9223372036854775808 c d 2 bcdefghi.jkl\n",
    };
    for (const std::string& row : rows) {
        const std::string count = std::to_string(std::count(row.begin(), row.end(), '\n'));
        RecordedJob job;
        std::string damage;
        EXPECT_FALSE(ParseJobRecord(Resealed(head + row + "plan " + count + " 0 " +
                                             std::string(16, '0') + "\n"),
                                    job, &damage))
            << row;
        EXPECT_EQ(damage, "a row's place is out of range") << row;
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery and undo as plans run by the executor: a drive mounted again
// elsewhere, a folder that is missing, an undo cut short, ten jobs undone
// back, what is flushed before a job is called finished, and what the
// planner refuses before anything moves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "rename/job_recovery.h"
#include "rename/rename_fixture.h"
#include "rename/rename_job.h"
#include "support/disk_image.h"

namespace {

using FileMap = std::map<std::string, std::string>;

FileMap FilesIn(const std::string& folder) {
    FileMap files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = RenameFixture::ReadFile(entry.path().string());
    return files;
}

// Every job of this file keeps its records in a folder of its own.
class Recovery : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_STATE_HOME", state_.Path().c_str(), 1); }
    void TearDown() override { SetFileOpHook({}); }
    TempFolder state_;
};

// Lists `renames` in `folder` (files holding "content of <old name>").
void ListIn(CListCtrl& list, const std::string& folder,
            const std::vector<std::pair<std::string, std::string>>& renames) {
    InsertFileListColumns(list);
    for (const auto& [oldName, newName] : renames) {
        std::ofstream(folder + oldName) << RenameFixture::ContentOf(oldName);
        InsertFile(list, folder + oldName);
        list.SetItemText(list.GetItemCount() - 1, kNewColumn, newName);
    }
}

// Runs `job` in a child process killed before its `move`-th move.
void KilledBeforeMove(int move, const std::function<void()>& job) {
    const pid_t child = fork();
    if (child == 0) {
        int moves = 0;
        SetFileOpHook([&](FileOp op, const std::string&) {
            if (op == FileOp::MoveNoReplace && ++moves == move) kill(getpid(), SIGKILL);
            return 0;
        });
        job();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// Runs a job of `renames` in the folder "photos/" of `disk`, killed before
// its `move`-th move; returns the folder.
std::string KilledOnDisk(DiskImage& disk,
                         const std::vector<std::pair<std::string, std::string>>& renames,
                         int move) {
    const std::string folder = disk.Path() + "photos/";
    std::filesystem::create_directories(folder);
    KilledBeforeMove(move, [&] {
        CListCtrl list;
        ListIn(list, folder, renames);
        RenameJob(list).Run();
    });
    return folder;
}

const std::vector<std::pair<std::string, std::string>> kCycle = {
    {"c2", "c0"}, {"c0", "c1"}, {"c1", "c2"}, {"d", "e"}};

const FileMap kCycleDone = {{"c0", RenameFixture::ContentOf("c2")},
                            {"c1", RenameFixture::ContentOf("c0")},
                            {"c2", RenameFixture::ContentOf("c1")},
                            {"e", RenameFixture::ContentOf("d")}};
const FileMap kCycleBefore = {{"c0", RenameFixture::ContentOf("c0")},
                              {"c1", RenameFixture::ContentOf("c1")},
                              {"c2", RenameFixture::ContentOf("c2")},
                              {"d", RenameFixture::ContentOf("d")}};

// A drive plugged in again at another place, under another device number:
// its folder is found by its file system, the job is finished there, and
// undo reaches it there too.
void RecoverOnAnotherMount(DiskImage::Kind kind) {
    DiskImage disk(kind);
    if (!disk.Mounted()) GTEST_SKIP() << "no such file system can be mounted here";
    KilledOnDisk(disk, kCycle, 4);
    ASSERT_TRUE(disk.Mount("elsewhere"));
    const std::string moved = disk.Path() + "photos/";

    const RecoveryReport report = RecoverInterruptedJobs();
    EXPECT_EQ(report.jobs, 1);
    EXPECT_TRUE(report.missing.empty() && report.unplaced.empty() && report.placed.empty())
        << RecoveryMessage(report);
    EXPECT_EQ(FilesIn(moved), kCycleDone);

    UndoCandidate candidate;
    ASSERT_TRUE(FindUndoableJob(candidate));
    EXPECT_EQ(UndoJob(candidate).renamedBack, 4);
    EXPECT_EQ(FilesIn(moved), kCycleBefore);
}

TEST_F(Recovery, FindsAnExt4FolderMountedElsewhere) { RecoverOnAnotherMount(DiskImage::Kind::Ext4); }

// On a drive that makes its file numbers up at each mount, only the files
// under the job's own temporary names can be known after it was mounted
// again: those are placed, the others are left where they are and said so,
// and nothing is lost.
TEST_F(Recovery, FindsAnExfatFolderMountedElsewhereAndPlacesWhatItCanKnow) {
    DiskImage disk(DiskImage::Kind::Exfat);
    if (!disk.Mounted()) GTEST_SKIP() << "no exFAT file system can be mounted here";
    KilledOnDisk(disk, kCycle, 4);
    ASSERT_TRUE(disk.Mount("elsewhere"));
    const std::string moved = disk.Path() + "photos/";

    const RecoveryReport report = RecoverInterruptedJobs();
    EXPECT_EQ(report.jobs, 1);
    EXPECT_TRUE(report.missing.empty() && report.unplaced.empty()) << RecoveryMessage(report);
    EXPECT_EQ(report.unchecked, 3);
    EXPECT_NE(RecoveryMessage(report).find("3 files of the job are on a drive mounted again since"),
              std::string::npos)
        << RecoveryMessage(report);
    // The parked file of the cycle could take neither name: it has one of its own.
    ASSERT_EQ(report.placed.size(), 1u) << RecoveryMessage(report);
    EXPECT_EQ(report.placed[0], moved + "c0 (recovered)");
    const FileMap files = FilesIn(moved);
    for (const auto& [name, content] : files)
        EXPECT_FALSE(name.size() == 12 && name[8] == '.') << name;
    for (const auto& [oldName, newName] : kCycle) {
        int copies = 0;
        for (const auto& [name, content] : files) copies += content == RenameFixture::ContentOf(oldName);
        EXPECT_EQ(copies, 1) << oldName;
    }
    EXPECT_FALSE(RecoverInterruptedJobs().Said());
}

// A job killed before its first move on a drive that is then plugged in
// again elsewhere, where file numbers are made up anew: recovery must not
// take a cycle that never started for one that is done, nor a row whose
// target is still there for one that replaced it. Otherwise the record claims
// renames that never happened, and undo then moves each file of the cycle to
// another file's name.
TEST_F(Recovery, AJobThatNeverStartedOnADriveMountedElsewhereIsNotTakenForDone) {
    const std::vector<std::pair<std::string, std::string>> target = {{"e", "t"}};
    for (const auto* renames : {&kCycle, &target}) {
        DiskImage disk(DiskImage::Kind::Exfat);
        if (!disk.Mounted()) GTEST_SKIP() << "no exFAT file system can be mounted here";
        std::filesystem::create_directory(disk.Path() + "photos/");
        std::ofstream(disk.Path() + "photos/t") << "theirs";
        KilledOnDisk(disk, *renames, 1);
        ASSERT_TRUE(disk.Mount("elsewhere"));
        const std::string moved = disk.Path() + "photos/";
        const std::string context = renames->front().first + " to " + renames->front().second;

        RecoverInterruptedJobs();
        FileMap files = FilesIn(moved);
        for (const auto& [oldName, newName] : *renames) {
            const std::string content = RenameFixture::ContentOf(oldName);
            EXPECT_TRUE(files[oldName] == content || files[newName] == content)
                << oldName << " " << context;
        }
        UndoCandidate candidate;
        if (FindUndoableJob(candidate)) {
            EXPECT_EQ(UndoJob(candidate).notRenamedBack, 0) << context;
        }
        files = FilesIn(moved);
        for (const auto& [oldName, newName] : *renames) {
            EXPECT_EQ(files[oldName], RenameFixture::ContentOf(oldName))
                << oldName << " after undo, " << context;
        }
        std::filesystem::remove_all(state_.Path() + "quorvel");
    }
}

// A folder that is not there: the record waits, the message says what to
// look for, and the next start once it is back finishes the job.
TEST_F(Recovery, AMissingFolderLeavesTheRecordWaiting) {
    DiskImage disk(DiskImage::Kind::Ext4);
    if (!disk.Mounted()) GTEST_SKIP() << "no ext4 file system can be mounted here";
    const std::string folder = KilledOnDisk(disk, kCycle, 3);
    disk.Unmount();

    RecoveryReport report = RecoverInterruptedJobs();
    ASSERT_EQ(report.missing.size(), 1u);
    EXPECT_EQ(report.missing[0].folder, folder);
    EXPECT_EQ(report.missing[0].files.size(), 4u);
    const std::string message = RecoveryMessage(report);
    EXPECT_NE(message.find("The folder " + folder + " could not be found"), std::string::npos)
        << message;
    EXPECT_NE(message.find(folder + report.missing[0].files[0]), std::string::npos);
    UndoCandidate candidate;
    EXPECT_FALSE(FindUndoableJob(candidate));

    ASSERT_TRUE(disk.Mount("back"));
    report = RecoverInterruptedJobs();
    EXPECT_TRUE(report.missing.empty()) << RecoveryMessage(report);
    EXPECT_EQ(FilesIn(disk.Path() + "photos/"), kCycleDone);
    EXPECT_FALSE(RecoverInterruptedJobs().Said());
}

// An undo cut short is finished at the next start, and counts as done.
TEST_F(Recovery, AnInterruptedUndoIsFinishedAndCountsAsDone) {
    RenameFixture fixture;
    fixture.ListRenames(kCycle);
    ASSERT_EQ(RenameJob(fixture.list).Run(), 0);
    KilledBeforeMove(3, [] {
        UndoCandidate candidate;
        if (FindUndoableJob(candidate)) UndoJob(candidate);
    });
    const RecoveryReport report = RecoverInterruptedJobs();
    EXPECT_EQ(report.jobs, 1);
    EXPECT_EQ(fixture.Files(), kCycleBefore);
    UndoCandidate candidate;
    EXPECT_FALSE(FindUndoableJob(candidate)) << "the recovered undo marked the job undone";
}

// Each undo keeps a record of its own without pushing renames out: the last
// ten renames can all be undone, newest first.
TEST_F(Recovery, UndoReachesTenJobsBack) {
    RenameFixture fixture;
    fixture.List("f0");
    for (int i = 0; i < 12; ++i) {
        fixture.list.DeleteAllItems();
        InsertFile(fixture.list, fixture.folder.PathOf("f" + std::to_string(i)));
        fixture.SetNew(0, "f" + std::to_string(i + 1));
        ASSERT_EQ(RenameJob(fixture.list).Run(), 0);
    }
    for (int i = 11; i >= 2; --i) {
        UndoCandidate candidate;
        ASSERT_TRUE(FindUndoableJob(candidate)) << i;
        const UndoResult result = UndoJob(candidate);
        EXPECT_EQ(result.renamedBack, 1) << i;
        EXPECT_EQ(fixture.Files(), (FileMap{{"f" + std::to_string(i), RenameFixture::ContentOf("f0")}}));
    }
    UndoCandidate none;
    EXPECT_FALSE(FindUndoableJob(none));
}

// A job that was undone is no longer one of the renames in effect: after an
// undo and a new job, the ten renames in effect can all be undone.
TEST_F(Recovery, UndoReachesTenJobsBackAfterAnUndoAndANewJob) {
    RenameFixture fixture;
    fixture.List("f0");
    const auto rename = [&](const std::string& from, const std::string& to) {
        fixture.list.DeleteAllItems();
        InsertFile(fixture.list, fixture.folder.PathOf(from));
        fixture.SetNew(0, to);
        ASSERT_EQ(RenameJob(fixture.list).Run(), 0);
    };
    for (int i = 0; i < 10; ++i) rename("f" + std::to_string(i), "f" + std::to_string(i + 1));
    UndoCandidate last;
    ASSERT_TRUE(FindUndoableJob(last));
    EXPECT_EQ(UndoJob(last).renamedBack, 1);
    rename("f9", "g");
    for (int i = 9; i >= 0; --i) {
        UndoCandidate candidate;
        ASSERT_TRUE(FindUndoableJob(candidate)) << i;
        EXPECT_EQ(UndoJob(candidate).renamedBack, 1) << i;
        EXPECT_EQ(fixture.Files(),
                  (FileMap{{"f" + std::to_string(i), RenameFixture::ContentOf("f0")}}));
    }
}

// The job is called finished only once every folder it changed is flushed,
// and the records' folder is flushed into its parent when it is made.
TEST_F(Recovery, FoldersAreFlushedBeforeTheJobIsCalledFinished) {
    RenameFixture fixture;
    fixture.ListRenames({{"a", "b"}, {"c", "d"}});
    std::vector<std::pair<FileOp, std::string>> operations;
    SetFileOpHook([&](FileOp op, const std::string& name) {
        operations.emplace_back(op, name);
        return 0;
    });
    ASSERT_EQ(RenameJob(fixture.list).Run(), 0);
    SetFileOpHook({});
    std::size_t lastMove = 0;
    std::size_t folderFlush = 0;
    std::size_t finishedWrite = 0;
    std::size_t stateFlushes = 0;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const auto& [op, name] = operations[i];
        if (op == FileOp::MoveNoReplace) lastMove = i;
        if (op == FileOp::Sync && name.empty()) folderFlush = i;
        if (op == FileOp::Write && name.ends_with(".record")) finishedWrite = i;
        if (op == FileOp::Sync && name == state_.Path()) ++stateFlushes;
    }
    EXPECT_LT(lastMove, folderFlush);
    EXPECT_LT(folderFlush, finishedWrite);
    EXPECT_EQ(stateFlushes, 1u) << "the new records' folder is flushed into its parent";
}

// A new name longer than the folder's file system allows fails in the plan.
TEST_F(Recovery, ANameTooLongFailsBeforeAnythingMoves) {
    RenameFixture fixture;
    fixture.ListRenames({{"a", std::string(256, 'n')}, {"b", std::string(255, 'n')}});
    const Plan plan = PlanList(fixture.list);
    EXPECT_EQ(plan.rows[0].status, RowPlan::FailsNameTooLong);
    EXPECT_STREQ(RowPlanText(plan.rows[0].status), "fails: name too long");
    EXPECT_EQ(plan.rows[1].status, RowPlan::Renames);
}

// Without a record nothing starts unless asked to.
TEST_F(Recovery, AJobWithoutARecordIsRefusedUntilAllowed) {
    std::ofstream(state_.PathOf("quorvel")) << "a file where the records' folder would be";
    RenameFixture fixture;
    fixture.ListRenames({{"a", "b"}});
    RenameJob job(fixture.list);
    EXPECT_EQ(job.BeginRecord(), ENOTDIR);
    EXPECT_EQ(NoRecordQuestion(ENOTDIR),
              "Quorvel cannot keep a record of this job: Not a directory. Without it the job "
              "cannot be recovered after a crash or undone. Rename anyway?");
    EXPECT_EQ(fixture.Files(), (FileMap{{"a", RenameFixture::ContentOf("a")}}));
}

// A stop between units leaves every file under its old or its new name, and
// the record finished, so that undo takes the renamed ones back.
TEST_F(Recovery, AStoppedJobEndsBetweenUnitsAndCanBeUndone) {
    RenameFixture fixture;
    fixture.ListRenames(kCycle);
    std::atomic<bool> stop{false};
    RenameJobOptions options;
    options.progress = [&](std::size_t, std::size_t) { stop = true; };
    {
        // The job holds its folder until it ends.
        RenameJob job(fixture.list, options);
        ASSERT_EQ(job.BeginRecord(), 0);
        const JobOutcome& outcome = job.Execute(&stop);
        EXPECT_TRUE(outcome.stopped);
        // The cycle was in progress: it was completed.
        EXPECT_EQ(outcome.Renamed(), 3);
        EXPECT_EQ(outcome.rows[3].outcome, RowOutcome::NotRun);
        EXPECT_EQ(OutcomeText(job.GetPlan(), outcome, 3), "not renamed: the job was stopped");
    }
    EXPECT_FALSE(RecoverInterruptedJobs().Said());
    UndoCandidate candidate;
    ASSERT_TRUE(FindUndoableJob(candidate));
    EXPECT_EQ(UndoJob(candidate).renamedBack, 3);
    EXPECT_EQ(fixture.Files(), kCycleBefore);
}

// Where neither the new name nor the old one is free, the file gets a
// visible name of its own, never overwriting anything.
TEST_F(Recovery, AFileThatCanTakeNeitherNameGetsANameOfItsOwn) {
    RenameFixture fixture;
    fixture.ListRenames({{"photo.jpg", "holiday.jpg"}});
    KilledBeforeMove(2, [&] { RenameJob(fixture.list).Run(); });
    fixture.Create("photo.jpg", "a new photo");
    fixture.Create("holiday.jpg", "another photo");
    const RecoveryReport report = RecoverInterruptedJobs();
    ASSERT_EQ(report.placed.size(), 1u) << RecoveryMessage(report);
    EXPECT_EQ(report.placed[0], fixture.folder.Path() + "holiday (recovered).jpg");
    EXPECT_EQ(fixture.Files(), (FileMap{{"photo.jpg", "a new photo"},
                                        {"holiday.jpg", "another photo"},
                                        {"holiday (recovered).jpg",
                                         RenameFixture::ContentOf("photo.jpg")}}));
    EXPECT_EQ(RecoverInterruptedJobs().jobs, 0);
}

// A confirmed target that a crash left moved aside, whose name another file
// took before the recovery: its row's file goes back to its old name, and the
// target, no longer to be destroyed, gets a visible name of its own.
TEST_F(Recovery, ATargetMovedAsideWhoseNameWasTakenGetsANameOfItsOwn) {
    RenameFixture fixture;
    fixture.ListRenames({{"photo.jpg", "holiday.jpg"}});
    fixture.Create("holiday.jpg", "their photo");
    // Moves: the row's file to its temporary name, the target aside, then
    // the row's file to the target's name.
    KilledBeforeMove(3, [&] { RenameJob(fixture.list).Run(); });
    fixture.Create("holiday.jpg", "a photo saved since");
    const RecoveryReport report = RecoverInterruptedJobs();
    EXPECT_EQ(fixture.Files(), (FileMap{{"photo.jpg", RenameFixture::ContentOf("photo.jpg")},
                                        {"holiday.jpg", "a photo saved since"},
                                        {"holiday (recovered).jpg", "their photo"}}));
    ASSERT_EQ(report.placed.size(), 1u) << RecoveryMessage(report);
    EXPECT_EQ(report.placed[0], fixture.folder.Path() + "holiday (recovered).jpg");
    EXPECT_FALSE(RecoverInterruptedJobs().Said()) << "the record is finished";
}

// A file of a cycle that could take neither its new nor its old name, and
// got a name of its own, is taken back by undo too: its old name is free again
// once the rest of the cycle is undone.
TEST_F(Recovery, UndoTakesBackAFileGivenANameOfItsOwn) {
    RenameFixture fixture;
    fixture.ListRenames({{"c2", "c0"}, {"c0", "c1"}, {"c1", "c2"}});
    // Moves: c2 parked, c1 to its temporary name and on to c2, then c0's
    // first move fails; c2's file finds its old name taken by c1's.
    int moves = 0;
    SetFileOpHook([&](FileOp op, const std::string&) {
        return op == FileOp::MoveNoReplace && ++moves == 4 ? EIO : 0;
    });
    RenameJob(fixture.list).Run();
    SetFileOpHook({});
    ASSERT_EQ(fixture.Files().count("c0 (recovered)"), 1u);

    UndoCandidate candidate;
    ASSERT_TRUE(FindUndoableJob(candidate));
    const UndoResult result = UndoJob(candidate);
    EXPECT_EQ(result.notRenamedBack, 0);
    EXPECT_EQ(fixture.Files(), (FileMap{{"c0", RenameFixture::ContentOf("c0")},
                                        {"c1", RenameFixture::ContentOf("c1")},
                                        {"c2", RenameFixture::ContentOf("c2")}}));
}

TEST(RecoveredName, KeepsTheExtensionAndTheLimit) {
    EXPECT_EQ(RecoveredName("photo.jpg", 1), "photo (recovered).jpg");
    EXPECT_EQ(RecoveredName("photo.jpg", 2), "photo (recovered 2).jpg");
    EXPECT_EQ(RecoveredName("README", 1), "README (recovered)");
    EXPECT_EQ(RecoveredName(".profile", 1), ".profile (recovered)");
    EXPECT_EQ(RecoveredName(std::string(300, 'x') + ".txt", 1, 255).size(), 255u);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The job record (any name round-trips, a torn record is read as far as it is
// whole), undo across processes, and a running job left alone by recovery.
#include "rename/job_record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rename/job_recovery.h"
#include "rename/rename_fixture.h"
#include "rename/rename_job.h"

namespace {

using FileMap = std::map<std::string, std::string>;

// Each test gets a state folder of its own.
class JobRecordTest : public ::testing::Test, public RenameFixture {
protected:
    void SetUp() override { setenv("XDG_STATE_HOME", state_.Path().c_str(), 1); }
    void TearDown() override { SetFileOpHook({}); }

    // Plans and runs a job over the listed rows; returns its failures.
    int RunJob() {
        RenameJob job(list);
        return job.Run();
    }
    // Lists the folder's files afresh with new names: a later job.
    void Relist(const std::vector<std::pair<std::string, std::string>>& renames) {
        list.DeleteAllItems();
        for (const auto& [oldName, newName] : renames) {
            InsertFile(list, folder.PathOf(oldName));
            SetNew(list.GetItemCount() - 1, newName);
        }
    }
    UndoResult Undo() {
        UndoCandidate candidate;
        EXPECT_TRUE(FindUndoableJob(candidate));
        return UndoJob(candidate);
    }

    TempFolder state_;
};

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A plan of two rows made by hand: one renames, one destroys a target.
void MakePlan(Plan& plan, const std::string& oldName, const std::string& newName) {
    PlanFolder& folder = plan.folders.emplace_back();
    folder.path = "/a b/%/\xff/";
    folder.usable = true;
    folder.place = {"fsid:0000abcd:00001234", "/x y/%/", false};
    folder.device = 7;
    folder.inode = 99;
    plan.folders.push_back({"/f/", false, {}, 0, 0});
    for (int i = 0; i < 3; ++i) {
        PlanRow& row = plan.rows.emplace_back();
        row.folder = 0;
        row.inode = 42 + static_cast<std::uint64_t>(i);
        row.temporaryName.Draw();
    }
    plan.rows[0].oldName = plan.Keep(oldName);
    plan.rows[0].newName = plan.Keep(newName);
    plan.rows[0].status = RowPlan::Renames;
    plan.rows[0].makeWritable = true;
    plan.rows[1].oldName = plan.Keep("%-");
    plan.rows[1].newName = plan.Keep("%41");
    plan.rows[1].status = RowPlan::DestroysExisting;
    plan.rows[1].target = 0;
    plan.rows[2].folder = 1;
    plan.rows[2].oldName = plan.Keep("a");
    plan.rows[2].newName = plan.Keep("../b");
    plan.rows[2].status = RowPlan::FailsInvalidName;
    plan.targets.push_back({plan.Keep("%41"), 4, 5, {}});
    plan.targets[0].asideName.Draw();
    plan.order = {1, 0};
}

TEST_F(JobRecordTest, AnyNameRoundTrips) {
    std::string every;
    for (int c = 1; c < 256; ++c) every += static_cast<char>(c == '/' ? 'x' : c);
    Plan plan;
    MakePlan(plan, every, "new\nline");
    JobRecord record;
    ASSERT_EQ(record.Begin(plan), 0);
    record.NoteTemporaryName(0, "otherxyz.tmp");
    JobOutcome outcome;
    outcome.rows = {{RowOutcome::Renamed}, {RowOutcome::Failed}, {RowOutcome::Failed}};
    record.Finish(plan, outcome);

    RecordedJob read;
    std::string damage;
    ASSERT_EQ(ReadJobRecord(record.Path(), read, &damage), 0) << damage;
    EXPECT_EQ(read.plan.rows[0].temporaryName.view(), "otherxyz.tmp");
    read.plan.rows[0].temporaryName = plan.rows[0].temporaryName;
    EXPECT_TRUE(read.plan == plan);
    EXPECT_EQ(read.plan.rows[0].oldName, every);
    EXPECT_TRUE(read.WasRenamed(0));
    EXPECT_FALSE(read.WasRenamed(1));
    EXPECT_TRUE(read.finished && !read.undone);
}

TEST_F(JobRecordTest, ATornRecordIsDamagedUnlessOnlyItsAddedLinesAreTorn) {
    ListRenames({{"a", "b"}, {"b", "c"}, {"x", "t"}});
    Create("t", "theirs");
    ASSERT_EQ(RunJob(), 0);
    const std::string text = ReadAll(ListJobRecords().back());
    RecordedJob whole;
    ASSERT_TRUE(ParseJobRecord(text, whole));
    const std::size_t planEnd = text.find('\n', text.find("\nplan ") + 1) + 1;
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        RecordedJob torn;
        std::string damage;
        const bool read = ParseJobRecord(text.substr(0, cut), torn, &damage);
        EXPECT_EQ(read, cut >= planEnd) << cut;
        if (!read) {
            EXPECT_FALSE(damage.empty()) << cut;
            continue;
        }
        EXPECT_TRUE(torn.plan == whole.plan) << cut;
        // Finished only when the last line is whole.
        EXPECT_EQ(torn.finished, cut == text.size()) << cut;
    }
}

TEST_F(JobRecordTest, ATornEndIsRecoveredAndMarkedFinished) {
    ListRenames({{"a", "b"}, {"b", "a"}, {"c", "d"}});
    ASSERT_EQ(RunJob(), 0);
    const std::string path = ListJobRecords().back();
    const std::string text = ReadAll(path);
    // The record as if the process died while writing its outcome.
    const std::size_t finished = text.find("finished");
    ASSERT_NE(finished, std::string::npos);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, finished + 12);
    const RecoveryReport report = RecoverInterruptedJobs();
    EXPECT_EQ(report.jobs, 1);
    EXPECT_EQ(report.movedOn + report.movedBack, 0);
    RecordedJob data;
    ASSERT_EQ(ReadJobRecord(path, data), 0);
    EXPECT_TRUE(data.finished);
    EXPECT_EQ(data.Renamed(), 3);
    EXPECT_EQ(RecoverInterruptedJobs().jobs, 0);
}

TEST_F(JobRecordTest, RecoveryMessages) {
    RecoveryReport report;
    report.jobs = 1;
    report.movedOn = 2;
    EXPECT_EQ(RecoveryMessage(report),
              "The last rename job was interrupted. 2 files were moved on to their new names and "
              "0 back to their old names.");
    report.movedOn = 1;
    report.movedBack = 1;
    report.unplaced = {"/d/qkzvhwpa.mzt"};
    EXPECT_EQ(RecoveryMessage(report),
              "The last rename job was interrupted. 1 file was moved on to its new name and 1 "
              "back to its old name.\nThis file could not be placed and is still where it "
              "is:\n/d/qkzvhwpa.mzt");
    report.unplaced.push_back("/d/ajdkeiwq.pqo");
    EXPECT_NE(RecoveryMessage(report).find("\nThese files could not be placed and are still where "
                                           "they are:\n/d/qkzvhwpa.mzt\n/d/ajdkeiwq.pqo"),
              std::string::npos)
        << RecoveryMessage(report);
}

TEST_F(JobRecordTest, AChainAndACycleAreUndoneAfterARestart) {
    ListRenames({{"a", "b"}, {"b", "c"}, {"x", "y"}, {"y", "x"}, {"p", "t"}});
    Create("t", "theirs");
    {
        RenameJob job(list);
        ASSERT_EQ(job.ExistingTargets(), 1);
        ASSERT_EQ(job.Run(), 0);
    }
    // A new process knows the job only from its record.
    UndoCandidate candidate;
    ASSERT_TRUE(FindUndoableJob(candidate));
    EXPECT_EQ(UndoQuestion(candidate),
              "Undo the last rename of 5 files?\nThe 1 existing file it replaced cannot be "
              "brought back.");
    const UndoResult result = UndoJob(candidate);
    EXPECT_EQ(result.renamedBack, 5);
    EXPECT_EQ(result.notRenamedBack, 0);
    EXPECT_EQ(Files(), (FileMap{{"a", ContentOf("a")},
                                {"b", ContentOf("b")},
                                {"x", ContentOf("x")},
                                {"y", ContentOf("y")},
                                {"p", ContentOf("p")}}));
    EXPECT_FALSE(FindUndoableJob(candidate));
}

TEST_F(JobRecordTest, UndoSkipsWhatChangedSinceAndDestroysNothing) {
    ListRenames({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}});
    ASSERT_EQ(RunJob(), 0);
    std::filesystem::rename(folder.PathOf("A"), folder.PathOf("renamed by hand"));
    std::filesystem::remove(folder.PathOf("B"));
    Create("c", "a new file under the old name");
    const UndoResult result = Undo();
    EXPECT_EQ(result.renamedBack, 1);
    EXPECT_EQ(result.notRenamedBack, 3);
    EXPECT_EQ(UndoSomeFailed(result.notRenamedBack),
              "Undo done, 3 files could not be renamed back.");
    EXPECT_EQ(Files(), (FileMap{{"renamed by hand", ContentOf("a")},
                                {"c", "a new file under the old name"},
                                {"C", ContentOf("c")},
                                {"d", ContentOf("d")}}));
}

TEST_F(JobRecordTest, UndoWalksBackThreeJobs) {
    ListRenames({{"f", "g"}});
    ASSERT_EQ(RunJob(), 0);
    Relist({{"g", "h"}});
    ASSERT_EQ(RunJob(), 0);
    Relist({{"h", "i"}});
    ASSERT_EQ(RunJob(), 0);
    for (const char* expected : {"h", "g", "f"}) {
        EXPECT_EQ(Undo().renamedBack, 1);
        EXPECT_EQ(Files(), (FileMap{{expected, ContentOf("f")}}));
    }
    UndoCandidate none;
    EXPECT_FALSE(FindUndoableJob(none));
}

TEST_F(JobRecordTest, OnlyTheLastTenRecordsAreKept) {
    List("f0");
    for (int i = 0; i < 12; ++i) {
        Relist({{"f" + std::to_string(i), "f" + std::to_string(i + 1)}});
        ASSERT_EQ(RunJob(), 0);
    }
    EXPECT_EQ(ListJobRecords().size(), kKeptJobRecords);
}

// A job over `list` run by a child process that stops before its `move`-th
// move until it is let go.
class PausedJob {
public:
    PausedJob(CListCtrl& list, int move) {
        if (pipe(toChild_) != 0 || pipe(toParent_) != 0) return;
        child_ = fork();
        if (child_ != 0) return;
        int moves = 0;
        SetFileOpHook([&](FileOp op, const std::string&) {
            if (op == FileOp::MoveNoReplace && ++moves == move) {
                char c = 'x';
                if (write(toParent_[1], &c, 1) != 1 || read(toChild_[0], &c, 1) != 1) _exit(3);
            }
            return 0;
        });
        _exit(RenameJob(list).Run() == 0 ? 0 : 1);
    }
    ~PausedJob() {
        for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]})
            if (fd >= 0) close(fd);
    }
    // Whether the job reached the move it stops before.
    bool Stopped() {
        char c = 0;
        return child_ > 0 && read(toParent_[0], &c, 1) == 1;
    }
    // Lets the job go on; returns its exit status (-1: it did not end).
    int Finish() {
        char c = 'x';
        int status = 0;
        if (write(toChild_[1], &c, 1) != 1 || waitpid(child_, &status, 0) != child_) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
    pid_t child_ = -1;
};

TEST_F(JobRecordTest, ARunningJobIsLeftAlone) {
    ListRenames({{"a", "b"}, {"c", "d"}});
    // The job stops after its first move until recovery has looked for
    // interrupted jobs.
    PausedJob job(list, 2);
    ASSERT_TRUE(job.Stopped());
    const RecoveryReport report = RecoverInterruptedJobs();
    EXPECT_EQ(report.jobs, 0);
    EXPECT_EQ(job.Finish(), 0);
    EXPECT_EQ(Files(), (FileMap{{"b", ContentOf("a")}, {"d", ContentOf("c")}}));
}

// A second job over a folder in which another job is running never takes the
// first one's files away from their temporary names: the first could then
// place them nowhere, and they would keep names made from random letters.
TEST_F(JobRecordTest, ASecondJobLeavesTheFilesOfARunningOneAlone) {
    ListRenames({{"c2", "c0"}, {"c0", "c1"}, {"c1", "c2"}});
    // The cycle waits with two of its files under temporary names.
    PausedJob first(list, 3);
    ASSERT_TRUE(first.Stopped());
    // The second job: every file of the folder gets a prefix.
    list.DeleteAllItems();
    for (const auto& [name, content] : Files()) {
        InsertFile(list, folder.PathOf(name));
        SetNew(list.GetItemCount() - 1, "x_" + name);
    }
    RenameJob(list).Run();
    first.Finish();
    RecoverInterruptedJobs();
    for (const auto& [name, content] : Files()) {
        const std::string bare = name.starts_with("x_") ? name.substr(2) : name;
        EXPECT_FALSE(bare.size() == 12 && bare[8] == '.') << name << ": " << content;
    }
}

// Records of the first format: a finished one is left alone until it is
// dropped in turn; an unfinished one cannot be read, and is set aside.
TEST_F(JobRecordTest, RecordsOfTheFirstFormat) {
    const std::string folder = JobRecordFolder();
    std::filesystem::create_directories(folder);
    const std::string finished = folder + "job-00000000000000000001-1.record";
    std::ofstream(finished) << "quorvel-job 1 rename\nrow /d/ a bcdefghi.jkl b 1 2\nplan 1 0\n"
                               "outcome 0 renamed\nfinished\n";
    EXPECT_FALSE(RecoverInterruptedJobs().Said());
    EXPECT_TRUE(std::filesystem::exists(finished));
    UndoCandidate candidate;
    EXPECT_FALSE(FindUndoableJob(candidate));

    const std::string unfinished = folder + "job-00000000000000000002-1.record";
    std::ofstream(unfinished) << "quorvel-job 1 rename\nrow /d/ a bcdefghi.jkl b 1 2\nplan 1 0\n";
    const RecoveryReport report = RecoverInterruptedJobs();
    ASSERT_EQ(report.damaged.size(), 1u);
    EXPECT_EQ(report.damaged[0], folder + "damaged/job-00000000000000000002-1.record");

    // Ten new jobs later, the old finished record is gone.
    List("f0");
    for (int i = 0; i < 10; ++i) {
        Relist({{"f" + std::to_string(i), "f" + std::to_string(i + 1)}});
        ASSERT_EQ(RunJob(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(finished));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "rename/rename_fixture.h"

namespace {

using FileMap = std::map<std::string, std::string>;

// Deriving from both classes lets each TEST_F body call ListRenames, Files and Old directly on its
// own fresh folder and list.
class RenameJobTest : public ::testing::Test, public RenameFixture {
protected:
    // Plans and runs the job; returns the failures.
    int Run(int expectedTargets = 0) {
        RenameJob job(list);
        // expectedTargets defaults to 0, so tests without existing targets also check that none is
        // counted.
        EXPECT_EQ(job.ExistingTargets(), expectedTargets);
        return job.Run();
    }
};

// Each case's rows form chains or cycles over listed files only. The first two cases are the same
// chain listed forward and backward, so row order must not matter.
TEST_F(RenameJobTest, ChainsCyclesAndRotationsCompleteWithoutWarning) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> renames;
    };
    const std::vector<Case> cases = {
        {{{"a", "b"}, {"b", "c"}, {"c", "d"}}},
        {{{"c", "d"}, {"b", "c"}, {"a", "b"}}},
        {{{"a", "b"}, {"b", "a"}}},
        {{{"a", "b"}, {"b", "c"}, {"c", "a"}}},
        {{{"x", "y"}, {"p", "q"}, {"y", "x"}, {"q", "p"}}},
        {{{"f0", "f1"},
          {"f1", "f2"},
          {"f2", "f3"},
          {"f3", "f4"},
          {"f4", "f5"},
          {"f5", "f6"},
          {"f6", "f7"},
          {"f7", "f8"},
          {"f8", "f9"},
          {"f9", "f0"}}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh fixture, so files from one case never meet another.
        RenameFixture fixture;
        fixture.ListRenames(c.renames);
        RenameJob job(fixture.list);
        EXPECT_EQ(job.ExistingTargets(), 0);
        EXPECT_EQ(job.Run(), 0);
        FileMap expected;
        // The expected map holds only new names. In a chain a→b→c→d, for instance, "a" must no
        // longer exist.
        for (const auto& [oldName, newName] : c.renames) expected[newName] = ContentOf(oldName);
        EXPECT_EQ(fixture.Files(), expected)
            << c.renames.front().first << "->" << c.renames.front().second;
        // After a successful rename, each row's Old cell shows its new name.
        for (std::size_t row = 0; row < c.renames.size(); ++row)
            EXPECT_EQ(fixture.Old(static_cast<int>(row)), c.renames[row].second);
    }
}

TEST_F(RenameJobTest, OneTargetOneFile) {
    // "a" gets "same" and "b" fails because the name is already taken. "c" keeps its name, so "d"
    // cannot take it. That gives 2 failures, rows 1 and 3.
    ListRenames({{"a", "same"}, {"b", "same"}, {"c", "c"}, {"d", "c"}});
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Files(), (FileMap{{"same", ContentOf("a")},
                                {"b", ContentOf("b")},
                                {"c", ContentOf("c")},
                                {"d", ContentOf("d")}}));
    EXPECT_EQ(Old(1), "b");
    EXPECT_EQ(Old(3), "d");
}

TEST_F(RenameJobTest, ARowKeepingItsNameKeepsTheTarget) {
    // "keep" stays listed under its own name, so row 0 cannot replace it.
    ListRenames({{"a", "keep"}, {"keep", "keep"}});
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Files(), (FileMap{{"a", ContentOf("a")}, {"keep", ContentOf("keep")}}));
}

TEST_F(RenameJobTest, ANewNameEqualToTheOldOneTouchesNothing) {
    ListRenames({{"a.txt", "a.txt"}});
    const auto before = std::filesystem::last_write_time(folder.PathOf("a.txt"));
    EXPECT_EQ(Run(), 0);
    // An unchanged name must not touch the file, so its write time stays exactly as before.
    EXPECT_EQ(std::filesystem::last_write_time(folder.PathOf("a.txt")), before);
}

TEST_F(RenameJobTest, NamesStayInsideTheFolder) {
    folder.Folder("a");
    ListRenames(
        {{"n1", ""}, {"n2", "."}, {"n3", ".."}, {"n4", "a/b"}, {"n5", std::string("x\0y", 3)}});
    // All five names fail. Six entries remain: the five files and folder "a". An empty "a" shows
    // "a/b" did not move into the subfolder.
    EXPECT_EQ(Run(), 5);
    EXPECT_EQ(Files().size(), 6u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.PathOf("a")));
    EXPECT_EQ(Content("n4"), ContentOf("n4"));
}

TEST_F(RenameJobTest, ExistingTargetsAreDestroyedOnlyAsCounted) {
    ListRenames({{"a", "t1"}, {"b", "t2"}, {"c", "dir"}});
    Create("t1", "old t1");
    Create("t2", "old t2");
    // "t2" is read-only yet still replaced below. The folder "dir" is not counted as a target, so
    // Run(2) counts two targets and only row "c" fails.
    chmod(folder.PathOf("t2").c_str(), 0444);
    folder.Folder("dir");
    EXPECT_EQ(Run(2), 1);
    EXPECT_EQ(Files(), (FileMap{{"t1", ContentOf("a")},
                                {"t2", ContentOf("b")},
                                {"c", ContentOf("c")},
                                {"dir", "<dir>"}}));
}

TEST_F(RenameJobTest, ALinkAtTheTargetIsRemovedNeverWrittenThrough) {
    TempFolder outside;
    outside.File("precious", "keep me");
    ListRenames({{"a", "link"}});
    folder.Link(outside.PathOf("precious"), "link");
    // The link is counted as a target and replaced by a regular file, and the file it pointed to
    // keeps its content.
    EXPECT_EQ(Run(1), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(folder.PathOf("link")));
    EXPECT_EQ(Content("link"), ContentOf("a"));
    EXPECT_EQ(ReadFile(outside.PathOf("precious")), "keep me");
}

TEST_F(RenameJobTest, AHardLinkedTargetIsRemovedWithoutZeroing) {
    TempFolder other;
    other.File("twin", "shared content");
    ListRenames({{"a", "target"}});
    // "target" and "twin" share one inode, so zeroing it would change "twin" too. The expectations
    // rule that out.
    ASSERT_EQ(link(other.PathOf("twin").c_str(), folder.PathOf("target").c_str()), 0);
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(Content("target"), ContentOf("a"));
    EXPECT_EQ(ReadFile(other.PathOf("twin")), "shared content");
}

TEST_F(RenameJobTest, ATargetThatChangedAfterTheCountStays) {
    ListRenames({{"a", "t"}});
    Create("t", "counted");
    RenameJob job(list);
    EXPECT_EQ(job.ExistingTargets(), 1);
    // A new file takes the name (and might take the freed inode number).
    std::filesystem::remove(folder.PathOf("t"));
    Create("t", "arrived later");
    EXPECT_EQ(job.Run(), 1);
    EXPECT_EQ(Files(), (FileMap{{"a", ContentOf("a")}, {"t", "arrived later"}}));
}

TEST_F(RenameJobTest, VanishedAndUnreadableSources) {
    ListRenames({{"gone", "x"}, {"a", "b"}});
    // "gone" disappears after listing. Its row fails and keeps its Old cell, while row "a" still
    // renames.
    std::filesystem::remove(folder.PathOf("gone"));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Old(0), "gone");
    EXPECT_EQ(Files(), (FileMap{{"b", ContentOf("a")}}));
}

TEST_F(RenameJobTest, AReadOnlySourceIsRenamedAndMadeWritable) {
    ListRenames({{"ro", "rw"}});
    chmod(folder.PathOf("ro").c_str(), 0444);
    EXPECT_EQ(Run(), 0);
    struct stat info {};
    ASSERT_EQ(stat(folder.PathOf("rw").c_str(), &info), 0);
    // The renamed file ends with the owner's write bit set.
    EXPECT_TRUE(info.st_mode & S_IWUSR);
}

TEST_F(RenameJobTest, ATakenTemporaryNameIsDrawnAgain) {
    // Seeding with 7 and drawing RandomFileName(8, 3) gives the name the test expects the job's
    // first draw to produce after the same seed. A bystander holds that name, so the job must draw
    // again and leave the bystander alone.
    SeedRandomFileNames(7);
    const std::string first = RandomFileName(8, 3);
    SeedRandomFileNames(7);
    ListRenames({{"a", "b"}});
    Create(first, "bystander");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Files(), (FileMap{{"b", ContentOf("a")}, {first, "bystander"}}));
}

TEST(RandomFileName, HasEightAndThreeLowercaseLetters) {
    for (int i = 0; i < 200; ++i) {
        const std::string name = RandomFileName(0, 0);
        ASSERT_EQ(name.size(), 12u);
        EXPECT_EQ(name[8], '.');
        for (std::size_t k = 0; k < name.size(); ++k) {
            if (k != 8) {
                EXPECT_TRUE(name[k] >= 'a' && name[k] <= 'z') << name;
            }
        }
    }
    // Arguments (0, 0) still give the 12-character shape, while (2, 1) gives 2 + 1 + 1 = 4
    // characters.
    EXPECT_EQ(RandomFileName(2, 1).size(), 4u);
}

TEST(WipeFile, ZeroesAndRemovesOnlyWhatIsThere) {
    TempFolder folder;
    // Wiping a file that does not exist counts as success.
    EXPECT_TRUE(WipeFile(folder.PathOf("none"), 1));
    folder.File("f", "data");
    EXPECT_TRUE(WipeFile(folder.PathOf("f"), 3));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("f")));
}

TEST(RenameFile, OverwritesOnlyWhenAllowed) {
    TempFolder folder;
    folder.File("a", "new");
    folder.File("b", "old");
    // Without overwrite, an existing "b" stops the rename and stays intact. A rename onto itself
    // succeeds. Once "a" has moved away, a further rename of "a" fails.
    EXPECT_FALSE(RenameFile(folder.PathOf("a"), folder.PathOf("b"), false));
    EXPECT_EQ(RenameFixture::ReadFile(folder.PathOf("b")), "old");
    EXPECT_TRUE(RenameFile(folder.PathOf("a"), folder.PathOf("a"), false));
    EXPECT_TRUE(RenameFile(folder.PathOf("a"), folder.PathOf("b"), true));
    EXPECT_EQ(RenameFixture::ReadFile(folder.PathOf("b")), "new");
    EXPECT_FALSE(RenameFile(folder.PathOf("a"), folder.PathOf("c"), true));
}

TEST(MoveNoReplace, NeverReplacesEvenWithoutTheFlag) {
    TempFolder folder;
    folder.File("a", "a");
    folder.File("b", "b");
    // The checks run with the no-replace flag honoured and again with it refused through EINVAL.
    // Moving a to c and back restores "a" for the next round.
    for (bool flagRefused : {false, true}) {
        SetFileOpHook([&](FileOp op, const std::string&) {
            return flagRefused && op == FileOp::MoveNoReplace ? EINVAL : 0;
        });
        EXPECT_EQ(MoveNoReplace(folder.PathOf("a"), folder.PathOf("b")), EEXIST);
        EXPECT_EQ(RenameFixture::ReadFile(folder.PathOf("b")), "b");
        EXPECT_EQ(MoveNoReplace(folder.PathOf("a"), folder.PathOf("c")), 0);
        EXPECT_EQ(MoveNoReplace(folder.PathOf("c"), folder.PathOf("a")), 0);
    }
    // Without links either: the status check right before a plain rename.
    SetFileOpHook([](FileOp op, const std::string&) {
        return op == FileOp::MoveNoReplace ? EINVAL : op == FileOp::Link ? EPERM : 0;
    });
    EXPECT_EQ(MoveNoReplace(folder.PathOf("a"), folder.PathOf("b")), EEXIST);
    EXPECT_EQ(MoveNoReplace(folder.PathOf("a"), folder.PathOf("c")), 0);
    SetFileOpHook({});
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf("c")));
    // After the last move, only "c" holds the file.
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("a")));
}

TEST_F(RenameJobTest, WorksWhereTheFileSystemRefusesTheFlag) {
    // A swap cycle and an existing target, "d", together must still work when every MoveNoReplace
    // is refused.
    ListRenames({{"a", "b"}, {"b", "a"}, {"c", "d"}});
    Create("d", "theirs");
    SetFileOpHook(
        [](FileOp op, const std::string&) { return op == FileOp::MoveNoReplace ? EINVAL : 0; });
    EXPECT_EQ(Run(1), 0);
    SetFileOpHook({});
    EXPECT_EQ(Files(),
              (FileMap{{"a", ContentOf("b")}, {"b", ContentOf("a")}, {"d", ContentOf("c")}}));
}

}  // namespace

namespace {

// A row whose expansion failed keeps its file where it is, whatever its New
// cell says, and its name stays taken for the other rows.
TEST(RenameJobTagErrors, RowsWhoseTagsFailedKeepTheirFiles) {
    RenameFixture fixture;
    fixture.ListRenames({{"a.jpg", "${error}.jpg"}, {"b.jpg", "a.jpg"}, {"c.jpg", "d.jpg"}});
    RenameJobOptions options;
    // tagFailedRows follows list order, so only row 0 is marked.
    options.tagFailedRows = {true, false, false};
    RenameJob job(fixture.list, options);
    const std::vector<PlanRow>& plan = job.GetPlan().rows;
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].status, RowPlan::FailsTagError);
    EXPECT_STREQ(RowPlanText(plan[0].status), "fails: a tag could not be evaluated");
    EXPECT_TRUE(RowPlanFails(plan[0].status));
    // Row 1 wants "a.jpg", which row 0 keeps because its tag failed, so row 1 fails too. Only row
    // 2 renames, which gives the 2 failures below.
    EXPECT_EQ(plan[1].status, RowPlan::FailsNameStaysTaken);
    EXPECT_EQ(plan[2].status, RowPlan::Renames);
    EXPECT_EQ(job.Run(), 2);
    EXPECT_EQ(fixture.Files(),
              (std::map<std::string, std::string>{{"a.jpg", RenameFixture::ContentOf("a.jpg")},
                                                  {"b.jpg", RenameFixture::ContentOf("b.jpg")},
                                                  {"d.jpg", RenameFixture::ContentOf("c.jpg")}}));
    EXPECT_EQ(fixture.Old(0), "a.jpg");
}

// A name the preview left empty (nothing but full stops and blanks) fails.
TEST(RenameJobTagErrors, AnEmptyNameFails) {
    RenameFixture fixture;
    fixture.ListRenames({{"a.txt", ""}});
    RenameJob job(fixture.list);
    // An empty New cell is planned as an invalid name and leaves the file as it was.
    EXPECT_EQ(job.GetPlan().rows[0].status, RowPlan::FailsInvalidName);
    EXPECT_EQ(job.Run(), 1);
    EXPECT_EQ(fixture.Files(),
              (std::map<std::string, std::string>{{"a.txt", RenameFixture::ContentOf("a.txt")}}));
}

}  // namespace

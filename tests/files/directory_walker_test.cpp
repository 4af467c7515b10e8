// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/directory_walker.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

using Paths = std::vector<std::string>;

class DirectoryWalkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {"a.txt", "B.doc", "readme", ".hidden", "c.TXT", "z.txt.bak",
                                 "sub1/x.txt", "sub1/deep/y.txt", "sub2/w.txt"})
            tree_.File(file);
        tree_.Folder("...");
        // A link whose target is sub1. It is reported among the folders, but its x.txt never
        // appears in a recursive file walk.
        tree_.Link(tree_.PathOf("sub1"), "linkToSub1");
        // A link to the tree itself. A walker that entered it would never finish.
        tree_.Link(".", "loop");
    }

    // What a walk of the tree reports, as paths relative to it.
    Paths Walk(WalkMode mode, const std::string& pattern = "-all",
               const std::string& query = "-all") {
        Paths reported;
        // The handler runs once per reported path and appends that path to the local vector, which
        // it captures by reference.
        CDirectoryWalker walker([&](const std::string& path) { reported.push_back(path); },
                                tree_.Path(), pattern, query);
        walker.Walk(mode);
        // Reported paths are absolute. Erasing the tree's prefix, which ends in a separator, turns
        // "<tree>/sub1/x.txt" into "sub1/x.txt".
        for (std::string& path : reported) path.erase(0, tree_.Path().size());
        return reported;
    }

    TempFolder tree_;
};

// Names sort without regard to case (a.txt, B.doc, c.TXT). Files of subfolders fall between
// top-level names by full path, and folders carry a trailing slash. The folder named three dots
// appears in no mode's list.
TEST_F(DirectoryWalkerTest, FourModesDepthFirstInNameOrder) {
    EXPECT_EQ(Walk(FilesHere),
              (Paths{".hidden", "a.txt", "B.doc", "c.TXT", "readme", "z.txt.bak"}));
    // sub1/deep/y.txt comes before sub1/x.txt because "deep" sorts before "x.txt". Nothing is
    // listed through linkToSub1 or loop.
    EXPECT_EQ(Walk(FilesRecursive),
              (Paths{".hidden", "a.txt", "B.doc", "c.TXT", "readme", "sub1/deep/y.txt",
                     "sub1/x.txt", "sub2/w.txt", "z.txt.bak"}));
    // Links to folders are folders, reported but never entered: the loop ends.
    EXPECT_EQ(Walk(FoldersHere), (Paths{"linkToSub1/", "loop/", "sub1/", "sub2/"}));
    // A folder's subfolders follow it directly, so sub1/deep/ comes between sub1/ and sub2/.
    EXPECT_EQ(Walk(FoldersRecursive),
              (Paths{"linkToSub1/", "loop/", "sub1/", "sub1/deep/", "sub2/"}));
}

// sub2 holds one file, so two walks by one walker report it twice. The first walk leaves nothing
// behind that stops the second.
TEST_F(DirectoryWalkerTest, WalksAgainOnEveryCall) {
    Paths reported;
    CDirectoryWalker walker([&](const std::string& path) { reported.push_back(path); },
                            tree_.PathOf("sub2"), "", "");
    walker.Walk(FilesHere);
    walker.Walk(FilesHere);
    EXPECT_EQ(reported.size(), 2u);
    // A directory given without a trailing separator is stored with one.
    EXPECT_EQ(walker.Directory(), tree_.PathOf("sub2/"));
}

TEST_F(DirectoryWalkerTest, PatternsSelectExtensions) {
    // Tokens are trimmed, compared without case, and empty ones are skipped. "-?" selects the file
    // without an extension, readme, while .hidden and z.txt.bak stay out.
    EXPECT_EQ(Walk(FilesHere, "TXT, Doc ,txt,, -?"), (Paths{"a.txt", "B.doc", "c.TXT", "readme"}));
    // The part after the leading dot of .hidden counts as its extension.
    EXPECT_EQ(Walk(FilesHere, "hidden"), (Paths{".hidden"}));
    // The -all keyword in any case and a pattern of only blanks both report all six top-level
    // files.
    EXPECT_EQ(Walk(FilesHere, "-ALL").size(), 6u);
    EXPECT_EQ(Walk(FilesHere, " \t ").size(), 6u);
}

TEST_F(DirectoryWalkerTest, ListsKeepTokensOnceInFirstOrder) {
    CDirectoryWalker walker([](const std::string&) {}, tree_.Path(), "TXT, Doc ,txt,, -?", "B,a,b");
    // Tokens are lower-cased and kept once, in the order they first appear: TXT gives txt, and the
    // later txt is dropped.
    EXPECT_EQ(walker.Pattern(), (Paths{"txt", "doc", "-?"}));
    EXPECT_EQ(walker.Query(), (Paths{"b", "a"}));
    walker.SetPattern("-all, txt");
    // Next to other tokens, -all is kept as an ordinary token, while alone it empties the list.
    EXPECT_EQ(walker.Pattern(), (Paths{"-all", "txt"}));
    walker.SetPattern(" -All ");
    EXPECT_TRUE(walker.Pattern().empty());
}

TEST_F(DirectoryWalkerTest, QueriesMatchNameFragments) {
    TempFolder folder;
    for (const char* file :
         {"report.doc", "Rep.txt", "re.txt", "pre.doc", "a.b.c", ".profile", "..x"})
        folder.File(file);
    folder.Folder("a.b");
    const auto walk = [&](WalkMode mode, const std::string& query) {
        Paths reported;
        CDirectoryWalker walker(
            [&](const std::string& path) { reported.push_back(path.substr(folder.Path().size())); },
            folder.Path(), "-all", query);
        walker.Walk(mode);
        return reported;
    };
    // Matching ignores case. re.txt is reported although its name is shorter than the query, while
    // pre.doc is not.
    EXPECT_EQ(walk(FilesHere, "rep"), (Paths{"re.txt", "Rep.txt", "report.doc"}));
    // Only the last extension is stripped from a file; a folder keeps its name whole.
    EXPECT_EQ(walk(FilesHere, "a.b"), (Paths{"a.b.c"}));
    EXPECT_EQ(walk(FoldersHere, "a.b"), (Paths{"a.b/"}));
    EXPECT_EQ(walk(FoldersHere, "b.c"), (Paths{}));
    EXPECT_EQ(walk(FilesHere, "profile"), (Paths{".profile"}));
    EXPECT_EQ(walk(FilesHere, "x"), (Paths{}));
    // A blank query reports all seven files. The folder a.b stays out of a file walk.
    EXPECT_EQ(walk(FilesHere, " ").size(), 7u);
}

TEST_F(DirectoryWalkerTest, BadArgumentsRaiseTheirMessages) {
    // Runs the construction and returns the message of the std::invalid_argument it throws, or "no
    // error" if it throws none. Any other exception type escapes and fails the test.
    const auto messageOf = [](auto&& build) -> std::string {
        try {
            build();
        } catch (const std::invalid_argument& error) {
            return error.what();
        }
        return "no error";
    };
    const auto ignore = [](const std::string&) {};
    // An empty std::function counts as no handler.
    EXPECT_EQ(messageOf([&] { CDirectoryWalker({}, tree_.Path(), "", ""); }),
              "Invalid function pointer(handler).");
    EXPECT_EQ(messageOf([&] { CDirectoryWalker(ignore, tree_.PathOf("missing"), "", ""); }),
              "Invalid directory.");
    // A path that names a file gets the same message as a missing one.
    EXPECT_EQ(messageOf([&] { CDirectoryWalker(ignore, tree_.PathOf("a.txt"), "", ""); }),
              "Invalid directory.");
    EXPECT_EQ(messageOf([&] { CDirectoryWalker(ignore, "  ", "", ""); }), "Invalid directory.");
    EXPECT_EQ(messageOf([&] { CDirectoryWalker(ignore, tree_.Path(), "*.txt", ""); }),
              "The szPattern parameter contains invalid characters.");
    // "-?" is accepted in a pattern but refused in a query.
    EXPECT_EQ(messageOf([&] { CDirectoryWalker(ignore, tree_.Path(), "", "-?"); }),
              "The szQuery parameter contains invalid characters.");

    CDirectoryWalker walker(ignore, tree_.Path(), "", "");
    // The tokens before the invalid a/b stay in the list and jpg after it does not.
    EXPECT_EQ(messageOf([&] { walker.SetPattern("txt, doc, a/b, jpg"); }),
              "The szPattern parameter contains invalid characters.");
    EXPECT_EQ(walker.Pattern(), (Paths{"txt", "doc"}));
}

TEST(DirectoryWalkerKeywords, NameTheSystemFolders) {
    const auto ignore = [](const std::string&) {};
    // Keywords are trimmed and matched without case. Each names a fixed folder with a trailing
    // separator.
    EXPECT_EQ(CDirectoryWalker(ignore, "  -Win ", "", "").Directory(), "/usr/");
    EXPECT_EQ(CDirectoryWalker(ignore, "-SYS", "", "").Directory(), "/usr/lib/");
    EXPECT_EQ(CDirectoryWalker(ignore, "-root", "", "").Directory(), "/");
}

// The handler throws on its second call. Walk must catch the exception, since one escaping would
// fail the test, and goes on to all six files.
TEST_F(DirectoryWalkerTest, AFailingReportDoesNotStopTheWalk) {
    Paths reported;
    CDirectoryWalker walker(
        [&](const std::string& path) {
            reported.push_back(path);
            if (reported.size() == 2) throw std::runtime_error("full");
        },
        tree_.Path(), "", "");
    walker.Walk(FilesHere);
    EXPECT_EQ(reported.size(), 6u);
}

// Root passes every permission check, so a test run as root acts as the
// user nobody while it walks.
class ActingAsNobody {
public:
    ActingAsNobody() {
        // For a run that is not root, nothing changes and usable_ keeps its initial value, true.
        if (geteuid() != 0) return;
        const passwd* nobody = getpwnam("nobody");
        // Acts only if the user exists and switching the effective user succeeds.
        acting_ = nobody != nullptr && seteuid(nobody->pw_uid) == 0;
        usable_ = acting_;
    }
    ~ActingAsNobody() {
        if (acting_) {
            // Switches back to root when the scope ends.
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    bool Usable() const { return usable_; }

private:
    bool acting_ = false;
    // Set before the constructor body runs: true for a run that is not root, and false for root
    // until the switch succeeds.
    bool usable_ = geteuid() != 0;
};

TEST_F(DirectoryWalkerTest, AFolderThatCannotBeReadIsReportedAndLeftOut) {
    const std::string locked = tree_.Folder("sub1/locked");
    tree_.File("sub1/locked/inside.txt");
    // Opens the tree's top folder to other users, so nobody can reach sub1.
    chmod(tree_.Path().c_str(), 0755);
    // With mode 0, only root can list the folder.
    chmod(locked.c_str(), 0);
    Paths reported;
    std::vector<std::pair<std::string, int>> unreadable;
    CDirectoryWalker walker([&](const std::string& path) { reported.push_back(path); },
                            tree_.Path(), "-all", "-all");
    walker.SetUnreadableHandler(
        [&](const std::string& folder, int error) { unreadable.emplace_back(folder, error); });
    {
        // The scope ends before the chmod below, so root, not nobody, restores the locked folder's
        // mode.
        const ActingAsNobody nobody;
        if (!nobody.Usable()) GTEST_SKIP() << "root without the user nobody reads every folder";
        walker.Walk(FilesRecursive);
    }
    chmod(locked.c_str(), 0755);
    // The folder path carries its trailing separator, as locked + "inside.txt" below shows.
    EXPECT_EQ(unreadable, (std::vector<std::pair<std::string, int>>{{locked, EACCES}}));
    EXPECT_EQ(reported.size(), 9u);  // every file of the tree, none of the locked folder
    EXPECT_EQ(std::count(reported.begin(), reported.end(), locked + "inside.txt"), 0);
}

// FolderExists takes the path by reference and appends a separator when it lacks one, even when
// nothing exists there.
TEST(FolderExists, AppendsASeparatorAndChecks) {
    TempFolder folder;
    folder.File("file");
    std::string path = folder.Path().substr(0, folder.Path().size() - 1);
    EXPECT_TRUE(FolderExists(path));
    EXPECT_EQ(path, folder.Path());
    std::string file = folder.PathOf("file");
    EXPECT_FALSE(FolderExists(file));
    std::string missing = folder.PathOf("none");
    EXPECT_FALSE(FolderExists(missing));
    EXPECT_EQ(missing, folder.PathOf("none/"));
}

}  // namespace

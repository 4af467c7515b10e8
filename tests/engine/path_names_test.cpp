// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/path_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds one raw input and the four parts the path functions must return for it.
struct PathCase {
    std::string input, fileName, folder, extension, id;
};

// Blanks around the input are trimmed first, and a trailing blank after the extension goes too
// ("a. b " gives "a. b"). Only '/' separates folders, so backslashes stay in the file name. A
// leading dot starts an extension and leaves the id empty, and a trailing dot gives an empty
// extension.
TEST(PathNames, TakeAPathApart) {
    const std::vector<PathCase> cases = {
        {"/home/ann/Music/Track 01.MP3", "Track 01.MP3", "/home/ann/Music/", "MP3", "Track 01"},
        {"archive.tar.gz", "archive.tar.gz", "", "gz", "archive.tar"},
        {"README", "README", "", "", "README"},
        {".profile", ".profile", "", "profile", ""},
        {"name.", "name.", "", "", "name"},
        {"photo .jpg", "photo .jpg", "", "jpg", "photo "},
        // Only the part after the last separator has an extension.
        {"/srv/v1.2/Makefile", "Makefile", "/srv/v1.2/", "", "Makefile"},
        // A backslash is part of a Linux file name.
        {"/tmp/a\\b.txt", "a\\b.txt", "/tmp/", "txt", "a\\b"},
        {"C:\\Music\\x.mp3", "C:\\Music\\x.mp3", "", "mp3", "C:\\Music\\x"},
        {" /tmp/ name.JPG ", "name.JPG", "/tmp/", "JPG", "name"},
        {"/tmp/", "", "/tmp/", "", ""},
        {"", "", "", "", ""},
        {"a. b ", "a. b", "", "b", "a"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(FileNameOfPath(c.input), c.fileName) << c.input;
        EXPECT_EQ(FolderOfPath(c.input), c.folder) << c.input;
        EXPECT_EQ(ExtensionOfFileName(c.input), c.extension) << c.input;
        EXPECT_EQ(IdOfFileName(c.input), c.id) << c.input;
    }
}

// ProgramFolderOfPath cuts at the last '/'. A path with no '/' comes back whole, and a file in the
// root gives an empty string.
TEST(ProgramFolder, CutsBeforeTheLastSeparator) {
    EXPECT_EQ(ProgramFolderOfPath("/usr/bin/quorvel"), "/usr/bin");
    EXPECT_EQ(ProgramFolderOfPath("quorvel"), "quorvel");
    EXPECT_EQ(ProgramFolderOfPath("/quorvel"), "");
    EXPECT_EQ(ProgramFolderOfPath("/opt/a\\b/quorvel"), "/opt/a\\b");
}

// Trailing '.' and ' ' are stripped in any mix until another byte is met. Tab and newline end the
// stripping, and a name made only of dots and blanks becomes empty.
TEST(WithoutTrailingDotsAndBlanks, KeepsANameAsTheFileSystemWould) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"README.", "README"},
        {"a. . .", "a"},
        {"photo.jpg", "photo.jpg"},
        {".profile", ".profile"},
        {" x ", " x"},
        {"...", ""},
        {". .", ""},
        {"", ""},
        {"a.\t", "a.\t"},
        {"日本.", "日本"},
        {"x\n.", "x\n"},
    };
    for (const auto& [name, kept] : cases)
        EXPECT_EQ(WithoutTrailingDotsAndBlanks(name), kept) << name;
}

// Reads the location of the running test binary, so it depends on the build layout. The folder is
// absolute and has no trailing '/'.
TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_NE(folder.back(), '/');
    // The test binary lives in the build tree's tests folder.
    EXPECT_TRUE(folder.ends_with("/tests")) << folder;
}

}  // namespace

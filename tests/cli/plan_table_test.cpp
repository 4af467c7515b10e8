// SPDX-License-Identifier: GPL-3.0-or-later
// The plan table for people: names as a terminal shows them, columns fitted
// to its width, and long names shortened in the middle.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "cli/column_widths.h"
#include "cli/plan_output.h"
#include "cli/terminal_size.h"
#include "cli/terminal_text.h"

namespace {

using Widths = std::vector<std::size_t>;

const std::string kCjk = "\xe5\x8c\x97\xe4\xba\xac\xe4\xb8\x8a\xe6\xb5\xb7";  // 4 wide characters
const std::string kAcute = "e\xcc\x81";  // e and a combining acute accent
const std::string kEllipsis = "\xe2\x80\xa6";

TEST(TerminalText, EscapesAndColumns) {
    struct Case {
        std::string name;
        std::string shown;
        std::size_t columns;
        bool asItIs = false;
    };
    const std::vector<Case> cases = {
        {"photo.jpg", "photo.jpg", 9, true},
        {"", "", 0, true},
        {kCjk + ".jpg", kCjk + ".jpg", 12},
        {"caf" + kAcute, "caf" + kAcute, 4},
        {"caf\xe9", "caf\\xe9", 7},           // not UTF-8
        {"a\\b\n\t", "a\\\\b\\n\\t", 8},      // backslash and controls
        {"\x1b[31mred", "\\x1b[31mred", 11},  // no colour reaches the terminal
        {"\xc2\x9b"
         "2J",
         "\\u009b2J", 8},  // nor an 8-bit control sequence
        {"abc\xe2\x80\xae"
         "gpj.exe",
         "abc\\u202egpj.exe", 16},                    // nor a turn of direction
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", 2},  // an emoji is wide
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapedForTerminal(c.name), c.shown) << c.name;
        EXPECT_EQ(TerminalColumns(c.name), c.columns) << c.name;
        EXPECT_EQ(ShownAsItIs(c.name), c.asItIs) << c.name;
    }
}

TEST(TerminalText, ShortenedInTheMiddle) {
    struct Case {
        std::string name;
        std::size_t columns;
        std::string shown;
        std::size_t shownColumns;
    };
    const std::string acutes = kAcute + kAcute + kAcute + kAcute + kAcute;
    const std::vector<Case> cases = {
        {"abcdefghij", 10, "abcdefghij", 10},  // fits
        {"abcdefghij", 5, "ab" + kEllipsis + "ij", 5},
        {"abcdefghij", 6, "abc" + kEllipsis + "ij", 6},  // the start gets the larger half
        // A wide character that would cross the half goes to the end's share.
        {kCjk + kCjk, 7, "\xe5\x8c\x97" + kEllipsis + "\xe4\xb8\x8a\xe6\xb5\xb7", 7},
        {acutes, 3, kAcute + kEllipsis + kAcute, 3},                // marks stay with their letters
        {"\xe9\xe9\xe9\xe9", 9, "\\xe9" + kEllipsis + "\\xe9", 9},  // escapes stay whole
        {"\xe9\xe9\xe9\xe9", 8, "\\xe9" + kEllipsis, 5},
        {"abcdefghij", 1, kEllipsis, 1},
        {"abcdefghij", 0, "", 0},
    };
    for (const Case& c : cases) {
        const ShownText shown = ShortenedForTerminal(c.name, c.columns);
        EXPECT_EQ(shown.text, c.shown) << c.name << " in " << c.columns;
        EXPECT_EQ(shown.columns, c.shownColumns) << c.name << " in " << c.columns;
    }
    const std::string veryLong = std::string(5000, 'a') + "-" + std::string(5000, 'z') + ".txt";
    const ShownText shown = ShortenedForTerminal(veryLong, 21);
    EXPECT_EQ(shown.text, std::string(10, 'a') + kEllipsis + std::string(6, 'z') + ".txt");
    EXPECT_EQ(shown.columns, 21u);
}

TEST(ColumnWidths, NarrowColumnsKeepTheirWidthAndWideOnesShare) {
    struct Case {
        Widths natural;
        std::size_t available;
        Widths fitted;
    };
    const std::vector<Case> cases = {
        {{8, 20, 30}, 58, {8, 20, 30}},    // everything fits
        {{8, 100, 50}, 60, {8, 26, 26}},   // the narrow one keeps its width
        {{8, 100, 20}, 60, {8, 32, 20}},   // so does one within the share
        {{50, 50, 50}, 31, {11, 10, 10}},  // the odd column to the leftmost
        {{30, 30, 30}, 10, {8, 8, 8}},     // not below the narrowest width
        {{5, 30, 30}, 10, {5, 8, 8}},      // unless a column needs less
        {{30, 30, 30}, 0, {8, 8, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittedWidths(c.natural, c.available, 8), c.fitted) << c.available;
}

TEST(TerminalSize, TheTerminalThenColumnsThenEighty) {
    struct Case {
        bool terminal;
        unsigned reported;
        const char* columns;
        std::size_t width;
    };
    const std::vector<Case> cases = {
        {false, 120, "100", 0},  // a pipe or a file: no limit
        {true, 120, "100", 120}, {true, 0, "100", 100}, {true, 0, nullptr, 80},
        {true, 0, "", 80},       {true, 0, "0", 80},    {true, 0, "wide", 80},
        {true, 0, "100x", 80},   {true, 0, "-100", 80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChosenTableWidth(c.terminal, c.reported, c.columns), c.width)
            << c.terminal << " " << c.reported << " " << (c.columns ? c.columns : "unset");
    }
}

class PlanTableTest : public ::testing::Test {
protected:
    void Add(std::string folder, std::string oldName, std::string newName,
             RowPlan status = RowPlan::Renames) {
        // The rows view these strings: keep them in place.
        texts_.push_back(std::move(folder));
        texts_.push_back(std::move(oldName));
        texts_.push_back(std::move(newName));
        const std::size_t at = texts_.size() - 3;
        plan_.push_back({texts_[at], texts_[at + 1], texts_[at + 2], status});
    }
    std::vector<std::string> Lines(std::size_t width) const {
        std::istringstream text(PlanTable(plan_, width));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // The columns a line takes: its text is printable already, so only the
    // width of its characters counts (a backslash here is one column).
    static std::size_t LineColumns(const std::string& line) {
        std::size_t columns = 0;
        for (std::size_t at = 0; at < line.size(); ++at) {
            if (line[at] == '\\') {
                ++columns;
            } else {
                const std::size_t end = line.find('\\', at);
                const std::string part = line.substr(at, end - at);
                columns += TerminalColumns(part);
                at = end == std::string::npos ? line.size() : end - 1;
            }
        }
        return columns;
    }

    std::deque<std::string> texts_;
    std::vector<PlannedRow> plan_;
};

TEST_F(PlanTableTest, WithoutALimitEveryNameIsWholeAndColumnsLineUp) {
    const std::string longName(200, 'n');
    Add("/photos/", longName + ".JPG", "Photo-0.jpg");
    Add("/photos/", kCjk + ".jpg", "Photo-1.jpg");
    Add("/photos/", "caf" + kAcute + ".png", "Photo-2.png", RowPlan::FailsDuplicate);
    Add("/photos/", "caf\xe9.txt", "caf\xe9.txt", RowPlan::KeepsName);
    const std::vector<std::string> lines = Lines(0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Photo-0.jpg  " + longName + ".JPG  /photos/  renames");
    EXPECT_EQ(lines[2], "Photo-1.jpg  " + kCjk + ".jpg" + std::string(204 - 12 + 2, ' ') +
                            "/photos/  renames");
    EXPECT_EQ(lines[3], "Photo-2.png  caf" + kAcute + ".png" + std::string(204 - 8 + 2, ' ') +
                            "/photos/  fails: another row has this name");
    EXPECT_EQ(lines[4], "caf\\xe9.txt  caf\\xe9.txt" + std::string(204 - 11 + 2, ' ') +
                            "/photos/  keeps its name");
    EXPECT_EQ(lines[0].substr(0, 13), "New name     ");
}

TEST_F(PlanTableTest, OnATerminalLinesFitItsWidth) {
    const std::string folder = "/home/someone/Pictures/2024 summer holiday by the sea/";
    Add(folder, std::string(150, 'a') + "-" + std::string(150, 'z') + ".JPG", "Photo-0.jpg");
    Add(folder, kCjk + kCjk + kCjk + kCjk + ".jpg", "Photo-1.jpg");
    Add(folder, "caf\xe9 " + std::string(80, 'x') + ".txt", "Photo-2.txt");
    Add(folder, "short.txt", "Photo-3.txt");
    for (const std::size_t width : {80u, 120u, 60u}) {
        const std::vector<std::string> lines = Lines(width);
        ASSERT_EQ(lines.size(), 5u);
        for (const std::string& line : lines)
            EXPECT_LE(LineColumns(line), width) << width << ": " << line;
        EXPECT_EQ(lines[0].substr(0, 8), "New name");
        EXPECT_NE(lines[1].find("Photo-0.jpg  aaaaa"), std::string::npos) << lines[1];
        EXPECT_NE(lines[1].find(kEllipsis + "zzz"), std::string::npos) << lines[1];
        EXPECT_NE(lines[2].find(kEllipsis), std::string::npos) << lines[2];
        EXPECT_NE(lines[3].find("caf\\xe9 x"), std::string::npos) << lines[3];
        EXPECT_NE(lines[4].find("short.txt "), std::string::npos) << lines[4];
        // The status column starts at one column on every line.
        const std::size_t status = LineColumns(lines[0].substr(0, lines[0].find("Status")));
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(LineColumns(lines[i].substr(0, lines[i].rfind("  ") + 2)), status) << i;
    }
}

TEST_F(PlanTableTest, AVeryNarrowTerminalKeepsColumnsReadable) {
    Add("/a/long/folder/name/", "a-long-old-name.txt", "a-long-new-name.txt");
    const std::vector<std::string> lines = Lines(20);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "New name  Old name  Folder    Status");
    EXPECT_EQ(lines[1], "a-lo" + kEllipsis + "txt  a-lo" + kEllipsis + "txt  /a/l" + kEllipsis +
                            "me/  renames");
}

}  // namespace

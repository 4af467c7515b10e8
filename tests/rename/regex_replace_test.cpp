// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing by regular expressions: in a name, and over the New cells of a list.
#include "rename/regex_replace.h"

#include <gtest/gtest.h>

#include "files/file_list.h"
#include "rename/find_replace.h"
#include "support/list_cells.h"

namespace {

using Outcome = RegexReplace::Outcome;
using Names = std::vector<std::string>;

TEST(RegexReplace, ReplacesEveryMatch) {
    struct Case {
        std::string pattern, replacement;
        bool matchCase;
        std::string name, expected;
    };
    // Each case gives the pattern, the replacement, whether letter case must match, the name, and
    // the expected name. In "${1}0" the braces end the group number, so group 1 (here also named
    // y) is followed by a plain 0. "$$" gives one "$", while a lone "$" or "$x" stays as written.
    // For "a*" on "baac", empty matches fall before b, at the end and before c, and "aa" matches
    // once, giving "-b--c-".
    const std::vector<Case> cases = {
        {"(\\d+)", "<$1>", true, "a12b3", "a<12>b<3>"},
        {"^(\\w+)-(\\w+)$", "$2-$1", true, "left-right", "right-left"},
        {"(?<year>\\d{4})-(?<month>\\d\\d)", "${month}.${year}", true, "2024-05 trip",
         "05.2024 trip"},
        {"(?<y>\\d{4})", "${1}0", true, "in 2024", "in 20240"},
        {"(a)", "$10", true, "a", "a0"},  // $1, then a 0
        {"o", "$0$0", true, "foo", "foooo"},
        {"x", "$$1 $ $x", true, "axb", "a$1 $ $xb"},
        {"(a)|(b)", "[$1$2]", true, "ab", "[a][b]"},  // a group not taking part gives nothing
        {"(?J)(?<n>a)|(?<n>b)", "<${n}>", true, "ab", "<a><b>"},
        // Letter case: ignored by Unicode's rules unless matched.
        {"jpg$", "jpeg", false, "Photo.JPG", "Photo.jpeg"},
        {"JPG", "jpeg", true, "photo.jpg", "photo.jpg"},
        {"é", "e", false, "CAFÉ É", "CAFe e"},
        {"\\w+", "w", true, "héllo wörld", "w w"},
        // Empty matches move on by a character, never looping.
        {"x*", "-", true, "abc", "-a-b-c-"},
        {"a*", "-", true, "baac", "-b--c-"},
        {"x*", "-", true, "é€", "-é-€-"},
        {"^", "new-", true, "name", "new-name"},
        {"$", ".bak", true, "name", "name.bak"},
        {"\\s+", "", true, "a  b \t c", "abc"},
        // Invalid UTF-8: the stray bytes match nothing and stay as they are.
        {"\\.txt$", ".md", true, "caf\xE9.txt", "caf\xE9.md"},
        {".", "-", true, "a\xFF\xC3z", "-\xFF\xC3-"},
        {"x*", "-", true, "\xFF", "-\xFF-"},
    };
    for (const Case& c : cases) {
        // Pattern errors and replacement errors both surface through Error(), so every case here
        // must build without error before Apply is trusted.
        const RegexReplace regex(c.pattern, c.replacement, c.matchCase);
        ASSERT_EQ(regex.Error(), "") << c.pattern;
        std::string name = c.name;
        const Outcome outcome = regex.Apply(name, kCellLimit);
        EXPECT_EQ(name, c.expected) << c.pattern << " on " << c.name;
        // The expected outcome comes from whether the name changed. A case that matches nothing,
        // such as the case-matched "JPG" against "photo.jpg", must report Unchanged rather than
        // Replaced.
        EXPECT_EQ(outcome, name == c.name ? Outcome::Unchanged : Outcome::Replaced) << c.pattern;
    }
}

TEST(RegexReplace, BadPatternsAndReplacementsSayWhy) {
    struct Case {
        std::string pattern, replacement, error;
    };
    // Pattern errors give the offset where parsing stopped: 4 for "(abc" is just past its last
    // character. Replacement errors quote the faulty reference, including an empty name, an
    // unterminated "${", and a group number far beyond any group.
    const std::vector<Case> cases = {
        {"(abc", "",
         "The regular expression is not valid: missing closing parenthesis at offset 4."},
        {"a{2,1}", "",
         "The regular expression is not valid: numbers out of order in {} quantifier at offset "
         "5."},
        {"[a-", "",
         "The regular expression is not valid: missing terminating ] for character class at "
         "offset 3."},
        {"ab\\C", "",
         "The regular expression is not valid: using \\C is disabled by the "
         "application at offset 4."},
        {"\xFF", "",
         "The regular expression is not valid: UTF-8 error: illegal byte (0xfe or 0xff) at offset "
         "0."},
        {"(a)", "$2",
         "The replacement refers to \"$2\", but the regular expression has no such group."},
        {"(a)", "${name}",
         "The replacement refers to \"${name}\", but the regular expression has no such group."},
        {"(a)", "${99999999999}",
         "The replacement refers to \"${99999999999}\", but the regular expression has no such "
         "group."},
        {"(a)", "${}",
         "The replacement refers to \"${}\", but the regular expression has no such group."},
        {"(a)", "x${1", "The replacement's \"${\" has no closing \"}\"."},
    };
    for (const Case& c : cases) {
        const RegexReplace regex(c.pattern, c.replacement, true);
        EXPECT_EQ(regex.Error(), c.error) << c.pattern << " " << c.replacement;
        std::string name = "abc";
        // Even with an error set, Apply may still be called and must leave the name alone and
        // report Unchanged, so callers need not check Error() first.
        EXPECT_EQ(regex.Apply(name, kCellLimit), Outcome::Unchanged);
        EXPECT_EQ(name, "abc");
    }
}

// "(.)" to "$1$1" doubles each character, so the six-byte "abcdef" becomes twelve bytes. A limit
// of 11 rejects it and keeps the old name, while 12 accepts it, so a result exactly as long as the
// limit fits.
TEST(RegexReplace, ANameThatWouldNotFitIsLeftAsItWas) {
    const RegexReplace regex("(.)", "$1$1", true);
    std::string name = "abcdef";
    EXPECT_EQ(regex.Apply(name, 11), Outcome::TooLong);
    EXPECT_EQ(name, "abcdef");
    EXPECT_EQ(regex.Apply(name, 12), Outcome::Replaced);
    EXPECT_EQ(name, "aabbccddeeff");
}

// Patterns that backtrack without end give up at the match limit, within
// some milliseconds, and leave the name as it was.
TEST(RegexReplace, ACatastrophicPatternStopsAtTheMatchLimit) {
    // The trailing "!" means the "$" anchor can never match after the run of forty a's, so each
    // nested quantifier tries every way of splitting the run before failing.
    const std::string name = std::string(40, 'a') + "!";
    for (const char* pattern : {"(a+)+$", "(a|aa)+$", "^(\\w+\\s?)*$", "^(a|a?)+$"}) {
        // Each pattern is tried with and without matching letter case, and both modes must hit the
        // limit.
        for (bool matchCase : {true, false}) {
            const RegexReplace regex(pattern, "x", matchCase);
            ASSERT_EQ(regex.Error(), "") << pattern;
            std::string replaced = name;
            EXPECT_EQ(regex.Apply(replaced, kCellLimit), Outcome::TooComplex) << pattern;
            // A name that hit the match limit is left byte for byte as it was, not partly
            // replaced.
            EXPECT_EQ(replaced, name);
        }
    }
}

class FindReplaceTest : public ::testing::Test {
protected:
    // Each row gets the Old file "/f/<row>.old" and the given text in its New cell, so Old cells
    // read "0.old", "1.old" and so on.
    void SetNames(const Names& names) {
        list_.DeleteAllItems();
        for (const std::string& name : names) {
            const int row = list_.GetItemCount();
            InsertFile(list_, "/f/" + std::to_string(row) + ".old");
            list_.SetItemText(row, kNewColumn, name);
        }
    }
    Names NewNames() const { return ColumnTexts(list_, kNewColumn); }

    // The lambda runs once per fixture, so every test starts with the file list's columns already
    // inserted.
    CListCtrl list_ = [] {
        CListCtrl list;
        InsertFileListColumns(list);
        return list;
    }();
};

TEST_F(FindReplaceTest, APatternReplacesInEveryNewCell) {
    SetNames({"IMG_0001.JPG", "img_0002.jpg", "notes.txt"});
    const FindReplaceResult result =
        ReplaceInNewNames(list_, {"^img_(\\d+)\\.jpe?g$", "Photo-$1.jpg", false, true});
    EXPECT_EQ(NewNames(), (Names{"Photo-0001.jpg", "Photo-0002.jpg", "notes.txt"}));
    EXPECT_EQ(FindReplaceWarning(result), "");
    // The Old cells are never touched.
    EXPECT_EQ(list_.GetItemText(0, kOldColumn), "0.old");
}

TEST_F(FindReplaceTest, ABadPatternReplacesNothing) {
    SetNames({"a(b", "c"});
    const FindReplaceResult result = ReplaceInNewNames(list_, {"(", "x", true, true});
    EXPECT_EQ(NewNames(), (Names{"a(b", "c"}));
    // The offset is 1 here because the pattern "(" is one character long.
    EXPECT_EQ(FindReplaceWarning(result),
              "The regular expression is not valid: missing closing parenthesis at offset 1.");
    // As plain text, the same find text is no pattern.
    ReplaceInNewNames(list_, {"(", "x", true, false});
    EXPECT_EQ(NewNames(), (Names{"axb", "c"}));
}

TEST_F(FindReplaceTest, NamesTooLongOrTooComplexAreCountedAndLeft) {
    const Names names = {"short", std::string(3000, 'b'), std::string(40, 'a') + "!"};
    SetNames(names);
    // "short" matches neither alternative and stays as it is. The 3000 b's would double to 6000
    // bytes and count as too long. The forty a's and "!" backtrack on the second alternative and
    // count as too complex. Every cell keeps its text.
    const FindReplaceResult result =
        ReplaceInNewNames(list_, {"^(b+)$|(a+)+$", "$1$1", true, true});
    EXPECT_EQ(NewNames(), names);
    EXPECT_EQ(result.tooLong, 1);
    EXPECT_EQ(result.tooComplex, 1);
    EXPECT_EQ(FindReplaceWarning(result),
              "The regular expression needed too much work on 1 name; it was left as it was.\n"
              "1 name would have become longer than 4095 bytes; it was left as it was.");
}

TEST_F(FindReplaceTest, ManyCatastrophicNamesAreGivenUpOn) {
    const std::string hard = std::string(40, 'a') + "!";
    SetNames(Names(kTooComplexNamesBeforeGivingUp + 5, hard));
    const FindReplaceResult result = ReplaceInNewNames(list_, {"(a+)+$", "x", true, true});
    // The count covers every row, including those past kTooComplexNamesBeforeGivingUp, so the
    // warning's 21 is the full row count.
    EXPECT_EQ(result.tooComplex, kTooComplexNamesBeforeGivingUp + 5);
    EXPECT_EQ(NewNames(), Names(kTooComplexNamesBeforeGivingUp + 5, hard));
    EXPECT_EQ(FindReplaceWarning(result),
              "The regular expression needed too much work on 21 names; they were left as they "
              "were.");
}

TEST_F(FindReplaceTest, PlainTextAsBefore) {
    SetNames({"banana", "Photo.JPG"});
    const FindReplaceResult result = ReplaceInNewNames(list_, {"a", "aa", true, false});
    // Every occurrence is replaced, so "banana" gets three doubled a's.
    EXPECT_EQ(NewNames(), (Names{"baanaanaa", "Photo.JPG"}));
    EXPECT_EQ(FindReplaceWarning(result), "");
    // Special characters of patterns are plain characters here.
    SetNames({"a.b", "axb"});
    // As plain text, "." matches only a real dot, so "axb" keeps its x.
    ReplaceInNewNames(list_, {".", "-", true, false});
    EXPECT_EQ(NewNames(), (Names{"a-b", "axb"}));
}

}  // namespace

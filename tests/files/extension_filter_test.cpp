// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/extension_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_list.h"
#include "support/list_cells.h"

namespace {

// Tokens are lower-cased, kept once, sorted and joined by ", ". Any token with an asterisk, bar,
// colon or tab is dropped, while a leading dot is kept. "-?" sorts before "7z", and z sorts before
// the multi-byte token, consistent with byte order.
TEST(CanonicalFilterText, SortsLowerCasesAndDropsBadTokens) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TXT, jpg, Txt", "jpg, txt"},
        {"txt, -?, 7z", "-?, 7z, txt"},
        {"*.txt, .doc", ".doc"},
        {"  , ,, ", ""},
        {"", ""},
        {"-?", "-?"},
        {"a|b, c:d, e\tf, g", "g"},
        {"\xC3\xA9t\xC3\xA9, Z", "z, \xC3\xA9t\xC3\xA9"},
    };
    for (const auto& [text, canonical] : cases)
        EXPECT_EQ(CanonicalFilterText(text), canonical) << text;
}

// When the text equals the cached canonical text, the set is left as it was ("stale"). When it
// differs, the set is reparsed, and the cache takes the canonical form "txt", not the raw "TXT".
TEST(NormaliseFilter, ParsesOnlyATextThatDiffersFromTheCache) {
    std::string cache = "txt";
    ExtensionSet set{"stale"};
    EXPECT_EQ(NormaliseFilter("txt", cache, set), "txt");
    EXPECT_EQ(set, ExtensionSet{"stale"});
    EXPECT_EQ(NormaliseFilter("TXT", cache, set), "txt");
    EXPECT_EQ(set, ExtensionSet{"txt"});
    EXPECT_EQ(cache, "txt");
}

class ApplyFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Eight rows under /data/. The old-name column holds the bare file name, as OldNames
        // shows.
        InsertFileListColumns(list_);
        for (const char* name :
             {"a.txt", "B.TXT", "c.jpg", "README", "file.", "archive.tar.gz", ".profile", "d.doc"})
            InsertFile(list_, std::string("/data/") + name);
    }
    std::vector<std::string> OldNames() const { return ColumnTexts(list_, kOldColumn); }

    CListCtrl list_;
    FilterState state_;
};

// Rows whose extension is in the filter are removed, and the field is rewritten in canonical form.
// Here that removes a.txt, B.TXT and c.jpg.
TEST_F(ApplyFilterTest, RemovesRowsOfTheListedExtensions) {
    PlainTextField field("TXT, jpg, Txt");
    ApplyFilter(list_, field, state_);
    EXPECT_EQ(field.GetWindowText(), "jpg, txt");
    EXPECT_EQ(OldNames(),
              (std::vector<std::string>{"README", "file.", "archive.tar.gz", ".profile", "d.doc"}));

    // "-?" removes README and "file.", whose empty extension counts as none. "profile" removes
    // .profile. archive.tar.gz stays, since only gz counts, and the rows removed before do not
    // return.
    field.SetWindowText("-?, profile");
    ApplyFilter(list_, field, state_);
    EXPECT_EQ(field.GetWindowText(), "-?, profile");
    EXPECT_EQ(OldNames(), (std::vector<std::string>{"archive.tar.gz", "d.doc"}));
}

// Removing d.doc leaves seven rows. Clearing the field empties the set but restores no row.
TEST_F(ApplyFilterTest, ClearedFilterBringsNothingBack) {
    PlainTextField field("doc");
    ApplyFilter(list_, field, state_);
    EXPECT_EQ(list_.GetItemCount(), 7);
    field.SetWindowText("");
    ApplyFilter(list_, field, state_);
    EXPECT_EQ(list_.GetItemCount(), 7);
    EXPECT_TRUE(state_.set.empty());
}

// The field's blank tokens canonicalise to "", which is written back, and no row is removed.
TEST_F(ApplyFilterTest, AnEmptyFilterRemovesNothingAndLeavesTheFieldAlone) {
    PlainTextField field(" , ");
    ApplyFilter(list_, field, state_);
    EXPECT_EQ(field.GetWindowText(), "");
    EXPECT_EQ(list_.GetItemCount(), 8);
}

TEST_F(ApplyFilterTest, KeepsTheSelectionOnTheSameFile) {
    // After a.txt and B.TXT go, README moves from row 3 to row 1, and the selection follows it.
    list_.SetSelectedRow(3);  // README
    PlainTextField field("txt");
    ApplyFilter(list_, field, state_);
    EXPECT_EQ(list_.GetItemText(list_.GetSelectedRow(), kOldColumn), "README");
}

}  // namespace

namespace {

// The filter ignores the letter case of every language.
TEST(ApplyFilterCase, ExtensionsOfEveryLanguage) {
    // Non-ASCII letters are lower-cased. The Latin, Greek and Cyrillic tokens come out in that
    // order, consistent with sorting by UTF-8 bytes.
    EXPECT_EQ(CanonicalFilterText("ÉPS, Фото, ΨΦ"), "éps, ψφ, фото");
    CListCtrl list;
    InsertFileListColumns(list);
    for (const char* name : {"a.éps", "b.ФОТО", "c.ψφ", "d.txt"})
        InsertFile(list, std::string("/p/") + name);
    PlainTextField field("ÉPS, фото, ΨΦ");
    FilterState state;
    // ФОТО matches фото, so every row but d.txt goes.
    ApplyFilter(list, field, state);
    EXPECT_EQ(ColumnTexts(list, kOldColumn), std::vector<std::string>{"d.txt"});
}

}  // namespace

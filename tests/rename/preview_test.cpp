// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/file_list.h"
#include "rename/background_preview.h"
#include "support/gated_facts.h"
#include "support/list_cells.h"
#include "support/temp_folder.h"

namespace {

// The prototype numbers each row with ${i}, keeps its name without extension with ${id}, and
// lowercases its extension with ${ext;low}, as "a.TXT" becoming "0-a.txt" shows.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        InsertFileListColumns(list_);
        for (const char* name : {"a.TXT", "b.jpg", "c.txt", "d.jpg"})
            InsertFile(list_, std::string("/p/") + name);
    }
    // Each call runs a full pass over the list with the current prototype, filter and filter
    // state.
    void Refresh() { RefreshList({list_, prototype_, filter_, state_}); }
    std::vector<std::string> NewNames() const { return ColumnTexts(list_, kNewColumn); }

    CListCtrl list_;
    PlainTextField prototype_{"${i}-${id}.${ext;low}"};
    PlainTextField filter_;
    FilterState state_;
};

TEST_F(PreviewTest, NumbersTheRowsInListOrder) {
    Refresh();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"0-a.txt", "1-b.jpg", "2-c.txt", "3-d.jpg"}));
    // Every pass starts the counters afresh and follows the rows as they stand.
    list_.SwapItems(3, 2);
    // After rows 2 and 3 swap, the numbers follow the new order, so d.jpg now gets 2 and c.txt
    // gets 3.
    Refresh();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"0-a.txt", "1-b.jpg", "2-d.jpg", "3-c.txt"}));
}

TEST_F(PreviewTest, RowsLeftByTheFilterAreNumberedWithoutGaps) {
    filter_.SetWindowText("JPG");
    // The filter's text is lowercased in its field. The rows matching "jpg" are the ones that go,
    // and the two left are numbered 0 and 1 with no gap.
    Refresh();
    EXPECT_EQ(filter_.GetWindowText(), "jpg");
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"0-a.txt", "1-c.txt"}));
}

TEST_F(PreviewTest, CleansThePrototype) {
    // The characters colon, question mark, star, quote, angle brackets, bar, both slashes and tab
    // each become one blank. Carriage return, line feed and form feed give the three blanks before
    // ${id}.
    prototype_.SetWindowText("a:b?c*d\"e<f>g|h/i\\j\tk\r\n\f${id}");
    Refresh();
    // The cleaned text is written back into the prototype field, not only used for the names.
    EXPECT_EQ(prototype_.GetWindowText(), "a b c d e f g h i j k   ${id}");
    EXPECT_EQ(NewNames().front(), "a b c d e f g h i j k   a");
}

TEST_F(PreviewTest, EmptyListStillCleansThePrototype) {
    list_.DeleteAllItems();
    // With no rows there are no names to make, yet the field is still cleaned.
    prototype_.SetWindowText("x/y");
    Refresh();
    EXPECT_EQ(prototype_.GetWindowText(), "x y");
}

TEST_F(PreviewTest, LiteralAndEmptyPrototypes) {
    prototype_.SetWindowText("same");
    Refresh();
    EXPECT_EQ(NewNames(), std::vector<std::string>(4, "same"));
    prototype_.SetWindowText("");
    Refresh();
    EXPECT_EQ(NewNames(), std::vector<std::string>(4, ""));
    // An unknown tag fills every row's name with "${error}" rather than leaving it empty.
    prototype_.SetWindowText("${nope}");
    Refresh();
    EXPECT_EQ(NewNames(), std::vector<std::string>(4, "${error}"));
}

TEST_F(PreviewTest, ALongResultIsCutToTheCell) {
    // The result keeps its first kCellLimit characters. With 5000 'x's ahead of ${ext}, the
    // extension is cut off.
    prototype_.SetWindowText(std::string(5000, 'x') + "${ext}");
    Refresh();
    EXPECT_EQ(NewNames().front(), std::string(kCellLimit, 'x'));
}

}  // namespace

namespace {

// The trailing full stops and blanks of a new name go, as the file system
// would drop them.
TEST(PreviewNames, NamesAreShownAsTheFileSystemKeepsThem) {
    CListCtrl list;
    InsertFileListColumns(list);
    for (const char* name : {"README", "notes.txt", "a. b", "x..."})
        InsertFile(list, std::string("/p/") + name);
    // Each case pairs a prototype with the expected name per file. Trailing full stops and blanks
    // are dropped, so "..." leaves nothing, and ".${ext}" leaves nothing for a file with no
    // extension.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"${id}.${ext}", {"README", "notes.txt", "a.b", "x"}},
        {"${id}. . .", {"README", "notes", "a", "x"}},
        {"${id} ", {"README", "notes", "a", "x"}},
        {"...", {"", "", "", ""}},
        {".${ext}", {"", ".txt", ".b", ""}},
    };
    for (const auto& [prototype, names] : cases) {
        PreviewNames(list, prototype);
        EXPECT_EQ(ColumnTexts(list, kNewColumn), names) << prototype;
    }
}

TEST(PreviewNames, KnowsWhichRowsATagFailedFor) {
    CListCtrl list;
    InsertFileListColumns(list);
    for (const char* name : {"a.txt", "b.txt", "${error}.txt"})
        InsertFile(list, std::string("/p/") + name);
    // A file actually named "${error}.txt" is not a failure: tagFailed stays false and
    // firstFailedRow stays -1.
    PreviewOutcome outcome = PreviewNames(list, "${id}");
    EXPECT_EQ(outcome.tagFailed, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(outcome.firstFailedRow, -1);

    outcome = PreviewNames(list, "${id}-${exif;make}-${date}");
    // The exif and date tags fail for every row. firstFailedTag names ${exif;make}, the first
    // failing tag in the prototype.
    EXPECT_EQ(outcome.tagFailed, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(outcome.firstFailedRow, 0);
    EXPECT_EQ(outcome.firstFailedTag, "${exif;make}");
    // Row 2 shows each failed tag becoming ${error}. The leading "${error}" there is the file's
    // own name coming through ${id}.
    EXPECT_EQ(list.GetItemText(2, kNewColumn), "${error}-${error}-${error}");
}

TEST(PreviewNames, FileTagsReadTheRowsFiles) {
    TempFolder folder;
    CListCtrl list;
    InsertFileListColumns(list);
    for (const char* name : {"old.txt", "new.txt"}) InsertFile(list, folder.File(name));
    std::filesystem::last_write_time(
        folder.PathOf("old.txt"),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    // gone.txt is listed but never created, so its modification time cannot be read and row 2
    // shows ${error}.
    InsertFile(list, folder.PathOf("gone.txt"));
    DiskFileFacts facts;
    PlainTextField prototype("${mtime;%Y}-${id}."), filter;
    FilterState state;
    PreviewOutcome outcome;
    // The facts pointer lets file tags read real files. The outcome pointer collects which rows
    // had a tag fail.
    RefreshList({list, prototype, filter, state, &facts, &outcome});
    const std::vector<std::string> names = ColumnTexts(list, kNewColumn);
    // The current year is taken from the freshly written file's name, not from the clock.
    const int thisYear = std::stoi(names[1].substr(0, 4));
    EXPECT_EQ(names[0], std::to_string(thisYear - 1) + "-old");
    EXPECT_EQ(names[1], std::to_string(thisYear) + "-new");
    EXPECT_EQ(names[2], "${error}-gone");
    EXPECT_EQ(outcome.tagFailed, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(outcome.firstFailedTag, "${mtime;%Y}");
}

// GatedFacts holds back each file read. Pass lets a given number through, Open lets all through,
// and WaitForAsked blocks until that many reads have been asked for.
class BackgroundPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        InsertFileListColumns(list_);
        for (int i = 0; i < 300; ++i) InsertFile(list_, "/p/f" + std::to_string(i) + ".txt");
    }
    // Patience is how long Refresh may wait for the pass. If it is still filling after that,
    // Refresh returns and the rows fill later.
    void Refresh(const std::string& prototype, std::chrono::milliseconds patience) {
        prototype_.SetWindowText(prototype);
        preview_.Refresh({list_, prototype_, filter_, state_}, patience);
    }
    std::vector<std::string> NewNames() const { return ColumnTexts(list_, kNewColumn); }
    static std::vector<std::string> Expected(const std::string& prefix) {
        std::vector<std::string> names;
        for (int i = 0; i < 300; ++i) names.push_back(prefix + std::to_string(i));
        return names;
    }

    CListCtrl list_;
    PlainTextField prototype_, filter_;
    FilterState state_;
    GatedFacts gate_;
    BackgroundPreview preview_{&gate_};
};

TEST_F(BackgroundPreviewTest, APrototypeThatReadsNoFileIsPreviewedAtOnce) {
    // No tag here reads a file, so even zero patience finishes the pass inside Refresh.
    Refresh("n${i}", std::chrono::milliseconds(0));
    EXPECT_FALSE(preview_.Filling());
    EXPECT_EQ(NewNames(), Expected("n"));
}

TEST_F(BackgroundPreviewTest, RowsFillInAsTheyAreRead) {
    Refresh("n${i}", std::chrono::milliseconds(0));
    Refresh("${mtime;%Y}-${i}", std::chrono::milliseconds(0));
    ASSERT_TRUE(preview_.Filling());
    // The names of the last pass do not stand beside the new ones.
    EXPECT_EQ(NewNames(), std::vector<std::string>(300, ""));

    gate_.Pass(100);
    // Waiting for the 101st request shows the first 100 were answered and the pass is now held at
    // row 100.
    gate_.WaitForAsked(101);
    PreviewProgress progress;
    while (progress.done < 100) progress = preview_.Collect(list_);
    EXPECT_EQ(progress.total, 300u);
    EXPECT_TRUE(progress.filling);
    EXPECT_EQ(list_.GetItemText(99, kNewColumn), "2005-99");
    EXPECT_EQ(list_.GetItemText(100, kNewColumn), "");

    gate_.Open();
    std::vector<std::size_t> seen;
    // Finish lets the pass run to its end, reporting progress through the callback. The last
    // report counts all 300 rows.
    preview_.Finish(list_, [&](const PreviewProgress& now) { seen.push_back(now.done); });
    EXPECT_FALSE(preview_.Filling());
    EXPECT_EQ(NewNames(), Expected("2005-"));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 300u);
    EXPECT_EQ(preview_.Outcome().tagFailed, std::vector<bool>(300, false));
}

TEST_F(BackgroundPreviewTest, ThePatienceOfARefreshCoversAQuickPass) {
    gate_.Open();
    // With the gate open and ample patience, Refresh waits out the whole pass, so nothing is left
    // filling.
    Refresh("${mtime;%Y}-${i}", std::chrono::seconds(60));
    EXPECT_FALSE(preview_.Filling());
    EXPECT_EQ(NewNames(), Expected("2005-"));
}

TEST_F(BackgroundPreviewTest, TheNextRefreshCancelsAPassStillFilling) {
    Refresh("${mtime;%Y}-${i}", std::chrono::milliseconds(0));
    gate_.Pass(10);
    gate_.WaitForAsked(11);
    // Each new Refresh cancels the pass before it. Only the "next-" pass, which reads no file, is
    // left.
    Refresh("${i}-${btime;%Y}", std::chrono::milliseconds(0));
    Refresh("next-${i}", std::chrono::milliseconds(0));
    EXPECT_FALSE(preview_.Filling());
    gate_.Open();
    // Whatever the cancelled passes made never reaches the list.
    preview_.Finish(list_);
    // Neither Finish nor Collect can bring the cancelled passes' names back into the list.
    preview_.Collect(list_);
    EXPECT_EQ(NewNames(), Expected("next-"));
}

TEST_F(BackgroundPreviewTest, FailedTagsAreKnownByRow) {
    gate_.Open();
    Refresh("${btime;%Y}", std::chrono::milliseconds(0));
    preview_.Finish(list_);
    // Under the gate, ${btime;%Y} fails for every row, and the outcome records the failed tag by
    // row.
    EXPECT_EQ(preview_.Outcome().tagFailed, std::vector<bool>(300, true));
    EXPECT_EQ(preview_.Outcome().firstFailedRow, 0);
    EXPECT_EQ(preview_.Outcome().firstFailedTag, "${btime;%Y}");
}

TEST_F(BackgroundPreviewTest, ClearingTheListForgetsWhatWasRead) {
    gate_.Open();
    Refresh("${mtime;%Y}", std::chrono::seconds(60));
    EXPECT_EQ(gate_.forgotten, 0);
    // Emptying the list makes the next Refresh tell the facts to forget once, as the forgotten
    // counter shows.
    list_.DeleteAllItems();
    Refresh("${mtime;%Y}", std::chrono::seconds(60));
    EXPECT_EQ(gate_.forgotten, 1);
}

TEST_F(BackgroundPreviewTest, EndsWhileAPassIsWaitingForAFile) {
    // The preview is held by a unique_ptr so it can be destroyed while its pass is still blocked
    // on the first read.
    auto preview = std::make_unique<BackgroundPreview>(&gate_);
    prototype_.SetWindowText("${mtime;%Y}");
    preview->Refresh({list_, prototype_, filter_, state_}, std::chrono::milliseconds(0));
    gate_.WaitForAsked(1);
    std::thread opener([&] {
        // The read is released only after 50 milliseconds, so reset must wait for it. The test
        // passes by returning rather than hanging.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate_.Open();
    });
    preview.reset();  // cancels, and waits for the file being read
    opener.join();
}

}  // namespace

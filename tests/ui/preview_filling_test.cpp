// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of file tags in the real window: names from photos made by
// Debian's tools, and a preview that fills in the background, cancelled by
// the next edit and finished before Rename.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <filesystem>
#include <thread>

#include "files/file_list.h"
#include "support/dialog_answers.h"
#include "support/gated_facts.h"
#include "support/list_cells.h"
#include "support/open_main_window.h"
#include "support/settings_folders.h"
#include "support/temp_folder.h"
#include "support/test_media.h"
#include "ui/main_dlg.h"
#include "ui/preview_filler.h"

namespace {

using Names = std::vector<std::string>;

// Fixture members are destroyed in reverse order of declaration, so dialog_ and app_ are torn down
// before gate_, and settings_ goes last, after everything that may have written to it.
class PreviewFillingTest : public ::testing::Test {
protected:
    // The assert in SetUp keeps the test body from running on a window that did not open.
    void SetUp() override { ASSERT_TRUE(OpenMainWindow(app_, dialog_)); }
    // A pass still waiting at the gate ends before the window does.
    void TearDown() override { gate_.Open(); }

    // Does what typing a new pattern does: the prototype text changes and the list preview is
    // rebuilt. With the gate in use, this is the step that starts a filling pass.
    void Refresh(const std::string& prototype) {
        dialog_.Prototype().SetWindowText(prototype);
        dialog_.RefreshList();
    }
    // One text per row, in row order, taken from the new-name column.
    Names NewNames() { return ColumnTexts(dialog_.List(), kNewColumn); }
    // findChild gives nullptr while the list widget has no QProgressBar child, which is why tests
    // check for nullptr before they use the bar.
    QProgressBar* Bar() { return dialog_.ListWidget().findChild<QProgressBar*>(); }
    void AddFiles(int count) {
        // Numbering from 1000 gives four-digit names up to 9000 files, so text order equals
        // creation order: 300 files run from f1000.txt to f1299.txt.
        for (int i = 0; i < count; ++i) folder_.File("f" + std::to_string(1000 + i) + ".txt");
        dialog_.AddFolder(folder_.Path());
    }
    // Numbered("plain-", 3) gives plain-0, plain-1, plain-2, the names ${i} produces when it
    // counts from 0.
    static Names Numbered(const std::string& prefix, int count) {
        Names names;
        for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
        return names;
    }

    SettingsFolders settings_;
    TempFolder folder_;
    DialogAnswers answers_;
    GatedFacts gate_;  // outlives the window's worker
    CRenamerApp app_;
    CMainDlg dialog_;
};

TEST_F(PreviewFillingTest, PhotoTagsGiveTheNamesOfTheCommandLine) {
    // The photos are made out of name order. The expected rows put IMG_1 (ISO 100) before IMG_2,
    // so the list is in name order, not creation order.
    ASSERT_TRUE(MakePhoto(folder_.PathOf("IMG_2.JPG"), {"-Make=Brand X", "-ISO=400"}));
    ASSERT_TRUE(MakePhoto(folder_.PathOf("IMG_1.JPG"), {"-Make=Brand Y", "-ISO=100"}));
    ASSERT_TRUE(MakePhoto(folder_.PathOf("IMG_3.JPG"), {}));
    dialog_.AddFolder(folder_.Path());
    // The index part yields 01, 02, 03 in the expected names. The tagless third photo still takes
    // 03, because a failed tag only replaces its own part with ${error}.
    Refresh("${exif;make;up} ISO${exif;iso} ${i;w2;1}.${ext;low}");
    // Reading the names before the pass is finished would race the filling pass.
    dialog_.Preview().Finish();
    EXPECT_EQ(NewNames(), (Names{"BRAND Y ISO100 01.jpg", "BRAND X ISO400 02.jpg",
                                 "${error} ISO${error} 03.jpg"}));
    // tagFailed holds one flag per row in list order, and only the tagless photo is marked.
    EXPECT_EQ(dialog_.Preview().Outcome().tagFailed, (std::vector<bool>{false, false, true}));
}

TEST_F(PreviewFillingTest, FillsInWithAProgressBarAndTheNextEditCancels) {
    AddFiles(300);
    // While the gate supplies the facts, rows fill only as far as the test lets them through.
    dialog_.Preview().UseFacts(&gate_);
    Refresh("${mtime;%Y}-${i}");
    ASSERT_TRUE(dialog_.Preview().Filling());
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(dialog_.ListWidget().viewport()->cursor().shape(), Qt::BusyCursor);
    // No row has passed the gate yet, so all 300 new-name cells are still empty.
    EXPECT_EQ(NewNames(), Names(300, ""));

    // The window stays responsive while the rows come in.
    gate_.Pass(120);
    // QTRY keeps the event loop turning for up to 10 s, so progress queued from the worker reaches
    // the bar. After 120 rows are passed the bar shows 120 of 300.
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->value(), 120, 10000);
    EXPECT_EQ(Bar()->maximum(), 300);
    // Row 119 is the last row let through; row 120 is the first one still held.
    EXPECT_EQ(dialog_.List().GetItemText(119, kNewColumn), "2005-119");
    EXPECT_EQ(dialog_.List().GetItemText(120, kNewColumn), "");

    // A new pattern during the fill cancels it: the pass stops, the bar hides and the busy cursor
    // goes.
    Refresh("plain-${i}");
    EXPECT_FALSE(dialog_.Preview().Filling());
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_NE(dialog_.ListWidget().viewport()->cursor().shape(), Qt::BusyCursor);
    // Opening the gate now must not let the cancelled pass write its year names over the plain
    // ones. The 200 ms wait gives any late results time to arrive before the check.
    gate_.Open();
    QTest::qWait(200);
    EXPECT_EQ(NewNames(), Numbered("plain-", 300));
}

TEST_F(PreviewFillingTest, RenameFirstFinishesThePreview) {
    AddFiles(50);
    dialog_.Preview().UseFacts(&gate_);
    Refresh("${mtime;%Y}-${i}");
    ASSERT_TRUE(dialog_.Preview().Filling());
    // The gate opens from another thread 300 ms after F8 starts on this one. The files are
    // expected under the filled year names, so the rename must have waited for the pass instead of
    // using the empty cells.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gate_.Open();
    });
    // Answers are used in order: yes to the confirmation, then OK to the result box.
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    QTest::keyClick(&dialog_, Qt::Key_F8);
    opener.join();
    // Exactly two boxes appear: the question and the result.
    ASSERT_EQ(answers_.Boxes().size(), 2u);
    EXPECT_EQ(answers_.Boxes()[1].text, "Job done, all files were renamed successfully.");
    for (const std::string& name : Numbered("2005-", 50))
        EXPECT_TRUE(std::filesystem::exists(folder_.PathOf(name))) << name;
    EXPECT_FALSE(Bar()->isVisible());
}

// Neither text file carries EXIF data, so the date tag fails on both rows. The rename then skips
// both files and its result box counts them.
TEST_F(PreviewFillingTest, RowsWhoseTagsFailKeepTheirFiles) {
    folder_.File("report.txt");
    folder_.File("notes.txt");
    dialog_.AddFolder(folder_.Path());
    Refresh("${id}-${exif;date;%Y}");
    dialog_.Preview().Finish();
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    QTest::keyClick(&dialog_, Qt::Key_F8);
    ASSERT_EQ(answers_.Boxes().size(), 2u);
    EXPECT_EQ(answers_.Boxes()[1].text,
              "Job done, some files could not be renamed.\n"
              "2 of 2 files could not be renamed; the marked rows say why.");
    EXPECT_TRUE(std::filesystem::exists(folder_.PathOf("report.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder_.PathOf("notes.txt")));
}

}  // namespace

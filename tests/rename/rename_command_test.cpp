// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QWidget>

#include "rename/rename_fixture.h"
#include "support/dialog_answers.h"

namespace {

using FileMap = std::map<std::string, std::string>;

class RenameCommandTest : public ::testing::Test, public RenameFixture {
protected:
    // prototype_ starts with one history entry and the typed text "New-${i}". filter_ starts with
    // the typed text "jpg" and an empty history, which the count checks rely on.
    void SetUp() override {
        prototype_.AddString("${id}.${ext}");
        prototype_.SetWindowText("New-${i}");
        filter_.SetWindowText("jpg");
    }
    void Rename() {
        RenameCommand command{list, prototype_, filter_, nullptr};
        OnRename(command);
    }
    // Boxes are compared in the order they were shown: first their number, then each caption and
    // text.
    void ExpectBoxes(const std::vector<std::pair<std::string, std::string>>& boxes) {
        ASSERT_EQ(answers_.Boxes().size(), boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(answers_.Boxes()[i].caption, boxes[i].first);
            EXPECT_EQ(answers_.Boxes()[i].text, boxes[i].second);
        }
    }

    // Queued answers are given to message boxes in the order the boxes appear, and each box shown
    // is recorded.
    DialogAnswers answers_;
    QWidget parent_;
    CComboBox prototype_{&parent_};
    CComboBox filter_{&parent_};
};

// An empty list shows no box and leaves the prototype history at its single entry.
TEST_F(RenameCommandTest, AnEmptyListDoesNothing) {
    Rename();
    EXPECT_TRUE(answers_.Boxes().empty());
    EXPECT_EQ(prototype_.GetCount(), 1);
}

TEST_F(RenameCommandTest, RenamesAfterTheQuestionAndReports) {
    ListRenames({{"a.txt", "b.txt"}, {"c.txt", "C.TXT"}});
    // Yes answers the question and OK closes the report. Only two boxes are expected, because no
    // existing file is overwritten.
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    Rename();
    ExpectBoxes({{"Question", kRenameQuestion}, {"Information", kRenameAllDone}});
    EXPECT_EQ(answers_.Boxes()[0].type, MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(answers_.Boxes()[1].type, MB_ICONINFORMATION);
    EXPECT_EQ(Files(), (FileMap{{"b.txt", ContentOf("a.txt")}, {"C.TXT", ContentOf("c.txt")}}));
    // After a successful rename each row's Old cell holds the new name, including the case-only
    // change from c.txt to C.TXT.
    EXPECT_EQ(Old(0), "b.txt");
    EXPECT_EQ(Old(1), "C.TXT");
    // Both texts join their histories as first, selected entries.
    EXPECT_EQ(prototype_.GetLBText(0), "New-${i}");
    EXPECT_EQ(prototype_.GetCurSel(), 0);
    EXPECT_EQ(filter_.GetLBText(0), "jpg");
}

TEST_F(RenameCommandTest, NoChangesNothing) {
    ListRenames({{"a.txt", "b.txt"}});
    // No to the first question renames nothing and keeps the history unchanged.
    answers_.AnswerBox(IDNO);
    Rename();
    EXPECT_EQ(Files(), (FileMap{{"a.txt", ContentOf("a.txt")}}));
    EXPECT_EQ(prototype_.GetCount(), 1);

    Create("b.txt", "theirs");
    answers_.AnswerBox(IDYES);
    // Yes to the question and No to the overwrite warning also leave both files and both histories
    // untouched, so the histories grow only once renaming goes ahead.
    answers_.AnswerBox(IDNO);
    Rename();
    EXPECT_EQ(answers_.Boxes().back().caption, "Warning");
    EXPECT_EQ(Files(), (FileMap{{"a.txt", ContentOf("a.txt")}, {"b.txt", "theirs"}}));
    EXPECT_EQ(prototype_.GetCount(), 1);
    EXPECT_EQ(filter_.GetCount(), 0);
}

TEST_F(RenameCommandTest, WarnsWithTheCountOfFilesItWillDestroy) {
    ListRenames({{"a.txt", "b.txt"}});
    Create("b.txt", "theirs");
    // The target is made read-only, yet after the second Yes it is still replaced by a.txt's
    // content. The warning counts it as one existing file.
    chmod(folder.PathOf("b.txt").c_str(), 0444);
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    Rename();
    ExpectBoxes({{"Question", kRenameQuestion},
                 {"Warning",
                  "You are about to rename 1 existing files.\nAre you sure you want to continue?\n"
                  "PS: Any existing files will be overridden."},
                 {"Information", kRenameAllDone}});
    EXPECT_EQ(answers_.Boxes()[1].type, MB_ICONWARNING | MB_YESNO);
    EXPECT_EQ(Files(), (FileMap{{"b.txt", ContentOf("a.txt")}}));
}

TEST_F(RenameCommandTest, ReportsRowsThatFailed) {
    ListRenames({{"a.txt", "sub"}, {"b.txt", "c.txt"}});
    // "sub" is made a folder, so row 0 fails. The single Warning replaces the Information box,
    // which leaves only two answers in the queue.
    folder.Folder("sub");
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    Rename();
    ExpectBoxes({{"Question", kRenameQuestion},
                 {"Warning", std::string(kRenameSomeFailed) +
                                 "\n1 of 2 files could not be renamed; the marked row says why."}});
    EXPECT_EQ(answers_.Boxes()[1].type, MB_ICONWARNING);
    EXPECT_EQ(Old(0), "a.txt");
    // The failed row keeps its Old name while the other row is renamed.
    EXPECT_EQ(Old(1), "c.txt");
    EXPECT_EQ(Content("a.txt"), ContentOf("a.txt"));
    // The histories grow whatever the outcome.
    EXPECT_EQ(prototype_.GetLBText(0), "New-${i}");
}

TEST(SomeFailedMessage, SaysHowManyOfHowManyFilesAndAgreesInNumber) {
    const std::string first = "Job done, some files could not be renamed.";
    const struct {
        int failed, rows;
        std::string second;
    } cases[] = {
        {3, 120, "3 of 120 files could not be renamed; the marked rows say why."},
        {1, 120, "1 of 120 files could not be renamed; the marked row says why."},
        {1, 1, "1 of 1 file could not be renamed; the marked row says why."},
        {2, 2, "2 of 2 files could not be renamed; the marked rows say why."},
    };
    // "file" is singular only when rows is 1, and "row says" only when failed is 1, so "1 of 120
    // files" pairs with "the marked row".
    for (const auto& c : cases)
        EXPECT_EQ(SomeFailedMessage(c.failed, c.rows), first + "\n" + c.second) << c.failed;
    // A job that renamed every file but could not make every change last
    // has no count to give.
    EXPECT_EQ(SomeFailedMessage(0, 5), first);
}

TEST(AddToHistory, SelectsAnEqualEntryOrInsertsTheText) {
    QWidget parent;
    CComboBox combo(&parent);
    combo.AddString("One");
    combo.AddString("two");
    // The typed "TWO" matches the existing "two" regardless of case, so that entry is selected and
    // its spelling replaces the text instead of adding a third entry.
    combo.SetWindowText("TWO");
    AddToHistory(combo, 0);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetWindowText(), "two");
    combo.SetWindowText("three");
    // An index past the end, 9 with only two entries, appends the text at index 2 and selects it.
    AddToHistory(combo, 9);
    EXPECT_EQ(combo.GetLBText(2), "three");
    EXPECT_EQ(combo.GetCurSel(), 2);
    combo.SetWindowText("zero");
    AddToHistory(combo, 0);
    EXPECT_EQ(combo.GetLBText(0), "zero");
}

}  // namespace

namespace {

TEST_F(RenameCommandTest, RowsWhoseTagsFailedAreNotRenamed) {
    ListRenames({{"a.txt", "${error}.txt"}, {"b.txt", "c.txt"}});
    PreviewOutcome preview;
    preview.Reset(2);
    // Row 0 is noted in the preview as a row whose tags failed, so the plan skips it. Only b.txt
    // is renamed, and the report counts 1 failure out of 2 rows.
    preview.Note(0, {"${error}.txt", true, "${exif;date;%Y}"});
    int finished = 0;
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    RenameCommand command{list, prototype_, filter_, nullptr};
    command.preview = &preview;
    command.finishPreview = [&] { ++finished; };
    OnRename(command);
    // The preview is finished before the question and again before the plan.
    EXPECT_EQ(finished, 2);
    ExpectBoxes({{"Question", kRenameQuestion}, {"Warning", SomeFailedMessage(1, 2)}});
    EXPECT_EQ(Files(), (FileMap{{"a.txt", ContentOf("a.txt")}, {"c.txt", ContentOf("b.txt")}}));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The list commands, Replace, About and the manual, through the real window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "engine/path_names.h"
#include "files/file_list.h"
#include "platform/shell.h"
#include "rename/replace_dlg.h"
#include "support/dialog_answers.h"
#include "support/list_cells.h"
#include "support/open_main_window.h"
#include "support/settings_folders.h"
#include "support/temp_folder.h"
#include "ui/about_dlg.h"
#include "ui/main_dlg.h"
#include "ui/renamer_app.h"
#include "ui/resources.h"

namespace {

using Names = std::vector<std::string>;

// Each test starts with a.txt, b.txt and c.txt listed and the prototype "${i}-${id}", so the new
// names begin as "0-a", "1-b", "2-c". The members are constructed in declaration order, so
// settings_, folder_ and answers_ exist before app_ and dialog_.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {"a.txt", "b.txt", "c.txt"}) folder_.File(file);
        // The hook replaces the real shell: it records "verb path" and returns shellAnswer_.
        // Values above 32 count as success, the ShellExecute rule the last test checks against the
        // real call.
        SetShellHook([this](const std::string& verb, const std::string& path) {
            shellRequests_.push_back(verb + " " + path);
            return shellAnswer_;
        });
        // An ASSERT in SetUp stops the test body from running when the window cannot open.
        ASSERT_TRUE(OpenMainWindow(app_, dialog_));
        dialog_.AddFolder(folder_.Path());
        dialog_.Prototype().SetWindowText("${i}-${id}");
        dialog_.RefreshList();
    }
    // The hook is cleared because its lambda captures this fixture, which is destroyed after the
    // test.
    void TearDown() override { SetShellHook({}); }

    Names NewNames() { return ColumnTexts(dialog_.List(), kNewColumn); }
    Names OldNames() { return ColumnTexts(dialog_.List(), kOldColumn); }
    // Keys go to the focused widget, so shortcuts are routed as they would be for a user; without
    // focus they go to the main dialog.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &dialog_, key, modifiers);
    }
    // Runs `act` once the next modal dialog is open, then closes it.
    void WhenModal(std::function<void(QWidget*)> act) {
        // A zero-delay timer fires only once an event loop runs, here the loop of the modal dialog
        // the test is about to open, so act sees that dialog while it is open.
        QTimer::singleShot(0, [this, act] {
            QWidget* modal = QApplication::activeModalWidget();
            modalSeen_ = modal != nullptr;
            if (modal == nullptr) return;
            act(modal);
            // If act left the dialog open, reject closes it so the call that opened it returns;
            // the cast assumes every modal widget here is a QDialog.
            if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
        });
    }

    SettingsFolders settings_;
    TempFolder folder_;
    DialogAnswers answers_;
    CRenamerApp app_;
    CMainDlg dialog_;
    std::vector<std::string> shellRequests_;
    int shellAnswer_ = 42;
    bool modalSeen_ = false;
};

TEST_F(CommandsTest, MovingARowRenumbersAndTheSelectionFollows) {
    dialog_.List().SetSelectedRow(0);
    // F10 moves the selected row down and the names are renumbered in the new order: b is now
    // first, so it becomes "0-b".
    Press(Qt::Key_F10);
    EXPECT_EQ(OldNames(), (Names{"b.txt", "a.txt", "c.txt"}));
    EXPECT_EQ(NewNames(), (Names{"0-b", "1-a", "2-c"}));
    EXPECT_EQ(dialog_.List().GetSelectedRow(), 1);
    // F9 moves it back up, and the selection follows it to row 0 again.
    Press(Qt::Key_F9);
    EXPECT_EQ(OldNames(), (Names{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(dialog_.List().GetSelectedRow(), 0);
}

TEST_F(CommandsTest, NoMoveBeyondTheEnds) {
    dialog_.List().SetItemText(0, kNewColumn, "edited");
    dialog_.List().SetSelectedRow(0);
    // Row 0 cannot move up and the last row, 2, cannot move down.
    dialog_.OnMoveUp();
    dialog_.List().SetSelectedRow(2);
    dialog_.OnMoveDown();
    // Nothing moved, so nothing was refreshed either.
    EXPECT_EQ(NewNames().front(), "edited");
    EXPECT_EQ(OldNames(), (Names{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(CommandsTest, RemovingRows) {
    dialog_.List().SetItemText(0, kNewColumn, "edited");
    // With no row selected F11 removes nothing, yet the names are recomputed, which discards
    // "edited".
    dialog_.List().SetSelectedRow(-1);
    Press(Qt::Key_F11);
    EXPECT_EQ(NewNames(), (Names{"0-a", "1-b", "2-c"}));
    dialog_.List().SetSelectedRow(1);
    // Removing row 1 renumbers c.txt from "2-c" to "1-c".
    Press(Qt::Key_F11);
    EXPECT_EQ(OldNames(), (Names{"a.txt", "c.txt"}));
    EXPECT_EQ(NewNames(), (Names{"0-a", "1-c"}));

    // F12 asks first; answering No keeps both rows.
    answers_.AnswerBox(IDNO);
    Press(Qt::Key_F12);
    EXPECT_EQ(dialog_.List().GetItemCount(), 2);
    answers_.AnswerBox(IDYES);
    // Two Yes answers for two presses: the second press, on an already empty list, still asks,
    // which is why three boxes are recorded.
    answers_.AnswerBox(IDYES);
    Press(Qt::Key_F12);
    Press(Qt::Key_F12);
    EXPECT_EQ(dialog_.List().GetItemCount(), 0);
    ASSERT_EQ(answers_.Boxes().size(), 3u);
    EXPECT_EQ(answers_.Boxes()[2].text, "Remove all items?");
    EXPECT_EQ(answers_.Boxes()[2].caption, "Question");
    EXPECT_EQ(answers_.Boxes()[2].type, MB_ICONQUESTION | MB_YESNO);
}

TEST_F(CommandsTest, DoubleClicksRemoveAndExplore) {
    ListView& view = dialog_.ListWidget();
    // The centre of row 1's second column, a point that lies on the row itself.
    const QPoint second = view.visualRect(view.model()->index(1, 1)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
    // A left double-click removes the row under the pointer.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(OldNames(), (Names{"a.txt", "c.txt"}));

    const QPoint first = view.visualRect(view.model()->index(0, 1)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first);
    // A right double-click asks the shell to explore the folder of the row; the hook records
    // "explore " followed by that folder.
    QTest::mouseDClick(view.viewport(), Qt::RightButton, {}, first);
    EXPECT_EQ(shellRequests_, (std::vector<std::string>{"explore " + folder_.Path()}));
    dialog_.List().SetSelectedRow(-1);
    // With no row selected, the handler sends no request, so the count stays at one.
    dialog_.OnListRDblClk();
    EXPECT_EQ(shellRequests_.size(), 1u);
}

TEST_F(CommandsTest, RefreshDiscardsEdits) {
    dialog_.List().SetItemText(1, kNewColumn, "edited");
    // F5 recomputes every new name from the prototype, so the hand edit in row 1 is lost.
    Press(Qt::Key_F5);
    EXPECT_EQ(NewNames(), (Names{"0-a", "1-b", "2-c"}));
}

TEST(ReplaceInNewNames, MatchCaseOrNot) {
    CListCtrl list;
    // A bare list with the file columns, outside any window; the last argument of
    // ReplaceInNewNames says whether case must match.
    InsertFileListColumns(list);
    for (const char* name : {"banana", "Photo.JPG", "photo.jpg"}) {
        InsertFile(list, name);
        list.SetItemText(list.GetItemCount() - 1, kNewColumn, name);
    }
    // Every occurrence is replaced, so "banana" becomes "baanaanaa".
    ReplaceInNewNames(list, "a", "aa", true);
    EXPECT_EQ(list.GetItemText(0, kNewColumn), "baanaanaa");
    // With case matched, "JPG" changes only "Photo.JPG"; "photo.jpg" stays.
    ReplaceInNewNames(list, "JPG", "jpeg", true);
    EXPECT_EQ(ColumnTexts(list, kNewColumn), (Names{"baanaanaa", "Photo.jpeg", "photo.jpg"}));
    // Without case matching, "PHOTO.JPG" matches "photo.jpg" in row 2 but not "Photo.jpeg" in row
    // 1.
    ReplaceInNewNames(list, "PHOTO.JPG", "x.jpeg", false);
    EXPECT_EQ(list.GetItemText(2, kNewColumn), "x.jpeg");
    // Ignoring case, each "aa" in "baanaanaa" matches "AA", and the empty replacement deletes all
    // three, leaving "bnn".
    ReplaceInNewNames(list, "AA", "", false);
    EXPECT_EQ(list.GetItemText(0, kNewColumn), "bnn");
    // A cell the replacement would make too long stays as it was.
    ReplaceInNewNames(list, "bnn", std::string(kCellLimit + 1, 'z'), true);
    EXPECT_EQ(list.GetItemText(0, kNewColumn), "bnn");
}

TEST_F(CommandsTest, TheReplaceDialogEditsTheNewColumn) {
    // The dialog edits the main window's list; show() opens it without a modal loop, so the test
    // can drive it directly.
    CReplaceDlg replace(&dialog_.List(), &dialog_);
    replace.show();
    QApplication::setActiveWindow(&replace);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&replace));
    EXPECT_EQ(replace.windowTitle(), "Replace");

    replace.FindBox()->setFocus();
    QTest::keyClicks(replace.FindBox(), "-B:");
    QTest::keyClick(replace.FindBox(), Qt::Key_Tab);
    // The colon typed into the find box is turned into a space when Tab takes the focus away.
    EXPECT_EQ(replace.FindBox()->text(), "-B ");
    QTest::keyClicks(replace.ReplaceBox(), "_");
    QTest::keyClick(replace.ReplaceBox(), Qt::Key_Tab);
    // setText does not take the focus away, so "-B" stays as set; without case matching it matches
    // "-b" in "1-b", which becomes "1_".
    replace.FindBox()->setText("-B");
    QTest::mouseClick(replace.ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(NewNames(), (Names{"0-a", "1_", "2-c"}));
    replace.MatchCase()->setChecked(true);
    // With case matched, "-A" matches nothing in "0-a".
    replace.FindBox()->setText("-A");
    QTest::mouseClick(replace.ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(NewNames().front(), "0-a");
    EXPECT_TRUE(replace.isVisible());
    // Cancel only hides the dialog; the replacements already made stay in the list.
    QTest::mouseClick(replace.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(replace.isVisible());
    // Leaving the prototype combo recomputes the names.
    dialog_.OnKillFocusPrototype();
    EXPECT_EQ(NewNames(), (Names{"0-a", "1-b", "2-c"}));
}

TEST_F(CommandsTest, ReplaceAsksForAFindText) {
    CReplaceDlg replace(&dialog_.List(), &dialog_);
    answers_.AnswerBox(IDOK);
    // With an empty find box, Replace asks for a find text in a box with only an OK button.
    replace.OnReplaceClicked();
    ASSERT_EQ(answers_.Boxes().size(), 1u);
    EXPECT_EQ(answers_.Boxes()[0].text, "Find what?");
    EXPECT_EQ(answers_.Boxes()[0].caption, "Question");
    EXPECT_EQ(answers_.Boxes()[0].type, MB_ICONQUESTION);
}

TEST_F(CommandsTest, TheReplaceDialogReplacesByARegularExpression) {
    bool remembered = false;
    // The third argument is a flag the dialog keeps in step with its tick box, which the EXPECTs
    // on remembered check.
    CReplaceDlg replace(&dialog_.List(), &dialog_, &remembered);
    replace.show();
    QApplication::setActiveWindow(&replace);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&replace));
    EXPECT_EQ(replace.RegularExpression()->text(), "Regular e&xpression");
    EXPECT_FALSE(replace.RegularExpression()->isChecked());

    // Typed before the box is ticked, the pattern is cleaned as a text when
    // the click takes the focus, and comes back as typed with the tick.
    replace.FindBox()->setFocus();
    // Typed while the box is still unticked, this pattern contains characters the plain-text
    // cleaning would replace, such as "|".
    QTest::keyClicks(replace.FindBox(), "^(\\d)-(.|x)$");
    QTest::mouseClick(replace.RegularExpression(), Qt::LeftButton);
    EXPECT_TRUE(replace.RegularExpression()->isChecked());
    EXPECT_TRUE(remembered);
    EXPECT_EQ(replace.FindBox()->text(), "^(\\d)-(.|x)$");
    replace.ReplaceBox()->setFocus();
    // "$2_$1" swaps the two groups: for "0-a", group 1 is "0" and group 2 is "a", giving "a_0".
    QTest::keyClicks(replace.ReplaceBox(), "$2_$1");
    QTest::keyClick(replace.ReplaceBox(), Qt::Key_Tab);
    QTest::mouseClick(replace.ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(NewNames(), (Names{"a_0", "b_1", "c_2"}));

    // A pattern that does not compile says why and replaces nothing.
    replace.FindBox()->setText("(");
    answers_.AnswerBox(IDOK);
    QTest::mouseClick(replace.ReplaceButton(), Qt::LeftButton);
    ASSERT_EQ(answers_.Boxes().size(), 1u);
    EXPECT_EQ(answers_.Boxes()[0].caption, "Warning");
    EXPECT_EQ(answers_.Boxes()[0].type, MB_ICONWARNING);
    EXPECT_EQ(answers_.Boxes()[0].text,
              "The regular expression is not valid: missing closing parenthesis at offset 1.");
    EXPECT_EQ(NewNames(), (Names{"a_0", "b_1", "c_2"}));

    // Ticked off with the keyboard, the find text is plain text again.
    replace.RegularExpression()->setFocus();
    // Space toggles the focused tick box off, and the remembered flag follows.
    QTest::keyClick(replace.RegularExpression(), Qt::Key_Space);
    EXPECT_FALSE(remembered);
    replace.FindBox()->setFocus();
    // Back in plain-text mode, "a|_" is cleaned to "a _" when Tab leaves the box.
    replace.FindBox()->setText("a|_");
    QTest::keyClick(replace.FindBox(), Qt::Key_Tab);
    EXPECT_EQ(replace.FindBox()->text(), "a _");
}

TEST_F(CommandsTest, TheRegularExpressionBoxIsRememberedAcrossStarts) {
    // The first window's Replace dialog opens unticked and the click ticks it; a second main
    // window must then find it already ticked.
    WhenModal([](QWidget* modal) {
        auto* replace = dynamic_cast<CReplaceDlg*>(modal);
        ASSERT_NE(replace, nullptr);
        EXPECT_FALSE(replace->RegularExpression()->isChecked());
        QTest::mouseClick(replace->RegularExpression(), Qt::LeftButton);
    });
    dialog_.OnCommand(ID_EDIT_REPLACE);
    ASSERT_TRUE(modalSeen_);
    // The first window is closed before the second one opens.
    dialog_.OnCancel();

    CMainDlg again;
    ASSERT_TRUE(OpenMainWindow(app_, again));
    again.AddFolder(folder_.Path());
    modalSeen_ = false;
    bool ticked = false;
    WhenModal([&](QWidget* modal) {
        auto* replace = dynamic_cast<CReplaceDlg*>(modal);
        ticked = replace != nullptr && replace->RegularExpression()->isChecked();
    });
    again.OnCommand(ID_EDIT_REPLACE);
    EXPECT_TRUE(modalSeen_);
    EXPECT_TRUE(ticked);
    // m_pMainWnd is pointed back at the fixture's dialog before again, a local, is destroyed at
    // the end of this body.
    app_.m_pMainWnd = &dialog_;
}

TEST_F(CommandsTest, CtrlROpensReplaceOnlyWithRows) {
    // With rows in the list, Ctrl+R opens the Replace dialog as a modal.
    WhenModal([](QWidget* modal) { EXPECT_EQ(modal->windowTitle(), "Replace"); });
    Press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(modalSeen_);

    dialog_.List().DeleteAllItems();
    modalSeen_ = false;
    WhenModal([](QWidget*) {});
    Press(Qt::Key_R, Qt::ControlModifier);
    // With no rows nothing opens; processEvents runs the pending timer, which finds no modal
    // widget and leaves modalSeen_ false.
    QApplication::processEvents();
    EXPECT_FALSE(modalSeen_);
}

TEST_F(CommandsTest, F1OpensTheManualOrSaysThereIsNone) {
    // F1 asks the shell to open Manual.html in the program's folder.
    Press(Qt::Key_F1);
    EXPECT_EQ(shellRequests_,
              (std::vector<std::string>{"open " + ProgramFolder() + "/Manual.html"}));
    // An answer of 2 is at or below 32, so it counts as failure and the "help is not installed"
    // error box is shown.
    shellAnswer_ = 2;
    answers_.AnswerBox(IDOK);
    Press(Qt::Key_F1);
    ASSERT_EQ(answers_.Boxes().size(), 1u);
    EXPECT_EQ(answers_.Boxes()[0].text, "No help is available!");
    EXPECT_EQ(answers_.Boxes()[0].caption, "Help Is Not Installed");
    EXPECT_EQ(answers_.Boxes()[0].type, MB_ICONERROR);
}

TEST_F(CommandsTest, F1WorksWhileTheAboutBoxIsOpen) {
    WhenModal([](QWidget* about) {
        EXPECT_EQ(about->windowTitle(), "About Quorvel");
        // F1 is handled even while the About box is modal; Return then closes the box.
        QTest::keyClick(about, Qt::Key_F1);
        QTest::keyClick(about, Qt::Key_Return);
    });
    dialog_.OnCommand(ID_HELP_ABOUT);
    EXPECT_TRUE(modalSeen_);
    EXPECT_EQ(shellRequests_.size(), 1u);
}

TEST(AboutBanner, IsThreeHundredByTwoHundredFifty) {
    EXPECT_EQ(AboutBanner().size(), QSize(300, 250));
}

TEST(ShellExecute, AMissingDocumentFailsWithoutStartingAnything) {
    // This calls the real ShellExecute rather than the hook; a missing document gives 32 or less.
    EXPECT_LE(ShellExecute(nullptr, "open", "/no/such/Manual.html"), 32);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "files/file_list.h"
#include "support/dialog_answers.h"
#include "support/open_main_window.h"
#include "support/settings_folders.h"
#include "support/temp_folder.h"
#include "ui/main_dlg.h"
#include "ui/renamer_app.h"
#include "ui/resources.h"

namespace {

// Members are built in declaration order, so the settings folders and the temporary files exist
// before the app and window, and outlive them.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names are created out of order and in mixed case; the later tests show the list
        // sorts them as a.JPG, b.txt, c.doc.
        for (const char* file : {"b.txt", "a.JPG", "c.doc"}) folder_.File(file);
        // A failed ASSERT in SetUp stops the test before any body runs against a window that never
        // opened.
        ASSERT_TRUE(OpenMainWindow(app_, dialog_));
    }

    QLineEdit* PrototypeField() { return dialog_.Prototype().Widget()->lineEdit(); }
    QLineEdit* FilterField() { return dialog_.Filter().Widget()->lineEdit(); }
    std::string Cell(int row, int column) { return dialog_.List().GetItemText(row, column); }
    void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, key, modifiers);
    }
    // Replaces a combo box's text by typing, as a user does.
    void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        // Selecting all first makes the typed keys replace the old text instead of being inserted
        // into it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    SettingsFolders settings_;
    TempFolder folder_;
    DialogAnswers answers_;
    CRenamerApp app_;
    CMainDlg dialog_;
};

TEST_F(MainWindowTest, LooksAsDesigned) {
    EXPECT_EQ(dialog_.windowTitle(), "Quorvel v1.0.20");
    // It opens at the template's size, the least it can be, and may grow.
    EXPECT_EQ(dialog_.size(), dialog_.minimumSize());
    EXPECT_GT(dialog_.maximumWidth(), dialog_.width());
    EXPECT_TRUE(dialog_.windowFlags() & Qt::WindowMaximizeButtonHint);

    const QHeaderView* header = dialog_.ListWidget().horizontalHeader();
    ASSERT_EQ(header->count(), 3);
    const std::vector<std::pair<QString, int>> columns = {
        {"New [ID <=> Name]", 195}, {"Old [ID <=> Name]", 195}, {"Location <=> Folder Path", 335}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialog_.ListWidget().model()->headerData(i, Qt::Horizontal).toString(),
                  columns[i].first);
        EXPECT_EQ(header->sectionSize(i), columns[i].second);
    }

    for (const Tooltip& tip : kTooltips)
        EXPECT_EQ(dialog_.Button(tip.control)->toolTip().toStdString(), tip.text) << tip.control;
    EXPECT_EQ(dialog_.Button(IDC_RENAME)->text(), "&Rename (F8)");
    EXPECT_EQ(dialog_.Button(IDC_EXIT)->text(), "E&xit (Esc)");
    for (const ButtonIcon& image : kButtonIcons)
        EXPECT_FALSE(dialog_.Button(image.button)->icon().isNull());

    QStringList menus;
    for (QAction* menu : dialog_.MenuBar()->actions()) menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Task", "&Help"}));

    EXPECT_EQ(dialog_.Prototype().GetWindowText(), "${id}.${ext}");
    // The default prototype, with seven entries in the drop-down history.
    EXPECT_EQ(dialog_.Prototype().GetCount(), 7);
    EXPECT_EQ(dialog_.Filter().GetWindowText(), "");
}

TEST_F(MainWindowTest, TabFollowsTheTemplateOrder) {
    QWidget* expected[] = {dialog_.Prototype().Widget(), dialog_.Button(IDC_CLEAR_PROTOTYPE),
                           &dialog_.ListWidget(), dialog_.Button(IDC_ADD_FILE)};
    QWidget* widget = expected[0];
    for (QWidget* next : std::vector<QWidget*>(std::begin(expected) + 1, std::end(expected))) {
        widget = widget->nextInFocusChain();
        // The focus chain is walked while skipping widgets that take no focus, have a focus proxy,
        // lie outside the dialog, or are children of the expected widget, so only real tab stops
        // are compared.
        while (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy() != nullptr ||
               !dialog_.isAncestorOf(widget) || widget->parentWidget() == next)
            widget = widget->nextInFocusChain();
        EXPECT_EQ(widget, next);
    }
}

TEST_F(MainWindowTest, F3AndF4AddThroughTheirDialogs) {
    // AnswerDialog queues what the next file dialog returns; F3 adds that one file, and the
    // default prototype keeps its name in the New column.
    answers_.AnswerDialog(folder_.PathOf("c.doc"));
    Press(PrototypeField(), Qt::Key_F3);
    ASSERT_EQ(dialog_.List().GetItemCount(), 1);
    EXPECT_EQ(Cell(0, kNewColumn), "c.doc");

    answers_.AnswerDialog(folder_.Path());
    Press(PrototypeField(), Qt::Key_F4);
    // F4 adds the folder's files, and c.doc is already listed, so the count reaches 3 with a.JPG
    // and b.txt after it.
    ASSERT_EQ(dialog_.List().GetItemCount(), 3);
    EXPECT_EQ(Cell(1, kOldColumn), "a.JPG");
    EXPECT_EQ(Cell(2, kOldColumn), "b.txt");
    // Both queued answers must be consumed, and adding must leave the window open.
    EXPECT_TRUE(answers_.AllUsed());
    EXPECT_TRUE(dialog_.isVisible());
}

TEST_F(MainWindowTest, ADropAddsItsFirstItemOnly) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder_.PathOf("b.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(folder_.PathOf("a.JPG")))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog_, &enter);
    // The drag enter must be accepted, or the drop would not reach the window; of the two dropped
    // files only b.txt is listed.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog_, &drop);
    ASSERT_EQ(dialog_.List().GetItemCount(), 1);
    EXPECT_EQ(Cell(0, kOldColumn), "b.txt");
}

TEST_F(MainWindowTest, AcceleratorsReachTheMainWindowWhileAMessageBoxIsOpen) {
    answers_.AnswerDialog(folder_.PathOf("b.txt"));
    bool boxWasOpen = false;
    SetMessageBoxHook([](const MessageBoxRequest&) { return kShowMessageBox; });
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        boxWasOpen = box != nullptr && box != &dialog_;
        if (box == nullptr) return;
        // F3 sent to the open box still reaches the main window's accelerator, which adds b.txt
        // from the queued answer; Return then closes the box with IDOK.
        QTest::keyClick(box, Qt::Key_F3);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(MessageBox(&dialog_, "Open", "Information", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_TRUE(boxWasOpen);
    EXPECT_EQ(dialog_.List().GetItemCount(), 1);
}

TEST_F(MainWindowTest, TypingAPrototypeAndLeavingTheComboUpdatesTheNames) {
    dialog_.AddFolder(folder_.Path());
    Type(PrototypeField(), "Photo-${i}.${ext;low}");
    // Typing alone recomputes nothing; leaving with Tab applies the prototype, where ${i} counts
    // rows from 0 and ${ext;low} lower-cases, so row 0 a.JPG becomes Photo-0.jpg and row 2 c.doc
    // becomes Photo-2.doc.
    EXPECT_EQ(Cell(0, kNewColumn), "a.JPG");
    Press(PrototypeField(), Qt::Key_Tab);
    EXPECT_EQ(Cell(0, kNewColumn), "Photo-0.jpg");
    EXPECT_EQ(Cell(2, kNewColumn), "Photo-2.doc");
}

TEST_F(MainWindowTest, TheFilterRemovesRowsWhenLeft) {
    dialog_.AddFolder(folder_.Path());
    Type(FilterField(), "TXT ,, jpg");
    Press(FilterField(), Qt::Key_Tab);
    // On leaving, "TXT ,, jpg" is lower-cased, stripped of its empty entry and sorted to "jpg,
    // txt"; the rows with those extensions go, leaving only c.doc.
    EXPECT_EQ(dialog_.Filter().GetWindowText(), "jpg, txt");
    ASSERT_EQ(dialog_.List().GetItemCount(), 1);
    EXPECT_EQ(Cell(0, kOldColumn), "c.doc");
}

TEST_F(MainWindowTest, EnterInThePrototypeComboEndsThroughOK) {
    PrototypeField()->setFocus();
    Press(PrototypeField(), Qt::Key_Return);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), IDOK);
}

TEST_F(MainWindowTest, EnterOnAFocusedButtonPressesIt) {
    // A nullopt answer is a cancelled file dialog: exactly one dialog is asked, and the window
    // stays open.
    answers_.AnswerDialog(std::nullopt);
    QPushButton* addFile = dialog_.Button(IDC_ADD_FILE);
    addFile->setFocus();
    Press(addFile, Qt::Key_Return);
    EXPECT_EQ(answers_.Dialogs().size(), 1u);
    EXPECT_TRUE(dialog_.isVisible());
}

TEST_F(MainWindowTest, EscapeEndsThroughCancel) {
    Press(PrototypeField(), Qt::Key_Escape);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), IDCANCEL);
}

TEST_F(MainWindowTest, TheCloseBoxEndsThroughCancel) {
    dialog_.close();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), IDCANCEL);
}

TEST_F(MainWindowTest, CtrlQAndTheExitButtonEndThroughCancel) {
    Press(PrototypeField(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), IDCANCEL);

    dialog_.show();
    // The result is reset to 0 so the second check proves the Exit button set IDCANCEL itself.
    dialog_.setResult(0);
    QTest::mouseClick(dialog_.Button(IDC_EXIT), Qt::LeftButton);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), IDCANCEL);
}

TEST_F(MainWindowTest, F8RenamesTheListedFiles) {
    dialog_.AddFolder(folder_.Path());
    Type(PrototypeField(), "Photo-${i}.${ext;low}");
    Press(PrototypeField(), Qt::Key_Tab);
    answers_.AnswerBox(IDYES);
    // IDYES answers the confirmation, and IDOK answers the report that Boxes()[1] then holds.
    answers_.AnswerBox(IDOK);
    // F8 is pressed on a button, yet it reaches the window's accelerator.
    Press(dialog_.Button(IDC_ADD_FILE), Qt::Key_F8);
    ASSERT_EQ(answers_.Boxes().size(), 2u);
    EXPECT_EQ(answers_.Boxes()[1].text, "Job done, all files were renamed successfully.");
    for (const char* name : {"Photo-0.jpg", "Photo-1.txt", "Photo-2.doc"})
        EXPECT_TRUE(std::filesystem::exists(folder_.PathOf(name))) << name;
    EXPECT_EQ(Cell(0, kOldColumn), "Photo-0.jpg");
    // The prototype is a default already: the history selects it, adds nothing.
    EXPECT_EQ(dialog_.Prototype().GetCount(), 7);
    // The prototype used is history entry 3, so it is selected rather than added, and the count
    // stays at seven.
    EXPECT_EQ(dialog_.Prototype().GetCurSel(), 3);
}

TEST_F(MainWindowTest, ClearButtonsResetTheCombos) {
    dialog_.AddFolder(folder_.Path());
    dialog_.Prototype().SetWindowText("x${i}");
    dialog_.Filter().SetWindowText("doc");
    // The click takes the focus from the Prototype combo, whose refresh
    // applies the filter first; clearing it brings no row back.
    QTest::mouseClick(dialog_.Button(IDC_CLEAR_FILTER), Qt::LeftButton);
    EXPECT_EQ(dialog_.Filter().GetWindowText(), "");
    // The "doc" filter has already removed c.doc, so clearing it leaves two rows.
    EXPECT_EQ(dialog_.List().GetItemCount(), 2);
    QTest::mouseClick(dialog_.Button(IDC_CLEAR_PROTOTYPE), Qt::LeftButton);
    EXPECT_EQ(dialog_.Prototype().GetWindowText(), "${id}.${ext}");
    // Clearing restores the default prototype, so row 0 shows a.JPG unchanged.
    EXPECT_EQ(Cell(0, kNewColumn), "a.JPG");
}

TEST_F(MainWindowTest, ChoosingAHistoryEntryRecomputesAtOnce) {
    dialog_.AddFolder(folder_.Path());
    QComboBox* combo = dialog_.Prototype().Widget();
    combo->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, so the test emits it as a user's choice would;
    // entry 3 turns b.txt in row 1 into Photo-1.txt.
    emit combo->activated(3);
    EXPECT_EQ(dialog_.Prototype().GetWindowText(), "Photo-${i}.${ext;low}");
    EXPECT_EQ(Cell(1, kNewColumn), "Photo-1.txt");
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The list shows the truth: keys pressed while a rename waits for an answer
// change nothing, the selected row is the one the user selected, dropped
// files are added wherever they land, and names keep every byte.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>

#include "files/file_list.h"
#include "platform/file_dialogs.h"
#include "platform/list_view.h"
#include "platform/qt_text.h"
#include "platform/shell.h"
#include "rename/rename_command.h"
#include "settings/histories.h"
#include "settings/registry_store.h"
#include "support/dialog_answers.h"
#include "support/list_cells.h"
#include "support/open_main_window.h"
#include "support/settings_folders.h"
#include "support/temp_folder.h"

namespace {

using Names = std::vector<std::string>;

// Binary mode keeps every byte of the content unchanged.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class ListTruthTest : public ::testing::Test {
protected:
    // The tests call Open instead of SetUp so each one chooses its own files; Open({}) starts with
    // an empty list.
    void Open(const Names& files) {
        for (const std::string& file : files) folder_.File(file, "content of " + file);
        SetShellHook([this](const std::string& verb, const std::string& path) {
            shellRequests_.push_back(verb + " " + path);
            return 42;
        });
        ASSERT_TRUE(OpenMainWindow(app_, dialog_));
        dialog_.AddFolder(folder_.Path());
        dialog_.Prototype().SetWindowText("${i}-${id}");
        dialog_.RefreshList();
    }
    void TearDown() override { SetShellHook({}); }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &dialog_, key, modifiers);
    }
    QWidget* Viewport() { return dialog_.ListWidget().viewport(); }
    QPoint RowCentre(int row) {
        ListView& view = dialog_.ListWidget();
        return view.visualRect(view.model()->index(row, 0)).center();
    }
    // A point 5 pixels above the viewport's bottom, below the rows whenever the list is short.
    QPoint BelowTheRows() { return QPoint(10, Viewport()->height() - 5); }
    void Drop(QWidget* target, const std::string& encodedUrl) {
        QMimeData data;
        // fromEncoded keeps the percent escapes as bytes, so a URL can name a file whose name is
        // not UTF-8.
        data.setUrls({QUrl::fromEncoded(QByteArray::fromStdString(encodedUrl))});
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        // A drag enter goes first, then the drop at the same point, the order a real drag
        // delivers.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    SettingsFolders settings_;
    TempFolder folder_;
    DialogAnswers answers_;
    CRenamerApp app_;
    CMainDlg dialog_;
    std::vector<std::string> shellRequests_;
};

TEST_F(ListTruthTest, KeysPressedDuringTheWarningChangeNothing) {
    Open({"a.txt", "b.txt", "c.txt"});
    // An unlisted file named "1-b" is where b.txt would be renamed to, so the rename warns about
    // it, which is the second box.
    folder_.File("1-b", "not listed");
    std::vector<std::string> captions;
    SetMessageBoxHook([&](const MessageBoxRequest& request) {
        captions.push_back(request.caption);
        // Only at that second box, the Warning, are all the command keys pressed and the prototype
        // changed, while the rename waits for the answer.
        if (request.caption == "Warning" && captions.size() == 2) {
            // Every command that would change the list, the names or the
            // files, while the plan waits for this answer.
            for (Qt::Key key : {Qt::Key_F12, Qt::Key_F11, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10,
                                Qt::Key_F5, Qt::Key_F3, Qt::Key_F4})
                QTest::keyClick(&dialog_, key);
            dialog_.Prototype().SetWindowText("other-${i}");
            QTest::keyClick(&dialog_, Qt::Key_R, Qt::ControlModifier);
        }
        // Information boxes get OK and every other box gets Yes, including Yes to the warning.
        return request.caption == "Information" ? IDOK : IDYES;
    });
    dialog_.List().SetSelectedRow(0);
    dialog_.OnRename();
    SetMessageBoxHook({});
    EXPECT_EQ(captions, (Names{"Question", "Warning", "Information"}));
    // None of the keys pressed during the warning took effect: the names follow the original
    // prototype, and b.txt replaced the unlisted "1-b".
    EXPECT_EQ(ColumnTexts(dialog_.List(), kOldColumn), (Names{"0-a", "1-b", "2-c"}));
    EXPECT_EQ(ReadAll(folder_.PathOf("1-b")), "content of b.txt");
}

// From its first question on, the rename command is the only one: keys
// pressed while "Are you sure...?" is open do nothing. A prototype typed and
// not yet left takes effect before the question.
TEST_F(ListTruthTest, KeysPressedDuringTheFirstQuestionChangeNothing) {
    Open({"a.txt", "b.txt", "c.txt"});
    // The prototype is typed into the combo's line edit and the focus stays there.
    QLineEdit* field = dialog_.Prototype().Widget()->lineEdit();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "new-${i}");
    Names asked;
    SetMessageBoxHook([&](const MessageBoxRequest& request) {
        asked.push_back(request.text);
        // The first question is a real box; any other would be answered
        // as the keys pressed during it would want.
        if (request.text == kRenameQuestion && asked.size() == 1) return kShowMessageBox;
        return request.Buttons() == MB_YESNO ? IDYES : IDOK;
    });
    bool boxWasOpen = false;
    // The timer fires inside the real box's event loop, sends the keys to the box and then clicks
    // Yes.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        boxWasOpen = true;
        for (Qt::Key key : {Qt::Key_F12, Qt::Key_F8, Qt::Key_F11, Qt::Key_F5})
            QTest::keyClick(box, key);
        box->button(QMessageBox::Yes)->click();
    });
    QTest::keyClick(field, Qt::Key_F8);
    SetMessageBoxHook({});
    EXPECT_TRUE(boxWasOpen);
    // Only the question and the done message were asked, so none of the keys started a command of
    // its own.
    EXPECT_EQ(asked, (Names{kRenameQuestion, kRenameAllDone}));
    // The names come from "new-${i}", which was typed but never left.
    EXPECT_EQ(ColumnTexts(dialog_.List(), kOldColumn), (Names{"new-0", "new-1", "new-2"}));
    EXPECT_EQ(ReadAll(folder_.PathOf("new-1")), "content of b.txt");
}

TEST_F(ListTruthTest, AFilterTypedAndNotLeftTakesEffectBeforeTheQuestion) {
    Open({"a.txt", "b.doc"});
    QLineEdit* field = dialog_.Filter().Widget()->lineEdit();
    field->setFocus();
    // The filter "doc" is typed but not left; F8 applies it before the question, so b.doc leaves
    // the list and is not renamed.
    QTest::keyClicks(field, "doc");
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    QTest::keyClick(field, Qt::Key_F8);
    ASSERT_EQ(answers_.Boxes().size(), 2u);
    EXPECT_EQ(answers_.Boxes()[1].text, kRenameAllDone);
    EXPECT_EQ(ColumnTexts(dialog_.List(), kOldColumn), (Names{"0-a"}));
    EXPECT_EQ(ReadAll(folder_.PathOf("b.doc")), "content of b.doc");
}

TEST_F(ListTruthTest, RemoveActsOnTheSelectionOnly) {
    Names files;
    // Eleven files, f10 to f20, all with two-digit numbers.
    for (int i = 0; i < 11; ++i) files.push_back("f" + std::to_string(i + 10));
    Open(files);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowCentre(5));
    ASSERT_EQ(dialog_.List().GetSelectedRow(), 5);
    // The first F11 removes row 5 and clears the selection, so the other five presses remove
    // nothing.
    for (int i = 0; i < 6; ++i) Press(Qt::Key_F11);
    EXPECT_EQ(dialog_.List().GetItemCount(), 10);
    EXPECT_EQ(dialog_.List().GetSelectedRow(), -1);
    EXPECT_EQ(dialog_.ListWidget().selectionModel()->selectedRows().size(), 0);

    // A row deselected with Ctrl+click is not removed.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowCentre(2));
    // The Ctrl+click deselects row 2, so no row is selected when F11 is pressed.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(2));
    EXPECT_EQ(dialog_.List().GetSelectedRow(), -1);
    Press(Qt::Key_F11);
    EXPECT_EQ(dialog_.List().GetItemCount(), 10);
}

TEST_F(ListTruthTest, DoubleClicksOnEmptySpaceActOnNoRow) {
    Open({"a", "b", "c"});
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowCentre(1));
    ASSERT_EQ(dialog_.List().GetSelectedRow(), 1);
    // A double-click below the rows removes nothing, even with row 1 selected.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, BelowTheRows());
    EXPECT_EQ(dialog_.List().GetItemCount(), 3);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowCentre(0));
    // A right double-click below the rows sends no request to the shell either.
    QTest::mouseDClick(Viewport(), Qt::RightButton, {}, BelowTheRows());
    EXPECT_TRUE(shellRequests_.empty());
    // On a row, a double-click still removes it.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, RowCentre(2));
    EXPECT_EQ(ColumnTexts(dialog_.List(), kOldColumn), (Names{"a", "b"}));
}

TEST_F(ListTruthTest, FilesDroppedOnTheComboBoxesAreAdded) {
    Open({});
    const std::string first = folder_.File("dropped.txt");
    // Files dropped on either combo box's line edit are added to the list, and the texts in the
    // boxes are not changed.
    Drop(dialog_.Prototype().Widget()->lineEdit(), "file://" + first);
    const std::string second = folder_.File("other.txt");
    Drop(dialog_.Filter().Widget()->lineEdit(), "file://" + second);
    EXPECT_EQ(ColumnTexts(dialog_.List(), kOldColumn), (Names{"dropped.txt", "other.txt"}));
    EXPECT_EQ(dialog_.Prototype().GetWindowText(), "${i}-${id}");
    EXPECT_EQ(dialog_.Filter().GetWindowText(), "");
}

TEST_F(ListTruthTest, ANameThatIsNotUtf8KeepsItsBytes) {
    Open({});
    // This name is not valid UTF-8; the dropped URL gives its bytes as percent escapes.
    const std::string name = "caf\xe9 \xff.txt";
    folder_.File(name);
    Drop(&dialog_, "file://" + folder_.Path() + "caf%E9%20%FF.txt");
    ASSERT_EQ(dialog_.List().GetItemCount(), 1);
    EXPECT_EQ(dialog_.List().GetItemText(0, kOldColumn), name);
    // Shown with replacement marks, never rewritten.
    const QString shown = dialog_.ListWidget().model()->index(0, kOldColumn).data().toString();
    EXPECT_EQ(FromQString(shown), name);
    EXPECT_TRUE(shown.startsWith("caf"));
}

TEST(QtText, EveryByteRoundTrips) {
    std::string all;
    // Every byte value from 1 to 255, and the other strings, must come back byte for byte, valid
    // UTF-8 or not.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    for (const std::string& text : {all, std::string("日本語\xe6\x97"), std::string("\xed\xa0\x80"),
                                    std::string("a\xf4\x90\x80\x80z")})
        EXPECT_EQ(FromQString(ToQString(text)), text);
    // Valid UTF-8 converts the same as QString::fromUtf8.
    EXPECT_EQ(ToQString("日本"), QString::fromUtf8("日本"));
}

TEST(QtText, ADialogPathWithReplacementMarksFindsItsFile) {
    TempFolder folder;
    const std::string name = "caf\xe9.txt";
    folder.File(name);
    // The text is built the way a file dialog shows a path, with QFile::decodeName for the name
    // that is not UTF-8; PathFromDialog must give back the file's real path.
    const QString shown =
        QString::fromUtf8(folder.Path().c_str()) + QFile::decodeName(name.c_str());
    EXPECT_EQ(PathFromDialog(shown), folder.PathOf(name));
}

TEST(ListTableModel, KeepsTheModelContract) {
    CListCtrl list;
    InsertFileListColumns(list);
    ListTableModel model(list);
    // In Fatal mode the tester aborts the test as soon as any change to the list breaks the
    // model's rules.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 5; ++i) list.InsertItem(list.GetItemCount(), "row" + std::to_string(i));
    list.InsertItem(0, "first");
    list.AppendUniqueItem({"n", "x", "/f/"});
    // A second, identical AppendUniqueItem call puts a duplicate through the model as well.
    list.AppendUniqueItem({"n", "x", "/f/"});
    list.DeleteItem(2);
    list.DeleteItems({0, 1, 3});
    list.SwapItems(0, 1);
    list.SetItemText(0, 1, "changed");
    {
        // The batch groups the insert and the delete until it goes out of scope.
        const CListCtrl::Batch batch(list);
        list.InsertItem(0, "batched");
        list.DeleteItem(1);
    }
    list.DeleteAllItems();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(Histories, AStoredEntryThatIsNotUtf8SurvivesAStartAndAClose) {
    SettingsFolders folders;
    CreateSettingsKeys();
    // The first entry contains a byte that is not valid UTF-8; a start and a Cancel must leave the
    // stored text exactly as written.
    const std::string stored = "caf\xe9|${id}.${ext}|";
    WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboPrototype", stored);
    {
        CMainDlg dialog;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.Prototype().GetLBText(0), "caf\xe9");
        dialog.OnCancel();
    }
    std::string text;
    ReadStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboPrototype", text);
    EXPECT_EQ(text, stored);
}

}  // namespace

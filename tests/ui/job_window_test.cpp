// SPDX-License-Identifier: GPL-3.0-or-later
// The rename job in the window: it runs on a thread of its own, a job that
// takes long shows a progress dialog whose Cancel stops it between units,
// and a job that cannot keep a record asks first.
#include <gtest/gtest.h>

#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "files/file_list.h"
#include "platform/file_ops.h"
#include "platform/progress_runner.h"
#include "rename/job_recovery.h"
#include "rename/rename_command.h"
#include "rename/rename_job.h"
#include "support/dialog_answers.h"
#include "support/list_cells.h"
#include "support/open_main_window.h"
#include "support/settings_folders.h"
#include "support/temp_folder.h"

namespace {

using Names = std::vector<std::string>;

// Sorted, because directory_iterator visits entries in no set order.
Names FolderNames(const TempFolder& folder) {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class JobWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // XDG_STATE_HOME points at a temporary folder, so the records the job keeps go to its
        // "quorvel" folder there, as the third test shows.
        setenv("XDG_STATE_HOME", state_.Path().c_str(), 1);
        // Each file holds its own name as content.
        for (const char* name : {"a", "b", "c", "d"}) folder_.File(name, name);
        ASSERT_TRUE(OpenMainWindow(app_, dialog_));
        dialog_.AddFolder(folder_.Path());
        // "${id}.new" renames each file to its name plus ".new", for example a to a.new.
        dialog_.Prototype().SetWindowText("${id}.new");
        dialog_.RefreshList();
    }
    void TearDown() override {
        SetFileOpHook({});
        // The hooks are cleared and the delay is set to 500 ms, so later tests get neither the
        // slow moves nor the short delay.
        SetProgressDelay(500);
        SetProgressDialogHook({});
        dialog_.OnCancel();
    }

    SettingsFolders settings_;
    TempFolder folder_;
    TempFolder state_;
    DialogAnswers answers_;
    CRenamerApp app_;
    CMainDlg dialog_;
};

TEST_F(JobWindow, ASlowJobShowsProgressAndCancelStopsItBetweenFiles) {
    // Each move takes a while; the window goes on meanwhile.
    SetFileOpHook([](FileOp op, const std::string&) {
        if (op == FileOp::MoveNoReplace) std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return 0;
    });
    // With a 100 ms delay the progress dialog appears during the job, after about two moves.
    SetProgressDelay(100);
    int ticks = 0;
    QTimer window;
    // A 10 ms timer counts ticks on the window's thread; they keep coming only if the job leaves
    // that thread's event loop free.
    QObject::connect(&window, &QTimer::timeout, [&] { ++ticks; });
    window.start(10);
    bool shown = false;
    SetProgressDialogHook([&](QProgressDialog& progress) {
        shown = true;
        EXPECT_EQ(progress.labelText(), "Renaming files...");
        QPushButton* cancel = progress.findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "&Cancel");
        // Clicking Cancel as soon as the dialog shows stops the job after the file in progress.
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    // Yes answers the rename question and OK dismisses the box that reports the result.
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    QTest::keyClick(&dialog_, Qt::Key_F8);

    EXPECT_TRUE(shown);
    EXPECT_GT(ticks, 5) << "the window's events ran while the job did";
    ASSERT_EQ(answers_.Boxes().size(), 2u);
    // Some files renamed, the others not, none under a temporary name, and
    // the list says which is which.
    const Names names = FolderNames(folder_);
    int renamed = 0;
    for (const std::string& name : names) {
        // A one-letter name is untouched and a ".new" name was renamed; any other name would be a
        // temporary one left behind.
        EXPECT_TRUE(name.size() == 1 || name.ends_with(".new")) << name;
        renamed += name.ends_with(".new");
    }
    EXPECT_GT(renamed, 0);
    EXPECT_LT(renamed, 4);
    // The report counts the files not renamed, 4 - renamed, out of 4.
    EXPECT_EQ(answers_.Boxes()[1].text, SomeFailedMessage(4 - renamed, 4));
    Names old = ColumnTexts(dialog_.List(), kOldColumn);
    std::sort(old.begin(), old.end());
    // The old column is sorted too, since the list's order need not follow the folder listing.
    EXPECT_EQ(old, names);
}

// The progress dialog counts the files done of the files to do.
TEST_F(JobWindow, TheProgressDialogCountsTheFiles) {
    SetFileOpHook([](FileOp op, const std::string&) {
        if (op == FileOp::MoveNoReplace) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return 0;
    });
    SetProgressDelay(50);
    QPointer<QProgressDialog> shown;
    // QPointer becomes null when the dialog is deleted, so the watcher below never reads a
    // destroyed dialog.
    SetProgressDialogHook([&](QProgressDialog& progress) { shown = &progress; });
    int largestMaximum = 0;
    int largestValue = 0;
    QTimer watch;
    // Polled every 5 ms, the largest maximum and value show what the dialog displayed while it was
    // open.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shown == nullptr) return;
        largestMaximum = std::max(largestMaximum, shown->maximum());
        largestValue = std::max(largestValue, shown->value());
    });
    watch.start(5);
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    QTest::keyClick(&dialog_, Qt::Key_F8);
    // The maximum is the number of files to rename, 4.
    EXPECT_EQ(largestMaximum, 4);
    EXPECT_GT(largestValue, 0);
    EXPECT_EQ(FolderNames(folder_), (Names{"a.new", "b.new", "c.new", "d.new"}));
}

TEST_F(JobWindow, AJobThatCannotKeepARecordAsksFirst) {
    // A plain file named quorvel where the records' folder should be makes creating that folder
    // fail with ENOTDIR.
    std::filesystem::remove_all(state_.PathOf("quorvel"));
    std::ofstream(state_.PathOf("quorvel")) << "a file where the records' folder would be";
    answers_.AnswerBox(IDYES);
    // Yes to the rename question, then No to the warning about the missing record, so no file is
    // renamed.
    answers_.AnswerBox(IDNO);
    QTest::keyClick(&dialog_, Qt::Key_F8);
    ASSERT_EQ(answers_.Boxes().size(), 2u);
    const MessageBoxRequest& asked = answers_.Boxes()[1];
    EXPECT_EQ(asked.caption, "Warning");
    EXPECT_EQ(asked.text, NoRecordQuestion(ENOTDIR));
    EXPECT_EQ(asked.Buttons(), MB_YESNO);
    // No is the default button, so pressing Enter on this warning leaves the files alone.
    EXPECT_TRUE(asked.NoIsDefault());
    EXPECT_EQ(FolderNames(folder_), (Names{"a", "b", "c", "d"}));

    answers_.AnswerBox(IDYES);
    // This time Yes goes ahead without a record; with the two earlier boxes that makes five, the
    // last being the done message.
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    QTest::keyClick(&dialog_, Qt::Key_F8);
    ASSERT_EQ(answers_.Boxes().size(), 5u);
    EXPECT_EQ(answers_.Boxes()[4].text, kRenameAllDone);
    EXPECT_EQ(FolderNames(folder_), (Names{"a.new", "b.new", "c.new", "d.new"}));
}

}  // namespace

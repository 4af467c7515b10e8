// SPDX-License-Identifier: GPL-3.0-or-later
// F1 where the desktop has no program to open the manual with: the manual
// shows in a window of Quorvel's own; a missing manual still gets the box.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QTextBrowser>

#include "engine/path_names.h"
#include "platform/shell.h"
#include "support/dialog_answers.h"
#include "support/open_main_window.h"
#include "support/settings_folders.h"
#include "support/temp_folder.h"
#include "ui/main_dlg.h"
#include "ui/manual_window.h"
#include "ui/renamer_app.h"

namespace {

class ManualWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetShellHook([this](const std::string& verb, const std::string& path) {
            requests_.push_back(verb + " " + path);
            return shellAnswer_;
        });
        ASSERT_TRUE(OpenMainWindow(app_, dialog_));
    }
    void TearDown() override { SetShellHook({}); }

    SettingsFolders settings_;
    TempFolder folder_;
    DialogAnswers answers_;
    CRenamerApp app_;
    CMainDlg dialog_;
    std::vector<std::string> requests_;
    int shellAnswer_ = kShellNoAssociation;
};

TEST_F(ManualWindowTest, F1WithoutAnOpenerShowsTheManualReadOnly) {
    // The test programs have the manual beside them, as the installed one has.
    QTest::keyClick(&dialog_, Qt::Key_F1);
    EXPECT_EQ(requests_, (std::vector<std::string>{"open " + ProgramFolder() + "/Manual.html"}));
    EXPECT_TRUE(answers_.Boxes().empty());
    QDialog* window = ManualWindow(&dialog_);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), "Quorvel manual");
    auto* view = window->findChild<QTextBrowser*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->toPlainText().contains("The command line: quorvel-cli"));
    const QString text = view->toPlainText();
    QTest::keyClicks(view, "typed");
    EXPECT_EQ(view->toPlainText(), text);

    // Closed and asked for again: the same one window comes back.
    window->close();
    QTest::keyClick(&dialog_, Qt::Key_F1);
    EXPECT_EQ(ManualWindow(&dialog_), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialog_.findChildren<QDialog*>("manualWindow").size(), 1);
}

TEST_F(ManualWindowTest, WithAnOpenerNoWindowOfItsOwnOpens) {
    shellAnswer_ = 42;
    EXPECT_TRUE(OpenManual(&dialog_, folder_.File("Manual.html", "<p>manual</p>")));
    EXPECT_EQ(ManualWindow(&dialog_), nullptr);
}

TEST_F(ManualWindowTest, AManualThatIsMissingOrNotAFileIsNotShown) {
    EXPECT_FALSE(OpenManual(&dialog_, folder_.PathOf("Manual.html")));
    EXPECT_FALSE(OpenManual(&dialog_, folder_.Folder("Folder.html")));
    shellAnswer_ = kShellFileNotFound;
    EXPECT_FALSE(OpenManual(&dialog_, folder_.File("Manual.html", "<p>manual</p>")));
    EXPECT_EQ(ManualWindow(&dialog_), nullptr);
}

}  // namespace

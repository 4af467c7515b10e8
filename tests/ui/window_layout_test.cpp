// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keyboard order and size: Tab visits every control once,
// the list being one stop; the window grows and maximises, the list grows
// with it and the other controls follow their edges; the size is remembered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "files/file_list.h"
#include "rename/plan_status.h"
#include "settings/registry_store.h"
#include "settings/window_settings.h"
#include "support/dialog_answers.h"
#include "support/open_main_window.h"
#include "support/settings_folders.h"
#include "support/temp_folder.h"

namespace {

// Every test starts from a shown main window whose list holds three rows.
class WindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The three files give the list rows, so the arrow-key check can move from row 0 to row 1.
        for (const char* file : {"a.txt", "b.txt", "c.txt"}) folder_.File(file);
        ASSERT_TRUE(OpenMainWindow(app_, dialog_));
        dialog_.AddFolder(folder_.Path());
    }

    // The control that has the focus (a combo box for its edit field).
    QWidget* Focused() const {
        // A QComboBox's line edit is its child, so when the focus sits in that edit the combo is
        // returned. This lets the tests compare it with the Widget() of the prototype or the
        // filter.
        QWidget* focus = QApplication::focusWidget();
        if (auto* combo =
                qobject_cast<QComboBox*>(focus != nullptr ? focus->parentWidget() : nullptr))
            return combo;
        return focus;
    }
    void PressTab(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The Tab is sent to whichever widget holds the focus, so Qt's focus chain moves on from
        // there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    }
    QRect Geometry(QWidget* widget) const { return widget->geometry(); }
    // A size the screen holds that is larger than the template's.
    QSize Larger() const {
        // The target is 60 pixels wider and 40 taller than the minimum, clipped to the available
        // screen. On a screen no larger than the minimum it may equal the initial size, which the
        // tests assert against.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        const QSize least = dialog_.minimumSize();
        return QSize(std::min(least.width() + 60, screen.width()),
                     std::min(least.height() + 40, screen.height()));
    }

    SettingsFolders settings_;
    TempFolder folder_;
    DialogAnswers answers_;
    CRenamerApp app_;
    CMainDlg dialog_;
};

TEST_F(WindowLayoutTest, TabVisitsEveryControlOnceAndTheListIsOneStop) {
    // The chain ends back at the prototype, which shows Tab wraps after Exit. The list appears
    // once, so a single Tab takes the focus from the list to Add File.
    QWidget* const chain[] = {
        dialog_.Prototype().Widget(),   dialog_.Button(IDC_CLEAR_PROTOTYPE),
        &dialog_.ListWidget(),          dialog_.Button(IDC_ADD_FILE),
        dialog_.Button(IDC_ADD_FOLDER), dialog_.Button(IDC_REMOVE_ITEM),
        dialog_.Button(IDC_REMOVE_ALL), dialog_.Button(IDC_MOVE_UP),
        dialog_.Button(IDC_MOVE_DOWN),  dialog_.Button(IDC_REFRESH),
        dialog_.Filter().Widget(),      dialog_.Button(IDC_CLEAR_FILTER),
        dialog_.Button(IDC_RENAME),     dialog_.Button(IDC_EXIT),
        dialog_.Prototype().Widget(),
    };
    // The focus lands in the combo's line edit, and Focused maps it back to the combo.
    dialog_.Prototype().Widget()->lineEdit()->setFocus();
    ASSERT_EQ(Focused(), chain[0]);
    for (std::size_t i = 1; i < std::size(chain); ++i) {
        PressTab();
        EXPECT_EQ(Focused(), chain[i]) << "stop " << i;
    }
    // Backwards from the list, and the arrow keys inside it.
    dialog_.ListWidget().setFocus();
    dialog_.List().SetSelectedRow(0);
    // Down moves the selection inside the list and keeps the focus there, so the arrow keys do not
    // step between controls.
    QTest::keyClick(&dialog_.ListWidget(), Qt::Key_Down);
    EXPECT_EQ(dialog_.List().GetSelectedRow(), 1);
    EXPECT_EQ(Focused(), &dialog_.ListWidget());
    // Shift+Tab from the list goes back to the control before it in the chain.
    PressTab(Qt::ShiftModifier);
    EXPECT_EQ(Focused(), dialog_.Button(IDC_CLEAR_PROTOTYPE));
}

TEST_F(WindowLayoutTest, TheListGrowsWithTheWindowAndTheControlsFollowTheirEdges) {
    EXPECT_TRUE(dialog_.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QSize initial = dialog_.size();
    // The window opens at its minimum size, so it can only grow from here.
    EXPECT_EQ(dialog_.minimumSize(), initial);
    // right and down move a control by the window's gain in width or height; wide and tall grow it
    // by that gain.
    struct Follows {
        QWidget* widget;
        bool right, down, wide, tall;
    };
    const std::vector<Follows> controls = {
        {&dialog_.ListWidget(), false, false, true, true},
        {dialog_.Prototype().Widget(), false, false, true, false},
        {dialog_.Button(IDC_CLEAR_PROTOTYPE), true, false, false, false},
        {dialog_.Button(IDC_ADD_FILE), false, true, false, false},
        {dialog_.Button(IDC_REFRESH), false, true, false, false},
        {dialog_.Filter().Widget(), true, true, false, false},
        {dialog_.Button(IDC_CLEAR_FILTER), true, true, false, false},
        {dialog_.Button(IDC_RENAME), true, true, false, false},
        {dialog_.Button(IDC_EXIT), true, true, false, false},
    };
    std::vector<QRect> before;
    for (const Follows& control : controls) before.push_back(Geometry(control.widget));

    // Each control's expected rect is its first rect moved and grown by the gain on its flagged
    // axes. For a gain of 60 x 40, Rename moves by (60, 40) at the same size, while the list keeps
    // its top-left corner and grows by 60 x 40.
    const auto expectFollowing = [&](const QSize& size) {
        const int wider = size.width() - initial.width();
        const int taller = size.height() - initial.height();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Follows& c = controls[i];
            QRect expected = before[i].translated(c.right ? wider : 0, c.down ? taller : 0);
            expected.setSize(before[i].size() + QSize(c.wide ? wider : 0, c.tall ? taller : 0));
            EXPECT_EQ(Geometry(c.widget), expected)
                << "control " << i << " at " << size.width() << "x" << size.height();
        }
    };

    dialog_.resize(Larger());
    ASSERT_NE(dialog_.size(), initial);
    expectFollowing(dialog_.size());

    // Never smaller than the template.
    dialog_.resize(100, 100);
    EXPECT_EQ(dialog_.size(), initial);
    expectFollowing(initial);

    dialog_.showMaximized();
    // qWaitFor waits until the window reports it is maximized; the 20 ms after that lets the
    // layout catch up with the new size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog_.isMaximized(); }));
    QTest::qWait(20);
    expectFollowing(dialog_.size());
    dialog_.showNormal();
}

TEST_F(WindowLayoutTest, TheCountsLineRunsAlongTheBottomEdgeBelowEveryControl) {
    QLabel* counts = dialog_.CountsLine();
    ASSERT_NE(counts, nullptr);
    // The placement checks use the label's parent as the bar, not the label itself.
    QWidget* bar = counts->parentWidget();
    // The longest line a list of a million files may give fits at the least size.
    const QString longest = QString::fromStdString(SummaryText({999999, 999999, 999999, 999999}));
    const auto expectPlaced = [&] {
        const QRect line = bar->geometry();
        EXPECT_EQ(line.left(), 0);
        EXPECT_EQ(line.width(), dialog_.width());
        // QRect::bottom is inclusive, so the bar's last row is height - 1.
        EXPECT_EQ(line.bottom(), dialog_.height() - 1);
        EXPECT_TRUE(counts->isVisible());
        EXPECT_GE(counts->contentsRect().width(), counts->fontMetrics().horizontalAdvance(longest));
        EXPECT_GE(counts->height(), counts->fontMetrics().height());
        for (QWidget* control : {static_cast<QWidget*>(&dialog_.ListWidget()),
                                 static_cast<QWidget*>(dialog_.Button(IDC_EXIT)),
                                 static_cast<QWidget*>(dialog_.Button(IDC_ADD_FILE))}) {
            // Positions are mapped into the dialog's coordinates because the controls may sit
            // inside nested widgets.
            const QRect placed(control->mapTo(&dialog_, QPoint(0, 0)), control->size());
            // The comparison is strict: the control's last row must lie above the bar's first row.
            EXPECT_LT(placed.bottom(), line.top()) << "a control overlaps the counts line";
        }
    };
    expectPlaced();
    dialog_.resize(Larger());
    expectPlaced();
    dialog_.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog_.isMaximized(); }));
    QTest::qWait(20);
    expectPlaced();
    dialog_.showNormal();
}

TEST_F(WindowLayoutTest, TheSizeIsRememberedWithTheHistories) {
    const QSize initial = dialog_.size();
    const QSize larger = Larger();
    dialog_.resize(larger);
    // Closing the window writes its size to the settings store, where the next lines read it back.
    dialog_.OnCancel();
    std::string stored;
    ReadStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "wndSize", stored);
    EXPECT_EQ(stored, WindowSizeText({larger.width(), larger.height(), false}));

    CMainDlg again;
    // A new dialog reads the stored size when it initialises.
    again.OnInitDialog();
    EXPECT_EQ(again.size(), larger);
    EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);

    // Stored sizes outside what the window can be are brought within it;
    // a damaged one is no size at all.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Too small is raised to the minimum. Too large is cut to the screen, but never below the
    // minimum, which is why expandedTo is used. Unparseable text and empty text fall back to the
    // minimum.
    const std::vector<std::pair<std::string, QSize>> cases = {
        {"10x10", initial},
        {"32767x32767", screen.expandedTo(initial)},
        {"garbage", initial},
        {"", initial},
    };
    for (const auto& [text, expected] : cases) {
        WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "wndSize", text);
        CMainDlg other;
        other.OnInitDialog();
        EXPECT_EQ(other.size(), expected) << text;
    }

    WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "wndSize",
                     WindowSizeText({larger.width(), larger.height(), true}));
    CMainDlg maximized;
    maximized.OnInitDialog();
    EXPECT_TRUE(maximized.windowState() & Qt::WindowMaximized);
    maximized.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return maximized.isMaximized(); }));
    // Closing while maximized still stores the larger normal size, not the maximized one, and
    // keeps the flag set.
    maximized.OnCancel();
    ReadStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "wndSize", stored);
    EXPECT_EQ(stored, WindowSizeText({larger.width(), larger.height(), true}));
}

}  // namespace

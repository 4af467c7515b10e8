// SPDX-License-Identifier: GPL-3.0-or-later
// What a person sees is whole: the About banner, the captions of message
// boxes, and the entries of the Prototype drop-down.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "platform/combo_box.h"
#include "platform/message_box.h"
#include "support/settings_folders.h"
#include "ui/about_dlg.h"
#include "ui/main_dlg.h"

namespace {

// The first QLabel child must hold at least 300 by 250 pixels of content, and its whole frame must
// lie inside the dialog's rectangle.
TEST(Looks, TheAboutBoxShowsTheWholeBanner) {
    CAboutDlg about(nullptr);
    const QLabel* picture = about.findChild<QLabel*>();
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(picture->contentsRect().width(), 300);
    EXPECT_GE(picture->contentsRect().height(), 250);
    EXPECT_TRUE(about.rect().contains(picture->geometry()));
    // Drawn for the screen's pixels at any scale.
    const QPixmap sharp = AboutBanner(2.0);
    // At scale 2.0 the pixmap holds 600 by 500 device pixels, and its pixel ratio maps them back
    // to the same 300 by 250 logical size the label needs.
    EXPECT_EQ(sharp.size(), QSize(600, 500));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(300, 250));
}

TEST(Looks, AMessageBoxIsWiderThanItsCaption) {
    int width = 0;
    int captionWidth = 0;
    // The hook lets the box really show; the zero-delay timer fires inside MessageBox's modal
    // loop, measures the box and accepts it so the call returns.
    SetMessageBoxHook([](const MessageBoxRequest&) { return kShowMessageBox; });
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        width = box->width();
        QFont title = QApplication::font();
        title.setBold(true);
        // The caption is measured in the bold application font, and the box must be at least 100
        // pixels wider than that.
        captionWidth = QFontMetrics(title).horizontalAdvance(box->windowTitle());
        box->accept();
    });
    MessageBox(nullptr, "No help is available!", "Help Is Not Installed", MB_ICONERROR);
    // The hook is cleared so no later test inherits it.
    SetMessageBoxHook({});
    ASSERT_GT(width, 0);
    EXPECT_GE(width, captionWidth + 100);
}

TEST(Looks, TheDropDownShowsLongPrototypesWhole) {
    SettingsFolders folders;
    CMainDlg dialog;
    dialog.OnInitDialog();
    QComboBox* combo = dialog.Prototype().Widget();
    const QAbstractItemView* view = combo->view();
    // With eliding off and a view at least as wide as its widest entry, no entry is cut short.
    EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, view->fontMetrics().horizontalAdvance(combo->itemText(i)));
    EXPECT_GE(view->minimumWidth(), widest);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "platform/qt_text.h"

namespace {

MessageBoxHook& Hook() {
    // A function-local static, so the hook exists on first use. An empty hook means no test is
    // answering.
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon IconOf(unsigned icon) {
    // The switch is on the whole icon field (type & 0xF0), so only these four exact values map to
    // an icon; any other value gives none.
    switch (icon) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// A message box is at least as wide as its caption needs in the title bar
// (with the window manager's icon and buttons), so the caption is never cut.
void KeepCaptionWhole(QMessageBox& box, const std::string& caption) {
    QFont title = QApplication::font();
    title.setBold(true);
    const int needed = QFontMetrics(title).horizontalAdvance(ToQString(caption)) + 160;
    // A spacer of that width spans every column of a new bottom row. Without a grid layout, the
    // box keeps its own width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

int MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
               unsigned type) {
    const MessageBoxRequest request{text, caption, type};
    if (Hook()) {
        // Any hook answer other than kShowMessageBox is returned as it is, and no box is built.
        const int answer = Hook()(request);
        if (answer != kShowMessageBox) return answer;
    }
    QMessageBox box(IconOf(request.Icon()), ToQString(caption), ToQString(text),
                    QMessageBox::NoButton, parent);
    if (request.Buttons() == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(request.NoIsDefault() ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    KeepCaptionWhole(box, caption);
    // Closing with Escape or the title bar gives no standard button. A Yes/No box then counts as
    // No, and an OK box returns IDCANCEL.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Ok:
            return IDOK;
        default:
            return request.Buttons() == MB_YESNO ? IDNO : IDCANCEL;
    }
}

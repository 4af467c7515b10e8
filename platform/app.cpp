// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/app.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include "platform/dialog.h"
#include "platform/wait_cursor.h"

CWinApp::CWinApp() {
    // The filter sits on the application object, so it sees key presses for every widget,
    // including dialogs and message boxes.
    QApplication::instance()->installEventFilter(&filter_);
    // Long operations of the core show the wait cursor.
    SetBusyIndicator([](bool busy) {
        if (busy) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
    });
}

CWinApp::~CWinApp() {
    // The busy indicator is reset to an empty function before the object goes away. The instance
    // check covers a QApplication that is already destroyed.
    SetBusyIndicator({});
    if (QApplication::instance() != nullptr) QApplication::instance()->removeEventFilter(&filter_);
}

int CWinApp::Run() {
    InitInstance();
    return 0;
}

bool CWinApp::ProcessMessageFilter(QEvent* event) {
    // Only key presses are looked up, and only when there is a main window and the table is not
    // empty. Every other event passes on untouched.
    if (event->type() != QEvent::KeyPress || m_pMainWnd == nullptr || accelerators_.empty())
        return false;
    return TranslateAccelerator(m_pMainWnd, static_cast<const QKeyEvent&>(*event));
}

bool CWinApp::TranslateAccelerator(CDialog* window, const QKeyEvent& key) const {
    // The keypad flag is dropped, so Ctrl with the keypad "+" matches the same entry as Ctrl with
    // the main "+".
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const QKeyCombination pressed(modifiers, static_cast<Qt::Key>(key.key()));
    // Entries are tried in table order, and the first match wins.
    for (const Accelerator& accelerator : accelerators_) {
        if (accelerator.key == pressed) {
            window->OnCommand(accelerator.command);
            return true;
        }
    }
    return false;
}

bool CWinApp::Filter::eventFilter(QObject* watched, QEvent* event) {
    // Key events reach a window first and its focus widget next; the first
    // sight is the one that counts.
    if (event->type() == QEvent::KeyPress && app_.ProcessMessageFilter(event)) return true;
    // Events not consumed go on to the base filter and then to their target.
    return QObject::eventFilter(watched, event);
}

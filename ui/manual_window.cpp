// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/manual_window.h"

#include <QDialog>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/qt_text.h"
#include "platform/shell.h"

namespace {

// ManualWindow finds the window among the owner's direct children by this name, so an owner has at
// most one.
constexpr const char* kWindowName = "manualWindow";

QDialog* NewManualWindow(QWidget* owner) {
    auto* window = new QDialog(owner);
    window->setObjectName(kWindowName);
    // A window with no owner deletes itself on close. An owned window is only hidden, and is found
    // and reused next time.
    if (owner == nullptr) window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QTextBrowser(window);
    view->setOpenExternalLinks(true);
    layout->addWidget(view);
    window->resize(900, 760);
    return window;
}

// Shows the manual in the window of `owner`; false when it cannot be read.
bool ShowManualWindow(QWidget* owner, const std::string& path) {
    const QFileInfo file(ToQString(path));
    // The file is checked before any window is made, so an unreadable manual leaves no empty
    // window behind.
    if (!file.isFile() || !file.isReadable()) return false;
    QDialog* window = ManualWindow(owner);
    if (window == nullptr) window = NewManualWindow(owner);
    auto* view = window->findChild<QTextBrowser*>();
    view->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // The document's own title is used when it has one.
    window->setWindowTitle(view->documentTitle().isEmpty() ? QStringLiteral("Quorvel manual")
                                                           : view->documentTitle());
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace

QDialog* ManualWindow(QWidget* owner) {
    if (owner == nullptr) return nullptr;
    return owner->findChild<QDialog*>(kWindowName, Qt::FindDirectChildrenOnly);
}

bool OpenManual(QWidget* owner, const std::string& path) {
    const int opened = ShellExecute(owner, "open", path);
    // The shell call counts as having opened the manual only when its result is above 32.
    if (opened > 32) return true;
    // Only a missing association falls back to the built-in window; every other failure returns
    // false.
    return opened == kShellNoAssociation && ShowManualWindow(owner, path);
}

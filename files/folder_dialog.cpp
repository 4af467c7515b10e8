// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/folder_dialog.h"

#include <QApplication>

#include "platform/file_dialogs.h"
#include "platform/folder_listing.h"
#include "platform/message_box.h"

// Null title or initial folder texts are stored as empty strings, so later code only has to test
// empty().
CFolderDialog::CFolderDialog(const char* title, const char* initialFolder, QWidget* parent,
                             unsigned flags)
    : CDialog(parent),
      title_(title != nullptr ? title : ""),
      initialFolder_(initialFolder != nullptr ? initialFolder : ""),
      flags_(flags) {}

int CFolderDialog::DoModal() {
    FileDialogRequest request;
    request.kind = FileDialogKind::ChooseFolder;
    request.title = title_;
    // With no initial folder, the chooser starts at the root set by SetRootFolder, which may
    // itself be empty.
    request.initialPath = initialFolder_.empty() ? rootFolder_ : initialFolder_;

    FolderChooserEvents events;
    // chooser_ holds the open chooser only while a reaction runs, so SetOKText and SetExpanded
    // work from inside OnInitialized or OnSelChanged and do nothing at any other time.
    events.initialized = [this](QWidget* chooser) {
        chooser_ = chooser;
        OnInitialized();
        chooser_ = nullptr;
    };
    events.selectionChanged = [this](QWidget* chooser, const std::string& path) {
        chooser_ = chooser;
        OnSelChanged(path);
        chooser_ = nullptr;
    };
    const auto chosen = RunFileDialog(parentWidget(), request, events);
    // No result at all means the user cancelled.
    if (!chosen) return -1;
    // A pick that is empty or not absolute has no file-system path.
    if (chosen->empty() || chosen->front() != '/') return IDCANCEL;
    // Trailing slashes are stripped but the first character is kept, so "/home/a//" becomes
    // "/home/a" and "/" stays "/".
    selectedPath_ = *chosen;
    while (selectedPath_.size() > 1 && selectedPath_.back() == '/') selectedPath_.pop_back();
    return IDOK;
}

void CFolderDialog::OnInitialized() {
    // Shows the initial folder as soon as the chooser is up.
    if (!initialFolder_.empty()) SetExpanded(initialFolder_);
}

void CFolderDialog::OnSelChanged(const std::string&) {
    // The chooser has no status line; BIF_STATUSTEXT has nothing to show in.
}

int CFolderDialog::OnValidateFailed(const std::string&) {
    QApplication::beep();
    return 1;
}

void CFolderDialog::OnIUnknown(void*) {}

void CFolderDialog::SetOKText(const std::string& text) {
    if (chooser_ != nullptr) SetChooserAcceptText(chooser_, text);
}

void CFolderDialog::SetExpanded(const std::string& path) {
    if (chooser_ != nullptr) SetChooserFolder(chooser_, path);
}

bool CFolderDialog::SetRootFolder(const char* path) {
    if (path == nullptr) {
        rootFolder_.clear();
        return true;
    }
    std::string folder = path;
    // Only the existence check uses the added "/", so "/tmp" is checked as "/tmp/" while
    // rootFolder_ keeps "/tmp". An empty path is checked as "/" and stored empty, so GetRootFolder
    // then reports no root.
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (!PathExists(folder)) return false;
    rootFolder_ = path;
    return true;
}

bool CFolderDialog::GetRootFolder(std::string& path) const {
    // Leaves `path` untouched when no root is set.
    if (rootFolder_.empty()) return false;
    path = rootFolder_;
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The user manual: opened with the desktop's own program, or where the
// desktop has none, in a window of Quorvel's own.
#pragma once

#include <string>

class QDialog;
class QWidget;

// Opens the manual at `path` with the desktop's opener; when there is no
// opener, shows it read-only in a window of `owner` (the one window, raised
// when it is open already). False when there is no manual to show.
bool OpenManual(QWidget* owner, const std::string& path);

// The manual's window of `owner`, or null when it has none.
QDialog* ManualWindow(QWidget* owner);

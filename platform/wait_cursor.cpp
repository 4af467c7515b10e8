// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wait_cursor.h"

namespace {

// One indicator shared by every CWaitCursor; empty until SetBusyIndicator installs one.
std::function<void(bool)>& Indicator() {
    static std::function<void(bool)> indicator;
    return indicator;
}

}  // namespace

void SetBusyIndicator(std::function<void(bool busy)> indicator) {
    Indicator() = std::move(indicator);
}

CWaitCursor::CWaitCursor() {
    if (!Indicator()) return;
    Indicator()(true);
    shown_ = true;
}

// Ends only what this object began; an indicator removed since construction is not called.
CWaitCursor::~CWaitCursor() {
    if (shown_ && Indicator()) Indicator()(false);
}

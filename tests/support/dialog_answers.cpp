// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/dialog_answers.h"

#include <gtest/gtest.h>

DialogAnswers::DialogAnswers() {
    // Each box is recorded, then answered from the front of the queue; with nothing queued, the
    // test fails and IDCANCEL is returned so the code under test goes on rather than waiting.
    SetMessageBoxHook([this](const MessageBoxRequest& request) {
        boxes_.push_back(request);
        if (boxAnswers_.empty()) {
            ADD_FAILURE() << "unexpected message box: " << request.caption << ": " << request.text;
            return IDCANCEL;
        }
        const int answer = boxAnswers_.front();
        boxAnswers_.pop_front();
        return answer;
    });
    // File dialogs work the same way; an unexpected one counts as cancelled (nullopt).
    SetFileDialogHook([this](const FileDialogRequest& request) -> std::optional<std::string> {
        dialogs_.push_back(request);
        if (dialogAnswers_.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto answer = dialogAnswers_.front();
        dialogAnswers_.pop_front();
        return answer;
    });
}

// Both hooks capture `this`, so they are cleared before the object goes away.
DialogAnswers::~DialogAnswers() {
    SetMessageBoxHook({});
    SetFileDialogHook({});
}

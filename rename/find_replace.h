// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace over the New cells of the file list: a plain text,
// matching letter case or not, or a regular expression. The one operation
// behind the Replace dialog and quorvel-cli's --find and --replace.
#pragma once

#include <memory>
#include <string>

#include "platform/list_ctrl.h"

class RegexReplace;

struct FindReplaceRequest {
    std::string find;
    std::string replacement;
    bool matchCase = false;
    bool regularExpression = false;
};

struct FindReplaceResult {
    // Why the pattern or the replacement cannot be used; nothing was replaced.
    std::string error;
    // New cells left as they were because the result would not fit a cell.
    int tooLong = 0;
    // New cells left as they were because matching reached its limits, or
    // was not tried once it had reached them on many names.
    int tooComplex = 0;
};

// How many names may exhaust the match limit before the rest are left
// untried: a pattern that backtracks without end costs some milliseconds a
// name, and the window must not hang over 100,000 of them.
inline constexpr int kTooComplexNamesBeforeGivingUp = 16;

// Replaces in one name after another, as Replace does in each New cell;
// counts in `Result` the names it left as they were.
class NameReplacer {
public:
    explicit NameReplacer(const FindReplaceRequest& request);
    ~NameReplacer();
    NameReplacer(const NameReplacer&) = delete;
    NameReplacer& operator=(const NameReplacer&) = delete;

    // Why the pattern or the replacement cannot be used (then nothing is
    // replaced), or empty.
    const std::string& Error() const { return result_.error; }
    // Replaces in `name`; false when it is left as it was (no match, or a
    // result too long for a cell, or too much work).
    bool Apply(std::string& name);
    const FindReplaceResult& Result() const { return result_; }

private:
    FindReplaceRequest request_;
    std::unique_ptr<RegexReplace> regex_;
    FindReplaceResult result_;
};

// Replaces in every New cell, top to bottom, as one change of the list.
FindReplaceResult ReplaceInNewNames(CListCtrl& list, const FindReplaceRequest& request);

// Plain replacing; a cell the replacement would make longer than a cell
// holds is left as it was.
void ReplaceInNewNames(CListCtrl& list, const std::string& find, const std::string& replacement,
                       bool matchCase);

// What to tell the user about a result: the error, or how many names were
// left unchanged and why; empty when every name was replaced as asked.
std::string FindReplaceWarning(const FindReplaceResult& result);

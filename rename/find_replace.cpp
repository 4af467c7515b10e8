// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/find_replace.h"

#include "engine/text_utils.h"
#include "files/file_list.h"
#include "rename/regex_replace.h"

namespace {

// Spells a count with its noun, as 1 gives "1 name" and 3 gives "3 names"; FindReplaceWarning only
// calls it with counts above zero.
std::string Names(int count) { return std::to_string(count) + (count == 1 ? " name" : " names"); }

std::string LeftAsTheyWere(int count) {
    return count == 1 ? "; it was left as it was." : "; they were left as they were.";
}

}  // namespace

// A plain request builds no RegexReplace and leaves the error empty; a regular expression is
// compiled once here, and any error it reports is copied into the result, where it makes every
// later Apply return false.
NameReplacer::NameReplacer(const FindReplaceRequest& request) : request_(request) {
    if (!request_.regularExpression) return;
    regex_ = std::make_unique<RegexReplace>(request_.find, request_.replacement, request_.matchCase);
    result_.error = regex_->Error();
}

NameReplacer::~NameReplacer() = default;

// Returns true only when `name` was replaced; on every false path `name` is left as it came in.
bool NameReplacer::Apply(std::string& name) {
    if (!result_.error.empty()) return false;
    if (regex_ == nullptr) {
        std::string replaced = name;
        if (request_.matchCase) {
            ReplaceAll(replaced, request_.find, request_.replacement);
        } else {
            ReplaceAllNoCase(replaced, request_.find, request_.replacement);
        }
        // The replacing is done on a copy, so a result longer than kCellLimit leaves the name as
        // it was and is counted in tooLong.
        if (replaced.size() > kCellLimit) {
            ++result_.tooLong;
            return false;
        }
        name = std::move(replaced);
        return true;
    }
    // A pattern that keeps reaching the match limits is not tried on the
    // names after it.
    if (result_.tooComplex >= kTooComplexNamesBeforeGivingUp) {
        // Once 16 names have hit the match limits, each later name is counted in tooComplex
        // without being matched at all, so the count covers untried names too.
        ++result_.tooComplex;
        return false;
    }
    switch (regex_->Apply(name, kCellLimit)) {
        case RegexReplace::Outcome::Replaced:
            return true;
        case RegexReplace::Outcome::TooLong:
            ++result_.tooLong;
            return false;
        case RegexReplace::Outcome::TooComplex:
            ++result_.tooComplex;
            return false;
        // No match is not counted anywhere: only names left unchanged for a reason show up in the
        // warning.
        case RegexReplace::Outcome::Unchanged:
            return false;
    }
    // Reached only by a value outside the four outcomes handled above.
    return false;
}

FindReplaceResult ReplaceInNewNames(CListCtrl& list, const FindReplaceRequest& request) {
    const CListCtrl::Batch batch(list);
    NameReplacer replacer(request);
    // The error can only come from the constructor, so an unusable pattern stops the loop before
    // its first row.
    for (int row = 0; row < list.GetItemCount() && replacer.Error().empty(); ++row) {
        std::string name = list.GetItemText(row, kNewColumn);
        if (replacer.Apply(name)) list.SetItemText(row, kNewColumn, name);
    }
    return replacer.Result();
}

void ReplaceInNewNames(CListCtrl& list, const std::string& find, const std::string& replacement,
                       bool matchCase) {
    // Plain replacing with the result dropped, so a caller of this form gets no count of the cells
    // left unchanged.
    ReplaceInNewNames(list, FindReplaceRequest{find, replacement, matchCase, false});
}

std::string FindReplaceWarning(const FindReplaceResult& result) {
    // An error replaces the counts, since nothing was replaced at all; otherwise the two counts
    // each give one sentence on a line of its own, for example "3 names would have become longer
    // than ... bytes; they were left as they were."
    if (!result.error.empty()) return result.error;
    std::string warning;
    if (result.tooComplex != 0) {
        warning += "The regular expression needed too much work on " + Names(result.tooComplex) +
                   LeftAsTheyWere(result.tooComplex);
    }
    if (result.tooLong != 0) {
        if (!warning.empty()) warning += '\n';
        warning += Names(result.tooLong) + " would have become longer than " +
                   std::to_string(kCellLimit) + " bytes" + LeftAsTheyWere(result.tooLong);
    }
    return warning;
}

#include "rename/find_replace.h"

#include "engine/text_utils.h"
#include "files/file_list.h"
#include "rename/regex_replace.h"

namespace {

std::string Names(int count) { return std::to_string(count) + (count == 1 ? " name" : " names"); }

std::string LeftAsTheyWere(int count) {
    return count == 1 ? "; it was left as it was." : "; they were left as they were.";
}

FindReplaceResult ReplacePlainText(CListCtrl& list, const FindReplaceRequest& request) {
    FindReplaceResult result;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::string name = list.GetItemText(row, kNewColumn);
        if (request.matchCase) {
            ReplaceAll(name, request.find, request.replacement);
        } else {
            ReplaceAllNoCase(name, request.find, request.replacement);
        }
        if (name.size() <= kCellLimit) {
            list.SetItemText(row, kNewColumn, name);
        } else {
            ++result.tooLong;
        }
    }
    return result;
}

FindReplaceResult ReplaceByPattern(CListCtrl& list, const FindReplaceRequest& request) {
    FindReplaceResult result;
    const RegexReplace regex(request.find, request.replacement, request.matchCase);
    if (!regex.Error().empty()) {
        result.error = regex.Error();
        return result;
    }
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (result.tooComplex >= kTooComplexNamesBeforeGivingUp) {
            result.tooComplex += list.GetItemCount() - row;
            break;
        }
        std::string name = list.GetItemText(row, kNewColumn);
        switch (regex.Apply(name, kCellLimit)) {
            case RegexReplace::Outcome::Replaced:
                list.SetItemText(row, kNewColumn, name);
                break;
            case RegexReplace::Outcome::TooLong:
                ++result.tooLong;
                break;
            case RegexReplace::Outcome::TooComplex:
                ++result.tooComplex;
                break;
            case RegexReplace::Outcome::Unchanged:
                break;
        }
    }
    return result;
}

}  // namespace

FindReplaceResult ReplaceInNewNames(CListCtrl& list, const FindReplaceRequest& request) {
    const CListCtrl::Batch batch(list);
    return request.regularExpression ? ReplaceByPattern(list, request)
                                     : ReplacePlainText(list, request);
}

void ReplaceInNewNames(CListCtrl& list, const std::string& find, const std::string& replacement,
                       bool matchCase) {
    ReplaceInNewNames(list, FindReplaceRequest{find, replacement, matchCase, false});
}

std::string FindReplaceWarning(const FindReplaceResult& result) {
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

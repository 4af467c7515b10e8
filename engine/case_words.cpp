// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/case_words.h"

#include "engine/text_utils.h"

// Words are compared exactly, so any other word, "Low" included, leaves the text untouched and
// returns false.
bool ApplyCaseWord(std::string_view caseWord, std::string& text) {
    if (caseWord == "low") {
        LowercaseInPlace(text);
    } else if (caseWord == "up") {
        UppercaseInPlace(text);
    } else if (caseWord == "cap") {
        CapitalizeInPlace(text);
    } else {
        return false;
    }
    return true;
}

// Must accept exactly the three words that ApplyCaseWord accepts.
bool IsCaseWord(std::string_view word) { return word == "low" || word == "up" || word == "cap"; }

// SPDX-License-Identifier: GPL-3.0-or-later
// The case words of the prototype language: "low", "up" and "cap".
#pragma once

#include <string>
#include <string_view>

// Applies the case word to `text`. Returns false, leaving `text` alone, for
// any word other than the three (they match exactly and case-sensitively).
bool ApplyCaseWord(std::string_view caseWord, std::string& text);

// Whether `word` is one of the three case words.
bool IsCaseWord(std::string_view word);

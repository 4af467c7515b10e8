// SPDX-License-Identifier: GPL-3.0-or-later
// Letter case by Unicode's simple case mappings: one character always maps
// to one character. Texts are UTF-8; a byte that is not part of a valid
// character keeps its case.
#pragma once

#include <string>
#include <string_view>

enum class LetterCase { Lower, Upper, Title };

// The character's simple mapping to `to` (the character itself without one).
char32_t MapLetterCase(char32_t character, LetterCase to);

// Appends `text` to `out` with every character mapped to `to`.
void AppendInCase(std::string_view text, LetterCase to, std::string& out);

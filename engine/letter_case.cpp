// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/letter_case.h"

#include <algorithm>

#include "engine/case_table.h"
#include "engine/text_utils.h"

namespace {

char AsciiInCase(char c, LetterCase to) {
    // ASCII only. Any case other than Lower, including Title, maps a-z to upper case.
    if (to == LetterCase::Lower)
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

char32_t MapLetterCase(char32_t character, LetterCase to) {
    const CaseMapping* end = kCaseMappings + kCaseMappingCount;
    // The binary search needs kCaseMappings sorted by character. generate_case_table writes its
    // rows in increasing code point order.
    const CaseMapping* row = std::lower_bound(
        kCaseMappings, end, character,
        [](const CaseMapping& mapping, char32_t c) { return mapping.character < c; });
    // A character without a row maps to itself.
    if (row == end || row->character != character) return character;
    switch (to) {
        case LetterCase::Lower:
            return row->lower;
        case LetterCase::Upper:
            return row->upper;
        case LetterCase::Title:
            return row->title;
    }
    // Reached only by a LetterCase value outside the three enumerators.
    return character;
}

void AppendInCase(std::string_view text, LetterCase to, std::string& out) {
    for (std::size_t at = 0; at < text.size();) {
        // ASCII bytes skip decoding and the table lookup.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            out += AsciiInCase(text[at], to);
            ++at;
            continue;
        }
        const std::size_t length = CharacterLength(text, at);
        // A lone byte of length 1 at or above 0x80 is copied unchanged.
        if (length == 1) {
            out += text[at];
        } else {
            // The mapped character may need a different number of bytes than the original.
            AppendCharacter(MapLetterCase(DecodeCharacter(text, at, length), to), out);
        }
        at += length;
    }
}

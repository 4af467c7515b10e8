// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/letter_case.h"

#include <algorithm>

#include "engine/case_table.h"
#include "engine/text_utils.h"

namespace {

char AsciiInCase(char c, LetterCase to) {
    if (to == LetterCase::Lower)
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

char32_t MapLetterCase(char32_t character, LetterCase to) {
    const CaseMapping* end = kCaseMappings + kCaseMappingCount;
    const CaseMapping* row = std::lower_bound(
        kCaseMappings, end, character,
        [](const CaseMapping& mapping, char32_t c) { return mapping.character < c; });
    if (row == end || row->character != character) return character;
    switch (to) {
        case LetterCase::Lower:
            return row->lower;
        case LetterCase::Upper:
            return row->upper;
        case LetterCase::Title:
            return row->title;
    }
    return character;
}

char32_t DecodeCharacter(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[at + i]));
    };
    char32_t c = byte(0) & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

void AppendCharacter(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendInCase(std::string_view text, LetterCase to, std::string& out) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            out += AsciiInCase(text[at], to);
            ++at;
            continue;
        }
        const std::size_t length = CharacterLength(text, at);
        if (length == 1) {
            out += text[at];
        } else {
            AppendCharacter(MapLetterCase(DecodeCharacter(text, at, length), to), out);
        }
        at += length;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_utils.h"

#include <array>

#include "engine/letter_case.h"

namespace {

using CharTable = std::array<bool, 256>;

// Builds a 256-entry table indexed by byte value, true for each byte of `members`. Being
// constexpr, the tables below are filled at compile time. Casting through unsigned char keeps
// bytes at or above 0x80 from indexing with a negative value.
constexpr CharTable MakeTable(std::string_view members) {
    CharTable table{};
    for (char c : members) table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr CharTable kWhitespaceTable = MakeTable(kWhitespaceChars);
constexpr CharTable kDelimiterTable = MakeTable(kWordDelimiters);
constexpr CharTable kInvalidNameTable = MakeTable(kInvalidNameChars);

// What formatted stream input skips before a number: the C locale's isspace.
constexpr CharTable kStreamSpaceTable = MakeTable(" \t\n\v\f\r");

bool InTable(const CharTable& table, char c) { return table[static_cast<unsigned char>(c)]; }

// Gives a digit's value in any base up to 36, in either letter case. Anything else gives 99, so
// the caller's `digit >= base` test stops on it for every base.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

}  // namespace

bool IsWhitespaceChar(char c) { return InTable(kWhitespaceTable, c); }
bool IsWordDelimiter(char c) { return InTable(kDelimiterTable, c); }
bool IsInvalidNameChar(char c) { return InTable(kInvalidNameTable, c); }

// Replaces byte by byte and keeps the length. Every character of kInvalidNameChars is ASCII, so no
// byte of a multi-byte character is ever touched.
std::string CleanedName(std::string_view text) {
    std::string cleaned(text);
    for (char& c : cleaned) {
        if (IsInvalidNameChar(c)) c = ' ';
    }
    return cleaned;
}

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Non-ASCII text goes through AppendInCase into a new buffer because a character's mapped form may
// take a different number of bytes. On the ASCII path Upper and Title both map a-z to A-Z.
void ChangeCase(std::string& text, LetterCase to) {
    if (IsAscii(text)) {
        // The common case needs no second buffer: ASCII maps to ASCII.
        for (char& c : text) {
            if (to == LetterCase::Lower && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (to != LetterCase::Lower && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return;
    }
    std::string mapped;
    mapped.reserve(text.size());
    AppendInCase(text, to, mapped);
    text.swap(mapped);
}

}  // namespace

void UppercaseInPlace(std::string& text) { ChangeCase(text, LetterCase::Upper); }

void LowercaseInPlace(std::string& text) { ChangeCase(text, LetterCase::Lower); }

std::string Uppercased(std::string_view text) {
    std::string copy(text);
    UppercaseInPlace(copy);
    return copy;
}

std::string Lowercased(std::string_view text) {
    std::string copy(text);
    LowercaseInPlace(copy);
    return copy;
}

// Example: "éCOLE" puts the 2-byte "é" in title case and lowers "COLE", giving "École". Empty text
// returns first because CharacterLength reads the byte at 0.
void CapitalizeInPlace(std::string& text) {
    if (text.empty()) return;
    const std::string_view view(text);
    const std::size_t first = CharacterLength(view, 0);
    std::string mapped;
    mapped.reserve(text.size());
    AppendInCase(view.substr(0, first), LetterCase::Title, mapped);
    AppendInCase(view.substr(first), LetterCase::Lower, mapped);
    text.swap(mapped);
}

// Scans in from both ends. `last > first` stops the back scan at the front one, so all-blank text
// gives an empty view. Vertical tab is never trimmed.
std::string_view TrimmedView(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsWhitespaceChar(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && IsWhitespaceChar(text[last - 1])) --last;
    return text.substr(first, last - first);
}

void TrimLeftInPlace(std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && IsWhitespaceChar(text[first])) ++first;
    text.erase(0, first);
}

void TrimRightInPlace(std::string& text) {
    std::size_t last = text.size();
    while (last > 0 && IsWhitespaceChar(text[last - 1])) --last;
    text.erase(last);
}

// Right side first, so the erase at the front moves only the bytes that are kept.
void TrimInPlace(std::string& text) {
    TrimRightInPlace(text);
    TrimLeftInPlace(text);
}

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text)); }

void ReplaceAll(std::string& text, std::string_view find, std::string_view replacement) {
    // An empty `find` would match at every position and never end the loop.
    if (find.empty()) return;
    std::size_t at = text.find(find);
    while (at != std::string::npos) {
        text.replace(at, find.size(), replacement);
        // The search resumes after the inserted replacement, so a replacement that holds `find`
        // cannot loop: "a" to "aa" in "ab" gives "aab" and stops.
        at = text.find(find, at + replacement.size());
    }
}

void ReplaceAllNoCase(std::string& text, std::string_view find, std::string_view replacement) {
    if (find.empty()) return;
    // The lowered copy is searched. A character may change its length when
    // lowered, so each of its positions that starts a character remembers
    // where that character starts in the text; a match counts only when it
    // starts and ends between characters.
    constexpr std::size_t kInside = std::string::npos;
    // Example: "ÉM" lowers to "ém" with origin {0, npos, 2, 3}. The Kelvin sign (3 bytes) followed
    // by "M" lowers to "km" with origin {0, 3, 4}, so a match of "km" replaces original bytes 0 to
    // 4.
    std::string lowered;
    lowered.reserve(text.size());
    std::vector<std::size_t> origin;
    origin.reserve(text.size() + 1);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        origin.push_back(at);
        AppendInCase(std::string_view(text).substr(at, length), LetterCase::Lower, lowered);
        origin.resize(lowered.size(), kInside);
        at += length;
    }
    // This closing entry lets `origin[end]` be read when a match ends at the end of the lowered
    // text.
    origin.push_back(text.size());

    const std::string loweredFind = Lowercased(find);
    std::string result;
    bool replaced = false;
    std::size_t copied = 0;
    for (std::size_t from = 0;;) {
        const std::size_t hit = lowered.find(loweredFind, from);
        if (hit == std::string::npos) break;
        const std::size_t end = hit + loweredFind.size();
        if (origin[hit] == kInside || origin[end] == kInside) {
            // Skips by one byte rather than past the match, so a later overlapping match can still
            // be found.
            from = hit + 1;
            continue;
        }
        // Copies the original bytes between the previous replaced span and this match, so
        // unmatched text keeps its own case.
        result.append(text, copied, origin[hit] - copied);
        result += replacement;
        copied = origin[end];
        replaced = true;
        from = end;
    }
    // With no match the text is left as it was, without a copy.
    if (!replaced) return;
    result.append(text, copied);
    text.swap(result);
}

// With ',': "a, b" gives {"a","b"}, "a,,b" gives {"a","","b"}, "a," gives {"a"}, "," gives {""},
// and empty text gives nothing and false.
bool SplitTokens(std::string_view text, char delimiter, Tokens& tokens) {
    tokens.clear();
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(delimiter, begin);
        if (end == std::string_view::npos) end = text.size();
        tokens.emplace_back(TrimmedView(text.substr(begin, end - begin)));
        begin = end + 1;
    }
    return !tokens.empty();
}

// Spans are byte offsets. `end + 1` skips the delimiter that ended the word. Example: "hi, you"
// gives {0,2} and {4,3}.
bool FindWords(std::string_view text, std::vector<WordSpan>& words) {
    words.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsWordDelimiter(text[at])) ++at;
        if (at == text.size()) break;
        std::size_t end = at;
        while (end < text.size() && !IsWordDelimiter(text[end])) ++end;
        words.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at)});
        at = end + 1;
    }
    return !words.empty();
}

// Example in base 16: "  -0x1F" skips the blanks, notes the sign, skips "0x", reads 31 and gives
// 2^32 - 31. "0xg" keeps no prefix, reads "0" and gives 0.
bool ReadUnsigned(std::string_view text, unsigned base, std::uint32_t& value) {
    std::size_t at = 0;
    while (at < text.size() && InTable(kStreamSpaceTable, text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // A "0x" prefix counts only when a hexadecimal digit follows it; otherwise
    // the "0" alone is the number.
    if (base == 16 && at + 2 < text.size() && text[at] == '0' &&
        (text[at + 1] == 'x' || text[at + 1] == 'X') && DigitValue(text[at + 2]) < 16) {
        at += 2;
    }
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; at < text.size(); ++at, ++digits) {
        const int digit = DigitValue(text[at]);
        if (digit >= static_cast<int>(base)) break;
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        // Checking after each digit keeps magnitude at most 0xFFFFFFFF before it is multiplied
        // again, so the 64-bit value cannot overflow.
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    if (digits == 0) return false;
    const auto low = static_cast<std::uint32_t>(magnitude);
    // Negation wraps modulo 2^32: "-1" gives 4294967295.
    value = negative ? static_cast<std::uint32_t>(0u - low) : low;
    return true;
}

std::uint32_t ParseUnsigned(std::string_view text) {
    std::uint32_t value = 0;
    return ReadUnsigned(text, 10, value) ? value : 0;
}

// Needs `at` below the size. Gives 1 for ASCII, for bytes that cannot lead (0x80-0xC1, 0xF5-0xFF),
// for a sequence cut off by the end and for a bad continuation byte, so callers always advance.
// Example: E2 82 AC gives 3; E0 80 80 gives 1, its second byte being below 0xA0.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (at + length > text.size()) return 1;
    if (byte(at + 1) < low || byte(at + 1) > high) return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 1;
    }
    return length;
}

char32_t DecodeCharacter(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[at + i]));
    };
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = byte(0) & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

// The code point's range picks 1 to 4 bytes; 0xE9 becomes C3 A9.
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

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        // CharacterLength gives 1 for every byte that is not part of a valid character, so a
        // length of 1 on a byte at or above 0x80 marks one.
        if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) return false;
        at += length;
    }
    return true;
}

// Empty text gives an empty vector.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    starts.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at))
        starts.push_back(at);
    return starts;
}

// Example: "aé" (3 bytes) with limit 2 stops before "é" and gives "a".
std::string_view CutBetweenCharacters(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = 0;
    for (std::size_t at = 0; at < limit;) {
        const std::size_t next = at + CharacterLength(text, at);
        if (next > limit) break;
        end = at = next;
    }
    return text.substr(0, end);
}

bool ReadNumberWidth(std::string_view token, std::size_t& width) {
    constexpr std::size_t kWidest = 10;
    // "7" gives 7 and "10" gives 10; "0", "05", "11" and "123" are refused.
    if (token.empty() || token.size() > 2 || token[0] == '0') return false;
    std::size_t value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (value > kWidest) return false;
    width = value;
    return true;
}

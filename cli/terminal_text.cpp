// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_text.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <vector>

#include "engine/text_utils.h"

namespace {

constexpr const char* kHex = "0123456789abcdef";
// Marks where a shortened name was cut; it is counted as one column.
constexpr std::string_view kEllipsis = "\xe2\x80\xa6";

// The backslash is excluded so that it only ever starts an escape, and an escape cannot be
// mistaken for a name holding the same text.
bool IsPlainByte(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\'; }

// The columns of a character as the C library counts them, whatever the
// process locale: -1 for a character it cannot show.
int CharacterColumns(char32_t point) {
    // The locale is made once and switched in for this thread only around the call, leaving the
    // process locale alone. If the locale cannot be made, every character counts as 1 column.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0)) return 1;
    const locale_t previous = uselocale(utf8);
    const int columns = wcwidth(static_cast<wchar_t>(point));
    uselocale(previous);
    return columns;
}

// Marks that reorder the text around them: a name holding one could show as
// another name.
bool SteersDirection(char32_t point) {
    return point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

std::string Escape(char32_t point, int digits, char letter) {
    std::string out = {'\\', letter};
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(point >> shift) & 15];
    return out;
}

// Calls `visit(text, columns)` for each character of `name` as shown.
template <typename Visit>
void ForEachShown(std::string_view name, Visit&& visit) {
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = CharacterLength(name, at);
        const std::string_view character = name.substr(at, length);
        at += length;
        const auto c = static_cast<unsigned char>(character[0]);
        // A one-byte step is shown plain, as a two-character escape in 2 columns, or as \xNN in 4
        // columns.
        if (length == 1) {
            if (IsPlainByte(c)) {
                visit(character, 1);
            } else if (c == '\\') {
                visit("\\\\", 2);
            } else if (c == '\n') {
                visit("\\n", 2);
            } else if (c == '\t') {
                visit("\\t", 2);
            } else {
                visit(Escape(c, 2, 'x'), 4);
            }
            continue;
        }
        const char32_t point = DecodeCharacter(character, 0, character.size());
        const int columns = CharacterColumns(point);
        if (columns < 0 || SteersDirection(point)) {
            const std::string escape =
                point > 0xFFFF ? Escape(point, 8, 'U') : Escape(point, 4, 'u');
            visit(escape, escape.size());
        } else {
            visit(character, static_cast<std::size_t>(columns));
        }
    }
}

}  // namespace

// The fast path of the functions below: such a name is its own escape, one column per byte.
bool ShownAsItIs(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsPlainByte(static_cast<unsigned char>(c)); });
}

std::string EscapedForTerminal(std::string_view name) {
    if (ShownAsItIs(name)) return std::string(name);
    std::string out;
    ForEachShown(name, [&](std::string_view text, std::size_t) { out += text; });
    return out;
}

std::size_t TerminalColumns(std::string_view name) {
    if (ShownAsItIs(name)) return name.size();
    std::size_t columns = 0;
    ForEachShown(name, [&](std::string_view, std::size_t width) { columns += width; });
    return columns;
}

ShownText ShortenedForTerminal(std::string_view name, std::size_t columns) {
    struct Piece {
        std::string text;
        std::size_t columns;
    };
    // The shown name is split into pieces that are never cut: an escape, or a character together
    // with its marks. Only whole pieces are kept, taken from both ends.
    std::vector<Piece> pieces;
    std::size_t total = 0;
    ForEachShown(name, [&](std::string_view text, std::size_t width) {
        // A combining mark stays with the character it belongs to.
        if (width == 0 && !pieces.empty()) {
            pieces.back().text += text;
        } else {
            pieces.push_back({std::string(text), width});
        }
        total += width;
    });
    ShownText out;
    if (total <= columns) {
        for (const Piece& piece : pieces) out.text += piece.text;
        out.columns = total;
        return out;
    }
    // With no room even for the marker, the result is empty text in 0 columns.
    if (columns == 0) return out;
    // The start gets the larger half; the end whatever the start left over.
    const std::size_t room = columns - 1;
    std::size_t head = 0;
    std::size_t used = 0;
    // One column is kept for the marker. For example, columns 10 give room 9, so the start takes
    // pieces up to 5 columns. A piece that does not fit stops its side, so the result can be
    // narrower than `columns`.
    while (head < pieces.size() && used + pieces[head].columns <= (room + 1) / 2)
        used += pieces[head++].columns;
    std::size_t tail = pieces.size();
    while (tail > head && used + pieces[tail - 1].columns <= room) used += pieces[--tail].columns;
    for (std::size_t i = 0; i < head; ++i) out.text += pieces[i].text;
    out.text += kEllipsis;
    for (std::size_t i = tail; i < pieces.size(); ++i) out.text += pieces[i].text;
    out.columns = used + 1;
    return out;
}

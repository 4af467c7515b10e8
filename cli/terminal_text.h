// SPDX-License-Identifier: GPL-3.0-or-later
// How a name shows on a terminal: printable text that gives every name
// exactly and without ambiguity, the columns it takes, and a shortened form
// for a column too narrow for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether the name is shown byte for byte: printable ASCII, no backslash.
bool ShownAsItIs(std::string_view name);

// Printable UTF-8 as it is. A backslash, a control character or a byte that
// is not valid UTF-8 becomes a C-style escape ("\\\\", "\\n", "\\t", "\\x1b",
// "\\xe9"); a character that would steer the terminal or the direction of the
// text, or whose width is unknown, becomes "\\u202e" (or "\\U0001fae8").
std::string EscapedForTerminal(std::string_view name);

// The columns the escaped name takes on a terminal: a wide (East Asian)
// character counts 2, a combining mark 0, as the C library's wcwidth says.
std::size_t TerminalColumns(std::string_view name);

// The escaped name in at most `columns` columns: whole when it fits,
// otherwise its start and its end around "…". An escape, or a character with
// its combining marks, is never cut apart; 1 column leaves only "…".
struct ShownText {
    std::string text;
    std::size_t columns = 0;
};
ShownText ShortenedForTerminal(std::string_view name, std::size_t columns);

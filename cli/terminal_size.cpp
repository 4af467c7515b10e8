// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kDefaultColumns = 80;

}  // namespace

std::size_t ChosenTableWidth(bool isTerminal, unsigned terminalColumns,
                             const char* columnsVariable) {
    // When the output is not a terminal, such as a pipe or a file, 0 tells the table to narrow
    // nothing.
    if (!isTerminal) return 0;
    // A width the terminal reports wins over $COLUMNS.
    if (terminalColumns != 0) return terminalColumns;
    if (columnsVariable == nullptr) return kDefaultColumns;
    // Only a plain positive number counts.
    const char* end = columnsVariable + std::strlen(columnsVariable);
    unsigned columns = 0;
    // from_chars must consume the whole text. "120" gives 120, while "120x", "", "-5", "0" or a
    // number too large for unsigned all give 80.
    const auto [stop, error] = std::from_chars(columnsVariable, end, columns);
    if (error != std::errc() || stop != end || columns == 0) return kDefaultColumns;
    return columns;
}

std::size_t TableWidth(int fd) {
    const bool isTerminal = isatty(fd) != 0;
    winsize size{};
    // ioctl is tried only on a terminal; a failed call counts as 0 and falls back to $COLUMNS.
    const unsigned columns = isTerminal && ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    return ChosenTableWidth(isTerminal, columns, std::getenv("COLUMNS"));
}

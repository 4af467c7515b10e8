// SPDX-License-Identifier: GPL-3.0-or-later
// The width a table for people is fitted to.
#pragma once

#include <cstddef>

// 0 (no limit: nothing is shortened) when `fd` is not a terminal; otherwise
// the terminal's own width, else $COLUMNS, else 80.
std::size_t TableWidth(int fd);

// The choice, from what the system said: `terminalColumns` is what the
// terminal reported (0 when it would not say), `columnsVariable` the text of
// $COLUMNS (null when it is not set).
std::size_t ChosenTableWidth(bool isTerminal, unsigned terminalColumns,
                             const char* columnsVariable);

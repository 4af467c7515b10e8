// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting the columns of a table into the width of a terminal.
#pragma once

#include <cstddef>
#include <vector>

// Widths for columns whose widest cells take `natural` columns, so that
// together they take at most `available` columns. A column that needs no
// more than an equal share keeps its width; the wider ones share what is
// left equally. No column is made narrower than `minimum` (or than its own
// width, when that is less): a very narrow terminal still gets columns that
// can be read, in lines that wrap.
std::vector<std::size_t> FittedWidths(const std::vector<std::size_t>& natural,
                                      std::size_t available, std::size_t minimum);

// SPDX-License-Identifier: GPL-3.0-or-later
// Room asked for a little at a time (a folder after another in a walk of a
// whole tree) must not copy everything held at every step.
#pragma once

#include <algorithm>
#include <cstddef>

// Room for `count` elements in `items`: exactly that when it is empty, and
// where it grows later, by at least doubling.
template <class Vector>
void ReserveGrowing(Vector& items, std::size_t count) {
    if (count > items.capacity()) items.reserve(std::max(count, 2 * items.capacity()));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/column_widths.h"

#include <algorithm>
#include <numeric>

std::vector<std::size_t> FittedWidths(const std::vector<std::size_t>& natural,
                                      std::size_t available, std::size_t minimum) {
    std::vector<std::size_t> widths = natural;
    if (std::accumulate(natural.begin(), natural.end(), std::size_t{0}) <= available) return widths;
    // Narrowest first: each column that fits its equal share of what is left
    // keeps its width and leaves the rest to the wider ones.
    std::vector<std::size_t> order(natural.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return natural[a] < natural[b]; });
    std::size_t left = available;
    std::size_t first = 0;
    for (; first < order.size(); ++first) {
        const std::size_t share = left / (order.size() - first);
        if (natural[order[first]] > share) break;
        left -= natural[order[first]];
    }
    // The wider columns share the rest; the odd columns go to the leftmost.
    const std::size_t wide = order.size() - first;
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end());
    for (std::size_t i = first; i < order.size(); ++i) {
        const std::size_t share = left / wide + (i - first < left % wide ? 1 : 0);
        const std::size_t column = order[i];
        widths[column] = std::max(share, std::min(minimum, natural[column]));
    }
    return widths;
}

/*
 * Builds the permutations that the queue's move and remove commands apply: each function returns,
 * for every new position, the old row number placed there. Marks turns the selection into one flag
 * per row, dropping out-of-range entries and duplicates, and the other functions work from those
 * flags.
 */
#include "core/queue/QueueOrder.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace QueueOrder {

namespace {

std::vector<char> Marks(int rowCount, const std::vector<int>& selected) {
    // std::max keeps a negative rowCount from turning into a huge size; such a count gives an
    // empty result.
    std::vector<char> marked(static_cast<std::size_t>(std::max(rowCount, 0)), 0);
    for (int row : selected) {
        if (row >= 0 && row < rowCount) {
            marked[static_cast<std::size_t>(row)] = 1;
        }
    }
    return marked;
}

std::vector<int> Identity(int rowCount) {
    std::vector<int> order(static_cast<std::size_t>(std::max(rowCount, 0)));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Selected rows first (reversed), then the others in order; or the others first.
std::vector<int> Gather(int rowCount, const std::vector<int>& selected, bool selectedFirst) {
    // Example: four rows with 0 and 2 selected: picked {0, 2}, others {1, 3}; to the top gives {2,
    // 0, 1, 3}, to the bottom {1, 3, 2, 0}.
    const std::vector<char> marked = Marks(rowCount, selected);
    std::vector<int> picked;
    std::vector<int> others;
    for (int row = 0; row < rowCount; ++row) {
        (marked[static_cast<std::size_t>(row)] ? picked : others).push_back(row);
    }
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(rowCount));
    if (!selectedFirst) {
        order.insert(order.end(), others.begin(), others.end());
    }
    order.insert(order.end(), picked.rbegin(), picked.rend());
    if (selectedFirst) {
        order.insert(order.end(), others.begin(), others.end());
    }
    return order;
}

}  // namespace

std::vector<int> ToTop(int rowCount, const std::vector<int>& selected) {
    return Gather(rowCount, selected, true);
}

std::vector<int> ToBottom(int rowCount, const std::vector<int>& selected) {
    return Gather(rowCount, selected, false);
}

// One visit per position; the selection travels with its row, and a row that has just
// been moved up is not visited again, which is what makes two selected rows at the top
// trade places.
std::vector<int> Up(int rowCount, const std::vector<int>& selected) {
    // Example: A, B, C with B and C selected: at i 1, B trades with A ({1, 0, 2}) and its mark
    // moves up with it; at i 2, C is still marked and trades with A, giving B, C, A.
    std::vector<char> marked = Marks(rowCount, selected);
    std::vector<int> order = Identity(rowCount);
    for (int i = 1; i < rowCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (marked[at]) {
            std::swap(order[at], order[at - 1]);
            std::swap(marked[at], marked[at - 1]);
        }
    }
    return order;
}

std::vector<int> Down(int rowCount, const std::vector<int>& selected) {
    std::vector<char> marked = Marks(rowCount, selected);
    std::vector<int> order = Identity(rowCount);
    // Mirrors Up, starting at the second-last row because the last row has nothing below it to
    // trade with.
    for (int i = rowCount - 2; i >= 0; --i) {
        const auto at = static_cast<std::size_t>(i);
        if (marked[at]) {
            std::swap(order[at], order[at + 1]);
            std::swap(marked[at], marked[at + 1]);
        }
    }
    return order;
}

std::vector<int> Remaining(int rowCount, const std::vector<int>& selected) {
    const std::vector<char> marked = Marks(rowCount, selected);
    std::vector<int> order;
    for (int row = 0; row < rowCount; ++row) {
        if (!marked[static_cast<std::size_t>(row)]) {
            order.push_back(row);
        }
    }
    return order;
}

}  // namespace QueueOrder

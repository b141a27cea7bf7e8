#pragma once

#include <vector>

// Where the queue's move commands put the selected rows. Each function takes the number
// of rows and the selected row numbers (any order, duplicates and rows out of range are
// ignored) and returns the new order: element i is the old row number of the row that
// ends at position i. They compute in one pass what moving the rows one at a time gives:
//
// - Top: the selected rows go to the top in the reverse of their order (A, B, C, D with
//   B and D selected gives D, B, A, C).
// - Bottom: the selected rows go to the bottom in the reverse of their order (the same
//   start gives A, C, D, B).
// - Up: visiting from the top, each selected row below the first trades places with the
//   row above it, so two selected rows at the top trade places with each other.
// - Down: the same from the bottom upwards.
// - Remove: the rows that stay, in their order.
namespace QueueOrder {
std::vector<int> ToTop(int rowCount, const std::vector<int>& selected);
std::vector<int> Up(int rowCount, const std::vector<int>& selected);
std::vector<int> Down(int rowCount, const std::vector<int>& selected);
std::vector<int> ToBottom(int rowCount, const std::vector<int>& selected);
std::vector<int> Remaining(int rowCount, const std::vector<int>& selected);
}  // namespace QueueOrder

/*
 * Writes a permutation down as its cycles, leaving out rows already in place: order 2, 0, 1, 3
 * gives the walk 0, 2, 1 with one cycle.
 */
#include "workstation/market/rows_in_parts.h"

RowWalk WalkOfOrder(const std::vector<uint32_t>& order) {
  const size_t count = order.size();
  RowWalk walk;
  walk.walk.reserve(count);
  std::vector<bool> walked(count, false);
  for (size_t start = 0; start < count; ++start) {
    if (walked[start] || order[start] == start) continue;
    walk.cycleBegins.push_back(uint32_t(walk.walk.size()));
    for (size_t at = start; !walked[at]; at = order[at]) {
      walked[at] = true;
      walk.walk.push_back(uint32_t(at));
    }
  }
  return walk;
}

// Putting a large table of wide rows into an order on a few threads: the same
// rows in the same places as PlaceRows, each moved once, in place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "workstation/market/load_parts.h"
#include "workstation/market/sort_comparators.h"

// The walk PlaceRows takes, written down: every position that moves, cycle
// by cycle, each cycle from its lowest position; and where each cycle begins
// in the walk. The move at walk[k] takes the row of order[walk[k]], which is
// walk[k + 1] but at a cycle's last position, whose row is its first's.
struct RowWalk {
  std::vector<uint32_t> walk;
  std::vector<uint32_t> cycleBegins;
};
RowWalk WalkOfOrder(const std::vector<uint32_t>& order);

// Puts row order[i] at position i for every i, as PlaceRows does, on
// `threads` threads (the calling thread's included), with the walk cut into
// kPiecesPerThread runs of as many moves a thread. Every run reads only rows
// it moves itself before it moves them: the rows it needs from beyond its run
// (the next run's first, and the first of a cycle an earlier run began) are
// copied before any moves, so the runs may go in any order.
template <class Row>
void PlaceRowsInParts(Row* rows, const std::vector<uint32_t>& order, size_t threads) {
  if (threads <= 1) {
    PlaceRows(rows, order);
    return;
  }
  const RowWalk walk = WalkOfOrder(order);
  const size_t moves = walk.walk.size();
  const size_t parts = std::min(threads * kPiecesPerThread, std::max<size_t>(moves / 2, 1));
  if (parts <= 1) {
    PlaceRows(rows, order);
    return;
  }
  std::vector<size_t> begins(parts + 1);
  for (size_t k = 0; k <= parts; ++k) begins[k] = moves * k / parts;
  // For each run: the row its first move's position holds, and the first of
  // the cycle that move belongs to (the same position where the run begins it).
  std::vector<Row> firstRows(parts), cycleFirstRows(parts);
  std::vector<uint32_t> cycleFirsts(parts);
  for (size_t k = 0; k < parts; ++k) {
    const auto begun = std::upper_bound(walk.cycleBegins.begin(), walk.cycleBegins.end(), uint32_t(begins[k])) - 1;
    cycleFirsts[k] = walk.walk[*begun];
    firstRows[k] = rows[walk.walk[begins[k]]];
    cycleFirstRows[k] = rows[cycleFirsts[k]];
  }
  auto moveRun = [&](size_t k) {
    const size_t end = begins[k + 1];
    uint32_t cycleFirst = cycleFirsts[k];
    Row spare = cycleFirstRows[k];
    // The rows are long out of the cache: the one a few moves on is asked for
    // while this one moves.
    constexpr size_t kAhead = 6;
    for (size_t at = begins[k]; at < end; ++at) {
      if (at + kAhead + 1 < end) {
        const char* bytes = reinterpret_cast<const char*>(rows + walk.walk[at + kAhead + 1]);
        for (size_t b = 0; b < sizeof(Row); b += 64) __builtin_prefetch(bytes + b);
      }
      const uint32_t to = walk.walk[at];
      const uint32_t from = order[to];
      if (from == cycleFirst) {
        rows[to] = spare;
        if (at + 1 < end) {
          cycleFirst = walk.walk[at + 1];
          spare = rows[cycleFirst];
        }
      } else if (at + 1 == end) {
        rows[to] = firstRows[k + 1];
      } else {
        rows[to] = rows[from];
      }
    }
  };
  RunLoadParts(parts, moveRun, threads);
}

// The market watch rows that show an index value: contracts whose underlying
// is the index. After an index changes, the first such row on the visible
// page is repainted (the walk covers the visible rows only, so it stays flat
// in the watch's size).
//
// Main thread only.
#pragma once

#include <cstdint>

// Repaints, without erase, the first row from the top row through the top
// row plus the rows per page (bounded by the item count) whose scrip's
// underlying code is the index code; the row found, -1 when none. With
// `onlyWhenVisible` a hidden market watch is left alone.
int RepaintWatchRowOnIndex(int32_t indexCode, bool onlyWhenVisible);

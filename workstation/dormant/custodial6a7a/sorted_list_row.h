// The row of a sorted owner-drawn list box of the 6A7A windows whose item
// data is a store index: a binary search in the list's own order, then the
// rows of equal keys. A row that is not where its keys say (its record
// changed in place since it was listed) is looked for in the whole list, so
// the answer is always right and usually costs no scan.
#pragma once

#include <cstdint>

#include "platform/window/messages.h"
#include "platform/window/window.h"

// `compare(rowData)`: below 0 when that row's record sorts before the wanted
// one, 0 when it sorts equal, above 0 after. -1 when no row holds `data`.
template <class Compare>
int SortedListRowOf(platform::Hwnd list, uintptr_t data, Compare compare) {
  using platform::SendMessage;
  const int n = int(SendMessage(list, platform::LB_GETCOUNT, 0, 0));
  const auto at = [&](int i) { return uintptr_t(SendMessage(list, platform::LB_GETITEMDATA, platform::WParam(i), 0)); };
  int low = 0, high = n;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (compare(at(middle)) < 0) low = middle + 1;
    else high = middle;
  }
  for (int i = low; i < n && compare(at(i)) == 0; ++i)
    if (at(i) == data) return i;
  for (int i = 0; i < n; ++i)
    if (at(i) == data) return i;
  return -1;
}

/*
 * Finds the first market watch row on the visible page whose contract has the given index as its
 * underlying, and invalidates just that row.
 */
#include "workstation/marketinfo/indices/index_watch_rows.h"

#include <algorithm>
#include <vector>

#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"

int RepaintWatchRowOnIndex(int32_t indexCode, bool onlyWhenVisible) {
  const WatchState& w = Watch();
  if (w.list == 0) return -1;
  if (onlyWhenVisible && !platform::IsWindowVisible(w.window)) return -1;
  const platform::ListView list(w.list);
  const auto& master = ScripMaster().scripMaster;
  const int top = std::max(0, list.TopIndex());
  // Inclusive and capped at the last item: top 5, 10 per page and 12 items give 11. An empty list
  // gives -1, so the loop does not run.
  const int last = std::min(top + std::max(0, list.CountPerPage()), list.ItemCount() - 1);
  for (int row = top; row <= last; ++row) {
    const auto index = static_cast<intptr_t>(list.ItemData(row));
    if (index < 0 || size_t(index) >= master.size() || master[size_t(index)].UnderlyingScripCode != indexCode) continue;
    const platform::Rect r = list.ItemRect(row);
    platform::InvalidateRect(w.list, &r, false);
    return row;
  }
  return -1;
}

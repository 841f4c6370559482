#include "workstation/shell/program/wire_indices.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/window/inspect.h"
#include "platform/window/window.h"
#include "workstation/derivatives/chain/option_chain_window.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/trend/index_trend.h"
#include "workstation/marketinfo/index_ticker_window.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/marketinfo/indices/all_index_strip.h"
#include "workstation/marketinfo/indices/index_watch_rows.h"
#include "workstation/marketinfo/indices/index_window.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/name_tables.h"
#include "workstation/shell/program/wire_derivatives.h"
#include "workstation/shell/session/session_state.h"

namespace {

bool InSet(std::span<const int32_t> codes, int32_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// After an index broadcast, the windows that show a value of an index of the
// set: the order entry's "Asset Value" (the underlying it shows), else the
// fast order entry's title (its contract's underlying), and the option chain
// of such an underlying, marked for the market update timer.
void RefreshIndexDependants(std::span<const int32_t> codes) {
  const platform::Hwnd entry = OrderEntryWindow().window;
  const OrderEntryFieldsState& fields = OrderEntryFields();
  if (entry && platform::IsWindowVisible(entry)) {
    if (fields.referenceShown && InSet(codes, fields.referenceCode))
      ShowOrderEntryReferencePrice(entry, fields.referenceCode, 0);
  } else if (const FastOrderEntryState& fast = FastOrderEntry();
             fast.FastOrderEntryWindow && platform::IsWindowVisible(fast.FastOrderEntryWindow)) {
    const auto& master = ScripMaster().scripMaster;
    const int32_t index = fast.FastOrderScripIndex;
    if (index >= 0 && size_t(index) < master.size() && InSet(codes, master[size_t(index)].UnderlyingScripCode))
      SetFastOrderEntryTitle(fast.FastOrderEntryWindow);
  }
  const OptionChainState& chain = OptionChain();
  if (chain.window && platform::IsWindowVisible(chain.window) && InSet(codes, chain.tables.underlyingKey)) {
    ShowChainUnderlyingPrice(chain.tables.underlyingKey, 0);
    OptionChainRepaintMark() = '1';
  }
}

}  // namespace

void WireIndices() {
  SetChildWindowCreator("INDEX", CreateIndexWindow);
  IndexWindow().hooks.marketStatus = [] { return Session().marketStatus; };
  Broadcast().hooks.indexWindowRecord = IndexWindowRecord;
  // The index rows are drawn, not held as item texts: the dump names them.
  platform::AddInspectSection("index window rows", IndexListShownTexts);
  SetChildWindowCreator("ALLINDEXWIN", CreateAllIndexWindow);
  IndexWindow().hooks.repaintStrips = RepaintAllIndexStrip;
  IndexWindow().hooks.refreshDependants = RefreshIndexDependants;
  IndexWindow().hooks.repaintWatchRow = [](int32_t code, bool onlyWhenVisible) {
    RepaintWatchRowOnIndex(code, onlyWhenVisible);
  };
  platform::AddInspectSection("all indices strip", AllIndexStripTexts);
  // The trend's reference is index row 0's previous close; before a broadcast
  // gave one, the log-on reply's index value stands for it.
  IndexTrendFeed().reloadValue = [] {
    const int32_t close = NameTables().indexTable.rows[0].previousClose;
    if (close > 0) return close;
    return Session().logonReply ? Session().logonReply->indexValue : 0;
  };
  // A log-on history whose end disagreed leaves no point behind.
  Session().hooks.clearIndexRecordCount = [] { IndexTrend().list.count = 0; };
  // The trend is drawn: the dump names its points' count and its last point.
  platform::AddInspectSection("index trend", [] {
    const IndexTrendList& list = IndexTrend().list;
    std::string text = "points=" + std::to_string(list.count);
    if (list.count > 0) {
      const IndexTrendPoint& last = list.points[size_t(std::min(list.count, kIndexTrendCapacity) - 1)];
      text += " last=" + std::to_string(last.Hour) + ":" + std::to_string(last.Minute) + "," + std::to_string(last.Value);
    }
    return std::vector<std::string>{text};
  });
  // The ticker's list takes double clicks once the broadcast link starts;
  // its double click makes the INDEX window first when there is none.
  Session().hooks.enableIndexTicker = EnableIndexTicker;
  IndexTicker().createIndexWindow = [] { CreateChildWindow("INDEX"); };
  platform::AddInspectSection("index ticker", [] { return std::vector<std::string>{IndexTickerText()}; });
}

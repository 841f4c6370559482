#include "workstation/shell/program/wire_indices.h"

#include <string>
#include <vector>

#include "platform/window/inspect.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/marketinfo/index_ticker_window.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/marketinfo/indices/all_index_strip.h"
#include "workstation/marketinfo/indices/index_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/name_tables.h"
#include "workstation/shell/session/session_state.h"

void WireIndices() {
  SetChildWindowCreator("INDEX", CreateIndexWindow);
  IndexWindow().hooks.marketStatus = [] { return Session().marketStatus; };
  Broadcast().hooks.indexWindowRecord = IndexWindowRecord;
  // The index rows are drawn, not held as item texts: the dump names them.
  platform::AddInspectSection("index window rows", IndexListShownTexts);
  SetChildWindowCreator("ALLINDEXWIN", CreateAllIndexWindow);
  IndexWindow().hooks.repaintStrips = RepaintAllIndexStrip;
  platform::AddInspectSection("all indices strip", AllIndexStripTexts);
  // The trend's reference is index row 0's previous close; before a broadcast
  // gave one, the log-on reply's index value stands for it.
  IndexTrendFeed().reloadValue = [] {
    const int32_t close = NameTables().indexTable.rows[0].previousClose;
    if (close > 0) return close;
    return Session().logonReply ? Session().logonReply->indexValue : 0;
  };
  // The ticker's list takes double clicks once the broadcast link starts;
  // its double click makes the INDEX window first when there is none.
  Session().hooks.enableIndexTicker = EnableIndexTicker;
  IndexTicker().createIndexWindow = [] { CreateChildWindow("INDEX"); };
  platform::AddInspectSection("index ticker", [] { return std::vector<std::string>{IndexTickerText()}; });
}

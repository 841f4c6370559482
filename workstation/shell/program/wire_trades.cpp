/*
 * Gives the trade book its storage and links trade processing with the order entry windows and the
 * order books. Storage comes first, as part of the common allocation step; queued trades then go
 * to ProcessQueuedTrade. At the end of the log-on downloads the book is rebuilt and a shared flag
 * is raised, which the trade and fill services read to tell downloaded trades from live ones.
 * Log-off clears the flag again.
 */
#include "workstation/shell/program/wire_trades.h"

#include <atomic>

#include "ipc/private_messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/orderkinds/basket/basket_marks.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/orders/fills/parked_trade_retry.h"
#include "workstation/orders/fills/trade_fills.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_stand_ins.h"
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/files/trade_files.h"
#include "workstation/trades/pipeline/trade_painting.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/trade_receiver.h"
#include "workstation/trades/pipeline/trade_thread.h"

namespace {

TradedPosition TradedPositionOf(int32_t scripIndex) {
  // A scrip without a net position row gives the default position, so callers need no separate
  // check for a missing row.
  TradedPosition position;
  if (const NetPositionEntry* row = NetPositionOf(scripIndex))
    position = {row->BuyValue, row->BuyQty, row->SellValue, row->SellQty};
  return position;
}

// Set at the end of the start-of-day downloads.
std::atomic<bool> g_logonDownloadsDone{false};

bool AllocateTradeStores(int32_t scripCount) {
  TradesState& s = Trades();
  // The book is allocated only while its capacity is 0, so a repeated call keeps the trades
  // already held. The ticker and the net position entries are requested on every call, the latter
  // sized by the scrip count.
  if (s.book.Capacity() == 0) {
    if (!AllocTradeBook()) return false;
    s.lastTradeIndex = InitTradeRecords(0);
  }
  if (!AllocTradeTicker()) return false;
  if (!AllocNetPositionEntries(scripCount)) return false;
  // Created only if no receiver is set, so a trades window that has already taken over the role is
  // not displaced.
  if (TradePipeline().paintReceiver == 0) TradePipeline().paintReceiver = CreateTradePaintReceiver(Frame().mainWindow);
  return true;
}

void RebuildAfterLogonDownloads() {
  // Under MutexToTradePrcs (the caller's): every booked trade is painted
  // before the rebuild moves the book's records.
  PaintEveryBookedRecord();
  RebuildTradeBook();
  MarkBasketTrades();
  OpenTradeFiles();
  MarkBasketOrders();
  RebuildExecutedQuantities();
  // Raised last, so nobody who sees the flag set can find the rebuild half done.
  g_logonDownloadsDone = true;
}

int32_t OrderEntryScrip() {
  const platform::Hwnd entry = OrderEntryWindow().window;
  if (entry == 0) return -1;
  // SendMessage waits for the window to answer, so passing the address of a local is valid. The
  // value stays -1 if the window does not write to it, the same answer as for a missing window.
  int32_t cell = -1;
  platform::SendMessage(entry, ipc::AM_GET_ENTRY_SCRIP, 0, reinterpret_cast<platform::LParam>(&cell));
  return cell;
}

}  // namespace

void WireTrades(AllocateMemoryHooks& hooks) {
  hooks.otherSubsystemStores = [earlier = hooks.otherSubsystemStores.function()](int32_t n) {
    // An earlier store that fails ends the step before any trade storage is allocated.
    if (earlier && !earlier(n)) return false;
    return AllocateTradeStores(n);
  };
  HostLink().hooks.applyTrade = ProcessQueuedTrade;
  // This replaces the hook without keeping an earlier function, so whatever extends it, as
  // WireTradeFiles does, must be wired afterwards.
  Session().hooks.rebuildAfterLogonDownloads = RebuildAfterLogonDownloads;
  // 0 again at log-off, so the next log-on of the run guards its downloaded fills again.
  Frame().parts.loggedOff = [earlier = Frame().parts.loggedOff.function()] {
    if (earlier) earlier();
    g_logonDownloadsDone = false;
  };

  TradesServices& services = Trades().services;
  services.logonDownloadsDone = [] { return g_logonDownloadsDone.load(); };
  Fills().services.logonDownloadsDone = [] { return g_logonDownloadsDone.load(); };
  Fills().services.modifyCopy = []() -> OrderRecord* {
    PendingState& pending = Pending();
    // The pointer refers to the pending state's own copy, so the caller must not free it. It is
    // null while no order is current.
    return pending.currentOrder >= 0 ? &pending.savedCopy : nullptr;
  };
  Fills().hooks.handBackParkedTrade = [](const protocol::TradeConfirmMessage& copy) { HandleRetriedTrade(copy, 1); };
  OrderEntryWindow().hooks.retryParkedTrades = RetryParkedTrades;

  TradePipeline().hooks.orderEntryScrip = OrderEntryScrip;
  Trades().hooks.showEntryNetPosition = [](int32_t scripIndex) {
    if (const platform::Hwnd entry = OrderEntryWindow().window; entry != 0) ShowOrderEntryNetPosition(entry, scripIndex);
  };
  Trades().hooks.showFastNetPosition = [](int32_t scripIndex) {
    const FastOrderEntryState& fast = FastOrderEntry();
    // The position is redrawn only if the window exists, is visible and shows this very scrip; a
    // trade in another scrip changes nothing there.
    if (fast.FastOrderEntryWindow != 0 && platform::IsWindowVisible(fast.FastOrderEntryWindow) && fast.FastOrderScripIndex == scripIndex)
      ShowFastOrderNetPosition(scripIndex);
  };
  // Both order windows' position lines read the trade book's row of the scrip.
  FastOrderEntry().hooks.netPosition = TradedPositionOf;
  OrderEntryFields().hooks.netPosition = TradedPositionOf;
}

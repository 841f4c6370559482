/*
 * Connects the order log and the order saves to the parts that supply their data and to those that
 * report events. Pending orders, stop-loss replies and odd lot grabs send their events here, and
 * the log fetches what else an entry needs through its sources: the copy of an order under change,
 * the new quantity, the stop-loss record and the time. The log's store is allocated together with
 * the order table and freed after the order files are saved. The pending orders are saved through
 * hooks of their own.
 */
#include "workstation/shell/program/wire_order_log.h"

#include <span>
#include <utility>

#include "common/exchange_clock.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/notices/stop_loss_replies.h"
#include "workstation/orders/oddlot/odd_lot_grab_window.h"
#include "workstation/orders/orderlog/order_files.h"
#include "workstation/orders/orderlog/order_log.h"
#include "workstation/orders/orderlog/order_saves.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

// The log-on reply's date, the exchange clock's hour and minute as the time
// broadcasts move it, the log-on reply's second; before a log-on, the clock.
OrderLogClock SessionClock() {
  const SessionState& s = Session();
  OrderLogClock c;
  // A day of 0 means that no log-on reply has come yet.
  if (s.day == 0) {
    const ExchangeDateTime now = ExchangeNow();
    // The year is split in two bytes: 2024 becomes 20 and 24.
    c = {uint8_t(now.day), uint8_t(now.month), uint8_t(now.year / 100), uint8_t(now.year % 100),
         uint8_t(now.hour), uint8_t(now.minute), uint8_t(now.second)};
    return c;
  }
  const BroadcastState& b = Broadcast();
  const BroadcastTime t = ExchangeClock(LocalBroadcastTime(b), b.offset);
  // The second stays that of the log-on reply while hour and minute move on, so entries of the
  // same minute can carry the same time.
  c = {s.day, s.month, s.century, uint8_t(s.twoDigitYear), uint8_t(t.hour), uint8_t(t.minute), s.second};
  return c;
}

std::optional<OrderLogStopLoss> StopLossSource(int32_t index) {
  const std::vector<StopLossRecord>* table = StopLoss().table;
  // A missing table, a negative index and one past the end all give an empty result. The sign is
  // tested before the cast, which would turn -1 into a huge number.
  if (!table || index < 0 || size_t(index) >= table->size()) return std::nullopt;
  const StopLossRecord& r = (*table)[size_t(index)];
  OrderLogStopLoss sl;
  sl.scripCode = r.scripCode;
  sl.scripIndex = r.scripIndex;
  sl.retention = r.retention;
  sl.limitRate = r.limitRate;
  sl.triggerRate = r.triggerRate;
  sl.totalQty = r.totalQty;
  sl.revealedQty = r.revealedQty;
  // The length is bounded by the array, because an id that fills it has no closing zero.
  sl.clientId.assign(r.clientId, strnlen(r.clientId, sizeof r.clientId));
  sl.exchangeOrderId = r.exchangeOrderId;
  std::copy(r.time, r.time + 3, sl.time);
  std::copy(r.date, r.date + 3, sl.date);
  sl.side = r.side;
  sl.clientType = r.clientType;
  return sl;
}

// Shared by the pending orders and the stop-loss replies. An error of -1 is logged as 65535.
void LogEvent(int32_t index, int event, int error, std::string_view text) {
  // The entry's detail is 16 bits wide: host codes below zero keep their bits.
  AppendOrderLog(index, int16_t(event), uint16_t(error), text);
}

}  // namespace

// Must run after WireOrderBook: it wraps the orderTable hook set there, and a later plain
// assignment would drop the log's allocation. A table that fails stops the step before the log is
// tried, and a log that already has entries is kept instead of being allocated again.
void WireOrderLog(FrameParts& parts, AllocateMemoryHooks& allocate) {
  // The order table and the order log are the order books' stores of the start-up allocation.
  allocate.orderTable = [table = allocate.orderTable.function()] {
    if (table && !table()) return false;
    return !OrderLog().entries.empty() || AllocOrderLog() == 1;
  };

  OrderLogSources& sources = OrderLog().sources;
  // The saved copy is returned by value, so the log holds its own snapshot even if the pending
  // orders change theirs.
  sources.modifySnapshot = []() -> std::optional<OrderRecord> { return Pending().savedCopy; };
  sources.modifyQuantity = [] { return OrderRequests().modifyDraft.newQuantity; };
  sources.stopLoss = StopLossSource;
  sources.clock = SessionClock;

  OrderFilesContext& files = OrderFiles();
  files.memberId = [] { return HostLink().memberId; };
  files.traderId = [] { return HostLink().traderId; };
  files.installFolder = [] { return Frame().installFolder; };
  files.log = [](std::string_view line) { FrameLog(line); };

  Pending().hooks.appendOrderLog = LogEvent;
  StopLoss().log = LogEvent;
  // A grab brings the order record itself and not an index into the table, so it is logged as a
  // span of one row.
  OddLotGrab().hooks.appendOrderLog = [](int event, const OrderRecord& row, int16_t status, std::string_view text) {
    AppendOrderLogRows(int16_t(event), std::span<const OrderRecord>(&row, 1), uint16_t(status), text);
  };
  OrderEntryWindow().hooks.saveOrderFiles = [] {
    // Saving comes first, because the log's entries are gone once it is freed.
    SaveOrderFiles();
    FreeOrderLog();
  };

  OrderSavesServices& saves = OrderSaves().services;
  saves.installFolder = [] { return Frame().installFolder; };
  saves.log = [](std::string_view line) { FrameLog(line); };
  // The pending window's rows, which its list control shows only while the window is visible.
  saves.pendingRows = [](platform::Hwnd) {
    std::vector<int32_t> rows;
    // Collects the order of each row from the top down, so the saved list follows the row order;
    // no rows give an empty list.
    for (int row = 0, count = PendingRowCount(); row < count; ++row) rows.push_back(GetPendingRowOrder(row));
    return rows;
  };
  Pending().hooks.savePendingOrders = SavePendingOrders;
  parts.savePendingOrders = [](platform::Hwnd) {
    // At log-off the window may never have been opened; that is noted in the frame's log and not
    // treated as a failure.
    if (Pending().window != 0) SavePendingOrders(Pending().window, 1);
    else FrameLog("no pending orders window: nothing saved at log-off");
  };
}

/*
 * Turns one entry of a trade confirmation into a trade record and offers a new trade to the open
 * position windows. EntryCount bounds the loop over a message's entries, ScripAt supplies the
 * scrip's record, and FillTradeFromEntry writes the trade from entry and scrip.
 * AddTradeToOpenPositionWindows reads the finished record, so it has to come after the fill.
 */
#include "workstation/trades/pipeline/trade_booking.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "platform/kernel/named_mutex.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trade_stand_ins.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"

namespace {
// Stops at `size` when the field has no NUL. The view points into `text`, so it must not outlive
// it.
std::string_view Trimmed(const char* text, size_t size) {
  size_t n = 0;
  while (n < size && text[n] != '\0') ++n;
  std::string_view v(text, n);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  return v;
}
}  // namespace

// Null for an index outside the master, including the negative index of a scrip that was not
// found, so callers test the pointer.
const ScripMasterRecord* ScripAt(int32_t scripIndex) {
  const ScripStore& master = ScripMaster().scripMaster;
  return scripIndex >= 0 && size_t(scripIndex) < master.size() ? &master[size_t(scripIndex)] : nullptr;
}

int32_t EntryCount(const protocol::TradeConfirmMessage& message) {
  // A count of 12 gives 10 and a negative one 0, which keeps loops inside `entries`.
  return std::clamp<int32_t>(int32_t(message.count), 0, int32_t(protocol::kTradeConfirmCapacity));
}

void FillTradeFromEntry(TradeRecord& t, const protocol::TradeConfirmEntry& e, const ScripMasterRecord& scrip) {
  // Fields not set below keep the free record's values, not those of a trade written here before.
  t = FreeTradeRecord();
  SetTradeText(t.ScripId, TradeText(scrip.ScripId));
  t.TradeNumber = e.tradeNumber;
  t.Rate = e.rate;
  t.Quantity = e.quantity;
  t.ConfirmationWord = e.confirmationWord;
  t.DealCode = e.kind == 'O' ? 0 : e.dealCode;
  t.TradeTime[0] = e.hour;
  t.TradeTime[1] = e.minute;
  t.TradeTime[2] = e.second;
  t.TradeDate[0] = e.year;
  t.TradeDate[1] = e.month;
  t.TradeDate[2] = e.day;
  SetTradeText(t.ClientId, Trimmed(e.clientId, sizeof e.clientId));
  t.Side = e.side;
  t.Kind = e.kind;
  t.OrderId = e.exchangeOrderId;
  t.TradeFlags = e.tradeFlags;
  t.ClientType = e.clientTypeCode;
  // Comes last because it overrides the entry's kind; the deal code above still follows the
  // entry's own kind.
  if (TradePipeline().hooks.isBasketOrder.Available() && TradePipeline().hooks.isBasketOrder(e.scripCode, e.exchangeOrderId))
    t.Kind = 'B';
}

void SetOrderTimeFromStamp(TradeRecord& t, const uint8_t (&stamp)[6]) {
  char text[32];
  // The stamp {9, 15, 30, 2, 1, 124} gives "2024-01-02:09:15:30".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d:%02d:%02d:%02d", 1900 + stamp[5], stamp[4], stamp[3], stamp[0],
                stamp[1], stamp[2]);
  SetTradeText(t.OrderTime, text);
}

void AddTradeToOpenPositionWindows(const TradeRecord& t) {
  TradesState& s = Trades();
  platform::MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex",
                             [](const platform::GuardFailure& f) { TradesBox(f.text, f.caption, 0, HostLink().mainWindow); });
  if (!guard || !(s.services.loggedOn && s.services.loggedOn())) return;
  const bool clientWise = s.services.findWindow && s.services.findWindow("CPOSITION") != 0 && !IsSpreadTrade(t.TradeFlags);
  const bool details = t.Kind != 'O' && t.Kind != 'I' && !IsSpreadTrade(t.TradeFlags) && s.services.findWindow &&
                       (s.services.findWindow("NPDETAILS") != 0 || s.services.findWindow("CPDETAILS") != 0);
  // One call even when both conditions hold, so the trade is not added twice to the client
  // positions.
  if (clientWise || details) s.hooks.addTradeToClientPositions(t);
  if (details) s.hooks.addTradeToNpDetails(t);
}

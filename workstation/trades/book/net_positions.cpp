/*
 * Keeps the session's running buy and sell totals in one shared table of rows, which must be
 * allocated before trades can be added. A trade is checked against the scrip master, priced in
 * rupees and added to its scrip's row, or to the extra last row for an administrator's DMA trade.
 * Changes to the rows happen under one quantity lock, which is released before the position,
 * window and limit hooks are called. Quantities can be copied out under that lock, while a row
 * pointer is handed out without it.
 */
#include "workstation/trades/book/net_positions.h"

#include <mutex>
#include <new>

#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/book/trade_book.h"

namespace {

const ScripMasterRecord* ScripOf(int32_t index) {
  const ScripStore& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

}  // namespace

bool AllocNetPositionEntries(int32_t scripCount) {
  TradesState& s = Trades();
  std::lock_guard lock(s.netPositionQtyMutex);
  try {
    // Five scrips give six rows: 0 to 4 for the scrips and 5 for DMA trades. A negative count is
    // taken as 0 and still leaves one row. Pointers from NetPositionOf do not survive this call.
    s.netPositions.assign(size_t(scripCount < 0 ? 0 : scripCount) + 1, NetPositionEntry{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ResetNetPositionEntries() {
  TradesState& s = Trades();
  std::lock_guard lock(s.netPositionQtyMutex);
  for (NetPositionEntry& row : s.netPositions) row = NetPositionEntry{};
}

void NetPositionQuantities(int32_t scripIndex, int32_t& bought, int32_t& sold) {
  TradesState& s = Trades();
  std::lock_guard lock(s.netPositionQtyMutex);
  // Cleared first, so an index outside the rows leaves 0 and 0.
  bought = sold = 0;
  if (scripIndex < 0 || size_t(scripIndex) >= s.netPositions.size()) return;
  bought = s.netPositions[size_t(scripIndex)].BuyQty;
  sold = s.netPositions[size_t(scripIndex)].SellQty;
}

const NetPositionEntry* NetPositionOf(int32_t scripIndex) {
  const auto& rows = Trades().netPositions;
  return scripIndex >= 0 && size_t(scripIndex) < rows.size() ? &rows[size_t(scripIndex)] : nullptr;
}

// Works on the record that is not counted yet, so it has to run before CommitBookedTrade. With no
// room in the book there is no such record and the result is 0.
int UpdateNetPositionEntry(int32_t scripIndex) {
  const TradeRecord* t = TradeBeingBooked();
  return t ? ApplyTradeToNetPositions(*t, scripIndex) : 0;
}

int ApplyTradeToNetPositions(const TradeRecord& trade, int32_t scripIndex) {
  TradesState& s = Trades();
  const ScripMasterRecord* scrip = ScripOf(scripIndex);
  const TradeRecord* t = &trade;
  // The scrip index must lie below the last row, or a scrip would add to the DMA totals.
  if (!scrip || !t || s.netPositions.size() < 2 || size_t(scripIndex) >= s.netPositions.size() - 1) return 0;
  const int32_t quantity = t->Quantity;
  const bool admin = s.services.isAdministrator && s.services.isAdministrator();
  int changed = 0;
  if (!IsSpreadTrade(t->TradeFlags)) {
    const size_t row = admin && t->DmaMarker == 1 ? s.netPositions.size() - 1 : size_t(scripIndex);
    NetPositionEntry& e = s.netPositions[row];
    const bool currency = scrip->Segment == 'X';
    // Currency rates have four decimals, others two. Currency: 825000 is 82.5, times 2 lots of
    // 1000 gives 165000. Equity: 12345 is 123.45, times 10 gives 1234.5.
    const double rupeeRate = currency ? t->Rate / 10000.0 : t->Rate / 100.0;
    // Net, gross, buy and sell value as they were before this trade, so this must come before the
    // sums change.
    s.previousValues = {e.BuyValue - e.SellValue, e.BuyValue + e.SellValue, e.BuyValue, e.SellValue};
    const double value = currency ? double(quantity) * scrip->LotMultiplier * rupeeRate : quantity * rupeeRate;
    {
      std::lock_guard lock(s.netPositionQtyMutex);
      if (t->Side == 'B') {
        e.BuyValue += value;
        e.BuyQty += quantity;
        changed = 1;
      } else if (t->Side == 'S') {
        e.SellValue += value;
        e.SellQty += quantity;
        changed = 1;
      }
    }
    if (changed) s.hooks.addTradeToSlpPosition(scripIndex, t->Side, quantity, value);
    // The message carries the row changed, which for an administrator's DMA trade is the last row
    // and not the scrip index.
    if (changed && s.services.findWindow && s.services.sendMessage) {
      if (const platform::Hwnd mposition = s.services.findWindow("MPOSITION"); mposition != 0)
        s.services.sendMessage(mposition, AM_NETPOS_ROW_CHANGED, 0, platform::LParam(row));
    }
  } else {
    // A spread trade counts in quantity alone, on the scrip's own row, and the result stays 0.
    NetPositionEntry& e = s.netPositions[size_t(scripIndex)];
    std::lock_guard lock(s.netPositionQtyMutex);
    if (t->Side == 'B') e.BuyQty += quantity;
    if (t->Side == 'S') e.SellQty += quantity;
  }
  // The lock is free again here. The limit engine reads quantities while it holds its own lock, so
  // calling it with this one held could block both threads.
  if (!admin) {
    if (t->Side == 'B') {
      s.hooks.updateAvailableScripLimit(scrip->ScripCode, -quantity, 'B');
      s.hooks.updateAvailableScripLimit(scrip->ScripCode, 0, 'S');
    } else {
      s.hooks.updateAvailableScripLimit(scrip->ScripCode, 0, 'B');
      s.hooks.updateAvailableScripLimit(scrip->ScripCode, -quantity, 'S');
    }
  }
  return changed;
}

/*
 * Sweeps the order table and then the stop-loss table, picks the live rows whose scrip belongs to
 * the segment letter, and takes each through the same steps: mark it returned, copy it to the
 * message screen, give back its group value, and move its list item. The effects on limits,
 * captions and the stop-loss lists go through one shared set of hooks, which must be filled in
 * before a sweep. Utilisation and captions are refreshed once, after both tables are done.
 */
#include "workstation/limits/rrm/rrm_returns.h"

#include <cstring>
#include <memory>
#include <vector>

#include "ipc/scrip_master_record.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/notices/stop_loss_replies.h"

namespace {

constexpr char kGroupAction = 'G';

// Holds the one set of hooks, created on first use. ResetRrmReturns replaces the object, so a
// reference taken from RrmReturns() before a reset must not be used after it.
std::unique_ptr<RrmReturnHooks>& StatePointer() {
  static std::unique_ptr<RrmReturnHooks> state = std::make_unique<RrmReturnHooks>();
  return state;
}

bool IsSpread(const ScripMasterRecord& s) { return s.SpreadColumn28 == 'S' || s.SpreadColumn28 == 'C'; }
// 'C' here is a value of the scrip's Segment field and has nothing to do with the notice letter
// 'C' or the spread mark 'C'.
bool IsOption(const ScripMasterRecord& s) { return s.Segment == 'P' || s.Segment == 'C'; }
bool IsSell(char side) { return side == 'S' || side == 's'; }

// The scrip of a row: by its master index, else by its code (stored back).
const ScripMasterRecord* ScripOf(int32_t& scripIndex, int32_t scripCode) {
  const auto& master = ScripMaster().scripMaster;
  if (scripIndex < 0) scripIndex = FindScripByCode(scripCode);
  // Also catches a code that the lookup does not find; the callers skip such a row and leave it
  // unchanged.
  if (scripIndex < 0 || size_t(scripIndex) >= master.size()) return nullptr;
  return &master[size_t(scripIndex)];
}

// The block is the tag in the first four bytes followed by the record's raw bytes, with zeros up
// to the fixed length. A record that outgrows the block stops the build.
template <typename Record>
void CopyToScreen(int32_t tag, const Record& record) {
  RrmReturnHooks& h = RrmReturns();
  if (!h.copyToMessageScreen) return;
  uint8_t block[kRrmScreenBlock] = {};
  std::memcpy(block, &tag, sizeof tag);
  static_assert(sizeof(Record) + sizeof(int32_t) <= kRrmScreenBlock);
  std::memcpy(block + sizeof tag, &record, sizeof record);
  h.copyToMessageScreen(block, kRrmScreenBlock);
}

// The group-wise value of `quantity` at `rate` given back (`value` in
// hundredths, positive). A spread the spread map does not know has nothing to
// give back; the row is returned all the same.
void GiveBackGroupValue(const ScripMasterRecord& scrip, int32_t scripIndex, int32_t quantity, char side,
                        double value) {
  RrmReturnHooks& h = RrmReturns();
  // The minus signs turn a charge into a release. A spread is released by quantity and ignores
  // `value`; for the rest, 123450 hundredths become -1234.5 rupees.
  if (IsSpread(scrip)) h.applySpreadOrderLimits(scripIndex, -quantity, side, 0, kGroupAction);
  else h.updateGroupLimitUsage(scrip.ScripCode, -value / 100.0, side);
}

double RowValue(const ScripMasterRecord& scrip, int32_t scripIndex, int32_t quantity, int32_t rate, char side) {
  if (IsSell(side) && IsOption(scrip)) return RrmReturns().exposureValue(scripIndex, quantity, rate);
  // Multiplied in 64 bits: a rate of 5000000 hundredths times 1000 is 5e9, beyond 32 bits.
  return double(int64_t(rate) * int64_t(quantity));
}

int ReturnOrders(char letter) {
  int returned = 0;
  const int32_t size = OrderTableSize();
  for (int32_t i = 0; i < size; ++i) {
    OrderRecord& o = *OrderAt(i);
    if (o.ScripIndex == 0 && o.ScripCode == 0) continue;
    // Rows already returned are skipped, so a repeated notice for the same segment gives nothing
    // back twice.
    if (o.State == kOrderFree || o.State == kOrderDeleted || o.State == kOrderReturned || o.State == kOrderExecuted)
      continue;
    if (o.ExchangeOrderId == 0) continue;
    // Works on a copy, so the row gets a looked-up index only once it is accepted for return.
    int32_t scripIndex = o.ScripIndex;
    const ScripMasterRecord* scrip = ScripOf(scripIndex, o.ScripCode);
    if (!scrip || !InRrmSegment(*scrip, letter)) continue;
    // State and index are set before the copy, so that the block on the message screen shows the
    // order as returned.
    o.State = kOrderReturned;
    o.ScripIndex = scripIndex;
    CopyToScreen(kRrmScreenOrderTag, o);
    GiveBackGroupValue(*scrip, scripIndex, o.PendingQty, o.Side, RowValue(*scrip, scripIndex, o.PendingQty, o.Rate, o.Side));
    o.ReturnReason = kRrmReturnReason;
    // Both calls take the table index, which stays valid because the row itself is never removed
    // from the table.
    AddReturnedOrderItem(i);
    RemovePendingOrderItem(i);
    ++returned;
  }
  return returned;
}

int ReturnStopLossOrders(char letter) {
  std::vector<StopLossRecord>* table = StopLoss().table;
  if (!table) return 0;
  RrmReturnHooks& h = RrmReturns();
  int returned = 0;
  for (size_t i = 0; i < table->size(); ++i) {
    StopLossRecord& r = (*table)[i];
    if (r.scripIndex == -1) continue;
    if (!IsLiveStopLoss(r.state)) continue;
    int32_t scripIndex = r.scripIndex;
    const ScripMasterRecord* scrip = ScripOf(scripIndex, r.scripCode);
    if (!scrip || !InRrmSegment(*scrip, letter)) continue;
    r.state = SlReturned;
    r.scripIndex = scripIndex;
    CopyToScreen(kRrmScreenStopLossTag, r);
    // A market stop-loss (limit price 0) gives back nothing.
    GiveBackGroupValue(*scrip, scripIndex, r.totalQty, r.side,
                       RowValue(*scrip, scripIndex, r.totalQty, r.limitRate, r.side));
    h.addReturnedStopLossItem(int32_t(i));
    h.removeStopLossItem(int32_t(i));
    ++returned;
  }
  return returned;
}

}  // namespace

RrmReturnHooks& RrmReturns() { return *StatePointer(); }
void ResetRrmReturns() { StatePointer() = std::make_unique<RrmReturnHooks>(); }

// The order of the tests matters: 'X' is refused before the spread marks are read, so an 'X'
// spread is refused too. A spread marked 'S' goes with 'F' or 'B', one marked 'C' with all three
// letters. An ordinary 'E' scrip goes with 'C' or 'B', any other with 'F' or 'B'.
bool InRrmSegment(const ScripMasterRecord& scrip, char letter) {
  if (letter != 'B' && letter != 'C' && letter != 'F') return false;
  if (scrip.Segment == 'X') return false;
  if (scrip.SpreadColumn28 == 'S') return letter == 'F' || letter == 'B';
  if (scrip.SpreadColumn28 == 'C') return true;
  if (letter == 'C') return scrip.Segment == 'E';
  if (letter == 'F') return scrip.Segment != 'E';
  return true;
}

int ReturnPendingOrdersOnRrm(char segmentLetter) {
  RrmReturnHooks& h = RrmReturns();
  // Leaves before any row, list or limit is touched. An unknown letter is not stopped here; it
  // matches no scrip, but the refresh below still runs.
  if (!h.tradingLogon()) return 0;
  const int returned = ReturnOrders(segmentLetter) + ReturnStopLossOrders(segmentLetter);
  // Rebuilt only after both sweeps, so that the totals see the rows in their returned state; the
  // captions follow the new totals.
  h.recalculateLimitUtilisation();
  h.updateLimitCaptions();
  return returned;
}

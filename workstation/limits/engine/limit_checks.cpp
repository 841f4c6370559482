/*
 * Decides whether an order fits the scrip-wise, group-wise and net value limits, and moves the
 * balances when usage changes. The checks answer 1 for yes and 0 for no and reserve nothing, so
 * usage has to be booked by a separate update. Scrip and group balances are stored and adjusted by
 * each update, while the net value check adds up the pending orders anew each time. The public
 * methods take the lock and leave the work to LimitEngineInternals, which expects it to be held.
 */
#include <cctype>
#include <cmath>
#include <cstring>

#include "workstation/limits/engine/limit_internals.h"

// A trader without scrip limits, a scrip beyond the table and a limit of -1 all pass, while an
// unknown side or scrip is refused. The balance may be used up exactly: with 100 available, 100
// passes and 101 does not. `available` is left untouched on the early returns, so the caller must
// set it first.
int LimitEngineInternals::CheckScrip(int32_t index, int64_t qty, char side, int32_t& available) const {
  if (e.state_.noScripLimits != 'N') return 1;
  if (side != 'B' && side != 'S') return 0;
  const ScripMasterRecord* s = Scrip(index);
  if (!s) return 0;
  if (index >= int32_t(e.self_.size())) return 1;
  const ScripWiseLimitRecord& row = e.self_[size_t(index)];
  const int32_t limit = side == 'B' ? row.buyLimitQty : row.sellLimitQty;
  available = side == 'B' ? row.availBuyQty : row.availSellQty;
  if (limit == -1) return 1;
  return qty <= available ? 1 : 0;
}

int LimitEngine::CheckAvailableScripQtyByIndex(uintptr_t dialog, int control, int32_t masterIndex, int32_t quantity,
                                               char side) {
  int32_t available = 0;
  int answer = 0;
  std::string id;
  {
    std::lock_guard lock(mutex_);
    LimitEngineInternals in{*this};
    answer = in.CheckScrip(masterIndex, quantity, side, available);
    // The name is copied while the lock is held, for use after it is released. strnlen is needed
    // because a name that fills its field may have no terminator.
    if (const ScripMasterRecord* s = in.Scrip(masterIndex)) id.assign(s->ScripId, strnlen(s->ScripId, sizeof s->ScripId));
  }
  // A control of 0 asks for the answer without a message. An unknown scrip leaves `id` empty and
  // is refused silently.
  if (answer == 0 && control != 0 && (side == 'B' || side == 'S') && !id.empty()) {
    ui.setStatus(dialog, control,
                 FormatText(side == 'B' ? "Avl Buy Qty-%ld Limit exceed for %s" : "Avl Sell Qty-%ld Limit exceed for %s",
                            long(available), id.c_str()));
    ui.beep(2);
  }
  return answer;
}

int LimitEngine::CheckAvailableScripQty(uintptr_t dialog, int control, int32_t scripCode, int32_t quantity, char side) {
  int32_t index = -1;
  {
    // This lock must end before the call below, which takes the same non-recursive mutex again.
    std::lock_guard lock(mutex_);
    index = LimitEngineInternals{*this}.FindCode(scripCode);
  }
  return CheckAvailableScripQtyByIndex(dialog, control, index, quantity, side);
}

// A positive change uses up quantity and a negative one gives it back. Usage is counted only on a
// side that has a limit, and the available quantity is recomputed at once so that the next check
// sees it.
void LimitEngineInternals::UpdateScrip(int32_t code, int64_t change, char side) {
  ScripWiseLimitRecord* row = SelfRow(FindCode(code));
  if (!row) return;
  if (side == 'B' && row->buyLimitQty != -1) {
    row->usedBuyQty = int32_t(row->usedBuyQty + change);
    RecomputeAvailable(*row);
  } else if (side == 'S' && row->sellLimitQty != -1) {
    row->usedSellQty = int32_t(row->usedSellQty + change);
    RecomputeAvailable(*row);
  }
}

void LimitEngine::UpdateAvailableScripLimit(int32_t scripCode, int32_t change, char side) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals{*this}.UpdateScrip(scripCode, change, side);
}

// `group` returns the scrip's group name to the caller, but stays as it was when the trader is
// exempt or the scrip unknown. A group without a row passes, and so does a side other than 'B' or
// 'S', which CheckScrip would refuse.
int LimitEngineInternals::CheckGroup(int32_t index, double value, char side, std::string& group) const {
  if (e.state_.groupLimitExempt != 'N') return 1;
  const ScripMasterRecord* s = Scrip(index);
  if (!s) return 0;
  group.assign(s->Group, strnlen(s->Group, sizeof s->Group));
  const int32_t row = GroupRow(group);
  if (row < 0) return 1;
  const GroupLimitRecord& g = e.groups_[size_t(row)];
  if (side == 'B') return g.buyLimitLakhs == -1.0 || value <= g.availBuyValue ? 1 : 0;
  if (side == 'S') return g.sellLimitLakhs == -1.0 || value <= g.availSellValue ? 1 : 0;
  return 1;
}

int LimitEngine::CheckGroupLimitByIndex(int32_t masterIndex, double value, char side, std::string& group) {
  std::lock_guard lock(mutex_);
  return LimitEngineInternals{*this}.CheckGroup(masterIndex, value, side, group);
}

int LimitEngine::CheckGroupLimit(int32_t scripCode, double value, char side, std::string& group) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  return in.CheckGroup(in.FindCode(scripCode), value, side, group);
}

// Takes the value off the balance even when that makes it negative; refusing an order is left to
// CheckGroup. A side with a limit of -1.0 keeps its balance unchanged.
void LimitEngineInternals::UpdateGroup(int32_t code, double value, char side) {
  const int32_t row = GroupRowOfScrip(FindCode(code));
  if (row < 0) return;
  GroupLimitRecord& g = e.groups_[size_t(row)];
  if (side == 'B' && g.buyLimitLakhs != -1.0) g.availBuyValue -= value;
  else if (side == 'S' && g.sellLimitLakhs != -1.0) g.availSellValue -= value;
}

void LimitEngine::UpdateGroupLimitUsage(int32_t scripCode, double value, char side) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals{*this}.UpdateGroup(scripCode, value, side);
}

void LimitEngine::ChargeGrossValue(char kind, char side, double rupees) {
  std::lock_guard lock(mutex_);
  SegmentLimitState& seg = LimitEngineInternals{*this}.Segment(kind);
  if (side == 'B' && state_.buyLimitCheck == 'Y') seg.remainingBuyValue -= rupees;
  else if (side == 'S' && state_.sellLimitCheck == 'Y') seg.remainingSellValue -= rupees;
}

// ---- The pending totals of the net value check ----

namespace {
// The pending value of one order or stop-loss order in paise, added to `sums`.
void AddPending(LimitEngineInternals& in, const PendingLimitItem& item, char kind, PendingKindTotals& sums) {
  // The index is used when the item has one; otherwise the scrip is looked up by its code. Items
  // of another segment or of an unknown scrip add nothing.
  const int32_t index = item.masterIndex >= 0 ? item.masterIndex : in.FindCode(item.scripCode);
  const ScripMasterRecord* s = in.Scrip(index);
  if (!s || s->Segment != kind) return;
  const char side = UpperLetter(item.side);
  if (IsSpreadKind(s->SpreadColumn28)) {
    // A spread is worked out by ApplySpread with `sums` handed in, and must not reach the
    // one-sided sums below as well.
    in.ApplySpread(index, item.quantity, side, 0, 'S', &sums);
    return;
  }
  // Both factors are widened before they are multiplied: a price of 500000 times a quantity of
  // 10000 is 5,000,000,000, more than 32 bits hold.
  const int64_t qty = item.quantity;
  const int64_t price = item.rate;  // a stop-loss's limit price: 0 for a market stop-loss
  const bool currency = s->Segment == 'X';
  const double plain = currency ? double(price) / 100.0 * double(qty) * double(LimitEngineInternals::LotSize(*s))
                                : double(price * qty);
  // Bought options count at price times quantity, but sold ones at their exposure.
  if (side == 'B') sums.buy += plain;
  else if (side == 'S') sums.sell += LimitEngineInternals::IsOption(*s) ? LimitEngineInternals::Exposure(*s, item.quantity, item.rate) : plain;
}
}  // namespace

PendingKindTotals LimitEngineInternals::ScanTotals(char kind) {
  PendingKindTotals sums;
  // These callbacks run with the engine's lock held, so a source must not call a public method of
  // the engine from them.
  e.sources.forEachPendingOrder([&](const PendingLimitItem& o) { AddPending(*this, o, kind, sums); });
  e.sources.forEachPendingStopLoss([&](const PendingLimitItem& o) { AddPending(*this, o, kind, sums); });
  return sums;
}

double LimitEngineInternals::TradedNetValue(char kind) const { return e.sources.tradedNetValue(kind); }

PendingKindTotals LimitEngine::PendingTotals(char kind) const {
  std::lock_guard lock(mutex_);
  return LimitEngineInternals{const_cast<LimitEngine&>(*this)}.ScanTotals(kind);
}

// Tests the net value as it would stand with this order and all pending orders of its side filled;
// pending orders of the other side are not set against it. The segment keeps the figures of the
// latest check, including this order's value even if it is refused, until the next check replaces
// them.
int LimitEngineInternals::CheckNet(double value, char side, char kind) {
  SegmentLimitState& seg = Segment(kind);
  if (seg.netValueLimitLakhs == -1) return 1;
  seg.tradedNetValue = TradedNetValue(kind);
  const PendingKindTotals totals = ScanTotals(kind);
  seg.pendingBuyValue = totals.buy;
  seg.pendingSellValue = totals.sell;
  double projected = 0;
  const bool buy = side == 'B' || side == 'b';
  const bool sell = side == 'S' || side == 's';
  if (buy) {
    seg.pendingBuyValue += value;
    projected = seg.tradedNetValue + seg.pendingBuyValue;
  } else if (sell) {
    seg.pendingSellValue += value;
    projected = seg.tradedNetValue - seg.pendingSellValue;
  }
  seg.projectedNetValue = std::fabs(projected);
  // The limit is in lakhs and the running values in paise, so both are brought to rupees. With a
  // limit of 10 lakhs, a traded net of 6 and pending buys of 5 including this order, 1,100,000
  // exceeds 1,000,000 and the order is refused.
  const double limit = seg.netValueLimitLakhs * kRupeesPerLakh;
  const double current = std::fabs(seg.tradedNetValue) / 100.0;
  if (seg.projectedNetValue / 100.0 <= limit) return 1;
  // From here the projected value is over the limit. If the traded net alone is within it, the
  // order's side is what exceeds it, so the answer is no.
  if (current <= limit) return 0;
  // When the traded net is already over the limit, only the side that reduces it may pass, and not
  // so far that it exceeds the limit the other way. At -12 lakhs with a limit of 10, pending buys
  // of 1 pass although -11 is still over; buys of 23 would end at +11 and are refused.
  if (buy) return seg.tradedNetValue < 0 && seg.pendingBuyValue / 100.0 <= current + limit ? 1 : 0;
  if (sell) return seg.tradedNetValue > 0 && seg.pendingSellValue / 100.0 <= current + limit ? 1 : 0;
  return 0;
}

int LimitEngine::CheckNetValueLimitByIndex(double valuePaise, char side, char kind) {
  std::lock_guard lock(mutex_);
  return LimitEngineInternals{*this}.CheckNet(valuePaise, side, kind);
}

// Takes no lock of its own because the method it calls does.
int LimitEngine::CheckNetValueLimit(double valuePaise, char side, char kind) {
  return CheckNetValueLimitByIndex(valuePaise, side, kind);
}

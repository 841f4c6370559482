/*
 * Works out how much of the limits is used up by the pending orders, pending stop-losses and
 * trades that `sources` hands over. The Recalculate methods go back to the full limits, or to
 * nothing used, and then book everything again, so repeated runs do not add up. In the two full
 * recalculations a pending spread goes through ApplySpread, which books two legs on opposite
 * sides. The walks run with mutex_ held, so their callbacks use LimitEngineInternals and not the
 * locking methods.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "workstation/limits/engine/limit_internals.h"

double LimitEngine::GetExposureValue(int32_t masterIndex, int32_t quantity, int32_t price) const {
  std::lock_guard lock(mutex_);
  const ScripMasterRecord* s = LimitEngineInternals{const_cast<LimitEngine&>(*this)}.Scrip(masterIndex);
  return s ? LimitEngineInternals::Exposure(*s, quantity, price) : 0.0;
}

// The far leg takes the order's side and the near leg the opposite one, so buying a spread sells
// the near leg and buys the far one. `action` picks what is booked: 'G' the groups, 'S' the
// caller's sums, 'T' the used quantities and segment totals. Returns 0 when the scrip, its series
// or a leg is not found, before anything is booked, and 1 otherwise.
int LimitEngineInternals::ApplySpread(int32_t index, int32_t qty, char side, char orderType, char action,
                                      PendingKindTotals* sums) {
  const ScripMasterRecord* spread = Scrip(index);
  if (!spread) return 0;
  int32_t nearIndex = -1, farIndex = -1;
  if (!e.sources.spreadLegs(spread->ScripCode, nearIndex, farIndex)) return 0;
  const ScripMasterRecord* nearLeg = Scrip(nearIndex);
  const ScripMasterRecord* farLeg = Scrip(farIndex);
  if (!nearLeg || !farLeg) return 0;
  auto legValue = [&](const ScripMasterRecord& leg, int32_t legIndex) {
    const int64_t price = e.sources.legPrice(legIndex);
    // The price is cut to whole hundreds before it is multiplied, and counts as at least 1. A
    // price of 8350 with 2 lots of 1000 gives 83 * 2 * 1000 = 166000.
    if (leg.Segment == 'X') return double(std::max<int64_t>(price / 100, 1) * qty * int64_t(LotSize(leg)));
    return double(price * qty);
  };
  const double first = legValue(*nearLeg, nearIndex);
  const double second = legValue(*farLeg, farIndex);
  if (side != 'B' && side != 'S') return 1;
  const char opposite = side == 'B' ? 'S' : 'B';
  if (action == 'G') {
    if (e.state_.groupLimitExempt == 'N') {
      UpdateGroup(nearLeg->ScripCode, first / 100.0, opposite);
      UpdateGroup(farLeg->ScripCode, second / 100.0, side);
    }
  } else if (action == 'S') {
    if (sums) {
      // These sums stay undivided, while the 'G' and 'T' branches divide the same leg values by
      // 100.
      sums->buy += side == 'B' ? second : first;
      sums->sell += side == 'B' ? first : second;
    }
  } else if (action == 'T') {
    // Orders of type 'O' use up value but no scrip quantity. The quantity goes on three rows: the
    // spread's own and one for each leg.
    if (e.state_.noScripLimits == 'N' && orderType != 'O') {
      auto add = [](ScripWiseLimitRecord* row, char s, int32_t q) {
        if (!row) return;
        (s == 'B' ? row->usedBuyQty : row->usedSellQty) += q;
      };
      add(SelfRow(index), side, qty);
      add(SelfRow(nearIndex), opposite, qty);
      add(SelfRow(farIndex), side, qty);
    }
    // Both legs are booked to the segment of the near leg. Buying with a near value of 200000 and
    // a far value of 210000 takes 2100 from the buy side and 2000 from the sell side.
    SegmentLimitState& seg = Segment(nearLeg->Segment == 'X' ? 'X' : 'F');
    const double bought = side == 'B' ? second : first;
    const double sold = side == 'B' ? first : second;
    seg.remainingBuyValue -= bought / 100.0;
    seg.remainingSellValue -= sold / 100.0;
  }
  return 1;
}

int LimitEngine::ApplySpreadOrderLimits(int32_t masterIndex, int32_t quantity, char side, char orderType,
                                        char action) {
  std::lock_guard lock(mutex_);
  return LimitEngineInternals{*this}.ApplySpread(masterIndex, quantity, side, orderType, action, nullptr);
}

void LimitEngine::RecalculateLimitUtilisation() {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  for (SegmentLimitState* s : {&state_.equity, &state_.derivatives, &state_.currency}) {
    // The totals and used quantities must be back at their start before the walks below, which
    // only ever subtract value and add quantity.
    s->remainingBuyValue = s->grossBuyLimitLakhs * kRupeesPerLakh;
    s->remainingSellValue = s->grossSellLimitLakhs * kRupeesPerLakh;
  }
  for (ScripWiseLimitRecord& row : self_) row.usedBuyQty = row.usedSellQty = 0;
  auto book = [&](int32_t index, char side, int32_t price, int32_t qty, bool countQty) {
    // Dereferenced without a check, so callers must first drop an index below 0, as the three
    // walks do.
    const ScripMasterRecord& s = *in.Scrip(index);
    SegmentLimitState& seg = in.Segment(s.Segment);
    ScripWiseLimitRecord* row = in.SelfRow(index);
    // `countQty` is false for trades and for orders of type 'O': they reduce the remaining value
    // but leave the used quantity alone.
    const bool scripWise = state_.noScripLimits == 'N' && row && countQty;
    if (side == 'B') {
      if (state_.buyLimitCheck == 'Y') seg.remainingBuyValue -= LimitEngineInternals::GrossValue(s, 'B', price, qty);
      if (scripWise) row->usedBuyQty += qty;
    } else if (side == 'S') {
      if (state_.sellLimitCheck == 'Y') seg.remainingSellValue -= LimitEngineInternals::GrossValue(s, 'S', price, qty);
      if (scripWise) row->usedSellQty += qty;
    }
  };
  sources.forEachPendingOrder([&](const PendingLimitItem& o) {
    const int32_t index = in.FindCode(o.scripCode);
    if (index < 0) return;
    if (IsSpreadKind(in.Scrip(index)->SpreadColumn28)) {
      in.ApplySpread(index, o.quantity, o.side, o.orderType, 'T', nullptr);
      return;
    }
    book(index, o.side, o.rate, o.quantity, o.orderType != 'O');
  });
  sources.forEachPendingStopLoss([&](const PendingLimitItem& o) {
    const int32_t index = in.FindCode(o.scripCode);
    if (index < 0) return;
    if (IsSpreadKind(in.Scrip(index)->SpreadColumn28)) {
      in.ApplySpread(index, o.quantity, o.side, 0, 'T', nullptr);
      return;
    }
    // `book` knows only 'B' and 'S', so the side is raised to a capital first. The price comes
    // from StopLossPrice, since a stop-loss has no single rate to pass on.
    book(index, UpperLetter(o.side), in.StopLossPrice(o), o.quantity, true);
  });
  sources.forEachTrade([&](const TradeLimitItem& t) {
    const int32_t index = in.FindId(t.scripId);
    if (index < 0 || IsSpreadKind(in.Scrip(index)->SpreadColumn28)) return;
    book(index, t.side, t.rate, t.quantity, false);
  });
  // The available quantities are derived from the used ones, so they wait until the walks are
  // done.
  if (state_.noScripLimits == 'N')
    for (ScripWiseLimitRecord& row : self_) in.RecomputeAvailable(row);
}

void LimitEngine::RecalculateGroupLimitUtilisation() {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  for (int32_t i = 0; i < groupCount_; ++i) {
    // Each group starts from its full limit; a trader who is exempt from group limits keeps that
    // figure, as nothing is then subtracted.
    groups_[size_t(i)].availBuyValue = groups_[size_t(i)].buyLimitLakhs * kRupeesPerLakh;
    groups_[size_t(i)].availSellValue = groups_[size_t(i)].sellLimitLakhs * kRupeesPerLakh;
  }
  auto book = [&](int32_t index, char side, int32_t price, int32_t qty, char orderType) {
    const ScripMasterRecord* s = in.Scrip(index);
    if (!s) return;
    if (IsSpreadKind(s->SpreadColumn28)) {
      in.ApplySpread(index, qty, side, orderType, 'G', nullptr);
      return;
    }
    if (state_.groupLimitExempt == 'N')
      in.UpdateGroup(s->ScripCode, LimitEngineInternals::GrossValue(*s, side, price, qty), side);
  };
  sources.forEachPendingOrder([&](const PendingLimitItem& o) {
    // The index that came with the order saves a search; the code is looked up only when there is
    // none. `book` drops a scrip that has no master record.
    book(o.masterIndex >= 0 ? o.masterIndex : in.FindCode(o.scripCode), o.side, o.rate, o.quantity, 0);
  });
  sources.forEachPendingStopLoss([&](const PendingLimitItem& o) {
    book(o.masterIndex >= 0 ? o.masterIndex : in.FindCode(o.scripCode), UpperLetter(o.side), in.StopLossPrice(o),
         o.quantity, 0);
  });
  sources.forEachTrade([&](const TradeLimitItem& t) {
    const int32_t index = in.FindId(t.scripId);
    if (index < 0 || IsSpreadKind(in.Scrip(index)->SpreadColumn28)) return;
    book(index, t.side, t.rate, t.quantity, 0);
  });
}

void LimitEngine::RecalculateScripLimitUsage(int32_t scripCode) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  ScripWiseLimitRecord* row = in.SelfRow(in.FindCode(scripCode));
  if (!row) return;
  row->usedBuyQty = row->usedSellQty = 0;
  // With scrip limits off, the used quantities stay at zero and the available ones are not worked
  // out.
  if (state_.noScripLimits != 'N') return;
  auto add = [&](char side, int32_t qty) {
    if (side == 'B') row->usedBuyQty += qty;
    else if (side == 'S') row->usedSellQty += qty;
  };
  sources.forEachPendingOrder([&](const PendingLimitItem& o) {
    if (o.scripCode == scripCode && o.orderType != 'O') add(o.side, o.quantity);
  });
  sources.forEachPendingStopLoss([&](const PendingLimitItem& o) {
    if (o.scripCode == scripCode) add(UpperLetter(o.side), o.quantity);
  });
  in.RecomputeAvailable(*row);
}

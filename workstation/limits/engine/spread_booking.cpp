// The batch order window's spread bookings: a spread its checks accept is
// booked there and then, legs and all, under the engine's one lock, so the
// trade thread's updates of the same rows never interleave with it.
#include <cstring>

#include "workstation/limits/engine/limit_internals.h"

namespace {
char Opposite(char side) { return side == 'B' ? 'S' : 'B'; }

// The whole field is cleared first, so a short group is followed by zeros and a null record leaves
// an empty group.
void CopyGroup(char (&out)[4], const ScripMasterRecord* s) {
  std::memset(out, 0, sizeof out);
  if (s) std::memcpy(out, s->Group, strnlen(s->Group, sizeof s->Group));
}
}  // namespace

// Each amount really booked is written back into r, with 0 where a switch or a missing limit kept
// it out. ReleaseSpreadBatch adds back just those figures, so a switch changed in between cannot
// unbalance the totals. An unknown spread index returns before r or the totals are touched.
void LimitEngine::BookSpreadBatch(SpreadBookingRecord& r) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  const ScripMasterRecord* spread = in.Scrip(r.spreadIndex);
  if (!spread) return;
  const ScripMasterRecord* nearLeg = in.Scrip(r.nearIndex);
  const ScripMasterRecord* farLeg = in.Scrip(r.farIndex);
  CopyGroup(r.spreadGroup, spread);
  CopyGroup(r.nearGroup, nearLeg);
  CopyGroup(r.farGroup, farLeg);
  r.spreadGroupRow = in.GroupRowOfScrip(r.spreadIndex);
  r.nearGroupRow = in.GroupRowOfScrip(r.nearIndex);
  r.farGroupRow = in.GroupRowOfScrip(r.farIndex);

  SegmentLimitState& seg = in.Segment(spread->Segment);
  r.grossBuyBooked = r.grossSellBooked = 0;
  if (state_.buyLimitCheck == 'Y') {
    // Leg values come in hundredths: 101250 takes 1012.50 off the remaining value.
    r.grossBuyBooked = r.boughtLegValue / 100.0;
    seg.remainingBuyValue -= r.grossBuyBooked;
  }
  if (state_.sellLimitCheck == 'Y') {
    r.grossSellBooked = r.soldLegValue / 100.0;
    seg.remainingSellValue -= r.grossSellBooked;
  }

  // Each quantity on its side; a leg whose limit there is none keeps 0.
  auto bookQty = [&](int32_t index, int64_t& qty, char side) {
    ScripWiseLimitRecord* row = in.SelfRow(index);
    const int32_t limit = !row ? -1 : side == 'B' ? row->buyLimitQty : row->sellLimitQty;
    // Zeroing qty in the record makes the release skip this leg too. A missing row counts as limit
    // -1, so a null row goes no further.
    if (state_.noScripLimits != 'N' || limit == -1) {
      qty = 0;
      return;
    }
    (side == 'B' ? row->usedBuyQty : row->usedSellQty) += int32_t(qty);
    in.RecomputeAvailable(*row);
  };
  // Buying a spread buys the far leg and sells the near one; selling it turns both round.
  bookQty(r.spreadIndex, r.spreadQty, r.side);
  bookQty(r.nearIndex, r.nearQty, Opposite(r.side));
  bookQty(r.farIndex, r.farQty, r.side);

  r.groupBuyBooked = r.groupSellBooked = 0;
  if (state_.groupLimitExempt == 'N') {
    // The bought leg is charged to its own group's buy value, the sold leg to its own group's sell
    // value. A negative row means no group and -1.0 no limit; either leaves the booked amount at
    // 0.
    const int32_t boughtRow = r.side == 'B' ? r.farGroupRow : r.nearGroupRow;
    const int32_t soldRow = r.side == 'B' ? r.nearGroupRow : r.farGroupRow;
    if (boughtRow >= 0 && groups_[size_t(boughtRow)].buyLimitLakhs != -1.0) {
      r.groupBuyBooked = r.boughtLegValue / 100.0;
      groups_[size_t(boughtRow)].availBuyValue -= r.groupBuyBooked;
    }
    if (soldRow >= 0 && groups_[size_t(soldRow)].sellLimitLakhs != -1.0) {
      r.groupSellBooked = r.soldLegValue / 100.0;
      groups_[size_t(soldRow)].availSellValue -= r.groupSellBooked;
    }
  }
}

void LimitEngine::ReleaseSpreadBatch(const SpreadBookingRecord& r) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  const ScripMasterRecord* spread = in.Scrip(r.spreadIndex);
  if (!spread) return;
  SegmentLimitState& seg = in.Segment(spread->Segment);
  seg.remainingBuyValue += r.grossBuyBooked;
  seg.remainingSellValue += r.grossSellBooked;
  auto giveBack = [&](int32_t index, int64_t qty, char side) {
    ScripWiseLimitRecord* row = in.SelfRow(index);
    // A quantity of 0 marks a leg that was not counted, so its row stays as it is.
    if (!row || qty == 0) return;
    (side == 'B' ? row->usedBuyQty : row->usedSellQty) -= int32_t(qty);
    in.RecomputeAvailable(*row);
  };
  giveBack(r.spreadIndex, r.spreadQty, r.side);
  giveBack(r.nearIndex, r.nearQty, Opposite(r.side));
  giveBack(r.farIndex, r.farQty, r.side);
  const int32_t boughtRow = r.side == 'B' ? r.farGroupRow : r.nearGroupRow;
  const int32_t soldRow = r.side == 'B' ? r.nearGroupRow : r.farGroupRow;
  // The row was found at booking time, so it is checked against the present table size before it
  // indexes groups_.
  if (boughtRow >= 0 && boughtRow < groupCount_) groups_[size_t(boughtRow)].availBuyValue += r.groupBuyBooked;
  if (soldRow >= 0 && soldRow < groupCount_) groups_[size_t(soldRow)].availSellValue += r.groupSellBooked;
}

void LimitEngine::CommitSpreadBooking(const SpreadBookingRecord& r) {
  std::lock_guard lock(mutex_);
  // The full leg values are added, undivided and whatever the switches let through. The totals add
  // up over commits, while the stored record is replaced by the latest.
  batchPending_.buy += r.boughtLegValue;
  batchPending_.sell += r.soldLegValue;
  committedSpread_ = r;
}

PendingKindTotals LimitEngine::BatchPendingValues() const {
  std::lock_guard lock(mutex_);
  return batchPending_;
}

SpreadBookingRecord LimitEngine::CommittedSpreadBooking() const {
  std::lock_guard lock(mutex_);
  return committedSpread_;
}

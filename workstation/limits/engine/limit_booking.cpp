/*
 * Keeps the booking records of orders and applies them to the remaining limits. Apply subtracts
 * each amount in a record, so positive amounts use up a limit and negative ones give it back.
 * BuildOrderLimitRecord writes a negated record to the give-back entry, and ReleaseOrderLimits
 * then applies it, as it does the record of any other entry. The LimitEngine methods take the
 * lock, which is not recursive, and reach the entries through LimitEngineInternals, whose methods
 * count on it being held.
 */
#include <cmath>
#include <cstring>

#include "workstation/limits/engine/limit_internals.h"

using limits::LimitBookingRecord;

// Entries up to and including the staging entry live in the source's bytes when it provides them,
// the others in the engine's own array. An entry out of range or without bytes reads as a zeroed
// record, whose action of 0 marks it as empty.
LimitBookingRecord LimitEngineInternals::ReadEntry(int entry) const {
  LimitBookingRecord record{};
  if (entry < 0 || entry >= kBookingEntryCount) return record;
  if (entry <= kCheckStagingEntry && e.sources.bookingBytes) {
    if (const uint8_t* bytes = e.sources.bookingBytes(entry)) std::memcpy(&record, bytes, sizeof record);
    return record;
  }
  return e.entries_[size_t(entry)];
}

void LimitEngineInternals::WriteEntry(int entry, const LimitBookingRecord& record) {
  if (entry < 0 || entry >= kBookingEntryCount) return;
  if (entry <= kCheckStagingEntry && e.sources.bookingBytes) {
    if (uint8_t* bytes = e.sources.bookingBytes(entry)) {
      // Clearing the full kBookingBytes first leaves nothing of an earlier record behind the new
      // one, should the entry be larger than the record.
      std::memset(bytes, 0, kBookingBytes);
      std::memcpy(bytes, &record, sizeof record);
    }
    return;
  }
  e.entries_[size_t(entry)] = record;
}

LimitBookingRecord LimitEngine::BookingEntry(int entry) const {
  std::lock_guard lock(mutex_);
  return LimitEngineInternals{const_cast<LimitEngine&>(*this)}.ReadEntry(entry);
}

void LimitEngine::SetBookingEntry(int entry, const LimitBookingRecord& record) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals{*this}.WriteEntry(entry, record);
}

void LimitEngine::MoveStagedBooking(int slot) {
  if (slot < 0 || slot >= kBookingSlotCount) return;
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  // The copy must come before the clearing, or the slot would receive an empty record. One lock
  // covers both, so no other engine call sees the booking in two places.
  in.WriteEntry(slot, in.ReadEntry(kCheckStagingEntry));
  in.WriteEntry(kCheckStagingEntry, LimitBookingRecord{});
}

void LimitEngine::AbandonStagedBooking() {
  std::lock_guard lock(mutex_);
  LimitEngineInternals{*this}.WriteEntry(kCheckStagingEntry, LimitBookingRecord{});
}

void LimitEngineInternals::Apply(int32_t masterIndex, int32_t recordIndex, LimitBookingRecord& r) {
  const ScripMasterRecord* s = Scrip(masterIndex);
  if (!s) return;
  SegmentLimitState& seg = Segment(s->Segment);
  TraderLimitState& st = e.state_;
  char kind = 0, side = 0;
  int32_t revealed = 0;
  // A record of type 'P' is not looked up and leaves `kind` at 0, so its quantity counts
  // scrip-wise. For other types the source's order type decides, and the record's own is used only
  // when the lookup fails.
  if (r.orderType != 'P' && !e.sources.orderFacts(recordIndex, kind, side, revealed)) kind = r.orderType;
  const bool scripWise = kind != 'O';
  // A row of -1 means that the scrip has no group, and a limit of -1.0 that the side is unlimited;
  // neither changes a balance.
  auto group = [&](int32_t row, char side, double value) {
    if (row < 0 || row >= e.groupCount_) return;
    GroupLimitRecord& g = e.groups_[size_t(row)];
    if (side == 'B' && g.buyLimitLakhs != -1.0) g.availBuyValue -= value;
    if (side == 'S' && g.sellLimitLakhs != -1.0) g.availSellValue -= value;
  };
  auto codeOf = [&](int32_t index) { const ScripMasterRecord* leg = Scrip(index); return leg ? leg->ScripCode : 0; };
  // A spread's far leg trades on the spread's own side and its near leg on the opposite one. With
  // side 'B', a near value of 500 and a far value of 700, the sell balance drops by 500 and the
  // buy balance by 700.
  if (IsSpreadKind(r.spreadKind)) {
    if (r.side != 'B' && r.side != 'S') return;
    const char side = r.side, opposite = r.side == 'B' ? 'S' : 'B';
    group(r.nearLegGroupIndex, opposite, r.nearLegValue);
    group(r.farLegGroupIndex, side, r.farLegValue);
    auto gross = [&](char on, double value) {
      if (on == 'B' && st.buyLimitCheck == 'Y') seg.remainingBuyValue -= value;
      if (on == 'S' && st.sellLimitCheck == 'Y') seg.remainingSellValue -= value;
    };
    gross(opposite, r.nearLegValue);
    gross(side, r.farLegValue);
    if (scripWise) {
      // Three scrips are charged: the spread itself and each leg that has an index. UpdateScrip
      // looks rows up by scrip code, so the leg indexes are converted first.
      UpdateScrip(s->ScripCode, r.scripQty, side);
      if (r.nearLegIndex >= 0) UpdateScrip(codeOf(r.nearLegIndex), r.nearLegQty, opposite);
      if (r.farLegIndex >= 0) UpdateScrip(codeOf(r.farLegIndex), r.farLegQty, side);
    }
    return;
  }
  if (r.side == 'B') {
    group(r.groupIndex, 'B', r.bookedValue);
    if (st.buyLimitCheck == 'Y') seg.remainingBuyValue -= r.bookedValue;
  } else if (r.side == 'S') {
    group(r.groupIndex, 'S', r.bookedValue);
    if (st.sellLimitCheck == 'Y') seg.remainingSellValue -= r.bookedValue;
  } else {
    return;
  }
  if (scripWise) UpdateScrip(s->ScripCode, r.scripQty, r.side);
}

// Applies the record of an entry once and returns 1 whether or not there was anything to apply.
// Action 0 normally means an empty entry, but the give-back record is built with that action and
// is let through. `record` is a copy, so the applied mark lasts only through the write back.
int LimitEngine::ReleaseOrderLimits(int32_t masterIndex, int32_t recordIndex, int entry) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  LimitBookingRecord record = in.ReadEntry(entry);
  // A record applies once: the slot keeps it (the follow-up copy-back reads it) marked as applied.
  if (record.applied || (record.action == 0 && entry != kGiveBackEntry)) return 1;
  in.Apply(masterIndex, recordIndex, record);
  record.applied = 1;
  in.WriteEntry(entry, record);
  return 1;
}

int LimitEngine::BuildOrderLimitRecord(int32_t quantity, double rate, int32_t masterIndex, int32_t recordIndex,
                                       bool stopLoss) {
  std::lock_guard lock(mutex_);
  LimitEngineInternals in{*this};
  LimitBookingRecord r{};
  const ScripMasterRecord* s = in.Scrip(masterIndex);
  char orderType = 'P', side = 0;
  int32_t revealed = 0;
  if (stopLoss) sources.stopLossFacts(recordIndex, side, revealed);
  else sources.orderFacts(recordIndex, orderType, side, revealed);
  // The side is compared with capital letters below and in Apply, so a lower-case one would change
  // no limit.
  if (side == 'b' || side == 's') side = char(side - 'a' + 'A');
  const int64_t lot = s && s->Segment == 'X' ? LimitEngineInternals::LotSize(*s) : 1;
  const int64_t effective = int64_t(quantity) * lot;
  // A sold option is valued at its strike less the premium. A strike of 25000 and a rate of 12.5
  // give (25000 - 1250) / 100 = 237.5.
  if (s && side == 'S' && LimitEngineInternals::IsOption(*s)) rate = (double(s->StrikePrice) - rate * 100.0) / 100.0;
  double value = double(effective) * rate;
  double farValue = 0;
  r.nearLegIndex = r.farLegIndex = -1;
  r.nearLegGroupIndex = r.farLegGroupIndex = -1;
  if (s && IsSpreadKind(s->SpreadColumn28)) {
    int32_t nearIndex = -1, farIndex = -1;
    if (sources.spreadLegs(s->ScripCode, nearIndex, farIndex) && nearIndex >= 0 && farIndex >= 0) {
      const double divisor = s->Segment == 'X' ? 10000.0 : 100.0;
      r.nearLegIndex = nearIndex;
      r.farLegIndex = farIndex;
      // Each leg's value is cut to a whole number: a price of 12345 for 10 units gives 123450 /
      // 100 = 1234.5, kept as 1234. If a leg is not found, the value is 0 and only quantities are
      // given back.
      value = std::trunc(double(sources.legPrice(nearIndex)) * double(effective) / divisor);
      farValue = std::trunc(double(sources.legPrice(farIndex)) * double(effective) / divisor);
      r.nearLegGroupIndex = in.GroupRowOfScrip(nearIndex);
      r.farLegGroupIndex = in.GroupRowOfScrip(farIndex);
    } else {
      value = 0;
    }
  }
  r.action = 0;
  r.orderType = orderType;
  r.side = side;
  r.spreadKind = s ? s->SpreadColumn28 : 0;
  r.recordIndex = recordIndex;
  r.batchRow = 0;
  // The signs turn around because Apply subtracts: 10 units at 50 with a lot of 1 give a booked
  // value of -500, which raises the balance by 500. The scrip quantities stay without the lot
  // size, unlike the values.
  r.quantity = -quantity;
  r.revealedQty = -revealed;
  r.rate = r.rate2 = r.rate3 = rate;
  r.masterIndex = masterIndex;
  r.bookedValue = r.nearLegValue = -value;
  r.farLegValue = -farValue;
  r.scripQty = r.nearLegQty = r.farLegQty = -int64_t(quantity);
  r.groupIndex = in.GroupRowOfScrip(masterIndex);
  in.WriteEntry(kGiveBackEntry, r);
  return 1;
}

// The logged-in trader's limits and what uses them up: the per-segment gross,
// net value and scrip-wise defaults (TraderLimitState), the scrip-wise rows
// (ScripWiseLimitRecord), the group rows (GroupLimitRecord), and the record of
// what one order request books (LimitBookingRecord). All of it is owned by
// the LimitEngine (limit_engine.h) and changed only under its lock.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

inline constexpr int32_t kSegmentEquityCode = 601;
inline constexpr int32_t kSegmentDerivativesCode = 602;
inline constexpr int32_t kSegmentCurrencyCode = 603;
inline constexpr double kRupeesPerLakh = 100000.0;

struct SegmentLimitState {
  int32_t grossBuyLimitLakhs = 0;
  int32_t grossSellLimitLakhs = 0;
  double remainingBuyValue = 0;   // rupees; may go negative
  double remainingSellValue = 0;
  int32_t netValueLimitLakhs = 0;  // -1 none
  int32_t defaultBuyQtyLimit = 0;  // -1 none
  int32_t defaultSellQtyLimit = 0;
  double tradedNetValue = 0;    // paise: buy trades less sell trades
  double pendingBuyValue = 0;   // paise, of the last net value check
  double pendingSellValue = 0;
  double projectedNetValue = 0;
};

struct TraderLimitState {
  SegmentLimitState equity, derivatives, currency;
  int32_t singleOrderQtyLimit = -1;
  double singleOrderValueLimit = -1.0;  // rupees (lakhs x 100,000.0), -1.0 none
  char buyLimitCheck = 0;
  char sellLimitCheck = 0;
  char noScripLimits = 0;
  char groupLimitExempt = 0;
};

// The trader's rights word and its flags.
struct TraderRights {
  uint32_t word = 0;  // NXActionId of the logged-in trader
  char unrestrictedTrading = 'N';
  char basketTrading = 'N';
  char avmTrading = 'N';
};

struct ScripWiseLimitRecord {
  int32_t scripCode = 0;
  int32_t buyLimitQty = -1;
  int32_t sellLimitQty = -1;
  int32_t availBuyQty = -1;
  int32_t availSellQty = -1;
  int32_t usedBuyQty = 0;
  int32_t usedSellQty = 0;
  char scripId[40] = {};
  int32_t masterIndex = -1;
  char limitKind = 'Y';
  char segmentLetter = 0;
};

struct GroupLimitRecord {
  int32_t traderId = 0;
  double buyLimitLakhs = -1.0;
  double sellLimitLakhs = -1.0;
  double availBuyValue = -1.0;
  double availSellValue = -1.0;
  char groupName[4] = {};
};

// What one order request books; positive consumes, negative gives back. In
// its own namespace: the order book keeps the same name for the bytes it
// stores per request slot without knowing their fields.
namespace limits {
struct LimitBookingRecord {
  char action = 0;
  char orderType = 0;
  char side = 0;
  char spreadKind = 0;
  int32_t recordIndex = 0;
  int32_t batchRow = 0;
  int32_t quantity = 0;
  int32_t revealedQty = 0;
  double rate = 0, rate2 = 0, rate3 = 0;
  int32_t masterIndex = 0;
  int32_t nearLegIndex = 0;
  int32_t farLegIndex = 0;
  double bookedValue = 0;
  double nearLegValue = 0;
  double farLegValue = 0;
  int64_t scripQty = 0;
  int64_t nearLegQty = 0;
  int64_t farLegQty = 0;
  int32_t groupIndex = 0;
  int32_t nearLegGroupIndex = 0;
  int32_t farLegGroupIndex = 0;
  // Set once the record has been applied: a copy of it is never applied again.
  char applied = 0;
};
}  // namespace limits

// The seven entries: 0-4 one per request slot, 5 the check's staging, 6 the give-back.
inline constexpr int kBookingSlotCount = 5;
inline constexpr int kCheckStagingEntry = 5;
inline constexpr int kGiveBackEntry = 6;
inline constexpr int kBookingEntryCount = 7;
// The order book keeps entries 0-5 as bytes of this width beside its request slots.
inline constexpr size_t kBookingBytes = 174;
static_assert(sizeof(limits::LimitBookingRecord) <= kBookingBytes);

// What a spread accepted by the batch order window's checks booked at once
// (its legs against the gross, scrip-wise and group limits), kept until the
// batch's bookkeeping commits it or the order is not sent and it is given back.
struct SpreadBookingRecord {
  double boughtLegValue = 0;  // paise
  double soldLegValue = 0;    // paise
  double groupBuyBooked = 0;  // rupees
  double groupSellBooked = 0;
  double grossBuyBooked = 0;
  double grossSellBooked = 0;
  int64_t spreadQty = 0, nearQty = 0, farQty = 0;  // 0: that leg's limit on its side is none
  int32_t spreadIndex = -1, nearIndex = -1, farIndex = -1;
  int32_t spreadGroupRow = -1, nearGroupRow = -1, farGroupRow = -1;
  char side = 0;
  char kind = 0;  // 'S' spread
  char spreadGroup[4] = {}, nearGroup[4] = {}, farGroup[4] = {};
};

inline bool IsSpreadKind(char kind) { return kind == 'S' || kind == 'C'; }

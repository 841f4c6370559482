/*
 * Finds scrips, limit rows and group rows, and turns prices and quantities into rupee values and
 * remaining quantities. The scrip master index is the shared key: it selects both a scrip and the
 * trader's own row for it. A failed search gives -1, which Scrip and SelfRow turn into null, so
 * lookups can be chained and tested once.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "workstation/limits/engine/limit_internals.h"

// Text beyond 511 characters is cut off. The arguments must match the format's types, hence the
// callers' casts to long for %ld.
std::string FormatText(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

const ScripMasterRecord* LimitEngineInternals::Scrip(int32_t index) const {
  const auto scrips = e.sources.scrips();
  if (index < 0 || size_t(index) >= scrips.size()) return nullptr;
  return &scrips[size_t(index)];
}

int32_t LimitEngineInternals::FindCode(int32_t code) const {
  if (e.sources.findByCode) return e.sources.findByCode(code);
  const auto scrips = e.sources.scrips();
  for (size_t i = 0; i < scrips.size(); ++i)
    if (scrips[i].ScripCode == code) return int32_t(i);
  return -1;
}

int32_t LimitEngineInternals::FindId(std::string_view id) const {
  if (e.sources.findById) return e.sources.findById(id);
  const auto scrips = e.sources.scrips();
  for (size_t i = 0; i < scrips.size(); ++i)
    if (std::string_view(scrips[i].ScripId, strnlen(scrips[i].ScripId, sizeof scrips[i].ScripId)) == id)
      return int32_t(i);
  return -1;
}

// Every letter but 'E' and 'X' falls to derivatives, the option letters 'P' and 'C' included.
SegmentLimitState& LimitEngineInternals::Segment(char kind) {
  if (kind == 'E') return e.state_.equity;
  if (kind == 'X') return e.state_.currency;
  return e.state_.derivatives;
}

ScripWiseLimitRecord* LimitEngineInternals::SelfRow(int32_t index) {
  if (index < 0 || size_t(index) >= e.self_.size()) return nullptr;
  return &e.self_[size_t(index)];
}

int32_t LimitEngineInternals::GroupRow(std::string_view group) const {
  for (int32_t i = 0; i < e.groupCount_; ++i) {
    const GroupLimitRecord& row = e.groups_[size_t(i)];
    if (std::string_view(row.groupName, strnlen(row.groupName, sizeof row.groupName)) == group) return i;
  }
  return -1;
}

// -1 stands for an unknown scrip as well as for a group without a row.
int32_t LimitEngineInternals::GroupRowOfScrip(int32_t index) const {
  const ScripMasterRecord* s = Scrip(index);
  if (!s) return -1;
  return GroupRow(std::string_view(s->Group, strnlen(s->Group, sizeof s->Group)));
}

// A currency contract has 'X' as its segment, so its option letter is in OptionKind; elsewhere the
// segment letter itself is 'P' or 'C'.
bool LimitEngineInternals::IsOption(const ScripMasterRecord& s) {
  if (s.Segment == 'X') return s.OptionKind == 'P' || s.OptionKind == 'C';
  return s.Segment == 'P' || s.Segment == 'C';
}

int32_t LimitEngineInternals::LotSize(const ScripMasterRecord& s) { return s.LotMultiplier; }

// The result is in paise and negative when the price exceeds the strike. A currency price has two
// more decimals than its strike: strike 8500, price 2500, 2 lots of 1000 give (8500 - 25) x 2000 =
// 16,950,000.
double LimitEngineInternals::Exposure(const ScripMasterRecord& s, int32_t qty, int32_t price) {
  if (s.Segment == 'X' && IsOption(s))
    return (double(s.StrikePrice) - price / 100.0) * double(qty) * double(LotSize(s));
  // The difference in 64 bits: a strike and a price near the ends of 32 bits do not wrap.
  return double((int64_t(s.StrikePrice) - int64_t(price)) * int64_t(qty));
}

double LimitEngineInternals::GrossValue(const ScripMasterRecord& s, char side, int32_t price, int32_t qty) {
  // Only a sold option is valued by its exposure; a bought one counts at its price, like other
  // contracts.
  if (side == 'S' && IsOption(s)) return Exposure(s, qty, price) / 100.0;
  // Price 835000, 2 lots of 1000: 1,670,000,000 / 10000 = 167,000 rupees.
  if (s.Segment == 'X') return double(int64_t(price) * int64_t(qty) * int64_t(LotSize(s))) / 10000.0;
  return double(int64_t(price) * int64_t(qty)) / 100.0;
}

// Takes the limit price, else the scrip's close, else the trigger price, so a market stop-loss
// still gets a value.
int32_t LimitEngineInternals::StopLossPrice(const PendingLimitItem& item) const {
  if (item.rate != 0) return item.rate;
  const int32_t index = item.masterIndex >= 0 ? item.masterIndex : FindCode(item.scripCode);
  const int32_t close = index >= 0 ? e.sources.closePrice(index) : 0;
  return close != 0 ? close : item.triggerRate;
}

void LimitEngineInternals::RecomputeAvailable(ScripWiseLimitRecord& row) {
  int32_t bought = 0, sold = 0;
  e.sources.netPosition(row.masterIndex, bought, sold);
  // With limits of 100, 30 bought, 10 sold and 15 used on the buy side, net is 20 and 65 remain to
  // buy. A net purchase raises what may be sold: 100 + 20 less the used sell quantity.
  const int64_t net = int64_t(bought) - int64_t(sold);
  row.availBuyQty = row.buyLimitQty == -1 ? -1 : int32_t(int64_t(row.buyLimitQty) - net - row.usedBuyQty);
  row.availSellQty = row.sellLimitQty == -1 ? -1 : int32_t(int64_t(row.sellLimitQty) + net - row.usedSellQty);
}

// The reference close stands in only when the close is below 1 and both flags are set; otherwise
// the close is returned as it is, even 0.
int32_t SpreadLegPrice(int32_t close, int32_t referenceClose, bool postClosing, bool dailyRangeLoaded) {
  if (close < 1 && postClosing && dailyRangeLoaded && referenceClose >= 1) return referenceClose;
  return close;
}

/*
 * Checks a lending or borrowing order before it goes out and works out the rates, values and
 * averages the window shows. Input arrives as the text of the window's fields and as integer rates
 * in hundredths; rates and totals go back as display text, empty when there is nothing to show.
 * The rate from SetSlpMarketRate reaches ValidateSlpOrder as orderRateText, so its padding and
 * upper limit must fit those checks. Apart from the position store, which a mutex guards, the
 * functions keep no state.
 */
#include "workstation/dormant/slp/slp_order_logic.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "ipc/scrip_master_record.h"
#include "workstation/dormant/shared/scrip_list_rows.h"

namespace {

// Empty text passes, so a caller that needs a value has to test for it separately.
bool OnlyOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The copy supplies the terminating null that strtoll needs and a string_view lacks. Blank text
// reads as 0.
long long Number(std::string_view text) {
  const std::string copy(text);
  return std::strtoll(copy.c_str(), nullptr, 10);
}

double Decimal(std::string_view text) {
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

std::string Fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.2f", value);
  return text;
}

SlpCheck Fail(const char* text, int beeps, int focus = 0, bool info = false) {
  SlpCheck c;
  c.text = text;
  c.beeps = beeps;
  c.infoSound = info;
  c.focus = focus;
  return c;
}

}  // namespace

bool IsSlpScrip(const ScripMasterRecord& record) {
  const char mark = record.Group[0];
  return mark == 'S' || mark == 's';
}

// Returns the first failure found, so the order of the tests decides which message the user sees.
// The minimum fill tests come last because they compare against a quantity already known to be
// good.
SlpCheck ValidateSlpOrder(bool scripSelected, int32_t marketLot, int kind, const SlpOrderFields& f) {
  // A lot below 1 counts as 1: it never divides.
  const int64_t lot = marketLot >= 1 ? marketLot : 1;
  if (!scripSelected) return Fail("Invalid ScripCode", 3);
  if (!OnlyOf(f.quantityText, "0123456789 ")) return Fail("Invalid Total Quantity", 3, kSlpQuantityEdit);
  const long long qty = Number(f.quantityText);
  // The length counts characters, spaces included, so 9999999 is the largest quantity that passes.
  if (qty < 1 || f.quantityText.size() >= 8) return Fail("TotalQty Invalid or Too Large", 0, kSlpQuantityEdit, true);
  if (qty % lot != 0) return Fail("TotalQuantity Not Multiple of Mkt Lot", 0, 0, true);
  if (kind == kSlpMarketOrder) {
    const std::string_view mp = f.marketProtectionText;
    if (mp.empty()) return Fail("Please give MarketProtection", 1);
    if (!OnlyOf(mp, "0123456789.")) return Fail("MarketProtection : Illegal characters", 3);
    // "1.125" has its point at 1 and a length of 5, which leaves 3 decimals and is refused.
    const size_t point = mp.find('.');
    if (point != std::string_view::npos && mp.size() - point - 1 > 2) return Fail("MProt more than 2 decimal places!", 3);
    // The typed rate has to be blank here because a market order takes its rate from
    // orderRateText.
    if (!IsBlank(f.rateText)) return Fail("Rate Not Allowed In Mkt Orders", 0, kSlpRateEdit, true);
  }
  // This test would refuse the leading spaces of a rate such as "  101.00", so it is kept to limit
  // orders; Decimal skips them for the other kinds.
  if (kind == kSlpLimitOrder && !OnlyOf(f.orderRateText, "0123456789.")) {
    return Fail("Illegal Characters in Rate", 3, kSlpRateEdit);
  }
  const double rate = Decimal(f.orderRateText);
  // Written as !(rate > 0) so that a NaN fails too.
  if (!(rate > 0) || rate >= 100000.00)
    return Fail(kind == kSlpLimitOrder ? "Invalid Order Rate" : "Open Best 5 window & Resubmit", 1, kSlpRateEdit);
  if (f.sideText != "BUY" && f.sideText != "SELL") return Fail("Order Type Not Selected", 1, kSlpBorrowRadio);
  if (kind == kSlpLimitOrder || kind == kSlpMarketOrder) {
    if (!OnlyOf(f.minFillText, "0 ")) return Fail("MinFillQty Not Allowed.", 3);
    return {};
  }
  if (!OnlyOf(f.minFillText, "0123456789 ")) return Fail("Non-Numeric MinFillQty", 1);
  // A blank field reads as 0 and passes both tests below, meaning no minimum fill.
  const long long minFill = Number(f.minFillText);
  if (minFill > qty) return Fail("MinFillQty greater than actual order Qty.", 1);
  if (minFill % lot != 0) return Fail("Min Fill Qty not multiple of MktLot", 0, 0, true);
  return {};
}

std::string SlpRateText(int64_t hundredths) {
  char text[48];
  std::snprintf(text, sizeof text, "%5ld.%02ld", long(hundredths / 100), long(std::llabs(hundredths % 100)));
  return text;
}

// Changes the caller's marketProtection, a percentage, just when a positive close is used in
// session 5. An empty result reads as rate 0 in ValidateSlpOrder and is refused there.
std::string SetSlpMarketRate(int session, int32_t close, int32_t bestBuyRate, int32_t bestSellRate, char side,
                             double& marketProtection) {
  constexpr int kPostClosing = 5;
  if (session == kPostClosing) {
    if (close <= 0) return {};
    marketProtection = 0;
    return SlpRateText(close);
  }
  if (side == 'B') {
    if (bestSellRate < 1) return {};
    const double r = bestSellRate / 100.0;
    const double p = marketProtection * r / 100.0;
    // Adding 0.005 turns the truncation into rounding: 10000 with 1 percent gives 100 + 1, then
    // 10100.5, cut to 10100.
    int64_t rate = int64_t((r + p + 0.005) * 100);
    // The cap of 99999.99 stays just under the 100000.00 that ValidateSlpOrder refuses.
    if (rate > 9999999) rate = 9999999;
    return SlpRateText(rate);
  }
  if (side == 'S') {
    if (bestBuyRate < 1) return {};
    const double r = bestBuyRate / 100.0;
    const double p = marketProtection * r / 100.0;
    return SlpRateText(int64_t((r - p + 0.005) * 100));
  }
  return {};
}

std::string SlpBestRatesLine(int64_t bestBuyQty, int32_t bestBuyRate, int64_t bestSellQty, int32_t bestSellRate) {
  return dormant::BestRatesLine(bestBuyQty, bestBuyRate, bestSellQty, bestSellRate);
}

std::string SlpShownRate(int session, char side, int32_t close, int32_t bestBuyRate, int32_t bestSellRate,
                         bool* leaveUnchanged) {
  if (leaveUnchanged) *leaveUnchanged = false;
  int32_t rate = 0;
  if (session == 5) {
    if (side != 'B' && side != 'S') {
      // Tells the caller to keep the rate on display, since an empty result alone would mean
      // clearing it.
      if (leaveUnchanged) *leaveUnchanged = true;
      return {};
    }
    rate = close;
  } else if (side == 'B') {
    rate = bestSellRate;
  } else if (side == 'S') {
    rate = bestBuyRate;
  }
  return rate > 0 ? Fixed2(rate / 100.0) : std::string();
}

std::string SlpOrderValueText(std::string_view quantityText, std::string_view rateText) {
  const long long qty = Number(quantityText);
  const double rate = Decimal(rateText);
  if (qty <= 0 || !(rate > 0)) return {};
  return Fixed2(double(qty) * rate);
}

SlpPositionTexts SlpNetPositionTexts(const SlpNetPositionEntry& e) {
  SlpPositionTexts t;
  char text[64];
  if (e.boughtQty > 0) {
    t.borrowedQty = std::to_string(e.boughtQty);
    std::snprintf(text, sizeof text, "%.2f", e.boughtValue / double(e.boughtQty));
    t.borrowedRate = text;
  }
  if (e.soldQty > 0) {
    t.lentQty = std::to_string(e.soldQty);
    std::snprintf(text, sizeof text, "%.2f", e.soldValue / double(e.soldQty));
    t.lentRate = text;
  }
  // The net is negative when more was lent than borrowed. Both guards matter: a net of 0 would
  // otherwise divide the value difference by zero.
  const int64_t net = e.boughtQty - e.soldQty;
  if (net != 0) t.netQty = std::to_string(net);
  const double valueDifference = e.boughtValue - e.soldValue;
  if (valueDifference != 0 && net != 0) {
    std::snprintf(text, sizeof text, "%.2f", valueDifference / double(net));
    t.netRate = text;
  }
  return t;
}

bool SlpPositionStore::Allocate(int32_t scrips) {
  std::lock_guard lock(mutex);
  try {
    entries.assign(size_t(scrips > 0 ? scrips : 0), SlpNetPositionEntry{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The value is the trade's total, not its rate, because SlpNetPositionTexts divides the sum by the
// quantity. Trades that arrive before Allocate fall outside the empty vector and are dropped.
void SlpPositionStore::AddTrade(int32_t scripIndex, char side, int32_t quantity, double value) {
  std::lock_guard lock(mutex);
  if (scripIndex < 0 || size_t(scripIndex) >= entries.size()) return;
  SlpNetPositionEntry& e = entries[size_t(scripIndex)];
  if (side == 'B') {
    e.boughtValue += value;
    e.boughtQty += quantity;
  } else if (side == 'S') {
    e.soldValue += value;
    e.soldQty += quantity;
  }
}

// Returns a copy made under the lock, so quantity and value belong to the same set of trades.
SlpNetPositionEntry SlpPositionStore::At(int32_t scripIndex) {
  std::lock_guard lock(mutex);
  if (scripIndex < 0 || size_t(scripIndex) >= entries.size()) return {};
  return entries[size_t(scripIndex)];
}

SlpPositionStore& SlpPositions() {
  static SlpPositionStore store;
  return store;
}

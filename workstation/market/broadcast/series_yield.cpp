/*
 * Works out the annualised yield of a derivative series against its underlying and puts the text
 * in the scrip details window. UpdateDetailsYield finds the search row of a scrip's family and
 * calls ShowScripYield for a slot the window is showing. ShowScripYield takes the days from the
 * row's cache or the scrip's record date, picks both prices by market session and hands them to
 * AnnualisedYield. Missing data comes through as 0 at each step, and a yield of 0 becomes an empty
 * text that clears the control.
 */
#include "workstation/market/broadcast/series_yield.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"

namespace {

// The plain int range tests are needed besides ok(): chrono keeps day and month in a byte, so a
// month of 257 could pass as 1. ok() then refuses dates such as 31 April. `out` is untouched on
// failure.
bool DayNumber(int day, int month, int year, int64_t& out) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 9999 || !date.ok()) return false;
  out = sys_days(date).time_since_epoch().count();
  return true;
}

// "yyyy-mm-dd" within the field.
bool SplitDate(const char* field, size_t width, int& day, int& month, int& year) {
  // The field may be filled to its width without a terminator, so the length is bounded before
  // sscanf sees it.
  const std::string text(field, strnlen(field, width));
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The trailing %c only matches when something follows the day, so "2024-05-30" gives 3 and
  // "2024-05-30x" gives 4 and is refused.
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return false;
  day = d;
  month = m;
  year = y;
  return true;
}

}  // namespace

double AnnualisedYield(double price, double underlying, int32_t days) {
  // These tests also keep both divisions below from dividing by zero.
  if (price == 0 || underlying == 0 || days <= 0) return 0;
  // A price of 12 on an underlying of 100 with 73 days left is 12 % x 5 = 60 % a year.
  return price / underlying * 100.0 * (365.0 / days);
}

int32_t DaysToDate(const BroadcastState& state, int day, int month, int year) {
  int64_t from = 0, to = 0;
  if (!DayNumber(state.tradingDay, state.tradingMonth, state.tradingYear, from) || !DayNumber(day, month, year, to))
    return 0;
  return static_cast<int32_t>(to - from);
}

std::string YieldText(double yield) {
  if (yield == 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%8.2f %%", std::round(yield * 100.0) / 100.0);
  return text;
}

double ShowScripYield(BroadcastState& state, int32_t series, int slot, ScripSearchRecord& row) {
  ScripMasterState& master = ScripMaster();
  if (series < 0 || static_cast<size_t>(series) >= master.scripMaster.size()) return 0;
  const ScripMasterRecord& s = master.scripMaster[static_cast<size_t>(series)];
  // 1. Days to expiry, from the slot's cache when known.
  int32_t days = 0;
  const bool cached = slot >= 1 && slot <= 3;
  // 0xFFFF marks a count not yet worked out; any smaller value is used as it stands, without
  // parsing the date again.
  if (cached && row.FutureMarks[slot - 1] < 0xFFFF) {
    days = row.FutureMarks[slot - 1];
  } else {
    int d = 0, m = 0, y = 0;
    // An unreadable date gives 0 days, which is cached like a real 0 and makes the yield 0. A
    // negative count does the same, so the first call agrees with later ones that read the clamped
    // 0.
    days = SplitDate(s.RecordDate, sizeof s.RecordDate, d, m, y) ? DaysToDate(state, d, m, y) : 0;
    // The cache holds 0..65534: a passed expiry is kept as 0 days.
    if (cached) row.FutureMarks[slot - 1] = static_cast<uint16_t>(std::clamp<int32_t>(days, 0, 0xFFFE));
  }
  // 2. The underlying.
  const int32_t u = FindScripByCode(master, s.UnderlyingScripCode);
  MarketDataTablesState& tables = MarketDataTables();
  const std::span<TouchlineRecord> touchline = tables.Touchline();
  const std::span<ScripDetailRecord> detail = tables.ScripDetail();
  double yield = 0;
  if (u >= 0 && static_cast<size_t>(u) < touchline.size() && static_cast<size_t>(series) < touchline.size()) {
    const TouchlineRecord st = touchline[static_cast<size_t>(series)];
    const TouchlineRecord ut = touchline[static_cast<size_t>(u)];
    auto trades = [&](int32_t i) {
      // The detail table is checked against its own size, and a scrip beyond it counts as
      // untraded.
      return static_cast<size_t>(i) < detail.size() ? detail[static_cast<size_t>(i)].NumberOfTrades : 0;
    };
    // 3. The prices by the market session.
    const int32_t session = MarketSessionState();
    // In sessions below 3 both prices stay 0, so the control is cleared.
    double price = 0, underlying = 0;
    if (session == 3) {
      underlying = ut.LastTradedPrice != 0 && trades(u) > 0 ? ut.LastTradedPrice : ut.Close;
      // Without a trade the series price comes from the quotes: a bid of 10 and an offer of 12
      // give 11, and a single quoted side is taken as it is.
      if (st.LastTradedPrice != 0 && trades(series) > 0)
        price = st.LastTradedPrice;
      else if (st.BestBuyQty > 0 && st.BestSellQty > 0)
        price = (double(st.BestBuyRate) + st.BestSellRate) / 2.0;
      else if (st.BestSellQty > 0)
        price = st.BestSellRate;
      else if (st.BestBuyQty > 0)
        price = st.BestBuyRate;
    } else if (session > 3) {
      price = st.Close;
      underlying = ut.Close;
    }
    // 4.
    yield = AnnualisedYield(price, underlying, days);
  }
  // 5.
  if (state.hooks.setDetailsText) state.hooks.setDetailsText(kDetailsYieldControl, YieldText(yield));
  return yield;
}

void UpdateDetailsYield(BroadcastState& state, int32_t index) {
  ScripMasterState& master = ScripMaster();
  if (index < 0 || static_cast<size_t>(index) >= master.scripMaster.size()) return;
  const int32_t family = master.scripMaster[static_cast<size_t>(index)].DerivativeFamilyCode;
  const int32_t shown = state.hooks.detailsScrip ? state.hooks.detailsScrip() : -1;
  for (ScripSearchRecord& row : master.dervScripSearch) {
    if (row.AssetCode != family) continue;
    const int32_t slots[3] = {row.NearFuture, row.NextFuture, row.FarFuture};
    for (int k = 0; k < 3; ++k) {
      // An empty slot holds -1. Slots are numbered from 1 for ShowScripYield, which turns them
      // back into the index of FutureMarks.
      if (slots[k] != -1 && shown >= 0 && shown == slots[k]) ShowScripYield(state, slots[k], k + 1, row);
    }
    return;  // only the first matching row
  }
}

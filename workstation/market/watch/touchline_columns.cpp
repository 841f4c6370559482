/*
 * Turns touchline, scrip master and scrip detail records into the strings and row image that the
 * list asks for cell by cell, and keeps the id array that says which string belongs in which
 * column. LoadTouchlineColumnIds fills that array from the profile; BuildTouchlineColumns must run
 * after it, and leaves the array compacted so that a list column number indexes it directly.
 * FormatTouchlineCell uses that number to find the id and hands it, with the scrip index held as
 * item data, to TouchlineCellText. The array, its count and the view flags are shared through
 * Watch().
 */
#include "workstation/market/watch/touchline_columns.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/messages.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"

// An entry's position is the column id that profiles store and TouchlineCellText switches on, so
// reordering entries changes what saved profiles show. The spaces in " Scrip ID" and "Prem/Disc "
// keep those captions different from ids 22 and 14.
const std::array<TouchlineColumn, 31> kTouchlineColumns{{
    {" Scrip ID", 121, false}, {"BQty", 76, true},        {"BRate", 76, true},       {"ORate", 76, true},
    {"OQty", 76, true},        {"Open", 70, true},        {"Close", 72, true},       {"LTP", 70, true},
    {"High", 72, true},        {"Low", 72, true},         {"52Wk High", 72, true},   {"52Wk Low", 72, true},
    {"Corp. Action", 100, true}, {"C.T.Vol", 80, true},   {"Prem/Disc", 82, true},   {"% Change", 80, true},
    {"LTQ", 80, true},         {"O.I Qty", 80, true},     {"OI Value", 80, true},    {"OI Change", 80, true},
    {"IndPrice", 105, true},   {"IndQty", 80, true},      {"Scrip ID", 80, true},    {"ORate", 95, true},
    {"OQty", 95, true},        {"Prem/Disc ", 95, true},  {"Lowest Rate", 95, true}, {"Cumm.Qty", 95, true},
    {"Auc.Qty", 95, true},     {"Floor Rate", 72, true},  {"Ceiling Rate", 72, true},
}};

namespace {

template <typename... A>
std::string Format(const char* format, A... args) {
  char text[64];
  // Output longer than 63 characters is cut, and the text stays terminated.
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

bool Currency(const ScripMasterRecord& s) { return s.Segment == 'X'; }
bool Spread(const ScripMasterRecord& s) { return s.SpreadFlag == 1; }

// Rates are integers with four implied decimals for currency and two otherwise: 12345 gives "
// 1.2345" or " 123.45".
std::string Rate(const ScripMasterRecord& s, int32_t value) {
  return Currency(s) ? Format("%7.4f", value / 10000.0) : Format("%7.2f", value / 100.0);
}

std::string Week52(const ScripMasterRecord& s, int32_t value) {
  if (Spread(s)) return " ";
  if (value == 0) return "";
  if (Currency(s)) return Format("%ld.%04ld", static_cast<long>(value / 10000), static_cast<long>(std::labs(value % 10000)));
  // The fraction is padded with zeros, so 12305 splits into 123 and 5 and reads "123.05", not
  // "123.5".
  return Format("%ld.%02ld", static_cast<long>(value / 100), static_cast<long>(std::labs(value % 100)));
}

// The caller decides what counts as blank, because a change in open interest may be negative and
// still has to show while the other counts need a positive value.
std::string Count(int64_t value, bool shown) { return shown ? Format("%lld", static_cast<long long>(value)) : ""; }

std::string TextField(const char* field, size_t size) {
  // A field filled to its full width need not hold a terminator, so its size bounds the scan.
  std::string text(field, strnlen(field, size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string CorpActionMarker(const ScripMasterRecord& s) {
  // The marker is looked for just before this limit, not at the end of a longer name: with the
  // limit at 30, a name of 30 characters or more is judged by positions 26 to 29.
  const size_t length = ScripMaster().corpActFlag == '1' ? 36 : 30;
  const size_t used = std::min(strnlen(s.ScripName, sizeof s.ScripName), length);
  // Below four characters the subtraction for the tail's start would wrap around.
  if (used < 4) return "";
  const std::string_view tail(s.ScripName + used - 4, 4);
  if (tail == "--ND") return "  ND";
  if (tail == "--EX") return "  EX";
  return "";
}

bool Traded(const ScripDetailRecord& d) { return d.NumberOfTrades > 0; }

}  // namespace

// The sign is dropped here and put back by the caller: 10250 against 10000 gives 250, and so does
// 9750. The base must not be zero, which PercentChangeText rules out before calling.
int32_t PercentChangeHundredths(int32_t price, int32_t base) {
  const float change = static_cast<float>(std::fabs(static_cast<double>(price) - base) / std::fabs(static_cast<double>(base)) * 100.0);
  return static_cast<int32_t>(std::lround(static_cast<double>(change * 100.0f)));
}

std::string PercentChangeText(int32_t scrip) {
  const ScripMasterRecord* s = WatchScrip(scrip);
  const TouchlineRecord* t = WatchTouchline(scrip);
  const ScripDetailRecord* d = WatchScripDetail(scrip);
  if (!s || !t || !d) return " ";
  // The base follows the session: Close in session 3, ReferenceClose in later sessions once the
  // 52-week data is loaded, and for currency Close in whichever session. A scrip without trades
  // gets " ".
  const int32_t session = WatchMarketSession();
  const int32_t p = t->LastTradedPrice;
  const bool traded = Traded(*d);
  int32_t base = 0;
  if (Spread(*s)) {
    // Spreads skip the tests for a positive price, so zero or negative prices still get a
    // percentage; only a zero base has to be excluded.
    if (t->Close == 0) return " ";
    if (session == 3 && traded) base = t->Close;
    else if (WatchWeek52Loaded() && !Currency(*s)) {
      if (t->ReferenceClose == 0) return " ";
      if (session > 3 && traded) base = t->ReferenceClose;
      else return " ";
    } else if (Currency(*s) && traded) base = t->Close;
    else return " ";
  } else {
    if (session == 3 && t->Close > 0 && p > 0 && d->NumberOfTrades > 0) base = t->Close;
    else if (WatchWeek52Loaded() && session > 3 && t->ReferenceClose > 0 && p > 0 && d->NumberOfTrades > 0 &&
             !Currency(*s))
      base = t->ReferenceClose;
    else if (Currency(*s) && traded && t->Close != 0) base = t->Close;
    else return " ";
  }
  // With 10250 against 10000 the 250 hundredths become "+2.50 %". An unchanged price takes the
  // plus sign.
  const int32_t hundredths = PercentChangeHundredths(p, base);
  return Format("%c%ld.%02ld %%", p >= base ? '+' : '-', static_cast<long>(hundredths / 100),
                static_cast<long>(hundredths % 100));
}

std::string PremiumDiscountText(int32_t scrip) {
  const ScripMasterRecord* s = WatchScrip(scrip);
  const TouchlineRecord* t = WatchTouchline(scrip);
  if (!s || !t || s->Segment != 'F' || s->UnderlyingScripCode == 0 || Spread(*s)) return " ";
  const int32_t session = WatchMarketSession();
  if (session != 3 && session != 5) return " ";
  // Both sides of the difference are read from the same field, last price in session 3 and Close
  // in session 5, so a live price is not set against a closing one.
  const int32_t own = session == 3 ? t->LastTradedPrice : t->Close;
  int32_t underlying = 0;
  // Codes below 101 are looked up as index values, higher ones as scrips in the touchline table.
  if (s->UnderlyingScripCode < 101) {
    const std::optional<int32_t> value = WatchIndexValue(s->UnderlyingScripCode);
    if (!value) return " ";
    underlying = *value;
  } else {
    const TouchlineRecord* u = WatchTouchline(FindScripByCode(s->UnderlyingScripCode));
    if (!u) return " ";
    underlying = session == 3 ? u->LastTradedPrice : u->Close;
  }
  if (own <= 0 || underlying <= 0) return " ";
  const float difference = static_cast<float>(own) - static_cast<float>(underlying);
  // A negative number brings its own minus, so the prefix is then a space: 10150 over 10000 gives
  // "+1.50", 9900 gives " -1.00".
  return Format("%c%.2f", difference >= 0 ? '+' : ' ', static_cast<double>(difference) / 100.0);
}

std::optional<std::string> TouchlineCellText(int column, int32_t row) {
  if (column >= 22 && column <= 30) return std::nullopt;  // no auction rows held yet
  const ScripMasterRecord* sp = WatchScrip(row);
  const TouchlineRecord* tp = WatchTouchline(row);
  const ScripDetailRecord* dp = WatchScripDetail(row);
  if (!sp || !tp || !dp) return std::string();
  const ScripMasterRecord& s = *sp;
  const TouchlineRecord t = *tp;  // one copy: the receiver writes the table meanwhile
  const bool traded = Traded(*dp);
  const bool spread = Spread(s);
  // For a spread the quantity decides whether a quote exists, so a zero or negative rate still
  // prints. Elsewhere a rate below 1 leaves the cell blank.
  auto bestRate = [&](int32_t rate, int64_t qty) {
    if (spread) return qty > 0 ? Rate(s, rate) : std::string();
    return rate >= 1 ? Rate(s, rate) : std::string();
  };
  auto tradedRate = [&](int32_t rate) {
    if (spread) return traded ? Rate(s, rate) : std::string();
    return rate >= 1 ? Rate(s, rate) : std::string();
  };
  switch (column) {
    case 0: {
      const std::string name = TextField(s.DisplayName, sizeof s.DisplayName);
      return (s.AvmFlag == 'Y' || s.AvmFlag == 'y') ? "#" + name : name;
    }
    case 1: return Count(t.BestBuyQty, t.BestBuyQty > 0);
    case 2: return bestRate(t.BestBuyRate, t.BestBuyQty);
    case 3: return bestRate(t.BestSellRate, t.BestSellQty);
    case 4: return Count(t.BestSellQty, t.BestSellQty > 0);
    case 5: return tradedRate(t.Open);
    case 6: return spread || t.Close >= 1 ? Rate(s, t.Close) : std::string();
    case 7: return tradedRate(t.LastTradedPrice);
    case 8: return tradedRate(t.High);
    case 9: return tradedRate(t.Low);
    case 10: return Week52(s, t.Week52High);
    case 11: return Week52(s, t.Week52Low);
    case 12: return CorpActionMarker(s);
    case 13: return Count(t.Volume, t.Volume >= 1);
    // This and the percentage look the row up again by its index, so they do not read the copy in
    // t.
    case 14: return PremiumDiscountText(row);
    case 15: return PercentChangeText(row);
    case 16: return Count(t.LastTradedQty, t.LastTradedQty >= 1);
    case 17: return Count(t.OpenInterest, t.OpenInterest >= 1);
    case 18:
      // Written as a negated comparison, the test also turns away a NaN.
      if (!(t.OpenInterestValue > 0.0)) return std::string();
      return Currency(s) ? Format(" %10.04f", t.OpenInterestValue) : Format(" %10.02f", t.OpenInterestValue);
    case 19: return Count(t.OpenInterestChange, t.OpenInterestChange != 0);
    case 20:
      if (t.IndicativePrice == 0) return std::string();
      return Currency(s) ? Format("%8.4f", t.IndicativePrice / 10000.0) : Format("%8.2f", t.IndicativePrice / 100.0);
    case 21: return Count(t.IndicativeQty, t.IndicativeQty >= 1);
    default: return std::string();
  }
}

// The image compares with ReferenceClose in whatever session, while the percentage uses Close in
// session 3, so the two can point different ways.
int TouchlineRowImage(int32_t row) {
  const TouchlineRecord* t = WatchTouchline(row);
  const ScripDetailRecord* d = WatchScripDetail(row);
  if (!t || !d || !Traded(*d)) return -1;
  const int32_t reference = t->ReferenceClose, last = t->LastTradedPrice;
  if (reference < last) return kImageRising;
  if (reference > last) return kImageFalling;
  return -1;
}

void LoadTouchlineColumnIds() {
  WatchState& w = Watch();
  // Unused slots must hold -1, since BuildTouchlineColumns stops at the first one.
  w.columnIds.fill(-1);
  int n = 0;
  if (w.profiles) {
    for (uint16_t id : w.profiles->touchlineColumns) {
      if (id == 0xFFFF || n == kTouchlineMaxColumns) break;
      if (id >= kTouchlineColumnCatalogue) continue;
      w.columnIds[static_cast<size_t>(n++)] = id;
    }
  }
  w.columnCount = n;
}

int BuildTouchlineColumns(int) {
  WatchState& w = Watch();
  const platform::ListView list(w.list);
  int made = 0;
  for (int i = 0; i < kTouchlineMaxColumns && w.columnIds[static_cast<size_t>(i)] != -1; ++i) {
    const int32_t id = w.columnIds[static_cast<size_t>(i)];
    if (id < 0 || id >= kTouchlineColumnCatalogue) continue;
    const TouchlineColumn& c = kTouchlineColumns[static_cast<size_t>(id)];
    list.InsertColumn(made, c.caption, c.width, c.right ? platform::LVCFMT_RIGHT : platform::LVCFMT_LEFT);
    // Compacts in place: made never passes i, so no unread id is overwritten. Ids 0, 40, 2 become
    // list columns 0 and 1 with ids 0 and 2.
    w.columnIds[static_cast<size_t>(made)] = id;
    ++made;
  }
  // The loop includes index kTouchlineMaxColumns, so the array needs one element beyond the
  // maximum as its end mark.
  for (int i = made; i <= kTouchlineMaxColumns; ++i) w.columnIds[static_cast<size_t>(i)] = -1;
  w.columnCount = made;
  return made;
}

void FormatTouchlineCell(platform::NmLvDispInfo* info) {
  if (!info) return;
  platform::LvItem& item = info->item;
  const WatchState& w = Watch();
  // In the auction view the item data indexes the auction tables, so a scrip image would belong to
  // an unrelated record.
  const bool auction = w.marketsCombo == 1 && w.activeProfile == 0 && !w.moversView;
  const int32_t row = static_cast<int32_t>(item.lParam);
  if (item.mask & platform::LVIF_IMAGE) item.iImage = auction ? -1 : TouchlineRowImage(row);
  if (!platform::WantsItemText(item)) return;
  if (item.iSubItem < 0 || item.iSubItem >= w.columnCount) {
    item.pszText[0] = '\0';
    return;
  }
  const std::optional<std::string> text = TouchlineCellText(w.columnIds[static_cast<size_t>(item.iSubItem)], row);
  if (!text) return;
  platform::SetCallbackText(item, *text);
}

void InitCorpActionPurposes() {
  static constexpr std::pair<const char*, int32_t> kPurposes[] = {
      {"Book Closure", 0}, {"Record Date", 1}, {"No Delivery", 0}, {"Other", 1},      {"Ex-Dividend", 2},
      {"Ex-Bonus", 2},     {"Ex-Rights", 2},   {"RD Ex-Date", 2},  {"BC Ex-Date", 2}};
  auto& table = Watch().purposes;
  // The shared table's size drives the loop, so it may not exceed the nine entries listed above.
  for (size_t i = 0; i < table.size(); ++i) {
    std::snprintf(table[i].purpose, sizeof table[i].purpose, "%s", kPurposes[i].first);
    table[i].category = kPurposes[i].second;
  }
}

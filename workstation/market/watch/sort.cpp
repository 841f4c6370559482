/*
 * Turns a click on a list header into a sorted watch list and remembers the last market sort of
 * three profiles. A caption gives a sort kind, the kind gives a slot among the direction flags,
 * and the flag with the row's item data gives one key per row for the list to sort by. Scrip id
 * texts are ranked beforehand, so a text sort also works on numeric keys. The flags on show, the
 * saved sets and the remembered captions share one static state. The pairwise comparison and the
 * row keys must keep giving the same order, so change them together.
 */
#include "workstation/market/watch/sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/text_ranks.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/watch/watch_profiles.h"
#include "workstation/market/watch/watch_state.h"

using platform::ListView;

namespace {

// The position of a kind here is its slot in the flag arrays: kind 13 has slot 8 and kind 20 has
// slot 11. Reordering the list would attach flags already set to other columns.
constexpr std::array<int, kSortFlagCount> kKinds{0, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16, 20, 23, 24, 25, 26, 27, 28};

struct CaptionKind {
  std::string_view caption;
  int kind;
};
// Captions are matched to the character, so the leading space of " Scrip ID" counts.
constexpr std::array<CaptionKind, 11> kMarketCaptions{{{" Scrip ID", 0},
                                                       {"Open", 5},
                                                       {"Close", 6},
                                                       {"LTP", 7},
                                                       {"High", 8},
                                                       {"Low", 9},
                                                       {"52Wk High", 10},
                                                       {"52Wk Low", 11},
                                                       {"C.T.Vol", 13},
                                                       {"% Change", 15},
                                                       {"LTQ", 16}}};
// The scrip id is accepted with and without its leading space, while "Prem/Disc " matches only
// with its trailing one.
constexpr std::array<CaptionKind, 8> kAuctionCaptions{{{" Scrip ID", 20},
                                                        {"Scrip ID", 20},
                                                        {"Prem/Disc ", 23},
                                                        {"Lowest Rate", 24},
                                                        {"Cumm.Qty", 25},
                                                        {"Auc.Qty", 26},
                                                        {"Floor Rate", 27},
                                                        {"Ceiling Rate", 28}}};

template <size_t N>
int KindOf(const std::array<CaptionKind, N>& table, std::string_view caption) {
  for (const CaptionKind& c : table)
    if (c.caption == caption) return c.kind;
  return -1;
}

// The profile showing, 0..2, or -1.
int ShowingProfile() {
  // activeProfile counts from 1 while the saved arrays count from 0; a value outside 1..3 means
  // that no profile's saved sort applies.
  const int p = Watch().activeProfile;
  return p >= 1 && p <= 3 ? p - 1 : -1;
}

// An unknown kind reads as flag 0, so callers that have to tell it apart check the slot
// themselves.
uint32_t FlagOf(int kind) {
  const int slot = SortFlagSlot(kind);
  return slot < 0 ? 0 : TouchlineSort().flags[static_cast<size_t>(slot)];
}

bool TextKind(int kind) { return kind == kSortScripId || kind == kSortAuctionScripId; }

// The same flag means opposite directions for texts and numbers: flag 0 puts texts A to Z, shown
// as ascending, but puts the largest number first, shown as descending.
int ImageFor(int kind) {
  const bool set = FlagOf(kind) != 0;
  const bool ascending = TextKind(kind) ? !set : set;
  return ascending ? kSortImageAscending : kSortImageDescending;
}

// The nearest whole number, halves away from zero, judged on the first two
// decimals only.
int32_t RoundTwoDecimals(double x) {
  const double magnitude = std::fabs(x);
  // The cast cuts off whatever lies past the second decimal: 2.499 becomes 249 hundredths and
  // gives 2, while 2.5 gives 3 and -2.5 gives -3.
  const int64_t hundredths = static_cast<int64_t>(magnitude * 100.0);
  int64_t whole = hundredths / 100 + (hundredths % 100 >= 50 ? 1 : 0);
  return static_cast<int32_t>(x < 0 ? -whole : whole);
}
int32_t RoundFourDecimals(double x) {
  const double magnitude = std::fabs(x);
  const int64_t parts = static_cast<int64_t>(magnitude * 10000.0);
  int64_t whole = parts / 10000 + (parts % 10000 >= 5000 ? 1 : 0);
  return static_cast<int32_t>(x < 0 ? -whole : whole);
}

template <typename T>
int Ordered(T a, T b, uint32_t flag) {
  // flag 0: the larger first; set: the smaller first.
  const int c = a > b ? -1 : (a < b ? 1 : 0);
  return flag ? -c : c;
}

// The percent-change key of a row: each row's own reference by the session
// and the daily range file, so one sort uses one consistent key per row.
float PercentKey(int32_t scrip) {
  const ScripMasterRecord* s = WatchScrip(scrip);
  const TouchlineRecord* t = WatchTouchline(scrip);
  if (!s || !t) return 0.0f;
  const int32_t session = WatchMarketSession();
  const int32_t ltp = t->LastTradedPrice;
  const int32_t close = t->Close;
  int32_t reference = 0;
  // Session 3 and segment 'X' measure against the close. Other rows need the range file and a
  // session of 4 or later, or their key is 0 and they tie with unchanged rows.
  if (session == 3 || s->Segment == 'X') {
    reference = close;
  } else if (WatchWeek52Loaded() && session >= 4) {
    reference = t->ReferenceClose;
  } else {
    return 0.0f;
  }
  if (s->SpreadFlag == 1) {
    if (close == 0) return 0.0f;
    // Dividing by the absolute close keeps the sign right for negative spread prices: -150 against
    // a close of -100 gives a magnitude of 50, and the comparison below turns it into -50.
    const float p = static_cast<float>(std::fabs(static_cast<double>(ltp) - close) / std::fabs(static_cast<double>(close)) * 100.0);
    const float v = static_cast<float>(RoundTwoDecimals(static_cast<double>(p) * 100.0)) / 100.0f;
    return ltp < close ? -v : v;
  }
  // Outside spreads a price or reference below 1 counts as absent, which also keeps the division
  // from meeting zero. The result stays unrounded, so close rows still sort apart.
  if (ltp < 1 || reference < 1) return 0.0f;
  return static_cast<float>((static_cast<double>(ltp) - reference) / reference * 100.0);
}


// Expects a numeric market kind other than percent; the default branch serves kSortLtq, and
// callers deal with text, percent and auction kinds first.
int32_t MarketKey(int kind, const TouchlineRecord& t) {
  switch (kind) {
    case kSortOpen: return t.Open;
    case kSortClose: return t.Close;
    case kSortLtp: return t.LastTradedPrice;
    case kSortHigh: return t.High;
    case kSortLow: return t.Low;
    case kSortWeek52High: return t.Week52High;
    case kSortWeek52Low: return t.Week52Low;
    case kSortVolume: return t.Volume;
    default: return t.LastTradedQty;
  }
}

// Flag 0 puts the smaller text first, the reverse of what Ordered does with numbers. The result is
// reduced to -1, 0 or 1 because compare may return any magnitude.
int CompareText(const std::string& a, const std::string& b, uint32_t flag) {
  const int c = a.compare(b);
  const int sign = c < 0 ? -1 : (c > 0 ? 1 : 0);
  return flag ? -sign : sign;
}

// strnlen stops at the end of the field, so an id that fills it without a NUL is still read within
// bounds.
std::string ScripIdText(const ScripMasterRecord& s) { return std::string(s.ScripId, strnlen(s.ScripId, sizeof s.ScripId)); }

platform::LvSortKey ListSortKey(platform::LParam row, platform::LParam keys) {
  return TouchlineRowKey(row, *reinterpret_cast<const TouchlineSortKeys*>(keys));
}

}  // namespace

TouchlineSortState& TouchlineSort() {
  static TouchlineSortState state;
  return state;
}

void ResetTouchlineSortState() {
  TouchlineSortState& s = TouchlineSort();
  // The auction hooks are set from outside and are not part of a sort, so they are taken out
  // before the state is replaced and put back afterwards.
  AuctionSortSource auction = std::move(s.auction);
  s = TouchlineSortState{};
  s.auction = std::move(auction);
}

int SortFlagSlot(int kind) {
  for (size_t i = 0; i < kKinds.size(); ++i)
    if (kKinds[i] == kind) return static_cast<int>(i);
  return -1;
}

int CompareTouchlineRows(intptr_t a, intptr_t b, intptr_t kindValue) {
  // The range is checked at full width, before the cast to int could wrap a large value into a
  // valid kind.
  if (kindValue < 0 || kindValue > 28) return 0;
  const int kind = static_cast<int>(kindValue);
  if (SortFlagSlot(kind) < 0) return 0;
  const uint32_t flag = FlagOf(kind);

  // In the auction view the row values belong to the auction source, so this branch has to return
  // before they are looked up as scrips. Without a source all rows compare equal.
  if (kind >= kSortAuctionScripId) {
    const AuctionSortSource& auction = TouchlineSort().auction;
    if (!auction.available || !auction.available()) return 0;
    if (kind == kSortAuctionScripId)
      return auction.scripId ? CompareText(auction.scripId(a), auction.scripId(b), flag) : 0;
    return auction.value ? Ordered(auction.value(kind, a), auction.value(kind, b), flag) : 0;
  }

  // A row outside the scrip tables is never read; such rows go last.
  const ScripMasterRecord* sa = WatchScrip(static_cast<int32_t>(a));
  const ScripMasterRecord* sb = WatchScrip(static_cast<int32_t>(b));
  // This test ignores the flag, so inverting the sort does not bring rows without a scrip to the
  // top.
  if (!sa || !sb) return sa ? -1 : (sb ? 1 : 0);

  if (kind == kSortScripId) return CompareText(ScripIdText(*sa), ScripIdText(*sb), flag);
  if (kind == kSortPercent)
    return Ordered(PercentKey(static_cast<int32_t>(a)), PercentKey(static_cast<int32_t>(b)), flag);
  const TouchlineRecord ta = *WatchTouchline(static_cast<int32_t>(a));
  const TouchlineRecord tb = *WatchTouchline(static_cast<int32_t>(b));
  return Ordered(MarketKey(kind, ta), MarketKey(kind, tb), flag);
}

TouchlineSortKeys MakeTouchlineSortKeys(int kind, std::span<const intptr_t> rows) {
  // The default kind of -1 marks keys that sort nothing: TouchlineRowKey then gives each row the
  // same empty key.
  TouchlineSortKeys keys;
  if (kind < 0 || kind > 28 || SortFlagSlot(kind) < 0) return keys;
  keys.kind = kind;
  keys.flag = FlagOf(kind);
  // Only text kinds need the whole list in advance; numeric keys are read straight from each row's
  // record.
  if (!TextKind(kind) || rows.empty()) return keys;
  const AuctionSortSource& auction = TouchlineSort().auction;
  if (kind == kSortAuctionScripId && !(auction.available && auction.available() && auction.scripId)) return keys;
  // The rows a text is read for: a market row outside the scrip tables has
  // none (it goes last).
  std::vector<intptr_t> read;
  for (const intptr_t row : rows)
    if (kind == kSortAuctionScripId || WatchScrip(static_cast<int32_t>(row))) read.push_back(row);
  if (read.empty()) return keys;
  const auto [low, high] = std::minmax_element(read.begin(), read.end());
  keys.firstRow = *low;
  // The table spans the lowest to the highest row value. Rows 7, 3 and 5 give firstRow 3 and five
  // slots; the slots for 4 and 6 keep empty texts that no listed row looks up.
  std::vector<std::string> texts(static_cast<size_t>(*high - *low + 1));
  std::vector<bool> listed(texts.size(), false);
  for (const intptr_t row : read) {
    const size_t at = static_cast<size_t>(row - keys.firstRow);
    // A row value that occurs twice has its text read once.
    if (listed[at]) continue;
    listed[at] = true;
    texts[at] = kind == kSortAuctionScripId ? auction.scripId(row) : ScripIdText(*WatchScrip(static_cast<int32_t>(row)));
  }
  // The views point into texts, which therefore must not change until the ranking is done.
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  keys.textRank = RankTexts(views, [](std::string_view a, std::string_view b) { return a.compare(b); });
  return keys;
}

platform::LvSortKey TouchlineRowKey(intptr_t row, const TouchlineSortKeys& keys) {
  const int kind = keys.kind;
  if (kind < 0) return {};
  // The comparison's flag 0 puts the larger first, for texts the smaller.
  const bool larger = keys.flag == 0, text = keys.flag != 0;
  // A row outside the ranked span, or a table left empty, gets rank 0 instead of reading past the
  // vector.
  auto rank = [&] {
    const intptr_t at = row - keys.firstRow;
    return at >= 0 && static_cast<size_t>(at) < keys.textRank.size() ? keys.textRank[static_cast<size_t>(at)] : 0u;
  };
  platform::LvSortKeyWriter key;
  if (kind >= kSortAuctionScripId) {
    const AuctionSortSource& auction = TouchlineSort().auction;
    if (!auction.available || !auction.available()) return {};
    if (kind == kSortAuctionScripId) return key.Unsigned(rank(), 32, text).Key();
    return auction.value ? key.Signed(auction.value(kind, row), 32, larger).Key() : platform::LvSortKey{};
  }
  const ScripMasterRecord* s = WatchScrip(static_cast<int32_t>(row));
  // The flag goes in ahead of the value and takes no direction, so a missing scrip is decided
  // before any price or rank.
  key.Flag(s == nullptr);  // such rows last, in either direction
  if (!s) return key.Key();
  if (kind == kSortScripId) return key.Unsigned(rank(), 32, text).Key();
  if (kind == kSortPercent) return key.Real(PercentKey(static_cast<int32_t>(row)), larger).Key();
  const TouchlineRecord t = *WatchTouchline(static_cast<int32_t>(row));
  return key.Signed(MarketKey(kind, t), 32, larger).Key();
}

float GetPercentChange(std::span<const TouchlineRecord> touchline, int32_t scrip) {
  // The caller supplies the table, so its own size bounds the index, apart from the lookups below.
  if (scrip < 0 || static_cast<size_t>(scrip) >= touchline.size()) return 0.0f;
  const ScripMasterRecord* s = WatchScrip(scrip);
  const ScripDetailRecord* d = WatchScripDetail(scrip);
  if (!s || !d) return 0.0f;
  const TouchlineRecord t = touchline[static_cast<size_t>(scrip)];
  const int32_t session = WatchMarketSession();
  const bool traded = d->NumberOfTrades > 0;
  const bool rangeFile = WatchWeek52Loaded();
  const int32_t ltp = t.LastTradedPrice;
  int32_t reference = 0;
  // Spreads may trade at zero or below, so their prices are not tested for being positive; both
  // branches need at least one trade. Session 3 uses the close, later sessions the reference
  // close, and then only with the range file loaded.
  if (s->SpreadFlag == 1) {
    if (session == 3 && traded) reference = t.Close;
    else if (rangeFile && session > 3 && traded) reference = t.ReferenceClose;
    else return 0.0f;
  } else {
    if (session == 3 && t.Close > 0 && ltp > 0 && traded) reference = t.Close;
    else if (rangeFile && session > 3 && t.ReferenceClose > 0 && ltp > 0 && traded) reference = t.ReferenceClose;
    else return 0.0f;
  }
  // A spread's reference can still be zero here, and the division below needs it nonzero.
  if (reference == 0) return 0.0f;
  const double magnitude = std::fabs(static_cast<double>(ltp) - reference) / std::fabs(static_cast<double>(reference)) * 100.0;
  float value;
  // The value is scaled up, rounded to a whole number and scaled back. With a last price of 10050
  // against 9975 the magnitude is 0.75188: segment 'X' gives 0.7519, other segments 0.75.
  if (s->Segment == 'X') value = static_cast<float>(RoundFourDecimals(magnitude * 10000.0)) / 10000.0f;
  else value = static_cast<float>(RoundTwoDecimals(static_cast<double>(static_cast<float>(magnitude)) * 100.0)) / 100.0f;
  return ltp < reference ? -value : value;
}

int SortKindFromCaption(std::string_view caption, int column) {
  const int kind = KindOf(kMarketCaptions, caption);
  // The image follows the kind's present flag, so the flags must be restored before this call. A
  // negative column only looks up the kind.
  if (kind >= 0 && column >= 0 && Watch().list) ListView(Watch().list).SetHeaderImage(column, ImageFor(kind));
  return kind;
}

void RestoreSortFlags() {
  const int p = ShowingProfile();
  if (p < 0) return;
  TouchlineSort().flags = TouchlineSort().saved[static_cast<size_t>(p)];
}

void SaveSortFlags() {
  const int p = ShowingProfile();
  if (p < 0) return;
  TouchlineSort().saved[static_cast<size_t>(p)] = TouchlineSort().flags;
}

namespace {
// A single space matches no caption, so ApplyProfileSort finds no kind for this profile and leaves
// the rows alone.
void ForgetProfileSort(size_t p) {
  TouchlineSortState& s = TouchlineSort();
  s.saved[p].fill(0);
  s.column[p] = -1;
  s.caption[p].assign(1, ' ');
}
}  // namespace

// Clears directions and images but does not move rows; modes other than 1 and 2 do nothing.
void ResetTouchlineSort(int mode) {
  TouchlineSortState& s = TouchlineSort();
  if (mode == 1) {
    s.flags.fill(0);
    const int p = ShowingProfile();
    if (p >= 0) ForgetProfileSort(static_cast<size_t>(p));
    ClearSortImages();
  } else if (mode == 2) {
    for (size_t p = 0; p < 3; ++p) {
      if (!ProfilingWindow().shows[p]) continue;
      ForgetProfileSort(p);
      // The profiling window may show another profile than the watch, and then the flags and
      // images on show must stay.
      if (ShowingProfile() == static_cast<int>(p)) {
        s.flags.fill(0);
        ClearSortImages();
      }
      // Only the first profile marked as shown is reset.
      return;
    }
  }
}

void ClearSortImages() {
  if (!Watch().list) return;
  const ListView list(Watch().list);
  for (int c = 0, n = list.ColumnCount(); c < n; ++c) list.SetHeaderImage(c, kSortImageNone);
}

void SortTouchlineList(int kind) {
  const WatchState& w = Watch();
  if (!w.list) return;
  const ListView list(w.list);
  std::vector<intptr_t> rows;
  if (TextKind(kind)) {
    rows.resize(static_cast<size_t>(std::max(list.ItemCount(), 0)));
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = list.ItemData(static_cast<int>(r));
  }
  // The sort reads keys through a pointer to this local, so it has to finish within the call.
  const TouchlineSortKeys keys = MakeTouchlineSortKeys(kind, rows);
  list.SortItemsByKey(&ListSortKey, reinterpret_cast<platform::LParam>(&keys));
}

bool SortTouchlineByHeader(int column) {
  const WatchState& w = Watch();
  if (!w.list) return false;
  const ListView list(w.list);
  const std::string caption = list.ColumnText(column);
  const int kind = WatchShowsAuction() ? KindOf(kAuctionCaptions, caption) : KindOf(kMarketCaptions, caption);
  if (kind < 0) return false;
  uint32_t& flag = TouchlineSort().flags[static_cast<size_t>(SortFlagSlot(kind))];
  // The flag is inverted before sorting, so the first click on a column with flag 0 puts the
  // smallest number first, or texts Z to A; the next click reverses it.
  flag = flag ? 0 : 1;
  SortTouchlineList(kind);
  // The old images go first, or the clearing would also wipe the one set for this column.
  ClearSortImages();
  list.SetHeaderImage(column, ImageFor(kind));
  const int p = ShowingProfile();
  // An auction sort is not kept as the profile's last sort, though its flag is saved below with
  // the rest of the set.
  if (p >= 0 && KindOf(kMarketCaptions, caption) >= 0 && !WatchShowsAuction()) {
    TouchlineSort().caption[static_cast<size_t>(p)] = caption;
    TouchlineSort().column[static_cast<size_t>(p)] = column;
  }
  SaveSortFlags();
  return true;
}

void ApplyProfileSort() {
  const int p = ShowingProfile();
  ClearSortImages();
  if (p < 0) return;
  // Flags come back before the caption is looked up, since both the image and the sort read them.
  // Nothing is inverted here, so the profile returns in the direction it was left.
  RestoreSortFlags();
  const TouchlineSortState& s = TouchlineSort();
  const int kind = SortKindFromCaption(s.caption[static_cast<size_t>(p)], s.column[static_cast<size_t>(p)]);
  if (kind != -1) SortTouchlineList(kind);
}

/*
 * Turns trade records into what the trades list shows and sorts by: cell texts, row colours and
 * the order of rows. The order exists in two forms that have to agree. CompareTradesListRows
 * compares two trades directly, while RankTradesListTexts first turns the texts of all trades into
 * numbers, from which TradesListSortKey builds one key per row. TradesListSort holds the chosen
 * column and a direction for each. Nothing here touches the window; the functions work on the
 * records, scrips and profiles they are given.
 */
#include "workstation/trades/window/trades_list.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "common/text_ranks.h"
#include "workstation/market/client_types.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/sort_comparators.h"

using platform::ColorRef;
using platform::RGB;

namespace {

constexpr int64_t kOddLotOrderOffset = 10'000'000;

std::string Printf(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Takes 64 bits so that callers can widen before subtracting; -2,000,000,000 less 2,000,000,000
// would overflow a 32-bit int.
int Sign(int64_t difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

int TimeOfDay(const TradeRecord& t) { return t.TradeTime[0] * 3600 + t.TradeTime[1] * 60 + t.TradeTime[2]; }

int CompareScripIds(const TradeRecord& a, const TradeRecord& b) {
  return Sign(CompareLocaleText(TradeText(a.ScripId), TradeText(b.ScripId)));
}

int CompareBytes(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

}  // namespace

std::string TradeOrderIdText(const TradeRecord& t) {
  return Printf("%" PRId64 "%c", t.OrderId, t.Kind);
}

std::string TradeScripText(const TradeRecord& t, const ScripMasterRecord* scrip) {
  return WithoutTrailingBlanks(scrip ? TradeText(scrip->DisplayName) : TradeText(t.ScripId));
}

std::string TradeCellText(const TradeRecord& t, const ScripMasterRecord* scrip, int column) {
  switch (column) {
    case 0: return Printf("%c", t.Side);
    case 1: return Printf("%ld", long(t.Quantity));
    case 2: return TradeScripText(t, scrip);
    case 3:
      if (!scrip) return {};
      // The blank in the format keeps a place for the sign: 12345 gives " 123.45".
      return scrip->Segment == 'X' ? Printf("% 6.4f", t.Rate / 10000.0) : Printf("% 6.2f", t.Rate / 100.0);
    case 4: return std::string(TradeText(t.ClientId));
    case 5: return Printf("%02d:%02d:%02d", t.TradeTime[0], t.TradeTime[1], t.TradeTime[2]);
    case 6: {
      // Only the shown text loses the offset; TradeOrderIdText and both sort forms keep the full
      // id.
      const int64_t id = t.Kind == 'O' && t.OrderId >= kOddLotOrderOffset ? t.OrderId - kOddLotOrderOffset : t.OrderId;
      return Printf("%" PRId64 "%c", id, t.Kind);
    }
    case 7: return Printf("%ld", static_cast<long>(int32_t(t.TradeNumber)));
    case 8: return std::string(GetClientTypeName(int16_t(t.ClientType)));
    case 9: return Printf("%ld", long(t.DealCode));
    default: return {};
  }
}

void TradesListSort::Click(int c) {
  if (c < 0 || c >= kTradesListColumnCount) return;
  column.fill(false);
  column[size_t(c)] = true;
  // Direction is remembered per column and flipped by every accepted click, the first one
  // included, so a column that starts ascending first sorts descending.
  descending[size_t(c)] = !descending[size_t(c)];
}

int TradesListSort::Column() const {
  for (int c = 0; c < kTradesListColumnCount; ++c)
    if (column[size_t(c)]) return c;
  return -1;
}

int CompareTradeTimes(const TradeRecord& a, const TradeRecord& b) { return TimeOfDay(a) - TimeOfDay(b); }

int CompareTradesListRows(const TradeRecord& a, const TradeRecord& b, int column, bool descending) {
  int key = 0;
  switch (column) {
    case 0: key = Sign(int(a.Side) - int(b.Side)); break;
    case 1: key = Sign(int64_t(a.Quantity) - b.Quantity); break;
    case 2: key = CompareScripIds(a, b); break;
    case 3: key = Sign(int64_t(a.Rate) - b.Rate); break;
    case 4: key = Sign(CompareLocaleText(TradeText(a.ClientId), TradeText(b.ClientId))); break;
    case 5: key = Sign(CompareTradeTimes(a, b)); break;
    // Compared, not subtracted: the difference of two 64-bit ids may overflow.
    case 6: key = a.OrderId < b.OrderId ? -1 : a.OrderId > b.OrderId ? 1 : 0; break;
    // Signed like the cell text, so 4,000,000,000 counts as -294,967,296.
    case 7: key = Sign(int64_t(int32_t(a.TradeNumber)) - int32_t(b.TradeNumber)); break;
    case 8:
      key = CompareBytes(GetClientTypeName(int16_t(a.ClientType)), GetClientTypeName(int16_t(b.ClientType)));
      break;
    case 9: key = Sign(int64_t(a.DealCode) - b.DealCode); break;
    default: return 0;
  }
  // Ties fall to the scrip id, or to the time of day for order ids; column 2 has compared the
  // scrip id already. The sign is turned after this, so descending reverses the second key too.
  if (key == 0 && column != 2) key = column == 6 ? Sign(CompareTradeTimes(a, b)) : CompareScripIds(a, b);
  return descending ? -key : key;
}

// Ranks keep the places of `trades`, so a null entry is ranked as empty text to hold its place.
// Only the texts the column needs are ranked; order ids break ties by time and need none.
TradesListRanks RankTradesListTexts(std::span<const TradeRecord* const> trades, int column) {
  TradesListRanks ranks;
  std::vector<std::string_view> texts(trades.size());
  auto rank = [&](auto textOf, auto compare) {
    for (size_t i = 0; i < trades.size(); ++i) texts[i] = trades[i] ? textOf(*trades[i]) : std::string_view();
    return RankTexts(texts, compare);
  };
  const auto locale = [](std::string_view a, std::string_view b) { return CompareLocaleText(a, b); };
  if (column != 6)
    ranks.scrip = rank([](const TradeRecord& t) { return TradeText(t.ScripId); }, locale);
  if (column == 4)
    ranks.client = rank([](const TradeRecord& t) { return TradeText(t.ClientId); }, locale);
  if (column == 8)
    ranks.clientType = rank([](const TradeRecord& t) { return GetClientTypeName(int16_t(t.ClientType)); },
                            [](std::string_view a, std::string_view b) { return a.compare(b); });
  return ranks;
}

// The main key is written first and the second key after it, so that comparing whole keys gives
// the ascending order of CompareTradesListRows; a change to one must be made in the other. Column
// 2 writes nothing in the switch, as the scrip rank closes the key anyway.
platform::LvSortKey TradesListSortKey(const TradeRecord& t, const TradesListRanks& ranks, size_t place, int column) {
  auto rankOf = [place](const std::vector<uint32_t>& list) { return place < list.size() ? list[place] : 0u; };
  platform::LvSortKeyWriter key;
  switch (column) {
    case 0: key.Signed(t.Side, 8); break;
    case 1: key.Signed(t.Quantity, 32); break;
    case 2: break;
    case 3: key.Signed(t.Rate, 32); break;
    case 4: key.Unsigned(rankOf(ranks.client), 32); break;
    // 20 bits are enough: 23:59:59 is 86,399, and even three bytes of 255 give 933,555, below
    // 1,048,576.
    case 5: key.Unsigned(uint32_t(TimeOfDay(t)), 20); break;
    case 6: return key.Signed(t.OrderId, 64).Unsigned(uint32_t(TimeOfDay(t)), 20).Key();
    case 7: key.Signed(int32_t(t.TradeNumber), 32); break;
    case 8: key.Unsigned(rankOf(ranks.clientType), 32); break;
    case 9: key.Signed(t.DealCode, 32); break;
    default: return {};
  }
  return key.Unsigned(rankOf(ranks.scrip), 32).Key();
}

TradesColours DefaultTradesColours() {
  return {RGB(255, 255, 255), RGB(0, 0, 255), RGB(255, 0, 0), 0xFFFFFF, 0xFFFFFF, 0x5F5F5F};
}

TradesColours TradesColoursOf(const ProfileMasterState* profiles) {
  if (!profiles) return DefaultTradesColours();
  const uint32_t* row = profiles->colourTable[kTradesColourRow];
  // Six zeros count as a row no profile has set; one other value is enough to take the whole row,
  // zeros included.
  bool any = false;
  for (int i = 0; i < 6; ++i) any = any || row[i] != 0;
  if (!any) return DefaultTradesColours();
  return {row[0] & 0xFFFFFF, row[1] & 0xFFFFFF, row[2] & 0xFFFFFF,
          row[3] & 0xFFFFFF, row[4] & 0xFFFFFF, row[5] & 0xFFFFFF};
}

TradeCellColours TradeRowColours(const TradeRecord& t, const TradesColours& c) {
  const bool spread = IsSpreadTrade(t.TradeFlags);
  TradeCellColours out{spread ? c.spreadBackground : c.background, std::nullopt};
  if (t.Side == 'B') out.text = spread ? c.buySpread : c.buy;
  else if (t.Side == 'S') out.text = spread ? c.sellSpread : c.sell;
  return out;
}

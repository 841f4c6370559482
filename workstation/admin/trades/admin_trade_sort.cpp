/*
 * Orders admin trades by a chosen column, in two ways that must agree. CompareAdminTrades compares
 * two records directly, while AdminTradeSortKey packs the same order into one key per row. The key
 * cannot hold the text of columns 5 and 9, so RankAdminTradeTexts must first turn the texts of all
 * rows into numbers. A change to a column or its tie-breaks has to be made in both the comparison
 * and the key.
 */
#include "workstation/admin/trades/admin_trade_sort.h"

#include <cstring>
#include <string_view>

#include "common/text_ranks.h"
#include "workstation/market/client_types.h"

namespace {

// Compares instead of subtracting, which could overflow for values far apart. The result is
// exactly -1, 0 or 1, so it can be multiplied by a direction.
template <class T>
int Cmp(T x, T y) {
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Year, month, day, hour, minute and second at their places in the text, as one number.
int64_t TimeKey(const AdminTradeRecord& t) {
  // "2024-05-01 10:15:30" becomes 20240501101530. A character that is not a digit counts as 0, so
  // an empty time gives 0 and comes first when ascending. The result has at most 14 digits, which
  // fits the 48 signed bits the sort key gives it.
  static constexpr struct {
    size_t at, digits;
  } kParts[] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
  int64_t key = 0;
  for (const auto& p : kParts) {
    int value = 0;
    for (size_t i = p.at; i < p.at + p.digits && i < sizeof t.tradeTime; ++i) {
      const char c = t.tradeTime[i];
      value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    key = key * 100 + value;
  }
  return key;
}

// The length is bounded by the field, so a client id that fills it without a zero byte is still
// read correctly. The view points into the record and must not outlive it.
std::string_view ClientOf(const AdminTradeRecord& t) { return {t.clientId, strnlen(t.clientId, sizeof t.clientId)}; }

int SellFirst(const AdminTradeRecord& a, const AdminTradeRecord& b) { return Cmp(a.side != 'S', b.side != 'S'); }
int BuyFirst(const AdminTradeRecord& a, const AdminTradeRecord& b) { return Cmp(a.side != 'B', b.side != 'B'); }

// The text columns' tie-breaks: scrip, trade id ascending (then sell first),
// or both descending, then buy first.
int TextTieBreak(const AdminTradeRecord& a, const AdminTradeRecord& b, bool ascending) {
  const int dir = ascending ? 1 : -1;
  if (const int c = dir * Cmp(a.scripCode, b.scripCode)) return c;
  if (const int c = dir * Cmp(a.tradeNumber, b.tradeNumber)) return c;
  return ascending ? SellFirst(a, b) : BuyFirst(a, b);
}

}  // namespace

int CompareAdminTrades(const AdminTradeRecord& a, const AdminTradeRecord& b, int column, bool ascending) {
  const int dir = ascending ? 1 : -1;
  // Numbers are copied out of the packed records before they are compared.
  const int32_t tradeA = int32_t(a.tradeNumber), tradeB = int32_t(b.tradeNumber);
  const int32_t scripA = a.scripCode, scripB = b.scripCode;
  int c = 0;
  switch (column) {
    case 0: c = dir * Cmp(int32_t(a.traderId), int32_t(b.traderId)); if (!c) c = dir * Cmp(tradeA, tradeB); break;
    case 1:
      // Ascending puts 'B' before 'S' by character code. The scrip and trade id ties stay
      // ascending in both directions, so only the two sides swap.
      c = dir * Cmp(uint8_t(a.side), uint8_t(b.side));
      if (!c) c = Cmp(scripA, scripB);
      if (!c) c = Cmp(tradeA, tradeB);
      break;
    case 2: c = dir * Cmp(int32_t(a.quantity), int32_t(b.quantity)); if (!c) c = dir * Cmp(tradeA, tradeB); break;
    case 3: c = dir * Cmp(scripA, scripB); if (!c) c = dir * Cmp(tradeA, tradeB); break;
    case 4: c = dir * Cmp(int32_t(a.rate), int32_t(b.rate)); if (!c) c = dir * Cmp(tradeA, tradeB); break;
    case 5:
      // compare may return an int of any size; it is cut to its sign before the direction is
      // applied.
      c = dir * Cmp(ClientOf(a).compare(ClientOf(b)), 0);
      return c ? c : TextTieBreak(a, b, ascending);
    case 6:
      c = dir * Cmp(TimeKey(a), TimeKey(b));
      // Ties on time run against the chosen direction: ascending, two trades of the same second on
      // scrips 500 and 600 show 600 first.
      if (!c) c = -dir * Cmp(scripA, scripB);
      if (!c) c = -dir * Cmp(tradeA, tradeB);
      break;
    case 7:
      c = dir * Cmp(int64_t(a.exchangeOrderId), int64_t(b.exchangeOrderId));
      if (!c) c = dir * Cmp(tradeA, tradeB);
      break;
    case 8: c = dir * Cmp(tradeA, tradeB); if (!c) c = dir * Cmp(scripA, scripB); break;
    case 9:
      // The client type is ordered by its displayed name, not by its code.
      c = dir * Cmp(GetClientTypeName(int16_t(a.clientTypeCode)).compare(GetClientTypeName(int16_t(b.clientTypeCode))), 0);
      return c ? c : TextTieBreak(a, b, ascending);
    case 10:
      c = dir * Cmp(int64_t(a.locationId), int64_t(b.locationId));
      if (!c) c = dir * Cmp(scripA, scripB);
      break;
    case 11: c = dir * Cmp(int32_t(a.dealCode), int32_t(b.dealCode)); if (!c) c = dir * Cmp(tradeA, tradeB); break;
    default: return 0;
  }
  // Sell comes first on a full tie in either direction, unlike the text columns, which return
  // before this.
  return c ? c : SellFirst(a, b);
}

// Other columns need no ranks and get an empty list. The ranks hold only for the rows passed in,
// so they must be made again when rows or texts change.
std::vector<uint32_t> RankAdminTradeTexts(std::span<const AdminTradeRecord> rows, int column) {
  if (column != 5 && column != 9) return {};
  std::vector<std::string_view> texts(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    texts[i] = column == 5 ? ClientOf(rows[i]) : GetClientTypeName(int16_t(rows[i].clientTypeCode));
  return RankTexts(texts, [](std::string_view a, std::string_view b) { return a.compare(b); });
}

// The key of a row without a trade. Real trades start with a false flag, so such rows go behind
// them in both directions.
platform::LvSortKey MissingAdminTradeKey() { return platform::LvSortKeyWriter().Flag(true).Key(); }

// Fields are written from most to least significant, and each carries its own direction, so keys
// are compared the same way for either sort order. textRank matters only for columns 5 and 9.
platform::LvSortKey AdminTradeSortKey(const AdminTradeRecord& t, uint32_t textRank, int column, bool ascending) {
  const bool down = !ascending;
  const int32_t trade = int32_t(t.tradeNumber), scrip = t.scripCode;
  platform::LvSortKeyWriter key;
  key.Flag(false);
  switch (column) {
    case 0: key.Signed(t.traderId, 32, down).Signed(trade, 32, down); break;
    case 1: key.Unsigned(uint8_t(t.side), 8, down).Signed(scrip, 32).Signed(trade, 32); break;
    case 2: key.Signed(t.quantity, 32, down).Signed(trade, 32, down); break;
    case 3: key.Signed(scrip, 32, down).Signed(trade, 32, down); break;
    case 4: key.Signed(t.rate, 32, down).Signed(trade, 32, down); break;
    case 5:
    case 9:
      // The text, then scrip and trade id in the same direction, then sell
      // first ascending, buy first descending.
      return key.Unsigned(textRank, 32, down).Signed(scrip, 32, down).Signed(trade, 32, down)
          .Flag(t.side != (ascending ? 'S' : 'B'))
          .Key();
    // The ties pass ascending where other columns pass down, which reverses them against the time
    // as CompareAdminTrades does.
    case 6: key.Signed(TimeKey(t), 48, down).Signed(scrip, 32, ascending).Signed(trade, 32, ascending); break;
    case 7: key.Signed(t.exchangeOrderId, 64, down).Signed(trade, 32, down); break;
    case 8: key.Signed(trade, 32, down).Signed(scrip, 32, down); break;
    case 10: key.Signed(t.locationId, 64, down).Signed(scrip, 32, down); break;
    case 11: key.Signed(t.dealCode, 32, down).Signed(trade, 32, down); break;
    // An unknown column leaves only the leading flag, so all trades tie, matching the 0 from
    // CompareAdminTrades.
    default: return key.Key();
  }
  return key.Flag(t.side != 'S').Key();
}

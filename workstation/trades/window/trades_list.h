// The trades list (control 2998 of the trades window): its ten columns and
// the text of each cell, produced on demand from the trade book and the scrip
// master; the row colours of the colour profile's Trades row; the sort by
// column with its second keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/gdi.h"
#include "workstation/trades/book/trade_record.h"

struct ProfileMasterState;

inline constexpr int kTradesListColumnCount = 10;
inline constexpr int kTradesTimeColumn = 5;
inline constexpr int kTradesColourRow = 3;  // the colour profile's Trades row

struct TradesListColumn {
  std::string_view header;
  int width;
  bool right;
};
inline constexpr std::array<TradesListColumn, kTradesListColumnCount> kTradesListColumns{{
    {"B/S", 36, false},
    {"Qty", 80, true},
    {"Scrip ID", 89, false},
    {"Rate", 88, true},
    {"Client ID", 83, false},
    {"Time", 77, false},
    {"Ord ID", 135, false},
    {"TrdID", 62, true},
    {"Client Type", 135, false},
    {"Deal Code", 65, true},
}};

// The text of `column` for trade `t`; `scrip` is its scrip master record, or nullptr when unknown.
std::string TradeCellText(const TradeRecord& t, const ScripMasterRecord* scrip, int column);
// "%I64d%c" of the order id and kind, as the information panel and the selections compare it.
std::string TradeOrderIdText(const TradeRecord& t);
// The scrip's display name (or the trade's own scrip id when unknown), trailing blanks removed.
std::string TradeScripText(const TradeRecord& t, const ScripMasterRecord* scrip);

// The sort flags: at most one column set; at start the time column, descending.
struct TradesListSort {
  std::array<bool, kTradesListColumnCount> column{};
  std::array<bool, kTradesListColumnCount> descending{};
  TradesListSort() {
    column[kTradesTimeColumn] = true;
    descending[kTradesTimeColumn] = true;
  }
  // A header click: only `c` set, its direction toggled.
  void Click(int c);
  // The column set, -1 none.
  int Column() const;
};

// -1, 0 or 1: two trades by the column's key, then its second key; inverted when descending.
int CompareTradesListRows(const TradeRecord& a, const TradeRecord& b, int column, bool descending);
// Time of day of a minus that of b, in seconds.
int CompareTradeTimes(const TradeRecord& a, const TradeRecord& b);

// The texts a sort by `column` compares, ranked once over the trades listed
// (by their place in `trades`): scrip ids and client ids in the locale order,
// client type names in byte order; a rank list the column needs not is empty.
struct TradesListRanks {
  std::vector<uint32_t> scrip, client, clientType;
};
TradesListRanks RankTradesListTexts(std::span<const TradeRecord* const> trades, int column);
// The sort key of the trade at `place` for `column`, ascending: sorted by it
// (stable, reversed for descending) the trades come in the order
// CompareTradesListRows gives them.
platform::LvSortKey TradesListSortKey(const TradeRecord& t, const TradesListRanks& ranks, size_t place, int column);

// The six colours of the Trades row, in profile order.
struct TradesColours {
  platform::ColorRef background, buy, sell, buySpread, sellSpread, spreadBackground;
};
// The defaults the workstation uses until a colour profile gives its own.
TradesColours DefaultTradesColours();
// From the colour table; the defaults when there is none or its Trades row is empty.
TradesColours TradesColoursOf(const ProfileMasterState* profiles);

struct TradeCellColours {
  platform::ColorRef background;
  std::optional<platform::ColorRef> text;  // none: the list's own (a side other than 'B' and 'S')
};
TradeCellColours TradeRowColours(const TradeRecord& t, const TradesColours& colours);

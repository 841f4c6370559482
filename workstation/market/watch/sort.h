// Sorting of the market watch list by a column header: the sort kinds, their
// direction flags (the view's and one saved set per profile), each profile's
// last sort column, the header images, and the percent change the market
// movers and the snapshot share.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "ipc/market_tables.h"
#include "platform/window/controls/listview.h"
#include "platform/window/types.h"

inline constexpr int kSortFlagCount = 18;
inline constexpr int kSortImageAscending = 4;
inline constexpr int kSortImageDescending = 5;
inline constexpr int kSortImageNone = 101;

// The sort kinds of the list.
inline constexpr int kSortScripId = 0, kSortOpen = 5, kSortClose = 6, kSortLtp = 7, kSortHigh = 8, kSortLow = 9,
                     kSortWeek52High = 10, kSortWeek52Low = 11, kSortVolume = 13, kSortPercent = 15, kSortLtq = 16,
                     kSortAuctionScripId = 20, kSortAuctionPremium = 23, kSortAuctionLowest = 24,
                     kSortAuctionCumQty = 25, kSortAuctionQty = 26, kSortAuctionFloor = 27, kSortAuctionCeiling = 28;

// What the auction view's rows give a sort; unset until the auction tables
// come, and the auction kinds then compare equal.
struct AuctionSortSource {
  NamedHook<bool()> available{"AuctionSortSource::available"};                       // auction scrips loaded or the auction market connected
  NamedHook<std::string(intptr_t row)> scripId{"AuctionSortSource::scripId"};      // scrip id text of the auction scrip record
  NamedHook<int32_t(int kind, intptr_t row)> value{"AuctionSortSource::value"};  // the i32 key of kinds 23..28
};

struct TouchlineSortState {
  std::array<uint32_t, kSortFlagCount> flags{};  // the view that is showing
  std::array<std::array<uint32_t, kSortFlagCount>, 3> saved{};  // MW # 1..3
  std::array<std::string, 3> caption{};          // last market sort of each profile
  std::array<int, 3> column{};
  AuctionSortSource auction;
};

TouchlineSortState& TouchlineSort();
// All flags 0, remembered columns 0, captions empty (the window's creation).
void ResetTouchlineSortState();

// The slot 0..17 of a sort kind among the flags, -1 for no sort kind.
int SortFlagSlot(int kind);

// -1 when the row of `a` comes first, 1 when `b` does, 0 equal; `kind` is the
// sort kind (the list's sort value).
int CompareTouchlineRows(intptr_t a, intptr_t b, intptr_t kind);

// The keys of one sort by `kind` with its present flag over the list's rows
// (the item data of each): the scrip id texts ranked once. Sorted by
// TouchlineRowKey, stable, the rows come in the order CompareTouchlineRows
// gives them.
struct TouchlineSortKeys {
  int kind = -1;
  uint32_t flag = 0;
  intptr_t firstRow = 0;           // textRank[r - firstRow] is row r's
  std::vector<uint32_t> textRank;  // kinds 0 and 20
};
TouchlineSortKeys MakeTouchlineSortKeys(int kind, std::span<const intptr_t> rows);
platform::LvSortKey TouchlineRowKey(intptr_t row, const TouchlineSortKeys& keys);

// The percent change of scrip `scrip`, rounded to two decimals (four for
// currency scrips); 0 when there is no reference.
float GetPercentChange(std::span<const TouchlineRecord> touchline, int32_t scrip);

// The kind of a market caption (kinds 0, 5-11, 13, 15, 16) or -1; sets the
// header image of list column `column` from the kind's flag.
int SortKindFromCaption(std::string_view caption, int column);

// The saved flags of the profile showing into the current ones, or back.
void RestoreSortFlags();
void SaveSortFlags();

// Mode 1: the view showing; mode 2: the profile the profiling window shows
// (ProfilingWindowState::shows).
void ResetTouchlineSort(int mode);

// Image 101 on every column of the list.
void ClearSortImages();

// Sorts the list by `kind` with the current flag (each row's key taken once).
void SortTouchlineList(int kind);

// A click on header column `column`: the flag inverted, the list sorted, the
// column's image set, and the profile's last sort and flags kept. False when
// the caption sorts nothing.
bool SortTouchlineByHeader(int column);

// Showing a profile: its saved flags, then its last sort applied again.
void ApplyProfileSort();

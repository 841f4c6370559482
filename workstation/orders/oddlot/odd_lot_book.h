// The two books of the odd-lot grab window and the rules it draws and sorts
// them by, apart from the window so they can be checked alone: the 50-entry
// buy and sell books, storing a received book page, the list order by the
// sort key and the row texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "protocol/odd_lot.h"

inline constexpr size_t kOddLotBookCapacity = 50;
inline constexpr int kOddLotSortByQuantity = 1;
inline constexpr int kOddLotSortByRate = 2;

struct OddLotBookEntry {
  int64_t exchangeOrderId = 0;
  int32_t rate = 0;      // paise
  int32_t quantity = 0;
};

struct OddLotBook {
  std::array<OddLotBookEntry, kOddLotBookCapacity> entries{};
  size_t count = 0;
  void Clear() { count = 0; }
};

struct OddLotBooks {
  OddLotBook buy, sell;
  void Clear() {
    buy.Clear();
    sell.Clear();
  }
};

enum class BookPageResult {
  kStored,       // every entry of the page went to its book
  kUnknownSide,  // a side other than 'B' or 'S': the entries are ignored
  kBookFull,     // the book reached 50 entries: the rest of the page is not kept
  kShort,        // the page is too short to hold its header
};
struct BookPageOutcome {
  BookPageResult result = BookPageResult::kStored;
  char side = 0;
  size_t stored = 0;
};

// Stores the entries of one received page into the book of its side. The
// count the host sends is believed only as far as the entries fit the bytes
// received and the page's 50 places.
BookPageOutcome StoreOddLotBookRecord(OddLotBooks& books, std::span<const uint8_t> page);

// The list comparison: negative when `a` goes before `b`. Buy list: key 2
// higher rate first, then higher quantity; key 1 higher quantity first, then
// higher rate. Sell list: lower rate first in place of the higher.
int CompareOddLots(const OddLotBookEntry& a, const OddLotBookEntry& b, bool buyList, int sortKey);

// The row's texts: the order id as a 7-wide number followed by O (ids from
// 10,000,000 on less 10,000,000), the rate in rupees and paise (5 wide in the
// sell list) and the quantity 9 wide.
std::string OddLotOrderIdText(int64_t exchangeOrderId);
std::string OddLotRateText(int32_t paise, bool buyList);
std::string OddLotQuantityText(int32_t quantity);

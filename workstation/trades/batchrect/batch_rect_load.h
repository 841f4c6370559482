// Loading a rectification file into the TradeLog store: the header line is
// skipped, each further line is one record (numbered from 1), parsed with
// ParseRectificationLine and matched with the trade book; a line that does
// not parse or has no trade becomes an ErrorInfo row. The matching trade is
// the first of the book with the same order number, side, client id, trade
// number, quantity, rate, scrip id and client type name, found through an
// index of the book built once per load.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workstation/admin/rectification_lines.h"
#include "workstation/trades/book/trade_record.h"

inline constexpr std::string_view kRecordNotPresentText = "Record Not Present in Trades";

// The book's first `count` trades by trade number; a line's trade is the
// first (in book order) of those with its number whose other fields match.
class TradeMatchIndex {
 public:
  explicit TradeMatchIndex(int32_t count);
  // The trade index, or -1.
  int32_t Find(const TradeLogEntry& entry, std::string_view scripId) const;
  // The fields compared, as one text (for a hash of the same keys).
  static std::string KeyOf(const TradeRecord& trade);
  static std::string KeyOf(const TradeLogEntry& entry, std::string_view scripId);
  static bool Matches(const TradeRecord& trade, const TradeLogEntry& entry, std::string_view scripId);

 private:
  std::vector<std::pair<uint32_t, int32_t>> byNumber_;  // (trade number, trade index), sorted
};

struct BatchLoadResult {
  int32_t records = 0;  // data lines read
  int32_t errors = 0;   // error rows
  int32_t listed = 0;   // entries matched and listed
  bool overCapacity = false;
};

// The trade a line names in another store than the trade book's (the
// administrator's trades): its index, or -1, and its client type code.
using BatchTradeFinder = std::function<int32_t(const TradeLogEntry& entry, uint16_t& clientType)>;

// Fills TradeLog() from entry 0 on (it must be allocated) and its error rows
// (allocated here when missing). Over 1000 records nothing stays listed.
// Lines are matched with the trade book's trades unless `findTrade` is given.
BatchLoadResult LoadRectificationLines(std::istream& in, const RectificationContext& context,
                                       const BatchTradeFinder& findTrade = {});

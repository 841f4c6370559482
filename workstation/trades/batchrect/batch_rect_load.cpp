/*
 * Turns the lines of a stream into entries at the front of the TradeLog store, each tied to a
 * trade index, and the lines it cannot use into error rows. LoadRectificationLines zeroes both
 * counts, builds a TradeMatchIndex over the book unless it is given a finder, then parses a line,
 * looks up its scrip and matches it. The entry at log.count is a working slot: a match advances
 * the count, while a failed line leaves it in place, so the next line overwrites that slot.
 */
#include "workstation/trades/batchrect/batch_rect_load.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>

#include "workstation/admin/trade_log.h"
#include "workstation/market/client_types.h"
#include "workstation/trades/book/trade_book.h"

namespace {

std::string Key(int64_t order, char side, std::string_view client, uint32_t trade, int32_t qty, int32_t rate,
                std::string_view scripId, std::string_view typeName) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%" PRId64 "|%c|%u|%d|%d|", order, side, trade, qty, rate);
  std::string key(numbers);
  key.append(client).append(1, '|').append(scripId).append(1, '|').append(typeName);
  return key;
}

// The line and whether it fit the read limit (its line end included).
bool ReadRecord(std::istream& in, std::string& line, bool& tooLong) {
  if (!std::getline(in, line)) return false;
  // The + 1 counts the newline getline took off, so a text of exactly kRectificationLineLimit
  // characters is already too long.
  tooLong = line.size() + 1 > kRectificationLineLimit;
  return true;
}

}  // namespace

TradeMatchIndex::TradeMatchIndex(int32_t count) {
  // The max keeps a negative count from turning into a huge size_t.
  byNumber_.reserve(size_t(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i)
    if (const TradeRecord* t = TradeAt(i)) byNumber_.emplace_back(uint32_t(t->TradeNumber), i);
  // Pairs sort by number, then by index, so trades sharing a number stay in book order, which Find
  // relies on to return the first.
  std::sort(byNumber_.begin(), byNumber_.end());
}

int32_t TradeMatchIndex::Find(const TradeLogEntry& entry, std::string_view scripId) const {
  const uint32_t number = uint32_t(entry.tradeNumber);
  // INT32_MIN sorts before any trade index, so the search lands on the first pair of that number:
  // with (7,2), (7,5), (9,0) a search for 7 starts at (7,2).
  auto it = std::lower_bound(byNumber_.begin(), byNumber_.end(), std::make_pair(number, INT32_MIN));
  for (; it != byNumber_.end() && it->first == number; ++it)
    if (const TradeRecord* t = TradeAt(it->second); t && Matches(*t, entry, scripId)) return it->second;
  return -1;
}

bool TradeMatchIndex::Matches(const TradeRecord& t, const TradeLogEntry& e, std::string_view scripId) {
  // Client types are compared by name, so two codes that share a name match.
  return t.OrderId == e.orderNumber && t.Side == e.side && TradeText(t.ClientId) == EntryText(e.clientId) &&
         t.TradeNumber == uint32_t(e.tradeNumber) && t.Quantity == e.quantity && t.Rate == e.rate &&
         TradeText(t.ScripId) == scripId &&
         GetClientTypeName(int16_t(t.ClientType)) == GetClientTypeName(int16_t(e.clientType));
}

std::string TradeMatchIndex::KeyOf(const TradeRecord& t) {
  return Key(t.OrderId, t.Side, TradeText(t.ClientId), t.TradeNumber, t.Quantity, t.Rate, TradeText(t.ScripId),
             GetClientTypeName(int16_t(t.ClientType)));
}

std::string TradeMatchIndex::KeyOf(const TradeLogEntry& e, std::string_view scripId) {
  return Key(e.orderNumber, e.side, EntryText(e.clientId), uint32_t(e.tradeNumber), e.quantity, e.rate, scripId,
             GetClientTypeName(int16_t(e.clientType)));
}

BatchLoadResult LoadRectificationLines(std::istream& in, const RectificationContext& context,
                                       const BatchTradeFinder& findTrade) {
  TradeLogStore& log = TradeLog();
  BatchLoadResult result;
  if (log.entries.empty()) return result;
  if (log.errors.empty() && !AllocErrorInfo()) return result;
  log.count = 0;
  log.errorCount = 0;
  InitTradeLogRecords(0);
  // With a finder the index stays empty, because it is not consulted.
  const TradeMatchIndex index(findTrade ? 0 : TradeCount());
  std::string line;
  bool tooLong = false;
  if (!ReadRecord(in, line, tooLong)) return result;  // the header
  while (ReadRecord(in, line, tooLong)) {
    const uint32_t number = uint32_t(++result.records);
    // Failed lines count towards this limit too. The blanking runs up to and including log.count,
    // since that slot may hold the fields of a failed line.
    if (result.records > kTradeLogUsableEntries) {
      for (int32_t i = 0; i <= log.count && size_t(i) < log.entries.size(); ++i) log.entries[size_t(i)] = BlankTradeLogEntry();
      log.count = 0;
      result.listed = 0;
      result.overCapacity = true;
      return result;
    }
    TradeLogEntry& e = log.entries[size_t(log.count)];
    e = BlankTradeLogEntry();
    e.parseResult = tooLong ? kRectificationLineTooLong : ParseRectificationLine(line, context, e);
    if (e.parseResult != 0) {
      ++result.errors;
      AddErrorInfo(number, RectificationErrorText(e.parseResult));
      continue;
    }
    const auto scrip = context.findScrip ? context.findScrip(e.scripCode) : std::nullopt;
    uint16_t clientType = 0;
    const int32_t trade = !scrip ? -1 : findTrade ? findTrade(e, clientType) : index.Find(e, scrip->scripId);
    if (trade < 0) {
      ++result.errors;
      AddErrorInfo(number, kRecordNotPresentText);
      continue;
    }
    // A finder's index belongs to another store, so TradeAt must not be asked for the type here.
    e.clientType = findTrade ? clientType : TradeAt(trade)->ClientType;
    e.tradeIndex = trade;
    e.listed = 1;
    ++log.count;
    ++result.listed;
  }
  return result;
}

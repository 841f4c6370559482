/*
 * Stores downloaded auction trades, sorts them and renders them as list cells and CSV text.
 * Records are prepared in blocks of 1000, so the vector is longer than the number of trades;
 * AuctionTradeCount marks where real trades end and lastPrepared the last usable index. Code that
 * walks the records must stop at the count.
 */
#include "workstation/auctions/auction_trades.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "protocol/auction_messages.h"
#include "protocol/byte_reader.h"
#include "workstation/auctions/pending_filters.h"

namespace {

// Makes the time one comparable number: 10:00:05 gives 36005.
int Seconds(const AuctionTradeRecord& r) { return r.time[0] * 3600 + r.time[1] * 60 + r.time[2]; }

}  // namespace

AuctionTradeStore& AuctionTrades() {
  static AuctionTradeStore store;
  return store;
}

bool AllocAuctionTradeStore(AuctionTradeStore& s) {
  s.records.clear();
  s.AuctionTradeCount = 0;
  // -1 means nothing is prepared, and it stays so when the limit leaves no room for the first
  // block.
  s.lastPrepared = -1;
  if (s.memoryLimit < 1000) return false;
  s.lastPrepared = InitAuctionTradeRecords(s, 0);
  return true;
}

// Blanks the 1000 records from `first` on, enlarging the vector if needed, and returns the last
// index prepared: 999 for 0, 1999 for 1000.
int32_t InitAuctionTradeRecords(AuctionTradeStore& s, int32_t first) {
  const size_t end = static_cast<size_t>(first) + 1000;
  if (s.records.size() < end) s.records.resize(end);
  for (size_t i = static_cast<size_t>(first); i < end; ++i) s.records[i] = AuctionTradeRecord{};
  return first + 999;
}

bool GrowAuctionTradeStore(AuctionTradeStore& s) {
  if (s.records.size() + 1000 > s.memoryLimit) return false;
  // The new block starts right after the last prepared index, which leaves the earlier trades
  // untouched.
  s.lastPrepared = InitAuctionTradeRecords(s, s.lastPrepared + 1);
  return true;
}

int StoreAuctionTradeEntries(AuctionTradeStore& s, const uint8_t* page, size_t length,
                             const std::function<std::string(int32_t)>& scripId) {
  using protocol::AuctionTradeDownloadRecord;
  using protocol::AuctionTradeEntry;
  if (!page || length < offsetof(AuctionTradeDownloadRecord, entries)) return 0;
  AuctionTradeDownloadRecord r{};
  // Bounded by both sizes; the part a short page lacks stays zero.
  std::memcpy(&r, page, std::min(length, sizeof r));
  const auto n = protocol::BoundedCount(r.count, offsetof(AuctionTradeDownloadRecord, entries), sizeof(AuctionTradeEntry),
                                        length, protocol::kAuctionTradesPerPage);
  if (!n) return 0;
  int stored = 0;
  for (size_t i = 0; i < *n; ++i) {
    // With 1000 records prepared, a count of 1000 exceeds index 999 and asks for another block. If
    // that fails, the rest of the page is dropped and the trades already stored remain.
    if (s.AuctionTradeCount > s.lastPrepared && !GrowAuctionTradeStore(s)) break;
    const AuctionTradeEntry& e = r.entries[i];
    AuctionTradeRecord& t = s.records[static_cast<size_t>(s.AuctionTradeCount)];
    t = AuctionTradeRecord{};
    t.traderId = e.traderId;
    t.scripCode = e.scripCode;
    t.offerId = e.offerId;
    t.rate = e.rate;
    t.executedQuantity = e.executedQuantity;
    t.carried = e.carried;
    std::memcpy(t.date, e.date, 3);
    std::memcpy(t.time, e.time, 3);
    t.filler = std::string(protocol::FixedText(e.filler, 1));
    t.clientId = std::string(protocol::FixedText(e.clientId, 11));
    t.noticeNumber = std::string(protocol::FixedText(e.noticeNumber, 10));
    t.auctionNumber = e.auctionNumber;
    // Without a look-up function the scrip id stays empty.
    if (scripId) t.scripId = std::string(TrimBlanks(scripId(e.scripCode)).substr(0, 11));
    // Before the first download a record is written and not counted: the next overwrites it.
    if (s.downloaded) {
      ++s.AuctionTradeCount;
      ++stored;
    }
  }
  return stored;
}

void SortAuctionTrades(AuctionTradeStore& s, int column, bool ascending) {
  // Column 8, the notice number, has no sort order; for it and unknown columns the list stays as
  // it is.
  if (column == 8 || column < 0 || column > 9) return;
  const auto key = [column](const AuctionTradeRecord& r) -> long long {
    switch (column) {
      case 0: return r.traderId;
      case 1: return r.scripCode;
      case 2: return r.executedQuantity;
      case 3: return r.rate;
      case 5: return Seconds(r);
      case 6: return r.offerId;
      case 7: return r.auctionNumber;
      default: return 0;
    }
  };
  const auto less = [&](const AuctionTradeRecord& x, const AuctionTradeRecord& y) {
    // The client id and the scrip id compare as text by locale; equal texts keep their present
    // order, with no tie-break by scrip code.
    if (column == 4 || column == 9) {
      const std::string& a = column == 4 ? x.clientId : x.scripId;
      const std::string& b = column == 4 ? y.clientId : y.scripId;
      const int c = std::strcoll(a.c_str(), b.c_str());
      return ascending ? c < 0 : c > 0;
    }
    const long long a = key(x), b = key(y);
    if (a != b) return ascending ? a < b : a > b;
    // Ties by scrip code ascending; the time ascending breaks them descending.
    if (column == 5 && ascending) return x.scripCode > y.scripCode;
    // Applies in both directions of the numeric columns, the ascending time excepted.
    return x.scripCode < y.scripCode;
  };
  // Sorts the counted trades alone; including the blank prepared records would mix them in among
  // the real ones.
  std::stable_sort(s.records.begin(), s.records.begin() + s.AuctionTradeCount, less);
}

std::string AuctionTradeCell(const AuctionTradeRecord& r, int column) {
  char text[48];
  switch (column) {
    case 0: return std::to_string(r.traderId);
    case 1: return std::to_string(r.scripCode);
    case 2: return std::to_string(r.executedQuantity);
    case 3:
      // A zero rate shows as an empty cell, not as 0.00.
      if (r.rate == 0) return {};
      // Splits the whole-number rate into hundreds and remainder: 12345 gives "  123.45", and the
      // padding is then trimmed off.
      std::snprintf(text, sizeof text, "%5ld.%02ld", long(r.rate / 100), long(r.rate % 100));
      return std::string(TrimBlanks(text));
    case 4: return r.clientId;
    case 5: std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.time[0], r.time[1], r.time[2]); return text;
    case 6: return std::to_string(r.offerId);
    case 7: return std::to_string(r.auctionNumber);
    case 8: return r.noticeNumber;
    // For an id of blanks alone the search finds nothing, and adding 1 wraps to 0, which gives an
    // empty cell.
    case 9: return r.scripId.substr(0, r.scripId.find_last_not_of(' ') + 1);
    default: return {};
  }
}

std::string AuctionTradeCsvHeader() {
  return "TraderId,ScripCode,OfferId,Rate,ExecQty,Time,Client Id,NoticeNo,Filler,AuctionNo,ScripID\n";
}

std::string AuctionTradeCsvLine(const AuctionTradeRecord& r) {
  char line[256];
  // Field order must match the header line. The rate goes out undivided, 12345 and not 123.45,
  // unlike in the list cell.
  std::snprintf(line, sizeof line, "%ld,%ld,%ld,%ld,%ld,%02d:%02d:%02d,%s,%s,%s,%ld,%s", long(r.traderId),
                long(r.scripCode), long(r.offerId), long(r.rate), long(r.executedQuantity), r.time[0], r.time[1],
                r.time[2], r.clientId.c_str(), r.noticeNumber.c_str(), r.filler.c_str(), long(r.auctionNumber),
                r.scripId.c_str());
  // The line end is added after formatting, so it survives even if the text was cut at 255
  // characters.
  return std::string(line) + "\n";
}

std::string AuctionTradeCsvName(int32_t member, int32_t trader, int day, int month, int year) {
  char name[64];
  // Member 12 and trader 5 start the name with "AUC0012005". Longer numbers widen it, and the year
  // keeps its last two digits.
  std::snprintf(name, sizeof name, "AUC%04ld%03ld%02d%02d%02d.CSV", long(member), long(trader), day, month, year % 100);
  return name;
}

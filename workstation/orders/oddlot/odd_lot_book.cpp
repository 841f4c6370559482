/*
 * Fills the buy and sell books from received pages and turns their entries into ordered, printable
 * rows. A page passes a length check, a side check and a count check before its entries are
 * appended to the book of its side, so successive pages add up until the book is cleared. The
 * comparison and text functions keep no state and work only on the values handed to them.
 */
#include "workstation/orders/oddlot/odd_lot_book.h"

#include <algorithm>
#include <cstdio>

#include "protocol/byte_reader.h"

namespace {

constexpr size_t kEntriesOffset = offsetof(protocol::OddLotBookDownloadRecord, entries);
constexpr size_t kEntrySize = sizeof(protocol::OddLotWireEntry);

int Order(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

BookPageOutcome StoreOddLotBookRecord(OddLotBooks& books, std::span<const uint8_t> page) {
  BookPageOutcome out;
  if (page.size() < kEntriesOffset) {
    out.result = BookPageResult::kShort;
    return out;
  }
  out.side = static_cast<char>(page[offsetof(protocol::OddLotBookDownloadRecord, side)]);
  if (out.side != 'B' && out.side != 'S') {
    out.result = BookPageResult::kUnknownSide;
    return out;
  }
  const auto sent = static_cast<int32_t>(protocol::LoadLe32(page.data() + offsetof(protocol::OddLotBookDownloadRecord, count)));
  const size_t room = std::min((page.size() - kEntriesOffset) / kEntrySize, protocol::kOddLotBookPageEntries);
  // A count of zero or less stores nothing; otherwise the smallest of the sent count, the whole
  // entries received and the page's places wins. With 5 sent but bytes for 3 entries, 3 are read.
  const size_t count = sent <= 0 ? 0 : std::min(static_cast<size_t>(sent), room);
  OddLotBook& book = out.side == 'B' ? books.buy : books.sell;
  for (size_t n = 0; n < count; ++n) {
    if (book.count >= kOddLotBookCapacity) {
      out.result = BookPageResult::kBookFull;
      return out;
    }
    const uint8_t* e = page.data() + kEntriesOffset + n * kEntrySize;
    OddLotBookEntry& entry = book.entries[book.count++];
    entry.exchangeOrderId = static_cast<int64_t>(protocol::LoadLe64(e));
    entry.quantity = static_cast<int32_t>(protocol::LoadLe32(e + 8));
    entry.rate = static_cast<int32_t>(protocol::LoadLe32(e + 12));
    ++out.stored;
  }
  return out;
}

int CompareOddLots(const OddLotBookEntry& a, const OddLotBookEntry& b, bool buyList, int sortKey) {
  // Buy list: the better price is the higher one; sell list: the lower one.
  const int byRate = buyList ? Order(b.rate, a.rate) : Order(a.rate, b.rate);
  const int byQuantity = Order(b.quantity, a.quantity);
  if (sortKey == kOddLotSortByQuantity) return byQuantity != 0 ? byQuantity : byRate;
  return byRate != 0 ? byRate : byQuantity;
}

std::string OddLotOrderIdText(int64_t exchangeOrderId) {
  // 10000123 becomes 123, padded to seven places, while 9999999 stays as it is.
  const long long shown = exchangeOrderId >= 10000000 ? exchangeOrderId - 10000000 : exchangeOrderId;
  char text[32];
  std::snprintf(text, sizeof text, "%7lldO", shown);
  return text;
}

std::string OddLotRateText(int32_t paise, bool buyList) {
  char text[32];
  std::snprintf(text, sizeof text, buyList ? "%ld.%02ld" : "%5ld.%02ld", static_cast<long>(paise / 100),
                static_cast<long>(paise % 100));
  return text;
}

std::string OddLotQuantityText(int32_t quantity) {
  char text[32];
  std::snprintf(text, sizeof text, "%9ld", static_cast<long>(quantity));
  return text;
}

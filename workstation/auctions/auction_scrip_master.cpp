/*
 * Turns downloaded pages into the auction scrip table and makes it searchable. Pages are appended
 * in arrival order, with room added in steps; once they are in, IndexAuctionScrips must run,
 * because both look-ups rely on sorted data. A separate list keeps the auction reports, newest
 * first.
 */
#include "workstation/auctions/auction_scrip_master.h"

#include <algorithm>
#include <cstring>

#include "protocol/auction_messages.h"
#include "protocol/byte_reader.h"

namespace {

std::string Text(const char* field, size_t width) { return std::string(protocol::FixedText(field, width)); }

// Compares by the current locale, as FindAuctionScripById does; the two must stay alike or the
// search misses records.
bool IdLess(const AuctionScripRecord& a, const AuctionScripRecord& b) {
  return std::strcoll(a.scripId.c_str(), b.scripId.c_str()) < 0;
}

}  // namespace

bool AllocAuctionScripTables(AuctionTablesState& a) {
  if (a.memoryLimit < kAuctionScripGrowth) return false;
  a.scrips.clear();
  a.codeMap.clear();
  a.scrips.reserve(kAuctionScripGrowth);
  a.codeMap.reserve(kAuctionScripGrowth);
  a.capacity = kAuctionScripGrowth;
  return true;
}

bool GrowAuctionScripTables(AuctionTablesState& a) {
  const size_t wanted = a.capacity + kAuctionScripGrowth;
  // Checked before anything changes: from 1000 the next step asks for 2000.
  if (wanted > a.memoryLimit) return false;
  a.scrips.reserve(wanted);
  a.codeMap.reserve(wanted);
  a.capacity = wanted;
  return true;
}

// Stored ids and search keys both pass through here, so "AB" matches the stored "AB" with nine
// blanks after it.
std::string PadAuctionScripId(std::string_view id) {
  std::string padded(id.substr(0, std::min<size_t>(id.size(), 11)));
  padded.resize(11, ' ');
  return padded;
}

bool StoreAuctionScripRecords(AuctionTablesState& a, const uint8_t* page, size_t length) {
  using protocol::AuctionScripDownloadEntry;
  using protocol::AuctionScripDownloadRecord;
  // A page too short for its head is skipped and still returns true; false is kept for lack of
  // room.
  if (!page || length < offsetof(AuctionScripDownloadRecord, entries)) return true;
  AuctionScripDownloadRecord r{};
  // Copies no more than the page or the structure holds; whatever a short page lacks stays zero.
  std::memcpy(&r, page, std::min(length, sizeof r));
  // Taken from the head before the count is checked, so a page whose count is refused still
  // updates the current auction.
  a.identity.auctionNumber = r.auctionNumber;
  a.identity.settlementNumber = r.settlementNumber;
  a.identity.noticeNumber = Text(r.noticeNumber, 10);
  a.currentAuctionText = std::to_string(r.auctionNumber);
  const auto count = protocol::BoundedCount(r.count, offsetof(AuctionScripDownloadRecord, entries),
                                            sizeof(AuctionScripDownloadEntry), length,
                                            protocol::kAuctionScripsPerPage);
  if (!count) return true;
  for (size_t i = 0; i < *count; ++i) {
    if (a.capacity == 0 && !AllocAuctionScripTables(a)) return false;
    if (a.scrips.size() >= a.capacity && !GrowAuctionScripTables(a)) return false;
    const AuctionScripDownloadEntry& e = r.entries[i];
    AuctionScripRecord s;
    s.scripCode = e.scripCode;
    s.scripId = PadAuctionScripId(protocol::FixedText(e.scripId, sizeof e.scripId - 1));
    s.description = Text(e.scripName, sizeof e.scripName - 1);
    s.tradingUnit = e.tradingUnit;
    s.tickSize = e.tickSize;
    s.ceilingRate = e.ceilingRate;
    s.firstFurtherRate = e.firstFurtherRate;
    s.closingRate = e.closingRate;
    s.secondFurtherRate = e.secondFurtherRate;
    s.floorRate = e.floorRate;
    s.auctionQuantity = e.auctionQuantity;
    s.flag = e.flag;
    a.scrips.push_back(std::move(s));
  }
  return true;
}

void IndexAuctionScrips(AuctionTablesState& a) {
  // Sorting comes first because the code map stores positions, which a later sort would make
  // wrong. Records with equal ids keep their download order.
  std::stable_sort(a.scrips.begin(), a.scrips.end(), IdLess);
  a.Index();
}

int32_t FindAuctionScripById(const AuctionTablesState& a, std::string_view id) {
  const std::string key = PadAuctionScripId(id);
  int64_t low = 0, high = static_cast<int64_t>(a.scrips.size()) - 1;
  while (low <= high) {
    const int64_t middle = (low + high + 1) / 2;
    const int c = std::strcoll(key.c_str(), a.scrips[static_cast<size_t>(middle)].scripId.c_str());
    if (c == 0) return static_cast<int32_t>(middle);
    if (c > 0) low = middle + 1;
    else high = middle - 1;
  }
  return -1;
}

AuctionReportStatus& AuctionReports() {
  static AuctionReportStatus status;
  return status;
}

void ResetAuctionReportStatus() { AuctionReports() = AuctionReportStatus{}; }

void InsertCurrentAuctionReport(const AuctionIdentity& identity, std::string_view date) {
  AuctionReportStatus& r = AuctionReports();
  if (r.currentInserted) return;
  // Runs from the bottom up so that each entry is read before it is overwritten; the one at 25
  // drops off.
  for (int i = 25; i > 0; --i) r.entries[i] = r.entries[i - 1];
  r.entries[0] = {static_cast<uint16_t>(identity.auctionNumber), static_cast<uint16_t>(identity.settlementNumber),
                  identity.noticeNumber, std::string(date)};
  // Stays at 26 once the list is full.
  r.count = static_cast<int16_t>(std::min<int>(26, r.count + 1));
  r.currentInserted = true;
}

/*
 * Keeps the trade book in a block store, where the record at the trade count is the slot being
 * filled, along with a map that counts the records holding each key. A booking fills the slot from
 * TradeBeingBooked and then calls CommitBookedTrade, which indexes the key, publishes the new
 * count and grows the book once the last index is passed. IsTradeBooked answers from the map alone
 * and does not scan the records. RebuildTradeBook sorts and thins the whole book, then replays it
 * into the net positions and the map.
 */
#include "workstation/trades/book/trade_book.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/kernel/named_mutex.h"
#include "platform/window/message_box.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_stand_ins.h"

namespace {

TradeKey KeyOf(const TradeRecord& r) { return {std::string(TradeText(r.ScripId)), r.TradeNumber, r.Side}; }

void IndexKey(TradesState& s, const TradeRecord& r) {
  std::lock_guard lock(s.keyMutex);
  ++s.bookedKeys[KeyOf(r)];
}

// Counts from scratch, because a rebuild drops duplicates and empties some scrip ids, so counts
// kept from before would no longer match the records.
void ReindexBook(TradesState& s) {
  std::lock_guard lock(s.keyMutex);
  s.bookedKeys.clear();
  const int32_t n = s.tradeCount.load();
  for (int32_t i = 0; i < n; ++i) ++s.bookedKeys[KeyOf(*s.book.At(i))];
}

void ExpandBoxes(const platform::GuardFailure& failure) { TradesBox(failure.text, failure.caption); }

}  // namespace

// The shift leaves the low byte free for the side, so number and side cannot overlap: trade 5 on
// side 'B' (0x42) packs to 0x542. The number is widened to 64 bits first, or its top eight bits
// would be lost.
size_t TradeKeyHash::operator()(const TradeKey& key) const noexcept {
  size_t h = std::hash<std::string>{}(key.scripId);
  h ^= std::hash<uint64_t>{}((uint64_t(key.tradeNumber) << 8) | uint8_t(key.side)) + 0x9e3779b97f4a7c15ULL + (h << 6) +
       (h >> 2);
  return h;
}

int AllocTradeBook() {
  TradesState& s = Trades();
  // A repeated call keeps the block already there and counts as success. lastTradeIndex is not
  // touched here, and while it is still -1 TradeBeingBooked returns nullptr.
  if (s.book.Capacity() > 0) return 1;
  if (!s.book.AddBlock(FreeTradeRecord(), s.memoryLimitRecords)) {
    TradesBox(kTradesAllocationFailureText, "Error", platform::MB_ICONSTOP);
    return 0;
  }
  return 1;
}

// With start 1000 this resets records 1000 to 1999 and returns 1999, the value ExpandTradeBook
// stores as the last index. Indexes without a record are skipped but do not shorten the result.
int32_t InitTradeRecords(int32_t start) {
  TradesState& s = Trades();
  const TradeRecord fresh = FreeTradeRecord();
  for (int32_t i = start; i < start + kTradeBlockRecords; ++i)
    if (TradeRecord* r = s.book.At(i)) *r = fresh;
  return start + kTradeBlockRecords - 1;
}

int ExpandTradeBook() {
  TradesState& s = Trades();
  platform::MutexGuard guard(HostLink().g_hExpandTradeBook, "g_hExpandTradeBook", ExpandBoxes);
  // A failed wait is reported and the growth goes on: a new block moves no
  // record, so no reader can be hurt by it.
  const int32_t oldLast = s.lastTradeIndex.load();
  if (!s.book.AddBlock(FreeTradeRecord(), s.memoryLimitRecords)) {
    TradesBox(kTradesExpansionFailureText, "Error", platform::MB_ICONSTOP);
    return 0;
  }
  // The last index moves only after the new records are reset, so a slot cannot be booked before
  // it is in the free state.
  s.lastTradeIndex.store(InitTradeRecords(oldLast + 1));
  return 1;
}

TradeRecord* TradeAt(int32_t index) { return Trades().book.At(index); }

// The acquire pairs with the release store in CommitBookedTrade: a reader that sees the new count
// also sees the finished record below it.
int32_t TradeCount() { return Trades().tradeCount.load(std::memory_order_acquire); }

TradeRecord* TradeBeingBooked() {
  TradesState& s = Trades();
  const int32_t count = s.tradeCount.load();
  // A count equal to the last index is still a usable slot: with last index 999, count 999 gives
  // the final record and count 1000 gives none.
  if (count > s.lastTradeIndex.load()) return nullptr;
  return s.book.At(count);
}

void CommitBookedTrade() {
  TradesState& s = Trades();
  const int32_t count = s.tradeCount.load();
  TradeRecord* r = s.book.At(count);
  if (!r || count > s.lastTradeIndex.load()) return;
  // The key goes in before the count moves, so whoever sees the new count also finds the trade in
  // IsTradeBooked.
  IndexKey(s, *r);
  s.tradeCount.store(count + 1, std::memory_order_release);
  // Growth happens ahead of need: committing record 999 makes the count 1000, above last index
  // 999, so the next trade already finds a slot.
  if (count + 1 > s.lastTradeIndex.load()) {
    s.hooks.expandClientTradeData();
    ExpandTradeBook();
  }
}

int IsTradeBooked(std::string_view scripId, uint32_t tradeNumber, char side) {
  TradesState& s = Trades();
  std::lock_guard lock(s.keyMutex);
  // Uses find, because operator[] would add an empty entry for each key merely asked about.
  const auto it = s.bookedKeys.find(TradeKey{std::string(scripId), tradeNumber, side});
  return it != s.bookedKeys.end() && it->second > 0 ? 1 : 0;
}

int CompareTradeBookRow(const TradeRecord& left, const TradeRecord& right) {
  if (const int c = TradeText(left.ScripId).compare(TradeText(right.ScripId)); c != 0) return c;
  // Compared, not subtracted, since the difference of two unsigned 32-bit numbers may not fit an
  // int.
  if (left.TradeNumber != right.TradeNumber) return left.TradeNumber < right.TradeNumber ? -1 : 1;
  return int(uint8_t(left.Side)) - int(uint8_t(right.Side));
}

// Trades of one scrip and one order compare equal here even when their trade numbers differ.
int CompareTradeByScripOrder(const TradeRecord& left, const TradeRecord& right) {
  if (const int c = TradeText(left.ScripId).compare(TradeText(right.ScripId)); c != 0) return c;
  if (left.OrderId != right.OrderId) return left.OrderId < right.OrderId ? -1 : 1;
  return 0;
}

void RebuildTradeBook() {
  TradesState& s = Trades();
  const int32_t count = s.tradeCount.load();
  if (count <= 0) return;
  std::vector<TradeRecord> copy;
  try {
    // Reserving the full size here means the copying below needs no further allocation, and a
    // failure leaves the book as it was.
    copy.reserve(size_t(count));
  } catch (const std::bad_alloc&) {
    TradesBox(kTmpTradesAllocationFailureText, "Error", platform::MB_ICONSTOP);
    return;
  }
  for (int32_t i = 0; i < count; ++i) copy.push_back(*s.book.At(i));
  // Stable, so "the last of a run" is the one booked last among equals.
  std::stable_sort(copy.begin(), copy.end(),
                   [](const TradeRecord& a, const TradeRecord& b) { return CompareTradeBookRow(a, b) < 0; });
  int32_t runs = 0;
  // For sorted keys A, A, B the first A is skipped because its successor is equal, the second goes
  // to slot 0 and B to slot 1, so runs ends at 2.
  for (size_t i = 0; i < copy.size(); ++i) {
    if (i + 1 < copy.size() && CompareTradeBookRow(copy[i], copy[i + 1]) == 0) continue;
    *s.book.At(runs++) = copy[i];
  }
  // The records past the new count go back to the free state, so nothing
  // there looks like a trade to a reader that runs past the count.
  const TradeRecord fresh = FreeTradeRecord();
  for (int32_t i = runs; i < count; ++i) *s.book.At(i) = fresh;
  s.tradeCount.store(runs);
  s.hooks.refillTradeList();
  ResetNetPositionEntries();
  for (int32_t i = 0; i < runs; ++i) {
    TradeRecord& r = *s.book.At(i);
    if (FindScripById(TradeText(r.ScripId)) < 0) {
      // The record stays in the book and in the count but adds nothing to the net positions.
      // ReindexBook runs after this loop, so it is indexed under the empty id.
      SetTradeText(r.ScripId, "");
      continue;
    }
    // UpdateNetPositionEntry reads the trade at the count: put it there for the call.
    s.tradeCount.store(i);
    if (r.Kind != 'O') UpdateNetPositionEntry(FindScripById(TradeText(r.ScripId)));
  }
  // The loop leaves the count at the last record it replayed, so the full count has to be put back
  // before ReindexBook reads it.
  s.tradeCount.store(runs);
  ReindexBook(s);
  s.nextSlipToPrint = runs;
}

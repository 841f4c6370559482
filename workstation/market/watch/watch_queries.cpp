/*
 * Sends the watch's picture and batch requests to the host and keeps the state that their replies
 * continue from, all of it in the one WatchQueryState. A page run holds a row and an exclusive
 * end; a start function asks for the first row with a scrip, and each later step comes from a
 * reply or the busy timer, so one request of a run is out at a time. The batched queries collect
 * codes from the visible rows first, then send one batch per call, last batch first. A send that
 * finds no slot ends the run or drops the batches.
 */
#include "workstation/market/watch/watch_queries.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ipc/scrip_master_record.h"
#include "platform/kernel/clock.h"
#include "platform/window/beep.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_box.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/auctions/auction_requests.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"

namespace {

using platform::ListView;

ListView List() { return ListView(Watch().list); }

void EnableList(bool enable) {
  if (Watch().list) platform::EnableWindow(Watch().list, enable);
}

// Both runs share one timer id, so `waiting` records which run is to be ended if it fires. Setting
// the timer again under the same id restarts the wait for the new request.
void StartReplyWait(int run) {
  WatchQueryState& q = WatchQueries();
  q.waiting = run;
  if (Watch().window)
    platform::SetTimer(Watch().window, kReplyWaitTimer, static_cast<uint32_t>(q.replyWait.count()), nullptr);
}

void StopReplyWait() {
  WatchQueryState& q = WatchQueries();
  q.waiting = 0;
  if (Watch().window) platform::KillTimer(Watch().window, kReplyWaitTimer);
}

// The list row's item data, or -1 for a position without a row.
int32_t RowData(int row) {
  const ListView list = List();
  if (!Watch().list || row < 0 || row >= list.ItemCount()) return -1;
  return static_cast<int32_t>(list.ItemData(row));
}

// Common end of both runs: the routing mark is cleared and the wait stopped before the list is
// usable again. The list is enabled before it is focused because a disabled window cannot take the
// focus.
void FinishRun(bool auction) {
  if (auction) HostLink().marks.touchlineAuctionPicture = false;
  else HostLink().marks.touchlineMarketPicture = false;
  StopReplyWait();
  EnableList(true);
  if (Watch().list) platform::SetFocus(Watch().list);
  if (!auction) {
    const int ended = ++WatchQueries().marketRunsEnded;
    HostLinkLog("market watch: market picture run " + std::to_string(ended) + " ended");
  }
}

// Fills the store from `firstRow` over the visible rows; `codeOf` gives a
// row's code, 0 to leave the row out. Unused code slots stay 0, so a request
// carries nothing of an earlier batch.
template <class CodeOf>
void FillBatches(int firstRow, CodeOf codeOf) {
  // With 25 visible rows that all give a code, batch 0 takes 21 and batch 1 takes 4, and
  // pendingBatches becomes 2.
  WatchQueryState& q = WatchQueries();
  q.batches = {};
  size_t batch = 0;
  bool full = false;
  for (int row = firstRow; row < firstRow + Watch().visibleRows && !full; ++row) {
    const int32_t data = RowData(row);
    if (data < 0) continue;
    const int32_t code = codeOf(data);
    if (code == 0) continue;
    if (q.batches[batch].count == kBatchCodes) {
      // The store holds 10 batches of 21, so filling stops at 210 codes and later rows are left
      // out.
      if (batch + 1 == kBatchLimit) {
        full = true;
        break;
      }
      ++batch;
    }
    QueryBatch& b = q.batches[batch];
    b.codes[b.count++] = code;
  }
  // `batch` is an index, hence the added one. If no row gave a code the first batch is empty and
  // nothing is pending.
  q.pendingBatches = q.batches[0].count > 0 ? static_cast<int>(batch) + 1 : 0;
}

// Sends batches[pendingBatches - 1] without lowering the count; the reply handler does that, which
// makes the preceding batch the next one to go. The store does not record which query filled it,
// so `code` must belong to the query whose batches are pending.
void SendLastBatch(int32_t code, int conversion) {
  WatchQueryState& q = WatchQueries();
  if (q.pendingBatches <= 0) return;
  const QueryBatch& batch = q.batches[static_cast<size_t>(q.pendingBatches - 1)];
  if (batch.count == 0) return;
  const BatchQueryRequestBytes bytes = EncodeBatchQuery(code, batch, q.subTraderId);
  if (SendHostRequest(bytes.data(), static_cast<int>(bytes.size()), conversion, Watch().window) == -1) {
    // No reply will come to enable the list or go on with the rest, so both are settled here and
    // the remaining batches are dropped.
    EnableList(true);
    DropQueryBatches();
    return;
  }
  EnableList(false);
  q.queriesAllowed = false;
}

void Put32(uint8_t* at, int32_t v) { protocol::StoreLe32(at, static_cast<uint32_t>(v)); }
void Put16(uint8_t* at, uint16_t v) { protocol::StoreLe16(at, v); }

}  // namespace

MarketPictureRequestBytes EncodeMarketPictureRequest(int32_t scripCode, char segment, int32_t purpose) {
  MarketPictureRequestBytes b{};
  Put32(b.data(), kMarketPictureCode);
  Put32(b.data() + 4, segment == 'E' ? 1 : segment == 'X' ? 3 : 2);
  Put32(b.data() + 8, purpose);
  Put32(b.data() + 12, scripCode);
  return b;
}

AuctionMarketPictureRequestBytes EncodeAuctionMarketPictureRequest(int32_t auctionScripCode) {
  // The auction side's one builder of the request.
  const std::vector<uint8_t> bytes = AuctionPictureBytes(auctionScripCode);
  // Zeroed first, so any bytes the builder does not supply go out as 0.
  AuctionMarketPictureRequestBytes b{};
  std::copy(bytes.begin(), bytes.end(), b.begin());
  return b;
}

BatchQueryRequestBytes EncodeBatchQuery(int32_t code, const QueryBatch& batch, uint16_t subTraderId) {
  BatchQueryRequestBytes b{};
  Put32(b.data(), code);
  Put16(b.data() + 4, std::min<uint16_t>(batch.count, kBatchCodes));
  // The shift leaves bytes 6 and 7 zero and puts the id into bytes 8 and 9: id 5 is stored as 00
  // 00 05 00. The code slots then run from 10 to 93, 21 times 4 bytes, which gives the 94 of the
  // request.
  protocol::StoreLe32(b.data() + 6, static_cast<uint32_t>(subTraderId) << 16);
  for (size_t i = 0; i < kBatchCodes; ++i) Put32(b.data() + 10 + 4 * i, batch.codes[i]);
  return b;
}

WatchQueryState& WatchQueries() {
  static WatchQueryState state;
  return state;
}

void ResetWatchQueries() { WatchQueries() = WatchQueryState{}; }

void ReadWatchQuerySettings() {
  WatchQueryState& q = WatchQueries();
  if (const char* repeats = std::getenv("KDP_WATCH_BUSY_REPEATS"); repeats && *repeats) {
    char* end = nullptr;
    const long n = std::strtol(repeats, &end, 10);
    // Only a whole number from 0 to 1000 is taken; "5x" stops at the 'x' and the former limit
    // stays. A limit of 0 skips a busy row at its first busy answer.
    if (end && *end == '\0' && n >= 0 && n <= 1000) q.busyRepeatLimit = static_cast<int>(n);
  }
  q.replyWait = std::chrono::duration_cast<std::chrono::milliseconds>(
      platform::ConfiguredWait("MARKET_PICTURE", std::chrono::milliseconds(20'000)));
}

// Returns 0 only when the row has no scrip, which tells the caller to try the next one. A failed
// send returns 1 as well, because the run has then been ended and NextMarketPicture must not go on
// looping.
int RequestWatchMarketPicture(int row) {
  const int32_t index = RowData(row);
  const ScripMasterRecord* s = WatchScrip(index);
  if (!s) return 0;
  const MarketPictureRequestBytes bytes = EncodeMarketPictureRequest(s->ScripCode, s->Segment);
  if (SendHostRequest(bytes.data(), static_cast<int>(bytes.size()), kMarketPictureConversion, Watch().window) == -1) {
    // No slot: the run stops here.
    WatchQueries().marketEnd = WatchQueries().marketRow;
    FinishRun(false);
    return 1;
  }
  EnableList(false);
  HostLink().marks.touchlineMarketPicture = true;
  StartReplyWait(1);
  return 1;
}

// Steps before it asks, so marketRow must stand on the row just dealt with. Rows without a scrip
// are passed in the loop, not by recursion. For a run over rows 4 to 6 marketEnd is 7: the step
// from 6 reaches 7 and finishes.
int NextMarketPicture() {
  WatchQueryState& q = WatchQueries();
  for (;;) {
    ++q.marketRow;
    if (q.marketRow >= q.marketEnd) {
      // Held at the end so that a further call cannot carry the row beyond it.
      q.marketRow = q.marketEnd;
      FinishRun(false);
      return 0;
    }
    // A position without a scrip (past the last row) is passed over.
    if (RequestWatchMarketPicture(q.marketRow)) return 1;
  }
}

int RequestAuctionMarketPicture(int row) {
  const int32_t index = RowData(row);
  const AuctionTablesState& a = AuctionTables();
  // The item data is an index into the auction scrips here, so it is checked against that table
  // before use; 0 makes the caller pass over the row.
  if (index < 0 || static_cast<size_t>(index) >= a.scrips.size()) return 0;
  const AuctionMarketPictureRequestBytes bytes = EncodeAuctionMarketPictureRequest(a.scrips[static_cast<size_t>(index)].scripCode);
  if (SendHostRequest(bytes.data(), static_cast<int>(bytes.size()), kAuctionMarketPictureConversion, Watch().window) ==
      -1) {
    // An empty range marks the run as over; the 1 returned below then stops the stepping loop.
    WatchQueries().auctionEnd = WatchQueries().auctionRow;
    FinishRun(true);
    return 1;
  }
  EnableList(false);
  HostLink().marks.touchlineAuctionPicture = true;
  StartReplyWait(2);
  return 1;
}

int NextAuctionMarketPicture() {
  WatchQueryState& q = WatchQueries();
  for (;;) {
    ++q.auctionRow;
    if (q.auctionRow >= q.auctionEnd) {
      q.auctionRow = q.auctionEnd;
      FinishRun(true);
      return 0;
    }
    if (RequestAuctionMarketPicture(q.auctionRow)) return 1;
  }
}

void StartMarketPictureRun(int first, int count) {
  WatchQueryState& q = WatchQueries();
  q.marketRow = std::max(first, 0);
  // A negative `first` becomes 0 and the end is cut to the row count: first 18 and count 10 in a
  // list of 20 rows give rows 18 and 19. An empty range returns below without touching the list or
  // the mark.
  q.marketEnd = std::min(q.marketRow + std::max(count, 0), List().ItemCount());
  q.busyRepeats = 0;
  if (q.marketRow >= q.marketEnd) return;
  // If the first position has no scrip, the step looks for the next one that has, or finishes the
  // run.
  if (!RequestWatchMarketPicture(q.marketRow)) NextMarketPicture();
}

void StartAuctionPictureRun(int first, int count) {
  WatchQueryState& q = WatchQueries();
  q.auctionRow = std::max(first, 0);
  q.auctionEnd = std::min(q.auctionRow + std::max(count, 0), List().ItemCount());
  if (q.auctionRow >= q.auctionEnd) return;
  if (!RequestAuctionMarketPicture(q.auctionRow)) NextAuctionMarketPicture();
}

// The busy timer has to go too, or it would fire later and step a run that has ended. Setting the
// end to the current row also keeps OnMarketPictureReply from treating a later answer as one that
// came during a run.
void EndMarketPictureRun() {
  WatchQueryState& q = WatchQueries();
  if (Watch().window) platform::KillTimer(Watch().window, kBusyRepeatTimer);
  q.marketEnd = q.marketRow;
  q.busyRepeats = 0;
  FinishRun(false);
}

void EndAuctionPictureRun() {
  WatchQueryState& q = WatchQueries();
  q.auctionEnd = q.auctionRow;
  FinishRun(true);
}

void SendMarketWatchQuery(int firstRow) {
  const AuctionTablesState& a = AuctionTables();
  if (!a.Loaded()) return;
  // `firstRow` counts only when the store is empty; with batches pending the next one is sent as
  // it was collected.
  if (WatchQueries().pendingBatches == 0) {
    FillBatches(firstRow, [&](int32_t index) {
      return static_cast<size_t>(index) < a.scrips.size() ? a.scrips[static_cast<size_t>(index)].scripCode : 0;
    });
  }
  SendLastBatch(kMarketWatchQueryCode, kMarketWatchQueryConversion);
}

void SendTouchlineQuery(int firstRow) {
  if (WatchQueries().pendingBatches == 0) {
    FillBatches(firstRow, [](int32_t index) {
      const ScripMasterRecord* s = WatchScrip(index);
      // Scrips the broadcast already fills, and segment 'X', are not asked.
      if (!s || s->MarketDataSeen == 1 || s->Segment == 'X') return 0;
      return s->ScripCode;
    });
  }
  SendLastBatch(kTouchlineQueryCode, kTouchlineQueryConversion);
}

void DropQueryBatches() {
  WatchQueryState& q = WatchQueries();
  // The codes stay in the store, but without a pending count they are not sent, and the next fill
  // clears them.
  q.pendingBatches = 0;
  q.queriesAllowed = true;
}

bool OnWatchQueryTimer(uintptr_t id) {
  WatchQueryState& q = WatchQueries();
  if (id == kBusyRepeatTimer) {
    if (Watch().window) platform::KillTimer(Watch().window, kBusyRepeatTimer);
    // The same row again: the step adds one.
    --q.marketRow;
    NextMarketPicture();
    return true;
  }
  if (id != kReplyWaitTimer) return false;
  // Read before StopReplyWait, which sets `waiting` back to 0.
  const int run = q.waiting;
  StopReplyWait();
  if (run == 1) {
    HostLinkLog("market watch: no market picture reply in " + std::to_string(q.replyWait.count()) + " ms");
    // The run is ended before the message box opens, since the box handles window messages while
    // it is up and the state must be settled by then.
    EndMarketPictureRun();
    for (int i = 0; i < 3; ++i) platform::MessageBeep(0);
    platform::MessageBox(HostLink().mainWindow, "Query For Market Picture Failed", "!Host Error!",
                         platform::MB_OK | platform::MB_ICONSTOP);
  } else if (run == 2) {
    HostLinkLog("market watch: no auction market picture reply in " + std::to_string(q.replyWait.count()) + " ms");
    EndAuctionPictureRun();
    platform::MessageBeep(0);
    platform::MessageBox(HostLink().mainWindow, "Query For Auction Market Picture Failed", "!Host Error!",
                         platform::MB_OK | platform::MB_ICONSTOP);
  }
  return true;
}

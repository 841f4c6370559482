// What the market watch asks the host for its rows: the market picture of one
// scrip (2111) and the auction market picture of one auction scrip (2222),
// row by row over a page of the list (the page runs), and the two batched
// queries of up to 21 scrips, the market watch query (2201) and the touchline
// query (1101), which share one batch store.
//
// A page run is a one-at-a-time chain driven by the replies
// (watch_replies.h): RequestWatchMarketPicture sends a row's request, the
// reply handler calls NextMarketPicture. While a request is out the list is
// disabled and the host link's routing mark (touchlineMarketPicture /
// touchlineAuctionPicture) is 1, so the reply comes to this window.
//
// Where the chain would stall it ends instead:
// - a position past the last row has no scrip and is skipped, never read;
// - a busy host (status 1000) repeats the row after a one-shot timer, never a
//   sleep, at most `busyRepeats` times (KDP_WATCH_BUSY_REPEATS), then skips it;
// - a reply that never comes ends the run after KDP_WAIT_MARKET_PICTURE_MS
//   as a failed request does ("Query For Market Picture Failed").
//
// The batched queries are sent only by their own reply handlers while
// batches are pending, and nothing fills the first batch: they are built and
// tested, and reachable only from their replies.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"

inline constexpr int32_t kMarketPictureCode = 2111;
inline constexpr int32_t kAuctionMarketPictureCode = 2222;
inline constexpr int32_t kMarketWatchQueryCode = 2201;
inline constexpr int32_t kTouchlineQueryCode = 1101;
inline constexpr int kMarketPictureConversion = 30;
inline constexpr int kAuctionMarketPictureConversion = 91;
inline constexpr int kMarketWatchQueryConversion = 2201;
inline constexpr int kTouchlineQueryConversion = 29;

inline constexpr size_t kMarketPictureRequestLength = 16;
inline constexpr size_t kAuctionMarketPictureRequestLength = 16;
inline constexpr size_t kBatchQueryRequestLength = 94;
inline constexpr size_t kBatchCodes = 21;
inline constexpr size_t kBatchLimit = 10;

// The window's reply messages (the reply dispatcher's numbers).
inline constexpr uint32_t kMarketPictureReplyMessage = 5025;
inline constexpr uint32_t kAuctionMarketPictureReplyMessage = 4024;
inline constexpr uint32_t kMarketWatchQueryReplyMessage = 2141;
inline constexpr uint32_t kTouchlineQueryReplyMessage = 1147;

// The window's timers of the page runs.
inline constexpr uintptr_t kBusyRepeatTimer = 8071;   // one-shot: a busy row asked again
inline constexpr uintptr_t kReplyWaitTimer = 8072;    // one-shot: the bounded wait for a reply

using MarketPictureRequestBytes = std::array<uint8_t, kMarketPictureRequestLength>;
using AuctionMarketPictureRequestBytes = std::array<uint8_t, kAuctionMarketPictureRequestLength>;
using BatchQueryRequestBytes = std::array<uint8_t, kBatchQueryRequestLength>;

struct QueryBatch {
  uint16_t count = 0;
  std::array<int32_t, kBatchCodes> codes{};
};

// 2111: segment 1 for 'E', 3 for 'X', 2 for any other; purpose 0 the details window, 1 the common order entry.
MarketPictureRequestBytes EncodeMarketPictureRequest(int32_t scripCode, char segment, int32_t purpose = 0);
// 2222: 1 in the u16 at 4.
AuctionMarketPictureRequestBytes EncodeAuctionMarketPictureRequest(int32_t auctionScripCode);
// 2201 and 1101: the count, the sub-trader id shifted left by 16, 21 code slots.
BatchQueryRequestBytes EncodeBatchQuery(int32_t code, const QueryBatch& batch, uint16_t subTraderId);

// Other windows the replies refresh. Unset, a step does nothing (and names
// itself once in the log).
struct WatchQueryHooks {
  NamedHook<void(int32_t index)> refreshScripDetails{"WatchQueryHooks::refreshScripDetails"};
  NamedHook<void(int32_t index)> showOrderEntryBestRates{"WatchQueryHooks::showOrderEntryBestRates"};
  // The fast order entry when it shows the scrip, the derivative chain when it
  // shows its underlying (2127, refresh mark '1'), the details yield.
  NamedHook<void(int32_t index)> refreshOtherScripWindows{"WatchQueryHooks::refreshOtherScripWindows"};
  NamedHook<void(int32_t auctionIndex)> showAuctionDetails{"WatchQueryHooks::showAuctionDetails"};
};

struct WatchQueryState {
  // Market picture run: the row being requested and the end of the page (exclusive).
  int marketRow = 0;
  int marketEnd = 0;
  // Auction market picture run.
  int auctionRow = 0;
  int auctionEnd = 0;
  // The batch store of 2201 and 1101.
  std::array<QueryBatch, kBatchLimit> batches{};
  int pendingBatches = 0;
  bool queriesAllowed = true;
  // Status 1000 repeats of the row now asked.
  int busyRepeats = 0;
  int busyRepeatLimit = 5;
  std::chrono::milliseconds busyDelay{50};
  std::chrono::milliseconds replyWait{20'000};
  // Which run the reply wait timer watches: 0 none, 1 market, 2 auction.
  int waiting = 0;
  // Market picture runs ended so far (the log names each).
  int marketRunsEnded = 0;
  // The aggregation level of the last market picture (the scrip details caption shows it).
  int16_t aggregationLevel = 0;
  uint16_t subTraderId = 0;
  WatchQueryHooks hooks;
};

WatchQueryState& WatchQueries();
void ResetWatchQueries();
// The settings from the environment: KDP_WATCH_BUSY_REPEATS and KDP_WAIT_MARKET_PICTURE_MS.
void ReadWatchQuerySettings();

// Page runs.
int RequestWatchMarketPicture(int row);
int NextMarketPicture();
int RequestAuctionMarketPicture(int row);
int NextAuctionMarketPicture();
// Starts a run over list rows first..first+count-1 (clamped to the rows).
void StartMarketPictureRun(int first, int count);
void StartAuctionPictureRun(int first, int count);
// Ends a run as a failed request does: the mark cleared, the list enabled and focused.
void EndMarketPictureRun();
void EndAuctionPictureRun();

// Batched queries: fill the store from `firstRow` (when none is pending) and
// send the last pending batch.
void SendMarketWatchQuery(int firstRow);
void SendTouchlineQuery(int firstRow);
// Drops the pending batches and allows queries again.
void DropQueryBatches();

// The run timers (WM_TIMER of the window); true when the timer was one of them.
bool OnWatchQueryTimer(uintptr_t id);

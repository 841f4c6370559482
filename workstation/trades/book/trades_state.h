// Everything the trades subsystem keeps for the run: the trade book, the
// trades ticker store, one NetPositionEntry row per scrip, the parked trade
// confirmations, the traded net value, and what the subsystem needs of the
// window layer and of the other subsystems. The workstation reaches its one
// instance through Trades(); a test starts from a fresh one with ResetTrades().
//
// The book and the ticker store are made of fixed blocks of 1,000 records:
// a growth adds a block and never moves a record, so a reader holding only
// MutexToNetPosData (the client-wise rebuild) reads records below the count
// while the trade thread books. The count is atomic and moves only after its
// record is complete.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/block_store.h"
#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "protocol/trade_confirm.h"
#include "workstation/trades/book/trade_record.h"

inline constexpr int32_t kTradeBlockRecords = 1000;
inline constexpr int32_t kTickerBlockLines = 1000;
// The most blocks the book's table holds: two million trades a day.
inline constexpr size_t kMaxTradeBlocks = 2000;

inline constexpr std::string_view kTradesAllocationFailureText = "Trades Data : Memory Allocation Failure";
inline constexpr std::string_view kTradesExpansionFailureText = "Trades Data : Memory Expansion Failure";
inline constexpr std::string_view kTickerAllocationFailureText = "Trades Ticker Data : Memory Allocation Failure";
inline constexpr std::string_view kTickerExpansionFailureText = "Trades Ticker Data : Memory Expansion Failure";
inline constexpr std::string_view kTmpTradesAllocationFailureText = "Tmp Trades Data : Memory Allocation Failure";
inline constexpr std::string_view kTradeNotProcessedText = "One Trade could not be processed ";

// A store of fixed blocks: records keep their address for the whole run.
template <class Record, int32_t BlockSize>
using BlockStore = FixedBlockStore<Record, BlockSize, kMaxTradeBlocks>;

// The key IsTradeBooked answers by: scrip id text, trade number, side.
struct TradeKey {
  std::string scripId;
  uint32_t tradeNumber = 0;
  char side = ' ';
  bool operator==(const TradeKey&) const = default;
};
struct TradeKeyHash {
  size_t operator()(const TradeKey& key) const noexcept;
};

struct NetPositionEntry {
  double BuyValue = 0;   // rupees
  int32_t BuyQty = 0;
  double SellValue = 0;
  int32_t SellQty = 0;
  int16_t MarkerState = -1;
  int32_t Prices[3] = {0, 0, 0};  // reference last traded price and the bands around it
};

// The row as it was before the trade, for the scrip-wise window's totals.
struct NetPositionPreviousValues {
  double netValue = 0;
  double grossValue = 0;
  double buyValue = 0;
  double sellValue = 0;
};

// The traded net value per segment, in hundredths of a rupee. The limit
// checks read it without MutexToCalNV: each value is one atomic word.
struct TradedNetValue {
  std::atomic<double> equity{0};      // instrument kind 'E'
  std::atomic<double> currency{0};    // 'X'
  std::atomic<double> derivatives{0}; // every other kind
};

// What the trades subsystem needs of the window layer and of its neighbours.
// The defaults reach the host link's boxes, log and windows.
struct TradesServices {
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"TradesServices::showBox"};
  NamedHook<void(std::string_view line)> log{"TradesServices::log"};
  NamedHook<bool()> isAdministrator{"TradesServices::isAdministrator"};          // trader id 0 or 200
  NamedHook<bool()> loggedOn{"TradesServices::loggedOn"};                 // the log-on sequence has ended
  NamedHook<bool()> logonDownloadsDone{"TradesServices::logonDownloadsDone"};       // the start-of-day downloads have ended
  NamedHook<platform::Hwnd(std::string_view name)> findWindow{"TradesServices::findWindow"};  // a window by template name, 0 none
  NamedHook<platform::LResult(platform::Hwnd, uint32_t, platform::WParam, platform::LParam)> sendMessage{"TradesServices::sendMessage"};
  NamedHook<bool(platform::Hwnd, uint32_t, platform::WParam, platform::LParam)> postMessage{"TradesServices::postMessage"};
};
TradesServices PlatformTradesServices();

// What the windows of the trades subsystem and other subsystems do at the
// trades' hand-over points. Unset, a step does nothing.
struct TradesHooks {
  // The trades list (2998): an item at the top for a trade; emptied and refilled after a rebuild.
  NamedHook<void(int32_t tradeIndex)> insertTradeRow{"TradesHooks::insertTradeRow"};
  NamedHook<void()> refillTradeList{"TradesHooks::refillTradeList"};
  // The trades ticker strip: shown and redrawn for a new line.
  NamedHook<void()> refreshTickerStrip{"TradesHooks::refreshTickerStrip"};
  // Limits: the scrip-wise limit's used quantity (negative uses up) and the group-wise usage.
  NamedHook<void(int32_t scripCode, int32_t quantity, char side)> updateAvailableScripLimit{
      "TradesHooks::updateAvailableScripLimit"};
  NamedHook<void(int32_t scripCode, double value, char side)> updateGroupLimitUsage{
      "TradesHooks::updateGroupLimitUsage"};
  // The order entry windows' net position lines of a scrip.
  NamedHook<void(int32_t scripIndex)> showEntryNetPosition{"TradesHooks::showEntryNetPosition"};
  // The fast order entry's net position line, when the form is shown with this scrip.
  NamedHook<void(int32_t scripIndex)> showFastNetPosition{"TradesHooks::showFastNetPosition"};
  // The client-wise position stores: the client trade store grows with the book (1, or 0 when it could not);
  // a trade being booked goes to the client-wise rows and to the shown client's details rows.
  NamedHook<int()> expandClientTradeData{"TradesHooks::expandClientTradeData"};
  NamedHook<void(const TradeRecord& trade)> addTradeToClientPositions{"TradesHooks::addTradeToClientPositions"};
  // The net position details window's rows take a trade of its scrip being booked.
  NamedHook<void(const TradeRecord& trade)> addTradeToNpDetails{"TradesHooks::addTradeToNpDetails"};
  // The lending and borrowing window's "Net Position SLP" row of the scrip takes
  // every trade's quantity and value (rupees) on its side.
  NamedHook<void(int32_t scripIndex, char side, int32_t quantity, double value)> addTradeToSlpPosition{
      "TradesHooks::addTradeToSlpPosition"};
};

struct TradesState {
  TradesServices services = PlatformTradesServices();
  TradesHooks hooks;

  // ---- The trade book ----
  BlockStore<TradeRecord, kTradeBlockRecords> book;
  std::atomic<int32_t> tradeCount{0};
  std::atomic<int32_t> lastTradeIndex{-1};    // capacity - 1
  int32_t memoryLimitRecords = int32_t(kMaxTradeBlocks) * kTradeBlockRecords;  // tests lower it
  std::mutex keyMutex;
  std::unordered_map<TradeKey, int32_t, TradeKeyHash> bookedKeys;  // key -> records holding it
  int32_t shownTradeCount = 0;                // control 535 of the trades window
  std::string latestTradeTime;                // "%04d-%02d-%02d:%02d:%02d:%02d"
  int32_t nextSlipToPrint = 0;

  // ---- The trades ticker store ----
  BlockStore<TradeTickerLine, kTickerBlockLines> ticker;
  std::atomic<int32_t> tickerCount{0};
  int32_t tickerShownCount = 0;               // TradeTickerShownCount: lines the strip shows, up to 2
  int32_t tickerMemoryLimitLines = int32_t(kMaxTradeBlocks) * kTickerBlockLines;

  // ---- Net positions (scrip count + 1 rows) ----
  std::vector<NetPositionEntry> netPositions;
  // The rows' quantities have a lock of their own, for readers that cannot
  // take MutexToNetPosData (the limit engine reads them under its lock,
  // which comes after MutexToNetPosData): the trade thread changes them and
  // the rows are allocated or cleared under it. Nothing is locked while it
  // is held.
  std::mutex netPositionQtyMutex;
  NetPositionPreviousValues previousValues;

  // ---- Parked confirmations (under MutexToUnProcessTrd) ----
  std::vector<protocol::TradeConfirmMessage> unprocessed;
  size_t unprocessedLimit = 1'000'000;        // records the memory gives; tests lower it

  TradedNetValue netValue;

  // Every trade confirmation that could not be booked and was not parked, for the log and the tests.
  std::atomic<uint64_t> lostConfirmations{0};
};

TradesState& Trades();
void ResetTrades();

void TradesBox(std::string_view text, std::string_view caption, uint32_t type = 0, platform::Hwnd owner = 0);
void TradesLog(std::string_view line);

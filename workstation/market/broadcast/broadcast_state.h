// What the broadcast handlers keep for the run, in one struct: the broadcast
// type table and log, the exchange clock's offsets, the session, time and
// index state of ring 2, and the hooks to the windows of other subsystems
// that the handlers refresh. The workstation reaches its one instance through
// Broadcast(); a test starts from a fresh one with ResetBroadcast().
//
// The market session itself has one home, the session's (MarketSessionState()).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/market/broadcast/session_texts.h"

inline constexpr int kBroadcastTypeRows = 39;

#pragma pack(push, 1)
struct BroadcastTypeRow {
  char name[48];
  int32_t code;
  int32_t count;
};
#pragma pack(pop)
static_assert(sizeof(BroadcastTypeRow) == 56);
// The rows by the "type" each handler counts under.
using BroadcastTypeTable = std::array<BroadcastTypeRow, kBroadcastTypeRows>;

// Filled by a handler just before it asks for a line.
struct BroadcastLogBlock {
  int16_t Seq = 0;
  uint32_t Value1 = 0;
  uint32_t Value2 = 0;
  char Text[40] = {};
  char LineKind = ' ';
};

// The exchange clock's offset from the local clock, field by field (any sign).
struct ClockOffset {
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
};

// A time of day with milliseconds.
struct BroadcastTime {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Windows of other subsystems the handlers refresh. Unset: that window is not
// built in this version and nothing is refreshed.
struct BroadcastWindowHooks {
  // The time and sale capture of a traded scrip (index, code).
  NamedHook<void(int32_t index, int32_t code)> recordTimeAndSaleTrade{"BroadcastWindowHooks::recordTimeAndSaleTrade"};
  // The price alerts of a scrip after its touchline.
  NamedHook<void(int32_t index)> checkPriceAlert{"BroadcastWindowHooks::checkPriceAlert"};
  // The headline table and list (layout 0 for 1902, 1 for 2004); the record.
  NamedHook<void(const uint8_t* record, int layout)> addNewsHeadline{"BroadcastWindowHooks::addNewsHeadline"};
  // The order entry, fast order entry, scrip details and option chain windows
  // for an updated scrip: their refresh marks, buttons, titles and reference
  // price (code of the record, index, last traded price).
  NamedHook<void(int32_t code, int32_t index, int32_t lastTradedPrice)> refreshScripWindows{
      "BroadcastWindowHooks::refreshScripWindows"};
  // The scrip the scrip details window shows (-1: none or hidden).
  NamedHook<int32_t()> detailsScrip{"BroadcastWindowHooks::detailsScrip"};
  // A text into a control of the scrip details window (342 open, 343 close, 9124 yield).
  NamedHook<void(int control, std::string_view text)> setDetailsText{"BroadcastWindowHooks::setDetailsText"};
  // RefreshScripDetails of the window's scrip.
  NamedHook<void(int32_t index)> refreshScripDetails{"BroadcastWindowHooks::refreshScripDetails"};
  // The margin controls of the scrip help ('S') and order entry ('O') windows
  // after 2016.
  NamedHook<void()> showReceivedMargins{"BroadcastWindowHooks::showReceivedMargins"};
  // The index window's copy of a record (2113, 2114, 26024, 26025).
  NamedHook<void(uint32_t message, const uint8_t* store)> indexWindowRecord{"BroadcastWindowHooks::indexWindowRecord"};
  // Message 1145 (wParam the session) to the returned orders, returned
  // stop-loss orders and touchline windows.
  NamedHook<void(int32_t session, bool touchline)> sessionToOrderWindows{"BroadcastWindowHooks::sessionToOrderWindows"};
  // The captions of the four auction windows (offer entry, pending auction
  // offers, auction batch offer entry, auction reports download).
  NamedHook<void(const AuctionWindowCaptions& captions)> auctionCaptions{"BroadcastWindowHooks::auctionCaptions"};
  // The reference rate of the order entry's currency scrip (control 8020).
  // True when the window showed it (the rest of the record is then left).
  NamedHook<bool(int32_t scripCode, std::string_view text)> orderEntryReferenceRate{
      "BroadcastWindowHooks::orderEntryReferenceRate"};
};

struct BroadcastState {
  BroadcastWindowHooks hooks;

  // ---- Broadcast log and summary ----
  BroadcastTypeTable types{};
  BroadcastLogBlock block;
  bool loggingOn = false;    // BROADCASTLOG 'Y'
  std::FILE* log = nullptr;  // the current "BroadLogC..." file
  int logSequence = 0;
  std::filesystem::path installFolder;
  int tradingDay = 0, tradingMonth = 0, tradingYear = 0;  // four-digit year
  int lastRotationHour = 25;
  char nineReset = 'Y';
  // A box to show once the drain that asked for it has returned (a modal box
  // inside a handler would run the message loop over the ring in use).
  std::string deferredBoxText, deferredBoxCaption;

  // ---- Exchange clock ----
  // The local clock: the machine's clock at the exchange's offset from UTC
  // (ExchangeNow); a test sets its own.
  DefaultingHook<BroadcastTime()> localClock;  // empty: the exchange clock
  ClockOffset offset;
  bool timeSeen = false;
  BroadcastTime lastTime;
  std::array<int32_t, 10> samples{};
  int sampleCounter = 0;
  int32_t averageOffset = 0, previousAverage = 0;
  int64_t exchangeTimeTarget = 0;

  // ---- Index ----
  std::array<uint8_t, 2048> indexStore{};
  std::array<uint8_t, 2048> allIndicesStore{};
  int32_t latestIndexValue = 0;
  char latestIndexFlag = ' ';
  std::array<uint8_t, 16> indexBlock{};  // +0 short name (8), +8 value, +12..+14 hour, minute, second

  // ---- Sessions ----
  int32_t auctionSession = 0;
  int16_t scripLevelSession = 0;
  bool returnedNoticePending = false, returnedNoticeShown = false;
  platform::Hwnd returnedNoticeBox = 0;
  bool firstSession4 = true, firstSession5 = true;  // armed switches
  bool marginsReceived = false;
};

BroadcastState& Broadcast();
void ResetBroadcast();

// The equity market's current session (0..9): one home, the session's.
int32_t& MarketSessionState();

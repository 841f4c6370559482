// What the stop-loss subsystem keeps beside the table, in one struct reached
// through StopLossBook(): the two windows' handles, the rows of the stop-loss
// book (item data = record index) and of the returned book, the entry
// window's mode, sort and batch state, and the hooks through which the limit
// engine, the message screen, the pending-order book and the boxes take part.
// A test starts from a fresh one with ResetStopLossBook().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_record.h"

// Controls of the "Stoploss" window that other pieces address.
inline constexpr int kStopLossList = 9085;
inline constexpr int kStopLossMode = 9094;
inline constexpr int kStopLossKind = 9069;
inline constexpr int kStopLossSide = 9070;
inline constexpr int kStopLossScrip = 9071;
inline constexpr int kStopLossTotalQty = 9072;
inline constexpr int kStopLossRevealedQty = 9073;
inline constexpr int kStopLossTriggerRate = 9074;
inline constexpr int kStopLossLimitRate = 9075;
inline constexpr int kStopLossClientId = 9076;
inline constexpr int kStopLossMarketProtection = 9077;
inline constexpr int kStopLossClientType = 9078;
inline constexpr int kStopLossRetention = 9079;
inline constexpr int kStopLossSubmit = 9080;
inline constexpr int kStopLossStatus = 9081;
inline constexpr int kStopLossSelectAll = 9082;
inline constexpr int kStopLossAction = 9083;
inline constexpr int kStopLossApply = 9084;
inline constexpr int kStopLossRefresh = 9086;
inline constexpr int kStopLossSortClient = 9091;
inline constexpr int kStopLossSortScrip = 9092;
inline constexpr int kStopLossSortTime = 9093;
inline constexpr int kStopLossBulk = 9095;
inline constexpr int kStopLossAdd = 9096;
inline constexpr int kStopLossView = 9097;
inline constexpr int kStopLossViewGroup = 9337;
inline constexpr uint32_t kSaveStopLossOrdersCommand = 9089;
inline constexpr int kReturnedStopLossList = 8000;
inline constexpr int kStopLossToolbarButton = 1416;
inline constexpr int kReturnedStopLossToolbarButton = 1417;

// Window messages of the two windows.
inline constexpr uint32_t kStopLossDownloadMessage = 1959;
inline constexpr uint32_t kReturnedStopLossDownloadMessage = 1960;
inline constexpr uint32_t kStopLossTriggerWindowMessage = 1961;
inline constexpr uint32_t kEndOfDayStopLossReturnMessage = 2082;
inline constexpr uint32_t kMarketSessionMessage = 1145;
inline constexpr uint32_t kScripSuspensionMessage = 1131;
inline constexpr uint32_t kStopLossReturnedEntryMessage = 2122;
inline constexpr uint32_t kStopLoss3233EntryMessage = 2225;
inline constexpr uint32_t kStopLossDeletionStep = 4029;
inline constexpr uint32_t kStopLossUpdationStep = 4030;

// Order kinds of the kind box.
inline constexpr int kSlLimit = 0, kSlMarket = 1, kRLimit = 2, kRMarket = 3;

struct StopLossHooks {
  // The limit engine.
  NamedHook<int(const OrderLimitCheck& check)> checkOrderLimits{"StopLossHooks::checkOrderLimits"};
  NamedHook<void(int32_t scripCode, double value, char side)> updateGroupLimitUsage{
      "StopLossHooks::updateGroupLimitUsage"};
  NamedHook<int(int32_t scripIndex, int32_t quantity, char side)> applySpreadOrderLimits{
      "StopLossHooks::applySpreadOrderLimits"};
  NamedHook<double(int32_t scripIndex, int32_t quantity, int32_t rate)> exposureValue{"StopLossHooks::exposureValue"};
  // The booking of a returned order rebuilt and given back (booking slot 6).
  NamedHook<void(int32_t quantity, double rupees, int32_t scripIndex, int32_t recordIndex)> releaseReturnedBooking{
      "StopLossHooks::releaseReturnedBooking"};
  NamedHook<void()> recalculateLimits{"StopLossHooks::recalculateLimits"};
  NamedHook<void()> updateLimitCaptions{"StopLossHooks::updateLimitCaptions"};
  // The remaining gross buy and sell limits (rupees) of a segment letter 'E', 'X' or 'D'.
  NamedHook<void(char segment, double& buy, double& sell)> remainingGrossLimits{"StopLossHooks::remainingGrossLimits"};
  // The message screen copy of a message.
  NamedHook<void(int32_t kind, const void* message, int length)> forwardToMessageScreen{
      "StopLossHooks::forwardToMessageScreen"};
  // Message 1961 to the pending-order book (record index, the notice).
  NamedHook<void(int32_t index, const uint8_t* notice)> triggerToPendingOrders{"StopLossHooks::triggerToPendingOrders"};
  // A trade of the trade book carries this order id (its scrip this code or not in the master).
  NamedHook<bool(int32_t scripCode, int64_t orderId)> tradeCarriesOrder{"StopLossHooks::tradeCarriesOrder"};
  // The current market session (broadcast intake) and the log-ins of the segments.
  NamedHook<int()> marketSession{"StopLossHooks::marketSession"};
  NamedHook<bool(char segment)> loggedIn{"StopLossHooks::loggedIn"};
  NamedHook<int64_t()> locationId{"StopLossHooks::locationId"};
  // The order-entry "Market Protection" setting as its text.
  NamedHook<std::string()> marketProtectionText{"StopLossHooks::marketProtectionText"};
  // The short client list check (mode 7): 0 accepted, the resolved id in `resolved`.
  NamedHook<int(platform::Hwnd dialog, std::string_view client, std::string_view clientType, std::string& resolved)>
      checkShortClient{"StopLossHooks::checkShortClient"};
  // Market picture of a scrip (purpose 0) for Refresh.
  NamedHook<void(int32_t scripIndex)> requestMarketPicture{"StopLossHooks::requestMarketPicture"};
  // A box; the button pressed (IDYES, IDOK ...).
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t flags)> box{
      "StopLossHooks::box"};
  NamedHook<void(int times)> beep{"StopLossHooks::beep"};
  // The save-file dialog of file kind 32; empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"StopLossHooks::chooseSaveFile"};
  // Buy and sell colours of the colour settings, and the returned list's background.
  NamedHook<void(uint32_t& buy, uint32_t& sell, uint32_t& returnedBackground)> rowColours{"StopLossHooks::rowColours"};
  // Toolbar button `id` checked or not.
  NamedHook<void(int id, bool checked)> toolbarButton{"StopLossHooks::toolbarButton"};
};

struct StopLossBookState {
  StopLossHooks hooks;
  platform::Hwnd window = 0;          // NEWSTOPLOSS
  platform::Hwnd list = 0;            // its list 9085
  platform::Hwnd returnedWindow = 0;  // RETSLORDERS
  platform::Hwnd returnedList = 0;    // its list 8000
  platform::Hwnd replyPopup = 0;
  std::vector<int32_t> rows;          // the stop-loss book, in list order
  std::vector<uint8_t> listed;        // by record index: 1 while the record has a row in `rows`
  // While the window is hidden its list is left alone (a log-on download of
  // thousands of orders inserts nothing there); shown, it takes the rows once.
  bool listLive = false;
  bool listStale = false;
  std::vector<int32_t> returnedRows;  // the returned book, in arrival order (never shrinks)
  // The entry window.
  int mode = -1;       // 0 ADD, 1 MODIFY
  int kind = -1;       // kSlLimit ..
  int action = 0;      // 0 Delete, 1 SL-Market, 2 R-Market
  int sortColumn = -1; // -1 none: rows sort by time
  bool sortDescending = true;
  bool returnedSortAscending = true;
  std::string previousClientType = "CLIENT";
  // The batch of Apply.
  bool batch = false;
  int32_t batchSelected = 0;
  int32_t batchDeleted = 0;
  int32_t batchUpdated = 0;
  int32_t batchRecord = -1;
  int32_t rowsStillSelected = 0;
  // The new total of the record under modification (offset 36 of its request).
  int32_t newTotalQty = 0;
  int32_t currentSession = 0;
};

StopLossBookState& StopLossBook();
void ResetStopLossBook();

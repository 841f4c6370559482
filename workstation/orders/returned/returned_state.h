// What the returned orders book keeps for the run, in one struct reached
// through Returned(): the window's handles and filter flags, the listed rows,
// the unprocessed risk-reduction store, and the hooks through which the
// limits, the stop-loss window, the order entry window, the order log and the
// saves take part. A test starts from a fresh one with ResetReturned().
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "protocol/notices.h"
#include "workstation/orders/fields/short_client_list.h"
#include "workstation/orders/returned/returned_list.h"

// A risk-reduction order message: one entry of notice 1920 as the
// dispatcher hands it on (cleared bytes zero, client id trimmed).
using RrmOrderMessage = protocol::RrmEntry;

// The stored risk-reduction messages whose orders could not be handled yet.
struct UnprocessedRrmStore {
  std::vector<RrmOrderMessage> entries;  // entries.size() is the capacity
  int32_t count = 0;
  // The entries the memory gives; a growth past it fails (tests lower it).
  size_t memoryLimit = 1'000'000;
};

// What the book reaches outside the order table.
struct ReturnedHooks {
  // Limits (the booking of one order given back, the group limits, spreads).
  NamedHook<void(int32_t quantity, double price, int32_t scripIndex, int32_t orderIndex)> releaseOrderBooking{
      "ReturnedHooks::releaseOrderBooking"};
  NamedHook<void(int32_t scripCode, double value, char side)> updateGroupLimitUsage{
      "ReturnedHooks::updateGroupLimitUsage"};
  // 0 when the scrip is not a known spread.
  NamedHook<int(int32_t scripIndex, int32_t quantity, char side, int kind, char action)> applySpreadOrderLimits{
      "ReturnedHooks::applySpreadOrderLimits"};
  NamedHook<double(int32_t scripIndex, int32_t quantity, int32_t rate)> exposureValue{
      "ReturnedHooks::exposureValue"};
  NamedHook<void()> recalculateLimits{"ReturnedHooks::recalculateLimits"};
  NamedHook<void()> updateLimitCaptions{"ReturnedHooks::updateLimitCaptions"};
  // The returned-PCAS alert of the broadcast intake, armed.
  NamedHook<void()> armReturnedPcasAlert{"ReturnedHooks::armReturnedPcasAlert"};
  // The current market session code (before a change is taken).
  NamedHook<int()> marketSessionCode{"ReturnedHooks::marketSessionCode"};
  // Messages 2122 and 2225 to the stop-loss window (entry index, notice).
  NamedHook<void(uint32_t message, int entry, const uint8_t* notice)> sendToStopLoss{
      "ReturnedHooks::sendToStopLoss"};
  // The day's order log (events 23 and 24).
  NamedHook<void(int32_t orderIndex, int16_t event, uint16_t detail, std::string_view text)> appendOrderLog{
      "ReturnedHooks::appendOrderLog"};
  // The pending orders window: a row redrawn, its status line, its list focused,
  // the client filter re-checked, a row inserted at the top with a sort refresh.
  NamedHook<void(int32_t orderIndex)> redrawPendingRow{"ReturnedHooks::redrawPendingRow"};
  NamedHook<void(std::string_view text)> pendingStatus{"ReturnedHooks::pendingStatus"};
  NamedHook<void()> focusPendingList{"ReturnedHooks::focusPendingList"};
  NamedHook<void(int32_t orderIndex)> dropPendingRowOnClientFilter{"ReturnedHooks::dropPendingRowOnClientFilter"};
  // The order entry window's status line.
  NamedHook<void(std::string_view text)> orderEntryStatus{"ReturnedHooks::orderEntryStatus"};
  // Re-submission: the order entry window made ready for the order (reset,
  // shown in front, its scrip chosen, its fields from the order), then its
  // short client (207) and complete client (193) fields, and 207 enabled or not.
  NamedHook<void(int32_t orderIndex)> showOrderInOrderEntry{"ReturnedHooks::showOrderInOrderEntry"};
  NamedHook<void(std::string_view shortClient, std::string_view client, bool shortEnabled)> setOrderEntryClient{
      "ReturnedHooks::setOrderEntryClient"};
  NamedHook<bool()> fastOrderEntryMode{"ReturnedHooks::fastOrderEntryMode"};
  // The saves of the system menu (1887, 9470: currency flag; 9098, 9471; 9356 and the button).
  NamedHook<void(platform::Hwnd window, std::span<const int32_t> rows, int currency)> saveReturnedOrders{
      "ReturnedHooks::saveReturnedOrders"};
  NamedHook<int(platform::Hwnd window, std::span<const int32_t> rows, int currency)> saveReturnedOrdersCsv{
      "ReturnedHooks::saveReturnedOrdersCsv"};
  NamedHook<int(platform::Hwnd window, std::span<const int32_t> rows)> saveReturnedOrdersBatchCsv{
      "ReturnedHooks::saveReturnedOrdersBatchCsv"};
  // The main toolbar's returned orders button (1408): pressed and enabled.
  NamedHook<void(bool pressed)> toolbarButton{"ReturnedHooks::toolbarButton"};
  // The outside message screen (kind, record, length); empty while it is off.
  NamedHook<void(int32_t kind, const void* record, int length)> forwardToMessageScreen{"ReturnedHooks::forwardToMessageScreen"};
  // Mass cancellation (2277), call-auction return of scrips (2129).
  NamedHook<int(const uint8_t* notice, size_t length)> massCancellation{"ReturnedHooks::massCancellation"};
  NamedHook<int(const uint8_t* notice, size_t length)> returnOrdersOfScrips{"ReturnedHooks::returnOrdersOfScrips"};
};

struct ReturnedState {
  // The window's message boxes (a test answers them).
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"ReturnedState::showBox"};
  // Two beeps of a refused re-submission.
  NamedHook<void()> beep{"ReturnedState::beep"};
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  bool timeFilterOn = false;
  bool reasonFilterOn = false;
  bool filterApplied = false;  // the list frozen: new returns wait for "Show &All"
  bool sortAscending = true;
  int reasonChoice = 0;        // the reason combo's item (0 "-Select-")
  // The listed orders in list order.
  std::vector<int32_t> rows;
  // The "Pending Order" colours of the loaded colour profile.
  NamedHook<ReturnedRowColours()> colours{"ReturnedState::colours"};
  // The short client lists of the re-submission's client look-up.
  NamedHook<const ShortClientLists*()> shortClients{"ReturnedState::shortClients"};
  // The RRM-notice flag and the reply flag of the host link (1920 and replies).
  NamedHook<bool()> rrmNoticeSinceRequest{"ReturnedState::rrmNoticeSinceRequest"};
  UnprocessedRrmStore rrmStore;
  ReturnedHooks hooks;
};

ReturnedState& Returned();
void ResetReturned();

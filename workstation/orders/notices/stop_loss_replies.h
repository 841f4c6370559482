// What reaches the pending orders window about stop-loss orders: the replies
// to stop-loss entries, modifications and cancellations (actions 40 to 45 of
// the 1025 request, message 1133) and the trigger notice (message 1961) that
// turns a stop-loss order into a pending order of type 'P'.
//
// The stop-loss table and the stop-loss window ("NEWSTOPLOSS") belong to the
// stop-loss subsystem (workstation/orderkinds/stoploss), which sets the seams
// of StopLossSeams. The order index of these replies indexes the stop-loss
// table, and is checked against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "protocol/order_reply.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_record.h"

inline constexpr uint32_t kStopLossTriggerMessage = 1961;
inline constexpr size_t kStopLossTriggerSize = 68;

struct StopLossSeams {
  std::vector<StopLossRecord>* table = nullptr;  // the stop-loss table
  StopLossRecord savedCopy;                      // kept before a modification is sent
  int32_t keptQuantity = 0;                      // the stop-loss window's quantity of the record under modification
  bool multipleMode = false;
  // The stop-loss window.
  NamedHook<void(std::string_view text)> status{"StopLossSeams::status"};  // control 9081
  NamedHook<void()> enableButtons{"StopLossSeams::enableButtons"};
  NamedHook<void()> focus{"StopLossSeams::focus"};                          // control 9070
  NamedHook<void(int32_t index)> addItem{"StopLossSeams::addItem"}, updateItem{"StopLossSeams::updateItem"}, removeItem{"StopLossSeams::removeItem"}, clearRecord{"StopLossSeams::clearRecord"};
  NamedHook<void()> clearFields{"StopLossSeams::clearFields"}, resetEntry{"StopLossSeams::resetEntry"}, setTitle{"StopLossSeams::setTitle"}, restoreEntryControls{"StopLossSeams::restoreEntryControls"};
  NamedHook<void(uint32_t message, int wParam)> multipleStep{"StopLossSeams::multipleStep"};  // 4030 modifications, 4029 deletions
  NamedHook<bool(int32_t scripCode, int64_t orderId)> orderIdExists{"StopLossSeams::orderIdExists"};
  NamedHook<void(int32_t scripIndex, int32_t index, int slot)> releaseLimits{"StopLossSeams::releaseLimits"};
  NamedHook<void(std::string_view text)> errorBox{"StopLossSeams::errorBox"};
  NamedHook<void(int32_t index, int event, int error, std::string_view text)> log{"StopLossSeams::log"};
  NamedHook<void()> beep{"StopLossSeams::beep"};
};
StopLossSeams& StopLoss();
void ResetStopLoss();

// A 1133 of actions 40 to 45 (wParam 1130 reply, 1174 failed request; `slot` its request slot).
// False when the action is not a stop-loss one or the index is outside the stop-loss table.
bool HandleStopLossReply(const protocol::OrderReply& reply, bool failed, int slot);
// Message 1961: the trigger of the stop-loss record `index`; the new order's index or -1.
int32_t HandleStopLossTrigger(int32_t index, const uint8_t* notice, size_t size);

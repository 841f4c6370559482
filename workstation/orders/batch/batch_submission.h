// One row of the batch order window sent as an order: the price
// reasonability question, the rate of a market order with protection from
// the touchline, the limit checks, the order record (origin 48) and its
// request (odd lot 98, block deal 71, every other type the 1025 add). A row
// that is not sent is reported to the batch window as message 1150 (0, 0),
// and the window goes on with its next row.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/market/market_boxes.h"
#include "workstation/orders/batch/batch_order_row.h"

inline constexpr uint32_t kBatchRowNotSentMessage = 1150;
inline constexpr int kBatchStatusControl = 388;

struct BatchSubmitState {
  MessageBoxFunction showBox = ShowPlatformMessageBox;
  // Enables (1) or disables (0) the batch window's action buttons.
  NamedHook<void(int flag)> enableBatchLoadControls{"BatchSubmitHooks::enableBatchLoadControls"};
  platform::Hwnd batchWindow = 0;  // of the row being submitted
  int32_t rowNumber = -1;
  // The row as the submission left it (its remarks written): the row
  // travels by value, so the batch window reads what was written here.
  BatchOrderRow lastRow{};
};

BatchSubmitState& BatchSubmit();
void ResetBatchSubmit();

// 1 sent, 0 not sent.
int SubmitBatchOrder(platform::Hwnd batchWindow, BatchOrderRow row);
// The row's remarks, at most 44 characters.
void WriteBatchRowStatus(BatchOrderRow& row, std::string_view text);
// The reason a check refused the row being submitted (`rowNumber`) with,
// into the row as the submission leaves it (lastRow).
void SetBatchRowReason(int32_t rowNumber, std::string_view reason);

inline constexpr std::string_view kRateExceedsCircuitText = "Rate exceeds circuit limit";
inline constexpr std::string_view kBatchOpenBestFiveText = "Open Best 5 window & Resubmit";

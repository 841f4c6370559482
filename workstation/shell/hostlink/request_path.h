// The one way a request reaches the host: SendHostRequest puts it into a free
// RequestSlot and wakes Zelm; the slot stays busy until the reply dispatcher
// frees it, so the five slots bound the requests in flight. Beside it, the
// copies of requests, replies and alerts to the outside common message screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "ipc/message_screen.h"
#include "ipc/request_slots.h"
#include "platform/kernel/message.h"

// The requesting window's status line, where a refused request says why.
inline constexpr int kRequestStatusControl = 77;
inline constexpr std::string_view kDataTooLargeText = "Data Too Large To Fit In SHM";
inline constexpr std::string_view kFailedToPutText = "Failed To Put in SHM";
inline constexpr std::string_view kNoFreeSessionsText = "No Free Sessions";

// Queues `message` (its first four bytes its TransactionCode, `length` bytes
// in all, at most 1,014) and posts AM_SEND_REQUEST to Zelm. Returns the slot
// taken (0 to 4), or -1 after the failure text in control 77 of `dialog` and
// a beep. May run on any thread (the square-off batch sends beside the main thread).
int SendHostRequest(const void* message, int length, int conversionKind, platform::Hwnd dialog);

// The first free slot 0 to 4, else -1, remembered as the last request slot.
// The caller holds request_semaphore, so the test and the marking that
// follows are one hold.
int FindFreeRequestSlot(ipc::RequestMapping* view);
// Sets the slot free again (other slot numbers are ignored).
void FreeRequestSlot(int slot);
// The byte-order hook for the message behind its code: changes nothing.
int ConvertRequestToHost(uint8_t* body, int length, int conversionKind);

// What the cancel sender reads of a row of the order table or of the stop-loss table.
struct CancelRowFields {
  int32_t scripCode = 0;
  char kindLetter = 'L';  // 'O' odd lot, 'P' triggered, 'K' block deal, other
  char side = 'B';
  int64_t exchangeOrderId = 0;
};
// Builds the 20-byte cancel request of a row (table kind 12 order table, 67
// stop-loss table) and queues it with the table kind as conversion kind.
// 1 queued (the slot in *slot), -1 when SendHostRequest refused, 0 for
// another table kind. The caller moves its staged records to the slot.
int SendOrderCancelRequest(int32_t tableKind, uint32_t rowIndex, const CancelRowFields& row, uint16_t subTraderId,
                           platform::Hwnd dialog, int* slot = nullptr);

// The three arrival flags every successful request clears.
void ClearArrivalFlags();

// Copies a message into a free message-screen slot and tells the screen.
// At most 1,402 message bytes fit a slot: a longer message is cut there and
// the cut is logged. Returns the slot (0 to 999) or -1 (after a beep).
int CopyToMessageScreen(int kind, const void* data, std::string_view text, int length, int textFlag);
// The first slot whose in-use word is 0, zeroed; -1 when all are taken.
// The caller holds CMW_semaphore.
int FindFreeCmwSlot(ipc::CmwMapping* view);
// What every reply and unsolicited-message handler calls first: the first
// copy after a reply is of kind 2, others of kind 3 (4026, 4027 and 1143 only
// as a first copy). Returns 1.
int ForwardReplyToMessageScreen(int32_t code, const void* message, int length);

// Submitting the selected orders of the batch one at a time, in list order:
// each progress notice (AM_BATCH_PROGRESS) books the outcome of the order in
// flight and sends the next. Batch orders use request slots 0 to 3 only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/orders/batch/batch_order_row.h"

inline constexpr uint32_t kProgressNotSent = 0, kProgressAccepted = 1, kProgressRejected = 2;
inline constexpr uint32_t kProgressResend = 1000, kProgressResendToo = 1001, kProgressFailed = 1174;
inline constexpr int kBatchRequestSlots = 4;

struct BatchRunHooks {
  // Sends one record as an order: 1 sent, 0 not (its notice follows).
  NamedHook<int(platform::Hwnd window, BatchOrderRecord record)> submit{"BatchRunHooks::submit"};
  // The request slot the last order went out in.
  NamedHook<int()> lastSlot{"BatchRunHooks::lastSlot"};
  // The status byte of a request slot ('F' free); tested under the request semaphore.
  NamedHook<char(int slot)> slotStatus{"BatchRunHooks::slotStatus"};
  // The slot whose reply is being handled.
  NamedHook<int()> answeredSlot{"BatchRunHooks::answeredSlot"};
  // The remarks the order path wrote into its copy of the record.
  NamedHook<std::string()> submittedRemarks{"BatchRunHooks::submittedRemarks"};
};

struct BatchRunState {
  BatchRunHooks hooks;
  int sent = 0, accepted = 0, other = 0, selectedAtStart = 0;
  int32_t current = -1;
  bool stopRequested = false, running = false, resend = false;
  bool inProgress = false;       // from Submit to the end of the run
  bool removalWaiting = false;   // a confirmed stop waits for the answer in flight
  std::array<int32_t, 5> recordBySlot{-1, -1, -1, -1, -1};
};

BatchRunState& BatchRun();
void ResetBatchRun();

// The Submit command; `resume` keeps the counters (a declined stop).
void SubmitBatchOrders(bool resume);
// The Stop command.
void StopBatchOrders();
// AM_BATCH_PROGRESS.
void HandleBatchProgress(platform::WParam outcome, platform::LParam position);

// The first of request slots 0 to 3 that is free, else -1 (not reserved).
int FindFreeBatchRequestSlot();
// The record of the reply being handled: deselected and marked accepted. 1.
int MarkBatchOrderAccepted(int unused);
// At most 44 characters of `text` into the remarks of the record of the reply being handled.
void SetBatchOrderReplyText(std::string_view text);
// Accepted orders leave the list; the table is compacted.
void RemoveAcceptedBatchOrders();
// The record of the reply being handled (checked against the table), or -1.
int32_t AnsweredBatchRecord();

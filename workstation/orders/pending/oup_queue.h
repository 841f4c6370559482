// The order-under-process queue: the orders the host answered with error
// 286 ("under process") while the pending window changed or deleted them.
// Each waits for the trader's answer in the "Message" prompt (Retry or
// Cancel); when a deletion batch has been sent, the deletions chosen for
// Retry are sent again, one per reply.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/named_hook.h"

inline constexpr char kOupWaiting = 0;
inline constexpr char kOupRetry = 'R';
inline constexpr char kOupCancelled = 'C';
inline constexpr char kOupDone = 'D';
inline constexpr char kOupModeDelete = 'D';
inline constexpr char kOupModeModify = 'U';
inline constexpr int kOupBlockEntries = 1000;

struct OupEntry {
  int32_t orderIndex = -1;  // -1 free
  char status = kOupWaiting;
};

// What the queue does outside itself.
struct OupActions {
  // The prompt for an entry (its index; mode 'U': 0).
  NamedHook<void(int entry)> showPrompt{"OupActions::showPrompt"};
  // Re-sends one deletion: 1 sent, 0 refused by the limit check (ends the
  // pass), -1 not queued (no free slot: the entry stays for the next pass).
  NamedHook<int(int32_t orderIndex)> resendDelete{"OupActions::resendDelete"};
  // Re-sends the modification of the order under modification.
  NamedHook<void()> resendModify{"OupActions::resendModify"};
  // The pending window's buttons: 0 all off, 1 all on, 2 only the list.
  NamedHook<void(int mode)> enableButtons{"OupActions::enableButtons"};
  // The queue's memory failed: the box with its text, caption "Error".
  NamedHook<void(std::string_view text)> memoryFailed{"OupActions::memoryFailed"};
};

struct OupQueue {
  // Empty until AllocOupQueue; then highest + 1 entries.
  std::vector<OupEntry> entries;
  int highest = -1;
  int count = 0;
  int current = 0;
  int done = 0;
  char mode = 0;
  bool batchFinished = false;
  // Mode 'U': the order the host answered 286 for; Retry re-sends this one,
  // whatever row the list shows focused (-1 none).
  int32_t modifyOrder = -1;
  // The entries beyond `highest` a test lowers to force a failed growth.
  int memoryLimitEntries = 1 << 24;
  OupActions actions;

  // The first block: 1000 entries free, the counters and the mode 0. False
  // after the box "OUP - Memory Allocation Failure".
  bool AllocOupQueue();
  // Adds a block: highest grows by 999, the block holds highest + 1 entries.
  // False after the box "OUP - Memory Expansion Failure" (the queue unchanged).
  bool GrowOupQueue();
  // Entries from..to-1 free (order index -1, status 0).
  void InitOupEntries(int from, int to);
  // The block released (the prompt's end): nothing can be queued until the next AllocOupQueue.
  void FreeOupQueue();
  // A deletion refused with 286: mode 'D', appended with status 0 and the
  // prompt shown when it is the first or its predecessor was answered.
  // False when the queue could not grow (the order is not queued). A queue
  // not yet allocated takes its first block here.
  bool AppendDelete(int32_t orderIndex);
  // A modification of `orderIndex` refused with 286: mode 'U', the order
  // kept for the answer, and the prompt.
  void BeginModify(int32_t orderIndex);
  // The trader's answer to the current entry's prompt (mode 'D'): 'R', 'C' or 0.
  void Answer(char status);
  // Mode 'U': Retry re-sends, anything else gives the buttons back.
  void AnswerModify(bool retry);
  void NextOupPrompt();
  void ResendOupDeletes();
  void ResendOupModify();
  // The batch sent or aborted: flag set; with entries queued, the list only and the re-sending.
  void FinishBatch();
  bool Empty() const { return count == 0; }
  void Clear();
};

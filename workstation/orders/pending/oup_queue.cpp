/*
 * Runs the queue of orders that wait for the trader's answer. AppendDelete adds an entry, Answer
 * stores the reply, and NextOupPrompt moves to the first entry still waiting. FinishBatch starts
 * ResendOupDeletes; a deletion that is sent ends the pass, and the next FinishBatch starts
 * another, until done reaches count and the queue is cleared. A modification is kept in mode and
 * modifyOrder, outside the entries.
 */
#include "workstation/orders/pending/oup_queue.h"

#include <algorithm>
#include <new>

namespace {
void Call(const std::function<void(int)>& f, int v) {
  if (f) f(v);
}
}  // namespace

void OupQueue::InitOupEntries(int from, int to) {
  for (int i = std::max(from, 0); i < to && size_t(i) < entries.size(); ++i) entries[size_t(i)] = {};
}

bool OupQueue::AllocOupQueue() {
  if (kOupBlockEntries > memoryLimitEntries) {
    if (actions.memoryFailed) actions.memoryFailed("OUP - Memory Allocation Failure");
    return false;
  }
  try {
    entries.assign(size_t(kOupBlockEntries), OupEntry{});
  } catch (const std::bad_alloc&) {
    entries.clear();
    // With highest at -1 the next AppendDelete tries to allocate again.
    highest = -1;
    if (actions.memoryFailed) actions.memoryFailed("OUP - Memory Allocation Failure");
    return false;
  }
  highest = kOupBlockEntries - 1;
  InitOupEntries(0, kOupBlockEntries);
  count = current = done = 0;
  mode = 0;
  modifyOrder = -1;
  batchFinished = false;
  return true;
}

bool OupQueue::GrowOupQueue() {
  // The first growth takes highest from 999 to 1998, which makes 1999 entries.
  const int newHighest = highest + 999;
  if (newHighest + 1 > memoryLimitEntries) {
    if (actions.memoryFailed) actions.memoryFailed("OUP - Memory Expansion Failure");
    return false;
  }
  const int oldHighest = highest;
  try {
    entries.resize(size_t(newHighest) + 1);
  } catch (const std::bad_alloc&) {
    // The queue keeps its entries; the order is not queued.
    if (actions.memoryFailed) actions.memoryFailed("OUP - Memory Expansion Failure");
    return false;
  }
  highest = newHighest;
  InitOupEntries(oldHighest + 1, newHighest + 1);
  return true;
}

void OupQueue::FreeOupQueue() {
  Clear();
  entries.clear();
  entries.shrink_to_fit();
  highest = -1;
}

bool OupQueue::AppendDelete(int32_t orderIndex) {
  if (highest < 0 && !AllocOupQueue()) return false;
  mode = kOupModeDelete;
  if (count > highest && !GrowOupQueue()) return false;
  entries[size_t(count)] = {orderIndex, kOupWaiting};
  // If the entry before still waits, no prompt is shown now: answering that one leads
  // NextOupPrompt to this one.
  const bool prompt = count == 0 || entries[size_t(count) - 1].status != kOupWaiting;
  ++count;
  if (prompt) Call(actions.showPrompt, count - 1);
  return true;
}

void OupQueue::BeginModify(int32_t orderIndex) {
  mode = kOupModeModify;
  modifyOrder = orderIndex;
  Call(actions.showPrompt, 0);
}

void OupQueue::Answer(char status) {
  if (current >= 0 && current < count) entries[size_t(current)].status = status;
  NextOupPrompt();
}

void OupQueue::AnswerModify(bool retry) {
  if (retry) {
    NextOupPrompt();
  } else {
    mode = 0;
    modifyOrder = -1;
    Call(actions.enableButtons, 1);
  }
}

void OupQueue::NextOupPrompt() {
  for (int i = 0; i < count; ++i) {
    if (entries[size_t(i)].status == kOupWaiting) {
      current = i;
      Call(actions.showPrompt, i);
      if (mode == kOupModeDelete && batchFinished) ResendOupDeletes();
      return;
    }
  }
  if (mode == kOupModeModify) ResendOupModify();
  else if (mode == kOupModeDelete && batchFinished) ResendOupDeletes();
}

// Example with answers C, R, R: the first pass marks entry 0 done, sends entry 1 and stops with
// done 2 of 3. The pass after the next FinishBatch sends entry 2, done reaches 3 and the queue is
// cleared.
void OupQueue::ResendOupDeletes() {
  Call(actions.enableButtons, 0);
  for (int i = 0; i < count; ++i) {
    OupEntry& e = entries[size_t(i)];
    if (e.status == kOupCancelled) {
      e.status = kOupDone;
      ++done;
    } else if (e.status == kOupRetry) {
      const int sent = actions.resendDelete ? actions.resendDelete(e.orderIndex) : -1;
      // Both failures leave the status at R, so a later pass tries the entry again.
      if (sent == 0) break;
      if (sent < 0) continue;
      e.status = kOupDone;
      ++done;
      // Until FinishBatch sets this again, answers to prompts start no further pass.
      batchFinished = false;
      break;
    }
  }
  if (done != count) {
    Call(actions.enableButtons, 2);
    return;
  }
  Clear();
  Call(actions.enableButtons, 1);
}

void OupQueue::ResendOupModify() {
  // The hook runs first, while modifyOrder still names the order to send.
  if (actions.resendModify) actions.resendModify();
  mode = 0;
  modifyOrder = -1;
}

void OupQueue::FinishBatch() {
  batchFinished = true;
  if (count > 0) {
    Call(actions.enableButtons, 2);
    ResendOupDeletes();
  }
}

void OupQueue::Clear() {
  // Must run before count is zeroed, since it frees just the used entries; the block itself stays
  // allocated.
  InitOupEntries(0, count);
  count = current = done = 0;
  mode = 0;
  modifyOrder = -1;
  batchFinished = false;
}

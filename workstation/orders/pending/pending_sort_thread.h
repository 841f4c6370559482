// The worker that keeps the pending list sorted while orders arrive. The
// window coalesces a burst of inserts (one timer per burst), hands the rows'
// keys to the worker through a mailbox and posts it AM_PENDSORT_REFRESH; the
// worker sorts off the window thread and posts the window the sorted order
// (kPendingSortDone), which the window applies when its rows still are the
// ones sorted. The worker only ever posts to the window, so it never waits
// on the window thread; it ends on AM_PENDSORT_QUIT and is joined with a
// bounded wait, never terminated.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/message.h"
#include "workstation/orders/book/order_record.h"
#include "workstation/orders/pending/pending_cells.h"

// To the window: the sorted order waits in the mailbox.
inline constexpr uint32_t kPendingSortDone = 25028;

struct PendingSortKey {
  OrderRecord order;
  int32_t code = 0;
  char segment = 'E';
  bool known = false;
  char id[41] = {};
  int32_t index = -1;
};

struct PendingSortJob {
  std::vector<PendingSortKey> rows;
  int column = -1;
  bool descending = false;
  bool force = false;  // sort even when the row count is the one sorted last
  uint64_t generation = 0;
};

struct PendingSortResult {
  bool sorted = false;  // false: the count was unchanged, only a repaint is due
  std::vector<int32_t> order;
  uint64_t generation = 0;
};

// Starts the worker for `window` unless it runs. False when no thread could be had.
bool StartPendingSortThread(platform::Hwnd window);
bool PendingSortThreadRunning();
platform::ThreadId PendingSortThreadId();
// AM_PENDSORT_QUIT, the run flag cleared, AM_PENDSORT_QUIT again, then a bounded join.
// True when the worker ended (or none ran).
bool StopPendingSortThread();

// Replaces the job waiting in the mailbox and posts AM_PENDSORT_REFRESH. False when no worker runs.
bool PostPendingSortJob(std::unique_ptr<PendingSortJob> job);
// AM_PENDSORT_RESYNC: the worker takes `count` as the count sorted last.
void PostPendingSortResync(int count);
// The result the worker left (null when none).
std::unique_ptr<PendingSortResult> TakePendingSortResult();

// The sort itself (the worker's, also used when no worker runs).
std::vector<int32_t> SortPendingKeys(std::vector<PendingSortKey>& rows, int column, bool descending);

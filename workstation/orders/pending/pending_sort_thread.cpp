/*
 * Sorts the pending rows' keys on one worker thread and hands back the order as a list of order
 * indexes. The window side stores a job in the mailbox and then posts a message; the worker takes
 * the job, sorts it when needed, leaves a result and posts kPendingSortDone, after which the
 * window takes the result. The mailbox has one place each way, so newer content replaces older.
 * The worker must be started before a job is posted, and since the Worker record has no lock, the
 * functions that use it belong on one thread.
 */
#include "workstation/orders/pending/pending_sort_thread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

#include "ipc/private_messages.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "workstation/orders/pending/pending_sort.h"

using namespace platform;

namespace {

constexpr auto kJoinLimit = std::chrono::seconds(5);

// What the window and the worker hand each other; each swap is a short lock.
struct Mailbox {
  std::mutex lock;
  std::unique_ptr<PendingSortJob> job;
  std::unique_ptr<PendingSortResult> result;
};

struct Worker {
  Thread thread;
  std::shared_ptr<Mailbox> mailbox;
  // The thread body holds its own references to the mailbox and this flag, so both outlive a
  // worker that misses the join limit.
  std::shared_ptr<std::atomic<bool>> run;
};

Worker& TheWorker() {
  static Worker w;
  return w;
}

PendingCellScrip SortKeyScrip(const PendingSortKey& k) {
  PendingCellScrip s;
  s.known = k.known;
  s.code = k.code;
  s.segment = k.segment;
  // The id is a view into `k`, so the key has to outlive the returned scrip.
  s.id = std::string_view(k.id, strnlen(k.id, sizeof k.id));
  return s;
}

void SortThreadBody(Hwnd window, std::shared_ptr<Mailbox> mailbox, std::shared_ptr<std::atomic<bool>> run) {
  ThreadQueue& queue = ThreadQueue::Current();
  const MessageFilter filter{0, ipc::AM_PENDSORT_REFRESH, ipc::AM_PENDSORT_QUIT};
  size_t lastCount = 0;
  Message m;
  while (*run) {
    if (!queue.Get(m, filter)) break;
    if (!*run || m.message == ipc::AM_PENDSORT_QUIT) break;
    if (m.message == ipc::AM_PENDSORT_RESYNC) {
      lastCount = size_t(m.wParam);
      continue;
    }
    std::unique_ptr<PendingSortJob> job;
    {
      std::lock_guard<std::mutex> hold(mailbox->lock);
      job = std::move(mailbox->job);
    }
    if (!job) continue;  // a later refresh took it already
    auto result = std::make_unique<PendingSortResult>();
    result->generation = job->generation;
    // With 120 rows sorted last, an unforced job of 120 is answered as unsorted and one of 121 is
    // sorted.
    if (job->force || job->rows.size() != lastCount) {
      result->order = SortPendingKeys(job->rows, job->column, job->descending);
      result->sorted = true;
      lastCount = job->rows.size();
    }
    {
      std::lock_guard<std::mutex> hold(mailbox->lock);
      mailbox->result = std::move(result);
    }
    // Posted only once the result is in the mailbox, so the message cannot overtake it.
    PostMessage(window, kPendingSortDone, 0, 0);
  }
  *run = false;
}

}  // namespace

std::vector<int32_t> SortPendingKeys(std::vector<PendingSortKey>& rows, int column, bool descending) {
  std::vector<const PendingSortKey*> keyed;
  keyed.reserve(rows.size());
  for (const PendingSortKey& k : rows) keyed.push_back(&k);
  // Pointers are sorted because each key holds a whole order record; the stable sort leaves orders
  // that compare equal in their present sequence.
  std::stable_sort(keyed.begin(), keyed.end(), [column, descending](const PendingSortKey* a, const PendingSortKey* b) {
    return ComparePendingOrders(a->order, SortKeyScrip(*a), b->order, SortKeyScrip(*b), column, descending) < 0;
  });
  std::vector<int32_t> order;
  order.reserve(keyed.size());
  for (const PendingSortKey* k : keyed) order.push_back(k->index);
  return order;
}

bool StartPendingSortThread(Hwnd window) {
  Worker& w = TheWorker();
  if (PendingSortThreadRunning()) return true;
  w.mailbox = std::make_shared<Mailbox>();
  // The flag is true before the thread starts; otherwise the body's loop would end at once.
  w.run = std::make_shared<std::atomic<bool>>(true);
  w.thread = Thread::Start("PendingSort", [window, mailbox = w.mailbox, run = w.run] {
    SortThreadBody(window, mailbox, run);
  });
  if (!w.thread.IsStarted()) {
    Diagnostic("cannot start the pending-list sort thread: %s", w.thread.Error().Text().c_str());
    w.run.reset();
    return false;
  }
  return true;
}

bool PendingSortThreadRunning() {
  const Worker& w = TheWorker();
  return w.thread.IsStarted() && !w.thread.Finished() && w.run && *w.run;
}

ThreadId PendingSortThreadId() { return TheWorker().thread.IsStarted() ? TheWorker().thread.Id() : 0; }

bool StopPendingSortThread() {
  Worker& w = TheWorker();
  if (!w.thread.IsStarted()) return true;
  const ThreadId id = w.thread.Id();
  // A worker waiting in Get looks at the run flag only after a message arrives, so clearing the
  // flag alone would not wake it.
  PostThreadMessage(id, ipc::AM_PENDSORT_QUIT, 0, 0);
  if (w.run) *w.run = false;
  PostThreadMessage(id, ipc::AM_PENDSORT_QUIT, 0, 0);
  const bool ended = w.thread.Join(kJoinLimit);
  if (!ended) Diagnostic("the pending-list sort thread did not end in time; left to end with the process");
  w.thread = Thread();
  w.mailbox.reset();
  w.run.reset();
  return ended;
}

bool PostPendingSortJob(std::unique_ptr<PendingSortJob> job) {
  Worker& w = TheWorker();
  if (!PendingSortThreadRunning() || !w.mailbox) return false;
  {
    std::lock_guard<std::mutex> hold(w.mailbox->lock);
    w.mailbox->job = std::move(job);
  }
  return PostThreadMessage(w.thread.Id(), ipc::AM_PENDSORT_REFRESH, 0, 0);
}

void PostPendingSortResync(int count) {
  Worker& w = TheWorker();
  if (PendingSortThreadRunning()) PostThreadMessage(w.thread.Id(), ipc::AM_PENDSORT_RESYNC, WParam(count), 0);
}

std::unique_ptr<PendingSortResult> TakePendingSortResult() {
  Worker& w = TheWorker();
  if (!w.mailbox) return nullptr;
  std::lock_guard<std::mutex> hold(w.mailbox->lock);
  return std::move(w.mailbox->result);
}

#include "workstation/shell/hostlink/ums_threads.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "ipc/private_messages.h"
#include "platform/kernel/shared_word.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"
#include "protocol/transaction_codes.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/shared_objects.h"

namespace {

using platform::GuardFailure;
using platform::GuardTexts;
using platform::SemaphoreGuard;

// A full queue entry holds the collector back in these steps.
platform::Duration QueueFullStep() {
  return platform::ConfiguredWait("UMS_QUEUE_FULL", platform::milliseconds(200));
}

void ShowGuardFailure(const GuardFailure& failure) { HostLinkBox(failure.text, failure.caption); }

const GuardTexts kUmsHeaderTexts{"USHMQ", "UMS Header (USHMQ) Semaphore Wait error",
                                 "UMS Header (USHMQ) Semaphore Release error"};
const GuardTexts kUmsTexts{"USHMQ", "UMS Semaphore (USHMQ) Wait error", "UMS Semaphore (USHMQ) Release error"};
const GuardTexts kTuqHeaderTexts{"TUQ", "Trade UMS Header (TUQ) Semaphore Wait error",
                                 "Trade UMS Header (TUQ)Semaphore Release error"};
const GuardTexts kOuqTexts{"OUQ", "Other UMS Semaphore (OUQ) Wait Error !!", "Other UMS Semaphore (OUQ) Release error"};

void Post(const platform::Thread& thread, uint32_t message, platform::LParam lParam) {
  if (thread.IsStarted()) platform::PostThreadMessage(thread.Id(), message, 0, lParam);
}

uint32_t TuqWrap(const HostLinkState& s) { return s.tuqHighestIndex + 1; }

// The trade thread drains TUQ whole at each wake: a trade written while a
// wake is still on its way is taken by that wake.
void WakeTradeThread(HostLinkState& s, uint32_t written) {
  if (s.tuqWakePending.exchange(true)) return;
  if (!s.g_TradeUMSProcessorThread.IsStarted() ||
      !platform::PostThreadMessage(s.g_TradeUMSProcessorThread.Id(), ipc::AM_TUQ_READY, 0, written))
    s.tuqWakePending = false;
}

void AdvanceTuqWrite(HostLinkState& s, bool wrap) {
  SemaphoreGuard header(s.tuqHeaderSemaphore, kTuqHeaderTexts, ShowGuardFailure);
  // The collector is the only thread that reads or writes its write position
  // (the trade thread goes by the entries' flags), so a failed guard, once
  // reported, does not stop the advance: leaving the position behind would
  // make the collector wait for an entry it has just filled itself.
  (void)header;
  s.tuqWrite = wrap ? ipc::NextPosition(s.tuqWrite, TuqWrap(s)) : s.tuqWrite + 1;
}

// Takes a queue guard for the collector. A failed wait never proceeds as if
// it had the guard: it is reported once and tried again in queue-full steps,
// so the message already taken from USHMQ is not lost. False when the run is
// over first.
bool TakeQueueGuard(HostLinkState& s, platform::Semaphore& guard, std::string_view caption,
                    std::string_view waitText) {
  bool reported = false;
  for (;;) {
    if (platform::Acquired(guard.Wait())) return true;
    if (!reported) {
      HostLinkBox(waitText, caption);
      reported = true;
    }
    if (!s.collectorRun) return false;
    platform::SleepFor(QueueFullStep());
  }
}

void ReleaseQueueGuard(platform::Semaphore& guard, std::string_view caption, std::string_view releaseText) {
  if (!guard.Release()) HostLinkBox(releaseText, caption);
}

void LostAtShutdown(int32_t code) {
  HostLinkLog("collector: message " + std::to_string(code) + " not queued: the workstation is closing");
}

// TUQ, waiting while the entry at the write position is still full and
// poking its consumer meanwhile.
bool StoreInTuqWaiting(HostLinkState& s, const uint8_t* message, bool forAdminView) {
  const int32_t code = static_cast<int32_t>(protocol::LoadLe32(message));
  bool first = true;
  for (;;) {
    const uint64_t seen = s.tuqRoom.Seen();
    if (!TakeQueueGuard(s, s.tuqSemaphore, "TUQ",
                        first ? "Trade UMS (TUQ)Semaphore Wait Error !!" : "Trade Semaphore Wait Error !!")) {
      LostAtShutdown(code);
      return false;
    }
    if (s.tuq.empty()) {
      ReleaseQueueGuard(s.tuqSemaphore, "TUQ", "Trade Semaphore (TUQ) Release error");
      HostLinkLog("collector: no TUQ: message " + std::to_string(code) + " not queued");
      return false;
    }
    ipc::UmsQueueEntry& entry = s.tuq[s.tuqWrite];
    if (entry.full == ipc::kEntryFull) {
      ReleaseQueueGuard(s.tuqSemaphore, "TUQ", "Trade Semaphore (TUQ)Release error");
      if (forAdminView) {
        s.services.postMessage(s.adminTradeView, ipc::AM_ADMIN_TUQ_READY, 0, 0);
      } else {
        Post(s.g_TradeUMSProcessorThread, ipc::AM_TUQ_READY, 0);
      }
      if (!s.collectorRun) {
        LostAtShutdown(code);
        return false;
      }
      s.tuqRoom.WaitForFreed(seen, QueueFullStep());
      first = false;
      continue;
    }
    std::memset(&entry, 0, sizeof entry);
    entry.full = ipc::kEntryFull;
    std::memcpy(entry.message, message, ipc::kUmsMessageSize);
    const uint32_t written = s.tuqWrite;
    ReleaseQueueGuard(s.tuqSemaphore, "TUQ", "Trade Semaphore (TUQ) Release error");
    if (forAdminView) {
      s.services.postMessage(s.adminTradeView, ipc::AM_ADMIN_TUQ_READY, 0, 0);
    } else {
      WakeTradeThread(s, written);
    }
    AdvanceTuqWrite(s, true);
    return true;
  }
}

void StoreInOuq(HostLinkState& s, const uint8_t* message) {
  const int32_t code = static_cast<int32_t>(protocol::LoadLe32(message));
  for (;;) {
    if (!TakeQueueGuard(s, s.ouqSemaphore, kOuqTexts.caption, kOuqTexts.waitText)) {
      LostAtShutdown(code);
      return;
    }
    if (s.ouq.empty()) {
      ReleaseQueueGuard(s.ouqSemaphore, kOuqTexts.caption, kOuqTexts.releaseText);
      HostLinkLog("collector: no OUQ: message " + std::to_string(code) + " not queued");
      return;
    }
    ipc::UmsQueueEntry& entry = s.ouq[s.ouqWrite];
    if (entry.full == ipc::kEntryFull) {
      ReleaseQueueGuard(s.ouqSemaphore, kOuqTexts.caption, kOuqTexts.releaseText);
      if (!s.collectorRun) {
        LostAtShutdown(code);
        return;
      }
      platform::SleepFor(QueueFullStep());
      continue;
    }
    std::memset(&entry, 0, sizeof entry);
    entry.full = ipc::kEntryFull;
    std::memcpy(entry.message, message, ipc::kUmsMessageSize);
    const uint32_t written = s.ouqWrite;
    ReleaseQueueGuard(s.ouqSemaphore, kOuqTexts.caption, kOuqTexts.releaseText);
    Post(s.g_MoniterThread, ipc::AM_OUQ_POSTED, written);
    s.ouqWrite = ipc::NextPosition(s.ouqWrite, ipc::kOuqEntries);
    ++s.collector.toOuq;
    return;
  }
}

bool GrowTuqHeld(HostLinkState& s) {
  const size_t wanted = s.tuq.size() + ipc::kTuqGrowthEntries;
  bool grown = false;
  if (wanted <= s.tuqEntryLimit) {
    try {
      s.tuq.resize(wanted, ipc::UmsQueueEntry{});
      grown = true;
    } catch (const std::bad_alloc&) {
    }
  }
  if (!grown) {
    HostLinkBox("Trade UMS Queue (TUQ): Memory Expansion Failure", "Error");
    return false;
  }
  s.tuqHighestIndex += ipc::kTuqGrowthEntries;
  return true;
}

// The administrator's admin-trade download collects notices in TUQ without
// waiting: nothing reads them until the download is over. When TUQ cannot
// grow there is no entry left to write, so the notice goes the other-message
// way instead, where the admin trade view still receives it.
void AppendToTuqCollecting(HostLinkState& s, const uint8_t* message) {
  const int32_t code = static_cast<int32_t>(protocol::LoadLe32(message));
  if (!TakeQueueGuard(s, s.tuqSemaphore, "TUQ", "Trade UMS (TUQ)Semaphore Wait Error !!")) {
    LostAtShutdown(code);
    return;
  }
  if (s.tuq.empty() || (s.tuqWrite > s.tuqHighestIndex && !GrowTuqHeld(s))) {
    ReleaseQueueGuard(s.tuqSemaphore, "TUQ", "Trade Semaphore (TUQ) Release error");
    ++s.collector.tuqGrowthRefused;
    HostLinkLog("collector: TUQ full and cannot grow: admin notice " + std::to_string(code) +
                " handed to the other-message queue");
    StoreInOuq(s, message);
    return;
  }
  ipc::UmsQueueEntry& entry = s.tuq[s.tuqWrite];
  std::memset(&entry, 0, sizeof entry);
  entry.full = ipc::kEntryFull;
  std::memcpy(entry.message, message, ipc::kUmsMessageSize);
  ReleaseQueueGuard(s.tuqSemaphore, "TUQ", "Trade Semaphore (TUQ) Release error");
  AdvanceTuqWrite(s, false);
  ++s.collector.toAdminTuq;
  if (s.tuqWrite % ipc::kTuqGrowthEntries == 0) GrowTuq();
}

void RouteUms(HostLinkState& s, const uint8_t* message) {
  const int32_t code = static_cast<int32_t>(protocol::LoadLe32(message));
  if (code == protocol::code::kTradeConfirmation) {
    if (StoreInTuqWaiting(s, message, false)) ++s.collector.toTuq;
    return;
  }
  if (code == protocol::code::kAdminTradeRectificationNotice || code == protocol::code::kAdminTradeNotice2) {
    platform::MutexGuard admin(s.g_hAdminMutex, "g_hAdminMutex", [&s](const GuardFailure& failure) {
      HostLinkBox(failure.text, failure.caption, 0, s.mainWindow);
    });
    // Without the lock the administrator state cannot be read: the notice
    // takes the path that does not need it.
    const bool adminState = admin && s.adminStateFlag && IsAdministratorTerminal(s);
    if (!adminState) {
      admin.Release();
      StoreInOuq(s, message);
      return;
    }
    if (!s.adminTradeView) {
      ++s.collector.notQueued;
      HostLinkLog("collector: admin notice " + std::to_string(code) + " without the admin trade view: not queued");
      return;
    }
    if (!s.adminTradeViewDownloadOver) {
      AppendToTuqCollecting(s, message);
    } else if (StoreInTuqWaiting(s, message, true)) {
      ++s.collector.toAdminTuq;
    }
    return;
  }
  StoreInOuq(s, message);
}

bool WriteReadPosition(HostLinkState& s, uint32_t position) {
  SemaphoreGuard header(s.umsheader_semaphore, kUmsHeaderTexts, ShowGuardFailure);
  if (!header) return false;
  s.umsHeader->nextRead = position;
  return true;
}

void UmsCollectorThread(HostLinkState* state) {
  HostLinkState& s = *state;
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  const platform::MessageFilter filter{0, ipc::kCollectorFirstMessage, ipc::kCollectorLastMessage};
  platform::Message m;
  while (s.collectorRun) {
    if (!queue.Get(m, filter)) break;
    if (!s.collectorRun || m.message == ipc::AM_COLLECTOR_QUIT) break;
    if (m.message == ipc::AM_UMS_READY) {
      ++s.collector.wakes;
      DrainUshmq(s);
    }
  }
}

void TradeUmsThread(HostLinkState* state) {
  HostLinkState& s = *state;
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  const platform::MessageFilter filter{0, ipc::kTradeThreadFirstMessage, ipc::kTradeThreadLastMessage};
  platform::Message m;
  for (;;) {
    if (!queue.Get(m, filter)) break;
    if (m.message == ipc::AM_TRADE_THREAD_QUIT && !s.tradeRun) break;
    if (m.message == ipc::AM_TUQ_READY) {
      ++s.tradeWakes;
      s.tuqWakePending = false;
      DrainTuq(s);
    }
  }
}

void UmsMonitorThread(HostLinkState* state) {
  HostLinkState& s = *state;
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  const platform::MessageFilter filter{0, ipc::kMonitorFirstMessage, ipc::kMonitorLastMessage};
  platform::Message m;
  while (s.monitorRun) {
    if (!queue.Get(m, filter)) break;
    if (!s.monitorRun || m.message == ipc::AM_MONITOR_QUIT) break;
    if (m.message != ipc::AM_OUQ_POSTED) continue;
    // One hand-over at a time: the main window gives the semaphore back after
    // dispatching, so at most one AM_OUQ_READY waits in its queue. The wait
    // looks at the run flag between short slices so a shut-down never waits
    // for a main window that has stopped dispatching.
    bool reported = false;
    bool taken = false;
    while (s.monitorRun && !taken) {
      const platform::WaitResult r = s.g_hProcessOtherUMS.Wait(platform::milliseconds(200));
      if (platform::Acquired(r)) {
        taken = true;
      } else if (r == platform::WaitResult::kFailed) {
        if (!reported) HostLinkBox("Moniter Semaphore Wait error", "g_hProcessOtherUMS");
        reported = true;
        platform::SleepFor(QueueFullStep());
      }
    }
    if (taken) s.services.postMessage(s.mainWindow, ipc::AM_OUQ_READY, 0, m.lParam);
  }
}

platform::Thread StartWorker(const char* name, void (*body)(HostLinkState*), HostLinkState* state,
                             std::string_view handleName, std::string_view priorityText) {
  platform::Thread thread = platform::Thread::Start(name, [body, state] { body(state); },
                                                    platform::ThreadPriority::kBelowNormal);
  if (thread.IsStarted() && !thread.PriorityApplied()) HostLinkBox(priorityText, handleName);
  if (!thread.IsStarted()) HostLinkLog(std::string("cannot start the ") + name + " thread: " + thread.Error().Text());
  return thread;
}

// Asks the thread to end and waits `limit` for it. False when it still runs:
// that is logged and the thread kept, so a later stop can still join it.
bool StopWorker(platform::Thread& thread, std::atomic<bool>& run, uint32_t quit, platform::Duration limit) {
  if (!thread.IsStarted()) return true;
  Post(thread, quit, 0);
  run = false;
  Post(thread, quit, 0);
  if (!thread.Join(limit)) {
    HostLinkLog("the " + thread.Name() + " thread did not end in time; left to end with the process");
    return false;
  }
  thread = platform::Thread();
  return true;
}

}  // namespace

void DrainUshmq(HostLinkState& s) {
  if (!s.ushmq || !s.umsHeader) return;
  std::optional<uint32_t>& pending = s.collectorPendingRead;
  bool moved = false;  // the read position, for Zelm
  if (pending) {
    if (!WriteReadPosition(s, *pending)) return;
    pending.reset();
    moved = true;
  }
  uint32_t w = 0;
  uint32_t r = 0;
  {
    SemaphoreGuard header(s.umsheader_semaphore, kUmsHeaderTexts, ShowGuardFailure);
    if (!header) return;
    w = s.umsHeader->nextWrite;
    r = s.umsHeader->nextRead;
  }
  if (w >= ipc::kUshmqEntries || r >= ipc::kUshmqEntries) {
    HostLinkLog("collector: USHMQ positions out of range (write " + std::to_string(w) + ", read " +
                std::to_string(r) + "): nothing taken");
    return;
  }
  uint32_t shared = r;
  // Equal positions mean empty or completely full: look at one entry anyway.
  if (r == w) r = r == 0 ? ipc::kUshmqEntries - 1 : r - 1;
  uint8_t work[sizeof(ipc::UmsQueueEntry)] = {};
  while (r != w) {
    r = ipc::NextPosition(r, ipc::kUshmqEntries);
    bool took = false;
    {
      SemaphoreGuard ums(s.ums_semaphore, kUmsTexts, ShowGuardFailure);
      if (!ums) break;  // the entry stays for the next wake-up
      ipc::UmsQueueEntry& entry = s.ushmq->entries[shared];
      if (entry.full == ipc::kEntryFull) {
        std::memcpy(work + 4, entry.message, ipc::kUmsMessageSize);
        entry.full = ipc::kEntryFree;
        took = true;
      }
    }
    if (!took) continue;
    shared = ipc::NextPosition(shared, ipc::kUshmqEntries);
    // The entry is ours already; a read position that cannot be written now
    // is written before anything else next time.
    if (WriteReadPosition(s, shared)) moved = true;
    else pending = shared;
    ++s.collector.taken;
    RouteUms(s, work + 4);
  }
  // Zelm may be holding a message for a full ring: it goes on at once.
  if (moved) platform::WakeWordWaiters(ipc::ReadPositionWord(*s.umsHeader));
}

void DrainTuq(HostLinkState& s) {
  for (;;) {
    ipc::UmsQueueEntry taken;
    {
      SemaphoreGuard guard(s.tuqSemaphore, {"TUQ", "Trade Semaphore (TUQ) Wait Error !!",
                                            "Trade Semaphore (TUQ) Release error"},
                           ShowGuardFailure);
      if (!guard || s.tuq.empty()) return;
      if (s.tuqRead >= s.tuq.size()) s.tuqRead = 0;
      ipc::UmsQueueEntry& entry = s.tuq[s.tuqRead];
      if (entry.full != ipc::kEntryFull) return;
      taken = entry;
      std::memset(&entry, 0, sizeof entry);
      SemaphoreGuard header(s.tuqHeaderSemaphore, kTuqHeaderTexts, ShowGuardFailure);
      s.tuqRead = ipc::NextPosition(s.tuqRead, TuqWrap(s));
    }
    ++s.tradesTaken;
    s.tuqRoom.Freed();
    s.hooks.applyTrade(taken);
  }
}

int AllocateTuq() {
  HostLinkState& s = HostLink();
  try {
    s.tuq.assign(ipc::kTuqInitialEntries, ipc::UmsQueueEntry{});
  } catch (const std::bad_alloc&) {
    s.tuq.clear();
    HostLinkBox("Trade UMS Queue (TUQ): Memory Allocation Failure", "Error", platform::MB_ICONSTOP);
    return 0;
  }
  return 1;
}

int InitTuqEntries(uint32_t firstIndex) {
  HostLinkState& s = HostLink();
  for (uint32_t i = firstIndex; i < firstIndex + ipc::kTuqGrowthEntries && i < s.tuq.size(); ++i) {
    std::memset(&s.tuq[i], 0, sizeof(ipc::UmsQueueEntry));
  }
  return static_cast<int>(firstIndex + ipc::kTuqGrowthEntries - 1);
}

int AllocateOuq() {
  HostLinkState& s = HostLink();
  try {
    s.ouq.assign(ipc::kOuqEntries, ipc::UmsQueueEntry{});
  } catch (const std::bad_alloc&) {
    s.ouq.clear();
    HostLinkBox("Other UMS Queue (OUQ): Memory Allocation Failure", "Error", platform::MB_ICONSTOP);
    return 0;
  }
  return 1;
}

void InitOuq() {
  HostLinkState& s = HostLink();
  for (ipc::UmsQueueEntry& e : s.ouq) std::memset(&e, 0, sizeof e);
  s.ouqWrite = 0;
  s.ouqReadCount = 0;
}

int AllocatePuq() {
  HostLinkState& s = HostLink();
  try {
    s.puq.assign(ipc::kPuqEntries, ipc::PaintQueueEntry{});
  } catch (const std::bad_alloc&) {
    s.puq.clear();
    HostLinkBox("Paint UMS Queue(PUQ): Memory Allocation Failure", "Error", platform::MB_ICONSTOP);
    return 0;
  }
  return 1;
}

void InitPuq() {
  HostLinkState& s = HostLink();
  for (ipc::PaintQueueEntry& e : s.puq) {
    std::memset(&e, 0, sizeof e);
    for (ipc::PaintTradeRow& row : e.rows) row = ipc::kInitialPaintTradeRow;
  }
  s.puqWrite = 0;
  s.puqRead = 0;
}

int GrowTuq() {
  HostLinkState& s = HostLink();
  // Under the TUQ semaphore, so the trade thread never reads a block while it moves.
  SemaphoreGuard guard(s.tuqSemaphore, {"TUQ", "Trade Semaphore (TUQ) Wait Error !!",
                                        "Trade Semaphore (TUQ) Release error"},
                       ShowGuardFailure);
  if (!guard) return 0;
  return GrowTuqHeld(s) ? 1 : 0;
}

void StartUmsThreads() {
  HostLinkState& s = HostLink();
  if (!s.g_hUMSCollectorThread.IsStarted()) {
    s.collectorRun = true;
    s.g_hUMSCollectorThread = StartWorker("UmsCollector", UmsCollectorThread, &s, "g_hUMSCollectorThread",
                                          "Unable to Set Priority of Collector Thread!");
  }
  if (!s.g_TradeUMSProcessorThread.IsStarted()) {
    s.tradeRun = true;
    s.tuqWakePending = false;
    s.g_TradeUMSProcessorThread = StartWorker("TradeUms", TradeUmsThread, &s, "g_TradeUMSProcessorThread",
                                              "Unable to Set Priority of Trade UMS Thread!");
  }
  if (!s.g_MoniterThread.IsStarted()) {
    s.monitorRun = true;
    s.g_MoniterThread = StartWorker("UmsMonitor", UmsMonitorThread, &s, "g_MoniterThread",
                                    "Unable to Set Priority of Monitor Thread!");
  }
  if (AllocateTuq()) s.tuqHighestIndex = static_cast<uint32_t>(InitTuqEntries(0));
  if (AllocateOuq()) InitOuq();
  if (AllocatePuq()) InitPuq();
}

bool StopUmsThreads() {
  HostLinkState& s = HostLink();
  const bool any = s.g_hUMSCollectorThread.IsStarted() || s.g_TradeUMSProcessorThread.IsStarted() ||
                   s.g_MoniterThread.IsStarted();
  const platform::Duration limit = platform::ConfiguredWait("WORKER_STOP", platform::milliseconds(2000));
  bool ended = StopWorker(s.g_hUMSCollectorThread, s.collectorRun, ipc::AM_COLLECTOR_QUIT, limit);
  ended = StopWorker(s.g_TradeUMSProcessorThread, s.tradeRun, ipc::AM_TRADE_THREAD_QUIT, limit) && ended;
  ended = StopWorker(s.g_MoniterThread, s.monitorRun, ipc::AM_MONITOR_QUIT,
                     platform::ConfiguredWait("MONITOR_STOP", platform::milliseconds(2000))) &&
          ended;
  if (!any) return true;
  if (!ended) {
    HostLinkLog("worker threads still run: the queues and the objects they use are left for the process's end");
    return false;
  }
  s.tuq.clear();
  s.tuq.shrink_to_fit();
  s.ouq.clear();
  s.ouq.shrink_to_fit();
  s.puq.clear();
  s.puq.shrink_to_fit();
  ReleaseQueueObjects();
  return true;
}

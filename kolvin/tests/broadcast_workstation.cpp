/*
 * Plays the workstation's part for the tests: it creates the shared mappings and semaphores, fills
 * the tables, and runs the real ring intake on them. A notice arrives by a direct call or through
 * a window on its own thread; both ways end in Process, which notes it and then drains the ring.
 * The intake's handlers copy each record into a list that tests read or wait on. Create has to
 * succeed before a notice is processed, because it connects the intake to the shared memory.
 */
#include "kolvin/tests/broadcast_workstation.h"

#include <algorithm>
#include <cstring>

#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/window_names.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace kolvintest {
namespace {

// The window procedure has no object of its own and finds the workstation through this pointer, so
// only one workstation at a time can have a window.
BroadcastWorkstation* g_windowOwner = nullptr;

bool CreateMapping(platform::SharedMemory& memory, std::string_view name, size_t size, std::string& error) {
  memory = platform::SharedMemory::Create(name, size);
  // Creating and mapping can fail separately; either way the error names the mapping.
  if (!memory || !memory.Map()) {
    error = "mapping " + std::string(name) + ": " + memory.Error().Text();
    return false;
  }
  return true;
}

bool CreateSemaphore(std::unique_ptr<platform::Semaphore>& semaphore, std::string_view name, std::string& error) {
  // A count of 1 with a maximum of 1 makes the semaphore a lock that starts out free.
  semaphore = std::make_unique<platform::Semaphore>(platform::Semaphore::Create(name, 1, 1));
  if (!semaphore->IsOpen()) {
    error = "semaphore " + std::string(name);
    return false;
  }
  return true;
}

template <class Entry>
bool CreateMap(platform::SharedMemory& memory, std::string_view name, const std::vector<Entry>& entries,
               std::string& error) {
  // An empty table still gets room for one entry, so the mapping never has size zero.
  if (!CreateMapping(memory, name, std::max<size_t>(entries.size(), 1) * sizeof(Entry), error)) return false;
  if (!entries.empty()) std::memcpy(memory.Data(), entries.data(), entries.size() * sizeof(Entry));
  return true;
}

}  // namespace

BroadcastWorkstation::~BroadcastWorkstation() { StopWindow(); }

// Stops at the first object that cannot be made and leaves the reason in error_.
bool BroadcastWorkstation::Create(const std::vector<ScripCodeMapEntry>& detMap,
                                  const std::vector<QelScripMapEntry>& qel,
                                  const std::vector<QelScripMapEntry>& qelDerv, std::optional<int32_t> scripCount) {
  // The row count normally follows the map: three entries give three rows. Passing scripCount
  // sizes the tables independently of it.
  const int32_t n = scripCount.value_or(static_cast<int32_t>(detMap.size()));
  for (int i = 0; i < 3; ++i) {
    if (!CreateMapping(rings_[i], ipc::kNetProcDataMappingNames[i], ipc::kNetProcDataMappingSize, error_) ||
        !CreateSemaphore(ringSemaphores_[i], ipc::kNetProcDataSemaphoreNames[i], error_) ||
        !CreateMapping(headers_[i], ipc::kNetProcHeaderMappingNames[i], ipc::kNetProcHeaderMappingSize, error_) ||
        !CreateSemaphore(headerSemaphores_[i], ipc::kNetProcHeaderSemaphoreNames[i], error_)) {
      return false;
    }
  }
  // The tables as the workstation leaves them before the first broadcast.
  const size_t rows = static_cast<size_t>(std::max(n, 1));
  // At least one row is mapped, even for a count of 0.
  if (!CreateMapping(touchline_, ipc::kTouchlineMappingName, rows * sizeof(TouchlineRecord), error_) ||
      !CreateMapping(scripDetail_, ipc::kScripDetailMappingName, rows * sizeof(ScripDetailRecord), error_)) {
    return false;
  }
  scripCount_ = n;
  for (TouchlineRecord& row : Touchline()) {
    row.Week52Row = -1;
    row.BuyCostOfCarry = row.SellCostOfCarry = kNoCostOfCarry;
  }
  for (ScripDetailRecord& row : ScripDetail()) row.DepthTag = -1;
  if (!CreateMap(scripDetMap_, ipc::kScripDetMapMappingName, detMap, error_) ||
      !CreateMap(qel_, ipc::kQelScripMappingName, qel, error_) ||
      !CreateMap(qelDerv_, ipc::kQelDervScripMappingName, qelDerv, error_) ||
      !CreateMapping(version_, ipc::kKolvinVersionMappingName, ipc::kKolvinVersionMappingSize, error_) ||
      !CreateMapping(slotRead_, ipc::kSlotReadMappingName, ipc::kSlotReadMappingSize, error_)) {
    return false;
  }
  // These counts come from the vectors, not from scripCount, so they match the maps even when the
  // row count was overridden.
  ipc::KolvinVerChkBlock block{0, static_cast<int32_t>(detMap.size()), static_cast<int32_t>(qel.size()),
                               static_cast<int32_t>(qelDerv.size())};
  std::memcpy(version_.Data(), &block, sizeof block);

  for (int i = 0; i < 3; ++i) {
    intake_.rings[i] = &Ring(i);
    intake_.headers[i] = &Header(i);
    intake_.ringSemaphores[i] = ringSemaphores_[i].get();
    intake_.headerSemaphores[i] = headerSemaphores_[i].get();
    // The handler keeps a pointer to this object, so the workstation must stay at its address
    // while the intake can run. It passes i + 1 because records carry the ring number counted from
    // 1.
    intake_.handlers[i] = [this, i](int32_t code, std::span<const uint8_t> record, uint32_t slot) {
      Record(i + 1, code, record, slot);
    };
  }
  intake_.slotRead = reinterpret_cast<ipc::KdpSlotReadBlock*>(slotRead_.Data());
  return true;
}

ipc::KolvinVerChkBlock BroadcastWorkstation::VersionBlock() const {
  ipc::KolvinVerChkBlock block{};
  // Before the mapping exists the result is a block of zeros.
  if (version_.Data()) std::memcpy(&block, version_.Data(), sizeof block);
  return block;
}

void BroadcastWorkstation::Record(int ring, int32_t code, std::span<const uint8_t> record, uint32_t slot) {
  std::lock_guard lock(mutex_);
  // The bytes are copied because the span is only handed over for the duration of the call, while
  // tests look at the list later.
  records_.push_back({ring, slot, code, std::vector<uint8_t>(record.begin(), record.end())});
  changed_.notify_all();
}

// The notice is stored under mutex_, which is released before the intake runs, because the
// intake's handlers take mutex_ again in Record. The separate intakeMutex_ lets one notice at a
// time work on the intake, whether it comes from a test or the window thread.
void BroadcastWorkstation::Process(platform::WParam ring, platform::LParam param) {
  {
    std::lock_guard lock(mutex_);
    notices_.push_back({ring, param});
    changed_.notify_all();
  }
  // With draining off the notice is still noted, but the records stay in their slots, so a test
  // can let a ring fill up.
  if (!draining_.load()) return;
  std::lock_guard lock(intakeMutex_);
  ProcessBroadcastRing(intake_, ring, param);
}

std::vector<ReceivedRecord> BroadcastWorkstation::Records() const {
  // The list is copied under the lock, so the caller can go through it while further records
  // arrive.
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<Notice> BroadcastWorkstation::Notices() const {
  std::lock_guard lock(mutex_);
  return notices_;
}

void BroadcastWorkstation::ClearRecords() {
  std::lock_guard lock(mutex_);
  records_.clear();
  notices_.clear();
}

bool BroadcastWorkstation::WaitFor(const std::function<bool(const std::vector<ReceivedRecord>&)>& done,
                                   platform::Duration limit) const {
  std::unique_lock lock(mutex_);
  // The condition runs with mutex_ held, so it must use the list it is given and not call
  // Records(). At the limit it is tried once more, and that answer is returned.
  return changed_.wait_for(lock, limit, [&] { return done(records_); });
}

bool BroadcastWorkstation::WaitForRecords(size_t count, platform::Duration limit) const {
  // More records than asked for also satisfy the wait.
  return WaitFor([count](const std::vector<ReceivedRecord>& r) { return r.size() >= count; }, limit);
}

platform::LResult BroadcastWorkstation::WndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                                platform::LParam lParam) {
  // Without an owner the message falls through to the default handling.
  if (message == ipc::AM_BCAST_READY && g_windowOwner) {
    g_windowOwner->Process(wParam, lParam);
    return 0;
  }
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

void BroadcastWorkstation::RunWindow() {
  platform::WndClass wc;
  wc.lpfnWndProc = WndProc;
  wc.lpszClassName = ipc::kWorkstationClass;
  wc.isPublic = true;
  platform::RegisterClass(wc);
  const platform::Hwnd hwnd =
      platform::CreateWindow(ipc::kWorkstationClass, "KDP", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
  windowThreadId_.store(platform::CurrentThreadId());
  window_.store(hwnd);
  {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  // Without a window there is no loop to run; the thread ends and StartWindow reports the failure.
  if (!hwnd) return;
  platform::RunMessageLoop();
  platform::DestroyWindow(hwnd);
}

bool BroadcastWorkstation::StartWindow() {
  // Set before the thread starts, so the first notice the window gets already finds its owner.
  g_windowOwner = this;
  windowThread_ = std::thread([this] { RunWindow(); });
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(10), [this] { return windowThreadId_.load() != 0; });
  if (window_.load() == 0) error_ = "the NARVWndClass window could not be made";
  return window_.load() != 0;
}

void BroadcastWorkstation::StopWindow() {
  // Makes a second call harmless, as when a test stops the window and the destructor then does so
  // again.
  if (!windowThread_.joinable()) return;
  // The quit message ends the loop in RunWindow, which then destroys the window on the thread that
  // made it.
  if (auto queue = platform::ThreadQueue::Find(windowThreadId_.load())) queue->PostQuit(0);
  // The join comes before the owner is cleared, because the window thread may still be handling a
  // notice that uses it.
  windowThread_.join();
  window_.store(0);
  g_windowOwner = nullptr;
}

}  // namespace kolvintest

// A small fake of the workstation's side of the broadcast, for the receiver's
// tests and benchmark (the shared fake workstation of testing/peers covers
// the host link only): it creates, by name, every object Kolvin opens (the
// three rings and headers with their semaphores, the touchline and
// scrip-detail tables, the three scrip maps, the version block and
// KdpSlotRead), and empties the rings with the workstation's own intake
// (ProcessBroadcastRing), recording every record it is handed.
//
// With a window (StartWindow) it owns a `NARVWndClass` window on a thread of
// its own that runs the intake on each AM_BCAST_READY, as the main window
// does; draining can be switched off to let the rings fill.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/broadcast_rings.h"
#include "ipc/version_check.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "ipc/broadcast_intake.h"
#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"

namespace kolvintest {

struct ReceivedRecord {
  int ring = 0;
  uint32_t slot = 0;
  int32_t code = 0;
  std::vector<uint8_t> bytes;  // the slot's 2,048 bytes
};

struct Notice {
  platform::WParam ring = 0;
  platform::LParam param = 0;
};

class BroadcastWorkstation {
 public:
  BroadcastWorkstation() = default;
  ~BroadcastWorkstation();
  BroadcastWorkstation(const BroadcastWorkstation&) = delete;
  BroadcastWorkstation& operator=(const BroadcastWorkstation&) = delete;

  // Creates the objects for a market of these maps (sorted as the workstation
  // sorts them); the scrip count is the code map's size unless given.
  bool Create(const std::vector<ScripCodeMapEntry>& detMap, const std::vector<QelScripMapEntry>& qel,
              const std::vector<QelScripMapEntry>& qelDerv, std::optional<int32_t> scripCount = std::nullopt);
  const std::string& Error() const { return error_; }

  // The window on its own thread; false when it could not be made.
  bool StartWindow();
  void StopWindow();
  platform::Hwnd Window() const { return window_.load(); }
  void SetDraining(bool on) { draining_.store(on); }

  // Runs the intake as the main window does on AM_BCAST_READY (any thread
  // but the window's, when there is no window).
  void Process(platform::WParam ring, platform::LParam param);

  std::vector<ReceivedRecord> Records() const;
  std::vector<Notice> Notices() const;
  bool WaitFor(const std::function<bool(const std::vector<ReceivedRecord>&)>& done, platform::Duration limit) const;
  bool WaitForRecords(size_t count, platform::Duration limit) const;
  void ClearRecords();

  ipc::KolvinVerChkBlock VersionBlock() const;
  ipc::NetProcRing& Ring(int index) { return *reinterpret_cast<ipc::NetProcRing*>(rings_[index].Data()); }
  ipc::BroadcastRingHeader& Header(int index) {
    return *reinterpret_cast<ipc::BroadcastRingHeader*>(headers_[index].Data());
  }
  platform::Semaphore& RingSemaphore(int index) { return *ringSemaphores_[index]; }
  std::span<TouchlineRecord> Touchline() {
    return {reinterpret_cast<TouchlineRecord*>(touchline_.Data()), static_cast<size_t>(scripCount_)};
  }
  std::span<ScripDetailRecord> ScripDetail() {
    return {reinterpret_cast<ScripDetailRecord*>(scripDetail_.Data()), static_cast<size_t>(scripCount_)};
  }
  BroadcastIntakeState& Intake() { return intake_; }

  static platform::LResult WndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);

 private:
  void Record(int ring, int32_t code, std::span<const uint8_t> record, uint32_t slot);
  void RunWindow();

  std::string error_;
  std::array<platform::SharedMemory, 3> rings_, headers_;
  std::array<std::unique_ptr<platform::Semaphore>, 3> ringSemaphores_, headerSemaphores_;
  platform::SharedMemory scripDetMap_, qel_, qelDerv_, version_, slotRead_;
  platform::SharedMemory touchline_, scripDetail_;
  int32_t scripCount_ = 0;
  BroadcastIntakeState intake_;

  std::thread windowThread_;
  std::atomic<platform::Hwnd> window_{0};
  std::atomic<platform::ThreadId> windowThreadId_{0};
  std::atomic<bool> draining_{true};
  std::mutex intakeMutex_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<ReceivedRecord> records_;
  std::vector<Notice> notices_;
};

}  // namespace kolvintest

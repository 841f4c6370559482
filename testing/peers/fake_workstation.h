// A fake of the workstation's side of the host link for tests and
// benchmarks: it creates, by name, every mapping and semaphore the
// communication process opens (request, reply and unsolicited-message
// memory, the name and socket-address blocks, the ring header and the
// collector block, and their guards), owns a window of the public class
// `NARVWndClass` that records what it is posted, and runs a collector thread
// that empties USHMQ on 25028, as the workstation does.
//
// The window answers 1130 and 1174 as the reply dispatcher does: it copies
// the reply slot under reply_semaphore, frees the request slot and releases
// the semaphore. Requests go to Zelm as the request path sends them: into a
// free request slot, then AM_SEND_REQUEST to the window of `ZelmSockClass`.
//
// Every wait is bounded; the waits here run on the real clock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "ipc/link_blocks.h"
#include "ipc/request_slots.h"
#include "ipc/ums_queue.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"

namespace testpeers {

class FakeWorkstation {
 public:
  struct Options {
    // Answer 1130 and 1174 as the reply dispatcher does.
    bool dispatchReplies = true;
    // Empty the ring on 25028 (off: the ring fills up).
    bool collecting = true;
  };

  struct WindowMessage {
    uint32_t message = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    // 1130, 1174: the reply record (the slot from its second byte) as read.
    std::vector<uint8_t> record;
  };

  FakeWorkstation();
  explicit FakeWorkstation(Options options);
  ~FakeWorkstation();
  FakeWorkstation(const FakeWorkstation&) = delete;
  FakeWorkstation& operator=(const FakeWorkstation&) = delete;

  // Creates the objects, starts the collector and the window; false with Error().
  bool Start();
  void Stop();
  const std::string& Error() const { return error_; }
  platform::Hwnd Window() const { return window_.load(); }
  platform::ThreadId CollectorThread() const { return collectorThread_.load(); }

  // ---- What the window was told ---------------------------------------------------
  std::vector<WindowMessage> Messages() const;
  // AM_CONNECTION_STATUS reports (wParam, lParam), in order.
  std::vector<std::pair<intptr_t, intptr_t>> Statuses() const;
  bool WaitForMessages(const std::function<bool(const std::vector<WindowMessage>&)>& done,
                       platform::Duration timeout) const;
  bool WaitForStatus(intptr_t state, intptr_t code, platform::Duration timeout) const;
  // The number of 1130 and 1174 received.
  bool WaitForReplies(size_t count, platform::Duration timeout) const;

  // ---- The collector -------------------------------------------------------------------
  std::vector<std::vector<uint8_t>> Collected() const;
  // Forgets what was recorded and collected so far (long runs).
  void ClearRecords();
  bool WaitForCollected(size_t count, platform::Duration timeout) const;
  void SetCollecting(bool on);
  int UmsReadyCount() const { return umsReady_.load(); }
  // Until the collector has been told 25028 `count` times in all.
  bool WaitForUmsReady(int count, platform::Duration timeout) const;

  // ---- Towards Zelm ----------------------------------------------------------------------
  platform::Hwnd FindZelm() const;
  bool WaitForZelm(platform::Duration timeout) const;
  // The version check: Zelm's answer, or -1 when the send failed.
  int32_t VersionCheck();
  bool PostToZelm(uint32_t message, platform::WParam wParam, platform::LParam lParam);
  bool ConnectRequest(int32_t memberId, int32_t traderId);
  // Queues one request into a free slot and announces it; the slot 1..5, or -1.
  int SendHostRequest(std::span<const uint8_t> message);
  // Ends Zelm as the workstation does, with a sent WM_DESTROY.
  bool DestroyZelm();

  // ---- The shared memory as the workstation sees it ---------------------------------------
  ipc::RequestMapping& Requests();
  ipc::ReplyMapping& Replies();
  ipc::USHMQ& Ring();
  ipc::UshmqHeader& RingHeader();
  std::string SocketAddress();
  // Marks every ring entry full (as a stopped collector would leave it).
  void FillRing();

  static platform::LResult WndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);

 private:
  bool CreateObjects();
  void RunWindow();
  void RunCollector();
  void Drain();
  void Record(WindowMessage m);
  void DispatchReply(WindowMessage& m);

  Options options_;
  std::string error_;
  platform::SharedMemory request_, reply_, ums_, name_, ipadd_, umsHeader_, collector_;
  std::optional<platform::Semaphore> requestSem_, replySem_, umsSem_, nameSem_, ipaddSem_, umsHeaderSem_;

  std::thread windowThread_;
  std::thread collectorRunner_;
  std::atomic<platform::Hwnd> window_{0};
  std::atomic<platform::ThreadId> windowThreadId_{0};
  std::atomic<platform::ThreadId> collectorThread_{0};
  std::atomic<bool> collecting_{true};
  std::atomic<int> umsReady_{0};
  bool started_ = false;

  mutable std::mutex mutex_;
  std::atomic<platform::Hwnd> zelmWindow_{0};
  mutable std::condition_variable changed_;
  std::vector<WindowMessage> messages_;
  std::vector<std::vector<uint8_t>> collected_;
};

}  // namespace testpeers

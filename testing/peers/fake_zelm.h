// A fake of the communication process Zelm for tests and benchmarks: it
// opens the workstation's shared objects by name, as Zelm does, reads
// requests from the request slots, writes scripted replies into the reply
// slots and announces them (1130, or 1174 for a refusal), and pushes
// unsolicited messages into USHMQ, waking the workstation's collector thread
// with 25028. It keeps Zelm's rules: every slot and position only under its
// guard, and a full USHMQ entry waited for in 200 ms steps, never overwritten.
//
// Until cross-process windows are in use the fake and the workstation side of
// a test find each other by thread: the workstation posts AM_SEND_REQUEST to
// the fake's thread (published in the block "fakezelm_control"), and the fake
// posts its announcements to the workstation thread it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ipc/request_slots.h"
#include "ipc/ums_queue.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"

namespace testpeers {

// The environment variable naming the workstation thread the fake posts to.
inline constexpr const char* kWorkstationThreadVariable = "KDP_FAKE_ZELM_WORKSTATION_THREAD";
// A thread message that ends ServeRequests.
inline constexpr uint32_t kFakeZelmQuit = 0x7FF0;

class FakeZelm {
 public:
  // Opens every object Zelm uses; false with Error() when one is missing.
  bool Open();
  const std::string& Error() const { return error_; }

  // The request held in slot 1..5, copied under request_semaphore.
  std::optional<std::vector<uint8_t>> ReadRequest(int slotNumber);
  // Marks all five request slots free, as Zelm does on a new connection.
  void FreeAllRequestSlots();

  // Writes a reply into slot 1..5 under reply_semaphore (waiting at most
  // `wait` for it) and announces it to the workstation thread with
  // AM_REPLY_READY, or AM_REQUEST_FAILED when `refused`.
  bool WriteReply(int slotNumber, std::span<const uint8_t> message, bool refused,
                  platform::Duration wait = platform::seconds(10));
  // A refusal record: control code, slot, trader id, error number, text.
  static std::vector<uint8_t> RefusalRecord(int32_t controlCode, int slotNumber, int32_t errorNumber,
                                            const std::string& text);

  // Pushes one unsolicited message (at most 1,028 bytes) into USHMQ and posts
  // AM_UMS_READY to the collector thread; waits in 200 ms steps while the
  // entry at the write position is full, at most `wait`. `announce` false
  // fills the entry without waking the collector (to fill the ring first).
  bool PushUms(std::span<const uint8_t> message, platform::Duration wait = platform::seconds(20),
               bool announce = true);
  // Wakes the collector once more.
  bool AnnounceUms();
  platform::ThreadId CollectorThread() const;

  void SetWorkstationThread(platform::ThreadId thread) { workstationThread_ = thread; }
  platform::ThreadId WorkstationThread() const { return workstationThread_; }

 private:
  std::string error_;
  platform::ThreadId workstationThread_ = 0;
  platform::SharedMemory request_, reply_, ums_, umsHeader_, collector_;
  // Not open until Open(). (The platform's default constructor cannot be used
  // where the semaphore's word type is not visible.)
  platform::Semaphore requestSemaphore_ = platform::Semaphore::CreateUnnamed(0, 0);
  platform::Semaphore replySemaphore_ = platform::Semaphore::CreateUnnamed(0, 0);
  platform::Semaphore umsSemaphore_ = platform::Semaphore::CreateUnnamed(0, 0);
  platform::Semaphore umsHeaderSemaphore_ = platform::Semaphore::CreateUnnamed(0, 0);
};

// What the fake answers to one request: a reply body, or a refusal.
struct ScriptedReply {
  std::vector<uint8_t> message;
  bool refused = false;
  bool send = true;  // false: the request gets no answer
};
// Echo: the request itself comes back as its reply.
ScriptedReply EchoReply(std::span<const uint8_t> request);

// Serves AM_SEND_REQUEST thread messages on the calling thread: each request
// read from its slot is answered by `script` into the same reply slot. Ends
// on kFakeZelmQuit, after `limit` requests, or when `idle` passes without a
// message. Returns the number of requests served.
int ServeRequests(FakeZelm& zelm, const std::function<ScriptedReply(std::span<const uint8_t>)>& script,
                  int limit, platform::Duration idle = platform::seconds(20));

// The fake's thread id, published for the workstation side of a test.
bool PublishFakeZelmThread();
// The published thread id, waited for at most `wait`; 0 when none appeared.
platform::ThreadId WaitForFakeZelmThread(platform::Duration wait);

}  // namespace testpeers

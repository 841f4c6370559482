// `IntQueue`: one of the three in-process datagram queues between the main
// thread (the one writer, `ReceiveDatagram`) and a decoder thread (the one
// reader): 600 slots of the broadcast slot layout, a write and a read
// position, guarded by the queue's binary semaphore ("intqueuedata1_semaphore"
// for queue 1), which the receiver creates itself.
//
// Beside each slot the queue keeps the datagram's received length, so a
// decoder reads only what was received; the rest of a slot is zero.
//
// Waits on the semaphore are bounded (the setting KDP_WAIT_KOLVIN_QUEUE_MS,
// default 2 s): a wait that fails or times out leaves the queue untouched
// and says so, so neither side ever hangs on the other.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "ipc/broadcast_rings.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/semaphore.h"

namespace kolvin {

inline constexpr uint32_t kQueueSlots = ipc::kRingSlots;

class IntQueue {
 public:
  IntQueue();
  ~IntQueue();
  IntQueue(const IntQueue&) = delete;
  IntQueue& operator=(const IntQueue&) = delete;

  // The 600 zero-filled slots; false when the memory cannot be had.
  bool Allocate();
  // Creates the queue's named binary semaphore, initially free.
  bool CreateSemaphore(std::string_view name);
  bool IsReady() const { return slots_ != nullptr && semaphore_ && semaphore_->IsOpen(); }
  void SetWaitLimit(platform::Duration limit) { waitLimit_ = limit; }

  struct Stored {
    enum Kind { kStored, kDropped, kReplaced, kWaitFailed } kind = kStored;
    uint32_t writePosition = 0;  // as found
    uint32_t readPosition = 0;
    uint32_t slot = 0;           // the slot written or replaced
    int32_t existingCode = 0;    // the code in that slot before (drops, replacements)
  };
  // Stores a datagram at the write position. When that slot is
  // still full the datagram is dropped, except that with `displace` (queue 2's
  // session and news codes) it replaces the newest queued datagram for which
  // `displaceable` holds: the search starts before the write position (when
  // the positions are equal) or at it, steps back with wrap-around and stops
  // before the read position; the replaced slot keeps its place in the queue.
  Stored Store(std::span<const uint8_t> datagram, bool displace = false, bool (*displaceable)(int32_t) = nullptr);

  enum class Taken { kTaken, kEmpty, kWaitFailed };
  // Takes the datagram at the read position when its slot is full (copying
  // it into `out`, clearing the slot's flag and advancing the read position).
  Taken TakeNext(std::span<uint8_t> out, uint32_t& length, int32_t& code);
  // Takes the datagram at `position` when its slot is full, whatever the read
  // position (thread 3 works through batches of positions).
  Taken TakeAt(uint32_t position, std::span<uint8_t> out, uint32_t& length, int32_t& code);
  // The write position, read under the semaphore; none when the wait failed.
  std::optional<uint32_t> WritePosition();
  // Whether the slot at `position` is full (under the semaphore; false when the wait failed).
  bool IsFull(uint32_t position);

  // Unguarded views, for tests and the final state after the threads ended.
  uint32_t UnguardedWritePosition() const { return write_; }
  uint32_t UnguardedReadPosition() const { return read_; }

 private:
  struct Slots;
  bool Lock();
  Taken TakeLocked(uint32_t position, std::span<uint8_t> out, uint32_t& length, int32_t& code);

  std::unique_ptr<Slots> slots_;
  // Held by pointer: the platform's semaphore is only made by its own factories.
  std::unique_ptr<platform::Semaphore> semaphore_;
  platform::Duration waitLimit_ = platform::ConfiguredWait("KOLVIN_QUEUE", platform::seconds(2));
  uint32_t write_ = 0;
  uint32_t read_ = 0;
};

}  // namespace kolvin

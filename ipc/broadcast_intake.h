// The workstation's intake of the broadcast rings: on each AM_BCAST_READY
// (wParam the ring, lParam the batch of positions written, or an older
// receiver's slot for rings 1 and 2) the main
// window calls `ProcessBroadcastRing`, which empties the ring's full slots in
// order, one record at a time, into the ring's private buffer and hands each
// record to the ring's handler: ring 1 to the market data handling, ring 2 to
// the session, time and index handling, ring 3 to the price, open interest
// and margin handling.
//
// The intake itself counts what each ring delivers by code and, when a log
// is named, writes one line per record, before the ring's handler runs.
//
// Waits on the ring semaphores are bounded (KDP_WAIT_BROADCAST_INTAKE_MS,
// default 2 s): a broadcast receiver that dies holding one never hangs the
// workstation's main thread. A record not taken then stays in its slot for
// the next notice, and the failure is logged.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "common/named_hook.h"
#include "ipc/broadcast_records.h"
#include "ipc/broadcast_rings.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/kernel/semaphore.h"

// The handler of one ring: the record's code, the record (2,048 bytes, the
// code at +0) and the ring position it came from.
using BroadcastRecordHandler = std::function<void(int32_t code, std::span<const uint8_t> record, uint32_t slot)>;

// What the intake's own handler has seen. The records per ring may be read
// from another thread (the inspection dump); the rest only on the main thread.
struct BroadcastTally {
  std::array<std::atomic<uint64_t>, 3> records{};     // per ring
  std::array<std::map<int32_t, uint64_t>, 3> byCode;  // per ring
  uint64_t semaphoreFailures = 0;
  uint64_t noticesAlreadyRead = 0;  // rings 1 and 2: batch notices an earlier pass had emptied
};

struct BroadcastIntakeState {
  // The shared objects, as the workstation's start-up created them.
  std::array<ipc::NetProcRing*, 3> rings{};
  std::array<ipc::BroadcastRingHeader*, 3> headers{};
  std::array<platform::Semaphore*, 3> ringSemaphores{};
  std::array<platform::Semaphore*, 3> headerSemaphores{};
  ipc::KdpSlotReadBlock* slotRead = nullptr;
  // Fills the pointers above from the shared objects; called by a notice that
  // finds a ring unset (the program wires the intake before its main window
  // makes the objects). Unset: such a notice touches nothing.
  std::function<void(BroadcastIntakeState&)> attach;

  // The handlers; an empty one leaves the record with the intake's count.
  using RingHandler = NamedHook<void(int32_t code, std::span<const uint8_t> record, uint32_t slot)>;
  std::array<RingHandler, 3> handlers{RingHandler("BroadcastIntakeState::handlers[0]"),
                                      RingHandler("BroadcastIntakeState::handlers[1]"),
                                      RingHandler("BroadcastIntakeState::handlers[2]")};
  platform::Duration waitLimit = platform::ConfiguredWait("BROADCAST_INTAKE", platform::seconds(2));

  // The private record buffers, made on first use and kept.
  std::array<std::unique_ptr<std::array<uint8_t, ipc::kBroadcastRecordSize + 4>>, 3> buffers;
  std::array<uint32_t, 2> readPosition{};  // local copies for rings 1 and 2

  BroadcastTally tally;
  // One line per record when set: "ring, slot, code".
  std::FILE* log = nullptr;
};

// The workstation's instance, and a fresh one for a test.
BroadcastIntakeState& BroadcastIntake();
void ResetBroadcastIntake();

// 1 for rings 1, 2 and 3; 0 for any other ring number (nothing is touched).
int ProcessBroadcastRing(BroadcastIntakeState& state, platform::WParam ring, platform::LParam param);

// A text field of a broadcast record: up to its first NUL or its whole width
// (the exchange need not terminate it), never past the field.
std::string BroadcastText(const char* field, std::size_t width);
template <std::size_t N>
std::string BroadcastText(const char (&field)[N]) {
  return BroadcastText(field, N);
}

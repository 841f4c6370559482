// `DecoderThread1`, `DecoderThread2`, `DecoderThread3`: one thread per
// internal queue, each taking datagrams out of its queue, decoding them and
// writing its broadcast ring.
//
// A thread waits for its ready message (`AM_QUEUE1_READY` .. 3) or
// `AM_DECODER_QUIT` only, and looks at its run flag at least every 100 ms,
// so a quit is seen at once and shut-down never waits long. The main thread
// posts a ready message only when none is pending, so a fast feed cannot fill
// a decoder's message queue; the thread clears the mark before it works and
// then takes every full slot, so nothing stored is left behind waiting for
// the next datagram.
//
// Thread 3 works in batches: each batch covers the queue's positions from
// where the last batch ended up to the write position (599 at most, so a
// batch of a full queue is never mistaken for an empty one) and is announced
// by one AM_BCAST_READY for ring 3 whose range is the ring positions that
// batch actually wrote. The range therefore names exactly the new records,
// even after a record was dropped for a full ring slot or a malformed
// datagram, and no notice is posted when the batch wrote nothing. When a
// record found its slot still full, one more notice names that slot alone, so
// the workstation takes the record that is still there (one it could not take
// earlier) and the ring moves on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "kolvin/int_queue.h"
#include "kolvin/kolvin_logs.h"
#include "kolvin/ring_record.h"
#include "kolvin/ring_writer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"

namespace kolvin {

// What the receiver counts; read by tests and benchmarks, reset by a new link.
struct KolvinCounters {
  std::atomic<uint64_t> received{0};       // datagrams read from the feeds
  std::atomic<uint64_t> ignored{0};        // codes no queue owns
  std::atomic<uint64_t> queueDropped{0};   // full internal queue
  std::atomic<uint64_t> queueReplaced{0};  // queue 2 displacements
  std::atomic<uint64_t> malformed{0};      // datagrams whose fields ran past their end
  std::atomic<uint64_t> decoded{0};        // records placed in a ring
  std::atomic<uint64_t> ringLost{0};       // records lost for a full ring slot or a failed wait
};

class DecoderThread {
 public:
  struct Setup {
    int number = 1;  // 1..3, the queue and the ring
    IntQueue* queue = nullptr;
    BroadcastRingWriter* ring = nullptr;
    DecoderContext context;
    KolvinLogs* logs = nullptr;
    KolvinCounters* counters = nullptr;
    BroadcastNotice notice;  // thread 3's batch notices
    KolvinBox box;
  };

  DecoderThread() = default;
  ~DecoderThread();
  DecoderThread(const DecoderThread&) = delete;
  DecoderThread& operator=(const DecoderThread&) = delete;

  bool Start(Setup setup);
  bool IsRunning() const { return thread_.IsStarted() && !thread_.Finished(); }
  platform::ThreadId Id() const { return thread_.Id(); }
  // Main thread, after each datagram stored in (or dropped from) the queue.
  void Ready();
  // Posts AM_DECODER_QUIT, clears the run flag, posts again and waits at most
  // `limit`; false (logged, the thread left to end with the process) when it
  // did not end in time.
  bool Stop(platform::Duration limit);

  struct Shared;

 private:
  platform::Thread thread_;
  std::shared_ptr<Shared> shared_;
};

// Decodes one queued datagram of thread `number` and puts its record into
// the ring (the work of one turn; exposed for tests and benchmarks). True
// when the ring's slot was still full.
bool DecodeAndPlace(int number, std::span<const uint8_t> datagram, const DecoderContext& context,
                    BroadcastRingWriter& ring, KolvinLogs* logs, KolvinCounters* counters);

}  // namespace kolvin

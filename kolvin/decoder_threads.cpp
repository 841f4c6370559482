/*
 * Runs one decoder thread per internal queue. Ready posts a wake-up message, the thread empties
 * its queue, and DecodeAndPlace turns each datagram into a ring record and updates the counters.
 * Threads 1 and 2 announce their work through the ring writer, while thread 3 remembers its queue
 * position between wake-ups and reports ranges of ring slots through the notice callback. Start
 * has to succeed before Ready can wake anything, and Stop ends the thread by both a flag and a
 * message.
 */
#include "kolvin/decoder_threads.h"

#include <cstdio>
#include <vector>

#include "ipc/private_messages.h"
#include "kolvin/market_picture_decoder.h"
#include "kolvin/price_decoder.h"
#include "kolvin/session_decoder.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_box.h"

namespace kolvin {

// Owned jointly by the DecoderThread and the running thread, so this block outlives a Stop that
// gave up waiting.
struct DecoderThread::Shared {
  Setup setup;
  std::atomic<bool> run{true};
  // True from a posted ready message until the thread picks it up, so ready messages do not pile
  // up.
  std::atomic<bool> readyPending{false};
  std::shared_ptr<platform::ThreadQueue> queue;
  std::atomic<bool> waitShown{false};
  uint32_t lastBatchEnd = 0;  // thread 3
};

namespace {

constexpr platform::Duration kRunFlagLook = platform::milliseconds(100);
// The largest distance two ring positions can show; a completely full queue therefore needs more
// than one batch.
constexpr uint32_t kMaxBatch = kQueueSlots - 1;

uint32_t ReadyMessage(int number) { return ipc::AM_QUEUE1_READY + static_cast<uint32_t>(number - 1); }

void ReportWaitFailure(DecoderThread::Setup& setup, std::atomic<bool>& shown) {
  if (setup.logs) {
    setup.logs->Write(KolvinLog::kReadError, "%s, KOLVIN : Internal Proc Semaphore%d wait failed\n",
                      KolvinLogs::TimeStamp().c_str(), setup.number);
  }
  // The log gets a line for every failure, the box appears once per Start.
  if (shown.exchange(true) || !setup.box) return;
  char text[64];
  std::snprintf(text, sizeof text, "Internal Proc Semaphore%d Wait Error !!", setup.number);
  setup.box(text, kNetProcCaption, platform::MB_OK | platform::MB_ICONERROR);
}

// Threads 1 and 2: every full slot from the read position on, announced
// to the workstation as one batch when the queue is empty.
void WorkOffQueue(DecoderThread::Shared& s, std::vector<uint8_t>& work) {
  DecoderThread::Setup& setup = s.setup;
  while (s.run.load()) {
    uint32_t length = 0;
    int32_t code = 0;
    const IntQueue::Taken taken = setup.queue->TakeNext(work, length, code);
    if (taken == IntQueue::Taken::kWaitFailed) ReportWaitFailure(setup, s.waitShown);
    if (taken != IntQueue::Taken::kTaken) break;
    DecodeAndPlace(setup.number, std::span<const uint8_t>(work.data(), length), setup.context, *setup.ring,
                   setup.logs, setup.counters);
  }
  // Reached after a failed wait or a stop as well, so records already placed are still announced.
  setup.ring->Announce();
}

// Thread 3: batches from where the last one ended up to the write position.
void WorkOffBatches(DecoderThread::Shared& s, std::vector<uint8_t>& work) {
  DecoderThread::Setup& setup = s.setup;
  while (s.run.load()) {
    const std::optional<uint32_t> write = setup.queue->WritePosition();
    if (!write) {
      ReportWaitFailure(setup, s.waitShown);
      return;
    }
    // Adding kQueueSlots first keeps the unsigned subtraction from going below zero. If the last
    // batch ended two slots before the end and the write position is 3, the span is 5.
    uint32_t span = (*write + kQueueSlots - s.lastBatchEnd) % kQueueSlots;
    if (span == 0) {
      // Equal positions: an empty queue, or one that filled up completely.
      if (!setup.queue->IsFull(s.lastBatchEnd)) return;
      span = kMaxBatch;
    }
    const uint32_t ringStart = setup.ring->WritePosition();
    bool blocked = false;
    for (uint32_t i = 0; i < span && s.run.load(); ++i) {
      const uint32_t position = s.lastBatchEnd;
      uint32_t length = 0;
      int32_t code = 0;
      const IntQueue::Taken taken = setup.queue->TakeAt(position, work, length, code);
      if (taken == IntQueue::Taken::kWaitFailed) {
        ReportWaitFailure(setup, s.waitShown);
        break;
      }
      // Moves on even if the slot held nothing to take; after a failed wait the position stays,
      // and the slot is tried again.
      s.lastBatchEnd = (position + 1) % kQueueSlots;
      if (taken == IntQueue::Taken::kTaken) {
        // The call stands left of the || on purpose: the other way round, one full slot would keep
        // the rest of the batch from being decoded.
        blocked = DecodeAndPlace(3, std::span<const uint8_t>(work.data(), length), setup.context, *setup.ring,
                                 setup.logs, setup.counters) ||
                  blocked;
      }
    }
    const uint32_t ringEnd = setup.ring->WritePosition();
    if (!setup.notice) continue;
    if (ringEnd != ringStart) setup.notice(3, ipc::PackRing3Batch(ringStart, ringEnd));
    // Names the single slot the writer could not fill, wrapping to 0 after the last one. It goes
    // out even when the batch placed no record.
    if (blocked) setup.notice(3, ipc::PackRing3Batch(ringEnd, (ringEnd + 1) % ipc::kRingSlots));
  }
}

void Run(const std::shared_ptr<DecoderThread::Shared>& shared) {
  DecoderThread::Shared& s = *shared;
  std::vector<uint8_t> work(ipc::kBroadcastRecordSize, 0);
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  const platform::MessageFilter filter{0, ipc::AM_QUEUE1_READY, ipc::AM_DECODER_QUIT};
  while (s.run.load()) {
    platform::Message m;
    if (!queue.Peek(m, filter)) {
      queue.Wait(platform::Now() + kRunFlagLook);
      continue;
    }
    if (m.message == ipc::AM_DECODER_QUIT || m.message == platform::WM_QUIT) break;
    if (m.message != ReadyMessage(s.setup.number)) continue;
    // Cleared before the work starts: a datagram queued meanwhile then posts a new message.
    // Cleared afterwards, that call to Ready would be swallowed and the datagram left waiting.
    s.readyPending.store(false);
    if (s.setup.number == 3) {
      WorkOffBatches(s, work);
    } else {
      WorkOffQueue(s, work);
    }
  }
}

}  // namespace

bool DecodeAndPlace(int number, std::span<const uint8_t> datagram, const DecoderContext& context,
                    BroadcastRingWriter& ring, KolvinLogs* logs, KolvinCounters* counters) {
  bool slotFull = false;
  RingRecord record;
  DecodeResult result = DecodeResult::kNotMine;
  bool applied = false;
  switch (number) {
    case 1:
      result = DecodeMarketPicture(datagram, context.maps, record);
      if (result == DecodeResult::kRecord) {
        // The tables are updated before the record goes into the ring, and stay updated even if
        // Put then finds the slot full.
        ApplyMarketPicture(record, context.tables);
        applied = MarketPictureUpdatesTables(record.code);
      }
      break;
    case 2: result = DecodeSessionDatagram(datagram, record); break;
    case 3:
      result = DecodePriceDatagram(datagram, context, record);
      applied = PriceRecordUpdatesTables(record.code);
      break;
    default: break;
  }
  switch (result) {
    case DecodeResult::kRecord: {
      const BroadcastRingWriter::PutResult put = ring.Put(record, applied);
      slotFull = put == BroadcastRingWriter::PutResult::kSlotFull;
      if (put == BroadcastRingWriter::PutResult::kPlaced) {
        if (counters) counters->decoded.fetch_add(1);
      } else if (counters) {
        // Every result but kPlaced counts as lost, though only a full slot is reported to the
        // caller.
        counters->ringLost.fetch_add(1);
      }
      break;
    }
    case DecodeResult::kNoRecord: ring.PassOver(); break;
    case DecodeResult::kMalformed:
    case DecodeResult::kNotMine:
      // A datagram the decoder does not own is counted and logged like a malformed one, as is any
      // number outside 1 to 3.
      if (counters) counters->malformed.fetch_add(1);
      if (logs) {
        logs->Write(KolvinLog::kReadError, "%s, KOLVIN : Malformed datagram %d of %u bytes dropped from queue %d\n",
                    KolvinLogs::TimeStamp().c_str(), static_cast<int>(QueuedCode(datagram)),
                    static_cast<unsigned>(datagram.size()), number);
      }
      break;
  }
  return slotFull;
}

DecoderThread::~DecoderThread() {
  if (IsRunning()) Stop(platform::seconds(2));
}

bool DecoderThread::Start(Setup setup) {
  shared_ = std::make_shared<Shared>();
  shared_->setup = std::move(setup);
  std::shared_ptr<Shared> shared = shared_;
  char name[16];
  std::snprintf(name, sizeof name, "DecoderThread%d", shared->setup.number);
  // The lambda holds the shared block, not this object, so the thread does not depend on the
  // DecoderThread staying alive.
  thread_ = platform::Thread::Start(name, [shared] { Run(shared); });
  if (!thread_.IsStarted()) return false;
  shared_->queue = thread_.Queue();
  return true;
}

void DecoderThread::Ready() {
  if (!shared_ || shared_->readyPending.exchange(true)) return;
  if (!shared_->queue || !shared_->queue->Post(0, ReadyMessage(shared_->setup.number), 0, 0)) {
    // Taken back when nothing was posted; otherwise every later call would return at the first
    // test and the thread would not be woken again.
    shared_->readyPending.store(false);
  }
}

bool DecoderThread::Stop(platform::Duration limit) {
  if (!shared_ || !thread_.IsStarted()) return true;
  if (shared_->queue) shared_->queue->Post(0, ipc::AM_DECODER_QUIT, 0, 0);
  // The work loops look at this flag and not at messages, so it ends them between two datagrams;
  // the quit message ends the idle wait.
  shared_->run.store(false);
  if (shared_->queue) shared_->queue->Post(0, ipc::AM_DECODER_QUIT, 0, 0);
  const bool ended = thread_.Join(limit);
  if (!ended) platform::Diagnostic("DecoderThread%d did not end in time; left to end with the program", shared_->setup.number);
  return ended;
}

}  // namespace kolvin

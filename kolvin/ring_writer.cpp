/*
 * Each record is copied into its slot while the ring's semaphore is held, and the semaphore is
 * given back before the write position moves or a notice goes out. Putting a record and passing
 * over a slot share one step, whose moved flag tells the announcement that there is a new position
 * to publish. A full slot or a failed wait leaves the position alone, so the next record tries the
 * same slot.
 */
#include "kolvin/ring_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"

namespace kolvin {

// The exchange marks the flag even when no box is set, and of several callers just one sees it
// still false.
void BroadcastRingWriter::ReportOnce(std::atomic<bool>& shown, const char* format) {
  if (shown.exchange(true) || !setup_.box) return;
  char text[64];
  std::snprintf(text, sizeof text, format, setup_.ring);
  setup_.box(text, kNetProcCaption, platform::MB_OK | platform::MB_ICONERROR);
}

namespace {
// How often a wait looks whether the program is ending.
constexpr platform::Duration kEndingLook = platform::milliseconds(100);
}  // namespace

bool BroadcastRingWriter::TakeUnlessEnding(platform::Semaphore& semaphore) {
  const platform::TimePoint deadline = platform::Now() + setup_.waitLimit;
  for (;;) {
    if (Ending()) return false;
    const platform::Duration left = deadline - platform::Now();
    // Once the limit is used up, one last look without waiting still takes a semaphore that is
    // free.
    if (left <= platform::Duration::zero()) return platform::Acquired(semaphore.Wait(platform::Duration::zero()));
    // Waiting in slices lets the loop look at the ending flag in between: a limit of 250 ms gives
    // waits of about 100, 100 and 50 ms.
    if (platform::Acquired(semaphore.Wait(std::min(left, kEndingLook)))) return true;
  }
}

BroadcastRingWriter::PutResult BroadcastRingWriter::Put(const RingRecord& record, bool applied) {
  const char* status = applied ? "Updated" : "Dropped";
  const uint32_t position = writePosition_;
  if (!setup_.slots || !setup_.dataSemaphore || !TakeUnlessEnding(*setup_.dataSemaphore)) {
    // Read once, so that the box and the returned result agree even if the program starts to end
    // in between.
    const bool ending = Ending();
    if (!ending) ReportOnce(dataWaitShown_, kRingWaitErrorFormat);
    lost_.fetch_add(1);
    if (setup_.logs) {
      setup_.logs->Write(KolvinLogs::RingLog(setup_.ring), "%s, %d, %ld, %ld, %s\n", KolvinLogs::TimeStamp().c_str(),
                         static_cast<int>(position), 0L, static_cast<long>(record.code), status);
    }
    return ending ? PutResult::kEnding : PutResult::kWaitFailed;
  }
  ipc::BroadcastSlot& slot = setup_.slots->slots[position];
  if (slot.full) {
    // Read before the release, because the workstation may empty the slot as soon as it can take
    // the semaphore.
    const auto existing = static_cast<int32_t>(protocol::LoadLe32(slot.record));
    setup_.dataSemaphore->Release();
    lost_.fetch_add(1);
    if (setup_.logs) {
      setup_.logs->Write(KolvinLogs::RingLog(setup_.ring), "%s, %d, %ld, %ld, %s\n", KolvinLogs::TimeStamp().c_str(),
                         static_cast<int>(position), static_cast<long>(existing), static_cast<long>(record.code),
                         status);
    }
    return PutResult::kSlotFull;
  }
  // Zeroing the whole slot keeps the tail of a longer earlier record from showing behind a shorter
  // one.
  std::memset(&slot, 0, sizeof slot);
  slot.full = 1;
  std::memcpy(slot.record, record.bytes, record.size);
  setup_.dataSemaphore->Release();
  placed_.fetch_add(1);

  Advance();
  if (setup_.ring != 3 && ++unannouncedRecords_ >= kMostUnannounced) Announce();
  return PutResult::kPlaced;
}

void BroadcastRingWriter::PassOver() { Advance(); }

void BroadcastRingWriter::Advance() {
  writePosition_ = writePosition_ + 1 == ipc::kRingSlots ? 0 : writePosition_ + 1;
  moved_ = true;
}

void BroadcastRingWriter::Announce() {
  if (setup_.ring == 3 || !moved_) return;
  const uint32_t start = announcedPosition_;
  const bool records = unannouncedRecords_ > 0;
  // The batch is closed before the wait, so a header that cannot be taken does not hold back the
  // notice.
  moved_ = false;
  unannouncedRecords_ = 0;
  announcedPosition_ = writePosition_;
  if (setup_.header) {
    if (setup_.headerSemaphore && TakeUnlessEnding(*setup_.headerSemaphore)) {
      setup_.header->nextWrite = writePosition_;
      setup_.headerSemaphore->Release();
    } else if (!Ending()) {
      // The reader copes with a header that lags: it scans the ring when the
      // positions look equal, and the next announcement stores the position again.
      ReportOnce(headerWaitShown_, kHeaderWaitErrorFormat);
    }
  }
  if (records && setup_.notice) {
    setup_.notice(static_cast<platform::WParam>(setup_.ring), ipc::PackPositionedBatch(start, writePosition_));
  }
}

}  // namespace kolvin

// The writing side of one shared broadcast ring (`NetProcRing` 1, 2 or 3);
// each ring has exactly this one writer, its decoder thread.
//
// A record goes into the slot at the write position only when that slot is
// free; a slot the workstation has not emptied yet keeps its record, the new
// one is logged in the ring's drop log ("Updated" when the decoder has
// already applied it to the tables, else "Dropped") and lost, and the write
// position stays. Rings 1 and 2 are announced by batches too: Announce()
// stores the write position in the ring header, then posts one
// AM_BCAST_READY (wParam the ring, lParam the marked batch of positions
// written since the last one); their decoder threads announce when their
// queue is empty, and Put itself every kMostUnannounced records, so a long
// run of datagrams is seen while it lasts. Ring 3's records are announced by
// its decoder thread's batches and its header is never written.
//
// The waits on the ring's and the header's semaphores are bounded (the
// setting KDP_WAIT_KOLVIN_RING_MS, default 5 s), so a workstation that stops
// or dies holding one never hangs the receiver: the record is then not
// placed, the drop log says so and the failure is shown once. A wait also
// gives up within a tenth of a second once the program is ending (`ending`
// set): that is an ordinary end, so the record is dropped without a box.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "ipc/broadcast_rings.h"
#include "kolvin/kolvin_logs.h"
#include "kolvin/ring_record.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/kernel/semaphore.h"

namespace kolvin {

// Posts AM_BCAST_READY to the workstation's main window.
using BroadcastNotice = std::function<void(platform::WParam ring, platform::LParam param)>;

class BroadcastRingWriter {
 public:
  struct Setup {
    int ring = 1;  // 1..3
    ipc::NetProcRing* slots = nullptr;
    ipc::BroadcastRingHeader* header = nullptr;
    platform::Semaphore* dataSemaphore = nullptr;
    platform::Semaphore* headerSemaphore = nullptr;
    BroadcastNotice notice;
    KolvinLogs* logs = nullptr;
    KolvinBox box;
    // Set when the program ends; the waits give up then. Null: never.
    const std::atomic<bool>* ending = nullptr;
    platform::Duration waitLimit = platform::ConfiguredWait("KOLVIN_RING", platform::seconds(5));
  };

  BroadcastRingWriter() = default;
  explicit BroadcastRingWriter(Setup setup) : setup_(std::move(setup)) {}

  enum class PutResult { kPlaced, kSlotFull, kWaitFailed, kEnding };
  // Places a decoded record; `applied` names the drop status.
  PutResult Put(const RingRecord& record, bool applied);
  // Advances past the slot at the write position without writing it (the
  // code that has no decoder still takes a slot of ring 2).
  void PassOver();
  // Rings 1 and 2: the header's write position and one notice of the
  // records placed since the last announcement (none when only slots were
  // passed over); nothing when nothing moved, nor for ring 3.
  void Announce();
  static constexpr uint32_t kMostUnannounced = 64;

  uint32_t WritePosition() const { return writePosition_; }
  int Ring() const { return setup_.ring; }
  uint64_t Placed() const { return placed_.load(); }
  uint64_t Lost() const { return lost_.load(); }

 private:
  void Advance();
  bool Ending() const { return setup_.ending && setup_.ending->load(); }
  // Takes `semaphore` within the wait limit unless the program ends first.
  bool TakeUnlessEnding(platform::Semaphore& semaphore);
  void ReportOnce(std::atomic<bool>& shown, const char* format);

  Setup setup_;
  uint32_t writePosition_ = 0;
  uint32_t announcedPosition_ = 0;  // the write position the header and the last notice gave
  uint32_t unannouncedRecords_ = 0;
  bool moved_ = false;              // the write position moved since the last announcement
  std::atomic<uint64_t> placed_{0};
  std::atomic<uint64_t> lost_{0};
  std::atomic<bool> dataWaitShown_{false};
  std::atomic<bool> headerWaitShown_{false};
};

inline constexpr const char* kRingWaitErrorFormat = "Net Proc Semaphore%d Wait Error !!";
inline constexpr const char* kHeaderWaitErrorFormat = "Net Proc Header%d Semaphore Wait Error !!";
inline constexpr const char* kNetProcCaption = "NETPROC";

}  // namespace kolvin

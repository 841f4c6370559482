/*
 * Keeps datagrams in a fixed circle of slots, where each slot's `full` flag, not the distance
 * between the positions, tells whether it holds data. Equal positions can therefore mean an empty
 * or a full queue. `Store` fills at the write position and the take methods clear flags and move
 * the read position, each under the semaphore. `Allocate` and `CreateSemaphore` must both succeed
 * first; until then storing and taking report a failed wait.
 */
#include "kolvin/int_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "protocol/byte_reader.h"

namespace kolvin {

// `length[i]` belongs to `slot[i]`; `Fill` writes the two together.
struct IntQueue::Slots {
  ipc::BroadcastSlot slot[kQueueSlots];
  uint32_t length[kQueueSlots];
};

namespace {

uint32_t Previous(uint32_t position) { return position == 0 ? kQueueSlots - 1 : position - 1; }
uint32_t Next(uint32_t position) { return position + 1 == kQueueSlots ? 0 : position + 1; }

int32_t CodeOf(const ipc::BroadcastSlot& slot) { return static_cast<int32_t>(protocol::LoadLe32(slot.record)); }

// Cuts a datagram longer than a record and zeroes the rest of the slot, so no bytes of the slot's
// previous datagram remain behind a shorter one.
void Fill(ipc::BroadcastSlot& slot, uint32_t& length, std::span<const uint8_t> datagram) {
  const std::size_t n = std::min(datagram.size(), ipc::kBroadcastRecordSize);
  std::memcpy(slot.record, datagram.data(), n);
  std::memset(slot.record + n, 0, ipc::kBroadcastRecordSize - n);
  length = static_cast<uint32_t>(n);
  slot.full = 1;
}

}  // namespace

IntQueue::IntQueue() = default;

// After true the caller must release the semaphore on every path; after false it must not, as it
// holds nothing.
bool IntQueue::Lock() { return semaphore_ && platform::Acquired(semaphore_->Wait(waitLimit_)); }
IntQueue::~IntQueue() = default;

bool IntQueue::Allocate() {
  slots_.reset(new (std::nothrow) Slots{});
  write_ = read_ = 0;
  return slots_ != nullptr;
}

bool IntQueue::CreateSemaphore(std::string_view name) {
  semaphore_ = std::make_unique<platform::Semaphore>(platform::Semaphore::Create(name, 1, 1));
  return semaphore_->IsOpen();
}

IntQueue::Stored IntQueue::Store(std::span<const uint8_t> datagram, bool displace, bool (*displaceable)(int32_t)) {
  Stored result;
  if (!slots_ || !Lock()) {
    result.kind = Stored::kWaitFailed;
    return result;
  }
  // Both positions are noted before any change, so the result shows the queue as this call found
  // it.
  result.writePosition = write_;
  result.readPosition = read_;
  ipc::BroadcastSlot& slot = slots_->slot[write_];
  if (!slot.full) {
    Fill(slot, slots_->length[write_], datagram);
    result.kind = Stored::kStored;
    result.slot = write_;
    write_ = Next(write_);
  } else {
    result.kind = Stored::kDropped;
    result.existingCode = CodeOf(slot);
    result.slot = write_;
    if (displace && displaceable) {
      // With both positions at 5 the search runs 4, 3 .. 0, 599 .. 6 and stops at 5, so the oldest
      // datagram is not displaced. With write at 10 and read at 7 it looks at 10, 9 and 8.
      for (uint32_t p = write_ == read_ ? Previous(write_) : write_; p != read_; p = Previous(p)) {
        ipc::BroadcastSlot& candidate = slots_->slot[p];
        if (candidate.full && displaceable(CodeOf(candidate))) {
          result.kind = Stored::kReplaced;
          result.slot = p;
          result.existingCode = CodeOf(candidate);
          // Neither position moves: the new datagram takes over the old one's turn, and its length
          // replaces the old length.
          Fill(candidate, slots_->length[p], datagram);
          break;
        }
      }
    }
  }
  semaphore_->Release();
  return result;
}

// The caller must hold the semaphore. On `kEmpty`, `length` and `code` stay unset. `out` should
// have room for a whole record, because bytes that do not fit are gone once the flag is cleared.
IntQueue::Taken IntQueue::TakeLocked(uint32_t position, std::span<uint8_t> out, uint32_t& length, int32_t& code) {
  ipc::BroadcastSlot& slot = slots_->slot[position];
  if (!slot.full) return Taken::kEmpty;
  code = CodeOf(slot);
  length = std::min<uint32_t>(slots_->length[position], static_cast<uint32_t>(out.size()));
  std::memcpy(out.data(), slot.record, length);
  slot.full = 0;
  return Taken::kTaken;
}

IntQueue::Taken IntQueue::TakeNext(std::span<uint8_t> out, uint32_t& length, int32_t& code) {
  if (!slots_ || !Lock()) return Taken::kWaitFailed;
  Taken taken = TakeLocked(read_, out, length, code);
  if (taken == Taken::kTaken) read_ = Next(read_);
  semaphore_->Release();
  return taken;
}

IntQueue::Taken IntQueue::TakeAt(uint32_t position, std::span<uint8_t> out, uint32_t& length, int32_t& code) {
  // A position outside the circle is also answered with `kWaitFailed`, before the semaphore is
  // touched.
  if (!slots_ || position >= kQueueSlots || !Lock()) {
    return Taken::kWaitFailed;
  }
  Taken taken = TakeLocked(position, out, length, code);
  // The read position follows the slot taken, so taking 599 sets it to 0. `Store` relies on it as
  // the end of its displacement search.
  if (taken == Taken::kTaken) read_ = Next(position);
  semaphore_->Release();
  return taken;
}

std::optional<uint32_t> IntQueue::WritePosition() {
  if (!slots_ || !Lock()) return std::nullopt;
  // Copied while the semaphore is held; a later `Store` may already have moved on when the caller
  // uses it.
  const uint32_t position = write_;
  semaphore_->Release();
  return position;
}

bool IntQueue::IsFull(uint32_t position) {
  if (!slots_ || position >= kQueueSlots || !Lock()) return false;
  const bool full = slots_->slot[position].full != 0;
  semaphore_->Release();
  return full;
}

}  // namespace kolvin

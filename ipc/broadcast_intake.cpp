#include "ipc/broadcast_intake.h"
#include "ipc/broadcast_ring_reset.h"

#include <cstring>

#include "platform/kernel/diagnostics.h"
#include "protocol/byte_reader.h"

namespace {

std::unique_ptr<BroadcastIntakeState>& Instance() {
  static std::unique_ptr<BroadcastIntakeState> state = std::make_unique<BroadcastIntakeState>();
  return state;
}

uint32_t Next(uint32_t position) { return position + 1 == ipc::kRingSlots ? 0 : position + 1; }

uint8_t* Buffer(BroadcastIntakeState& state, int ring) {
  auto& buffer = state.buffers[static_cast<size_t>(ring)];
  if (!buffer) buffer = std::make_unique<std::array<uint8_t, ipc::kBroadcastRecordSize + 4>>();
  return buffer->data();
}

void Hand(BroadcastIntakeState& state, int ring, int32_t code, const uint8_t* record, uint32_t slot) {
  std::span<const uint8_t> bytes(record, ipc::kBroadcastRecordSize);
  // Every record taken is counted, whoever handles it.
  state.tally.records[static_cast<size_t>(ring)]++;
  state.tally.byCode[static_cast<size_t>(ring)][code]++;
  if (state.log) {
    std::fprintf(state.log, "%d, %u, %d\n", ring + 1, static_cast<unsigned>(slot), static_cast<int>(code));
    std::fflush(state.log);
  }
  if (const auto& handler = state.handlers[static_cast<size_t>(ring)]; handler.Available()) handler(code, bytes, slot);
}

bool Take(BroadcastIntakeState& state, platform::Semaphore* semaphore, int ring) {
  if (semaphore && platform::Acquired(semaphore->Wait(state.waitLimit))) return true;
  state.tally.semaphoreFailures++;
  platform::Diagnostic("broadcast ring %d: semaphore not taken; its records wait for the next notice", ring + 1);
  return false;
}

void SetSlotRead(BroadcastIntakeState& state, int ring, uint32_t slot) {
  if (state.slotRead) state.slotRead->slot[ring] = slot;
}

// Rings 1 and 2: from the header's read position up to its write position.
// A batch notice whose end this intake has read to already was emptied by
// an earlier notice's pass (the header had moved on before it): nothing is
// taken for it. Every batch is announced after it is written, so a record
// written later has a notice of its own still to come.
void ProcessPositionedRing(BroadcastIntakeState& state, int ring, platform::LParam param) {
  ipc::NetProcRing* slots = state.rings[static_cast<size_t>(ring)];
  ipc::BroadcastRingHeader* header = state.headers[static_cast<size_t>(ring)];
  platform::Semaphore* data = state.ringSemaphores[static_cast<size_t>(ring)];
  platform::Semaphore* guard = state.headerSemaphores[static_cast<size_t>(ring)];
  if (!slots || !header) return;
  if (const std::optional<ipc::Ring3Batch> batch = ipc::PositionedBatchOf(param);
      batch && batch->end == state.readPosition[static_cast<size_t>(ring)] && batch->start != batch->end) {
    ++state.tally.noticesAlreadyRead;
    return;
  }

  if (!Take(state, guard, ring)) return;
  uint32_t write = header->nextWrite % ipc::kRingSlots;
  uint32_t read = header->nextRead % ipc::kRingSlots;
  if (ring == 1) header->nextRead = write;
  guard->Release();

  // Equal positions: records written after the notice but before the header
  // moved on, or a ring that filled up completely. Look once round the ring.
  bool firstTurn = false;
  if (read == write) {
    uint32_t p = read;
    for (uint32_t n = 0; n < ipc::kRingSlots; ++n, p = Next(p)) {
      if (slots->slots[p].full == 1) {
        read = p;
        firstTurn = true;
        break;
      }
    }
  }
  uint8_t* buffer = Buffer(state, ring);
  while (read != write || firstTurn) {
    firstTurn = false;
    const uint32_t slot = read;
    if (!Take(state, data, ring)) break;  // the slot waits for the next notice
    read = Next(read);
    SetSlotRead(state, ring, slot);
    header->nextRead = read;
    state.readPosition[static_cast<size_t>(ring)] = read;
    ipc::BroadcastSlot& s = slots->slots[slot];
    if (s.full) {
      const auto code = static_cast<int32_t>(protocol::LoadLe32(s.record));
      std::memset(buffer, 0, ipc::kBroadcastRecordSize + 4);
      std::memcpy(buffer, s.record, ipc::kBroadcastRecordSize);
      s.full = 0;
      data->Release();
      Hand(state, ring, code, buffer, slot);
    } else {
      data->Release();
    }
  }
}

// Ring 3: the batch's positions, under the ring semaphore throughout.
void ProcessBatch(BroadcastIntakeState& state, platform::LParam param) {
  ipc::NetProcRing* slots = state.rings[2];
  platform::Semaphore* data = state.ringSemaphores[2];
  if (!slots) return;
  const ipc::Ring3Batch batch = ipc::UnpackRing3Batch(param);
  if (batch.start >= ipc::kRingSlots || batch.end >= ipc::kRingSlots) {
    platform::Diagnostic("broadcast ring 3: batch %u..%u outside the ring ignored", static_cast<unsigned>(batch.start),
                         static_cast<unsigned>(batch.end));
    return;
  }
  if (batch.start == batch.end) return;
  if (!Take(state, data, 2)) return;
  uint8_t* buffer = Buffer(state, 2);
  for (uint32_t p = batch.start; p != batch.end; p = Next(p)) {
    SetSlotRead(state, 2, p);
    ipc::BroadcastSlot& s = slots->slots[p];
    if (!s.full) continue;
    const auto code = static_cast<int32_t>(protocol::LoadLe32(s.record));
    std::memset(buffer, 0, ipc::kBroadcastRecordSize + 4);
    std::memcpy(buffer, s.record, ipc::kBroadcastRecordSize);
    s.full = 0;
    Hand(state, 2, code, buffer, p);
  }
  data->Release();
}

}  // namespace

BroadcastIntakeState& BroadcastIntake() { return *Instance(); }

void ResetBroadcastIntake() { Instance() = std::make_unique<BroadcastIntakeState>(); }

int ResetRingsForNewWriter(BroadcastIntakeState& state) {
  if (state.attach && !state.rings[0]) state.attach(state);
  int givenBack = 0;
  // The main thread holds none of them between notices: a count of 0 is the
  // dead writer's.
  auto giveBack = [&](platform::Semaphore* semaphore) {
    if (semaphore && semaphore->IsOpen() && semaphore->Count() == 0 && semaphore->Release()) ++givenBack;
  };
  for (size_t ring = 0; ring < 3; ++ring) {
    giveBack(state.ringSemaphores[ring]);
    giveBack(state.headerSemaphores[ring]);
    if (ipc::NetProcRing* slots = state.rings[ring]) {
      for (ipc::BroadcastSlot& slot : slots->slots) slot.full = 0;
    }
    if (ipc::BroadcastRingHeader* header = state.headers[ring]) *header = ipc::BroadcastRingHeader{};
    if (ring < 2) state.readPosition[ring] = 0;
    SetSlotRead(state, static_cast<int>(ring), 0);
  }
  return givenBack;
}

int ProcessBroadcastRing(BroadcastIntakeState& state, platform::WParam ring, platform::LParam param) {
  if (ring >= 1 && ring <= 3 && !state.rings[static_cast<size_t>(ring) - 1] && state.attach) state.attach(state);
  switch (ring) {
    case 1:
    case 2: ProcessPositionedRing(state, static_cast<int>(ring) - 1, param); return 1;
    case 3: ProcessBatch(state, param); return 1;
    default: return 0;
  }
}

std::string BroadcastText(const char* field, std::size_t width) {
  return std::string(protocol::FixedText(field, width));
}

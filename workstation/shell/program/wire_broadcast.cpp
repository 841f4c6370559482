#include "workstation/shell/program/wire_broadcast.h"

#include <cstdlib>
#include <vector>

#include "ipc/shared_objects.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/inspect.h"
#include "ipc/broadcast_intake.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

template <class View>
View* MappedView(HostLinkState& link, std::string_view name, size_t size) {
  auto it = link.mappings.find(name);
  if (it == link.mappings.end() || !it->second.Data() || it->second.Size() < size) return nullptr;
  return reinterpret_cast<View*>(it->second.Data());
}

platform::Semaphore* OpenOrNull(platform::Semaphore& semaphore) { return semaphore.IsOpen() ? &semaphore : nullptr; }

// The shared objects exist from the main window's creation on; the first
// notice of a ring (the market-data flag is set only once the session is
// ready) finds them.
void AttachOnNotice(BroadcastIntakeState& intake) {
  static bool told = false;
  if (!AttachBroadcastRings(intake, HostLink()) && !told) {
    told = true;
    platform::Diagnostic("kdp: a broadcast ring's shared objects are missing; its notices are not read");
  }
}

void LogTally() {
  platform::Diagnostic("kdp: broadcast records taken: %s", BroadcastTallyText(BroadcastIntake()).c_str());
}

}  // namespace

bool AttachBroadcastRings(BroadcastIntakeState& intake, HostLinkState& link) {
  bool all = true;
  for (size_t i = 0; i < ipc::kRingCount; ++i) {
    ipc::NetProcRing* ring = MappedView<ipc::NetProcRing>(link, ipc::kNetProcDataMappingNames[i], sizeof(ipc::NetProcRing));
    ipc::BroadcastRingHeader* header = link.ringHeaders[i];
    platform::Semaphore* data = OpenOrNull(link.netprocdata_semaphore[i]);
    platform::Semaphore* guard = OpenOrNull(link.netprochdr_semaphore[i]);
    // Ring 3 takes its positions from the notice: no header is read.
    const bool complete = ring && data && (i == 2 || (header && guard));
    if (!complete) {
      all = false;
      continue;
    }
    intake.headers[i] = header;
    intake.ringSemaphores[i] = data;
    intake.headerSemaphores[i] = guard;
    intake.rings[i] = ring;  // last: a ring is read only once all its objects are set
  }
  intake.slotRead = MappedView<ipc::KdpSlotReadBlock>(link, ipc::kSlotReadMappingName, sizeof(ipc::KdpSlotReadBlock));
  return all;
}

std::string BroadcastTallyText(const BroadcastIntakeState& intake) {
  std::string text;
  for (size_t i = 0; i < intake.tally.records.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += "ring" + std::to_string(i + 1) + "=" + std::to_string(intake.tally.records[i].load(std::memory_order_relaxed));
  }
  return text;
}

void WireBroadcast() {
  BroadcastIntakeState& intake = BroadcastIntake();
  intake.attach = AttachOnNotice;
  // The dump says how many records each ring gave; read off the main thread,
  // so only the atomic counts.
  platform::AddInspectSection("broadcast", [] {
    const BroadcastIntakeState& state = BroadcastIntake();
    std::vector<std::string> items;
    for (size_t i = 0; i < state.tally.records.size(); ++i)
      items.push_back("ring" + std::to_string(i + 1) + "=" +
                      std::to_string(state.tally.records[i].load(std::memory_order_relaxed)));
    return items;
  });
  // Registered after the intake exists, so it runs before the intake goes.
  std::atexit(LogTally);
}

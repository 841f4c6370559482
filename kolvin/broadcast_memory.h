// `AttachBroadcastMemory`: the receiver's hold on what the workstation
// created (the three rings and their headers with their semaphores, the
// touchline and scrip-detail tables, the three scrip maps) and on its own
// three internal queues and their semaphores.
//
// Every mapping is checked against the size it must have before it is used:
// a ring or header that is too small counts as not mapped, and the tables
// and maps are used only as far as they hold whole records, however large
// the counts of the version check are.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ipc/broadcast_rings.h"
#include "kolvin/int_queue.h"
#include "kolvin/kolvin_logs.h"
#include "kolvin/ring_record.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"

namespace kolvin {

struct VersionCounts {
  int32_t scripCount = 0;
  int32_t qelScripMapCount = 0;
  int32_t qelDervScripMapCount = 0;
};

struct BroadcastMemory {
  std::array<platform::SharedMemory, 3> rings;
  std::array<std::unique_ptr<platform::Semaphore>, 3> ringSemaphores;
  std::array<platform::SharedMemory, 3> headers;
  std::array<std::unique_ptr<platform::Semaphore>, 3> headerSemaphores;
  platform::SharedMemory touchline;
  platform::SharedMemory scripDetail;
  platform::SharedMemory scripDetMap;
  platform::SharedMemory qelScripDetMap;
  platform::SharedMemory qelDervScripMap;
  VersionCounts counts;

  ipc::NetProcRing* Ring(int index) { return reinterpret_cast<ipc::NetProcRing*>(rings[static_cast<size_t>(index)].Data()); }
  ipc::BroadcastRingHeader* Header(int index) {
    return reinterpret_cast<ipc::BroadcastRingHeader*>(headers[static_cast<size_t>(index)].Data());
  }
  ScripMaps Maps() const;
  // The rows of both tables, at most the scrip count.
  MarketTables Tables();
  void Close();
};

// Allocates the queues, opens and maps everything in the system's order and
// creates the queue semaphores; the first failure shows its box and returns
// false.
bool AttachBroadcastMemory(BroadcastMemory& memory, std::array<IntQueue, 3>& queues, const KolvinBox& box);

}  // namespace kolvin

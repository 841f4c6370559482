/*
 * Opens the shared memory and semaphores that must already exist and creates only the semaphores
 * of the internal queues. AttachBroadcastMemory stops at the first failure and leaves what it has
 * attached so far in place, for Close to release. The counts in BroadcastMemory must be filled in
 * before attaching, since they decide which instrument maps are opened, and they later limit the
 * rows Tables hands out. Close does not touch the queues, which belong to the caller.
 */
#include "kolvin/broadcast_memory.h"

#include <cstdio>
#include <string>

#include "ipc/shared_objects.h"
#include "platform/window/message_box.h"

namespace kolvin {
namespace {

void Show(const KolvinBox& box, const std::string& text, std::string_view caption) {
  // The box is optional; without one a failure shows only in the return value.
  if (box) box(text, caption, kKolvinErrorBox);
}

// Opens and maps `name`; a mapping smaller than `minimum` counts as not mapped.
bool OpenMapping(platform::SharedMemory& memory, std::string_view name, size_t minimum, const std::string& openText,
                 const std::string& mapText, const KolvinBox& box) {
  memory = platform::SharedMemory::Open(name);
  if (!memory) {
    Show(box, openText, "OpenFileMapping");
    return false;
  }
  // The size is tested before mapping, so a block that is too small is never mapped here. A
  // minimum of 0 leaves the limit to whoever reads the rows.
  if (memory.Size() < minimum || !memory.Map()) {
    memory.Close();
    Show(box, mapText, "MapViewOfFile");
    return false;
  }
  return true;
}

template <class Record>
std::span<Record> TableRows(platform::SharedMemory& memory, int32_t count) {
  // A negative count has to be turned away here: cast to size_t it would become huge and lift the
  // limit below.
  if (!memory.Data() || count <= 0) return {};
  // The division drops a partial record at the end. With room for 80 whole records, a count of 100
  // gives 80 rows and a count of 50 gives 50.
  size_t rows = memory.Size() / sizeof(Record);
  if (static_cast<size_t>(count) < rows) rows = static_cast<size_t>(count);
  return std::span<Record>(reinterpret_cast<Record*>(memory.Data()), rows);
}

// The format must hold exactly one int conversion; text beyond 127 characters is cut off.
std::string Numbered(const char* format, int n) {
  char text[128];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

}  // namespace

ScripMaps BroadcastMemory::Maps() const {
  return ScripMaps{
      MapEntries<ScripCodeMapEntry>(scripDetMap.Data(), scripDetMap.Size(), counts.scripCount),
      MapEntries<QelScripMapEntry>(qelScripDetMap.Data(), qelScripDetMap.Size(), counts.qelScripMapCount),
      MapEntries<QelScripMapEntry>(qelDervScripMap.Data(), qelDervScripMap.Size(), counts.qelDervScripMapCount),
  };
}

// The spans point straight into the mappings, so they must not be used after Close.
MarketTables BroadcastMemory::Tables() {
  return MarketTables{TableRows<TouchlineRecord>(touchline, counts.scripCount),
                      TableRows<ScripDetailRecord>(scripDetail, counts.scripCount)};
}

void BroadcastMemory::Close() {
  for (auto& m : rings) m.Close();
  for (auto& s : ringSemaphores) s.reset();
  for (auto& m : headers) m.Close();
  for (auto& s : headerSemaphores) s.reset();
  touchline.Close();
  scripDetail.Close();
  scripDetMap.Close();
  qelScripDetMap.Close();
  qelDervScripMap.Close();
}

bool AttachBroadcastMemory(BroadcastMemory& memory, std::array<IntQueue, 3>& queues, const KolvinBox& box) {
  // Queues come first, so an allocation failure returns before anything in the memory block has
  // been opened.
  for (IntQueue& queue : queues) {
    if (!queue.Allocate()) {
      Show(box, "Kolvin : Internal Queue Memory Allocation Failure", "Message");
      return false;
    }
  }
  // Indexes run from 0 but the texts count from 1: a failure at index 0 is reported as Data1.
  for (int i = 0; i < 3; ++i) {
    if (!OpenMapping(memory.rings[i], ipc::kNetProcDataMappingNames[i], sizeof(ipc::NetProcRing),
                     Numbered("Unable To Open Shared Memory For NetProc Data%d Info", i + 1),
                     Numbered("Get Pointer to the Shared Memory For NetProc Data%d Info Failed", i + 1), box)) {
      return false;
    }
  }
  for (int i = 0; i < 3; ++i) {
    memory.ringSemaphores[i] = std::make_unique<platform::Semaphore>(platform::Semaphore::Open(ipc::kNetProcDataSemaphoreNames[i]));
    if (!memory.ringSemaphores[i]->IsOpen()) {
      Show(box, Numbered("Couldn't Open NetProc Semaphore%d", i + 1), "OpenSemaphore");
      return false;
    }
  }
  // These semaphores are created, not opened as the ring semaphores above are, because the queues
  // are the receiver's own.
  for (int i = 0; i < 3; ++i) {
    if (!queues[i].CreateSemaphore(ipc::kIntQueueSemaphoreNames[i])) {
      Show(box, Numbered("Couldn't Create IntQueueData Semaphore%d", i + 1), "CreateSemaphore");
      return false;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (!OpenMapping(memory.headers[i], ipc::kNetProcHeaderMappingNames[i], sizeof(ipc::BroadcastRingHeader),
                     Numbered("Unable To Open Shared Memory For NetProc Header%d Info", i + 1),
                     Numbered("Get Pointer to the Shared Memory For NetProc Header%d Info Failed", i + 1), box)) {
      return false;
    }
    // Each header is followed by its own semaphore, so a failure at the second header leaves the
    // first one complete with its semaphore.
    memory.headerSemaphores[i] =
        std::make_unique<platform::Semaphore>(platform::Semaphore::Open(ipc::kNetProcHeaderSemaphoreNames[i]));
    if (!memory.headerSemaphores[i]->IsOpen()) {
      Show(box, Numbered("Couldn't Open NetProc Header%d Semaphore", i + 1), "OpenSemaphore");
      return false;
    }
  }
  // The || chain stops at the first mapping that fails, so one box is shown and the later ones are
  // not tried.
  if (!OpenMapping(memory.touchline, ipc::kTouchlineMappingName, 0, "Unable To Open Shared Memory For Tline Data",
                   "Get Pointer to the Shared Memory For Tline Data Failed", box) ||
      !OpenMapping(memory.scripDetail, ipc::kScripDetailMappingName, 0,
                   "Unable To Open Shared Memory For ScripDetail Data",
                   "Get Pointer to the Shared Memory For ScripDetail Data Failed", box) ||
      !OpenMapping(memory.scripDetMap, ipc::kScripDetMapMappingName, 0,
                   "Unable To Open Shared Memory For ScripDetMap Data",
                   "Get Pointer to the Shared Memory For ScripDetMap Data Failed", box)) {
    return false;
  }
  // An instrument map without entries holds nothing to search (and the
  // workstation may not have been able to make one of no bytes): it is not
  // needed then.
  struct QelMap {
    // A reference, so OpenMapping fills the member of BroadcastMemory itself and not a copy.
    platform::SharedMemory& memory;
    std::string_view name;
    int32_t count;
    const char* openText;
    const char* mapText;
  };
  const QelMap qelMaps[] = {
      {memory.qelScripDetMap, ipc::kQelScripMappingName, memory.counts.qelScripMapCount,
       "Unable To Open Shared Memory For g_hQELScripDetMap Data",
       "Get Pointer to the Shared Memory For QELScripMap Data Failed"},
      {memory.qelDervScripMap, ipc::kQelDervScripMappingName, memory.counts.qelDervScripMapCount,
       "Unable To Open Shared Memory For g_hQELDervScripDetMap Data",
       "Get Pointer to the Shared Memory For QELDervScripMap Data Failed"},
  };
  for (const QelMap& map : qelMaps) {
    // A skipped map is no failure: its member stays as it was, and attaching can still succeed.
    if (map.count <= 0) continue;
    if (!OpenMapping(map.memory, map.name, 0, map.openText, map.mapText, box)) return false;
  }
  return true;
}

}  // namespace kolvin

/*
 * Creates the shared mappings, semaphores and mutexes by walking one step table, ties them to the
 * fields of HostLinkState, and later gives them back. CreateSharedObjects must run first: the two
 * Init functions need the views it attaches, and the wait and release helpers take their error
 * numbers from it. SemaphoreSlot and MutexSlot translate step names into fields for both creation
 * and release. Release comes in two stages, ReleaseQueueObjects for the queue side and
 * ReleaseSharedObjects for all that the table names.
 */
#include "workstation/shell/hostlink/shared_objects.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ipc/shared_objects.h"
#include "platform/kernel/thread.h"
#include "platform/window/message_box.h"

namespace {

// Ties a mapping's view to the state's typed pointers as soon as it exists.
void AttachView(HostLinkState& s, std::string_view name, uint8_t* view) {
  // The views are untyped bytes, so the name alone decides the type given to them. A name that
  // matches nothing here sets no pointer.
  if (name == ipc::kRequestMappingName) {
    s.requestView = reinterpret_cast<ipc::RequestMapping*>(view);
  } else if (name == ipc::kReplyMappingName) {
    s.replyView = reinterpret_cast<ipc::ReplyMapping*>(view);
  } else if (name == ipc::kUmsMappingName) {
    s.ushmq = reinterpret_cast<ipc::USHMQ*>(view);
  } else if (name == ipc::kUmsHeaderMappingName) {
    s.umsHeader = reinterpret_cast<ipc::UshmqHeader*>(view);
    // Zeroed at once, so the queue's positions start from nothing, whatever the mapping held
    // before.
    std::memset(view, 0, sizeof(ipc::UshmqHeader));
  } else if (name == ipc::kUmsCollectorMappingName) {
    s.collectorBlock = reinterpret_cast<ipc::UmsCollectorBlock*>(view);
    // Written once, before Zelm starts, so Zelm knows whom to wake.
    s.collectorBlock->collectorThreadId =
        s.g_hUMSCollectorThread.IsStarted() ? s.g_hUMSCollectorThread.Id() : 0;
  } else if (name == ipc::kCmwMappingName) {
    s.cmwView = reinterpret_cast<ipc::CmwMapping*>(view);
  } else {
    // The index counts from zero: rings 0 and 1 are zeroed, while the header at index 2 is only
    // attached.
    for (int ring = 0; ring < ipc::kRingCount; ++ring) {
      if (name == ipc::kNetProcHeaderMappingNames[ring]) {
        s.ringHeaders[ring] = reinterpret_cast<ipc::BroadcastRingHeader*>(view);
        // Ring 3's header is not used by the workstation.
        if (ring < 2) std::memset(view, 0, sizeof(ipc::BroadcastRingHeader));
      }
    }
  }
}

// The number is keyed by the semaphore's address in the state. One that no creation step has
// registered is reported as 0.
int SemaphoreNumber(const HostLinkState& s, const platform::Semaphore& semaphore) {
  auto it = s.semaphoreNumbers.find(&semaphore);
  return it == s.semaphoreNumbers.end() ? 0 : it->second;
}

}  // namespace

// Returns the address of a field, which also serves as the key of semaphoreNumbers. The null for
// unknown names matters to ReleaseSharedObjects, which asks this function about every step,
// mappings and mutexes included.
platform::Semaphore* SemaphoreSlot(HostLinkState& s, std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    if (name == ipc::kNetProcDataSemaphoreNames[i]) return &s.netprocdata_semaphore[i];
    if (name == ipc::kNetProcHeaderSemaphoreNames[i]) return &s.netprochdr_semaphore[i];
  }
  if (name == ipc::kUmsHeaderSemaphoreName) return &s.umsheader_semaphore;
  if (name == ipc::kSlbLogDetailSemaphoreName) return &s.TSLogDetail_semaphore;
  if (name == ipc::kRequestSemaphoreName) return &s.request_semaphore;
  if (name == ipc::kReplySemaphoreName) return &s.reply_semaphore;
  if (name == ipc::kUmsSemaphoreName) return &s.ums_semaphore;
  if (name == ipc::kServerNameSemaphoreName) return &s.zelmsrv_semaphore;
  if (name == ipc::kSocketAddressSemaphoreName) return &s.ipaddress_semaphore;
  if (name == ipc::kCmwSemaphoreName) return &s.CMW_semaphore;
  if (name == ipc::kTuqSemaphoreName) return &s.tuqSemaphore;
  if (name == ipc::kTuqHeaderSemaphoreName) return &s.tuqHeaderSemaphore;
  if (name == ipc::kOuqSemaphoreName) return &s.ouqSemaphore;
  if (name == ipc::kPaintUmsSemaphoreName) return &s.g_PaintUMSSem;
  if (name == ipc::kPaintUmsHeadSemaphoreName) return &s.g_PaintUMSHeadSem;
  if (name == ipc::kProcessOtherUmsSemaphoreName) return &s.g_hProcessOtherUMS;
  return nullptr;
}

// Compares with the name member of each mutex description, the same name the creation step
// carries. A new mutex step needs a line here, because CreateSharedObjects writes through the
// result without testing it.
platform::NamedMutex* MutexSlot(HostLinkState& s, std::string_view name) {
  if (name == ipc::kNetPosMutex.name) return &s.g_hTradeNetPosMutex;
  if (name == ipc::kAvaScpLimMutex.name) return &s.g_hUpdAvaScpLimMutex;
  if (name == ipc::kUnProcessTrdMutex.name) return &s.g_hUpdUnProcessTrd;
  if (name == ipc::kCnvtToPCMutex.name) return &s.g_hCnvtToPCMutex;
  if (name == ipc::kTradePrcsMutex.name) return &s.g_TradePocessingMutex;
  if (name == ipc::kCalNVMutex.name) return &s.g_CalNVMutex;
  if (name == ipc::kOrdExpandMutex.name) return &s.g_hGetOrderIndex;
  if (name == ipc::kTrdExpandMutex.name) return &s.g_hExpandTradeBook;
  if (name == ipc::kAdmMutex.name) return &s.g_hAdminMutex;
  return nullptr;
}

int CreateSharedObjects() {
  HostLinkState& s = HostLink();
  int number = 0;
  for (const ipc::SharedObjectStep& step : ipc::kCreateSharedObjectsSteps) {
    // Counts steps of every kind, so an error number is a position in the whole table: a semaphore
    // created by the fourth step reports "4 Semaphore Wait Error!!" even if mappings came before
    // it.
    ++number;
    switch (step.kind) {
      case ipc::SharedObjectKind::kMapping: {
        platform::SharedMemory memory = s.services.createMapping(step.name, step.size);
        if (!memory) {
          HostLinkBox(step.createFailedText, step.createFailedCaption);
          return 0;
        }
        uint8_t* view = s.services.mapView(memory);
        // Kept before the view is tested, so a mapping that was created but could not be mapped
        // still has an owner, and ReleaseSharedObjects closes it.
        auto& kept = s.mappings[std::string(step.name)];
        kept = std::move(memory);
        if (!view) {
          HostLinkBox(step.mapFailedText, step.mapFailedCaption);
          return 0;
        }
        AttachView(s, step.name, view);
        break;
      }
      case ipc::SharedObjectKind::kNamedSemaphore:
      case ipc::SharedObjectKind::kUnnamedSemaphore: {
        const bool named = step.kind == ipc::SharedObjectKind::kNamedSemaphore;
        // An unnamed semaphore is created without passing on the step's name, but the step still
        // has one, by which its field is found below.
        platform::Semaphore semaphore = s.services.createSemaphore(named ? step.name : std::string_view());
        if (!semaphore) {
          HostLinkBox(step.createFailedText, step.createFailedCaption);
          return 0;
        }
        // Every semaphore step must have a name that SemaphoreSlot knows, because the result is
        // written through without a test.
        platform::Semaphore* slot = SemaphoreSlot(s, step.name);
        *slot = std::move(semaphore);
        s.semaphoreNumbers[slot] = number;
        break;
      }
      case ipc::SharedObjectKind::kMutex:
        // Named mutexes have no failure message; a missing one fails its waits.
        *MutexSlot(s, step.name) = platform::NamedMutex::Create(step.name);
        break;
    }
  }
  return 1;
}

bool WaitSharedSemaphore(platform::Semaphore& semaphore) {
  // On success the caller holds one count and must give it back with ReleaseSharedSemaphore on
  // each way out. After false it holds nothing and must not release.
  if (platform::Acquired(semaphore.Wait())) return true;
  HostLinkState& s = HostLink();
  char text[64];
  std::snprintf(text, sizeof text, "%d Semaphore Wait Error!!", SemaphoreNumber(s, semaphore));
  HostLinkBox(text, ipc::kSharedSemaphoreCaption);
  return false;
}

bool ReleaseSharedSemaphore(platform::Semaphore& semaphore) {
  if (semaphore.Release()) return true;
  HostLinkState& s = HostLink();
  char text[64];
  std::snprintf(text, sizeof text, "%d Semaphore Release Error!!", SemaphoreNumber(s, semaphore));
  HostLinkBox(text, ipc::kSharedSemaphoreCaption);
  return false;
}

void InitRequestSlots() {
  HostLinkState& s = HostLink();
  if (!s.requestView) {
    HostLinkBox(ipc::kInitRequestSlotsFailedText, ipc::kXmitBufferCaption, platform::MB_ICONSTOP, s.mainWindow);
    return;
  }
  if (WaitSharedSemaphore(s.request_semaphore)) {
    // Only the status is changed here; the length and message bytes of a slot are cleared by
    // FreeRequestSlot.
    for (ipc::RequestSlot& slot : s.requestView->slots) slot.status = ipc::kSlotFree;
    ReleaseSharedSemaphore(s.request_semaphore);
  }
  // Runs after the hold and also when the wait failed, so the order bookkeeping starts empty in
  // both cases.
  s.orderSlotStatus.fill(protocol::RequestSlotContext{});
}

void InitCmwSlots() {
  HostLinkState& s = HostLink();
  if (!s.cmwView) {
    HostLinkBox(ipc::kInitCmwSlotsFailedText, ipc::kXmitBufferCaption);
    return;
  }
  // Zero in inUse is what FindFreeCmwSlot takes as free. No semaphore is held here, so this
  // belongs before the first copy to the message screen.
  std::memset(s.cmwView, 0, sizeof(ipc::CmwMapping));
}

void ReleaseQueueObjects() {
  HostLinkState& s = HostLink();
  auto collector = s.mappings.find(ipc::kUmsCollectorMappingName);
  // Only the view goes; the entry stays in the map, and ReleaseSharedObjects closes the mapping
  // itself.
  if (collector != s.mappings.end()) collector->second.Unmap();
  // The view is gone, so the pointer must not outlive it.
  s.collectorBlock = nullptr;
  // The request, reply and message-screen semaphores are not in this list and stay open until
  // ReleaseSharedObjects. Objects closed here that a step names are closed there once more, so
  // Close has to accept an object already closed.
  s.ouqSemaphore.Close();
  s.umsheader_semaphore.Close();
  s.tuqHeaderSemaphore.Close();
  s.g_PaintUMSSem.Close();
  s.g_PaintUMSHeadSem.Close();
  s.g_hTradeNetPosMutex.Close();
  s.g_hUpdAvaScpLimMutex.Close();
  s.g_hUpdUnProcessTrd.Close();
  s.g_hCnvtToPCMutex.Close();
  s.g_hGetOrderIndex.Close();
  s.g_hExpandTradeBook.Close();
  s.g_hAdminMutex.Close();
  s.tuqSemaphore.Close();
  s.g_TradePocessingMutex.Close();
  s.g_CalNVMutex.Close();
  s.g_hProcessOtherUMS.Close();
}

void ReleaseSharedObjects() {
  HostLinkState& s = HostLink();
  // The pointers go before the memory does. A later SendHostRequest then finds no view and
  // refuses, and CopyToMessageScreen beeps and returns -1, instead of touching unmapped memory.
  s.requestView = nullptr;
  s.replyView = nullptr;
  s.ushmq = nullptr;
  s.umsHeader = nullptr;
  s.collectorBlock = nullptr;
  s.cmwView = nullptr;
  s.ringHeaders = {};
  for (auto& [name, memory] : s.mappings) memory.Close();
  s.mappings.clear();
  // Both lookups are tried for each step, whatever its kind; a null result passes over it. The
  // table thus also covers a creation that stopped halfway.
  for (const ipc::SharedObjectStep& step : ipc::kCreateSharedObjectsSteps) {
    if (platform::Semaphore* semaphore = SemaphoreSlot(s, step.name)) semaphore->Close();
    if (platform::NamedMutex* mutex = MutexSlot(s, step.name)) mutex->Close();
  }
}

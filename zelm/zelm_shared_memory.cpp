/*
 * Connects Zelm to shared memory and semaphores that must already exist under their fixed names,
 * and lets go of them again. AttachSharedMemory works through them in a fixed order and stops at
 * the first failure, which the Attach helper reports. Typed pointers are stored only once a view
 * is mapped and large enough, and the mapping objects beside them keep those views alive. Release
 * undoes a complete or a partial attach, and the two semaphore functions accept one that was never
 * opened.
 */
#include "zelm/zelm_shared_memory.h"

#include <cstring>

#include "ipc/shared_objects.h"
#include "platform/window/message_box.h"
#include "zelm/zelm_texts.h"

namespace zelm {

// The typed pointers point into the mapped views, so they are cleared before the mappings close
// and none is left dangling.
void ZelmSharedObjects::Release() {
  requests = nullptr;
  replies = nullptr;
  ums = nullptr;
  serverName = nullptr;
  socketAddress = nullptr;
  umsHeader = nullptr;
  for (platform::SharedMemory* m : {&requestMapping, &replyMapping, &umsMapping, &serverNameMapping,
                                    &socketAddressMapping, &umsHeaderMapping, &collectorMapping})
    m->Close();
  for (std::optional<platform::Semaphore>* s : {&requestSemaphore, &replySemaphore, &umsSemaphore,
                                                &serverNameSemaphore, &socketAddressSemaphore, &umsHeaderSemaphore})
    s->reset();
}

// An absent or unopened semaphore gives false at once, without waiting. Only after true does the
// caller hold it and owe a ReleaseSemaphore.
bool WaitSemaphore(std::optional<platform::Semaphore>& s) {
  return s && s->IsOpen() && platform::Acquired(s->Wait());
}

bool ReleaseSemaphore(std::optional<platform::Semaphore>& s) { return s && s->Release(); }

namespace {

// Holds references to the caller's environment and logs, so it must not outlive the attach call
// that creates it.
struct Attach {
  ZelmEnvironment& env;
  ZelmLogs& logs;
  Hwnd own;

  // The window is destroyed last because it is the owner passed to the message box. `logged` adds
  // a row to both logs, each dropped if its file is not open.
  void Fail(std::string_view text, std::string_view caption, bool logged, bool destroy) {
    if (logged) logs.BothStandard(text);
    env.MessageBox(own, text, caption, platform::MB_OK);
    if (destroy) env.DestroyWindow(own);
  }

  // Opens and maps one mapping; null after a failure (already reported).
  // A mapping smaller than its layout is refused as a failed view rather
  // than read past its end.
  uint8_t* Mapping(platform::SharedMemory& m, std::string_view name, size_t size, std::string_view openText,
                   std::string_view mapText, bool logged) {
    // The mapping is stored in the caller's object, not in a local, so the view returned below
    // stays valid after this function ends.
    m = platform::SharedMemory::Open(name);
    if (!m) {
      Fail(openText, kOpenFileMappingCaption, logged, true);
      return nullptr;
    }
    uint8_t* view = m.Map();
    if (!view || m.Size() < size) {
      // Unlike a mapping that cannot be opened, a failed or too small view leaves the window
      // standing; the caller learns of it from the null.
      Fail(mapText, kMapViewOfFileCaption, logged, false);
      return nullptr;
    }
    return view;
  }

  bool Sem(std::optional<platform::Semaphore>& s, std::string_view name, std::string_view text, bool logged) {
    s.emplace(platform::Semaphore::Open(name));
    if (s->IsOpen()) return true;
    // Emptied again on failure, so a semaphore that has a value after this call is an open one.
    s.reset();
    Fail(text, kOpenSemaphoreCaption, logged, false);
    return false;
  }
};

}  // namespace

// Returns 1 when everything is attached and 0 after the first failure, so at most one box is
// shown. Nothing is undone on failure: what was attached before stays in `o` until Release.
int AttachSharedMemory(ZelmSharedObjects& o, ZelmEnvironment& env, ZelmLogs& logs, Hwnd own) {
  Attach a{env, logs, own};
  uint8_t* view = a.Mapping(o.requestMapping, ipc::kRequestMappingName, ipc::kRequestMappingSize,
                            "Unable To Open Shared Memory For Requests", kRequestViewFailedText, true);
  if (!view) return 0;
  o.requests = reinterpret_cast<ipc::RequestMapping*>(view);

  view = a.Mapping(o.replyMapping, ipc::kReplyMappingName, ipc::kReplyMappingSize,
                   "Unable To Open Shared Memory For Replies", "Get Pointer to the Reply Shared Memory Failed",
                   true);
  if (!view) return 0;
  o.replies = reinterpret_cast<ipc::ReplyMapping*>(view);

  view = a.Mapping(o.umsMapping, ipc::kUmsMappingName, ipc::kUmsMappingSize, "Unable To Open Shared Memory For UMS",
                   "Get Pointer to the UMS Shared Memory Failed", true);
  if (!view) return 0;
  o.ums = reinterpret_cast<ipc::USHMQ*>(view);
  // Nobody writes the ring yet: whatever it still marks full is forgotten.
  for (ipc::UmsQueueEntry& entry : o.ums->entries) entry.full = ipc::kEntryFree;

  view = a.Mapping(o.serverNameMapping, ipc::kServerNameMappingName, ipc::kServerNameMappingSize,
                   "Unable To Open Shared Memory For ZelmSrvName",
                   "Get Pointer to the ZelmSrvName Shared Memory Failed", true);
  if (!view) return 0;
  o.serverName = reinterpret_cast<ipc::ServerNameBlock*>(view);

  view = a.Mapping(o.socketAddressMapping, ipc::kSocketAddressMappingName, ipc::kSocketAddressMappingSize,
                   "Unable To Open Shared Memory For Socket IpAdress",
                   "Get Pointer to the Socket IPAdress Shared Memory Failed", true);
  if (!view) return 0;
  o.socketAddress = reinterpret_cast<ipc::SocketAddressBlock*>(view);

  // A semaphore that cannot be opened ends the attach with 0 but does not destroy the window, as a
  // missing mapping does.
  if (!a.Sem(o.requestSemaphore, ipc::kRequestSemaphoreName, "Couldn't Open Request Semaphore", true)) return 0;
  if (!a.Sem(o.replySemaphore, ipc::kReplySemaphoreName, "Couldn't Open Reply Semaphore", true)) return 0;
  if (!a.Sem(o.umsSemaphore, ipc::kUmsSemaphoreName, "Couldn't Open UMS Semaphore", true)) return 0;
  if (!a.Sem(o.serverNameSemaphore, ipc::kServerNameSemaphoreName, "Couldn't Open ZelmSrvName Semaphore", true))
    return 0;
  if (!a.Sem(o.socketAddressSemaphore, ipc::kSocketAddressSemaphoreName, "Couldn't Open Socket IpAddress Semaphore",
             true))
    return 0;

  // From here on failures are shown in a box only and leave no log row, since `logged` is false.
  view = a.Mapping(o.umsHeaderMapping, ipc::kUmsHeaderMappingName, ipc::kUmsHeaderMappingSize,
                   "Unable To Open Shared Memory For UMS Header Info",
                   "Get Pointer to the Shared Memory For UMS Header Info Failed", false);
  if (!view) return 0;
  o.umsHeader = reinterpret_cast<ipc::UshmqHeader*>(view);
  if (!a.Sem(o.umsHeaderSemaphore, ipc::kUmsHeaderSemaphoreName, "Couldn't Open UMS Header Semaphore", false))
    return 0;

  view = a.Mapping(o.collectorMapping, ipc::kUmsCollectorMappingName, ipc::kUmsCollectorMappingSize,
                   "Unable To Open Shared Memory For UMS Collector Info",
                   "Get Pointer to the Shared Memory For UMS Collector Info Failed", false);
  if (!view) return 0;
  // The block is copied out, which needs no alignment of the view. The thread id is read this
  // once, so the collector must have stored it before the attach; a later change in the mapping
  // does not reach `o`.
  ipc::UmsCollectorBlock block;
  std::memcpy(&block, view, sizeof block);
  o.collectorThread = block.collectorThreadId;
  return 1;
}

}  // namespace zelm

// The workstation's shared objects as Zelm holds them: opened by name at
// start-up (never created here), kept for the life of the process.
#pragma once

#include <optional>

#include "ipc/link_blocks.h"
#include "ipc/request_slots.h"
#include "ipc/ums_queue.h"
#include "platform/kernel/message.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "zelm/zelm_environment.h"
#include "zelm/zelm_logs.h"

namespace zelm {

struct ZelmSharedObjects {
  platform::SharedMemory requestMapping;
  platform::SharedMemory replyMapping;
  platform::SharedMemory umsMapping;
  platform::SharedMemory serverNameMapping;
  platform::SharedMemory socketAddressMapping;
  platform::SharedMemory umsHeaderMapping;
  platform::SharedMemory collectorMapping;
  // Held in optionals: a semaphore not opened is absent, and a wait on it
  // fails as a wait on a missing handle does.
  std::optional<platform::Semaphore> requestSemaphore;
  std::optional<platform::Semaphore> replySemaphore;
  std::optional<platform::Semaphore> umsSemaphore;
  std::optional<platform::Semaphore> serverNameSemaphore;
  std::optional<platform::Semaphore> socketAddressSemaphore;
  std::optional<platform::Semaphore> umsHeaderSemaphore;

  // Views; null until mapped.
  ipc::RequestMapping* requests = nullptr;
  ipc::ReplyMapping* replies = nullptr;
  ipc::USHMQ* ums = nullptr;
  ipc::ServerNameBlock* serverName = nullptr;
  ipc::SocketAddressBlock* socketAddress = nullptr;
  ipc::UshmqHeader* umsHeader = nullptr;
  // The collector thread's id, read once at attach.
  platform::ThreadId collectorThread = 0;

  // Unmaps every view and closes every handle.
  void Release();
};

// Takes one count without limit; false when it could not (not open).
bool WaitSemaphore(std::optional<platform::Semaphore>& s);
// Gives one count back; false when that failed.
bool ReleaseSemaphore(std::optional<platform::Semaphore>& s);

// Opens everything in the fixed order; the first failure shows its box
// (owned by `own`), is logged where the program logs it, and ends the step
// with 0. A mapping that cannot be opened also destroys the own window,
// which ends the process.
int AttachSharedMemory(ZelmSharedObjects& objects, ZelmEnvironment& env, ZelmLogs& logs, Hwnd own);

// The text of a failed view of the request mapping (ours to choose).
inline constexpr std::string_view kRequestViewFailedText = "Get Pointer to the Request Shared Memory Failed";

}  // namespace zelm

// The named objects the workstation creates for its companions at the start
// of its main window, in the fixed order of ipc::kCreateSharedObjectsSteps,
// and the shared semaphore helpers every reader and writer of them uses.
#pragma once

#include <string_view>

#include "platform/kernel/named_mutex.h"
#include "platform/kernel/semaphore.h"
#include "workstation/shell/hostlink/host_link_state.h"

// Creates and maps every object in order; writes the collector thread's id
// and zeroes the positions of USHMQ and of broadcast rings 1 and 2. 1, or 0
// at the first failure after its box (what was created before stays).
int CreateSharedObjects();
// All five request slots free, and the per-slot order bookkeeping reset.
void InitRequestSlots();
// Every message-screen slot free.
void InitCmwSlots();

// Takes a shared semaphore without limit. A failed wait shows "%d Semaphore
// Wait Error!!" and returns false: the caller skips what the semaphore guards
// rather than going on without it.
bool WaitSharedSemaphore(platform::Semaphore& semaphore);
// Gives one count back; a failure shows "%d Semaphore Release Error!!".
bool ReleaseSharedSemaphore(platform::Semaphore& semaphore);

// The object a creation step names, in the state; null for another name.
platform::Semaphore* SemaphoreSlot(HostLinkState& state, std::string_view name);
platform::NamedMutex* MutexSlot(HostLinkState& state, std::string_view name);

// What the main window's destruction gives back through StopUmsThreads: the
// collector block, the in-process semaphores, umsheader_semaphore and the
// mutexes, in the stated order.
void ReleaseQueueObjects();
// The rest, as the end of the process does: every other view and handle.
void ReleaseSharedObjects();

// Posting a thread message by thread id, to a thread of this process or of
// another program of this namespace (as Zelm tells the workstation's
// collector thread that unsolicited messages wait).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "platform/kernel/message.h"

namespace platform {

// Queues the message for `thread` and returns at once. False when there is
// no such thread, it is not ours (another user), its process has no channel
// in this namespace, or (in this process) the thread has no queue or its
// queue is full. Across processes the post is done once the other process
// has the packet: when the thread there has no queue, or its queue is full,
// that process drops the message and logs it. wParam and lParam travel
// whole; an address in them means nothing in another process.
bool PostThreadMessage(ThreadId thread, uint32_t message, WParam wParam, LParam lParam);

// The process a thread id belongs to, when that thread is running.
std::optional<pid_t> ProcessOfThread(ThreadId thread);

}  // namespace platform

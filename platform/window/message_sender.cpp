/*
 * Keeps two pids for each thread: `t_next` waits for the next procedure call and is zeroed when
 * taken, while `t_current` belongs to the running call and is restored by SenderScope when calls
 * nest.
 */
#include "platform/window/message_sender.h"

namespace platform {
namespace {
thread_local pid_t t_current = 0;
thread_local pid_t t_next = 0;
}  // namespace

MessageSender CurrentMessageSender() {
  MessageSender sender;
  sender.pid = t_current;
  sender.sameNamespace = t_current != 0;
  return sender;
}

namespace detail {

void SetNextSender(pid_t pid) { t_next = pid; }

pid_t TakeNextSender() {
  const pid_t pid = t_next;
  t_next = 0;
  return pid;
}

SenderScope::SenderScope(pid_t pid) : previous_(t_current) { t_current = pid; }
SenderScope::~SenderScope() { t_current = previous_; }

}  // namespace detail
}  // namespace platform

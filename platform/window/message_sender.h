// Which process sent the message a window procedure is handling now.
//
// A message posted or sent by another program arrives through the kernel
// layer's channel, which hears only processes of this user in this namespace
// (the kernel vouches for the sender's pid): such a sender is one of the
// suite's programs of this run. Everything else was sent or posted inside
// this process. Messages the procedure itself sends on are its own process's.
#pragma once

#include <sys/types.h>

namespace platform {

struct MessageSender {
  pid_t pid = 0;               // 0: this process
  bool sameNamespace = false;  // another process of this user and namespace
  bool FromThisProcess() const { return pid == 0; }
};

// The sender of the message the calling thread's innermost window procedure
// is handling; outside a procedure, this process.
MessageSender CurrentMessageSender();

namespace detail {
// The window layer's own: the sender of the next procedure call this thread makes.
void SetNextSender(pid_t pid);
// Called on entry to each procedure call: the sender it was set for, then 0.
pid_t TakeNextSender();

// The sender for one procedure call, restored when it returns.
class SenderScope {
 public:
  explicit SenderScope(pid_t pid);
  ~SenderScope();
  SenderScope(const SenderScope&) = delete;
  SenderScope& operator=(const SenderScope&) = delete;

 private:
  pid_t previous_;
};
}  // namespace detail

}  // namespace platform

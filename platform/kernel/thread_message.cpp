#include "platform/kernel/thread_message.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

#include "platform/kernel/process.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_queue.h"

namespace platform {

std::optional<pid_t> ProcessOfThread(ThreadId thread) {
  if (thread == 0) return std::nullopt;
  auto status = ReadProcessStatus(static_cast<pid_t>(thread));
  if (!status || status->state == 'Z') return std::nullopt;
  return status->processId;
}

namespace {

// Which process a thread of another process belongs to, remembered: reading
// /proc costs more than the send itself, and a program posts to the same few
// threads all day. An entry is trusted only while the kernel confirms that
// the thread still runs in that process.
class ThreadOwners {
 public:
  std::optional<pid_t> Lookup(ThreadId thread) {
    {
      std::lock_guard lock(mutex_);
      auto it = owners_.find(thread);
      if (it != owners_.end()) {
        if (syscall(SYS_tgkill, it->second, thread, 0) == 0) return it->second;
        owners_.erase(it);
      }
    }
    auto status = ReadProcessStatus(static_cast<pid_t>(thread));
    if (!status || status->state == 'Z') return std::nullopt;
    // A thread of this process without a queue cannot take messages, and a
    // thread of another user is not ours to post to.
    if (status->processId == getpid() || status->uid != getuid()) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (owners_.size() >= kKept) owners_.clear();
    owners_[thread] = status->processId;
    return status->processId;
  }
  void Forget(ThreadId thread) {
    std::lock_guard lock(mutex_);
    owners_.erase(thread);
  }

 private:
  static constexpr size_t kKept = 256;
  std::mutex mutex_;
  std::unordered_map<ThreadId, pid_t> owners_;
};

ThreadOwners& Owners() {
  static auto* owners = new ThreadOwners();
  return *owners;
}

}  // namespace

bool PostThreadMessage(ThreadId thread, uint32_t message, WParam wParam, LParam lParam) {
  if (auto queue = ThreadQueue::Find(thread)) return queue->Post(0, message, wParam, lParam);
  if (thread == 0) return false;
  std::optional<pid_t> owner = Owners().Lookup(thread);
  if (!owner) return false;
  ChannelPacket packet;
  packet.kind = kChannelThreadMessage;
  packet.target = thread;
  packet.message = message;
  packet.wParam = wParam;
  packet.lParam = lParam;
  ChannelSendStatus status = ProcessChannel::Instance().Send(*owner, packet);
  if (status == ChannelSendStatus::kNoPeer) Owners().Forget(thread);
  return status == ChannelSendStatus::kSent;
}

}  // namespace platform

#include "platform/kernel/process_channel.h"

#include <errno.h>
#include <sys/epoll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/kernel/abstract_address.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/kernel_namespace.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread_queue.h"

namespace platform {
namespace {

constexpr uint32_t kWireMagic = 0x4350444Bu;  // "KDPC" in memory order
constexpr uint16_t kWireVersion = 1;

// Every packet: this header, then payloadSize bytes. The same machine on
// both ends, so the fields keep its byte order.
struct WireHeader {
  uint32_t magic;
  uint16_t version;
  uint16_t kind;
  uint16_t flags;
  uint16_t reserved;
  uint32_t target;
  uint32_t message;
  uint32_t senderThread;
  uint64_t wParam;
  int64_t lParam;
  uint64_t sequence;
  uint64_t replyTo;
  uint32_t senderPid;
  uint32_t payloadSize;
};
static_assert(sizeof(WireHeader) == 64);
static_assert(offsetof(WireHeader, wParam) == 24);
static_assert(offsetof(WireHeader, payloadSize) == 60);

// The socket queue holds about ten packets, so one batch takes all there is.
constexpr size_t kBatch = 16;
constexpr size_t kSlotSize = sizeof(WireHeader) + ProcessChannel::kMaxPayload;
// How often a peer is looked at when the kernel cannot watch it for us.
constexpr int kPeerLookMs = 20;
// What each descriptor of the receiver's epoll set is; a peer's pidfd is
// tagged with its own number above these.
constexpr uint64_t kTagSocket = 1ull << 32;
constexpr uint64_t kTagWake = 2ull << 32;

thread_local bool t_onReceiver = false;

bool ShouldLog(uint64_t count) { return count == 1 || count % 1000 == 0; }

// One unbound sending socket per thread, so a sender held back by one full
// peer never delays another thread's sends, and one thread's packets keep
// their order.
class SendSocket {
 public:
  ~SendSocket() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int Get() {
    if (fd_ >= 0) return fd_;
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return -1;
    // A full peer queue blocks the send until the peer's receiver takes a
    // packet (it wakes us at once), but never longer than the send wait.
    Duration wait = ConfiguredWait("CHANNEL_SEND", milliseconds(2000));
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
    if (us <= 0) us = 1;
    timeval tv{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int bytes = 1 << 20;
    setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    return fd_;
  }

 private:
  int fd_ = -1;
};

thread_local SendSocket t_sendSocket;

bool PeerAlive(pid_t pid) { return IsProcessAlive(pid); }

}  // namespace

struct ProcessChannel::PendingCall {
  uint64_t sequence = 0;
  pid_t pid = 0;
  ThreadQueue* queue = nullptr;  // the caller's; it outlives the call
  bool done = false;
  std::optional<ChannelPacket> reply;
};

ProcessChannel::ProcessChannel() = default;

ProcessChannel& ProcessChannel::Instance() {
  // Never destroyed: the receiver may still run while the process exits.
  static ProcessChannel* channel = new ProcessChannel();
  return *channel;
}

std::string ProcessChannel::NameOf(pid_t pid) { return NamespacedName("chan", std::to_string(pid)); }

bool ProcessChannel::Start() {
  std::lock_guard lock(lifecycleMutex_);
  if (ownerPid_ != 0 && ownerPid_ != CurrentProcessId()) ForgetInheritedState();
  std::string space = KernelNamespace();
  if (receiver_) {
    if (space == namespace_) return true;
    StopLocked();
  }
  std::string name = NamespacedName("chan", std::to_string(CurrentProcessId()));
  sockaddr_un address;
  socklen_t length;
  if (!AbstractAddress(name, address, length)) {
    Diagnostic("cross-process channel: name %s is too long", name.c_str());
    return false;
  }
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Diagnostic("cross-process channel: socket: %s", std::strerror(errno));
    return false;
  }
  int on = 1;
  // The kernel then attaches each sender's pid and uid to its packets.
  if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    Diagnostic("cross-process channel %s: %s", name.c_str(), std::strerror(errno));
    close(fd);
    return false;
  }
  int bytes = 1 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    Diagnostic("cross-process channel: eventfd: %s", std::strerror(errno));
    close(fd);
    return false;
  }
  int epoll = epoll_create1(EPOLL_CLOEXEC);
  epoll_event wakeEvent{};
  wakeEvent.events = EPOLLIN;
  wakeEvent.data.u64 = kTagWake;
  if (epoll < 0 || epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &wakeEvent) != 0) {
    Diagnostic("cross-process channel: epoll: %s", std::strerror(errno));
    if (epoll >= 0) close(epoll);
    close(wake);
    close(fd);
    return false;
  }
  socket_ = fd;
  wake_ = wake;
  receiverEpoll_ = epoll;
  RequeueReceiver();
  {
    std::lock_guard drain(drainMutex_);
    auto inbox = std::make_shared<SharedInbox>();
    inbox->descriptor = fd;
    const SharedInbox* self = inbox.get();
    inbox->serve = [this, self] { DrainFrom(self); };
    inbox->nowWatched = [this] {
      std::lock_guard lock(lifecycleMutex_);
      RequeueReceiver();
    };
    inbox_ = std::move(inbox);
    watcher_.reset();
    candidate_ = 0;
  }
  namespace_ = space;
  ownerPid_ = CurrentProcessId();
  ownUid_ = getuid();
  stopping_ = false;
  received_ = 0;
  foreignDropped_ = 0;
  undelivered_ = 0;
  takenByWatcher_ = 0;
  receiveBuffer_.resize(kBatch * kSlotSize);
  // The receiver takes no signals: the program's handlers run on its own threads.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  receiver_ = std::make_unique<std::thread>([this] { ReceiverLoop(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_setname_np(receiver_->native_handle(), "kdp-channel");
  running_ = true;
  return true;
}

void ProcessChannel::Stop() {
  std::lock_guard lock(lifecycleMutex_);
  if (ownerPid_ != 0 && ownerPid_ != CurrentProcessId()) ForgetInheritedState();
  StopLocked();
}

void ProcessChannel::StopLocked() {
  if (!receiver_) return;
  stopping_ = true;
  uint64_t one = 1;
  ssize_t ignored = write(wake_, &one, sizeof one);
  (void)ignored;
  receiver_->join();
  receiver_.reset();
  {
    // A watching thread in the middle of a drain finishes it first; the
    // socket's closing takes it out of every thread's epoll set.
    std::lock_guard drain(drainMutex_);
    if (auto queue = watcher_.lock()) queue->WatchInbox(nullptr);
    watcher_.reset();
    inbox_.reset();
    close(socket_);
    socket_ = -1;
  }
  close(wake_);
  close(receiverEpoll_);
  wake_ = -1;
  receiverEpoll_ = -1;
  namespace_.clear();
  running_ = false;
  std::lock_guard calls(callsMutex_);
  for (auto& call : pending_) {
    if (call->done) continue;
    call->done = true;
    call->queue->Wake();
  }
  for (auto& [pid, fd] : watches_)
    if (fd >= 0) close(fd);
  watches_.clear();
  receiverWatched_.clear();  // the receiver's set is closed already
  ++watchesVersion_;
}

// A child made by fork without exec has copies of the descriptors but no
// receiver thread: it must bind a channel of its own.
void ProcessChannel::ForgetInheritedState() {
  (void)receiver_.release();  // that thread does not exist in this process
  if (socket_ >= 0) close(socket_);
  if (wake_ >= 0) close(wake_);
  if (receiverEpoll_ >= 0) close(receiverEpoll_);
  socket_ = -1;
  wake_ = -1;
  receiverEpoll_ = -1;
  inbox_.reset();  // a thread's watch made by the parent is the parent's
  watcher_.reset();
  namespace_.clear();
  ownerPid_ = 0;
  running_ = false;
  pending_.clear();
  watches_.clear();  // the parent's descriptors stay with the parent
  receiverWatched_.clear();
  ++watchesVersion_;
}

bool ProcessChannel::Running() const {
  std::lock_guard lock(lifecycleMutex_);
  return receiver_ && ownerPid_ == CurrentProcessId();
}

bool ProcessChannel::SetHandler(uint16_t kind, Handler handler) {
  if (kind >= kChannelKindCount || kind == kChannelThreadMessage || kind == kChannelReply) {
    Diagnostic("cross-process channel: kind %u cannot have a handler", kind);
    return false;
  }
  std::shared_ptr<const Handler> shared;
  if (handler) shared = std::make_shared<const Handler>(std::move(handler));
  std::lock_guard lock(handlersMutex_);
  handlers_[kind] = std::move(shared);
  return true;
}

ChannelSendStatus ProcessChannel::Send(pid_t pid, ChannelPacket& packet) {
  packet.sequence = nextSequence_++;
  return SendNumbered(pid, packet);
}

ChannelSendStatus ProcessChannel::SendNumbered(pid_t pid, ChannelPacket& packet) {
  if (packet.payload.size() > kMaxPayload) {
    Diagnostic("cross-process channel: %zu bytes for process %d are more than a packet carries (%zu)",
               packet.payload.size(), pid, kMaxPayload);
    return ChannelSendStatus::kTooLarge;
  }
  if (pid <= 0) return ChannelSendStatus::kNoPeer;
  sockaddr_un address;
  socklen_t length;
  if (!AbstractAddress(NameOf(pid), address, length)) return ChannelSendStatus::kFailed;
  int fd = t_sendSocket.Get();
  if (fd < 0) {
    Diagnostic("cross-process channel: socket: %s", std::strerror(errno));
    return ChannelSendStatus::kFailed;
  }
  packet.senderPid = CurrentProcessId();
  packet.senderThread = CurrentThreadId();
  WireHeader header{};
  header.magic = kWireMagic;
  header.version = kWireVersion;
  header.kind = packet.kind;
  header.flags = packet.flags;
  header.target = packet.target;
  header.message = packet.message;
  header.senderThread = packet.senderThread;
  header.wParam = packet.wParam;
  header.lParam = packet.lParam;
  header.sequence = packet.sequence;
  header.replyTo = packet.replyTo;
  header.senderPid = static_cast<uint32_t>(packet.senderPid);
  header.payloadSize = static_cast<uint32_t>(packet.payload.size());
  iovec parts[2] = {{&header, sizeof header},
                    {const_cast<uint8_t*>(packet.payload.data()), packet.payload.size()}};
  msghdr message{};
  message.msg_name = &address;
  message.msg_namelen = length;
  message.msg_iov = parts;
  message.msg_iovlen = packet.payload.empty() ? 1 : 2;
  for (;;) {
    if (sendmsg(fd, &message, MSG_NOSIGNAL) >= 0) return ChannelSendStatus::kSent;
    if (errno != EINTR) break;
  }
  int error = errno;
  switch (error) {
    case ECONNREFUSED:
    case ENOENT:
      return ChannelSendStatus::kNoPeer;
    case EAGAIN:
      Diagnostic("cross-process channel: process %d took no packet within the send wait: message %u not sent",
                 pid, packet.message);
      return ChannelSendStatus::kBusy;
    case EMSGSIZE:
      return ChannelSendStatus::kTooLarge;
    default:
      Diagnostic("cross-process channel: send to process %d: %s", pid, std::strerror(error));
      return ChannelSendStatus::kFailed;
  }
}

std::optional<ChannelPacket> ProcessChannel::Call(pid_t pid, ChannelPacket request, Duration timeout) {
  if (t_onReceiver) {
    Diagnostic("cross-process channel: a call from the receiver thread would wait for itself: refused");
    return std::nullopt;
  }
  if (pid <= 0 || !Start()) return std::nullopt;
  ThreadQueue& queue = ThreadQueue::Current();
  auto call = std::make_shared<PendingCall>();
  call->pid = pid;
  call->queue = &queue;
  request.flags |= kChannelWantsReply;
  request.sequence = nextSequence_++;
  call->sequence = request.sequence;
  auto watched = [&] {
    return std::any_of(watches_.begin(), watches_.end(), [&](auto& w) { return w.first == pid; });
  };
  bool registered = false;
  {
    // Registered together with the check, so an ending the receiver sees
    // either fails this call or has already removed the watch.
    std::lock_guard lock(callsMutex_);
    if (watched()) {
      pending_.push_back(call);
      registered = true;
    }
  }
  if (!registered) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 && errno == ESRCH) return std::nullopt;  // gone before we asked
    {
      std::lock_guard lock(callsMutex_);
      if (watched()) {
        if (pidfd >= 0) close(pidfd);
      } else {
        watches_.emplace_back(pid, pidfd);
        ++watchesVersion_;
      }
      pending_.push_back(call);
    }
    WakeReceiver();  // so it watches this peer too
  }
  if (SendNumbered(pid, request) == ChannelSendStatus::kSent) {
    std::optional<TimePoint> deadline;
    if (timeout < std::chrono::hours(24 * 365)) deadline = Now() + timeout;
    queue.WaitUntilDone(
        [&] {
          std::lock_guard lock(callsMutex_);
          return call->done;
        },
        deadline);
  }
  std::optional<ChannelPacket> reply;
  {
    std::lock_guard lock(callsMutex_);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), call), pending_.end());
    reply = std::move(call->reply);
  }
  return reply;
}

ChannelSendStatus ProcessChannel::Reply(const ChannelPacket& request, int64_t result,
                                        std::span<const uint8_t> payload) {
  ChannelPacket reply;
  reply.kind = kChannelReply;
  reply.target = request.senderThread;
  reply.message = request.message;
  reply.lParam = result;
  reply.replyTo = request.sequence;
  reply.payload.assign(payload.begin(), payload.end());
  return Send(request.senderPid, reply);
}

void ProcessChannel::WakeReceiver() {
  std::lock_guard lock(lifecycleMutex_);
  if (wake_ < 0) return;
  uint64_t one = 1;
  ssize_t ignored = write(wake_, &one, sizeof one);
  (void)ignored;
}

void ProcessChannel::RequeueReceiver() {
  // Exclusive watchers are woken in the order they began to watch, so the
  // receiver watches anew after each thread that starts to: the thread is
  // woken when it waits, the receiver only when it does not.
  if (receiverEpoll_ < 0 || socket_ < 0) return;
  epoll_event e{};
  e.events = EPOLLIN | EPOLLEXCLUSIVE;
  e.data.u64 = kTagSocket;
  epoll_ctl(receiverEpoll_, EPOLL_CTL_DEL, socket_, &e);
  if (epoll_ctl(receiverEpoll_, EPOLL_CTL_ADD, socket_, &e) != 0)
    Diagnostic("cross-process channel: watch of the socket: %s", std::strerror(errno));
}

// The peers' pidfds in the receiver's set: added here, taken out by
// CloseWatch before their descriptors close, both on the receiver thread
// alone, so a number that comes back for another peer is never mistaken.
void ProcessChannel::SyncReceiverWatches() {
  std::lock_guard lock(callsMutex_);
  for (const auto& [pid, fd] : watches_) {
    if (fd < 0) continue;
    const auto known = std::find(receiverWatched_.begin(), receiverWatched_.end(), std::pair<int, pid_t>(fd, pid));
    if (known != receiverWatched_.end()) continue;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = static_cast<uint32_t>(pid);
    if (epoll_ctl(receiverEpoll_, EPOLL_CTL_ADD, fd, &e) == 0) receiverWatched_.emplace_back(fd, pid);
  }
}

void ProcessChannel::CloseWatch(int fd) {
  if (fd < 0) return;
  if (receiverEpoll_ >= 0) {
    epoll_event unused{};
    epoll_ctl(receiverEpoll_, EPOLL_CTL_DEL, fd, &unused);
  }
  std::erase_if(receiverWatched_, [fd](const std::pair<int, pid_t>& w) { return w.first == fd; });
  close(fd);
}

void ProcessChannel::ReceiverLoop() {
  t_onReceiver = true;
  constexpr size_t kWatchesKept = 64;
  uint64_t syncedVersion = ~0ull;
  std::vector<pid_t> looked;  // peers we look at ourselves
  std::vector<pid_t> ended;
  for (;;) {
    looked.clear();
    bool changed;
    {
      std::lock_guard lock(callsMutex_);
      // Peers no call waits on are let go once there are many.
      if (watches_.size() > kWatchesKept) {
        std::erase_if(watches_, [&](const std::pair<pid_t, int>& w) {
          bool waitedOn = std::any_of(pending_.begin(), pending_.end(),
                                      [&](auto& call) { return !call->done && call->pid == w.first; });
          if (!waitedOn) CloseWatch(w.second);
          if (!waitedOn) ++watchesVersion_;
          return !waitedOn;
        });
      }
      for (const auto& watch : watches_) {
        const pid_t pid = watch.first;  // named plainly: clang 14 lambdas take no structured binding
        if (watch.second < 0 && std::any_of(pending_.begin(), pending_.end(),
                                            [&](auto& call) { return !call->done && call->pid == pid; }))
          looked.push_back(pid);
      }
      changed = syncedVersion != watchesVersion_;
      syncedVersion = watchesVersion_;
    }
    if (changed) SyncReceiverWatches();
    epoll_event events[16];
    int ready = epoll_wait(receiverEpoll_, events, 16, looked.empty() ? -1 : kPeerLookMs);
    if (stopping_) return;
    if (ready < 0) {
      if (errno == EINTR) continue;
      Diagnostic("cross-process channel: wait: %s", std::strerror(errno));
      usleep(10000);
      continue;
    }
    ended.clear();
    for (int i = 0; i < ready; ++i) {
      const uint64_t tag = events[i].data.u64;
      if (tag == kTagWake) {
        uint64_t count;
        ssize_t ignored = read(wake_, &count, sizeof count);
        (void)ignored;
      } else if (tag != kTagSocket) {
        ended.push_back(static_cast<pid_t>(tag));
      }
    }
    // Packets first: a reply sent just before the peer ended still counts.
    {
      std::lock_guard drain(drainMutex_);
      ThreadQueue::ResetLastDelivered();
      Drain();
      FollowTarget();
    }
    for (pid_t pid : ended) PeerEnded(pid);
    for (pid_t pid : looked)
      if (!PeerAlive(pid)) PeerEnded(pid);
  }
}

void ProcessChannel::DrainFrom(const SharedInbox* inbox) {
  std::lock_guard drain(drainMutex_);
  if (inbox != inbox_.get() || socket_ < 0) return;  // a stopped channel's watch
  ThreadQueue::ResetLastDelivered();
  Drain();
  FollowTarget();
}

void ProcessChannel::FollowTarget() {
  const ThreadId target = ThreadQueue::LastDeliveredOwner();
  if (target == 0 || !inbox_) return;
  std::shared_ptr<ThreadQueue> watcher = watcher_.lock();
  if (watcher && watcher->Owner() == target) {
    candidateDrains_ = 0;
    return;
  }
  // Another thread takes over the watch once two drains in a row were for
  // it, so packets that alternate between two threads do not move it each time.
  candidateDrains_ = target == candidate_ ? candidateDrains_ + 1 : 1;
  candidate_ = target;
  if (watcher && candidateDrains_ < 2) return;
  std::shared_ptr<ThreadQueue> queue = ThreadQueue::Find(target);
  if (!queue || !queue->WatchInbox(inbox_)) return;
  if (watcher) watcher->WatchInbox(nullptr);
  watcher_ = queue;
  candidateDrains_ = 0;
}

void ProcessChannel::Drain() {
  const uid_t ourUid = ownUid_;
  mmsghdr messages[kBatch];
  iovec parts[kBatch];
  union Control {
    cmsghdr align;
    char bytes[CMSG_SPACE(sizeof(ucred))];
  } controls[kBatch];
  for (;;) {
    for (size_t i = 0; i < kBatch; ++i) {
      parts[i] = {receiveBuffer_.data() + i * kSlotSize, kSlotSize};
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
      messages[i].msg_hdr.msg_control = controls[i].bytes;
      messages[i].msg_hdr.msg_controllen = sizeof controls[i].bytes;
    }
    int got = recvmmsg(socket_, messages, kBatch, MSG_DONTWAIT, nullptr);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK)
        Diagnostic("cross-process channel: receive: %s", std::strerror(errno));
      return;
    }
    for (int i = 0; i < got; ++i) {
      msghdr& header = messages[i].msg_hdr;
      const ucred* credentials = nullptr;
      for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
            c->cmsg_len >= CMSG_LEN(sizeof(ucred)))
          credentials = reinterpret_cast<const ucred*>(CMSG_DATA(c));
      }
      if (!credentials || credentials->uid != ourUid) {
        uint64_t n = ++foreignDropped_;
        if (ShouldLog(n)) {
          if (credentials)
            Diagnostic("cross-process channel: packet from process %d of user %u dropped (%llu so far)",
                       credentials->pid, credentials->uid, static_cast<unsigned long long>(n));
          else
            Diagnostic("cross-process channel: packet without credentials dropped");
        }
        continue;
      }
      const uint8_t* bytes = receiveBuffer_.data() + i * kSlotSize;
      size_t length = messages[i].msg_len;
      WireHeader wire;
      bool wellFormed = !(header.msg_flags & MSG_TRUNC) && length >= sizeof wire;
      if (wellFormed) {
        std::memcpy(&wire, bytes, sizeof wire);
        wellFormed = wire.magic == kWireMagic && wire.version == kWireVersion &&
                     wire.kind < kChannelKindCount && wire.payloadSize == length - sizeof wire;
      }
      if (!wellFormed) {
        uint64_t n = ++undelivered_;
        if (ShouldLog(n))
          Diagnostic("cross-process channel: malformed packet of %zu bytes from process %d dropped",
                     length, credentials->pid);
        continue;
      }
      ChannelPacket packet;
      packet.kind = wire.kind;
      packet.flags = wire.flags;
      packet.target = wire.target;
      packet.message = wire.message;
      packet.wParam = wire.wParam;
      packet.lParam = wire.lParam;
      // The kernel's word for who sent it, not the packet's.
      packet.senderPid = credentials->pid != 0 ? credentials->pid : static_cast<pid_t>(wire.senderPid);
      packet.senderThread = wire.senderThread;
      packet.sequence = wire.sequence;
      packet.replyTo = wire.replyTo;
      packet.payload.assign(bytes + sizeof wire, bytes + length);
      ++received_;
      if (!t_onReceiver) ++takenByWatcher_;
      Deliver(packet);
    }
    if (static_cast<size_t>(got) < kBatch) return;
  }
}

void ProcessChannel::Deliver(ChannelPacket& packet) {
  if (packet.kind == kChannelThreadMessage) {
    std::shared_ptr<ThreadQueue> queue = ThreadQueue::Find(packet.target);
    Message m{0, packet.message, static_cast<WParam>(packet.wParam), static_cast<LParam>(packet.lParam), 0,
              static_cast<int32_t>(packet.senderPid)};
    if (queue && queue->Post(m)) return;
    uint64_t n = ++undelivered_;
    if (!queue && ShouldLog(n))
      Diagnostic("cross-process channel: thread message %u from process %d: thread %u has no queue here",
                 packet.message, packet.senderPid, packet.target);
    return;
  }
  if (packet.kind == kChannelReply) {
    DeliverReply(packet);
    return;
  }
  std::shared_ptr<const Handler> handler;
  {
    std::lock_guard lock(handlersMutex_);
    handler = handlers_[packet.kind];
  }
  if (!handler) {
    uint64_t n = ++undelivered_;
    if (ShouldLog(n))
      Diagnostic("cross-process channel: packet of kind %u from process %d has no handler here",
                 packet.kind, packet.senderPid);
    return;
  }
  try {
    (*handler)(packet);
  } catch (const std::exception& e) {
    Diagnostic("cross-process channel: handler of kind %u failed: %s", packet.kind, e.what());
  } catch (...) {
    Diagnostic("cross-process channel: handler of kind %u failed", packet.kind);
  }
}

void ProcessChannel::DeliverReply(const ChannelPacket& packet) {
  std::lock_guard lock(callsMutex_);
  for (auto& call : pending_) {
    if (call->done || call->sequence != packet.replyTo || call->pid != packet.senderPid) continue;
    call->reply = packet;
    call->done = true;
    call->queue->Wake();
    return;
  }
  // A reply after its call gave up: nobody waits for it any more.
}

void ProcessChannel::PeerEnded(pid_t pid) {
  std::lock_guard lock(callsMutex_);
  for (auto& call : pending_) {
    if (call->pid != pid || call->done) continue;
    call->done = true;
    call->queue->Wake();
  }
  std::erase_if(watches_, [&](const std::pair<pid_t, int>& w) {
    if (w.first != pid) return false;
    CloseWatch(w.second);
    ++watchesVersion_;
    return true;
  });
}

}  // namespace platform

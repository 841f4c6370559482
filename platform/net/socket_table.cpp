#include "platform/net/socket_table.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/kernel/diagnostics.h"
#include "platform/net/async_select.h"

namespace platform::netdetail {
namespace {

constexpr uint64_t kWakeKey = 0;  // no socket has handle 0, no set has id 0
constexpr int kRetryMs = 20;
constexpr int kCollectBatch = 64;

int PendingSocketError(int fd) {
  int error = 0;
  socklen_t len = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
  return error;
}

bool Writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
}

void HandleReady(Socket s, uint32_t ev);

// Set once the process's runtime is gone (static destruction at exit): the
// sets destroyed after it must not reach it.
std::atomic<bool> g_runtimeGone{false};

// The process's sockets and its poller thread. The thread starts when first
// needed (a retry, a set nobody else collects) and stops when the process exits.
class Runtime {
 public:
  static Runtime& Get() {
    static Runtime runtime;
    return runtime;
  }

  ~Runtime() {
    g_runtimeGone = true;
    if (thread_.joinable()) {
      stopping_ = true;
      Wake();
      thread_.join();
    }
    if (epollFd_ >= 0) close(epollFd_);
    if (wakeFd_ >= 0) close(wakeFd_);
  }

  Socket Add(const StatePtr& state) {
    std::lock_guard lock(tableMutex_);
    Socket handle;
    do {
      handle = nextHandle_++;
    } while (handle == 0 || handle == INVALID_SOCKET || table_.count(handle));
    state->handle = handle;
    table_[handle] = state;
    return handle;
  }

  StatePtr Find(Socket s) {
    std::lock_guard lock(tableMutex_);
    auto it = table_.find(s);
    return it == table_.end() ? nullptr : it->second;
  }

  StatePtr Take(Socket s) {
    std::lock_guard lock(tableMutex_);
    auto it = table_.find(s);
    if (it == table_.end()) return nullptr;
    StatePtr state = std::move(it->second);
    table_.erase(it);
    return state;
  }

  int Count() {
    std::lock_guard lock(tableMutex_);
    return static_cast<int>(table_.size());
  }

  void ScheduleRetry(Socket s) {
    {
      std::lock_guard lock(retryMutex_);
      retry_.insert(s);
    }
    if (!EnsureStarted()) return;
    if (std::this_thread::get_id() != thread_.get_id()) Wake();
  }

  // The poller collects the set (its descriptor, keyed by `id`) from now on,
  // or no longer.
  void Adopt(uint64_t id, int descriptor, const std::weak_ptr<SocketSet>& set);
  void Release(uint64_t id, int descriptor);

 private:
  Runtime() = default;

  bool EnsureStarted() {
    std::call_once(started_, [this] {
      epollFd_ = epoll_create1(EPOLL_CLOEXEC);
      wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      if (epollFd_ < 0 || wakeFd_ < 0) {
        Diagnostic("socket notices cannot start: %s", std::strerror(errno));
        return;
      }
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = kWakeKey;
      epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
      thread_ = std::thread([this] { Run(); });
    });
    return thread_.joinable();
  }

  void Wake() {
    if (wakeFd_ < 0) return;
    uint64_t one = 1;
    ssize_t ignored = write(wakeFd_, &one, sizeof one);
    (void)ignored;
  }

  bool RetryPending() {
    std::lock_guard lock(retryMutex_);
    return !retry_.empty();
  }

  void Run() {
    epoll_event events[64];
    while (!stopping_) {
      int n = epoll_wait(epollFd_, events, 64, RetryPending() ? kRetryMs : -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        Diagnostic("socket notices: wait failed: %s", std::strerror(errno));
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
        continue;
      }
      for (int i = 0; i < n; ++i) {
        if (events[i].data.u64 == kWakeKey) {
          uint64_t count;
          while (read(wakeFd_, &count, sizeof count) > 0) {
          }
          continue;
        }
        CollectAdopted(events[i].data.u64);
      }
      FlushRetries();
    }
  }

  void CollectAdopted(uint64_t id);

  void FlushRetries() {
    std::set<Socket> due;
    {
      std::lock_guard lock(retryMutex_);
      due.swap(retry_);
    }
    for (Socket s : due) {
      StatePtr state = Find(s);
      if (!state) continue;
      std::lock_guard lock(state->mutex);
      if (state->closed || state->unposted.empty()) continue;
      // Emit again in order; a notice still refused goes back on the list.
      std::deque<LParam> waiting;
      waiting.swap(state->unposted);
      for (LParam l : waiting) Emit(*state, SelectEvent(l), SelectError(l));
    }
  }

  std::mutex tableMutex_;
  std::unordered_map<Socket, StatePtr> table_;
  Socket nextHandle_ = 1;

  std::once_flag started_;
  int epollFd_ = -1;
  int wakeFd_ = -1;
  std::thread thread_;
  std::atomic<bool> stopping_{false};

  std::mutex retryMutex_;
  std::set<Socket> retry_;

  std::mutex adoptedMutex_;
  std::unordered_map<uint64_t, std::weak_ptr<SocketSet>> adopted_;
};

}  // namespace

// The sockets one thread has asked notices for: an epoll set, one-shot per
// socket, keyed by handle (never given out twice, so an event of a closed
// socket finds nothing).
class SocketSet final : public ReadinessSource, public std::enable_shared_from_this<SocketSet> {
 public:
  SocketSet() : epollFd_(epoll_create1(EPOLL_CLOEXEC)) {}
  ~SocketSet() override {
    if (adopted_ && !g_runtimeGone) Runtime::Get().Release(id_, epollFd_);
    if (epollFd_ >= 0) close(epollFd_);
  }

  bool Valid() const { return epollFd_ >= 0; }
  int Descriptor() const override { return epollFd_; }

  void Collect() override {
    std::lock_guard lock(collectMutex_);
    epoll_event events[kCollectBatch];
    for (;;) {
      int n = epoll_wait(epollFd_, events, kCollectBatch, 0);
      if (n <= 0) return;
      for (int i = 0; i < n; ++i) HandleReady(static_cast<Socket>(events[i].data.u64), events[i].events);
      if (n < kCollectBatch) return;
    }
  }

  void SetServedByOwner(bool served) override {
    std::lock_guard lock(adoptMutex_);
    if (served == !adopted_ || g_runtimeGone) return;
    adopted_ = !served;
    if (adopted_) Runtime::Get().Adopt(id_, epollFd_, weak_from_this());
    else Runtime::Get().Release(id_, epollFd_);
  }

  // With the socket's mutex held.
  bool Watch(SocketState& state, uint32_t mask, bool edge, bool force) {
    epoll_event ev{};
    ev.events = mask | (edge ? EPOLLET : EPOLLONESHOT);
    ev.data.u64 = state.handle;
    if (!state.inEpoll) {
      if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, state.fd, &ev) != 0) {
        Diagnostic("socket %u cannot be watched: %s", state.handle, std::strerror(errno));
        return false;
      }
      state.inEpoll = true;
    } else if (force || ev.events != state.epollEvents) {
      if (epoll_ctl(epollFd_, EPOLL_CTL_MOD, state.fd, &ev) != 0) {
        Diagnostic("socket %u cannot be watched: %s", state.handle, std::strerror(errno));
        return false;
      }
    }
    state.epollEvents = ev.events;
    return true;
  }

  void Unwatch(SocketState& state) {
    if (!state.inEpoll) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, state.fd, nullptr);
    state.inEpoll = false;
    state.epollEvents = 0;
  }

 private:
  static uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
  }

  const int epollFd_;
  const uint64_t id_ = NextId();
  std::mutex collectMutex_;
  std::mutex adoptMutex_;
  bool adopted_ = false;
};

namespace {

void Runtime::Adopt(uint64_t id, int descriptor, const std::weak_ptr<SocketSet>& set) {
  if (!EnsureStarted()) return;
  {
    std::lock_guard lock(adoptedMutex_);
    adopted_[id] = set;
  }
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.u64 = id;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, descriptor, &ev) != 0)
    Diagnostic("socket notices of a thread cannot be watched: %s", std::strerror(errno));
}

void Runtime::Release(uint64_t id, int descriptor) {
  {
    std::lock_guard lock(adoptedMutex_);
    if (!adopted_.erase(id)) return;
  }
  epoll_ctl(epollFd_, EPOLL_CTL_DEL, descriptor, nullptr);
}

void Runtime::CollectAdopted(uint64_t id) {
  std::shared_ptr<SocketSet> set;
  {
    std::lock_guard lock(adoptedMutex_);
    auto it = adopted_.find(id);
    if (it == adopted_.end()) return;
    set = it->second.lock();
  }
  if (!set) return;
  set->Collect();
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.u64 = id;
  std::lock_guard lock(adoptedMutex_);
  if (adopted_.count(id)) epoll_ctl(epollFd_, EPOLL_CTL_MOD, set->Descriptor(), &ev);
}

// What to watch for now, and whether to stay watched at all (a connection
// that may still break is watched with an empty mask: errors always report).
uint32_t DesiredMask(const SocketState& st, bool& keep) {
  keep = false;
  if (st.events == 0 || st.closed) return 0;
  uint32_t mask = 0;
  if (st.kind == SocketKind::Datagram) {
    if (st.readArmed && (st.events & FD_READ)) mask |= EPOLLIN;
    if (st.writeArmed && (st.events & FD_WRITE)) mask |= EPOLLOUT;
    keep = mask != 0;
    return mask;
  }
  switch (st.phase) {
    case StreamPhase::Fresh:
      return 0;
    case StreamPhase::Connecting:
      keep = true;
      return EPOLLOUT;
    case StreamPhase::Listening:
      if (st.acceptArmed && (st.events & FD_ACCEPT)) mask |= EPOLLIN;
      keep = mask != 0;
      return mask;
    case StreamPhase::Connected:
      break;
  }
  // With EPOLLIN, EPOLLRDHUP too: readiness without the peer's end then
  // means data waits, and the notice needs no look at the socket first.
  // Watched edge-triggered, the read stays in the mask while a notice
  // waits: what comes meanwhile is marked pending, not lost.
  if ((st.events & FD_READ) && !st.eofSeen) mask |= EPOLLIN | EPOLLRDHUP;
  if (st.writeArmed && (st.events & FD_WRITE)) mask |= EPOLLOUT;
  bool closeWanted = (st.events & FD_CLOSE) && !st.closePosted;
  // Without FD_READ nobody drains the data, so the close is heard directly.
  if (closeWanted && !(st.events & FD_READ)) mask |= EPOLLRDHUP;
  keep = mask != 0 || (closeWanted && !st.hupSeen);
  return mask;
}

void HandleConnected(SocketState& st, uint32_t ev);

bool EdgeWatched(const SocketState& st) {
  return st.kind == SocketKind::Stream && st.phase == StreamPhase::Connected;
}

void PostClose(SocketState& st) {
  if ((st.events & FD_CLOSE) && !st.closePosted) {
    st.closePosted = true;
    Emit(st, FD_CLOSE, st.stickyError);
  }
}

// A connected stream with FD_READ armed is readable: FD_READ when data
// waits (`surelyData`: the event said so, no look needed), else the close
// or the error its end brings.
void TellReadable(SocketState& st, bool surelyData) {
  char probe;
  ssize_t n = surelyData ? 1 : recv(st.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) {
    st.readArmed = false;
    Emit(st, FD_READ, 0);
  } else if (n == 0) {
    st.eofSeen = true;  // everything the peer sent has been read
    PostClose(st);
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    st.stickyError = SocketErrorFromErrno(errno);
    st.eofSeen = true;
    PostClose(st);
  }
}

void HandleReady(Socket s, uint32_t ev) {
  StatePtr state = Runtime::Get().Find(s);
  if (!state) return;
  SocketState& st = *state;
  std::lock_guard lock(st.mutex);
  if (st.closed) return;
  if (st.kind == SocketKind::Datagram) {
    if (ev & EPOLLERR) PendingSocketError(st.fd);  // a stray ICMP report; receiving goes on
    if ((ev & EPOLLIN) && st.readArmed && (st.events & FD_READ)) {
      st.readArmed = false;
      Emit(st, FD_READ, 0);
    }
    if ((ev & EPOLLOUT) && st.writeArmed && (st.events & FD_WRITE)) {
      st.writeArmed = false;
      Emit(st, FD_WRITE, 0);
    }
  } else if (st.phase == StreamPhase::Connecting) {
    if (ev & (EPOLLOUT | EPOLLERR | EPOLLHUP)) {
      int error = PendingSocketError(st.fd);
      if (error == 0 && !(ev & EPOLLOUT)) error = ECONNREFUSED;
      if (error == 0) {
        st.phase = StreamPhase::Connected;
        st.readArmed = true;
        st.writeArmed = true;
        if (st.events & FD_CONNECT) Emit(st, FD_CONNECT, 0);
        if (st.events & FD_WRITE) {
          st.writeArmed = false;
          Emit(st, FD_WRITE, 0);
        }
      } else {
        // The socket may connect again, as the programs' retry cycles do;
        // the system wants the failed attempt forgotten first.
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        connect(st.fd, &unspecified, sizeof unspecified);
        st.phase = StreamPhase::Fresh;
        if (st.events & FD_CONNECT) Emit(st, FD_CONNECT, SocketErrorFromErrno(error));
      }
    }
  } else if (st.phase == StreamPhase::Listening) {
    if ((ev & EPOLLIN) && st.acceptArmed && (st.events & FD_ACCEPT)) {
      st.acceptArmed = false;
      Emit(st, FD_ACCEPT, 0);
    }
  } else if (st.phase == StreamPhase::Connected) {
    HandleConnected(st, ev);
  }
  // A one-shot watch is enabled again; an edge-triggered one stays as it is
  // unless what it watches for changed.
  UpdateInterest(st, !EdgeWatched(st));
}

void HandleConnected(SocketState& st, uint32_t ev) {
  if (ev & (EPOLLERR | EPOLLHUP)) {
    int error = PendingSocketError(st.fd);
    if (error != 0) st.stickyError = SocketErrorFromErrno(error);
    if (ev & EPOLLHUP) st.hupSeen = true;
    // A reset loses what was unread anyway: say so at once.
    if (st.stickyError != 0) PostClose(st);
  }
  if (ev & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) st.peerEndSeen = true;
  if (st.events & FD_READ) {
    if (!st.eofSeen && (ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
      if (st.readArmed) {
        TellReadable(st, (ev & EPOLLIN) && !(ev & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)));
      } else {
        st.readPending = true;  // the receive after the notice looks again
      }
    }
  } else if (ev & (EPOLLRDHUP | EPOLLHUP)) {
    PostClose(st);
  }
  if ((ev & EPOLLOUT) && st.writeArmed && (st.events & FD_WRITE) && Writable(st.fd)) {
    st.writeArmed = false;
    Emit(st, FD_WRITE, 0);
  }
}

bool TryPost(SocketState& st, LParam lParam) {
  std::shared_ptr<ThreadQueue> queue = st.queue.lock();
  if (!queue) {
    Diagnostic("socket %u: the thread that asked for its notices has ended; its notices stop",
               st.handle);
    st.events = 0;
    return true;
  }
  if (queue->PostedCount() >= ThreadQueue::kCapacity) return false;
  return queue->PostCollected(Message{st.hwnd, st.message, static_cast<WParam>(st.handle), lParam, 0});
}

}  // namespace

SocketState::~SocketState() {
  if (fd >= 0) close(fd);
}

Socket AddSocket(int fd, SocketKind kind) {
  StatePtr state;
  try {
    state = std::make_shared<SocketState>(fd, kind);
  } catch (const std::bad_alloc&) {
    close(fd);
    SetLastSocketError(WSAENOBUFS);
    return INVALID_SOCKET;
  }
  return AddSocket(state);
}

Socket AddSocket(const StatePtr& state) { return Runtime::Get().Add(state); }

StatePtr FindSocket(Socket s) {
  StatePtr state = Runtime::Get().Find(s);
  if (!state) SetLastSocketError(WSAENOTSOCK);
  return state;
}

StatePtr TakeSocket(Socket s) { return Runtime::Get().Take(s); }

int SocketCount() { return Runtime::Get().Count(); }

std::shared_ptr<SocketSet> SetOfQueue(ThreadQueue& queue) {
  std::shared_ptr<ReadinessSource> source = queue.AttachReadiness([]() -> std::shared_ptr<ReadinessSource> {
    auto set = std::make_shared<SocketSet>();
    if (!set->Valid()) {
      Diagnostic("socket notices of a thread cannot start: %s", std::strerror(errno));
      return nullptr;
    }
    return set;
  });
  // The socket layer is the only one to give a queue its source.
  auto set = std::dynamic_pointer_cast<SocketSet>(source);
  if (!set) SetLastSocketError(WSAENOBUFS);
  return set;
}

void MoveToSet(SocketState& state, const std::shared_ptr<SocketSet>& set) {
  if (state.set == set) return;
  if (state.set) state.set->Unwatch(state);
  state.set = set;
}

void UpdateInterest(SocketState& state, bool force) {
  bool keep;
  uint32_t mask = DesiredMask(state, keep);
  if (!state.set) return;
  if (!keep) {
    state.set->Unwatch(state);
    return;
  }
  state.set->Watch(state, mask, EdgeWatched(state), force);
}

void RearmRead(SocketState& state, bool drained) {
  if (state.readArmed) return;
  if (EdgeWatched(state) && (state.events & FD_READ) && !state.closed) {
    // No edge is lost while the notice waited: one that came marked the
    // socket pending, and only then, after a receive that may have left
    // data, or once the peer's end was seen, is the socket looked at; else
    // the next arrival tells itself.
    const bool look = state.readPending || !drained || state.peerEndSeen;
    state.readPending = false;
    state.readArmed = true;
    if (look && !state.eofSeen) TellReadable(state, false);
    UpdateInterest(state, false);
    return;
  }
  if ((state.events & FD_READ) && !state.closed && !drained) {
    char probe;
    ssize_t n = recv(state.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    // A datagram may be empty; a stream's 0 is its end, which the set tells.
    bool waiting = state.kind == SocketKind::Datagram ? n >= 0 : n > 0;
    if (waiting) {
      Emit(state, FD_READ, 0);
      return;
    }
  }
  state.readArmed = true;
  UpdateInterest(state, false);
}

void Emit(SocketState& state, long event, int error) {
  LParam lParam = MakeSelectReply(event, error);
  if (state.unposted.empty() && TryPost(state, lParam)) return;
  if (state.events == 0) return;
  state.unposted.push_back(lParam);
  Runtime::Get().ScheduleRetry(state.handle);
}

int Fail(int error) {
  SetLastSocketError(error);
  return SOCKET_ERROR;
}

int FailErrno() { return Fail(SocketErrorFromErrno(errno)); }

int WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return FailErrno();
  return r > 0 ? 1 : 0;
}

}  // namespace platform::netdetail

// Cross-process thread messages against bare Unix datagram sockets.
//
//   ChannelRoundTrip / RawRoundTrip   post to a thread of another process and
//                                     wait for its answer posted back
//   ChannelOneWay / RawOneWay         a stream of posts to a busy reader
//   ChannelCall                       a request answered on the peer's main
//                                     thread, as a cross-process send is
//
// The raw baseline uses the same transport the channel does (unconnected
// sends to an abstract-namespace datagram socket whose queue holds about ten
// packets) with a 64-byte packet, and nothing else: no receiver thread, no
// thread queue. The ratio between the two is the channel's cost.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"

using namespace platform;

namespace {

// This program plays both ends of each exchange. The channel peer is a second run of the same
// executable that enters RunEchoPeer, while the raw peer is a plain fork that stays in a loop
// inside RawPeer's constructor. Each is started by the first benchmark that needs it, reports when
// it can receive, and then serves later benchmarks too. Pings and syncs are answered, flood
// messages are taken and dropped, and a quit ends the peer. main destroys both peers explicitly
// after the last benchmark.
constexpr uint32_t kPing = 30001;
constexpr uint32_t kPong = 30002;
constexpr uint32_t kFlood = 30003;
constexpr uint32_t kSync = 30004;
constexpr uint32_t kReady = 30005;
constexpr uint32_t kQuit = 30006;
constexpr uint16_t kBenchCall = kChannelFirstFreeKind;
constexpr size_t kRawPacket = 64;

// ---- the peer process of the channel benchmarks (this program, run again)

int RunEchoPeer() {
  ProcessChannel& channel = ProcessChannel::Instance();
  if (!channel.Start()) return 2;
  ThreadQueue& queue = ThreadQueue::Current();
  std::shared_ptr<ThreadQueue> self = ThreadQueue::Find(CurrentThreadId());
  // The handler only queues the work; the reply goes out when the main thread reaches it in its
  // Get loop below, so a call also pays for that hand-over. The request is copied because the
  // reference need not outlive the handler.
  channel.SetHandler(kBenchCall, [self, &channel](const ChannelPacket& request) {
    self->PushSent([request, &channel] { channel.Reply(request, static_cast<int64_t>(request.wParam) + 1); });
  });
  ThreadId parent = static_cast<ThreadId>(std::strtoul(std::getenv("KDP_PARENT_TID"), nullptr, 10));
  // Posted after the handler is set, so the parent cannot call before there is something to
  // answer. It carries this thread's id, which the parent has no other way to learn.
  if (!PostThreadMessage(parent, kReady, CurrentThreadId(), 0)) return 3;
  Message m;
  while (queue.Get(m)) {
    // A sync is answered like a ping, but it queues behind the floods sent before it, so its
    // answer tells the sender that they have been taken.
    if (m.message == kPing || m.message == kSync) PostThreadMessage(parent, kPong, m.wParam, 0);
    if (m.message == kQuit) return 0;
  }
  return 0;
}

struct ChannelPeer {
  pid_t pid = -1;
  ThreadId thread = 0;

  ChannelPeer() {
    std::string space = "bench" + std::to_string(getpid());
    // Set before Start and before the fork, so the child inherits the same namespace through its
    // environment.
    setenv("KDP_NAMESPACE", space.c_str(), 1);
    ProcessChannel::Instance().Start();
    // Taken before the fork, since the child must be told the parent's thread id and not its own.
    std::string tid = std::to_string(CurrentThreadId());
    pid = fork();
    if (pid == 0) {
      setenv("KDP_BENCH_CHILD", "echo", 1);
      setenv("KDP_PARENT_TID", tid.c_str(), 1);
      // A fork copies only the calling thread, so the child starts the program afresh to get a
      // working channel of its own. The role variable is set only in the child; main reads it
      // there.
      execl("/proc/self/exe", "channel_bench", nullptr);
      // Reached only if execl fails; _exit avoids running the parent's exit handlers in the copy.
      _exit(98);
    }
    Message m;
    // The filter admits kReady alone and blocks until the peer is up; its wParam is the thread
    // that later posts go to.
    ThreadQueue::Current().Get(m, {0, kReady, kReady});
    thread = static_cast<ThreadId>(m.wParam);
  }
  ~ChannelPeer() {
    // The wait reaps the child after it has left its message loop.
    PostThreadMessage(thread, kQuit, 0, 0);
    waitpid(pid, nullptr, 0);
  }
};

std::unique_ptr<ChannelPeer> g_peer;
ChannelPeer& Peer() {
  if (!g_peer) g_peer = std::make_unique<ChannelPeer>();
  return *g_peer;
}

void ChannelRoundTrip(benchmark::State& state) {
  ChannelPeer& peer = Peer();
  ThreadQueue& queue = ThreadQueue::Current();
  Message m;
  WParam n = 0;
  ProcessChannel& channel = ProcessChannel::Instance();
  // The channel's counts run on across benchmarks, so the starting values are subtracted: 1,000
  // answers of which 900 were taken here give 0.9.
  const uint64_t received = channel.ReceivedCount(), taken = channel.TakenByWatcherCount();
  for (auto _ : state) {
    PostThreadMessage(peer.thread, kPing, ++n, 0);
    queue.Get(m, {0, kPong, kPong});
    if (m.wParam != n) state.SkipWithError("answer out of order");
  }
  // Of this side's answers, the share this thread took off the socket itself.
  const uint64_t answers = channel.ReceivedCount() - received;
  if (answers > 0)
    state.counters["taken_by_target"] = double(channel.TakenByWatcherCount() - taken) / double(answers);
}
BENCHMARK(ChannelRoundTrip);

void ChannelOneWay(benchmark::State& state) {
  ChannelPeer& peer = Peer();
  ThreadQueue& queue = ThreadQueue::Current();
  for (auto _ : state) {
    if (!PostThreadMessage(peer.thread, kFlood, 0, 0)) state.SkipWithError("post failed");
  }
  // Everything sent is counted only once the peer has taken it all.
  Message m;
  // Sent after the timed loop; waiting for its answer also keeps leftover floods out of the next
  // benchmark's figures.
  PostThreadMessage(peer.thread, kSync, 0, 0);
  queue.Get(m, {0, kPong, kPong});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ChannelOneWay);

void ChannelCall(benchmark::State& state) {
  ChannelPeer& peer = Peer();
  ChannelPacket request;
  request.kind = kBenchCall;
  for (auto _ : state) {
    request.wParam = 41;
    // Addressed to the process, not to a thread as the posts are. The handler adds one, so 42
    // shows that the reply was made from this request.
    auto reply = ProcessChannel::Instance().Call(peer.pid, request, seconds(10));
    if (!reply || reply->lParam != 42) state.SkipWithError("call failed");
  }
}
BENCHMARK(ChannelCall);

// ---- the raw baseline

std::string RawName(const char* role, pid_t pid) { return std::string("kdp-bench-raw.") + role + "." + std::to_string(pid); }

// An abstract name starts with a zero byte, left by the clearing above, and has no terminator, so
// the length must be exact: a 20-character name gives the path's offset + 1 + 20. A longer count
// would make the padding part of the name. The name has to fit in sun_path less that first byte.
socklen_t RawAddress(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

int BoundSocket(const std::string& name) {
  // Close-on-exec keeps this socket from leaking into a channel peer started later.
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address;
  socklen_t length = RawAddress(name, address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) std::perror("bind");
  return fd;
}

struct RawPeer {
  pid_t pid = -1;
  int fd = -1;
  sockaddr_un peerAddress{};
  socklen_t peerLength = 0;

  RawPeer() {
    pid_t parent = getpid();
    // Bound before the fork, so the child has an address to answer from its first packet on.
    fd = BoundSocket(RawName("parent", parent));
    int ready[2];
    if (pipe(ready) != 0) std::abort();
    pid = fork();
    if (pid == 0) {
      int own = BoundSocket(RawName("child", getpid()));
      sockaddr_un back;
      socklen_t backLength = RawAddress(RawName("parent", parent), back);
      char c = 1;
      // The byte is written only after the child's bind, so the parent's first Send finds the
      // address present.
      if (write(ready[1], &c, 1) != 1) _exit(3);
      char packet[kRawPacket];
      for (;;) {
        ssize_t n = recv(own, packet, sizeof packet, 0);
        if (n <= 0) continue;
        // 'F' matches neither test and is dropped, as kFlood is in the channel peer.
        if (packet[0] == 'P' || packet[0] == 'S')
          sendto(own, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&back), backLength);
        if (packet[0] == 'Q') _exit(0);
      }
    }
    char c;
    if (read(ready[0], &c, 1) != 1) std::abort();
    close(ready[0]);
    close(ready[1]);
    // The child's name contains its process id, which the parent knows only after the fork.
    peerLength = RawAddress(RawName("child", pid), peerAddress);
  }
  ~RawPeer() {
    Send('Q');
    waitpid(pid, nullptr, 0);
  }
  void Send(char kind) {
    char packet[kRawPacket] = {kind};
    // The socket is blocking, so a full queue holds the sender back; a one-way stream therefore
    // runs at the reader's pace.
    sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&peerAddress), peerLength);
  }
  void Receive() {
    char packet[kRawPacket];
    recv(fd, packet, sizeof packet, 0);
  }
};

std::unique_ptr<RawPeer> g_raw;
RawPeer& Raw() {
  if (!g_raw) g_raw = std::make_unique<RawPeer>();
  return *g_raw;
}

void RawRoundTrip(benchmark::State& state) {
  RawPeer& peer = Raw();
  for (auto _ : state) {
    peer.Send('P');
    peer.Receive();
  }
}
BENCHMARK(RawRoundTrip);

void RawOneWay(benchmark::State& state) {
  RawPeer& peer = Raw();
  for (auto _ : state) peer.Send('F');
  // Datagrams are read in the order sent, so the answer to 'S' means the peer has taken every 'F'
  // before it.
  peer.Send('S');
  peer.Receive();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RawOneWay);

}  // namespace

int main(int argc, char** argv) {
  // Checked before the library sees the arguments, so a child never runs benchmarks or starts
  // peers of its own. An unknown role exits with 97.
  if (const char* role = std::getenv("KDP_BENCH_CHILD")) return std::string(role) == "echo" ? RunEchoPeer() : 97;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Done here rather than at static destruction, while the channel and this thread's queue can
  // still carry the quit message.
  g_peer.reset();
  g_raw.reset();
  return 0;
}

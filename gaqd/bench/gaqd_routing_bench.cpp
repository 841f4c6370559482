// Frames per second through the gateway's workstation link: assembly,
// validation against the message table and routing to a host sender that
// only counts, against a loopback TCP echo of the same frame as the baseline.
// "echo_ratio" is the echo's time per frame over the gateway's: how many
// frames the gateway handles in the time one loopback round trip takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <deque>

#include "gaqd/app/gateway.h"
#include "gaqd/messages/message_catalog.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"

namespace {

// Takes the place of the hosts and counts the frames that get as far as SendToQEL. The rates below
// are built on this count, not on loop passes, so a frame stopped earlier on the way does not add
// to them.
class CountingHosts : public UnconnectedHostLinks {
 public:
  int64_t sent = 0;
  int SendToQEL(TraderSlot&, Segment, int32_t, int32_t, int32_t) override {
    ++sent;
    return 1;
  }
};

// An 8-byte header and a 128-byte body. The second header word holds the body length without the
// header, and the body starts at byte 8, which is why the later offsets are written as 8 plus
// something.
std::vector<uint8_t> OrderFrame() {
  std::vector<uint8_t> f(8 + 128, 0);
  protocol::StoreLe32(f.data(), 2);
  protocol::StoreLe32(f.data() + 4, 128);
  protocol::StoreLe32(f.data() + 8, 1025);
  protocol::StoreLe16(f.data() + 8 + 70, 1);
  return f;
}

// Writes the built-in catalog out as file texts in memory and parses them back, so the benchmark
// needs no installed files. The && chain stops at the first text that fails.
bool LoadDefinitions(DefinitionSet& set) {
  DefinitionFileTexts texts;
  std::string error;
  if (!WriteDefinitionTexts(BuiltInMessageCatalog(), texts, error)) return false;
  const IntegrityValues& sums = BuiltInIntegrity();
  DefinitionFailure failure;
  return ReadMessageList(texts.gaqMsg, sums.gaqMsg, set.table, failure) &&
         ReadDefinitionFile(texts.gaqDat, 'I', sums.gaqDat, set, failure) &&
         ReadDefinitionFile(texts.umsDat, 'U', sums.umsDat, set, failure);
}

// One loopback round trip of `frame`, in nanoseconds, measured once.
double EchoNanoseconds(const std::vector<uint8_t>& frame) {
  // The static initializer runs on the first call; later calls return that same figure, even for a
  // different frame.
  static double ns = [&] {
    const platform::Socket listener = platform::OpenTcpSocket();
    // Port 0 lets the system choose a free port, which GetLocalAddress then reads back for the
    // client.
    platform::Bind(listener, {platform::kInaddrLoopback, 0});
    platform::Listen(listener, 1);
    platform::SocketAddress address;
    platform::GetLocalAddress(listener, address);
    const platform::Socket client = platform::OpenTcpSocket();
    platform::Connect(client, address);
    const platform::Socket server = platform::Accept(listener, nullptr);
    // Without this, small frames could be held back to be merged, and the delay would be measured
    // instead of the trip.
    platform::SetNoDelay(client, true);
    platform::SetNoDelay(server, true);
    std::vector<uint8_t> buffer(frame.size());
    auto receiveAll = [&](platform::Socket s) {
      size_t got = 0;
      // TCP keeps no message boundaries, so one frame may take several receives.
      while (got < buffer.size()) {
        const int n = platform::Receive(s, buffer.data() + got, int(buffer.size() - got));
        if (n <= 0) return false;
        got += size_t(n);
      }
      return true;
    };
    constexpr int kRounds = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      platform::Send(client, frame.data(), int(frame.size()));
      receiveAll(server);
      platform::Send(server, buffer.data(), int(buffer.size()));
      receiveAll(client);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    platform::CloseSocket(client);
    platform::CloseSocket(server);
    platform::CloseSocket(listener);
    return std::chrono::duration<double, std::nano>(elapsed).count() / kRounds;
  }();
  return ns;
}

void BM_LoopbackEcho(benchmark::State& state) {
  const std::vector<uint8_t> frame = OrderFrame();
  const double ns = EchoNanoseconds(frame);
  // The measuring is done inside EchoNanoseconds, so the loop has nothing to time and one
  // iteration is enough; the counter carries the result.
  for (auto _ : state) benchmark::DoNotOptimize(ns);
  state.counters["ns_per_frame"] = ns;
}
BENCHMARK(BM_LoopbackEcho)->Iterations(1);

void BM_ValidateAndRoute(benchmark::State& state) {
  Gateway g;
  if (!LoadDefinitions(g.definitions)) {
    state.SkipWithError("the built-in definitions do not load");
    return;
  }
  auto hosts = std::make_unique<CountingHosts>();
  // Ownership moves to the gateway on the next line, so this plain pointer is kept for reading the
  // count and is valid while g.hosts holds the object.
  CountingHosts* counter = hosts.get();
  g.hosts = std::move(hosts);
  TraderSlot& slot = g.slots[1];
  slot.slotIndex = 1;
  slot.Logged = 1;
  slot.dozLink.sendHook = [](std::span<const uint8_t>) { return 0; };
  const std::vector<uint8_t> frame = OrderFrame();
  size_t at = 0;
  // Replays the same 136-byte frame without end. Reads of 8 and then 128 bytes move `at` from 0 to
  // 8 and back to 0, and a read does not cross from one frame into the next.
  slot.dozLink.receiveHook = [&](void* buffer, int length) {
    const int n = std::min<int>(length, int(frame.size() - at));
    std::memcpy(buffer, frame.data() + at, size_t(n));
    at = (at + size_t(n)) % frame.size();
    return n;
  };
  slot.AcceptIntoSlot();
  for (auto _ : state) slot.GetfromT(0);  // one receive of the frame: validated and routed
  state.SetItemsProcessed(counter->sent);
  state.counters["frames_per_second"] = benchmark::Counter(double(counter->sent), benchmark::Counter::kIsRate);
  state.counters["echo_ns"] = EchoNanoseconds(frame);
  // Sent frames times echo seconds, divided by the elapsed time through kIsRate. For 1,000,000
  // frames in one second and an echo of 20,000 ns the ratio is 20.
  state.counters["echo_ratio"] = benchmark::Counter(double(counter->sent) * EchoNanoseconds(frame) / 1e9,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ValidateAndRoute);

}  // namespace

BENCHMARK_MAIN();

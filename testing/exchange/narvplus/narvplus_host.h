// The test exchange's NARVPlus host as a TCP server on 127.0.0.1: per
// segment (EQ, DER, CUR) a connection gateway port and an actual host port,
// served by one thread of its own that runs the HostEngine.
//
// Tests run it in-process (Start, the script calls, the counters, Stop);
// the program kdp-exchange runs it for the demo and for tests of whole
// programs. Every call is safe from any thread: it runs on the host's
// thread, and the caller waits until it has run (or the thread has ended).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "testing/exchange/narvplus/host_engine.h"

namespace testexchange {

// The demo's fixed ports (kdp-exchange --demo), below the gateway's own
// search range (6001-19999) so the two never meet.
inline constexpr std::array<uint16_t, kHostSegmentCount> kDemoGatewayPorts = {5101, 5102, 5103};
inline constexpr std::array<uint16_t, kHostSegmentCount> kDemoHostPorts = {5111, 5112, 5113};

struct NarvPlusHostOptions {
  // 0: any free port. A segment that is not enabled opens no port.
  std::array<uint16_t, kHostSegmentCount> gatewayPorts{};
  std::array<uint16_t, kHostSegmentCount> hostPorts{};
  std::array<bool, kHostSegmentCount> enabled{true, true, true};
  HostEngineSettings engine;
  HostScript script;
  // Each instrument's reference price and tick, per segment, for the
  // counterparty's book (see SampleReferences).
  std::function<void(HostEngine&)> prepareMarket;
  // For benchmarks that time the hops: told on the host's thread once a
  // notice's bytes have been read, and just before a link's answers are sent.
  std::function<void()> afterReceive;
  std::function<void()> beforeSend;
};

class NarvPlusHost {
 public:
  explicit NarvPlusHost(NarvPlusHostOptions options = {});
  ~NarvPlusHost();
  NarvPlusHost(const NarvPlusHost&) = delete;
  NarvPlusHost& operator=(const NarvPlusHost&) = delete;

  // Opens the listeners and starts the host's thread. False with the reason
  // when a port cannot be had.
  bool Start(std::string& error);
  // Closes every link and listener and ends the thread.
  void Stop();
  bool Running() const { return thread_.IsStarted() && !thread_.Finished(); }

  uint16_t GatewayPort(HostSegment segment) const { return gatewayPorts_[static_cast<size_t>(segment)]; }
  uint16_t HostPort(HostSegment segment) const { return hostPorts_[static_cast<size_t>(segment)]; }
  // "LISTEN <segment> <port>" for each connection gateway, then "HOST
  // <segment> <port>" for each actual host, one a line.
  std::string PortLines() const;

  // ---- script (see host_script.h) ----
  // One command; false with the reason when it is not one. "drop SEG now"
  // closes the segment's links at once.
  bool Command(std::string_view line, std::string& error);
  void ReleaseHeld(HostSegment segment);
  bool Cross(HostSegment segment, int64_t orderId, int32_t quantity = 0);
  void SetReference(HostSegment segment, int64_t instrument, int64_t price, int64_t tick);

  // ---- what happened ----
  HostCounters Counters(HostSegment segment);
  std::vector<int64_t> OrderIds(HostSegment segment);
  std::optional<RestingOrder> Order(HostSegment segment, int64_t orderId);
  // Waits (at most `limit`) until `done` holds for the segment's counters.
  bool WaitFor(HostSegment segment, const std::function<bool(const HostCounters&)>& done,
               platform::Duration limit = std::chrono::seconds(5));
  // Runs `work` on the host's thread with its engine (bounded wait).
  bool Run(const std::function<void(HostEngine&, HostEngine::Effects&)>& work);

 private:
  struct State;
  void Loop();

  NarvPlusHostOptions options_;
  std::array<uint16_t, kHostSegmentCount> gatewayPorts_{};
  std::array<uint16_t, kHostSegmentCount> hostPorts_{};
  std::shared_ptr<State> state_;
  platform::Thread thread_;
};

}  // namespace testexchange

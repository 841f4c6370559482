// The gateway with its NARVPlus links on real loopback sockets, a scripted
// NARVPlus peer and the fake Zelm, all driven from the test's thread: Pump()
// runs the gateway's socket notices, its paced sends and the peer in turn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "fake_zelm.h"
#include "gaqd/hosts/narvplus_links.h"
#include "gaqd_test_support.h"
#include "narvplus_peer.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/async_select.h"

namespace gaqdtest {


// A request list for the host requests the catalog does not describe yet:
// the request header (context number at 16) and the pending entry (key,
// code, order word, channel), so their answers find their requests.
inline FieldDescriptor Field(char marker, int16_t width, char kind, int16_t offset, char source = 'N') {
  FieldDescriptor f;
  f.marker = marker;
  f.width = width;
  f.kind = kind;
  f.offset = offset;
  f.sourceType = source;
  return f;
}
inline void UseTestListsWhereEmpty(DefinitionSet& set) {
  for (MessageDefinition& d : set.definitions) {
    if (d.id < 30000 || d.id > 30999 || !d.listTwo.empty()) continue;
    d.listTwo = {Field('C', 10, 'N', 0), Field('L', 4, 'C', 21), Field('L', 0, 'M', 0), Field('L', 1, 'M', 0),
                 Field('L', 2, 'M', 8), Field('L', 8, 'M', 0)};
  }
}

class NarvPlusGateway {
 public:
  NarvPlusGateway() {
    StageInstallation(install);
    install.Write("narv.ini", "[RSC]\nGAQPort=0\n");
    LoadBuiltIn(g.definitions);
    UseTestListsWhereEmpty(g.definitions);
    auto owned = std::make_unique<NarvPlusHostLinks>();
    links = owned.get();
    g.hosts = std::move(owned);
    peer.definitions = &g.definitions;
    EXPECT_TRUE(peer.Start());
    EXPECT_TRUE(refused.Open(false));  // bound, never listening: every connect is refused
    for (Segment s : {Segment::kEquity, Segment::kDerivative, Segment::kCurrency}) PointAt(s, true);
  }
  ~NarvPlusGateway() { g.ExitInstance(); }

  // The segment's four connection gateways: the peer, or a port nobody listens on.
  void PointAt(Segment s, bool reachable) {
    std::array<HostAndPort, 4>& hosts = s == Segment::kEquity       ? g.settings.equityHosts
                                        : s == Segment::kDerivative ? g.settings.derivativeHosts
                                                                    : g.settings.currencyHosts;
    for (HostAndPort& h : hosts) h = HostAndPort{"127.0.0.1", reachable ? peer.GatewayPort() : refused.Port()};
  }

  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    platform::ThreadQueue& queue = platform::ThreadQueue::Current();
    const platform::TimePoint deadline = platform::Now() + limit;
    while (!done()) {
      if (platform::Now() >= deadline) return false;
      peer.Poll();
      links->Queue().RunDue();
      platform::Message m;
      bool any = false;
      while (queue.Peek(m, {platform::kThreadMessagesOnly, g.socketMessage, g.socketMessage})) {
        any = true;
        g.OnSocketNotice(static_cast<platform::Socket>(m.wParam), platform::SelectEvent(m.lParam),
                         platform::SelectError(m.lParam));
      }
      if (!any) queue.Wait(std::min(deadline, platform::Now() + std::chrono::milliseconds(1)));
    }
    return true;
  }

  // Listener, workstation connected and registered (member 1001).
  void Connect() {
    ASSERT_TRUE(g.logs.OpenFileHandles(g.contractTimes));
    ASSERT_TRUE(g.StartListener());
    ASSERT_TRUE(zelm.Connect(g.listenerPort));
    ASSERT_TRUE(Pump([&] { return g.slots[1].workstationAccepted; }));
    std::vector<uint8_t> registration = Body(7, 16);
    PutI32(registration, 4, -1);
    PutI32(registration, 8, 1001);
    ASSERT_TRUE(zelm.SendFrame(-1, registration));
    std::optional<std::vector<uint8_t>> reply = NextFrame();
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(WordAt(*reply, 8), 0);  // the connect reply
  }

  // The next frame the workstation receives.
  std::optional<std::vector<uint8_t>> NextFrame(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::optional<std::vector<uint8_t>> frame;
    Pump([&] { return (frame = zelm.ReadFrame(std::chrono::milliseconds(1))).has_value(); }, limit);
    return frame;
  }
  // Frames until one with `code` (included), at most `most`.
  std::vector<std::vector<uint8_t>> FramesUntil(int32_t code, int most = 40) {
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < most; ++i) {
      std::optional<std::vector<uint8_t>> f = NextFrame();
      if (!f) break;
      frames.push_back(*f);
      if (WordAt(*f, 8) == code) break;
    }
    return frames;
  }

  // The log-on request on channel 1; the frames up to its answer 1131.
  std::vector<std::vector<uint8_t>> Logon(char letter, int32_t traderId) {
    EXPECT_TRUE(zelm.SendFrame(1, LogonBody(1131, "Kdp@2026", letter, traderId)));
    return FramesUntil(1131);
  }

  TraderSlot& slot() { return g.slots[1]; }
  bool HasEvent(const std::string& text) const {
    for (size_t i = 0; i < g.events.Count(); ++i) {
      if (g.events.Record(i).description == text) return true;
    }
    return false;
  }

  TempInstallation install;
  Gateway g;
  NarvPlusHostLinks* links = nullptr;
  ScriptedNarvPlus peer;
  PeerListener refused;
  FakeZelm zelm;
};

}  // namespace gaqdtest

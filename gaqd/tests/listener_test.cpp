// The workstation listener in this process: the port it takes and writes
// back, the address it binds, and a workstation's whole visit through real
// loopback sockets, with this thread playing the gateway's window thread.
#include <gtest/gtest.h>

#include "fake_zelm.h"
#include "gaqd_test_support.h"
#include "platform/files/profile.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/async_select.h"

namespace {

// Runs the notices posted to this thread until `done` or the time is up.
bool PumpUntil(Gateway& g, const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  const platform::TimePoint deadline = platform::Now() + limit;
  while (!done()) {
    if (platform::Now() >= deadline) return false;
    platform::Message m;
    if (queue.Peek(m, {platform::kThreadMessagesOnly, g.socketMessage, g.socketMessage})) {
      g.OnSocketNotice(static_cast<platform::Socket>(m.wParam), platform::SelectEvent(m.lParam),
                       platform::SelectError(m.lParam));
    } else {
      queue.Wait(std::min(deadline, platform::Now() + std::chrono::milliseconds(2)));
    }
  }
  return true;
}

// A port of the listener's range that nothing listens on now.
uint16_t FreePortInRange() {
  for (int p = 12000 + ::getpid() % 6000; p < 19999; ++p) {
    const platform::Socket s = platform::OpenTcpSocket();
    const bool free = platform::Bind(s, {platform::kInaddrLoopback, uint16_t(p)}) == 0;
    platform::CloseSocket(s);
    if (free) return uint16_t(p);
  }
  return 0;
}

TEST(GaqdListener, TakesItsPortAndWritesItBack) {
  gaqdtest::TempInstallation install;
  const uint16_t configured = FreePortInRange();
  ASSERT_NE(configured, 0);
  struct Case {
    std::string setting;  // "" for a missing key
    bool searches;        // from 6001 up, instead of the port as it stands
  };
  const Case cases[] = {{"", true}, {"0", true}, {"6000", true}, {"20000", true}, {std::to_string(configured), false}};
  for (const Case& c : cases) {
    install.Write("narv.ini", c.setting.empty() ? "[RSC]\n" : "[RSC]\nGAQPort=" + c.setting + "\n");
    Gateway g;
    ASSERT_TRUE(g.StartListener()) << c.setting;
    const int written = platform::GetPrivateProfileInt("RSC", "GAQPort", 0, ".\\narv.ini");
    EXPECT_EQ(written, g.listenerPort) << c.setting;
    if (c.searches) {
      EXPECT_GE(written, 6001) << c.setting;
      EXPECT_LE(written, 19999) << c.setting;
    } else {
      EXPECT_EQ(written, configured);
    }
    platform::SocketAddress bound;
    ASSERT_EQ(platform::GetLocalAddress(g.listener.handle, bound), 0);
    EXPECT_EQ(bound.ip, platform::kInaddrLoopback) << "the listener is for this machine only";
    EXPECT_EQ(g.currentSlotIndex, 1);
  }
}

TEST(GaqdListener, AWorkstationThatLeavesFreesItsSlotForTheNext) {
  gaqdtest::TempInstallation install;
  install.Write("narv.ini", "[RSC]\n");
  Gateway g;
  gaqdtest::LoadBuiltIn(g.definitions);
  ASSERT_TRUE(g.StartListener());

  auto registration = [] {
    std::vector<uint8_t> b = gaqdtest::Body(7, 16);
    gaqdtest::PutI32(b, 4, -1);
    return b;
  };
  gaqdtest::FakeZelm first;
  ASSERT_TRUE(first.Connect(g.listenerPort));
  ASSERT_TRUE(PumpUntil(g, [&] { return g.slots[1].workstationAccepted; }));
  EXPECT_EQ(g.CHKZUBFLAG, 0);  // no older host here: given up at once
  ASSERT_TRUE(first.SendFrame(-1, registration()));
  std::optional<std::vector<uint8_t>> reply;
  ASSERT_TRUE(PumpUntil(g, [&] { return (reply = first.ReadFrame(std::chrono::milliseconds(1))).has_value(); }));
  EXPECT_EQ(gaqdtest::WordAt(*reply, 8), 0);

  // The workstation goes: its slot is free, the dashboard row empty.
  first.Close();
  ASSERT_TRUE(PumpUntil(g, [&] { return !g.slots[1].InUse(); }));
  bool dropped = false;
  for (size_t i = 0; i < g.events.Count(); ++i) {
    dropped |= g.events.Record(i).description.rfind("TraderId -1 Socket Closed from DOZ Side", 0) == 0 ||
               g.events.Record(i).description.rfind("TraderId -1 - DOZ Side", 0) == 0;
  }
  EXPECT_TRUE(dropped);
  EXPECT_EQ(g.rows[0].traderId, -2);

  gaqdtest::FakeZelm next;
  ASSERT_TRUE(next.Connect(g.listenerPort));
  ASSERT_TRUE(PumpUntil(g, [&] { return g.slots[1].workstationAccepted; }));
  ASSERT_TRUE(next.SendFrame(-1, registration()));
  reply.reset();
  ASSERT_TRUE(PumpUntil(g, [&] { return (reply = next.ReadFrame(std::chrono::milliseconds(1))).has_value(); }));
  EXPECT_EQ(gaqdtest::WordAt(*reply, 12), -1);
  g.ExitInstance();
}

}  // namespace

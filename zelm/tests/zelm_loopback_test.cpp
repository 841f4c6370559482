// Zelm's link over the platform's real sockets and the fake gateway on
// loopback: readiness arrives as posted notices, as the window gets them.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/kernel/thread_queue.h"
#include "testing/peers/fake_gateway.h"
#include "zelm/net_host_socket.h"
#include "zelm/tests/zelm_test_support.h"

namespace zelmtest {
namespace {

using Status = std::pair<intptr_t, intptr_t>;

// Puts real sockets under Zelm and leaves the rest to the recording environment: windows, timers,
// posts and program starts are forwarded, so the checks on env_ work as in the scripted tests.
// Only OpenSocket and the two socket library calls have their own bodies.
class LoopbackEnvironment final : public zelm::ZelmEnvironment {
 public:
  explicit LoopbackEnvironment(FakeEnvironment& recorder) : r_(recorder) {}
  Hwnd FindWorkstationWindow() override { return r_.FindWorkstationWindow(); }
  bool PostMessage(Hwnd w, uint32_t m, WParam wp, LParam lp) override { return r_.PostMessage(w, m, wp, lp); }
  bool PostThreadMessage(platform::ThreadId t, uint32_t m, WParam wp, LParam lp) override {
    return r_.PostThreadMessage(t, m, wp, lp);
  }
  int MessageBox(Hwnd o, std::string_view t, std::string_view c, uint32_t ty) override { return r_.MessageBox(o, t, c, ty); }
  void SetTimer(Hwnd w, uintptr_t id, uint32_t ms) override { r_.SetTimer(w, id, ms); }
  void KillTimer(Hwnd w, uintptr_t id) override { r_.KillTimer(w, id); }
  void DestroyWindow(Hwnd w) override { r_.DestroyWindow(w); }
  void PostQuitMessage(int c) override { r_.PostQuitMessage(c); }
  bool StartProgram(std::string_view n) override { return r_.StartProgram(n); }
  int StartSocketLibrary() override { return 0; }
  void ReleaseSocketLibrary() override {}
  std::unique_ptr<zelm::HostSocket> OpenSocket() override { return zelm::OpenNetHostSocket(); }

 private:
  // Held by reference and not owned; the recorder has to outlive this object.
  FakeEnvironment& r_;
};

class ZelmLoopback : public ZelmBench {
 protected:
  // The order matters. The gateway has to listen before its port is known, and the port has to be
  // in the site file before Zelm is made. Zelm is built here by hand because it needs loopback_ as
  // its environment.
  zelm::Zelm& Start() {
    EXPECT_TRUE(gateway_.Start());
    WriteSiteFile("[RSC]\nGAQPort=" + std::to_string(gateway_.Port()) + "\n");
    CreateSharedObjects();
    zelm::ZelmSettings s;
    s.siteIniPath = (dir_ / "NARV.INI").string();
    s.logBase = dir_;
    s.logClock = FixedTime;
    zelm_ = std::make_unique<zelm::Zelm>(loopback_, s);
    zelm_->OnCreate(kOwn);
    return *zelm_;
  }
  // Hands the socket notices to Zelm until `done` holds (at most 10 s).
  bool PumpUntil(const std::function<bool()>& done) {
    // The queue belongs to the current thread, so the pumping must happen on the thread that
    // receives Zelm's socket notices.
    platform::ThreadQueue& queue = platform::ThreadQueue::Current();
    const auto deadline = platform::Now() + std::chrono::seconds(10);
    while (!done()) {
      if (platform::Now() >= deadline) return false;
      // The wait is cut into steps of 20 ms, so `done` is looked at again even when no message
      // arrives, for example while the gateway's answer is still on its way.
      queue.Wait(platform::Now() + std::chrono::milliseconds(20));
      platform::Message m;
      while (queue.Peek(m)) {
        // Messages of other kinds are taken off the queue and dropped; the tests need only the
        // socket notices from it.
        if (m.message == ipc::AM_ZELM_SOCKET) zelm_->OnSocket(m.wParam, m.lParam);
      }
      // Zelm's posts to itself are recorded in env_ and do not reach the thread queue, so they
      // have to be run separately, or connect cycles and follow-up reads would stall.
      RunSelfPosts(*zelm_, env_);
    }
    return true;
  }
  // Looks through the whole record, so a status from an earlier link also counts. A test that
  // expects the same status twice has to count instead.
  bool StatusSeen(Status s) {
    for (const Status& x : env_.Statuses())
      if (x == s) return true;
    return false;
  }

  testpeers::FakeGateway gateway_;
  LoopbackEnvironment loopback_{env_};
};

TEST_F(ZelmLoopback, RegistersRepliesAndNoticesThePeersClose) {
  zelm::Zelm& z = Start();
  for (ipc::RequestSlot& slot : Requests().slots) slot.status = ipc::kSlotBusy;
  gateway_.EchoRequests();
  z.OnConnectRequest(1234'005);
  // Registration must be complete before requests are written: the connect reply frees all slots
  // and would otherwise interfere with them.
  ASSERT_TRUE(PumpUntil([&] { return StatusSeen({1, 0}); }));
  EXPECT_EQ(gateway_.Frames()[0].Bytes(), testpeers::LinkFrame(-1, testpeers::LinkWords({7, -1, 1234, 5})));
  for (const ipc::RequestSlot& slot : Requests().slots) EXPECT_EQ(slot.status, ipc::kSlotFree);

  // Three requests at once: their replies come back as one stream.
  for (int slot = 1; slot <= 3; ++slot) {
    // The gateway echoes the body, so the request's first word comes back as the reply's: slot 2
    // sends 3002 and must find 3002 in its reply record.
    ASSERT_TRUE(ipc::WriteRequestMessage(Requests().slots[slot - 1], Bytes({3000 + slot, slot})));
    z.OnSendRequest(slot);
  }
  ASSERT_TRUE(PumpUntil([&] { return env_.Replies().size() == 3; }));
  for (int slot = 1; slot <= 3; ++slot)
    EXPECT_EQ(protocol::LoadLe32(ipc::ReplyRecord(Replies().slots[slot - 1]).data()),
              static_cast<uint32_t>(3000 + slot));

  gateway_.Send(0, testpeers::LinkWords({1521, 0}));
  ASSERT_TRUE(PumpUntil([&] { return env_.toThreads.size() == 1; }));
  gateway_.CloseConnection();
  ASSERT_TRUE(PumpUntil([&] { return StatusSeen({0, 1111}); }));
  EXPECT_FALSE(z.LinkOpen());
}

TEST_F(ZelmLoopback, AfterCode302TheNextLinksLossIsReported) {
  zelm::Zelm& z = Start();
  // Counting tells the first link's statuses from the second's, which a plain search for a pair
  // could not do.
  auto count = [&](Status s) {
    const std::vector<Status> all = env_.Statuses();
    return std::count(all.begin(), all.end(), s);
  };
  z.OnConnectRequest(1234'005);
  ASSERT_TRUE(PumpUntil([&] { return count({1, 0}) == 1; }));
  // Both ports bad: Zelm closes the link itself and tells nobody.
  ASSERT_TRUE(gateway_.Send(-1, testpeers::ControlMessageBody(302, -1, 0, 0, "")));
  ASSERT_TRUE(PumpUntil([&] { return !z.LinkOpen(); }));
  // The gateway has to see the first link end before the second begins, so the later
  // CloseConnection acts on the new link.
  EXPECT_TRUE(gateway_.WaitForDisconnect(std::chrono::seconds(10)));
  // Zelm closed this link itself, so no loss is reported. The silence must hold for this one link
  // only, as the rest of the test checks.
  EXPECT_EQ(count({0, 1111}), 0);

  // Connected again, the new link's loss is the workstation's to hear.
  z.OnConnectRequest(1234'005);
  ASSERT_TRUE(PumpUntil([&] { return count({1, 0}) == 2; }));
  EXPECT_EQ(gateway_.Connections(), 2);
  // The flag that a refusal raises has to be down again once the new link is up.
  EXPECT_EQ(z.Shell().closingFlag, 0);
  gateway_.CloseConnection();
  ASSERT_TRUE(PumpUntil([&] { return count({0, 1111}) == 1; }));
  EXPECT_FALSE(z.LinkOpen());
}

TEST_F(ZelmLoopback, ImpossibleHeaderFromThePeerEndsTheLink) {
  zelm::Zelm& z = Start();
  z.OnConnectRequest(1001);
  ASSERT_TRUE(PumpUntil([&] { return StatusSeen({1, 0}); }));
  // SendRaw puts no header in front, so these two words are the header themselves: channel 1,
  // length 2000. No body follows, and the length alone has to end the link.
  gateway_.SendRaw(testpeers::LinkWords({1, 2000}));
  ASSERT_TRUE(PumpUntil([&] { return StatusSeen({0, 1111}); }));
  EXPECT_FALSE(z.LinkOpen());
  EXPECT_TRUE(gateway_.WaitForDisconnect(std::chrono::seconds(10)));
}

}  // namespace
}  // namespace zelmtest

// The latency window as the program makes it (offscreen): command 40010
// opens and closes it; "&Test" refuses without a loopback peer, refuses while
// slot 254 is held, and otherwise adds one row of times from a round trip
// through slot 254 to the peer, whose link is closed afterwards.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "gaqd/messages/zub_packets.h"
#include "gaqd/windows/gaqd_app.h"
#include "gaqd_test_support.h"
#include "platform/qt/display.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"

namespace {

constexpr int kLatencyCommand = 40010;

// A loopback peer that answers every read with what `answer` makes of it
// (by default the same bytes; nothing when it makes nothing), for a bounded time.
class EchoPeer {
 public:
  using Answer = std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)>;
  explicit EchoPeer(Answer answer = {}) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~EchoPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  uint16_t Port() const { return port_; }
  int Accepted() const { return accepted_.load(); }

 private:
  void Run() {
    int peer = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      pollfd p{peer >= 0 ? peer : listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      if (peer < 0) {
        peer = ::accept(listener_, nullptr, nullptr);
        if (peer >= 0) ++accepted_;
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(peer, buffer, sizeof buffer);
      if (got <= 0) {
        ::close(peer);
        peer = -1;
        continue;
      }
      std::vector<uint8_t> out(buffer, buffer + got);
      if (answer_) out = answer_(out);
      if (!out.empty() && ::write(peer, out.data(), out.size()) != ssize_t(out.size())) break;
    }
    if (peer >= 0) ::close(peer);
  }

  Answer answer_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

bool PumpUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    platform::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(GaqdLatencyWindow, OpensClosesRefusesAndMeasuresThroughSlot254) {
  gaqdtest::TempInstallation install;
  gaqdtest::StageInstallation(install);
  const std::filesystem::path boxes = install.Root() / "boxes.log";
  ::setenv("KDP_MSGBOX_LOG", boxes.c_str(), 1);
  ::unsetenv("KDP_GAQD_LATENCY_PEER");
  char program[] = "gaqd_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  {
    MyApp app;
    ASSERT_EQ(app.InitInstance(), MyApp::Start::kRun);
    Gateway& g = app.gateway();

    // 40010 twice: open, then closed.
    app.OnMenuCommand(kLatencyCommand);
    platform::Hwnd window = app.LatencyWindow();
    ASSERT_NE(window, 0);
    EXPECT_TRUE(platform::IsWindowVisible(window));
    EXPECT_EQ(platform::GetWindowText(window), "Latency Measurement");
    app.OnMenuCommand(kLatencyCommand);
    EXPECT_EQ(app.LatencyWindow(), 0);
    EXPECT_FALSE(platform::IsWindow(window));
    app.OnMenuCommand(kLatencyCommand);
    window = app.LatencyWindow();
    platform::ListView list(platform::GetDlgItem(window, 1037));
    ASSERT_EQ(list.ColumnCount(), 5);
    EXPECT_EQ(list.ColumnText(4), "Round Trip Latency[ms]");
    const platform::Hwnd test = platform::GetDlgItem(window, 3);
    auto press = [&](int id) {
      platform::SendMessage(window, platform::WM_COMMAND, platform::WParam(id), 0);
      platform::PumpMessages();
    };

    // "&Clear" on an empty list leaves it empty.
    press(1038);
    EXPECT_EQ(list.ItemCount(), 0);

    // No peer, a peer off loopback, a held slot: each said, nothing sent, the button stays.
    press(3);
    ::setenv("KDP_GAQD_LATENCY_PEER", "192.0.2.7:5000", 1);
    press(3);
    EchoPeer peer;
    ASSERT_NE(peer.Port(), 0);
    ::setenv("KDP_GAQD_LATENCY_PEER", ("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 1);
    g.slots[kLatencySlot].slotIndex = kLatencySlot;
    press(3);
    g.slots[kLatencySlot].slotIndex = -1;
    const std::string said = install.Read("boxes.log");
    EXPECT_NE(said.find("No latency test peer is set"), std::string::npos) << said;
    EXPECT_NE(said.find("is not a loopback address and port"), std::string::npos) << said;
    EXPECT_NE(said.find("Trader slot 254 is in use"), std::string::npos) << said;
    EXPECT_EQ(peer.Accepted(), 0);
    EXPECT_TRUE(platform::IsWindowEnabled(test));

    // The test: the frame leaves on slot 254's link to the peer; a peer that
    // only echoes gives no answer, so no row comes, the time-out is said and
    // the slot is closed.
    press(3);
    EXPECT_FALSE(platform::IsWindowEnabled(test));
    ASSERT_TRUE(PumpUntil([&] { return app.latencyProbe_.state() == LatencyProbe::State::kDone; }));
    EXPECT_EQ(peer.Accepted(), 1);
    EXPECT_EQ(list.ItemCount(), 0);
    bool said_timeout = false;
    for (size_t i = 0; i < g.events.Count(); ++i) {
      said_timeout |= g.events.Record(i).description == "Latency test: no answer from the peer";
    }
    EXPECT_TRUE(said_timeout);
    EXPECT_FALSE(g.slots[kLatencySlot].InUse());
    EXPECT_EQ(g.slots[kLatencySlot].zubLink.handle, platform::INVALID_SOCKET);

    // A measured row as the list shows it.
    LatencyRecord row;
    row.requestMs = 0.25;
    row.transitMs = 1.5;
    row.roundTripMs = 2.0;
    std::snprintf(row.startTime, sizeof row.startTime, "%s", "09:15:00.125");
    ASSERT_TRUE(app.latencyStore_.Add(row));
    app.CloseLatencyWindow();
    app.OnMenuCommand(kLatencyCommand);
    window = app.LatencyWindow();
    list = platform::ListView(platform::GetDlgItem(window, 1037));
    ASSERT_EQ(list.ItemCount(), 1);
    EXPECT_EQ(list.ItemText(0, 0), "09:15:00.125");
    EXPECT_EQ(list.ItemText(0, 1), "0.250");
    EXPECT_EQ(list.ItemText(0, 3), " ");  // no reply processing time: blank
    EXPECT_EQ(list.ItemText(0, 4), "2.000");
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(window, 3)));  // one test a run

    // What the window shows, for a person to look at.
    platform::ShowWindow(window, platform::SW_SHOWNORMAL);
    platform::PumpMessages();
    const std::filesystem::path folder = std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / "gaqd_latency";
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(display.WriteScreenshots(folder).empty());

    platform::SendMessage(window, platform::WM_COMMAND, 1038, 0);
    EXPECT_EQ(list.ItemCount(), 0);
    app.CloseLatencyWindow();
    ::unsetenv("KDP_GAQD_LATENCY_PEER");
    app.ExitInstance();
  }
}

// One press of "&Test" in a fresh gateway against `peer`, until the probe is
// done; the rows it left and whether the time-out was said.
struct ProbeOutcome {
  int rows = 0;
  bool timedOut = false;
  std::vector<std::string> cells;
  std::string logs;  // every file the gateway wrote
};
ProbeOutcome RunOneProbe(EchoPeer& peer, const std::function<void(Gateway&)>& before) {
  ProbeOutcome outcome;
  gaqdtest::TempInstallation install;
  gaqdtest::StageInstallation(install);
  ::setenv("KDP_MSGBOX_LOG", (install.Root() / "boxes.log").c_str(), 1);
  ::setenv("KDP_GAQD_LATENCY_PEER", ("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 1);
  char program[] = "gaqd_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  if (!display.Active()) return outcome;
  {
    MyApp app;
    if (app.InitInstance() != MyApp::Start::kRun) return outcome;
    Gateway& g = app.gateway();
    if (before) before(g);
    app.OnMenuCommand(kLatencyCommand);
    const platform::Hwnd window = app.LatencyWindow();
    platform::SendMessage(window, platform::WM_COMMAND, platform::WParam(3), 0);
    PumpUntil([&] { return app.latencyProbe_.state() == LatencyProbe::State::kDone; });
    platform::ListView list(platform::GetDlgItem(window, 1037));
    outcome.rows = list.ItemCount();
    for (int c = 0; c < 5 && outcome.rows > 0; ++c) outcome.cells.push_back(list.ItemText(0, c));
    for (size_t i = 0; i < g.events.Count(); ++i) {
      outcome.timedOut |= g.events.Record(i).description == "Latency test: no answer from the peer";
    }
    app.CloseLatencyWindow();
    app.ExitInstance();
  }
  for (const auto& e : std::filesystem::recursive_directory_iterator(install.Root())) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    outcome.logs += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  ::unsetenv("KDP_GAQD_LATENCY_PEER");
  return outcome;
}

// A round trip counts only bytes from the peer: an answer the gateway makes
// itself (here: no older host to send to) measures nothing, while a peer
// that answers the test message as the older host does gives one row.
TEST(GaqdLatencyWindow, ARoundTripCountsOnlyThePeersAnswer) {
  {
    EchoPeer silent([](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; });
    const ProbeOutcome refused = RunOneProbe(silent, [](Gateway& g) { g.CHKZUBFLAG = 0; });
    EXPECT_EQ(silent.Accepted(), 1);
    EXPECT_EQ(refused.rows, 0);
    EXPECT_TRUE(refused.timedOut);
  }
  {
    // The older host's packet 1 answering the test message (99999) with the key it came with.
    EchoPeer answering([](const std::vector<uint8_t>& in) {
      std::vector<uint8_t> p;
      if (in.size() < 12) return p;
      const uint32_t key = protocol::LoadBe32(in.data() + 8);
      p.assign(24, 0);
      protocol::StoreBe32(p.data() + 4, 1);
      protocol::StoreBe32(p.data() + 8, 12);
      protocol::StoreBe32(p.data() + 12, key);
      protocol::StoreBe32(p.data() + 16, 99999);
      protocol::StoreBe32(p.data() + 20, 42);
      constexpr uint8_t kHostHalf = 0x21;
      p[kZubHostHalfOffset] = kHostHalf;
      ZubScramble(p, kZubReceiveHeader, 1, 12, kHostHalf, kZubHostHalfOffset, 1);
      return p;
    });
    const ProbeOutcome answered = RunOneProbe(answering, {});
    EXPECT_EQ(answering.Accepted(), 1);
    ASSERT_EQ(answered.rows, 1);
    EXPECT_FALSE(answered.timedOut);
    EXPECT_EQ(answered.cells[0].size(), 12u);  // "HH:MM:SS.mmm"
    EXPECT_NE(answered.cells[4], " ");          // a round trip was measured
    // The start-up lines of the text log, in order.
    const size_t opening = answered.logs.find("Opening Port - ");
    const size_t opened = answered.logs.find("Port Opened - ");
    const size_t running = answered.logs.find("GAQ UP and RUNNING - ");
    EXPECT_NE(opening, std::string::npos);
    EXPECT_TRUE(opening < opened && opened < running && running != std::string::npos);
  }
}

}  // namespace

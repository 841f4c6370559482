// The feed window over loopback, a listener of the test standing in for the
// back office: the entry checks, the first pass in packets of six, a new
// trade, a full socket that makes the feed wait without tearing a packet,
// Stop, a refused connect and the back office's close.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/net/tcp.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/trade_feed.h"
#include "workstation/admin/tradefeed/trade_feed_checks.h"
#include "workstation/admin/tradefeed/trade_feed_window.h"
#include "workstation/admin/trades/admin_trade_view.h"

using namespace platform;

namespace {

// Packets follow one another in the stream with nothing between them, so this size alone cuts the
// received bytes into packets.
constexpr size_t kPacket = sizeof(protocol::TradeFeedPacket);

// The clock text lands at offset 11 of "2026-12-15:hh:mm:ss", where TradeFeedSecondsOfDay reads
// it. The pending quantity of -1 goes out as 0, since MakeTradeFeedRecord passes on positive
// values only.
AdminTradeRecord StoredTrade(int32_t number, const char* clock) {
  AdminTradeRecord r{};
  r.traderId = 101;
  r.scripCode = 500010;
  r.tradeNumber = uint32_t(number);
  r.rate = 75025;
  r.quantity = 10;
  r.pendingQuantity = -1;
  r.side = 'B';
  r.kind = 'L';
  r.scripIndex = -1;
  std::snprintf(r.tradeTime, sizeof r.tradeTime, "2026-12-15:%s", clock);
  std::strcpy(r.clientId, "CL0001");
  return r;
}

// The window and the peer share one thread here. Whatever arrives by a posted message or a timer
// happens only while a PumpUntil runs, so each wait in these tests has to pump.
class TradeFeedWindowTest : public ::testing::Test {
 protected:
  // The feed state and the trade store outlive a test, so both are reset before the services are
  // replaced. The window comes last because its setup writes into the fresh state.
  void SetUp() override {
    ResetAdminTradeView();
    ResetTradeFeed();
    // Type 'E' is neither a derivative nor currency, so the two unchecked boxes hold nothing back
    // and the start time alone decides.
    TradeFeed().services.scrip = [](AdminTradeRecord&, TradeFeedScrip& scrip) {
      scrip = {"RELIANCE", "INE002A01018", "A", 'E', ' '};
      return true;
    };
    // Boxes are recorded instead of shown, so no test waits for a click and the texts can be
    // compared afterwards.
    TradeFeed().services.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_ += std::string(caption) + ": " + std::string(text) + "\n";
      return IDOK;
    };
    listener_ = OpenTcpSocket();
    // Port 0 lets the system pick a free port, which GetLocalAddress then reads back for Start.
    ASSERT_EQ(Bind(listener_, {kInaddrLoopback, 0}), 0);
    ASSERT_EQ(Listen(listener_, 4), 0);
    SocketAddress local;
    ASSERT_EQ(GetLocalAddress(listener_, local), 0);
    port_ = local.port;
    window_ = CreateTradeFeedWindow(0);
    ASSERT_NE(window_, Hwnd{0});
  }
  void TearDown() override {
    if (peer_ != INVALID_SOCKET) CloseSocket(peer_);
    CloseSocket(listener_);
    // The window goes before the state is reset, because its WM_DESTROY handler still closes the
    // socket held in that state.
    DestroyWindow(window_);
    ResetTradeFeed();
    ResetAdminTradeView();
  }

  std::string Reply() { return GetDlgItemText(window_, kTradeFeedReplyLine); }

  // The fields are filled after OpenTradeFeedWindow, which clears them when the window is hidden
  // and idle. SendMessage returns once the button is handled, so a failed check shows at once,
  // while the connect's outcome needs pumping.
  void Start(uint16_t port, const char* hour = "09", const char* minute = "00", const char* second = "00") {
    OpenTradeFeedWindow();
    SetDlgItemText(window_, kTradeFeedAddress, "127.0.0.1");
    SetDlgItemText(window_, kTradeFeedPort, std::to_string(port));
    SetDlgItemText(window_, kTradeFeedHour, hour);
    SetDlgItemText(window_, kTradeFeedMinute, minute);
    SetDlgItemText(window_, kTradeFeedSecond, second);
    SendMessage(window_, WM_COMMAND, kTradeFeedStartButton, 0);
  }

  // Started and connected: the back office's end of the connection.
  bool Connected() {
    // Waits until the window has taken its socket. By then the connection sits in the listener's
    // queue, so Accept has one to return. A failed connect sets neither condition and runs into
    // the time limit.
    if (!PumpUntil([] { return TradeFeed().running || TradeFeed().socket != INVALID_SOCKET; }, Now() + seconds(20)))
      return false;
    peer_ = Accept(listener_, nullptr);
    return peer_ != INVALID_SOCKET;
  }

  // Reads what waits on the peer without blocking.
  void Drain() {
    char buffer[65536];
    // A wait of 0 only polls, so Receive is called just when data or the end of the stream is
    // there.
    while (WaitForStreamData(peer_, 0) == 1) {
      const int n = Receive(peer_, buffer, sizeof buffer);
      if (n <= 0) return;
      received_.append(buffer, size_t(n));
    }
  }

  // Pumps the window until the peer has `packets` packets.
  bool ReceivePackets(size_t packets, Duration limit = seconds(30)) {
    // Draining inside the condition lets reading and the window's retry timer take turns on one
    // thread. The count runs from the start of the connection: asking for 4 after 3 waits for one
    // more.
    return PumpUntil(
        [&] {
          Drain();
          return received_.size() >= packets * kPacket;
        },
        Now() + limit);
  }

  protocol::TradeFeedPacket PacketAt(size_t index) const {
    protocol::TradeFeedPacket p;
    // Copied out because the bytes at this offset need not be aligned for the struct. The caller
    // must already have received packet `index` whole.
    std::memcpy(&p, received_.data() + index * kPacket, kPacket);
    return p;
  }

  Socket listener_ = INVALID_SOCKET;
  Socket peer_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  Hwnd window_ = 0;
  std::string received_;
  std::string boxes_;
};

// Of the 14 stored trades the first is too early, and the other 13 go as packets of 6, 6 and 1.
TEST_F(TradeFeedWindowTest, FeedsTheStoreInPacketsOfSixThenANewTradeUntilTheBackOfficeCloses) {
  auto& store = AdminTradeView().store;
  store.push_back(StoredTrade(1, "08:59:59"));  // before the start time
  for (int i = 0; i < 13; ++i) store.push_back(StoredTrade(100 + i, i == 0 ? "09:00:00" : "09:30:00"));
  Start(port_);
  ASSERT_TRUE(Connected()) << Reply();
  ASSERT_TRUE(ReceivePackets(3)) << received_.size() << " bytes; " << Reply();
  std::vector<int32_t> trades;
  for (size_t p = 0; p < 3; ++p) {
    const protocol::TradeFeedPacket packet = PacketAt(p);
    EXPECT_EQ(uint32_t(packet.length), 892u);
    EXPECT_EQ(uint32_t(packet.count), p < 2 ? 6u : 1u);
    for (uint32_t r = 0; r < packet.count; ++r) trades.push_back(packet.records[r].tradeId);
  }
  ASSERT_EQ(trades.size(), 13u);
  EXPECT_EQ(trades.front(), 100);  // at the start time exactly
  EXPECT_EQ(trades.back(), 112);
  EXPECT_EQ(Reply(), "Total Trades Feeded = 13");
  EXPECT_EQ(GetWindowText(window_), kTradeFeedStartedCaption);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kTradeFeedPort)));

  store.push_back(StoredTrade(200, "10:00:00"));
  // The first pass looked at 14 trades, 13 fed and 1 passed over, so this one resumes at index 14
  // and sends only trade 200.
  FeedNewAdminTrades();
  ASSERT_TRUE(ReceivePackets(4));
  EXPECT_EQ(uint32_t(PacketAt(3).count), 1u);
  EXPECT_EQ(int32_t(PacketAt(3).records[0].tradeId), 200);

  CloseSocket(peer_);
  peer_ = INVALID_SOCKET;
  // The close reaches the window as a posted socket notice, so nothing changes until messages are
  // pumped.
  ASSERT_TRUE(PumpUntil([&] { return !TradeFeed().running; }, Now() + seconds(20)));
  EXPECT_EQ(Reply(), "Connection closed by BackOffice s/w");
  EXPECT_EQ(boxes_, "ERROR: Connection closed by BackOffice s/w\n");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kTradeFeedStartButton)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kTradeFeedStopButton)));
  EXPECT_EQ(GetWindowText(window_), kTradeFeedCaption);
}

TEST_F(TradeFeedWindowTest, AFullSocketMakesTheFeedWaitAndEveryPacketArrivesWhole) {
  auto& store = AdminTradeView().store;
  constexpr int kTrades = 60'000;  // 10,000 packets: more than the connection holds unread
  for (int i = 0; i < kTrades; ++i) store.push_back(StoredTrade(i, "10:00:00"));
  // Hour "00" gives a start of 00:00:00, so every trade at 10:00:00 passes and the packets are all
  // full.
  Start(port_, "00");
  ASSERT_TRUE(Connected()) << Reply();
  // The peer reads nothing yet: the first pass stops where the socket is full.
  ASSERT_TRUE(PumpUntil([] { return TradeFeed().running; }, Now() + seconds(20)));
  // Shows that the pass really stopped early; with all trades fed, the waiting below would go
  // untested.
  EXPECT_LT(TradeFeed().fed, size_t(kTrades));
  // Each drain makes room, and the retry timer then carries the feed on from where it stopped.
  ASSERT_TRUE(ReceivePackets(kTrades / 6, seconds(120))) << received_.size() << " bytes; " << Reply();
  EXPECT_EQ(received_.size(), size_t(kTrades / 6) * kPacket);
  int32_t expected = 0;
  for (size_t p = 0; p < received_.size() / kPacket; ++p) {
    const protocol::TradeFeedPacket packet = PacketAt(p);
    ASSERT_EQ(uint32_t(packet.length), 892u) << "packet " << p;
    ASSERT_EQ(uint32_t(packet.count), 6u) << "packet " << p;
    // The trade numbers run from 0 without a gap, so a packet lost, repeated or torn breaks the
    // sequence here.
    for (uint32_t r = 0; r < 6; ++r) ASSERT_EQ(int32_t(packet.records[r].tradeId), expected++) << "packet " << p;
  }
  EXPECT_EQ(TradeFeed().fed, size_t(kTrades));
  EXPECT_EQ(Reply(), "Total Trades Feeded = 60000");
}

TEST_F(TradeFeedWindowTest, ChecksComeFirstARefusedConnectFailsAndStopEndsTheFeed) {
  Start(port_, "25");
  EXPECT_EQ(Reply(), "Invalid Hour");
  // Hour 25 fails in the checks, before a connect worker is started.
  EXPECT_EQ(TradeFeed().connecting, 0u);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kTradeFeedStartButton)));

  // A bound port where nothing listens.
  const Socket closed = OpenTcpSocket();
  // Bound but never listening: the port stays taken, so nothing else can listen there and the
  // connect is refused. It is held until the outcome is in.
  ASSERT_EQ(Bind(closed, {kInaddrLoopback, 0}), 0);
  SocketAddress local;
  ASSERT_EQ(GetLocalAddress(closed, local), 0);
  Start(local.port);
  ASSERT_TRUE(PumpUntil([&] { return Reply() == "Connection Failed"; }, Now() + seconds(20))) << Reply();
  CloseSocket(closed);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kTradeFeedAddress)));

  // An empty store: the first pass sends nothing; Stop closes the connection.
  Start(port_);
  ASSERT_TRUE(Connected()) << Reply();
  ASSERT_TRUE(PumpUntil([] { return TradeFeed().running; }, Now() + seconds(20)));
  SendMessage(window_, WM_COMMAND, kTradeFeedStopButton, 0);
  EXPECT_EQ(Reply(), "OnLine Trade Feed has Stopped");
  EXPECT_FALSE(TradeFeed().running);
  ASSERT_EQ(WaitForStreamData(peer_, 20'000), 1);
  char c;
  // The feed's socket closes with a linger of zero, which resets the connection, so the peer may
  // see an error instead of a plain end. Both count.
  EXPECT_LE(Receive(peer_, &c, 1), 0);
  // Only EndFeed shows a box; a failed check, a refused connect and Stop write to the reply line
  // alone.
  EXPECT_EQ(boxes_, "");
}

}  // namespace

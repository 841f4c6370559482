// The back-office sink: its packet check, its journal, and its scripts
// (close after N packets, stop reading, refuse), over loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/net/tcp.h"
#include "testing/peers/backoffice/backoffice_sink.h"

namespace {

namespace fs = std::filesystem;

// Builds a packet whose length word is right and whose unused bytes are all zero, which the
// empty-slot check depends on. The count is stored as given, but the second loop bound stops the
// filling at the array's six records. Packet(7) therefore has six filled records and a count of 7,
// a fault in the count alone.
protocol::TradeFeedPacket Packet(uint32_t count) {
  protocol::TradeFeedPacket p{};
  p.length = protocol::kTradeFeedPacketLength;
  p.count = count;
  for (uint32_t i = 0; i < count && i < 6; ++i) {
    p.records[i].traderId = 101;
    p.records[i].tradeId = int32_t(7000 + i);
    p.records[i].side = 'B';
    std::strcpy(p.records[i].tradeTime, "10:11:12");
  }
  return p;
}

// A view of the packet's own storage, not a copy, so it must not outlive the packet. A temporary
// such as Packet(6) lasts until the end of the full expression, long enough for the check it is
// passed to.
std::span<const uint8_t, sizeof(protocol::TradeFeedPacket)> Bytes(const protocol::TradeFeedPacket& p) {
  return std::span<const uint8_t, sizeof(protocol::TradeFeedPacket)>(reinterpret_cast<const uint8_t*>(&p), sizeof p);
}

TEST(BackOfficeSink, ChecksTheLengthTheCountAndTheEmptySlots) {
  EXPECT_EQ(backoffice::CheckTradeFeedPacket(Bytes(Packet(6))), "");
  EXPECT_EQ(backoffice::CheckTradeFeedPacket(Bytes(Packet(0))), "");
  protocol::TradeFeedPacket p = Packet(2);
  // 896 is the size of the whole packet; the right length word is 892, four less.
  p.length = 896;
  EXPECT_NE(backoffice::CheckTradeFeedPacket(Bytes(p)).find("length word 896"), std::string::npos);
  p = Packet(7);
  EXPECT_NE(backoffice::CheckTradeFeedPacket(Bytes(p)).find("count 7"), std::string::npos);
  p = Packet(1);
  // With a count of 1 only records[0] is valid, so a value in records[3] lies in a slot that has
  // to be zero.
  p.records[3].quantity = 5;
  EXPECT_NE(backoffice::CheckTradeFeedPacket(Bytes(p)).find("is not 0"), std::string::npos);
}

class SinkRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs side by side from sharing a journal. An old
    // file is removed first because the sink appends.
    journal_ = fs::temp_directory_path() / ("kdp_backoffice_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove(journal_);
  }
  void TearDown() override { fs::remove(journal_); }

  std::string Journal() const {
    std::ifstream in(journal_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The sink writes from its own thread, so the file is read again every 10 ms, for 20 seconds at
  // most.
  bool WaitJournal(const std::string& part) const {
    const platform::TimePoint until = platform::Now() + platform::seconds(20);
    while (platform::Now() < until) {
      if (Journal().find(part) != std::string::npos) return true;
      platform::SleepFor(std::chrono::milliseconds(10));
    }
    return false;
  }
  platform::Socket Connect(uint16_t port, int* error = nullptr) {
    const platform::Socket s = platform::OpenTcpSocket();
    // The error is fetched before the socket is closed, since closing could overwrite it. On
    // success the caller owns the socket.
    if (platform::ConnectWithin(s, {platform::kInaddrLoopback, port}, 10'000) != 0) {
      if (error) *error = platform::LastSocketError();
      platform::CloseSocket(s);
      return platform::INVALID_SOCKET;
    }
    return s;
  }
  fs::path journal_;
};

TEST_F(SinkRun, JournalsEachRecordAndClosesAfterItsPackets) {
  // In field order: any free port, the journal, close after 2 packets, no stop in reading, no
  // refusal.
  backoffice::BackOfficeSink sink({0, journal_, 2, 0, false});
  std::string error;
  ASSERT_TRUE(sink.Start(error)) << error;
  const platform::Socket s = Connect(sink.Port());
  ASSERT_NE(s, platform::INVALID_SOCKET);
  protocol::TradeFeedPacket bad = Packet(7);
  std::vector<uint8_t> bytes;
  for (const protocol::TradeFeedPacket& p : {Packet(2), bad}) {
    const auto* b = reinterpret_cast<const uint8_t*>(&p);
    bytes.insert(bytes.end(), b, b + sizeof p);
  }
  // Sent in two pieces cut inside the first packet: the sink joins them.
  ASSERT_EQ(platform::Send(s, bytes.data(), 100), 100);
  // The two packets make 1792 bytes, so 1692 are left here and the first 796 of them complete
  // packet 1.
  ASSERT_EQ(platform::Send(s, bytes.data() + 100, int(bytes.size() - 100)), int(bytes.size() - 100));
  ASSERT_TRUE(WaitJournal("closing after packet 2")) << Journal();
  const std::string journal = Journal();
  EXPECT_NE(journal.find("packet 1 count 2"), std::string::npos) << journal;
  EXPECT_NE(journal.find("record trader=101 scrip=0 id= trade=7001 side=B"), std::string::npos) << journal;
  EXPECT_NE(journal.find("fault packet 2: count 7"), std::string::npos) << journal;
  // Only packet 1 adds records; the faulty one still counts towards the two packets before the
  // close.
  EXPECT_EQ(sink.Records(), 2);
  EXPECT_EQ(sink.Faults(), 1);
  ASSERT_EQ(platform::WaitForStreamData(s, 20'000), 1);
  char c;
  EXPECT_LE(platform::Receive(s, &c, 1), 0);  // the sink closed it
  platform::CloseSocket(s);
  sink.Stop();
}

TEST_F(SinkRun, RefusesOrStopsReading) {
  {
    backoffice::BackOfficeSink refusing({0, journal_, 0, 0, true});
    std::string error;
    ASSERT_TRUE(refusing.Start(error)) << error;
    int failure = 0;
    EXPECT_EQ(Connect(refusing.Port(), &failure), platform::INVALID_SOCKET);
    EXPECT_EQ(failure, platform::WSAECONNREFUSED);
  }
  backoffice::BackOfficeSink sink({0, journal_, 0, 1, false});
  std::string error;
  ASSERT_TRUE(sink.Start(error)) << error;
  const platform::Socket s = Connect(sink.Port());
  ASSERT_NE(s, platform::INVALID_SOCKET);
  // Without this a full connection would block the test in Send instead of reporting
  // WSAEWOULDBLOCK.
  ASSERT_EQ(platform::SetSocketNonBlocking(s, true), 0);
  const protocol::TradeFeedPacket p = Packet(1);
  ASSERT_EQ(platform::Send(s, &p, int(sizeof p)), int(sizeof p));
  ASSERT_TRUE(WaitJournal("reading stopped after packet 1")) << Journal();
  // Nothing more is read: the connection fills up and the sender must wait.
  bool full = false;
  // The bound of 100,000 packets, about 90 MB, ends the loop even if the socket never fills.
  for (int i = 0; i < 100'000 && !full; ++i)
    full = platform::Send(s, &p, int(sizeof p)) == platform::SOCKET_ERROR && platform::LastSocketError() == platform::WSAEWOULDBLOCK;
  EXPECT_TRUE(full);
  EXPECT_EQ(sink.Packets(), 1);
  platform::CloseSocket(s);
  sink.Stop();
}

}  // namespace

#include <gtest/gtest.h>

#include "gaqd_test_support.h"
#include "platform/kernel/clock.h"
#include "platform/net/tcp.h"

namespace {

TEST(GaqdTraderSlot, PendingTableLookups) {
  gaqdtest::LinkFixture link;
  TraderSlot& s = link.slot();
  EXPECT_EQ(s.FindPendingEntry(7, false), -1);
  EXPECT_EQ(s.FindFreePendingEntry(false), 1);
  EXPECT_EQ(s.FindFreePendingEntryDer(), 1);
  EXPECT_EQ(s.FindFreePendingEntry(true), 1);
  for (int i = 1; i < kPendingEntries; ++i) {
    s.pendingEq[size_t(i)].key = 100 + i;
    s.pendingCur[size_t(i)].hostOrderId = 9000 + i;
  }
  EXPECT_EQ(s.FindFreePendingEntry(false), -1);
  EXPECT_EQ(s.FindPendingEntry(107, false), 7);
  EXPECT_EQ(s.FindPendingByOrderIdCur(9050), 50);
  EXPECT_EQ(s.FindPendingByOrderIdCur(9000), -1);
  // Entry 0 is never used, even when its key matches.
  s.pendingDer[0].key = 5;
  EXPECT_EQ(s.FindPendingEntryDer(5), -1);
}

TEST(GaqdTraderSlot, NextFieldSplitsAuctionReplies) {
  char text[] = "first||second";
  NextField next;
  std::vector<std::string> fields;
  for (char* f = next(text, "|"); f; f = next(nullptr, "|")) fields.push_back(f);
  EXPECT_EQ(fields, (std::vector<std::string>{"first", "", "second"}));
  char leading[] = "|a|";
  fields.clear();
  for (char* f = next(leading, "|"); f; f = next(nullptr, "|")) fields.push_back(f);
  EXPECT_EQ(fields, (std::vector<std::string>{"", "a"}));
  char empty[] = "";
  EXPECT_EQ(next(empty, "|"), nullptr);
}

TEST(GaqdTraderSlot, CloseSlotFreesTheSlotAndKeepsItsCounters) {
  gaqdtest::LinkFixture link;
  TraderSlot& s = link.slot();
  s.traderId = 12;
  s.DozErrReq = 3;
  s.pendingEq[4].key = 77;
  s.pendingAuction[2].seq = 9;
  s.pacingDelayMs = 333;
  s.sessionIds = {1, 2};
  s.CloseSlot();
  EXPECT_FALSE(s.InUse());
  EXPECT_EQ(s.traderId, 12);
  EXPECT_EQ(s.DozErrReq, 3);
  EXPECT_EQ(s.pendingEq[4].key, 0);
  EXPECT_EQ(s.pendingAuction[2].seq, 0);
  EXPECT_EQ(s.pacingDelayMs, 50);
  EXPECT_TRUE(s.sessionIds.empty());
  EXPECT_TRUE(s.dozRxBuf.empty());
  EXPECT_EQ(link.gateway.currentSlotIndex, kNoSlot);
  EXPECT_FALSE(link.gateway.workstationConnected);
}

TEST(GaqdTraderSlot, QueuedSendsFinishWhenTheSocketTakesThem) {
  // A real connected pair on loopback whose reader does not read: the
  // gateway's sends fill the socket, the rest waits in order and follows.
  const platform::Socket listener = platform::OpenTcpSocket();
  ASSERT_EQ(platform::Bind(listener, {platform::kInaddrLoopback, 0}), 0);
  ASSERT_EQ(platform::Listen(listener, 1), 0);
  platform::SocketAddress address;
  ASSERT_EQ(platform::GetLocalAddress(listener, address), 0);
  const platform::Socket reader = platform::OpenTcpSocket();
  ASSERT_EQ(platform::Connect(reader, address), 0);
  Sock sock;
  sock.handle = platform::Accept(listener, nullptr);
  ASSERT_NE(sock.handle, platform::INVALID_SOCKET);
  platform::SetSendBufferSize(sock.handle, 4096);
  ASSERT_EQ(platform::SetSocketNonBlocking(sock.handle, true), 0);

  std::vector<uint8_t> sentStream;
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> message(1000, uint8_t(i));
    ASSERT_EQ(sock.Send(message), 0);
    sentStream.insert(sentStream.end(), message.begin(), message.end());
  }
  EXPECT_GT(sock.QueuedBytes(), 0u);
  std::vector<uint8_t> received;
  const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(10);
  while (received.size() < sentStream.size() && platform::Now() < deadline) {
    uint8_t chunk[65536];
    int waiting = 0;
    platform::AvailableBytes(reader, waiting);
    if (waiting > 0) {
      const int n = platform::Receive(reader, chunk, std::min<int>(waiting, int(sizeof chunk)));
      if (n > 0) received.insert(received.end(), chunk, chunk + n);
    }
    EXPECT_EQ(sock.OnWritable(), 0);
    platform::SleepFor(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(received, sentStream);
  EXPECT_EQ(sock.QueuedBytes(), 0u);
  sock.Close();
  platform::CloseSocket(reader);
  platform::CloseSocket(listener);
}

}  // namespace

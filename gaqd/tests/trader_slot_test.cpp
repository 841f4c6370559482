/*
 * Checks a trader slot's tables and teardown on a fixture link, and the sock's sending over a real
 * loopback connection. The table tests write the slot's entries directly and then run the lookups
 * or CloseSlot over them. The sending tests use one thread for both ends: the gateway's sock is
 * non-blocking, waits for bytes are bounded by a deadline, and the test itself calls OnWritable to
 * move queued bytes on.
 */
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
  // The loop starts at 1, so entry 0 stays empty and the free search below still has to report a
  // full table. Each key carries its index: 107 is found in entry 7 and order 9050 in entry 50,
  // while 9000 would belong to entry 0 and was not written.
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
  // A leading separator yields an empty first field, but a trailing one adds none: "|a|" gives two
  // fields, not three. Passing a buffer again restarts the same splitter.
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
  // The pacing goes to 50 ms, not to 0 like the table entries.
  EXPECT_EQ(s.pacingDelayMs, 50);
  EXPECT_TRUE(s.sessionIds.empty());
  EXPECT_TRUE(s.dozRxBuf.empty());
  EXPECT_EQ(link.gateway.currentSlotIndex, kNoSlot);
  EXPECT_FALSE(link.gateway.workstationConnected);
}

// A real connected pair on loopback: the gateway's sock and a reader.
struct LoopbackPair {
  platform::Socket listener = platform::OpenTcpSocket();
  platform::Socket reader = platform::INVALID_SOCKET;
  Sock sock;
  LoopbackPair() {
    // Port 0 lets the system pick a free port, which has to be read back before the reader can
    // connect to it.
    platform::Bind(listener, {platform::kInaddrLoopback, 0});
    platform::Listen(listener, 1);
    platform::SocketAddress address;
    platform::GetLocalAddress(listener, address);
    reader = platform::OpenTcpSocket();
    // The listener's backlog completes the connection, so one thread can connect first and accept
    // afterwards.
    platform::Connect(reader, address);
    sock.handle = platform::Accept(listener, nullptr);
    // A blocking send on a full socket would stop the same thread that has to drain it.
    platform::SetSocketNonBlocking(sock.handle, true);
  }
  ~LoopbackPair() {
    sock.Close();
    platform::CloseSocket(reader);
    platform::CloseSocket(listener);
  }
  size_t Waiting() {
    int waiting = 0;
    platform::AvailableBytes(reader, waiting);
    return size_t(std::max(waiting, 0));
  }
  // What the reader has, waiting up to a deadline for `count` bytes.
  std::vector<uint8_t> Read(size_t count) {
    std::vector<uint8_t> got;
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(10);
    while (got.size() < count && platform::Now() < deadline) {
      uint8_t chunk[4096];
      // Receive is called only when bytes are there, so a missing byte ends at the deadline and
      // not in a read that never returns.
      if (Waiting() == 0) {
        platform::SleepFor(std::chrono::milliseconds(1));
        continue;
      }
      const int n = platform::Receive(reader, chunk, int(std::min(sizeof chunk, count - got.size())));
      if (n > 0) got.insert(got.end(), chunk, chunk + n);
    }
    return got;
  }
};

TEST(GaqdTraderSlot, ABatchsSendsLeaveTogetherAtItsEndAndAClosingSockSendsWhatItHoldsFirst) {
  for (const bool closeFirst : {false, true}) {
    LoopbackPair pair;
    ASSERT_NE(pair.sock.handle, platform::INVALID_SOCKET);
    const std::vector<uint8_t> a{1, 2, 3}, b{4, 5};
    {
      SendBatch batch;
      ASSERT_EQ(pair.sock.Send(a), 0);
      ASSERT_EQ(pair.sock.Send(b), 0);
      // A send on loopback is in the reader's queue when it returns.
      EXPECT_EQ(pair.Waiting(), 0u) << "nothing leaves before the batch ends";
      if (closeFirst) pair.sock.Close();
    }
    EXPECT_EQ(pair.Read(5), (std::vector<uint8_t>{1, 2, 3, 4, 5})) << (closeFirst ? "closed" : "ended");
    EXPECT_EQ(pair.sock.Send(a), closeFirst ? platform::WSAENOTSOCK : 0) << "after the batch a send is at once";
  }
}

TEST(GaqdTraderSlot, QueuedSendsFinishWhenTheSocketTakesThem) {
  // The reader does not read: the gateway's sends fill the socket, the rest
  // waits in order and follows.
  LoopbackPair pair;
  const platform::Socket reader = pair.reader;
  Sock& sock = pair.sock;
  ASSERT_NE(sock.handle, platform::INVALID_SOCKET);
  platform::SetSendBufferSize(sock.handle, 4096);

  std::vector<uint8_t> sentStream;
  for (int i = 0; i < 200; ++i) {
    // Each message is filled with its own number, 0 to 199, so a lost, doubled or swapped one
    // shows in the comparison.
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
}

}  // namespace

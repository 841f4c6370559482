// The window thread's receive: a real loopback feed socket, its notices taken
// from the thread's own queue, each read by one receive call of up to 64
// datagrams and routed into the queues.
#include <gtest/gtest.h>

#include <cstring>

#include "ipc/broadcast_records.h"
#include "ipc/private_messages.h"
#include "kolvin/tests/kolvin_pipeline_support.h"
#include "platform/net/async_select.h"
#include "platform/net/udp.h"
#include "testing/exchange/broadcast_encoder.h"

namespace kolvin {
namespace {

// Sends 200 price lists over loopback UDP before reading any, then takes socket notices from the
// current thread's queue and passes each to ReceiveDatagram until 200 datagrams are counted or ten
// seconds pass. The records are then pumped to the workstation, whose copies must come in sending
// order. Each price is 100 plus its send number, so a lost, doubled or swapped datagram shows as a
// wrong price.
constexpr platform::Hwnd kWindow = 0x5150;

TEST(KolvinReceive, ABurstOfMoreThanOneReceiveIsRoutedWholeAndInOrder) {
  kolvintest::Pipeline p;
  ASSERT_TRUE(p.Start());
  platform::Socket feed = platform::OpenUdpSocket();
  platform::Socket sender = platform::OpenUdpSocket();
  ASSERT_NE(feed, platform::INVALID_SOCKET);
  ASSERT_EQ(platform::SetReceiveBufferSize(feed, 1 << 20), 0);  // the whole burst waits at once
  // Port 0 lets the system choose a free port, so the address to send to is known only after the
  // bind.
  ASSERT_EQ(platform::Bind(feed, {platform::kInaddrLoopback, 0}), 0);
  platform::SocketAddress address;
  ASSERT_EQ(platform::GetLocalAddress(feed, address), 0);
  ASSERT_EQ(platform::AsyncSelect(feed, kWindow, ipc::AM_FEED_EQT_SOCKET, platform::FD_READ | platform::FD_CLOSE), 0);

  constexpr int kBurst = 200;
  ipc::PriceListRecord prices{};
  prices.code = 1904;
  prices.count = 1;
  prices.entries[0] = {500112, 100};
  for (int i = 0; i < kBurst; ++i) {
    prices.entries[0].price = 100 + i;
    const std::vector<uint8_t> datagram = testexchange::EncodeInPlace(prices);
    ASSERT_EQ(platform::SendTo(sender, datagram.data(), static_cast<int>(datagram.size()), address),
              static_cast<int>(datagram.size()));
  }

  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  KolvinState& state = p.State();
  const platform::TimePoint deadline = platform::Now() + platform::seconds(10);
  int notices = 0;
  platform::Message m;
  while (state.counters.received < kBurst && platform::Now() < deadline) {
    if (!queue.Peek(m, {kWindow, ipc::AM_FEED_EQT_SOCKET, ipc::AM_FEED_EQT_SOCKET})) {
      // A wake-up need not mean a matching notice, so the loop peeks again; the deadline keeps a
      // lost datagram from hanging the test.
      queue.Wait(deadline);
      continue;
    }
    ++notices;
    ReceiveDatagram(state, static_cast<platform::Socket>(m.wParam), m.lParam, 1);
  }
  EXPECT_EQ(state.counters.received.load(), static_cast<uint64_t>(kBurst));
  // For 200 datagrams this is 263 / 64 = 4: three receives could take 192 at most. Only a lower
  // bound holds, as a notice may find fewer than 64 waiting.
  EXPECT_GE(notices, (kBurst + 63) / 64);  // one receive per notice, 64 at most each
  EXPECT_EQ(state.counters.malformed.load(), 0u);
  EXPECT_EQ(state.counters.queueDropped.load(), 0u);

  ASSERT_TRUE(p.PumpRecords(kBurst));
  const auto records = p.Workstation().Records();
  ASSERT_EQ(records.size(), static_cast<size_t>(kBurst));
  for (int i = 0; i < kBurst; ++i) {
    ipc::PriceListRecord got;
    std::memcpy(&got, records[static_cast<size_t>(i)].bytes.data(), sizeof got);
    EXPECT_EQ(int32_t(got.entries[0].price), 100 + i) << "record " << i;
  }
  platform::CloseSocket(sender);
  platform::CloseSocket(feed);
  // The queue belongs to the thread and outlives the sockets, so leftover notices are taken out
  // before another test on it can meet them.
  while (queue.Peek(m, {kWindow, ipc::AM_FEED_EQT_SOCKET, ipc::AM_FEED_EQT_SOCKET})) {
  }
}

}  // namespace
}  // namespace kolvin

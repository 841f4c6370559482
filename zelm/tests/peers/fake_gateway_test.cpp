// The fake gateway against a plain loopback client.
#include <gtest/gtest.h>

#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"
#include "testing/peers/fake_gateway.h"

namespace {

using testpeers::LinkFrame;
using testpeers::LinkWords;

// A loopback client that speaks raw bytes, so the gateway is checked without Zelm's own link code.
// The socket opens as the member is initialised and connects in the constructor body. A failed
// connect is only recorded by EXPECT_EQ, so the test goes on with an unconnected socket.
struct Client {
  platform::Socket s = platform::OpenTcpSocket();
  explicit Client(uint16_t port) {
    EXPECT_EQ(platform::Connect(s, platform::SocketAddress{platform::kInaddrLoopback, port}), 0);
  }
  ~Client() { platform::CloseSocket(s); }
  void Send(const std::vector<uint8_t>& bytes) {
    // ASSERT_EQ in this helper returns from Send alone; the calling test still runs its next line.
    // The bytes must be taken by one send call, since there is no loop for a remainder.
    ASSERT_EQ(platform::Send(s, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  }
  // Reads exactly n bytes (empty at the peer's close).
  std::vector<uint8_t> Read(size_t n) {
    std::vector<uint8_t> out(n);
    size_t got = 0;
    // TCP keeps no message borders, so one receive may return less than n bytes, and the loop
    // collects the rest.
    while (got < n) {
      const int r = platform::Receive(s, out.data() + got, static_cast<int>(n - got));
      // A close and an error both end here, and bytes already received are dropped. A reply cut
      // short therefore compares as empty.
      if (r <= 0) return {};
      got += static_cast<size_t>(r);
    }
    return out;
  }
};

constexpr auto kWait = std::chrono::seconds(10);

TEST(FakeGateway, AnswersRegistrationWithTheConnectReplyAndRecordsFrames) {
  testpeers::FakeGateway gateway;
  ASSERT_TRUE(gateway.Start());
  Client client(gateway.Port());
  client.Send(LinkFrame(-1, LinkWords({7, -1, 1234, 5})));
  std::vector<uint8_t> expected = LinkWords({-1, 96, 0, -1, 0, 0});
  // The reply is an 8-byte header (channel -1, length 96) and a 96-byte body. The six words give
  // 24 bytes, and resize fills the other 80 with zeros.
  expected.resize(8 + 96);
  EXPECT_EQ(client.Read(104), expected);
  ASSERT_TRUE(gateway.WaitForFrames(1, kWait));
  EXPECT_EQ(gateway.Frames()[0].channel, -1);
  EXPECT_EQ(gateway.Frames()[0].body, LinkWords({7, -1, 1234, 5}));
}

TEST(FakeGateway, ScriptedRepliesFramesAndClose) {
  testpeers::FakeGateway::Options options;
  options.answerRegistration = false;
  testpeers::FakeGateway gateway(options);
  ASSERT_TRUE(gateway.Start());
  gateway.EchoRequests();
  Client client(gateway.Port());
  ASSERT_TRUE(gateway.WaitForConnections(1, kWait));
  // A request in two pieces comes back whole on its channel.
  const std::vector<uint8_t> request = LinkFrame(3, LinkWords({1025, 1, 2}));
  // Five bytes end inside the 8-byte header, so the gateway has to keep a partial header between
  // receives.
  client.Send(std::vector<uint8_t>(request.begin(), request.begin() + 5));
  client.Send(std::vector<uint8_t>(request.begin() + 5, request.end()));
  EXPECT_EQ(client.Read(request.size()), request);
  // Unsolicited frames and control messages at the test's word.
  ASSERT_TRUE(gateway.Send(0, LinkWords({1521, 9})));
  EXPECT_EQ(client.Read(16), LinkFrame(0, LinkWords({1521, 9})));
  const std::vector<uint8_t> refusal = testpeers::ControlMessageBody(500, 2, 5, 500, "You can't exceed maximum order rate");
  ASSERT_TRUE(gateway.Send(-1, refusal));
  const std::vector<uint8_t> got = client.Read(104);
  ASSERT_EQ(got.size(), 104u);
  // Offsets count from the frame's start: 8 is the body's first word, the code, and 24 is body
  // offset 16, where the text begins.
  EXPECT_EQ(protocol::LoadLe32(got.data() + 8), 500u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data()) + 24), "You can't exceed maximum order rate");
  gateway.CloseConnection();
  EXPECT_TRUE(client.Read(1).empty());
  EXPECT_TRUE(gateway.WaitForDisconnect(kWait));
}

TEST(FakeGateway, BodyAboveTheGatewaysLimitEndsTheConnection) {
  testpeers::FakeGateway gateway;
  ASSERT_TRUE(gateway.Start());
  Client client(gateway.Port());
  // Only a header goes out, channel 1 with length 1017, and no body follows. The gateway has to
  // act on the announced length alone, or Read would wait for bytes that do not come.
  client.Send(LinkWords({1, 1017}));
  EXPECT_TRUE(client.Read(1).empty());
  EXPECT_EQ(gateway.FrameCount(), 0u);
}

}  // namespace

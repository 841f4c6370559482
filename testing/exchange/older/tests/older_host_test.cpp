// The test exchange's older host: its packet 1 against bytes written by hand,
// the session's answers and script, and the loopback server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/older/older_host.h"

namespace testexchange {
namespace older_host {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t kGatewayHalf = 0x5A;
constexpr uint8_t kHostHalf = 0x33;
// Each side contributes one byte and the session byte is their XOR: 0x5A ^ 0x33 = 0x69. Packets
// after the first are scrambled with it in both directions.
constexpr uint8_t kSession = kGatewayHalf ^ kHostHalf;

// The gateway's packet 1 (registration of member 1001), as in the gateway's own golden test.
const Bytes kGatewayFirst = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0E, 0xFF, 0xFF, 0xFF,
                             0xFF, 0x5A, 0x00, 0x00, 0x00, 0x5A, 0x00, 0x03, 0xE9, 0x02, 0x5A};

// A later packet of the gateway: {number, length - 8, key}, the message, scrambled with the session byte.
Bytes GatewayPacket(uint32_t number, int32_t key, const Bytes& message) {
  // The header takes 12 bytes and the length counts what follows its first 8, so the key is
  // included: a 20-byte logon makes a 32-byte packet with length 24.
  Bytes p(12 + message.size());
  protocol::StoreBe32(p.data(), number);
  protocol::StoreBe32(p.data() + 4, uint32_t(p.size() - 8));
  protocol::StoreBe32(p.data() + 8, uint32_t(key));
  std::memcpy(p.data() + 12, message.data(), message.size());
  // Scrambling comes last, once the message is in place, and takes the same number and length that
  // were stored in the header.
  ZubScramble(p, kZubSendScrambleBase, number, uint32_t(p.size() - 8), kSession);
  return p;
}

// The password is copied without its terminator into a zeroed field at offset 4. It must not
// exceed 11 bytes, or the 'E' at offset 15 overwrites its end.
Bytes LogonMessage(int32_t code, const char* password, int32_t trader) {
  Bytes m(20, 0);
  protocol::StoreBe32(m.data(), uint32_t(code));
  std::memcpy(m.data() + 4, password, std::strlen(password));
  m[15] = 'E';
  protocol::StoreBe32(m.data() + 16, uint32_t(trader));
  return m;
}

// Offsets into message are 16 less than in the packet and begin with the code, so the first field
// after the code, at +20 in the packet, is at 4 here.
struct Reply {
  uint32_t number;
  int32_t key;
  int32_t code;
  Bytes message;  // from +16, unscrambled
};

// Undoes the scrambling on its own copy, so the caller's packet stays as sent. Number and length
// are readable beforehand and are needed to unscramble; key and code are read only afterwards.
// Packet 1 also passes the offset of the host's half, and later packets pass SIZE_MAX because they
// have none.
Reply Open(Bytes p, uint8_t byte) {
  const uint32_t number = protocol::LoadBe32(p.data() + 4);
  const uint32_t length = protocol::LoadBe32(p.data() + 8);
  ZubScramble(p, kZubReceiveHeader, number, length, byte, number == 1 ? kZubHostHalfOffset : SIZE_MAX, 1);
  return Reply{number, int32_t(protocol::LoadBe32(p.data() + 12)), int32_t(protocol::LoadBe32(p.data() + 16)),
               Bytes(p.begin() + 16, p.end())};
}

// Every test starts with the registration done and packet 1 consumed, so the gateway's next number
// is 2. The script and counters live beside the session and are passed on each call, so a test can
// change the script between packets.
class OlderSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed half in place of a drawn one makes the session byte known, which both GatewayPacket
    // and Open rely on.
    session.drawHalf = [] { return kHostHalf; };
    const auto out = session.OnPacket(kGatewayFirst, script, counters);
    ASSERT_EQ(out.size(), 1u);
    first = out[0];
  }
  // An empty result means the session had nothing to send for this packet, whether it was not
  // answered, scripted silent or held.
  std::vector<Reply> Send(uint32_t number, int32_t key, const Bytes& message) {
    std::vector<Reply> replies;
    for (const Bytes& p : session.OnPacket(GatewayPacket(number, key, message), script, counters)) {
      replies.push_back(Open(p, kSession));
    }
    return replies;
  }
  OlderHostSession session;
  OlderHostScript script;
  OlderHostCounters counters;
  Bytes first;
};

TEST_F(OlderSessionTest, PacketOneAnswersTheRegistrationWithTheHostsHalf) {
  // {0, 1, 96, -1}, code 1, the half at +20; scrambled at stride 6 from +18.
  Bytes expected(108, 0);
  // The host's length counts from after its 12 header bytes up to the end: 108 - 12 = 96.
  expected[7] = 1, expected[11] = 96;
  expected[12] = expected[13] = expected[14] = expected[15] = 0xFF;
  expected[19] = 1;
  expected[20] = kHostHalf;
  // Packet 1 is scrambled with the host's half alone, since the gateway cannot know the session
  // byte yet. Positions 18, 24, 30 and so on never hit +20, so the half itself stays readable.
  for (size_t i = 18; i < expected.size(); i += 6) expected[i] ^= kHostHalf;
  EXPECT_EQ(first, expected);
  EXPECT_EQ(session.SessionByte(), kSession);
  EXPECT_EQ(counters.registrations, 1);
}

TEST_F(OlderSessionTest, TheSampleTraderLogsOnAndTheOddLotDownloadsEnd) {
  std::vector<Reply> r = Send(2, -1, LogonMessage(1131, kOlderHostPassword, 101));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].code, 1131);
  EXPECT_EQ(r[0].key, -1);
  EXPECT_EQ(int16_t(protocol::LoadBe16(r[0].message.data() + 4)), 0);
  EXPECT_EQ(r[0].message[469], 'D');
  EXPECT_EQ(protocol::LoadBe16(r[0].message.data() + 540), 0u);  // the odd-lot market is connected
  EXPECT_TRUE(session.LoggedOn());

  Bytes download(12, 0);
  protocol::StoreBe32(download.data(), 1095);
  // The request is the code, the 'B' at offset 7 and 604 at offset 8; the end must return the 604
  // so that it can be matched with its request.
  download[7] = 'B';
  protocol::StoreBe32(download.data() + 8, 604);
  r = Send(3, 49, download);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].key, 49);
  EXPECT_EQ(r[0].code, 1095);
  // The answer uses the request's key 49, but the end comes under key 0.
  EXPECT_EQ(r[1].key, 0);
  EXPECT_EQ(r[1].code, 1520);
  EXPECT_EQ(protocol::LoadBe32(r[1].message.data() + 8), 604u);

  Bytes keepAlive(4, 0);
  protocol::StoreBe32(keepAlive.data(), 13);
  // A keep-alive is counted but brings no reply.
  EXPECT_TRUE(Send(4, -1, keepAlive).empty());
  EXPECT_EQ(counters.keepAlives, 1);
}

TEST_F(OlderSessionTest, AClearingMembersLogonReplyOffersTheCmLimits) {
  for (const bool clearing : {false, true}) {
    script.clearingMember = clearing;
    // The flag is read when the logon is answered and a session logs on once, so each pass
    // registers a new session, whose logon is packet 2 again.
    OlderHostSession fresh;
    fresh.drawHalf = [] { return kHostHalf; };
    ASSERT_EQ(fresh.OnPacket(kGatewayFirst, script, counters).size(), 1u);
    const auto out = fresh.OnPacket(GatewayPacket(2, -1, LogonMessage(1131, kOlderHostPassword, 200)), script, counters);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(protocol::LoadBe16(Open(out[0], kSession).message.data() + 484), clearing ? 1u : 0u) << clearing;
  }
}

TEST_F(OlderSessionTest, AWrongPasswordIsRefusedInTheLogonReply) {
  const std::vector<Reply> r = Send(2, -1, LogonMessage(1131, "Wrong", 101));
  ASSERT_EQ(r.size(), 1u);
  // A wrong password is reported inside an ordinary logon reply, as status 16, not as a refusal
  // packet, and the session stays logged off.
  EXPECT_EQ(int16_t(protocol::LoadBe16(r[0].message.data() + 4)), 16);
  EXPECT_FALSE(session.LoggedOn());
}

TEST_F(OlderSessionTest, TheScript) {
  Bytes latency(8, 0);
  protocol::StoreBe32(latency.data(), 99999);
  // Code 99999 is echoed with the number at offset 4 and needs no logon, which makes it a handy
  // carrier for the script's effects.
  protocol::StoreBe32(latency.data() + 4, 7);
  // Refusal: key -1, the code, the refused key at +20.
  script.refuseNext = 800;
  std::vector<Reply> r = Send(2, 3, latency);
  ASSERT_EQ(r.size(), 1u);
  // A refusal goes out under key -1, so the key it refers to, 3, has to travel in the message.
  EXPECT_EQ(r[0].key, -1);
  EXPECT_EQ(r[0].code, 800);
  EXPECT_EQ(protocol::LoadBe32(r[0].message.data() + 4), 3u);
  // A gap: the next number skips one.
  script.gapNext = true;
  r = Send(3, 4, latency);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].number, 4u);  // 2 was the refusal, 3 skipped
  EXPECT_EQ(protocol::LoadBe32(r[0].message.data() + 4), 7u);  // echoed
  // Held replies come with the release, in order.
  script.hold = true;
  EXPECT_TRUE(Send(4, 5, latency).empty());
  EXPECT_TRUE(Send(5, 6, latency).empty());
  // Held packets were already numbered and scrambled, so the released ones open like any other.
  const auto held = session.Release();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(Open(held[0], kSession).key, 5);
  EXPECT_EQ(Open(held[1], kSession).key, 6);
  // An impossible length word.
  script.hold = false;
  script.badLengthNext = true;
  // This goes to the session directly because Send would open the reply, and Open would unscramble
  // by the false length.
  const auto bad = session.OnPacket(GatewayPacket(6, 7, latency), script, counters);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_GT(protocol::LoadBe32(bad[0].data() + 8), kZubBufferSize);
}

// The odd-lot market: the refresh answer, the book pages and their end, the
// grabs, each with its script.
TEST_F(OlderSessionTest, TheOddLotMarketAnswersRefreshesAndGrabsAsScripted) {
  Bytes refresh(16, 0);
  protocol::StoreBe32(refresh.data(), 20010);
  protocol::StoreBe32(refresh.data() + 4, 500010);
  protocol::StoreBe32(refresh.data() + 12, uint32_t(-1));
  // Ids start at offset 40, 16 bytes apart, in a 440-byte message, so at most 25 fit: (440 - 40) /
  // 16. Their number goes to offset 12 and must agree with the ids written.
  auto grab = [](int32_t code, std::vector<int64_t> ids) {
    Bytes m(440, 0);
    protocol::StoreBe32(m.data(), uint32_t(code));
    protocol::StoreBe32(m.data() + 4, 500010);
    protocol::StoreBe16(m.data() + 12, uint16_t(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) protocol::StoreBe64(m.data() + 40 + 16 * i, uint64_t(ids[i]));
    return m;
  };
  auto pageCount = [](const Reply& r) { return protocol::LoadBe32(r.message.data() + 12); };
  // Every packet needs the next number in turn, so each Send below takes n++, starting after the
  // registration.
  uint32_t n = 2;

  std::vector<Reply> r = Send(n++, 41, refresh);
  ASSERT_EQ(r.size(), 4u);  // the answer, the buy and sell pages, the end
  EXPECT_EQ(r[0].key, 41);
  EXPECT_EQ(int16_t(protocol::LoadBe16(r[0].message.data() + 4)), 0);
  EXPECT_EQ(r[1].key, 0);
  EXPECT_EQ(r[1].message.size(), 820u);
  EXPECT_EQ(r[1].message[8], 'B');
  EXPECT_EQ(pageCount(r[1]), 3u);
  EXPECT_EQ(protocol::LoadBe64(r[1].message.data() + 20), 10000101u);
  EXPECT_EQ(r[2].message[8], 'S');
  EXPECT_EQ(r[3].code, 20500);
  // The end counts odd lots over both pages: three to buy and two to sell.
  EXPECT_EQ(protocol::LoadBe32(r[3].message.data() + 4), 5u);

  // An accepted grab takes its odd lots out of the book.
  r = Send(n++, 42, grab(20015, {10000101, 10000103}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].code, 20015);
  EXPECT_EQ(int16_t(protocol::LoadBe16(r[0].message.data() + 8)), 0);
  script.oddLotEndSkew = 2;
  r = Send(n++, 43, refresh);
  ASSERT_EQ(r.size(), 4u);
  // Two of the three buy odd lots were grabbed, so one is left. With the two to sell the book
  // holds 3, and the skew of 2 makes the end say 5.
  EXPECT_EQ(pageCount(r[1]), 1u);
  EXPECT_EQ(protocol::LoadBe32(r[3].message.data() + 4), 3u + 2u);  // counts that do not match

  script.grabStatus = 251;
  r = Send(n++, 44, grab(20016, {10000201}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(int16_t(protocol::LoadBe16(r[0].message.data() + 8)), 251);
  script.oddLotRefreshStatus = 16;
  r = Send(n++, 45, refresh);
  ASSERT_EQ(r.size(), 1u);  // a refusal brings no pages
  EXPECT_EQ(int16_t(protocol::LoadBe16(r[0].message.data() + 4)), 16);
  script.oddLotSilentNext = true;
  EXPECT_TRUE(Send(n++, 46, grab(20015, {10000102})).empty());
  // Refused and unanswered requests count too: one grab was accepted, one refused with 251 and one
  // left silent, and of the three refreshes one was refused with 16.
  EXPECT_EQ(counters.grabs, 3);
  EXPECT_EQ(counters.oddLotRefreshes, 3);
}

TEST(OlderHostFraming, PacketsAreCutWholeAndImpossibleLengthsBreakTheStream) {
  Bytes stream = kGatewayFirst;
  // One whole packet followed by the first five bytes of another, as a stream read may deliver it.
  stream.insert(stream.end(), kGatewayFirst.begin(), kGatewayFirst.begin() + 5);
  Bytes packet;
  bool broken = false;
  ASSERT_TRUE(OlderHostSession::CutPacket(stream, packet, broken));
  EXPECT_EQ(packet, kGatewayFirst);
  // The packet cut out above was removed from the stream. The five bytes left are too few for a
  // header, which only means waiting for more and must not set broken.
  EXPECT_FALSE(OlderHostSession::CutPacket(stream, packet, broken));
  EXPECT_FALSE(broken);
  // The length word 0x7F000000 can never be satisfied, so the stream is given up as broken at once
  // instead of waiting for the rest.
  Bytes huge = {0, 0, 0, 2, 0x7F, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_FALSE(OlderHostSession::CutPacket(huge, packet, broken));
  EXPECT_TRUE(broken);
}

TEST(OlderHostServer, AnswersOnLoopbackWritesItsJournalAndTakesScriptCommands) {
  OlderHost host;
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  EXPECT_EQ(host.PortLine(), "ZUB " + std::to_string(host.Port()) + "\n");
  // A known verb without its code and an unknown verb both fail, while the complete lines below
  // succeed. None of those touches the registration sent later.
  EXPECT_FALSE(host.Command("zub refuse", error));
  EXPECT_FALSE(host.Command("zub fly", error));
  EXPECT_TRUE(host.Command("zub window 8", error)) << error;
  for (const char* line : {"zub oddlot refuse 16", "zub oddlot mismatch -1", "zub oddlot silent", "zub grab refuse 0",
                           "zub clearing-member on", "zub clearing-member off"})
    EXPECT_TRUE(host.Command(line, error)) << line << ": " << error;
  EXPECT_FALSE(host.Command("zub oddlot mismatch", error));
  EXPECT_FALSE(host.Command("zub grab refuse x", error));
  EXPECT_FALSE(host.Command("zub clearing-member", error));

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(host.Port());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::send(fd, kGatewayFirst.data(), kGatewayFirst.size(), 0), ssize_t(kGatewayFirst.size()));
  Bytes got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The 108 bytes may arrive in several pieces, so reading goes on until they are complete. The
  // short poll lets the deadline be checked even when nothing comes, so a silent host fails the
  // test instead of hanging it.
  while (got.size() < 108 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    uint8_t b[256];
    const ssize_t n = ::recv(fd, b, sizeof b, 0);
    if (n <= 0) break;
    got.insert(got.end(), b, b + n);
  }
  ::close(fd);
  ASSERT_EQ(got.size(), 108u);
  EXPECT_EQ(protocol::LoadBe32(got.data() + 4), 1u);
  // The journal: every packet, one line each (written before the packet is sent).
  bool in = false, out = false;
  // Lines are matched by prefix, since more follows the code. The blank at its end keeps "code 1 "
  // from matching a longer code such as 1131.
  for (const std::string& line : host.JournalLines()) {
    in = in || line.rfind("in 1 key -1 code 0 ", 0) == 0;
    out = out || line.rfind("out 1 key -1 code 1 ", 0) == 0;
  }
  EXPECT_TRUE(in && out);
  EXPECT_EQ(host.Counters().registrations, 1);
  host.Stop();
}

}  // namespace
}  // namespace older_host
}  // namespace testexchange

namespace testexchange {
namespace older_host {
namespace {

// A service of the kind each area adds: it answers one code with the
// session's trader, refuses when not logged on, and takes "echo N".
class EchoService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == 4242; }
  void Answer(const OlderHostRequest& request, const OlderHostAnswer& answer) override {
    // The session passes requests on even before a logon, so refusing them is the service's own
    // task.
    if (!request.loggedOn) return answer.refuse(16, "Not logged on");
    Bytes m(12, 0);
    protocol::StoreLe32(m.data(), 4242);
    protocol::StoreLe32(m.data() + 4, uint32_t(request.traderId));
    protocol::StoreLe32(m.data() + 8, uint32_t(echo));
    answer.reply(request.key, std::move(m), 4242);
  }
  OlderCommandResult Command(const std::string& line, std::string& error) override {
    if (line.rfind("echo", 0) != 0) return OlderCommandResult::NotMine;
    char* end = nullptr;
    // Parsing starts at index 5, after "echo" and a blank. For a line too short for that, end
    // stays null, and the size test in the next condition keeps it from being read.
    const long n = line.size() > 5 ? std::strtol(line.c_str() + 5, &end, 10) : 0;
    if (line.size() <= 5 || *end != '\0') {
      error = "usage: echo N";
      return OlderCommandResult::Bad;
    }
    // Reached only when the whole argument was a number; after "echo x" the earlier value stays,
    // as the test below checks.
    echo = int32_t(n);
    return OlderCommandResult::Done;
  }
  int32_t echo = 0;
};

TEST(OlderHostServices, AServiceAnswersItsCodeWithTheSessionsTraderAndTakesItsCommands) {
  std::vector<std::unique_ptr<OlderHostService>> services;
  services.push_back(std::make_unique<EchoService>());
  // The vector keeps ownership and this pointer only looks into it. The vector is also declared
  // before the session, so it outlives the session that uses its services.
  auto* echo = static_cast<EchoService*>(services[0].get());
  std::string error;
  EXPECT_EQ(services[0]->Command("echo 7", error), OlderCommandResult::Done);
  EXPECT_EQ(services[0]->Command("echo x", error), OlderCommandResult::Bad);
  EXPECT_EQ(error, "usage: echo N");
  EXPECT_EQ(echo->echo, 7);

  OlderHostSession session({}, services);
  session.drawHalf = [] { return kHostHalf; };
  OlderHostScript script;
  OlderHostCounters counters;
  ASSERT_EQ(session.OnPacket(kGatewayFirst, script, counters).size(), 1u);
  Bytes ask(4, 0);
  protocol::StoreBe32(ask.data(), 4242);
  auto refused = session.OnPacket(GatewayPacket(2, 5, ask), script, counters);
  ASSERT_EQ(refused.size(), 1u);
  // The service's refuse leaves as a refusal packet whose code is the 16 it was given.
  EXPECT_EQ(Open(refused[0], kSession).code, 16);
  ASSERT_EQ(session.OnPacket(GatewayPacket(3, -1, LogonMessage(1131, kOlderHostPassword, 101)), script, counters).size(), 1u);
  auto answered = session.OnPacket(GatewayPacket(4, 5, ask), script, counters);
  ASSERT_EQ(answered.size(), 1u);
  const Reply r = Open(answered[0], kSession);
  EXPECT_EQ(r.key, 5);
  // 4242 has no layout in the gateway's description: its numbers go as given.
  EXPECT_EQ(protocol::LoadLe32(r.message.data()), 4242u);
  // The 101 comes from the logon two lines up, not from the request, which holds only its code.
  EXPECT_EQ(protocol::LoadLe32(r.message.data() + 4), 101u);
  EXPECT_EQ(protocol::LoadLe32(r.message.data() + 8), 7u);

  // An unknown code is still refused with 100.
  protocol::StoreBe32(ask.data(), 4343);
  auto unknown = session.OnPacket(GatewayPacket(5, 6, ask), script, counters);
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(Open(unknown[0], kSession).code, 100);
}

TEST(OlderHostServices, TheHostOffersZubAndBareLinesToItsServices) {
  OlderHost host;
  host.AddService(std::make_unique<EchoService>());
  std::string error;
  // After "zub" the service sees the same line that ServiceCommand takes bare. A service's Bad
  // ends the search with its own error text.
  EXPECT_TRUE(host.Command("zub echo 3", error)) << error;
  EXPECT_FALSE(host.Command("zub echo", error));
  EXPECT_EQ(error, "usage: echo N");
  EXPECT_EQ(host.ServiceCommand("echo 4", error), OlderCommandResult::Done);
  EXPECT_EQ(host.ServiceCommand("trade EQ 101", error), OlderCommandResult::NotMine);
  EXPECT_FALSE(host.Command("zub nothing", error));
  // No service claims this line and the host does not know it either, so the host's own usage text
  // is the answer.
  EXPECT_NE(error.find("usage: zub refuse"), std::string::npos);
}

// A service whose command sends something: "shout" pushes one 4242.
class ShoutService : public OlderHostService {
 public:
  // It claims no code, so it can send only through its command and TakePushes.
  bool Answers(int32_t) const override { return false; }
  void Answer(const OlderHostRequest&, const OlderHostAnswer&) override {}
  OlderCommandResult Command(const std::string& line, std::string&) override {
    if (line != "shout") return OlderCommandResult::NotMine;
    Bytes m(4, 0);
    protocol::StoreLe32(m.data(), 4242);
    pushes.emplace_back(4242, std::move(m));
    return OlderCommandResult::Done;
  }
  // Hands the waiting pushes over and leaves the list empty, so a push is given to the host only
  // once.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> TakePushes() override { return std::exchange(pushes, {}); }
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushes;
};

// Commands run under the host's lock: what a service's command sends goes
// back to the running host, which pushes it from its own loop.
TEST(OlderHostServices, ACommandsPushesLeaveThroughTheRunningHost) {
  OlderHost host;
  host.AddService(std::make_unique<ShoutService>());
  std::string error;
  // The host must be running, because its own loop takes the pushes and writes them to the
  // journal. No client connects here, so the journal is what shows them.
  ASSERT_TRUE(host.Start(error)) << error;
  EXPECT_TRUE(host.Command("zub shout", error)) << error;
  EXPECT_EQ(host.ServiceCommand("shout", error), OlderCommandResult::Done);
  auto pushed = [&] {
    int n = 0;
    // The comparison adds 1 for each matching line, so this counts pushes already taken by the
    // loop.
    for (const std::string& line : host.JournalLines()) n += line == "pushed code 4242";
    return n;
  };
  // The loop works apart from this thread, so the count is polled and not checked right after the
  // commands. Both ways in, Command with "zub" and ServiceCommand, must produce one push each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pushed() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait ends at two or more, so the exact check still catches a push sent twice by then.
  EXPECT_EQ(pushed(), 2);
  host.Stop();
}

}  // namespace
}  // namespace older_host
}  // namespace testexchange

// The older host link (ZUB) of a slot, against packets written by hand: the
// golden packets of both directions, SendToZUB's keys, queues and refusals
// as one table, and the receive path's special cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/messages/zub_packets.h"
#include "gaqd/slots/error_replies.h"
#include "gaqd_test_support.h"

namespace gaqdtest {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kGatewayHalf = 0x5A;
constexpr uint8_t kHostHalf = 0x33;
constexpr uint8_t kSession = kGatewayHalf ^ kHostHalf;

Bytes Be(std::initializer_list<int32_t> words) {
  Bytes b;
  for (int32_t w : words) {
    uint8_t p[4];
    protocol::StoreBe32(p, uint32_t(w));
    b.insert(b.end(), p, p + 4);
  }
  return b;
}

// The gateway with its host links and one slot whose workstation and older
// host links are hooks: what the link sends is recorded, what the host sends
// is read from `incoming`.
struct ZubRig {
  ZubRig() { Init(); }
  void Init() {
    StageInstallation(install);
    LoadBuiltIn(g.definitions);
    auto owned = std::make_unique<NarvPlusHostLinks>();
    links = owned.get();
    g.hosts = std::move(owned);
    ASSERT_TRUE(g.logs.OpenFileHandles(g.contractTimes));
    links->Zub().drawHalf = [] { return kGatewayHalf; };
    links->Zub().exitProcess = [this](int code) { exitCode = code; };
    g.showBox = [this](const std::string&, const std::string& text) { boxes.push_back(text); };
    g.CHKZUBFLAG = 1;
    g.CHKQELFLAG = g.CHKQELDERFLAG = g.CHKQELCURFLAG = 0;
    slot.slotIndex = 1;
    slot.traderId = 101;
    slot.dozLink.sendHook = [this](std::span<const uint8_t> m) {
      toWorkstation.emplace_back(m.begin(), m.end());
      return 0;
    };
    ASSERT_TRUE(slot.AcceptIntoSlot());
    slot.zubLink.sendHook = [this](std::span<const uint8_t> m) {
      toHost.emplace_back(m.begin(), m.end());
      return 0;
    };
    slot.zubLink.receiveHook = [this](void* into, int n) {
      const int k = std::min<int>(n, int(incoming.size() - read));
      std::memcpy(into, incoming.data() + read, size_t(k));
      read += size_t(k);
      return k;
    };
  }

  // A workstation request in the slot's receive buffer, handed to SendToZUB.
  void Request(int32_t channel, const Bytes& body) {
    const Bytes frame = Frame(channel, body);
    std::copy(frame.begin(), frame.end(), slot.dozRxBuf.begin());
    g.currentChannel = channel;
    links->SendToZUB(slot, int32_t(body.size()));
  }

  // One packet of the host, scrambled as the host does, read by the link.
  void HostSends(int32_t key, const Bytes& message, int32_t number = 0) {
    if (number == 0) number = ++hostNumber;
    hostNumber = number;
    Bytes p = Be({0, number, int32_t(4 + message.size()), key});
    p.insert(p.end(), message.begin(), message.end());
    const uint32_t length = uint32_t(p.size() - 12);
    if (number == 1) {
      p[kZubHostHalfOffset] = kHostHalf;
      ZubScramble(p, kZubReceiveHeader, 1, length, kHostHalf, kZubHostHalfOffset, 1);
    } else {
      ZubScramble(p, kZubReceiveHeader, uint32_t(number), length, kSession);
    }
    incoming.insert(incoming.end(), p.begin(), p.end());
    for (int i = 0; i < 8 && read < incoming.size(); ++i) links->OnReceive(slot, slot.zubLink);
  }

  // The payload of the gateway's last packet, unscrambled.
  // The equity NARVPlus link of the slot up, its sends kept in `toNarvPlus`.
  void ConnectNarvPlus() {
    g.CHKQELFLAG = 1;
    links->SetUpLink(slot, Segment::kEquity);
    slot.qelLink.sendHook = [this](std::span<const uint8_t> m) {
      toNarvPlus.emplace_back(m.begin(), m.end());
      return 0;
    };
  }

  Bytes LastToHost() {
    Bytes p = toHost.back();
    const uint32_t number = protocol::LoadBe32(p.data());
    const uint32_t length = protocol::LoadBe32(p.data() + 4);
    ZubScramble(p, kZubSendScrambleBase, number, length, number == 1 ? kGatewayHalf : kSession);
    return p;
  }

  void Register() {
    Bytes registration = Body(0, 16);
    PutI32(registration, 8, 1001);
    Request(-1, registration);
    Bytes opened = Be({kZubSessionOpened, 0, 0});
    opened.resize(4 + 8 + 80, 0);
    HostSends(-1, opened, 1);
  }

  Bytes DownloadRequest(int32_t code) {
    Bytes b = Body(code, 12);
    b[7] = 'B';
    PutI32(b, 8, 604);
    return b;
  }

  std::string GatewayLog() {
    std::string all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(install.Root())) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return all;
  }

  // Runs the paced sends until `done` holds (bounded).
  bool RunQueueUntil(const std::function<bool()>& done) {
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(5);
    while (!done() && platform::Now() < deadline) links->Queue().RunDue();
    return done();
  }

  TempInstallation install;
  Gateway g;
  NarvPlusHostLinks* links = nullptr;
  TraderSlot& slot = g.slots[1];
  std::vector<Bytes> toHost, toWorkstation;
  std::vector<Bytes> toNarvPlus;
  Bytes incoming;
  size_t read = 0;
  int32_t hostNumber = 0;
  int exitCode = -1;
  std::vector<std::string> boxes;
};

class ZubLinkTest : public ::testing::Test, public ZubRig {};

TEST_F(ZubLinkTest, GoldenPacketsOfTheSessionsStart) {
  Bytes registration = Body(0, 16);
  PutI32(registration, 8, 1001);
  Request(-1, registration);
  // Packet 1: {1, 14, -1}, code 0, member 1001, marker 2, the half; bytes 12 and 16 scrambled (stride 4).
  const Bytes first = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0E, 0xFF, 0xFF, 0xFF,
                       0xFF, 0x5A, 0x00, 0x00, 0x00, 0x5A, 0x00, 0x03, 0xE9, 0x02, 0x5A};
  ASSERT_EQ(toHost.size(), 1u);
  EXPECT_EQ(toHost[0], first);

  // The host's packet 1, by hand: {0, 1, 96, -1}, code 1 and its half at +20,
  // scrambled with the half at stride 6 from +18 (all zero bytes but the half).
  Bytes host(108, 0);
  host[7] = 1, host[11] = 96;
  host[12] = host[13] = host[14] = host[15] = 0xFF;
  host[19] = 1;
  host[20] = kHostHalf;
  for (size_t i = 18; i < host.size(); i += 6) host[i] ^= kHostHalf;
  incoming = host;
  for (int i = 0; i < 4 && read < incoming.size(); ++i) links->OnReceive(slot, slot.zubLink);
  EXPECT_EQ(slot.zubKey, kSession);
  ASSERT_EQ(toWorkstation.size(), 1u);  // the connect reply
  const ErrorReplyFrame connect = BuildConnectReply();
  EXPECT_EQ(toWorkstation[0], Bytes(connect.begin(), connect.end()));

  // The keep-alive: {2, 8, -1}, 13; byte 12 scrambled with the session byte.
  slot.Logged = 2;
  links->SendHeartbeats(slot);
  const Bytes keepAlive = {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08,
                           0xFF, 0xFF, 0xFF, 0xFF, kSession, 0x00, 0x00, 0x0D};
  ASSERT_EQ(toHost.size(), 2u);
  EXPECT_EQ(toHost[1], keepAlive);
}

// Halves that happen to be equal make the session byte 0: the log-on after
// the host's packet 1 goes out with that key (nothing scrambled), not with the
// gateway's half, or the host reads another code and the log-on is lost.
TEST_F(ZubLinkTest, EqualHalvesGiveASessionByteOfZeroWhichTheLogonAndKeepAliveUse) {
  links->Zub().drawHalf = [] { return kHostHalf; };
  Register();
  ASSERT_TRUE(slot.zubKeyKnown);
  EXPECT_EQ(slot.zubKey, 0);
  Request(3, LogonBody(1131, "Kdp@2026", 'E', 101));
  ASSERT_EQ(toHost.size(), 2u);
  EXPECT_EQ(protocol::LoadBe32(toHost[1].data()), 2u);
  EXPECT_EQ(protocol::LoadBe32(toHost[1].data() + 12), 1131u);
  slot.Logged = 2;
  links->SendHeartbeats(slot);
  ASSERT_EQ(toHost.size(), 3u);
  EXPECT_EQ(protocol::LoadBe32(toHost[2].data() + 12), 13u);
}

TEST_F(ZubLinkTest, TheLogonGoesOutWithItsPasswordButTheLogsAndReplyNeverHoldIt) {
  Register();
  Request(3, LogonBody(1131, "Kdp@2026", 'E', 101));
  const Bytes sent = LastToHost();
  EXPECT_EQ(int32_t(protocol::LoadBe32(sent.data() + 8)), -1);
  EXPECT_EQ(protocol::LoadBe32(sent.data() + 12), 1131u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data() + 16), 8), "Kdp@2026");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.dozRxBuf.data() + 12), 10), "**********");

  // Refused by the host: '*' and ten '*' in the text area, the flag cleared.
  Bytes reply(4 + 552, 0);
  protocol::StoreBe32(reply.data(), 1131);
  protocol::StoreBe16(reply.data() + 4, 16);
  std::memcpy(reply.data() + 16, "Invalid Password", 16);
  reply[469] = 'D';
  HostSends(-1, reply);
  EXPECT_EQ(g.CHKZUBFLAG, 0);
  g.logs.CloseLogFiles();
  EXPECT_EQ(GatewayLog().find("Kdp@2026"), std::string::npos);
}

// SendToZUB's keys, queues and refusals; each row on a freshly registered slot.
TEST(ZubLinkRequests, RequestsTakeTheirKeysQueueTwoDeepAndAreRefusedBeyond) {
  struct Row {
    const char* what;
    std::function<void(ZubRig&)> act;
    std::vector<int32_t> keysSent;  // keys of the packets after the registration
    std::vector<int32_t> errors;    // control codes of the refusals the workstation got, in order
  };
  auto orders = [](ZubRig& t, int n) {
    for (int i = 0; i < n; ++i) t.Request(1 + i % 5, Body(20005, 20));
  };
  const std::vector<Row> rows = {
      {"eight orders, window 5", [&](ZubRig& t) { orders(t, 8); }, {1, 2, 3, 4, 5}, {804}},
      {"queries take 49 and 50",
       [](ZubRig& t) {
         for (int32_t code : {1092, 1095, 1170, 1092, 1095}) t.Request(2, t.DownloadRequest(code));
       },
       {49, 50},
       {804}},
      {"allowed once",
       [](ZubRig& t) {
         t.g.definitions.definitions[size_t(t.g.definitions.FindDefinition(1095))].limit = 1;
         t.Request(2, t.DownloadRequest(1095));
         t.Request(2, t.DownloadRequest(1095));
       },
       {49},
       {901}},
      {"sixth 1110",
       [](ZubRig& t) {
         for (int i = 0; i < 6; ++i) t.Request(2, Body(1110, 12));
       },
       {49, 50},
       {804, 4001}},
      {"a channel below -1", [](ZubRig& t) { t.Request(-2, Body(20005, 20)); }, {}, {805}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZubRig t;
    t.Register();
    t.toWorkstation.clear();
    row.act(t);
    std::vector<int32_t> keys, errors;
    for (size_t i = 1; i < t.toHost.size(); ++i) keys.push_back(int32_t(protocol::LoadBe32(t.toHost[i].data() + 8)));
    for (const Bytes& f : t.toWorkstation) {
      if (f.size() == kErrorReplySize) errors.push_back(int32_t(protocol::LoadLe32(f.data() + 8)));
    }
    EXPECT_EQ(keys, row.keysSent);
    EXPECT_EQ(errors, row.errors);
  }
}

TEST_F(ZubLinkTest, AnAnswerFreesItsKeyForTheOldestWaitingOrderAndCarriesItsChannel) {
  Register();
  for (int32_t channel = 1; channel <= 7; ++channel) Request(channel, Body(20005, 20));
  ASSERT_EQ(toHost.size(), 6u);  // registration and keys 1 to 5
  // The host answers key 4 (no reply layout: logged and dropped), which frees it.
  HostSends(4, Be({20005, 0}));
  ASSERT_EQ(toHost.size(), 7u);
  const Bytes refill = LastToHost();
  EXPECT_EQ(protocol::LoadBe32(refill.data() + 8), 4u);
  EXPECT_EQ(slot.zubReqChannel[4], 6);  // the oldest waiting one, sent on channel 6
  // A download answer with key 49 reaches the workstation on its request's channel.
  Request(5, DownloadRequest(1092));
  Bytes answer10(10, 0);
  protocol::StoreBe32(answer10.data(), 1092);
  protocol::StoreBe32(answer10.data() + 6, 604);
  HostSends(49, answer10);
  ASSERT_FALSE(toWorkstation.empty());
  const Bytes& answer = toWorkstation.back();
  EXPECT_EQ(int32_t(protocol::LoadLe32(answer.data())), 5);
  EXPECT_EQ(protocol::LoadLe32(answer.data() + 8), 1092u);
}

// The log-on reply's order rate sets the window limit: 8 keys for orders,
// and the answer with key 7 goes to the channel key 7 was sent for.
TEST_F(ZubLinkTest, TheLogonReplyWidensTheWindowAndKeySevenFindsItsChannel) {
  Register();
  Request(3, LogonBody(1131, "Kdp@2026", 'E', 101));
  Bytes reply(4 + 552, 0);
  protocol::StoreBe32(reply.data(), 1131);
  reply[469] = 'D';
  protocol::StoreBe16(reply.data() + 4 + 544 - 4, 8);
  HostSends(-1, reply);
  EXPECT_EQ(slot.requestWindow, 8);
  for (int32_t channel = 11; channel <= 17; ++channel) Request(channel, Body(99999, 8));
  EXPECT_EQ(int32_t(protocol::LoadBe32(toHost.back().data() + 8)), 7);
  toWorkstation.clear();
  HostSends(7, Be({99999, 42}));
  ASSERT_EQ(toWorkstation.size(), 1u);
  EXPECT_EQ(int32_t(protocol::LoadLe32(toWorkstation[0].data())), 17);
  EXPECT_EQ(protocol::LoadLe32(toWorkstation[0].data() + 12), 42u);
}

// A password change the older host accepts goes on to NARVPlus as 10044;
// nothing of it goes to the workstation until NARVPlus answers.
TEST_F(ZubLinkTest, AnAcceptedPasswordChangeGoesOnToNarvPlus) {
  Register();
  ConnectNarvPlus();
  Bytes change = Body(1134, 30);
  std::memcpy(change.data() + 4, "Kdp@2026", 8);
  std::memcpy(change.data() + 15, "Kdp@2027", 8);
  const Bytes frame = Frame(4, change);
  std::copy(frame.begin(), frame.end(), slot.qelSavedRequest.begin());  // as the routing copies it
  Request(4, change);
  ASSERT_EQ(protocol::LoadBe32(LastToHost().data() + 12), 1134u);
  toWorkstation.clear();
  Bytes accepted(50, 0);
  protocol::StoreBe32(accepted.data(), 1134);
  HostSends(int32_t(protocol::LoadBe32(toHost.back().data() + 8)), accepted);
  ASSERT_TRUE(RunQueueUntil([&] { return !toNarvPlus.empty(); }));
  const Bytes& sent = toNarvPlus.back();
  EXPECT_EQ(protocol::LoadLe16(sent.data() + 4), 10044u);
  // The host checks the old password: both come from the workstation's fields.
  ASSERT_GE(sent.size(), 96u);
  auto text = [&](size_t at) { return std::string(reinterpret_cast<const char*>(sent.data() + at), strnlen(reinterpret_cast<const char*>(sent.data() + at), 32)); };
  EXPECT_EQ(text(32), "Kdp@2026");
  EXPECT_EQ(text(64), "Kdp@2027");
  EXPECT_TRUE(toWorkstation.empty());
}

// The reset: accepted, it goes on to NARVPlus (10044 with the reset's old
// word) and the workstation waits for that answer; refused, the workstation
// is told at once.
TEST_F(ZubLinkTest, APasswordResetGoesOnWhenAcceptedAndIsAnsweredWhenRefused) {
  Register();
  ConnectNarvPlus();
  Bytes reset = Body(1135, 23);
  PutI32(reset, 4, 102);
  std::memcpy(reset.data() + 8, "Fresh@2026", 10);
  const Bytes frame = Frame(4, reset);
  std::copy(frame.begin(), frame.end(), slot.qelSavedRequest.begin());
  auto answer = [&](int32_t status) {
    Request(4, reset);
    Bytes reply(52, 0);
    protocol::StoreBe32(reply.data(), 1135);
    protocol::StoreBe32(reply.data() + 4, uint32_t(status));
    HostSends(int32_t(protocol::LoadBe32(toHost.back().data() + 8)), reply);
  };
  toWorkstation.clear();
  answer(0);
  ASSERT_TRUE(RunQueueUntil([&] { return !toNarvPlus.empty(); }));
  EXPECT_EQ(protocol::LoadLe16(toNarvPlus.back().data() + 4), 10044u);
  EXPECT_TRUE(toWorkstation.empty());
  answer(7);
  ASSERT_EQ(toWorkstation.size(), 1u);
  EXPECT_EQ(protocol::LoadLe32(toWorkstation[0].data() + 8), 1135u);
  EXPECT_EQ(protocol::LoadLe32(toWorkstation[0].data() + 12), 7u);
  EXPECT_EQ(toNarvPlus.size(), 1u);
}

TEST_F(ZubLinkTest, ReceiveCases) {
  Register();
  // A packet-number gap is logged, and the packet is still taken.
  HostSends(0, Be({1520, 0, 604}), 5);
  ASSERT_FALSE(toWorkstation.empty());
  EXPECT_EQ(protocol::LoadLe32(toWorkstation.back().data() + 8), 1520u);
  EXPECT_EQ(int32_t(protocol::LoadLe32(toWorkstation.back().data())), 0);  // unsolicited: channel 0
  EXPECT_NE(GatewayLog().find("Packet is missed,previous seqno: 1  current seqno:  5"), std::string::npos);

  // The log-off reply while a log-off was asked for by the gateway itself is dropped.
  slot.zubLogoffRequested = 1;
  const size_t before = toWorkstation.size();
  Bytes logoff(56, 0);
  protocol::StoreBe32(logoff.data(), 1132);
  HostSends(-1, logoff);
  EXPECT_EQ(toWorkstation.size(), before);
  EXPECT_NE(GatewayLog().find("LOGOFFREQ  Skiplogoffresponse"), std::string::npos);
  EXPECT_EQ(slot.zubLogoffRequested, 0);

  // Any other refusal answers the refused request on its channel.
  Request(6, Body(20005, 20));
  Bytes invalid = Be({100, 1, 0});
  invalid.resize(4 + 8 + 80, 0);
  HostSends(-1, invalid);
  EXPECT_EQ(int32_t(protocol::LoadLe32(toWorkstation.back().data() + 12)), 6);   // its channel
  EXPECT_EQ(int32_t(protocol::LoadLe32(toWorkstation.back().data() + 20)), 100);
  EXPECT_EQ(slot.zubReqInUse[1], 0);

  // Error 800 on a later packet: the older host is given up and the trader told.
  Request(2, Body(20005, 20));
  Bytes refusal = Be({800, 1, 0});
  refusal.resize(4 + 8 + 80, 0);
  std::memcpy(refusal.data() + 12, "Logged in elsewhere", 19);
  HostSends(-1, refusal);
  EXPECT_EQ(g.CHKZUBFLAG, 0);
  EXPECT_EQ(protocol::LoadLe32(toWorkstation.back().data() + 8), 1132u);
  EXPECT_EQ(int16_t(protocol::LoadLe16(toWorkstation.back().data() + 12)), -5);
  EXPECT_EQ(slot.zubReqInUse[1], 0);
}

// 20010 is a request with its own answer and also the host's book page:
// the answer (key 49) takes the reply's layout, the page (key 0) the page's,
// each in the workstation's order.
TEST_F(ZubLinkTest, AnOddLotRefreshIsAnsweredAndItsBookPageArrivesInTheWorkstationsLayout) {
  Register();
  Bytes refresh = Body(20010, 16);
  PutI32(refresh, 4, 500100);
  Request(3, refresh);
  const Bytes sent = LastToHost();
  ASSERT_EQ(sent.size(), 12u + 16u);
  EXPECT_EQ(protocol::LoadBe32(sent.data() + 12), 20010u);
  EXPECT_EQ(protocol::LoadBe32(sent.data() + 16), 500100u);
  const int32_t key = int32_t(protocol::LoadBe32(sent.data() + 8));
  toWorkstation.clear();
  Bytes answer(50, 0);
  protocol::StoreBe32(answer.data(), 20010);
  std::memcpy(answer.data() + 10, "Refreshed", 9);
  HostSends(key, answer);
  Bytes page(820, 0);
  protocol::StoreBe32(page.data(), 20010);
  protocol::StoreBe32(page.data() + 4, 500100);
  page[8] = 'B';
  protocol::StoreBe32(page.data() + 12, 1);
  protocol::StoreBe64(page.data() + 20, 0x0102030405060708ull);
  protocol::StoreBe32(page.data() + 28, 7);
  protocol::StoreBe32(page.data() + 32, 24550);
  HostSends(0, page);
  ASSERT_EQ(toWorkstation.size(), 2u);
  const Bytes& reply = toWorkstation[0];
  EXPECT_EQ(int32_t(protocol::LoadLe32(reply.data())), 3);
  EXPECT_EQ(protocol::LoadLe32(reply.data() + 4), 50u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data() + 18)), "Refreshed");
  const Bytes& book = toWorkstation[1];
  ASSERT_EQ(book.size(), 8u + 820u);
  EXPECT_EQ(protocol::LoadLe32(book.data()), 0u);
  EXPECT_EQ(protocol::LoadLe32(book.data() + 8), 20010u);
  EXPECT_EQ(book[8 + 8], 'B');
  EXPECT_EQ(protocol::LoadLe32(book.data() + 8 + 12), 1u);
  EXPECT_EQ(protocol::LoadLe64(book.data() + 8 + 20), 0x0102030405060708ull);
  EXPECT_EQ(protocol::LoadLe32(book.data() + 8 + 28), 7u);
  EXPECT_EQ(protocol::LoadLe32(book.data() + 8 + 32), 24550u);
}

// The news headlines asked for at log-on go to the older host with a key;
// its answer takes the request's channel, the headline page and the end
// (key 0) reach the workstation in its layout, the texts as they lay.
TEST_F(ZubLinkTest, TheLogonNewsGoesToTheOlderHostAndItsPagesAndEndComeBack) {
  Register();
  Bytes request = Body(1124, 8);
  PutI32(request, 4, 0x00070000);
  Request(4, request);
  ASSERT_EQ(GatewayLog().find("Invalid Message Type"), std::string::npos) << GatewayLog();
  const Bytes sent = LastToHost();
  ASSERT_EQ(sent.size(), 12u + 8u);
  EXPECT_EQ(protocol::LoadBe32(sent.data() + 12), 1124u);
  EXPECT_EQ(protocol::LoadBe32(sent.data() + 16), 0x00070000u);
  const int32_t key = int32_t(protocol::LoadBe32(sent.data() + 8));
  EXPECT_GE(key, 1);
  toWorkstation.clear();
  Bytes answer(10, 0);
  protocol::StoreBe32(answer.data(), 1124);
  HostSends(key, answer);
  Bytes page(728, 0);
  protocol::StoreBe32(page.data(), 1124);
  protocol::StoreBe16(page.data() + 4, 2);
  for (int i = 0; i < 2; ++i) {
    uint8_t* e = page.data() + 16 + 48 * i;
    protocol::StoreBe16(e + 8, uint16_t(3 + i));
    std::memcpy(e + 16, i == 0 ? "RESULTS TODAY" : "BOARD MEETING", 13);
  }
  HostSends(0, page);
  HostSends(0, Be({1125, 2, 0}));
  ASSERT_EQ(toWorkstation.size(), 3u) << GatewayLog();
  const Bytes& reply = toWorkstation[0];
  ASSERT_EQ(reply.size(), 8u + 10u);
  EXPECT_EQ(int32_t(protocol::LoadLe32(reply.data())), 4);
  EXPECT_EQ(protocol::LoadLe32(reply.data() + 8), 1124u);
  EXPECT_EQ(protocol::LoadLe16(reply.data() + 12), 0u);
  const Bytes& headlines = toWorkstation[1];
  ASSERT_EQ(headlines.size(), 8u + 728u);
  EXPECT_EQ(protocol::LoadLe32(headlines.data()), 0u);
  EXPECT_EQ(protocol::LoadLe16(headlines.data() + 8 + 4), 2u);
  EXPECT_EQ(protocol::LoadLe16(headlines.data() + 8 + 16 + 48 + 8), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(headlines.data() + 8 + 16 + 16)), "RESULTS TODAY");
  const Bytes& end = toWorkstation[2];
  ASSERT_EQ(end.size(), 8u + 12u);
  EXPECT_EQ(protocol::LoadLe32(end.data() + 8), 1125u);
  EXPECT_EQ(protocol::LoadLe32(end.data() + 8 + 4), 2u);
}

// The host's notice of an accepted rectification reaches the workstation
// whole: 808 bytes on channel 0, the numbers little-endian, the texts as they lay.
TEST_F(ZubLinkTest, ARectificationNoticeArrivesInTheWorkstationsLayout) {
  Register();
  toWorkstation.clear();
  Bytes notice(808, 0);
  protocol::StoreBe32(notice.data(), 1194);
  protocol::StoreBe32(notice.data() + 4, 2);
  for (int i = 0; i < 2; ++i) {
    uint8_t* e = notice.data() + 8 + i * 40;
    protocol::StoreBe32(e + 4, uint32_t(500100 + i));
    protocol::StoreBe32(e + 8, uint32_t(880001 + i));
    std::memcpy(e + 12, "CL03", 4);
    e[24] = i == 0 ? 'B' : 'S';
    protocol::StoreBe16(e + 36, uint16_t(30 + i));
  }
  HostSends(0, notice);
  ASSERT_EQ(toWorkstation.size(), 1u) << GatewayLog();
  const Bytes& m = toWorkstation[0];
  ASSERT_EQ(m.size(), 8u + 808u);
  EXPECT_EQ(protocol::LoadLe32(m.data()), 0u);
  const uint8_t* body = m.data() + 8;
  EXPECT_EQ(protocol::LoadLe32(body), 1194u);
  EXPECT_EQ(protocol::LoadLe32(body + 4), 2u);
  for (int i = 0; i < 2; ++i) {
    const uint8_t* e = body + 8 + i * 40;
    EXPECT_EQ(protocol::LoadLe32(e + 4), uint32_t(500100 + i));
    EXPECT_EQ(protocol::LoadLe32(e + 8), uint32_t(880001 + i));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 12)), "CL03");
    EXPECT_EQ(e[24], i == 0 ? 'B' : 'S');
    EXPECT_EQ(protocol::LoadLe16(e + 36), uint16_t(30 + i));
  }
  EXPECT_EQ(GatewayLog().find("Invalid Message Type[1194]"), std::string::npos);
}

TEST_F(ZubLinkTest, NewAddressesAreCheckedBeforeGaqIniIsWritten) {
  install.Write("gaq.ini", "[RSC]\nHOST1=10.0.0.1\n");
  Register();
  Request(3, LogonBody(1131, "Kdp@2026", 'E', 101));
  auto reply712 = [](const char* host1) {
    Bytes r(4 + 552, 0);
    protocol::StoreBe32(r.data(), 1131);
    protocol::StoreBe16(r.data() + 4, 712);
    r[469] = 'D';
    std::memcpy(r.data() + 488, host1, std::strlen(host1));
    std::memcpy(r.data() + 504, "127.0.0.2", 9);
    protocol::StoreBe16(r.data() + 536, 5121);
    protocol::StoreBe16(r.data() + 538, 5122);
    return r;
  };
  HostSends(-1, reply712("999.1.1.1"));
  EXPECT_NE(install.Read("gaq.ini").find("HOST1=10.0.0.1"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(install.Root() / "gaq.old"));
  // The kept reply answers the log-on (no NARVPlus segment here) with status 0.
  ASSERT_TRUE(RunQueueUntil([&] {
    return !toWorkstation.empty() && protocol::LoadLe32(toWorkstation.back().data() + 8) == 1131u;
  }));
  EXPECT_EQ(protocol::LoadLe32(toWorkstation.back().data() + 8), 1131u);
  EXPECT_EQ(int16_t(protocol::LoadLe16(toWorkstation.back().data() + 12)), 0);
  EXPECT_EQ(toWorkstation.back()[8 + 469], 'D');

  Request(3, LogonBody(1131, "Kdp@2026", 'E', 101));
  HostSends(-1, reply712("127.0.0.1"));
  const std::string ini = install.Read("gaq.ini");
  EXPECT_NE(ini.find("HOST1=127.0.0.1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("PORT2=5122"), std::string::npos) << ini;
  EXPECT_TRUE(std::filesystem::exists(install.Root() / "gaq.old"));
}

TEST_F(ZubLinkTest, ALogonReplyWithoutTheVersionMarkEndsTheGateway) {
  Register();
  Request(3, LogonBody(1131, "Kdp@2026", 'E', 101));
  Bytes reply(4 + 552, 0);
  protocol::StoreBe32(reply.data(), 1131);
  reply[469] = 'C';
  HostSends(-1, reply);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Version Mismatch! Download New GAQ software");
  EXPECT_FALSE(slot.InUse());
}

TEST_F(ZubLinkTest, APayloadBeyondTheBufferClosesTheLink) {
  Register();
  incoming = Be({0, 2, 20000, 1});
  read = 0;
  for (int i = 0; i < 3; ++i) links->OnReceive(slot, slot.zubLink);
  EXPECT_EQ(g.CHKZUBFLAG, 0);
  EXPECT_NE(GatewayLog().find("ZUB packet of 20000 bytes refused, link closed"), std::string::npos);
}

// Packet 1 carries its marker and half after the payload: a payload that
// leaves them room goes out whole in the 10,000-byte send buffer; one that
// would push them past its end is refused before anything is written.
TEST(ZubLinkPacketOne, APayloadAtTheBuffersEdgeKeepsRoomForTheMarkerAndHalf) {
  for (const int16_t filler : {int16_t(9978), int16_t(9980)}) {
    SCOPED_TRACE(filler);
    ZubRig t;
    MessageDefinition& registration = t.g.definitions.definitions[size_t(t.g.definitions.FindDefinition(0))];
    FieldDescriptor wide;
    wide.marker = 'C';
    wide.width = filler;
    wide.kind = 'B';
    wide.offset = 0;
    wide.extra = filler;
    wide.sourceType = 'F';
    registration.listTwo.push_back(wide);
    Bytes body = Body(0, 9990);
    PutI32(body, 8, 1001);
    t.Request(-1, body);
    if (filler == 9978) {
      ASSERT_EQ(t.toHost.size(), 1u);
      ASSERT_EQ(t.toHost[0].size(), kZubBufferSize);
      const Bytes sent = t.LastToHost();
      EXPECT_EQ(protocol::LoadBe32(sent.data() + 4), uint32_t(kZubBufferSize - 8));
      EXPECT_EQ(sent[kZubBufferSize - 2], kZubHalfMarker);
      EXPECT_EQ(sent[kZubBufferSize - 1], kGatewayHalf);
    } else {
      EXPECT_TRUE(t.toHost.empty());
      ASSERT_FALSE(t.toWorkstation.empty());
      EXPECT_EQ(t.toWorkstation[0].size(), kErrorReplySize);
      EXPECT_EQ(int32_t(protocol::LoadLe32(t.toWorkstation[0].data() + 8)), 100);  // invalid message type
      EXPECT_NE(t.GatewayLog().find("passes the output buffer"), std::string::npos);
    }
  }
}

// Refusals as the older host lays them out (key -1; the error number at +16,
// the refused key at +20, an 80-byte text at +28), whole, short or naming no
// request.
TEST(ZubLinkRefusals, EachLayoutIsReadWithinWhatCame) {
  struct Row {
    const char* what;
    Bytes refusal;        // the payload after the key
    int32_t replyNumber;  // the workstation's error number, 0: no reply
    std::string event;    // the "System Message" event, empty: none
  };
  auto refusal = [](int32_t error, int32_t key, const char* text) {
    Bytes b = Be({error, key, 0});
    b.resize(4 + 8 + 80, 0);
    std::memcpy(b.data() + 12, text, std::strlen(text));
    return b;
  };
  Bytes shortText = refusal(804, 1, "Too many orders pending");
  shortText.resize(12 + 9);  // the text cut by the packet's end
  const std::vector<Row> rows = {
      {"whole", refusal(804, 1, "Too many orders pending"), 804, "Too many orders pending"},
      {"its text cut short", shortText, 804, "Too many "},
      {"no text", Be({805, 1}), 805, ""},
      {"only the error number", Be({806}), 0, ""},
      {"a key that names no request", refusal(804, 77, "Unknown key"), 0, "Unknown key"},
      {"a free key", refusal(804, 3, "Nothing waits"), 0, "Nothing waits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZubRig t;
    t.Register();
    t.Request(6, Body(20005, 20));  // goes with key 1
    ASSERT_EQ(t.slot.zubReqInUse[1], 1);
    t.toWorkstation.clear();
    t.HostSends(-1, row.refusal);
    if (row.replyNumber != 0) {
      ASSERT_EQ(t.toWorkstation.size(), 1u);
      const Bytes& reply = t.toWorkstation[0];
      ASSERT_EQ(reply.size(), kErrorReplySize);
      EXPECT_EQ(int32_t(protocol::LoadLe32(reply.data())), -1);
      EXPECT_EQ(int32_t(protocol::LoadLe32(reply.data() + 12)), 6);  // the refused request's channel
      EXPECT_EQ(int32_t(protocol::LoadLe32(reply.data() + 20)), row.replyNumber);
      if (!row.event.empty()) {
        EXPECT_EQ(TextAt(reply, 24, 80), row.event);
      }
      EXPECT_EQ(t.slot.zubReqInUse[1], 0);
    } else {
      EXPECT_TRUE(t.toWorkstation.empty());
      EXPECT_NE(t.GatewayLog().find("no request waits on it"), std::string::npos);
    }
    bool said = false;
    for (size_t i = 0; i < t.g.events.Count(); ++i) {
      said |= t.g.events.Record(i).type == EventTypeText(kEventSystemMessage) && t.g.events.Record(i).description == row.event;
    }
    EXPECT_EQ(said, !row.event.empty());
    EXPECT_EQ(t.GatewayLog().find("Invalid Message Type["), std::string::npos);  // never taken for a message
  }
}

// The host's packet 1 that refuses the registration still gives the
// workstation its connect reply, and its text becomes an event.
TEST_F(ZubLinkTest, APacketOneRefusalSaysItsText) {
  Bytes registration = Body(0, 16);
  PutI32(registration, 8, 1001);
  Request(-1, registration);
  Bytes opened = Be({kZubSessionOpened, 0, 0});
  opened.resize(4 + 8 + 80, 0);
  std::memcpy(opened.data() + 12, "Member not enabled", 18);
  HostSends(-1, opened, 1);
  ASSERT_EQ(toWorkstation.size(), 1u);
  EXPECT_EQ(toWorkstation[0].size(), kErrorReplySize);
  EXPECT_EQ(int32_t(protocol::LoadLe32(toWorkstation[0].data() + 8)), 0);  // the connect reply
  bool said = false;
  for (size_t i = 0; i < g.events.Count(); ++i) said |= g.events.Record(i).description == "Member not enabled";
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace gaqdtest

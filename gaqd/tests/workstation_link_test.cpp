/*
 * Feeds byte frames into the workstation side of the gateway and checks what comes out: the frames
 * cut by the inbox, the error replies sent back, and the calls made on the host side. The link
 * fixture can put in a host side that records its calls as text, so routing is seen without a host
 * behind it. A frame is an 8-byte header, channel then body length, followed by a body that starts
 * with the message code. Replies collect in the order they were sent, so the tests read them by
 * position.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gaqd/slots/error_replies.h"
#include "gaqd/slots/link_framing.h"
#include "gaqd_test_support.h"

namespace {

using gaqdtest::Body;
using gaqdtest::Frame;
using gaqdtest::LinkFixture;
using gaqdtest::LogonBody;
using gaqdtest::PutI16;
using gaqdtest::PutI32;
using gaqdtest::WordAt;

// A gateway is 4.4 MB: each fixture lives on the heap, so a test holding two
// (one in a loop, one after it) stays far within the stack.
std::unique_ptr<LinkFixture> NewLink(bool recordHosts = true) {
  return std::make_unique<LinkFixture>(recordHosts);
}

// The error reply's fields: control code, request slot, trader id, error number, text.
struct Reply {
  int32_t control, slot, trader, error;
  std::string text;
};
// The header's length of 96 counts what follows its 8 bytes: four words at 8 to 23 and 80 bytes of
// text from 24, which end at 104.
Reply ReplyOf(const std::vector<uint8_t>& f) {
  EXPECT_EQ(f.size(), kErrorReplySize);
  EXPECT_EQ(WordAt(f, 0), -1);
  EXPECT_EQ(WordAt(f, 4), 96);
  return {WordAt(f, 8), WordAt(f, 12), WordAt(f, 16), WordAt(f, 20), gaqdtest::TextAt(f, 24, 80)};
}

TEST(GaqdLinkFraming, CutsFramesFromWhatEachReceiveBrings) {
  // Each case: the segments as they arrive, one receive each; the frames cut.
  const std::vector<uint8_t> keepAlive = Frame(0, Body(13, 4));
  const std::vector<uint8_t> query = Frame(3, Body(2111, 16));
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> segments;
    std::vector<std::vector<uint8_t>> frames;
  };
  std::vector<uint8_t> both = keepAlive;
  both.insert(both.end(), query.begin(), query.end());
  // The second frame torn after its header's first bytes.
  std::vector<uint8_t> torn(both.begin(), both.begin() + long(keepAlive.size()) + 3);
  // The keep-alive frame is 12 bytes and the query 24. The three pieces cut the query at 4, inside
  // its header, and at 14, inside its body; the torn segment holds 15 bytes, the whole keep-alive
  // and 3 of the next header.
  const Case cases[] = {
      {"whole", {keepAlive}, {keepAlive}},
      {"three pieces", {{query.begin(), query.begin() + 4}, {query.begin() + 4, query.begin() + 14},
                        {query.begin() + 14, query.end()}}, {query}},
      {"byte by byte", [&] {
         std::vector<std::vector<uint8_t>> bytes;
         for (uint8_t b : query) bytes.push_back({b});
         return bytes;
       }(), {query}},
      {"two frames in one segment", {both}, {keepAlive, query}},
      {"a frame and the next one's start", {torn, {both.begin() + long(torn.size()), both.end()}}, {keepAlive, query}},
  };
  for (const Case& c : cases) {
    LinkInbox inbox;
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& segment : c.segments) {
      // Room is asked for again before each segment, because what the inbox holds changes with
      // each receive and each frame cut; Received then says how many of the bytes written count.
      const std::span<uint8_t> room = inbox.Room();
      ASSERT_GE(room.size(), segment.size()) << c.what;
      std::memcpy(room.data(), segment.data(), segment.size());
      inbox.Received(segment.size());
      std::span<const uint8_t> frame;
      while (inbox.FrameWaiting()) {
        ASSERT_EQ(inbox.Next(frame), FrameStep::kComplete) << c.what;
        frames.emplace_back(frame.begin(), frame.end());
      }
      EXPECT_EQ(inbox.Next(frame), FrameStep::kNeedMore) << c.what;
    }
    EXPECT_EQ(frames, c.frames) << c.what;
    EXPECT_EQ(inbox.Pending(), 0u) << c.what;
  }
}

TEST(GaqdLinkFraming, BadLengthsAreRefusedAtTheHeader) {
  // Zero and negative lengths are refused, and so is 1017, one above the largest body taken below.
  // The smallest int is written as a subtraction because its digits alone would not fit an int.
  for (int32_t length : {0, -1, -2147483647 - 1, 1017, 9993, 2147483647}) {
    LinkInbox inbox;
    std::vector<uint8_t> header = Frame(2, Body(2111, 16));
    protocol::StoreLe32(header.data() + 4, uint32_t(length));
    const std::span<uint8_t> room = inbox.Room();
    std::memcpy(room.data(), header.data(), header.size());
    inbox.Received(header.size());
    std::span<const uint8_t> frame;
    // A bad length counts as a waiting frame, so a loop on FrameWaiting still reaches Next and
    // learns of it.
    EXPECT_TRUE(inbox.FrameWaiting()) << length;
    EXPECT_EQ(inbox.Next(frame), FrameStep::kBadLength) << length;
    // The refused frame is given as its header alone, and the 16 body bytes received behind it are
    // dropped too, leaving nothing pending.
    EXPECT_EQ(frame.size(), 8u) << length;
    EXPECT_EQ(inbox.Pending(), 0u) << length;
  }
  // The largest body is whole only once all of it is in.
  LinkInbox inbox;
  // 1016 body bytes and 8 of header make 1024; with 1023 in, the frame must not be offered yet.
  const std::vector<uint8_t> largest = Frame(2, Body(2111, 1016));
  std::memcpy(inbox.Room().data(), largest.data(), largest.size() - 1);
  inbox.Received(largest.size() - 1);
  EXPECT_FALSE(inbox.FrameWaiting());
  std::memcpy(inbox.Room().data(), largest.data() + largest.size() - 1, 1);
  inbox.Received(1);
  std::span<const uint8_t> frame;
  EXPECT_EQ(inbox.Next(frame), FrameStep::kComplete);
  EXPECT_EQ(frame.size(), largest.size());
}

TEST(GaqdWorkstationLink, RegistrationGetsTheConnectReplyAndKeepAliveNothing) {
  const auto owner = NewLink(false);  // the installation's own host side: no older host
  LinkFixture& link = *owner;
  link.gateway.CHKZUBFLAG = 0;
  std::vector<uint8_t> registration = Body(7, 16);
  PutI32(registration, 4, -1);
  PutI32(registration, 8, 12);
  PutI32(registration, 12, 345);
  link.Send(Frame(-1, registration));
  ASSERT_EQ(link.sent.size(), 1u);
  const ErrorReplyFrame expected = BuildConnectReply();
  EXPECT_EQ(link.sent[0], std::vector<uint8_t>(expected.begin(), expected.end()));
  // Control code 0 sets the connect reply apart from a refusal, which has the same layout but a
  // code of 100 or above in these tests.
  EXPECT_EQ(WordAt(link.sent[0], 8), 0);
  EXPECT_EQ(WordAt(link.sent[0], 12), -1);
  EXPECT_EQ(link.slot().registeredMemberId, 12);
  EXPECT_EQ(link.slot().logonState, 7);

  link.Send(Frame(0, Body(13, 4)));
  EXPECT_EQ(link.sent.size(), 1u);
  // Without an older host any other request for it is refused on its channel.
  link.Send(Frame(4, Body(1110, 12)));
  ASSERT_EQ(link.sent.size(), 2u);
  const Reply r = ReplyOf(link.sent[1]);
  EXPECT_EQ(r.control, 100);
  EXPECT_EQ(r.slot, 4);
  EXPECT_EQ(r.text, "Invalid Message Type from KDP");
  EXPECT_TRUE(link.slot().InUse());
}

TEST(GaqdWorkstationLink, RefusalsByValidation) {
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
    int32_t control, error;
    const char* text;
    bool echoed;      // the frame comes back unchanged after the reply
    bool slotClosed;
  };
  std::vector<uint8_t> bad0 = Frame(2, {});
  std::vector<uint8_t> bad1017 = Frame(2, Body(2111, 1017));
  std::vector<uint8_t> negative = Frame(2, Body(2111, 16));
  protocol::StoreLe32(negative.data() + 4, uint32_t(-5));
  negative.resize(8);
  // An unknown code and a code without a definition cost just the request: reply 100, slot still
  // open. A bad or mismatched length gives 200 and closes the slot. In this table only the unknown
  // code has its own frame sent back after the reply.
  const Case cases[] = {
      {"unknown code", Frame(3, Body(55555, 12)), 100, 100, "Invalid Message Type from KDP", true, false},
      {"known code, wrong length", Frame(3, Body(2111, 12)), 200, 200, "Invalid Message Length", false, true},
      {"length 0", bad0, 200, 200, "Invalid Message Length", false, true},
      {"length 1017", {bad1017.begin(), bad1017.begin() + 8}, 200, 200, "Invalid Message Length", false, true},
      {"negative length", negative, 200, 200, "Invalid Message Length", false, true},
      {"no definition", Frame(5, Body(1137, 9)), 100, 100, "Invalid Message Type from KDP", false, false},
  };
  for (const Case& c : cases) {
    const auto owner = NewLink();
    LinkFixture& link = *owner;
    link.slot().traderId = 77;
    link.slot().messageTag = 77;
    link.Send(c.frame);
    ASSERT_GE(link.sent.size(), 1u) << c.what;
    const Reply r = ReplyOf(link.sent[0]);
    EXPECT_EQ(r.control, c.control) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_EQ(r.slot, WordAt(c.frame, 0)) << c.what;
    EXPECT_EQ(r.trader, 0) << c.what;  // the message tag is cleared first
    EXPECT_EQ(r.text, c.text) << c.what;
    if (c.echoed) {
      ASSERT_EQ(link.sent.size(), 2u) << c.what;
      EXPECT_EQ(link.sent[1], c.frame) << c.what;
    } else {
      EXPECT_EQ(link.sent.size(), 1u) << c.what;
    }
    EXPECT_EQ(!link.slot().InUse(), c.slotClosed) << c.what;
    // One count is for the refused request and one for the reply, since a single SendErrorReply on
    // a new slot leaves DozErrRep at 1.
    EXPECT_EQ(link.slot().DozErrReq + link.slot().DozErrRep, 2) << c.what;  // the counters outlive the slot
    EXPECT_TRUE(link.hosts->calls.empty()) << c.what;
  }
}

// Routing: switches and log-on state, a frame, and what the host side is asked
// (or which error reply the workstation gets).
TEST(GaqdWorkstationLink, RoutesBySegmentAndCode) {
  // A row's braces follow the order zub, eq, der, cur: {0, 1, 1, 0} leaves equity and derivatives
  // on. An empty {} takes the defaults, with the older host off and the three segments on.
  struct Switches {
    int zub = 0, eq = 1, der = 1, cur = 1;
  };
  struct Case {
    const char* what;
    Switches sw;
    // Auction codes depend on this value: at 1 they get error 101; at 2, but without an auction
    // log-on, 10002 gets 102 while 10018 goes on to connect.
    int32_t logged;
    std::vector<uint8_t> body;
    std::vector<std::string> calls;
    std::vector<int32_t> errors;  // error numbers of the replies sent, in order
  };
  // Offsets count from the start of the body, whose first four bytes are the code. Letters are
  // written after the words, so a letter wins where both touch a byte.
  auto with = [](int32_t code, size_t length, std::initializer_list<std::pair<size_t, int32_t>> words,
                 std::initializer_list<std::pair<size_t, char>> letters = {}) {
    std::vector<uint8_t> b = Body(code, length);
    for (auto [o, v] : words) PutI32(b, o, v);
    for (auto [o, c] : letters) b[o] = uint8_t(c);
    return b;
  };
  // The segment of an order is a 16-bit value at offset 70: 1 goes to equity, 2 to derivatives,
  // and 9, which names no segment, to the older host.
  auto order = [](int16_t segment) {
    std::vector<uint8_t> b = Body(1025, 128);
    PutI16(b, 70, segment);
    return b;
  };
  // For limits, 601 picks equity and 602 derivatives, while 604 is refused. The log-off row
  // reaches currency before equity and leaves out derivatives, which are switched off. SendToZUB
  // is asked for even where zub is 0, since refusing it is left to the host side, as the
  // registration test shows. The 'G' log-on connects equity with all switches off, because the
  // log-on sets the switches itself.
  const std::vector<Case> cases = {
      {"limits 601", {}, 1, with(22002, 8, {{4, 601}}), {"SendToQEL eq 8 0 -1"}, {}},
      {"limits 602", {}, 1, with(22012, 12, {{4, 602}}), {"SendToQEL der 12 0 -1"}, {}},
      {"limits 603 without currency", {0, 1, 1, 0}, 1, with(22005, 12, {{4, 603}}), {}, {100}},
      {"limits 604", {}, 1, with(22005, 12, {{4, 604}}), {}, {100}},
      {"auction before NARVPlus log-on", {}, 1, Body(10001, 49), {}, {101}},
      {"auction before auction log-on", {}, 2, Body(10002, 49), {}, {102}},
      {"auction connect", {}, 2, Body(10018, 8), {"ConnectToMAP"}, {}},
      {"registration", {}, 1, Body(0, 16), {"SendToZUB 16"}, {}},
      {"keep-alive", {}, 1, Body(13, 4), {}, {}},
      {"log-on to equity", {}, 1, LogonBody(1131, "pw", 'E', 9), {"ConnectToQEL eq"}, {}},
      {"log-on 'G'", {0, 0, 0, 0}, 1, LogonBody(1131, "pw", 'G', 9), {"ConnectToQEL eq"}, {}},
      {"log-on 'D'", {}, 1, LogonBody(1131, "pw", 'D', 9), {"ConnectToQEL der"}, {}},
      {"log-on with the older host", {1, 1, 1, 1}, 1, LogonBody(1131, "pw", 'A', 9), {"SendToZUB 20"}, {}},
      {"log-off", {0, 1, 0, 1}, 1, LogonBody(1132, "pw", 'A', 9), {"SendToQEL cur 20 0 -1", "SendToQEL eq 20 0 -1"}, {}},
      {"block deal download", {}, 1, Body(1094, 12), {"SendToQEL eq 12 0 -1"}, {}},
      {"block deal download without equity", {0, 0, 1, 1}, 1, Body(1094, 12), {}, {100, 901}},
      {"trade download 'D'", {}, 1, with(1095, 12, {}, {{7, 'D'}}), {"SendToQEL der 12 0 -1"}, {}},
      {"order download 'C' without currency", {0, 1, 1, 0}, 1, with(1092, 12, {}, {{7, 'C'}}), {}, {100}},
      {"download 'X'", {}, 1, with(1097, 12, {}, {{7, 'X'}}), {"SendToZUB 12"}, {}},
      {"admin trades 605", {}, 1, with(50004, 11, {{4, 605}}), {"SendToQEL eq 11 0 -1"}, {}},
      {"admin trades 600", {}, 1, with(50004, 11, {{4, 600}}), {"SendToZUB 11"}, {}},
      {"password change", {0, 0, 1, 1}, 1, Body(1134, 30), {"SendToQEL der 0 10044 -1"}, {}},
      {"password change, nothing enabled", {0, 0, 0, 0}, 1, Body(1133, 30), {}, {100}},
      {"password reset", {0, 0, 0, 1}, 1, with(1135, 23, {{4, 5}}), {"SendPasswordReset cur"}, {}},
      {"order equity", {}, 1, order(1), {"SendToQEL eq 128 0 -1"}, {}},
      {"order derivative not connected", {0, 1, 0, 1}, 1, order(2), {"SendOrderNotConnected der"}, {}},
      {"order of another segment", {}, 1, order(9), {"SendToZUB 128"}, {}},
      {"market picture currency", {}, 1, with(2111, 16, {{4, 3}}), {"SendToQEL cur 16 0 -1"}, {}},
      {"market picture not connected", {0, 0, 1, 1}, 1, with(2111, 16, {{4, 1}}), {"SendMDINotConnected eq"}, {}},
      {"market picture of no segment", {}, 1, with(2111, 16, {{4, 0}}), {}, {100}},
      {"block deal", {}, 1, Body(1073, 64), {"SendToQEL eq 64 0 -1"}, {}},
      {"block deal without equity", {0, 0, 1, 1}, 1, Body(1076, 20), {}, {901}},
      {"anything else", {}, 1, Body(1110, 12), {"SendToZUB 12"}, {}},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh link, as a log-on changes the gateway's switches and the slot and
    // would steer the rows after it.
    const auto owner = NewLink();
    LinkFixture& link = *owner;
    Gateway& g = link.gateway;
    g.CHKZUBFLAG = c.sw.zub;
    g.CHKQELFLAG = c.sw.eq;
    g.CHKQELDERFLAG = c.sw.der;
    g.CHKQELCURFLAG = c.sw.cur;
    link.slot().Logged = c.logged;
    link.Send(Frame(2, c.body));
    EXPECT_EQ(link.hosts->calls, c.calls) << c.what;
    std::vector<int32_t> errors;
    for (const auto& f : link.sent) errors.push_back(WordAt(f, 20));
    EXPECT_EQ(errors, c.errors) << c.what;
    for (const auto& f : link.sent) EXPECT_EQ(WordAt(f, 12), 2) << c.what;  // on the request's channel
  }
}

TEST(GaqdWorkstationLink, LogonTakesTheTraderAndSetsTheSegmentSwitches) {
  const auto owner = NewLink();
  LinkFixture& link = *owner;
  Gateway& g = link.gateway;
  // With the older host off, the log-on has to go straight to a NARVPlus segment; with it on, the
  // routing table expects SendToZUB instead.
  g.CHKZUBFLAG = 0;
  link.Send(Frame(1, LogonBody(1131, "Secret99", 'G', 4321)));
  EXPECT_EQ(link.slot().traderId, 4321);
  EXPECT_EQ(link.slot().messageTag, 4321);
  EXPECT_EQ(link.slot().logonSegment, 'G');
  EXPECT_EQ(link.slot().logonState, 7);
  EXPECT_EQ(std::string(link.slot().logonPassword), "Secret99");
  // 'G' leaves equity and currency on and derivatives off, yet only equity is connected at this
  // point.
  EXPECT_EQ(g.CHKQELFLAG, 1);
  EXPECT_EQ(g.CHKQELDERFLAG, 0);
  EXPECT_EQ(g.CHKQELCURFLAG, 1);
  // The saved copy is the log-off form of the request.
  EXPECT_EQ(WordAt(link.slot().savedLogon, 8), 1132);
  EXPECT_EQ(link.hosts->calls, (std::vector<std::string>{"ConnectToQEL eq"}));
}

TEST(GaqdWorkstationLink, AuctionRequestsTakePendingEntries) {
  const auto owner = NewLink();
  LinkFixture& link = *owner;
  link.slot().Logged = 2;
  link.slot().auctionConnected = 1;
  link.Send(Frame(3, Body(10003, 27)));
  // Entry 0 is passed over, so the first request lands in entry 1, which also keeps channel 3 that
  // the request came in on.
  EXPECT_EQ(link.hosts->calls, (std::vector<std::string>{"AuctionRequest 10003 1 27"}));
  EXPECT_EQ(link.slot().pendingAuction[1].seq, 1);
  EXPECT_EQ(link.slot().pendingAuction[1].requestSlot, 3);
  // Entry 1 is still held by the first request, so filling 2 upwards leaves no entry free and the
  // second request is refused with 804. That refusal is the first frame sent, since the accepted
  // request got no reply.
  for (int i = 2; i < kPendingEntries; ++i) link.slot().pendingAuction[size_t(i)].seq = 99;
  link.Send(Frame(3, Body(10003, 27)));
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(WordAt(link.sent[0], 20), 804);
  // Already logged on to the auction host.
  link.Send(Frame(4, Body(10018, 8)));
  EXPECT_EQ(link.hosts->calls.back(), "SendAuctionLoginReply 1 Already Logged in 0 4");
}

TEST(GaqdErrorReplies, EveryNumberItsCodeAndText) {
  struct Case {
    // The error passed in, the control code and the number sent can differ: 101 goes out under
    // control code 100, and 4001 carries the number 400.
    int32_t error, control, number;
    const char* text;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {100, 100, 100, "Invalid Message Type from KDP", {"Data Error|Invalid Message Type from KDP"}},
      {101, 100, 101, "First Connect to Narvplus System", {}},
      {102, 100, 102, "First Connect to Auction System", {"Data Error|First Connect to Auction System"}},
      {200, 200, 200, "Invalid Message Length", {"Data Error|Invalid Message Length"}},
      {804, 804, 804, "Slot Not Free", {"Data Error|Slot Not Free"}},
      {805, 805, 805, "Invalid Slot", {"Data Error|Invalid Slot"}},
      {901, 901, 901, "Message Allowed Only Once", {"Data Error|Message Allowed Only Once"}},
      {4001, 4001, 400, "You can't exceed maximum order rate",
       {"Info|Maximum Ecast Query rate reached", "Data Error|You can't exceed maximum order rate"}},
  };
  for (const Case& c : cases) {
    const auto owner = NewLink();
    LinkFixture& link = *owner;
    link.slot().messageTag = 55;
    // Marked busy so that the check at the loop's end can tell which errors free the entry: of
    // this list only 901 does.
    link.slot().zubReqInUse[3] = 1;
    link.slot().SendErrorReply(3, c.error);
    ASSERT_EQ(link.sent.size(), 1u);
    const Reply r = ReplyOf(link.sent[0]);
    EXPECT_EQ(r.control, c.control) << c.error;
    EXPECT_EQ(r.slot, 3);
    EXPECT_EQ(r.trader, 55);
    EXPECT_EQ(r.error, c.number) << c.error;
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(link.slot().DozErrRep, 1);
    std::vector<std::string> events;
    for (size_t i = 0; i < link.gateway.events.Count(); ++i) {
      const EventRecord& e = link.gateway.events.Record(i);
      events.push_back(e.type + "|" + e.description);
    }
    EXPECT_EQ(events, c.events) << c.error;
    EXPECT_EQ(link.slot().zubReqInUse[3], c.error == 901 ? 0 : 1);
  }
  // A request number outside the older host's table is left alone.
  const auto owner = NewLink();
  LinkFixture& link = *owner;
  link.slot().SendErrorReply(-1, 901);
  link.slot().SendErrorReply(5000, 901);
  // Both replies still go out; just the table update is skipped for -1 and 5000.
  EXPECT_EQ(link.sent.size(), 2u);
}

}  // namespace

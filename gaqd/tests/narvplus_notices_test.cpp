// The workstation messages written by hand from NARVPlus notices: golden
// bytes of the new forms, and the road through a logged-on link for the
// market picture, block deals, limits pages, returned orders and a count
// the message cannot hold.
#include <gtest/gtest.h>

#include <climits>

#include "gaqd/hosts/notice_builders.h"
#include "gaqd/messages/host_message_codec.h"
#include "narvplus_fixture.h"

namespace {

using gaqdtest::HostMessage;
using gaqdtest::LaidOut;
using gaqdtest::NarvPlusGateway;
using gaqdtest::ScriptedNarvPlus;
using gaqdtest::Set;
using gaqdtest::TextAt;
using gaqdtest::WordAt;

using gaqdtest::Half;
// Reads eight little-endian bytes as a signed number, at any offset. There is no bounds check, so
// the frame must hold at least `at` + 8 bytes.
int64_t Long(const std::vector<uint8_t>& f, size_t at) { return static_cast<int64_t>(protocol::LoadLe64(f.data() + at)); }

// The conversion rules the builders are handed in these tests. Host prices carry six decimals, so
// 101000000 becomes 101, and the instrument number serves as the scrip code unchanged.
HostValueRules EquityRules() {
  HostValueRules r;
  r.scrip = [](int64_t instrument) { return int32_t(instrument); };
  // The raw form divides whatever it is given, while the other one turns the host's "no price"
  // value into 0 first. The market picture test uses both, so swapping them shows up there.
  r.rawPrice = [](int64_t, int64_t price) { return int32_t(price / 1000000); };
  r.price = [](int64_t, int64_t price) { return IsNoPrice(price) ? 0 : int32_t(price / 1000000); };
  // 19800 seconds is 5 hours 30 minutes ahead of UTC.
  r.utcOffsetSeconds = 19800;
  return r;
}

// A 10050 with three limits, two plain words and the flag pair under test. Limits are divided by
// 100000000 on their way out, so the three become 5000, 3 and -1; the negative one checks that the
// sign survives. The flags are written straight to bytes 84 and 85.
HostMessage TraderLimits(char first, char second) {
  HostMessage m = LaidOut(10050);
  Set(m, "Limit1", 500000000000);  // 5000 in the workstation's units
  Set(m, "Limit2", 300000000);
  Set(m, "Limit3", -100000000);
  Set(m, "Word72", 77);
  Set(m, "Word76", 78);
  m[84] = uint8_t(first);
  m[85] = uint8_t(second);
  return m;
}

// The solicited answer is a 62-byte head and a 48-byte block. The block opens with twelve zero
// bytes, then the flag word at +74, and the limits follow from +82.
TEST(NarvPlusNotices, TraderLimitsCarryTheirBlockWhereTheWorkstationReadsIt) {
  const HostMessage host = TraderLimits('Y', 'N');
  const WorkstationFrame f = BuildTraderLimitsReply(6, 0, 601, "Download Successful", 101, host, false);
  ASSERT_EQ(f.size(), 110u);
  EXPECT_EQ(WordAt(f, 0), 6);
  EXPECT_EQ(WordAt(f, 4), 102);
  EXPECT_EQ(WordAt(f, 8), 22002);
  EXPECT_EQ(Half(f, 12), 0);
  EXPECT_EQ(WordAt(f, 14), 601);
  EXPECT_EQ(TextAt(f, 18, 40), "Download Successful");
  EXPECT_EQ(WordAt(f, 58), 101);
  for (size_t i = 62; i < 74; ++i) EXPECT_EQ(f[i], 0) << i;
  // 262143 is the low 18 bits all set, and they are set for every flag pair tested here. The pair
  // ('Y','N') adds bit 29.
  EXPECT_EQ(WordAt(f, 74), 262143 | (1 << 29));
  EXPECT_EQ(WordAt(f, 78), 0);
  EXPECT_EQ(WordAt(f, 82), 5000);
  EXPECT_EQ(WordAt(f, 86), 3);
  EXPECT_EQ(WordAt(f, 90), -1);
  EXPECT_EQ(WordAt(f, 94), 77);
  EXPECT_EQ(WordAt(f, 98), 78);
  // The test gives the host message no value for these last two words, and they go out as -1
  // rather than 0.
  EXPECT_EQ(WordAt(f, 102), -1);
  EXPECT_EQ(WordAt(f, 106), -1);
  // A refusal has no block; the unsolicited notice only the parameter word.
  EXPECT_EQ(BuildTraderLimitsReply(6, 1, 601, "x", 101, host, false).size(), 62u);
  // The unsolicited form ignores the channel passed in and sends 0. Its head is 46 bytes shorter
  // than the answer's, so the flag word moves from +74 to +28, where the flag cases below read it.
  const WorkstationFrame u = BuildTraderLimitsReply(6, 0, 602, "", 101, host, true);
  ASSERT_EQ(u.size(), 64u);
  EXPECT_EQ(WordAt(u, 0), 0);
  EXPECT_EQ(WordAt(u, 8), 22001);
  EXPECT_EQ(WordAt(u, 12), 602);
  // The flag pairs: ('N','Y') bit 30, ('N','N') none, any other pair both.
  struct Case { char a, b; int32_t flags; };
  for (const Case& c : {Case{'N', 'Y', 262143 | (1 << 30)}, Case{'N', 'N', 262143},
                        Case{'Y', 'Y', 262143 | (1 << 29) | (1 << 30)}}) {
    EXPECT_EQ(WordAt(BuildTraderLimitsReply(0, 0, 0, "", 0, TraderLimits(c.a, c.b), true), 28), c.flags) << c.a << c.b;
  }
}

// A group entry takes 20 bytes: the name in 4, then two 64-bit limits at +4 and +12. The second
// entry therefore starts at 62 + 20 = 82, and its second limit is at 94. The unsolicited form
// keeps the entries but has a head of only 20 bytes.
TEST(NarvPlusNotices, GroupAndScripLimitsPages) {
  HostMessage groups = LaidOut(10051, 2);
  Set(groups, "NoGroups", 2);
  groups[48] = 'A';
  groups[49] = '1';
  Set(groups, "Limit1", 700000000, 0);
  Set(groups, "Limit2", 800000000, 1);
  const WorkstationFrame g = BuildGroupLimitsReply(5, 0, 601, "Online UMS", groups, false);
  ASSERT_EQ(g.size(), 62u + 40u);
  EXPECT_EQ(WordAt(g, 8), 22012);
  EXPECT_EQ(WordAt(g, 58), 2);
  EXPECT_EQ(TextAt(g, 62, 4), "A1");
  EXPECT_EQ(Long(g, 66), 7);
  EXPECT_EQ(Long(g, 82 + 12), 8);
  const WorkstationFrame gu = BuildGroupLimitsReply(5, 0, 601, "", groups, true);
  ASSERT_EQ(gu.size(), 20u + 40u);
  EXPECT_EQ(WordAt(gu, 8), 22016);
  EXPECT_EQ(WordAt(gu, 16), 2);
  // A count the message does not hold gives only the groups it holds.
  Set(groups, "NoGroups", 40);
  EXPECT_EQ(WordAt(BuildGroupLimitsReply(5, 0, 601, "", groups, false), 58), 2);

  // Scrip entries take 12 bytes and a page holds at most 50 of them, so 70 entries make a page of
  // 50 and a page of 20. The second page starts with entry 50, whose word is 1000 + 50 = 1050.
  HostMessage scrips = LaidOut(10052, 70);
  Set(scrips, "NoEntries", 70);
  for (int i = 0; i < 70; ++i) Set(scrips, "Word0", 1000 + i, i);
  const std::vector<WorkstationFrame> pages = BuildScripLimitsPages(601, scrips, 70, false);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 20u + 12u * 50u);
  EXPECT_EQ(WordAt(pages[0], 8), 22005);
  EXPECT_EQ(WordAt(pages[0], 12), 601);
  EXPECT_EQ(WordAt(pages[0], 16), 50);
  EXPECT_EQ(WordAt(pages[0], 20), 1000);
  EXPECT_EQ(WordAt(pages[1], 16), 20);
  EXPECT_EQ(WordAt(pages[1], 20), 1050);
  EXPECT_EQ(WordAt(BuildScripLimitsPages(601, scrips, 3, true)[0], 8), 22006);
}

// The offsets in the frame don't follow the order of the host's fields, so each field gets a value
// of its own and a mix-up shows.
TEST(NarvPlusNotices, MarketPictureAnswer) {
  HostMessage m = LaidOut(10047);
  Set(m, "SecurityID", 500123);
  Set(m, "Price88", 101000000);
  Set(m, "Price72", INT64_MIN);  // no price
  Set(m, "Word56", 56);
  Set(m, "Price128", INT64_MIN + 2);  // divided as it stands
  Set(m, "Byte173", 7);
  Set(m, "Byte175", 9);
  Set(m, "DepthPx0", 99000000);
  Set(m, "DepthQty0", 40);
  Set(m, "DepthOrders0", 3);
  Set(m, "TransactTime", 1700000000123000000);  // 2023-11-14 22:13:20.123 UTC
  const WorkstationFrame f = BuildMarketPictureReply(3, 0x140002, 0, m, EquityRules());
  ASSERT_EQ(f.size(), 284u);
  EXPECT_EQ(WordAt(f, 0), 3);
  EXPECT_EQ(WordAt(f, 4), 276);
  EXPECT_EQ(WordAt(f, 8), 2111);
  EXPECT_EQ(WordAt(f, 12), 0x140002);
  EXPECT_EQ(Half(f, 18), 1);
  EXPECT_EQ(WordAt(f, 20), 500123);
  EXPECT_EQ(WordAt(f, 24), 101);
  EXPECT_EQ(WordAt(f, 28), 0);
  EXPECT_EQ(WordAt(f, 40), 56);
  // This price is not the "no price" value, though close to it, and it takes the raw rule: it is
  // divided and cut to 32 bits, not replaced by 0 like the one at +28.
  EXPECT_EQ(WordAt(f, 96), int32_t((INT64_MIN + 2) / 1000000));
  EXPECT_EQ(f[92], 7);
  EXPECT_EQ(Half(f, 122), 9);
  // 22:13:20 UTC plus 5:30 passes midnight and gives 03:43:20. Hour, minute and second are single
  // bytes, while the milliseconds are three digits of text.
  EXPECT_EQ(f[112], 3);  // 03:43:20 at the exchange
  EXPECT_EQ(f[113], 43);
  EXPECT_EQ(f[114], 20);
  EXPECT_EQ(TextAt(f, 115, 3), "123");
  EXPECT_EQ(WordAt(f, 124), 99);
  EXPECT_EQ(WordAt(f, 128), 40);
  EXPECT_EQ(WordAt(f, 132), 3);
}

// Builds each notice straight from a host message, with no link involved. The reasons can't be
// turned back into host statuses, since 199 and 231 both give 20.
TEST(NarvPlusNotices, HostChangedOrdersMassCancellationAndRiskNotices) {
  struct Reason { int status; int32_t reason; };
  for (const Reason& r : {Reason{199, 20}, Reason{231, 20}, Reason{232, 420}, Reason{233, 422}, Reason{234, 150},
                          Reason{236, 19}, Reason{237, 31}, Reason{241, 21}, Reason{243, 18}, Reason{244, 151},
                          Reason{300, 1000}}) {
    EXPECT_EQ(Reason3233(r.status), r.reason) << r.status;
  }
  // The builder looks up the reason itself: host status 237 goes in and 31 comes out at +28.
  Notice3233Inputs in;
  in.scripCode = 500123;
  in.firstWord = 11;
  in.hostStatus = 237;
  in.hostValue = 9001;
  in.time.year = 2026;
  in.time.hour = 9;
  const WorkstationFrame n = BuildNotice3233(in);
  ASSERT_EQ(n.size(), 80u);
  EXPECT_EQ(WordAt(n, 4), 72);
  EXPECT_EQ(WordAt(n, 8), 3233);
  EXPECT_EQ(WordAt(n, 12), 1);
  EXPECT_EQ(WordAt(n, 16), 500123);
  EXPECT_EQ(WordAt(n, 20), 11);
  EXPECT_EQ(WordAt(n, 28), 31);
  EXPECT_EQ(Long(n, 48), 9001);
  // The year is one byte counted from 1900, so 2026 is 126.
  EXPECT_EQ(n[56], 126);
  EXPECT_EQ(n[59], 9);

  HostMessage mass = LaidOut(10122, 2);
  Set(mass, "MassActionType", 3);
  mass[91] = 't';
  Set(mass, "SecurityID", 500123);
  // INT32_MIN must not reach the workstation as a number; the word at +44 goes out as 0.
  Set(mass, "MarketSegmentID", INT32_MIN);
  Set(mass, "PartitionID", 4);
  Set(mass, "NoNotAffectedOrders", 2);
  // Only the second entry is given an id, so finding 55 at 64 + 16 proves the 16-byte step between
  // the entries that follow the 64-byte head.
  Set(mass, "NotAffectedOrderID", 55, 1);
  const WorkstationFrame c = BuildMassCancellation(mass, 1, 2, EquityRules());
  ASSERT_EQ(c.size(), 64u + 32u);
  EXPECT_EQ(WordAt(c, 4), 88);
  EXPECT_EQ(WordAt(c, 8), 1927);
  EXPECT_EQ(c[12], 3);
  EXPECT_EQ(c[13], 8);
  EXPECT_EQ(Long(c, 36), 500123);
  EXPECT_EQ(WordAt(c, 44), 0);
  EXPECT_EQ(WordAt(c, 48), 1);
  EXPECT_EQ(Half(c, 60), 4);
  EXPECT_EQ(Half(c, 62), 2);
  EXPECT_EQ(Long(c, 64 + 16), 55);
  // A 10308 brings no list of unaffected orders, so the same builder returns the bare 64-byte
  // head.
  HostMessage event = LaidOut(10308);
  event[76] = 's';
  const WorkstationFrame e = BuildMassCancellation(event, 2, 5, EquityRules());
  EXPECT_EQ(e.size(), 64u);
  EXPECT_EQ(e[13], 11);

  HostMessage risk = LaidOut(10033);
  risk[70] = 'Y';
  // Exactly five bytes are copied, without the closing zero of the literal.
  std::memcpy(risk.data() + 71, "01001", 5);
  const WorkstationFrame p = BuildPositionLimitNotice(3, risk, 2, 19800);
  ASSERT_EQ(p.size(), 176u);
  EXPECT_EQ(WordAt(p, 8), 1921);
  EXPECT_EQ(WordAt(p, 20), 3);
  EXPECT_EQ(WordAt(p, 40), 2);
  EXPECT_EQ(Half(p, 50), 3);
  EXPECT_EQ(TextAt(p, 108, 40), "Member Suspended: Regulatory");
  EXPECT_EQ(TextAt(p, 164, 12), "01001");
  HostMessage capital = LaidOut(10049);
  Set(capital, "Value48", 48);
  Set(capital, "Value52", 52);
  Set(capital, "Direction", 1);
  // The text is as long as this field says and not as long as the bytes present: eight are copied
  // in below, and only "Over!" may come out.
  Set(capital, "VarTextLen", 5);
  std::memcpy(capital.data() + 88, "Over!xyz", 8);
  const WorkstationFrame k = BuildPositionLimitNotice(5, capital, 1, 19800);
  // The two values change places: the host's Value52 comes first, at +16, and Value48 follows at
  // +24.
  EXPECT_EQ(WordAt(k, 16), 52);
  EXPECT_EQ(WordAt(k, 24), 48);
  EXPECT_EQ(TextAt(k, 102, 2), ">");
  EXPECT_EQ(TextAt(k, 108, 40), "Over!");
}

// A logged-on equity link whose host answers the market picture, block
// deals and limits queries.
struct NoticesFixture : NarvPlusGateway {
  std::vector<HostMessage> limitsPages;
  std::vector<HostMessage> unsolicited;  // sent instead of the market picture answer
  bool refuseOrders = false;
  // The script has to be in place before the log-on, and it captures this object, so a fixture
  // must not be copied or moved. ASSERT macros can't be used in a constructor, hence the EXPECTs;
  // a failure in Connect() doesn't stop the steps after it.
  NoticesFixture() {
    peer.script = [this](ScriptedNarvPlus::Connection& c, const ScriptedNarvPlus::Received& r) {
      // Lets a test choose when the host speaks first: it fills the list, sends a 2111, and the
      // host answers that with these messages. The 2111 itself then stays unanswered.
      if (r.id == 10046 && !unsolicited.empty()) {
        for (const HostMessage& m : unsolicited) peer.Send(c, m);
        return;
      }
      switch (r.id) {
        case 10046: {
          HostMessage m = LaidOut(10047);
          // The answer finds its request by the context number, so each reply in this script
          // returns the one it was sent.
          Set(m, "MsgSeqNum", r.context);
          Set(m, "SecurityID", 500123);
          Set(m, "Price88", 42000000);
          peer.Send(c, m);
          return;
        }
        case 10100: {
          if (refuseOrders) {
            peer.Send(c, ScriptedNarvPlus::ErrorReply(r.context, "Block deal price out of range", 16001));
            return;
          }
          HostMessage m = LaidOut(10101);
          Set(m, "MsgSeqNum", r.context);
          Set(m, "OrderID", 31);
          peer.Send(c, m);
          return;
        }
        // The header announces exactly one page, so a test should put one page in the list, with
        // sequence number 1 to match. The page follows without a context number; only the header
        // has one.
        case 10008: {
          HostMessage header = LaidOut(10009);
          Set(header, "MsgSeqNum", r.context);
          Set(header, "ApplEndSeqNum", 1);
          Set(header, "ApplTotalMessageCount", 1);
          Set(header, "ApplPageCount", 1);
          peer.Send(c, header);
          for (const HostMessage& page : limitsPages) peer.Send(c, page);
          return;
        }
        // Log-on messages end up here too; the script adds nothing to what the peer does with them
        // by itself.
        default:
          return;
      }
    };
    Connect();
    EXPECT_FALSE(Logon('E', 101).empty());
    // Reading the rate here means that the first frame a test reads belongs to its own request.
    EXPECT_TRUE(NextFrame().has_value());  // the order rate
  }
};

// Follows one request both ways. The word at +8 of the request returns at +12 of the answer, one
// word further on because frames start with channel and length.
TEST(NarvPlusNotices, MarketPictureRequestIsLaidOutAndAnswered) {
  NoticesFixture t;
  std::vector<uint8_t> request = gaqdtest::Body(2111, 16);
  gaqdtest::PutI32(request, 4, 1);
  gaqdtest::PutI32(request, 8, 0x50007);
  gaqdtest::PutI32(request, 12, 500123);
  ASSERT_TRUE(t.zelm.SendFrame(12, request));
  const auto answer = t.NextFrame();
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->size(), 284u);
  EXPECT_EQ(WordAt(*answer, 0), 12);
  EXPECT_EQ(WordAt(*answer, 8), 2111);
  EXPECT_EQ(WordAt(*answer, 12), 0x50007);
  EXPECT_EQ(Half(*answer, 16), 0);
  EXPECT_EQ(WordAt(*answer, 20), 500123);
  EXPECT_EQ(WordAt(*answer, 24), 42);
  ASSERT_EQ(t.peer.Count(10046), 1u);
  // The peer keeps everything it received, the log-on included, so the loop picks out the one
  // 10046.
  for (const ScriptedNarvPlus::Received& r : t.peer.received) {
    if (r.id != 10046) continue;
    EXPECT_EQ(r.bytes.size(), 40u);
    EXPECT_EQ(protocol::LoadLe64(r.bytes.data() + 24), 500123u);
  }
}

// Code 1072 goes out as side 2. The host message is decoded with the codec, so the checks go by
// field name and not by offset.
TEST(NarvPlusNotices, BlockDealGoesWithItsOwnFields) {
  NoticesFixture t;
  std::vector<uint8_t> deal = gaqdtest::Body(1072, 64);
  gaqdtest::PutI32(deal, 4, 500123);
  gaqdtest::PutI32(deal, 8, 0x10003);
  gaqdtest::PutI32(deal, 12, 5000);
  gaqdtest::PutI32(deal, 16, 5000);
  gaqdtest::PutI32(deal, 20, 2500);
  std::memcpy(deal.data() + 32, "CLIENT7", 7);
  ASSERT_TRUE(t.zelm.SendFrame(13, deal));
  // SendFrame() only writes to the socket. The gateway and the peer run on this thread, so nothing
  // reaches the host until Pump() turns them.
  ASSERT_TRUE(t.Pump([&] { return t.peer.Count(10100) == 1; }));
  for (const ScriptedNarvPlus::Received& r : t.peer.received) {
    if (r.id != 10100) continue;
    HostMessageValues v;
    std::string error;
    ASSERT_TRUE(HostMessageCodec::Decode(r.bytes, v, error)) << error;
    EXPECT_EQ(v.fields.Number("SecurityID"), 500123);
    EXPECT_EQ(v.fields.Number("OrderQty"), 5000);
    // Prices are scaled up by the factor the notices divide by. The LL matters: 2500 * 1000000 is
    // 2500000000, which doesn't fit a 32-bit int.
    EXPECT_EQ(v.fields.Number("Price"), 2500LL * 1000000);
    EXPECT_EQ(v.fields.Number("Side"), 2);
    EXPECT_EQ(v.fields.Number("OrdType"), 6);
    EXPECT_EQ(v.fields.Number("MessageTag"), 0x10003);
    EXPECT_EQ(v.fields.Text("PartyIDClientID"), "CLIENT7");
  }
  // Its answer is the 64-byte family's: its own code and word back, the host's order id.
  const auto answer = t.NextFrame();
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->size(), 74u);
  EXPECT_EQ(WordAt(*answer, 0), 13);
  EXPECT_EQ(WordAt(*answer, 4), 66);
  EXPECT_EQ(WordAt(*answer, 8), 1072);
  EXPECT_EQ(WordAt(*answer, 12), 0x10003);
  EXPECT_EQ(Half(*answer, 16), 0);
  EXPECT_EQ(Long(*answer, 20), 31);
  EXPECT_EQ(TextAt(*answer, 34, 40), "Order Added Successfully");
  // The answer found the deal's request: its pending entry was kept, and freed by the answer.
  const PendingEntry& entry = t.slot().pendingEq[size_t(t.slot().nextPendingEq)];
  ASSERT_TRUE(t.Pump([&] { return entry.key == 0; }));
  // Freeing an entry clears its key and leaves these words behind, so the key alone tells whether
  // an entry is in use.
  EXPECT_EQ(entry.code, 1072);
  EXPECT_EQ(entry.orderWord, 0x10003);
  EXPECT_EQ(entry.secondWord, 5000);
}

// A refusal has the same 74-byte form as an acceptance and still returns the request's code and
// word. Only the status at +16 becomes 1, and the host's text takes the place of the success text.
TEST(NarvPlusNotices, ARefusedBlockDealIsAnsweredInItsOwnForm) {
  NoticesFixture t;
  t.refuseOrders = true;
  std::vector<uint8_t> deal = gaqdtest::Body(1071, 64);
  gaqdtest::PutI32(deal, 4, 500123);
  gaqdtest::PutI32(deal, 8, 0x10004);
  ASSERT_TRUE(t.zelm.SendFrame(15, deal));
  const auto answer = t.NextFrame();
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->size(), 74u);
  EXPECT_EQ(WordAt(*answer, 0), 15);
  EXPECT_EQ(WordAt(*answer, 8), 1071);
  EXPECT_EQ(WordAt(*answer, 12), 0x10004);
  EXPECT_EQ(Half(*answer, 16), 1);
  EXPECT_EQ(TextAt(*answer, 34, 40), "Block deal price out of range");
}

// One page is the whole download here, so the trader and group answers must already carry the
// final text. The group frame is the 62-byte head plus one 20-byte entry, 82 in all.
TEST(NarvPlusNotices, LimitsDownloadsEndWithTheirLastPage) {
  struct Case {
    const char* name;
    int32_t code;
    uint16_t page;
    int32_t answered;
    size_t size;
  };
  for (const Case& c : {Case{"trader", 22002, 10050, 22002, 110}, Case{"group", 22012, 10051, 22012, 82},
                        Case{"scrip", 22005, 10052, 22005, 44}}) {
    NoticesFixture t;
    HostMessage page = LaidOut(c.page, c.page == 10050 ? 0 : 1);
    // Marks the page as part of a download. Order messages without this mark are treated as
    // unsolicited notices, as the next test shows for the 10116.
    Set(page, "ApplResendFlag", 1);
    Set(page, "ApplSeqNum", 1);
    if (c.page == 10051) Set(page, "NoGroups", 1);
    if (c.page == 10052) Set(page, "NoEntries", 2);  // a count the message does not hold: refused
    t.limitsPages.push_back(page);
    std::vector<uint8_t> request = gaqdtest::Body(c.code, c.code == 22002 ? 8 : 12);
    gaqdtest::PutI32(request, 4, 601);
    ASSERT_TRUE(t.zelm.SendFrame(14, request)) << c.name;
    // The scrip page claims two entries but was laid out with one. The link drops it and logs an
    // event, where the group builder earlier cuts the count to what is there.
    if (c.page == 10052) {
      const auto status = t.NextFrame();  // "Query Registered. Plz Wait"
      ASSERT_TRUE(status.has_value()) << c.name;
      EXPECT_EQ(WordAt(*status, 8), 22005);
      ASSERT_TRUE(t.Pump([&] { return t.HasEvent("Scrip limits count beyond the message"); })) << c.name;
      continue;
    }
    const auto answer = t.NextFrame();
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(WordAt(*answer, 0), 14) << c.name;
    EXPECT_EQ(WordAt(*answer, 8), c.answered) << c.name;
    EXPECT_EQ(answer->size(), c.size) << c.name;
    EXPECT_EQ(TextAt(*answer, 18, 40), "Download Successful") << c.name;
  }
}

// None of these messages is given a context number, so the gateway has to choose the notice from
// message id and status alone. Two of the cases produce a pair of notices, and their order is
// checked.
TEST(NarvPlusNotices, OrderEventsWithoutARequestBecomeTheirNotices) {
  struct Case {
    const char* name;
    uint16_t id;
    int16_t status;
    std::vector<int32_t> codes;  // what the workstation gets, in order
  };
  const std::vector<Case> cases = {
      {"returned by the host", 10117, 235, {1856}},
      {"changed by the host", 10117, 237, {3233}},
      {"risk reduction, market to limit", 10117, 220, {1920, 1530}},
      {"stop-loss triggered", 10117, 172, {2507}},
      {"IOC remainder", 10117, 105, {1531}},
      {"deleted, returned", 10112, 103, {1853}},
      {"deleted by the host", 10112, 231, {3233}},
      {"returned outside a download", 10116, 237, {3233}},
      {"a fill without a request, IOC remainder", 10104, 105, {1521, 1531}},
  };
  for (const Case& c : cases) {
    NoticesFixture t;
    HostMessage m = LaidOut(c.id, c.id == 10104 ? 1 : 0);
    // The 10104 keeps quantity and price in a repeating group, so it is laid out with one entry
    // and needs the count set as well.
    if (c.id == 10104) {
      Set(m, "ExecType", 5);
      Set(m, "NoFills", 1);
      Set(m, "FillQty", 7, 0);
      Set(m, "FillPx", 3000000, 0);
    }
    Set(m, "SecurityID", 500123);
    Set(m, "OrderID", 4444);
    Set(m, "MessageTag", 0x20001);
    // The 10116 has its status in a field of another name; the other ids use TransactionStatus.
    if (c.id == 10116) Set(m, "ReturnReason", c.status);
    else Set(m, "TransactionStatus", c.status);
    t.unsolicited = {m};
    std::vector<uint8_t> trigger = gaqdtest::Body(2111, 16);
    gaqdtest::PutI32(trigger, 4, 1);
    ASSERT_TRUE(t.zelm.SendFrame(12, trigger)) << c.name;
    for (int32_t code : c.codes) {
      const auto f = t.NextFrame();
      ASSERT_TRUE(f.has_value()) << c.name;
      EXPECT_EQ(WordAt(*f, 8), code) << c.name;
      EXPECT_EQ(WordAt(*f, 0), 0) << c.name;  // unsolicited
      if (code == 3233) {
        EXPECT_EQ(Long(*f, 48), 4444) << c.name;
      }
      if (code == 1853 || code == 1856) {
        EXPECT_EQ(WordAt(*f, 14), 500123) << c.name;
      }
      if (code == 2507) {
        EXPECT_EQ(WordAt(*f, 12), 500123) << c.name;
      }
      if (code == 1521) {
        // The fill price 3000000 becomes 3 with the six decimals taken off.
        EXPECT_EQ(WordAt(*f, 24), 3) << c.name;
        EXPECT_EQ(WordAt(*f, 28), 7) << c.name;
        EXPECT_EQ(f->at(58), 'L') << c.name;  // no request: a limit order's fill
      }
    }
    // A short silence shows that the list of codes is complete and that no notice was sent twice.
    // It also shows that the 2111 used as a trigger got no answer.
    EXPECT_FALSE(t.NextFrame(std::chrono::milliseconds(50)).has_value()) << c.name;
  }
}

// The host sends two orders and the workstation must get one, between a start frame and an end
// frame.
TEST(NarvPlusNotices, ReturnedOrdersDownloadSendsItsKindOfOrdersThenItsEnd) {
  NarvPlusGateway t;
  int requests = 0;
  t.peer.script = [&](ScriptedNarvPlus::Connection& c, const ScriptedNarvPlus::Received& r) {
    if (r.id != 10008) return;
    // Only the first 10008 gets orders. Any later one gets this error, and the download must still
    // close with its normal end frame.
    if (++requests > 1) {
      t.peer.Send(c, ScriptedNarvPlus::ErrorReply(
                         r.context, "message can not be routed since either serviceId or the session is closed"));
      return;
    }
    HostMessage header = LaidOut(10009);
    Set(header, "MsgSeqNum", r.context);
    Set(header, "ApplEndSeqNum", 2);
    Set(header, "ApplTotalMessageCount", 2);
    Set(header, "ApplPageCount", 2);
    t.peer.Send(c, header);
    for (int type : {2, 3}) {  // a limit order, and a stop-loss order the 1170 download does not take
      HostMessage page = LaidOut(10116);
      Set(page, "ApplResendFlag", 1);
      // The id is built from the type, 902 for the limit order and 903 for the stop-loss, so the
      // id in the frame tells which order was let through.
      Set(page, "OrderID", 900 + type);
      Set(page, "SecurityID", 500123);
      Set(page, "Price", 12000000);
      Set(page, "OrderQty", 25);
      Set(page, "OrdType", type);
      Set(page, "Side", 2);
      t.peer.Send(c, page);
    }
  };
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 101).empty());
  ASSERT_TRUE(t.NextFrame().has_value());  // the order rate
  std::vector<uint8_t> request = gaqdtest::Body(1170, 12);
  request[7] = 'E';
  gaqdtest::PutI32(request, 8, 601);
  ASSERT_TRUE(t.zelm.SendFrame(16, request));
  // At most six frames are read, so a missing end frame fails the count below instead of reading
  // on.
  const auto frames = t.FramesUntil(1520, 6);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(WordAt(frames[0], 8), 1170);  // the download's start
  EXPECT_EQ(WordAt(frames[0], 14), 601);
  ASSERT_EQ(frames[1].size(), 90u);
  EXPECT_EQ(WordAt(frames[1], 8), 1170);
  EXPECT_EQ(WordAt(frames[1], 16), 500123);
  EXPECT_EQ(Long(frames[1], 20), 902);
  EXPECT_EQ(WordAt(frames[1], 28), 12);
  EXPECT_EQ(WordAt(frames[1], 32), 25);
  // Order type 2 becomes the letter 'L' and side 2 becomes 'S'.
  EXPECT_EQ(frames[1][52], 'L');
  EXPECT_EQ(frames[1][53], 'S');
  EXPECT_EQ(WordAt(frames[2], 8), 1520);
  // The end frame counts the records passed on to the workstation and not the two the host
  // announced.
  EXPECT_EQ(WordAt(frames[2], 12), 1);  // the one record sent
  EXPECT_EQ(WordAt(frames[2], 16), 601);
}

}  // namespace

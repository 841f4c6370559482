// The auction link: the text lines the workstation's auction requests become
// (and the ones refused before they reach the host), and the host's
// delimited answers turned into the workstation's auction messages.
#include <gtest/gtest.h>

#include <cstring>

#include "gaqd/hosts/auction_link.h"
#include "gaqd/hosts/narvplus_links.h"
#include "gaqd_test_support.h"

namespace {

using namespace gaqdtest;

// Slot 1 logged on (trader 101 of member 1001) with its auction link in
// memory: lines the gateway sends to the host are collected in `lines`.
class AuctionFixture {
 public:
  // The gateway owns the host links, so the plain pointer is taken before the move and is good for
  // as long as the gateway keeps them. The hook holds this fixture's address, which means a
  // fixture must not be copied or moved.
  AuctionFixture() : link(false) {
    auto owned = std::make_unique<NarvPlusHostLinks>();
    hosts = owned.get();
    link.gateway.hosts = std::move(owned);
    TraderSlot& s = slot();
    // Without a finished log-on, RouteFrame would refuse each auction code before the auction link
    // saw it.
    s.Logged = 2;
    s.traderId = 101;
    s.memberId = 1001;
    s.terminalId = 11;
    s.mapLink.sendHook = [this](std::span<const uint8_t> m) {
      lines.emplace_back(m.begin(), m.end());
      return 0;
    };
  }
  TraderSlot& slot() { return link.slot(); }
  AuctionLink& auction() { return hosts->Auction(); }

  // Logged on to the auction host with message number 42.
  void LoggedOnToAuction() {
    // Sets the outcome of a log-on directly, without the exchange. The number 42 shows up as
    // 00000042 in the expected lines.
    slot().auctionConnected = 1;
    slot().auctionMsgNo = 42;
  }
  // An auction request as the workstation sends it, on `channel`.
  void Request(int32_t channel, const std::vector<uint8_t>& body) {
    // Dropping earlier messages first lets a test read the replies to this request from index 0.
    link.sent.clear();
    link.Send(Frame(channel, body));
  }
  void Host(std::string_view text) { auction().ReceiveBytes(slot(), text); }

  LinkFixture link;
  NarvPlusHostLinks* hosts = nullptr;
  std::vector<std::string> lines;
};

// Builds the 49-byte body that 10001 and 10002 share: five words from offset 4, then two 12-byte
// text fields at 24 and 36. Longer texts are cut to 12 and get no terminator, so "ABCDEFGHIJKLM"
// puts A to L in the body, of which the expected line shows only the first eleven.
std::vector<uint8_t> Offer(int32_t code, const char* clientId, const char* notice) {
  std::vector<uint8_t> b = Body(code, 49);
  PutI32(b, 4, 7001);
  PutI32(b, 8, 55);
  PutI32(b, 12, 100);
  PutI32(b, 16, 2500);
  PutI32(b, 20, 9);
  std::memcpy(b.data() + 24, clientId, std::min<size_t>(12, std::strlen(clientId)));
  std::memcpy(b.data() + 36, notice, std::min<size_t>(12, std::strlen(notice)));
  return b;
}

// Sends each body through the full workstation path and checks either the exact line for the host
// or the exact refusal, together with the counters and the pending entry. A refused request must
// still be counted and must give its entry back.
TEST(GaqdAuctionRequest, EachRequestBecomesOneLineOrItsRefusal) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    std::string line;   // empty: refused, nothing sent
    int32_t replyCode;  // the refusal's code (0: no reply)
    int16_t error;      // the refusal's error (at 16 of the 108-byte reply, 12 of the 18-byte 10008 answer)
    int orderReq, queryReq;
  };
  std::vector<uint8_t> picture = Body(2222, 16);
  PutI16(picture, 4, 3);
  PutI16(picture, 6, 4);
  PutI32(picture, 8, 500112);
  PutI32(picture, 12, 77);
  std::vector<uint8_t> cancel = Body(10003, 27);
  PutI32(cancel, 4, 1), PutI32(cancel, 8, 2), PutI32(cancel, 12, 3);
  std::memcpy(cancel.data() + 16, "N12345", 6);
  std::vector<uint8_t> cancelBad = cancel;
  // The text starts at offset 16, so this makes "N1|345", a delimiter inside a field.
  cancelBad[18] = '|';
  std::vector<uint8_t> pending = Body(10008, 21);
  PutI32(pending, 4, 8), PutI16(pending, 8, 2);
  std::memcpy(pending.data() + 10, "N77", 3);
  std::vector<uint8_t> pendingBad = pending;
  // Here the text starts at offset 10, which gives "N~7".
  pendingBad[11] = '~';
  std::vector<uint8_t> cancelNewline = cancel;
  cancelNewline[18] = '\n';
  std::vector<uint8_t> pendingEscape = pending;
  pendingEscape[11] = 0x1b;
  std::vector<uint8_t> master = Body(10011, 8);
  PutI32(master, 4, 5);
  std::vector<uint8_t> trades = Body(10020, 8);
  PutI32(trades, 4, 6);
  const std::vector<Case> cases = {
      {"market picture", picture, "2222|3|4|500112|77|00000042|1\n", 0, 0, 0, 1},
      {"add: empty fifth field", Offer(10001, "CLIENT1", "N100"), "10001|7001|55|100|2500||CLIENT1|N100|C|00000042|1\n",
       0, 0, 1, 0},
      {"modify", Offer(10002, "CLIENT1", "N100"), "10002|7001|55|100|2500|9|CLIENT1|N100|C|00000042|1\n", 0, 0, 1, 0},
      {"eleven characters taken whole", Offer(10001, "ABCDEFGHIJKLM", "N100"),
       "10001|7001|55|100|2500||ABCDEFGHIJK|N100|C|00000042|1\n", 0, 0, 1, 0},
      {"'~' in the client id", Offer(10001, "CL~1", "N100"), "", 10001, 889, 1, 0},
      {"'|' in the notice number", Offer(10002, "CLIENT1", "N|1"), "", 10002, 536, 1, 0},
      {"a newline in the client id", Offer(10001, "CL\n10000|9", "N100"), "", 10001, 889, 1, 0},
      {"a carriage return in the client id", Offer(10002, "CL\r1", "N100"), "", 10002, 889, 1, 0},
      {"a tab in the notice number", Offer(10001, "CLIENT1", "N\t1"), "", 10001, 536, 1, 0},
      {"a delete in the notice number", Offer(10002, "CLIENT1", "N\x7f" "1"), "", 10002, 536, 1, 0},
      {"a control character past eleven is not read", Offer(10001, "ABCDEFGHIJK\n", "N100"),
       "10001|7001|55|100|2500||ABCDEFGHIJK|N100|C|00000042|1\n", 0, 0, 1, 0},
      {"cancel", cancel, "10003|1|2|3|N12345|00000042|1\n", 0, 0, 1, 0},
      {"cancel with '|'", cancelBad, "", 10003, 536, 1, 0},
      {"pending offers", pending, "10008|8|2|N77|00000042|1\n", 0, 0, 0, 1},
      {"pending offers with '~'", pendingBad, "", 10008, 536, 0, 1},
      {"cancel with a newline", cancelNewline, "", 10003, 536, 1, 0},
      {"pending offers with an escape", pendingEscape, "", 10008, 536, 0, 1},
      {"scrip master", master, "10011|5|00000042|1\n", 0, 0, 0, 1},
      {"trades count nothing", trades, "10020|6|00000042|1\n", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case restarts the sequence, so the request's key is 1 every time and
    // the counters start at 0.
    AuctionFixture f;
    f.LoggedOnToAuction();
    f.Request(9, c.body);
    EXPECT_EQ(f.slot().OrderReq, c.orderReq);
    EXPECT_EQ(f.slot().QueryReq, c.queryReq);
    if (!c.line.empty()) {
      ASSERT_EQ(f.lines.size(), 1u);
      EXPECT_EQ(f.lines[0], c.line);
      EXPECT_TRUE(f.link.sent.empty());
      EXPECT_EQ(f.slot().FindPendingEntry(1, true), 1);  // waits for the host's answer
      continue;
    }
    EXPECT_TRUE(f.lines.empty());
    ASSERT_EQ(f.link.sent.size(), 1u);
    const std::vector<uint8_t>& reply = f.link.sent[0];
    EXPECT_EQ(WordAt(reply, 0), 9);
    EXPECT_EQ(WordAt(reply, 8), c.replyCode);
    if (c.replyCode == 10008) {
      ASSERT_EQ(reply.size(), 18u);
      EXPECT_EQ(Half(reply, 12), c.error);
      // The 8 is the word put at offset 4 of the request, handed back in the refusal.
      EXPECT_EQ(WordAt(reply, 14), 8);
    } else {
      ASSERT_EQ(reply.size(), 108u);
      // 108 bytes are an 8-byte header and a body of 100.
      EXPECT_EQ(WordAt(reply, 4), 100);
      EXPECT_EQ(Half(reply, 16), c.error);
      EXPECT_EQ(TextAt(reply, 28, 80), c.error == 889 ? "Invalid character in Client ID" : "Invalid Notice Number");
      // A refused order counts as answered, so the request and reply counters stay in step.
      EXPECT_EQ(f.slot().OrderRep, 1);
    }
    EXPECT_EQ(f.slot().FindPendingEntry(1, true), -1);  // the pending entry is free again
  }
}

// Starts from a finished connect rather than a 10018 request, so the saved request in
// auctionBufs[0] has to be supplied by hand. The log-on answer takes its channel, 6, and the word
// 321 from that copy.
TEST(GaqdAuctionRequest, TheConnectSendsTheLogOnLineAndItsAnswerLogsOn) {
  AuctionFixture f;
  std::vector<uint8_t> connect = Body(10018, 16);
  PutI32(connect, 4, 321);
  f.slot().auctionBufs[0] = Frame(6, connect);
  f.auction().OnConnect(f.slot(), 0);
  ASSERT_EQ(f.lines.size(), 1u);
  // The line carries trader 101 and member 1001 from the fixture.
  EXPECT_EQ(f.lines[0], "10000|101||1001|1.01|1\n");
  EXPECT_EQ(f.slot().auctionConnecting, 0);

  f.link.sent.clear();
  f.Host("10000|0||00000077|5|1~");  // the answer without its end waits
  EXPECT_TRUE(f.link.sent.empty());
  f.Host("&");
  ASSERT_EQ(f.link.sent.size(), 1u);
  const std::vector<uint8_t>& reply = f.link.sent[0];
  ASSERT_EQ(reply.size(), 60u);
  EXPECT_EQ(WordAt(reply, 0), 6);
  EXPECT_EQ(WordAt(reply, 8), 10018);
  EXPECT_EQ(WordAt(reply, 12), 321);
  EXPECT_EQ(Half(reply, 16), 0);
  // Taken from the fifth field of the host's answer; the fourth, 00000077, becomes the message
  // number checked below.
  EXPECT_EQ(Half(reply, 18), 5);
  EXPECT_EQ(TextAt(reply, 20, 40), "Auction Login Successful");
  EXPECT_EQ(f.slot().auctionConnected, 1);
  EXPECT_EQ(f.slot().auctionMsgNo, 77);
  EXPECT_EQ(f.slot().FindPendingEntry(1, true), -1);
}

// One 10011 record of the host: record number n of `total`, key `key`.
std::string MasterRecord(int n, int total, int key) {
  // Fields 7 to 14 hold the record number times 100 plus the field number, so a misplaced value
  // shows where it came from: field 7 of record 15 is 1507. The key is the last field.
  std::string r = "10011|" + std::to_string(total) + "|900|3|4|AUCT|Y";
  for (int i = 7; i <= 14; ++i) r += "|" + std::to_string(n * 100 + i);
  r += "|15|SYM" + std::to_string(n) + "|NAME" + std::to_string(n) + "|E|" + std::to_string(key);
  return r;
}

// A long download must give the same pages however the stream is cut. The 30 records make pages of
// 14, 14 and 2, framed by the answer to the query and an end message.
TEST(GaqdReceiveFromAuction, ThirtyMasterRecordsInPiecesArriveAsThreePagesAndTheirEnd) {
  AuctionFixture f;
  f.LoggedOnToAuction();
  std::vector<uint8_t> master = Body(10011, 8);
  PutI32(master, 4, 5);
  f.Request(4, master);
  std::string text;
  for (int n = 1; n <= 30; ++n) {
    text += MasterRecord(n, 30, 1) + "~";
    // The host marks a page end after records 14 and 28. The last two records have no such mark
    // and are closed by the end of the unit.
    if (n == 14 || n == 28) text += "*~";
  }
  text += "&";
  // Cut across records, fields and the page ends.
  f.link.sent.clear();
  // Pieces of 97 bytes do not line up with the records, so fields, delimiters and page marks are
  // split at shifting places. The last piece is simply shorter.
  for (size_t at = 0; at < text.size(); at += 97) f.Host(std::string_view(text).substr(at, 97));
  ASSERT_EQ(f.link.sent.size(), 5u);
  const auto& answer = f.link.sent[0];
  ASSERT_EQ(answer.size(), 58u);
  EXPECT_EQ(WordAt(answer, 0), 4);
  EXPECT_EQ(WordAt(answer, 8), 10011);
  EXPECT_EQ(TextAt(answer, 18, 40), "Query Registered Successfully");
  // A header of 8, a page head of 28 and 60 for each record: 876, 876 and 156 bytes.
  const size_t pages[] = {8 + 28 + 14 * 60, 8 + 28 + 14 * 60, 8 + 28 + 2 * 60};
  for (int p = 0; p < 3; ++p) {
    const auto& page = f.link.sent[size_t(1 + p)];
    ASSERT_EQ(page.size(), pages[p]) << "page " << p;
    // The pages go out on channel 0, while the answer to the query used the request's channel 4.
    EXPECT_EQ(WordAt(page, 0), 0);
    EXPECT_EQ(WordAt(page, 4), int32_t(pages[p] - 8));
    EXPECT_EQ(WordAt(page, 8), 10011);
    EXPECT_EQ(WordAt(page, 16), 900);
    EXPECT_EQ(TextAt(page, 24, 11), "AUCT");
    // The pages start at records 1, 15 and 29, so the word checked next is 107, 1507 and 2907.
    const int first = p * 14 + 1;
    EXPECT_EQ(WordAt(page, 36), first * 100 + 7);  // the first record's f7
    EXPECT_EQ(TextAt(page, 36 + 34, 12), "SYM" + std::to_string(first));
  }
  const auto& end = f.link.sent[4];
  ASSERT_EQ(end.size(), 32u);
  EXPECT_EQ(WordAt(end, 8), 10012);
  EXPECT_EQ(WordAt(end, 12), 1001);
  EXPECT_EQ(WordAt(end, 16), 101);
  EXPECT_EQ(WordAt(end, 24), 30);
  EXPECT_EQ(WordAt(end, 28), 900);
  // The running count is back at 0, so a following download starts afresh.
  EXPECT_EQ(f.slot().auctionRecordCount[0], 0);
}

// Replies are matched by the key in their last field and not by arrival order: with seven requests
// waiting, the answers for keys 7 and 5 come in one unit.
TEST(GaqdReceiveFromAuction, RepliesFindTheirRequestsAndStoreValuesLess108) {
  AuctionFixture f;
  f.LoggedOnToAuction();
  // Channels 20 to 26 go with keys 1 to 7, so a reply's channel is its key plus 19.
  for (int i = 0; i < 7; ++i) f.Request(20 + i, Offer(10001, "CLIENT1", "N1"));  // keys 1 to 7
  f.link.sent.clear();
  f.Host("10001|55|3|1000|7|8|110|9|10|11|Offer Accepted|7~2222|0|x|y|z|5~&");
  ASSERT_EQ(f.link.sent.size(), 2u);
  const auto& offer = f.link.sent[0];
  ASSERT_EQ(offer.size(), 108u);
  EXPECT_EQ(WordAt(offer, 0), 26);  // the channel of the request of key 7
  EXPECT_EQ(WordAt(offer, 8), 10001);
  EXPECT_EQ(WordAt(offer, 12), 55);
  EXPECT_EQ(Half(offer, 16), 3);
  EXPECT_EQ(WordAt(offer, 18), 1000);
  EXPECT_EQ(offer[22], 7);
  EXPECT_EQ(offer[24], 2);  // 110 - 108
  EXPECT_EQ(TextAt(offer, 28, 80), "Offer Accepted");
  EXPECT_EQ(f.slot().FindPendingEntry(7, true), -1);
  // Entry 6, next to the one just freed, must still be waiting.
  EXPECT_EQ(f.slot().FindPendingEntry(6, true), 6);
  const auto& failed = f.link.sent[1];
  ASSERT_EQ(failed.size(), 148u);
  EXPECT_EQ(WordAt(failed, 0), 24);  // key 5
  EXPECT_EQ(WordAt(failed, 8), 2222);
  // A 0 in the host's second field comes out as 1 here, with the failure text below.
  EXPECT_EQ(Half(failed, 12), 1);
  EXPECT_EQ(Half(failed, 14), 0);
  EXPECT_EQ(TextAt(failed, 16, 40), "Query Failed");
}

// Malformed host text must cost no more than itself: a short record is dropped alone, an endless
// unit is dropped whole, and a good reply afterwards still gets through.
TEST(GaqdReceiveFromAuction, BadUnitsAreDroppedNeverOverrun) {
  AuctionFixture f;
  f.LoggedOnToAuction();
  // Short records are dropped and counted; the rest of the unit goes on.
  f.Host("10001|1|2~2222|1|3~10521|1~90000|Market opens~&");
  // Three of the four records are short and counted. The 90000 record is not counted as dropped,
  // yet it sends nothing to the workstation either.
  EXPECT_TRUE(f.link.sent.empty());
  EXPECT_EQ(f.auction().StateOf(f.slot()).droppedRecords, 3);
  // A unit that fills the buffer without an end is dropped whole.
  const std::string flood(AuctionLink::kReceiveBuffer + 500, 'x');
  f.Host(flood);
  EXPECT_EQ(f.auction().StateOf(f.slot()).droppedUnits, 1);
  EXPECT_LT(f.auction().StateOf(f.slot()).held.size(), AuctionLink::kReceiveBuffer);
  // The link still works after it.
  f.Request(3, Offer(10001, "C1", "N1"));
  f.link.sent.clear();
  // Any tail of the flood still held would stand in front of the next unit and spoil its first
  // record.
  f.auction().StateOf(f.slot()).held.clear();
  // A full 10001 record whose key 1 belongs to the request just made, the first of this fixture.
  f.Host("10001|1|0|0|0|0|108|0|0|0|ok|1~&");
  ASSERT_EQ(f.link.sent.size(), 1u);
  EXPECT_EQ(WordAt(f.link.sent[0], 0), 3);
}

}  // namespace

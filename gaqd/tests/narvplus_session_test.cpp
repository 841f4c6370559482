// A logged-on NARVPlus session: a paged trade download and its end, the
// password reset, heartbeats, a message the buffer cannot hold, and the
// links dropping with what the workstation is told.
#include <gtest/gtest.h>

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

// Builds one 10500 trade message marked with ApplResendFlag 1, as the download tests send it after
// a header. Only the trade id varies, so a record in a reply can be traced back to the message it
// came from; price and quantity stay fixed.
HostMessage DownloadTrade(int32_t tradeId) {
  HostMessage m = LaidOut(10500);
  Set(m, "ApplResendFlag", 1);
  Set(m, "SecurityID", 500123);
  Set(m, "LastPx", 2000000);
  Set(m, "LastQty", 3);
  Set(m, "TradeID", tradeId);
  return m;
}

// The script plays the host's side of the paging and the test then reads what the workstation is
// sent. Frames carry an 8-byte head before the body, so a body word at offset 0 is read at frame
// offset 8.
TEST(NarvPlusSession, PagedTradeDownloadEndsWithItsRunningTotal) {
  NarvPlusGateway t;
  int requests = 0;
  t.peer.script = [&](ScriptedNarvPlus::Connection& c, const ScriptedNarvPlus::Received& r) {
    if (r.id != 10008) return;
    // The counter decides the reply: requests 1 and 2 each get a header and one trade (ids 101 and
    // 102), and request 3 falls through to the refusal.
    if (++requests <= 2) {
      // Two blocks of one page each, a trade per page.
      HostMessage header = LaidOut(10009);
      // The header returns the request's own context, so the answer belongs to the request that
      // asked for it. It must go out before the trade it announces.
      Set(header, "MsgSeqNum", r.context);
      Set(header, "ApplEndSeqNum", 2);
      Set(header, "ApplTotalMessageCount", 2);
      Set(header, "ApplPageCount", 1);
      t.peer.Send(c, header);
      t.peer.Send(c, DownloadTrade(100 + requests));
      return;
    }
    // The closing request: the equity host ends the stream by refusing it.
    t.peer.Send(c, ScriptedNarvPlus::ErrorReply(
                       r.context, "message can not be routed since either serviceId or the session is closed"));
  };
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 101).empty());
  // This frame follows the log-on unasked. It has to be read here, or it would be taken for the
  // first frame of the download below.
  ASSERT_TRUE(t.NextFrame().has_value());  // the order rate

  std::vector<uint8_t> request = gaqdtest::Body(1095, 12);
  request[7] = 'E';
  // An arbitrary value that occurs nowhere else in the exchange, so finding it in the start and
  // end frames proves it was carried over from this request.
  gaqdtest::PutI32(request, 8, 4711);
  ASSERT_TRUE(t.zelm.SendFrame(9, request));
  const auto frames = t.FramesUntil(1520, 10);
  // One start, two trades and one end. The size is asserted, not just expected, because the lines
  // below index up to frames[3].
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(WordAt(frames[0], 0), 9);  // the download's start, on its channel
  EXPECT_EQ(WordAt(frames[0], 8), 1095);
  EXPECT_EQ(frames[0].size(), 18u);
  EXPECT_EQ(WordAt(frames[0], 14), 4711);  // the request's segment word, where the workstation reads it
  EXPECT_EQ(Half(frames[0], 12), 0);
  for (int i : {1, 2}) {
    EXPECT_EQ(WordAt(frames[size_t(i)], 8), 1095) << i;  // the trades come as download records
    EXPECT_EQ(WordAt(frames[size_t(i)], 20), 100 + i) << i;
    EXPECT_EQ(WordAt(frames[size_t(i)], 32), 0) << i;
  }
  const std::vector<uint8_t>& end = frames[3];
  EXPECT_EQ(end.size(), 20u);
  EXPECT_EQ(WordAt(end, 12), 2);     // the running total
  EXPECT_EQ(WordAt(end, 16), 4711);  // the request's word
  // Two requests brought a block and the third was refused; the refusal must not lead to a fourth.
  EXPECT_EQ(t.peer.Count(10008), 3u);
  // The end frame reported 2, yet the slot is already back at its resting values, so a later
  // download on this slot starts counting from zero.
  EXPECT_EQ(t.slot().downloadLastSeq, -2);
  EXPECT_EQ(t.slot().downloadTradeCount, 0);
  // The not-routed text of the equity host is no event.
  for (size_t i = 0; i < t.g.events.Count(); ++i) {
    EXPECT_EQ(t.g.events.Record(i).description.find("message can not be routed"), std::string::npos);
  }
}

// The administrator's download asks segment after segment (50004 with its
// sub-kind); each end (50005) counts the trades of its own request only.
TEST(NarvPlusSession, EachAdminTradeDownloadEndsWithItsOwnCount) {
  NarvPlusGateway t;
  int blocks = 0;
  t.peer.script = [&](ScriptedNarvPlus::Connection& c, const ScriptedNarvPlus::Received& r) {
    // Here the script also answers the session query with a single session. The last argument of
    // Set picks the entry within the repeated group, here entry 0.
    if (r.id == 10035) {
      HostMessage sessions = LaidOut(10036, 1);
      Set(sessions, "MsgSeqNum", r.context);
      Set(sessions, "NoSessions", 1);
      Set(sessions, "SessionID", 7, 0);
      Set(sessions, "SessionSubMode", 1, 0);
      t.peer.Send(c, sessions);
      return;
    }
    if (r.id != 10008) return;
    // The counter runs on across both downloads: requests 1 and 2 belong to the first, 3 and 4 to
    // the second. The odd ones therefore bring trades (210 and 211, then 230) and the even ones
    // are refused.
    ++blocks;
    if (blocks == 1 || blocks == 3) {
      // Each request's one block: two trades for the first, one for the second.
      const int trades = blocks == 1 ? 2 : 1;
      HostMessage header = LaidOut(10009);
      Set(header, "MsgSeqNum", r.context);
      Set(header, "ApplEndSeqNum", trades);
      Set(header, "ApplTotalMessageCount", trades);
      Set(header, "ApplPageCount", trades);
      t.peer.Send(c, header);
      for (int i = 0; i < trades; ++i) t.peer.Send(c, DownloadTrade(200 + 10 * blocks + i));
      return;
    }
    // The request after a block finds the stream closed.
    t.peer.Send(c, ScriptedNarvPlus::ErrorReply(
                       r.context, "message can not be routed since either serviceId or the session is closed"));
  };
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 200).empty());
  ASSERT_TRUE(t.NextFrame().has_value());  // the order rate

  struct Step {
    int32_t subKind;
    int32_t trades;  // the trade records before the end
  };
  // Both steps share one gateway and one connection on purpose. A count left over from the first
  // would make the second end with 3 instead of 1.
  for (const Step& step : {Step{601, 2}, Step{605, 1}}) {
    SCOPED_TRACE(step.subKind);
    std::vector<uint8_t> request = gaqdtest::Body(50004, 11);
    gaqdtest::PutI32(request, 4, step.subKind);
    ASSERT_TRUE(t.zelm.SendFrame(9, request));
    const auto frames = t.FramesUntil(50005, 10);
    ASSERT_FALSE(frames.empty());
    const std::vector<uint8_t>& end = frames.back();
    ASSERT_EQ(WordAt(end, 8), 50005);
    int32_t records = 0;
    // The comparison adds 0 or 1 for each frame. The size test leaves out short frames that carry
    // the same code without a trade in them.
    for (const std::vector<uint8_t>& f : frames) records += WordAt(f, 8) == 50004 && f.size() > 60;
    EXPECT_EQ(records, step.trades);
    EXPECT_EQ(WordAt(end, 12), step.trades);     // the end's count: this request's trades
    EXPECT_EQ(WordAt(end, 16), step.subKind);  // and its sub-kind
  }
}

// Follows the reset from the workstation to the host and back, then searches the files on disk.
// The script keeps the raw host message because its fields are checked only after the reply has
// arrived.
TEST(NarvPlusSession, PasswordResetGoesWithTheResetWordAndNeverReachesTheLogs) {
  NarvPlusGateway t;
  HostMessage reset;
  t.peer.script = [&](ScriptedNarvPlus::Connection& c, const ScriptedNarvPlus::Received& r) {
    if (r.id != 10044) return;
    reset = r.bytes;
    HostMessage answer = LaidOut(10045);
    Set(answer, "MsgSeqNum", r.context);
    t.peer.Send(c, answer);
  };
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 101).empty());
  ASSERT_TRUE(t.NextFrame().has_value());

  std::vector<uint8_t> request = gaqdtest::Body(1135, 23);
  // The target is 105 although 101 is logged on. The host message must name the target, so both of
  // its id words are 1001 * 100000 + 105 = 100100105.
  gaqdtest::PutI32(request, 4, 105);
  std::memcpy(request.data() + 8, "NewWord#12", 10);
  ASSERT_TRUE(t.zelm.SendFrame(11, request));
  const auto reply = t.NextFrame();
  ASSERT_TRUE(reply.has_value());
  // If the script never saw a 10044 the buffer is still empty, so the size is asserted before the
  // reads at fixed offsets.
  ASSERT_EQ(reset.size(), 96u);
  EXPECT_EQ(WordAt(reset, 24), 1001 * 100000 + 105);
  EXPECT_EQ(WordAt(reset, 28), 1001 * 100000 + 105);
  // The request holds only the new word, so the gateway has to put this one in by itself.
  EXPECT_EQ(TextAt(reset, 32, 10), "PriorWord");
  EXPECT_EQ(TextAt(reset, 64, 11), "NewWord#12");
  EXPECT_EQ(WordAt(*reply, 0), 11);
  EXPECT_EQ(WordAt(*reply, 8), 1135);
  EXPECT_EQ(Half(*reply, 12), 0);
  EXPECT_EQ(TextAt(*reply, 14, 40), " NARVPlus Password Updated Successfuly");
  EXPECT_TRUE(t.HasEvent("Received Password Change Response"));

  // Closing the logs first puts everything buffered on disk; otherwise the search could miss text
  // not yet written.
  t.g.logs.CloseLogFiles();
  size_t logged = 0;
  // The search covers the whole installation, so a password in a file outside LogFiles fails too.
  // Only bytes under LogFiles are summed: with nothing logged, the search would pass without
  // proving anything.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(t.install.Root())) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().string().find("LogFiles") != std::string::npos) logged += entry.file_size();
    const std::string contents = t.install.Read(std::filesystem::relative(entry.path(), t.install.Root()).string());
    EXPECT_EQ(contents.find("PriorWord"), std::string::npos) << entry.path();
    EXPECT_EQ(contents.find("NewWord#12"), std::string::npos) << entry.path();
  }
  EXPECT_GT(logged, 0u);  // the host messages were logged, masked
}

// The steps build on each other: both links up, then the equity link lost, then the derivative
// link lost. The slot must outlive the first loss and close on the second.
TEST(NarvPlusSession, HeartbeatsABadLengthAndDroppedLinks) {
  NarvPlusGateway t;
  t.Connect();
  ASSERT_FALSE(t.Logon('F', 101).empty());
  // Log-on with 'F' reaches two hosts, and each order rate is a frame of its own. The && reads
  // them in turn, leaving nothing queued before the order below.
  ASSERT_TRUE(t.NextFrame() && t.NextFrame());  // two order rates

  // A heartbeat round reaches both hosts.
  t.links->SendHeartbeats(t.slot());
  ASSERT_TRUE(t.Pump([&] { return t.peer.Count(10011) == 2; }));
  for (const auto& r : t.peer.received) {
    if (r.id == 10011) {
      EXPECT_EQ(r.bytes.size(), 16u);
      EXPECT_EQ(TextAt(r.bytes, 6, 10), "gaq");
    }
  }

  // A length the buffer cannot hold: refused, logged, and the equity link goes.
  HostMessage huge(8, 0);
  // Only 8 bytes are sent while the first word claims 20000, so the refusal has to come from the
  // length word alone, without waiting for the rest.
  gaqdtest::Put32(huge, 0, 20000);
  gaqdtest::Put16(huge, 4, 10101);
  ScriptedNarvPlus::Connection* equity = t.peer.HostConnection(0);
  ASSERT_NE(equity, nullptr);
  t.peer.Send(*equity, huge);
  ASSERT_TRUE(t.Pump([&] { return t.g.CHKQELFLAG == 0; }));
  EXPECT_TRUE(t.HasEvent("QEL Invalid Message Length 20000"));
  // The derivative link still holds the slot open, which is also why the order below can get an
  // answer at all.
  EXPECT_TRUE(t.slot().InUse());

  // An equity order now gets the gateway's own refusal.
  std::vector<uint8_t> order = gaqdtest::Body(1025, 128);
  gaqdtest::PutI32(order, 8, 61);
  gaqdtest::PutI16(order, 70, 1);
  order[116] = 'A';
  ASSERT_TRUE(t.zelm.SendFrame(12, order));
  const auto refusal = t.NextFrame();
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(WordAt(*refusal, 0), 12);
  EXPECT_EQ(Half(*refusal, 16), 1);
  EXPECT_EQ(TextAt(*refusal, 48, 84), "Not connected to Equity");

  // The derivative host goes too: no NARVPlus link is left, the slot closes
  // and with it the workstation's connection.
  ScriptedNarvPlus::Connection* derivative = t.peer.HostConnection(1);
  // Connection 0 was the equity host and connection 1 is the derivative host.
  ASSERT_NE(derivative, nullptr);
  t.peer.Close(*derivative);
  ASSERT_TRUE(t.Pump([&] { return !t.slot().InUse(); }));
  EXPECT_TRUE(t.HasEvent("TraderId 101 Socket Closed from QELDer Side  with [Err Num-0]"));
  EXPECT_TRUE(t.zelm.WaitClosed());
}

// Fourteen orders make a page of 12 and a page of 2, and the end frame gives their sum. The fields
// are checked on the second page, where a mistake in paging would show.
TEST(NarvPlusSession, OrderDownloadGoesOutInPagesOfTwelveThenItsEnd) {
  NarvPlusGateway t;
  t.peer.script = [&](ScriptedNarvPlus::Connection& c, const ScriptedNarvPlus::Received& r) {
    if (r.id != 10999) return;
    // Fourteen orders in two host messages, the second the last fragment.
    for (int part = 0; part < 2; ++part) {
      const int n = part == 0 ? 12 : 2;
      HostMessage m = LaidOut(10998, n);
      Set(m, "MsgSeqNum", r.context);
      Set(m, "DownloadKind", 213);
      Set(m, "NoOrders", n);
      // The loop index doubles as the flag: 0 on the first message, 1 on the last.
      Set(m, "LastFragment", part);
      for (int i = 0; i < n; ++i) {
        // Ids run on across the messages: 9000 to 9011 in the first, 9012 and 9013 in the second.
        // The second page must therefore open with 9012.
        Set(m, "OrderID", 9000 + part * 12 + i, i);
        Set(m, "SecurityID", 500123, i);
        // Prices are scaled by a million: 25500000 is 25.5, of which the price word checked below
        // holds 25.
        Set(m, "Price", 25500000, i);
        Set(m, "OrderQty", 7, i);
        Set(m, "Side", 2, i);
        Set(m, "OrdType", 2, i);
        Set(m, "TimeInForce", 7, i);
      }
      t.peer.Send(c, m);
    }
  };
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 101).empty());
  ASSERT_TRUE(t.NextFrame().has_value());

  std::vector<uint8_t> request = gaqdtest::Body(1092, 12);
  request[7] = 'E';
  gaqdtest::PutI32(request, 8, 601);
  ASSERT_TRUE(t.zelm.SendFrame(13, request));
  const auto frames = t.FramesUntil(1520, 10);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(WordAt(frames[0], 0), 13);
  EXPECT_EQ(WordAt(frames[0], 8), 1092);
  EXPECT_EQ(frames[0].size(), 18u);
  EXPECT_EQ(WordAt(frames[1], 12), 12);
  // A page is 16 bytes of head and count, then 74 bytes per order: 16 + 12 * 74 = 904.
  EXPECT_EQ(frames[1].size(), 16u + 12 * 74);
  EXPECT_EQ(WordAt(frames[2], 12), 2);
  const std::vector<uint8_t>& page = frames[2];
  EXPECT_EQ(WordAt(page, 16), 500123);
  EXPECT_EQ(protocol::LoadLe64(page.data() + 20), 9012u);
  EXPECT_EQ(WordAt(page, 28), 25);  // price in rupees
  EXPECT_EQ(WordAt(page, 32), 7);
  EXPECT_EQ(WordAt(page, 40), 1);  // retention of time in force 7
  // Offsets within the first record, which starts at 16. OrdType 2 comes out as 'L' and Side 2 as
  // 'S'.
  EXPECT_EQ(page[16 + 36], 'L');
  EXPECT_EQ(page[16 + 37], 'S');
  EXPECT_EQ(WordAt(frames[3], 8), 1520);
  EXPECT_EQ(WordAt(frames[3], 12), 14);
  EXPECT_EQ(WordAt(frames[3], 16), 601);
}

// No script is needed, as the host sends this trade unasked. The log-on as 200 is what makes it
// arrive as a 50010 record.
TEST(NarvPlusSession, AnAdministratorGetsTradesAsItsOwnRecord) {
  NarvPlusGateway t;
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 200).empty());
  ASSERT_TRUE(t.NextFrame().has_value());
  HostMessage trade = LaidOut(10500);
  Set(trade, "SecurityID", 500123);
  // Too large for 32 bits before scaling; divided by a million it is the 12345 expected below.
  Set(trade, "LastPx", 12345000000);
  Set(trade, "LastQty", 10);
  Set(trade, "TradeID", 123456);
  Set(trade, "Side", 2);
  Set(trade, "OrdType", 3);
  // 2024-03-15 04:00:00 UTC: 09:30:00 at the exchange.
  Set(trade, "TransactTime", int64_t(1710475200) * 1000000000);
  ScriptedNarvPlus::Connection* host = t.peer.HostConnection(0);
  ASSERT_NE(host, nullptr);
  t.peer.Send(*host, trade);
  const auto notice = t.NextFrame();
  ASSERT_TRUE(notice.has_value());
  // The length word leaves out the 8-byte head: 132 + 8 = 140.
  ASSERT_EQ(notice->size(), 140u);
  EXPECT_EQ(WordAt(*notice, 4), 132);
  EXPECT_EQ(WordAt(*notice, 8), 50010);
  EXPECT_EQ(WordAt(*notice, 24), 23456);  // the trade id modulo 100000
  EXPECT_EQ(WordAt(*notice, 28), 500123);
  EXPECT_EQ(WordAt(*notice, 36), 12345);
  EXPECT_EQ(WordAt(*notice, 48), 10);
  EXPECT_EQ(TextAt(*notice, 52, 20), "2024-03-15:09:30:00");
  EXPECT_EQ((*notice)[104], 'P');
  EXPECT_EQ((*notice)[108], 'S');
  EXPECT_EQ(WordAt(*notice, 124), 2);
}

// A host may close an empty stream with a refusal or with one more empty header, and the
// workstation must see the same two frames either way. Each case builds its own gateway, so no
// slot state or request count carries over.
TEST(NarvPlusSession, EmptyDownloadsEndEvenWhenTheHostNeverRefuses) {
  struct Case {
    const char* what;
    int32_t code;
    bool refuseClosing;  // the host refuses the closing request as the equity host should
  };
  for (const Case& c : {Case{"trades, refused", 1095, true}, Case{"trades, never refused", 1095, false},
                        Case{"returned orders, refused", 1170, true},
                        Case{"returned orders, never refused", 1170, false}}) {
    SCOPED_TRACE(c.what);
    NarvPlusGateway t;
    int requests = 0;
    t.peer.script = [&](ScriptedNarvPlus::Connection& conn, const ScriptedNarvPlus::Received& r) {
      if (r.id != 10008) return;
      // The increment has to stand first: with the operands swapped, the cases that never refuse
      // would skip it and the count of 2 checked at the end would fail.
      if (++requests > 1 && c.refuseClosing) {
        t.peer.Send(conn, ScriptedNarvPlus::ErrorReply(r.context, "message can not be routed since either serviceId"));
        return;
      }
      // No counts are set in the header, so it announces no messages and none are sent after it.
      HostMessage header = LaidOut(10009);
      Set(header, "MsgSeqNum", r.context);
      t.peer.Send(conn, header);
    };
    t.Connect();
    ASSERT_FALSE(t.Logon('E', 101).empty());
    ASSERT_TRUE(t.NextFrame().has_value());
    std::vector<uint8_t> request = gaqdtest::Body(c.code, 12);
    request[7] = 'E';
    gaqdtest::PutI32(request, 8, 601);
    ASSERT_TRUE(t.zelm.SendFrame(16, request));
    const auto frames = t.FramesUntil(1520, 5);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(WordAt(frames[0], 8), c.code);
    EXPECT_EQ(Half(frames[0], 12), 0);
    EXPECT_EQ(WordAt(frames[1], 8), 1520);
    EXPECT_EQ(WordAt(frames[1], 12), 0);
    EXPECT_EQ(WordAt(frames[1], 16), 601);
    // The first request and the closing one. A host that keeps answering with empty headers must
    // not be asked without end.
    EXPECT_EQ(requests, 2);
  }
}

TEST(NarvPlusSession, LimitsQueriesTheHostHasNothingForAreAnswered) {
  struct Case {
    int32_t code;
    size_t length;
    std::vector<std::pair<int32_t, size_t>> answers;  // code and size of each frame
    const char* text;
  };
  // The first two codes are answered by one frame. 22005 gets two: 58 bytes registering the query,
  // then 20 bytes under 22015.
  const Case cases[] = {
      {22002, 8, {{22002, 62}}, "No limit set for this trader"},
      {22012, 12, {{22012, 62}}, "Download Successful"},
      {22005, 12, {{22005, 58}, {22015, 20}}, "Query Registered. Plz Wait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    NarvPlusGateway t;
    t.peer.script = [&](ScriptedNarvPlus::Connection& conn, const ScriptedNarvPlus::Received& r) {
      if (r.id != 10008) return;
      HostMessage header = LaidOut(10009);
      Set(header, "MsgSeqNum", r.context);
      t.peer.Send(conn, header);
    };
    t.Connect();
    ASSERT_FALSE(t.Logon('E', 101).empty());
    ASSERT_TRUE(t.NextFrame().has_value());
    std::vector<uint8_t> request = gaqdtest::Body(c.code, c.length);
    gaqdtest::PutI32(request, 4, 601);
    ASSERT_TRUE(t.zelm.SendFrame(17, request));
    for (size_t i = 0; i < c.answers.size(); ++i) {
      const auto frame = t.NextFrame();
      ASSERT_TRUE(frame.has_value()) << i;
      EXPECT_EQ(WordAt(*frame, 8), c.answers[i].first) << i;
      EXPECT_EQ(frame->size(), c.answers[i].second) << i;
      // Channel, request word and text are checked on the first frame only. The 601 put at body
      // offset 4 comes back at frame offset 14.
      if (i == 0) {
        EXPECT_EQ(WordAt(*frame, 0), 17);
        EXPECT_EQ(WordAt(*frame, 14), 601);
        EXPECT_EQ(TextAt(*frame, 18, 40), c.text);
      }
    }
    // The request carried its sub-key for the limits stream.
    ASSERT_EQ(t.peer.Count(10008), 1u);
    for (const auto& r : t.peer.received) {
      if (r.id == 10008) {
        // The byte at 46 separates the queries: 9 for 22002, 10 for 22012 and 11 for 22005.
        EXPECT_EQ(r.bytes[46], c.code == 22002 ? 9 : c.code == 22012 ? 10 : 11);
      }
    }
  }
}

}  // namespace

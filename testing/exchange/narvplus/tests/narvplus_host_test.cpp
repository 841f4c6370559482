// The NARVPlus host over real loopback TCP, with the gateway's side played by
// a client over the same host-message description.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "host_client.h"
#include "platform/kernel/process.h"
#include "testing/exchange/narvplus/narvplus_host.h"
#include "testing/support/build_paths.h"

namespace narvplus_host {
namespace {

using narvplustest::HostClient;
using testexchange::HostCounters;
using testexchange::HostSegment;
using testexchange::NarvPlusHost;

// Starts a NarvPlusHost in the test's own process and talks to it through HostClient sockets,
// while the host's direct calls (Command, Cross, ReleaseHeld, Run, Counters) steer it and look
// inside. Logon takes a client through both stages of a link, and Order builds a request that the
// test sends and whose answers it reads in the order they arrive. An answer left unread would be
// taken for the next one, so the tests drain or skip what they do not check. The last test runs
// the kdp-exchange program instead, as a child process.
constexpr int32_t kTraderKey = 1001 * 100000 + 101;
// Both keys are the member times 100000 plus the trader: 1001 and 200 give 100100200, which fits
// the 32-bit field.
constexpr int32_t kAdminKey = 1001 * 100000 + 200;
constexpr int64_t kScrip = 500001;
constexpr int64_t kReference = 10000;  // 100.00
// Factor between the host's prices and those in messages: the reference 10000 travels as
// 10000000000. That is beyond 32 bits, so the constants are 64-bit.
constexpr int64_t kScale = 1000000;

class NarvPlusHostTest : public ::testing::Test {
 protected:
  // Each test gets a fresh host with an empty script. A test that needs a script from the start
  // calls Begin again, which replaces this host.
  void SetUp() override { Begin({}); }

  // The old host is destroyed before the new one is made, so its clients and ports are gone too.
  // ASSERT_TRUE leaves only this function: when Begin is called from a test body, the test would
  // run on after a failed start.
  void Begin(testexchange::HostScript script) {
    host.reset();
    testexchange::NarvPlusHostOptions options;
    options.script = script;
    // Passed in with the options, before Start. The equity and derivative instruments get a
    // reference price and a tick of 5; the currency segment gets none, so these tests only use it
    // for links and session requests.
    options.prepareMarket = [](testexchange::HostEngine& engine) {
      engine.SetReference(HostSegment::kEquity, kScrip, kReference, 5);
      engine.SetReference(HostSegment::kDerivatives, 35001, 250000, 5);
    };
    host = std::make_unique<NarvPlusHost>(options);
    std::string error;
    ASSERT_TRUE(host->Start(error)) << error;
  }

  // The two stages of a link: the connection gateway names the actual host,
  // where the session logs on. Returns the log-on's answer.
  std::optional<HostMessageValues> Logon(HostClient& client, HostSegment segment, int32_t key,
                                         const std::string& password) {
    // Used for the first stage only, and closed before the session starts. The caller's client
    // makes the second connection and stays connected after the return, whether the log-on was
    // accepted or refused; judging the answer is left to the caller.
    HostClient gateway;
    EXPECT_TRUE(gateway.Connect(host->GatewayPort(segment)));
    HostMessageValues request = HostClient::Request(10020, 1);
    request.fields.Set("PartyIDSessionID", key);
    EXPECT_TRUE(gateway.Send(request));
    std::optional<HostMessageValues> reply = gateway.Read();
    if (!reply || reply->templateId != 10021) {
      ADD_FAILURE() << "no connection gateway reply";
      return std::nullopt;
    }
    EXPECT_EQ(reply->fields.Number("MsgSeqNum"), 1);
    EXPECT_EQ(reply->fields.Number("GatewayID"), 0x7F000001);
    EXPECT_EQ(reply->fields.Number("GatewaySubID"), host->HostPort(segment));
    EXPECT_EQ(reply->fields.Number("SecondaryGatewaySubID"), host->HostPort(segment));
    gateway.Close();

    EXPECT_TRUE(client.Connect(static_cast<uint16_t>(reply->fields.Number("GatewaySubID"))));
    // Starts the numbering again, so the log-on always carries MsgSeqNum 1 even when the client
    // was used before. The tests compare the answer with that 1.
    client.ResetContext();
    HostMessageValues logon = HostClient::Request(10000, client.NextContext());
    logon.fields.Set("PartyIDSessionID", key);
    logon.fields.SetText("Password", password);
    EXPECT_TRUE(client.Send(logon));
    return client.Read();
  }

  // For tests where the log-on is not the subject. It returns void because ASSERT_* needs that,
  // and so a failure here ends the helper but not the test that called it.
  void LogonTrader(HostClient& client, HostSegment segment = HostSegment::kEquity, int32_t key = kTraderKey) {
    std::optional<HostMessageValues> reply = Logon(client, segment, key, "Kdp@2026");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->templateId, 10001) << reply->fields.Text("VarText");
  }

  // Builds an order and uses up a context number, but sends nothing. A price of 0 asks for a
  // market order: Price becomes INT64_MIN and OrdType 5. Any other price is scaled and sent with
  // OrdType 2, so 9900 becomes 9900000000. Every side other than 'S' is a buy.
  HostMessageValues Order(HostClient& client, char side, int64_t price, int32_t quantity, int timeInForce = 0,
                          int64_t instrument = kScrip) {
    HostMessageValues order = HostClient::Request(10100, client.NextContext());
    order.fields.Set("Price", price == 0 ? INT64_MIN : price * kScale);
    order.fields.Set("SecurityID", instrument);
    order.fields.Set("OrderQty", quantity);
    order.fields.Set("Side", side == 'S' ? 2 : 1);
    order.fields.Set("OrdType", price == 0 ? 5 : 2);
    order.fields.Set("TimeInForce", timeInForce);
    order.fields.Set("MessageTag", (10 << 16) | 7);
    order.fields.SetText("PartyIDClientID", "CLIENT01");
    order.fields.SetText("Account", "P1");
    return order;
  }

  std::unique_ptr<NarvPlusHost> host;
};

TEST_F(NarvPlusHostTest, LogsOnThroughTheConnectionGatewayOnEverySegment) {
  for (HostSegment segment : {HostSegment::kEquity, HostSegment::kDerivatives, HostSegment::kCurrency}) {
    SCOPED_TRACE(testexchange::HostSegmentName(segment));
    HostClient client;
    std::optional<HostMessageValues> reply = Logon(client, segment, kTraderKey, "Kdp@2026");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->templateId, 10001);
    EXPECT_EQ(reply->fields.Number("MsgSeqNum"), 1);
    EXPECT_GT(reply->fields.Number("ThrottleNoMsgs"), 0);
    // The rest of the session's log-on sequence, each answer echoing its request.
    const int32_t user = client.NextContext();
    ASSERT_TRUE(client.Send(HostClient::Request(10018, user)));
    auto userReply = client.Read();
    ASSERT_TRUE(userReply);
    EXPECT_EQ(userReply->templateId, 10019);
    EXPECT_EQ(userReply->fields.Number("MsgSeqNum"), user);
    for (int sub : {1, 9, 10, 11, 7}) {
      const int32_t context = client.NextContext();
      HostMessageValues subscribe = HostClient::Request(10025, context);
      subscribe.fields.Set("RefApplID", sub);
      ASSERT_TRUE(client.Send(subscribe));
      auto answer = client.Read();
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->templateId, 10005);
      EXPECT_EQ(answer->fields.Number("MsgSeqNum"), context);
    }
    // Heartbeats need no answer; the log-off does.
    HostMessageValues heartbeat;
    heartbeat.templateId = 10011;
    heartbeat.fields.SetText("Sender", "gaq");
    ASSERT_TRUE(client.Send(heartbeat));
    const int32_t logoff = client.NextContext();
    ASSERT_TRUE(client.Send(HostClient::Request(10002, logoff)));
    // The next message read must be the log-off's answer, so an answer to the heartbeat before it
    // would fail the check below.
    auto bye = client.Read();
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->templateId, 10003);
    EXPECT_EQ(bye->fields.Number("MsgSeqNum"), logoff);
    // Counters are kept per segment, which is why each pass of the loop finds 1 and not a running
    // total. The gateway request is the one sent inside Logon.
    const HostCounters counters = host->Counters(segment);
    EXPECT_EQ(counters.logons, 1);
    EXPECT_EQ(counters.gatewayRequests, 1);
    EXPECT_EQ(counters.heartbeats, 1);
  }
}

TEST_F(NarvPlusHostTest, RefusesLogonsWithTheErrorGiven) {
  struct Case {
    const char* name;
    const char* command;  // script, or null
    int32_t key;
    const char* password;
    int32_t code;
    const char* text;
  };
  // The scripted case has to stay last. Its refusal remains in force until "refuse-logon EQ 0"
  // after the loop, so it would still apply to any case that followed.
  const Case cases[] = {
      {"wrong password", nullptr, kTraderKey, "nope", testexchange::kErrorInvalidUser, "Invalid User ID or Password"},
      {"unknown trader", nullptr, 1001 * 100000 + 999, "Kdp@2026", testexchange::kErrorInvalidUser,
       "Invalid User ID or Password"},
      {"scripted", "refuse-logon EQ 218 Your Password Has Expired", kTraderKey, "Kdp@2026", 218,
       "Your Password Has Expired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    if (c.command) {
      ASSERT_TRUE(host->Command(c.command, error)) << error;
    }
    HostClient client;
    std::optional<HostMessageValues> reply = Logon(client, HostSegment::kEquity, c.key, c.password);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->templateId, 10010);
    EXPECT_EQ(reply->fields.Number("MsgSeqNum"), 1);  // within the log-on sequence
    EXPECT_EQ(reply->fields.Number("SessionRejectReason"), c.code);
    EXPECT_EQ(reply->fields.Text("VarText"), c.text);
    EXPECT_EQ(reply->fields.Number("VarTextLen"), static_cast<int64_t>(std::string(c.text).size()));
    // Nothing else is served before a log-on.
    ASSERT_TRUE(client.Send(Order(client, 'B', kReference, 10)));
    auto refused = client.Read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->templateId, 10010);
    EXPECT_EQ(refused->fields.Number("SessionRejectReason"), testexchange::kErrorNotLoggedOn);
  }
  // One for each case. The orders refused afterwards are not counted as log-ons.
  EXPECT_EQ(host->Counters(HostSegment::kEquity).refusedLogons, 3);
  EXPECT_EQ(host->Counters(HostSegment::kEquity).logons, 0);
  // The refusal ends with its code 0; the administrator logs on too.
  std::string error;
  ASSERT_TRUE(host->Command("refuse-logon EQ 0", error)) << error;
  HostClient admin;
  auto reply = Logon(admin, HostSegment::kEquity, kAdminKey, "Kdp@2026");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->templateId, 10001);
}

TEST_F(NarvPlusHostTest, AnOrderThatCrossesTheCounterpartyTradesAtOnce) {
  HostClient client;
  LogonTrader(client);
  // A buy at the reference meets the counterparty's best ask there.
  const HostMessageValues order = Order(client, 'B', kReference, 150);
  const int64_t context = order.fields.Number("MsgSeqNum");
  ASSERT_TRUE(client.Send(order));
  auto report = client.Read();
  ASSERT_TRUE(report);
  // 10103 answers an order that executes on arrival and carries its fills as records; an order
  // that rests is answered with 10101 instead. With 150 filled of 150, LeavesQty is 0.
  ASSERT_EQ(report->templateId, 10103);
  EXPECT_EQ(report->fields.Number("MsgSeqNum"), context);
  EXPECT_EQ(report->fields.Number("LastFragment"), 1);
  EXPECT_EQ(report->fields.Number("LeavesQty"), 0);
  EXPECT_EQ(report->fields.Number("CumQty"), 150);
  EXPECT_EQ(report->fields.Number("SecurityID"), kScrip);
  ASSERT_EQ(report->records.size(), 1u);
  EXPECT_EQ(report->records[0].Number("FillPx"), kReference * kScale);
  EXPECT_EQ(report->records[0].Number("FillQty"), 150);
  const int64_t orderId = report->fields.Number("OrderID");
  EXPECT_EQ(host->OrderIds(HostSegment::kEquity), std::vector<int64_t>{orderId});
  // The trade itself, for the trade confirmation.
  auto trade = client.Read();
  ASSERT_TRUE(trade);
  ASSERT_EQ(trade->templateId, 10500);
  EXPECT_EQ(trade->fields.Number("OrderID"), orderId);
  EXPECT_EQ(trade->fields.Number("LastPx"), kReference * kScale);
  EXPECT_EQ(trade->fields.Number("LastQty"), 150);
  EXPECT_EQ(trade->fields.Number("Side"), 1);
  EXPECT_EQ(trade->fields.Number("ApplResendFlag"), 0);
  EXPECT_EQ(trade->fields.Text("PartyIDClientID"), "CLIENT01");
  EXPECT_EQ(trade->fields.Number("AccountType"), 20);

  // A sell at the reference does not meet the bids below it: it rests, and
  // the counterparty fills it on demand.
  ASSERT_TRUE(client.Send(Order(client, 'S', kReference, 40)));
  auto rested = client.Read();
  ASSERT_TRUE(rested);
  ASSERT_EQ(rested->templateId, 10101);
  EXPECT_EQ(rested->fields.Number("LeavesQty"), 40);
  EXPECT_EQ(rested->fields.Number("TransactionStatus"), 0);
  const int64_t restingId = rested->fields.Number("OrderID");
  ASSERT_TRUE(host->Order(HostSegment::kEquity, restingId));
  // Called on the host directly, so the trade reaches the client without a request. It takes 15 of
  // the 40 and leaves 25 resting.
  ASSERT_TRUE(host->Cross(HostSegment::kEquity, restingId, 15));
  auto crossed = client.Read();
  ASSERT_TRUE(crossed);
  ASSERT_EQ(crossed->templateId, 10500);
  EXPECT_EQ(crossed->fields.Number("OrderID"), restingId);
  EXPECT_EQ(crossed->fields.Number("Side"), 2);
  EXPECT_EQ(crossed->fields.Number("LastQty"), 15);
  EXPECT_EQ(crossed->fields.Number("LeavesQty"), 25);

  // A market order is crossed whole; one that sweeps several levels gets
  // every fill in its one response.
  ASSERT_TRUE(client.Send(Order(client, 'S', 0, 250000)));
  auto sweep = client.Read();
  ASSERT_TRUE(sweep);
  ASSERT_EQ(sweep->templateId, 10103);
  EXPECT_EQ(sweep->fields.Number("CumQty"), 250000);
  ASSERT_EQ(sweep->records.size(), 3u);
  EXPECT_EQ(sweep->records[0].Number("FillPx"), (kReference - 5) * kScale);
  EXPECT_EQ(sweep->records[1].Number("FillPx"), (kReference - 10) * kScale);
  // This is not a count of fill records, since the sweep alone had three of them.
  EXPECT_EQ(host->Counters(HostSegment::kEquity).fills, 2);
}

TEST_F(NarvPlusHostTest, ModifiesAndCancelsRestingOrders) {
  HostClient client;
  LogonTrader(client);
  ASSERT_TRUE(client.Send(Order(client, 'B', kReference - 100, 100)));
  auto added = client.Read();
  ASSERT_TRUE(added);
  ASSERT_EQ(added->templateId, 10101);
  const int64_t orderId = added->fields.Number("OrderID");

  // Builds a change of the first order without sending it. The new quantity goes in OrigOrderQty,
  // and the answer shows it as LeavesQty: 80 asked, 80 open.
  auto modify = [&](int64_t price, int32_t newQuantity) {
    HostMessageValues m = HostClient::Request(10106, client.NextContext());
    m.fields.Set("OrderID", orderId);
    m.fields.Set("Price", price * kScale);
    m.fields.Set("SecurityID", kScrip);
    m.fields.Set("OrigOrderQty", newQuantity);
    m.fields.Set("Side", 1);
    m.fields.Set("OrdType", 2);
    return m;
  };
  // A new price below the market: the order stays in the book with it.
  HostMessageValues lower = modify(kReference - 50, 80);
  ASSERT_TRUE(client.Send(lower));
  auto modified = client.Read();
  ASSERT_TRUE(modified);
  ASSERT_EQ(modified->templateId, 10107);
  EXPECT_EQ(modified->fields.Number("MsgSeqNum"), lower.fields.Number("MsgSeqNum"));
  EXPECT_EQ(modified->fields.Number("Price"), (kReference - 50) * kScale);
  EXPECT_EQ(modified->fields.Number("LeavesQty"), 80);
  // Looked up in the host's own book, where prices are unscaled: 9950 here, against 9950000000 in
  // the message above.
  EXPECT_EQ(host->Order(HostSegment::kEquity, orderId)->price, kReference - 50);

  // A price that crosses: the response, then the trade.
  ASSERT_TRUE(client.Send(modify(kReference, 30)));
  auto crossing = client.Read();
  ASSERT_TRUE(crossing);
  EXPECT_EQ(crossing->templateId, 10107);
  auto trade = client.Read();
  ASSERT_TRUE(trade);
  EXPECT_EQ(trade->templateId, 10500);
  EXPECT_EQ(trade->fields.Number("LastQty"), 30);
  EXPECT_FALSE(host->Order(HostSegment::kEquity, orderId));

  // Cancelling: a resting order, then one that is gone.
  ASSERT_TRUE(client.Send(Order(client, 'S', kReference + 500, 70)));
  auto second = client.Read();
  ASSERT_TRUE(second);
  const int64_t secondId = second->fields.Number("OrderID");
  // The same id twice, both sent before any answer is read. The host answers in order: the first
  // cancel succeeds with 10110, and the second finds no such order and gets 10010.
  for (int64_t id : {secondId, secondId}) {
    HostMessageValues cancel = HostClient::Request(10109, client.NextContext());
    cancel.fields.Set("OrderID", id);
    cancel.fields.Set("SecurityID", kScrip);
    ASSERT_TRUE(client.Send(cancel));
  }
  auto cancelled = client.Read();
  ASSERT_TRUE(cancelled);
  ASSERT_EQ(cancelled->templateId, 10110);
  EXPECT_EQ(cancelled->fields.Number("OrderID"), secondId);
  EXPECT_EQ(cancelled->fields.Number("CxlQty"), 70);
  EXPECT_EQ(cancelled->fields.Number("LeavesQty"), 0);
  EXPECT_NE(cancelled->fields.Number("PendingFlag"), 0);
  auto gone = client.Read();
  ASSERT_TRUE(gone);
  ASSERT_EQ(gone->templateId, 10010);
  EXPECT_EQ(gone->fields.Number("SessionRejectReason"), testexchange::kErrorUnknownOrder);
  const HostCounters counters = host->Counters(HostSegment::kEquity);
  // Both changes count, the crossing one included. The refused second cancel does not.
  EXPECT_EQ(counters.modifications, 2);
  EXPECT_EQ(counters.cancellations, 1);
}

TEST_F(NarvPlusHostTest, DownloadsComeInPagesAndEnd) {
  HostClient client;
  LogonTrader(client);
  for (int i = 0; i < 7; ++i) {
    // The quantities run from 10 to 16, so that each trade can be told from the others in the
    // download. ReadUntil also takes the 10103 that precedes the trade, leaving the link empty for
    // the next step.
    ASSERT_TRUE(client.Send(Order(client, 'B', kReference, 10 + i)));
    ASSERT_TRUE(client.ReadUntil(10500));
  }
  ASSERT_TRUE(client.Send(Order(client, 'B', kReference - 200, 5)));  // rests
  ASSERT_TRUE(client.ReadUntil(10101));

  // Asks for trades from sequence number begin on and returns the request's context number, which
  // the answer must echo. It sends at once, unlike Order.
  auto download = [&](int64_t begin, int64_t session) {
    HostMessageValues request = HostClient::Request(10008, client.NextContext());
    request.fields.Set("ApplBegSeqNum", begin);
    request.fields.Set("SubscriptionScope", -1);
    request.fields.Set("PartitionID", session);
    request.fields.Set("RefApplID", 1);
    EXPECT_TRUE(client.Send(request));
    return request.fields.Number("MsgSeqNum");
  };
  struct Block {
    int64_t begin, end, pages;
  };
  // Seven trades come in blocks of at most five. Starting at 0 gives 1 to 5, as the sequence
  // starts at 1; starting at 6 gives the last two. The header counts the pages of its own block,
  // but its total stays 7.
  for (const Block& b : {Block{0, 5, 5}, Block{6, 7, 2}}) {
    const int64_t context = download(b.begin, 1);
    auto header = client.Read();
    ASSERT_TRUE(header);
    ASSERT_EQ(header->templateId, 10009);
    EXPECT_EQ(header->fields.Number("MsgSeqNum"), context);
    EXPECT_EQ(header->fields.Number("ApplEndSeqNum"), b.end);
    EXPECT_EQ(header->fields.Number("ApplTotalMessageCount"), 7);
    EXPECT_EQ(header->fields.Number("ApplPageCount"), b.pages);
    for (int64_t seq = std::max<int64_t>(b.begin, 1); seq <= b.end; ++seq) {
      auto page = client.Read();
      ASSERT_TRUE(page);
      ASSERT_EQ(page->templateId, 10500);
      EXPECT_EQ(page->fields.Number("ApplResendFlag"), 1);
      EXPECT_EQ(page->fields.Number("ApplSeqNum"), seq);
      // Sequence n belongs to the nth order sent above, whose quantity was 10 + n - 1: page 6 must
      // show 15.
      EXPECT_EQ(page->fields.Number("LastQty"), 10 + seq - 1);
    }
  }
  // Past the end, and another session: the equity host cannot route it.
  for (auto [begin, session] : {std::pair<int64_t, int64_t>{-1, 1}, {8, 1}, {0, 2}}) {
    // 8 is one past the seventh trade, so a caller that keeps asking for the next block learns
    // from this 10010 that there are no more. Each refusal echoes the number of its own request.
    const int64_t context = download(begin, session);
    auto end = client.Read();
    ASSERT_TRUE(end);
    ASSERT_EQ(end->templateId, 10010);
    EXPECT_EQ(end->fields.Number("MsgSeqNum"), context);
    EXPECT_NE(end->fields.Text("VarText").find("message can not be routed since either serviceId"), std::string::npos);
  }
  // Returned orders: an empty stream, then nothing past it.
  for (int64_t begin : {0, 1}) {
    HostMessageValues returned = HostClient::Request(10008, client.NextContext());
    returned.fields.Set("ApplBegSeqNum", begin);
    returned.fields.Set("SubscriptionScope", -1);
    returned.fields.Set("PartitionID", 1);
    returned.fields.Set("RefApplID", 7);
    ASSERT_TRUE(client.Send(returned));
    auto answer = client.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->templateId, begin == 0 ? 10009 : 10010);
    if (begin == 0) {
      EXPECT_EQ(answer->fields.Number("ApplPageCount"), 0);
    }
  }
  // The pending orders, and the session list.
  HostMessageValues orders = HostClient::Request(10999, client.NextContext());
  ASSERT_TRUE(client.Send(orders));
  auto page = client.Read();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->templateId, 10998);
  EXPECT_EQ(page->fields.Number("DownloadKind"), 213);
  EXPECT_EQ(page->fields.Number("LastFragment"), 1);
  // Only the order resting at 9800 is listed. The seven buys were filled completely and are no
  // longer pending.
  ASSERT_EQ(page->records.size(), 1u);
  EXPECT_EQ(page->records[0].Number("LeavesQty"), 5);
  EXPECT_EQ(page->records[0].Number("Price"), (kReference - 200) * kScale);
  ASSERT_TRUE(client.Send(HostClient::Request(10035, client.NextContext())));
  auto sessions = client.Read();
  ASSERT_TRUE(sessions);
  ASSERT_EQ(sessions->templateId, 10036);
  ASSERT_EQ(sessions->records.size(), 1u);
  EXPECT_EQ(sessions->records[0].Number("SessionID"), 1);
  EXPECT_EQ(sessions->records[0].Number("SessionSubMode"), 1);

  // The administrator downloads the member's trades; a derivative session
  // without trades answers an empty header, its list being the gateway's.
  HostClient admin;
  LogonTrader(admin, HostSegment::kEquity, kAdminKey);
  HostMessageValues all = HostClient::Request(10008, admin.NextContext());
  all.fields.Set("SubscriptionScope", 1);
  all.fields.Set("RefApplID", 1);
  // All seven trades were made by the other trader, so this total shows that the administrator
  // sees more than its own. The pages that follow are left unread, as this client sends nothing
  // further.
  ASSERT_TRUE(admin.Send(all));
  auto header = admin.Read();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->fields.Number("ApplTotalMessageCount"), 7);
  HostClient derivative;
  LogonTrader(derivative, HostSegment::kDerivatives);
  HostMessageValues none = HostClient::Request(10008, derivative.NextContext());
  // The equity host refused -1 as a start above; here the same start gets a header with no pages.
  none.fields.Set("ApplBegSeqNum", -1);
  none.fields.Set("PartitionID", 7);
  ASSERT_TRUE(derivative.Send(none));
  auto empty = derivative.Read();
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->templateId, 10009);
  EXPECT_EQ(empty->fields.Number("ApplPageCount"), 0);
}

TEST_F(NarvPlusHostTest, MarketPictureAndTraderLimitsAnswers) {
  HostClient client;
  LogonTrader(client);
  // These read signed little-endian numbers straight from the message bytes, so the offsets
  // themselves are tested and not just the decoder's view of them.
  auto i32 = [](const std::vector<uint8_t>& m, size_t at) { return int32_t(protocol::LoadLe32(m.data() + at)); };
  auto i64 = [](const std::vector<uint8_t>& m, size_t at) { return int64_t(protocol::LoadLe64(m.data() + at)); };

  HostMessageValues picture = HostClient::Request(10046, client.NextContext());
  picture.fields.Set("SecurityID", kScrip);
  ASSERT_TRUE(client.Send(picture));
  ASSERT_TRUE(client.ReadUntil(10047));
  // A copy, because LastBytes returns a reference to a buffer that the next Read overwrites, and
  // this picture is compared with a second one further down.
  const std::vector<uint8_t> p = client.LastBytes();
  // Every offset the gateway copies into the workstation's 2111, from the
  // reference price (100.00) and tick (0.05) alone; the depth rows of
  // {price, quantity, orders} from 176, level L's buy in row 2L, its sell in 2L + 1.
  ASSERT_EQ(p.size(), 336u);
  EXPECT_EQ(protocol::LoadLe16(p.data() + 4), 10047);
  EXPECT_EQ(i32(p, 24), picture.fields.Number("MsgSeqNum"));
  EXPECT_EQ(i64(p, 32), kScrip);
  const int64_t tick = 5;
  // 500001 % 1000 is 1, so the figures derived from it below are 10 + 1 = 11 trades, 100 * 2 = 200
  // volume and 10 * 2 = 20 for the last quantity.
  const int32_t n = int32_t(kScrip % 1000);
  struct Figure {
    const char* what;
    size_t at;
    bool wide;
    int64_t value;
  };
  // `wide` selects an 8-byte read, otherwise 4 bytes. The circuits are 80 and 120 percent of the
  // reference, 8000 and 12000 before scaling. The level 4 sell is row 2 * 4 + 1 = 9, at 176 + 16 *
  // 9 = 320; its 16 bytes end at 336, the size of the message.
  const Figure figures[] = {
      {"close", 72, true, kReference * kScale},          {"last price", 80, true, (kReference + 2 * tick) * kScale},
      {"open", 88, true, (kReference + tick) * kScale},  {"today's close", 96, true, (kReference + 2 * tick) * kScale},
      {"high", 104, true, (kReference + 3 * tick) * kScale}, {"low", 112, true, (kReference - 2 * tick) * kScale},
      {"lower circuit", 128, true, kReference * 8 / 10 * kScale}, {"upper circuit", 136, true, kReference * 12 / 10 * kScale},
      {"trades", 56, false, 10 + n % 90},                {"volume", 60, false, 100 * (1 + n % 50)},
      {"last quantity", 152, false, 10 * (1 + n % 9)},   {"total buy", 160, false, 5 * 100000},
      {"best buy", 176, true, (kReference - tick) * kScale}, {"best buy quantity", 184, false, 100000},
      {"best sell", 192, true, kReference * kScale},     {"level 4 sell", 176 + 16 * 9, true, (kReference + 4 * tick) * kScale},
  };
  for (const Figure& f : figures) EXPECT_EQ(f.wide ? i64(p, f.at) : i32(p, f.at), f.value) << f.what;
  // The same instrument asked again shows the same picture.
  HostMessageValues again = HostClient::Request(10046, client.NextContext());
  again.fields.Set("SecurityID", kScrip);
  ASSERT_TRUE(client.Send(again));
  ASSERT_TRUE(client.ReadUntil(10047));
  // Compared from 72 on, because the part before it holds the request's own number at 24, which
  // differs between the two answers.
  EXPECT_TRUE(std::equal(p.begin() + 72, p.end(), client.LastBytes().begin() + 72));

  HostMessageValues limits = HostClient::Request(10008, client.NextContext());
  limits.fields.Set("RefApplID", 9);
  ASSERT_TRUE(client.Send(limits));
  auto header = client.Read();
  ASSERT_TRUE(header);
  ASSERT_EQ(header->templateId, 10009);
  EXPECT_EQ(header->fields.Number("ApplPageCount"), 1);
  EXPECT_EQ(header->fields.Number("ApplEndSeqNum"), header->fields.Number("ApplTotalMessageCount"));
  // Only the bytes matter here: Read stores them for LastBytes even when it has no layout to
  // decode the message with.
  ASSERT_TRUE(client.Read());
  const std::vector<uint8_t> l = client.LastBytes();
  // The page: resend flag at 30, its sequence at 16, the three limits at
  // 40, 48, 56 (10^8 a lakh), the quantity words at 72 and 76, the flag pair at 84.
  ASSERT_EQ(l.size(), 88u);
  EXPECT_EQ(protocol::LoadLe16(l.data() + 4), 10050);
  EXPECT_EQ(l[30], 1);
  EXPECT_EQ(i64(l, 16), 1);
  // 500 lakh is 50000000000 in the message, too large for 32 bits, hence the LL.
  EXPECT_EQ(i64(l, 40), 500LL * 100000000);
  EXPECT_EQ(i64(l, 56), 250LL * 100000000);
  EXPECT_EQ(i32(l, 72), -1);
  EXPECT_EQ(l[84], 'N');
  EXPECT_EQ(l[85], 'N');
}

TEST_F(NarvPlusHostTest, PasswordChangeAndReset) {
  HostClient client;
  LogonTrader(client);
  // Sends one change as the trader and returns the answer. The three calls run on one link and
  // depend on each other: each one meets the password that the calls before it left.
  auto change = [&](const char* oldPassword, const char* newPassword, int32_t target) {
    HostMessageValues m = HostClient::Request(10044, client.NextContext());
    m.fields.Set("Username", kTraderKey);
    m.fields.Set("TargetUsername", target);
    m.fields.SetText("Password", oldPassword);
    m.fields.SetText("NewPassword", newPassword);
    EXPECT_TRUE(client.Send(m));
    return client.Read();
  };
  auto wrong = change("bad", "New@2026", kTraderKey);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->templateId, 10010);
  auto changed = change("Kdp@2026", "New@2026", kTraderKey);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->templateId, 10045);
  // The administrator's reset carries the agreed word for the old password.
  auto reset = change("PriorWord", "Kdp@2026", kTraderKey);
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->templateId, 10045);
  HostClient again;
  auto reply = Logon(again, HostSegment::kEquity, kTraderKey, "Kdp@2026");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->templateId, 10001);
}

TEST_F(NarvPlusHostTest, ScriptedThrottleRefusesOrdersBeyondTheRate) {
  testexchange::HostScript script;
  std::string error;
  // Two orders a minute. The long window keeps the third order inside it however slowly the test
  // runs.
  ASSERT_TRUE(testexchange::ApplyScriptCommand("throttle EQ 2 60000", script, error)) << error;
  Begin(script);
  HostClient client;
  std::optional<HostMessageValues> logon = Logon(client, HostSegment::kEquity, kTraderKey, "Kdp@2026");
  ASSERT_TRUE(logon);
  EXPECT_EQ(logon->fields.Number("ThrottleNoMsgs"), 2);
  // All three go out before any answer is read. At 9900 they rest below the best ask, so each
  // accepted order brings one 10101 and no trades that would mix with the refusal.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.Send(Order(client, 'B', kReference - 100, 1)));
  for (int i = 0; i < 2; ++i) {
    auto accepted = client.Read();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->templateId, 10101);
  }
  auto refused = client.Read();
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->templateId, 10010);
  EXPECT_EQ(refused->fields.Text("VarText"), "Throttle limit exceeded");
  EXPECT_EQ(host->Counters(HostSegment::kEquity).throttled, 1);
}

TEST_F(NarvPlusHostTest, ScriptedMarketPicturesAreThrottledRefusedOrHeld) {
  std::string error;
  HostClient client;
  LogonTrader(client);
  ASSERT_TRUE(host->Command("picture EQ throttle", error)) << error;
  ASSERT_TRUE(host->Command("picture EQ refuse", error)) << error;  // the later command wins
  ASSERT_TRUE(host->Command("picture EQ throttle 2", error)) << error;
  struct Step {
    const char* script;  // given before the request; "" none
    uint16_t answer;     // 0: none
    const char* text;
  };
  // "throttle 2" covers the first two requests, and the third is answered as usual. The hold takes
  // one request only: the last step gives no command and gets its picture.
  const Step steps[] = {
      {"", 10010, "Throttle limit exceeded"}, {"", 10010, "Throttle limit exceeded"}, {"", 10047, ""},
      {"picture EQ refuse", 10010, "Market picture not available"}, {"picture EQ hold", 0, ""}, {"", 10047, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    if (*step.script) {
      ASSERT_TRUE(host->Command(step.script, error)) << error;
    }
    HostMessageValues picture = HostClient::Request(10046, client.NextContext());
    picture.fields.Set("SecurityID", kScrip);
    ASSERT_TRUE(client.Send(picture));
    if (step.answer == 0) continue;  // held: the next request's answer comes first
    auto answer = client.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->templateId, step.answer);
    // After the hold this tells the two requests apart: the answer must carry the number of the
    // new request and not that of the held one.
    EXPECT_EQ(answer->fields.Number("MsgSeqNum"), picture.fields.Number("MsgSeqNum"));
    if (step.answer == 10010) {
      EXPECT_EQ(answer->fields.Text("VarText"), step.text);
    }
  }
  // Every request counts, including those throttled, refused or held.
  EXPECT_EQ(host->Counters(HostSegment::kEquity).marketPictures, 6);
  EXPECT_FALSE(host->Command("picture EQ later", error));
  EXPECT_FALSE(host->Command("picture EQ answer 3", error));
}

TEST_F(NarvPlusHostTest, ScriptedHoldAnswers221AndReleasesWithAnOrderEvent) {
  std::string error;
  HostClient client;
  LogonTrader(client);
  // Held until the API releases it.
  ASSERT_TRUE(host->Command("hold EQ 1", error)) << error;
  // At the reference this order would trade at once. Held, it is answered with 10101 and the held
  // status, and nothing more comes until the release.
  ASSERT_TRUE(client.Send(Order(client, 'B', kReference, 20)));
  auto held = client.Read();
  ASSERT_TRUE(held);
  ASSERT_EQ(held->templateId, 10101);
  EXPECT_EQ(held->fields.Number("TransactionStatus"), testexchange::kStatusHeldForCheck);
  const int64_t heldId = held->fields.Number("OrderID");
  EXPECT_FALSE(client.Read(std::chrono::milliseconds(100)));
  host->ReleaseHeld(HostSegment::kEquity);
  auto event = client.Read();
  ASSERT_TRUE(event);
  ASSERT_EQ(event->templateId, 10117);
  // The order id is taken from the raw bytes at 56, to tie the event to the order that was held.
  EXPECT_EQ(protocol::LoadLe64(client.LastBytes().data() + 56), static_cast<uint64_t>(heldId));
  EXPECT_EQ(protocol::LoadLe16(client.LastBytes().data() + 194), 0);
  auto trade = client.Read();  // released, it meets the counterparty
  ASSERT_TRUE(trade);
  EXPECT_EQ(trade->templateId, 10500);
  EXPECT_EQ(trade->fields.Number("OrderID"), heldId);

  // Held and released by the script's own delay; the next order is not held.
  ASSERT_TRUE(host->Command("hold EQ 1 20", error)) << error;
  // Both buys at 9700 stay below the best ask, so no trade follows the release. The first uses up
  // the hold's count of 1 and the second passes.
  ASSERT_TRUE(client.Send(Order(client, 'B', kReference - 300, 5)));
  ASSERT_TRUE(client.Send(Order(client, 'B', kReference - 300, 6)));
  auto first = client.Read();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->fields.Number("TransactionStatus"), testexchange::kStatusHeldForCheck);
  // The release comes from a timer, so its 10117 and the second order's 10101 may arrive either
  // way round. The ids are collected and counted instead of compared in order.
  std::vector<uint16_t> next;
  for (int i = 0; i < 2; ++i) {
    auto m = client.Read();
    ASSERT_TRUE(m);
    next.push_back(m->templateId);
  }
  EXPECT_EQ(std::count(next.begin(), next.end(), 10117), 1);
  EXPECT_EQ(std::count(next.begin(), next.end(), 10101), 1);

  // A held order cancelled before its release is never released.
  ASSERT_TRUE(host->Command("hold EQ 1", error)) << error;
  ASSERT_TRUE(client.Send(Order(client, 'B', kReference, 9)));
  auto third = client.Read();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->fields.Number("TransactionStatus"), testexchange::kStatusHeldForCheck);
  HostMessageValues cancel = HostClient::Request(10109, client.NextContext());
  cancel.fields.Set("OrderID", third->fields.Number("OrderID"));
  ASSERT_TRUE(client.Send(cancel));
  auto cancelled = client.Read();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->templateId, 10110);
  EXPECT_EQ(cancelled->fields.Number("CxlQty"), 9);
  // There is nothing left to release, so the link must stay silent. Each of the three hold
  // commands caught one order, which gives the count of 3 below.
  host->ReleaseHeld(HostSegment::kEquity);
  EXPECT_FALSE(client.Read(std::chrono::milliseconds(100)));
  EXPECT_EQ(host->Counters(HostSegment::kEquity).held, 3);
}

TEST_F(NarvPlusHostTest, StopLossOrdersWaitOutOfTheBookUntilATradeReachesTheirTrigger) {
  HostClient client;
  LogonTrader(client);
  // Starts from a plain order and overrides its type: 3 with a limit price, 4 without. For a limit
  // of 0, Price keeps the INT64_MIN that Order gave it.
  auto stopLoss = [&](char side, int64_t trigger, int64_t limit, int32_t quantity) {
    HostMessageValues order = Order(client, side, limit, quantity);
    order.fields.Set("OrdType", limit == 0 ? 4 : 3);
    order.fields.Set("StopPx", trigger * kScale);
    return order;
  };
  // A buy triggered at the reference (the counterparty's best ask) and a
  // sell far below: both accepted, neither in the book.
  ASSERT_TRUE(client.Send(stopLoss('B', kReference, kReference + 10, 20)));
  auto buy = client.Read();
  ASSERT_TRUE(buy);
  ASSERT_EQ(buy->templateId, 10101);
  EXPECT_EQ(buy->fields.Number("TransactionStatus"), 0);
  const int64_t buyId = buy->fields.Number("OrderID");
  ASSERT_TRUE(client.Send(stopLoss('S', kReference - 1000, 0, 15)));
  auto sell = client.Read();
  ASSERT_TRUE(sell);
  ASSERT_EQ(sell->templateId, 10101);
  // Order looks in the book only, so it finds nothing although the buy was accepted.
  EXPECT_FALSE(host->Order(HostSegment::kEquity, buyId));
  // Asks the engine itself, through Run, for the orders waiting outside the book. The -1 remains
  // if the callback is not run, and then fails the comparison.
  auto heldOrders = [&] {
    int held = -1;
    host->Run([&](testexchange::HostEngine& engine, testexchange::HostEngine::Effects&) {
      held = engine.HeldOrders(HostSegment::kEquity);
    });
    return held;
  };
  EXPECT_EQ(heldOrders(), 2);

  // Changed where it waits: the new quantity, the trigger kept.
  HostMessageValues change = HostClient::Request(10106, client.NextContext());
  change.fields.Set("OrderID", buyId);
  change.fields.Set("Price", (kReference + 10) * kScale);
  // INT64_MIN stands for no value, so the old trigger must stay. The trade further down proves it:
  // the order still goes off at 10000.
  change.fields.Set("StopPx", INT64_MIN);
  change.fields.Set("SecurityID", kScrip);
  change.fields.Set("OrigOrderQty", 30);
  change.fields.Set("OrdType", 3);
  ASSERT_TRUE(client.Send(change));
  auto changed = client.Read();
  ASSERT_TRUE(changed);
  ASSERT_EQ(changed->templateId, 10107);
  EXPECT_EQ(changed->fields.Number("LeavesQty"), 30);
  EXPECT_FALSE(host->Order(HostSegment::kEquity, buyId));

  // A trade at the reference reaches the buy's trigger: its order event 172,
  // then the limit order it became trades against the counterparty.
  ASSERT_TRUE(client.Send(Order(client, 'B', kReference, 10)));
  // Takes the plain buy's own trade off the link first. Otherwise the later ReadUntil for a 10500
  // could find this one and not the fill of the triggered order.
  ASSERT_TRUE(client.ReadUntil(10500));
  auto event = client.ReadUntil(10117);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->fields.Number("OrderID"), buyId);
  EXPECT_EQ(event->fields.Number("TransactionStatus"), testexchange::kStatusStopLossTriggered);
  EXPECT_EQ(event->fields.Number("SecurityID"), kScrip);
  EXPECT_EQ(event->fields.Number("OrderQty"), 30);
  EXPECT_EQ(event->fields.Number("Price"), (kReference + 10) * kScale);
  EXPECT_EQ(event->fields.Number("OrdType"), 3);
  auto fill = client.ReadUntil(10500);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->fields.Number("OrderID"), buyId);
  EXPECT_EQ(fill->fields.Number("LastQty"), 30);
  // The sell's trigger is far below every trade so far.
  EXPECT_EQ(heldOrders(), 1);
  // The trades so far were at the reference, and the sell waits for 9000, so nothing more may
  // arrive.
  EXPECT_FALSE(client.Read(std::chrono::milliseconds(100)));
}

TEST_F(NarvPlusHostTest, ScriptedDropsCloseTheLink) {
  std::string error;
  {
    // On an order: the link goes without an answer.
    ASSERT_TRUE(host->Command("drop EQ on 10100", error)) << error;
    HostClient client;
    LogonTrader(client);
    ASSERT_TRUE(client.Send(Order(client, 'B', kReference, 1)));
    EXPECT_TRUE(client.WaitClosed());
    // The host closes the link before it takes the order in, so the counter stays at 0. The
    // command with 0 that follows ends the rule, which would otherwise still stand.
    EXPECT_EQ(host->Counters(HostSegment::kEquity).orders, 0);
    ASSERT_TRUE(host->Command("drop EQ on 0", error)) << error;
  }
  {
    // After a number of messages.
    ASSERT_TRUE(host->Command("drop DER after 2", error)) << error;
    HostClient client;
    LogonTrader(client, HostSegment::kDerivatives);
    // The log-on was the first message of this link and this is the second. WaitClosed discards
    // whatever arrives before the close, so the test does not settle whether the second message
    // gets an answer.
    ASSERT_TRUE(client.Send(HostClient::Request(10018, client.NextContext())));
    EXPECT_TRUE(client.WaitClosed());
  }
  {
    // At once, through the API.
    HostClient client;
    LogonTrader(client, HostSegment::kCurrency);
    ASSERT_TRUE(host->Command("drop CUR now", error)) << error;
    EXPECT_TRUE(client.WaitClosed());
  }
  EXPECT_FALSE(host->Command("drop XX now", error));
  // Counted per segment: the derivative and currency drops do not show here.
  EXPECT_EQ(host->Counters(HostSegment::kEquity).drops, 1);
}

TEST_F(NarvPlusHostTest, TornAndOversizedMessagesAreRefusedWithoutHarm) {
  // The claimed length and the number of bytes really made are set apart, so a message can lie
  // about its size. At least 4 bytes are needed for the length; the id is written only if there is
  // room for it.
  auto frame = [](int32_t length, uint16_t id, size_t bytes) {
    std::vector<uint8_t> m(bytes, 0);
    protocol::StoreLe32(m.data(), static_cast<uint32_t>(length));
    if (bytes >= 6) protocol::StoreLe16(m.data() + 4, id);
    return m;
  };
  // An impossible length closes the link: nothing after it can be found.
  for (int32_t length : {20000, 3, -1}) {
    SCOPED_TRACE(length);
    HostClient client;
    LogonTrader(client);
    ASSERT_TRUE(client.SendBytes(frame(length, 10100, 16)));
    EXPECT_TRUE(client.WaitClosed());
  }
  // A message shorter than its layout is answered with an error.
  {
    HostClient client;
    LogonTrader(client);
    // 30 bytes claimed and 30 sent: the framing is sound and only the content is too short for an
    // order. The host can find the next message, so it refuses this one instead of closing.
    ASSERT_TRUE(client.SendBytes(frame(30, 10100, 30)));
    auto refused = client.Read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->templateId, 10010);
  }
  // A message torn by the close is dropped and counted.
  {
    HostClient client;
    LogonTrader(client);
    // Taken first because the cases above may already have counted; the wait is for exactly one
    // more.
    const int before = host->Counters(HostSegment::kEquity).malformed;
    ASSERT_TRUE(client.SendBytes(frame(144, 10100, 50)));
    // 50 of the claimed 144 bytes are on their way. The pause gives the host time to read them
    // before the close. It notices the close in its own time, so the check waits for the counter
    // instead of reading it once.
    platform::SleepFor(std::chrono::milliseconds(20));
    client.Close();
    EXPECT_TRUE(
        host->WaitFor(HostSegment::kEquity, [before](const HostCounters& c) { return c.malformed == before + 1; }));
    EXPECT_EQ(host->Counters(HostSegment::kEquity).orders, 0);
  }
  // Byte by byte, a message still arrives whole; the host serves on.
  HostClient client;
  LogonTrader(client);
  std::vector<uint8_t> order;
  std::string error;
  ASSERT_TRUE(HostMessageCodec::Encode(Order(client, 'B', kReference - 100, 3), order, error)) << error;
  for (uint8_t byte : order) {
    // The pause makes it likely that the host receives the bytes in many pieces, though TCP may
    // still join some of them.
    ASSERT_TRUE(client.SendBytes({byte}));
    platform::SleepFor(std::chrono::microseconds(200));
  }
  auto reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->templateId, 10101);
  EXPECT_TRUE(host->Running());
}

TEST(NarvPlusHostProgram, WritesItsPortsAndServes) {
  // The process id in the name keeps test runs that go on at the same time from sharing a port
  // file.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("kdp-exchange-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path portFile = folder / "ports.txt";
  const std::filesystem::path script = folder / "script.txt";
  {
    std::ofstream out(script);
    out << "# refuse the derivative segment's log-ons\nrefuse-logon DER 16001 Segment closed\n";
  }
  platform::StartOptions options;
  options.installFolder = std::filesystem::path(KDP_BUILD_DIR) / "testing/exchange/narvplus";
  // Fixes the program's date and time of day, on which the time stamp check near the end relies.
  options.environment = {{"KDP_TODAY", "2024-03-15"}, {"KDP_NOW", "09:15:00"}};
  platform::StartResult started = platform::StartProgram(
      "kdp-exchange",
      {"--port-file", portFile.string(), "--script", script.string(), "--segments", "EQ,DER", "--throttle", "EQ 7"},
      options);
  ASSERT_TRUE(started.Started()) << started.detail;
  platform::Process program = std::move(started.process);
  std::map<std::string, uint16_t> ports;
  const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(20);
  // The file may be missing or half written at first, so each pass reads it again from the start
  // into an empty map. A line such as "LISTEN EQ" with its port gives one entry; two kinds for two
  // segments make four. The loop also stops when the program has ended, to fail early.
  while (ports.size() < 4 && platform::Now() < deadline && program.Running()) {
    std::ifstream in(portFile);
    std::string word, segment;
    int port = 0;
    ports.clear();
    while (in >> word >> segment >> port) ports[word + " " + segment] = static_cast<uint16_t>(port);
    if (ports.size() < 4) platform::SleepFor(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(ports.size(), 4u);
  EXPECT_FALSE(ports.count("LISTEN CUR"));

  // The gateway's first stage, then the session on the host it names.
  HostClient gateway;
  ASSERT_TRUE(gateway.Connect(ports["LISTEN EQ"]));
  ASSERT_TRUE(gateway.Send(HostClient::Request(10020, 1)));
  auto named = gateway.Read();
  ASSERT_TRUE(named);
  EXPECT_EQ(named->fields.Number("GatewaySubID"), ports["HOST EQ"]);
  HostClient session;
  ASSERT_TRUE(session.Connect(ports["HOST EQ"]));
  // Kept in a variable because the derivative host gets the same log-on below: the same
  // credentials are accepted by one segment and refused by the other, so the script file is what
  // makes the difference.
  HostMessageValues logon = HostClient::Request(10000, 1);
  logon.fields.Set("PartyIDSessionID", kTraderKey);
  logon.fields.SetText("Password", "Kdp@2026");
  ASSERT_TRUE(session.Send(logon));
  auto reply = session.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->templateId, 10001);
  EXPECT_EQ(reply->fields.Number("ThrottleNoMsgs"), 7);
  // The time stamps are the exchange clock's: 09:15 at +5:30 is 03:45 UTC.
  EXPECT_EQ(reply->fields.Number("SendingTime") % (86400LL * 1000000000LL), (3 * 3600 + 45 * 60) * 1000000000LL);

  HostClient derivative;
  ASSERT_TRUE(derivative.Connect(ports["HOST DER"]));
  ASSERT_TRUE(derivative.Send(logon));
  auto refused = derivative.Read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->templateId, 10010);
  EXPECT_EQ(refused->fields.Text("VarText"), "Segment closed");

  // An exit code of 0 asks that the program end by itself when told to, and not by the kill that
  // would follow.
  program.End(platform::EndMode::kAskThenKill);
  EXPECT_TRUE(program.Wait(std::chrono::seconds(10)));
  EXPECT_EQ(program.ExitCode(), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace narvplus_host

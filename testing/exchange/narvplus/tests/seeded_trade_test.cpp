// The run-time commands of the trade road: "trade SEG TRADER SCRIP B|S QTY
// PRICE CLIENT ACCOUNT", a trade booked before the trader's log-on which only
// the trade download gives (the feed's three-word form is still forwarded),
// "delay-answer SEG COUNT MS", a fill's broadcast before its order's answer, and
// "fill-notices SEG on|off", execution responses of ExecType 5.
#include <gtest/gtest.h>

#include "host_client.h"
#include "testing/exchange/narvplus/exchange_commands.h"

namespace seeded_trade {
namespace {

using narvplustest::HostClient;
using testexchange::HostSegment;

constexpr int64_t kScale = 1000000;  // host price units per workstation unit

TEST(SeededTrade, TheTradeDownloadOfTheNextLogonGivesIt) {
  testexchange::NarvPlusHost host{testexchange::NarvPlusHostOptions{}};
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  std::vector<std::string> fed;
  // Receives the lines that the commands forward instead of answering themselves; fed keeps them
  // so the test can count them.
  testexchange::ExchangeCommands commands(host, [&](std::string_view line) {
    fed.emplace_back(line);
    return std::string("ok fed");
  });
  // A line without an answer becomes a text that no expectation matches, so it fails the check
  // instead of throwing.
  auto ask = [&](const std::string& line) { return commands.Answer(line).value_or("(no answer)"); };
  struct Refused {
    const char* line;
    const char* start;
  };
  // Each line has one thing wrong. The price 100.001 is refused because it is not a whole number
  // of hundredths, the unit the host's prices are built from.
  const Refused refused[] = {{"trade EQ 101 500001 B 5", "error usage: trade"},
                             {"trade XX 101 500001 B 5 100 C1 A1", "error unknown segment"},
                             {"trade EQ 999 500001 B 5 100 C1 A1", "error the host knows no trader 999"},
                             {"trade EQ 101 500001 X 5 100 C1 A1", "error \"X\" is not a side"},
                             {"trade EQ 101 500001 B 5 100.001 C1 A1", "error \"100.001\" is not a price"},
                             {"trade EQ 101 500001 B 5 100 C1 Z9", "error \"Z9\" is not an account"}};
  // rfind from position 0 matches at the start of the answer or not at all, so this is a test of
  // its beginning.
  for (const Refused& r : refused) EXPECT_EQ(ask(r.line).rfind(r.start, 0), 0u) << r.line << ": " << ask(r.line);
  // Booked before any client is connected, so the trade can reach the trader through the download
  // alone.
  const std::string answer = ask("trade EQ 101 500001 B 5 100.50 C1001 A1");
  ASSERT_EQ(answer.rfind("ok trade ", 0), 0u) << answer;
  EXPECT_EQ(ask("trade 500001 100 5"), "ok fed");
  // Only the three-word form was forwarded; neither the refused lines nor the booked trade reached
  // the feed.
  EXPECT_EQ(fed.size(), 1u);

  HostClient client;
  ASSERT_TRUE(client.Connect(host.HostPort(HostSegment::kEquity)));
  const testexchange::HostUser trader = testexchange::SampleUsers().front();
  // The commands above name trader 101 outright, so the sample user who logs on has to be that
  // one.
  ASSERT_EQ(trader.trader, 101);
  HostMessageValues logon = HostClient::Request(10000, client.NextContext());
  logon.fields.Set("PartyIDSessionID", trader.member * 100000 + trader.trader);
  logon.fields.SetText("Password", trader.password);
  ASSERT_TRUE(client.Send(logon));
  ASSERT_TRUE(client.ReadUntil(10001));
  HostMessageValues request = HostClient::Request(10008, client.NextContext());
  request.fields.Set("ApplBegSeqNum", 0);
  request.fields.Set("SubscriptionScope", -1);
  request.fields.Set("PartitionID", 1);
  request.fields.Set("RefApplID", 1);
  ASSERT_TRUE(client.Send(request));
  auto header = client.ReadUntil(10009);
  ASSERT_TRUE(header);
  // One trade in all, which also shows that the refused commands booked nothing.
  EXPECT_EQ(header->fields.Number("ApplTotalMessageCount"), 1);
  auto trade = client.ReadUntil(10500);
  ASSERT_TRUE(trade);
  EXPECT_EQ(trade->fields.Number("ApplResendFlag"), 1);
  EXPECT_EQ(trade->fields.Number("SecurityID"), 500001);
  EXPECT_EQ(trade->fields.Number("LastQty"), 5);
  // 100.50 in the command is 10050 hundredths, sent as 10050 * 1000000 = 10050000000.
  EXPECT_EQ(trade->fields.Number("LastPx"), 10050 * kScale);
  // The account A1 of the command goes out as account type 30.
  EXPECT_EQ(trade->fields.Number("AccountType"), 30);
  EXPECT_EQ(trade->fields.Text("PartyIDClientID"), "C1001");
  // Rebuilds the command's answer from the downloaded id, which proves that the trade announced
  // and the trade delivered are the same one.
  EXPECT_EQ("ok trade " + std::to_string(trade->fields.Number("TradeID")) + " booked", answer);
}

TEST(DelayedAnswer, TheTradeBroadcastComesBeforeTheExecutionResponse) {
  constexpr int64_t kScrip = 500001, kReference = 10000;
  testexchange::NarvPlusHostOptions options;
  options.prepareMarket = [](testexchange::HostEngine& engine) {
    // Puts the counterparty's lowest ask at 10000, the price every order of this test bids.
    engine.SetReference(HostSegment::kEquity, kScrip, kReference, 5);
  };
  testexchange::NarvPlusHost host(options);
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  testexchange::ExchangeCommands commands(host, [](std::string_view) { return std::string("ok fed"); });
  auto ask = [&](const std::string& line) { return commands.Answer(line).value_or("(no answer)"); };
  EXPECT_EQ(ask("delay-answer XX 1 100").rfind("error unknown segment", 0), 0u);
  EXPECT_EQ(ask("delay-answer EQ -2 100").rfind("error \"-2\" is not a count", 0), 0u);
  // One answer, held back 300 ms. The log-on that follows does not use up the count: the first
  // order's answer is still the delayed one.
  EXPECT_EQ(ask("delay-answer EQ 1 300"), "ok answers delayed");

  HostClient client;
  ASSERT_TRUE(client.Connect(host.HostPort(HostSegment::kEquity)));
  const testexchange::HostUser trader = testexchange::SampleUsers().front();
  HostMessageValues logon = HostClient::Request(10000, client.NextContext());
  logon.fields.Set("PartyIDSessionID", trader.member * 100000 + trader.trader);
  logon.fields.SetText("Password", trader.password);
  ASSERT_TRUE(client.Send(logon));
  ASSERT_TRUE(client.ReadUntil(10001));
  // Buys 1 at the counterparty's ask, so the order fills on entry and brings both an execution
  // response and a trade broadcast. The level is full again after each match, so the same order
  // can be sent repeatedly.
  auto buyAtTheAsk = [&] {
    HostMessageValues order = HostClient::Request(10100, client.NextContext());
    order.fields.Set("Price", kReference * kScale);
    order.fields.Set("SecurityID", kScrip);
    order.fields.Set("OrderQty", 1);
    order.fields.Set("Side", 1);
    order.fields.Set("OrdType", 2);
    order.fields.SetText("PartyIDClientID", "CLIENT01");
    order.fields.SetText("Account", "A1");
    return client.Send(order);
  };
  // The delayed order: its broadcast first, then (after the delay) its answer.
  ASSERT_TRUE(buyAtTheAsk());
  // Read takes the very next message, so it proves which came first; ReadUntil would not.
  auto first = client.Read();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->templateId, 10500);
  auto answer = client.ReadUntil(10103);
  ASSERT_TRUE(answer);
  // The next order is answered at once again.
  ASSERT_TRUE(buyAtTheAsk());
  auto next = client.Read();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->templateId, 10103);
  EXPECT_EQ(next->fields.Number("ExecType"), testexchange::kExecTypeFilled);

  // With fill notices on, the execution response asks for a notice per fill;
  // the trade broadcast still comes.
  EXPECT_EQ(ask("fill-notices EQ maybe").rfind("error \"maybe\" is not on or off", 0), 0u);
  EXPECT_EQ(ask("fill-notices EQ on"), "ok fill notices on");
  ASSERT_TRUE(buyAtTheAsk());
  // The broadcast of the order before may still be unread, so this looks for the next 10103 and
  // not simply the next message.
  auto noticed = client.ReadUntil(10103);
  ASSERT_TRUE(noticed);
  EXPECT_EQ(noticed->fields.Number("ExecType"), testexchange::kExecTypeTradeNotice);
  EXPECT_TRUE(client.ReadUntil(10500));
  // The switch acts on the open session in both directions: the next fill is reported as
  // kExecTypeFilled again without a new log-on.
  EXPECT_EQ(ask("fill-notices EQ off"), "ok fill notices off");
  ASSERT_TRUE(buyAtTheAsk());
  auto plain = client.ReadUntil(10103);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->fields.Number("ExecType"), testexchange::kExecTypeFilled);
}

}  // namespace
}  // namespace seeded_trade

// kdp-exchange's run-time commands against the host on loopback TCP, the
// gateway's side played by a client over the host-message description.
#include "testing/exchange/narvplus/exchange_commands.h"

#include <gtest/gtest.h>

#include "host_client.h"

namespace exchange_commands {
namespace {

using narvplustest::HostClient;
using testexchange::HostCounters;
using testexchange::HostSegment;

constexpr int64_t kScrip = 500001;
constexpr int64_t kReference = 10000;  // 100.00
// The buy at 99.00 goes out as 9900 * 1000000 = 9900000000, more than 32 bits hold; the constants
// are int64_t so that such products do not overflow.
constexpr int64_t kScale = 1000000;    // host price units per workstation unit

// The user is copied into a static, so the returned reference stays valid for the whole run,
// whatever becomes of the list it was taken from.
const testexchange::HostUser& Trader() {
  static const testexchange::HostUser trader = testexchange::SampleUsers().front();
  return trader;
}

// The words "MEMBER TRADER", as the commands that name a user by both ids expect them.
std::string TraderWords() { return std::to_string(Trader().member) + " " + std::to_string(Trader().trader); }

// Gives each test a host of its own on loopback, the commands working on it and one client logged
// on to the equity segment. Expected counts such as "1 links, 1 logged on" or "1 session told"
// rest on that single client. `commands` refers to the host and is declared after it, so it is
// destroyed first.
class ExchangeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testexchange::NarvPlusHostOptions options;
    options.prepareMarket = [](testexchange::HostEngine& engine) {
      // The reference of 100.00 and the tick of 5 are what the tests derive their prices from:
      // 99.00 lies under the asks, and 2 % protection makes 102.00.
      engine.SetReference(HostSegment::kEquity, kScrip, kReference, 5);
    };
    host = std::make_unique<testexchange::NarvPlusHost>(options);
    std::string error;
    ASSERT_TRUE(host->Start(error)) << error;
    // The feed is played by this function: it records the line and answers "ok fed", so a test can
    // tell a line that was sent on from one the commands refused themselves.
    commands = std::make_unique<testexchange::ExchangeCommands>(*host, [this](std::string_view line) {
      fed.emplace_back(line);
      return std::string("ok fed");
    });
    // The trader's session, straight on the actual host.
    ASSERT_TRUE(client.Connect(host->HostPort(HostSegment::kEquity)));
    HostMessageValues logon = HostClient::Request(10000, client.NextContext());
    logon.fields.Set("PartyIDSessionID", Trader().member * 100000 + Trader().trader);
    logon.fields.SetText("Password", Trader().password);
    ASSERT_TRUE(client.Send(logon));
    // The log-on's answer is taken off the link here. The tests read messages strictly in order,
    // so their first Read has to be the answer to their own first request.
    auto reply = client.Read();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->templateId, 10001);
  }

  // The add of a limit buy below the counterparty's asks (it rests).
  HostMessageValues BuyBelowTheAsks(int32_t quantity) {
    // Each call takes a new context number for the message. A message built once and sent a second
    // time needs its MsgSeqNum set anew, as the test of the held link does.
    HostMessageValues order = HostClient::Request(10100, client.NextContext());
    // 100 units under the reference is 99.00, the price which the fills and downloads below expect
    // when none other is named.
    order.fields.Set("Price", (kReference - 100) * kScale);
    order.fields.Set("SecurityID", kScrip);
    order.fields.Set("OrderQty", quantity);
    order.fields.Set("Side", 1);
    order.fields.Set("OrdType", 2);
    order.fields.SetText("PartyIDClientID", "CLIENT01");
    order.fields.SetText("Account", "P1");
    return order;
  }
  // Such a buy, sent and answered. Its order number.
  int64_t RestingBuy(int32_t quantity) {
    // EXPECT is used because ASSERT returns without a value and compiles in void functions only.
    // If no answer comes the order number is 0, and the caller's own checks fail later.
    EXPECT_TRUE(client.Send(BuyBelowTheAsks(quantity)));
    auto reply = client.Read();
    EXPECT_TRUE(reply && reply->templateId == 10101);
    return reply ? reply->fields.Number("OrderID") : 0;
  }

  // Answer gives an empty optional for a line that is no command; the text "(no answer)" then
  // shows up in the failed comparison.
  std::string Ask(const std::string& line) { return commands->Answer(line).value_or("(no answer)"); }

  std::unique_ptr<testexchange::NarvPlusHost> host;
  std::unique_ptr<testexchange::ExchangeCommands> commands;
  std::vector<std::string> fed;
  HostClient client;
};

// Sends malformed and impossible commands while one order rests, then shows by the order, the
// counters and the next messages on the link that nothing was changed or sent.
TEST_F(ExchangeCommandsTest, BadCommandsAreRefusedAndChangeNothing) {
  // Five open is the number the cases count on: 6 is the smallest quantity that is one too many.
  const int64_t order = RestingBuy(5);
  const std::string id = std::to_string(order);
  const std::string user = TraderWords();
  const std::string member = std::to_string(Trader().member);
  struct Case {
    std::string line;
    std::string answer;  // the start of the error line
  };
  // The cases cover wrong word counts, unreadable values, unknown segments, users and orders, and
  // well-formed commands that the state forbids, such as logging off from a segment without a
  // session. None of them may take effect, since all run against the same host and order.
  const Case cases[] = {
      {"frobnicate 1", "error unknown command \"frobnicate\""},
      {"fill", "error usage: fill ORDER [QTY] [PRICE]"},
      {"fill 1 2 3 4", "error usage: fill ORDER"},
      {"fill abc", "error \"abc\" is not an order number"},
      {"fill 999", "error the host gave no order 999"},
      {"fill " + id + " 6", "error order " + id + " has only 5 open"},
      {"fill " + id + " -1", "error \"-1\" is not a quantity"},
      {"fill " + id + " 1 99.505", "error \"99.505\" is not a price"},
      {"fill " + id + " 1 0", "error \"0\" is not a price"},
      {"fills " + id, "error usage: fills ORDER COUNT"},
      {"fills " + id + " 0", "error \"0\" is not a count of trades"},
      {"fills " + id + " 6", "error order " + id + " has only 5 open"},
      {"fills 999 1", "error order 999 does not rest"},
      {"refuse " + id, "error usage: refuse ORDER STATUS"},
      {"refuse " + id + " 0", "error \"0\" is not a status"},
      {"refuse " + id + " 40000", "error \"40000\" is not a status"},
      {"refuse 42 235", "error order 42 neither rests"},
      {"limits " + user + " 5 5", "error usage: limits"},
      {"limits " + user + " nothing", "error usage: limits"},
      {"limits " + user + " 5 x 5", "error \"x\" is not a limit"},
      {"limits " + member + " 999 1 2 3", "error the host knows no user " + member + "/999"},
      {"limits x 1 1 2 3", "error \"x\" is not a member id"},
      {"hold link XX", "error unknown segment \"XX\""},
      {"hold link " + member + " 999", "error the host knows no user"},
      {"hold link", "error usage: hold link"},
      {"hold XX", "error unknown segment \"XX\""},
      {"hold EQ x", "error hold SEG [COUNT] [RELEASE-MS]"},
      {"release now", "error unknown segment \"now\""},
      {"refuse-order XX add 1 286 t", "error unknown segment \"XX\""},
      {"refuse-order EQ add 1 286", "error refuse-order SEG add|modify|cancel COUNT CODE TEXT"},
      {"market-remainder EQ x", "error market-remainder SEG [TRADED] [COUNT]"},
      {"rest " + user + " EQ 500001 B 5", "error usage: rest"},
      {"rest " + member + " 999 EQ 500001 B 5 99", "error the host knows no user"},
      {"rest " + user + " ALL 500001 B 5 99", "error unknown segment \"ALL\""},
      {"rest " + user + " EQ 500001 X 5 99", "error \"X\" is not a side"},
      {"rest " + user + " EQ 500001 B 0 99", "error \"0\" is not a quantity"},
      {"rest " + user + " EQ 500001 B 5 0", "error \"0\" is not a price"},
      {"rest " + user + " EQ 500001 B 5 99 CLIENT0123456", "error the client id"},
      {"drop XX", "error unknown segment \"XX\""},
      {"drop EQ after", "error usage: drop"},
      {"drop EQ after x", "error drop SEG after N"},
      {"logoff " + member + " 999", "error " + member + "/999 has no session logged on"},
      {"logoff " + user + " XX", "error unknown segment \"XX\""},
      {"logoff " + user + " DER", "error " + member + "/" + std::to_string(Trader().trader) + " has no session logged on in DER"},
      {"throttle EQ -1", "error throttle SEG COUNT"},
      {"refuse-logon EQ 5", "error refuse-logon needs the text"},
      {"status now", "error usage: status"},
      {"price 500001", "error usage: price SCRIP PRICE [QTY]"},
      {"trade 500001 10", "error usage: trade SCRIP PRICE QTY"},
      {"help nothing", "error unknown command \"nothing\""},
      {std::string(600, 'x'), "error the line is longer than 512 bytes"},
      {"fill " + id + "\x01", "error the line holds a control character"},
  };
  for (const Case& c : cases) {
    // Cut to 60 characters because one of the lines is 600 characters long.
    SCOPED_TRACE(c.line.substr(0, 60));
    // Each line is asked once and its answer kept, so a line accepted by mistake acts a single
    // time.
    const std::string answer = Ask(c.line);
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << answer;
  }
  // Empty lines and comments are no commands.
  EXPECT_FALSE(commands->Answer(""));
  // The comment holds a complete fill command for the resting order, so carrying it out would show
  // in the quantity checked below.
  EXPECT_FALSE(commands->Answer("   # fill " + id));
  // Nothing changed: no feed command went on, the order rests whole, nothing
  // is held or dropped, and the next message the trader hears is the answer
  // to the first good command.
  EXPECT_TRUE(fed.empty());
  // The order is looked up with ASSERT first, as the next line dereferences the result.
  ASSERT_TRUE(host->Order(HostSegment::kEquity, order));
  EXPECT_EQ(host->Order(HostSegment::kEquity, order)->quantity, 5);
  const HostCounters counters = host->Counters(HostSegment::kEquity);
  EXPECT_EQ(counters.drops, 0);
  // The zeros matter here: the refused hold commands left neither a held link nor a held order,
  // and the refused rest commands left the count at the one order of this test.
  EXPECT_EQ(Ask("status").rfind("ok EQ: 1 links, 1 logged on, 0 held, 1 orders, 0 held orders;", 0), 0u)
      << Ask("status");
  // Without a price the fill trades at the order's own limit, 99.00. One of the five is taken, so
  // four stay open.
  EXPECT_EQ(Ask("fill " + id + " 1"), "ok filled EQ order " + id + ": 1 at 99.00, 4 open");
  // This is the first Read since the order was placed. A message caused by one of the refused
  // commands would have come ahead of the trade and failed the template check.
  auto trade = client.Read();
  ASSERT_TRUE(trade);
  EXPECT_EQ(trade->templateId, 10500);
  EXPECT_EQ(Ask("fills " + id + " 2"), "ok filled EQ order " + id + ": 2 trades of 1, 2 open");
  // Two trades of one out of four open leave 3 and then 2, each in a broadcast of its own.
  for (int64_t left : {3, 2}) {
    trade = client.Read();
    ASSERT_TRUE(trade);
    EXPECT_EQ(trade->fields.Number("LastQty"), 1);
    EXPECT_EQ(trade->fields.Number("LeavesQty"), left);
  }
}

// One session goes through the commands in turn. Every message a step causes must be read within
// that step, otherwise the following step takes it for its own answer.
TEST_F(ExchangeCommandsTest, EachCommandSendsWhatTheHostWould) {
  // Feed commands go on to the feed, word for word.
  EXPECT_EQ(Ask("price 500001 101.25 7"), "ok fed");
  EXPECT_EQ(Ask("trade 500001 101.5 3"), "ok fed");
  EXPECT_EQ(fed, (std::vector<std::string>{"price 500001 101.25 7", "trade 500001 101.5 3"}));

  // A fill at a price of its own: the trade broadcast.
  const int64_t order = RestingBuy(5);
  const std::string id = std::to_string(order);
  // The price given wins over the order's limit: a buy limited to 99.00 trades at 99.50, sent as
  // 9950 * 1000000. Two of five are filled, which leaves three.
  EXPECT_EQ(Ask("fill " + id + " 2 99.50"), "ok filled EQ order " + id + ": 2 at 99.50, 3 open");
  auto trade = client.Read();
  ASSERT_TRUE(trade);
  ASSERT_EQ(trade->templateId, 10500);
  EXPECT_EQ(trade->fields.Number("OrderID"), order);
  EXPECT_EQ(trade->fields.Number("LastQty"), 2);
  EXPECT_EQ(trade->fields.Number("LastPx"), 9950 * kScale);
  EXPECT_EQ(trade->fields.Number("LeavesQty"), 3);

  // A refusal: the order event with the status, and the order is gone.
  EXPECT_EQ(Ask("refuse " + id + " 235"), "ok refused EQ order " + id + " with status 235");
  auto event = client.Read();
  ASSERT_TRUE(event);
  ASSERT_EQ(event->templateId, 10117);
  EXPECT_EQ(event->fields.Number("OrderID"), order);
  EXPECT_EQ(event->fields.Number("TransactionStatus"), 235);
  // What is cancelled is the quantity still open, 3 after the fill of 2, not the 5 originally
  // ordered.
  EXPECT_EQ(event->fields.Number("CxlQty"), 3);
  EXPECT_EQ(event->fields.Number("LeavesQty"), 0);
  EXPECT_EQ(Ask("fill " + id).rfind("error order " + id + " does not rest", 0), 0u);

  // Limits: told online at once, then what the limits download answers.
  const std::string user = TraderWords();
  // The three words are buy, sell and net in lakhs. They come back as Limit1, Limit2 and Limit3,
  // each multiplied by kHostLimitUnit.
  EXPECT_EQ(Ask("limits " + user + " 700 600 300"),
            "ok limits of " + std::to_string(Trader().member) + "/" + std::to_string(Trader().trader) +
                ": buy 700 sell 600 net 300 lakhs; 1 session told");
  auto online = client.Read();
  ASSERT_TRUE(online);
  ASSERT_EQ(online->templateId, 10050);
  EXPECT_EQ(online->fields.Number("ApplResendFlag"), 0);
  EXPECT_EQ(online->fields.Number("Limit1"), 700 * testexchange::kHostLimitUnit);
  EXPECT_EQ(online->fields.Number("Limit3"), 300 * testexchange::kHostLimitUnit);
  // Asks for the limits download, RefApplID 9, and returns the next message, the header. The pages
  // it announces stay on the link for the caller to read; with a page count of 0 there are none.
  auto download = [&]() {
    HostMessageValues request = HostClient::Request(10008, client.NextContext());
    request.fields.Set("RefApplID", 9);
    request.fields.Set("ApplBegSeqNum", -1);
    EXPECT_TRUE(client.Send(request));
    return client.Read();
  };
  auto header = download();
  ASSERT_TRUE(header);
  ASSERT_EQ(header->templateId, 10009);
  EXPECT_EQ(header->fields.Number("ApplPageCount"), 1);
  auto page = client.Read();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->templateId, 10050);
  EXPECT_EQ(page->fields.Number("ApplResendFlag"), 1);
  EXPECT_EQ(page->fields.Number("Limit2"), 600 * testexchange::kHostLimitUnit);
  // Taking the limits away shows in the download as a header without pages, so no page is read
  // after it.
  EXPECT_EQ(Ask("limits " + user + " none").rfind("ok no limit set", 0), 0u);
  auto empty = download();
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->templateId, 10009);
  EXPECT_EQ(empty->fields.Number("ApplPageCount"), 0);

  // A held link keeps its answers until the release; the request was taken meanwhile.
  EXPECT_EQ(Ask("hold link EQ"), "ok the EQ links are held");
  // The counter already includes the order filled and refused above, so the wait is for one more
  // than its present value.
  const int ordersBefore = host->Counters(HostSegment::kEquity).orders;
  HostMessageValues held = BuyBelowTheAsks(4);
  ASSERT_TRUE(client.Send(held));
  // While the link is held no answer tells that the order arrived. The host's counter does, and it
  // proves that the request was worked on although its answer is kept back.
  ASSERT_TRUE(host->WaitFor(HostSegment::kEquity,
                            [ordersBefore](const HostCounters& c) { return c.orders == ordersBefore + 1; }));
  EXPECT_NE(Ask("status").find("EQ: 1 links, 1 logged on, 1 held,"), std::string::npos) << Ask("status");
  // Orders held for their check too (the script's hold): status 221, then the release's order event.
  EXPECT_EQ(Ask("hold EQ 1"), "ok hold EQ 1");
  // The same message goes out again as a second order, so it needs a sequence number of its own.
  held.fields.Set("MsgSeqNum", client.NextContext());
  ASSERT_TRUE(client.Send(held));
  // The release must not overtake the order: sent before the host holds it, the command would find
  // no held order and the count in its answer would be wrong.
  ASSERT_TRUE(host->WaitFor(HostSegment::kEquity, [](const HostCounters& c) { return c.held == 1; }));
  // Without a segment the release covers both kinds of hold, the order held for its check and the
  // link.
  EXPECT_EQ(Ask("release"), "ok released 1 held order and 1 link hold");
  // The kept answers come out in the order of the requests: the first order's with status 0, then
  // the second's with the held status, and last the event that tells of its release.
  auto kept = client.Read();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->templateId, 10101);
  EXPECT_EQ(kept->fields.Number("TransactionStatus"), 0);
  auto checked = client.Read();
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->templateId, 10101);
  EXPECT_EQ(checked->fields.Number("TransactionStatus"), testexchange::kStatusHeldForCheck);
  auto released = client.Read();
  ASSERT_TRUE(released);
  EXPECT_EQ(released->templateId, 10117);
  EXPECT_EQ(released->fields.Number("TransactionStatus"), 0);

  // The forced log-off: the notice, and the session is logged off by it.
  EXPECT_EQ(Ask("logoff " + user), "ok logged off 1 session of " + std::to_string(Trader().member) + "/" +
                                       std::to_string(Trader().trader));
  auto notice = client.Read();
  ASSERT_TRUE(notice);
  ASSERT_EQ(notice->templateId, 10012);
  EXPECT_EQ(notice->fields.Text("VarText"), "Session logged off by the exchange");
  // The connection outlives the forced log-off: this request still gets an answer, but a rejection
  // because the session is gone. The link itself is closed by the drop below.
  ASSERT_TRUE(client.Send(HostClient::Request(10018, client.NextContext())));
  auto refused = client.Read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->templateId, 10010);
  EXPECT_EQ(refused->fields.Number("SessionRejectReason"), testexchange::kErrorNotLoggedOn);

  // Dropping the segment closes its links.
  EXPECT_EQ(Ask("drop EQ"), "ok dropped 1 link of EQ");
  EXPECT_TRUE(client.WaitClosed());
}

// Scripted answers to order requests, each followed by the same request once
// more, which the host answers as usual again.
TEST_F(ExchangeCommandsTest, ScriptedOrderAnswers) {
  enum class Request { kLimitAdd, kMarketAdd, kModify, kCancel };
  // One scripted command, the request it acts on and what both answers must look like.
  struct Case {
    const char* command;
    Request request;
    uint16_t answer;       // the first answer's template
    int32_t code;          // 10010: the error; else the status
    const char* text;      // 10010's text
    int32_t restingQty;    // what rests of the order afterwards (-1: not looked at)
    int64_t restingPrice;
    uint16_t usual;        // the answer to the same request next
  };
  const int64_t protection = 10200;  // 2 % over the reference, on the tick
  // A refused modify or cancel must leave the order at 5 and 99.00. "market-remainder EQ" trades
  // nothing, so all 10 rest at the protection price; with 4 given, 4 trade at once and 6 rest
  // there.
  const Case cases[] = {
      {"refuse-order EQ add 1 16500 Security is suspended", Request::kLimitAdd, 10010, 16500,
       "Security is suspended", -1, 0, 10101},
      {"refuse-order EQ add 1 286 Order is under process", Request::kLimitAdd, 10010, 286, "Order is under process",
       -1, 0, 10101},
      {"refuse-order EQ modify 1 891 Order is already being modified", Request::kModify, 10010, 891,
       "Order is already being modified", 5, kReference - 100, 10107},
      {"refuse-order EQ cancel 1 286 Order is under process", Request::kCancel, 10010, 286, "Order is under process",
       5, kReference - 100, 10110},
      {"check-accept EQ", Request::kLimitAdd, 10101, testexchange::kStatusCheckAccepted, "", 7, kReference - 100,
       10101},
      {"market-remainder EQ", Request::kMarketAdd, 10101, testexchange::kStatusMarketToLimit, "", 10, protection,
       10103},
      {"market-remainder EQ 4", Request::kMarketAdd, 10103, testexchange::kStatusMarketToLimit, "", 6, protection,
       10103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A modify or cancel needs an order to act on, placed before the script is armed. For the adds
    // the target stays 0, since the host gives the number in its answer.
    const int64_t target = c.request == Request::kModify || c.request == Request::kCancel ? RestingBuy(5) : 0;
    // Builds the case's request anew at each call, so the repeated one differs from the first in
    // its context number alone.
    auto send = [&]() {
      HostMessageValues m = HostClient::Request(c.request == Request::kModify   ? 10106
                                                : c.request == Request::kCancel ? 10109
                                                                                : 10100,
                                                client.NextContext());
      m.fields.Set("SecurityID", kScrip);
      // A cancel names just the security and the order, so it is sent here, before the price and
      // client fields are set.
      if (c.request == Request::kCancel) {
        m.fields.Set("OrderID", target);
        EXPECT_TRUE(client.Send(m));
        return client.Read();
      }
      m.fields.Set("Side", 1);
      m.fields.SetText("PartyIDClientID", "CLIENT01");
      m.fields.SetText("Account", "P1");
      if (c.request == Request::kMarketAdd) {
        // A market order carries the host's no-price value and a protection percentage in units of
        // 10^-8. 2 % over the reference of 10000 is 10200, already a multiple of the tick of 5.
        m.fields.Set("Price", testexchange::kHostNoPriceValue);
        m.fields.Set("OrdType", 5);
        m.fields.Set("MaxPricePercentage", 200000000);  // 2 %
        m.fields.Set("OrderQty", 10);
      } else if (c.request == Request::kLimitAdd) {
        m.fields.Set("Price", (kReference - 100) * kScale);
        m.fields.Set("OrdType", 2);
        m.fields.Set("OrderQty", 7);
      } else {
        m.fields.Set("OrderID", target);
        // The modify asks for 98.95, unlike the 99.00 the order rests at, so a refused modify that
        // was applied all the same would show in the resting price.
        m.fields.Set("Price", (kReference - 105) * kScale);
        m.fields.Set("OrigOrderQty", 3);
        m.fields.Set("OrdType", 2);
      }
      EXPECT_TRUE(client.Send(m));
      return client.Read();
    };
    // The command has to be given before the request, as it sets the answer for the next matching
    // one.
    const std::string answer = Ask(c.command);
    ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
    auto first = send();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->templateId, c.answer);
    int64_t order = target;
    // An error answer gives no order number to go by, so `order` stays the target. For a refused
    // add that is 0, and its restingQty of -1 skips the look into the book.
    if (c.answer == 10010) {
      EXPECT_EQ(first->fields.Number("SessionRejectReason"), c.code);
      EXPECT_EQ(first->fields.Text("VarText"), c.text);
    } else {
      EXPECT_EQ(first->fields.Number("TransactionStatus"), c.code);
      order = first->fields.Number("OrderID");
    }
    if (c.answer == 10103) {
      // MarketToLimitPx is compared in workstation units, 10200, whereas the Price of the 10101
      // answer below is in host units, 10200 * 1000000.
      EXPECT_EQ(first->fields.Number("MarketToLimitPx"), c.restingPrice);
      EXPECT_EQ(first->fields.Number("LeavesQty"), c.restingQty);
      // The market order is for 10, so with 6 resting the answer must report 4 traded.
      EXPECT_EQ(first->fields.Number("CumQty"), 10 - c.restingQty);
      // The execution's trade broadcast follows its answer. It is read here so that the repeated
      // request does not get it as its reply.
      auto trade = client.Read();
      ASSERT_TRUE(trade);
      EXPECT_EQ(trade->templateId, 10500);
    } else if (c.answer == 10101 && c.request == Request::kMarketAdd) {
      EXPECT_EQ(first->fields.Number("Price"), c.restingPrice * kScale);
    }
    // The book is looked at before the request is repeated, because the second modify or cancel
    // really changes the order.
    if (c.restingQty >= 0) {
      const auto resting = host->Order(HostSegment::kEquity, order);
      ASSERT_TRUE(resting);
      EXPECT_EQ(resting->quantity, c.restingQty);
      EXPECT_EQ(resting->price, c.restingPrice);
    }
    auto usual = send();
    ASSERT_TRUE(usual);
    EXPECT_EQ(usual->templateId, c.usual);
    if (c.usual != 10010) {
      EXPECT_EQ(usual->fields.Number("TransactionStatus"), 0);
    }
    // An ordinary market order trades on entry. Its broadcast is taken off the link, or the next
    // case would read it in place of its own answer.
    if (c.usual == 10103) {
      // The market order's trade.
      auto trade = client.Read();
      ASSERT_TRUE(trade);
      EXPECT_EQ(trade->templateId, 10500);
    }
  }
}

// Orders rested by the command, even at a price the counterparty would
// meet, wait in the book for the log-on's pending-order download: twelve a page.
TEST_F(ExchangeCommandsTest, RestedOrdersComeInTheLogonDownload) {
  // One more than the twelve records of a page, so the download needs a second page holding a
  // single order.
  constexpr int kOrders = 13;
  for (int i = 0; i < kOrders; ++i) {
    // Quantities 1 to 13 and clients CL0 to CL12 make each order recognisable, so the download can
    // be checked for its sequence as well as its count.
    const std::string answer = Ask("rest " + TraderWords() + " EQ " + std::to_string(kScrip) + " B " +
                                   std::to_string(i + 1) + " 101.00 CL" + std::to_string(i));
    ASSERT_EQ(answer.rfind("ok order ", 0), 0u) << answer;
  }
  ASSERT_TRUE(client.Send(HostClient::Request(10999, client.NextContext())));
  std::vector<HostFieldValues> records;
  for (int page = 0; page < 2; ++page) {
    auto reply = client.Read();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->templateId, 10998);
    // Just the second of the two pages is marked as the last fragment.
    EXPECT_EQ(reply->fields.Number("LastFragment"), page == 1 ? 1 : 0);
    records.insert(records.end(), reply->records.begin(), reply->records.end());
  }
  ASSERT_EQ(records.size(), size_t{kOrders});
  for (int i = 0; i < kOrders; ++i) {
    EXPECT_EQ(records[size_t(i)].Number("LeavesQty"), i + 1);
    // The orders still rest whole at 101.00, one rupee over the reference.
    EXPECT_EQ(records[size_t(i)].Number("Price"), (kReference + 100) * kScale);
    EXPECT_EQ(records[size_t(i)].Text("PartyIDClientID"), "CL" + std::to_string(i));
  }
}

// Orders the host took out are listed, pages 10116, by the returned-order
// download (sub-key 7) the gateway asks at log-on; none: an empty header.
TEST_F(ExchangeCommandsTest, ReturnedOrdersComeInTheReturnedOrderDownload) {
  // Asks for the returned-order download and gives back its header, or nothing if the send fails.
  // The pages are left for the caller.
  auto download = [&] {
    HostMessageValues request = HostClient::Request(10008, client.NextContext());
    request.fields.Set("ApplBegSeqNum", -2);
    request.fields.Set("SubscriptionScope", -1);
    request.fields.Set("PartitionID", 1);
    request.fields.Set("RefApplID", 7);
    return client.Send(request) ? client.ReadUntil(10009) : std::nullopt;
  };
  // Asked before any order is taken out, so the two entries further down can come from this test's
  // commands alone.
  auto empty = download();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->fields.Number("ApplTotalMessageCount"), 0);
  EXPECT_EQ(empty->fields.Number("ApplPageCount"), 0);

  // The quantities 5 and 7 tell the two orders apart in their pages.
  const int64_t returned = RestingBuy(5), changed = RestingBuy(7);
  ASSERT_EQ(Ask("return " + std::to_string(returned) + " 103").rfind("ok ", 0), 0u);
  // Each event is awaited before the next command, so the orders are taken out in the sequence the
  // pages are checked in. Status 103 is announced by a 10112, status 199 by a 10117.
  ASSERT_TRUE(client.ReadUntil(10112));
  ASSERT_EQ(Ask("change " + std::to_string(changed) + " 199").rfind("ok ", 0), 0u);
  ASSERT_TRUE(client.ReadUntil(10117));
  auto header = download();
  ASSERT_TRUE(header);
  // Each returned order fills a page of its own, so two orders make a total of 2 and two pages.
  EXPECT_EQ(header->fields.Number("ApplTotalMessageCount"), 2);
  EXPECT_EQ(header->fields.Number("ApplPageCount"), 2);
  const std::pair<int64_t, int16_t> expected[] = {{returned, 103}, {changed, 199}};
  for (const auto& [order, status] : expected) {
    auto page = client.Read();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->templateId, 10116);
    EXPECT_EQ(page->fields.Number("ApplResendFlag"), 1);
    EXPECT_EQ(page->fields.Number("OrderID"), order);
    EXPECT_EQ(page->fields.Number("ReturnReason"), status);
    EXPECT_EQ(page->fields.Number("OrdType"), 2);
    EXPECT_EQ(page->fields.Number("OrderQty"), order == returned ? 5 : 7);
    EXPECT_EQ(page->fields.Number("Price"), (kReference - 100) * kScale);
    EXPECT_EQ(page->fields.Text("PartyIDClientID"), "CLIENT01");
  }
}

// A release names its segment: the other segments' held orders stay held.
TEST_F(ExchangeCommandsTest, AReleaseOfASegmentReleasesOnlyItsOrders) {
  ASSERT_EQ(Ask("hold EQ 1"), "ok hold EQ 1");
  ASSERT_TRUE(client.Send(BuyBelowTheAsks(4)));
  auto held = client.Read();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->fields.Number("TransactionStatus"), testexchange::kStatusHeldForCheck);
  // The release of the other segment finds nothing. That the order stayed held is shown by the
  // next command, which still counts one.
  EXPECT_EQ(Ask("release DER"), "ok released 0 held orders and 0 link holds");
  EXPECT_EQ(Ask("release EQ"), "ok released 1 held order and 0 link holds");
  auto released = client.Read();
  ASSERT_TRUE(released);
  EXPECT_EQ(released->templateId, 10117);
}

// The host's own order events: each command, the message its owner gets and
// whether the order still rests.
TEST_F(ExchangeCommandsTest, OrderEventsReachTheOwnerAsTheGatewayReadsThem) {
  struct Case {
    std::string command;  // after the order number
    uint16_t templateId;
    int16_t status;
    bool rests;  // afterwards
    int32_t orderQty;
  };
  // Without a status a return uses 235. Status 103 has a template of its own, the others come as
  // 10117. Of the risk-reduction statuses 216 leaves the order as it is, 217 sets the quantity,
  // 218 sets quantity and price, and 219 takes the order out.
  const Case cases[] = {
      {"return {}", 10117, 235, false, 5},
      {"return {} 103", 10112, 103, false, 5},
      {"return {} 235", 10117, 235, false, 5},
      {"change {} 199", 10117, 199, false, 5},
      {"change {} 243", 10117, 243, false, 5},
      {"rrm {} 216", 10117, 216, true, 5},
      {"rrm {} 217 3", 10117, 217, true, 3},
      {"rrm {} 218 4 98.50", 10117, 218, true, 4},
      {"rrm {} 219", 10117, 219, false, 5},
  };
  for (const Case& c : cases) {
    // A new order for each case, as several of the commands take theirs out of the book.
    const int64_t order = RestingBuy(5);
    const std::string id = std::to_string(order);
    std::string line = c.command;
    // Puts the order number in place of the braces, wherever the command has it: "rrm {} 217 3"
    // becomes "rrm ID 217 3".
    line.replace(line.find("{}"), 2, id);
    EXPECT_EQ(Ask(line).rfind("ok ", 0), 0u) << line;
    auto event = client.Read();
    ASSERT_TRUE(event) << line;
    EXPECT_EQ(event->templateId, c.templateId) << line;
    EXPECT_EQ(event->fields.Number("OrderID"), order) << line;
    EXPECT_EQ(event->fields.Number("TransactionStatus"), c.status) << line;
    EXPECT_EQ(event->fields.Number("OrderQty"), c.orderQty) << line;
    EXPECT_EQ(event->fields.Number("SecurityID"), kScrip) << line;
    EXPECT_EQ(event->fields.Text("PartyIDClientID"), "CLIENT01") << line;
    if (line.find("98.50") != std::string::npos) {
      EXPECT_EQ(event->fields.Number("Price"), 9850 * kScale);
    }
    // The fill serves as the test whether the order still rests: it succeeds just then. Its trade
    // has to be read, or the next case would find it ahead of its own answer.
    EXPECT_EQ(Ask("fill " + id).rfind("ok filled", 0) == 0, c.rests) << line;
    if (c.rests) client.Read();  // the fill's trade broadcast
  }
  // Statuses that are not of the kind, and orders that do not rest, change nothing.
  const std::string id = std::to_string(RestingBuy(5));
  // 199 belongs to change and 235 to return, so each is refused by the other command; 215 is none
  // of the rrm statuses. The rest fail on a quantity of 0, an order that does not rest and a price
  // with three decimals.
  for (const std::string& bad : std::vector<std::string>{"return " + id + " 199", "change " + id + " 235", "rrm " + id + " 215",
                                 "rrm " + id + " 217 0", "return 99", "rrm " + id + " 218 4 98.505"}) {
    EXPECT_EQ(Ask(bad).rfind("error", 0), 0u) << bad;
  }
  // The order can still be filled, so none of the refused commands took it out.
  EXPECT_EQ(Ask("fill " + id + " 1").rfind("ok filled EQ order " + id + ": 1 at", 0), 0u);
}

// Cancels a user's orders in one scrip except the named ones, checks how the spared ids are spread
// over the messages, and ends with the end-of-day return of what is left.
TEST_F(ExchangeCommandsTest, AMassCancellationSparesTheNamedOrdersOverItsParts) {
  std::vector<int64_t> orders;
  for (int i = 0; i < 5; ++i) orders.push_back(RestingBuy(1 + i));
  const std::string user = TraderWords();
  const std::string spared = std::to_string(orders[1]) + " " + std::to_string(orders[3]);
  // The 2 after the scrip is the number of messages the cancellation is split into; the ids behind
  // it are the orders to spare. Of five orders two are named, so three are cancelled.
  EXPECT_EQ(Ask("masscancel " + user + " EQ 500001 2 " + spared),
            "ok mass cancellation of " + std::to_string(Trader().member) + "/" + std::to_string(Trader().trader) +
                ": 3 cancelled, 2 spared");
  std::vector<int64_t> sparedSeen;
  for (int part = 0; part < 2; ++part) {
    auto m = client.Read();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->templateId, 10122);
    EXPECT_EQ(m->fields.Number("MassActionType"), part == 1 ? 1 : 0);  // the last part is marked
    EXPECT_EQ(m->fields.Number("SecurityID"), kScrip);
    EXPECT_EQ(m->fields.Text("MassActionReason"), "t");
    // The ids are gathered over both parts and compared as one list, so the test does not fix
    // which part carries which id.
    for (const auto& r : m->records) sparedSeen.push_back(r.Number("NotAffectedOrderID"));
  }
  EXPECT_EQ(sparedSeen, (std::vector<int64_t>{orders[1], orders[3]}));
  for (size_t i = 0; i < orders.size(); ++i) {
    const bool rests = i == 1 || i == 3;
    // A successful fill shows that the order was spared. It also takes the whole order out, so the
    // end-of-day return below counts only the one placed afterwards.
    EXPECT_EQ(Ask("fill " + std::to_string(orders[i])).rfind("ok filled", 0) == 0, rests) << i;
    if (rests) client.Read();
  }
  // A spared id that is not one of the user's resting orders there changes nothing.
  const int64_t left = RestingBuy(2);
  EXPECT_EQ(Ask("masscancel " + user + " EQ 500001 1 12345").rfind("error order 12345 is not a resting order", 0), 0u);
  EXPECT_EQ(Ask("masscancel " + user + " DER 500001").rfind("error", 0), 0u);  // no session there
  // The end-of-day return takes the rest out with the event 10308 's'.
  EXPECT_EQ(Ask("eod " + user + " EQ"), "ok end of day for " + std::to_string(Trader().member) + "/" +
                                             std::to_string(Trader().trader) + ": 1 returned");
  auto eod = client.Read();
  ASSERT_TRUE(eod);
  ASSERT_EQ(eod->templateId, 10308);
  EXPECT_EQ(eod->fields.Text("MassActionReason"), "s");
  EXPECT_EQ(Ask("fill " + std::to_string(left)).rfind("error", 0), 0u);
}

// Covers the limits of one trader in one segment, given as KEY=VALUE words, then the rows by scrip
// and by group, and last the segment-wide risk-reduction notice. Changes are followed by reading
// what they send to the session, so the messages stay in step with the commands.
TEST_F(ExchangeCommandsTest, SegmentLimitsAndTheRiskReductionNotice) {
  const std::string trader = std::to_string(Trader().trader);
  struct Case {
    std::string words;
    std::string answer;  // its start
  };
  // Bad values, a hex word that is none, an unknown key, a key without a value and an unknown
  // trader are refused before anything is told. The Read after the first good command depends on
  // that.
  for (const Case& c : std::vector<Case>{
           {"limits " + trader + " EQ gross-buy=x", "error \"x\" is not a limit"},
           {"limits " + trader + " EQ buy-qty=-2", "error \"-2\" is not a quantity"},
           {"limits " + trader + " EQ rights=zz", "error \"zz\" is not a hex word"},
           {"limits " + trader + " EQ speed=1", "error unknown key \"speed\""},
           {"limits " + trader + " EQ gross-buy", "error \"gross-buy\" is not KEY=VALUE"},
           {"limits 999 EQ net=1", "error the host knows no trader 999"},
           {"rrm MARS", "error usage: rrm ORDER STATUS"}}) {
    EXPECT_EQ(Ask(c.words).rfind(c.answer, 0), 0u) << c.words << " -> " << Ask(c.words);
  }
  // Told at once; keys not given keep their values; the download answers the same.
  EXPECT_EQ(Ask("limits " + trader + " EQ gross-buy=1 gross-sell=1 net=-1 buy-qty=50 rights=40000000"),
            "ok EQ limits of trader " + trader + ": gross buy 1 sell 1 net -1 lakhs; 1 session told");
  auto online = client.Read();
  ASSERT_TRUE(online);
  ASSERT_EQ(online->templateId, 10050);
  // Limits in lakhs are multiplied by kHostLimitUnit, the -1 of the net limit included, while the
  // quantities in Word72 and Word76 come unscaled. Word76 reads -1 although the command gives no
  // key for it.
  EXPECT_EQ(online->fields.Number("Limit1"), 1 * testexchange::kHostLimitUnit);
  EXPECT_EQ(online->fields.Number("Limit3"), -1 * testexchange::kHostLimitUnit);
  EXPECT_EQ(online->fields.Number("Word72"), 50);
  EXPECT_EQ(online->fields.Number("Word76"), -1);
  // The rights word 40000000 is hexadecimal, a single bit set; it reads as "N" in the first of
  // these flags and "Y" in the second.
  EXPECT_EQ(online->fields.Text("Flag84"), "N");
  EXPECT_EQ(online->fields.Text("Flag85"), "Y");
  EXPECT_EQ(Ask("limits " + trader + " EQ gross-buy=2").rfind("ok EQ limits of trader " + trader + ": gross buy 2 "
                                                              "sell 1 net -1", 0), 0u);
  // The second command tells the session too. Its message is dropped here so that the next Read
  // gets the download's header.
  ASSERT_TRUE(client.Read());
  HostMessageValues request = HostClient::Request(10008, client.NextContext());
  request.fields.Set("RefApplID", 9);
  request.fields.Set("ApplBegSeqNum", -1);
  ASSERT_TRUE(client.Send(request));
  ASSERT_TRUE(client.Read());  // the header
  auto page = client.Read();
  ASSERT_TRUE(page);
  // The download merges both commands: the gross buy of 2 from the second and the quantity of 50
  // from the first.
  EXPECT_EQ(page->fields.Number("Limit1"), 2 * testexchange::kHostLimitUnit);
  EXPECT_EQ(page->fields.Number("Word72"), 50);
  // Another segment's limits tell no equity session.
  EXPECT_EQ(Ask("limits " + trader + " DER net=3"),
            "ok DER limits of trader " + trader + ": gross buy 500 sell 500 net 3 lakhs; 0 sessions told");

  // Scrip-wise and group-wise rows: sent at once, and what their downloads answer.
  EXPECT_EQ(Ask("scrip-limit " + trader + " " + std::to_string(kScrip) + " 40 -1"),
            "ok EQ scrip " + std::to_string(kScrip) + " limits of trader " + trader + ": buy 40 sell -1; 1 session told");
  auto scrips = client.Read();
  ASSERT_TRUE(scrips);
  ASSERT_EQ(scrips->templateId, 10052);
  ASSERT_EQ(scrips->records.size(), 1u);
  EXPECT_EQ(scrips->records[0].Number("Word0"), kScrip);
  EXPECT_EQ(scrips->records[0].Number("Word2"), -1);
  EXPECT_EQ(Ask("group-limit " + trader + " EQ A 3 -1").rfind("ok EQ group A limits of trader " + trader, 0), 0u);
  auto groups = client.Read();
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->templateId, 10051);
  ASSERT_EQ(groups->records.size(), 1u);
  EXPECT_EQ(groups->records[0].Text("GroupName"), "A");
  EXPECT_EQ(groups->records[0].Number("Limit1"), 3 * testexchange::kHostLimitUnit);
  // A group of three letters is refused, and no message follows, so the next Read belongs to the
  // download.
  EXPECT_EQ(Ask("group-limit " + trader + " EQ ABC 1 1").rfind("error \"ABC\" is not a group", 0), 0u);
  request = HostClient::Request(10008, client.NextContext());
  // RefApplID 11 asks for the rows by scrip; the 9 used above asks for the trader's limits.
  request.fields.Set("RefApplID", 11);
  request.fields.Set("ApplBegSeqNum", -1);
  ASSERT_TRUE(client.Send(request));
  auto scripHeader = client.Read();
  ASSERT_TRUE(scripHeader);
  EXPECT_EQ(scripHeader->fields.Number("ApplPageCount"), 1);
  auto scripPage = client.Read();
  ASSERT_TRUE(scripPage);
  EXPECT_EQ(scripPage->templateId, 10052);
  // The row comes as the same template as when it was set; the resend flag marks it as a download.
  EXPECT_EQ(scripPage->fields.Number("ApplResendFlag"), 1);

  // Given a segment in place of an order number, rrm sends a notice to the segment's sessions and
  // touches no order.
  EXPECT_EQ(Ask("rrm EQ"), "ok risk-reduction notice to 1 EQ session");
  auto notice = client.Read();
  ASSERT_TRUE(notice);
  ASSERT_EQ(notice->templateId, 10033);
  EXPECT_EQ(notice->fields.Number("RiskNotificationKind"), 1);
  EXPECT_EQ(notice->fields.Number("ListUpdateAction"), 1);
  char member[8];
  // The notice's text begins with the member id padded to five digits, so a member 1001 reads
  // 01001.
  std::snprintf(member, sizeof member, "%05d", Trader().member);
  EXPECT_EQ(notice->fields.Text("ClientText").substr(0, 5), member);
}

// Checks a fixed list of verbs against the help text; a command added later is not covered until
// its verb is added to the list.
TEST_F(ExchangeCommandsTest, HelpNamesEveryCommand) {
  const std::string help = Ask("help");
  for (const char* verb : {"price", "trade", "walk", "fill", "refuse", "limits", "hold", "release", "drop", "logoff",
                           "refuse-logon", "throttle", "status", "refuse-order", "check-accept",
                           "market-remainder", "rest", "return", "change", "rrm", "masscancel", "eod", "session",
                           "scrip-limit", "group-limit"}) {
    // The blanks on both sides keep a longer verb from standing in for a shorter one:
    // "refuse-order" does not count as "refuse".
    EXPECT_NE(help.find(std::string(" ") + verb + " "), std::string::npos) << verb;
  }
  EXPECT_EQ(Ask("help fill").rfind("ok fill ORDER [QTY] [PRICE]: ", 0), 0u);
  // Without a feed, feed commands say how to give one.
  testexchange::ExchangeCommands alone(*host, testexchange::ForwardToFeed(""));
  EXPECT_EQ(alone.Answer("price 500001 101")->rfind("error no feed to send to", 0), 0u);
}

}  // namespace
}  // namespace exchange_commands

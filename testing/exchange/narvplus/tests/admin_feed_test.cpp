// The administrators' online feed: "admin-trade TRADER SEG CODE B|S QTY PRICE"
// makes a trade at once; the trader's session and the member's administrator
// get it, the administrator's copy naming the trader; the administrator's
// download of the member's trades names the trader the same way.
#include <gtest/gtest.h>

#include "host_client.h"
#include "testing/exchange/narvplus/exchange_commands.h"

namespace admin_feed {
namespace {

using narvplustest::HostClient;
using testexchange::HostSegment;

// An ASSERT that fails in here ends this helper, not the calling test, which runs on with a client
// that is not logged on.
void LogOn(HostClient& client, const testexchange::HostUser& user) {
  HostMessageValues logon = HostClient::Request(10000, client.NextContext());
  // Member and trader share one number, the trader in the low five digits: 1001 and 101 give
  // 100100101.
  logon.fields.Set("PartyIDSessionID", user.member * 100000 + user.trader);
  logon.fields.SetText("Password", user.password);
  ASSERT_TRUE(client.Send(logon));
  ASSERT_TRUE(client.ReadUntil(10001));
}

TEST(AdminFeed, ATradeReachesTheTraderAndTheMembersAdministrator) {
  testexchange::NarvPlusHost host{testexchange::NarvPlusHostOptions{}};
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  testexchange::ExchangeCommands commands(host, [](std::string_view) { return std::string("ok fed"); });
  auto ask = [&](const std::string& line) { return commands.Answer(line).value_or("(no answer)"); };
  // Each line spoils one thing in an otherwise usable command, so the error text tells which check
  // refused it. A price of 7.505 fails because it has more than two decimals.
  const std::pair<const char*, const char*> refused[] = {
      {"admin-trade 101 EQ 500001 B 100", "error usage"},
      {"admin-trade abc EQ 500001 B 100 750", "error \"abc\" is not a trader id"},
      {"admin-trade 101 XX 500001 B 100 750", "error unknown segment"},
      {"admin-trade 101 EQ 500001 Q 100 750", "error \"Q\" is not a side"},
      {"admin-trade 101 EQ 500001 B 0 750", "error \"0\" is not a quantity"},
      {"admin-trade 101 EQ 500001 B 100 7.505", "error \"7.505\" is not a price"},
      {"admin-trade 555 EQ 500001 B 100 750", "error the host knows no trader 555"}};
  for (const auto& [line, start] : refused) EXPECT_EQ(ask(line).rfind(start, 0), 0u) << line << ": " << ask(line);

  const std::vector<testexchange::HostUser> users = testexchange::SampleUsers();
  const auto find = [&](int32_t trader) {
    for (const auto& u : users)
      if (u.trader == trader) return u;
    return testexchange::HostUser{};
  };
  HostClient trader, admin;
  ASSERT_TRUE(trader.Connect(host.HostPort(HostSegment::kEquity)));
  ASSERT_TRUE(admin.Connect(host.HostPort(HostSegment::kEquity)));
  // Both sessions are logged on before the trade is made, because the test reads the live copies
  // from them.
  LogOn(trader, find(101));
  LogOn(admin, find(200));

  const std::string answer = ask("admin-trade 101 EQ 500001 B 100 750.00");
  ASSERT_EQ(answer.rfind("ok trade ", 0), 0u) << answer;
  // The trade number follows "ok trade ", which is nine characters.
  const int64_t number = std::stoll(answer.substr(9));
  // 1001 * 100000 + 101 = 100100101, the same packing as in the log-on.
  constexpr int64_t kOwner = 1001 * 100000 + 101;
  auto own = trader.ReadUntil(10500);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->fields.Number("TradeID"), number);
  EXPECT_EQ(own->fields.Number("ApplResendFlag"), 0);
  auto copy = admin.ReadUntil(10500);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->fields.Number("TradeID") % 100000, 101);
  // In the administrator's copy TradeID holds the packed owner and the trade number moves to
  // SideTradeID; in the trader's own copy above TradeID is the trade number.
  EXPECT_EQ(copy->fields.Number("TradeID"), kOwner);
  EXPECT_EQ(copy->fields.Number("SideTradeID"), number);
  EXPECT_EQ(copy->fields.Number("LastQty"), 100);
  EXPECT_EQ(copy->fields.Number("CumQty"), 100);
  EXPECT_EQ(copy->fields.Number("Side"), 1);
  EXPECT_EQ(copy->fields.Number("SecurityID"), 500001);

  // The administrator's download of the member's trades names the trader too.
  HostMessageValues request = HostClient::Request(10008, admin.NextContext());
  request.fields.Set("ApplBegSeqNum", 0);
  request.fields.Set("SubscriptionScope", 1);
  request.fields.Set("PartitionID", 1);
  request.fields.Set("RefApplID", 1);
  ASSERT_TRUE(admin.Send(request));
  auto header = admin.ReadUntil(10009);
  ASSERT_TRUE(header);
  // A total of 1 also shows that the refused commands for trader 101 left no trade behind.
  EXPECT_EQ(header->fields.Number("ApplTotalMessageCount"), 1);
  auto page = admin.ReadUntil(10500);
  ASSERT_TRUE(page);
  // The resend flag is 1 in a download and 0 in the live message, which tells the two apart
  // although both are 10500.
  EXPECT_EQ(page->fields.Number("ApplResendFlag"), 1);
  EXPECT_EQ(page->fields.Number("TradeID"), kOwner);
}

}  // namespace
}  // namespace admin_feed

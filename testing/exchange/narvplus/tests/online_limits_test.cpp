// The older host's limit sets as the NARVPlus host sees them, over loopback
// TCP: the bridge's changes reach the trader's session at once (10050,
// 10051, 10052), an administrator's group or scrip download answers the
// trader its scope names, and a suspended trader's log-on and orders are
// refused with their text.
#include "testing/exchange/narvplus/online_limits_bridge.h"

#include <gtest/gtest.h>

#include "host_client.h"

namespace online_limits {
namespace {

using narvplustest::HostClient;
using testexchange::HostSegment;

// Orders and SetReference take the scrip as 64 bits while scripLimit takes 32, hence the int32_t
// casts in the tests; 500001 fits both.
constexpr int64_t kScrip = 500001;

// Each test gets its own store, host and hooks, so limits or rights changed in one test cannot
// reach the next.
class OnlineLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testexchange::NarvPlusHostOptions options;
    // The host works on the fixture's own store, not on a private one, so a test can change a
    // trader with store->Update while the host runs and sessions are open.
    options.engine.traders = store;
    options.prepareMarket = [](testexchange::HostEngine& engine) {
      engine.SetReference(HostSegment::kEquity, kScrip, 10000, 5);
    };
    host = std::make_unique<testexchange::NarvPlusHost>(options);
    std::string error;
    // A fatal failure here ends SetUp and keeps the test body from running, so no test uses online
    // without a started host.
    ASSERT_TRUE(host->Start(error)) << error;
    online = testexchange::OnlineLimitsOf(*host);
  }
  // A session of the user on the equity host: the log-on's answer.
  std::optional<HostMessageValues> LogOn(HostClient& client, int32_t trader) {
    // EXPECT rather than ASSERT, because ASSERT returns no value and this function must return
    // one. The answer is handed back unjudged: callers look for 10001 when the log-on is accepted
    // and 10010 when it is refused.
    EXPECT_TRUE(client.Connect(host->HostPort(HostSegment::kEquity)));
    HostMessageValues logon = HostClient::Request(10000, client.NextContext());
    logon.fields.Set("PartyIDSessionID", testexchange::HostUserKey(1001, trader));
    logon.fields.SetText("Password", testexchange::kSamplePassword);
    EXPECT_TRUE(client.Send(logon));
    return client.Read();
  }
  // The group (10) or scrip (11) limits download for the trader in the scope.
  std::optional<HostMessageValues> Download(HostClient& client, int kind, int32_t scope) {
    HostMessageValues request = HostClient::Request(10008, client.NextContext());
    request.fields.Set("RefApplID", kind);
    request.fields.Set("ApplBegSeqNum", -1);
    request.fields.Set("SubscriptionScope", scope);
    EXPECT_TRUE(client.Send(request));
    auto header = client.Read();
    // A header that announces no pages is followed by nothing, so a second Read would wait for a
    // message that does not come. No header and no pages both end as nullopt.
    if (!header || header->fields.Number("ApplPageCount") == 0) return std::nullopt;
    return client.Read();
  }

  std::shared_ptr<testexchange::TraderStore> store = std::make_shared<testexchange::TraderStore>();
  std::unique_ptr<testexchange::NarvPlusHost> host;
  // Hooks into the running host. Members are destroyed in reverse order, so these go before the
  // host, and the host before the fixture's hold on the store.
  testexchange::OnlineLimits online;
};

TEST_F(OnlineLimitsTest, SetsReachTheTradersSessionAtOnce) {
  HostClient trader;
  ASSERT_EQ(LogOn(trader, 101)->templateId, 10001);
  // A copy of the stored record, so that only grossBuy differs when the whole set is handed back.
  testexchange::StoredTrader limits = *store->Find(1001, 101);
  limits.grossBuy = 1;
  online.traderLimits(limits);
  auto told = trader.Read();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->templateId, 10050);
  // The message counts in kHostLimitUnit: a stored limit of 1 goes out as exactly one unit.
  EXPECT_EQ(told->fields.Number("Limit1"), testexchange::kHostLimitUnit);
  // 0 marks a message pushed to the live session; a trade that comes from a download carries 1 in
  // this field.
  EXPECT_EQ(told->fields.Number("ApplResendFlag"), 0);

  online.groupLimit(1001, 101, "A", 3, -1);
  told = trader.Read();
  ASSERT_TRUE(told);
  ASSERT_EQ(told->templateId, 10051);
  ASSERT_EQ(told->records.size(), 1u);
  EXPECT_EQ(told->records[0].Text("GroupName"), "A");

  EXPECT_TRUE(online.scripLimit(1001, 101, int32_t(kScrip), 10, 20, false));
  told = trader.Read();
  ASSERT_TRUE(told);
  ASSERT_EQ(told->templateId, 10052);
  ASSERT_EQ(told->records.size(), 1u);
  // The last argument removes the row. It was the only one, so the message that follows has no
  // records, and removing it again returns false because nothing is left to change.
  EXPECT_TRUE(online.scripLimit(1001, 101, int32_t(kScrip), 0, 0, true));
  told = trader.Read();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->records.size(), 0u);
  EXPECT_FALSE(online.scripLimit(1001, 101, int32_t(kScrip), 0, 0, true));
}

TEST_F(OnlineLimitsTest, AnAdministratorsDownloadAnswersTheTraderInTheScope) {
  // Both limits are set before anyone logs on, so no change message can stand in front of the
  // answers that Download reads in strict order.
  online.groupLimit(1001, 101, "B", 7, 8);
  ASSERT_TRUE(online.scripLimit(1001, 101, int32_t(kScrip), 10, 20, false));
  HostClient admin, trader;
  ASSERT_EQ(LogOn(admin, 200)->templateId, 10001);
  ASSERT_EQ(LogOn(trader, 101)->templateId, 10001);
  struct Case {
    HostClient* client;
    int kind;
    int32_t scope;
    bool rows;  // the trader's rows come back
  };
  const Case cases[] = {
      {&admin, 10, 101, true}, {&admin, 11, 101, true}, {&admin, 10, 0, false},  // its own: none set
      {&admin, 10, 999, false},                                                   // no such trader
      {&trader, 10, 101, true}, {&trader, 11, 0, true},                           // a trader's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.scope);
    const auto page = Download(*c.client, c.kind, c.scope);
    // For the cases without rows, nullopt covers a header with no pages as well as no header at
    // all.
    EXPECT_EQ(page.has_value(), c.rows);
    if (page) {
      EXPECT_EQ(page->records.size(), 1u);
    }
  }
  // A trader cannot read another's limits through the scope.
  online.groupLimit(1001, 200, "C", 1, 1);
  // Trader 200 now has a row of its own, so an answer from the wrong trader would read "C". The
  // scope is ignored for a trader, and 101 gets its own "B" again.
  const auto own = Download(trader, 10, 200);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->records[0].Text("GroupName"), "B");
}

TEST_F(OnlineLimitsTest, SuspendedTradersLogOnAndOrdersAreRefused) {
  HostClient early;
  ASSERT_EQ(LogOn(early, 101)->templateId, 10001);
  // The right is taken away while the session is open, so the refusal below shows that orders are
  // checked against the store's present state and not against what held at log-on.
  store->Update(1001, 101, [](testexchange::StoredTrader& t) { t.rights &= ~testexchange::kActiveRight; });
  HostMessageValues order = HostClient::Request(10100, early.NextContext());
  order.fields.Set("Price", 9900 * 1000000LL);
  order.fields.Set("SecurityID", kScrip);
  order.fields.Set("OrderQty", 1);
  order.fields.Set("Side", 1);
  order.fields.Set("OrdType", 2);
  ASSERT_TRUE(early.Send(order));
  auto refused = early.Read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->templateId, 10010);
  // 10010 also answers other refusals, such as an order for no quantity, so the text is what
  // proves that the suspension was the reason.
  EXPECT_NE(refused->fields.Text("VarText").find(testexchange::kSuspendedText), std::string::npos);
  HostClient late;
  // A second connection takes the log-on path, which must refuse the same trader by itself; the
  // early session was admitted before the change.
  refused = LogOn(late, 101);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->templateId, 10010);
  EXPECT_NE(refused->fields.Text("VarText").find(testexchange::kSuspendedText), std::string::npos);
}

}  // namespace
}  // namespace online_limits

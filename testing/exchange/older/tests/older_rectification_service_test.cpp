/*
 * Sends trade rectifications to the service and checks both what the asker gets and what others
 * are told. The answer arrives through callbacks that fill a small result struct, while notices of
 * accepted rectifications gather inside the service until they are taken. Commands script answers
 * by trade number and turn the notices on or off.
 */
#include "testing/exchange/older/older_rectification_service.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/trade_rectification.h"

namespace testexchange {
namespace older_rectification_service {
namespace {

// The defaults show what did not happen: a status still at 99 means no reply was stored, and a
// refusal still at 0 means the refuse callback did not run.
struct Answered {
  int16_t status = 99;
  std::string text;
  int32_t refusal = 0;
};

// The trader argument goes into the request body as the trade's trader, while the request itself
// comes in as trader 200. The two can therefore differ, which the notice test relies on.
Answered Ask(OlderHostService& service, int32_t trade, const char* newId, bool loggedOn = true, int32_t trader = 101) {
  protocol::TradeRectificationRequest q{};
  q.code = 1847;
  q.traderId = trader;
  q.scripCode = 500100;
  q.side = 'S';
  q.newClientType = 30;
  q.tradeNumber = trade;
  std::strncpy(q.newClientId, newId, 11);
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  Answered a;
  const OlderHostAnswer answer{[&](int32_t, std::vector<uint8_t> m, int32_t) {
                                 protocol::TradeRectificationReply r;
                                 // A failed ASSERT returns from this lambda only, so on a wrong
                                 // size the caller still gets its result, with the status left at
                                 // 99.
                                 ASSERT_EQ(m.size(), sizeof r);
                                 std::memcpy(&r, m.data(), sizeof r);
                                 a.status = r.status;
                                 a.text = r.hostMessage;
                               },
                               [&](int32_t code, const std::string&) { a.refusal = code; }};
  service.Answer(OlderHostRequest{1847, 7, 1001, 200, loggedOn, bytes}, answer);
  return a;
}

TEST(OlderRectificationService, AnswersByNewClientAndByCommand) {
  auto service = MakeOlderRectificationService();
  EXPECT_TRUE(service->Answers(1847));
  EXPECT_EQ(Ask(*service, 1, "C2").status, 0);
  const Answered refused = Ask(*service, 2, "REJ1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.text, "Client Code not registered");
  std::string error;
  // A scripted answer belongs to one trade number: trade 3 gets -1, neither accepted nor refused,
  // for the same client that was accepted on trade 1.
  EXPECT_EQ(service->Command("rect-answer 3 neither", error), OlderCommandResult::Done);
  EXPECT_EQ(Ask(*service, 3, "C2").status, -1);
  EXPECT_EQ(service->Command("rect-answer 4 refuse Trade already rectified", error), OlderCommandResult::Done);
  EXPECT_EQ(Ask(*service, 4, "C2").text, "Trade already rectified");
  EXPECT_EQ(service->Command("rect-answer x", error), OlderCommandResult::Bad);
  // A command word of another service gives NotMine, whereas a known word with bad arguments gives
  // Bad.
  EXPECT_EQ(service->Command("cm-member 1 2 3", error), OlderCommandResult::NotMine);
  // Without a logon the answer goes through the refuse callback, not as a reply with a status.
  EXPECT_EQ(Ask(*service, 1, "C2", false).refusal, 16054);
}

// Each accepted rectification is told (1194) to the trade's trader and the
// member's administrators; a refused one is not; "rect-notice off" stops it.
TEST(OlderRectificationService, AnAcceptedRectificationIsToldToTheTradersTraderAndTheAdministrators) {
  auto service = MakeOlderRectificationService();
  Ask(*service, 880001, "CL03");
  std::vector<OlderHostNotice> notices = service->TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  const OlderHostNotice& n = notices[0];
  EXPECT_EQ(n.code, 1194);
  EXPECT_EQ(n.memberId, 1001);
  // The trade's trader comes first, then the administrators' ids, among them 200, who sent the
  // request.
  EXPECT_EQ(n.traderIds, (std::vector<int32_t>{101, 0, 200}));
  protocol::AdminRectificationPage page;
  ASSERT_EQ(n.message.size(), sizeof page);
  std::memcpy(&page, n.message.data(), sizeof page);
  EXPECT_EQ(int32_t(page.code), 1194);
  EXPECT_EQ(int32_t(page.count), 1);
  const protocol::AdminRectificationEntry e = page.entries[0];
  EXPECT_EQ(int32_t(e.scripCode), 500100);
  EXPECT_EQ(int32_t(e.tradeId), 880001);
  EXPECT_STREQ(e.newClientId, "CL03");
  EXPECT_EQ(e.side, 'S');
  EXPECT_STREQ(e.statusText, "A");
  EXPECT_EQ(uint16_t(e.newClientType), 30);
  EXPECT_TRUE(service->TakeNotices().empty());  // taken once

  // Neither a refused rectification nor one sent without a logon may leave a notice behind.
  Ask(*service, 880002, "REJ9");
  Ask(*service, 880003, "CL04", false);
  EXPECT_TRUE(service->TakeNotices().empty());
  // Here the trade's trader is also the administrator who asks, and there is still exactly one
  // notice.
  Ask(*service, 880004, "CL04", true, 200);
  ASSERT_EQ(service->TakeNotices().size(), 1u);

  std::string error;
  EXPECT_EQ(service->Command("rect-notice off", error), OlderCommandResult::Done);
  Ask(*service, 880005, "CL05");
  EXPECT_TRUE(service->TakeNotices().empty());
  EXPECT_EQ(service->Command("rect-notice on", error), OlderCommandResult::Done);
  Ask(*service, 880006, "CL06");
  EXPECT_EQ(service->TakeNotices().size(), 1u);
  EXPECT_EQ(service->Command("rect-notice maybe", error), OlderCommandResult::Bad);
}

}  // namespace
}  // namespace older_rectification_service
}  // namespace testexchange

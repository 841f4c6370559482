#include "testing/exchange/older/older_rectification_service.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/trade_rectification.h"

namespace testexchange {
namespace {

struct Answered {
  int16_t status = 99;
  std::string text;
  int32_t refusal = 0;
};

Answered Ask(OlderHostService& service, int32_t trade, const char* newId, bool loggedOn = true) {
  protocol::TradeRectificationRequest q{};
  q.code = 1847;
  q.tradeNumber = trade;
  std::strncpy(q.newClientId, newId, 11);
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  Answered a;
  const OlderHostAnswer answer{[&](int32_t, std::vector<uint8_t> m, int32_t) {
                                 protocol::TradeRectificationReply r;
                                 ASSERT_EQ(m.size(), sizeof r);
                                 std::memcpy(&r, m.data(), sizeof r);
                                 a.status = r.status;
                                 a.text = r.hostMessage;
                               },
                               [&](int32_t code, const std::string&) { a.refusal = code; }};
  service.Answer(OlderHostRequest{1847, 7, 1001, 101, loggedOn, bytes}, answer);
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
  EXPECT_EQ(service->Command("rect-answer 3 neither", error), OlderCommandResult::Done);
  EXPECT_EQ(Ask(*service, 3, "C2").status, -1);
  EXPECT_EQ(service->Command("rect-answer 4 refuse Trade already rectified", error), OlderCommandResult::Done);
  EXPECT_EQ(Ask(*service, 4, "C2").text, "Trade already rectified");
  EXPECT_EQ(service->Command("rect-answer x", error), OlderCommandResult::Bad);
  EXPECT_EQ(service->Command("cm-member 1 2 3", error), OlderCommandResult::NotMine);
  EXPECT_EQ(Ask(*service, 1, "C2", false).refusal, 16054);
}

}  // namespace
}  // namespace testexchange

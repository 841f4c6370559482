// The member limits service's collateral answers: member master pages of 12
// with the bank name, an addition with its time, and the day's records.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/collateral.h"
#include "testing/exchange/older/older_member_limits_service.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_collateral_answers {
namespace {

using servicetest::As;
using servicetest::Ask;
using servicetest::Sent;

TEST(OlderCollateralAnswers, MemberMasterAdditionAndTheDaysRecords) {
  auto service = MakeOlderMemberLimitsService();
  ASSERT_TRUE(service->Answers(1397) && service->Answers(1099) && service->Answers(1100));
  auto sent = Ask(*service, Bytes(protocol::CollateralQuery{1397, 0}));
  // Fourteen members at twelve to a page give pages of 12 and 2, and the end's count must be their
  // sum. The ASSERT guards the indexing of sent below.
  ASSERT_EQ(sent.size(), 4u);  // the answer, two pages, the end
  EXPECT_EQ(sent[0].key, 9);
  const auto first = As<protocol::MemberMasterPage>(sent[1]);
  EXPECT_EQ(first.entryCount, 12);
  EXPECT_STREQ(first.bankName, "KUDRIN CO-OPERATIVE BANK");
  EXPECT_EQ(As<protocol::MemberMasterPage>(sent[2]).entryCount, 2);
  EXPECT_EQ(sent[3].code, 1398);
  EXPECT_EQ(As<protocol::CollateralEnd>(sent[3]).count, 14);

  protocol::CollateralAddRequest add{};
  add.code = 1099;
  add.memberId = 1002;
  add.amount = 1250;
  std::strcpy(add.accountNumber, "SB0001002");
  sent = Ask(*service, Bytes(add));
  ASSERT_EQ(sent.size(), 1u);
  const auto reply = As<protocol::CollateralAddReply>(sent[0]);
  EXPECT_EQ(reply.status, 0);
  // The reply carries the time of the addition, so only lower bounds can be checked; a month or
  // year left at zero fails them.
  EXPECT_GE(reply.month, 1);
  EXPECT_GE(reply.year, 100);
  // 1002 was accepted, but 4242 is a member the service does not know, so the same request now
  // comes back with status 1.
  add.memberId = 4242;
  EXPECT_EQ(As<protocol::CollateralAddReply>(Ask(*service, Bytes(add))[0]).status, 1);
  std::vector<uint8_t> torn = Bytes(add);
  // Cut to 20 bytes, the request must still bring a reply with status 1 instead of silence.
  torn.resize(20);
  sent = Ask(*service, torn);
  EXPECT_EQ(As<protocol::CollateralAddReply>(sent[0]).status, 1);

  sent = Ask(*service, Bytes(protocol::CollateralQuery{1100, 0}));
  ASSERT_EQ(sent.size(), 3u);
  const auto page = As<protocol::CollateralDataPage>(sent[1]);
  // Three additions were sent but only the accepted one is on record; the unknown member and the
  // cut request left nothing behind, so both the page and the end count 1.
  ASSERT_EQ(page.entryCount, 1);
  EXPECT_EQ(page.entries[0].memberId, 1002);
  EXPECT_EQ(int64_t(page.entries[0].amount), 1250);
  EXPECT_EQ(sent[2].code, 1399);
  EXPECT_EQ(As<protocol::CollateralEnd>(sent[2]).count, 1);
}

}  // namespace
}  // namespace older_collateral_answers
}  // namespace testexchange

/*
 * Checks how the older host's service lists deliveries: records are added by command, filtered by
 * scrip and settlement, and sent as an answer, pages of at most fourteen and an end with the
 * total. A zero scrip or settlement in the request leaves that field out of the filter. The
 * records build up over the test, so later totals depend on the commands before them.
 */
#include "testing/exchange/older/older_deliveries_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/clearing_house_view.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_deliveries_service {
namespace {

using servicetest::I32;
using servicetest::Sent;

std::vector<Sent> Ask(OlderHostService& service, int32_t scrip, int16_t settlement) {
  protocol::ClearingHouseViewRequest q{50001, 0, 3, scrip, settlement, {}};
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  std::vector<Sent> sent;
  // Replies are collected as they are given; a refusal is kept as key -1 with its code and an
  // empty message, so a test can tell it from a reply.
  const OlderHostAnswer answer{[&](int32_t key, std::vector<uint8_t> m, int32_t code) { sent.push_back({key, code, m}); },
                               [&](int32_t code, const std::string&) { sent.push_back({-1, code, {}}); }};
  service.Answer(OlderHostRequest{50001, 4, 1001, 0, true, bytes}, answer);
  return sent;
}

TEST(OlderDeliveriesService, TheMatchingRecordsComeInPagesOfFourteenThenTheEnd) {
  auto service = MakeOlderDeliveriesService();
  std::string error;
  for (int i = 0; i < 15; ++i)
    ASSERT_EQ(service->Command("delivery 500010 245 " + std::to_string(10 + i) + " CL" + std::to_string(i), error),
              OlderCommandResult::Done);
  ASSERT_EQ(service->Command("delivery 500020 246 5 OTHER", error), OlderCommandResult::Done);
  std::vector<Sent> sent = Ask(*service, 500010, 0);
  ASSERT_EQ(sent.size(), 4u);  // answer, two pages, end
  EXPECT_EQ(sent[0].key, 4);
  // The status is 16 bits wide, so the cast drops the upper half of the word read at offset 4.
  EXPECT_EQ(int16_t(I32(sent[0].message, 4)), 0);
  EXPECT_EQ(sent[1].message.size(), 796u);
  EXPECT_EQ(I32(sent[1].message, 4), 14);
  EXPECT_EQ(I32(sent[2].message, 4), 1);
  protocol::ClearingHouseViewEntry e;
  std::memcpy(&e, sent[2].message.data() + 12, sizeof e);
  // Fifteen records were added with quantities from 10, so the one left for the second page is i =
  // 14: quantity 24, client CL14. Entries start after a 12-byte page header.
  EXPECT_EQ(e.quantity, 24);
  EXPECT_EQ(std::string(e.clientId), "CL14");
  EXPECT_EQ(sent[3].code, 50002);
  EXPECT_EQ(I32(sent[3].message, 4), 15);
  EXPECT_EQ(I32(Ask(*service, 0, 246).back().message, 4), 1) << "by settlement alone";
  EXPECT_EQ(I32(Ask(*service, 0, 0).back().message, 4), 16) << "every record";

  ASSERT_EQ(service->Command("deliveries-short", error), OlderCommandResult::Done);
  // Only one record has scrip 500020, so an end of 2 announces one more than was sent.
  EXPECT_EQ(I32(Ask(*service, 500020, 0).back().message, 4), 2);
  ASSERT_EQ(service->Command("deliveries-refuse 12 No Records Found", error), OlderCommandResult::Done);
  sent = Ask(*service, 500010, 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(int16_t(I32(sent[0].message, 4)), 12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].message.data() + 12)), "No Records Found");
  EXPECT_EQ(service->Command("delivery x", error), OlderCommandResult::Bad);
}

}  // namespace
}  // namespace older_deliveries_service
}  // namespace testexchange

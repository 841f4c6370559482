/*
 * Feeds command lines to the index history service and checks the raw bytes it yields. A plain
 * command queues its pages and the end as pushes for TakePushes to hand over, while the logon form
 * queues nothing and has AfterLogon send them through the answer callback. Both forms send pages
 * as 1113 and close with one 1114. The pushed messages also go through the layout conversion, so a
 * message and its description must change together.
 */
#include "testing/exchange/older/older_index_history_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gaqd/messages/zub_definitions.h"
#include "testing/exchange/older/older_host.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_index_history_service {
namespace {

using servicetest::I32;

// A page is a 12-byte head and then four bytes a point, the value in the first two, so point 1 is
// read at offset 16. The point must stay below 190, since 12 + 4 * 190 = 772 is the end of the
// page.
int16_t PointValue(const std::vector<uint8_t>& page, int point) {
  int16_t v = 0;
  std::memcpy(&v, page.data() + 12 + 4 * point, 2);
  return v;
}

// "index-history TOTAL N ..." hands the host the pages, their points numbered
// on across pages, then the end with the total as given; the description
// carries them to the host's byte order and back unchanged.
TEST(OlderIndexHistoryService, ACommandHandsTheHostItsPagesAndTheEnd) {
  const auto service = MakeOlderIndexHistoryService();
  std::string error;
  for (const char* bad : {"index-history", "index-history 400", "index-history 400 191", "index-history 400 -1",
                          "index-history x 10", "index-history logon", "index-history logon off 5"})
    EXPECT_EQ(service->Command(bad, error), OlderCommandResult::Bad) << bad;
  EXPECT_EQ(service->Command("var 1 2 3 E 4 5", error), OlderCommandResult::NotMine);
  EXPECT_TRUE(service->TakePushes().empty());

  // The points add up to 400 but the total says 399, so the end message shows whether the total is
  // passed on or summed from the pages.
  ASSERT_EQ(service->Command("index-history 399 190 190 20", error), OlderCommandResult::Done);
  auto pushes = service->TakePushes();
  ASSERT_EQ(pushes.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pushes[size_t(i)].first, 1113);
    ASSERT_EQ(pushes[size_t(i)].second.size(), 772u);
  }
  // The short page keeps the full 772 bytes; its count at offset 4 tells how many points are
  // filled.
  EXPECT_EQ(I32(pushes[2].second, 4), 20);
  const std::vector<uint8_t>& second = pushes[1].second;
  EXPECT_EQ(PointValue(second, 0), 20190);  // the 191st point of the day
  EXPECT_EQ(second[14], 12);                 // 09:15 + 190 minutes
  EXPECT_EQ(second[15], 25);
  EXPECT_EQ(pushes[3].first, 1114);
  ASSERT_EQ(pushes[3].second.size(), 12u);
  EXPECT_EQ(I32(pushes[3].second, 4), 399);

  for (auto& [code, message] : pushes) {
    ASSERT_FALSE(ZubNoticeLayout(code).empty()) << code;
    std::vector<uint8_t> wire = message;
    ToHostLayout(code, true, wire);
    // A conversion that did nothing would pass the round trip below, so the host's form must
    // differ first.
    EXPECT_NE(wire, message) << code;
    FromHostLayout(code, true, wire);
    EXPECT_EQ(wire, message) << code;
  }
}

TEST(OlderIndexHistoryService, ALogonDownloadIsSentBehindEveryLaterLogonUntilSwitchedOff) {
  const auto service = MakeOlderIndexHistoryService();
  std::vector<int32_t> sent;
  const OlderHostAnswer answer{[&](int32_t key, std::vector<uint8_t>, int32_t code) {
                                 EXPECT_EQ(key, 0);
                                 sent.push_back(code);
                               },
                               [](int32_t, const std::string&) {}};
  service->AfterLogon(answer);
  EXPECT_TRUE(sent.empty());  // none at start
  std::string error;
  ASSERT_EQ(service->Command("index-history logon 12 10 2", error), OlderCommandResult::Done);
  EXPECT_TRUE(service->TakePushes().empty());
  service->AfterLogon(answer);
  service->AfterLogon(answer);
  // Two logons with two pages and an end each: sending the download does not use it up.
  EXPECT_EQ(sent, (std::vector<int32_t>{1113, 1113, 1114, 1113, 1113, 1114}));
  ASSERT_EQ(service->Command("index-history logon off", error), OlderCommandResult::Done);
  sent.clear();
  service->AfterLogon(answer);
  EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace older_index_history_service
}  // namespace testexchange

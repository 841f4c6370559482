/*
 * Turns ticker commands into pushes and compares them byte by byte with golden messages. Lists
 * queue in the service in command order until they are taken, first in the host's own number
 * layout. The test then converts them to the wire layout before the final comparison.
 */
#include "testing/exchange/older/older_ticker_list_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gaqd/messages/zub_definitions.h"
#include "testing/exchange/older/older_host.h"

namespace testexchange {
namespace older_ticker_list_service {
namespace {

// "tickers index|mini CODE ..." hands the host one list for every logged-on
// link; on the wire its numbers are big-endian where the layout says so.
TEST(OlderTickerListService, EachCommandHandsTheHostOneListInItsGoldenBytes) {
  const auto service = MakeOlderTickerListService();
  std::string error;
  for (const char* bad : {"tickers", "tickers both 5", "tickers index 5 x", "tickers mini -"}) {
    EXPECT_EQ(service->Command(bad, error), OlderCommandResult::Bad) << bad;
  }
  // Fifty codes fill a list, since the index message has 8 bytes of head and 50 * 4 = 200 bytes of
  // codes; 51 is one too many.
  std::string fiftyOne = "tickers index";
  for (int i = 0; i < 51; ++i) fiftyOne += " 7";
  EXPECT_EQ(service->Command(fiftyOne, error), OlderCommandResult::Bad);
  EXPECT_EQ(service->Command("openinterest total-off 1", error), OlderCommandResult::NotMine);
  // Commands that were turned down must leave nothing in the queue, or the count of two below
  // would be wrong.
  EXPECT_TRUE(service->TakePushes().empty());

  ASSERT_EQ(service->Command("tickers index 501 99999", error), OlderCommandResult::Done);
  ASSERT_EQ(service->Command("tickers mini 502", error), OlderCommandResult::Done);
  auto pushes = service->TakePushes();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_TRUE(service->TakePushes().empty());
  ASSERT_EQ(pushes[0].first, 1226);
  ASSERT_EQ(pushes[1].first, 1227);
  std::vector<uint8_t> index = pushes[0].second, mini = pushes[1].second;
  ASSERT_EQ(index.size(), 208u);
  ASSERT_EQ(mini.size(), 212u);
  EXPECT_EQ(index, TickerListMessage(false, std::vector<int32_t>{501, 99999}));

  ASSERT_FALSE(ZubNoticeLayout(1226).empty());
  ASSERT_FALSE(ZubNoticeLayout(1227).empty());
  ToHostLayout(1226, true, index);
  ToHostLayout(1227, true, mini);
  std::vector<uint8_t> golden(208, 0);
  // 0x04CA is code 1226, followed by the count 2, two zero bytes, then 501 (0x01F5) and 99999
  // (0x01869F) as four-byte numbers. The rest of the message stays zero.
  const std::vector<uint8_t> head = {0, 0, 0x04, 0xCA, 0, 2, 0, 0, 0, 0, 0x01, 0xF5, 0, 0x01, 0x86, 0x9F};
  std::copy(head.begin(), head.end(), golden.begin());
  EXPECT_EQ(index, golden);
  std::vector<uint8_t> goldenMini(212, 0);
  // The mini list has a head of 12 bytes, not 8, so 502 (0x01F6) starts at offset 12 and the whole
  // message is 12 + 200 = 212 bytes.
  const std::vector<uint8_t> miniHead = {0, 0, 0x04, 0xCB, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xF6};
  std::copy(miniHead.begin(), miniHead.end(), goldenMini.begin());
  EXPECT_EQ(mini, goldenMini);
}

}  // namespace
}  // namespace older_ticker_list_service
}  // namespace testexchange

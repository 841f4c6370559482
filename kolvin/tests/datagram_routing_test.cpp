/*
 * Checks how a received datagram's code picks its decoder queue. PrepareDatagram adds the feed's
 * offset to the code in the datagram's first four bytes, and QueueForCode turns the result into
 * queue 1, 2 or 3, with 0 for a code that is not queued. These two keep no state between
 * datagrams, while IndexDetailRule remembers what it has seen until Reset, so the order of its
 * calls matters.
 */
#include "kolvin/datagram_routing.h"

#include <gtest/gtest.h>

#include "kolvin/market_picture_decoder.h"
#include "kolvin/price_decoder.h"
#include "kolvin/session_decoder.h"
#include "kolvin/tests/kolvin_test_support.h"

namespace kolvin {
namespace {

TEST(FeedRouting, CodesGoToTheirQueuesAfterTheFeedOffset) {
  struct Case {
    int32_t sent;
    int feed;
    int queue;
  };
  const Case cases[] = {
      {1901, 1, 1}, {2017, 1, 1}, {4141, 4, 1}, {2020, 2, 1},  // 52020
      {2021, 2, 1},                                           // 52021
      {2020, 3, 1}, {2021, 3, 1}, {2021, 1, 0},               // 2021 alone is no code
      {1905, 1, 2}, {1912, 1, 2}, {3011, 1, 2}, {10901, 1, 2}, {2002, 2, 2}, {2022, 2, 2}, {2002, 3, 2},
      {2022, 3, 0},                                            // 62022 has no decoder
      {1903, 1, 3}, {2016, 4, 3}, {2014, 2, 3}, {2015, 3, 3}, {2013, 2, 0},
      {1909, 1, 0}, {2018, 1, 0},                               // ignored without a line
  };
  for (const Case& c : cases) {
    auto datagram = kolvintest::Hex("00 00 00 00 01 02");
    // The code is written big-endian, as it is sent. For 2002 on feed 2 the prepared code must be
    // 52002, which goes to queue 2.
    protocol::StoreBe32(datagram.data(), static_cast<uint32_t>(c.sent));
    int32_t code = 0;
    ASSERT_TRUE(PrepareDatagram(datagram, kBroadcastFeeds[c.feed - 1].codeOffset, code));
    EXPECT_EQ(QueueForCode(code), c.queue) << c.sent << " on feed " << c.feed;
    EXPECT_EQ(QueuedCode(datagram), code);
    EXPECT_EQ(datagram[4], 0x01);  // only the code is touched
  }
  // Three bytes cannot hold the four-byte code, so the datagram is refused.
  std::vector<uint8_t> tiny = {0, 0, 7};
  int32_t code = 0;
  EXPECT_FALSE(PrepareDatagram(tiny, 0, code));
}

TEST(FeedRouting, EveryRoutedCodeHasItsDecoder) {
  // The range runs past 62022 so that codes with a feed offset are covered too. The default branch
  // checks the converse: a code that has a decoder but no queue fails here.
  for (int32_t code = 0; code < 70000; ++code) {
    switch (QueueForCode(code)) {
      case 1: EXPECT_TRUE(IsMarketPictureCode(code)) << code; break;
      case 2:
        // 3011 and 3012 are renumbered before they are queued.
        EXPECT_TRUE(IsSessionCode(code) || code == 1912 || code == 3011 || code == 3012) << code;
        break;
      case 3: EXPECT_TRUE(IsPriceCode(code)) << code; break;
      default:
        EXPECT_FALSE(IsMarketPictureCode(code) || IsSessionCode(code) || IsPriceCode(code)) << code;
    }
  }
  EXPECT_TRUE(IsDisplacingCode(1905));
  EXPECT_TRUE(IsDisplacingCode(62002));
  EXPECT_FALSE(IsDisplacingCode(1947));
}

TEST(FeedRouting, The3011And3012RuleRenumbersAndDiscardsThePlainForm) {
  // 3011 comes out as 2011, and from then on a plain 2011 is refused. 2012 follows 3012 in the
  // same way but separately, so having seen 3011 does not block it.
  IndexDetailRule rule;
  auto a = rule.Apply(2011);
  EXPECT_TRUE(a.queue);
  EXPECT_EQ(a.code, 2011);
  auto b = rule.Apply(3011);
  EXPECT_TRUE(b.queue && b.firstSeen);
  EXPECT_EQ(b.code, 2011);
  EXPECT_FALSE(rule.Apply(2011).queue);
  auto c = rule.Apply(3011);
  EXPECT_TRUE(c.queue);
  EXPECT_FALSE(c.firstSeen);
  EXPECT_TRUE(rule.Apply(2012).queue);  // 3012 not yet seen
  EXPECT_EQ(rule.Apply(3012).code, 2012);
  EXPECT_FALSE(rule.Apply(2012).queue);
  rule.Reset();
  EXPECT_TRUE(rule.Apply(2011).queue);
}

}  // namespace
}  // namespace kolvin

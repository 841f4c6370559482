/*
 * Checks the datagrams a sample feed makes from a small generated market, and the multicast
 * targets read from a site file. A feed is drawn on either a whole cycle at a time or one datagram
 * at a time, and both move the same feed forward. The tests read the datagrams raw: the message
 * code is the big-endian word at byte 0, and the other offsets depend on that code. Session
 * changes, unpictured equities and pushed prices are set on the feed first and then looked for in
 * what it sends.
 */
#include "testing/exchange/sample_feed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "protocol/byte_reader.h"
#include "testing/exchange/feed_sender.h"

namespace testexchange {
namespace {

// Forty equities are more than one touchline datagram holds (29), so the tests also see an equity
// list split over datagrams.
GeneratedMarket Small() {
  MarketPlan plan;
  plan.date = {2024, 3, 15};
  plan.equities = 40;
  plan.derivativeFamilies = 2;
  plan.olderGenerations = 0;
  return GenerateMarket(plan);
}

// The session of the equity feed's 1905 broadcasts among `datagrams` (-1: none).
std::vector<int> EquitySessions(const std::vector<FeedDatagram>& datagrams) {
  std::vector<int> sessions;
  for (const FeedDatagram& d : datagrams) {
    // The size test must come first: the session fills bytes 4 and 5, so a shorter datagram cannot
    // be read.
    if (d.feed == 1 && d.bytes.size() >= 6 && protocol::LoadBe32(d.bytes.data()) == 1905) {
      sessions.push_back(int16_t(protocol::LoadBe16(d.bytes.data() + 4)));
    }
  }
  return sessions;
}

TEST(FeedSampleMarket, AMarketSessionGivenOnCommandIsSentAtOnceAndKept) {
  SampleFeed feed(Small(), 1);
  EXPECT_EQ(EquitySessions(feed.Cycle()), std::vector<int>{3});
  feed.Next();  // part of the next cycle is made: none of it may follow with the old session
  const std::vector<FeedDatagram> now = feed.SetMarketSession(4);
  EXPECT_EQ(EquitySessions(now), std::vector<int>{4});
  std::set<int> feeds;
  for (const FeedDatagram& d : now) feeds.insert(d.feed);
  // A market session goes out on feeds 1, 2 and 3 but not on feed 4.
  EXPECT_EQ(feeds, (std::set<int>{1, 2, 3}));
  for (int i = 0; i < 12; ++i) {
    for (int s : EquitySessions(feed.Cycle())) EXPECT_EQ(s, 4);
  }
  EXPECT_EQ(feed.MarketSession(), 4);
  // An auction session goes out once on feed 1, as 10901 and 2003; the market session stays.
  std::set<std::pair<int, uint32_t>> auction;
  // AuctionSession is called on the class, without a feed object, so it has no market session to
  // change. The set holds pairs of feed and message code.
  for (const FeedDatagram& d : SampleFeed::AuctionSession(43)) auction.insert({d.feed, protocol::LoadBe32(d.bytes.data())});
  EXPECT_EQ(auction, (std::set<std::pair<int, uint32_t>>{{1, 10901}, {1, 2003}}));
  EXPECT_EQ(feed.MarketSession(), 4);
}

// Codes are gathered over three cycles and compared as whole sets, so an unexpected code fails as
// well as a missing one. They are kept by feed because a code such as 2020 goes out on several.
TEST(FeedSampleMarket, EachFeedSendsTheCodesOfItsExchangeFeed) {
  SampleFeed feed(Small(), 1);
  std::map<int, std::set<uint32_t>> codes;
  for (int i = 0; i < 3; ++i) {
    for (const FeedDatagram& d : feed.Cycle()) {
      ASSERT_GE(d.bytes.size(), 8u);
      ASSERT_LE(d.bytes.size(), 2048u);
      codes[d.feed].insert(protocol::LoadBe32(d.bytes.data()));
    }
  }
  EXPECT_EQ(codes[1], (std::set<uint32_t>{1901, 1902, 1903, 1904, 1905, 1906, 1908, 1911, 1916, 1947, 1948, 1949,
                                          2016, 2017, 4141}));
  EXPECT_EQ(codes[2], (std::set<uint32_t>{2002, 2014, 2015, 2020, 2021, 2022}));
  EXPECT_EQ(codes[3], (std::set<uint32_t>{2002, 2014, 2015, 2020, 2021}));
  EXPECT_EQ(codes[4], (std::set<uint32_t>{2001, 2004, 2011, 2013, 2020}));
}

TEST(FeedSampleMarket, TheSameSeedGivesTheSameFeed) {
  SampleFeed a(Small(), 5), b(Small(), 5);
  for (int i = 0; i < 200; ++i) {
    const FeedDatagram x = a.Next(), y = b.Next();
    ASSERT_EQ(x.feed, y.feed);
    // Clock datagrams skip only the byte comparison; their feed has already been compared, so the
    // order of feeds still has to match.
    if (protocol::LoadBe32(x.bytes.data()) == 1908 || protocol::LoadBe32(x.bytes.data()) == 2001) continue;  // the time
    ASSERT_EQ(x.bytes, y.bytes) << i;
  }
}

// What a market watch over the sample market must be able to show.
TEST(FeedSampleMarket, CarriesTheMixAMarketWatchShows) {
  const GeneratedMarket market = Small();
  SampleFeed feed(market, 1);
  ASSERT_GE(market.derivativeSpreads.size(), 2u);
  EXPECT_EQ(feed.Find(market.derivativeSpreads[0].code)->ltp, 0);
  // A spread's last price may be zero or negative, so neither value can stand for a missing price.
  EXPECT_EQ(feed.Find(market.derivativeSpreads[1].code)->ltp, -150);
  // at() throws if the market has no currency contract, which fails the test instead of reading
  // past the end.
  EXPECT_EQ(feed.PriceUnit(market.currencyContracts.at(0).code), 10000);
  bool institutional = false;
  for (const GeneratedEquity& e : market.equities)
    institutional |= e.group == "A" && e.code >= 600000 && e.code < 700000;
  EXPECT_TRUE(institutional);
  // Prices need some cycles to move away from the previous close before rises and falls can be
  // counted.
  for (int i = 0; i < 60; ++i) feed.Cycle();
  int up = 0, down = 0;
  std::set<char> units;
  for (size_t k = 0; k < market.equities.size(); ++k) {
    // The feed's equities stand in the market's order, so one index serves both lists.
    const SampleFeed::Instrument& i = feed.Equities()[k];
    units.insert(i.valueUnit);
    if (market.equities[k].group != "A") continue;
    // Each comparison adds 0 or 1; a price equal to the previous close counts neither way.
    up += i.ltp > i.previousClose;
    down += i.ltp < i.previousClose;
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
  EXPECT_EQ(units, (std::set<char>{'C', 'L'}));
}

// An equity left unpictured keeps its touchlines but is in no market picture
// of either equity feed, nor in a price pushed for it; the rest are pictured.
TEST(FeedSampleMarket, AnEquityLeftUnpicturedIsInNoPictureButKeepsItsTouchlines) {
  const GeneratedMarket market = Small();
  SampleFeed feed(market, 1);
  const int32_t left = market.equities.front().code;
  // This has to come before the cycle is drawn, as the counts below cover that one cycle.
  feed.LeaveUnpictured(left);
  // Entries and first codes of the pictures (1906 on feed 1, 2020 on feed 4);
  // the touchline entries of feed 1.
  size_t pictured1906 = 0, pictured2020 = 0, touchlineDatagrams = 0;
  std::set<int32_t> firstCodes;
  for (const FeedDatagram& d : feed.Cycle()) {
    const uint32_t code = protocol::LoadBe32(d.bytes.data());
    if (d.feed == 1 && code == 1906) {
      // The entry count is at byte 8 in a 1906 and at byte 26 in a 2020, with the first entry's
      // code just after the header. Only first codes are gathered; the totals cover the entries
      // behind them.
      pictured1906 += protocol::LoadBe16(d.bytes.data() + 8);
      firstCodes.insert(int32_t(protocol::LoadBe32(d.bytes.data() + 12)));
    } else if (d.feed == 4 && code == 2020) {
      pictured2020 += protocol::LoadBe16(d.bytes.data() + 26);
      firstCodes.insert(int32_t(protocol::LoadBe32(d.bytes.data() + 28)));
    } else if (d.feed == 1 && code == 1901) {
      ++touchlineDatagrams;
    }
  }
  EXPECT_EQ(pictured1906, market.equities.size() - 1);
  EXPECT_EQ(pictured2020, market.equities.size() - 1);
  // Division rounded up at 29 entries a datagram: 40 equities give 68 / 29 = 2.
  EXPECT_EQ(touchlineDatagrams, (market.equities.size() + 28) / 29);
  EXPECT_FALSE(firstCodes.contains(left));
  EXPECT_TRUE(firstCodes.contains(market.equities[1].code));
  const std::optional<std::vector<FeedDatagram>> pushed = feed.Push(left, 12345, 10, false);
  ASSERT_TRUE(pushed.has_value());
  ASSERT_EQ(pushed->size(), 1u);
  // The push makes a single datagram, the touchline; no picture follows it.
  EXPECT_EQ(protocol::LoadBe32(pushed->front().bytes.data()), 1901u);
}

TEST(FeedTargets, OnlyFeedsWithAPortAndAGroupAreSent) {
  const auto path = std::filesystem::temp_directory_path() / ("kdp_feed_site_" + std::to_string(getpid()) + ".ini");
  std::ofstream(path) << "[RSC]\nEQTUDPPort=41001\nEQTMultiCastAdd=239.1.1.1\n"
                         "QELUDPPort=70000\nQELMultiCastAdd=239.1.1.2\n"
                         "DERUDPPort=41003\nDERMultiCastAdd=10.1.1.3\n"
                         "EQTUDPPort2=41004\n";
  const FeedTargets targets = FeedTargetsFromSite(path);
  std::filesystem::remove(path);
  EXPECT_EQ(targets.feeds[0].port, 41001);
  EXPECT_EQ(targets.feeds[0].group, (239u << 24) | (1u << 16) | (1u << 8) | 1u);
  EXPECT_EQ(targets.feeds[1].group, 0u);  // no such port
  EXPECT_EQ(targets.feeds[2].group, 0u);  // no multicast group
  EXPECT_EQ(targets.feeds[3].group, 0u);  // no group at all
}

}  // namespace
}  // namespace testexchange

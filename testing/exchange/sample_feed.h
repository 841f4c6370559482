// The sample market's broadcast: a moving market over the scrips of the
// master generator, turned into the datagrams of the four feeds.
//
// Each instrument keeps a last price that walks, volumes and trades that
// grow and five levels of depth around the price. The feeds carry what the
// exchange's feeds carry:
//   feed 1 (equity): touchlines 1901, market pictures 1906 and 1916, the
//     auction pictures 4141 and 2017, session 1905, time 1908, news 1902,
//     index 1911 and 1947, opening and closing prices 1903/1904, open interest
//     1949 of the derivative contracts, margins 2016;
//   feed 2 (QEL): currency pictures 2020 and spread pictures 2021 (by
//     instrument id), session 2002, reference rates 2022, closes 2014, open
//     interest 2015 (the receiver adds 50,000 to each code);
//   feed 3 (QEL derivative): derivative pictures 2020 and spread pictures
//     2021, session 2002, closes 2014, open interest 2015 (+60,000);
//   feed 4 (QEL equity): equity pictures 2020, prices 2013/2014, index detail
//     2011, time 2001, news 2004.
// Prices of currency instruments are in ten-thousandths, the rest in
// hundredths. Large moves and quantities make the encoders escape.
//
// The mix a market watch needs to show: the equities of group "A" lean up
// and down by turns (gainers and losers of one group), traded values come in
// both units ('L' and 'C'), the first derivative spreads stand at 0 and below
// and walk across zero, currency prices have four decimals; the master
// generator adds an institutional scrip (600000-699999) to group "A".
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <vector>

#include "testing/exchange/broadcast_encoder.h"
#include "testing/generators/master_generator.h"

namespace testexchange {

struct FeedDatagram {
  int feed = 1;  // 1..4
  Datagram bytes;
};

class SampleFeed {
 public:
  explicit SampleFeed(const GeneratedMarket& market, uint32_t seed = 1);

  // The next datagram; the feeds take turns and each runs through its cycle
  // of messages, the market moving a step per cycle.
  FeedDatagram Next();
  // The datagrams of one whole cycle of every feed.
  std::vector<FeedDatagram> Cycle();
  uint64_t Sent() const { return sent_; }

  struct Instrument {
    int32_t code = 0;
    int64_t instrumentId = 0;  // spreads of the QEL feeds
    int32_t ltp = 0, previousClose = 0, open = 0, high = 0, low = 0;
    int32_t ltq = 0, volume = 0, trades = 0, openInterest = 0;
    bool pinned = false;  // given its price from outside: the walk leaves it
    int drift = 0;        // ticks a step the walk leans by: group "A" equities take turns up and down
    bool signedPrice = false;  // a spread: its price may be 0 or below
    char valueUnit = 'L';      // the unit of the traded value: 'L' or 'C'
  };
  // The equities as they stand now: every value a datagram carries was theirs
  // when its feed's turn was filled.
  const std::vector<Instrument>& Equities() const { return equities_; }

  // A price (`trade` false: the last price, and the last quantity when
  // `quantity` is not 0) or a trade (price and quantity, counted in the
  // volume and the trades) of one scrip, put into the market. The scrip
  // keeps it: the market's walk no longer moves it (Walk lets it go), and
  // what the feeds send of it from now on carries it; the datagrams of the
  // cycle already made for its feeds are dropped, so nothing older follows.
  // Returns the datagrams that carry it at once (the touchline, picture and
  // QEL picture of an equity; the QEL picture of a contract or a spread);
  // nullopt when the market has no such scrip.
  std::optional<std::vector<FeedDatagram>> Push(int32_t code, int32_t price, int32_t quantity, bool trade);
  // Lets a pushed scrip (code 0: every one) move with the market again; the
  // number of scrips let go.
  int Walk(int32_t code);
  // The unit of a scrip's prices: 100 (hundredths), 10000 for currency
  // (ten-thousandths); nullopt when the market has no such scrip.
  std::optional<int64_t> PriceUnit(int32_t code) const;
  std::optional<Instrument> Find(int32_t code) const;
  // The feeds (1..4) Push sends a scrip's datagrams on; empty: no such scrip.
  std::vector<int> FeedsOf(int32_t code) const;
  // How many scrips keep a pushed price.
  int Pinned() const;
  // The auction pictures 4141 and 2017 name the test exchange's first ten
  // auction scrips (its auction host lists them from this code on), their
  // figures moving with the first ten equities.
  static constexpr int32_t kFirstAuctionScrip = 500100;
  // The market session every feed's session broadcast carries from now on
  // (1905 on feed 1, 2002 on feeds 2 and 3; 3 "Continuous" at the start,
  // 4 "Closing"); returns those broadcasts, to be sent at once (the cycle
  // already made for those feeds is dropped, as Push does).
  std::vector<FeedDatagram> SetMarketSession(int16_t session);
  int16_t MarketSession() const { return marketSession_; }
  // The auction session (41 Start of Auction .. 45 End Of Auction) as the
  // auction session change 10901 and the PCAS auction session 2003, both on
  // feed 1, to be sent at once.
  static std::vector<FeedDatagram> AuctionSession(int16_t session);
  // Leaves the equity `code` out of every market picture (1906, 1916 and the
  // QEL 2020) from the next cycle on, its touchlines still going out: a
  // workstation holds no picture of it and must ask the exchange for one.
  // 0 pictures every equity again.
  void LeaveUnpictured(int32_t code) { unpictured_ = code; }

 private:
  enum class Kind { kEquity, kContract, kSpread, kCurrency, kCurrencySpread };
  const Instrument* Locate(int32_t code, Kind& kind) const;
  void Step(std::vector<Instrument>& instruments);
  void FillFeed1();
  void FillFeed2();
  void FillFeed3();
  void FillFeed4();
  // The equities the pictures carry: all but the one left unpictured.
  std::vector<Instrument> PicturedEquities() const;

  std::mt19937 random_;
  std::vector<Instrument> equities_, contracts_, spreads_, currency_, currencySpreads_;
  std::deque<FeedDatagram> pending_[4];
  // The stock future the shipped market watch lists (on the second equity);
  // it and the first two spreads go out every kWatchedEvery datagrams of
  // feed 3, so a long derivative cycle does not leave them unseen for minutes.
  static constexpr size_t kWatchedEvery = 100;
  size_t watchedContract_ = SIZE_MAX;
  int16_t marketSession_ = 3;
  int32_t unpictured_ = 0;
  int nextFeed_ = 0;
  uint64_t sent_ = 0;
  int cycle_ = 0;
};

}  // namespace testexchange

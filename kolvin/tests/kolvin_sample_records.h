// Datagrams of every ring, made by the test exchange's encoders, with the
// slot bytes the workstation must find for each (for SmallMarket's maps).
// The expectations are the records the encoders were given, with the
// receiver's own changes spelled out: feed offsets on the codes, indices for
// the scrip codes of price lists, -1 for unknown scrips.
#pragma once

#include <cstring>
#include <vector>

#include "ipc/broadcast_records.h"
#include "kolvin/tests/kolvin_pipeline_support.h"
#include "testing/exchange/broadcast_encoder.h"

namespace kolvintest {

// Pairs hand-filled records, encoded as the exchange would send them, with the slot bytes they
// must become, then matches that list against what the workstation received. OneOfEachKind encodes
// the record as sent; where the receiver changes a field, a changed copy makes the expectation
// instead. Records start zeroed, so a field not set here is expected as zero. Feeds 2 and 3 add
// 50000 and 60000 to the code, feeds 1 and 4 add nothing. The indices are those of SmallMarket's
// maps and must change with them.
struct SentDatagram {
  testexchange::Datagram datagram;
  int feed;
  int ring;
  std::vector<uint8_t> expected;  // the slot's 2,048 bytes
};

// Every price but the high lies within 1000 of ltp and so fits a 16-bit difference. The high lies
// 500000 above, for ltp 250000 at 750000, and must travel as a full 32-bit value.
inline ipc::MarketPictureRecord SamplePicture(int32_t scrip, int32_t index, int32_t ltp) {
  ipc::MarketPictureRecord rec{};
  rec.code = 1906;
  rec.count = 1;
  auto& e = rec.entries[0];
  e.scripCode = scrip;
  e.numberOfTrades = 3;
  e.volume = 700;
  e.valueUnit = 'L';
  e.lastTradedQuantity = 10;
  e.lastTradedPrice = ltp;
  e.open = ltp - 100;
  e.close = ltp - 50;
  e.high = ltp + 500000;  // escaped
  e.low = ltp - 200;
  e.totalBuyQuantity = 12;
  e.totalSellQuantity = 9;
  e.lowerCircuit = ltp - 1000;
  e.upperCircuit = ltp + 1000;
  e.weightedAveragePrice = ltp;
  e.depth[0] = {ltp - 5, 20, ltp + 5, 30};
  // Two buy levels but one sell level: the zeros stand for the level not sent, and the DepthSides
  // given to the encoder must say {2, 1} to match.
  e.depth[1] = {ltp - 10, 40, 0, 0};
  e.index = index;
  return rec;
}

// Works on its own copy, so the caller's record keeps the code that is sent: 2021 goes out and
// 52021 is expected.
template <class Record>
Record WithCode(Record record, int32_t code) {
  record.code = code;
  return record;
}

inline std::vector<SentDatagram> OneOfEachKind() {
  using testexchange::DepthSides;
  std::vector<SentDatagram> sent;

  // ---- Ring 1
  const auto picture = SamplePicture(500325, 5, 250000);
  sent.push_back({testexchange::EncodeMarketPicture(picture, std::vector<DepthSides>{{2, 1}}), 1, 1,
                  SlotBytes(picture)});

  ipc::TouchlineBroadcastRecord touch{};
  touch.code = 1901;
  touch.count = 2;
  touch.entries[0] = {500010, 1000, 5, 1010, 7, 1005, 99, 2, 'T', 0};
  touch.entries[1] = {777777, 1, 2, 3, 4, 5, 6, -1, 'U', 0};
  sent.push_back({testexchange::EncodeTouchline(touch), 4, 1, SlotBytes(touch)});

  ipc::ExtendedPictureRecord extended{};
  extended.code = 1916;
  extended.count = 1;
  auto& x = extended.entries[0];
  x.scripCode = 500400;
  x.lastTradedPrice = 9000;
  x.lastTradedQuantity = 3;
  x.depthTag = 4;
  x.open = x.close = x.high = x.low = x.lowerCircuit = x.upperCircuit = x.weightedAveragePrice = 9000;
  // 5000000000 does not fit 32 bits, so this quantity must go out as a full 64-bit value rather
  // than as a difference.
  x.depth[0] = {8990, 5000000000LL, 8995, 2, 9010, 6, 9005, 1};
  x.index = 3;
  sent.push_back({testexchange::EncodeExtendedPicture(extended, std::vector<DepthSides>{{1, 1}}), 1, 1,
                  SlotBytes(extended)});

  // 2021 on the QEL feed names its instrument by id: 52021.
  ipc::PcasPictureRecord spread{};
  spread.code = 2021;
  spread.count = 1;
  spread.entries[0].scripCode = 800001;
  spread.entries[0].lastTradedPrice = 10100;
  spread.entries[0].pictureSession = 4;
  spread.entries[0].pictureKind = 1;
  spread.entries[0].sessionClose = 10000;
  spread.entries[0].index = 6;
  // The first id in SmallMarket's qel map. A 2021 entry carries this id, and the receiver must
  // find scrip 800001 and index 6 from it.
  const int64_t ids[] = {1100000000000001LL};
  sent.push_back({testexchange::EncodePcasPicture(spread, std::vector<DepthSides>{{0, 0}}, ids), 2, 1,
                  SlotBytes(WithCode(spread, 52021))});

  // 2020 from the QEL derivative feed: 62020.
  ipc::PcasPictureRecord pcas{};
  pcas.code = 2020;
  pcas.count = 1;
  pcas.entries[0].scripCode = 900001;
  pcas.entries[0].lastTradedPrice = 4000;
  pcas.entries[0].pictureSession = 3;
  pcas.entries[0].index = 7;
  sent.push_back({testexchange::EncodePcasPicture(pcas, std::vector<DepthSides>{{0, 0}}), 3, 1,
                  SlotBytes(WithCode(pcas, 62020))});

  ipc::AuctionPictureRecord auction{};
  auction.code = 4141;
  auction.count = 1;
  // Eleven characters fill the field exactly, so no terminating zero is copied.
  std::memcpy(auction.text, "AUCTION0001", sizeof auction.text);
  auction.entries[0].scripCode = 500010;
  auction.entries[0].rate = 5000;
  auction.entries[0].quantity8 = 10;
  auction.entries[0].price16 = auction.entries[0].price20 = auction.entries[0].price24 = 5000;
  auction.entries[0].quantity28 = 10;
  // An auction level has a single rate and quantity, counted as a sell level, hence the sides {0,
  // 1}.
  auction.entries[0].depth[0] = {5001, 11};
  sent.push_back({testexchange::EncodeAuctionPicture(auction, std::vector<DepthSides>{{0, 1}}), 1, 1,
                  SlotBytes(auction)});

  ipc::PcasAuctionPictureRecord pcasAuction{};
  pcasAuction.code = 2017;
  pcasAuction.count = 1;
  pcasAuction.entries[0].scripCode = 500112;
  // The last level is set while those before it are zero: this picture has a fixed layout, so no
  // level depends on an earlier one.
  pcasAuction.entries[0].depth[4] = {77, 88};
  sent.push_back({testexchange::EncodeInPlace(pcasAuction), 1, 1, SlotBytes(pcasAuction)});

  // ---- Ring 2
  ipc::SessionChangeRecord session{1905, 4, 0};
  sent.push_back({testexchange::EncodeInPlace(session), 1, 2, SlotBytes(session)});
  ipc::PcasSessionRecord pcasSession{};
  pcasSession.code = 2002;
  pcasSession.sessionCode = 3;
  pcasSession.char36 = 'Q';
  sent.push_back({testexchange::EncodeInPlace(pcasSession), 2, 2, SlotBytes(WithCode(pcasSession, 52002))});
  ipc::TimeRecord time{1908, 0, 9, 15, 30, 250};
  sent.push_back({testexchange::EncodeInPlace(time), 1, 2, SlotBytes(time)});
  ipc::NewsHeadlineRecord news{};
  news.code = 1902;
  std::memcpy(news.entries[0].text, "A headline that fills all forty bytes!!!", 40);
  news.entries[14].word4 = 9;
  sent.push_back({testexchange::EncodeInPlace(news), 1, 2, SlotBytes(news)});
  ipc::PcasIndexDetailRecord detail{};
  detail.code = 2011;
  detail.count = 2;
  detail.entries[1].indexValue = 7012345;
  sent.push_back({testexchange::EncodeInPlace(detail), 4, 2, SlotBytes(detail)});

  // ---- Ring 3
  ipc::PriceListRecord prices{};
  prices.code = 1903;
  prices.count = 2;
  prices.entries[0] = {500112, 1234};
  prices.entries[1] = {424242, 55};
  // The index is the receiver's to fill. Scrip 500112 is row 0 and 424242 is unknown, so only the
  // expected copy gets 0 and -1.
  ipc::PriceListRecord pricesExpected = prices;
  pricesExpected.entries[0].index = 0;
  pricesExpected.entries[1].index = -1;
  sent.push_back({testexchange::EncodeInPlace(prices), 1, 3, SlotBytes(pricesExpected)});
  ipc::PcasPriceListRecord closes{};
  closes.code = 2014;
  closes.count = 1;
  closes.entries[0] = {900002, 4321, {}};
  // Two changes at once: 2014 on feed 3 becomes 62014, and scrip 900002 gets its row, 1.
  ipc::PcasPriceListRecord closesExpected = WithCode(closes, 62014);
  closesExpected.entries[0].index = 1;
  sent.push_back({testexchange::EncodeInPlace(closes), 3, 3, SlotBytes(closesExpected)});
  ipc::PcasOpenInterestRecord interest{};
  interest.code = 2015;
  interest.count = 1;
  interest.entries[0].scripCode = 900002;
  interest.entries[0].openInterest = 77;
  interest.entries[0].openInterestValue = 123456789;
  sent.push_back({testexchange::EncodeInPlace(interest), 3, 3, SlotBytes(WithCode(interest, 62015))});
  ipc::VarPercentagesRecord margins{};
  margins.code = 2016;
  margins.count = 1;
  margins.entries[0] = {500112, 1250, 500, {}, 'E', {}};
  sent.push_back({testexchange::EncodeInPlace(margins), 1, 3, SlotBytes(margins)});
  return sent;
}

// Finds each expected record among those received, once each; empty when
// all were found and nothing else came, else what differs.
inline std::string CompareRecords(const std::vector<SentDatagram>& sent, const std::vector<ReceivedRecord>& got) {
  // A received record is used up by its first match, so two equal ones sent need two received.
  std::vector<bool> used(got.size(), false);
  std::string problems;
  for (const SentDatagram& s : sent) {
    bool found = false;
    for (size_t i = 0; i < got.size() && !found; ++i) {
      // Order plays no part, as any unused record may match. The whole slot is compared, so stray
      // bytes after the record also count as a difference.
      if (!used[i] && got[i].ring == s.ring && got[i].bytes == s.expected) found = used[i] = true;
    }
    if (!found) {
      problems += "missing record of ring " + std::to_string(s.ring) + " code " +
                  std::to_string(static_cast<int32_t>(protocol::LoadLe32(s.expected.data()))) + "; ";
    }
  }
  // Catches what the search cannot: with 16 sent and 17 received, all 16 may be found and one is
  // left over.
  if (got.size() != sent.size()) {
    problems += std::to_string(got.size()) + " records for " + std::to_string(sent.size()) + " sent";
  }
  return problems;
}

}  // namespace kolvintest

/*
 * Turns a generated market into an endless stream of encoded broadcast datagrams for four feeds.
 * Next takes one datagram from each feed's queue in turn, and an empty queue is refilled by its
 * FillFeed method, which moves prices with Step and packs instruments into records. Push, Walk and
 * SetMarketSession change the instruments or the session between datagrams and drop queued ones
 * that would contradict them. One random generator drives prices, quantities and depth, so the
 * same market, seed and order of calls give the same figures. Nothing here locks, so callers on
 * several threads need a lock of their own.
 */
#include "testing/exchange/sample_feed.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "common/exchange_clock.h"

namespace testexchange {
namespace {

using Instrument = SampleFeed::Instrument;

template <class Record>
Datagram InPlace(const Record& record) {
  return EncodeInPlace(record);
}

// A two-thousandth of the price and at least 1: 250000 gives 125, 1500 gives 1. The absolute value
// keeps the step positive for spreads priced below zero.
int32_t Tick(const Instrument& i) { return std::max(1, std::abs(i.ltp) / 2000); }

// The five levels each side of an instrument's price.
template <class Level, class Set>
void Depth(const Instrument& i, std::mt19937& random, Level* levels, Set set) {
  // Level 0 is nearest the price. At 10000 the tick is 5, so buys run 9995, 9990 down to 9975 and
  // sells 10005 up to 10025.
  for (int l = 0; l < 5; ++l) {
    const int32_t buyRate = i.ltp - Tick(i) * (l + 1);
    const int32_t sellRate = i.ltp + Tick(i) * (l + 1);
    set(levels[l], buyRate, static_cast<int32_t>(100 + random() % 5000), sellRate,
        static_cast<int32_t>(100 + random() % 5000));
  }
}

// Fills the fields that market pictures and PCAS pictures have under the same names; the callers
// add the depth and whatever only their record has.
template <class Entry>
void PictureFields(const Instrument& i, std::mt19937& random, Entry& e) {
  e.scripCode = i.code;
  e.numberOfTrades = i.trades;
  e.volume = i.volume;
  // The product is taken in 64 bits, and the mask keeps the result a non-negative 32-bit number. A
  // volume of 1000 at 250000 gives 2500.
  e.tradedValue = static_cast<int32_t>((static_cast<int64_t>(i.volume) * i.ltp / 100000) & 0x7fffffff);
  e.valueUnit = i.valueUnit;
  e.feedFlagA = 'A';
  e.char18 = ' ';
  e.feedFlagB = 'B';
  e.lastTradedQuantity = i.ltq;
  e.lastTradedPrice = i.ltp;
  e.open = i.open;
  e.close = i.previousClose;
  e.high = i.high;
  e.low = i.low;
  // Totals far from the last quantity, circuits far from the price: escapes.
  e.totalBuyQuantity = i.volume / 3 + static_cast<int32_t>(random() % 100000);
  e.totalSellQuantity = i.volume / 4 + static_cast<int32_t>(random() % 100000);
  // A fifth of the previous close either way: 10000 gives 8000 and 12000. They do not follow the
  // last price, which may wander outside them.
  e.lowerCircuit = i.previousClose - i.previousClose / 5;
  e.upperCircuit = i.previousClose + i.previousClose / 5;
  e.weightedAveragePrice = (i.high + i.low) / 2;
}

// Cuts a list into runs of at most `size`: 65 instruments by 29 give 29, 29 and 7, and an empty
// list gives none. The spans point into `all`, which must outlive them and not grow meanwhile.
// `size` must not be 0, or the loop would not advance.
std::vector<std::span<const Instrument>> Chunks(const std::vector<Instrument>& all, size_t size) {
  std::vector<std::span<const Instrument>> chunks;
  for (size_t at = 0; at < all.size(); at += size) {
    chunks.emplace_back(all.data() + at, std::min(size, all.size() - at));
  }
  return chunks;
}

// Writes one entry per instrument without checking the record's capacity, so the caller's chunk
// size must fit it.
Datagram Touchlines(std::span<const Instrument> chunk, std::mt19937& random) {
  ipc::TouchlineBroadcastRecord rec{};
  rec.code = 1901;
  rec.count = static_cast<int16_t>(chunk.size());
  for (size_t k = 0; k < chunk.size(); ++k) {
    const Instrument& i = chunk[k];
    auto& e = rec.entries[k];
    e.scripCode = i.code;
    e.volume = i.volume;
    e.feedFlagA = 'A';
    e.bestBuyRate = i.ltp - Tick(i);
    e.bestBuyQuantity = static_cast<int32_t>(100 + random() % 40000);
    e.bestSellRate = i.ltp + Tick(i);
    e.bestSellQuantity = static_cast<int32_t>(100 + random() % 40000);
    e.lastTradedPrice = i.ltp;
  }
  return EncodeTouchline(rec);
}

Datagram Pictures(std::span<const Instrument> chunk, std::mt19937& random) {
  ipc::MarketPictureRecord rec{};
  rec.code = 1906;
  rec.count = static_cast<int16_t>(chunk.size());
  std::vector<DepthSides> sides;
  for (size_t k = 0; k < chunk.size(); ++k) {
    auto& e = rec.entries[k];
    PictureFields(chunk[k], random, e);
    // Each side gets 0 to 5 levels, so empty and partly filled books occur too. The counts go to
    // the encoder in the order of the entries.
    DepthSides s{static_cast<int>(random() % 6), static_cast<int>(random() % 6)};
    sides.push_back(s);
    Depth(chunk[k], random, e.depth, [](ipc::DepthLevel16& d, int32_t br, int32_t bq, int32_t sr, int32_t sq) {
      d = {br, bq, sr, sq};
    });
    // Depth has filled all five levels; those past the chosen count are zeroed so that the record
    // agrees with the counts in `sides`.
    for (int l = s.buy; l < 5; ++l) e.depth[l].buyRate = e.depth[l].buyQuantity = 0;
    for (int l = s.sell; l < 5; ++l) e.depth[l].sellRate = e.depth[l].sellQuantity = 0;
  }
  return EncodeMarketPicture(rec, sides);
}

Datagram Extended(std::span<const Instrument> chunk, std::mt19937& random) {
  ipc::ExtendedPictureRecord rec{};
  rec.code = 1916;
  rec.count = static_cast<int16_t>(chunk.size());
  for (size_t k = 0; k < chunk.size(); ++k) {
    auto& e = rec.entries[k];
    const Instrument& i = chunk[k];
    e.scripCode = i.code;
    e.numberOfTrades = i.trades;
    e.volume = i.volume;
    e.valueUnit = i.valueUnit;
    e.lastTradedQuantity = i.ltq;
    e.lastTradedPrice = i.ltp;
    e.depthTag = 1;
    e.open = i.open;
    e.close = i.previousClose;
    e.high = i.high;
    e.low = i.low;
    e.totalBuyQuantity = i.volume / 3;
    e.totalSellQuantity = i.volume / 4;
    e.lowerCircuit = i.previousClose - i.previousClose / 5;
    e.upperCircuit = i.previousClose + i.previousClose / 5;
    e.weightedAveragePrice = i.ltp;
    // Quantities of 100 to 5099 times a million reach 5,099,000,000, hence the widening before the
    // multiplication.
    Depth(i, random, e.depth, [](ipc::ExtendedDepthLevel& d, int32_t br, int32_t bq, int32_t sr, int32_t sq) {
      // Deep books: quantities beyond 32 bits now and then.
      d = {br, int64_t(bq) * 1'000'000, br, bq % 50, sr, int64_t(sq) * 1'000'000, sr, sq % 50};
    });
  }
  return EncodeExtendedPicture(rec, std::vector<DepthSides>(chunk.size()));
}

// Code 2021 goes with byId set and 2020 without, in each call here. With byId the instrument ids
// travel beside the record, one for each entry in the same order; otherwise the list stays empty.
Datagram Pcas(std::span<const Instrument> chunk, std::mt19937& random, int32_t code, bool byId, int16_t session) {
  ipc::PcasPictureRecord rec{};
  rec.code = code;
  rec.count = static_cast<int16_t>(chunk.size());
  std::vector<int64_t> ids;
  for (size_t k = 0; k < chunk.size(); ++k) {
    auto& e = rec.entries[k];
    PictureFields(chunk[k], random, e);
    e.pictureKind = 1;
    e.pictureSession = session;
    e.sessionClose = chunk[k].previousClose;
    e.price72 = chunk[k].ltp;
    e.indicativePrice = chunk[k].ltp + Tick(chunk[k]);
    e.indicativeQuantity = chunk[k].ltq * 2;
    Depth(chunk[k], random, e.depth, [](ipc::PcasDepthLevel& d, int32_t br, int32_t bq, int32_t sr, int32_t sq) {
      d = {br, bq, bq / 10, 1, sr, sq, sq / 10, 1};
    });
    if (byId) ids.push_back(chunk[k].instrumentId);
  }
  return EncodePcasPicture(rec, std::vector<DepthSides>(chunk.size()), ids);
}

// The picture of the k-th auction scrip moves with the k-th equity: its base
// the equity's price, its ceiling and floor 20 % either side, five offers a
// tick apart from the base up.
struct AuctionFigures {
  int32_t code = 0;
  int32_t quantity = 0, ceiling = 0, floor = 0, base = 0, lowest = 0, total = 0;
  ipc::AuctionDepthLevel offers[5] = {};
};

// For a base of 10000 the ceiling is 12000, the floor 8000 and the offers 10000, 10005 up to
// 10020. The scrip code follows from k alone, so both auction records name the same scrips as long
// as they get the same chunk. Offer quantities are drawn anew on each call and differ between the
// two.
AuctionFigures AuctionPictureOf(const SampleFeed::Instrument& equity, size_t k, std::mt19937& random) {
  AuctionFigures f;
  f.code = SampleFeed::kFirstAuctionScrip + static_cast<int32_t>(k);
  f.base = equity.ltp;
  f.quantity = 1000 * static_cast<int32_t>(k % 7 + 1);
  f.ceiling = f.base + f.base / 5;
  f.floor = f.base - f.base / 5;
  for (int l = 0; l < 5; ++l) {
    f.offers[l] = {f.base + Tick(equity) * l, static_cast<int32_t>(1 + random() % 900)};
    f.total += f.offers[l].quantity;
  }
  // The offers rise from the base, so the first one is the lowest.
  f.lowest = f.offers[0].rate;
  return f;
}

Datagram Auction(std::span<const Instrument> chunk, std::mt19937& random) {
  ipc::AuctionPictureRecord rec{};
  rec.code = 4141;
  rec.count = static_cast<int16_t>(std::min<size_t>(chunk.size(), rec.kCapacity));
  // The literal holds 12 bytes with its terminator, so the text field must not be longer than
  // that.
  std::memcpy(rec.text, "AUCTION0001", sizeof rec.text);
  for (size_t k = 0; k < static_cast<size_t>(rec.count); ++k) {
    const AuctionFigures f = AuctionPictureOf(chunk[k], k, random);
    auto& e = rec.entries[k];
    e.scripCode = f.code;
    // The six figures keep the order quantity, ceiling, floor, base, lowest offer, total offered,
    // the same as `words` in PcasAuction.
    e.quantity8 = f.quantity;
    e.rate = f.ceiling;
    e.price16 = f.floor;
    e.price20 = f.base;
    e.price24 = f.lowest;
    e.quantity28 = f.total;
    std::copy(std::begin(f.offers), std::end(f.offers), e.depth);
  }
  return EncodeAuctionPicture(rec, std::vector<DepthSides>(rec.count));
}

Datagram PcasAuction(std::span<const Instrument> chunk, std::mt19937& random) {
  ipc::PcasAuctionPictureRecord rec{};
  rec.code = 2017;
  rec.count = static_cast<int16_t>(std::min<size_t>(chunk.size(), rec.kCapacity));
  for (size_t k = 0; k < static_cast<size_t>(rec.count); ++k) {
    const AuctionFigures f = AuctionPictureOf(chunk[k], k, random);
    auto& e = rec.entries[k];
    e.scripCode = f.code;
    const int32_t words[6] = {f.quantity, f.ceiling, f.floor, f.base, f.lowest, f.total};
    // The copy starts at the second word and leaves the first at zero, so words4 needs room for
    // seven.
    std::copy(std::begin(words), std::end(words), e.words4 + 1);
    std::copy(std::begin(f.offers), std::end(f.offers), e.depth);
  }
  return InPlace(rec);
}

// A chunk longer than the record's capacity is cut short without notice, so callers choose chunk
// sizes that fit. `opening` picks the opening price, otherwise the previous close is listed.
template <class Record, class Entry>
Datagram PriceList(int32_t code, std::span<const Instrument> chunk, bool opening) {
  Record rec{};
  rec.code = code;
  rec.count = static_cast<int16_t>(std::min<size_t>(chunk.size(), Record::kCapacity));
  for (size_t k = 0; k < static_cast<size_t>(rec.count); ++k) {
    Entry& e = rec.entries[k];
    e.index = chunk[k].code;  // the receiver replaces the code by its index
    e.price = opening ? chunk[k].open : chunk[k].previousClose;
  }
  return InPlace(rec);
}

template <class Record>
Datagram OpenInterest(int32_t code, std::span<const Instrument> chunk) {
  Record rec{};
  rec.code = code;
  rec.count = static_cast<int16_t>(std::min<size_t>(chunk.size(), Record::kCapacity));
  for (size_t k = 0; k < static_cast<size_t>(rec.count); ++k) {
    auto& e = rec.entries[k];
    e.scripCode = chunk[k].code;
    e.openInterest = chunk[k].openInterest;
    e.openInterestValue = static_cast<int64_t>(chunk[k].openInterest) * chunk[k].ltp;
    // Derived from the open interest itself, not from an earlier value: 100 gives 3 - 48 = -45.
    e.change = chunk[k].openInterest % 97 - 48;
  }
  return InPlace(rec);
}

Datagram Margins(std::span<const Instrument> chunk) {
  ipc::VarPercentagesRecord rec{};
  rec.code = 2016;
  rec.count = static_cast<int16_t>(std::min<size_t>(chunk.size(), rec.kCapacity));
  for (size_t k = 0; k < static_cast<size_t>(rec.count); ++k) {
    rec.entries[k].scripCode = chunk[k].code;
    rec.entries[k].firstMargin = 1250;
    rec.entries[k].secondMargin = 500;
    rec.entries[k].segmentKind = 'E';
  }
  return InPlace(rec);
}

// Code 1905 has a record of its own; any other code is written as given into the PCAS session
// record.
Datagram Session(int32_t code, int16_t session) {
  if (code == 1905) {
    ipc::SessionChangeRecord rec{1905, session, 0};
    return InPlace(rec);
  }
  ipc::PcasSessionRecord rec{};
  rec.code = code;
  rec.sessionKind = 1;
  rec.sessionCode = session;
  rec.char36 = 'N';
  return InPlace(rec);
}

// The time is the moment the datagram is made, so one that waits in a queue goes out with that
// earlier time. Any code but 1908 gives a 2001 record.
Datagram Time(int32_t code) {
  const ExchangeDateTime now = ExchangeNow();
  if (code == 1908) {
    ipc::TimeRecord rec{1908, 0, static_cast<int16_t>(now.hour), static_cast<int16_t>(now.minute),
                        static_cast<int16_t>(now.second), static_cast<int16_t>(now.millisecond)};
    return InPlace(rec);
  }
  ipc::PcasTimeRecord rec{};
  rec.code = 2001;
  rec.hour = static_cast<int16_t>(now.hour);
  rec.minute = static_cast<int16_t>(now.minute);
  rec.second = static_cast<int16_t>(now.second);
  rec.millisecond = static_cast<int16_t>(now.millisecond);
  return InPlace(rec);
}

Datagram News(int32_t code, int cycle) {
  char text[64];
  std::snprintf(text, sizeof text, "Sample market bulletin number %d of the day", cycle);
  if (code == 1902) {
    ipc::NewsHeadlineRecord rec{};
    rec.code = 1902;
    rec.word4 = 1;
    rec.entries[0].word0 = 1;
    std::memcpy(rec.entries[0].text, text, sizeof rec.entries[0].text);  // no terminator, as the exchange sends it
    return InPlace(rec);
  }
  ipc::PcasNewsRecord rec{};
  rec.code = 2004;
  rec.tickerWord = 1;
  // A text shorter than the field leaves zeros behind it, and a longer one is cut without a
  // terminator.
  std::memcpy(rec.text, text, std::min(sizeof rec.text, std::strlen(text)));
  return InPlace(rec);
}

Datagram IndexValue(int32_t value) {
  ipc::IndexRecord rec{1911, 1, 0, value, {}};
  return InPlace(rec);
}

// The values are made up around the price of the instrument standing in the index's place: 10000
// gives high 11000, low 9000, open 9800 and close 9500. Codes 1947 and 1948 take fixed index codes
// and names, while other codes number the indices from 1.
Datagram IndexDetail(int32_t code, const std::vector<Instrument>& indices) {
  if (code == 1947 || code == 1948) {
    // The staged index master's codes: the flagship pair in 1947, the next two
    // in 1948, each moving around a close below its equity's price.
    struct Index {
      int32_t code;
      const char* shortName;
    };
    static constexpr Index kFlagship[] = {{1, "MORVAL"}, {2, "MVL100"}};
    static constexpr Index kOthers[] = {{3, "METAL"}, {4, "BANKEX"}};
    const std::span<const Index> codes = code == 1947 ? std::span<const Index>(kFlagship) : std::span<const Index>(kOthers);
    const size_t first = code == 1947 ? 0 : 2;
    ipc::IndexDetailRecord rec{};
    rec.code = code;
    rec.marketSession = 3;
    size_t k = 0;
    // Stops early when the market has too few equities; 1948 with three of them carries one index,
    // and the count is set from k afterwards.
    for (; k < codes.size() && first + k < indices.size(); ++k) {
      const int32_t v = indices[first + k].ltp;
      int32_t* w = rec.entries[k].words;
      w[0] = codes[k].code;
      w[1] = v + 1000;  // high
      w[2] = v - 1000;  // low
      w[3] = v - 200;   // open
      w[4] = v - 500;   // close
      w[5] = v + 5;     // current
      // Copied without a terminator into a zeroed record; the field needs room for the longest
      // name, six characters.
      std::memcpy(rec.entries[k].asReceived24, codes[k].shortName, std::strlen(codes[k].shortName));
    }
    rec.count = static_cast<int16_t>(k);
    return InPlace(rec);
  }
  ipc::PcasIndexDetailRecord rec{};
  rec.code = code;
  rec.count = static_cast<int16_t>(std::min<size_t>(indices.size(), rec.kCapacity));
  rec.marketSession = 3;
  for (size_t k = 0; k < static_cast<size_t>(rec.count); ++k) {
    const int32_t v = indices[k].ltp;
    rec.entries[k].indexId = static_cast<int32_t>(k + 1);
    rec.entries[k].words4[0] = v + 1000;  // high
    rec.entries[k].words4[1] = v - 1000;  // low
    rec.entries[k].words4[2] = v - 200;   // open
    rec.entries[k].words4[3] = v - 500;   // close
    rec.entries[k].indexValue = v;
  }
  return InPlace(rec);
}

Datagram ReferenceRates(std::span<const Instrument> chunk) {
  ipc::ReferenceRateRecord rec{};
  rec.code = 2022;
  rec.count = static_cast<int16_t>(std::min<size_t>(chunk.size(), rec.kCapacity));
  for (size_t k = 0; k < static_cast<size_t>(rec.count); ++k) {
    rec.entries[k].scripCode = chunk[k].code;
    rec.entries[k].rate = chunk[k].ltp;
  }
  return InPlace(rec);
}

// The price is lifted to at least 100, and open, high, low and last all start at the previous
// close, so the day begins unchanged. A price of zero or below has to be set by the caller
// afterwards.
Instrument Make(int32_t code, int32_t price, std::mt19937& random) {
  Instrument i;
  i.code = code;
  i.previousClose = std::max(price, 100);
  i.ltp = i.open = i.high = i.low = i.previousClose;
  i.ltq = static_cast<int32_t>(1 + random() % 500);
  i.openInterest = static_cast<int32_t>(random() % 100000);
  return i;
}

}  // namespace

// Instruments are made in a fixed order, each with its own draws, so adding a draw or reordering
// the loops changes the prices of everything made later with the same seed.
SampleFeed::SampleFeed(const GeneratedMarket& market, uint32_t seed) : random_(seed) {
  int groupA = 0;
  for (const GeneratedEquity& e : market.equities) {
    equities_.push_back(Make(e.code, static_cast<int32_t>(1000 + random_() % 400000), random_));
    Instrument& i = equities_.back();
    // Equities of group A drift up and down by turns, the first one up; the others have no trend
    // from here.
    if (e.group == "A") i.drift = groupA++ % 2 == 0 ? 1 : -1;
    // The size already counts this equity, so the third, sixth and so on get 'C'.
    i.valueUnit = equities_.size() % 3 == 0 ? 'C' : 'L';
  }
  for (const GeneratedContract& c : market.derivativeContracts) {
    // Remembers the first "SF" contract on the second equity. The index is taken before the
    // contract is appended, and SIZE_MAX means none was found.
    if (watchedContract_ == SIZE_MAX && market.equities.size() > 1 && c.instrument == "SF" &&
        c.asset == market.equities[1].code)
      watchedContract_ = contracts_.size();
    contracts_.push_back(Make(c.code, static_cast<int32_t>(500 + random_() % 2000000), random_));
  }
  for (const GeneratedSpread& s : market.derivativeSpreads) {
    Instrument i = Make(s.code, static_cast<int32_t>(100 + random_() % 5000), random_);
    i.instrumentId = s.instrumentId;
    i.signedPrice = true;
    // The first spread stands at 0, the second below it.
    if (spreads_.size() < 2) {
      // Set after Make, which would have lifted both values to 100.
      i.previousClose = i.ltp = i.open = i.high = i.low = spreads_.empty() ? 0 : -150;
    }
    spreads_.push_back(i);
  }
  for (const GeneratedContract& c : market.currencyContracts) {
    // 600000 to 899999, which PriceUnit's 10000 makes 60.0000 to 89.9999.
    currency_.push_back(Make(c.code, static_cast<int32_t>(600000 + random_() % 300000), random_));
  }
  for (const GeneratedSpread& s : market.currencySpreads) {
    Instrument i = Make(s.code, static_cast<int32_t>(1000 + random_() % 9000), random_);
    i.instrumentId = s.instrumentId;
    currencySpreads_.push_back(i);
  }
}

void SampleFeed::Step(std::vector<Instrument>& instruments) {
  for (Instrument& i : instruments) {
    // A pinned instrument keeps its price, volume and trades. It also uses no draws, so pinning
    // one changes the walk of those after it.
    if (i.pinned) continue;
    // Between -3 and 3 ticks, moved by the drift: an upward one gives -2 to 4.
    const int32_t move = static_cast<int32_t>(random_() % 7) - 3 + i.drift;
    // Now and then a jump, which the feed can only send as a full value.
    const bool jump = random_() % 50 == 0;
    // About one step in fifty adds a quarter of the price, downwards only for a falling drift:
    // 100000 jumps by 25000.
    const int32_t next = i.ltp + move * Tick(i) + (jump ? std::abs(i.ltp) / 4 * (i.drift < 0 ? -1 : 1) : 0);
    // Only spreads marked signedPrice may reach zero or go below; all else stops at 1.
    i.ltp = i.signedPrice ? next : std::max(1, next);
    i.high = std::max(i.high, i.ltp);
    i.low = std::min(i.low, i.ltp);
    i.ltq = static_cast<int32_t>(1 + random_() % 500);
    i.volume += i.ltq;
    i.trades += 1;
    i.openInterest += move;
  }
}

// Returns copies, which callers keep in a local while spans from Chunks point into them. An
// unpictured code is missing from the pictures alone; touchlines and price lists still carry it.
std::vector<SampleFeed::Instrument> SampleFeed::PicturedEquities() const {
  std::vector<Instrument> pictured;
  pictured.reserve(equities_.size());
  for (const Instrument& i : equities_)
    if (unpictured_ == 0 || i.code != unpictured_) pictured.push_back(i);
  return pictured;
}

// Moves the equities and the contracts for the other feeds as well: feed 3 and feed 4 send these
// without stepping them.
void SampleFeed::FillFeed1() {
  Step(equities_);
  Step(contracts_);
  auto& out = pending_[0];
  for (auto chunk : Chunks(equities_, 29)) out.push_back({1, Touchlines(chunk, random_)});
  const std::vector<Instrument> pictured = PicturedEquities();
  for (auto chunk : Chunks(pictured, 6)) out.push_back({1, Pictures(chunk, random_)});
  auto extended = Chunks(pictured, 6);
  // One chunk of extended pictures a cycle, by turns: with three chunks, cycles 1, 2 and 3 send
  // chunks 1, 2 and 0.
  if (!extended.empty()) out.push_back({1, Extended(extended[static_cast<size_t>(cycle_) % extended.size()], random_)});
  if (!equities_.empty()) {
    // The first ten equities at most. The check for an empty list matters because Chunks would
    // then have no front.
    out.push_back({1, Auction(Chunks(equities_, 10).front(), random_)});
    out.push_back({1, PcasAuction(Chunks(equities_, 10).front(), random_)});
  }
  out.push_back({1, Time(1908)});
  if (cycle_ % 10 == 1) {  // the first cycle and every tenth
    out.push_back({1, Session(1905, marketSession_)});
    out.push_back({1, News(1902, cycle_)});
    for (auto chunk : Chunks(equities_, 125)) out.push_back({1, PriceList<ipc::PriceListRecord, ipc::PriceListEntry>(1903, chunk, true)});
    for (auto chunk : Chunks(equities_, 125)) out.push_back({1, PriceList<ipc::PriceListRecord, ipc::PriceListEntry>(1904, chunk, false)});
    for (auto chunk : Chunks(equities_, 40)) out.push_back({1, Margins(chunk)});
  }
  if (!equities_.empty()) out.push_back({1, IndexValue(equities_.front().ltp)});
  out.push_back({1, IndexDetail(1947, std::vector<Instrument>(equities_.begin(), equities_.begin() + std::min<size_t>(5, equities_.size())))});
  out.push_back({1, IndexDetail(1948, std::vector<Instrument>(equities_.begin(), equities_.begin() + std::min<size_t>(5, equities_.size())))});
  for (auto chunk : Chunks(contracts_, 40)) out.push_back({1, OpenInterest<ipc::OpenInterestRecord>(1949, chunk)});
}

// The session is kept for the lists repeated every tenth cycle. Feed 4 is not cleared, as its fill
// makes no session datagram. The cleared feeds refill at their next turn, so their prices move
// sooner than they would have. The caller has to send what is returned.
std::vector<FeedDatagram> SampleFeed::SetMarketSession(int16_t session) {
  marketSession_ = session;
  // Nothing of the cycle already made may carry the old session after these.
  for (int feed = 0; feed < 3; ++feed) pending_[feed].clear();
  return {{1, Session(1905, session)}, {2, Session(2002, session)}, {3, Session(2002, session)}};
}

// Leaves the stored market session and the queues alone, and no later cycle repeats it.
std::vector<FeedDatagram> SampleFeed::AuctionSession(int16_t session) {
  ipc::SessionChangeRecord change{10901, session, 0};
  ipc::PcasAuctionSessionRecord pcas{};
  pcas.code = 2003;
  pcas.sessionCode = session;
  return {{1, InPlace(change)}, {1, InPlace(pcas)}};
}

// Moves only the currency instruments. Spreads go out by instrument id under 2021, plain contracts
// by code under 2020.
void SampleFeed::FillFeed2() {
  Step(currency_);
  Step(currencySpreads_);
  auto& out = pending_[1];
  for (auto chunk : Chunks(currency_, 6)) out.push_back({2, Pcas(chunk, random_, 2020, false, 3)});
  for (auto chunk : Chunks(currencySpreads_, 6)) out.push_back({2, Pcas(chunk, random_, 2021, true, 3)});
  if (cycle_ % 10 == 1) {  // the first cycle and every tenth
    out.push_back({2, Session(2002, marketSession_)});
    for (auto chunk : Chunks(currency_, 12)) out.push_back({2, ReferenceRates(chunk)});
    for (auto chunk : Chunks(currency_, 80)) out.push_back({2, PriceList<ipc::PcasPriceListRecord, ipc::PcasPriceListEntry>(2014, chunk, false)});
  }
  for (auto chunk : Chunks(currency_, 26)) out.push_back({2, OpenInterest<ipc::PcasOpenInterestRecord>(2015, chunk)});
}

// Steps the spreads only; the contracts are sent as feed 1's fill last left them.
void SampleFeed::FillFeed3() {
  Step(spreads_);
  auto& out = pending_[2];
  for (auto chunk : Chunks(contracts_, 6)) out.push_back({3, Pcas(chunk, random_, 2020, false, 3)});
  for (auto chunk : Chunks(spreads_, 6)) out.push_back({3, Pcas(chunk, random_, 2021, true, 3)});
  if (cycle_ % 10 == 1) {  // the first cycle and every tenth
    out.push_back({3, Session(2002, marketSession_)});
    for (auto chunk : Chunks(contracts_, 80)) out.push_back({3, PriceList<ipc::PcasPriceListRecord, ipc::PcasPriceListEntry>(2014, chunk, false)});
  }
  for (auto chunk : Chunks(contracts_, 26)) out.push_back({3, OpenInterest<ipc::PcasOpenInterestRecord>(2015, chunk)});
  // A queue this short comes round soon enough without extra pictures of the watched instruments.
  if (out.size() <= kWatchedEvery) return;
  std::deque<FeedDatagram> mixed;
  for (size_t k = 0; k < out.size(); ++k) {
    // With kWatchedEvery at n, extra pictures go in before entries n - 1, 2n - 1 and so on of the
    // original queue, so the watched contract and the first two spreads appear throughout a long
    // cycle.
    if (k % kWatchedEvery == kWatchedEvery - 1) {
      // SIZE_MAX, meaning no watched contract, fails this test too.
      if (watchedContract_ < contracts_.size())
        mixed.push_back({3, Pcas(std::span(contracts_).subspan(watchedContract_, 1), random_, 2020, false, 3)});
      if (!spreads_.empty())
        mixed.push_back({3, Pcas(std::span(spreads_).first(std::min<size_t>(2, spreads_.size())), random_, 2021, true, 3)});
    }
    mixed.push_back(std::move(out[k]));
  }
  // The old queue's datagrams have been moved out by now, so it is replaced as a whole.
  out = std::move(mixed);
}

// Steps nothing, so equities appear here at the prices feed 1's fill last gave them.
void SampleFeed::FillFeed4() {
  auto& out = pending_[3];
  const std::vector<Instrument> pictured = PicturedEquities();
  for (auto chunk : Chunks(pictured, 6)) out.push_back({4, Pcas(chunk, random_, 2020, false, 3)});
  out.push_back({4, Time(2001)});
  out.push_back({4, IndexDetail(2011, std::vector<Instrument>(equities_.begin(), equities_.begin() + std::min<size_t>(5, equities_.size())))});
  if (cycle_ % 10 == 1) {  // the first cycle and every tenth
    out.push_back({4, News(2004, cycle_)});
    for (auto chunk : Chunks(equities_, 80)) out.push_back({4, PriceList<ipc::PcasPriceListRecord, ipc::PcasPriceListEntry>(2013, chunk, true)});
  }
}

// Each feed gives one datagram a turn whatever its length, so short queues run dry and refill more
// often than long ones. A feed whose fill makes nothing, such as feed 2 without currency
// instruments, is passed over. Eight tries are two rounds of the four feeds.
FeedDatagram SampleFeed::Next() {
  for (int tries = 0; tries < 8; ++tries) {
    auto& queue = pending_[nextFeed_];
    const int feed = nextFeed_;
    nextFeed_ = (nextFeed_ + 1) % 4;
    if (queue.empty()) {
      // Only feed 1 advances the cycle. Another feed may refill several times within one cycle,
      // and then repeats its tenth-cycle lists, or not at all during it.
      if (feed == 0) ++cycle_;
      switch (feed) {
        case 0: FillFeed1(); break;
        case 1: FillFeed2(); break;
        case 2: FillFeed3(); break;
        default: FillFeed4(); break;
      }
    }
    if (!queue.empty()) {
      FeedDatagram d = std::move(queue.front());
      queue.pop_front();
      ++sent_;
      return d;
    }
  }
  return {1, Time(1908)};
}

// Searches the lists in this order and returns the first match, so a code present in two lists
// counts as the earlier kind. `kind` is written only when something is found. The pointer leads
// into the lists themselves.
const SampleFeed::Instrument* SampleFeed::Locate(int32_t code, Kind& kind) const {
  const std::pair<const std::vector<Instrument>*, Kind> lists[] = {{&equities_, Kind::kEquity},
                                                                    {&contracts_, Kind::kContract},
                                                                    {&spreads_, Kind::kSpread},
                                                                    {&currency_, Kind::kCurrency},
                                                                    {&currencySpreads_, Kind::kCurrencySpread}};
  for (const auto& [list, k] : lists) {
    for (const Instrument& i : *list) {
      if (i.code != code) continue;
      kind = k;
      return &i;
    }
  }
  return nullptr;
}

// A copy, so later steps do not change what the caller holds.
std::optional<SampleFeed::Instrument> SampleFeed::Find(int32_t code) const {
  Kind kind;
  const Instrument* i = Locate(code, kind);
  return i ? std::optional<Instrument>(*i) : std::nullopt;
}

// The feeds that carry the instrument's prices, numbered from 1 and matching those Push sends to.
// Open interest is not considered: that of contracts also goes out on feed 1.
std::vector<int> SampleFeed::FeedsOf(int32_t code) const {
  Kind kind;
  if (!Locate(code, kind)) return {};
  switch (kind) {
    case Kind::kEquity:
      return {1, 4};
    case Kind::kContract:
    case Kind::kSpread:
      return {3};
    default:
      return {2};
  }
}

// How many units make 1 in a price: 25050 is 250.50 for an equity, while 601250 is 60.1250 for a
// currency contract. An unknown code has no unit.
std::optional<int64_t> SampleFeed::PriceUnit(int32_t code) const {
  Kind kind;
  if (!Locate(code, kind)) return std::nullopt;
  return kind == Kind::kCurrency || kind == Kind::kCurrencySpread ? 10000 : 100;
}

// Sets a price at once and pins the instrument so that Step leaves it there until Walk. An unknown
// code or a price of zero or below changes nothing. Every feed that gets a new picture loses its
// whole queue, other instruments and lists included, and refills at its next turn. The caller
// sends the returned datagrams, which are already counted in sent_.
std::optional<std::vector<FeedDatagram>> SampleFeed::Push(int32_t code, int32_t price, int32_t quantity, bool trade) {
  Kind kind;
  Instrument* i = const_cast<Instrument*>(Locate(code, kind));
  if (!i || price <= 0) return std::nullopt;
  i->pinned = true;
  i->ltp = price;
  i->high = std::max(i->high, price);
  // A low of zero or below, as the first two spreads start with, gives way to the pushed price
  // instead of standing as the minimum.
  i->low = i->low > 0 ? std::min(i->low, price) : price;
  // A quantity of 0 keeps the last one, so a bare price change need not invent a trade size.
  if (quantity > 0) i->ltq = quantity;
  if (trade) {
    i->volume += quantity;
    i->trades += 1;
  }
  const std::span<const Instrument> one(i, 1);
  std::vector<FeedDatagram> now;
  switch (kind) {
    case Kind::kEquity:
      now.push_back({1, Touchlines(one, random_)});
      // An equity left out of the pictures gets its touchline only, and feed 4 keeps its queue.
      if (code == unpictured_) break;
      now.push_back({1, Pictures(one, random_)});
      now.push_back({4, Pcas(one, random_, 2020, false, 3)});
      break;
    case Kind::kContract:
      now.push_back({3, Pcas(one, random_, 2020, false, 3)});
      break;
    case Kind::kSpread:
      now.push_back({3, Pcas(one, random_, 2021, true, 3)});
      break;
    case Kind::kCurrency:
      now.push_back({2, Pcas(one, random_, 2020, false, 3)});
      break;
    case Kind::kCurrencySpread:
      now.push_back({2, Pcas(one, random_, 2021, true, 3)});
      break;
  }
  // What was made before the push would carry the old price after it.
  for (const FeedDatagram& d : now) pending_[d.feed - 1].clear();
  sent_ += now.size();
  return now;
}

// Code 0 releases all pinned instruments. A released one walks on from the pushed price, since
// nothing restores the earlier one. The result counts only those that were pinned.
int SampleFeed::Walk(int32_t code) {
  int released = 0;
  for (std::vector<Instrument>* list : {&equities_, &contracts_, &spreads_, &currency_, &currencySpreads_}) {
    for (Instrument& i : *list) {
      if (!i.pinned || (code != 0 && i.code != code)) continue;
      i.pinned = false;
      ++released;
    }
  }
  return released;
}

int SampleFeed::Pinned() const {
  int pinned = 0;
  for (const std::vector<Instrument>* list : {&equities_, &contracts_, &spreads_, &currency_, &currencySpreads_}) {
    for (const Instrument& i : *list) pinned += i.pinned ? 1 : 0;
  }
  return pinned;
}

// Drops what was queued and returns one full cycle, feed after feed rather than interleaved as
// Next gives them. Feed 1 is filled first because its fill moves the equities and contracts that
// feeds 3 and 4 send.
std::vector<FeedDatagram> SampleFeed::Cycle() {
  for (auto& queue : pending_) queue.clear();
  ++cycle_;
  FillFeed1();
  FillFeed2();
  FillFeed3();
  FillFeed4();
  std::vector<FeedDatagram> all;
  for (auto& queue : pending_) {
    for (auto& d : queue) all.push_back(std::move(d));
    // The datagrams have been moved out, and Next must not find their empty shells.
    queue.clear();
  }
  sent_ += all.size();
  return all;
}

}  // namespace testexchange

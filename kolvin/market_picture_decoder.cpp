/*
 * Expands touchline and market picture datagrams into fixed-size ring records and carries the
 * decoded values into the market tables. DecodeMarketPicture chooses a decoder by code; the
 * delta-coded ones read strictly in the order sent into a zeroed local record, which is copied to
 * the RingRecord once the reader is still good at the end. The scrip index found while decoding
 * travels inside the entry, so ApplyMarketPicture needs no maps. It brings the three picture
 * shapes into one PictureUpdate, which ApplyPicture writes to the touchline and detail rows.
 */
#include "kolvin/market_picture_decoder.h"

#include <array>
#include <cstring>

#include "ipc/broadcast_records.h"
#include "kolvin/broadcast_fields.h"
#include "kolvin/in_place_conversion.h"
#include "kolvin/touchline_shared_fields.h"

namespace kolvin {
namespace {

namespace bc = ipc::bcast;

bool IsPcasPictureCode(int32_t code) {
  return code == bc::kPcasPicture || code == bc::kPcasPicture52020 || code == bc::kPcasPicture52021 ||
         code == bc::kPcasPicture62020 || code == bc::kPcasPicture62021;
}

// ---- Decoding ---------------------------------------------------------------

// The four bytes after the traded value: value unit, FeedFlagA, a byte, FeedFlagB.
template <class Entry>
void ReadFlagBytes(BroadcastFieldReader& r, Entry& e) {
  // The third byte, char18, goes into the ring record, but CommonPicture leaves it out, so it
  // reaches no table.
  e.valueUnit = static_cast<char>(r.ReadByte());
  e.feedFlagA = static_cast<char>(r.ReadByte());
  e.char18 = static_cast<char>(r.ReadByte());
  e.feedFlagB = static_cast<char>(r.ReadByte());
}

// Each entry gives its best buy rate in full, and the other two prices are sent as differences
// from it. With a best buy rate of 10000, a sell difference of 5 gives 10005 and a last price
// difference of -10 gives 9990.
DecodeResult DecodeTouchline(BroadcastFieldReader& r, int32_t code, const ScripMaps& maps, RingRecord& out) {
  ipc::TouchlineBroadcastRecord rec{};
  rec.code = code;
  rec.word4 = r.ReadI16();
  rec.count = r.ReadI16();
  // The record keeps the count as received, while the loop runs to the capped one so that it
  // cannot index past entries. ApplyTouchline caps the same count in the same way and so visits
  // the same entries.
  const std::size_t n = ipc::CapCount(rec.count, ipc::TouchlineBroadcastRecord::kCapacity);
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    ipc::TouchlineBroadcastEntry& e = rec.entries[i];
    e.scripCode = r.ReadI32();
    e.volume = r.ReadI32();
    e.feedFlagA = static_cast<char>(r.ReadByte());
    e.bestBuyRate = r.ReadI32();
    // The buy quantity is a difference from 0 and then becomes the base of the sell quantity, so
    // these reads cannot change places.
    e.bestBuyQuantity = r.ReadDelta16(0);
    e.bestSellRate = r.ReadDelta16(e.bestBuyRate);
    e.bestSellQuantity = r.ReadDelta16(e.bestBuyQuantity);
    e.lastTradedPrice = r.ReadDelta16(e.bestBuyRate);
    e.index = IndexOfScrip(maps, e.scripCode);
  }
  // A datagram that ends inside an entry is given up whole: the good entries before it are lost
  // too, and out.bytes and out.size stay as they were.
  if (!r.Ok()) return DecodeResult::kMalformed;
  out.Set(rec);
  return DecodeResult::kRecord;
}

// Each entry sends its last traded quantity and price in full as bases: prices are differences
// from the price, quantities from the quantity. Depth forms a chain, the first level against those
// bases and each later one against the level before. With a last price of 25000, buy differences
// of -5 and -10 give 24995 and then 24985.
DecodeResult DecodeMarketPictureRecord(BroadcastFieldReader& r, int32_t code, const ScripMaps& maps,
                                       RingRecord& out) {
  ipc::MarketPictureRecord rec{};
  rec.code = code;
  rec.word4 = r.ReadI16();
  rec.word6 = r.ReadI16();
  rec.count = r.ReadI16();
  rec.word10 = r.ReadI16();
  const std::size_t n = ipc::CapCount(rec.count, ipc::MarketPictureRecord::kCapacity);
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    ipc::MarketPictureEntry& e = rec.entries[i];
    e.scripCode = r.ReadI32();
    e.numberOfTrades = r.ReadI32();
    e.volume = r.ReadI32();
    e.tradedValue = r.ReadI32();
    ReadFlagBytes(r, e);
    const int32_t ltq = e.lastTradedQuantity = r.ReadI32();
    const int32_t ltp = e.lastTradedPrice = r.ReadI32();
    e.open = r.ReadDelta16(ltp);
    e.close = r.ReadDelta16(ltp);
    e.high = r.ReadDelta16(ltp);
    e.low = r.ReadDelta16(ltp);
    e.totalBuyQuantity = r.ReadDelta16(ltq);
    e.totalSellQuantity = r.ReadDelta16(ltq);
    e.lowerCircuit = r.ReadDelta16(ltp);
    e.upperCircuit = r.ReadDelta16(ltp);
    e.weightedAveragePrice = r.ReadDelta16(ltp);
    // Levels the list does not fill keep the zeros of the fresh record, and ApplyPicture then
    // clears those levels in the table. The sell list below starts again from the last trade, not
    // from where this chain ended.
    r.ReadDepthList(kBuyListEnd, [&](int level) {
      const bool first = level == 0;
      e.depth[level].buyRate = r.ReadDelta16(first ? ltp : e.depth[level - 1].buyRate);
      e.depth[level].buyQuantity = r.ReadDelta16(first ? ltq : e.depth[level - 1].buyQuantity);
    });
    r.ReadDepthList(kSellListEnd, [&](int level) {
      const bool first = level == 0;
      e.depth[level].sellRate = r.ReadDelta16(first ? ltp : e.depth[level - 1].sellRate);
      e.depth[level].sellQuantity = r.ReadDelta16(first ? ltq : e.depth[level - 1].sellQuantity);
    });
    e.index = IndexOfScrip(maps, e.scripCode);
  }
  if (!r.Ok()) return DecodeResult::kMalformed;
  out.Set(rec);
  return DecodeResult::kRecord;
}

// Uses the scheme of DecodeMarketPictureRecord with four separate chains per side: the rate and
// the auxiliary price begin at the last price, the quantity and the auxiliary count at the last
// quantity.
DecodeResult DecodeExtendedPicture(BroadcastFieldReader& r, int32_t code, const ScripMaps& maps, RingRecord& out) {
  ipc::ExtendedPictureRecord rec{};
  rec.code = code;
  rec.word4 = r.ReadI32();
  rec.word8 = r.ReadI16();
  rec.count = r.ReadI16();
  for (std::size_t k = 0; k < 6; ++k) rec.words12[k] = r.ReadI16();
  const std::size_t n = ipc::CapCount(rec.count, ipc::ExtendedPictureRecord::kCapacity);
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    ipc::ExtendedPictureEntry& e = rec.entries[i];
    e.scripCode = r.ReadI32();
    e.numberOfTrades = r.ReadI32();
    e.volume = r.ReadI32();
    e.tradedValue = r.ReadI32();
    ReadFlagBytes(r, e);
    const int32_t ltq = e.lastTradedQuantity = r.ReadI32();
    const int32_t ltp = e.lastTradedPrice = r.ReadI32();
    e.depthTag = r.ReadI16();
    e.word30 = r.ReadI16();
    r.ReadBytes(e.chars32, sizeof e.chars32);
    e.open = r.ReadDelta16(ltp);
    e.close = r.ReadDelta16(ltp);
    e.high = r.ReadDelta16(ltp);
    e.low = r.ReadDelta16(ltp);
    e.totalBuyQuantity = r.ReadDelta16(ltq);
    e.totalSellQuantity = r.ReadDelta16(ltq);
    e.lowerCircuit = r.ReadDelta16(ltp);
    e.upperCircuit = r.ReadDelta16(ltp);
    e.weightedAveragePrice = r.ReadDelta16(ltp);
    // A later level's 32-bit quantity difference is taken from the previous
    // level's quantity cut to 32 bits, as the exchange codes it.
    r.ReadDepthList(kBuyListEnd, [&](int level) {
      // The order inside a level differs from the plain picture: auxiliary price, quantity, rate,
      // auxiliary count. A previous quantity of 5,000,000,000 becomes the base 705,032,704 once
      // cut to 32 bits.
      ipc::ExtendedDepthLevel& d = e.depth[level];
      const bool first = level == 0;
      const ipc::ExtendedDepthLevel* p = first ? nullptr : &e.depth[level - 1];
      d.buyAuxiliaryPrice = r.ReadDelta16(first ? ltp : p->buyAuxiliaryPrice);
      d.buyQuantity = r.ReadDelta32To64(first ? ltq : static_cast<int32_t>(p->buyQuantity));
      d.buyRate = r.ReadDelta16(first ? ltp : p->buyRate);
      d.buyAuxiliaryCount = r.ReadDelta16(first ? ltq : p->buyAuxiliaryCount);
    });
    r.ReadDepthList(kSellListEnd, [&](int level) {
      ipc::ExtendedDepthLevel& d = e.depth[level];
      const bool first = level == 0;
      const ipc::ExtendedDepthLevel* p = first ? nullptr : &e.depth[level - 1];
      d.sellAuxiliaryPrice = r.ReadDelta16(first ? ltp : p->sellAuxiliaryPrice);
      d.sellQuantity = r.ReadDelta32To64(first ? ltq : static_cast<int32_t>(p->sellQuantity));
      d.sellRate = r.ReadDelta16(first ? ltp : p->sellRate);
      d.sellAuxiliaryCount = r.ReadDelta16(first ? ltq : p->sellAuxiliaryCount);
    });
    e.index = IndexOfScrip(maps, e.scripCode);
  }
  if (!r.Ok()) return DecodeResult::kMalformed;
  out.Set(rec);
  return DecodeResult::kRecord;
}

// The count comes last in this header, after the six words. Skipped bytes, here and in each entry,
// still have to be consumed, or the fields after them would be read from the wrong place.
DecodeResult DecodePcasPicture(BroadcastFieldReader& r, int32_t code, const ScripMaps& maps, RingRecord& out) {
  ipc::PcasPictureRecord rec{};
  rec.code = code;
  rec.word4 = r.ReadI32();
  rec.word8 = r.ReadI32();
  r.Skip(2);
  for (std::size_t k = 0; k < 6; ++k) rec.words14[k] = r.ReadI16();
  rec.count = r.ReadI16();
  const std::size_t n = ipc::CapCount(rec.count, ipc::PcasPictureRecord::kCapacity);
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    ipc::PcasPictureEntry& e = rec.entries[i];
    // The newer platforms name the instrument by a 64-bit id; the instrument
    // maps give its scrip code.
    bool known = true;
    // These two codes carry 64-bit ids, each with its own lookup; the other codes of the family
    // carry a 32-bit scrip code. Choosing the wrong width would shift the rest of the datagram by
    // four bytes.
    if (code == bc::kPcasPicture52021 || code == bc::kPcasPicture62021) {
      const int64_t instrumentId = r.ReadI64();
      e.scripCode = code == bc::kPcasPicture52021 ? FindQelScrip(maps, instrumentId)
                                                  : FindQelDervScrip(maps, instrumentId);
      // An id without a match gives scrip code -1 and, further down, index -1 without a search.
      // The entry is still read to its end because the next one begins there.
      known = e.scripCode != -1;
    } else {
      e.scripCode = r.ReadI32();
    }
    e.numberOfTrades = r.ReadI32();
    e.volume = r.ReadI32();
    e.tradedValue = r.ReadI32();
    ReadFlagBytes(r, e);
    e.pictureKind = r.ReadI16();
    e.pictureSession = r.ReadI16();
    r.Skip(20);
    e.sessionClose = r.ReadI32();
    const int32_t ltq = e.lastTradedQuantity = r.ReadI32();
    const int32_t ltp = e.lastTradedPrice = r.ReadI32();
    e.open = r.ReadDelta16(ltp);
    e.close = r.ReadDelta16(ltp);
    e.high = r.ReadDelta16(ltp);
    e.low = r.ReadDelta16(ltp);
    e.price72 = r.ReadDelta16(ltp);
    e.indicativePrice = r.ReadDelta16(ltp);
    e.indicativeQuantity = r.ReadDelta16(ltq);
    e.totalBuyQuantity = r.ReadDelta16(ltq);
    e.totalSellQuantity = r.ReadDelta16(ltq);
    e.lowerCircuit = r.ReadDelta16(ltp);
    e.upperCircuit = r.ReadDelta16(ltp);
    e.weightedAveragePrice = r.ReadDelta16(ltp);
    r.ReadDepthList(kBuyListEnd, [&](int level) {
      ipc::PcasDepthLevel& d = e.depth[level];
      const ipc::PcasDepthLevel* p = level == 0 ? nullptr : &e.depth[level - 1];
      d.buyRate = r.ReadDelta16(p ? p->buyRate : ltp);
      d.buyQuantity = r.ReadDelta16(p ? p->buyQuantity : ltq);
      d.buyWord8 = r.ReadDelta16(p ? p->buyWord8 : ltq);
      d.buyWord12 = r.ReadDelta16(p ? p->buyWord12 : ltq);
    });
    r.ReadDepthList(kSellListEnd, [&](int level) {
      ipc::PcasDepthLevel& d = e.depth[level];
      const ipc::PcasDepthLevel* p = level == 0 ? nullptr : &e.depth[level - 1];
      d.sellRate = r.ReadDelta16(p ? p->sellRate : ltp);
      d.sellQuantity = r.ReadDelta16(p ? p->sellQuantity : ltq);
      d.sellWord24 = r.ReadDelta16(p ? p->sellWord24 : ltq);
      d.sellWord28 = r.ReadDelta16(p ? p->sellWord28 : ltq);
    });
    e.index = known ? IndexOfScrip(maps, e.scripCode) : -1;
  }
  if (!r.Ok()) return DecodeResult::kMalformed;
  out.Set(rec);
  return DecodeResult::kRecord;
}

// Takes no maps and sets no index, as ApplyMarketPicture has no branch for these records. The
// bases are the entry's own rate and first quantity: with a rate of 500, a difference of 3 gives a
// price of 503.
DecodeResult DecodeAuctionPicture(BroadcastFieldReader& r, int32_t code, RingRecord& out) {
  ipc::AuctionPictureRecord rec{};
  rec.code = code;
  rec.word4 = r.ReadI16();
  rec.word6 = r.ReadI16();
  rec.count = r.ReadI16();
  rec.word10 = r.ReadI16();
  r.ReadBytes(rec.text, sizeof rec.text);
  rec.char23 = static_cast<char>(r.ReadByte());
  const std::size_t n = ipc::CapCount(rec.count, ipc::AuctionPictureRecord::kCapacity);
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    ipc::AuctionPictureEntry& e = rec.entries[i];
    e.scripCode = r.ReadI32();
    e.word4 = r.ReadI32();
    const int32_t quantity = e.quantity8 = r.ReadI32();
    const int32_t rate = e.rate = r.ReadI32();
    e.price16 = r.ReadDelta16(rate);
    e.price20 = r.ReadDelta16(rate);
    e.price24 = r.ReadDelta16(rate);
    e.quantity28 = r.ReadDelta16(quantity);
    r.ReadDepthList(kSellListEnd, [&](int level) {
      const bool first = level == 0;
      e.depth[level].rate = r.ReadDelta16(first ? rate : e.depth[level - 1].rate);
      e.depth[level].quantity = r.ReadDelta16(first ? quantity : e.depth[level - 1].quantity);
    });
  }
  if (!r.Ok()) return DecodeResult::kMalformed;
  out.Set(rec);
  return DecodeResult::kRecord;
}

// 2017 is not delta-coded: the datagram is the record, converted in place,
// all ten entries whatever the count says.
constexpr ConvertedField kPcasAuctionHeader[] = {
    {4, 4}, {8, 4}, {12, 2}, {14, 2}, {16, 2}, {18, 2}, {20, 2}, {22, 2}, {24, 2}, {26, 2}};
// Each pair is an offset in the entry and a width in bytes. Bytes 40 to 43 are not listed, so they
// are not converted.
constexpr ConvertedField kPcasAuctionEntry[] = {
    {0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 4}, {20, 4}, {24, 4}, {28, 4}, {32, 4}, {36, 2}, {38, 2},
    {44, 4}, {48, 4}, {52, 4}, {56, 4}, {60, 4}, {64, 4}, {68, 4}, {72, 4}, {76, 4}, {80, 4}};
// Sizes and offsets follow the record types by themselves, but the pairs above are plain numbers,
// so a moved member must be changed there by hand.
constexpr InPlaceLayout kPcasAuctionLayout{sizeof(ipc::PcasAuctionPictureRecord),
                                           kPcasAuctionHeader,
                                           -1,
                                           offsetof(ipc::PcasAuctionPictureRecord, entries),
                                           sizeof(ipc::PcasAuctionPictureEntry),
                                           ipc::PcasAuctionPictureRecord::kCapacity,
                                           kPcasAuctionEntry};

// ---- Applying -----------------------------------------------------------------

void SetTrend(TouchlineRecord& t) {
  // Needs the old price already moved to PrevLastTradedPrice and the new one stored. A previous
  // price of 0 leaves the trend alone, and so does an equal price: 25000 to 25005 sets 'U', and a
  // second 25005 keeps it.
  const int32_t previous = t.PrevLastTradedPrice;
  const int32_t now = t.LastTradedPrice;
  if (previous == 0) return;
  if (previous < now) t.Trend = 'U';
  if (previous > now) t.Trend = 'D';
}

// Must run before the prices and best quantities of the row are overwritten, since it copies the
// current ones aside.
void SavePreviousValues(TouchlineRecord& t) {
  t.PrevLtpSnapshot = t.LastTradedPrice;
  t.PrevBestBuyQty = t.BestBuyQty;
  t.PrevBestBuyRate = t.BestBuyRate;
  t.PrevBestSellQty = t.BestSellQty;
  t.PrevBestSellRate = t.BestSellRate;
}

// Turns away -1 and indices beyond the touchline span, so empty tables refuse every entry. The
// detail table is checked separately because touchline broadcasts do not write to it.
bool Holds(const MarketTables& tables, int32_t index, bool needsDetail) {
  if (index < 0 || static_cast<std::size_t>(index) >= tables.touchline.size()) return false;
  return !needsDetail || static_cast<std::size_t>(index) < tables.scripDetail.size();
}

void ApplyTouchline(const ipc::TouchlineBroadcastRecord& rec, const MarketTables& tables) {
  const std::size_t n = ipc::CapCount(rec.count, ipc::TouchlineBroadcastRecord::kCapacity);
  for (std::size_t i = 0; i < n; ++i) {
    const ipc::TouchlineBroadcastEntry& e = rec.entries[i];
    if (!Holds(tables, e.index, false)) continue;
    TouchlineRecord& t = tables.touchline[static_cast<std::size_t>(e.index)];
    SavePreviousValues(t);
    t.Volume = e.volume;
    t.FeedFlagA = e.feedFlagA;
    t.BestBuyRate = e.bestBuyRate;
    t.BestBuyQty = e.bestBuyQuantity;
    t.BestSellRate = e.bestSellRate;
    t.BestSellQty = e.bestSellQuantity;
    // The last price is moved aside before it is replaced; the other way round SetTrend would
    // compare the new price with itself and leave the trend unchanged.
    t.PrevLastTradedPrice = t.LastTradedPrice;
    t.LastTradedPrice = e.lastTradedPrice;
    SetTrend(t);
  }
}

// The fields the three market pictures share, in one shape.
struct PictureUpdate {
  int32_t index = -1;
  int32_t numberOfTrades = 0, volume = 0, tradedValue = 0;
  char valueUnit = 0, feedFlagA = 0, feedFlagB = 0;
  int32_t lastTradedQty = 0, lastTradedPrice = 0;
  int32_t open = 0, close = 0, high = 0, low = 0;
  int32_t totalBuyQty = 0, totalSellQty = 0, lowerCircuit = 0, upperCircuit = 0, weightedAvgPrice = 0;
  std::array<DepthLevel, 5> depth{};
  bool extended = false;  // 1916: DepthTag and the auxiliary depth fields
  int16_t depthTag = 0;
  bool pcas = false;  // the 2020 family: indicative values, picture kind and session
  int32_t indicativePrice = 0, indicativeQty = 0, sessionClose = 0;
  int16_t pictureKind = 0, pictureSession = 0;
};

// Relies on the entry types sharing member names. Depth and the fields of one family keep their
// defaults until ApplyMarketPicture fills them and sets the flag that lets ApplyPicture use them.
template <class Entry>
PictureUpdate CommonPicture(const Entry& e) {
  PictureUpdate u;
  u.index = e.index;
  u.numberOfTrades = e.numberOfTrades;
  u.volume = e.volume;
  u.tradedValue = e.tradedValue;
  u.valueUnit = e.valueUnit;
  u.feedFlagA = e.feedFlagA;
  u.feedFlagB = e.feedFlagB;
  u.lastTradedQty = e.lastTradedQuantity;
  u.lastTradedPrice = e.lastTradedPrice;
  u.open = e.open;
  u.close = e.close;
  u.high = e.high;
  u.low = e.low;
  u.totalBuyQty = e.totalBuyQuantity;
  u.totalSellQty = e.totalSellQuantity;
  u.lowerCircuit = e.lowerCircuit;
  u.upperCircuit = e.upperCircuit;
  u.weightedAvgPrice = e.weightedAveragePrice;
  return u;
}

// The order matters: the old price and best rates are saved before prices and depth are replaced,
// the new best rates are taken from the new depth, and the trend comes last because it compares
// the old and new price.
void ApplyPicture(const PictureUpdate& u, const MarketTables& tables) {
  if (!Holds(tables, u.index, true)) return;
  TouchlineRecord& t = tables.touchline[static_cast<std::size_t>(u.index)];
  ScripDetailRecord& d = tables.scripDetail[static_cast<std::size_t>(u.index)];
  d.NumberOfTrades = u.numberOfTrades;
  t.Volume = u.volume;
  t.TradedValue = u.tradedValue;
  t.ValueUnit = u.valueUnit;
  t.FeedFlagA = u.feedFlagA;
  t.FeedFlagB = u.feedFlagB;
  t.LastTradedQty = u.lastTradedQty;
  // Other pictures carry no such values; without the test their zeros would wipe what a
  // 2020-family picture stored. The same holds for the tag and auxiliary fields below.
  if (u.pcas) {
    t.IndicativePrice = u.indicativePrice;
    t.IndicativeQty = u.indicativeQty;
    t.PictureKind = u.pictureKind;
    t.PictureSession = u.pictureSession;
    t.SessionClose = u.sessionClose;
  }
  if (u.extended) d.DepthTag = u.depthTag;

  t.PrevLastTradedPrice = t.LastTradedPrice;
  SavePreviousValues(t);

  t.LastTradedPrice = u.lastTradedPrice;
  // Open and Close are also the price lists' (thread 3): stored, never read back.
  int32_t close = u.close;
  // Exactly one of the two inner tests holds for a given session. With close 100 and session close
  // 110, session 5 stores 110 and leaves ReferenceClose alone, while session 2 stores 100 in both.
  // Kind 20, like the other pictures, stores the plain close and does not touch ReferenceClose.
  if (u.pcas && u.pictureKind != 20) {
    // After the pre-open sessions the session's own close stands; before,
    // the previous close is kept as the reference.
    if (u.pictureSession > 3) close = u.sessionClose;
    if (u.pictureSession < 4) t.ReferenceClose = close;
  }
  StoreOpen(t, u.open);
  StoreClose(t, close);
  t.High = u.high;
  t.Low = u.low;

  t.TotalBuyQty = u.totalBuyQty;
  t.TotalSellQty = u.totalSellQty;
  t.LowerCircuit = u.lowerCircuit;
  t.UpperCircuit = u.upperCircuit;
  t.WeightedAvgPrice = u.weightedAvgPrice;

  // All five levels are written, zero ones included, so a level missing from the new picture does
  // not keep its old rate. An empty side thus also sets the best rate and quantity to 0.
  for (std::size_t level = 0; level < u.depth.size(); ++level) {
    DepthLevel& target = d.Depth[level];
    const DepthLevel& source = u.depth[level];
    target.BuyRate = source.BuyRate;
    target.BuyQty = source.BuyQty;
    target.SellRate = source.SellRate;
    target.SellQty = source.SellQty;
    if (u.extended) {
      target.BuyAuxPrice = source.BuyAuxPrice;
      target.SellAuxPrice = source.SellAuxPrice;
      target.BuyAuxCount = source.BuyAuxCount;
      target.SellAuxCount = source.SellAuxCount;
    }
  }
  t.BestBuyRate = d.Depth[0].BuyRate;
  t.BestBuyQty = d.Depth[0].BuyQty;
  t.BestSellRate = d.Depth[0].SellRate;
  t.BestSellQty = d.Depth[0].SellQty;
  SetTrend(t);
}

// Copies the bytes into a typed record instead of casting the pointer, which keeps within the
// aliasing rules. The caller must name the type that belongs to the record's code.
template <class Record>
Record RecordOf(const RingRecord& record) {
  Record rec;
  std::memcpy(&rec, record.bytes, sizeof rec);
  return rec;
}

}  // namespace

bool IsMarketPictureCode(int32_t code) {
  return code == bc::kTouchline || code == bc::kMarketPicture || code == bc::kExtendedPicture ||
         IsPcasPictureCode(code) || code == bc::kAuctionPicture || code == bc::kPcasAuctionPicture;
}

bool MarketPictureUpdatesTables(int32_t code) {
  return code == bc::kTouchline || code == bc::kMarketPicture || code == bc::kExtendedPicture ||
         IsPcasPictureCode(code);
}

DecodeResult DecodeMarketPicture(std::span<const uint8_t> datagram, const ScripMaps& maps, RingRecord& out) {
  const int32_t code = QueuedCode(datagram);
  if (!IsMarketPictureCode(code)) return DecodeResult::kNotMine;
  out.code = code;
  if (code == bc::kPcasAuctionPicture) {
    uint32_t entries = 0;
    return ConvertInPlace(datagram, kPcasAuctionLayout, out, entries);
  }
  BroadcastFieldReader r(datagram);
  r.Skip(4);
  if (code == bc::kTouchline) return DecodeTouchline(r, code, maps, out);
  if (code == bc::kMarketPicture) return DecodeMarketPictureRecord(r, code, maps, out);
  if (code == bc::kExtendedPicture) return DecodeExtendedPicture(r, code, maps, out);
  if (code == bc::kAuctionPicture) return DecodeAuctionPicture(r, code, out);
  // Reached by elimination: a new code let through by IsMarketPictureCode without its own line
  // above would be read as this family.
  return DecodePcasPicture(r, code, maps, out);
}

// The code alone tells which record type the bytes hold, so it must be the one the decoder set.
// Entries are applied in the order sent, so for a scrip named twice the later entry stands.
void ApplyMarketPicture(const RingRecord& record, const MarketTables& tables) {
  const int32_t code = record.code;
  if (code == bc::kTouchline) {
    ApplyTouchline(RecordOf<ipc::TouchlineBroadcastRecord>(record), tables);
  } else if (code == bc::kMarketPicture) {
    const auto rec = RecordOf<ipc::MarketPictureRecord>(record);
    const std::size_t n = ipc::CapCount(rec.count, ipc::MarketPictureRecord::kCapacity);
    for (std::size_t i = 0; i < n; ++i) {
      const ipc::MarketPictureEntry& e = rec.entries[i];
      PictureUpdate u = CommonPicture(e);
      for (int level = 0; level < kDepthLevels; ++level) {
        u.depth[level].BuyRate = e.depth[level].buyRate;
        u.depth[level].BuyQty = e.depth[level].buyQuantity;
        u.depth[level].SellRate = e.depth[level].sellRate;
        u.depth[level].SellQty = e.depth[level].sellQuantity;
      }
      ApplyPicture(u, tables);
    }
  } else if (code == bc::kExtendedPicture) {
    const auto rec = RecordOf<ipc::ExtendedPictureRecord>(record);
    const std::size_t n = ipc::CapCount(rec.count, ipc::ExtendedPictureRecord::kCapacity);
    for (std::size_t i = 0; i < n; ++i) {
      const ipc::ExtendedPictureEntry& e = rec.entries[i];
      PictureUpdate u = CommonPicture(e);
      u.extended = true;
      u.depthTag = e.depthTag;
      for (int level = 0; level < kDepthLevels; ++level) {
        const ipc::ExtendedDepthLevel& s = e.depth[level];
        // Filled by position, so the order must follow DepthLevel's members; after a reordering
        // there, rates and quantities could be mixed up without a compile error.
        u.depth[level] = DepthLevel{s.buyRate,           s.buyQuantity,        s.sellRate,          s.sellQuantity,
                                    s.buyAuxiliaryPrice, s.sellAuxiliaryPrice, s.buyAuxiliaryCount, s.sellAuxiliaryCount};
      }
      ApplyPicture(u, tables);
    }
  } else if (IsPcasPictureCode(code)) {
    const auto rec = RecordOf<ipc::PcasPictureRecord>(record);
    const std::size_t n = ipc::CapCount(rec.count, ipc::PcasPictureRecord::kCapacity);
    for (std::size_t i = 0; i < n; ++i) {
      const ipc::PcasPictureEntry& e = rec.entries[i];
      PictureUpdate u = CommonPicture(e);
      u.pcas = true;
      u.indicativePrice = e.indicativePrice;
      u.indicativeQty = e.indicativeQuantity;
      u.pictureKind = e.pictureKind;
      u.pictureSession = e.pictureSession;
      u.sessionClose = e.sessionClose;
      for (int level = 0; level < kDepthLevels; ++level) {
        u.depth[level].BuyRate = e.depth[level].buyRate;
        u.depth[level].BuyQty = e.depth[level].buyQuantity;
        u.depth[level].SellRate = e.depth[level].sellRate;
        u.depth[level].SellQty = e.depth[level].sellQuantity;
      }
      ApplyPicture(u, tables);
    }
  }
}

}  // namespace kolvin

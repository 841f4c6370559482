/*
 * Turns broadcast records into big-endian datagrams, in two ways. The touchline and picture
 * encoders append field by field to a growing buffer: they write a few values in full and most
 * others as short differences from a value the reader already has, with an escape mark before any
 * value that does not fit. EncodeInPlaceRecord instead copies a record whose layout already is the
 * datagram's and turns round the byte order of the fields listed in a table. No state is kept
 * between calls, so each result depends on the arguments alone.
 */
#include "testing/exchange/broadcast_encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

// Marks that the full value follows in the next wider size, so no real difference may ever be
// written as this number.
constexpr int16_t kEscape16 = 32767;
constexpr int32_t kEscape32 = std::numeric_limits<int32_t>::max();
// The end marks stand where a level's first difference would, so a reader tells them from a level
// by value alone; D16 escapes a first difference that happens to equal its side's mark.
constexpr int16_t kBuyEnd = 32766;
constexpr int16_t kSellEnd = -32766;

// Big-endian output that grows as it is written.
class Out {
 public:
  void I16(int16_t v) { Put(static_cast<uint16_t>(v), 2); }
  void I32(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
  void I64(int64_t v) { Put(static_cast<uint64_t>(v), 8); }
  void Byte(char v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }

  // A 16-bit difference from `base`, unless it cannot stand for the value:
  // too wide, the escape itself, or (as a depth level's first field) the
  // list's terminator.
  void D16(int32_t base, int32_t value, bool escapeAll, int16_t terminator = 0) {
    // Widened to 64 bits first, since two 32-bit values can lie further apart than 32 bits hold.
    const int64_t difference = static_cast<int64_t>(value) - base;
    // The upper bound is strict to keep 32767 for the escape, while -32768 is still a plain
    // difference. With base 10000, a value of 42766 gives 32766: it goes out in two bytes as an
    // ordinary field, but is escaped as the first field of a buy level.
    const bool fits = difference >= std::numeric_limits<int16_t>::min() && difference < kEscape16 &&
                      (terminator == 0 || difference != terminator);
    if (fits && !escapeAll) {
      I16(static_cast<int16_t>(difference));
    } else {
      // The escaped form takes six bytes and holds the value itself, not the difference, so the
      // base plays no part in it.
      I16(kEscape16);
      I32(value);
    }
  }
  // The 32-bit counterpart of D16, with an eight-byte value after the escape. It has no terminator
  // check, so it must not write the first field of a depth level.
  void D32(int32_t base, int64_t value, bool escapeAll) {
    const int64_t difference = value - base;
    // The value must fit 32 bits as well as the difference. With base 2,000,000,000 and value
    // 3,000,000,000 the difference of 1,000,000,000 would fit, yet the value is escaped.
    const bool fits = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max() &&
                      difference >= std::numeric_limits<int32_t>::min() && difference < kEscape32;
    if (fits && !escapeAll) {
      I32(static_cast<int32_t>(difference));
    } else {
      I32(kEscape32);
      I64(value);
    }
  }

  // Moves the buffer out, so it comes last, once all fields are written.
  Datagram Take() { return std::move(bytes_); }

 private:
  void Put(uint64_t v, int width) {
    // Shifts the highest byte out first, which gives big-endian order whatever the machine's own
    // order: 0x1234 at width 2 becomes 12 then 34.
    for (int i = width - 1; i >= 0; --i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  Datagram bytes_;
};

// Forces a scripted level count into 0 to 5, so that 7 becomes 5 and -1 becomes 0, and the level
// callbacks index the depth arrays with 0 to 4 only.
int Levels(int n) { return std::clamp(n, 0, 5); }

// `sides` may be shorter than the record's entries; an entry past its end gets a default
// DepthSides.
DepthSides SidesOf(std::span<const DepthSides> sides, std::size_t entry) {
  return entry < sides.size() ? sides[entry] : DepthSides{};
}

// Writes one depth side of `levels` levels with `writeLevel(level)` and, when
// shorter than five, its terminator.
template <class WriteLevel>
void Side(Out& out, int levels, int16_t terminator, WriteLevel writeLevel) {
  levels = Levels(levels);
  for (int level = 0; level < levels; ++level) writeLevel(level);
  // Five levels is a full side and carries no mark. An empty side is the mark alone.
  if (levels < 5) out.I16(terminator);
}

// The loops take their bound from here rather than from the raw count, to stay within the entry
// array. The header still carries the count as the record holds it.
std::size_t Entries(int16_t count, std::size_t capacity) { return ipc::CapCount(count, capacity); }

template <class Entry>
void FlagBytes(Out& out, const Entry& e) {
  out.Byte(e.valueUnit);
  out.Byte(e.feedFlagA);
  out.Byte(e.char18);
  out.Byte(e.feedFlagB);
}

}  // namespace

// Each entry gives the buy rate in full, then the sell rate and last price as differences from it,
// and the sell quantity as a difference from the buy quantity.
Datagram EncodeTouchline(const ipc::TouchlineBroadcastRecord& record, EncodeOptions options) {
  Out out;
  const bool x = options.escapeAll;
  out.I32(record.code);
  out.I16(record.word4);
  out.I16(record.count);
  for (std::size_t i = 0; i < Entries(record.count, record.kCapacity); ++i) {
    const ipc::TouchlineBroadcastEntry& e = record.entries[i];
    out.I32(e.scripCode);
    out.I32(e.volume);
    out.Byte(e.feedFlagA);
    out.I32(e.bestBuyRate);
    // Base 0 makes the difference the quantity itself: 500 takes two bytes, while 40000 is written
    // as the escape and then four bytes.
    out.D16(0, e.bestBuyQuantity, x);
    out.D16(e.bestBuyRate, e.bestSellRate, x);
    out.D16(e.bestBuyQuantity, e.bestSellQuantity, x);
    out.D16(e.bestBuyRate, e.lastTradedPrice, x);
  }
  return out.Take();
}

// Prices are written relative to the last traded price and quantities relative to the last traded
// quantity. `sides` says how many levels each entry sends, since that number is not taken from the
// record.
Datagram EncodeMarketPicture(const ipc::MarketPictureRecord& record, std::span<const DepthSides> sides,
                             EncodeOptions options) {
  Out out;
  const bool x = options.escapeAll;
  out.I32(record.code);
  out.I16(record.word4);
  out.I16(record.word6);
  out.I16(record.count);
  out.I16(record.word10);
  for (std::size_t i = 0; i < Entries(record.count, record.kCapacity); ++i) {
    const ipc::MarketPictureEntry& e = record.entries[i];
    const int32_t ltp = e.lastTradedPrice;
    const int32_t ltq = e.lastTradedQuantity;
    out.I32(e.scripCode);
    out.I32(e.numberOfTrades);
    out.I32(e.volume);
    out.I32(e.tradedValue);
    FlagBytes(out, e);
    // Both bases go out in full ahead of every difference, because a reader cannot resolve a
    // difference before it has its base.
    out.I32(ltq);
    out.I32(ltp);
    for (int32_t v : {e.open, e.close, e.high, e.low}) out.D16(ltp, v, x);
    out.D16(ltq, e.totalBuyQuantity, x);
    out.D16(ltq, e.totalSellQuantity, x);
    for (int32_t v : {e.lowerCircuit, e.upperCircuit, e.weightedAveragePrice}) out.D16(ltp, v, x);
    const DepthSides s = SidesOf(sides, i);
    // The first level is measured from the last trade and each later one from the level before.
    // With a last price of 10000, buy rates 9995 and 9990 are written as -5 and -5, and with two
    // levels the mark 32766 follows.
    Side(out, s.buy, kBuyEnd, [&](int l) {
      out.D16(l ? e.depth[l - 1].buyRate : ltp, e.depth[l].buyRate, x, kBuyEnd);
      out.D16(l ? e.depth[l - 1].buyQuantity : ltq, e.depth[l].buyQuantity, x);
    });
    Side(out, s.sell, kSellEnd, [&](int l) {
      out.D16(l ? e.depth[l - 1].sellRate : ltp, e.depth[l].sellRate, x, kSellEnd);
      out.D16(l ? e.depth[l - 1].sellQuantity : ltq, e.depth[l].sellQuantity, x);
    });
  }
  return out.Take();
}

// Follows the market picture's scheme with more header words and four fields a level, of which the
// quantity uses the 32-bit difference.
Datagram EncodeExtendedPicture(const ipc::ExtendedPictureRecord& record, std::span<const DepthSides> sides,
                               EncodeOptions options) {
  Out out;
  const bool x = options.escapeAll;
  out.I32(record.code);
  out.I32(record.word4);
  out.I16(record.word8);
  out.I16(record.count);
  for (std::size_t k = 0; k < 6; ++k) out.I16(record.words12[k]);
  for (std::size_t i = 0; i < Entries(record.count, record.kCapacity); ++i) {
    const ipc::ExtendedPictureEntry& e = record.entries[i];
    const int32_t ltp = e.lastTradedPrice;
    const int32_t ltq = e.lastTradedQuantity;
    out.I32(e.scripCode);
    out.I32(e.numberOfTrades);
    out.I32(e.volume);
    out.I32(e.tradedValue);
    FlagBytes(out, e);
    out.I32(ltq);
    out.I32(ltp);
    out.I16(e.depthTag);
    out.I16(e.word30);
    out.Bytes(e.chars32, sizeof e.chars32);
    for (int32_t v : {e.open, e.close, e.high, e.low}) out.D16(ltp, v, x);
    out.D16(ltq, e.totalBuyQuantity, x);
    out.D16(ltq, e.totalSellQuantity, x);
    for (int32_t v : {e.lowerCircuit, e.upperCircuit, e.weightedAveragePrice}) out.D16(ltp, v, x);
    const DepthSides s = SidesOf(sides, i);
    Side(out, s.buy, kBuyEnd, [&](int l) {
      const ipc::ExtendedDepthLevel& d = e.depth[l];
      const ipc::ExtendedDepthLevel* p = l ? &e.depth[l - 1] : nullptr;
      // The auxiliary price leads the level here, so it is the field checked against the end mark;
      // the rate further down may equal the mark without being mistaken for it.
      out.D16(p ? p->buyAuxiliaryPrice : ltp, d.buyAuxiliaryPrice, x, kBuyEnd);
      // The previous quantity is narrowed because D32 takes a 32-bit base.
      out.D32(p ? static_cast<int32_t>(p->buyQuantity) : ltq, d.buyQuantity, x);
      out.D16(p ? p->buyRate : ltp, d.buyRate, x);
      out.D16(p ? p->buyAuxiliaryCount : ltq, d.buyAuxiliaryCount, x);
    });
    Side(out, s.sell, kSellEnd, [&](int l) {
      const ipc::ExtendedDepthLevel& d = e.depth[l];
      const ipc::ExtendedDepthLevel* p = l ? &e.depth[l - 1] : nullptr;
      out.D16(p ? p->sellAuxiliaryPrice : ltp, d.sellAuxiliaryPrice, x, kSellEnd);
      out.D32(p ? static_cast<int32_t>(p->sellQuantity) : ltq, d.sellQuantity, x);
      out.D16(p ? p->sellRate : ltp, d.sellRate, x);
      out.D16(p ? p->sellAuxiliaryCount : ltq, d.sellAuxiliaryCount, x);
    });
  }
  return out.Take();
}

// A non-empty `instrumentIds` switches every entry from a four-byte scrip code to an eight-byte
// id, so each entry grows by four bytes. The count comes last in this header, after the six words.
Datagram EncodePcasPicture(const ipc::PcasPictureRecord& record, std::span<const DepthSides> sides,
                           std::span<const int64_t> instrumentIds, EncodeOptions options) {
  Out out;
  const bool x = options.escapeAll;
  out.I32(record.code);
  out.I32(record.word4);
  out.I32(record.word8);
  // Fills bytes 12 and 13, so that the six words start at byte 14 and the count lands at byte 26.
  out.Zeros(2);
  for (std::size_t k = 0; k < 6; ++k) out.I16(record.words14[k]);
  out.I16(record.count);
  for (std::size_t i = 0; i < Entries(record.count, record.kCapacity); ++i) {
    const ipc::PcasPictureEntry& e = record.entries[i];
    const int32_t ltp = e.lastTradedPrice;
    const int32_t ltq = e.lastTradedQuantity;
    if (!instrumentIds.empty()) {
      // An entry without an id of its own is given 0 and keeps the eight-byte width; a mix of
      // widths would shift all that follows.
      out.I64(i < instrumentIds.size() ? instrumentIds[i] : 0);
    } else {
      out.I32(e.scripCode);
    }
    out.I32(e.numberOfTrades);
    out.I32(e.volume);
    out.I32(e.tradedValue);
    FlagBytes(out, e);
    out.I16(e.pictureKind);
    out.I16(e.pictureSession);
    out.Zeros(20);
    out.I32(e.sessionClose);
    out.I32(ltq);
    out.I32(ltp);
    for (int32_t v : {e.open, e.close, e.high, e.low, e.price72, e.indicativePrice}) out.D16(ltp, v, x);
    // Quantities take the last traded quantity as base, between two runs of prices based on the
    // last traded price; the order of these three loops is the order of fields on the wire.
    for (int32_t v : {e.indicativeQuantity, e.totalBuyQuantity, e.totalSellQuantity}) out.D16(ltq, v, x);
    for (int32_t v : {e.lowerCircuit, e.upperCircuit, e.weightedAveragePrice}) out.D16(ltp, v, x);
    const DepthSides s = SidesOf(sides, i);
    Side(out, s.buy, kBuyEnd, [&](int l) {
      const ipc::PcasDepthLevel& d = e.depth[l];
      const ipc::PcasDepthLevel* p = l ? &e.depth[l - 1] : nullptr;
      out.D16(p ? p->buyRate : ltp, d.buyRate, x, kBuyEnd);
      out.D16(p ? p->buyQuantity : ltq, d.buyQuantity, x);
      out.D16(p ? p->buyWord8 : ltq, d.buyWord8, x);
      out.D16(p ? p->buyWord12 : ltq, d.buyWord12, x);
    });
    Side(out, s.sell, kSellEnd, [&](int l) {
      const ipc::PcasDepthLevel& d = e.depth[l];
      const ipc::PcasDepthLevel* p = l ? &e.depth[l - 1] : nullptr;
      out.D16(p ? p->sellRate : ltp, d.sellRate, x, kSellEnd);
      out.D16(p ? p->sellQuantity : ltq, d.sellQuantity, x);
      out.D16(p ? p->sellWord24 : ltq, d.sellWord24, x);
      out.D16(p ? p->sellWord28 : ltq, d.sellWord28, x);
    });
  }
  return out.Take();
}

// Has no last trade to measure from: `rate` and `quantity8`, written in full, are the bases for
// the other prices, the other quantity and the first level.
Datagram EncodeAuctionPicture(const ipc::AuctionPictureRecord& record, std::span<const DepthSides> sides,
                              EncodeOptions options) {
  Out out;
  const bool x = options.escapeAll;
  out.I32(record.code);
  out.I16(record.word4);
  out.I16(record.word6);
  out.I16(record.count);
  out.I16(record.word10);
  out.Bytes(record.text, sizeof record.text);
  out.Byte(record.char23);
  for (std::size_t i = 0; i < Entries(record.count, record.kCapacity); ++i) {
    const ipc::AuctionPictureEntry& e = record.entries[i];
    out.I32(e.scripCode);
    out.I32(e.word4);
    out.I32(e.quantity8);
    out.I32(e.rate);
    for (int32_t v : {e.price16, e.price20, e.price24}) out.D16(e.rate, v, x);
    out.D16(e.quantity8, e.quantity28, x);
    // Only the sell side is written, so the `buy` count in `sides` has no effect here.
    Side(out, SidesOf(sides, i).sell, kSellEnd, [&](int l) {
      out.D16(l ? e.depth[l - 1].rate : e.rate, e.depth[l].rate, x, kSellEnd);
      out.D16(l ? e.depth[l - 1].quantity : e.quantity8, e.depth[l].quantity, x);
    });
  }
  return out.Take();
}

// ---- Records that are the datagram itself ------------------------------------

namespace {

// One number to turn round: its byte offset, from the start of the record or of an entry, and its
// width in bytes.
struct Field {
  uint16_t offset;
  uint8_t width;
};

// Describes a fixed-size record: header fields, then `capacity` entries of `entrySize` bytes from
// offset `entries`. Bytes that no field lists, such as text, are copied unchanged. Where there are
// entries, `size` equals entries + entrySize * capacity, as in 8 + 48 * 15 = 728 for code 1902;
// keep this true when adding a row, since it keeps the entry loop inside the buffer.
struct Layout {
  std::size_t size;
  std::vector<Field> header;
  int countOffset;  // -1: all entries
  std::size_t entries, entrySize, capacity;
  std::vector<Field> entry;
};

// Lists `n` adjacent fields of one width: Run(14, 4, 2) gives offsets 14, 16, 18 and 20.
std::vector<Field> Run(uint16_t from, int n, uint8_t width) {
  std::vector<Field> fields;
  for (int i = 0; i < n; ++i) fields.push_back({static_cast<uint16_t>(from + i * width), width});
  return fields;
}

// Takes `a` by value so that it can extend and return its own copy.
std::vector<Field> Join(std::vector<Field> a, const std::vector<Field>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Fills `layout` and returns true for a known code; for others it returns false and leaves
// `layout` untouched. The code field at offset 0 is in no row, because EncodeInPlaceRecord writes
// it separately.
bool LayoutOf(int32_t code, Layout& layout) {
  // The QEL feeds send the equity feed's codes; the receiver adds the offset.
  if (code >= 60'000) code -= 60'000;
  // 51902 and 61902 both end up as 1902. The reduction is local to this function, so the caller's
  // code keeps its offset.
  if (code >= 50'000) code -= 50'000;
  switch (code) {
    case 1902: layout = {728, {{4, 2}, {6, 2}}, -1, 8, 48, 15, {{0, 2}, {2, 2}, {4, 4}}}; return true;
    case 1905:
    case 10901: layout = {8, {{4, 2}, {6, 2}}, -1, 0, 0, 0, {}}; return true;
    case 1907: layout = {12, {{4, 2}, {6, 2}, {8, 4}}, -1, 0, 0, 0, {}}; return true;
    case 1908: layout = {14, Run(4, 5, 2), -1, 0, 0, 0, {}}; return true;
    case 1911: layout = {16, {{4, 2}, {6, 2}, {8, 4}}, -1, 0, 0, 0, {}}; return true;
    // A row with a count offset must also list that offset among its header fields, or the count
    // would stay in little-endian order; here Run(4, 3, 2) covers offset 6.
    case 1947:
    case 1948: layout = {976, Run(4, 3, 2), 6, 16, 32, 30, Run(0, 6, 4)}; return true;
    case 2001: layout = {32, Join({{8, 4}}, Run(14, 4, 2)), -1, 0, 0, 0, {}}; return true;
    case 2002: layout = {40, Join(Join({{4, 4}, {8, 4}}, Run(12, 10, 2)), {{32, 4}}), -1, 0, 0, 0, {}}; return true;
    case 2003: layout = {40, {{30, 2}}, -1, 0, 0, 0, {}}; return true;
    case 2004: layout = {80, {{8, 4}, {26, 2}, {28, 2}, {30, 2}, {32, 4}}, -1, 0, 0, 0, {}}; return true;
    case 2011:
    case 3011:
      layout = {988, Join(Join({{4, 4}, {8, 4}}, Run(14, 4, 2)), {{24, 2}, {26, 2}}), 26, 28, 40, 24, Run(0, 6, 4)};
      return true;
    case 2012:
    case 3012:
      layout = {988, Join(Join({{8, 4}}, Run(14, 3, 2)), {{24, 2}, {26, 2}}), 26, 28, 40, 24, Run(0, 6, 4)};
      return true;
    case 2022:
      layout = {316, Join({{4, 4}, {8, 4}}, Run(12, 8, 2)), 26, 28, 24, 12, {{0, 4}, {4, 4}, {8, 2}, {10, 2}}};
      return true;
    case 1903:
    case 1904: layout = {1008, {{4, 2}, {6, 2}}, 6, 8, 8, 125, {{0, 4}, {4, 4}}}; return true;
    case 2013:
    case 2014: layout = {988, {{8, 4}, {26, 2}}, 26, 28, 12, 80, {{0, 4}, {4, 4}}}; return true;
    case 1949: layout = {968, {{4, 2}, {6, 2}}, 6, 8, 24, 40, {{0, 4}, {4, 4}, {8, 8}, {16, 4}}}; return true;
    case 2015: layout = {964, {{8, 4}, {26, 2}}, 26, 28, 36, 26, {{0, 4}, {4, 4}, {8, 8}, {16, 4}}}; return true;
    case 2016: layout = {988, {{12, 2}, {26, 2}}, 26, 28, 24, 40, Run(0, 3, 4)}; return true;
    case 2017:
      // Without a count offset all ten entries are turned. Bytes 40 to 43 of an entry belong to no
      // field and pass through as they are.
      layout = {880, Join({{4, 4}, {8, 4}}, Run(12, 8, 2)), -1, 40, 84, 10,
                Join(Join(Run(0, 9, 4), {{36, 2}, {38, 2}}), Run(44, 10, 4))};
      return true;
    default: return false;
  }
}

// Reads the number as little-endian and stores it back over itself, so a field listed twice in a
// layout would end up in its first order again.
void ToBigEndian(uint8_t* p, uint8_t width) {
  switch (width) {
    case 2: protocol::StoreBe16(p, protocol::LoadLe16(p)); break;
    case 4: protocol::StoreBe32(p, protocol::LoadLe32(p)); break;
    case 8: protocol::StoreBe64(p, protocol::LoadLe64(p)); break;
    default: break;
  }
}

}  // namespace

// Returns an empty datagram for a code without a layout. Otherwise the result has the layout's
// full size, however few entries the count names.
Datagram EncodeInPlaceRecord(int32_t code, std::span<const uint8_t> record) {
  Layout layout;
  if (!LayoutOf(code, layout)) return {};
  Datagram out(layout.size, 0);
  // A short record leaves zeros at the end, and a longer one is cut at the layout's size.
  std::memcpy(out.data(), record.data(), std::min(record.size(), layout.size));
  // The count is read before its own field is turned around.
  std::size_t n = layout.capacity;
  // Starting from the capacity makes rows without a count turn every entry, and rows without
  // entries, whose capacity is 0, turn none.
  if (layout.countOffset >= 0) {
    n = ipc::CapCount(static_cast<int16_t>(protocol::LoadLe16(out.data() + layout.countOffset)), layout.capacity);
  }
  // Written from the argument, replacing whatever code the record held in its first four bytes.
  protocol::StoreBe32(out.data(), static_cast<uint32_t>(code));
  for (const Field& f : layout.header) ToBigEndian(out.data() + f.offset, f.width);
  for (std::size_t i = 0; i < n; ++i) {
    // Entry offsets count from the entry's own start: for code 1902, the field at offset 4 of
    // entry 2 is at 8 + 2 * 48 + 4 = 108. Entries beyond the count keep the byte order they were
    // copied with.
    for (const Field& f : layout.entry) ToBigEndian(out.data() + layout.entries + i * layout.entrySize + f.offset, f.width);
  }
  return out;
}

}  // namespace testexchange

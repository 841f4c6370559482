// The records a Kolvin decoder places in a broadcast ring (the 2,048 bytes of
// a BroadcastSlot behind its full flag). Records are little-endian: ring 1's
// are built field by field from the feed's delta-coded datagrams, rings 2 and
// 3 hold the datagram itself with the listed numeric fields converted from
// the exchange's big-endian order in place; bytes and texts stay as received
// and need not be NUL-terminated. A record has exactly its fixed size, the
// rest of the slot is zero. "Price" is an i32 in the exchange's price unit
// (hundredths; ten-thousandths for currency contracts), "index" a scrip
// master index (-1 when the scrip is unknown). Fields named "wordNN" or
// "bytesNN" are carried but not given a meaning.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ipc/broadcast_rings.h"

namespace ipc {

// Broadcast codes by ring.
namespace bcast {
// Ring 1: market pictures.
inline constexpr int32_t kTouchline = 1901;
inline constexpr int32_t kMarketPicture = 1906;
inline constexpr int32_t kExtendedPicture = 1916;
inline constexpr int32_t kPcasPicture = 2020;
// The codes with a leading 5 or 6 are constants of their own, not the result of a rule. 52020 and
// 62020 are 2020 plus 50000 and 60000, but 52021, 62021 and 52022 have no base code in this list.
// Compare whole codes and don't strip the first digit. Values of this size also need the 32-bit
// code field, since an int16_t ends at 32767.
inline constexpr int32_t kPcasPicture52020 = 52020;
inline constexpr int32_t kPcasPicture52021 = 52021;  // scrip code found through the instrument maps
inline constexpr int32_t kPcasPicture62020 = 62020;
inline constexpr int32_t kPcasPicture62021 = 62021;  // scrip code found through the instrument maps
inline constexpr int32_t kAuctionPicture = 4141;
inline constexpr int32_t kPcasAuctionPicture = 2017;
// Ring 2: session, time, news and index.
inline constexpr int32_t kNewsHeadline = 1902;
inline constexpr int32_t kSessionChange = 1905;
inline constexpr int32_t kSessionChange10901 = 10901;
inline constexpr int32_t kPostClosingIndex = 1907;
inline constexpr int32_t kTime = 1908;
inline constexpr int32_t kIndex = 1911;
inline constexpr int32_t kNoDecoder1912 = 1912;  // routed to ring 2's queue; never written to a ring
inline constexpr int32_t kIndexDetail = 1947;
inline constexpr int32_t kIndexDetail1948 = 1948;
inline constexpr int32_t kPcasTime = 2001;
inline constexpr int32_t kPcasSession = 2002;
inline constexpr int32_t kPcasSession52002 = 52002;
inline constexpr int32_t kPcasSession62002 = 62002;
inline constexpr int32_t kPcasAuctionSession = 2003;
inline constexpr int32_t kPcasNews = 2004;
inline constexpr int32_t kPcasIndexDetail = 2011;
// Uses the same record layout as 2011, so a handler that accepts both has to look at the code
// before it reads the header words that 2012 leaves unconverted.
inline constexpr int32_t kPcasIndexDetail2012 = 2012;  // fewer header fields converted
inline constexpr int32_t kReferenceRate = 52022;
// Ring 3: prices, open interest, margins.
inline constexpr int32_t kOpenPriceList = 1903;
inline constexpr int32_t kClosePriceList = 1904;
inline constexpr int32_t kPcasOpenPriceList = 2013;
inline constexpr int32_t kPcasClosePriceList = 2014;
inline constexpr int32_t kPcasClosePriceList52014 = 52014;
inline constexpr int32_t kPcasClosePriceList62014 = 62014;
inline constexpr int32_t kOpenInterest = 1949;
inline constexpr int32_t kPcasOpenInterest = 2015;
inline constexpr int32_t kPcasOpenInterest52015 = 52015;
inline constexpr int32_t kPcasOpenInterest62015 = 62015;
inline constexpr int32_t kVarPercentages = 2016;
}  // namespace bcast

// A reader takes no more entries than a record holds, whatever its count says.
inline constexpr std::size_t CapCount(int64_t count, std::size_t capacity) {
  // The sign is tested before the cast below: -1 cast to uint64_t would be a huge number and come
  // out as the full capacity instead of 0. The int64_t parameter takes the records' int16_t counts
  // with their sign kept, so a count field holding 0x8000 arrives as -32768 and yields no entries.
  if (count <= 0) return 0;
  // Compared as unsigned 64-bit and narrowed only once the value is known to fit. With capacity
  // 125, a count of 200 gives 125 and a count of 7 gives 7, so a loop up to the result stays
  // inside the entries array.
  return static_cast<uint64_t>(count) > capacity ? capacity : static_cast<std::size_t>(count);
}

#pragma pack(push, 1)

// ---- Ring 1 ---------------------------------------------------------------------

struct TouchlineBroadcastEntry {
  int32_t scripCode;
  int32_t bestBuyRate;
  int32_t bestBuyQuantity;
  int32_t bestSellRate;
  int32_t bestSellQuantity;
  // Divide by the contract's own price unit before display: 250050 is 2500.50 in hundredths but
  // 25.0050 for a currency contract. This field alone does not tell which applies.
  int32_t lastTradedPrice;
  int32_t volume;
  // Carried beside scripCode, so an entry can be placed without a search by code. Rule out -1
  // before using it as a subscript.
  int32_t index;
  char feedFlagA;  // copied to the touchline's FeedFlagA
  uint8_t notSet33;
};
// Eight 4-byte fields and two single bytes make 34. Without the 1-byte packing the compiler would
// pad the entry to 36, and each entry after the first would be read from the wrong place. The
// price is alignment: the second entry starts at 8 + 34 = 42, so its integers are off their 4-byte
// boundaries and should be read through the struct, not through a plain int32_t pointer.
static_assert(sizeof(TouchlineBroadcastEntry) == 34);
static_assert(offsetof(TouchlineBroadcastEntry, index) == 28);
static_assert(offsetof(TouchlineBroadcastEntry, feedFlagA) == 32);

// A view laid over the bytes the ring's handler receives. The intake reuses one buffer per ring
// and clears it for the next record, so a handler that needs an entry after it returns must copy
// it, not keep a pointer.
struct TouchlineBroadcastRecord {
  // A limit of the record, not of the slot: 2,048 bytes would have room for 60 entries of 34
  // bytes. Capping a count by the slot size would therefore read zero bytes behind the record as
  // entries.
  static constexpr std::size_t kCapacity = 29;
  // Each record type starts with its code as a 4-byte integer. The intake reads it at +0 before
  // anything knows which layout applies, so no field may be put ahead of it.
  int32_t code;
  int16_t word4;
  // Goes through CapCount with kCapacity before it bounds a loop; a count of 30 here must give 29.
  int16_t count;
  TouchlineBroadcastEntry entries[kCapacity];
};
static_assert(sizeof(TouchlineBroadcastRecord) == 994);
static_assert(offsetof(TouchlineBroadcastRecord, count) == 6);
static_assert(offsetof(TouchlineBroadcastRecord, entries) == 8);

struct DepthLevel16 {
  int32_t buyRate;
  int32_t buyQuantity;
  int32_t sellRate;
  int32_t sellQuantity;
};
static_assert(sizeof(DepthLevel16) == 16);

struct MarketPictureEntry {
  int32_t scripCode;
  int32_t numberOfTrades;
  int32_t volume;
  int32_t tradedValue;
  char valueUnit;
  char feedFlagA;
  char char18;
  char feedFlagB;
  int32_t lastTradedQuantity;
  int32_t lastTradedPrice;
  int32_t open;
  int32_t close;
  int32_t high;
  int32_t low;
  int32_t totalBuyQuantity;
  int32_t totalSellQuantity;
  int32_t lowerCircuit;
  int32_t upperCircuit;
  int32_t weightedAveragePrice;
  int32_t index;
  // No field says how many levels are filled, so a reader walks all five and judges each by its
  // contents.
  DepthLevel16 depth[5];  // best first
};
static_assert(sizeof(MarketPictureEntry) == 148);
static_assert(offsetof(MarketPictureEntry, valueUnit) == 16);
static_assert(offsetof(MarketPictureEntry, lastTradedQuantity) == 20);
static_assert(offsetof(MarketPictureEntry, lowerCircuit) == 52);
static_assert(offsetof(MarketPictureEntry, index) == 64);
static_assert(offsetof(MarketPictureEntry, depth) == 68);

struct MarketPictureRecord {
  static constexpr std::size_t kCapacity = 6;
  int32_t code;
  int16_t word4;
  int16_t word6;
  // The count is at +8 here but at +6 in the touchline record, +10 in the extended picture and +26
  // in the PCAS picture. There is no common header beyond the code, so pick the record type by
  // code before reading a count.
  int16_t count;
  int16_t word10;
  MarketPictureEntry entries[kCapacity];
};
static_assert(sizeof(MarketPictureRecord) == 900);
static_assert(offsetof(MarketPictureRecord, count) == 8);
static_assert(offsetof(MarketPictureRecord, entries) == 12);

// Each side takes 20 bytes with its 64-bit quantity at +4 of the side, off its natural 8-byte
// boundary. Unpacked, each side would grow to 24 bytes and the level from 40 to 48.
struct ExtendedDepthLevel {
  int32_t buyAuxiliaryPrice;
  // 64 bits wide, unlike the 32-bit quantities of DepthLevel16. Code shared between the two
  // pictures must not narrow it without a range check.
  int64_t buyQuantity;
  int32_t buyRate;
  int32_t buyAuxiliaryCount;
  int32_t sellAuxiliaryPrice;
  int64_t sellQuantity;
  int32_t sellRate;
  int32_t sellAuxiliaryCount;
};
static_assert(sizeof(ExtendedDepthLevel) == 40);
static_assert(offsetof(ExtendedDepthLevel, sellQuantity) == 24);

// Matches MarketPictureEntry up to lastTradedPrice at +24. The eight bytes from depthTag to
// chars32 then push the rest back: open moves from +28 to +36 and index from +64 to +72. The two
// entries therefore can't be read through each other's type.
struct ExtendedPictureEntry {
  int32_t scripCode;
  int32_t numberOfTrades;
  int32_t volume;
  int32_t tradedValue;
  char valueUnit;
  char feedFlagA;
  char char18;
  char feedFlagB;
  int32_t lastTradedQuantity;
  int32_t lastTradedPrice;
  int16_t depthTag;  // copied to the scrip detail record
  int16_t word30;
  char chars32[4];
  int32_t open;
  int32_t close;
  int32_t high;
  int32_t low;
  int32_t totalBuyQuantity;
  int32_t totalSellQuantity;
  int32_t lowerCircuit;
  int32_t upperCircuit;
  int32_t weightedAveragePrice;
  int32_t index;
  ExtendedDepthLevel depth[5];  // best first
};
static_assert(sizeof(ExtendedPictureEntry) == 276);
static_assert(offsetof(ExtendedPictureEntry, depthTag) == 28);
static_assert(offsetof(ExtendedPictureEntry, open) == 36);
static_assert(offsetof(ExtendedPictureEntry, index) == 72);
static_assert(offsetof(ExtendedPictureEntry, depth) == 76);

// The largest record: a 24-byte header and 6 entries of 276 bytes make 1,680. A seventh entry
// would still fit the slot at 1,956, an eighth would not.
struct ExtendedPictureRecord {
  static constexpr std::size_t kCapacity = 6;
  int32_t code;
  int32_t word4;
  int16_t word8;
  int16_t count;
  int16_t words12[6];
  ExtendedPictureEntry entries[kCapacity];
};
static_assert(sizeof(ExtendedPictureRecord) == 1'680);
static_assert(offsetof(ExtendedPictureRecord, count) == 10);
static_assert(offsetof(ExtendedPictureRecord, entries) == 24);

struct PcasDepthLevel {
  int32_t buyRate;
  int32_t buyQuantity;
  int32_t buyWord8;
  int32_t buyWord12;
  int32_t sellRate;
  int32_t sellQuantity;
  // The number in such a name is the field's decimal byte offset within its struct, here +24 of
  // the level. Inserting or resizing a field ahead of it makes the name wrong as well as the
  // layout.
  int32_t sellWord24;
  int32_t sellWord28;
};
static_assert(sizeof(PcasDepthLevel) == 32);

struct PcasPictureEntry {
  int32_t scripCode;
  int32_t numberOfTrades;
  int32_t volume;
  int32_t tradedValue;
  char valueUnit;
  char feedFlagA;
  char char18;
  char feedFlagB;
  int16_t pictureKind;
  int16_t pictureSession;
  uint8_t notSet24[20];
  int32_t sessionClose;
  int32_t lastTradedQuantity;
  int32_t lastTradedPrice;
  int32_t open;
  int32_t close;
  int32_t high;
  int32_t low;
  int32_t price72;  // not used by the tables
  int32_t indicativePrice;
  int32_t indicativeQuantity;
  int32_t totalBuyQuantity;
  int32_t totalSellQuantity;
  int32_t lowerCircuit;
  int32_t upperCircuit;
  int32_t weightedAveragePrice;
  int32_t index;
  PcasDepthLevel depth[5];  // best first
};
static_assert(sizeof(PcasPictureEntry) == 268);
static_assert(offsetof(PcasPictureEntry, pictureKind) == 20);
static_assert(offsetof(PcasPictureEntry, sessionClose) == 44);
static_assert(offsetof(PcasPictureEntry, indicativePrice) == 76);
static_assert(offsetof(PcasPictureEntry, index) == 104);
static_assert(offsetof(PcasPictureEntry, depth) == 108);

// The header is 28 bytes, with the count in its last two, and 6 entries of 268 bytes bring the
// record to 1,636.
struct PcasPictureRecord {
  static constexpr std::size_t kCapacity = 6;
  int32_t code;
  int32_t word4;
  int32_t word8;
  uint8_t notSet12[2];
  int16_t words14[6];
  int16_t count;
  PcasPictureEntry entries[kCapacity];
};
static_assert(sizeof(PcasPictureRecord) == 1'636);
static_assert(offsetof(PcasPictureRecord, count) == 26);
static_assert(offsetof(PcasPictureRecord, entries) == 28);

// One rate and quantity per level, with no buy and sell pair as in the other depth types, so five
// levels take 40 bytes.
struct AuctionDepthLevel {
  int32_t rate;
  int32_t quantity;
};
static_assert(sizeof(AuctionDepthLevel) == 8);

struct AuctionPictureEntry {
  int32_t scripCode;
  int32_t word4;
  int32_t quantity8;
  int32_t rate;
  int32_t price16;
  int32_t price20;
  int32_t price24;
  int32_t quantity28;
  AuctionDepthLevel depth[5];
};
static_assert(sizeof(AuctionPictureEntry) == 72);
static_assert(offsetof(AuctionPictureEntry, depth) == 32);

struct AuctionPictureRecord {
  static constexpr std::size_t kCapacity = 10;
  int32_t code;
  int16_t word4;
  int16_t word6;
  int16_t count;
  int16_t word10;
  // May fill all 11 bytes without a NUL, and char23 follows directly, so strlen or a plain %s
  // could run on into it. Passing the array itself to BroadcastText lets the template take the
  // width 11 from its type.
  char text[11];
  char char23;
  AuctionPictureEntry entries[kCapacity];
};
static_assert(sizeof(AuctionPictureRecord) == 744);
static_assert(offsetof(AuctionPictureRecord, count) == 8);
static_assert(offsetof(AuctionPictureRecord, text) == 12);
static_assert(offsetof(AuctionPictureRecord, entries) == 24);

struct PcasAuctionPictureEntry {
  int32_t scripCode;
  int32_t words4[8];
  int16_t word36;
  int16_t word38;
  uint8_t asReceived40[4];
  AuctionDepthLevel depth[5];
};
static_assert(sizeof(PcasAuctionPictureEntry) == 84);
static_assert(offsetof(PcasAuctionPictureEntry, word36) == 36);
static_assert(offsetof(PcasAuctionPictureEntry, depth) == 44);

// All ten entries are converted whatever the count says.
struct PcasAuctionPictureRecord {
  static constexpr std::size_t kCapacity = 10;
  int32_t code;
  int32_t word4;
  int32_t word8;
  int16_t words12[7];
  // Does not tell which entries were converted, but still needs CapCount before it is used as a
  // loop bound.
  int16_t count;
  uint8_t asReceived28[12];
  PcasAuctionPictureEntry entries[kCapacity];
};
static_assert(sizeof(PcasAuctionPictureRecord) == 880);
static_assert(offsetof(PcasAuctionPictureRecord, count) == 26);
static_assert(offsetof(PcasAuctionPictureRecord, entries) == 40);

// ---- Ring 2 ---------------------------------------------------------------------

struct NewsHeadlineBroadcastEntry {
  int16_t word0;  // the first entry's is handed to the ticker with its text
  int16_t word2;
  int32_t word4;
  // The next entry's word0 starts right behind the 40th character. A read that relies on a NUL
  // would run into it when the headline fills the field.
  char text[40];
};
static_assert(sizeof(NewsHeadlineBroadcastEntry) == 48);

// Always 15 entries.
struct NewsHeadlineRecord {
  // The record has no count field, so this constant is the loop bound itself and CapCount has
  // nothing to cap.
  static constexpr std::size_t kCapacity = 15;
  int32_t code;
  int16_t word4;
  int16_t word6;
  NewsHeadlineBroadcastEntry entries[kCapacity];
};
static_assert(sizeof(NewsHeadlineRecord) == 728);
static_assert(offsetof(NewsHeadlineRecord, entries) == 8);

struct SessionChangeRecord {
  int32_t code;
  int16_t sessionCode;
  int16_t word6;
};
static_assert(sizeof(SessionChangeRecord) == 8);

struct PostClosingIndexRecord {
  int32_t code;
  int16_t word4;
  int16_t word6;
  int32_t word8;
};
static_assert(sizeof(PostClosingIndexRecord) == 12);

// Fourteen bytes because of the packing; the 4-byte code would otherwise round the size up to 16.
// The clock fields start at +6 here and at +14 in PcasTimeRecord, so the two time codes need
// separate readers.
struct TimeRecord {
  int32_t code;
  int16_t word4;
  int16_t hour;
  int16_t minute;
  int16_t second;
  int16_t millisecond;
};
static_assert(sizeof(TimeRecord) == 14);
static_assert(offsetof(TimeRecord, hour) == 6);
static_assert(offsetof(TimeRecord, millisecond) == 12);

struct IndexRecord {
  int32_t code;
  int16_t word4;
  int16_t word6;
  int32_t word8;
  // Bytes left in the exchange's big-endian order. Copied straight into an int32_t on a
  // little-endian machine, 00 00 00 05 would read as 83886080, so use a big-endian load if a
  // number is needed from here.
  uint8_t asReceived12[4];
};
static_assert(sizeof(IndexRecord) == 16);

struct IndexDetailEntry {
  int32_t words[6];
  uint8_t asReceived24[8];
};
static_assert(sizeof(IndexDetailEntry) == 32);

struct IndexDetailRecord {
  static constexpr std::size_t kCapacity = 30;
  int32_t code;
  int16_t word4;
  int16_t count;
  int16_t marketSession;
  uint8_t asReceived10[6];
  // The 16-byte header and 30 entries of 32 bytes make 976.
  IndexDetailEntry entries[kCapacity];
};
static_assert(sizeof(IndexDetailRecord) == 976);
static_assert(offsetof(IndexDetailRecord, count) == 6);
static_assert(offsetof(IndexDetailRecord, marketSession) == 8);
static_assert(offsetof(IndexDetailRecord, entries) == 16);

struct PcasTimeRecord {
  int32_t code;
  uint8_t bytes4[4];
  int32_t word8;
  uint8_t bytes12[2];
  int16_t hour;
  int16_t minute;
  int16_t second;
  int16_t millisecond;
  uint8_t bytes22[10];
};
static_assert(sizeof(PcasTimeRecord) == 32);
static_assert(offsetof(PcasTimeRecord, word8) == 8);
static_assert(offsetof(PcasTimeRecord, hour) == 14);
static_assert(offsetof(PcasTimeRecord, millisecond) == 20);

struct PcasSessionRecord {
  int32_t code;
  int32_t word4;
  int32_t word8;
  int16_t words12[8];
  int16_t sessionKind;
  // At +30, the same place as in PcasAuctionSessionRecord, but the neighbours differ: the two
  // bytes before it are sessionKind here and part of unconverted bytes there, and the single
  // character is at +36 here and at +37 there.
  int16_t sessionCode;
  int32_t word32;
  char char36;  // as received
  uint8_t bytes37[3];
};
static_assert(sizeof(PcasSessionRecord) == 40);
static_assert(offsetof(PcasSessionRecord, sessionKind) == 28);
static_assert(offsetof(PcasSessionRecord, sessionCode) == 30);
static_assert(offsetof(PcasSessionRecord, char36) == 36);

struct PcasAuctionSessionRecord {
  int32_t code;
  uint8_t bytes4[26];
  int16_t sessionCode;
  uint8_t bytes32[5];
  char char37;  // as received
  uint8_t bytes38[2];
};
static_assert(sizeof(PcasAuctionSessionRecord) == 40);
static_assert(offsetof(PcasAuctionSessionRecord, sessionCode) == 30);
static_assert(offsetof(PcasAuctionSessionRecord, char37) == 37);

struct PcasNewsRecord {
  int32_t code;
  uint8_t bytes4[4];
  int32_t word8;
  uint8_t bytes12[14];
  int16_t word26;
  int16_t tickerWord;  // handed to the ticker with the text
  int16_t word30;
  int32_t word32;
  // The last field of the record. A full 44 characters leave no NUL inside it, so bound the read
  // by the field's width and not by the zeros that follow in the slot.
  char text[44];
};
static_assert(sizeof(PcasNewsRecord) == 80);
static_assert(offsetof(PcasNewsRecord, tickerWord) == 28);
static_assert(offsetof(PcasNewsRecord, text) == 36);

struct PcasIndexDetailEntry {
  int32_t indexId;
  int32_t words4[4];
  int32_t indexValue;
  uint8_t asReceived24[16];
};
static_assert(sizeof(PcasIndexDetailEntry) == 40);
static_assert(offsetof(PcasIndexDetailEntry, indexValue) == 20);

// Code 2011; for 2012 only +8, +14, +16, +18, +24 and +26 of the header are
// converted.
struct PcasIndexDetailRecord {
  static constexpr std::size_t kCapacity = 24;
  int32_t code;
  // Not among the header fields converted for 2012, so in such a record this is still big-endian
  // and only a 2011 record gives the number directly.
  int32_t word4;
  int32_t word8;
  uint8_t bytes12[2];
  int16_t hour;
  int16_t minute;
  int16_t second;
  // Like word4, still in the exchange's byte order when the code is 2012.
  int16_t word20;
  uint8_t bytes22[2];
  int16_t marketSession;
  int16_t count;
  PcasIndexDetailEntry entries[kCapacity];
};
static_assert(sizeof(PcasIndexDetailRecord) == 988);
static_assert(offsetof(PcasIndexDetailRecord, hour) == 14);
static_assert(offsetof(PcasIndexDetailRecord, marketSession) == 24);
static_assert(offsetof(PcasIndexDetailRecord, count) == 26);
static_assert(offsetof(PcasIndexDetailRecord, entries) == 28);

struct ReferenceRateEntry {
  int32_t scripCode;
  int32_t rate;
  int16_t word8;
  int16_t word10;
  uint8_t asReceived12[12];
};
static_assert(sizeof(ReferenceRateEntry) == 24);

struct ReferenceRateRecord {
  static constexpr std::size_t kCapacity = 12;
  int32_t code;
  int32_t word4;
  int32_t word8;
  int16_t words12[7];
  int16_t count;
  // Twelve entries of 24 bytes behind a 28-byte header, 316 bytes in all.
  ReferenceRateEntry entries[kCapacity];
};
static_assert(sizeof(ReferenceRateRecord) == 316);
static_assert(offsetof(ReferenceRateRecord, count) == 26);
static_assert(offsetof(ReferenceRateRecord, entries) == 28);

// ---- Ring 3 ---------------------------------------------------------------------

struct PriceListEntry {
  // The scrip code is gone once it is replaced, so an entry with -1 can't be identified any more
  // and has to be skipped.
  int32_t index;  // the datagram's scrip code replaced by its index, -1 when unknown
  int32_t price;  // opening price for 1903, closing price for 1904
};
static_assert(sizeof(PriceListEntry) == 8);

struct PriceListRecord {
  // 125 entries of 8 bytes and the 8-byte header give 1,008.
  static constexpr std::size_t kCapacity = 125;
  int32_t code;
  int16_t word4;
  int16_t count;
  PriceListEntry entries[kCapacity];
};
static_assert(sizeof(PriceListRecord) == 1'008);
static_assert(offsetof(PriceListRecord, count) == 6);
static_assert(offsetof(PriceListRecord, entries) == 8);

struct PcasPriceListEntry {
  int32_t index;
  int32_t price;  // opening price for 2013, closing price for the others
  uint8_t asReceived8[4];
};
static_assert(sizeof(PcasPriceListEntry) == 12);

struct PcasPriceListRecord {
  static constexpr std::size_t kCapacity = 80;
  int32_t code;
  uint8_t bytes4[4];
  int32_t word8;
  uint8_t bytes12[14];
  int16_t count;
  PcasPriceListEntry entries[kCapacity];
};
static_assert(sizeof(PcasPriceListRecord) == 988);
static_assert(offsetof(PcasPriceListRecord, count) == 26);
static_assert(offsetof(PcasPriceListRecord, entries) == 28);

struct OpenInterestEntry {
  // Holds a scrip code where the price lists hold an index, so it must not be used as a subscript.
  // Test for -1 before any lookup.
  int32_t scripCode;  // -1 when unknown
  int32_t openInterest;
  int64_t openInterestValue;
  int32_t change;
  uint8_t asReceived20[4];
};
static_assert(sizeof(OpenInterestEntry) == 24);

struct OpenInterestRecord {
  static constexpr std::size_t kCapacity = 40;
  int32_t code;
  int16_t word4;
  int16_t count;
  OpenInterestEntry entries[kCapacity];
};
static_assert(sizeof(OpenInterestRecord) == 968);
static_assert(offsetof(OpenInterestRecord, entries) == 8);

struct PcasOpenInterestEntry {
  int32_t scripCode;  // -1 when unknown
  int32_t openInterest;
  int64_t openInterestValue;
  int32_t change;
  // Sixteen unconverted bytes where OpenInterestEntry has four. They make the entry 36 bytes,
  // which is no multiple of 8, so openInterestValue is misaligned in alternate entries and relies
  // on the packing.
  uint8_t asReceived20[16];
};
static_assert(sizeof(PcasOpenInterestEntry) == 36);

struct PcasOpenInterestRecord {
  static constexpr std::size_t kCapacity = 26;
  int32_t code;
  uint8_t bytes4[4];
  int32_t word8;
  uint8_t bytes12[14];
  int16_t count;
  PcasOpenInterestEntry entries[kCapacity];
};
static_assert(sizeof(PcasOpenInterestRecord) == 964);
static_assert(offsetof(PcasOpenInterestRecord, entries) == 28);

struct VarPercentagesEntry {
  int32_t scripCode;
  // 1250 stands for 12.50 percent, so multiplying an amount by the margin means dividing by
  // 10,000.
  int32_t firstMargin;   // hundredths of a percent
  int32_t secondMargin;  // hundredths of a percent
  uint8_t asReceived12[9];
  char segmentKind;      // 'E' for equity
  uint8_t asReceived22[2];
};
static_assert(sizeof(VarPercentagesEntry) == 24);
static_assert(offsetof(VarPercentagesEntry, segmentKind) == 21);

struct VarPercentagesRecord {
  static constexpr std::size_t kCapacity = 40;
  int32_t code;
  uint8_t bytes4[8];
  int16_t word12;
  uint8_t bytes14[8];
  // Typed as an integer but not converted: a big-endian 1 reads as 256 on a little-endian machine.
  // Swap the bytes before using it as a number, unlike word12 and count.
  int16_t word22;  // as received
  uint8_t bytes24[2];
  int16_t count;
  VarPercentagesEntry entries[kCapacity];
};
static_assert(sizeof(VarPercentagesRecord) == 988);
static_assert(offsetof(VarPercentagesRecord, word12) == 12);
static_assert(offsetof(VarPercentagesRecord, word22) == 22);
static_assert(offsetof(VarPercentagesRecord, count) == 26);
static_assert(offsetof(VarPercentagesRecord, entries) == 28);

#pragma pack(pop)

// Every record fits a slot.
static_assert(sizeof(ExtendedPictureRecord) <= kBroadcastRecordSize);
// These two are the largest records; the next, PriceListRecord, has 1,008 bytes, so the pair
// covers the others. A new or enlarged record that outgrows them needs its own check here, because
// the intake copies exactly kBroadcastRecordSize bytes and anything beyond would not reach the
// handler.
static_assert(sizeof(PcasPictureRecord) <= kBroadcastRecordSize);

}  // namespace ipc

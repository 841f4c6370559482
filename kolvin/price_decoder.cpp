/*
 * Decodes price, open interest and margin datagrams through a choice of layouts instead of a
 * reader for each code. PriceCodeOf gives a code its layout and its use, and ConvertInPlace turns
 * the datagram into the record. DecodePriceDatagram then walks the converted entries in out.bytes,
 * rewriting scrip codes and updating touchline rows in the same pass, so the ring receives the
 * rewritten entries.
 */
#include "kolvin/price_decoder.h"

#include <cstddef>

#include "ipc/broadcast_records.h"
#include "kolvin/in_place_conversion.h"
#include "kolvin/touchline_shared_fields.h"

namespace kolvin {
namespace {

namespace bc = ipc::bcast;

// Each pair is an offset and a width in bytes. Layouts of the same shape share these tables, so a
// change to one affects every layout built from it.
constexpr ConvertedField kPriceListHeader[] = {{4, 2}, {6, 2}};
constexpr ConvertedField kPriceListEntry[] = {{0, 4}, {4, 4}};
constexpr ConvertedField kPcasListHeader[] = {{8, 4}, {26, 2}};
constexpr ConvertedField kOpenInterestEntry[] = {{0, 4}, {4, 4}, {8, 8}, {16, 4}};
constexpr ConvertedField kVarHeader[] = {{12, 2}, {26, 2}};
constexpr ConvertedField kVarEntry[] = {{0, 4}, {4, 4}, {8, 4}};

constexpr InPlaceLayout kPriceListLayout = CountedList<ipc::PriceListRecord, ipc::PriceListEntry>(kPriceListHeader, kPriceListEntry);
constexpr InPlaceLayout kPcasPriceListLayout = CountedList<ipc::PcasPriceListRecord, ipc::PcasPriceListEntry>(kPcasListHeader, kPriceListEntry);
constexpr InPlaceLayout kOpenInterestLayout = CountedList<ipc::OpenInterestRecord, ipc::OpenInterestEntry>(kPriceListHeader, kOpenInterestEntry);
constexpr InPlaceLayout kPcasOpenInterestLayout = CountedList<ipc::PcasOpenInterestRecord, ipc::PcasOpenInterestEntry>(kPcasListHeader, kOpenInterestEntry);
constexpr InPlaceLayout kVarLayout = CountedList<ipc::VarPercentagesRecord, ipc::VarPercentagesEntry>(kVarHeader, kVarEntry);

enum class EntryUse { kOpen, kClose, kOpenInterest, kNothing };

struct PriceCode {
  const InPlaceLayout* layout;
  EntryUse use;
};

// A null layout marks a code as not belonging here, and IsPriceCode rests on that. kNothing cannot
// serve as the mark, because margin percentages use it too.
PriceCode PriceCodeOf(int32_t code) {
  switch (code) {
    case bc::kOpenPriceList: return {&kPriceListLayout, EntryUse::kOpen};
    case bc::kClosePriceList: return {&kPriceListLayout, EntryUse::kClose};
    case bc::kPcasOpenPriceList: return {&kPcasPriceListLayout, EntryUse::kOpen};
    case bc::kPcasClosePriceList:
    case bc::kPcasClosePriceList52014:
    case bc::kPcasClosePriceList62014: return {&kPcasPriceListLayout, EntryUse::kClose};
    case bc::kOpenInterest: return {&kOpenInterestLayout, EntryUse::kOpenInterest};
    case bc::kPcasOpenInterest:
    case bc::kPcasOpenInterest52015:
    case bc::kPcasOpenInterest62015: return {&kPcasOpenInterestLayout, EntryUse::kOpenInterest};
    case bc::kVarPercentages: return {&kVarLayout, EntryUse::kNothing};
    default: return {nullptr, EntryUse::kNothing};
  }
}

int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(protocol::LoadLe32(p)); }
void StoreI32(uint8_t* p, int32_t v) { protocol::StoreLe32(p, static_cast<uint32_t>(v)); }

}  // namespace

bool IsPriceCode(int32_t code) { return PriceCodeOf(code).layout != nullptr; }

bool PriceRecordUpdatesTables(int32_t code) { return IsPriceCode(code) && code != bc::kVarPercentages; }

DecodeResult DecodePriceDatagram(std::span<const uint8_t> datagram, const DecoderContext& context,
                                 RingRecord& out) {
  const int32_t code = QueuedCode(datagram);
  out.code = code;
  const PriceCode kind = PriceCodeOf(code);
  if (!kind.layout) return DecodeResult::kNotMine;
  uint32_t entries = 0;
  const DecodeResult result = ConvertInPlace(datagram, *kind.layout, out, entries);
  // Nothing is applied from a datagram that failed to convert, and margin records leave here with
  // their scrip codes unchanged.
  if (result != DecodeResult::kRecord || kind.use == EntryUse::kNothing) return result;

  std::span<TouchlineRecord> touchline = context.tables.touchline;
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t* entry = out.bytes + kind.layout->entriesOffset + static_cast<std::size_t>(i) * kind.layout->entrySize;
    const int32_t scripCode = LoadI32(entry);
    const int32_t index = IndexOfScrip(context.maps, scripCode);
    // IndexOfScrip checks against the map's size, not the touchline's, so an index can be valid
    // and still have no row; a price list entry then carries the index while no table changes.
    const bool applies = index >= 0 && static_cast<std::size_t>(index) < touchline.size();
    if (kind.use == EntryUse::kOpenInterest) {
      // The record keeps the scrip code of a known scrip, unlike the price
      // lists, which carry its index.
      if (index < 0) StoreI32(entry, -1);
      if (applies) {
        TouchlineRecord& t = touchline[static_cast<std::size_t>(index)];
        t.OpenInterest = LoadI32(entry + 4);
        // Read as signed 64 bits before the division, so a negative value keeps its sign;
        // 250,000,000 becomes 25.0.
        t.OpenInterestValue = static_cast<double>(static_cast<int64_t>(protocol::LoadLe64(entry + 8))) / 10'000'000.0;
        t.OpenInterestChange = LoadI32(entry + 16);
      }
      continue;
    }
    // Must follow the read of scripCode, which it overwrites; an unknown scrip leaves -1 in the
    // record.
    StoreI32(entry, index);
    if (!applies) continue;
    TouchlineRecord& t = touchline[static_cast<std::size_t>(index)];
    // The market pictures (thread 1) set these too.
    if (kind.use == EntryUse::kOpen) {
      StoreOpen(t, LoadI32(entry + 4));
    } else {
      StoreClose(t, LoadI32(entry + 4));
    }
  }
  return result;
}

}  // namespace kolvin

// Records that are the datagram itself: the listed numeric fields are turned
// from the exchange's big-endian order into host order where they lie, bytes
// and texts stay as received, and the record's fixed size is copied into the
// ring. Used by ring 2 and ring 3 and by the auction market picture 2017.
//
// A datagram must hold every field that is converted: the header fields and,
// for each entry up to the count (capped at the record's capacity), the
// entry's fields. One that does not is malformed and dropped whole; nothing
// is converted from beyond its received length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "kolvin/ring_record.h"

namespace kolvin {

struct ConvertedField {
  uint16_t offset;
  uint8_t width;  // 2, 4 or 8
};

struct InPlaceLayout {
  uint32_t recordSize = 0;
  std::span<const ConvertedField> header;
  // The i16 entry count (after conversion), or -1 when every entry is
  // converted whatever the count says.
  int countOffset = -1;
  uint32_t entriesOffset = 0;
  uint32_t entrySize = 0;
  uint32_t capacity = 0;
  std::span<const ConvertedField> entryFields;
};

// The layout of a record converted as a whole, with no entries.
template <class Record>
constexpr InPlaceLayout Plain(std::span<const ConvertedField> header) {
  return InPlaceLayout{sizeof(Record), header, -1, 0, 0, 0, {}};
}

// The layout of a record of a header, an i16 `count` and `entries` of Entry.
template <class Record, class Entry>
constexpr InPlaceLayout CountedList(std::span<const ConvertedField> header,
                                    std::span<const ConvertedField> entryFields) {
  return InPlaceLayout{sizeof(Record), header, static_cast<int>(offsetof(Record, count)),
                       static_cast<uint32_t>(offsetof(Record, entries)), sizeof(Entry),
                       Record::kCapacity, entryFields};
}

// Converts `datagram` (a queued datagram, code already in host order) into
// `out`; the entries converted are in `entries`. kMalformed when a converted
// field lies past the datagram's end.
DecodeResult ConvertInPlace(std::span<const uint8_t> datagram, const InPlaceLayout& layout, RingRecord& out,
                            uint32_t& entries);

}  // namespace kolvin

// The broadcast relay's records, described once: what the exchange's
// broadcasts look like on the wire (big-endian) and what the relay sends on
// (the workstation's form, little-endian, the records of ipc/broadcast_records.h).
//
// Most broadcasts are the record itself with its numbers big-endian: their
// layouts below name the numeric fields of the head and of each entry (a
// counted list is capped at its capacity). The NARV relay reads those through
// "ums.dat" formats made from these layouts (AttachRelayFormats); the
// NARVPlus relay turns its in-place types (2001, 2002, 2004, 2014, 2015,
// 2022) around with the same layouts. The market pictures 2020 and 2021 are
// delta-coded and have a decoder of their own (gaqd/app/broadcast_relay.h);
// both become the picture record of code 2020 (ipc::PcasPictureRecord).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gaqd/messages/definition_writer.h"

struct RelayField {
  uint16_t offset;
  uint8_t width;  // 2, 4 or 8
};

struct RelayLayout {
  size_t size = 0;                 // the record's (and the datagram's) size
  std::vector<RelayField> header;  // numeric fields of the head (the code at 0 is always one)
  int countOffset = -1;            // the i16 entry count; -1: every entry
  size_t entries = 0, entrySize = 0, capacity = 0;
  std::vector<RelayField> entry;   // numeric fields of one entry
};

// The layout of a broadcast that is its own record, or null.
const RelayLayout* RelayInPlaceLayout(int32_t code);

// The NARV feed's in-place codes offered a "ums.dat" format; those whose
// lists would pass a format's field limit (kMaxFields) get none.
std::vector<int32_t> RelayNarvCodes();

// Turns the record in `message` (the layout's size, big-endian) into the
// machine's order in `out`; false, with nothing written, when the message is
// shorter than the layout.
bool DecodeInPlace(const RelayLayout& layout, std::span<const uint8_t> message, std::vector<uint8_t>& out);

// Adds the NARV feed's formats to the catalog (kind 'B' rows in offset
// order, texts and gaps copied as they are); codes it already has are left,
// and so are lists too long for a format.
void AttachRelayFormats(MessageCatalog& catalog);

// The market picture the NARVPlus relay sends for 2020 and 2021.
inline constexpr int32_t kRelayPictureCode = 2020;
inline constexpr int32_t kRelaySpreadPictureCode = 2021;

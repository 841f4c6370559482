// Small fixtures of the receiver's tests: bytes written as hex, a datagram
// made ready for a queue as the main thread makes it, a record's bytes, and
// a set of instrument maps with the tables they index.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "kolvin/datagram_routing.h"
#include "kolvin/ring_record.h"
#include "kolvin/scrip_maps.h"
#include "ipc/market_tables.h"

namespace kolvintest {

// "00 01 7f ff" -> bytes; blanks, newlines and '|' separate nothing.
inline std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return bytes;
}

// The datagram as it lies in a queue: code converted, feed offset added.
inline std::vector<uint8_t> Queued(std::vector<uint8_t> datagram, int32_t codeOffset = 0) {
  int32_t code = 0;
  kolvin::PrepareDatagram(datagram, codeOffset, code);
  return datagram;
}

template <class Record>
std::vector<uint8_t> BytesOf(const Record& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

inline std::vector<uint8_t> RecordBytes(const kolvin::RingRecord& record) {
  return std::vector<uint8_t>(record.bytes, record.bytes + record.size);
}

// A market of a few scrips: codes, their indices, two instrument-id maps and
// touchline and scrip-detail tables of `rows` rows.
struct SmallMarket {
  std::vector<ScripCodeMapEntry> detMap;
  std::vector<QelScripMapEntry> qel;
  std::vector<QelScripMapEntry> qelDerv;
  std::vector<TouchlineRecord> touchline;
  std::vector<ScripDetailRecord> scripDetail;

  explicit SmallMarket(size_t rows = 8) : touchline(rows), scripDetail(rows) {
    // One entry per scrip, sorted by code; indices as a scrip master sorted
    // by id would give them.
    detMap = {{500010, 2}, {500112, 0}, {500325, 5}, {500400, 3},
              {500500, 4}, {800001, 6}, {900001, 7}, {900002, 1}};
    qel = {{800001, 6, 1100000000000001LL}, {800002, -1, 1100000000000500LL}};
    qelDerv = {{900002, 1, -2200000000000007LL}, {900001, 7, 2200000000000003LL}};
  }
  kolvin::ScripMaps Maps() const { return {detMap, qel, qelDerv}; }
  kolvin::MarketTables Tables() { return {touchline, scripDetail}; }
  kolvin::DecoderContext Context() { return {Maps(), Tables()}; }
};

}  // namespace kolvintest

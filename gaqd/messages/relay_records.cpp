/*
 * Keeps one table of fixed record layouts, keyed by message code, and uses it in two ways.
 * DecodeInPlace takes a layout the caller has looked up with RelayInPlaceLayout, copies the record
 * and turns its numbers around directly. AttachRelayFormats instead walks the layouts of the NARV
 * codes and writes each as a row list into the catalog. The table is built on first use and not
 * changed afterwards, so a correction to a layout reaches both paths.
 */
#include "gaqd/messages/relay_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "gaqd/messages/definitions.h"
#include "protocol/byte_reader.h"

namespace {

// Makes n adjacent fields of one width: Run(4, 5, 2) gives offsets 4, 6, 8, 10 and 12.
std::vector<RelayField> Run(uint16_t from, int n, uint8_t width) {
  std::vector<RelayField> fields;
  for (int i = 0; i < n; ++i) fields.push_back({static_cast<uint16_t>(from + i * width), width});
  return fields;
}

std::vector<RelayField> JoinRelayFields(std::vector<RelayField> a, const std::vector<RelayField>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

RelayLayout Plain(size_t size, std::vector<RelayField> header) {
  RelayLayout l;
  l.size = size;
  l.header = std::move(header);
  return l;
}

// In each layout below, entries + capacity * entrySize equals size, for example 16 + 30 * 32 = 976
// for code 1947. DecodeInPlace checks only the message size, so this sum is what keeps its swaps
// inside the buffer.
RelayLayout Listed(size_t size, std::vector<RelayField> header, int countOffset, size_t entries, size_t entrySize,
                   size_t capacity, std::vector<RelayField> entry) {
  RelayLayout l = Plain(size, std::move(header));
  l.countOffset = countOffset;
  l.entries = entries;
  l.entrySize = entrySize;
  l.capacity = capacity;
  l.entry = std::move(entry);
  return l;
}

const std::map<int32_t, RelayLayout>& Layouts() {
  static const std::map<int32_t, RelayLayout> layouts = [] {
    std::map<int32_t, RelayLayout> m;
    // NARV (the equity feed).
    m[1902] = Listed(728, {{4, 2}, {6, 2}}, -1, 8, 48, 15, {{0, 2}, {2, 2}, {4, 4}});
    m[1905] = Plain(8, {{4, 2}, {6, 2}});
    m[10901] = Plain(8, {{4, 2}, {6, 2}});
    m[1908] = Plain(14, Run(4, 5, 2));
    m[1911] = Plain(16, {{4, 2}, {6, 2}, {8, 4}});
    m[1947] = Listed(976, Run(4, 3, 2), 6, 16, 32, 30, Run(0, 6, 4));
    m[1903] = Listed(1008, {{4, 2}, {6, 2}}, 6, 8, 8, 125, {{0, 4}, {4, 4}});
    m[1904] = m[1903];
    m[1949] = Listed(968, {{4, 2}, {6, 2}}, 6, 8, 24, 40, {{0, 4}, {4, 4}, {8, 8}, {16, 4}});
    m[2016] = Listed(988, {{12, 2}, {26, 2}}, 26, 28, 24, 40, Run(0, 3, 4));
    m[2017] = Listed(880, JoinRelayFields({{4, 4}, {8, 4}}, Run(12, 8, 2)), -1, 40, 84, 10,
                     JoinRelayFields(JoinRelayFields(Run(0, 9, 4), {{36, 2}, {38, 2}}), Run(44, 10, 4)));
    // NARVPlus (the QEL feeds).
    m[2001] = Plain(32, JoinRelayFields({{8, 4}}, Run(14, 4, 2)));
    m[2002] = Plain(40, JoinRelayFields(JoinRelayFields({{4, 4}, {8, 4}}, Run(12, 10, 2)), {{32, 4}}));
    m[2004] = Plain(80, {{8, 4}, {26, 2}, {28, 2}, {30, 2}, {32, 4}});
    m[2014] = Listed(988, {{8, 4}, {26, 2}}, 26, 28, 12, 80, {{0, 4}, {4, 4}});
    m[2015] = Listed(964, {{8, 4}, {26, 2}}, 26, 28, 36, 26, {{0, 4}, {4, 4}, {8, 8}, {16, 4}});
    m[2022] = Listed(316, JoinRelayFields({{4, 4}, {8, 4}}, Run(12, 8, 2)), 26, 28, 24, 12, {{0, 4}, {4, 4}, {8, 2}, {10, 2}});
    // The rows above leave out the code at offset 0, which is put in front here. This runs after
    // 1904 has copied 1903, so both get it exactly once.
    for (auto& [code, layout] : m) layout.header.insert(layout.header.begin(), RelayField{0, 4});
    return m;
  }();
  return layouts;
}

size_t EntryCount(const RelayLayout& l, std::span<const uint8_t> message) {
  if (l.countOffset < 0) return l.capacity;
  // Must read the message as received: in the decoded copy this field has already been turned
  // around. The count is signed, so FF FF is -1 and gives no entries.
  const auto count = static_cast<int16_t>(protocol::LoadBe16(message.data() + l.countOffset));
  if (count <= 0) return 0;
  return std::min(static_cast<size_t>(count), l.capacity);
}

// Loads big-endian and stores little-endian, so the result doesn't depend on the machine's own
// order.
void Swap(uint8_t* p, uint8_t width) {
  switch (width) {
    case 2: protocol::StoreLe16(p, protocol::LoadBe16(p)); break;
    case 4: protocol::StoreLe32(p, protocol::LoadBe32(p)); break;
    case 8: protocol::StoreLe64(p, protocol::LoadBe64(p)); break;
    default: break;
  }
}

// Every numeric field of the layout (all entries), in offset order.
std::vector<RelayField> AllFields(const RelayLayout& l) {
  std::vector<RelayField> all = l.header;
  // Takes the full capacity, not a message's count, because a catalog format is a fixed list of
  // rows.
  for (size_t i = 0; i < l.capacity; ++i) {
    for (const RelayField& f : l.entry) {
      all.push_back({static_cast<uint16_t>(l.entries + i * l.entrySize + f.offset), f.width});
    }
  }
  // AttachRelayFormats finds gaps by comparing neighbouring offsets, so it needs them ascending.
  std::sort(all.begin(), all.end(), [](const RelayField& a, const RelayField& b) { return a.offset < b.offset; });
  return all;
}

CatalogField Copy(size_t offset, size_t width) {
  CatalogField c;
  c.marker = 'C';
  c.sourceType = 'F';
  c.kind = 'B';
  c.offset = static_cast<int16_t>(offset);
  c.width = static_cast<int16_t>(width);
  c.name = "bytes" + std::to_string(offset);
  return c;
}

// The row's type letter follows the width: 2 bytes 'S', 4 bytes 'L', 8 bytes 'I'.
CatalogField RelayNumber(const RelayField& f) {
  CatalogField c;
  c.marker = c.sourceType = f.width == 2 ? 'S' : f.width == 8 ? 'I' : 'L';
  c.kind = 'B';
  c.offset = static_cast<int16_t>(f.offset);
  c.width = f.width;
  c.name = (f.offset == 0 ? std::string("code") : "word" + std::to_string(f.offset));
  return c;
}

}  // namespace

// The pointer leads into the static table and stays valid until the program ends.
const RelayLayout* RelayInPlaceLayout(int32_t code) {
  const auto it = Layouts().find(code);
  return it == Layouts().end() ? nullptr : &it->second;
}

// Each code here needs a row in Layouts(), since AttachRelayFormats dereferences the lookup
// without a null check.
std::vector<int32_t> RelayNarvCodes() { return {1902, 1903, 1904, 1905, 1908, 1911, 1947, 1949, 2016, 2017, 10901}; }

bool DecodeInPlace(const RelayLayout& layout, std::span<const uint8_t> message, std::vector<uint8_t>& out) {
  // This has to come before EntryCount, which reads the count without a bounds check. A longer
  // message is accepted and its tail dropped.
  if (message.size() < layout.size) return false;
  out.assign(message.begin(), message.begin() + static_cast<long>(layout.size));
  const size_t n = EntryCount(layout, message);
  for (const RelayField& f : layout.header) Swap(out.data() + f.offset, f.width);
  // Entries past the count are still copied but keep their wire byte order.
  for (size_t i = 0; i < n; ++i) {
    for (const RelayField& f : layout.entry) Swap(out.data() + layout.entries + i * layout.entrySize + f.offset, f.width);
  }
  return true;
}

void AttachRelayFormats(MessageCatalog& catalog) {
  for (int32_t code : RelayNarvCodes()) {
    const bool known = std::any_of(catalog.formats.begin(), catalog.formats.end(),
                                   [&](const CatalogFormat& f) { return f.id == code; });
    if (known) continue;
    const RelayLayout& layout = *RelayInPlaceLayout(code);
    CatalogFormat format;
    format.id = code;
    format.name = "Broadcast" + std::to_string(code);
    size_t at = 0;
    for (const RelayField& f : AllFields(layout)) {
      // Bytes no field names become one copy row. In 1902 the first entry's fields end at 16 and
      // the next entry starts at 56, giving a 40-byte copy at 16.
      if (f.offset > at) format.fields.push_back(Copy(at, f.offset - at));
      format.fields.push_back(RelayNumber(f));
      at = size_t(f.offset) + f.width;
    }
    if (at < layout.size) format.fields.push_back(Copy(at, layout.size - at));
    // A list longer than a format may be stays without one (the relay skips it).
    if (format.fields.size() > size_t(kMaxFields)) continue;
    catalog.formats.push_back(std::move(format));
  }
}

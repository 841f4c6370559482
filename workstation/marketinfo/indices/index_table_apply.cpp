/*
 * Decodes index detail records into the shared index table and formats a row's values for drawing.
 * A message number selects both the record code expected and the layout of the entries, so one
 * loop serves all four broadcasts. Each entry is matched to a table row by its index code, gets
 * its name resolved and then its prices stored. The rows touched are returned so that the caller
 * can repaint just those.
 */
#include "workstation/marketinfo/indices/index_table_apply.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "protocol/byte_reader.h"
#include "workstation/shell/name_tables.h"

namespace {

constexpr std::array<int32_t, 2> kFlagshipCodes = {1, 2};
constexpr std::array<int32_t, 3> kAllIndicesCodes = {11, 12, 15};
constexpr int32_t kClosingStatus = 4;

struct Layout {
  size_t countAt, entriesAt, entryBytes, capacity;
};

template <class Broadcast>
constexpr Layout LayoutOfRecord() {
  return {offsetof(Broadcast, count), offsetof(Broadcast, entries), sizeof(Broadcast::entries[0]), Broadcast::kCapacity};
}

Layout LayoutOf(uint32_t message) {
  switch (message) {
    case kMorvalDetailMessage: return LayoutOfRecord<MorvalDetailBroadcast>();
    case kAllIndicesDetailMessage: return LayoutOfRecord<AllIndicesDetailBroadcast>();
    case kPcasMorvalDetailMessage: return LayoutOfRecord<PcasMorvalDetailBroadcast>();
    // Also taken for unknown messages; ApplyIndexBroadcast still rejects those because their
    // record code is 0.
    default: return LayoutOfRecord<PcasAllIndicesDetailBroadcast>();
  }
}

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(protocol::LoadLe32(p)); }

// Reads at most the given number of source bytes, so the source needs no terminator. The rest of
// the target is zeroed, which always terminates it and leaves no tail of a longer old name.
template <size_t N>
void CopyText(char (&to)[N], const char* from, size_t most) {
  const size_t n = std::min(strnlen(from, most), N - 1);
  std::memcpy(to, from, n);
  std::memset(to + n, 0, N - n);
}

}  // namespace

int32_t IndexRecordCode(uint32_t message) {
  switch (message) {
    case kMorvalDetailMessage: return 1947;
    case kAllIndicesDetailMessage: return 1948;
    case kPcasMorvalDetailMessage: return 2011;
    case kPcasAllIndicesDetailMessage: return 2012;
    default: return 0;
  }
}

bool IsFlagshipIndexMessage(uint32_t message) {
  return message == kMorvalDetailMessage || message == kPcasMorvalDetailMessage;
}

std::span<const int32_t> IndexDependantCodes(uint32_t message) {
  if (IsFlagshipIndexMessage(message)) return kFlagshipCodes;
  return kAllIndicesCodes;
}

void ResolveIndexRow(int32_t row, const char* fallbackName) {
  NameTablesState& tables = NameTables();
  if (row < 0 || row >= kIndexWindowRowCount) return;
  IndexRow& r = tables.indexTable.rows[size_t(row)];
  // -1 marks a row not yet found in the index master. Such a row takes the fallback name and is
  // looked up again on every call, so it picks up its proper name once the master has the code; a
  // found row is left as it is.
  if (r.masterPosition != -1) return;
  const int32_t position = FindIndexByCode(static_cast<uint32_t>(r.indexCode));
  if (position >= 0) {
    r.masterPosition = position;
    const IndexMasterEntry& e = tables.indexMaster[size_t(position)];
    CopyText(r.displayName, e.displayName, sizeof e.displayName);
  } else {
    CopyText(r.displayName, fallbackName, 8);
  }
}

std::vector<int32_t> ApplyIndexBroadcast(uint32_t message, std::span<const uint8_t> record, int32_t marketStatus) {
  std::vector<int32_t> changed;
  const int32_t code = IndexRecordCode(message);
  const Layout l = LayoutOf(message);
  // The size test must stand before the read of the code, which would otherwise touch an empty
  // record.
  if (code == 0 || record.size() < l.entriesAt || I32(record.data()) != code) return changed;
  // The count is signed: 0xFFFF reads as -1 and is dropped, not taken as 65535 entries.
  const int16_t said = static_cast<int16_t>(protocol::LoadLe16(record.data() + l.countAt));
  if (said <= 0) return changed;
  const size_t fit = (record.size() - l.entriesAt) / l.entryBytes;
  // The smallest of three limits wins: 40 entries claimed, a capacity of 30 and bytes for 28 give
  // 28. The division above has already dropped a partial last entry.
  const size_t count = std::min({size_t(said), l.capacity, fit});
  IndexTable& table = NameTables().indexTable;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* e = record.data() + l.entriesAt + k * l.entryBytes;
    const int32_t row = FindIndexWindowRow(I32(e));
    if (row < 0) continue;
    IndexRow& r = table.rows[size_t(row)];
    const char* shortName = reinterpret_cast<const char*>(e + 24);
    // Stored before ResolveIndexRow, which uses it as the fallback name.
    CopyText(r.shortName, shortName, 7);
    ResolveIndexRow(row, r.shortName);
    r.high = I32(e + 4);
    r.low = I32(e + 8);
    r.open = I32(e + 12);
    // From status 4 on, the previous close is frozen while close keeps following the record.
    if (marketStatus < kClosingStatus) r.previousClose = I32(e + 16);
    r.close = I32(e + 16);
    r.current = I32(e + 20);
    // A row that occurs in two entries is listed twice, and the later entry's values stay.
    changed.push_back(row);
  }
  return changed;
}

// 2450075 gives "   24500.75"; zero gives 11 blanks, so the width stays the same.
std::string IndexValueText(int32_t hundredths) {
  char text[32];
  if (hundredths == 0)
    std::snprintf(text, sizeof text, "%11s", " ");
  else
    std::snprintf(text, sizeof text, "%11.2f", double(hundredths) / 100.0);
  return text;
}

// Current 10100 against close 10000 gives "+1.00 %" and sign 1. The sign comes from the unrounded
// change: 1000001 against 1000000 prints "+0.00 %" but still has sign 1.
IndexChange IndexChangeText(int32_t current, int32_t close) {
  char text[64];
  if (close <= 0) {
    std::snprintf(text, sizeof text, "%33s", " ");
    return {text, 0};
  }
  const float c = (float(current) - float(close)) / float(close) * 100.0f;
  char change[32];
  int sign = 0;
  if (c < 0) {
    std::snprintf(change, sizeof change, "%c%.2f %%", '-', double(-c));
    sign = -1;
  } else {
    std::snprintf(change, sizeof change, "%c%.2f %%", '+', double(c));
    sign = c > 0 ? 1 : 0;
  }
  std::snprintf(text, sizeof text, "%33s", change);
  return {text, sign};
}

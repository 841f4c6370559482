// The orders of the scrip master's tables. Each comparator returns -1, 0 or 1
// (CompareText returns the text comparison's own value) and is the one
// function both the sort and the binary search of its table use, so the two
// can never disagree.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "workstation/market/derived_table_records.h"
#include "ipc/scrip_master_record.h"

// The workstation's locale order of texts (case matters): letters compare
// without regard to case first, so "abc" < "ABD" < "abe"; a text that is equal
// but for case puts its first lower-case letter first; other characters by
// their byte value. The same order everywhere a scrip id or name is sorted.
int CompareLocaleText(std::string_view a, std::string_view b);

int CompareScripId(const ScripMasterRecord& left, const ScripMasterRecord& right);
int CompareSearchRowId(const ScripSearchRecord& left, const ScripSearchRecord& right);
int CompareUnderlyingCodeDesc(const ScripMasterRecord& left, const ScripMasterRecord& right);
int CompareFutureEntry(const FutureSeriesEntry& left, const FutureSeriesEntry& right);
int CompareOptionChainEntry(const OptionChainEntry& left, const OptionChainEntry& right);
int CompareCurrencyOptionChainEntry(const OptionChainEntry& left, const OptionChainEntry& right);
int CompareCurrencyContract(const CurrencyContractRecord& left, const CurrencyContractRecord& right);
int CompareCurrencyUnderlying(const CurrencyUnderlyingRecord& left,
                              const CurrencyUnderlyingRecord& right);

// The orders of integer keys are defined here, where a sort or a search that
// takes them as a template argument (SortRows<Compare>) can inline them.
inline int CompareInt(int32_t left, int32_t right) { return left < right ? -1 : (left > right ? 1 : 0); }
// The records are packed: their keys are read by value.
inline int CompareCodeIndexPair(const ScripCodeMapEntry& left, const ScripCodeMapEntry& right) {
  return CompareInt(left.ScripCode, right.ScripCode);
}
inline int CompareQelInstrumentId(const QelScripMapEntry& left, const QelScripMapEntry& right) {
  const int64_t a = left.InstrumentId;
  const int64_t b = right.InstrumentId;
  return a < b ? -1 : (a > b ? 1 : 0);
}
inline int CompareSpreadMapCode(const SpreadMapEntry& left, const SpreadMapEntry& right) {
  return CompareInt(left.SpreadCode, right.SpreadCode);
}

// Generic orders of other windows' small tables.
int CompareText(const char* left, const char* right);  // 11-character texts, case-blind
struct DepthRow {
  int32_t Price;
  int32_t Second;
  int32_t Third;
};
int CompareDepthRowAsc(const DepthRow& left, const DepthRow& right);
int CompareDepthRowDesc(const DepthRow& left, const DepthRow& right);
int CompareShortDesc(int16_t left, int16_t right);

// The client-type key of the position comparators: equal for an administrator
// (trader id 0 or 200), else the client type names in locale order.
int CompareClientTypeKey(int16_t leftCode, int16_t rightCode, int32_t traderId);

// Puts row order[i] at position i for every i (`order` a permutation of the
// positions), moving each row once: each cycle of the permutation is followed
// with one spare row.
template <class Row>
void PlaceRows(Row* rows, const std::vector<uint32_t>& order) {
  const size_t count = order.size();
  std::vector<bool> placed(count, false);
  for (size_t start = 0; start < count; ++start) {
    if (placed[start] || order[start] == start) continue;
    Row spare = rows[start];
    size_t at = start;
    // A cycle of wide rows is a walk across memory the cache no longer
    // holds: the row kAhead steps on is asked for while this one moves.
    constexpr int kAhead = sizeof(Row) > 64 ? 4 : 0;
    size_t ahead = start;
    for (int k = 0; k < kAhead && order[ahead] != start; ++k) ahead = order[ahead];
    while (order[at] != start) {
      if constexpr (kAhead > 0) {
        if (order[ahead] != start) ahead = order[ahead];
        const char* bytes = reinterpret_cast<const char*>(rows + ahead);
        for (size_t b = 0; b < sizeof(Row); b += 64) __builtin_prefetch(bytes + b);
      }
      rows[at] = rows[order[at]];
      placed[at] = true;
      at = order[at];
    }
    rows[at] = spare;
    placed[at] = true;
  }
}

// Sorts with a comparator (quick sort: equal keys keep no defined order).
template <class Row, class Compare>
void SortRows(Row* rows, size_t count, Compare compare) {
  if constexpr (sizeof(Row) <= 64) {
    std::sort(rows, rows + count, [&](const Row& a, const Row& b) { return compare(a, b) < 0; });
  } else {
    // Wide records are ordered through their positions and moved once.
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return compare(rows[a], rows[b]) < 0; });
    PlaceRows(rows, order);
  }
}
template <class Row, class Allocator, class Compare>
void SortRows(std::vector<Row, Allocator>& rows, Compare compare) {
  SortRows(rows.data(), rows.size(), compare);
}
// The same with the comparator a template argument, so its calls are inlined
// rather than made through a pointer at every step: the same order.
template <auto Compare, class Row>
void SortRows(Row* rows, size_t count) {
  SortRows(rows, count, [](const Row& a, const Row& b) { return Compare(a, b); });
}
template <auto Compare, class Row, class Allocator>
void SortRows(std::vector<Row, Allocator>& rows) {
  SortRows<Compare>(rows.data(), rows.size());
}

// Sorts rows by byte keys compared as memcmp compares them: `writeKey(row,
// key)` writes a row's `Width` bytes. A key that agrees with a comparator
// gives the same order as SortRows with it (equal keys keep no defined
// order), with one key made per row instead of two texts folded per step.
template <size_t Width, class Row, class WriteKey>
std::vector<uint32_t> OrderRowsByKey(const Row* rows, size_t count, WriteKey writeKey, bool* tied = nullptr) {
  static_assert(Width > 8);
  struct Place {
    uint64_t high;
    uint64_t low;
    uint32_t index;
  };
  // Every key is written whole before it is read: the block is not cleared first.
  std::unique_ptr<unsigned char[]> keys(new unsigned char[count * Width]);
  for (size_t i = 0; i < count; ++i) writeKey(rows[i], keys.get() + i * Width);
  // A byte every key has alike never decides between two keys: the keys are
  // compared on the others alone, which gives every comparison the outcome
  // the whole keys give it (so the sort makes the same moves). Their first
  // sixteen are held as two words, the first byte the highest; most keys
  // differ in them, and the rest is compared only where they tie.
  unsigned char differs[Width] = {};
  for (size_t i = 1; i < count; ++i) {
    const unsigned char* key = keys.get() + i * Width;
    for (size_t b = 0; b < Width; ++b) differs[b] |= key[b] ^ keys[b];
  }
  size_t held[16];
  size_t heldCount = 0;
  size_t tailStart = Width;
  for (size_t b = 0; b < Width; ++b) {
    if (!differs[b]) continue;
    if (heldCount == 16) {
      tailStart = held[15] + 1;
      break;
    }
    held[heldCount++] = b;
  }
  std::vector<Place> places(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* key = keys.get() + i * Width;
    uint64_t high = 0, low = 0;
    for (size_t h = 0; h < 8; ++h) high = high << 8 | (h < heldCount ? key[held[h]] : 0);
    for (size_t h = 8; h < 16; ++h) low = low << 8 | (h < heldCount ? key[held[h]] : 0);
    places[i] = {high, low, uint32_t(i)};
  }
  const unsigned char* tails = keys.get() + tailStart;
  const size_t tailWidth = Width - tailStart;
  auto compare = [tails, tailWidth](const Place& a, const Place& b) -> int {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return tailWidth == 0 ? 0 : std::memcmp(tails + size_t(a.index) * Width, tails + size_t(b.index) * Width, tailWidth);
  };
  std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) { return compare(a, b) < 0; });
  if (tied) {
    *tied = false;
    for (size_t i = 1; i < count && !*tied; ++i) *tied = compare(places[i - 1], places[i]) == 0;
  }
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = places[i].index;
  return order;
}
template <size_t Width, class Row, class WriteKey>
void SortRowsByKey(Row* rows, size_t count, WriteKey writeKey) {
  PlaceRows(rows, OrderRowsByKey<Width>(rows, count, writeKey));
}

// The future series and the option chains in the orders of CompareFutureEntry
// and CompareOptionChainEntry.
void SortFutureEntries(FutureSeriesEntry* rows, size_t count);
void SortOptionChainEntries(OptionChainEntry* rows, size_t count);

// The derivative search rows in the order of SortRows with CompareSearchRowId,
// rows of equal names included: a folded key a row where the names all
// differ, and that sort itself where two are equal.
void SortSearchRowsByName(ScripSearchRecord* rows, size_t count);

// The code map in the order of SortRows with CompareCodeIndexPair, entries of
// equal codes included: put in order a byte of the code at a time where the
// codes all differ, and that sort itself where one repeats.
void SortCodeMap(std::vector<ScripCodeMapEntry>& map);
// The same order as a copy, `map` left as it is.
std::vector<ScripCodeMapEntry> CodeMapInOrder(const std::vector<ScripCodeMapEntry>& map);

// Sorts scrip master records by `ScripId` in the order of CompareScripId;
// records with equal ids keep the order they were loaded in. Each record is
// moved once. `keys`, when given, holds ScripIdSortPrefix of each record's id
// (in the records' order) and saves reading them.
void SortByScripId(ScripMasterRecord* records, size_t count, const uint64_t* keys = nullptr);
// The order SortByScripId puts the records in: the position of the record
// that goes to each place.
std::vector<uint32_t> ScripIdOrder(const ScripMasterRecord* records, size_t count, const uint64_t* keys = nullptr);
// The first eight characters of an id with their case folded, the first in
// the highest byte and nothing after the id's end: the order of ids wherever
// these differ.
uint64_t ScripIdSortPrefix(const char (&id)[40]);

// The binary search every sorted table shares: probe (low + high + 1) / 2, so
// the first probe is count / 2. `keyVersus(i)` compares the key with row i.
template <class KeyVersus>
int32_t ProbeSearch(int32_t count, KeyVersus keyVersus) {
  int32_t low = 0;
  int32_t high = count - 1;
  while (low <= high) {
    int32_t probe = low + (high - low + 1) / 2;
    int c = keyVersus(probe);
    if (c < 0) {
      high = probe - 1;
    } else if (c > 0) {
      low = probe + 1;
    } else {
      return probe;
    }
  }
  return -1;
}

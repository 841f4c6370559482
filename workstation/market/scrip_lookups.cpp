/*
 * Finds rows of the scrip master state by code, id, prefix or name. Most lookups hand a three-way
 * comparison to ProbeSearch and so need their table sorted to match; the underlying and display
 * name lookups scan from the start. Code lookups can also go through a hash table, which exists
 * only after HashScripCodes has run inside a ScripCodeHashScope; otherwise they search the sorted
 * code map.
 */
#include "workstation/market/scrip_lookups.h"

#include <cstring>

#include "workstation/market/master_text.h"
#include "workstation/market/sort_comparators.h"

namespace {

// Compares at most n characters as unsigned bytes, with the end of a text counting as 0. With n of
// 8, "ABCDEFGH1" equals "ABCDEFGH2", but "ABC" sorts before "ABCD".
int ComparePrefix(std::string_view a, std::string_view b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

int32_t SearchCodes(const std::vector<int32_t>& codes, int32_t code) {
  return ProbeSearch(int32_t(codes.size()), [&](int32_t i) { return CompareInt(code, codes[i]); });
}

}  // namespace

namespace {

// A slot of the code table: the code and its index, or one of these.
constexpr int32_t kNoCode = -1;       // an empty slot
constexpr int32_t kSharedCode = -2;   // the map holds the code more than once: it is searched there

size_t CodeSlot(int32_t code, size_t mask) {
  // The mask works as a remainder only because the table size is a power of two; the unsigned cast
  // gives negative codes a defined slot too.
  return size_t((uint64_t(uint32_t(code)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

ScripCodeHashScope::ScripCodeHashScope(ScripMasterState& state) : state_(state) { ++state_.codeHashScopes; }

ScripCodeHashScope::~ScripCodeHashScope() {
  // Scopes may nest; the last to end frees the table, and the swap releases its memory where
  // clear() would keep it.
  if (--state_.codeHashScopes == 0) std::vector<ScripCodeMapEntry>().swap(state_.codeHash);
}

// Does nothing outside a scope. The table is a copy of the map, so it must be built again whenever
// the map changes.
void HashScripCodes(ScripMasterState& state) {
  if (state.codeHashScopes <= 0) return;
  const auto& map = state.scripCodeMap;
  // At least twice as many slots as entries, so probing always meets an empty one: 100 entries
  // take 256 slots.
  size_t slots = 16;
  while (slots < 2 * map.size()) slots *= 2;
  state.codeHash.assign(slots, ScripCodeMapEntry{0, kNoCode});
  const size_t mask = slots - 1;
  for (const ScripCodeMapEntry entry : map) {
    const int32_t code = entry.ScripCode;
    // An index the map should not hold is left to the map to answer, like a repeated code.
    const int32_t index = entry.MasterIndex < 0 ? kSharedCode : int32_t(entry.MasterIndex);
    size_t at = CodeSlot(code, mask);
    while (state.codeHash[at].MasterIndex != kNoCode && state.codeHash[at].ScripCode != code) at = (at + 1) & mask;
    ScripCodeMapEntry& slot = state.codeHash[at];
    // The first entry of a code stores its index; a second one turns the slot into kSharedCode.
    slot.MasterIndex = slot.MasterIndex == kNoCode ? index : kSharedCode;
    slot.ScripCode = code;
  }
}

int32_t FindScripByCode(const ScripMasterState& state, int32_t scripCode) {
  if (!state.codeHash.empty()) {
    const auto& table = state.codeHash;
    const size_t mask = table.size() - 1;
    for (size_t at = CodeSlot(scripCode, mask);; at = (at + 1) & mask) {
      const ScripCodeMapEntry slot = table[at];
      // An empty slot ends the probe run, which proves the code is not in the map.
      if (slot.MasterIndex == kNoCode) return -1;
      if (slot.ScripCode != scripCode) continue;
      if (slot.MasterIndex != kSharedCode) return slot.MasterIndex;
      // A shared code leaves the table, and the sorted map below decides which entry answers.
      break;
    }
  }
  const auto& map = state.scripCodeMap;
  ScripCodeMapEntry key{scripCode, 0};
  int32_t row = ProbeSearch(int32_t(map.size()), [&](int32_t i) { return CompareCodeIndexPair(key, map[i]); });
  // The search yields a row of the map, not of the master, so it is translated here.
  return row < 0 ? -1 : map[row].MasterIndex;
}

int32_t FindScripByCode(int32_t scripCode) { return FindScripByCode(ScripMaster(), scripCode); }

int32_t FindScripById(const ScripMasterState& state, std::string_view scripId) {
  const auto& master = state.scripMaster;
  std::string_view key = TextOf(scripId.data(), std::min<size_t>(scripId.size(), 39));
  return ProbeSearch(int32_t(master.size()),
                     [&](int32_t i) { return CompareLocaleText(key, TextOf(master[i].ScripId)); });
}

int32_t FindScripById(std::string_view scripId) { return FindScripById(ScripMaster(), scripId); }

int32_t FindScripByIdPrefix(const ScripMasterState& state, std::string_view scripId) {
  const auto& master = state.scripMaster;
  return ProbeSearch(int32_t(master.size()),
                     [&](int32_t i) { return ComparePrefix(scripId, TextOf(master[i].ScripId), 8); });
}

int32_t FindSeriesById(const ScripMasterState& state, std::string_view seriesId) {
  const auto& ids = state.seriesIds;
  return ProbeSearch(int32_t(ids.size()), [&](int32_t i) { return ComparePrefix(seriesId, ids[i], 8); });
}

int32_t FindContractGroupByCode(const ScripMasterState& state, int32_t code) {
  return SearchCodes(state.contractGroupCodes, code);
}

int32_t FindContractGroupLabelsByCode(const ScripMasterState& state, int32_t code) {
  return SearchCodes(state.contractGroupLabelCodes, code);
}

int32_t FindUnderlyingIndex(const ScripMasterState& state, int32_t underlyingCode) {
  const auto& rows = state.dervScripSearch;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].AssetCode == underlyingCode) return int32_t(i);
  }
  // A missing code gives the row count, not -1, so callers must compare the result with the
  // table's size.
  return int32_t(rows.size());
}

int32_t FindScripByDisplayName(const ScripMasterState& state, std::string_view name) {
  // Cut to 39 characters before trimming, so leading blanks use up part of that length. The first
  // match in master order wins.
  std::string_view key = TrimBlanks(name.substr(0, std::min<size_t>(name.size(), 39)));
  const auto& master = state.scripMaster;
  for (size_t i = 0; i < master.size(); ++i) {
    if (CompareLocaleText(key, TrimRightBlanks(TextOf(master[i].DisplayName))) == 0) return int32_t(i);
  }
  return -1;
}

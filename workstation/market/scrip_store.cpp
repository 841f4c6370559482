/*
 * Fills the scrip master store, sorts it by id and splits passes over it among threads.
 * AllocateScripStore comes first; rows then arrive one by one through AppendScripRecord or in bulk
 * through ExtendScripStoreUnwritten, with an id sort key kept beside them. SortScripStore uses the
 * keys when none is absent, then drops them. The sort moves records, so an index kept from before
 * it may name another scrip.
 */
#include "workstation/market/scrip_store.h"

#include <algorithm>
#include <cstdint>

#include "platform/kernel/big_block.h"
#include "platform/kernel/diagnostics.h"
#include "workstation/market/load_parts.h"
#include "workstation/market/master_text.h"
#include "workstation/market/rows_in_parts.h"
#include "workstation/market/sort_comparators.h"

void AllocateScripStore(ScripMasterState& state, int32_t count) {
  state.scripMaster.clear();
  state.scripMaster.reserve(size_t(std::max(count, 0)));
  state.allocatedScrips = std::max(count, 0);
  state.grownScrips = 0;
  state.scripIdKeys.clear();
  state.scripIdKeys.reserve(size_t(std::max(count, 0)));
  state.scripIdsNoted = 0;
}

int32_t AppendScripRecord(ScripMasterState& state) {
  if (int32_t(state.scripMaster.size()) >= state.allocatedScrips) {
    if (state.grownScrips == 0) {
      platform::Diagnostic("scrip master: more records than the masters counted (%d); growing",
                           int(state.allocatedScrips));
    }
    ++state.grownScrips;
  }
  // Growing past the reserved size can move the records, so a caller keeps the index, not a
  // reference, across appends.
  state.scripMaster.emplace_back();
  state.scripIdKeys.resize(state.scripMaster.size());
  return int32_t(state.scripMaster.size() - 1);
}

uint64_t WriteScripId(ScripMasterRecord& record, std::string_view id) {
  SetPadded(record.ScripId, id, 39);
  return ScripIdSortPrefix(record.ScripId);
}

void NoteScripIdKey(ScripMasterState& state, int32_t index, uint64_t key) {
  if (size_t(index) < state.scripIdKeys.size()) {
    state.scripIdKeys[size_t(index)] = key;
    // This counts calls, not records, so a record is to be noted once: NotedScripIdKeys compares
    // the count with the store's size. After the sort the key list is empty and setting an id
    // notes nothing.
    ++state.scripIdsNoted;
  }
}

void SetScripId(ScripMasterState& state, int32_t index, std::string_view id) {
  NoteScripIdKey(state, index, WriteScripId(state.scripMaster[size_t(index)], id));
}

namespace {

// The threads a pass over the whole store runs on.
size_t ScripStoreThreads(const ScripMasterState& state) {
  return LoadParts(state.scripMaster.size() * sizeof(ScripMasterRecord), state.loadThreads);
}

// Rows [begin, end) of a store in a big block, left unwritten for the
// writers on the load's threads: their large pages made present first, each
// on one thread.
void PrefaultRows(const ScripMasterState& state, size_t begin, size_t end) {
  const ScripStore& master = state.scripMaster;
  if (master.capacity() * sizeof(ScripMasterRecord) < platform::kBigBlockThreshold || begin >= end) return;
  const auto block = reinterpret_cast<std::uintptr_t>(master.data());
  const std::uintptr_t first = block + begin * sizeof(ScripMasterRecord);
  const std::uintptr_t last = block + end * sizeof(ScripMasterRecord);
  // The block starts on a large page: the pages are counted from it.
  const size_t firstPage = (first - block) / platform::kBigBlockPage;
  // The end is rounded up to a whole page: rows lying from page 2.5 to page 4.2 give firstPage 2
  // and 3 pages, cut below to 2.5-3, 3-4 and 4-4.2.
  const size_t pages = (last - block + platform::kBigBlockPage - 1) / platform::kBigBlockPage - firstPage;
  RunLoadParts(pages, [&](size_t k) {
    const std::uintptr_t from = std::max(first, block + (firstPage + k) * platform::kBigBlockPage);
    const std::uintptr_t to = std::min(last, block + (firstPage + k + 1) * platform::kBigBlockPage);
    platform::PrefaultBigBlockPages(reinterpret_cast<void*>(from), to - from);
  }, ScripStoreThreads(state));
}

}  // namespace

bool ExtendScripStoreUnwritten(ScripMasterState& state, size_t count) {
  const size_t size = state.scripMaster.size();
  // Staying within the capacity means the resize cannot reallocate, so the rows already there keep
  // their place.
  if (size + count > size_t(std::max(state.allocatedScrips, 0)) || size + count > state.scripMaster.capacity()) {
    return false;
  }
  {
    platform::UnwrittenRowsScope unwritten;
    state.scripMaster.resize(size + count);
  }
  PrefaultRows(state, size, size + count);
  state.scripIdKeys.resize(size + count);
  // Counted before the keys exist: the caller stores them straight into scripIdKeys before the
  // sort, not through NoteScripIdKey, which would count them twice.
  state.scripIdsNoted += count;
  return true;
}

const uint64_t* NotedScripIdKeys(const ScripMasterState& state) {
  const size_t n = state.scripMaster.size();
  return state.scripIdKeys.size() == n && state.scripIdsNoted == n ? state.scripIdKeys.data() : nullptr;
}


void SortScripStore(ScripMasterState& state) {
  // A large store's records are moved on a few threads.
  ScripStore& master = state.scripMaster;
  PlaceRowsInParts(master.data(), ScripIdOrder(master.data(), master.size(), NotedScripIdKeys(state)),
                   ScripStoreThreads(state));
  // The swap with an empty vector gives the memory back, which clear() would not.
  std::vector<uint64_t>().swap(state.scripIdKeys);
  state.scripIdsNoted = 0;
}

size_t ScripStoreRuns(const ScripMasterState& state) {
  const size_t n = state.scripMaster.size();
  const size_t pieces = LoadPieces(ScripStoreThreads(state), n * sizeof(ScripMasterRecord));
  return std::min(std::max<size_t>(n, 1), pieces);
}

void RunOverScripStore(const ScripMasterState& state, size_t runs,
                       const std::function<void(size_t, size_t, size_t)>& work) {
  const size_t n = state.scripMaster.size();
  // A run ends where the next begins, so no record is missed or done twice: 10 records in 3 runs
  // give 0-3, 3-6 and 6-10. Runs may overlap in time, so `work` must not write state they share
  // without a lock.
  auto run = [&](size_t k) { work(k, n * k / runs, n * (k + 1) / runs); };
  RunLoadParts(runs, run, ScripStoreThreads(state));
}

void SetDisplayName(const ScripMasterState& state, ScripMasterRecord& record) {
  // The name is copied, so this has to run after the id, the name and any name marker are set.
  int setting = state.display.equity;
  if (record.Segment == 'X') {
    setting = state.display.currency;
  } else if (record.Segment != 'E') {
    setting = state.display.derivative;
  }
  SetText(record.DisplayName, setting == 2 ? TextOf(record.ScripName) : TextOf(record.ScripId));
}

void ApplyNameMarker(ScripMasterRecord& record, std::string_view marker) {
  std::string_view name = TextOf(record.ScripName);
  // With "--EX", "ABCDEFGH" becomes "ABCD--EX" and "ABC" becomes "--EX".
  std::string marked = name.size() < 4 ? std::string() : std::string(name.substr(0, name.size() - 4));
  marked += marker;
  SetText(record.ScripName, marked);
}

// The scrip master store: sized from the master counts, appended to by the
// loaders, and grown when a loader brings more records than were counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "workstation/market/scrip_master_state.h"

// Sizes the store for `count` records (no records yet).
void AllocateScripStore(ScripMasterState& state, int32_t count);

// Appends one zero-filled record and returns its index. Past the counted size
// the store grows (and says so once) rather than writing beyond it.
int32_t AppendScripRecord(ScripMasterState& state);

// Sets record `index`'s `ScripId` (blank padded to 39, as every loader sets
// it) and notes its sort key while the record is at hand, so the sort by id
// need not read all the records again.
void SetScripId(ScripMasterState& state, int32_t index, std::string_view id);
// The two halves of SetScripId: the id written into a record, its sort key
// returned; and the key noted for record `index`.
uint64_t WriteScripId(ScripMasterRecord& record, std::string_view id);
void NoteScripIdKey(ScripMasterState& state, int32_t index, uint64_t key);
// Makes room for `count` more records that the caller then writes whole
// itself, every byte and every one's id with its key in `scripIdKeys`, maybe
// on several threads: the store grows by `count` rows left unwritten (their
// first touch falls to the writers) and their keys are taken as noted. False,
// and nothing changes, when the counts left no room for them; the caller then
// appends them one by one (AppendScripRecord), which grows the store and says so.
bool ExtendScripStoreUnwritten(ScripMasterState& state, size_t count);
// The noted sort keys of the records in store order, or null when a record
// has none (the sort then reads the ids).
const uint64_t* NotedScripIdKeys(const ScripMasterState& state);
// Sorts the store by id (SortByScripId) and forgets the keys, which no longer
// follow the records.
void SortScripStore(ScripMasterState& state);

// The runs of records a pass over the whole store is split into (LoadPieces
// of LoadParts of the store's bytes): 1 for a small store or a machine of
// one core.
size_t ScripStoreRuns(const ScripMasterState& state);
// Runs work(k, begin, end) for the records [begin, end) of each of `runs`
// equal runs of the store, on LoadParts threads as RunLoadParts runs its parts.
void RunOverScripStore(const ScripMasterState& state, size_t runs,
                       const std::function<void(size_t, size_t, size_t)>& work);

// `DisplayName` from `ScripName` when the segment's setting is 2, else from `ScripId`.
void SetDisplayName(const ScripMasterState& state, ScripMasterRecord& record);

// Puts a four-character name marker ("--ND", "--EX") over the last four
// characters of `ScripName`; a shorter name becomes the marker.
void ApplyNameMarker(ScripMasterRecord& record, std::string_view marker);

// A run of a record's bytes: from `first` to before `end`.
struct ScripBytes {
  size_t first;
  size_t end;
};
// What the passes over the whole store read: the code and index; the kind
// (contract class, spread flag, segment, strike and asset); the ISIN; the
// record date; the contract attribute.
inline constexpr ScripBytes kScripCodeBytes{0, offsetof(ScripMasterRecord, MasterIndex) + sizeof(int32_t)};
inline constexpr ScripBytes kScripKindBytes{offsetof(ScripMasterRecord, ContractClass),
                                            offsetof(ScripMasterRecord, UnderlyingCode) + sizeof(int32_t)};
inline constexpr ScripBytes kScripIsinBytes{offsetof(ScripMasterRecord, Isin), offsetof(ScripMasterRecord, FinancialYear)};
inline constexpr ScripBytes kScripDateBytes{offsetof(ScripMasterRecord, RecordDate), offsetof(ScripMasterRecord, Purpose)};
inline constexpr ScripBytes kScripAttributeBytes{offsetof(ScripMasterRecord, ContractColumn69),
                                                 offsetof(ScripMasterRecord, SpreadColumn28)};

// A pass over the whole store reads a few fields of records the cache let go
// of long before: while it works on record `i` it asks for `bytes` of the
// record kScripPrefetchAhead places on.
inline constexpr size_t kScripPrefetchAhead = 16;
inline void PrefetchScripBytes(const ScripStore& master, size_t i, ScripBytes bytes) {
  if (i + kScripPrefetchAhead >= master.size()) return;
  const char* ahead = reinterpret_cast<const char*>(master.data() + i + kScripPrefetchAhead);
  for (size_t at = bytes.first; at < bytes.end; at += 64) __builtin_prefetch(ahead + at);
  __builtin_prefetch(ahead + bytes.end - 1);
}

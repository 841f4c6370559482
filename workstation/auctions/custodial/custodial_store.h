// The authorisation window's record store: the downloaded 6A7A records in
// room of 3000 more at a time, with one index by confirmation id and
// counterparty code (the pair every update, loaded line and batch record is
// matched by), and the hold area that keeps the custodian updates arriving
// while the store must not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "workstation/auctions/custodial/custodial_records.h"

inline constexpr int kCustodialStoreStep = 3000;
inline constexpr int kCustodialHoldSlots = 100;

enum class CustodialView { All, Confirmed, Unconfirmed };

// `CustodialDownloadState`, one for the workstation: 24 while a custodial
// download of any 6A7A window runs (custodian pages are then held), 25 otherwise.
inline constexpr int kCustodialDownloadRunning = 24, kCustodialDownloadIdle = 25;
int& CustodialDownloadState();

// The custodian updates kept while the store must not change: 100 slots to
// begin with, grown rather than lose an update.
using CustodialHoldArea = std::vector<CustodialConfirmRecord>;

struct CustodialStore {
  std::vector<CustodialConfirmRecord> records;  // records.size() is the room; `count` are in use
  int count = 0;                                 // the record count
  int received = 0;                              // stored from download pages
  int roomLimit = 1 << 20;                       // growth past this fails (a store that cannot grow)
  std::unordered_map<uint64_t, int> byKey;       // (confirmation id, counterparty) -> index
  CustodialHoldArea held;                        // held.size() is the hold count

  int LastUsable() const { return int(records.size()) - 1; }
};

// `CreateCustodialStore`: room for 3000 cleared records, nothing held; false when the room cannot be had.
bool CreateCustodialStore(CustodialStore& store);
// `GrowCustodialStore`: 3000 cleared records more; false when it cannot.
bool GrowCustodialStore(CustodialStore& store);
// `AllocCustodialHoldArea`: the hold area empty with room for 100; false when that room cannot be had.
bool AllocCustodialHoldArea(CustodialStore& store);

// The index of the record with the pair among those stored; -1 when none.
int FindCustodialRecord(const CustodialStore& store, int32_t confirmationId, int32_t counterpartyCode);
// Puts `record` at `index` (below the room), keeping the index by pair.
void PutCustodialRecord(CustodialStore& store, int index, const CustodialConfirmRecord& record);
// Appends a record at the record count, growing the room when the count
// passes the last usable index. -1 (nothing stored) when it cannot grow.
int AppendCustodialRecord(CustodialStore& store, const CustodialConfirmRecord& record);

// `StoreCustodialDownloadPage`: the page's entries (its count bounded by
// five and by the received length) stored at the received count. The number
// stored, or -1 when the store could not grow (nothing past its end).
int StoreCustodialDownloadPage(CustodialStore& store, const uint8_t* page, size_t length);
// The entries of a page as records (bounded as above).
std::vector<CustodialConfirmRecord> CustodialPageRecords(const uint8_t* page, size_t length);

// `HoldCustodianUpdate`: replaces the held record with the pair or appends.
// The hold area grows past its 100 slots, so no update is lost.
void HoldCustodianUpdate(CustodialStore& store, const CustodialConfirmRecord& record);

// What an update of the store asks of the list.
enum class CustodialListChange { None, Add, Remove, Repaint };
struct CustodialUpdateResult {
  int index = -1;  // the record's store index; -1 when it could not be stored
  CustodialListChange change = CustodialListChange::None;
};
// One update applied to the store as the view sees it: an existing record
// takes every field ('B' to 'H' leaves the list, 'H' to 'B' comes back, 'B'
// to 'B' is repainted, but only in the All and Unconfirmed views); a new one
// is appended and listed unless the view is Confirmed.
CustodialUpdateResult ApplyUpdateToStore(CustodialStore& store, const CustodialConfirmRecord& record,
                                         CustodialView view);

// Whether a record belongs to a view's list.
bool InCustodialView(const CustodialConfirmRecord& record, CustodialView view);

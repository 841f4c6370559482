/*
 * Records live in one vector whose size is the room, and a hash map from the id pair to a vector
 * index makes the lookups. Two cursors share that room: count is the number of records in use, and
 * received is where the next downloaded entry goes. Pages and single updates both end in
 * PutCustodialRecord, which keeps the map in step with the vector. CreateCustodialStore has to run
 * before records are stored, and AllocCustodialHoldArea after it, because creation replaces the
 * whole store, held updates included.
 */
#include "workstation/auctions/custodial/custodial_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "protocol/byte_reader.h"

namespace {

uint64_t Key(int32_t confirmationId, int32_t counterpartyCode) {
  // Both halves pass through uint32_t so that a negative code is not sign-extended over the id:
  // the pair (1, -1) gives 0x00000001FFFFFFFF.
  return (uint64_t(uint32_t(confirmationId)) << 32) | uint32_t(counterpartyCode);
}

}  // namespace

int& CustodialDownloadState() {
  static int state = kCustodialDownloadIdle;
  return state;
}

bool CreateCustodialStore(CustodialStore& store) {
  // The caller's limit is saved first, since assigning a fresh store would put the default of 1 <<
  // 20 back.
  const int limit = store.roomLimit;
  store = CustodialStore{};
  store.roomLimit = limit;
  if (store.roomLimit < kCustodialStoreStep) return false;
  try {
    store.records.assign(kCustodialStoreStep, CustodialConfirmRecord{});
    store.byKey.reserve(kCustodialStoreStep);
  } catch (const std::bad_alloc&) {
    // The map's reserve can throw after the records were assigned; clearing them brings LastUsable
    // to -1, so a failed store shows no room.
    store.records.clear();
    return false;
  }
  return true;
}

bool GrowCustodialStore(CustodialStore& store) {
  // The limit is tested against a whole step. With the default of 1,048,576 the room stops at 349
  // steps, or 1,047,000 records, because the next step would make 1,050,000.
  if (int(store.records.size()) + kCustodialStoreStep > store.roomLimit) return false;
  try {
    // Growth may move the records, so references and pointers into the vector do not outlive it.
    // The map holds indexes and needs no change.
    store.records.resize(store.records.size() + kCustodialStoreStep, CustodialConfirmRecord{});
  } catch (const std::bad_alloc&) {
    return false;  // the room stays as it was
  }
  return true;
}

bool AllocCustodialHoldArea(CustodialStore& store) {
  store.held.clear();
  try {
    store.held.reserve(kCustodialHoldSlots);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int FindCustodialRecord(const CustodialStore& store, int32_t confirmationId, int32_t counterpartyCode) {
  const auto it = store.byKey.find(Key(confirmationId, counterpartyCode));
  return it == store.byKey.end() ? -1 : it->second;
}

void PutCustodialRecord(CustodialStore& store, int index, const CustodialConfirmRecord& record) {
  // An index outside the room is dropped without a report, so callers make sure of the room first.
  if (index < 0 || index >= int(store.records.size())) return;
  CustodialConfirmRecord& old = store.records[size_t(index)];
  // The old pair must leave the map before its fields are overwritten, as the key is built from
  // them. The entry goes only if it points at this slot: with one pair stored at 3 and again at 7,
  // the map holds 3, and overwriting 7 leaves that entry alone.
  if (index < store.count || old.confirmationId != 0) {
    const auto it = store.byKey.find(Key(old.confirmationId, old.counterpartyCode));
    if (it != store.byKey.end() && it->second == index) store.byKey.erase(it);
  }
  old = record;
  // The first record of a pair is the one a search finds.
  store.byKey.emplace(Key(record.confirmationId, record.counterpartyCode), index);
}

int AppendCustodialRecord(CustodialStore& store, const CustodialConfirmRecord& record) {
  // With 3000 records in a room of 3000, count is 3000 and LastUsable 2999, so the room grows to
  // 6000 before index 3000 is written.
  if (store.count > store.LastUsable() && !GrowCustodialStore(store)) return -1;
  const int index = store.count;
  PutCustodialRecord(store, index, record);
  ++store.count;
  return index;
}

std::vector<CustodialConfirmRecord> CustodialPageRecords(const uint8_t* page, size_t length) {
  std::vector<CustodialConfirmRecord> out;
  constexpr size_t kEntriesAt = offsetof(protocol::CustodialDownloadPage, entries);
  if (!page || length < kEntriesAt) return out;
  const int32_t count = int32_t(protocol::LoadLe32(page + offsetof(protocol::CustodialDownloadPage, count)));
  const size_t fit = (length - kEntriesAt) / sizeof(protocol::CustodialConfirmEntry);
  // The smallest of three bounds wins. A negative count becomes 0 before the cast, which would
  // otherwise turn it into a huge size. A count of 5 in 330 bytes gives (330 - 12) / 154 = 2
  // entries, and the 10 bytes left over are ignored.
  const size_t n = std::min({size_t(std::max(count, 0)), size_t(protocol::kCustodialEntriesPerPage), fit});
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    protocol::CustodialConfirmEntry e;
    // Copied out because an entry inside the byte buffer need not be aligned for its type.
    std::memcpy(&e, page + kEntriesAt + i * sizeof e, sizeof e);
    out.push_back(RecordFromEntry(e));
  }
  return out;
}

int StoreCustodialDownloadPage(CustodialStore& store, const uint8_t* page, size_t length) {
  const std::vector<CustodialConfirmRecord> entries = CustodialPageRecords(page, length);
  // The whole page is counted before anything is stored, and the count is taken back if the room
  // cannot grow. One step is enough, as a page brings far fewer than 3000 records.
  store.count += int(entries.size());
  // Grown when the page's last record would lie past the room.
  if (store.count - 1 > store.LastUsable() && !GrowCustodialStore(store)) {
    store.count -= int(entries.size());
    return -1;
  }
  int stored = 0;
  for (const CustodialConfirmRecord& r : entries) {
    if (store.received > store.LastUsable()) break;  // never past the room
    PutCustodialRecord(store, store.received++, r);
    ++stored;
  }
  return stored;
}

void HoldCustodianUpdate(CustodialStore& store, const CustodialConfirmRecord& record) {
  // A linear search keeps one entry per pair. A replaced update stays at the position of its first
  // arrival but carries the newest fields.
  for (CustodialConfirmRecord& h : store.held)
    if (h.confirmationId == record.confirmationId && h.counterpartyCode == record.counterpartyCode) {
      h = record;
      return;
    }
  store.held.push_back(record);
}

bool InCustodialView(const CustodialConfirmRecord& r, CustodialView view) {
  switch (view) {
    case CustodialView::Confirmed: return r.confirmFlag == 'Y';
    case CustodialView::Unconfirmed: return r.confirmFlag == 'N';
    default: return true;
  }
}

CustodialUpdateResult ApplyUpdateToStore(CustodialStore& store, const CustodialConfirmRecord& record,
                                         CustodialView view) {
  CustodialUpdateResult result;
  const int found = FindCustodialRecord(store, record.confirmationId, record.counterpartyCode);
  if (found >= 0 && found < store.count) {
    // Read before the put, which overwrites this slot; the list change depends on both the old and
    // the new method.
    const char oldDelivery = store.records[size_t(found)].deliveryMethod;
    PutCustodialRecord(store, found, record);
    result.index = found;
    if (view == CustodialView::Confirmed) return result;
    const char newDelivery = record.deliveryMethod;
    if (oldDelivery == 'B' && newDelivery == 'H') result.change = CustodialListChange::Remove;
    else if (oldDelivery == 'H' && newDelivery == 'B') result.change = CustodialListChange::Add;
    else if (oldDelivery == 'B' && newDelivery == 'B') result.change = CustodialListChange::Repaint;
    return result;
  }
  result.index = AppendCustodialRecord(store, record);
  // A failed append leaves the change at None, so the list is not asked to show a record the store
  // does not hold.
  if (result.index >= 0 && view != CustodialView::Confirmed) result.change = CustodialListChange::Add;
  return result;
}

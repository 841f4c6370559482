/*
 * Keeps registrations in a vector whose indices serve as lasting handles: freeing clears a record
 * in place, so the others do not move. TakeRegistrationSlot fills such a hole first, otherwise
 * extends `count`, and marks the slot; FillRegistration writes a record's contents and sort keys.
 * A pointer from RegistrationAt holds only until the store next grows, since the vector may
 * reallocate.
 */
#include "workstation/dormant/registration/registration_store.h"

#include <new>

#include "protocol/byte_reader.h"

bool AllocRegistrationStore(RegistrationStore& store) {
  try {
    store.records.assign(kRegistrationStoreStep, RegisteredUserRecord{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  store.count = 0;
  return true;
}

bool GrowRegistrationStore(RegistrationStore& store) {
  try {
    store.records.resize(store.records.size() + kRegistrationStoreStep);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int FindFreeRegistrationSlot(const RegistrationStore& store) {
  if (store.freed == 0) return -1;
  for (size_t i = 0; i < store.count && i < store.records.size(); ++i)
    if (store.records[i].inUse == 0) return int(i);
  return -1;
}

int TakeRegistrationSlot(RegistrationStore& store) {
  if (const int free = FindFreeRegistrationSlot(store); free >= 0) {
    --store.freed;
    store.records[size_t(free)].inUse = 1;
    return free;
  }
  // With 50 records used of 50, the room grows to 100 and index 50 is handed out.
  if (store.count >= store.records.size() && !GrowRegistrationStore(store)) return -1;
  store.records[store.count].inUse = 1;
  return int(store.count++);
}

void FreeRegistration(RegistrationStore& store, size_t index) {
  // A second free of one record is refused here, so `freed` does not count the same hole twice.
  if (index >= store.count || index >= store.records.size() || store.records[index].inUse == 0) return;
  store.records[index] = RegisteredUserRecord{};
  ++store.freed;
}

void ClearRegistrationStore(RegistrationStore& store) {
  for (RegisteredUserRecord& r : store.records) r = RegisteredUserRecord{};
  store.count = 0;
  store.freed = 0;
}

RegisteredUserRecord* RegistrationAt(RegistrationStore& store, size_t index) {
  return index < store.count && index < store.records.size() ? &store.records[index] : nullptr;
}

int CompareRegistrations(const RegisteredUserRecord& a, const RegisteredUserRecord& b) {
  // Compares instead of subtracting, since the difference of two 64-bit ids need not fit the int
  // result.
  auto order = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (int c = order(a.branchKey, b.branchKey)) return c;
  if (int c = order(a.userKey, b.userKey)) return c;
  const int64_t idA = a.body.userId, idB = b.body.userId;
  if (int c = order(idA, idB)) return c;
  const uint16_t typeA = a.body.userType, typeB = b.body.userType;
  return order(typeA, typeB);
}

void FillRegistration(RegisteredUserRecord& r, const protocol::UserRegistrationBody& body,
                      const protocol::UserRegistrationStamp& stamp, std::string_view hostText,
                      const protocol::RegistrationUserIdParts* keys) {
  r.body = body;
  r.stamp = stamp;
  protocol::SetFixedText(r.hostText, hostText);
  r.inUse = 1;
  // Without `keys`, the id 4000010012007005 splits into branch key 12 and user key 7.
  const protocol::RegistrationUserIdParts parts = keys ? *keys : protocol::SplitRegistrationUserId(body.userId);
  r.branchKey = parts.kdpGaqId;
  r.userKey = parts.userId;
}

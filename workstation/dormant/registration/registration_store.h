// The downloaded-records store of the registration window: records kept by
// index (the list items carry it), a count that is a high-water mark, room
// grown by 50 records, freed records taken again before the count grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/user_registration.h"

struct RegisteredUserRecord {
  protocol::UserRegistrationBody body{};
  protocol::UserRegistrationStamp stamp{};
  char hostText[40] = {};  // the last accepted request's text (empty when downloaded)
  uint16_t inUse = 0;
  int32_t branchKey = 0;   // KDP/GAQ id: the first sort key
  int32_t userKey = 0;     // user id: the second
};

inline constexpr size_t kRegistrationStoreStep = 50;

struct RegistrationStore {
  std::vector<RegisteredUserRecord> records;  // the room; `count` of them used so far
  size_t count = 0;
  size_t freed = 0;  // records freed below the count: none, and an addition takes the count without a search
};

// Room for the first 50 records, all cleared; false when it cannot be had.
bool AllocRegistrationStore(RegistrationStore& store);
// 50 records more; false when they cannot be had (the records so far stay).
bool GrowRegistrationStore(RegistrationStore& store);
// The first free record below the count, or -1.
int FindFreeRegistrationSlot(const RegistrationStore& store);
// Where a new record goes: a free one below the count, else the count (which
// grows, with the room when full); -1 when the room cannot grow.
int TakeRegistrationSlot(RegistrationStore& store);
// The record freed (taken again by the next addition).
void FreeRegistration(RegistrationStore& store, size_t index);
// Every record cleared, the count 0.
void ClearRegistrationStore(RegistrationStore& store);
RegisteredUserRecord* RegistrationAt(RegistrationStore& store, size_t index);

// The list order: KDP/GAQ id, user id, the whole id, the user type; <0, 0, >0.
int CompareRegistrations(const RegisteredUserRecord& a, const RegisteredUserRecord& b);

// Fills a record in use from a body, its stamp and text; the sort keys from the
// body's id (`keys` given: from them, as the form and batch records do).
void FillRegistration(RegisteredUserRecord& r, const protocol::UserRegistrationBody& body,
                      const protocol::UserRegistrationStamp& stamp, std::string_view hostText,
                      const protocol::RegistrationUserIdParts* keys = nullptr);

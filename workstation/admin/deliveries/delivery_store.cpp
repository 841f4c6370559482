/*
 * Turns typed query fields into a request and host pages into records, with no knowledge of the
 * window. AllocDeliveryStore starts a store empty, ReadDeliveryPage decodes a page, and
 * AddDelivery appends records, calling ExpandDeliveryStore when `room` is used up. `room` is the
 * reserved space and is raised only after the reservation succeeds.
 */
#include "workstation/admin/deliveries/delivery_store.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "protocol/byte_reader.h"

namespace {

// Signs and tabs are refused too, so Number cannot yield a negative value.
bool DigitsAndBlanks(std::string_view text) {
  for (char c : text)
    if ((c < '0' || c > '9') && c != ' ') return false;
  return true;
}

// The number of a text of digits and blanks (blanks ignored; empty: 0).
long long Number(std::string_view text) {
  // Blanks between digits vanish as well: "1 2" reads as 12.
  long long value = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  return value;
}

template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

bool AllocDeliveryStore(DeliveryStore& store) {
  store.records.clear();
  store.room = 0;
  try {
    std::vector<DeliveryRecord> fresh;
    fresh.reserve(kDeliveryStoreBlock);
    // Swapping, unlike clear alone, also frees the space a large earlier download had reserved.
    // The growth limit is left as it was.
    store.records.swap(fresh);
  } catch (const std::bad_alloc&) {
    return false;
  }
  store.room = kDeliveryStoreBlock;
  return true;
}

bool ExpandDeliveryStore(DeliveryStore& store) {
  // Grows by whole blocks only: with a limit of 250, the store stops at 200. On failure, room and
  // records are unchanged.
  if (store.room + kDeliveryStoreBlock > store.growthLimit) return false;
  try {
    store.records.reserve(store.room + kDeliveryStoreBlock);
  } catch (const std::bad_alloc&) {
    return false;
  }
  store.room += kDeliveryStoreBlock;
  return true;
}

bool AddDelivery(DeliveryStore& store, const DeliveryRecord& record) {
  if (store.records.size() >= store.room && !ExpandDeliveryStore(store)) return false;
  store.records.push_back(record);
  return true;
}

DeliveryQueryCheck CheckDeliveryQuery(std::string_view settlement, std::string_view scrip) {
  DeliveryQueryCheck check;
  settlement = settlement.substr(0, 9);
  scrip = scrip.substr(0, 9);
  if (!DigitsAndBlanks(settlement)) {
    check.text = "Invalid Settlement No";
    check.field = kDeliverySettlementEdit;
    return check;
  }
  if (!DigitsAndBlanks(scrip)) {
    check.text = "Invalid Scrip No";
    check.field = kDeliveryScripEdit;
    return check;
  }
  const long long settlementNumber = Number(settlement);
  // The request carries the settlement in 16 bits: a larger number names none.
  if (settlementNumber > INT16_MAX) {
    check.text = "Invalid Settlement No";
    check.field = kDeliverySettlementEdit;
    return check;
  }
  check.ok = true;
  check.settlementNumber = int16_t(settlementNumber);
  // At most 9 digits remain after the cut, so 999999999 is the largest value and fits 32 bits.
  check.scripCode = int32_t(Number(scrip));
  return check;
}

protocol::ClearingHouseViewRequest MakeDeliveryQuery(uint16_t subTraderId, int32_t scripCode, int16_t settlementNumber) {
  protocol::ClearingHouseViewRequest r{};
  r.code = protocol::code::kClearingHouseViewDownloadRecord;
  r.subTraderId = subTraderId;
  r.scripCode = scripCode;
  r.settlementNumber = settlementNumber;
  return r;
}

std::optional<std::vector<DeliveryRecord>> ReadDeliveryPage(const uint8_t* page, size_t length, std::string& error) {
  if (!page || length < protocol::kClearingHouseViewEntriesAt) {
    error = "deliveries page of " + std::to_string(length) + " bytes: too short";
    return std::nullopt;
  }
  const int32_t count = int32_t(protocol::LoadLe32(page + 4));
  // Counts whole entries in the received bytes: (796 - 12) / 56 = 14 for a full page.
  const size_t room = (length - protocol::kClearingHouseViewEntriesAt) / sizeof(protocol::ClearingHouseViewEntry);
  // The negative test comes first, as a cast to size_t would turn -1 into a huge number.
  if (count < 0 || size_t(count) > protocol::kClearingHouseViewEntriesPerPage || size_t(count) > room) {
    error = "deliveries page with " + std::to_string(count) + " entries in " + std::to_string(length) + " bytes";
    return std::nullopt;
  }
  std::vector<DeliveryRecord> records;
  for (int32_t i = 0; i < count; ++i) {
    protocol::ClearingHouseViewEntry e;
    // Copied out because the page pointer carries no alignment guarantee.
    std::memcpy(&e, page + protocol::kClearingHouseViewEntriesAt + size_t(i) * sizeof e, sizeof e);
    DeliveryRecord r;
    r.scripCode = e.scripCode;
    r.quantity = e.quantity;
    r.extraNumber1 = e.extraNumber1;
    r.extraNumber2 = e.extraNumber2;
    r.settlementNumber = e.settlementNumber;
    // One byte less than the field, so the zero it was initialised with still ends the text.
    std::memcpy(r.time, e.time, sizeof r.time - 1);
    std::memcpy(r.clientId, e.clientId, sizeof r.clientId - 1);
    records.push_back(r);
  }
  return records;
}

int CompareDeliveries(const DeliveryRecord& a, const DeliveryRecord& b) {
  // Compares instead of subtracting, which could overflow for distant scrip codes.
  if (a.settlementNumber != b.settlementNumber) return a.settlementNumber < b.settlementNumber ? -1 : 1;
  if (a.scripCode != b.scripCode) return a.scripCode < b.scripCode ? -1 : 1;
  return 0;
}

std::string DeliverySaveLine(const DeliveryRecord& r) {
  // The longest line is 6 + 3 * 11 + 12 + 20 characters plus 7 for bars and line end, 78 in all,
  // so nothing is cut.
  char line[128];
  std::snprintf(line, sizeof line, "%d|%ld|%ld|%ld|%s|%s|\n", int(r.settlementNumber), long(r.scripCode),
                long(r.quantity), long(r.extraNumber2), Text(r.clientId).c_str(), Text(r.time).c_str());
  return line;
}

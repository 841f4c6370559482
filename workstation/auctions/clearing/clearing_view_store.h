// "CH  View"'s store of the SD/EP trades the host sends for a settlement and
// a scrip: grown by 100 records at a time, the counters of a download, the
// page and end checks, and the save file's line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/clearing_house.h"
#include "protocol/clearing_house_view.h"

inline constexpr size_t kChViewStep = 100;

struct ChViewRecord {
  int32_t scripCode = 0;
  int32_t transactionId = 0;
  int32_t memberId = 0;
  int32_t receivedQuantity = 0;
  int16_t settlementNumber = 0;
  char time[20] = {};      // as the host sent it, terminated
  char clientId[12] = {};  // terminated
};

struct ChViewStore {
  std::vector<ChViewRecord> records;  // records.size() is the room; `stored` of them in use
  size_t stored = 0;
  int growths = 0;
  int64_t announced = 0;   // trades the pages announced so far
  bool downloadFailed = false;
  size_t growthLimit = SIZE_MAX;  // the room the store may reach (smaller in tests)
};

// Frees the store and resets every counter and the failed flag.
void ResetChViewStore(ChViewStore& store);
// Room for 100 records more (zero-filled); false when it cannot grow.
bool ExpandCHViewBook(ChViewStore& store);

enum class ChViewPageResult { Stored, Empty, GrowthFailed, Malformed };
// One download page: its count must lie within 14 and within the bytes
// received; its trades appended, the store grown as needed.
ChViewPageResult StoreChViewTrades(ChViewStore& store, const uint8_t* page, size_t length);

// "%d|%d|%d|%d|%s|%d|%s|" and a line end: member, settlement, scrip,
// quantity, client id, transaction id, time.
std::string ChViewSaveLine(const ChViewRecord& record);

protocol::ClearingHouseViewRequest MakeChViewRequest(uint16_t subTraderId, int32_t scripCode, int16_t settlementNumber);

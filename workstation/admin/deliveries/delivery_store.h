// The deliveries view's records ("SDMemTrades Data"): the member's delivery
// rows of a settlement and a scrip as the host's 50001 pages bring them, the
// query's checks and request, the order of "S&ort by Sett No" and the lines
// of the '|' save file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/clearing_house_view.h"

inline constexpr size_t kDeliveryStoreBlock = 100;  // records the store grows by

struct DeliveryRecord {
  int32_t scripCode = 0;
  int32_t quantity = 0;
  int32_t extraNumber2 = 0;  // saved, not shown
  int32_t extraNumber1 = 0;  // kept only
  int16_t settlementNumber = 0;
  char time[20] = {};        // as received, terminated
  char clientId[12] = {};    // terminated
};

// The store: grown by 100 records whenever the count passes its room.
struct DeliveryStore {
  std::vector<DeliveryRecord> records;
  size_t room = 0;
  size_t growthLimit = SIZE_MAX;  // records the store may reach (smaller in tests)
};
// Room for 100 records afresh, none held; false when none could be had.
bool AllocDeliveryStore(DeliveryStore& store);
// Room for 100 records more; false when the store cannot grow.
bool ExpandDeliveryStore(DeliveryStore& store);
// One more record, the store grown first when full; false (nothing stored) when it cannot grow.
bool AddDelivery(DeliveryStore& store, const DeliveryRecord& record);

struct DeliveryQueryCheck {
  bool ok = false;
  std::string_view text;  // "Invalid Settlement No" / "Invalid Scrip No"
  int field = 0;          // the edit to focus
  int16_t settlementNumber = 0;
  int32_t scripCode = 0;
};
inline constexpr int kDeliverySettlementEdit = 2244;
inline constexpr int kDeliveryScripEdit = 2245;
// Digits and blanks only (empty passes, as 0); at most 9 characters each.
DeliveryQueryCheck CheckDeliveryQuery(std::string_view settlement, std::string_view scrip);

protocol::ClearingHouseViewRequest MakeDeliveryQuery(uint16_t subTraderId, int32_t scripCode, int16_t settlementNumber);

// The entries of a data page (the count within 14 and the received length); none when it does not read.
std::optional<std::vector<DeliveryRecord>> ReadDeliveryPage(const uint8_t* page, size_t length, std::string& error);

// By settlement number, then scrip code, both ascending: -1, 0, 1.
int CompareDeliveries(const DeliveryRecord& a, const DeliveryRecord& b);

// "%d|%ld|%ld|%ld|%s|%s|" and a line end: settlement, scrip code, quantity,
// extra number 2, client id, time.
std::string DeliverySaveLine(const DeliveryRecord& record);

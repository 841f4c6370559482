// The stop-loss table: every StopLossRecord the workstation knows of, in one
// growable block addressed by record index. It starts with 1000 records and
// grows by 1000; record indexes travel in 16 bits (request slot words), so it
// never holds more than 65,536 records.
//
// Replies, notices and download entries find their record by (scrip code,
// order id). The table keeps an index of that key beside the records; every
// writer of a record's scrip code or order id goes through SetStopLossKey (or
// RekeyStopLossRecord after copying a whole record), and FindStopLossRecord
// answers as a scan of the whole table would: the lowest matching index.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "common/named_hook.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_record.h"

inline constexpr int32_t kStopLossTableStep = 1000;
inline constexpr int32_t kStopLossTableMost = 65536;

struct StopLossTableHooks {
  // The failure boxes ("Error", stop icon).
  NamedHook<void(std::string_view text)> errorBox{"StopLossTableHooks::errorBox"};
  // The order-entry "Market Protection" setting in hundredths of a percent (-100 none).
  NamedHook<int16_t()> marketProtectionSetting{"StopLossTableHooks::marketProtectionSetting"};
};

struct StopLossTableState {
  std::vector<StopLossRecord> records;  // g_pStopLossOrders
  int32_t highIndex = -1;               // g_nStopLossHighIndex: the last record's index
  int32_t current = 0;                  // g_nStopLossCurrent: the record the next new order takes
  bool allocated = false;
  StopLossTableHooks hooks;
  // (scrip code, order id) -> the indexes holding it; keyOf[i] is what records[i] is filed under.
  std::map<std::pair<int32_t, int64_t>, std::set<int32_t>> byKey;
  std::vector<std::pair<int32_t, int64_t>> keyOf;
};

StopLossTableState& StopLossTable();
void ResetStopLossTable();

// 1 with 1000 zeroed records; 0 after "Stop Loss Orders Data : Memory Allocation Failure".
int AllocStopLossTable();
// Initialises the 1000 records from `start` (those the table holds), makes
// `start` current and returns start + 999.
int InitStopLossRecords(int32_t start);
// 1 with 1000 more records, the first of them current; 0 after "Stop Loss
// Orders Data : Memory Expansion Failure" (or the full-table refusal), the
// table unchanged.
int ExpandStopLossTable();
// The current record when free, else the lowest free index, else -1.
int NextFreeStopLossRecord();
// A new record for a new order or a download entry: the current record is
// the free one, the table grown when none is free. -1 when it cannot grow.
int TakeStopLossRecord();
// The lowest index whose scrip code and order id are these, whatever its state; -1 when none.
int FindStopLossRecord(int32_t scripCode, int64_t orderId);
// Frees record `index`; its scrip master index, location id and reply text stay.
void ClearStopLossRecord(int32_t index);
// Record `index`, or null outside the table.
StopLossRecord* StopLossAt(int32_t index);

// Writes the record's key and files it under it.
void SetStopLossKey(int32_t index, int32_t scripCode, int64_t orderId);
// Files record `index` under the key it now holds (after a whole record was copied in).
void RekeyStopLossRecord(int32_t index);

// The day's broker query: the trades of the member's broker as the host
// sends them in pages of ten (1096), kept in arrival order in blocks of 2000
// rows (a growth never moves a row), and written at the end of the download
// into the day's broker query file ("\BR%02d%02d%02d.BIN" of the export
// folder): the export header 'V' 'B' and one 160-byte record per row.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/block_store.h"
#include "protocol/back_office_reports.h"
#include "protocol/export_file_header.h"

struct BrokerQueryRow {
  int32_t word0 = 0;
  int32_t traderId = 0;
  char scripId[40] = {};  // the scrip master's id, or 31 '*' when the code is not in it
  int32_t rate = 0;
  int32_t quantity = 0;
  int32_t word12 = 0, word24 = 0, word28 = 0;
  char time[9] = {};   // "%02hd:%02hd:%02hd"
  char date[11] = {};  // "%04hd/%02d/%02hd"
  char text52[20] = {};
  char clientId[12] = {};
  char side = ' ';
  uint16_t clientType = 0;
  int64_t orderNumber = 0;
  char orderSuffix = 0;
};

inline constexpr int32_t kBrokerQueryBlockRows = 2000;

struct BrokerQueryStore {
  FixedBlockStore<BrokerQueryRow, kBrokerQueryBlockRows, 512> rows;
  int32_t rowCount = 0;
  bool held = false;
  bool growthFailed = false;  // no further row may be stored
  int32_t rowLimit = kBrokerQueryBlockRows * 512;
};

inline constexpr std::string_view kBrokerQueryAllocFailure = "Broker Trader Data : Memory Allocation Failure";
inline constexpr std::string_view kBrokerQueryGrowFailure = "Broker Query Data : Memory Expansion Failure";

// The 2000-row store, emptied; false when it cannot be had.
bool AllocBrokerQueryStore(BrokerQueryStore& store);
// Empties the 2000 rows of the block from `first` (side blank): the index of the block's last row.
int32_t InitBrokerQueryRows(BrokerQueryStore& store, int32_t first);
// 2000 rows more, emptied; false (and no row stored from then on) when they cannot be had.
bool GrowBrokerQueryStore(BrokerQueryStore& store);
void FreeBrokerQueryStore(BrokerQueryStore& store);

// The scrip master, as the page and the file read it.
struct BrokerQueryLookups {
  std::function<std::optional<std::string>(int32_t code)> scripIdOfCode;
  struct Scrip {
    int32_t code = 0;
    std::string isin, group;
  };
  std::function<std::optional<Scrip>(std::string_view scripId)> scripOfId;
  std::function<std::string(uint16_t clientType)> clientTypeName;
};

// Stores the entries of one page (`length` bytes received; at most ten and
// what arrived). Each stored row's index is handed to `listed` (the list
// puts it at its top). `growFailure` is set when the store could not grow.
// The rows stored.
int32_t AddBrokerQueryPage(BrokerQueryStore& store, const uint8_t* page, size_t length,
                           const BrokerQueryLookups& lookups, const std::function<void(int32_t row)>& listed,
                           bool* growFailure = nullptr);

// The 160-byte record of a row.
protocol::BrokerQueryFileRecord BrokerQueryRecordOf(const BrokerQueryRow& row, const BrokerQueryLookups& lookups,
                                                    uint16_t settlementNumber, int32_t financialYear);

struct BrokerQueryFileHeaderValues {
  int32_t memberId = 0, traderId = 0;
  int day = 0, month = 0, century = 0, year = 0, hour = 0, minute = 0, second = 0;
  uint16_t settlementNumber = 0;
  int32_t financialYear = 0;
};
// 0 written or nothing to write, 1 the file could not be made ("Error opening BrkQry file").
int SaveBrokerQueryFile(const BrokerQueryStore& store, const std::string& path, const BrokerQueryLookups& lookups,
                        const BrokerQueryFileHeaderValues& header);

// The list's texts of a row: side, quantity, rate, trader, order id, time.
std::string BrokerQueryRateText(int32_t rate);

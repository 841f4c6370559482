// The admin trade save file of the view's system menu ("S&ave Equity
// Trades" 2425, "Save &Derivative Trades" 2965): an export header of type
// 'V', kind 'A', then one 176-byte record per trade of the segment, by trade
// time, scrip code, trade id, buy before sell; trades of scrips not in the
// master are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "workstation/admin/trades/admin_trade_csv.h"
#include "workstation/trades/files/trade_file_records.h"

#pragma pack(push, 1)
struct AdminTradeSaveRecord {
  int32_t memberId;
  int32_t traderId;
  int32_t scripCode;        // 999999 for a DMA trade
  char scripId[12];         // at most 11 characters; "DMA" and eight blanks for a DMA trade
  int32_t tradeId;
  int32_t rate;             // hundredths
  int32_t quantity;
  int32_t pendingQuantity;  // 0 when none
  int32_t reserved40;
  char time[9];             // "HH:MM:SS"
  uint8_t reserved53[6];
  char date[11];            // "YYYY-MM-DD"
  uint8_t reserved70[4];
  char orderTimeStamp[20];
  char clientId[12];
  char side;
  char transactionType;
  int64_t orderId;
  char clientTypeName[10];
  char isin[14];
  int32_t settlementNumber;
  int32_t settlementSecond;  // the number after '/' of the day's settlement
  char group[20];
  int64_t locationId;
};
#pragma pack(pop)
static_assert(sizeof(AdminTradeSaveRecord) == 176);
static_assert(offsetof(AdminTradeSaveRecord, time) == 44);
static_assert(offsetof(AdminTradeSaveRecord, date) == 59);
static_assert(offsetof(AdminTradeSaveRecord, orderTimeStamp) == 74);
static_assert(offsetof(AdminTradeSaveRecord, side) == 106);
static_assert(offsetof(AdminTradeSaveRecord, orderId) == 108);
static_assert(offsetof(AdminTradeSaveRecord, isin) == 126);
static_assert(offsetof(AdminTradeSaveRecord, group) == 148);
static_assert(offsetof(AdminTradeSaveRecord, locationId) == 168);

// Trade time, then scrip code, trade id, buy before sell.
int CompareAdminTradeFull(const AdminTradeRecord& a, const AdminTradeRecord& b);

struct AdminTradeSaveSource {
  TradeFileSession session;  // member, logged-in trader, date and time of the header
  int32_t settlementSecond = 0;
  std::function<bool(int32_t scripCode, AdminTradeScripFacts& facts)> scrip;
};

// The file's bytes for the equity trades ('E' scrips) or the others. `saved`: the records written.
std::string AdminTradeSaveBytes(std::span<const AdminTradeRecord> trades, bool equity,
                                const AdminTradeSaveSource& source, size_t* saved = nullptr);

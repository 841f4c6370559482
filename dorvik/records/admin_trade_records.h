// The administrator's files dorvik32 converts: the admin trade files ("...ADM",
// kind 'A') in their three layouts (the old 144-byte one of type 'N', the
// 168-byte one of files dated before 24 July 2010, kdp's 176-byte one) and the
// pending-order deletion logs ("Adel...adl", kind 'J', 142-byte entries).
// Little-endian, packed; read only by copying a whole record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvik {

#pragma pack(push, 1)
// The fields every admin trade layout begins with, 74 bytes.
struct AdminTradeRecordStart {
  int32_t memberId;
  int32_t traderId;
  int32_t scripCode;
  char scripId[12];
  int32_t tradeId;
  int32_t rate;  // paise
  int32_t quantity;
  int32_t counterBrokerId;
  int32_t counterTraderId;
  char tradeTime[9];  // cut after 8 characters
  uint8_t reserved53[6];
  char tradeDate[11];  // cut after 10 characters
  uint8_t reserved70[4];
};

// The old layout of type 'N', 144 bytes.
struct AdminTradeFileRecordOld {
  AdminTradeRecordStart start;
  char clientId[12];
  char side;
  char orderType;
  int64_t orderNumber;
  char instId[10];
  char scripText[14];
  int32_t value120;  // written last by the "Normal Format" line
  uint8_t reserved124[20];
};

// kdp's layout, 176 bytes; files dated before 24 July 2010 end at +168.
struct AdminTradeFileRecord {
  AdminTradeRecordStart start;
  char orderTimeStamp[20];
  char clientId[12];
  char side;
  char orderType;
  int64_t orderNumber;
  char instId[10];  // the client type name
  char scripText[14];
  int32_t settlementType;
  int32_t settlementNumber;
  char scripGroup[20];
  int64_t adminRowValue;  // 176-byte layout only
};

// One entry of the pending-order deletion log, 142 bytes.
struct AdminDeletionLogEntry {
  int32_t scripCode;
  int32_t orderValues[4];  // written out in this order
  uint8_t reserved20[4];
  int64_t orderNumber;
  int16_t retention;
  int16_t clientType;
  char orderType;
  char side;
  uint8_t hour, minute, second;
  uint8_t day, month, year;
  uint16_t deletionCode;
  char clientId[12];
  char scripId[12];
  char text[40];
  int32_t rowValue110;
  uint8_t reserved114[20];
  int64_t rowValue134;
};
#pragma pack(pop)

static_assert(sizeof(AdminTradeRecordStart) == 74);
static_assert(offsetof(AdminTradeRecordStart, tradeTime) == 44);
static_assert(offsetof(AdminTradeRecordStart, tradeDate) == 59);
static_assert(sizeof(AdminTradeFileRecordOld) == 144);
static_assert(offsetof(AdminTradeFileRecordOld, clientId) == 74);
static_assert(offsetof(AdminTradeFileRecordOld, orderNumber) == 88);
static_assert(offsetof(AdminTradeFileRecordOld, instId) == 96);
static_assert(offsetof(AdminTradeFileRecordOld, scripText) == 106);
static_assert(offsetof(AdminTradeFileRecordOld, value120) == 120);
static_assert(sizeof(AdminTradeFileRecord) == 176);
static_assert(offsetof(AdminTradeFileRecord, clientId) == 94);
static_assert(offsetof(AdminTradeFileRecord, side) == 106);
static_assert(offsetof(AdminTradeFileRecord, orderNumber) == 108);
static_assert(offsetof(AdminTradeFileRecord, instId) == 116);
static_assert(offsetof(AdminTradeFileRecord, scripText) == 126);
static_assert(offsetof(AdminTradeFileRecord, settlementType) == 140);
static_assert(offsetof(AdminTradeFileRecord, scripGroup) == 148);
static_assert(offsetof(AdminTradeFileRecord, adminRowValue) == 168);
static_assert(sizeof(AdminDeletionLogEntry) == 142);
static_assert(offsetof(AdminDeletionLogEntry, orderNumber) == 24);
static_assert(offsetof(AdminDeletionLogEntry, retention) == 32);
static_assert(offsetof(AdminDeletionLogEntry, orderType) == 36);
static_assert(offsetof(AdminDeletionLogEntry, hour) == 38);
static_assert(offsetof(AdminDeletionLogEntry, clientId) == 46);
static_assert(offsetof(AdminDeletionLogEntry, scripId) == 58);
static_assert(offsetof(AdminDeletionLogEntry, text) == 70);
static_assert(offsetof(AdminDeletionLogEntry, rowValue110) == 110);
static_assert(offsetof(AdminDeletionLogEntry, rowValue134) == 134);

inline constexpr int kAdminTradeOldRecordSize = 144;
inline constexpr int kAdminTrade168RecordSize = 168;
inline constexpr int kAdminTradeRecordSize = static_cast<int>(sizeof(AdminTradeFileRecord));
inline constexpr int kAdminDeletionLogEntrySize = static_cast<int>(sizeof(AdminDeletionLogEntry));

}  // namespace dorvik

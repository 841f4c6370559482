// The trade and broker query files dorvik32 reads: an ExportFileHeader, then
// fixed records whose size the header's file type and the lending flag pick.
// kdp's layouts (144-byte trades, 160-byte broker query) are protocol/'s;
// the older 132-byte layouts and the lending scheme's 142-byte layouts are
// dorvik's own. Every reader is bounded: a text ends at its first NUL or at
// its field's width, and a record is decoded only from a whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/export_file_header.h"

namespace dorvik {

#pragma pack(push, 1)
// Older trade files of type 'N', 132 bytes.
struct TradeFileRecordN {
  int32_t scripCode;
  char scripId[12];
  int32_t tradeId;
  int32_t rate;  // paise
  int32_t quantity;
  int32_t counterBrokerId;
  int32_t counterTraderId;
  char tradeTime[15];
  char tradeDate[15];
  char clientId[12];
  char side;
  char orderType;
  int64_t orderNumber;
  char instId[10];
  char text98[34];
};

// The lending scheme's trade files of type 'B', 142 bytes.
struct TradeFileRecordB {
  int32_t scripCode;
  char scripId[12];
  int8_t lendingDays;
  uint8_t unused17;
  int32_t tradeId;
  int32_t rate;  // ten-thousandths of a rupee
  int32_t quantity;
  int32_t counterBrokerId;
  int32_t counterTraderId;
  char tradeTime[15];
  char tradeDate[15];
  char clientId[12];
  char side;       // 'S', 'T' lend; 'M', 'V' borrow
  char orderType;
  int32_t orderNumber;
  char settlementFyear[56];
};

// Older broker query files of type 'N', 132 bytes.
struct BrokerQueryRecordN {
  int32_t entryWord0;
  int32_t traderId;
  int32_t scripCode;
  char scripId[12];
  int32_t rate;
  int32_t quantity;
  uint8_t unused32[8];
  char tradeTime[9];
  char tradeDate[11];
  char clientId[12];
  int64_t orderNumber;
  char orderType;
  char side;
  int32_t tradeId;
  char instId[11];
  char text97[35];
};

// The lending scheme's broker query files of type 'B', 142 bytes.
struct BrokerQueryRecordB {
  int32_t entryWord0;
  int32_t traderId;
  int32_t scripCode;
  char scripId[12];
  int32_t rate;  // ten-thousandths of a rupee
  int32_t quantity;
  int32_t counterBrokerId;
  int32_t counterTraderId;
  char tradeTime[9];
  char tradeDate[11];
  char clientId[12];
  char side;
  uint8_t unused73;
  int32_t tradeId;
  int8_t lendingDays;
  char settlementFyear[63];
};
#pragma pack(pop)

static_assert(sizeof(TradeFileRecordN) == 132);
static_assert(offsetof(TradeFileRecordN, tradeTime) == 36);
static_assert(offsetof(TradeFileRecordN, clientId) == 66);
static_assert(offsetof(TradeFileRecordN, side) == 78);
static_assert(offsetof(TradeFileRecordN, orderType) == 79);
static_assert(offsetof(TradeFileRecordN, orderNumber) == 80);
static_assert(offsetof(TradeFileRecordN, instId) == 88);
static_assert(sizeof(TradeFileRecordB) == 142);
static_assert(offsetof(TradeFileRecordB, lendingDays) == 16);
static_assert(offsetof(TradeFileRecordB, tradeId) == 18);
static_assert(offsetof(TradeFileRecordB, tradeTime) == 38);
static_assert(offsetof(TradeFileRecordB, tradeDate) == 53);
static_assert(offsetof(TradeFileRecordB, clientId) == 68);
static_assert(offsetof(TradeFileRecordB, side) == 80);
static_assert(offsetof(TradeFileRecordB, orderNumber) == 82);
static_assert(offsetof(TradeFileRecordB, settlementFyear) == 86);
static_assert(sizeof(BrokerQueryRecordN) == 132);
static_assert(offsetof(BrokerQueryRecordN, tradeTime) == 40);
static_assert(offsetof(BrokerQueryRecordN, clientId) == 60);
static_assert(offsetof(BrokerQueryRecordN, orderNumber) == 72);
static_assert(offsetof(BrokerQueryRecordN, orderType) == 80);
static_assert(offsetof(BrokerQueryRecordN, tradeId) == 82);
static_assert(offsetof(BrokerQueryRecordN, instId) == 86);
static_assert(sizeof(BrokerQueryRecordB) == 142);
static_assert(offsetof(BrokerQueryRecordB, counterBrokerId) == 32);
static_assert(offsetof(BrokerQueryRecordB, tradeTime) == 40);
static_assert(offsetof(BrokerQueryRecordB, clientId) == 60);
static_assert(offsetof(BrokerQueryRecordB, side) == 72);
static_assert(offsetof(BrokerQueryRecordB, tradeId) == 74);
static_assert(offsetof(BrokerQueryRecordB, lendingDays) == 78);
static_assert(offsetof(BrokerQueryRecordB, settlementFyear) == 79);

// The current layouts are kdp's own.
using TradeFileRecordV = protocol::TradeFile;               // 144 bytes
using BrokerQueryRecordV = protocol::BrokerQueryFileRecord;  // 160 bytes

inline constexpr size_t kExportHeaderSize = sizeof(protocol::ExportFileHeader);

// A text field as the reports see it: up to its first NUL or its width.
std::string BoundedText(const char* field, size_t width);
template <size_t N>
std::string BoundedText(const char (&field)[N]) {
  return BoundedText(field, N);
}

// The record size of a trade file: 'N' 132 (144 in a lending-scheme file),
// 'V' 144, 'B' 142; 0 for any other type.
int TradeRecordSize(char fileType, bool lendingFile);
// The record size of a broker query file: 'V' 160, 'N' 132 (160 in a
// lending-scheme file), 'B' 142; 0 for any other type.
int BrokerQueryRecordSize(char fileType, bool lendingFile);

// The order types of kdp's odd-lot trades: 'O', 'D' and 'X'.
bool IsOddLotKind(char orderType);

// One trade of any layout, as the trades reports use it.
struct Trade {
  int32_t scripCode = 0;
  std::string scripId;
  int64_t tradeId = 0;  // kdp writes it unsigned
  int32_t rate = 0;
  int32_t quantity = 0;
  int32_t counterBrokerId = 0;
  int32_t counterTraderId = 0;
  std::string tradeTime;
  std::string tradeDate;
  std::string orderTimeStamp;  // 144-byte records only
  std::string clientId;
  char side = 0;
  char orderType = 0;
  int64_t orderNumber = 0;
  std::string instId;  // "CLIENT_SD" already "CL_SD"
  std::string scripGroup;
  uint32_t settlementType = 0;
  int32_t settlementNumber = 0;
  int8_t lendingDays = 0;
  std::string settlementFyear;
};

// Decodes one record of `recordSize` (132, 144 or 142) bytes; in a
// lending-scheme file a 144-byte record's side 'L' becomes 'S'.
Trade DecodeTrade(std::span<const uint8_t> record, int recordSize, bool lendingFile);

// The order time the reports print: characters 11 to 18 of the time stamp.
std::string OrderTimeText(std::string_view orderTimeStamp);

// The "TrnId" of 132- and 144-byte records: for 'O' and the other group
// ((orderNumber mod 10^9) x 1000 + trader), for the L group
// (((orderNumber - member x 10^14) mod 10^9) x 1000 + trader); 64-bit
// arithmetic that wraps as two's complement, remainders signed as the
// dividend.
bool IsOtherOrderGroup(char orderType, int recordSize);
int64_t ReducedOrderNumber(const Trade& trade, int32_t memberId, int32_t traderId, int recordSize);
// The "TrnId" of 142-byte records, 32-bit: the L group
// ((orderNumber - member x 100000) mod 10000), the others unchanged.
bool IsOtherLendingOrderGroup(char orderType);
int32_t ReducedLendingOrderNumber(const Trade& trade, int32_t memberId);

// One broker query entry of any layout.
struct BrokerQueryEntry {
  int32_t traderId = 0;
  int32_t scripCode = 0;
  std::string scripId;
  int32_t rate = 0;
  int32_t quantity = 0;
  int32_t counterBrokerId = 0;
  int32_t counterTraderId = 0;
  std::string tradeTime;
  std::string tradeDate;
  std::string orderTimeStamp;
  std::string clientId;
  int64_t orderNumber = 0;
  char orderType = 0;
  char side = 0;
  int64_t tradeId = 0;
  std::string instId;
  std::string scripGroup;
  uint32_t settlementType = 0;
  int32_t settlementNumber = 0;
  int8_t lendingDays = 0;
  std::string settlementFyear;
  int32_t entryWord0 = 0;  // the record's first word (132 and 142 bytes)
};

BrokerQueryEntry DecodeBrokerQuery(std::span<const uint8_t> record, int recordSize);

// The "TrnId" of a broker query entry of a 132- or 160-byte list, in 64-bit
// arithmetic that wraps as two's complement: the listed order types ('L',
// 'H', 'M', 'T', 'Q', 'P', 'B', 'K'; 'G' and 'C' too in the 160-byte list)
// print the order number itself in a current 160-byte file, else the last
// nine digits of (order number - member x 10^14) followed by the trader's
// three; every other type order number x 1000 + trader.
bool IsListedBrokerQueryOrderType(char orderType, int recordSize);
int64_t BrokerQueryTransactionNumber(const BrokerQueryEntry& entry, int32_t memberId, int recordSize,
                                     bool currentFile);

}  // namespace dorvik

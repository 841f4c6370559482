// The 24-byte header that opens every binary export file the workstation
// writes (trade files, the order log and order file, downloaded files) and
// that the report printer checks before it reads a record. Little-endian, no
// padding; each date and time value is a byte widened to 16 bits.
//
// Beside it, the records that follow the header in the trade files and in the
// broker query and order log files downloaded for an earlier date, and the
// host's page entries those are filled from. kdp writes these files and
// dorvik32 reads them, so both include this one header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)
struct ExportFileHeader {
  uint8_t fileType;   // 'N' order files, 'V' trade files with 144-byte records
  uint8_t fileKind;   // 'O' orders, 'T' trades, 'L' consolidated orders
  int32_t memberId;
  int32_t traderId;
  uint16_t day;
  uint16_t month;
  uint16_t century;   // first two digits of the year
  uint16_t year;      // last two digits
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
};
#pragma pack(pop)

static_assert(sizeof(ExportFileHeader) == 24);
static_assert(offsetof(ExportFileHeader, fileKind) == 1);
static_assert(offsetof(ExportFileHeader, memberId) == 2);
static_assert(offsetof(ExportFileHeader, traderId) == 6);
static_assert(offsetof(ExportFileHeader, day) == 10);
static_assert(offsetof(ExportFileHeader, month) == 12);
static_assert(offsetof(ExportFileHeader, century) == 14);
static_assert(offsetof(ExportFileHeader, year) == 16);
static_assert(offsetof(ExportFileHeader, hour) == 18);
static_assert(offsetof(ExportFileHeader, minute) == 20);
static_assert(offsetof(ExportFileHeader, second) == 22);

#pragma pack(push, 1)

// One trade of the trade files and the trade saves, 144 bytes. Texts end with
// a NUL and are zero to their width.
struct TradeFile {
  int32_t scripCode;
  char scripId[12];          // the first 11 characters of the scrip master's id
  uint32_t tradeNumber;
  int32_t rate;              // hundredths of a rupee
  int32_t quantity;
  int32_t confirmationWord;  // 0 where the trade's word is -1
  int32_t secondWord;
  char tradeTime[15];        // "%02d:%02d:%02d"
  char tradeDate[15];        // "%04d/%02d/%02d"
  char orderTime[20];        // "%04d-%02d-%02d:%02d:%02d:%02d" or empty
  char clientId[12];
  char side;                 // 'B' / 'S'
  char kind;                 // the order type letter
  int64_t orderId;
  char clientTypeName[10];
  char isin[13];
  char group[5];
  uint16_t settlementNumber;
  uint8_t zero138[2];
  int32_t financialYear;
};

// One trade of a downloaded trades page, 88 bytes.
struct TradeDownloadEntry {
  int32_t scripCode;
  uint32_t tradeNumber;
  int32_t rate;
  int32_t quantity;
  int32_t confirmationWord;
  int32_t secondWord;
  uint8_t date[3];           // day, month, year since 1900
  uint8_t time[3];           // hour, minute, second
  char clientId[12];
  char kind;
  char side;
  char group[3];
  char orderTime[21];
  int64_t orderNumber;
  uint8_t unused76[8];
  uint16_t clientType;
  uint8_t unused86[2];
};

// One entry of a downloaded broker query page, 96 bytes.
struct BrokerQueryDownloadEntry {
  uint32_t firstWord;
  uint32_t secondWord;
  int32_t scripCode;
  uint32_t tradeNumber;
  int32_t rate;
  int32_t quantity;
  int32_t confirmationWord;
  int32_t secondConfirmationWord;
  uint8_t day, month, year;  // year since 1900
  uint8_t hour, minute, second;
  char clientId[12];
  char kind;
  char side;
  char group[3];
  char orderTime[21];
  int64_t orderNumber;
  uint8_t unused84[8];
  uint16_t clientType;
  uint8_t unused94[2];
};

// One record of the broker query file, 160 bytes.
struct BrokerQueryFileRecord {
  uint32_t firstWord;
  uint32_t secondWord;
  int32_t scripCode;
  char scripId[12];
  int32_t rate;
  int32_t quantity;
  int32_t confirmationWord;        // 0 where the entry's is -1
  int32_t secondConfirmationWord;  // 0 where the first is -1
  char time[9];                    // "%02hd:%02hd:%02hd"
  char date[11];                   // "%04hd/%02d/%02hd"
  char orderTime[20];
  char clientId[12];
  int64_t orderNumber;
  char kind;
  char side;
  uint32_t tradeNumber;
  char clientTypeName[11];
  char isin[15];
  char group[4];
  uint8_t zero136[16];
  uint16_t settlementNumber;
  uint16_t zero154;
  int32_t financialYear;
};

// One entry of a downloaded order log page, 108 bytes.
struct OrderLogDownloadEntry {
  uint32_t firstWord;
  uint32_t secondWord;
  int32_t scripCode;
  int32_t quantity;
  int32_t revealedQuantity;
  int32_t limitRate;
  int32_t triggerRate;
  int32_t furtherRate;
  int64_t orderNumber;
  uint16_t retention;
  uint16_t clientType;
  uint16_t eventCode;
  uint8_t unused46[2];
  char clientId[12];
  char kind;
  char side;
  uint8_t day, month, year;  // year since 1900
  uint8_t hour, minute, second;
  char hostMessage[40];
};

// One record of the downloaded order log file, 142 bytes.
struct OrderLogFileRecord {
  uint32_t firstWord;
  uint32_t secondWord;
  int32_t scripCode;
  char scripId[12];
  int32_t quantity;
  int32_t revealedQuantity;
  int32_t limitRate;
  int32_t triggerRate;
  int32_t furtherRate;
  int64_t orderNumber;
  uint16_t retention;  // 0 IOC, 1 EOSESS, 2 EOTODY, 3 EOD, 4 EOSTLM
  uint16_t clientType;
  uint16_t eventCode;
  char clientId[12];
  char kind;
  char side;
  char date[15];       // "%02hd/%02d/%04hd"
  char time[15];       // "%02hd:%02hd:%02hd"
  char hostMessage[40];
};

#pragma pack(pop)

static_assert(sizeof(TradeFile) == 144);
static_assert(offsetof(TradeFile, scripId) == 4);
static_assert(offsetof(TradeFile, tradeNumber) == 16);
static_assert(offsetof(TradeFile, confirmationWord) == 28);
static_assert(offsetof(TradeFile, secondWord) == 32);
static_assert(offsetof(TradeFile, tradeTime) == 36);
static_assert(offsetof(TradeFile, tradeDate) == 51);
static_assert(offsetof(TradeFile, orderTime) == 66);
static_assert(offsetof(TradeFile, clientId) == 86);
static_assert(offsetof(TradeFile, side) == 98);
static_assert(offsetof(TradeFile, kind) == 99);
static_assert(offsetof(TradeFile, orderId) == 100);
static_assert(offsetof(TradeFile, clientTypeName) == 108);
static_assert(offsetof(TradeFile, isin) == 118);
static_assert(offsetof(TradeFile, group) == 131);
static_assert(offsetof(TradeFile, settlementNumber) == 136);
static_assert(offsetof(TradeFile, financialYear) == 140);

static_assert(sizeof(TradeDownloadEntry) == 88);
static_assert(offsetof(TradeDownloadEntry, date) == 24);
static_assert(offsetof(TradeDownloadEntry, time) == 27);
static_assert(offsetof(TradeDownloadEntry, clientId) == 30);
static_assert(offsetof(TradeDownloadEntry, kind) == 42);
static_assert(offsetof(TradeDownloadEntry, group) == 44);
static_assert(offsetof(TradeDownloadEntry, orderTime) == 47);
static_assert(offsetof(TradeDownloadEntry, orderNumber) == 68);
static_assert(offsetof(TradeDownloadEntry, clientType) == 84);

static_assert(sizeof(BrokerQueryDownloadEntry) == 96);
static_assert(offsetof(BrokerQueryDownloadEntry, day) == 32);
static_assert(offsetof(BrokerQueryDownloadEntry, hour) == 35);
static_assert(offsetof(BrokerQueryDownloadEntry, clientId) == 38);
static_assert(offsetof(BrokerQueryDownloadEntry, kind) == 50);
static_assert(offsetof(BrokerQueryDownloadEntry, group) == 52);
static_assert(offsetof(BrokerQueryDownloadEntry, orderTime) == 55);
static_assert(offsetof(BrokerQueryDownloadEntry, orderNumber) == 76);
static_assert(offsetof(BrokerQueryDownloadEntry, clientType) == 92);

static_assert(sizeof(BrokerQueryFileRecord) == 160);
static_assert(offsetof(BrokerQueryFileRecord, scripId) == 12);
static_assert(offsetof(BrokerQueryFileRecord, time) == 40);
static_assert(offsetof(BrokerQueryFileRecord, date) == 49);
static_assert(offsetof(BrokerQueryFileRecord, orderTime) == 60);
static_assert(offsetof(BrokerQueryFileRecord, clientId) == 80);
static_assert(offsetof(BrokerQueryFileRecord, orderNumber) == 92);
static_assert(offsetof(BrokerQueryFileRecord, kind) == 100);
static_assert(offsetof(BrokerQueryFileRecord, tradeNumber) == 102);
static_assert(offsetof(BrokerQueryFileRecord, clientTypeName) == 106);
static_assert(offsetof(BrokerQueryFileRecord, isin) == 117);
static_assert(offsetof(BrokerQueryFileRecord, group) == 132);
static_assert(offsetof(BrokerQueryFileRecord, settlementNumber) == 152);
static_assert(offsetof(BrokerQueryFileRecord, financialYear) == 156);

static_assert(sizeof(OrderLogDownloadEntry) == 108);
static_assert(offsetof(OrderLogDownloadEntry, orderNumber) == 32);
static_assert(offsetof(OrderLogDownloadEntry, retention) == 40);
static_assert(offsetof(OrderLogDownloadEntry, clientId) == 48);
static_assert(offsetof(OrderLogDownloadEntry, kind) == 60);
static_assert(offsetof(OrderLogDownloadEntry, day) == 62);
static_assert(offsetof(OrderLogDownloadEntry, hour) == 65);
static_assert(offsetof(OrderLogDownloadEntry, hostMessage) == 68);

static_assert(sizeof(OrderLogFileRecord) == 142);
static_assert(offsetof(OrderLogFileRecord, scripId) == 12);
static_assert(offsetof(OrderLogFileRecord, orderNumber) == 44);
static_assert(offsetof(OrderLogFileRecord, retention) == 52);
static_assert(offsetof(OrderLogFileRecord, clientId) == 58);
static_assert(offsetof(OrderLogFileRecord, kind) == 70);
static_assert(offsetof(OrderLogFileRecord, date) == 72);
static_assert(offsetof(OrderLogFileRecord, time) == 87);
static_assert(offsetof(OrderLogFileRecord, hostMessage) == 102);

}  // namespace protocol

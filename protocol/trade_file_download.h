// The host messages of the download of an earlier date's trades, broker
// query or order log file: the dates request and reply (1181), the file
// request and reply (1182), the file's pages (unsolicited 1182) and its end
// (1183). The entries of the pages are in export_file_header.h beside the
// records they fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/export_file_header.h"

namespace protocol {

inline constexpr int kMaxDownloadDates = 20;
inline constexpr int kTradePageEntries = 10;
inline constexpr int kBrokerQueryPageEntries = 10;
inline constexpr int kOrderLogPageEntries = 8;

#pragma pack(push, 1)

struct DownloadDate {
  uint8_t day, month, year, century;  // year since 1900; century the first two digits
};

struct TradeFileRequest {
  int32_t code;            // 1181
  uint32_t subTraderWord;  // the sub-trader id in the high 16 bits
};

struct TradeFileReply {
  int32_t code;
  uint8_t unused4[4];
  uint16_t status;         // 0 accepted
  int16_t dateCount;       // at most 20
  char errorText[40];
  DownloadDate dates[kMaxDownloadDates];
};

struct BrokerQueryFileRequest {
  int32_t code;            // 1182
  uint32_t subTraderWord;
  DownloadDate date;
  char fileKind;           // 'B', 'T' or 'O'
  uint8_t zero13[3];
};

struct BrokerQueryFileReply {
  int32_t code;
  uint8_t unused4[4];
  uint16_t status;
  int16_t settlementNumber;
  int32_t financialYear;
  char errorText[40];
};

// A page's head; `entryCount` entries of the download's kind follow.
struct BrokerQueryFilePageHead {
  int32_t code;            // 1182
  int32_t entryCount;
};

struct BrokerQueryFileEnd {
  int32_t code;            // 1183
  int32_t totalRecords;
  uint8_t unused8[4];
};

#pragma pack(pop)

static_assert(sizeof(TradeFileRequest) == 8);
static_assert(sizeof(TradeFileReply) == 132);
static_assert(offsetof(TradeFileReply, status) == 8);
static_assert(offsetof(TradeFileReply, dateCount) == 10);
static_assert(offsetof(TradeFileReply, errorText) == 12);
static_assert(offsetof(TradeFileReply, dates) == 52);
static_assert(sizeof(BrokerQueryFileRequest) == 16);
static_assert(offsetof(BrokerQueryFileRequest, fileKind) == 12);
static_assert(sizeof(BrokerQueryFileReply) == 56);
static_assert(offsetof(BrokerQueryFileReply, settlementNumber) == 10);
static_assert(offsetof(BrokerQueryFileReply, financialYear) == 12);
static_assert(offsetof(BrokerQueryFileReply, errorText) == 16);
static_assert(sizeof(BrokerQueryFileEnd) == 12);
static_assert(sizeof(BrokerQueryFilePageHead) + kTradePageEntries * sizeof(TradeDownloadEntry) == 888);
static_assert(sizeof(BrokerQueryFilePageHead) + kBrokerQueryPageEntries * sizeof(BrokerQueryDownloadEntry) == 968);
static_assert(sizeof(BrokerQueryFilePageHead) + kOrderLogPageEntries * sizeof(OrderLogDownloadEntry) == 872);

}  // namespace protocol

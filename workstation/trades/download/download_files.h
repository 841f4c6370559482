// The files of a download of an earlier date: their names in the export
// folder, their header, and the records each page entry becomes.
//   trades        "Trade\Normal\Tr<ddmmyy>.B<trader>" and "Trade\Odd Lot\To<ddmmyy>.B<trader>", 'V' 'T', 144 bytes
//   broker query  "Br<ddmmyy>.BIN", 'V' 'B', 160 bytes
//   order log     "Bo<ddmmyy>.BIN", 'N' 'L', 142 bytes
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "ipc/scrip_master_record.h"
#include "protocol/trade_file_download.h"
#include "workstation/trades/files/trade_file_records.h"

inline constexpr int kMaxDownloadRows = protocol::kMaxDownloadDates;

// One date the host offers, with what this run fetched of it ('Y' / 'N').
struct DownloadDateRow {
  uint8_t day = 0, month = 0, year = 0, century = 0;  // year since 1900
  char brokerQuery = 'N', trades = 'N', orderLog = 'N';
};

int TwoDigitYear(int number);

// The names of the kind's files ('T' two, 'B' and 'O' one each) below the
// export folder; empty for an unknown kind.
std::vector<std::string> BuildDownloadFileNames(char kind, const DownloadDateRow& row, int32_t traderId);

// The header of a downloaded file: the row's date, the session's ids, the exchange clock now.
protocol::ExportFileHeader DownloadFileHeader(const DownloadDateRow& row, uint8_t fileType, uint8_t fileKind,
                                              const TradeFileSession& now);

// What the page savers need of the day: the settlement of the file's date
// (from the file reply) and the scrip master.
struct DownloadRecordContext {
  int16_t settlementNumber = 0;
  int32_t financialYear = 0;
  // The scrip master record of a code; nullptr when it is not there.
  NamedHook<const ScripMasterRecord*(int32_t scripCode)> scrip{"DownloadRecordContext::scrip"};
  // Said once for each entry whose scrip is missing (its record is written all the same).
  NamedHook<void(int32_t scripCode)> missingScrip{"DownloadRecordContext::missingScrip"};
};

protocol::TradeFile DownloadedTradeRecord(const protocol::TradeDownloadEntry& e, const DownloadRecordContext& c);
protocol::BrokerQueryFileRecord DownloadedBrokerQueryRecord(const protocol::BrokerQueryDownloadEntry& e,
                                                            const DownloadRecordContext& c);
protocol::OrderLogFileRecord DownloadedOrderLogRecord(const protocol::OrderLogDownloadEntry& e,
                                                      const DownloadRecordContext& c);
// A trades record for the odd-lot file ('O', 'D' and 'X' kinds).
bool IsOddLotDownloadKind(char kind);

// The entries of a page (code, count, entries) within `length` bytes, at most the kind's page room.
int32_t DownloadPageEntryCount(const uint8_t* page, size_t length, size_t entrySize, int32_t pageRoom);

// One record per entry of the page; the count of entries written, or -1 when a write failed.
int32_t SaveTradeDownloadPage(const uint8_t* page, size_t length, std::FILE* normal, std::FILE* oddLot,
                              const DownloadRecordContext& c);
int32_t SaveBrokerQueryDownloadPage(const uint8_t* page, size_t length, std::FILE* file, const DownloadRecordContext& c);
int32_t SaveOrderLogDownloadPage(const uint8_t* page, size_t length, std::FILE* file, const DownloadRecordContext& c);

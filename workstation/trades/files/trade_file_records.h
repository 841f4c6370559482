// The export file header and the 144-byte TradeFile record of a booked trade,
// as the trade files, the trade saves and the report printer share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ipc/scrip_master_record.h"
#include "protocol/export_file_header.h"
#include "workstation/trades/book/trade_record.h"

// Who and when a file is written for: the log-on's member and trader, the
// session date and the exchange clock, the settlement of the day.
struct TradeFileSession {
  int32_t memberId = 0;
  int32_t traderId = 0;
  uint8_t day = 0, month = 0, century = 20, year = 0;  // year: last two digits
  uint8_t hour = 0, minute = 0, second = 0;
  uint16_t settlementNumber = 0;
  int32_t financialYear = 0;
};

protocol::ExportFileHeader MakeExportFileHeader(uint8_t fileType, uint8_t fileKind, const TradeFileSession& session);

// The record of trade `t` of scrip `scrip` (the scrip master's record).
protocol::TradeFile MakeTradeFileRecord(const TradeRecord& t, const ScripMasterRecord& scrip,
                                        const TradeFileSession& session);

// Copies at most N - 1 bytes of `text` (up to a NUL) and zeroes the rest.
template <size_t N>
void CopyFileText(char (&field)[N], std::string_view text) {
  size_t n = 0;
  while (n < text.size() && n + 1 < N && text[n] != '\0') ++n;
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), n);
}
// The same from a fixed field of the host, up to its first NUL or its width.
template <size_t N, size_t M>
void CopyFileText(char (&field)[N], const char (&from)[M]) {
  size_t n = 0;
  while (n < M && from[n] != '\0') ++n;
  CopyFileText(field, std::string_view(from, n));
}

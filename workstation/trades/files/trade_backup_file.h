// The trade backup file "TR<member><trader>.TBF" in the installation folder:
// the day's trade book kept across log-ons, so that a second log-on of the
// day loads its trades and downloads only those from a minute before the
// last one.
//
//   0   u32 XOR checksum word (common/xor_checksum.h)
//   4   char[20] time stamp "YYYY-MM-DD:HH:MM:SS" and a NUL: the last trade's
//       time (midnight of the day when the book is empty)
//   24  the trade book's 124-byte TradeRecords, in book order
//
// The workstation writes the file whole, beside it and renamed over it, at
// the end of the log-on downloads and with the trade files at log-off, so a
// reader finds either the earlier whole file or the new one; a file damaged
// otherwise fails its check and the day is downloaded from midnight.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "workstation/trades/book/trade_record.h"

inline constexpr size_t kTradeBackupStampAt = 4;
inline constexpr size_t kTradeBackupStampSize = 20;
inline constexpr size_t kTradeBackupRecordsAt = 24;

// "YYYY-MM-DD:00:00:00" of a date.
std::string MidnightText(int year, int month, int day);

// The time text one minute earlier ("%04d-%02d-%02d:%02d:%02d:%02d"), the
// month and year stepped back where the day runs out; the seconds are kept.
// Empty for a text that is not "Y-M-D:h:m:s".
std::string MinusOneMinute(std::string_view text);

// The 20 bytes at offset 4 of the open file as a text; `midnight` when they
// cannot be read.
std::string ReadTradeFileTimeStamp(std::FILE* file, std::string_view midnight);

struct TradeDownloadFileRequest {
  std::filesystem::path path;
  std::string midnight;        // MidnightText of today
  bool fullDownload = false;   // the log-on box's full trades download box
  bool loadTrades = false;     // an ordinary trader: the file's trades go into the book
  // Books the file's bytes (LoadTradesFromFile under MutexToTradePrcs): the number booked.
  std::function<int32_t(std::span<const std::byte> file)> load;
};

struct TradeDownloadFileResult {
  std::string latestTradeTime;  // the file's stamp, or midnight
  bool freshFile = false;       // the file was started afresh (full download, missing, damaged, another day)
  int32_t loaded = 0;
  std::string note;             // why it was started afresh, for the log
};

// Prepares the backup file for the day's trade download: a full download, a
// missing file, one that fails its check or is of another day is started
// empty; a file of today gives its stamp as the latest trade time (and its
// trades to the book when asked). The download then starts at
// TradeDownloadStart of that time.
TradeDownloadFileResult OpenTradeDownloadFile(const TradeDownloadFileRequest& request);

// Hour, minute and second the trade download asks from: midnight when the
// latest trade time is midnight, unreadable, or a minute before it falls on
// the day before; else a minute before it.
std::array<uint8_t, 3> TradeDownloadStart(std::string_view latestTradeTime, std::string_view midnight);

// The whole file for the trades: checksum word, stamp (the latest trade time
// of the records, or `midnight` when none is later) and the records.
std::string TradeBackupBytes(std::span<const TradeRecord> trades, std::string_view midnight);

// Writes TradeBackupBytes of the trade book over the file. 0, or -1 with the
// reason in `error` (the old file is left as it was).
int WriteTradeBackupFile(const std::filesystem::path& path, std::string_view midnight, std::string* error);

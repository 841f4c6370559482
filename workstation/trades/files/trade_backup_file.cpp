/*
 * Keeps a day's trades in one checksummed file and works out from its time stamp where the next
 * download has to begin. Opening checks the file, compares the date in its stamp with today's
 * midnight text and either hands the bytes to the caller's load hook or starts the file empty.
 * Writing goes the other way, from the trade book through the byte layout to a whole-file
 * replacement. Both directions rely on stamps being zero-padded text of fixed width, so that ten
 * characters give the date and string order is time order.
 */
#include "workstation/trades/files/trade_backup_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>
#include <vector>

#include "common/xor_checksum.h"
#include "platform/files/atomic_rewrite.h"
#include "workstation/trades/book/trade_book.h"

namespace {

struct Clock {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

std::string Format(const Clock& c) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d:%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return text;
}

// "Y-M-D:h:m:s" with numbers in range; false otherwise.
bool Parse(std::string_view text, Clock& c) {
  // The fields are read in text order, each followed by its separator; the sixth has none, so its
  // entry is not compared. The clock may be partly filled when the result is false, so callers use
  // it only after true.
  int* parts[6] = {&c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second};
  const char separators[6] = {'-', '-', ':', ':', ':', '\0'};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 6; ++i) {
    const auto [next, error] = std::from_chars(at, end, *parts[i]);
    if (error != std::errc() || next == at) return false;
    at = next;
    if (i < 5) {
      if (at == end || *at != separators[i]) return false;
      ++at;
    }
  }
  if (at != end && *at != '\0') return false;
  return c.year >= 1900 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31 &&
         c.hour >= 0 && c.hour <= 23 && c.minute >= 0 && c.minute <= 59 && c.second >= 0 && c.second <= 59;
}

int DaysIn(int month, int year) {
  switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return year % 4 == 0 ? 29 : 28;
    default: return 31;
  }
}

// The length is bounded by the field width, so a field filled to its last byte without a NUL is
// taken whole.
std::string TextOf(const char* bytes, size_t n) { return std::string(bytes, strnlen(bytes, n)); }

// The trade's date and time as a stamp text; empty when it carries none.
std::string TradeTimeText(const TradeRecord& t) {
  // A month or day of 0 means no date; the year byte is not tested, because it counts from 1900
  // and 0 is a valid year there.
  if (t.TradeDate[1] == 0 || t.TradeDate[2] == 0) return {};
  return Format(Clock{1900 + t.TradeDate[0], t.TradeDate[1], t.TradeDate[2], t.TradeTime[0], t.TradeTime[1],
                      t.TradeTime[2]});
}

bool CreateEmpty(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  if (!f) return false;
  return std::fclose(f) == 0;
}

}  // namespace

std::string MidnightText(int year, int month, int day) { return Format(Clock{year, month, day, 0, 0, 0}); }

std::string MinusOneMinute(std::string_view text) {
  Clock c;
  if (!Parse(text, c)) return {};
  // Each borrow runs only when the smaller unit runs out, and the month steps back before its
  // length is looked up. 2026-03-01:00:00:30 becomes 2026-02-28:23:59:30.
  if (--c.minute < 0) {
    c.minute = 59;
    if (--c.hour < 0) {
      c.hour = 23;
      if (--c.day < 1) {
        if (--c.month < 1) {
          c.month = 12;
          --c.year;
        }
        c.day = DaysIn(c.month, c.year);
      }
    }
  }
  return Format(c);
}

std::string ReadTradeFileTimeStamp(std::FILE* file, std::string_view midnight) {
  char stamp[kTradeBackupStampSize];
  if (!file || std::fseek(file, long(kTradeBackupStampAt), SEEK_SET) != 0 ||
      std::fread(stamp, 1, sizeof stamp, file) != sizeof stamp)
    return std::string(midnight);
  return TextOf(stamp, sizeof stamp);
}

TradeDownloadFileResult OpenTradeDownloadFile(const TradeDownloadFileRequest& request) {
  TradeDownloadFileResult result;
  result.latestTradeTime = request.midnight;
  // Ends the call for every case that starts afresh. The file must be closed before this, as the
  // same path is opened again and truncated. A failed creation shows only in the note; the latest
  // trade time is still midnight.
  auto fresh = [&](std::string why) {
    result.freshFile = true;
    result.note = std::move(why);
    if (!CreateEmpty(request.path)) result.note += "; " + request.path.string() + " cannot be created";
    return result;
  };
  if (request.fullDownload) return fresh("a full trades download");
  std::FILE* file = std::fopen(request.path.c_str(), "rb");
  if (!file) return fresh("no trade backup file");
  if (VerifyXorChecksum(file) != 1) {
    std::fclose(file);
    return fresh("the trade backup file fails its check");
  }
  const std::string stamp = ReadTradeFileTimeStamp(file, request.midnight);
  const size_t dateLength = 10;
  // Only the ten date characters count, so 2026-12-15:10:11:12 matches the midnight of 2026-12-15.
  // An empty stamp differs and starts the file afresh.
  if (stamp.compare(0, dateLength, request.midnight, 0, dateLength) != 0) {
    std::fclose(file);
    return fresh("the trade backup file is of " + stamp.substr(0, dateLength));
  }
  result.latestTradeTime = stamp;
  if (request.loadTrades && request.load) {
    std::vector<std::byte> bytes;
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
      bytes.resize(size_t(size));
      read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    if (!read) {
      std::fclose(file);
      // The stamp was already taken as the latest time; without its trades in the book it would
      // skip the earlier part of the day, so midnight is put back.
      result.latestTradeTime = request.midnight;
      return fresh("the trade backup file cannot be read");
    }
    result.loaded = request.load(bytes);
  }
  std::fclose(file);
  return result;
}

std::array<uint8_t, 3> TradeDownloadStart(std::string_view latestTradeTime, std::string_view midnight) {
  if (latestTradeTime == midnight) return {0, 0, 0};
  // A latest time of 10:11:12 gives 10, 10, 12. The minute of overlap asks again for trades around
  // the last one.
  const std::string start = MinusOneMinute(latestTradeTime);
  // A start on the day before (a last trade in the first minute) is midnight.
  if (start.empty() || start.compare(0, 10, midnight, 0, 10) != 0) return {0, 0, 0};
  Clock c;
  Parse(start, c);
  return {uint8_t(c.hour), uint8_t(c.minute), uint8_t(c.second)};
}

std::string TradeBackupBytes(std::span<const TradeRecord> trades, std::string_view midnight) {
  // Starting from midnight gives an empty book a valid stamp, and taking the greatest time makes
  // the result independent of the order of the trades.
  std::string latest(midnight);
  for (const TradeRecord& t : trades) {
    const std::string time = TradeTimeText(t);
    // Only the day's own trades move the stamp (a stamp of another day starts the file afresh).
    if (time.compare(0, 10, latest, 0, 10) == 0 && time > latest) latest = time;
  }
  // The zero fill supplies the NUL after the stamp and keeps the checksum word at 0 while the sum
  // is taken. Three trades of 124 bytes give 24 + 372 = 396 bytes.
  std::string bytes(kTradeBackupRecordsAt + trades.size() * sizeof(TradeRecord), '\0');
  std::memcpy(bytes.data() + kTradeBackupStampAt, latest.data(), std::min(latest.size(), kTradeBackupStampSize - 1));
  if (!trades.empty()) std::memcpy(bytes.data() + kTradeBackupRecordsAt, trades.data(), trades.size() * sizeof(TradeRecord));
  const uint32_t sum = XorChecksum(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  // The word is stored lowest byte first, whatever the host's byte order: 0x0A0B0C0D becomes 0D 0C
  // 0B 0A.
  for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(uint8_t(sum >> (8 * i)));
  return bytes;
}

int WriteTradeBackupFile(const std::filesystem::path& path, std::string_view midnight, std::string* error) {
  const int32_t count = TradeCount();
  std::vector<TradeRecord> trades;
  // Midnight text is the reference that stamps are compared with, so it goes through the same
  // formatter.
  trades.reserve(size_t(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i)
    if (const TradeRecord* t = TradeAt(i)) trades.push_back(*t);
  const std::string bytes = TradeBackupBytes(trades, midnight);
  return platform::ReplaceFileContents(path, bytes, error) == platform::ReplaceOutcome::kReplaced ? 0 : -1;
}

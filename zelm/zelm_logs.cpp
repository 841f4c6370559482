/*
 * Creates, fills and closes the two CSV logs, and clears out old communication logs when the month
 * changes. The two open methods build the folders, decide from what was already there whether a
 * file needs its heading rows, and set the file handle. The row methods put time fields in front
 * of the caller's values, format them and pass the line to WriteError or WriteTraffic, which drop
 * it while their handle is null. That handle is therefore the state everything shares: an open
 * call returns early when it is set, and closing must null it again.
 */
#include "zelm/zelm_logs.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "common/exchange_clock.h"
#include "platform/files/install_path.h"
#include "protocol/byte_reader.h"
#include "zelm/zelm_texts.h"

namespace zelm {
namespace fs = std::filesystem;

namespace {

// The heading row of a new communication log, in file order. The first two names match what
// Traffic puts in front of each row, the type and the time, so they have to stay first.
constexpr std::string_view kTrafficColumns[] = {
    "Type",       "System Time", "Order Timestamp", "Trade Timestamp", "Msg Type",  "Msg Tag",
    "Seq No.",    "Slot No.",    "Order Type",      "Buy/Sell",        "Scrip Code", "Order ID",
    "Trade ID",   "Reply Code",  "RRM Event Value", "Record(s) Count"};

// Unused arguments default to 0 and are ignored by snprintf. It returns the length the text
// needed, not the length stored, so a result over 63 would read past the buffer. The longest
// format here, the communication log's name, needs at most 56 characters even with four
// 11-character numbers; a longer format needs a larger buffer.
std::string Printf2(const char* format, int a, int b = 0, int c = 0, int d = 0) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// True only when this call made the folder. An existing folder and a failed creation both give
// false, so a failure first shows when the file inside is opened. Just one level is made, so
// parents must be created first.
bool CreatedNow(const fs::path& folder) {
  std::error_code ec;
  return fs::create_directory(folder, ec);
}

// An error while looking counts as absent, which sends the callers down the path that creates the
// file with its headings.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool MatchesTrafficLogName(const std::string& name) {
  // "ZelmLog*.CSV", compared without regard to case as the file system did.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string n = lower(name);
  // The 11 is the 7 letters of "zelmlog" plus the 4 of ".csv", so prefix and ending cannot overlap
  // and substr never starts before the name. "ZelmErrorLog_2024.CSV" fails the prefix test.
  return n.size() >= 11 && n.rfind("zelmlog", 0) == 0 && n.substr(n.size() - 4) == ".csv";
}

// A name under `parent` in the spelling the disk already has, if any.
fs::path Child(const fs::path& parent, std::string_view name) {
  // When nothing on disk resolves, the name is joined as given, so the result can also be used to
  // create the folder.
  platform::ResolvedPath r = platform::ResolveInstallPath(name, platform::PathOrigin::kSystem, parent);
  return r.ok() ? r.path : parent / std::string(name);
}

}  // namespace

LogClock ExchangeLogClock() {
  // The clock is obtained once and kept in the closure; each later call only reads it.
  return [clock = ExchangeClockOnceFromEnvironment()] {
    const ExchangeDateTime now = clock();
    return LogTime{now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond};
  };
}

// An empty clock is replaced by the exchange clock, so clock_ can be called unchecked. There is no
// such default for box_, which must be callable because the open methods call it on failure.
ZelmLogs::ZelmLogs(fs::path base, LogClock clock, LogBox box)
    : base_(std::move(base)), clock_(clock ? std::move(clock) : ExchangeLogClock()), box_(std::move(box)) {}

ZelmLogs::~ZelmLogs() {
  if (trafficLog_) std::fclose(trafficLog_);
  if (errorLog_) std::fclose(errorLog_);
}

// The handles are nulled after closing because the destructor closes whatever is not null, and
// closing a file twice is undefined.
void ZelmLogs::MarkClosed() {
  if (trafficLog_) std::fclose(trafficLog_);
  if (errorLog_) std::fclose(errorLog_);
  trafficLog_ = nullptr;
  errorLog_ = nullptr;
}

fs::path ZelmLogs::Base() const {
  // The whole current directory, however long: a shortened base would put
  // the logs at the root of the file system.
  if (!base_.empty()) return base_;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path(".") : cwd;
}

fs::path ZelmLogs::LogRoot() const { return Child(Base(), "LogFiles"); }
fs::path ZelmLogs::ProgramFolder() const { return Child(LogRoot(), "Zelm32"); }

fs::path ZelmLogs::ErrorLogPath(int year) const {
  return ProgramFolder() / Printf2("ZelmErrorLog_%04d.CSV", year);
}

// The folder and file name carry no year, and the day comes before the month: month 3, day 7,
// member 12, trader 5 gives Month03/ZelmLog0012005_0703.CSV.
fs::path ZelmLogs::TrafficLogPath(int month, int day, int32_t memberId, int32_t traderId) const {
  return ProgramFolder() / Printf2("Month%02d", month) /
         Printf2("ZelmLog%04d%03d_%02d%02d.CSV", memberId, traderId, day, month);
}

void ZelmLogs::WriteError(const std::string& line) {
  if (!errorLog_) return;
  std::fwrite(line.data(), 1, line.size(), errorLog_);
  std::fflush(errorLog_);
}

void ZelmLogs::WriteTraffic(const std::string& line) {
  if (!trafficLog_) return;
  std::fwrite(line.data(), 1, line.size(), trafficLog_);
}

void ZelmLogs::WriteErrorHeader() {
  WriteError(FormatRow("%s,%s,%s,%s\n", {std::string("Date"), std::string("System Time"),
                                         std::string("Error Description"), std::string("Error Code")}));
}

bool ZelmLogs::OpenErrorFile(int year, bool withHeader) {
  // Mode "a+" creates a missing file and otherwise appends, so earlier rows of the year are kept.
  errorLog_ = std::fopen(ErrorLogPath(year).c_str(), "a+");
  if (!errorLog_) return false;
  if (withHeader) WriteErrorHeader();
  return true;
}

void ZelmLogs::OpenErrorLog() {
  const LogTime t = clock_();
  if (errorLog_) return;
  const fs::path root = LogRoot();
  // The root has to exist before the program folder can be made in it. Both results are kept
  // because either folder being new means the file needs its header.
  const bool rootNew = CreatedNow(root);
  const fs::path program = ProgramFolder();
  const bool programNew = CreatedNow(program);
  if (rootNew || programNew || !Exists(ErrorLogPath(t.year))) {
    if (!OpenErrorFile(t.year, true)) box_(kErrorLogCreationText, kFileLoggingCaption);
    return;
  }
  if (!OpenErrorFile(t.year, false)) {
    const std::string name = Printf2("ZelmErrorLog_%04d.CSV", t.year);
    box_(name + " is file open.\nPlease close the file and\nRelogin to log Zelm ERROR file.",
         kErrorFileLoggingCaption);
  }
}

void ZelmLogs::WriteConnectionParameters(std::span<const std::byte> reply, int32_t memberId,
                                         int32_t traderId, int32_t terminalId) {
  protocol::ByteReader r(reply);
  // At most 32 bytes, never past the reply's end, cut at the first NUL.
  std::string multicast;
  if (reply.size() > kLogonMulticastOffset) {
    // The width shrinks to what the reply still holds: a reply of 530 bytes leaves 530 - 520 = 10
    // bytes, while 552 or more give the full 32.
    const size_t width = std::min(kLogonMulticastWidth, reply.size() - kLogonMulticastOffset);
    multicast = r.TextAt(kLogonMulticastOffset, width).value_or("");
  }
  WriteTraffic(FormatRow("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n",
                         {std::string("Member Id"), std::string("Trader Id"), std::string("PortNo1"),
                          std::string("PortNo2"), std::string("Primary"), std::string("Secondary"),
                          std::string("TermID"), std::string("MultiCastAdd"), std::string("Machine IpAdd"),
                          std::string("Machine Addr")}));
  // Only the three ids and the multicast text vary; the other columns are filled with 0 or left
  // empty. The second newline leaves a blank line before the column names.
  WriteTraffic(FormatRow("%04ld, %03ld, %d, %d, %s, %s, %ld, %s, %s, %s\n\n",
                         {int64_t{memberId}, int64_t{traderId}, int64_t{0}, int64_t{0}, std::string(),
                          std::string(), int64_t{terminalId}, multicast, std::string(), std::string()}));
}

bool ZelmLogs::OpenTrafficFile(const fs::path& path, std::span<const std::byte> reply, int32_t memberId,
                               int32_t traderId, int32_t terminalId, bool withBlock) {
  trafficLog_ = std::fopen(path.c_str(), "a+");
  if (!trafficLog_) return false;
  if (withBlock) {
    WriteConnectionParameters(reply, memberId, traderId, terminalId);
    std::vector<RowValue> names;
    // The format is built along with the values, one "%s" per name, so a change to the column
    // table needs no change here.
    std::string format;
    for (std::string_view column : kTrafficColumns) {
      names.emplace_back(std::string(column));
      format += format.empty() ? "%s" : ",%s";
    }
    format += "\n";
    WriteTraffic(FormatRow(format, names));
  }
  return true;
}

void ZelmLogs::OpenTrafficLog(std::span<const std::byte> reply, int32_t memberId, int32_t traderId,
                              int32_t terminalId) {
  const LogTime t = clock_();
  if (trafficLog_) return;
  protocol::ByteReader r(reply);
  // A reply too short for a field gives 0 instead of failing. These dates come from the reply,
  // while the error log's year comes from the clock.
  const int month = r.At<uint8_t>(kLogonMonthOffset).value_or(0);
  const int day = r.At<uint8_t>(kLogonDayOffset).value_or(0);
  const int secondMonth = r.At<uint8_t>(kLogonSecondMonthOffset).value_or(0);
  const fs::path path = TrafficLogPath(month, day, memberId, traderId);
  const fs::path monthFolder = path.parent_path();

  const bool rootNew = CreatedNow(LogRoot());
  const bool programNew = CreatedNow(ProgramFolder());
  if (rootNew || programNew) {
    // Fresh folders: everything is made anew, the error log included.
    if (!errorLog_) OpenErrorFile(t.year, false);
    CreatedNow(monthFolder);
    if (!OpenTrafficFile(path, reply, memberId, traderId, terminalId, true))
      box_(kTrafficLogCreationText, kFileLoggingCaption);
    if (errorLog_) {
      WriteErrorHeader();
    } else {
      box_(kErrorLogCreationText, kFileLoggingCaption);
    }
    return;
  }

  // Equal months mean no purge. The parameter block and column names go only into a file that is
  // new; a later log-on on the same day continues the existing file without repeating them.
  if (secondMonth == month) {
    const bool monthNew = CreatedNow(monthFolder);
    if (monthNew || !Exists(path)) {
      if (!OpenTrafficFile(path, reply, memberId, traderId, terminalId, true))
        box_(kTrafficLogCreationText, kFileLoggingCaption);
      return;
    }
    if (!OpenTrafficFile(path, reply, memberId, traderId, terminalId, false)) {
      box_(path.filename().string() + " file open.\nPlease close the file and\nRelogin to log Zelm file.",
           kFileLoggingCaption);
    }
    return;
  }

  // The monthly purge: the logs of the month before go.
  const int previous = secondMonth - 1 == 0 ? 12 : secondMonth - 1;
  // The month removed is the one before secondMonth, not before month: secondMonth 3 clears
  // Month02, and secondMonth 1 wraps to Month12.
  const fs::path old = Child(ProgramFolder(), Printf2("Month%02d", previous));
  bool found = false;
  std::error_code ec;
  if (fs::is_directory(old, ec)) {
    // The names are collected first and deleted afterwards, since changing a folder while
    // iterating over it leaves open what the iterator still reports.
    std::vector<fs::path> victims;
    for (const fs::directory_entry& entry : fs::directory_iterator(old, ec)) {
      if (entry.is_regular_file(ec) && MatchesTrafficLogName(entry.path().filename().string()))
        victims.push_back(entry.path());
    }
    for (const fs::path& victim : victims) {
      found = true;
      fs::remove(victim, ec);
    }
    // Removing a folder works only when it is empty, so one holding other files stays, and the
    // error is ignored.
    if (found) fs::remove(old, ec);
  }
  CreatedNow(monthFolder);
  if (!OpenTrafficFile(path, reply, memberId, traderId, terminalId, true))
    box_(kTrafficLogCreationText, kFileLoggingCaption);
}

void ZelmLogs::CloseWithLogOff() {
  const LogTime t = clock_();
  if (trafficLog_) {
    // The row must be written before the close; fclose then flushes it with the rest of the
    // buffer.
    Traffic(t, kLogOffLabel, "%s, %02d:%02d:%02d:%03d\n", {});
    std::fclose(trafficLog_);
    trafficLog_ = nullptr;
  }
  if (errorLog_) {
    std::fclose(errorLog_);
    errorLog_ = nullptr;
  }
}

void ZelmLogs::Error(const LogTime& t, std::string_view format, std::initializer_list<RowValue> values) {
  if (!errorLog_) return;
  // The order must match the conversions at the start of the format, day before month: 7 March,
  // 09:05:03.042 becomes "07-03, 09:05:03:042".
  std::vector<RowValue> all{int64_t{t.day}, int64_t{t.month}, int64_t{t.hour}, int64_t{t.minute},
                            int64_t{t.second}, int64_t{t.millisecond}};
  all.insert(all.end(), values.begin(), values.end());
  WriteError(FormatRow(format, all));
}

void ZelmLogs::ErrorUntimed(std::string_view format, std::initializer_list<RowValue> values) {
  if (!errorLog_) return;
  WriteError(FormatRow(format, values));
}

void ZelmLogs::Traffic(const LogTime& t, std::string_view type, std::string_view format,
                       std::initializer_list<RowValue> values) {
  // The span only points into the initializer list, which lives until the caller's full expression
  // ends, so it must not be kept beyond this call.
  Traffic(t, type, format, std::span<const RowValue>(values.begin(), values.size()));
}

void ZelmLogs::Traffic(const LogTime& t, std::string_view type, std::string_view format,
                       std::span<const RowValue> values) {
  if (!trafficLog_) return;
  // No date is put in, unlike in the error log, since the file's name already holds day and month.
  std::vector<RowValue> all{std::string(type), int64_t{t.hour}, int64_t{t.minute}, int64_t{t.second},
                            int64_t{t.millisecond}};
  all.insert(all.end(), values.begin(), values.end());
  WriteTraffic(FormatRow(format, all));
}

void ZelmLogs::ErrorStandard(const LogTime& t, std::string_view description) {
  Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s\n", {std::string(description)});
}

void ZelmLogs::TrafficError(const LogTime& t, std::string_view description) {
  Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, %s\n", {std::string(description)});
}

void ZelmLogs::BothStandard(std::string_view description) {
  const LogTime t = clock_();
  ErrorStandard(t, description);
  TrafficError(t, description);
}

}  // namespace zelm

/*
 * Formats admin trades as CSV lines and appends them to a log per member and day that is split
 * into numbered parts. One shared state holds the single open file, its part number and its byte
 * count. CreateAdminTradeCsv must succeed before WriteAdminTradeCsv accepts text; both move on
 * through NextPart once the byte count reaches the limit. Renaming and deleting go by the file
 * names in the folder and leave that state alone. A failure to open, write or close comes back as
 * false with a text in lastError, while errors on single files during the clean-up are passed
 * over.
 */
#include "workstation/admin/trades/admin_trade_csv.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "common/csv_field.h"
#include "protocol/byte_reader.h"
#include "workstation/market/client_types.h"

namespace fs = std::filesystem;

namespace {

// The order must match the values AdminTradeCsvLine writes, one name for each. The assert below
// checks only the count, so a name moved on its own would mislabel columns unnoticed.
constexpr const char* kHeaderNames[] = {"MemId",    "TdrId",   "SCd",         "ScId",   "Rt",     "Qty",
                                        "PendQty",  "Reserve", "Time",        "Date",   "ClId",   "TrnId",
                                        "TrnTyp",   "Buy/Sell", "TradeId",    "Client Type", "ISINCd", "ScrGrp",
                                        "SettNo",   "OrdTimestamp", "RectFlag", "LocationId",  "Segment"};
static_assert(std::size(kHeaderNames) == 23);

// Held by pointer so that a reset can swap in a fresh state; a reference taken from
// AdminTradeCsv() before the reset dangles afterwards.
std::unique_ptr<AdminTradeCsvState>& CsvStatePointer() {
  static auto state = std::make_unique<AdminTradeCsvState>();
  return state;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// A zero byte printed with %c would end the text early when the buffer is appended to the line,
// losing the fields after it, so it becomes a blank.
char Printable(char c) { return c == '\0' ? ' ' : c; }

std::string Member(int32_t memberId) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", int(memberId));
  return text;
}

// The files of the member whose names begin "<member><tag>".
std::vector<fs::path> Matching(const fs::path& folder, int32_t memberId, std::string_view tag) {
  // Paths are gathered before the callers rename or delete, so the folder does not change under
  // the iterator. A missing folder gives an empty list, because the error code ends the loop
  // instead of an exception.
  std::vector<fs::path> found;
  const std::string prefix = Member(memberId) + std::string(tag);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0)
      found.push_back(it->path());
  }
  return found;
}

// Opens the part that s.part names. It overwrites s.file, so the earlier file must be closed
// first; a failed seek or header write leaves the new one open for the caller to close.
bool OpenPart(AdminTradeCsvState& s, bool header) {
  const fs::path path = AdminTradeCsvPath(s.folder, s.memberId, s.day, s.part);
  s.file = std::fopen(path.c_str(), "a+");
  if (!s.file) {
    s.lastError = path.string() + ": " + std::strerror(errno);
    return false;
  }
  // Where an append stream first stands is up to the C library, so the end is sought before ftell
  // gives the part's length.
  if (std::fseek(s.file, 0, SEEK_END) != 0) {
    s.lastError = path.string() + ": cannot seek";
    return false;
  }
  const long length = std::ftell(s.file);
  s.bytes = length > 0 ? uint64_t(length) : 0;
  // A part that holds lines already has its header.
  if (header && s.bytes == 0) {
    const std::string line = AdminTradeCsvHeader();
    if (std::fwrite(line.data(), 1, line.size(), s.file) != line.size()) {
      s.lastError = path.string() + ": the header could not be written";
      return false;
    }
    s.bytes += line.size();
  }
  return true;
}

bool Close(AdminTradeCsvState& s) {
  if (!s.file) return true;
  // fclose writes out what is still buffered, so a write error may first show here. The pointer is
  // cleared either way, because a stream must not be used again after fclose, even a failed one.
  const bool closed = std::fclose(s.file) == 0;
  s.file = nullptr;
  if (!closed) s.lastError = "the admin trade log could not be closed";
  return closed;
}

constexpr int kLastPart = 99;  // the name holds two digits

// The next part, begun with the header; false when it cannot be opened. The
// last part the name can hold takes what follows.
bool NextPart(AdminTradeCsvState& s) {
  if (s.part >= kLastPart) return true;
  // A failed close does not stop the switch: the next part is still opened, but the caller gets
  // false.
  const bool closed = Close(s);
  ++s.part;
  const bool opened = OpenPart(s, true);
  if (!opened) Close(s);
  return closed && opened;
}

}  // namespace

std::string AdminTradeCsvHeader() {
  std::string line;
  for (const char* name : kHeaderNames) {
    if (!line.empty()) line.push_back(',');
    line += name;
  }
  line.push_back('\n');
  return line;
}

int AdminTradeRectFlag(const AdminTradeRecord& trade, bool rectificationLine) {
  const std::string_view status = protocol::FixedText(trade.rectStatus);
  if (status == "A") return kRectFlagAccepted;
  if (status == "R") return kRectFlagRejected;
  return rectificationLine ? kRectFlagRectification : kRectFlagTrade;
}

std::string AdminTradeCsvLine(int32_t memberId, const AdminTradeRecord& trade, const AdminTradeScripFacts& scrip,
                              int rectFlag, bool fullReserve) {
  const std::string_view time = protocol::FixedText(trade.tradeTime);
  // From "2024-05-01 10:15:30" the clock is the eight characters at place 11, "10:15:30", and the
  // date the first ten. The length is checked because substr throws when it starts past the end; a
  // shorter text gives an empty clock.
  const std::string_view clock = time.size() > 11 ? time.substr(11, 8) : std::string_view();
  const std::string_view date = time.substr(0, 10);
  const int32_t pending = trade.pendingQuantity;
  // A pending quantity of -1 is written as 0 and also forces the reserve to 0. With pending 50 and
  // deal code 7001 the reserve is 7001 under fullReserve and 0 without it.
  const int32_t reserve = pending == -1 || !fullReserve ? 0 : trade.dealCode;
  char numbers[160];
  std::string line;
  line.reserve(256);
  std::snprintf(numbers, sizeof numbers, "%d,%d,%d,", int(memberId), int(trade.traderId), int(trade.scripCode));
  line += numbers;
  line += CsvField(std::string_view(scrip.scripId).substr(0, 11));
  std::snprintf(numbers, sizeof numbers, ",%d,%d,%d,%d,", int(trade.rate), int(trade.quantity),
                int(pending == -1 ? 0 : pending), int(reserve));
  line += numbers;
  line += CsvField(clock) + "," + CsvField(date) + "," + CsvField(TrimRight(protocol::FixedText(trade.clientId)));
  std::snprintf(numbers, sizeof numbers, ",%" PRId64 ",%c,%c,%u,", int64_t(trade.exchangeOrderId),
                Printable(trade.kind), Printable(trade.side), unsigned(trade.tradeNumber));
  line += numbers;
  line += CsvField(GetClientTypeName(int16_t(trade.clientTypeCode))) + "," + CsvField(scrip.isin) + "," +
          CsvField(scrip.group);
  std::snprintf(numbers, sizeof numbers, ",%d,", int(trade.settlementNumber));
  line += numbers;
  line += CsvField(protocol::FixedText(trade.orderTimeStamp));
  std::snprintf(numbers, sizeof numbers, ",%d,%" PRId64 ",%d\n", rectFlag, int64_t(trade.locationId),
                scrip.instrumentKind == 'E' ? 1 : 2);
  line += numbers;
  return line;
}

// Member 42, day 5, part 1 gives "0042AD2TR0501.csv". The rotation and the deletion find files by
// this prefix, so the layout must change in all of them together.
fs::path AdminTradeCsvPath(const fs::path& folder, int32_t memberId, int day, int part) {
  char name[40];
  std::snprintf(name, sizeof name, "%sAD2TR%02d%02d.csv", Member(memberId).c_str(), day % 100, part % 100);
  return folder / name;
}

AdminTradeCsvState& AdminTradeCsv() { return *CsvStatePointer(); }

void ResetAdminTradeCsv() {
  Close(AdminTradeCsv());
  CsvStatePointer() = std::make_unique<AdminTradeCsvState>();
}

int RotateAdminTradeCsvFiles(const fs::path& folder, int32_t memberId, int today) {
  char todayTag[16];
  std::snprintf(todayTag, sizeof todayTag, "AD2TR%02d", today % 100);
  const std::vector<fs::path> todays = Matching(folder, memberId, todayTag);
  std::error_code error;
  // These go first because their day numbers can differ from those renamed below; they would not
  // be replaced and would pile up.
  for (const fs::path& old : Matching(folder, memberId, "AD1TR")) fs::remove(old, error);
  int renamed = 0;
  for (const fs::path& file : Matching(folder, memberId, "AD2TR")) {
    if (std::find(todays.begin(), todays.end(), file) != todays.end()) continue;  // today's log goes on
    std::string name = file.filename().string();
    name[6] = '1';  // "<member>AD2TR" -> "<member>AD1TR"
    fs::rename(file, file.parent_path() / name, error);
    if (!error) ++renamed;
  }
  return renamed;
}

// Works on names only. A log that is open must be closed before and created again afterwards for
// new lines to land in a new file.
int DeleteTodayAdminTradeCsv(const fs::path& folder, int32_t memberId, int day) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "AD2TR%02d", day % 100);
  int deleted = 0;
  std::error_code error;
  for (const fs::path& file : Matching(folder, memberId, tag))
    if (fs::remove(file, error)) ++deleted;
  return deleted;
}

bool CreateAdminTradeCsv(const fs::path& folder, int32_t memberId, int day, bool header) {
  AdminTradeCsvState& s = AdminTradeCsv();
  Close(s);
  s.folder = folder;
  s.memberId = memberId;
  s.day = day;
  s.part = 1;
  // Cleared after the old file is closed, so lastError tells only of this opening.
  s.lastError.clear();
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  if (!OpenPart(s, header)) {
    Close(s);
    return false;
  }
  // If parts 1 and 2 are full, this walks to part 3. The check on the part number is needed
  // because NextPart returns true at the last part without moving, which would loop forever.
  while (s.bytes >= s.partLimit && s.part < kLastPart)
    if (!NextPart(s)) return false;
  return s.file != nullptr;
}

bool WriteAdminTradeCsv(std::string_view text) {
  AdminTradeCsvState& s = AdminTradeCsv();
  if (!s.file) return false;
  if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size()) {
    s.lastError = "the admin trade log could not be written";
    return false;
  }
  s.bytes += text.size();
  // Checked after the write, so a text is not split between parts and a part may pass the limit by
  // its last text. A false from here comes after the text was written.
  if (s.bytes >= s.partLimit) return NextPart(s);
  return true;
}

bool FlushAdminTradeCsv() {
  AdminTradeCsvState& s = AdminTradeCsv();
  return s.file && std::fflush(s.file) == 0;
}

bool CloseAdminTradeCsv() { return Close(AdminTradeCsv()); }

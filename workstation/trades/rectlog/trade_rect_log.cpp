/*
 * Keeps the run's records in a growable array inside one process-wide state object and turns them
 * into CSV text and two binary images. AllocTradeRectLog has to come first, since an append to an
 * empty array is refused; AppendTradeRectLog then fills the next slot and grows the array ahead of
 * need. SaveTradeRectCsv belongs before WriteTradeRectLogs: the CSV is appended to, so it needs
 * this run's records alone, while WriteTradeRectLogs merges the day's earlier ones in and sets the
 * count to 0. Date, ids, folder, scrip lookup and messages come through the hooks in the state's
 * context.
 */
#include "workstation/trades/rectlog/trade_rect_log.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>

#include "common/xor_checksum.h"
#include "workstation/market/client_types.h"
#include "workstation/orders/orderlog/replacing_file.h"

namespace {

// The pointer lets ResetTradeRectLog swap in a fresh state. A reset drops the hooks too and leaves
// references taken earlier through TradeRectLog() dangling.
std::unique_ptr<TradeRectLogState>& Instance() {
  static std::unique_ptr<TradeRectLogState> state = std::make_unique<TradeRectLogState>();
  return state;
}

std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, so it is clamped to the 511
  // characters that fit in the buffer.
  return n < 0 ? std::string() : std::string(buffer, size_t(std::min(n, int(sizeof buffer) - 1)));
}

// An unset box or log hook just drops the message. The hooks for ids, folder and time are called
// without such a test, so they must be set before a save.
void Box(std::string_view text, std::string_view caption) {
  if (TradeRectLog().context.box) TradeRectLog().context.box(text, caption);
}
void Log(std::string_view line) {
  if (TradeRectLog().context.log) TradeRectLog().context.log(line);
}

// A field filled to its last byte has no terminator, so the scan also stops at the array's size.
template <size_t N>
std::string Text(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}

void Append(std::vector<char>& out, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  out.insert(out.end(), p, p + size);
}

}  // namespace

TradeRectLogState& TradeRectLog() { return *Instance(); }
void ResetTradeRectLog() { Instance() = std::make_unique<TradeRectLogState>(); }

// Also serves to start over: a second call blanks the block and sets the count back to 0.
int AllocTradeRectLog() {
  TradeRectLogState& s = TradeRectLog();
  try {
    s.records.assign(size_t(kTradeRectLogBlock), TradeRectLogRecord{});
  } catch (const std::bad_alloc&) {
    Box("GlobalAlloc for Log data Failed", "error");
    return 0;
  }
  s.count = 0;
  s.lastIndex = InitTradeRectLogRecords(0);
  return 1;
}

// The array grows by 1001 records but lastIndex by 1000, so every block brings one spare slot:
// 1001 records go with lastIndex 999, 2002 with 1999. On failure the array, the count and
// lastIndex stay as they were.
int ExpandTradeRectLog() {
  TradeRectLogState& s = TradeRectLog();
  const size_t grown = s.records.size() + size_t(kTradeRectLogBlock);
  if (grown > s.memoryLimitRecords) {
    Box("TradeLog Data : Memory Expansion Failure", "Error");
    return 0;
  }
  try {
    s.records.resize(grown, TradeRectLogRecord{});
  } catch (const std::bad_alloc&) {
    Box("TradeLog Data : Memory Expansion Failure", "Error");
    return 0;
  }
  s.lastIndex += 1000;
  return 1;
}

// Blanks everything from start to the end of the array and returns the next-to-last index of a
// block beginning there: 0 gives 999 for slots 0 to 1000. A negative start is clamped for the loop
// only, not in the result.
int32_t InitTradeRectLogRecords(int32_t start) {
  TradeRectLogState& s = TradeRectLog();
  for (size_t i = size_t(std::max(start, 0)); i < s.records.size(); ++i) s.records[i] = TradeRectLogRecord{};
  return start + 999;
}

void FreeTradeRectLog() {
  TradeRectLogState& s = TradeRectLog();
  s.records.clear();
  s.records.shrink_to_fit();
  s.count = 0;
  s.lastIndex = -1;
}

// The array grows after the record is stored, once count passes lastIndex: the 1000th record makes
// count 1000 > 999 and asks for the next block. If that fails, the record is still kept and the
// result is true; the spare slot takes one more record before appends are refused.
bool AppendTradeRectLog(const TradeLogEntry& e) {
  TradeRectLogState& s = TradeRectLog();
  // A record past the block (a failed growth) is not kept.
  if (s.count < 0 || size_t(s.count) >= s.records.size()) return false;
  TradeRectLogRecord& r = s.records[size_t(s.count)];
  // Slots are reused after WriteTradeRectLogs sets the count to 0, so old contents must be cleared
  // before the fields are filled.
  r = TradeRectLogRecord{};
  r.traderId = e.traderId;
  r.scripCode = e.scripCode;
  r.side = e.side;
  r.rate = e.rate;
  r.quantity = e.quantity;
  r.tradeNumber = e.tradeNumber;
  r.orderNumber = e.orderNumber;
  std::memcpy(r.oldClientId, e.clientId, sizeof r.oldClientId);
  std::memcpy(r.newClientId, e.newClientId, sizeof r.newClientId);
  r.oldClientType = e.clientType;
  r.newClientType = e.newClientType;
  r.tradeIndex = e.tradeIndex;
  std::memcpy(r.hostMessage, e.hostMessage, sizeof r.hostMessage);
  r.replyHour = e.replyHour;
  r.replyMinute = e.replyMinute;
  r.replySecond = e.replySecond;
  std::memcpy(r.shortText, e.shortText, sizeof r.shortText);
  ++s.count;
  if (s.count > s.lastIndex) ExpandTradeRectLog();
  return true;
}

// A view into the live array, not a copy: growth, a merge, a free or a reset invalidates it.
std::span<const TradeRectLogRecord> TradeRectLogRecords() {
  const TradeRectLogState& s = TradeRectLog();
  return {s.records.data(), size_t(std::max(s.count, 0))};
}

// Trader 7 gives "007" and 1234 gives "123". Different long ids can thus share an extension, and
// ReadTradeRectDayLog compares the full id held in the file's header.
std::string TraderExtension(int32_t traderId) {
  std::string digits = Format("%03ld", long(traderId));
  return digits.substr(0, 3);
}

// For 5 March 2024, member 12 and trader 7 the name is Export/TrdRect05032412007.CSV: the member
// is not padded, and the trader is padded but not cut.
std::string TradeRectCsvName(const ExchangeDateTime& d, int32_t memberId, int32_t traderId) {
  return Format("Export/TrdRect%02d%02d%02d%ld%03ld.CSV", d.day, d.month, d.year % 100, long(memberId),
                long(traderId));
}
// The name has no date, so a file from another day has the same path; only the date in its header
// tells them apart.
std::string TradeRectDayLogName(int32_t memberId, int32_t traderId) {
  return Format("LogFiles/TrdRect%ld.", long(memberId)) + TraderExtension(traderId);
}
std::string TradeRectExportName(const ExchangeDateTime& d, int32_t memberId, int32_t traderId) {
  return Format("Export/TrdRect%02d%02d%02d%03ld.", d.day, d.month, d.year % 100, long(memberId)) +
         TraderExtension(traderId);
}

// The year is split in two: 2024 is stored as century 20 and year 24. ReadTradeRectDayLog builds
// its expected date here too, so both sides split it alike.
protocol::ExportFileHeader TradeRectHeader(char fileType, char fileKind, int32_t memberId, int32_t traderId,
                                           const ExchangeDateTime& now) {
  protocol::ExportFileHeader h{};
  h.fileType = uint8_t(fileType);
  h.fileKind = uint8_t(fileKind);
  h.memberId = memberId;
  h.traderId = traderId;
  h.day = uint16_t(now.day);
  h.month = uint16_t(now.month);
  h.century = uint16_t(now.year / 100);
  h.year = uint16_t(now.year % 100);
  h.hour = uint16_t(now.hour);
  h.minute = uint16_t(now.minute);
  h.second = uint16_t(now.second);
  return h;
}

std::string TradeRectCsvHeader() {
  return "TraderId,B/s,Qty,ScripCode,Rate,TransactionId,Trade Id,Old Client Type,New Client Type,Old ClientId,"
         "New ClientId,Time,Message\n";
}

// An empty findScrip function finds no scrip, so no lines come out.
std::string TradeRectCsvLines(std::span<const TradeRectLogRecord> records,
                              const std::function<std::optional<TradeRectLogScrip>(int32_t)>& findScrip) {
  std::string out;
  for (const TradeRectLogRecord& r : records) {
    const auto scrip = findScrip ? findScrip(r.scripCode) : std::nullopt;
    if (!scrip) continue;  // no longer in the scrip master: kept in the binary files only
    // Segment 'X' rates are held in hundredths, so 451234 prints as 4512.34; other segments print
    // the stored integer unchanged.
    const std::string rate =
        scrip->segment == 'X' ? Format("%0.2lf", double(r.rate) / 100.0) : Format("%ld", long(r.rate));
    // The short text is joined to the time by a colon and shares the Time column, which keeps the
    // line at the 13 columns of TradeRectCsvHeader. The order of arguments must follow that
    // header.
    out += Format("%ld,%c,%ld,%ld,%s,%" PRId64 ",%ld,%s,%s,%s,%s,%02d:%02d:%02d:%s,%s\n", long(r.traderId), r.side,
                  long(r.quantity), long(r.scripCode), rate.c_str(), r.orderNumber, long(r.tradeNumber),
                  std::string(GetClientTypeName(int16_t(r.oldClientType))).c_str(),
                  std::string(GetClientTypeName(int16_t(r.newClientType))).c_str(), Text(r.oldClientId).c_str(),
                  Text(r.newClientId).c_str(), r.replyHour, r.replyMinute, r.replySecond, Text(r.shortText).c_str(),
                  Text(r.hostMessage).c_str());
  }
  return out;
}

// Header and records go out as their raw memory images, so a change to either struct's layout
// changes the file format and makes existing day logs unreadable.
std::vector<char> TradeRectExportBytes(const protocol::ExportFileHeader& header,
                                       std::span<const TradeRectLogRecord> records) {
  std::vector<char> out;
  out.reserve(sizeof header + records.size_bytes());
  Append(out, &header, sizeof header);
  Append(out, records.data(), records.size_bytes());
  return out;
}

std::vector<char> TradeRectDayLogBytes(const protocol::ExportFileHeader& header,
                                       std::span<const TradeRectLogRecord> records) {
  // The four zero bytes hold the place of the checksum word, which can be computed only once the
  // body stands behind it.
  std::vector<char> out(4, '\0');
  const std::vector<char> body = TradeRectExportBytes(header, records);
  out.insert(out.end(), body.begin(), body.end());
  const uint32_t sum = XorChecksum({reinterpret_cast<const uint8_t*>(out.data()), out.size()});
  std::memcpy(out.data(), &sum, sizeof sum);
  return out;
}

std::optional<std::vector<TradeRectLogRecord>> ReadTradeRectDayLog(std::span<const char> bytes, int32_t memberId,
                                                                   int32_t traderId, const ExchangeDateTime& today) {
  constexpr size_t kHead = 4 + sizeof(protocol::ExportFileHeader);
  // The size must be the head plus a whole number of records; a bare head is valid and yields an
  // empty vector, which is not the same as nullopt.
  if (bytes.size() < kHead || (bytes.size() - kHead) % sizeof(TradeRectLogRecord) != 0) return std::nullopt;
  protocol::ExportFileHeader h;
  std::memcpy(&h, bytes.data() + 4, sizeof h);
  const protocol::ExportFileHeader want = TradeRectHeader('N', 'O', memberId, traderId, today);
  if (h.day != want.day || h.month != want.month || h.century != want.century || h.year != want.year ||
      h.memberId != memberId || h.traderId != traderId)
    return std::nullopt;
  uint32_t stored = 0;
  std::memcpy(&stored, bytes.data(), sizeof stored);
  // The sum runs over the same full buffer as in TradeRectDayLogBytes, where the first word was
  // still zero. The two agree only because the checksum leaves that word out.
  if (stored != XorChecksum({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) return std::nullopt;
  std::vector<TradeRectLogRecord> records((bytes.size() - kHead) / sizeof(TradeRectLogRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes.data() + kHead, records.size() * sizeof(TradeRectLogRecord));
  return records;
}

int SaveTradeRectCsv() {
  TradeRectLogState& s = TradeRectLog();
  if (s.count <= 0) return 0;
  TradeRectLogContext& c = s.context;
  const std::filesystem::path path = c.installFolder() / TradeRectCsvName(c.now(), c.memberId(), c.traderId());
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // Has to be asked before fopen, since mode "ab" creates the file and the column line would then
  // never be written.
  const bool existed = std::filesystem::exists(path, ec);
  std::string text = existed ? std::string() : TradeRectCsvHeader();
  text += TradeRectCsvLines(TradeRectLogRecords(), [&](int32_t code) { return c.findScrip(code); });
  FILE* file = std::fopen(path.string().c_str(), "ab");
  if (!file) {
    Box("Can't Open Trades Save-file :  " + path.string(), "ERROR");
    Log("rectification CSV not opened: " + path.string());
    return 0;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered text may reach the disk only at the close, so a failed fclose counts as a failed
  // write.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    Box("Can't Open Trades Save-file :  " + path.string(), "ERROR");
    Log("rectification CSV not written: " + path.string());
    return 0;
  }
  Log("rectification CSV written: " + path.string());
  return 1;
}

// A missing, foreign or damaged day log leaves this run's records as they are. WriteTradeRectLogs
// makes this call itself; a second one before the file is rewritten would put the earlier records
// in twice.
void MergeTradeRectLog() {
  TradeRectLogState& s = TradeRectLog();
  TradeRectLogContext& c = s.context;
  const std::filesystem::path path = c.installFolder() / TradeRectDayLogName(c.memberId(), c.traderId());
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto earlier = ReadTradeRectDayLog(bytes, c.memberId(), c.traderId(), c.now());
  if (!earlier || earlier->empty()) return;
  std::vector<TradeRectLogRecord> merged;
  try {
    merged.reserve(earlier->size() + size_t(s.count) + size_t(kTradeRectLogBlock));
  } catch (const std::bad_alloc&) {
    return;  // no memory for the merge: this run's records only
  }
  merged = *earlier;
  const auto mine = TradeRectLogRecords();
  merged.insert(merged.end(), mine.begin(), mine.end());
  s.count = int32_t(merged.size());
  merged.resize(merged.size() + size_t(kTradeRectLogBlock), TradeRectLogRecord{});
  // Replaces the array only after this run's records were copied out of it, since the span above
  // points into the old one.
  s.records = std::move(merged);
  // Keeps the relation set by AllocTradeRectLog: the size is count + 1001, so lastIndex becomes
  // count + 999.
  s.lastIndex = int32_t(s.records.size()) - 2;
}

int WriteTradeRectLogs() {
  TradeRectLogState& s = TradeRectLog();
  if (s.count <= 0) return 0;
  MergeTradeRectLog();
  TradeRectLogContext& c = s.context;
  // Read once, so that both headers and the export file's name carry the same moment.
  const ExchangeDateTime now = c.now();
  const int32_t member = c.memberId();
  const int32_t trader = c.traderId();
  const std::filesystem::path folder = c.installFolder();
  int result = 1;
  // Both images are built from the merged records before either file is touched, and a failure of
  // one write does not stop the other.
  const std::pair<std::filesystem::path, std::vector<char>> files[] = {
      {folder / TradeRectDayLogName(member, trader),
       TradeRectDayLogBytes(TradeRectHeader('N', 'O', member, trader, now), TradeRectLogRecords())},
      {folder / TradeRectExportName(now, member, trader),
       TradeRectExportBytes(TradeRectHeader('S', 'S', member, trader, now), TradeRectLogRecords())}};
  for (const auto& [path, bytes] : files) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (WriteFileReplacing(path, bytes, &error) == FileWrite::kWritten) {
      Log("rectification log written: " + path.string());
    } else {
      Log("rectification log not written: " + path.string() + ": " + error);
      result = -1;
    }
  }
  // Once the day log holds these records, keeping them here would make the next write merge them
  // in a second time.
  s.count = 0;
  return result;
}

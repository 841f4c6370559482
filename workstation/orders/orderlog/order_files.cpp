/*
 * Turns the in-memory order log into files at the end of a run. SaveOrderFiles drives the
 * sequence: it first puts the entries of an earlier run of the same day in front of the current
 * ones, then builds the contents of each file in memory and hands them to WriteOne. The byte and
 * text builders work only from the header and entries passed to them, apart from scrip and client
 * type lookups. Member, trader, folder and log sink come from the shared OrderFilesContext, while
 * the clock and the entries come from the order log, so both must be set up before a save.
 */
#include "workstation/orders/orderlog/order_files.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "common/trace.h"
#include "common/xor_checksum.h"
#include "platform/files/install_path.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/orderlog/replacing_file.h"

namespace {

// Built on first use and held through a pointer, so a reset can swap in a fresh context. A
// reference taken from OrderFiles() before a reset dangles afterwards.
std::unique_ptr<OrderFilesContext>& ContextPointer() {
  static auto context = std::make_unique<OrderFilesContext>();
  return context;
}

constexpr size_t kEntryBytes = sizeof(protocol::OrderLogEntry);
constexpr size_t kHeaderBytes = sizeof(protocol::ExportFileHeader);

// The hook is optional and is skipped when unset; the trace gets the line either way.
void Log(const std::string& line) {
  const OrderFilesContext& c = OrderFiles();
  if (c.log) c.log(line);
  TracePrintf("%s\n", line.c_str());
}

// Results longer than 511 characters are cut, because snprintf stops at the buffer and still
// terminates it.
template <class... A>
std::string Format(const char* format, A... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::filesystem::path InstallPath(const std::string& name) {
  const std::filesystem::path folder = OrderFiles().installFolder();
  return platform::ResolveInstallPath(name, platform::PathOrigin::kSystem, folder).path;
}

// Writes one file, making its folder when missing; true when written.
bool WriteOne(const std::string& name, std::span<const char> bytes) {
  const std::filesystem::path path = InstallPath(name);
  // A failure to create the folder is not reported here; the write that follows then fails and
  // supplies the message.
  std::error_code ignored;
  if (!path.empty()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::string error;
  if (path.empty() || WriteFileReplacing(path, bytes, &error) != FileWrite::kWritten) {
    Log("order files: " + name + " not written: " + (path.empty() ? std::string("no path") : error));
    return false;
  }
  Log("order files: " + name + " written");
  return true;
}

// Copies the object's raw bytes, padding included, so T must be trivially copyable and its memory
// layout is the file layout.
template <class T>
void Append(std::vector<char>& out, const T& value) {
  const char* p = reinterpret_cast<const char*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// Bounds the scan by the field's width, so a field filled to its last byte without a terminator is
// still read correctly.
std::string_view FieldView(const char* field, size_t width) { return {field, strnlen(field, width)}; }

// A code that is not in the scrip master counts as not currency, so its entry stays in the order
// file.
bool IsCurrencyCode(int32_t scripCode) {
  const int32_t index = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() && master[size_t(index)].Segment == 'X';
}

// Same test as IsCurrencyCode but looked up by scrip id; the CSV uses it to choose how rates are
// printed.
bool IsCurrencyId(const protocol::OrderLogEntry& e) {
  const int32_t index = FindScripById(FieldView(e.scripId, sizeof e.scripId));
  const auto& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() && master[size_t(index)].Segment == 'X';
}

// Rearranges an in-memory entry into the fixed record of the order file. The rate names shift on
// the way: the entry's rate becomes limitRate, and the entry's limitRate becomes
// stopLossLimitRate. Text fields are copied at fixed width and their last byte is then forced to
// zero, so a longer source is cut but still terminated.
protocol::OrderLogRecord RecordOf(const protocol::OrderLogEntry& e) {
  protocol::OrderLogRecord r{};
  r.scripCode = e.scripCode;
  r.quantity = e.quantity;
  r.revealedQty = e.revealedQty;
  r.limitRate = e.rate;
  r.triggerRate = e.triggerRate;
  r.stopLossLimitRate = e.limitRate;
  r.orderNumber = e.exchangeOrderId;
  r.retention = e.retention;
  r.clientType = e.clientType;
  r.orderType = e.orderType;
  r.side = e.side;
  std::memcpy(r.time, e.time, 3);
  std::memcpy(r.date, e.date, 3);
  r.eventCode = e.eventCode;
  r.eventDetail = e.detail;
  std::memcpy(r.clientId, e.clientId, sizeof r.clientId);
  r.clientId[sizeof r.clientId - 1] = 0;
  std::memcpy(r.scripId, e.scripId, 11);
  r.scripId[11] = 0;
  std::memcpy(r.message, e.text, sizeof r.message);
  r.message[sizeof r.message - 1] = 0;
  r.tradeId = e.tradeNumber;
  std::memcpy(r.newClientId, e.newClientId, sizeof r.newClientId);
  r.newClientId[sizeof r.newClientId - 1] = 0;
  r.recordKind = e.recordKind;
  r.newClientType = e.rectifiedClientType;
  return r;
}

// Currency rates are divided by 100 and shown with two decimals, other rates are printed as the
// stored integer: 8350 gives "83.50" for currency and "8350" otherwise.
std::string RateText(int32_t rate, bool currency) {
  return currency ? Format("%0.2lf", rate / 100.0) : Format("%ld", long(rate));
}

// The retention value is the index into the table, so the order of the texts matters. Values of 5
// and above give "-".
std::string_view RetentionText(uint16_t retention) {
  static constexpr std::string_view kTexts[] = {"IOC", "EOSESS", "EOTODY", "EOD", "EOSTLM"};
  return retention < std::size(kTexts) ? kTexts[retention] : "-";
}

// Maps event codes 1 to 18 to one of three letters; every other code, such as the rectification
// events, gives '-'.
char ActionLetter(int16_t event) {
  switch (event) {
    case 1: case 4: case 7: case 8: case 9: case 12: case 15: case 17: return 'A';
    case 2: case 5: case 10: case 13: return 'U';
    case 3: case 6: case 11: case 14: case 16: case 18: return 'D';
    default: return '-';
  }
}

// A character field written with "%c": a NUL would put a NUL into the text file.
char Letter(char c) { return c ? c : ' '; }

std::string CsvLine(const protocol::OrderLogEntry& e) {
  const bool currency = IsCurrencyId(e);
  const bool stopLoss = e.eventCode >= kLogEventStopLossAdd && e.eventCode <= kLogEventStopLossDeleteRefused;
  // A positive limitRate wins. Without one, a stop loss event prints "-", because FillFromStopLoss
  // never sets rate and it would otherwise show as zero; other events fall back to the order's own
  // rate.
  const std::string limit = e.limitRate > 0 ? RateText(e.limitRate, currency)
                            : stopLoss      ? std::string("-")
                                            : RateText(e.rate, currency);
  const std::string trigger = e.triggerRate == 0 ? std::string("-") : RateText(e.triggerRate, currency);
  // Type 'O' orders keep only the last nine digits of the id, so 12345678901 is printed as
  // 345678901. Leading zeros of the remainder are not padded back.
  const int64_t orderId = e.orderType == 'O' ? e.exchangeOrderId % 1'000'000'000 : e.exchangeOrderId;
  std::string_view reply = FieldView(e.text, 39);
  // Cuts the reply at the first line break of either kind, so that one entry stays on one CSV
  // line. When neither is found both searches give npos and the whole text is kept.
  reply = reply.substr(0, std::min(reply.find('\n'), reply.find('\r')));
  const std::string scripId(FieldView(e.scripId, sizeof e.scripId));
  const std::string clientId(FieldView(e.clientId, sizeof e.clientId));
  const std::string typeName(ClientTypeTable[size_t(GetClientTypeIndex(int16_t(e.clientType)))].Name);
  const std::string replyText(reply);
  char line[512];
  std::snprintf(line, sizeof line, "%c,%s,%ld,%ld,%s,%s,%02d:%02d:%02d,%" PRId64 ",%c,%s,%s,%s,%c,%s\n",
                Letter(e.side), scripId.c_str(), long(e.quantity), long(e.revealedQty), limit.c_str(),
                trigger.c_str(), e.time[0], e.time[1], e.time[2], orderId, Letter(e.orderType), clientId.c_str(),
                typeName.c_str(), std::string(RetentionText(e.retention)).c_str(), ActionLetter(e.eventCode),
                replyText.c_str());
  return line;
}

// Compares the date and the ids but not the time of day, which is what lets a log from an earlier
// run of the same day match.
bool SameSession(const protocol::ExportFileHeader& a, const protocol::ExportFileHeader& b) {
  return a.day == b.day && a.month == b.month && a.year == b.year && a.century == b.century &&
         a.memberId == b.memberId && a.traderId == b.traderId;
}

OrderLogClock Clock() { return OrderLog().sources.clock(); }

bool WriteCsvFile(int32_t member, int32_t trader, const OrderLogClock& clock) {
  const std::string text = OrderCsvText(OrderLogEntries());
  return WriteOne(OrderCsvFileName(clock.day, clock.month, clock.year, member, trader), text);
}

}  // namespace

OrderFilesContext& OrderFiles() { return *ContextPointer(); }
void ResetOrderFiles() { ContextPointer() = std::make_unique<OrderFilesContext>(); }

// Ids are padded to three digits and longer ones are kept whole: member 7 and trader 42 give
// LogFiles\OrdLog007.042. There is no date in the name, so the header has to tell whether an
// existing file belongs to today.
std::string OrderLogFileName(int32_t memberId, int32_t traderId) {
  return Format("LogFiles\\OrdLog%03ld.%03ld", long(memberId), long(traderId));
}

// For 5 March of year 24, member 7 and trader 42 the name is Export\Order\Or050324007.042.
std::string OrderFileName(int day, int month, int year, int32_t memberId, int32_t traderId) {
  return Format("Export\\Order\\Or%02d%02d%02d%03ld.%03ld", day, month, year, long(memberId), long(traderId));
}

std::string OrderCsvFileName(int day, int month, int year, int32_t memberId, int32_t traderId) {
  return Format("Export\\Order\\Or%02d%02d%02d%03ld%03ld.csv", day, month, year, long(memberId), long(traderId));
}

// Both binary files start with this header. MergePreviousOrderLog also builds one from the current
// clock to compare with the header it read, so a change to the date or id fields affects which
// logs are merged.
protocol::ExportFileHeader OrderFileHeader(int32_t memberId, int32_t traderId, const OrderLogClock& clock) {
  protocol::ExportFileHeader h{};
  h.fileType = 'N';
  h.fileKind = 'O';
  h.memberId = memberId;
  h.traderId = traderId;
  h.day = clock.day;
  h.month = clock.month;
  h.century = clock.century;
  h.year = clock.year;
  h.hour = clock.hour;
  h.minute = clock.minute;
  h.second = clock.second;
  return h;
}

std::vector<char> OrderLogFileBytes(const protocol::ExportFileHeader& header,
                                    std::span<const protocol::OrderLogEntry> entries) {
  std::vector<char> out;
  out.reserve(protocol::kOrderLogEntriesOffset + entries.size() * kEntryBytes);
  // Holds the place of the checksum. The sum is computed while these four bytes are still zero,
  // and is then written over them.
  Append(out, uint32_t{0});
  Append(out, header);
  // Entries are stored exactly as they lie in memory and read back the same way by the merge, so a
  // change to the layout of OrderLogEntry also changes the file format.
  const char* first = reinterpret_cast<const char*>(entries.data());
  out.insert(out.end(), first, first + entries.size_bytes());
  const uint32_t sum =
      XorChecksum({reinterpret_cast<const uint8_t*>(out.data()), out.size()});
  // Stores the sum lowest byte first: 0x11223344 becomes the bytes 44 33 22 11.
  for (int i = 0; i < 4; ++i) out[size_t(i)] = char(sum >> (8 * i));
  return out;
}

std::vector<char> OrderFileBytes(const protocol::ExportFileHeader& header,
                                 std::span<const protocol::OrderLogEntry> entries) {
  std::vector<char> out;
  out.reserve(kHeaderBytes + entries.size() * sizeof(protocol::OrderLogRecord));
  Append(out, header);
  for (const protocol::OrderLogEntry& e : entries) {
    // Skipped entries leave no gap, so the number of records can be smaller than the number of
    // entries and the reserved size is an upper bound.
    if (!IsCurrencyCode(e.scripCode)) Append(out, RecordOf(e));
  }
  return out;
}

std::string OrderCsvText(std::span<const protocol::OrderLogEntry> entries) {
  std::string text =
      "B/S,Scrip Id,Qty,RevQty,Limit Rate,Trig Rate,Time,OrderId,Order Type,ClientId,Client Type, Retaintion "
      "Status,C,Reply\n";
  for (const protocol::OrderLogEntry& e : entries) {
    // Only entries of kind 'N' are listed. Commit gives client id and client type rectifications
    // the kinds 'Y' and 'I', so they appear in the binary files but not here.
    if (e.recordKind == 'N') text += CsvLine(e);
  }
  return text;
}

// Changes the in-memory log, not the file. It must run before the log file is written, because
// that write replaces the earlier entries it reads. A missing file or one from another session
// ends it silently; other refusals are logged, and in each of these cases the current entries stay
// untouched.
void MergePreviousOrderLog() {
  const OrderFilesContext& c = OrderFiles();
  const int32_t member = c.memberId(), trader = c.traderId();
  const std::string name = OrderLogFileName(member, trader);
  std::ifstream in(InstallPath(name), std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guards the fixed-offset copies below and the later subtraction, which is unsigned and would
  // wrap to a huge count for a shorter file.
  if (bytes.size() < protocol::kOrderLogEntriesOffset) {
    Log("order files: " + name + " is shorter than its header: not merged");
    return;
  }
  protocol::ExportFileHeader header{};
  std::memcpy(&header, bytes.data() + protocol::kOrderLogChecksumBytes, sizeof header);
  if (!SameSession(header, OrderFileHeader(member, trader, Clock()))) return;
  uint32_t stored = 0;
  std::memcpy(&stored, bytes.data(), sizeof stored);
  if (stored != XorChecksum({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) {
    Log("order files: " + name + " fails its checksum: not merged");
    return;
  }
  // Integer division ignores a trailing part that is smaller than one entry.
  const size_t earlier = (bytes.size() - protocol::kOrderLogEntriesOffset) / kEntryBytes;
  OrderLogState& s = OrderLog();
  const std::vector<protocol::OrderLogEntry> current(OrderLogEntries().begin(), OrderLogEntries().end());
  const size_t total = earlier + current.size();
  std::vector<protocol::OrderLogEntry> merged;
  try {
    // Rounds up to whole blocks and always leaves at least one free slot: a total of exactly one
    // block gives two blocks. The next append relies on finding room at the count.
    merged.resize(((total / kOrderLogBlockEntries) + 1) * kOrderLogBlockEntries);
  } catch (const std::bad_alloc&) {
    Log("order files: no memory to merge " + name);
    return;
  }
  // Keeps the same limit that Resize enforces for ordinary growth.
  if (merged.size() > s.memoryLimitEntries) {
    Log("order files: no memory to merge " + name);
    return;
  }
  if (earlier) std::memcpy(merged.data(), bytes.data() + protocol::kOrderLogEntriesOffset, earlier * kEntryBytes);
  std::copy(current.begin(), current.end(), merged.begin() + std::ptrdiff_t(earlier));
  s.entries = std::move(merged);
  s.count = int32_t(total);
  // Has to follow the new storage size, because Commit compares the count with it to decide when
  // to grow.
  s.lastIndex = int32_t(s.entries.size()) - 1;
  Log(Format("order files: %zu entries of an earlier run merged from %s", earlier, name.c_str()));
}

void WriteOrderCsv() {
  const OrderFilesContext& c = OrderFiles();
  WriteCsvFile(c.memberId(), c.traderId(), Clock());
}

// An empty log returns before the merge, so a run without entries leaves the earlier files of the
// day alone.
int SaveOrderFiles() {
  const OrderFilesContext& c = OrderFiles();
  const int32_t member = c.memberId(), trader = c.traderId();
  if (member == 0 || trader == 0 || trader == 200 || OrderLog().count <= 0) return 0;
  MergePreviousOrderLog();
  // The clock is read once for the header and the dated names, so all of them carry the same date
  // even if midnight passes during the save.
  const OrderLogClock clock = Clock();
  const protocol::ExportFileHeader header = OrderFileHeader(member, trader, clock);
  // Taken after the merge on purpose: the merge replaces the storage, and a view obtained earlier
  // would point to freed memory.
  const auto entries = OrderLogEntries();
  bool all = WriteOne(OrderLogFileName(member, trader), OrderLogFileBytes(header, entries));
  // The write stands to the left of && so that it is attempted even when an earlier file failed;
  // with the operands swapped, one failure would skip the rest.
  all = WriteOne(OrderFileName(clock.day, clock.month, clock.year, member, trader), OrderFileBytes(header, entries)) &&
        all;
  all = WriteCsvFile(member, trader, clock) && all;
  return all ? 1 : -1;
}

/*
 * Keeps deletion replies as packed records in one process-wide store and saves them to disk. A
 * reply's bytes are first read into a struct, then joined with the order's row in the next free
 * entry. A save writes the taken entries behind a common header, and the first one also pulls the
 * earlier log into memory. Scrip lookup, message boxes, session and folder come through
 * replaceable hooks in the state. No lock is taken, so the calls must not overlap between threads.
 */
#include "workstation/admin/deletionlog/admin_deletion_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/xor_checksum.h"
#include "platform/files/install_path.h"
#include "protocol/export_file_header.h"

namespace {

constexpr uint8_t kLogFileType = 'J';
constexpr size_t kChecksumBytes = 4;
constexpr size_t kHeaderBytes = sizeof(protocol::ExportFileHeader);

// Until `scripId` is replaced it answers false, so appends are refused.
AdminDeletionLogServices DefaultDeletionLogServices() {
  AdminDeletionLogServices v;
  v.scripId = [](int32_t, std::string&) { return false; };
  v.showBox = [](std::string_view, std::string_view) {};
  v.log = [](const std::string&) {};
  v.session = [] { return TradeFileSession{}; };
  v.installFolder = [] { return std::filesystem::path("."); };
  return v;
}

// Held by pointer so that a reset can swap the whole state; references obtained before the reset
// then dangle.
std::unique_ptr<AdminDeletionLogState>& DeletionLogPointer() {
  static auto state = [] {
    auto s = std::make_unique<AdminDeletionLogState>();
    s->services = DefaultDeletionLogServices();
    return s;
  }();
  return state;
}

// The source may lack a terminator, so its length is bounded by `width`. At most N - 1 bytes are
// copied into the zeroed field, which leaves it terminated: a 12-byte field takes 11 characters.
template <size_t N>
void CopyText(char (&field)[N], const char* from, size_t width) {
  std::memset(field, 0, N);
  std::memcpy(field, from, strnlen(from, std::min(width, N - 1)));
}

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Writes all bytes and closes; false when any write or the close failed.
bool WriteWhole(File file, const std::string& bytes, bool checksum) {
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  if (ok && checksum) ok = std::fflush(file.get()) == 0 && WriteXorChecksum(file.get()) == 1;
  // The close comes first in the expression so that it runs even after a failed write. Releasing
  // the pointer keeps FileCloser from closing the file a second time.
  return std::fclose(file.release()) == 0 && ok;
}

std::string HeaderBytes(const TradeFileSession& session) {
  const protocol::ExportFileHeader header = MakeExportFileHeader(kLogFileType, kLogFileType, session);
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// Only the taken entries are written, not the spare ones of the block: 3 entries give 426 bytes.
// The struct's memory layout is the file format, so changing a field changes the files.
std::string EntryBytes(const AdminDeletionLogState& s) {
  return std::string(reinterpret_cast<const char*>(s.entries.data()), s.count * sizeof(AdminDeletionLogEntry));
}

}  // namespace

AdminDeletionLogState& AdminDeletionLog() { return *DeletionLogPointer(); }

void ResetAdminDeletionLog() {
  auto fresh = std::make_unique<AdminDeletionLogState>();
  fresh->services = DefaultDeletionLogServices();
  DeletionLogPointer() = std::move(fresh);
}

bool ReadAdminDeletionReply(const uint8_t* reply, size_t length, AdminDeletionReply& out) {
  if (!reply || length < kAdminDeletionReplyLength) return false;
  // The fields are copied bytewise because the buffer may have any alignment. The text fills bytes
  // 28 to 67 and ends at a zero byte or after 40 characters.
  std::memcpy(&out.status, reply + 8, 2);
  std::memcpy(out.date, reply + 20, 3);
  std::memcpy(out.time, reply + 23, 3);
  const char* text = reinterpret_cast<const char*>(reply + 28);
  out.message.assign(text, strnlen(text, kAdminDeletionReplyLength - 28));
  return true;
}

bool AllocAdminDeletionLog() {
  AdminDeletionLogState& s = AdminDeletionLog();
  try {
    // Replaces whatever the store held, which is why `count` returns to zero below.
    s.entries.assign(kAdminDeletionLogBlock, AdminDeletionLogEntry{});
  } catch (const std::bad_alloc&) {
    s.services.showBox("OrderLog Data : Memory Allocation Failure", "Error");
    return false;
  }
  s.count = 0;
  s.allocated = true;
  return true;
}

bool ExpandAdminDeletionLog() {
  AdminDeletionLogState& s = AdminDeletionLog();
  try {
    s.entries.resize(s.entries.size() + kAdminDeletionLogBlock, AdminDeletionLogEntry{});
  } catch (const std::bad_alloc&) {
    s.services.showBox("OrderLog Data : Memory Expansion Failure", "Error");
    return false;
  }
  // Growing from 50 to 100 entries clears 50 to 99.
  InitAdminDeletionLogRecords(s.entries.size() - kAdminDeletionLogBlock, kAdminDeletionLogBlock);
  return true;
}

size_t InitAdminDeletionLogRecords(size_t start, size_t n) {
  AdminDeletionLogState& s = AdminDeletionLog();
  const size_t end = std::min(start + n, s.entries.size());
  for (size_t i = start; i < end; ++i) s.entries[i] = AdminDeletionLogEntry{};
  return start + n - 1;
}

bool AppendAdminDeletionLog(const AdminPendingOrderRow& row, const AdminDeletionReply& reply) {
  AdminDeletionLogState& s = AdminDeletionLog();
  const protocol::AdminPendingOrderEntry& o = row.order;
  std::string scripId;
  // The lookup precedes any allocation, so an unknown scrip leaves the store as it was.
  if (!s.services.scripId(o.scripCode, scripId)) {
    s.services.showBox("Scrip not present in ScripMaster", "Error");
    return false;
  }
  if (!s.allocated && !AllocAdminDeletionLog()) return false;
  if (s.count >= s.entries.size() && !ExpandAdminDeletionLog()) return false;
  // Taken only after the store has grown, since growing may move the entries and invalidate a
  // reference.
  AdminDeletionLogEntry& e = s.entries[s.count];
  // Zeroes the unused bytes too, as the whole record goes to disk.
  e = AdminDeletionLogEntry{};
  e.scripCode = o.scripCode;
  e.quantity = o.quantity;
  e.revealedQuantity = o.revealedQuantity;
  e.rate = o.rate;
  e.triggerRate = o.triggerRate;
  e.orderId = o.orderId;
  e.orderWord = uint16_t(o.retention);
  e.clientType = o.clientType;
  e.orderSuffix = o.type;
  e.side = o.side;
  std::memcpy(e.replyTime, reply.time, 3);
  std::memcpy(e.replyDate, reply.date, 3);
  e.replyStatus = reply.status;
  CopyText(e.clientId, o.clientId, sizeof o.clientId);
  CopyText(e.scripId, scripId.c_str(), 11);
  CopyText(e.replyMessage, reply.message.c_str(), sizeof e.replyMessage - 1);
  e.traderId = o.traderId;
  e.locationId = o.locationId;
  // Counted last, once the entry is complete.
  ++s.count;
  return true;
}

std::filesystem::path AdminDeletionCurrentLogPath(const std::filesystem::path& folder, int32_t member, int32_t trader) {
  char name[48];
  // Three digits is a minimum width: member 7 and trader 12 give "Adel007.012", while a member of
  // 1234 keeps all four digits.
  std::snprintf(name, sizeof name, ".\\Adel%03ld.%03d", long(member), int(trader));
  return platform::ResolveInstallPath(name, platform::PathOrigin::kSystem, folder).path;
}

std::filesystem::path AdminDeletionDayLogPath(const std::filesystem::path& folder, const TradeFileSession& session) {
  char name[64];
  // 5 March 2024 with member 7 gives "Adel050324007.adl".
  std::snprintf(name, sizeof name, ".\\LogFiles\\Admin\\Adel%02d%02d%02d%03ld.adl", int(session.day),
                int(session.month), int(session.year % 100), long(session.memberId));
  return platform::ResolveInstallPath(name, platform::PathOrigin::kSystem, folder).path;
}

void MergeAdminDeletionLog() {
  AdminDeletionLogState& s = AdminDeletionLog();
  if (s.merged) return;
  // Set before any check, so a missing or refused file is not tried again. It also keeps later
  // saves from reading back entries this run wrote itself, which would double them.
  s.merged = true;
  const TradeFileSession session = s.services.session();
  const std::filesystem::path path =
      AdminDeletionCurrentLogPath(s.services.installFolder(), session.memberId, session.traderId);
  File file(std::fopen(path.string().c_str(), "rb"));
  if (!file) return;
  if (VerifyXorChecksum(file.get()) != 1) {
    s.services.log("deletion log: " + path.string() + " fails its checksum: not merged");
    return;
  }
  protocol::ExportFileHeader header{};
  // The checksum check has used the stream, so the position is set explicitly to the header behind
  // the 4-byte checksum word.
  if (std::fseek(file.get(), long(kChecksumBytes), SEEK_SET) != 0 ||
      std::fread(&header, sizeof header, 1, file.get()) != 1)
    return;
  // Built from the current session by the same function that a save uses, so both sides of the
  // comparison have the same form.
  const protocol::ExportFileHeader today = MakeExportFileHeader(kLogFileType, kLogFileType, session);
  if (header.fileType != kLogFileType || header.fileKind != kLogFileType || header.day != today.day ||
      header.month != today.month || header.year != today.year || header.century != today.century ||
      header.memberId != today.memberId || header.traderId != today.traderId) {
    s.services.log("deletion log: " + path.string() + " is of another day or user: not merged");
    return;
  }
  std::vector<AdminDeletionLogEntry> earlier;
  // Reading stops at the first incomplete record, so a partial one at the end is dropped.
  AdminDeletionLogEntry e;
  while (std::fread(&e, sizeof e, 1, file.get()) == 1) earlier.push_back(e);
  if (earlier.empty()) return;
  std::vector<AdminDeletionLogEntry> merged = std::move(earlier);
  merged.insert(merged.end(), s.entries.begin(), s.entries.begin() + long(s.count));
  // Taken before the padding below, which adds unused entries. With 60 earlier and 5 new ones the
  // count is 65 and the store gets 100; a total of exactly 50 also gets 100, leaving a free block.
  s.count = merged.size();
  // The store keeps whole blocks.
  merged.resize((merged.size() / kAdminDeletionLogBlock + 1) * kAdminDeletionLogBlock, AdminDeletionLogEntry{});
  s.entries = std::move(merged);
  // Without this the next append would allocate afresh and drop the merged entries.
  s.allocated = true;
}

bool SaveAdminDeletionLog() {
  AdminDeletionLogState& s = AdminDeletionLog();
  // Tested before the merge, so a run that logged nothing leaves the files untouched.
  if (s.count == 0) return false;
  // Must come before the current log is opened, because "w+b" truncates it and the earlier entries
  // would be lost.
  MergeAdminDeletionLog();
  const TradeFileSession session = s.services.session();
  const std::filesystem::path folder = s.services.installFolder();
  const std::string body = HeaderBytes(session) + EntryBytes(s);
  const std::filesystem::path current = AdminDeletionCurrentLogPath(folder, session.memberId, session.traderId);
  // Four zero bytes hold the place of the checksum word ahead of the body; the day log gets the
  // same body without them.
  if (!WriteWhole(File(std::fopen(current.string().c_str(), "w+b")), std::string(kChecksumBytes, '\0') + body, true)) {
    s.services.log("deletion log: " + current.string() + " could not be written");
    return false;
  }
  const std::filesystem::path day = AdminDeletionDayLogPath(folder, session);
  std::error_code error;
  // The error is not examined here; if the folder is missing, opening the day log fails and is
  // logged. The current log has already been written by then, although the result is false.
  std::filesystem::create_directories(day.parent_path(), error);
  if (!WriteWhole(File(std::fopen(day.string().c_str(), "w+b")), body, false)) {
    s.services.log("deletion log: " + day.string() + " could not be written");
    return false;
  }
  return true;
}

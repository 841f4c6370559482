/*
 * Logs the day's administrative actions on trader, scrip and group limits in memory, and writes
 * them to files on request. LogAdminAction builds an entry, Append puts it in its store, and
 * Journal writes it to disk at once so that it survives a crash. StartAdminLogs reads a leftover
 * journal back in; SaveAdminLogs merges the day's earlier file, replaces it, starts a fresh
 * journal and writes the dated and CSV files. The functions share the one AdminLogs object without
 * a lock, so calls must not overlap.
 */
#include "workstation/limits/admin/admin_action_log.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "common/xor_checksum.h"
#include "platform/files/atomic_rewrite.h"
#include "protocol/byte_reader.h"
#include "workstation/limits/admin/admin_log_layout.h"
#include "workstation/limits/admin/trader_limit_tables.h"

namespace fs = std::filesystem;
using namespace admin_log;

namespace {

struct AdminLogs {
  bool started = false;
  // Set once the day's file has been dealt with. A second merge would add the entries of that file
  // again.
  bool merged = false;
  AdminLogContext context;
  // The vectors are sized ahead of use, so the valid part of a store is its count times the entry
  // size, not the vector's size.
  std::array<std::vector<uint8_t>, kStoreCount> stores;  // entries back to back
  std::array<int32_t, kStoreCount> counts{};
  // Set when a store could not grow; further entries for that store are ignored until the logs are
  // stopped.
  std::array<bool, kStoreCount> dropping{};
  FILE* journal = nullptr;
  int unsaved = 0;  // entries journaled since the last save
};

AdminLogs& Logs() {
  static AdminLogs logs;
  return logs;
}

void Report(const std::string& text) {
  if (Logs().context.report) Logs().context.report(text);
}

// Without a host clock the time is midnight on 1 January 2000.
Clock Now() {
  int c[6] = {0, 0, 0, 1, 1, 2000};
  if (Logs().context.hostClock) Logs().context.hostClock(c);
  return Clock{c[0], c[1], c[2], c[3], c[4], c[5]};
}

// Writes one byte for the store and then the raw entry, the layout RecoverJournal walks through.
// The flush hands the entry to the system straight away. The unsaved count rises even when the
// write fails, which keeps StopAdminLogs from deleting the journal.
void Journal(Store store, const uint8_t* entry) {
  AdminLogs& l = Logs();
  if (!l.journal) return;
  const uint8_t kind = static_cast<uint8_t>(store);
  if (std::fwrite(&kind, 1, 1, l.journal) != 1 || std::fwrite(entry, kEntrySize[store], 1, l.journal) != 1 ||
      std::fflush(l.journal) != 0)
    Report("Admin log journal: write failed");
  ++l.unsaved;
}

// Appends one entry, growing the store by 50 entries when it is full.
void Append(Store store, const std::vector<uint8_t>& entry, bool journal = true) {
  AdminLogs& l = Logs();
  if (l.dropping[store]) return;
  const size_t size = kEntrySize[store];
  std::vector<uint8_t>& s = l.stores[store];
  try {
    // With 50 entries in a store sized for 50, the 51st makes it grow to 100.
    if (static_cast<size_t>(l.counts[store] + 1) * size > s.size()) s.resize(s.size() + kStoreGrowth * size, 0);
  } catch (const std::bad_alloc&) {
    Report(std::string(kStoreName[store]) + " Data : Memory Expansion Failure");
    l.dropping[store] = true;
    return;
  }
  // Copies the store's fixed entry size, so the entry passed in must be at least that long.
  std::memcpy(s.data() + static_cast<size_t>(l.counts[store]) * size, entry.data(), size);
  ++l.counts[store];
  // Entries already on disk, from the journal or the day's file, come with journal off so that
  // they are not written twice.
  if (journal) Journal(store, entry.data());
}

// Instrument kind 'X' has its own store and entry layout; the two must match, because stores are
// read back in fixed-size steps.
void AppendScrip(const AdminLogScripValues& v, int16_t code, const char* text) {
  if (v.instrumentKind == 'X')
    Append(kCurrencyScripWise, CurrencyScripEntry(v, Now(), code, text));
  else
    Append(kScripWise, ScripEntry(v, Now(), code, text));
}

// kAdminLogJustApplied stands for the staged record instead of a table row. Other indexes must lie
// below both the next free row and the table's size, or the result is null.
const TraderLimitRecord* TraderRow(int32_t index) {
  if (index == kAdminLogJustApplied) return &StagedTraderLimitRecord();
  const TraderLimitTables& t = TraderLimitTablesState();
  if (index < 0 || index >= t.nextRow || index >= static_cast<int32_t>(t.main.size())) return nullptr;
  return &t.main[index];
}

// An index that matches no row is returned unchanged and so ends up in the log as the trader id.
int32_t TraderIdOfRow(int32_t index) {
  const TraderLimitRecord* r = TraderRow(index);
  return r ? r->traderId : index;
}

// Writes one entry for each scrip and group row the sources deliver, with the trader id replaced
// by the target's. Scrip rows with code 0 are skipped, and a missing row hook ends its loop at
// once.
void AppendCopy(int32_t target, const char* text) {
  const AdminLogSources& src = AdminLogSourceHooks();
  const int32_t scrips = src.scripRowCount ? src.scripRowCount() : 0;
  for (int32_t i = 0; i < scrips && src.scripRow; ++i) {
    AdminLogScripValues v;
    if (!src.scripRow(i, v) || v.scripCode == 0) continue;
    v.traderId = target;
    AppendScrip(v, kAdminLimitsCopied, text);
  }
  const int32_t groups = src.groupRowCount ? src.groupRowCount() : 0;
  for (int32_t i = 0; i < groups && src.groupRow; ++i) {
    AdminLogGroupValues v;
    if (!src.groupRow(i, v)) continue;
    v.traderId = target;
    Append(kGroupWise, GroupEntry(v, Now(), kAdminLimitsCopied, text));
  }
}

int32_t WindowTrader() {
  const AdminLogSources& src = AdminLogSourceHooks();
  return src.windowTrader ? src.windowTrader() : 0;
}

fs::path AdminFolder() { return Logs().context.installFolder / "LogFiles" / "Admin"; }

// Formats that use fewer than four numbers are fine, as snprintf ignores surplus arguments.
std::string Name(const char* format, long a, long b = 0, long c = 0, long d = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
  return buffer;
}

// Member 7 gives AdLog007.adf, and AdLog007.jnl for the journal.
fs::path AdfPath() { return AdminFolder() / Name("AdLog%03ld.adf", Logs().context.memberNumber); }
fs::path JournalPath() { return AdminFolder() / Name("AdLog%03ld.jnl", Logs().context.memberNumber); }

// Moves a file that must not be lost out of the way under a dated name.
void KeepAside(const fs::path& path, const std::string& why) {
  const Clock c = Now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  fs::path kept = path;
  kept.replace_filename(path.stem().string() + stamp + path.extension().string());
  std::error_code error;
  // When two files are set aside within the same second, the later one gets -1, -2 and so on after
  // the stamp.
  for (int n = 1; fs::exists(kept, error) && n < 100; ++n)
    kept.replace_filename(path.stem().string() + stamp + "-" + std::to_string(n) + path.extension().string());
  fs::rename(path, kept, error);
  if (error)
    Report("Admin log: " + path.filename().string() + " " + why + " and could not be kept aside");
  else
    Report("Admin log: " + path.filename().string() + " " + why + ", kept as " + kept.filename().string());
}

// The bytes may be incomplete when ok comes back false, so callers have to look at ok first.
std::vector<uint8_t> ReadAll(const fs::path& path, bool* ok) {
  std::vector<uint8_t> bytes;
  *ok = false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  *ok = !std::ferror(f);
  std::fclose(f);
  return bytes;
}

// A journal a workstation left when it died: today's entries come back into
// the stores (the save merges and writes them); another day's is kept aside.
void RecoverJournal() {
  AdminLogs& l = Logs();
  const fs::path path = JournalPath();
  std::error_code error;
  if (!fs::exists(path, error)) return;
  bool ok = false;
  const std::vector<uint8_t> bytes = ReadAll(path, &ok);
  const Clock c = Now();
  // The size test comes first so that the header bytes can be read. They must match what
  // OpenJournal writes: the mark, the member number in bytes 4 to 7, then day, month and two-digit
  // year.
  if (!ok || bytes.size() < kJournalHeader || std::memcmp(bytes.data(), "KDPJ", 4) != 0 ||
      static_cast<int32_t>(protocol::LoadLe32(bytes.data() + 4)) != l.context.memberNumber || bytes[8] != c.day ||
      bytes[9] != c.month || bytes[10] != c.year % 100) {
    KeepAside(path, "is not today's");
    return;
  }
  size_t at = kJournalHeader;
  int recovered = 0;
  while (at < bytes.size()) {
    const uint8_t kind = bytes[at];
    // Entries have no separators, so after an unknown store number or a cut-off entry there is no
    // way to find the next one, and reading stops.
    if (kind >= kStoreCount || at + 1 + kEntrySize[kind] > bytes.size()) break;  // a torn last entry
    // Not journaled again: the bytes are still in the file, which OpenJournal opens for appending.
    Append(static_cast<Store>(kind),
           std::vector<uint8_t>(bytes.begin() + at + 1, bytes.begin() + at + 1 + kEntrySize[kind]), false);
    at += 1 + kEntrySize[kind];
    ++recovered;
  }
  if (recovered && Logs().context.inform)
    Logs().context.inform("Admin log: " + std::to_string(recovered) + " entries recovered from the journal");
}

void OpenJournal() {
  AdminLogs& l = Logs();
  const fs::path path = JournalPath();
  std::error_code error;
  // Has to be asked before fopen, which creates the file. An existing journal already has its
  // header and keeps its entries.
  const bool existed = fs::exists(path, error);
  l.journal = std::fopen(path.c_str(), "ab");
  if (!l.journal) {
    Report("Admin log: the journal " + path.filename().string() + " cannot be opened");
    return;
  }
  if (!existed) {
    const Clock c = Now();
    uint8_t header[kJournalHeader] = {'K', 'D', 'P', 'J'};
    protocol::StoreLe32(header + 4, static_cast<uint32_t>(l.context.memberNumber));
    header[8] = static_cast<uint8_t>(c.day);
    header[9] = static_cast<uint8_t>(c.month);
    header[10] = static_cast<uint8_t>(c.year % 100);
    if (std::fwrite(header, sizeof header, 1, l.journal) != 1 || std::fflush(l.journal) != 0)
      Report("Admin log journal: write failed");
  }
}

void CloseJournal() {
  AdminLogs& l = Logs();
  if (l.journal) std::fclose(l.journal);
  l.journal = nullptr;
}

// Builds a file image from the header and the used part of the stores. MergeAdminLogFile reads the
// sections back in the same kFileSections order, so the two must change together.
std::string Sections(bool withChecksumWord) {
  AdminLogs& l = Logs();
  std::string out;
  if (withChecksumWord) out.append(4, '\0');
  const std::vector<uint8_t> header = FileHeader(l.context.memberNumber, l.counts, Now());
  out.append(header.begin(), header.end());
  for (Store s : kFileSections)
    out.append(reinterpret_cast<const char*>(l.stores[s].data()), static_cast<size_t>(l.counts[s]) * kEntrySize[s]);
  return out;
}

bool Replace(const fs::path& path, const std::string& contents) {
  std::string error;
  if (platform::ReplaceFileContents(path, contents, &error) == platform::ReplaceOutcome::kReplaced) return true;
  Report("Admin log: " + path.filename().string() + " not written: " + error);
  return false;
}

void WriteCurrencyCsv() {
  AdminLogs& l = Logs();
  const Clock c = Now();
  const fs::path path = AdminFolder() / Name("AdSLog%03ld.CSV", l.context.memberNumber);
  char date[40];
  // For 5 March 2024 this gives "05-03-2024", ten characters, which are compared below with the
  // start of the existing file.
  std::snprintf(date, sizeof date, "%02d-%02d-%02d%02d", c.day, c.month, c.year / 100, c.year % 100);
  std::error_code error;
  if (fs::exists(path, error)) {
    bool ok = false;
    const std::vector<uint8_t> old = ReadAll(path, &ok);
    if (!ok || old.size() < 10 || std::memcmp(old.data(), date, 10) != 0) KeepAside(path, "is of another day");
  }
  // Opened for appending, so a later save on the same day adds its block after the earlier ones.
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    Report("Admin log: " + path.filename().string() + " cannot be opened");
    return;
  }
  const std::string text = CurrencyCsvBlock(date, c, l.stores[kCurrencyScripWise], l.counts[kCurrencyScripWise]);
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
    Report("Admin log: " + path.filename().string() + " not fully written");
  std::fclose(f);
}

}  // namespace

AdminLogSources& AdminLogSourceHooks() {
  static AdminLogSources sources;
  return sources;
}

int StartAdminLogs(const AdminLogContext& context) {
  // Closes a journal still open from an earlier start and clears the stores before the new context
  // goes in.
  StopAdminLogs();
  AdminLogs& l = Logs();
  l.context = context;
  // For other trader ids started stays false, and LogAdminAction and SaveAdminLogs then do
  // nothing.
  if (context.loggedTraderId != 0 && context.loggedTraderId != 200) return 0;
  for (int s = 0; s < kStoreCount; ++s) {
    try {
      l.stores[s].assign(kStoreGrowth * kEntrySize[s], 0);
    } catch (const std::bad_alloc&) {
      Report(std::string(kStoreName[s]) + " Data : Memory Allocation Failure");
      return 0;
    }
  }
  l.started = true;
  std::error_code error;
  fs::create_directories(AdminFolder(), error);
  // With member number 0 the entries live in memory alone: there is no journal, and SaveAdminLogs
  // returns 0.
  if (context.memberNumber != 0) {
    // Recovery must come before OpenJournal, which would create the file when there is none.
    RecoverJournal();
    OpenJournal();
    // Recovered entries bypassed Journal and were not counted there. Counting them here keeps
    // StopAdminLogs from deleting the journal before a save.
    l.unsaved = l.counts[kTraderWise] + l.counts[kScripWise] + l.counts[kGroupWise] + l.counts[kGeneral] +
                l.counts[kCurrencyScripWise];
  }
  return 1;
}

void StopAdminLogs() {
  AdminLogs& l = Logs();
  // Worked out before CloseJournal clears the pointer. A journal with unsaved entries stays on
  // disk for the next start to recover.
  const bool nothingUnsaved = l.journal && l.unsaved == 0;
  CloseJournal();
  std::error_code error;
  if (nothingUnsaved) fs::remove(JournalPath(), error);
  // Comes last, because JournalPath above still needs the folder and member number from the
  // context.
  l = AdminLogs{};
}

AdminLogCounts AdminLogEntryCounts() {
  const AdminLogs& l = Logs();
  return {l.counts[kTraderWise], l.counts[kScripWise], l.counts[kCurrencyScripWise], l.counts[kGroupWise],
          l.counts[kGeneral]};
}

// What the index means depends on the action: a table row for applied limits, but the trader id
// itself for a password reset or a failed copy. Unknown codes are ignored, and a null text counts
// as empty.
void LogAdminAction(int32_t index, int16_t actionCode, const char* text) {
  AdminLogs& l = Logs();
  if (!l.started) return;
  if (!text) text = "";
  const AdminLogSources& src = AdminLogSourceHooks();
  const Clock now = Now();
  switch (actionCode) {
    case kAdminTraderLimitsApplied:
    case kAdminTraderLimitsDownloaded: {
      const TraderLimitRecord* r = TraderRow(index);
      if (r && r->traderId != 0) Append(kTraderWise, TraderEntry(*r, now, actionCode, text));
      break;
    }
    case kAdminTraderSuspended:
    case kAdminTraderActivated:
      Append(kGeneral, GeneralEntry(TraderIdOfRow(index),
                                    actionCode == kAdminTraderSuspended ? "SUSPEND" : "ACTIVATE", now, text));
      break;
    case kAdminAllSuspended:
    case kAdminAllActivated:
      // The -1 takes the place of a trader id because the action covers all traders.
      Append(kGeneral, GeneralEntry(-1, actionCode == kAdminAllSuspended ? "SUSPEND ALL" : "ACTIVATE ALL", now, text));
      break;
    case kAdminPasswordReset:
      Append(kGeneral, GeneralEntry(index, "RESET PASSWORD", now, text));
      break;
    case kAdminPasswordChanged:
      Append(kGeneral, GeneralEntry(0, "CHANGE PASSWORD", now, text));
      break;
    case kAdminScripLimitAdded:
    case kAdminScripLimitUpdated:
    case kAdminScripLimitDeleted:
    case kAdminScripLimitsDownloaded: {
      AdminLogScripValues v;
      if (!src.scripRow || !src.scripRow(index, v)) break;
      // Values read from a row get the trader selected in the window, while values just applied
      // keep the trader id they came with.
      if (index != kAdminLogJustApplied) v.traderId = WindowTrader();
      AppendScrip(v, actionCode, text);
      break;
    }
    case kAdminGroupLimitsApplied:
    case kAdminGroupLimitsDownloaded: {
      AdminLogGroupValues v;
      if (src.groupRow && src.groupRow(index, v)) Append(kGroupWise, GroupEntry(v, now, actionCode, text));
      break;
    }
    case kAdminLimitsCopied:
      AppendCopy(TraderIdOfRow(index), text);
      break;
    case kAdminLimitsCopyFailed:
      AppendCopy(index, text);
      break;
    case kAdminTraderDownloadFailed:
      Append(kTraderWise, FailedDownloadEntry(now, actionCode, text));
      break;
    // A failed refresh has no row to show, so the entry holds default values apart from the trader
    // and the text.
    case kAdminScripRefreshFailed: {
      AdminLogScripValues v;
      v.traderId = WindowTrader();
      Append(kScripWise, ScripEntry(v, now, actionCode, text));
      break;
    }
    case kAdminGroupRefreshFailed: {
      AdminLogGroupValues v;
      v.traderId = WindowTrader();
      Append(kGroupWise, GroupEntry(v, now, actionCode, text));
      break;
    }
    default:
      break;
  }
}

// Puts the entries saved earlier today in front of those in memory, so that replacing the file
// loses neither. It does its work once after each start.
void MergeAdminLogFile() {
  AdminLogs& l = Logs();
  if (l.merged) return;
  const fs::path path = AdfPath();
  std::error_code error;
  if (!fs::exists(path, error)) {
    l.merged = true;
    return;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  bool checksumOk = f && VerifyXorChecksum(f) == 1;
  if (f) std::fclose(f);
  bool ok = false;
  const std::vector<uint8_t> bytes = ReadAll(path, &ok);
  const Clock c = Now();
  // The header is read from offset 4, behind the checksum word.
  std::optional<FileCounts> old = ok && checksumOk ? ReadFileHeader(bytes, 4) : std::nullopt;
  if (!old || old->member != l.context.memberNumber) {
    KeepAside(path, "is damaged or not this member's");
    l.merged = true;
    return;
  }
  if (old->day != c.day || old->month != c.month || old->year2 != c.year % 100 || old->century != c.year / 100) {
    // An earlier day's file: its entries live on in that day's .adl.
    l.merged = true;
    return;
  }
  // The joined lists are built completely before a store is touched, so running out of memory here
  // leaves the stores as they were.
  std::array<std::vector<uint8_t>, kStoreCount> combined;
  try {
    size_t at = kAdfEntriesAt;
    for (Store s : kFileSections) {
      const size_t oldBytes = static_cast<size_t>(old->counts[s]) * kEntrySize[s];
      combined[s].assign(bytes.begin() + at, bytes.begin() + at + oldBytes);
      combined[s].insert(combined[s].end(), l.stores[s].begin(),
                         l.stores[s].begin() + static_cast<size_t>(l.counts[s]) * kEntrySize[s]);
      at += oldBytes;
    }
  } catch (const std::bad_alloc&) {
    Report("Admin log: the day's earlier entries could not be merged");
    // The save that follows replaces this file, so it is moved aside to keep its entries.
    KeepAside(path, "could not be merged");
    l.merged = true;
    return;
  }
  for (Store s : kFileSections) {
    // The stores are refilled from the start through Append, which grows them as needed. With 3
    // entries in the file and 2 in memory, the count ends at 5.
    l.counts[s] = 0;
    const size_t size = kEntrySize[s];
    for (size_t at = 0; at + size <= combined[s].size(); at += size)
      Append(s, std::vector<uint8_t>(combined[s].begin() + at, combined[s].begin() + at + size), false);
  }
  l.merged = true;
}

int SaveAdminLogs() {
  AdminLogs& l = Logs();
  if (!l.started || l.context.memberNumber == 0) return 0;
  int total = 0;
  for (int32_t n : l.counts) total += n;
  if (total == 0) return 0;
  std::error_code error;
  fs::create_directories(AdminFolder(), error);
  // Must come before Sections, which writes just what the stores hold.
  MergeAdminLogFile();
  std::string adf = Sections(true);
  // The checksum is taken while its own four bytes are still zero and is then stored in them.
  protocol::StoreLe32(adf.data(),
                      XorChecksum(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(adf.data()), adf.size())));
  // If the replacement fails, the journal and the unsaved count stay, so the entries can still be
  // recovered.
  if (Replace(AdfPath(), adf)) {
    // Everything journaled is now in the day's file.
    CloseJournal();
    fs::remove(JournalPath(), error);
    OpenJournal();
    l.unsaved = 0;
  }
  const Clock c = Now();
  char dated[64];
  // Member 7 on 5 March 2024 gives Ad050324007.adl.
  std::snprintf(dated, sizeof dated, "Ad%02d%02d%02d%03ld.adl", c.day, c.month, c.year % 100,
                static_cast<long>(l.context.memberNumber));
  if (!Replace(AdminFolder() / dated, Sections(false))) return 0;
  WriteCurrencyCsv();
  return 1;
}

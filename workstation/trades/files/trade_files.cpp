/*
 * Rebuilds the day's two trade files and the backup from the trade book at each write, instead of
 * appending to them. Opening settles what an earlier pair still owes, creates the new pair empty,
 * writes the backup and starts the slip timer. One state object carries the paths, the open flag
 * and the failure flag between these calls, and no file handle stays open between writes. A failed
 * write leaves the pair open, so a later write or opening can try again from the book.
 */
#include "workstation/trades/files/trade_files.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "platform/files/atomic_rewrite.h"
#include "platform/window/message_box.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/files/trade_backup_file.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/market/scrip_lookups.h"

namespace {

// The state is created at first use. A reset destroys the old object, so a reference from
// TradeFiles() must not be kept across it.
std::unique_ptr<TradeFilesState>& TradeFilesPointer() {
  static std::unique_ptr<TradeFilesState> state = std::make_unique<TradeFilesState>();
  return state;
}

void Log(std::string_view line) { TradeFiles().context.log(line); }

// An empty file where the pair is to be, its folder made first.
bool CreateEmptyInFolder(const std::filesystem::path& path) {
  // A folder that cannot be made needs no report of its own, because opening the file in it then
  // fails.
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  return std::fclose(f) == 0;
}

std::string Midnight(const TradeFileSession& session) {
  // Century 20 and year 26 give 2026.
  return MidnightText(session.century * 100 + session.year, session.month, session.day);
}

// The backup file of the book as it is now; 0, or -1 with the reason.
int WriteBackup(const TradeFileSession& session, std::string* error) {
  const std::filesystem::path path = TradeFiles().context.backupFile();
  // No path means no backup is wanted, which counts as success.
  if (path.empty()) return 0;
  if (WriteTradeBackupFile(path, Midnight(session), error) == 0) return 0;
  *error = path.string() + ": " + *error;
  return -1;
}

void Append(std::string& out, const void* bytes, size_t n) { out.append(static_cast<const char*>(bytes), n); }

}  // namespace

TradeFilesState& TradeFiles() { return *TradeFilesPointer(); }
void ResetTradeFiles() { TradeFilesPointer() = std::make_unique<TradeFilesState>(); }

bool TradeFilesOpen() { return TradeFiles().open; }

int OpenTradeFiles() {
  TradeFilesState& s = TradeFiles();
  TradesState& trades = Trades();
  trades.shownTradeCount = TradeCount();
  // A pair an earlier log-on of this run still owes trades to gets them now,
  // while the book still holds them.
  if (s.open && s.writeFailed && WriteTradeFiles() != 0)
    Log("trade files of the earlier log-on left without their last trades: " + s.normalPath.string());
  // The owed write above has to come before this, because it still uses the old paths. The pair
  // then counts as closed until both files exist, so a return of 1 leaves nothing for
  // WriteTradeFiles to write to.
  s.open = false;
  s.normalPath = s.context.normalFile();
  s.oddLotPath = s.context.oddLotFile();
  if (!CreateEmptyInFolder(s.normalPath)) {
    s.context.showBox(kTradesFileOpenError, "ERROR", platform::MB_OK | platform::MB_ICONSTOP);
    return 1;
  }
  if (!CreateEmptyInFolder(s.oddLotPath)) {
    s.context.showBox(kOddLotFileOpenError, "ERROR", platform::MB_OK | platform::MB_ICONSTOP);
    return 1;
  }
  // Set before the timer is tried, so the files are still written at log-off when the user gives
  // up and 2 is returned.
  s.open = true;
  s.writeFailed = false;
  s.lastError.clear();
  s.nextToWrite = 0;
  // The log-on's trades kept for the next log-on of the day; a failure here
  // is made good by the log-off's write.
  std::string backupError;
  if (WriteBackup(s.context.session(), &backupError) != 0) Log("trade backup file not written: " + backupError);
  while (!s.context.startSlipTimer()) {
    const int answer = s.context.showBox(kTradesTimerQuestion, "TRADES TIMER",
                                         platform::MB_RETRYCANCEL | platform::MB_ICONEXCLAMATION);
    if (answer != platform::IDRETRY) return 2;
  }
  s.slipTimerRunning = true;
  return 0;
}

int WriteTradeFiles() {
  TradeFilesState& s = TradeFiles();
  if (!s.open) return -1;
  // Read once, so the header, the records and the backup of one write carry the same session
  // values.
  const TradeFileSession session = s.context.session();
  const protocol::ExportFileHeader header = MakeExportFileHeader('V', 'T', session);
  std::string normal, oddLot;
  Append(normal, &header, sizeof header);
  Append(oddLot, &header, sizeof header);
  const int32_t count = TradeCount();
  normal.reserve(normal.size() + size_t(std::max(count, 0)) * sizeof(protocol::TradeFile));
  for (int32_t i = 0; i < count; ++i) {
    const TradeRecord* t = TradeAt(i);
    if (!t) continue;
    const ScripMasterRecord* scrip = ScripAt(FindScripById(TradeText(t->ScripId)));
    // Trades of an unknown scrip or of segment X are left out of both files but stay in the
    // backup, which takes the book whole.
    if (!scrip || scrip->Segment == 'X') continue;
    const protocol::TradeFile record = MakeTradeFileRecord(*t, *scrip, session);
    Append(t->Kind == 'O' ? oddLot : normal, &record, sizeof record);
  }
  std::string error;
  // Each replacement runs only after the one before it succeeded, so the error text is that of the
  // first failure.
  bool ok = platform::ReplaceFileContents(s.normalPath, normal, &error) == platform::ReplaceOutcome::kReplaced;
  if (ok) ok = platform::ReplaceFileContents(s.oddLotPath, oddLot, &error) == platform::ReplaceOutcome::kReplaced;
  if (ok) ok = WriteBackup(session, &error) == 0;
  if (!ok) {
    // nextToWrite stays: the trades from it on are owed to the next write.
    s.writeFailed = true;
    s.lastError = error;
    // The count is a difference of book positions: with 12 trades booked and 10 noted as written,
    // 2 are reported.
    Log("trade files not written, " + std::to_string(count - s.nextToWrite) +
        " trades kept for the next write: " + error);
    return -1;
  }
  if (s.writeFailed) Log("trade files written again with every trade: " + s.normalPath.string());
  s.writeFailed = false;
  s.lastError.clear();
  // This marks progress for the log and does not shorten the next write, which goes through the
  // book from 0 again.
  s.nextToWrite = count;
  return 0;
}

bool CloseTradeFiles() {
  TradeFiles().open = false;
  return true;
}

int WriteAndCloseTradeFiles() {
  // A closed pair is success here, whereas WriteTradeFiles would answer -1, so it is tested first.
  if (!TradeFilesOpen()) return 0;
  if (WriteTradeFiles() != 0) return -1;
  CloseTradeFiles();
  return 0;
}

void StopSlipTimer() {
  TradeFilesState& s = TradeFiles();
  // The flag makes a second stop, or a stop after a refused start, do nothing.
  if (!s.slipTimerRunning) return;
  s.context.stopSlipTimer();
  s.slipTimerRunning = false;
}

#include "workstation/trades/files/trade_files.h"

#include <memory>
#include <system_error>

#include "platform/window/message_box.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/market/scrip_lookups.h"

namespace {

std::unique_ptr<TradeFilesState>& StatePointer() {
  static std::unique_ptr<TradeFilesState> state = std::make_unique<TradeFilesState>();
  return state;
}

void Log(std::string_view line) { TradeFiles().context.log(line); }

std::FILE* CreateFile(const std::filesystem::path& path) {
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  return std::fopen(path.c_str(), "wb");
}

bool Write(std::FILE* f, const void* bytes, size_t n) { return std::fwrite(bytes, 1, n, f) == n; }

bool Close(std::FILE*& f, const std::filesystem::path& path) {
  if (!f) return true;
  const bool ok = std::fclose(f) == 0;
  f = nullptr;
  if (!ok) Log("trade file not closed cleanly: " + path.string());
  return ok;
}

}  // namespace

TradeFilesState& TradeFiles() { return *StatePointer(); }
void ResetTradeFiles() {
  TradeFilesState& s = TradeFiles();
  if (s.normal) std::fclose(s.normal);
  if (s.oddLot) std::fclose(s.oddLot);
  StatePointer() = std::make_unique<TradeFilesState>();
}

bool TradeFilesOpen() { return TradeFiles().normal != nullptr && TradeFiles().oddLot != nullptr; }

int OpenTradeFiles() {
  TradeFilesState& s = TradeFiles();
  TradesState& trades = Trades();
  trades.shownTradeCount = TradeCount();
  // Files of an earlier log-on of this run are closed before they are made anew.
  Close(s.normal, s.normalPath);
  Close(s.oddLot, s.oddLotPath);
  s.normalPath = s.context.normalFile();
  s.oddLotPath = s.context.oddLotFile();
  s.normal = CreateFile(s.normalPath);
  if (!s.normal) {
    s.context.showBox(kTradesFileOpenError, "ERROR", platform::MB_OK | platform::MB_ICONSTOP);
    return 1;
  }
  s.oddLot = CreateFile(s.oddLotPath);
  if (!s.oddLot) {
    Close(s.normal, s.normalPath);
    s.context.showBox(kOddLotFileOpenError, "ERROR", platform::MB_OK | platform::MB_ICONSTOP);
    return 1;
  }
  // Fresh files: the header goes in again with their first records.
  s.headerWritten = false;
  s.writeFailed = false;
  s.nextToWrite = 0;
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
  if (!TradeFilesOpen()) return -1;
  const TradeFileSession session = s.context.session();
  bool ok = true;
  if (!s.headerWritten) {
    const protocol::ExportFileHeader header = MakeExportFileHeader('V', 'T', session);
    ok = Write(s.normal, &header, sizeof header) && Write(s.oddLot, &header, sizeof header);
    s.headerWritten = true;
  }
  const int32_t count = TradeCount();
  for (int32_t i = s.nextToWrite; ok && i < count; ++i) {
    const TradeRecord* t = TradeAt(i);
    if (!t) continue;
    const ScripMasterRecord* scrip = ScripAt(FindScripById(TradeText(t->ScripId)));
    if (!scrip || scrip->Segment == 'X') continue;
    const protocol::TradeFile record = MakeTradeFileRecord(*t, *scrip, session);
    ok = Write(t->Kind == 'O' ? s.oddLot : s.normal, &record, sizeof record);
  }
  s.nextToWrite = count;
  ok = ok && std::fflush(s.normal) == 0 && std::fflush(s.oddLot) == 0;
  if (!ok) {
    if (!s.writeFailed) Log("trade files not written completely: " + s.normalPath.string());
    s.writeFailed = true;
    return -1;
  }
  return 0;
}

bool CloseTradeFiles() {
  TradeFilesState& s = TradeFiles();
  const bool normal = Close(s.normal, s.normalPath);
  const bool oddLot = Close(s.oddLot, s.oddLotPath);
  return normal && oddLot;
}

void WriteAndCloseTradeFiles() {
  if (!TradeFilesOpen()) return;
  WriteTradeFiles();
  CloseTradeFiles();
}

void StopSlipTimer() {
  TradeFilesState& s = TradeFiles();
  if (!s.slipTimerRunning) return;
  s.context.stopSlipTimer();
  s.slipTimerRunning = false;
}

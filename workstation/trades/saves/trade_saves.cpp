/*
 * Saves the trades of the list to a file the user picks, either as binary records for one kind of
 * trade or as comma-separated text for currency trades. SaveTradesFromMenu turns a menu command
 * into one of these saves. Each checks the list first, asks for a path, then walks book positions
 * 0 to rows - 1 and looks up every trade's scrip, because the scrip's segment decides which save
 * takes the trade. Session, list, dialogs and boxes are reached through the hooks of TradeSaves(),
 * which must be set beforehand.
 */
#include "workstation/trades/saves/trade_saves.h"

#include <cinttypes>
#include <memory>
#include <system_error>

#include "platform/window/message_box.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/pipeline/trade_booking.h"

namespace {

constexpr int kUserFolder = 2;

// The texts cannotOpen and saved must contain %s, which WithName replaces by the path; unreadable
// and empty are shown as they stand. The field kind selects the rule in BelongsToKind, while
// dialogKind goes only to the file chooser.
struct BinarySave {
  uint32_t command;
  int kind;
  int dialogKind;
  const char* unreadable;
  const char* empty;
  const char* cannotOpen;
  const char* saved;
};
// A new row is enough to serve another command, but a new kind also needs a case in BelongsToKind,
// or its file would hold the header alone.
constexpr BinarySave kBinarySaves[] = {
    {kSaveNormalTrades, 1, 4, "Unable to read from list View\n Can not Save Normal Trades !!",
     "No Normal Trades present!!", "Can't Open Normal Trades Save-file :  %s", "Normal Trades saved in file : %s"},
    {kSaveOddLotTrades, 0, 5, "Unable to read from list View\n Can not Save Odd Lot Trades !!", "No Trades present!!",
     "Can't Open Odd Lot Trades Save-file :  %s", "Oddlot Trades saved in file : %s"},
    {kSaveDerivativeTrades, 3, 4, "Unable to read from list box\n Can not Save Derivative Trades !!",
     "No Derivative Trades present!!", "Can't Open Derivative Trades Save-file :  %s",
     "Derivative Trades saved in file : %s"},
};

std::unique_ptr<TradeSavesContext>& ContextPointer() {
  static std::unique_ptr<TradeSavesContext> context = std::make_unique<TradeSavesContext>();
  return context;
}

// Plain substitution of the first %s, so a percent sign within the path stays as it is. A format
// without %s makes replace throw.
std::string WithName(const char* format, const std::string& name) {
  std::string text(format);
  const size_t at = text.find("%s");
  return text.replace(at, 2, name);
}

const ScripMasterRecord* ScripOf(const TradeRecord& t) { return ScripAt(FindScripById(TradeText(t.ScripId))); }

// The parameter kind is the save's number, t.Kind the trade's own letter. A trade of segment 'E'
// with Kind 'O' goes to save 0 and with another letter to save 1; outside 'E' and 'X', only trades
// without 'O' are taken, by save 3.
bool BelongsToKind(const TradeRecord& t, char segment, int kind) {
  switch (kind) {
    case 1: return segment == 'E' && t.Kind != 'O';
    case 0: return segment == 'E' && t.Kind == 'O';
    case 3: return segment != 'E' && segment != 'X' && t.Kind != 'O';
    default: return false;
  }
}

// The whole file is written and closed, or it is removed and the failure said.
void ReportWriteFailure(const std::string& path) {
  std::error_code ignored;
  // Only a regular file is removed, so a device path such as /dev/full is left alone. The
  // error_code forms keep a failure here from throwing before the box is shown.
  if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
  TradeSaves().showBox(WithName("Error writing to file %s", path), "ERROR", platform::MB_OK | platform::MB_ICONSTOP);
}

void SaveBinary(const BinarySave& save) {
  TradeSavesContext& c = TradeSaves();
  const std::optional<int32_t> rows = c.listRowCount();
  if (!rows) {
    c.showBox(save.unreadable, "ERROR", platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  if (*rows <= 0) {
    c.showBox(save.empty, "Info", platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  const std::string path = c.chooseSaveFile(save.dialogKind);
  // An empty path means no file was chosen, and the save ends without a box.
  if (path.empty()) return;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    c.showBox(WithName(save.cannotOpen, path), "ERROR", platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  c.waitCursor(true);
  const bool written = WriteTradeSaveFile(file, *rows, save.kind);
  // Runs even after a failed write, so the file is closed before ReportWriteFailure removes it.
  // Buffered data can also fail only at this point.
  const bool closed = std::fclose(file) == 0;
  c.waitCursor(false);
  if (!written || !closed) {
    ReportWriteFailure(path);
    return;
  }
  c.showBox(WithName(save.saved, path), "MESSAGE", platform::MB_OK);
}

}  // namespace

TradeSavesContext& TradeSaves() { return *ContextPointer(); }
// Replaces the whole context, which leaves references from TradeSaves() dangling, so it must not
// run during a save.
void ResetTradeSaves() { ContextPointer() = std::make_unique<TradeSavesContext>(); }

// The caller opens the file in binary mode and closes it. A false result means a write failed;
// trades without a known scrip are passed over, and when none match, the file holds just the
// header and the result is still true.
bool WriteTradeSaveFile(std::FILE* file, int32_t n, int kind) {
  const TradeFileSession session = TradeSaves().session();
  const protocol::ExportFileHeader header = MakeExportFileHeader('V', 'T', session);
  if (std::fwrite(&header, sizeof header, 1, file) != 1) return false;
  for (int32_t i = 0; i < n; ++i) {
    const TradeRecord* t = TradeAt(i);
    const ScripMasterRecord* scrip = t ? ScripOf(*t) : nullptr;
    if (!scrip || scrip->Segment == 'X' || !BelongsToKind(*t, scrip->Segment, kind)) continue;
    const protocol::TradeFile record = MakeTradeFileRecord(*t, *scrip, session);
    if (std::fwrite(&record, sizeof record, 1, file) != 1) return false;
  }
  return true;
}

int ListHasCurrencyTrades() {
  // A list that cannot be read counts as empty here, so the currency save gives both cases the
  // same box.
  const int32_t rows = TradeSaves().listRowCount().value_or(0);
  for (int32_t i = 0; i < rows; ++i) {
    const TradeRecord* t = TradeAt(i);
    const ScripMasterRecord* scrip = t ? ScripOf(*t) : nullptr;
    if (scrip && scrip->Segment == 'X') return 1;
  }
  return 0;
}

int SaveCurrencyTrades() {
  TradeSavesContext& c = TradeSaves();
  if (!ListHasCurrencyTrades()) {
    c.showBox("Currency Trades are not present in Saudas!", "Info", platform::MB_OK | platform::MB_ICONINFORMATION);
    return 0;
  }
  const std::string path = c.chooseSaveFile(31);
  if (path.empty()) return 0;
  std::FILE* file = std::fopen(path.c_str(), "w+");
  if (!file) {
    c.showBox(WithName("Can't Open Currency Trades Save-file :  %s", path), "ERROR",
              platform::MB_OK | platform::MB_ICONSTOP);
    return 0;
  }
  c.waitCursor(true);
  // From here ok carries the first failed write: it ends the loop and leads to ReportWriteFailure
  // below.
  bool ok = std::fprintf(file, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", "Trader Id", "Buy/Sell", "Quantity", " Scrip Code",
                         "Rate", "Order ID", "Trade ID", "Client Id", "Client Type", "Deal Code") > 0;
  const int32_t trader = c.session().traderId;
  const int32_t rows = c.listRowCount().value_or(0);
  for (int32_t i = 0; ok && i < rows; ++i) {
    const TradeRecord* t = TradeAt(i);
    if (!t) continue;
    const ScripMasterRecord* scrip = ScripOf(*t);
    // Tested before the segment, since without a scrip the segment is unknown. Any such trade
    // among the rows therefore stops the save, even one that is no currency trade.
    if (!scrip) {
      // The lines written so far stay; no success is said.
      c.beep();
      c.waitCursor(false);
      c.showBox("Scrip not present", "Error", platform::MB_OK | platform::MB_ICONSTOP);
      c.focusList();
      std::fclose(file);
      return 0;
    }
    if (scrip->Segment != 'X') continue;
    // The rate in hundredths of the currency unit, in single precision.
    const float rate = float(t->Rate) / 100.0f;
    // The order id and the kind letter share one column, as in 1234000000009O, so the eleven
    // values fill the ten columns named above.
    ok = std::fprintf(file, "%ld,%c,%ld,%ld,%0.2f,%" PRId64 "%c,%ld,%s,%s,%ld\n", long(trader), t->Side,
                      long(t->Quantity), long(scrip->ScripCode), double(rate), t->OrderId, t->Kind,
                      long(t->TradeNumber), t->ClientId, std::string(GetClientTypeName(int16_t(t->ClientType))).c_str(),
                      long(t->DealCode)) > 0;
  }
  const bool closed = std::fclose(file) == 0;
  c.waitCursor(false);
  if (!ok || !closed) {
    ReportWriteFailure(path);
    return 0;
  }
  c.showBox(WithName("Currency Trades Saved in File %s", path), "MESSAGE", platform::MB_OK);
  c.focusList();
  return 1;
}

// True says the command was one of the saves, not that a file was written; failures and cancelled
// dialogs also return true.
bool SaveTradesFromMenu(uint32_t command) {
  if (command == kSaveCurrencyTrades) {
    SaveCurrencyTrades();
    return true;
  }
  for (const BinarySave& save : kBinarySaves) {
    if (save.command == command) {
      SaveBinary(save);
      return true;
    }
  }
  return false;
}

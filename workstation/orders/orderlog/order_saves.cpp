/*
 * Turns lists of order indexes into text files: the pending orders as CSV or pipe text, the
 * returned orders as pipe text or as one of two CSV layouts. Each save looks its rows up in the
 * order table and the scrip master, builds the whole text in memory and passes it to WriteSave in
 * one piece. Boxes, file choosers, the clock and the status line are reached through hooks in the
 * single state object behind OrderSaves(). An interactive pending save disables window controls at
 * its start, so its exits go through EndPendingSave. The two returned CSV saves share
 * SaveReturnedCsv and differ in their heading, row filter and line builder.
 */
#include "workstation/orders/orderlog/order_saves.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/trace.h"
#include "platform/files/install_path.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/menu.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/market/market_boxes.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/book/scrip_master_record_at.h"
#include "workstation/orders/orderlog/replacing_file.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"

namespace {

using platform::Hwnd;

// Holds the state behind a pointer so that ResetOrderSaves can swap in a fresh object. The swap
// destroys the old one, so a reference taken from OrderSaves() must not be kept across a reset.
std::unique_ptr<OrderSavesState>& OrderSavesPointer() {
  static auto state = std::make_unique<OrderSavesState>();
  return state;
}

template <class... A>
std::string FormatSaveText(const char* format, A... args) {
  // snprintf ends the text within this buffer, so a result longer than 1023 characters is cut
  // there.
  char text[1024];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  const OrderSavesServices& s = OrderSaves().services;
  // With no box hook set the text is dropped and the answer is 0.
  return s.showBox ? s.showBox(owner, text, caption, type) : 0;
}

void Status(Hwnd owner, std::string_view text) {
  const OrderSavesServices& s = OrderSaves().services;
  if (s.status) s.status(owner, text);
}

// Record fields have a fixed width and may fill it without a closing zero; strnlen stops at the
// width, so the copy never reads into the next field.
std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// A text field the loader would read shifted columns from.
bool BreaksColumns(std::string_view text) { return text.find_first_of(",|\r\n") != std::string_view::npos; }

// A row whose text fields break the file's columns: named in the status line, left out.
bool LeftOut(Hwnd owner, const OrderRecord& r, std::initializer_list<std::string_view> fields) {
  // The first offending field settles it: a row with both a bad client id and a bad scrip id is
  // named once in the status line.
  for (std::string_view field : fields) {
    if (!BreaksColumns(field)) continue;
    Status(owner, FormatSaveText("Order %" PRId64 " not saved: its client or scrip id holds ',' '|' or a line end",
                         r.ExchangeOrderId));
    return true;
  }
  return false;
}

std::string_view PendingRetention(uint16_t retention) {
  // Any value but 0 and 1 reads EOTODY here, so 3 gives EOTODY in a pending save but EOD in a
  // returned one.
  switch (retention) {
    case 1: return "EOSESS";
    case 0: return "IOC";
    default: return "EOTODY";
  }
}

// The returned saves' retention texts: a single blank for any other value.
std::string_view ReturnedRetention(uint16_t retention) {
  static constexpr std::string_view kTexts[] = {"IOC", "EOSESS", "EOTODY", "EOD"};
  // The value is unsigned, so this one comparison covers every index outside the table: 3 gives
  // EOD, 4 gives the blank.
  return retention < std::size(kTexts) ? kTexts[retention] : " ";
}

std::string TypeName(uint16_t code) { return std::string(GetClientTypeName(int16_t(code))); }

// The file written and the outcome told; false when it could not be written.
bool WriteSave(const std::string& path, const std::string& text, FileWrite& outcome) {
  // The bool is enough for most callers; `outcome` also tells a file that could not be created
  // from a write that failed later. lastSavedFile changes only on success, so after a failure it
  // still names the previous good save.
  std::string error;
  outcome = WriteFileReplacing(path, text, &error);
  if (outcome != FileWrite::kWritten) TracePrintf("order saves: %s\n", error.c_str());
  else OrderSaves().lastSavedFile = path;
  return outcome == FileWrite::kWritten;
}

// ---- The pending list -----------------------------------------------------------------------

bool IsCsvName(const std::string& path) {
  // The folder part is cut off first, so a point in a folder name does not count. Case is ignored,
  // so "list.CSV" gives CSV, and a name without a point gives pipe text.
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t point = name.find('.');
  return point != std::string::npos && platform::EqualsIgnoringCase(std::string_view(name).substr(point + 1), "csv");
}

std::string PendingLine(const OrderRecord& r, bool csv, int mode, const std::string& scripId) {
  const std::string client = FieldText(r.ClientId, sizeof r.ClientId);
  if (csv) {
    std::string line = FormatSaveText("%c,%ld,%ld,%ld,%ld,%s,%s,%s,%c", r.Side, long(r.PendingQty), long(r.RevealedQty),
                              long(r.ScripCode), long(r.Rate), client.c_str(),
                              std::string(PendingRetention(r.Retention)).c_str(), TypeName(r.ClientType).c_str(),
                              r.OrderType);
    // The tenth column exists only in mode 0 and must match the heading PendingText writes. Mode 1
    // keeps the nine columns that SaveReturnedOrdersBatchCsv also uses.
    if (mode == 0) line += "," + scripId;
    return line + "\n";
  }
  int64_t id = r.ExchangeOrderId;
  // Only the pipe form shortens the number of an 'O' order, and by one subtraction: 10000077 is
  // written as 77, while 9999999 stays as it is. The CSV form carries no order number.
  if (r.OrderType == 'O' && id >= 10'000'000) id -= 10'000'000;
  return FormatSaveText("%c|%ld|%ld|%ld|%s|%ld|%s|%02d:%02d:%02d|%" PRId64 "%c|%s|%ld|\n", r.Side, long(r.PendingQty),
                long(r.RevealedQty), long(r.ScripCode), scripId.c_str(), long(r.Rate), client.c_str(),
                r.OrderStamp[0], r.OrderStamp[1], r.OrderStamp[2], id, r.OrderType, TypeName(r.ClientType).c_str(),
                long(r.KindTag));
}

std::string PendingText(Hwnd owner, std::span<const int32_t> rows, bool csv, int mode) {
  std::string text;
  if (csv) {
    text = "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type";
    text += mode == 0 ? ",Scrip ID\n" : "\n";
  }
  // An index with no order behind it is skipped silently. An order whose scrip is unknown is still
  // saved, with an empty scrip id.
  for (int32_t index : rows) {
    const OrderRecord* r = OrderAt(index);
    if (!r) continue;
    const ScripMasterRecord* scrip = ScripMasterRecordAt(r->ScripIndex);
    const std::string scripId = scrip ? FieldText(scrip->ScripId, sizeof scrip->ScripId) : std::string();
    if (LeftOut(owner, *r, {FieldText(r->ClientId, sizeof r->ClientId), scripId})) continue;
    text += PendingLine(*r, csv, mode, scripId);
  }
  return text;
}

// Looks through the whole order table, not the displayed rows, so that an empty list can be told
// apart as "nothing pending" or "nothing passes the filter".
bool AnyPendingOrder() {
  for (int32_t i = 0; i < OrderTableSize(); ++i) {
    if (OrderAt(i)->State == kOrderPending) return true;
  }
  return false;
}

// Every way out of a pending save: the controls back and the window focused.
void EndPendingSave(Hwnd window, int mode) {
  // Safe to call whether or not the dialog was shown. Mode 1 never disabled the controls, so only
  // mode 0 enables them again.
  OrderSavesState& s = OrderSaves();
  s.saveDialogOpen = false;
  if (mode == 0) {
    EnablePendingSaveControls(1);
    if (s.services.enablePendingToolbarButton) s.services.enablePendingToolbarButton(true);
  }
  if (window != 0) platform::SetFocus(window);
}

// ---- The returned list --------------------------------------------------------------------------

std::string ReturnedPipeLine(const OrderRecord& r) {
  // An 'O' order puts its revealed quantity in both quantity columns. The client id is padded to
  // 11 characters, so "C1" is followed by nine blanks, and type 'B' is written as 'L'.
  const int32_t qty = r.OrderType == 'O' ? r.RevealedQty : r.PendingQty;
  return FormatSaveText("%c|%ld|%ld|%ld|%ld|%-11s|%s|%s|%c|\n", r.Side, long(qty), long(r.RevealedQty), long(r.ScripCode),
                long(r.Rate), FieldText(r.ClientId, sizeof r.ClientId).c_str(),
                std::string(ReturnedRetention(r.Retention)).c_str(), TypeName(r.ClientType).c_str(),
                r.OrderType == 'B' ? 'L' : r.OrderType);
}

std::string ReportLine(const OrderRecord& r, const ScripMasterRecord& scrip, const std::string& reason) {
  // The order number and the type letter share one column, so order 77 of type 'L' reads "77L".
  // The time parts are not padded: 9, 5 and 3 read "9:5:3".
  return FormatSaveText("%c,%s,%ld,%ld,%ld,%ld,%s,%s,%" PRId64 "%c,%d:%d:%d,%s\n", r.Side,
                FieldText(scrip.ScripId, sizeof scrip.ScripId).c_str(), long(r.ScripCode), long(r.PendingQty),
                long(r.RevealedQty), long(r.Rate), FieldText(r.ClientId, sizeof r.ClientId).c_str(),
                TypeName(r.ClientType).c_str(), r.ExchangeOrderId, r.OrderType, r.OrderStamp[0], r.OrderStamp[1],
                r.OrderStamp[2], reason.c_str());
}

std::string BatchLine(const OrderRecord& r) {
  // The revealed quantity is capped at what is still pending: 100 revealed with 40 pending is
  // written as 40. A 'G' order is written with rate 0 whatever its record holds.
  return FormatSaveText("%c,%ld,%ld,%ld,%ld,%s,%s,%s,%c\n", r.Side, long(r.PendingQty),
                long(std::min(int32_t(r.RevealedQty), int32_t(r.PendingQty))), long(r.ScripCode), long(r.OrderType == 'G' ? 0 : r.Rate),
                FieldText(r.ClientId, sizeof r.ClientId).c_str(), std::string(ReturnedRetention(r.Retention)).c_str(),
                TypeName(r.ClientType).c_str(), r.OrderType);
}

// The two CSV saves of the returned list: the file chosen, the rows walked
// with their status line texts, the file written and the saved box.
int SaveReturnedCsv(Hwnd owner, std::span<const int32_t> rows, std::string text, const char* savedFormat,
                    const std::function<bool(const OrderRecord&)>& wanted,
                    const std::function<std::string(const OrderRecord&, const ScripMasterRecord&)>& line) {
  OrderSavesState& s = OrderSaves();
  const std::string path = s.services.chooseSaveFile ? s.services.chooseSaveFile(owner, kReturnedCsvSaveKind) : "";
  // An empty path means the choice was cancelled, or that no chooser is set; the save ends before
  // any row is read and without a box.
  if (path.empty()) return 0;
  for (int32_t index : rows) {
    const OrderRecord* r = OrderAt(index);
    if (!r) {
      Status(owner, "Error in printing record(s)");
      continue;
    }
    // The filter runs before the scrip lookup below, so a row it turns away causes no "Error in
    // index" message. The lookup goes by scrip code, whereas the report's filter uses the index
    // stored in the order.
    if (!wanted(*r)) continue;
    const ScripMasterRecord* scrip = ScripMasterRecordAt(FindScripByCode(r->ScripCode));
    if (!scrip) {
      Status(owner, "Error in index");
      continue;
    }
    const std::string cells = line(*r, *scrip);
    if (LeftOut(owner, *r, {FieldText(r->ClientId, sizeof r->ClientId), FieldText(scrip->ScripId, 40)})) continue;
    text += cells;
  }
  FileWrite outcome;
  // Both kinds of failure give the same box here, so `outcome` is not looked at.
  if (!WriteSave(path, text, outcome)) {
    Box(owner, FormatSaveText("Error in opening Return Orders File :  %s", path.c_str()), "ERROR", platform::MB_ICONSTOP);
    return 0;
  }
  Box(owner, FormatSaveText(savedFormat, path.c_str()), "MESSAGE", platform::MB_OK);
  if (owner != 0) platform::SetFocus(platform::GetDlgItem(owner, 8001));
  return 1;
}

}  // namespace

// Fills the hooks with the platform's own boxes, dialogs and clock. The log hook is not set here,
// which is why the saves test it before each use.
OrderSavesServices PlatformOrderSavesServices() {
  OrderSavesServices s;
  s.showBox = ShowPlatformMessageBox;
  s.choosePendingFile = [](Hwnd owner) { return ChooseSaveFileByFilter(owner, 10); };
  s.chooseSaveFile = [](Hwnd owner, int kind) {
    std::string path;
    // The path starts empty, and one left empty is what the saves take as a cancelled choice.
    ChooseSaveFile(owner, kind, path, kSaveInUserFolder);
    return path;
  };
  s.status = [](Hwnd owner, std::string_view text) {
    if (owner != 0) platform::SetDlgItemText(owner, kSaveStatusLine, text);
  };
  s.pendingRows = [](Hwnd window) {
    std::vector<int32_t> rows;
    const platform::ListView list(platform::GetDlgItem(window, kSavePendingList));
    // A zero window counts as a list without rows.
    const int count = window != 0 ? list.ItemCount() : 0;
    for (int row = 0; row < count; ++row) rows.push_back(int32_t(list.ItemData(row)));
    return rows;
  };
  s.enablePendingToolbarButton = [](bool enable) { EnableToolbarButton(kSavePendingToolbarButton, enable); };
  s.installFolder = [] { return platform::InstallationFolder(); };
  s.now = [] { return ExchangeNow(); };
  return s;
}

OrderSavesState& OrderSaves() { return *OrderSavesPointer(); }
void ResetOrderSaves() { OrderSavesPointer() = std::make_unique<OrderSavesState>(); }

void EnablePendingSaveControls(int enable) {
  // Works on the window remembered by the last pending save and does nothing before there is one.
  const Hwnd window = OrderSaves().pendingWindow;
  if (window == 0) return;
  for (int id : {kSavePendingSaveButton, kSavePendingChangeButton, kSavePendingSelectAllButton, kSavePendingDeleteButton})
    platform::EnableWindow(platform::GetDlgItem(window, id), enable != 0);
}

void SavePendingOrders(Hwnd pendingWindow, int mode) {
  const OrderSavesServices& s = OrderSaves().services;
  // Without a pendingRows hook the list counts as empty and the save takes the "no pending orders"
  // way out.
  const std::vector<int32_t> rows = s.pendingRows ? s.pendingRows(pendingWindow) : std::vector<int32_t>{};
  SavePendingOrderRows(pendingWindow, rows, mode);
}

void SavePendingOrderRows(Hwnd pendingWindow, std::span<const int32_t> rows, int mode) {
  OrderSavesState& state = OrderSaves();
  const OrderSavesServices& s = state.services;
  // Must be stored before EnablePendingSaveControls is called below, since that function finds the
  // window only through this field.
  state.pendingWindow = pendingWindow;
  if (mode == 0) {
    EnablePendingSaveControls(0);
    if (s.enablePendingToolbarButton) s.enablePendingToolbarButton(false);
  }
  if (rows.empty()) {
    if (mode == 1 && s.log) s.log("no pending orders to save at log-off");
    if (mode == 0)
      Box(pendingWindow, AnyPendingOrder() ? "No Pending Orders Present for this filter criteria!!" : "No Pending Orders Present",
          "ERROR", platform::MB_ICONEXCLAMATION);
    EndPendingSave(pendingWindow, mode);
    return;
  }
  std::string path;
  bool csv = true;
  if (mode == 0) {
    // The flag is up only while the chooser runs and is cleared before its answer is examined, so
    // it is down on the cancelled path as well as during the write.
    state.saveDialogOpen = true;
    const std::optional<std::string> chosen = s.choosePendingFile ? s.choosePendingFile(pendingWindow) : std::nullopt;
    state.saveDialogOpen = false;
    if (!chosen || chosen->empty()) {
      EndPendingSave(pendingWindow, mode);
      return;
    }
    path = *chosen;
    csv = IsCsvName(path);
  } else {
    // The date and time parts go into the name without padding: 9 hours, 5 minutes and 3 seconds
    // end it in "-9_5_3.csv". The csv flag keeps its initial true, so this mode always writes CSV.
    const ExchangeDateTime t = s.now();
    path = (s.installFolder() / "User" /
            FormatSaveText("retord_%d%d%d-%d_%d_%d.csv", t.day, t.month, t.year, t.hour, t.minute, t.second))
               .string();
    std::error_code ignored;
    // A failure to make the folder is not handled here, because the write that follows then fails
    // and is reported there.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  }
  FileWrite outcome;
  if (!WriteSave(path, PendingText(pendingWindow, rows, csv, mode), outcome)) {
    if (mode == 1 && s.log) s.log("pending orders not saved at log-off in " + path);
    Box(pendingWindow, outcome == FileWrite::kOpenFailed ? "Can not open save file" : "Can not write save file",
        "ERR", platform::MB_ICONERROR);
    EndPendingSave(pendingWindow, mode);
    return;
  }
  const std::string saved = "Pending Orders Saved in File " + path;
  if (mode == 0) Box(pendingWindow, saved, "MESSAGE", platform::MB_OK);
  else if (s.log) s.log(saved);
  EndPendingSave(pendingWindow, mode);
}

void SaveReturnedOrders(Hwnd returnedWindow, std::span<const int32_t> rows, int currencyFlag) {
  OrderSavesState& state = OrderSaves();
  // An empty list ends here, before the file chooser, so the user is not asked for a name with
  // nothing to save.
  if (rows.empty()) {
    Box(returnedWindow, "No Returned Orders Present!!", "ERROR", platform::MB_ICONEXCLAMATION);
    return;
  }
  const std::string path =
      state.services.chooseSaveFile ? state.services.chooseSaveFile(returnedWindow, kReturnedOrdersSaveKind) : "";
  if (path.empty()) return;
  const platform::HMenu menu = returnedWindow != 0 ? platform::GetSystemMenu(returnedWindow, false) : 0;
  // The item is greyed only after a file was chosen, so the early returns above have nothing to
  // undo. From here on both outcomes must reach the lines that enable it and restore the cursor.
  if (menu) platform::EnableMenuItem(menu, kSaveReturnedMenuItem, platform::MF_BYCOMMAND | platform::MF_GRAYED);
  const platform::HCursor cursor = platform::SetCursor(platform::LoadCursor(0, platform::IDC_WAIT));
  std::string text;
  for (int32_t index : rows) {
    const OrderRecord* r = OrderAt(index);
    const ScripMasterRecord* scrip = r ? ScripMasterRecordAt(r->ScripIndex) : nullptr;
    // A missing order leaves `scrip` null, so the first test covers both lookups. Flag 1 keeps
    // only scrips of segment 'X'; any other value keeps only the rest.
    if (!scrip || (scrip->Segment == 'X') != (currencyFlag == 1)) continue;
    // Only the client id is checked because the pipe line carries no scrip id.
    if (LeftOut(returnedWindow, *r, {FieldText(r->ClientId, sizeof r->ClientId)})) continue;
    text += ReturnedPipeLine(*r);
  }
  FileWrite outcome;
  if (WriteSave(path, text, outcome))
    Box(returnedWindow, "Returned Orders Saved in File " + path, "MESSAGE", platform::MB_OK);
  else
    Box(returnedWindow, "Can't Open Return Order Save file :  " + path, "ERROR", platform::MB_ICONERROR);
  if (menu) platform::EnableMenuItem(menu, kSaveReturnedMenuItem, platform::MF_BYCOMMAND | platform::MF_ENABLED);
  platform::SetCursor(cursor);
  if (returnedWindow != 0) platform::SetFocus(returnedWindow);
}

int SaveReturnedOrdersCsv(Hwnd returnedWindow, std::span<const int32_t> rows, int currencyFlag,
                          const ReturnReasonTextFunction& reasonText) {
  // The eleven headings must stay in the order in which ReportLine writes its values.
  const std::string header = "B/S,Scrip Id,Scrip Code,Qty,Rev Qty,Rate,Client Id,Client Type,Order Id,Time,Reason Of Return\n";
  return SaveReturnedCsv(
      returnedWindow, rows, header, "Return Orders Saved in File %s",
      [currencyFlag](const OrderRecord& r) {
        const ScripMasterRecord* scrip = ScripMasterRecordAt(r.ScripIndex);
        return scrip && (scrip->Segment == 'X') == (currencyFlag == 1);
      },
      [&reasonText](const OrderRecord& r, const ScripMasterRecord& scrip) {
        // Without a reason function the last column stays empty. It is captured by reference,
        // which holds because SaveReturnedCsv uses the line builder only during this call.
        const std::string reason = reasonText ? reasonText(int32_t(r.ReturnReason), r.ReturnDetail) : std::string();
        return ReportLine(r, scrip, reason);
      });
}

int SaveReturnedOrdersBatchCsv(Hwnd returnedWindow, std::span<const int32_t> rows) {
  const std::string header = "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type\n";
  return SaveReturnedCsv(
      returnedWindow, rows, header, "Return Orders CSV for Batch Upload is Saved in File %s",
      [](const OrderRecord&) { return true; },
      [](const OrderRecord& r, const ScripMasterRecord&) { return BatchLine(r); });
}

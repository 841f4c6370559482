/*
 * Lists prepared square-off rows, lets the user set their market protection and submits the
 * selected ones as orders. The list holds no texts, only the batch row index as item data, and its
 * cells are answered from the shared batch. Submit marks rows as queued and starts one worker
 * thread, which sends each row index back to the dialog, so the checks, the order slot and the
 * request are handled by the window's thread. Stop clears the run flag and moves the position to
 * the end; closing waits for the worker, for a bounded time, before the window is destroyed.
 */
#include "workstation/trades/positions/squareoff/square_off_batch_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/beep.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/trades/positions/scrip/position_window_parts.h"

using namespace platform;

namespace {

// The longest a stop waits for the submission thread before leaving it to itself.
constexpr auto kWorkerStopBound = std::chrono::seconds(5);

// The order must match the case numbers in CellText.
const PositionColumn kColumns[] = {{"Client Type", 70, false}, {"Client", 100, false}, {"Scrip", 100, false},
                                   {"Total Qty", 70, true},    {"B/S", 40, false},     {"Mkt Prot (%)", 90, false}};

// The procedures the two controls had before Initialise subclassed them; the replacements pass on
// what they do not handle.
WndProc g_listProc = nullptr;
WndProc g_protectionProc = nullptr;

// Sets the services that have a default here. The quote, limit and check hooks are not set, and
// SubmitSquareOffRow tests for each before calling it.
std::unique_ptr<SquareOffBatchWindowState> MakeSquareOffBatchWindowState() {
  auto s = std::make_unique<SquareOffBatchWindowState>();
  SquareOffServices& v = s->services;
  v.send = [](const protocol::OrderRequest& request, Hwnd dialog) {
    return SendHostRequest(&request, int(sizeof request), 85, dialog);
  };
  v.locationId = [] {
    const OrderTableServices& t = OrderTable().services;
    return t.locationId ? t.locationId() : int64_t(0);
  };
  v.beep = [] { MessageBeep(MB_OK); };
  v.showBox = PlatformPositionBox();
  v.mainWindow = [] { return HostLink().mainWindow; };
  return s;
}

// Held by pointer so that a reset can swap the whole state, or give the old one up to a worker
// that still uses it.
std::unique_ptr<SquareOffBatchWindowState>& SquareOffBatchWindowPointer() {
  static std::unique_ptr<SquareOffBatchWindowState> state = MakeSquareOffBatchWindowState();
  return state;
}

// Null for an index outside the master, including the negative one of a failed lookup.
const ScripMasterRecord* ScripAt(int32_t index) {
  const ScripStore& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

// Reads at most `size` bytes, so a fixed field without a terminator is fine, and drops trailing
// blanks only.
std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

ListView List() { return ListView(SquareOffBatchWindow().list); }
// Does nothing while no window exists.
void Status(std::string_view text) {
  if (const Hwnd w = SquareOffBatchWindow().window) SetDlgItemText(w, kSquareOffStatusLine, text);
}
void Refuse(std::string_view text) {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  if (s.services.beep) s.services.beep();
  Status(text);
}
void ShowSelectedCount() {
  char text[48];
  std::snprintf(text, sizeof text, "Selected Orders: %ld", long(List().SelectedCount()));
  Status(text);
}

// Called whenever the list needs a text, so a changed row shows at the next redraw. Submitted and
// deleted rows answer with empty text.
std::string CellText(int32_t row, int column) {
  const SquareOffBatchRow* r = SquareOffBatchRowAt(row);
  if (!r || (r->Status != kSquareOffListed && r->Status != kSquareOffQueued)) return {};
  switch (column) {
    case 0: return std::string(GetClientTypeName(int16_t(r->ClientType)));
    case 1: return Trimmed(r->ClientId, sizeof r->ClientId);
    case 2: {
      const ScripMasterRecord* scrip = ScripAt(FindScripByCode(r->ScripCode));
      return scrip ? Trimmed(scrip->ScripId, sizeof scrip->ScripId) : std::string();
    }
    case 3: return std::to_string(r->Quantity);
    case 4: return std::string(1, r->Side);
    case 5: return MarketProtectionText(r->MarketProtection);
    default: return {};
  }
}

// The items of the list, their rows and whether they are selected.
bool RefuseWithoutItems() {
  // True means the box has been shown and the caller must stop.
  if (List().ItemCount() > 0) return false;
  SquareOffBatchWindow().services.showBox(SquareOffBatchWindow().window, "No orders present !!", "ERR", MB_OK);
  return true;
}

void ApplyProtection(bool all) {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  if (RefuseWithoutItems()) return;
  const ListView list = List();
  std::vector<int> items = list.SelectedItems();
  // "Apply All" replaces the selection with every item; plain Apply needs at least one selected.
  if (all) {
    items.clear();
    for (int i = 0; i < list.ItemCount(); ++i) items.push_back(i);
  } else if (items.empty()) {
    s.services.showBox(s.window, "No order selected !!", "ERR", MB_OK);
    return;
  }
  // Read and checked before any row changes, so a refused text leaves all rows as they were.
  const ProtectionReading reading = ReadMarketProtection(GetDlgItemText(s.window, kSquareOffProtectionField));
  if (!reading.value) {
    Refuse(reading.refusal);
    return;
  }
  // The item data gives the batch row; the item's position no longer matches it once rows have
  // been removed from the list.
  for (int item : items)
    if (SquareOffBatchRow* r = SquareOffBatchRowAt(int32_t(list.ItemData(item)))) r->MarketProtection = *reading.value;
  list.RedrawItems(0, list.ItemCount());
}

// A finished thread stays joinable until joined, and assigning a new std::thread over a joinable
// one ends the process.
void JoinFinishedWorker() {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  if (!s.workerRunning.load() && s.worker.joinable()) s.worker.join();
}

void Submit() {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  SquareOffState& batch = SquareOff();
  const ListView list = List();
  if (list.ItemCount() <= 0) {
    s.services.showBox(s.window, "No orders to submit !!", "ERR", MB_OK);
    return;
  }
  const std::vector<int> items = list.SelectedItems();
  if (items.empty()) {
    s.services.showBox(s.window, "No orders selected !!", "ERR", MB_OK);
    return;
  }
  // Shown as "Selected Order" in the progress text; a further Submit during a run replaces it.
  batch.queuedCount.store(int32_t(items.size()));
  for (int item : items)
    if (SquareOffBatchRow* r = SquareOffBatchRowAt(int32_t(list.ItemData(item)))) r->Status = kSquareOffQueued;
  // Set after the rows are marked, so a worker that sees the flag also finds them queued.
  batch.run.store(true);
  if (s.workerRunning.load()) return;  // it takes the rows after its position
  JoinFinishedWorker();
  s.submittedCount = 0;
  // Set here and not in the thread, so a second Submit cannot start another worker before the
  // first gets going.
  s.workerRunning.store(true);
  s.worker = std::thread(SquareOffSubmitThread);
}

// Returns without waiting for the thread; StopSquareOffWorker does the waiting.
void StopWorkerRows() {
  SquareOffState& batch = SquareOff();
  if (!SquareOffBatchWindow().workerRunning.load()) return;
  batch.run.store(false);
  // Position at the end makes the worker's loop condition fail as well.
  batch.position.store(batch.rowCount.load());
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  // The worker tests the run flag under this mutex before it sleeps. Taking the mutex here means
  // the worker either sees the cleared flag or is already waiting when the notification comes.
  std::lock_guard<std::mutex> lock(s.pauseMutex);
  s.pause.notify_all();
}

void DeleteSelected() {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  if (RefuseWithoutItems()) return;
  const ListView list = List();
  std::vector<int> items = list.SelectedItems();
  if (items.empty()) {
    s.services.showBox(s.window, "No order selected !!", "ERR", MB_OK);
    return;
  }
  SendMessage(s.list, WM_SETREDRAW, 0, 0);
  // Highest item first, because each deletion moves the later items up: with 1 and 3 selected,
  // deleting 1 first would turn old item 3 into item 2.
  std::sort(items.rbegin(), items.rend());
  for (int item : items) {
    // The row stays in the batch, marked as deleted, so the indexes held by the other items remain
    // valid.
    if (SquareOffBatchRow* r = SquareOffBatchRowAt(int32_t(list.ItemData(item)))) r->Status = kSquareOffDeleted;
    list.DeleteItem(item);
  }
  SendMessage(s.list, WM_SETREDRAW, 1, 0);
  InvalidateRect(s.list, nullptr, true);
}

void SelectAll() {
  if (RefuseWithoutItems()) return;
  List().Select(-1, true);
  ShowSelectedCount();
}

// Finds the item by its data, as its position shifts with each removal, and does nothing if the
// row is no longer listed.
void RemoveRowItem(int32_t row) {
  const ListView list = List();
  const int item = list.FindItemByData(LParam(row));
  if (item < 0) return;
  SendMessage(list.Handle(), WM_SETREDRAW, 0, 0);
  list.DeleteItem(item);
  SendMessage(list.Handle(), WM_SETREDRAW, 1, 0);
  InvalidateRect(list.Handle(), nullptr, true);
}

bool Initialise(Hwnd dialog) {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  // Stored first, since the helpers and the subclassed procedures reach the window and list
  // through the state.
  s.window = dialog;
  s.list = GetDlgItem(dialog, kSquareOffList);
  s.applyOnEnter = false;
  // The field takes at most five characters.
  SendDlgItemMessage(dialog, kSquareOffProtectionField, EM_LIMITTEXT, 5, 0);
  if (!SetUpPositionList(s.list, kColumns, int(std::size(kColumns)))) return false;
  g_listProc = SubclassWindow(s.list, SquareOffListProc);
  g_protectionProc = SubclassWindow(GetDlgItem(dialog, kSquareOffProtectionField), SquareOffProtEditProc);
  RestoreWindowPosition(kSquareOffBatchName, dialog);
  return true;
}

// The worker is stopped before the counters are cleared, because its loop compares the position
// with the row count. Destroying the window then leads to WM_DESTROY, which frees the batch.
void CloseBatch(Hwnd dialog) {
  SquareOffState& batch = SquareOff();
  StopSquareOffWorker();
  batch.run.store(false);
  batch.rowCount.store(0);
  batch.position.store(0);
  batch.nextDetailsRow = 0;
  ShowWindow(dialog, SW_HIDE);
  DestroyWindow(dialog);
}

}  // namespace

// The status line is a read-only edit field and not a label, so it can take the focus, which
// clears it.
const DialogTemplate SQRORDDETAILS{
    "SQRORDDETAILS",
    "Batch Submission - Square Off Orders",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 330, 170},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListView(kSquareOffList, {4, 4, 322, 110}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        dlg::LText("Mkt Prot (%) :", -1, {4, 120, 50, 10}),
        dlg::EditText(kSquareOffProtectionField, {56, 118, 30, 12}, WS_TABSTOP),
        dlg::PushButton("&Apply", kSquareOffApplyButton, {90, 118, 36, 13}),
        dlg::PushButton("A&pply All", kSquareOffApplyAllButton, {130, 118, 40, 13}),
        dlg::PushButton("&Submit", kSquareOffSubmitButton, {174, 118, 36, 13}),
        dlg::PushButton("S&top", kSquareOffStopButton, {214, 118, 36, 13}),
        dlg::PushButton("&Delete", kSquareOffDeleteButton, {254, 118, 36, 13}),
        dlg::PushButton("Select A&ll", kSquareOffSelectAllButton, {4, 136, 44, 13}),
        dlg::EditText(kSquareOffStatusLine, {52, 136, 274, 13}, ES_READONLY)}};

SquareOffBatchWindowState& SquareOffBatchWindow() { return *SquareOffBatchWindowPointer(); }
void ResetSquareOffBatchWindow() {
  // When the thread did not end in time its state is released and not deleted, because the thread
  // still holds a reference to it.
  if (!StopSquareOffWorker()) (void)SquareOffBatchWindowPointer().release();
  SquareOffBatchWindowPointer() = MakeSquareOffBatchWindowState();
}

// There is at most one batch window; a second call returns the first. The state's handle is set
// during WM_INITDIALOG, not here.
Hwnd CreateSquareOffBatchWindow() {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  if (s.window) return s.window;
  const Hwnd owner = s.services.mainWindow ? s.services.mainWindow() : Hwnd{0};
  return CreateDialog(SQRORDDETAILS, owner, SquareOffBatchDlgProc);
}

// Checks one queued row, takes an order slot and sends the request. kMovedOn tells the worker to
// go on, whether the row was refused or was not queued at all; kNoRequestSlot leaves the row
// queued so that the worker tries it again.
SquareOffStep SubmitSquareOffRow(int32_t rowIndex) {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  const SquareOffServices& v = s.services;
  SquareOffBatchRow* row = SquareOffBatchRowAt(rowIndex);
  if (!row || row->Status != kSquareOffQueued || !SquareOff().run.load()) return SquareOffStep::kMovedOn;
  // A refused row goes back to listed, so it stays in the window and can be selected and submitted
  // again.
  auto refuse = [&](std::string_view text, bool beep) {
    row->Status = kSquareOffListed;
    if (!text.empty()) {
      if (beep) Refuse(text);
      else Status(text);
    }
    return SquareOffStep::kMovedOn;
  };
  const int32_t scripIndex = FindScripByCode(row->ScripCode);
  const ScripMasterRecord* scrip = ScripAt(scripIndex);
  if (!scrip) return refuse({}, false);
  // Without a quote source an empty quote is used; when no base price comes out of it, the row is
  // refused.
  const std::optional<int32_t> base =
      SquareOffBasePrice(v.quote ? v.quote(scripIndex) : SquareOffQuote{}, row->Side);
  if (!base) return refuse("Open Best 5 window & Resubmit", false);
  const bool currency = scrip->Segment == 'X';
  const SquareOffPricing price = PriceSquareOff(*base, row->Side, currency, row->Quantity, scrip->LotMultiplier);
  const SquareOffLimits limits = v.limits ? v.limits(scrip->Segment) : SquareOffLimits{};
  // A gross limit applies only when its check flag is 'Y', and an order value equal to what is
  // left still passes.
  if (row->Side == 'B' && limits.grossBuyCheck == 'Y' && limits.grossBuyLeft < price.orderValue)
    return refuse("Gross Buy Limit Exceeded", true);
  if (row->Side == 'S' && limits.grossSellCheck == 'Y' && limits.grossSellLeft < price.orderValue)
    return refuse("Gross Sell Limit Exceeded", true);
  if (limits.avmBarred && scrip->AvmFlag == 'Y') return refuse("Trading in AVM scrips - not allowed", false);
  // Refused without a text of its own, so whatever stands in the status line is kept.
  if (v.checkScripQty && !v.checkScripQty(s.window, kSquareOffStatusLine, row->ScripCode, row->Quantity, row->Side))
    return refuse({}, false);
  // The net value check gets this amount times 100, the group check gets it as it is.
  const double value = price.rate * double(row->Quantity);
  if (v.checkNetValue && !v.checkNetValue(value * 100, row->Side, scrip->Segment))
    return refuse("This Order exceeds your NetValue", true);
  std::string group(scrip->Group, strnlen(scrip->Group, sizeof scrip->Group));
  if (v.checkGroup && !v.checkGroup(row->ScripCode, value, row->Side, group))
    return refuse("GrossGroupLimit violates for GROUP  " + group, true);

  // The order slot: on this thread, as the order entry takes its own.
  int32_t slot = NextFreeOrderSlot();
  // One attempt to grow the table and one more search; if there is still no slot, the row goes
  // back to listed without a text.
  if (slot == -1 && GrowOrderTable()) slot = NextFreeOrderSlot();
  if (slot == -1) return refuse({}, false);
  OrderTable().NextOrderSlot = slot;
  OrderRecord& r = *OrderAt(slot);
  r.ScripIndex = scripIndex;
  SetOrderKey(slot, row->ScripCode, 0);
  r.Side = row->Side;
  r.Rate = 0;
  // Nothing is executed yet, so the whole quantity is both pending and revealed.
  r.TotalQty = r.PendingQty = r.RevealedQty = row->Quantity;
  r.EntryQty = uint32_t(row->Quantity);
  std::memset(r.ClientId, 0, sizeof r.ClientId);
  // Copies one byte less than the field, so the zero written by the memset above always ends the
  // id.
  std::memcpy(r.ClientId, row->ClientId, strnlen(row->ClientId, sizeof r.ClientId - 1));
  r.ExecutedQty = 0;
  r.ExecutedValue = 0;
  r.LastTradeNo = 0;
  std::memset(r.OrderStamp, 0, sizeof r.OrderStamp);
  const int64_t location = v.locationId ? v.locationId() : 0;
  r.LocationId = location;
  r.ClientType = row->ClientType;
  r.Retention = 0;
  r.OrderType = 'G';
  r.State = row->SourceCode;
  // Rows from the net position details are tagged 43, rows from elsewhere 42.
  r.KindTag = row->SourceCode == kSquareOffFromNpDetails ? 43 : 42;
  // A copy of the price rate for the records that keep it (the request goes at market).
  (void)price;

  const protocol::OrderRequest request = BuildSquareOffRequest(*row, slot, scrip->Segment, location);
  // Without a send hook the result is -1, which is handled like having no request slot.
  const int requestSlot = v.send ? v.send(request, s.window) : -1;
  if (requestSlot < 0) {
    // Nothing was queued: the slot is free again for the retry or for the order entry.
    FreeOrderRecord(slot);
    return SquareOffStep::kNoRequestSlot;
  }
  RemoveRowItem(rowIndex);
  row->Status = kSquareOffSubmitted;
  // Notes in the request slot which order it belongs to; the order slot is stored there in 16
  // bits.
  if (RequestSlotContext* context = RequestSlotRow(requestSlot)) {
    context->status = 'B';
    context->code = request.code;
    context->scripCode = request.scripCode;
    context->exchangeOrderId = 0;
    context->orderIndex = uint16_t(slot);
  }
  ++s.submittedCount;
  char text[96];
  // Gives, for example, "Selected Order: 3 Submitted Order: 1 ".
  std::snprintf(text, sizeof text, "Selected Order: %ld Submitted Order: %ld ", long(SquareOff().queuedCount.load()),
                long(s.submittedCount));
  Status(text);
  return SquareOffStep::kSent;
}

// The worker touches no control itself. It hands each row to the window's thread and waits for the
// answer, which decides between the next row and another try.
void SquareOffSubmitThread() {
  SquareOffState& batch = SquareOff();
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  const Hwnd window = s.window;
  // Each run starts at the first row; rows that are not queued are passed over quickly.
  batch.position.store(0);
  while (batch.run.load() && batch.position.load() < batch.rowCount.load()) {
    const int32_t row = batch.position.load();
    const LResult step = SendMessage(window, AM_SQUAREOFF_SUBMIT_ROW, 0, LParam(row));
    if (step == LResult(SquareOffStep::kNoRequestSlot)) {
      std::unique_lock<std::mutex> lock(s.pauseMutex);
      // Sleeps for the retry pause or until Stop clears the flag. The position has not moved, so
      // the loop then takes the same row again.
      s.pause.wait_for(lock, s.services.retryPause, [&] { return !batch.run.load(); });
      continue;
    }
    // Stop may have moved the position to the end meanwhile.
    int32_t expected = row;
    // Advances only if the position is still this row: when Stop has moved it from 2 to 5, the
    // exchange fails and 5 stays.
    batch.position.compare_exchange_strong(expected, row + 1);
  }
  batch.run.store(false);
  batch.position.store(0);
  batch.queuedCount.store(0);
  // Cleared last, because others take false to mean that the thread is done with the batch and can
  // be joined.
  s.workerRunning.store(false);
}

// True when no worker is left, false when it had to be left running. It pumps messages, so it
// belongs on the window's thread, which the worker's sends need to get their answer.
bool StopSquareOffWorker() {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  StopWorkerRows();
  if (!s.worker.joinable()) return true;
  // The worker may be waiting on a send to this thread: answer while waiting.
  PumpUntil([&] { return !s.workerRunning.load(); }, Now() + kWorkerStopBound);
  if (!s.workerRunning.load()) {
    s.worker.join();
    return true;
  }
  // It uses the batch and this window state, which are then kept for it.
  Diagnostic("the square-off submission thread did not end in time; left to end with the process");
  // A joinable std::thread must not be destroyed or assigned over, so it is detached; the false
  // result tells the caller that the state is still in use.
  s.worker.detach();
  return false;
}

LResult SquareOffListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  // Insert on a selected or focused row goes to the protection field and arms Enter there, so a
  // value can be applied from the keyboard alone.
  if (message == WM_KEYDOWN && wParam == VK_INSERT) {
    const ListView view(list);
    if (view.SelectedCount() > 0 || view.FocusedItem() >= 0) {
      s.applyOnEnter = true;
      SetFocus(GetDlgItem(s.window, kSquareOffProtectionField));
      return 0;
    }
  }
  const LResult result = g_listProc ? CallWindowProc(g_listProc, list, message, wParam, lParam) : 0;
  // Counted after the list has handled the key, so the number includes the change it made.
  if (message == WM_KEYUP) ShowSelectedCount();
  return result;
}

LResult SquareOffProtEditProc(Hwnd edit, uint32_t message, WParam wParam, LParam lParam) {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  // Claims Enter for the field; otherwise the dialog's own key handling would take it.
  if (message == WM_GETDLGCODE && wParam == VK_RETURN) return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    if (s.applyOnEnter) {
      // Sent and not posted, so the value is applied before the focus returns to the list.
      SendMessage(s.window, WM_COMMAND, kSquareOffApplyButton, 0);
      SetFocus(s.list);
      s.applyOnEnter = false;
    }
    // Enter is swallowed here even when it is not armed.
    return 0;
  }
  // Leaving the field in some other way disarms Enter, so a later visit does not apply by
  // surprise.
  if (message == WM_KILLFOCUS) s.applyOnEnter = false;
  return g_protectionProc ? CallWindowProc(g_protectionProc, edit, message, wParam, lParam) : 0;
}

intptr_t SquareOffBatchDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  SquareOffBatchWindowState& s = SquareOffBatchWindow();
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog) ? 1 : 0;
    case ipc::AM_ADD_SQUAREOFF_ROW:
      // The batch row index serves as both the insert position and the item data.
      if (s.list) List().InsertCallbackItem(int(lParam), lParam);
      return 1;
    case AM_SQUAREOFF_SUBMIT_ROW:
      // A dialog procedure's return value only says whether the message was handled; the step
      // reaches the worker's SendMessage through DWLP_MSGRESULT.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, LResult(SubmitSquareOffRow(int32_t(lParam))));
      return 1;
    case WM_NOTIFY:
      if (lParam) {
        const NmHdr& header = *reinterpret_cast<const NmHdr*>(lParam);
        if (int(header.idFrom) == kSquareOffList) {
          if (header.code == LVN_GETDISPINFO) AnswerCellText(lParam, CellText);
          if (header.code == NM_CLICK) ShowSelectedCount();
        }
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSquareOffApplyButton: ApplyProtection(false); return 1;
        case kSquareOffApplyAllButton: ApplyProtection(true); return 1;
        case kSquareOffSubmitButton: Submit(); return 1;
        case kSquareOffStopButton: StopWorkerRows(); return 1;
        case kSquareOffDeleteButton: DeleteSelected(); return 1;
        case kSquareOffSelectAllButton: SelectAll(); return 1;
        case kSquareOffStatusLine:
          // Entering the status line clears the last message.
          if (HIWORD(wParam) == EN_SETFOCUS) SetDlgItemText(dialog, kSquareOffStatusLine, "");
          return 1;
        case IDCANCEL: FocusNextAndHide(dialog, [dialog] { SendMessage(dialog, WM_CLOSE, 0, 0); }); return 1;
        default: return 0;
      }
    case WM_CLOSE: CloseBatch(dialog); return 1;
    case WM_DESTROY:
      // Saved here, while the window still exists to be measured.
      SaveWindowPosition(kSquareOffBatchName, dialog);
      FreeSquareOffBatch();
      // Forgets the handles only if they belong to this dialog; with them cleared, the next call
      // creates a new window.
      if (s.window == dialog) {
        s.window = 0;
        s.list = 0;
      }
      return 0;
    default: return 0;
  }
}

/*
 * Runs the buy-back orders window: it sends a query for one scrip, gathers the records that answer
 * it and lists them. A query sets the waiting flag, the timer and the disabled buttons; the reply,
 * the download records and the end record then arrive as window messages. An end record whose
 * total matches fills the list, while an error, a wrong total or the timer ends the query with a
 * message box and hides the window. The handlers share one state object, and its waiting flag
 * decides whether an arriving message still belongs to a query.
 */
#include "workstation/market/buyback/buy_back_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "platform/kernel/clock.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/buy_back.h"
#include "protocol/byte_reader.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr ColorRef kHeaderColour = RGB(0, 0, 150);

// Made on first use and replaced as a whole by ResetBuyBackWindow, so a reference taken from
// BuyBackWindow() must not be kept across a reset.
std::unique_ptr<BuyBackWindowState>& StatePointer() {
  static auto state = std::make_unique<BuyBackWindowState>();
  return state;
}

int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  const BuyBackHooks& h = BuyBackWindow().hooks;
  if (h.showBox) return h.showBox(owner, text, caption, type);
  return MessageBox(owner, text, caption, type);
}

void Beeps(int times) {
  for (int i = 0; i < times; ++i) MessageBeep(MB_OK);
}

void Log(std::string_view line) { SessionLog("buy-back orders: " + std::string(line)); }

Hwnd Details() { return BuyBackWindow().hooks.detailsWindow(); }

// Null for an index outside the table; the sign is tested before the cast, so -1 cannot pass as a
// large index.
const ScripMasterRecord* Scrip(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(index)];
}

// The field may fill its array with no terminator, so the length is bounded by N before the
// trailing spaces are dropped.
template <size_t N>
std::string Trimmed(const char (&field)[N]) {
  std::string text(field, strnlen(field, N));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The Refresh button and the details window's button are switched together, as either can start a
// query; a window that does not exist is passed over.
void EnableButtons(bool enable) {
  BuyBackWindowState& s = BuyBackWindow();
  if (s.window) EnableWindow(GetDlgItem(s.window, kBuyBackRefreshButton), enable);
  if (const Hwnd details = Details()) EnableWindow(GetDlgItem(details, kDetailsBuyBackButton), enable);
}

// Without a window the query still counts as waiting, but there is no timer to end it.
void ArmWait() {
  BuyBackWindowState& s = BuyBackWindow();
  s.waiting = true;
  if (!s.window) return;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
      ConfiguredWait("BUYBACK", std::chrono::seconds(60)));
  // At least 1 ms, so a configured wait of zero or less does not turn into 0 or a huge unsigned
  // value.
  SetTimer(s.window, kBuyBackWaitTimer, static_cast<uint32_t>(std::max<int64_t>(1, wait.count())), nullptr);
}

// Every ending of a query: the wait and the disabled buttons go.
void EndQuery() {
  BuyBackWindowState& s = BuyBackWindow();
  s.waiting = false;
  if (s.window) KillTimer(s.window, kBuyBackWaitTimer);
  EnableButtons(true);
}

// Only hides: a query still waiting goes on, and its matching end record shows the window again.
void HideBuyBack(Hwnd w) {
  ShowWindow(w, SW_HIDE);
  if (const Hwnd details = Details(); details && IsWindowVisible(details)) BringWindowToTop(details);
}

void FailQuery(Hwnd w) {
  // The query is ended before the box goes up, because a message box handles messages while it is
  // open: a late record or timer then finds nothing waiting and is ignored.
  EndQuery();
  Beeps(3);
  Box(w, "Query For BuyBack Orders Failed", "Error", MB_OK | MB_SYSTEMMODAL);
  HideBuyBack(w);
}

void Reply(Hwnd w, WParam wParam, LParam lParam) {
  BuyBackWindowState& s = BuyBackWindow();
  if (!s.waiting) {
    Log("reply with no query waiting: ignored");
    return;
  }
  // A failed request is told either by the marker in wParam or by a reply without data.
  if (wParam == ipc::AM_REQUEST_FAILED || lParam == 0) {
    FailQuery(w);
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  ForwardReplyToMessageScreen(kBuyBackReplyMessage, bytes, sizeof(protocol::BuyBackOrdersReply));
  // Never read past what came: a reply without its error word is a failed query.
  const size_t length = std::min(HostLink().CurrentReplyLength, ipc::kMaxReplyLength);
  constexpr size_t kErrorAt = offsetof(protocol::BuyBackOrdersReply, error);
  constexpr size_t kTextAt = offsetof(protocol::BuyBackOrdersReply, text);
  // Both bytes of the error word must have arrived before it is read.
  if (length < kErrorAt + 2) {
    Log("reply of " + std::to_string(length) + " bytes holds no error word");
    FailQuery(w);
    return;
  }
  const uint16_t error = protocol::LoadLe16(bytes + kErrorAt);
  // The waiting flag and the timer stay on, so a download that never finishes still ends as a
  // failed query.
  if (error == 0) return;  // the download records follow
  // The text is cut to what arrived: a reply that ends at or before the text gives length 0 and an
  // empty message, and a longer one stops at the field's size.
  const size_t textLength = length > kTextAt ? std::min(length - kTextAt, sizeof(protocol::BuyBackOrdersReply::text)) : 0;
  const std::string text(protocol::FixedText(reinterpret_cast<const char*>(bytes) + kTextAt, textLength));
  EndQuery();
  Beeps(2);
  Box(w, text, "Error!", MB_OK | MB_SYSTEMMODAL | MB_ICONSTOP);
  HideBuyBack(w);
}

void Record(Hwnd w, LParam lParam) {
  BuyBackWindowState& s = BuyBackWindow();
  if (lParam == 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  // The message screen gets the record even when no query is waiting; only the table ignores it.
  ForwardReplyToMessageScreen(kBuyBackRecordMessage, bytes, sizeof(protocol::BuyBackOrderDownloadRecord));
  if (!s.waiting) {
    Log("download record with no query waiting: ignored");
    return;
  }
  const BuyBackAppend out = s.rows.AppendRecord({bytes, sizeof(protocol::BuyBackOrderDownloadRecord)});
  // Nothing is shown yet: the rows stay out of the list until the end record has confirmed their
  // number.
  if (out != BuyBackAppend::kTableFull) return;
  Box(w, "Buy Back Download : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
  EndQuery();
  Beeps(2);
  HideBuyBack(w);
}

void FillList(Hwnd w) {
  const ListBox list(GetDlgItem(w, kBuyBackOrderList));
  list.Reset();
  const BuyBackRows& rows = BuyBackWindow().rows;
  // Each list item carries only its row index; DrawRow looks up the row when it paints, so the
  // table must stay in step with the list.
  for (size_t i = 0; i < rows.count; ++i) list.AddData(static_cast<uintptr_t>(i));
}

void End(Hwnd w, LParam lParam) {
  BuyBackWindowState& s = BuyBackWindow();
  if (lParam == 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  ForwardReplyToMessageScreen(kBuyBackEndMessage, bytes, sizeof(protocol::BuyBackOrdersEnd));
  if (!s.waiting) {
    Log("end record with no query waiting: ignored");
    return;
  }
  if (s.rows.Matches({bytes, sizeof(protocol::BuyBackOrdersEnd)})) {
    // Must come before FillList: the handler of this message empties the list as it shows the
    // window, and would wipe out the rows just added.
    SendMessage(w, ipc::AM_SHOW_WINDOW, 0, 0);
    FillList(w);
    EndQuery();
    return;
  }
  // For example, a total of 12 with 11 rows gathered: the whole answer is refused and no partial
  // list is shown.
  EndQuery();
  MessageBeep(MB_OK);
  Box(w, "Query For Buy Back Orders Failed (No of Records don't match)", "Error", MB_OK | MB_SYSTEMMODAL);
  HideBuyBack(w);
}

// Left and right are measured from the row's own left edge, not from the window's.
void DrawText2(Hdc dc, const Rect& row, int left, int right, const std::string& text, uint32_t align) {
  Rect cell = row;
  cell.left = row.left + left;
  cell.right = row.left + right;
  DrawText(dc, text, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void DrawHeader(const DrawItemStruct& item) {
  if (!item.hDC || item.itemID == 0xFFFFFFFFu || !(item.itemAction & ODA_DRAWENTIRE)) return;
  // Columns are 20 average characters wide after a margin of 10: with a width of 8 the quantity
  // runs from 10 to 170 and the rate from 170 to 330. DrawRow uses the same figures, so change
  // both together.
  const int u = BuyBackWindow().charWidth;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, kHeaderColour);
  DrawText2(item.hDC, item.rcItem, 10, 10 + 20 * u, "Buy Qty", DT_LEFT);
  DrawText2(item.hDC, item.rcItem, 10 + 20 * u, 10 + 40 * u, "Buy Rate", DT_LEFT);
}

void DrawRow(const DrawItemStruct& item) {
  BuyBackWindowState& s = BuyBackWindow();
  if (!item.hDC) return;
  // An item number of all ones means that the list is empty, so there is only the focus to draw.
  if (item.itemID == 0xFFFFFFFFu) {
    DrawFocusOnBackground(item, -1, RGB(255, 255, 255));
    return;
  }
  if (item.itemAction & ODA_DRAWENTIRE) {
    FillRect(item.hDC, &item.rcItem, s.whiteBrush ? s.whiteBrush : GetStockObject(WHITE_BRUSH));
    const size_t at = static_cast<size_t>(item.itemData);
    // A new query sets the row count to 0 while old items may still be in the list; those are
    // painted as blank rows.
    if (at < s.rows.count) {
      const BuyBackRow row = s.rows.rows[at];
      const int u = s.charWidth;
      SetBkMode(item.hDC, TRANSPARENT);
      SetTextColor(item.hDC, TextColourOnWhite(s.hooks.textColour.Available() ? s.hooks.textColour() : RGB(0, 0, 0)));
      DrawText2(item.hDC, item.rcItem, 10, 10 + 20 * u, std::to_string(row.quantity), DT_LEFT);
      DrawText2(item.hDC, item.rcItem, 10 + 20 * u, 10 + 40 * u, BuyBackRateText(row.rate), DT_LEFT);
    }
  }
  // Selection and focus come last, since the white fill above would cover them.
  if (item.itemState & ODS_SELECTED) DrawSelectionOnBackground(item, 0, GetSysColor(COLOR_WINDOW));
  if (item.itemState & ODS_FOCUS) DrawFocusOnBackground(item, -1, GetSysColor(COLOR_WINDOW));
}

void InitDialog(Hwnd w) {
  BuyBackWindowState& s = BuyBackWindow();
  s.window = w;
  RestoreWindowPosition(kBuyBackPosition, w);
  // The window opens even so: the table is then empty with a count of 0, and the first record
  // tries to grow it again.
  if (!s.rows.Allocate())
    Box(w, "Buy Back Orders: Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
  // An owner-drawn list paints only the items it has, so one empty string is added to get the
  // header drawn.
  ListBox(GetDlgItem(w, kBuyBackHeaderList)).AddString("");
  TrimSystemMenu(w);
  if (!s.whiteBrush) s.whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
  if (const Hdc dc = GetDC(w)) {
    TextMetric metrics;
    // The width already in the state is kept when the font cannot be measured, so the columns
    // never shrink to nothing.
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) s.charWidth = metrics.tmAveCharWidth;
    ReleaseDC(w, dc);
  }
}

void Refresh() {
  BuyBackWindowState& s = BuyBackWindow();
  // Asks again for the scrip of the last query started from the details window. If the send fails,
  // the buttons stay enabled for another try.
  if (s.waiting || !SendBuyBackQuery(s.scrip)) return;
  EnableButtons(false);
}

}  // namespace

// The style has no WS_VISIBLE: the window is created hidden and comes up through AM_SHOW_WINDOW.
const DialogTemplate BUYBACKORDS{
    "BUYBACKORDS",
    "Buy Back",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 186, 170},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListBox(kBuyBackHeaderList, {4, 4, 178, 12}, LBS_OWNERDRAWFIXED | LBS_NOSEL),
        dlg::ListBox(kBuyBackOrderList, {4, 16, 178, 128},
                     LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::DefPushButton("&Refresh", kBuyBackRefreshButton, {68, 150, 50, 14}),
    }};

BuyBackWindowState& BuyBackWindow() { return *StatePointer(); }
void ResetBuyBackWindow() { StatePointer() = std::make_unique<BuyBackWindowState>(); }

Hwnd CreateBuyBackWindow(Hwnd mainWindow) { return CreateDialog(BUYBACKORDS, mainWindow, BuyBackDlgProc); }

bool SendBuyBackQuery(int32_t scripIndex) {
  const ScripMasterRecord* scrip = Scrip(scripIndex);
  if (!scrip) return false;
  protocol::BuyBackOrdersRequest request{};
  request.code = protocol::kBuyBackQueryCode;
  request.scripCode = scrip->ScripCode;
  const Hwnd details = Details();
  // A negative result means that the request was not taken. The old rows and the timer are left
  // alone then, as both are touched only after a successful send.
  if (SendHostRequest(&request, sizeof request, protocol::kBuyBackQueryCode, details) < 0) {
    Box(details, kBuyBackSlotsFullText, "!Error!", MB_OK | MB_ICONERROR);
    return false;
  }
  BuyBackWindow().rows.Reset();
  ArmWait();
  return true;
}

void StartBuyBackQuery(Hwnd detailsWindow, int32_t scripIndex) {
  BuyBackWindowState& s = BuyBackWindow();
  const ScripMasterRecord* scrip = Scrip(scripIndex);
  if (!scrip) return;
  if (scrip->Segment != 'E') {
    Box(detailsWindow, "BuyBack Only Allowed for Equity Scrip", "Message", MB_OK);
    return;
  }
  if (s.waiting || !SendBuyBackQuery(scripIndex)) return;
  EnableButtons(false);
  // Stored only after the send has worked, so Refresh never repeats a scrip whose query was not
  // sent.
  s.scrip = scripIndex;
  if (!s.window) return;
  char code[24];
  std::snprintf(code, sizeof code, "[%ld]", static_cast<long>(scrip->ScripCode));
  // Id "ABC" padded with spaces and code 1234 give "Buy Back for ABC[1234]".
  SetWindowText(s.window, "Buy Back for " + Trimmed(scrip->ScripId) + code);
  SendMessage(s.window, ipc::AM_SHOW_WINDOW, 0, 0);
}

intptr_t BuyBackDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  BuyBackWindowState& s = BuyBackWindow();
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    // Clears the list on every showing, so the orders of an earlier scrip are not seen while a new
    // query runs.
    case ipc::AM_SHOW_WINDOW: {
      const Hwnd list = GetDlgItem(w, kBuyBackOrderList);
      SetFocus(list);
      ListBox(list).Reset();
      ShowWindow(w, SW_SHOW);
      BringWindowToTop(w);
      return 1;
    }
    case kBuyBackReplyMessage: Reply(w, wParam, lParam); return 1;
    case kBuyBackRecordMessage: Record(w, lParam); return 1;
    case kBuyBackEndMessage: End(w, lParam); return 1;
    case WM_TIMER:
      if (wParam == kBuyBackWaitTimer) {
        // The timer would repeat, so it is stopped at its first tick. The flag is tested as well,
        // because a tick can already be queued when the query ends.
        KillTimer(w, kBuyBackWaitTimer);
        if (s.waiting) {
          Log("no answer within the wait: handled as a failed query");
          FailQuery(w);
        }
      }
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBuyBackRefreshButton: Refresh(); return 1;
        case IDCANCEL:
          if (IsWindowVisible(w)) {
            // Called while this window is still visible, before HideBuyBack takes it away.
            FocusVisibleWindowBelow(w);
            HideBuyBack(w);
          }
          return 1;
        default: return 0;
      }
    case WM_CLOSE: HideBuyBack(w); return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 20;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        if (item->CtlID == kBuyBackHeaderList) DrawHeader(*item);
        else if (item->CtlID == kBuyBackOrderList) DrawRow(*item);
      }
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    case WM_DESTROY:
      // Done while the window still exists and has a position to save.
      SaveWindowPosition(kBuyBackPosition, w);
      KillTimer(w, kBuyBackWaitTimer);
      if (s.whiteBrush) DeleteObject(s.whiteBrush);
      // Zeroing both handles lets a later InitDialog make a new brush, and makes the functions
      // that test for a window skip this one.
      s.whiteBrush = 0;
      s.window = 0;
      return 0;
    default: return 0;
  }
}

/*
 * Drives the WH-FI main dialog and its detail dialog over one shared state, reached through S().
 * Showing the main window sends a download request; the reply, the pages and the end come back as
 * window messages, and the end message builds the runs and fills the lists. Toggles change flags
 * in the store, and a submission then walks a range of trades with one request outstanding at a
 * time, each reply starting the next step. List view items hold a row or trade index instead of
 * text, so cells and colours are looked up in the store when the control asks. SetWhToFiButton's
 * busy mark and the disabled controls keep the user from closing or toggling while a request is
 * under way.
 */
#include "workstation/trades/whfi/whfi_window.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/wh_fi.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

// Arrives in wParam in place of a normal reply when a download or a submission failed. Both reply
// handlers test it before they read lParam.
constexpr WParam kReplyFailed = 1174;

// Gives the state its working box, beep and send functions. The toolbar, subTraderId, scripName
// and destroyed callbacks are not set here, so the code tests each of them before calling it.
std::unique_ptr<WhFiWindowState> MakeState() {
  auto s = std::make_unique<WhFiWindowState>();
  s->showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  s->beep = [] { MessageBeep(0xFFFFFFFF); };
  s->send = [](const void* m, int length, Hwnd owner) { return SendHostRequest(m, length, 0, owner); };
  return s;
}
// The state is built on first use and sits behind a pointer, so that ResetWhFiWindow can swap the
// whole of it. A reference got from S() before such a reset is dead after it.
std::unique_ptr<WhFiWindowState>& StatePointer() {
  static std::unique_ptr<WhFiWindowState> state = MakeState();
  return state;
}
WhFiWindowState& S() { return WhFiWindow(); }
int Box(std::string_view text, std::string_view caption, uint32_t type = MB_OK) {
  return S().showBox ? S().showBox(S().window, text, caption, type) : 0;
}

// Cuts the result at 127 characters, which a long scrip name in the detail title can reach. The
// values go through C varargs, where a type that doesn't match its format is undefined behaviour;
// hence the casts to long at the callers.
std::string Format(const char* format, auto... values) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Record fields may fill their array without a terminating zero, so the length is bounded by N: a
// clientId of 12 letters gives all 12 and reads nothing beyond.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

struct Column {
  const char* header;
  int width;  // in average character widths
  bool right;
};
// The order is tied to the case numbers in RowCell, since a column's position here becomes the
// iSubItem asked for later. A column moved here must move there too.
constexpr Column kRowColumns[] = {{"ScripId", 18, false}, {"ScCode", 9, true}, {"GBQty", 12, true}, {"GBValue", 16, true},
                                  {"GSQty", 12, true},    {"GSValue", 16, true}, {"TrdCnt", 9, true}};
// Tied in the same way to the case numbers in TradeCell.
constexpr Column kTradeColumns[] = {{"B/S", 6, true},  {"Qty", 11, true},    {"Rate", 11, true},
                                    {"Value", 15, true}, {"Client", 15, false}, {"Date", 13, true},
                                    {"XId", 15, true},   {"Client Type", 11, false}};

std::string RowCell(const CumWhTradeRow& r, int column) {
  const WhFiStore& s = S().store;
  switch (column) {
    // A row holds no scrip id of its own; it is read from the run's first trade, which serves for
    // the run because its trades share one scrip.
    case 0: return Text(s.trades[size_t(r.firstTrade)].scripId);
    case 1: return Format("%ld", long(r.scripCode));
    case 2: return Format("%lu", static_cast<unsigned long>(r.buyQuantity));
    case 3: return Format("%10.02f", r.buyValue);
    case 4: return Format("%lu", static_cast<unsigned long>(r.sellQuantity));
    case 5: return Format("%10.02f", r.sellValue);
    case 6: return Format("%ld", long(r.tradeCount));
    default: return {};
  }
}

std::string TradeCell(const WhTradeRecord& t, int column) {
  switch (column) {
    case 0: return Format(" %c", t.side);
    case 1: return Format(" %ld", long(t.quantity));
    // Splits paise into rupees and two digits: 12345 gives 123 and 45, shown as "  123.45", and
    // 205 gives "    2.05", the zero coming from %02d.
    case 2: return Format("%5ld.%02d", long(t.rate / 100), int(t.rate % 100));
    // Multiplied as doubles, so a large trade can't overflow 32 bits: 50 at 12345 paise is 50 *
    // 123.45 = 6172.50.
    case 3: return Format("%10.02f", double(t.quantity) * (double(t.rate) / 100.0));
    case 4: return Text(t.clientId);
    case 5: return Format("%d-%d-%d", t.day, t.month, t.year);
    case 6: return Format("%" PRId64 "%c", t.orderNumber, t.orderKind);
    case 7: return t.flag == 'Y' ? "FI" : t.flag == 'N' ? "WH" : "";
    // A flag other than 'Y' or 'N' shows an empty cell; for a run with such a trade the totals are
    // not refreshed either.
    default: return {};
  }
}

// Widths are given in characters and scaled here: 18 at an average width of 8 makes a column of
// 144 pixels. MeasureFont must therefore run first.
void AddColumns(Hwnd list, std::span<const Column> columns, int charWidth) {
  const ListView view(list);
  const uint32_t extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
  view.SetExtendedStyle(extended, extended);
  for (size_t c = 0; c < columns.size(); ++c)
    view.InsertColumn(int(c), columns[c].header, columns[c].width * charWidth,
                      columns[c].right ? LVCFMT_RIGHT : LVCFMT_LEFT);
}

// The window's average character width; "GetTextMetrics Failed" keeps the default.
void MeasureFont(Hwnd dialog, int& width) {
  TextMetric metrics{};
  const Hdc dc = GetDC(dialog);
  const bool measured = dc && GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0;
  if (dc) ReleaseDC(dialog, dc);
  if (measured) {
    width = metrics.tmAveCharWidth;
  } else {
    Box("GetTextMetrics Failed", "");
  }
}

// The list boxes have no check marks of their own, so the state is the entry's text, and changing
// it means replacing the entry.
std::string CheckText(bool crossed) { return crossed ? "[X]" : "[ ]"; }

}  // namespace

// Called with false when a download or submission starts and with true when it ends, on both
// dialogs, because they edit the same store. The title bar's close box is not covered by it;
// ShowOrClose refuses that through busy.
void EnableWhToFiControls(bool enable) {
  for (int id : {kWhList, kWhChecks, kWhSubmit, kWhClose}) EnableWindow(GetDlgItem(S().window, id), enable);
  for (int id : {kWhDetailList, kWhDetailChecks, kWhDetailSubmit, kWhDetailClose})
    EnableWindow(GetDlgItem(S().detail, id), enable);
}

namespace {

// Entries are added in row order to a list box without a sort style, so an entry's position equals
// its row number. ToggleRowAt relies on that. The reset also drops the current selection.
void FillChecks() {
  const Hwnd checks = GetDlgItem(S().window, kWhChecks);
  SendMessage(checks, LB_RESETCONTENT, 0, 0);
  for (size_t r = 0; r < S().store.rows.size(); ++r) {
    const LResult at = SendMessage(checks, LB_ADDSTRING, 0, LParam(CheckText(RowAllFi(S().store, r)).c_str()));
    SendMessage(checks, LB_SETITEMDATA, WParam(at), LParam(r));
  }
}

// Expects a row already checked against the number of rows, as FillDetail does before calling it;
// only a missing dialog or a negative row is caught here.
void ShowTotals() {
  const Hwnd d = S().detail;
  if (!d || S().detailRow < 0) return;
  const auto totals = WhRowTotals(S().store, size_t(S().detailRow));
  if (!totals) return;  // a trade of another mark: the totals stay
  // A total of zero empties its field instead of showing 0, which also wipes the figure left by
  // the row shown before.
  const auto set = [&](int id, bool any, const std::string& text) { SetDlgItemText(d, id, any ? text : ""); };
  set(kWhTotalWhQty, totals->whQuantity != 0, Format("%ld", long(totals->whQuantity)));
  set(kWhTotalWhValue, totals->whValue != 0, Format("%10.2f", totals->whValue));
  set(kWhTotalFiQty, totals->fiQuantity != 0, Format("%ld", long(totals->fiQuantity)));
  set(kWhTotalFiValue, totals->fiValue != 0, Format("%10.2f", totals->fiValue));
}

void FillDetail() {
  const Hwnd d = S().detail;
  if (!d || S().detailRow < 0 || size_t(S().detailRow) >= S().store.rows.size()) return;
  const CumWhTradeRow& r = S().store.rows[size_t(S().detailRow)];
  const ListView list(GetDlgItem(d, kWhDetailList));
  const Hwnd checks = GetDlgItem(d, kWhDetailChecks);
  list.DeleteAllItems();
  SendMessage(checks, LB_RESETCONTENT, 0, 0);
  // Items and checks are numbered from 0 within the run but carry the trade's index in the store:
  // with firstTrade 40 and tradeCount 3, items 0, 1 and 2 carry 40, 41 and 42.
  for (int32_t i = 0; i < r.tradeCount; ++i) {
    const int32_t index = r.firstTrade + i;
    list.InsertCallbackItem(i, LParam(index));
    const LResult at =
        SendMessage(checks, LB_ADDSTRING, 0, LParam(CheckText(S().store.trades[size_t(index)].flag == 'Y').c_str()));
    SendMessage(checks, LB_SETITEMDATA, WParam(at), LParam(index));
  }
  ShowTotals();
}

// DestroyWindow delivers WM_DESTROY before it returns, so the handles and the store are already
// cleared when this ends; callers must return without using the trades. The detail dialog is owned
// by the main window's parent, not by the main window, and so has to be destroyed separately.
void CloseWindows() {
  WhFiWindowState& s = S();
  if (s.window) ShowWindow(s.window, SW_HIDE);
  SetWhToFiButton(1, 1);
  if (s.detail) DestroyWindow(s.detail);
  if (s.window) DestroyWindow(s.window);
}

// The check cell of one WH-FI row, found by its item data, shown anew.
void RepaintRowCheck(int32_t row) {
  const Hwnd checks = GetDlgItem(S().window, kWhChecks);
  const LResult count = SendMessage(checks, LB_GETCOUNT, 0, 0);
  LResult at = -1;
  for (LResult i = 0; i < count && at < 0; ++i)
    if (SendMessage(checks, LB_GETITEMDATA, WParam(i), 0) == LParam(row)) at = i;
  if (at < 0 || row < 0 || size_t(row) >= S().store.rows.size()) {
    Box("Find String failed in detail", "WHTOFI : !Error!", MB_ICONERROR);
    return;
  }
  // Deleting the selected entry loses the selection, so it is read first and set again at the end.
  // The new entry goes in at the old position, which keeps position and row number equal, and
  // needs its item data set anew.
  const LResult selected = SendMessage(checks, LB_GETCURSEL, 0, 0);
  SendMessage(checks, LB_DELETESTRING, WParam(at), 0);
  SendMessage(checks, LB_INSERTSTRING, WParam(at), LParam(CheckText(RowAllFi(S().store, size_t(row))).c_str()));
  SendMessage(checks, LB_SETITEMDATA, WParam(at), LParam(row));
  if (selected >= 0) SendMessage(checks, LB_SETCURSEL, WParam(selected), 0);
}

// A failed send undoes what ShowOrClose did just before: the window is hidden, busy is cleared and
// the controls are enabled. The window is not destroyed, so the next ShowOrClose finds it hidden
// and tries again.
void SendDownload() {
  WhFiWindowState& s = S();
  if (!SendWhTradeDownloadRequest()) {
    Box("No free slot! Unable to send WH Trade Download Query to backend !", "Error");
    ShowWindow(s.window, SW_HIDE);
    SetWhToFiButton(1, 1);
    EnableWhToFiControls(true);
  }
}

// Works as a switch: a visible window is closed along with its data, a hidden one is shown and
// starts a new download. While a download or submission runs it does nothing, since closing would
// empty the store the replies are meant for.
void ShowOrClose() {
  WhFiWindowState& s = S();
  if (s.busy) return;
  if (IsWindowVisible(s.window)) {
    CloseWindows();
    return;
  }
  ShowWindow(s.window, SW_SHOW);
  BringWindowToTop(s.window);
  SetWhToFiButton(2, 0);
  EnableWhToFiControls(false);
  SendDownload();
}

void DownloadReply(WParam wParam, const uint8_t* reply) {
  if (wParam == kReplyFailed || !reply) {
    S().beep();
    Box("Query For WH Trade Download  Failed", "WHTOFI : !Host Error!", MB_ICONERROR);
    SetWhToFiButton(2, 1);
    CloseWindows();
    return;
  }
  ForwardReplyToMessageScreen(kWhDownloadReply, reply, int(sizeof(protocol::WhTradeDownloadReply)));
  // Copied out because the reply is a plain byte pointer with no promise of alignment for the
  // struct.
  protocol::WhTradeDownloadReply answer;
  std::memcpy(&answer, reply, sizeof answer);
  if (answer.status != 0) {
    // One byte longer than the field and zeroed, so a text that fills all 40 bytes still ends in a
    // zero.
    char text[41] = {};
    std::memcpy(text, answer.text, 40);
    Box(text, "ERROR:BRKUP REPLY", MB_ICONERROR);
    SetWhToFiButton(2, 1);
    CloseWindows();
    return;
  }
  // Status 0 only means that the host accepted the query. The controls stay disabled and busy
  // stays set until EndDownload.
  SetDlgItemText(S().window, kWhReply, "Downloading WH Trade. Please Wait...");
}

void TakePage(const uint8_t* page) {
  if (!page) return;
  ForwardReplyToMessageScreen(kWhPage, page, int(sizeof(protocol::WhTradeDownloadRecord)));
  // A trade left out here, for an unknown scrip or a store that can't grow, is missing from
  // store.count, which EndDownload compares with the host's total.
  TakeWhTradePage(
      S().store, std::span(reinterpret_cast<const std::byte*>(page), sizeof(protocol::WhTradeDownloadRecord)),
      S().findScripId.function(),
      [](int32_t code) { Box(Format("Scrip Master does not contain the scrip code [%ld]", long(code)), "ERROR"); },
      [](WhStoreFailure failed) {
        Box(failed == WhStoreFailure::kTmpWhTrade ? "Memory Reallocation failure for TmpWHTrade"
                                                  : "Memory Reallocation failure for WHTrade",
            "ERROR");
      });
}

// The controls, the text and the button are restored before anything is checked, so that a null
// end message can't leave the window locked.
void EndDownload(const uint8_t* end) {
  WhFiWindowState& s = S();
  EnableWhToFiControls(true);
  SetDlgItemText(s.window, kWhReply, "");
  SetWhToFiButton(2, 1);
  if (!end) return;
  ForwardReplyToMessageScreen(kWhEnd, end, int(sizeof(protocol::WhTradeEnd)));
  protocol::WhTradeEnd e;
  std::memcpy(&e, end, sizeof e);
  // Tested before the totals: an empty day has total 0 and count 0, which would pass the
  // comparison below and show empty lists without a word.
  if (s.store.count == 0) {
    Box("No WHTrades downloaded !", "ERROR");
    CloseWindows();
    return;
  }
  // An incomplete set is dropped whole, by closing the window, rather than shown in part.
  if (e.total != s.store.count) {
    Box("Mismatch in downloaded and received No. of WHTrades", "ERROR");
    CloseWindows();
    return;
  }
  // Must come before the lists are filled, because their items are numbered by the rows built
  // here. It also copies the trades into kept, the state a later toggle is measured against.
  if (!BuildWhRows(s.store)) {
    Box("Memory allocation failure for CumWHTrade", "ERROR");
    CloseWindows();
    return;
  }
  const ListView list(GetDlgItem(s.window, kWhList));
  list.DeleteAllItems();
  for (size_t r = 0; r < s.store.rows.size(); ++r) list.InsertCallbackItem(int(r), LParam(r));
  FillChecks();
}

// One step of the walk: show the counts, find the next changed trade, send it and return.
// SubmitReply calls this again, so nothing here waits. The counts are written first so that the
// last step, which finds no trade, still shows the final figures.
void StepSubmission() {
  WhFiWindowState& s = S();
  const std::string text = Format("Changed Records=%d   Converted Records=%d", s.changed, s.converted);
  SetDlgItemText(s.fromDetail ? s.detail : s.window, s.fromDetail ? kWhDetailReply : kWhReply, text);
  // With trades 1 and 3 changed in a range of 0 to 5, the walk sends 1, resumes at 2, sends 3,
  // resumes at 4 and then gets -1, which ends it.
  const int32_t next = NextChangedWhTrade(s.store, s.position, s.end);
  // Clears fromDetail last, so the next submission writes to the main window unless the detail
  // dialog's button sets it again.
  const auto finish = [&] {
    EnableWhToFiControls(true);
    SetWhToFiButton(2, 1);
    s.fromDetail = false;
  };
  if (next < 0) return finish();
  s.position = next;
  // A request that can't be sent ends the walk. The trades not yet sent keep their toggled flags
  // in the store.
  if (!SendWhFiSubmit(next)) finish();
}

// Takes the trades from first up to but not including end. The changed ones are counted once,
// here, so that figure stays fixed while the converted count rises. A caller that wants the detail
// dialog's reply line must set fromDetail beforehand, as the first step writes there at once.
void StartSubmission(int32_t first, int32_t end) {
  WhFiWindowState& s = S();
  s.position = first;
  s.end = end;
  s.changed = CountChangedWhTrades(s.store, first, end);
  s.converted = 0;
  SetWhToFiButton(2, 0);
  EnableWhToFiControls(false);
  StepSubmission();
}

void SubmitReply(WParam wParam, const uint8_t* reply) {
  WhFiWindowState& s = S();
  // A failure stops the whole walk, unlike a reply with a nonzero status, which only concerns its
  // own trade.
  if (wParam == kReplyFailed || !reply) {
    s.beep();
    Box("WHTOFI Conversion failed", "WHTOFI : !Host Error!", MB_ICONERROR);
    EnableWhToFiControls(true);
    SetWhToFiButton(2, 1);
    s.fromDetail = false;
    return;
  }
  ForwardReplyToMessageScreen(kWhSubmitReply, reply, int(sizeof(protocol::WhFiSubmitReply)));
  protocol::WhFiSubmitReply r;
  std::memcpy(&r, reply, sizeof r);
  char text[41] = {};
  std::memcpy(text, r.text, 40);
  // The trade is told by s.position, not by anything in the reply, which is why a second request
  // must not go out before this one is answered. The lists are rebuilt after this call so that
  // they show the new state.
  ApplyWhFiReply(s.store, s.position, r.status, text);
  if (r.status == 0) ++s.converted;
  if (s.detail && s.detailRow >= 0) FillDetail();
  if (s.window) FillChecks();
  // Moves on even if the host refused the trade. Without it, a refused trade that still counts as
  // changed would be found and sent again without end.
  ++s.position;
  StepSubmission();
}

void ToggleRowAt(int item) {
  WhFiWindowState& s = S();
  if (item < 0 || size_t(item) >= s.store.rows.size()) return;
  ToggleWhRow(s.store, size_t(item));
  FillChecks();
  // The detail dialog is refilled only when it holds this same row; it keeps its row while hidden,
  // so it is then up to date when shown again.
  if (s.detailRow == item) FillDetail();
  SetFocus(GetDlgItem(s.window, kWhList));
}

void ToggleTradeAt(int item) {
  WhFiWindowState& s = S();
  // With nothing selected the list box answers LB_ERR, which is -1 and is caught by the test
  // below.
  const LResult index = SendDlgItemMessage(s.detail, kWhDetailChecks, LB_GETITEMDATA, WParam(item), 0);
  if (index < 0 || index >= s.store.count) return;
  ToggleWhTrade(s.store, int32_t(index));
  FillDetail();
  // One trade can change the whole row's mark: turning the last 'N' trade to FI gives the row its
  // "[X]", and turning one back removes it.
  RepaintRowCheck(s.detailRow);
  SetFocus(GetDlgItem(s.detail, kWhDetailList));
}

// The procedures that the subclassed controls had before. They are kept outside the window state,
// so ResetWhFiWindow leaves them alone and controls still on screen keep working.
WndProc g_checksProc = nullptr, g_detailChecksProc = nullptr, g_detailListProc = nullptr;

// The selected trade's host message in a line across the detail list at the
// mouse's height while the right button is down.
void ShowMessageLine(Hwnd list, int y) {
  WhFiWindowState& s = S();
  const int selected = ListView(list).NextItem(-1, LVNI_SELECTED);
  if (selected < 0 || !s.detail) return;
  const LParam index = ListView(list).ItemData(selected);
  if (index < 0 || index >= s.store.count) return;
  Rect at{}, client{};
  GetWindowRect(list, &at);
  GetClientRect(list, &client);
  // The list's corner is turned from screen into dialog coordinates, because the line is a child
  // of the dialog, while y counts from the top of the list: a list at 30 with the mouse at 50 puts
  // the line at 80.
  Point topLeft{at.left, at.top};
  ScreenToClient(s.detail, &topLeft);
  // Created hidden on first use and kept; later clicks only move and refill it. The detail
  // dialog's WM_DESTROY removes it.
  if (!s.messageLine) {
    s.messageLine = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER | WS_DISABLED, 0, 0, 0, 0, s.detail, 0, 0, nullptr);
    if (!s.messageLine) return;
  }
  MoveWindow(s.messageLine, topLeft.x, topLeft.y + y, client.right - client.left, 24, true);
  SetWindowText(s.messageLine, Text(s.store.trades[size_t(index)].hostMessage));
  ShowWindow(s.messageLine, SW_SHOW);
}
void HideMessageLine() {
  if (!S().messageLine) return;
  ShowWindow(S().messageLine, SW_HIDE);
  SetWindowText(S().messageLine, "");
}
LResult DetailListProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  // The coordinate is signed: 0xFFFB must be read as -5, a point above the list, not as 65531.
  if (m == WM_RBUTTONDOWN) ShowMessageLine(h, int(int16_t(HIWORD(l))));
  if (m == WM_RBUTTONUP) HideMessageLine();
  return g_detailListProc ? CallWindowProc(g_detailListProc, h, m, w, l) : 0;
}
LResult ChecksProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  // Arrow keys also raise LBN_SELCHANGE, which must not toggle a row. The mark is set before the
  // old procedure runs, since that procedure sends the notification while it handles the key; the
  // dialog then ignores the change.
  if (m == WM_KEYDOWN || m == WM_KEYUP) S().checksKeyDown = m == WM_KEYDOWN;
  return g_checksProc ? CallWindowProc(g_checksProc, h, m, w, l) : 0;
}
LResult DetailChecksProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_KEYDOWN || m == WM_KEYUP) S().detailChecksKeyDown = m == WM_KEYDOWN;
  return g_detailChecksProc ? CallWindowProc(g_detailChecksProc, h, m, w, l) : 0;
}

// Row texts blue; a detail row's colour tells its trade's display status.
LResult DrawRow(LParam lParam, bool detail) {
  auto& draw = *reinterpret_cast<NmLvCustomDraw*>(lParam);
  switch (draw.nmcd.dwDrawStage) {
    // Without this answer the list view sends no notification for the single items, and the
    // colours below would not be set.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      // The number given at insertion: a row in the main list, a trade index in the detail list. A
      // trade index outside the store leaves the default colour.
      const LParam data = LParam(draw.nmcd.lItemlParam);
      if (!detail) {
        draw.clrText = WhRowTextColour();
      } else if (data >= 0 && data < S().store.count) {
        draw.clrText = WhTradeTextColour(S().store.trades[size_t(data)].displayStatus);
      }
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

intptr_t CellText(LParam lParam, bool detail) {
  auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
  if (!WantsItemText(info->item)) return 1;
  const WhFiStore& s = S().store;
  // Checked against the store before use, because an item keeps its number whatever happens to the
  // store. Out of range, the cell is simply left without text.
  const LParam data = info->item.lParam;
  if (detail) {
    if (data >= 0 && data < s.count) SetCallbackText(info->item, TradeCell(s.trades[size_t(data)], info->item.iSubItem));
  } else if (data >= 0 && size_t(data) < s.rows.size()) {
    SetCallbackText(info->item, RowCell(s.rows[size_t(data)], info->item.iSubItem));
  }
  return 1;
}

}  // namespace

// The check list starts 12 units lower than the list view beside it, which leaves room for the
// column headers. It has no sort style, and must not get one, as its positions stand for row
// numbers.
const DialogTemplate WhToFiTemplate{
    "CUMPOSWHTOFI",
    "WH-FI",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 420, 200},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListBox(kWhChecks, {4, 16, 14, 150}, LBS_NOTIFY | WS_BORDER),
        dlg::ListView(kWhList, {20, 4, 396, 162}, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER),
        dlg::EditText(kWhReply, {4, 170, 300, 12}, ES_READONLY),
        dlg::PushButton("&Submit", kWhSubmit, {308, 170, 50, 14}),
        dlg::PushButton("&Close", kWhClose, {362, 170, 50, 14})}};

// This list view allows several selected trades, unlike the main one; ShowMessageLine takes the
// first of them.
const DialogTemplate WhToFiDetailTemplate{
    "WHTOFIDETAIL",
    "Detail WH to FI",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 480, 220},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListBox(kWhDetailChecks, {4, 16, 14, 150}, LBS_NOTIFY | WS_BORDER),
        dlg::ListView(kWhDetailList, {20, 4, 456, 162}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER),
        dlg::LText("WH Qty", -1, {4, 172, 30, 10}),
        dlg::EditText(kWhTotalWhQty, {36, 171, 60, 12}, ES_READONLY),
        dlg::LText("WH Value", -1, {100, 172, 36, 10}),
        dlg::EditText(kWhTotalWhValue, {138, 171, 70, 12}, ES_READONLY),
        dlg::LText("FI Qty", -1, {214, 172, 30, 10}),
        dlg::EditText(kWhTotalFiQty, {246, 171, 60, 12}, ES_READONLY),
        dlg::LText("FI Value", -1, {310, 172, 36, 10}),
        dlg::EditText(kWhTotalFiValue, {348, 171, 70, 12}, ES_READONLY),
        dlg::EditText(kWhDetailReply, {4, 190, 350, 12}, ES_READONLY),
        dlg::PushButton("&Submit", kWhDetailSubmit, {362, 188, 50, 14}),
        dlg::PushButton("&Close", kWhDetailClose, {416, 188, 50, 14})}};

WhFiWindowState& WhFiWindow() { return *StatePointer(); }

ColorRef WhRowTextColour() { return RGB(0, 0, 255); }
// The default covers kWhChanged as well as a status outside the three known ones.
ColorRef WhTradeTextColour(uint16_t displayStatus) {
  switch (displayStatus) {
    case kWhDownloaded: return RGB(0, 185, 0);
    case kWhConverted: return RGB(255, 0, 0);
    default: return RGB(0, 0, 0);
  }
}

bool SendWhTradeDownloadRequest() {
  WhFiWindowState& s = S();
  protocol::WhTradeDownloadRequest r{};
  r.code = protocol::kWhTradeDownloadCode;
  // The id goes into the upper 16 bits, so 5 is sent as 327680; without a callback 0 is sent. The
  // cast comes before the shift to keep it unsigned.
  r.subTrader = uint32_t(s.subTraderId ? s.subTraderId() : 0) << 16;
  return s.send(&r, int(sizeof r), s.window) >= 0;
}

bool SendWhFiSubmit(int32_t index) {
  WhFiWindowState& s = S();
  if (index < 0 || index >= s.store.count) return false;
  const WhTradeRecord& t = s.store.trades[size_t(index)];
  protocol::WhFiSubmitRequest r{};
  r.code = protocol::kWhFiSubmitCode;
  r.scripCode = t.scripCode;
  r.subTrader = uint32_t(s.subTraderId ? s.subTraderId() : 0) << 16;
  r.tradeNumber = t.tradeNumber;
  r.year = t.year;
  r.month = t.month;
  r.day = t.day;
  r.side = t.side;
  // The flag sent is the one in kept, from the download or the last conversion, not the toggled
  // one now in trades.
  r.flag = s.store.kept[size_t(index)].flag;
  return s.send(&r, int(sizeof r), s.window) >= 0;
}
// Replaces the state without destroying any window, so dialogs still open lose their handles and
// their trades.
void ResetWhFiWindow() { StatePointer() = MakeState(); }

// Also sets busy, with or without a toolbar, and ShowOrClose depends on that. The pair 2, 0 means
// open and working, 2, 1 open and idle, 1, 1 closed; the toolbar gets true for open and false for
// closed.
void SetWhToFiButton(int check, int enable) {
  S().busy = enable == 0;
  if (S().toolbar) S().toolbar(kWhToFiButton, check != 1, enable != 0);
}

Hwnd CreateWhToFiWindow(Hwnd mainWindow) {
  const Hwnd window = CreateDialog(WhToFiTemplate, mainWindow, WhToFiDlgProc);
  if (!window) Box("Creation of WHToFI Main Dialog Failed", "");
  return window;
}

Hwnd CreateWhToFiDetailWindow() {
  WhFiWindowState& s = S();
  // WM_INITDIALOG runs inside this call, before s.detail is set, so the detail procedure has to
  // use its own dialog argument there.
  s.detail = CreateDialog(WhToFiDetailTemplate, s.window ? GetParent(s.window) : 0, WhToFiDetailDlgProc);
  if (!s.detail) Box("Creation of WHToFI Child Dialog Failed", "");
  return s.detail;
}

intptr_t WhToFiDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  WhFiWindowState& s = S();
  switch (message) {
    case WM_INITDIALOG: {
      // Set before anything that can fail, because Box uses it as the owner of its messages.
      s.window = dialog;
      TrimSystemMenu(dialog);
      WhStoreFailure failed = WhStoreFailure::kNone;
      if (!AllocWhTrades(s.store, &failed)) {
        Box(failed == WhStoreFailure::kTmpWhTrade ? "Memory allocation failure for TmpWHTrade"
                                                  : "Memory allocation failure for WHTrade",
            "ERROR");
        return 1;
      }
      MeasureFont(dialog, s.charWidth);
      SetDlgItemText(dialog, kWhReply, "");
      AddColumns(GetDlgItem(dialog, kWhList), kRowColumns, s.charWidth);
      CreateWhToFiDetailWindow();
      // If the control already had ChecksProc, storing it as the old procedure would make it call
      // itself without end.
      if (const WndProc p = SubclassWindow(GetDlgItem(dialog, kWhChecks), ChecksProc); p != ChecksProc) g_checksProc = p;
      return 1;
    }
    case ipc::AM_SHOW_HIDE:
    case WM_CLOSE: ShowOrClose(); return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kWhClose: ShowOrClose(); return 1;
        // Covers the whole store, whichever rows are selected.
        case kWhSubmit: StartSubmission(0, s.store.count); return 1;
        case kWhChecks:
          if (HIWORD(wParam) == LBN_SELCHANGE && !s.checksKeyDown) {
            ToggleRowAt(int(SendDlgItemMessage(dialog, kWhChecks, LB_GETCURSEL, 0, 0)));
          }
          return 1;
        default: return 0;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(lParam);
      if (!header || int(header->idFrom) != kWhList) return 0;
      if (header->code == LVN_GETDISPINFO) return CellText(lParam, false);
      if (header->code == NM_CUSTOMDRAW) {
        // A dialog procedure hands back a notification's result through DWLP_MSGRESULT; returned
        // directly, it would only count as "handled" and the list would not see it.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, DrawRow(lParam, false));
        return 1;
      }
      if (header->code == NM_DBLCLK) {
        const int row = ListView(GetDlgItem(dialog, kWhList)).NextItem(-1, LVNI_SELECTED);
        if (row >= 0 && s.detail) SendMessage(s.detail, kWhShowDetail, 0, LParam(row));
      }
      return 0;
    }
    case kWhDownloadReply: DownloadReply(wParam, reinterpret_cast<const uint8_t*>(lParam)); return 1;
    case kWhPage: TakePage(reinterpret_cast<const uint8_t*>(lParam)); return 1;
    case kWhEnd: EndDownload(reinterpret_cast<const uint8_t*>(lParam)); return 1;
    case kWhSubmitReply: SubmitReply(wParam, reinterpret_cast<const uint8_t*>(lParam)); return 1;
    case kWhStartSubmit: StartSubmission(int32_t(wParam), int32_t(lParam)); return 1;
    case kWhSubmitStep: StepSubmission(); return 1;
    case WM_DESTROY:
      // Closing discards the trades, including toggles not yet submitted, and the callback runs
      // last, when the state is already cleared.
      if (s.window == dialog) {
        s.window = 0;
        s.store = WhFiStore{};
        s.detailRow = -1;
        if (s.destroyed) s.destroyed();
      }
      return 0;
    default: return 0;
  }
}

intptr_t WhToFiDetailDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  WhFiWindowState& s = S();
  switch (message) {
    case WM_INITDIALOG:
      TrimSystemMenu(dialog);
      MeasureFont(dialog, s.detailCharWidth);
      AddColumns(GetDlgItem(dialog, kWhDetailList), kTradeColumns, s.detailCharWidth);
      if (const WndProc p = SubclassWindow(GetDlgItem(dialog, kWhDetailList), DetailListProc); p != DetailListProc)
        g_detailListProc = p;
      if (const WndProc p = SubclassWindow(GetDlgItem(dialog, kWhDetailChecks), DetailChecksProc); p != DetailChecksProc)
        g_detailChecksProc = p;
      return 1;
    case kWhShowDetail: {
      s.detail = dialog;
      s.detailRow = int32_t(lParam);
      // detailRow is already set at this point, even if it is out of range, which is why its other
      // users repeat this test.
      if (s.detailRow < 0 || size_t(s.detailRow) >= s.store.rows.size()) return 1;
      const CumWhTradeRow& r = s.store.rows[size_t(s.detailRow)];
      const std::string scripId = Text(s.store.trades[size_t(r.firstTrade)].scripId);
      const std::string name = s.scripName ? s.scripName(r.scripCode) : std::string();
      SetWindowText(dialog, "WH<->FI Details -- " + scripId + Format("[ %s : %ld]", name.c_str(), long(r.scripCode)));
      FillDetail();
      ShowWindow(dialog, SW_SHOW);
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 1;
    }
    // Only hides the dialog. It keeps its row and goes on being refreshed until the main window
    // closes.
    case WM_CLOSE:
      ShowWindow(dialog, SW_HIDE);
      if (s.window) SetFocus(s.window);
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kWhDetailClose: SendMessage(dialog, WM_CLOSE, 0, 0); return 1;
        case kWhDetailSubmit:
          if (s.detailRow >= 0 && size_t(s.detailRow) < s.store.rows.size()) {
            // Set before StartSubmission, whose first step already picks the reply line by it. A
            // run with firstTrade 40 and tradeCount 3 submits 40 up to 43, the end excluded.
            s.fromDetail = true;
            const CumWhTradeRow& r = s.store.rows[size_t(s.detailRow)];
            StartSubmission(r.firstTrade, r.firstTrade + r.tradeCount);
          }
          return 1;
        case kWhDetailChecks:
          if (HIWORD(wParam) == LBN_SELCHANGE && !s.detailChecksKeyDown) {
            ToggleTradeAt(int(SendDlgItemMessage(dialog, kWhDetailChecks, LB_GETCURSEL, 0, 0)));
          }
          return 1;
        default: return 0;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(lParam);
      if (!header || int(header->idFrom) != kWhDetailList) return 0;
      if (header->code == LVN_GETDISPINFO) return CellText(lParam, true);
      if (header->code == NM_CUSTOMDRAW) {
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, DrawRow(lParam, true));
        return 1;
      }
      return 0;
    }
    case WM_DESTROY:
      if (s.detail == dialog) {
        s.detail = 0;
        // Children are destroyed after their parent's WM_DESTROY, so the handle is still valid
        // here; it is cleared so that a new dialog creates its own line.
        if (s.messageLine) DestroyWindow(s.messageLine);
        s.messageLine = 0;
      }
      return 0;
    default: return 0;
  }
}

/*
 * Runs the statistics dialog on the window's thread and the fetch on a worker thread.
 * StartScripStatistics sends a message that reaches StartFetch; the worker gets copies of what it
 * needs, leaves its result in a slot under a mutex and posts a message, on which TakeResult joins
 * it, copies the table and fills the list. List items hold row numbers, so drawing reads the
 * shared table through ScripStatsCell, and Save writes that same table through
 * HourlyStatsSaveFile. Closing hides the window and keeps its rows, while destroying it drops the
 * table.
 */
#include "workstation/market/statistics/scrip_stats_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/orderlog/replacing_file.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/report_server.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr ColorRef kRed = RGB(255, 0, 0);
constexpr ColorRef kWhite = RGB(255, 255, 255);
// Column widths in average characters, from x = 4.
constexpr int kColumnChars[] = {13, 10, 10, 10, 10, 12, 15, 12, 12};
// Runs in step with kColumnChars and the column numbers of ScripStatsCell. The drawing loops count
// to 9, so a new column needs a change in all of these places.
constexpr const char* kHeaderTexts[] = {"Time Period", "Open", "High", "Low", "Close",
                                        "Qty", "Value", "Avg. Rate", "Trades"};

// Made at the first call. The pointer lets ResetScripStatsWindow swap the whole state, after which
// references taken earlier are no longer valid.
std::unique_ptr<ScripStatsWindowState>& StatePointer() {
  static auto state = std::make_unique<ScripStatsWindowState>();
  return state;
}

int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  const ScripStatsHooks& h = ScripStatsWindow().hooks;
  if (h.showBox) return h.showBox(owner, text, caption, type);
  return MessageBox(owner, text, caption, type);
}

void Log(std::string_view line) { SessionLog("scrip statistics: " + std::string(line)); }

// The one range check for scrip indexes: callers pass an index as they got it and test for null.
// The result points into the master list and is not a copy.
const ScripMasterRecord* Scrip(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(index)];
}

template <size_t N>
std::string Stored(const char (&field)[N]) {
  // strnlen stops at N, so a field filled to its last character without a closing null is not read
  // past its end.
  return std::string(field, strnlen(field, N));
}

// 12345 gives "  123.45", the rupees padded to five places. Counts on a price not below zero,
// which CheckStatsNumber ensures for parsed rows by refusing a sign.
std::string Price(int32_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%5ld.%02ld", static_cast<long>(hundredths / 100),
                static_cast<long>(hundredths % 100));
  return text;
}

// The saved average rate: the high or low in whole rupees when the average
// lies outside them, else the average; nullopt without a quantity.
std::optional<double> AverageRate(const HourlyStatRow& r) {
  if (r.quantity < 1) return std::nullopt;
  const double average = r.value / r.quantity;
  // Integer division drops the paise before the comparison. With high 12350, value 1234 and
  // quantity 10 the average is 123.4, which lies above 123, so 123 is returned although the high
  // was 123.50.
  const long high = r.high / 100, low = r.low / 100;
  if (high < average) return static_cast<double>(high);
  if (low > average) return static_cast<double>(low);
  return average;
}

// Half a hundredth is added so that the cast, which truncates, rounds: 123.456 becomes 12346.1 and
// then 12346.
int32_t SavedHundredths(double value) { return static_cast<int32_t>((value + 0.005) * 100); }

void DrawScripStatsHeader(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const int cw = ScripStatsWindow().charWidth;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, kRed);
  // Starts at x = 4 and advances by the same widths as DrawScripStatsRow, which keeps the headings
  // above their columns.
  Rect cell{4, 1, 4, item.rcItem.bottom + 1};
  for (int c = 0; c < 9; ++c) {
    cell.right = cell.left + kColumnChars[c] * cw;
    DrawText(item.hDC, kHeaderTexts[c], &cell, (c == 0 ? DT_LEFT : DT_RIGHT) | DT_SINGLELINE | DT_NOPREFIX);
    cell.left = cell.right;
  }
}

void DrawScripStatsRow(const DrawItemStruct& item) {
  ScripStatsWindowState& s = ScripStatsWindow();
  if (!item.hDC) return;
  FillRect(item.hDC, &item.rcItem, GetStockObject(WHITE_BRUSH));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, kRed);
  // itemData is the row number that TakeResult gave to AddData. It is checked against the array
  // size, and without a table the row stays blank but still gets its selection and focus.
  const size_t at = static_cast<size_t>(item.itemData);
  if (s.table && at < kHourlyStatsRows) {
    const HourlyStatRow& row = s.table->rows[at];
    Rect cell = item.rcItem;
    cell.left = 4;
    for (int c = 0; c < 9; ++c) {
      cell.right = cell.left + kColumnChars[c] * s.charWidth;
      const std::string text = ScripStatsCell(row, c);
      // The placeholder for a missing figure is centred; numbers align right so that their
      // decimals line up.
      const uint32_t align = c == 0 ? DT_LEFT : (text == "_" ? DT_CENTER : DT_RIGHT);
      DrawText(item.hDC, text, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      cell.left = cell.right;
    }
  }
  DrawSelectionOnBackground(item, 0, kWhite);
  DrawFocusOnBackground(item, -1, kWhite);
}

void DrawItem(const DrawItemStruct& item) {
  // An item number of -1 is how an empty owner-drawn list asks for its focus mark; there is no row
  // to draw.
  if (item.itemID == 0xFFFFFFFFu) {
    DrawFocusOnBackground(item, -1, kWhite);
    return;
  }
  // A full draw of a row already ends with selection and focus, so it returns here; the single
  // marks further down serve the messages that report just a change of one of them.
  if (item.itemAction & ODA_DRAWENTIRE) {
    if (item.CtlID == kScripStatsHeaderList) DrawScripStatsHeader(item);
    else if (item.CtlID == kScripStatsList) DrawScripStatsRow(item);
    return;
  }
  if (item.CtlID != kScripStatsList) return;
  if (item.itemAction & ODA_SELECT) DrawSelectionOnBackground(item, 0, kWhite);
  if (item.itemAction & ODA_FOCUS) DrawFocusOnBackground(item, -1, kWhite);
}

Hwnd Details() { return ScripStatsWindow().hooks.detailsWindow(); }

void StartFetch(Hwnd w, int32_t index) {
  ScripStatsWindowState& s = ScripStatsWindow();
  const ScripMasterRecord* scrip = Scrip(index);
  if (!scrip) {
    Log("2027 with no scrip at index " + std::to_string(index) + ": ignored");
    return;
  }
  // The flag is read and written on the window's thread alone, so it needs no lock. A refused
  // request leaves s.scrip as it was.
  if (s.fetching) {
    MessageBeep(MB_OK);  // one fetch at a time
    return;
  }
  s.scrip = index;
  // Everything the worker needs is gathered here, on the window's thread, so that the worker has
  // no reason to read the window state or call the hooks.
  HourlyStatsRequest request;
  request.scripCode = scrip->ScripCode;
  request.address = ReportServerAddress();
  request.port = ReportServerPort();
  request.tradingDate = s.hooks.tradingDate();
  request.limits = HourlyStatsLimits();
  // Assigning to a std::thread that is still joinable ends the program, so an old worker is joined
  // first.
  if (s.worker.joinable()) s.worker.join();
  s.fetching = true;
  // Each fetch has a slot of its own, owned jointly by the state and the worker, so it lives until
  // the later of the two lets go of it.
  s.slot = std::make_shared<ScripStatsFetchSlot>();
  s.worker = std::thread([slot = s.slot, request, w] {
    HourlyStatsResult result = FetchHourlyStats(request);
    {
      std::lock_guard<std::mutex> lock(slot->mutex);
      slot->result = std::move(result);
    }
    // Posted after the result is stored, so the message cannot arrive ahead of it. SendMessage
    // would deadlock: the worker would wait for TakeResult, which joins the worker.
    PostMessage(w, kScripStatsResultMessage, 0, 0);
  });
}

void TakeResult(Hwnd w) {
  ScripStatsWindowState& s = ScripStatsWindow();
  // Without a slot no fetch is out. With a slot that is still empty, the check below leaves the
  // running fetch alone.
  if (!s.slot) return;
  std::optional<HourlyStatsResult> result;
  {
    std::lock_guard<std::mutex> lock(s.slot->mutex);
    result = std::move(s.slot->result);
  }
  if (!result) return;
  // The fetch is fully wound up before a box appears, because a message box handles messages while
  // it is open and a new request may come in. The join is short, since the worker has posted
  // already and has nothing else to do.
  s.fetching = false;
  if (s.worker.joinable()) s.worker.join();
  s.slot.reset();
  // Sent, not posted, so the window is hidden before the box comes up over the details window.
  if (result->outcome == HourlyStatsOutcome::kNotTraded) SendMessage(w, WM_CLOSE, 0, 0);
  if (!result->message.empty()) Box(Details(), result->message, "Hourly Statistics", MB_OK | MB_ICONERROR);
  // A failure leaves the table and the listed rows as they were.
  if (result->connectionFailed || result->outcome != HourlyStatsOutcome::kRows) {
    MessageBeep(MB_OK);
    MessageBeep(MB_OK);
    return;
  }
  if (!s.table) return;  // no table was made: nothing can be listed
  *s.table = result->table;
  SendMessage(w, ipc::AM_SHOW_WINDOW, 0, 0);
  const ListBox list(GetDlgItem(w, kScripStatsList));
  // The old items go first. Each new item carries its row number, which DrawScripStatsRow uses to
  // find the row; a page without rows leaves an empty list.
  list.Reset();
  for (int i = 0; i < s.table->count; ++i) list.AddData(static_cast<uintptr_t>(i));
}

void Save(Hwnd w) {
  ScripStatsWindowState& s = ScripStatsWindow();
  const Hwnd listWindow = GetDlgItem(w, kScripStatsList);
  // Both a missing list and a missing table end as -1, which keeps them apart from a list that is
  // merely empty.
  const int n = listWindow && s.table ? ListBox(listWindow).Count() : -1;
  if (n < 0) {
    Box(w, "Unable to read from list box\n Cannot save Hourly Statistics !!", "MESSAGE", MB_OK);
    return;
  }
  if (n == 0) {
    Box(w, "No Hourly Statistics details present for this scrip.", "MESSAGE", MB_OK);
    return;
  }
  std::string path;
  if (s.hooks.chooseSaveFile) path = s.hooks.chooseSaveFile(w);
  else ChooseSaveFile(w, kScripStatsSaveKind, path, 2);
  // No path means that no file was chosen, so nothing is written and nothing is said.
  if (path.empty()) return;
  const HCursor before = SetCursor(LoadCursor(0, IDC_WAIT));
  const auto [hour, minute] = s.hooks.exchangeTime();
  // n was counted before the chooser opened, so it is cut to the number of rows the table has now.
  const std::string text =
      HourlyStatsSaveFile(*s.table, std::min(n, s.table->count), s.hooks.tradingDate(), hour, minute);
  const FileWrite written = WriteFileReplacing(path, text);
  // The wait cursor goes back before either box is shown.
  SetCursor(before);
  if (written != FileWrite::kWritten) {
    Box(w, "Can't Open Hourly Statistics Save file :  " + path, "ERROR", MB_OK | MB_ICONERROR);
    return;
  }
  Box(w, "Hourly Statistics saved in file : " + path, "MESSAGE", MB_OK);
}

void InitDialog(Hwnd w) {
  ScripStatsWindowState& s = ScripStatsWindow();
  // Set first, since SetScripStatsTitle and StartScripStatistics reach the dialog through this
  // handle. The steps below report their failures in a box, but the dialog is created all the
  // same.
  s.window = w;
  RestoreWindowPosition(kScripStatsPosition, w);
  AllocHourlyStatsTable(w);
  TrimSystemMenu(w);
  const HMenu menu = GetSystemMenu(w, false);
  if (!menu) {
    Box(w, "GetSysMenuFailed", "MES", MB_OK);
  } else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") ||
             !AppendMenu(menu, MF_STRING, kScripStatsSaveItem, "S&ave HourlyStatistics")) {
    Box(w, "AppendMenu Failed", "MES", MB_OK);
  }
  // One dummy item is enough to have the header list drawn; its data is not used.
  ListBox(GetDlgItem(w, kScripStatsHeaderList)).AddData(0);
  if (const Hdc dc = GetDC(w)) {
    TextMetric metrics;
    // Column widths are multiples of this figure. If it cannot be measured, the default of 7 stays
    // and the nine columns take 104 * 7 = 728 pixels.
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) s.charWidth = metrics.tmAveCharWidth;
    ReleaseDC(w, dc);
  }
}

void Close(Hwnd w) {
  // A hidden window has nothing to close, so a page that says "not traded" does not pull the
  // details window to the top when this one was not showing.
  if (!IsWindowVisible(w)) return;
  ShowWindow(w, SW_HIDE);
  if (const Hwnd details = Details(); details && IsWindowVisible(details)) BringWindowToTop(details);
}

}  // namespace

// The style has no WS_VISIBLE, so the dialog stays hidden until AM_SHOW_WINDOW. The header list
// covers y 2 to 14 and the rows begin at 14, which makes the two read as one table.
const DialogTemplate SCRIPSTATS{
    "SCRIPSTATS",
    "Scrip Statistics",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 389, 98},
    DialogFont{"System", 8},
    std::vector<DialogItem>{
        dlg::ListBox(kScripStatsHeaderList, {2, 2, 385, 12}, LBS_OWNERDRAWFIXED | LBS_NOSEL),
        dlg::ListBox(kScripStatsList, {2, 14, 385, 82},
                     LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
    }};

ScripStatsWindowState& ScripStatsWindow() { return *StatePointer(); }

void ResetScripStatsWindow() {
  auto& state = StatePointer();
  // Destroying a joinable std::thread ends the program, so this waits for a fetch still out. The
  // hooks are replaced along with the rest and have to be set again.
  if (state->worker.joinable()) state->worker.join();
  state = std::make_unique<ScripStatsWindowState>();
}

Hwnd CreateScripStatsWindow(Hwnd mainWindow) { return CreateDialog(SCRIPSTATS, mainWindow, ScripStatsDlgProc); }

void SetScripStatsTitle(int32_t scripIndex) {
  ScripStatsWindowState& s = ScripStatsWindow();
  const ScripMasterRecord* scrip = Scrip(scripIndex);
  if (!s.window || !scrip) return;
  std::string name = Stored(scrip->ScripName);
  char tail[96];
  // snprintf cuts the tail to 95 characters if the name is longer.
  std::snprintf(tail, sizeof tail, "[ %s : %ld]", name.c_str(), static_cast<long>(scrip->ScripCode));
  SetWindowText(s.window, "Hourly Statistics -- " + Stored(scrip->ScripId) + tail);
}

void StartScripStatistics(Hwnd detailsWindow, int32_t scripIndex) {
  ScripStatsWindowState& s = ScripStatsWindow();
  const ScripMasterRecord* scrip = Scrip(scripIndex);
  if (!scrip) return;
  if (scrip->Segment != 'E') {
    Box(detailsWindow, "Statistics Only Allowed for Equity Scrip", "Message", MB_OK);
    return;
  }
  SetScripStatsTitle(scripIndex);
  // Sent, so StartFetch has run on return, but the figures come later with the result message.
  if (s.window) SendMessage(s.window, kScripStatsFetchMessage, 0, static_cast<LParam>(scripIndex));
}

std::string ScripStatsCell(const HourlyStatRow& r, int column) {
  char text[64];
  switch (column) {
    case 0:
      std::snprintf(text, sizeof text, "%02d:%02d - %02d:%02d", r.fromHour, r.fromMinute, r.toHour, r.toMinute);
      return text;
    // A price of 0 stands for a missing one, as an empty field is read as 0.
    case 1: return r.open == 0 ? "_" : Price(r.open);
    case 2: return r.high == 0 ? "_" : Price(r.high);
    case 3: return r.low == 0 ? "_" : Price(r.low);
    case 4: return r.close == 0 ? "_" : Price(r.close);
    case 5: return std::to_string(r.quantity);
    case 6:
      // From one lakh up the value is shown in lakhs: 1234567 gives "12.35 L", while 99999.99
      // stays "99999.99".
      if (static_cast<long long>(r.value) >= 100000) std::snprintf(text, sizeof text, "%.02f L", r.value / 100000);
      else std::snprintf(text, sizeof text, "%.02f", r.value);
      return text;
    case 7: {
      // The window shows the high or low itself, the save its whole rupees.
      if (r.quantity < 1) return "_";
      // With high 12350, value 1234 and quantity 10 the average 123.4 exceeds 12350 / 100 = 123,
      // so the cell shows 123.50 where AverageRate returns 123.
      const double average = r.value / r.quantity;
      if (r.high / 100 < average) return Price(r.high);
      if (r.low / 100 > average) return Price(r.low);
      std::snprintf(text, sizeof text, "%.2f", average);
      return text;
    }
    case 8: return std::to_string(r.trades);
    default: return {};
  }
}

bool AllocHourlyStatsTable(Hwnd w) {
  ScripStatsWindowState& s = ScripStatsWindow();
  // The nothrow form reports failure as null instead of an exception. The window goes on without a
  // table, so whoever uses s.table has to test it.
  s.table.reset(new (std::nothrow) HourlyStatsTable());
  if (s.table) return true;
  Box(w, "Hourly Statistics Download : Memory Allocation Failure", "Error", MB_OK | MB_ICONERROR);
  return false;
}

std::string HourlyStatsSaveFile(const HourlyStatsTable& table, int rows, std::string_view tradingDate, int hour,
                               int minute) {
  char line[160];
  // The stamp line, such as "2026-12-16|15:30|"; %.10s cuts a longer date to its first ten
  // characters. With no rows it is the whole file.
  std::snprintf(line, sizeof line, "%.10s|%02d:%02d|\n", std::string(tradingDate).c_str(), hour, minute);
  std::string text = line;
  rows = std::clamp(rows, 0, table.count);
  if (rows == 0) return text;
  // The id is looked up from the first row's code, as the parser gives each row the same one. A
  // code that is not in the master leaves the id empty: "|500325|".
  const int32_t index = FindScripByCode(table.rows[0].scripCode);
  const ScripMasterRecord* scrip = Scrip(index);
  std::snprintf(line, sizeof line, "%s|%ld|\n", scrip ? Stored(scrip->ScripId).c_str() : "",
                static_cast<long>(table.rows[0].scripCode));
  text += line;
  for (int i = 0; i < rows; ++i) {
    const HourlyStatRow& r = table.rows[static_cast<size_t>(i)];
    const std::optional<double> average = AverageRate(r);
    // Prices go out in hundredths as stored, and value and average are scaled to match: 1234
    // rupees become 123400. A missing average is written as 0. The longest possible line is 115
    // characters, so it fits the buffer.
    std::snprintf(line, sizeof line, "%02d:%02d - %02d:%02d|%ld|%ld|%ld|%ld|%ld|%ld|%ld|%d|\n", r.fromHour,
                  r.fromMinute, r.toHour, r.toMinute, static_cast<long>(r.open), static_cast<long>(r.high),
                  static_cast<long>(r.low), static_cast<long>(r.close), static_cast<long>(r.quantity),
                  static_cast<long>(SavedHundredths(r.value)),
                  static_cast<long>(average ? SavedHundredths(*average) : 0), r.trades);
    text += line;
  }
  return text;
}

intptr_t ScripStatsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  ScripStatsWindowState& s = ScripStatsWindow();
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case kScripStatsFetchMessage: StartFetch(w, static_cast<int32_t>(lParam)); return 1;
    case kScripStatsResultMessage: TakeResult(w); return 1;
    case ipc::AM_SHOW_WINDOW:
      ShowWindow(w, SW_SHOW);
      BringWindowToTop(w);
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == kScripStatsSaveItem) {
        Save(w);
        return 1;
      }
      // 0 leaves the other system commands to the default handling.
      return 0;
    case WM_COMMAND:
      // Esc counts only while the window is showing. The focus moves on first, while this window
      // is still visible.
      if (LOWORD(wParam) == IDCANCEL && IsWindowVisible(w)) {
        FocusVisibleWindowBelow(w);
        Close(w);
        return 1;
      }
      return 0;
    case WM_CLOSE: Close(w); return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 20;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) DrawItem(*item);
      return 1;
    case WM_DESTROY:
      // The position is read while the window still exists.
      SaveWindowPosition(kScripStatsPosition, w);
      // A fetch still out keeps its slot; its message finds no window.
      if (s.worker.joinable()) s.worker.detach();
      // From here drawing and saving find no table, and with the handle at 0 title changes and new
      // requests stop short of the window.
      s.table.reset();
      s.window = 0;
      return 0;
    default: return 0;
  }
}

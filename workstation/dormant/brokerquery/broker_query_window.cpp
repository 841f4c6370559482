/*
 * Runs the broker query dialog: it requests the day's trades, shows them newest first while pages
 * arrive, and saves them when the download ends. OpenBrokerQuery shows the window, which allocates
 * the store, and then sends the request; the answers come back as messages to BrokerQueryDlgProc.
 * The list items carry no text: each one is drawn from the store by its position. Hiding the
 * window frees the rows, and showing it again starts with an empty store and list. The window, the
 * store and the outside services share one state object reached through BrokerQuery().
 */
#include "workstation/dormant/brokerquery/broker_query_window.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/resources.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/dormant/columns/column_cells.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr int kItemHeight = 20;
constexpr int kExtentChars = 126;
// Column widths in characters, shared by the heading and the rows so that they line up. The order
// is that of kTitles and of BrokerQueryRowTexts, and a new column needs an entry in all three.
const int kWidths[] = {4, 8, 14, 11, 11, 12, 22, 11, 9};

std::unique_ptr<BrokerQueryState>& StatePointer() {
  // Made at the first use, so no other static object can meet it before it exists.
  static auto state = std::make_unique<BrokerQueryState>();
  return state;
}
BrokerQueryState& S() { return BrokerQuery(); }
Hwnd MainWindow() { return S().services.mainWindow.Available() ? S().services.mainWindow() : 0; }
// The list's own procedure, put here by Initialise; the subclass procedure passes each message on
// to it.
WndProc g_listProc = nullptr;

void Toolbar(bool check, bool enable) {
  if (S().services.toolbarButton.Available()) S().services.toolbarButton(check, enable);
}
void StepDone() {
  if (S().services.workspaceStepDone.Available()) S().services.workspaceStepDone();
}

void ShowCount() {
  if (S().window) SetDlgItemText(S().window, kBrokerQueryCount, std::to_string(S().store.rowCount));
}

void Show(Hwnd w) {
  BrokerQueryState& s = S();
  // Both lists get the same extent, so a scroll passed from the list to the heading moves both
  // equally far. With an average width of 6 pixels it is 126 x 6 = 756.
  for (int id : {kBrokerQueryList, kBrokerQueryHeading})
    SendMessage(GetDlgItem(w, id), LB_SETHORIZONTALEXTENT, WParam(kExtentChars * s.averageWidth), 0);
  if (!AllocBrokerQueryStore(s.store)) {
    s.services.showBox(w, kBrokerQueryAllocFailure, "Error", MB_OK | MB_ICONSTOP);
    // The window stays hidden, but the step is still reported as done so that whoever waits for it
    // can go on.
    StepDone();
    return;
  }
  // Hide frees the rows but leaves the list's items, so the old ones have to go before the window
  // is shown again.
  SendMessage(GetDlgItem(w, kBrokerQueryList), LB_RESETCONTENT, 0, 0);
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  ShowCount();
  // The button is pressed but disabled during the download; the end or a failure of the download
  // enables it again.
  Toolbar(true, false);
}

void Hide(Hwnd w) {
  ShowWindow(w, SW_HIDE);
  Toolbar(false, true);
  // From here `held` is false, so RowAtPosition returns null and items still in the list draw
  // nothing.
  FreeBrokerQueryStore(S().store);
  if (const Hwnd main = MainWindow()) PostMessage(main, 1224, 0, 2);
}

void TakePage(const uint8_t* page) {
  BrokerQueryState& s = S();
  if (!page) return;
  // The message brings only a pointer, so the full page size is assumed here and below: the sender
  // must supply a buffer of at least that size.
  if (s.services.toMessageScreen.Available()) s.services.toMessageScreen(1178, page, sizeof(protocol::BrokerQueryPage));
  const ListBox list(GetDlgItem(s.window, kBrokerQueryList));
  bool grewNot = false;
  // The list draws its position p as row (count - 1 - p): a row is appended
  // once and the newest stands on top without moving the others.
  AddBrokerQueryPage(s.store, page, sizeof(protocol::BrokerQueryPage), s.services.lookups,
                     [&](int32_t row) { list.AddData(uintptr_t(row)); }, &grewNot);
  if (grewNot) s.services.showBox(s.window, kBrokerQueryGrowFailure, "Error", MB_OK | MB_ICONSTOP);
  ShowCount();
  // Each added row shifts what every position shows, so the whole list is repainted and not just
  // the new item.
  InvalidateRect(list.Handle(), nullptr, true);
}

void Save() {
  BrokerQueryState& s = S();
  const std::string path = s.services.filePath.Available() ? s.services.filePath() : std::string();
  const BrokerQueryFileHeaderValues h = s.services.headerValues.Available() ? s.services.headerValues() : BrokerQueryFileHeaderValues{};
  if (SaveBrokerQueryFile(s.store, path, s.services.lookups, h) == 1)
    s.services.showBox(MainWindow(), "Error opening BrkQry file", "ERROR", MB_OK | MB_ICONSTOP);
}

void DownloadOver(Hwnd w) {
  BrokerQueryState& s = S();
  {
    // Wait cursor while the file is written; the former one is put back before the box appears.
    const HCursor old = SetCursor(LoadCursor(0, IDC_WAIT));
    Save();
    SetCursor(old);
  }
  // Only the count is reset. The rows stay in their blocks, so the list can still draw them, while
  // a later press of Save finds nothing to write and leaves the file alone.
  s.store.rowCount = 0;
  Toolbar(true, true);
  s.services.beep();
  const std::string path = s.services.filePath.Available() ? s.services.filePath() : std::string();
  s.services.showBox(MainWindow(), "Data Saved In File : " + path, "DownLoad Over", MB_OK | MB_ICONINFORMATION);
  StepDone();
  SetFocus(w);
}

// The row the list shows at `position`: the list, not the row count (0 again
// once the download is over), says how many rows it holds.
const BrokerQueryRow* RowAtPosition(Hwnd list, uint32_t position) {
  const BrokerQueryState& s = S();
  const int32_t listed = int32_t(SendMessage(list, LB_GETCOUNT, 0, 0));
  // With 25 items listed, position 0 is row 24 and position 24 is row 0.
  const int32_t row = listed - 1 - int32_t(position);
  return s.store.held ? s.store.rows.At(row) : nullptr;
}

void DrawBrokerQueryHeader(const DrawItemStruct& item) {
  static const char* const kTitles[] = {"B/S", "Qty", "Scrip", "Rate", "MyTraderId", "Client", "Ord Id", "Client Type", "Time"};
  std::vector<ColumnCell> cells;
  for (size_t i = 0; i < 9; ++i) cells.push_back({kTitles[i], kWidths[i], DT_LEFT});
  DrawColumnCells(item, S().averageWidth, cells, RGB(128, 0, 0));
}

void DrawBrokerQueryRow(const DrawItemStruct& item) {
  // An item id of all ones means that there is no item, as when an empty list gets the focus.
  if (item.itemID == 0xFFFFFFFFu) return;
  const BrokerQueryRow* row = RowAtPosition(item.hwndItem, item.itemID);
  if (!row) return;
  BrokerQueryServices& v = S().services;
  const std::string_view id(row->scripId, strnlen(row->scripId, sizeof row->scripId));
  std::string scrip = v.displayText.Available() ? v.displayText(id) : std::string(id);
  // A scrip without a display text falls back to its id. The text is then cut at its first blank;
  // without one, find gives npos and the whole text stays.
  if (scrip.empty()) scrip = std::string(id);
  scrip = scrip.substr(0, scrip.find(' '));
  const std::string type = v.lookups.clientTypeName ? v.lookups.clientTypeName(row->clientType) : "CLIENT";
  const std::vector<std::string> texts = BrokerQueryRowTexts(*row, scrip, type);
  std::vector<ColumnCell> cells;
  for (size_t i = 0; i < texts.size(); ++i) cells.push_back({texts[i], kWidths[i], DT_LEFT});
  // Purchases are red, sales blue and any other side black.
  const ColorRef colour = row->side == 'B' ? RGB(255, 0, 0) : row->side == 'S' ? RGB(0, 0, 255) : RGB(0, 0, 0);
  DrawColumnCells(item, S().averageWidth, cells, colour);
  DrawSelectionOnBackground(item, 0, GetSysColor(COLOR_WINDOW));
  DrawFocusOnBackground(item, 0, GetSysColor(COLOR_WINDOW));
}

LResult BrokerQueryListSubclassProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // The list handles the message first, so that it has already moved when the heading is scrolled
  // and the repaint is asked for.
  const LResult r = CallWindowProc(g_listProc, hwnd, message, wParam, lParam);
  if (message == WM_HSCROLL && S().window) {
    SendMessage(GetDlgItem(S().window, kBrokerQueryHeading), WM_HSCROLL, wParam, lParam);
    InvalidateRect(hwnd, nullptr, true);
  }
  return r;
}

void Initialise(Hwnd w) {
  BrokerQueryState& s = S();
  // Set here as well as in CreateBrokerQueryWindow, because this runs before CreateDialog returns.
  s.window = w;
  s.averageWidth = DialogAverageCharWidth(w);
  // One empty item gives the heading list something to draw; the titles are painted in its place.
  SendMessage(GetDlgItem(w, kBrokerQueryHeading), LB_ADDSTRING, 0, 0);
  g_listProc = SubclassWindow(GetDlgItem(w, kBrokerQueryList), BrokerQueryListSubclassProc);
  RestoreWindowPosition("BrkQry", w);
  TrimSystemMenu(w);
}

}  // namespace

// The style has no WS_VISIBLE, so the dialog is created hidden and appears only through
// AM_SHOW_HIDE.
const DialogTemplate BRKQRY{
    "BRKQRY",
    "Broker Query",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 420, 230},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::ListBox(kBrokerQueryHeading, {4, 4, 412, 14}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
        dlg::ListBox(kBrokerQueryList, {4, 18, 412, 180},
                     LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::LText("Broker Trades Count :", 130, {4, 206, 80, 10}),
        dlg::LText("0", kBrokerQueryCount, {86, 206, 60, 10}),
        dlg::PushButton("&Save", kBrokerQuerySave, {310, 204, 50, 14}),
        dlg::PushButton("&Close", IDCANCEL, {366, 204, 50, 14}),
    }};

BrokerQueryState& BrokerQuery() { return *StatePointer(); }
// Replaces the whole state, so a reference taken from BrokerQuery() earlier is no longer valid.
void ResetBrokerQuery() { StatePointer() = std::make_unique<BrokerQueryState>(); }

Hwnd CreateBrokerQueryWindow(Hwnd mainWindow) {
  BrokerQueryState& s = S();
  // A living window is reused, so there is at most one at a time; a stale handle leads to a new
  // window.
  if (s.window && IsWindow(s.window)) return s.window;
  s.window = CreateDialog(BRKQRY, mainWindow, BrokerQueryDlgProc);
  return s.window;
}

protocol::BrokerQueryRequest BrokerQueryDayRequest(uint16_t subTraderId) {
  // The sub-trader id goes into the upper 16 bits: 2 becomes 0x00020000.
  return {protocol::kBrokerQueryCode, uint32_t(subTraderId) << 16, 0};
}

void OpenBrokerQuery(Hwnd w) {
  BrokerQueryState& s = S();
  if (!w) return;
  // The message toggles, so sending it to a visible window would hide it. It is sent rather than
  // posted, because the store must be allocated before the next line looks at it.
  if (!IsWindowVisible(w)) SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
  if (!s.store.held) return;
  const protocol::BrokerQueryRequest r = BrokerQueryDayRequest(s.services.subTraderId.Available() ? s.services.subTraderId() : 0);
  if (s.services.startDownload.Available()) s.services.startDownload();
  // A negative result means no answer will follow, so the button is enabled and the step finished
  // here instead of in DownloadOver.
  if (s.services.sendRequest(&r, int(sizeof r), protocol::kBrokerQueryCode, w) < 0) {
    Toolbar(true, true);
    StepDone();
  }
}

std::vector<std::string> BrokerQueryRowTexts(const BrokerQueryRow& row, std::string_view scripText,
                                             std::string_view clientTypeName) {
  char order[40];
  // A missing suffix is printed as a blank and trimmed below: order 123 without one gives "123",
  // with 'A' it gives "123A".
  std::snprintf(order, sizeof order, "%lld%c", static_cast<long long>(row.orderNumber), row.orderSuffix ? row.orderSuffix : ' ');
  std::string orderText = order;
  while (!orderText.empty() && orderText.back() == ' ') orderText.pop_back();
  return {std::string(" ") + row.side,
          std::to_string(row.quantity),
          std::string(scripText),
          BrokerQueryRateText(row.rate),
          " " + std::to_string(row.traderId),
          std::string(row.clientId, strnlen(row.clientId, sizeof row.clientId)),
          orderText,
          std::string(clientTypeName),
          std::string(row.time, strnlen(row.time, sizeof row.time))};
}

intptr_t BrokerQueryDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  BrokerQueryState& s = S();
  switch (message) {
    case WM_INITDIALOG: Initialise(w); return 1;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(w)) Hide(w);
      else Show(w);
      return 1;
    case kBrokerQueryPageMessage: TakePage(reinterpret_cast<const uint8_t*>(lParam)); return 1;
    case kBrokerQueryOver: DownloadOver(w); return 1;
    // The rows received so far stay in the store and the list, and can still be saved with the
    // button.
    case kBrokerQueryFailed:
      Toolbar(true, true);
      SetFocus(w);
      return 1;
    case 1128: return 1;
    // The height is a constant because a fixed owner-drawn list asks for it while it is being
    // created, before WM_INITDIALOG has measured the font.
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kItemHeight;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        if (item->CtlID == kBrokerQueryHeading) DrawBrokerQueryHeader(*item);
        if (item->CtlID == kBrokerQueryList) DrawBrokerQueryRow(*item);
      }
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBrokerQuerySave: Save(); return 1;
        case IDCANCEL:
          if (IsWindowVisible(w)) {
            // The focus moves on while this window is still visible; the check above keeps a
            // hidden window from being hidden twice.
            FocusVisibleWindowBelow(w);
            Hide(w);
          }
          return 1;
        case 375: return 1;
        default: return 0;
      }
    // Closing only hides the window, so the same one can be opened again.
    case WM_CLOSE: Hide(w); return 1;
    case WM_DESTROY:
      // The position is stored under the same name that Initialise restores it from, and must be
      // read while the window still exists.
      SaveWindowPosition("BrkQry", w);
      FreeBrokerQueryStore(s.store);
      // The handle is cleared only if it is this window's, so a newer window's handle would
      // survive.
      if (s.window == w) s.window = 0;
      if (s.services.destroyed.Available()) s.services.destroyed();
      return 0;
    default: return 0;
  }
}

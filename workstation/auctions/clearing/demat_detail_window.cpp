/*
 * Shows one scrip's demat rows in an owner-drawn list and lets the user edit nine quantities per
 * ISIN. Opening a scrip stores its index, and each later action works from that index into the
 * shared tables held by the demat window. The lists carry only indexes, so painting reads the live
 * records. Selecting a row copies it into the boxes, changing it checks the boxes and writes them
 * back to the table, and submitting checks the netting before a request is sent. Edits reach the
 * table straight away, so closing the window keeps them and only a revert undoes them.
 */
#include "workstation/auctions/clearing/demat_detail_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/window/beep.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/auctions/clearing/clearing_list_drawing.h"
#include "workstation/auctions/clearing/clearing_services.h"
#include "workstation/auctions/clearing/demat_window.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

// Horizontal scroll range in pixels, shared by the header, the rows and the totals so that their
// columns can scroll together.
constexpr int kExtent = 735;
// The header's second row and the rows' columns: ISIN, then normal delivery, receive, share badla.
constexpr int kDetailWidths[10] = {14, 10, 9, 9, 10, 9, 9, 11, 10, 10};
// The record's quantity shown in each column after the ISIN (delivery, receive, badla).
constexpr int kColumnQuantity[9] = {0, 1, 2, 6, 7, 8, 3, 4, 5};

// State of the single detail window. It goes back to these defaults when the window is destroyed.
struct DetailState {
  Hwnd window = 0;
  // Index into the scrip table, not the scrip code; -1 until a scrip has been opened.
  int scrip = -1;
  std::string scripId, scripName;
  // Lot size for the quantity check. It is 0 when the scrip master has no entry, and the check
  // then accepts any multiple.
  int32_t tradingUnit = 0;
  // Sums of the shown scrip's rows, filled by FillTotals and read when the totals row is painted.
  protocol::DematQuantities totals{};
  // Pixel width of one character column. It holds this default until the dialog has been created
  // and measured.
  int averageWidth = 7;
} g;

// IsWindow guards against a handle that outlived its window, so callers see 0 for both a window
// never made and one already gone.
Hwnd DetailWindow() { return g.window && IsWindow(g.window) ? g.window : Hwnd{0}; }
Hwnd DetailItem(int id) { return GetDlgItem(DetailWindow(), id); }
// Text is dropped when the window does not exist, so replies may be sent at any time.
void DetailReply(std::string_view text) {
  if (DetailWindow()) SetDlgItemText(DetailWindow(), kDetailReply, text);
}

DematTables& Tables() { return Demat().tables; }

// The scrip's detail indexes, sorted by ISIN code.
std::vector<int> ScripDetails(int scrip) {
  // Only this list of indexes is sorted. The table must keep its order, because each scrip finds
  // its rows as one unbroken run there.
  std::vector<int> out;
  const DematTables& t = Tables();
  if (scrip < 0 || size_t(scrip) >= t.scrips.size()) return out;
  const DematBreakupScripRecord& s = t.scrips[size_t(scrip)];
  for (int k = 0; k < s.detailCount; ++k) {
    const size_t i = size_t(s.firstDetail) + size_t(k);
    if (i < t.details.size()) out.push_back(int(i));
  }
  // The compare is bounded by the field size, so a code that fills the field without a terminator
  // is still read within it. Rows with equal codes keep their table order.
  std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
    return std::strncmp(t.details[size_t(a)].isin, t.details[size_t(b)].isin, sizeof t.details[0].isin) < 0;
  });
  return out;
}

// Adds up the rows from zero each time, so it must run after any change to the scrip's quantities.
void FillTotals() {
  g.totals = {};
  for (int i : ScripDetails(g.scrip))
    for (int q = 0; q < 9; ++q) QuantityAt(g.totals, q) += QuantityAt(Tables().details[size_t(i)].quantities, q);
  SendMessage(DetailItem(kDetailTotals), LB_RESETCONTENT, 0, 0);
  // The totals list needs one item to be painted at all; its item data is not used, since the
  // figures come from g.totals.
  SendMessage(DetailItem(kDetailTotals), LB_ADDSTRING, 0, 0);
}

void FillList() {
  SendMessage(DetailItem(kDetailList), LB_RESETCONTENT, 0, 0);
  // The list is owner-drawn without stored strings, so the value passed here becomes the item
  // data: the record's index in the details table. RowSelected, ChangeDetail and DrawDetail all
  // read it back as such.
  for (int i : ScripDetails(g.scrip)) SendMessage(DetailItem(kDetailList), LB_ADDSTRING, 0, LParam(i));
  FillTotals();
}

void EmptyBoxes() {
  SetDlgItemText(DetailWindow(), kDetailIsin, "");
  for (int id : kDetailBoxes) SetDlgItemText(DetailWindow(), id, "");
}

// Asks the main demat window, if it is open, to repaint this scrip's row, since a change here also
// alters the state kept with the scrip's details.
void RedrawInMain() {
  if (const Hwnd w = Demat().window; w && IsWindow(w)) SendMessage(w, kDematRedrawScrip, 0, LParam(g.scrip));
}

// Switches the window to another scrip. An index outside the table leaves the present scrip and
// window as they are.
void OpenScrip(int scrip) {
  if (scrip < 0 || size_t(scrip) >= Tables().scrips.size()) return;
  g.scrip = scrip;
  const DematBreakupScripRecord& s = Tables().scrips[size_t(scrip)];
  // The master's id and name are preferred. Without a master entry the id comes from the
  // downloaded record, whose field may lack a terminator, and the name stays empty.
  const std::optional<ClearingScrip> master = Clearing().findScrip(s.scripCode);
  g.scripId = master ? master->scripId : std::string(s.scripId, strnlen(s.scripId, sizeof s.scripId));
  g.scripName = master ? master->name : std::string();
  g.tradingUnit = master ? master->tradingUnit : 0;
  while (!g.scripId.empty() && g.scripId.back() == ' ') g.scripId.pop_back();
  char caption[200];
  std::snprintf(caption, sizeof caption, "Demat Details -- %s[ %s : %ld]", g.scripId.c_str(), g.scripName.c_str(),
                long(s.scripCode));
  SetWindowText(DetailWindow(), caption);
  FillList();
  // Refilling the list cleared its selection, so Change stays off until RowSelected turns it on.
  EnableWindow(DetailItem(kDetailChange), false);
  EmptyBoxes();
  DetailReply("");
  ShowWindow(DetailWindow(), SW_SHOW);
  BringWindowToTop(DetailWindow());
  SetFocus(DetailItem(kDetailList));
}

void RowSelected() {
  DetailReply("");
  const int item = int(SendMessage(DetailItem(kDetailList), LB_GETCURSEL, 0, 0));
  if (item < 0) return;
  const size_t i = size_t(SendMessage(DetailItem(kDetailList), LB_GETITEMDATA, WParam(item), 0));
  if (i >= Tables().details.size()) return;
  const DematBreakupDetailRecord& r = Tables().details[i];
  SetDlgItemText(DetailWindow(), kDetailIsin, std::string(r.isin, strnlen(r.isin, sizeof r.isin)));
  // The boxes and QuantityAt share one order (delivery, share badla, receive), so the same q
  // addresses both.
  for (int q = 0; q < 9; ++q) SetDlgItemText(DetailWindow(), kDetailBoxes[q], std::to_string(QuantityAt(r.quantities, q)));
  EnableWindow(DetailItem(kDetailChange), true);
}

void ChangeDetail() {
  const int item = int(SendMessage(DetailItem(kDetailList), LB_GETCURSEL, 0, 0));
  if (item < 0) return DetailReply("No record Selected");
  const size_t i = size_t(SendMessage(DetailItem(kDetailList), LB_GETITEMDATA, WParam(item), 0));
  if (i >= Tables().details.size()) {
    MessageBox(DetailWindow(), "GetText Failed", "ERROR", MB_OK);
    return;
  }
  // The boxes are gathered in a local copy first. If the fifth box fails its check, the four good
  // values are discarded with it and the record stays untouched.
  protocol::DematQuantities values{};
  for (int q = 0; q < 9; ++q) {
    std::string text = GetDlgItemText(DetailWindow(), kDetailBoxes[q]);
    if (text.size() > 19) text.resize(19);
    // The check has already written its reason into the reply box, so nothing more is reported
    // here.
    if (CheckDematQuantityField(text, kDetailBoxes[q], QuantityAt(values, q)) == 0) return;
  }
  Tables().details[i].quantities = values;
  // Deleting and reinserting the item at the same position makes the list repaint it with the new
  // quantities. The item data must be the same index i, and the selection has to be set again
  // because deletion removes it.
  SendMessage(DetailItem(kDetailList), LB_DELETESTRING, WParam(item), 0);
  SendMessage(DetailItem(kDetailList), LB_INSERTSTRING, WParam(item), LParam(i));
  SendMessage(DetailItem(kDetailList), LB_SETCURSEL, WParam(item), 0);
  DetailReply("Breakup Change Successful");
  FillTotals();
  // The state is set on all of the scrip's rows, not just the edited one, because the scrip's
  // state is read from its first row. This has to come before the redraw of the main window.
  SetScripDematDetailState(Tables(), size_t(g.scrip), kDematChanged);
  RedrawInMain();
}

// Brings back the rows saved in the revert table, including their state, and then rebuilds
// everything drawn from them. The table must be restored before the list and totals are refilled.
void Revert() {
  RevertScripDematDetails(Tables(), size_t(std::max(g.scrip, 0)));
  FillList();
  EmptyBoxes();
  RedrawInMain();
  DetailReply("");
}

void SubmitDetail() {
  DematState& d = Demat();
  // Marks the submission as coming from this window. The flag is cleared again on both failure
  // paths below, and stays set once the request has been queued.
  d.detailSubmitting = true;
  EnableDematBreakupButtons(0);
  if (CheckDematBreakupNetting(g.scrip) == 0) {
    d.detailSubmitting = false;
    EnableDematBreakupButtons(1);
    RedrawInMain();
    return;
  }
  DetailReply("Submitting Record Please Wait---");
  // Any result but 1 means nothing was sent, so no reply would come to turn the buttons back on;
  // that is done here.
  if (SendDematBreakupChange(g.scrip) != 1) {
    d.detailSubmitting = false;
    EnableDematBreakupButtons(1);
  }
}

// Paints the header, row and totals lists, told apart by control id. All three build their cells
// from the same column widths, which keeps them aligned.
void DrawDetail(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const ColorRef blue = RGB(0, 0, 255), magenta = RGB(255, 0, 255), red = RGB(255, 0, 0), grey = RGB(128, 128, 128);
  const bool detail = item.CtlID == kDetailList;
  // An item id of all ones is how Windows asks for the focus of an empty list, so there is no
  // record to look up.
  if (detail && item.itemID == 0xFFFFFFFFu) return DrawFocusOnBackground(item, 0, RGB(255, 255, 255));
  const int w = g.averageWidth;
  std::vector<ClearingCell> cells;
  if (item.CtlID == kDetailHeader && item.itemData == 0) {
    // Each group is as wide as its columns in kDetailWidths: 10 + 9 + 9 = 28 for delivery and for
    // receive, 11 + 10 + 10 = 31 for share badla.
    static constexpr int kGroupWidths[4] = {14, 28, 28, 31};
    const char* const titles[4] = {"ISIN", "Normal Delivery", "Receive", "Share Badla Delivery"};
    const ColorRef colours[4] = {blue, magenta, red, grey};
    for (int c = 0; c < 4; ++c) cells.push_back({titles[c], kGroupWidths[c] * w, DT_CENTER, colours[c]});
    return DrawClearingCells(item, item.rcItem, cells);
  }
  // The nine quantity columns: normal delivery magenta, receive red, share badla grey.
  auto quantityColour = [&](int c) { return c <= 3 ? magenta : c <= 6 ? red : grey; };
  if (item.CtlID == kDetailHeader) {
    cells.push_back({"Code", kDetailWidths[0] * w, DT_CENTER, blue});
    for (int c = 1; c < 10; ++c)
      cells.push_back({(c - 1) % 3 == 0 ? "Physical" : (c - 1) % 3 == 1 ? "Dm.DEPRA" : "Dm.CDS", kDetailWidths[c] * w,
                       DT_RIGHT, quantityColour(c)});
    return DrawClearingCells(item, item.rcItem, cells);
  }
  // The totals are the default source; a detail row points q at its own record instead.
  const protocol::DematQuantities* q = &g.totals;
  if (detail) {
    const size_t i = size_t(item.itemData);
    // Item data can outlast the rows it refers to when the shared tables are emptied, so a stale
    // index paints nothing.
    if (i >= Tables().details.size()) return;
    const DematBreakupDetailRecord& r = Tables().details[i];
    cells.push_back({std::string(r.isin, strnlen(r.isin, sizeof r.isin)), kDetailWidths[0] * w, DT_RIGHT, RGB(0, 0, 0)});
    q = &r.quantities;
  } else {
    cells.push_back({"Total", kDetailWidths[0] * w, DT_CENTER, RGB(0, 0, 0)});
  }
  // The screen shows receive before share badla while the record holds them the other way round.
  // Column 4, for example, takes kColumnQuantity[3] = 6, the physical receive quantity.
  for (int c = 1; c < 10; ++c)
    cells.push_back({std::to_string(QuantityAt(*q, kColumnQuantity[c - 1])), kDetailWidths[c] * w, DT_RIGHT, RGB(0, 0, 0)});
  DrawClearingCells(item, item.rcItem, cells);
  if (detail) {
    DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
    DrawFocusOnBackground(item, -1, RGB(255, 255, 255));
  }
}

WndProc g_detailListProc = nullptr;
// Passes the rows' horizontal scrolling on to the header and totals lists. The original procedure
// runs first, so the list has already moved when the others follow.
LResult DetailListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const LResult result = CallWindowProc(g_detailListProc, list, message, wParam, lParam);
  if (message == WM_HSCROLL) {
    SendMessage(DetailItem(kDetailHeader), WM_HSCROLL, wParam, 0);
    SendMessage(DetailItem(kDetailTotals), WM_HSCROLL, wParam, 0);
    InvalidateRect(list, nullptr, true);
  }
  return result;
}

// Runs while the dialog is being created. The handle is stored first because DetailItem, used by
// the list's new procedure, depends on it.
void InitialiseDetail(Hwnd dialog) {
  g.window = dialog;
  TrimSystemMenu(dialog);
  // The two header items carry 0 and 1 as item data, which DrawDetail uses to choose between the
  // group titles and the column titles.
  SendMessage(GetDlgItem(dialog, kDetailHeader), LB_ADDSTRING, 0, 0);
  SendMessage(GetDlgItem(dialog, kDetailHeader), LB_ADDSTRING, 0, 1);
  SetDlgItemText(dialog, kDetailReply, "");
  g_detailListProc = SubclassWindow(GetDlgItem(dialog, kDetailList), DetailListProc);
  for (int id : {kDetailHeader, kDetailList, kDetailTotals})
    SendMessage(GetDlgItem(dialog, id), LB_SETHORIZONTALEXTENT, WParam(kExtent), 0);
}

}  // namespace

// The window has no visible style and so starts hidden until OpenScrip shows it. The box groups
// follow the screen order, so their indexes run 0 to 2, 6 to 8, then 3 to 5.
const DialogTemplate DETAILDMBRK{
    "DETAILDMBRK",
    "Demat Details -- ",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 420, 260},
    DialogFont{"MS Sans Serif", 8},
    {
        ClearingHeaderList(kDetailHeader, {6, 6, 408, 24}),
        dlg::ListBox(kDetailList, {6, 30, 408, 90},
                     LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                         WS_TABSTOP),
        ClearingHeaderList(kDetailTotals, {6, 120, 408, 12}),
        dlg::LText("ISIN Code", -1, {6, 140, 40, 8}),
        dlg::Control("", kDetailIsin, "EDIT", WS_BORDER | ES_READONLY, {48, 138, 80, 12}),
        dlg::GroupBox("Normal Delivery", -1, {6, 156, 132, 46}),
        dlg::LText("Physical", -1, {10, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[0], {10, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Dm. DEPRA", -1, {52, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[1], {52, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Dm. CDS", -1, {94, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[2], {94, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::GroupBox("Receive", -1, {144, 156, 132, 46}),
        dlg::LText("Physical", -1, {148, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[6], {148, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Dm. DEPRA", -1, {190, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[7], {190, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Dm. CDS", -1, {232, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[8], {232, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::GroupBox("Share Badla Delivery", -1, {282, 156, 132, 46}),
        dlg::LText("Physical", -1, {286, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[3], {286, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Dm. DEPRA", -1, {328, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[4], {328, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Dm. CDS", -1, {370, 166, 40, 8}),
        dlg::EditText(kDetailBoxes[5], {370, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::PushButton("C&hange", kDetailChange, {6, 210, 56, 14}),
        dlg::PushButton("&Submit", kDetailSubmit, {68, 210, 56, 14}),
        dlg::PushButton("&Revert", kDetailRevert, {130, 210, 56, 14}),
        dlg::PushButton("&Close", kDetailClose, {192, 210, 56, 14}),
        dlg::LText("Reply", -1, {6, 236, 24, 8}),
        dlg::Control("", kDetailReply, "EDIT", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, {32, 234, 382, 12}),
    }};

// Returns the existing window if there is one, so repeated calls do not create a second.
Hwnd CreateDetailDematBreakupWindow(Hwnd mainWindow) {
  if (const Hwnd w = DetailWindow()) return w;
  const Hwnd dialog = CreateDialog(DETAILDMBRK, mainWindow, DetailDematBreakupDlgProc);
  if (!dialog) {
    MessageBox(mainWindow, "Creation of Detail Demat Brkup Dialog Failed", "ERROR", MB_OK);
    return 0;
  }
  // The widths are measured from the finished dialog, so this must follow its creation; a failed
  // measurement is reported but the window is still used.
  const ClearingCharWidths widths = DialogCharWidths(dialog);
  g.averageWidth = widths.average;
  if (widths.failed) MessageBox(mainWindow, "GetTextMetrics Failed", "ERROR", MB_OK);
  return dialog;
}

// Finds the quantity's name from the position of the box id, which works because the names and
// boxes share one order. An unknown id gives an empty name but the text is still checked.
int CheckDematQuantityField(std::string_view text, int box, int32_t& value) {
  const int* at = std::find(std::begin(kDetailBoxes), std::end(kDetailBoxes), box);
  const std::string_view name = at == std::end(kDetailBoxes) ? "" : kDematQuantityNames[at - std::begin(kDetailBoxes)];
  const std::string failure = DematQuantityFailure(text, name, g.tradingUnit, value);
  if (failure.empty()) return 1;
  MessageBeep(0xFFFFFFFF);
  DetailReply(failure);
  return 0;
}

void SetDetailDematReply(std::string_view text) { DetailReply(text); }

void EnableDetailDematButtons(bool enable) {
  if (!DetailWindow()) return;
  for (int id : {kDetailChange, kDetailSubmit, kDetailRevert, kDetailClose}) EnableWindow(DetailItem(id), enable);
  // Turning the buttons back on must not offer Change without a selected row.
  if (enable && SendMessage(DetailItem(kDetailList), LB_GETCURSEL, 0, 0) < 0) EnableWindow(DetailItem(kDetailChange), false);
}

int DetailDematScrip() { return g.scrip; }

intptr_t DetailDematBreakupDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: InitialiseDetail(dialog); return 1;
    case kDematOpenScrip: OpenScrip(int(lParam)); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDetailList:
          if (HIWORD(wParam) == LBN_SELCHANGE) RowSelected();
          return 1;
        case kDetailChange: ChangeDetail(); return 1;
        case kDetailRevert: Revert(); return 1;
        case kDetailSubmit: SubmitDetail(); return 1;
        case kDetailClose:
        // Closing only hides the window, so the handle stays valid and the next scrip can be
        // opened in it.
        case IDCANCEL: ShowWindow(dialog, SW_HIDE); return 1;
        default: return 1;
      }
    case WM_CLOSE: ShowWindow(dialog, SW_HIDE); return 1;
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return AnswerClearingListItem(message, lParam, DrawDetail);
    case WM_DESTROY:
      // Resetting the state clears the handle, so the next create call builds a new window.
      if (g.window == dialog) g = DetailState{};
      Clearing().forgetWindow(kDetailWindowName);
      return 0;
    default: return 0;
  }
}

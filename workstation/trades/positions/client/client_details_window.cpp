/*
 * Shows one client's scrip-wise positions in a dialog, with totals, a square-off button and two
 * file saves. OpenClientDetails records the selected client before it creates the dialog, because
 * SetUp rebuilds the scrip rows for it during WM_INITDIALOG. List items carry just the row index
 * in the scrip-wise store; text and colours are fetched from there as the list asks for them. Row
 * and refresh messages later update the items in place. Closing hides the window; destroying it
 * releases the stores. The trade net position mutex guards the rows and totals shared with the
 * rest of the program.
 */
#include "workstation/trades/positions/client/client_details_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/named_mutex.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/orders/orderlog/replacing_file.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/client/client_position_texts.h"
#include "workstation/trades/positions/client/client_position_window.h"

using namespace platform;

namespace {

constexpr int kPipeFileKind = 9;
constexpr int kCsvFileKind = 30;

ListView DetailsList(Hwnd dialog) { return ListView(GetDlgItem(dialog, kClientDetailsList)); }

// Returns a copy so that the mutex is held just for the copying, not while texts are made or cells
// drawn. An index outside the store gives a free record instead of failing, which covers list
// items whose row is gone.
ScripWiseNetPosRecord RowCopy(int32_t row) {
  MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex");
  const auto& store = ClientPositions().scripWise;
  const ScripWiseNetPosRecord* r = store.At(row);
  return r && row < store.Count() ? *r : FreeScripWiseRecord();
}

// Administrators see every row. Others see those whose client type has the same name as the
// selected client's; names are compared, so different codes with one name match.
bool ShownType(const ScripWiseNetPosRecord& row) {
  return IsAdministratorLogon() ||
         ClientTypeNameOf(row.ClientType) == ClientTypeNameOf(ClientPositions().selected.clientType);
}

// Sort callback: both arguments are store row indexes, not item positions. Rows are ordered by
// scrip name, and for other than administrators then by client type name. Each comparison takes
// the mutex through RowCopy.
int CompareItems(LParam a, LParam b, LParam) {
  const ScripWiseNetPosRecord ra = RowCopy(int32_t(a));
  const ScripWiseNetPosRecord rb = RowCopy(int32_t(b));
  int c = CompareLocaleText(PositionScripName(PositionScrip(ra.ScripIndex)), PositionScripName(PositionScrip(rb.ScripIndex)));
  if (c == 0 && !IsAdministratorLogon()) c = CompareLocaleText(ClientTypeNameOf(ra.ClientType), ClientTypeNameOf(rb.ClientType));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Adds up the rows this user is shown. It reads the store directly, so the caller holds the trade
// net position mutex.
ProfitTotals ShownTotals() {
  ProfitTotals t;
  const auto& store = ClientPositions().scripWise;
  for (int32_t r = 0; r < store.Count(); ++r) {
    const ScripWiseNetPosRecord& row = *store.At(r);
    if (!ShownType(row)) continue;
    t.net += row.NetProfit;
    t.realised += row.RealisedProfit;
    t.unrealised += row.UnrealisedProfit;
  }
  return t;
}

void ShowTotals(Hwnd dialog) {
  const ProfitTotals& t = ClientPositions().detailsTotals;
  const int64_t realised = RoundToNearest(t.realised);
  const int64_t unrealised = RoundToNearest(t.unrealised);
  SetDlgItemText(dialog, kDetailsRealisedField, std::to_string(realised));
  SetDlgItemText(dialog, kDetailsUnrealisedField, std::to_string(unrealised));
  // Net is the sum of the two rounded figures, so the three fields agree on screen: parts of 10.4
  // and 10.4 show as 10, 10 and 20, although 20.8 would round to 21.
  SetDlgItemText(dialog, kDetailsNetField, std::to_string(realised + unrealised));
}

// Adds an item for each shown row the list does not have yet, found by its row index, so repeated
// calls make no duplicates. Sorting afterwards puts new items in place, and item positions
// obtained earlier no longer hold.
void AddMissingItems(Hwnd dialog) {
  const ListView list = DetailsList(dialog);
  const auto& store = ClientPositions().scripWise;
  for (int32_t r = 0; r < store.Count(); ++r)
    if (list.FindItemByData(LParam(r)) < 0 && ShownType(*store.At(r))) list.InsertCallbackItem(list.ItemCount(), LParam(r));
  list.SortItems(CompareItems, 0);
}

void OnDetailsRowChanged(Hwnd dialog, int32_t row) {
  const ScripWiseNetPosRecord r = RowCopy(row);
  if (ShownType(r)) {
    AddMissingItems(dialog);
    const ListView list = DetailsList(dialog);
    // Looked up after AddMissingItems, since adding and sorting may have moved the item.
    const int item = list.FindItemByData(LParam(row));
    const Rect rect = item >= 0 ? list.ItemRect(item) : Rect{};
    // Just the changed item is repainted; when it cannot be found or invalidated, the whole list
    // is redrawn.
    if (item < 0 || !InvalidateRect(list.Handle(), &rect, true)) list.RedrawItems(0, list.ItemCount() - 1);
  }
  {
    MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex");
    // Recomputed even when the changed row is not shown, with the mutex held for the sum but
    // released before the fields are written.
    ClientPositions().detailsTotals = ShownTotals();
  }
  ShowTotals(dialog);
}

LResult DrawCell(NmLvCustomDraw& draw) {
  switch (draw.nmcd.dwDrawStage) {
    // Custom draw works in steps: the list must be asked for item notices here, and for cell
    // notices at the next stage, or the cell stage that sets the colour would not arrive.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      draw.clrText = ClientDetailsCellColour(RowCopy(int32_t(draw.nmcd.lItemlParam)), draw.iSubItem);
      // Tells the list that drawing attributes were changed, so it uses the new text colour.
      return CDRF_NEWFONT;
    default: return CDRF_DODEFAULT;
  }
}

LResult HandleNotify(Hwnd dialog, const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kClientDetailsList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    // Notices that do not ask for text are left alone, which saves copying a row.
    if (!WantsItemText(info->item)) return 0;
    const ScripWiseNetPosRecord row = RowCopy(int32_t(info->item.lParam));
    const std::string text = ClientDetailsCellText(row, PositionScrip(row.ScripIndex), info->item.iSubItem);
    SetCallbackText(info->item, text);
    return 0;
  }
  if (header.code == NM_CUSTOMDRAW) return DrawCell(*reinterpret_cast<NmLvCustomDraw*>(lParam));
  if (header.code == NM_CLICK) SetDlgItemText(dialog, kDetailsStatusLine, "");
  return 0;
}

void SetUp(Hwnd dialog) {
  ClientPositionWindowState& owner = ClientPositionWindow();
  const ListView list = DetailsList(dialog);
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  list.SetExtendedStyle(extended, extended);
  for (int c = 0; c < kClientDetailsColumnCount; ++c)
    list.InsertColumn(c, kClientDetailsColumns[c].header, kClientDetailsColumns[c].width,
                      kClientDetailsColumns[c].right ? LVCFMT_RIGHT : LVCFMT_LEFT);
  // The template creates the button disabled, so it stays that way for other user types and for
  // administrators.
  if (owner.services.userType() == 0 && !IsAdministratorLogon())
    EnableWindow(GetDlgItem(dialog, kDetailsSquareOffButton), true);
  SetDlgItemText(dialog, kDetailsStatusLine, "");
  TrimSystemMenu(dialog);
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    owner.services.showBox(dialog, "GetysMenuFailed", "MES", MB_OK);
  } else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") ||
             !AppendMenu(menu, MF_STRING, kDetailsPipeSaveItem, "S&ave ScripNetPosition") ||
             !AppendMenu(menu, MF_STRING, kDetailsCsvItem, "&Save As CSV")) {
    owner.services.showBox(dialog, "AppendMenu Failed", "MES", MB_OK);
  }
  {
    MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", [&](const GuardFailure& f) {
      owner.services.showBox(owner.services.mainWindow(), f.text, f.caption, MB_OK);
    });
    // Needs ClientPositions().selected already set. The rebuild, the sums and the correction of
    // the client's row share one hold of the mutex, so other holders do not see half of the
    // change.
    RebuildScripSide();
    ClientPositionsState& s = ClientPositions();
    ProfitTotals& t = s.detailsTotals;
    t = {};
    for (int32_t r = 0; r < s.scripWise.Count(); ++r) {
      const ScripWiseNetPosRecord& row = *s.scripWise.At(r);
      t.net += row.NetProfit;
      t.realised += row.RealisedProfit;
      t.unrealised += row.UnrealisedProfit;
    }
    // The client's row and the grand totals take this window's figures.
    if (ClientWiseNetPosRecord* row = s.clientWise.At(s.selected.row); row && s.selected.row < s.clientWise.Count()) {
      // Exchanges the client's old share for the new one, so it must run before the row is
      // overwritten: a grand total of 500 with an old 120 and a new 150 becomes 530.
      s.grandTotals.net += t.net - row->NetProfit;
      s.grandTotals.realised += t.realised - row->RealisedProfit;
      s.grandTotals.unrealised += t.unrealised - row->UnrealisedProfit;
      row->NetProfit = t.net;
      row->RealisedProfit = t.realised;
      row->UnrealisedProfit = t.unrealised;
    }
  }
  ShowGrandTotals();
  ShowTotals(dialog);
  RestoreWindowPosition(kClientDetailsPositionName, dialog);
}

// Common course of both saves: checks the list, asks for a path, copies the rows and writes the
// text that makeText builds from them. The copies are taken one at a time under the mutex, so
// building the text and writing the file do not hold up position updates.
template <class Text>
void SaveRows(Hwnd dialog, int fileKind, std::string_view openFailure, Text makeText) {
  ClientPositionWindowServices& v = ClientPositionWindow().services;
  const int count = DetailsList(dialog).ItemCount();
  if (count < 0) {
    v.showBox(0, "Unable to read from list box\n Can not Save NetPosition !!", "MESSAGE", MB_OK);
    return;
  }
  if (count == 0) {
    v.showBox(0, "No Scrips Present for this client", "MESSAGE", MB_OK);
    return;
  }
  const std::string path = v.chooseSaveFile(dialog, fileKind);
  // No path means there is nothing to write to, and the save ends without a message.
  if (path.empty()) return;
  const HCursor arrow = SetCursor(LoadCursor(0, IDC_WAIT));
  std::vector<ScripWiseNetPosRecord> rows;
  for (int32_t r = 0; r < std::min<int32_t>(count, ClientPositions().scripWise.Count()); ++r) rows.push_back(RowCopy(r));
  const FileWrite written = WriteFileReplacing(path, makeText(rows));
  // The earlier cursor is put back before either result box appears.
  SetCursor(arrow);
  if (written != FileWrite::kWritten) {
    v.showBox(0, std::string(openFailure) + path, "ERROR", MB_OK | MB_ICONSTOP);
    return;
  }
  v.showBox(0, "Net Position saved in file : " + path, "MESSAGE", MB_OK);
}

// Empty until the order entry sets it through SquareOffOpener; SquareOffSelectedRow tests it
// before calling.
std::function<void(const SquareOffPreset&)> gSquareOffOpener;

}  // namespace

const DialogTemplate CPDETAILS{
    "CPDETAILS",
    "CP DETAILS",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 413, 121},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListView(kClientDetailsList, {3, 19, 409, 62}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        dlg::LText("Total Real P/L", 2605, {6, 5, 49, 9}),
        dlg::EditText(kDetailsRealisedField, {57, 4, 43, 12}, ES_READONLY),
        dlg::LText("Total Unreal P/L", 9207, {111, 6, 55, 9}),
        dlg::EditText(kDetailsUnrealisedField, {169, 5, 50, 12}, ES_READONLY),
        dlg::LText("Net P/L", 9289, {226, 5, 25, 9}),
        dlg::EditText(kDetailsNetField, {253, 4, 43, 12}, ES_READONLY),
        dlg::LText("", kDetailsStatusLine, {4, 97, 208, 13}, SS_SUNKEN),
        dlg::Disabled(dlg::PushButton("Square &Off", kDetailsSquareOffButton, {356, 96, 50, 14})),
        dlg::Hidden(dlg::GroupBox("", 612, {4, 82, 300, 14})),
        dlg::Hidden(dlg::CheckBox("Square Off Orders", 625, {8, 84, 70, 10})),
        dlg::Hidden(dlg::PushButton("Select A&ll", 614, {82, 83, 50, 12})),
        dlg::Hidden(dlg::PushButton("&Square Off", 615, {136, 83, 50, 12})),
        dlg::Hidden(dlg::EditText(766, {190, 83, 30, 12}, ES_READONLY))}};

// Turns a net quantity into the order that would close it: 75 gives sell 75, -50 gives buy 50, and
// 0 gives no preset.
std::optional<SquareOffPreset> MakeSquareOffPreset(int64_t net, int32_t scripIndex, uint16_t clientType,
                                                   std::string_view clientId) {
  if (net == 0) return std::nullopt;
  SquareOffPreset p;
  p.sell = net > 0;
  // Limited in 64 bits before narrowing: a net of 3000000000 becomes 2147483647 instead of
  // wrapping to a negative quantity.
  p.quantity = int32_t(std::min<int64_t>(std::llabs(net), INT32_MAX));
  p.scripIndex = scripIndex;
  p.clientType = clientType;
  p.own = ClientTypeNameOf(clientType) == "OWN";
  if (!p.own) p.clientId = std::string(clientId);
  // Set for "OWN" too, where clientId stays empty; at most the first 14 characters are kept.
  p.positionClient = std::string(clientId.substr(0, 14));
  return p;
}

std::function<void(const SquareOffPreset&)>& SquareOffOpener() { return gSquareOffOpener; }

// WM_INITDIALOG runs inside CreateDialog, so SetUp finishes before the window is stored and
// registered as receiver. WM_DESTROY undoes both.
Hwnd CreateClientPositionDetailsWindow(Hwnd owner) {
  const Hwnd window = CreateDialog(CPDETAILS, owner, ClientDetailsProc);
  ClientPositionWindow().details = window;
  if (window) RegisterReceiver(kClientDetailsReceiver, window);
  return window;
}

// Items are removed first because AddMissingItems does not drop those whose rows are no longer
// shown.
void RefillClientDetailsList(Hwnd dialog) {
  DetailsList(dialog).DeleteAllItems();
  AddMissingItems(dialog);
}

// Sets the title and fills the list before showing the window, so it appears complete; the focus
// then goes to the list for keyboard use.
void FillClientPositionDetails(Hwnd dialog) {
  const SelectedClient& selected = ClientPositions().selected;
  std::string title = " Net Position Details - " + selected.clientId;
  if (!IsAdministratorLogon()) title += " - " + std::string(ClientTypeNameOf(selected.clientType));
  SetWindowText(dialog, title);
  RefillClientDetailsList(dialog);
  const ListView list = DetailsList(dialog);
  ShowWindow(dialog, SW_SHOW);
  BringWindowToTop(dialog);
  SetFocus(list.Handle());
}

void OpenClientDetails(Hwnd clientWiseWindow) {
  ClientPositionWindowState& w = ClientPositionWindow();
  // Destroyed before the new client is selected, since WM_DESTROY releases the scrip stores that
  // the new window is about to rebuild. This happens even if no client turns out to be selected.
  if (w.details) DestroyWindow(w.details);
  const ListView list(GetDlgItem(clientWiseWindow, kClientWiseList));
  const int focused = list.FocusedItem();
  const std::vector<int> selected = list.SelectedItems();
  // The focused item must also be selected; focus alone can remain on an item after its selection
  // is cleared.
  if (focused < 0 || std::find(selected.begin(), selected.end(), focused) == selected.end()) return;
  const int32_t row = int32_t(list.ItemData(focused));
  // Held while the dialog is created and filled. SetUp and RowCopy take the same mutex again on
  // this thread, so it has to allow re-entry.
  MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", [&](const GuardFailure& f) {
    w.services.showBox(w.services.mainWindow(), f.text, f.caption, MB_OK);
  });
  const ClientWiseNetPosRecord* r = ClientPositions().clientWise.At(row);
  if (!r) return;
  // The row index is kept as well, because SetUp uses it to correct this client's line in the
  // client-wise store.
  ClientPositions().selected = {std::string(TradeText(r->ClientId)), r->ClientType, row};
  const Hwnd details = CreateClientPositionDetailsWindow(w.services.mainWindow());
  if (details) FillClientPositionDetails(details);
}

// Builds a preset from the single selected row and hands it to the order entry. The scrip comes
// from the row, the client id and type from the selected client. A wrong selection or a zero
// quantity is reported on the status line.
void SquareOffSelectedRow(Hwnd dialog) {
  SetDlgItemText(dialog, kDetailsStatusLine, "");
  const ListView list = DetailsList(dialog);
  if (list.SelectedCount() != 1) {
    SetDlgItemText(dialog, kDetailsStatusLine, kSelectSingleRowText);
    return;
  }
  const int item = list.SelectedItems().front();
  const std::string netText = list.ItemText(item, 6).substr(0, 50);
  // The quantity is read from the list's text in column 6, so that column must stay the net
  // quantity; text that does not start with a number gives 0 and ends as an invalid quantity.
  const int64_t net = std::strtoll(netText.c_str(), nullptr, 10);
  const ScripWiseNetPosRecord row = RowCopy(int32_t(list.ItemData(item)));
  const std::optional<SquareOffPreset> preset =
      MakeSquareOffPreset(net, FindScripById(TradeText(row.ScripId)), ClientPositions().selected.clientType,
                          ClientPositions().selected.clientId);
  if (!preset) {
    SetDlgItemText(dialog, kDetailsStatusLine, kInvalidNetQtyText);
    return;
  }
  const int userType = ClientPositionWindow().services.userType();
  // These users get no order entry and no message. The test comes after the preset, so they still
  // see the status texts for a bad selection or quantity.
  if (userType == 5 || userType == 10 || userType == 15 || (userType == 0 && IsAdministratorLogon())) return;
  if (gSquareOffOpener) gSquareOffOpener(*preset);
}

void SaveClientScripPositionFile(Hwnd dialog) {
  SaveRows(dialog, kPipeFileKind, "Can't Open Client-Scripwise Position Save file :  ",
           [](const std::vector<ScripWiseNetPosRecord>& rows) {
             return ClientScripFileText(ClientPositions().selected.clientId, rows, ClientPositions().detailsTotals.net,
                                        ClientPositionWindow().services.fileContext());
           });
}

// Unlike the pipe file, the CSV text takes just the client id and the rows, without the net total
// or file context.
void SaveClientDetailsCsv(Hwnd dialog) {
  SaveRows(dialog, kCsvFileKind, "Can't Open Client Position Details Save file :  ",
           [](const std::vector<ScripWiseNetPosRecord>& rows) {
             return ClientDetailsCsvText(ClientPositions().selected.clientId, rows);
           });
}

// Returns 1 for a handled message and 0 to leave it to the dialog's default handling. Results that
// the sender reads go through DWLP_MSGRESULT, as the return value does not carry them.
intptr_t ClientDetailsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetUp(dialog);
      return 1;
    case WM_NOTIFY:
      if (lParam) {
        // The custom draw answers from HandleNotify reach the list just by this route; without it
        // cell colouring would stop.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(dialog, *reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EscapeToNextWindow(dialog);
        return 1;
      }
      if (LOWORD(wParam) == kDetailsSquareOffButton) {
        SquareOffSelectedRow(dialog);
        return 1;
      }
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == kDetailsPipeSaveItem) {
        SaveClientScripPositionFile(dialog);
        return 1;
      }
      if (wParam == kDetailsCsvItem) {
        SaveClientDetailsCsv(dialog);
        return 1;
      }
      return 0;
    case WM_CLOSE:
      // Closing hides the window and keeps its rows and registration, so row messages still update
      // it until OpenClientDetails or its owner destroys it.
      ShowWindow(dialog, SW_HIDE);
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_SIZE:
      // Below a client height of 181 the controls stay where they are, which also covers a
      // minimised window and keeps the list height above 100.
      if (HIWORD(lParam) >= 181) {
        const int width = LOWORD(lParam);
        const int height = HIWORD(lParam);
        const auto place = [&](int id, int w, int h, bool keepTop) {
          const Hwnd item = GetDlgItem(dialog, id);
          Rect r;
          GetWindowRect(item, &r);
          Point p{r.left, r.top};
          ScreenToClient(dialog, &p);
          // The left edge is kept. At 500 by 300 the list becomes 485 by 220 at its old top, while
          // the status line and button move to y = 265.
          MoveWindow(item, p.x, keepTop ? p.y : height - 35, w, h, true);
        };
        place(kClientDetailsList, width - 15, height - 80, true);
        place(kDetailsStatusLine, 450, 25, false);
        place(kDetailsSquareOffButton, 100, 25, false);
      }
      return 0;
    case ipc::AM_CPDETAILS_ROW:
      OnDetailsRowChanged(dialog, int32_t(lParam));
      return 1;
    case ipc::AM_CPDETAILS_REFRESH:
      // Adds rows that appeared since the last fill, then repaints everything, as the list fetches
      // its texts anew when drawn.
      AddMissingItems(dialog);
      InvalidateRect(GetDlgItem(dialog, kClientDetailsList), nullptr, true);
      return 1;
    case WM_DESTROY: {
      {
        MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex");
        // The inner block frees the mutex before the window is unregistered and its position
        // saved.
        ReleaseScripStores();
      }
      // Clears the shared handle and the receiver just when they belong to this dialog, so a
      // different window registered there is left in place.
      if (ClientPositionWindow().details == dialog) {
        ClientPositionWindow().details = 0;
        RegisterReceiver(kClientDetailsReceiver, 0);
      }
      SaveWindowPosition(kClientDetailsPositionName, dialog);
      return 0;
    }
    default:
      return 0;
  }
}

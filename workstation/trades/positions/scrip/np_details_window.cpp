#include "workstation/trades/positions/scrip/np_details_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/kernel/named_mutex.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/orderlog/replacing_file.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_guard_boxes.h"
#include "workstation/trades/positions/client/client_details_window.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/scrip/np_details_store.h"
#include "workstation/trades/positions/scrip/position_sources.h"
#include "workstation/trades/positions/scrip/position_window_parts.h"

using namespace platform;

namespace {

constexpr ColorRef kLossColour = RGB(255, 0, 0);
constexpr ColorRef kProfitColour = RGB(0, 180, 0);
constexpr ColorRef kPlainColour = RGB(0, 0, 0);

std::unique_ptr<NpDetailsWindowState> MakeState() {
  auto s = std::make_unique<NpDetailsWindowState>();
  s->showBox = PlatformPositionBox();
  s->chooseSaveFile = ChoosePositionSaveFile;
  s->announce = [](Hwnd window) { RegisterReceiver(kNpDetailsName, window); };
  s->mayTrade = [] { return HostLink().userCategory == 0 && !IsAdministratorLogon(); };
  s->logonHeader = [] {
    ScripClientwiseHeader h;
    h.memberId = HostLink().memberId;
    h.traderId = HostLink().traderId;
    return h;
  };
  return s;
}

std::unique_ptr<NpDetailsWindowState>& StatePointer() {
  static std::unique_ptr<NpDetailsWindowState> state = MakeState();
  return state;
}

ListView List() { return ListView(NpDetailsWindow().list); }

void Status(Hwnd dialog, std::string_view text) { SetDlgItemText(dialog, kNpDetailsStatusLine, text); }

int CompareItems(LParam a, LParam b, LParam) {
  const NpDetailsNetPosRecord* ra = NpDetailsRow(int32_t(a));
  const NpDetailsNetPosRecord* rb = NpDetailsRow(int32_t(b));
  if (!ra || !rb) return ra ? -1 : (rb ? 1 : 0);
  const int byClient = CompareLocaleText(TradeText(ra->ClientId), TradeText(rb->ClientId));
  if (byClient != 0 || IsAdministratorLogon()) return byClient;
  return CompareLocaleText(ClientTypeNameOf(ra->ClientType), ClientTypeNameOf(rb->ClientType));
}

void ListMissingRows() {
  const ListView list = List();
  const int32_t rows = NpDetails().rowCount.load(std::memory_order_acquire);
  const int listed = list.ItemCount();
  if (listed >= rows) return;
  for (int32_t r = listed; r < rows; ++r) list.InsertCallbackItem(int(r), LParam(r));
  list.SortItems(CompareItems, 0);
}

std::string CellText(int32_t row, int column) {
  const NpDetailsNetPosRecord* r = NpDetailsRow(row);
  return r ? NpDetailsCell(column, *r, NpDetailsCellScrip(), IsAdministratorLogon()) : std::string();
}

LResult DrawCell(NmLvCustomDraw& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const NpDetailsNetPosRecord* r = NpDetailsRow(int32_t(draw.nmcd.lItemlParam));
      draw.clrText = kPlainColour;
      if (r && draw.iSubItem == 10) draw.clrText = r->figures.realisedProfit < 0 ? kLossColour : kProfitColour;
      if (r && draw.iSubItem == 11) draw.clrText = r->figures.unrealisedProfit < 0 ? kLossColour : kProfitColour;
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

LResult HandleNotify(Hwnd dialog, const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kNpDetailsList) return 0;
  if (header.code == LVN_GETDISPINFO) AnswerCellText(lParam, CellText);
  if (header.code == NM_CUSTOMDRAW) return DrawCell(*reinterpret_cast<NmLvCustomDraw*>(lParam));
  if (header.code == NM_CLICK) Status(dialog, "");
  return 0;
}

void SetUpSystemMenu(Hwnd dialog) {
  NpDetailsWindowState& s = NpDetailsWindow();
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    s.showBox(dialog, "GetysMenuFailed", "MES", MB_OK);
    return;
  }
  if (!AppendMenu(menu, MF_SEPARATOR, 0, "") ||
      !AppendMenu(menu, MF_STRING, kNpDetailsPipeSaveItem, "S&ave ScripClientwiseNetPosition") ||
      !AppendMenu(menu, MF_STRING, kNpDetailsCsvItem, "&Save As CSV"))
    s.showBox(dialog, "AppendMenu Failed", "MES", MB_OK);
}

bool Initialise(Hwnd dialog) {
  NpDetailsWindowState& s = NpDetailsWindow();
  s.window = dialog;
  s.list = GetDlgItem(dialog, kNpDetailsList);
  if (!SetUpPositionList(s.list, kNpDetailsColumnList, kNpDetailsColumns)) return false;
  TrimSystemMenu(dialog);
  EnableWindow(GetDlgItem(dialog, kNpDetailsSquareOffButton), s.mayTrade && s.mayTrade());
  Status(dialog, "");
  SetUpSystemMenu(dialog);
  {
    MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", TradesMainWindowGuardBox);
    BuildNpDetails();
  }
  RestoreWindowPosition(kNpDetailsName, dialog);
  if (IsAdministratorLogon()) List().SetColumnWidth(1, 0);
  if (s.announce) s.announce(dialog);
  return true;
}

void Resize(Hwnd dialog, int width, int height) {
  NpDetailsWindowState& s = NpDetailsWindow();
  auto place = [&](Hwnd control, int top, int w, int h) {
    if (!control) return;
    Rect r;
    GetWindowRect(control, &r);
    Point p{r.left, r.top};
    ScreenToClient(dialog, &p);
    MoveWindow(control, p.x, top < 0 ? p.y : top, w, h, true);
  };
  place(s.list, -1, std::max(0, width), std::max(0, height - 60));
  place(GetDlgItem(dialog, kNpDetailsStatusLine), std::max(0, height - 40), 350, 25);
  place(GetDlgItem(dialog, kNpDetailsSquareOffButton), std::max(0, height - 40), 80, 25);
}

int ListedCount(Hwnd dialog, std::string_view emptyText) {
  NpDetailsWindowState& s = NpDetailsWindow();
  const int count = s.list ? List().ItemCount() : -1;
  if (count < 0) s.showBox(dialog, "Unable to read from list box\n Can not Save NetPosition !!", "MESSAGE", MB_OK);
  else if (count == 0) s.showBox(dialog, emptyText, "MESSAGE", MB_OK);
  return count;
}

}  // namespace

const DialogTemplate NPDETAILS{
    "NPDETAILS",
    "NP DETAILS",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 443, 126},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListView(kNpDetailsList, {1, 1, 440, 87}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        dlg::LText("", kNpDetailsStatusLine, {3, 92, 172, 13}, SS_SUNKEN),
        dlg::Disabled(dlg::PushButton("Square &Off", kNpDetailsSquareOffButton, {178, 91, 50, 14})),
        dlg::Hidden(dlg::GroupBox("", 616, {232, 88, 200, 18})),
        dlg::Hidden(dlg::CheckBox("Square Off Orders", 626, {236, 92, 70, 10})),
        dlg::Hidden(dlg::PushButton("Select A&ll", 618, {308, 91, 45, 12})),
        dlg::Hidden(dlg::PushButton("&Square Off", 619, {355, 91, 45, 12})),
        dlg::Hidden(dlg::EditText(766, {402, 91, 28, 12}, ES_READONLY))}};

NpDetailsWindowState& NpDetailsWindow() { return *StatePointer(); }
void ResetNpDetailsWindow() { StatePointer() = MakeState(); }

CellScrip NpDetailsCellScrip() {
  const NpDetailsScrip& scrip = NpDetails().scrip;
  const ScripStore& master = ScripMaster().scripMaster;
  if (scrip.Dma() || scrip.scripIndex < 0 || size_t(scrip.scripIndex) >= master.size()) return {};
  const ScripMasterRecord& r = master[size_t(scrip.scripIndex)];
  return {r.Segment == 'X', r.LotMultiplier};
}

Hwnd CreateNpDetailsWindow(Hwnd owner) { return CreateDialog(NPDETAILS, owner, NpDetailsDlgProc); }

void SetNpDetailsTitle(Hwnd details) {
  if (!details) return;
  SetWindowText(details, "Net Position Details - " + NpDetails().scrip.displayName);
  const ListView list = List();
  list.DeleteAllItems();
  ListMissingRows();
  ShowWindow(details, SW_SHOW);
  BringWindowToTop(details);
  SetFocus(NpDetailsWindow().list);
}

void RefreshNpDetailsAfterTradeChange(int32_t tradeIndex) {
  NpDetailsWindowState& s = NpDetailsWindow();
  const TradeRecord* t = TradeAt(tradeIndex);
  if (!s.window || !t || t->Kind == 'O') return;
  const NpDetailsScrip& scrip = NpDetails().scrip;
  const bool shown = scrip.Dma() ? t->DmaMarker == 1
                                 : TrimmedText(TradeText(t->ScripId)) == TrimmedText(scrip.scripId);
  if (!shown) return;
  MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", TradesMainWindowGuardBox);
  BuildNpDetails();
  List().DeleteAllItems();
  ListMissingRows();
}

void SquareOffNpDetailsRow(Hwnd dialog) {
  NpDetailsWindowState& s = NpDetailsWindow();
  Status(dialog, "");
  const ListView list = List();
  const std::vector<int> selected = list.SelectedItems();
  if (selected.size() != 1) {
    Status(dialog, kSelectSingleRowText);
    return;
  }
  const NpDetailsNetPosRecord* row = NpDetailsRow(int32_t(list.ItemData(selected.front())));
  if (!row) return;
  const int64_t net = int64_t(row->figures.buyQty) - row->figures.sellQty;
  std::optional<SquareOffPreset> preset =
      MakeSquareOffPreset(net, NpDetails().scrip.Dma() ? -1 : NpDetails().scrip.scripIndex, row->ClientType,
                          TrimmedText(TradeText(row->ClientId)));
  if (!preset) {
    Status(dialog, kInvalidNetQtyText);
    return;
  }
  if (!(s.mayTrade && s.mayTrade())) return;
  if (preset->own) Status(dialog, "OWN");
  preset->fastEntryMode = 1;
  if (SquareOffOpener()) SquareOffOpener()(*preset);
}

void SaveScripClientwisePositions(Hwnd dialog) {
  NpDetailsWindowState& s = NpDetailsWindow();
  const int count = ListedCount(dialog, "No Scrips Present for this client");
  if (count <= 0) return;
  const std::string path = s.chooseSaveFile(dialog, kNpDetailsPipeSaveKind);
  if (path.empty()) return;
  ScripClientwiseHeader header = s.logonHeader ? s.logonHeader() : ScripClientwiseHeader{};
  header.scripId = NpDetails().scrip.scripId;
  std::string bytes = ScripClientwiseHeaderLine(header);
  if (!NpDetails().scrip.Dma() && NpDetails().scrip.scripIndex >= 0) {
    const CellScrip scrip = NpDetailsCellScrip();
    for (int32_t r = 0; r < count; ++r)
      if (const NpDetailsNetPosRecord* row = NpDetailsRow(r)) bytes += ScripClientwiseLine(*row, scrip, IsAdministratorLogon());
  }
  SavePositionFile(dialog, s.showBox.function(), path, bytes, "Can't Open Client-Scripwise Position Save file :  ");
}

void SaveNpDetailsCsv(Hwnd dialog) {
  NpDetailsWindowState& s = NpDetailsWindow();
  const int count = ListedCount(dialog, "No Position Present for this Scrip");
  if (count <= 0) return;
  const std::string path = s.chooseSaveFile(dialog, kPositionCsvSaveKind);
  if (path.empty()) return;
  std::string bytes =
      "Scrip Id,Client,Client Type,BQty,BAvRate,SQty,SAvRate,NetQty,NetValue,BEP,Net P/L,Real P/L,Unreal P/L\n";
  const ListView list = List();
  for (int i = 0; i < count; ++i) {
    const int32_t r = int32_t(list.ItemData(i));
    const NpDetailsNetPosRecord* row = NpDetailsRow(r);
    if (!row) break;
    bytes += CsvField(NpDetails().scrip.scripId) + "," + CsvField(TradeText(row->ClientId));
    for (int c = 1; c < kNpDetailsColumns; ++c) bytes += "," + CsvField(CellText(r, c));
    bytes += "\n";
  }
  SavePositionFile(dialog, s.showBox.function(), path, bytes, "Can't Open Scripwise Position Details Save file :  ");
}

intptr_t NpDetailsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  NpDetailsWindowState& s = NpDetailsWindow();
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog) ? 1 : 0;
    case WM_CLOSE:
      ShowWindow(dialog, SW_HIDE);
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == kNpDetailsPipeSaveItem) {
        SaveScripClientwisePositions(dialog);
        return 1;
      }
      if (wParam == kNpDetailsCsvItem) {
        SaveNpDetailsCsv(dialog);
        return 1;
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        FocusNextAndHide(dialog, [dialog] { ShowWindow(dialog, SW_HIDE); });
        return 1;
      }
      if (LOWORD(wParam) == kNpDetailsSquareOffButton) {
        SquareOffNpDetailsRow(dialog);
        return 1;
      }
      return 0;
    case WM_NOTIFY:
      if (lParam) {
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(dialog, *reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case ipc::AM_NPDETAILS_ROW: {
      // Only a row that trade processing just filled: it may be new.
      const int32_t row = int32_t(lParam);
      if (!s.list || !NpDetailsRow(row)) return 1;
      const ListView list = List();
      if (list.ItemCount() < NpDetails().rowCount.load()) ListMissingRows();
      const int item = list.FindItemByData(LParam(row));
      if (item >= 0) list.RedrawItems(item, item);
      return 1;
    }
    case ipc::AM_NPDETAILS_REFRESH:
      if (s.list) {
        ListMissingRows();
        InvalidateRect(s.list, nullptr, true);
      }
      return 1;
    case WM_SIZE:
      Resize(dialog, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_DESTROY:
      SaveWindowPosition(kNpDetailsName, dialog);
      if (s.window == dialog) {
        MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", TradesMainWindowGuardBox);
        FreeNpDetails();
        s.window = 0;
        s.list = 0;
        if (s.announce) s.announce(0);
      }
      return 0;
    default: return 0;
  }
}

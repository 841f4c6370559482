/*
 * Shows the open interest rows in a list view that can be filtered, sorted and switched between
 * contracts and quantity. List items hold just a row index: painting asks OpenInterestCellText for
 * the text, and sorting hands the same indexes to CompareOpenPositionRows. The single
 * OpenInterestWindowState carries the window handle, the underlying list, the sort order and the
 * callbacks to the rest of the workstation. InitDialog must store the handle first, because the
 * control helpers find their controls through it. Closing hides the dialog, so its rows and
 * choices stay.
 */
#include "workstation/market/openinterest/open_interest_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/derivatives/open_interest_rows.h"
#include "workstation/derivatives/openinterest/open_interest_apply.h"
#include "protocol/byte_reader.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

// The option type box starts disabled because the instrument box starts at "ALL"; HandleCommand
// enables it for "OPTION". The style has no WS_VISIBLE, and ShowOrHide brings the dialog up.
const DialogTemplate OIDLG{
    "OIDLG",
    "Derivative Open Interest (OI)",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 360, 200},
    DialogFont{"Arial", 8},
    {dlg::LText("Cur/Idx/Stk", 9277, {4, 4, 40, 10}), dlg::ComboBox(kOiAssetKind, {4, 14, 50, 80}),
     dlg::LText("ASSET", 2028, {58, 4, 40, 10}),
     dlg::ComboBox(kOiUnderlying, {58, 14, 90, 120}, CBS_DROPDOWNLIST | WS_VSCROLL),
     dlg::LText("F/O", 9275, {152, 4, 30, 10}), dlg::ComboBox(kOiInstrument, {152, 14, 50, 80}),
     dlg::LText("C/P", 9278, {206, 4, 30, 10}), dlg::Disabled(dlg::ComboBox(kOiOptionType, {206, 14, 40, 80})),
     dlg::GroupBox("OI", -1, {252, 0, 100, 28}), dlg::RadioButton("Contract", kOiContract, {256, 12, 46, 10}),
     dlg::RadioButton("Qty ", kOiQuantity, {304, 12, 40, 10}),
     dlg::ListView(kOiList, {4, 32, 352, 164}, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER)}};

namespace {

struct Column {
  const char* heading;
  int width;
  int format;
};
// The position in this table is the column number that CompareOpenPositionRows and
// OpenInterestCellText switch on, so a reordered or added column must be changed in both of them
// too.
constexpr Column kColumns[6] = {{"Series ID", 100, LVCFMT_RIGHT},   {"Series Code", 120, LVCFMT_LEFT},
                                {"OI", 80, LVCFMT_RIGHT},           {"Change In OI", 120, LVCFMT_RIGHT},
                                {"Day's TTV", 120, LVCFMT_RIGHT},   {"OI Value(In Lakh)", 120, LVCFMT_RIGHT}};

OpenPositionTable& Rows() { return OpenInterestRows(); }
Hwnd Item(int id) { return GetDlgItem(OpenInterestWindow().window, id); }
ListView List() { return ListView(Item(kOiList)); }

// Null when the row's master index is outside the loaded scrip master, as with masters not read
// yet. Callers must test the result.
const ScripMasterRecord* ScripOf(const OpenPositionRecord& row) {
  const auto& master = ScripMaster().scripMaster;
  if (row.masterIndex < 0 || static_cast<size_t>(row.masterIndex) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(row.masterIndex)];
}

// The pointer goes into the growable row vector, so it must not be held across anything that may
// add rows or reserve room.
const OpenPositionRecord* RowAt(int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= Rows().rows.size()) return nullptr;
  return &Rows().rows[static_cast<size_t>(row)];
}

std::string Trimmed(const char* bytes, size_t size) {
  std::string text(bytes, strnlen(bytes, size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Number(int64_t value) { return std::to_string(value); }

bool ContractsShown() {
  const OpenInterestWindowState& w = OpenInterestWindow();
  // Without a window there is no button to ask, and contracts count as shown.
  return w.window == 0 || IsDlgButtonChecked(w.window, kOiContract) != 0;
}

std::string BoxText(int id) {
  const ComboBox box(Item(id));
  const int at = box.CurSel();
  // A box with no selection counts as "ALL" and narrows nothing.
  return at < 0 ? std::string("ALL") : box.Text(at);
}

OpenInterestFilter CurrentFilter() {
  OpenInterestFilter f;
  const OpenInterestWindowState& w = OpenInterestWindow();
  if (w.window == 0) return f;
  f.asset = BoxText(kOiAssetKind);
  f.instrument = BoxText(kOiInstrument);
  f.optionType = BoxText(kOiOptionType);
  const ComboBox underlying(Item(kOiUnderlying));
  const int at = underlying.CurSel();
  // The item data holds the index into w.assets. The box position would not do, since the box may
  // offer just one kind, and its texts carry a leading blank.
  const size_t entry = at < 0 ? 0 : underlying.ItemData(at);
  if (entry < w.assets.size())
    f.underlying = w.assets[entry];
  else
    f.underlying.name = "ALL";  // no underlying list: the box narrows nothing
  return f;
}

void Sort() {
  if (OpenInterestWindow().window == 0) return;
  List().SortItems(CompareOpenPositionRows, OpenInterestWindow().sortColumn);
}

void FillBox(int id, std::initializer_list<const char*> texts) {
  const ComboBox box(Item(id));
  // The first text becomes the selection, so "ALL" must stand first in each list handed in.
  box.Reset();
  for (const char* text : texts) box.AddString(text);
  box.SetCurSel(0);
}

void FillUnderlyings() {
  OpenInterestWindowState& w = OpenInterestWindow();
  const ComboBox box(Item(kOiUnderlying));
  box.Reset();
  // The asset kind box must be filled and selected before this runs, because its text decides
  // which entries are offered.
  for (int32_t entry : OpenInterestAssetsOfKind(w.assets, BoxText(kOiAssetKind))) {
    const int at = box.AddString(" " + w.assets[static_cast<size_t>(entry)].name);
    if (at < 0) {
      EnableWindow(box.Handle(), false);
      MessageBox(w.window, "No Memory available for Combo Box", "Error", MB_OK | MB_ICONSTOP);
      // Entries added before the failure stay in the box, and the selection below falls on the
      // first of them.
      break;
    }
    box.SetItemData(at, static_cast<uintptr_t>(entry));
  }
  // Entry 0 is always offered first, so a refilled box goes back to "ALL".
  box.SetCurSel(0);
}

// The underlying list; without room for it the underlying box is disabled
// and keeps no list (the rows are still listed, unfiltered by underlying).
bool AllocateOpenInterestAssets() {
  OpenInterestWindowState& w = OpenInterestWindow();
  try {
    w.assets = BuildOpenInterestAssets(ScripMaster());
    return true;
  } catch (const std::bad_alloc&) {
    w.assets.clear();
    EnableWindow(Item(kOiUnderlying), false);
    MessageBox(0, "OI_ASSETSCRIPSEARCH Search : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    return false;
  }
}

// The rows' first block (500 rows).
bool AllocateOpenPositionData() {
  try {
    Rows().rows.reserve(kOiRowsPerGrowth);
    return true;
  } catch (const std::bad_alloc&) {
    // The rows are one growable block with no lock step: only the allocation can fail.
    MessageBox(0, "Open Position : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    return false;
  }
}

// The window is made before the masters are read: the underlying box takes
// them the first time it is shown after they came.
void TakeUnderlyings() {
  OpenInterestWindowState& w = OpenInterestWindow();
  const ScripMasterState& master = ScripMaster();
  // The extra one is the "ALL" entry: 200 derivative and 4 currency underlyings make 205. Just the
  // counts are compared. After a failed allocation the list has size 0, which never equals the
  // sum, so the next showing tries again.
  if (w.assets.size() == master.dervScripSearch.size() + master.currencyUnderlyings.size() + 1) return;
  if (!AllocateOpenInterestAssets()) return;
  FillUnderlyings();
  RefillOpenInterestList();
}

void ShowOrHide(Hwnd dialog) {
  OpenInterestWindowState& w = OpenInterestWindow();
  // A toggle: callers that want just to hide must look at the visibility first, as the IDCANCEL
  // case does.
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    if (w.checkToolbar) w.checkToolbar(false);
  } else {
    // Done while the dialog is still hidden, so that it comes up with its underlyings and rows
    // filled.
    TakeUnderlyings();
    ShowWindow(dialog, SW_SHOW);
    if (w.checkToolbar) w.checkToolbar(true);
    BringWindowToTop(dialog);
  }
}

void ExtendSystemMenu(Hwnd dialog) {
  const HMenu menu = GetSystemMenu(dialog, false);
  // The results are gathered in ok, so a failure of one or several items shows one box at the end.
  bool ok = AppendMenu(menu, MF_SEPARATOR, 0, "");
  ok &= AppendMenu(menu, MF_STRING, kOiAutosize, "Autosize Columns");
  const HMenu frequency = CreatePopupMenu();
  ok &= AppendMenu(frequency, MF_STRING, kOiHigh, "High");
  ok &= AppendMenu(frequency, MF_STRING | MF_CHECKED, kOiMedium, "Medium");
  ok &= AppendMenu(frequency, MF_STRING, kOiLow, "Low");
  ok &= AppendMenu(menu, MF_POPUP, static_cast<uintptr_t>(frequency), "&Frequency");
  if (!ok) MessageBox(dialog, "AppendMenu Failed", "MES", MB_OK);
}

void ChooseFrequency(Hwnd dialog, uint32_t command) {
  const HMenu menu = GetSystemMenu(dialog, false);
  for (uint32_t c : {kOiHigh, kOiMedium, kOiLow})
    CheckMenuItem(menu, c, MF_BYCOMMAND | (c == command ? MF_CHECKED : MF_UNCHECKED));
  // High refreshes every 5 seconds, Medium every 15 and Low every 20.
  const uint32_t period = command == kOiHigh ? 5000 : command == kOiMedium ? 15000 : 20000;
  // The same timer id is used for each frequency, so one refresh timer runs at a time.
  KillTimer(dialog, kOiRefreshTimer);
  SetTimer(dialog, kOiRefreshTimer, period, nullptr);
}

void RefreshVolumes() {
  RecomputeOpenInterestVolumes();
  // Item texts are not stored in the list, so repainting is enough to fetch the new figures. The
  // sort follows because the rows may be ordered by volume.
  InvalidateRect(List().Handle(), nullptr, true);
  Sort();
}

constexpr uintptr_t kTypeAheadTimer = 9283;
constexpr size_t kTypeAheadLength = 40;
constexpr const char* kOldProc = "OiOldProc";

// The typed word selects the first underlying whose name begins with it.
void SearchUnderlying(Hwnd box) {
  const OpenInterestWindowState& w = OpenInterestWindow();
  for (const OpenInterestAssetEntry& e : w.assets) {
    // The entries are tried in list order with "ALL" first, so a typed "A" picks "ALL" and "AB"
    // moves on to the first name that begins with AB.
    if (e.name.compare(0, w.typeAhead.size(), w.typeAhead) != 0) continue;
    const ComboBox combo(box);
    for (int i = 0; i < combo.Count(); ++i)
      if (combo.ItemData(i) == static_cast<uintptr_t>(e.ordinal)) {
        combo.SetCurSel(i);
        RefillOpenInterestList();
        return;
      }
    return;
  }
}

}  // namespace

LResult OpenInterestUnderlyingSearchProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  // The procedure the box had before is kept as a window property. InitDialog sets it just after
  // subclassing, and a message in between finds none and goes to DefWindowProc.
  const auto old = reinterpret_cast<WndProc>(GetProp(box, kOldProc));
  OpenInterestWindowState& w = OpenInterestWindow();
  if (message == WM_CHAR && w.typeAhead.size() < kTypeAheadLength) {
    // The timer starts with the first letter and is not restarted by later ones, so a word has one
    // second from its first key. After that the next key begins a new word.
    if (w.typeAhead.empty()) SetTimer(box, kTypeAheadTimer, 1000, nullptr);
    w.typeAhead.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(wParam & 0xFF))));
    SearchUnderlying(box);
  } else if (message == WM_TIMER && wParam == kTypeAheadTimer) {
    KillTimer(box, kTypeAheadTimer);
    w.typeAhead.clear();
  }
  return old ? CallWindowProc(old, box, message, wParam, lParam) : DefWindowProc(box, message, wParam, lParam);
}

namespace {

void InitDialog(Hwnd dialog) {
  OpenInterestWindowState& w = OpenInterestWindow();
  // Item and List look the controls up through this handle, so it is set before any of them is
  // touched.
  w.window = dialog;
  RestoreWindowPosition("OIDLG", dialog);
  // Without room for the first rows the set-up ends here, with the boxes unfilled and the list
  // without columns.
  if (!AllocateOpenPositionData()) return;
  const bool underlyings = AllocateOpenInterestAssets();
  CheckRadioButton(dialog, kOiQuantity, kOiContract, kOiContract);
  FillBox(kOiInstrument, {"ALL", "FUTURE", "OPTION"});
  // Must come before FillUnderlyings, which reads the kind chosen in this box.
  FillBox(kOiAssetKind, {"ALL", "CURR", "INDEX", "STOCK"});
  FillBox(kOiOptionType, {"ALL", "CALL", "PUT"});
  if (underlyings) FillUnderlyings();
  const Hwnd underlyingBox = Item(kOiUnderlying);
  SetProp(underlyingBox, kOldProc,
          reinterpret_cast<uintptr_t>(SubclassWindow(underlyingBox, OpenInterestUnderlyingSearchProc)));
  const ListView list = List();
  list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP,
                        LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  for (int c = 0; c < 6; ++c) list.InsertColumn(c, kColumns[c].heading, kColumns[c].width, kColumns[c].format);
  ExtendSystemMenu(dialog);
  // Rows a broadcast brought before the window existed.
  RefillOpenInterestList();
}

LResult HandleNotify(const NmHdr& header, LParam lParam) {
  OpenInterestWindowState& w = OpenInterestWindow();
  if (header.idFrom != static_cast<uintptr_t>(kOiList)) return 0;
  // The list asks for the text of a cell it is about to paint. The item's lParam is the row index
  // that InsertOpenPositionRow stored.
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return 0;
    const std::string text =
        OpenInterestCellText(static_cast<int32_t>(info->item.lParam), info->item.iSubItem, ContractsShown());
    // The buffer belongs to the list; a longer text is cut to cchTextMax - 1 characters and a NUL.
    std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "%s", text.c_str());
    return 0;
  }
  if (header.code == LVN_COLUMNCLICK && List().ItemCount() > 0) {
    const auto* click = reinterpret_cast<const NmListView*>(lParam);
    w.sortColumn = click->iSubItem;
    SendMessage(List().Handle(), WM_SETREDRAW, 0, 0);
    // Each click turns the direction, also when it lands on another column: after an ascending
    // sort by one column, a click on the next sorts that one descending.
    w.ascending = !w.ascending;
    Sort();
    MarkOpenPositionSortColumn();
    SendMessage(List().Handle(), WM_SETREDRAW, 1, 0);
  }
  return 0;
}

void HandleCommand(Hwnd dialog, int id, int code) {
  switch (id) {
    case IDCANCEL:
      if (IsWindowVisible(dialog)) ShowOrHide(dialog);
      return;
    case kOiAssetKind:
      if (code != CBN_SELCHANGE) return;
      // The underlyings go first: this puts their box back to "ALL", so the refill does not filter
      // by an underlying of the former kind.
      FillUnderlyings();
      RefillOpenInterestList();
      return;
    case kOiUnderlying:
    case kOiOptionType:
      if (code == CBN_SELCHANGE) RefillOpenInterestList();
      return;
    case kOiInstrument:
      if (code != CBN_SELCHANGE) return;
      // Back to "ALL" before the box may be disabled. A "CALL" left over with "FUTURE" would ask
      // for a contract that is both and empty the list.
      ComboBox(Item(kOiOptionType)).SetCurSel(0);
      EnableWindow(Item(kOiOptionType), BoxText(kOiInstrument) == "OPTION");
      RefillOpenInterestList();
      return;
    case kOiContract:
    case kOiQuantity:
      // The unit changes the figures and perhaps the order, but not which rows pass, so the list
      // is not refilled.
      RefreshVolumes();
      return;
    default:
      return;
  }
}

}  // namespace

OpenInterestWindowState& OpenInterestWindow() {
  // One state for the whole process, made at the first call; broadcasts and replies may use it
  // before the dialog exists.
  static OpenInterestWindowState state;
  return state;
}

Hwnd CreateOpenInterestWindow(Hwnd mainWindow) { return CreateDialog(OIDLG, mainWindow, OpenInterestDlgProc); }

bool MatchesOpenInterestFilter(int32_t row) {
  const OpenPositionRecord* r = RowAt(row);
  const ScripMasterRecord* s = r ? ScripOf(*r) : nullptr;
  // A row without a scrip in the master never matches, so it stays out of the list whatever the
  // boxes say. The boxes are read anew for each row.
  return s && OpenInterestScripPasses(CurrentFilter(), *s, ScripMaster());
}

int InsertOpenPositionRow(int32_t row) {
  if (OpenInterestWindow().window == 0) return 0;
  const ListView list = List();
  // Added at the end whatever the sort order; the caller sorts afterwards. The index is kept as
  // item data, so a row must not change its place in the vector while it is listed.
  list.InsertCallbackItem(list.ItemCount(), row, I_IMAGENONE);
  return 0;
}

int RedrawOpenPositionRow(int32_t row) {
  if (OpenInterestWindow().window == 0) return -1;
  const ListView list = List();
  // Sorting and filtering part the item position from the row index, so the item is searched by
  // its data. A row that the filter keeps out gives -1.
  const int at = list.FindItemByData(row);
  if (at < 0) return -1;
  list.RedrawItems(at, at);
  return 0;
}

bool ExpandOpenPositionData() {
  std::vector<OpenPositionRecord>& rows = Rows().rows;
  try {
    // Adds room, not rows. Growing may move the records, which ends pointers and references into
    // them; if it fails, the rows stay as they were.
    rows.reserve(rows.capacity() + kOiRowsPerGrowth);
    return true;
  } catch (const std::bad_alloc&) {
    MessageBox(0, "Open Position : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
    return false;
  }
}

void RefillOpenInterestList() {
  if (OpenInterestWindow().window == 0) return;
  const ListView list = List();
  // Redrawing is off while the items are replaced, so the list does not paint each step. It must
  // be turned on again at the end.
  SendMessage(list.Handle(), WM_SETREDRAW, 0, 0);
  list.DeleteAllItems();
  const auto count = static_cast<int32_t>(Rows().rows.size());
  for (int32_t row = 0; row < count; ++row)
    if (MatchesOpenInterestFilter(row)) InsertOpenPositionRow(row);
  Sort();
  SendMessage(list.Handle(), WM_SETREDRAW, 1, 0);
}

void RecomputeOpenInterestVolumes() {
  const std::span<TouchlineRecord> touchline = MarketDataTables().Touchline();
  for (OpenPositionRecord& row : Rows().rows) {
    const ScripMasterRecord* s = ScripOf(row);
    // The master index also selects the touchline record, so it has to be in range for both
    // tables. Otherwise the row keeps its former volumes.
    if (!s || static_cast<size_t>(row.masterIndex) >= touchline.size()) continue;
    const int32_t volume = touchline[static_cast<size_t>(row.masterIndex)].Volume;
    if (s->Segment == 'X') {
      row.volumeLots = volume;
      // A currency volume comes in contracts and is multiplied up to a quantity. It is widened
      // first, since 3,000,000 contracts of 1,000 already exceed 32 bits.
      row.volume = int64_t{volume} * s->LotMultiplier;
    } else if (s->MarketLot != 0) {
      // Here the volume comes as a quantity: 7,500 with a market lot of 75 is 100 contracts, and a
      // remainder is dropped. A market lot of 0 cannot divide, so the row is left unchanged.
      row.volumeLots = volume / s->MarketLot;
      row.volume = volume;
    }
  }
}

void ApplyOpenInterestDownloadPage(const uint8_t* page) {
  if (!page) return;
  OpenInterestWindowState& w = OpenInterestWindow();
  // The caller passes no length, so the page must have kOpenInterestPageSize readable bytes.
  const std::span<const uint8_t> bytes(page, kOpenInterestPageSize);
  w.forwardToMessageScreen(kOiDownloadPage, page, static_cast<int>(kOpenInterestPageSize));
  const int32_t count = OpenInterestPageCount(bytes);
  w.countDownloaded(count);
  WriteOpenInterestLogHeader(Rows());
  for (int32_t k = 0; k < count; ++k) {
    const int32_t index = ApplyOpenInterestEntry(Rows(), OpenInterestPageEntry(bytes, k), OpenInterestSource::kDownload);
    // A negative index means the entry gave no scrip to refresh.
    if (index >= 0) w.refreshScripDetails(index);
  }
}

void HandleOpenInterestQueryReply(WParam handedAs, const uint8_t* reply) {
  OpenInterestWindowState& w = OpenInterestWindow();
  if (handedAs != ipc::AM_REPLY_READY || !reply) {
    MessageBox(w.window, "Host Error - Open Interest Request Failed", "Error", MB_OK);
    if (w.window) ShowOrHide(w.window);
    // Both ways out of this function report the step done exactly once, so a failed request does
    // not leave the workspace waiting for it.
    w.workspaceStepDone();
    return;
  }
  w.forwardToMessageScreen(kOiQueryReply, reply, static_cast<int>(kOpenInterestReplySize));
  // Bytes 4 and 5 hold the status as a signed little-endian number. From 1 up it is an error whose
  // text stands in the 40 bytes from offset 10; 0 and below go straight to the end of the step.
  const auto status = static_cast<int16_t>(protocol::LoadLe16(reply + 4));
  if (status >= 1) {
    const std::string text(protocol::FixedText(reinterpret_cast<const char*>(reply + 10), 40));
    MessageBox(w.window, text, "Error", MB_OK);
    if (w.window) ShowOrHide(w.window);
    w.resetDownloaded();
  }
  w.workspaceStepDone();
}

void EndOpenInterestDownload() {
  // Orders the rows after the downloaded pages have changed their figures, then sets the arrow to
  // match.
  Sort();
  MarkOpenPositionSortColumn();
}

int CompareOpenPositionRows(LParam a, LParam b, LParam column) {
  // The list hands over the item data of the two items, which are row indexes and not positions on
  // the screen.
  const OpenPositionRecord* x = RowAt(static_cast<int32_t>(a));
  const OpenPositionRecord* y = RowAt(static_cast<int32_t>(b));
  if (!x || !y) return 0;
  int order = 0;
  // Compares instead of subtracting, so far-apart figures cannot overflow and fractions of the
  // value column still count.
  auto by = [&order](auto left, auto right) { order = left < right ? -1 : (right < left ? 1 : 0); };
  const bool contracts = ContractsShown();
  switch (column) {
    case 0: by(x->scripCode, y->scripCode); break;
    case 1: {
      const ScripMasterRecord* sx = ScripOf(*x);
      const ScripMasterRecord* sy = ScripOf(*y);
      // The master's ids are used when both rows have a scrip; otherwise both sides fall back to
      // the ids in the rows, so that one pair is compared from one source.
      const std::string left = sx && sy ? Trimmed(sx->ScripId, sizeof sx->ScripId) : Trimmed(x->scripId, 40);
      const std::string right = sx && sy ? Trimmed(sy->ScripId, sizeof sy->ScripId) : Trimmed(y->scripId, 40);
      const int c = std::strcoll(left.c_str(), right.c_str());
      order = c < 0 ? -1 : (c > 0 ? 1 : 0);
      break;
    }
    // Follows the unit on show. Lots and quantities can order differently, as contracts differ in
    // lot size.
    case 2: contracts ? by(x->openInterestLots, y->openInterestLots) : by(x->openInterest, y->openInterest); break;
    case 3: contracts ? by(x->changeLots, y->changeLots) : by(x->change, y->change); break;
    case 4: contracts ? by(x->volumeLots, y->volumeLots) : by(x->volume, y->volume); break;
    case 5: by(x->valueLakhs, y->valueLakhs); break;
    default: break;
  }
  // Turning the sign gives the descending order, and equal rows stay 0 in both directions.
  return OpenInterestWindow().ascending ? order : -order;
}

void MarkOpenPositionSortColumn() {
  const OpenInterestWindowState& w = OpenInterestWindow();
  if (w.window == 0) return;
  const ListView list = List();
  // The arrow of the former sort column has to go first, or two headings would show one.
  for (int c = 0; c < 6; ++c) list.SetSortArrow(c, 0);
  list.SetSortArrow(w.sortColumn, w.ascending ? 1 : -1);
}

std::string OpenInterestCellText(int32_t row, int column, bool contracts) {
  const OpenPositionRecord* r = RowAt(row);
  if (!r) return {};
  const ScripMasterRecord* s = ScripOf(*r);
  // In contracts a figure needs the contract's trading unit ("-" without one).
  auto figure = [&](int64_t quantity, int32_t lots) -> std::string {
    if (!contracts) return Number(quantity);
    // Quantities are shown even without a scrip; contracts then read "0", while a scrip with a
    // market lot of 0 reads "-" because no contract figure can be worked out. A currency contract
    // is not held to its market lot.
    if (!s) return "0";
    if (s->Segment != 'X' && s->MarketLot == 0) return "-";
    return Number(lots);
  };
  switch (column) {
    case 0: return Number(r->scripCode);
    case 1: return s ? Trimmed(s->ScripId, sizeof s->ScripId) : Trimmed(r->scripId, sizeof r->scripId);
    case 2: return figure(r->openInterest, r->openInterestLots);
    case 3: return figure(r->change, r->changeLots);
    case 4: return figure(r->volume, r->volumeLots);
    case 5: {
      char text[32];
      // Ten places with two decimals behind a blank: 12.5 becomes six blanks and "12.50". The
      // value does not depend on the chosen unit.
      std::snprintf(text, sizeof text, " %10.02f", r->valueLakhs);
      return text;
    }
    default: return {};
  }
}

intptr_t OpenInterestDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  OpenInterestWindowState& w = OpenInterestWindow();
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      return 1;
    case WM_NOTIFY:
      return HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam);
    case WM_COMMAND:
      HandleCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return 1;
    // The items ExtendSystemMenu added arrive here. Other system commands return 0, which leaves
    // moving, sizing and closing to the default handling.
    case WM_SYSCOMMAND:
      switch (static_cast<uint32_t>(wParam)) {
        case kOiAutosize:
          for (int c = 0; c < 6; ++c) List().SetColumnWidth(c, LVSCW_AUTOSIZE);
          return 1;
        case kOiHigh:
        case kOiMedium:
        case kOiLow:
          ChooseFrequency(dialog, static_cast<uint32_t>(wParam));
          return 1;
        default:
          return 0;
      }
    case WM_TIMER:
      // A hidden window skips the work.
      if (wParam == kOiRefreshTimer && IsWindowVisible(dialog)) RefreshVolumes();
      return 1;
    // A client area of 600 by 400 gives a list of 590 by 350.
    case WM_SIZE:
      // The list keeps its corner and takes the room below the boxes.
      SetWindowPos(List().Handle(), 0, 0, 0, LOWORD(static_cast<uint32_t>(lParam)) - 10,
                   HIWORD(static_cast<uint32_t>(lParam)) - 50, SWP_NOMOVE | SWP_NOZORDER);
      return 1;
    case kOiDownloadPage:
      ApplyOpenInterestDownloadPage(reinterpret_cast<const uint8_t*>(lParam));
      return 1;
    case kOiQueryReply:
      HandleOpenInterestQueryReply(wParam, reinterpret_cast<const uint8_t*>(lParam));
      return 1;
    // Closing takes the same toggle as the show and hide message, so the dialog is not destroyed
    // and goes on receiving pages and replies.
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE:
      ShowOrHide(dialog);
      return 1;
    case WM_DESTROY:
      KillTimer(dialog, kOiRefreshTimer);
      SaveWindowPosition("OIDLG", dialog);
      // With the handle at 0, the functions that insert, redraw, sort or refill return early
      // instead of using a dead window.
      if (w.window == dialog) w.window = 0;
      return 0;
    default:
      return 0;
  }
}

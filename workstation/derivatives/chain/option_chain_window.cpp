/*
 * Runs the derivative chain window, a dialog whose single state object holds the window handle,
 * the tables and the hooks it calls. Choosing a segment or asset reloads the lists, choosing an
 * expiry or strike builds the option rows, and the two list views then ask for their cell texts
 * through notifications. List items carry row numbers into the tables, so they must be made again
 * after a build. The Future, Call and Put radio buttons decide which contract the action buttons
 * use. Closing the window hides it and keeps its state.
 */
#include "workstation/derivatives/chain/option_chain_window.h"

#include <cstdio>
#include <new>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

// The expiry and strike boxes have no sort style, so their items stay in the order they are added,
// which the position arithmetic in the handlers depends on. The hidden Future, Call and Put
// buttons still have command handlers.
const DialogTemplate OPTIONCHAIN{
    "OPTIONCHAIN",
    "Derivative Chain",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 480, 300},
    DialogFont{"Arial", 8},
    {dlg::LText("Segment", -1, {4, 4, 40, 10}), dlg::ComboBox(kChainSegment, {4, 14, 60, 60}),
     dlg::LText("Underlying Asset", -1, {68, 4, 70, 10}),
     dlg::ComboBox(kChainAsset, {68, 14, 100, 140}, CBS_DROPDOWNLIST | WS_VSCROLL),
     dlg::LText("Expiry Dates", -1, {172, 4, 60, 10}),
     dlg::ComboBox(kChainExpiry, {172, 14, 70, 120}, CBS_DROPDOWNLIST | WS_VSCROLL),
     dlg::LText("Strike Price", -1, {246, 4, 60, 10}),
     dlg::ComboBox(kChainStrike, {246, 14, 60, 120}, CBS_DROPDOWNLIST | WS_VSCROLL),
     dlg::PushButton("&Refresh", kChainRefresh, {310, 13, 44, 14}),
     dlg::LText("Underlying Value", -1, {360, 4, 70, 10}),
     dlg::Control("", kChainUnderlying, WC_EDIT, ES_READONLY | ES_RIGHT | WS_BORDER, {360, 14, 70, 12}),
     dlg::LText("Future Chain:", -1, {4, 32, 60, 10}),
     dlg::ListView(kChainFutures, {4, 42, 472, 60}, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER),
     dlg::LText("Option Chain:", -1, {4, 106, 60, 10}),
     dlg::ListView(kChainOptions, {4, 116, 472, 150}, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER),
     dlg::GroupBox("F && O", -1, {4, 268, 150, 28}),
     dlg::RadioButton("Future", kChainFuture, {10, 280, 40, 10}, WS_GROUP),
     dlg::RadioButton("Call", kChainCall, {56, 280, 40, 10}), dlg::RadioButton("Put", kChainPut, {100, 280, 40, 10}),
     dlg::PushButton("&Market Picture", kChainMarketPicture, {160, 278, 60, 14}),
     dlg::PushButton("Order Entry", kChainOrderEntry, {224, 278, 60, 14}),
     dlg::PushButton("Option C&alculator", kChainCalculator, {288, 278, 70, 14}),
     dlg::Hidden(dlg::PushButton("&Future", kChainFutureOrder, {362, 278, 30, 14})),
     dlg::Hidden(dlg::PushButton("&Call", kChainCallOrder, {396, 278, 30, 14})),
     dlg::Hidden(dlg::PushButton("&Put", kChainPutOrder, {430, 278, 30, 14})),
     // Controls of the template the window never shows.
     dlg::Hidden(dlg::PushButton("Submi&t", 1970, {0, 0, 10, 10})), dlg::Hidden(dlg::PushButton("Close", 76, {0, 0, 10, 10})),
     dlg::Hidden(dlg::LText("Underlying Value", -1, {0, 0, 10, 10})), dlg::Hidden(dlg::EditText(1977, {0, 0, 10, 10})),
     dlg::Hidden(dlg::LText("LTP", -1, {0, 0, 10, 10})), dlg::Hidden(dlg::LText("Prem/DISC", -1, {0, 0, 10, 10})),
     dlg::Hidden(dlg::EditText(8079, {0, 0, 10, 10}))}};

namespace {

constexpr const char* kPositionName = "OPTIONCHAIN";
constexpr const char* kOldProc = "ChainOldProc";
// Item 0 of the expiry and strike boxes, which puts their other items one place after the matching
// list entry.
constexpr const char* kAll = "ALL";

OptionChainState& State() { return OptionChain(); }
Hwnd Window() { return State().window; }
Hwnd Item(int id) { return GetDlgItem(Window(), id); }
ListView Options() { return ListView(Item(kChainOptions)); }
ListView Futures() { return ListView(Item(kChainFutures)); }
ChainSources Sources() { return ChainSources{ScripMaster(), MarketDataTables().Touchline()}; }

// "Future", "Call" and "Put" are one group whose ids are not in one range.
void CheckKind(int kind) {
  for (int id : {kChainFuture, kChainCall, kChainPut}) CheckDlgButton(Window(), id, id == kind ? BST_CHECKED : BST_UNCHECKED);
}

void Alert(const char* text) { MessageBox(Window(), text, "Alert", MB_OK); }

int Segment() { return ComboBox(Item(kChainSegment)).CurSel() == 1 ? 1 : 0; }

// The item data, not the place in the box, is the asset's row that DerivativeAssetId takes; -1
// means nothing is chosen.
int32_t SelectedAssetRow() {
  const ComboBox box(Item(kChainAsset));
  const int at = box.CurSel();
  return at < 0 ? -1 : int32_t(box.ItemData(at));
}

void SetMiddleHeader(bool strike) {
  const ListView list = Options();
  list.SetColumnText(6, strike ? "Strike Price" : "Expiry Date");
  list.SetColumnWidth(6, 90);
}

void ShowUnderlying() {
  const ChainTables& t = State().tables;
  SetDlgItemText(Window(), kChainUnderlying, t.rows.empty() ? std::string() : ChainUnderlyingText(t.segment, t.underlyingPrice));
}

// Items hold only their row number, and the text is fetched on demand through LVN_GETDISPINFO. The
// old selection is cleared before the row from ChainSelectedRow is selected and the list scrolled.
void InsertChainRows() {
  const ChainTables& t = State().tables;
  const ListView list = Options();
  list.DeleteAllItems();
  for (size_t r = 0; r < t.rows.size(); ++r) list.InsertCallbackItem(int(r), LParam(r), I_IMAGENONE);
  list.Select(-1, false);
  const int32_t selected = ChainSelectedRow(t);
  if (selected >= 0) {
    list.Select(selected);
    list.SetFocusedItem(selected);
    list.EnsureVisible(ChainVisibleRow(t));
  }
}

void InsertFutureRows() {
  const ChainTables& t = State().tables;
  const ListView list = Futures();
  list.DeleteAllItems();
  for (size_t r = 0; r < t.futures.size(); ++r) list.InsertCallbackItem(int(r), LParam(r), I_IMAGENONE);
  if (!t.futures.empty()) {
    list.Select(-1, false);
    list.Select(0);
    list.SetFocusedItem(0);
  }
}

// `position` counts within ChainExpiryList, so callers take 1 off the box position, and -1 builds
// nothing. The build must come before ShowUnderlying, which shows the price it stored.
void BuildByExpiry(int position) {
  ChainTables& t = State().tables;
  if (position < 0 || size_t(position) >= t.ChainExpiryList.size()) return;
  SetMiddleHeader(true);
  BuildChainByExpiry(t, Sources(), t.ChainExpiryList[size_t(position)]);
  InsertChainRows();
  ShowUnderlying();
}

// The strike comes from the item's place in the list, never from its text:
// "72" stands for 72.00 and 72.50 alike, and long strikes do not fit a short read.
void BuildByStrike(int position) {
  ChainTables& t = State().tables;
  if (position < 0 || size_t(position) >= t.ChainStrikeList.size()) return;
  SetMiddleHeader(false);
  BuildChainByStrike(t, Sources(), t.ChainStrikeList[size_t(position)]);
  InsertChainRows();
  ShowUnderlying();
}

// Without options both boxes stay empty, so their position is -1 and the change handlers build
// nothing. Otherwise ALL shifts the entries by one: a selectedExpiry of 2 selects box item 3.
void FillChoiceBoxes() {
  const ChainTables& t = State().tables;
  const ComboBox expiries(Item(kChainExpiry)), strikes(Item(kChainStrike));
  expiries.Reset();
  strikes.Reset();
  if (t.noOptions) return;
  expiries.AddString(kAll);
  for (const std::string& e : t.ChainExpiryList) expiries.AddString(ChainExpiryText(t.segment, e));
  expiries.SetCurSel(1 + t.selectedExpiry);
  strikes.AddString(kAll);
  for (int32_t s : t.ChainStrikeList) strikes.AddString(ChainStrikeText(t.segment, s));
  strikes.SetCurSel(0);
}

// Reloads everything for the chosen asset: lists, choice boxes, option rows, then futures.
// `contractIndex` picks the expiry to open on; -1 opens on the first.
void Rebuild(int32_t contractIndex = -1) {
  OptionChainState& s = State();
  const int segment = Segment();
  const int32_t row = SelectedAssetRow();
  const int32_t assetId = DerivativeAssetId(segment, row);
  const ChainSources sources = Sources();
  FreeChainLists(s.tables);
  // LoadChainLists reports a failed reserve itself through allocationFailure. This catches memory
  // running out elsewhere in the load, such as while copying expiry texts, and leaves the same
  // empty state.
  try {
    if (segment == kChainCurrency)
      LoadCurrencyChain(s.tables, sources, assetId, contractIndex);
    else
      LoadDerivativeChain(s.tables, sources, assetId, contractIndex);
  } catch (const std::bad_alloc&) {
    FreeChainLists(s.tables);
    s.tables.noOptions = true;
    s.tables.allocationFailure = kChainRowsFailure;
  }
  if (!s.tables.allocationFailure.empty())
    MessageBox(Window(), std::string(s.tables.allocationFailure), "error", MB_OK);
  CheckKind(kChainCall);
  Options().DeleteAllItems();
  SetDlgItemText(Window(), kChainUnderlying, "");
  FillChoiceBoxes();
  if (!s.tables.noOptions) BuildByExpiry(s.tables.selectedExpiry);
  if (segment == kChainCurrency)
    LoadCurrencyFutures(s.tables, sources, assetId);
  else
    LoadDerivativeFutures(s.tables, sources, assetId);
  InsertFutureRows();
  // Remembered so that SegmentChanged and the asset box handler can tell a real change from a
  // repeated choice.
  s.builtAsset = row;
  s.builtSegment = segment;
}

// Chooses the first asset, or in the currency segment the first item whose text starts with
// USDINR, as rfind from position 0 tests only the start. An empty box gets no selection.
void FillAssets(int segment) {
  const ComboBox box(Item(kChainAsset));
  FillDerivativeAssetBox(box.Handle(), segment);
  int chosen = box.Count() > 0 ? 0 : -1;
  if (segment == 1)
    for (int i = 0; i < box.Count(); ++i)
      if (box.Text(i).rfind("USDINR", 0) == 0) {
        chosen = i;
        break;
      }
  box.SetCurSel(chosen);
}

// Lets the type-ahead see a message before the box does. A handled message stops here; a selection
// rebuilds the chain at once, and the message still goes on to the box's old procedure.
LResult ChainAssetComboProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  const auto old = reinterpret_cast<WndProc>(GetProp(box, kOldProc));
  const TypeAheadResult r = TypeAheadMessage(State().typeAhead, box, message, wParam);
  if (r == TypeAheadResult::kHandled) return 0;
  if (r == TypeAheadResult::kSelected) Rebuild();
  return old ? CallWindowProc(old, box, message, wParam, lParam) : DefWindowProc(box, message, wParam, lParam);
}

// The window handle must be stored first, because Item and the list helpers find the controls
// through it. No chain is loaded here; that waits until the window is shown or opened on a
// contract.
void InitDialog(Hwnd dialog) {
  OptionChainState& s = State();
  s.window = dialog;
  s.tables.underlyingKey = -1;
  const Hwnd assets = Item(kChainAsset);
  // The old procedure is kept as a window property, where ChainAssetComboProc finds it; until it
  // is set, messages fall to DefWindowProc.
  SetProp(assets, kOldProc, reinterpret_cast<uintptr_t>(SubclassWindow(assets, ChainAssetComboProc)));
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB;
  const ListView options = Options();
  options.SetExtendedStyle(extended, extended);
  // The headings must keep the order of OptionChainCellText: six call columns, the middle, six put
  // columns. The painter and the click handler rely on the same split.
  const char* headings[13] = {"Call OI", "LTP", "BQty", "BRate", "OQty", "ORate", "Strike Price",
                              "Put OI",  "LTP", "BQty", "BRate", "OQty", "ORate"};
  for (int c = 0; c < 13; ++c) options.InsertColumn(c, headings[c], c == 6 ? 90 : 65, c == 6 ? LVCFMT_CENTER : LVCFMT_RIGHT);
  FillAssets(0);
  const ListView futures = Futures();
  futures.SetExtendedStyle(extended, extended);
  const ListColumnSpec futureColumns[] = {{"Scrip ID", 110, true}, {"OI", 75, true},    {"LTP", 75, true},
                                          {"BQty", 75, true},      {"BRate", 75, true}, {"OQty", 75, true},
                                          {"ORate", 75, true},     {"Prem/Disc", 110, true}};
  futures.InsertColumns(futureColumns);
  try {
    // LoadChainFutures stops at this many rows, so the vector need not grow once this has worked.
    s.tables.futures.reserve(kMaxFutureChainRows);
  } catch (const std::bad_alloc&) {
    MessageBox(dialog, "GlobalAlloc for Future Chain Failed", "error", MB_OK);
  }
  RestoreWindowPosition(kPositionName, dialog);
  const ComboBox segment(Item(kChainSegment));
  segment.AddString("Derivative");
  segment.AddString("Currency");
  segment.SetCurSel(0);
}

// A toggle, so callers that only mean to close the window test its visibility first. Showing
// rebuilds the chain, which brings figures and moneyness up to date.
void ShowOrHide(Hwnd dialog) {
  OptionChainState& s = State();
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    if (s.hooks.checkToolbar.Available()) s.hooks.checkToolbar(false);
    return;
  }
  ShowWindow(dialog, SW_SHOW);
  BringWindowToTop(dialog);
  if (s.hooks.checkToolbar.Available()) s.hooks.checkToolbar(true);
  const bool barred = s.hooks.orderEntryBarred.Available() && s.hooks.orderEntryBarred();
  ShowWindow(Item(kChainOrderEntry), barred ? SW_HIDE : SW_SHOW);
  // These three buttons are hidden already, so barring orders has to disable them instead.
  for (int id : {kChainFutureOrder, kChainCallOrder, kChainPutOrder}) EnableWindow(Item(id), !barred);
  // The masters may have come after the window was made.
  if (ComboBox(Item(kChainAsset)).Count() == 0) FillAssets(Segment());
  Rebuild();
}

int SelectedRow(const ListView& list) { return list.SelectedCount() == 1 ? list.NextItem(-1, LVNI_SELECTED) : -1; }

bool Checked(int id) { return IsDlgButtonChecked(Window(), id) != 0; }

// The contract of the checked kind in the selected row; `refused` tells why there is none.
int32_t ChosenContract(bool futureRowText, const char*& refused) {
  const ChainTables& t = State().tables;
  refused = nullptr;
  if (Checked(kChainCall) || Checked(kChainPut)) {
    const int row = SelectedRow(Options());
    if (row < 0 || size_t(row) >= t.rows.size()) {
      refused = "Select a Row";
      return -1;
    }
    const bool call = Checked(kChainCall);
    const int32_t index = call ? t.rows[size_t(row)].call.index : t.rows[size_t(row)].put.index;
    if (index < 0) refused = call ? "No Call for This Scrip" : "No Put for This Scrip";
    return index;
  }
  if (Checked(kChainFuture)) {
    const int row = SelectedRow(Futures());
    if (row < 0 || size_t(row) >= t.futures.size()) {
      refused = futureRowText ? "Select a Future Row" : "Select a Row";
      return -1;
    }
    const int32_t index = t.futures[size_t(row)].index;
    if (index < 0) refused = "No Future for This Scrip";
    return index;
  }
  return -1;
}

void MarketPicture() {
  if (!Checked(kChainCall) && !Checked(kChainPut) && !Checked(kChainFuture)) {
    Alert("Please Select Call/Put");
    return;
  }
  const char* refused = nullptr;
  const int32_t index = ChosenContract(false, refused);
  if (refused) {
    Alert(refused);
    return;
  }
  if (State().hooks.requestMarketPicture.Available()) State().hooks.requestMarketPicture(index);
}

void OrderEntry() {
  if (!Checked(kChainCall) && !Checked(kChainPut) && !Checked(kChainFuture)) return;
  const char* refused = nullptr;
  const int32_t index = ChosenContract(true, refused);
  if (refused) {
    Alert(refused);
    return;
  }
  if (State().hooks.openOrderEntry.Available()) State().hooks.openOrderEntry(index);
}

// The radio button is set first because OrderEntry takes its contract from the checked kind.
void HiddenOrder(int kind) {
  CheckKind(kind);
  OrderEntry();
}

// Without Call or Put checked, the button just sends the show-or-hide message to the calculator.
// With one checked, the message goes only to a calculator that is not visible, and comes before
// the contract is loaded.
void Calculator() {
  const Hwnd calculator = OptionCalculator().window;
  if (!Checked(kChainCall) && !Checked(kChainPut)) {
    if (calculator != 0) SendMessage(calculator, ipc::AM_SHOW_HIDE, 0, 0);
    return;
  }
  const ChainTables& t = State().tables;
  const int row = SelectedRow(Options());
  if (row < 0 || size_t(row) >= t.rows.size()) return;
  const int32_t index = Checked(kChainCall) ? t.rows[size_t(row)].call.index : t.rows[size_t(row)].put.index;
  if (index < 0 || calculator == 0) return;
  if (!IsWindowVisible(calculator)) SendMessage(calculator, ipc::AM_SHOW_HIDE, 0, 1);
  LoadContractIntoOptionCalculator(index, 0);
}

// Unlike RefreshOptionChain this builds the option rows again, so moneyness and its colours follow
// the present price. A chosen expiry goes before a chosen strike, and the other box returns to
// ALL.
void Refresh() {
  const int expiry = ComboBox(Item(kChainExpiry)).CurSel(), strike = ComboBox(Item(kChainStrike)).CurSel();
  if (expiry <= 0 && strike <= 0) {
    Alert("Please Select a Valid Expiry Date/Strike Price");
    return;
  }
  if (expiry > 0) {
    ComboBox(Item(kChainStrike)).SetCurSel(0);
    BuildByExpiry(expiry - 1);
  } else {
    ComboBox(Item(kChainExpiry)).SetCurSel(0);
    BuildByStrike(strike - 1);
  }
}

// A chain needs one fixed expiry or strike, so ALL in both boxes cannot be built. Choosing ALL
// here while the strike is also ALL moves on to the first strike; Count() > 1 makes sure there is
// one beyond ALL.
void ExpiryChanged() {
  const ComboBox expiries(Item(kChainExpiry)), strikes(Item(kChainStrike));
  const int expiry = expiries.CurSel();
  if (expiry > 0) {
    strikes.SetCurSel(0);
    BuildByExpiry(expiry - 1);
  } else if (expiry == 0 && strikes.CurSel() <= 0 && strikes.Count() > 1) {
    strikes.SetCurSel(1);
    BuildByStrike(0);
  }
}

// Mirrors ExpiryChanged: choosing ALL with no expiry set builds the chain of the first expiry.
void StrikeChanged() {
  const ComboBox expiries(Item(kChainExpiry)), strikes(Item(kChainStrike));
  const int strike = strikes.CurSel();
  if (strike > 0) {
    expiries.SetCurSel(0);
    BuildByStrike(strike - 1);
  } else if (strike == 0 && expiries.CurSel() <= 0 && expiries.Count() > 1) {
    expiries.SetCurSel(1);
    BuildByExpiry(0);
  }
}

void SegmentChanged() {
  OptionChainState& s = State();
  const int segment = Segment();
  s.tables.segment = segment;
  FillAssets(segment);
  // Both values are compared because the same row number can mean a different asset in the other
  // segment.
  if (SelectedAssetRow() != s.builtAsset || segment != s.builtSegment) Rebuild();
}

void HandleCommand(Hwnd dialog, int id, int code) {
  switch (id) {
    case IDCANCEL:
      FocusWindowBehind(dialog);
      if (IsWindowVisible(dialog)) ShowOrHide(dialog);
      return;
    case kChainSegment:
      if (code == CBN_SELCHANGE) SegmentChanged();
      return;
    case kChainAsset:
      // The type-ahead may already have rebuilt for this asset, in which case the notification
      // needs no second load.
      if (code == CBN_SELCHANGE && SelectedAssetRow() != State().builtAsset) Rebuild();
      return;
    case kChainExpiry:
      if (code == CBN_SELCHANGE) ExpiryChanged();
      return;
    case kChainStrike:
      if (code == CBN_SELCHANGE) StrikeChanged();
      return;
    case kChainRefresh: Refresh(); return;
    case kChainMarketPicture: MarketPicture(); return;
    case kChainOrderEntry: OrderEntry(); return;
    case kChainCalculator: Calculator(); return;
    case kChainFutureOrder:
    case kChainCallOrder:
    case kChainPutOrder:
      HiddenOrder(id == kChainFutureOrder ? kChainFuture : id == kChainCallOrder ? kChainCall : kChainPut);
      return;
    default: return;
  }
}

ColorRef MoneynessColour(char moneyness) {
  if (moneyness == 'I') return RGB(196, 233, 190);
  if (moneyness == 'A') return RGB(198, 226, 255);
  return RGB(255, 255, 221);
}

// Custom draw comes in stages: the whole list, then an item, then a cell, and the finer stages
// arrive only when the answer to the coarser one asks for them. Colours are set at the cell stage,
// and CDRF_NEWFONT makes the list use them.
LResult PaintOptionCell(NmLvCustomDraw& draw) {
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
  if (draw.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
  const ChainTables& t = State().tables;
  const size_t row = size_t(draw.nmcd.lItemlParam);
  if (row >= t.rows.size()) return CDRF_DODEFAULT;
  const int column = draw.iSubItem;
  draw.clrText = RGB(0, 0, 0);
  draw.clrTextBk = column == 6  ? RGB(255, 255, 255)
                   : column < 6 ? MoneynessColour(t.rows[row].call.moneyness)
                                : MoneynessColour(t.rows[row].put.moneyness);
  return CDRF_NEWFONT;
}

// The clicked column chooses the kind: 0 to 5 the call, 7 to 12 the put, so column 9 checks Put.
// The middle column belongs to neither, so it keeps a Call or Put choice, and a single click there
// turns Future into Call.
void ClickOptions(const NmItemActivate& click, bool doubleClick) {
  OptionChainState& s = State();
  if (click.iItem >= 0) {
    s.lastRow = click.iItem;
    s.lastColumn = click.iSubItem;
  }
  const int column = s.lastColumn;
  if (column >= 0 && column <= 5)
    CheckKind(kChainCall);
  else if (column >= 7 && column <= 12)
    CheckKind(kChainPut);
  else if (column == 6 && !doubleClick && Checked(kChainFuture))
    CheckKind(kChainCall);
  InvalidateRect(Window(), nullptr, true);
  if (doubleClick) MarketPicture();
}

void ClickFutures(const NmItemActivate& click, bool doubleClick) {
  OptionChainState& s = State();
  if (click.iItem >= 0) {
    s.lastRow = click.iItem;
    s.lastColumn = click.iSubItem;
    CheckKind(kChainFuture);
  }
  if (doubleClick) {
    // The kind must be checked before MarketPicture, which reads it to find the contract.
    CheckKind(kChainFuture);
    MarketPicture();
  }
}

LResult HandleNotify(const NmHdr& header, LParam lParam) {
  const int id = int(header.idFrom);
  if (id != kChainOptions && id != kChainFutures) return 0;
  const ChainTables& t = State().tables;
  switch (header.code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return 0;
      const size_t row = size_t(info->item.lParam);
      std::string text;
      if (id == kChainOptions && row < t.rows.size())
        text = OptionChainCellText(t, t.rows[row], info->item.iSubItem);
      else if (id == kChainFutures && row < t.futures.size())
        text = FutureChainCellText(t, ScripMaster(), t.futures[row], info->item.iSubItem);
      // snprintf cuts a long text to the list's buffer and still ends it with a zero. A row number
      // outside the tables gives an empty cell.
      std::snprintf(info->item.pszText, size_t(info->item.cchTextMax), "%s", text.c_str());
      return 0;
    }
    case NM_CUSTOMDRAW:
      if (id == kChainOptions) return PaintOptionCell(*reinterpret_cast<NmLvCustomDraw*>(lParam));
      return CDRF_DODEFAULT;
    case NM_CLICK:
    case NM_DBLCLK: {
      const auto& click = *reinterpret_cast<const NmItemActivate*>(lParam);
      if (id == kChainOptions)
        ClickOptions(click, header.code == NM_DBLCLK);
      else
        ClickFutures(click, header.code == NM_DBLCLK);
      return 0;
    }
    default: return 0;
  }
}

// `index` is a scrip master index, and an invalid one only brings the window up. Otherwise the
// asset box is searched by asset id; when nothing matches, the choice made by FillAssets stands.
void OpenOnContract(int segment, int32_t index) {
  OptionChainState& s = State();
  ShowWindow(Window(), SW_SHOW);
  BringWindowToTop(Window());
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || size_t(index) >= master.size()) return;
  const int32_t assetId = int32_t(master[size_t(index)].UnderlyingCode);
  ComboBox(Item(kChainSegment)).SetCurSel(segment);
  FillAssets(segment);
  const ComboBox box(Item(kChainAsset));
  for (int i = 0; i < box.Count(); ++i)
    if (DerivativeAssetId(segment, int32_t(box.ItemData(i))) == assetId) {
      box.SetCurSel(i);
      break;
    }
  // Done even when the asset is already on show, because the contract may belong to another
  // expiry.
  Rebuild(index);
  (void)s;
}

// Updates one contract's row in place and redraws only that list item. A contract that is not in
// the present tables changes nothing.
void RefreshContractRow(int32_t index) {
  OptionChainState& s = State();
  ChainTables& t = s.tables;
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || size_t(index) >= master.size()) return;
  const ScripMasterRecord& r = master[size_t(index)];
  // In segment 'X' the letter for call, put or future is taken from ContractClass; elsewhere
  // Segment itself carries it.
  const char kind = r.Segment == 'X' ? r.ContractClass : r.Segment;
  const ChainSources sources = Sources();
  if (kind == 'C' || kind == 'P') {
    for (size_t row = 0; row < t.rows.size(); ++row) {
      ChainRow& c = t.rows[row];
      if ((kind == 'C' ? c.call.index : c.put.index) != index) continue;
      if (kind == 'C')
        FillChainCallHalf(c, sources, index);
      else
        FillChainPutHalf(c, sources, index);
      const int at = Options().FindItemByData(LParam(row));
      if (at >= 0) Options().RedrawItems(at, at);
      return;
    }
  } else if (kind == 'F') {
    for (size_t row = 0; row < t.futures.size(); ++row) {
      if (t.futures[row].index != index) continue;
      // No price is passed, so the underlying is looked up anew for this row's premium.
      FillFutureChainRow(t.futures[row], sources, t.segment, index);
      const int at = Futures().FindItemByData(LParam(row));
      if (at >= 0) Futures().RedrawItems(at, at);
      return;
    }
  }
}

}  // namespace

// A function static is made on first use and lasts until the program ends, so the tables outlive
// the window.
OptionChainState& OptionChain() {
  static OptionChainState state;
  return state;
}

Hwnd CreateOptionChainWindow(Hwnd mainWindow) { return CreateDialog(OPTIONCHAIN, mainWindow, OptionChainDlgProc); }

intptr_t OptionChainDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return 1;
    case ipc::AM_SHOW_HIDE: ShowOrHide(dialog); return 1;
    case WM_CLOSE:
      // ShowOrHide is a toggle, so without this test a close sent to a hidden window would show
      // it.
      if (IsWindowVisible(dialog)) ShowOrHide(dialog);
      return 1;
    case kChainOpenMessage: OpenOnContract(int(wParam), int32_t(lParam)); return 1;
    case kChainRowMessage: RefreshContractRow(int32_t(lParam)); return 1;
    case WM_COMMAND: HandleCommand(dialog, int(wParam & 0xFFFF), int((wParam >> 16) & 0xFFFF)); return 1;
    case WM_NOTIFY: {
      const LResult result = HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam);
      // A dialog procedure's return value only tells that the message was handled; the real
      // answer, such as the custom draw flags, goes through DWLP_MSGRESULT.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, result);
      return 1;
    }
    case WM_DESTROY:
      // The position is saved while the window still exists. Clearing the handle afterwards makes
      // later refreshes leave early.
      SaveWindowPosition(kPositionName, dialog);
      State().window = 0;
      return 0;
    default: return 0;
  }
}

// Copies new touchline figures into the rows by their stored indices and redraws the lists; no row
// is added, removed or classed again. The price of 0 passed below asks for a fresh lookup of the
// underlying.
void RefreshOptionChain() {
  OptionChainState& s = State();
  if (s.window == 0) return;
  RefreshChainRows(s.tables, Sources());
  if (!s.tables.noOptions && Options().ItemCount() > 0) Options().RedrawItems(0, Options().ItemCount() - 1);
  if (Futures().ItemCount() > 0) Futures().RedrawItems(0, Futures().ItemCount() - 1);
  ShowChainUnderlyingPrice(s.tables.underlyingKey, 0);
  UpdateWindow(s.window);
}

// In a derivative chain both the underlying itself and a contract on it match; in a currency chain
// a segment 'X' contract with the same underlying code does. underlyingKey is -1 before the first
// load, so nothing matches then.
bool ChainShowsUnderlying(int32_t index) {
  const OptionChainState& s = State();
  const auto& master = ScripMaster().scripMaster;
  if (s.window == 0 || index < 0 || size_t(index) >= master.size() || s.tables.underlyingKey < 0) return false;
  const ScripMasterRecord& r = master[size_t(index)];
  if (s.tables.segment == kChainCurrency) return r.Segment == 'X' && int32_t(r.UnderlyingCode) == s.tables.underlyingKey;
  return int32_t(r.UnderlyingScripCode) == s.tables.underlyingKey || int32_t(r.ScripCode) == s.tables.underlyingKey;
}

// A `price` of 0 means look it up, and such a call is carried out even for the last key. A repeat
// of the last key and price is skipped. When no price is found the field keeps what it shows.
void ShowChainUnderlyingPrice(int32_t key, int32_t price) {
  static int32_t lastKey = 0, lastPrice = 0;
  OptionChainState& s = State();
  if (key == lastKey && price == lastPrice && price != 0) return;
  const int32_t found = price != 0 ? price : ChainUnderlyingPrice(Sources(), s.tables.segment, key);
  lastKey = key;
  lastPrice = found;
  if (found == 0 || s.window == 0) return;
  s.tables.underlyingPrice = found;
  SetDlgItemText(s.window, kChainUnderlying, ChainUnderlyingText(s.tables.segment, found));
}

// -1 stands alike for no window, no kind checked, no single row selected and an unlisted contract,
// and no message is shown.
int32_t ChainSelectedScrip() {
  if (Window() == 0) return -1;
  const char* refused = nullptr;
  const int32_t index = ChosenContract(true, refused);
  return refused ? -1 : index;
}

/*
 * Runs the scrip help dialog, whose state sits in one ScripHelpState reached through ScripHelp().
 * A choice or typed character in a list ends in ShowScripInHelp(), which moves the three scrip
 * lists and refills the fields; SelectScripInHelp() moves the ISIN list separately. Showing the
 * window can mark a VaR download as started, and the reply, page and end messages carry it on
 * through the shared download state until the current scrip is shown again. WM_INITDIALOG must run
 * before the controls can be filled, and WM_DESTROY undoes its subclassing and clears the window
 * handle.
 */
#include "workstation/marketinfo/scriphelp/scrip_help_window.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/scrip_help.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/broadcast/margin_display.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/corporate_actions.h"
#include "workstation/marketinfo/scriphelp/corporate_action_text.h"
#include "workstation/marketinfo/scriphelp/scrip_help_fields.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kHelpPositionName = "ScripHelp";
// These three lists hold every scrip at the position equal to its scrip master index, so one
// position can be set in all of them. The ISIN list skips scrips without an ISIN and is therefore
// kept out.
constexpr int kScripLists[] = {kHelpScripIdList, kHelpScripCodeList, kHelpScripNameList};

// Created at the first use. ResetScripHelp() replaces the object, so a reference obtained earlier
// from ScripHelp() must not be used after it.
std::unique_ptr<ScripHelpState>& HelpStatePointer() {
  static auto state = std::make_unique<ScripHelpState>();
  return state;
}

// The showBox hook, when set, takes the place of the real message box and supplies its result.
int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  const ScripHelpHooks& h = ScripHelp().hooks;
  if (h.showBox) return h.showBox(owner, text, caption, type);
  return MessageBox(owner, text, caption, type);
}

// Any id other than the three scrip lists counts as the ISIN list, so callers should pass only the
// id of one of the four lists.
HelpList ListOf(int id) {
  switch (id) {
    case kHelpScripIdList: return HelpList::kScripId;
    case kHelpScripCodeList: return HelpList::kScripCode;
    case kHelpScripNameList: return HelpList::kScripName;
    default: return HelpList::kIsin;
  }
}

// Does nothing while there is no window, so the fill functions may be called before the dialog
// exists or after it is destroyed.
void SetText(int id, const std::string& text) {
  if (ScripHelp().window) SetDlgItemText(ScripHelp().window, id, text);
}

// Called at each of the three ends of a VaR download: a failed reply, a complete end and a count
// mismatch. An accepted reply and a page do not call it, because the download is still running
// then.
void StepDone() { HostLink().workspaceLoadAck.Set(); }

// The two margin boxes of `window` (the order entry's or this one's) from the
// scrip's rates: an equity's own, a contract's from its search row.
void ShowMargins(int32_t index, char target) {
  const ScripMasterState& master = ScripMaster();
  if (!IsScripMasterIndex(index)) return;
  const ScripMasterRecord& r = master.scripMaster[static_cast<size_t>(index)];
  if (r.Segment == 'E') {
    ShowScripMarginPercent(index, target);
    return;
  }
  // A contract without a search row writes nothing, so callers blank the margin boxes beforehand
  // to keep the previous scrip's rates from staying on screen.
  const int32_t row = FindUnderlyingIndex(master, r.UnderlyingCode);
  if (row >= 0 && static_cast<size_t>(row) < master.dervScripSearch.size()) ShowDerivativeMarginPercent(row, target);
}

// Refills the shared corporate action rows from one of two sources, chosen by the master's flag.
// The rows are refilled even without a window; only the redraw needs one.
void FillCorporateActions(int32_t index) {
  if (ScripMaster().corpActFlag == '1')
    FillCorporateActionTable(index);
  else
    ParseCorporateActionText(index);
  const Hwnd w = ScripHelp().window;
  if (!w) return;
  // The list stores no text of its own and asks for each cell when it paints, so new rows appear
  // only after a redraw. The last index is inclusive, hence the -1.
  ListView(GetDlgItem(w, kHelpCorporateActionList)).RedrawItems(0, static_cast<int>(kCorporateActionRows) - 1);
  InvalidateRect(GetDlgItem(w, kHelpCorporateActionList), nullptr, true);
}

// With `withWeek52AndMargins` false, as during dialog setup, the 52-week boxes are emptied and the
// special margin boxes are left untouched. The VaR boxes are filled either way.
void FillFields(int32_t index, bool withWeek52AndMargins) {
  ScripHelpState& s = ScripHelp();
  const ScripHelpHooks& h = s.hooks;
  // An absent hook counts as 52-week data not loaded.
  const bool week52 = withWeek52AndMargins && h.week52Loaded.Available() && h.week52Loaded();
  const ScripHelpFields f = BuildScripHelpFields(ScripMaster(), MarketDataTables().Touchline(), index, week52);
  SetText(kHelpWeek52HighBox, f.week52High);
  SetText(kHelpWeek52LowBox, f.week52Low);
  SetText(kHelpSettlementBox, f.settlement);
  if (withWeek52AndMargins) {
    SetText(kHelpMarginBuyBox, f.specialMarginBuy);
    SetText(kHelpMarginSellBox, f.specialMarginSell);
  }
  SetText(kHelpGroupBox, f.group);
  SetText(kHelpStatusField, f.status);
  SetText(kHelpFaceValueLabel, f.equity ? "Face Value" : "Open Interest");
  SetText(kHelpFaceValueBox, f.faceValueOrOi);
  SetText(kHelpLotEquityBox, f.lotEquity);
  SetText(kHelpTickEquityBox, f.tickEquity);
  SetText(kHelpLotDerivativeBox, f.lotDerivative);
  SetText(kHelpTickDerivativeBox, f.tickDerivative);
  FillCorporateActions(index);
  // Both boxes are blanked before ShowMargins(), which may return without writing to them.
  SetText(kHelpVarBox, " ");
  SetText(kHelpElmBox, " ");
  ShowMargins(index, 'S');
}

void SelectInScripLists(int position) {
  const Hwnd w = ScripHelp().window;
  if (!w) return;
  for (const int id : kScripLists) ComboBox(GetDlgItem(w, id)).SetCurSel(position);
}

// ShowScripInHelp() leaves the ISIN list alone, so the second call moves it. Choices made in the
// ISIN list itself skip this function and call ShowScripInHelp() directly.
void ShowAndSelect(int32_t index) {
  ShowScripInHelp(index);
  SelectScripInHelp(index);
}

// The scrip of the code list's selection again in every list and field.
void ReshowCurrent() {
  ScripHelpState& s = ScripHelp();
  if (!s.window) return;
  const ComboBox codes(GetDlgItem(s.window, kHelpScripCodeList));
  const int position = codes.CurSel();
  if (position < 0) return;
  SelectInScripLists(position);
  // Records the position as already applied, so that the choice state agrees with what the lists
  // now show.
  s.choice.lastApplied = position;
  s.current = static_cast<int32_t>(codes.ItemData(position));
  ShowAndSelect(s.current);
}

// Sets the download state and the status text only. Without a login it reports that and returns,
// and Toggle() still shows the window.
void PrepareVarDownload() {
  ScripHelpState& s = ScripHelp();
  if (!(s.hooks.loggedOn.Available() && s.hooks.loggedOn())) {
    Box(HostLink().mainWindow, "VAR Rate not yet downloaded,please Login to view VAR Rate!", "ERROR", MB_OK);
    return;
  }
  // A download already started, with its margins not yet received, is left running: hiding and
  // showing the window again must not reset its received count to 0.
  if (s.download.state == 0 || Broadcast().marginsReceived) {
    s.download.received = 0;
    Broadcast().marginsReceived = false;
    s.download.state = 1;
    SetText(kHelpStatusBox, "Downloading VAR Rates, Please wait...");
  }
}

// Serves both AM_SHOW_WINDOW and WM_CLOSE, and the current visibility alone decides the direction.
// A WM_CLOSE sent to a hidden window would therefore show it, which is why the IDCANCEL case
// checks visibility first.
void Toggle(Hwnd w) {
  ScripHelpState& s = ScripHelp();
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    s.visible = false;
    CheckToolbarButton(kHelpToolbarButton, false);
  } else {
    PrepareVarDownload();
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    s.visible = true;
    SetFocus(w);
    CheckToolbarButton(kHelpToolbarButton, true);
  }
  EnableToolbarButton(kHelpToolbarButton, true);
}

void ChooseInScripList(Hwnd w, int id, uint32_t code) {
  ScripHelpState& s = ScripHelp();
  const ComboBox list(GetDlgItem(w, id));
  // The notification code, the selection and whether the list is dropped down decide together
  // whether this choice is applied now; `s.choice` carries what earlier notifications left.
  const ScripListStep step = ChooseScripListPosition(s.choice, code, list.CurSel(), list.IsDropped());
  if (!step.apply) return;
  SelectInScripLists(step.position);
  const auto data = static_cast<int32_t>(list.ItemData(step.position));
  // The item data was stored when the dialog was set up, so it is checked against the master in
  // use now.
  if (!IsScripMasterIndex(data)) return;
  s.current = data;
  ShowAndSelect(data);
}

void ChooseIsin(Hwnd w) {
  ScripHelpState& s = ScripHelp();
  const int k = ComboBox(GetDlgItem(w, kHelpIsinList)).CurSel();
  // A position in this list is not a master index; it has to go through isinIndex. For {2, 5, 9},
  // position 1 means scrip 5.
  if (k < 0 || static_cast<size_t>(k) >= s.isinIndex.size()) return;
  s.current = s.isinIndex[static_cast<size_t>(k)];
  ShowScripInHelp(s.current);
}

void OpenResearchPage() {
  ScripHelpState& s = ScripHelp();
  // Without a valid current scrip or an openReportPage hook the button does nothing.
  if (!IsScripMasterIndex(s.current) || !s.hooks.openReportPage.Available()) return;
  s.hooks.openReportPage(ScripHelpResearchPath(HostLink().memberId, HostLink().traderId));
}

// ---- The VaR download ----

void HelpReply(Hwnd w, WParam wParam, LParam lParam) {
  ScripHelpState& s = ScripHelp();
  // Either the failure code in wParam or an absent reply makes the request a failure, and then the
  // reply bytes are not read.
  bool failed = wParam == ipc::AM_REQUEST_FAILED || lParam == 0;
  if (!failed) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
    ForwardReplyToMessageScreen(kScripHelpReplyMessage, bytes, sizeof(protocol::ScripHelpReply));
    const size_t length = std::min(HostLink().CurrentReplyLength, ipc::kMaxReplyLength);
    constexpr size_t kStatusAt = offsetof(protocol::ScripHelpReply, status);
    // The status is two little-endian bytes, so the reply must reach at least two bytes past its
    // offset. A shorter reply counts as failed, as does any status other than 0.
    failed = length < kStatusAt + 2 || protocol::LoadLe16(bytes + kStatusAt) != 0;
    // An accepted reply leaves the download state as it is; the pages and the end message carry on
    // from here.
    if (!failed) return;
  }
  Box(w, "Can not download VAR Rate!", "ERROR", MB_OK);
  // State 0 lets the next showing of the window start a download again.
  s.download.state = 0;
  ReshowCurrent();
  StepDone();
}

void Page(LParam lParam) {
  if (lParam == 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  ForwardReplyToMessageScreen(kScripHelpPageMessage, bytes, sizeof(protocol::ScripHelpDownloadRecord));
  // The page goes to the master and the shared download state. No box is refreshed from here;
  // End() shows the current scrip again once the download is complete.
  ApplyVarRatePage(ScripMaster(), ScripHelp().download, bytes, sizeof(protocol::ScripHelpDownloadRecord));
}

// The order entry shows rates from the same master, so its two margin boxes are refilled after a
// download. Without the hook or an open order entry there is nothing to do.
void RefillOrderEntryMargins() {
  const ScripHelpHooks& h = ScripHelp().hooks;
  const Hwnd entry = h.openOrderEntry.Available() ? h.openOrderEntry() : 0;
  if (!entry) return;
  // Blanked first because ShowMargins() writes nothing for an invalid index or a contract without
  // a search row.
  SetDlgItemText(entry, kOrderEntryFirstMarginControl, " ");
  SetDlgItemText(entry, kOrderEntrySecondMarginControl, " ");
  if (h.orderEntryScrip.Available()) ShowMargins(h.orderEntryScrip(), 'O');
}

void End(Hwnd w, LParam lParam) {
  if (lParam == 0) return;
  ScripHelpState& s = ScripHelp();
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  ForwardReplyToMessageScreen(kScripHelpEndMessage, bytes, sizeof(protocol::ScripHelpEnd));
  // The end message decides whether the download counts as complete. If so, this window is
  // refreshed first, then the order entry, and StepDone() comes last, when both show the new
  // rates.
  if (VarDownloadComplete(s.download, bytes, sizeof(protocol::ScripHelpEnd))) {
    ReshowCurrent();
    RefillOrderEntryMargins();
    StepDone();
    return;
  }
  Box(w, "Mismatch in downloaded and received number of records in VAR Rate Download,", "ERROR", MB_OK);
  // After a mismatch the state returns to 0, so the next showing of the window starts over instead
  // of waiting for this download.
  s.download.state = 0;
  SetText(kHelpStatusBox, " ");
  StepDone();
}

// ---- Drawing ----

void DrawIsinItem(const DrawItemStruct& item) {
  // The item data is a scrip master index, stored by InitHelpDialog(); an index no longer in the
  // master draws nothing.
  const auto index = static_cast<int32_t>(item.itemData);
  if (!item.hDC || !IsScripMasterIndex(index)) return;
  const ScripMasterRecord& r = ScripMaster().scripMaster[static_cast<size_t>(index)];
  std::string text(r.Isin, strnlen(r.Isin, sizeof r.Isin));
  PadString(text, ' ', 20);
  Rect rc = item.rcItem;
  // Text in TRANSPARENT mode does not erase what lies beneath it, so the white fill has to come
  // before the text.
  FillRect(item.hDC, &rc, GetStockObject(WHITE_BRUSH));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, RGB(0, 0, 0));
  rc.left += 2;
  DrawText(item.hDC, text, &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void DrawListItem(const DrawItemStruct& item) {
  // An itemID of -1 means that the list has no item to draw, so only the focus is painted and the
  // item data is not used.
  if (item.itemID == 0xFFFFFFFFu) {
    DrawFocusInColour(item, 0, RGB(255, 255, 255));
    return;
  }
  // The action is a set of flags and several may arrive together. The order matters: content
  // first, then the selection colour, then the focus, each over the last.
  if (item.itemAction & ODA_DRAWENTIRE) {
    switch (item.CtlID) {
      case kHelpScripIdList: DrawScripIdItem(item); break;
      case kHelpScripCodeList: DrawScripCodeItem(item); break;
      case kHelpScripNameList: DrawScripFullNameItem(item); break;
      case kHelpIsinList: DrawIsinItem(item); break;
      default: break;
    }
  }
  if (item.itemAction & ODA_SELECT) DrawSelectionInColour(item, 0, RGB(0, 0, 255));
  if (item.itemAction & ODA_FOCUS) DrawFocusInColour(item, 0, RGB(255, 255, 255));
}

// The case numbers must follow the column order in SetUpCorporateActionList(). The result is a
// view, not a copy, so it has to be used before the rows are refilled; a row or column out of
// range gives empty text.
std::string_view CorporateActionCell(size_t row, int column) {
  if (row >= kCorporateActionRows) return {};
  const CorporateActionRow& r = CorporateActionRows()[row];
  auto text = [](const auto& field) { return std::string_view(field, strnlen(field, sizeof field)); };
  switch (column) {
    case 0: return text(r.purpose);
    case 1: return text(r.exDate);
    case 2: return text(r.bookClosureStart);
    case 3: return text(r.bookClosureEnd);
    case 4: return text(r.recordDate);
    case 5: return text(r.noDeliveryStart);
    case 6: return text(r.noDeliveryEnd);
    default: return {};
  }
}

void SetUpCorporateActionList(Hwnd w) {
  const ListView list(GetDlgItem(w, kHelpCorporateActionList));
  // The same flags serve as mask and value, so these styles are switched on and other extended
  // styles keep their setting.
  list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB,
                        LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  static constexpr ListColumnSpec kColumns[] = {{"Purpose", 130, false},      {"Ex-Date", 100, false},
                                                {"BC Start Date", 100, false}, {"BC End Date", 100, false},
                                                {"Record Date", 100, false},   {"ND Start Date", 100, false},
                                                {"ND End Date", 100, false}};
  list.InsertColumns(kColumns);
  // A fixed number of callback rows is inserted once. Choosing another scrip changes the text
  // behind them and never the row count, so unused rows stay in the list as empty lines.
  for (size_t i = 0; i < kCorporateActionRows; ++i)
    list.InsertCallbackItem(static_cast<int>(i), static_cast<LParam>(i));
}

void InitHelpDialog(Hwnd w) {
  ScripHelpState& s = ScripHelp();
  // Must come first: SetText(), SelectInScripLists() and SelectScripInHelp() all return without
  // effect while the handle is 0.
  s.window = w;
  for (const int id : {kHelpScripIdList, kHelpScripCodeList, kHelpScripNameList, kHelpIsinList}) {
    const Hwnd list = GetDlgItem(w, id);
    // Keeps each list's previous window procedure, which receives the messages the type-ahead does
    // not handle and is put back at WM_DESTROY.
    if (list) s.listProcs.emplace_back(list, SubclassWindow(list, ScripHelpComboTypeAheadProc));
  }
  SetUpCorporateActionList(w);
  const ScripMasterState& master = ScripMaster();
  // Must be built before the ISIN list is filled and before SelectScripInHelp(0), since both read
  // it.
  s.isinIndex = BuildIsinIndex(master);
  const auto count = static_cast<int32_t>(master.scripMaster.size());
  for (const int id : kScripLists) {
    const ComboBox list(GetDlgItem(w, id));
    // Adding 0, 1, 2 and so on makes position and master index equal, which SelectInScripLists()
    // depends on. The template gives these lists no CBS_SORT; a sorted list would break that rule.
    for (int32_t i = 0; i < count; ++i) list.AddData(static_cast<uintptr_t>(i));
  }
  const ComboBox isins(GetDlgItem(w, kHelpIsinList));
  for (const int32_t i : s.isinIndex) isins.AddData(static_cast<uintptr_t>(i));
  SelectInScripLists(0);
  s.current = 0;
  s.choice.lastApplied = 0;
  SelectScripInHelp(0);
  const ScripHelpGeneralInfo info = BuildScripHelpGeneralInfo(master);
  SetText(kHelpScripCountBox, info.scripCount);
  SetText(kHelpVersionBox, info.versionRelease);
  SetText(kHelpUpdationBox, info.lastUpdation);
  // An empty master has no scrip 0 to show, so the fields then stay as the template made them.
  if (count > 0) FillFields(0, false);
  RestoreWindowPosition(kHelpPositionName, w);
}

// Null for a list that is not subclassed; ScripHelpComboTypeAheadProc() then answers 0 instead of
// calling on.
WndProc HelpBaseProc(Hwnd list) {
  for (const auto& [hwnd, proc] : ScripHelp().listProcs)
    if (hwnd == list) return proc;
  return nullptr;
}

void TypeAheadInHelpList(Hwnd list, char typed) {
  ScripHelpState& s = ScripHelp();
  const Hwnd w = GetParent(list);
  const HelpList which = ListOf(GetDlgCtrlID(list));
  // Read at every character, so a change of the check box takes effect with the next one typed.
  const bool fiveLakh = IsDlgButtonChecked(w, kHelpFiveLakhBox) == BST_CHECKED;
  const HelpTypeAheadStep step = ScripHelpTypeAheadChar(s.typeAhead, which, typed, fiveLakh, ScripMaster(), s.isinIndex);
  const HelpListRule rule = HelpListRuleOf(which);
  // The timer belongs to the list and has no callback, so its WM_TIMER arrives in
  // ScripHelpComboTypeAheadProc(), which empties the prefix.
  if (step.startTimer) SetTimer(list, rule.timer, rule.periodMs, nullptr);
  if (step.scrip < 0) return;
  const ComboBox box(list);
  if (box.SetCurSel(step.position) < 0) return;  // no such item: nothing changes
  s.current = step.scrip;
  switch (which) {
    case HelpList::kScripId: ShowAndSelect(step.scrip); break;
    case HelpList::kScripCode:
      ShowAndSelect(step.scrip);
      ComboBox(GetDlgItem(w, kHelpScripIdList)).SetCurSel(step.position);
      break;
    case HelpList::kScripName: ShowAndSelect(step.scrip); break;
    // The ISIN list already stands at step.position, so only the other three lists and the fields
    // need to follow.
    case HelpList::kIsin: ShowScripInHelp(step.scrip); break;
  }
}

}  // namespace

// The four combo boxes are owner drawn: their items carry a scrip master index and DrawListItem()
// paints the text. The "Face Value" label has an id of its own because FillFields() rewrites it
// for contracts, while the other labels and group boxes use -1.
const DialogTemplate SCRIPHELP{
    "SCRIPHELP",
    "Scrip Help",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 470, 290},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::LText("Scrip Id", -1, {6, 6, 40, 10}),
        dlg::ComboBox(kHelpScripIdList, {48, 4, 90, 120}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP),
        dlg::LText("Scrip Code", -1, {146, 6, 40, 10}),
        dlg::ComboBox(kHelpScripCodeList, {188, 4, 60, 120}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP),
        dlg::CheckBox("5L", kHelpFiveLakhBox, {252, 5, 24, 10}, BS_AUTOCHECKBOX | WS_TABSTOP),
        dlg::LText("ISIN", -1, {282, 6, 20, 10}),
        dlg::ComboBox(kHelpIsinList, {304, 4, 100, 120}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP),
        dlg::PushButton("&i", kHelpResearchButton, {410, 4, 20, 14}),
        dlg::LText("Scrip Name", -1, {6, 22, 40, 10}),
        dlg::ComboBox(kHelpScripNameList, {48, 20, 240, 120}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP),
        dlg::GroupBox("General Information", -1, {4, 36, 462, 30}),
        dlg::LText("No of Scrips", -1, {10, 48, 44, 10}),
        dlg::EditText(kHelpScripCountBox, {56, 46, 50, 12}, ES_READONLY),
        dlg::LText("Ver/Rel", -1, {112, 48, 30, 10}),
        dlg::EditText(kHelpVersionBox, {144, 46, 40, 12}, ES_READONLY),
        dlg::LText("Last Updation Date", -1, {190, 48, 66, 10}),
        dlg::EditText(kHelpUpdationBox, {258, 46, 200, 12}, ES_READONLY),
        dlg::GroupBox("Scrip Information", -1, {4, 68, 462, 92}),
        dlg::LText("52 Weeks \nHigh Price", -1, {10, 78, 44, 18}),
        dlg::EditText(kHelpWeek52HighBox, {56, 80, 120, 12}, ES_READONLY),
        dlg::LText("52 Weeks \nLow Price", -1, {184, 78, 44, 18}),
        dlg::EditText(kHelpWeek52LowBox, {230, 80, 120, 12}, ES_READONLY),
        dlg::LText("Sett Option", -1, {10, 100, 44, 10}),
        dlg::EditText(kHelpSettlementBox, {56, 98, 50, 12}, ES_READONLY),
        dlg::LText("Spl. Margin Buy", -1, {112, 100, 56, 10}),
        dlg::EditText(kHelpMarginBuyBox, {170, 98, 56, 12}, ES_READONLY),
        dlg::LText("Spl. Margin Sell", -1, {232, 100, 56, 10}),
        dlg::EditText(kHelpMarginSellBox, {290, 98, 56, 12}, ES_READONLY),
        dlg::LText("ScrGrp", -1, {352, 100, 26, 10}),
        dlg::EditText(kHelpGroupBox, {380, 98, 30, 12}, ES_READONLY),
        dlg::LText("Status", -1, {10, 116, 44, 10}),
        dlg::EditText(kHelpStatusField, {56, 114, 50, 12}, ES_READONLY),
        dlg::LText("Face Value", kHelpFaceValueLabel, {112, 116, 56, 10}),
        dlg::EditText(kHelpFaceValueBox, {170, 114, 56, 12}, ES_READONLY),
        dlg::LText("Mkt Lot Eqt.", -1, {10, 132, 44, 10}),
        dlg::EditText(kHelpLotEquityBox, {56, 130, 50, 12}, ES_READONLY),
        dlg::LText("Tick Size Eqt.", -1, {112, 132, 56, 10}),
        dlg::EditText(kHelpTickEquityBox, {170, 130, 56, 12}, ES_READONLY),
        dlg::LText("Mkt Lot Der.", -1, {232, 132, 56, 10}),
        dlg::EditText(kHelpLotDerivativeBox, {290, 130, 56, 12}, ES_READONLY),
        dlg::LText("Tick Size Der.", -1, {352, 132, 50, 10}),
        dlg::EditText(kHelpTickDerivativeBox, {404, 130, 56, 12}, ES_READONLY),
        dlg::GroupBox("Margin Information", -1, {4, 162, 462, 24}),
        dlg::LText("VAR / IM %", -1, {10, 172, 44, 10}),
        dlg::EditText(kHelpVarBox, {56, 170, 50, 12}, ES_READONLY),
        dlg::LText("VAR EM %", -1, {112, 172, 56, 10}),
        dlg::EditText(kHelpElmBox, {170, 170, 56, 12}, ES_READONLY),
        dlg::Hidden(dlg::EditText(kHelpStatusBox, {232, 170, 226, 12}, ES_READONLY)),
        dlg::GroupBox("Corporate Action Information", -1, {4, 188, 462, 80}),
        dlg::ListView(kHelpCorporateActionList, {8, 198, 454, 66}, LVS_REPORT | LVS_SINGLESEL | WS_BORDER),
        dlg::PushButton("&Close", kHelpCloseButton, {210, 272, 50, 14}),
    }};

ScripHelpState& ScripHelp() { return *HelpStatePointer(); }
// Drops the window handle and the saved list procedures along with everything else, so the dialog
// must be destroyed first; its WM_DESTROY still needs them to undo the subclassing.
void ResetScripHelp() { HelpStatePointer() = std::make_unique<ScripHelpState>(); }

// The template has no WS_VISIBLE; showing the dialog is left to Toggle().
Hwnd CreateScripHelpWindow(Hwnd mainWindow) { return CreateDialog(SCRIPHELP, mainWindow, ScripHelpDlgProc); }

// Moves the three scrip lists but not the ISIN list, so a caller wanting that too adds
// SelectScripInHelp(). An invalid index leaves the current scrip and all boxes as they were.
void ShowScripInHelp(int32_t index) {
  ScripHelpState& s = ScripHelp();
  if (!IsScripMasterIndex(index)) return;
  SelectInScripLists(index);
  s.current = index;
  FillFields(index, true);
}

// Takes the scrip from the id list's selection, not from `current`, and fills its fields anew;
// without a window or a selection nothing happens.
void ShowHelpSelectionAgain() {
  const ScripHelpState& s = ScripHelp();
  if (!s.window) return;
  const ComboBox ids(GetDlgItem(s.window, kHelpScripIdList));
  const int position = ids.CurSel();
  if (position >= 0) ShowScripInHelp(static_cast<int32_t>(ids.ItemData(position)));
}

// Returns what the ISIN list's SetCurSel() returns, or -1 without a window. A scrip with a blank
// ISIN is not in the index, so position -1 clears the selection instead of leaving another scrip's
// ISIN selected.
int SelectScripInHelp(int32_t index) {
  ScripHelpState& s = ScripHelp();
  if (!s.window) return -1;
  const int position = IsScripMasterIndex(index) ? FindIsinPosition(s.isinIndex, index) : -1;
  return ComboBox(GetDlgItem(s.window, kHelpIsinList)).SetCurSel(position);
}

std::string ScripHelpResearchPath(int32_t memberId, int32_t traderId) {
  const ScripHelpState& s = ScripHelp();
  // Without a valid current scrip the path carries sc=0.
  const int32_t code = IsScripMasterIndex(s.current) ? ScripMaster().scripMaster[static_cast<size_t>(s.current)].ScripCode : 0;
  return "/kdpreports/Tavrenal.aspx?sc=" + std::to_string(code) + "&memid=" + std::to_string(memberId) +
         "&trdid=" + std::to_string(traderId);
}

LResult ScripHelpComboTypeAheadProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const WndProc base = HelpBaseProc(list);
  // Characters end here and do not reach the combo box, whose own keyboard search would otherwise
  // move the selection as well.
  if (message == WM_CHAR) {
    TypeAheadInHelpList(list, static_cast<char>(wParam & 0xFF));
    return 0;
  }
  if (message == WM_TIMER) {
    const HelpList which = ListOf(GetDlgCtrlID(list));
    // Only the list's own timer id is taken; other timers go on to the previous procedure. A timer
    // set with SetTimer() repeats, so it is killed at its first firing to clear the prefix just
    // once.
    if (wParam == HelpListRuleOf(which).timer) {
      KillTimer(list, wParam);
      ScripHelpTypeAheadTimer(ScripHelp().typeAhead, which);
      return 0;
    }
  }
  return base ? CallWindowProc(base, list, message, wParam, lParam) : 0;
}

intptr_t ScripHelpDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  ScripHelpState& s = ScripHelp();
  switch (message) {
    case WM_INITDIALOG: InitHelpDialog(w); return 1;
    case ipc::AM_SHOW_WINDOW: Toggle(w); return 1;
    case WM_CLOSE: Toggle(w); return 1;
    case kScripHelpReplyMessage: HelpReply(w, wParam, lParam); return 1;
    case kScripHelpPageMessage: Page(lParam); return 1;
    case kScripHelpEndMessage: End(w, lParam); return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const auto code = static_cast<uint32_t>(HIWORD(wParam));
      switch (id) {
        // These three pass every notification code on, because ChooseScripListPosition() decides
        // which of them counts. The ISIN list below reacts to a changed selection only.
        case kHelpScripIdList:
        case kHelpScripCodeList:
        case kHelpScripNameList: ChooseInScripList(w, id, code); return 1;
        case kHelpIsinList:
          if (code == CBN_SELCHANGE) ChooseIsin(w);
          return 1;
        case kHelpResearchButton: OpenResearchPage(); return 1;
        case kHelpCloseButton:
          ShowWindow(w, SW_HIDE);
          CheckToolbarButton(kHelpToolbarButton, false);
          EnableToolbarButton(kHelpToolbarButton, true);
          return 1;
        case IDCANCEL:
          if (IsWindowVisible(w)) {
            // Focus moves to another window while this one is still visible; WM_CLOSE then hides
            // it through Toggle().
            FocusVisibleWindowBelow(w);
            SendMessage(w, WM_CLOSE, 0, 0);
          }
          return 1;
        default: return 0;
      }
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(lParam);
      if (header && header->code == LVN_GETDISPINFO) {
        auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
        // Cells are supplied while the list paints. A negative item number turns into a huge
        // size_t and so gets the empty text of a row out of range.
        if (WantsItemText(info->item))
          SetCallbackText(info->item, CorporateActionCell(static_cast<size_t>(info->item.iItem), info->item.iSubItem));
      }
      return 0;
    }
    case WM_MEASUREITEM:
      // One fixed height of 16 for every owner-drawn item.
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 16;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) DrawListItem(*item);
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    case WM_DESTROY:
      // The position is saved while the window still exists, under the same name InitHelpDialog()
      // restores it from.
      SaveWindowPosition(kHelpPositionName, w);
      // A parent receives WM_DESTROY before its children are destroyed, so the list handles are
      // still valid for putting the old procedures back. The saved pairs are cleared only
      // afterwards.
      for (const auto& [list, proc] : s.listProcs) SubclassWindow(list, proc);
      s.listProcs.clear();
      // From here on the functions that check the handle do nothing until the dialog is created
      // again.
      s.window = 0;
      return 0;
    default: return 0;
  }
}

/*
 * Runs the order entry settings dialog, from showing the settings in force through editing and
 * checking to writing them and passing them on through hooks. One button serves as both modify and
 * apply, and the shared editing flag decides which a click means. Typed values are checked into
 * the edit copy, and a fast apply makes that the live copy only after the write succeeds; the
 * other apply paths change just a few fields. The shared result code carries a refusal back from
 * the nested checks, so an apply sets it to passed before it starts. The lists must be filled
 * before settings are shown, because showing selects entries in them.
 */
#include "workstation/admin/settings/order_entry_settings_window.h"

#include <cstdlib>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/control_tooltip.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr const char* kWindowName = "FASTOECONFIG";
// The group boxes have ids of their own, unlike the plain labels with -1, because
// GroupCaptionColour finds them by id to colour their captions.
constexpr int kPriceProtectionGroup = 9190, kFastEntryGroup = 9191, kLimitsGroup = 9192, kShortClientGroup = 9193;
constexpr int kMarketOrderGroup = 9194, kLimitOrderGroup = 9195;

// Made in InitOeSettings, and deleted and set back to 0 on WM_DESTROY, so a window created later
// starts without stale handles.
HBrush gBrushes[2] = {0, 0};

OrderEntrySettingsHooks& OeHooks() { return OrderEntrySettingsSeams(); }
OrderEntrySettingsState& OeState() { return OrderEntrySettings(); }
// A missing hook counts as logged off, which keeps the per-trader settings out of reach until the
// program has connected one.
bool OeLoggedOn() { return OeHooks().loggedOn && OeHooks().loggedOn(); }
uint32_t OeTraderId() { return OeHooks().traderId ? OeHooks().traderId() : 0; }
int16_t OeCategory() { return OeHooks().userCategory ? OeHooks().userCategory() : 0; }
// Trader ids 0 and 200 are treated alike. Id 0 is also what OeTraderId gives when no hook is set,
// so callers that must tell the two apart test OeLoggedOn as well.
bool AdministratorTrader() { return OeTraderId() == 0 || OeTraderId() == 200; }
// Without a hook the paths are empty; LoadPriceReasonabilityRanges tests for that before it reads.
OrderEntrySettingsFiles Files() { return OeHooks().files ? OeHooks().files() : OrderEntrySettingsFiles{}; }

void Enable(Hwnd w, int id, bool enable) { EnableWindow(GetDlgItem(w, id), enable); }

// The text of the selected entry, or an empty string when nothing is selected. A comparison with
// "Fast" or "OWN" is then simply false.
std::string ListText(Hwnd w, int id) {
  const ComboBox list(GetDlgItem(w, id));
  const int entry = list.CurSel();
  return entry < 0 ? std::string() : list.Text(entry);
}

// A stored text that matches no entry selects the first one, so the list is not left blank. For
// example, an unknown retention type shows as "EOS".
void SelectText(Hwnd w, int id, const std::vector<std::string>& list, std::string_view text) {
  const int entry = FindListEntry(list, text);
  ComboBox(GetDlgItem(w, id)).SetCurSel(entry < 0 ? 0 : entry);
}

// The list is emptied first, so filling it again does not double its entries. The entries keep the
// order of the source list, which lets an index from FindListEntry serve directly as a selection.
void Fill(Hwnd w, int id, const std::vector<std::string>& entries) {
  const ComboBox list(GetDlgItem(w, id));
  list.Reset();
  for (const std::string& entry : entries) list.AddString(entry);
}

// Besides telling the trader, this marks the running apply as failed through the shared result
// code, which Apply tests before it reports success. Focus moves after the box closes, so the
// trader lands on the field to correct.
void ErrorBox(Hwnd w, const std::string& text, int focus, uint32_t extra = 0) {
  MessageBeep(MB_OK);
  MessageBox(w, text, "Error", MB_OK | MB_ICONEXCLAMATION | extra);
  SetFocus(GetDlgItem(w, focus));
  OeState().resultCode = kSettingsCheckFailed;
}

// The caption names the action a click would take, not the present state: flag 44 (off) shows
// "&Start", and any other value shows "St&op". The captions must stay exactly as written, since
// AlertButtonShowsStop compares the text.
void LabelAlertButton(Hwnd w, int16_t flag) {
  const bool off = flag == kReasonabilityAlertOff;
  SetDlgItemText(w, kFoeAlertButton, off ? "&Start" : "St&op");
  SetDlgItemText(w, kFoeAlertNote, off ? "To start alert click on ->" : "To stop alert click on ->");
}

// While editing, the alert choice is held only in this caption. True means the alert is on; Apply
// turns the caption back into a flag.
bool AlertButtonShowsStop(Hwnd w) { return GetDlgItemText(w, kFoeAlertButton) == "St&op"; }

void EnableNewBands(Hwnd w, bool enable) {
  for (int i = 0; i < 5; ++i) Enable(w, kFoeNewBandBase + i, enable);
}

// Both columns get the same values, so new percentages typed but not applied are dropped whenever
// the applied settings are shown again.
void ShowBands(Hwnd w, const FastOrderEntrySettings& s) {
  for (int i = 0; i < 5; ++i) {
    SetDlgItemText(w, kFoeBandBase + i, s.reasonability[size_t(i)]);
    SetDlgItemText(w, kFoeNewBandBase + i, s.reasonability[size_t(i)]);
  }
}

// Puts a settings copy into the controls without changing the state. Selections go by text, except
// the touch line format, which is stored as a list index: "0" selects the first entry.
void ShowFields(Hwnd w, const FastOrderEntrySettings& s) {
  SelectText(w, kFoeOrderEntryTypeList, OrderEntryTypeList(), s.orderEntryType);
  SetDlgItemText(w, kFoeQuantityMultiplierEdit, std::to_string(s.quantityMultiplier));
  ComboBox(GetDlgItem(w, kFoeTouchLineFormatList)).SetCurSel(std::atoi(s.touchLineFormat.c_str()));
  CheckDlgButton(w, kFoeFiveLakhBox, s.fiveLakhCheck == "1" ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(w, kFoeRevealedQtyEdit, s.revealedQty);
  SelectText(w, kFoeRetentionList, RetentionTypeList(), s.retentionType);
  SelectText(w, kFoeClientTypeList, ClientTypeList(), s.clientType);
  // For the client type "OWN" the field shows the fixed word "OWN" whatever client id is stored,
  // matching what OnClientTypeChanged puts there.
  SetDlgItemText(w, kFoeClientIdEdit, s.clientType == "OWN" ? std::string("OWN") : s.clientId);
  SetDlgItemText(w, kFoeMarketProtectionEdit, s.marketProtection);
  SelectText(w, kFoeKeyStrokesList, KeyStrokesList(), s.keyStrokes);
  SelectText(w, kFoeDefaultFocusList, DefaultFocusList(), s.defaultFocus);
  ShowBands(w, s);
  LabelAlertButton(w, s.reasonabilityFlag);
}

// The flag and the two captions change together here, because Command decides by the flag whether
// the first button modifies or applies, and CloseOrCancel whether the second cancels or closes.
void SetButtons(Hwnd w, bool editing) {
  OeState().editing = editing;
  SetDlgItemText(w, kFoeModifyButton, editing ? "&Apply" : "&Modify");
  SetDlgItemText(w, kFoeCloseButton, editing ? "&Cancel" : "&Close");
}

// Leaves editing: the captions go back to Modify and Close and the fields are locked. Focus is set
// last, so it does not stay on a field that has just been disabled.
void ViewMode(Hwnd w) {
  SetButtons(w, false);
  EnableOrderEntrySettingFields(w, false);
  EnableNewBands(w, false);
  Enable(w, kFoeAlertButton, false);
  EnableSingleOrderLimitControls(w, false);
  SetFocus(GetDlgItem(w, kFoeModifyButton));
}

bool LiveClientIsOwn() { return OeState().g_LiveFoeSettings.clientType == "OWN"; }

// Opens for editing what the trader may change. Category 0 with trader id 0 or 200 gets the
// short-client boxes, any other category gets nothing, a remaining logged-on trader gets the
// protection, limit and band controls too, and a logged-off one just the fast entry part.
void Modify(Hwnd w) {
  const bool loggedOn = OeLoggedOn();
  if (loggedOn && OeCategory() == 0 && AdministratorTrader()) {
    // The administrator sets only the short-client check.
    Enable(w, kFoeLimitsApplyButton, true);
    Enable(w, kFoeWarningBox, true);
    Enable(w, kFoeNotAllowedBox, true);
    SetButtons(w, true);
    SetFocus(GetDlgItem(w, kFoeOrderEntryTypeList));
    SetDlgItemText(w, kFoeStatusLine, "");
    return;
  }
  // Returns without entering edit mode, so the button keeps its "&Modify" caption and its next
  // click comes here again.
  if (loggedOn && OeCategory() != 0) return;
  if (loggedOn) {
    Enable(w, kFoeMarketProtectionEdit, true);
    EnableSingleOrderLimitControls(w, true);
    const FastOrderEntrySettings& live = OeState().g_LiveFoeSettings;
    // The new percentages can be typed only while the alert is on; AlertButton keeps the same rule
    // when the trader switches it.
    EnableNewBands(w, live.reasonabilityFlag != kReasonabilityAlertOff);
    LabelAlertButton(w, live.reasonabilityFlag);
    Enable(w, kFoeAlertButton, true);
    ShowSingleOrderLimitSettings(w);
  }
  Enable(w, kFoeOrderEntryTypeList, true);
  // The fast fields follow the type shown in the list, and Command repeats this when the selection
  // changes. With "Normal" they stay locked.
  const bool fast = ListText(w, kFoeOrderEntryTypeList) == "Fast";
  EnableFastEntryFields(w, fast);
  SetButtons(w, true);
  SetFocus(GetDlgItem(w, kFoeOrderEntryTypeList));
  SetDlgItemText(w, kFoeStatusLine, "");
}

// Switches the alert for this edit only. If the button shows "St&op", the new bands are locked and
// the caption becomes "&Start"; nothing is stored until Apply, so cancelling brings back the live
// flag.
void AlertButton(Hwnd w) {
  if (!OeState().editing) return;
  const bool stop = AlertButtonShowsStop(w);
  EnableNewBands(w, !stop);
  LabelAlertButton(w, stop ? kReasonabilityAlertOff : kReasonabilityAlertOn);
}

// Reads the leading number of the text: "2.5" gives 2.5, and a text that does not start with a
// number gives 0.
float ValueOf(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// "Normal" applied while logged on: the market protection and the type.
bool ApplyNormal(Hwnd w) {
  OrderEntrySettingsState& s = OeState();
  const std::string field = GetDlgItemText(w, kFoeMarketProtectionEdit);
  if (const std::optional<std::string> fault = MarketProtectionEntryFault(field)) {
    ErrorBox(w, *fault, kFoeMarketProtectionEdit);
    return false;
  }
  // The cut to four characters comes before the trimming, so " 2.5 " becomes " 2.5" and then
  // "2.5". A field of blanks ends up empty: both searches find nothing, the first erase clears the
  // text and the second starts at 0.
  std::string text = field.substr(0, 4);
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  s.g_EditFoeSettings.marketProtection = text;
  s.g_LiveFoeSettings.marketProtection = text;
  s.g_EditFoeSettings.orderEntryType = ListText(w, kFoeOrderEntryTypeList);
  s.g_LiveFoeSettings.orderEntryType = s.g_EditFoeSettings.orderEntryType;
  if (!WriteNormalOrderEntrySettings(Files(), s.g_EditFoeSettings)) {
    ErrorBox(w, "Order Entry Settings could not be written", kFoeModifyButton);
    return false;
  }
  // The flag passed is the one Apply has just taken from the alert button. A refused band ends the
  // apply here, before the hooks put the settings in force.
  if (!ApplyPriceReasonabilityRanges(w, s.g_LiveFoeSettings.reasonabilityFlag)) return false;
  if (OeHooks().applyFastOrderEntrySettings) OeHooks().applyFastOrderEntrySettings();
  if (OeHooks().updateLimitCaptions) OeHooks().updateLimitCaptions();
  return true;
}

// "Normal" while not logged on: only the type can change; it is written and put in force.
bool ApplyNormalLoggedOff(Hwnd w) {
  OrderEntrySettingsState& s = OeState();
  s.g_EditFoeSettings.orderEntryType = ListText(w, kFoeOrderEntryTypeList);
  // Starting from the live copy means that other fields typed in the window but not applied do not
  // reach the file. The live type changes only after the write succeeds.
  FastOrderEntrySettings written = s.g_LiveFoeSettings;
  written.orderEntryType = s.g_EditFoeSettings.orderEntryType;
  if (!WriteFastOrderEntrySettings(Files(), written, false)) {
    ErrorBox(w, "Order Entry Settings could not be written", kFoeModifyButton);
    return false;
  }
  s.g_LiveFoeSettings.orderEntryType = written.orderEntryType;
  if (OeHooks().applyFastOrderEntrySettings) OeHooks().applyFastOrderEntrySettings();
  if (OeHooks().updateLimitCaptions) OeHooks().updateLimitCaptions();
  return true;
}

// The order matters: validation fills the edit copy, the bands are then stored in both copies, and
// the finished edit copy is written. Copying it over the live one comes last, so a failed write of
// the fast settings does not replace the live copy.
bool ApplyFast(Hwnd w) {
  OrderEntrySettingsState& s = OeState();
  if (!ValidateFastOrderEntrySettings(w)) return false;
  const bool loggedOn = OeLoggedOn();
  if (loggedOn && !ApplyPriceReasonabilityRanges(w, s.g_LiveFoeSettings.reasonabilityFlag)) return false;
  if (!loggedOn) {
    // Only a logged-on apply sets these: the live ones stay in force.
    s.g_EditFoeSettings.marketProtection = s.g_LiveFoeSettings.marketProtection;
    s.g_EditFoeSettings.reasonability = s.g_LiveFoeSettings.reasonability;
    s.g_EditFoeSettings.reasonabilityFlag = s.g_LiveFoeSettings.reasonabilityFlag;
  }
  // Validation leaves these two choices as numbers in the state. They become text here because the
  // settings keep them that way: a ticked box gives "1", the third format gives "2".
  s.g_EditFoeSettings.fiveLakhCheck = std::to_string(s.g_bFiveLakhCheck);
  s.g_EditFoeSettings.touchLineFormat = std::to_string(s.g_nTouchLineFormat);
  if (!WriteFastOrderEntrySettings(Files(), s.g_EditFoeSettings, loggedOn)) {
    ErrorBox(w, "Order Entry Settings could not be written", kFoeModifyButton);
    return false;
  }
  s.g_LiveFoeSettings = s.g_EditFoeSettings;
  if (OeHooks().applyFastOrderEntrySettings) OeHooks().applyFastOrderEntrySettings();
  if (OeHooks().updateLimitCaptions) OeHooks().updateLimitCaptions();
  return true;
}

// Decides which apply runs. The administrator case returns early, as it touches just the
// short-client check. Otherwise the single order limits go first, and then the order type in the
// list and the logon state choose between the fast and the two normal paths.
void Apply(Hwnd w) {
  OrderEntrySettingsState& s = OeState();
  const bool loggedOn = OeLoggedOn();
  if (loggedOn && OeCategory() == 0 && AdministratorTrader()) {
    if (ApplyAdministratorShortClientCheck(w)) ReportOrderEntrySettingsApplied();
    return;
  }
  // Reset first, because the steps below signal a refusal through this code and one left from an
  // earlier attempt would block this apply.
  s.resultCode = kSettingsCheckPassed;
  if (loggedOn && ApplySingleOrderLimits(w) == kSettingsCheckFailed) return;
  // Must come before the apply functions, which take the flag from the live copy. A caption of
  // "&Start" means the alert was stopped and stores 44; "St&op" stores 33.
  if (loggedOn) s.g_LiveFoeSettings.reasonabilityFlag = AlertButtonShowsStop(w) ? kReasonabilityAlertOn : kReasonabilityAlertOff;
  const bool fast = ListText(w, kFoeOrderEntryTypeList) == "Fast";
  const bool applied = fast ? ApplyFast(w) : loggedOn ? ApplyNormal(w) : ApplyNormalLoggedOff(w);
  if (!applied || s.resultCode == kSettingsCheckFailed) return;
  ReportOrderEntrySettingsApplied();
  PublishMarketProtection();
}

// Cancelling and closing both put the applied values back in the controls. The bands are read
// before the fields are shown, so the window displays what the file holds. While editing, the
// window then stays open in view mode; otherwise it hides and the profiles window's order button
// is enabled again.
void CloseOrCancel(Hwnd w) {
  if (OeLoggedOn()) {
    LoadPriceReasonabilityRanges(w);
    ShowSingleOrderLimitSettings(w);
  }
  ShowAppliedOrderEntrySettings(w);
  if (OeState().editing) {
    ViewMode(w);
    SetDlgItemText(w, kFoeStatusLine, "");
    return;
  }
  ShowWindow(w, SW_HIDE);
  if (OeHooks().enableProfilesOrderButton) OeHooks().enableProfilesOrderButton(true);
}

// Toggles the window. Hiding leaves the typed text and the editing flag alone; the next showing
// reloads the live values and returns to view mode, so an abandoned edit does not reappear. The
// profiles order button is disabled for as long as the window is shown.
void ShowOrHideOeSettings(Hwnd w) {
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    if (OeHooks().enableProfilesOrderButton) OeHooks().enableProfilesOrderButton(true);
    return;
  }
  if (OeLoggedOn()) LoadPriceReasonabilityRanges(w);
  ShowAppliedOrderEntrySettings(w);
  if (OeLoggedOn()) ShowSingleOrderLimitSettings(w);
  ViewMode(w);
  if (OeHooks().enableProfilesOrderButton) OeHooks().enableProfilesOrderButton(false);
  SetDlgItemText(w, kFoeStatusLine, "");
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  SetFocus(GetDlgItem(w, kFoeModifyButton));
}

// Hands the focus to the next visible window below this one before hiding, skipping hidden ones.
// The visibility test at the top matters because the toggle at the end would otherwise show a
// hidden window.
void EscapeOeSettings(Hwnd w) {
  if (!IsWindowVisible(w)) return;
  Hwnd next = GetWindow(w, GW_HWNDNEXT);
  while (next != 0 && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
  if (next != 0) SetFocus(next);
  ShowOrHideOeSettings(w);
}

// Prepares the controls once per window. The lists are filled before loading, since the loaded
// values are selected in them, and ViewMode runs after loading so that the window starts locked.
void InitOeSettings(Hwnd w) {
  OrderEntrySettingsState& s = OeState();
  s.window = w;
  Fill(w, kFoeClientTypeList, ClientTypeList());
  Fill(w, kFoeRetentionList, RetentionTypeList());
  Fill(w, kFoeOrderEntryTypeList, OrderEntryTypeList());
  Fill(w, kFoeTouchLineFormatList, TouchLineFormatList());
  Fill(w, kFoeKeyStrokesList, KeyStrokesList());
  Fill(w, kFoeDefaultFocusList, DefaultFocusList());
  LoadFastOrderEntrySettings(w);
  LabelAlertButton(w, s.g_LiveFoeSettings.reasonabilityFlag);
  RestoreWindowPosition(kWindowName, w);
  // These limits stop typing at the lengths used elsewhere: the market protection is cut to 4
  // characters and the client id to 11 when they are applied.
  for (auto [id, limit] : {std::pair{kFoeMarketProtectionEdit, 4}, {kFoeRevealedQtyEdit, 6}, {kFoeClientIdEdit, 11},
                           {kFoeValueEdit, 9}, {kFoeQtyEdit, 9}, {kFoeQuantityMultiplierEdit, 5}})
    SendMessage(GetDlgItem(w, id), EM_LIMITTEXT, WParam(limit), 0);
  // Three characters leave room for a percentage such as "5.0" or "1.5".
  for (int i = 0; i < 5; ++i) SendMessage(GetDlgItem(w, kFoeNewBandBase + i), EM_LIMITTEXT, 3, 0);
  SetFocus(GetDlgItem(w, kFoeModifyButton));
  if (OeHooks().applyFastOrderEntrySettings) OeHooks().applyFastOrderEntrySettings();
  if (const HBitmap help = LoadBitmap(0, "FOE_HELP"); help != 0)
    SendDlgItemMessage(w, kFoeHelpButton, BM_SETIMAGE, IMAGE_BITMAP, LParam(help));
  for (int id : {kFoeOrderEntryTypeList, kFoeRevealedQtyEdit, kFoeRetentionList, kFoeMarketProtectionEdit,
                 kFoeClientTypeList, kFoeClientIdEdit, kFoeKeyStrokesList, kFoeDefaultFocusList, kFoeHelpButton,
                 kFoeQuantityMultiplierEdit})
    AddOrderEntrySettingsTooltip(w, id);
  SetDlgItemText(w, kFoeStatusLine, "");
  gBrushes[0] = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  gBrushes[1] = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  ViewMode(w);
  // Comes after ViewMode so that it has the last word on these four controls. Modify's
  // administrator branch does not enable them either.
  if (AdministratorTrader())
    for (int id : {kFoeValueBox, kFoeValueEdit, kFoeQtyBox, kFoeQtyEdit}) Enable(w, id, false);
}

// Returns the background brush for the coloured captions, red for the two outer groups and blue
// for the inner and lower ones. Returning 0 for other controls leaves them their default colours.
intptr_t GroupCaptionColour(WParam wParam, LParam lParam, Hwnd w) {
  const Hwnd control = Hwnd(lParam);
  ColorRef colour = 0;
  if (control == GetDlgItem(w, kPriceProtectionGroup) || control == GetDlgItem(w, kFastEntryGroup))
    colour = RGB(220, 20, 60);
  else if (control == GetDlgItem(w, kLimitsGroup) || control == GetDlgItem(w, kShortClientGroup) ||
           control == GetDlgItem(w, kMarketOrderGroup) || control == GetDlgItem(w, kLimitOrderGroup))
    colour = RGB(0, 0, 205);
  else
    return 0;
  const Hdc dc = reinterpret_cast<Hdc>(wParam);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  return intptr_t(gBrushes[0]);
}

// Routes the control notifications. List changes count only while editing, because the fields they
// enable must stay locked in view mode.
void Command(Hwnd w, int id, int code) {
  switch (id) {
    case kFoeModifyButton:
      if (OeState().editing) Apply(w);
      else Modify(w);
      return;
    case kFoeCloseButton: CloseOrCancel(w); return;
    case kFoeHelpButton:
      if (OeHooks().showHelp) OeHooks().showHelp("kdp32.hlp", 23);
      return;
    case kFoeAlertButton: AlertButton(w); return;
    case kFoeOrderEntryTypeList:
      if (code == CBN_SELCHANGE && OeState().editing)
        EnableFastEntryFields(w, ListText(w, kFoeOrderEntryTypeList) == "Fast");
      return;
    case kFoeClientTypeList:
      // Closing the list is handled as well as changing the selection, so one choice can arrive
      // twice. OnClientTypeChanged ignores the repeat by comparing with the type last shown.
      if ((code == CBN_SELCHANGE || code == CBN_CLOSEUP) && OeState().editing) OnClientTypeChanged(w);
      return;
    case kFoeValueBox:
    case kFoeQtyBox:
    case kFoeWarningBox:
    case kFoeNotAllowedBox: OnSingleOrderLimitBox(w, id); return;
    case kFoeLimitsApplyButton:
      // Outside editing the button locks itself again after a successful apply. While editing it
      // stays enabled, and the main Apply runs the same limits check.
      if (ApplySingleOrderLimits(w) == kSettingsCheckPassed && !OeState().editing)
        Enable(w, kFoeLimitsApplyButton, false);
      return;
    case IDCANCEL: EscapeOeSettings(w); return;
    default: return;
  }
}

// The client type the client id field was last set up for. Loading and showing the settings both
// refresh it, so the next change is judged against what the window displays.
std::string gShownClientType;

DialogItem Edit(int id, DlgRect r, uint32_t style = 0) { return dlg::EditText(id, r, style | ES_AUTOHSCROLL); }

// Builds the control list in dialog units. The five band rows are added in a loop between the
// fixed parts, so their ids and positions follow from the row number.
std::vector<DialogItem> OeSettingsItems() {
  std::vector<DialogItem> items = {
      dlg::GroupBox("Fast Order Entry Settings", kFastEntryGroup, {4, 2, 250, 160}),
      dlg::LText("Default Order Entry :", -1, {10, 14, 90, 8}),
      dlg::ComboBox(kFoeOrderEntryTypeList, {104, 12, 70, 60}),
      dlg::LText("Default Qty (Lot):", -1, {10, 30, 90, 8}),
      Edit(kFoeQuantityMultiplierEdit, {104, 28, 40, 12}, ES_NUMBER),
      dlg::LText("Touch line data format:", -1, {10, 46, 90, 8}),
      dlg::ComboBox(kFoeTouchLineFormatList, {104, 44, 90, 60}),
      dlg::CheckBox("5L :", kFoeFiveLakhBox, {200, 46, 40, 10}),
      dlg::LText("Revealed Qty (%) :", -1, {10, 62, 90, 8}),
      Edit(kFoeRevealedQtyEdit, {104, 60, 40, 12}),
      dlg::LText("Default Retention Type :", -1, {10, 78, 90, 8}),
      dlg::ComboBox(kFoeRetentionList, {104, 76, 50, 60}),
      dlg::LText("Client Type:", -1, {10, 94, 90, 8}),
      dlg::ComboBox(kFoeClientTypeList, {104, 92, 60, 60}),
      dlg::LText("Client ID:", -1, {10, 110, 90, 8}),
      Edit(kFoeClientIdEdit, {104, 108, 70, 12}, ES_UPPERCASE),
      dlg::LText("Keystroke to Submit Order :", -1, {10, 126, 94, 8}),
      dlg::ComboBox(kFoeKeyStrokesList, {104, 124, 70, 60}),
      dlg::LText("Default Focus:", -1, {10, 142, 90, 8}),
      dlg::ComboBox(kFoeDefaultFocusList, {104, 140, 70, 60}),
      dlg::GroupBox("Price Protection", kPriceProtectionGroup, {258, 2, 200, 160}),
      dlg::GroupBox("Market Order", kMarketOrderGroup, {262, 12, 192, 24}),
      dlg::LText("Market Protection:", -1, {268, 22, 70, 8}),
      Edit(kFoeMarketProtectionEdit, {340, 20, 30, 12}),
      dlg::GroupBox("Limit Order (Price Reasonability Alert)", kLimitOrderGroup, {262, 38, 192, 120}),
      dlg::LText("LTP", -1, {268, 48, 50, 8}),
      dlg::LText("PRA", -1, {330, 48, 30, 8}),
      dlg::LText("New PRA", -1, {370, 48, 40, 8}),
  };
  // The order must match the reasonability array: row 2, "51 to 500", shows and edits the third
  // percentage.
  const char* rows[5] = {"Less < 5", "5  to 50", "51 to 500", "501 to 5000", "Above 5000"};
  for (int i = 0; i < 5; ++i) {
    // Rows are 14 units apart, giving 58, 72, 86, 100 and 114. The label sits 2 units lower to
    // line up with the text inside the edit boxes.
    const int y = 58 + i * 14;
    items.push_back(dlg::LText(rows[i], -1, {268, y + 2, 56, 8}));
    // The applied percentage is shown for comparison only; the trader types in the column beside
    // it, which Modify unlocks.
    items.push_back(dlg::Disabled(Edit(kFoeBandBase + i, {330, y, 30, 12}, ES_READONLY)));
    items.push_back(Edit(kFoeNewBandBase + i, {370, y, 30, 12}));
  }
  const std::vector<DialogItem> rest = {
      dlg::LText("To stop alert click on ->", kFoeAlertNote, {268, 140, 100, 8}),
      dlg::PushButton("St&op", kFoeAlertButton, {370, 138, 40, 14}),
      dlg::GroupBox("Single Order Limits", kLimitsGroup, {4, 164, 250, 44}),
      dlg::CheckBox("Value", kFoeValueBox, {10, 176, 60, 10}),
      Edit(kFoeValueEdit, {104, 174, 70, 12}),
      dlg::CheckBox("Qty (Absolute)", kFoeQtyBox, {10, 192, 80, 10}),
      Edit(kFoeQtyEdit, {104, 190, 70, 12}),
      dlg::GroupBox("Check for Short Client ", kShortClientGroup, {258, 164, 200, 44}),
      dlg::CheckBox("Warning", kFoeWarningBox, {268, 178, 60, 10}),
      dlg::CheckBox("Not Allowed", kFoeNotAllowedBox, {332, 178, 60, 10}),
      dlg::PushButton("A&pply", kFoeLimitsApplyButton, {400, 176, 50, 14}),
      dlg::LText("", kFoeStatusLine, {4, 214, 300, 10}),
      dlg::DefPushButton("&Modify", kFoeModifyButton, {310, 212, 46, 14}),
      dlg::PushButton("&Close", kFoeCloseButton, {360, 212, 46, 14}),
      dlg::PushButton("&Help", kFoeHelpButton, {410, 212, 46, 14}),
  };
  items.insert(items.end(), rest.begin(), rest.end());
  return items;
}

}  // namespace

// Created on first use and shared by the program. Calls through it test the hook first, so the
// window works with some or all of them unset.
OrderEntrySettingsHooks& OrderEntrySettingsSeams() {
  static OrderEntrySettingsHooks hooks;
  return hooks;
}

OrderEntrySettingsState& OrderEntrySettings() {
  static OrderEntrySettingsState state;
  return state;
}

// Returns the state to its defaults and forgets the shown client type. The hooks stay connected,
// and an existing window is not destroyed.
void ResetOrderEntrySettings() {
  OrderEntrySettings() = OrderEntrySettingsState{};
  gShownClientType.clear();
}

// The item list is built while the program's statics are initialised, so it cannot depend on who
// is logged on. Such differences are made later by enabling controls.
const DialogTemplate FASTOECONFIG{"FASTOECONFIG",
                                  "Order Entry Settings",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  DlgRect{0, 0, 462, 230},
                                  DialogFont{"MS Sans Serif", 8},
                                  OeSettingsItems()};

// Keeps to one window: a handle that still names a live window is returned again. The state gets
// its handle in InitOeSettings, during the creation call, and IsWindow guards against one that has
// gone stale.
Hwnd CreateOrderEntrySettingsWindow(Hwnd mainWindow) {
  OrderEntrySettingsState& s = OeState();
  if (s.window != 0 && IsWindow(s.window)) return s.window;
  return CreateDialog(FASTOECONFIG, mainWindow, OrderEntrySettingsDlgProc);
}

intptr_t OrderEntrySettingsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    // Returning 0 keeps the focus where InitOeSettings put it instead of letting the dialog
    // manager choose the first control.
    case WM_INITDIALOG: InitOeSettings(w); return 0;
    case WM_CTLCOLORSTATIC: return GroupCaptionColour(wParam, lParam, w);
    case WM_COMMAND: Command(w, LOWORD(wParam), HIWORD(wParam)); return 1;
    // Closing just hides the window, so its controls and position survive until it is shown again.
    case WM_CLOSE: ShowOrHideOeSettings(w); return 1;
    case WM_DESTROY:
      for (HBrush& brush : gBrushes) {
        if (brush != 0) DeleteObject(brush);
        brush = 0;
      }
      // Cleared only if this window is the registered one, so that destroying another instance
      // does not drop a valid handle.
      if (OeState().window == w) OeState().window = 0;
      SaveWindowPosition(kWindowName, w);
      if (OeHooks().profilesWindow) {
        if (const Hwnd profiles = OeHooks().profilesWindow(); profiles != 0) SetFocus(profiles);
      }
      return 1;
    default:
      if (message == ipc::AM_SHOW_HIDE) {
        ShowOrHideOeSettings(w);
        return 1;
      }
      return 0;
  }
}

// Reads the files into the live copy and starts the edit copy equal to it. A handle of 0 loads the
// settings without showing them, for use before the window exists.
void LoadFastOrderEntrySettings(Hwnd w) {
  OrderEntrySettingsState& s = OeState();
  s.g_LiveFoeSettings = ReadFastOrderEntrySettings(Files());
  s.g_EditFoeSettings = s.g_LiveFoeSettings;
  s.g_nTouchLineFormat = std::atoi(s.g_LiveFoeSettings.touchLineFormat.c_str());
  s.g_bFiveLakhCheck = s.g_LiveFoeSettings.fiveLakhCheck == "1" ? 1 : 0;
  if (w != 0) ShowFields(w, s.g_LiveFoeSettings);
  gShownClientType = s.g_LiveFoeSettings.clientType;
}

// Gathers the fields, has them checked into the edit copy and then applies the short-client rule.
// Returns 1 when all passed; on 0 the result code is failed and the focus is on the field to
// correct. The live copy is not touched here.
int ValidateFastOrderEntrySettings(Hwnd w) {
  OrderEntrySettingsState& s = OeState();
  s.g_nTouchLineFormat = ComboBox(GetDlgItem(w, kFoeTouchLineFormatList)).CurSel();
  // No selection gives -1, which is stored as the first format.
  if (s.g_nTouchLineFormat < 0) s.g_nTouchLineFormat = 0;
  s.g_bFiveLakhCheck = IsDlgButtonChecked(w, kFoeFiveLakhBox) == BST_CHECKED ? 1 : 0;
  FastEntryFields fields;
  fields.orderEntryType = ListText(w, kFoeOrderEntryTypeList);
  fields.quantityMultiplier = GetDlgItemText(w, kFoeQuantityMultiplierEdit);
  fields.revealedQty = GetDlgItemText(w, kFoeRevealedQtyEdit);
  fields.retentionType = ListText(w, kFoeRetentionList);
  fields.marketProtection = GetDlgItemText(w, kFoeMarketProtectionEdit);
  fields.clientType = ListText(w, kFoeClientTypeList);
  fields.clientId = GetDlgItemText(w, kFoeClientIdEdit);
  fields.keyStrokes = ListText(w, kFoeKeyStrokesList);
  fields.defaultFocus = ListText(w, kFoeDefaultFocusList);
  if (const std::optional<FastEntryFault> fault = CheckFastEntryFields(fields, OeLoggedOn(), s.g_EditFoeSettings)) {
    // Translates the faulty field into its control, so that ErrorBox can put the focus there. The
    // last branch covers the client id.
    const int focus = fault->field == FastEntryField::kQuantityMultiplier ? kFoeQuantityMultiplierEdit
                      : fault->field == FastEntryField::kRevealedQty      ? kFoeRevealedQtyEdit
                      : fault->field == FastEntryField::kMarketProtection ? kFoeMarketProtectionEdit
                                                                          : kFoeClientIdEdit;
    ErrorBox(w, fault->text, focus);
    return 0;
  }
  std::string client = fields.clientId;
  client.erase(0, client.find_first_not_of(' '));
  client.erase(client.find_last_not_of(' ') + 1);
  const bool warning = IsDlgButtonChecked(w, kFoeWarningBox) == BST_CHECKED;
  const bool notAllowed = IsDlgButtonChecked(w, kFoeNotAllowedBox) == BST_CHECKED;
  // The rule applies when either box is ticked and the client type is not "OWN". A missing lookup
  // hook counts as a client not on the list, so the refusal or the question still appears.
  if ((warning || notAllowed) && fields.clientType != "OWN" &&
      !(OeHooks().clientInShortList && OeHooks().clientInShortList(fields.clientType, client))) {
    // Tested before the question, so with both boxes ticked the client is refused and the trader
    // is not asked.
    if (notAllowed) {
      MessageBox(w, ShortClientRefusedText(client), "ERROR!", MB_OK | MB_ICONERROR | MB_DEFBUTTON2);
      SetFocus(GetDlgItem(w, kFoeClientIdEdit));
      s.resultCode = kSettingsCheckFailed;
      return 0;
    }
    // The second button, No, is the default, so pressing Enter without reading does not accept the
    // client. Any answer but Yes ends the apply.
    if (MessageBox(w, ShortClientWarningText(client), "WARNING", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
      SetFocus(GetDlgItem(w, kFoeClientIdEdit));
      s.resultCode = kSettingsCheckFailed;
      return 0;
    }
  }
  // Stored after the short-client rule has passed, trimmed and cut to 11 characters.
  s.g_EditFoeSettings.clientId = client.substr(0, 11);
  s.g_EditFoeSettings.keyStrokes = fields.keyStrokes;
  s.g_EditFoeSettings.defaultFocus = fields.defaultFocus;
  return 1;
}

void SaveFastOrderEntrySettings() {
  OrderEntrySettingsState& s = OeState();
  s.g_EditFoeSettings.fiveLakhCheck = std::to_string(s.g_bFiveLakhCheck);
  s.g_EditFoeSettings.touchLineFormat = std::to_string(s.g_nTouchLineFormat);
  WriteFastOrderEntrySettings(Files(), s.g_EditFoeSettings, OeLoggedOn());
}

void ShowAppliedOrderEntrySettings(Hwnd w) {
  if (w == 0) return;
  ShowFields(w, OeState().g_LiveFoeSettings);
  gShownClientType = OeState().g_LiveFoeSettings.clientType;
}

// Refreshes just the column of applied percentages. The callers in this window follow it with
// ShowAppliedOrderEntrySettings, which fills the new column and the alert caption from the same
// live copy. Without a per-trader file the live bands stay as they are.
void LoadPriceReasonabilityRanges(Hwnd w) {
  OrderEntrySettingsState& s = OeState();
  const OrderEntrySettingsFiles files = Files();
  if (files.perTraderFile.empty()) return;
  ReadPriceReasonabilityRanges(files.perTraderFile, s.g_LiveFoeSettings);
  if (w != 0)
    for (int i = 0; i < 5; ++i) SetDlgItemText(w, kFoeBandBase + i, s.g_LiveFoeSettings.reasonability[size_t(i)]);
}

// Takes the five new percentages one at a time: check, store in both copies, show, write. The flag
// is written after the last band. Locked fields are read as well, so with the alert off the
// displayed percentages are written again. Returns 1 on success, and 0 with the result code set to
// failed.
int ApplyPriceReasonabilityRanges(Hwnd w, int16_t flag) {
  OrderEntrySettingsState& s = OeState();
  const std::string file = Files().perTraderFile;
  for (int i = 0; i < 5; ++i) {
    std::string text = GetDlgItemText(w, kFoeNewBandBase + i);
    if (!ValidateReasonabilityPercentText(text)) {
      MessageBox(w, "Invalid Price Reasonability Range Percentage ", "Error", MB_OK | MB_SYSTEMMODAL);
      SetFocus(GetDlgItem(w, kFoeNewBandBase + i));
      s.resultCode = kSettingsCheckFailed;
      return 0;
    }
    // The check has trimmed the text in place, so both copies, both columns and the file receive
    // the same trimmed form.
    s.g_LiveFoeSettings.reasonability[size_t(i)] = text;
    s.g_EditFoeSettings.reasonability[size_t(i)] = text;
    SetDlgItemText(w, kFoeBandBase + i, text);
    SetDlgItemText(w, kFoeNewBandBase + i, text);
    if (!WriteReasonabilityBand(file, i, text)) {
      ErrorBox(w, "Order Entry Settings could not be written", kFoeNewBandBase + i);
      return 0;
    }
  }
  if (!WriteReasonabilityFlag(file, flag)) {
    ErrorBox(w, "Order Entry Settings could not be written", kFoeAlertButton);
    return 0;
  }
  // A flag of 0 is taken as on (33), the same default the reader uses for a missing or "0" entry.
  s.g_LiveFoeSettings.reasonabilityFlag = flag == 0 ? kReasonabilityAlertOn : flag;
  s.g_EditFoeSettings.reasonabilityFlag = s.g_LiveFoeSettings.reasonabilityFlag;
  return 1;
}

void EnableFastEntryFields(Hwnd w, bool enable) {
  for (int id : {kFoeClientTypeList, kFoeRetentionList, kFoeRevealedQtyEdit, kFoeKeyStrokesList, kFoeDefaultFocusList,
                 kFoeFiveLakhBox, kFoeTouchLineFormatList, kFoeQuantityMultiplierEdit})
    Enable(w, id, enable);
  // The client id has a further condition, as it holds the fixed word "OWN" for that client type
  // and must not be typed over.
  Enable(w, kFoeClientIdEdit, enable && ListText(w, kFoeClientTypeList) != "OWN" && !LiveClientIsOwn());
}

void EnableOrderEntrySettingFields(Hwnd w, bool enable) {
  EnableFastEntryFields(w, enable);
  Enable(w, kFoeOrderEntryTypeList, enable);
  // Market protection belongs to the per-trader file, so it can be edited only while a trader is
  // logged on.
  Enable(w, kFoeMarketProtectionEdit, enable && OeLoggedOn());
}

void OnClientTypeChanged(Hwnd w) {
  const std::string type = ListText(w, kFoeClientTypeList);
  // Without this test, opening the list and closing it on the same type would blank a client id
  // already typed.
  if (type == gShownClientType) return;
  gShownClientType = type;
  if (type != "OWN") {
    Enable(w, kFoeClientIdEdit, true);
    SetDlgItemText(w, kFoeClientIdEdit, "");
  } else {
    Enable(w, kFoeClientIdEdit, false);
    SetDlgItemText(w, kFoeClientIdEdit, "OWN");
  }
}

// The message appears even when there is no window. With one, the return to view mode follows once
// the trader has closed the box.
void ReportOrderEntrySettingsApplied() {
  const Hwnd w = OeState().window;
  MessageBox(w, "Order Entry Profile Setting Applied Successfully.!!", "Info", MB_OK | MB_ICONINFORMATION);
  if (w == 0) return;
  ViewMode(w);
}

// Passes the live market protection on as text and as a number, so "1.0" goes out with 1.0. Apply
// calls it last, when the live copy holds the newly applied value.
void PublishMarketProtection() {
  OrderEntrySettingsState& s = OeState();
  const std::string text = s.g_LiveFoeSettings.marketProtection.substr(0, 4);
  if (OeHooks().publishMarketProtection) OeHooks().publishMarketProtection(text, ValueOf(text));
  if (s.window != 0) {
    EnableSingleOrderLimitControls(s.window, false);
    Enable(s.window, kFoeAlertButton, false);
  }
}

Hwnd AddOrderEntrySettingsTooltip(Hwnd w, int control) {
  const char* text = control == kFoeOrderEntryTypeList       ? "Order Entry Type"
                     : control == kFoeRevealedQtyEdit        ? "Revealed Qty Percentage"
                     : control == kFoeRetentionList          ? "Retention Status"
                     : control == kFoeMarketProtectionEdit   ? "Market Protection Percentage"
                     : control == kFoeClientTypeList         ? "Client Type"
                     : control == kFoeClientIdEdit           ? "Client ID"
                     : control == kFoeKeyStrokesList         ? "Keystroke to Submit Order"
                     : control == kFoeDefaultFocusList       ? "Default Focus"
                     : control == kFoeHelpButton             ? "Fast Order Entry / Profile Help"
                     : control == kFoeQuantityMultiplierEdit ? "Fast Order Quantity Multiplier"
                                                             : nullptr;
  // A control without a text gets no tooltip and the result is 0, so a new control needs its entry
  // in the chain above.
  if (text == nullptr) return 0;
  return AddControlTooltip(GetDlgItem(w, control), text, RGB(255, 255, 255), RGB(0, 0, 0));
}

// Takes over a market protection set outside this window. Both copies change, so a later save of
// the edit copy does not bring back the old value. The text is cut to 4 characters: "12.345"
// becomes "12.3".
void ShowMarketProtectionSetting(std::string_view text) {
  OrderEntrySettingsState& s = OeState();
  s.g_LiveFoeSettings.marketProtection = std::string(text.substr(0, 4));
  s.g_EditFoeSettings.marketProtection = s.g_LiveFoeSettings.marketProtection;
  if (s.window != 0) SetDlgItemText(s.window, kFoeMarketProtectionEdit, s.g_LiveFoeSettings.marketProtection);
}

/*
 * Drives one configuration dialog: INI values are read into controls and a buffer map keyed by
 * setting name, edited there, and written back on Save. ConfigurationSettingsDlgProc receives the
 * messages and hands them to Init, Change, Save, Close and Escape. Save runs SaveCheck,
 * TakeFields, SaveSiteSettings and SaveOtherSettings in that order, because the site write takes
 * its text from gBuffers and not from the controls. File paths, log-on state and the live switches
 * are reached through optional hooks, tested before each call. The window handle, modal flag and
 * buffers are shared at file scope, so the code handles a single window at a time.
 */
#include "workstation/admin/settings/configuration_settings_window.h"

#include <cstdio>
#include <map>
#include <string>

#include "common/old_ini_file.h"
#include "ipc/private_messages.h"
#include "platform/files/profile.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/fields.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/admin/settings/configuration_checks.h"
#include "workstation/shell/ui/control_tooltip.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// Default for the profile reads, so an absent key shows this text. It is six characters long,
// exactly the width read for the port keys, so it is not cut there.
constexpr const char* kNone = "<none>";
constexpr const char* kUserSettings = "Login Settings";

Hwnd gWindow = 0;
// Decides what Close does: end the dialog when true, hide or show the page when false.
bool gModal = false;
// The buffers between reading, editing and writing, by key.
std::map<std::string, std::string, std::less<>> gBuffers;
// Kept in the sense of the stored key, the reverse of the box: "1" while the disable box is clear,
// "0" while it is checked.
std::string gAutoDownload = "1";

ConfigurationSettingsHooks& H() { return ConfigurationSettingsSeams(); }
std::string SiteFile() { return H().siteFile ? H().siteFile() : std::string("Narv.ini"); }
std::string UserFile() { return H().userFile ? H().userFile() : std::string(); }
Hwnd MainWindow() { return H().mainWindow ? H().mainWindow() : Hwnd{0}; }
bool LoggedOn() { return H().loggedOn && H().loggedOn(); }
uint32_t TraderId() { return H().traderId ? H().traderId() : 0; }
int16_t Category() { return H().userCategory ? H().userCategory() : 0; }
// Both role tests need category 0 and split on the trader id: 0 and 200 count here, any other id
// counts in OrdinaryTrader. A user of another category is neither.
bool Administrator() { return Category() == 0 && (TraderId() == 0 || TraderId() == 200); }
bool OrdinaryTrader() { return Category() == 0 && TraderId() != 0 && TraderId() != 200; }

// The key differs by member and trader, so each trader has a location entry of their own. Member
// 12 with trader 7 gives "LOCID0012007". The widths are minimums; even two ten-digit numbers make
// 25 characters, which fit the buffer.
std::string LocationKey() {
  char key[32];
  std::snprintf(key, sizeof key, "LOCID%04u%03u", H().memberId ? H().memberId() : 0u, TraderId());
  return key;
}

// Tells the fields that are IP address controls from the plain edits. Loading, reading and the
// text limits all branch on it, so a new address key must match here or it is handled as a port.
bool IsAddressKey(std::string_view key) {
  return key.find("HOST") != std::string_view::npos || key.find("MultiCast") != std::string_view::npos ||
         key == "Primary" || key == "Secondary" || key == "PrimaryYEMRA" || key == "SecondaryYEMRA";
}

// Returns at most `width` characters. The buffer has one more for the terminator, and the string
// is then cut at the first null so that no padding stays in it.
std::string ReadProfile(const char* section, std::string_view key, const char* fallback, size_t width,
                        const std::string& file) {
  std::string value(width + 1, '\0');
  GetPrivateProfileString(section, std::string(key).c_str(), fallback, value.data(), uint32_t(value.size()),
                          file.c_str());
  value.resize(std::char_traits<char>::length(value.c_str()));
  return value;
}

// An address field as the Save reads it: "0.0.0.0" while empty.
std::string AddressText(Hwnd field) {
  uint32_t address = 0;
  if (IpAddressControl(field).Get(&address) == 0) return "0.0.0.0";
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                address & 0xFF);
  return text;
}

void ShowAddress(Hwnd w, std::string_view key, const std::string& value) {
  const Hwnd field = GetDlgItem(w, ConfigurationFieldId(key));
  IpAddressControl(field).Clear();
  SetWindowText(field, value);
}

// Reads a field by its setting key for both the check and TakeFields, so the two see the same
// text. Three keys have control ids of their own; the others go through ConfigurationFieldId.
std::string FieldText(Hwnd w, std::string_view key) {
  if (key == "TermId") return GetDlgItemText(w, kConfigTermIdEdit);
  if (key == "LOCID") return GetDlgItemText(w, kConfigLocationIdEdit);
  if (key == "MARKET REPORT FRQUENCY") return GetDlgItemText(w, kConfigReportFrequencyEdit);
  if (IsAddressKey(key)) return AddressText(GetDlgItem(w, ConfigurationFieldId(key)));
  return GetDlgItemText(w, ConfigurationFieldId(key));
}

// Has the same three exceptions as FieldText. A key given its own control id there needs it here
// too, or a fault would send the focus elsewhere.
int FocusId(std::string_view key) {
  if (key == "TermId") return kConfigTermIdEdit;
  if (key == "LOCID") return kConfigLocationIdEdit;
  if (key == "MARKET REPORT FRQUENCY") return kConfigReportFrequencyEdit;
  return ConfigurationFieldId(key);
}

// The third state of the box is stored as 'U'. YesNo turns it into 'N' on the next load, so the
// box then comes back clear.
char BoxValue(Hwnd w, int id) {
  switch (IsDlgButtonChecked(w, id)) {
    case BST_CHECKED: return 'Y';
    case BST_INDETERMINATE: return 'U';
    default: return 'N';
  }
}

// LoadSiteSettingsIntoWindow.
void LoadSiteSettingsIntoWindow(Hwnd w) {
  const std::string site = SiteFile(), user = UserFile();
  for (std::string_view key : SiteSettingKeys()) {
    const size_t width = key == "ExportPath" ? 99 : IsAddressKey(key) ? 15 : 6;
    std::string value = ReadProfile("RSC", key, kNone, width, site);
    // ExportPath has no control in the dialog, so it is kept in the buffer only.
    if (key != "ExportPath") {
      if (IsAddressKey(key))
        ShowAddress(w, key, value);
      else
        SetDlgItemText(w, ConfigurationFieldId(key), value);
    }
    gBuffers[std::string(key)] = std::move(value);
  }
  gBuffers["TermId"] = ReadProfile("RSC", "TermId", kNone, 39, user);
  SetDlgItemText(w, kConfigTermIdEdit, gBuffers["TermId"]);
  // The box disables the download, so it is checked for any stored number other than 1.
  // AUTODOWNLOAD=0 gives a checked box and "0"; a missing key gives 1, a clear box and "1".
  const int32_t autoDownload = GetPrivateProfileInt("Download Settings", "AUTODOWNLOAD", 1, user.c_str());
  CheckDlgButton(w, kConfigAutoDownloadBox, autoDownload != 1 ? BST_CHECKED : 0);
  gAutoDownload = autoDownload != 1 ? "0" : "1";
  // LocationKey is built from the member and trader of the moment, so a reload after another
  // log-on can show another entry.
  gBuffers["LOCID"] = ReadProfile(kUserSettings, LocationKey(), "", 16, user);
  SetDlgItemText(w, kConfigLocationIdEdit, gBuffers["LOCID"]);
}

// Only an exact "Y" counts. A missing key read with width 1 yields "<", the first character of
// kNone, and so becomes 'N'.
char YesNo(const std::string& value) { return value == "Y" ? 'Y' : 'N'; }

// LoadOtherSettingsIntoWindow.
void LoadOtherSettingsIntoWindow(Hwnd w) {
  const std::string user = UserFile();
  // Has to stay ahead of the BROADCASTLOG read below, which takes its value from the same user
  // file.
  if (H().installFolder) HandOnOldIniKey(std::filesystem::path(H().installFolder()) / "KDP.INI", "BROADCASTLOG", user);
  // Counts on the six radio ids being consecutive, 8040 to 8045. Clearing them all first keeps an
  // earlier choice from staying checked beside the one set below.
  for (int id = kConfigEquityIdRadio; id <= kConfigCurrencyNameRadio; ++id) CheckDlgButton(w, id, 0);
  CheckDlgButton(w, kConfigEquityIdRadio, BST_CHECKED);
  // Only a stored "2" selects the name; a missing key or any other text falls back to the id.
  const bool derivativeName = ReadProfile(kUserSettings, "DEVSCR", "1", 2, user) == "2";
  const bool currencyName = ReadProfile(kUserSettings, "CURSCR", "1", 2, user) == "2";
  CheckDlgButton(w, derivativeName ? kConfigDerivativeNameRadio : kConfigDerivativeIdRadio, BST_CHECKED);
  CheckDlgButton(w, currencyName ? kConfigCurrencyNameRadio : kConfigCurrencyIdRadio, BST_CHECKED);
  const char broadcast = YesNo(ReadProfile("RSC", "BROADCASTLOG", kNone, 1, user));
  CheckDlgButton(w, kConfigBroadcastLogBox, broadcast == 'Y' ? BST_CHECKED : 0);
  if (H().broadcastLog) H().broadcastLog(broadcast);
  const char dealCode = YesNo(ReadProfile("RSC", "ADMINFILESETTING", kNone, 1, user));
  CheckDlgButton(w, kConfigDealCodeBox, dealCode == 'Y' ? BST_CHECKED : 0);
  if (H().dealCodeFormat) H().dealCodeFormat(dealCode == 'Y');
  const std::string stored = ReadProfile("RSC", "MARKET REPORT FRQUENCY", "", 3, user);
  // The repaired text is written back only when it differs, so a plain load leaves a good entry
  // untouched. std::stoi below throws on text without a number, so the repair has to return
  // digits.
  const std::string frequency = RepairedMarketReportFrequency(stored);
  if (frequency != stored) WritePrivateProfileString("RSC", "MARKET REPORT FRQUENCY", frequency.c_str(), user.c_str());
  SetDlgItemText(w, kConfigReportFrequencyEdit, frequency);
  // The field counts in tens of seconds: "12" gives 120. A load passes false for the restart,
  // while Save passes true.
  if (H().marketReportPeriod) H().marketReportPeriod(std::stoi(frequency) * 10, false);
  // ReadMarketUpdateFrequency: the period, and the list's entry for it.
  const uint32_t period = H().readUpdateFrequency ? H().readUpdateFrequency() : 180;
  // The positions count on the list holding Slow, Medium and Fast in the order Init adds them. 100
  // selects Fast, 180 selects Medium, and any other period shows Slow.
  ComboBox(GetDlgItem(w, kConfigUpdateFrequencyList)).SetCurSel(period == 100 ? 2 : period == 180 ? 1 : 0);
}

// Overwrites every editable value with the stored one, which is how Close drops unsaved edits. It
// also calls the live switch hooks again with what the file holds.
void Reload(Hwnd w) {
  LoadSiteSettingsIntoWindow(w);
  LoadOtherSettingsIntoWindow(w);
}

// SaveSiteSettings.
void SaveSiteSettings() {
  const std::string site = SiteFile(), user = UserFile();
  // TermId alone goes to the user file; the other keys go to the site file. A key that has no
  // buffer yet is written as empty text, since the map creates the entry on access.
  for (std::string_view key : SiteSettingWriteOrder()) {
    const std::string k(key);
    if (key == "TermId")
      WritePrivateProfileString("RSC", "TermId", gBuffers[k].c_str(), user.c_str());
    else
      WritePrivateProfileString("RSC", k.c_str(), gBuffers[k].c_str(), site.c_str());
  }
}

// SaveOtherSettings.
void SaveOtherSettings(Hwnd w) {
  const std::string user = UserFile();
  WritePrivateProfileString("Download Settings", "AUTODOWNLOAD", gAutoDownload.c_str(), user.c_str());
  // Once logged on, the display choices and both boxes keep their stored values. This matches
  // Change, which leaves the same controls disabled; the settings outside this block are written
  // either way.
  if (!LoggedOn()) {
    // Always the id, because Init disables the equity pair and the load always selects its first
    // button.
    WritePrivateProfileString(kUserSettings, "EQTSCR", "1", user.c_str());
    const bool derivativeId = IsDlgButtonChecked(w, kConfigDerivativeIdRadio) == BST_CHECKED;
    const bool currencyId = IsDlgButtonChecked(w, kConfigCurrencyIdRadio) == BST_CHECKED;
    WritePrivateProfileString(kUserSettings, "DEVSCR", derivativeId ? "1" : "2", user.c_str());
    WritePrivateProfileString(kUserSettings, "CURSCR", currencyId ? "1" : "2", user.c_str());
    const char broadcast[2] = {BoxValue(w, kConfigBroadcastLogBox), 0};
    const char dealCode[2] = {BoxValue(w, kConfigDealCodeBox), 0};
    // The second write is tried only if the first succeeded, so one failure leads to one message.
    // The hooks below still get the new states, which then last for this session only.
    const bool written = WritePrivateProfileString("RSC", "BROADCASTLOG", broadcast, user.c_str()) &&
                         WritePrivateProfileString("RSC", "ADMINFILESETTING", dealCode, user.c_str());
    if (!written) MessageBox(0, "Checkbox status will not be retained", "Status Retain Error", MB_OK);
    // The hook is given 'Y' or 'N' only, even when the file has just received 'U'.
    if (H().broadcastLog) H().broadcastLog(broadcast[0] == 'Y' ? 'Y' : 'N');
    if (H().dealCodeFormat) H().dealCodeFormat(dealCode[0] == 'Y');
  }
  const std::string frequency = GetDlgItemText(w, kConfigReportFrequencyEdit).substr(0, 3);
  WritePrivateProfileString("RSC", "MARKET REPORT FRQUENCY", frequency.c_str(), user.c_str());
  if (H().marketReportPeriod) H().marketReportPeriod(std::atoi(frequency.c_str()) * 10, true);
  // A negative entry means nothing is selected. The warning does not stop the save: the entry
  // still goes to UpdateFrequencyOfEntry, and its result is stored and put in force like any
  // other.
  const int entry = ComboBox(GetDlgItem(w, kConfigUpdateFrequencyList)).CurSel();
  if (entry < 0)
    MessageBox(0, "Incorrect selection of Market Update Frequency\n Setting to default - SLOW", "! Warning !", MB_OK);
  const UpdateFrequency update = UpdateFrequencyOfEntry(entry);
  WritePrivateProfileString("RSC", "MARKET UPDATE FREQUENCY", update.stored, user.c_str());
  if (H().frameRefresh) H().frameRefresh(update.periodMs);
}

bool SaveCheck(Hwnd w) {
  // The check gets its access through callbacks: one reads a field by key, one stages a value in
  // gBuffers, and one stores the location. That last one writes to the user file and tells the
  // hook at once, from inside the check; neither save function writes the location. std::stoll
  // throws on text without digits, so the location must be numeric by then.
  const std::optional<ConfigurationFault> fault = CheckConfigurationSettings(
      [w](std::string_view key) { return FieldText(w, key); }, ConfigurationUser{OrdinaryTrader()},
      [](std::string_view key, std::string value) { gBuffers[std::string(key)] = std::move(value); },
      [](const std::string& location) {
        WritePrivateProfileString(kUserSettings, LocationKey().c_str(), location.c_str(), UserFile().c_str());
        if (H().locationId) H().locationId(std::stoll(location));
      });
  // The first fault ends the save: its message is shown, the focus goes to the field at fault, and
  // false keeps Save from writing its buffers.
  if (fault) {
    if (fault->beep) MessageBeep(MB_OK);
    MessageBox(w, fault->text, fault->caption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(w, FocusId(fault->key)));
    return false;
  }
  return true;
}

// The fields into the buffers, as the check read them.
void TakeFields(Hwnd w) {
  for (std::string_view key : SiteSettingKeys()) {
    // Without a control there is nothing to read, and taking the field's text would wipe the value
    // the load buffered.
    if (key == "ExportPath") continue;
    std::string& buffer = gBuffers[std::string(key)];
    const std::string text = FieldText(w, key);
    // A download address that reads "0.0.0.0" was staged empty by the check.
    if ((key == "PrimaryYEMRA" || key == "SecondaryYEMRA") && text == "0.0.0.0") {
      buffer.clear();
      continue;
    }
    buffer = text;
  }
  gBuffers["TermId"] = GetDlgItemText(w, kConfigTermIdEdit);
  gAutoDownload = IsDlgButtonChecked(w, kConfigAutoDownloadBox) == BST_CHECKED ? "0" : "1";
}

void Save(Hwnd w) {
  // After a fault the window stays in edit mode with the typed text intact, so the user can
  // correct it and save again.
  if (!SaveCheck(w)) return;
  TakeFields(w);
  SaveSiteSettings();
  SaveOtherSettings(w);
  // Told after the writes: the box never reports a change that was not stored.
  MessageBox(w, kConfigurationRestartText, "Message", MB_OK);
  EnableConfigurationEditing(false, w);
  SetFocus(w);
}

void ProfilesButtons(bool enable) {
  if (H().enableProfilesButtons) H().enableProfilesButtons(enable);
}

// The profiles buttons are off while the page is shown, and HidePage turns them on again. Both
// leave the page in view mode, so it never reappears ready for editing.
void ShowPage(Hwnd w) {
  ShowWindow(w, SW_SHOW);
  ProfilesButtons(false);
  EnableConfigurationEditing(false, w);
  BringWindowToTop(w);
  SetFocus(GetDlgItem(w, kConfigChangeButton));
}

void HidePage(Hwnd w) {
  ShowWindow(w, SW_HIDE);
  ProfilesButtons(true);
  EnableConfigurationEditing(false, w);
}

// Acts on the state it finds: a modal dialog ends with result 1, a visible page is hidden, and a
// hidden page is shown. The reload then runs in all three cases.
void Close(Hwnd w) {
  if (gModal) {
    gModal = false;
    // EndDialog only marks the dialog for closing. The window lives until the dialog procedure
    // returns, so the reload below still has its controls.
    EndDialog(w, 1);
    ProfilesButtons(true);
  } else if (IsWindowVisible(w)) {
    HidePage(w);
    if (H().profilesWindow) {
      if (const Hwnd profiles = H().profilesWindow(); profiles != 0) SetFocus(profiles);
    }
  } else {
    ShowPage(w);
  }
  Reload(w);
}

void Change(Hwnd w) {
  // Enables everything first; the lines below then take back what may not change while logged on.
  // In the other order this call would undo them.
  EnableConfigurationEditing(true, w);
  const bool loggedOn = LoggedOn();
  EnableWindow(GetDlgItem(w, kConfigBroadcastLogBox), !loggedOn);
  // Covers the derivative and currency pairs, ids 8042 to 8045. The equity pair lies below the
  // range and stays disabled.
  for (int id = kConfigDerivativeIdRadio; id <= kConfigCurrencyNameRadio; ++id) EnableWindow(GetDlgItem(w, id), !loggedOn);
  if (Administrator()) EnableWindow(GetDlgItem(w, kConfigDealCodeBox), !loggedOn);
  SetFocus(GetDlgItem(w, ConfigurationFieldId("EQTHOST1")));
}

void Escape(Hwnd w) {
  // Close would show a hidden window, so it is called only for a visible one. The two calls at the
  // end run in either case.
  if (IsWindowVisible(w)) {
    // Walks down the window order to the next visible window and gives it the focus before this
    // one disappears. Close may then move the focus on to the profiles window.
    Hwnd next = GetWindow(w, GW_HWNDNEXT);
    while (next != 0 && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
    if (next != 0) SetFocus(next);
    Close(w);
  }
  ProfilesButtons(true);
  EnableConfigurationEditing(false, w);
}

void AddBroadcastLoggingTooltip(Hwnd control) {
  AddControlTooltip(control, "BroadCast Logging cannot be checked after Logon", RGB(200, 240, 250));
}

void Init(Hwnd w) {
  // Stored here because a modal dialog has no other way to make its handle known while it runs.
  gWindow = w;
  if (H().created) H().created(w);
  ComboBox list(GetDlgItem(w, kConfigUpdateFrequencyList));
  // This order is the meaning of the selected index, both in the load and in
  // UpdateFrequencyOfEntry.
  for (const char* entry : {"Slow", "Medium", "Fast"}) list.AddString(entry);
  for (std::string_view key : SiteSettingKeys()) {
    // Address controls are no plain edits and ExportPath has no control, so the six-character
    // limit goes to the remaining fields, the ports.
    if (key == "ExportPath" || IsAddressKey(key)) continue;
    SendMessage(GetDlgItem(w, ConfigurationFieldId(key)), EM_LIMITTEXT, 6, 0);
  }
  SendMessage(GetDlgItem(w, kConfigTermIdEdit), EM_LIMITTEXT, 39, 0);
  // Two digits at most, so the longest period that can be typed is 99, or 990 seconds.
  SendMessage(GetDlgItem(w, kConfigReportFrequencyEdit), EM_LIMITTEXT, 2, 0);
  SendMessage(GetDlgItem(w, kConfigLocationIdEdit), EM_LIMITTEXT, 16, 0);
  // These three are not touched by EnableConfigurationEditing, so they stay disabled in edit mode
  // too.
  EnableWindow(GetDlgItem(w, kConfigEquityIdRadio), false);
  EnableWindow(GetDlgItem(w, kConfigEquityNameRadio), false);
  EnableWindow(GetDlgItem(w, kConfigInterfaceAddress), false);
  EnableConfigurationEditing(false, w);
  // Must follow the filling of the list, since the load selects an entry in it.
  Reload(w);
  ShowWindow(w, SW_SHOW);
  AddBroadcastLoggingTooltip(GetDlgItem(w, kConfigBroadcastLogBox));
  RestoreWindowPosition("CONFIGURATIONSETTINGS", w);
  SetFocus(GetDlgItem(w, kConfigChangeButton));
}

intptr_t ConfigurationSettingsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    // Returning 0 keeps the system from setting its own default focus over the one Init chose.
    case WM_INITDIALOG: Init(w); return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kConfigChangeButton: Change(w); return 1;
        case kConfigSaveButton: Save(w); return 1;
        case kConfigCancelButton: Close(w); return 1;
        case IDCANCEL: Escape(w); return 1;
        case kConfigUpdateFrequencyList: return 1;  // applied by Save
        default: return 0;
      }
    case WM_CLOSE: Close(w); return 1;
    case WM_DESTROY:
      // The window still exists during WM_DESTROY, so its position can be read here for the next
      // opening.
      SaveWindowPosition("CONFIGURATIONSETTINGS", w);
      // The test keeps the destruction of one window from clearing the handle of another made
      // since.
      if (gWindow == w) gWindow = 0;
      if (H().destroyed) H().destroyed();
      if (H().profilesWindow) {
        if (const Hwnd profiles = H().profilesWindow(); profiles != 0) SetFocus(profiles);
      }
      return 1;
    default:
      // Toggles the page without the reload Close performs, so typed but unsaved text stays in the
      // fields.
      if (message == ipc::AM_SHOW_HIDE) {
        if (IsWindowVisible(w))
          HidePage(w);
        else
          ShowPage(w);
        return 1;
      }
      return 0;
  }
}

// The template's rows: label, production address and port, disaster recovery address and port
// (empty: "Mcast IP/Port Same as Production").
struct SegmentRow {
  const char* label;
  const char *host, *port, *drHost, *drPort;
};
// Every non-empty key must be one of SiteSettingKeys(), because the row's control ids are looked
// up from it.
constexpr SegmentRow kSegmentRows[] = {
    {"Equity 1", "EQTHOST1", "EQTPORT1", "EQTHOST3", "EQTPORT3"},
    {"Equity 2", "EQTHOST2", "EQTPORT2", "EQTHOST4", "EQTPORT4"},
    {"Narv", "Primary", "PortNo1", "Secondary", "PortNo2"},
    {"MCast IP 1", "EQTMultiCastAdd", "EQTUDPPort", "", ""},
    {"MCast IP 2", "EQTMultiCastAdd2", "EQTUDPPort2", "", ""},
    {"Derivative 1", "DERHOST1", "DERPORT1", "DERHOST3", "DERPORT3"},
    {"Derivative 2", "DERHOST2", "DERPORT2", "DERHOST4", "DERPORT4"},
    {"MCast IP", "DERMultiCastAdd", "DERUDPPort", "", ""},
    {"Currency 1", "QELHOST1", "QELPORT1", "QELHOST3", "QELPORT3"},
    {"Currency 2", "QELHOST2", "QELPORT2", "QELHOST4", "QELPORT4"},
    {"MCastIP", "QELMultiCastAdd", "QELUDPPort", "", ""},
};

DialogItem Address(std::string_view key, DlgRect r) {
  return dlg::Control("", ConfigurationFieldId(key), WC_IPADDRESS, WS_TABSTOP | WS_BORDER, r);
}

std::vector<DialogItem> Items() {
  std::vector<DialogItem> items = {
      dlg::LText("Segment", -1, {6, 6, 50, 8}),
      dlg::GroupBox("Production", -1, {60, 2, 150, 182}),
      dlg::GroupBox("Disaster Recovery", -1, {214, 2, 150, 182}),
      dlg::LText("IP", -1, {66, 12, 70, 8}),
      dlg::LText("Port", -1, {170, 12, 30, 8}),
      dlg::LText("IP", -1, {220, 12, 70, 8}),
      dlg::LText("Port", -1, {324, 12, 30, 8}),
  };
  // Eleven rows, 15 units apart, put the last one at 172. With its height of 12 it ends at 184,
  // the lower edge of both group boxes, so another row needs taller boxes and a shift of
  // everything below.
  int y = 22;
  for (const SegmentRow& row : kSegmentRows) {
    items.push_back(dlg::LText(row.label, -1, {6, y + 2, 52, 8}));
    items.push_back(Address(row.host, {66, y, 98, 12}));
    // The second equity UDP port takes any characters; every other port digits only.
    const uint32_t digits = std::string_view(row.port) == "EQTUDPPort2" ? 0 : ES_NUMBER;
    items.push_back(dlg::EditText(ConfigurationFieldId(row.port), {168, y, 36, 12}, digits));
    if (*row.drHost) {
      items.push_back(Address(row.drHost, {220, y, 98, 12}));
      items.push_back(dlg::EditText(ConfigurationFieldId(row.drPort), {322, y, 36, 12}, ES_NUMBER));
    } else {
      items.push_back(dlg::LText("Mcast IP/Port Same as Production", -1, {220, y + 2, 138, 8}));
    }
    y += 15;
  }
  // The deal code box starts hidden, and EnableConfigurationEditing shows it to administrators.
  // WS_GROUP on the first button of each radio pair keeps the three pairs independent of each
  // other.
  const std::vector<DialogItem> rest = {
      dlg::GroupBox("General Settings", -1, {6, 188, 200, 78}),
      dlg::LText("Term ID", -1, {12, 200, 50, 8}),
      dlg::EditText(kConfigTermIdEdit, {70, 198, 130, 12}, ES_UPPERCASE),
      dlg::LText("GAQ Port", -1, {12, 214, 50, 8}),
      dlg::EditText(ConfigurationFieldId("GAQPort"), {70, 212, 40, 12}, ES_NUMBER),
      dlg::LText("Interface IP", -1, {12, 228, 50, 8}),
      dlg::Control("", kConfigInterfaceAddress, WC_IPADDRESS, WS_BORDER, {70, 226, 98, 12}),
      dlg::Hidden(dlg::ThreeStateBox("Admin &Trade CSV File /Feed Format with Deal Code", kConfigDealCodeBox,
                                     {12, 240, 190, 10})),
      dlg::ThreeStateBox("&Broadcast Logging", kConfigBroadcastLogBox, {12, 252, 100, 10}),
      dlg::GroupBox("Master Download Settings", -1, {210, 188, 154, 78}),
      dlg::LText("Primary YEMRA IP", -1, {216, 200, 60, 8}),
      Address("PrimaryYEMRA", {280, 198, 80, 12}),
      dlg::LText("Secondary YEMRA IP", -1, {216, 214, 62, 8}),
      Address("SecondaryYEMRA", {280, 212, 80, 12}),
      dlg::CheckBox("Auto master download disable", kConfigAutoDownloadBox, {216, 230, 140, 10}),
      dlg::GroupBox("Other Settings(Immediately Apply)", -1, {6, 270, 200, 62}),
      dlg::LText("Market Report Frequency", -1, {12, 282, 90, 8}),
      dlg::EditText(kConfigReportFrequencyEdit, {104, 280, 20, 12}, ES_NUMBER),
      dlg::LText("x 10 Sec", -1, {128, 282, 40, 8}),
      dlg::LText("Market Information Update Frequency", -1, {12, 294, 100, 18}),
      dlg::ComboBox(kConfigUpdateFrequencyList, {136, 296, 64, 60}),
      dlg::LText("Location ID:", -1, {12, 316, 50, 8}),
      dlg::EditText(kConfigLocationIdEdit, {70, 314, 130, 12}, ES_NUMBER),
      dlg::GroupBox("Scrip Id / Name Display", -1, {210, 270, 154, 62}),
      dlg::LText("Equity", -1, {216, 282, 40, 8}),
      dlg::RadioButton("Scrip Id", kConfigEquityIdRadio, {262, 282, 44, 10}, WS_GROUP),
      dlg::RadioButton("Scrip Name", kConfigEquityNameRadio, {308, 282, 52, 10}),
      dlg::LText("Derivative", -1, {216, 298, 40, 8}),
      dlg::RadioButton("Scrip Id", kConfigDerivativeIdRadio, {262, 298, 44, 10}, WS_GROUP),
      dlg::RadioButton("Scrip Name", kConfigDerivativeNameRadio, {308, 298, 52, 10}),
      dlg::LText("Currency", -1, {216, 314, 40, 8}),
      dlg::RadioButton("Scrip Id", kConfigCurrencyIdRadio, {262, 314, 44, 10}, WS_GROUP),
      dlg::RadioButton("Scrip Name", kConfigCurrencyNameRadio, {308, 314, 52, 10}),
      dlg::PushButton("C&hange", kConfigChangeButton, {84, 340, 60, 14}),
      dlg::PushButton("&Save", kConfigSaveButton, {154, 340, 60, 14}),
      dlg::PushButton("&Cancel", kConfigCancelButton, {224, 340, 60, 14}),
  };
  items.insert(items.end(), rest.begin(), rest.end());
  return items;
}

}  // namespace

// The hooks object is built on the first call, so code that runs during static construction can
// already install hooks.
ConfigurationSettingsHooks& ConfigurationSettingsSeams() {
  static ConfigurationSettingsHooks hooks;
  return hooks;
}

// The id is the base plus the key's position, so the third key gets 8102. An unknown key gives -1,
// the id the labels carry as well, so callers should pass only keys from the list.
int ConfigurationFieldId(std::string_view key) {
  const auto keys = SiteSettingKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return kConfigSiteFieldBase + int(i);
  return -1;
}

// Items() runs during static construction, so SiteSettingKeys() has to be usable that early.
const DialogTemplate CONFIGURATIONSETTINGS{"CONFIGURATIONSETTINGS",
                                           "Configuration Settings",
                                           WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                           DlgRect{0, 0, 370, 360},
                                           DialogFont{"MS Sans Serif", 8},
                                           Items()};

Hwnd ConfigurationSettingsWindow() { return gWindow; }

void EnableConfigurationEditing(bool enable, Hwnd w) {
  // ShowConfigurationSettingsPage passes 0 here when the window could not be made.
  if (w == 0) return;
  for (std::string_view key : SiteSettingKeys())
    if (key != "ExportPath") EnableWindow(GetDlgItem(w, ConfigurationFieldId(key)), enable);
  for (int id : {kConfigTermIdEdit, kConfigSaveButton, kConfigCancelButton, kConfigUpdateFrequencyList,
                 kConfigBroadcastLogBox, kConfigReportFrequencyEdit, kConfigDerivativeIdRadio,
                 kConfigDerivativeNameRadio, kConfigCurrencyIdRadio, kConfigCurrencyNameRadio, kConfigAutoDownloadBox})
    EnableWindow(GetDlgItem(w, id), enable);
  const Hwnd dealCode = GetDlgItem(w, kConfigDealCodeBox);
  // The role is looked up on every call, so a log-on or log-off shows in this box only at the next
  // one.
  if (Administrator()) {
    ShowWindow(dealCode, SW_SHOW);
    EnableWindow(dealCode, enable);
  } else {
    ShowWindow(dealCode, SW_HIDE);
    EnableWindow(dealCode, false);
  }
  // Only an ordinary trader may edit the location, and only in edit mode.
  EnableWindow(GetDlgItem(w, kConfigLocationIdEdit), OrdinaryTrader() && enable);
  EnableWindow(GetDlgItem(w, kConfigChangeButton), true);
}

void EnableConfigurationBroadcastLog(bool enable) {
  if (gWindow != 0) EnableWindow(GetDlgItem(gWindow, kConfigBroadcastLogBox), enable);
}

Hwnd OpenConfigurationSettingsWindow() {
  gModal = false;
  // IsWindow catches a handle whose window is gone. A window that still exists is only shown
  // again: Init does not run, so its fields are not reloaded.
  if (gWindow == 0 || !IsWindow(gWindow)) gWindow = CreateDialog(CONFIGURATIONSETTINGS, MainWindow(), ConfigurationSettingsDlgProc);
  if (gWindow != 0) ShowWindow(gWindow, SW_SHOW);
  return gWindow;
}

void ShowConfigurationSettingsPage() {
  if (gWindow != 0 && IsWindow(gWindow)) {
    ShowWindow(gWindow, SW_SHOW);
    BringWindowToTop(gWindow);
    SetFocus(gWindow);
  } else if (OpenConfigurationSettingsWindow() != 0) {
    SetFocus(GetDlgItem(gWindow, kConfigChangeButton));
  }
  EnableConfigurationEditing(false, gWindow);
  ProfilesButtons(false);
}

void RunConfigurationSettingsDialog() {
  // Has to be set before DialogBox, which returns only after the dialog has ended; Close reads the
  // flag in the meantime.
  gModal = true;
  if (DialogBox(CONFIGURATIONSETTINGS, MainWindow(), ConfigurationSettingsDlgProc) == -1)
    MessageBox(0, "Failed to Create Configuration Setting Dialog", "ERROR!", MB_OK);
  gModal = false;
  gWindow = 0;
}

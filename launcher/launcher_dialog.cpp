/*
 * Builds the launcher's dialog in code and runs it from a minimized host window. WinMain takes the
 * instance lock, creates that window and posts the message on which it opens the modal dialog.
 * Commands in the dialog refresh a row, check the server's lists or enter RunLauncherSequence,
 * which makes the transfers in a fixed order, hands over the log-on and starts the workstation.
 * State is shared through Launcher(): ready means a check got its connection, and running keeps
 * other commands out while transfers dispatch messages. CheckLoginFields stores the password
 * there, and the sequence wipes it on each way out.
 */
#include "launcher/launcher_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "ipc/logon_handover.h"
#include "launcher/download_info.h"
#include "launcher/launcher_link.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_state.h"
#include "launcher/list_reading.h"
#include "launcher/master_downloads.h"
#include "platform/files/install_path.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/instance_lock.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

using namespace platform;

namespace launcher {
namespace {

// Lies just above WM_USER (1024), in the range a window class may use for its own messages.
constexpr uint32_t kRunDialogMessage = 1025;
// The doubled ampersand is drawn as one, and the single one marks L as the access key.
// DrawLoginButton has a buffer of exactly this length, so a longer caption needs a larger one.
constexpr const char* kLoginCaption = "Download && &Login";

// One row's controls at a row's height, in dialog units.
std::vector<DialogItem> MasterRowItems() {
  // Rows are 14 units apart, in the order of kMasterRows: y is 36, 50, 64 and so on. The
  // surrounding group box ends at 12 + 98 = 110, so a row at 92 still fits and one at 106 would
  // cross its edge.
  std::vector<DialogItem> items;
  int y = 36;
  for (const MasterRow& row : kMasterRows) {
    items.push_back(dlg::LText(row.label, -1, {14, y + 1, 44, 8}));
    items.push_back(dlg::CheckBox("", row.downloadBox, {66, y, 12, 10}));
    items.push_back(dlg::EditText(row.statusField, {84, y - 1, 110, 12}, ES_READONLY));
    items.push_back(dlg::EditText(row.datedField, {198, y - 1, 56, 12}, ES_READONLY));
    items.push_back(dlg::CheckBox("", row.clearBox, {266, y, 12, 10}));
    y += 14;
  }
  return items;
}

// In a Win32 dialog the order of the items is the tab order, so the master rows are placed between
// the headings and the periodic, version and login controls.
std::vector<DialogItem> LauncherItems() {
  std::vector<DialogItem> items{
      dlg::GroupBox("Download Settings", -1, {4, 2, 289, 214}),
      dlg::GroupBox("Master Download", -1, {8, 12, 281, 98}),
      dlg::LText("Type", -1, {14, 24, 40, 8}),
      dlg::LText("Download", -1, {56, 24, 34, 8}),
      dlg::LText("Status", -1, {124, 24, 40, 8}),
      dlg::LText("File Dated", -1, {206, 24, 44, 8}),
      dlg::LText("Clear && Download", -1, {236, 20, 52, 16}),
  };
  for (DialogItem& item : MasterRowItems()) items.push_back(item);
  const std::vector<DialogItem> rest{
      dlg::GroupBox("Periodic Master Download Set Up", -1, {8, 112, 281, 48}),
      dlg::LText("Type", -1, {14, 122, 40, 8}),
      dlg::LText("Option", -1, {66, 122, 40, 8}),
      dlg::LText("Status", -1, {136, 122, 40, 8}),
      dlg::LText("Download Now", -1, {240, 122, 48, 8}),
      dlg::LText("Basket", -1, {14, 135, 44, 8}),
      dlg::ComboBox(kBasketSchedule, {62, 133, 62, 60}),
      dlg::LText("", kBasketStatus, {132, 135, 104, 8}),
      dlg::CheckBox("", kBasketNowBox, {262, 134, 12, 10}),
      dlg::LText("SPR Files", -1, {14, 149, 44, 8}),
      dlg::ComboBox(kSprSchedule, {62, 147, 62, 60}),
      dlg::LText("", kSprStatus, {132, 149, 104, 8}),
      dlg::CheckBox("", kSprNowBox, {262, 148, 12, 10}),
      dlg::GroupBox("KDP Versions", -1, {8, 162, 281, 32}),
      dlg::LText("Current Version", -1, {14, 176, 54, 8}),
      dlg::LText("", kCurrentVersionText, {70, 176, 34, 8}),
      dlg::Hidden(dlg::Bitmap("141", kNewVersionBitmap, {108, 172, 16, 16})),
      dlg::LText("Available Version", kAvailableVersionLabel, {132, 176, 60, 8}),
      dlg::ComboBox(kVersionList, {196, 174, 86, 80}),
      dlg::PushButton("&Check files for download", kCheckFilesButton, {8, 198, 110, 14}),
      dlg::PushButton("Only &Download", kOnlyDownloadButton, {209, 198, 80, 14}),
      dlg::GroupBox("", -1, {4, 218, 289, 50}),
      dlg::LText(" Login Details", kLoginDetailsLabel, {10, 224, 60, 8}),
      dlg::LText("Broker", -1, {10, 238, 26, 8}),
      dlg::EditText(kMemberIdEdit, {38, 236, 40, 12}),
      dlg::LText("Trader", -1, {86, 238, 26, 8}),
      dlg::EditText(kTraderIdEdit, {112, 236, 40, 12}),
      dlg::LText("Password", -1, {160, 238, 34, 8}),
      dlg::EditText(kPasswordEdit, {196, 236, 60, 12}, ES_PASSWORD),
      dlg::CheckBox("&Skip Download", kSkipDownloadBox, {10, 252, 70, 10}),
      dlg::OwnerDrawButton(kLoginCaption, kLoginButton, {196, 250, 92, 14}),
      dlg::LText("Reply", -1, {6, 276, 24, 8}),
      dlg::LText("", kReplyLine, {32, 276, 200, 8}),
      dlg::Hidden(dlg::PushButton("Stop ", kStopButton, {240, 274, 50, 14})),
  };
  items.insert(items.end(), rest.begin(), rest.end());
  return items;
}

// Created when the host window is created and deleted when it goes. The dialog procedure uses it
// in between and falls back to the system brush while it is 0.
HBrush& ButtonFaceBrush() {
  static HBrush brush = 0;
  return brush;
}

// One lock shared by WinMain, which takes it, and by Cancel and the end of the sequence, which
// release it.
InstanceLock& LauncherMutex() {
  static InstanceLock lock;
  return lock;
}

// These helpers go through the stored dialog handle, so InitDialog has to set it before any of
// them is used.
Hwnd Item(int id) { return GetDlgItem(Launcher().dialog, id); }
void Enable(int id, bool enable) { EnableWindow(Item(id), enable); }
bool Checked(int id) { return IsDlgButtonChecked(Launcher().dialog, id) == BST_CHECKED; }

// Returns at most maxChars characters; the buffer has one more place for the terminator. Longer
// text is cut, so a caller that wants to notice excess must ask for more than it accepts.
std::string ItemText(Hwnd dialog, int id, int maxChars) {
  std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '\0');
  GetDlgItemText(dialog, id, buffer.data(), static_cast<int>(buffer.size()));
  std::string text(buffer.data());
  std::memset(buffer.data(), 0, buffer.size());
  return text;
}

// Zeroes the characters in place before the length is dropped. The writes go through a volatile
// pointer because the compiler could otherwise leave them out as having no effect.
void Wipe(std::string& text) {
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

void ErrorBox(Hwnd owner, const std::string& text) { MessageBox(owner, text, "ERROR", MB_OK | MB_ICONERROR); }

// Skipping disables the download controls and shortens the login caption. Taking the tick away
// first enables everything and then switches off again the download boxes overruled by another
// tick, so the order of these steps matters.
void SkipToggled() {
  const bool skip = Checked(kSkipDownloadBox);
  Enable(kCheckFilesButton, !skip);
  for (const MasterRow& row : kMasterRows) {
    Enable(row.downloadBox, !skip);
    Enable(row.clearBox, !skip);
  }
  for (int id : {kBasketSchedule, kSprSchedule, kBasketNowBox, kSprNowBox, kOnlyDownloadButton, kVersionList})
    Enable(id, !skip);
  if (skip) {
    SetDlgItemText(Launcher().dialog, kLoginButton, "&Login");
    return;
  }
  // Derivatives and currency are handled here directly; the other three rows get the same
  // treatment from RefreshRowStatus, which does so once a check has succeeded.
  if (Checked(1062)) Enable(1005, false);
  if (Checked(1043)) Enable(1058, false);
  SetDlgItemText(Launcher().dialog, kLoginButton, kLoginCaption);
  for (int kind : {kEquityKind, kEquityDetailKind, kDpFileKind}) RefreshRowStatus(kind);
}

// Stores the handle first, because the helpers depend on it. The defaults for folder, dates and
// ready are set before ReadLauncherSettings, so they cannot overwrite anything it stores.
void InitDialog(Hwnd dialog) {
  LauncherState& s = Launcher();
  s.dialog = dialog;
  ShowWindow(dialog, SW_SHOW);
  SendMessage(dialog, WM_SETICON, 0, static_cast<LParam>(LoadIcon(0, MAKEINTRESOURCE(142))));
  for (int combo : {kBasketSchedule, kSprSchedule}) {
    for (const char* text : {"Select", "Daily", "Weekly", "Monthly"})
      SendDlgItemMessage(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(text));
    SendDlgItemMessage(dialog, combo, CB_SETCURSEL, 0, 0);
  }
  SendDlgItemMessage(dialog, kVersionList, CB_ADDSTRING, 0, reinterpret_cast<LParam>("Select"));
  SendDlgItemMessage(dialog, kVersionList, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(dialog, kMemberIdEdit, EM_LIMITTEXT, 4, 0);
  SendDlgItemMessage(dialog, kTraderIdEdit, EM_LIMITTEXT, 4, 0);
  // The field takes 12 characters although 10 are allowed, so an overlong password is reported by
  // CheckLoginFields instead of being cut unnoticed while typing.
  SendDlgItemMessage(dialog, kPasswordEdit, EM_LIMITTEXT, 12, 0);
  // A folder that was set before the dialog opened is kept.
  if (s.installFolder.empty()) s.installFolder = InstallationFolder();
  s.newrels = s.installFolder / "newrels";
  for (std::string& date : s.lastDate) date = std::string(kNeverDownloaded);
  s.ready = false;
  ReadLauncherSettings(dialog);
  s.fileToStart = "kdp.exe";
  SetFocus(dialog);
  SetForegroundWindow(dialog);
}

// Turns a control id into an action. Enter has no action of its own and calls this function once
// more with the id of one of the two run buttons.
void OnCommand(Hwnd dialog, int id) {
  LauncherState& s = Launcher();
  // A run under way owns the dialog: its inputs are disabled, and nothing
  // else may start while it dispatches messages between transfers.
  if (s.running && id != kStopButton) {
    Diagnostic("launcher: command %d during a run is ignored", id);
    return;
  }
  switch (id) {
    case IDOK: {
      // Enter follows the focus: in the login fields, on the skip box or on the login button it
      // means log in, anywhere else it means only download.
      const Hwnd focus = GetFocus();
      const bool login = focus == Item(kMemberIdEdit) || focus == Item(kTraderIdEdit) ||
                         focus == Item(kPasswordEdit) || focus == Item(kSkipDownloadBox) ||
                         focus == Item(kLoginButton);
      OnCommand(dialog, login ? kLoginButton : kOnlyDownloadButton);
      return;
    }
    case IDCANCEL:
      // The lock goes before the dialog closes, so another launcher can start from then on.
      LauncherMutex().Release();
      EndDialog(dialog, 0);
      return;
    // Either box of a row leads to the same refresh, which reads both boxes itself.
    case 1003: case 1034: RefreshRowStatus(kEquityKind); return;
    case 1004: case 1049: RefreshRowStatus(kEquityDetailKind); return;
    case 1061: case 1050: RefreshRowStatus(kDpFileKind); return;
    case 1005: case 1062: RefreshRowStatus(kDerivativesKind); return;
    case 1058: case 1043: RefreshRowStatus(kCurrencyKind); return;
    case kSkipDownloadBox: SkipToggled(); return;
    // Downloading now makes the schedule irrelevant for this run, so the combo is greyed while the
    // box is ticked.
    case kBasketNowBox: Enable(kBasketSchedule, !Checked(kBasketNowBox)); return;
    case kSprNowBox: Enable(kSprSchedule, !Checked(kSprNowBox)); return;
    case kCheckFilesButton:
      // After a successful check the button stays disabled, since ready is set and there is
      // nothing more to check. A failed one enables it again for another try.
      Enable(kCheckFilesButton, false);
      if (!s.ready) {
        s.running = true;
        const int ok = CheckFilesForDownload(dialog);
        s.running = false;
        if (!ok) Enable(kCheckFilesButton, true);
      }
      return;
    case kStopButton: EnableLauncherInputs(true); return;
    case kLoginButton:
      // The sequence relies on the ids and the password that CheckLoginFields stores, so it starts
      // only if all fields passed.
      if (CheckLoginFields(dialog)) RunLauncherSequence(dialog, kLoginButton);
      return;
    case kOnlyDownloadButton: RunLauncherSequence(dialog, kOnlyDownloadButton); return;
    default: return;
  }
}

// Serves the minimized host window, which opens the dialog and ends the message loop once the
// dialog has closed.
LResult LauncherWndProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_CREATE:
      ButtonFaceBrush() = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      return 0;
    case WM_QUERYOPEN:
      // Answering 0 refuses to restore the window from its minimized state.
      return 0;
    case kRunDialogMessage:
      // DialogBox returns when the dialog has ended, so the lines after it are the shutdown path;
      // -1 means that it could not be created.
      if (DialogBox(KDPLAUNCHER, hwnd, LauncherDlgProc) == -1)
        MessageBox(hwnd, "KDP Launcher Dialog Creation Failed!!", "ERROR", MB_OK | MB_ICONERROR);
      PostMessage(hwnd, WM_DESTROY, 0, 0);
      return 0;
    case WM_DESTROY:
      // The handle is set to 0 after deletion, so a second WM_DESTROY does not delete the brush
      // twice.
      if (ButtonFaceBrush()) DeleteObject(ButtonFaceBrush());
      ButtonFaceBrush() = 0;
      CloseLauncherLog();
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Built during static initialization, before WinMain runs. LauncherItems must therefore not depend
// on anything set at run time, such as the launcher state.
const DialogTemplate KDPLAUNCHER{"KDPLAUNCHER",
                                 "NARV - KDP",
                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                 DlgRect{0, 0, 297, 292},
                                 DialogFont{"MS Sans Serif", 10},
                                 LauncherItems()};

// Writes the progress of one kind into its status field: 0 start, 1 count, 2 done, 3 error.
// Another state, a kind without a field or a closed dialog changes nothing.
void ShowDownloadStatus(int state, int kind) {
  const LauncherState& s = Launcher();
  int field = 0;
  if (const MasterRow* row = RowOfKind(kind)) field = row->statusField;
  else if (kind == kBasketKind) field = kBasketStatus;
  else if (kind == kSprKind) field = kSprStatus;
  if (!field || !s.dialog) return;
  std::string text;
  switch (state) {
    case 0: text = kind == kBasketKind || kind == kSprKind ? "     Downloading Start..." : "     Downloading Start   "; break;
    case 1: {
      // The equity detail and DP file rows have no count of their own in the list and use the
      // equity total. With two files fetched and an equity count of 5 the text is "Downloading 2
      // of 5 files".
      const int listed = kind == kEquityDetailKind || kind == kDpFileKind ? s.listedCount[kEquityKind] : s.listedCount[kind];
      text = "Downloading " + std::to_string(s.fetchedCount) + " of " + std::to_string(listed) + " files";
      break;
    }
    case 2: text = "                      Done"; break;
    case 3: text = "                     Error"; break;
    default: return;
  }
  SetDlgItemText(s.dialog, field, text);
  InvalidateRect(s.dialog, nullptr, true);
  // Paints at once instead of leaving the new text to the next paint message.
  UpdateWindow(s.dialog);
}

// Derives a row's text from its boxes and listed count. The clear box takes precedence: it shows
// the count, even 0, and locks the download box. Before a successful check the text is blank and
// the boxes keep their state.
void RefreshRowStatus(int kind) {
  const LauncherState& s = Launcher();
  const MasterRow* row = RowOfKind(kind);
  if (!row || !s.dialog) return;
  if (!s.ready) {
    SetDlgItemText(s.dialog, row->statusField, "");
    return;
  }
  const int32_t count = kind == kEquityDetailKind || kind == kDpFileKind ? s.listedCount[kEquityKind] : s.listedCount[kind];
  const std::string files = "        " + std::to_string(count) + " Files to Download";
  if (Checked(row->clearBox)) {
    SetDlgItemText(s.dialog, row->statusField, files);
    Enable(row->downloadBox, false);
    return;
  }
  if (Checked(row->downloadBox))
    SetDlgItemText(s.dialog, row->statusField, count == 0 ? "          Masters Updated" : files);
  else
    SetDlgItemText(s.dialog, row->statusField, "");
  Enable(row->downloadBox, true);
}

// The check and stop buttons are not included; OnCommand and RunLauncherSequence set those
// themselves.
void EnableLauncherInputs(bool enable) {
  for (const MasterRow& row : kMasterRows) {
    Enable(row.clearBox, enable);
    Enable(row.downloadBox, enable);
  }
  for (int id : {kBasketSchedule, kSprSchedule, kBasketNowBox, kSprNowBox, kVersionList, kMemberIdEdit, kTraderIdEdit,
                 kPasswordEdit, kSkipDownloadBox, kLoginButton, kOnlyDownloadButton})
    Enable(id, enable);
}

// Tests member, trader and password in that order and stops at the first problem, with the focus
// on the field concerned. The launcher state changes only after all three have passed.
bool CheckLoginFields(Hwnd dialog) {
  LauncherState& s = Launcher();
  const std::string member = ItemText(dialog, kMemberIdEdit, 4);
  if (!IsDigits(member)) {
    SetDlgItemText(dialog, kReplyLine, "Invalid MemberId");
    MessageBeep(MB_OK);
    SetFocus(Item(kMemberIdEdit));
    return false;
  }
  const std::string trader = ItemText(dialog, kTraderIdEdit, 4);
  if (!IsDigits(trader)) {
    SetDlgItemText(dialog, kReplyLine, "Invalid TraderId");
    MessageBeep(MB_OK);
    SetFocus(Item(kTraderIdEdit));
    return false;
  }
  // Asks for 11 characters, one more than allowed. A password of 12 arrives cut to 11 and is still
  // refused as too long.
  std::string password = ItemText(dialog, kPasswordEdit, 11);
  const char* problem = password.empty()          ? "Password should not be blank"
                        : password.size() > 10    ? "Password should not be more than 10 characters"
                                                  : nullptr;
  if (problem) {
    Wipe(password);
    SetFocus(Item(kPasswordEdit));
    SetDlgItemText(dialog, kReplyLine, problem);
    for (int i = 0; i < 3; ++i) MessageBeep(MB_OK);
    return false;
  }
  s.memberId = member;
  s.traderId = trader;
  // The previous password is zeroed first, because assigning a new string does not promise to
  // overwrite the old characters.
  Wipe(s.password);
  s.password = std::move(password);
  return true;
}

// Runs a whole session for either button: transfers unless skipped, then settings, hand-over and
// the start of the workstation. A failed connection or a failed compulsory version ends it early;
// other transfer failures are reported and the run goes on.
void RunLauncherSequence(Hwnd dialog, int command) {
  LauncherState& s = Launcher();
  // 1.
  SetDlgItemText(dialog, kReplyLine, "");
  Enable(kStopButton, true);
  EnableLauncherInputs(false);
  ReadDialogChoices(dialog);
  s.running = true;
  // 2.
  if (!s.choices.skipDownload) {
    // A check made earlier with the button is not repeated. If the connection fails here, the
    // inputs come back so that the user can try again.
    if (!s.ready && !CheckFilesForDownload(dialog)) {
      Wipe(s.password);
      s.running = false;
      EnableLauncherInputs(true);
      return;
    }
    if (UploadMemberFiles()) WriteLauncherLog("Uploading member files failed");
    // Asks for the entries listed under version -1. FillVersionList leaves these out of the combo,
    // so the user cannot pick them.
    if (DownloadVersionFiles(-1)) WriteLauncherLog("OTHERS file download failed");
    const int compulsory = FindCompulsoryVersion();
    switch (DownloadVersionFiles(compulsory)) {
      case 1: {
        const std::string text = "Compulsory Version " + std::to_string(compulsory) +
                                 " failed to download. Please download it manually from YEMRA";
        WriteLauncherLog(text);
        ErrorBox(dialog, text);
        // The inputs stay disabled: the dialog can only be closed.
        Wipe(s.password);
        s.running = false;
        return;
      }
      case 0:
        // Later steps compare with the raised version: after going from 10 to 12, choosing 12 in
        // the combo finds nothing to do.
        s.currentVersion = compulsory;
        SetDlgItemText(dialog, kCurrentVersionText, CurrentVersionText(std::to_string(compulsory)));
        break;
      default:
        break;
    }
    // 5.
    const int order[] = {kEquityKind, kEquityDetailKind, kDpFileKind, kDerivativesKind, kCurrencyKind, kBasketKind, kSprKind};
    // The first loop works out the days for all kinds, even after due has become true, so that
    // none is left with an old value when the second loop decides kind by kind.
    bool due = s.choices.basketNow || s.choices.sprNow;
    for (int kind : order) {
      s.daysSince[kind] = DaysSinceDownload(kind);
      due = due || s.daysSince[kind] != 0 || s.choices.clear[kind];
    }
    if (due) {
      s.fetchedCount = 0;
      for (int kind : order) {
        if (IsKindDue(kind)) RunMasterKind(kind);
        // Equity, equity detail and DP files are counted together against the equity total, so the
        // counter goes back to 0 only after the last of the three. Derivatives, currency and
        // basket each end a count of their own.
        if (kind == kDpFileKind || kind == kDerivativesKind || kind == kCurrencyKind || kind == kBasketKind)
          s.fetchedCount = 0;
      }
    }
    // 6.
    std::string chosen = ItemText(dialog, kVersionList, 9);
    if (chosen != "Select" && !chosen.empty()) {
      // The combo shows versions with dots while the table holds plain numbers, so "1.0.7" becomes
      // 107.
      std::string digits;
      for (char c : chosen)
        if (c != '.') digits += c;
      const int version = std::atoi(digits.c_str());
      switch (DownloadVersionFiles(version)) {
        case 0:
          s.currentVersion = version;
          SetDlgItemText(dialog, kCurrentVersionText, CurrentVersionText(std::to_string(version)));
          break;
        case 1: {
          // Unlike a compulsory version, a chosen one may fail without ending the run; the current
          // version number stays as it was.
          const std::string text =
              "Version " + std::to_string(version) + " failed to download. Please download it manually from YEMRA";
          WriteLauncherLog(text);
          ErrorBox(dialog, text);
          break;
        }
        default:
          break;
      }
    }
    // 7.
    if (DownloadMemberFiles()) WriteLauncherLog("Downloading member wise files failes");
  }
  // 3.-4.
  CloseLauncherLog();
  // Its QUIT may wait on a silent host: the connection closes beside the
  // window, which keeps answering meanwhile.
  if (std::unique_ptr<LauncherConnection> closing = std::move(s.connection)) {
    // The pointer was moved out first, so s.connection is already empty and a message handled
    // meanwhile cannot reach the closing connection.
    RunBesideWindow([&closing] {
      closing.reset();
      return true;
    });
  }
  WriteLoginSettings(command);
  // Remembers whether a hand-over exists, so that a failed start can withdraw it. It has to be
  // written before the password is wiped and before the workstation starts. If writing fails, the
  // start is attempted anyway.
  bool tokenWritten = false;
  if (command == kLoginButton) {
    std::string error;
    tokenWritten = WriteLogonHandover(s.installFolder, {s.memberId, s.traderId, s.password}, &error);
    if (!tokenWritten) Diagnostic("launcher: the log-on hand-over could not be written: %s", error.c_str());
  }
  Wipe(s.password);
  // 5.
  const bool started = s.hooks.startWorkstation && s.hooks.startWorkstation(s.installFolder, s.fileToStart);
  // A missing start hook counts as a failed start. The stored password entry is blanked and the
  // hand-over withdrawn, as no workstation is there to take them up.
  if (!started) {
    ErrorBox(dialog, "Could not Start KDP. Run manually");
    WriteLoginKey("PASSWORD", "");
    if (tokenWritten) DiscardLogonHandover(s.installFolder);
  }
  // 6.
  s.running = false;
  EnableLauncherInputs(true);
  // The launcher quits whether or not the workstation started; the lock is released ahead of that.
  LauncherMutex().Release();
  PostQuitMessage(0);
}

// Paints the owner-drawn login button: fill, edge, caption and, with the focus, a dotted frame.
// The pressed state changes the fill colour and sinks the edge.
void DrawLoginButton(const void* drawItem) {
  const auto* item = static_cast<const DrawItemStruct*>(drawItem);
  if (!item || item->hDC == nullptr) return;
  const bool draw = (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) != 0 || item->itemState == ODS_SELECTED;
  if (!draw) return;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  Rect rect = item->rcItem;
  const HBrush fill = CreateSolidBrush(pressed ? RGB(200, 200, 200) : RGB(220, 220, 250));
  FillRect(item->hDC, &rect, fill);
  // The brush is created for each drawing, so it must be deleted here or GDI handles would pile
  // up.
  DeleteObject(fill);
  DrawEdge(item->hDC, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // "Download && &Login" has 18 characters, which with the terminator fills the 19 places.
  // DrawText turns the ampersands into the visible sign and the underline.
  char text[19] = {};
  GetWindowText(item->hwndItem, text, sizeof text);
  SetTextColor(item->hDC, RGB(0, 0, 0));
  SetBkMode(item->hDC, TRANSPARENT);
  Rect textRect = item->rcItem;
  DrawText(item->hDC, text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (item->itemState & ODS_FOCUS) {
    // One pixel inside the button on each side, so the frame does not cover the outer line of the
    // edge.
    Rect focus{item->rcItem.left + 1, item->rcItem.top + 1, item->rcItem.right - 1, item->rcItem.bottom - 1};
    DrawFocusRect(item->hDC, &focus);
  }
}

// Returns nonzero for messages it has handled and 0 to leave them to the default dialog handling.
intptr_t LauncherDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      // 0 tells the dialog manager not to set the focus itself, since InitDialog has already
      // placed it.
      return 0;
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(static_cast<Hwnd>(lParam)) == kLoginDetailsLabel) {
        const Hdc hdc = reinterpret_cast<Hdc>(wParam);
        SetTextColor(hdc, RGB(255, 0, 0));
        SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
        SetBkMode(hdc, TRANSPARENT);
        // The returned brush paints the label's background and remains owned by this program, so
        // it has to outlive the call.
        return static_cast<intptr_t>(ButtonFaceBrush() ? ButtonFaceBrush() : GetSysColorBrush(COLOR_BTNFACE));
      }
      return 0;
    case WM_DRAWITEM:
      if (wParam == static_cast<WParam>(kLoginButton)) {
        DrawLoginButton(reinterpret_cast<const void*>(lParam));
        return 1;
      }
      return 0;
    case WM_COMMAND:
      // Commands are clicks, Enter and Esc; the edits' and combos' own
      // notifications carry other codes and change nothing here.
      if (HIWORD(wParam) != BN_CLICKED) return 0;
      OnCommand(dialog, static_cast<int>(LOWORD(wParam)));
      return 1;
    case WM_DESTROY:
      // With the handle at 0, later status updates return early instead of addressing a window
      // that is gone. The comparison keeps the handle of a different dialog intact.
      if (Launcher().dialog == dialog) Launcher().dialog = 0;
      return 0;
    default:
      return 0;
  }
}

int WinMain() {
  // 1. Another launcher, or the workstation, runs: end without a word.
  if (InstanceLock::Exists("LauncherMutex") || InstanceLock::Exists("NarvMutex")) return 0;
  // 2.
  LauncherMutex() = InstanceLock::Create("LauncherMutex");
  // Another launcher may take the lock between the test above and the creation, so holding it is
  // checked again.
  if (!LauncherMutex().Held()) return 0;
  // 3.
  AddImageResource(ImageKind::kIcon, MAKEINTRESOURCE(142), {32, 32});
  // Both images are registered before they are asked for: the icon by LoadIcon for the window
  // class and the dialog, the bitmap by the dialog template.
  AddImageResource(ImageKind::kBitmap, MAKEINTRESOURCE(141), {16, 16});
  WndClass wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = LauncherWndProc;
  wc.hIcon = LoadIcon(0, MAKEINTRESOURCE(142));
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.hbrBackground = static_cast<HBrush>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "KDP Launcher";
  if (!RegisterClass(wc)) {
    MessageBox(0, "This program requires Windows NT!", "KDP Launcher", MB_OK | MB_ICONERROR);
    return 0;
  }
  // 4.
  // It is never restored (WM_QUERYOPEN), so it needs no size of its own.
  const Hwnd window =
      CreateWindow("KDP Launcher", "NARV - KDP", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, 0, 0, nullptr);
  if (!window) return 0;
  ShowWindow(window, SW_SHOWMINIMIZED);
  SetForegroundWindow(window);
  // Posted, not sent, so the dialog opens from within the message loop, which then runs until a
  // quit message arrives.
  PostMessage(window, kRunDialogMessage, 0, 0);
  return RunMessageLoop();
}

}  // namespace launcher

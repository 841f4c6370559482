/*
 * Runs the log-on dialog from showing it to sending the log-on or log-off request. AM_SHOW_HIDE
 * and WM_CLOSE both toggle the box, and showing it before a session fills the ids and perhaps a
 * handed-over password. What a button press does depends on the button's own text and on flags in
 * Logon(): it asks for the link, sends a log-on, or confirms and sends a log-off, which may first
 * wait on a timer. Those flags are pulled through a hook at each toggle and press, and the chosen
 * values are pushed back through another.
 */
#include "workstation/shell/logon/logon_box.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/files/profile.h"
#include "platform/files/text_file.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/logon.h"
#include "protocol/transaction_codes.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/box_escape.h"
#include "workstation/shell/logon/connection_status_box.h"
#include "workstation/shell/logon/logon_checks.h"
#include "ipc/logon_handover.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/logon/password_change_box.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/startup_routines.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/shell/ui/workstation_lock.h"

using namespace platform;

namespace {

constexpr int kLogonConversionKind = 27;
constexpr int kConfigBroadcastLogBox = 8029;  // of the configuration settings window

// One segment box: its host keys in the site file and its key in the user file.
struct SegmentBox {
  int control;
  const char* hostKey;
  const char* portKey;
  const char* userKey;
};
// The row number is also the index into segmentLogonFlags, which SendLogonOrLogoff reads back
// through kSegmentEquityIndex and its two siblings. Rows and constants must keep the same order,
// or the request would name the wrong segment.
constexpr SegmentBox kSegmentBoxes[3] = {
    {kLogonEquityBox, "EQTHOST1", "EQTPORT1", "WITHEQT"},
    {kLogonDerivativeBox, "DERHOST1", "DERPORT1", "WITHDERV"},
    {kLogonCurrencyBox, "QELHOST1", "QELPORT1", "WITHNARVP"},
};

const DialogTemplate LOGONBOX{
    "LOGONBOX",
    "System Access",
    DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    DlgRect{0, 0, 222, 108},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::Icon("bullbear", -1, {7, 7, 21, 20}),
        dlg::LText("Broker", -1, {36, 9, 36, 8}),
        dlg::EditText(kLogonMemberIdEdit, {76, 7, 56, 12}, ES_UPPERCASE),
        dlg::LText("Trader", -1, {36, 25, 36, 8}),
        dlg::EditText(kLogonTraderIdEdit, {76, 23, 56, 12}, ES_UPPERCASE),
        dlg::LText("Password", -1, {36, 41, 36, 8}),
        dlg::EditText(kLogonPasswordEdit, {76, 39, 56, 12}, ES_PASSWORD),
        dlg::CheckBox("E&Q", kLogonEquityBox, {146, 7, 60, 10}),
        dlg::CheckBox("D&ER", kLogonDerivativeBox, {146, 23, 60, 10}),
        dlg::CheckBox("C&UR", kLogonCurrencyBox, {146, 39, 60, 10}),
        dlg::Hidden(dlg::Disabled(dlg::CheckBox("Full Trades &Download", kLogonFullTradesBox, {36, 55, 100, 10}))),
        dlg::EditText(kLogonStatusLine, {7, 68, 208, 12}, ES_READONLY),
        dlg::DefPushButton("Logi&n", kLogonButton, {7, 87, 42, 14}),
        dlg::Disabled(dlg::PushButton("Change &Password", kLogonChangePasswordButton, {53, 87, 62, 14})),
        dlg::Disabled(dlg::PushButton("&Workstation Lock", kLogonLockButton, {119, 87, 62, 14})),
        dlg::PushButton("&Cancel", kLogonCancelButton, {185, 87, 30, 14}),
    }};

// ---- Files -------------------------------------------------------------------------

std::string ProfileString(const char* section, const char* key, const char* fallback, size_t maxChars,
                          const std::string& path) {
  // maxChars leaves out the terminator, hence the extra byte. The returned string is the caller's
  // own copy, so a caller that reads a password this way has to wipe it itself.
  std::vector<char> buffer(maxChars + 1, '\0');
  GetPrivateProfileString(section, key, fallback, buffer.data(), static_cast<uint32_t>(buffer.size()), path.c_str());
  std::string value(buffer.data());
  std::memset(buffer.data(), 0, buffer.size());
  return value;
}

std::string SiteValue(const char* key, size_t maxChars) {
  std::vector<char> buffer(maxChars + 1, '\0');
  ReadIniValue("RSC", key, "", buffer.data(), static_cast<int32_t>(buffer.size()), Logon().siteFile.c_str());
  return std::string(buffer.data());
}

// The gateway port: digits only and at most 65,535, else 0.
int32_t GatewayPort() {
  // Five characters are enough for 65535 and keep the number well inside int32_t. "65536" and
  // "80a" both give 0, as does a missing key, which reads as "0".
  const std::string text = ProfileString("RSC", "GAQPort", "0", 5, Logon().siteFile);
  return IsIdText(text) && IdValue(text) <= 65535 ? IdValue(text) : 0;
}

std::filesystem::path InstallFolder() {
  return Logon().installFolder.empty() ? platform::InstallationFolder() : Logon().installFolder;
}

// ---- Controls ------------------------------------------------------------------------

std::string ItemText(Hwnd box, int id, int maxChars) {
  std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '\0');
  GetDlgItemText(box, id, buffer.data(), static_cast<int>(buffer.size()));
  std::string text(buffer.data());
  std::memset(buffer.data(), 0, buffer.size());
  return text;
}

void Enable(Hwnd box, int id, bool enable) { EnableWindow(GetDlgItem(box, id), enable); }

void Beeps(int count) {
  for (int i = 0; i < count; ++i) MessageBeep(MB_OK);
}

void EnableBroadcastLogBox(bool enable) {
  Logon().hooks.enableBroadcastLogBox(enable);
}

void PullFlags() {
  if (Logon().hooks.pullFlags) Logon().hooks.pullFlags(Logon());
}

void PushValues() {
  if (Logon().hooks.pushLogonValues) Logon().hooks.pushLogonValues(Logon());
}

// The ids are kept in two tables, Logon() and HostLink(), and are written together here so that
// they agree. The log-off later takes its ids from the held pair.
void SetHeldIds(int32_t member, int32_t trader) {
  LogonState& s = Logon();
  s.heldMemberId = static_cast<uint32_t>(member);
  s.heldTraderId = static_cast<uint32_t>(trader);
  HostLink().memberId = member;
  HostLink().traderId = trader;
}

// ---- Show or hide --------------------------------------------------------------------

void HideBox(Hwnd box) {
  LogonState& s = Logon();
  ShowWindow(box, SW_HIDE);
  // The toolbar button is released unless fastOrderMode and marketDataFlag are both set; either
  // one being clear is enough to release it.
  if (!s.fastOrderMode || !s.marketDataFlag) CheckToolbarButton(kLogonToolbarButton, false);
}

// Both ids came from the user file: the launcher's hand-over of the password.
void TakeHandedOverPassword(Hwnd box, const std::string& member, const std::string& trader) {
  LogonState& s = Logon();
  const int32_t fullTrades = GetPrivateProfileInt("Download Settings", "FULLTRDDWNLD", 0, s.userFile.c_str());

  std::string password;
  bool have = false;
  std::string error;
  if (std::optional<LogonHandover> token = TakeLogonHandover(InstallFolder(), &error)) {
    // The token counts only when both of its ids match the user file's. They are compared as
    // numbers, so "0101" and "101" are the same trader.
    if (IsIdText(token->memberId) && IsIdText(token->traderId) && IdValue(token->memberId) == IdValue(member) &&
        IdValue(token->traderId) == IdValue(trader)) {
      password = token->password;
      have = true;
    } else {
      Diagnostic("log-on: the hand-over token names other ids than the user file; not used");
    }
    WipeSecret(token->password);
  } else if (!error.empty()) {
    Diagnostic("log-on: hand-over token refused: %s", error.c_str());
  }

  // An older launcher leaves the password scrambled in the user file: it is
  // emptied at once, and used only when no token came with this start.
  std::string legacy = ProfileString("Login Settings", "PASSWORD", "", 14, s.userFile);
  if (!legacy.empty()) {
    WritePrivateProfileString("Login Settings", "PASSWORD", "", s.userFile.c_str());
    if (!have) {
      // Two passes take the amount off twice. With the default of 7 a stored 'o' (111) becomes 'h'
      // (104) and then 'a' (97).
      UnscramblePassword(legacy.data(), PasswordScrambleAmount());
      UnscramblePassword(legacy.data(), PasswordScrambleAmount());
      // Copying through c_str() stops at the first zero byte, which the shift can produce inside
      // the text; assigning the whole string would carry the bytes behind it along.
      password.assign(legacy.c_str());
      have = true;
      Diagnostic("log-on: password taken from the user file's old hand-over key (emptied)");
    }
    WipeSecret(legacy);
  }
  if (have) SetDlgItemText(box, kLogonPasswordEdit, password);
  WipeSecret(password);
  // Set even when no password was found, and after ShowBox has ticked the box from
  // fullTradeDownloadFlag, so the user file's value wins here.
  CheckDlgButton(box, kLogonFullTradesBox, fullTrades != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Why the user file gives no ids, when it is not simply without them: an
// empty file, or one that is not text. Empty when neither.
std::string UserFileTrouble(const std::string& userFile) {
  const ResolvedPath path = ResolveInstallPath(userFile);
  // A path that does not resolve and a file that cannot be read both count as no trouble; the
  // trader then just finds empty id fields.
  if (!path.ok()) return {};
  const std::optional<std::string> bytes = ReadWholeFile(path.path);
  if (!bytes) return {};
  if (bytes->find_first_not_of(" \t\r\n") == std::string::npos) {
    return "PROFILE\\KDP.INI is empty: type the Broker and Trader ids";
  }
  for (const char c : *bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    // One control byte, such as a zero, is enough to call the file not text. The byte is compared
    // unsigned because a signed char above 0x7F would be negative and fall below 0x20, so accented
    // letters would be refused.
    if (u < 0x20 && c != '\t' && c != '\r' && c != '\n') {
      return "PROFILE\\KDP.INI is not a text file: type the Broker and Trader ids";
    }
  }
  return {};
}

void FillIds(Hwnd box) {
  LogonState& s = Logon();
  // The focus starts on the password and is moved back to an id field that turns out to be empty,
  // so the trader begins at the first thing still missing.
  SetFocus(GetDlgItem(box, kLogonPasswordEdit));
  const std::string member = GetDlgItemText(box, kLogonMemberIdEdit);
  // A member id already in the box means the ids do not both come from the user file, so this path
  // fills in a missing trader id at most and never takes a handed-over password.
  if (!member.empty()) {
    if (GetDlgItemText(box, kLogonTraderIdEdit).empty()) {
      SetDlgItemText(box, kLogonTraderIdEdit, ProfileString("Login Settings", "TRADERID", "", 9, s.userFile));
      if (GetDlgItemText(box, kLogonTraderIdEdit).empty()) SetFocus(GetDlgItem(box, kLogonTraderIdEdit));
    }
    return;
  }
  const std::string fileMember = ProfileString("Login Settings", "MEMBERID", "", 9, s.userFile);
  SetDlgItemText(box, kLogonMemberIdEdit, fileMember);
  if (fileMember.empty()) {
    if (const std::string trouble = UserFileTrouble(s.userFile); !trouble.empty()) {
      // Said in the box's status line, not left for the trader to guess.
      SetDlgItemText(box, kLogonStatusLine, trouble);
      Diagnostic("log-on: no ids from the user file %s: %s", s.userFile.c_str(), trouble.c_str());
    }
    SetFocus(GetDlgItem(box, kLogonMemberIdEdit));
    return;
  }
  // A trader id that was already there ends the filling for the same reason: the hand-over is tied
  // to the pair of ids read from the file.
  if (!GetDlgItemText(box, kLogonTraderIdEdit).empty()) return;
  const std::string fileTrader = ProfileString("Login Settings", "TRADERID", "", 9, s.userFile);
  SetDlgItemText(box, kLogonTraderIdEdit, fileTrader);
  if (fileTrader.empty()) {
    SetFocus(GetDlgItem(box, kLogonTraderIdEdit));
    return;
  }
  TakeHandedOverPassword(box, fileMember, fileTrader);
}

void ShowBox(Hwnd box) {
  LogonState& s = Logon();
  SetDlgItemText(box, kLogonPasswordEdit, "");
  const bool detailsVisible = s.logonDetailsWindow != 0 && IsWindowVisible(s.logonDetailsWindow);
  // There are three cases. Without adminStateFlag and with the details window hidden the box is
  // set up for log-on; with the flag it is set up for log-off; with only the details window
  // visible the controls stay as they were.
  if (!s.adminStateFlag && !detailsVisible) {
    Enable(box, kLogonButton, true);
    SetDlgItemText(box, kLogonButton, kLogonButtonLogin);
    if (s.fullTradeDownloadFlag) CheckDlgButton(box, kLogonFullTradesBox, BST_CHECKED);
    Enable(box, kLogonFullTradesBox, true);
    for (int i = 0; i < 3; ++i) {
      const SegmentBox& seg = kSegmentBoxes[i];
      // A segment is greyed out only when the site file has neither its host nor its port; one of
      // the two is enough to offer it.
      if (SiteValue(seg.hostKey, 63).empty() && SiteValue(seg.portKey, 5).empty()) {
        Enable(box, seg.control, false);
      } else if (!s.sessionReadyFlag) {
        // The user file can only switch a segment on. Any text other than exactly "TRUE" leaves
        // the flag as it is, so a choice made earlier in this run is not cleared by reopening the
        // box.
        if (ProfileString("Login Settings", seg.userKey, "", 5, s.userFile) == "TRUE") s.segmentLogonFlags[i] = 1;
        CheckDlgButton(box, seg.control, s.segmentLogonFlags[i] == 1 ? BST_CHECKED : BST_UNCHECKED);
        Enable(box, seg.control, true);
      }
    }
  }
  if (s.adminStateFlag) {
    Enable(box, kLogonButton, true);
    SetDlgItemText(box, kLogonButton, kLogonButtonLogoff);
    SetDlgItemText(box, kLogonMemberIdEdit, "");
    SetDlgItemText(box, kLogonTraderIdEdit, "");
    Enable(box, kLogonMemberIdEdit, false);
    Enable(box, kLogonTraderIdEdit, false);
    Enable(box, kLogonPasswordEdit, false);
    if (s.fullTradeDownloadFlag) CheckDlgButton(box, kLogonFullTradesBox, BST_CHECKED);
    Enable(box, kLogonFullTradesBox, false);
    Enable(box, kLogonChangePasswordButton, true);
    Enable(box, kLogonLockButton, true);
    for (int i = 0; i < 3; ++i) {
      CheckDlgButton(box, kSegmentBoxes[i].control, s.segmentLogonFlags[i] == 1 ? BST_CHECKED : BST_UNCHECKED);
      Enable(box, kSegmentBoxes[i].control, false);
    }
    EnableBroadcastLogBox(false);
  }
  ShowWindow(box, SW_SHOW);
  BringWindowToTop(box);
  // This must come before FillIds, which puts the focus into one of the edits; done afterwards it
  // would take it away again.
  SetFocus(box);
  if (!s.fastOrderMode) {
    CheckToolbarButton(kLogonToolbarButton, true);
    EnableToolbarButton(kLogonToolbarButton, true);
  }
  if (!s.sessionReadyFlag) FillIds(box);
  // Runs once, on the first showing, and only after FillIds has had its chance at the token. The
  // other way round, the token would be removed before its password could be read.
  if (!s.handoverLooked) {
    s.handoverLooked = true;
    if (DiscardLogonHandover(InstallFolder())) Diagnostic("log-on: a hand-over token this start did not use was removed");
  }
}

void ShowOrHideLogonBox(Hwnd box) {
  PullFlags();
  if (IsWindowVisible(box)) {
    HideBox(box);
  } else {
    ShowBox(box);
  }
}

// ---- The log-on button ---------------------------------------------------------------------

void SetStatus(Hwnd box, std::string_view text) { SetDlgItemText(box, kLogonStatusLine, text); }

void CreateProgressPopup(std::string_view text) {
  LogonState& s = Logon();
  const Rect main = WindowRect(s.mainWindow);
  // The main window's right and bottom edges serve as its width and height. With 1024 and 768 the
  // popup goes to x = (1024 - 250) / 2 = 387 and y = (768 - 40) / 2 = 364.
  const int x = (main.right - 250) / 2;
  const int y = (main.bottom - 40) / 2;
  const Hwnd popup = CreateWindowEx(0, WC_STATIC, text, WS_POPUP | WS_VISIBLE | WS_DLGFRAME | SS_CENTER, x, y, 250,
                                    40, s.mainWindow, 0, 0, nullptr);
  s.progressPopup = popup;
  if (!popup) return;
  InvalidateRect(popup, nullptr, true);
  // UpdateWindow paints the text at once, without waiting for the message loop to get round to it.
  UpdateWindow(popup);
  ShowWindow(popup, SW_SHOW);
  BringWindowToTop(popup);
}

// Sends the log-on or log-off request; the send path masks the password in
// the message screen's copy.
int SendLogonRequest(Hwnd box) {
  LogonState& s = Logon();
  return SendHostRequest(&s.logonRequest, sizeof s.logonRequest, kLogonConversionKind, box);
}

// The box's timer of the busy request slot's wait at log-off.
constexpr uintptr_t kLogoffPendingTimer = 9138;

intptr_t SendLogonOrLogoff(Hwnd box, int32_t code);

void LogoffPendingOver(Hwnd box, uint32_t, uintptr_t id, uint32_t) {
  // A window timer repeats until it is killed, so it is ended first to make this a single wait.
  // The log-off is then sent without asking again whether the request slot is free.
  KillTimer(box, id);
  LogonState& s = Logon();
  if (!s.logoffWaiting) return;
  s.logoffWaiting = false;
  if (IsWindow(box)) SendLogonOrLogoff(box, protocol::code::kTraderLogoff);
}

intptr_t PressLogonButton(Hwnd box) {
  LogonState& s = Logon();
  // A press while the log-off waits for a busy request slot is the same press.
  if (s.logoffWaiting) return 0;
  PullFlags();
  const std::string buttonText = GetDlgItemText(box, kLogonButton);
  const bool loginText = buttonText == kLogonButtonLogin;
  std::string member = ItemText(box, kLogonMemberIdEdit, 4);
  const int32_t port = GatewayPort();
  s.primaryGatewayPort = port;
  s.alternateGatewayPort = port;

  int32_t memberId = 0;
  int32_t traderId = 0;
  if (s.sessionReadyFlag) {
    // Logging off: the ids of the session, not what the edits hold.
    memberId = static_cast<int32_t>(s.heldMemberId);
    traderId = static_cast<int32_t>(s.heldTraderId);
  } else {
    const std::string trader = ItemText(box, kLogonTraderIdEdit, 4);
    // One character more than allowed is read, so that an overlong password reaches the check as
    // overlong and not already cut to a length that fits.
    std::string password = ItemText(box, kLogonPasswordEdit, static_cast<int>(kMaxPasswordLength) + 1);
    const LogonFieldCheck check = CheckLogonFields(member, trader, password, s.tokenFlag != 0, s.tokenMemberId);
    // The password is kept only when it passed: a refused one is wiped.
    if (!check.text.empty()) {
      Diagnostic("log-on: not sent: %.*s", int(check.text.size()), check.text.data());
      WipeSecret(password);
      SetStatus(box, check.text);
      SetFocus(GetDlgItem(box, check.focus));
      Beeps(check.beeps);
      return 0;
    }
    // The old password is wiped before the move, since assigning over a string does not promise to
    // clear the characters it held.
    WipeSecret(s.password);
    s.password = std::move(password);
    memberId = IdValue(member);
    traderId = IdValue(trader);
    // Compared before SetHeldIds below. After that call the held ids would be the new ones and the
    // flag would be 1 for every automatic log-on.
    s.sameIdsFlag = (static_cast<uint32_t>(memberId) == s.heldMemberId &&
                     static_cast<uint32_t>(traderId) == s.heldTraderId)
                        ? 1
                        : 0;
  }
  if (loginText && s.automaticLogonFlag) SetHeldIds(memberId, traderId);
  s.logonMemberId = memberId;
  s.logonTraderId = traderId;

  // Log on, ask for the link first, or log off.
  int32_t code = protocol::code::kTraderLogoff;
  // The automatic flag is tested before the connected flag: with it set, the log-on request goes
  // out directly. Without it, a press on an unconnected station only asks for the link and sends
  // no request to the host.
  if (loginText && s.automaticLogonFlag) {
    code = protocol::code::kTraderLogon;
  } else if (loginText && !s.connectedFlag) {
    Enable(box, kLogonButton, false);
    CreateConnectionStatusBox();
    // Both ids travel as one number in the message's last parameter: the member id times the
    // factor, plus the trader id.
    s.connectValue = memberId * ipc::kConnectValueFactor + traderId;
    HostLinkState& link = HostLink();
    const bool posted = link.services.postMessage &&
                        link.services.postMessage(link.zelmWindow, ipc::AM_CONNECT_REQ, 0, s.connectValue);
    Diagnostic(posted ? "log-on: the communication process is asked for the link"
                      : "log-on: the communication process could not be asked for the link");
    PushValues();
    return posted ? 1 : 0;
  } else {
    std::string_view popupText = kLoginProgressText;
    if (s.sessionReadyFlag) {
      // MB_DEFBUTTON2 makes No the default, so a stray Enter does not end the session. No returns
      // before the popup is created and before anything is sent.
      if (MessageBox(box, kLogoffQuestion, "NARV", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO) {
        PushValues();
        return 0;
      }
      popupText = kLogoffProgressText;
    }
    CreateProgressPopup(popupText);
    // A busy request slot gets 10 seconds once: a timer of the box, so the
    // windows go on painting and answering while the log-off waits.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(ConfiguredWait("LOGOFF_PENDING", seconds(10)));
    // Returning 1 here means the log-off is only scheduled; LogoffPendingOver sends it later. A
    // configured wait of 0, or a timer that cannot be set, falls through and sends at once.
    if (IsRequestPending() && wait.count() > 0 &&
        SetTimer(box, kLogoffPendingTimer, static_cast<uint32_t>(wait.count()), LogoffPendingOver) != 0) {
      s.logoffWaiting = true;
      return 1;
    }
    code = protocol::code::kTraderLogoff;
  }
  return SendLogonOrLogoff(box, code);
}

intptr_t SendLogonOrLogoff(Hwnd box, int32_t code) {
  LogonState& s = Logon();
  // The segment choice is kept for the next start, whatever follows.
  for (int i = 0; i < 3; ++i) {
    // At log-off the segment boxes are greyed out but still hold the ticks ShowBox gave them from
    // the flags, so this reads the session's own segments back.
    const bool checked = IsDlgButtonChecked(box, kSegmentBoxes[i].control) == BST_CHECKED;
    s.segmentLogonFlags[i] = checked ? 1 : 0;
    WritePrivateProfileString("Login Settings", kSegmentBoxes[i].userKey, checked ? "TRUE" : "FALSE",
                              s.userFile.c_str());
  }
  PushValues();
  const char letter = protocol::LogonSegmentLetter(s.segmentLogonFlags[kSegmentEquityIndex] == 1,
                                                   s.segmentLogonFlags[kSegmentDerivativeIndex] == 1,
                                                   s.segmentLogonFlags[kSegmentCurrencyIndex] == 1);
  // With no segment ticked nothing is sent, but the three choices are already in the flags and the
  // user file by then.
  if (letter == '\0') {
    MessageBox(s.mainWindow, kNoSegmentText, "ERROR", MB_OK);
    return 0;
  }
  std::memset(&s.logonRequest, 0, sizeof s.logonRequest);
  s.logonRequest.code = code;
  // The structure was zeroed just above, so a shorter password is followed by zeros, and the min
  // keeps a longer one inside its field. At log-off the edit is not read; the password kept in
  // s.password goes along.
  std::memcpy(s.logonRequest.password, s.password.data(), std::min(s.password.size(), kMaxPasswordLength));
  s.logonRequest.segment = letter;
  s.logonRequest.traderId = s.logonTraderId;
  SetStatus(box, kPleaseWaitText);
  SendLogonRequest(box);
  // The request has been copied into its slot: no clear copy stays in the table.
  std::memset(s.logonRequest.password, 0, sizeof s.logonRequest.password);
  // Greyed out once the request has been handed over, so that a second press cannot send it again.
  Enable(box, kLogonButton, false);
  if (s.fullTradeDownloadFlag) CheckDlgButton(box, kLogonFullTradesBox, BST_CHECKED);
  Enable(box, kLogonFullTradesBox, false);
  if (code == protocol::code::kTraderLogon) EnableBroadcastLogBox(false);
  return 1;
}

// ---- Other commands -------------------------------------------------------------------------

void EscapeLogonBox(Hwnd box) {
  // WM_CLOSE is a toggle for this box, so closing it while hidden would bring it up. Hence the
  // visibility test.
  if (IsWindowVisible(box)) FocusNextVisibleAndClose(box);
}

void OpenPasswordChange() {
  LogonState& s = Logon();
  if (!s.changePasswordBox || !IsWindow(s.changePasswordBox)) {
    if (s.hooks.createChangePasswordBox) s.hooks.createChangePasswordBox();
    else CreateChangePasswordDialog();
  }
  // The handle is read again because neither way of creating the box returns it here; whoever
  // creates it has to store it in Logon(). If it is still 0, the command ends quietly.
  const Hwnd change = s.changePasswordBox;
  if (!change) return;
  if (IsWindowVisible(change)) {
    ShowWindow(change, SW_SHOW);
    SetForegroundWindow(change);
  } else {
    // The mode is set before the message, so that the box already finds it when it handles
    // AM_SHOW_HIDE.
    s.passwordChangeMode = kPasswordModeLogon;
    SendMessage(change, ipc::AM_SHOW_HIDE, kLogonChangePasswordButton, 0);
  }
}

}  // namespace

const DialogTemplate& LogonBoxTemplate() { return LOGONBOX; }

Hwnd CreateLogonBox(Hwnd mainWindow) {
  LogonState& s = Logon();
  s.mainWindow = mainWindow;
  // One box at a time: a second would leave the first unreachable.
  if (s.logonBox && IsWindow(s.logonBox)) return s.logonBox;
  const Hwnd box = CreateDialog(LOGONBOX, mainWindow, LogonBoxProc);
  s.logonBox = box;
  if (box) RegisterReceiver(kLogonBoxPositionName, box);
  return box;
}

Hwnd CreateLogonWindows(Hwnd mainWindow, const std::function<Hwnd(Hwnd)>& createLogonDetailsWindow) {
  const Hwnd box = CreateLogonBox(mainWindow);
  // Without a function the stored handle is left alone. ShowBox treats a handle of 0 as a details
  // window that is not visible.
  if (createLogonDetailsWindow) Logon().logonDetailsWindow = createLogonDetailsWindow(mainWindow);
  return box;
}

intptr_t LogonBoxProc(Hwnd box, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      RestoreWindowPosition(kLogonBoxPositionName, box);
      // Four characters match what PressLogonButton reads from the two id edits.
      SendDlgItemMessage(box, kLogonMemberIdEdit, EM_LIMITTEXT, 4, 0);
      SendDlgItemMessage(box, kLogonTraderIdEdit, EM_LIMITTEXT, 4, 0);
      return 1;
    case WM_DESTROY:
      SaveWindowPosition(kLogonBoxPositionName, box);
      // The handle and the receiver entry are cleared only if they belong to this box. The
      // position is saved first, while the window still exists.
      if (Logon().logonBox == box) {
        Logon().logonBox = 0;
        RegisterReceiver(kLogonBoxPositionName, 0);
      }
      return 1;
    case WM_CLOSE:
      // Closing does not destroy the box; it only hides it, so its controls keep their state for
      // the next showing.
      ShowOrHideLogonBox(box);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kLogonButton: return PressLogonButton(box);
        // IDCANCEL is what a dialog gets for the Escape key. The Cancel button has an id of its
        // own and only toggles the box, while Escape also passes the focus on.
        case IDCANCEL: EscapeLogonBox(box); return 1;
        case kLogonCancelButton: SendMessage(box, ipc::AM_SHOW_HIDE, 0, 0); return 1;
        case kLogonChangePasswordButton: OpenPasswordChange(); return 1;
        case kLogonLockButton: LockWorkstation(Logon().mainWindow); return 1;
        default: return 0;
      }
    default:
      if (message == ipc::AM_SHOW_HIDE) {
        ShowOrHideLogonBox(box);
        return 1;
      }
      return 0;
  }
}

void UnscramblePassword(char* text, int32_t amount) {
  if (!text) return;
  // Only the low byte of the amount counts, and the subtraction wraps within a byte: 3 less 7
  // gives 252. The text is changed in place and must end in a zero byte, which is left untouched.
  const auto shift = static_cast<unsigned char>(amount & 0xFF);
  for (char* c = text; *c != '\0'; ++c) {
    *c = static_cast<char>(static_cast<unsigned char>(*c) - shift);
  }
}

int32_t PasswordScrambleAmount() {
  const char* text = std::getenv("KDP_PASSWORD_SCRAMBLE_AMOUNT");
  // The setting is used only if it is a number of at most three digits, reduced to one byte: "300"
  // gives 44. "1000" or "-1" falls back to 7.
  if (text && IsIdText(text) && std::strlen(text) <= 3) return IdValue(text) & 0xFF;
  return 7;
}

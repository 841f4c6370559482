/*
 * Takes the host link from its first connection to a running session. A link that comes up presses
 * the log-on button by itself, and the host's reply is then copied, checked for failed segments
 * and either refused or accepted. An accepted reply fills the session and host link states and
 * starts the downloads that suit the user category. When those downloads end, one of the session
 * start routines sets the ready flags, toolbar, caption and clock. Halting does not unwind the
 * callers, so the reply handler tests the halted flag after the steps that may set it.
 */
#include "workstation/shell/session/logon_reply.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/window_names.h"
#include "platform/files/install_path.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/named_mutex.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/connection_status_box.h"
#include "workstation/shell/logon/logon_box.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/logon/market_protection.h"
#include "workstation/shell/logon/password_change_box.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/download_chain.h"
#include "workstation/shell/session/logon_details_window.h"
#include "workstation/shell/session/logon_time_requests.h"
#include "workstation/shell/session/session_main_window.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/session/settlement_master.h"
#include "workstation/shell/session/site_addresses.h"
#include "workstation/shell/ui/clock_box.h"
#include "workstation/shell/ui/startup_routines.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/ui_state.h"

namespace {

using namespace platform;

constexpr uint32_t kTimerMarketWatch = 9401;
constexpr int kConfigBroadcastLogBox = 8029;
constexpr int kLockCommand = 1765;
constexpr std::string_view kDefaultAdminNotice =
    "Trading limit settings and other administrator features have moved from the administrator terminal to the "
    "exchange's web risk-management system.";

// A missing window or an uninstalled service drops the message silently, so callers may pass a
// handle that was never found.
void Post(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  HostLinkState& link = HostLink();
  if (hwnd && link.services.postMessage) link.services.postMessage(hwnd, message, wParam, lParam);
}

// Returns 0 when nothing could be sent, which a caller cannot tell from a real answer of 0.
LResult Send(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  HostLinkState& link = HostLink();
  if (!hwnd || !link.services.sendMessage) return 0;
  return link.services.sendMessage(hwnd, message, wParam, lParam);
}

// Looks at the session's handle, then the host link's, and searches by window class only when
// neither is set. The found handle is not stored, so the search is repeated on the next call.
Hwnd ZelmWindow() {
  SessionState& s = Session();
  if (s.zelmWindow) return s.zelmWindow;
  if (HostLink().zelmWindow) return HostLink().zelmWindow;
  return FindWindow(ipc::kZelmClass, {});
}

Hwnd KolvinWindow() {
  SessionState& s = Session();
  return s.kolvinWindow ? s.kolvinWindow : FindWindow(ipc::kKolvinClass, {});
}

// ---- The log-on box's controls -------------------------------------------------------------
Hwnd LogonBox() { return Logon().logonBox; }
// This and the helpers below do nothing when the log-on box is gone, so the session starts can
// call them at any time.
void EnableBoxControl(int id, bool enable) {
  if (LogonBox()) EnableWindow(GetDlgItem(LogonBox(), id), enable);
}
void CheckBoxControl(int id, bool check) {
  if (LogonBox()) CheckDlgButton(LogonBox(), id, check ? 1 : 0);
}
void SetLogonStatusLine(std::string_view text) {
  if (LogonBox()) SetDlgItemText(LogonBox(), kLogonStatusLine, text);
}
void EnableBroadcastLogBox(bool enable) {
  Logon().hooks.enableBroadcastLogBox(enable);
}
// The log-on button, the full-trades box and the configuration's broadcast-log box.
void DisableLogonControls() {
  EnableBoxControl(kLogonButton, false);
  EnableBoxControl(kLogonFullTradesBox, false);
  EnableBroadcastLogBox(false);
}

// The box comes first because the user must read the reason before the workstation halts. It
// returns nothing, which lets void callers write it as a return statement.
void Abort(std::string_view text) {
  HostLinkBox(text, "! Error !", MB_ICONSTOP, SessionMainWindow());
  HaltWorkstation();
}

void SetAdminStateFlag() {
  HostLinkState& link = HostLink();
  platform::MutexGuard guard(link.g_hAdminMutex, "g_hAdminMutex", [](const platform::GuardFailure& failure) {
    HostLinkBox(failure.text, failure.caption, 0, SessionMainWindow());
  });
  // The collector reads the flag under the same mutex.
  link.adminStateFlag = true;
  Logon().adminStateFlag = 1;
}

void SessionStateChanged() {
  Session().hooks.sessionStateChanged();
}

// Both flags are set before the hook runs, so whatever it refreshes already sees a started
// session. HandleConnectionStatus also reads sessionStarted to choose between a new log-on and a
// lost session.
void SetSessionReady() {
  HostLink().sessionStarted = true;
  Logon().sessionReadyFlag = 1;
  SessionStateChanged();
}

void SetMarketData() {
  Logon().marketDataFlag = 1;
  Session().hooks.enableIndexTicker(true);
}

void StartKolvinAndClock() {
  Post(KolvinWindow(), ipc::AM_START_LINK, 0, 0);
  Send(WorkstationUi().clockBox, AM_CLOCK_SHOW, 0, 0);
}

// Mode "w+" empties an existing file, so each log-on begins a new log. An error in making the
// folder is not reported here but shows up as a null file when the open fails.
std::FILE* OpenLog(std::string_view name) {
  const std::string path = SessionPath(name);
  if (path.empty()) return nullptr;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  return std::fopen(path.c_str(), "w+");
}

// A log-on can be tried more than once, so a file left open by an earlier reply is closed before
// its pointer is replaced. If the second log cannot be opened, the first stays open and is closed
// by the next attempt.
bool OpenLogonLogs() {
  SessionState& s = Session();
  if (s.indexBroadcastLog) std::fclose(s.indexBroadcastLog);
  s.indexBroadcastLog = OpenLog("LogFiles\\Broadcast\\IndexBcast.Txt");
  if (!s.indexBroadcastLog) {
    HostLinkBox("Can't open IndexBcast.Txt File", "!! Error !!", MB_ICONSTOP, SessionMainWindow());
    return false;
  }
  std::fputs("-------------Logon-----------\n", s.indexBroadcastLog);
  // Flushed at once so the log-on mark is in the file even if the program ends abruptly.
  std::fflush(s.indexBroadcastLog);
  if (s.kdpLogFile) std::fclose(s.kdpLogFile);
  s.kdpLogFile = OpenLog("LogFiles\\KDP\\KDPLog.txt");
  if (!s.kdpLogFile) {
    HostLinkBox("Can't open KDPLog.txt File", "!! Error !!", MB_ICONSTOP, SessionMainWindow());
    return false;
  }
  return true;
}

std::string Format(const char* format, int a, int b, int c) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The host counts years from 1900: year 124, month 3, day 5 gives "2024-03-05", "05-03-2024" and a
// two-digit year of 24. It must run before MakeFileNames and the caption, which use these session
// values.
void TakeDates(const protocol::TraderLogonReply& r) {
  SessionState& s = Session();
  HostLinkState& link = HostLink();
  s.century = r.century;
  s.year = r.year;
  s.month = r.month;
  s.day = r.day;
  s.hour = r.hour;
  s.minute = r.minute;
  s.second = r.second;
  s.previousYear = r.previousYear;
  s.previousMonth = r.previousMonth;
  s.previousDay = r.previousDay;
  s.twoDigitYear = r.year % 100;
  const int fullYear = 1900 + r.year;
  s.isoDate = Format("%04d-%02d-%02d", fullYear, r.month, r.day);
  s.dmyDate = Format("%02d-%02d-%04d", r.day, r.month, fullYear);
  char day[8];
  std::snprintf(day, sizeof day, "%02d", r.day);
  s.todayText = day;
  std::snprintf(day, sizeof day, "%02d", r.previousDay);
  s.previousDayText = day;
  link.hostHour = r.hour;
  link.hostMinute = r.minute;
  link.hostSecond = r.second;
}

// Ties a negative log-on status to the question put to the user and to the segments that are lost
// if the user goes on.
struct SegmentFailure {
  int16_t status;
  const char* question;
  bool equity, derivative, currency;
};
// Each status occurs once, so at most one row applies. Status -4, for example, drops equity and
// derivative and leaves currency logged on.
constexpr SegmentFailure kSegmentFailures[] = {
    {-1, "Connection to Equity failed.\n Do you want to continue?", true, false, false},
    {-2, "Connection to Currency Derivative failed.\n Do you want to continue?", false, false, true},
    {-3, "Connection to Equity Derivative failed.\n Do you want to continue?", false, true, false},
    {-4, "Connection to Equity & Equity Derivative failed.\n Do you want to continue?", true, true, false},
    {-5, "Connection to Currency & Equity Derivatives failed.\n Do you want to continue?", false, true, true},
    {-6, "Connection to Currency Derivative & Equity failed.\n Do you want to continue?", true, false, true},
};

// The box is cleared as well as disabled, so the log-on box does not show a segment the host did
// not connect.
void DropSegment(int index, int box) {
  ClearSegmentLogon(index);
  CheckBoxControl(box, false);
  EnableBoxControl(box, false);
}

// 712 and 172 both bring new host addresses: the log-on is accepted and the
// addresses are written, whichever of the two the host uses.
bool BringsNewAddresses(int16_t status) {
  return status == protocol::kLogonNewHostAddresses || status == protocol::kLogonNewHostAddressesAlt;
}

// The addresses are validated as a whole before anything is touched. If they are refused, the site
// file stays as it was, the user is told, and the log-on continues.
void WriteHostAddresses(const protocol::TraderLogonReply& r) {
  std::string why;
  const std::optional<NewHostAddresses> addresses = ReadNewHostAddresses(r, why);
  if (!addresses) {
    SessionLog("log-on reply: new host addresses refused, the site file is kept: " + why);
    HostLinkBox("The host addresses received at log-on are not valid.\nNARV.INI is not changed.", "! Warning !",
                MB_ICONEXCLAMATION, SessionMainWindow());
    return;
  }
  // The backup has to come before the rewrite, otherwise it would hold the new addresses and the
  // old ones would be lost.
  BackupSiteConfig();
  if (!WriteNewHostAddresses(*addresses, SiteFilePath())) SessionLog("log-on reply: NARV.INI not rewritten");
}

void WriteMulticastAddress(const protocol::TraderLogonReply& r) {
  const std::string site = SiteFilePath();
  if (site.empty()) return;
  char current[17] = {};
  ReadIniValue("RSC", "MultiCastAdd", "<none>", current, sizeof current, site.c_str());
  // The default text marks a missing key. A site file without MultiCastAdd is left alone, so the
  // host can change a multicast address but not introduce one.
  if (std::string_view(current) == "<none>") return;
  const std::string group(protocol::FixedText(r.multicastAddress));
  // A text as long as the whole field has no room for its terminating zero and is refused, as is
  // anything that is not a valid multicast group.
  if (group.size() >= sizeof r.multicastAddress || !IsValidMulticastGroup(group)) {
    SessionLog("log-on reply: multicast group \"" + group + "\" refused, MultiCastAdd kept");
    return;
  }
  BackupSiteConfigForMulticast();
  // The site file may be read-only: it is made writable for the rewrite and given its mode back.
  std::error_code error;
  const auto before = std::filesystem::status(site, error).permissions();
  if (!error) {
    std::filesystem::permissions(site, before | std::filesystem::perms::owner_write, error);
  }
  if (UpdateIniValue("RSC", "MultiCastAdd", group.c_str(), site.c_str()) != 1) {
    SessionLog("log-on reply: MultiCastAdd not written");
  }
  // The old mode is put back only if it could be read and the file could be made writable. After
  // an error there is no known mode to restore.
  if (!error) std::filesystem::permissions(site, before, error);
}

// The site file may replace the built-in wording. A missing site file, a missing key and an empty
// value all give the default.
std::string AdminNoticeText() {
  const std::string site = SiteFilePath();
  char text[512] = {};
  if (!site.empty()) ReadIniValue("RSC", "AdminNotice", "", text, sizeof text, site.c_str());
  return text[0] ? std::string(text) : std::string(kDefaultAdminNotice);
}

// On day 5 of month 3, two-digit year 24, trader 7 gets "\Trade\Normal\Tr050324.B07" and "\Net
// Position\CP050324.007". Only the net position name is made when tradeFiles is false, and the
// other names then keep their earlier values.
void MakeFileNames(const protocol::TraderLogonReply& r, bool tradeFiles) {
  SessionState& s = Session();
  const int trader = HostLink().traderId;
  char name[96];
  if (tradeFiles) {
    std::snprintf(name, sizeof name, "\\Trade\\Normal\\Tr%02d%02d%02d.B%02d", r.day, r.month, s.twoDigitYear, trader);
    s.normalTradeFile = name;
    std::snprintf(name, sizeof name, "\\Trade\\Odd Lot\\TO%02d%02d%02d.B%02d", r.day, r.month, s.twoDigitYear,
                  trader);
    s.oddLotTradeFile = name;
    std::snprintf(name, sizeof name, "\\BR%02d%02d%02d.BIN", r.day, r.month, s.twoDigitYear);
    s.brokerQueryFile = name;
    Send(ReceiverWindow(kTradesInfoReceiver), ipc::AM_CPOSITION_REBUILD, 0, 0);
  }
  std::snprintf(name, sizeof name, "\\Net Position\\CP%02d%02d%02d.%03d", r.day, r.month, s.twoDigitYear, trader);
  s.netPositionFile = name;
}

// Settings are kept per member and trader: member 123 with trader 7 reads
// "PROFILE\KDPPRO0123007.ini". Without a path nothing is changed and the admin trade files are not
// opened either.
void ReadAdminClientSettings() {
  HostLinkState& link = HostLink();
  char name[64];
  std::snprintf(name, sizeof name, "PROFILE\\KDPPRO%04d%03d.ini", static_cast<int>(link.memberId),
                static_cast<int>(link.traderId));
  const std::string path = SessionPath(name);
  if (path.empty()) return;
  char value[4] = {};
  ReadIniValue("OE Settings", "CLWarning", "", value, sizeof value, path.c_str());
  SessionState& s = Session();
  // An empty value means the setting was never stored. The default from the hook is then written
  // back, so the next log-on finds it in the file.
  if (value[0] == '\0') {
    s.orderEntryWarnings.shortClientWarning = CallHook(s.hooks.loadClientWarningSetting, "LoadClientWarningSetting");
    UpdateIniValue("OE Settings", "CLWarning", std::to_string(s.orderEntryWarnings.shortClientWarning).c_str(),
                   path.c_str());
  } else {
    s.orderEntryWarnings.shortClientWarning = std::atoi(value);
  }
  char notAllowed[4] = {};
  ReadIniValue("OE Settings", "CLIENT NOT ALLOWED", "", notAllowed, sizeof notAllowed, path.c_str());
  // Only a capital Y as the first character refuses the client; an empty or different value allows
  // it.
  s.orderEntryWarnings.shortClientRefused = notAllowed[0] == 'Y';
  CallHook(s.hooks.openAdminTradeFiles, "admin trade files");
}

// Starts the first step for users who have no personal download chain. The categories are tested
// before the admin terminal, so the order of the branches decides when both apply. A user matching
// no branch is one for whom HandleLogonReply has already called StartDownloadChain.
void StartCategoryPath() {
  SessionState& s = Session();
  if (s.userCategory == 15) {
    CallHook(s.hooks.allocCollateralStores, "collateral stores");
    DisableAllToolbarButtons();
    if (!CallHook(s.hooks.sendCollateralDataQuery, "SendCollateralDataQuery")) {
      HostLinkBox("No free slot! Unable to send Collateral Query !", "Error", 0, SessionMainWindow());
      // Without the query the collateral end that starts this session never comes.
      HaltWithMessage("Collateral Personal Download Failed\nHalting KDP", "!Host Error!", MB_ICONSTOP);
    } else {
      // The session start now depends on a host answer, so a wait is armed with the text to show
      // if that answer does not come.
      ArmChainWait("Collateral Personal Download Failed\nHalting KDP", "!Host Error!");
    }
  } else if (s.userCategory == 10) {
    Send(SessionMainWindow(), ipc::kMainGeneralDownloadsOver, 0, 0);
  } else if (s.userCategory == 5) {
    // As with the collateral query, a request that cannot be sent halts at once and one that was
    // sent gets a wait, so the log-on does not hang without a message.
    if (!RequestErrorCodes()) {
      HostLinkBox("Can not Sent Error Codes Request!", "ERROR", 0, SessionMainWindow());
      HaltWorkstation();
    } else {
      ArmChainWait("Error in downloading of Error Codes!", "ERROR");
    }
  } else if (IsSessionAdminTerminal()) {
    CallHook(s.hooks.loadResetPasswordDefault, "LoadResetPasswordDefault");
    Send(SessionMainWindow(), ipc::kMainGeneralDownloadsOver, 0, 0);
  }
}

// Runs only for an accepted log-on that was not halted, so the stored member and trader ids are
// those of a log-on that went through. The password is held before the lock command is enabled.
// Without a user file only the two INI values are skipped.
void KeepLogonIdentity() {
  HoldLogonPassword(Logon().password);
  Session().hooks.enableLockCommand();
  const std::string user = SessionUserFile();
  if (user.empty()) return;
  HostLinkState& link = HostLink();
  UpdateIniValue("Login Settings", "MEMBERID", std::to_string(link.memberId).c_str(), user.c_str());
  UpdateIniValue("Login Settings", "TRADERID", std::to_string(link.traderId).c_str(), user.c_str());
}

// The common end of refused and accepted replies. It adjusts the toolbar for the category, reports
// the changed state and returns 1, which marks the message as handled.
intptr_t FinishLogonReply() {
  SessionState& s = Session();
  if (s.userCategory == 10) {
    EnableToolbar(9005, false);
    CallHook(s.hooks.loadWorkspace, "LoadWorkspace");
  } else if (IsSessionAdminTerminal()) {
    CheckToolbar(1419, false);
  } else if (s.userCategory == 0) {
    EnableToolbar(1425, false);
  }
  SessionStateChanged();
  return 1;
}

}  // namespace

// Statuses count from 1 while the table counts from 0: status 3 reads entry 2, "Continuous".
// Anything outside 1 to 9 gives two blanks, so the caption can always be built.
const char* MarketStatusText(int32_t status) {
  static constexpr const char* kTexts[] = {" Pre-open / Order Entry ", "  Pre-open / Matching  ", "    Continuous  ",
                                           "    Closing  ",            "    PostClosing  ",        "    Trading Halted  ",
                                           "    MemberQuery  ",        "    BreakUpOpen  ",        "    BreakUpQuery  "};
  if (status < 1 || status > 9) return "  ";
  return kTexts[status - 1];
}

std::string MarketStatusCaption(int32_t status) {
  const SessionState& s = Session();
  const HostLinkState& link = HostLink();
  static constexpr const char* kMonthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char date[64];
  // Month 0 and months above 12 use the empty first name, which the format pads to three blanks,
  // so the table is not read past its end.
  std::snprintf(date, sizeof date, " %02d %3s %04d    Sett.No : %d", s.day, kMonthNames[s.month <= 12 ? s.month : 0],
                1900 + s.year, s.settlement.settlementNumber);
  char title[192];
  std::snprintf(title, sizeof title, "%sVersion %d.%02d    Mem/Trader-[%ld/%ld]%s%s", "NARV - ", kProgramVersion,
                kProgramRelease, static_cast<long>(link.memberId), static_cast<long>(link.traderId),
                MarketStatusText(status), date);
  return title;
}

// Cuts the caption at the member and trader part. The search text must match the format in
// MarketStatusCaption exactly, spaces included: if it were not found, substr would throw.
std::string SessionCaptionBlock() {
  const std::string title = MarketStatusCaption(Session().marketStatus);
  return title.substr(title.find("    Mem/Trader-["));
}

void UpdateMarketStatusCaption() {
  const Hwnd main = SessionMainWindow();
  char title[151] = {};
  // A return of 0 is also normal for an empty title, so the length is asked as well to tell a
  // failure from a blank caption. The text read serves only this check, as the title is rebuilt
  // from the session.
  if (GetWindowText(main, title, sizeof title) == 0 && GetWindowTextLength(main) != 0) {
    HostLinkBox("GetWindowText Failed", "Message", 0, 0);
    return;
  }
  SetWindowText(main, MarketStatusCaption(Session().marketStatus));
}

// The log-on's caption is the one title of the market status.
void AppendSessionCaption() { UpdateMarketStatusCaption(); }

// ---- Link states ----------------------------------------------------------------------------------

void HandleConnectionStatus(int32_t state, intptr_t code) {
  // The tests run from the specific to the general, and their order matters: a link that is up or
  // cannot send is settled first, then fatal codes and states, then states that are only shown.
  // Whatever remains is treated as a failed connection.
  SessionState& s = Session();
  LogonState& logon = Logon();
  HostLinkState& link = HostLink();
  const Hwnd main = SessionMainWindow();
  // Each step of the link is kept, so a log-on that stalls says where.
  Diagnostic("link: state %d code %ld", int(state), long(code));
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  if (state == ipc::kLinkUp) {
    EnableBoxControl(kLogonButton, true);
    logon.connectedFlag = 1;
    ShowConnectionStatus(state, static_cast<int32_t>(code));
    auto it = link.mappings.find(ipc::kServerNameMappingName);
    if (it != link.mappings.end()) {
      const uint8_t* view = it->second.Data();
      if (view) {
        // The mapping holds a length byte followed by the characters. At most 6 are taken, so a
        // length byte of 9 still copies 6.
        const size_t length = view[0];
        s.communicationServer.assign(reinterpret_cast<const char*>(view + 1), std::min<size_t>(length, 6));
      }
    }
    // Without a started session the log-on button is pressed by message, just as if the user had
    // clicked it. When the link returns during a session this is skipped, so no second log-on is
    // sent.
    if (!link.sessionStarted) {
      logon.automaticLogonFlag = 1;
      EnableBoxControl(kLogonMemberIdEdit, false);
      if (LogonBox()) Send(LogonBox(), WM_COMMAND, kLogonButton, 0);
    }
    return;
  }
  if (state == ipc::kLinkSendError) {
    logon.connectedFlag = 0;
    const int answer = HostLinkBox("Unable To Communicate With Host", "! Error !", MB_RETRYCANCEL | MB_ICONSTOP, main);
    if (answer == IDRETRY) {
      // Retry after a send error asks for the alternate connection, while a failed connection
      // further down repeats the ordinary connect request.
      Post(ZelmWindow(), ipc::AM_ALT_CONNECT, 0, 0);
    } else {
      HaltWorkstation();
    }
    return;
  }
  // The code is tested before the remaining states, so a duplicate terminal aborts whichever of
  // them came with it.
  if (code == ipc::kLinkCodeDuplicateTerminal) return Abort("Security Violation In TerminalId\n\nAborting NARV");
  if (state == ipc::kLinkBothPortsBad) return Abort("PortNo1 and PortNo2 are Invalid\n\nAborting NARV");
  if (state == ipc::kLinkBothAddressesBad) return Abort("PR IP and DR IP are Invalid\n\nAborting NARV");
  // With one port or address bad the other may still work, so this is only shown. The cases where
  // both are bad have aborted above.
  if (state == ipc::kLinkOnePortBad || state == ipc::kLinkOneAddressBad) {
    ShowConnectionStatus(state, static_cast<int32_t>(code));
    return;
  }
  if (state == ipc::kLinkRefused) {
    return Abort(code == ipc::kLinkCodeLoginTimeElapsed ? "Login Time Elapsed\n\nAborting NARV"
                                                        : "Connection Closed By Main Host\n\nAborting NARV");
  }
  if (code == ipc::kLinkCodeBroken) return Abort("Connection Broken to Main Host\n\nAborting NARV");
  if (state == ipc::kLinkTryingPrimary || state == ipc::kLinkTryingAlternate) {
    ShowConnectionStatus(state, static_cast<int32_t>(code));
    return;
  }
  if (link.sessionStarted) {
    HostLinkBox("Connection To Host Failed\n\nAborting NARV", "! Error !", MB_ICONSTOP, main);
    // The close is posted, not sent, so this handler returns before the main window begins to shut
    // down.
    Post(main, WM_CLOSE, 0, 0);
    return;
  }
  logon.connectedFlag = 0;
  CheckToolbar(kLogonToolbarButton, false);
  if (HostLinkBox("Connection To Host Failed\n", "! Error !", MB_RETRYCANCEL | MB_ICONQUESTION, main) == IDRETRY) {
    // The button stays disabled during the retry and is enabled again when the link comes up.
    EnableBoxControl(kLogonButton, false);
    AddConnectionStatusLine("Failed To Establish Connection To Host,Retrying..");
    // Both ids travel in one value, member times the factor plus trader, and the receiver must
    // divide by the same factor. The cast comes before the multiplication so that the product is
    // formed in LParam width.
    Post(ZelmWindow(), ipc::AM_CONNECT_REQ, 0, static_cast<LParam>(link.memberId) * ipc::kConnectValueFactor + link.traderId);
  } else {
    Post(main, WM_CLOSE, 0, 0);
  }
}

// ---- The log-on reply ----------------------------------------------------------------------------

intptr_t HandleLogonReply(WParam handedAs, const uint8_t* reply) {
  // Works in a fixed order: copy and keep the reply, settle failed segments, refuse or accept,
  // fill the session, then start downloads. Later steps read what earlier ones stored, such as the
  // dates, the category and the segments still logged on.
  SessionState& s = Session();
  HostLinkState& link = HostLink();
  s.logonReplyArrived = true;
  // The user's choice must be read before the box is checked by the lines below, or it would
  // always read as checked.
  Logon().fullTradesAsked = LogonBox() && IsDlgButtonChecked(LogonBox(), kLogonFullTradesBox) != 0;
  // From now on the log-on box checks its full-trades box whenever it is updated.
  Logon().fullTradeDownloadFlag = 1;
  CheckBoxControl(kLogonFullTradesBox, true);
  EnableBoxControl(kLogonFullTradesBox, true);
  EnableBoxControl(kLogonButton, true);
  // The log-on button has been enabled again above, so after a failed request the user can try
  // once more.
  if (handedAs == ipc::AM_REQUEST_FAILED || !reply) {
    if (LogonBox()) SetFocus(LogonBox());
    SetLogonStatusLine("Operation Failed");
    return 1;
  }
  if (!OpenLogonLogs()) return 1;
  // Copied out of the raw bytes, so the fields can be read whatever the buffer's alignment. The
  // buffer must hold at least the size of the structure.
  protocol::TraderLogonReply r{};
  std::memcpy(&r, reply, sizeof r);
  // This copy keeps the status the host sent. The local one may be set to 0 further down when the
  // user accepts a lost segment.
  s.logonReply = r;
  ForwardReplyToMessageScreen(1126, reply, static_cast<int>(sizeof r));

  TakeDates(r);
  s.userCategory = r.userCategory;
  link.userCategory = r.userCategory;
  // With new host addresses the odd-lot word is the third host port, not a
  // state: the odd-lot market then counts as not logged on.
  const bool newAddresses = BringsNewAddresses(r.status);
  s.OddLotMarketOff = newAddresses ? 1 : static_cast<int16_t>(r.oddLotStatus);
  s.oddLotByNotice = false;
  CallHook(s.hooks.computeHostTimeOffset, "ComputeHostTimeOffset");
  CallHook(s.hooks.initBroadcastTypeTable, "InitBroadcastTypeTable");

  if (!newAddresses && r.oddLotStatus != 0) {
    if (HostLinkBox("Connection to OddLot Mkt failed.\n Do you want to continue?", "! Warning !",
                    MB_YESNO | MB_ICONINFORMATION, SessionMainWindow()) != IDYES) {
      HaltWorkstation();
      return 1;
    }
  }
  for (const SegmentFailure& failure : kSegmentFailures) {
    if (r.status != failure.status) continue;
    // Any answer but Yes halts, including a box that could not be shown.
    if (HostLinkBox(failure.question, "! Warning !", MB_YESNO | MB_ICONINFORMATION, SessionMainWindow()) != IDYES) {
      s.logonAccepted = true;
      HaltWorkstation();
      return 1;
    }
    if (failure.equity) DropSegment(kSegmentEquityIndex, kLogonEquityBox);
    if (failure.derivative) DropSegment(kSegmentDerivativeIndex, kLogonDerivativeBox);
    if (failure.currency) DropSegment(kSegmentCurrencyIndex, kLogonCurrencyBox);
    // From here the log-on counts as successful for the segments that remain. With status -4 and a
    // Yes, equity and derivative are dropped and the reply goes on as status 0.
    r.status = 0;
    break;
  }
  if (r.status == 0) {
    // Asked after the failed segments were dropped, so the notice appears only if currency or
    // derivative is really logged on.
    if (IsSessionAdministrator() && (SegmentLoggedOn(kSegmentCurrencyIndex) || SegmentLoggedOn(kSegmentDerivativeIndex))) {
      HostLinkBox(AdminNoticeText(), "Warning", 0, SessionMainWindow());
    }
    EnableBoxControl(kLogonEquityBox, false);
    EnableBoxControl(kLogonDerivativeBox, false);
    EnableBoxControl(kLogonCurrencyBox, false);
  }
  if (newAddresses) WriteHostAddresses(r);
  if (WorkstationUi().clockBox) SetTimer(WorkstationUi().clockBox, kClockTimerId, 1000, ClockTimerProc);

  // An expired password and new host addresses are not refusals and pass through. Every other
  // status shows the host's message, clears both session flags and leaves the log-on box open for
  // another attempt.
  if (r.status != 0 && r.status != protocol::kLogonPasswordExpired && !newAddresses) {
    if (LogonBox()) SetFocus(LogonBox());
    SetLogonStatusLine(protocol::FixedText(r.logonMessage));
    link.sessionStarted = false;
    Logon().sessionReadyFlag = 0;
    return FinishLogonReply();
  }

  CallHook(s.hooks.openBroadcastSummaryLog, "OpenBroadcastSummaryLog");
  EnableBroadcastLogBox(false);
  if (s.userCategory == 0 || s.userCategory == 15) {
    // Without the hook the market watch timer runs every 300 milliseconds.
    const uint32_t frequency = s.hooks.readMarketUpdateFrequency.Available() ? s.hooks.readMarketUpdateFrequency() : 300;
    SetTimer(SessionMainWindow(), kTimerMarketWatch, frequency, nullptr);
  }
  s.logonAccepted = true;

  if (!newAddresses && r.oddLotStatus == protocol::kLogonPasswordExpired) {
    s.OddLotMarketOff = 0;
    Logon().passwordChangeMode = 20;
    DisableLogonControls();
    // The password box runs its own message loop while this handler is still active. The reply
    // semaphore is released first, so it is not held for as long as the user leaves the box open.
    ReleaseReplySemaphoreBeforeModal();
    if (s.hooks.runExpiredPasswordBox) {
      s.hooks.runExpiredPasswordBox(SessionMainWindow());
    } else {
      RunExpiredPasswordDialog(SessionMainWindow());
    }
  }

  LoadMarketProtectionSetting();
  if (IsSessionCategory0Trader()) {
    LoadMarketProtectionSetting();
    CallHook(s.hooks.applyFastOrderEntrySettings, "ApplyFastOrderEntrySettings");
    SyncOrderToolbarButtons(Logon().fastOrderMode);
  } else {
    Logon().fastOrderMode = 0;
  }
  s.rights = r.rights;
  // A result of 0 from the version check halts the workstation. Category 15 skips the check, and
  // so does a session whose hook is not installed.
  if (s.userCategory != 15 && s.hooks.checkHostVersion.Available() && s.hooks.checkHostVersion() == 0) {
    HaltWorkstation();
    return 1;
  }
  s.clearingMemberLimits = r.clearingMemberLimits;
  if (r.clearingMemberLimits == 1 && IsSessionAdminTerminal()) {
    HideToolbar(9131, false);
    EnableToolbar(9131, true);
  }
  // Bit 20 of the rights word, mask 1048576, governs this button. The button is only disabled here
  // when the bit is clear and is not enabled when it is set.
  if ((r.rights & (1u << 20)) == 0) EnableToolbar(8030, false);
  s.marketStatus = r.marketStatus;
  s.indexTrendValue = r.indexTrendValue;
  CallHook(s.hooks.clearRankedScripListAndLoad52Week, "ClearRankedScripList and Load52WeekHighLow");
  s.hooks.setIndexBlock(protocol::FixedText(r.indexShortName), r.indexValue);

  // True for exactly the users that StartCategoryPath has no branch for, so each accepted log-on
  // gets either the download chain or a category step.
  const bool traderFiles = s.userCategory != 5 && s.userCategory != 10 && s.userCategory != 15 && !IsSessionAdminTerminal();
  MakeFileNames(r, traderFiles);

  SetLogonStatusLine("");
  if (LogonBox()) ShowWindow(LogonBox(), SW_HIDE);
  DisableLogonControls();

  if (traderFiles) {
    CallHook(s.hooks.showLogonWelcome, "ShowLogonWelcome");
    if (s.logonDetails) {
      SetDlgItemText(s.logonDetails, kLogonDetailsWelcome, protocol::FixedText(r.welcomeText));
      ShowWindow(s.logonDetails, SW_SHOW);
    }
    // The welcome text and window are up before the chain starts, so its status lines have
    // somewhere to appear. The chain can halt the workstation, in which case nothing further may
    // run.
    StartDownloadChain();
    if (s.halted) return 1;
  }
  if (IsSessionAdminTerminal()) ReadAdminClientSettings();

  CheckSettlementMaster(r.year, r.month, r.day);
  WriteMulticastAddress(r);
  StartCategoryPath();
  // A category step whose request could not be sent has halted the workstation, and the log-on
  // identity is then not written.
  if (s.halted) return 1;
  KeepLogonIdentity();
  return FinishLogonReply();
}

// ---- Session starts --------------------------------------------------------------------------------

void StartSessionPersonalDownloadOver() {
  // Starts the session once the personal download is over. The workspace is not loaded here: that
  // waits for the user to press the OK button enabled below.
  SessionState& s = Session();
  DisableLogonControls();
  if (s.logonDetails) {
    EnableWindow(GetDlgItem(s.logonDetails, kLogonDetailsOk), true);
    SetDlgItemText(s.logonDetails, kLogonDetailsStatus, "Personal download Over.");
    // Focus is set after the button is enabled, because a disabled window cannot take the keyboard
    // focus.
    SetFocus(GetDlgItem(s.logonDetails, kLogonDetailsOk));
  }
  SetAdminStateFlag();
  SetMarketData();
  if (!IsSessionAdministrator()) {
    SyncOrderToolbarButtons(Logon().fastOrderMode);
  } else {
    Logon().fastOrderMode = 0;
  }
  CheckToolbar(kLogonToolbarButton, false);
  EnableToolbar(kLogonToolbarButton, true);
  SetSessionReady();
  AppendSessionCaption();
  StartKolvinAndClock();
  s.hooks.postBatchOrderSessionStart();
  EnableToolbar(2221, false);
  HideToolbar(2221, true);
  HideToolbar(1444, true);
  if (!IsSessionAdminTerminal()) HideToolbar(9307, true);
  const Hwnd toolbar = WorkstationToolbar().Handle();
  // The toolbar recalculates its size last, after the buttons above have been hidden.
  if (toolbar) SendMessage(toolbar, TB_AUTOSIZE, 0, 0);
}

void StartSessionLastDownloadAnswered() {
  // Starts the session after the last log-on download. Ready flags and category toolbar are set
  // before the link and clock are started, and the open clearing member request is marked finished
  // at the end.
  SessionState& s = Session();
  EnableToolbar(9005, false);
  DisableLogonControls();
  SetAdminStateFlag();
  CheckToolbar(kLogonToolbarButton, false);
  EnableToolbar(kLogonToolbarButton, true);
  SetSessionReady();
  SetToolbarForUserCategory();
  AppendSessionCaption();
  CallHook(s.hooks.resetIndexTrend, "ResetIndexTrend");
  StartKolvinAndClock();
  SetMarketData();
  if (s.userCategory != 15) HideToolbar(1444, true);
  if (s.userCategory == 0) {
    if (!IsSessionAdminTerminal()) HideToolbar(9307, true);
    // An admin terminal is not shown the log-on details window, whose OK button loads the
    // workspace for other traders, so it is loaded here.
    if (IsSessionAdminTerminal()) CallHook(s.hooks.loadWorkspace, "LoadWorkspace");
  }
  s.clearingMemberRequest = false;
}

void StartSessionCategory5() {
  SessionState& s = Session();
  SetAdminStateFlag();
  CheckToolbar(kLogonToolbarButton, false);
  EnableToolbar(kLogonToolbarButton, true);
  DisableLogonControls();
  SetSessionReady();
  EnableToolbar(2221, false);
  // The category's toolbar is applied first and the buttons are hidden after it, so the hiding has
  // the last word.
  SetToolbarForUserCategory();
  HideToolbar(1444, true);
  if (!IsSessionAdminTerminal()) HideToolbar(9307, true);
  AppendSessionCaption();
  SetMarketData();
  s.clearingMemberRequest = false;
  StartKolvinAndClock();
}

void StartSessionCollateral() {
  // Category 15 has no details window to confirm, so the workspace is loaded here as the last
  // step, when the session is already marked ready and the clock and link have been started.
  SessionState& s = Session();
  SetSessionReady();
  AppendSessionCaption();
  SetMarketData();
  SetAdminStateFlag();
  CheckToolbar(kLogonToolbarButton, false);
  DisableLogonControls();
  s.hooks.enableIndexTicker(true);
  StartKolvinAndClock();
  EnableToolbar(9005, false);
  CallHook(s.hooks.loadWorkspace, "LoadWorkspace");
}

void GeneralDownloadsOver() {
  SessionState& s = Session();
  // Ordinary category 0 traders still have log-on downloads to finish. All others go to the main
  // window's last-download message at once. The index refresh is posted in both cases and is
  // dropped if no receiver is registered.
  if (s.userCategory != 0 || IsSessionAdminTerminal()) {
    Send(SessionMainWindow(), ipc::kMainLastLogonDownloadAnswered, 0, 0);
  } else {
    FinishLogonDownloads();
  }
  Post(ReceiverWindow(kAllIndexReceiver), ipc::kAllIndexRefresh, 0, 0);
}

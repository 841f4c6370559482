// What the log-on road keeps for the run, in one struct: the log-on box's
// table (typed ids, the session password, segment flags, the request built in
// place), the flags the main window sets and the box reads, the connection
// status box, the password change box and the market protection setting.
//
// Written on the main thread only. The workstation reaches its one instance
// through Logon(); a test starts from a fresh one with ResetLogon().
//
// The flags of the main window and the session start that the box reads
// (connected, automatic log-on, session-ready, admin-state, market-data, fast
// order mode, full trade download, token) are mirrored here: before the box
// acts, hooks.pullFlags copies them in from their owners; after a press,
// hooks.pushLogonValues hands back what the box sets (held ids, segment flags,
// same-ids flag, gateway ports). Without the hooks these fields are the flags
// (tests set them directly). Setting the held ids also sets
// HostLink().memberId / traderId, which the request path stamps.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "protocol/logon.h"

// Segment flags are walked in this order everywhere.
inline constexpr int kSegmentEquityIndex = 0;
inline constexpr int kSegmentDerivativeIndex = 1;
inline constexpr int kSegmentCurrencyIndex = 2;

// Longest password the host takes; edits are read with one character more so
// that a longer entry is seen and refused rather than cut.
inline constexpr size_t kMaxPasswordLength = 10;

// What the log-on road asks of other subsystems. An empty hook does nothing
// (the frame wires them to the real windows; tests watch them).
struct LogonState;
struct LogonHooks {
  NamedHook<void(LogonState&)> pullFlags{"LogonHooks::pullFlags"};
  DefaultingHook<void(const LogonState&)> pushLogonValues;  // empty: the box's own fields are the flags
  // The configuration settings window's check box 8029 (broadcast log).
  NamedHook<void(bool enable)> enableBroadcastLogBox{"LogonHooks::enableBroadcastLogBox"};
  // Makes the modeless password change box through the main window's table
  // of child windows (PASSWORDCHANGE), so the main window's dialog keys and
  // its message 1224 reach it; its handle, 0 when it could not be made.
  // Empty: the box is made here alone.
  NamedHook<platform::Hwnd()> createChangePasswordBox{"LogonHooks::createChangePasswordBox"};
  // The lending program hand-off after a log-on password change (code 1134 or 1133).
  NamedHook<void(int32_t code)> notifySlbOfPasswordChange{"LogonHooks::notifySlbOfPasswordChange"};
  // The administrator action log of the trade-limit windows.
  NamedHook<void(int kind, int action, std::string_view text)> logAdminAction{"LogonHooks::logAdminAction"};
  // The order windows' market protection fields and FASTOECONFIG control 9152.
  NamedHook<void(std::string_view valueText)> showMarketProtection{"LogonHooks::showMarketProtection"};
  NamedHook<void(std::string_view settingsText)> showMarketProtectionSetting{"LogonHooks::showMarketProtectionSetting"};
};

struct MarketProtectionState {
  float value = 1.0f;             // percent
  std::string valueText = "1.00"; // shown in the order windows
  std::string settingsText = "1.0";
  std::string perTraderFile;      // "<installation>\PROFILE\KDPPRO%04d%03d.ini", kept for other readers
};

struct LogonState {
  LogonHooks hooks;

  // ---- Files (set by the frame at start-up) ----------------------------------------
  std::string siteFile = "Narv.ini";         // the command line's site configuration file
  std::string userFile = "PROFILE\\KDP.INI"; // the user configuration file
  std::filesystem::path installFolder;       // empty: the working folder

  // ---- Windows ----------------------------------------------------------------------
  platform::Hwnd mainWindow = 0;
  platform::Hwnd logonBox = 0;            // cleared when the box is destroyed
  platform::Hwnd logonDetailsWindow = 0;
  platform::Hwnd progressPopup = 0;       // "LogOff in Progress..." / "Login in Progress..."
  bool logoffWaiting = false;             // the log-off waits for a busy request slot
  platform::Hwnd connectionStatusBox = 0;
  platform::Hwnd connectionStatusList = 0;
  platform::Hwnd changePasswordBox = 0;   // the modeless box
  platform::Hwnd expiredPasswordBox = 0;  // the modal box while it runs

  // ---- The log-on box's table ---------------------------------------------------------
  uint32_t heldMemberId = 0;   // the ids of the current log-on
  uint32_t heldTraderId = 0;
  int32_t logonMemberId = 0;   // as typed at the last press of the log-on button
  int32_t logonTraderId = 0;
  int32_t connectValue = 0;    // member id x ipc::kConnectValueFactor + trader id: lParam of AM_CONNECT_REQ
  // The password of the current log-on, at most 10 characters. Kept only in
  // memory: never logged, never written to a file.
  std::string password;
  std::array<int32_t, 3> segmentLogonFlags{};  // equity, equity derivatives, currency
  int32_t sameIdsFlag = 0;     // read and cleared by the main window's log-off handling
  int32_t primaryGatewayPort = 0;    // the site file's GAQPort at each press
  int32_t alternateGatewayPort = 0;
  bool handoverLooked = false;  // the first showing has dealt with the launcher's token
  int32_t tokenMemberId = 0;   // message 1186 to the main window sets both
  int32_t tokenFlag = 0;
  protocol::TraderLogonRequest logonRequest{};

  // ---- The host link's addresses (the log-on reply may replace them) --------------------
  std::string primaryGatewayAddress = "127.0.0.1";
  std::string alternateGatewayAddress = "127.0.0.1";

  // ---- Flags the main window and the session start write, the box reads -------------------
  int32_t connectedFlag = 0;         // 1 while Zelm reports the link up
  int32_t sessionReadyFlag = 0;      // the start-of-day download is over
  int32_t adminStateFlag = 0;        // a session is up
  int32_t automaticLogonFlag = 0;    // set when the link comes up or a log-off reply asks for a new log-on
  int32_t marketDataFlag = 0;
  int32_t fastOrderMode = 0;
  int32_t fullTradeDownloadFlag = 0; // the admin trades window and the log-on reply set it
  // Box 2978 as the user left it, read when the log-on reply came (which then ticks it):
  // the day's trades are downloaded whole, the trade backup file and the admin CSV start afresh.
  bool fullTradesAsked = false;

  // ---- Password change ---------------------------------------------------------------------
  int16_t passwordChangeMode = 20;   // 20 log-on password, 10 trade-limit password
  std::string tradeLimitPassword;    // as typed in the trader limits window's password box
  std::string pendingNewPassword;    // the new password of the change in flight (memory only)
  uint16_t subTraderId = 0;          // site file RSC SubTrdId

  // ---- Market protection ------------------------------------------------------------------
  MarketProtectionState marketProtection;
};

LogonState& Logon();
// Starts from a fresh state (the previous one's password is wiped first).
void ResetLogon();

// Keeps the log-on password for the workstation lock: the lock is given only
// a salted hash of it. The session start calls this when the log-on is
// accepted; a successful password change calls it with the new password.
void HoldLogonPassword(std::string_view password);

// Overwrites a secret's bytes before the text is emptied.
void WipeSecret(std::string& secret);

// What the main window keeps of the session it is starting: the log-on
// reply and the values taken from it, the flags that mark the session's
// states, the start-of-day download chain's position and counts, the limits
// the chain downloads, the location id, the error-code table and the
// settlement values of the day.
//
// One instance for the run, reached through Session(); a test starts from a
// fresh one with ResetSession(). What the session needs of subsystems that
// are built elsewhere (the toolbar, the workspace loader, the trade book, the
// limit tables...) goes through SessionHooks: an empty hook does nothing and
// the session's log says which step it skipped.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "protocol/downloads.h"
#include "protocol/logon.h"
#include "protocol/main_window_messages.h"

// The segments of the exchange, always walked in this order.
enum class ChainSegment : int { kEquity = 0, kDerivative = 1, kCurrency = 2 };

// Per exchange segment, as the trader limits answer gives them.
struct TraderSegmentLimits {
  int32_t grossBuyLimit = 0;   // lakhs
  int32_t grossSellLimit = 0;
  double grossBuyValue = 0.0;  // rupees (lakhs x 100,000)
  double grossSellValue = 0.0;
  int32_t netValueLimit = 0;   // -1: none
  int32_t netBuyQuantityLimit = 0;   // per scrip; -1: none
  int32_t netSellQuantityLimit = 0;
  bool received = false;
};

// Shared by all segments: the last answer wins.
struct TraderSharedLimits {
  int32_t rights = 0;
  int32_t secondLimitWord = 0;
  int32_t singleOrderQuantityLimit = 0;
  double singleOrderValueLimit = 0.0;  // rupees; -1 stays -1
};

// The settlement values of the day.
struct SettlementDay {
  int16_t settlementNumber = 0;
  int16_t settlementNumberCopy = 0;
  int32_t financialYear = 0;
  char found = '0';
};

// One row of the error-code table: the code as two digits, then its text.
struct ErrorCodeRow {
  char code[3] = {};
  char text[21] = {};
};
inline constexpr size_t kErrorCodeRows = 35;

// The order-entry reminders read at the end of the trader limits.
struct OrderEntryWarnings {
  bool singleOrderValueOn = false;
  double singleOrderValue = 0.0;
  bool singleOrderQuantityOn = false;
  int32_t singleOrderQuantity = 0;
  int32_t shortClientWarning = 0;
  bool shortClientRefused = false;
};

// Group limits as the chain applies them (the limits subsystem owns the real table).
struct GroupLimitRow {
  std::string name;
  int32_t traderId = 0;
  double buyValueLimit = -1.0;
  double sellValueLimit = -1.0;
};

// What the session asks of other subsystems. Each is optional.
struct SessionHooks {
  // ---- Start-up routines (frame) ----
  NamedHook<void()> showLogonWelcome{"SessionHooks::showLogonWelcome"};
  NamedHook<int()> checkHostVersion{"SessionHooks::checkHostVersion"};  // 0: the host's version does not fit, close
  NamedHook<void()> openBroadcastSummaryLog{"SessionHooks::openBroadcastSummaryLog"};
  NamedHook<void()> rotateBroadcastLogs{"SessionHooks::rotateBroadcastLogs"};
  NamedHook<void()> loadWorkspace{"SessionHooks::loadWorkspace"};
  // ---- Windows of other subsystems ----
  NamedHook<void(bool enable)> enableIndexTicker{"SessionHooks::enableIndexTicker"};  // the index ticker's control 301
  // 1151 to the batch order window
  NamedHook<void()> postBatchOrderSessionStart{"SessionHooks::postBatchOrderSessionStart"};
  // then 1146 to the main window
  NamedHook<void(std::string_view shortName, int32_t value)> setIndexBlock{"SessionHooks::setIndexBlock"};
  // the system menu's "&Lock Workstation ..." (1765)
  NamedHook<void()> enableLockCommand{"SessionHooks::enableLockCommand"};
  // ---- Market data and broadcast intake ----
  NamedHook<void()> computeHostTimeOffset{"SessionHooks::computeHostTimeOffset"};
  NamedHook<void()> initBroadcastTypeTable{"SessionHooks::initBroadcastTypeTable"};
  NamedHook<uint32_t()> readMarketUpdateFrequency{"SessionHooks::readMarketUpdateFrequency"};
  NamedHook<void()> resetIndexTrend{"SessionHooks::resetIndexTrend"};
  NamedHook<void()> clearRankedScripListAndLoad52Week{"SessionHooks::clearRankedScripListAndLoad52Week"};
  NamedHook<void()> seedLastPricesFromClose{"SessionHooks::seedLastPricesFromClose"};
  // The 52-week table's row of a scrip (when that table is loaded): its two circuit-filter values.
  NamedHook<void(int32_t row, int32_t lower, int32_t upper)>
      store52WeekCircuitFilters{"SessionHooks::store52WeekCircuitFilters"};
  // ---- Orders, trades, positions ----
  // trade book, baskets, trade files, executed quantities
  NamedHook<void()> rebuildAfterLogonDownloads{"SessionHooks::rebuildAfterLogonDownloads"};
  NamedHook<void()> applyFastOrderEntrySettings{"SessionHooks::applyFastOrderEntrySettings"};
  // ---- Limits ----
  NamedHook<void(int32_t segment)> decodeTraderRights{"SessionHooks::decodeTraderRights"};
  NamedHook<void(const TraderSegmentLimits& limits, int32_t segment)>
      storeTraderLimits{"SessionHooks::storeTraderLimits"};
  // the scrip-wise defaults after the trader limits
  NamedHook<void()> applyDefaultScripLimits{"SessionHooks::applyDefaultScripLimits"};
  // false: not queued
  NamedHook<bool(int32_t segment)> sendGroupLimitDownloadQuery{"SessionHooks::sendGroupLimitDownloadQuery"};
  NamedHook<void()> recalculateGroupLimitUtilisation{"SessionHooks::recalculateGroupLimitUtilisation"};
  NamedHook<void()> recalculateLimitUtilisation{"SessionHooks::recalculateLimitUtilisation"};
  NamedHook<void()> updateLimitCaptions{"SessionHooks::updateLimitCaptions"};
  NamedHook<int32_t()> loadClientWarningSetting{"SessionHooks::loadClientWarningSetting"};
  NamedHook<void()> loadResetPasswordDefault{"SessionHooks::loadResetPasswordDefault"};
  // ---- Collateral (user category 15) ----
  NamedHook<void()> allocCollateralStores{"SessionHooks::allocCollateralStores"};
  NamedHook<bool()> sendCollateralDataQuery{"SessionHooks::sendCollateralDataQuery"};
  NamedHook<void(const uint8_t* message)> storeCollateralPdRecords{"SessionHooks::storeCollateralPdRecords"};
  // ---- Masters ----
  NamedHook<bool()> reloadScripMaster{"SessionHooks::reloadScripMaster"};  // 1824 with a replaced scrip master
  NamedHook<void()> reloadSeriesProductMasters{"SessionHooks::reloadSeriesProductMasters"};  // after 2073's copies
  NamedHook<int32_t()> storedCollateralCount{"SessionHooks::storedCollateralCount"};
  // ---- Downloads whose pages belong to other subsystems ----
  // 1664, 1665, 1669, 1671, 1672
  NamedHook<void(uint32_t message, const uint8_t* body)> limitsNotice{"SessionHooks::limitsNotice"};
  // 1624..2279
  NamedHook<void(uint32_t message, platform::WParam, const uint8_t* body)>
      auctionMessage{"SessionHooks::auctionMessage"};
  // 2115, 2174, 2276
  NamedHook<void(uint32_t message, const uint8_t* body)> tickerMessage{"SessionHooks::tickerMessage"};
  NamedHook<int32_t()> indexRecordCount{"SessionHooks::indexRecordCount"};  // the index window's received records
  NamedHook<void()> completeIndexTrend{"SessionHooks::completeIndexTrend"};
  // A log-on index history whose end disagreed: its points are dropped.
  NamedHook<void()> clearIndexRecordCount{"SessionHooks::clearIndexRecordCount"};
  // The log-on downloads are over: the VaR rates count as not downloaded.
  NamedHook<void()> resetVarDownloadState{"SessionHooks::resetVarDownloadState"};
  // ---- Admin terminal ----
  NamedHook<void()> openAdminTradeFiles{"SessionHooks::openAdminTradeFiles"};
  // The trade download's start (OpenTradeDownloadFile of the trade backup
  // file): hour, minute and second the 1095 request asks from.
  NamedHook<std::array<uint8_t, 3>()> tradeDownloadStart{"SessionHooks::tradeDownloadStart"};
  // ---- The main window's own state (frame): told after every change of the session's flags ----
  NamedHook<void()> sessionStateChanged{"SessionHooks::sessionStateChanged"};
  // The password change box for an expired password (modal); empty: the
  // log-on folder's own (RunExpiredPasswordDialog).
  DefaultingHook<void(platform::Hwnd owner)> runExpiredPasswordBox;
  // The location id box; empty: the LOCATIONID dialog itself.
  DefaultingHook<intptr_t(platform::Hwnd owner)> runLocationIdBox;
};

struct SessionState {
  SessionState() = default;
  SessionState(const SessionState&) = delete;
  SessionState& operator=(const SessionState&) = delete;
  ~SessionState();

  SessionHooks hooks;

  // ---- Windows -------------------------------------------------------------------
  platform::Hwnd mainWindow = 0;
  platform::Hwnd logonBox = 0;
  platform::Hwnd logonDetails = 0;
  platform::Hwnd clockBox = 0;
  platform::Hwnd configurationWindow = 0;
  platform::Hwnd kolvinWindow = 0;  // AM_START_LINK; found by class when 0
  platform::Hwnd zelmWindow = 0;    // AM_CONNECT_REQ; found by class when 0

  // ---- Link and session flags ------------------------------------------------------
  // Kept elsewhere, one home each: the connected, automatic log-on,
  // market-data and fast-order flags, the segment log-on flags and the
  // password are the log-on state's (Logon()); the member and trader ids, the
  // user category as the host link sees it, the session-ready flag
  // (sessionStarted) and the admin-state flag are the host link's (HostLink()).
  std::string communicationServer;  // first six characters
  bool logonReplyArrived = false;
  bool logonAccepted = false;
  bool clearingMemberRequest = false;

  // ---- From the log-on reply ---------------------------------------------------------
  std::optional<protocol::TraderLogonReply> logonReply;
  int16_t userCategory = 0;
  // Non-zero while the workstation is not connected to the odd-lot market
  // (the log-on reply's status word, or 1 once the host reports the link lost).
  int16_t OddLotMarketOff = 1;
  bool oddLotByNotice = false;
  int32_t marketStatus = 0;
  uint32_t rights = 0;
  uint16_t clearingMemberLimits = 0;
  uint16_t indexTrendValue = 0;
  uint8_t century = 20, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint8_t previousYear = 0, previousMonth = 0, previousDay = 0;
  int twoDigitYear = 0;
  std::string isoDate;        // "%04d-%02d-%02d"
  std::string dmyDate;        // "%02d-%02d-%04d"
  std::string todayText;      // "%02d"
  std::string previousDayText;
  std::string normalTradeFile, oddLotTradeFile, brokerQueryFile, netPositionFile;

  // ---- Start-of-day download chain -----------------------------------------------------
  int32_t currentStep = 0;
  int32_t currentSegment = 0;   // segment code of the pair being downloaded
  int32_t completedSegment = 0; // from the answer or the end notice
  bool chainRunning = false;    // between the first step and the refresh (or a halt)
  bool awaitingHftModes = false;  // the chain waits for the segments' HFT notices before its first step
  platform::TimePoint hftWaitEnd{};  // when it stops waiting for them
  bool stepAnswered = false;    // this step's own answer arrived (kept per step, not per request)
  bool stepEnded = false;       // this step's own end notice arrived
  int32_t runningTotal = 0;     // current kind over its segments
  int32_t runningKindStep = 0;  // the kind the running total counts
  int32_t ordersTotal = 0, tradesTotal = 0, returnedOrdersTotal = 0;
  bool halted = false;          // a "Halting KDP" was shown: nothing more is sent
  bool personalDownload = false;  // the host's personal download (1195 answers) is running
  uint64_t chainGeneration = 0; // changes with every step sent (time-outs of an older step are stale)
  uint64_t hostTrafficAtArm = 0; // unsolicited messages taken when the step's wait began
  std::string pendingHaltText;     // what a time-out of the step now waiting shows
  std::string pendingHaltCaption;
  // The two logs the log-on reply opens.
  std::FILE* kdpLogFile = nullptr;       // LogFiles\KDP\KDPLog.txt
  std::FILE* indexBroadcastLog = nullptr;  // LogFiles\Broadcast\IndexBcast.Txt

  // ---- Limits the chain downloads ---------------------------------------------------
  std::array<TraderSegmentLimits, 3> traderLimits{};
  TraderSharedLimits sharedLimits;
  bool unrestrictedQuantity = false;  // the switch DecodeTraderRights keeps
  int32_t limitsSegment = 0;           // segment of the trader limits / group-wise request in flight
  std::vector<GroupLimitRow> groupLimits;
  OrderEntryWarnings orderEntryWarnings;

  // ---- Log-on time requests ---------------------------------------------------------
  std::array<ErrorCodeRow, kErrorCodeRows> errorCodes{};
  int16_t errorCodeCount = 0;
  int32_t newsHeadlineCount = 0;
  std::vector<protocol::TraderRightsEntry> memberReactivation;
  int32_t memberReactivationRoom = 0;
  int32_t memberReactivationCapacity = 0;
  bool memberReactivationShown = false;
  int32_t memberReactivationCount = 0;
  std::vector<protocol::HawalaRateEntry> hawalaRates;
  int32_t hawalaReceived = 0;
  uint16_t hawalaKept = 0;
  int64_t locationId = 0;
  int32_t financialYearFromHost = 0;
  int32_t marketWatchWord = 0;
  SettlementDay settlement;
  int32_t collateralTotal = 0;
};

SessionState& Session();
void ResetSession();

// A line of the session's log (the host link's log).
void SessionLog(std::string_view line);
// Runs a hook when it is set; otherwise the session's log says which step
// it skipped, the hook names itself (once) in the program's log and the
// result is the result type's default.
template <class F, class... A>
auto CallHook(const F& hook, std::string_view name, A&&... args) {
  using R = decltype(hook(std::forward<A>(args)...));
  if (!hook) {
    SessionLog(std::string("session: no handler for ") + std::string(name));
    if constexpr (!requires { hook.Available(); }) {  // a plain function: nothing to call
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
  }
  return hook(std::forward<A>(args)...);
}

// The administrator tests, on the session's trader and category.
bool IsSessionAdministrator();   // held trader id 0 or 200
bool IsSessionAdminTerminal();   // and user category 0
bool IsSessionCategory0Trader(); // user category 0, not an administrator
// Segment log-on flags of the log-on box (0 equity, 1 derivative, 2 currency).
bool SegmentLoggedOn(int index);
void ClearSegmentLogon(int index);

// The installation folder (the log-on state's, else the working folder) and
// a name the workstation builds resolved inside it; empty when refused.
std::filesystem::path SessionInstallFolder();
std::string SessionPath(std::string_view name, bool fromOutside = false);
// The user file ("PROFILE\KDP.INI" unless the log-on state names another).
std::string SessionUserFile();

// The toolbar's buttons (nothing happens while there is no toolbar).
void EnableToolbar(int command, bool enable);
void CheckToolbar(int command, bool check);
void HideToolbar(int command, bool hide);

// Posts WM_CLOSE with wParam 2 to the main window: it logs off and closes without asking.
void HaltWorkstation();
// Shows `text` with `caption` and halts, once: a second halt of the same chain shows nothing.
void HaltWithMessage(std::string_view text, std::string_view caption, uint32_t type = 0);

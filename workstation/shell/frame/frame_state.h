// The main window's state for the run (the flags the log-on, the session start
// and the commands read and write), and FrameParts: the pieces of other
// folders the frame calls at fixed moments. kdp_main.cpp fills FrameParts from
// the real log-on box, session handlers and ui pieces; an empty part makes the
// frame use its own plain stand-in (or do nothing), so the frame runs, and is
// tested, before and without them. The parts are named hooks: one used while
// empty names itself in the log. The three plain functions are empty on
// purpose where the frame's own flags or step are the behaviour wanted.
//
// The workstation reaches its one instance through Frame(); a test starts from
// a fresh one with ResetFrame().
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/instance_lock.h"
#include "platform/kernel/message.h"
#include "platform/kernel/process.h"
#include "platform/kernel/shared_memory.h"
#include "platform/print/printer_fonts.h"
#include "workstation/shell/scrip_master_loading.h"

// The session flags the main window reads and writes that other folders keep
// too (the log-on state, the session, the host link): the frame takes them
// from their owners before it handles a message and gives back what it
// changed after.
struct SessionFlags {
  uint32_t memberId = 0;
  uint32_t traderId = 0;
  int16_t userCategory = 0;
  std::array<int32_t, 3> segmentLoggedOn{};
  int16_t oddLotState = 1;
  int32_t connected = 0;
  int32_t logonAccepted = 0;
  int32_t sessionReady = 0;
  int32_t marketData = 0;
  int32_t marketStatus = 0;
  int32_t fastOrderMode = 0;
  bool tokenFlag = false;
  uint32_t tokenMemberId = 0;
  bool sameIdentity = false;
  bool automaticLogon = false;
  bool operator==(const SessionFlags&) const = default;
};

struct FrameParts {
  // The owners' flags into `flags`; and back what differs between `before` and `after`.
  NamedHook<void(SessionFlags& flags)> pullSessionFlags{"FrameParts::pullSessionFlags"};
  NamedHook<void(const SessionFlags& before, const SessionFlags& after)> pushSessionFlags{"FrameParts::pushSessionFlags"};
  // Called first in the main window's creation, once its handle and the
  // start-up's paths are known: the other folders take them from here.
  NamedHook<void(platform::Hwnd mainWindow)> mainWindowCreated{"FrameParts::mainWindowCreated"};
  // The log-on box (LOGONBOX) and the log-on details window.
  NamedHook<platform::Hwnd(platform::Hwnd mainWindow)> createLogonBox{"FrameParts::createLogonBox"};
  NamedHook<platform::Hwnd(platform::Hwnd mainWindow)> createLogonDetailsWindow{"FrameParts::createLogonDetailsWindow"};
  // The main window's host replies and notices; true when handled.
  NamedHook<bool(platform::Hwnd, uint32_t, platform::WParam, platform::LParam, platform::LResult&)>
      handleMainWindowHostMessage{"FrameParts::handleMainWindowHostMessage"};
  // The trade book's count, which the position timer (24014) compares with the one it last refreshed for.
  NamedHook<int32_t()> tradeBookCount{"FrameParts::tradeBookCount"};
  // The log-off reply's log-off proper has begun (the session's per-log-on flags go back).
  NamedHook<void()> loggedOff{"FrameParts::loggedOff"};
  // The password of the trader logged on, for the log-off request.
  NamedHook<std::string()> heldLogonPassword{"FrameParts::heldLogonPassword"};
  // A command of a window whose subsystem opens it itself (the Common Order
  // Entry's 1825, the lending and borrowing window's 1877); true when taken.
  NamedHook<bool(platform::Hwnd mainWindow, int command)> dormantWindowCommand{"FrameParts::dormantWindowCommand"};
  // ui pieces.
  NamedHook<platform::Hwnd(platform::Hwnd mainWindow)> createToolbar{"FrameParts::createToolbar"};
  NamedHook<platform::Hwnd(platform::Hwnd mainWindow)> createClockBox{"FrameParts::createClockBox"};
  NamedHook<platform::Hwnd(platform::Hwnd mainWindow)> createPleaseWaitBox{"FrameParts::createPleaseWaitBox"};
  NamedHook<void(platform::Hwnd window, std::string_view name)>
      restoreWindowPosition{"FrameParts::restoreWindowPosition"};
  NamedHook<void(platform::Hwnd window, std::string_view name)> saveWindowPosition{"FrameParts::saveWindowPosition"};
  NamedHook<void(platform::Hwnd mainWindow)> lockWorkstation{"FrameParts::lockWorkstation"};  // system command 1765
  NamedHook<void(platform::Hwnd mainWindow)> saveWorkspace{"FrameParts::saveWorkspace"};  // 8090 and 9005
  NamedHook<void(platform::Hwnd mainWindow)> riskMonitorCommand{"FrameParts::riskMonitorCommand"};  // 9307
  NamedHook<void(int command)> auctionCommand{"FrameParts::auctionCommand"};  // 1432, 1434
  NamedHook<void()> refreshAuctionDetails{"FrameParts::refreshAuctionDetails"};  // on the repaint timer
  // 9131's gate: a capital information download (of the CM limits or the trade limits window) is running.
  NamedHook<bool()> cmRequestInProgress{"FrameParts::cmRequestInProgress"};
  NamedHook<void(int kind)> showMessageOfTheDay{"FrameParts::showMessageOfTheDay"};  // message 3025
  NamedHook<bool()> isRequestPending{"FrameParts::isRequestPending"};  // close step 7
  NamedHook<void(platform::Hwnd mainWindow)> closeSlbProgram{"FrameParts::closeSlbProgram"};  // close step 1
  NamedHook<void()> lendingProgramCommand{"FrameParts::lendingProgramCommand"};  // 8030
  // Destruction step 19: the lending program's handle closed with the companions'.
  NamedHook<void()> releaseLendingProgram{"FrameParts::releaseLendingProgram"};
  // Message 3025, before the message of the day: the caption back, 8090 and 9005 enabled.
  NamedHook<void()> workspaceRestoreEnded{"FrameParts::workspaceRestoreEnded"};
  // Destruction step 9: the workspace restore thread stopped (asked, woken, joined a bounded time).
  NamedHook<void()> stopWorkspaceRestore{"FrameParts::stopWorkspaceRestore"};
  // The administrators' action log files, written as the main window is destroyed.
  NamedHook<void()> saveAdminLogs{"FrameParts::saveAdminLogs"};
  // Close step 4: the pending list saved without asking (SavePendingOrders, mode 1).
  NamedHook<void(platform::Hwnd mainWindow)> savePendingOrders{"FrameParts::savePendingOrders"};
  // The destruction's own first step (superseded masters); empty: the frame's.
  DefaultingHook<void()> deleteSupersededMasters;
  // Creation step 20: the profile masters, the alert information store and
  // the client type names, once the scrip master is loaded.
  NamedHook<void(platform::Hwnd mainWindow)> loadProfiles{"FrameParts::loadProfiles"};
  // The password change box's mode (20 the log-on password, 10 the
  // trade-limit password): message 1224 with 7 spares a box of mode 20.
  NamedHook<int16_t()> passwordChangeMode{"FrameParts::passwordChangeMode"};
  // The market windows: main-window messages 1146 (the index block) and
  // 1172 (a ticker line), timer 803's showing of the next ticker line, and the
  // time and sale store allocated among the stores of the creation.
  NamedHook<platform::LResult(platform::Hwnd, uint32_t, platform::WParam, platform::LParam)>
      marketWindowMessage{"FrameParts::marketWindowMessage"};
  NamedHook<void(platform::Hwnd mainWindow)> tickerTimer{"FrameParts::tickerTimer"};
  NamedHook<int()> allocateTimeAndSaleData{"FrameParts::allocateTimeAndSaleData"};
  // Timer 9401's last step while the market watch's entry is open: its changed rows repainted.
  NamedHook<void()> refreshTouchlineRows{"FrameParts::refreshTouchlineRows"};
  // Commands 9647 (1, fold) and 9604 (0, unfold): the advanced scrip details' panes.
  NamedHook<void(int direction)> resizeDetailsPanes{"FrameParts::resizeDetailsPanes"};
  // Timer 9401's third step while the scrip details' entry is open and changed: the scrip shown refreshed.
  NamedHook<void(int32_t index)> refreshScripDetails{"FrameParts::refreshScripDetails"};
  // The derivative chain's rows again from the touchline (repaint entry 5 marked).
  NamedHook<void()> refreshOptionChain{"FrameParts::refreshOptionChain"};
  // At close: the 52-week table back to "52WHLC", then released.
  NamedHook<void()> save52WeekData{"FrameParts::save52WeekData"};
  // Creation step 19, after the index window: "SNPINDICES.Mas" into the index master and rows.
  NamedHook<void()> loadIndexMaster{"FrameParts::loadIndexMaster"};
  // On-line printing (1426): whether a slip printer was found.
  NamedHook<bool()> slipPrinterFound{"FrameParts::slipPrinterFound"};
  // Command 120: the deeper market view asks for the scrip of the order entry or its own.
  NamedHook<void()> deeperMarket{"FrameParts::deeperMarket"};
  // Command 1425 on an administrator terminal: the broker query window shown and its day's query sent.
  NamedHook<void(platform::Hwnd mainWindow)> brokerQueryCommand{"FrameParts::brokerQueryCommand"};
  // Command 1429: the break-up data window shown and its download asked.
  NamedHook<void(platform::Hwnd mainWindow)> breakupCommand{"FrameParts::breakupCommand"};
};

// A companion program the start-up began.
struct CompanionProcess {
  std::string name;  // "Zelm32", "Kolvin32", "GAQ"
  platform::Process process;
  bool endLogged = false;  // its end has been reaped and written to the log
};

struct FrameState {
  FrameParts parts;

  // ---- Start-up (WinMain) -------------------------------------------------------------
  std::string siteFileName;           // as passed, cut at the first "*"
  std::filesystem::path installFolder;
  std::filesystem::path siteFilePath;
  std::filesystem::path userFilePath;  // PROFILE/KDP.INI
  char queueStatusFlag = '0';
  double defaultInterestRate = 0.0;
  uint16_t subTraderId = 0;
  int messageScreenState = 0;          // 0 off, 1 on, 2 installer offered
  bool dotNetInstallerFound = false;   // never run: its presence is only reported
  platform::InstanceLock narvMutex;
  platform::SharedMemory slotRead;     // KdpSlotRead
  std::vector<CompanionProcess> companions;
  platform::Hwnd zelmWindow = 0;
  platform::Hwnd kolvinWindow = 0;
  platform::Hwnd gatewayWindow = 0;
  platform::Hwnd qornWindow = 0;
  // The outside order program was running at start-up (its window found).
  bool outsideOrderProgramRunning = false;
  // Lines of the start-up's log (what was started, skipped, waited for).
  std::vector<std::string> log;

  // ---- Main window -----------------------------------------------------------------------
  platform::Hwnd mainWindow = 0;
  platform::Hwnd toolbar = 0;
  platform::Hwnd pleaseWaitBox = 0;
  platform::Hwnd logonBox = 0;
  platform::Hwnd logonDetailsWindow = 0;
  platform::Hwnd clockBox = 0;
  platform::Hwnd logoffWindow = 0;     // "LogOff in Progress..."
  // Child windows by template name (creators of other subsystems keep them here).
  std::map<std::string, platform::Hwnd, std::less<>> children;
  bool creationComplete = false;       // false when the creation stopped early

  uint32_t memberId = 0;
  uint32_t traderId = 0;
  int16_t userCategory = 0;
  std::array<int32_t, 3> segmentLoggedOn{};  // equity, equity derivatives, currency
  int16_t oddLotState = 1;             // 0 when connected
  int32_t connected = 0;
  int32_t logonAccepted = 0;
  int32_t sessionReady = 0;
  int32_t marketData = 0;
  int32_t closing = 0;
  bool logoffWaiting = false;          // the close waits for a busy request slot
  int32_t marketStatus = 0;
  int32_t fastOrderMode = 0;
  int32_t adminTradesPending = 1;
  int32_t printerFontChosen = 0;
  // The printer font of the trade slips: Font.sel's record (all zero when none was read).
  platform::PrinterFontRecord printerFont{};
  bool onlinePrinting = false;         // 1426: trade slips are printed
  bool onlinePrintingAsked = false;    // its first use in the run has asked its questions
  bool newSlipFormat = true;           // the "print using new format?" answer
  int32_t lastRefreshedTradeCount = 0;
  int32_t tradeCount = 0;              // the trades subsystem's count, until it exists
  bool tokenFlag = false;
  uint32_t tokenMemberId = 0;
  bool sameIdentity = false;
  bool automaticLogon = false;
  int32_t primaryPort = 0, secondaryPort = 0, udpPort = 0;
  std::string primaryAddress = "127.0.0.1", secondaryAddress = "127.0.0.1";
  std::string localHostName, localHostAddress, cardAddress;  // the machine, taken at creation
  std::string localAddress;  // the host link's local address, from Zelm (AM_SOCKET_IPADDR)
  int32_t derivativeScreenMode = 1, currencyScreenMode = 1;
  std::string atFilePath;
  FILE* atFile = nullptr;              // "Sub Systems/ATFILE.txt", open for appending
  FILE* broadcastSummary = nullptr;    // "LogFiles/Broadcast/BroSum<year>.CSV" after a log-on

  struct RepaintEntry {
    int32_t scripIndex = 0;
    int32_t open = 0;
    char changed = '0';
  };
  std::array<RepaintEntry, 44> repaintTable{};
  static constexpr size_t kScripDetailsRepaintEntry = 2;  // the scrip details' entry

  // What the scrip master loading keeps beside the scrip master.
  ScripLoadingState loading;

  // The order the shut-down did its steps in, for the log and the tests.
  std::vector<std::string> shutdownSteps;
};

FrameState& Frame();
void ResetFrame();

SessionFlags TakeSessionFlags(const FrameState& frame);
void PutSessionFlags(FrameState& frame, const SessionFlags& flags);

// One line of the workstation's start-up and shut-down log (also on stderr).
void FrameLog(std::string_view line);
// A child window of the workstation by template name; 0 when it does not exist.
platform::Hwnd ChildWindow(std::string_view templateName);
bool IsAdminTraderId(uint32_t traderId);       // 0 or 200
bool IsAdminTerminal(const FrameState& frame);  // user category 0 and an administrator id

/*
 * Builds the workstation's main window and everything it owns, then routes the messages that reach
 * it. Creating the window sends WM_CREATE, which runs CreateWorkstation; a failure there fails the
 * window itself. From then on MainWndProc wraps HandleMainMessage, synchronising the session flags
 * around the outermost message, and the handlers below it work on the state shared through Frame()
 * and HostLink(). Hooks in frame.parts supply the pieces built elsewhere: those tested with
 * Available() are optional, the others must be set before their message or step arrives.
 * PreTranslateDialogs stands apart and offers a message to the open dialogs.
 */
#include "workstation/shell/frame/main_window.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/window_names.h"
#include "platform/files/profile.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"
#include "platform/window/controls/toolbar.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "ipc/broadcast_intake.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/day_routines.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/frame/main_shutdown.h"
#include "workstation/shell/frame/startup.h"
#include "workstation/shell/frame/companion_watch.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/suite_messages.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/name_tables.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

constexpr int kToolbarId = 1403;
constexpr int kToolbarHeight = 70;
constexpr int kStageTextControl = 9553;
constexpr int16_t kLogonPasswordChangeMode = 20;

// Does nothing once pleaseWaitBox is 0, so the creation steps can report progress whether or not
// the box exists.
void StageText(const char* text) {
  const FrameState& frame = Frame();
  if (frame.pleaseWaitBox != 0) platform::SetDlgItemText(frame.pleaseWaitBox, kStageTextControl, text);
}

// PBM_STEPIT advances the bar by its own step increment, so the number of Step calls during
// creation decides how far the bar gets.
void Step() {
  const FrameState& frame = Frame();
  if (frame.pleaseWaitBox != 0)
    platform::SendDlgItemMessage(frame.pleaseWaitBox, 9554, platform::PBM_STEPIT, 0, 0);
}

// Takes size as the longest text, without the terminator: size 7 for UDPPort gives an 8-byte
// buffer. The text comes back as a string, so callers convert it themselves.
std::string SiteValue(const char* key, const char* fallback, int size) {
  std::string out(static_cast<size_t>(size) + 1, '\0');
  ReadIniValue("RSC", key, fallback, out.data(), size + 1, Frame().siteFilePath.c_str());
  // Cuts the string at the first NUL; otherwise the padding zeros would count towards its length.
  out.resize(std::strlen(out.c_str()));
  return out;
}

}  // namespace

// Returns 0 when the control cannot be created. CCS_NORESIZE stops the bar from sizing itself, so
// the full screen width and the fixed height are given here.
platform::Hwnd CreateFrameToolbar(platform::Hwnd mainWindow) {
  const platform::Hwnd bar = platform::CreateWindowEx(
      0, platform::TOOLBARCLASSNAME, "",
      platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_BORDER | platform::CCS_TOP | platform::CCS_NORESIZE |
          platform::TBSTYLE_TOOLTIPS | platform::TBSTYLE_WRAPABLE,
      0, 0, platform::GetSystemMetrics(platform::SM_CXSCREEN), kToolbarHeight, mainWindow,
      static_cast<platform::HMenu>(kToolbarId), 0, nullptr);
  if (bar == 0) return 0;
  platform::Toolbar toolbar(bar);
  int position = 0;
  for (int command : ToolbarCommands()) {
    // Check buttons stay down until released, which lets MainToolbarCheck show a state on them;
    // command 1441 is a plain push button. The position grows with each button, so the order of
    // ToolbarCommands is the order on the bar.
    toolbar.AddButton(position++, command, command == 1441 ? platform::TBSTYLE_BUTTON : platform::TBSTYLE_CHECK);
  }
  return bar;
}

namespace {

// Opens "Sub Systems/ATFILE.txt" for appending, making the folder when it is
// missing. False after the box when it cannot be had.
bool OpenTimeOffsetLog(platform::Hwnd mainWindow) {
  FrameState& frame = Frame();
  // A log that is already open is kept, so a second call neither reopens the file nor loses the
  // handle.
  if (frame.atFile) return true;
  const std::filesystem::path folder = frame.installFolder / "Sub Systems";
  frame.atFilePath = (folder / "ATFILE.txt").string();
  // Mode "a+" creates a missing file but not a missing folder, so a first failure leads to
  // creating the folder and one more try.
  frame.atFile = std::fopen(frame.atFilePath.c_str(), "a+");
  if (!frame.atFile) {
    std::error_code error;
    // The error_code form does not throw. Its result is not examined because the second fopen
    // decides whether the start can go on.
    std::filesystem::create_directories(folder, error);
    frame.atFile = std::fopen(frame.atFilePath.c_str(), "a+");
  }
  if (frame.atFile) return true;
  FrameLog("cannot open " + frame.atFilePath + ": " + std::strerror(errno) + "; the start stops");
  platform::MessageBox(mainWindow, "Can't open ATFILE.txt File", "!! Error !!", platform::MB_OK | platform::MB_ICONSTOP);
  return false;
}

// Clears the stored font first, so a missing or short Font.sel leaves printerFontChosen at 0 with
// an empty record.
void ReadPrinterFont() {
  FrameState& frame = Frame();
  frame.printerFontChosen = 0;
  frame.printerFont = platform::PrinterFontRecord{};
  if (FILE* font = std::fopen((frame.installFolder / "Profile" / "Font.sel").c_str(), "rb")) {
    platform::PrinterFontRecord record{};
    // Only a complete record is accepted. It is read into a local copy, so a partial read never
    // reaches the frame.
    if (std::fread(&record, 1, sizeof record, font) == sizeof record) {
      // The face name is outside input: it ends inside its slot.
      record.logFont.lfFaceName[sizeof record.logFont.lfFaceName - 1] = '\0';
      frame.printerFont = record;
      frame.printerFontChosen = 1;
    }
    std::fclose(font);
  }
}

// GetSystemMenu with false hands back this window's own copy of the system menu, which may be
// changed. Both commands start greyed; once chosen they arrive as WM_SYSCOMMAND, not WM_COMMAND.
void ExtendSystemMenu(platform::Hwnd mainWindow) {
  const platform::HMenu menu = platform::GetSystemMenu(mainWindow, false);
  if (menu == 0) return;
  platform::AppendMenu(menu, platform::MF_SEPARATOR, 0, "");
  platform::AppendMenu(menu, platform::MF_STRING | platform::MF_GRAYED, kLockWorkstationCommand, "&Lock Workstation ...");
  platform::AppendMenu(menu, platform::MF_STRING | platform::MF_GRAYED, kSaveWorkspaceCommand,
                       "Save &Workspace\tCtrl+Alt+W");
  // The windows without an opener of their own, once there is one.
  AppendMoreWindowsMenu(menu);
}

// The local address block Zelm fills: first byte the length, then the text.
void CopySocketAddress() {
  HostLinkState& link = HostLink();
  auto it = link.mappings.find(ipc::kSocketAddressMappingName);
  // Without the mapping the previous localAddress stays as it is.
  if (it == link.mappings.end() || it->second.Data() == nullptr) return;
  const uint8_t* block = it->second.Data();
  const size_t room = it->second.Size() > 0 ? it->second.Size() - 1 : 0;
  // The length byte comes from another process, so it is limited to the bytes behind it: a length
  // of 200 in a 16-byte mapping copies 15 characters.
  const size_t length = std::min<size_t>(block[0], room);
  Frame().localAddress.assign(reinterpret_cast<const char*>(block + 1), length);
}

// With lParam 1 button 1425 is released and workspaceLoadAck is signalled for whoever waits on it.
// With any other value four buttons are pressed and locked, and the administrators' trades are
// queried.
void HandleCmwSync(platform::LParam lParam) {
  if (lParam == 1) {
    MainToolbarCheck(1425, false);
    MainToolbarEnable(1425, true);
    HostLink().workspaceLoadAck.Set();
    return;
  }
  for (int button : {1418, 9307, 1423, 1424}) {
    MainToolbarCheck(button, true);
    MainToolbarEnable(button, false);
  }
  const FrameState& frame = Frame();
  // The first segment flag takes precedence: when set, 605 is passed whatever oddLotState holds.
  // When clear, oddLotState 0 gives 606 and any other state gives 0.
  HostLink().hooks.sendAdminTradesQuery(frame.segmentLoggedOn[0] ? 605 : frame.oddLotState == 0 ? 606 : 0);
}

// Lists the messages offered to the handleMainWindowHostMessage hook before the main switch. A
// listed message the hook declines still goes through the switch, so AM_CONNECTION_STATUS has a
// case there as well.
bool IsMainHostMessage(uint32_t message) {
  switch (message) {
    case 1126: case 1151: case ipc::AM_CONNECTION_STATUS: case 1624: case 1664: case 1665: case 1669:
    case 1671: case 1672: case 1824: case 1826: case 1827: case 1828: case 1829: case 1830: case 1944:
    case 1995: case 2004: case 2043: case 2044: case 2060: case 2061: case 2062: case 2073: case 2076:
    case 2077: case 2078: case 2079: case 2080: case 2085: case 2108: case 2109: case 2110: case 2115:
    case 2174: case 2276: case 2278: case 2279:
    case 2074: case 0x004A:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string MainWindowTitle() {
  char title[64];
  // The release is padded to two digits: version 3, release 5 reads "3.05".
  std::snprintf(title, sizeof title, "NARV - Version %d.%02d", kProgramVersion, kProgramRelease);
  return title;
}

// Must run before CreateMainWindow, which finds the class by name. The window procedure set here
// receives WM_CREATE while that call is still in progress.
platform::Atom RegisterMainClass(platform::HInstance instance) {
  platform::WndClass wc;
  wc.style = 0;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = platform::LoadIcon(instance, "BullBear");
  wc.hCursor = platform::LoadCursor(0, platform::IDC_ARROW);
  // "Sub Systems/VRX.reo" would give a picture brush; the plain colour is the fallback.
  wc.hbrBackground = platform::CreateSolidBrush(platform::RGB(0, 128, 128));
  wc.lpszClassName = ipc::kWorkstationClass;
  wc.isPublic = true;  // Zelm and Kolvin post to it from their processes
  return platform::RegisterClass(wc);
}

platform::Hwnd CreateMainWindow(platform::HInstance instance) {
  // CreateWorkstation has already run by the time this returns, and its failure makes the result
  // 0. Without WS_VISIBLE the window starts hidden.
  return platform::CreateWindowEx(0, ipc::kWorkstationClass, MainWindowTitle(),
                                  platform::WS_OVERLAPPEDWINDOW | platform::WS_CLIPCHILDREN, 0, 0, 640, 455, 0, 0,
                                  instance, nullptr);
}

// The steps depend on their order: the log and the master files can each stop the start, the
// shared objects are created while the masters load, and the toolbar must exist before its buttons
// are set. A false return becomes -1 from WM_CREATE; what was built up to then is not undone here.
bool CreateWorkstation(platform::Hwnd mainWindow) {
  FrameState& frame = Frame();
  // Stored first because the steps below, and the messages they cause, reach the window through
  // the frame.
  frame.mainWindow = mainWindow;
  // The threads post to the main window from their first message on.
  HostLink().mainWindow = mainWindow;
  RegisterReceiver(kMainWindowReceiver, mainWindow);
  frame.parts.mainWindowCreated(mainWindow);
  if (frame.parts.createPleaseWaitBox.Available()) frame.pleaseWaitBox = frame.parts.createPleaseWaitBox(mainWindow);

  // 1.
  platform::StartSocketLibrary(1, 1);
  // 2. The index value table's rows start free.
  InitIndexWindowRows();
  // 3. The time-offset log; without it nothing else is built.
  if (!OpenTimeOffsetLog(mainWindow)) return false;
  // 6.
  frame.sessionReady = 0;
  // While this is 0, AM_BCAST_READY is ignored and the position refresh sends nothing.
  frame.marketData = 0;
  frame.adminTradesPending = 1;
  // 7.
  ReadPrinterFont();
  // 9.
  platform::ShowWindow(mainWindow, platform::SW_SHOWMAXIMIZED);
  // Showing and hiding at once leaves the window hidden but already maximised, so the later
  // SW_SHOW brings it up at that size.
  platform::ShowWindow(mainWindow, platform::SW_HIDE);
  Step();
  // 10-11. The machine's name, first address and network card address; empty when not to be had.
  std::string host;
  // None of these lookups can stop the start; a failed one leaves its field untouched.
  if (platform::GetHostName(host) == 0) {
    frame.localHostName = host;
    std::vector<uint32_t> addresses;
    if (platform::ResolveHostName(host, addresses) == 0 && !addresses.empty())
      frame.localHostAddress = platform::FormatIpv4(addresses.front());
  }
  if (const auto card = platform::NetworkCardAddress()) {
    char text[13];
    // Six bytes give twelve hex digits, and the thirteenth place holds the terminator. Each byte
    // keeps its leading zero, so 0, 10, 255 begins "000aff".
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", (*card)[0], (*card)[1], (*card)[2], (*card)[3],
                  (*card)[4], (*card)[5]);
    frame.cardAddress = text;
  }
  // 12.
  StageText("Populating configuration data....");
  frame.primaryAddress = frame.secondaryAddress = "127.0.0.1";
  Step();
  // Only the ports come from the site file, while both addresses are fixed to this machine. A
  // missing or non-numeric value becomes port 0 through atoi.
  frame.primaryPort = std::atoi(SiteValue("PortNo1", "0", 40).c_str());
  frame.secondaryPort = std::atoi(SiteValue("PortNo2", "0", 40).c_str());
  frame.udpPort = std::atoi(SiteValue("UDPPort", "0", 7).c_str());
  // 13-14. The three threads and their queues.
  StartUmsThreads();
  frame.shutdownSteps.clear();
  // 8, 15-19. Masters, every store and the shared objects.
  StageText("Populating master files....");
  ScripMasterState& scrips = ScripMaster();
  scrips.applicationFolder = frame.installFolder;
  scrips.mainWindow = mainWindow;
  // Set before LoadMasterFilesAtStartup, which receives the hooks as part of frame.loading.
  // Inside, the shared objects are created before the request and CMW slots are initialised.
  frame.loading.allocateHooks.sharedObjects = [] {
    CreateSharedObjects();
    InitRequestSlots();
    InitCmwSlots();
  };
  if (!LoadMasterFilesAtStartup(scrips, frame.loading)) {
    FrameLog("the master files could not be loaded; the start stops");
    return false;
  }
  // The time and sale store, empty until a scrip is watched.
  frame.parts.allocateTimeAndSaleData();
  Step();
  // 16.
  frame.repaintTable = {};
  // 17.
  char mode[3] = {};
  // The buffer holds two characters and the terminator. Only 2 selects mode 2: "7", text or a
  // missing key all give mode 1.
  platform::GetPrivateProfileString("Login Settings", "DEVSCR", "1", mode, sizeof mode, frame.userFilePath.c_str());
  frame.derivativeScreenMode = std::atoi(mode) == 2 ? 2 : 1;
  platform::GetPrivateProfileString("Login Settings", "CURSCR", "1", mode, sizeof mode, frame.userFilePath.c_str());
  frame.currencyScreenMode = std::atoi(mode) == 2 ? 2 : 1;
  // 19.
  CreateChildWindow("INDEX");
  if (frame.parts.loadIndexMaster.Available()) frame.parts.loadIndexMaster();
  Step();
  // 20.
  frame.parts.loadProfiles(mainWindow);
  Step();
  // 21.
  ExtendSystemMenu(mainWindow);
  Step();
  // 22.
  StageText("Creating toolbar....");
  // The buttons below are set only after the toolbar handle is stored in the frame.
  frame.toolbar = frame.parts.createToolbar.Available() ? frame.parts.createToolbar(mainWindow) : CreateFrameToolbar(mainWindow);
  for (int button : {1438, 2615, 1435, 9307}) MainToolbarEnable(button, false);
  Step();
  MainToolbarEnable(1433, false);
  MainToolbarEnable(9131, false);
  MainToolbarHide(9131, true);
  // 23.
  StageText("Creating dialogs....");
  // The returned-orders window lists the return kinds from its creation on.
  InitReturnKindNames();
  for (std::string_view name : CreationChildWindows()) CreateChildWindow(name);
  Step();
  // 24.
  if (frame.pleaseWaitBox != 0) {
    platform::SendMessage(frame.pleaseWaitBox, ipc::AM_SHOW_HIDE, 0, 0);
    platform::BringWindowToTop(frame.pleaseWaitBox);
  }
  for (std::string_view name : DockedChildWindows()) CreateChildWindow(name);
  if (frame.parts.createClockBox.Available()) frame.clockBox = frame.parts.createClockBox(mainWindow);
  // 25.
  platform::SetFocus(mainWindow);
  // 26.
  if (frame.logonBox == 0) {
    // A log-on box that already exists skips this whole block, including the log-on details, the
    // version document and the release window. Otherwise the progress box goes first and its
    // handle is cleared, which turns StageText and Step into no-ops.
    if (frame.pleaseWaitBox != 0 && platform::IsWindow(frame.pleaseWaitBox)) {
      platform::DestroyWindow(frame.pleaseWaitBox);
      frame.pleaseWaitBox = 0;
    }
    frame.logonBox = frame.parts.createLogonBox.Available() ? frame.parts.createLogonBox(mainWindow) : CreateChildWindow("LOGONBOX");
    RegisterReceiver("LOGONBOX", frame.logonBox);
    frame.logonDetailsWindow = frame.parts.createLogonDetailsWindow.Available() ? frame.parts.createLogonDetailsWindow(mainWindow)
                                                                     : CreateChildWindow("LOGONDETAILS");
    ShowVersionDocument(frame.installFolder, frame.userFilePath);
    char noReleaseNote[16] = {};
    platform::GetPrivateProfileString("Login Settings", "DNTSHWRELNOTE", "0", noReleaseNote, sizeof noReleaseNote,
                                      frame.userFilePath.c_str());
    // Any nonzero number suppresses the release window; a missing or non-numeric entry reads as 0
    // and shows it.
    if (std::atoi(noReleaseNote) == 0) CreateChildWindow("RELEASE");
  }
  // 27.
  if (frame.logonBox != 0) platform::SendMessage(frame.logonBox, ipc::AM_SHOW_HIDE, 0, 0);
  if (frame.queueStatusFlag == '1') CreateChildWindow("STATSTIC");
  // Set only at the end, so a start stopped at the log or the master files never reports creation
  // as complete.
  frame.creationComplete = true;
  FrameLog("main window created");
  return true;
}

// Called with the lParam of kMainCloseWindows. Numbers without a case, such as 4 and 6, do
// nothing. Where a toolbar button belongs to the closed window, it is enabled and released again.
void CloseWindowsByNumber(platform::LParam which) {
  FrameState& frame = Frame();
  switch (which) {
    case 1:
      DestroyChildWindow("PASSWORDCHANGE");
      return;
    case 2:
      DestroyChildWindow("BRKQRY");
      MainToolbarEnable(1425, true);
      MainToolbarCheck(1425, false);
      return;
    case 3:
      // These two handles live in the frame because a hook may have created the windows. They are
      // destroyed by handle, with IsWindow guarding against one already gone, so their names must
      // be forgotten separately below.
      for (platform::Hwnd* hwnd : {&frame.logonBox, &frame.logonDetailsWindow}) {
        if (*hwnd != 0 && platform::IsWindow(*hwnd)) platform::DestroyWindow(*hwnd);
        *hwnd = 0;
      }
      ForgetChildWindow("LOGONBOX");
      ForgetChildWindow("LOGONDETAILS");
      return;
    case 5:
      DestroyChildWindow("INDEX");
      MainToolbarEnable(1421, true);
      MainToolbarCheck(1421, false);
      return;
    case 7:
      // TRADELIMITALL is closed only together with an open TRADELIMIT; the windows after it are
      // closed in either case.
      if (ChildWindow("TRADELIMIT") != 0) {
        DestroyChildWindow("TRADELIMIT");
        DestroyChildWindow("TRADELIMITALL");
      }
      for (std::string_view name : {"SCRIPWISELIMIT", "TRDLIMPASSWORD", "RESETPASSWORD", "LOADSWLIMITS"})
        DestroyChildWindow(name);
      // A log-on password change stays open when the limit windows close.
      if (!frame.parts.passwordChangeMode || frame.parts.passwordChangeMode() != kLogonPasswordChangeMode)
        DestroyChildWindow("PASSWORDCHANGE");
      MainToolbarEnable(1439, true);
      MainToolbarCheck(1439, false);
      return;
    default:
      return;
  }
}

void PositionRefreshTimer() {
  FrameState& frame = Frame();
  // Held until the function ends, including the sends below. SendMessage returns only when the
  // receiver is done, so each refresh handler runs while this mutex is taken.
  platform::MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex");
  // Every trade counts, the ones no list shows (administrators', unlisted kinds) too.
  if (frame.parts.tradeBookCount.Available()) frame.tradeCount = frame.parts.tradeBookCount();
  // With 12 trades now and 10 at the last refresh the windows are refreshed and 12 is remembered;
  // the next tick at 12 does nothing. While marketData is 0 the remembered count stays, so the
  // refresh follows once it is set.
  if (frame.marketData && frame.tradeCount != frame.lastRefreshedTradeCount) {
    const std::pair<std::string_view, uint32_t> refreshes[] = {
        {"CPOSITION", ipc::AM_CPOSITION_REFRESH},
        {"NPDETAILS", ipc::AM_NPDETAILS_REFRESH},
        {"CPDETAILS", ipc::AM_CPDETAILS_REFRESH},
        {"TRADESINFO", ipc::AM_TRADESINFO_REFRESH}};
    for (const auto& [name, message] : refreshes)
      if (platform::Hwnd hwnd = ChildWindow(name); hwnd != 0) platform::SendMessage(hwnd, message, 0, 0);
    frame.lastRefreshedTradeCount = frame.tradeCount;
  }
}

void RepaintChangedMarketData() {
  // The windows behind the repaint table paint themselves once their
  // subsystems exist; the scrip details refresh their scrip (which clears
  // their mark), a marked option chain is refreshed while it shows, and the
  // market watch repaints its changed rows.
  FrameState& frame = Frame();
  const FrameState::RepaintEntry& details = frame.repaintTable[FrameState::kScripDetailsRepaintEntry];
  if (details.open == 1 && details.changed == '1') frame.parts.refreshScripDetails(details.scripIndex);
  constexpr size_t kOptionChainEntry = 5;
  // A hidden option chain keeps its mark and is refreshed on the first tick after it shows. The
  // mark is the character '1' or '0', not a number.
  if (platform::IsWindowVisible(ChildWindow("OPTIONCHAIN")) && frame.repaintTable[kOptionChainEntry].changed == '1') {
    if (frame.parts.refreshOptionChain.Available()) frame.parts.refreshOptionChain();
    frame.repaintTable[kOptionChainEntry].changed = '0';
  }
  constexpr size_t kTouchlineEntry = 0;
  // Only the open flag is tested here, so the touchline refresh is called on every tick while that
  // entry is open.
  if (frame.repaintTable[kTouchlineEntry].open == 1) frame.parts.refreshTouchlineRows();
  frame.parts.refreshAuctionDetails();
}

// Returns 1 when a dialog has already processed the message; the caller must then not translate or
// dispatch it again. The first dialog to accept it ends the search, so the order of the names
// matters.
int PreTranslateDialogs(platform::Message& message) {
  static const std::vector<std::string_view> kOrder = {
      "ORDERENTRY", "PENDINGORDERS", "RETURNEDORDERS", "EXECUTEDORDERS", "RELEASE", "FONTBOX", "TOUCHLINE", "OIDLG",
      "TRADESINFO", "PASSWORDCHANGE", "LOGONBOX", "LOGONDETAILS", "INDEX", "TICKERWIN", "INDEXWIN", "BATLOAD",
      "NEWSCRIPPROFILE", "SCRIPHELP", "OFFERENTRY", "PENDAUCOFF", "AUCBATCHENTRY", "TRDTIC", "DLGODDGRAB",
      "TRADELIMITALL", "MPOSITION", "CPOSITION", "TRADELIMIT", "SIXSEVEN", "DEMATBRK", "NEWSTOPLOSS",
      "CUMPOSWHTOFI", "RETSLORDERS", "PROFILES", "SDEPCHVIEW", "CHENTRY", "ADMINTRADES", "ONLINETRADEFEED",
      "BASKETPROFILE", "BASKETENTRY", "SCRIPSTATS", "LIST1", "BUYBACKORDS", "TRBRDNLD", "ADMINDELV",
      "RESETPASSWORD", "CLIENTPROFILE", "MEMBERINFO", "OPTIONCHAIN", "TNSALES", "FASTOECONFIG", "AUCTIONTRADE",
      "OPTIONCALCULATOR", "FASTORDERENTRY", "GROUPLIMITS", "ALLINDEXWIN", "NEWDETAILS", "STATSTIC", "LIMITMONITOR",
      "DETAILDMBRK", "LOADFILEDLG"};
  const FrameState& frame = Frame();
  for (std::string_view name : kOrder) {
    // The two log-on windows are taken from the frame, since one made by a hook need not be known
    // under its name to ChildWindow.
    platform::Hwnd dialog = name == "LOGONBOX" ? frame.logonBox
                            : name == "LOGONDETAILS" ? frame.logonDetailsWindow
                                                     : ChildWindow(name);
    if (dialog != 0 && platform::IsWindow(dialog) && platform::IsDialogMessage(dialog, &message)) return 1;
  }
  for (const DormantWindow& window : DormantWindows()) {
    const platform::Hwnd dialog = ChildWindow(window.entry.templateName);
    if (dialog != 0 && platform::IsWindow(dialog) && platform::IsDialogMessage(dialog, &message)) return 1;
  }
  return 0;
}

namespace {

platform::LResult HandleMainMessage(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);

}  // namespace

platform::LResult MainWndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) {
  // The outermost message takes the session flags from their owners and
  // gives back what it changed; nested ones (sent inside a box) share them.
  static int depth = 0;
  FrameState& frame = Frame();
  // A command at depth 0 may open a box during which a timer message arrives at depth 1. The timer
  // neither pulls nor pushes flags, and the command pushes the combined change once. The plain
  // static counter relies on a window's messages all running on the thread that created it.
  const bool outermost = depth == 0;
  SessionFlags before;
  if (outermost) {
    if (frame.parts.pullSessionFlags) {
      // Starting from the frame's own values means that flags the pull hook does not touch keep
      // them.
      SessionFlags flags = TakeSessionFlags(frame);
      frame.parts.pullSessionFlags(flags);
      PutSessionFlags(frame, flags);
    }
    // Taken after the pull, so the comparison at the end sees only what handling this message
    // changed.
    before = TakeSessionFlags(frame);
  }
  ++depth;
  const platform::LResult result = HandleMainMessage(hwnd, message, wParam, lParam);
  --depth;
  if (outermost && frame.parts.pushSessionFlags) {
    const SessionFlags after = TakeSessionFlags(Frame());
    if (!(after == before)) Frame().parts.pushSessionFlags(before, after);
  }
  return result;
}

namespace {

// A message passes three stages: the suite check, which can drop it, the host message hook, which
// can claim it, and then the switch.
platform::LResult HandleMainMessage(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam) {
  FrameState& frame = Frame();
  if (!SuiteMessageAccepted(message)) {
    FrameLog("message " + std::to_string(message) + " from outside the suite dropped");
    return 0;
  }
  if (IsMainHostMessage(message) && frame.parts.handleMainWindowHostMessage.Available()) {
    platform::LResult result = 0;
    if (frame.parts.handleMainWindowHostMessage(hwnd, message, wParam, lParam, result)) return result;
  }
  switch (message) {
    case platform::WM_CREATE:
      return CreateWorkstation(hwnd) ? 0 : -1;
    case platform::WM_DESTROY:
      DestroyMainWindow(hwnd);
      return 0;
    case platform::WM_CLOSE:
      CloseMainWindow(hwnd, wParam);
      return 0;
    case platform::WM_QUERYENDSESSION:
      platform::MessageBox(hwnd, "Application still active\n\nQuit NARV before quitting from Windows", "NARV",
                           platform::MB_OK | platform::MB_ICONEXCLAMATION);
      // Returning 0 to WM_QUERYENDSESSION refuses the end of the Windows session.
      return 0;
    case platform::WM_ACTIVATEAPP:
      if (wParam == 1) {
        platform::BringWindowToTop(hwnd);
        // An open message box or other popup is raised after the main window, or it would be left
        // behind it.
        if (platform::Hwnd popup = platform::GetLastActivePopup(hwnd); popup != 0 && popup != hwnd)
          platform::BringWindowToTop(popup);
      }
      return 0;
    case platform::WM_MOUSEACTIVATE:
      platform::SetFocus(hwnd);
      // The value 1 is MA_ACTIVATE: the window is activated and the click is still delivered.
      return 1;
    case platform::WM_NOTIFY:
      return HandleMainNotify(hwnd, lParam);
    case platform::WM_COMMAND:
      // The low 16 bits carry the command number; the high bits hold the notification code and are
      // dropped.
      HandleMainCommand(hwnd, static_cast<int>(wParam & 0xFFFF));
      return 0;
    case platform::WM_SYSCOMMAND:
      if ((wParam & 0xFFFF) == kLockWorkstationCommand) {
        frame.parts.lockWorkstation(hwnd);
        return 0;
      }
      if ((wParam & 0xFFFF) == kSaveWorkspaceCommand) {
        frame.parts.saveWorkspace(hwnd);
        return 0;
      }
      // Windows uses the low four bits of a system command internally, so they are masked off:
      // 0xF012 becomes 0xF010. A command that is not one of the extra windows must reach
      // DefWindowProc, or moving, sizing and closing would stop working.
      if (OpenMoreWindowsItem(static_cast<uint32_t>(wParam & 0xFFF0))) return 0;
      return platform::DefWindowProc(hwnd, message, wParam, lParam);
    case platform::WM_TIMER:
      if (wParam == kPositionRefreshTimer) PositionRefreshTimer();
      else if (wParam == kMarketRepaintTimer) RepaintChangedMarketData();
      // A companion that ended is reaped and its end logged, not left a zombie.
      else if (wParam == kCompanionWatchTimer) WatchCompanions();
      else if (wParam == kTickerTimer) {
        ReapEndedCompanions();
        frame.parts.tickerTimer(hwnd);
      }
      return 0;
    case platform::WM_LBUTTONUP:
      if (frame.queueStatusFlag == '1')
        if (platform::Hwnd status = ChildWindow("STATSTIC"); status != 0)
          platform::SendMessage(status, ipc::AM_SHOW_HIDE, wParam, 0);
      return 0;
    case ipc::kMainLogoff:
      return HandleLogoffMessage(hwnd, wParam, lParam);
    case ipc::AM_REPLY_READY:
    case ipc::AM_REQUEST_FAILED:
    case ipc::AM_OUQ_READY:
      HandleHostLinkMessage(message, wParam, lParam);
      return 0;
    case ipc::AM_BCAST_READY:
      // Ring notices that arrive while marketData is 0 are dropped, not kept for later.
      if (frame.marketData) ProcessBroadcastRing(BroadcastIntake(), wParam, lParam);
      return 0;
    case ipc::AM_CONNECTION_STATUS:
      // Every link state shows the main window (the session handles the rest).
      platform::ShowWindow(hwnd, platform::SW_SHOW);
      return 0;
    case ipc::AM_SOCKET_IPADDR:
      CopySocketAddress();
      return 0;
    case ipc::kMainTokenMemberId:
      frame.tokenMemberId = static_cast<uint32_t>(wParam);
      frame.tokenFlag = true;
      return 0;
    case ipc::kMainCloseWindows:
      CloseWindowsByNumber(lParam);
      return 0;
    // Answered with 0 here, so these numbers do not reach DefWindowProc.
    case 1825: case 2066: case 2067: case 2068: case 2072:
      return 0;
    case ipc::kMainWorkspaceRestoreEnded:
      frame.parts.workspaceRestoreEnded();
      // The message of the day waits for the end of the workspace restore, and is shown only in
      // state 2 when dotNetInstallerFound is not set.
      if (frame.messageScreenState == 2 && !frame.dotNetInstallerFound) frame.parts.showMessageOfTheDay(1);
      return 0;
    case ipc::AM_CMW_SYNC:
      HandleCmwSync(lParam);
      return 1;
    case ipc::kMainIndexBlock:
    case ipc::kMainTickerMessage:
      return frame.parts.marketWindowMessage(hwnd, message, wParam, lParam);
    default:
      return platform::DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

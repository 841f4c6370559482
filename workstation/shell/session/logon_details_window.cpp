/*
 * Builds the log-on details window and answers its messages while the download chain runs.
 * Creation stores the handle in the session and log-on states, registers the window as a receiver
 * and then installs the chain's hooks. From then on timer ticks and host answers arriving at the
 * window procedure go straight to the chain's handlers. The window is hidden rather than destroyed
 * when the user finishes with it, and the workspace is loaded at that moment.
 */
#include "workstation/shell/session/logon_details_window.h"

#include <string>

#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/session/download_chain.h"
#include "workstation/shell/session/logon_time_requests.h"
#include "workstation/shell/session/session_state.h"

namespace {

using namespace platform;

// The program version and release the OK button records as "%02d%02d".
constexpr std::string_view kCurrentVersionText = "6800";

DialogItem CountField(int id, int x, int y) {
  return dlg::EditText(id, {x, y, 40, 12}, ES_READONLY | ES_RIGHT);
}

// A zero in boxes leaves that segment's column empty, and a zero countId leaves out the count. "SL
// Orders" passes {546, 986, 987, 0}, so it gets three boxes and nothing under OddLot. The boxes
// are created disabled because they show progress and are not for the user to set.
void AddRow(std::vector<DialogItem>& items, std::string_view label, int y, int countId, const int (&boxes)[4]) {
  items.push_back(dlg::LText(label, -1, {7, y + 2, 62, 10}));
  const int columns[4] = {76, 122, 168, 214};
  for (int i = 0; i < 4; ++i) {
    if (boxes[i] != 0) items.push_back(dlg::Disabled(dlg::CheckBox({}, boxes[i], {columns[i] + 12, y + 1, 12, 12})));
  }
  if (countId != 0) items.push_back(CountField(countId, 260, y));
}

DialogTemplate MakeLogonDetailsTemplate() {
  std::vector<DialogItem> items;
  items.push_back(dlg::LText("Last logon", -1, {7, 4, 100, 10}));
  items.push_back(dlg::LText("Message of the Day", -1, {7, 16, 100, 10}));
  items.push_back(dlg::EditText(kLogonDetailsWelcome, {7, 28, 296, 48},
                                ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL));
  items.push_back(dlg::GroupBox("Personal Download Status", -1, {4, 80, 302, 118}));
  items.push_back(dlg::CText("Equity", -1, {76, 90, 44, 10}));
  items.push_back(dlg::CText("Derivative", -1, {122, 90, 44, 10}));
  items.push_back(dlg::CText("Currency", -1, {168, 90, 44, 10}));
  items.push_back(dlg::CText("OddLot", -1, {214, 90, 44, 10}));
  AddRow(items, "Orders", 102, 533, {532, 980, 981, 990});
  AddRow(items, "Trades", 115, 535, {534, 982, 983, 991});
  AddRow(items, "SL Orders", 128, 547, {546, 986, 987, 0});
  AddRow(items, "Ret. Orders", 141, 541, {540, 984, 985, 992});
  AddRow(items, "Ret. SL Orders", 154, 549, {548, 988, 989, 0});
  AddRow(items, "Block Deals", 167, 537, {536, 0, 0, 0});
  AddRow(items, "Basket Orders", 180, 551, {550, 0, 0, 0});
  // The second returned-order kind's count has no row of its own.
  items.push_back(dlg::Hidden(CountField(539, 260, 180)));
  items.push_back(dlg::EditText(kLogonDetailsStatus, {7, 204, 240, 12}, ES_READONLY));
  items.push_back(dlg::Disabled(dlg::DefPushButton("&OK", kLogonDetailsOk, {254, 203, 50, 14})));
  return DialogTemplate("LOGONDETAILS", "Logon Details", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                        DlgRect{0, 0, 310, 222}, DialogFont{}, std::move(items));
}

std::string UserFilePath() {
  return SessionUserFile();
}

// A failure is only logged, so a missing or unwritable user file does not keep the user from
// closing the window.
void RecordCurrentVersion() {
  const std::string path = UserFilePath();
  if (path.empty() ||
      !UpdateIniValue("Download Settings", "CURRENTVERSION", std::string(kCurrentVersionText).c_str(), path.c_str())) {
    SessionLog("log-on details: CURRENTVERSION not written into the user file");
  }
}

// Hiding comes before loading, so the details window is already gone while the workspace opens its
// own windows.
void HideAndLoadWorkspace(Hwnd hwnd) {
  RecordCurrentVersion();
  ShowWindow(hwnd, SW_HIDE);
  CallHook(Session().hooks.loadWorkspace, "LoadWorkspace");
}

void OnCommand(Hwnd hwnd, int id) {
  SessionState& s = Session();
  EnableToolbar(9005, false);
  // Escape arrives as IDCANCEL even while OK is disabled, so it counts as OK only once the button
  // has been enabled.
  const bool okEnabled = IsWindowEnabled(GetDlgItem(hwnd, kLogonDetailsOk));
  if (id == kLogonDetailsOk || (id == IDCANCEL && okEnabled)) {
    const Hwnd main = s.mainWindow ? s.mainWindow : HostLink().mainWindow;
    // Setting a timer again under the same id replaces the running one, so a repeated OK does not
    // start a second tick.
    SetTimer(main, kMainWindowSecondTimer, 1000, nullptr);
    // The visibility test keeps the workspace from being loaded again when a command reaches the
    // window after it was hidden.
    if (IsWindowVisible(hwnd)) {
      HideAndLoadWorkspace(hwnd);
      SendMessage(main, ipc::kMainCloseWindows, 0, 3);
    }
  }
}

}  // namespace

const DialogTemplate& LogonDetailsTemplate() {
  static const DialogTemplate* t = new DialogTemplate(MakeLogonDetailsTemplate());
  return *t;
}

// Does nothing before the window exists, after it is destroyed, or when the host link has no text
// service, so callers need not check first.
void SetLogonDetailsStatus(std::string_view text) {
  const Hwnd details = Session().logonDetails;
  if (!details) return;
  HostLinkState& link = HostLink();
  if (link.services.setDialogText) link.services.setDialogText(details, kLogonDetailsStatus, text);
}

intptr_t LogonDetailsProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  const auto* body = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_COMMAND:
      OnCommand(hwnd, static_cast<int>(wParam & 0xFFFF));
      return 1;
    case WM_CLOSE: {
      // Closing brings the common message window forward whether or not the downloads are done.
      // The details window itself goes away only when OK is enabled, and even then it is hidden,
      // so its handle stays valid for later answers.
      const Hwnd screen = HostLink().commonMessageWindow;
      if (screen) BringWindowToTop(screen);
      if (IsWindowEnabled(GetDlgItem(hwnd, kLogonDetailsOk))) HideAndLoadWorkspace(hwnd);
      return 1;
    }
    case WM_DESTROY:
      // The handles are held in two states, and both are cleared here so that no later step
      // addresses a destroyed window.
      Logon().logonBox = 0;
      Logon().logonDetailsWindow = 0;
      Session().logonDetails = 0;
      Session().logonBox = 0;
      return 0;
    case WM_TIMER:
      if (wParam == kChainStepTimer) {
        // A window timer repeats until it is killed, so it is stopped first to make this a single
        // time-out. The generation tells the chain which wait the time-out belongs to.
        KillTimer(hwnd, kChainStepTimer);
        DownloadStepTimedOut(Session().chainGeneration);
        return 1;
      }
      // This timer is not killed here: the tick handler is called again at each interval while the
      // timer runs.
      if (wParam == kHftNoticeTimer) {
        HftNoticeWaitTick();
        return 1;
      }
      return 0;
    case kTraderLimitsAnswer:
      HandleTraderLimitsAnswer(wParam, body);
      return 1;
    case kGroupLimitsAnswer:
      HandleGroupLimitsAnswer(wParam, body);
      return 1;
    case kErrorCodesAnswer:
      HandleErrorCodesAnswer(wParam, body);
      return 1;
    case kLocationIdAnswer:
      HandleLocationIdAnswer(wParam, body);
      return 1;
    case kEndOfLogonAnswer:
      HandleEndOfLogonAnswer(wParam, body);
      return 1;
    default:
      return 0;
  }
}

Hwnd CreateLogonDetailsWindow(Hwnd mainWindow) {
  SessionState& s = Session();
  if (!s.mainWindow) s.mainWindow = mainWindow;
  const Hwnd hwnd = CreateDialog(LogonDetailsTemplate(), mainWindow, LogonDetailsProc);
  // On failure neither state holds a handle and neither the receiver nor the hooks are installed.
  // The main window may already have been noted in the session.
  if (!hwnd) return 0;
  s.logonDetails = hwnd;
  Logon().logonDetailsWindow = hwnd;
  // Registration comes after both handles are stored, so an answer routed here finds the session
  // complete.
  RegisterReceiver(kLogonDetailsReceiver, hwnd);
  InstallDownloadChainHooks();
  return hwnd;
}

/*
 * Takes the main window from the user's close to the end of the message loop, and answers the
 * host's log-off messages. CloseMainWindow asks, saves and may wait for a busy request slot;
 * SendLogoffAndDestroy then queues the request and destroys the window. DestroyMainWindow holds
 * the teardown of timers, companions, child windows and threads. HandleLogoffMessage works on the
 * same FrameState when the host replies or disconnects a segment. The flags logoffWaiting and
 * closing keep a repeated close from running the sequence twice.
 */
#include "workstation/shell/frame/main_shutdown.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "platform/kernel/clock.h"
#include "platform/net/socket.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/companion_watch.h"
#include "workstation/shell/frame/day_routines.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/frame/earlier_run.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/launcher_swap.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/frame/startup.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

// These are control ids in the log-on box, except kBroadcastLogBox, which belongs to the
// configuration settings window.
constexpr int kStatusLine = 77;
constexpr int kLogonButton = 154;
constexpr int kReplyArrivedBox = 2978;
constexpr int kBroadcastLogBox = 8029;

void Record(std::string_view step) {
  Frame().shutdownSteps.emplace_back(step);
  FrameLog(std::string("shut-down: ") + std::string(step));
}

void SetLogonStatus(std::string_view text) {
  const platform::Hwnd box = Frame().logonBox;
  if (box != 0) platform::SetDlgItemText(box, kStatusLine, text);
}

void EnableLogonControl(int id, bool enable) {
  const platform::Hwnd box = Frame().logonBox;
  if (box != 0) platform::EnableWindow(platform::GetDlgItem(box, id), enable);
}

void EnableConfigurationBroadcastLog(bool enable) {
  if (platform::Hwnd settings = ChildWindow("CONFIGURATIONSETTINGS"); settings != 0)
    platform::EnableWindow(platform::GetDlgItem(settings, kBroadcastLogBox), enable);
}

// The click is sent, not posted, so the box handles it before this returns; automaticLogon must
// therefore be set before the call.
void PressLogonButton() {
  const FrameState& frame = Frame();
  if (frame.logonBox != 0)
    platform::SendMessage(frame.logonBox, platform::WM_COMMAND, static_cast<platform::WParam>(kLogonButton), 0);
}

void ShowLogoffWindow(platform::Hwnd mainWindow) {
  FrameState& frame = Frame();
  const platform::Rect main = platform::WindowRect(mainWindow);
  // Centres the 250 by 40 window: a main window from 100 to 1150 across gives x = 100 + (1050 -
  // 250) / 2 = 500.
  const int x = main.left + (main.right - main.left - 250) / 2;
  const int y = main.top + (main.bottom - main.top - 40) / 2;
  frame.logoffWindow = platform::CreateWindowEx(
      platform::WS_EX_TOPMOST, platform::WC_STATIC, "LogOff in Progress...",
      platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_BORDER | platform::SS_CENTER, x, y, 250, 40,
      mainWindow, 0, 0, nullptr);
  if (frame.logoffWindow != 0) {
    // Painted at once, because the caller may go on to send the request and destroy the window
    // without returning to the message loop.
    platform::UpdateWindow(frame.logoffWindow);
    platform::BringWindowToTop(frame.logoffWindow);
  }
}

// The main window's timer of the busy request slot's wait at log-off.
constexpr uintptr_t kBusySlotWaitTimer = 9137;

// The timer serves once and is killed on its first firing. logoffWaiting is cleared before the
// log-off goes on, so a late second call finds nothing to do, and a window that is gone or already
// closing is left alone.
void BusySlotWaitOver(platform::Hwnd mainWindow, uint32_t, uintptr_t id, uint32_t) {
  platform::KillTimer(mainWindow, id);
  FrameState& frame = Frame();
  if (!frame.logoffWaiting) return;
  frame.logoffWaiting = false;
  if (!platform::IsWindow(mainWindow) || frame.closing) return;
  SendLogoffAndDestroy(mainWindow);
}

// closing is set before DestroyWindow because that call runs the window's destroy handling before
// it returns, and a close raised from there must find the flag set.
void DestroyOnce(platform::Hwnd mainWindow) {
  FrameState& frame = Frame();
  if (frame.closing) return;
  frame.closing = 1;
  platform::DestroyWindow(mainWindow);
}

}  // namespace

// The array holds equity, derivatives and currency in that order. All three are tested first, then
// pairs, then singles, so {1, 1, 0} gives F and {1, 0, 0} gives E; with the singles first, no pair
// would be reached. No segment at all gives 0.
char LogoffSegmentLetter(const std::array<int32_t, 3>& s) {
  const bool equity = s[0] != 0, derivatives = s[1] != 0, currency = s[2] != 0;
  if (equity && derivatives && currency) return 'A';
  if (currency && equity) return 'G';
  if (currency && derivatives) return 'H';
  if (derivatives && equity) return 'F';
  if (currency) return 'C';
  if (derivatives) return 'D';
  if (equity) return 'E';
  return 0;
}

// The code fills bytes 0 to 3, the password starts at 4, the segment letter is at 15 and the
// sub-trader number lies in 16 to 19. The array starts zeroed, so a null password leaves its field
// empty and a ten-character one still ends in the NUL at byte 14.
std::array<uint8_t, 20> BuildTraderLogoffRequest(const char* password, char segment, uint16_t subTraderId) {
  std::array<uint8_t, 20> request{};
  const int32_t code = 1132;
  std::memcpy(request.data(), &code, 4);
  // At most ten characters and the NUL in the 11-byte field.
  const size_t length = password ? std::min<size_t>(std::strlen(password), 10) : 0;
  if (length) std::memcpy(request.data() + 4, password, length);
  request[15] = static_cast<uint8_t>(segment);
  // The number sits in the upper half of the 32-bit field: 3 becomes 0x00030000.
  const uint32_t subTrader = static_cast<uint32_t>(subTraderId) << 16;
  std::memcpy(request.data() + 16, &subTrader, 4);
  return request;
}

// A wParam of 2 skips the question. The close that HandleLogoffMessage posts carries 1, but
// logonAccepted has been cleared by then, so it ends at step 2 with the window destroyed and no
// question asked.
void CloseMainWindow(platform::Hwnd mainWindow, platform::WParam wParam) {
  FrameState& frame = Frame();
  // A close while the log-off waits for a busy request slot is the same close.
  if (frame.logoffWaiting) return;
  // 1.
  frame.parts.closeSlbProgram(mainWindow);
  // 2.
  if (!frame.logonAccepted) {
    DestroyOnce(mainWindow);
    return;
  }
  // 3.
  if (wParam != 2 &&
      platform::MessageBox(mainWindow, "Are you sure you want to logoff?", "NARV",
                           platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) != platform::IDYES)
    return;
  // 4.
  frame.parts.savePendingOrders(mainWindow);
  // 5. A delivered launcher replaces the old one, after the same signature
  // check the launcher made before it placed the file.
  {
    std::string detail;
    // No outcome stops the log-off; each is only recorded, with the verifier's error text for the
    // two that did not succeed.
    switch (ReplaceDeliveredLauncher(frame.installFolder, &detail)) {
      case LauncherSwap::kNone: Record("no new launcher to replace"); break;
      case LauncherSwap::kReplaced: Record("the new launcher replaced KDP Launcher"); break;
      case LauncherSwap::kUnverified: Record("the new launcher fails its signature check and stays: " + detail); break;
      case LauncherSwap::kFailed: Record("the new launcher could not be put in place: " + detail); break;
    }
  }
  // 6.
  ShowLogoffWindow(mainWindow);
  // 7. A busy request slot gets 10 seconds once. The wait is a timer of the
  // main window, so it goes on painting and answering meanwhile; the log-off
  // goes on when the timer fires.
  if (frame.parts.isRequestPending()) {
    Record("a request slot is busy: waiting before the log-off");
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        platform::ConfiguredWait("LOGOFF_BUSY_SLOT", platform::seconds(10)));
    // A negative wait is raised to 0, since converted to uint32_t it would become a very long one.
    if (platform::SetTimer(mainWindow, kBusySlotWaitTimer, static_cast<uint32_t>(std::max<int64_t>(wait.count(), 0)),
                           BusySlotWaitOver) != 0) {
      // Set only once the timer exists. If SetTimer fails, the log-off goes on at once instead of
      // waiting for a call that would not come.
      frame.logoffWaiting = true;
      return;
    }
  }
  SendLogoffAndDestroy(mainWindow);
}

// Reached straight from CloseMainWindow or from the timer. The window is destroyed without waiting
// for the host's reply, and also when the request could not be queued.
void SendLogoffAndDestroy(platform::Hwnd mainWindow) {
  FrameState& frame = Frame();
  // 8.
  const std::string password = frame.parts.heldLogonPassword();
  const auto request = BuildTraderLogoffRequest(password.c_str(), LogoffSegmentLetter(frame.segmentLoggedOn),
                                                frame.subTraderId);
  SetLogonStatus("Please Wait...");
  const int slot = SendHostRequest(request.data(), static_cast<int>(request.size()), 27, frame.logonBox);
  Record(slot >= 0 ? "log-off request sent" : "log-off request could not be queued");
  // 9.
  DestroyOnce(mainWindow);
}

// On AM_REQUEST_FAILED lParam is not read. Otherwise it points to the host's data: the shorter
// notice when wParam is 1, else the 56-byte reply. A disconnection of one segment or of the odd
// lot market returns early and leaves the session up; what follows is the full log-off.
platform::LResult HandleLogoffMessage(platform::Hwnd mainWindow, platform::WParam wParam, platform::LParam lParam) {
  FrameState& frame = Frame();
  // 1.
  if (wParam == ipc::AM_REQUEST_FAILED) {
    if (frame.logonBox != 0) platform::SetFocus(frame.logonBox);
    SetLogonStatus("Operation Failed");
    if (frame.sessionReady && frame.sameIdentity) {
      EnableLogonControl(kLogonButton, false);
      EnableLogonControl(kReplyArrivedBox, false);
      EnableConfigurationBroadcastLog(false);
    }
    frame.sameIdentity = false;
    return 0;
  }
  if (lParam == 0) return 0;
  // 2. The notice's fields lie at other offsets than the reply's.
  const auto* in = reinterpret_cast<const uint8_t*>(lParam);
  // Both forms are brought to one layout, with the status at 4, the market status at 8 and the
  // text from 12 to 51. The notice's bytes 6 to 9 move to 8 and its bytes 10 to 49 move to 12.
  uint8_t reply[56] = {};
  if (wParam == 1) {
    std::memcpy(reply, in, 6);       // code, status
    std::memcpy(reply + 8, in + 6, 4);  // market status
    std::memcpy(reply + 12, in + 10, 40);
  } else {
    std::memcpy(reply, in, sizeof reply);
    ForwardReplyToMessageScreen(1128, reply, sizeof reply);
  }
  reply[51] = 0;  // the text ends inside its field
  int16_t status = 0;
  std::memcpy(&status, reply + 4, 2);
  // 3. Disconnection of one segment.
  struct Disconnection {
    int16_t status;
    int segment;
    int box;
    const char* text;
  };
  // Each row ties a status to the segment's index in segmentLoggedOn and to its box in the log-on
  // window; -2, for instance, clears index 1 and box 9505.
  static constexpr Disconnection kDisconnections[] = {
      {-1, 2, 3979, "You are disconnected from Currency Derivative."},
      {-2, 1, 9505, "You are disconnected from Equity Derivative."},
      {-3, 0, 9506, "You are disconnected from Equity."},
  };
  for (const Disconnection& d : kDisconnections) {
    if (status != d.status) continue;
    if (frame.sessionReady && frame.segmentLoggedOn[static_cast<size_t>(d.segment)]) {
      // Cleared before the message box, which runs its own message loop: a repeat of the same
      // status arriving meanwhile is then ignored.
      frame.segmentLoggedOn[static_cast<size_t>(d.segment)] = 0;
      if (frame.logonBox != 0) {
        platform::CheckDlgButton(frame.logonBox, d.box, 0);
        EnableLogonControl(d.box, false);
      }
      platform::MessageBox(mainWindow, d.text, "ERROR", platform::MB_OK);
    }
    // The status is used up even when the segment was already off, so it does not reach the
    // log-off below.
    return 0;
  }
  if (status == -5) {
    if (frame.sessionReady) {
      // Command 1436 opens its window only while this is 0.
      frame.oddLotState = 1;
      platform::MessageBox(mainWindow, "You are disconnected from OddLot.", "ERROR", platform::MB_OK);
    }
    return 0;
  }
  // 4. The log-off proper.
  frame.marketData = 0;
  if (frame.parts.loggedOff.Available()) frame.parts.loggedOff();
  if (frame.sessionReady) {
    // Cleared ahead of the message box, so that commands handled while it is open meet the filter
    // for a session that is not ready.
    frame.sessionReady = 0;
    EnableLogonControl(155, false);
    EnableLogonControl(9115, false);
    platform::MessageBox(mainWindow, "You Have Been Logged Off", "NARV- Message", platform::MB_OK | platform::MB_ICONSTOP);
  }
  // The progress window is owned by the main window and may have gone with it, so the handle is
  // tested first.
  if (frame.logoffWindow != 0 && platform::IsWindow(frame.logoffWindow)) platform::DestroyWindow(frame.logoffWindow);
  frame.logoffWindow = 0;
  EnableLogonControl(kLogonButton, true);
  EnableLogonControl(kReplyArrivedBox, true);
  // 5.
  if (status != 0) {
    // Status 165 is answered with a new log-on attempt instead of an error text.
    if (status == 165) {
      frame.automaticLogon = true;
      PressLogonButton();
      return 1;
    }
    if (frame.logonBox != 0) platform::SetFocus(frame.logonBox);
    SetLogonStatus(reinterpret_cast<const char*>(reply + 12));
    frame.sameIdentity = false;
    return 1;
  }
  auto hideLogonBox = [&] {
    SetLogonStatus("");
    if (frame.logonBox != 0) platform::ShowWindow(frame.logonBox, platform::SW_HIDE);
    MainToolbarCheck(1404, false);
    MainToolbarEnable(1404, true);
  };
  // 6. The host logged off a fresh log-on of this terminal: log on again.
  if (!frame.logonAccepted && !frame.sameIdentity) {
    hideLogonBox();
    frame.sameIdentity = false;
    // Only an actual reply leads to the new log-on; the notice just hides the box.
    if (wParam == ipc::AM_REPLY_READY) {
      frame.automaticLogon = true;
      PressLogonButton();
    }
    return 1;
  }
  // 7.
  frame.logonAccepted = 0;
  std::memcpy(&frame.marketStatus, reply + 8, 4);
  hideLogonBox();
  EnableLogonControl(kLogonButton, true);
  EnableLogonControl(kReplyArrivedBox, true);
  EnableConfigurationBroadcastLog(true);
  const bool adminTerminal = IsAdminTerminal(frame);
  // Categories 5, 10 and 15 get no AM_LOGGED_OFF from here, unless the terminal is an
  // administrator's, which is tested first.
  const bool categoryTrader = frame.userCategory != 5 && frame.userCategory != 10 && frame.userCategory != 15;
  if (adminTerminal) {
    for (std::string_view name : {"CPOSITION", "MPOSITION", "ADMINTRADES"})
      if (platform::Hwnd w = ChildWindow(name); w != 0) platform::SendMessage(w, ipc::AM_LOGGED_OFF, 0, 0);
  } else if (categoryTrader) {
    for (std::string_view name : {"CPOSITION", "BRKQRY", "TRADESINFO", "MPOSITION"})
      if (platform::Hwnd w = ChildWindow(name); w != 0) platform::SendMessage(w, ipc::AM_LOGGED_OFF, 0, 0);
  }
  // logonAccepted is 0 by now, so the WM_CLOSE posted below destroys the window without a
  // question. When the program's own close is already under way, closing is set and no second one
  // is posted.
  frame.sessionReady = 0;
  frame.marketData = 0;
  // 8.
  if (!frame.closing) platform::PostMessage(mainWindow, platform::WM_CLOSE, 1, 0);
  return 0;
}

// The gateway is ended as a process, asked first and killed if need be. The two companion windows
// are only posted a WM_DESTROY, so their programs may still be running on return;
// DestroyMainWindow waits for the ends later.
void EndCompanions() {
  FrameState& frame = Frame();
  for (CompanionProcess& companion : frame.companions) {
    if (companion.name == "GAQ" && companion.process.Valid()) {
      companion.process.End(platform::EndMode::kAskThenKill);
      Record("gateway ended");
    }
  }
  for (platform::Hwnd* window : {&frame.zelmWindow, &frame.kolvinWindow}) {
    if (*window != 0) platform::PostMessage(*window, platform::WM_DESTROY, 0, 0);
  }
  Record("companions told to close");
}

// Saving comes before the child windows and worker threads are ended, and the mutex and the quit
// message come last.
void DestroyMainWindow(platform::Hwnd mainWindow) {
  FrameState& frame = Frame();
  // 1.
  if (frame.parts.deleteSupersededMasters)
    frame.parts.deleteSupersededMasters();
  else
    DeleteSupersededMasters(ScripMaster(), frame.installFolder);
  Record("superseded masters");
  // 3.
  platform::KillTimer(mainWindow, kPositionRefreshTimer);
  platform::KillTimer(mainWindow, kCompanionWatchTimer);
  if (platform::Hwnd status = ChildWindow("CONNECTIONSTATUS"); status != 0)
    platform::PostMessage(status, platform::WM_DESTROY, 0, 0);
  // 4.
  if (platform::Hwnd qorn = platform::FindWindow(ipc::kOutsideOrderProgramClass, ""); qorn != 0)
    platform::SendMessage(qorn, ipc::AM_QORN_LOGOFF, 0, 0);
  // 5.
  platform::ReleaseSocketLibrary();
  // 6.
  if (platform::Hwnd positions = ChildWindow("CPOSITION"); positions != 0)
    platform::SendMessage(positions, ipc::AM_LOGGED_OFF, 0, 0);
  // 7.
  if (frame.queueStatusFlag == '1')
    if (platform::Hwnd status = ChildWindow("STATSTIC"); status != 0)
      platform::PostMessage(status, platform::WM_DESTROY, 0, 0);
  // 8.
  if (frame.broadcastSummary) {
    std::fclose(frame.broadcastSummary);
    // Set to null so that a later test of the pointer does not take the closed file for an open
    // one.
    frame.broadcastSummary = nullptr;
  }
  // 9.
  frame.parts.stopWorkspaceRestore();
  // An administrator's action log.
  frame.parts.saveAdminLogs();
  // The 52-week table back to its file, stamped with the trading date.
  if (frame.parts.save52WeekData.Available()) frame.parts.save52WeekData();
  // 13.
  if (frame.userCategory == 0 || frame.userCategory == 15) platform::KillTimer(mainWindow, kMarketRepaintTimer);
  // 14.
  EndCompanions();
  // 15. Each window keeps its own place as it is destroyed; the dormant
  // windows first, in their order, so each frees what it holds.
  DestroyDormantWindows();
  // The messages are posted, so no window's destroy handling runs while the loop walks
  // frame.children; IsWindow passes over those already gone.
  for (const auto& [name, hwnd] : frame.children)
    if (platform::IsWindow(hwnd)) platform::PostMessage(hwnd, platform::WM_DESTROY, 0, 0);
  Record("child windows told to close");
  // 18.
  platform::KillTimer(mainWindow, kTickerTimer);
  // 19. The companions were told to close: each end is reaped and logged
  // within the wait (KDP_WAIT_COMPANION_END_MS, 2 s); closing the handles
  // leaves any still running to end by itself.
  const int stillRunning = ReapEndedCompanions(platform::ConfiguredWait("COMPANION_END", platform::seconds(2)));
  if (stillRunning > 0) Record(std::to_string(stillRunning) + " companion(s) still ending");
  // The record of their ids stays for the next start only while one runs.
  if (stillRunning == 0) RemoveCompanionRecord(frame.installFolder);
  frame.companions.clear();
  frame.parts.releaseLendingProgram();
  // 20.
  Record(StopUmsThreads() ? "worker threads stopped: collector, trade, monitor"
                          : "worker threads still running: left to end with the process");
  if (frame.atFile) {
    std::fclose(frame.atFile);
    frame.atFile = nullptr;
  }
  // 21.
  frame.narvMutex.Release();
  Record("NarvMutex released");
  // Comes last because it tells the message loop to end.
  platform::PostQuitMessage(0);
}

/*
 * Deals with companion processes that end while the session runs. The timer's call reaps ended
 * companions, picks those not yet handled and acts by name: the broadcast receiver is restarted in
 * place, while the communication handler's death closes the main window and leaves a flag. That
 * flag outlives the window, so the code that ends the run can ask for it and start a fresh
 * workstation. The state is shared through one static object, and each process id is handled once.
 */
#include "workstation/shell/frame/companion_watch.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "ipc/broadcast_ring_reset.h"
#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "platform/kernel/process.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/frame/startup.h"

namespace {

// WatchCompanions compares this with the companion's recorded name, and a restart passes it to
// StartCompanion again. Both uses need the same spelling, or a death would go unanswered.
constexpr std::string_view kKolvinName = "Kolvin32";
constexpr std::string_view kZelmName = "Zelm32";

struct WatchState {
  std::set<pid_t> handled;   // companions whose death was told and dealt with
  bool restartAfterEnd = false;
  std::string plainTitle;    // the main window's title without a status
};
WatchState& Watch() {
  static WatchState state;
  return state;
}

// The title is set before the box, since the box waits for the user's answer. The status stays in
// the title after the box is closed.
void Tell(std::string_view status, std::string_view text, uint32_t icon) {
  ShowFrameStatus(status);
  platform::MessageBox(Frame().mainWindow, text, kCompanionStoppedCaption, platform::MB_OK | icon);
}

// The window handle is cleared before the box, so nothing that runs meanwhile finds the dead
// handler's window in the frame. The restart flag is set before WM_CLOSE is posted, so it is
// already true when the closing begins.
void ZelmDied() {
  FrameState& frame = Frame();
  FrameLog("the communication handler died during the session: the session ends, a fresh workstation follows");
  frame.zelmWindow = 0;
  Tell(kCommunicationHandlerStoppedStatus, kCommunicationHandlerStoppedText, platform::MB_ICONSTOP);
  Watch().restartAfterEnd = true;
  // The end without questions, as for a halted session.
  if (frame.mainWindow != 0) platform::PostMessage(frame.mainWindow, platform::WM_CLOSE, 2, 0);
}

}  // namespace

bool RestartAfterEndRequested() { return Watch().restartAfterEnd; }

// The title is read once and kept, and each status is put after that kept text. A second status
// therefore replaces the first instead of following it, and an empty one brings the plain title
// back.
void ShowFrameStatus(std::string_view status) {
  FrameState& frame = Frame();
  if (frame.mainWindow == 0) return;
  std::string& plain = Watch().plainTitle;
  if (plain.empty()) plain = platform::GetWindowText(frame.mainWindow);
  platform::SetWindowText(frame.mainWindow, status.empty() ? plain : plain + "  [" + std::string(status) + "]");
}

// The order matters: the old window handle is dropped and the rings are emptied before the new
// process starts, so it does not begin on what its predecessor left. The link is started only
// after the window has appeared and the version check has passed.
bool RestartBroadcastReceiver() {
  FrameState& frame = Frame();
  frame.kolvinWindow = 0;
  const int givenBack = ResetRingsForNewWriter(BroadcastIntake());
  FrameLog("broadcast rings emptied for a new receiver; " + std::to_string(givenBack) + " semaphore(s) given back");
  if (!StartCompanion("Sub Systems/Kolvin", kKolvinName, {})) return false;
  frame.kolvinWindow = WaitForCompanionWindow(ipc::kKolvinClass);
  if (frame.kolvinWindow == 0) {
    FrameLog("the restarted broadcast receiver's window did not appear");
    platform::MessageBox(frame.mainWindow, "Broadcast Handler Not Started", "Error",
                         platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  if (!CheckKolvinVersion()) return false;
  if (frame.marketData) platform::PostMessage(frame.kolvinWindow, ipc::AM_START_LINK, 0, 0);
  FrameLog(std::string("broadcast receiver restarted") + (frame.marketData ? " and its link started" : ""));
  return true;
}

// The program is found through /proc/self/exe, so neither the current folder nor the command line
// matters. Failures are only logged, as there is no caller to act on them.
void StartFreshWorkstation(const std::string& argument) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    FrameLog("the workstation cannot be started again: its program file is not known");
    return;
  }
  platform::StartOptions options;
  options.installFolder = self.parent_path();
  platform::StartResult started = platform::StartProgram(self.filename().string(), {argument}, options);
  FrameLog(started.Started() ? "a fresh workstation started (process " + std::to_string(started.process.Id()) + ")"
                             : "the fresh workstation did not start: " + started.detail);
}

void WatchCompanions() {
  FrameState& frame = Frame();
  // Reaping comes before the closing test, so ended companions are still collected while the
  // workstation shuts down; only the telling and restarting stop.
  ReapEndedCompanions();
  if (frame.closing) return;
  // Copied first: a restart adds to the list.
  std::vector<std::string> died;
  for (CompanionProcess& companion : frame.companions) {
    // The id is inserted only once the end is logged, and insert reports false for an id already
    // there. Since this happens before a box is shown, a later tick does not tell the same death
    // again.
    if (!companion.endLogged || !Watch().handled.insert(companion.process.Id()).second) continue;
    died.push_back(companion.name);
  }
  // Names other than these two are marked as handled and get no action. The communication
  // handler's death leaves the loop, because restarting anything after it would serve a session
  // that is ending.
  for (const std::string& name : died) {
    if (name == kKolvinName) {
      FrameLog("the broadcast receiver died during the session: starting it again");
      if (RestartBroadcastReceiver()) {
        Tell(kBroadcastHandlerRestartedStatus, kBroadcastHandlerStoppedText, platform::MB_ICONEXCLAMATION);
      }
    } else if (name == kZelmName) {
      ZelmDied();
      return;
    }
  }
}

/*
 * Opens the outside lending program and hands it the trader's log-on. A toolbar press either
 * raises a window that is already open or starts the program, after which one timer walks
 * LendingState::step through finding the window, sending the details and telling of the log-on,
 * then back to idle. SendLogInToSlb does each hand-over: ids into the shared block, password into
 * a token file, then a message to the window. The state is one object reached through Lending().
 */
#include "workstation/shell/lending/slb_handoff.h"

#include <cstring>
#include <memory>

#include "ipc/logon_handover.h"
#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/slb_login.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/semaphore.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

using platform::Hwnd;

constexpr uintptr_t kSequenceTimer = 2130;  // the window search and the two steps
constexpr uintptr_t kTokenTimer = 2131;     // a token no one took goes
constexpr uint32_t kWindowSearchPeriodMs = 20;

// ResetLending replaces this object, so a reference taken from Lending() must not be kept across
// it.
std::unique_ptr<LendingState>& Instance() {
  static std::unique_ptr<LendingState> state = std::make_unique<LendingState>();
  return state;
}

platform::Duration StepWait() { return platform::ConfiguredWait("SLB_STEP", platform::seconds(2)); }

uint32_t Milliseconds(platform::Duration d) {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

Hwnd MainWindow() { return Frame().mainWindow; }

void ReleaseButton() { MainToolbarCheck(kSlbCommand, false); }

// Can be called at any time: the file is touched only while tokenWritten is set. The timer
// repeats, so it is stopped here as well.
void DiscardToken() {
  LendingState& s = Lending();
  platform::KillTimer(MainWindow(), kTokenTimer);
  if (s.tokenWritten) DiscardLogonHandover(Frame().installFolder, kSlbLogonHandoverFile);
  s.tokenWritten = false;
}

void TokenTimer(Hwnd, uint32_t, uintptr_t, uint32_t) { DiscardToken(); }

// The password for the program kdp started only: a private one-time token.
void WriteToken() {
  LendingState& s = Lending();
  // Without a process started by StartSlbProgram no token is written, so a window that was merely
  // found gets the ids but no password.
  if (!s.process.Valid()) return;
  const HostLinkState& link = HostLink();
  std::string error;
  s.tokenWritten = WriteLogonHandover(
      Frame().installFolder, {std::to_string(link.memberId), std::to_string(link.traderId), Logon().password}, &error,
      kSlbLogonHandoverFile);
  if (!s.tokenWritten) {
    platform::Diagnostic("lending: the log-on token could not be written: %s", error.c_str());
    return;
  }
  platform::SetTimer(MainWindow(), kTokenTimer,
                     Milliseconds(platform::ConfiguredWait("SLB_TOKEN", platform::seconds(30))), TokenTimer);
}

// True tells only that the window handled the message in time; its answer is dropped. A hung
// window ends the wait early.
bool SendWithin(Hwnd window, uint32_t message, platform::WParam wParam, platform::Duration wait) {
  platform::LResult result = 0;
  return platform::SendMessageTimeout(window, message, wParam, 0, platform::SMTO_ABORTIFHUNG, Milliseconds(wait),
                                      &result);
}

void OpenLendingWindow() {
  LendingState& s = Lending();
  if (s.slbWindow == 0) return;
  SendWithin(s.slbWindow, ipc::AM_SLB_OPEN, 0, StepWait());
  platform::ShowWindow(s.slbWindow, platform::SW_SHOWMAXIMIZED);
}

// Arms the one sequence timer for the given step. The search ticks every 20 ms, while the other
// steps use the timer as a single delay and so stop it when it fires. With the default 2 s, a
// window found at once gets its details about 2 s later and the log-on notice about 2 s after
// that.
void StartStep(LendingState::Step step) {
  LendingState& s = Lending();
  s.step = step;
  const uint32_t period = step == LendingState::Step::kFindingWindow ? kWindowSearchPeriodMs : Milliseconds(StepWait());
  platform::SetTimer(MainWindow(), kSequenceTimer, period, [](Hwnd, uint32_t, uintptr_t, uint32_t) {
    LendingState& l = Lending();
    switch (l.step) {
      case LendingState::Step::kFindingWindow: {
        const Hwnd found = platform::FindWindow(kSlbWindowClass, "");
        // Returning leaves the timer running, so the search repeats until the deadline, about 500
        // looks in the default 10 s.
        if (found == 0 && platform::Now() < l.windowDeadline) return;
        platform::KillTimer(MainWindow(), kSequenceTimer);
        // Zero after a missed deadline: OpenLendingWindow then does nothing, but the sequence
        // still runs to its end, which is where the toolbar button is released.
        l.slbWindow = found;
        if (found == 0) platform::Diagnostic("lending: the program's window did not appear");
        OpenLendingWindow();
        StartStep(LendingState::Step::kDetails);
        return;
      }
      case LendingState::Step::kDetails:
        platform::KillTimer(MainWindow(), kSequenceTimer);
        SendLogInToSlb(1132);
        StartStep(LendingState::Step::kLoggedOn);
        return;
      case LendingState::Step::kLoggedOn:
        platform::KillTimer(MainWindow(), kSequenceTimer);
        l.step = LendingState::Step::kIdle;
        SendLogInToSlb(1131);
        ReleaseButton();
        return;
      case LendingState::Step::kIdle:
        platform::KillTimer(MainWindow(), kSequenceTimer);
        return;
    }
  });
}

}  // namespace

LendingState& Lending() { return *Instance(); }

void ResetLending() { Instance() = std::make_unique<LendingState>(); }

int StartSlbProgram() {
  LendingState& s = Lending();
  // A remembered handle counts only while its window exists; otherwise it is forgotten and the
  // program is started again.
  if (s.slbWindow != 0 && platform::IsWindow(s.slbWindow)) {
    OpenLendingWindow();
    return 1;
  }
  s.slbWindow = 0;
  int error = 0;
  const auto path = platform::FindProgram(kSlbProgram, Frame().installFolder, &error);
  platform::StartResult started;
  if (path) {
    platform::StartOptions options;
    options.installFolder = Frame().installFolder;
    options.environment = {{kStartShowVariable, std::to_string(platform::SW_SHOWMINIMIZED)}};
    started = platform::StartProgram(path->string(), {std::string(kSlbArgument)}, options);
  }
  // Also taken when no program was found, since started then keeps its default value.
  if (!started.Started()) {
    platform::MessageBox(0, "SLB EXE not found", "Error", platform::MB_OK);
    return 0;
  }
  s.process = std::move(started.process);
  // Set before the search begins, because the timer compares the time against it on each tick.
  s.windowDeadline = platform::Now() + platform::ConfiguredWait("SLB_WINDOW", platform::seconds(10));
  StartStep(LendingState::Step::kFindingWindow);
  return 1;
}

int SendLogInToSlb(int32_t code) {
  LendingState& s = Lending();
  HostLinkState& link = HostLink();
  auto mapping = link.mappings.find(ipc::kSlbLogInMappingName);
  uint8_t* view = mapping == link.mappings.end() ? nullptr : mapping->second.Data();
  // The size is checked as well, since the whole block is copied into the view below.
  if (view == nullptr || mapping->second.Size() < sizeof(ipc::SlbLogInBlock)) {
    platform::MessageBox(0, "Failed to shared Log In details to SLB", "Error", platform::MB_OK);
    return 0;
  }
  // The guard's scope ends before the messages go out, so the semaphore is not held while a send
  // waits for the other program.
  if (platform::SemaphoreGuard guard{link.TSLogDetail_semaphore,
                                     {"TSLogDetail_semaphore", "KDP-SLB Log Detail Semaphore Wait error",
                                      "KDP-SLB Log Detail Semaphore Release error"}}) {
    // Starts zeroed and overwrites the whole shared block, so every field not set here reaches the
    // other side as zero.
    ipc::SlbLogInBlock block{};
    block.memberId = link.memberId;
    block.traderId = link.traderId;
    std::memcpy(view, &block, sizeof block);
  }
  // Written ahead of any message, so the token is already there when the program is told to act.
  // It is written even when no window is known.
  WriteToken();
  if (s.slbWindow == 0) return 0;
  // Posted, not sent: the caller does not wait, and 1 means only that the notice was queued.
  if (code == 1131) {
    platform::PostMessage(s.slbWindow, platform::WM_SHOWWINDOW, 1, 0);
    return platform::PostMessage(s.slbWindow, ipc::AM_SLB_LOGGED_ON, 0, 0) ? 1 : 0;
  }
  if (code == 1133 || code == 1134) return platform::PostMessage(s.slbWindow, ipc::AM_SLB_PASSWORD_CHANGED, 0, 0) ? 1 : 0;
  // These two sends can hold the caller for up to two step waits, 4 s by default. Only the second
  // decides the result.
  SendWithin(s.slbWindow, platform::WM_SHOWWINDOW, 1, StepWait());
  return SendWithin(s.slbWindow, ipc::AM_SLB_DETAILS, 0, StepWait()) ? 1 : 0;
}

int CloseSlbProgram() {
  LendingState& s = Lending();
  // Looked up afresh, so a lending window that this workstation did not start is told to close
  // too.
  s.slbWindow = platform::FindWindow(kSlbWindowClass, "");
  if (s.slbWindow == 0) return 0;
  // A lending program that hangs never holds the workstation's close.
  if (!SendWithin(s.slbWindow, ipc::AM_SLB_CLOSE, 0, platform::ConfiguredWait("SLB_CLOSE", platform::seconds(2))))
    platform::Diagnostic("lending: the program did not answer its close notice in time");
  return 1;
}

void NotifySlbOfPasswordChange(int32_t code) {
  LendingState& s = Lending();
  // With no known window nothing is handed over, neither ids nor token.
  if (s.slbWindow == 0) return;
  SendLogInToSlb(code);
  SendWithin(s.slbWindow, ipc::AM_SLB_PASSWORD_CHANGED, 0, StepWait());
}

void OpenLendingProgram() {
  LendingState& s = Lending();
  // The button stays pressed while a sequence runs. The paths below that start none release it
  // themselves; otherwise the last step does.
  MainToolbarCheck(kSlbCommand, true);
  // A sequence under way goes on; a second press starts nothing new.
  if (s.step != LendingState::Step::kIdle) return;
  if (const Hwnd existing = platform::FindWindow(kSlbWindowClass, ""); existing != 0) {
    s.slbWindow = existing;
    platform::ShowWindow(existing, platform::SW_SHOWMAXIMIZED);
    platform::BringWindowToTop(existing);
    ReleaseButton();
    return;
  }
  // The right is tested first, so a trader without it never gets as far as starting the program.
  if ((Session().rights & kSlbRight) == 0 || !StartSlbProgram()) {
    ReleaseButton();
    return;
  }
  // A fresh start has already set the step to the window search. Still idle means StartSlbProgram
  // reused an open window, so the sequence begins at the details.
  if (s.step == LendingState::Step::kIdle) StartStep(LendingState::Step::kDetails);
}

void ReleaseLendingProgram() {
  LendingState& s = Lending();
  // Stopped first, so no later tick can write a new token after the discard below.
  platform::KillTimer(MainWindow(), kSequenceTimer);
  s.step = LendingState::Step::kIdle;
  DiscardToken();
  // A zero wait only asks whether the program has ended; one still running is neither waited for
  // nor logged.
  if (s.process.Valid() && s.process.Wait(platform::Duration::zero()))
    platform::Diagnostic("lending: the program ended with %d", s.process.ExitCode().value_or(-1));
  s.process = platform::Process{};
}

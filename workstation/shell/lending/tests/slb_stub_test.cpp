// The lending hand-off against the real lending stub staged as "Lenbo32":
// a window that appears late is still found and handed the log-on; one that
// never appears leaves the sequence to go on with nothing reached; a program
// that hangs on its close notice never holds the caller. The main window's
// messages keep flowing throughout, as nothing waits on the window thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ipc/shared_objects.h"
#include "ipc/slb_login.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/message_loop.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "testing/support/role_checks.h"
#include "testing/support/test_waits.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/lending/slb_handoff.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Kdp@2026";
constexpr uintptr_t kHeartbeatTimer = 77;

int g_heartbeats = 0;

std::string ReadTranscriptFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the main window's messages until `done` or the bound.
bool Pump(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  return platform::PumpUntil(done, platform::Now() + testsupport::ScaledTestWait(bound));
}

// A workstation in miniature: a main window with a heartbeat timer, the
// log-in mapping and its guard, the trader with the lending right, and the
// stub in the installation folder (the role's working folder).
struct LendingWorkstation {
  fs::path folder = fs::current_path();
  fs::path transcript = folder / "transcript.txt";

  bool Open() {
    std::error_code ec;
    fs::copy_file(KDP_STUB_LENDING, folder / "Lenbo32", fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    setenv("KDP_STUB_TRANSCRIPT", transcript.c_str(), 1);
    setenv("KDP_STUB_SLB_PASSWORD", kPassword, 1);
    setenv("KDP_MSGBOX_LOG", (folder / "boxes.txt").c_str(), 1);
    ResetFrame();
    ResetHostLink();
    ResetSession();
    ResetLogon();
    ResetLending();
    platform::WndClass wc;
    wc.lpfnWndProc = platform::DefWindowProc;
    wc.lpszClassName = "LendingTestMain";
    if (!platform::RegisterClass(wc)) return false;
    const platform::Hwnd main =
        platform::CreateWindowEx(0, "LendingTestMain", "NARV", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
    platform::SetTimer(main, kHeartbeatTimer, 20, [](platform::Hwnd, uint32_t, uintptr_t, uint32_t) { ++g_heartbeats; });
    Frame().mainWindow = main;
    Frame().installFolder = folder;
    HostLinkState& link = HostLink();
    link.memberId = 1001;
    link.traderId = 101;
    platform::SharedMemory mapping = platform::SharedMemory::Create(ipc::kSlbLogInMappingName, sizeof(ipc::SlbLogInBlock));
    if (!mapping || mapping.Map() == nullptr) return false;
    link.mappings.emplace(std::string(ipc::kSlbLogInMappingName), std::move(mapping));
    link.TSLogDetail_semaphore = platform::Semaphore::Create(ipc::kSlbLogDetailSemaphoreName, 1, 1);
    Logon().password = kPassword;
    Session().rights = static_cast<int32_t>(kSlbRight);
    return link.TSLogDetail_semaphore.IsOpen();
  }
  std::string Transcript() const { return ReadTranscriptFile(transcript); }
  void End() {
    if (Lending().process.Valid()) platform::EndProcess(Lending().process.Id(), platform::EndMode::kKill);
    ReleaseLendingProgram();
  }
};

bool SequenceEnded() { return Lending().step == LendingState::Step::kIdle; }

// Appears after 3 s, inside the 10 s search: found, opened, handed the
// details and the log-on; then it hangs 10 s on its close notice, and the
// close returns after its own 500 ms bound, before the program answers.
KDP_CHILD_ROLE(LateLendingWindow) {
  LendingWorkstation w;
  KDP_ROLE_CHECK(w.Open());
  setenv("KDP_STUB_SLB_APPEAR", "late", 1);
  setenv("KDP_STUB_SLB_HANG", "1", 1);
  setenv("KDP_WAIT_SLB_STEP_MS", "200", 1);
  setenv("KDP_WAIT_SLB_CLOSE_MS", "500", 1);
  OpenLendingProgram();
  KDP_ROLE_CHECK(!SequenceEnded());
  KDP_ROLE_CHECK(Pump([&] { return Has(w.Transcript(), "Lenbo32 AM_SLB_LOGGED_ON"); }, std::chrono::seconds(30)),
                 w.Transcript());
  const std::string seen = w.Transcript();
  KDP_ROLE_CHECK(Has(seen, "Lenbo32 start show 2\n"), seen);
  KDP_ROLE_CHECK(seen.find("Lenbo32 AM_SLB_OPEN\n") < seen.find("AM_SLB_DETAILS member=1001 trader=101"), seen);
  KDP_ROLE_CHECK(Has(seen, "AM_SLB_LOGGED_ON member=1001 trader=101 password-bytes=none"), seen);
  // The main window's own timer kept ticking while the window was searched for.
  KDP_ROLE_CHECK(g_heartbeats > 50, std::to_string(g_heartbeats));
  KDP_ROLE_CHECK(CloseSlbProgram() == 1);
  KDP_ROLE_CHECK(Pump([&] { return Has(w.Transcript(), "Lenbo32 AM_SLB_CLOSE\n"); }, std::chrono::seconds(10)),
                 w.Transcript());
  KDP_ROLE_CHECK(!Has(w.Transcript(), "AM_SLB_CLOSE answered late"), w.Transcript());
  w.End();
  return 0;
}

// Never appears: the search gives up after its bound, the two steps still run
// and reach no window, the button is released; nothing is shown.
KDP_CHILD_ROLE(LendingWindowNever) {
  LendingWorkstation w;
  KDP_ROLE_CHECK(w.Open());
  setenv("KDP_STUB_SLB_APPEAR", "never", 1);
  setenv("KDP_WAIT_SLB_WINDOW_MS", "800", 1);
  setenv("KDP_WAIT_SLB_STEP_MS", "100", 1);
  OpenLendingProgram();
  KDP_ROLE_CHECK(Lending().process.Valid());
  KDP_ROLE_CHECK(Pump(SequenceEnded, std::chrono::seconds(20)));
  KDP_ROLE_CHECK(Lending().slbWindow == 0);
  const std::string seen = w.Transcript();
  KDP_ROLE_CHECK(Has(seen, "Lenbo32 start show 2 no window"), seen);
  KDP_ROLE_CHECK(!Has(seen, "AM_SLB"), seen);
  KDP_ROLE_CHECK(g_heartbeats > 20, std::to_string(g_heartbeats));
  KDP_ROLE_CHECK(CloseSlbProgram() == 0);
  w.End();
  // The token written for the program that never took it goes at the end.
  KDP_ROLE_CHECK(!fs::exists(w.folder / "PROFILE" / "slblogon.token"));
  return 0;
}

int RunRole(const char* role) {
  const fs::path folder = fs::temp_directory_path() / ("slb-stub-" + testsupport::UniqueNamespace());
  fs::create_directories(folder);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  testsupport::ChildProcess child =
      testsupport::ChildProcess::Start(role, {{"KDP_NAMESPACE", testsupport::UniqueNamespace()},
                                              {"KDP_DISPLAY", "headless"}});
  const int code = child.Wait(testsupport::ScaledTestWait(std::chrono::seconds(60))).value_or(-1);
  fs::current_path(previous);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return code;
}

TEST(SlbStub, AWindowThatAppearsLateIsHandedTheLogOnAndAHungCloseDoesNotHoldTheCaller) {
  EXPECT_EQ(RunRole("LateLendingWindow"), 0);
}

TEST(SlbStub, AWindowThatNeverAppearsLeavesTheSequenceToEndWithNothingReached) {
  EXPECT_EQ(RunRole("LendingWindowNever"), 0);
}

}  // namespace

// The stub companions as the workstation meets them: each started from a
// staged installation as a real process, found by its window, asked its
// version over a real shared block, and ended as the workstation ends it;
// its transcript shows every message in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gaqd/windows/gaqd_app.h"
#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "ipc/shared_objects.h"
#include "ipc/window_names.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "testing/peers/stubs/stub_companion.h"
#include "testing/stager/tests/stager_test_support.h"
#include "testing/support/child_process.h"
#include "testing/support/role_checks.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

// Gives an empty string for an unset variable, so the roles can use the result directly. An unset
// WANT_VERSION would read as 0 through atoi.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The role's side of the handshakes: a workstation in miniature.
struct MiniWorkstation {
  // Pairs of wParam and lParam in order of arrival.
  std::vector<std::pair<intptr_t, intptr_t>> statuses;  // AM_CONNECTION_STATUS received
  platform::Hwnd window = 0;

  // The window procedure is a plain function and gets no object, so it reaches the instance
  // through this pointer. One instance at a time can receive messages.
  static MiniWorkstation*& Current() {
    static MiniWorkstation* current = nullptr;
    return current;
  }
  // Records connection statuses and leaves all other messages to the default handling.
  static platform::LResult Proc(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
    if (m == ipc::AM_CONNECTION_STATUS && Current()) {
      Current()->statuses.push_back({static_cast<intptr_t>(w), static_cast<intptr_t>(l)});
      return 0;
    }
    return platform::DefWindowProc(h, m, w, l);
  }
  // Sets the current instance before the window exists, so that no status can reach Proc without a
  // place to go. The pointer is not cleared again, so the object must outlive its window.
  bool Open() {
    Current() = this;
    platform::WndClass wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = ipc::kWorkstationClass;
    wc.isPublic = true;
    if (!platform::RegisterClass(wc)) return false;
    window = platform::CreateWindowEx(0, ipc::kWorkstationClass, "NARV", platform::WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                      100, 0, 0, 0, nullptr);
    return window != 0;
  }
};

// Looks for the window every 5 ms for up to 20 seconds. It stops early once the process has ended,
// so a companion that fails at its start does not cost the whole wait. Both cases return 0.
platform::Hwnd WaitForWindow(std::string_view cls, std::string_view title, platform::Process& process) {
  const auto until = platform::Now() + platform::seconds(20);
  while (platform::Now() < until && process.Running()) {
    if (platform::Hwnd h = platform::FindWindow(cls, title)) return h;
    platform::SleepFor(platform::milliseconds(5));
  }
  return 0;
}

// Tells whether the window handled the message within 10 seconds, not what it answered: `result`
// is dropped. A WM_CLOSE that the stub refuses therefore still counts as sent.
bool Send(platform::Hwnd h, uint32_t message, platform::LParam lParam = 0) {
  platform::LResult result = 0;
  return platform::SendMessageTimeout(h, message, 0, lParam, 0, 10000, &result);
}

// A failed start is only reported on stderr here; the caller notices it by checking the returned
// process or by finding no window.
platform::Process Start(const std::string& name, const std::vector<std::string>& args = {}) {
  platform::StartOptions options;
  options.installFolder = Env("STAGED_FOLDER");
  platform::StartResult started = platform::StartProgram(name, args, options);
  if (!started.Started()) std::fprintf(stderr, "%s did not start: %s\n", name.c_str(), started.detail.c_str());
  return std::move(started.process);
}

// Returns -1 both when the process is still running after 20 seconds and when it has no exit code,
// which keeps either case apart from the 0 and 1 the roles expect.
int ExitCodeOf(platform::Process& process) {
  if (!process.Wait(platform::seconds(20))) return -1;
  return process.ExitCode().value_or(-1);
}

// Zelm stub: version, connect answer, request code, close refused while the
// workstation's window exists, then closed.
KDP_CHILD_ROLE(ZelmStubHandshake) {
  KDP_ROLE_CHECK(chdir(Env("STAGED_FOLDER").c_str()) == 0);
  platform::ProcessChannel::Instance().Start();
  MiniWorkstation kdp;
  KDP_ROLE_CHECK(kdp.Open());
  // The block must exist before the companion is asked, because the answer is read back from it.
  platform::SharedMemory version = platform::SharedMemory::Create(ipc::kZelmVersionMappingName, 4);
  KDP_ROLE_CHECK(version && version.Map());
  // Starts at 0, which is neither of the wanted versions (16 and 15), so a stub that writes
  // nothing fails the comparison below.
  protocol::StoreLe32(version.Data(), 0);
  platform::SharedMemory requests = platform::SharedMemory::Create(ipc::kRequestMappingName, ipc::kRequestMappingSize);
  KDP_ROLE_CHECK(requests && requests.Map());
  // Slots count from 1, so slot 2 begins one slot size into the block, and its request code lies 6
  // bytes further on. The transcript shows both numbers as "AM_SEND_REQUEST 2 1132".
  protocol::StoreLe32(requests.Data() + ipc::kSlotSize + 6, 1132);  // a log-off in slot 2

  platform::Process zelm = Start("Sub Systems/Zelm");
  KDP_ROLE_CHECK(zelm.Valid());
  const platform::Hwnd hwnd = WaitForWindow(ipc::kZelmClass, ipc::kZelmTitle, zelm);
  KDP_ROLE_CHECK(hwnd != 0);
  // Sending returns only after the stub has handled the message, so the version can be read
  // straight away.
  KDP_ROLE_CHECK(Send(hwnd, ipc::AM_ZELMVERCHK));
  const int32_t answered = static_cast<int32_t>(protocol::LoadLe32(version.Data()));
  KDP_ROLE_CHECK(answered == std::atoi(Env("WANT_VERSION").c_str()));
  // Posted rather than sent; the answer comes back as messages to our own window, which arrive
  // while the loop below pumps.
  KDP_ROLE_CHECK(platform::PostMessage(hwnd, ipc::AM_CONNECT_REQ, 0, 1003001));
  KDP_ROLE_CHECK(
      platform::PumpUntil([&] { return kdp.statuses.size() == 2; }, platform::Now() + platform::seconds(10)));
  // Two statuses are awaited but only the second is compared: 1 and 0, as in the transcript's
  // "AM_CONNECTION_STATUS 1 0".
  KDP_ROLE_CHECK(kdp.statuses[1] == std::make_pair(intptr_t(1), intptr_t(0)));
  KDP_ROLE_CHECK(Send(hwnd, ipc::AM_SEND_REQUEST, 2));
  KDP_ROLE_CHECK(Send(hwnd, platform::WM_CLOSE));  // refused: our window is there
  // The stub refuses to close while this window exists, so it has to go before the second
  // WM_CLOSE.
  platform::DestroyWindow(kdp.window);
  KDP_ROLE_CHECK(Send(hwnd, platform::WM_CLOSE));
  KDP_ROLE_CHECK(ExitCodeOf(zelm) == 0);
  return 0;
}

// Kolvin stub: takes the counts, answers the version, joins on the link
// start, ends on WM_DESTROY as the workstation sends it.
KDP_CHILD_ROLE(KolvinStubHandshake) {
  KDP_ROLE_CHECK(chdir(Env("STAGED_FOLDER").c_str()) == 0);
  platform::ProcessChannel::Instance().Start();
  platform::SharedMemory version = platform::SharedMemory::Create(ipc::kKolvinVersionMappingName, 16);
  KDP_ROLE_CHECK(version && version.Map());
  // The stub overwrites the first word with its version. The other three are the counts it reads,
  // which end up in the transcript as "5 6 7".
  const uint32_t block[4] = {0, 5, 6, 7};
  std::memcpy(version.Data(), block, sizeof block);
  platform::Process kolvin = Start("Sub Systems/Kolvin");
  KDP_ROLE_CHECK(kolvin.Valid());
  const platform::Hwnd hwnd = WaitForWindow(ipc::kKolvinClass, ipc::kKolvinTitle, kolvin);
  KDP_ROLE_CHECK(hwnd != 0);
  KDP_ROLE_CHECK(Send(hwnd, ipc::AM_KOLVINVERCHK));
  KDP_ROLE_CHECK(static_cast<int32_t>(protocol::LoadLe32(version.Data())) == std::atoi(Env("WANT_VERSION").c_str()));
  KDP_ROLE_CHECK(Send(hwnd, ipc::AM_START_LINK));
  // Sent without a WM_CLOSE before it, so the transcript goes from the link start directly to
  // WM_DESTROY.
  KDP_ROLE_CHECK(Send(hwnd, platform::WM_DESTROY));
  KDP_ROLE_CHECK(ExitCodeOf(kolvin) == 0);
  return 0;
}

// Gaqd stub: refuses a start without the word, makes the gateway's window,
// ends on WM_CLOSE, and on the workstation's end of its process.
KDP_CHILD_ROLE(GaqdStubLife) {
  KDP_ROLE_CHECK(chdir(Env("STAGED_FOLDER").c_str()) == 0);
  platform::ProcessChannel::Instance().Start();
  // Without an argument the stub exits with 1 and records the empty word as refused "".
  platform::Process refused = Start("Gaqd");
  KDP_ROLE_CHECK(ExitCodeOf(refused) == 1);
  platform::Process gaqd = Start("Gaqd", {"GQW"});
  platform::Hwnd hwnd = WaitForWindow(stubpeers::kGaqdClass, stubpeers::kGaqdTitle, gaqd);
  KDP_ROLE_CHECK(hwnd != 0);
  KDP_ROLE_CHECK(Send(hwnd, platform::WM_CLOSE));
  KDP_ROLE_CHECK(ExitCodeOf(gaqd) == 0);
  platform::Process again = Start("Gaqd", {"GQW"});
  KDP_ROLE_CHECK(WaitForWindow(stubpeers::kGaqdClass, stubpeers::kGaqdTitle, again) != 0);
  // Ending the process this way gives exit code 1 and the transcript line "Gaqd terminated", where
  // the close above gave 0 and the window's own messages.
  KDP_ROLE_CHECK(again.End(platform::EndMode::kAsk));
  KDP_ROLE_CHECK(ExitCodeOf(again) == 1);
  return 0;
}

// One staged installation with stubs for all three companions and no kdp, since the child role
// plays the workstation. The folder is deleted with this object, so the transcript must be read
// while it lives.
struct StubRun {
  stagertest::TempFolder folder;
  teststager::StagedInstallation staged;

  explicit StubRun(teststager::StageOptions o = {}) {
    teststager::StageOptions base = stagertest::SmallInstallation(folder.Path());
    base.kdp = teststager::Companion::kMissing;
    base.zelm = base.kolvin = base.gaqd = teststager::Companion::kStub;
    // Only the stub settings of `o` are used, and their zelmConnect is replaced by "up"; the rest
    // comes from SmallInstallation.
    base.stub = o.stub;
    base.stub.zelmConnect = "up";
    staged = teststager::StageInstallation(base);
  }
  // Runs the role in a child process under a fresh namespace, so that runs do not find each
  // other's windows and shared blocks. Returns -1 when the child is not done after 60 seconds; it
  // is killed as `child` goes out of scope.
  int Run(const std::string& role, std::vector<std::pair<std::string, std::string>> env) {
    env.push_back({"KDP_NAMESPACE", testsupport::UniqueNamespace()});
    env.push_back({"STAGED_FOLDER", folder.Path().string()});
    env.push_back({"KDP_DISPLAY", "headless"});
    ChildProcess child = ChildProcess::Start(role, env);
    return child.Wait(std::chrono::seconds(60)).value_or(-1);
  }
  std::string Transcript() const { return stagertest::ReadFile(staged.transcript); }
};

TEST(StubCompanions, ZelmAnswersItsVersionAndRecordsTheWorkstationsMessages) {
  struct Case {
    const char* environmentVersion;  // overrides the staged setting when set
    int32_t stagedVersion;
    const char* want;
  } cases[] = {{nullptr, 16, "16"}, {"15", 16, "15"}};
  for (const Case& c : cases) {
    teststager::StageOptions o;
    o.stub.zelmVersion = c.stagedVersion;
    StubRun run(o);
    ASSERT_TRUE(run.staged.ok()) << run.staged.error;
    std::vector<std::pair<std::string, std::string>> env = {{"WANT_VERSION", c.want}};
    if (c.environmentVersion) env.push_back({stubpeers::kZelmVersionVariable, c.environmentVersion});
    ASSERT_EQ(run.Run("ZelmStubHandshake", env), 0) << c.want;
    // Compares the whole transcript, so a missing, extra or reordered message fails too.
    EXPECT_EQ(run.Transcript(), std::string("Zelm start\nZelm window\nZelm AM_ZELMVERCHK ") + c.want +
                                    "\nZelm AM_CONNECT_REQ 1003001\nZelm AM_CONNECTION_STATUS 1 0\n"
                                    "Zelm AM_SEND_REQUEST 2 1132\nZelm WM_CLOSE refused\nZelm WM_CLOSE\n"
                                    "Zelm WM_DESTROY\nZelm end\n");
  }
}

TEST(StubCompanions, KolvinTakesTheCountsAndAnswersItsVersion) {
  // Both versions are staged explicitly, so the answer must follow the setting and cannot be a
  // fixed number.
  for (int32_t version : {11, 10}) {
    teststager::StageOptions o;
    o.stub.kolvinVersion = version;
    StubRun run(o);
    ASSERT_TRUE(run.staged.ok()) << run.staged.error;
    ASSERT_EQ(run.Run("KolvinStubHandshake", {{"WANT_VERSION", std::to_string(version)}}), 0) << version;
    EXPECT_EQ(run.Transcript(), "Kolvin start\nKolvin window\nKolvin AM_KOLVINVERCHK " + std::to_string(version) +
                                    " 5 6 7\nKolvin AM_START_LINK\nKolvin WM_DESTROY\nKolvin end\n");
  }
}

TEST(StubCompanions, GaqdNeedsTheStartWordAndRecordsHowItEnded) {
  // The window the workstation's clean-up looks for is the real gateway's.
  EXPECT_STREQ(stubpeers::kGaqdClass, kGaqdMainWindowClass);
  // Compares only the 11 characters before the version number, which may change freely.
  EXPECT_EQ(std::string_view(stubpeers::kGaqdTitle).substr(0, 11), "RORADE Ver ");
  StubRun run;
  ASSERT_TRUE(run.staged.ok()) << run.staged.error;
  ASSERT_EQ(run.Run("GaqdStubLife", {}), 0);
  // All three starts of the role append to one transcript: the refused one, the one closed by
  // message and the one ended as a process.
  EXPECT_EQ(run.Transcript(),
            "Gaqd refused \"\"\nGaqd start GQW\nGaqd window\nGaqd WM_CLOSE\nGaqd WM_DESTROY\nGaqd end\n"
            "Gaqd start GQW\nGaqd window\nGaqd terminated\n");
}

TEST(StubCompanions, SettingsComeFromTheEnvironmentBeforeTheStagedFile) {
  stagertest::TempFolder folder;
  // TempFolder only picks a path and clears it, so the folder has to be made before the file can
  // be written.
  fs::create_directories(folder.Path());
  std::ofstream(folder.Path() / stubpeers::kStubSettingsFile)
      << "[Stub]\nTranscript=/tmp/t.txt\nZelmVersion=17\nKolvinVersion=x\nZelmConnect=down\n";
  // Values inherited from the shell would hide those of the file, so the three settings expected
  // from it are unset first.
  unsetenv(stubpeers::kZelmVersionVariable);
  unsetenv(stubpeers::kKolvinVersionVariable);
  unsetenv(stubpeers::kZelmConnectVariable);
  setenv(stubpeers::kTranscriptVariable, "/tmp/other.txt", 1);
  const stubpeers::StubSettings s = stubpeers::ReadStubSettings(folder.Path().string());
  // Unset before the checks, so that later tests in this process, and the children they start, do
  // not inherit it.
  unsetenv(stubpeers::kTranscriptVariable);
  EXPECT_EQ(s.transcript, "/tmp/other.txt");
  EXPECT_EQ(s.zelmVersion, 17);
  EXPECT_EQ(s.kolvinVersion, 11);  // not a number: the real one's answer
  EXPECT_EQ(s.zelmConnect, "down");
}

}  // namespace

// kdp as a real process in a staged installation with stub companions: the
// start order, a missing companion, a wrong version, a second instance, the
// shut-down, and the main window on screen.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ipc/window_names.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_channel.h"
#include "platform/window/inspect.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/stager/stager.h"
#include "testing/support/child_process.h"
#include "testing/support/test_waits.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file not written yet reads as empty text, which lets the waits below poll a log before the
// program has created it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls (real time, bounded) until `done` holds.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = 20s) {
  // The limit is adjusted by ScaledTestWait. The condition is tested before the clock, so it is
  // tried at least once, and a condition that already holds returns without a sleep.
  const auto end = std::chrono::steady_clock::now() + testsupport::ScaledTestWait(limit);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// One staged installation with its namespace and the kdp processes started in it. A test usually
// calls Start, waits for the start-up line in the log, closes the main window and then calls Wait
// for the exit code. The destructor ends whatever a failed test left running and removes the
// folder. The unique namespace keeps runs side by side from seeing each other's windows and
// objects.
class KdpRun {
 public:
  explicit KdpRun(teststager::StageOptions options = {}, std::string ns = testsupport::UniqueNamespace())
      : namespace_(std::move(ns)) {
    folder_ = fs::temp_directory_path() / ("kdp_run_" + namespace_);
    options.folder = folder_;
    options.replace = true;
    options.equities = 12;
    // A companion asked for as real is replaced by its stub, while other choices such as kMissing
    // are kept. The default options therefore give three stubs.
    options.zelm = options.zelm == teststager::Companion::kReal ? teststager::Companion::kStub : options.zelm;
    options.kolvin = options.kolvin == teststager::Companion::kReal ? teststager::Companion::kStub : options.kolvin;
    options.gaqd = options.gaqd == teststager::Companion::kReal ? teststager::Companion::kStub : options.gaqd;
    staged_ = teststager::StageInstallation(options);
    std::error_code ignored;
    fs::create_directories(folder_ / "inspect", ignored);
  }
  ~KdpRun() {
    for (pid_t pid : pids_) {
      int status = 0;
      // A result of 0 means the child still runs. For a child that Wait has already collected the
      // call fails instead, so no signal goes to a process number that may by now belong to
      // another program.
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        // This wait may block, since SIGKILL cannot be ignored; it collects the child so that no
        // zombie stays behind.
        waitpid(pid, &status, 0);
      }
    }
    EndCompanions();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // Companions outlive a workstation that crashed or was killed, and would
  // hold the test's output open: whatever of this namespace still runs ends.
  void EndCompanions() const {
    const char* before = getenv("KDP_NAMESPACE");
    // The value is copied before setenv, which may invalidate the pointer getenv returned. At the
    // end the variable gets its old value back, or is unset if it had none.
    const std::string saved = before ? before : "";
    setenv("KDP_NAMESPACE", namespace_.c_str(), 1);
    for (const char* companion : {"Zelm", "Kolvin", "Gaqd"})
      for (const platform::ProcessEntry& p : platform::FindProcessesByImageName(companion))
        platform::EndProcess(p.pid, platform::EndMode::kKill);
    if (before) setenv("KDP_NAMESPACE", saved.c_str(), 1); else unsetenv("KDP_NAMESPACE");
  }
  const teststager::StagedInstallation& Staged() const { return staged_; }
  const fs::path& Folder() const { return folder_; }

  // Starts the staged kdp with the site file; `tag` names its stderr and box log.
  pid_t Start(const std::string& tag = "kdp", std::vector<std::pair<std::string, std::string>> extra = {}) {
    // The child sets these in list order and overwrites, so a later entry wins. That is how
    // `extra`, added last, can turn the headless display into the offscreen one.
    std::vector<std::pair<std::string, std::string>> env = staged_.environment;
    env.push_back({"KDP_NAMESPACE", namespace_});
    env.push_back({"KDP_DISPLAY", "headless"});
    env.push_back({"KDP_MSGBOX_LOG", (folder_ / (tag + ".boxes")).string()});
    env.push_back({"KDP_INSPECT", (folder_ / "inspect").string()});
    env.push_back({"KDP_WAIT_COMPANION_WINDOW_MS", "10000"});
    for (auto& e : extra) env.push_back(e);
    const std::string err = (folder_ / (tag + ".stderr")).string();
    const std::string program = (folder_ / "kdp").string();
    const pid_t pid = fork();
    if (pid == 0) {
      // The exit codes tell which step failed before kdp ran: 120 the folder, 121 the stderr file,
      // 122 the program itself. _exit leaves without running the exit handlers or flushing the
      // stream buffers copied from the test process.
      if (chdir(folder_.c_str()) != 0) _exit(120);
      for (auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      unsetenv("KDP_TEST_CHILD");
      if (!freopen(err.c_str(), "w", stderr)) _exit(121);
      execl(program.c_str(), program.c_str(), "./Narv.ini", static_cast<char*>(nullptr));
      _exit(122);
    }
    pids_.push_back(pid);
    return pid;
  }
  // Gives the exit code, or 128 plus the signal number: 137 for a SIGKILL, which is 9. The result
  // is empty if the process has not ended within the limit. A process can be collected once only,
  // so a second call for the same one waits out the limit and returns empty.
  std::optional<int> Wait(pid_t pid, std::chrono::milliseconds limit = 30s) {
    std::optional<int> code;
    WaitFor(
        [&] {
          int status = 0;
          if (waitpid(pid, &status, WNOHANG) != pid) return false;
          code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        limit);
    return code;
  }
  std::string Log(const std::string& tag = "kdp") const { return ReadFile(folder_ / (tag + ".stderr")); }
  std::string Boxes(const std::string& tag = "kdp") const { return ReadFile(folder_ / (tag + ".boxes")); }
  std::string Transcript() const { return ReadFile(staged_.transcript); }
  bool WaitForLog(const std::string& text, const std::string& tag = "kdp") {
    return WaitFor([&] { return Log(tag).find(text) != std::string::npos; });
  }
  // The program's windows as its inspection dump tells them.
  std::vector<platform::InspectRecord> Inspect(pid_t pid) {
    const std::string path = platform::InspectDumpPath((folder_ / "inspect").string(), "kdp", pid);
    std::error_code ignored;
    // The old dump is removed before a new one is requested, so the file's presence below means
    // that the new request was answered. If none comes in time, an empty text is parsed.
    fs::remove(path, ignored);
    platform::RequestInspection(pid);
    WaitFor([&] { return fs::exists(path); }, 10s);
    return platform::ParseInspectDump(ReadFile(path));
  }
  // The workstation's main window, reached from this process through the namespace's channel.
  platform::Hwnd MainWindow() {
    // The namespace is set before the channel starts and the window is looked up. It stays set
    // afterwards, unlike in EndCompanions.
    setenv("KDP_NAMESPACE", namespace_.c_str(), 1);
    platform::ProcessChannel::Instance().Start();
    platform::Hwnd main = 0;
    WaitFor([&] { return (main = platform::FindWindow(ipc::kWorkstationClass, "")) != 0; }, 10s);
    return main;
  }
  bool CloseMainWindow() {
    const platform::Hwnd main = MainWindow();
    // The close is posted, not sent, so true does not mean that the workstation has ended; that is
    // what Wait is for. No main window within the limit gives false.
    return main != 0 && platform::PostMessage(main, platform::WM_CLOSE, 0, 0);
  }

 private:
  std::string namespace_;
  fs::path folder_;
  teststager::StagedInstallation staged_;
  std::vector<pid_t> pids_;
};

// The named objects (mappings and semaphores) of a namespace in /dev/shm.
std::vector<std::string> NamedObjects(const std::string& ns) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
    const std::string name = entry.path().filename().string();
    // rfind at position 0 tests for a beginning. The dot after the namespace keeps out a longer
    // namespace that starts with the same letters.
    if (name.rfind("kdp." + ns + ".shm.", 0) == 0 || name.rfind("kdp." + ns + ".sem.", 0) == 0)
      names.push_back(name);
  }
  return names;
}

// The first top-level window with exactly this text decides. False means hidden or not there at
// all, so a caller that needs the difference must look at the records itself.
bool VisibleWindow(const std::vector<platform::InspectRecord>& dump, const std::string& text) {
  for (const platform::InspectRecord& r : dump)
    if (r.kind == "window" && r.depth == 0 && r.Field("text") == text) return r.Field("visible") == "1";
  return false;
}

// The visible top-level window that holds a control with this id (the
// profiles strip has no caption).
bool VisibleWindowWithControl(const std::vector<platform::InspectRecord>& dump, int id) {
  // Depends on the order of the dump, where a top-level window is followed by the windows inside
  // it: the flag holds the visibility of the last record at depth 0. The control's own visibility
  // is not looked at.
  bool topVisible = false;
  for (const platform::InspectRecord& r : dump) {
    if (r.kind != "window") continue;
    if (r.depth == 0) topVisible = r.Field("visible") == "1";
    else if (topVisible && r.Field("id") == std::to_string(id)) return true;
  }
  return false;
}

// Positions in the log stand for order in time: a text found at a smaller offset was written
// earlier. The expected order is main window, Zelm, Kolvin, Gaqd, and Zelm's version answer before
// Kolvin's.
TEST(KdpProcess, StartsCompanionsInOrderShowsTheLogOnBoxAndShutsDownInOrder) {
  KdpRun run;
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const pid_t kdp = run.Start();
  ASSERT_TRUE(run.WaitForLog("start-up complete")) << run.Log();
  const std::string log = run.Log();
  const size_t zelm = log.find("started Sub Systems/Zelm");
  const size_t kolvin = log.find("started Sub Systems/Kolvin");
  const size_t gaqd = log.find("started Gaqd");
  const size_t versions = log.find("kolvinverchk_msgmapfile: version 11");
  ASSERT_NE(versions, std::string::npos) << log;
  EXPECT_LT(log.find("main window created"), zelm);
  EXPECT_LT(zelm, kolvin);
  EXPECT_LT(kolvin, gaqd);
  EXPECT_LT(log.find("zelmverchk_msgmapfile: version 16"), versions);
  // The gateway got its start word; both handshakes were answered.
  const std::string transcript = run.Transcript();
  EXPECT_NE(transcript.find("Gaqd start GQW"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Zelm AM_ZELMVERCHK 16"), std::string::npos);
  EXPECT_NE(transcript.find("Kolvin AM_KOLVINVERCHK 11"), std::string::npos);

  const auto dump = run.Inspect(kdp);
  EXPECT_TRUE(VisibleWindow(dump, "NARV - Version 68.00"));
  EXPECT_TRUE(VisibleWindow(dump, "System Access"));
  EXPECT_FALSE(VisibleWindow(dump, "Touchline -- KDP"));  // made hidden

  // No log-on accepted: the close asks nothing and ends everything.
  ASSERT_TRUE(run.CloseMainWindow());
  EXPECT_EQ(run.Wait(kdp), 0) << run.Log();
  EXPECT_EQ(run.Boxes().find("Are you sure you want to logoff?"), std::string::npos);
  // Read again after the process has ended, so the shut-down lines are all in it.
  const std::string end = run.Log();
  EXPECT_LT(end.find("shut-down: superseded masters"), end.find("shut-down: gateway ended"));
  EXPECT_LT(end.find("shut-down: companions told to close"), end.find("shut-down: worker threads stopped"));
  EXPECT_LT(end.find("shut-down: worker threads stopped"), end.find("shut-down: NarvMutex released"));
  // The companions close in their own time and may write their last line after the workstation has
  // gone, so the transcript is polled.
  EXPECT_TRUE(WaitFor([&] {
    const std::string t = run.Transcript();
    return t.find("Zelm WM_DESTROY") != std::string::npos && t.find("Kolvin WM_DESTROY") != std::string::npos;
  })) << run.Transcript();
}

TEST(KdpProcess, ACompanionsEndIsReapedAndLoggedAndACleanEndLeavesNoNamedObjects) {
  const std::string ns = testsupport::UniqueNamespace();
  KdpRun run({}, ns);
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const pid_t kdp = run.Start();
  ASSERT_TRUE(run.WaitForLog("start-up complete")) << run.Log();
  // Taken while everything runs: the mapping has to be seen here for the empty list at the end to
  // mean that it was removed.
  const std::vector<std::string> during = NamedObjects(ns);
  EXPECT_NE(std::find(during.begin(), during.end(), "kdp." + ns + ".shm.kdpreq_msgmapfile"), during.end());

  // The broadcast receiver dies: the workstation reaps it and says how it ended.
  const size_t started = run.Log().find("started Sub Systems/Kolvin (process ");
  ASSERT_NE(started, std::string::npos) << run.Log();
  // The companion is a child of kdp, not of the test, so its process number is read from the log
  // line. atoi stops at the closing bracket.
  const pid_t kolvin = std::atoi(run.Log().c_str() + started + std::strlen("started Sub Systems/Kolvin (process "));
  ASSERT_GT(kolvin, 0);
  ASSERT_EQ(kill(kolvin, SIGKILL), 0);
  const std::string ended = "companion Kolvin32 (process " + std::to_string(kolvin) + ") ended: signal 9 (SIGKILL)";
  ASSERT_TRUE(run.WaitForLog(ended)) << run.Log();
  // A dead process keeps its entry in /proc until its parent collects it, so a missing entry shows
  // that the workstation did so.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(kolvin))) << "left a zombie";
  // ... starts it again at once and tells the trader.
  ASSERT_TRUE(run.WaitForLog("broadcast receiver restarted")) << run.Log();
  EXPECT_TRUE(WaitFor([&] { return run.Boxes().find("Broadcast Handler Stopped Unexpectedly") != std::string::npos; }))
      << run.Boxes();
  EXPECT_NE(run.Log().find("the broadcast receiver died during the session: starting it again"), std::string::npos);

  ASSERT_TRUE(run.CloseMainWindow());
  EXPECT_EQ(run.Wait(kdp), 0) << run.Log();
  const std::string log = run.Log();
  EXPECT_NE(log.find("companion Zelm32 (process "), std::string::npos) << log;
  EXPECT_NE(log.find("companion GAQ (process "), std::string::npos) << log;
  // The line must be there, but not with a count of 0, so at least one object was removed.
  EXPECT_EQ(log.find("named objects removed: 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("named objects removed: "), std::string::npos) << log;
  run.EndCompanions();
  EXPECT_EQ(NamedObjects(ns), std::vector<std::string>{});
}

// A workstation killed outright leaves its companions and named objects; the
// next one in the same folder ends the first, removes the second and starts
// afresh.
TEST(KdpProcess, AFreshWorkstationAfterAKilledOneEndsItsCompanionsAndItsObjects) {
  const std::string ns = testsupport::UniqueNamespace();
  KdpRun run({}, ns);
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const pid_t first = run.Start("first");
  ASSERT_TRUE(run.WaitForLog("start-up complete", "first")) << run.Log("first");
  std::vector<pid_t> companions;
  // The function sets the namespace before the processes are listed, and the list it returns lives
  // as long as the loop. Children are picked by their parent's number, which has to happen before
  // the kill, because orphans are given another parent.
  for (const platform::ProcessEntry& p : [&] {
         setenv("KDP_NAMESPACE", ns.c_str(), 1);
         return platform::EnumerateProcesses();
       }())
    if (p.parentPid == first) companions.push_back(p.pid);
  // Zelm, Kolvin and Gaqd.
  ASSERT_EQ(companions.size(), 3u);
  ASSERT_EQ(kill(first, SIGKILL), 0);
  ASSERT_TRUE(run.Wait(first).has_value());
  const size_t left = NamedObjects(ns).size();
  // Without leftovers from the first run, the clean-up by the second would prove nothing.
  ASSERT_GT(left, 0u);

  const pid_t second = run.Start("second");
  ASSERT_TRUE(run.WaitForLog("start-up complete", "second")) << run.Log("second");
  const std::string log = run.Log("second");
  // Asked through their windows (and by signal when still there), they have
  // ended before anything of the new run starts.
  for (pid_t pid : companions) EXPECT_FALSE(platform::IsProcessAlive(pid)) << pid << "\n" << log;
  // The earlier run's remains are dealt with before the new run starts its first companion, as the
  // two positions in the log show.
  EXPECT_NE(log.find("left by an earlier run"), std::string::npos) << log;
  EXPECT_LT(log.find("left by an earlier run"), log.find("started Sub Systems/Zelm"));
  ASSERT_TRUE(run.CloseMainWindow());
  EXPECT_EQ(run.Wait(second), 0) << run.Log("second");
  run.EndCompanions();
  EXPECT_EQ(NamedObjects(ns), std::vector<std::string>{});
}

// Kolvin is the second of three companions, so the start stops in the middle: Zelm is up and has
// to be ended, and Gaqd must not be started.
TEST(KdpProcess, AMissingCompanionStopsTheStartAndEndsTheOnesStarted) {
  teststager::StageOptions options;
  options.kolvin = teststager::Companion::kMissing;
  KdpRun run(options);
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const pid_t kdp = run.Start();
  // A start that is given up also ends with code 0; the message box and the log tell it from a
  // normal end.
  EXPECT_EQ(run.Wait(kdp), 0);
  EXPECT_NE(run.Boxes().find("Kolvin32 -- File Not Found"), std::string::npos) << run.Boxes();
  // Zelm, already running, does not outlive the failed start.
  EXPECT_NE(run.Log().find("ending Zelm32: the start stopped"), std::string::npos) << run.Log();
  EXPECT_EQ(run.Log().find("started Gaqd"), std::string::npos);
}

// The stubs are accepted at 16 for Zelm and 11 for Kolvin. Each case puts one of them off by one,
// 15 or 12, and leaves the other right, so the box must name the wrong one. The doubled backslash
// matches a line break that the box log writes as a backslash and an n.
TEST(KdpProcess, AWrongCompanionVersionShowsTheMismatchAndEnds) {
  struct Case {
    int32_t zelm, kolvin;
    const char* text;
  };
  for (const Case& c : {Case{15, 11, "Zelm32 Version Mismatch.\\nPlease DownLoad New Version."},
                        Case{16, 12, "Kolvin Version Mismatch.\\nPlease DownLoad New Version."}}) {
    teststager::StageOptions options;
    options.stub.zelmVersion = c.zelm;
    options.stub.kolvinVersion = c.kolvin;
    KdpRun run(options);
    ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
    const pid_t kdp = run.Start();
    EXPECT_EQ(run.Wait(kdp), 0);
    EXPECT_NE(run.Boxes().find(c.text), std::string::npos) << run.Boxes();
    EXPECT_EQ(run.Log().find("start-up complete"), std::string::npos);
    // Zelm is told to close in both cases, also when Kolvin is the one with the wrong version.
    EXPECT_TRUE(WaitFor([&] { return run.Transcript().find("Zelm WM_DESTROY") != std::string::npos; }))
        << run.Transcript();
  }
}

// Both runs share the folder and the namespace; the tags keep their logs and boxes apart. The
// second must leave with code 0, no box and no main window.
TEST(KdpProcess, ASecondInstanceEndsSilently) {
  KdpRun run;
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const pid_t first = run.Start("first");
  ASSERT_TRUE(run.WaitForLog("start-up complete", "first")) << run.Log("first");
  const pid_t second = run.Start("second");
  EXPECT_EQ(run.Wait(second), 0);
  EXPECT_EQ(run.Boxes("second"), "");
  EXPECT_EQ(run.Log("second").find("main window created"), std::string::npos);
  ASSERT_TRUE(run.CloseMainWindow());
  // The first instance was not disturbed and still closes normally.
  EXPECT_EQ(run.Wait(first), 0);
}

TEST(KdpProcess, BeforeTheSessionOnlyTheAllowedCommandsRun) {
  KdpRun run;
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const pid_t kdp = run.Start();
  ASSERT_TRUE(run.WaitForLog("start-up complete")) << run.Log();
  const platform::Hwnd main = run.MainWindow();
  ASSERT_NE(main, 0u);
  // Order entry is posted first. Messages posted from one thread to one window arrive in order, so
  // once the profiles window shows, the order entry command has been handled as well, and its
  // missing window means it was refused.
  platform::PostMessage(main, platform::WM_COMMAND, 1406, 0);  // order entry: not yet
  platform::PostMessage(main, platform::WM_COMMAND, 1427, 0);  // profiles: allowed
  // Both start at the opposite of what is expected, so the test cannot pass without a dump that
  // was really read.
  bool profiles = false, orderEntry = true;
  EXPECT_TRUE(WaitFor([&] {
    const auto dump = run.Inspect(kdp);
    profiles = VisibleWindowWithControl(dump, 1921);  // "C&lients"
    orderEntry = VisibleWindow(dump, "Order Entry");
    return profiles;
  }, 15s));
  EXPECT_FALSE(orderEntry);
  platform::PostMessage(main, platform::WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Wait(kdp), 0);
}

TEST(KdpProcess, WindowPositionsAreRestoredAtStartAndSavedAtTheEnd) {
  KdpRun run;
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const fs::path positions = run.Folder() / "PROFILE" / "WndPos.ini";
  fs::create_directories(positions.parent_path());
  // Has to be written before Start, because the positions are read while the program starts.
  std::ofstream(positions) << "[SCRIPSTATS]\nWNDPOSITION=100,120,300,200\n";
  const pid_t kdp = run.Start();
  ASSERT_TRUE(run.WaitForLog("start-up complete")) << run.Log();
  std::string rect;
  for (const platform::InspectRecord& r : run.Inspect(kdp))
    if (r.kind == "window" && r.depth == 0 && r.Field("text") == "Scrip Statistics") rect = r.Field("rect");
  // The file holds left, top, width and height, the dump left, top, right and bottom: 100 + 300 =
  // 400 and 120 + 200 = 320.
  EXPECT_EQ(rect, "100,120,400,320");
  ASSERT_TRUE(run.CloseMainWindow());
  EXPECT_EQ(run.Wait(kdp), 0);
  const std::string saved = ReadFile(positions);
  // Saved again as width and height, not as the edges the dump shows, so an unmoved window keeps
  // its entry from run to run.
  EXPECT_NE(saved.find("[SCRIPSTATS]\nWNDPOSITION=100,120,300,200"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[TouchLine]"), std::string::npos) << saved;  // a window with no entry before (the market watch's key)
}

TEST(KdpProcess, TheMainWindowWithItsToolbarOnTheOffscreenDisplay) {
  KdpRun run;
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const fs::path shots = run.Folder() / "shots";
  // These entries come after the standard ones and replace the headless display, so that there is
  // something to take a picture of.
  const pid_t kdp = run.Start("kdp", {{"KDP_DISPLAY", "offscreen"}, {"QT_QPA_PLATFORM", "offscreen"},
                                      {"KDP_SCREENSHOT_DIR", shots.string()}});
  ASSERT_TRUE(run.WaitForLog("start-up complete")) << run.Log();
  const auto dump = run.Inspect(kdp);
  bool toolbar = false;
  for (const platform::InspectRecord& r : dump)
    if (r.kind == "window" && r.Field("class") == "ToolbarWindow32" && r.Field("visible") == "1") toolbar = true;
  EXPECT_TRUE(toolbar);
  fs::path picture;
  EXPECT_TRUE(WaitFor([&] {
    // Listing a folder that does not exist would throw, and the first polls may come before the
    // program has made it.
    if (!fs::exists(shots)) return false;
    // The picture is named after the window's caption, with the spaces of "NARV - Version 68.00"
    // turned into underscores.
    for (const auto& f : fs::directory_iterator(shots))
      if (f.path().filename().string().find("NARV_-_Version_68.00") != std::string::npos) picture = f.path();
    return !picture.empty();
  }, 15s));
  ASSERT_FALSE(picture.empty());
  // A picture of a real window is more than an empty file.
  EXPECT_GT(fs::file_size(picture), 1000u);
  ASSERT_TRUE(run.CloseMainWindow());
  EXPECT_EQ(run.Wait(kdp), 0);
}

TEST(KdpProcess, SigtermEndsTheWorkstationThroughItsOwnShutDown) {
  KdpRun run;
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const pid_t kdp = run.Start();
  ASSERT_TRUE(run.WaitForLog("start-up complete")) << run.Log();
  kill(kdp, SIGTERM);
  // A process killed by the signal would give 128 + 15 = 143. Code 0, with the mutex line in the
  // log, shows that the signal led into the normal shut-down.
  EXPECT_EQ(run.Wait(kdp), 0) << run.Log();
  EXPECT_NE(run.Log().find("shut-down: NarvMutex released"), std::string::npos) << run.Log();
}

TEST(KdpProcess, AFatalSignalLeavesACrashReportInTheKdpLogFolder) {
  const std::string ns = testsupport::UniqueNamespace();
  KdpRun run({}, ns);
  ASSERT_TRUE(run.Staged().ok()) << run.Staged().error;
  const pid_t kdp = run.Start();
  ASSERT_TRUE(run.WaitForLog("start-up complete")) << run.Log();
  kill(kdp, SIGBUS);
  // SIGBUS is 7 on Linux, so this is 135: writing the report must not turn the crash into a normal
  // end.
  EXPECT_EQ(run.Wait(kdp), 128 + SIGBUS);
  // The companions outlive a crashed workstation.
  run.EndCompanions();
  std::vector<std::string> reports;
  for (const auto& entry : fs::directory_iterator(run.Folder() / "LogFiles" / "KDP"))
    if (entry.path().filename().string().rfind("kdp_crash_", 0) == 0) reports.push_back(ReadFile(entry.path()));
  // One crash leaves exactly one report. Only names that begin with kdp_crash_ count, so other
  // logs in the folder do not matter.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("signal 7 (SIGBUS)"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("backtrace:"), std::string::npos);
}

}  // namespace

/*
 * Checks how programs are found, started, listed, waited for and ended, using real child
 * processes. Each "program" in the scratch installation is a symlink to the running test binary,
 * and the KDP_TEST_CHILD variable names the role the child plays. A child answers in one of two
 * ways: ReportStart writes what it was given into report.txt, and StayRunning posts its pid to the
 * thread that started it. Tests that look at running children therefore link, start and collect
 * the ready messages before they list or end anything.
 */
#include "platform/kernel/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// StayRunning posts this id and AwaitReady filters on it, so both ends must use the same value.
constexpr uint32_t kProgramReady = 25110;

// A scratch installation: the test binary linked in under program names.
class ProcessTest : public ::testing::Test {
 protected:
  // The namespace goes into this process's own environment, and children inherit it unless their
  // options name another: ReportStart's "ns=" line is expected to show it.
  void SetUp() override {
    space_ = testsupport::UniqueNamespace();
    setenv("KDP_NAMESPACE", space_.c_str(), 1);
    root_ = fs::temp_directory_path() / ("kdp-process-" + space_);
    install_ = root_ / "install";
    fs::create_directories(install_ / "Sub Systems");
    self_ = fs::read_symlink("/proc/self/exe");
    // Children post to this thread as soon as they run: its queue is there first.
    ThreadQueue::Current();
  }
  // The channel is stopped while KDP_NAMESPACE is still set. The end wait is unset here as well,
  // since a test that stops at a failed ASSERT skips its own unsetenv.
  void TearDown() override {
    ProcessChannel::Instance().Stop();
    unsetenv("KDP_NAMESPACE");
    unsetenv("KDP_WAIT_END_PROCESS_MS");
    std::error_code ec;
    // With an error code the removal cannot throw out of TearDown for a file system error.
    // Symlinks are removed and not followed, so the test binary they point to stays.
    fs::remove_all(root_, ec);
  }
  // Creating a link that already exists throws, so a test links each path once. The path comes
  // back so that a test can compare it with what the child saw.
  fs::path Link(const fs::path& where) {
    fs::create_directories(where.parent_path());
    fs::create_symlink(self_, where);
    return where;
  }
  // Call this on the thread that will run AwaitReady: the thread id recorded here is where the
  // child posts its ready message.
  StartOptions Options(const std::string& role) const {
    StartOptions options;
    options.installFolder = install_;
    options.environment = {{"KDP_TEST_CHILD", role},
                           {"KDP_PARENT_TID", std::to_string(CurrentThreadId())},
                           {"KDP_REPORT_FILE", (root_ / "report.txt").string()}};
    return options;
  }
  // Read this only after the child has ended, because its output is complete once its stream has
  // closed. A missing file gives an empty string.
  std::string Report() const {
    std::ifstream in(root_ / "report.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits for `count` children to say they are ready (their pids).
  std::vector<pid_t> AwaitReady(int count) {
    std::vector<pid_t> ready;
    ThreadQueue& queue = ThreadQueue::Current();
    // One deadline covers all the children together, not 20 seconds for each.
    auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (static_cast<int>(ready.size()) < count && std::chrono::steady_clock::now() < deadline) {
      Message m;
      if (queue.Peek(m, {0, kProgramReady, kProgramReady}))
        ready.push_back(static_cast<pid_t>(m.wParam));
      else
        queue.Wait(deadline);
    }
    // Holds fewer than `count` pids when time ran out, so callers check the size before they go
    // on.
    return ready;
  }

  std::string space_;
  fs::path root_, install_, self_;
};

// Writes one argument per line, starting with the program path, then the folder and the namespace.
// The exit code is KDP_EXIT_CODE, or 0 without it.
KDP_CHILD_ROLE(ReportStart) {
  std::ifstream cmdline("/proc/self/cmdline");
  std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  std::ofstream out(std::getenv("KDP_REPORT_FILE"));
  // Each argument in /proc/self/cmdline ends with a NUL. Turned into newlines, an empty argument
  // shows up as a blank line instead of vanishing.
  for (char c : all) out << (c == '\0' ? '\n' : c);
  out << "cwd=" << fs::current_path().string() << "\n";
  // The null check is needed because streaming a null char pointer is undefined.
  out << "ns=" << (std::getenv("KDP_NAMESPACE") ? std::getenv("KDP_NAMESPACE") : "") << "\n";
  const char* code = std::getenv("KDP_EXIT_CODE");
  return code ? std::atoi(code) : 0;
}

// The child is expected in the parent's current folder, not in the installation, and its first
// argument must be the full path of the link.
TEST_F(ProcessTest, StartsExeNameWithArgumentsEnvironmentAndWorkingFolder) {
  fs::path program = Link(install_ / "Sub Systems" / "Zelm");
  StartOptions options = Options("ReportStart");
  options.environment.emplace_back("KDP_EXIT_CODE", "7");
  StartResult started = StartProgram("Zelm.exe", {"alpha", "two words", "", "*;|$HOME"}, options);
  ASSERT_TRUE(started.Started()) << started.detail;
  ASSERT_TRUE(started.process.Wait(seconds(20)));
  EXPECT_EQ(started.process.ExitCode(), 7);
  // No shell saw the arguments: each arrives as it was given.
  EXPECT_EQ(Report(), program.string() + "\nalpha\ntwo words\n\n*;|$HOME\n" + "cwd=" +
                          fs::current_path().string() + "\nns=" + space_ + "\n");
}

TEST_F(ProcessTest, InstallationFolderIsTheWorkingFolderByDefault) {
  fs::path program = Link(install_ / "Kolvin");
  fs::path before = fs::current_path();
  fs::current_path(install_);
  StartOptions options = Options("ReportStart");
  // Without an installation folder the lookup has to fall back on the current folder, which was
  // moved to the scratch installation just above.
  options.installFolder.clear();
  StartResult started = StartProgram("Kolvin.exe", {}, options);
  // Restored before the first ASSERT: a failure there returns at once and would leave the test
  // process inside a folder that TearDown deletes.
  fs::current_path(before);
  ASSERT_TRUE(started.Started()) << started.detail;
  ASSERT_TRUE(started.process.Wait(seconds(20)));
  EXPECT_EQ(started.process.ExitCode(), 0);
  EXPECT_EQ(Report().substr(0, Report().find('\n')), program.string());
}

TEST_F(ProcessTest, ProgramsAreFoundInTheInstallationAndSubSystemsOnly) {
  fs::path sub = install_ / "Sub Systems";
  Link(sub / "Zelm");
  Link(sub / "both");
  Link(install_ / "both");
  Link(install_ / "kdp");
  Link(sub / "KDP Launcher");
  Link(install_ / "deep" / "nested");
  Link(root_ / "onpath" / "pathonly");
  { std::ofstream(install_ / "notes.txt") << "text"; }
  {
    // The stream is a temporary, closed at the end of the statement. That matters because Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream(install_ / "garbage") << "\x01\x02\x03 not a program";
    fs::permissions(install_ / "garbage", fs::perms::owner_all);
  }
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The folder goes first in PATH, so a lookup that consulted PATH would surely find "pathonly"
  // and fail the cases below.
  setenv("PATH", ((root_ / "onpath").string() + ":" + path).c_str(), 1);

  // Paths that leave the installation are expected to be denied even when their target exists:
  // "Sub Systems\..\..\onpath\pathonly.exe" leads to root_/onpath/pathonly, which was linked
  // above. "..\install\kdp.exe" is denied too, although it ends up back inside.
  struct Case {
    std::string name;
    fs::path found;  // empty: not found
    int error;
  } cases[] = {
      {"Zelm.exe", sub / "Zelm", 0},
      {"ZELM.EXE", sub / "Zelm", 0},
      {"Zelm", sub / "Zelm", 0},
      {"kdp.exe", install_ / "kdp", 0},
      {"both.exe", install_ / "both", 0},  // the installation folder first
      {"Sub Systems\\both.exe", sub / "both", 0},
      {"sub systems\\zelm.exe", sub / "Zelm", 0},
      {".\\kdp.exe", install_ / "kdp", 0},
      {(install_ / "Sub Systems" / "Zelm.exe").string(), sub / "Zelm", 0},
      {"kdp launcher.exe", sub / "KDP Launcher", 0},
      {"pathonly.exe", {}, kStartFileNotFound},
      {"missing.exe", {}, kStartFileNotFound},
      {"", {}, kStartFileNotFound},
      {"Sub Systems\\", {}, kStartFileNotFound},
      {"Sub Systems\\missing.exe", {}, kStartFileNotFound},
      {"notes.txt", {}, kStartAccessDenied},
      {"deep\\nested.exe", {}, kStartAccessDenied},
      {"..\\install\\kdp.exe", {}, kStartAccessDenied},
      {"Sub Systems\\..\\..\\onpath\\pathonly.exe", {}, kStartAccessDenied},
      {"/bin/sh", {}, kStartAccessDenied},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a successful lookup must itself set the error to 0.
    int error = -1;
    auto found = FindProgram(c.name, install_, &error);
    EXPECT_EQ(found.value_or(fs::path()), c.found) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }

  StartResult onPath = StartProgram("pathonly.exe", {}, Options("ReportStart"));
  EXPECT_FALSE(onPath.Started());
  EXPECT_EQ(onPath.error, kStartFileNotFound);
  EXPECT_FALSE(onPath.process.Valid());
  // The file has execute permission, so unlike notes.txt it is not denied; it fails because its
  // content is no program.
  StartResult garbage = StartProgram("garbage.exe", {}, Options("ReportStart"));
  EXPECT_EQ(garbage.error, kStartBadFormat) << garbage.detail;
  setenv("PATH", path.c_str(), 1);
}

// Says it is ready, then stays until it is ended (or a while has passed).
KDP_CHILD_ROLE(StayRunning) {
  // Done before the ready message is posted. Otherwise the parent could send SIGTERM while it
  // still ends the child, and the kill would go untested.
  if (std::getenv("KDP_IGNORE_TERM")) signal(SIGTERM, SIG_IGN);
  // Started in another namespace, it moves into ours and binds its channel there.
  if (const char* join = std::getenv("KDP_JOIN_NAMESPACE")) {
    // The variable must change before Start, or the channel would be bound in the namespace the
    // child was started in.
    setenv("KDP_NAMESPACE", join, 1);
    if (!ProcessChannel::Instance().Start()) return 41;
  }
  ThreadId parent = static_cast<ThreadId>(std::strtoul(std::getenv("KDP_PARENT_TID"), nullptr, 10));
  if (!std::getenv("KDP_STAY_SILENT") && !PostThreadMessage(parent, kProgramReady, static_cast<WParam>(getpid()), 0))
    return 40;
  // 300 steps of 100 ms make about 30 seconds: longer than the parent's 20 second waits, yet short
  // enough that a child left by a failed test goes away by itself.
  for (int i = 0; i < 300; ++i) std::this_thread::sleep_for(milliseconds(100));
  return 0;
}

// Matches direct children of this process only. An empty image accepts any name; otherwise the
// comparison is case-sensitive.
bool Listed(const std::vector<ProcessEntry>& entries, pid_t pid, const std::string& image = "") {
  return std::any_of(entries.begin(), entries.end(), [&](const ProcessEntry& e) {
    return e.pid == pid && e.parentPid == getpid() && (image.empty() || e.imageName == image);
  });
}

TEST_F(ProcessTest, EnumeratesThisNamespaceByImageNameAndEndsById) {
  ASSERT_TRUE(ProcessChannel::Instance().Start());
  Link(install_ / "Sub Systems" / "KDPDotNet");
  Link(install_ / "Sub Systems" / "Stubborn");
  StartResult polite = StartProgram("KDPDotNet.exe", {}, Options("StayRunning"));
  StartOptions stubbornOptions = Options("StayRunning");
  stubbornOptions.environment.emplace_back("KDP_IGNORE_TERM", "1");
  StartResult stubborn = StartProgram("Stubborn.exe", {}, stubbornOptions);
  StartOptions elsewhereOptions = Options("StayRunning");
  elsewhereOptions.environment.emplace_back("KDP_NAMESPACE", space_ + "x");
  elsewhereOptions.environment.emplace_back("KDP_STAY_SILENT", "1");
  StartResult elsewhere = StartProgram("KDPDotNet.exe", {}, elsewhereOptions);
  StartOptions joinerOptions = Options("StayRunning");
  joinerOptions.environment.emplace_back("KDP_NAMESPACE", space_ + "x");
  joinerOptions.environment.emplace_back("KDP_JOIN_NAMESPACE", space_);
  StartResult joiner = StartProgram("Stubborn.exe", {}, joinerOptions);
  ASSERT_TRUE(polite.Started() && stubborn.Started() && elsewhere.Started() && joiner.Started());
  // Four children run but three report, since the one left in the other namespace was told to stay
  // silent.
  std::vector<pid_t> ready = AwaitReady(3);
  ASSERT_EQ(ready.size(), 3u);

  std::vector<ProcessEntry> all = EnumerateProcesses();
  EXPECT_TRUE(Listed(all, polite.process.Id(), "KDPDotNet"));
  EXPECT_TRUE(Listed(all, stubborn.process.Id(), "Stubborn"));
  EXPECT_FALSE(Listed(all, elsewhere.process.Id()));
  EXPECT_TRUE(Listed(all, joiner.process.Id(), "Stubborn"));  // by its channel
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const ProcessEntry& e) { return e.pid == getpid(); }));
  std::vector<ProcessEntry> named = FindProcessesByImageName("kdpdotnet.EXE");
  // Two children run under this image name, but the second belongs to the other namespace and must
  // not be counted.
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].pid, polite.process.Id());

  EXPECT_TRUE(EndProcess(polite.process.Id()));
  ASSERT_TRUE(polite.process.Wait(seconds(20)));
  // An end by signal is reported as 128 plus the signal number: SIGTERM is 15, so 143 here, and
  // SIGKILL is 9, so 137 below.
  EXPECT_EQ(polite.process.ExitCode(), 128 + SIGTERM);
  // One that ignores the request is killed after the end wait.
  // A second: short beside the default, long enough for the kill that follows
  // it to be seen on a busy (or sanitized) machine.
  setenv("KDP_WAIT_END_PROCESS_MS", "1000", 1);
  EXPECT_TRUE(EndProcess(stubborn.process.Id()));
  ASSERT_TRUE(stubborn.process.Wait(seconds(20)));
  EXPECT_EQ(stubborn.process.ExitCode(), 128 + SIGKILL);
  EXPECT_FALSE(Listed(EnumerateProcesses(), polite.process.Id()));
  EXPECT_TRUE(FindProcessesByImageName("KDPDotNet.exe").empty());

  EXPECT_FALSE(EndProcess(getpid()));
  // A kill is waited for as long as usual: a killed program takes its time to
  // go on a busy machine (or a sanitized one, unmapping its shadow memory).
  unsetenv("KDP_WAIT_END_PROCESS_MS");
  // These two still run. End must return with the exit code already known, as no Wait follows it.
  for (Process* other : {&elsewhere.process, &joiner.process}) {
    EXPECT_TRUE(other->End(EndMode::kKill));
    EXPECT_EQ(other->ExitCode(), 128 + SIGKILL);
  }
}

TEST_F(ProcessTest, WaitTimesOutWhileRunningAndAnOpenedProcessIsWatched) {
  ASSERT_TRUE(ProcessChannel::Instance().Start());
  Link(install_ / "Gaqd");
  StartResult started = StartProgram("Gaqd.exe", {"KDP"}, Options("StayRunning"));
  ASSERT_TRUE(started.Started());
  ASSERT_EQ(AwaitReady(1).size(), 1u);
  Process& gateway = started.process;
  EXPECT_FALSE(gateway.Wait(milliseconds(20)));
  EXPECT_TRUE(gateway.Running());
  EXPECT_FALSE(gateway.ExitCode());

  Process opened = Process::Open(gateway.Id());
  ASSERT_TRUE(opened.Valid());
  // A zero wait only asks whether the process has ended by now.
  EXPECT_FALSE(opened.Wait(Duration::zero()));
  EXPECT_TRUE(opened.End(EndMode::kAsk));
  EXPECT_TRUE(opened.Wait(seconds(20)));
  EXPECT_FALSE(opened.ExitCode());  // only the starter learns it
  // The opened handle was waited on first, so it had to notice the end without help from the
  // starter's Wait.
  ASSERT_TRUE(gateway.Wait(seconds(20)));
  EXPECT_EQ(gateway.ExitCode(), 128 + SIGTERM);
  EXPECT_FALSE(Process::Open(gateway.Id()).Valid());
}

TEST(ProcessAlive, AnEndedProcessIsNotAliveBeforeItsParentReapsIt) {
  EXPECT_TRUE(IsProcessAlive(getpid()));
  // kill() gives 0 and -1 special meanings, a process group and every process it may signal, so
  // neither may be taken for a pid.
  EXPECT_FALSE(IsProcessAlive(0));
  EXPECT_FALSE(IsProcessAlive(-1));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit leaves without running the exit handlers and test code the child copied from its parent.
  if (child == 0) _exit(3);
  // Not waited for yet: it stays in /proc as a zombie.
  bool zombie = false;
  // The child needs a moment to exit, so its state is polled for 10000 steps of 1 ms, about ten
  // seconds.
  for (int i = 0; i < 10000 && !zombie; ++i) {
    const std::optional<ProcessStatus> status = ReadProcessStatus(child);
    zombie = status && status->state == 'Z';
    if (!zombie) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(zombie);
  EXPECT_EQ(kill(child, 0), 0) << "a zombie still takes signal 0";
  EXPECT_FALSE(IsProcessAlive(child));
  int status = 0;
  // Reaping removes the zombie, and the answer must stay the same afterwards.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(IsProcessAlive(child));
}

}  // namespace
}  // namespace platform

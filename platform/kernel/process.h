// Programs of the suite starting, finding and ending each other.
//
// A program is started by name from the installation folder or its
// "Sub Systems" folder only, never from the PATH: "Zelm.exe" means the Linux
// executable "Zelm" there. The child gets an argument list (no shell ever
// parses it), this process's environment (so KDP_NAMESPACE, the display and
// the message-box script carry over) and its working folder.
//
// "Running programs of this namespace" are the processes of our user whose
// KDP_NAMESPACE (as they were started) names our namespace, or that have a
// cross-process channel bound in it; the companions a program started in an
// earlier run are found that way, and a test's processes never see another's.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/clock.h"

namespace platform {

// Why a start failed, in the numbering the programs' start-failure reports
// use (the Windows error codes the system's texts are keyed by).
inline constexpr int kStartFileNotFound = 2;
inline constexpr int kStartPathNotFound = 3;
inline constexpr int kStartAccessDenied = 5;   // not executable, or outside the installation
inline constexpr int kStartNotEnoughMemory = 8;
inline constexpr int kStartBadFormat = 11;     // not a program this system can run
inline constexpr int kStartOtherFailure = 31;  // anything else; `detail` says what

struct StartOptions {
  // Where programs are looked for; empty: the current working folder.
  std::filesystem::path installFolder;
  // Variables added to (or replacing in) the inherited environment.
  std::vector<std::pair<std::string, std::string>> environment;
};

// How EndProcess ends a process.
enum class EndMode {
  kAskThenKill,  // SIGTERM; SIGKILL when it is still there after the end wait
  kAsk,          // SIGTERM only, without waiting
  kKill,         // SIGKILL at once
};

struct StartResult;

// A process this one started or opened. Closing it (destroying the object)
// leaves the process running, as closing a process handle does.
class Process {
 public:
  Process() = default;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // A process of our user that is running now; an empty Process otherwise.
  static Process Open(pid_t pid);

  bool Valid() const { return pid_ > 0; }
  pid_t Id() const { return pid_; }
  // Waits until the process has ended or `timeout` has passed on the one
  // clock (none: no limit). True when it has ended.
  bool Wait(std::optional<Duration> timeout);
  bool Running() { return !Wait(Duration::zero()); }
  // Known once a child of this process has ended: its exit status, or 128
  // plus the signal that ended it. A process merely opened has none.
  std::optional<int> ExitCode() const { return exitCode_; }
  // The signal that ended a child of this process, when a signal did.
  std::optional<int> EndSignal() const { return endSignal_; }
  bool End(EndMode mode = EndMode::kAskThenKill);

 private:
  friend StartResult StartProgram(std::string_view, const std::vector<std::string>&, const StartOptions&);
  void Close();

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool child_ = false;
  bool ended_ = false;
  std::optional<int> exitCode_;
  std::optional<int> endSignal_;
};

struct StartResult {
  Process process;  // valid when the start succeeded
  int error = 0;    // 0, or one of kStart...
  std::string detail;  // what failed, for the report and the log
  bool Started() const { return error == 0 && process.Valid(); }
};

// Finds `name` ("Zelm.exe", "Gaqd", "Sub Systems\Zelm.exe", or a path inside
// the installation) as an executable in the installation folder or its
// "Sub Systems" folder, names compared without regard to case. Sets `error`.
std::optional<std::filesystem::path> FindProgram(std::string_view name,
                                                 const std::filesystem::path& installFolder,
                                                 int* error = nullptr);

// Starts `name` with `arguments` (argv[0] is the program's full path).
StartResult StartProgram(std::string_view name, const std::vector<std::string>& arguments = {},
                         const StartOptions& options = {});

struct ProcessEntry {
  pid_t pid = 0;
  pid_t parentPid = 0;
  std::string imageName;  // the program's file name, as it was started ("Zelm")
};

// A snapshot of the running programs of this namespace and user (this one too).
std::vector<ProcessEntry> EnumerateProcesses();
// Those whose image name is `imageName`, compared without regard to case and
// to a trailing ".exe" on either side.
std::vector<ProcessEntry> FindProcessesByImageName(std::string_view imageName);
bool ImageNameMatches(std::string_view imageName, std::string_view wanted);

// Ends the process `pid` of our user (never this process). With kAskThenKill
// it waits up to the end wait (KDP_WAIT_END_PROCESS_MS, 2 s) on the one clock
// for SIGTERM to work before it sends SIGKILL. True when the signal went out
// (kAsk) or the process has ended (the others).
bool EndProcess(pid_t pid, EndMode mode = EndMode::kAskThenKill);

// What /proc says of a process or thread id.
struct ProcessStatus {
  pid_t processId = 0;  // the thread group (a thread's process)
  pid_t parentPid = 0;
  uid_t uid = 0;        // real user
  char state = '?';     // 'Z' for a process that ended but was not yet reaped
};
std::optional<ProcessStatus> ReadProcessStatus(pid_t id);

// True while the process `pid` runs: one that has ended is not alive, whether
// its parent has reaped it yet or not (a zombie, state 'Z', answers signals of
// 0 but can never take a message again).
bool IsProcessAlive(pid_t pid);

// This process's id, asked of the kernel once and again in a fork child,
// not at every call.
pid_t CurrentProcessId();

}  // namespace platform

// Runs a role of this test binary inside a network namespace of its own
// (`unshare -rn`, unprivileged, with `lo` brought up), so that tests using
// ports and multicast groups never hear each other and never send beyond
// this machine. The role is a KDP_CHILD_ROLE of the same binary.
//
//   if (!NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
//   EXPECT_EQ(RunRoleInNetworkNamespace("FeedRole", {{"KDP_NAMESPACE", ns}}), 0);
//
// Header-only, so every test program may use it without linking more.
#pragma once

#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// Runs `script` with `sh -c` under `unshare -rn`; $0 is this test binary.
// The exit code, or -1 when it could not run or did not end within `limit`
// (it is killed then).
inline int RunInNetworkNamespace(const std::string& script, const char* role,
                                 const std::vector<std::pair<std::string, std::string>>& env = {},
                                 std::chrono::seconds limit = std::chrono::seconds(60)) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  self[length] = '\0';
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (role) setenv("KDP_TEST_CHILD", role, 1);
    for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
    execlp("unshare", "unshare", "-rn", "sh", "-c", script.c_str(), self, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline bool NetworkNamespacesAvailable() {
  static const bool available = RunInNetworkNamespace("ip link set lo up", nullptr) == 0;
  return available;
}

// The role `role` of this binary in a namespace of its own with `lo` up.
inline int RunRoleInNetworkNamespace(const std::string& role,
                                     const std::vector<std::pair<std::string, std::string>>& env = {},
                                     std::chrono::seconds limit = std::chrono::seconds(60)) {
  return RunInNetworkNamespace("ip link set lo up && exec \"$0\"", role.c_str(), env, limit);
}

}  // namespace testsupport

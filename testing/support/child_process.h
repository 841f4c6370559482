// Test programs that need a second process run themselves again: the child is
// the same binary started with KDP_TEST_CHILD naming a role registered with
// KDP_CHILD_ROLE. Its exit code is the role's return value.
//
//   KDP_CHILD_ROLE(OpenAndPost) { ... return 0; }
//   ChildProcess child = ChildProcess::Start("OpenAndPost", {{"KDP_NAMESPACE", ns}});
//   EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using ChildRole = int (*)();

struct ChildRoleRegistrar {
  ChildRoleRegistrar(const char* name, ChildRole role);
};

#define KDP_CHILD_ROLE(name)                                                          \
  static int name##ChildRole();                                                      \
  static ::testsupport::ChildRoleRegistrar name##ChildRoleRegistrar(#name, &name##ChildRole); \
  static int name##ChildRole()

class ChildProcess {
 public:
  // Starts this test binary as `role`, with the given variables added to (or
  // replacing in) the environment.
  static ChildProcess Start(const std::string& role,
                            const std::vector<std::pair<std::string, std::string>>& env = {});
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();  // kills a child still running; removes the named objects of its own namespaces

  pid_t Pid() const { return pid_; }
  // The exit code, 128 + signal when killed, or nullopt when still running after `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  void Kill(int signal);

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// A namespace name of its own for one test ("t<pid>_<counter>").
std::string UniqueNamespace();

// Runs the registered role named by KDP_TEST_CHILD; returns nullopt when unset.
std::optional<int> RunChildRoleIfAsked();

}  // namespace testsupport

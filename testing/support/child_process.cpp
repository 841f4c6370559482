/*
 * Starts the running test binary again as a child that plays a registered role, and collects its
 * exit code. Roles enter a map during static initialization; the child's main looks up the one
 * named in its environment. The parent polls for the end, then removes the shared objects the
 * child left.
 */
#include "testing/support/child_process.h"

#include "testing/support/named_objects.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

// A local static, because registrars in other files may run before this file's globals are
// initialized.
std::map<std::string, ChildRole>& Roles() {
  static std::map<std::string, ChildRole> roles;
  return roles;
}

}  // namespace

ChildRoleRegistrar::ChildRoleRegistrar(const char* name, ChildRole role) { Roles()[name] = role; }

std::optional<int> RunChildRoleIfAsked() {
  const char* role = std::getenv("KDP_TEST_CHILD");
  if (!role || !*role) return std::nullopt;
  auto it = Roles().find(role);
  if (it == Roles().end()) {
    std::fprintf(stderr, "no child role named %s\n", role);
    // 97 marks an unknown role, 98 a failed exec and 99 an unexpected wait status, so roles should
    // not return these.
    return 97;
  }
  return it->second();
}

ChildProcess ChildProcess::Start(const std::string& role,
                                 const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string var(*e);
    bool replaced = var.rfind("KDP_TEST_CHILD=", 0) == 0;
    // Matching up to the "=" keeps longer names: a key KDP_NAME leaves KDP_NAMESPACE alone.
    for (auto& [k, v] : env) replaced = replaced || var.rfind(k + "=", 0) == 0;
    if (!replaced) vars.push_back(var);
  }
  vars.push_back("KDP_TEST_CHILD=" + role);
  for (auto& [k, v] : env) vars.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execve("/proc/self/exe", argv, envp.data());
    _exit(98);
  }
  return ChildProcess(pid);
}

// The moved-from object gets pid -1, so its destructor neither kills nor reaps the child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), reaped_(other.reaped_) {
  other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    RemoveNamedObjectsOf(pid_);
  }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // Does not block, so the limit holds; even a limit of 0 checks once. A child ended by SIGKILL
    // (9) yields 137.
    pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      reaped_ = true;
      // What a namespace of the child's own left (it may have been killed).
      RemoveNamedObjectsOf(pid_);
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return 99;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void ChildProcess::Kill(int signal) {
  // Once reaped, the pid may belong to another process.
  if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

std::string UniqueNamespace() {
  static std::atomic<int> counter{0};
  return "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

}  // namespace testsupport

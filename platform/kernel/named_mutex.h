// The workstation's named in-process mutexes (MutexToNetPosData, MutexToAdm,
// ...): created not owned, recursive for the owning thread, waited for with a
// time-out on the one clock, released only by their owner.
//
// Creating a name that already has a mutex in this process gives that same
// mutex, and a mutex ends when its last handle closes, so there is no table a
// test would have to reset: a fresh name is a fresh mutex.
//
// A thread that ends while owning a mutex leaves it abandoned: the next
// waiter takes it over and is told so (kAbandoned), instead of waiting forever.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/kernel_error.h"

namespace platform {

class NamedMutex {
 public:
  NamedMutex() = default;  // not open: every wait fails

  // The mutex of `name` in this process, made (not owned) when there is none.
  // An empty name gives a mutex of its own.
  static NamedMutex Create(std::string_view name);
  // The existing mutex of `name`; not open when there is none.
  static NamedMutex Open(std::string_view name);

  bool IsOpen() const { return state_ != nullptr; }
  explicit operator bool() const { return IsOpen(); }

  // Takes ownership (again, for the owner), waiting at most `timeout`
  // (none: without limit; zero: only a try).
  WaitResult Wait(std::optional<Duration> timeout = std::nullopt);
  // Gives back one level of ownership. False, and nothing changes, when the
  // calling thread does not own the mutex.
  bool Release();
  bool OwnedByCaller() const;
  const std::string& Name() const;
  void Close() { state_.reset(); }

  struct State;

 private:
  explicit NamedMutex(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Takes a mutex for a scope, the way the programs take their locks. When the
// wait fails the guard holds nothing, reports "<handle name> Wait error"
// (caption: the handle name) and tests false, so the caller skips the guarded
// step instead of going on without the lock:
//
//   if (MutexGuard guard{g_hAdminMutex, "g_hAdminMutex", ShowBox}) { ... }
//
// Leaving the scope releases; a failed release reports "<handle name> Release error".
class MutexGuard {
 public:
  MutexGuard(NamedMutex& mutex, std::string_view handleName, GuardReport report = {},
             std::optional<Duration> timeout = std::nullopt);
  ~MutexGuard();
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

  bool Held() const { return held_; }
  explicit operator bool() const { return held_; }
  WaitResult Result() const { return result_; }
  // Releases before the scope ends.
  void Release();

 private:
  void Report(const std::string& text);

  NamedMutex& mutex_;
  std::string handleName_;
  GuardReport report_;
  WaitResult result_;
  bool held_ = false;
};

}  // namespace platform

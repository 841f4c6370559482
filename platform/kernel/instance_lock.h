// The single-instance lock across processes (the workstation's `NarvMutex`):
// the first instance creates and holds it, a second finds it held, the
// launcher asks whether it exists.
//
// It is a datagram Unix socket bound to the abstract name
// NamespacedName("lock", name). The kernel drops the binding the moment its
// holder dies, however it dies, so a crashed workstation never leaves the
// lock held and there is no file to clean up. Asking "exists?" connects to the
// name without binding it, so the question never takes the lock from an
// instance that is starting at that moment. The socket is close-on-exec: the
// programs the workstation starts do not inherit the lock.
//
// Abstract names belong to a network namespace: every program of one run must
// share it (as the cross-process channel requires anyway).
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/kernel_error.h"

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Creates the lock and holds it. Not held when another holder has it
  // (AlreadyExists(), error kind kAlreadyExists) or the system refused.
  static InstanceLock Create(std::string_view name);
  // Whether some process holds the lock of `name` now.
  static bool Exists(std::string_view name);

  bool Held() const { return fd_ >= 0; }
  explicit operator bool() const { return Held(); }
  bool AlreadyExists() const { return error_.kind == KernelErrorKind::kAlreadyExists; }
  const KernelError& Error() const { return error_; }
  const std::string& Name() const { return fullName_; }
  void Release();

 private:
  int fd_ = -1;
  std::string fullName_;
  KernelError error_;
};

}  // namespace platform

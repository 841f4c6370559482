/*
 * Holds a name by keeping a datagram socket bound to it for as long as the object owns the
 * descriptor. Create builds the address, opens the socket and binds it; a failing step leaves fd_
 * at -1 and fills error_, so the caller always gets an object it can ask for the reason. Release,
 * also run by the destructor and by move assignment, closes the socket and so frees the name.
 */
#include "platform/kernel/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/kernel/abstract_address.h"
#include "platform/kernel/kernel_namespace.h"

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept { *this = std::move(other); }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  // The source is left at -1, so its destructor does not close the descriptor that now belongs
  // here.
  fd_ = std::exchange(other.fd_, -1);
  fullName_ = std::move(other.fullName_);
  error_ = std::move(other.error_);
  return *this;
}

InstanceLock InstanceLock::Create(std::string_view name) {
  InstanceLock lock;
  lock.fullName_ = NamespacedName("lock", name);
  sockaddr_un address;
  socklen_t length = 0;
  if (!AbstractAddress(lock.fullName_, address, length)) {
    lock.error_ = KernelError{KernelErrorKind::kInvalidArgument, ENAMETOOLONG, lock.fullName_};
    return lock;
  }
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    lock.error_ = KernelError{KernelErrorKind::kSystem, errno, lock.fullName_};
    return lock;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    // Kept before close, which may overwrite errno. EADDRINUSE means the name is bound already;
    // other errors count as system failures.
    int e = errno;
    ::close(fd);
    lock.error_ = KernelError{e == EADDRINUSE ? KernelErrorKind::kAlreadyExists : KernelErrorKind::kSystem,
                              e, lock.fullName_};
    return lock;
  }
  lock.fd_ = fd;
  return lock;
}

bool InstanceLock::Exists(std::string_view name) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!AbstractAddress(NamespacedName("lock", name), address, length)) return false;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Connecting finds a bound name without taking it; nothing is sent.
  bool found = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  ::close(fd);
  return found;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform

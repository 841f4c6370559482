#include "platform/kernel/shared_memory.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/kernel/kernel_namespace.h"

namespace platform {
namespace {

// shm_open keeps its objects here; the creation renames inside it.
constexpr const char* kShmFolder = "/dev/shm/";

std::string PathOf(const std::string& fullName) { return kShmFolder + fullName; }

KernelErrorKind KindOfErrno(int e) {
  switch (e) {
    case ENOENT: return KernelErrorKind::kNotFound;
    case EACCES:
    case EPERM: return KernelErrorKind::kAccessDenied;
    case EINVAL:
    case ENAMETOOLONG:
    case EFBIG: return KernelErrorKind::kInvalidArgument;
    default: return KernelErrorKind::kSystem;
  }
}

// A name a creation uses before renaming into place: '~' is escaped in every
// real name, so a half-made object can never be taken for one.
std::string TemporaryName(const std::string& fullName) {
  static std::atomic<unsigned> counter{0};
  return fullName + ".~" + std::to_string(getpid()) + "." + std::to_string(counter++);
}

// The names this process created and has not closed yet, with the object
// each one named then. Kept for the life of the process (never destroyed, so
// an object closed by a static destructor still finds it).
struct CreatedName {
  std::string fullName;
  dev_t device;
  ino_t inode;
};
struct CreatedNames {
  std::mutex mutex;
  std::vector<CreatedName> names;
};
CreatedNames& Created() {
  static auto* created = new CreatedNames;
  return *created;
}

void RememberCreated(const std::string& fullName, dev_t device, ino_t inode) {
  CreatedNames& c = Created();
  std::lock_guard lock(c.mutex);
  c.names.push_back({fullName, device, inode});
}

void ForgetCreated(const std::string& fullName, dev_t device, ino_t inode) {
  CreatedNames& c = Created();
  std::lock_guard lock(c.mutex);
  std::erase_if(c.names, [&](const CreatedName& n) {
    return n.fullName == fullName && n.device == device && n.inode == inode;
  });
}

// Removes `fullName` when it still names the object (device, inode); true when removed.
bool UnlinkIfStillOurs(const std::string& fullName, dev_t device, ino_t inode) {
  struct stat st {};
  if (::stat(PathOf(fullName).c_str(), &st) != 0 || st.st_dev != device || st.st_ino != inode) return false;
  return shm_unlink(fullName.c_str()) == 0;
}

}  // namespace

size_t RemoveCreatedNames() {
  CreatedNames& c = Created();
  std::lock_guard lock(c.mutex);
  size_t removed = 0;
  for (const CreatedName& n : c.names) removed += UnlinkIfStillOurs(n.fullName, n.device, n.inode) ? 1 : 0;
  c.names.clear();
  return removed;
}

SharedMemory::~SharedMemory() { Close(); }

SharedMemory::SharedMemory(SharedMemory&& other) noexcept { *this = std::move(other); }

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this == &other) return *this;
  Close();
  fd_ = std::exchange(other.fd_, -1);
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  creator_ = std::exchange(other.creator_, false);
  device_ = other.device_;
  inode_ = other.inode_;
  fullName_ = std::move(other.fullName_);
  error_ = std::move(other.error_);
  return *this;
}

SharedMemory SharedMemory::Failed(std::string fullName, KernelErrorKind kind, int errnoValue) {
  SharedMemory m;
  m.error_ = KernelError{kind, errnoValue, fullName};
  m.fullName_ = std::move(fullName);
  return m;
}

SharedMemory SharedMemory::Create(std::string_view name, size_t size) {
  return CreateOfKind("shm", name, size);
}

SharedMemory SharedMemory::Open(std::string_view name) { return OpenOfKind("shm", name); }

bool SharedMemory::Exists(std::string_view name) { return ExistsOfKind("shm", name); }

SharedMemory SharedMemory::CreateOfKind(std::string_view kind, std::string_view name, size_t size,
                                        const std::function<void(uint8_t*)>& initialise) {
  std::string fullName = NamespacedName(kind, name);
  // A mapping of nothing is no mapping; one beyond off_t cannot be sized.
  if (size == 0 || size > static_cast<size_t>(INTPTR_MAX))
    return Failed(std::move(fullName), KernelErrorKind::kInvalidArgument, EINVAL);
  std::string temporary = TemporaryName(fullName);
  if (temporary.size() > NAME_MAX)
    return Failed(std::move(fullName), KernelErrorKind::kInvalidArgument, ENAMETOOLONG);

  int fd = shm_open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Failed(std::move(fullName), KindOfErrno(errno), errno);
  SharedMemory m;
  m.fd_ = fd;
  m.size_ = size;
  m.fullName_ = fullName;
  auto fail = [&](int e) {
    m.Unmap();
    ::close(m.fd_);
    m.fd_ = -1;
    shm_unlink(temporary.c_str());
    return Failed(std::move(fullName), KindOfErrno(e), e);
  };
  // The umask may only take bits away; the object must be exactly the user's.
  if (fchmod(fd, 0600) != 0) return fail(errno);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return fail(errno);
  // Reserve the pages now: a full /dev/shm must fail the creation, not kill a
  // later reader with SIGBUS.
  if (int e = posix_fallocate(fd, 0, static_cast<off_t>(size)); e != 0) return fail(e);
  if (initialise) {
    if (!m.Map()) return fail(m.error_.errnoValue);
    initialise(m.data_);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) return fail(errno);
  if (::rename(PathOf(temporary).c_str(), PathOf(fullName).c_str()) != 0) return fail(errno);
  m.creator_ = true;
  m.device_ = st.st_dev;
  m.inode_ = st.st_ino;
  RememberCreated(m.fullName_, m.device_, m.inode_);
  return m;
}

SharedMemory SharedMemory::OpenOfKind(std::string_view kind, std::string_view name) {
  std::string fullName = NamespacedName(kind, name);
  int fd = shm_open(fullName.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return Failed(std::move(fullName), KindOfErrno(errno), errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    return Failed(std::move(fullName), KindOfErrno(e), e);
  }
  // Only the user's own objects are trusted: another user could have made the
  // name first, wide open.
  if (st.st_uid != geteuid()) {
    ::close(fd);
    return Failed(std::move(fullName), KernelErrorKind::kAccessDenied, EPERM);
  }
  if (st.st_size <= 0) {
    ::close(fd);
    return Failed(std::move(fullName), KernelErrorKind::kWrongObject, 0);
  }
  SharedMemory m;
  m.fd_ = fd;
  m.size_ = static_cast<size_t>(st.st_size);
  m.fullName_ = std::move(fullName);
  m.device_ = st.st_dev;
  m.inode_ = st.st_ino;
  return m;
}

bool SharedMemory::ExistsOfKind(std::string_view kind, std::string_view name) {
  struct stat st {};
  return ::stat(PathOf(NamespacedName(kind, name)).c_str(), &st) == 0;
}

uint8_t* SharedMemory::Map() {
  if (data_) return data_;
  if (fd_ < 0) {
    // Keep the reason the create or open failed, if there was one.
    if (!error_) error_ = KernelError{KernelErrorKind::kNotOpen, 0, fullName_};
    return nullptr;
  }
  void* view = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) {
    error_ = KernelError{KindOfErrno(errno), errno, fullName_};
    return nullptr;
  }
  data_ = static_cast<uint8_t*>(view);
  return data_;
}

void SharedMemory::Unmap() {
  if (!data_) return;
  munmap(data_, size_);
  data_ = nullptr;
}

void SharedMemory::Close() {
  Unmap();
  if (fd_ < 0) return;
  if (creator_) {
    // Remove the name only while it is still ours: a later creator may have
    // put its own object there.
    UnlinkIfStillOurs(fullName_, device_, inode_);
    ForgetCreated(fullName_, device_, inode_);
    creator_ = false;
  }
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform

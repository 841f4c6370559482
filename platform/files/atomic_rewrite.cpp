/*
 * Replaces whole files by writing a temporary file in the same folder and renaming it over the old
 * one. RewriteFile and WriteFileAtomically first resolve a symbolic link, then hold a
 * FileWriteLock until the rename is done. ReplaceFileContents uses the path as given and takes no
 * lock. All three end in ReplaceThrough, which does the writing and removes its temporary file on
 * failure. Error texts go to an optional string that may be null.
 */
#include "platform/files/atomic_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/files/text_file.h"
#include "platform/kernel/clock.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Reads errno, so call it straight after the failing call, before another one can overwrite the
// value.
std::string SystemError(const fs::path& path, const char* what) {
  return path.string() + ": " + what + ": " + std::strerror(errno);
}

// The file a rewrite replaces: a symbolic link's target, so the link stays.
fs::path RewriteTarget(const fs::path& path) {
  // The error code keeps the filesystem calls from throwing. If the link cannot be resolved, the
  // path is returned unchanged.
  std::error_code ec;
  if (fs::is_symlink(path, ec)) {
    fs::path target = fs::canonical(path, ec);
    if (!ec) return target;
  }
  return path;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. An interrupted
// call is simply repeated.
bool WriteAll(int fd, std::string_view contents) {
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// Writes `contents` into `temporary` and renames it over `target`.
ReplaceOutcome ReplaceThrough(const fs::path& target, const fs::path& temporary, std::string_view contents,
                              std::string* error) {
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Left by a writer that died before its rename; the name is ours now.
    ::unlink(temporary.c_str());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0) {
    SetError(error, SystemError(temporary, "cannot create the temporary file"));
    return ReplaceOutcome::kCannotCreate;
  }
  struct stat old {};
  const char* failed = nullptr;
  int failedErrno = 0;
  // Keeps the first failure with its errno, because the close and the cleanup that follow may
  // change errno.
  auto fail = [&](const char* what) {
    if (!failed) {
      failed = what;
      failedErrno = errno;
    }
  };
  // An existing file passes its mode on: 0640 stays 0640 whatever the umask gave the temporary
  // file. When stat fails, as for a new file, the mode from open stays.
  if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
    fail("cannot keep the file's mode");
  }
  if (!failed && !WriteAll(fd, contents)) fail("cannot write the temporary file");
  // On the disk before the rename, so a crash leaves the old file or the new
  // one, never an empty one.
  if (!failed && ::fdatasync(fd) != 0) fail("cannot flush the temporary file");
  // Runs after a failure too, so the descriptor is not leaked. It comes before the rename because
  // close can still report a write error.
  if (::close(fd) != 0) fail("cannot close the temporary file");
  if (!failed && ::rename(temporary.c_str(), target.c_str()) != 0) {
    fail("cannot put the new contents in place");
  }
  if (failed) {
    SetError(error, target.string() + ": " + failed + ": " + std::strerror(failedErrno));
    ::unlink(temporary.c_str());
    return ReplaceOutcome::kFailed;
  }
  return ReplaceOutcome::kReplaced;
}

// The caller holds the lock; a temporary name of its own for each write.
bool ReplaceFile(const fs::path& target, std::string_view contents, std::string* error) {
  // The process id separates programs and the counter separates writes within one, giving names
  // such as ".site.ini.tmp.4120.0".
  static std::atomic<unsigned> counter{0};
  const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".tmp." +
                                                     std::to_string(getpid()) + "." +
                                                     std::to_string(counter.fetch_add(1)));
  return ReplaceThrough(target, temporary, contents, error) == ReplaceOutcome::kReplaced;
}

}  // namespace

// One writer only: the file beside it is "<name>.new".
ReplaceOutcome ReplaceFileContents(const fs::path& path, std::string_view contents, std::string* error) {
  return ReplaceThrough(path, path.string() + ".new", contents, error);
}

fs::path FileWriteLock::LockFileFor(const fs::path& path) {
  std::string name = path.filename().string();
  for (char& c : name) {
    // Only A to Z in the file name are changed, not the folder: "Narv.ini" gives ".narv.ini.lock".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Lower case, so programs that spell the file differently share its lock.
  return path.parent_path() / ("." + name + ".lock");
}

std::optional<FileWriteLock> FileWriteLock::Acquire(const fs::path& path, std::string* error) {
  // Resolving the link here lets a writer using the link and one using the real name meet at the
  // same lock file.
  fs::path lockPath = LockFileFor(RewriteTarget(path));
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetError(error, SystemError(lockPath, "cannot open the lock file"));
    return std::nullopt;
  }
  // The other writer is another program whose progress no test clock drives:
  // this bound is in real time.
  const auto limit = ConfiguredWait("FILE_LOCK", seconds(10));
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::microseconds(200);
  // Asks without blocking so the deadline can be checked between tries. Each Acquire opens the
  // file anew, so a caller that already holds this lock would wait for itself until the deadline.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      SetError(error, SystemError(lockPath, "cannot lock"));
      ::close(fd);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      SetError(error, lockPath.string() + ": another writer held the lock longer than " +
                          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()) +
                          " ms");
      ::close(fd);
      return std::nullopt;
    }
    std::this_thread::sleep_for(pause);
    // The pause doubles from 200 microseconds to 400, 800 and so on up to 12.8 ms, then stays at
    // 20 ms.
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
  }
  return FileWriteLock(fd);
}

// The source is left with -1, so only one of the two objects closes the descriptor and the lock is
// not released early.
FileWriteLock::FileWriteLock(FileWriteLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileWriteLock::~FileWriteLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

RewriteOutcome RewriteFile(
    const fs::path& path,
    const std::function<std::optional<std::string>(const std::optional<std::string>& current)>& change,
    std::string* error) {
  fs::path target = RewriteTarget(path);
  std::optional<FileWriteLock> lock = FileWriteLock::Acquire(target, error);
  if (!lock) return RewriteOutcome::kFailed;
  std::optional<std::string> current;
  std::error_code ec;
  // Looks at the name itself without following a link, so a link with no target goes to the read
  // instead of passing for a new file.
  if (fs::exists(fs::symlink_status(target, ec))) {
    current = ReadWholeFile(target, error);
    if (!current) return RewriteOutcome::kFailed;
  }
  // Runs while the lock is held, so it must not rewrite the same file itself.
  std::optional<std::string> next = change(current);
  if (!next) return RewriteOutcome::kUnchanged;
  return ReplaceFile(target, *next, error) ? RewriteOutcome::kWritten : RewriteOutcome::kFailed;
}

bool WriteFileAtomically(const fs::path& path, std::string_view contents, std::string* error) {
  fs::path target = RewriteTarget(path);
  std::optional<FileWriteLock> lock = FileWriteLock::Acquire(target, error);
  return lock && ReplaceFile(target, contents, error);
}

}  // namespace platform

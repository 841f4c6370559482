/*
 * Hands a file from one program to another of the same user exactly once. WritePrivateFile creates
 * it under a name that must be free; ReadPrivateFileOnce opens it, removes the name, and only then
 * checks and reads. The checks go through the open descriptor and not the name, so the file that
 * is judged is the one that is read, whatever happens to the name in between.
 */
#include "platform/files/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

void Wipe(std::string& text) {
  // Writing through a volatile pointer keeps the compiler from dropping the zeroes as stores
  // nobody reads.
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

// The name is used once, whatever it holds (an empty folder goes as well).
void RemoveName(const std::filesystem::path& path) {
  // unlink does not remove a folder and reports EISDIR (Linux) or EPERM (POSIX); rmdir then
  // removes it only if it is empty.
  if (::unlink(path.c_str()) != 0 && (errno == EISDIR || errno == EPERM)) ::rmdir(path.c_str());
}

PrivateFileRead Result(PrivateReadStatus status, std::string error) {
  PrivateFileRead r;
  r.status = status;
  r.error = std::move(error);
  return r;
}

}  // namespace

PrivateFileRead ReadPrivateFileOnce(const std::filesystem::path& path, size_t maxBytes) {
  // O_NOFOLLOW makes a link in the last place fail with ELOOP, which is told apart below;
  // O_NONBLOCK lets the open of a pipe without a writer return at once; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Kept now, because the calls in RemoveName may overwrite errno.
    const int e = errno;
    if (e == ENOENT) return Result(PrivateReadStatus::kMissing, "");
    // Whatever stands under the name, it is not kept for a second try.
    RemoveName(path);
    if (e == ELOOP) return Result(PrivateReadStatus::kRefused, path.string() + " is a symbolic link");
    return Result(PrivateReadStatus::kFailed, "cannot open " + path.string() + ": " + std::strerror(e));
  }
  // One use only: the name goes before anything is read or judged.
  RemoveName(path);
  // The open descriptor keeps the file alive after its name is gone.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return Result(PrivateReadStatus::kFailed, "cannot examine " + path.string() + ": " + std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Result(PrivateReadStatus::kRefused, path.string() + " is not a regular file");
  }
  // 077 covers the bits of group and others: 0600 leaves 0 and passes, 0640 leaves 040 and is
  // refused.
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    return Result(PrivateReadStatus::kRefused,
                  path.string() + " may be read by others (mode must be 0600, owner this user)");
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return Result(PrivateReadStatus::kRefused, path.string() + " is longer than " + std::to_string(maxBytes) +
                                                   " bytes");
  }
  // One byte more than allowed tells a file that grew after the check.
  std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t got = 0;
  for (;;) {
    // A full buffer means there may be more to read. With 10 bytes at the check and maxBytes 100,
    // the buffer grows from 11 to 86 to 101; if all 101 fill, the loop ends and the size test
    // below refuses the file.
    if (got == bytes.size()) {
      if (bytes.size() > maxBytes) break;
      bytes.resize(std::min(maxBytes + 1, bytes.size() * 2 + 64), '\0');
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      Wipe(bytes);
      return Result(PrivateReadStatus::kFailed, "cannot read " + path.string() + ": " + std::strerror(e));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got > maxBytes) {
    Wipe(bytes);
    return Result(PrivateReadStatus::kRefused, path.string() + " is longer than " + std::to_string(maxBytes) +
                                                   " bytes");
  }
  PrivateFileRead r;
  r.status = PrivateReadStatus::kRead;
  // Copies just the bytes read, without the zeroes that pad the buffer.
  std::string whole(bytes.data(), got);
  Wipe(bytes);
  r.bytes = std::move(whole);
  return r;
}

bool WritePrivateFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  // O_EXCL makes creation fail if the name exists. That return removes nothing, since the file
  // there is not this call's own.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return fail("cannot create " + path.string() + ": " + std::strerror(errno));
  // The mode is exactly 0600 whatever the umask left of it.
  bool ok = ::fchmod(fd, 0600) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // write may take only part of the bytes, so the loop goes on from done; a result of 0 counts
    // as failure, or the loop might never end.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  const int e = errno;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(path.c_str());
    return fail("cannot write " + path.string() + ": " + std::strerror(e));
  }
  if (error) error->clear();
  return true;
}

}  // namespace platform

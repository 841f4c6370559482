#include "workstation/orders/orderlog/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

FileWrite WriteFileReplacing(const std::filesystem::path& path, std::span<const char> bytes, std::string* error) {
  const std::filesystem::path aside = path.string() + ".new";
  int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "create " + aside.string() + ": " + std::strerror(errno);
    return FileWrite::kOpenFailed;
  }
  // The reason of the failed step, then the aside file goes; the old file stays.
  auto abandon = [&](const char* step) {
    const int reason = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(aside.c_str());
    if (error) *error = std::string(step) + " " + aside.string() + ": " + std::strerror(reason);
    return FileWrite::kWriteFailed;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("write");
    done += size_t(n);
  }
  if (::fsync(fd) != 0) return abandon("flush");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon("close");
  if (std::rename(aside.c_str(), path.c_str()) != 0) return abandon("rename to");
  return FileWrite::kWritten;
}

#include "platform/files/file_block.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

// Bytes [begin, end) of the open file into `into` + begin; false at an error
// or at the file's end before `end`.
bool ReadRange(int fd, char* into, std::size_t begin, std::size_t end) {
  while (begin < end) {
    const ssize_t n = ::pread(fd, into + begin, end - begin, off_t(begin));
    if (n > 0) {
      begin += std::size_t(n);
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool FileBlock::Read(const std::filesystem::path& path, const PieceRunner& runPieces) {
  bytes_.reset();
  size_ = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return false;
  }
  const std::size_t size = std::size_t(st.st_size);
  std::unique_ptr<char[]> bytes(new char[size > 0 ? size : 1]);
  bool whole = true;
  if (!runPieces) {
    whole = ReadRange(fd, bytes.get(), 0, size);
  } else {
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> done{0};
    runPieces(size, [&](std::size_t begin, std::size_t end) {
      if (begin > end || end > size || !ReadRange(fd, bytes.get(), begin, end)) {
        failed = true;
      } else {
        done += end - begin;
      }
    });
    // Every byte read once, or the block is not taken.
    whole = !failed && done == size;
  }
  ::close(fd);
  if (!whole) return false;
  bytes_ = std::move(bytes);
  size_ = size;
  return true;
}

}  // namespace platform

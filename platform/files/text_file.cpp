/*
 * Reads a file whole through a POSIX descriptor and splits text into lines. Open refuses folders
 * and hands the descriptor to an OpenedFile, its single owner, which closes it when destroyed.
 * ReadWholeFile joins opening and reading in one call.
 */
#include "platform/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::optional<OpenedFile> OpenedFile::Open(const std::filesystem::path& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  // open() succeeds on a folder when only reading is asked for, so folders have to be sorted out
  // here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = path.string() + ": is a folder";
    return std::nullopt;
  }
  return OpenedFile(fd, path.string());
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : fd_(other.fd_), name_(std::move(other.name_)) {
  // Marks the source as empty, so that its destructor does not close the descriptor now owned
  // here.
  other.fd_ = -1;
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    name_ = std::move(other.name_);
    other.fd_ = -1;
  }
  return *this;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> OpenedFile::ReadAll(std::string* error) {
  const auto failed = [&](const char* why) -> std::optional<std::string> {
    if (error) *error = name_ + ": " + why;
    return std::nullopt;
  };
  if (fd_ < 0) return failed("not open");
  // Repeated calls start over from the beginning. Pipes cannot seek and report ESPIPE; they are
  // read from where they are.
  if (::lseek(fd_, 0, SEEK_SET) < 0 && errno != ESPIPE) return failed(std::strerror(errno));
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      contents.append(buffer, size_t(n));
    } else if (n == 0) {
      return contents;
    } else if (errno != EINTR) {
      return failed(std::strerror(errno));
    }
  }
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
  std::optional<OpenedFile> file = OpenedFile::Open(path, error);
  if (!file) return std::nullopt;
  return file->ReadAll(error);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = (end == std::string_view::npos) ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    // For a CR LF b, end moves from 2 to 1 and gives the line a, while next stays at 3, just past
    // the LF.
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

}  // namespace platform

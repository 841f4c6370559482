// Text files as the programs read them: whole, with lines ended by LF or CRLF.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The whole file, or nullopt when it cannot be opened or read (then `error`,
// when given, says why).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr);

// A file opened for reading now and read whole later: a caller that checks
// its input opens before it checks anything else tells a file that would not
// open from one that opened and then could not be read.
class OpenedFile {
 public:
  // nullopt when the file cannot be opened for reading or is a folder.
  static std::optional<OpenedFile> Open(const std::filesystem::path& path, std::string* error = nullptr);
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile();

  // Everything from the file's start; nullopt when a read fails.
  std::optional<std::string> ReadAll(std::string* error = nullptr);

 private:
  OpenedFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  int fd_ = -1;
  std::string name_;
};

// The lines of a text without their ends: a line ends at LF, and a CR just
// before the LF (or at the very end of the text) goes with it. A final line
// without an end is a line; an end at the very end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace platform

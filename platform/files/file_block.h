// A file read whole into a block of its own, for the few files of tens of
// megabytes a program reads at start-up: the block is not zero-filled before
// the read, and a large file may be read in pieces at once, each piece with
// its own positioned reads of the one open file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

class FileBlock {
 public:
  // Cuts a file of `size` bytes into ranges and runs read(begin, end) for
  // each, one after another or at once, returning when all have ended.
  using PieceRunner =
      std::function<void(std::size_t size, const std::function<void(std::size_t begin, std::size_t end)>& read)>;

  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return bytes_[i]; }
  operator std::string_view() const { return {bytes_.get(), size_}; }

  // Reads the file at `path` whole, as large as it is when opened: in the
  // pieces `runPieces` cuts it into, or on the calling thread at once without
  // a runner. False, and the block empty, when the file cannot be opened or
  // is a folder, or a byte of it cannot be read (it was cut short meanwhile,
  // say).
  bool Read(const std::filesystem::path& path, const PieceRunner& runPieces = {});

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace platform

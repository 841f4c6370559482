// A folder of its own for one test, removed when the test ends.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/files/text_file.h"

namespace testfiles {

// Owns one directory under the system's temporary folder. Copying is disabled because the
// destructor of either copy would delete the directory under the other.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    // The process number separates test programs running at once, and the counter separates
    // folders within one.
    path_ = std::filesystem::temp_directory_path() /
            ("kdp_files_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // A process number can come round again, so remains of an earlier run under this name are
    // removed first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes `contents` byte for byte to `name` below the folder.
  std::filesystem::path Write(std::string_view name, std::string_view contents) const {
    std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
    return file;
  }
  std::string Read(std::string_view name) const {
    return platform::ReadWholeFile(path_ / name).value_or("<missing>");
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testfiles

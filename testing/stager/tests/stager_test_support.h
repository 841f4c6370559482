// A temporary folder for one staged installation, removed at the end.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/stager/stager.h"
#include "testing/support/build_paths.h"

namespace stagertest {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("kdp_stage_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Options for a small installation in `folder`: the three segments on fixed
// ports, kdp staged only when it has been built.
inline teststager::StageOptions SmallInstallation(const std::filesystem::path& folder) {
  teststager::StageOptions o;
  o.folder = folder;
  o.source = KDP_INSTALL_DIR;
  o.stubs = std::filesystem::path(KDP_BUILD_DIR) / "testing" / "peers" / "stubs";
  o.equity.port = 41000;
  o.derivatives.port = 41001;
  o.currency.port = 41002;
  o.exchangeDate = "2024-03-05";
  o.equities = 12;
  o.kdp = std::filesystem::exists(o.source / "kdp") ? teststager::Companion::kReal : teststager::Companion::kMissing;
  return o;
}

}  // namespace stagertest

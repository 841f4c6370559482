// Small fixtures of the scrip master tests: a temporary installation folder,
// and a recorder that sees (and answers) every box.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/message_box.h"
#include "workstation/market/scrip_master_state.h"

namespace markettest {

class TempInstall {
 public:
  TempInstall() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("kdp_market_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Master files");
    std::filesystem::create_directories(root_ / "Profile");
    std::filesystem::create_directories(root_ / "PROFILE");
  }
  ~TempInstall() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Masters() const { return root_ / "Master files"; }
  void Write(const std::filesystem::path& relative, const std::string& bytes) const {
    std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void Touch(const std::string& masterName) const { Write(std::filesystem::path("Master files") / masterName, "x\n"); }

 private:
  std::filesystem::path root_;
};

struct Box {
  std::string text;
  std::string caption;
  uint32_t type;
};

// Records every box; answers Yes/No boxes with `yesNoAnswer`.
struct BoxRecorder {
  std::vector<Box> boxes;
  int yesNoAnswer = platform::IDYES;
  void Attach(ScripMasterState& state) {
    state.showBox = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type) {
      boxes.push_back({std::string(text), std::string(caption), type});
      return (type & 0xF) == platform::MB_YESNO ? yesNoAnswer : platform::IDOK;
    };
  }
  bool Saw(const std::string& text) const {
    for (const Box& b : boxes) {
      if (b.text == text) return true;
    }
    return false;
  }
  // "File Read Error" naming the file `name` (the last part of its path).
  bool SawFileReadError(const std::string& name) const {
    for (const Box& b : boxes) {
      const std::string head = "File Read Error\n\n";
      if (b.text.starts_with(head) && b.text.ends_with(name) && b.caption == "!! Error !!") return true;
    }
    return false;
  }
};

}  // namespace markettest

namespace markettest {

// Mappings in this process's memory, for tests of one process; refuses size 0
// as the platform does. `failNamed` fails the named mapping at `failAt`.
inline SharedMapCreator MemoryMaps(std::string failNamed = "", MapFailure failAt = MapFailure::None) {
  return [failNamed, failAt](const std::string& name, size_t size, MapFailure& failure) -> std::unique_ptr<SharedMapView> {
    if (size == 0 || (name == failNamed && failAt == MapFailure::Create)) {
      failure = MapFailure::Create;
      return nullptr;
    }
    if (name == failNamed && failAt == MapFailure::Map) {
      failure = MapFailure::Map;
      return nullptr;
    }
    failure = MapFailure::None;
    return std::make_unique<MemorySharedMapView>(size);
  };
}

}  // namespace markettest

namespace markettest {

// A state over a temporary installation, with its boxes recorded and today fixed.
inline void Prepare(ScripMasterState& state, const TempInstall& install, BoxRecorder& boxes, int day = 15,
                    int month = 1, int year = 2024) {
  state.applicationFolder = install.Root();
  state.todayDay = day;
  state.todayMonth = month;
  state.todayYear = year;
  state.createSharedMap = MemoryMaps();
  boxes.Attach(state);
}

}  // namespace markettest

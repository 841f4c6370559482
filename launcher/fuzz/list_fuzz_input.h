// One input of the launcher's list readers: the first byte picks the file
// ("DWNDINFO", "UI_1001", "DI_1001" or a menu), the rest is its text as a
// server might send it. Every input must be read without a fault and leave
// the tables within their capacities. Shared by the fuzz target and the
// corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "launcher/download_info.h"
#include "launcher/launcher_state.h"
#include "launcher/master_downloads.h"

namespace launcher_fuzz {

inline int ReadOneListInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / ("launcher-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(f / "newrels");
    return f;
  }();
  launcher::ResetLauncher();
  launcher::LauncherState& s = launcher::Launcher();
  s.installFolder = folder;
  s.newrels = folder / "newrels";
  s.memberId = "1001";
  s.traderId = "101";
  if (size == 0) return 0;
  const int which = data[0] % 4;
  static const char* names[] = {"DWNDINFO", "UI_1001", "DI_1001", "menu.dat"};
  const fs::path file = s.newrels / names[which];
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  size_t count = 0;
  switch (which) {
    case 0:
      launcher::ReadDownloadInfo();
      launcher::FindCompulsoryVersion();
      count = s.downloadInfo.size();
      for (const auto& e : s.downloadInfo)
        if (e.remoteName.size() > launcher::kRemoteNameCapacity) std::abort();
      break;
    case 1: launcher::ReadMemberUploadList(); count = s.uploads.size(); break;
    case 2: launcher::ReadMemberDownloadList(); count = s.memberDownloads.size(); break;
    default:
      launcher::DisplayMenu(file);
      count = s.menus.empty() ? 0 : s.menus.back().size();
      if (count > launcher::kMenuEntryCount) std::abort();
      break;
  }
  if (count > launcher::kTableCapacity) std::abort();
  std::error_code ignored;
  fs::remove(file, ignored);
  launcher::ResetLauncher();
  return 0;
}

}  // namespace launcher_fuzz

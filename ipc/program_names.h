// The programs of the installation, by the names their files carry. A
// downloaded file of one of these names is a program whatever its bytes say,
// and is placed only with a valid signature.
#pragma once

#include <string>
#include <vector>

namespace ipc {

inline const std::vector<std::string>& InstallationProgramNames() {
  static const std::vector<std::string> names{"kdp",   "Zelm",           "Kolvin",          "Gaqd",
                                              "KDP Launcher", "KDP LauncherNew", "yemra", "dorvik32",
                                              "dorvik"};
  return names;
}

}  // namespace ipc

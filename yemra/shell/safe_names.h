// Names from the host (menu items, list lines) and typed values become
// paths below the installation: they may not leave it.
#pragma once

#include <filesystem>
#include <string_view>

namespace yemra {

// A file name of one part: not empty, no "/" or "\", no "..", no ":",
// no control characters.
bool IsPlainFileName(std::string_view name);

// A typed value that goes into a name: letters and digits only, not empty.
bool IsLettersOrDigits(std::string_view value);

// A destination a download may never write: outside the working folder and
// the drive folder, or the installation's log-in file or release key.
bool IsGuardedDestination(const std::filesystem::path& path);

}  // namespace yemra

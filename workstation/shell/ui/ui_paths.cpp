/*
 * Looks a directory entry up by name in any letter case, so that callers may build paths from one
 * fixed spelling. A folder that cannot be opened counts as having no entries.
 */
#include "workstation/shell/ui/ui_paths.h"

#include <cctype>
#include <string>

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::filesystem::path EntryIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
  std::error_code error;
  std::filesystem::path found;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string entryName = entry.path().filename().string();
    // An exact spelling wins at once, even over a variant that sorts earlier.
    if (entryName == name) return entry.path();
    // Directory order is unspecified, so the smallest name is kept: "PROFILE" before "profile".
    if (SameNameIgnoringCase(entryName, name) && (found.empty() || entryName < found.filename().string()))
      found = entry.path();
  }
  return found.empty() ? folder / std::string(name) : found;
}

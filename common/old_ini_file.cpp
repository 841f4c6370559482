/*
 * Moves a one-character setting from an old settings file into section RSC of the user file, then
 * deletes the old file.
 */
#include "common/old_ini_file.h"

#include <system_error>

#include "common/ini_file.h"

void HandOnOldIniKey(const std::filesystem::path& oldFile, const char* key, const std::filesystem::path& userFile) {
  std::error_code ignored;
  if (oldFile.empty() || !std::filesystem::exists(oldFile, ignored)) return;
  const char value = ReadIniKeyChar(oldFile.string().c_str(), key);
  // A '2' ends the call before anything is written or deleted.
  if (value == '2') return;
  const char text[2] = {value, 0};
  UpdateIniValue("RSC", key, text, userFile.string().c_str());
  std::filesystem::remove(oldFile, ignored);
}

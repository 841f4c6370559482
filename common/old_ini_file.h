// The old user file: a "KDP.INI" in the installation folder, from before the
// user file moved to "PROFILE\KDP.INI", hands its settings on once.
#pragma once

#include <filesystem>

// When ReadIniKeyChar finds `key` in `oldFile`, the character is written as
// `key` in section RSC of `userFile` and the old file is deleted.
void HandOnOldIniKey(const std::filesystem::path& oldFile, const char* key, const std::filesystem::path& userFile);

// Files of the installation found by name as the system spells them
// ("Profile" is "PROFILE" on disk): names compared without regard to case.
#pragma once

#include <filesystem>
#include <string_view>

bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// The entry of `folder` with that name in any letter case (of several, the
// first in byte order), or `folder / name` when there is none.
std::filesystem::path EntryIgnoringCase(const std::filesystem::path& folder, std::string_view name);

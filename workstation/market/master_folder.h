// Files of the installation the master loaders read: paths resolved inside the
// application folder without regard to case ("\" taken as a separator), the
// names of a folder that match a search pattern, and whole-file reads.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_block.h"

// `relative` ("Master files\\SCRIP_010124.MAS") under `folder` (the
// installation folder when empty), each part matched case-insensitively
// against what exists; parts that do not exist keep their spelling.
std::filesystem::path ResolveInstallPath(const std::filesystem::path& folder, std::string_view relative);

// Wildcard match of a file name ('*' any run, '?' one character), case-insensitive.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The names of regular files in `folder` matching `pattern`, in byte order.
std::vector<std::string> FindMatchingFiles(const std::filesystem::path& folder, std::string_view pattern);

// The whole file in one read; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// The whole file into a block of its own, a large one in pieces on as many
// threads as a load of its bytes takes (LoadParts; `forcedThreads` as
// ScripMasterState::loadThreads); false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, platform::FileBlock& bytes, int forcedThreads);

// "File Read Error", with the file that does not read as its kind of master
// under it, in the loaders' "!! Error !!" box.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "workstation/market/scrip_master_state.h"

inline constexpr std::string_view kFileReadErrorText = "File Read Error";
std::string FileReadErrorText(const std::filesystem::path& file);
void ShowFileReadError(ScripMasterState& state, const std::filesystem::path& file);

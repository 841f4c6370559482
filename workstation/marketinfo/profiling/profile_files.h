// The scrip profile files of the profiling window: the text a profile is
// written as (one blank-padded id a line, CR LF), the rules for the names
// "&Save As" and "L&oad" take, and the read of a file into the working list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "workstation/marketinfo/profiling/profiling_state.h"

inline constexpr size_t kSaveAsNameMax = 35;
inline constexpr size_t kPendingNameMax = 12;
inline constexpr std::string_view kScripProfileFilter = "Data Files(*.SPR)|*.SPR|";
inline constexpr int kScripProfileFilterKind = 5;

// "MarketWatch<n>.spr" in the profile folder.
std::filesystem::path MarketWatchFile(const std::filesystem::path& profileFolder, int profile);

// Working list rows 0..count-1, each with CR LF.
std::string WorkingListText(const ScripProfilingState& s);
// A profile list's rows 0..count-1, each with CR LF.
std::string ProfileListText(const ProfileScripList& list);

// The chosen file's name without its folder (cut to 40 characters).
std::string ChosenName(std::string_view path);
// "&Save As": at most 35 characters, extension included.
bool SaveAsNameAllowed(std::string_view path);
// "L&oad": the name's extension reads ".SPR" in capitals; the new pending
// name of profile `profile` (its default for an empty name, at most 12
// characters); nothing for another extension. `stem` is the name before the ".".
std::optional<std::string> LoadedProfileName(std::string_view path, int profile, std::string& stem);

// A file without a write permission for anyone: a file the exchange provides.
bool IsReadOnlyFile(const std::filesystem::path& path);
// A user file written whole; false when it cannot be created or written, or
// is read-only (a file of the exchange).
bool WriteUserProfileFile(const std::filesystem::path& path, std::string_view text);

// The file's lines into the working list and the profiled rows, as every
// reader of a profile file takes them. The number of rows.
int32_t ReadProfileIntoWorkingList(ScripProfilingState& s, std::string_view bytes);

/*
 * Converts between profile lists and the text of their files, and checks the file names the user
 * picks. The text functions only build a string, and WriteUserProfileFile puts a string on disk.
 * Loading resolves each line to a scrip master index, fills s.profiled and derives the working
 * list from it.
 */
#include "workstation/marketinfo/profiling/profile_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "workstation/market/profile_master_files.h"

std::filesystem::path MarketWatchFile(const std::filesystem::path& profileFolder, int profile) {
  return profileFolder / ("MarketWatch" + std::to_string(profile) + ".spr");
}

std::string ProfileListText(const ProfileScripList& list) {
  std::string text;
  text.reserve(size_t(std::max(list.count, 0)) * 41);
  for (int32_t r = 0; r < list.count && size_t(r) < list.rows.size(); ++r) {
    const ProfileScripRow& row = list.rows[size_t(r)];
    // strnlen stops at the array's end, so an id that fills the array without a terminating zero
    // is read no further.
    text.append(row.ScripId, strnlen(row.ScripId, sizeof row.ScripId));
    text += "\r\n";
  }
  return text;
}

std::string WorkingListText(const ScripProfilingState& s) { return ProfileListText(s.working); }

std::string ChosenName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(name.substr(0, 40));
}

// ChosenName cuts at 40, still above the limit of 35, so a longer name stays too long and is
// refused.
bool SaveAsNameAllowed(std::string_view path) { return ChosenName(path).size() <= kSaveAsNameMax; }

std::optional<std::string> LoadedProfileName(std::string_view path, int profile, std::string& stem) {
  const std::string name = ChosenName(path);
  // The last dot counts: A.B.spr gives the stem A.B.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string extension = name.substr(dot);
  for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (extension != ".SPR") return std::nullopt;
  stem = name.substr(0, dot);
  if (stem.empty()) return "MW # " + std::to_string(profile);
  return stem.substr(0, kPendingNameMax);
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A missing file does not count as read-only, so WriteUserProfileFile can create it.
  if (error || !fs::is_regular_file(status)) return false;
  constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  return (status.permissions() & kAnyWrite) == fs::perms::none;
}

bool WriteUserProfileFile(const std::filesystem::path& path, std::string_view text) {
  // A file nobody may write is one the exchange provides: it stays, even
  // for a user whom the system would let replace it.
  if (IsReadOnlyFile(path)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), std::streamsize(text.size()));
  // Closing flushes the buffer, so the test below also sees a write that fails only then.
  out.close();
  return bool(out);
}

int32_t ReadProfileIntoWorkingList(ScripProfilingState& s, std::string_view bytes) {
  s.profiled.clear();
  const size_t total = size_t(TotalScrips(s));
  for (const std::string& line : ScripProfileLines(bytes)) {
    if (s.profiled.size() >= total) break;
    // A line that matches no scrip is skipped and takes no row.
    const int32_t index = FindProfileLineScrip(*s.master, line);
    if (index >= 0) s.profiled.push_back(index);
  }
  WorkingListFromProfiled(s);
  return s.working.count;
}

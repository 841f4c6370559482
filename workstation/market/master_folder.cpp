/*
 * Finds installation files by name pattern and reads them whole. FindMatchingFiles runs each
 * regular file's name through MatchesPattern and hands back bare names, so a caller joins them to
 * the folder again. The two ReadWholeFile forms differ in how they read: one fills a string in a
 * single call, the other lets the block call back for its pieces. No state is shared between
 * calls.
 */
#include "workstation/market/master_folder.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <system_error>

#include "platform/files/install_path.h"
#include "workstation/market/load_parts.h"
#include "workstation/market/master_text.h"

namespace fs = std::filesystem;

fs::path ResolveInstallPath(const fs::path& folder, std::string_view relative) {
  fs::path base = folder.empty() ? platform::InstallationFolder() : folder;
  platform::ResolvedPath resolved = platform::ResolveInstallPath(relative, platform::PathOrigin::kSystem, base);
  return resolved.ok() ? resolved.path : base / std::string(relative);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with one back-track point.
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  auto same = [](char a, char b) { return CompareCaseBlind(std::string_view(&a, 1), std::string_view(&b, 1)) == 0; };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      // The star first takes no characters; each later mismatch gives it one more and retries.
      // "a*c" on "abcc" moves mark from 1 to 2 to 3 before the last c ends both texts.
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> FindMatchingFiles(const fs::path& folder, std::string_view pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an end iterator, so the result is an empty list.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;
    std::string name = entry.path().filename().string();
    if (MatchesPattern(name, pattern)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadWholeFile(const fs::path& path, platform::FileBlock& bytes, int forcedThreads) {
  return bytes.Read(path, [forcedThreads](size_t size, const std::function<void(size_t, size_t)>& read) {
    const size_t threads = LoadParts(size, forcedThreads);
    const size_t pieces = std::max<size_t>(1, LoadPieces(threads, size));
    // Neighbouring pieces share a bound, so no byte is missed or read twice: 10 bytes in 3 pieces
    // are 0-3, 3-6 and 6-10.
    RunLoadParts(pieces, [&](size_t k) { read(size * k / pieces, size * (k + 1) / pieces); }, threads);
  });
}

bool ReadWholeFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return false;
  // After a failed read the string already has its new size.
  bytes.resize(size);
  if (size > 0 && !in.read(bytes.data(), std::streamsize(size))) return false;
  return true;
}

/*
 * Turns a name written with either separator into an absolute path whose folders and file carry
 * the spelling found on disk. ResolveInstallPath first refuses names it cannot place, then anchors
 * the rest at the installation folder or at the root and normalizes them as text, so ".." is
 * folded before the disk is looked at. NamesBelow decides whether the result lies inside the
 * folder, and a walk name by name, with FindCaseBlind as the fallback, picks the real spelling.
 * Nothing is cached: each call looks at the disk again.
 */
#include "platform/files/install_path.h"

#include <optional>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Only a to z change, whatever the locale; bytes above ASCII, as in UTF-8 names, must match
// exactly.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

ResolvedPath Refuse(std::string_view name, std::string_view why) {
  std::string error(why);
  error += ": \"";
  // A NUL would cut the message short once it is printed through c_str(), so it is shown as "?".
  for (char c : name) error += (c == '\0') ? '?' : c;
  error += '"';
  return {{}, std::move(error)};
}

// The names of a lexically normal path, without its root and without the empty
// name a trailing separator leaves.
std::vector<std::string> NamesOf(const fs::path& path) {
  std::vector<std::string> names;
  for (const fs::path& part : path.relative_path()) {
    std::string name = part.string();
    if (!name.empty() && name != ".") names.push_back(std::move(name));
  }
  return names;
}

// The names of `full` below `folder`, or nullopt when `full` is not inside it.
std::optional<std::vector<std::string>> NamesBelow(const fs::path& full, const fs::path& folder) {
  // Whole names are compared, not text prefixes: "/opt/app2/x" is not inside "/opt/app", while
  // "/opt/app/a/b" gives {"a", "b"}. The folder itself gives an empty list, which still counts as
  // inside.
  std::vector<std::string> fullNames = NamesOf(full);
  std::vector<std::string> folderNames = NamesOf(folder);
  if (fullNames.size() < folderNames.size()) return std::nullopt;
  for (size_t i = 0; i < folderNames.size(); ++i) {
    if (fullNames[i] != folderNames[i]) return std::nullopt;
  }
  return std::vector<std::string>(fullNames.begin() + static_cast<long>(folderNames.size()),
                                  fullNames.end());
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  // The link itself is examined, so a symbolic link whose target is gone still exists; a check
  // that fails counts as not existing.
  return fs::exists(fs::symlink_status(path, ec));
}

// The real spelling of `name` in `folder`, or nullopt when nothing matches.
std::optional<std::string> FindCaseBlind(const fs::path& folder, const std::string& name) {
  std::optional<std::string> found;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that cannot be opened gives no match. The order of a directory listing is
  // unspecified, so the whole folder is read and the smallest name kept; stopping at the first
  // match could give different files on different runs.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (EqualsIgnoringCase(candidate, name) && (!found || candidate < *found)) found = candidate;
  }
  return found;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

fs::path InstallationFolder() {
  std::error_code ec;
  fs::path folder = fs::current_path(ec);
  return ec ? fs::path() : folder;
}

ResolvedPath ResolveInstallPath(std::string_view name, PathOrigin origin) {
  fs::path folder = InstallationFolder();
  if (folder.empty()) return Refuse(name, "the installation folder (the working folder) cannot be read");
  return ResolveInstallPath(name, origin, folder);
}

ResolvedPath ResolveInstallPath(std::string_view name, PathOrigin origin,
                                const fs::path& installationFolder) {
  if (name.empty()) return Refuse(name, "empty path");
  if (name.find('\0') != std::string_view::npos) return Refuse(name, "path holds a NUL character");
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    return Refuse(name, "a drive letter names no folder of the installation");
  }
  if (name.size() >= 2 && name[0] == '\\' && (name[1] == '\\' || name[1] == '/')) {
    return Refuse(name, "a network path names no folder of the installation");
  }

  std::error_code ec;
  fs::path folder = fs::absolute(installationFolder, ec);
  if (ec || installationFolder.empty()) return Refuse(name, "no installation folder to resolve against");
  folder = folder.lexically_normal();

  std::string text(name);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  // "\Profile\WndPos.ini" is rooted at the installation's drive, which here is
  // the installation folder; "/tmp/..." is a Linux path.
  const bool rootedAtInstallation = name[0] == '\\';
  fs::path full;
  if (!rootedAtInstallation && text[0] == '/') {
    full = fs::path(text).lexically_normal();
  } else {
    size_t start = text.find_first_not_of('/');
    // Leading separators must go first: appending "/Profile" to a path would replace the folder
    // instead of extending it. With the folder "/opt/app", "\Profile\x.ini" becomes
    // "/opt/app/Profile/x.ini", and "\" alone the folder itself.
    full = (start == std::string::npos) ? folder : (folder / text.substr(start)).lexically_normal();
  }

  fs::path current;
  std::vector<std::string> names;
  // An absolute path that lies inside the folder is accepted from either origin. The folder's own
  // names are taken as given, and the case-blind search starts below them.
  if (auto below = NamesBelow(full, folder)) {
    current = folder;
    names = std::move(*below);
  } else if (origin == PathOrigin::kOutside) {
    return Refuse(name, "path leaves the installation folder");
  } else {
    current = full.root_path();
    names = NamesOf(full);
  }

  size_t i = 0;
  for (; i < names.size(); ++i) {
    fs::path exact = current / names[i];
    if (Exists(exact)) {
      current = std::move(exact);
      continue;
    }
    std::optional<std::string> real = FindCaseBlind(current, names[i]);
    // Below a name that does not exist there is nothing to search. With only "Profile" on disk,
    // "PROFILE/NEW.INI" stops at i = 1 and ends as "Profile/NEW.INI".
    if (!real) break;
    current /= *real;
  }
  for (; i < names.size(); ++i) current /= names[i];
  return {std::move(current), {}};
}

}  // namespace platform

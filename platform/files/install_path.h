// Paths the programs name, resolved inside the installation folder.
//
// The programs spell one file several ways ("PROFILE" and "Profile", "NARV.INI"
// and "Narv.ini") and write "\" between folders, as a case-blind file system
// let them. Every file a program opens by such a name goes through
// ResolveInstallPath, which finds the file's real spelling on disk.
//
// Rules:
// - "\" and "/" both separate folders; repeated separators count as one.
// - A leading ".\" or "\" means the installation folder (a Windows path from the
//   root of the installation's drive); a leading "/" is an absolute Linux path.
// - Each folder and file name is matched without regard to ASCII case; an exact
//   match wins, and of several case-blind matches the first in byte order.
// - Names below the first one that does not exist are kept as spelled, so a new
//   file lands in the existing folder of whatever case that folder has.
// - A name from outside input (a user, a file, a host) may not leave the folder:
//   ".." above it and absolute paths elsewhere are refused with an error text.
// - Drive letters ("C:\...") and network names ("\\host\...") are refused: the
//   download program maps its drive letters to folders before it gets here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class PathOrigin {
  kSystem,   // built by the program itself: may name any absolute path
  kOutside,  // typed, read from a file or received: must stay in the folder
};

struct ResolvedPath {
  std::filesystem::path path;  // absolute; empty when refused
  std::string error;           // why it was refused; empty when resolved

  bool ok() const { return error.empty(); }
};

// The installation folder: the current working folder, which the workstation
// passes on to every program it starts.
std::filesystem::path InstallationFolder();

ResolvedPath ResolveInstallPath(std::string_view name, PathOrigin origin = PathOrigin::kSystem);
// The same against a given installation folder (tests, and programs that know it).
ResolvedPath ResolveInstallPath(std::string_view name, PathOrigin origin,
                                const std::filesystem::path& installationFolder);

// ASCII case-blind equality, the comparison the resolver uses for names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform

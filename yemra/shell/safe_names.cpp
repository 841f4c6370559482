/*
 * Decides whether a name or a path may be used for a file, without changing anything. The two name
 * checks look at the characters alone; IsGuardedDestination resolves the path and compares it with
 * the folders in YemraState.
 */
#include "yemra/shell/safe_names.h"

#include <cctype>

#include "ipc/download_login.h"
#include "ipc/logon_handover.h"
#include "platform/signature/signature_verifier.h"
#include "yemra/shell/yemra_state.h"

namespace fs = std::filesystem;

namespace yemra {
namespace {

// Compares part by part, not as text, so "yemra2" is not inside "yemra". The folder counts as
// inside itself, and an empty folder contains nothing.
bool Inside(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) return false;
  const fs::path p = fs::weakly_canonical(path), f = fs::weakly_canonical(folder);
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  // Two dots are refused anywhere, so "a..b" fails as well.
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

bool IsLettersOrDigits(std::string_view value) {
  if (value.empty()) return false;
  for (char c : value)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsGuardedDestination(const fs::path& path) {
  const YemraState& s = Yemra();
  if (s.workingFolder.empty()) return false;  // pieces run alone in tests
  // An installRoot that is not set contains nothing, which leaves only the working folder as a
  // destination.
  if (!Inside(path, s.workingFolder) && !Inside(path, s.installRoot)) return true;
  const fs::path p = fs::weakly_canonical(path);
  // The same files as the launcher guards: the FTP log-in, the log-on token
  // and the release key.
  for (const fs::path& guarded : {DownloadLoginPath(s.workingFolder), LogonHandoverPath(s.workingFolder),
                                  s.workingFolder / platform::kReleaseKeyFile})
    if (p == fs::weakly_canonical(guarded)) return true;
  return false;
}

}  // namespace yemra

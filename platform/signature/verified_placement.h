// The one road by which a downloaded file reaches its place, for the
// launcher, yemra and kdp alike.
//
// The fetched file is read and expanded once. A program is recognised by the
// expanded bytes' header, by its name (".exe", ".dll", ".so") or by being one
// of the installation's programs; a program's expanded bytes are checked
// against its detached signature and the release key, and exactly those bytes
// are written beside the destination and renamed over it (mode 0755). Any
// other file's bytes are placed the same way. A corrupt stream, a refused
// signature or a failed write leaves the old file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class PlacementOutcome {
  kPlaced,       // the destination holds the new bytes
  kUnreadable,   // the fetched file cannot be read
  kCorrupt,      // its compressed stream is damaged
  kRefused,      // a program whose signature is missing or wrong, or no release key
  kWriteFailed,  // the destination could not be written or replaced
};

struct PlacementResult {
  PlacementOutcome outcome = PlacementOutcome::kWriteFailed;
  bool program = false;  // the file was recognised as a program
  std::string error;     // why, for a log line (empty when placed)
  bool ok() const { return outcome == PlacementOutcome::kPlaced; }
};

struct PlacementRules {
  // The installation's programs, compared case-blind with the file's name.
  std::vector<std::string> programNames;
  // The release key (PEM); a program is refused without it.
  std::filesystem::path releaseKey;
  // The 64 signature bytes of a program, fetched only when one is recognised
  // (from the host, as the remote name + ".SIG"); nullopt when there is none.
  std::function<std::optional<std::string>()> fetchSignature;
  // Puts a verified program's signature beside it as name + ".SIG", so a
  // later swap can check it again.
  bool signatureBeside = false;
  // False: a file that is not a program is placed as fetched (no expansion).
  bool expandData = true;
  // True: the fetched file was expanded when it first arrived (a delivered
  // file moved on later); its bytes are taken as they are, never expanded twice.
  bool alreadyExpanded = false;
};

// `name` is the file's name as the installation knows it (the destination's
// name when empty).
PlacementResult PlaceVerifiedFile(const std::filesystem::path& fetched, const std::filesystem::path& destination,
                                  const PlacementRules& rules, const std::string& name = {});

// The reason of a failed placement in a few words ("signature refused", ...).
const char* PlacementOutcomeText(PlacementOutcome outcome);

}  // namespace platform

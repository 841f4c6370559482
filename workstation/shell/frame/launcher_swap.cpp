/*
 * Puts a delivered launcher file in place of the current one through the signature verifier, and
 * deletes the delivered file and its signature only once that placement reports success.
 */
#include "workstation/shell/frame/launcher_swap.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "ipc/program_names.h"
#include "platform/signature/signature_verifier.h"
#include "platform/signature/verified_placement.h"

LauncherSwap ReplaceDeliveredLauncher(const std::filesystem::path& installFolder, std::string* detail) {
  namespace fs = std::filesystem;
  const fs::path folder = installFolder / "Sub Systems";
  const fs::path fresh = folder / "KDP LauncherNew";
  const fs::path freshSignature = folder / ("KDP LauncherNew" + std::string(platform::kSignatureSuffix));
  const fs::path current = folder / "KDP Launcher";
  std::error_code ec;
  // An error from this test, such as a missing folder, also reads as no waiting launcher; ec keeps
  // it from throwing.
  if (!fs::is_regular_file(fresh, ec)) return LauncherSwap::kNone;
  // The launcher that fetched it placed it expanded and verified; it goes
  // through the same check once more, as the bytes it is, into place.
  platform::PlacementRules rules;
  rules.programNames = ipc::InstallationProgramNames();
  rules.releaseKey = installFolder / platform::kReleaseKeyFile;
  rules.signatureBeside = true;
  rules.alreadyExpanded = true;
  // The signature is read whole and in binary mode. A file that cannot be opened, or that breaks
  // off with a read error, yields no value rather than a partial signature.
  rules.fetchSignature = [&]() -> std::optional<std::string> {
    std::ifstream in(freshSignature, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
  };
  const platform::PlacementResult placed = platform::PlaceVerifiedFile(fresh, current, rules);
  if (!placed.ok()) {
    if (detail) *detail = placed.error;
    return placed.outcome == platform::PlacementOutcome::kRefused ? LauncherSwap::kUnverified : LauncherSwap::kFailed;
  }
  // The results of both removals are ignored, because the swap has already been made.
  fs::remove(fresh, ec);
  fs::remove(freshSignature, ec);
  return LauncherSwap::kReplaced;
}

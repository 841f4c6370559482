#include "workstation/shell/frame/launcher_swap.h"

#include <system_error>

#include "platform/signature/signature_verifier.h"

LauncherSwap ReplaceDeliveredLauncher(const std::filesystem::path& installFolder, std::string* detail) {
  namespace fs = std::filesystem;
  const fs::path folder = installFolder / "Sub Systems";
  const fs::path fresh = folder / "KDP LauncherNew";
  const fs::path freshSignature = folder / ("KDP LauncherNew" + std::string(platform::kSignatureSuffix));
  const fs::path current = folder / "KDP Launcher";
  std::error_code ec;
  if (!fs::is_regular_file(fresh, ec)) return LauncherSwap::kNone;
  const platform::SignatureResult check =
      platform::VerifyFileSignature(fresh, freshSignature, installFolder / platform::kReleaseKeyFile);
  if (!check.ok()) {
    if (detail) *detail = check.error;
    return LauncherSwap::kUnverified;
  }
  fs::rename(fresh, current, ec);  // replaces the old file in one step
  if (ec) {
    if (detail) *detail = ec.message();
    return LauncherSwap::kFailed;
  }
  fs::permissions(current,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  ec);
  fs::rename(freshSignature, folder / ("KDP Launcher" + std::string(platform::kSignatureSuffix)), ec);
  return LauncherSwap::kReplaced;
}

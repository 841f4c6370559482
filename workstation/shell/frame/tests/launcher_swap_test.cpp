// The delivered launcher at log-off: replaced only with a signature that
// checks against the installation's release key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/lz/lz_expand.h"
#include "platform/signature/signature_verifier.h"
#include "workstation/shell/frame/launcher_swap.h"

namespace {

namespace fs = std::filesystem;

// Makes the missing parent directories first, so one helper can place files both in the new folder
// itself and in its "Sub Systems" subfolder. Binary mode keeps the bytes exact, which the
// signature checks depend on.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing launcher shows up as a
// failed comparison.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReplaceDeliveredLauncher, OnlyAVerifiedNewLauncherReplacesTheOld) {
  const platform::SigningKeyPair keys = platform::MakeSigningKeyPair();
  // The literal is split because a hex escape takes in every hex digit after it: written as one
  // piece, the E of ELF would join the 7f.
  const std::string fresh = "\x7f" "ELF new launcher";
  const struct {
    const char* name;
    bool deliver;
    // "same" signs the delivered bytes; "other" signs them with "!" appended, so the key is right
    // and only the content differs.
    const char* signatureOf;  // null: no signature file
    LauncherSwap outcome;
  } cases[] = {
      {"nothing delivered", false, nullptr, LauncherSwap::kNone},
      {"signed", true, "same", LauncherSwap::kReplaced},
      {"tampered after signing", true, "other", LauncherSwap::kUnverified},
      {"no signature", true, nullptr, LauncherSwap::kUnverified},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and is
    // made afresh for each case.
    char pattern[] = "/tmp/launcher-swap-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    Write(folder / platform::kReleaseKeyFile, keys.publicKeyPem);
    Write(folder / "Sub Systems/KDP Launcher", "old launcher");
    if (c.deliver) Write(folder / "Sub Systems/KDP LauncherNew", fresh);
    if (c.signatureOf)
      Write(folder / "Sub Systems/KDP LauncherNew.SIG",
            platform::SignContent(std::string(c.signatureOf) == "same" ? fresh : fresh + "!", keys.privateKeyPem));
    std::string detail;
    EXPECT_EQ(ReplaceDeliveredLauncher(folder, &detail), c.outcome) << detail;
    if (c.outcome == LauncherSwap::kReplaced) {
      EXPECT_EQ(Read(folder / "Sub Systems/KDP Launcher"), fresh);
      EXPECT_FALSE(fs::exists(folder / "Sub Systems/KDP LauncherNew"));
      // Write sets no execute permission on either file, so this bit can only come from the swap.
      EXPECT_NE(fs::status(folder / "Sub Systems/KDP Launcher").permissions() & fs::perms::owner_exec, fs::perms::none);
    } else {
      EXPECT_EQ(Read(folder / "Sub Systems/KDP Launcher"), "old launcher");
      // A refused launcher stays where it was delivered; with nothing delivered there is still
      // nothing there.
      EXPECT_EQ(fs::exists(folder / "Sub Systems/KDP LauncherNew"), c.deliver);
    }
    fs::remove_all(folder);
  }
}

// The launcher placed it expanded already: a signed launcher whose own bytes
// begin with the compression header goes in as those bytes, with its
// signature beside it, never expanded a second time.
TEST(ReplaceDeliveredLauncher, TheDeliveredBytesAreTheOnesCheckedAndPlaced) {
  const platform::SigningKeyPair keys = platform::MakeSigningKeyPair();
  const std::string fresh = platform::CompressLz("\x7f" "ELF inner launcher");
  // Guards the test's premise: without the header on these bytes, a wrong second expansion would
  // go unnoticed.
  ASSERT_TRUE(platform::IsLzCompressed(fresh));
  char pattern[] = "/tmp/launcher-swap-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  Write(folder / platform::kReleaseKeyFile, keys.publicKeyPem);
  Write(folder / "Sub Systems/KDP Launcher", "old launcher");
  Write(folder / "Sub Systems/KDP LauncherNew", fresh);
  // The signature covers the compressed form, so expanding before the check would make it fail.
  Write(folder / "Sub Systems/KDP LauncherNew.SIG", platform::SignContent(fresh, keys.privateKeyPem));
  std::string detail;
  EXPECT_EQ(ReplaceDeliveredLauncher(folder, &detail), LauncherSwap::kReplaced) << detail;
  EXPECT_EQ(Read(folder / "Sub Systems/KDP Launcher"), fresh);
  EXPECT_TRUE(platform::VerifyFileSignature(folder / "Sub Systems/KDP Launcher", folder / "Sub Systems/KDP Launcher.SIG",
                                            folder / platform::kReleaseKeyFile)
                  .ok());
  EXPECT_FALSE(fs::exists(folder / "Sub Systems/KDP LauncherNew.SIG"));
  fs::remove_all(folder);
}

}  // namespace

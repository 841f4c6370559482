// The one placement road: recognition by name and expanded header, the very
// bytes verified are the ones placed, and every failure keeps the old file.
#include "platform/signature/verified_placement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/lz/lz_expand.h"
#include "platform/signature/signature_verifier.h"

namespace fs = std::filesystem;

namespace {

class VerifiedPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdp-place-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "newrels");
    keys_ = platform::MakeSigningKeyPair();
    ASSERT_FALSE(keys_.privateKeyPem.empty());
    Write(dir_ / "release.pub", keys_.publicKeyPem);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Rules whose signature fetch hands out `signature` (none when empty) and counts the asks.
  platform::PlacementRules Rules(const std::string& signature) {
    platform::PlacementRules rules;
    rules.programNames = {"Zelm", "kdp"};
    rules.releaseKey = dir_ / "release.pub";
    rules.fetchSignature = [this, signature]() -> std::optional<std::string> {
      ++signatureAsks_;
      if (signature.empty()) return std::nullopt;
      return signature;
    };
    return rules;
  }
  std::string Sign(const std::string& bytes) const { return platform::SignContent(bytes, keys_.privateKeyPem); }

  fs::path dir_;
  platform::SigningKeyPair keys_;
  int signatureAsks_ = 0;
};

TEST_F(VerifiedPlacementTest, ProgramsByNameOrHeaderCompressedOrPlain) {
  const std::string elf = std::string("\x7f" "ELF", 4) + " a new communication process";
  const std::string script = "#!/bin/sh\necho tool\n";
  const std::string data = "1|SCRIP|A\n";
  struct Case {
    const char* name;
    std::string fetched;   // the bytes as they came from the host
    std::string placed;    // the bytes that must be in place
    std::string signedBytes;  // what the host's signature covers ("" none)
    platform::PlacementOutcome outcome;
    bool program;
  };
  const Case cases[] = {
      // The installation's name decides whatever the bytes are.
      {"Zelm", platform::CompressLz(elf), elf, elf, platform::PlacementOutcome::kPlaced, true},
      {"ZELM", platform::CompressLz("plain bytes"), "plain bytes", "plain bytes", platform::PlacementOutcome::kPlaced, true},
      // The header of the expanded bytes decides under any name.
      {"TOOL", platform::CompressLz(script), script, script, platform::PlacementOutcome::kPlaced, true},
      {"NEWTOOL", elf, elf, elf, platform::PlacementOutcome::kPlaced, true},
      // A signature over the compressed form is not one over what is placed.
      {"Zelm", platform::CompressLz(elf), "", platform::CompressLz(elf), platform::PlacementOutcome::kRefused, true},
      {"kdp", platform::CompressLz(elf), "", "", platform::PlacementOutcome::kRefused, true},
      {"Zelm", platform::CompressLz(elf), "", elf + "!", platform::PlacementOutcome::kRefused, true},
      // Data: expanded or copied, never a signature asked for.
      {"SCRIP.MAS", platform::CompressLz(data), data, "", platform::PlacementOutcome::kPlaced, false},
      {"EQMAS.DAT", data, data, "", platform::PlacementOutcome::kPlaced, false},
      {"SCRIP.MAS", platform::CompressLz(data).substr(0, 20), "", "", platform::PlacementOutcome::kCorrupt, false},
  };
  for (const Case& c : cases) {
    const fs::path fetched = dir_ / "newrels" / c.name, destination = dir_ / c.name;
    Write(fetched, c.fetched);
    Write(destination, "the old file");
    signatureAsks_ = 0;
    const platform::PlacementResult r =
        platform::PlaceVerifiedFile(fetched, destination, Rules(c.signedBytes.empty() ? "" : Sign(c.signedBytes)));
    EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << r.error;
    EXPECT_EQ(r.program, c.program) << c.name;
    EXPECT_EQ(signatureAsks_, c.program ? 1 : 0) << c.name;
    EXPECT_EQ(Read(destination), r.ok() ? c.placed : "the old file") << c.name;
    if (r.ok() && c.program) {
      EXPECT_NE(fs::status(destination).permissions() & fs::perms::owner_exec, fs::perms::none) << c.name;
    }
    EXPECT_TRUE(fs::exists(fetched)) << c.name << ": the fetched file stays in newrels";
    fs::remove(destination);
  }
}

TEST_F(VerifiedPlacementTest, ASignedFileThatLooksCompressedIsPlacedAsVerified) {
  // The program itself begins with the compression header: it is expanded
  // once, verified and placed as those very bytes, never expanded again.
  const std::string program = platform::CompressLz(std::string("\x7f" "ELF", 4) + " inner");
  Write(dir_ / "newrels" / "Zelm", platform::CompressLz(program));
  const auto r = platform::PlaceVerifiedFile(dir_ / "newrels" / "Zelm", dir_ / "Zelm", Rules(Sign(program)));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(Read(dir_ / "Zelm"), program);
}

TEST_F(VerifiedPlacementTest, NoKeyRefusesAndSignatureGoesBesideWhenAsked) {
  const std::string elf = std::string("\x7f" "ELF", 4) + " launcher";
  Write(dir_ / "newrels" / "KDP LauncherNew", elf);
  platform::PlacementRules rules = Rules(Sign(elf));
  rules.programNames.push_back("KDP LauncherNew");
  rules.signatureBeside = true;
  rules.releaseKey = dir_ / "absent.pub";
  EXPECT_EQ(platform::PlaceVerifiedFile(dir_ / "newrels" / "KDP LauncherNew", dir_ / "KDP LauncherNew", rules).outcome,
            platform::PlacementOutcome::kRefused);
  EXPECT_FALSE(fs::exists(dir_ / "KDP LauncherNew"));
  rules.releaseKey = dir_ / "release.pub";
  ASSERT_TRUE(platform::PlaceVerifiedFile(dir_ / "newrels" / "KDP LauncherNew", dir_ / "KDP LauncherNew", rules).ok());
  EXPECT_TRUE(platform::VerifyFileSignature(dir_ / "KDP LauncherNew", dir_ / "KDP LauncherNew.SIG", dir_ / "release.pub").ok());
  // A missing destination folder is a failed write, nothing half done.
  EXPECT_EQ(platform::PlaceVerifiedFile(dir_ / "newrels" / "KDP LauncherNew", dir_ / "no-folder" / "x", rules).outcome,
            platform::PlacementOutcome::kWriteFailed);
}

}  // namespace

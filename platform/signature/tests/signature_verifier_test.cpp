/*
 * Tests how a program file is told from data, and how a detached signature check sorts its
 * outcomes. The recognition test needs no files: it passes names and first bytes straight in. The
 * signature tests share a fixture that makes a fresh key pair and a scratch folder for each test,
 * so files have to be written there before VerifyFileSignature is pointed at them.
 */
#include "platform/signature/signature_verifier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(IsProgramFile, ByContentNameOrInstalledProgram) {
  struct Case {
    const char* name;
    std::string head;
    bool program;
  };
  // The literal is split after \x7f because E is a hex digit and would otherwise join the escape.
  // The last rows are near misses: three of the four ELF bytes, a "#" without "!", and the bare
  // name "so" without its dot.
  const Case cases[] = {
      {"KDPNEW", std::string("\x7f" "ELF\x02", 5), true},
      {"setup", "#!/bin/sh\n", true},
      {"LAUNCHER.EXE", "MZ", true},
      {"narvhook.Dll", "", true},
      {"libkdp.so", "", true},
      {"Kolvin", "binary?", true},  // an installed program's name
      {"RELNOTE", "Release notes\n", false},
      {"SCRIP.MAS", std::string("\x7f" "EL", 3), false},
      {"EQMAS.DAT", "#comment", false},
      {"so", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::IsProgramFile(c.name, c.head, {"kdp", "KOLVIN", "Zelm"}), c.program) << c.name;
  }
}

class SignatureTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running side by side apart, and the
  // first remove_all clears what an aborted run with the same id left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdp-sig-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    keys_ = platform::MakeSigningKeyPair();
    ASSERT_FALSE(keys_.privateKeyPem.empty());
    Write("release.pub", keys_.publicKeyPem);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  fs::path dir_;
  platform::SigningKeyPair keys_;
};

TEST_F(SignatureTest, GoodTamperedMissingAndForeign) {
  const std::string program = "\x7f" "ELF the new program";
  const std::string signature = platform::SignContent(program, keys_.privateKeyPem);
  // The SHORT case below cuts this to 63 bytes, so the full length has to be certain first.
  ASSERT_EQ(signature.size(), 64u);
  Write("KDP", program);
  Write("KDP.SIG", signature);
  Write("TAMPERED", program + "!");
  Write("TAMPERED.SIG", signature);
  Write("SHORT", program);
  Write("SHORT.SIG", signature.substr(0, 63));
  Write("FOREIGN", program);
  // A well-formed signature of the right bytes, but from a key pair made on the spot, so only the
  // key differs.
  Write("FOREIGN.SIG", platform::SignContent(program, platform::MakeSigningKeyPair().privateKeyPem));
  Write("UNSIGNED", program);
  // The PEM frame is intact but its body is no Ed25519 key, which has to give the same result as
  // an absent key file.
  Write("not-a-key.pub", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");

  struct Case {
    const char* file;
    const char* key;
    platform::SignatureCheck check;
  };
  const Case cases[] = {
      {"KDP", "release.pub", platform::SignatureCheck::kValid},
      {"TAMPERED", "release.pub", platform::SignatureCheck::kInvalid},
      {"SHORT", "release.pub", platform::SignatureCheck::kInvalid},
      {"FOREIGN", "release.pub", platform::SignatureCheck::kInvalid},
      {"UNSIGNED", "release.pub", platform::SignatureCheck::kMissing},
      {"KDP", "absent.pub", platform::SignatureCheck::kNoKey},
      {"KDP", "not-a-key.pub", platform::SignatureCheck::kNoKey},
  };
  for (const auto& c : cases) {
    const auto result = platform::VerifyFileSignature(dir_ / c.file, dir_ / (std::string(c.file) + ".SIG"), dir_ / c.key);
    EXPECT_EQ(result.check, c.check) << c.file << " with " << c.key;
    EXPECT_EQ(result.ok(), c.check == platform::SignatureCheck::kValid);
  }
}

}  // namespace

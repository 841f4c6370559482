// Downloaded programs are placed only after their signature is checked.
//
// A program file comes with a detached Ed25519 signature of its expanded bytes
// (the 64 raw signature bytes) under its remote name + ".SIG"; the public key
// (PEM, "-----BEGIN PUBLIC KEY-----") is shipped with the installation, for
// example "Resources/kdp-release.pub". One verifier serves the launcher,
// yemra and kdp.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr const char* kSignatureSuffix = ".SIG";
inline constexpr const char* kReleaseKeyFile = "Resources/kdp-release.pub";

// A program file: its bytes start as an ELF image or a "#!" script, or its
// name ends in ".exe", ".dll" or ".so" (case-blind), or the name is one of
// `programNames` (the installation's own programs, compared case-blind).
bool IsProgramFile(const std::string& fileName, std::string_view firstBytes,
                   const std::vector<std::string>& programNames = {});

// The same, reading the first bytes of the file at `path`.
bool IsProgramFile(const std::filesystem::path& path,
                   const std::vector<std::string>& programNames = {});

enum class SignatureCheck {
  kValid,
  kMissing,   // no signature file
  kInvalid,   // a signature that does not match, or not 64 bytes
  kNoKey,     // the public key file is missing or not an Ed25519 key
  kUnreadable // the file to check cannot be read
};

struct SignatureResult {
  SignatureCheck check = SignatureCheck::kInvalid;
  std::string error;
  bool ok() const { return check == SignatureCheck::kValid; }
};

SignatureResult VerifySignature(std::string_view content, std::string_view signature,
                                std::string_view publicKeyPem);

// Checks `file` against `signatureFile` with the key in `publicKeyFile`.
SignatureResult VerifyFileSignature(const std::filesystem::path& file,
                                    const std::filesystem::path& signatureFile,
                                    const std::filesystem::path& publicKeyFile);

// For the test host and tests: a fresh key pair (PEM texts) and signing.
struct SigningKeyPair {
  std::string privateKeyPem;
  std::string publicKeyPem;
};
SigningKeyPair MakeSigningKeyPair();
// The 64-byte signature of `content`, or "" when the key is unusable.
std::string SignContent(std::string_view content, std::string_view privateKeyPem);

}  // namespace platform

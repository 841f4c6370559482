/*
 * Recognises program files and makes or checks detached Ed25519 signatures through OpenSSL.
 * VerifyFileSignature loads the key, signature and content from disk and hands the bytes to
 * VerifySignature, which reports a status with an error text. The signing side returns plain
 * strings, where empty means failure. Keys travel as PEM text and pass through ReadKey, so both
 * sides refuse other key types.
 */
#include "platform/signature/signature_verifier.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace platform {
namespace {

// The fixed length of an Ed25519 signature.
constexpr size_t kSignatureSize = 64;

// These deleters let unique_ptr release the OpenSSL objects on every early return.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads at most `limit` bytes, or the whole file by default. A file shorter than the limit is no
// error: gcount() trims the buffer to what was read, and only bad() counts as a failed read, since
// reaching the end sets eof and fail.
std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t limit = SIZE_MAX) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  if (limit == SIZE_MAX) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    bytes.resize(limit);
    in.read(bytes.data(), std::streamsize(limit));
    bytes.resize(size_t(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Null means either unreadable PEM or a key of another type, such as RSA. The BIO reads `pem` in
// place without copying it.
Pkey ReadKey(std::string_view pem, bool isPrivate) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
  if (!bio) return nullptr;
  EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                            : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
  Pkey owned(key);
  if (owned && EVP_PKEY_id(owned.get()) != EVP_PKEY_ED25519) return nullptr;
  return owned;
}

std::string WriteKey(EVP_PKEY* key, bool isPrivate) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio) return {};
  const int ok = isPrivate ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                           : PEM_write_bio_PUBKEY(bio.get(), key);
  if (ok != 1) return {};
  char* data = nullptr;
  // `data` points into the BIO's own memory, so the bytes are copied into the string before the
  // BIO is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, size_t(size));
}

}  // namespace

// First bytes are tested before the name, so an ELF file or script counts whatever it is called.
// For "C:\bin\Tool.EXE" without such bytes, the name is cut to "Tool.EXE", lowered to "tool.exe"
// and matched by its suffix.
bool IsProgramFile(const std::string& fileName, std::string_view firstBytes,
                   const std::vector<std::string>& programNames) {
  // The literal is split because 'E' is a hex digit and would otherwise become part of the \x7f
  // escape.
  if (firstBytes.size() >= 4 && firstBytes.substr(0, 4) == std::string_view("\x7f" "ELF", 4)) return true;
  if (firstBytes.size() >= 2 && firstBytes.substr(0, 2) == "#!") return true;
  std::string base = fileName;
  if (auto slash = base.find_last_of("/\\"); slash != std::string::npos) base = base.substr(slash + 1);
  const std::string lower = Lower(base);
  // A versioned name such as "libx.so.1" has none of these endings and is recognised by its ELF
  // bytes.
  if (EndsWith(lower, ".exe") || EndsWith(lower, ".dll") || EndsWith(lower, ".so")) return true;
  for (const auto& name : programNames) {
    if (Lower(name) == lower) return true;
  }
  return false;
}

bool IsProgramFile(const std::filesystem::path& path, const std::vector<std::string>& programNames) {
  // A file that cannot be read gives an empty head, which leaves the decision to its name.
  const auto head = ReadFile(path, 4).value_or(std::string());
  return IsProgramFile(path.filename().string(), head, programNames);
}

// The key is examined first, so a bad key gives kNoKey even when the signature is malformed too.
SignatureResult VerifySignature(std::string_view content, std::string_view signature,
                                std::string_view publicKeyPem) {
  SignatureResult result;
  Pkey key = ReadKey(publicKeyPem, false);
  if (!key) {
    result.check = SignatureCheck::kNoKey;
    result.error = "the release key is not an Ed25519 public key";
    return result;
  }
  if (signature.size() != kSignatureSize) {
    result.check = SignatureCheck::kInvalid;
    result.error = "the signature is not 64 bytes";
    return result;
  }
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // No digest is named because Ed25519 does its own hashing; it also takes the whole message in
  // one call, which is why the content must be in memory.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    result.check = SignatureCheck::kInvalid;
    result.error = "cannot start the signature check";
    return result;
  }
  const int verdict = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                       signature.size(), reinterpret_cast<const unsigned char*>(content.data()),
                                       content.size());
  // Only 1 means a match; OpenSSL returns 0 or a negative value for a mismatch or an error.
  if (verdict == 1) {
    result.check = SignatureCheck::kValid;
  } else {
    result.check = SignatureCheck::kInvalid;
    result.error = "the signature does not match the file";
  }
  return result;
}

// Checks run in a fixed order that decides which status is reported: key file, presence of the
// signature, content, then reading the signature.
SignatureResult VerifyFileSignature(const std::filesystem::path& file, const std::filesystem::path& signatureFile,
                                    const std::filesystem::path& publicKeyFile) {
  SignatureResult result;
  const auto key = ReadFile(publicKeyFile, 16 * 1024);
  if (!key) {
    result.check = SignatureCheck::kNoKey;
    result.error = "no release key " + publicKeyFile.string();
    return result;
  }
  std::error_code ec;
  if (!std::filesystem::exists(signatureFile, ec)) {
    result.check = SignatureCheck::kMissing;
    result.error = "no signature " + signatureFile.filename().string();
    return result;
  }
  // One byte beyond the valid size is requested so that an overlong file shows up: a 70-byte file
  // yields 65 bytes and fails the length check, whereas a limit of 64 would cut it to a plausible
  // length.
  const auto signature = ReadFile(signatureFile, kSignatureSize + 1);
  const auto content = ReadFile(file);
  if (!content) {
    result.check = SignatureCheck::kUnreadable;
    result.error = "cannot read " + file.string();
    return result;
  }
  if (!signature) {
    result.check = SignatureCheck::kMissing;
    result.error = "cannot read " + signatureFile.filename().string();
    return result;
  }
  return VerifySignature(*content, *signature, *key);
}

// Both strings stay empty when key generation fails.
SigningKeyPair MakeSigningKeyPair() {
  SigningKeyPair pair;
  Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!key) return pair;
  pair.privateKeyPem = WriteKey(key.get(), true);
  pair.publicKeyPem = WriteKey(key.get(), false);
  return pair;
}

std::string SignContent(std::string_view content, std::string_view privateKeyPem) {
  Pkey key = ReadKey(privateKeyPem, true);
  if (!key) return {};
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return {};
  std::string signature(kSignatureSize, '\0');
  // `size` goes in as the buffer's capacity and comes back as the number of bytes written.
  size_t size = signature.size();
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(content.data()), content.size()) != 1) {
    return {};
  }
  signature.resize(size);
  return signature;
}

}  // namespace platform

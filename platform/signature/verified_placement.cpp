/*
 * Moves a fetched file to its destination, and asks for a valid signature first when the file is a
 * program. The bytes are read into memory once, expanded if need be, and that one buffer is
 * classified, verified and written, so a later change to the fetched file cannot slip between
 * check and placement. Each failure returns before the destination is written or comes from the
 * write itself, and carries its own outcome.
 */
#include "platform/signature/verified_placement.h"

#include <fstream>
#include <iterator>

#include "platform/lz/lz_expand.h"
#include "platform/signature/signature_verifier.h"

namespace platform {
namespace {

// Enough for the four ELF magic bytes or a "#!" start.
constexpr size_t kHeaderBytes = 8;

PlacementResult Outcome(PlacementOutcome outcome, bool program, std::string error) {
  PlacementResult result;
  result.outcome = outcome;
  result.program = program;
  result.error = std::move(error);
  return result;
}

// An empty file gives an empty string, while nullopt means that the file could not be read.
std::optional<std::string> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

PlacementResult PlaceVerifiedFile(const std::filesystem::path& fetched, const std::filesystem::path& destination,
                                  const PlacementRules& rules, const std::string& name) {
  const std::string known = name.empty() ? destination.filename().string() : name;
  ExpandedBytes expanded;
  if (rules.alreadyExpanded) {
    std::optional<std::string> raw = ReadAll(fetched);
    if (!raw) return Outcome(PlacementOutcome::kUnreadable, false, "cannot read " + fetched.string());
    // Marking the bytes as copied also keeps the expandData branch below from reading the file
    // again.
    expanded.outcome = LzCopyOutcome::kCopied;
    expanded.bytes = std::move(*raw);
  } else {
    expanded = ReadExpandedFile(fetched);
  }
  if (!expanded.ok()) {
    // A failed expansion does not say whether the file or its stream was at fault, so a plain read
    // decides: if that works, the stream is corrupt.
    const bool unreadable = !ReadAll(fetched);
    return Outcome(unreadable ? PlacementOutcome::kUnreadable : PlacementOutcome::kCorrupt, false, expanded.error);
  }
  const std::string_view head = std::string_view(expanded.bytes).substr(0, kHeaderBytes);
  // Either name is enough. A program fetched under an installed name still needs its signature
  // when it is placed under another one.
  const bool program = IsProgramFile(known, head, rules.programNames) ||
                       IsProgramFile(fetched.filename().string(), head, rules.programNames);
  std::string error;
  if (!program) {
    // Only an expanded file needs its raw bytes back; a copied one already holds them.
    if (!rules.expandData && expanded.outcome == LzCopyOutcome::kExpanded) {
      const std::optional<std::string> raw = ReadAll(fetched);
      if (!raw) return Outcome(PlacementOutcome::kUnreadable, false, "cannot read " + fetched.string());
      expanded.bytes = *raw;
    }
    if (!PlaceFileBytes(destination, expanded.bytes, false, &error))
      return Outcome(PlacementOutcome::kWriteFailed, false, error);
    return Outcome(PlacementOutcome::kPlaced, false, "");
  }
  // A program: the expanded bytes are the ones checked and the ones placed.
  const std::optional<std::string> signature = rules.fetchSignature ? rules.fetchSignature() : std::nullopt;
  // An unset fetchSignature counts as no signature, so a program is refused rather than placed
  // unchecked.
  if (!signature) return Outcome(PlacementOutcome::kRefused, true, "no signature on the server");
  const std::optional<std::string> key = rules.releaseKey.empty() ? std::nullopt : ReadAll(rules.releaseKey);
  if (!key) return Outcome(PlacementOutcome::kRefused, true, "no release key " + rules.releaseKey.string());
  const SignatureResult check = VerifySignature(expanded.bytes, *signature, *key);
  if (!check.ok()) return Outcome(PlacementOutcome::kRefused, true, check.error);
  if (!PlaceFileBytes(destination, expanded.bytes, true, &error))
    return Outcome(PlacementOutcome::kWriteFailed, true, error);
  if (rules.signatureBeside) {
    std::filesystem::path beside = destination;
    // += extends the file name itself, giving "Zelm.SIG"; /= would make a path below "Zelm".
    beside += kSignatureSuffix;
    PlaceFileBytes(beside, *signature, false);
  }
  return Outcome(PlacementOutcome::kPlaced, true, "");
}

const char* PlacementOutcomeText(PlacementOutcome outcome) {
  switch (outcome) {
    case PlacementOutcome::kPlaced: return "placed";
    case PlacementOutcome::kUnreadable: return "the fetched file cannot be read";
    case PlacementOutcome::kCorrupt: return "its compressed stream is damaged";
    case PlacementOutcome::kRefused: return "failed its signature check";
    case PlacementOutcome::kWriteFailed: return "could not be written in place";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

}  // namespace platform

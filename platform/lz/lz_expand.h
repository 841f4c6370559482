// The single-file compressed format the download hosts use for some files
// ("SZDD" 0x88 0xF0 0x27 0x33, mode 'A', the missing last character of the
// name, the expanded size as u32; then LZSS over a 4,096-byte window filled
// with blanks, writing from position 4,080). Any other file is taken as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kLzHeaderSize = 14;

// True when `bytes` start with the compressed format's header.
bool IsLzCompressed(std::string_view bytes);

// The expanded bytes of a compressed file, or nullopt with the reason in
// `error` (bad header, a stream that ends inside a reference, more or fewer
// bytes than the header's size).
std::optional<std::string> ExpandLz(std::string_view compressed, std::string* error = nullptr);

// The compressed form of `plain` (the hosts' tool; here for the test host,
// tests and benchmarks). ExpandLz gives `plain` back.
std::string CompressLz(std::string_view plain, char missingLastChar = '_');

enum class LzCopyOutcome {
  kExpanded,  // the source was compressed; its expansion is in place
  kCopied,    // the source was not compressed; its bytes are in place
  kFailed,    // nothing changed at the destination
};

struct LzCopyResult {
  LzCopyOutcome outcome = LzCopyOutcome::kFailed;
  std::string error;
  bool ok() const { return outcome != LzCopyOutcome::kFailed; }
};

// The bytes of `source` as they are to be placed: expanded when it is
// compressed (kExpanded), as they are otherwise (kCopied); kFailed with the
// reason when it cannot be read or its stream is corrupt.
struct ExpandedBytes {
  LzCopyOutcome outcome = LzCopyOutcome::kFailed;
  std::string bytes;
  std::string error;
  bool ok() const { return outcome != LzCopyOutcome::kFailed; }
};
ExpandedBytes ReadExpandedFile(const std::filesystem::path& source);

// Writes `bytes` beside `destination` and renames them over it (mode 0755
// first when `executable`), so a reader sees the old file or the whole new
// one; false with the reason when nothing changed.
bool PlaceFileBytes(const std::filesystem::path& destination, std::string_view bytes, bool executable,
                    std::string* error = nullptr);

// Copies `source` to `destination`, expanding it when it is compressed. The
// result is written beside the destination and renamed over it, so a reader
// sees the old file or the whole new one, and a corrupt stream, a missing
// source or a missing destination folder never replaces a good file.
LzCopyResult ExpandFile(const std::filesystem::path& source,
                        const std::filesystem::path& destination);

}  // namespace platform

/*
 * Expands and produces files in an LZ format that refers back into a 4096-byte ring window, and
 * writes results to disk. Reading loads the whole source, checks its signature, and either expands
 * it or passes the bytes through unchanged. Placing goes through a temporary file that is renamed
 * over the destination, so a failed read or expansion leaves the destination untouched. Expander
 * and compressor share no state but must agree on the window's start slot, its wrap and the match
 * lengths, or references point at the wrong bytes.
 */
#include "platform/lz/lz_expand.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace platform {
namespace {

constexpr unsigned char kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kWindowSize = 4096;
constexpr size_t kWindowStart = kWindowSize - 16;
constexpr size_t kMinMatch = 3;
// A reference keeps its length in four bits, stored less kMinMatch: 0 to 15 stands for 3 to 18.
constexpr size_t kMaxMatch = 18;

uint32_t ReadU32(const unsigned char* p) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a signed
  // int. Bytes 10 27 00 00 (hex) give 10000.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
  // Opening at the end lets tellg give the size. A negative result means it failed; an empty file
  // is valid and yields an empty string.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    SetError(error, "cannot open " + path.string());
    return std::nullopt;
  }
  const std::streamoff size = in.tellg();
  std::string bytes(size > 0 ? size_t(size) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  if (size < 0 || in.gcount() != size) {
    SetError(error, "cannot read " + path.string());
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

bool IsLzCompressed(std::string_view bytes) {
  return bytes.size() >= sizeof(kMagic) && std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) == 0;
}

// Returns the whole expansion or nothing: output must match the header's size exactly. Byte 9, the
// missing last character, is not consulted.
std::optional<std::string> ExpandLz(std::string_view compressed, std::string* error) {
  if (!IsLzCompressed(compressed)) {
    SetError(error, "not a compressed file");
    return std::nullopt;
  }
  if (compressed.size() < kLzHeaderSize) {
    SetError(error, "compressed header cut short");
    return std::nullopt;
  }
  const auto* in = reinterpret_cast<const unsigned char*>(compressed.data());
  if (in[8] != 'A') {
    SetError(error, "unknown compression mode");
    return std::nullopt;
  }
  const uint32_t size = ReadU32(in + 10);
  // Each control byte introduces at most 8 references of 18 bytes in 17 input
  // bytes; a header promising more than the stream can hold is corrupt (and
  // is not allowed to make us reserve its size).
  const size_t body = compressed.size() - kLzHeaderSize;
  // The added 1 covers a last group that is not full: 17 body bytes allow (1 + 1) * 8 * 18 = 288.
  if (uint64_t(size) > (uint64_t(body) / 17 + 1) * 8 * kMaxMatch) {
    SetError(error, "expanded size larger than the stream can hold");
    return std::nullopt;
  }
  std::string out;
  out.reserve(size);
  std::array<unsigned char, kWindowSize> window;
  // References may reach slots not yet written, which read as spaces, so the fill is part of the
  // format.
  window.fill(' ');
  size_t pos = kWindowStart;
  size_t i = kLzHeaderSize;
  const size_t end = compressed.size();
  while (i < end) {
    const unsigned control = in[i++];
    // Control bits are used from the lowest up, 1 for a literal and 0 for a reference. Input may
    // end in mid-group; the bits left over are ignored.
    for (int bit = 0; bit < 8 && i < end; ++bit) {
      if (control & (1u << bit)) {
        if (out.size() >= size) {
          SetError(error, "stream longer than its expanded size");
          return std::nullopt;
        }
        const unsigned char c = in[i++];
        out.push_back(char(c));
        window[pos] = c;
        pos = (pos + 1) & (kWindowSize - 1);
      } else {
        if (i + 1 >= end) {
          SetError(error, "stream ends inside a reference");
          return std::nullopt;
        }
        const unsigned b0 = in[i], b1 = in[i + 1];
        i += 2;
        // The high nibble of the second byte supplies bits 8 to 11 of the slot. Bytes F0 F2 give
        // slot 0xFF0 (4080) and length 2 + 3 = 5.
        size_t from = b0 | ((b1 & 0xF0u) << 4);
        const size_t length = (b1 & 0x0Fu) + kMinMatch;
        if (out.size() + length > size) {
          SetError(error, "stream longer than its expanded size");
          return std::nullopt;
        }
        // Copying bytewise lets a reference read what it has just written: starting one slot
        // behind pos, it repeats that byte for its whole length.
        for (size_t k = 0; k < length; ++k) {
          const unsigned char c = window[from];
          from = (from + 1) & (kWindowSize - 1);
          out.push_back(char(c));
          window[pos] = c;
          pos = (pos + 1) & (kWindowSize - 1);
        }
      }
    }
  }
  // Excess output was refused inside the loop, so only a short stream can fail here.
  if (out.size() != size) {
    SetError(error, "stream ends before its expanded size");
    return std::nullopt;
  }
  return out;
}

// Writes the header, then groups of one control byte and up to eight items. Empty input gives the
// header alone, which ExpandLz turns back into an empty string.
std::string CompressLz(std::string_view plain, char missingLastChar) {
  std::string out(reinterpret_cast<const char*>(kMagic), sizeof(kMagic));
  out.push_back('A');
  out.push_back(missingLastChar);
  const uint32_t size = uint32_t(plain.size());
  for (int k = 0; k < 4; ++k) out.push_back(char((size >> (8 * k)) & 0xFF));

  // Greedy matching against the window as the expander keeps it; a hash of
  // the last position of each three-byte start keeps it linear.
  std::array<unsigned char, kWindowSize> window;
  window.fill(' ');
  std::vector<int64_t> lastAt(1 << 16, -1);  // plain offset of the latest 3-byte start
  // Reads three bytes, so callers first check that i + kMinMatch stays within the input. Different
  // triples can share a value, so a candidate is compared byte by byte before use.
  auto hash = [&](size_t at) {
    return (unsigned(uint8_t(plain[at])) << 8 ^ unsigned(uint8_t(plain[at + 1])) << 4 ^
            unsigned(uint8_t(plain[at + 2]))) & 0xFFFF;
  };
  size_t pos = kWindowStart;
  size_t i = 0;
  while (i < plain.size()) {
    const size_t controlAt = out.size();
    out.push_back(0);
    unsigned char control = 0;
    for (int bit = 0; bit < 8 && i < plain.size(); ++bit) {
      size_t bestLen = 0;
      size_t bestFrom = 0;
      if (i + kMinMatch <= plain.size()) {
        const int64_t cand = lastAt[hash(i)];
        // A match may overlap the bytes it writes (the expander copies byte
        // by byte), but its start must stay far enough back that the copy
        // never overwrites bytes it has still to read.
        if (cand >= 0 && i - size_t(cand) <= kWindowSize - kMaxMatch) {
          size_t len = 0;
          const size_t limit = std::min(kMaxMatch, plain.size() - i);
          while (len < limit && plain[size_t(cand) + len] == plain[i + len]) ++len;
          if (len >= kMinMatch) {
            bestLen = len;
            // Plain offset 0 sits in slot kWindowStart, so offset 20 is in slot (4080 + 20) & 4095
            // = 4.
            bestFrom = (kWindowStart + size_t(cand)) & (kWindowSize - 1);
          }
        }
      }
      if (bestLen >= kMinMatch) {
        // For "aaaaaa" the first byte goes out as a literal, then offset 0 matches the other five:
        // slot 4080, length 5, written as F0 F2.
        out.push_back(char(bestFrom & 0xFF));
        out.push_back(char(((bestFrom >> 4) & 0xF0) | (bestLen - kMinMatch)));
        for (size_t k = 0; k < bestLen; ++k) {
          // Positions inside a match are recorded too, so later matches can start there.
          if (i + kMinMatch <= plain.size()) lastAt[hash(i)] = int64_t(i);
          window[pos] = uint8_t(plain[i]);
          pos = (pos + 1) & (kWindowSize - 1);
          ++i;
        }
      } else {
        control |= uint8_t(1u << bit);
        out.push_back(plain[i]);
        if (i + kMinMatch <= plain.size()) lastAt[hash(i)] = int64_t(i);
        window[pos] = uint8_t(plain[i]);
        pos = (pos + 1) & (kWindowSize - 1);
        ++i;
      }
    }
    // Filled in once the group's items are known, by index because out may have reallocated. A
    // literal followed by one reference gives 1.
    out[controlAt] = char(control);
  }
  return out;
}

ExpandedBytes ReadExpandedFile(const std::filesystem::path& source) {
  ExpandedBytes result;
  auto bytes = ReadWholeFile(source, &result.error);
  if (!bytes) return result;
  if (IsLzCompressed(*bytes)) {
    auto plain = ExpandLz(*bytes, &result.error);
    if (!plain) {
      // ExpandLz sees only bytes, so the file name is added here; ReadWholeFile's errors already
      // carry the path.
      result.error = source.filename().string() + ": " + result.error;
      return result;
    }
    result.bytes = std::move(*plain);
    result.outcome = LzCopyOutcome::kExpanded;
  } else {
    result.bytes = std::move(*bytes);
    result.outcome = LzCopyOutcome::kCopied;
  }
  return result;
}

bool PlaceFileBytes(const std::filesystem::path& destination, std::string_view bytes, bool executable,
                    std::string* error) {
  std::error_code ec;
  std::filesystem::path temp = destination;
  // Staying in the destination's directory keeps the rename within one file system, and the
  // process id keeps two processes from sharing a temporary file.
  temp += ".lz-" + std::to_string(::getpid()) + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      SetError(error, "cannot create " + temp.string());
      return false;
    }
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Flushing brings a failure of buffered output, such as a full disk, into the stream state
    // before it is tested.
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      SetError(error, "cannot write " + temp.string());
      return false;
    }
  }
  if (executable) {
    using std::filesystem::perms;
    // Done before the rename, so the mode arrives together with the file.
    std::filesystem::permissions(temp, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                           perms::others_exec, ec);
  }
  std::filesystem::rename(temp, destination, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    SetError(error, "cannot replace " + destination.string());
    return false;
  }
  return true;
}

LzCopyResult ExpandFile(const std::filesystem::path& source, const std::filesystem::path& destination) {
  ExpandedBytes read = ReadExpandedFile(source);
  LzCopyResult result;
  result.error = std::move(read.error);
  if (!read.ok()) return result;
  if (!PlaceFileBytes(destination, read.bytes, false, &result.error)) return result;
  // Set only once the file is in place; earlier returns keep the default outcome along with the
  // error text.
  result.outcome = read.outcome;
  return result;
}

}  // namespace platform

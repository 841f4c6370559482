/*
 * Computes the checksum and stores or checks it in an open file. Both file functions first read
 * the whole file into memory and hand the bytes to XorChecksum.
 */
#include "common/xor_checksum.h"

#include <cstring>
#include <vector>

namespace {

uint32_t WordAt(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadWhole(FILE* file, std::vector<uint8_t>& bytes) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  bytes.resize(size_t(size));
  return bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

uint32_t XorChecksum(std::span<const uint8_t> bytes) {
  const size_t words = bytes.size() / 4;
  uint32_t sum = 0;
  // Testing i + 1 < words, not i < words - 1, keeps a count of zero from wrapping round. Fewer
  // than three words give 0.
  for (size_t i = 1; i + 1 < words; ++i) sum ^= WordAt(bytes.data() + 4 * i);
  return sum;
}

int WriteXorChecksum(FILE* file) {
  std::vector<uint8_t> bytes;
  if (!file || !ReadWhole(file, bytes)) return 0;
  // Word 0 is not counted, so an old checksum there does not change the new one.
  const uint32_t sum = XorChecksum(bytes);
  const uint8_t word[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
  // The seek is also what C requires between reading and writing on the same stream.
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(word, 1, 4, file) != 4) return 0;
  return std::fseek(file, 0, SEEK_END) == 0 ? 1 : 0;
}

int VerifyXorChecksum(FILE* file) {
  std::vector<uint8_t> bytes;
  if (!file || !ReadWhole(file, bytes) || bytes.size() < 4) return 0;
  return WordAt(bytes.data()) == XorChecksum(bytes) ? 1 : 0;
}

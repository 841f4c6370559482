/*
 * Checks the checksum over byte lists in memory, then its storing and verifying in a temporary
 * file.
 */
#include "common/xor_checksum.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct ChecksumCase {
  std::vector<uint8_t> bytes;
  uint32_t sum;
};

// The first word and the last whole word are not counted; a torn tail is not a word.
TEST(XorChecksum, CountsTheWordsBetweenTheFirstAndTheLast) {
  // In the fifth case the words 1 and 0x80000002 give 0x80000003. The last case has 13 bytes, so
  // three whole words, and just the middle one counts.
  const ChecksumCase cases[] = {
      {{}, 0},
      {{9, 9, 9, 9}, 0},
      {{9, 9, 9, 9, 1, 2, 3, 4}, 0},
      {{9, 9, 9, 9, 1, 0, 0, 0, 0xFF, 0, 0, 0}, 1},
      {{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0x80, 7, 7, 7, 7}, 0x80000003u},
      {{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 5}, 1},
  };
  for (const ChecksumCase& c : cases) EXPECT_EQ(XorChecksum(c.bytes), c.sum) << c.bytes.size() << " bytes";
}

TEST(XorChecksum, WrittenChecksumVerifiesAndAChangedWordFails) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const uint8_t bytes[] = {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0xCC, 0xDD};
  ASSERT_EQ(std::fwrite(bytes, 1, sizeof bytes, file), sizeof bytes);
  ASSERT_EQ(WriteXorChecksum(file), 1);
  uint8_t first[4] = {};
  std::rewind(file);
  ASSERT_EQ(std::fread(first, 1, 4, file), 4u);
  // 0x44332211 ^ 0x04030201 is 0x40302010, stored low byte first.
  EXPECT_EQ(first[0], 0x10);
  EXPECT_EQ(first[3], 0x40);
  std::rewind(file);
  EXPECT_EQ(VerifyXorChecksum(file), 1);
  // Offset 5 lies in the second word, which is counted. Clearing its 0x22 turns the sum into
  // 0x40300210 while the stored word stays as it was.
  std::fseek(file, 5, SEEK_SET);
  std::fputc(0, file);
  std::rewind(file);
  EXPECT_EQ(VerifyXorChecksum(file), 0);
  std::fclose(file);
}

}  // namespace

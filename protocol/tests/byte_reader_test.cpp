/*
 * Checks the cursors and helpers that read and write packed messages against hand-written bytes. A
 * reader moves through its buffer in field order, and the first read that would pass the end fails
 * it for good; reads at a given offset stay apart from that state. The writer keeps the same
 * sticky failure. Counts taken from a message are tested against both the layout's room and the
 * received length, and in-place swaps and fixed text fields against their own bounds.
 */
#include "protocol/byte_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace protocol {
namespace {

// Takes ints so that hex bytes and character literals can share one list; the cast keeps the low 8
// bits, so 0xFF becomes one byte of value 255.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

TEST(ByteReader, ReadsLittleAndBigEndianFieldsInOrder) {
  // The fields take 1 + 2 + 4 + 4 + 8 + 4 = 23 bytes, the whole buffer, so a read that moved the
  // cursor by a wrong width would spoil the later values or the final Remaining() of 0.
  const auto data = Bytes({0x01, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78,
                           0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 'M', 'O', 'R', 0});
  ByteReader r(data);
  uint8_t u8 = 0;
  int16_t i16 = 0;
  uint32_t le = 0;
  uint32_t be = 0;
  int64_t i64 = 0;
  std::string text;
  ASSERT_TRUE(r.ReadU8(u8));
  ASSERT_TRUE(r.ReadI16(i16));
  ASSERT_TRUE(r.ReadU32(le));
  ASSERT_TRUE(r.ReadU32Be(be));
  ASSERT_TRUE(r.ReadI64(i64));
  ASSERT_TRUE(r.ReadText(4, text));
  EXPECT_EQ(u8, 1);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(le, 0x12345678u);
  EXPECT_EQ(be, 0x12345678u);
  EXPECT_EQ(i64, 0x1122334455667788);
  EXPECT_EQ(text, "MOR");
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_TRUE(r.Ok());
}

// Each read that would pass the end is refused, leaves its output and the
// cursor alone, and fails the reader for every later read.
TEST(ByteReader, RefusesEveryReadPastItsLength) {
  struct Case {
    const char* name;
    std::size_t length;  // bytes available
    std::size_t skip;    // consumed before the read
    // Returns true when the read wrongly succeeds or, in the cases that preset a value, when a
    // refused read has changed it; one EXPECT_FALSE then covers both.
    std::function<bool(ByteReader&)> read;
  };
  const std::vector<Case> cases = {
      {"u8 on empty", 0, 0, [](ByteReader& r) { uint8_t v = 7; return r.ReadU8(v) || v != 7; }},
      {"i16 with one byte", 1, 0, [](ByteReader& r) { int16_t v = 7; return r.ReadI16(v) || v != 7; }},
      {"u16 after skip", 5, 4, [](ByteReader& r) { uint16_t v = 7; return r.ReadU16(v) || v != 7; }},
      {"i32 with three bytes", 3, 0, [](ByteReader& r) { int32_t v = 7; return r.ReadI32(v) || v != 7; }},
      {"u32 big-endian with two left", 6, 4, [](ByteReader& r) { uint32_t v = 7; return r.ReadU32Be(v) || v != 7; }},
      {"i64 with seven bytes", 7, 0, [](ByteReader& r) { int64_t v = 7; return r.ReadI64(v) || v != 7; }},
      {"chars one short", 10, 0, [](ByteReader& r) { char f[11] = {}; return r.ReadChars(f); }},
      {"text one short", 3, 0, [](ByteReader& r) { std::string s = "x"; return r.ReadText(4, s) || s != "x"; }},
      {"record larger than data", 8, 0, [](ByteReader& r) { std::array<char, 9> a{}; return r.ReadRecord(a); }},
      {"slice past end", 4, 2, [](ByteReader& r) { ByteReader s; return r.ReadSlice(3, s); }},
      {"seek past end", 4, 0, [](ByteReader& r) { return r.Seek(5); }},
      {"skip past end", 4, 1, [](ByteReader& r) { return r.Skip(4); }},
  };
  // The storage is longer than any length a case gives its reader, so a read past that length
  // would still land in real memory and show up as a wrong result.
  const std::vector<std::byte> data(16, std::byte{0xAB});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteReader r(data.data(), c.length);
    ASSERT_TRUE(r.Skip(c.skip));
    EXPECT_FALSE(c.read(r));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Position(), c.skip);
    // Some cases still have bytes left here: "u16 after skip" has one of its five. That read is
    // refused because of the earlier failure, not for want of data.
    uint8_t after = 0;
    EXPECT_FALSE(r.ReadU8(after)) << "a failed reader stays failed";
  }
}

TEST(ByteReader, ReadsAtOffsetsOnlyInsideTheLength) {
  const auto data = Bytes({0x31, 0x04, 0, 0, 0xFF, 0xFF, 0x00, 0x01});
  ByteReader r(data);
  EXPECT_EQ(r.At<int32_t>(0), 1073);
  EXPECT_EQ(r.At<int16_t>(4), -1);
  EXPECT_EQ(r.AtBe<uint16_t>(6), 1);
  EXPECT_EQ(r.At<int32_t>(5), std::nullopt);
  EXPECT_EQ(r.At<uint8_t>(8), std::nullopt);
  // Adding the 8 bytes of an int64 to this offset wraps round to 5, which looks inside the 8-byte
  // buffer; the bounds check must not rest on that sum.
  EXPECT_EQ(r.At<int64_t>(SIZE_MAX - 2), std::nullopt);
  EXPECT_EQ(r.TextAt(6, 3), std::nullopt);
  EXPECT_TRUE(r.Ok()) << "reads at an offset do not fail the cursor";
}

TEST(ByteReader, BoundsCountsByCapacityAndLength) {
  struct Case {
    int64_t count;
    std::size_t length;
    std::optional<std::size_t> expected;
  };
  // 8-byte head, 82-byte entries, room for ten: a trade confirmation.
  const Case cases[] = {
      {0, 8, 0},       {1, 90, 1},      {10, 828, 10},         {3, 1028, 3},
      {2, 171, std::nullopt},  // second entry ends one byte past the length
      {11, 1028, std::nullopt}, {-1, 828, std::nullopt}, {1, 4, std::nullopt},
      {INT32_MAX, 828, std::nullopt},
  };
  for (const Case& c : cases) {
    // One entry needs 8 + 82 = 90 bytes, two need 172 and ten need 828. Eleven would fit in 1028
    // bytes (910) but exceed the room for ten.
    SCOPED_TRACE(testing::Message() << "count " << c.count << " length " << c.length);
    EXPECT_EQ(BoundedCount(c.count, 8, 82, c.length, 10), c.expected);
  }
}

TEST(ByteReader, ConvertsBigEndianFieldsInPlaceWithinTheBuffer) {
  auto data = Bytes({0x00, 0x00, 0x07, 0x6D, 0x01, 0x02});
  EXPECT_TRUE(SwapBe32InPlace(data, 0));
  EXPECT_EQ(LoadLe32(data.data()), 1901u);
  EXPECT_TRUE(SwapBe16InPlace(data, 4));
  EXPECT_EQ(LoadLe16(data.data() + 4), 0x0102);
  // Four bytes from offset 3 would end at 7 in a 6-byte buffer, and would have touched bytes 4 and
  // 5, which are compared again below.
  EXPECT_FALSE(SwapBe32InPlace(data, 3));
  EXPECT_FALSE(SwapBe64InPlace(data, 0));
  EXPECT_EQ(LoadLe16(data.data() + 4), 0x0102) << "a refused swap changes nothing";
}

TEST(ProtocolByteWriter, WritesFieldsAndRefusesWhatDoesNotFit) {
  std::array<std::byte, 12> buffer{};
  ByteWriter w{std::span<std::byte>(buffer)};
  ASSERT_TRUE(w.WriteI32(1131));
  ASSERT_TRUE(w.WriteText("abc", 4));
  ASSERT_TRUE(w.WriteU16Be(0x0102));
  // 4 + 4 + 2 bytes are used, leaving two of twelve. The one-byte write that follows would fit, so
  // only the sticky failure refuses it; the last two bytes stay zero.
  EXPECT_FALSE(w.WriteI32(5)) << "two bytes left";
  EXPECT_FALSE(w.WriteU8(1)) << "a failed writer stays failed";
  const auto expected = Bytes({0x6B, 0x04, 0, 0, 'a', 'b', 'c', 0, 0x01, 0x02, 0, 0});
  EXPECT_EQ(std::vector<std::byte>(buffer.begin(), buffer.end()), expected);

  std::array<std::byte, 8> small{};
  ByteWriter t{std::span<std::byte>(small)};
  EXPECT_FALSE(t.WriteText("abcd", 4)) << "no room for the terminator";
  EXPECT_EQ(t.Position(), 0u);
  // Filled with 'x' and no terminator, so a partial copy by the refused call would show in the
  // first character.
  char field[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(SetFixedText(field, "abcd"));
  EXPECT_EQ(field[0], 'x');
  EXPECT_TRUE(SetFixedText(field, "ab"));
  EXPECT_EQ(FixedText(field), "ab");
}

}  // namespace
}  // namespace protocol

/*
 * Tests the expander from three sides: hand-built streams with known results, round trips through
 * CompressLz, and whole-file copies in a temporary folder. Header supplies the 14 bytes that most
 * of the hand-made streams start with, so those cases do not depend on the compressor. The file
 * test runs its copies in sequence onto one destination, and Slurp reads that back after each to
 * show what replaced it and what did not.
 */
#include "platform/lz/lz_expand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The size goes in low byte first: 4000000 is 0x3D0900, stored as 00 09 3D 00. The literal is
// split before "A_" because a hex escape takes every hex digit after it, and would swallow the A.
std::string Header(uint32_t size) {
  std::string h = "SZDD\x88\xF0\x27\x33" "A_";
  for (int k = 0; k < 4; ++k) h.push_back(char((size >> (8 * k)) & 0xFF));
  return h;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Hand-made streams: the bytes a host's compressor writes, built by hand.
TEST(ExpandLz, HandMadeStreams) {
  struct Case {
    const char* what;
    std::string stream;
    std::optional<std::string> expanded;
  };
  // Explicit lengths keep the zero bytes, where a plain C string would end. Control bits are taken
  // from the lowest up, 1 for a literal and 0 for a two-byte reference: 0x01 in "blank window"
  // gives the literal x, then a reference to position 0 of length 0 + 3.
  const Case cases[] = {
      // Control 0xFF: eight literals.
      {"literals", Header(3) + std::string("\x07" "abc", 4), std::string("abc")},
      // Literals "ab", then a reference to window 4080 (where "ab" went),
      // length 3 + 3 = 6: the copy overlaps what it writes.
      {"overlapping reference", Header(8) + std::string("\x03" "ab" "\xF0\xF3", 5), std::string("abababab")},
      // A reference into the blank-filled window before anything was written.
      {"blank window", Header(4) + std::string("\x01" "x" "\x00\x00", 4), std::string("x   ")},
      {"empty file", Header(0), std::string()},
      {"ends inside a reference", Header(6) + std::string("\x00\xF0", 2), std::nullopt},
      {"shorter than its size", Header(5) + std::string("\x07" "abc", 4), std::nullopt},
      {"longer than its size", Header(2) + std::string("\x07" "abc", 4), std::nullopt},
      {"size beyond what the stream can hold", Header(4000000) + std::string("\x00\x00\x0F", 3), std::nullopt},
      {"unknown mode", std::string("SZDD\x88\xF0\x27\x33" "B_\x03\x00\x00\x00\x07" "abc", 18), std::nullopt},
      {"header cut short", std::string("SZDD\x88\xF0\x27\x33" "A", 9), std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto out = platform::ExpandLz(c.stream, &error);
    EXPECT_EQ(out, c.expanded) << c.what;
    if (!c.expanded) {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
}

TEST(ExpandLz, CompressorRoundTrips) {
  std::string varied;
  // The values repeat after 251 bytes, and 20,000 of them wrap the 4,096-byte window several
  // times.
  for (int i = 0; i < 20000; ++i) varied.push_back(char((i * 7919) % 251));
  const std::string inputs[] = {"", "a", std::string(10000, ' '), std::string(10000, 'z'),
                                "SCRIP|MASTER|" + std::string(300, 'x') + "|END\r\n", varied,
                                varied + varied + std::string(5000, '\0')};
  for (const auto& plain : inputs) {
    const std::string packed = platform::CompressLz(plain);
    ASSERT_TRUE(platform::IsLzCompressed(packed));
    EXPECT_EQ(platform::ExpandLz(packed), plain) << plain.size();
  }
  // A reference covers at most 15 + 3 = 18 bytes, so 10,000 equal bytes take about 556 two-byte
  // references, 70 control bytes and the header: near 1,200.
  EXPECT_LT(platform::CompressLz(std::string(10000, 'z')).size(), 2000u);
}

class ExpandFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdp-lz-" + std::to_string(getpid()));
    // Process ids come round again, and a leftover file would upset the count at the end of the
    // test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  fs::path dir_;
};

TEST_F(ExpandFileTest, ExpandsCopiesAndNeverReplacesAGoodFileWithABadOne) {
  Write(dir_ / "packed", platform::CompressLz("the expanded text\n"));
  Write(dir_ / "plain", "not compressed\r\n");
  Write(dir_ / "dest", "good contents");
  auto r = platform::ExpandFile(dir_ / "packed", dir_ / "dest");
  EXPECT_EQ(r.outcome, platform::LzCopyOutcome::kExpanded);
  EXPECT_EQ(Slurp(dir_ / "dest"), "the expanded text\n");
  r = platform::ExpandFile(dir_ / "plain", dir_ / "dest");
  EXPECT_EQ(r.outcome, platform::LzCopyOutcome::kCopied);
  EXPECT_EQ(Slurp(dir_ / "dest"), "not compressed\r\n");

  std::string torn = platform::CompressLz(std::string(5000, 'q') + "tail");
  // The header still promises 5,004 bytes, but the stream now ends early.
  torn.resize(torn.size() - 3);
  Write(dir_ / "torn", torn);
  for (const auto& source : {dir_ / "torn", dir_ / "absent"}) {
    r = platform::ExpandFile(source, dir_ / "dest");
    EXPECT_EQ(r.outcome, platform::LzCopyOutcome::kFailed) << source;
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(Slurp(dir_ / "dest"), "not compressed\r\n") << source;
  }
  r = platform::ExpandFile(dir_ / "plain", dir_ / "no-folder" / "dest");
  EXPECT_EQ(r.outcome, platform::LzCopyOutcome::kFailed);
  // Nothing half-written is left beside the destination.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  // These are packed, plain, dest and torn; a temporary left by a failed copy would make five.
  EXPECT_EQ(files, 4u);
}

}  // namespace

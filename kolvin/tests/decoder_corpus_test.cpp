// The fuzz target's committed corpus, replayed as an ordinary test: every
// input decodes, or is refused, without reading past its datagram.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kolvin/fuzz/decoder_fuzz_input.h"

namespace {

TEST(KolvinDecoderCorpus, EveryCommittedInputDecodesOrIsRefused) {
  const std::filesystem::path corpus = std::filesystem::path(KDP_SOURCE_DIR) / "kolvin" / "fuzz" / "corpus";
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kolvinfuzz::DecodeOneInput(bytes.data(), bytes.size()), 0) << entry.path();
    ++inputs;
  }
  EXPECT_GE(inputs, 10u);
}

}  // namespace

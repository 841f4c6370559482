// The fuzz target's committed corpus, replayed as an ordinary test: every
// input decodes, or is refused, without reading past its datagram.
#include <gtest/gtest.h>

#include "kolvin/fuzz/decoder_fuzz_input.h"
#include "testing/support/build_paths.h"
#include "testing/support/corpus_replay.h"

namespace {

TEST(KolvinDecoderCorpus, EveryCommittedInputDecodesOrIsRefused) {
  const size_t inputs = testsupport::ReplayCorpus(std::filesystem::path(KDP_SOURCE_DIR) / "kolvin" / "fuzz" / "corpus",
                                                  kolvinfuzz::DecodeOneInput);
  EXPECT_GE(inputs, 10u);
}

}  // namespace

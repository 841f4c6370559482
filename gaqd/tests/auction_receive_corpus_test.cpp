// The auction receiver's fuzz corpus, replayed as an ordinary test: every
// committed input is taken or dropped by the link without leaving its
// buffers (the sanitizer builds check the bounds) and without ending the
// gateway.
#include <gtest/gtest.h>

#include "gaqd/fuzz/auction_receive_fuzz_input.h"
#include "gaqd_test_support.h"
#include "testing/support/build_paths.h"
#include "testing/support/corpus_replay.h"

namespace {

TEST(AuctionReceiveCorpus, EveryCommittedInputIsTakenOrDropped) {
  gaqdtest::TempInstallation install;  // the gateway's logs go there
  const size_t inputs =
      testsupport::ReplayCorpus(std::filesystem::path(KDP_SOURCE_DIR) / "gaqd" / "fuzz" / "auction_corpus",
                                auctionfuzz::ReceiveOneInput);
  EXPECT_GE(inputs, 10u);
}

}  // namespace

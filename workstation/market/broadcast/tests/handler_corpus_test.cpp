// The handlers' fuzz corpus, replayed as an ordinary test: every committed
// input is applied without a fault (run under the sanitizers in the fuzz build).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "testing/support/corpus_replay.h"
#include "workstation/market/broadcast/fuzz/handler_fuzz_input.h"

namespace {

TEST(BroadcastHandlerCorpus, EveryCommittedInputIsApplied) {
  platform::ScopedWindowSystem windows;
  broadcast_fuzz::SetUp();
  const size_t inputs = testsupport::ReplayCorpus(
      std::filesystem::path(KDP_SOURCE_DIR) / "workstation" / "market" / "broadcast" / "fuzz" / "corpus",
      broadcast_fuzz::ApplyOneInput);
  EXPECT_GE(inputs, 30u);
  EXPECT_GT(int32_t(Broadcast().types[0].count), 0);
  std::error_code ignored;
  std::filesystem::remove_all(Broadcast().installFolder, ignored);
  ResetBroadcast();
  ResetMarketDataTables();
  ResetScripMaster();
  ResetFrame();
}

}  // namespace

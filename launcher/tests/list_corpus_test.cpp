// The list readers' fuzz corpus, replayed as an ordinary test: every
// committed input is read without a fault and within the capacities (run
// under the sanitizers in the fuzz build).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "launcher/fuzz/list_fuzz_input.h"
#include "testing/support/build_paths.h"
#include "testing/support/corpus_replay.h"

namespace {

TEST(LauncherListCorpus, EveryCommittedInputIsRead) {
  const size_t inputs = testsupport::ReplayCorpus(
      std::filesystem::path(KDP_SOURCE_DIR) / "launcher" / "fuzz" / "corpus", launcher_fuzz::ReadOneListInput);
  EXPECT_GE(inputs, 16u);
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("launcher-fuzz-" + std::to_string(::getpid())),
                              ignored);
}

}  // namespace

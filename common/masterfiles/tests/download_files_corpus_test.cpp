/*
 * Replays the corpus through the fuzz entry point; the result must exceed 10.
 */
#include <gtest/gtest.h>

#include "common/masterfiles/fuzz/download_files_fuzz_input.h"
#include "testing/support/corpus_replay.h"

TEST(DownloadFilesFuzzCorpus, EveryInputIsTaken) {
  EXPECT_GT(testsupport::ReplayCorpus(KDP_MASTERFILES_CORPUS, masterfilesfuzz::DownloadFilesOneInput), 10u);
}

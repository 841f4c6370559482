// A pass cut into more pieces than threads: each piece runs once, the first
// on the calling thread and the others on whichever thread takes them, and a
// failure comes back to the caller as the first by piece.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "workstation/market/load_parts.h"

namespace {

TEST(RunLoadParts, EachPartRunsOnceOnNoMoreThreadsThanAsked) {
  struct Case {
    size_t parts;
    size_t threads;
  };
  for (const Case c : {Case{1, 1}, Case{7, 1}, Case{16, 4}, Case{3, 8}, Case{5, 0}}) {
    std::vector<std::atomic<int>> runs(c.parts);
    std::mutex guard;
    std::set<std::thread::id> seen;
    std::thread::id firstPartOn;
    RunLoadParts(
        c.parts,
        [&](size_t k) {
          runs[k].fetch_add(1);
          std::lock_guard<std::mutex> lock(guard);
          seen.insert(std::this_thread::get_id());
          if (k == 0) firstPartOn = std::this_thread::get_id();
        },
        c.threads);
    const std::string which = std::to_string(c.parts) + " parts on " + std::to_string(c.threads);
    for (size_t k = 0; k < c.parts; ++k) EXPECT_EQ(runs[k].load(), 1) << which << ", part " << k;
    const size_t most = c.threads == 0 || c.threads > c.parts ? c.parts : c.threads;
    EXPECT_LE(seen.size(), most) << which;
    // The calling thread's own part, where a part may show a box.
    EXPECT_EQ(firstPartOn, std::this_thread::get_id()) << which;
  }
}

TEST(RunLoadParts, TheFirstFailureByPartComesBackAfterEveryPartHasRun) {
  std::atomic<int> ran{0};
  try {
    RunLoadParts(
        12,
        [&](size_t k) {
          ran.fetch_add(1);
          if (k == 9 || k == 4) throw std::runtime_error("part " + std::to_string(k));
        },
        3);
    FAIL() << "no failure came back";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 4");
  }
  EXPECT_EQ(ran.load(), 12);
}

TEST(LoadPieces, FourAThreadWhereTheBytesAllowAndNeverFewerThanTheThreads) {
  EXPECT_EQ(LoadPieces(1, size_t(64) << 20), 1u);
  EXPECT_EQ(LoadPieces(8, size_t(20) << 20), 8 * kPiecesPerThread);
  // 1 MB in pieces of at least 64 KB: 16, fewer than four for each of eight threads.
  EXPECT_EQ(LoadPieces(8, size_t(1) << 20), 16u);
  EXPECT_EQ(LoadPieces(4, 1000), 4u);
}

}  // namespace

// A fuzz target's committed corpus, replayed as an ordinary test: each file
// of the folder is handed to the target's one-input function, and every
// input it does not take (a result other than 0) fails the test, named.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace testsupport {

// Replays every file of `corpus` through `one`; returns how many there were
// (0, and a failure, when the folder is missing).
inline size_t ReplayCorpus(const std::filesystem::path& corpus, const std::function<int(const uint8_t*, size_t)>& one) {
  if (!std::filesystem::is_directory(corpus)) {
    ADD_FAILURE() << "no corpus folder " << corpus;
    return 0;
  }
  size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(one(bytes.data(), bytes.size()), 0) << entry.path();
    ++inputs;
  }
  return inputs;
}

}  // namespace testsupport

// What the report tests share: a ui whose boxes are scripted and recorded,
// and the golden texts under tests/golden (DORVIK_GOLDEN_OUT=<folder> writes
// the texts there instead of comparing).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dorvik/framework/report_steps.h"
#include "platform/window/message_box.h"
#include "testing/support/build_paths.h"

namespace dorvik::testing {

struct ScriptedUi : ReportUi {
  std::deque<int> answers;  // for Yes/No boxes, in order; IDYES when none left
  std::vector<std::string> boxes;  // "caption: text"
  std::vector<std::string> replies;
  int busy = 0;  // Busy(true) less Busy(false)
  int Box(std::string_view text, std::string_view caption, uint32_t flags, bool) override {
    boxes.push_back(std::string(caption) + ": " + std::string(text));
    if ((flags & 0xF) != platform::MB_YESNO) return platform::IDOK;
    if (answers.empty()) return platform::IDYES;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void Reply(std::string_view text) override { replies.emplace_back(text); }
  void Busy(bool on) override { busy += on ? 1 : -1; }
};

inline void ExpectGolden(const std::string& name, const std::string& text) {
  if (const char* rewrite = std::getenv("DORVIK_GOLDEN_OUT")) {
    std::ofstream(std::filesystem::path(rewrite) / name, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return;
  }
  const std::filesystem::path golden = std::filesystem::path(KDP_SOURCE_DIR) / "dorvik/tests/golden" / name;
  std::ifstream in(golden, std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(expected.empty()) << "no golden text " << golden;
  EXPECT_EQ(text, expected) << name;
}

}  // namespace dorvik::testing

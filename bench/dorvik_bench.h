// What dorvik32's report benches share: a ui that answers Yes, and the loop
// that times one report into memory against reading its input and writing
// as many bytes as it wrote (counter "ratio").
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "platform/window/message_box.h"

namespace dorvikbench {

struct YesUi : dorvik::ReportUi {
  int Box(std::string_view, std::string_view, uint32_t flags, bool) override {
    return (flags & 0xF) == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
  }
  void Reply(std::string_view) override {}
  void Busy(bool) override {}
};

// `report` prints `input` through the opener it is given.
inline void TimeAgainstReadAndWrite(benchmark::State& state, const std::filesystem::path& input,
                                    const std::function<void(const dorvik::SinkOpener&)>& report) {
  double reportSeconds = 0, baselineSeconds = 0;
  size_t written = 0;
  for (auto _ : state) {
    std::string bytesOut;
    const auto a = std::chrono::steady_clock::now();
    report([&bytesOut](const std::string&) { return std::make_unique<dorvik::MemorySink>(bytesOut); });
    const auto b = std::chrono::steady_clock::now();
    std::ifstream in(input, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string copy;
    copy.reserve(bytesOut.size());
    while (copy.size() < bytesOut.size())
      copy.append(bytes, 0, std::min(bytes.size(), bytesOut.size() - copy.size()));
    benchmark::DoNotOptimize(copy.data());
    const auto c = std::chrono::steady_clock::now();
    reportSeconds += std::chrono::duration<double>(b - a).count();
    baselineSeconds += std::chrono::duration<double>(c - b).count();
    written = bytesOut.size();
  }
  state.counters["ratio"] = baselineSeconds > 0 ? reportSeconds / baselineSeconds : 0;
  state.counters["report_bytes"] = static_cast<double>(written);
}

}  // namespace dorvikbench

// Parsing 500,000 6A7A list lines into their rows, against splitting the
// same text into its lines in the same loop (counter "ratio"; the parse's
// cost over a plain read).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/text_lines.h"
#include "dorvik/reports/six_a_seven_a_report.h"

namespace {

// Builds a pipe-separated list in memory and times two steps over it in turn. SplitLines cuts the
// text into views, then ReadSixASevenARow turns the lines after the first into rows. The second
// step works on the views of the first, so the order is fixed and `text` must outlive them. The
// ratio sets parsing alone, without the split, against the split.
std::string ListText(int64_t records) {
  std::string text = "14-03-26|10:30|\r\n";
  for (int64_t i = 0; i < records; ++i)
    text += std::to_string(500000 + i % 900) + "|1234|S|" + std::to_string(7000 + i) + "|B|C|" +
            std::to_string(100 * (i % 50 + 1)) + "|" + std::to_string(1234500 + i) +
            "|14/03/2026|CUST0001|Y|55|CN-2026-0001|CHECKED|" + std::to_string(i % 3) + "|\r\n";
  return text;
}

void BM_ParseSixASevenAAgainstSplitting(benchmark::State& state) {
  const std::string text = ListText(state.range(0));
  double parseSeconds = 0, readSeconds = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    const std::vector<std::string_view> lines = SplitLines(text);
    benchmark::DoNotOptimize(lines.data());
    const auto b = std::chrono::steady_clock::now();
    std::vector<dorvik::SixASevenARow> rows;
    rows.reserve(lines.size());
    for (size_t i = 1; i < lines.size(); ++i) rows.push_back(dorvik::ReadSixASevenARow(lines[i], false));
    benchmark::DoNotOptimize(rows.data());
    const auto c = std::chrono::steady_clock::now();
    readSeconds += std::chrono::duration<double>(b - a).count();
    parseSeconds += std::chrono::duration<double>(c - b).count();
  }
  state.counters["ratio"] = readSeconds > 0 ? parseSeconds / readSeconds : 0;
}
// Two sizes, ten times apart, show whether the ratio holds as the list grows.
BENCHMARK(BM_ParseSixASevenAAgainstSplitting)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

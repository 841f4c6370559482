// The index trend window's repaint with a full day's list of 5,000 points
// (frame, axis, time grid and bars or line) against filling the same client
// rectangle, one of each per iteration so a busy machine weighs on both alike.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "workstation/market/trend/index_trend.h"
#include "workstation/market/trend/index_trend_window.h"

namespace {

// Measures how long the trend window takes to draw itself when its list is full, with a single
// rectangle fill as the yardstick. FullDay builds one synthetic trend, and each run reads that
// same object, so the runs differ only in the window state made from their arguments. Each
// iteration reads the clock three times and adds the two spans to separate totals, which become
// averages and a ratio after the loop.
constexpr int kWidth = 500, kHeight = 330;

// Built on the first call and never freed, so filling the list stays outside the timed loop.
IndexTrendState& FullDay() {
  static IndexTrendState* state = [] {
    auto* s = new IndexTrendState;
    s->reference = 2000000;
    for (int i = 0; i < kIndexTrendCapacity; ++i) {
      IndexTrendPoint& p = s->list.points[static_cast<size_t>(i)];
      // Values swing within 1,990,000 to 2,010,000: i = 0 gives 1,990,000 and i = 1 gives
      // 1,990,370.
      p.Value = 2000000 + ((i * 37) % 2001 - 1000) * 10;
      // Three points share a minute, and the remainder keeps the hour within 9 to 23: i = 2,699 is
      // 23:59 and i = 2,700 is 9:00 again.
      p.Hour = static_cast<uint8_t>(9 + (i / 3) / 60 % 15);
      p.Minute = static_cast<uint8_t>((i / 3) % 60);
      p.Kind = i % 3 == 0 ? kTrendKept : kTrendDetail;
      p.Filled = i % 41 == 0 ? 1 : 0;
      p.Mark[0] = i % 97 == 0 ? 'P' : 0;
    }
    s->list.count = kIndexTrendCapacity;
    return s;
  }();
  return *state;
}

// `state.range(0)`: 0 Bar, 1 Continuous; `state.range(1)`: the scroll position.
void BM_TrendRepaintAgainstFill(benchmark::State& state) {
  const IndexTrendState& trend = FullDay();
  IndexTrendWindowState window;
  window.continuous = state.range(0) != 0;
  window.scroll = static_cast<int>(state.range(1));
  const platform::HBrush white = platform::CreateSolidBrush(platform::RGB(255, 255, 255));
  const platform::Rect client{0, 0, kWidth, kHeight};
  std::chrono::nanoseconds repaint{0}, fill{0};
  size_t ops = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      // The inner block ends before the next clock reading, so both making and destroying the
      // canvas count as repaint time.
      platform::Canvas canvas(0, client);
      DrawIndexTrend(canvas, kWidth, kHeight, trend, window);
      ops = canvas.Ops().size();
      benchmark::DoNotOptimize(ops);
    }
    const auto middle = std::chrono::steady_clock::now();
    {
      platform::Canvas canvas(0, client);
      canvas.FillRect(client, white);
      benchmark::DoNotOptimize(canvas.Ops().size());
    }
    const auto end = std::chrono::steady_clock::now();
    repaint += middle - start;
    fill += end - middle;
  }
  platform::DeleteObject(white);
  const double n = static_cast<double>(state.iterations());
  state.counters["repaint_us"] = std::chrono::duration<double, std::micro>(repaint).count() / n;
  state.counters["fill_us"] = std::chrono::duration<double, std::micro>(fill).count() / n;
  state.counters["ratio"] = fill.count() > 0 ? static_cast<double>(repaint.count()) / static_cast<double>(fill.count()) : 0;
  state.counters["drawn_ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_TrendRepaintAgainstFill)->Args({0, 0})->Args({0, 100})->Args({1, 0})->Args({1, 100});

}  // namespace

BENCHMARK_MAIN();

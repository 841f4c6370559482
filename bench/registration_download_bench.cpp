// A registration download of 1,000 and 10,000 records (pages of two, in a
// scrambled branch order, and the end) into the window's store and its
// sorted list, against one std::sort of the same keys (counter "ratio": the
// download over the sort; it should stay flat as the count grows, both being
// n log n).
//
//   build/bench/registration_download_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/user_registration.h"
#include "workstation/dormant/registration/user_registration_window.h"

namespace {

using Clock = std::chrono::steady_clock;

void StubServices() {
  RegistrationServices& v = UserRegistration().services;
  v.sendRequest = [](const void*, int, int, platform::Hwnd) { return 1; };
  v.subTraderId = [] { return uint16_t(0); };
  v.tradingDate = [] { return std::string("2026-12-17"); };
  v.toMessageScreen = [](uint32_t, const void*, size_t) {};
  v.toolbarButton = [](bool, bool) {};
  v.deletionWindow = [](platform::Hwnd) {};
  v.destroyed = [] {};
}

std::vector<protocol::UserRegistrationDownloadRecord> Pages(int count) {
  std::vector<protocol::UserRegistrationDownloadRecord> pages;
  for (int i = 0; i < count; i += 2) {
    protocol::UserRegistrationDownloadRecord page{};
    page.code = 1163;
    page.count = std::min(2, count - i);
    for (int k = 0; k < page.count; ++k) {
      const int n = i + k;
      // Branches and users out of order, so the list inserts everywhere.
      page.entries[k].body.userId =
          protocol::ComposeRegistrationUserId({400001, (n * 7919) % 9973, 1 + n % 999, 0, 5});
      page.entries[k].body.active = 'Y';
    }
    pages.push_back(page);
  }
  return pages;
}

void BM_RegistrationDownload(benchmark::State& state) {
  StubServices();
  const platform::Hwnd window = CreateUserRegistrationWindow(0);
  const int count = int(state.range(0));
  const std::vector<protocol::UserRegistrationDownloadRecord> pages = Pages(count);
  std::vector<std::tuple<int32_t, int32_t, int64_t>> keys;
  for (const auto& p : pages)
    for (int k = 0; k < p.count; ++k) {
      const int64_t id = p.entries[k].body.userId;
      const protocol::RegistrationUserIdParts parts = protocol::SplitRegistrationUserId(id);
      keys.emplace_back(parts.kdpGaqId, parts.userId, id);
    }
  double downloadSeconds = 0, sortSeconds = 0;
  for (auto _ : state) {
    const protocol::UserRegistrationEnd end{1164, count, {}};
    const auto a = Clock::now();
    UserRegistration().pageArrived = false;  // as the download's request leaves them
    UserRegistration().received = 0;
    for (const auto& p : pages)
      platform::SendMessage(window, kRegPageMessage, 0, platform::LParam(&p));
    platform::SendMessage(window, kRegEndMessage, 0, platform::LParam(&end));
    const auto b = Clock::now();
    std::vector<std::tuple<int32_t, int32_t, int64_t>> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    benchmark::DoNotOptimize(sorted.data());
    const auto c = Clock::now();
    if (UserRegistration().store.count != size_t(count)) state.SkipWithError("the download lost records");
    downloadSeconds += std::chrono::duration<double>(b - a).count();
    sortSeconds += std::chrono::duration<double>(c - b).count();
  }
  state.counters["ratio"] = sortSeconds > 0 ? downloadSeconds / sortSeconds : 0;
  platform::DestroyWindow(window);
}
BENCHMARK(BM_RegistrationDownload)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

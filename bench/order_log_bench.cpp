// The exit's order files against a bare baseline, timed in the same loop
// (counter "ratio"): SaveOrderFiles of 100,000 log entries (the checksummed
// log, the order file and the CSV, each written aside, flushed to disk and
// renamed) against one fwrite of the checksummed log's bytes; "ratio_to_synced"
// against the same fwrite followed by fsync, as the order files are.
//
//   build/bench/order_log_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/orderlog/order_files.h"
#include "workstation/orders/orderlog/order_log.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 100'000;
constexpr int32_t kScripCode = 500010;

struct Desk {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("order_log_bench_" + std::to_string(getpid()));

  Desk() {
    std::filesystem::create_directories(folder);
    ScripMasterRecord scrip{};
    scrip.ScripCode = kScripCode;
    scrip.Segment = 'E';
    std::memset(scrip.ScripId, ' ', 39);
    std::memcpy(scrip.ScripId, "ALPHA", 5);
    ResetScripMaster();
    ScripMaster().scripMaster.push_back(scrip);
    ScripMaster().scripCodeMap.push_back({kScripCode, 0});
    ResetOrderTable();
    OrderTable().services.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
    AllocOrderTable();
    OrderRecord& r = *OrderAt(0);
    r.Side = 'B';
    r.OrderType = 'L';
    r.PendingQty = r.RevealedQty = 100;
    r.Rate = 12345;
    r.ScripIndex = 0;
    std::strcpy(r.ClientId, "CL01");
    SetOrderKey(0, kScripCode, 1'100'000'000'001);
    OrderLog().sources.clock = [] { return OrderLogClock{15, 12, 20, 26, 10, 30, 5}; };
    OrderFiles().memberId = [] { return 1001; };
    OrderFiles().traderId = [] { return 101; };
    OrderFiles().installFolder = [this] { return folder; };
  }
  ~Desk() { std::filesystem::remove_all(folder); }

  void FillLog() {
    AllocOrderLog();
    for (int i = 0; i < kEntries; ++i) AppendOrderLog(0, kLogEventAddAccepted, 0, "Order Added Successfully");
  }
  // No earlier log of the day to merge: each round writes the same files.
  void ForgetEarlierRun() { std::filesystem::remove_all(folder / "LogFiles"); }
};

double WriteOnce(const std::filesystem::path& path, const std::vector<char>& bytes, bool sync) {
  const auto start = Clock::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  if (sync) fsync(fileno(f));
  std::fclose(f);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SaveOrderFilesAgainstOneFwrite(benchmark::State& state) {
  Desk desk;
  desk.FillLog();
  const std::vector<char> bytes =
      OrderLogFileBytes(OrderFileHeader(1001, 101, OrderLogClock{15, 12, 20, 26, 10, 30, 5}), OrderLogEntries());
  const std::filesystem::path plain = desk.folder / "plain.bin";
  double mine = 0, raw = 0, synced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    desk.ForgetEarlierRun();
    OrderLog().count = kEntries;
    state.ResumeTiming();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(SaveOrderFiles());
    mine += std::chrono::duration<double>(Clock::now() - start).count();
    raw += WriteOnce(plain, bytes, false);
    synced += WriteOnce(plain, bytes, true);
  }
  state.counters["save_ms"] = mine / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * 1e3;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
  state.counters["ratio_to_synced"] = synced > 0 ? mine / synced : 0;
}
BENCHMARK(BM_SaveOrderFilesAgainstOneFwrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

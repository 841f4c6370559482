// The broker query report's 160-byte list of 100,000 and 1,000,000 records
// sorted by "Trader" into memory, against reading the same file and writing
// as many bytes as the report writes (the ratio should stay flat from 100k
// to 1M).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dorvik/reports/broker_query_report.h"
#include "platform/window/message_box.h"

namespace {

namespace fs = std::filesystem;

struct AnswerUi : dorvik::ReportUi {
  int Box(std::string_view, std::string_view, uint32_t flags, bool) override {
    return (flags & 0xF) == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
  }
  void Reply(std::string_view) override {}
  void Busy(bool) override {}
};

fs::path BrokerQueryFile(int64_t records) {
  const fs::path path = fs::temp_directory_path() / ("dorvik_brkqry_bench_" + std::to_string(getpid()) + "_" +
                                                     std::to_string(records) + ".BIN");
  if (fs::exists(path)) return path;
  protocol::ExportFileHeader h{};
  h.fileType = 'V';
  h.fileKind = 'B';
  h.memberId = 1001;
  h.traderId = 101;
  h.day = 12;
  h.month = 12;
  h.century = 20;
  h.year = 26;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  for (int64_t i = 0; i < records; ++i) {
    protocol::BrokerQueryFileRecord r{};
    r.secondWord = 100 + static_cast<uint32_t>(i % 37);
    r.scripCode = 500000 + static_cast<int32_t>(i % 997);
    std::snprintf(r.scripId, sizeof r.scripId, "SCRIP%d", static_cast<int>(i % 997));
    r.rate = 10000 + static_cast<int32_t>(i % 5000);
    r.quantity = 1 + static_cast<int32_t>(i % 100);
    std::snprintf(r.time, sizeof r.time, "%02d:%02d:%02d", 9 + static_cast<int>(i % 6), static_cast<int>(i % 60),
                  static_cast<int>((i / 60) % 60));
    std::memcpy(r.orderTime, "2026-12-12:09:14:59", 19);
    std::snprintf(r.clientId, sizeof r.clientId, "C%07d", static_cast<int>((i * 7919) % 100003));
    r.orderNumber = 1001LL * 100000000000000LL + i;
    r.kind = "LOGC"[i % 4];
    r.side = i % 2 ? 'S' : 'B';
    r.tradeNumber = static_cast<uint32_t>(i);
    std::memcpy(r.clientTypeName, "CLIENT", 6);
    std::memcpy(r.group, "A", 1);
    r.settlementNumber = 245;
    r.financialYear = 2026;
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return path;
}

void BM_BrokerQueryListByTraderAgainstReadAndWrite(benchmark::State& state) {
  const int64_t records = state.range(0);
  const fs::path path = BrokerQueryFile(records);
  AnswerUi ui;
  dorvik::BrokerQueryOptions options;
  options.sort = dorvik::BrokerQuerySort::kTrader;
  options.outputFolder = fs::temp_directory_path();
  double reportSeconds = 0, baselineSeconds = 0;
  size_t written = 0;
  for (auto _ : state) {
    std::string report;
    const auto a = std::chrono::steady_clock::now();
    dorvik::SinkOpener open = [&report](const std::string&) { return std::make_unique<dorvik::MemorySink>(report); };
    benchmark::DoNotOptimize(dorvik::RunBrokerQueryReport({path, false}, options, open, ui));
    const auto b = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string copy;
    copy.reserve(report.size());
    while (copy.size() < report.size()) copy.append(bytes, 0, std::min(bytes.size(), report.size() - copy.size()));
    benchmark::DoNotOptimize(copy.data());
    const auto c = std::chrono::steady_clock::now();
    reportSeconds += std::chrono::duration<double>(b - a).count();
    baselineSeconds += std::chrono::duration<double>(c - b).count();
    written = report.size();
  }
  state.counters["ratio"] = baselineSeconds > 0 ? reportSeconds / baselineSeconds : 0;
  state.counters["report_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_BrokerQueryListByTraderAgainstReadAndWrite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();

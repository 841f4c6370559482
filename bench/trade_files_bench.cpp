// WriteTradeFiles of 100,000 booked trades (the header and one 144-byte
// record a trade, each with its scrip looked up) against one fwrite of the
// same bytes, timed in the same loop (counter "ratio").
//
//   build/bench/trade_files_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/files/trade_files.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTrades = 100'000;

struct Desk {
  // The process id in the name keeps two runs at the same time out of each other's files.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("trade_files_bench_" + std::to_string(getpid()));

  Desk() {
    std::filesystem::create_directories(folder);
    ScripMasterRecord scrip{};
    scrip.ScripCode = 500010;
    scrip.Segment = 'E';
    std::memcpy(scrip.ScripId, "ALPHA", 5);
    ResetScripMaster();
    ScripMaster().scripMaster.push_back(scrip);
    // Maps the code to position 0, which is right only because the reset above emptied the master
    // before its single record was pushed.
    ScripMaster().scripCodeMap.push_back({500010, 0});
    ResetTrades();
    // Answers at once, so no message box can hold up the run.
    Trades().services.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    Trades().services.log = [](std::string_view) {};
    AllocTradeBook();
    Trades().lastTradeIndex = InitTradeRecords(0);
    for (int i = 0; i < kTrades; ++i) {
      // Each trade is filled in place: take the slot, blank it with a free record so no old field
      // remains, set the fields, then commit before asking for the next slot.
      TradeRecord* t = TradeBeingBooked();
      *t = FreeTradeRecord();
      SetTradeText(t->ScripId, "ALPHA");
      SetTradeText(t->ClientId, "CL01");
      t->TradeNumber = uint32_t(i + 1);
      t->Side = 'B';
      // Trades 0, 50, 100 and so on get 'O', which makes 2,000 of the 100,000; the other 98,000
      // get 'L'.
      t->Kind = i % 50 == 0 ? 'O' : 'L';
      t->Quantity = 10;
      t->Rate = 12345;
      CommitBookedTrade();
    }
    ResetTradeFiles();
    TradeFilesContext& c = TradeFiles().context;
    c.session = [] { return TradeFileSession{1001, 101, 15, 12, 20, 26, 10, 30, 5, 245, 2026}; };
    // This hook and the next capture the Desk by pointer, so they may be called only while it
    // lives and it must not be moved.
    c.normalFile = [this] { return folder / "Tr151226.B101"; };
    c.oddLotFile = [this] { return folder / "TO151226.B101"; };
    c.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
    c.startSlipTimer = [] { return true; };
    c.log = [](std::string_view) {};
  }
  // Takes the baseline's plain.bin along too, as it is written in the same folder.
  ~Desk() { std::filesystem::remove_all(folder); }
};

void BM_WriteTradeFilesAgainstOneFwrite(benchmark::State& state) {
  // Built once outside the loop, so booking the trades is not timed.
  Desk desk;
  // 24 + 100,000 * 144 = 14,400,024 bytes.
  const std::vector<char> bytes(24 + size_t(kTrades) * 144, 'x');
  const std::filesystem::path plain = desk.folder / "plain.bin";
  double mine = 0, raw = 0;
  for (auto _ : state) {
    OpenTradeFiles();
    // The clock starts after the trade files are opened; writing and closing them are what is
    // counted.
    auto start = Clock::now();
    benchmark::DoNotOptimize(WriteTradeFiles());
    CloseTradeFiles();
    mine += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      // Closing belongs in the timed span, since it flushes what fwrite left in the buffer.
      std::fclose(f);
    }
    raw += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["write_ms"] = mine / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * 1e3;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
}
BENCHMARK(BM_WriteTradeFilesAgainstOneFwrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

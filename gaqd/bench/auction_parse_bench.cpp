// The auction receiver against the host's text: N scrip master records (in
// pages of 14, as the host sends them) parsed into the workstation's pages,
// against only splitting the same text into records and fields. "ratio" is
// the parse's time over the split's; the per-record times at 1,000 and
// 10,000 records show whether the parse stays linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/auction_link.h"
#include "gaqd/hosts/narvplus_links.h"

namespace {

std::string MasterText(int records) {
  std::string text;
  for (int n = 1; n <= records; ++n) {
    text += "10011|" + std::to_string(records) + "|12|12|2026|A000012|O";
    for (int i = 7; i <= 14; ++i) text += "|" + std::to_string(n * 100 + i);
    text += "|5|AUC" + std::to_string(n) + "|AUCTION " + std::to_string(n) + "|N|1~";
    if (n % 14 == 0 && n < records) text += "*~";
  }
  return text + "&";
}

void BM_SplitOnly(benchmark::State& state) {
  const std::string text = MasterText(int(state.range(0)));
  size_t fields = 0;
  for (auto _ : state) {
    for (const AuctionRecord& r : SplitAuctionUnit(text)) fields += r.size();
    benchmark::DoNotOptimize(fields);
  }
  state.counters["ns_per_record"] =
      benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_SplitOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParseIntoPages(benchmark::State& state) {
  const std::string text = MasterText(int(state.range(0)));
  Gateway g;
  auto owned = std::make_unique<NarvPlusHostLinks>();
  NarvPlusHostLinks* links = owned.get();
  g.hosts = std::move(owned);
  TraderSlot& slot = g.slots[1];
  slot.slotIndex = 1;
  slot.Logged = 2;
  slot.auctionConnected = 1;
  size_t bytes = 0;
  slot.dozLink.sendHook = [&bytes](std::span<const uint8_t> m) {
    bytes += m.size();
    return 0;
  };
  // The split alone of the same text, timed here too for the ratio.
  const auto splitStart = std::chrono::steady_clock::now();
  size_t fields = 0;
  for (int i = 0; i < 20; ++i) {
    for (const AuctionRecord& r : SplitAuctionUnit(text)) fields += r.size();
  }
  benchmark::DoNotOptimize(fields);
  const double splitNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - splitStart).count() / 20;
  const auto parseStart = std::chrono::steady_clock::now();
  for (auto _ : state) {
    slot.auctionDownloadSent = {1, 1, 1};
    // Arrives as the socket brings it: 2000 bytes a receive.
    for (size_t at = 0; at < text.size(); at += AuctionLink::kReceiveChunk) {
      links->Auction().ReceiveBytes(slot, std::string_view(text).substr(at, AuctionLink::kReceiveChunk));
    }
    benchmark::DoNotOptimize(bytes);
  }
  const double parseNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - parseStart).count() /
      double(state.iterations());
  state.counters["ratio"] = parseNs / splitNs;
  state.counters["ns_per_record"] =
      benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseIntoPages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

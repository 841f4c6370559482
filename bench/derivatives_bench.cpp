// RefreshChainRows over an option chain of 50 and 1,000 rows (and its 50
// futures) against copying the same touchline fields of the same contracts
// into a flat array in one loop: the chain refills every row from its stored
// scrip master indices, so the ratio stays flat as the chain grows. And a
// binomial implied-volatility search against one binomial pricing: the search
// prices the tree about as many times as the ratio says.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/kernel/clock.h"
#include "workstation/derivatives/chain/chain_tables.h"
#include "workstation/derivatives/pricing/option_pricing.h"

namespace {

// Builds one underlying (500), a call and a put per strike, and 50 futures, then loads the chain
// from them. The steps depend on each other: the touchline is sized from the finished scrip
// master, and the chain is built from both.
struct Market {
  ScripMasterState master;
  std::vector<TouchlineRecord> touchline;
  ChainTables chain;

  explicit Market(int rows) {
    auto add = [&](int32_t code, char kind) {
      ScripMasterRecord r{};
      r.ScripCode = code;
      r.Segment = kind;
      r.UnderlyingScripCode = 500;
      r.UnderlyingCode = 500;
      r.ContractState = 'N';
      // The size is read before the record is pushed, so it is the position that record is about
      // to take: 500 maps to 0, the first call 10000 to 1 and its put 10001 to 2.
      master.scripCodeMap.push_back({code, int32_t(master.scripMaster.size())});
      master.scripMaster.push_back(r);
    };
    add(500, 'E');
    for (int k = 0; k < rows; ++k) {
      // Calls take even codes and puts the odd code after: strike k = 3 has 10006 and 10007. At
      // 1,000 rows the last put is 11999, well below the futures from 90000, so no code is used
      // twice.
      add(10000 + 2 * k, 'C');
      add(10001 + 2 * k, 'P');
      OptionChainEntry e{};
      e.UnderlyingScripCode = 500;
      e.StrikePrice = 5000 + 50 * k;
      // Every entry carries this same expiry text, so all strikes belong to one expiry and a
      // single build by expiry covers them.
      e.ExpiryText[0] = '2';
      e.CallCode = 10000 + 2 * k;
      e.PutCode = 10001 + 2 * k;
      e.AssetCode = 500;
      master.optionChain.push_back(e);
    }
    for (int f = 0; f < 50; ++f) {
      add(90000 + f, 'F');
      master.dervFutureSeries.push_back({500, 90000 + f, 0, {}, 'A', 'S', {}});
    }
    // Orders the map by code. Each index moves along with its code, so the scrip master itself
    // keeps its order.
    std::sort(master.scripCodeMap.begin(), master.scripCodeMap.end(),
              [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });
    // One touchline record per scrip master record, at the same index; 50 rows give 1 + 100 + 50 =
    // 151. It must follow the last add, or the later contracts would have no record.
    touchline.resize(master.scripMaster.size());
    for (size_t i = 0; i < touchline.size(); ++i) {
      touchline[i].LastTradedPrice = 1000 + int32_t(i);
      touchline[i].LastTradedQty = 1;
      touchline[i].BestBuyRate = 990;
      touchline[i].BestBuyQty = 10;
      touchline[i].BestSellRate = 1010;
      touchline[i].BestSellQty = 10;
      touchline[i].OpenInterest = 5;
    }
    const ChainSources s{master, touchline};
    LoadChainLists(chain, s, kChainDerivative, 500, -1);
    // The lists must be loaded first, because the expiry passed here is read from the list they
    // fill.
    BuildChainByExpiry(chain, s, chain.ChainExpiryList.at(0));
    LoadChainFutures(chain, s, kChainDerivative, 500);
  }
};

struct Flat {
  int32_t oi, ltp, buyRate, sellRate;
  int64_t buyQty, sellQty;
};

void BM_ChainRefreshAgainstAFlatCopy(benchmark::State& state) {
  Market m(int(state.range(0)));
  const ChainSources s{m.master, m.touchline};
  // Indices are gathered before timing, so the bare loop only reads and copies, with no search by
  // code. Each chain row gives two, its call and its put, and each future one.
  std::vector<int32_t> indices;
  for (const ChainRow& r : m.chain.rows) {
    indices.push_back(r.call.index);
    indices.push_back(r.put.index);
  }
  for (const FutureChainRow& f : m.chain.futures) indices.push_back(f.index);
  std::vector<Flat> flat(indices.size());
  platform::Duration refresh{}, copy{};
  for (auto _ : state) {
    const auto t0 = platform::Now();
    RefreshChainRows(m.chain, s);
    const auto t1 = platform::Now();
    for (size_t k = 0; k < indices.size(); ++k) {
      const TouchlineRecord& t = m.touchline[size_t(indices[k])];
      flat[k] = {t.OpenInterest, t.LastTradedPrice, t.BestBuyRate, t.BestSellRate, t.BestBuyQty, t.BestSellQty};
    }
    const auto t2 = platform::Now();
    // Both results are marked as used after the last clock reading, which keeps the work from
    // being optimised away without adding to either time.
    benchmark::DoNotOptimize(flat.data());
    benchmark::DoNotOptimize(m.chain.rows.data());
    refresh += t1 - t0;
    copy += t2 - t1;
  }
  // A copy total of zero ticks is replaced by 1, so the division is always defined.
  state.counters["ratio"] = double(refresh.count()) / double(copy.count() > 0 ? copy.count() : 1);
}
BENCHMARK(BM_ChainRefreshAgainstAFlatCopy)->Arg(50)->Arg(1000);

void BM_BinomialImpliedVolatilityAgainstOnePricing(benchmark::State& state) {
  platform::Duration search{}, one{};
  // The price is computed with 25 in the place where the search is given the premium instead, all
  // other inputs being equal, so the search looks for a figure known to exist.
  double premium = PriceOption(kModelBinomial, 100, 100, 8, 0, 25, 30, kOptionCall);
  for (auto _ : state) {
    const auto t0 = platform::Now();
    benchmark::DoNotOptimize(ImpliedVolatility(kModelBinomial, 100, 100, 8, 0, premium, 30, kOptionCall));
    const auto t1 = platform::Now();
    // Prices with the same inputs as before the loop, so premium keeps its value and every search
    // solves the same problem.
    benchmark::DoNotOptimize(premium = PriceOption(kModelBinomial, 100, 100, 8, 0, 25, 30, kOptionCall));
    const auto t2 = platform::Now();
    search += t1 - t0;
    one += t2 - t1;
  }
  state.counters["ratio"] = double(search.count()) / double(one.count() > 0 ? one.count() : 1);
}
BENCHMARK(BM_BinomialImpliedVolatilityAgainstOnePricing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

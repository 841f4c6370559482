// The scrip profiling window's work over a master of 100,000 scrips:
// "S&earch" of the equity segment against a plain loop over the same records
// with the same filter, and "&Add" of 10,000 rows into a 10,000-row profile
// against a hash set's inserts of the same ids (both should stay linear;
// compare the two times of each pair as a ratio).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "workstation/market/master_text.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/profiling/contract_search.h"
#include "workstation/marketinfo/profiling/profile_editing.h"
#include "workstation/marketinfo/profiling/profiling_state.h"

namespace {

constexpr int kScrips = 100000, kRows = 10000;

struct Master {
  ScripMasterState state;
  ProfileMasterState profiles;
  std::array<DynamicProfileTable, 3> dynamic;
  Master() {
    for (int i = 0; i < kScrips; ++i) {
      ScripMasterRecord r{};
      char id[16];
      std::snprintf(id, sizeof id, "S%06d", i);
      SetPadded(r.ScripId, id, 39);
      r.ScripCode = 500001 + i;
      r.Segment = i % 4 == 0 ? 'E' : 'C';
      state.scripMaster.push_back(r);
    }
    for (auto& list : profiles.scripLists) list.assign(kScrips, -1);
    for (DynamicProfileTable& t : dynamic) t.rows.assign(kScrips, DynamicProfileRow{}), t.backup = t.rows;
  }
};
Master& TheMaster() {
  static Master m;
  return m;
}

void SearchEquity(benchmark::State& state) {
  SearchFilters f;
  f.segment = "EQUITY";
  const ReferencePriceOf none;
  TheMaster();  // made before the timing
  for (auto _ : state) benchmark::DoNotOptimize(SearchContracts(TheMaster().state, f, none).rows.size());
}
BENCHMARK(SearchEquity)->Unit(benchmark::kMillisecond);

void PlainLoopEquity(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int32_t> rows;
    const ScripStore& m = TheMaster().state.scripMaster;
    for (size_t i = 0; i < m.size(); ++i) {
      const int32_t code = m[i].ScripCode;
      if (m[i].Segment == 'E' && !((code >= 800002 && code <= 820000) || code >= 900001)) rows.push_back(int32_t(i));
    }
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(PlainLoopEquity)->Unit(benchmark::kMillisecond);

void AddTenThousand(benchmark::State& state) {
  Master& m = TheMaster();
  ScripProfilingState& s = ScripProfiling();
  s.master = &m.state;
  s.profiles = &m.profiles;
  s.dynamic = &m.dynamic;
  AllocateProfileLists(s);
  std::vector<int> selected(kRows);
  for (int i = 0; i < kRows; ++i) selected[size_t(i)] = i;
  for (auto _ : state) {
    state.PauseTiming();
    s.profiled.clear();
    for (int i = 0; i < kRows; ++i) s.profiled.push_back(i);
    WorkingListFromProfiled(s);
    s.available.clear();
    for (int i = kRows; i < 2 * kRows; ++i) s.available.push_back(i);
    state.ResumeTiming();
    benchmark::DoNotOptimize(AddScrips(s, selected, {5}).added);
  }
}
BENCHMARK(AddTenThousand)->Unit(benchmark::kMillisecond);

void HashSetTenThousand(benchmark::State& state) {
  const ScripStore& m = TheMaster().state.scripMaster;
  for (auto _ : state) {
    std::unordered_set<std::string> ids;
    for (int i = 0; i < 2 * kRows; ++i) ids.insert(std::string(TextOf(m[size_t(i)].ScripId)));
    benchmark::DoNotOptimize(ids.size());
  }
}
BENCHMARK(HashSetTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

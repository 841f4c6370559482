// The short client check of an order against the list in force, with 10,000
// clients: CheckShortClientList's look-up against one hash probe of a plain
// map of the same ids (the ratio stays near 1 and flat in the clients); and
// the start-up load of a 10,000-line Default.ctp against reading its lines
// alone (linear in the lines).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "workstation/admin/profiles/client_profile_store.h"
#include "workstation/limits/shortclients/short_client_check.h"

namespace {

std::string ClientFile(int clients) {
  std::string text;
  char line[120];
  for (int i = 0; i < clients; ++i) {
    std::snprintf(line, sizeof line, "S%06d|C%08d|FIRST%-15dLAST%d|\r\n", i, i, i, i);
    text += line;
  }
  return text;
}

void UseLists(ShortClientLists& lists) {
  ResetShortClientCheck();
  ShortClientCheckState& s = ShortClientCheck();
  s.lists = [&lists] { return static_cast<const ShortClientLists*>(&lists); };
  s.warningChosen = [] { return false; };
  s.notAllowedChosen = [] { return false; };
}

void BM_CheckShortClientList(benchmark::State& state) {
  const int clients = int(state.range(0));
  ShortClientLists lists;
  ClientProfileStore store(lists);
  store.LoadDefault(ClientFile(clients));
  UseLists(lists);
  char code[16];
  int i = 0;
  for (auto _ : state) {
    std::snprintf(code, sizeof code, "S%06d", (i++ * 7919) % clients);
    benchmark::DoNotOptimize(CheckShortClientList(0, code, 1, "CLIENT", 77));
  }
  ResetShortClientCheck();
}
BENCHMARK(BM_CheckShortClientList)->Arg(100)->Arg(10000);

void BM_OneHashProbe(benchmark::State& state) {
  const int clients = int(state.range(0));
  std::unordered_map<std::string, int> ids;
  char code[16];
  for (int i = 0; i < clients; ++i) {
    std::snprintf(code, sizeof code, "S%06d", i);
    ids.emplace(code, i);
  }
  int i = 0;
  for (auto _ : state) {
    std::snprintf(code, sizeof code, "S%06d", (i++ * 7919) % clients);
    benchmark::DoNotOptimize(ids.find(code));
  }
}
BENCHMARK(BM_OneHashProbe)->Arg(100)->Arg(10000);

void BM_LoadDefaultClientProfile(benchmark::State& state) {
  const std::string file = ClientFile(int(state.range(0)));
  for (auto _ : state) {
    ShortClientLists lists;
    ClientProfileStore store(lists);
    store.LoadDefault(file);
    benchmark::DoNotOptimize(lists.shortClients.data());
  }
}
BENCHMARK(BM_LoadDefaultClientProfile)->Arg(1000)->Arg(10000);

void BM_ReadClientLinesAlone(benchmark::State& state) {
  const std::string file = ClientFile(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SplitClientFileLines(file).size());
}
BENCHMARK(BM_ReadClientLinesAlone)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();

#include "workstation/shell/scrip_master_loading.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <new>
#include <unordered_map>

#include "common/exchange_clock.h"
#include "common/ini_file.h"
#include "platform/window/message_box.h"
#include "workstation/market/contract_masters.h"
#include "workstation/market/file_read_error.h"
#include "workstation/market/load_parts.h"
#include "workstation/market/derived_contract_tables.h"
#include "workstation/market/equity_masters.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/master_folder.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/sort_comparators.h"

namespace {

constexpr uint32_t kStop = platform::MB_OK | platform::MB_ICONSTOP;

// Makes one store; a failure shows its text without an owner.
template <class Make>
bool MakeStore(ScripMasterState& state, const char* failure, const char* caption, Make make) {
  try {
    make();
    return true;
  } catch (const std::bad_alloc&) {
    if (state.showBox) state.showBox(0, failure, caption, kStop);
    return false;
  }
}

// "YYYY-MM-DD" as "DD-MM-YYYY" into a field: the three parts reversed; a
// text of any other number of parts is copied as it is.
template <size_t N>
void SetReversedDate(char (&field)[N], std::string_view date) {
  const size_t first = date.find('-');
  const size_t second = first == std::string_view::npos ? first : date.find('-', first + 1);
  if (second == std::string_view::npos || date.find('-', second + 1) != std::string_view::npos) {
    SetText(field, date);
    return;
  }
  char text[N + 2] = {};
  size_t at = 0;
  auto put = [&](std::string_view part) {
    for (char c : part) {
      if (at < N) text[at++] = c;
    }
  };
  put(date.substr(second + 1));
  put("-");
  put(date.substr(first + 1, second - first - 1));
  put("-");
  put(date.substr(0, first));
  SetText(field, std::string_view(text, at));
}

// For each record, whether another record has its scrip code: only then can
// FindScripByCode of the record's own code give another index than its own.
std::vector<bool> SharedCodeMarks(const ScripMasterState& state) {
  const auto& map = state.scripCodeMap;
  std::vector<bool> shared(state.scripMaster.size(), false);
  for (size_t i = 1; i < map.size(); ++i) {
    if (map[i].ScripCode != map[i - 1].ScripCode) continue;
    for (size_t k : {i - 1, i}) {
      if (map[k].MasterIndex >= 0 && size_t(map[k].MasterIndex) < shared.size()) shared[size_t(map[k].MasterIndex)] = true;
    }
  }
  return shared;
}

void IndexQelMap(ScripMasterState& state, SharedMapView* view, int32_t count) {
  for (QelScripMapEntry& entry : QelEntries(view, count)) entry.MasterIndex = FindScripByCode(state, entry.ScripCode);
}

}  // namespace

int32_t TotalScripCount(const ScripMasterState& state) {
  int64_t n = int64_t(state.counts.equity) + state.counts.derivativeTotal + state.counts.currencyContracts +
              state.counts.currencySpreads;
  return int32_t(std::max<int64_t>(n, 0));
}

int AllocateMemory(ScripMasterState& state, ScripLoadingState& loading) {
  const AllocateMemoryHooks& hooks = loading.allocateHooks;
  hooks.sharedObjects();
  const int32_t n = TotalScripCount(state);
  const size_t d = size_t(std::max(state.counts.derivativeTotal, 0));
  const size_t c = size_t(std::max(state.counts.currencyContracts, 0));
  const size_t s = size_t(std::max(state.counts.currencySpreads, 0));
  const char* allocateMemory = "Memory Allocation Failure {AllocateMemory}, Pls Contact Exchange Admin.";
  if (!MakeStore(state, "Scrip Master : Memory Allocation Failure", "Error", [&] { AllocateScripStore(state, n); })) return 0;
  if (!MakeStore(state, "Option Chain : Memory Allocation Failure", "Error", [&] { state.optionChain.clear(); state.optionChain.reserve(d); })) return 0;
  if (!MakeStore(state, "D Scrip Search : Memory Allocation Failure", "Error", [&] { state.dervScripSearch.clear(); state.dervScripSearch.reserve(d); })) return 0;
  if (!MakeStore(state, allocateMemory, "Error", [&] { state.currencyContracts.clear(); state.currencyContracts.reserve(c + s); })) return 0;
  if (!MakeStore(state, allocateMemory, "Error", [&] { state.currencyOptionChain.clear(); state.currencyOptionChain.reserve(c); })) return 0;
  if (!MakeStore(state, allocateMemory, "Error", [&] { state.currencyScripSearch.clear(); state.currencyScripSearch.reserve(c); })) return 0;
  if (hooks.hawalaRates.Available() && !hooks.hawalaRates(n)) return 0;
  if (!MakeStore(state, "ISIN Master : Memory Allocation Failure", "Error", [&] { state.isinMaster.assign(size_t(n), IsinMasterRecord{}); })) return 0;
  if (!MakeStore(state, "Scrip Mapping Table : Memory Allocation Failure", "Error", [&] { state.scripCodeMap.clear(); state.scripCodeMap.reserve(size_t(n)); })) return 0;
  if (!MakeStore(state, "Alerts Info : Memory Allocation Failure", "!Error!", [&] { loading.profiles.alertsInfo.assign(size_t(n), AlertsInfoRecord{}); })) return 0;
  if (hooks.otherSubsystemStores.Available() && !hooks.otherSubsystemStores(n)) return 0;
  for (auto& list : loading.profiles.scripLists) {
    if (!MakeStore(state, "Profile Master : Memory Allocation Failure", "Error", [&] { list.assign(size_t(n), -1); })) return 0;
  }
  if (!MakeStore(state, "MVDetailBCastFlag : Memory Allocation Failure", "Error", [&] { loading.detailBroadcastFlags.assign(size_t(n), 0); })) return 0;
  if (hooks.laterStores.Available() && !hooks.laterStores(n)) return 0;
  if (hooks.orderTable.Available() && !hooks.orderTable()) return 0;
  return 1;
}

void InitIsinMaster(ScripMasterState& state) {
  for (IsinMasterRecord& row : state.isinMaster) {
    row.ScripCode = 0;
    SetText(row.Isin, " ");
  }
}

int AllocateCurrIndexMem(ScripMasterState& state) {
  const char* failure = "Memory Allocation Failure {AllocateCurrIndexMem}, Pls Contact Exchange Admin.";
  size_t u = size_t(std::max(state.currencyUnderlyingCount, 0));
  if (!MakeStore(state, failure, "Error", [&] { state.currencyUnderlyings.clear(); state.currencyUnderlyings.reserve(u); })) return 0;
  if (!MakeStore(state, failure, "Error", [&] { state.referenceRates.clear(); state.referenceRates.reserve(u); })) return 0;
  if (!MakeStore(state, failure, "Error", [&] { state.currencyOrderRates.assign(u, ReferenceRateEntry{}); })) return 0;
  return 1;
}

void AllocateSegmentLists(ScripMasterState& state, ScripLoadingState& loading) {
  size_t n = state.scripMaster.capacity();
  SegmentLists& lists = loading.segmentLists;
  lists = {};
  lists.equity.reserve(n);
  // The dynamic tables, each and its back-up with room for every scrip; the
  // first that cannot be had is told and the later ones are not made.
  for (int p = 1; p <= 3; ++p) {
    DynamicProfileTable& table = lists.dynamicProfiles[size_t(p - 1)];
    for (const bool backUp : {false, true}) {
      const std::string what = std::string(backUp ? "Back Up Profile " : "Profile ") + std::to_string(p);
      const std::string failure = "Memory Allocation Failure for Dynamic Data for " + what;
      if (!MakeStore(state, failure.c_str(), "Error",
                     [&] { (backUp ? table.backup : table.rows) = DynamicProfileRows(n); }))
        return;
    }
  }
}

namespace {

using EntryName = std::array<char, sizeof DerivativeListEntry::UnderlyingName>;

// What every run of records is listed against: the last search row's name of
// each asset, and which records share their code with another.
struct SegmentListSources {
  std::unordered_map<int32_t, size_t> lastNameOfAsset;
  std::vector<EntryName> names;
  std::vector<bool> shared;
};

// The lists of one run of records, in record order: the equities, and the
// index futures, index options, stock futures and stock options.
struct SegmentListRun {
  std::vector<int32_t> equity;
  std::array<std::vector<DerivativeListEntry>, 4> derivatives;
};

// Which of the four derivative lists takes a record (-1: none).
int DerivativeListOf(const ScripMasterRecord& r) {
  if (r.Segment == 'E' || r.Segment == 'X') return -1;
  bool option = r.Segment == 'C' || r.Segment == 'P';
  int first = r.ContractClass == 'I' ? 0 : (r.ContractClass == 'S' ? 2 : -1);
  if (first < 0) return -1;
  return option ? first + 1 : (r.Segment == 'F' ? first : -1);
}

void ListRecords(const ScripMasterState& state, const SegmentListSources& sources, size_t begin, size_t end,
                 SegmentListRun& run) {
  const ScripStore& master = state.scripMaster;
  // Each list is sized once: a pass that only counts is cheaper than growing.
  size_t equities = 0;
  std::array<size_t, 4> sizes = {};
  for (size_t i = begin; i < end; ++i) {
    PrefetchScripBytes(master, i, kScripKindBytes);
    const ScripMasterRecord& r = master[i];
    if (r.Segment == 'E') ++equities;
    if (int k = DerivativeListOf(r); k >= 0) ++sizes[size_t(k)];
  }
  run.equity.reserve(equities);
  for (size_t k = 0; k < run.derivatives.size(); ++k) run.derivatives[k].reserve(sizes[k]);
  const EntryName* name = nullptr;
  int32_t nameAsset = 0;
  bool lookedUp = false;
  for (size_t i = begin; i < end; ++i) {
    for (ScripBytes bytes : {kScripCodeBytes, kScripDateBytes, kScripKindBytes, kScripAttributeBytes}) {
      PrefetchScripBytes(master, i, bytes);
    }
    const ScripMasterRecord& r = master[i];
    int32_t code = r.ScripCode;
    if (r.Segment == 'E') {
      bool excluded = (code > 900000 && code <= 999999) || (code > 800001 && code <= 820000);
      if (excluded) continue;
      const int32_t j = sources.shared[i] ? FindScripByCode(state, code) : int32_t(i);
      if (j >= 0) run.equity.push_back(j);
      continue;
    }
    const int k = DerivativeListOf(r);
    if (k < 0) continue;
    const int32_t j = sources.shared[i] ? FindScripByCode(state, code) : int32_t(i);
    if (j < 0) continue;
    DerivativeListEntry entry{};
    entry.MasterIndex = j;
    entry.StrikePrice = r.StrikePrice;
    entry.UnderlyingCode = r.UnderlyingCode;
    entry.ContractAttribute = r.ContractColumn69;
    SetReversedDate(entry.ExpiryDate, TextOf(r.RecordDate));
    // A family's contracts often follow one another: the name is looked up
    // when the asset changes.
    const int32_t asset = r.UnderlyingCode;
    if (!lookedUp || asset != nameAsset) {
      auto found = sources.lastNameOfAsset.find(asset);
      name = found == sources.lastNameOfAsset.end() ? nullptr : &sources.names[found->second];
      nameAsset = asset;
      lookedUp = true;
    }
    if (name) std::memcpy(entry.UnderlyingName, name->data(), name->size());
    run.derivatives[size_t(k)].push_back(entry);
  }
}

// One list of every run, joined in record order: `of(run)` is the run's list.
template <class Row, class Of>
void JoinRuns(std::vector<Row>& list, std::vector<SegmentListRun>& runs, Of of) {
  if (runs.size() == 1) {
    list = std::move(of(runs[0]));
    return;
  }
  size_t total = 0;
  for (SegmentListRun& run : runs) total += of(run).size();
  list.clear();
  list.reserve(total);
  for (SegmentListRun& run : runs) list.insert(list.end(), of(run).begin(), of(run).end());
}

}  // namespace

void BuildSegmentLists(ScripMasterState& state, ScripLoadingState& loading) {
  SegmentLists& lists = loading.segmentLists;
  // The last search row of each asset names its derivatives; each row's name
  // is made once as the entries hold it.
  SegmentListSources sources;
  sources.lastNameOfAsset.reserve(state.dervScripSearch.size());
  sources.names.resize(state.dervScripSearch.size());
  // The records are packed: keys are taken by value, never bound by reference.
  for (size_t i = 0; i < state.dervScripSearch.size(); ++i) {
    const int32_t asset = state.dervScripSearch[i].AssetCode;
    sources.lastNameOfAsset[asset] = i;
    CopyText(sources.names[i].data(), sources.names[i].size(), TextOf(state.dervScripSearch[i].Name));
  }
  sources.shared = SharedCodeMarks(state);
  // The records in runs on a few threads where the store is large, each run
  // listed apart and the runs joined in record order.
  std::vector<SegmentListRun> runs(ScripStoreRuns(state));
  RunOverScripStore(state, runs.size(),
                    [&](size_t k, size_t begin, size_t end) { ListRecords(state, sources, begin, end, runs[k]); });
  JoinRuns(lists.equity, runs, [](SegmentListRun& run) -> std::vector<int32_t>& { return run.equity; });
  const std::array<std::vector<DerivativeListEntry>*, 4> derivativeLists = {
      &lists.indexFutures, &lists.indexOptions, &lists.stockFutures, &lists.stockOptions};
  for (size_t k = 0; k < derivativeLists.size(); ++k) {
    JoinRuns(*derivativeLists[k], runs,
             [k](SegmentListRun& run) -> std::vector<DerivativeListEntry>& { return run.derivatives[k]; });
  }
}

namespace {

// The records [begin, end) in their final places: their own indexes, their
// code map rows and their ISIN rows (which follow the final order, so they
// are filled only now).
void IndexRecords(ScripMasterState& state, size_t begin, size_t end) {
  ScripStore& master = state.scripMaster;
  for (size_t i = begin; i < end; ++i) {
    PrefetchScripBytes(master, i, kScripCodeBytes);
    PrefetchScripBytes(master, i, kScripIsinBytes);
    ScripMasterRecord& r = master[i];
    r.MasterIndex = int32_t(i);
    state.scripCodeMap[i] = {r.ScripCode, int32_t(i)};
    state.isinMaster[i].ScripCode = r.ScripCode;
    if (!TextOf(r.Isin).empty()) SetText(state.isinMaster[i].Isin, TextOf(r.Isin));
  }
}

// The store indexes of the equities, the currency records and the spreads,
// each in store order: found in one pass over the store, in runs on a few
// threads where it is large, for the steps after the sort that take only those.
struct RecordsOfKind {
  std::vector<int32_t> equities;
  std::vector<int32_t> currency;
  std::vector<int32_t> spreads;
};
RecordsOfKind FindRecordsOfKind(const ScripMasterState& state) {
  const ScripStore& master = state.scripMaster;
  std::vector<RecordsOfKind> runs(ScripStoreRuns(state));
  RunOverScripStore(state, runs.size(), [&](size_t k, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      PrefetchScripBytes(master, i, kScripKindBytes);
      const ScripMasterRecord& r = master[i];
      if (r.Segment == 'E') runs[k].equities.push_back(int32_t(i));
      if (r.Segment == 'X') runs[k].currency.push_back(int32_t(i));
      if (r.SpreadFlag == 1) runs[k].spreads.push_back(int32_t(i));
    }
  });
  RecordsOfKind all;
  for (const RecordsOfKind& run : runs) {
    all.equities.insert(all.equities.end(), run.equities.begin(), run.equities.end());
    all.currency.insert(all.currency.end(), run.currency.begin(), run.currency.end());
    all.spreads.insert(all.spreads.end(), run.spreads.begin(), run.spreads.end());
  }
  return all;
}

// The shared code map, the twins (among `equities`, the equity records in
// store order) and the search rows' names and order: what
// the load does beside the derivative series marks, as it reads and writes
// none of their tables (the option chain, the future rows, the marked
// fields of the search rows). False where the code map is not shared, and
// the load ends there.
bool ShareCodesAndNameFamilies(ScripMasterState& state, ScripLoadingState& loading,
                               const std::vector<int32_t>& equities) {
  auto& master = state.scripMaster;
  const int32_t n = int32_t(master.size());
  IndexQelMap(state, state.qelScripDetMap.get(), state.qelScripDetCount);

  if (n == 0) {
    // No scrips: the master's own box ("File Read Error" with its name) has
    // said why; an empty map would only add a misleading one.
    state.scripDetMap = nullptr;
    return false;
  }
  MapFailure failure = MapFailure::None;
  state.scripDetMap = state.createSharedMap
                          ? state.createSharedMap(std::string(kScripDetMapName), size_t(n) * sizeof(ScripCodeMapEntry), failure)
                          : nullptr;
  if (!state.scripDetMap) {
    if (failure == MapFailure::Map) {
      ShowBox(state, "Get Pointer to the ScripDetMap Data Memory Map Failed", "MapViewOfFile", platform::MB_OK);
    } else {
      ShowBox(state, "ScripDetMap Data : Memory Allocation Failure", "Error", kStop);
    }
    return false;
  }
  std::memcpy(state.scripDetMap->Data(), state.scripCodeMap.data(), size_t(n) * sizeof(ScripCodeMapEntry));

  if (loading.detailBroadcastFlags.size() < size_t(n)) loading.detailBroadcastFlags.resize(size_t(n));
  std::fill(loading.detailBroadcastFlags.begin(), loading.detailBroadcastFlags.end(), 0);
  // Demat and physical twins are equity scrips; a contract code that happens
  // to lie 500,000 from a scrip code is no twin.
  auto equityAt = [&](int32_t code) {
    int32_t j = FindScripByCode(state, code);
    return j >= 0 && master[size_t(j)].Segment == 'E';
  };
  for (const int32_t i : equities) {
    ScripMasterRecord& r = master[size_t(i)];
    int32_t code = r.ScripCode;
    if (code < 100000) {
      if (equityAt(code + 500000) || equityAt(code + 600000)) r.SettlementForm = 'D';
    } else if (code > 500000) {
      if (equityAt(code - 500000) || (code > 600000 && equityAt(code - 600000))) r.SettlementForm = 'P';
    }
  }

  for (ScripSearchRecord& row : state.dervScripSearch) {
    if (row.ReferenceScripCode <= 100) continue;
    int32_t j = FindScripByCode(state, row.ReferenceScripCode);
    if (j < 0) continue;
    SetText(row.Name, TextOf(master[size_t(j)].ScripId));
    master[size_t(j)].HasDerivativeSeries = 'Y';
    master[size_t(j)].DerivativeFamilyCode = row.AssetCode;
  }
  if (!state.dervScripSearch.empty()) SortSearchRowsByName(state.dervScripSearch.data(), state.dervScripSearch.size());
  return true;
}

}  // namespace

void LoadScrips(ScripMasterState& state, ScripLoadingState& loading, const std::function<void()>& afterNames) {
  ScripCodeHashScope codes(state);
  InitIsinMaster(state);
  AllocateSegmentLists(state, loading);

  if (state.textScripMasterFlag == '0') {
    LoadScripMasterBinary(state);
  } else {
    LoadScripMasterText(state);
  }
  LoadSprdMapMaster(state);
  LoadCurrencyContracts(state);
  LoadCurrencySpreads(state);
  ReadDerivativeContracts(state);

  // The store sorted by id and, beside it where the store is large, the
  // derivative masters' own tables.
  auto& master = state.scripMaster;
  const bool beside = LoadParts(master.size() * sizeof(ScripMasterRecord), state.loadThreads) > 1;
  RunBeside(beside, [&] { SortDerivativeTables(state); }, [&] { SortScripStore(state); });
  const int32_t n = int32_t(master.size());
  state.scripCodeMap.resize(size_t(n));
  if (state.isinMaster.size() < size_t(n)) state.isinMaster.resize(size_t(n), IsinMasterRecord{0, " "});
  // Each record's own index, code map row and ISIN row, in runs of records on
  // a few threads where the store is large; then each record, at its final
  // place, to the self scrip-wise limit rows, in order on this thread.
  RunOverScripStore(state, ScripStoreRuns(state),
                    [&](size_t, size_t begin, size_t end) { IndexRecords(state, begin, end); });
  if (loading.loadHooks.selfScripWiseLimitRow.Available()) {
    for (int32_t i = 0; i < n; ++i) loading.loadHooks.selfScripWiseLimitRow(i, master[size_t(i)]);
  }
  // The code table takes the codes in any order: it is made beside their sort.
  std::vector<ScripCodeMapEntry> codesInOrder;
  RunBeside(beside, [&] { HashScripCodes(state); }, [&] { codesInOrder = CodeMapInOrder(state.scripCodeMap); });
  state.scripCodeMap.swap(codesInOrder);

  const RecordsOfKind kinds = FindRecordsOfKind(state);
  BuildCurrencyContractTable(state, kinds.currency);
  AllocateCurrIndexMem(state);
  BuildCurrencyUnderlyingTable(state);

  // A spread takes its first leg's underlying: the scrip code, and the asset
  // code the leg carries (for currency legs the asset is not a scrip code).
  for (const int32_t i : kinds.spreads) {
    ScripMasterRecord& r = master[size_t(i)];
    int32_t leg = FindScripByCode(state, r.SpreadLeg1Code);
    if (leg < 0) continue;
    r.UnderlyingScripCode = master[size_t(leg)].UnderlyingScripCode;
    r.UnderlyingCode = master[size_t(leg)].UnderlyingCode;
  }

  CollectDervScripSearch(state);
  // The derivative series marks (the future rows' sort the most of them) on
  // a thread of their own where the store is large, on a copy of the search
  // rows the calling thread names and sorts meanwhile, and then `afterNames`.
  std::vector<ScripSearchRecord> marked;
  if (beside) marked = state.dervScripSearch;
  bool shared = false;
  RunBeside(
      beside, [&] { MarkDervSeries(state, beside ? marked : state.dervScripSearch); },
      [&] {
        shared = ShareCodesAndNameFamilies(state, loading, kinds.equities);
        if (afterNames) afterNames();
      });
  if (beside) TakeDervSeriesMarks(state, marked);
  if (!shared) return;

  for (FutureSeriesEntry& row : state.dervFutureSeries) row.MasterIndex = FindScripByCode(state, row.ContractCode);
  for (ScripSearchRecord& row : state.dervScripSearch) {
    row.NearFuture = FindScripByCode(state, row.NearFuture);
    row.NextFuture = FindScripByCode(state, row.NextFuture);
    row.FarFuture = FindScripByCode(state, row.FarFuture);
  }
  if (!state.optionChain.empty()) loading.loadHooks.optionExpiryDates();
}

void ReadDisplayNameSettings(ScripMasterState& state) {
  std::string ini = ResolveInstallPath(state.applicationFolder, "PROFILE\\KDP.INI").string();
  auto read = [&](const char* key) {
    char value[16] = {};
    ReadIniValue("Login Settings", key, "1", value, sizeof value, ini.c_str());
    return std::strcmp(TrimRight(TrimLeft(value).c_str()).c_str(), "2") == 0 ? 2 : 1;
  };
  state.display.equity = read("EQTSCR");
  state.display.derivative = read("DEVSCR");
  state.display.currency = read("CURSCR");
}

bool LoadMasterFilesAtStartup(ScripMasterState& state, ScripLoadingState& loading) {
  if (state.todayYear == 0) {
    ExchangeDateTime now = ExchangeNow();
    state.todayDay = now.day;
    state.todayMonth = now.month;
    state.todayYear = now.year;
  }
  // The code table LoadScrips makes serves the tables built after it too.
  ScripCodeHashScope codes(state);
  DiscoverMasterFiles(state);
  if (state.endWorkstation) return false;
  AllocateMemory(state, loading);
  ReadDisplayNameSettings(state);
  // The corporate actions, the spread map's index and the segment lists need
  // the named search rows, not their series marks.
  LoadScrips(state, loading, [&] {
    if (state.endWorkstation) return;
    if (state.textScripMasterFlag == '1') ApplyCorporateActions(state);
    IndexSpreadMap(state);
    BuildSegmentLists(state, loading);
  });
  return !state.endWorkstation;
}

int ReloadScripMaster(ScripMasterState& state, ScripLoadingState& loading) {
  platform::FileBlock bytes;
  if (!ReadWholeFile(ResolveInstallPath(state.applicationFolder, "Master files\\scrip.mas"), bytes, state.loadThreads)) {
    ShowBox(state, "Error Opening scrips.mas File for Reading\n", "NARV-DOWNLOAD", platform::MB_OK);
    return 0;
  }
  size_t records = bytes.size() / 97;
  int32_t n = records >= 1 ? int32_t(records - 1) : 0;
  if (std::string fault = ScripMasterRecordFault(bytes, n); !fault.empty()) {
    // The scrips in memory stay as they are: a file that is not a scrip master replaces nothing.
    const std::filesystem::path file = ResolveInstallPath(state.applicationFolder, "Master files\\scrip.mas");
    ReportLoadProblem(state, file, 0, fault + "; the file is not loaded");
    ShowFileReadError(state, file);
    return 0;
  }
  state.counts = MasterCounts{};
  state.counts.equity = n;
  state.textScripMasterFlag = '0';
  AllocateScripStore(state, n);
  state.scripCodeMap.clear();
  loading.detailBroadcastFlags.assign(size_t(n), 0);
  MasterSource& source = state.sources[kScripMasterRecords];
  source = {};
  source.open = true;
  source.path = ResolveInstallPath(state.applicationFolder, "Master files\\scrip.mas");
  source.bytes = std::move(bytes);
  // The same record conversion as the start-up's fixed-record load; the
  // detail master is applied again with it.
  LoadScripMasterBinary(state);
  auto& master = state.scripMaster;
  SortScripStore(state);
  state.scripCodeMap.resize(master.size());
  for (size_t i = 0; i < master.size(); ++i) {
    master[i].MasterIndex = int32_t(i);
    state.scripCodeMap[i] = {master[i].ScripCode, int32_t(i)};
  }
  SortCodeMap(state.scripCodeMap);
  LoadScripProfile(state, loading.profiles, ResolveInstallPath(state.applicationFolder, "Profile\\MarketWatch1.spr"));
  return master.empty() ? 0 : 1;
}

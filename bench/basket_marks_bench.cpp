// The basket marks after a trade download: MarkBasketTrades and
// MarkBasketOrders over 100,000 trades and 20,000 orders with 100 and 10,000
// basket records, each against one pass of a bare hash map of the same
// (order id, scrip code) keys over the same trades and orders, in the same
// loop; the ratio stays flat as the records grow. And LoadBasketOrderLog of
// 10,000 records against one hash join of their keys with the store's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include <unistd.h>

#include "common/named_hook.h"
#include "platform/kernel/clock.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/basket/basket_marks.h"
#include "workstation/orderkinds/basket/basket_order_log.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"

namespace {

// The counts divide evenly: 20,000 orders over 100 scrips is 200 orders a scrip, and 100,000
// trades over 20,000 orders is five trades an order.
constexpr int kScrips = 100;
constexpr int kTrades = 100'000;
constexpr int kOrders = 20'000;
constexpr int32_t kFirstCode = 500'000;

int32_t CodeOf(int scrip) { return kFirstCode + scrip; }

void LoadScrips() {
  ResetScripMaster();
  ScripMasterState& m = ScripMaster();
  for (int s = 0; s < kScrips; ++s) {
    ScripMasterRecord r{};
    r.ScripCode = CodeOf(s);
    std::snprintf(r.ScripId, sizeof r.ScripId, "S%03d", s);
    // The index is the master's size before the record is appended, which is the position the
    // record takes on the next line.
    m.scripCodeMap.push_back({r.ScripCode, int32_t(m.scripMaster.size())});
    m.scripMaster.push_back(r);
  }
}

// The day's book: orders 1..20,000 over the scrips by turns, five trades each.
bool LoadBook() {
  ResetOrderTable();
  if (AllocOrderTable() != 1) return false;
  for (int o = 0; o < kOrders; ++o) {
    int32_t i = NextFreeOrderSlot();
    // A full table is grown once and searched again; a slot still negative after that ends the
    // setup with false.
    if (i < 0 && GrowOrderTable()) i = NextFreeOrderSlot();
    if (i < 0) return false;
    OrderRecord& r = *OrderAt(i);
    r.OrderType = 'G', r.Side = 'B', r.TotalQty = r.PendingQty = 10, r.State = kOrderPending;
    r.ScripIndex = o % kScrips;
    // Order ids start at 1 and the scrip goes by the order's number, so order 250 gets id 251 and
    // code 500,050. LoadRecords builds its keys by the same rule, which is what makes them match.
    SetOrderKey(i, CodeOf(o % kScrips), o + 1);
    OrderTable().NextOrderSlot = i + 1;
  }
  ResetTrades();
  if (AllocTradeBook() != 1) return false;
  Trades().lastTradeIndex = InitTradeRecords(0);
  for (int t = 0; t < kTrades; ++t) {
    TradeRecord* r = TradeBeingBooked();
    if (!r) return false;
    *r = FreeTradeRecord();
    // Trade 20,000 wraps round to order 0, so an order's five trades lie 20,000 apart in the book,
    // not side by side.
    const int order = t % kOrders;
    SetTradeText(r->ScripId, ScripMaster().scripMaster[size_t(order % kScrips)].ScripId);
    r->TradeNumber = uint32_t(t + 1);
    // Every trade starts as kind 'G'; the count at the end of the benchmark looks for 'B', so it
    // finds only trades changed since.
    r->Side = 'B', r->Kind = 'G', r->Quantity = 2, r->Rate = 10'000;
    r->OrderId = order + 1;
    CommitBookedTrade();
  }
  return TradeCount() == kTrades;
}

// `records` downloaded basket records naming every (20,000 / records)-th order.
void LoadRecords(int records) {
  ResetBasketStore();
  AllocBasketOrderStore();
  AllocKilledBasketOrders();
  AllocBasketClientList();
  // `records` must lie between 1 and 20,000: zero would divide by zero, and more would make the
  // step 0 and name one order throughout. 100 records give step 200, 10,000 give step 2.
  const int step = kOrders / records;
  for (int n = 0; n < records; ++n) {
    BasketOrderRecord* r = AppendBasketOrderRecord();
    const int order = n * step;
    // Four records in a row share a basket order id: 0 to 3 get 900, 4 to 7 get 901.
    r->BasketOrderId = uint64_t(900 + n / 4);
    r->ExchangeOrderId = order + 1;
    r->ScripCode = CodeOf(order % kScrips);
    r->Status = kBasketKilled;
  }
}

struct Key {
  int64_t orderId;
  int32_t scripCode;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  // Both halves of the key go into one number before hashing; keys that still collide are told
  // apart by the equality above.
  size_t operator()(const Key& k) const noexcept { return std::hash<int64_t>{}(k.orderId * 1'000'003 + k.scripCode); }
};

// The baseline: the keys in a bare map, then one probe per trade and per order.
int64_t BareMarks() {
  std::unordered_map<Key, int32_t, KeyHash> keys;
  const BasketStoreState& s = BasketStore();
  for (int32_t i = 0; i < s.count; ++i) keys.emplace(Key{s.records[size_t(i)].ExchangeOrderId, s.records[size_t(i)].ScripCode}, i);
  int64_t found = 0;
  const auto& master = ScripMaster().scripMaster;
  for (int32_t t = 0; t < TradeCount(); ++t) {
    const TradeRecord* trade = TradeAt(t);
    // A trade holds its scrip as text, so the code for the key has to be looked up first. The
    // result is used as an index unchecked, which relies on LoadBook taking every id from the
    // master.
    const int32_t scrip = FindScripById(TradeText(trade->ScripId));
    // Each probe adds 0 or 1. With 100 records, 100 orders are named and 500 trades hit.
    found += keys.count(Key{trade->OrderId, master[size_t(scrip)].ScripCode});
  }
  for (int32_t i = 0; i < OrderTableSize(); ++i) {
    const OrderRecord* o = OrderAt(i);
    found += keys.count(Key{o->ExchangeOrderId, o->ScripCode});
  }
  return found;
}

void BM_MarksAgainstABareMap(benchmark::State& state) {
  const int records = int(state.range(0));
  LoadScrips();
  if (!LoadBook()) {
    state.SkipWithError("the day's book could not be made");
    return;
  }
  // The book and the records are set up once, so iterations after the first run over what earlier
  // marking left.
  LoadRecords(records);
  platform::Duration marks{}, bare{};
  int64_t found = 0;
  for (auto _ : state) {
    const auto t0 = platform::Now();
    MarkBasketTrades();
    MarkBasketOrders();
    const auto t1 = platform::Now();
    found += BareMarks();
    const auto t2 = platform::Now();
    marks += t1 - t0;
    bare += t2 - t1;
  }
  benchmark::DoNotOptimize(found);
  state.counters["ratio"] = double(marks.count()) / double(bare.count() > 0 ? bare.count() : 1);
  int32_t marked = 0;
  for (int32_t t = 0; t < TradeCount(); ++t) marked += TradeAt(t)->Kind == 'B';
  state.counters["trades_marked"] = marked;
}
BENCHMARK(BM_MarksAgainstABareMap)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The log of the store's records as the exit writes it, read back over a fresh download of the same keys.
void BM_LogMergeAgainstAHashJoin(benchmark::State& state) {
  constexpr int kRecords = 10'000;
  LoadScrips();
  ResetOrderTable();
  AllocOrderTable();
  // The process id in the name keeps two runs at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kdp_basket_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "LogFiles");
  ResetBasketTable();
  Baskets().installFolder = folder;
  BasketLogonInfo logon;
  logon.traderId = 101, logon.day = 16, logon.month = 12, logon.year = 26, logon.century = 20;
  // The logon is captured by value, so the hook stays usable after this function's local is gone.
  BasketLog().hooks.logon = [logon] { return logon; };
  LoadRecords(kRecords);
  // The log is written with accepted records, while LoadRecords makes killed ones, so log and
  // fresh store share keys but differ in status.
  for (int32_t i = 0; i < BasketStore().count; ++i) BasketStore().records[size_t(i)].Status = kBasketAccepted;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the loop loads it.
  std::ofstream(BasketFilePath(BasketOrderLogName(101)), std::ios::binary) << BasketOrderLogBytes(logon, 7);
  const std::string bytes = BasketOrderLogBytes(logon, 7);
  platform::Duration merge{}, join{};
  int64_t joined = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The store is rebuilt before each merge so that none starts from the previous one's result.
    // The ratio uses only t0 to t2, so this reload stays out of it.
    LoadRecords(kRecords);
    state.ResumeTiming();
    const auto t0 = platform::Now();
    LoadBasketOrderLog();
    const auto t1 = platform::Now();
    std::unordered_map<Key, int32_t, KeyHash> keys;
    const BasketStoreState& s = BasketStore();
    for (int32_t i = 0; i < s.count; ++i) keys.emplace(Key{s.records[size_t(i)].ExchangeOrderId, s.records[size_t(i)].ScripCode}, i);
    // Records are read back to back from byte 32, and the bound stops before a partial one at the
    // end.
    for (size_t at = 32; at + sizeof(BasketOrderRecord) <= bytes.size(); at += sizeof(BasketOrderRecord)) {
      BasketOrderRecord r;
      // Copying the bytes out avoids reading a record through a pointer that may not be aligned
      // for it.
      std::memcpy(&r, bytes.data() + at, sizeof r);
      joined += keys.count(Key{r.ExchangeOrderId, r.ScripCode});
    }
    const auto t2 = platform::Now();
    merge += t1 - t0;
    join += t2 - t1;
  }
  benchmark::DoNotOptimize(joined);
  state.counters["ratio"] = double(merge.count()) / double(join.count() > 0 ? join.count() : 1);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LogMergeAgainstAHashJoin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

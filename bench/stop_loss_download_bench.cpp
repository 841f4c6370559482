// The stop-loss book with many orders, against bare baselines timed in the
// same loop (counter "ratio"):
//   - the log-on download of 5,000, 10,000 and 20,000 stop-loss orders
//     (1097 pages of 11 entries, as the gateway sends them) into the table
//     and the book sorted by time; against building the same records and one
//     std::sort of their time keys. Each entry finds its place in the sorted
//     rows, so the ratio stays flat across the sizes;
//   - one accepted modification and one trigger with 20,000 orders in the
//     book against the same with 100: each finds its record by the (scrip,
//     order id) index and its row by the book's order, so the ratio stays
//     near 1.
//
//   build/bench/stop_loss_download_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "protocol/order_reply.h"
#include "protocol/stop_loss_orders.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/stop_loss_messages.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/notices/stop_loss_replies.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform;

constexpr int32_t kScrips = 200;
constexpr int32_t kFirstCode = 500000;
constexpr int64_t kFirstOrderId = 1'200'000'000'000;
constexpr int kAnswers = 200;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Scrips() {
  ResetScripMaster();
  for (int32_t i = 0; i < kScrips; ++i) {
    ScripMasterRecord r{};
    r.ScripCode = kFirstCode + i;
    r.MarketLot = 1;
    r.Segment = 'E';
    std::memset(r.ScripId, ' ', sizeof r.ScripId);
    const std::string id = "SCRIP" + std::to_string(i);
    std::memcpy(r.ScripId, id.data(), id.size());
    std::memcpy(r.Group, "A ", 2);
    ScripMaster().scripMaster.push_back(r);
    ScripMaster().scripCodeMap.push_back({r.ScripCode, i});
  }
}

// The 1097 pages of `orders` stop-loss orders: times spread over the day, scrips in turn.
std::vector<protocol::StopLossDownloadPage> Pages(int orders) {
  std::vector<protocol::StopLossDownloadPage> pages;
  for (int first = 0; first < orders; first += protocol::kStopLossPageMost) {
    protocol::StopLossDownloadPage page{};
    page.code = protocol::kStopLossDownloadCode;
    page.count = std::min(protocol::kStopLossPageMost, orders - first);
    for (int32_t e = 0; e < page.count; ++e) {
      const int n = first + e;
      protocol::StopLossDownloadEntry& entry = page.entries[e];
      entry.scripCode = kFirstCode + n % kScrips;
      entry.exchangeOrderId = kFirstOrderId + n;
      entry.triggerRate = 10000 + n % 977;
      entry.limitRate = entry.triggerRate + 50;
      entry.totalQty = entry.revealedQty = 100;
      entry.retention = 2;
      entry.side = n % 2 ? 'S' : 'B';
      entry.date[0] = 126, entry.date[1] = 12, entry.date[2] = 16;
      const int second = (n * 7919) % 22'000;
      entry.time[0] = uint8_t(9 + second / 3600), entry.time[1] = uint8_t(second / 60 % 60);
      entry.time[2] = uint8_t(second % 60);
      std::memcpy(entry.clientId, "BULK", 4);
      entry.clientType = 30;
    }
    pages.push_back(page);
  }
  return pages;
}

// A fresh stop-loss table and book with its windows (hidden, as at log-on),
// sorted by time; the limit engine and the message screen take nothing.
void FreshBook() {
  ResetStopLossTable();
  ResetStopLossBook();
  ResetStopLoss();
  AllocStopLossTable();
  StopLossTable().highIndex = InitStopLossRecords(0);
  StopLoss().table = &StopLossTable().records;
  StopLossHooks& h = StopLossBook().hooks;
  h.updateGroupLimitUsage = [](int32_t, double, char) {};
  h.applySpreadOrderLimits = [](int32_t, int32_t, char) { return 1; };
  h.forwardToMessageScreen = [](int32_t, const void*, int) {};
  h.triggerToPendingOrders = [](int32_t, const uint8_t*) {};
  h.recalculateLimits = [] {};
  h.updateLimitCaptions = [] {};
  h.remainingGrossLimits = [](char, double& buy, double& sell) { buy = sell = 0; };
  h.box = [](Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  h.beep = [](int) {};
  h.rowColours = [](uint32_t&, uint32_t&, uint32_t&) {};
  h.toolbarButton = [](int, bool) {};
  StopLossSeams& s = StopLoss();
  s.updateItem = UpdateStopLossItem;
  s.removeItem = RemoveStopLossItem;
  s.releaseLimits = [](int32_t, int32_t, int) {};
  s.log = [](int32_t, int, int, std::string_view) {};
  CreateStopLossWindows(0);
}

void DestroyBook() {
  DestroyWindow(StopLossBook().window);
  DestroyWindow(StopLossBook().returnedWindow);
}

void Load(const std::vector<protocol::StopLossDownloadPage>& pages) {
  for (const protocol::StopLossDownloadPage& page : pages)
    LoadStopLossDownloadPage(reinterpret_cast<const uint8_t*>(&page), sizeof page);
}

void BM_DownloadIntoTheSortedBookAgainstOneSort(benchmark::State& state) {
  Scrips();
  const int orders = int(state.range(0));
  const std::vector<protocol::StopLossDownloadPage> pages = Pages(orders);
  double mine = 0, raw = 0;
  for (auto _ : state) {
    FreshBook();
    auto start = Clock::now();
    Load(pages);
    mine += Seconds(start);
    if (int(StopLossBook().rows.size()) != orders) {
      state.SkipWithError("not every order was listed");
      return;
    }
    DestroyBook();
    // The same records built from the same pages, and one sort of their time keys.
    start = Clock::now();
    std::vector<StopLossRecord> records;
    records.reserve(size_t(orders));
    for (const protocol::StopLossDownloadPage& page : pages) {
      for (int32_t e = 0; e < page.count; ++e) {
        const protocol::StopLossDownloadEntry& entry = page.entries[e];
        StopLossRecord r{};
        r.scripCode = entry.scripCode;
        r.exchangeOrderId = entry.exchangeOrderId;
        r.triggerRate = entry.triggerRate;
        r.limitRate = entry.limitRate;
        r.totalQty = entry.totalQty;
        r.revealedQty = entry.revealedQty;
        r.side = entry.side;
        std::memcpy(r.time, entry.time, 3);
        records.push_back(r);
      }
    }
    std::vector<std::pair<int32_t, int32_t>> keys;
    keys.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      const StopLossRecord& r = records[i];
      keys.emplace_back(r.time[0] * 3600 + r.time[1] * 60 + r.time[2], int32_t(i));
    }
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
    raw += Seconds(start);
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["download_ms"] = mine / n * 1e3;
  state.counters["build_and_sort_ms"] = raw / n * 1e3;
  state.counters["ratio"] = raw > 0 ? mine / raw : 0;
  state.SetItemsProcessed(int64_t(n) * orders);
}

// `count` accepted modifications of record `index`, each with a new trigger
// rate (the row keeps its place: the book is sorted by time), and as many
// triggers of it, the record put back in the book after each (not timed).
// The seconds of the answers and of the triggers.
std::pair<double, double> AnswerAndTrigger(int32_t index, int count) {
  StopLossRecord& r = StopLossTable().records[size_t(index)];
  protocol::OrderReply reply{};
  reply.code = 1025;
  reply.actionAndIndex = uint32_t(index) | (42u << 16);
  reply.exchangeOrderId = r.exchangeOrderId;
  std::memcpy(reply.text, "Order Modified", 14);
  uint8_t notice[protocol::kStopLossTriggerNoticeSize] = {};
  const int32_t code = protocol::kStopLossTriggerCode, scrip = r.scripCode;
  const int64_t id = r.exchangeOrderId;
  std::memcpy(notice, &code, 4);
  std::memcpy(notice + 4, &scrip, 4);
  std::memcpy(notice + 8, &id, 8);
  double answers = 0, triggers = 0;
  for (int i = 0; i < count; ++i) {
    StopLoss().savedCopy = r;
    r.triggerRate = 10000 + i % 50;
    r.state = SlModifySent;
    auto start = Clock::now();
    HandleStopLossReply(reply, false, 1);
    answers += Seconds(start);
    start = Clock::now();
    const int32_t triggered = HandleStopLossTriggerNotice(notice, sizeof notice);
    triggers += Seconds(start);
    benchmark::DoNotOptimize(triggered);
    r.state = SlPending;
    AddStopLossItem(index);
  }
  return {answers, triggers};
}

void BM_AnswerAndTriggerWithTwentyThousandOrdersAgainstAHundred(benchmark::State& state) {
  Scrips();
  const std::vector<protocol::StopLossDownloadPage> large = Pages(20'000), small = Pages(100);
  const int32_t order = 7;  // the same record in both books
  double answerLarge = 0, answerSmall = 0, triggerLarge = 0, triggerSmall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshBook();
    Load(large);
    state.ResumeTiming();
    const auto [a1, t1] = AnswerAndTrigger(FindStopLossRecord(kFirstCode + order % kScrips, kFirstOrderId + order), kAnswers);
    state.PauseTiming();
    DestroyBook();
    FreshBook();
    Load(small);
    state.ResumeTiming();
    const auto [a2, t2] = AnswerAndTrigger(FindStopLossRecord(kFirstCode + order % kScrips, kFirstOrderId + order), kAnswers);
    state.PauseTiming();
    DestroyBook();
    state.ResumeTiming();
    answerLarge += a1, triggerLarge += t1, answerSmall += a2, triggerSmall += t2;
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * kAnswers;
  state.counters["answer_20000_us"] = answerLarge / n * 1e6;
  state.counters["answer_100_us"] = answerSmall / n * 1e6;
  state.counters["trigger_20000_us"] = triggerLarge / n * 1e6;
  state.counters["trigger_100_us"] = triggerSmall / n * 1e6;
  state.counters["ratio"] = answerSmall + triggerSmall > 0 ? (answerLarge + triggerLarge) / (answerSmall + triggerSmall) : 0;
  state.SetItemsProcessed(int64_t(n) * 2);
}

BENCHMARK(BM_DownloadIntoTheSortedBookAgainstOneSort)->Arg(5'000)->Arg(10'000)->Arg(20'000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerAndTriggerWithTwentyThousandOrdersAgainstAHundred)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The pending orders window with a large book, against bare baselines timed
// in the same loop (counter "ratio"):
//   - the log-on download of 5,000, 10,000 and 20,000 resting orders (pages
//     of 12 entries, as the host sends them) into the window, its list sorted
//     by time: every entry a free record and a row, then the one sort that
//     follows the burst; against building the same records and one std::sort
//     of their time keys. Nothing on the way may grow with the book, so the
//     ratio stays flat across the sizes (the window is hidden, as at log-on:
//     its control takes the rows once when it is shown);
//   - one accepted change answered with 20,000 rows listed against the same
//     answer with 100 rows listed: the answer finds its row through the
//     order-to-row map, repaints it and sums the footer over its scrip's
//     orders only, so the ratio stays near 1.
//
//   build/bench/pending_download_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/order_reply.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/notices/order_notices.h"
#include "workstation/orders/pending/pending_cells.h"
#include "workstation/orders/pending/pending_commands.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform;

constexpr int32_t kScrips = 200;
constexpr int32_t kFirstCode = 500000;
constexpr int kReplies = 200;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Scrips() {
  ResetScripMaster();
  for (int32_t i = 0; i < kScrips; ++i) {
    ScripMasterRecord r{};
    r.ScripCode = kFirstCode + i;
    r.MarketLot = 1;
    r.Segment = 'E';
    const std::string id = "SCRIP" + std::to_string(i);
    std::memcpy(r.DisplayName, id.data(), id.size());
    ScripMaster().scripMaster.push_back(r);
    ScripMaster().scripCodeMap.push_back({r.ScripCode, i});
  }
}

// The download pages of `orders` resting orders: times spread over the day, scrips in turn.
std::vector<std::vector<uint8_t>> Pages(int orders) {
  std::vector<std::vector<uint8_t>> pages;
  for (int first = 0; first < orders; first += kDownloadEntriesMax) {
    std::vector<uint8_t> page(kDownloadPageSize, 0);
    const int32_t count = std::min(kDownloadEntriesMax, orders - first);
    std::memcpy(page.data() + 4, &count, 4);
    for (int32_t e = 0; e < count; ++e) {
      const int n = first + e;
      uint8_t* entry = page.data() + 8 + size_t(e) * kDownloadEntrySize;
      const int32_t code = kFirstCode + n % kScrips, rate = 10000 + n % 977, qty = 100;
      const int64_t id = 1'100'000'000'000 + n;
      std::memcpy(entry, &code, 4);
      std::memcpy(entry + 4, &id, 8);
      std::memcpy(entry + 12, &rate, 4);
      std::memcpy(entry + 16, &qty, 4);
      std::memcpy(entry + 20, &qty, 4);
      entry[36] = 'L';
      entry[37] = n % 2 ? 'S' : 'B';
      entry[38] = 15, entry[39] = 12, entry[40] = 126;
      const int second = (n * 7919) % 22'000;
      entry[41] = uint8_t(9 + second / 3600), entry[42] = uint8_t(second / 60 % 60), entry[43] = uint8_t(second % 60);
      std::memcpy(entry + 44, n < 100 ? "SMALL" : "BULK", n < 100 ? 5 : 4);
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

// A fresh order table and pending orders window (hidden, as at log-on), sorted by time.
Hwnd FreshWindow() {
  ResetOrderTable();
  OrderTable().services.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
  ResetOrderRequests();
  ResetPending();
  AllocOrderTable();
  Pending().showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  const Hwnd window = CreatePendingOrdersWindow(0);
  Pending().sortColumn = kPendingTime;
  return window;
}

void BM_DownloadIntoTheSortedBookAgainstOneSort(benchmark::State& state) {
  Scrips();
  const int orders = int(state.range(0));
  const std::vector<std::vector<uint8_t>> pages = Pages(orders);
  double mine = 0, raw = 0;
  for (auto _ : state) {
    const Hwnd window = FreshWindow();
    auto start = Clock::now();
    for (const std::vector<uint8_t>& page : pages) LoadOrderDownloadPage(page.data(), page.size());
    // The burst is over: the one sort its timer asks for.
    ResortPendingList();
    mine += Seconds(start);
    if (PendingRowCount() != orders) {
      state.SkipWithError("not every order was listed");
      return;
    }
    DestroyWindow(window);
    // The same records built from the same pages, and one sort of their keys.
    start = Clock::now();
    std::vector<OrderRecord> records;
    records.reserve(size_t(orders));
    for (const std::vector<uint8_t>& page : pages) {
      int32_t count;
      std::memcpy(&count, page.data() + 4, 4);
      for (int32_t e = 0; e < count; ++e) {
        const uint8_t* entry = page.data() + 8 + size_t(e) * kDownloadEntrySize;
        OrderRecord r{};
        std::memcpy(&r.ScripCode, entry, 4);
        std::memcpy(&r.ExchangeOrderId, entry + 4, 8);
        std::memcpy(&r.Rate, entry + 12, 4);
        std::memcpy(&r.PendingQty, entry + 20, 4);
        r.Side = char(entry[37]);
        SetOrderStamp(r, entry[41], entry[42], entry[43], entry[38], entry[39], entry[40]);
        records.push_back(r);
      }
    }
    std::vector<std::pair<int32_t, int32_t>> keys;
    keys.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      const OrderRecord& r = records[i];
      keys.emplace_back(r.OrderStamp[0] * 3600 + r.OrderStamp[1] * 60 + r.OrderStamp[2], int32_t(i));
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

// Lists the orders of client "SMALL" alone (100) or every order.
void ListOnly(Hwnd window, const char* client) {
  SetDlgItemText(window, kPendingClientFilter, client);
  ApplyPendingFilter(true);
}

// One accepted change of `order`: its draft takes a new rate, the answer writes it over the order.
double AnswerChanges(Hwnd window, int32_t order, int count) {
  protocol::OrderReply reply{};
  reply.code = 1025;
  reply.actionAndIndex = uint32_t(order) | (12u << 16);
  reply.exchangeOrderId = OrderAt(order)->ExchangeOrderId;
  std::memcpy(reply.text, "Order Modified", 14);
  double seconds = 0;
  for (int i = 0; i < count; ++i) {
    OrderRecord& o = *OrderAt(order);
    ModifyDraft& d = OrderRequests().modifyDraft;
    d.record = o;
    d.record.Rate = 10000 + i % 50;
    d.quantityChange = 0;
    Pending().savedCopy = o;
    o.State = kOrderModifyAwaited;
    const auto start = Clock::now();
    SendMessage(window, kPendingOrderReply, kReplyArrived, reinterpret_cast<LParam>(&reply));
    seconds += Seconds(start);
  }
  return seconds;
}

void BM_AcceptedChangeWithTwentyThousandRowsAgainstAHundred(benchmark::State& state) {
  Scrips();
  const std::vector<std::vector<uint8_t>> pages = Pages(20'000);
  const Hwnd window = FreshWindow();
  for (const std::vector<uint8_t>& page : pages) LoadOrderDownloadPage(page.data(), page.size());
  ResortPendingList();
  // Shown, so the answer repaints a row of the control as well.
  ShowWindow(window, SW_SHOW);
  const int32_t order = 7;  // of client "SMALL": listed both ways
  double large = 0, small = 0;
  for (auto _ : state) {
    ListOnly(window, "");
    large += AnswerChanges(window, order, kReplies);
    ListOnly(window, "SMALL");
    small += AnswerChanges(window, order, kReplies);
  }
  DestroyWindow(window);
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * kReplies;
  state.counters["reply_20000_us"] = large / n * 1e6;
  state.counters["reply_100_us"] = small / n * 1e6;
  state.counters["ratio"] = small > 0 ? large / small : 0;
  state.SetItemsProcessed(int64_t(n));
}

BENCHMARK(BM_DownloadIntoTheSortedBookAgainstOneSort)->Arg(5'000)->Arg(10'000)->Arg(20'000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcceptedChangeWithTwentyThousandRowsAgainstAHundred)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The back-office reports' two bulk paths, each against a bare form of the
// same work timed in the same loop (counter "ratio"):
// - a broker query download of 2,000 and 20,000 trades (pages of ten)
//   through the real "Broker Query" window on the headless window model:
//   every row stored and listed, newest on top; against copying the same
//   entries out of the same pages into a vector. A row is appended once and
//   never moved, so the cost per row ("per_row_us") stays flat;
// - SaveAuctionReport of 10,000 money statement rows (the report file and
//   its CSV text) against one fwrite of the same record bytes;
// - a break-up download of 1,000 and 5,000 scrips (pages of four, then the
//   end) through the real "Breakup Data" window: every scrip stored, sorted
//   by code and listed; against copying the same entries into a vector and
//   one std::sort of their codes.
//
//   build/bench/back_office_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/back_office_reports.h"
#include "workstation/dormant/auctionreports/auction_report_files.h"
#include "workstation/dormant/auctionreports/auction_report_store.h"
#include "workstation/dormant/breakup/breakup_windows.h"
#include "workstation/dormant/brokerquery/broker_query_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

std::vector<protocol::BrokerQueryPage> Pages(int rows) {
  std::vector<protocol::BrokerQueryPage> pages;
  for (int first = 0; first < rows; first += 10) {
    protocol::BrokerQueryPage p{};
    p.code = protocol::kBrokerQueryCode;
    p.count = std::min(10, rows - first);
    for (int i = 0; i < p.count; ++i) {
      protocol::BrokerQueryPageEntry& e = p.entries[i];
      e.scripCode = 500100 + (first + i) % 50, e.quantity = 10, e.rate = 12345, e.side = 'B';
      e.year = 126, e.month = 12, e.day = 14, e.hour = 10;
      std::memcpy(e.clientId, "CLIENT01", 8);
    }
    pages.push_back(p);
  }
  return pages;
}

// The services both windows have, answered without a host, a box or a sound.
template <class Services>
void WireCommonQuietly(Services& v) {
  v.sendRequest = [](const void*, int, int, Hwnd) { return 0; };
  v.subTraderId = [] { return uint16_t(0); };
  v.showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  v.beep = [] {};
  v.toMessageScreen = [](uint32_t, const uint8_t*, size_t) {};
  v.mainWindow = [] { return Hwnd(0); };
}

// A download through a window (made by `create`, fed by `feed`, its rows in
// list `listId`) against its bare form, one of each per iteration: the
// counters "ratio" and `perRow` (the window's microseconds a row).
template <class Feed, class Bare>
void TimeDownload(benchmark::State& state, Hwnd (*create)(Hwnd), int listId, int rows, const char* perRow, Feed feed,
                  Bare bare) {
  double windowSeconds = 0, bareSeconds = 0;
  int listed = 0;
  for (auto _ : state) {
    const Hwnd w = create(0);
    const auto start = Clock::now();
    SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
    feed(w);
    const auto middle = Clock::now();
    bare();
    const auto stop = Clock::now();
    listed = int(SendMessage(GetDlgItem(w, listId), LB_GETCOUNT, 0, 0));
    DestroyWindow(w);
    windowSeconds += Seconds(start, middle);
    bareSeconds += Seconds(middle, stop);
  }
  if (listed != rows) state.SkipWithError(("listed " + std::to_string(listed)).c_str());
  state.counters["ratio"] = bareSeconds > 0 ? windowSeconds / bareSeconds : 0;
  state.counters[perRow] = benchmark::Counter(windowSeconds * 1e6 / double(rows), benchmark::Counter::kAvgIterations);
}

void WireQuietly() {
  BrokerQueryServices& v = BrokerQuery().services;
  WireCommonQuietly(v);
  v.toolbarButton = [](bool, bool) {};
  v.workspaceStepDone = [] {};
  v.lookups.scripIdOfCode = [](int32_t code) -> std::optional<std::string> { return "SCRIP" + std::to_string(code); };
}

void BM_BrokerQueryDownloadAgainstVectorAppend(benchmark::State& state) {
  ScopedWindowSystem windows;
  ResetBrokerQuery();
  WireQuietly();
  const int rows = int(state.range(0));
  const std::vector<protocol::BrokerQueryPage> pages = Pages(rows);
  std::vector<protocol::BrokerQueryPageEntry> copy;
  TimeDownload(
      state, CreateBrokerQueryWindow, kBrokerQueryList, rows, "per_row_us",
      [&](Hwnd w) {
        for (const auto& p : pages) SendMessage(w, kBrokerQueryPageMessage, 0, LParam(&p));
      },
      [&] {
        copy.clear();
        copy.shrink_to_fit();
        for (const auto& p : pages)
          for (int i = 0; i < p.count; ++i) copy.push_back(p.entries[i]);
        benchmark::DoNotOptimize(copy.data());
      });
}
BENCHMARK(BM_BrokerQueryDownloadAgainstVectorAppend)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_SaveAuctionReportAgainstOneFwrite(benchmark::State& state) {
  constexpr int kRows = 10'000;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "back_office_bench" / "Auction";
  std::filesystem::create_directories(folder);
  AuctionReportStores stores;
  AllocAuctionReportStore(stores, 1);
  AuctionReportContext context;
  context.auctionNumber = 12, context.noticeNumber = "N12/2026", context.memberId = 1001, context.traderId = 200;
  context.tradingDay = 14, context.tradingMonth = 12;
  std::vector<uint8_t> page(846, 0);
  for (int at = 0; at < kRows; at += 8) {
    const int32_t code = 10006, n = 8;
    std::memcpy(page.data(), &code, 4);
    std::memcpy(page.data() + 4, &n, 4);
    for (int i = 0; i < 8; ++i) {
      protocol::MoneyStatementEntry e{};
      std::memcpy(e.type, "AB", 2);
      std::memcpy(e.scripName, "RELIANCE", 8);
      e.scripCode = 500100 + i, e.quantity = 10, e.auctionRate = 12345, e.debitRupees = 100, e.bankCode = 7;
      std::memcpy(e.bankName, "VRX BANK", 8);
      std::memcpy(page.data() + 14 + i * sizeof e, &e, sizeof e);
    }
    AddAuctionReportPage(stores, 1, page.data(), page.size(), context);
  }
  const std::vector<uint8_t> bytes(size_t(stores.rowCount) * sizeof(protocol::MoneyStatementRecord), 1);
  double saveSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const AuctionSaveOutcome o = SaveAuctionReport(stores, 1, context, folder);
    const auto middle = Clock::now();
    std::FILE* f = std::fopen((folder / "bare.bin").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const auto stop = Clock::now();
    if (!o.ok) state.SkipWithError(o.box.c_str());
    saveSeconds += Seconds(start, middle);
    bareSeconds += Seconds(middle, stop);
  }
  state.counters["ratio"] = bareSeconds > 0 ? saveSeconds / bareSeconds : 0;
  std::filesystem::remove_all(folder.parent_path());
}
BENCHMARK(BM_SaveAuctionReportAgainstOneFwrite)->Unit(benchmark::kMillisecond);

// Scrips in falling code order, four to a page: the sort has all to do.
std::vector<protocol::BreakupDataPage> BreakupPages(int scrips) {
  std::vector<protocol::BreakupDataPage> pages;
  for (int first = 0; first < scrips; first += 4) {
    protocol::BreakupDataPage p{};
    p.code = protocol::kBreakupDownloadCode;
    p.count = std::min(4, scrips - first);
    for (int i = 0; i < p.count; ++i) {
      protocol::BreakupPageEntry& e = p.entries[i];
      e.scripCode = 900000 - (first + i), e.rate = 12550, e.cumNetPosition = 40;
      for (int c = 0; c < 4; ++c) e.clients[c].clientCode = int16_t(c + 1), e.clients[c].pd = 10;
    }
    pages.push_back(p);
  }
  return pages;
}

void WireBreakupQuietly() {
  BreakupServices& v = Breakup().services;
  WireCommonQuietly(v);
  v.scripId = [](int32_t code) -> std::optional<std::string> { return "SCRIP" + std::to_string(code); };
  v.toolbarButton = [](bool) {};
}

void BM_BreakupDownloadAgainstSort(benchmark::State& state) {
  ScopedWindowSystem windows;
  ResetBreakup();
  WireBreakupQuietly();
  const int scrips = int(state.range(0));
  const std::vector<protocol::BreakupDataPage> pages = BreakupPages(scrips);
  std::vector<protocol::BreakupPageEntry> copy;
  TimeDownload(
      state, CreateBreakupWindow, kBreakupList, scrips, "per_scrip_us",
      [&](Hwnd w) {
        for (const auto& p : pages) SendMessage(w, 1131, 0, LParam(&p));
        SendMessage(w, 1215, 0, 0);
      },
      [&] {
        copy.clear();
        copy.shrink_to_fit();
        for (const auto& p : pages)
          for (int i = 0; i < p.count; ++i) copy.push_back(p.entries[i]);
        std::sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) { return a.scripCode < b.scripCode; });
        benchmark::DoNotOptimize(copy.data());
      });
}
BENCHMARK(BM_BreakupDownloadAgainstSort)->Arg(1'000)->Arg(5'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The 6A7A authorisation side's two bulk paths, each against a bare form of
// the same work timed in the same loop (counter "ratio"):
// - a download of 3,000 and 30,000 records (pages of five, then the end)
//   through the real "6A7A AUTHORIZATION" window on the headless window model:
//   every page into the store (grown in steps of 3000, indexed by pair) and,
//   at the end, every record into the sorted owner-drawn list; against copying
//   the same entries out of the same pages into a vector. The cost per record
//   ("per_record_us") stays flat from 3,000 to 30,000;
// - a batch load of 2,000 confirmation lines checked by ParseBatchConfirmLine
//   against 3,000 and 30,000 stored records; against taking the same two keys
//   out of each line and one hash-map find. The pair index makes the match one
//   find, so the cost per line ("per_line_us") stays flat as the store grows;
//   the ratio is the reading and comparing of every field of the line.
//
//   build/bench/custodial_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/custodial.h"
#include "protocol/transaction_codes.h"
#include "workstation/auctions/custodial/custodial_authorisation_window.h"
#include "workstation/auctions/custodial/custodial_batch_lines.h"
#include "workstation/auctions/custodial/custodial_confirm_file.h"
#include "workstation/auctions/custodial/custodial_store.h"
#include "workstation/market/scrip_master_state.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform;

constexpr int kScrips = 50;
constexpr int32_t kFirstScrip = 500100;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

void Scrips() {
  ResetScripMaster();
  for (int i = 0; i < kScrips; ++i) {
    ScripMasterRecord r{};
    r.ScripCode = kFirstScrip + i;
    r.MarketLot = 1;
    const std::string id = "SCRIP" + std::to_string(i);
    std::memcpy(r.ScripId, id.data(), id.size());
    std::memcpy(r.DisplayName, id.data(), id.size());
    r.MasterIndex = i;
    ScripMaster().scripMaster.push_back(r);
    ScripMaster().scripCodeMap.push_back({r.ScripCode, i});
  }
}

protocol::CustodialConfirmEntry Entry(int i) {
  protocol::CustodialConfirmEntry e{};
  e.scripCode = kFirstScrip + i % kScrips;
  e.confirmationId = 100000 + i;
  e.counterpartyCode = 1002 + i % 7;
  e.quantity = 10 + i % 90;
  e.contractValue = 125'000 + i;
  e.tradeId = 4000 + i;
  std::memcpy(e.contractDate, "2026-12-14", 10);
  e.buySell = i % 2 ? 'S' : 'B';
  const std::string client = "INST" + std::to_string(i % 1000);
  std::memcpy(e.clientCode, client.data(), client.size());
  e.confirmFlag = 'N';
  e.deliveryMethod = i % 3 ? 'B' : 'H';
  e.transactionCode = 'N';
  const std::string contract = "CN" + std::to_string(i);
  std::memcpy(e.contractNumber, contract.data(), contract.size());
  std::memcpy(e.settlementDate, "2026-12-16", 10);
  std::memcpy(e.settlementType, "RL", 2);
  e.settlementNumber = 245;
  std::memcpy(e.isin, "INE500100A01", 12);
  return e;
}

std::vector<protocol::CustodialDownloadPage> Pages(int records) {
  std::vector<protocol::CustodialDownloadPage> pages;
  for (int first = 0; first < records; first += protocol::kCustodialEntriesPerPage) {
    protocol::CustodialDownloadPage p{};
    p.code = protocol::code::kCustodialDownloadRecord;
    p.count = std::min<int>(protocol::kCustodialEntriesPerPage, records - first);
    for (int i = 0; i < p.count; ++i) p.entries[i] = Entry(first + i);
    pages.push_back(p);
  }
  return pages;
}

void WireQuietly() {
  CustodialServices& v = SixSeven().services;
  v.sendRequest = [](const void*, int, int, Hwnd) { return 0; };
  v.subTraderId = [] { return uint16_t(0); };
  v.memberId = [] { return int32_t(1001); };
  v.loggedOn = [] { return true; };
  v.commentCodes = [] { return CommentCodes{{"01", "DELIVERY OK"}, {"02", "SHORT DELIVERY"}}; };
  v.toolbarButton = [](bool, bool) {};
  v.toMessageScreen = [](uint32_t, const void*, size_t) {};
  v.workspaceStepDone = [] {};
  v.chooseSaveFile = [](Hwnd, int) { return std::string(); };
  v.chooseLoadFile = [](Hwnd) { return std::string(); };
  v.log = [](const std::string&) {};
  v.destroyed = [] {};
}

void BM_DownloadIntoStoreAndListAgainstVectorCopy(benchmark::State& state) {
  ScopedWindowSystem windows;
  Scrips();
  WireQuietly();
  const int records = int(state.range(0));
  const std::vector<protocol::CustodialDownloadPage> pages = Pages(records);
  const protocol::CustodialEnd end{protocol::code::kCustodialEnd, records, {}};
  std::vector<protocol::CustodialConfirmEntry> copy;
  double windowSeconds = 0, bareSeconds = 0;
  int listed = 0;
  for (auto _ : state) {
    Create6A7AAuthorisationWindow(0);
    const Hwnd w = SixSeven().window;
    const auto start = Clock::now();
    SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);  // shown: the store made, the download asked
    for (const auto& p : pages) SendMessage(w, kCustodialPageMessage, kRequestDelivered, LParam(&p));
    SendMessage(w, kCustodialEndMessage, kRequestDelivered, LParam(&end));
    const auto middle = Clock::now();
    copy.clear();
    copy.shrink_to_fit();
    for (const auto& p : pages)
      for (int i = 0; i < p.count; ++i) copy.push_back(p.entries[i]);
    benchmark::DoNotOptimize(copy.data());
    const auto stop = Clock::now();
    listed = int(SendMessage(GetDlgItem(w, kSixSevenList), LB_GETCOUNT, 0, 0));
    SendMessage(w, WM_CLOSE, 0, 0);
    windowSeconds += Seconds(start, middle);
    bareSeconds += Seconds(middle, stop);
  }
  if (listed != records) state.SkipWithError(("listed " + std::to_string(listed)).c_str());
  state.counters["ratio"] = bareSeconds > 0 ? windowSeconds / bareSeconds : 0;
  state.counters["per_record_us"] =
      benchmark::Counter(windowSeconds * 1e6 / double(records), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DownloadIntoStoreAndListAgainstVectorCopy)->Arg(3'000)->Arg(30'000)->Unit(benchmark::kMillisecond);

int32_t Number(const std::string& line, size_t at, size_t width) {
  int32_t value = 0;
  std::from_chars(line.data() + at, line.data() + at + width, value);
  return value;
}

void BM_BatchLoadAgainstHashFinds(benchmark::State& state) {
  Scrips();
  const CommentCodes codes{{"01", "DELIVERY OK"}, {"02", "SHORT DELIVERY"}};
  const int kStored = int(state.range(0));
  constexpr int kLines = 2'000;
  CustodialStore store;
  CreateCustodialStore(store);
  for (const auto& p : Pages(kStored)) StoreCustodialDownloadPage(store, reinterpret_cast<const uint8_t*>(&p), sizeof p);
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) {
    CustodialConfirmRecord r = store.records[size_t(i * (kStored / kLines))];
    r.confirmFlag = 'Y';
    r.dematCdsQty = r.quantity;
    SetField(r.comment, "DELIVERY OK");
    lines.push_back(CustodialConfirmLine(r, 1001, codes));
  }
  std::unordered_map<uint64_t, int> bare;
  for (int i = 0; i < store.count; ++i) {
    const CustodialConfirmRecord& r = store.records[size_t(i)];
    bare[(uint64_t(uint32_t(r.confirmationId)) << 32) | uint32_t(r.counterpartyCode)] = i;
  }
  double loadSeconds = 0, bareSeconds = 0;
  int failed = 0;
  CustodialBatchRecord slot;
  for (auto _ : state) {
    int64_t found = 0;
    const auto start = Clock::now();
    for (const std::string& line : lines) failed += ParseBatchConfirmLine(line, slot, store, codes) != 0;
    const auto middle = Clock::now();
    for (const std::string& line : lines) {
      const uint64_t key = (uint64_t(uint32_t(Number(line, 4, 8))) << 32) | uint32_t(Number(line, 34, 4));
      const auto it = bare.find(key);
      found += it != bare.end() ? it->second : -1;
    }
    const auto stop = Clock::now();
    benchmark::DoNotOptimize(found);
    loadSeconds += Seconds(start, middle);
    bareSeconds += Seconds(middle, stop);
  }
  if (failed) state.SkipWithError(("lines refused: " + std::to_string(failed)).c_str());
  state.counters["ratio"] = bareSeconds > 0 ? loadSeconds / bareSeconds : 0;
  state.counters["per_line_us"] = benchmark::Counter(loadSeconds * 1e6 / kLines, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BatchLoadAgainstHashFinds)->Arg(3'000)->Arg(30'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

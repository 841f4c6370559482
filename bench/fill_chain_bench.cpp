// A burst of 10,000 fills through the whole chain: the test exchange's host
// (the kdp-exchange program, told by its control socket to fill a resting
// order 10,000 times, one unit a trade) -> the build's real Gaqd -> Zelm ->
// the workstation's collector in this process (USHMQ, TUQ) -> the real trade
// thread into the trade book -> PUQ -> the real trades window ("Saudas"),
// which shows each trade in its list. The burst is timed from the command to
// the last trade shown.
//
// The baseline, in the same loop: the narvplus_round_trip_bench burst's
// host -> relay -> client relay of blocking threads, 10,000 frames of a
// trade confirmation's size, one send and one read a frame. Counters:
// chain_us and relay_us a fill, ratio, and collector_wakes and trade_wakes a
// burst (the collector's and the trade thread's wake-ups).
//
//   build/bench/fill_chain_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/host_chain.h"
#include "bench/loopback_relay.h"
#include "platform/window/controls/listview.h"
#include "testing/exchange/control_server.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/trade_thread.h"
#include "workstation/trades/window/trades_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchchain::g_seen;

constexpr int kBurst = 10'000;

// The host order id of the last order answer.
int64_t g_lastOrderId = 0;

platform::LResult NoteOrderAnswers(platform::Hwnd hwnd, uint32_t message, platform::WParam w, platform::LParam l) {
  const auto* record = reinterpret_cast<const uint8_t*>(l);
  if (record && hwnd == benchchain::kCountedWindow) g_lastOrderId = int64_t(protocol::LoadLe64(record + 16));
  return benchchain::CountOrderAnswers(hwnd, message, w, l);
}

struct Chain : benchchain::HostChain {
  int32_t scrip = 0;
  int32_t restingRate = 0;
  std::string control;
  platform::Hwnd tradesWindow = 0;

  std::string Start() {
    const testexchange::MarketPlan plan = benchchain::TodaysMarketPlan();
    const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
    std::string scripId;
    for (const auto& r : testexchange::SampleReferences(market, plan.seed)) {
      if (r.segment != testexchange::HostSegment::kEquity) continue;
      for (const auto& e : market.equities)
        if (e.code == r.instrument) scripId = e.id;
      if (scripId.empty()) continue;
      scrip = int32_t(r.instrument);
      restingRate = int32_t(std::max<int64_t>(r.price - 100 * r.tick, r.tick));
      break;
    }
    if (scrip == 0) return "no equity in the sample market";
    control = "@fillchainbench" + std::to_string(getpid());
    if (std::string why = StartPrograms("fillchainbench", nullptr, {"--control", control}); !why.empty()) return why;
    benchchain::WorkstationSide side;
    side.benchName = "fill_chain_bench";
    side.countedReceiver = kPendingOrdersReceiver;
    side.sendMessage = NoteOrderAnswers;
    if (std::string why = StartWorkstation(side); !why.empty()) return why;

    // The trades' side: the scrip, the order table, the trade book and its
    // stores, the trade thread's booking and the trades window taking PUQ.
    ScripMasterRecord record{};
    record.ScripCode = scrip;
    record.Segment = 'E';
    record.MarketLot = 1;
    std::memset(record.ScripId, ' ', sizeof record.ScripId - 1);
    std::memcpy(record.ScripId, scripId.data(), std::min(scripId.size(), sizeof record.ScripId - 1));
    std::memcpy(record.DisplayName, record.ScripId, sizeof record.DisplayName);
    ResetScripMaster();
    ScripMaster().scripMaster.push_back(record);
    ScripMaster().scripCodeMap.push_back({scrip, 0});
    ResetOrderTable();
    OrderTable().services.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
    OrderTable().services.scripOfIndex = [this](int32_t index, int32_t& code, char& segment) {
      if (index != 0) return false;
      code = scrip;
      segment = 'E';
      return true;
    };
    OrderTable().services.locationId = [] { return int64_t(0); };
    if (!AllocOrderTable()) return "no order table";
    if (std::string why = FreshTrades(); !why.empty()) return why;
    ResetTradesWindow();
    TradesWindow().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    tradesWindow = CreateTradesInfoWindow(mainWindow);
    if (!tradesWindow) return "no trades window";
    TradePipeline().paintReceiver = tradesWindow;
    HostLink().hooks.applyTrade = ProcessQueuedTrade;
    return {};
  }

  // An empty trade book, ticker and net positions, and an empty trades list
  // (the trade thread idle between bursts): every burst meets the same book.
  std::string FreshTrades() {
    // A wake of the trade thread's own, handled once the thread has left
    // the last burst's drain: nothing of the book is in use after it.
    HostLinkState& link = HostLink();
    const uint64_t wakes = link.tradeWakes;
    platform::PostThreadMessage(link.g_TradeUMSProcessorThread.Id(), ipc::AM_TUQ_READY, 0, 0);
    if (!benchchain::Pump([&] { return link.tradeWakes > wakes; }, platform::seconds(10), platform::milliseconds(5)))
      return "the trade thread does not come back";
    if (tradesWindow && TradesWindow().list) platform::ListView(TradesWindow().list).DeleteAllItems();
    ResetTrades();
    ResetTradePipeline();
    TradesState& trades = Trades();
    trades.services.loggedOn = [] { return true; };
    trades.services.isAdministrator = [] { return false; };
    trades.services.findWindow = [](std::string_view) { return platform::Hwnd{0}; };
    trades.services.showBox = [](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      std::fprintf(stderr, "fill_chain_bench: trades box: %.*s\n", int(text.size()), text.data());
      return 1;
    };
    trades.hooks.insertTradeRow = InsertTradeRow;
    trades.hooks.refillTradeList = RefillTradeRows;
    if (!AllocTradeBook()) return "no trade book";
    trades.lastTradeIndex = InitTradeRecords(0);
    if (!AllocTradeTicker() || !AllocNetPositionEntries(1)) return "no ticker or net positions";
    TradePipeline().paintReceiver = tradesWindow;
    return {};
  }

  // A buy of kBurst resting below the counterparty's bids, in the order
  // table under the host's order id as its answer gives it; 0 when none.
  int64_t RestingOrder() {
    const uint64_t want = g_seen.answers + 1;
    const std::vector<uint8_t> order = benchroad::DayLimitBuy(scrip, kBurst, restingRate);
    if (SendHostRequest(order.data(), int(order.size()), 0, 0) < 0) return 0;
    if (!benchchain::Pump([want] { return g_seen.answers >= want; }, platform::seconds(10),
                          platform::milliseconds(20)))
      return 0;
    const std::string quantity = std::to_string(kBurst);
    const std::string rate = std::to_string(restingRate / 100) + "." + std::to_string(restingRate % 100 / 10) +
                             std::to_string(restingRate % 10);
    OrderEntryTexts texts;
    texts.sideText = "BUY";
    texts.rateText = rate;
    texts.quantityText = quantity;
    texts.clientIdText = "CLIENT01";
    const NewOrderResult made = NewOrderRecord(0, 1, texts);
    if (made.index < 0) return 0;
    OrderAt(made.index)->State = kOrderPending;
    SetOrderKey(made.index, scrip, g_lastOrderId);
    return g_lastOrderId;
  }

  ~Chain() {
    if (tradesWindow) platform::DestroyWindow(tradesWindow);
  }
};

void BM_FillBurstThroughTheWholeChain(benchmark::State& state) {
  Chain* started = benchchain::StartedChain<Chain>(state);
  if (!started) return;
  Chain& chain = *started;
  benchnet::OneWayRelay relay;
  if (!relay.Ok()) {
    state.SkipWithError("no loopback relay");
    return;
  }
  const std::vector<uint8_t> body = benchnet::TradeConfirmationSizedBody();
  HostLinkState& link = HostLink();
  Clock::duration chainTime{}, relayTime{};
  uint64_t collectorWakes = 0, tradeWakes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string fresh = chain.FreshTrades();
    const int64_t order = fresh.empty() ? chain.RestingOrder() : 0;
    if (order == 0) {
      state.SkipWithError("no resting order with the host's order id");
      return;
    }
    const uint64_t shownBefore = TradePipeline().tradesShown;
    const uint64_t wakesBefore = link.collector.wakes;
    const uint64_t tradeWakesBefore = link.tradeWakes;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const std::string answer = testexchange::AskControlOrError(
        chain.control, "fills " + std::to_string(order) + " " + std::to_string(kBurst), platform::seconds(30));
    if (answer.rfind("ok", 0) != 0) {
      state.SkipWithError(answer.c_str());
      return;
    }
    const uint64_t want = shownBefore + kBurst;
    if (!benchchain::Pump([want] { return TradePipeline().tradesShown >= want; }, platform::seconds(60),
                          platform::milliseconds(20))) {
      const std::string why = "the trades window shows " + std::to_string(TradePipeline().tradesShown - shownBefore) +
                              " of the burst's trades";
      state.SkipWithError(why.c_str());
      return;
    }
    const auto t1 = Clock::now();
    if (!benchnet::PassBurst(relay, body, kBurst)) {
      state.SkipWithError("the relay broke");
      return;
    }
    const auto t2 = Clock::now();
    chainTime += t1 - t0;
    relayTime += t2 - t1;
    collectorWakes += link.collector.wakes - wakesBefore;
    tradeWakes += link.tradeWakes - tradeWakesBefore;
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double chainUs = std::chrono::duration<double, std::micro>(chainTime).count() / (n * kBurst);
  const double relayUs = std::chrono::duration<double, std::micro>(relayTime).count() / (n * kBurst);
  state.counters["chain_us"] = chainUs;
  state.counters["relay_us"] = relayUs;
  state.counters["ratio"] = relayUs > 0 ? chainUs / relayUs : 0;
  state.counters["collector_wakes"] = double(collectorWakes) / n;
  state.counters["trade_wakes"] = double(tradeWakes) / n;
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_FillBurstThroughTheWholeChain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return benchchain::RunBenchmarksThenEndChain<Chain>(argc, argv); }

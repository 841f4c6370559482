// A batch run through the whole chain: 999 orders handed one by one to
// SubmitBatchOrder (the record, the checks, the 1025 add into a request
// slot), each sent when the answer to the one before has come back, through
// the build's real Zelm and Gaqd and the test exchange's host (kdp-exchange)
// on loopback; against the same 128-byte add sent 999 times through
// SendHostRequest on the same link in the same run, each on the previous
// answer. Counters: batch_order_us, bare_order_us and their ratio, which
// stays near 1 when the batch adds nothing of its own to the host's pace.
//
//   build/bench/batch_run_chain_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/host_chain.h"
#include "bench/order_desk.h"
#include "common/exchange_clock.h"
#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "platform/kernel/process_channel.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "testing/generators/master_generator.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/batch/batch_submission.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/ums_threads.h"
#include "workstation/shell/logon/logon_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kOrders = 999;
using benchchain::g_seen;

template <class Done>
bool Pump(Done done) {
  return benchchain::Pump(done, platform::seconds(10), platform::milliseconds(20));
}

struct Chain : benchchain::HostChain {
  int32_t rate = 0;
  std::string Start() {
    // The sample market's first equity, priced below its bids so that every order rests.
    const testexchange::MarketPlan plan = benchchain::TodaysMarketPlan();
    const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
    if (market.equities.empty()) return "no equity in the sample market";
    const testexchange::GeneratedEquity& equity = market.equities.front();
    int64_t reference = 0, tick = 5;
    for (const auto& r : testexchange::SampleReferences(market, plan.seed))
      if (r.segment == testexchange::HostSegment::kEquity && r.instrument == equity.code) reference = r.price, tick = r.tick;
    if (reference == 0) return "the sample equity has no reference price";
    rate = int32_t(std::max<int64_t>(reference - 100 * tick, tick));

    if (std::string why = StartPrograms("batchchainbench"); !why.empty()) return why;
    benchchain::WorkstationSide side;
    side.benchName = "batch_run_chain_bench";
    side.countedReceiver = kPendingOrdersReceiver;
    if (std::string why = StartWorkstation(side); !why.empty()) return why;

    // What SubmitBatchOrder reads: the scrip, its touchline, the trader's settings file.
    ScripMasterRecord scrip{};
    scrip.ScripCode = equity.code;
    scrip.Segment = 'E';
    scrip.PartitionId = 1;
    scrip.MarketLot = 1;
    scrip.TickSize = int32_t(tick);
    std::memset(scrip.ScripId, ' ', sizeof scrip.ScripId - 1);
    std::memcpy(scrip.ScripId, equity.id.data(), std::min(equity.id.size(), sizeof scrip.ScripId - 1));
    benchdesk::OneScripMaster(scrip);
    if (!benchdesk::PrepareBatchSubmit(folder, int32_t(reference))) return "no touchline table";
    ResetOrderTable();
    OrderTable().services.showBox = [](std::string_view, std::string_view, uint32_t) { return 1; };
    AllocOrderTable();
    return {};
  }

  BatchOrderRow Row(int i) const {
    const char* id = ScripMaster().scripMaster[0].ScripId;
    return benchdesk::BatchLimitRow(i, std::string_view(id, sizeof ScripMasterRecord::ScripId - 1), 'B', rate, 1,
                                    "CLIENT01");
  }
};

void BM_BatchRunOf999OrdersAgainstTheSameAddsAlone(benchmark::State& state) {
  Chain* started = benchchain::StartedChain<Chain>(state);
  if (!started) return;
  Chain& chain = *started;
  std::chrono::duration<double> batch{}, bare{};
  for (auto _ : state) {
    std::vector<uint8_t> sent;
    auto start = Clock::now();
    for (int i = 0; i < kOrders; ++i) {
      const uint64_t want = g_seen.answers + 1;
      if (SubmitBatchOrder(0, chain.Row(i)) != 1) {
        state.SkipWithError("a batch order was not sent");
        return;
      }
      const int slot = OrderRequests().lastOrderRequestSlot;
      if (sent.empty()) {
        const ipc::RequestSlot& s = HostLink().requestView->slots[slot];
        sent.assign(s.message, s.message + std::min<uint32_t>(s.length, 128));
      }
      if (!Pump([want] { return g_seen.answers >= want; })) {
        state.SkipWithError("no answer to a batch order");
        return;
      }
      ReleaseRequestSlotRow(slot);
    }
    batch += Clock::now() - start;
    if (sent.size() != 128) {
      state.SkipWithError("the batch order is not a 128-byte add");
      return;
    }
    start = Clock::now();
    for (int i = 0; i < kOrders; ++i) {
      const uint64_t want = g_seen.answers + 1;
      if (SendHostRequest(sent.data(), int(sent.size()), kConvertOrderAdd, 0) < 0) {
        state.SkipWithError("no free request slot");
        return;
      }
      if (!Pump([want] { return g_seen.answers >= want; })) {
        state.SkipWithError("no answer to a bare add");
        return;
      }
    }
    bare += Clock::now() - start;
  }
  if (g_seen.refusedOrders > 0) {
    const std::string why = std::to_string(g_seen.refusedOrders) + " order answers carry no host order id";
    state.SkipWithError(why.c_str());
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * kOrders;
  state.counters["batch_order_us"] = batch.count() / n * 1e6;
  state.counters["bare_order_us"] = bare.count() / n * 1e6;
  state.counters["ratio"] = bare.count() > 0 ? batch.count() / bare.count() : 0;
  state.SetItemsProcessed(int64_t(n));
}
BENCHMARK(BM_BatchRunOf999OrdersAgainstTheSameAddsAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return benchchain::RunBenchmarksThenEndChain<Chain>(argc, argv); }

// The whole chain of an order request: the workstation's own request path in
// this process (SendHostRequest into a request slot, AM_SEND_REQUEST to
// Zelm, the reply dispatcher on the main window's 1130 handing the answer to
// its receiver), the real Zelm and Gaqd programs of the build, and the test
// exchange's host (the kdp-exchange program) on loopback, and back.
//
// Every iteration times one order through the chain and, beside it, the
// same frame through a two-hop relay of blocking threads (client -> relay ->
// echo and back, one send per frame), so the ratio compares the two on the
// same machine at the same moment. Counters: chain_us, relay_us, ratio.
//
//   build/bench/request_chain_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/gateway_road.h"
#include "bench/host_chain.h"
#include "common/exchange_clock.h"
#include "gaqd/messages/definition_writer.h"
#include "gaqd/messages/message_catalog.h"
#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "platform/files/profile.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "protocol/start_word.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "testing/generators/master_generator.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

namespace fs = std::filesystem;
using testexchange::HostSegment;

using benchchain::g_seen;

// Runs this thread's messages until `done`, for at most 10 s.
template <class Done>
bool Pump(Done done) {
  return benchchain::Pump(done, platform::seconds(10), platform::milliseconds(50));
}

// The chain, up and logged on, for every benchmark of the run.
struct Chain : benchchain::HostChain {
  int32_t scrip = 0;
  int32_t restingRate = 0;
  std::string Start() {
    // The test host, equity segment only; an order below its counterparty's bids rests.
    const testexchange::MarketPlan plan = benchchain::TodaysMarketPlan();
    for (const auto& r : testexchange::SampleReferences(testexchange::GenerateMarket(plan), plan.seed)) {
      if (r.segment != HostSegment::kEquity) continue;
      scrip = int32_t(r.instrument);
      restingRate = int32_t(std::max<int64_t>(r.price - 100 * r.tick, r.tick));
      break;
    }
    if (scrip == 0) return "no equity in the sample market";
    if (std::string why = StartPrograms("chainbench"); !why.empty()) return why;
    benchchain::WorkstationSide side;
    side.benchName = "request_chain_bench";
    side.idsInSlots = false;
    side.countedReceiver = kPendingOrdersReceiver;
    side.limit = platform::seconds(10);
    side.slice = platform::milliseconds(50);
    return StartWorkstation(side);
  }
};

void BM_OrderThroughTheWholeChain(benchmark::State& state) {
  Chain* started = benchchain::StartedChain<Chain>(state);
  if (!started) return;
  Chain& chain = *started;
  benchnet::TwoHopRelay relay;
  if (!relay.Ok()) {
    state.SkipWithError("no loopback relay");
    return;
  }
  const std::vector<uint8_t> order = benchroad::DayLimitBuy(chain.scrip, 1, chain.restingRate);
  const std::vector<uint8_t> frame = benchnet::Frame(2, order);
  std::chrono::steady_clock::duration chainTime{}, relayTime{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t want = g_seen.answers + 1;
    if (SendHostRequest(order.data(), int(order.size()), 0, 0) < 0) {
      state.SkipWithError("no free request slot");
      break;
    }
    if (!Pump([want] { return g_seen.answers >= want; })) {
      state.SkipWithError("no order answer");
      break;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!relay.Client().Send(frame) || !relay.Client().ReadFrame()) {
      state.SkipWithError("the relay broke");
      break;
    }
    const auto t2 = std::chrono::steady_clock::now();
    chainTime += t1 - t0;
    relayTime += t2 - t1;
  }
  if (g_seen.refusedOrders > 0) {
    const std::string why = std::to_string(g_seen.refusedOrders) + " order answers carry no host order id";
    state.SkipWithError(why.c_str());
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double chainUs = std::chrono::duration<double, std::micro>(chainTime).count() / n;
  const double relayUs = std::chrono::duration<double, std::micro>(relayTime).count() / n;
  state.counters["chain_us"] = chainUs;
  state.counters["relay_us"] = relayUs;
  state.counters["ratio"] = relayUs > 0 ? chainUs / relayUs : 0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderThroughTheWholeChain)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchchain::RunBenchmarksThenEndChain<Chain>(argc, argv); }

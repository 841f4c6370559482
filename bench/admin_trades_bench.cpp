// The administrator's trades as they grow: 10,000 live trade notices (50010)
// taken into admin trade stores that hold 1,000 and 100,000 downloaded
// trades, against appending the same 10,000 records to a vector in the same
// run (counter "ratio"; "take_ns" and "append_ns" per trade): the duplicate
// check and the store do not look at what is there, so the cost of a trade
// stays flat from 1k to 100k. And the on-line trade feed's
// first pass over 100,000 trades (the packets built and sent on a loopback
// connection) against sending the same bytes ready-made ("ratio").
//
//   build/bench/admin_trades_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "ipc/ums_queue.h"
#include "platform/net/tcp.h"
#include "protocol/admin_trades.h"
#include "workstation/admin/tradefeed/trade_feed_packets.h"
#include "workstation/admin/trades/admin_trade_view.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Notice(int32_t code, int32_t first, int32_t count) {
  std::vector<uint8_t> m(ipc::kUmsMessageSize, 0);
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + 4, &count, 4);
  for (int32_t i = 0; i < count; ++i) {
    protocol::AdminTradeEntry e{};
    e.traderId = 101 + (first + i) % 7;
    e.scripCode = 500010 + (first + i) % 50;
    e.tradeNumber = first + i;
    e.rate = 75025;
    e.quantity = 10;
    e.cumulativeQty = 10;
    e.side[0] = (first + i) % 2 ? 'S' : 'B';
    e.kind[0] = 'L';
    std::snprintf(e.tradeTime, sizeof e.tradeTime, "2026-12-15:10:%02d:%02d", (first + i) / 60 % 60, (first + i) % 60);
    std::memcpy(m.data() + protocol::kAdminTradeEntriesAt + size_t(i) * sizeof e, &e, sizeof e);
  }
  return m;
}

// A store of `downloaded` trades, the download over.
void FillStore(int downloaded) {
  ResetAdminTradeView();
  for (int32_t first = 0; first < downloaded; first += 8) {
    const std::vector<uint8_t> page = Notice(50004, first, 8);
    TakeAdminTradeMessage(page.data(), page.size());
  }
  AdminTradeView().downloadOver = true;
  AdminTradeView().reload = false;
}

void BM_LiveTradesIntoStore(benchmark::State& state) {
  const int downloaded = int(state.range(0));
  constexpr int kLive = 10'000;
  std::vector<std::vector<uint8_t>> live;
  for (int i = 0; i < kLive; ++i) live.push_back(Notice(50010, 10'000'000 + i, 1));
  double taken = 0, baseline = 0;
  std::vector<AdminTradeRecord> plain;  // its room kept: the baseline is the appends alone
  plain.reserve(kLive);
  for (auto _ : state) {
    state.PauseTiming();
    FillStore(downloaded);
    plain.clear();
    state.ResumeTiming();
    const auto start = Clock::now();
    for (const auto& notice : live) TakeAdminTradeMessage(notice.data(), notice.size());
    const auto middle = Clock::now();
    for (const auto& notice : live) {
      AdminTradeRecord r{};
      std::memcpy(&r, notice.data() + protocol::kAdminTradeEntriesAt, sizeof r);
      plain.push_back(r);
    }
    benchmark::DoNotOptimize(plain.data());
    const auto end = Clock::now();
    taken += std::chrono::duration<double>(middle - start).count();
    baseline += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = baseline > 0 ? taken / baseline : 0;
  state.counters["take_ns"] = state.iterations() ? taken * 1e9 / double(state.iterations() * kLive) : 0;
  state.counters["append_ns"] = state.iterations() ? baseline * 1e9 / double(state.iterations() * kLive) : 0;
}
BENCHMARK(BM_LiveTradesIntoStore)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A loopback connection with a reader that drains it.
struct Loopback {
  platform::Socket listener = platform::OpenTcpSocket(), writer = platform::INVALID_SOCKET, reader = platform::INVALID_SOCKET;
  std::atomic<bool> stop{false};
  std::thread drain;
  Loopback() {
    platform::Bind(listener, {platform::kInaddrLoopback, 0});
    platform::Listen(listener, 1);
    platform::SocketAddress local;
    platform::GetLocalAddress(listener, local);
    writer = platform::OpenTcpSocket();
    platform::ConnectWithin(writer, local, 10'000);
    reader = platform::Accept(listener, nullptr);
    drain = std::thread([this] {
      std::vector<char> buffer(1 << 16);
      while (!stop && platform::Receive(reader, buffer.data(), int(buffer.size())) > 0) {
      }
    });
  }
  ~Loopback() {
    stop = true;
    platform::ShutdownSocket(writer, platform::SD_BOTH);
    platform::CloseSocket(writer);
    drain.join();
    platform::CloseSocket(reader);
    platform::CloseSocket(listener);
  }
  void Send(const void* bytes, size_t length) {
    for (size_t at = 0; at < length;) {
      const int n = platform::Send(writer, static_cast<const char*>(bytes) + at, int(length - at));
      if (n <= 0) return;
      at += size_t(n);
    }
  }
};

bool KnownScrip(AdminTradeRecord& trade, TradeFeedScrip& scrip) {
  scrip = {"RELIANCE", "INE002A01018", "A", 'E', ' '};
  trade.scripIndex = 1;
  return true;
}

void BM_FeedFirstPass(benchmark::State& state) {
  FillStore(100'000);
  std::vector<AdminTradeRecord>& store = AdminTradeView().store;
  const TradeFeedFilter filter{0, true, true};
  std::vector<protocol::TradeFeedPacket> ready;
  for (size_t next = 0; next < store.size();) {
    const TradeFeedBatch batch = BuildTradeFeedPacket(store, next, filter, {}, KnownScrip);
    ready.push_back(batch.packet);
    next += batch.Taken();
  }
  Loopback link;
  double feed = 0, baseline = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (size_t next = 0; next < store.size();) {
      const TradeFeedBatch batch = BuildTradeFeedPacket(store, next, filter, {}, KnownScrip);
      link.Send(&batch.packet, sizeof batch.packet);
      next += batch.Taken();
    }
    const auto middle = Clock::now();
    for (const protocol::TradeFeedPacket& packet : ready) link.Send(&packet, sizeof packet);
    const auto end = Clock::now();
    feed += std::chrono::duration<double>(middle - start).count();
    baseline += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = baseline > 0 ? feed / baseline : 0;
}
BENCHMARK(BM_FeedFirstPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

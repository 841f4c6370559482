// The log-on road with a heavy start of day: the test exchange's NARVPlus
// host (in this process) holds 20,000 resting orders and 50,000 trades of the
// sample trader on the equity segment; a staged installation's real kdp
// starts Zelm, Kolvin and Gaqd, logs on by the launcher's token and runs the
// start-of-day downloads. Timed: from the log-on press (kdp's "gateway
// window found", the line just before it presses the button) to "session
// ready", with the CPU each process spent meanwhile (/proc/<pid>/stat) as
// counters. Run on demand: build/bench/logon_road_bench. The book's size
// comes from KDP_BENCH_ORDERS and KDP_BENCH_TRADES (defaults 20000, 50000).
// The host answers each download request with a full block, as many pages
// as the block header's 16-bit page count carries (KDP_BENCH_PAGES, default
// 32,767), not the handful its tests use.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/exchange_clock.h"
#include "testing/exchange/narvplus/narvplus_host.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "testing/exchange/narvplus/tests/host_client.h"
#include "testing/generators/master_generator.h"
#include "testing/stager/stager.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testexchange::HostSegment;

constexpr int32_t kTraderKey = 1001 * 100000 + 101;
constexpr int64_t kScale = 1000000;

long Setting(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && std::atol(v) > 0 ? std::atol(v) : fallback;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// utime + stime of a process in seconds (0 when it is gone).
double CpuSeconds(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double SelfCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Logs the trader on to the equity host and leaves `orders` resting buys and
// `trades` buys that trade with the counterparty at once.
bool SeedBook(testexchange::NarvPlusHost& host, const testexchange::ReferencePrice& scrip, long orders, long trades,
              std::string& error) {
  narvplustest::HostClient gateway, client;
  if (!gateway.Connect(host.GatewayPort(HostSegment::kEquity))) return error = "no connection gateway", false;
  HostMessageValues ask = narvplustest::HostClient::Request(10020, 1);
  ask.fields.Set("PartyIDSessionID", kTraderKey);
  gateway.Send(ask);
  auto named = gateway.Read();
  if (!named || named->templateId != 10021) return error = "no gateway answer", false;
  if (!client.Connect(static_cast<uint16_t>(named->fields.Number("GatewaySubID")))) return error = "no host", false;
  HostMessageValues logon = narvplustest::HostClient::Request(10000, client.NextContext());
  logon.fields.Set("PartyIDSessionID", kTraderKey);
  logon.fields.SetText("Password", "Kdp@2026");
  client.Send(logon);
  auto accepted = client.Read();
  if (!accepted || accepted->templateId != 10001) return error = "seeding log-on refused", false;
  auto order = [&](int64_t price) {
    HostMessageValues o = narvplustest::HostClient::Request(10100, client.NextContext());
    o.fields.Set("Price", price * kScale);
    o.fields.Set("SecurityID", scrip.instrument);
    o.fields.Set("OrderQty", 1);
    o.fields.Set("Side", 1);
    o.fields.Set("OrdType", 2);
    o.fields.Set("TimeInForce", 0);
    o.fields.Set("MessageTag", (10 << 16) | 7);
    o.fields.SetText("PartyIDClientID", "CLIENT01");
    o.fields.SetText("Account", "P1");
    return client.Send(o);
  };
  // In batches, reading everything the host says after each, so neither
  // side's socket fills.
  const int64_t resting = std::max<int64_t>(scrip.price - 100 * scrip.tick, scrip.tick);
  long sent = 0;
  const long total = orders + trades;
  while (sent < total) {
    for (int i = 0; i < 200 && sent < total; ++i, ++sent) {
      if (!order(sent < orders ? resting : scrip.price)) return error = "order send failed", false;
    }
    while (client.ReadRaw(50ms)) {
    }
  }
  while (client.ReadRaw(200ms)) {
  }
  host.WaitFor(HostSegment::kEquity, [&](const testexchange::HostCounters& c) { return c.orders >= total; },
               std::chrono::seconds(300));
  const testexchange::HostCounters counters = host.Counters(HostSegment::kEquity);
  std::fprintf(stderr, "logon_road_bench: seeded %d orders (%d refused)\n", counters.orders, counters.refusedOrders);
  return true;
}

pid_t Spawn(const fs::path& program, const fs::path& folder, const fs::path& output,
            const std::vector<std::pair<std::string, std::string>>& env) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) _exit(121);
    dup2(fd, 1);
    dup2(fd, 2);
    execl(program.c_str(), program.c_str(), "./Narv.ini", static_cast<char*>(nullptr));
    _exit(122);
  }
  return pid;
}

void LogonRoad(benchmark::State& state) {
  const long orders = Setting("KDP_BENCH_ORDERS", 20000);
  const long trades = Setting("KDP_BENCH_TRADES", 50000);
  const auto limit = std::chrono::milliseconds(Setting("KDP_BENCH_WAIT_MS", 600000));
  const fs::path folder = fs::temp_directory_path() / ("logon_road_bench_" + std::to_string(getpid()));
  for (auto _ : state) {
    fs::remove_all(folder);
    fs::create_directories(folder);

    // The market of the staged masters, and its prices for the counterparty.
    testexchange::MarketPlan plan;
    const ExchangeDateTime now = ExchangeNow();
    plan.date = {now.year, now.month, now.day};
    const auto references = testexchange::SampleReferences(testexchange::GenerateMarket(plan), plan.seed);
    testexchange::ReferencePrice scrip;
    for (const auto& r : references)
      if (r.segment == HostSegment::kEquity) {
        scrip = r;
        break;
      }
    testexchange::NarvPlusHostOptions options;
    options.engine.liquidity.quantityPerLevel = 1 << 30;
    options.engine.pagesPerBlock = int32_t(std::min<long>(Setting("KDP_BENCH_PAGES", INT16_MAX), INT16_MAX));
    options.prepareMarket = [references](testexchange::HostEngine& engine) {
      for (const auto& r : references) engine.SetReference(r.segment, r.instrument, r.price, r.tick);
    };
    testexchange::NarvPlusHost host(options);
    std::string error;
    if (!host.Start(error) || !SeedBook(host, scrip, orders, trades, error)) {
      state.SkipWithError(error.c_str());
      break;
    }

    teststager::StageOptions stage;
    stage.folder = folder / "install";
    stage.source = KDP_INSTALL_DIR;
    stage.equity.port = host.GatewayPort(HostSegment::kEquity);
    stage.derivatives.port = host.GatewayPort(HostSegment::kDerivatives);
    stage.currency.port = host.GatewayPort(HostSegment::kCurrency);
    stage.logonTokenPassword = "Kdp@2026";
    const teststager::StagedInstallation staged = teststager::StageInstallation(stage);
    if (!staged.ok()) {
      state.SkipWithError(staged.error.c_str());
      break;
    }
    std::ofstream(folder / "boxes.script") << "\"! Warning !\" \"Connection to * failed.*\" -> YES\n"
                                           << "\"!Error!\" \"* Limits Download Failed*\" -> YES\n";
    auto env = staged.environment;
    env.insert(env.end(), {{"KDP_NAMESPACE", "bench" + std::to_string(getpid())},
                           {"KDP_DISPLAY", std::getenv("KDP_BENCH_DISPLAY") ? std::getenv("KDP_BENCH_DISPLAY") : "offscreen"},
                           {"QT_QPA_PLATFORM", "offscreen"},
                           {"KDP_MSGBOX_SCRIPT", (folder / "boxes.script").string()},
                           {"KDP_MSGBOX_LOG", (folder / "boxes.log").string()},
                           // The bench measures a long download; it must not halt it.
                           {"KDP_WAIT_DOWNLOAD_STEP_MS", std::to_string(limit.count())}});
    const fs::path log = folder / "kdp.log";
    const pid_t kdp = Spawn(staged.kdp, staged.folder, log, env);

    // Polls the log (5 ms steps, bounded) for a line.
    auto waitFor = [&](const std::string& text) {
      const auto end = std::chrono::steady_clock::now() + limit;
      while (std::chrono::steady_clock::now() < end) {
        if (ReadText(log).find(text) != std::string::npos) return true;
        if (waitpid(kdp, nullptr, WNOHANG) == kdp) return false;
        std::this_thread::sleep_for(5ms);
      }
      return false;
    };
    std::map<std::string, pid_t> pids{{"kdp", kdp}};
    std::map<std::string, double> before;
    bool ready = false;
    std::chrono::steady_clock::time_point pressed, done;
    if (waitFor("gateway window found")) {
      pressed = std::chrono::steady_clock::now();
      static const std::regex started(R"(started (?:Sub Systems/)?(\w+) \(process (\d+)\))");
      const std::string text = ReadText(log);
      for (auto it = std::sregex_iterator(text.begin(), text.end(), started); it != std::sregex_iterator(); ++it)
        pids[(*it)[1].str()] = static_cast<pid_t>(std::stol((*it)[2].str()));
      for (const auto& [name, pid] : pids) before[name] = CpuSeconds(pid);
      before["exchange"] = SelfCpuSeconds();
      ready = waitFor("session ready");
      done = std::chrono::steady_clock::now();
    }
    if (ready) {
      const double seconds = std::chrono::duration<double>(done - pressed).count();
      state.SetIterationTime(seconds);
      double spent = 0;
      std::map<std::string, double> used;
      for (const auto& [name, pid] : pids) spent += used[name] = CpuSeconds(pid) - before[name];
      spent += used["exchange"] = SelfCpuSeconds() - before["exchange"];
      for (const auto& [name, cpu] : used) {
        state.counters[name + "_cpu_s"] = cpu;
        state.counters[name + "_share_%"] = spent > 0 ? 100.0 * cpu / spent : 0;
      }
      state.counters["orders"] = double(orders);
      state.counters["pages_per_block"] = double(options.engine.pagesPerBlock);
      state.counters["trades"] = double(trades);
    }
    // Everything started is ended by id: kdp first, then the companions it logged.
    for (const auto& [name, pid] : pids) kill(pid, SIGTERM);
    std::this_thread::sleep_for(1s);
    for (const auto& [name, pid] : pids) kill(pid, SIGKILL);
    waitpid(kdp, nullptr, 0);
    host.Stop();
    if (!ready) {
      const std::string why = "no session ready; see " + log.string();
      state.SkipWithError(why.c_str());
      break;
    }
    fs::remove_all(folder);
  }
}

BENCHMARK(LogonRoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

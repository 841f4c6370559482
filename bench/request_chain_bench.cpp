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
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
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
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "protocol/start_word.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "testing/generators/master_generator.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

namespace fs = std::filesystem;
using testexchange::HostSegment;

constexpr int32_t kMember = 1001;
constexpr int32_t kTrader = 101;
constexpr platform::Hwnd kOrdersWindow = 0x2000;  // the receivers' stand-ins: the answers are counted
constexpr platform::Hwnd kLogonWindow = 0x2001;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the main window was told, read by the benchmark's loop.
struct Seen {
  bool linkUp = false;
  uint64_t orderAnswers = 0;
  uint64_t refusedOrders = 0;  // answers without the host's order id: the host never took them
  uint64_t logonAnswers = 0;
  int16_t logonStatus = -1;
  int32_t lastCode = 0;
};
Seen g_seen;

platform::LResult MainWindowProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (message == ipc::AM_CONNECTION_STATUS && static_cast<intptr_t>(wParam) == ipc::kLinkUp) g_seen.linkUp = true;
  if (HandleHostLinkMessage(message, wParam, lParam)) return 0;
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs this thread's messages until `done`, for at most 10 s.
template <class Done>
bool Pump(Done done) {
  const auto deadline = platform::Now() + platform::seconds(10);
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  while (!done()) {
    platform::Message m;
    if (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
      platform::DispatchMessage(&m);
      continue;
    }
    if (platform::Now() >= deadline) return false;
    queue.Wait(std::min(deadline, platform::Now() + platform::milliseconds(50)));
  }
  return true;
}

// The chain, up and logged on, for every benchmark of the run.
struct Chain {
  fs::path folder;
  fs::path previous = fs::current_path();
  pid_t exchange = -1;
  platform::Process gateway, zelm;
  platform::Hwnd mainWindow = 0;
  int32_t scrip = 0;
  int32_t restingRate = 0;
  std::string error;

  Chain() { error = Start(); }

  std::string Start() {
    const std::string name = "chainbench" + std::to_string(getpid());
    setenv("KDP_NAMESPACE", name.c_str(), 1);
    setenv("KDP_DISPLAY", "headless", 1);
    folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "Master files");
    fs::create_directories(folder / "PROFILE");
    setenv("KDP_MSGBOX_LOG", (folder / "boxes.txt").c_str(), 1);
    fs::current_path(folder);

    // The test host, equity segment only; an order below its counterparty's bids rests.
    testexchange::MarketPlan plan;
    const ExchangeDateTime now = ExchangeNow();
    plan.date = {now.year, now.month, now.day};
    for (const auto& r : testexchange::SampleReferences(testexchange::GenerateMarket(plan), plan.seed)) {
      if (r.segment != HostSegment::kEquity) continue;
      scrip = int32_t(r.instrument);
      restingRate = int32_t(std::max<int64_t>(r.price - 100 * r.tick, r.tick));
      break;
    }
    if (scrip == 0) return "no equity in the sample market";
    const fs::path ports = folder / "exchange.ports";
    exchange = fork();
    if (exchange == 0) {
      const int out = open((folder / "exchange.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      execl(KDP_EXCHANGE_PROGRAM, "kdp-exchange", "--segments", "EQ", "--port-file", ports.c_str(), "--no-stdin",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    uint16_t hostPort = 0;
    for (auto until = platform::Now() + platform::seconds(20); hostPort == 0 && platform::Now() < until;) {
      std::istringstream lines(ReadText(ports));
      std::string word, segment;
      int port = 0;
      while (lines >> word >> segment >> port)
        if (word == "LISTEN" && segment == "EQ") hostPort = uint16_t(port);
      if (hostPort == 0) platform::SleepFor(platform::milliseconds(10));
    }
    if (hostPort == 0) return "kdp-exchange gives no port: " + ReadText(folder / "exchange.out");

    // The gateway, in the same folder as Zelm: the site file names the host, and the gateway writes its port there.
    std::string error;
    if (!benchroad::WriteGatewayFolder(folder, "[RSC]\nPrimary=0\nGAQPort=0\nEQTHOST1=127.0.0.1\nEQTPORT1=" +
                                                  std::to_string(hostPort) + "\n",
                                       error)) {
      return error;
    }
    platform::StartOptions start;
    start.installFolder = KDP_INSTALL_DIR;
    platform::StartResult started = platform::StartProgram("Gaqd", {std::string(kDefaultGatewayStartWord)}, start);
    if (!started.Started()) return "Gaqd does not start: " + started.detail;
    gateway = std::move(started.process);
    const int gaqPort = benchroad::WaitGatewayPort(platform::seconds(20));
    if (gaqPort == 0) return "Gaqd names no port";

    // The workstation's side: its objects, threads, request slots and main window.
    if (!platform::ProcessChannel::Instance().Start()) return "no cross-process channel";
    ResetHostLink();
    HostLinkState& s = HostLink();
    s.services.showBox = [](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      std::fprintf(stderr, "request_chain_bench: box: %.*s\n", int(text.size()), text.data());
      return 1;
    };
    s.services.log = [](std::string_view) {};
    s.services.sendMessage = [](platform::Hwnd hwnd, uint32_t, platform::WParam, platform::LParam l) -> platform::LResult {
      const auto* record = reinterpret_cast<const uint8_t*>(l);
      if (!record) return 0;
      g_seen.lastCode = int32_t(protocol::LoadLe32(record));
      if (hwnd == kOrdersWindow) {
        ++g_seen.orderAnswers;
        if (protocol::LoadLe64(record + 16) == 0) ++g_seen.refusedOrders;
      }
      if (hwnd == kLogonWindow && g_seen.lastCode == 1131) {
        g_seen.logonStatus = int16_t(protocol::LoadLe16(record + 4));
        ++g_seen.logonAnswers;
      }
      return 0;
    };
    platform::WndClass wc;
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = ipc::kWorkstationClass;
    wc.isPublic = true;
    platform::RegisterClass(wc);
    mainWindow = platform::CreateWindowEx(0, ipc::kWorkstationClass, "NARV", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
    if (!mainWindow) return "no main window";
    s.mainWindow = mainWindow;
    StartUmsThreads();
    if (CreateSharedObjects() != 1) return "the workstation's shared objects cannot be made";
    InitRequestSlots();
    RegisterReceiver(kPendingOrdersReceiver, kOrdersWindow);
    RegisterReceiver(kMainWindowReceiver, kLogonWindow);

    started = platform::StartProgram("Zelm", {}, start);
    if (!started.Started()) return "Zelm does not start: " + started.detail;
    zelm = std::move(started.process);
    for (auto until = platform::Now() + platform::seconds(20); !s.zelmWindow && platform::Now() < until;) {
      s.zelmWindow = platform::FindWindow(ipc::kZelmClass, ipc::kZelmTitle);
      if (!s.zelmWindow) platform::SleepFor(platform::milliseconds(5));
    }
    if (!s.zelmWindow) return "no Zelm window";
    platform::PostMessage(s.zelmWindow, ipc::AM_CONNECT_REQ, 0, kMember * ipc::kConnectValueFactor + kTrader);
    if (!Pump([] { return g_seen.linkUp; })) return "Zelm's link to Gaqd does not come up";

    // The log-on, through the request path like every request.
    std::vector<uint8_t> logon = benchroad::Body(1131, 20);
    std::memcpy(logon.data() + 4, "Kdp@2026", 8);
    logon[15] = 'E';
    protocol::StoreLe32(logon.data() + 16, uint32_t(kTrader));
    if (SendHostRequest(logon.data(), int(logon.size()), 0, 0) < 0) return "no request slot for the log-on";
    if (!Pump([] { return g_seen.logonAnswers > 0; })) return "no log-on answer";
    if (g_seen.logonStatus != 0) return "the log-on is refused: status " + std::to_string(g_seen.logonStatus);
    return {};
  }

  ~Chain() {
    HostLinkState& s = HostLink();
    if (s.zelmWindow) {
      platform::LResult result = 0;
      platform::SendMessageTimeout(s.zelmWindow, platform::WM_DESTROY, 0, 0, platform::SMTO_NORMAL, 10'000, &result);
    }
    if (zelm.Valid() && !zelm.Wait(platform::seconds(5))) zelm.End(platform::EndMode::kKill);
    if (gateway.Valid() && gateway.Running()) gateway.End(platform::EndMode::kAskThenKill);
    if (exchange > 0) {
      kill(exchange, SIGTERM);
      for (int i = 0; i < 500 && waitpid(exchange, nullptr, WNOHANG) == 0; ++i) platform::SleepFor(platform::milliseconds(10));
      if (waitpid(exchange, nullptr, WNOHANG) == 0) {
        kill(exchange, SIGKILL);
        waitpid(exchange, nullptr, 0);
      }
    }
    StopUmsThreads();
    if (mainWindow) platform::DestroyWindow(mainWindow);
    ResetHostLink();
    std::error_code ec;
    fs::current_path(previous, ec);
    if (std::getenv("KDP_BENCH_KEEP")) {
      std::fprintf(stderr, "request_chain_bench: the chain's folder is kept: %s\n", folder.c_str());
    } else {
      fs::remove_all(folder, ec);
    }
  }
};

std::unique_ptr<Chain>& TheChain() {
  static auto* chain = new std::unique_ptr<Chain>();
  return *chain;
}

void BM_OrderThroughTheWholeChain(benchmark::State& state) {
  if (!TheChain()) TheChain() = std::make_unique<Chain>();
  Chain& chain = *TheChain();
  if (!chain.error.empty()) {
    state.SkipWithError(chain.error.c_str());
    return;
  }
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
    const uint64_t want = g_seen.orderAnswers + 1;
    if (SendHostRequest(order.data(), int(order.size()), 0, 0) < 0) {
      state.SkipWithError("no free request slot");
      break;
    }
    if (!Pump([want] { return g_seen.orderAnswers >= want; })) {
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TheChain().reset();  // ends the programs
  return 0;
}

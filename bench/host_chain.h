// What the benchmarks that run the workstation's request path through the
// build's real programs share: the test exchange (kdp-exchange) on loopback
// and its equity port, the gateway in front of it, Zelm linked for the
// sample trader and the trader's log-on through SendHostRequest, and the
// ending of the three. The includer defines KDP_INSTALL_DIR and
// KDP_EXCHANGE_PROGRAM; `KDP_BENCH_CHAIN_DIR=FOLDER` starts the three from
// FOLDER instead (an install folder with kdp-exchange beside Gaqd), so two
// builds' programs can be run in turns.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/gateway_road.h"
#include "common/exchange_clock.h"
#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "protocol/start_word.h"
#include "testing/generators/master_generator.h"
#include "platform/kernel/process_channel.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace benchchain {

inline constexpr int32_t kMember = 1001;
inline constexpr int32_t kTrader = 101;

// The receivers' stand-ins: the answers reaching them are counted.
inline constexpr platform::Hwnd kCountedWindow = 0x2000;
inline constexpr platform::Hwnd kLogonWindow = 0x2001;

// What the main window and the stand-ins were told, read by the benchmark's loop.
struct Seen {
  bool linkUp = false;
  uint64_t answers = 0;        // records handed to kCountedWindow
  uint64_t refusedOrders = 0;  // order answers without the host's order id: the host never took them
  uint64_t logonAnswers = 0;
  int16_t logonStatus = -1;
};
inline Seen g_seen;

// The main window's procedure: notes the link coming up, hands the rest to the host link.
inline platform::LResult MainWindowProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam) {
  if (message == ipc::AM_CONNECTION_STATUS && static_cast<intptr_t>(wParam) == ipc::kLinkUp) g_seen.linkUp = true;
  if (HandleHostLinkMessage(message, wParam, lParam)) return 0;
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// Notes the log-on's answer (a 1131 record handed to kLogonWindow).
inline void NoteLogonAnswer(platform::Hwnd hwnd, const uint8_t* record) {
  if (hwnd == kLogonWindow && record && protocol::LoadLe32(record) == 1131) {
    g_seen.logonStatus = int16_t(protocol::LoadLe16(record + 4));
    ++g_seen.logonAnswers;
  }
}

// The receivers' stand-ins for an order chain: every record handed to
// kCountedWindow is an order answer, counted, and refused when it carries no
// host order id; the log-on's answer is noted.
inline platform::LResult CountOrderAnswers(platform::Hwnd hwnd, uint32_t, platform::WParam, platform::LParam l) {
  const auto* record = reinterpret_cast<const uint8_t*>(l);
  if (!record) return 0;
  if (hwnd == kCountedWindow) {
    ++g_seen.answers;
    if (protocol::LoadLe64(record + 16) == 0) ++g_seen.refusedOrders;
  }
  NoteLogonAnswer(hwnd, record);
  return 0;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sample market's plan for today, as the test exchange generates it.
inline testexchange::MarketPlan TodaysMarketPlan() {
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  return plan;
}

// The chain's folder in the temporary folder, named `name` (also the
// namespace of its named objects), fresh with its "Master files" and
// "PROFILE", made the current folder; boxes are logged in "boxes.txt" there
// and nothing is shown.
inline std::filesystem::path EnterChainFolder(const std::string& name) {
  setenv("KDP_NAMESPACE", name.c_str(), 1);
  setenv("KDP_DISPLAY", "headless", 1);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Master files");
  std::filesystem::create_directories(folder / "PROFILE");
  setenv("KDP_MSGBOX_LOG", (folder / "boxes.txt").c_str(), 1);
  std::filesystem::current_path(folder);
  return folder;
}

// Runs this thread's messages until `done`, for at most `limit`, looking at
// `done` again at least every `slice`.
template <class Done>
bool Pump(Done done, platform::Duration limit, platform::Duration slice) {
  const auto deadline = platform::Now() + limit;
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  while (!done()) {
    platform::Message m;
    if (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
      platform::DispatchMessage(&m);
      continue;
    }
    if (platform::Now() >= deadline) return false;
    queue.Wait(std::min(deadline, platform::Now() + slice));
  }
  return true;
}

// Starts kdp-exchange for the equity segment with `arguments` besides,
// its output in "exchange.out" of `folder`; `host` is its equity port.
// Empty on success, else why not.
inline std::string StartExchange(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                                 pid_t& exchange, uint16_t& host) {
  const std::filesystem::path ports = folder / "exchange.ports";
  std::vector<std::string> words = {"kdp-exchange", "--segments", "EQ"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  words.insert(words.end(), {"--port-file", ports.string(), "--no-stdin"});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  exchange = fork();
  if (exchange == 0) {
    const int out = open((folder / "exchange.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    const char* other = std::getenv("KDP_BENCH_CHAIN_DIR");
    const std::string program = other && *other ? std::string(other) + "/kdp-exchange" : KDP_EXCHANGE_PROGRAM;
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  host = 0;
  for (auto until = platform::Now() + platform::seconds(20); host == 0 && platform::Now() < until;) {
    std::istringstream lines(ReadText(ports));
    std::string word, segment;
    int port = 0;
    while (lines >> word >> segment >> port)
      if (word == "LISTEN" && segment == "EQ") host = uint16_t(port);
    if (host == 0) platform::SleepFor(platform::milliseconds(10));
  }
  if (host == 0) return "kdp-exchange gives no port: " + ReadText(folder / "exchange.out");
  return {};
}

// The gateway, in `folder` (the current folder, where Zelm runs too): the
// site file names the host (and the older host when `olderHost` is a port),
// and the gateway writes its port there.
inline std::string StartGateway(const std::filesystem::path& folder, uint16_t host, platform::Process& gateway,
                                uint16_t olderHost = 0) {
  std::string error;
  const std::string older = olderHost == 0 ? std::string("Primary=0\n")
                                           : "Primary=127.0.0.1\nSecondary=127.0.0.1\nPortNo1=" +
                                                 std::to_string(olderHost) + "\nPortNo2=" + std::to_string(olderHost) + "\n";
  if (!benchroad::WriteGatewayFolder(folder, "[RSC]\n" + older + "GAQPort=0\nEQTHOST1=127.0.0.1\nEQTPORT1=" +
                                                std::to_string(host) + "\n",
                                     error)) {
    return error;
  }
  platform::StartOptions start;
  start.installFolder = benchroad::InstallFolderFrom("KDP_BENCH_CHAIN_DIR");
  platform::StartResult started = platform::StartProgram("Gaqd", {std::string(kDefaultGatewayStartWord)}, start);
  if (!started.Started()) return "Gaqd does not start: " + started.detail;
  gateway = std::move(started.process);
  if (benchroad::WaitGatewayPort(platform::seconds(20)) == 0) return "Gaqd names no port";
  return {};
}

// The workstation's side in this process: the public main window class with
// `proc` and its window (kept as the host link's main window), the
// unsolicited-message threads, the shared objects and the request slots.
inline std::string StartWorkstationSide(platform::WndProc proc, platform::Hwnd& mainWindow) {
  platform::WndClass wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = ipc::kWorkstationClass;
  wc.isPublic = true;
  platform::RegisterClass(wc);
  mainWindow = platform::CreateWindowEx(0, ipc::kWorkstationClass, "NARV", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
  if (!mainWindow) return "no main window";
  HostLink().mainWindow = mainWindow;
  StartUmsThreads();
  if (CreateSharedObjects() != 1) return "the workstation's shared objects cannot be made";
  InitRequestSlots();
  return {};
}

// Starts Zelm, links it for the sample trader (or `trader`) and logs it on
// through the request path. The main window's procedure sets what
// `linkUp` reads; the log-on's receiver what `answered` and `status` read.
inline std::string LinkAndLogOn(platform::Process& zelm, const std::function<bool()>& linkUp,
                                const std::function<bool()>& answered, const std::function<int16_t()>& status,
                                platform::Duration limit, platform::Duration slice, int32_t trader = kTrader) {
  platform::StartOptions start;
  start.installFolder = benchroad::InstallFolderFrom("KDP_BENCH_CHAIN_DIR");
  platform::StartResult started = platform::StartProgram("Zelm", {}, start);
  if (!started.Started()) return "Zelm does not start: " + started.detail;
  zelm = std::move(started.process);
  HostLinkState& s = HostLink();
  for (auto until = platform::Now() + platform::seconds(20); !s.zelmWindow && platform::Now() < until;) {
    s.zelmWindow = platform::FindWindow(ipc::kZelmClass, ipc::kZelmTitle);
    if (!s.zelmWindow) platform::SleepFor(platform::milliseconds(5));
  }
  if (!s.zelmWindow) return "no Zelm window";
  platform::PostMessage(s.zelmWindow, ipc::AM_CONNECT_REQ, 0, kMember * ipc::kConnectValueFactor + trader);
  if (!Pump(linkUp, limit, slice)) return "Zelm's link to Gaqd does not come up";

  std::vector<uint8_t> logon = benchroad::Body(1131, 20);
  std::memcpy(logon.data() + 4, "Kdp@2026", 8);
  logon[15] = 'E';
  protocol::StoreLe32(logon.data() + 16, uint32_t(trader));
  if (SendHostRequest(logon.data(), int(logon.size()), 0, 0) < 0) return "no request slot for the log-on";
  if (!Pump(answered, limit, slice)) return "no log-on answer";
  if (status() != 0) return "the log-on is refused: status " + std::to_string(status());
  return {};
}

// Ends Zelm (asked through its window), the gateway and the exchange.
inline void EndPrograms(platform::Process& zelm, platform::Process& gateway, pid_t exchange) {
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
}

// How a bench's workstation side is made (HostChain::StartWorkstation).
struct WorkstationSide {
  const char* benchName = "";  // in front of the boxes it prints and of the kept folder's line
  int32_t trader = kTrader;    // linked and logged on
  bool idsInSlots = true;      // the host link's member and trader ids set, so the request slots carry them
  std::string_view countedReceiver;  // the receiver kCountedWindow stands in for, if any
  platform::Duration limit = platform::seconds(20);
  platform::Duration slice = platform::milliseconds(20);
  platform::LResult (*sendMessage)(platform::Hwnd, uint32_t, platform::WParam, platform::LParam) = CountOrderAnswers;
};

// The chain of a bench: its folder, the exchange, the gateway, Zelm and the
// workstation's side in this process. Ending it ends the programs and
// leaves the folder (kept when KDP_BENCH_KEEP is set).
struct HostChain {
  std::filesystem::path folder;
  std::filesystem::path previous = std::filesystem::current_path();
  pid_t exchange = -1;
  platform::Process gateway, zelm;
  platform::Hwnd mainWindow = 0;
  const char* benchName = "";
  std::string error;  // why the chain did not start; empty when it is up

  HostChain() = default;
  HostChain(const HostChain&) = delete;
  HostChain& operator=(const HostChain&) = delete;

  // The folder `folderName` followed by this process's id, the exchange and
  // the gateway; `olderHostPort`, when given, reads the exchange's port file
  // for the older host's port, which the gateway's site file names too.
  // `exchangeArguments` go to kdp-exchange besides (a control socket, say).
  std::string StartPrograms(const std::string& folderName,
                            uint16_t (*olderHostPort)(const std::filesystem::path&) = nullptr,
                            const std::vector<std::string>& exchangeArguments = {}) {
    folder = EnterChainFolder(folderName + std::to_string(getpid()));
    uint16_t hostPort = 0;
    if (std::string why = StartExchange(folder, exchangeArguments, exchange, hostPort); !why.empty()) return why;
    uint16_t olderPort = 0;
    if (olderHostPort) {
      olderPort = olderHostPort(folder);
      if (olderPort == 0) return "kdp-exchange names no older host port";
    }
    return StartGateway(folder, hostPort, gateway, olderPort);
  }

  // The workstation's side (its objects, threads, request slots and main
  // window, the receivers' stand-ins), then Zelm linked for the trader and
  // the log-on through the request path like every request.
  std::string StartWorkstation(const WorkstationSide& side) {
    benchName = side.benchName;
    if (!platform::ProcessChannel::Instance().Start()) return "no cross-process channel";
    ResetHostLink();
    HostLinkState& s = HostLink();
    if (side.idsInSlots) {
      s.memberId = kMember;
      s.traderId = side.trader;
    }
    s.services.showBox = [name = std::string(side.benchName)](platform::Hwnd, std::string_view text, std::string_view,
                                                               uint32_t) {
      std::fprintf(stderr, "%s: box: %.*s\n", name.c_str(), int(text.size()), text.data());
      return 1;
    };
    s.services.log = [](std::string_view) {};
    s.services.sendMessage = side.sendMessage;
    if (std::string why = StartWorkstationSide(MainWindowProc, mainWindow); !why.empty()) return why;
    if (!side.countedReceiver.empty()) RegisterReceiver(side.countedReceiver, kCountedWindow);
    RegisterReceiver(kMainWindowReceiver, kLogonWindow);
    return LinkAndLogOn(
        zelm, [] { return g_seen.linkUp; }, [] { return g_seen.logonAnswers > 0; }, [] { return g_seen.logonStatus; },
        side.limit, side.slice, side.trader);
  }

  ~HostChain() {
    EndPrograms(zelm, gateway, exchange);
    StopUmsThreads();
    if (mainWindow) platform::DestroyWindow(mainWindow);
    ResetHostLink();
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    if (std::getenv("KDP_BENCH_KEEP")) {
      std::fprintf(stderr, "%s: the chain's folder is kept: %s\n", benchName, folder.c_str());
    } else if (!folder.empty()) {
      std::filesystem::remove_all(folder, ec);
    }
  }
};

// The chain of the run, of type C (a HostChain with `std::string Start()`),
// for every benchmark of it; reset at the end of main, which ends the programs.
template <class C>
std::unique_ptr<C>& TheChain() {
  static auto* chain = new std::unique_ptr<C>();
  return *chain;
}

// The chain of the run, started at the first call; null, and `state`
// skipped with why, when it did not start.
template <class C>
C* StartedChain(benchmark::State& state) {
  std::unique_ptr<C>& chain = TheChain<C>();
  if (!chain) {
    chain = std::make_unique<C>();
    chain->error = chain->Start();
  }
  if (!chain->error.empty()) {
    state.SkipWithError(chain->error.c_str());
    return nullptr;
  }
  return chain.get();
}

// The benchmarks' main: runs them, then ends the chain of the run (its programs).
template <class C>
int RunBenchmarksThenEndChain(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TheChain<C>().reset();
  return 0;
}

}  // namespace benchchain

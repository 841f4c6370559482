// What the benchmarks that run the workstation's request path through the
// build's real programs share: the test exchange (kdp-exchange) on loopback
// and its equity port, the gateway in front of it, Zelm linked for the
// sample trader and the trader's log-on through SendHostRequest, and the
// ending of the three. The includer defines KDP_INSTALL_DIR and
// KDP_EXCHANGE_PROGRAM.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/gateway_road.h"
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
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace benchchain {

inline constexpr int32_t kMember = 1001;
inline constexpr int32_t kTrader = 101;

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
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
    execv(KDP_EXCHANGE_PROGRAM, argv.data());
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
  start.installFolder = KDP_INSTALL_DIR;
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
  start.installFolder = KDP_INSTALL_DIR;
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

}  // namespace benchchain

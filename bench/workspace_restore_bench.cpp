// A workspace restore of 20 windows (9 reopened on the main thread, the 11
// the restore thread reopens one after another, each waited for), from
// LoadWorkspace to the restore's end (3025), against sending the same 20
// commands on the main thread, one of each per iteration. Every command
// makes and shows a small window and acknowledges at once, so what the
// thread adds per window (`thread_extra_us`) is its two hand-offs between the
// threads (futex wake-ups), never a polling period.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/workspace/workspace.h"

namespace {

namespace fs = std::filesystem;
using platform::Hwnd;

// The main-thread entries with a plain command, then the thread's.
constexpr size_t kMainEntries[] = {kWsReturnedOrders, kWsExecutedOrders, kWsStopLoss,
                                   kWsReturnedStopLoss, kWsClientRegistration, kWsMarketPositions,
                                   kWsClientPositions, kWsProfiles, kWsOptionChain};
constexpr size_t kThreadEntries[] = {kWsOpenInterest, kWsNews, kWsIndexDetails, kWsBrokerQuery,
                                     kWsScripHelp, kWsTradeLimit, kWs6A7AView, kWsTrades,
                                     kWsCollateral, kWsOptionCalculator, kWsGroupLimits};
constexpr int kCommands[] = {1408, 1409, 1416, 1417, 1739, 1423, 1424, 1427, 7225,
                             2963, 1420, 1421, 1425, 1428, 1439, 1438, 1418, 1444, 119, 9131};

std::vector<Hwnd> g_opened;
bool g_ended = false;

intptr_t StandInProc(Hwnd, uint32_t message, platform::WParam, platform::LParam) {
  return message == platform::WM_INITDIALOG ? 1 : 0;
}

// What reopening a window costs at least: the window made and shown.
void OpenStandIn() {
  static const platform::DialogTemplate t{"BENCHWINDOW", "Window", platform::WS_POPUP | platform::WS_CAPTION,
                                          {platform::dlg::CheckBox("5L", 1747)}};
  const Hwnd w = platform::CreateDialog(t, 0, StandInProc);
  platform::ShowWindow(w, platform::SW_SHOW);
  g_opened.push_back(w);
}

platform::LResult MainProc(Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::WM_COMMAND) {
    OpenStandIn();
    HostLink().workspaceLoadAck.Set();
    return 0;
  }
  if (message == ipc::kMainWorkspaceRestoreEnded) {
    g_ended = true;
    return 0;
  }
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

void CloseStandIns() {
  for (Hwnd w : g_opened) platform::DestroyWindow(w);
  g_opened.clear();
}

void BM_WorkspaceRestoreAgainstMainThreadCommands(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("workspace-bench-" + std::to_string(::getpid()));
  ResetFrame();
  ResetHostLink();
  ResetSession();
  ResetWorkspace();
  platform::WndClass wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "WorkspaceBenchMain";
  platform::RegisterClass(wc);
  const Hwnd main = platform::CreateWindowEx(0, "WorkspaceBenchMain", "NARV", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
  Frame().mainWindow = main;
  Frame().installFolder = folder;
  HostLink().memberId = 1001;
  HostLink().traderId = 101;
  HostLink().lastRequestSlot = 0;
  WorkspaceTables t;
  ResetWorkspaceWindowTable(t);
  for (size_t e : kMainEntries) t.windows[e].shown = '1';
  for (size_t e : kThreadEntries) t.windows[e].shown = '1';
  const fs::path file = WorkspaceFilePath(folder, 1001, 101);
  fs::create_directories(file.parent_path());
  // Entry 43 has no pair of the save's own: it is the file's 44th.
  std::ofstream(file, std::ios::binary) << FormatWorkspaceFile(t, false) << "[TMCM ]\r\n1\r\n";

  std::chrono::nanoseconds restore{0}, direct{0};
  for (auto _ : state) {
    platform::SetWindowText(main, "NARV");  // the load appends its suffix each time
    g_ended = false;
    const auto start = std::chrono::steady_clock::now();
    LoadWorkspace();
    platform::Message m;
    while (!g_ended && platform::GetMessage(&m, 0, 0, 0)) platform::DispatchMessage(&m);
    StopWorkspaceRestore();  // joins the thread that has ended
    const auto middle = std::chrono::steady_clock::now();
    const size_t reopened = g_opened.size();
    CloseStandIns();
    const auto baseline = std::chrono::steady_clock::now();
    for (int command : kCommands) platform::SendMessage(main, platform::WM_COMMAND, static_cast<platform::WParam>(command), 0);
    const auto end = std::chrono::steady_clock::now();
    CloseStandIns();
    restore += middle - start;
    direct += end - baseline;
    if (reopened != std::size(kCommands)) {
      state.SkipWithError("the restore did not reopen every window");
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["restore_us"] = std::chrono::duration<double, std::micro>(restore).count() / n;
  state.counters["commands_us"] = std::chrono::duration<double, std::micro>(direct).count() / n;
  // What each window the thread reopens costs beyond its command.
  state.counters["thread_extra_us"] =
      std::chrono::duration<double, std::micro>(restore - direct).count() / n / static_cast<double>(std::size(kThreadEntries));
  state.counters["ratio"] =
      direct.count() > 0 ? static_cast<double>(restore.count()) / static_cast<double>(direct.count()) : 0;
  platform::DestroyWindow(main);
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_WorkspaceRestoreAgainstMainThreadCommands)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

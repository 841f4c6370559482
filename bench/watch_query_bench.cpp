// A Page Down run of the market watch over 40 rows through the whole chain:
// the real TOUCHLINE window in this process (its page run, SendHostRequest,
// the reply dispatcher handing each 2111 to the window), the real Zelm and
// Gaqd programs of the build and the test exchange (kdp-exchange) on
// loopback. Each iteration times one 40-row run and, beside it, 40 bare
// market picture round trips 10046/10047 straight to the same host on a
// session of its own (the host's side of narvplus_round_trip_bench), so the
// ratio of rows a second to bare pictures a second compares the two at the
// same moment. Counters: rows_per_s, bare_per_s, ratio.
//
//   build/bench/watch_query_bench --benchmark_min_time=0.5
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
#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "ipc/window_names.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "protocol/start_word.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "testing/exchange/narvplus/tests/host_client.h"
#include "testing/generators/master_generator.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

namespace fs = std::filesystem;
using testexchange::HostSegment;

// Times the market watch's page run against bare requests to the same host, in one process that
// plays the workstation. The first benchmark call builds a Chain, which starts the exchange and
// the gateway, sets up the windows and tables, logs on through Zelm and opens a second, bare
// session. Later calls reuse it, and main takes it down. Each iteration first runs the page
// through the window while pumping messages, then asks for the same instruments one by one on the
// bare session, and adds the two times up separately.
constexpr int32_t kBareSessionKey = 1001 * 100000 + 200;  // the administrator's session, beside the trader's
constexpr int kRows = 40;
// No window is created under this handle. It only marks the log-on replies, so that the
// sendMessage hook in Start can pick them out.
constexpr platform::Hwnd kLogonWindow = 0x2001;

// These three are written by MainWindowProc and the sendMessage hook and polled by the waits that
// Start hands to LinkAndLogOn.
bool g_linkUp = false;
uint64_t g_logonAnswers = 0;
int16_t g_logonStatus = -1;

// Notes the link coming up but does not consume that message: it still goes on to
// HandleHostLinkMessage like the others, and only what that declines reaches DefWindowProc.
platform::LResult MainWindowProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (message == ipc::AM_CONNECTION_STATUS && static_cast<intptr_t>(wParam) == ipc::kLinkUp) g_linkUp = true;
  if (HandleHostLinkMessage(message, wParam, lParam)) return 0;
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

template <class Done>
bool Pump(Done done) {
  return benchchain::Pump(done, platform::seconds(20), platform::milliseconds(5));
}

// Start reports a failure as text instead of throwing, so the object is complete even after a
// partial start and the destructor can undo whatever was done. An empty error means that the chain
// is ready.
struct Chain {
  fs::path folder;
  // Read by the initializer, before the constructor body calls Start, so it still holds the folder
  // that the bench was started from.
  fs::path previous = fs::current_path();
  pid_t exchange = -1;
  platform::Process gateway, zelm;
  platform::Hwnd mainWindow = 0, watch = 0;
  ProfileMasterState profiles;
  std::vector<int64_t> instruments;
  uint16_t hostGatewayPort = 0;
  narvplustest::HostClient bare;
  std::string error;

  Chain() { error = Start(); }

  std::string Start() {
    folder = benchchain::EnterChainFolder("watchquerybench" + std::to_string(getpid()));

    testexchange::MarketPlan plan;
    const ExchangeDateTime now = ExchangeNow();
    plan.date = {now.year, now.month, now.day};
    plan.equities = kRows;
    // The instrument numbers come from generating the market here, not from asking the exchange.
    // They go out as SecurityID later, so this plan and the exchange's own arguments must describe
    // the same equities.
    for (const auto& r : testexchange::SampleReferences(testexchange::GenerateMarket(plan), plan.seed))
      if (r.segment == HostSegment::kEquity && instruments.size() < kRows) instruments.push_back(r.instrument);
    if (instruments.size() < kRows) return "the sample market has fewer than 40 equities";
    if (std::string why = benchchain::StartExchange(folder, {"--equities", std::to_string(kRows)}, exchange, hostGatewayPort);
        !why.empty())
      return why;
    if (std::string why = benchchain::StartGateway(folder, hostGatewayPort, gateway); !why.empty()) return why;

    if (!platform::ProcessChannel::Instance().Start()) return "no cross-process channel";
    ResetHostLink();
    HostLinkState& s = HostLink();
    // Answers 1 at once, so no message box can hold up the run waiting for a user; the text goes
    // to stderr instead.
    s.services.showBox = [](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      std::fprintf(stderr, "watch_query_bench: box: %.*s\n", int(text.size()), text.data());
      return 1;
    };
    s.services.log = [](std::string_view) {};
    // The log-on answer is counted here; the market pictures go to the real window.
    s.services.sendMessage = [](platform::Hwnd hwnd, uint32_t message, platform::WParam w,
                                platform::LParam l) -> platform::LResult {
      if (hwnd == kLogonWindow) {
        // The record arrives as a pointer in lParam: a four-byte little-endian code, then a
        // two-byte status at offset 4. The count, which the log-on wait polls, goes up only after
        // the status is stored.
        const auto* record = reinterpret_cast<const uint8_t*>(l);
        if (record && protocol::LoadLe32(record) == 1131) {
          g_logonStatus = int16_t(protocol::LoadLe16(record + 4));
          ++g_logonAnswers;
        }
        return 0;
      }
      return platform::SendMessage(hwnd, message, w, l);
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
    // The main window's receiver is given the marker handle, not mainWindow, so its replies end in
    // the hook above.
    RegisterReceiver(kMainWindowReceiver, kLogonWindow);

    // The market watch over the 40 equities of the host.
    ResetScripMaster();
    ScripMaster().scripMaster.resize(kRows);
    std::vector<std::pair<int32_t, int32_t>> codes;
    // Row i of the master, entry i of each scrip list and instruments[i] are all the same equity.
    // Both halves of an iteration therefore ask for the same 40 instruments.
    for (int i = 0; i < kRows; ++i) {
      ScripMasterRecord& r = ScripMaster().scripMaster[size_t(i)];
      r.ScripCode = int32_t(instruments[size_t(i)]);
      r.Segment = 'E';
      r.InMarketWatch = 1;
      std::snprintf(r.ScripId, sizeof r.ScripId, "EQ%d", i);
      codes.emplace_back(r.ScripCode, i);
    }
    // The code map is filled in ascending order of code, while each index still points into the
    // unsorted master. Codes 900 and 500 in rows 0 and 1 would give {500, 1} and then {900, 0}.
    std::sort(codes.begin(), codes.end());
    for (const auto& [code, index] : codes) ScripMaster().scripCodeMap.push_back({code, index});
    profiles.touchlineColumns.fill(0xFFFF);
    profiles.touchlineColumns[0] = 0;
    profiles.touchlineColumns[1] = 7;
    // Each list gets all 40 rows, so it makes no difference which one the watch shows.
    for (auto& list : profiles.scripLists) {
      list.resize(kRows);
      for (int i = 0; i < kRows; ++i) list[size_t(i)] = i;
    }
    ResetWatch();
    // The watch keeps a pointer to a member of this Chain. The destructor destroys the window in
    // its body, before the members go.
    Watch().profiles = &profiles;
    Watch().hooks.marketSession = [] { return 3; };
    Watch().profileFolder = folder / "PROFILE";
    Watch().userIni = folder / "PROFILE" / "KDP.INI";
    watch = CreateTouchlineWindow(mainWindow);
    if (!watch) return "no market watch";
    RegisterReceiver(kTouchlineReceiver, watch);
    platform::SendMessage(watch, ipc::AM_SHOW_HIDE, 0, 0);
    // The benchmark starts a run over rows 0 to 39 and then reads touchline entry 39, so a shorter
    // list must stop the start here.
    if (platform::ListView(Watch().list).ItemCount() != kRows) return "the market watch has not 40 rows";

    // Must come after the windows and receivers are in place, because the link notice arrives
    // through MainWindowProc and the log-on answer through the sendMessage hook.
    if (std::string why = benchchain::LinkAndLogOn(
            zelm, [] { return g_linkUp; }, [] { return g_logonAnswers > 0; }, [] { return g_logonStatus; },
            platform::seconds(20), platform::milliseconds(5));
        !why.empty())
      return why;

    // The bare session: the connection gateway names the host, then a session log-on.
    narvplustest::HostClient connection;
    if (!connection.Connect(hostGatewayPort)) return "no connection gateway";
    HostMessageValues ask = narvplustest::HostClient::Request(10020, 1);
    ask.fields.Set("PartyIDSessionID", kBareSessionKey);
    if (!connection.Send(ask)) return "the connection request cannot be sent";
    const std::optional<HostMessageValues> named = connection.ReadUntil(10021);
    if (!named) return "no connection gateway reply";
    // The first connection only asks where to go: the reply's GatewaySubID is used as the port of
    // the host that serves the session.
    if (!bare.Connect(uint16_t(named->fields.Number("GatewaySubID")))) return "no actual host";
    HostMessageValues session = narvplustest::HostClient::Request(10000, bare.NextContext());
    session.fields.Set("PartyIDSessionID", kBareSessionKey);
    session.fields.SetText("Password", "Kdp@2026");
    if (!bare.Send(session) || !bare.ReadUntil(10001)) return "the bare session is not logged on";
    return {};
  }

  // Also runs after a failed start, hence the tests on the two windows. The programs end first,
  // then the threads, and only then do the windows go.
  ~Chain() {
    benchchain::EndPrograms(zelm, gateway, exchange);
    StopUmsThreads();
    if (watch) platform::DestroyWindow(watch);
    if (mainWindow) platform::DestroyWindow(mainWindow);
    ResetHostLink();
    std::error_code ec;
    // The working folder is put back before the chain's folder is removed. The error_code forms
    // keep a failure here from throwing out of the destructor.
    fs::current_path(previous, ec);
    fs::remove_all(folder, ec);
  }
};

// The holder itself is never freed, so no Chain is destroyed during static destruction; main
// empties it explicitly.
std::unique_ptr<Chain>& TheChain() {
  static auto* chain = new std::unique_ptr<Chain>();
  return *chain;
}

void BM_PageDownRunOf40Rows(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count. The
  // chain is built once, outside the timed loop, and a failed one is kept, so later calls report
  // the same reason.
  if (!TheChain()) TheChain() = std::make_unique<Chain>();
  Chain& chain = *TheChain();
  if (!chain.error.empty()) {
    state.SkipWithError(chain.error.c_str());
    return;
  }
  const platform::Hwnd list = Watch().list;
  std::chrono::steady_clock::duration runTime{}, bareTime{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // Clearing the prices lets the check after the run tell a fresh picture from one left by the
    // previous iteration.
    for (TouchlineRecord& t : MarketDataTables().Touchline()) t.LastTradedPrice = 0;
    StartMarketPictureRun(0, kRows);
    // The replies reach the window through this thread's messages, so the wait has to pump them.
    // The run counts as over only when the list is enabled again and the picture mark is clear.
    if (!Pump([&] { return platform::IsWindowEnabled(list) && !HostLink().marks.touchlineMarketPicture; })) {
      state.SkipWithError("the page run did not end");
      break;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (MarketDataTables().Touchline()[kRows - 1].LastTradedPrice == 0) {
      state.SkipWithError("the last row has no picture");
      break;
    }
    for (int row = 0; row < kRows; ++row) {
      HostMessageValues picture = narvplustest::HostClient::Request(10046, chain.bare.NextContext());
      picture.fields.Set("SecurityID", chain.instruments[size_t(row)]);
      // Strictly one at a time: the next request is not sent until the answer to this one has been
      // read.
      if (!chain.bare.Send(picture) || !chain.bare.ReadUntil(10047)) {
        state.SkipWithError("the bare picture broke");
        return;
      }
    }
    const auto t2 = std::chrono::steady_clock::now();
    runTime += t1 - t0;
    bareTime += t2 - t1;
  }
  const double run = std::chrono::duration<double>(runTime).count();
  const double bareSeconds = std::chrono::duration<double>(bareTime).count();
  const double pictures = double(state.iterations()) * kRows;
  const double rowsPerSecond = run > 0 ? pictures / run : 0;
  const double barePerSecond = bareSeconds > 0 ? pictures / bareSeconds : 0;
  state.counters["rows_per_s"] = rowsPerSecond;
  state.counters["bare_per_s"] = barePerSecond;
  // Bare over rows, so a higher figure means a slower page run. With 40 rows in 8 ms and 40 bare
  // pictures in 4 ms, the rates are 5,000 and 10,000 a second and the ratio is 2.
  state.counters["ratio"] = rowsPerSecond > 0 ? barePerSecond / rowsPerSecond : 0;
  state.SetItemsProcessed(int64_t(pictures));
}
// Wall-clock time is needed because much of the work happens in other processes. The time reported
// per iteration covers both halves; only the counters separate them.
BENCHMARK(BM_PageDownRunOf40Rows)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Ends the child programs and removes the folder while the rest of the process is still intact.
  TheChain().reset();
  return 0;
}

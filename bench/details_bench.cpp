// The scrip details windows on a large market:
//   - a market picture reply (5025) applied and the window refreshed and its
//     five rows added, against copying the reply's entry into the records
//     (the least any reply handling does), one of each per iteration;
//   - timer 9401's tick with the details' entry changed (the shown scrip
//     refreshed once) against an idle tick, over 100,000 scrips, after the
//     20,000 ring-1 marks of one second: the marks cost no refresh;
//   - the advanced windows' scrip boxes filled for 10,000 and 100,000 scrips
//     (per scrip, flat when linear).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/market/details/details_window.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

// Resets the shared state before filling it, so one benchmark's market does not carry over into
// the next. Scrip i has code 500000 + i and sits at index i in the scrip master; the benchmarks
// rely on this when they use code 500500 or index 500 for the same scrip.
void Market(size_t scrips) {
  ResetScripMaster();
  ResetMarketDataTables();
  ResetFrame();
  ResetDetailsWindows();
  ScripMasterState& m = ScripMaster();
  m.scripMaster.resize(scrips);
  m.scripCodeMap.clear();
  for (size_t i = 0; i < scrips; ++i) {
    ScripMasterRecord& r = m.scripMaster[i];
    r = {};
    r.ScripCode = static_cast<int32_t>(500000 + i);
    // Seven padded digits give ids of equal length whose text order matches the index order: scrip
    // 500 is S0000500.
    std::snprintf(r.ScripId, sizeof r.ScripId, "S%07zu", i);
    r.Segment = 'E';
    r.MasterIndex = static_cast<int32_t>(i);
    // Codes rise with i, so the map is already ordered by code when the loop ends and needs no
    // sort.
    m.scripCodeMap.push_back({r.ScripCode, static_cast<int32_t>(i)});
  }
  // Answers message boxes at once with 1, so a benchmark never waits for a user.
  MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  CreateTouchlineMap(MarketDataTables(), static_cast<int>(scrips));
  CreateScripDetailMap(MarketDataTables(), static_cast<int>(scrips));
  Frame().loading.detailBroadcastFlags.assign(scrips, 1);
  Watch().hooks.marketSession = [] { return 3; };
  Watch().hooks.week52Loaded = [] { return false; };
  DetailsHooks& h = DetailsWindows().hooks;
  h.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  h.refreshDependants = [](int32_t) {};
  h.netPosition = [](int32_t) { return DetailsNetPosition{}; };
  h.textColour = [] { return platform::RGB(0, 0, 0); };
  // Writes the scrip index and open state into the frame's repaint entry and sets its mark to '0',
  // so a mark left for the earlier scrip does not carry over to the new one.
  h.setRepaintEntry = [](bool open, int32_t index) {
    Frame().repaintTable[FrameState::kScripDetailsRepaintEntry] = {index, open ? 1 : 0, '0'};
  };
  h.chainPicture = [](int32_t, bool) {};
  h.orderEntryReference = [](int32_t) {};
  h.riskMonitorExists = [] { return false; };
  // Connects the frame's side to the details windows' refresh; without it the tick benchmark would
  // have no real refresh to time.
  Frame().parts.refreshScripDetails = RefreshScripDetails;
}

// Builds a 276-byte reply: 12 bytes of header, then an entry of 264. Within the entry the code is
// at 0, the last price at 36 and five rows of 32 bytes start at 104. The last row begins at 12 +
// 104 + 128 = 244 and so ends exactly at 276; a sixth row would write past the buffer.
std::vector<uint8_t> PictureReply(int32_t code, int32_t ltp) {
  std::vector<uint8_t> b(276, 0);
  protocol::StoreLe32(b.data(), 2111);
  protocol::StoreLe16(b.data() + 10, 1);
  protocol::StoreLe32(b.data() + 12, static_cast<uint32_t>(code));
  protocol::StoreLe32(b.data() + 12 + 36, static_cast<uint32_t>(ltp));
  for (size_t k = 0; k < 5; ++k) {
    protocol::StoreLe32(b.data() + 12 + 104 + 32 * k, static_cast<uint32_t>(ltp - 5));
    protocol::StoreLe32(b.data() + 12 + 108 + 32 * k, 100);
  }
  return b;
}

// Empty slots hold a null handle and are skipped. The benchmarks call this while their
// ScopedWindowSystem is still alive, since the handles belong to it.
void DestroyDetails() {
  for (platform::Hwnd w : DetailsWindows().windows)
    if (w) platform::DestroyWindow(w);
}

void BM_PictureReplyAgainstCopy(benchmark::State& state) {
  // The process id in the name keeps two runs at the same time out of each other's folder. It
  // becomes the working directory, so relative paths used from here on resolve inside it.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("details_bench" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "PROFILE");
  std::filesystem::current_path(folder);
  platform::ScopedWindowSystem system;
  Market(1000);
  CreateScripDetailsWindow(0, kLargeFontDetailsName);
  // Code 500500 is the scrip at index 500, which lies inside the 1,000 scrips created above.
  const std::vector<uint8_t> reply = PictureReply(500500, 10150);
  // The message passes only a pointer to the reply, so its length is set here, before the first
  // send.
  HostLink().CurrentReplyLength = reply.size();
  TouchlineRecord copy{};
  std::chrono::nanoseconds applied{0}, copied{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    platform::SendMessage(CurrentDetailsWindow(), kDetailsPictureReplyMessage, 1130,
                          reinterpret_cast<platform::LParam>(reply.data()));
    const auto middle = std::chrono::steady_clock::now();
    // Copies the smaller of the record's size and the 264 bytes that follow the header, so it
    // neither writes past the record nor reads past the 276-byte reply.
    std::memcpy(&copy, reply.data() + 12, sizeof copy < 264 ? sizeof copy : 264);
    benchmark::DoNotOptimize(copy);
    const auto end = std::chrono::steady_clock::now();
    applied += middle - start;
    copied += end - middle;
  }
  state.counters["reply_ns"] = double(applied.count()) / double(state.iterations());
  // The floor of 1 ns keeps the division defined if the clock showed no time for the copies.
  state.counters["ratio"] = double(applied.count()) / double(std::max<int64_t>(copied.count(), 1));
  DestroyDetails();
  // The folder goes last, after the windows that were created while it was the working directory
  // have been destroyed.
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PictureReplyAgainstCopy);

void BM_TickChangedAgainstIdle(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("details_bench" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "PROFILE");
  std::filesystem::current_path(folder);
  platform::ScopedWindowSystem system;
  Market(100000);
  CreateScripDetailsWindow(0, kLargeFontDetailsName);
  // Uses an index where the reply benchmark uses a code: 500 is the scrip that the marking loop
  // below tests for.
  RequestMarketPicture(500, 0);
  // A reference, not a copy: the loop must see what the repaint hook and the tick write into this
  // entry, and its own marks must reach the tick.
  FrameState::RepaintEntry& entry = Frame().repaintTable[FrameState::kScripDetailsRepaintEntry];
  std::chrono::nanoseconds changed{0}, idle{0};
  for (auto _ : state) {
    // A second's ring-1 records: every one of the shown scrip marks the entry.
    for (int r = 0; r < 20000; ++r)
      if (entry.open == 1 && entry.scripIndex == (r % 2 == 0 ? 500 : r)) entry.changed = '1';
    // The clock starts after the marking, so the marks' own cost is left out. With the entry open
    // on scrip 500, the 10,000 even values of r pass the test, yet they all set the same
    // character, which leaves one change for the tick to find.
    const auto start = std::chrono::steady_clock::now();
    RepaintChangedMarketData();
    const auto middle = std::chrono::steady_clock::now();
    // Serves as the idle tick only because it directly follows the first; anything that marked the
    // entry in between would make it a second refresh.
    RepaintChangedMarketData();  // nothing changed since
    const auto end = std::chrono::steady_clock::now();
    changed += middle - start;
    idle += end - middle;
  }
  state.counters["tick_ns"] = double(changed.count()) / double(state.iterations());
  state.counters["ratio"] = double(changed.count()) / double(std::max<int64_t>(idle.count(), 1));
  DestroyDetails();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TickChangedAgainstIdle);

void BM_AdvancedWindowsFill(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("details_bench" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "PROFILE");
  std::filesystem::current_path(folder);
  platform::ScopedWindowSystem system;
  const auto scrips = static_cast<size_t>(state.range(0));
  Market(scrips);
  CreateScripDetailsWindow(0, kLargeFontDetailsName);
  const platform::Hwnd w = DetailsWindows().windows[static_cast<size_t>(DetailsWindowKind::kSmallFont)];
  // Every pass fills the same window, so from the second pass on the boxes already hold the list
  // from the pass before.
  for (auto _ : state) FillDetailsScripBoxes(w);
  // The rate is scrips filled per second, and inverting it gives seconds per scrip: 10 passes over
  // 10,000 scrips in 0.05 s make 0.0000005 s, displayed as 500n.
  state.counters["ns_per_scrip"] = benchmark::Counter(double(state.iterations()) * double(scrips),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  DestroyDetails();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AdvancedWindowsFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A workstation as the broadcast handlers see it: the three rings, their
// headers and semaphores in shared memory of the test's own namespace, read
// by the real intake with the real handlers; a small scrip master with its
// shared touchline and scrip-detail tables; a main window for the caption;
// the broadcast log in a folder of the test's own, on a clock the test sets.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/broadcast_intake.h"
#include "ipc/broadcast_rings.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/derivatives/open_interest_rows.h"
#include "workstation/market/broadcast/broadcast_handlers.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/ui_state.h"

namespace broadcast_test {

namespace fs = std::filesystem;

inline constexpr int32_t kFirstCode = 500100;  // scrip i has code kFirstCode + i
inline constexpr int kScrips = 8;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class BroadcastFixture : public ::testing::Test {
 public:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    folder_ = fs::temp_directory_path() / ("kdp-broadcast-" + testsupport::UniqueNamespace());
    fs::create_directories(folder_ / "Sub Systems");
    boxLog_ = folder_ / "boxes.txt";
    setenv("KDP_MSGBOX_LOG", boxLog_.c_str(), 1);
    platform::ResetMessageBoxScript();
    ResetBroadcastIntake();
    ResetBroadcast();
    ResetScripMaster();
    ResetMarketDataTables();
    ResetFrame();
    ResetSession();
    ResetHostLink();
    ResetWorkstationUi();
    ResetAuctionTables();
    ResetOpenInterestRows();

    platform::WndClass wc;
    wc.lpfnWndProc = platform::DefWindowProc;
    wc.lpszClassName = "BroadcastTestMain";
    platform::RegisterClass(wc);
    main_ = platform::CreateWindowEx(0, "BroadcastTestMain", "NARV", platform::WS_OVERLAPPEDWINDOW, 0, 0, 640, 455, 0,
                                     0, 0, nullptr);
    Frame().mainWindow = main_;
    Frame().installFolder = folder_;

    // Rings, headers, semaphores and the slot-read block, attached to the intake.
    memory_.reserve(8);
    BroadcastIntakeState& intake = BroadcastIntake();
    for (int r = 0; r < ipc::kRingCount; ++r) {
      rings_[r] = reinterpret_cast<ipc::NetProcRing*>(Map(ipc::kNetProcDataMappingNames[r], sizeof(ipc::NetProcRing)));
      headers_[r] = reinterpret_cast<ipc::BroadcastRingHeader*>(
          Map(ipc::kNetProcHeaderMappingNames[r], sizeof(ipc::BroadcastRingHeader)));
      data_[r] = platform::Semaphore::CreateUnnamed(1, 1);
      guard_[r] = platform::Semaphore::CreateUnnamed(1, 1);
      intake.rings[r] = rings_[r];
      intake.headers[r] = headers_[r];
      intake.ringSemaphores[r] = &data_[r];
      intake.headerSemaphores[r] = &guard_[r];
    }
    intake.slotRead =
        reinterpret_cast<ipc::KdpSlotReadBlock*>(Map(ipc::kSlotReadMappingName, sizeof(ipc::KdpSlotReadBlock)));
    InstallBroadcastHandlers(intake);

    // The scrip master, its code map and the market tables.
    ScripMasterState& master = ScripMaster();
    master.scripMaster.resize(kScrips);
    for (int i = 0; i < kScrips; ++i) {
      ScripMasterRecord& s = master.scripMaster[static_cast<size_t>(i)];
      std::memset(&s, 0, sizeof s);
      s.ScripCode = kFirstCode + i;
      s.MasterIndex = i;
      s.MarketLot = 1;
      s.LotMultiplier = 1;
      s.Segment = 'E';
      std::snprintf(s.ScripId, sizeof s.ScripId, "SCRIP%d", i);
      master.scripCodeMap.push_back({s.ScripCode, i});
    }
    ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), kScrips), 1);
    ASSERT_EQ(CreateScripDetailMap(MarketDataTables(), kScrips), 1);
    Frame().loading.detailBroadcastFlags.assign(kScrips, 0);

    // The session's day and the broadcast log, on the test's clock.
    Session().day = 15;
    Session().month = 3;
    Session().year = 124;  // 2024
    Session().settlement.settlementNumber = 52;
    HostLink().memberId = 1001;
    HostLink().traderId = 101;
    SetUpState();
  }

  // A fresh broadcast state on the test's clock with its first log open.
  void SetUpState() {
    BroadcastState& state = Broadcast();
    InitBroadcastTypeTable(state);
    state.installFolder = folder_;
    state.tradingDay = 15;
    state.tradingMonth = 3;
    state.tradingYear = 2024;
    state.localClock = [this] { return now_; };
    state.loggingOn = true;
    OpenFirstBroadcastLog(state);
  }

  void TearDown() override {
    // Leave the thread's queue empty: the posted index blocks, a deferred box's timer.
    platform::Message m;
    while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
    }
    ResetBroadcast();
    ResetBroadcastIntake();
    ResetMarketDataTables();
    ResetScripMaster();
    ResetOpenInterestRows();
    ResetAuctionTables();
    ResetFrame();
    ResetSession();
    ResetHostLink();
    ResetWorkstationUi();
    memory_.clear();
    unsetenv("KDP_MSGBOX_LOG");
    platform::ResetMessageBoxScript();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  uint8_t* Map(std::string_view name, size_t size) {
    memory_.push_back(platform::SharedMemory::Create(name, size));
    return memory_.back().Map();
  }

  // Kolvin's side: `record` into the next slot of ring `ring` (1..3) and its notice.
  template <class Record>
  void Deliver(int ring, const Record& record) {
    DeliverBytes(ring, reinterpret_cast<const uint8_t*>(&record), sizeof record);
  }
  void DeliverBytes(int ring, const uint8_t* bytes, size_t size) {
    const int r = ring - 1;
    const uint32_t at = r < 2 ? headers_[r]->nextWrite : written3_;
    ipc::BroadcastSlot& slot = rings_[r]->slots[at];
    std::memset(slot.record, 0, sizeof slot.record);
    std::memcpy(slot.record, bytes, std::min(size, sizeof slot.record));
    slot.full = 1;
    const uint32_t next = (at + 1) % ipc::kRingSlots;
    if (r < 2) {
      headers_[r]->nextWrite = next;
      ProcessBroadcastRing(BroadcastIntake(), static_cast<platform::WParam>(ring), static_cast<platform::LParam>(at));
    } else {
      written3_ = next;
      ProcessBroadcastRing(BroadcastIntake(), 3, ipc::PackRing3Batch(at, next));
    }
    ASSERT_EQ(uint32_t(slot.full), 0u) << "the intake left the record in its slot";
  }

  // The lines after its header of the current log, or of log `sequence`.
  std::vector<std::string> LogLines() { return LogLinesOf(Broadcast().logSequence); }
  std::vector<std::string> LogLinesOf(int sequence) {
    if (Broadcast().log) std::fflush(Broadcast().log);
    std::vector<std::string> lines = Lines(ReadFile(BroadcastLogPath(Broadcast(), sequence)));
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  int32_t Count(int row) const { return Broadcast().types[static_cast<size_t>(row)].count; }
  std::string Boxes() const { return ReadFile(boxLog_); }
  TouchlineRecord& Touchline(int i) { return MarketDataTables().Touchline()[static_cast<size_t>(i)]; }
  ScripMasterRecord& Scrip(int i) { return ScripMaster().scripMaster[static_cast<size_t>(i)]; }

  platform::ScopedWindowSystem windows_;
  fs::path folder_, boxLog_;
  platform::Hwnd main_ = 0;
  BroadcastTime now_{10, 15, 0, 0};
  std::vector<platform::SharedMemory> memory_;
  std::array<ipc::NetProcRing*, 3> rings_{};
  std::array<ipc::BroadcastRingHeader*, 3> headers_{};
  std::array<platform::Semaphore, 3> data_;
  std::array<platform::Semaphore, 3> guard_;
  uint32_t written3_ = 0;
};

}  // namespace broadcast_test

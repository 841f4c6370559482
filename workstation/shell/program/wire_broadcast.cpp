#include "workstation/shell/program/wire_broadcast.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ipc/shared_objects.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/inspect.h"
#include "ipc/broadcast_intake.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/timer.h"
#include "workstation/market/broadcast/broadcast_handlers.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

template <class View>
View* MappedView(HostLinkState& link, std::string_view name, size_t size) {
  auto it = link.mappings.find(name);
  if (it == link.mappings.end() || !it->second.Data() || it->second.Size() < size) return nullptr;
  return reinterpret_cast<View*>(it->second.Data());
}

platform::Semaphore* OpenOrNull(platform::Semaphore& semaphore) { return semaphore.IsOpen() ? &semaphore : nullptr; }

// The shared objects exist from the main window's creation on; the first
// notice of a ring (the market-data flag is set only once the session is
// ready) finds them.
void AttachOnNotice(BroadcastIntakeState& intake) {
  static bool told = false;
  if (!AttachBroadcastRings(intake, HostLink()) && !told) {
    told = true;
    platform::Diagnostic("kdp: a broadcast ring's shared objects are missing; its notices are not read");
  }
}

// What the log-on reply gives the broadcast handling: the trading date, the
// installation and the host's time.
void TakeLogonDay(BroadcastState& state) {
  const SessionState& s = Session();
  state.installFolder = Frame().installFolder;
  state.tradingDay = s.day;
  state.tradingMonth = s.month;
  state.tradingYear = 1900 + s.year;
}

// The first broadcast log of the day (BROADCASTLOG 'Y' in the user file).
void OpenLogonBroadcastLogs() {
  BroadcastState& state = Broadcast();
  TakeLogonDay(state);
  char value[8] = {};
  ReadIniValue("RSC", "BROADCASTLOG", "N", value, sizeof value, Frame().userFilePath.string().c_str());
  state.loggingOn = value[0] == 'Y';
  OpenFirstBroadcastLog(state);
}

// The log-on reply's index: its short name and value into the index block,
// posted to the main window as 1146.
void SetIndexBlock(std::string_view shortName, int32_t value) {
  BroadcastState& state = Broadcast();
  std::fill(state.indexBlock.begin(), state.indexBlock.end(), 0);
  std::memcpy(state.indexBlock.data(), shortName.data(), std::min<size_t>(shortName.size(), 8));
  std::memcpy(state.indexBlock.data() + 8, &value, sizeof value);
  state.latestIndexValue = value;
  const auto block = reinterpret_cast<intptr_t>(state.indexBlock.data());
  if (Frame().mainWindow)
    platform::PostMessage(Frame().mainWindow, ipc::kMainIndexBlock, static_cast<platform::WParam>(block), block);
}

// A notice the receiver could not deliver (the channel refused it while the
// workstation was busy) would leave its record in rings 1 and 2 until the
// next notice, and after the last one for good: once a second the intake
// looks at both rings again (it reads only full slots, so this costs a look
// at the positions when nothing waits).
void SweepRings(platform::Hwnd, uint32_t, uintptr_t, uint32_t) {
  if (!Frame().marketData) return;
  BroadcastIntakeState& intake = BroadcastIntake();
  if (intake.rings[0]) ProcessBroadcastRing(intake, 1, 0);
  if (intake.rings[1]) ProcessBroadcastRing(intake, 2, 0);
}

void StartRingSweep() {
  static bool started = false;
  if (started) return;
  started = platform::SetTimer(0, 0, 1000, SweepRings) != 0;
}

void LogTally() {
  platform::Diagnostic("kdp: broadcast records taken: %s", BroadcastTallyText(BroadcastIntake()).c_str());
}

}  // namespace

bool AttachBroadcastRings(BroadcastIntakeState& intake, HostLinkState& link) {
  bool all = true;
  for (size_t i = 0; i < ipc::kRingCount; ++i) {
    ipc::NetProcRing* ring = MappedView<ipc::NetProcRing>(link, ipc::kNetProcDataMappingNames[i], sizeof(ipc::NetProcRing));
    ipc::BroadcastRingHeader* header = link.ringHeaders[i];
    platform::Semaphore* data = OpenOrNull(link.netprocdata_semaphore[i]);
    platform::Semaphore* guard = OpenOrNull(link.netprochdr_semaphore[i]);
    // Ring 3 takes its positions from the notice: no header is read.
    const bool complete = ring && data && (i == 2 || (header && guard));
    if (!complete) {
      all = false;
      continue;
    }
    intake.headers[i] = header;
    intake.ringSemaphores[i] = data;
    intake.headerSemaphores[i] = guard;
    intake.rings[i] = ring;  // last: a ring is read only once all its objects are set
  }
  intake.slotRead = MappedView<ipc::KdpSlotReadBlock>(link, ipc::kSlotReadMappingName, sizeof(ipc::KdpSlotReadBlock));
  return all;
}

std::string BroadcastTallyText(const BroadcastIntakeState& intake) {
  std::string text;
  for (size_t i = 0; i < intake.tally.records.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += "ring" + std::to_string(i + 1) + "=" + std::to_string(intake.tally.records[i].load(std::memory_order_relaxed));
  }
  return text;
}

void WireBroadcast() {
  BroadcastIntakeState& intake = BroadcastIntake();
  intake.attach = AttachOnNotice;
  InstallBroadcastHandlers(intake);
  SessionHooks& hooks = Session().hooks;
  hooks.computeHostTimeOffset = [] {
    BroadcastState& state = Broadcast();
    TakeLogonDay(state);
    const SessionState& s = Session();
    ComputeLogonTimeOffset(state, s.hour, s.minute, s.second, LocalBroadcastTime(state));
  };
  hooks.initBroadcastTypeTable = [] {
    InitBroadcastTypeTable(Broadcast());
    OpenLogonBroadcastLogs();
    StartRingSweep();
  };
  hooks.setIndexBlock = SetIndexBlock;
  // The index download's end compares the host's count with the trend's points.
  hooks.indexRecordCount = IndexTrendPointCount;
  // The dump says how many records each ring gave; read off the main thread,
  // so only the atomic counts.
  platform::AddInspectSection("broadcast", [] {
    const BroadcastIntakeState& state = BroadcastIntake();
    std::vector<std::string> items;
    for (size_t i = 0; i < state.tally.records.size(); ++i)
      items.push_back("ring" + std::to_string(i + 1) + "=" +
                      std::to_string(state.tally.records[i].load(std::memory_order_relaxed)));
    return items;
  });
  // Registered after the intake exists, so it runs before the intake goes.
  std::atexit(LogTally);
}

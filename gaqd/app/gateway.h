// The gateway's state: what the system keeps in plain globals (the slot
// table, the host-link switches, the loaded definitions and masters, the
// logs, the event list and the dashboard rows), gathered in one object so a
// test can make a fresh one. Everything runs on one thread: socket notices,
// the timers and the dashboard's commands are serialised by its message loop.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/named_hook.h"
#include "gaqd/app/broadcast_dumps.h"
#include "gaqd/app/broadcast_relay.h"
#include "gaqd/app/dashboard_model.h"
#include "gaqd/app/event_list.h"
#include "gaqd/app/gateway_logs.h"
#include "gaqd/app/gateway_settings.h"
#include "gaqd/messages/contract_masters.h"
#include "gaqd/messages/definitions.h"
#include "gaqd/slots/host_links.h"
#include "gaqd/slots/trader_slot.h"
#include "platform/kernel/message.h"

inline constexpr int kSlotCount = 255;
inline constexpr int kNoSlot = 255;
inline constexpr int16_t kGatewayModeLocal = 7;
// The message socket notices arrive as (wParam the socket, lParam event | error << 16).
inline constexpr uint32_t kGaqdSocketMessage = 0x8000 + 0x61;

class Gateway {
 public:
  struct Options {
    GatewayLogs::Options logs;
  };
  Gateway();
  explicit Gateway(Options options);
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  // ---- Process-wide state ----
  int16_t GatewayMode = kGatewayModeLocal;
  int32_t CHKZUBFLAG = 1;
  int32_t CHKQELFLAG = 1;
  int32_t CHKQELDERFLAG = 1;
  int32_t CHKQELCURFLAG = 1;
  bool broadcastOnly = false;
  bool dumpFiles = false;
  int32_t currentChannel = 0;  // the channel word of the frame in hand
  char directionMark = 0;      // the converter's: 'P' while a workstation message is converted
  int currentSlotIndex = 1;
  int connectedCount = 0;
  bool workstationConnected = false;
  bool firstConnectionLogged = false;
  bool acceptDeferred = false;  // a connection waits in the listener's backlog for a free slot
  // Counted by the relay's threads when they run (never in mode 7).
  std::atomic<int32_t> narvBroadcastCount{0};
  std::atomic<int32_t> narvPlusBroadcastCount{0};
  int32_t broadcastMissingCount = 0;
  std::string modeText = "Interactive";
  std::string startState = "0";  // the start-up state ApplyGatewayState was given
  BroadcastDumps dumps;          // the relay's dump files (40004)

  std::array<TraderSlot, kSlotCount> slots;
  DefinitionSet definitions;
  ContractMasters contracts;
  GatewaySiteSettings settings;
  HostIdentity identity;
  ContractLoadTimes contractTimes;
  GatewayLogs logs;
  EventStore events;
  std::array<DashboardRow, kDashboardRows> rows;
  Sock listener;
  uint16_t listenerPort = 0;
  std::unique_ptr<HostLinks> hosts;
  // Made when "BroadCast Only" starts it (never in mode 7); last, so its
  // threads are joined before what they read goes.
  std::unique_ptr<BroadcastRelay> relay;

  // Per-day guards (the exchange day each step last ran on, -1 before its
  // first) and the heartbeat counter of the one-second tick.
  int64_t rollDay = -1;
  int64_t reopenDay = -1;
  int64_t lastRollTime = 0;  // seconds of the exchange clock; 0 until the first roll
  int32_t heartbeatTicks = 0;
  std::string dateText;

  // ---- Hooks the program installs ----
  platform::Hwnd socketWindow = 0;  // 0: notices are thread messages
  uint32_t socketMessage = kGaqdSocketMessage;
  NamedHook<void()> dashboardChanged{"Gateway::dashboardChanged"};            // rows or events changed
  NamedHook<uintptr_t()> startLabelTimer{"Gateway::startLabelTimer"};        // returns the timer id
  NamedHook<void(const std::string& caption, const std::string& text)> showBox{"Gateway::showBox"};
  // The pause after a workstation drop (100 ms), so the older host's notice
  // goes out first: runs `then` once the pause is over, the window thread
  // going on with its work meanwhile. Unset: `then` runs at once.
  NamedHook<void(std::function<void()> then)> dropPause{"Gateway::dropPause"};
  // Workstation links whose drop waits for the end of its pause: their
  // notices are not taken, and a second close of one changes nothing.
  std::vector<const Sock*> droppingLinks;

  // ---- Operations ----
  void AddEvent(int32_t traderId, int type, const std::string& description);
  // "Time: %s on %d/%d/%d" parts: the long time text and the date.
  std::string TimeOnDate(int32_t sequence = 0) const;

  // Opens the workstation listener and writes its port into the site file.
  bool StartListener();
  void OnAccept();
  void OnClose(Sock& link, int error);
  // The part of OnClose after the pause of a workstation drop. `paused`: the
  // pause came between, and `droppedSocket` is the socket the drop was about.
  void FinishClose(Sock& link, TraderSlot& slot, int error, int32_t trader, std::string eventText, bool paused,
                   platform::Socket droppedSocket);
  // One socket notice: finds the link and dispatches by event and kind.
  void OnSocketNotice(platform::Socket socket, uint16_t event, uint16_t error);
  Sock* FindLink(platform::Socket socket);

  // The dashboard's one-second tick, at the exchange clock's `now`.
  void OnDashboardTick(const ExchangeDateTime& now);
  // Refreshes the rows from the slots (one per slot in use, sorted by trader id).
  void RefreshRows();
  void ClearRows();
  int HighestSlotInUse() const;

  // Start-up state from GAQ_STATE (this mode always uses "0").
  void ApplyGatewayState(const std::string& state);

  // Exit: every slot in use is logged and closed, then the logs.
  void ExitInstance();

  void ShowBox(const std::string& caption, const std::string& text);
};

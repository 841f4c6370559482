// STATSTIC ("Queue Status"): the read and write positions of the queues the
// host's unsolicited messages travel through (USHMQ, TUQ, OUQ, PUQ), shown
// 20 times a second. Made only when the workstation was started with a '*'
// in its argument; 1165 (a mouse release over the main window) shows or
// hides it.
#pragma once

#include <array>
#include <cstdint>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

// The eight fields, in the window's order.
inline constexpr std::array<int, 8> kQueueStatusFields = {9402, 9403, 9404, 9405, 9406, 9407, 9408, 9409};
inline constexpr uintptr_t kQueueStatusTimer = 1;
inline constexpr uint32_t kQueueStatusPeriodMs = 50;

// One snapshot of the positions. Other threads (and Zelm) write them: the
// reader takes each word once, relaxed, for display only.
struct QueuePositions {
  uint32_t zelmWrite = 0;          // USHMQ, written by Zelm
  uint32_t collectorRead = 0;      // USHMQ
  uint32_t collectorToOther = 0;   // OUQ write
  uint32_t collectorToTrades = 0;  // TUQ write
  uint32_t tradeRead = 0;          // TUQ read by the trade thread
  uint32_t tradeToPaint = 0;       // PUQ write
  uint32_t otherRead = 0;          // OUQ read by the other-message dispatcher
  uint32_t paintRead = 0;          // PUQ read by the trades window
  // The administrator's trade view: its records and the trades queued for it.
  uint32_t adminViewRecords = 0;
  uint32_t adminQueued = 0;
  bool administrator = false;      // the administrator's trade view is active
};

// The eight values the window shows: fields 5, 6 and 8 follow the administrator state.
std::array<int32_t, 8> QueueStatusValues(const QueuePositions& p);

struct QueueStatusHooks {
  NamedHook<QueuePositions()> positions{"QueueStatusHooks::positions"};
};
QueueStatusHooks& QueueStatus();

extern const platform::DialogTemplate STATSTIC;

platform::Hwnd CreateQueueStatusWindow(platform::Hwnd mainWindow);
intptr_t QueueStatusDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);
platform::Hwnd QueueStatusWindow();

// What the workstation's shared window helpers keep for the run, in one
// struct: the clock box and its time, the toolbar, the window-position file,
// the please-wait boxes, the lock and its password check, the repaint table
// and the list-open state of the scrip combo boxes.
//
// The workstation reaches its one instance through WorkstationUi(); a test
// starts from a fresh one with ResetWorkstationUi(). The main window and the
// session (user category, member and trader id) are the host link's
// (HostLink()): these helpers read them there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/window/window_class.h"

// One row of the repaint table: the scrip a window shows, whether that window
// is open, and the mark the broadcast intake sets when the scrip changed.
struct RepaintEntry {
  int32_t scripIndex = 0;
  int32_t windowOpen = 0;
  char changed = '0';
};
inline constexpr int kRepaintTableSize = 44;

// The clock's own time: hours, minutes and seconds.
struct ClockTime {
  uint8_t hours = 0;
  uint8_t minutes = 0;
  uint8_t seconds = 0;
  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// The last exchange time the broadcast intake received (painted on 1985).
struct ExchangeTime {
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
};

// A salted hash of the log-on password: the only form the workstation keeps.
struct PasswordHash {
  std::array<uint8_t, 16> salt{};
  std::array<uint8_t, 32> digest{};
  bool set = false;
};

// What the auction download step needs of the auction windows, which belong
// to another subsystem. Empty hooks: the scrip master is not loaded, no wait
// window is made, and the query counts as not sent (-1).
struct AuctionDownloadHooks {
  NamedHook<bool()> scripMasterLoaded{"AuctionDownloadHooks::scripMasterLoaded"};
  NamedHook<platform::Hwnd()> createDownloadWindow{"AuctionDownloadHooks::createDownloadWindow"};  // `AUCDWN` anew
  // -1 when the auction scrip master query could not be sent.
  NamedHook<int()> sendScripMasterQuery{"AuctionDownloadHooks::sendScripMasterQuery"};
};

struct WorkstationUiState {
  // Clock box.
  platform::Hwnd clockBox = 0;
  uintptr_t clockBrush = 0;
  ClockTime clock;
  ExchangeTime lastExchangeTime;
  bool clockShowsExchangeTime = false;  // what the box paints: set by 1985, cleared by 1210 and 1211

  // Toolbar, and what the windows below it place themselves by.
  platform::Hwnd toolbar = 0;
  int screenWidth = 0;
  int toolbarHeight = 70;

  // The window-position file; empty: positions are neither restored nor saved.
  std::string wndPosPath;
  // What "AdvScripDetails" remembers of its size when it is restored.
  int advScripDetailsWidth = 0;
  int advScripDetailsHeight = 0;

  // The list-open state shared by every scrip combo box.
  bool listOpen = false;
  int listOpenSelection = -1;
  // The one slot of the edit filter: every filtered edit is of the one edit class.
  platform::WndProc previousEditProc = nullptr;

  // Please-wait boxes (one at a time) and the risk monitor start.
  platform::Hwnd pleaseWait = 0;
  platform::Hwnd progressBar = 0;
  int riskMonitorStarting = 0;
  // The touchline was disabled for the auction view (the auction windows set it).
  bool touchlineDisabledForAuction = false;
  platform::Hwnd auctionDownloadWindow = 0;  // `AUCDWN` while it exists
  AuctionDownloadHooks auction;

  // Workstation lock.
  platform::Hwnd curtain = 0;
  platform::Hwnd lockBox = 0;
  platform::Hwnd unlockBox = 0;
  PasswordHash heldPassword;
  // Wrong entries since the last unlock, and when the next try may be made.
  int failedUnlockAttempts = 0;
  platform::TimePoint nextUnlockTry{};

  // The shared file filter of the file dialogs (pairs ended by NUL).
  std::string fileFilter;

  // Message of the day: the last text read.
  std::string messageOfTheDay;

  std::array<RepaintEntry, kRepaintTableSize> repaintTable{};

  // Windows of other subsystems the toolbar looks at, by name; the default
  // asks the host link's receiver table (ReceiverWindow).
  NamedHook<platform::Hwnd(std::string_view name)> findWindow{"WorkstationUiState::findWindow"};
};

WorkstationUiState& WorkstationUi();
void ResetWorkstationUi();

// The batch order window's state (one window per run) and the few things every
// batch routine reads of the window: its reply line, its market protection
// field, its boxes and beeps. While the window does not exist the texts live
// in the state, so the file checks and the fast entry run without it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/market/market_boxes.h"

// Controls other routines rely on.
inline constexpr int kBatchReplyLine = 388;
inline constexpr int kBatchOrderList = 2967;
inline constexpr int kBatchFastEntry = 64;
inline constexpr int kBatchHintLabel = 9294;
inline constexpr int kBatchProtectionField = 2529;
inline constexpr int kBatchMarketOrderBox = 2528;
inline constexpr int kBatchFastRetention = 434;
inline constexpr int kBatchRetainBox = 316;
inline constexpr int kBatchFastClientType = 215;
inline constexpr int kBatchFormSide = 426;
inline constexpr int kBatchFormTotalQty = 428;
inline constexpr int kBatchFormRevealedQty = 1598;
inline constexpr int kBatchFormScrip = 430;
inline constexpr int kBatchFormRate = 427;
inline constexpr int kBatchFormClientId = 247;
inline constexpr int kBatchFormType = 299;
inline constexpr int kBatchFormRetention = 435;
inline constexpr int kBatchFormClientType = 216;

// Window messages of the batch order window.
inline constexpr uint32_t kBatchProgressMessage = 1150;      // AM_BATCH_PROGRESS
inline constexpr uint32_t kLimitsChangedMessage = 1151;      // AM_LIMITS_CHANGED
inline constexpr uint32_t kShowWindowMessage = 1165;         // AM_SHOW_WINDOW
inline constexpr uint32_t kLoadErrorsClosedMessage = 1205;   // AM_LOAD_ERRORS_CLOSED
inline constexpr uintptr_t kAutoSubmitTimer = 8062;

struct BatchOrderWindowHooks {
  MessageBoxFunction box = ShowPlatformMessageBox;
  // The main window's submission time log, opened when it is not yet; false without it.
  NamedHook<bool()> timeLogOpen{"BatchOrderWindowHooks::timeLogOpen"};
  // Writes one line to that log (nothing while it is not open).
  NamedHook<void(std::string_view line)> timeLogLine{"BatchOrderWindowHooks::timeLogLine"};
  NamedHook<void(int button, bool checked)> toolbarCheck{"BatchOrderWindowHooks::toolbarCheck"};
  NamedHook<void(std::string_view name, platform::Hwnd window)> restorePosition{"BatchOrderWindowHooks::restorePosition"};
  NamedHook<void(std::string_view name, platform::Hwnd window)> savePosition{"BatchOrderWindowHooks::savePosition"};
  NamedHook<void(std::string_view file, int context)> showHelp{"BatchOrderWindowHooks::showHelp"};
  // The window is gone: the main window forgets its handle.
  NamedHook<void()> destroyed{"BatchOrderWindowHooks::destroyed"};
};

struct BatchOrderWindowState {
  BatchOrderWindowHooks hooks;
  platform::Hwnd mainWindow = 0;
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  platform::Hwnd popup = 0;
  platform::Hwnd loadErrors = 0;  // the load error window while it exists
  float marketProtection = 1.0f;  // percent, in effect
  std::string rememberedClientType;
  int lastClientTypeRow = 0;
  // Control texts, check boxes and drop list rows while the window does not exist.
  std::map<int, std::string> detachedTexts;
  std::map<int, bool> detachedChecks;
  std::map<int, int> detachedRows;
};

BatchOrderWindowState& BatchOrderWindow();
void ResetBatchOrderWindow();

// A control of the window (its detached text without one).
std::string BatchControlText(int id);
void SetBatchControlText(int id, std::string_view text);
void SetBatchReply(std::string_view text);
bool BatchChecked(int id);
void SetBatchChecked(int id, bool checked);
// A drop list's selected row (-1 none) and its text.
int BatchComboRow(int id);
void SetBatchComboRow(int id, int row);
std::string BatchComboText(int id);
// `times` beeps: the asterisk sound, or the default sound.
void BatchBeep(int times, bool asterisk);

// What the batch routines read of the session.
bool BatchLoggedOnHost();
// Logged in to the segment of an instrument kind ('X', 'C'/'P'/'F', else equity).
bool BatchSegmentLoggedIn(char kind);
bool BatchOddLotMarketOff();
// Whether the single-order quantity or value warning limit is switched on.
bool BatchWarningLimitSwitchedOn();
// The default market protection of the order entry settings: value and text.
float BatchDefaultProtection();
std::string BatchDefaultProtectionText();

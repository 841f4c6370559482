// The WH-FI window (template CUMPOSWHTOFI, caption "WH-FI") and its detail
// window (WHTOFIDETAIL, "Detail WH to FI"): the day's trades with their WH or
// FI mark downloaded from the host (26001, pages 26001 and end 26002 as
// 1966, 1967 and 1968), one row per run of a scrip with its check column
// (1548), the detail of a row (1970) with a check per trade (1553), and the
// submission of every changed trade, one 26004 request (1969) at a time.
// The main window's 1221 / 1430 open and close it (1165); toolbar button
// 1430 tells its state (SetWhToFiButton).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "workstation/trades/whfi/whfi_store.h"

inline constexpr int kWhClose = 1545;
inline constexpr int kWhList = 1546;
inline constexpr int kWhChecks = 1548;
inline constexpr int kWhReply = 1549;
inline constexpr int kWhSubmit = 1550;
inline constexpr int kWhDetailList = 1552;
inline constexpr int kWhDetailChecks = 1553;
inline constexpr int kWhDetailReply = 1554;
inline constexpr int kWhDetailSubmit = 1555;
inline constexpr int kWhDetailClose = 1556;
inline constexpr int kWhTotalWhQty = 1557, kWhTotalWhValue = 1558, kWhTotalFiQty = 1559, kWhTotalFiValue = 1560;
inline constexpr int kWhToFiButton = 1430;
inline constexpr uint32_t kWhDownloadReply = 1966, kWhPage = 1967, kWhEnd = 1968, kWhSubmitReply = 1969;
inline constexpr uint32_t kWhShowDetail = 1970, kWhStartSubmit = 1971, kWhSubmitStep = 1965;

extern const platform::DialogTemplate WhToFiTemplate;
extern const platform::DialogTemplate WhToFiDetailTemplate;

struct WhFiWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd detail = 0;
  WhFiStore store;
  int32_t detailRow = -1;
  int32_t position = 0, end = 0;  // the submission's range (32-bit, however many trades)
  int32_t changed = 0, converted = 0;
  bool fromDetail = false;
  bool busy = false;              // button 1430 indeterminate: opening and closing wait
  // A selection change of a check column toggles unless a key moved it.
  bool checksKeyDown = false, detailChecksKeyDown = false;
  // Each window's average character width: its list columns are multiples of it.
  int charWidth = 7, detailCharWidth = 7;
  // The detail list's host message line, shown while the right button is down.
  platform::Hwnd messageLine = 0;
  // What the windows reach outside themselves; the program's own unless a test sets them.
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"WhFiWindowState::showBox"};
  NamedHook<void()> beep{"WhFiWindowState::beep"};
  NamedHook<int(const void* message, int length, platform::Hwnd owner)> send{"WhFiWindowState::send"};  // the slot, or -1
  NamedHook<void(int button, bool checked, bool enabled)> toolbar{"WhFiWindowState::toolbar"};
  NamedHook<uint16_t()> subTraderId{"WhFiWindowState::subTraderId"};
  NamedHook<std::optional<std::string>(int32_t scripCode)> findScripId{"WhFiWindowState::findScripId"};
  NamedHook<std::string(int32_t scripCode)> scripName{"WhFiWindowState::scripName"};
  NamedHook<void()> destroyed{"WhFiWindowState::destroyed"};  // the main window forgets the handle
};
WhFiWindowState& WhFiWindow();
void ResetWhFiWindow();

platform::Hwnd CreateWhToFiWindow(platform::Hwnd mainWindow);
// The detail window beside the WH-FI window (made by the WH-FI window's creation).
platform::Hwnd CreateWhToFiDetailWindow();
// The download request and one trade's conversion request, queued for the
// host with the WH-FI window as owner; false when no slot could be had.
bool SendWhTradeDownloadRequest();
bool SendWhFiSubmit(int32_t index);
// The lists, check columns and buttons of both windows.
void EnableWhToFiControls(bool enable);
intptr_t WhToFiDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t WhToFiDetailDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                             platform::LParam lParam);
// The text colours: the WH-FI rows blue; a detail row by its trade's display
// status (downloaded green, converted red, changed black).
platform::ColorRef WhRowTextColour();
platform::ColorRef WhTradeTextColour(uint16_t displayStatus);
// Enabled when `enable` is not 0, checked when `check` is not 1.
void SetWhToFiButton(int check, int enable);

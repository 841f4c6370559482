// The client-wise net position window (CPOSITION, "Net Position - Client
// Wise"): one list item per client-wise row (item data = the row), the three
// grand totals, the opening of a client's details (CP DETAILS), the profit and
// loss refresh, the CSV save and the '|' file of the rows.
//
// The '|' file is written at log-off (1128, after which the window clears
// its rows) and at destruction when rows exist, so an exit after a log-off
// does not replace the session's file with an empty one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/trades/positions/client/client_position_texts.h"

inline constexpr int kClientWiseList = 760;
inline constexpr int kRefreshProfitButton = 753;
inline constexpr int kGrandRealisedField = 756;
inline constexpr int kGrandUnrealisedField = 9206;
inline constexpr int kGrandNetField = 9288;
inline constexpr uint32_t kClientWiseCsvItem = 9602;
inline constexpr int kClientWiseToolbarButton = 1424;
inline constexpr std::string_view kClientWisePositionName = "CPosition";

extern const platform::DialogTemplate CPOSITION;

// What the window reaches outside itself; the program's defaults unless a test sets them.
struct ClientPositionWindowServices {
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"ClientPositionWindowServices::showBox"};
  NamedHook<std::string(platform::Hwnd owner, int fileKind)> chooseSaveFile{"ClientPositionWindowServices::chooseSaveFile"};  // empty: stop
  NamedHook<void(int command, bool check)> checkToolbarButton{"ClientPositionWindowServices::checkToolbarButton"};
  NamedHook<void(int command, bool enable)> enableToolbarButton{"ClientPositionWindowServices::enableToolbarButton"};
  NamedHook<PositionFileContext()> fileContext{"ClientPositionWindowServices::fileContext"};
  NamedHook<std::string()> netPositionFile{"ClientPositionWindowServices::netPositionFile"};  // the full path of "CP%02d%02d%02d.%03d", empty before a log-on
  NamedHook<int()> userType{"ClientPositionWindowServices::userType"};                 // the log-on reply's user type
  // An administrator's show: the administrator's trade views (CreateAdminTradesWindows).
  NamedHook<void(platform::WParam wParam)> createAdminTradesWindows{
      "ClientPositionWindowServices::createAdminTradesWindows"};
  NamedHook<platform::Hwnd()> mainWindow{"ClientPositionWindowServices::mainWindow"};
};

struct ClientPositionWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  platform::Hwnd details = 0;  // CPDETAILS, 0 none
  ClientPositionWindowServices services;
};
ClientPositionWindowState& ClientPositionWindow();
void ResetClientPositionWindow();

platform::Hwnd CreateClientPositionWindow(platform::Hwnd mainWindow);
intptr_t ClientPositionProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// 1167: the client-side rebuild under MutexToNetPosData and a fresh list.
void RebuildClientPositionList();
// 753 and every show: every client's profit and loss and the grand totals.
void RefreshClientProfitLoss();
// The grand totals into 756, 9206 and 9288.
void ShowGrandTotals();
void SaveClientPositionCsv();
// The '|' file; false when nothing was written.
bool SaveClientPositionFile();
// The list's items for the client-wise rows (all rows, or the non-empty ones), sorted.
void FillClientPositionList(bool skipEmptyRows);
// Esc: the focus goes to the next visible window below this one, then the window gets WM_CLOSE.
void EscapeToNextWindow(platform::Hwnd dialog);

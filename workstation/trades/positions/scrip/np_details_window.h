// The net position details window (NPDETAILS, "NP DETAILS"): one scrip's
// position by client (by client and client type on a trader's log-on) with
// twelve columns and coloured P/L cells, fed by trade processing (1208) and
// the main window's refresh tick (25038), "Square &Off" for one row, and the
// "SCRIPCLIENTWISE" '|' (1212) and CSV (9601) saves. The scrip-wise window
// creates it for the row the user opens; closing only hides it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/trades/positions/scrip/position_cells.h"

inline constexpr int kNpDetailsList = 621;
inline constexpr int kNpDetailsStatusLine = 9120;
inline constexpr int kNpDetailsSquareOffButton = 9118;
inline constexpr uint32_t kNpDetailsPipeSaveItem = 1212;
inline constexpr uint32_t kNpDetailsCsvItem = 9601;
inline constexpr std::string_view kNpDetailsName = "NPDETAILS";
inline constexpr int kNpDetailsPipeSaveKind = 10;
inline constexpr int kPositionCsvSaveKind = 30;
inline constexpr int kUserFolderMode = 2;

extern const platform::DialogTemplate NPDETAILS;

struct NpDetailsWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"NpDetailsWindowState::showBox"};
  NamedHook<std::string(platform::Hwnd owner, int kind)> chooseSaveFile{"NpDetailsWindowState::chooseSaveFile"};  // empty: cancelled
  // The window exists (or is gone, 0): the frame and trade processing find it by name.
  NamedHook<void(platform::Hwnd)> announce{"NpDetailsWindowState::announce"};
  // Square-off and the header of the '|' save need the log-on.
  NamedHook<bool()> mayTrade{"NpDetailsWindowState::mayTrade"};                  // user type 0 and not an administrator
  NamedHook<ScripClientwiseHeader()> logonHeader{"NpDetailsWindowState::logonHeader"};  // member, trader, trading day, exchange time
};
NpDetailsWindowState& NpDetailsWindow();
void ResetNpDetailsWindow();

// Creates the dialog (its initialisation builds the stores under MutexToNetPosData).
platform::Hwnd CreateNpDetailsWindow(platform::Hwnd owner);
// "Net Position Details - <name>", the rows listed and sorted, shown on top.
void SetNpDetailsTitle(platform::Hwnd details);
intptr_t NpDetailsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
void SquareOffNpDetailsRow(platform::Hwnd dialog);
// After the client id or type of trade `tradeIndex` changed: when the window shows its scrip (and it is
// not an odd-lot trade), the stores are built again and the list refilled.
void RefreshNpDetailsAfterTradeChange(int32_t tradeIndex);
void SaveScripClientwisePositions(platform::Hwnd dialog);
void SaveNpDetailsCsv(platform::Hwnd dialog);
// The valuation of the details scrip's cells: plain for the DMA details.
CellScrip NpDetailsCellScrip();

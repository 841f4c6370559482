// The scrip-wise net position window (MPOSITION, "Net Position - Scrip
// Wise"): one row per NetPositionEntry row that trade processing changed
// (1204), the DMA row after an administrator log-on, the four running totals
// (zeroed at log-off, 1128), the details of a row on double click or Enter
// (NPDETAILS), and the CSV save (9600). Rows are found by their entry index,
// never by their text, so two scrips showing the same name keep their own rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kScripPositionList = 622;
inline constexpr int kGrossBuyField = 1044;
inline constexpr int kGrossSellField = 1045;
inline constexpr int kTotalNetField = 602;
inline constexpr int kTotalGrossField = 603;
inline constexpr uint32_t kScripPositionCsvItem = 9600;
inline constexpr int kScripPositionButton = 1423;
inline constexpr std::string_view kScripPositionName = "MPosition";

extern const platform::DialogTemplate MPOSITION;

struct ScripPositionTotals {
  double net = 0;
  double gross = 0;
  double buy = 0;
  double sell = 0;
};

struct ScripPositionWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  ScripPositionTotals totals;
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"ScripPositionWindowState::showBox"};
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"ScripPositionWindowState::chooseSaveFile"};  // empty: cancelled
  NamedHook<void(int command, bool check)> checkToolbarButton{"ScripPositionWindowState::checkToolbarButton"};
  NamedHook<void(int command, bool enable)> enableToolbarButton{"ScripPositionWindowState::enableToolbarButton"};
};
ScripPositionWindowState& ScripPositionWindow();
void ResetScripPositionWindow();

platform::Hwnd CreateScripPositionWindow(platform::Hwnd mainWindow);
intptr_t ScripPositionDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
// The label of an entry row: "DMA" for the DMA row after an administrator log-on, else the display name.
std::string ScripPositionLabel(int32_t row);
std::string ScripPositionCellText(int32_t row, int column);
void OpenNpDetails(platform::Hwnd dialog);
void SaveScripPositionsCsv(platform::Hwnd dialog);

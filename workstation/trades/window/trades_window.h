// The trades window `TradesInfo` (template TRADESINFO, caption "Saudas"):
// the trades list 2998 with the total count 535, a compact and an expanded
// layout (the trade information panel), shown and hidden by command 1165 and
// toolbar button 1418; it drains the paint queue (25036), takes the trade
// download pages (1166, 1167), the parked confirmations handed back (1131)
// and the trade query download (2058, 2059), re-sorts on 25040, clears the
// positions at log-off (1128) and takes new colours on 1978.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "workstation/trades/window/trades_list.h"

struct ProfileMasterState;

inline constexpr int kTradesList = 2998;
inline constexpr int kTradesCountLabel = 132;
inline constexpr int kTradesCount = 535;
inline constexpr int kTradesExpand = 2502;
inline constexpr int kTradesCollapse = 9357;
inline constexpr int kTradesStatusLine = 1751;
inline constexpr int kTradesOrderIdField = 1824;
inline constexpr int kTradesScripField = 1753;
inline constexpr int kTradesClientField = 1754;
inline constexpr int kTradesAssociatedCount = 8002;
inline constexpr int kTradesSelectedCount = 1822;
inline constexpr int kTradesSelectedLabel = 1823;
inline constexpr int kTradesNewClientField = 1750;
inline constexpr int kTradesClientTypeCombo = 400;
inline constexpr int kTradesToolbarButton = 1418;
inline constexpr uint32_t kTradesColoursChanged = 1978;
inline constexpr uint32_t kTradesDownloadPage = 1166;
inline constexpr uint32_t kTradesDownloadEnd = 1167;
inline constexpr uint32_t kTradesQueryPage = 2058;
inline constexpr uint32_t kTradesQueryEnd = 2059;
inline constexpr std::string_view kTradesPositionName = "TradesInfo";

extern const platform::DialogTemplate TradesInfo;

struct TradesWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  platform::Hwnd failurePopup = 0;
  platform::HBrush background = 0;
  bool sized = false;
  TradesListSort sort;
  const ProfileMasterState* profiles = nullptr;  // the colour table; defaults while none
  // What the window reaches outside itself; the program's own unless a test sets them.
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"TradesWindowState::showBox"};
  NamedHook<void(int command, bool check)> checkToolbarButton{"TradesWindowState::checkToolbarButton"};
  NamedHook<void(int command, bool enable)> enableToolbarButton{"TradesWindowState::enableToolbarButton"};
  NamedHook<void()> beep{"TradesWindowState::beep"};
};
TradesWindowState& TradesWindow();
void ResetTradesWindow();

// Creates the window hidden (owned by the main window), listing the trades already booked.
platform::Hwnd CreateTradesInfoWindow(platform::Hwnd mainWindow);
intptr_t TradesInfoDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// The list's rows: one at the top for a new trade; all trades again after a rebuild.
void InsertTradeRow(int32_t tradeIndex);
void RefillTradeRows();
// Repaints the row of a trade (a rectified client).
void RepaintTradeRow(int32_t tradeIndex);
// Sorts by the column that is set (25040); a header click on `column`.
void ResortTradesList();
void ClickTradesHeader(int column);
// The information panel from the focused row (a click; `click` false for a key release).
void ShowTradeSelectionDetails(bool click);
// The list's subclass: right click, mouse movement, horizontal scroll, key release.
void SubclassTradesList(platform::Hwnd list);
platform::LResult TradesListSubclassProc(platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);
// The window's two layouts.
void ExpandTradesWindow();
void CollapseTradesWindow();

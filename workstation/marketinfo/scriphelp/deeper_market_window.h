// The deeper market view NewDetails ("Deeper Market View"): the order book
// of one scrip beyond the best five, ten buy and ten sell rows of the host's
// deeper market reply (2275) with the total buy and sell quantities; price
// point rows shaded grey. RequestDeeperMarket asks for a scrip and shows the
// window; "&Refresh" asks again. Choosing a scrip in its lists shows it in
// the scrip help and keeps the old depth until Refresh.
//
// A request that could not be queued, or whose reply never comes, would
// leave "&Refresh" disabled for good: the status line says so and each
// request arms a wait (KDP_WAIT_DEEPER_MARKET_MS, 60 s) that ends it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/marketinfo/scriphelp/deeper_market_rows.h"
#include "workstation/marketinfo/scriphelp/scrip_help_search.h"
#include "workstation/marketinfo/scriphelp/scrip_list_choice.h"

inline constexpr int kDeeperScripList = 1341;
inline constexpr int kDeeperCodeList = 1342;
inline constexpr int kDeeperFiveLakhBox = 1343;
inline constexpr int kDeeperRefreshButton = 1344;
inline constexpr int kDeeperStatusText = 1345;
inline constexpr int kDeeperDepthList = 1346;
inline constexpr int kDeeperTotalLabel = 1347;
inline constexpr int kDeeperBuyLabel = 1348;
inline constexpr int kDeeperTotalBuyBox = 1349;
inline constexpr int kDeeperSellLabel = 1353;
inline constexpr int kDeeperTotalSellBox = 1354;
inline constexpr uintptr_t kDeeperScripTimer = 1351;
inline constexpr uintptr_t kDeeperCodeTimer = 1352;
inline constexpr uintptr_t kDeeperWaitTimer = 1355;
inline constexpr uint32_t kDeeperMarketReplyMessage = 2275;
inline constexpr uint32_t kDeeperPricePointShade = 0xE0E0E0;

struct DeeperMarketState {
  platform::Hwnd window = 0;
  int32_t current = 0;  // the scrip last chosen or asked for
  ScripListChoice choice;
  HelpTypeAhead typeAhead;  // the scrip id (prefix 0) and code (prefix 1) lists
  DeeperMarketRows rows;
  bool waiting = false;
  std::vector<std::pair<platform::Hwnd, platform::WndProc>> listProcs;
};

DeeperMarketState& DeeperMarket();
void ResetDeeperMarket();

extern const platform::DialogTemplate NewDetails;

platform::Hwnd CreateDeeperMarketWindow(platform::Hwnd mainWindow);
intptr_t DeeperMarketDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);
platform::LResult DeeperMarketComboTypeAheadProc(platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                                 platform::LParam lParam);

// Sends the 1110 query of scrip master index `index` and shows the window;
// an index outside the scrip master is refused (nothing is sent).
void RequestDeeperMarket(int32_t index);

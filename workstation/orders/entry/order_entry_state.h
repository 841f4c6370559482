// What the "Order Entry" window keeps for the run, in one struct reached
// through OrderEntryWindow(): its handle, the scrip pair the trader used last,
// the square-off marks the position windows set, the question flag of the
// submission, the brushes of the side colours, and the hooks through which
// the pieces of other subsystems (validation, the trade-to-trade and short
// client warnings, the limit checks, parked trades, the order files) plug in.
// A test starts from a fresh one with ResetOrderEntryWindow().
#pragma once

#include <cstdint>
#include <string>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/gdi.h"
#include "workstation/market/market_boxes.h"

// What the pre-trade limit checks are asked for one order (the arguments of
// CheckOrderLimits in their order; the zeros and -1 it also takes are fixed).
struct OrderLimitQuestion {
  int32_t scripIndex = -1;
  char action = 'A';      // 'A' add, 'U' modify, 'D' cancel
  char side = 'B';
  char orderType = 'L';
  int32_t orderIndex = -1;  // -1 for a new order
  int32_t totalQty = 0;
  int32_t revealedQty = 0;
  double limitRate = 0;   // rupees; 0 for a market order
  double marketRate = 0;  // rupees; 0 for a limit order
  platform::Hwnd owner = 0;
  int statusControl = 77;
  // A row of a batch submission: no questions, refusals posted to the owner
  // (AM_ORDER_REFUSED) and written into the row's reason.
  int16_t batchMode = 0;
  int32_t batchRow = -1;
};

// The submission's checks that other subsystems own. Each one that is not
// built yet lets the order go on (the caller asks Available(), which names it
// in the log once).
struct OrderEntryHooks {
  // Segment log-ins, scrip, quantities, protection, rate, type and retention,
  // then the limit checks; each refusal in control 77. 1 send, 0 stop.
  NamedHook<int(int32_t scripIndex, int origin)> validateOrderEntry{"OrderEntryHooks::validateOrderEntry"};
  // The 'Z' and 'T' group question (group text upper-cased in place). 1 go on.
  NamedHook<int(std::string& groupText, platform::Hwnd window)> checkTradeToTradeGroup{
      "OrderEntryHooks::checkTradeToTradeGroup"};
  // The short client list question by the order entry settings. 1 go on.
  NamedHook<int()> checkShortClient{"OrderEntryHooks::checkShortClient"};
  // The pre-trade limit checks; they stage the order's check and booking
  // records for the request builders. Non-zero go on. Run by the validation
  // once it exists; until then the submission asks them itself.
  NamedHook<int(const OrderLimitQuestion& question)> checkOrderLimits{"OrderEntryHooks::checkOrderLimits"};
  // Gives back what a booking slot holds (slot 6: the staging record).
  NamedHook<void(int32_t scripIndex, int32_t orderIndex, int bookingSlot)> releaseOrderLimits{
      "OrderEntryHooks::releaseOrderLimits"};
  // Timer 9531: stored trade confirmations whose orders now exist.
  NamedHook<void()> retryParkedTrades{"OrderEntryHooks::retryParkedTrades"};
  // WM_DESTROY: the day's order log and order export file, then the order log freed.
  NamedHook<void()> saveOrderFiles{"OrderEntryHooks::saveOrderFiles"};
  // The scrip selected in the option chain (-1 none) and in the market watch
  // while that window is visible (-1 none or hidden).
  NamedHook<int32_t()> optionChainScrip{"OrderEntryHooks::optionChainScrip"};
  NamedHook<int32_t()> marketWatchScrip{"OrderEntryHooks::marketWatchScrip"};
  // "&Derv Chain": the option chain of the scrip (message 2126 to that window).
  NamedHook<void(int32_t scripIndex, bool currency)> showOptionChain{"OrderEntryHooks::showOptionChain"};
  // "&Refresh": the market picture request of the scrip.
  NamedHook<void(int32_t scripIndex)> requestMarketPicture{"OrderEntryHooks::requestMarketPicture"};
  // The fast order entry: its window (0 none), its best rates and first field.
  NamedHook<platform::Hwnd()> fastOrderWindow{"OrderEntryHooks::fastOrderWindow"};
  NamedHook<void()> focusFastOrderEntry{"OrderEntryHooks::focusFastOrderEntry"};
};

// The texts the submission reads from the window, kept for NewOrderRecord
// and the validation.
struct OrderEntryReadTexts {
  std::string RateText;      // 177, 20 characters
  std::string QtyText;       // 179, 10
  std::string GroupText;     // 1595, 10
  std::string RevQtyText;    // 1598, 10
  std::string ClientIdText;  // 207, 30; then the order's client id, at most 11
  std::string SideText;      // "BUY", "SELL" or empty
  std::string MinFillText = "0";
  int clientTypeRow = 0;
  int retentionRow = 0;
};

struct OrderEntryWindowState {
  OrderEntryHooks hooks;
  MessageBoxFunction showBox = ShowPlatformMessageBox;
  OrderEntryReadTexts texts;
  platform::Hwnd window = 0;
  platform::Hwnd owner = 0;

  // The scrip combo whose list the trader opened last (0 none): the
  // submission takes the scrip from it.
  int openCombo = 0;
  int pendingSelectionCombo = 0;  // a selection ended while its list was open
  // (CurrentScrip and the flag that a submission asks a question, which the
  // field routines read too, live in OrderEntryFields().)
  // 0 none; 1 opened to square off a position (with SquareOffQty); 2 sent.
  int SquareOffMode = 0;
  int32_t SquareOffQty = 0;
  // 1 once this window was opened as the trader's entry window.
  int normalEntryActive = 0;
  // '1' once the daily price range file has been loaded.
  char dailyPriceRangeLoaded = '0';
  // Typed into a combo's edit while its list was open (client id, client type).
  std::string typedClientId;
  std::string typedClientType;

  // Market protection of the order being submitted.
  float MarketProtectionPct = 0;

  // The side colours: light blue, light red, grey and white.
  platform::HBrush buyBrush = 0;
  platform::HBrush sellBrush = 0;
  platform::HBrush greyBrush = 0;
  platform::HBrush whiteBrush = 0;
};

OrderEntryWindowState& OrderEntryWindow();
void ResetOrderEntryWindow();

// The colours of the window while Buy or Sell is ticked.
inline constexpr platform::ColorRef kOrderEntryBuyColour = platform::RGB(209, 233, 250);
inline constexpr platform::ColorRef kOrderEntrySellColour = platform::RGB(255, 217, 217);

// The "Fast Order Entry" window (template FASTORDERENTRY): the one-line form
// for a new buy or sell order sent with Enter (or Enter and then Ctrl).
// Created hidden at start-up and shown and hidden for the rest of the day;
// the reply to its order reaches it through FastOrderReplied.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/orders/fastentry/fast_order_logic.h"

extern const platform::DialogTemplate FASTORDERENTRY;

inline constexpr int kFastScripIdCombo = 9100;
inline constexpr int kFastScripCodeCombo = 9101;
inline constexpr int kFastQuantityEdit = 9102;
inline constexpr int kFastRateEdit = 9103;
inline constexpr int kFastRevealedEdit = 9104;
inline constexpr int kFastRetentionCombo = 9105;
inline constexpr int kFastSideButton = 9106;
inline constexpr int kFastRefreshButton = 9113;
inline constexpr int kFastNetPositionLine = 9204;
inline constexpr int kFastBestRatesLine = 9205;
inline constexpr int kFastStatusLine = 77;
inline constexpr uint32_t kFastOrderSelectScripMessage = 4030;
inline constexpr uintptr_t kFastIdTypeAheadTimer = 9107;
inline constexpr uintptr_t kFastCodeTypeAheadTimer = 9108;
inline constexpr uint32_t kFastNormalEntryCommand = 9109;
inline constexpr uint32_t kFastFastEntryCommand = 9110;
inline constexpr int kFastOrderKindLimit = 2;
inline constexpr int kFastOrderKindMarket = 81;
inline constexpr platform::ColorRef kFastBuyColour = platform::RGB(209, 233, 250);
inline constexpr platform::ColorRef kFastSellColour = platform::RGB(255, 217, 217);

// What the form needs of the rest of the workstation.
struct FastOrderHooks {
  NamedHook<bool()> loggedIn{"FastOrderHooks::loggedIn"};
  NamedHook<bool(int segment)> segmentLoggedIn{"FastOrderHooks::segmentLoggedIn"};  // 0 equity, 1 derivatives, 2 currency
  NamedHook<bool()> postClosing{"FastOrderHooks::postClosing"};                  // MarketSessionState 5
  NamedHook<double(char segment, bool buy)> remainingLimit{"FastOrderHooks::remainingLimit"};
  NamedHook<TradedPosition(int32_t scripIndex)> netPosition{"FastOrderHooks::netPosition"};  // the trade book's totals
  NamedHook<void(int32_t scripIndex)> requestMarketPicture{"FastOrderHooks::requestMarketPicture"};
  NamedHook<platform::Hwnd()> orderEntryWindow{"FastOrderHooks::orderEntryWindow"};    // for the switch to normal entry
  // The order entry settings in force (the settings window's live record).
  NamedHook<FastOrderSettings()> liveSettings{"FastOrderHooks::liveSettings"};
  // The trade-to-trade group's warning of the order desk: 1 go on, 0 refused.
  NamedHook<int(std::string& groupText, platform::Hwnd window)> checkTradeToTradeGroup{
      "FastOrderHooks::checkTradeToTradeGroup"};
  // Whether a client (type, id) is in the short client list.
  NamedHook<bool(std::string_view clientType, std::string_view clientId)> clientInShortList{
      "FastOrderHooks::clientInShortList"};
  // The dynamic price range of a scrip: 1 inside or the check off, 0 outside.
  NamedHook<int(double rate, int32_t scripIndex)> checkDynamicPriceRange{"FastOrderHooks::checkDynamicPriceRange"};
  // The question boxes; unset, the platform's message box.
  DefaultingHook<int(platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type)> showBox;  // empty: the platform's message box
};

struct FastOrderEntryState {
  platform::Hwnd FastOrderEntryWindow = 0;
  FastOrderHooks hooks;
  FastOrderSettings settings;
  int32_t FastOrderScripIndex = -1;
  // The underlying scrip code of the form's scrip, whose price the caption
  // shows; -1 until the form is filled.
  int32_t FastOrderRefCode = -1;
  platform::HBrush buyBrush = 0, sellBrush = 0;
  int32_t appliedSelection = 0;
  bool forcedRefresh = false;
  int32_t pendingSelection = 0;
  // The scrip combo whose list is down (0 none), and the row left current
  // when that list was cancelled (-1 none), applied on its close-up.
  int droppedCombo = 0;
  int32_t savedDropSelection = -1;
  std::string side = "BUY";
  std::string clientId, clientType;
  int32_t SquareOffMode = 0;
  int32_t SquareOffQty = 0;
  char FastOrderBusy = 'F';
  bool armed = false;
  char FastOrderRatesDirty = '0';
  int orderKind = kFastOrderKindLimit;
  int16_t FastOrderProtectionX100 = 0;
  float protectionPercent = 0;
  // What the checks read of the form, for the record and the request: the
  // order sent is the one checked, whatever the form takes while a question
  // of the checks is up. The rate text is a market order's protected rate.
  std::string quantityText, revealedText, rateText, groupText;
  int retentionItem = 0;
  // The order the form waits on, -1 none.
  int32_t orderInFlight = -1;
  // Type-ahead of the two combos.
  std::string typedId, typedCode;
  int32_t searchPosition = 0;
};

FastOrderEntryState& FastOrderEntry();
void ResetFastOrderEntry();

platform::Hwnd CreateFastOrderEntryWindow(platform::Hwnd mainWindow);
intptr_t FastOrderEntryDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);

// Takes the order entry settings in force (FastOrderHooks::liveSettings) and puts them into force.
void ApplyFastOrderEntrySettings();
void ClearFastOrderFields();
// The control's tool tip with its text of the form (white tip, black text).
platform::Hwnd AddFastOrderTooltip(platform::Hwnd dialog, int control);
// A touchline change of a scrip: the caption again when it is the form's
// reference scrip, the form shows and the order entry window does not.
void FastOrderReferenceChanged(int32_t scripCode, bool orderEntryVisible);
void FillFastOrderEntry(platform::Hwnd window, int mode);
int ShowFastOrderBestRates(int32_t scripIndex);
// Line 9204 from the scrip's net position (the trade processing calls it
// after a trade in the form's scrip).
int ShowFastOrderNetPosition(int32_t scripIndex);
// The caption again from the scrip's remaining limits and the form's client
// (the limit updates and the price windows call it while the form is shown).
void SetFastOrderEntryTitle(platform::Hwnd window);
// The default field of the form gets the focus.
void FocusFastOrderEntry();
// A market-data update of a scrip: the best rates of the form's scrip marked for the timer.
void MarkFastOrderScripChanged(int32_t scripIndex);
// The main window's repaint timer: the best rates again when the market data marked them.
void RefreshFastOrderRatesIfDirty();
// Sends the form's order: 1 handed on, 0 stopped.
int SubmitFastOrder(platform::Hwnd window);
// The form's fields for the scrip at `scripIndex`: 1 go on, 0 stopped with
// its text in the status line (-1 stops at once).
int CheckFastOrderFields(int32_t scripIndex);
// The order's checks (kind 2 limit, 81 market), the limit check last: 1 go on.
int ValidateFastOrder(int32_t scripIndex, int orderKind);
// Queues the add of the record `orderIndex` (conversion kind 85, action 'A');
// queued, the form waits on its reply; not queued, the record is freed.
void SendFastOrderRequest(int conversionKind, int32_t scripIndex, int32_t orderIndex, char action);
// The reply to the form's order (the pending orders window's reply handling
// keeps or frees its record): the status text, and the form free to send again.
void FastOrderStatus(std::string_view text);
// The window's status line.
void SetFastStatusLine(platform::Hwnd w, std::string_view text);
// A refused field: three beeps (one asterisk beep when asked), the text on the
// status line, and the field (none for 0) focused with its text selected.
void ShowFastOrderFault(platform::Hwnd w, std::string_view text, int focus, bool asterisk = false);
void ReleaseFastOrder();

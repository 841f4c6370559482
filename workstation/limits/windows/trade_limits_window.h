// The trade limits window (TRADELIMIT, "Trade Limits", position
// "USERTLIMIT"): the logged-in user's gross, net value and net quantity
// limits per segment, the administrators' capital and collateral figures,
// and the way into the group-wise limits ("&Advanced") and, for
// administrators, the limits of every trader ("&ShowAll").
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kTradeLimitMemberField = 262;
inline constexpr int kTradeLimitTraderField = 152;
inline constexpr int kAdvancedButton = 471;
inline constexpr int kShowAllButton = 324;
inline constexpr int kRefreshButton = 962;
inline constexpr int kTradeLimitCloseButton = 75;
inline constexpr int kUnrestrictedGroupBox = 9578;
inline constexpr int kEquityAllocatedField = 959;
inline constexpr int kEquityAvailableField = 960;
inline constexpr int kOtherAllocatedField = 961;
inline constexpr int kOtherAvailableField = 958;
inline constexpr int kTradeLimitAlertField = 1625;
inline constexpr int kTradeLimitsToolbarButton = 1439;
inline constexpr std::string_view kTradeLimitPositionName = "USERTLIMIT";

// The six fields of one segment group, in the order gross buy, gross sell,
// total net value, current net value, net quantity buy and sell, and its
// hidden "Unrestricted Qty Limit" box.
struct TradeLimitSegmentFields {
  int grossBuy, grossSell, netValue, currentNetValue, buyQty, sellQty, unrestrictedQty;
};
inline constexpr TradeLimitSegmentFields kEquityFields{9550, 9575, 9574, 9576, 9579, 9557, 9577};
inline constexpr TradeLimitSegmentFields kDerivativeFields{9558, 9559, 9562, 9563, 9564, 9565, 9560};
inline constexpr TradeLimitSegmentFields kCurrencyFields{9566, 9567, 9570, 9571, 9572, 9573, 9568};

extern const platform::DialogTemplate TRADELIMIT;

// Pieces of other windows the trade limits window opens.
struct TradeLimitsHooks {
  // "&ShowAll" of an administrator: opens the trade limits access box, or closes it when it is open.
  NamedHook<void(platform::Hwnd owner)> showAll{"TradeLimitsHooks::showAll"};
  // "&Advanced" of a trader: the scrip-wise limits window in its trader view ("GroupWise Limits").
  NamedHook<void(platform::Hwnd owner)> showOwnGroupLimits{"TradeLimitsHooks::showOwnGroupLimits"};
};

// What the window reads and calls outside itself; the program's defaults unless a test sets them.
struct TradeLimitsServices {
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"TradeLimitsServices::showBox"};
  NamedHook<void(int command, bool check)> checkToolbarButton{"TradeLimitsServices::checkToolbarButton"};
  NamedHook<void(int command, bool enable)> enableToolbarButton{"TradeLimitsServices::enableToolbarButton"};
  NamedHook<int32_t()> memberId{"TradeLimitsServices::memberId"};
  NamedHook<int32_t()> traderId{"TradeLimitsServices::traderId"};
  NamedHook<int()> userType{"TradeLimitsServices::userType"};            // the log-on reply's user type
  NamedHook<bool()> clearingMemberLogon{"TradeLimitsServices::clearingMemberLogon"};
  NamedHook<bool()> fileDialogOpen{"TradeLimitsServices::fileDialogOpen"};     // a load or save dialog of the workstation is shown
  NamedHook<bool()> detailsWindowShown{"TradeLimitsServices::detailsWindowShown"};  // the trader limit details window
  NamedHook<void()> hideDetailsWindow{"TradeLimitsServices::hideDetailsWindow"};
  NamedHook<platform::Hwnd()> mainWindow{"TradeLimitsServices::mainWindow"};
  NamedHook<int()> sendCapitalInfoQuery{"TradeLimitsServices::sendCapitalInfoQuery"};  // the slot, or -1
  NamedHook<void(int requester)> setCapitalInfoRequester{"TradeLimitsServices::setCapitalInfoRequester"};
  NamedHook<void()> clearCmLimitRows{"TradeLimitsServices::clearCmLimitRows"};     // the CM limits window's row count to 0
  NamedHook<void()> markWindowReady{"TradeLimitsServices::markWindowReady"};      // the saved-workspace loader's marker
  // A host request with this window for its reply: the slot, or -1 when none was free.
  NamedHook<int(const void* message, int length, platform::Hwnd replyWindow)> sendHostRequest{
      "TradeLimitsServices::sendHostRequest"};
  NamedHook<uint16_t()> subTraderId{"TradeLimitsServices::subTraderId"};
};

struct TradeLimitsWindowState {
  platform::Hwnd window = 0;
  int32_t receivedEntries = 0;  // capital information entries of the current download
  TradeLimitsHooks hooks;
  TradeLimitsServices services;
};
TradeLimitsWindowState& TradeLimitsWindow();
void ResetTradeLimitsWindow();

platform::Hwnd CreateTradeLimitWindow(platform::Hwnd mainWindow);
intptr_t TradeLimitDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

bool IsTradeLimitsAdministrator();
// Fills the window from the trader's limit state.
void ShowTradeLimits();
void EnableTradeLimitsButtons(bool enable);
// The trader's own capital adequacy and gross exposure (CapitalExposureRequest,
// 22007, 8 bytes): "&Advanced", "&ShowAll", "&Refresh" and the toolbar button
// wait for the reply (1984); 1 queued, 0 when no slot was free (said in a box).
int SendCapitalExposureRequest();
std::array<uint8_t, 8> BuildCapitalExposureRequest(uint16_t subTraderId);
// The order windows' submit controls, while the details window downloads or sends.
struct OrderWindowButtonHooks {
  NamedHook<void(bool enable)> enableOrderEntryButtons{"OrderWindowButtonHooks::enableOrderEntryButtons"};
  NamedHook<void(bool enable)> enablePendingOrderButtons{"OrderWindowButtonHooks::enablePendingOrderButtons"};
  NamedHook<void(bool enable)> enableBatchLoadControls{"OrderWindowButtonHooks::enableBatchLoadControls"};
};
OrderWindowButtonHooks& OrderWindowButtons();
void EnableOrderWindowButtons(bool enable);

// The text of a current net value (paise): "0", or lakhs with "%.2f".
std::string CurrentNetValueText(double tradedNetValuePaise);
// A total net value limit: " " for none (-1), else "%ld".
std::string NetValueLimitText(int32_t lakhs);

// The Common Order Entry window (COMMONORDERENTRY): for one underlying, a
// cash order (upper half "NARV", sent through the order table as a 64-byte
// add of origin 21) and a matching futures order (lower half "Qorn", handed
// to the outside order program as a line of its day file), paired Buy/Sell
// or Sell/Buy. The window is created hidden with the main window; command
// 1825 (the "More &Windows" item "&Common Order Entry") shows and hides it,
// and AM_COE_OPEN from the suite opens it for a pair of sides.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/dormant/shared/scrip_entry_window.h"

inline constexpr int kCoeOpenerCommand = 1825;

// Controls.
inline constexpr int kCoeIdList = 1773;
inline constexpr int kCoeCodeList = 1772;
inline constexpr int kCoeFiveLakhBox = 1828;
inline constexpr int kCoeContractsEdit = 1782;
inline constexpr int kCoeContractSizeEdit = 1783;
inline constexpr int kCoeCashSegmentBox = 1774;
inline constexpr int kCoeCashBuy = 1775;
inline constexpr int kCoeCashSell = 1776;
inline constexpr int kCoeCashTouchline = 1831;
inline constexpr int kCoeCashQtyEdit = 1885;
inline constexpr int kCoeRevealedBox = 1826;
inline constexpr int kCoeRevealedEdit = 1827;
inline constexpr int kCoeCashPriceEdit = 1786;
inline constexpr int kCoeCashRetention = 1779;
inline constexpr int kCoeKeepCashTypeBox = 1830;
inline constexpr int kCoeCashClientType = 1780;
inline constexpr int kCoeKeepCashClientBox = 1829;
inline constexpr int kCoeCashClientEdit = 1781;
inline constexpr int kCoeDerivSegmentBox = 1784;
inline constexpr int kCoeDerivBuy = 1777;
inline constexpr int kCoeDerivSell = 1778;
inline constexpr int kCoeFutureTouchline = 1832;
inline constexpr int kCoeMaturityList = 1787;
inline constexpr int kCoeDerivQtyEdit = 1788;
inline constexpr int kCoeDerivPriceEdit = 1789;
inline constexpr int kCoeDerivRetention = 1790;
inline constexpr int kCoeDaysEdit = 1793;
inline constexpr int kCoeKeepDerivTypeBox = 1833;
inline constexpr int kCoeDerivClientType = 1791;
inline constexpr int kCoeKeepDerivClientBox = 1834;
inline constexpr int kCoeDerivClientEdit = 1792;
inline constexpr int kCoeSubmitButton = 1798;
inline constexpr int kCoeCashStatus = 77;
inline constexpr int kCoeDerivStatus = 1796;
inline constexpr int kCoeCashGroup = 1835;
inline constexpr int kCoeCashBest5 = 1842;
inline constexpr int kCoeCashLastRate = 1839;
inline constexpr int kCoeCashLastQty = 1837;
inline constexpr int kCoeFutureGroup = 1836;
inline constexpr int kCoeFutureBest5 = 1841;
inline constexpr int kCoeFutureLastRate = 1840;
inline constexpr int kCoeFutureLastQty = 1838;

// What the window asks of the rest of the workstation.
struct CommonOrderEntryHooks {
  // The market watch's current scrip while it is visible, else -1.
  NamedHook<int32_t()> marketWatchScrip{"CommonOrderEntryHooks::marketWatchScrip"};
  // The equity market's session number (5 post-closing).
  NamedHook<int()> marketSession{"CommonOrderEntryHooks::marketSession"};
  // RequestMarketPicture in its mode for this window.
  NamedHook<void(int32_t index)> requestMarketPicture{"CommonOrderEntryHooks::requestMarketPicture"};
  // The outside order program is recorded as running and its window exists.
  NamedHook<bool()> outsideProgramReady{"CommonOrderEntryHooks::outsideProgramReady"};
  // Today's day file of the outside order program.
  NamedHook<std::filesystem::path()> qornOrderFile{"CommonOrderEntryHooks::qornOrderFile"};
  // A trades ticker line (AM_COE_TICKER_LINE) for a user who sees the ticker.
  NamedHook<void(std::string_view text, char side)> addTickerLine{"CommonOrderEntryHooks::addTickerLine"};
  // The window was destroyed: the frame forgets its handle.
  NamedHook<void()> destroyed{"CommonOrderEntryHooks::destroyed"};
};

struct CommonOrderEntryState {
  CommonOrderEntryHooks hooks;
  platform::Hwnd window = 0;
  int32_t currentScrip = -1;
  char cashSide = 0;   // 'B', 'S', 0 none
  char derivSide = 0;
  bool cashEnabled = true, derivEnabled = true;
  bool orderInProcess = false, cashInProcess = false, derivInProcess = false;
  bool clearSidesPending = false;
  bool warningBoxUp = false;
  bool listsToRefill = true;
  bool maturityChosen = false;
  int droppedList = 0;  // the scrip list dropped down, 0 none
  int pendingPosition = -1;
  int32_t lastContractQty = 0;  // the quantity the number of contracts last gave
  int32_t cashOrderIndex = -1;  // the order of the cash half in flight
  dormant::ScripTypeAhead typeAhead;
  platform::HBrush buyBrush = 0, sellBrush = 0, greyBrush = 0;
};

CommonOrderEntryState& CommonOrderEntry();
void ResetCommonOrderEntry();

extern const platform::DialogTemplate COMMONORDERENTRY;

platform::Hwnd CreateCommonOrderEntry(platform::Hwnd mainWindow);
intptr_t CommonOrderEntryDlgProc(platform::Hwnd w, uint32_t message, platform::WParam wParam, platform::LParam lParam);

void FillCommonOrderEntryBest5(int32_t index);
void ResetCommonOrderEntryFields(platform::Hwnd window);
void EnableCommonOrderEntry(int enable);
int LoadCommonOrderScrip(int32_t index, int prefill);

// The cash half's answer from the pending orders (origin 21).
void CommonOrderCashReply(int32_t orderIndex, bool failed, int16_t errorCode, std::string_view text);
// The record of AM_COE_DERIV_RESULT: failed (1174) or the outside program's text.
void CommonOrderDerivativeResult(bool failed, std::string_view text);
// AM_COE_DERIV_RESULT carried as WM_COPYDATA by another process: dwData
// 2070, the record (i32 code, i32 result, the text from offset 8). A record
// too short for its text is refused.
bool CommonOrderCopyData(platform::LParam copyData);

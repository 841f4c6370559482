// The lending and borrowing order entry window (SLPORDERENTRY): a scrip
// marked for lending and borrowing, Borrow (a buy) or Lend (a sell), and a
// limit, market, take or hit order sent through the order table with this
// window's own values. Command 1877 ("SLPOrder Entry  F8") creates it on first
// use and shows or hides it.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/dormant/shared/scrip_entry_window.h"
#include "workstation/dormant/slp/slp_order_logic.h"

inline constexpr int kSlpOpenerCommand = 1877;

inline constexpr int kSlpNameList = 1848;
inline constexpr int kSlpCodeList = 1850;
inline constexpr int kSlpThreeLakhBox = 1849;
inline constexpr int kSlpNameEdit = 1851;
inline constexpr int kSlpBorrow = 1852;
inline constexpr int kSlpLend = 1853;
inline constexpr int kSlpQtyEdit = 1854;
inline constexpr int kSlpRateField = 1855;
inline constexpr int kSlpStdRate = 1856;
inline constexpr int kSlpValueEdit = 1878;
inline constexpr int kSlpRetention = 1857;
inline constexpr int kSlpKeepProtection = 1858;
inline constexpr int kSlpProtectionEdit = 1859;
inline constexpr int kSlpKeepClient = 1860;
inline constexpr int kSlpClientEdit = 1861;
inline constexpr int kSlpKeepClientType = 1863;
inline constexpr int kSlpClientType = 1864;
inline constexpr int kSlpBorrowedQty = 1865, kSlpBorrowedRate = 1866;
inline constexpr int kSlpLentQty = 1867, kSlpLentRate = 1868;
inline constexpr int kSlpNetQty = 1869, kSlpNetRate = 1870;
inline constexpr int kSlpTouchline = 1876;
inline constexpr int kSlpMarketLot = 1875;
inline constexpr int kSlpYield = 1879;
inline constexpr int kSlpRefresh = 1862;
inline constexpr int kSlpLimitButton = 1871;
inline constexpr int kSlpMarketButton = 1872;
inline constexpr int kSlpHitLendButton = 1873;
inline constexpr int kSlpTakeBorrowButton = 1874;
inline constexpr int kSlpStatus = 77;

struct SlpOrderEntryHooks {
  NamedHook<int()> marketSession{"SlpOrderEntryHooks::marketSession"};
  // RequestMarketPicture(index, 0): "&Refresh".
  NamedHook<void(int32_t index)> requestMarketPicture{"SlpOrderEntryHooks::requestMarketPicture"};
  // EnableBatchLoadControls(FALSE) while an order is out.
  NamedHook<void(bool enable)> enableBatchLoadControls{"SlpOrderEntryHooks::enableBatchLoadControls"};
  // The window was destroyed: the frame forgets its handle.
  NamedHook<void()> destroyed{"SlpOrderEntryHooks::destroyed"};
};

struct SlpOrderEntryState {
  SlpOrderEntryHooks hooks;
  platform::Hwnd window = 0;
  int32_t currentScrip = -1;
  SlpOrderFields fields;
  double marketProtection = 1;
  int32_t orderInFlight = -1;  // the order whose reply re-arms the buttons
  dormant::ScripTypeAhead typeAhead;
  platform::HBrush borrowBrush = 0, lendBrush = 0;
};

SlpOrderEntryState& SlpOrderEntry();
void ResetSlpOrderEntry();

extern const platform::DialogTemplate SLPORDERENTRY;

platform::Hwnd CreateSlpOrderEntry(platform::Hwnd mainWindow);
intptr_t SlpOrderEntryDlgProc(platform::Hwnd w, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// 1, or 0 after a client id failure (its text in the status line).
int ReadSlpOrderFields();
void EnableSlpOrderButtons(bool enable);
void ShowSlpScrip(int32_t index);
void ShowSlpNetPosition(int32_t index);
void ShowSlpBestRates(int32_t index);
void ShowSlpOrderValue(int32_t index);
void ClearSlpOrderFields();
void ShowSlpOrder(int32_t orderIndex);
// The answer to one of this window's orders (origins 22-25).
void SlpOrderReply(int32_t orderIndex, bool failed, std::string_view text);
// Whether the master holds a scrip marked for lending and borrowing.
bool AnySlpScrip();

// The dialog "ADMINTRADES" ("Admin Trade View"): the member's trades in list
// 2421 (12 columns, texts on demand, sorted on any column), the count line
// 2414 and the reply line 2424, created hidden and shown or hidden by 1165.
// The first showing starts the download (wParam 4: without showing); while it
// runs the window does not close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/trades/pipeline/other_bookings.h"

inline constexpr int kAdminTradesList = 2421;
inline constexpr int kAdminTradesCountLine = 2414;
inline constexpr int kAdminTradesReplyLine = 2424;
inline constexpr int kAdminTradesSortTrader = 2420;
inline constexpr int kAdminTradesSortClient = 2415;
inline constexpr int kAdminTradesSortScrip = 2416;
inline constexpr int kAdminTradesSortTime = 2417;
inline constexpr int kAdminTradesToolbarButton = 1418;
inline constexpr int kAdminTradesFeedButton = 3778;  // "Trade &Feed"
inline constexpr platform::WParam kAdminTradesDownloadHidden = 4;
inline constexpr platform::WParam kSaveEquityTradesItem = 2425;
inline constexpr platform::WParam kSaveDerivativeTradesItem = 2965;

extern const platform::DialogTemplate ADMINTRADES;

// The cell text of a store record (`loggedTraderId`: a DMA trade shows scrip 999999 to trader 0).
std::string AdminTradeCellText(const AdminTradeRecord& trade, int column, int32_t loggedTraderId);

// The list side of the view; each does nothing while the window does not exist.
void ShowAdminTradesReply(std::string_view text);
void ShowAdminTradesCount();
// Every store record listed (the download's end), sorted by Time ascending.
void ListAllAdminTrades();
// One new record listed at its sorted place.
void ListAdminTrade(size_t index);
void RepaintAdminTrade(size_t index);
// "Trade &Feed" (3778): enabled once the download is over.
void EnableTradeFeedButton(bool enable);
// The system menu's save of the equity or the derivative trades (nothing before the download is over).
void SaveAdminTradesFile(platform::Hwnd dialog, bool equity);

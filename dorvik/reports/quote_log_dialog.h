// `PRNTQUOTELOG`, the quote log dialog "Quote Log Printing": Load File (its
// header checked at once), the sort, the output, lines per page, Print and
// Cancel; the print itself is RunQuoteLogReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kQuoteLogCommand = 20018;
inline constexpr int kQuoteLogSelector = 5050;
inline constexpr int kQuoteLogFilter = 2037;

enum QuoteLogControl : int {
  kQlLoadFile = 1241,
  kQlPrint = 1242,
  kQlCancel = 1243,
  kQlSortTime = 1042,
  kQlSortScripCode = 1043,
  kQlSortScripId = 1044,
  kQlSortBidClient = 1236,
  kQlSortOfferClient = 1237,
  kQlToPrinter = 1035,
  kQlToFile = 1034,
  kQlOutNameLabel = 1240,
  kQlOutName = 1239,
  kQlLinesPerPage = 1238,
  kQlReplyLabel = 1244,
  kQlReply = 1245,
};

extern const platform::DialogTemplate PRNTQUOTELOG;
intptr_t QuoteLogDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                            platform::LParam lParam);

// The quote log dialog, modeless, owned by `owner`; 0 when it cannot be made.
platform::Hwnd CreateQuoteLogDialog(platform::Hwnd owner);

}  // namespace dorvik

// `AUCRPT`, the auction report dialog: Load File, the report kind, the
// output, the sort, lines per page, Print and Cancel; the print itself is
// PrintAuctionReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

enum AuctionControl : int {
  kAuLoadFile = 1201,
  kAuMoney = 1160,
  kAuDelivery = 1161,
  kAuOfferStatus = 1162,
  kAuBda = 1163,
  kAuEntitlements = 1164,
  kAuToPrinter = 1165,
  kAuToFile = 1167,
  kAuOutNameLabel = 1176,
  kAuOutName = 1166,
  kAuSortScripName = 1168,
  kAuSortScripCode = 1169,
  kAuSortMemberId = 1170,
  kAuSortOppMemberId = 1171,
  kAuLinesPerPage = 1172,
  kAuPrint = 1173,
  kAuCancel = 1174,
  kAuReply = 1223,
};

extern const platform::DialogTemplate AUCRPT;
intptr_t AuctionReportDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
platform::Hwnd CreateAuctionReportDialog(platform::Hwnd owner);

}  // namespace dorvik

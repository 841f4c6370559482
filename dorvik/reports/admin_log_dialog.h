// `PRNTADMINLOG`, the dialog "Admin Log Printing": Load File (an ".adl"
// file; "Group-Wise Limits" locked for a lending-scheme file), the four
// section ticks, the sort, the output, records per page, Print and Cancel;
// the print itself is RunAdminLogReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kAdminLogCommand = 40037;
inline constexpr int kAdminLogSelector = 6060;
inline constexpr int kAdminLogFilter = 2038;

enum AdminLogControl : int {
  kAlLoadFile = 1234,
  kAlTraderLimits = 1242,
  kAlScripLimits = 1243,
  kAlGroupLimits = 1250,
  kAlGeneralActivities = 1245,
  kAlSortTime = 1235,
  kAlSortTraderId = 1236,
  kAlToFile = 1237,
  kAlToPrinter = 1238,
  kAlOutNameLabel = 1248,
  kAlOutName = 1246,
  kAlRecordsPerPage = 1239,
  kAlReply = 1247,
  kAlPrint = 1240,
  kAlCancel = 1241,
};

extern const platform::DialogTemplate PRNTADMINLOG;
intptr_t AdminLogDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                            platform::LParam lParam);

// The admin log dialog, modeless, owned by `owner`; 0 when it cannot be made.
platform::Hwnd CreateAdminLogDialog(platform::Hwnd owner);

}  // namespace dorvik

// The file view of "Trader Limit Details": the tab control (tab 0 the host's
// rows, tab 1 "Load from file" the file table), "&Load File" into the file
// table with its errors box, "&Modify " and "&Delete" of loaded rows.
#pragma once

#include "platform/kernel/message.h"

struct TraderLimitRecord;

inline constexpr int kDetailsTabs = 2504;
inline constexpr int kDetailsLoadFileButton = 2501, kDetailsModifyButton = 2502, kDetailsDeleteButton = 2521;
// The rights boxes of the panel, shown in the file view.
inline constexpr int kRightsUnrestrictedBox = 329, kRightsScripMasterBox = 2527, kRightsSlbBox = 2631;
inline constexpr int kRightsOddLotBox = 330, kRightsBasketBox = 2587, kRightsAvmBox = 2586, kRightsStopLossBox = 476;
inline constexpr int kRights6A7ABox = 357, kRightsMemberQueryBox = 355, kRightsClientRegBox = 356;
inline constexpr int kRightsAuctionBox = 359, kRightsClientRectifyBox = 2630, kRightsExerciseBox = 2680;
inline constexpr int kRightsBlockDealBox = 358;

// Puts "Trader Limits" (0) and "Load from file" (1) into the tab control.
void InitLimitsTabs(platform::Hwnd details);
// The tab control's selection changed: switches the view.
void SwitchLimitsTab(platform::Hwnd details);
// "&Load File": 1 after a file was read (also with refused lines), 0 when the
// dialog was cancelled or the file could not be read.
int LoadTraderLimitsFile(platform::Hwnd details);
void ModifyLoadedRowsCommand(platform::Hwnd details);
void DeleteLoadedRowCommand(platform::Hwnd details);
// The panel's rights boxes from a file row, and its "no limit" single order
// limits as "-1" (file view).
// "Unrestricted Trading Rights" clicked: ticked, the eleven rights are
// unticked and disabled; unticked, enabled (AVM Scrips stays disabled).
void UnrestrictedRightsClicked(platform::Hwnd details);
void FillLoadedRowPanel(platform::Hwnd details, const TraderLimitRecord& row);

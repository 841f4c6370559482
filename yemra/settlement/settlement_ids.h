// Control ids of the settlement boxes.
#pragma once

namespace yemra {

// SETTLBOX
inline constexpr int kSettlDriveEdit = 1000;
inline constexpr int kSettlBrokerEdit = 1001;
inline constexpr int kSettlPasswordEdit = 1002;
inline constexpr int kSettlOk = 1009;
inline constexpr int kSettlCancel = 1010;
inline constexpr int kSettlChangePassword = 1063;

// SETTLDRIVE
inline constexpr int kSetlDriveEdit = 1000;
// Ids need to be unique only within one box, so 1000 appears again in each group here. Code that
// reads a field has to know which box it is in.
inline constexpr int kSetlDriveOk = 1011;

// SEBOX
inline constexpr int kSeNumberEdit = 1000;
inline constexpr int kSeGroupEdit = 1001;
inline constexpr int kSeOk = 1013;

// GRPBOX
inline constexpr int kGrpGroupEdit = 1000;
inline constexpr int kGrpMonthEdit = 1001;
inline constexpr int kGrpDayEdit = 1002;
inline constexpr int kGrpOk = 1012;
// Differs from the standard IDCANCEL that Escape sends, so a box procedure must handle both ids.
inline constexpr int kGrpCancel = 1018;

// CHNGPASS
inline constexpr int kChngBrokerEdit = 1064;
inline constexpr int kChngOldEdit = 1065;
inline constexpr int kChngNewEdit = 1066;
inline constexpr int kChngReenterEdit = 1067;
inline constexpr int kChngChange = 1069;
inline constexpr int kChngClose = 1070;
// A line of text here, while 1000 is an edit field in the other boxes.
inline constexpr int kChngReplyLine = 1000;

}  // namespace yemra

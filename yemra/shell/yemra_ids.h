// Control ids of yemra's dialogs.
#pragma once

namespace yemra {

// DRIVEBOX
inline constexpr int kDriveLabel = 1014;
inline constexpr int kDriveEdit = 1000;
// This id and the next must stay consecutive, because DRIVEBOX sets them as one range.
inline constexpr int kGeneralRadio = 1061;
inline constexpr int kSettlementRadio = 1062;
// Not the standard IDOK, so DriveBoxProc handles both.
inline constexpr int kDriveOk = 1002;
inline constexpr int kDriveCancel = 1001;

// MAINBOX
inline constexpr int kMenuList = 1005;
inline constexpr int kDownloadedList = 1008;
inline constexpr int kBackButton = 1007;
inline constexpr int kExitButton = 1006;
// The same number as kDriveEdit. Ids count only within their own dialog, so a lookup has to name
// the right window.
inline constexpr int kStatusLine = 1000;
inline constexpr int kFileField = 1029;
inline constexpr int kBytesField = 1030;
inline constexpr int kRemainingField = 1031;
inline constexpr int kTotalField = 1033;
inline constexpr int kFailedField = 1034;
inline constexpr int kProgressBar = 1028;
inline constexpr int kPercentField = 1043;
inline constexpr int kPercentLabel = 1044;

// FAILBOX
inline constexpr int kFailedList = 1027;
inline constexpr int kFailedLabel = 1056;
inline constexpr int kFailClose = 1045;
inline constexpr int kFailPicture = 1054;

}  // namespace yemra

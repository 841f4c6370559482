// "6A7A Admin View" (template 6A7AADMIN): an administrator's view of every
// 6A7A record the host holds for the member. It downloads them when it opens
// (21501, pages 1654, end 1653), keeps them in `SixASevenAAdminData`, holds
// the custodian pages (1666, and 21603's 1941) that arrive while a custodial
// download runs and merges them after it, shows them unconfirmed, confirmed
// or all, sorted by trader, custodian, scrip or settlement date, and saves
// them from its system menu's "S&ave" pop-up as `SixASevenAAdminFile`.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/auctions/custodial/custodial_store.h"
#include "workstation/dormant/custodial6a7a/sixaseven_rows.h"
#include "workstation/dormant/custodial6a7a/sixaseven_services.h"
#include "workstation/dormant/custodial6a7a/sixaseven_store.h"

inline constexpr int kAdminHeader = 2663, kAdminList = 2664, kAdminUnconf = 2665, kAdminConf = 2667;
inline constexpr int kAdminAll = 2668, kAdminCount = 2669, kAdminSortTrader = 2670, kAdminSortCustodian = 2671;
inline constexpr int kAdminSortScrip = 2672, kAdminSortSettDate = 2673, kAdminReply = 2674;
inline constexpr uint32_t kAdminSaveConfirmed = 2675, kAdminSaveUnconfirmed = 2676, kAdminSaveAll = 2677;
inline constexpr int kConSaveKind = 28, kUncSaveKind = 27, kAllSaveKind = 14;


enum class SixASevenAdminViewKind { kUnconfirmed, kConfirmed, kAll };

extern const platform::DialogTemplate SIXASEVENAADMIN;

struct Admin6A7AState {
  platform::Hwnd window = 0;
  int averageWidth = 8;
  SixASevenAAdminData store;
  // `SixASevenAAdminPending`: room for 100 to begin with, grown rather than lose an update.
  std::vector<SixASevenAAdminRecord> held;
};
Admin6A7AState& Admin6A7A();
void ResetAdmin6A7A();

// The view and sort modes, kept for the whole run.
SixASevenAdminViewKind& Admin6A7AViewMode();
SixASevenAdminSort& Admin6A7ASortMode();

// Creates the window hidden, owned by `mainWindow`; 1, or 0 when the
// font's text metrics cannot be read.
int Create6A7AAdminView(platform::Hwnd mainWindow);
intptr_t SixASevenAAdminDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
// The download request (kind 104) with state 24; the slot or -1.
int Send6A7AAdminDownloadRequest();

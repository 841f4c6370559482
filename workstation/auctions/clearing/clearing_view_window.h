// "CH  View" (SDEPCHVIEW): the SD/EP trades entered at the clearing house
// for a settlement and a scrip, downloaded with one 50001 query (the reply as
// 1996, the pages as 1998, the end as 1999), listed with the host's
// transaction id and time, and saved as a '|' file (".SDC"). Made on first
// use by command 2223, destroyed when closed.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/auctions/clearing/clearing_view_store.h"

inline constexpr uint32_t kChViewReplyMessage = 1996, kChViewPageMessage = 1998, kChViewEndMessage = 1999;
inline constexpr int kChViewList = 2229, kChViewHeader = 2257, kChViewSettlement = 2230, kChViewScrip = 2245,
                     kChViewMember = 2248, kChViewData = 2243, kChViewSave = 2256, kChViewClose = 2255,
                     kChViewCount = 2226, kChViewReply = 2249;

extern const platform::DialogTemplate SDEPCHVIEW;

struct ChViewState {
  platform::Hwnd window = 0;
  ChViewStore store;
  int maxWidth = 8;
};
ChViewState& ChView();

platform::Hwnd CreateChViewWindow(platform::Hwnd mainWindow);
intptr_t ChViewDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// 1 when queued, 0 when no slot was free.
int SendClearingHouseViewRequest();
// "&View Data" and "&Save", while the entry window submits a batch or has a file dialog up.
void EnableChViewButtons(bool enable);

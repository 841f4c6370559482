// The settlement boxes, all modal and owned by the main window:
//   SETTLBOX    settlement drive, broker number and password (action 3)
//   SETTLDRIVE  the drive of the setl folder (action 6, and any action that
//               needs the setl folder before one was chosen)
//   SEBOX       settlement number and group (action 4)
//   GRPBOX      group, month and day (action 7)
//   CHNGPASS    the settlement password change, from SETTLBOX's "Change
//               &Password" or forced by an expired password
//
// The actions call the Run functions on the download thread; each box runs on
// the window thread through SettlementHost::onWindowThread while the download
// thread waits, and MAINBOX stays served by the box's own message loop.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace yemra {

struct SettlementContext;

const platform::DialogTemplate& SettlBoxTemplate();
const platform::DialogTemplate& SetlDriveTemplate();
const platform::DialogTemplate& SeBoxTemplate();
const platform::DialogTemplate& GrpBoxTemplate();
const platform::DialogTemplate& ChangePasswordTemplate();

// The procedures; WM_INITDIALOG's lParam is the SettlementContext.
intptr_t SettlBoxProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t SetlDriveProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t SeBoxProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t GrpBoxProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// `ChangePasswordProc` (from SETTLBOX) and `ExpiredPasswordProc`.
intptr_t ChangePasswordProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t ExpiredPasswordProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// Each runs its box to its end on the window thread.
void RunSettlBox(SettlementContext& context);
void RunSetlDriveBox(SettlementContext& context);
void RunSeBox(SettlementContext& context);
void RunGrpBox(SettlementContext& context);
void RunExpiredPasswordBox(SettlementContext& context);

}  // namespace yemra

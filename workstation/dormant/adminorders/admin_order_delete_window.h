// The administrator's pending-order deletion window ADMINORDDEL ("Admin
// Pending Order"): the pending orders of up to ten traders (or of one
// scrip) asked one trader at a time (1311, its reply 2117 and pages 2119),
// filtered by client, scrip and trader, sorted, deleted one after another
// (1312-1314, the replies 2120) with each outcome in the deletion log, and
// saved. Opened by command 1407 (F4) on an administrator terminal. The rows,
// the query chain, the filters, the sort, the log and the save are the
// deletion log's (workstation/admin/deletionlog/).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/dormant/adminorders/admin_order_delete.h"

inline constexpr int kAdminOrderTraderEdit = 2973, kAdminOrderScripEdit = 2974, kAdminOrderCancelButton = 8031;
inline constexpr int kAdminOrderSaveCommand = 8028;
inline constexpr int kAdminOrderToolbarButton = 1407;
inline constexpr uint32_t kAdminOrderQueryReply = 2117, kAdminOrderPage = 2119, kAdminOrderDeleteReply = 2120;

extern const platform::DialogTemplate ADMINORDDEL;

struct AdminOrderDeleteServices {
  NamedHook<void(int32_t number, const uint8_t* message, int length)> toMessageScreen{
      "AdminOrderDeleteServices::toMessageScreen"};
  NamedHook<void()> beep{"AdminOrderDeleteServices::beep"};
  // Toolbar button 1407: pressed, enabled.
  NamedHook<void(bool pressed, bool enabled)> toolbarButton{"AdminOrderDeleteServices::toolbarButton"};
  // The scrip's display text (trailing blanks dropped), empty when unknown.
  NamedHook<std::string(int32_t scripCode)> scripDisplay{"AdminOrderDeleteServices::scripDisplay"};
  // Its spread map entry names a record with the spread pricing flag 1.
  NamedHook<bool(int32_t scripCode)> spreadPriced{"AdminOrderDeleteServices::spreadPriced"};
  NamedHook<int32_t()> marketPhase{"AdminOrderDeleteServices::marketPhase"};
  NamedHook<bool(int32_t scripCode, std::string& id)> scripId{"AdminOrderDeleteServices::scripId"};
  NamedHook<platform::Hwnd()> mainWindow{"AdminOrderDeleteServices::mainWindow"};
  NamedHook<void()> destroyed{"AdminOrderDeleteServices::destroyed"};  // the frame forgets the handle
};

struct AdminOrderDeleteWindowState {
  platform::Hwnd window = 0, list = 0, popup = 0;
  int32_t receivedTotal = 0;
  int sortFlag = 1;
  bool filtered = false;  // the list shows a filter's rows
  bool queryFlag = false, filterFlag = false;
  std::string filterScrip, filterClient, filterTrader;  // the last filter's selections
  AdminDeletionRun run;
  AdminOrderDeleteServices services;
};
AdminOrderDeleteWindowState& AdminOrderDeleteWindow();

// Creates the window hidden, owned by the main window; 1 when made.
// AM_SHOW_HIDE (1165, command 1407) shows it when hidden and hides it when shown.
int CreateAdminOrderDeleteWindow();

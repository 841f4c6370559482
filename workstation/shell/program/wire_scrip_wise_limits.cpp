/*
 * Registers the scrip-wise limits window and connects it with the two windows that open it and the
 * limit notices that refresh it. Creating and forgetting the window both go through the frame's
 * table under one name, so the two must keep using the same constant.
 */
#include "workstation/shell/program/wire_scrip_wise_limits.h"

#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/engine/limit_notices.h"
#include "workstation/limits/windows/scrip_wise_limits_window.h"
#include "workstation/limits/windows/trade_limits_window.h"
#include "workstation/shell/frame/child_windows.h"

void WireScripWiseLimits() {
  SetChildWindowCreator(kScripWiseLimitsName, CreateScripLimitsWindow);
  ScripWiseLimitsServices& v = ScripWiseLimits().services;
  v.createWindow = [] { return CreateChildWindow(kScripWiseLimitsName); };
  v.forgetWindow = [] { ForgetChildWindow(kScripWiseLimitsName); };
  InstallScripLimitLogSources();

  TradeLimitsWindow().hooks.showOwnGroupLimits = [](platform::Hwnd) { OpenOwnGroupLimits(); };
  TraderAdminServiceHooks().openScripWiseLimits = [](int32_t trader, const std::string& alias) {
    OpenScripWiseLimits(trader, alias);
  };

  LimitNoticeHooks& n = LimitNotices().hooks;
  n.scripWiseTrader = [] { return ScripWiseLimits().currentTrader; };
  // Without a window there is nothing to mark. The waiting text is shown in either case, but only
  // a queued request also disables the Close button; this function neither enables it again nor
  // clears the text.
  n.scripWiseWindowWaiting = [](bool queued) {
    const platform::Hwnd w = ScripWiseLimits().window;
    if (!w) return;
    platform::SetDlgItemText(w, kScripStatusLine, " Please Wait...");
    if (queued) platform::EnableWindow(platform::GetDlgItem(w, kScripCloseButton), false);
  };
  n.refreshLimitWindows = RefreshScripLimitWindows;
}

/*
 * Supplies the scrip-wise batch limits window with what it needs from the shell: identity, date,
 * scrip lookup, request sending and window positions. The window is created by name through the
 * child window registry, and the trader limit details window opens it through a service hook that
 * reuses a live window before it makes a new one.
 */
#include "workstation/shell/program/wire_batch_sw_limits.h"

#include "common/exchange_clock.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/batches/batch_load_window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/window_positions.h"

namespace {

// The scrip-wise limits window's Add, Update and Delete.
constexpr int kScripWiseButtons[] = {853, 855, 854};

void WireServices() {
  BatchLimitsServices& s = BatchLimitsServiceHooks();
  s.mainWindow = [] { return Logon().mainWindow; };
  s.memberId = [] { return HostLink().memberId; };
  // The date comes from the exchange clock at each call, so it is not fixed at wiring time.
  s.tradingDate = [](int& day, int& month, int& year) {
    const ExchangeDateTime today = ExchangeNow();
    day = today.day, month = today.month, year = today.year;
  };
  s.subTraderId = [] { return Logon().subTraderId; };
  s.administrator = IsSessionAdministrator;
  s.traderIds = [] { return DownloadedTraderIds(); };
  // The lookup gives an index, so 0 is a known scrip and only a negative result means unknown.
  s.knownScrip = [](int32_t code) { return FindScripByCode(code) >= 0; };
  s.loggedSegments = [] {
    std::vector<int32_t> segments;
    // Flag i stands for segment 601 + i: flags 1, 0, 1 give 601 and 603, and no log-on gives an
    // empty list.
    for (size_t i = 0; i < 3; ++i)
      if (Logon().segmentLogonFlags[i] != 0) segments.push_back(601 + int32_t(i));
    return segments;
  };
  s.send = SendHostRequest;
  // The argument is the enabled state: false locks the controls and true releases them. Only the
  // list and the three buttons change, not the windows themselves.
  s.lockOtherLimitWindows = [](bool on) {
    if (const platform::Hwnd details = TraderLimitDetailsWindow())
      platform::EnableWindow(platform::GetDlgItem(details, kDetailsList), on);
    const platform::Hwnd scripWise = ReceiverWindow(kScripWiseLimitReceiver);
    // A hidden scrip-wise window is skipped, so its buttons keep the state they had.
    if (scripWise && platform::IsWindowVisible(scripWise))
      for (int id : kScripWiseButtons) platform::EnableWindow(platform::GetDlgItem(scripWise, id), on);
  };
  s.detailsWindow = TraderLimitDetailsWindow;
  s.registerReceiver = RegisterReceiver;
  s.restorePosition = [](std::string_view name, platform::Hwnd w) { RestoreWindowPosition(name, w); };
  s.savePosition = [](std::string_view name, platform::Hwnd w) { SaveWindowPosition(name, w); };
  s.forgetWindow = ForgetChildWindow;
}

}  // namespace

void WireBatchSwLimits() {
  WireServices();
  SetChildWindowCreator(kBatchLimitsWindowName, [](platform::Hwnd) { return CreateBatchLimitsWindow(); });
  TraderAdminServiceHooks().openBatchLoadSwLimits = [](platform::Hwnd) {
    // IsWindow also rejects a handle whose window is already destroyed; such a handle leads to a
    // new window below, not to a call on the dead one.
    if (const platform::Hwnd w = BatchLimitsWindow(); w && platform::IsWindow(w)) {
      OpenBatchLoadSwLimits(w);
      return;
    }
    CreateChildWindow(kBatchLimitsWindowName);
  };
}

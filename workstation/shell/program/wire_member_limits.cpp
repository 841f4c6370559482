/*
 * Connects the trade limits, CM limits and collateral windows to the session, to the order windows
 * and to each other. The two limits windows work as a pair: CM limits writes fields of the trade
 * limits window, which in turn can empty the CM table. Collateral pages come in through the
 * session's hooks, are forwarded to the message screen and then stored.
 */
#include "workstation/shell/program/wire_member_limits.h"

#include <string>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/limits/member/capital_requests.h"
#include "workstation/limits/member/cm_limits_window.h"
#include "workstation/limits/member/collateral_stores.h"
#include "workstation/limits/member/collateral_window.h"
#include "workstation/limits/windows/trade_limits_window.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/pending/pending_commands.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/session_state.h"

namespace {

void WireTradeLimits() {
  TradeLimitsServices& v = TradeLimitsWindow().services;
  v.clearingMemberLogon = [] { return Session().clearingMemberLimits == 1; };
  v.detailsWindowShown = [] {
    // The handle is looked up at each call, so a details window that has not been made counts as
    // not shown.
    const platform::Hwnd details = ChildWindow("TRADELIMITALL");
    return details != 0 && platform::IsWindowVisible(details);
  };
  v.hideDetailsWindow = [] {
    // The window is hidden, not destroyed, and keeps its contents for the next showing.
    if (const platform::Hwnd details = ChildWindow("TRADELIMITALL")) platform::ShowWindow(details, platform::SW_HIDE);
  };
  OrderWindowButtonHooks& buttons = OrderWindowButtons();
  buttons.enableOrderEntryButtons = [](bool enable) {
    // Without an order entry window there are no buttons to change, and the call does nothing.
    if (const platform::Hwnd entry = OrderEntryWindow().window) EnableOrderEntryButtons(entry, enable ? 1 : 0);
  };
  buttons.enablePendingOrderButtons = [](bool enable) { EnablePendingOrderButtons(enable ? 1 : 0); };
  SetChildWindowCreator("TRADELIMIT", CreateTradeLimitWindow);
}

void WireCmLimits() {
  CmLimitsServices& v = CmLimitsWindow().services;
  v.clearingMemberLogon = [] { return Session().clearingMemberLimits == 1; };
  v.setTradeLimitField = [](int field, const std::string& text) {
    // The text is dropped when the trade limits window is not open; nothing keeps it for later.
    if (const platform::Hwnd w = TradeLimitsWindow().window) platform::SetDlgItemText(w, field, text);
  };
  // Only the count goes to 0, which is enough to make the table read as empty.
  TradeLimitsWindow().services.clearCmLimitRows = [] { CmLimitsWindow().table.count = 0; };
  SetChildWindowCreator("GROUPLIMITS", CreateCmLimitsWindow);
}

// The collateral operator's stores and window (log-on user type 15).
void WireCollateral() {
  SessionHooks& h = Session().hooks;
  h.allocCollateralStores = [] {
    std::string error;
    // The second store is not tried when the first fails. Either failure shows the error and
    // leaves before the records are initialised, which needs both stores.
    if (!AllocCollateralPdData(&error) || !AllocCollateralMasterData(&error)) {
      platform::MessageBox(0, error, "Error", platform::MB_ICONERROR);
      return;
    }
    InitCollateralMasterRecords(0);
    InitCollateralPdRecords(0);
  };
  // A result of 0 or more counts as sent; a negative one is reported as false.
  h.sendCollateralDataQuery = [] { return SendCollateralDataQuery() >= 0; };
  h.storeCollateralPdRecords = [](const uint8_t* page) {
    // One length serves both the forwarding and the storing, so the page must point to at least a
    // whole CollateralDataPage.
    constexpr int kPageBytes = int(sizeof(protocol::CollateralDataPage));
    ForwardReplyToMessageScreen(protocol::kCollateralDataCode, page, kPageBytes);
    std::string error;
    // Storing comes after forwarding, so a page that cannot be stored has still reached the
    // message screen.
    if (!StoreCollateralPdPage(page, size_t(kPageBytes), &error)) platform::MessageBox(0, error, "Error", platform::MB_ICONERROR);
  };
  h.storedCollateralCount = [] { return Collateral().downloadedPd; };
  CollateralWindow().services.tradingDate = [](int& day, int& month, int& year) {
    // Day and month pass unchanged; a stored year of 124 is given out as 2024.
    const SessionState& s = Session();
    // The log-on reply's year counts from 1900.
    day = s.day, month = s.month, year = 1900 + s.year;
  };
  SetChildWindowCreator("MEMBERINFO", CreateCollateralAdditionWindow);
}

}  // namespace

void WireMemberLimits() {
  WireTradeLimits();
  WireCmLimits();
  WireCollateral();
}

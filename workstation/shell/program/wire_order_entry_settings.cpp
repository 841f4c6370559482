/*
 * Serves the order entry settings window with what it needs from the rest of the workstation, and
 * carries what it changes back to the owners of those values. The hooks read the frame, the host
 * link and the session at each call, so a log-on after the wiring takes effect without wiring
 * again. The single order limits go both ways, between the session's typed record and the window's
 * 0/1 switches. LiveFastOrderSettings is separate: it turns the live settings record into the form
 * the fast order entry uses.
 */
#include "workstation/shell/program/wire_order_entry_settings.h"

#include <cstdlib>
#include <string>

#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/profiles_window.h"
#include "workstation/admin/settings/order_entry_settings_window.h"
#include "workstation/limits/warnings/limit_captions.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/trades/batchrect/batch_rect_window.h"

namespace {

bool LoggedOn() { return Frame().logonAccepted != 0; }

// Built anew at each call, since the user file and the member and trader numbers change with the
// log-on. Before a log-on the per-trader file keeps its default value.
OrderEntrySettingsFiles Files() {
  OrderEntrySettingsFiles files;
  files.userFile = Frame().userFilePath.string();
  const HostLinkState& link = HostLink();
  // The per-trader file is known once a trader is logged on.
  if (LoggedOn())
    files.perTraderFile = FastOrderSettingsFile(SessionInstallFolder().string(), link.memberId, link.traderId);
  // One missing number is enough: member 512 with trader 0 sets it.
  files.memberOrTraderZero = link.memberId == 0 || link.traderId == 0;
  return files;
}

// A window that has not been made has a null list, which counts as no rows.
int ListRows(platform::Hwnd list) { return list != 0 ? platform::ListView(list).ItemCount() : 0; }

}  // namespace

FastOrderSettings LiveFastOrderSettings() {
  const FastOrderEntrySettings& live = OrderEntrySettings().g_LiveFoeSettings;
  FastOrderSettings s;
  s.orderEntryType = live.orderEntryType;
  s.quantityMultiplier = live.quantityMultiplier;
  // Text that does not start with a number gives 0, so "2" becomes 2 and an empty text 0.
  s.touchLineFormat = std::atoi(live.touchLineFormat.c_str());
  // Only the exact text "1" switches the check on; "01" or "Y" leaves it off.
  s.fiveLakhCheck = live.fiveLakhCheck == "1" ? 1 : 0;
  s.revealedPercent = live.revealedQty;
  s.retention = live.retentionType;
  s.clientType = live.clientType;
  // For the type OWN the client id is forced to OWN, whatever id the live record still holds from
  // another type.
  s.clientId = live.clientType == "OWN" ? std::string("OWN") : live.clientId;
  s.marketProtection = live.marketProtection;
  s.keyStrokes = live.keyStrokes;
  s.defaultFocus = live.defaultFocus;
  return s;
}

void WireOrderEntrySettings() {
  OrderEntrySettingsHooks& h = OrderEntrySettingsSeams();
  h.mainWindow = [] { return Frame().mainWindow; };
  h.files = Files;
  h.loggedOn = LoggedOn;
  h.traderId = [] { return uint32_t(HostLink().traderId); };
  h.userCategory = [] { return Session().userCategory; };
  h.applyFastOrderEntrySettings = [] { ApplyFastOrderEntrySettings(); };
  h.updateLimitCaptions = [] { UpdateLimitCaptions(); };
  h.clientInShortList = [](std::string_view type, std::string_view id) { return IsClientInShortList(type, id) == 1; };
  // One home for the market protection in force: the log-on's; every order window shows it.
  h.publishMarketProtection = [](std::string_view text, float value) {
    // The record is filled before the display hook is called, so code that reads it from there
    // finds the new value. Both texts are made equal here, and the number is stored as given,
    // without checking it against the text.
    MarketProtectionState& m = Logon().marketProtection;
    m.valueText = std::string(text);
    m.settingsText = m.valueText;
    m.value = value;
    Logon().hooks.showMarketProtection(text);
  };
  h.readLimitSwitches = [] {
    const OrderEntryWarnings& w = Session().orderEntryWarnings;
    SingleOrderLimitSwitches s;
    s.g_wCheckOrderValue = w.singleOrderValueOn ? 1 : 0;
    // The session's value is cut to a whole number here, so a fraction would not survive a read
    // followed by a store.
    s.g_lOrderValueLimit = int32_t(w.singleOrderValue);
    s.g_wCheckOrderQty = w.singleOrderQuantityOn ? 1 : 0;
    s.g_lOrderQtyLimit = w.singleOrderQuantity;
    // The warning is passed as a number, unlike the other switches, which become 0 or 1.
    s.g_wShortClientWarning = int16_t(w.shortClientWarning);
    s.g_wShortClientNotAllowed = w.shortClientRefused ? 1 : 0;
    return s;
  };
  h.storeLimitSwitches = [](const SingleOrderLimitSwitches& s) {
    OrderEntryWarnings& w = Session().orderEntryWarnings;
    // Only a switch of exactly 1 counts as on. A limit that is off is stored as 0, not kept:
    // switch 0 with limit 500 stores 0, and the next read gives 0 for both.
    w.singleOrderValueOn = s.g_wCheckOrderValue == 1;
    w.singleOrderValue = s.g_wCheckOrderValue == 1 ? double(s.g_lOrderValueLimit) : 0.0;
    w.singleOrderQuantityOn = s.g_wCheckOrderQty == 1;
    w.singleOrderQuantity = s.g_wCheckOrderQty == 1 ? s.g_lOrderQtyLimit : 0;
    w.shortClientWarning = s.g_wShortClientWarning;
    w.shortClientRefused = s.g_wShortClientNotAllowed == 1;
  };
  // The auction offers' batch window and the administrator's rectification file have no list in this version.
  h.batchListCounts = [] {
    // The place in the array tells which list is meant, so the two zeros must stay to keep the
    // third count in its place.
    return std::array<int, 4>{ListRows(BatchOrderWindow().list), 0, ListRows(BatchRectWindow().list), 0};
  };
  h.enableProfilesOrderButton = [](bool enable) {
    // When the profiles window is not open there is no button to change.
    if (const platform::Hwnd profiles = ProfilesWindow(); profiles != 0)
      platform::EnableWindow(platform::GetDlgItem(profiles, kProfilesOrderButton), enable);
  };
  h.profilesWindow = ProfilesWindow;
  // The help file cannot be shown here; its topic is named instead, as the main window's help command does.
  h.showHelp = [](const char* file, int context) {
    platform::MessageBox(OrderEntrySettings().window, "Help \"" + std::string(file) + "\": context " + std::to_string(context),
                         "NARV Help", platform::MB_OK);
  };
  Logon().hooks.showMarketProtectionSetting = ShowMarketProtectionSetting;
  // The main window shows the single-order limits in force as soon as it has made the window.
  SetChildWindowCreator("FASTOECONFIG", [](platform::Hwnd mainWindow) {
    const platform::Hwnd window = CreateOrderEntrySettingsWindow(mainWindow);
    // Needs the window's controls, so it runs after the creation and is skipped when that failed;
    // the null handle is then returned to the caller.
    if (window != 0) ShowSingleOrderLimitSettings(window);
    return window;
  });
}

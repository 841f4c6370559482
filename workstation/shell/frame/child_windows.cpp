#include "workstation/shell/frame/child_windows.h"

#include <deque>
#include <map>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

// Template name, caption, the system's creator, visible at start.
const std::vector<ChildWindowEntry> kChildWindows = {
    {"TOUCHLINE", "Touchline -- KDP", "CreateTouchlineWindow"},
    {"DETAILS", "Scrip Details", "CreateScripDetailsWindows"},
    {"DETAILS2", "Scrip Details", "CreateScripDetailsWindows"},
    {"DETAILS1", "Scrip Details", "CreateScripDetailsWindows"},
    {"NEWDETAILS", "Deeper Market", "CreateDeeperMarketWindow"},
    {"CLIENTPROFILE", "Client Profiling", "CreateClientProfilingWindow"},
    {"FASTOECONFIG", "Order Entry Settings", "CreateOrderEntrySettingsWindow"},
    {"ORDERENTRY", "Order Entry", "CreateOrderWindows"},
    {"PENDINGORDERS", "Pending Orders", "CreateOrderWindows"},
    {"RETURNEDORDERS", "Returned Orders", "CreateOrderWindows"},
    {"EXECUTEDORDERS", "Fully Executed Orders", "CreateOrderWindows"},
    {"FASTORDERENTRY", "Fast Order Entry", "CreateFastOrderEntryWindow"},
    {"SCRIPSTATS", "Scrip Statistics", "CreateScripStatsWindow"},
    {"BUYBACKORDS", "Buy Back", "CreateBuyBackWindow"},
    {"NEWSTOPLOSS", "StopLoss Entry", "CreateStopLossWindows"},
    {"RETSLORDERS", "Returned StopLoss Orders", "CreateStopLossWindows"},
    {"TRADESINFO", "Saudas", "CreateTradesInfoWindow"},
    {"LIST1", "News", "CreateNewsWindow"},
    {"MPOSITION", "NetPosition(Scripwise)", "CreateScripPositionWindow"},
    {"NEWSCRIPPROFILE", "Scrip Profiling", "CreateScripProfileWindow"},
    {"SCRIPHELP", "Scrip Help", "CreateScripHelpWindow"},
    {"OFFERENTRY", "Offer Entry", "CreateOfferWindows"},
    {"PENDAUCOFF", "Pending Offers", "CreateOfferWindows"},
    {"AUCBATCHENTRY", "Batch Offers", "CreateAuctionBatchEntryWindow"},
    {"DLGODDGRAB", "Grab OddLots", "CreateOddLotGrabWindow"},
    {"CPOSITION", "NetPosition(Clientwise)", "CreateClientPositionWindow"},
    {"WARNING", "Warning", "CreateBuyLimitWarningBox"},
    {"WARNINGSELL", "Warning", "CreateSellLimitWarningBox"},
    {"BASKETENTRY", "Basket Entry", "CreateBasketEntryWindow"},
    {"BASKETPROFILE", "Basket Profiling", "CreateBasketProfileWindow"},
    {"OIDLG", "Open Interest", "CreateOpenInterestWindow"},
    {"OPTIONCHAIN", "Derv Chain", "CreateOptionChainWindow"},
    {"OPTIONCALCULATOR", "Option Calculator", "CreateOptionCalculatorWindow"},
    {"GROUPLIMITS", "CM Limits", "CreateCmLimitsWindow"},
    {"TICKERWIN", "Ticker", "CreateTickerWindow", true},
    {"INDEXWIN", "Index Ticker", "CreateIndexTickerWindow", true},
    {"ALLINDEXWIN", "All Indices", "CreateAllIndexWindow"},
    {"TRDTIC", "Trade Ticker", "CreateTradeTickerWindow"},
    {"INDEX", "Index", "CreateIndexWindow"},
    {"RELEASE", "Release Notes", "CreateReleaseNoteWindow"},
    {"STATSTIC", "Queue Status", "CreateQueueStatusWindow"},
    {"ADMINTRADES", "Admin", "CreateAdminTradesWindows"},
    {"ONLINETRADEFEED", "Online Trade Feed", "CreateAdminTradesWindows"},
    {"PROFILES", "Profiles", "CreateProfilesWindow"},
    {"FONTBOX", "Printer Font", "CreatePrinterFontWindow"},
    {"BATLOAD", "Batch Orders", "CreateBatchOrderWindow"},
    {"SIXSEVEN", "6A7A Authorisation", "Create6A7AAuthorisationWindow"},
    {"TRADELIMIT", "Trade Limits", "CreateTradeLimitWindow"},
    {"TRADELIMITALL", "Trader Limit Details", "CreateTraderLimitDetailsWindow"},
    {"LOADSWLIMITS", "Batch Load SW Limits", "CreateBatchLimitsWindow"},
    {"SCRIPWISELIMIT", "Group Limits ", "CreateScripLimitsWindow"},
    {"RESETPASSWORD", "Reset Password", "CreateResetPasswordWindow"},
    {"DEMATBRK", "Demat BreakUp", "CreateDematBreakupWindow"},
    {"CUMPOSWHTOFI", "WH to FI", "CreateWhToFiWindow"},
    {"MEMBERINFO", "Collateral Addition", "CreateCollateralAdditionWindow"},
    {"TRBRDNLD", "Trade Download", "CreateTradeDownloadWindow"},
    {"TNSALES", "Time And Sale", "CreateTimeAndSaleWindow"},
    {"AUCTIONTRADE", "Auction Trade", "CreateAuctionTradeWindow"},
    {"LIMITMONITOR", "Risk Monitor", "CreateRiskMonitorWindow"},
    {"ADMINDELV", "SD Trades", "CreateDeliveriesViewWindow"},
    {"SDEPCHVIEW", "SD Trades View", "ChViewDlgProc"},
    {"CHENTRY", "SD Trades Entry", "ShowClearingHouseEntryWindow"},
    {"DETAILDMBRK", "Demat Details -- ", "CreateDetailDematBreakupWindow"},
    {"LOADFILEDLG", "Load File Errors", "CreateChLoadErrorsWindow"},
    // The log-on password change box, made on first use (the log-on box's
    // "Change &Password"); the log-on folder installs its creator.
    {"PASSWORDCHANGE", "Change Password", "CreateChangePasswordDialog"},
    // Stand-ins of the log-on folder's windows until it brings its own.
    {"LOGONBOX", "System Access", "CreateLogonBox"},
    {"LOGONDETAILS", "Logon Details", "CreateLogonDetailsWindow"},
};

// Names only: each one is resolved through FindChildWindow when its window is made, so a name here
// needs an entry in the table above or among the dormant windows. A name found in neither place
// gives 0 from CreateChildWindow, without a log line.
const std::vector<std::string_view> kCreationOrder = {
    "TOUCHLINE", "DETAILS", "DETAILS2", "DETAILS1", "NEWDETAILS", "CLIENTPROFILE", "FASTOECONFIG",
    "ORDERENTRY", "PENDINGORDERS", "RETURNEDORDERS", "EXECUTEDORDERS", "FASTORDERENTRY", "SCRIPSTATS",
    "BUYBACKORDS", "NEWSTOPLOSS", "RETSLORDERS", "TRADESINFO", "LIST1", "MPOSITION", "NEWSCRIPPROFILE",
    "SCRIPHELP", "OFFERENTRY", "PENDAUCOFF", "AUCBATCHENTRY", "DLGODDGRAB", "CPOSITION", "WARNING",
    "WARNINGSELL", "BASKETENTRY", "BASKETPROFILE", "OIDLG", "OPTIONCHAIN", "OPTIONCALCULATOR", "GROUPLIMITS",
    // Dormant windows (their table entries from their wiring) made hidden with the main window.
    "COMMONORDERENTRY", "AUCREPBOX", "HEADLINES", "EDIT",
};

const std::vector<std::string_view> kDockedOrder = {"TICKERWIN", "INDEXWIN", "ALLINDEXWIN", "TRDTIC"};

// The map is built on the first call, so a creator can be installed at any point of the start
// without depending on the order in which globals are initialised. The transparent std::less<>
// lets CreateChildWindow search with a string_view without making a std::string first.
std::map<std::string, ChildWindowCreator, std::less<>>& Creators() {
  static std::map<std::string, ChildWindowCreator, std::less<>> creators;
  return creators;
}

// The stand-ins' templates live as long as the program: dialogs keep views of their texts.
const platform::DialogTemplate& PlaceholderTemplate(const ChildWindowEntry& entry) {
  // A deque, because adding at its end leaves references to the earlier templates valid; a vector
  // would move them when it grows, and open dialogs would be left with views into freed memory.
  static std::deque<platform::DialogTemplate> templates;
  // A window destroyed and made again finds its earlier template here, so the deque grows by at
  // most one template for each name.
  for (const platform::DialogTemplate& t : templates)
    if (t.name == entry.templateName) return t;
  return templates.emplace_back(
      entry.templateName, entry.caption,
      platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX |
          (entry.visibleAtStart ? platform::WS_VISIBLE : 0u),
      platform::DlgRect{0, 0, 220, 60}, platform::DialogFont{},
      std::vector<platform::DialogItem>{platform::dlg::CText("Not available in this version", -1, {10, 20, 200, 12})});
}

// Makes the dialog and nothing more: recording the handle, registering the receiver and restoring
// the position are left to CreateChildWindow.
platform::Hwnd StandInCreator(const ChildWindowEntry& entry, platform::Hwnd mainWindow) {
  return platform::CreateDialog(PlaceholderTemplate(entry), mainWindow, PlaceholderDialogProc);
}

}  // namespace

const std::vector<ChildWindowEntry>& ChildWindowTable() { return kChildWindows; }

// The table is searched before the dormant windows, so a name present in both resolves to the
// table's entry. The result is null when neither knows the name, and callers must test for that.
const ChildWindowEntry* FindChildWindow(std::string_view templateName) {
  for (const ChildWindowEntry& entry : kChildWindows)
    if (entry.templateName == templateName) return &entry;
  const DormantWindow* dormant = FindDormantWindow(templateName);
  return dormant ? &dormant->entry : nullptr;
}

const std::vector<std::string_view>& CreationChildWindows() { return kCreationOrder; }
const std::vector<std::string_view>& DockedChildWindows() { return kDockedOrder; }

void SetChildWindowCreator(std::string_view templateName, ChildWindowCreator creator) {
  Creators()[std::string(templateName)] = std::move(creator);
}

void ClearChildWindowCreators() { Creators().clear(); }

// Does not store or register the handle. A creator that returns it to CreateChildWindow gets both
// done there, but not the position: a window from an installed creator counts as the subsystem's
// own, so its place is not restored.
platform::Hwnd CreateStandInWindow(std::string_view templateName, platform::Hwnd mainWindow) {
  const ChildWindowEntry* entry = FindChildWindow(templateName);
  return entry ? StandInCreator(*entry, mainWindow) : 0;
}

// Safe to call repeatedly for one name: a kept handle is returned only while IsWindow still
// confirms it. After a window was destroyed without being forgotten, the stale handle fails that
// test, a new window is made, and its handle replaces the old one in both places.
platform::Hwnd CreateChildWindow(std::string_view templateName) {
  FrameState& frame = Frame();
  if (platform::Hwnd existing = ChildWindow(templateName); existing != 0 && platform::IsWindow(existing))
    return existing;
  const ChildWindowEntry* entry = FindChildWindow(templateName);
  // An installed creator alone is not enough: without an entry the name is refused before the
  // creators are searched.
  if (!entry) return 0;
  auto own = Creators().find(templateName);
  const bool standIn = own == Creators().end() || !own->second;
  const platform::Hwnd hwnd = standIn ? StandInCreator(*entry, frame.mainWindow) : own->second(frame.mainWindow);
  // Nothing has been recorded at this point, so a failed creation leaves no handle behind and the
  // next call simply tries again.
  if (hwnd == 0) {
    FrameLog(std::string(entry->creator) + ": " + std::string(templateName) + " could not be created");
    return 0;
  }
  // A subsystem's own window places itself; a stand-in is placed where it was left.
  if (standIn) frame.parts.restoreWindowPosition(hwnd, templateName);
  // The handle is kept only after the creator has returned. Code that runs inside the creator,
  // such as a WM_INITDIALOG handler, cannot yet find the new window in Frame().children.
  frame.children[std::string(templateName)] = hwnd;
  RegisterReceiver(templateName, hwnd);
  return hwnd;
}

// Works on the records only and leaves the window itself alone. The receiver is set to 0 even when
// no handle was kept, so calling it twice or for an unknown name does no harm to the map.
void ForgetChildWindow(std::string_view templateName) {
  FrameState& frame = Frame();
  auto it = frame.children.find(templateName);
  if (it != frame.children.end()) frame.children.erase(it);
  RegisterReceiver(templateName, 0);
}

// The handle is read first because forgetting drops it. The records are cleared before the window
// is destroyed, so code that runs during the destruction no longer finds it in Frame().children.
// The IsWindow test covers a window that has already gone by itself.
void DestroyChildWindow(std::string_view templateName) {
  const platform::Hwnd hwnd = ChildWindow(templateName);
  ForgetChildWindow(templateName);
  if (hwnd != 0 && platform::IsWindow(hwnd)) platform::DestroyWindow(hwnd);
}

intptr_t PlaceholderDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam, platform::LParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      return 1;
    // A toggle judged by the window's present state: the same message sent twice leaves the window
    // as it was. The acknowledgement below is set on hiding as well as on showing.
    case ipc::AM_SHOW_HIDE:
      if (platform::IsWindowVisible(dialog)) {
        platform::ShowWindow(dialog, platform::SW_HIDE);
      } else {
        platform::ShowWindow(dialog, platform::SW_SHOW);
        platform::BringWindowToTop(dialog);
        platform::SetFocus(dialog);
      }
      // A stand-in downloads nothing: a saved workspace's restore goes on at once.
      HostLink().workspaceLoadAck.Set();
      return 1;
    // Closing hides instead of destroying, so the handle in Frame().children and in the receivers
    // stays valid and the next AM_SHOW_HIDE brings the same window back.
    case platform::WM_CLOSE:
      platform::ShowWindow(dialog, platform::SW_HIDE);
      return 1;
    // The position is saved under the dialog's own template name, not through Frame().children, so
    // it still works when DestroyChildWindow has already forgotten the handle.
    case platform::WM_DESTROY:
      // As every window of the workstation does: its place is kept for the next run.
      Frame().parts.saveWindowPosition(dialog, platform::DialogTemplateName(dialog));
      return 0;
    default:
      return 0;
  }
}

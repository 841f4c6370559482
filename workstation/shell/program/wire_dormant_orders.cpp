/*
 * Connects the two dormant order windows to the running workstation by filling hook slots with
 * small lambdas, which read the shared session, host link, frame and limit state at the moment
 * they are called. Where a slot may already hold a handler, that handler is captured first and the
 * new one passes on to it, so several pieces can share one slot. Host messages and menu commands
 * come in through the frame's parts and lead to a window; the answers to its orders come back
 * through the pending orders' hook and are split there by origin.
 */
#include "workstation/shell/program/wire_dormant_orders.h"

#include <filesystem>
#include <system_error>

#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/dormant/commonorder/common_order_entry_window.h"
#include "workstation/dormant/commonorder/qorn_order_file.h"
#include "workstation/dormant/slp/slp_order_entry_window.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/series_product_masters.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/orderkinds/batch/batch_order_window.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/book/trades_state.h"

namespace {

constexpr std::string_view kCommonOrderEntryName = "COMMONORDERENTRY";
constexpr std::string_view kSlpOrderEntryName = "SLPORDERENTRY";

std::filesystem::path ExportFolder() { return Frame().installFolder / "Export"; }

// The outside order program reads its day file from "Export\Order".
void MakeOrderFolder() {
  // The error code overload keeps a file system failure from throwing. The code is not looked at
  // afterwards, so window creation goes on even when the folder could not be made; a folder that
  // already exists is no error.
  std::error_code error;
  std::filesystem::create_directories(ExportFolder() / "Order", error);
}

// Builds a new snapshot on each call from two sources: the warnings come from the session's order
// entry settings, the limits and rights from the limit engine. The warning switches leave as 1 or
// 0, the checks as 'Y' or 'N'.
CommonOrderLimitValues TraderLimitValues() {
  const TraderLimitState state = Limits().State();
  const OrderEntryWarnings& w = Session().orderEntryWarnings;
  CommonOrderLimitValues v;
  v.quantityWarningOn = w.singleOrderQuantityOn ? 1 : 0;
  v.quantityWarningLimit = w.singleOrderQuantity;
  v.valueWarningOn = w.singleOrderValueOn ? 1 : 0;
  v.valueWarningLimit = int32_t(w.singleOrderValue);
  // Anything other than 'Y', a zero byte included, becomes 'N', so the reader meets only these two
  // letters.
  v.grossBuyCheck = state.buyLimitCheck == 'Y' ? 'Y' : 'N';
  v.grossBuyLeft = state.equity.remainingBuyValue;
  v.grossSellCheck = state.sellLimitCheck == 'Y' ? 'Y' : 'N';
  v.grossSellLeft = state.equity.remainingSellValue;
  const TraderRights rights = Limits().Rights();
  // Either right is enough and both sides get the same answer: avmTrading 'N' with
  // unrestrictedTrading 'Y' gives 'Y' for buying and for selling.
  const bool avm = rights.avmTrading == 'Y' || rights.unrestrictedTrading == 'Y';
  v.avmBuyAllowed = v.avmSellAllowed = avm ? 'Y' : 'N';
  return v;
}

// The users who see no trades ticker: an administrator, and user types 5, 10 and 15.
bool SeesNoTicker() {
  const HostLinkState& h = HostLink();
  const int type = h.userCategory;
  return IsAdministratorTerminal(h) || type == 5 || type == 10 || type == 15;
}

// The toolbar button of 1877 (hidden at start-up, disabled by the user
// category's rules) shows and works once a session holds scrips marked for
// lending and borrowing. Chained at the main window's creation, after the
// frame's own session hook is in place.
void ShowSlpButtonAtSessionReady() {
  SessionHooks& session = Session().hooks;
  // The earlier handler is taken out as a function before the slot is overwritten. Calling through
  // the slot itself would make this lambda call itself without end.
  session.sessionStateChanged = [earlier = session.sessionStateChanged.function()] {
    if (earlier) earlier();
    // Tested anew at each state change. When either condition fails the button is left as it
    // stands; it is not hidden again.
    if (!HostLink().sessionStarted || !AnySlpScrip()) return;
    MainToolbarHide(kSlpOpenerCommand, false);
    MainToolbarEnable(kSlpOpenerCommand, true);
  };
}

void WireCommonOrderEntry() {
  CommonOrderEntryHooks& h = CommonOrderEntry().hooks;
  h.marketWatchScrip = []() -> int32_t {
    const platform::Hwnd watch = ChildWindow("TOUCHLINE");
    // -1 means no scrip. It is given when the touchline window does not exist or is hidden, even
    // if the watch state still holds a selected scrip.
    return watch != 0 && platform::IsWindowVisible(watch) ? Watch().selectedScrip : -1;
  };
  h.marketSession = [] { return int(MarketSessionState()); };
  h.outsideProgramReady = [] {
    // The running flag alone is not enough: the program's window must also be found by its class,
    // so a program marked as running but without its window counts as not ready.
    return Frame().outsideOrderProgramRunning && platform::FindWindow(ipc::kOutsideOrderProgramClass, "") != 0;
  };
  h.qornOrderFile = [] {
    const SessionState& s = Session();
    return QornOrderFileName(ExportFolder(), s.day, s.month, s.twoDigitYear, HostLink().memberId, HostLink().traderId);
  };
  h.addTickerLine = [](std::string_view text, char side) {
    if (!HostLink().sessionStarted || SeesNoTicker()) return;
    // The strip's refresh and the growth step run only when AddTickerLine returns true.
    if (!AddTickerLine(std::string(text), side)) return;
    Trades().hooks.refreshTickerStrip();
    GrowTickerWhenFull();
  };

  // Made with the main window (its creation list names it); its item of
  // "More &Windows" shows and hides it as command 1825 does.
  AddDormantWindow({{kCommonOrderEntryName, "Common Order Entry", "CreateCommonOrderEntry"},
                    [](platform::Hwnd mainWindow) {
                      // The window pairs the scrips through the series and product masters.
                      ReloadSeriesProductMasters(ScripMaster());
                      MakeOrderFolder();
                      ShowSlpButtonAtSessionReady();
                      return CreateCommonOrderEntry(mainWindow);
                    },
                    "&Common Order Entry"});
  h.destroyed = [] { ForgetChildWindow(kCommonOrderEntryName); };
  Session().hooks.reloadSeriesProductMasters = [] { ReloadSeriesProductMasters(ScripMaster()); };
  OrderEntryFields().hooks.resetCommonOrderEntryFields = ResetCommonOrderEntryFields;
  OrderEntryFields().hooks.traderLimits = TraderLimitValues;

  // AM_COE_OPEN and the outside program's result reach the main window
  // (the public one) and go on to the window.
  FrameParts& parts = Frame().parts;
  // Claims two messages and leaves the rest to the earlier handler. Returning false, when there is
  // no earlier handler, tells the caller that nobody dealt with the message.
  parts.handleMainWindowHostMessage = [earlier = parts.handleMainWindowHostMessage.function()](
                                          platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam, platform::LResult& result) {
    if (message == ipc::AM_COE_OPEN || message == platform::WM_COPYDATA) {
      const platform::Hwnd window = CommonOrderEntry().window;
      // Set before the window is tested, so the sender gets 0 when there is no Common Order Entry.
      // The message still counts as handled then, and the earlier handler does not see it.
      result = 0;
      if (window == 0) return true;
      // Copied data goes straight to the window's function, whose yes or no becomes the 1 or 0 the
      // sender reads. AM_COE_OPEN is sent on to the window and leaves the result at 0.
      if (message == platform::WM_COPYDATA) result = CommonOrderCopyData(lParam) ? 1 : 0;
      else platform::SendMessage(window, ipc::AM_COE_OPEN, wParam, lParam);
      return true;
    }
    return earlier ? earlier(hwnd, message, wParam, lParam, result) : false;
  };
}

void WireSlpOrderEntry(AllocateMemoryHooks& allocate) {
  SlpOrderEntryHooks& h = SlpOrderEntry().hooks;
  h.marketSession = [] { return int(MarketSessionState()); };
  h.enableBatchLoadControls = [](bool enable) { EnableBatchLoadControls(enable ? 1 : 0); };
  // One link in a chain of allocations for the same n. If an earlier store fails, this one is not
  // attempted and shows no message of its own; false from either tells the caller that the whole
  // step failed.
  allocate.otherSubsystemStores = [earlier = allocate.otherSubsystemStores.function()](int32_t n) {
    if (earlier && !earlier(n)) return false;
    if (SlpPositions().Allocate(n)) return true;
    platform::MessageBox(Frame().mainWindow, "Net Position SLP: Memory Allocation Failure", "Error",
                         platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  };
  Trades().hooks.addTradeToSlpPosition = [](int32_t scripIndex, char side, int32_t quantity, double value) {
    SlpPositions().AddTrade(scripIndex, side, quantity, value);
  };
  // Made on first use of its opener, command 1877.
  AddDormantWindow({{kSlpOrderEntryName, "Z A G SHAREHOLDING LTD---SLP ORDER ENTRY", "CreateSlpOrderEntry"},
                    CreateSlpOrderEntry, ""});
  h.destroyed = [] { ForgetChildWindow(kSlpOrderEntryName); };
}

// The dormant order windows' replies, by their origin.
void WireDormantReplies() {
  Pending().hooks.dormantOrderReply = [](uint16_t origin, int32_t orderIndex, bool failed, int16_t errorCode,
                                         std::string_view text) {
    // Origin 21 goes to the Common Order Entry and any other origin to the lending window, whose
    // reply function takes no error code. A further order window would need its own branch here.
    if (origin == 21) CommonOrderCashReply(orderIndex, failed, errorCode, text);
    else SlpOrderReply(orderIndex, failed, text);
  };
}

void WireCommands() {
  FrameParts& parts = Frame().parts;
  parts.dormantWindowCommand = [earlier = parts.dormantWindowCommand.function()](platform::Hwnd mainWindow,
                                                                                 int command) {
    if (command == kCoeOpenerCommand) {
      // A window handle of 0 skips the message, but the command is still reported as handled, so
      // the earlier handler is not tried with it.
      if (const platform::Hwnd w = CreateChildWindow(kCommonOrderEntryName)) platform::SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
      return true;
    }
    if (command == kSlpOpenerCommand) {
      if (const platform::Hwnd w = CreateChildWindow(kSlpOrderEntryName)) platform::SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
      return true;
    }
    return earlier ? earlier(mainWindow, command) : false;
  };
}

}  // namespace

// The message, command and allocation slots keep only the handler present when this runs. A
// handler assigned to them later without chaining would cut these windows off.
void WireDormantOrders() {
  WireDormantMarketPictures();
  WireCommonOrderEntry();
  WireSlpOrderEntry(Frame().loading.allocateHooks);
  WireDormantReplies();
  WireCommands();
}

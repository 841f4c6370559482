/*
 * Joins basket orders to the order, trade, limit and host link code by filling hooks, and
 * registers the two basket windows by name. The basket build asks for a limit check through one
 * hook; the notices then book an accepted order on the trader's limits and take a deleted one off
 * again through the same function with the opposite sign. Replies from the pending book are posted
 * to the entry window. The store allocation is chained behind the hook already installed, so
 * WireBaskets must run after that hook is set and before the allocation is started.
 */
#include "workstation/shell/program/wire_baskets.h"

#include <cstring>

#include "platform/kernel/named_mutex.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/limits/warnings/limit_captions.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_entry_window.h"
#include "workstation/orderkinds/basket/basket_marks.h"
#include "workstation/orderkinds/basket/basket_notices.h"
#include "workstation/orderkinds/basket/basket_order_log.h"
#include "workstation/orderkinds/basket/basket_order_panel.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_profile_window.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fills/trade_fills.h"
#include "workstation/orders/notices/order_notices.h"
#include "workstation/orders/orderlog/order_log.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"

namespace {

constexpr int kBasketStatusControl = 2565;
constexpr int kBasketSaveKind = 21;
constexpr int kBasketFolderMode = 2;

bool AllocateBasketStores() {
  // The stores are allocated in turn and the first failure ends the chain: later ones are not
  // tried, and nothing here frees those already made.
  return AllocBasketOrderStore() && AllocKilledBasketOrders() && AllocBasketClientList() && AllocBasketTable();
}

// The flagship value of the latest index block: i32 hundredths at +8.
int32_t MorvalValue() {
  int32_t value = 0;
  // The value is copied out bytewise because the block is raw bytes with no promise of alignment.
  // A stored 1234567 stands for 12345.67.
  std::memcpy(&value, IndexTrendFeed().block.bytes + 8, sizeof value);
  return value;
}

char SegmentOf(int32_t scripIndex) {
  const auto& master = ScripMaster().scripMaster;
  // An index with no row in the scrip master, whether negative, past the end or any index while
  // the master is empty, counts as segment 'E'.
  return scripIndex >= 0 && size_t(scripIndex) < master.size() ? master[size_t(scripIndex)].Segment : 'E';
}

// An accepted (sign 1) or deleted (sign -1) scrip order's pending rest on the trader's limits.
void BookBasketOrder(int32_t orderIndex, int sign) {
  const OrderRecord* o = OrderAt(orderIndex);
  if (!o) return;
  LimitEngine& limits = Limits();
  // The rate is in hundredths of a rupee: 200 pending at a rate of 15050 gives 200 * 15050 / 100 =
  // 30100 rupees. The quantity becomes a double first, so a large product cannot overflow an
  // integer.
  const double rupees = double(o->PendingQty) * o->Rate / 100.0;
  // With sign -1 the example books -30100, which cancels the earlier booking only if the pending
  // quantity and the rate are still those it was made with.
  limits.UpdateGroupLimitUsage(o->ScripCode, sign * rupees, o->Side);
  limits.ChargeGrossValue(SegmentOf(o->ScripIndex), o->Side, sign * rupees);
  UpdateLimitCaptions();
  // The scrip limit counts quantity, not rupees, so the same deletion passes -200. Orders of type
  // 'O' leave this limit alone but still count in the group and gross values.
  if (o->OrderType != 'O') limits.UpdateAvailableScripLimit(o->ScripCode, sign * o->PendingQty, o->Side);
}

void WireBasketLimits() {
  BasketBuild().hooks.morvalValue = MorvalValue;
  BasketBuild().hooks.checkOrderLimits = [](const BasketLimitCheck& c) {
    OrderLimitCheck check;
    check.masterIndex = c.scripIndex;
    check.action = 'A';
    check.side = c.side;
    check.orderType = 'B';
    check.recordIndex = c.orderIndex;
    check.quantity = c.quantity;
    check.revealedQty = c.revealedQty;
    check.price = c.rate;
    check.price2 = c.rate;
    // The basket window is read at each check, since it may not exist yet when the hooks are
    // wired.
    check.dialog = uintptr_t(BasketNotices().basketWindow);
    check.statusControl = kBasketStatusControl;
    return Limits().CheckOrderLimits(check);
  };
  BasketNoticeHooks& n = BasketNotices().hooks;
  n.bookAcceptedOrder = [](int32_t orderIndex) { BookBasketOrder(orderIndex, 1); };
  n.releaseDeletedOrder = [](int32_t orderIndex) { BookBasketOrder(orderIndex, -1); };
}

void WireBasketHostLink() {
  BasketNoticeHooks& n = BasketNotices().hooks;
  n.forwardToMessageScreen = [](int32_t code, const void* message, int length) {
    ForwardReplyToMessageScreen(code, message, length);
  };
  // The basket table takes the hook filled just above, so that assignment has to come first.
  Baskets().hooks.forwardToMessageScreen = n.forwardToMessageScreen;
  n.appendOrderLog = [](int32_t orderIndex, int event, int error, std::string_view text) {
    // The log's fields are 16 bits wide: the event keeps its sign, while the error is taken as
    // unsigned, so -1 would be logged as 65535.
    AppendOrderLog(orderIndex, int16_t(event), uint16_t(error), text);
  };
  n.subTraderId = [] { return Logon().subTraderId; };
  n.programLog = [](std::string_view line) { FrameLog(line); };
  n.sendHostRequest = [](const void* request, int length) {
    return SendHostRequest(request, length, 0, BasketNotices().basketWindow);
  };
  Baskets().hooks.releaseProfileButton = [] {
    CheckToolbarButton(2551, false);
    EnableToolbarButton(2551, true);
  };
  BasketLog().hooks.logon = [] {
    const SessionState& s = Session();
    BasketLogonInfo info;
    info.memberId = int32_t(HostLink().memberId);
    info.traderId = int32_t(HostLink().traderId);
    info.userType = uint16_t(s.userCategory);
    info.day = s.day, info.month = s.month, info.century = s.century, info.year = uint16_t(s.twoDigitYear);
    info.hour = s.hour, info.minute = s.minute, info.second = s.second;
    return info;
  };
  BasketLog().hooks.chooseSaveFile = [] {
    std::string path;
    ChooseSaveFile(BasketNotices().basketWindow, kBasketSaveKind, path, kBasketFolderMode);
    // The chooser's own result is not used. The path starts empty, so an empty answer means that
    // no file name was written into it.
    return path;
  };
}

void WireBasketEntryWindow() {
  BasketEntryHooks& h = BasketEntryWindow().hooks;
  h.basketAllowed = [] {
    const TraderRights rights = Limits().Rights();
    // Either right is enough: a trader with unrestricted trading needs no separate basket right.
    return rights.unrestrictedTrading == 'Y' || rights.basketTrading == 'Y';
  };
  // The order-entry settings' protection, read again at every reset.
  h.defaultProtection = [] { return Logon().marketProtection.valueText; };
  h.readClient = [](platform::Hwnd window, std::string_view clientType, std::string& clientId) {
    std::string typed;
    if (!ReadClientId(window, kBasketClientId, kBasketStatus, typed)) return false;
    // Any result but 0 refuses the client. The caller's clientId is written only after both checks
    // pass, so a refusal leaves it as it was.
    if (CheckShortClientList(window, typed, 27, clientType, kBasketClientId) != 0) return false;
    // The resolved id is read after the short client check and replaces the typed one when there
    // is one; otherwise the typed id stands.
    clientId = ShortClientCheck().ResolvedClientId.empty() ? typed : ShortClientCheck().ResolvedClientId;
    return true;
  };
  h.toolbarButton = [](bool shown) {
    CheckToolbarButton(2565, shown);
    // Showing the window only checks the button; closing it unchecks the button and enables it
    // again, so the window can be reopened.
    if (!shown) EnableToolbarButton(2565, true);
  };
  h.locationId = [] { return Session().locationId; };
  // The executed amount reads the trade book, which the trade thread writes.
  BasketPanel().hooks.executedAmount = [](uint64_t basketOrderId) {
    platform::MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex");
    // If the mutex exists but cannot be taken, -1.0 tells the caller that no amount was read, as
    // distinct from a true 0. With no mutex handle the sum is made without a lock. The guard is
    // held until the sum is done.
    if (!guard && HostLink().g_TradePocessingMutex) return -1.0;
    return GetBasketExecutedAmount(basketOrderId);
  };
  SetChildWindowCreator("BASKETENTRY", [](platform::Hwnd mainWindow) { return CreateBasketEntryWindow(mainWindow); });
}

void WireBasketProfileWindow() {
  Baskets().hooks.profileStatus = [](std::string_view text) {
    // Without a profile window the text is dropped; it is not kept for a later one.
    if (const platform::Hwnd profile = BasketProfileWindow().window) platform::SetDlgItemText(profile, kProfileReply, text);
  };
  BasketProfileWindow().hooks.toolbarButton = [](bool shown) {
    CheckToolbarButton(2551, shown);
    if (!shown) EnableToolbarButton(2551, true);
  };
  SetChildWindowCreator("BASKETPROFILE",
                        [](platform::Hwnd mainWindow) { return CreateBasketProfileWindow(mainWindow); });
}

}  // namespace

void WireBaskets(AllocateMemoryHooks& hooks) {
  // The hook holds one function, so the one already there is captured before it is replaced and is
  // called first. Without this the stores of the subsystems wired earlier would not be allocated.
  // If the earlier function fails, the basket stores are not tried.
  hooks.otherSubsystemStores = [earlier = hooks.otherSubsystemStores.function()](int32_t n) {
    if (earlier && !earlier(n)) return false;
    return AllocateBasketStores();
  };
  Fills().hooks.markBasketOrder = MarkBasketOrder;
  HostLink().hooks.basketOrderCount = [] { return BasketStore().count; };
  TradePipeline().hooks.isBasketOrder = IsBasketOrder;
  Notices().hooks.moveBasketOrderToKilled = MoveBasketOrderToKilled;
  // The pending book's answers to a basket's scrip orders: the next order goes.
  Pending().hooks.basketMessage = [](platform::WParam wParam, platform::LParam lParam) {
    // The reply is posted, not sent, so the pending book finishes its own work before the entry
    // window reacts. With no entry window the reply is dropped.
    if (const platform::Hwnd entry = BasketEntryWindow().window)
      platform::PostMessage(entry, AM_BASKET_ORDER_REPLY, wParam, lParam);
  };
  // The build's status hook is looked up when a text arrives, so it may be installed after this
  // wiring.
  Pending().hooks.basketStatus = [](std::string_view text) { BasketBuild().hooks.status(text, false); };
  // Takes the hook set on the line before, so the two must stay in this order.
  Notices().hooks.basketStatus = Pending().hooks.basketStatus;
  WireBasketLimits();
  WireBasketHostLink();
  WireBasketEntryWindow();
  WireBasketProfileWindow();
}

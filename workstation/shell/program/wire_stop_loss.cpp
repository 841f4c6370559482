/*
 * Connects the stop-loss book, its windows and its reply handling to the rest of the workstation
 * by filling tables of callbacks. WireStopLoss stores the callbacks; nearly all the work happens
 * later, when the stop-loss code calls them. Window handles, limits and log-on values are
 * therefore looked up at the moment of a call, not at wiring. Two callbacks, the store allocation
 * and the market protection display, extend a function already installed and run it first, so the
 * order in which subsystems are wired decides the order in which these run.
 */
#include "workstation/shell/program/wire_stop_loss.h"

#include <cstring>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/limits/warnings/limit_captions.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/masscancel/mass_cancellation.h"
#include "workstation/orders/notices/stop_loss_replies.h"
#include "workstation/orders/pending/pending_rows.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/market/broadcast/broadcast_state.h"

namespace {

constexpr int kStopLossSaveKind = 32;
constexpr int kGiveBackBooking = 6;

// Turns the percentage into hundredths, with any negative value meaning no protection. The cast
// truncates, so 0.005 is added first to round to the nearest hundredth: 1.15 held as a float
// slightly below that value would give 114, but (1.15 + 0.005) * 100 is about 115.5 and gives 115.
// The result must fit int16_t, which allows percentages up to 327.67.
int16_t ProtectionSetting() {
  const float percent = Logon().marketProtection.value;
  return percent < 0 ? kNoMarketProtection : int16_t((percent + 0.005f) * 100);
}

// Step 22 of AllocateMemory: the table of 1000 records, initialised.
bool AllocateStopLossStore() {
  // The records are initialised only after the allocation succeeded, and the reply code gets its
  // pointer to them last, so a failure leaves StopLoss().table as it was.
  StopLossTableState& t = StopLossTable();
  if (!AllocStopLossTable()) return false;
  t.highIndex = InitStopLossRecords(0);
  StopLoss().table = &t.records;
  return true;
}

// Scans the trade book for a trade of this order id on this scrip. Order id alone is not enough: a
// trade whose scrip resolves to another code is passed over and the scan goes on. If the scrip id
// can't be resolved to an entry of the scrip master, the matching order id decides and the answer
// is true.
bool TradeCarriesOrder(int32_t scripCode, int64_t orderId) {
  for (int32_t i = 0; i < TradeCount(); ++i) {
    const TradeRecord* t = TradeAt(i);
    if (!t || t->OrderId != orderId) continue;
    // The length is bounded by the field size, so an id that fills the whole field without a
    // terminating zero is still read correctly.
    const std::string_view id(t->ScripId, strnlen(t->ScripId, sizeof t->ScripId));
    const int32_t scrip = FindScripById(id);
    const auto& master = ScripMaster().scripMaster;
    if (scrip < 0 || size_t(scrip) >= master.size() || master[size_t(scrip)].ScripCode == scripCode) return true;
  }
  return false;
}

void WireBookHooks() {
  StopLossHooks& h = StopLossBook().hooks;
  h.checkOrderLimits = [](const OrderLimitCheck& c) { return Limits().CheckOrderLimits(c); };
  h.updateGroupLimitUsage = [](int32_t code, double value, char side) { Limits().UpdateGroupLimitUsage(code, value, side); };
  h.applySpreadOrderLimits = [](int32_t scripIndex, int32_t quantity, char side) {
    return Limits().ApplySpreadOrderLimits(scripIndex, quantity, side, 0, 'G');
  };
  h.exposureValue = [](int32_t scripIndex, int32_t quantity, int32_t rate) {
    return Limits().GetExposureValue(scripIndex, quantity, rate);
  };
  // The limit record for this index is built from the returned quantity and value before the
  // release call, which names the same scrip and index.
  h.releaseReturnedBooking = [](int32_t quantity, double rupees, int32_t scripIndex, int32_t index) {
    Limits().BuildOrderLimitRecord(quantity, rupees, scripIndex, index, true);
    Limits().ReleaseOrderLimits(scripIndex, index, kGiveBackBooking);
  };
  h.recalculateLimits = [] { Limits().RecalculateLimitUtilisation(); };
  h.updateLimitCaptions = UpdateLimitCaptions;
  h.remainingGrossLimits = [](char segment, double& buy, double& sell) {
    // State() is held in a local copy because the reference chosen below points into it. Any
    // segment other than 'E' or 'X' reads the derivatives figures.
    const TraderLimitState s = Limits().State();
    const SegmentLimitState& g = segment == 'E' ? s.equity : segment == 'X' ? s.currency : s.derivatives;
    buy = g.remainingBuyValue;
    sell = g.remainingSellValue;
  };
  h.forwardToMessageScreen = [](int32_t kind, const void* message, int length) {
    ForwardReplyToMessageScreen(kind, message, length);
  };
  // SendMessage returns only after the receiver has handled the message, so the notice pointer
  // needs to stay valid just for this call. With no receiver window the trigger is dropped here.
  h.triggerToPendingOrders = [](int32_t index, const uint8_t* notice) {
    if (const platform::Hwnd w = ReceiverWindow(kPendingOrdersReceiver))
      platform::SendMessage(w, kStopLossTriggerMessage, platform::WParam(index), reinterpret_cast<platform::LParam>(notice));
  };
  h.tradeCarriesOrder = TradeCarriesOrder;
  h.marketSession = [] { return int(MarketSessionState()); };
  // An unknown segment letter falls back to equity here, unlike remainingGrossLimits, where it
  // falls back to derivatives.
  h.loggedIn = [](char segment) {
    const auto& flags = Logon().segmentLogonFlags;
    const int i = segment == 'X' ? kSegmentCurrencyIndex : segment == 'D' ? kSegmentDerivativeIndex : kSegmentEquityIndex;
    return flags[size_t(i)] != 0;
  };
  h.locationId = [] { return int64_t(Session().locationId); };
  h.marketProtectionText = [] { return Logon().marketProtection.valueText; };
  // The resolved id is read after the check has run and is handed back whatever the answer, so the
  // caller must look at the answer before using it.
  h.checkShortClient = [](platform::Hwnd dialog, std::string_view client, std::string_view type, std::string& resolved) {
    const int answer = CheckShortClientList(dialog, client, 7, type, kStopLossClientId);
    resolved = ShortClientCheck().ResolvedClientId;
    return answer;
  };
  h.box = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t flags) {
    return platform::MessageBox(owner, text, caption, flags);
  };
  h.beep = [](int times) {
    for (int i = 0; i < times; ++i) platform::MessageBeep(0);
  };
  h.chooseSaveFile = [](platform::Hwnd owner) {
    // The path starts empty and comes back as the chooser leaves it; the chooser's own return
    // value is not used.
    std::string path;
    ChooseSaveFile(owner, kStopLossSaveKind, path, 0);
    return path;
  };
  h.rowColours = [](uint32_t& buy, uint32_t& sell, uint32_t& background) {
    const PendingRowColours c = PendingColoursNow();
    buy = c.buy;
    sell = c.sell;
    background = c.background;
  };
  // The button is enabled whether it is checked or not, so unchecking it also makes it available
  // again.
  h.toolbarButton = [](int id, bool checked) {
    CheckToolbarButton(id, checked);
    EnableToolbarButton(id, true);
  };
}

// What the stop-loss replies of the pending-order book do to the window.
void WireReplySeams() {
  StopLossSeams& s = StopLoss();
  // Looks the window up on each call. The callbacks are stored before the window exists, so a
  // handle captured here would stay zero.
  auto window = [] { return StopLossBook().window; };
  s.status = [](std::string_view text) { SetStopLossStatus(text); };
  s.enableButtons = [window] { EnableStopLossButtons(platform::GetDlgItem(window(), kStopLossSide), true); };
  s.focus = [window] {
    if (window()) platform::SetFocus(platform::GetDlgItem(window(), kStopLossSide));
  };
  s.addItem = [](int32_t i) { AddStopLossItem(i); };
  s.updateItem = UpdateStopLossItem;
  s.removeItem = RemoveStopLossItem;
  s.clearRecord = ClearStopLossRecord;
  s.clearFields = ClearStopLossFields;
  s.resetEntry = ResetStopLossEntry;
  s.setTitle = SetStopLossTitle;
  // Only these three controls are enabled again, and nothing happens while the window does not
  // exist.
  s.restoreEntryControls = [window] {
    for (int id : {kStopLossSide, kStopLossScrip, kStopLossClientId})
      if (window()) platform::EnableWindow(platform::GetDlgItem(window(), id), true);
  };
  s.multipleStep = [window](uint32_t message, int wParam) {
    if (window()) platform::SendMessage(window(), message, platform::WParam(wParam), 0);
  };
  // Only an answer of exactly 1 counts as an existing order id.
  s.orderIdExists = [](int32_t scripCode, int64_t orderId) { return OrderIdExists(scripCode, orderId) == 1; };
  s.releaseLimits = [](int32_t scripIndex, int32_t index, int slot) { Limits().ReleaseOrderLimits(scripIndex, index, slot); };
  s.errorBox = [window](std::string_view text) { platform::MessageBox(window(), text, "Error", platform::MB_OK); };
  s.beep = [] { platform::MessageBeep(0); };
}

}  // namespace

void WireStopLoss(AllocateMemoryHooks& hooks) {
  StopLossTableHooks& table = StopLossTable().hooks;
  table.errorBox = [](std::string_view text) { platform::MessageBox(0, text, "Error", platform::MB_OK | platform::MB_ICONSTOP); };
  table.marketProtectionSetting = ProtectionSetting;
  // The capture takes the function installed so far before the assignment replaces it. If that
  // earlier allocation fails, the stop-loss table is not allocated and the failure is passed on.
  hooks.otherSubsystemStores = [earlier = hooks.otherSubsystemStores.function()](int32_t n) {
    if (earlier && !earlier(n)) return false;
    return AllocateStopLossStore();
  };
  WireBookHooks();
  WireReplySeams();
  // Both windows are made together; each name answers with its own.
  SetChildWindowCreator("NEWSTOPLOSS", [](platform::Hwnd mainWindow) {
    // The handle is read after the creation call, which sets it; a failed creation gives a zero
    // handle.
    return CreateStopLossWindows(mainWindow) ? StopLossBook().window : platform::Hwnd{0};
  });
  SetChildWindowCreator("RETSLORDERS", [](platform::Hwnd mainWindow) {
    return CreateStopLossWindows(mainWindow) ? StopLossBook().returnedWindow : platform::Hwnd{0};
  });
  LimitCaptions().hooks.setStopLossTitle = [] {
    // The title is refreshed only while the window is visible; a hidden or missing window is left
    // alone.
    const platform::Hwnd w = StopLossBook().window;
    if (w && platform::IsWindowVisible(w)) SetStopLossTitle();
  };
  MassCancellation().addReturnedStopLossItem = AddReturnedStopLossItem;
  MassCancellation().removeStopLossItem = RemoveStopLossItem;
  // The market protection shown by the order windows shows here too.
  Logon().hooks.showMarketProtection = [earlier = Logon().hooks.showMarketProtection.function()](std::string_view text) {
    // The earlier display runs first and gets the same text, so the windows wired before this one
    // keep showing the setting.
    if (earlier) earlier(text);
    if (const platform::Hwnd w = StopLossBook().window) platform::SetDlgItemText(w, kStopLossMarketProtection, text);
  };
}

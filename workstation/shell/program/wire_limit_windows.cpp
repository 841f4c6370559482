/*
 * Connects the limit captions, the gross limit warning boxes, the short client check and the risk
 * reduction returns to the state and windows they work with. WireLimitWindows only fills hook
 * tables; the functions it stores read the limit engine, the session and the host link afresh at
 * each call, so no figure is cached here. Figures flow from the engine through FiguresOf to the
 * captions, and the order windows come back in through UpdateLimitCaptions and CheckClient. A hook
 * takes effect only for calls made after the wiring has run.
 */
#include "workstation/shell/program/wire_limit_windows.h"

#include <string>
#include <string_view>

#include "ipc/scrip_master_record.h"
#include "platform/window/window.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/engine/limit_notices.h"
#include "workstation/limits/rrm/rrm_returns.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/limits/warnings/limit_captions.h"
#include "workstation/limits/warnings/limit_warning_boxes.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/short_client_list.h"
#include "workstation/orders/masscancel/mass_cancellation.h"
#include "workstation/orders/oddlot/odd_lot_grab_window.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/returned/returned_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/session_state.h"

namespace {

// Picks the engine's figures by segment letter: 'E' reads equity, 'X' reads currency, and any
// other letter falls through to derivatives, so 'P' and 'C' land there without being listed. The
// four values are filled by position, so their order must match the fields of SegmentLimitFigures.
SegmentLimitFigures FiguresOf(char segment) {
  const TraderLimitState s = Limits().State();
  const SegmentLimitState& g = segment == 'E' ? s.equity : segment == 'X' ? s.currency : s.derivatives;
  return {g.remainingBuyValue, g.remainingSellValue, g.grossBuyLimitLakhs, g.grossSellLimitLakhs};
}

void WireCaptions() {
  LimitCaptionHooks& c = LimitCaptions().hooks;
  c.segmentFigures = FiguresOf;
  c.buyLimitCheck = [] { return Limits().State().buyLimitCheck; };
  c.sellLimitCheck = [] { return Limits().State().sellLimitCheck; };
  c.orderEntryScrip = []() -> const ScripMasterRecord* {
    const int32_t index = OrderEntryFields().currentScrip;
    const auto& master = ScripMaster().scripMaster;
    // The sign is tested before the cast, because -1 as a size_t would be a huge number. With 3
    // records, index 2 gives a pointer and index 3 gives null. The pointer leads into the master
    // itself and is not a copy.
    return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
  };
  c.orderEntryWindow = [] { return OrderEntryWindow().window; };
  c.oddLotWindow = [] { return OddLotGrab().window; };
  c.setFastOrderEntryTitle = [] {
    const platform::Hwnd w = FastOrderEntry().FastOrderEntryWindow;
    // The title is left alone while the window is missing or hidden.
    if (w != 0 && platform::IsWindowVisible(w)) SetFastOrderEntryTitle(w);
  };

  // The fast order entry's caption shows what is left of its scrip's segment.
  FastOrderEntry().hooks.remainingLimit = [](char segment, bool buy) {
    const SegmentLimitFigures f = FiguresOf(segment);
    return buy ? f.availableBuy : f.availableSell;
  };
  // One function serves each window that can change the limits, so a booking made in any of these
  // refreshes the same captions.
  Session().hooks.updateLimitCaptions = UpdateLimitCaptions;
  LimitNotices().hooks.updateLimitCaptions = UpdateLimitCaptions;
  Pending().hooks.updateLimitCaptions = UpdateLimitCaptions;
  Returned().hooks.updateLimitCaptions = UpdateLimitCaptions;
  MassCancellation().updateLimitCaptions = UpdateLimitCaptions;
  OddLotGrab().hooks.updateLimitCaptions = UpdateLimitCaptions;
  OrderEntryFields().hooks.updateLimitCaptions = UpdateLimitCaptions;
}

// The order windows' form of the check: 0 with the id to send in `complete`.
int CheckClient(platform::Hwnd window, std::string_view client, int mode, std::string_view clientType, int control,
                std::string& complete) {
  const int answer = CheckShortClientList(window, client, int16_t(mode), clientType, control);
  // On a stop the caller's `complete` keeps its old content, so it must not be used unless the
  // answer is 0.
  if (answer == kShortClientStop) return answer;
  // The check leaves the id in shared state, so it is copied out here at once, before another
  // check can replace it.
  complete = ShortClientCheck().ResolvedClientId;
  return 0;
}

void WireShortClients() {
  ShortClientCheckState& s = ShortClientCheck();
  s.lists = [] { return static_cast<const ShortClientLists*>(&ShortClients()); };
  s.warningChosen = [] { return Session().orderEntryWarnings.shortClientWarning == 1; };
  s.notAllowedChosen = [] { return Session().orderEntryWarnings.shortClientRefused; };
  // The pending book and the odd lot window share this form of the check and so treat the same
  // client alike.
  Pending().hooks.checkShortClientList = CheckClient;
  OddLotGrab().hooks.checkShortClientList = CheckClient;
}

void WireRrmReturns() {
  RrmReturnHooks& r = RrmReturns();
  r.tradingLogon = [] {
    // The id is read at each call, since it is not settled when the wiring runs. Ids 0 and 200 do
    // not count as a trading logon.
    const int32_t trader = HostLink().traderId;
    return trader != 0 && trader != 200;
  };
  r.exposureValue = [](int32_t scrip, int32_t qty, int32_t rate) { return Limits().GetExposureValue(scrip, qty, rate); };
  r.applySpreadOrderLimits = [](int32_t scrip, int32_t qty, char side, char type, char action) {
    return Limits().ApplySpreadOrderLimits(scrip, qty, side, type, action);
  };
  r.updateGroupLimitUsage = [](int32_t code, double rupees, char side) { Limits().UpdateGroupLimitUsage(code, rupees, side); };
  r.recalculateLimitUtilisation = [] { Limits().RecalculateLimitUtilisation(); };
  r.updateLimitCaptions = UpdateLimitCaptions;
  // The stop-loss window's lists are those the mass cancellation reaches.
  r.addReturnedStopLossItem = [](int32_t i) { MassCancellation().addReturnedStopLossItem(i); };
  r.removeStopLossItem = [](int32_t i) { MassCancellation().removeStopLossItem(i); };
  r.copyToMessageScreen = [](const uint8_t* block, int length) {
    // The block is dropped unless the message screen state is exactly 1.
    if (HostLink().messageScreenState == 1) CopyToMessageScreen(3, block, {}, length, 0);
  };
  HostLink().hooks.returnPendingOrders = [](char letter) { ReturnPendingOrdersOnRrm(letter); };
}

}  // namespace

void WireLimitWindows() {
  SetChildWindowCreator("WARNING", CreateBuyLimitWarningBox);
  SetChildWindowCreator("WARNINGSELL", CreateSellLimitWarningBox);
  WireCaptions();
  WireShortClients();
  WireRrmReturns();
}

/*
 * Joins the client position windows to the trade store, the order entry windows and the limit
 * engine. A square-off enters through PresetOrderEntry, which fills either the fast entry or the
 * normal order entry with the position's scrip, side, quantity and client. The square-off batch
 * instead pulls prices and limits through its own callbacks, which read the current state at each
 * call. WireClientPositions installs all of this and must run once, because a second call would
 * wrap the allocation hook again and allocate the client trade store twice.
 */
#include "workstation/shell/program/wire_client_positions.h"

#include <string>
#include <string_view>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/client_types.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/client/client_details_window.h"
#include "workstation/trades/positions/client/client_position_refresh.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/client/client_position_window.h"
#include "workstation/trades/positions/squareoff/fast_entry_square_off.h"
#include "workstation/trades/positions/squareoff/square_off_batch_window.h"
#include "workstation/trades/rectification/rectification_requests.h"

namespace {

constexpr int kBuyButton = 181;
constexpr int kSellButton = 182;
constexpr int kQuantityField = 179;
constexpr int kRateField = 177;
constexpr int kClientTypeList = 213;
constexpr int kShortClientField = 207;
constexpr int kClientIdField = 193;
constexpr int kEntryStatusLine = 77;
constexpr int kEntryToolbarButton = 1406;

// The fast order entry opened to close one position.
void PresetFastOrderEntry(const SquareOffPreset& p) {
  FastOrderEntryState& fast = FastOrderEntry();
  // The handle is copied into the callbacks, so every step of one preset acts on the same window.
  const platform::Hwnd w = fast.FastOrderEntryWindow;
  FastEntrySquareOffCalls calls;
  // The counterpart of PresetOrderEntry, which sets this flag to 1 when the normal entry takes the
  // position.
  calls.markOrderEntryInactive = [] { OrderEntryWindow().normalEntryActive = 0; };
  calls.showOnTop = [w] {
    // False reports that no fast entry window exists to be shown.
    if (w == 0) return false;
    platform::ShowWindow(w, platform::SW_SHOW);
    platform::BringWindowToTop(w);
    return true;
  };
  calls.setText = [w](int control, std::string_view text) { platform::SetDlgItemText(w, control, text); };
  calls.keepClient = [&fast](std::string_view id, std::string_view type) {
    // The views are copied into strings because the state outlives the preset they point into.
    fast.clientId = std::string(id);
    fast.clientType = std::string(type);
  };
  calls.setSquareOffQuantity = [&fast](int32_t quantity) { fast.SquareOffQty = quantity; };
  calls.selectScrip = [w, &fast](int32_t index) {
    // Both lists get the same position, so the scrip's id and code stay in step. As CB_SETCURSEL
    // sends the parent no selection notice, the applied selection is recorded here by hand.
    for (int combo : {kFastScripIdCombo, kFastScripCodeCombo})
      platform::SendDlgItemMessage(w, combo, platform::CB_SETCURSEL, platform::WParam(index), 0);
    fast.appliedSelection = index;
  };
  calls.fill = [w](int mode) { FillFastOrderEntry(w, mode); };
  calls.focus = [w](int control) { platform::SetFocus(platform::GetDlgItem(w, control)); };
  calls.redraw = [w] { platform::InvalidateRect(w, nullptr, true); };
  PresetFastEntrySquareOff(p, calls);
}

// The order entry window opened to close one position.
void PresetOrderEntry(const SquareOffPreset& p) {
  // Only mode 1 takes the fast entry; any other value goes on to the normal window.
  if (Logon().fastOrderMode == 1) {
    PresetFastOrderEntry(p);
    return;
  }
  OrderEntryWindowState& entry = OrderEntryWindow();
  const platform::Hwnd w = entry.window;
  if (w == 0) return;
  // The toolbar button is pressed only when a hidden window is brought up, which keeps the button
  // in line with the window's visibility.
  if (!platform::IsWindowVisible(w)) {
    platform::ShowWindow(w, platform::SW_SHOW);
    CheckToolbarButton(kEntryToolbarButton, true);
  }
  platform::BringWindowToTop(w);
  entry.normalEntryActive = 1;
  // Both buttons are set each time because CheckDlgButton changes only the one it names. A sell
  // preset checks 182 and clears 181, a buy preset the reverse.
  platform::CheckDlgButton(w, kSellButton, p.sell ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  platform::CheckDlgButton(w, kBuyButton, p.sell ? platform::BST_UNCHECKED : platform::BST_CHECKED);
  SetOrderEntryScrip(w, p.scripIndex, 'O');
  platform::SetDlgItemText(w, kQuantityField, std::to_string(p.quantity));
  // The quantity is kept in the state as well as in the field, since the field's text can be
  // edited afterwards.
  entry.SquareOffQty = p.quantity;
  entry.SquareOffMode = 1;
  // The list is set by position, not by type code, so the code is first turned into its index.
  platform::SendDlgItemMessage(w, kClientTypeList, platform::CB_SETCURSEL,
                               platform::WParam(GetClientTypeIndex(int16_t(p.clientType))), 0);
  // An own position shows "OWN", locks the short client field and empties the client id. The other
  // branch must enable the field again, because an earlier own preset may have left it locked.
  if (p.own) {
    platform::SetDlgItemText(w, kShortClientField, "OWN");
    platform::EnableWindow(platform::GetDlgItem(w, kShortClientField), false);
    platform::SetDlgItemText(w, kClientIdField, "");
    platform::SetDlgItemText(w, kEntryStatusLine, "OWN");
  } else {
    platform::EnableWindow(platform::GetDlgItem(w, kShortClientField), true);
    FillOrderEntryClient(w, p.clientId);
  }
  platform::SetFocus(platform::GetDlgItem(w, kRateField));
  platform::InvalidateRect(w, nullptr, true);
}

std::string NetPositionFile() {
  const std::string& name = Session().netPositionFile;  // "\Net Position\CP<ddmmyy>.<trader>"
  // Without a name the result is empty, not the path of the Export folder itself.
  if (name.empty()) return {};
  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  // The name begins with a separator, so it is appended as text; joined with the path operator it
  // would count as absolute and replace the folder. "\Net Position\CP010124.7" ends up as
  // Export/Net Position/CP010124.7 below the installation folder.
  return (Frame().installFolder / "Export").string() + relative;
}

// The batch's row checks read the touchline and the limit engine.
void WireSquareOffBatch() {
  SquareOffServices& v = SquareOffBatchWindow().services;
  v.quote = [](int32_t scripIndex) {
    SquareOffQuote q;
    q.sessionCode = MarketSessionState();
    q.dailyRangeLoaded = OrderEntryWindow().dailyPriceRangeLoaded == '1';
    const auto touchline = MarketDataTables().Touchline();
    // A scrip outside the touchline still gets its session code and range flag; only the prices
    // keep the quote's initial values.
    if (scripIndex >= 0 && size_t(scripIndex) < touchline.size()) {
      const TouchlineRecord& t = touchline[size_t(scripIndex)];
      q.close = t.Close;
      q.bestBuy = t.BestBuyRate;
      q.bestSell = t.BestSellRate;
      q.lastTraded = t.LastTradedPrice;
      q.dailyRangeBase = t.ReferenceClose;  // the daily price range file's base price
    }
    return q;
  };
  v.limits = [](char segment) {
    const TraderLimitState state = Limits().State();
    const TraderRights rights = Limits().Rights();
    // 'E' picks equity, 'X' currency, and any other letter derivatives. The reference points into
    // the local copy of the state, so that copy must live until the values are taken.
    const SegmentLimitState& s = segment == 'E' ? state.equity : segment == 'X' ? state.currency : state.derivatives;
    SquareOffLimits l;
    l.grossBuyCheck = state.buyLimitCheck;
    l.grossSellCheck = state.sellLimitCheck;
    l.grossBuyLeft = s.remainingBuyValue;
    l.grossSellLeft = s.remainingSellValue;
    // Barred only when both rights are 'N'; either one granted lifts the bar.
    l.avmBarred = rights.unrestrictedTrading == 'N' && rights.avmTrading == 'N';
    return l;
  };
  v.checkScripQty = [](platform::Hwnd dialog, int control, int32_t code, int32_t quantity, char side) {
    return Limits().CheckAvailableScripQty(uintptr_t(dialog), control, code, quantity, side);
  };
  v.checkNetValue = [](double paise, char side, char segment) {
    // This value is in paise while checkGroup below takes rupees: an order of 1,500 rupees is
    // 150000 here and 1500 there.
    return Limits().CheckNetValueLimit(paise, side, segment);
  };
  v.checkGroup = [](int32_t code, double rupees, char side, std::string& group) {
    return Limits().CheckGroupLimit(code, rupees, side, group);
  };
}

}  // namespace

void WireClientPositions() {
  AllocateMemoryHooks& allocate = Frame().loading.allocateHooks;
  // The hook already installed is captured before it is replaced, so the wirings form a chain in
  // which the earlier stores are made first. A false from any of them ends the chain, and the
  // client trade data is then not allocated.
  allocate.otherSubsystemStores = [earlier = allocate.otherSubsystemStores.function()](int32_t n) {
    if (earlier && !earlier(n)) return false;
    return AllocClientTradeData() == 1;
  };
  TradesHooks& hooks = Trades().hooks;
  hooks.expandClientTradeData = ExpandClientTradeData;
  hooks.addTradeToClientPositions = FeedTradeToClientWindows;

  // Records the trade count as it stands when a rebuild ends, so the frame's last refreshed count
  // matches the book at that point.
  ClientPositions().afterRebuild = [] { Frame().lastRefreshedTradeCount = Trades().tradeCount.load(); };
  ClientPositionWindowServices& services = ClientPositionWindow().services;
  services.netPositionFile = NetPositionFile;
  SquareOffOpener() = PresetOrderEntry;
  // The client a rectification moves the trade from keeps its windows right too.
  Rectification().refreshPositionWindows = [](int32_t tradeIndex, std::string_view oldClientId) {
    RefreshPositionWindows(tradeIndex, std::string(oldClientId));
  };
  ClientPositions().riskMonitor.userTypeZero = [] { return HostLink().userCategory == 0; };

  WireSquareOffBatch();
  SetChildWindowCreator("CPOSITION", CreateClientPositionWindow);
}

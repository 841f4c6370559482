#include "workstation/shell/program/wire_client_positions.h"

#include <string>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/market/client_types.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/client/client_details_window.h"
#include "workstation/trades/positions/client/client_position_refresh.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/client/client_position_window.h"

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

// The order entry window opened to close one position.
void PresetOrderEntry(const SquareOffPreset& p) {
  OrderEntryWindowState& entry = OrderEntryWindow();
  const platform::Hwnd w = entry.window;
  if (w == 0) return;
  if (!platform::IsWindowVisible(w)) {
    platform::ShowWindow(w, platform::SW_SHOW);
    CheckToolbarButton(kEntryToolbarButton, true);
  }
  platform::BringWindowToTop(w);
  entry.normalEntryActive = 1;
  platform::CheckDlgButton(w, kSellButton, p.sell ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  platform::CheckDlgButton(w, kBuyButton, p.sell ? platform::BST_UNCHECKED : platform::BST_CHECKED);
  SetOrderEntryScrip(w, p.scripIndex, 'O');
  platform::SetDlgItemText(w, kQuantityField, std::to_string(p.quantity));
  entry.SquareOffQty = p.quantity;
  entry.SquareOffMode = 1;
  platform::SendDlgItemMessage(w, kClientTypeList, platform::CB_SETCURSEL,
                               platform::WParam(GetClientTypeIndex(int16_t(p.clientType))), 0);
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
  if (name.empty()) return {};
  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  return (Frame().installFolder / "Export").string() + relative;
}

}  // namespace

void WireClientPositions() {
  AllocateMemoryHooks& allocate = Frame().loading.allocateHooks;
  allocate.otherSubsystemStores = [earlier = allocate.otherSubsystemStores.function()](int32_t n) {
    if (earlier && !earlier(n)) return false;
    return AllocClientTradeData() == 1;
  };
  TradesHooks& hooks = Trades().hooks;
  hooks.expandClientTradeData = ExpandClientTradeData;
  hooks.addTradeToClientPositions = FeedTradeToClientWindows;

  ClientPositions().afterRebuild = [] { Frame().lastRefreshedTradeCount = Trades().tradeCount.load(); };
  ClientPositionWindowServices& services = ClientPositionWindow().services;
  services.netPositionFile = NetPositionFile;
  SquareOffOpener() = PresetOrderEntry;
  Rectification().refreshPositionWindows = [](int32_t tradeIndex) { RefreshPositionWindows(tradeIndex); };

  SetChildWindowCreator("CPOSITION", CreateClientPositionWindow);
}

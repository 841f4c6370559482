// "OnLine Trade Feed" in the real workstation: made with the admin trade
// view, opened by its "Trade &Feed", fed by its new trades; the scrip master
// and the site settings for its records.
#include <string>

#include "platform/window/beep.h"
#include "platform/window/message_box.h"
#include "workstation/admin/tradefeed/trade_feed_window.h"
#include "workstation/admin/trades/admin_trade_view.h"
#include "ipc/scrip_master_record.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/program/wire_admin_trades.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/trades/pipeline/trade_booking.h"

namespace {

// The trade's scrip from the scrip master, its index cached in the record.
bool FeedScrip(AdminTradeRecord& trade, TradeFeedScrip& scrip) {
  const int32_t code = trade.scripCode;
  const ScripMasterRecord* record = trade.scripIndex >= 0 ? ScripAt(trade.scripIndex) : nullptr;
  if (!record || int32_t(record->ScripCode) != code) {
    const int32_t index = FindScripByCode(code);
    record = ScripAt(index);
    if (!record) return false;
    trade.scripIndex = index;
  }
  AdminTradeScripFacts facts;
  if (!AdminTradeView().services.scripFacts(code, facts)) return false;
  scrip.scripId = facts.scripId;
  scrip.isin = facts.isin;
  scrip.group = facts.group;
  scrip.instrumentType = record->Segment;
  scrip.currencyKind = record->OptionKind;
  return true;
}

}  // namespace

void WireTradeFeed() {
  TradeFeedServices& v = TradeFeed().services;
  v.mainWindow = [] { return Frame().mainWindow; };
  v.adminTradesWindow = [] { return AdminTradeView().window; };
  v.scrip = FeedScrip;
  v.context = [] {
    return TradeFeedContext{AdminTradeView().services.fullReserve(), Session().settlement.financialYear};
  };
  v.showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  v.beep = [] { platform::MessageBeep(0xFFFFFFFF); };
  v.log = [](const std::string& line) { HostLinkLog(line); };
  SetChildWindowCreator("ONLINETRADEFEED", CreateTradeFeedWindow);
  AdminTradeViewServices& view = AdminTradeView().services;
  view.openTradeFeed = OpenTradeFeedWindow;
  view.feedNewTrades = FeedNewAdminTrades;
}

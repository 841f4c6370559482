/*
 * Supplies the rectification windows, their log and the WH-FI windows with what they need from the
 * scrip master, the host link and the frame. Values such as the trader id are mostly given as
 * callbacks and read at the moment of use, so wiring can come before log-on. The batch window is
 * the exception: its context is filled with plain values each time it is opened. Both
 * rectification paths take the client a trade leaves from RectificationRequests() when the
 * position windows are refreshed.
 */
#include "workstation/shell/program/wire_rectification.h"

#include <string>

#include "common/exchange_clock.h"
#include "platform/window/message_box.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/orderlog/order_log.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/batchrect/batch_rect_window.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/rectification/rectification_requests.h"
#include "workstation/trades/rectification/trades_rectification.h"
#include "workstation/trades/rectlog/trade_rect_log.h"
#include "workstation/trades/whfi/whfi_window.h"
#include "workstation/trades/window/trades_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/program/wire_scrip_texts.h"

namespace {

// Looks a scrip up by its code, not by its index, and copies the id into a string of its own. An
// unknown code gives nullopt, which the caller must handle.
std::optional<RectificationScrip> RectScrip(int32_t code) {
  const ScripMasterRecord* r = ScripRecordOfCode(code);
  if (!r) return std::nullopt;
  return RectificationScrip{r->Segment, r->SpreadFlag != 0, std::string(TradeText(r->ScripId))};
}

// A rectified trade as the order log records it (events 19 to 22).
std::optional<OrderLogTrade> RectifiedTrade(int32_t index) {
  const TradeRecord* t = TradeAt(index);
  if (!t) return std::nullopt;
  OrderLogTrade o;
  o.scripId = std::string(TradeText(t->ScripId));
  o.quantity = t->Quantity;
  o.rate = t->Rate;
  o.exchangeOrderId = t->OrderId;
  o.tradeNumber = int32_t(t->TradeNumber);
  o.clientType = t->ClientType;
  o.side = t->Side;
  o.orderType = t->Kind;
  o.clientId = std::string(TradeText(t->ClientId));
  const TradesRectificationState& r = TradesRectification();
  // The fields above come from the booked trade, but the new client and type come from the
  // rectification panel's state. The log entry therefore has to be made while that choice still
  // stands.
  o.newClientId = r.newClientId;
  // chosenType is a row number in ClientTypeTable, and the row's BuyCode is logged whichever side
  // the trade has.
  o.rectifiedClientType = uint16_t(ClientTypeTable[size_t(r.chosenType)].BuyCode);
  return o;
}

void RectificationBox(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  platform::MessageBox(owner, text, caption, type);
}

// The WH-FI windows: created by the main window's 1221 / 1430, made anew after each close.
void WireWhToFi() {
  WhFiWindowState& w = WhFiWindow();
  w.toolbar = [](int button, bool checked, bool enabled) { HostLink().hooks.setToolbarButton(button, checked, enabled); };
  w.subTraderId = [] { return Frame().subTraderId; };
  w.findScripId = [](int32_t code) -> std::optional<std::string> {
    const ScripMasterRecord* r = ScripRecordOfCode(code);
    if (!r) return std::nullopt;
    return std::string(TradeText(r->ScripId));
  };
  // An unknown code gives an empty name here, whereas findScripId gives nullopt for the same case.
  w.scripName = [](int32_t code) {
    const ScripMasterRecord* r = ScripRecordOfCode(code);
    return r ? std::string(TradeText(r->ScripName)) : std::string();
  };
  w.destroyed = [] { ForgetChildWindow("CUMPOSWHTOFI"); };
  SetChildWindowCreator("CUMPOSWHTOFI", CreateWhToFiWindow);
}

}  // namespace

void WireRectification() {
  WireWhToFi();
  TradeRectLogContext& log = TradeRectLog().context;
  log.memberId = [] { return HostLink().memberId; };
  log.traderId = [] { return HostLink().traderId; };
  log.installFolder = [] { return Frame().installFolder; };
  log.now = [] { return ExchangeNow(); };
  // Wraps the segment in an optional, so a code missing from the scrip master is told apart from a
  // real segment value.
  log.findScrip = [](int32_t code) -> std::optional<TradeRectLogScrip> {
    const ScripMasterRecord* r = ScripRecordOfCode(code);
    if (!r) return std::nullopt;
    return TradeRectLogScrip{r->Segment};
  };
  log.box = [](std::string_view text, std::string_view caption) {
    RectificationBox(0, text, caption, platform::MB_ICONERROR);
  };
  log.log = FrameLog;

  RectificationRequestState& requests = RectificationRequests();
  requests.subTraderId = [] { return Frame().subTraderId; };
  requests.traderId = [] { return HostLink().traderId; };
  // Turns the id into an index first and then into the code. An id that is not found gives index
  // -1 and is answered with 0, so callers have to treat 0 as no scrip.
  requests.scripCodeOfId = [](std::string_view scripId) {
    const int32_t i = FindScripById(scripId);
    return i < 0 ? 0 : ScripMaster().scripMaster[size_t(i)].ScripCode;
  };
  requests.errorBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption) {
    RectificationBox(owner, text, caption, platform::MB_ICONERROR);
  };

  TradesRectificationState& trades = TradesRectification();
  // Writes resolved when the check says go on; with other answers the caller's string stays as it
  // was. The answer itself is passed through unchanged, so success here is kShortClientGoOn.
  trades.checkShortClient = [](platform::Hwnd dialog, std::string_view id, std::string& resolved) {
    const int answer = CheckShortClientList(dialog, id, 9, "CLIENT", kTradesNewClientField);
    if (answer == kShortClientGoOn) resolved = ShortClientCheck().ResolvedClientId;
    return answer;
  };
  trades.repaintTrade = RepaintTradeRow;
  // The station's own requests remember the client the trade leaves.
  trades.refreshPositions = [](int32_t index) {
    // The trade no longer tells whom it belonged to once it is rectified, so the former client is
    // passed along for the position windows to update both sides.
    Rectification().refreshPositionWindows(index, RectificationRequests().RectOldClientId);
  };
  trades.openBatchWindow = [](platform::Hwnd mainWindow) {
    BatchRectWindowState& batch = BatchRectWindow();
    // The batch window's state outlives a single opening, so callbacks set for admin trades are
    // cleared before the window is opened from the trades window.
    batch.findAdminTrade = nullptr;
    batch.applyToAdminTrade = nullptr;
    // Trader id and user kind are copied at each opening and not at wiring; a change after that is
    // seen at the next opening.
    batch.context.traderId = HostLink().traderId;
    batch.context.logonUserKind = uint16_t(HostLink().userCategory);
    batch.context.findScrip = RectScrip;
    batch.context.checkShortClient = [](std::string_view id, std::string& resolved) {
      const int answer =
          CheckShortClientList(BatchRectWindow().window, id, kShortClientFileMode, "CLIENT", kBatchStatus);
      // The batch window expects 0 for success, unlike the trades panel's check above, so
      // kShortClientGoOn is translated and the other answers are handed on as they are.
      if (answer != kShortClientGoOn) return answer;
      resolved = ShortClientCheck().ResolvedClientId;
      return 0;
    };
    batch.refreshPositions = [](int32_t index) {
      Rectification().refreshPositionWindows(index, RectificationRequests().RectOldClientId);
    };
    // Comes last, so that the window finds its context and callbacks already set when it is
    // created.
    OpenBatchRectWindow(mainWindow);
  };

  // The order log asks for a trade by index through this source, and gets nullopt when the book
  // has no such trade.
  OrderLog().sources.trade = RectifiedTrade;
}

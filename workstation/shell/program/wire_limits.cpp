/*
 * Joins the limit engine to the rest of the workstation in both directions. WireSources lets the
 * engine read the scrip master, the order, stop-loss and trade books and the prices, and WireUi
 * lets it show messages and ask questions. The order, session and notice hooks lead the other way,
 * turning events in those parts into engine calls that check, book, release or rebuild limits.
 * Everything is read through accessors at call time, so the wiring can run before the stores are
 * filled. WireOrderHooks copies some hooks from one table to another, so its assignments must keep
 * their order.
 */
#include "workstation/shell/program/wire_limits.h"

#include <cstring>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/engine/limit_notices.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/contract_masters.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/limits/warnings/limit_captions.h"
#include "workstation/orders/batch/batch_submission.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/masscancel/mass_cancellation.h"
#include "workstation/orders/notices/order_notices.h"
#include "workstation/orders/notices/stop_loss_replies.h"
#include "workstation/orders/oddlot/odd_lot_grab_window.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/returned/returned_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/pipeline/traded_net_value.h"

namespace {

// Gives null for a negative index or one past the end, so callers test the pointer instead of the
// range. The result points into the master's own storage and must not be kept across a reload.
const ScripMasterRecord* ScripOf(int32_t index) {
  const ScripStore& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

// Prefers the index stored in the order and searches by scrip code only when that index is outside
// the master.
int32_t OrderScripIndex(const OrderRecord& o) {
  return ScripOf(o.ScripIndex) ? o.ScripIndex : FindScripByCode(o.ScripCode);
}

// An order's rate in rupees.
double OrderRupees(const OrderRecord& o) {
  // Currency rates carry four decimals and the others two: a rate of 825000 in segment 'X' is
  // 82.50 rupees, while 12550 elsewhere is 125.50. An order whose scrip is not found is treated as
  // having two decimals.
  const ScripMasterRecord* s = ScripOf(OrderScripIndex(o));
  return s && s->Segment == 'X' ? o.Rate / 10000.0 : o.Rate / 100.0;
}

// A quantity that leaves the market without a request of the trader's,
// given back at once through the give-back entry.
void GiveBack(int32_t quantity, double rupees, int32_t scripIndex, int32_t recordIndex, bool stopLoss = false) {
  // The record is built first because the release that follows is given only the indexes and the
  // entry, not the quantity or the value. Both calls must name the same scrip and record.
  Limits().BuildOrderLimitRecord(quantity, rupees, scripIndex, recordIndex, stopLoss);
  Limits().ReleaseOrderLimits(scripIndex, recordIndex, kGiveBackEntry);
}

// Only the quantity still pending is handed over. An order for 100 with 40 already traded counts
// here as 60, and the traded part reaches the engine through forEachTrade.
PendingLimitItem OrderItem(int32_t index, const OrderRecord& o) {
  PendingLimitItem item;
  item.index = index;
  item.scripCode = o.ScripCode;
  item.masterIndex = o.ScripIndex;
  item.orderType = o.OrderType;
  item.side = o.Side;
  item.rate = o.Rate;
  item.quantity = o.PendingQty;
  return item;
}

// A stop-loss record carries two rates, and both are passed on so that the engine can weigh
// either. The order type is always set to 'P', and the quantity is the record's total.
PendingLimitItem StopLossItem(int32_t index, const StopLossRecord& s) {
  PendingLimitItem item;
  item.index = index;
  item.scripCode = s.scripCode;
  item.masterIndex = s.scripIndex;
  item.orderType = 'P';
  item.side = s.side;
  item.rate = s.limitRate;
  item.triggerRate = s.triggerRate;
  item.quantity = s.totalQty;
  return item;
}

void WireSources(LimitSources& s) {
  s.scrips = [] {
    const ScripStore& master = ScripMaster().scripMaster;
    // The span is a view of the live store, so it holds only until the master is resized or
    // reloaded.
    return std::span<const ScripMasterRecord>(master.data(), master.size());
  };
  s.findByCode = [](int32_t code) { return FindScripByCode(code); };
  s.findById = [](std::string_view id) { return FindScripById(id); };
  s.forEachPendingOrder = [](const std::function<void(const PendingLimitItem&)>& f) {
    // Walks the whole table by index because it can have empty slots and orders in other states;
    // only kOrderPending entries reach the callback. The item is a temporary, so the callback must
    // copy what it wants to keep.
    for (int32_t i = 0; i < OrderTableSize(); ++i)
      if (const OrderRecord* o = OrderAt(i); o && o->State == kOrderPending) f(OrderItem(i, *o));
  };
  s.forEachPendingStopLoss = [](const std::function<void(const PendingLimitItem&)>& f) {
    const std::vector<StopLossRecord>* table = StopLoss().table;
    // The table pointer can be null, in which case there is nothing to report.
    if (!table) return;
    for (size_t i = 0; i < table->size(); ++i)
      if (IsLiveStopLoss((*table)[i].state)) f(StopLossItem(int32_t(i), (*table)[i]));
  };
  s.forEachTrade = [](const std::function<void(const TradeLimitItem&)>& f) {
    for (int32_t i = 0; i < TradeCount(); ++i) {
      const TradeRecord* t = TradeAt(i);
      // A trade with either of the two bits in 0x60 set is left out of the totals, as is an empty
      // slot.
      if (!t || (t->TradeFlags & 0x60u) != 0) continue;
      // The id as the trade book keeps it: the master's, blank padded, which
      // the id lookup compares whole.
      const std::string_view id(t->ScripId, strnlen(t->ScripId, sizeof t->ScripId));
      // The id is a view into the trade record, valid only during the callback. Its length is
      // bounded by the field size, since a full field has no terminating zero.
      f(TradeLimitItem{id, t->Rate, t->Quantity, t->Side});
    }
  };
  s.pendingOrder = [](int32_t index, PendingLimitItem& out) {
    const OrderRecord* o = OrderAt(index);
    // On false `out` is untouched, so the caller must look at the result before the item.
    if (!o || o->State != kOrderPending) return false;
    out = OrderItem(index, *o);
    return true;
  };
  s.pendingStopLoss = [](int32_t index, PendingLimitItem& out) {
    const std::vector<StopLossRecord>* table = StopLoss().table;
    // The index is checked against the table before the state is read; the order of these tests is
    // what keeps the access in range.
    if (!table || index < 0 || size_t(index) >= table->size() || !IsLiveStopLoss((*table)[size_t(index)].state)) return false;
    out = StopLossItem(index, (*table)[size_t(index)]);
    return true;
  };
  // Unlike pendingOrder, this answers for an order in any state, as long as its slot is filled.
  s.orderFacts = [](int32_t index, char& type, char& side, int32_t& revealed) {
    const OrderRecord* o = OrderAt(index);
    if (!o) return false;
    type = o->OrderType;
    side = o->Side;
    revealed = o->RevealedQty;
    return true;
  };
  s.stopLossFacts = [](int32_t index, char& side, int32_t& revealed) {
    const std::vector<StopLossRecord>* table = StopLoss().table;
    if (!table || index < 0 || size_t(index) >= table->size()) return false;
    side = (*table)[size_t(index)].side;
    revealed = (*table)[size_t(index)].revealedQty;
    return true;
  };
  // Gives the quantity and rate the book holds now, which are the old values as long as a change
  // has not yet been written to the order.
  s.orderBefore = [](int32_t index, int32_t& qty, int32_t& rate) {
    const OrderRecord* o = OrderAt(index);
    if (!o) return false;
    qty = o->PendingQty;
    rate = o->Rate;
    return true;
  };
  s.stopLossBefore = [](int32_t& qty, int32_t& limit, int32_t& trigger) {
    // The values come from the one saved copy and not from the table, so no index is taken and the
    // answer is always true. The copy has to be made before this is asked.
    const StopLossRecord& copy = StopLoss().savedCopy;
    qty = copy.totalQty;
    limit = copy.limitRate;
    trigger = copy.triggerRate;
    return true;
  };
  s.netPosition = NetPositionQuantities;
  s.spreadLegs = [](int32_t code, int32_t& nearIndex, int32_t& farIndex) {
    const ScripMasterState& m = ScripMaster();
    const int32_t row = FindSpreadMapEntry(m, code);
    // A code without a spread entry gives a negative row. The leg indexes are left as they were on
    // false.
    if (row < 0 || size_t(row) >= m.spreadMap.size()) return false;
    nearIndex = m.spreadMap[size_t(row)].Leg1Index;
    farIndex = m.spreadMap[size_t(row)].Leg2Index;
    return true;
  };
  s.closePrice = [](int32_t index) {
    const TouchlineRecord* t = WatchTouchline(index);
    // A scrip without a touchline gives 0, the same answer as a close of 0, so the engine cannot
    // tell the two apart.
    return t ? t->Close : 0;
  };
  s.legPrice = [](int32_t index) {
    const TouchlineRecord* t = WatchTouchline(index);
    constexpr int kPostClosing = 5;
    // The choice between the close and the reference close is left to SpreadLegPrice, which is
    // told whether the session is post-closing and whether the daily price range has been loaded.
    return t ? SpreadLegPrice(t->Close, t->ReferenceClose, MarketSessionState() == kPostClosing,
                              OrderEntryWindow().dailyPriceRangeLoaded == '1')
             : 0;
  };
  // The trade book's store is the one the net value check and the trade
  // limits window read.
  s.tradedNetValue = [](char kind) { return TradedNetValueOf(kind); };
  s.bookingBytes = [](int entry) -> uint8_t* {
    // The staging record is the last valid entry, hence the test with > and not >=. The pointer is
    // writable and leads into the order book's own bookings, so what the engine writes is seen
    // there directly.
    if (entry < 0 || entry > kStagingRecord) return nullptr;
    return OrderRequests().limitBookings[size_t(entry)].bytes;
  };
}

// The field that had the keyboard focus when an order warning was asked:
// a No puts the focus back there.
platform::Hwnd g_focusBeforeQuestion = 0;

void WireUi(LimitUi& ui) {
  ui.error = [](const std::string& text, const std::string& caption) {
    // The main window owns the box, whichever window caused the error.
    platform::MessageBox(Session().mainWindow, text, caption, platform::MB_OK | platform::MB_ICONSTOP);
  };
  ui.setStatus = [](uintptr_t window, int control, const std::string& text) {
    // Checks that do not come from a dialog pass window 0, and their status text is dropped.
    if (window) platform::SetDlgItemText(platform::Hwnd(window), control, text);
  };
  ui.beep = [](int times) {
    // The value with all bits set asks for the plain beep instead of a sound tied to a message box
    // icon.
    for (int i = 0; i < times; ++i) platform::MessageBeep(0xFFFFFFFFu);
  };
  ui.ask = [](uintptr_t owner, const std::string& text, const std::string& caption) {
    // The focus has to be read before the box opens, since the box takes it. There is one slot for
    // this, so a second question replaces the first one's window.
    g_focusBeforeQuestion = platform::GetFocus();
    // The second button is the default, so pressing Enter at once answers No. Only an explicit Yes
    // gives true.
    return platform::MessageBox(platform::Hwnd(owner), text, caption,
                                platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONQUESTION) ==
           platform::IDYES;
  };
  ui.focusBack = [] {
    // The window may have been closed while the question was up, so it is tested again before it
    // gets the focus.
    if (g_focusBeforeQuestion != 0 && platform::IsWindow(g_focusBeforeQuestion)) platform::SetFocus(g_focusBeforeQuestion);
  };
  ui.setBatchReason = [](int32_t row, const std::string& reason) { SetBatchRowReason(row, reason); };
  ui.postOrderRefused = [](uintptr_t window) {
    // The message is posted, not sent, so the check returns to its caller before the window
    // handles the refusal.
    if (window) platform::PostMessage(platform::Hwnd(window), AM_ORDER_REFUSED, 0, 0);
  };
  ui.warnings = [] {
    // Read from the session at each call, so a changed warning setting applies to the next order.
    const OrderEntryWarnings& w = Session().orderEntryWarnings;
    return OrderWarningSettings{w.singleOrderQuantityOn, w.singleOrderQuantity, w.singleOrderValueOn,
                                int32_t(w.singleOrderValue)};
  };
}

// An open order of the log-on download booked against the group-wise
// limits (the gross values follow from the rebuild at the end of the
// downloads); false drops a two-leg contract whose legs cannot be booked.
bool BookDownloadedOrder(int32_t orderIndex) {
  const OrderRecord* o = OrderAt(orderIndex);
  // An unknown order or scrip answers true: it is kept without being booked, because false would
  // drop it.
  if (!o) return true;
  const int32_t index = OrderScripIndex(*o);
  const ScripMasterRecord* s = ScripOf(index);
  if (!s) return true;
  // Spreads go first and skip the exemption test below; the engine's 0 is the only way this
  // function answers false.
  if (IsSpreadKind(s->SpreadColumn28)) return Limits().ApplySpreadOrderLimits(index, o->TotalQty, o->Side, 0, 'G') != 0;
  if (Limits().State().groupLimitExempt != 'N') return true;
  // In the currency segment the segment letter says nothing about options, so the option kind is
  // looked at as well.
  const bool option = s->Segment == 'P' || s->Segment == 'C' ||
                      (s->Segment == 'X' && (s->OptionKind == 'P' || s->OptionKind == 'C'));
  double value = 0;
  // The three branches give hundredths of a rupee. A sold option counts with its exposure and not
  // its premium. A currency rate of 825000 for 2 lots of 1000 gives 8250 * 2 * 1000 = 16500000,
  // which the division below turns into 165000 rupees. A rate of 12550 for 10 shares gives 125500,
  // or 1255 rupees. The cast to double comes before the product, so a large order cannot overflow
  // 32 bits.
  if (o->Side == 'S' && option) value = Limits().GetExposureValue(index, o->TotalQty, o->Rate);
  else if (s->Segment == 'X') value = o->Rate / 100.0 * o->TotalQty * (s->LotMultiplier > 0 ? s->LotMultiplier : 1);
  else value = double(o->Rate) * o->TotalQty;
  Limits().UpdateGroupLimitUsage(s->ScripCode, value / 100.0, o->Side);
  return true;
}

// The order paths' question, with the scrip and side of the order itself
// for a change or cancel from the pending book.
OrderLimitCheck FromQuestion(const OrderLimitQuestion& q) {
  OrderLimitCheck c;
  c.masterIndex = q.scripIndex;
  c.action = q.action;
  c.side = q.side;
  c.orderType = q.orderType;
  c.recordIndex = q.orderIndex;
  // A new order ('A') has no record in the book yet, so only other actions look one up. If the
  // record is gone, the side and scrip of the question stand.
  if (q.action != 'A') {
    if (const OrderRecord* o = OrderAt(q.orderIndex)) {
      // A scrip index given in the question wins; the order's own index, and then a search by
      // code, are used only when it is negative. The side always comes from the order.
      if (c.masterIndex < 0) c.masterIndex = o->ScripIndex >= 0 ? o->ScripIndex : FindScripByCode(o->ScripCode);
      c.side = o->Side;
    }
  }
  c.quantity = q.totalQty;
  c.revealedQty = q.revealedQty;
  // Type 'G' passes its rate as price2 and leaves price at its initial value; other types do the
  // reverse.
  if (q.orderType == 'G') c.price2 = q.marketRate;
  else c.price = q.limitRate;
  c.dialog = uintptr_t(q.owner);
  c.statusControl = q.statusControl;
  c.batchMode = q.batchMode;
  c.batchRow = q.batchRow;
  return c;
}

void WireOrderHooks() {
  OrderEntryHooks& entry = OrderEntryWindow().hooks;
  entry.checkOrderLimits = [](const OrderLimitQuestion& q) { return Limits().CheckOrderLimits(FromQuestion(q)); };
  // A reply applies its slot's booking; slot 6 from the submission is a
  // send that was abandoned or refused: its staged record goes.
  entry.releaseOrderLimits = [](int32_t scripIndex, int32_t orderIndex, int slot) {
    // This branch applies only to calls that come through the hook. GiveBack passes the same entry
    // straight to the engine, where it releases the booking it has just built, so the two paths
    // must not be merged.
    if (slot == kGiveBackEntry) Limits().AbandonStagedBooking();
    else Limits().ReleaseOrderLimits(scripIndex, orderIndex, slot);
  };
  PendingHooks& pending = Pending().hooks;
  // The price and flag handed in are ignored; the quantity and rate are taken from the order, so
  // this must run while the order still holds its pending quantity.
  pending.returnOrderLimits = [](int32_t orderIndex, double, bool) {
    const OrderRecord* o = OrderAt(orderIndex);
    if (!o) return;
    GiveBack(o->PendingQty, OrderRupees(*o), OrderScripIndex(*o), orderIndex);
  };
  pending.recalculateLimits = [] {
    Limits().RecalculateLimitUtilisation();
    Limits().RecalculateGroupLimitUtilisation();
  };
  ReturnedHooks& returned = Returned().hooks;
  // Copied from the pending book's hook, which therefore has to be set above this line.
  returned.recalculateLimits = pending.recalculateLimits;
  returned.releaseOrderBooking = [](int32_t quantity, double price, int32_t scripIndex, int32_t orderIndex) {
    GiveBack(quantity, price, scripIndex, orderIndex);
  };
  MassCancellation().releaseOrderBooking = [](int32_t quantity, double price, int32_t scripIndex, int32_t index) {
    // The stop-loss question is asked at each release, so the answer follows the mass cancellation
    // in progress and not the state at wiring time.
    GiveBack(quantity, price, scripIndex, index, MassCancelGivesBackStopLoss());
  };
  NoticeHooks& notices = Notices().hooks;
  // The killed rest of an immediate-or-cancel (or basket, or market) order.
  notices.releaseKilledLimits = [](int32_t orderIndex, int32_t killedQty) {
    const OrderRecord* o = OrderAt(orderIndex);
    if (!o || killedQty == 0) return;
    // Only the killed quantity is given back. If 30 of 100 are killed, the bookings for the other
    // 70 stay.
    GiveBack(killedQty, OrderRupees(*o), OrderScripIndex(*o), orderIndex);
    UpdateLimitCaptions();
  };
  notices.bookDownloadedOrder = [](int32_t orderIndex) { return BookDownloadedOrder(orderIndex); };
  returned.updateGroupLimitUsage = [](int32_t code, double value, char side) {
    Limits().UpdateGroupLimitUsage(code, value, side);
  };
  returned.applySpreadOrderLimits = [](int32_t index, int32_t qty, char side, int kind, char action) {
    return Limits().ApplySpreadOrderLimits(index, qty, side, char(kind), action);
  };
  returned.exposureValue = [](int32_t index, int32_t qty, int32_t rate) {
    return Limits().GetExposureValue(index, qty, rate);
  };

  OrderEntryFieldHooks& fields = OrderEntryFields().hooks;
  fields.checkAvailableScripQty = [](platform::Hwnd dialog, int statusId, int32_t code, int32_t qty, char side) {
    // The window handle travels through the engine as a plain integer and comes back as a handle
    // in WireUi, so the engine needs no window types.
    return Limits().CheckAvailableScripQty(uintptr_t(dialog), statusId, code, qty, side);
  };
  fields.checkGroupLimit = [](int32_t code, double value, char side, std::string& group) {
    return Limits().CheckGroupLimit(code, value, side, group);
  };
  fields.checkNetValueLimit = [](double value, char side, char segment) {
    return Limits().CheckNetValueLimit(value, side, segment);
  };

  OddLotGrabHooks& oddLot = OddLotGrab().hooks;
  // Takes the function set just above, so the order fields and the odd lot window apply the same
  // group check.
  oddLot.checkGroupLimit = fields.checkGroupLimit;
  oddLot.checkNetValueLimit = [](int64_t paise, char side, char segment) {
    return Limits().CheckNetValueLimit(double(paise), side, segment);
  };
  oddLot.updateGroupLimitUsage = returned.updateGroupLimitUsage;
  oddLot.remainingGrossLimit = [](char side) {
    // Reads the equity segment only, matching the 'E' that chargeGrossLimit books against. Any
    // side other than 'B' is answered with the sell figure.
    const SegmentLimitState equity = Limits().State().equity;
    return side == 'B' ? equity.remainingBuyValue : equity.remainingSellValue;
  };
  oddLot.chargeGrossLimit = [](char side, double value) { Limits().ChargeGrossValue('E', side, value); };
  oddLot.lacksAvmRights = [] {
    const TraderRights rights = Limits().Rights();
    // Both rights have to be 'N'; holding either one is enough to pass.
    return rights.unrestrictedTrading == 'N' && rights.avmTrading == 'N';
  };

  TradesHooks& trades = Trades().hooks;
  trades.updateAvailableScripLimit = [](int32_t code, int32_t qty, char side) {
    Limits().UpdateAvailableScripLimit(code, qty, side);
  };
  trades.updateGroupLimitUsage = returned.updateGroupLimitUsage;
}

void WireSessionHooks() {
  SessionHooks& h = Session().hooks;
  h.storeTraderLimits = [](const TraderSegmentLimits& l, int32_t segment) {
    // The log-on chain's group rows name the engine's groups (built when the masters loaded).
    if (Session().groupLimits.empty())
      for (const GroupLimitRecord& g : Limits().GroupRows()) Session().groupLimits.push_back({g.groupName});
    // The group rows above are added only while the list is empty, so a second segment's limits do
    // not add the groups again. A negative value limit of any size becomes -1 before it is
    // narrowed.
    const TraderSharedLimits& shared = Session().sharedLimits;
    // The session keeps the single-order value limit in lakhs; the engine in rupees.
    const int32_t valueLakhs = shared.singleOrderValueLimit < 0 ? -1 : int32_t(shared.singleOrderValueLimit);
    Limits().StoreSegmentLimits(segment, l.grossBuyLimit, l.grossSellLimit, l.netValueLimit, l.netBuyQuantityLimit,
                                l.netSellQuantityLimit, shared.singleOrderQuantityLimit, valueLakhs);
  };
  // The log-on chain applies the group-wise answers to the session's rows:
  // they are the engine's groups, and what the answers set goes back to the
  // engine before its rebuild.
  h.recalculateGroupLimitUtilisation = [] {
    for (const GroupLimitRow& row : Session().groupLimits)
      Limits().SetGroupLimit(row.name, row.traderId, row.buyValueLimit, row.sellValueLimit);
    // The limits must be in the engine before this runs, since the usage is recalculated against
    // its groups. The pending book's recalculation leaves out that copying step.
    Limits().RecalculateGroupLimitUtilisation();
  };
  h.sendGroupLimitDownloadQuery = [](int32_t segment) { return SendGroupLimitDownloadQuery(segment) == 1; };
  h.limitsNotice = [](uint32_t message, const uint8_t* body) { HandleLimitsNotice(Limits(), message, body); };
  h.decodeTraderRights = [](int32_t segment) {
    // The rights are passed as unsigned, so the top bit is a flag like the others and not a sign.
    Limits().DecodeTraderRights(segment, uint32_t(Session().sharedLimits.rights));
  };
  h.applyDefaultScripLimits = [] { Limits().ApplyDefaultScripLimits(); };
  h.recalculateLimitUtilisation = [] { Limits().RecalculateLimitUtilisation(); };
  // The three tables are made with the masters' stores; the self rows are
  // set as the master's records take their final places, and the group
  // table is built from the whole master once its last record has.
  Frame().loading.allocateHooks.laterStores = [](int32_t n) {
    // The allocations run from left to right and stop at the first failure, so a later table is
    // not made once an earlier one has failed.
    return Limits().AllocSelfLimitData(n) == 1 && Limits().AllocScripLimitData() == 1 &&
           Limits().AllocGroupLimitData() == 1;
  };
  Frame().loading.loadHooks.selfScripWiseLimitRow = [](int32_t index, const ScripMasterRecord& record) {
    // The row is set before the test below, so the last record also has its row when the group
    // table is built. In a master of 3 records, only index 2 starts that build.
    Limits().SetSelfLimitRow(index, record);
    if (size_t(index) + 1 == ScripMaster().scripMaster.size()) Limits().BuildGroupLimitTable();
  };
}

void WireLimitNotices() {
  LimitNoticeHooks& n = LimitNotices().hooks;
  auto box = [](uint32_t icon) {
    // The icon is captured by value because the returned function outlives this call.
    return [icon](const std::string& text, const std::string& caption) {
      platform::MessageBox(Session().mainWindow, text, caption, platform::MB_OK | icon);
    };
  };
  n.inform = box(platform::MB_ICONINFORMATION);
  n.error = box(platform::MB_ICONSTOP);
  n.administrator = [] { return IsSessionAdministrator(); };
  n.traderId = [] { return HostLink().traderId; };
  n.sendHostRequest = [](const uint8_t* request, int length, int code) {
    // The session's log-on details are added here, so the notice code can send without knowing
    // them.
    return SendHostRequest(request, length, code, Session().logonDetails);
  };
  n.markScripNoticeSequence = [](bool open) { HostLink().marks.mainWindowReceivingScripLimits = open; };
  n.clearBatchSubmission = [] { HostLink().marks.scripLimitLoad = false; };
}

}  // namespace

// Called once the accessors' objects exist; the sources and the user interface are set first,
// ahead of the hooks that can call the engine.
void WireLimits() {
  LimitEngine& engine = Limits();
  WireSources(engine.sources);
  WireUi(engine.ui);
  WireOrderHooks();
  WireSessionHooks();
  WireLimitNotices();
}

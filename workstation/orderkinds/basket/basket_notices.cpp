/*
 * Applies the host's answers about basket orders to the records in BasketStore() and to the order
 * table, keeping record status and order state in step. An order notice that overtakes the answer
 * its order is still waiting for is held and replayed later through HandleHeldBasketOrderNotices.
 * Changes to the screen go through the window seams, which must be wired before notices arrive.
 * Once exchange order ids have been stored, the key index is refreshed so that later lookups find
 * them.
 */
#include "workstation/orderkinds/basket/basket_notices.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window/message_box.h"
#include "protocol/baskets.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/notices/order_notices.h"

namespace {

BasketNoticeState* g_notices = new BasketNoticeState;

constexpr size_t kNoticeSize = sizeof(protocol::BasketScripNotice);

void NoticeStatus(std::string_view text, bool beep = false) { BasketBuild().hooks.status(text, beep); }

int NoticeBox(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  const auto& box = BasketNotices().hooks.showBox;
  return box ? box(owner, text, caption, type) : platform::MessageBox(owner, text, caption, type);
}

// A notice as it came, the part it lacks zeroed; false when too short to name its order.
bool ReadNotice(const uint8_t* message, size_t size, protocol::BasketScripNotice& out) {
  // Zeroing first gives a short notice a rateAdjustment of 0, which leaves the order's rate
  // unchanged when it is added.
  out = {};
  if (!message || size < offsetof(protocol::BasketScripNotice, rateAdjustment)) return false;
  std::memcpy(&out, message, std::min(size, kNoticeSize));
  return true;
}

std::string NoticeText(const protocol::BasketScripNotice& n) { return std::string(BasketText(n.text)); }

void StampOrder(int32_t orderIndex, const protocol::BasketScripNotice& n) {
  if (OrderRecord* o = OrderAt(orderIndex))
    SetOrderStampYearFirst(*o, n.time[0], n.time[1], n.time[2], n.date[0], n.date[1], n.date[2]);
}

// A record of the order being sent that the notice answers: created here,
// with its order, of the notice's scrip, of its basket order (the first
// notice of a basket order gives the records their basket order id).
bool AnsweredBy(const BasketOrderRecord& r, const protocol::BasketScripNotice& n) {
  // A record with basket order id 0 takes the first notice that fits its scrip. Once a notice of
  // basket order 7001 has put its id there, a notice of 7002 for the same scrip no longer matches
  // that record.
  return r.Status == kBasketCreated && r.ScripCode == n.scripCode && BasketRecordHoldsItsOrder(r) &&
         (r.BasketOrderId == n.basketOrderId || r.BasketOrderId == 0);
}

// The notice answers the order whose own answer the sending still waits for.
bool ComesBeforeItsAnswer(const protocol::BasketScripNotice& n) {
  const BasketStoreState& store = BasketStore();
  if (store.awaitedAnswer < 0) return false;
  for (int32_t i = 0; i < store.count; ++i) {
    const BasketOrderRecord& r = store.records[size_t(i)];
    // The first matching record decides, found in the same order as in HandleBasketOrderNotice, so
    // both look at the same one.
    if (AnsweredBy(r, n)) return int32_t(r.OrderIndex) == store.awaitedAnswer;
  }
  return false;
}

// The status is tested before the order is looked up. A rejected record's order has been freed, so
// its index alone proves nothing.
bool HasLiveOrder(const BasketOrderRecord& r) { return !IsKilledBasketStatus(r.Status) && OrderAt(r.OrderIndex); }

void EnableAndFocus() {
  BasketWindowSeams& w = BasketNotices().window;
  w.enableButtons();
  w.focusBasketList();
}

}  // namespace

BasketNoticeState& BasketNotices() { return *g_notices; }
void ResetBasketNotices() {
  delete g_notices;
  g_notices = new BasketNoticeState;
}

int HandleBasketOrderDownload(const uint8_t* message, size_t size) {
  BasketNoticeState& n = BasketNotices();
  if (!message || size < 8) return 0;
  protocol::BasketOrderDownloadRecord page{};
  std::memcpy(&page, message, std::min(size, sizeof page));
  n.hooks.forwardToMessageScreen(81, message, int(sizeof page));
  // Only entries that arrived whole are counted. After the 8 header bytes, room for two and a half
  // entries gives 2, and an entryCount of 5 is then cut to 2; a negative one becomes 0.
  const size_t held = (std::min(size, sizeof page) - 8) / sizeof(protocol::BasketOrderDownloadEntry);
  const int count = std::clamp<int>(int32_t(page.entryCount), 0, int(held));
  int stored = 0;
  for (int e = 0; e < count; ++e) {
    BasketOrderRecord* r = AppendBasketOrderRecord();
    if (!r) break;
    r->BasketOrderId = page.entries[e].basketOrderId;
    r->ExchangeOrderId = page.entries[e].exchangeOrderId;
    r->ScripCode = page.entries[e].scripCode;
    // A downloaded record starts as killed. MarkBasketOrder changes it to accepted if the order
    // table holds its order.
    r->Status = kBasketKilled;
    ++stored;
  }
  RefreshBasketKeyIndex();
  return stored;
}

void HandleBasketOrderNotice(const uint8_t* message, size_t size) {
  BasketNoticeState& state = BasketNotices();
  BasketStoreState& store = BasketStore();
  protocol::BasketScripNotice n;
  if (!ReadNotice(message, size, n)) return;
  if (ComesBeforeItsAnswer(n)) {
    // The bytes are copied because the caller's buffer need not outlast this call. The notice is
    // held before it is counted or forwarded, so both happen once, at the replay.
    state.heldNotices.emplace_back(message, message + std::min(size, kNoticeSize));
    state.hooks.programLog("basket order notice of scrip " + std::to_string(int32_t(n.scripCode)) +
                           " held until its order's answer");
    return;
  }
  state.hooks.forwardToMessageScreen(2011, message, int(kNoticeSize));
  // Rejections and notices of unknown scrips count too. With three orders to send, the third
  // notice enables the buttons and sets the count back to 0 for the next basket.
  if (++state.noticesReceived == store.ordersToSend) {
    state.noticesReceived = 0;
    state.window.enableButtons();
  }
  const bool rejected = n.errorCode > 0;
  if (rejected) state.window.focusBasketList();
  const int32_t scrip = FindScripByCode(n.scripCode);
  const auto& master = ScripMaster().scripMaster;
  if (scrip < 0 || size_t(scrip) >= master.size()) {
    NoticeStatus("Reply of improper scrip code has been received", rejected);
    return;
  }
  const std::string text = NoticeText(n);
  std::string id(BasketText(master[size_t(scrip)].ScripId));
  while (!id.empty() && id.back() == ' ') id.pop_back();
  NoticeStatus(id + text, rejected);

  int32_t accepted = -1, acceptedOrder = -1;
  // An acceptance settles the first matching record and stops. A rejection goes on through the
  // store and rejects every record the notice answers.
  for (int32_t i = 0; i < store.count; ++i) {
    BasketOrderRecord& r = store.records[size_t(i)];
    if (!AnsweredBy(r, n)) continue;
    const int32_t orderIndex = r.OrderIndex;
    OrderRecord& o = *OrderAt(orderIndex);
    r.BasketOrderId = n.basketOrderId;
    r.ExchangeOrderId = n.exchangeOrderId;
    StampOrder(orderIndex, n);
    SetOrderKey(orderIndex, o.ScripCode, n.exchangeOrderId);
    if (!rejected) {
      // Leaving the created status keeps a repeated notice from matching this record again, which
      // would add the rate adjustment twice.
      r.Status = kBasketAccepted;
      o.State = kOrderPending;
      o.Rate += n.rateAdjustment;
      state.hooks.appendOrderLog(orderIndex, kLogBasketAccepted, n.errorCode, text);
      state.hooks.bookAcceptedOrder(orderIndex);
      accepted = i;
      acceptedOrder = orderIndex;
      break;
    }
    // The log, the killed copy and the list entry all come before FreeOrderRecord, because the
    // order is gone after it.
    state.hooks.appendOrderLog(orderIndex, kLogBasketRejected, n.errorCode, text);
    r.Status = kBasketRejected;
    CopyToKilledBasketOrders(i);
    state.window.addToOrderList(i);
    FreeOrderRecord(orderIndex);
  }
  // The loop has changed exchange order ids, so the index is rebuilt before parked trades are
  // drained below; trade booking asks by that key whether an order belongs to a basket.
  RefreshBasketKeyIndex();
  if (accepted >= 0) {
    AddPendingOrderItem(acceptedOrder);
    state.window.showStatistics(accepted);
    if (state.window.shownBasketOrderId() == n.basketOrderId) state.window.addToOrderList(accepted);
  }
  state.window.redraw();
  // What waited for the order: its parked trades, IOC kill and conversion to a limit order.
  if (acceptedOrder >= 0) DrainUnprocessedNotices(acceptedOrder);
}

void HandleHeldBasketOrderNotices() {
  // The list is moved out first because a replayed notice may have to be held again. It then goes
  // into the emptied list for the next replay and does not disturb this loop.
  std::vector<std::vector<uint8_t>> held = std::move(BasketNotices().heldNotices);
  BasketNotices().heldNotices.clear();
  for (const std::vector<uint8_t>& notice : held) HandleBasketOrderNotice(notice.data(), notice.size());
}

void HandleBasketDeleteReply(platform::WParam wParam, const uint8_t* message, size_t size) {
  BasketNoticeState& state = BasketNotices();
  BasketStoreState& store = BasketStore();
  // With this wParam the request itself has failed, so the message is not read. Both counts go
  // back to zero, and the buttons are enabled for another try.
  if (wParam == 1174) {
    NoticeStatus("", true);
    NoticeBox(state.mainWindow, "Delete Basket Failed", "!Host Error!", platform::MB_OK | platform::MB_ICONSTOP);
    store.ordersToSend = store.ordersSent = 0;
    EnableAndFocus();
    return;
  }
  if (!message || size < offsetof(protocol::BasketDeleteReply, text)) return;
  protocol::BasketDeleteReply reply{};
  std::memcpy(&reply, message, std::min(size, sizeof reply));
  state.hooks.forwardToMessageScreen(2012, message, int(sizeof reply));
  if (reply.errorCode == 0) {
    for (int32_t i = 0; i < store.count; ++i) {
      BasketOrderRecord& r = store.records[size_t(i)];
      // Only accepted records are marked as requested; killed and rejected ones keep their status.
      // HandleBasketDeleteNotice later settles each order or takes the mark back.
      if (r.BasketOrderId == reply.basketOrderId && r.Status == kBasketAccepted) r.Status = kBasketDeleteRequested;
    }
    NoticeStatus("Basket Deletion request sent successfully");
  } else {
    NoticeStatus(BasketText(reply.text));
  }
  EnableAndFocus();
}

void HandleBasketDeleteNotice(const uint8_t* message, size_t size) {
  BasketNoticeState& state = BasketNotices();
  BasketStoreState& store = BasketStore();
  protocol::BasketScripNotice n;
  if (!ReadNotice(message, size, n)) return;
  state.hooks.forwardToMessageScreen(2157, message, int(kNoticeSize));
  int32_t found = -1;
  for (int32_t i = 0; i < store.count && found < 0; ++i) {
    const BasketOrderRecord& r = store.records[size_t(i)];
    if (r.BasketOrderId == n.basketOrderId && r.ExchangeOrderId == n.exchangeOrderId && r.ScripCode == n.scripCode)
      found = i;
  }
  if (found < 0) return;
  BasketOrderRecord& r = store.records[size_t(found)];
  const std::string text = NoticeText(n);
  if (!HasLiveOrder(r)) {
    NoticeStatus("delete ums of already exhausted order came");
    // The order was used up before the deletion reached it, so only the request mark is undone.
    if (r.Status == kBasketDeleteRequested) r.Status = kBasketAccepted;
    return;
  }
  const int32_t orderIndex = r.OrderIndex;
  OrderRecord& o = *OrderAt(orderIndex);
  StampOrder(orderIndex, n);
  if (n.errorCode != 0) {
    if (r.Status == kBasketDeleteRequested) r.Status = kBasketAccepted;
    NoticeStatus(text);
    EnableAndFocus();
    state.hooks.appendOrderLog(orderIndex, kLogBasketDeleteRefused, n.errorCode, text);
    return;
  }
  // The hook runs while the order still has its pending quantity and old state, which are changed
  // only below.
  state.hooks.releaseDeletedOrder(orderIndex);
  RemovePendingOrderItem(orderIndex);
  // With nothing executed the whole order is deleted. If 40 of 100 were executed, the order stays
  // as executed with 0 pending, and the record becomes part deleted.
  if (o.ExecutedQty == 0) {
    o.State = kOrderDeleted;
    r.Status = kBasketNoOrder;
  } else {
    // The executed part stays as an executed order; nothing is pending any more.
    r.Status = kBasketPartDeleted;
    o.PendingQty = 0;
    o.State = kOrderExecuted;
    AddExecutedOrderItem(orderIndex);
  }
  RefreshBasketKeyIndex();
  state.window.redraw();
  NoticeStatus(text);
  state.hooks.appendOrderLog(orderIndex, kLogBasketDeleted, n.errorCode, text);
}

// Asks the host to delete the basket order that the record belongs to. No status changes here; the
// records are marked only when a reply without an error arrives.
int SendBasketDeleteRequest(int32_t recordIndex) {
  BasketNoticeState& state = BasketNotices();
  const BasketOrderRecord* r = BasketRecordAt(recordIndex);
  if (!r) return 0;
  protocol::BasketDeleteRequest request{};
  request.code = protocol::kBasketDeleteCode;
  // The sub-trader id fills the upper 16 bits: id 5 gives 0x00050000.
  request.subTraderWord = uint32_t(state.hooks.subTraderId()) << 16;
  request.basketOrderId = r->BasketOrderId;
  request.baseBasketId = r->BaseBasketId;
  request.basketId = r->BasketId;
  if (state.hooks.sendHostRequest(&request, int(sizeof request)) < 0) {
    NoticeBox(state.basketWindow, "Cannot send Query. All Slots Full!!", "Error", platform::MB_OK | platform::MB_ICONSTOP);
    return 0;
  }
  return 1;
}

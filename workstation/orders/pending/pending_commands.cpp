/*
 * Carries out the trader's commands on the pending orders list: change, delete, select all, sort
 * and filter. A change or cancellation marks the live record as awaiting, sends a request and puts
 * the record back when nothing went out. Deleting several orders is a chain: PendingDelete sends
 * the first, and PendingDeletionStep then deselects it and sends the next one still selected. The
 * current order, batch counts and type-restore flag are shared through Pending(), so one request
 * is meant to be under way at a time. InstallOupActions gives the under-process queue its way back
 * into the same sending code.
 */
#include "workstation/orders/pending/pending_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "ipc/market_tables.h"
#include "workstation/market/client_types.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/pending/oup_window.h"
#include "workstation/orders/pending/pending_rows.h"
#include "workstation/orders/pending/pending_sort.h"
#include "workstation/orders/pending/pending_list_view.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/orders/validation/order_warnings.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

// Compared with rates in rupees, not with scaled units. At 100 units to the rupee the bound gives
// 2,140,000,000, which still fits an int32_t.
constexpr int kMaxRateUnits = 21'400'000;

Hwnd Window() { return Pending().window; }

void Status(std::string_view t) {
  if (Pending().view.status) Pending().view.status(t);
}
void Beeps(int n) {
  if (Pending().view.beep) Pending().view.beep(n);
}
// Common end of a refused command: beeps, status text and, unless focusId is 0, the focus on the
// box to correct.
void Refuse(int beeps, std::string_view text, int focusId = 0) {
  Beeps(beeps);
  Status(text);
  if (focusId != 0 && Window()) SetFocus(GetDlgItem(Window(), focusId));
}
// Gives an empty text when there is no window and cuts longer input to the limit, so callers can
// rely on a bounded length.
std::string Box(int id, size_t limit) {
  if (!Window()) return {};
  std::string t = GetDlgItemText(Window(), id);
  if (t.size() > limit) t.resize(limit);
  return t;
}
void SetBox(int id, std::string_view t) {
  if (Window()) SetDlgItemText(Window(), id, t);
}
std::string Trim(std::string_view t) {
  const size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = t.find_last_not_of(' ');
  return std::string(t.substr(b, e - b + 1));
}
void SelectAllCaption(bool allSelected) { SetBox(kPendingSelectAll, allSelected ? "D&eselect" : "S&elect All"); }

// Null when the order's scrip index lies outside the scrip master. The pointer refers into the
// master's own storage, so it should not be kept across a reload.
const ScripMasterRecord* ScripOfOrder(const OrderRecord& o) {
  const auto& master = ScripMaster().scripMaster;
  if (o.ScripIndex < 0 || size_t(o.ScripIndex) >= master.size()) return nullptr;
  return &master[size_t(o.ScripIndex)];
}

std::vector<int> SelectedRows() { return Pending().list ? PendingListView().SelectedItems() : std::vector<int>{}; }

bool AnyPendingOrder() {
  for (int32_t i = 0; i < OrderTableSize(); ++i) {
    if (OrderAt(i)->State == kOrderPending) return true;
  }
  return false;
}

// An order with an unknown scrip is scaled by 100. For example, a Rate of 12345 is 1.2345 in
// segment 'X' and 123.45 otherwise.
double RateInRupees(const OrderRecord& o) {
  const ScripMasterRecord* s = ScripOfOrder(o);
  return o.Rate / (s && s->Segment == 'X' ? 10000.0 : 100.0);
}

// Returns 0 when the order is refused. Without an installed check the result is 1, so orders pass.
int CheckLimits(char action, int32_t order, char type, int32_t total, int32_t revealed, double rate) {
  PendingHooks& h = Pending().hooks;
  if (!h.checkOrderLimits.Available()) return 1;
  return h.checkOrderLimits(action, order, type, total, revealed, rate);
}

// A 'P' order goes out as 'L'; the flag puts 'P' back when nothing comes of it.
void SendAsLimit(OrderRecord& o) {
  // There is a single flag for the whole window: each call overwrites it, so an order must be sent
  // or restored before the next one is converted.
  Pending().typeRestore = o.OrderType == 'P';
  if (o.OrderType == 'P') o.OrderType = 'L';
}
void RestoreType(OrderRecord& o) {
  if (Pending().typeRestore) o.OrderType = 'P';
  // Clearing the flag makes a second restore harmless; otherwise it could turn another order into
  // type 'P'.
  Pending().typeRestore = false;
}

// These types are cancelled through the general order request, the others through the shorter
// cancel request in SendCancel.
bool SentByOrderRequest(char type) { return type == 'L' || type == 'G' || type == 'B' || type == 'A'; }

// Sends the cancellation of an order; the slot, or -1 when nothing went out.
int SendCancel(int32_t index, int32_t conversionKind) {
  // The index must belong to an existing order; CancelOne checks this before it calls.
  OrderRecord& o = *OrderAt(index);
  if (SentByOrderRequest(o.OrderType)) return SendOrderRequest(conversionKind, o.ScripIndex, index, 'D', Window());
  const CancelRowFields row{o.ScripCode, o.OrderType, o.Side, o.ExchangeOrderId};
  int slot = -1;
  const uint16_t subTrader = Pending().hooks.subTraderId();
  // The slot is filled in only by a successful request, so it must not be used as an index on any
  // other result.
  if (SendOrderCancelRequest(12, uint32_t(index), row, subTrader, Window(), &slot) != 1) {
    ClearStagedOrderRecords();
    return -1;
  }
  // The staged check and booking records belong to the slot now, the
  // booking only when it was checked for this cancellation.
  OrderRequestState& r = OrderRequests();
  r.orderChecks[size_t(slot)] = StagedOrderCheck();
  // Without a booking staged for this very cancellation an empty one is stored, so that the slot
  // does not keep the booking of an earlier request.
  r.limitBookings[size_t(slot)] = StagedBookingIsFor('D', index) ? StagedLimitBooking() : LimitBookingRecord{};
  ClearStagedOrderRecords();
  return slot;
}

// One cancellation: State 3 and the request; a refusal on the way leaves the
// order as it was (State, type) and the buttons on. True when sent.
bool CancelOne(int32_t index, int32_t conversionKind) {
  OrderRecord* o = OrderAt(index);
  if (!o || !ScripOfOrder(*o)) return false;
  if (o->State == kOrderReturned) {
    Refuse(1, kReturnedListedRefusal);
    EnablePendingOrderButtons(1);
    return false;
  }
  // State and KindTag are saved before anything is touched, since the refusal path below writes
  // them back.
  const uint16_t state = o->State;
  const int32_t kindTag = o->KindTag;
  // The conversion comes before the type is read, so that the limit check and the request both see
  // a 'P' order as 'L'.
  SendAsLimit(*o);
  o->State = kOrderDeleteAwaited;
  o->KindTag = 4;
  const char type = o->OrderType;
  const double rate = RateInRupees(*o);
  // The limit check runs first, and a 0 from it stops the request from being sent at all.
  const bool sent = CheckLimits('D', index, type, o->PendingQty, o->RevealedQty, rate) != 0 &&
                    SendCancel(index, conversionKind) >= 0;
  // The record is looked up again after the calls, so the restore does not depend on the pointer
  // taken before them.
  o = OrderAt(index);
  if (!sent) {
    ClearStagedOrderRecords();
    o->State = state;
    o->KindTag = kindTag;
    RestoreType(*o);
    EnablePendingOrderButtons(1);
    return false;
  }
  EnablePendingOrderButtons(0);
  // PendingDeletionStep uses this index to find the row to deselect. The type-restore flag also
  // stays as SendAsLimit set it.
  Pending().lastDeleteOrder = index;
  return true;
}

void DeselectAll() {
  // Row -1 addresses all rows of the list at once.
  if (Pending().list) PendingListView().Select(-1, false);
  SelectAllCaption(false);
}

std::string FormatRate(const OrderRecord& o) {
  if (o.OrderType == 'G' || o.OrderType == 'C') return {};
  const ScripMasterRecord* s = ScripOfOrder(o);
  char text[32];
  if (s && s->SpreadFlag == 1) std::snprintf(text, sizeof text, s->Segment == 'X' ? "%0.4f" : "%0.2f", o.Rate / (s->Segment == 'X' ? 10000.0 : 100.0));
  else if (s && s->Segment == 'X') std::snprintf(text, sizeof text, "%ld.%04ld", long(o.Rate / 10000), long(std::labs(o.Rate % 10000)));
  else std::snprintf(text, sizeof text, "%ld.%02ld", long(o.Rate / 100), long(std::labs(o.Rate % 100)));
  return text;
}

// The list's rows run opposite to the codes: row 0 is code 2 (EOTODY), row 1 is code 1 (EOSESS)
// and row 2 is code 0 (IOC). An unknown code selects row 0.
int RetentionRow(uint16_t retention) { return retention == 1 ? 1 : retention == 0 ? 2 : 0; }
// The inverse of RetentionRow; a list with nothing selected gives kRetentionNone. The two mappings
// must be changed together.
uint16_t RetentionOfRow(int row) { return row == 0 ? 2 : row == 1 ? 1 : row == 2 ? 0 : kRetentionNone; }

// An empty text passes, so callers that need a value test for emptiness separately.
bool OnlyOf(std::string_view t, std::string_view allowed) {
  return t.find_first_not_of(allowed) == std::string_view::npos;
}

constexpr int kPreOpenOrderEntry = 1;
constexpr int kContinuousSession = 3;
constexpr size_t kAlertsOrderDeleteOffset = 80;
constexpr int kPostClosingSession = 5;
// CheckShortClientList's mode for a change from the pending list.
constexpr int kShortClientListMode = 4;

// The scrip master keeps no session of its own per scrip: every scrip is in the market's session.
int ScripSessionState(const ScripMasterRecord&) { return Pending().hooks.marketSessionState(); }

// Contracts of the newer platform (the spread contracts) may be priced at or below zero.
bool ZeroOrNegativePriced(const ScripMasterRecord& s) { return s.SpreadFlag == 1; }

// Touchline rows are numbered like the scrip master, so the order's scrip index is used directly;
// an index out of range gives null.
const TouchlineRecord* TouchlineOf(int32_t scripIndex) {
  const std::span<TouchlineRecord> rows = MarketDataTables().Touchline();
  if (scripIndex < 0 || size_t(scripIndex) >= rows.size()) return nullptr;
  return &rows[size_t(scripIndex)];
}

// The rate a change to a market order is checked at: the other side's best
// rate; for ordinary scrips without one the last traded price, then the
// close, and after the close the daily range file's reference close.
std::optional<int32_t> MarketReferenceUnits(const OrderRecord& o, const ScripMasterRecord& scrip) {
  const TouchlineRecord* line = TouchlineOf(o.ScripIndex);
  if (!line) return std::nullopt;
  // A buy order trades against the best seller and a sell order against the best buyer.
  const int32_t best = o.Side == 'B' ? line->BestSellRate : line->BestBuyRate;
  // For these contracts 0 and -1 can be real prices, so the value is taken as it stands and no
  // fallback applies.
  if (ZeroOrNegativePriced(scrip)) return best;
  // For the other scrips both 0 and -1 stand for a price that is absent.
  auto none = [](int32_t v) { return v == 0 || v == -1; };
  if (!none(best)) return best;
  if (!none(line->LastTradedPrice)) return int32_t(line->LastTradedPrice);
  if (!none(line->Close)) return int32_t(line->Close);
  if (Pending().hooks.marketSessionState() == kPostClosingSession && OrderEntryWindow().dailyPriceRangeLoaded == '1' &&
      line->ReferenceClose >= 1)
    return int32_t(line->ReferenceClose);
  // With no price to go by, PendingChange refuses and asks the trader to open the Best 5 window.
  return std::nullopt;
}

// The refusal of a limit rate typed into the panel, or empty with the rate in rupees.
std::string_view LimitRateFault(const std::string& typed, const ScripMasterRecord& scrip, double& rate) {
  if (ZeroOrNegativePriced(scrip)) {
    if (!OnlyOf(typed, "-0123456789.")) return "Invalid Character in Rate Field";
    // CheckRateText works on a copy, so the caller's text stays as typed; the copy is tested for
    // emptiness once more afterwards.
    std::string text = typed;
    if (text.empty()) return " Invalid Rate ";
    switch (CheckRateText(text, scrip.Segment)) {
      case 1: return "Rate more than 2 decimal places.";
      case 2: return "Rate having illegal -ve sign.";
      case 3: return kInvalidOrderRateText;
      default: break;
    }
    if (text.empty()) return " Invalid Rate ";
    rate = std::atof(text.c_str());
    if (rate > kMaxRateUnits || rate < -kMaxRateUnits) return " Invalid Rate ";
    return {};
  }
  if (!OnlyOf(typed, "0123456789.")) return "Invalid Character in Rate Field";
  // An empty box passes the character test, converts to 0 and is therefore refused as a zero rate.
  // No lower bound is needed because a minus sign has been refused already.
  rate = std::atof(typed.c_str());
  if (rate == 0) return " Rate can not be ZERO";
  if (rate > kMaxRateUnits) return " Invalid Rate ";
  return {};
}

}  // namespace

// Mode 1 enables the three buttons and the list, mode 0 disables them, and mode 2 disables the
// buttons but leaves the list usable.
void EnablePendingOrderButtons(int mode) {
  const Hwnd w = Window();
  if (!w) return;
  for (int id : {kPendingSelectAll, kPendingChange, kPendingDelete}) EnableWindow(GetDlgItem(w, id), mode == 1);
  EnableWindow(Pending().list, mode != 0);
}

// Fills the modify panel from the focused row and makes its order the current one. When nothing is
// selected, or the row has no order, the panel is cleared and the current order is left alone.
void OnPendingSelection() {
  PendingState& p = Pending();
  if (!p.list) return;
  ListView list = PendingListView();
  const int count = list.ItemCount();
  SelectAllCaption(count > 0 && list.SelectedCount() == count);
  Status("");
  SetBox(kPendingProtectionBox, p.hooks.marketProtectionText());
  const int row = list.FocusedItem();
  const int32_t index = GetPendingRowOrder(row);
  OrderRecord* o = OrderAt(index);
  if (!o || !(list.SelectedCount() > 0 && list.NextItem(-1, LVNI_SELECTED) >= 0)) {
    if (p.view.clearPanel) p.view.clearPanel();
    return;
  }
  p.currentOrder = index;
  // The open quantity at this moment is the base against which a change is measured; PendingChange
  // takes it afresh before using it.
  o->EntryQty = uint32_t(o->PendingQty);
  p.quantityAtSelection = o->PendingQty;
  SetBox(kPendingRateBox, FormatRate(*o));
  SetBox(kPendingTotalQtyBox, std::to_string(o->PendingQty));
  // The revealed quantity is shown capped at what is still open: with 50 pending and 100 revealed
  // the box reads 50. The no-change test in PendingChange relies on the same rule.
  SetBox(kPendingRevealedQtyBox, std::to_string(std::min(int32_t(o->RevealedQty), int32_t(o->PendingQty))));
  SetBox(kPendingClientBox, std::string(o->ClientId, strnlen(o->ClientId, sizeof o->ClientId)));
  ComboBox(GetDlgItem(p.window, kPendingRetentionList)).SetCurSel(RetentionRow(o->Retention));
  ComboBox(GetDlgItem(p.window, kPendingTypeList)).SetCurSel(o->OrderType == 'G' ? 1 : 0);
  // The client can be edited only while no part of the order has traded, which PendingChange
  // enforces again.
  EnableWindow(GetDlgItem(p.window, kPendingClientBox), o->ExecutedQty == 0);
  // The type list opens only when the box is ticked and the order is of type 'G', 'L' or 'P'; the
  // protection box additionally needs a 'G' order.
  const bool typeChange = IsDlgButtonChecked(p.window, kPendingTypeCheck) != 0 &&
                          (o->OrderType == 'G' || o->OrderType == 'L' || o->OrderType == 'P');
  EnableWindow(GetDlgItem(p.window, kPendingTypeList), typeChange);
  EnableWindow(GetDlgItem(p.window, kPendingProtectionBox), typeChange && o->OrderType == 'G');
  if (OrderTable().lists.refreshPendingTotals) OrderTable().lists.refreshPendingTotals(index, 1);
}

// Changes the one selected order in stages: check the order, then the panel's fields, then the
// limits; only after that fill the draft, mark the order as awaiting and send. From SendAsLimit
// onwards an exit without sending must restore the order type, which refuse and stopAt do for the
// field checks.
void PendingChange() {
  PendingState& p = Pending();
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) return Refuse(2, "No Order Selected");
  if (selected.size() > 1) {
    Beeps(1);
    Status("Multiple Orders Cannot Be Changed");
    if (p.view.clearPanel) p.view.clearPanel();
    ComboBox(GetDlgItem(p.window, kPendingRetentionList)).SetCurSel(0);
    DeselectAll();
    return;
  }
  const int32_t index = GetPendingRowOrder(selected[0]);
  OrderRecord* o = OrderAt(index);
  if (!o) return;
  if (o->State == kOrderReturned) return Refuse(1, kReturnedListedRefusal);
  p.currentOrder = index;
  const ScripMasterRecord* scrip = ScripOfOrder(*o);
  // Up to SendAsLimit the order is untouched, so these refusals need no restore.
  if (o->OrderType == 'O' && Session().OddLotMarketOff != 0) return Refuse(0, "You are not connected to Odd Lot Mkt.");
  // A market order changes only while its scrip's session takes market orders.
  if ((o->OrderType == 'G' || o->OrderType == 'C') && p.hooks.marketSessionState() != kPreOpenOrderEntry && scrip &&
      ScripSessionState(*scrip) != kContinuousSession) {
    if (o->OrderType == 'G') return Refuse(0, "You can't Change  Market Order.");
    return Refuse(1, "You can't Change IOC Order.");
  }
  // Remembered before 'P' becomes 'L', because later steps must tell a true 'L' order from a
  // converted one.
  const char typeAtStart = o->OrderType;
  SendAsLimit(*o);
  // Every refusal below leaves the order as it was.
  auto refuse = [&](int beeps, std::string_view text, int focusId = 0) {
    // The order is looked up at the time of the refusal, since checks that call out may have run
    // since the start.
    if (OrderRecord* r = OrderAt(index)) RestoreType(*r);
    Refuse(beeps, text, focusId);
  };
  // The check has told the trader why already.
  auto stopAt = [&](int focusId) {
    if (OrderRecord* r = OrderAt(index)) RestoreType(*r);
    if (focusId != 0 && Window()) SetFocus(GetDlgItem(Window(), focusId));
  };
  o->EntryQty = uint32_t(o->PendingQty);
  p.quantityAtSelection = o->PendingQty;
  // An order without a scrip is dropped silently; from here on the scrip pointer is used without a
  // test.
  if (!scrip) {
    RestoreType(*o);
    return;
  }
  const std::string totalText = Box(kPendingTotalQtyBox, 15);
  std::string revealedText = Box(kPendingRevealedQtyBox, 15);
  const std::string rateText = Box(kPendingRateBox, 19);
  std::string clientText = Trim(Box(kPendingClientBox, 15));
  const std::string protection = Trim(Box(kPendingProtectionBox, 4));
  // The protection box is validated whatever the order's type is, although the value is sent only
  // with a new type of 'G'.
  if (protection.empty()) return refuse(3, "MarketProtection :Cannot be blank", kPendingProtectionBox);
  if (!OnlyOf(protection, "0123456789.")) return refuse(3, "MarketProtection : Illegal characters", kPendingProtectionBox);
  // Counts the characters after the first point: "1.25" has two and passes, "1.255" has three and
  // is refused.
  if (const size_t dot = protection.find('.'); dot != std::string::npos && protection.size() - dot - 1 > 2)
    return refuse(3, "MProt more than 2 decimal places!", kPendingProtectionBox);
  const double protectionValue = std::atof(protection.c_str());
  if (protectionValue > 99.00) return refuse(3, "MarketProtection : MProt can't greater than  99.00 %", kPendingProtectionBox);
  const std::string orderClient(o->ClientId, strnlen(o->ClientId, sizeof o->ClientId));
  if (Window()) {
    // From here a failed check has already shown its own message, so stopAt is used in place of
    // refuse.
    if (ReadClientId(Window(), kPendingClientBox, kPendingStatus, clientText) == 0) return stopAt(kPendingClientBox);
    std::string complete = clientText;
    if (p.hooks.checkShortClientList.Available() &&
        p.hooks.checkShortClientList(Window(), clientText, kShortClientListMode, GetClientTypeName(int16_t(o->ClientType)),
                                     kPendingClientBox, complete) != 0)
      return stopAt(kPendingClientBox);
    // The client id completed by the short list check replaces the typed one, and the box is
    // updated to show what will be sent.
    clientText = complete;
    SetBox(kPendingClientBox, clientText);
  } else if (clientText.empty()) {
    // Without a window the boxes read as empty, so the order keeps its own client.
    clientText = orderClient;
  }
  if (clientText != orderClient && o->ExecutedQty != 0)
    return refuse(0, "Client Id can not be Modified for Partially Traded Orders", kPendingClientBox);
  const int retentionRow = ComboBox(GetDlgItem(p.window, kPendingRetentionList)).CurSel();
  // A basket order accepts only list row 0, which is EOTODY, and must keep its client.
  if (o->OrderType == 'B') {
    if (retentionRow != 0) return refuse(1, "Invalid retention for basket order");
    if (clientText != orderClient) {
      SetBox(kPendingClientBox, orderClient);
      return refuse(0, "Client can not be changed, hence re-setting the client");
    }
  }
  if (!OnlyOf(totalText, "0123456789 ")) return refuse(3, "Invalid character in Total Qty", kPendingTotalQtyBox);
  if (Trim(totalText).empty()) return refuse(3, " Invalid TotalQty ", kPendingTotalQtyBox);
  const std::string total = Trim(totalText);
  const long newTotal = std::atol(total.c_str());
  // At most nine digits are accepted, so the largest quantity, 999,999,999, fits the int32_t casts
  // below. Leading zeros count as digits.
  if (newTotal == 0 || total.size() > 9) return refuse(3, " TotalQty Invalid or too large", kPendingTotalQtyBox);
  if (!OnlyOf(revealedText, "0123456789 ")) return refuse(3, "Invalid Character in  RevQty", kPendingRevealedQtyBox);
  // A blank revealed quantity means the whole quantity is revealed, and the box is filled in to
  // show it.
  if (Trim(revealedText).empty()) {
    revealedText = total;
    SetBox(kPendingRevealedQtyBox, total);
  }
  const std::string revealed = Trim(revealedText);
  const long newRevealed = std::atol(revealed.c_str());
  if (newRevealed == 0 || revealed.size() > 9) return refuse(3, " RevealedQty Invalid or too large", kPendingRevealedQtyBox);
  if (newRevealed > newTotal) return refuse(3, " RevQty Can Not Be Greater Than TotalQty", kPendingRevealedQtyBox);
  if (o->OrderType == 'A' && newRevealed != newTotal) return refuse(3, " Error: RevQty = TotalQty for AllNone Order", kPendingRevealedQtyBox);
  if (o->OrderType == 'O' && newRevealed != newTotal) return refuse(3, " Error: RevQty = TotalQty for OddLot Order", kPendingRevealedQtyBox);
  // An odd lot order may not be exactly one market lot, except where the lot is 1. With a lot of
  // 50, a quantity of 50 is refused and 30 passes.
  if (o->OrderType == 'O' && newTotal == scrip->MarketLot && newTotal != 1) return refuse(1, "Qty should not be equal to Mkt Lot.");
  if (o->OrderType == 'K' && newRevealed != newTotal) return refuse(3, "Block Deals:RevQty should be equal TotalQty", kPendingRevealedQtyBox);
  // Other orders must be whole lots: with a lot of 50, 150 passes and 120 is refused. A scrip
  // without a positive lot skips the test, which also avoids a division by zero.
  if (o->OrderType != 'O' && scrip->MarketLot > 0 && newTotal % scrip->MarketLot != 0) return refuse(1, "No Odd Lots possible");
  char newType = o->OrderType;
  // Only an order that began as 'G' or 'L' takes its type from the list; a converted 'P' order
  // stays 'L' here.
  if (typeAtStart == 'G' || typeAtStart == 'L') newType = ComboBox(GetDlgItem(p.window, kPendingTypeList)).CurSel() == 1 ? 'G' : 'L';
  const bool currency = scrip->Segment == 'X';
  const double divisor = currency ? 10000.0 : 100.0;
  double rate = o->Rate / divisor;
  double enteredRate = 0;
  if (newType == 'G' || newType == 'C') {
    // A market order ignores the typed rate: the reference price stands in for it in the limit
    // check and in the draft.
    const std::optional<int32_t> reference = MarketReferenceUnits(*o, *scrip);
    if (!reference) return refuse(0, "Open Best 5 window & Resubmit");
    rate = *reference / divisor;
  } else {
    std::string_view fault = LimitRateFault(rateText, *scrip, enteredRate);
    if (!fault.empty()) return refuse(3, fault, kPendingRateBox);
    rate = enteredRate;
    // An unusual price needs an explicit yes. No is the default button, and anything but yes stops
    // the change with the focus left where it is.
    if (CheckPriceReasonability(rate, o->ScripIndex) == 0 &&
        p.showBox(Window(), kOutOfRangeQuestion, "WARNING", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
      return stopAt(0);
  }
  if (o->OrderType == 'O' && (rate < 0.01 || rate > kMaxRateUnits)) return refuse(1, "Invalid Order Rate");
  // Rounding is needed because the product can fall just short of the whole number: 1.15 times 100
  // is slightly below 115 in floating point and would be cut to 114.
  const int32_t rateUnits = int32_t(std::llround(rate * (currency ? 10000.0 : 100.0)));
  const uint16_t newRetention = RetentionOfRow(retentionRow);
  // The test for an unchanged order does not apply to orders that began as 'G' or 'L'; those are
  // sent even with the same values.
  if (typeAtStart != 'G' && typeAtStart != 'L') {
    const int32_t atSelection = p.quantityAtSelection;
    // Compares against what the panel showed. With 50 pending and 100 revealed, the panel read 50
    // and 50, so those two numbers count as unchanged.
    const bool sameQty = atSelection < o->RevealedQty ? (newTotal == atSelection && newRevealed == atSelection)
                                                      : (newTotal == atSelection && newRevealed == o->RevealedQty);
    if (rateUnits == o->Rate && newRetention == o->Retention && clientText == orderClient && newType == o->OrderType &&
        sameQty) {
      return refuse(0, "No Attributes updated.", kPendingChange);
    }
  }
  // List row 1 is EOSESS, which odd lot orders do not take.
  if (o->OrderType == 'O' && retentionRow == 1) return refuse(1, "Invalid Retention.");
  // The rate as entered: the limit check values a sold option at the strike less the premium itself.
  if (CheckLimits('U', index, newType, int32_t(newTotal), int32_t(newRevealed), rate) == 0) {
    if (OrderRecord* r = OrderAt(index)) RestoreType(*r);
    return;
  }
  o = OrderAt(index);
  // Taken before the order is marked as awaiting, so the copy has the old quantity, rate and
  // state; a 'P' order is already 'L' in it.
  p.savedCopy = *o;
  // The new values go into the draft alone. The live record keeps its old quantity, rate and
  // client, and only its State and KindTag change below.
  ModifyDraft& d = OrderRequests().modifyDraft;
  d.record = *o;
  d.newQuantity = int32_t(newTotal);
  // Signed difference: raising 100 to 150 gives 50, lowering it to 80 gives -20.
  d.quantityChange = int32_t(newTotal) - p.quantityAtSelection;
  // Only odd lot and all-or-none orders have the open quantity replaced in the draft; for the
  // others the new total travels in newQuantity and quantityChange.
  if (o->OrderType == 'O' || o->OrderType == 'A') d.record.PendingQty = int32_t(newTotal);
  d.record.RevealedQty = int32_t(newRevealed);
  d.record.Rate = rateUnits;
  d.record.HostTag = 0;
  d.record.Retention = newRetention;
  d.record.OrderType = newType;
  // Clearing the field first and copying one byte less than its size keeps the client id
  // terminated.
  std::memset(d.record.ClientId, 0, sizeof d.record.ClientId);
  std::memcpy(d.record.ClientId, clientText.data(), std::min(clientText.size(), sizeof d.record.ClientId - 1));
  d.record.State = kOrderModifyAwaited;
  // Percent times 100: 1.5 becomes 150. The 99.00 limit checked earlier keeps the value at 9900 or
  // below, well inside an int16_t.
  OrderRequests().MarketProtectionX100 = newType == 'G' ? int16_t(protectionValue * 100) : 0;
  const uint16_t state = o->State;
  const int32_t kindTag = o->KindTag;
  o->State = kOrderModifyAwaited;
  o->KindTag = 4;
  Status(" Please Wait...");
  // The route depends on the order's present type, not on the new one. Unlike a cancellation, a
  // change to an 'A' order goes by the short request.
  const char sentType = o->OrderType;
  const int slot = (sentType == 'G' || sentType == 'L' || sentType == 'B')
                       ? SendOrderRequest(kConvertPendingChange, o->ScripIndex, index, 'U', Window())
                       : SendShortOrderRequest(kConvertShortModify, o->ScripIndex, index, Window());
  o = OrderAt(index);
  if (slot < 0) {
    // Nothing went out: the order stays as it was.
    o->State = state;
    o->KindTag = kindTag;
    RestoreType(*o);
    EnablePendingOrderButtons(1);
    return;
  }
  // After a successful send the buttons and the list stay disabled, so no second command can start
  // from them while the request is out.
  EnablePendingOrderButtons(0);
}

namespace {
// The alerts row in force of a scrip (row i is scrip master index i) asks
// before one of its orders is deleted: its u32 at 80 is 1.
bool AsksBeforeDelete(int32_t scripIndex) {
  const ProfileMasterState* profiles = PendingLinks().profiles;
  // A scrip without an alerts row is deleted without a question.
  if (!profiles || scripIndex < 0 || size_t(scripIndex) >= profiles->alertsInfo.size()) return false;
  uint32_t flag = 0;
  // Copied bytewise because the row is a raw byte block that need not be aligned for a uint32_t.
  std::memcpy(&flag, profiles->alertsInfo[size_t(scripIndex)].Bytes + kAlertsOrderDeleteOffset, sizeof flag);
  return flag == 1;
}
}  // namespace

// Starts a deletion: settles the selection, asks where a question is due, resets the batch counts
// and sends only the first cancellation. The remaining orders are sent from PendingDeletionStep.
void PendingDelete() {
  PendingState& p = Pending();
  if (PendingRowCount() == 0) {
    Refuse(1, AnyPendingOrder() ? "No Order exist for this filter criteria!!" : "No Order exist");
    return;
  }
  const std::string scripText = Box(kPendingDeleteScripBox, 15);
  if (!Trim(scripText).empty()) {
    // The code check says why it takes none ("Scrip Code : Non-Numeric", "Invalid Scrip").
    if (const int32_t code = CheckPendingScripCode(scripText, Window()); code != 0) {
      // Rows with the typed scrip code are added to the selection; rows the trader had already
      // selected remain part of the deletion.
      for (int row = 0; row < PendingRowCount(); ++row) {
        const OrderRecord* o = OrderAt(GetPendingRowOrder(row));
        if (o && o->ScripCode == code) PendingListView().Select(row, true);
      }
    }
    SetBox(kPendingDeleteScripBox, "");
  }
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) return Refuse(1, "No Order Selected");
  char text[48];
  std::snprintf(text, sizeof text, "%d orders selected ", int(selected.size()));
  Status(text);
  p.multipleDelete = selected.size() > 1;
  // The first selected row leads the batch. If its order or scrip cannot be found, nothing is sent
  // and no question is asked.
  const int32_t index = GetPendingRowOrder(selected[0]);
  const OrderRecord* o = OrderAt(index);
  if (!o || !ScripOfOrder(*o)) return;
  p.currentOrder = index;
  // The toolbar's button is off while a question is up.
  if (selected.size() > 1) {
    if (p.view.clearPanel) p.view.clearPanel();
    EnableToolbarButton(kPendingToolbarButton, false);
    // Deleting several orders is confirmed regardless of the scrips' alert settings, with No as
    // the default button.
    if (Pending().showBox(Window(), "Confirm ?", "Delete Multiple Orders", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
      Status("");
      DeselectAll();
      EnableToolbarButton(kPendingToolbarButton, true);
      return;
    }
  } else if (AsksBeforeDelete(o->ScripIndex)) {
    EnableToolbarButton(kPendingToolbarButton, false);
    if (Pending().showBox(Window(), "Confirm ?", "Order Delete", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      DeselectAll();
      if (p.view.clearPanel) p.view.clearPanel();
      EnableToolbarButton(kPendingToolbarButton, true);
      return;
    }
  }
  // Also reached when no question was asked, so the button ends up enabled on this path as on the
  // two refusals above.
  EnableToolbarButton(kPendingToolbarButton, true);
  // Both counts are set before sending, because the next step reports its progress from them.
  p.selectedCount = int(selected.size());
  p.deletedCount = 0;
  CancelOne(index, kConvertPendingDelete);
}

// Moves a batch on by one order. A wParam of kRequestFailed aborts it, another nonzero value
// counts one deletion, and 0 goes on without counting. The list's selection is the work queue
// itself: orders still to be cancelled are the rows still selected, so no separate list is kept.
void PendingDeletionStep(WParam wParam, LParam lParam) {
  PendingState& p = Pending();
  char text[160];
  if (wParam == kRequestFailed) {
    Pending().showBox(Window(), "Operation Failed.\nAborting Batch Deletion", "!Error!", MB_ICONSTOP);
    p.oup.batchFinished = true;
    // With nothing queued the window opens up again fully. Otherwise the buttons stay off, the
    // list becomes usable, and the queue's own deletions are sent once more.
    if (p.oup.Empty()) {
      EnablePendingOrderButtons(1);
    } else {
      EnablePendingOrderButtons(2);
      p.oup.ResendOupDeletes();
    }
    std::snprintf(text, sizeof text, " %d   Order(s) deleted", p.deletedCount);
    Status(text);
    return;
  }
  if (wParam != 0) {
    ++p.deletedCount;
    std::snprintf(text, sizeof text, "Selected : %ld  Deleted : %d //  %s", long(p.selectedCount), p.deletedCount,
                  p.lastReplyText.c_str());
    Status(text);
  }
  // The row just handled must lose its selection, or the step below could pick the same order
  // again. An lParam of 1000 skips this and leaves the row selected.
  if (lParam != 1000 && p.list) {
    const int row = FindPendingRow(p.lastDeleteOrder);
    if (row >= 0) PendingListView().Select(row, false);
  }
  // Read afresh each time, so rows that have gone in the meantime are not attempted. CancelOne
  // disables the list while a request is out, which keeps the trader from altering the selection.
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) {
    SelectAllCaption(false);
    if (p.list) SetFocus(p.list);
    p.oup.FinishBatch();
    return;
  }
  PendingListView().SetFocusedItem(selected[0]);
  const int32_t index = GetPendingRowOrder(selected[0]);
  p.currentOrder = index;
  if (!CancelOne(index, kConvertPendingChange)) {
    // The run ends: the order that could not be sent stays selected.
    p.oup.FinishBatch();
  }
}

void PendingPauseEnded() {
  PendingState& p = Pending();
  if (!p.pausedStep.due) return;
  // Cleared before the step runs, so the same pause cannot trigger the step twice and a pause set
  // during the step is not lost.
  p.pausedStep.due = false;
  PendingDeletionStep(p.pausedStep.wParam, p.pausedStep.lParam);
}

// Works as a toggle: when every row is already selected it deselects them, otherwise it selects
// them. The caption is changed to name the opposite action.
void PendingSelectAll() {
  PendingState& p = Pending();
  const int count = PendingRowCount();
  if (count == 0) return Refuse(1, "Orders do not exist");
  if (p.view.clearPanel) p.view.clearPanel();
  char text[48];
  if (PendingListView().SelectedCount() == count) {
    PendingListView().Select(-1, false);
    std::snprintf(text, sizeof text, "%ld Order(s) deselected", long(count));
    SelectAllCaption(false);
  } else {
    PendingListView().Select(-1, true);
    std::snprintf(text, sizeof text, "%ld Order(s) selected", long(count));
    SelectAllCaption(true);
  }
  Status(text);
}

void SortPendingBy(int column) {
  PendingState& p = Pending();
  if (column < 0 || column >= kPendingColumnCount) return;
  if (PendingRowCount() == 0) {
    Refuse(1, AnyPendingOrder() ? "No Pending Orders Present for this filter criteria!!" : "No Pending Orders Present");
    return;
  }
  // ResortPendingList takes no arguments, so the column and direction must be in the shared state
  // before it is called.
  p.sortColumn = column;
  // Each column keeps its own direction, which is flipped before sorting; choosing the same column
  // twice reverses the order.
  p.sortDescending[column] = !p.sortDescending[column];
  if (p.view.clearPanel) p.view.clearPanel();
  ResortPendingList();
  SelectAllCaption(false);
  if (OrderTable().lists.refreshPendingTotals) OrderTable().lists.refreshPendingTotals(-1, 0);
}

namespace {
// The filter last applied, as opposed to what the boxes currently show. New rows are tested
// against this one.
PendingFilter& AppliedFilter() {
  static PendingFilter filter;
  return filter;
}
}  // namespace

const PendingFilter& LastPendingFilter() { return AppliedFilter(); }

bool PendingPassesFilter(int32_t orderIndex) {
  const OrderRecord* o = OrderAt(orderIndex);
  if (!o) return false;
  const PendingFilter& f = AppliedFilter();
  // An empty filter lets the order through without looking up its scrip.
  if (PendingFilterEmpty(f)) return true;
  return PendingFilterMatches(f, *o, PendingScripOf(*o));
}

// A negative index goes through the whole table, any other index tests that one order: 7 covers
// the range from 7 up to but not including 8. An index past the table's end yields an empty range.
void FilterAddPendingOrders(int32_t orderIndex) {
  const int32_t first = orderIndex < 0 ? 0 : orderIndex;
  const int32_t end = orderIndex < 0 ? OrderTableSize() : std::min(orderIndex + 1, OrderTableSize());
  for (int32_t i = first; i < end; ++i) {
    const OrderRecord* o = OrderAt(i);
    if (o && o->State == kOrderPending && PendingPassesFilter(i))
      OrderTable().lists.insertPendingRow(PendingRowCount(), i);
  }
  // Rows are appended in table order, so a sort is posted once after the loop to bring them into
  // the chosen order.
  OrderTable().lists.postPendingSort(AM_PENDSORT_REFRESH);
}

// Rebuilds the list from the filter boxes. Unless forced, it does nothing when the filter is
// effectively the same as the one applied.
void ApplyPendingFilter(bool force) {
  PendingState& p = Pending();
  PendingFilter f;
  f.scrip = Box(kPendingScripFilter, 39);
  f.client = Box(kPendingClientFilter, 11);
  f.side = Box(kPendingSideFilter, 1);
  // Only a capital 'B' or 'S' is a side; anything else is wiped from the box and filters nothing.
  if (!f.side.empty() && f.side[0] != 'B' && f.side[0] != 'S') {
    f.side.clear();
    SetBox(kPendingSideFilter, "");
  }
  f.fiveLakh = p.window && IsDlgButtonChecked(p.window, 9375) != 0;
  PendingFilter& last = AppliedFilter();
  // The tick box matters only together with a scrip filter, so changing it alone does not rebuild
  // the list.
  const bool changed = f.scrip != last.scrip || f.client != last.client || f.side != last.side ||
                       (!f.scrip.empty() && f.fiveLakh != last.fiveLakh);
  if (!force && !changed) return;
  // Stored before the rows are added again, because PendingPassesFilter reads the stored filter
  // and not the local one.
  last = f;
  if (OrderTableSize() == 0) return Refuse(1, "Orders do not exist");
  if (p.view.clearPanel) p.view.clearPanel();
  while (PendingRowCount() > 0) OrderTable().lists.deletePendingRow(PendingRowCount() - 1);
  FilterAddPendingOrders(-1);
  SelectAllCaption(false);
  if (p.list && PendingRowCount() > 0 && PendingListView().FocusedItem() < 0) PendingListView().SetFocusedItem(0);
}

// The type list of the modify panel: "G" opens the market protection box,
// "L" closes it; either way the box shows the default text again.
void PendingTypeChosen() {
  PendingState& p = Pending();
  const bool market = ComboBox(GetDlgItem(p.window, kPendingTypeList)).CurSel() == 1;
  EnableWindow(GetDlgItem(p.window, kPendingProtectionBox), market);
  SetBox(kPendingProtectionBox, p.hooks.marketProtectionText());
  Status("");
}

// "&o": the order type and market protection of a 'G', 'L' or 'P' order may change while ticked.
void PendingTypeSwitch() {
  PendingState& p = Pending();
  // Refers to the order last made current, so the switch has no effect until an order of a fitting
  // type has been chosen.
  const OrderRecord* o = OrderAt(p.currentOrder);
  if (!o || (o->OrderType != 'G' && o->OrderType != 'L' && o->OrderType != 'P')) return;
  const bool ticked = IsDlgButtonChecked(p.window, kPendingTypeCheck) != 0;
  EnableWindow(GetDlgItem(p.window, kPendingTypeList), ticked);
  EnableWindow(GetDlgItem(p.window, kPendingProtectionBox), ticked && o->OrderType == 'G');
  SetBox(kPendingProtectionBox, p.hooks.marketProtectionText());
  // The list goes back to the order's own type, which drops a choice made earlier but not sent.
  ComboBox(GetDlgItem(p.window, kPendingTypeList)).SetCurSel(o->OrderType == 'G' ? 1 : 0);
  Status("");
}

// Returns true when the id belongs to this window, even if the notification called for no action,
// and false to leave the command to the caller.
bool HandlePendingCommand(Hwnd dialog, int id, int notification) {
  PendingState& p = Pending();
  switch (id) {
    // The Enter key's default command is swallowed, so it neither closes the window nor starts a
    // change.
    case IDOK:
      return true;
    case IDCANCEL:
      if (IsWindowVisible(dialog)) {
        // The window below takes the focus; the close hides this one (and
        // refuses while a save dialog is open).
        Hwnd next = GetWindow(dialog, GW_HWNDNEXT);
        while (next != 0 && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
        // The focus is moved before the close is sent, while this window is still visible.
        if (next != 0) SetFocus(next);
        SendMessage(dialog, WM_CLOSE, 0, 0);
      }
      return true;
    case kPendingRetentionList:
      if (notification == CBN_SELCHANGE) Status("");
      return true;
    case kPendingTypeList:
      if (notification == CBN_SELCHANGE) PendingTypeChosen();
      return true;
    case kPendingTypeCheck:
      if (notification == BN_CLICKED) PendingTypeSwitch();
      return true;
    case kPendingChange:
      if (notification == BN_CLICKED) PendingChange();
      return true;
    case kPendingDelete:
      if (notification == BN_CLICKED) PendingDelete();
      return true;
    case kPendingSelectAll:
      if (notification == BN_CLICKED) PendingSelectAll();
      return true;
    case kPendingSave:
      if (notification == BN_CLICKED) p.hooks.savePendingOrders(dialog, 0);
      return true;
    // These three sort commands run whatever the notification code is, unlike the buttons above.
    case 190: SortPendingBy(kPendingClientId); return true;
    case 191: SortPendingBy(kPendingScripId); return true;
    case 192: SortPendingBy(kPendingTime); return true;
    case kPendingSideFilter:
    case kPendingScripFilter:
    case kPendingClientFilter:
      // The filter takes effect when the focus leaves a box. It is not forced, so merely tabbing
      // through the boxes leaves the list as it is.
      if (notification == EN_KILLFOCUS) ApplyPendingFilter(false);
      return true;
    case kPendingStatus:
      if (notification == EN_SETFOCUS) Status("");
      return true;
    default:
      return false;
  }
}

// Connects the under-process queue to this window's sending code. It has to run before the queue
// uses any of these actions.
void InstallOupActions() {
  OupActions& a = Pending().oup.actions;
  a.showPrompt = ShowOupPrompt;
  a.resendDelete = [](int32_t index) {
    OrderRecord* o = OrderAt(index);
    if (!o) return -1;
    // The queue gets 1 when the cancellation went out and -1 when it did not or the order is
    // missing.
    return CancelOne(index, kConvertPendingChange) ? 1 : -1;
  };
  a.resendModify = [] {
    PendingState& p = Pending();
    // The order comes from the queue and not from the current selection, which may have moved on
    // since the change was sent.
    const int32_t index = p.oup.modifyOrder;
    OrderRecord* o = OrderAt(index);
    if (!o) {
      EnablePendingOrderButtons(1);
      return;
    }
    p.currentOrder = index;
    const uint16_t state = o->State;
    // The change is sent again without filling the draft anew, so the values PendingChange left in
    // modifyDraft are not touched here.
    SendAsLimit(*o);
    o->State = kOrderModifyAwaited;
    const char t = o->OrderType;
    // The same choice of route as in PendingChange; the two must stay alike, or a retry would go
    // out as a different kind of request.
    const int slot = (t == 'G' || t == 'L' || t == 'B')
                         ? SendOrderRequest(kConvertPendingChange, o->ScripIndex, index, 'U', Window())
                         : SendShortOrderRequest(kConvertShortModify, o->ScripIndex, index, Window());
    // Only a failed send is undone: State and type go back and the buttons are enabled. After a
    // successful one the order stays marked as awaiting.
    if (slot < 0 && (o = OrderAt(index))) {
      o->State = state;
      RestoreType(*o);
      EnablePendingOrderButtons(1);
    }
  };
  a.enableButtons = EnablePendingOrderButtons;
  a.memoryFailed = [](std::string_view text) { Pending().showBox(Window(), text, "Error", MB_OK); };
}

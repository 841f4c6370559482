// SubmitFastOrder: the checks of the form, then the record and the request.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/book/scrip_master_record_at.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

// Shows the fault and returns 0, the "do not go on" result of the checks, so a caller can show it
// and leave in one statement. The bool checks discard that 0 with the comma operator and return
// false.
int Stop(Hwnd w, std::string_view text, int focus, bool asterisk = false) {
  ShowFastOrderFault(w, text, focus, asterisk);
  return 0;
}

// The showBox hook, when set, takes the place of the real message box and its answer is used as
// the user's. Callers compare the answer with IDYES, so closing the box in some other way counts
// as a refusal.
int Ask(Hwnd w, std::string_view text, std::string_view caption, uint32_t type) {
  const auto& box = FastOrderEntry().hooks.showBox;
  return box ? box(w, text, caption, type) : MessageBox(w, text, caption, type);
}

// Gathers one scrip's prices into a copy, so the reference rate of a market order is worked out
// from one set of values.
FastOrderQuote Quote(int32_t index, const ScripMasterRecord& scrip) {
  FastOrderQuote q;
  q.segment = scrip.Segment;
  q.spread = scrip.SpreadFlag == 1;
  auto touch = MarketDataTables().Touchline();
  // The cast turns a negative index into a huge one, so this one test covers both ends. An index
  // outside a table leaves that table's fields at zero; the two tables are tested separately
  // because their sizes may differ.
  if (static_cast<size_t>(index) < touch.size()) {
    const TouchlineRecord& t = touch[static_cast<size_t>(index)];
    q.buyQty = t.BestBuyQty;
    q.buyRate = t.BestBuyRate;
    q.sellQty = t.BestSellQty;
    q.sellRate = t.BestSellRate;
    q.close = t.Close;
    q.lastTraded = t.LastTradedPrice;
    q.referenceClose = t.ReferenceClose;
  }
  auto detail = MarketDataTables().ScripDetail();
  if (static_cast<size_t>(index) < detail.size()) {
    q.firstBuyQty = detail[static_cast<size_t>(index)].Depth[0].BuyQty;
    q.firstSellQty = detail[static_cast<size_t>(index)].Depth[0].SellQty;
  }
  return q;
}

// The total and the revealed field share the faults but not the wording. Empty text and wrong
// characters give the same message.
const char* QuantityMessage(QuantityFault f, bool revealed) {
  switch (f) {
    case QuantityFault::kEmpty:
    case QuantityFault::kCharacters: return revealed ? "Invalid Revealed Quantity" : "Invalid Total Quantity";
    case QuantityFault::kTooSmallOrLarge:
      return revealed ? "Revealed Qty Invalid or Too Large" : "Total Qty Invalid or Too Large";
    case QuantityFault::kNotMultiple:
      return revealed ? "Revealed Qty Not Multiple of Mkt Lot" : "Total Quantity Not Multiple of Mkt Lot";
    default: return "";
  }
}

// Bound on a limit rate in whole currency units, both signs. At 100 units each it comes to
// 2,140,000,000, just under the int32_t maximum of 2,147,483,647.
constexpr double kFastRateBound = 21'400'000.0;

// The default client of the settings against the short client list, by the
// order entry's "Check for Short Client" setting ("Not Allowed" wins).
bool CheckShortClient(Hwnd w) {
  FastOrderEntryState& s = FastOrderEntry();
  const OrderEntryWarnings& setting = Session().orderEntryWarnings;
  // With neither setting on, the client list is not consulted at all.
  if (!setting.shortClientRefused && setting.shortClientWarning == 0) return true;
  // Own-account orders pass, and so does every order when no list lookup is installed. The lookup
  // stands last because it may be called only when available.
  if (s.settings.clientType == "OWN" || !s.hooks.clientInShortList.Available() ||
      s.hooks.clientInShortList(s.settings.clientType, s.settings.clientId))
    return true;
  char text[200];
  // A refusal leaves no choice; the warning lets the user go on, with No as the default button.
  if (setting.shortClientRefused) {
    std::snprintf(text, sizeof text,
                  "Client Code: \"%s\" is not present in Short Client List.\nPlease Add Client ID through Client Profiling.",
                  s.settings.clientId.c_str());
    Ask(w, text, "ERROR!", MB_OK | MB_ICONSTOP);
  } else {
    std::snprintf(text, sizeof text, "Client Code: \"%s\" is not present in Short Client List.\nDo you wish to continue?",
                  s.settings.clientId.c_str());
    if (Ask(w, text, "WARNING", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) return true;
  }
  // Reached after the refusal and after any answer but Yes: the order stops here.
  SetFastStatusLine(w, "");
  FocusFastOrderEntry();
  return false;
}

// The two scrip combos: each has a selection and both name one scrip.
bool ScripCombosAgree(Hwnd w) {
  const ComboBox codes(GetDlgItem(w, kFastScripCodeCombo));
  const ComboBox ids(GetDlgItem(w, kFastScripIdCombo));
  const int code = codes.CurSel();
  if (code < 0) return Stop(w, "Invalid Scrip Code", kFastScripCodeCombo), false;
  const int id = ids.CurSel();
  if (id < 0) return Stop(w, "Invalid Scrip Id", kFastScripIdCombo), false;
  // Compares the scrip index stored with each entry, not the positions. SubmitFastOrder has
  // already set both boxes to one position, so a difference means that the lists do not hold the
  // same scrip there.
  if (codes.ItemData(code) != ids.ItemData(id)) {
    SetFastStatusLine(w, "Please check Scrip Id and Scrip Code");
    SetFocus(GetDlgItem(w, kFastScripIdCombo));
    return false;
  }
  return true;
}

// A quantity out of range or off the lot takes the asterisk sound, the others three beeps.
bool AsteriskFault(QuantityFault f) { return f == QuantityFault::kTooSmallOrLarge || f == QuantityFault::kNotMultiple; }

// The pre-trade limit checks: a limit order at its rate, a market order at
// its protected rate. The check values a sold option at the strike less the
// premium itself and reports its own refusals. 1 go on.
int CheckLimits(Hwnd w, int32_t index) {
  // This hook belongs to the ordinary order entry window, not to the fast form's own hooks.
  // Without it the order passes.
  OrderEntryHooks& hooks = OrderEntryWindow().hooks;
  if (!hooks.checkOrderLimits.Available()) return 1;
  const FastOrderEntryState& s = FastOrderEntry();
  const bool market = s.orderKind == kFastOrderKindMarket;
  OrderLimitQuestion q;
  q.scripIndex = index;
  q.action = 'A';
  q.side = s.side == "BUY" ? 'B' : 'S';
  q.orderType = market ? 'G' : 'L';
  // No order record exists yet; SubmitFastOrder picks one only after all checks have passed.
  q.orderIndex = -1;
  q.totalQty = QuantityValue(s.quantityText);
  q.revealedQty = QuantityValue(s.revealedText);
  // For a market order ValidateFastOrder must already have put the protected rate into the text.
  // An empty text reads as 0.
  const double rate = std::atof(s.rateText.c_str());
  (market ? q.marketRate : q.limitRate) = rate;
  q.owner = w;
  q.statusControl = kFastStatusLine;
  return hooks.checkOrderLimits(q) != 0 ? 1 : 0;
}

}  // namespace

// The form's fields, read once: the order sent is the one checked, whatever
// the form takes while a question of the checks is up.
int CheckFastOrderFields(int32_t index) {
  FastOrderEntryState& s = FastOrderEntry();
  const Hwnd w = s.FastOrderEntryWindow;
  const ScripMasterRecord* scrip = ScripMasterRecordAt(index);
  // No message here: without a scrip or a window there is nothing to show the user.
  if (!scrip || w == 0) return 0;
  if (s.clientId.size() > 11) return Stop(w, "ClientId should not be more than 11 characters", 0, true);
  // Finds no character other than a space, which is true of an empty id as well as a blank one.
  if (s.clientId.find_first_not_of(' ') == std::string::npos) return Stop(w, "ClientID Not Configured", 0, true);
  // A missing or negative lot counts as 1, so the multiple check has a usable divisor.
  // ValidateFastOrder applies the same rule.
  const int32_t lot = scrip->MarketLot > 0 ? scrip->MarketLot : 1;
  // Nine digits make at most 999,999,999, which fits in int32_t.
  s.quantityText = GetDlgItemText(w, kFastQuantityEdit).substr(0, 9);
  s.revealedText = GetDlgItemText(w, kFastRevealedEdit).substr(0, 9);
  // The form's own reading: text and lot (the range is the order's check).
  if (QuantityFault f = CheckQuantityText(s.quantityText, lot); f != QuantityFault::kNone && f != QuantityFault::kTooSmallOrLarge)
    return Stop(w, QuantityMessage(f, false), kFastQuantityEdit, AsteriskFault(f));
  // A range fault is let through here and caught by ValidateFastOrder, after its scrip and client
  // questions. The lot message is worded differently from the one used there.
  if (QuantityFault f = CheckQuantityText(s.revealedText, lot); f != QuantityFault::kNone && f != QuantityFault::kTooSmallOrLarge)
    return Stop(w, f == QuantityFault::kNotMultiple ? "Revealed Quantity Not Multiple of Mkt Lot" : QuantityMessage(f, true),
                kFastRevealedEdit, AsteriskFault(f));
  s.rateText = GetDlgItemText(w, kFastRateEdit).substr(0, 19);
  // Only these exact texts mean a market order. The field then shows MARKET, but the state's text
  // stays as read until ValidateFastOrder replaces it with a rate.
  if (s.rateText.empty() || s.rateText == "/" || s.rateText == "MARKET") {
    SetDlgItemText(w, kFastRateEdit, "MARKET");
    s.orderKind = kFastOrderKindMarket;
  } else {
    s.orderKind = kFastOrderKindLimit;
  }
  // The protection setting's form; its bound is the market order's check.
  const std::string& protection = s.settings.marketProtection;
  // With no setting, a limit order goes out with the word -100. A market order is checked again in
  // ValidateFastOrder, which either stops it or sets both values anew. The two faults tested below
  // are recognised by their message text, so those strings must match CheckMarketProtection
  // exactly.
  if (protection.empty()) {
    s.protectionPercent = 0;
    s.FastOrderProtectionX100 = -100;
  } else if (const ProtectionCheck p = CheckMarketProtection(protection);
             p.message == "MarketProtection : Illegal characters" || p.message == "MProt more than 2 decimal places!") {
    return Stop(w, p.message, 0);
  }
  s.retentionItem = ComboBox(GetDlgItem(w, kFastRetentionCombo)).CurSel();
  // The side is taken from the button's caption, so changing the captions "Buy" or "Sell" would
  // stop every order.
  const std::string caption = GetDlgItemText(w, kFastSideButton);
  s.side = caption == "Buy" ? "BUY" : caption == "Sell" ? "SELL" : "";
  if (s.side.empty()) return Stop(w, "Order Type Not Selected", 0);
  // The length is bounded by the field's size, as the group may fill it without a terminating
  // zero.
  s.groupText.assign(scrip->Group, strnlen(scrip->Group, sizeof scrip->Group));
  return 1;
}

// The order's checks, in the desk's order; the rate the order goes with is
// left in the state's rate text (a market order's protected rate).
int ValidateFastOrder(int32_t index, int orderKind) {
  FastOrderEntryState& s = FastOrderEntry();
  const Hwnd w = s.FastOrderEntryWindow;
  const ScripMasterRecord* found = ScripMasterRecordAt(index);
  if (!found || w == 0) return 0;
  const ScripMasterRecord& scrip = *found;
  // A reference into the state: the rate written here is the one CheckLimits and SubmitFastOrder
  // read afterwards.
  std::string& rateText = s.rateText;
  // Codes 600000 to 699999 need a confirmation; 700000 does not.
  if (scrip.ScripCode >= 600000 && scrip.ScripCode < 700000 &&
      Ask(w, "Only Institutional / NRI clients are permitted to trade in this scrip.\nDo you wish to continue ?",
          "WARNING", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
    return 0;
  if (s.hooks.checkTradeToTradeGroup.Available() && s.hooks.checkTradeToTradeGroup(s.groupText, w) == 0) return 0;
  if (!CheckShortClient(w)) return 0;
  if (!ScripCombosAgree(w)) return 0;
  if (s.side != "BUY" && s.side != "SELL") return Stop(w, "Order Type Not Selected", 0);
  const bool buy = s.side == "BUY";
  const int32_t lot = scrip.MarketLot > 0 ? scrip.MarketLot : 1;
  // Unlike the first reading, this stops on a range fault too, so the values compared below are
  // usable numbers.
  if (QuantityFault f = CheckQuantityText(s.quantityText, lot); f != QuantityFault::kNone)
    return Stop(w, QuantityMessage(f, false), kFastQuantityEdit, AsteriskFault(f));
  if (QuantityFault f = CheckQuantityText(s.revealedText, lot); f != QuantityFault::kNone)
    return Stop(w, QuantityMessage(f, true), kFastRevealedEdit, AsteriskFault(f));
  // Equal quantities pass: 100 revealed of 100 is accepted, 150 of 100 is not.
  if (QuantityValue(s.revealedText) > QuantityValue(s.quantityText))
    return Stop(w, "Revealed Qty Should Be Less Than Total Qty", kFastRevealedEdit, true);
  if (orderKind == kFastOrderKindMarket) {
    // The whole setting is checked here, its bound included, and only for market orders; a limit
    // order is not held up by that bound.
    const ProtectionCheck p = CheckMarketProtection(s.settings.marketProtection);
    if (!p.message.empty()) return Stop(w, p.message, 0);
    s.protectionPercent = p.percent;
    s.FastOrderProtectionX100 = p.word;
    const FastOrderQuote q = Quote(index, scrip);
    const bool postClosing = s.hooks.postClosing && s.hooks.postClosing();
    int32_t rate = 0;
    // In the post-closing session the order goes at the closing price itself, with no percentage
    // added or taken off.
    if (postClosing) {
      s.protectionPercent = 0;
      // A spread's close is a price difference and may be zero or negative; for other scrips zero
      // means that no price is known.
      if (q.spread || q.close > 0) rate = q.close;
      else {
        SetDlgItemText(w, kFastRateEdit, "");
        return Stop(w, "Open Best 5 window & Resubmit", kFastRateEdit);
      }
    } else {
      const auto reference = MarketReferenceRate(q, buy, false, false);
      if (!reference) {
        // The field is emptied, and an empty field still reads as a market order on the next
        // submit.
        SetDlgItemText(w, kFastRateEdit, "");
        return Stop(w, "Open Best 5 window & Resubmit", kFastRateEdit);
      }
      rate = ProtectedRate(*reference, scrip.Segment, s.protectionPercent, buy);
    }
    // A non-spread rate below one unit becomes an empty text, which SubmitFastOrder converts as
    // "0". A spread keeps its zero or negative rate.
    rateText = (!q.spread && rate < 1) ? "" : FastOrderPriceText(rate, scrip.Segment);
    return CheckLimits(w, index);
  }
  // From here on the order is a limit order.
  const RateCheck check = CheckFastOrderRate(rateText, scrip.Segment, scrip.TickSize);
  if (!check.message.empty()) return Stop(w, check.message, kFastRateEdit, check.asterisk);
  // 12345 units are 1.2345 for 'X' and 123.45 for any other segment.
  const double divisor = scrip.Segment == 'X' ? 10000.0 : 100.0;
  const double value = check.units / divisor;
  if (value <= -kFastRateBound || value >= kFastRateBound) return Stop(w, "Rate exceeds for Limit Order", kFastRateEdit);
  // A zero from the hook means out of range, which the user may override; without the hook the
  // question is not asked.
  if (s.hooks.checkDynamicPriceRange.Available() && s.hooks.checkDynamicPriceRange(value, index) == 0 &&
      Ask(w, "Order Rate is out of Dynamic Price Range... \nDo you wish to continue?", "WARNING",
          MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
    SetFastStatusLine(w, "");
    return 0;
  }
  // A spread may trade at zero or below, any other scrip only above zero.
  const bool inBounds = scrip.SpreadFlag == 1 ? (value > -21'400'000.0 && value < 21'400'000.0)
                                              : (value > 0 && value <= 21'400'000.0);
  if (!inBounds) return Stop(w, "Invalid Order Rate", kFastRateEdit);
  return CheckLimits(w, index);
}

// Settles the scrip, checks the logins, reads and validates the form, then fills an order record
// and sends it. Nothing is taken from the order table until the last question is answered, so a
// stop before that leaves no record behind.
int SubmitFastOrder(Hwnd w) {
  FastOrderEntryState& s = FastOrderEntry();
  // Only a free form submits. SendFastOrderRequest sets 'B' once a request is out, which blocks a
  // second order meanwhile.
  if (s.FastOrderBusy != 'F') return 0;
  // The combo recorded as dropped decides the scrip; with none recorded it is the id combo.
  const int combo = s.droppedCombo != 0 ? s.droppedCombo : kFastScripIdCombo;
  const ComboBox box(GetDlgItem(w, combo));
  const int position = box.CurSel();
  if (position < 0) return 0;
  // Brings the other combo to the same position, which relies on both lists having the same order.
  // ScripCombosAgree verifies the result.
  ComboBox(GetDlgItem(w, combo == kFastScripIdCombo ? kFastScripCodeCombo : kFastScripIdCombo)).SetCurSel(position);
  const auto index = static_cast<int32_t>(ComboBox(GetDlgItem(w, kFastScripIdCombo)).ItemData(position));
  const ScripMasterRecord* scrip = ScripMasterRecordAt(index);
  if (!scrip) return 0;
  // Without the hook every segment counts as logged in. The numbers are 0 for equity, 1 for equity
  // derivatives and 2 for currency derivatives.
  auto segmentIn = [&](int segment) { return !s.hooks.segmentLoggedIn || s.hooks.segmentLoggedIn(segment); };
  if (scrip->Segment == 'X' && !segmentIn(2)) return SetFastStatusLine(w, "You are not Logged in to Currency Derivative"), 0;
  if ((scrip->Segment == 'C' || scrip->Segment == 'P' || scrip->Segment == 'F') && !segmentIn(1))
    return SetFastStatusLine(w, "You are not Logged in to Equity Derivative"), 0;
  if (scrip->Segment == 'E' && !segmentIn(0)) return SetFastStatusLine(w, "You are not Logged in to Equity"), 0;
  // Partition 0: a scrip of the odd-lot market, refused while that market is off.
  if (scrip->Segment == 'E' && scrip->PartitionId == 0 && Session().OddLotMarketOff != 0)
    return SetFastStatusLine(w, "You are not Logged in to OddLot Mkt."), 0;
  // Must come before ValidateFastOrder, which works on the texts, side and order kind stored by
  // this call.
  if (!CheckFastOrderFields(index)) return 0;
  if (!ValidateFastOrder(index, s.orderKind)) return 0;
  const std::string& rateText = s.rateText;
  const int32_t quantity = QuantityValue(s.quantityText);
  // Asked only in mode 1 and only above the quantity to square off; an equal quantity passes
  // without a question.
  if (s.SquareOffMode == 1 && quantity > s.SquareOffQty &&
      Ask(w, "Entered quantity is more than square off quantity. Do you want to place order?",
                 "NARV - NET POSITION", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return 0;

  // The record: the next free one, the table grown when none is.
  OrderTableState& table = OrderTable();
  int32_t order = NextFreeOrderSlot();
  // Growth may fail, and the search is repeated because the new slot's number is known only
  // afterwards.
  if (order < 0) {
    if (!GrowOrderTable()) return 0;
    order = NextFreeOrderSlot();
    if (order < 0) return 0;
  }
  table.NextOrderSlot = order;
  // Converted before the record is touched, so a rate that does not fit leaves the slot's contents
  // as they were.
  const auto units = RateTextToUnits(rateText.empty() ? "0" : rateText, scrip->Segment);
  if (!units) return Stop(w, kRateTooLargeText, kFastRateEdit);
  OrderRecord& r = *OrderAt(order);
  SetOrderKey(order, scrip->ScripCode, 0);
  r.ScripIndex = index;
  r.Side = s.side == "BUY" ? 'B' : 'S';
  r.Rate = *units;
  // Nothing of a new order is executed yet, so the whole quantity is pending.
  r.PendingQty = r.TotalQty = quantity;
  r.EntryQty = static_cast<uint32_t>(quantity);
  r.RevealedQty = QuantityValue(s.revealedText);
  // Clearing first and copying at most one byte less than the field keeps the id zero-terminated.
  std::memset(r.ClientId, 0, sizeof r.ClientId);
  std::memcpy(r.ClientId, s.clientId.data(), std::min(s.clientId.size(), sizeof r.ClientId - 1));
  r.ExecutedQty = 0;
  r.LastTradeNo = 0;
  std::memset(r.OrderStamp, 0, sizeof r.OrderStamp);
  r.KindTag = 44;
  r.HostTag = 0;
  if (table.services.locationId) r.LocationId = table.services.locationId();
  // Reads r.Side, so the side must be assigned before this line.
  r.ClientType = GetClientTypeCode(s.clientType, r.Side);
  r.Retention = FastOrderRetention(s.retentionItem);
  r.OrderType = s.orderKind == kFastOrderKindMarket ? 'G' : 'L';
  r.State = kOriginFastOrderEntry;
  SetFastStatusLine(w, " Please Wait...");
  // Mode 2 marks the square-off order as placed and keeps the quantity question from being asked
  // again for it.
  if (s.SquareOffMode == 1) s.SquareOffMode = 2;

  // The record must be complete by now, since the request is built from it.
  SendFastOrderRequest(kConvertOrderAdd, index, order, 'A');
  return 1;
}

// The order entry's request builder lays the request out from the record;
// the form adds its market protection word and waits on the reply.
void SendFastOrderRequest(int conversionKind, int32_t scripIndex, int32_t orderIndex, char action) {
  FastOrderEntryState& s = FastOrderEntry();
  // The word lives in the shared request state, so it must be set before the sender runs.
  OrderRequests().MarketProtectionX100 = s.FastOrderProtectionX100;
  const int slot = SendOrderRequest(conversionKind, scripIndex, orderIndex, action, s.FastOrderEntryWindow);
  if (slot < 0) {
    // Never sent: the record goes back to the table and the form stays free
    // (the sender has dropped the staged booking).
    FreeOrderRecord(orderIndex);
    return;
  }
  // The sender has moved the staged booking into the slot's entry.
  s.FastOrderBusy = 'B';
  // Set only after a successful send, together with the busy mark, so a failed send can be
  // repeated at once.
  s.orderInFlight = orderIndex;
}

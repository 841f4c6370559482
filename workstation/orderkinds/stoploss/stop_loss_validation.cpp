/*
 * Checks the stop-loss entry fields and turns them into values of a StopLossRecord before an order
 * request is sent. ValidateNewStopLoss works on the table's current record and stores fields as
 * they pass; ValidateStopLossModification takes its input from the window or, for a batch, from
 * the record, and stores the result only after the limit check. Both return 1 when the record is
 * ready and 0 otherwise, with refusals mostly shown through the status line by Refuse. The order
 * of steps matters, because later checks read the scrip, units and trigger that earlier ones put
 * in the record.
 */
#include "workstation/orderkinds/stoploss/stop_loss_validation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/stop_loss_window_parts.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/book/scrip_master_record_at.h"

using namespace platform;

namespace {

constexpr int kThreeBeeps = 3;

// Strips blanks and tabs from both ends; a text of nothing else becomes empty, which the callers
// test for.
std::string Trim(std::string_view t) {
  const size_t first = t.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(t.substr(first, t.find_last_not_of(" \t") - first + 1));
}

// A field's text, read as the window reads it: at most `width` characters.
std::string Field(Hwnd w, int id, size_t width) {
  std::string t = GetDlgItemText(w, id);
  if (t.size() > width) t.resize(width);
  return t;
}

// Returns 0 so that a check can refuse in a single return statement. A focus of 0 leaves the
// keyboard focus where it is, as batch checks need, and beeps of 0 stays silent.
int Refuse(Hwnd w, std::string_view text, int focus = 0, int beeps = 0) {
  SetStopLossStatus(text);
  if (beeps) StopLossBeep(beeps);
  if (focus && w) SetFocus(GetDlgItem(w, focus));
  return 0;
}

// An empty text passes, so emptiness has to be caught separately or by a later test on the value.
bool OnlyOf(std::string_view t, std::string_view allowed) {
  return std::all_of(t.begin(), t.end(), [&](char c) { return allowed.find(c) != std::string_view::npos; });
}
constexpr std::string_view kDigits = "0123456789";

// Looks at the stored scrip index alone, without the search by code that IsCurrencyStopLoss falls
// back on.
bool IsCurrency(const StopLossRecord& r) {
  const ScripMasterRecord* s = ScripMasterRecordAt(r.scripIndex);
  return s && s->Segment == 'X';
}

// Gives a rate without padding, in the form a trader would type it: 123456 becomes "1234.56", or
// "12.3456" for a currency contract. A batch modification feeds this text through the same checks
// as typed input.
std::string RecordRateText(int32_t rate, bool currency) {
  char text[40];
  if (currency) std::snprintf(text, sizeof text, "%.4f", rate / 10000.0);
  else std::snprintf(text, sizeof text, "%ld.%02ld", long(rate / 100), long(std::labs(rate % 100)));
  return text;
}

double Rupees(std::string_view text) { return std::atof(std::string(text).c_str()); }

// "MarketProtection" checks; the protection in hundredths, or nothing after the refusal.
std::optional<int16_t> MarketProtection(Hwnd w, bool batch) {
  const std::string text = Trim(Field(w, kStopLossMarketProtection, 5));
  const int focus = batch ? 0 : kStopLossMarketProtection;
  if (text.empty()) {
    Refuse(w, batch ? "MarketProtection :Cannot be blank" : "MarketProtection : Cannot be blank", focus, kThreeBeeps);
    return std::nullopt;
  }
  // Taken before the character test, which would refuse the minus sign. It stands for no
  // protection.
  if (text == "-1") return kNoMarketProtection;
  if (!OnlyOf(text, "0123456789.")) {
    Refuse(w, "MarketProtection : Illegal characters", focus, kThreeBeeps);
    return std::nullopt;
  }
  const size_t dot = text.find('.');
  // Counts the characters after the point: "1.25" has 2 and passes, "1.255" has 3 and is refused.
  if (dot != std::string::npos && text.size() - dot - 1 > 2) {
    Refuse(w, "MarketProtection more than 2 decimal places not allowed", focus, kThreeBeeps);
    return std::nullopt;
  }
  // Only the whole part is compared, so "99.99" still passes. Without a point, substr takes the
  // entire text.
  if (std::atoi(text.substr(0, dot).c_str()) > 99) {
    Refuse(w, batch ? "MarketProtection:MProt can't greater than99.9!" : "MarketProtection:MProt can't greater than 99.00%",
           focus);
    return std::nullopt;
  }
  // The added half unit keeps truncation from losing a hundredth to binary rounding: "1.15"
  // becomes about 115.5 and is stored as 115, where the bare product could fall just below 115.
  return int16_t(std::trunc((Rupees(text) + 0.005) * 100));
}

// The client id step: trimmed, bounded, through the short client list; the
// accepted id written back. Empty after a refusal.
std::optional<std::string> ClientId(Hwnd w, std::string text, std::string_view clientType, bool batch) {
  StopLossBookState& b = StopLossBook();
  const int focus = batch ? 0 : kStopLossClientId;
  text = Trim(text);
  if (text.empty() || text.find(' ') != std::string::npos) {
    Refuse(w, "No ClientId entered Or Invalid Client ID", focus);
    return std::nullopt;
  }
  if (text.size() >= 12) {
    Refuse(w, "ClientId should not be more than 11 characters", focus, 1);
    return std::nullopt;
  }
  // Starts as the typed id, so that id stands when no short-list hook is installed.
  std::string resolved = text;
  // A nonzero answer from the hook is a refusal; no status text is set at this point, only the
  // focus.
  if (b.hooks.checkShortClient.Available() && b.hooks.checkShortClient(w, text, clientType, resolved) != 0) {
    if (focus) SetFocus(GetDlgItem(w, focus));
    return std::nullopt;
  }
  if (!batch) SetDlgItemText(w, kStopLossClientId, resolved);
  // The list answers "OWN" for the type whatever was typed: the typed id is what must say so.
  if (clientType == "OWN" && text != "OWN") {
    Refuse(w, "Invalid Client ID for Client Type OWN", focus, 1);
    return std::nullopt;
  }
  return resolved;
}

// The codes run opposite to the combo box rows: row 0 gives 2, row 1 gives 1 and row 2 gives 0. No
// selection gives -1.
int16_t RetentionCode(Hwnd w) {
  switch (ComboBox(GetDlgItem(w, kStopLossRetention)).CurSel()) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 0;
    default: return -1;
  }
}

void StoreClient(StopLossRecord& r, std::string_view id) {
  // Clearing first removes the tail of a longer earlier id, and copying at most one byte less than
  // the field leaves a terminator.
  std::memset(r.clientId, 0, sizeof r.clientId);
  std::memcpy(r.clientId, id.data(), std::min(id.size(), sizeof r.clientId - 1));
}

// Passes the order to the limit hook with prices in rupees, not in the record's units. The
// revealed quantity is read from the record, so the caller must have it set there. Without a hook
// the order counts as accepted, 1.
int AskLimits(Hwnd w, const StopLossRecord& r, char action, int32_t index, int32_t total, double limit, double trigger,
              double valuation) {
  OrderLimitCheck c;
  c.masterIndex = r.scripIndex;
  c.action = action;
  c.side = r.side;
  c.orderType = 'P';
  c.recordIndex = index;
  c.quantity = total;
  c.revealedQty = r.revealedQty;
  c.price = limit;
  c.price2 = trigger;
  c.price3 = valuation;
  c.dialog = uintptr_t(w);
  c.statusControl = kStopLossStatus;
  return StopLossBook().hooks.checkOrderLimits.Available() ? StopLossBook().hooks.checkOrderLimits(c) : 1;
}

}  // namespace

// Adds half a unit before truncating, so decimal input lands on the intended number: "45.35"
// becomes about 4535.5 and then 4535, and a currency rate of "82.5075" becomes 825075. It does not
// test the text; CheckStopLossRate does that.
int32_t StopLossRateUnits(std::string_view text, bool currency) {
  const double v = Rupees(text);
  return currency ? int32_t(std::trunc((v + 0.00005) * 10000)) : int32_t(std::trunc((v + 0.005) * 100));
}

int CheckStopLossRate(std::string_view text, Hwnd w) {
  if (!OnlyOf(text, "0123456789.")) return Refuse(w, "Rate : Illegal Characters", 0, kThreeBeeps);
  const double v = Rupees(text);
  // Written as a negated comparison, so an empty text, which converts to 0, is refused too. For
  // rates kept in hundredths the upper bound gives 2140000000, which still fits an int32_t.
  if (!(v > 0) || v > 21400000) return Refuse(w, "Rate - Invalid or Too Large", 0, kThreeBeeps);
  return 1;
}

// A `which` of 2 words the refusals for the total quantity; other values word them for the
// revealed quantity. The market lot is found through the record's scrip code, so that must be set
// before the call.
int CheckStopLossQuantity(std::string_view text, Hwnd w, int32_t index, int which) {
  const bool total = which == 2;
  if (!OnlyOf(text, "0123456789 ")) return Refuse(w, total ? "Invalid Total Qty" : "Invalid Revealed Qty");
  const long value = std::atol(Trim(text).c_str());
  // The nine-character bound keeps the value below 1000000000, so the callers can convert it to an
  // int32_t.
  if (value <= 0 || text.size() > 9)
    return Refuse(w, total ? "Total Qty Invalid or Too Large" : "Revealed Qty Invalid or Too Large");
  const StopLossRecord* r = StopLossAt(index);
  const ScripMasterRecord* s = r ? ScripMasterRecordAt(FindScripByCode(r->scripCode)) : nullptr;
  // Refuses without setting a status text when the record or its scrip cannot be found.
  if (!s) return 0;
  // A lot of 0 in the master record counts as 1, which avoids a division by zero below. With a lot
  // of 50, a quantity of 120 leaves 20 and is refused.
  const long lot = std::max<int32_t>(int32_t(s->MarketLot), 1);
  if (value % lot != 0)
    return Refuse(w, total ? "Total Qty Not Mutiple of Mk Lot" : "Revealed Qty Not Mutiple of Mk Lot");
  return 1;
}

// Asks the trader to confirm scrips settled trade to trade: group "Z " with its blank, or a T in
// either of the first two characters. Other groups, and a scrip that is not found, pass with 1 and
// no question.
int ConfirmScripGroup(int byId, std::string_view id, int32_t code) {
  const ScripMasterRecord* s = ScripMasterRecordAt(byId ? FindScripById(id) : FindScripByCode(code));
  if (!s) return 1;
  const std::string group(s->Group, strnlen(s->Group, sizeof s->Group));
  std::string text;
  if (group == "Z ")
    text = "Please note that the Scrip is in 'Z' GROUP and Trades would be settled on\n'Trade to Trade' basis\nDo you wish to continue?";
  else if ((group.size() > 0 && group[0] == 'T') || (group.size() > 1 && group[1] == 'T'))
    text = "Please note that the Scrip is in '" + group +
           "' GROUP and Trades would be settled on\n'Trade to Trade' basis\nDo you wish to continue?";
  else return 1;
  // No is the default button, and only an explicit Yes continues.
  const int answer = StopLossBook().hooks.box(StopLossBook().window, text, "WARNING",
                                              MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
  return answer == IDYES ? 1 : 0;
}

int16_t GetSelectedClientTypeCode(Hwnd w, char side) {
  const int row = ComboBox(GetDlgItem(w, kStopLossClientType)).CurSel();
  // With no valid selection the first table entry's buy code is returned, whatever the side.
  if (row < 0 || size_t(row) >= ClientTypeTable.size()) return ClientTypeTable[0].BuyCode;
  return side == 'B' ? ClientTypeTable[size_t(row)].BuyCode : ClientTypeTable[size_t(row)].SellCode;
}

// The limit of a market kind is the record's own trigger rate written as text, capped at 999999999
// units; the side is only checked to be 'B' or 'S'. Empty when the trigger is not positive. The
// text may carry leading blanks, which CheckStopLossRate refuses, so callers trim it: 4535 gives "
// 45.35" and then "45.35".
std::string DeriveMarketLimitText(int32_t index, char side) {
  const StopLossRecord* r = StopLossAt(index);
  if (!r || (side != 'B' && side != 'S')) return {};
  const bool currency = IsCurrency(*r);
  const int32_t rate = std::min<int64_t>(r->triggerRate, 999999999);
  if (rate <= 0) return {};
  return StopLossRateText(rate, currency);
}

// Accepted values go into the record step by step, so after a refusal it holds the fields that
// passed before it. The state changes only at the very end, once the limit check has agreed.
int ValidateNewStopLoss(Hwnd w) {
  StopLossBookState& b = StopLossBook();
  const int32_t index = StopLossTable().current;
  StopLossRecord* found = StopLossAt(index);
  if (!found) return 0;
  StopLossRecord& r = *found;
  const std::string sideText = Field(w, kStopLossSide, 1);
  const std::string scripText = Field(w, kStopLossScrip, 39);
  const std::string totalText = Field(w, kStopLossTotalQty, 9);
  const std::string revealedText = Field(w, kStopLossRevealedQty, 9);
  const std::string triggerText = Trim(Field(w, kStopLossTriggerRate, 9));
  const std::string limitText = Trim(Field(w, kStopLossLimitRate, 9));
  const std::string clientText = Field(w, kStopLossClientId, 11);
  const std::string clientType = Field(w, kStopLossClientType, 7);

  // 1. The side.
  if (sideText.empty() || (sideText[0] != 'B' && sideText[0] != 'S'))
    return Refuse(w, "Invalid Buy/Sell Indicator", kStopLossSide);
  r.side = sideText[0];
  // 2. The scrip, by code or by id.
  const std::string scrip = Trim(scripText);
  if (scrip.empty()) return Refuse(w, "Invalid Scrip Code/ID", kStopLossScrip);
  int32_t scripIndex = -1;
  // Text made of digits and % is taken as a scrip code; anything else is looked up as an id.
  if (OnlyOf(scrip, "0123456789%")) {
    scripIndex = FindScripByCode(std::atoi(scrip.c_str()));
    if (!ScripMasterRecordAt(scripIndex)) return Refuse(w, "Invalid Scrip Code", kStopLossScrip, kThreeBeeps);
  } else {
    std::string padded = scrip;
    padded.resize(39, ' ');
    scripIndex = FindScripById(padded);
    if (!ScripMasterRecordAt(scripIndex)) return Refuse(w, "Invalid Scrip ID", kStopLossScrip, kThreeBeeps);
    // A scrip found by id must also be found by its code, because the quantity check below
    // searches by code.
    if (FindScripByCode(ScripMasterRecordAt(scripIndex)->ScripCode) < 0) return Refuse(w, "Scrip Code not found", kStopLossScrip);
  }
  const ScripMasterRecord& s = *ScripMasterRecordAt(scripIndex);
  if (s.SpreadFlag == 1) return Refuse(w, "Stop Loss not allowed for Spread Scrip", kStopLossScrip, kThreeBeeps);
  // 3. The segment's log-in.
  if (s.Segment == 'X' && !b.hooks.loggedIn('X')) return Refuse(w, "You are not Logged in to Currency Derivative");
  if ((s.Segment == 'C' || s.Segment == 'P' || s.Segment == 'F') && !b.hooks.loggedIn('D'))
    return Refuse(w, "You are not Logged in to Equity Derivative");
  if (s.Segment == 'E' && !b.hooks.loggedIn('E')) return Refuse(w, "You are not Logged in to Equity");
  // 4, 5. The warnings.
  if (s.ScripCode >= 600000 && s.ScripCode < 700000 &&
      b.hooks.box(w, "Only Institutional / NRI clients are permitted to trade in this scrip.\nDo you wish to continue ?",
                  "WARNING", MB_YESNO | MB_DEFBUTTON2) != IDYES)
    return 0;
  if (!ConfirmScripGroup(0, {}, s.ScripCode)) return 0;
  // Key and index are stored before the quantities and rates: CheckStopLossQuantity gets the
  // market lot through the record's scrip code, and DeriveMarketLimitText gets the rate unit
  // through its scrip index.
  SetStopLossKey(index, s.ScripCode, 0);
  r.scripIndex = scripIndex;
  // 6, 7. The quantities.
  if (Trim(totalText).empty()) return Refuse(w, "Invalid Total Quantity", kStopLossTotalQty);
  // The check has put its reason in the status line but moves no focus. Reading the text back and
  // refusing again keeps the message and takes the trader to the field.
  if (!CheckStopLossQuantity(totalText, w, index, 2)) return Refuse(w, GetDlgItemText(w, kStopLossStatus), kStopLossTotalQty);
  r.totalQty = std::atoi(Trim(totalText).c_str());
  if (Trim(revealedText).empty()) return Refuse(w, "Invalid Revealed Quantity", kStopLossRevealedQty);
  if (!CheckStopLossQuantity(revealedText, w, index, 3))
    return Refuse(w, GetDlgItemText(w, kStopLossStatus), kStopLossRevealedQty);
  const int32_t revealed = std::atoi(Trim(revealedText).c_str());
  // Compared with the total just stored, so the total has to be checked first. Equal quantities
  // are allowed.
  if (revealed > r.totalQty) return Refuse(w, "RevQty should not be greater than TotQty", kStopLossRevealedQty);
  r.revealedQty = revealed;
  // 8, 9. The rates.
  const bool currency = s.Segment == 'X';
  const bool market = b.kind == kSlMarket;
  std::string limit = limitText;
  if (!market) {
    if (limit.empty()) return Refuse(w, "Invalid Limit Rate", kStopLossLimitRate);
    if (!CheckStopLossRate(limit, w)) return Refuse(w, GetDlgItemText(w, kStopLossStatus), kStopLossLimitRate);
    r.limitRate = StopLossRateUnits(limit, currency);
  } else {
    // The trigger is stored ahead of its own check because DeriveMarketLimitText reads it from the
    // record. An empty or zero trigger yields an empty limit text, which the rate check refuses
    // with the focus on the trigger field.
    r.triggerRate = StopLossRateUnits(triggerText, currency);
    limit = Trim(DeriveMarketLimitText(index, r.side));
    if (!CheckStopLossRate(limit, w)) return Refuse(w, GetDlgItemText(w, kStopLossStatus), kStopLossTriggerRate);
    r.limitRate = StopLossRateUnits(limit, currency);
  }
  if (triggerText.empty()) return Refuse(w, "Invalid Trigger Rate", kStopLossTriggerRate);
  if (!CheckStopLossRate(triggerText, w)) return Refuse(w, GetDlgItemText(w, kStopLossStatus), kStopLossTriggerRate);
  r.triggerRate = StopLossRateUnits(triggerText, currency);
  // 10. The client.
  const std::optional<std::string> client = ClientId(w, clientText, clientType, false);
  if (!client) return 0;
  StoreClient(r, *client);
  r.clientType = GetSelectedClientTypeCode(w, r.side);
  r.retention = RetentionCode(w);
  // 11. The market protection of the market kinds.
  if (market) {
    const std::optional<int16_t> protection = MarketProtection(w, false);
    if (!protection) return 0;
    r.marketProtection = *protection;
  }
  // 12. The limits.
  if (!AskLimits(w, r, 'A', index, r.totalQty, Rupees(limit), Rupees(triggerText), market ? 0 : Rupees(limit))) return 0;
  // 13.
  r.state = SlAddSent;
  r.locationId = b.hooks.locationId();
  return 1;
}

// The record keeps its old values through the checks, apart from a brief change of the trigger
// that is undone at once, so a refused modification leaves it as it was. For a batch the input is
// the record's own data and the kind comes from the book's action; the market protection is still
// read from the window.
int ValidateStopLossModification(Hwnd w, int32_t index, bool batch) {
  StopLossBookState& b = StopLossBook();
  StopLossRecord* found = StopLossAt(index);
  if (!found) return 0;
  StopLossRecord& r = *found;
  const bool currency = IsCurrency(r);
  const int kind = batch ? (b.action == 2 ? kRMarket : kSlMarket) : b.kind;
  const bool market = kind == kSlMarket || kind == kRMarket;
  // Lets both modes run the same checks: a batch takes the record's value as text, a single
  // modification the field's content.
  auto text = [&](int id, size_t width, const std::string& fromRecord) { return batch ? fromRecord : Field(w, id, width); };
  const std::string totalText = text(kStopLossTotalQty, 9, std::to_string(r.totalQty));
  const std::string revealedText = text(kStopLossRevealedQty, 9, std::to_string(r.revealedQty));
  std::string triggerText = Trim(text(kStopLossTriggerRate, 9, RecordRateText(r.triggerRate, currency)));
  const std::string limitField = Trim(text(kStopLossLimitRate, 9, RecordRateText(r.limitRate, currency)));
  const std::string clientText = text(kStopLossClientId, 11, std::string(r.clientId, strnlen(r.clientId, 12)));
  const std::string clientType =
      batch ? std::string(GetClientTypeName(r.clientType)) : Field(w, kStopLossClientType, 7);
  const int focusOr0 = batch ? 0 : 1;
  // Turns a control id into 0 for a batch, so Refuse leaves the focus alone.
  auto focus = [&](int id) { return focusOr0 ? id : 0; };

  // 2. The total: the record holds the change until the reply.
  if (Trim(totalText).empty()) return Refuse(w, "Invalid Total Quantity", focus(kStopLossTotalQty));
  if (!CheckStopLossQuantity(totalText, w, index, 2)) return 0;
  const int32_t newTotal = std::atoi(Trim(totalText).c_str());
  // 3.
  if (Trim(revealedText).empty()) return Refuse(w, "Invalid Revealed Quantity", focus(kStopLossRevealedQty));
  if (!CheckStopLossQuantity(revealedText, w, index, 3)) return 0;
  const int32_t revealed = std::atoi(Trim(revealedText).c_str());
  if (revealed > newTotal) return Refuse(w, "RevQty should not be greater than TotQty", focus(kStopLossRevealedQty));
  // 4. The trigger.
  if ((!batch && (kind == kRLimit || kind == kRMarket)) || (batch && kind == kRMarket)) {
    // These kinds carry no trigger, so 0 is sent and the rate check, which refuses 0, is skipped.
    triggerText = "0";
  } else {
    if (triggerText.empty()) return Refuse(w, "Invalid Trigger Rate", focus(kStopLossTriggerRate));
    if (!CheckStopLossRate(triggerText, w)) return 0;
  }
  // 5. The limit.
  std::string limitText = limitField;
  // Kept for restoring the trigger, for the rates of kind kRMarket and for working out the change
  // of the total.
  const StopLossRecord before = r;
  if (market || batch) {
    if (FindScripByCode(r.scripCode) < 0) return Refuse(w, "Scrip Code not found");
    // The derived text reads the trigger about to be sent.
    r.triggerRate = StopLossRateUnits(triggerText, currency);
    limitText = Trim(DeriveMarketLimitText(index, r.side));
    // Put back before the checks that can refuse, so the trial value does not stay in the record.
    r.triggerRate = before.triggerRate;
    // For this kind the trigger was set to 0, so the derived text is empty and the record's former
    // trigger becomes the limit: 4535 gives "45.35".
    if (kind == kRMarket && limitText.empty()) limitText = RecordRateText(before.triggerRate, currency);
    if (!CheckStopLossRate(limitText, w)) return 0;
  } else {
    if (limitText.empty()) return Refuse(w, "Invalid Limit Rate", focus(kStopLossLimitRate));
    if (!CheckStopLossRate(limitText, w)) return 0;
    if (FindScripByCode(r.scripCode) < 0) return Refuse(w, "Scrip Code not found");
  }
  // 6. The client.
  const std::optional<std::string> client = ClientId(w, clientText, clientType, batch);
  if (!client) return 0;
  // 7. The market protection.
  std::optional<int16_t> protection = int16_t(r.marketProtection);
  if (batch || market) {
    protection = MarketProtection(w, batch);
    if (!protection) return 0;
  }
  // 9. The limits, before anything is stored.
  const double limitRupees = kind == kRMarket ? before.limitRate / (currency ? 10000.0 : 100.0) : Rupees(limitText);
  const double triggerRupees = kind == kRMarket ? before.triggerRate / (currency ? 10000.0 : 100.0) : Rupees(triggerText);
  // A copy carries the new revealed quantity to the limit check, so a refusal there does not touch
  // the record.
  StopLossRecord asked = r;
  asked.revealedQty = revealed;
  if (!AskLimits(w, asked, 'U', index, newTotal, limitRupees, triggerRupees, market ? 0 : Rupees(limitText))) return 0;
  // Stored: the record holds the change of the total until the reply.
  b.newTotalQty = newTotal;
  // Going from 100 to 150 stores 50, and going from 100 to 60 stores -40.
  r.totalQty = newTotal - before.totalQty;
  r.revealedQty = revealed;
  r.triggerRate = StopLossRateUnits(triggerText, currency);
  r.limitRate = StopLossRateUnits(limitText, currency);
  StoreClient(r, *client);
  r.marketProtection = *protection;
  // A batch keeps each record's own client type and retention; the window's selections apply to a
  // single modification only.
  if (!batch) {
    r.clientType = GetSelectedClientTypeCode(w, r.side);
    r.retention = RetentionCode(w);
  }
  r.state = SlModifySent;
  return 1;
}

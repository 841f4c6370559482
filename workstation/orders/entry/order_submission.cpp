/*
 * Turns the entry form into one new order and hands it to the request path. Each submit chain
 * reads the controls into the texts of the window state, finds the scrip, passes its own questions
 * and checks, and ends in CreateAndSend; a step that refuses before that returns with no order
 * record made. The read must come first, because it also zeroes the protection values that the
 * market chain then sets. That chain replaces the typed rate with one worked out from the
 * touchline, so pricing has to run between the read and the validation.
 */
#include "workstation/orders/entry/order_submission.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

constexpr int kPostClosingSession = 5;
// In rate units, so 9999999.99 at two decimals. It keeps a buy's raised rate inside 32 bits before
// the cast to int32_t.
constexpr int32_t kProtectedRateCap = 999'999'999;
// The staging booking record of the limit checks.
constexpr int kStagedBookingSlot = 6;

Hwnd Window() { return OrderEntryWindow().window; }

void Status(std::string_view text) { SetDlgItemText(Window(), kOrderEntryStatusLine, text); }

void ThreeBeeps() {
  for (int i = 0; i < 3; ++i) MessageBeep(MB_OK);
}

// With no box routine set the answer is IDYES, so the chain goes on as if the trader had agreed.
int Ask(std::string_view text, std::string_view caption, uint32_t type) {
  OrderEntryWindowState& w = OrderEntryWindow();
  return w.showBox ? w.showBox(w.window, text, caption, type) : IDYES;
}

// A question of the submission: the field routines see that one is open
// (a scrip re-selection meanwhile fills no rate).
bool AskYesNo(std::string_view text, std::string_view caption) {
  OrderEntryFields().submitQuestionOpen = true;
  // The second button is the default, so pressing Enter by habit answers No and sends nothing.
  const int answer = Ask(text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  OrderEntryFields().submitQuestionOpen = false;
  return answer == IDYES;
}

// Strips spaces and tabs only. An all-blank text ends with b equal to e and comes back empty,
// which AllBlank relies on.
std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

bool AllBlank(std::string_view text) { return Trim(text).empty(); }

// At most `chars` characters of a control, as a fixed buffer of that size reads it.
std::string Field(int id, size_t chars) {
  std::string text = GetDlgItemText(Window(), id);
  if (text.size() > chars) text.resize(chars);
  return text;
}

int ComboRow(int id) {
  // No selection comes back negative and is read as row 0, the same as the first row.
  const int row = ComboBox(GetDlgItem(Window(), id)).CurSel();
  return row < 0 ? 0 : row;
}

// Null for an index outside the table, including the -1 of "nothing selected". The pointer is into
// the master's own storage, so it must not be kept across a reload.
const ScripMasterRecord* Scrip(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(index)];
}

// The touchline rows are addressed by the same index as the scrip master, but the sizes are
// checked apart: a scrip can exist without a row here.
const TouchlineRecord* Touchline(int32_t index) {
  const std::span<TouchlineRecord> rows = MarketDataTables().Touchline();
  if (index < 0 || static_cast<size_t>(index) >= rows.size()) return nullptr;
  return &rows[static_cast<size_t>(index)];
}

// Step 3 of the chains: the scrip of the combo the trader used last. When its
// list is open, the pair follows it first and the details are refreshed
// without touching the rate. -1 when nothing is selected.
int32_t SubmittedScrip() {
  OrderEntryWindowState& w = OrderEntryWindow();
  const OrderEntryComboPair pair = OrderEntryFields().currentPair;
  int used = pair.nameCombo;
  // With neither list open the name combo decides.
  if (w.openCombo == pair.nameCombo || w.openCombo == pair.codeCombo) {
    used = w.openCombo;
    const int other = used == pair.nameCombo ? pair.codeCombo : pair.nameCombo;
    const int row = ComboBox(GetDlgItem(w.window, used)).CurSel();
    if (row >= 0) {
      // The row number is carried over as it is, so both combos must hold their scrips in the same
      // order.
      ComboBox(GetDlgItem(w.window, other)).SetCurSel(row);
      const auto index = static_cast<int32_t>(ComboBox(GetDlgItem(w.window, used)).ItemData(row));
      ShowOrderEntryScripDetails(w.window, index, 0);
    }
  }
  const ComboBox combo(GetDlgItem(w.window, used));
  // The selection is read afresh rather than taken from the branch above, so both paths end in the
  // same check.
  const int row = combo.CurSel();
  if (row < 0) return -1;
  const auto index = static_cast<int32_t>(combo.ItemData(row));
  // Item data that points outside the master also gives -1. The callers depend on this: they
  // dereference Scrip() of the result without a null test.
  return Scrip(index) ? index : -1;
}

// X has its own flag, C, P and F share one, and whatever else falls to the first flag.
bool SegmentLoggedIn(char segment) {
  const auto& flags = Logon().segmentLogonFlags;
  if (segment == 'X') return flags[2] != 0;
  if (segment == 'C' || segment == 'P' || segment == 'F') return flags[1] != 0;
  return flags[0] != 0;
}

// Step 6: the segment log-in of the scrip's segment.
bool CheckSegmentLogin(const ScripMasterRecord& scrip) {
  if (SegmentLoggedIn(scrip.Segment)) return true;
  // The grouping must match SegmentLoggedIn, or the text would name a different log-in from the
  // one that was tested.
  if (scrip.Segment == 'X') Status(kNotLoggedCurrencyText);
  else if (scrip.Segment == 'C' || scrip.Segment == 'P' || scrip.Segment == 'F') Status(kNotLoggedDerivativeText);
  else Status(kNotLoggedEquityText);
  return false;
}

bool CheckShortClientStep() {
  OrderEntryHooks& hooks = OrderEntryWindow().hooks;
  // Without the hook the step counts as passed. With it, the question flag is up for the whole
  // call, as in AskYesNo.
  if (!hooks.checkShortClient.Available()) return true;
  OrderEntryFields().submitQuestionOpen = true;
  const int go = hooks.checkShortClient();
  OrderEntryFields().submitQuestionOpen = false;
  return go != 0;
}

// The copy supplies the terminating null that atof needs and a string_view need not have. Empty or
// non-numeric text gives 0.
double RateRupees(std::string_view text) { return std::atof(std::string(text).c_str()); }

// The validation of the order; until it is built the limit checks alone,
// which until their own issue lets the order go.
bool Validate(int32_t scripIndex, int origin, char orderType) {
  OrderEntryWindowState& w = OrderEntryWindow();
  // When this hook is present its answer is final and the limit check below is not called from
  // here.
  if (w.hooks.validateOrderEntry.Available()) return w.hooks.validateOrderEntry(scripIndex, origin) != 0;
  if (!w.hooks.checkOrderLimits.Available()) return true;
  OrderLimitQuestion q;
  q.scripIndex = scripIndex;
  q.side = w.texts.SideText.empty() ? ' ' : w.texts.SideText[0];
  q.orderType = orderType;
  q.totalQty = QuantityTextToInt(w.texts.QtyText);
  q.revealedQty = QuantityTextToInt(w.texts.RevQtyText);
  const double rate = RateRupees(w.texts.RateText);
  // The rate goes into one of the two fields only. For 'G' the text is by now the computed rate,
  // not what the trader typed.
  if (orderType == 'G') q.marketRate = rate;
  else q.limitRate = rate;
  q.owner = w.window;
  return w.hooks.checkOrderLimits(q) != 0;
}

// The rate comes separately because the caller has trimmed it: a computed rate is padded, such as
// "  101.00", while the window's own text stays as it was.
OrderEntryTexts TableTexts(const OrderEntryReadTexts& t, const std::string& rate) {
  OrderEntryTexts out;
  out.sideText = t.SideText;
  out.rateText = rate;
  out.quantityText = t.QtyText;
  out.revealedQuantityText = t.RevQtyText;
  out.clientIdText = t.ClientIdText;
  out.minimumFillText = t.MinFillText;
  out.retentionRow = t.retentionRow;
  out.clientTypeRow = t.clientTypeRow;
  return out;
}

void ReleaseStagedBooking(int32_t scripIndex, int32_t orderIndex) {
  OrderEntryHooks& hooks = OrderEntryWindow().hooks;
  // An order index of -1 means the refusal came before a record existed.
  if (hooks.releaseOrderLimits) hooks.releaseOrderLimits(scripIndex, orderIndex, kStagedBookingSlot);
}

// The last steps every chain shares: the record, " Please Wait...", the
// request, the buttons. A refused request undoes what the order had taken.
void CreateAndSend(int32_t scripIndex, int origin, int32_t submitKind, bool shortRequest) {
  OrderEntryWindowState& w = OrderEntryWindow();
  OrderRequests().CurrentSubmitKind = submitKind;
  const std::string rate = Trim(w.texts.RateText);
  const NewOrderResult order = NewOrderRecord(scripIndex, origin, TableTexts(w.texts, rate));
  // Nothing has been sent and the buttons are untouched here, so only the staged booking has to be
  // given back.
  if (order.index < 0) {
    Status(order.refusal);
    MessageBeep(MB_OK);
    ReleaseStagedBooking(scripIndex, -1);
    return;
  }
  Status(kPleaseWaitText);
  const bool squareOff = w.SquareOffMode == 1;
  // Mode 2 marks the square-off as sent, and the quantity question, which tests for mode 1, is not
  // asked again. A refused request puts 1 back so that the next try is still checked.
  if (squareOff) w.SquareOffMode = 2;
  const int slot = shortRequest ? SendShortOrderRequest(submitKind, scripIndex, order.index, w.window)
                                : SendOrderRequest(submitKind, scripIndex, order.index, 'A', w.window);
  if (slot < 0) {
    // The request path has said why in the status line.
    FreeOrderRecord(order.index);
    ReleaseStagedBooking(scripIndex, order.index);
    if (squareOff) w.SquareOffMode = 1;
    EnableOrderEntryButtons(w.window, 1);
    return;
  }
  // Reached only when the request was accepted; the buttons stay off from here so that the same
  // form is not sent twice.
  EnableOrderEntryButtons(w.window, 0);
}

// Units are ten-thousandths for X and hundredths otherwise: 825025 gives "   82.5025" and 12345
// gives "  123.45". They must not be negative, since the remainder would then carry its own minus
// sign after the point.
std::string FormatUnits(int32_t units, char segment) {
  char text[32];
  if (segment == 'X')
    std::snprintf(text, sizeof text, "%5ld.%04ld", static_cast<long>(units / 10000), static_cast<long>(units % 10000));
  else
    std::snprintf(text, sizeof text, "%5ld.%02ld", static_cast<long>(units / 100), static_cast<long>(units % 100));
  return text;
}

}  // namespace

// Returns 1 with the shared texts filled, or 0 after a beep and a status text. On 0 some texts are
// already overwritten, so they must not be used.
int ReadOrderEntryFields() {
  OrderEntryWindowState& w = OrderEntryWindow();
  OrderEntryReadTexts& t = w.texts;
  t.RateText = Field(kOrderEntryRateEdit, 20);
  t.QtyText = Field(kOrderEntryTotalQtyEdit, 10);
  t.GroupText = Field(kOrderEntryGroupLine, 10);
  t.RevQtyText = Field(kOrderEntryRevealedQtyEdit, 10);
  t.ClientIdText = Trim(Field(kOrderEntryClientIdCombo, 30));
  // Eleven characters is the longest id. The field is read up to 30 so that a longer one is
  // refused here rather than cut to fit.
  if (t.ClientIdText.size() >= 12) {
    MessageBeep(MB_OK);
    Status(kClientIdTooLongText);
    return 0;
  }
  // The trader's own revealed quantity only while "EnblRevQty" is ticked and it is typed.
  if (IsDlgButtonChecked(w.window, kOrderEntryEnableRevealedBox) == 0 || AllBlank(t.RevQtyText)) {
    // The whole quantity is then revealed, and the control is updated to show what will be sent.
    t.RevQtyText = t.QtyText;
    SetDlgItemText(w.window, kOrderEntryRevealedQtyEdit, t.RevQtyText);
  }
  t.MinFillText = "0";
  LookupOrderEntryClient(w.window, 1);
  // The order carries the id held by the field routines after the lookup, not the typed text.
  // Empty, or with a space in it, it counts as no client.
  std::string client = OrderEntryFields().orderClientId;
  if (!client.empty() && client.find(' ') == std::string::npos) {
    if (client.size() > 11) client.resize(11);
    t.ClientIdText = client;
    // Clears what an earlier market order left behind, so that a limit order carries no
    // protection.
    OrderRequests().MarketProtectionX100 = 0;
    w.MarketProtectionPct = 0;
    t.clientTypeRow = ComboRow(kOrderEntryClientTypeCombo);
    t.retentionRow = ComboRow(kOrderEntryRetentionCombo);
    // With neither radio set the side stays empty, and the chains pass it on as a blank.
    if (IsDlgButtonChecked(w.window, kOrderEntryBuyRadio) != 0) t.SideText = "BUY";
    else if (IsDlgButtonChecked(w.window, kOrderEntrySellRadio) != 0) t.SideText = "SELL";
    else t.SideText.clear();
    OrderRequests().EntrySource = kEntrySourceOrderEntry;
    return 1;
  }
  MessageBeep(MB_OK);
  Status(kNoClientIdText);
  return 0;
}

MarketProtectionReading ReadMarketProtectionText(std::string_view raw) {
  MarketProtectionReading r;
  const std::string text = Trim(raw.substr(0, kMarketProtectionTextWidth));
  if (text.empty()) {
    r.refusal = kGiveProtectionText;
    return r;
  }
  // Digits and points only, so a minus sign or a comma is refused as well.
  if (text.find_first_not_of("0123456789.") != std::string::npos) {
    r.refusal = kProtectionIllegalText;
    r.threeBeeps = true;
    return r;
  }
  // The difference counts the point itself: "2.25" gives 3 and passes, "2.255" gives 4 and is
  // refused.
  if (const size_t point = text.find('.'); point != std::string::npos && text.size() - point > 3) {
    r.refusal = kProtectionDecimalsText;
    r.threeBeeps = true;
    return r;
  }
  const double value = std::atof(text.c_str());
  r.percent = static_cast<float>(value);
  // Above 99 the order's checks refuse it; its hundredths would not fit 16 bits.
  if (value >= 100.0) return r;
  // The added half hundredth guards against truncation: 1.15 * 100 comes out just under 115 in
  // binary and would be cut to 114, while 1.155 * 100 is cut to 115.
  r.x100 = static_cast<int16_t>((value + 0.005) * 100);
  return r;
}

// Writes the rate into the shared RateText and returns 1, or returns 0 with a status text. A
// return of 1 can still leave the rate empty, which is then for the validation to judge.
int ComputeMarketProtectedRate(int32_t scripIndex, char side) {
  OrderEntryWindowState& w = OrderEntryWindow();
  const ScripMasterRecord* scrip = Scrip(scripIndex);
  const TouchlineRecord* line = Touchline(scripIndex);
  if (!scrip || !line) {
    Status(kOpenBestFiveText);
    return 0;
  }
  const bool postClosing = MarketSessionState() == kPostClosingSession;
  const bool dailyRange = w.dailyPriceRangeLoaded == '1';
  int32_t reference = 0;
  // A sell is priced from the best buy and a buy from the best sell. When that side is empty the
  // last trade, then the close, stands in; the reference close counts only after closing with the
  // daily range loaded.
  if (side == 'S' && line->BestBuyRate > 0) reference = line->BestBuyRate;
  else if (side == 'B' && line->BestSellRate > 0) reference = line->BestSellRate;
  else if (line->LastTradedPrice >= 1) reference = line->LastTradedPrice;
  else if (line->Close >= 1) reference = line->Close;
  else if (postClosing && dailyRange && line->ReferenceClose > 0) reference = line->ReferenceClose;
  if (reference == 0) {
    Status(kOpenBestFiveText);
    return 0;
  }
  if (side != 'B' && side != 'S') {
    w.texts.RateText.clear();
    return 1;
  }
  const char segment = scrip->Segment;
  // After closing, the reference found above only proves that some price exists. The order goes at
  // the close itself, with no percentage applied.
  if (postClosing) {
    int32_t close = 0;
    if (line->Close > 0) close = line->Close;
    else if (dailyRange && line->ReferenceClose > 0) close = line->ReferenceClose;
    if (close == 0) {
      w.texts.RateText.clear();
      Status(kOpenBestFiveText);
      return 0;
    }
    w.texts.RateText = FormatUnits(close, segment);
    w.MarketProtectionPct = 0;
    return 1;
  }
  // Only the whole per cent counts; the reference is held in single precision.
  const bool currency = segment == 'X';
  const float scale = currency ? 10000.0f : 100.0f;
  const float half = currency ? 0.00005f : 0.005f;
  // The sign is dropped and the fraction cut, so 2.75 works as 2.
  const auto whole = static_cast<float>(static_cast<int32_t>(w.MarketProtectionPct < 0 ? -w.MarketProtectionPct
                                                                                     : w.MarketProtectionPct));
  const float r = static_cast<float>(reference) / scale;
  double result = 0;
  if (side == 'B') {
    // For a best sell of 10050 and 2 per cent: 100.50 + 2.01 + 0.005 = 102.515, times 100 is
    // 10251.5, cut to 10251, so the rate is "  102.51".
    result = static_cast<double>((r + whole * r / 100.0f + half) * scale);
    if (result > kProtectedRateCap) result = kProtectedRateCap;
  } else {
    result = static_cast<double>((r - whole * r / 100.0f + half) * scale);
  }
  const auto units = static_cast<int32_t>(result);
  // A sell from 100.00 at 100 per cent leaves only the rounding half, 0.5 units, which is cut to 0
  // and gives an empty rate rather than "0.00".
  w.texts.RateText = units < 1 ? std::string() : FormatUnits(units, segment);
  return 1;
}

// The pricing for scrips with SpreadFlag 1. Unlike ComputeMarketProtectedRate it has no fallback
// price, and it carries negative rates through.
int ComputeMarketProtectionRate(int32_t scripIndex, char side) {
  OrderEntryWindowState& w = OrderEntryWindow();
  const TouchlineRecord* line = Touchline(scripIndex);
  if ((side != 'B' && side != 'S') || !line) {
    Status(kOpenBestFiveText);
    return 0;
  }
  char text[32];
  if (MarketSessionState() == kPostClosingSession) {
    w.MarketProtectionPct = 0;
    std::snprintf(text, sizeof text, "% 6.2f", static_cast<double>(line->Close) / 100.0);
    w.texts.RateText = text;
    return 1;
  }
  const float p = static_cast<float>(side == 'B' ? line->BestSellRate : line->BestBuyRate) / 100.0f;
  const auto k = static_cast<float>(static_cast<int32_t>(w.MarketProtectionPct < 0 ? -w.MarketProtectionPct
                                                                                 : w.MarketProtectionPct));
  const float rate = side == 'B' ? p + k * p / 100.0f : p - k * p / 100.0f;
  // Rounding is done on the magnitude and the sign put back after: -1.50 becomes 1.505, then 150,
  // then -150. Adding the half to the signed value would give -1.495 and be cut to -149.
  const float magnitude = (rate < 0 ? -rate : rate) + 0.005f;
  auto hundredths = static_cast<int32_t>(magnitude * 100.0f);
  if (rate < 0) hundredths = -hundredths;
  std::snprintf(text, sizeof text, "% 6.2f", static_cast<double>(hundredths) / 100.0);
  w.texts.RateText = text;
  return 1;
}

void SubmitLimitOrMarketOrder(bool market) {
  OrderEntryWindowState& w = OrderEntryWindow();
  // Takes the focus off the edit being typed in before the fields are read.
  SetFocus(GetDlgItem(w.window, kOrderEntryLimitButton));
  if (!ReadOrderEntryFields()) return;
  int16_t protectionX100 = 0;
  if (market) {
    const MarketProtectionReading mp =
        ReadMarketProtectionText(Field(kOrderEntryMarketProtectionEdit, kMarketProtectionTextWidth));
    if (!mp.refusal.empty()) {
      if (mp.threeBeeps) ThreeBeeps();
      Status(mp.refusal);
      return;
    }
    // The rate is worked out from the percentage; the request takes the
    // word only once the order has passed its checks.
    protectionX100 = mp.x100;
    // Must follow ReadOrderEntryFields, which sets this to 0; the pricing below reads it.
    w.MarketProtectionPct = mp.percent;
  }
  const int32_t scripIndex = SubmittedScrip();
  if (scripIndex < 0) return;
  const ScripMasterRecord& scrip = *Scrip(scripIndex);
  // Covers codes 600000 to 699999. A No leaves the form as typed.
  if (scrip.ScripCode >= 600000 && scrip.ScripCode < 700000 && !AskYesNo(kInstitutionalQuestion, kWarningCaption))
    return;
  if (w.hooks.checkTradeToTradeGroup.Available()) {
    std::string group = w.texts.GroupText;
    // Makes sure there is a first character to overwrite; the letter then comes from the scrip
    // master, whatever the group line shows.
    if (group.empty()) group = " ";
    group[0] = scrip.Group[0];
    OrderEntryFields().submitQuestionOpen = true;
    const int go = w.hooks.checkTradeToTradeGroup(group, w.window);
    OrderEntryFields().submitQuestionOpen = false;
    if (!go) {
      // A refusal here empties the form, while the other refusals in this chain leave it for
      // correction.
      ClearOrderEntryFields(w.window);
      return;
    }
  }
  if (!CheckSegmentLogin(scrip)) return;
  if (!CheckShortClientStep()) return;
  // Asked only above the square-off quantity: with 100 to square off, 100 passes and 101 asks.
  if (w.SquareOffMode == 1 && QuantityTextToInt(w.texts.QtyText) > w.SquareOffQty &&
      !AskYesNo(kSquareOffQuestion, kSquareOffCaption))
    return;
  const char side = w.texts.SideText.empty() ? ' ' : w.texts.SideText[0];
  if (!market) {
    if (!Validate(scripIndex, kOriginLimit, 'L')) return;
    CreateAndSend(scripIndex, kOriginLimit, kConvertOrderAdd, false);
    return;
  }
  // Both routines replace RateText, so Validate and the order record see the computed rate.
  const int priced = scrip.SpreadFlag == 1 ? ComputeMarketProtectionRate(scripIndex, side)
                                           : ComputeMarketProtectedRate(scripIndex, side);
  if (!priced) return;
  if (!Validate(scripIndex, kOriginProtectedMarket, 'G')) return;
  // Set after the last check, so a refused order leaves the 0 from the read in place.
  OrderRequests().MarketProtectionX100 = protectionX100;
  CreateAndSend(scripIndex, kOriginProtectedMarket, kConvertOrderAdd, false);
}

void SubmitOddLotOrder() {
  // Tested before the form is read, so nothing on it changes when the odd lot market is off.
  if (Session().OddLotMarketOff != 0) {
    Ask(kOddLotNotConnectedText, kWarningCaption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (!ReadOrderEntryFields()) return;
  const int32_t scripIndex = SubmittedScrip();
  if (scripIndex < 0) return;
  // Any segment other than E is turned away with the derivative text, X included.
  if (Scrip(scripIndex)->Segment != 'E') {
    Status(kOddLotDerivativeText);
    return;
  }
  if (!CheckShortClientStep()) return;
  if (!Validate(scripIndex, kOriginOddLot, 'O')) return;
  // The last argument selects SendShortOrderRequest, as for block deals.
  CreateAndSend(scripIndex, kOriginOddLot, kConvertOddLot, true);
}

void SubmitBlockDealOrder() {
  OrderEntryWindowState& w = OrderEntryWindow();
  SetFocus(GetDlgItem(w.window, kOrderEntryBlockDealButton));
  if (!ReadOrderEntryFields()) return;
  const int32_t scripIndex = SubmittedScrip();
  if (scripIndex < 0) return;
  if (Scrip(scripIndex)->Segment != 'E') {
    Status(kBlockDealDerivativeText);
    return;
  }
  // Answering No empties the form, unlike a No to the institutional or square-off question.
  if (!AskYesNo(kBlockDealQuestion, kWarningCaption)) {
    ClearOrderEntryFields(w.window);
    return;
  }
  if (!CheckShortClientStep()) return;
  if (!Validate(scripIndex, kOriginBlockDeal, 'K')) return;
  CreateAndSend(scripIndex, kOriginBlockDeal, kConvertBlockDeal, true);
}

/*
 * Fills the order entry window from a scrip or from an existing order, and lets the user find a
 * scrip by typing in its combos. Typed characters reach ScripComboTypeAheadProc, gather in the
 * shared state until a timer clears them, and are matched as a prefix; a hit selects the scrip in
 * both combos of the pair and goes on to ShowOrderEntryScripDetails. That routine writes the
 * descriptive lines, net position, best rates and contract lists, and last the default rate. The
 * routines share OrderEntryFieldsState, where currentScrip is an index into the scrip master and
 * currentScripCode is the exchange code last shown.
 */
#include "workstation/orders/fields/scrip_details.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/currency_selection.h"
#include "workstation/orders/fields/derivative_selection.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/info_lines.h"
#include "workstation/orders/fields/order_entry_fields_state.h"

namespace {

using platform::ComboBox;
using platform::GetDlgItem;

constexpr size_t kScripIdTypeAheadMax = 39;
constexpr size_t kScripCodeTypeAheadMax = 7;

bool IsSpread(const ScripMasterRecord& r) { return r.SpreadFlag == 1; }

// Returns a copy, and a default record when the scrip has no touchline row, so callers need no
// check of their own. Touchline rows are addressed by the scrip master index.
TouchlineRecord TouchlineOf(int32_t index) {
  auto rows = OrderEntryFields().Touchlines();
  if (index < 0 || size_t(index) >= rows.size()) return TouchlineRecord{};
  return rows[size_t(index)];
}

// Turns a scrip master index into a combo row: the rows carry the index as item data. The result
// is -1 when the scrip is not listed.
int FindByItemData(platform::Hwnd combo, int32_t index) {
  ComboBox box(combo);
  for (int i = 0, n = box.Count(); i < n; ++i) {
    if (int32_t(box.ItemData(i)) == index) return i;
  }
  return -1;
}

// The pair a combo belongs to, and whether it is the pair's name (scrip id) combo.
bool PairOf(int id, OrderEntryComboPair& pair, bool& nameCombo) {
  for (const OrderEntryComboPair& p : kOrderEntryScripComboPairs) {
    if (p.nameCombo == id || p.codeCombo == id) {
      pair = p;
      nameCombo = p.nameCombo == id;
      return true;
    }
  }
  // On false both output arguments are left as the caller set them.
  return false;
}

// The segment character and kind filter the current field set stands for.
char FieldSetSegment() {
  const OrderEntryFieldsState& s = OrderEntryFields();
  switch (s.fieldSetLetter) {
    case 'E': return 'E';
    case 'X': return 'X';
    default: return InstrumentRowSegment(s.DervInstrumentRow);
  }
}

// The segment alone is not enough: within it, equity is split from debt by scrip code, and
// currency and derivatives are narrowed to the contract class picked in their kind combo.
bool PassesFieldSetFilter(const ScripMasterRecord& r) {
  const OrderEntryFieldsState& s = OrderEntryFields();
  if (r.Segment != FieldSetSegment()) return false;
  switch (s.fieldSetLetter) {
    case 'E':
      // Debt and equity scrips live in different pairs: each search offers its own.
      return s.SegmentRow == kSegmentDebt ? IsDebtScripCode(r.ScripCode) : !IsDebtScripCode(r.ScripCode);
    case 'X': return r.ContractClass == CurrencyKindLetter(s.CurrencyKindRow);
    default: return r.ContractClass == InstrumentRowKind(s.DervInstrumentRow);
  }
}

// A scrip found by a search: shown in both combos of its pair.
void TakeSearchedScrip(platform::Hwnd window, OrderEntryComboPair pair, int32_t index) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* r = ScripAt(s.Master(), index);
  if (!r) return;
  // The row is looked up in the name combo and then applied to the code combo as well, so both
  // must list the same scrips in the same order. A scrip that is not listed changes nothing in the
  // window.
  const int position = FindByItemData(GetDlgItem(window, pair.nameCombo), index);
  if (position < 0) return;
  // Has to run before currentScrip is overwritten below. Typing a further letter that lands on the
  // same equity scrip keeps the quantity already entered; landing on another one clears it.
  if (r->Segment == 'E' && index != s.currentScrip) ClearOrderQuantityFields(window);
  ComboBox(GetDlgItem(window, pair.nameCombo)).SetCurSel(position);
  ComboBox(GetDlgItem(window, pair.codeCombo)).SetCurSel(position);
  s.currentScrip = index;
  s.currentScripCopy = index;
  ShowOrderEntryScripDetails(window, index, 1);
  s.hooks.showScripInHelp(index);
  s.hooks.selectScripInHelp(index);
}

void TypeScripId(platform::Hwnd window, platform::Hwnd combo, OrderEntryComboPair pair, char c) {
  OrderEntryFieldsState& s = OrderEntryFields();
  if (s.scripIdTyped.size() >= kScripIdTypeAheadMax) return;
  // The timer starts with the first character and is not restarted by later ones, so the typing
  // period counts from the first key. When it fires, the text is emptied and the next key begins a
  // new search.
  if (s.scripIdTyped.empty()) platform::SetTimer(combo, kOrderEntryScripIdTypeAheadTimer, kOrderEntryTypeAheadMs, nullptr);
  s.scripIdTyped += char(std::toupper(static_cast<unsigned char>(c)));
  const auto& master = s.Master().scripMaster;
  for (size_t i = 0; i < master.size(); ++i) {
    const ScripMasterRecord& r = master[i];
    // The typed text is upper-cased above, so an id matches only if the master holds it in
    // capitals. After "T" and "C" the search is for ids starting with "TC", and the first match in
    // master order that passes the filter is taken. An id shorter than the typed text cannot
    // match.
    if (FieldText(r.ScripId).substr(0, s.scripIdTyped.size()) != s.scripIdTyped) continue;
    if (!PassesFieldSetFilter(r)) continue;
    TakeSearchedScrip(window, pair, int32_t(i));
    return;
  }
}

void TypeScripCode(platform::Hwnd window, platform::Hwnd combo, OrderEntryComboPair pair, char c) {
  OrderEntryFieldsState& s = OrderEntryFields();
  if (s.scripCodeTyped.size() >= kScripCodeTypeAheadMax) return;
  if (s.scripCodeTyped.empty()) {
    platform::SetTimer(combo, kOrderEntryScripCodeTypeAheadTimer, kOrderEntryTypeAheadMs, nullptr);
  }
  s.scripCodeTyped += c;
  std::string search = s.scripCodeTyped;
  // With the box checked in the equity segment, a short number stands for a code in the 500000
  // range: "325" becomes 325 + 500000 = 500325. A number of 100000 or more, such as a fully typed
  // 500325, is left as it is.
  if (s.SegmentRow == kSegmentEquity && platform::IsDlgButtonChecked(window, kOrderEntryFiveLakhBox)) {
    char* end = nullptr;
    long number = std::strtol(search.c_str(), &end, 10);
    if (end && *end == '\0' && number < 100000) number += 500000;
    search = std::to_string(number);
  }
  // Only codes the box lists can be chosen in it.
  ComboBox box(combo);
  // Collected once per keystroke, so that testing a matching code does not mean walking the whole
  // combo again.
  std::unordered_set<int32_t> listed;
  for (int i = 0, n = box.Count(); i < n; ++i) listed.insert(int32_t(box.ItemData(i)));
  for (const ScripCodeMapEntry& e : s.Master().scripCodeMap) {
    const std::string code = std::to_string(e.ScripCode);
    // A prefix comparison on the decimal text: "5003" matches 500325. The first listed match in
    // the order of scripCodeMap wins.
    if (code.compare(0, search.size(), search) != 0) continue;
    const int32_t index = e.MasterIndex;
    if (!listed.count(index)) continue;
    TakeSearchedScrip(window, pair, index);
    return;
  }
}

}  // namespace

// An index outside the master leaves the window and the state untouched. The order of the steps
// matters, because some lines are written twice and the later text is the one that stays. A
// fillRate of 0 leaves out the final default rate step.
void ShowOrderEntryScripDetails(platform::Hwnd window, int32_t index, int fillRate) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* r = ScripAt(s.Master(), index);
  if (!r) return;
  s.hooks.updateLimitCaptions();
  SetControlText(window, kOrderEntryAssetValueLine, "");
  s.assetScripCode = -1;
  // The old code must be saved before the next line replaces it.
  s.shownScripCodeBefore = s.currentScripCode;
  s.currentScripCode = r->ScripCode;
  const bool currency = r->Segment == 'X';
  SetControlText(window, kOrderEntryMarketLotLine, std::to_string(currency ? r->LotMultiplier : r->MarketLot));
  SetControlText(window, kOrderEntryScripNameLine, TrimBlanks(FieldText(r->ScripName)));
  SetControlText(window, kOrderEntryMarketProtectionEdit, s.hooks.marketProtectionText());
  s.orderClientId = ControlText(window, kOrderEntryClientIdLine, 15);
  // The name line is shown only while a client id stands in the window; otherwise the status line
  // is emptied.
  SetControlText(window, kOrderEntryStatusLine, s.orderClientId.empty() ? std::string() : s.nameLine);
  SetControlText(window, kOrderEntryGroupLine, FieldText(r->Group));
  if (currency) {
    // The loop does not stop at the first match, so if several entries carry the same asset code
    // the last one stays shown. A rate of 0 gives an empty line, not a zero.
    for (const ReferenceRateEntry& rate : s.Master().referenceRates) {
      if (rate.AssetCode != r->UnderlyingCode) continue;
      const int32_t value = rate.Rate;
      SetControlText(window, kOrderEntryAssetValueLine, value == 0 ? std::string() : RateText("% .4f", value, true));
    }
  }
  // For field sets other than 'E', ShowOrderEntryBestRates below replaces this text with the open
  // interest, so it must not move ahead of this step.
  SetControlText(window, kOrderEntryFaceValueLine, FaceValueText(r->FaceValue, currency));
  // Both margin lines are blanked first, so the previous scrip's percentages do not linger when
  // the margin step below is skipped.
  SetControlText(window, kOrderEntryVarImLine, " ");
  SetControlText(window, kOrderEntryVarEmLine, " ");
  if (r->Segment == 'E') {
    s.hooks.showScripMarginPercent(index, 'O');
  } else {
    // The derivative hook takes a row of the underlying search table, not the scrip master index,
    // hence the lookup and the range check.
    const int32_t row = FindUnderlyingIndex(s.Master(), r->UnderlyingCode);
    if (row >= 0 && size_t(row) < s.Master().dervScripSearch.size()) s.hooks.showDerivativeMarginPercent(row, 'O');
  }
  ShowOrderEntryNetPosition(window, index);
  ShowOrderEntryBestRates(window, index);
  if (currency) {
    FillCurrencyExpiryStrike(window, r->ContractClass, FieldText(r->UnderlyingName));
    SelectCurrencyContract(window, index);
  } else if (r->Segment != 'E') {
    FillExpiryCombo(window, index);
    ShowDerivativeSelection(window, index);
  }
  // After the contract lists: a switch to another underlying empties the
  // quantity and rate, and the side's default rate then belongs to this scrip.
  if (fillRate) FillOrderEntryRate(window, index);
}

void FillOrderEntryRate(platform::Hwnd window, int32_t index) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* r = ScripAt(s.Master(), index);
  if (!r) return;
  const bool buy = platform::IsDlgButtonChecked(window, kOrderEntryBuyRadio) != 0;
  const bool sell = !buy && platform::IsDlgButtonChecked(window, kOrderEntrySellRadio) != 0;
  // Without a side there is no opposite rate to start from, so the rate box keeps what it holds.
  if (!buy && !sell) return;
  const TouchlineRecord t = TouchlineOf(index);
  DefaultRateInput in;
  in.spread = IsSpread(*r);
  in.plain = r->UnderlyingScripCode == r->ScripCode;
  in.currency = r->Segment == 'X';
  in.marketSession = s.hooks.marketSession();
  in.close = t.Close;
  // A buyer trades against the best seller and a seller against the best buyer: with 99 bid and
  // 101 offered, a buy is given the 101 and a sell the 99.
  in.oppositeRate = buy ? t.BestSellRate : t.BestBuyRate;
  auto details = s.ScripDetails();
  // The index cannot be negative here, since ScripAt has accepted it, so only the upper end needs
  // a check. Without a detail row the depth quantity keeps its default.
  if (size_t(index) < details.size()) {
    const DepthLevel best = details[size_t(index)].Depth[0];
    in.oppositeDepthQty = buy ? best.SellQty : best.BuyQty;
  }
  SetControlText(window, kOrderEntryRateEdit, DefaultRateText(in));
}

// For an unknown scrip the lines stay as they are, but bestRatesMark is still reset and the result
// is still 1.
int ShowOrderEntryBestRates(platform::Hwnd window, int32_t index) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* r = ScripAt(s.Master(), index);
  if (r) {
    const TouchlineRecord t = TouchlineOf(index);
    BestRatesInput in;
    in.spread = IsSpread(*r);
    in.currency = r->Segment == 'X';
    in.buyRate = t.BestBuyRate;
    in.buyQty = t.BestBuyQty;
    in.sellRate = t.BestSellRate;
    in.sellQty = t.BestSellQty;
    in.marker = t.FeedFlagB;
    SetControlText(window, kOrderEntryTouchlineLine, BestRatesLine(in));
    // Equity and debt show the face value there; the others their open interest.
    if (s.fieldSetLetter != 'E') SetControlText(window, kOrderEntryFaceValueLine, std::to_string(t.OpenInterest));
  }
  s.bestRatesMark = '0';
  return 1;
}

int ShowOrderEntryNetPosition(platform::Hwnd window, int32_t index) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* r = ScripAt(s.Master(), index);
  // An unknown scrip still rewrites all six lines, from an empty position with a multiplier of 1,
  // so the figures of the scrip shown before do not remain. It passes the same final flag as a
  // spread.
  const TradedPosition position = r ? s.hooks.netPosition(index) : TradedPosition{};
  const PositionTexts texts =
      PositionLineTexts(position, r && r->Segment == 'X', r ? r->LotMultiplier : 1, !r || IsSpread(*r));
  SetControlText(window, kOrderEntryAvgBuyRateLine, texts.avgBuyRate);
  SetControlText(window, kOrderEntryBoughtQtyLine, texts.boughtQty);
  SetControlText(window, kOrderEntryAvgSellRateLine, texts.avgSellRate);
  SetControlText(window, kOrderEntrySoldQtyLine, texts.soldQty);
  SetControlText(window, kOrderEntryNetQtyLine, texts.netQty);
  SetControlText(window, kOrderEntryNetRateLine, texts.netRate);
  return 1;
}

void ClearOrderEntryFields(platform::Hwnd window) {
  OrderEntryFieldsState& s = OrderEntryFields();
  ClearOrderQuantityFields(window);
  // The keep boxes differ by segment, so the state holds the ids of the pair now in use. A checked
  // box carries the client id, or the client type further down, over to the next order.
  if (!platform::IsDlgButtonChecked(window, s.keepClientBox)) {
    SetControlText(window, kOrderEntryClientIdLine, "");
    SetControlText(window, kOrderEntryClientIdCombo, "");
  }
  SetControlText(window, kOrderEntryMinFillQtyEdit, "0");
  platform::CheckDlgButton(window, kOrderEntryBuyRadio, 0);
  platform::CheckDlgButton(window, kOrderEntrySellRadio, 0);
  if (!platform::IsDlgButtonChecked(window, s.keepClientTypeBox)) {
    ComboBox(GetDlgItem(window, kOrderEntryClientTypeCombo)).SetCurSel(0);
    // Kept in step with the combo, whose row 0 has just been selected.
    s.clientTypeText = FieldText(ClientTypeTable[0].Name);
  }
  ApplyOwnClientType(window);
  SetControlText(window, kOrderEntryMarketProtectionEdit, s.hooks.marketProtectionText());
}

// Puts an order's values into the fields without selecting its scrip: the index serves only to
// choose four decimals for currency or two for the rest, and an unknown scrip gets two.
void ShowOrderInOrderEntry(platform::Hwnd window, const OrderShownInEntry& order) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* r = ScripAt(s.Master(), order.scripIndex);
  const bool currency = r && r->Segment == 'X';
  SetControlText(window, kOrderEntryRateEdit, RateText(currency ? "%-.4f" : "%-.2f", order.rate, currency));
  SetControlText(window, kOrderEntryTotalQtyEdit, std::to_string(order.pendingQty));
  SetControlText(window, kOrderEntryRevealedQtyEdit, std::to_string(order.revealedQty));
  SetControlText(window, kOrderEntryClientIdLine, order.clientId.substr(0, kOrderClientTextMax));
  // Retention 1 selects row 1, 0 selects row 2, and other values fall back to row 0.
  const int retentionRow = order.retention == 1 ? 1 : (order.retention == 0 ? 2 : 0);
  ComboBox(GetDlgItem(window, kOrderEntryRetentionCombo)).SetCurSel(retentionRow);
  const int typeRow = GetClientTypeIndex(int16_t(order.clientType));
  ComboBox(GetDlgItem(window, kOrderEntryClientTypeCombo)).SetCurSel(typeRow);
  s.clientTypeText = FieldText(ClientTypeTable[size_t(typeRow)].Name);
  // Any side other than 'B' is shown as a sell, so exactly one of the two radios ends up checked.
  const bool buy = order.side == 'B';
  platform::CheckDlgButton(window, kOrderEntryBuyRadio, buy ? 1 : 0);
  platform::CheckDlgButton(window, kOrderEntrySellRadio, buy ? 0 : 1);
  platform::InvalidateRect(window, nullptr, true);
}

// Takes a row of the order table and hands its values to the overload above; when there is no such
// record the window stays as it is.
void ShowOrderInOrderEntry(platform::Hwnd window, int32_t orderIndex) {
  // Copied out at once: the record may move when the table grows.
  const OrderRecord* record = OrderAt(orderIndex);
  if (!record) return;
  OrderShownInEntry order;
  order.scripIndex = record->ScripIndex;
  order.rate = record->Rate;
  order.pendingQty = record->PendingQty;
  order.revealedQty = record->RevealedQty;
  order.clientId = std::string(FieldText(record->ClientId));
  order.retention = record->Retention;
  order.clientType = record->ClientType;
  order.side = record->Side;
  ShowOrderInOrderEntry(window, order);
}

platform::LResult ScripComboTypeAheadProc(platform::Hwnd combo, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam) {
  OrderEntryFieldsState& s = OrderEntryFields();
  OrderEntryComboPair pair{};
  bool nameCombo = false;
  const bool known = PairOf(platform::GetDlgCtrlID(combo), pair, nameCombo);
  // Printable ASCII is consumed here even when no scrip matches, so the combo's own key search
  // does not move the selection as well. Control characters such as backspace (0x08) go on to the
  // combo's own procedure and leave the typed text alone.
  if (known && message == platform::WM_CHAR && wParam >= 0x20 && wParam < 0x7F) {
    const platform::Hwnd window = platform::GetParent(combo);
    if (nameCombo) {
      TypeScripId(window, combo, pair, char(wParam));
    } else {
      TypeScripCode(window, combo, pair, char(wParam));
    }
    return 0;
  }
  if (message == platform::WM_TIMER &&
      (wParam == kOrderEntryScripIdTypeAheadTimer || wParam == kOrderEntryScripCodeTypeAheadTimer)) {
    (wParam == kOrderEntryScripIdTypeAheadTimer ? s.scripIdTyped : s.scripCodeTyped).clear();
    // A window timer repeats until it is killed; stopping it here makes it fire once per typed
    // text, and the next first character sets it again.
    platform::KillTimer(combo, wParam);
    return 0;
  }
  return CallOwnProc(combo, message, wParam, lParam);
}

void InstallScripComboTypeAhead(platform::Hwnd combo) {
  // Subclassing twice would store ScripComboTypeAheadProc as the combo's own procedure, and
  // CallOwnProc would then call back into it without end.
  if (!combo || HasOwnProc(combo)) return;
  KeepOwnProc(combo, platform::SubclassWindow(combo, ScripComboTypeAheadProc));
}

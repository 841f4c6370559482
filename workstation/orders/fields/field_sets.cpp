/*
 * Switches the order entry window between its layouts for equity, debt, equity derivatives and
 * currency by showing, enabling and captioning its controls. SetOrderEntryScrip is the main path:
 * it hides the pairs and boxes, shows the set for the scrip's segment, then selects the scrip in
 * the pair that set made current. The routines share OrderEntryFields(), above all currentPair, on
 * which selection works, and fieldSetLetter, which EnableOrderEntryButtons reads.
 * FillOrderEntryScripCombos must have loaded the combos first, since a scrip missing from its pair
 * leaves the window with no current scrip.
 */
#include "workstation/orders/fields/field_sets.h"

#include <cstdio>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/currency_selection.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/scrip_details.h"

namespace {

using platform::ComboBox;
using platform::GetDlgItem;

// These constants go by position in kOrderEntryScripComboPairs, so reordering that table without
// changing them would send scrips into the wrong combos.
constexpr OrderEntryComboPair kEquityPair = kOrderEntryScripComboPairs[0];
constexpr OrderEntryComboPair kDebtPair = kOrderEntryScripComboPairs[1];
constexpr OrderEntryComboPair kIndexFuturePair = kOrderEntryScripComboPairs[2];
constexpr OrderEntryComboPair kStockFuturePair = kOrderEntryScripComboPairs[3];
constexpr OrderEntryComboPair kIndexCallPair = kOrderEntryScripComboPairs[4];
constexpr OrderEntryComboPair kStockCallPair = kOrderEntryScripComboPairs[5];
constexpr OrderEntryComboPair kIndexPutPair = kOrderEntryScripComboPairs[6];
constexpr OrderEntryComboPair kStockPutPair = kOrderEntryScripComboPairs[7];
// Indexed by the currency kind row: 0 future, 1 call, 2 put, the same rows as the currency kind
// combo.
constexpr OrderEntryComboPair kCurrencyPairs[3] = {kOrderEntryScripComboPairs[8], kOrderEntryScripComboPairs[9],
                                                   kOrderEntryScripComboPairs[10]};

// Two boxes for each segment. Hiding all eight first lets UseRetainBoxes show one segment's two
// without knowing which were visible before.
constexpr int kRetainBoxes[] = {kOrderEntryKeepEquityClientBox,      kOrderEntryKeepEquityClientTypeBox,
                                kOrderEntryKeepDebtClientBox,        kOrderEntryKeepDebtClientTypeBox,
                                kOrderEntryKeepDerivativeClientBox,  kOrderEntryKeepDerivativeClientTypeBox,
                                kOrderEntryKeepCurrencyClientBox,    kOrderEntryKeepCurrencyClientTypeBox};

// The caption controls are the same in every layout and only their wording changes; the face value
// caption, for instance, reads OpenInt outside equity and debt.
struct QuantityCaptions {
  const char* faceValue;
  const char* marketLot;
  const char* totalQty;
  const char* revealedQty;
  const char* enableRevealed;
};
constexpr QuantityCaptions kEquityCaptions{"FaceValue", "Mkt Lot", "Total Qty", "Revealed Qty", "EnblRevQty"};
constexpr QuantityCaptions kDerivativeCaptions{"OpenInt", "Mkt Lot", "Total Qty", "Revealed Qty", "EnblRevQty"};
constexpr QuantityCaptions kCurrencyCaptions{"OpenInt", "Per Lot Qty", "Total Lot", "Revealed Lot", "EnblRevLot"};

void SetCaptions(platform::Hwnd window, const QuantityCaptions& c) {
  SetControlText(window, kOrderEntryFaceValueCaption, c.faceValue);
  SetControlText(window, kOrderEntryMarketLotCaption, c.marketLot);
  SetControlText(window, kOrderEntryTotalQtyCaption, c.totalQty);
  SetControlText(window, kOrderEntryRevealedQtyCaption, c.revealedQty);
  SetControlText(window, kOrderEntryEnableRevealedCaption, c.enableRevealed);
}

// Moves visibility and enabling together, so a control that is turned on cannot stay grey from an
// earlier layout.
void ShowAndEnable(platform::Hwnd window, int id, bool on) {
  ShowControl(window, id, on);
  EnableControl(window, id, on);
}

// Row -1 leaves the combo with its items but nothing selected.
void ClearSelection(platform::Hwnd window, int id) { ComboBox(GetDlgItem(window, id)).SetCurSel(-1); }

// One pair is shown at a time: the pair it replaces is hidden.
void MakePairCurrent(platform::Hwnd window, OrderEntryComboPair pair) {
  const OrderEntryComboPair previous = OrderEntryFields().currentPair;
  if (previous.nameCombo != pair.nameCombo) {
    ShowControl(window, previous.nameCombo, false);
    ShowControl(window, previous.codeCombo, false);
  }
  OrderEntryFields().currentPair = pair;
  // Runs even when the pair is unchanged, because HideOrderEntryFieldSets hides the combos without
  // touching currentPair.
  ShowAndEnable(window, pair.nameCombo, true);
  ShowAndEnable(window, pair.codeCombo, true);
}

void SelectFirstOfPair(platform::Hwnd window, OrderEntryComboPair pair) {
  ComboBox(GetDlgItem(window, pair.nameCombo)).SetCurSel(0);
  ComboBox(GetDlgItem(window, pair.codeCombo)).SetCurSel(0);
}

// Records the two boxes in the shared state as well as showing them. The boxes of the former
// segment stay as they are; HideOrderEntryFieldSets is what removes them.
void UseRetainBoxes(platform::Hwnd window, int clientBox, int clientTypeBox) {
  OrderEntryFieldsState& s = OrderEntryFields();
  s.keepClientBox = clientBox;
  s.keepClientTypeBox = clientTypeBox;
  ShowAndEnable(window, clientBox, true);
  ShowAndEnable(window, clientTypeBox, true);
}

// The future, call and put sets share everything but the pair and the Derv
// Chain button.
void ShowDerivativeKindSet(platform::Hwnd window, char kind, char segment, int kindRow, OrderEntryComboPair index,
                           OrderEntryComboPair stock, char letter) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const bool currency = segment == 'X';
  OrderEntryComboPair pair;
  // For currency the kind argument is ignored: kindRow picks the pair and the state letter becomes
  // 'X', while the letter argument still tells a future from an option below.
  if (currency) {
    pair = kCurrencyPairs[kindRow];
    s.CurrencyKindRow = kindRow;
    s.fieldSetLetter = 'X';
  } else {
    pair = kind == 'S' ? stock : index;
    s.fieldSetLetter = letter;
  }
  MakePairCurrent(window, pair);
  ShowAndEnable(window, kOrderEntryOddLotButton, false);
  ShowAndEnable(window, kOrderEntryBlockDealButton, false);
  // Only unticked here; ShowEquityFieldSet is the one that shows and enables the box.
  platform::CheckDlgButton(window, kOrderEntryExtraBox, 0);
  // Equity derivatives and currency have separate strike combos. The one in use is enabled for
  // calls and puts and disabled for futures, which have no strike.
  const int strikeCombo = currency ? kOrderEntryCurrencyStrikeCombo : kOrderEntryStrikeCombo;
  if (letter == 'F') {
    // A future starts on its pair's first contract, which SetOrderEntryScrip then replaces with
    // the row of its own scrip. Call and put pairs keep whatever selection they had.
    SelectFirstOfPair(window, pair);
    ShowAndEnable(window, kOrderEntryDervChainButton, false);
    EnableControl(window, strikeCombo, false);
  } else {
    ShowAndEnable(window, kOrderEntryDervChainButton, true);
    EnableControl(window, strikeCombo, true);
  }
  if (currency) {
    ShowCurrencyFieldLabels(window);
  } else {
    ShowDerivativeFieldLabels(window);
  }
}

}  // namespace

// Both ends of each range count: 800001 is not debt, 800002 and 820000 are, 820001 is not, and
// 900001 is again.
bool IsDebtScripCode(int32_t code) { return (code >= 900001 && code <= 999999) || (code >= 800002 && code <= 820000); }

// The scrip code matters for segment 'E' alone, where it separates debt from equity; the three
// derivative characters share one row.
int OrderEntrySegmentOf(const ScripMasterRecord& scrip) {
  switch (scrip.Segment) {
    case 'E': return IsDebtScripCode(scrip.ScripCode) ? kSegmentDebt : kSegmentEquity;
    case 'F':
    case 'C':
    case 'P': return kSegmentDerivative;
    case 'X': return kSegmentCurrency;
    default: return -1;
  }
}

// Each segment takes two rows, index before stock, so 'C' with 'S' gives 2 + 1 = 3. Row 0 is also
// the answer for unknown input, so a caller cannot tell that from an index future.
int DerivativeInstrumentRow(char segment, char kind) {
  const int stock = kind == 'S' ? 1 : 0;
  if (kind != 'I' && kind != 'S') return 0;
  switch (segment) {
    case 'F': return 0 + stock;
    case 'C': return 2 + stock;
    case 'P': return 4 + stock;
    default: return 0;
  }
}

// Reverses DerivativeInstrumentRow together with InstrumentRowKind: row 5 gives 'P' and 'S', which
// map back to 5. A row outside 0..5, such as -1 for no selection, reads as an index future.
char InstrumentRowSegment(int row) {
  static constexpr char kSegments[] = {'F', 'F', 'C', 'C', 'P', 'P'};
  return row >= 0 && row < 6 ? kSegments[row] : 'F';
}

// Odd rows are the stock ones; the range test comes first, so that row 7 gives 'I' although it is
// odd.
char InstrumentRowKind(int row) { return row >= 0 && row < 6 && row % 2 == 1 ? 'S' : 'I'; }

void FillOrderEntryScripCombos(platform::Hwnd window) {
  const ScripMasterState& m = OrderEntryFields().Master();
  // Emptied first, so a second fill replaces the items instead of doubling them.
  for (const OrderEntryComboPair& pair : kOrderEntryScripComboPairs) {
    ComboBox(GetDlgItem(window, pair.nameCombo)).Reset();
    ComboBox(GetDlgItem(window, pair.codeCombo)).Reset();
  }
  // Adds to both combos in one step, which keeps their rows parallel. SelectInCurrentPair relies
  // on this when it searches one combo and applies the row to both.
  auto add = [&](OrderEntryComboPair pair, int32_t index) {
    ComboBox(GetDlgItem(window, pair.nameCombo)).AddData(uintptr_t(index));
    ComboBox(GetDlgItem(window, pair.codeCombo)).AddData(uintptr_t(index));
  };
  for (size_t i = 0; i < m.scripMaster.size(); ++i) {
    const ScripMasterRecord& r = m.scripMaster[i];
    const bool stock = r.ContractClass == 'S';
    // Futures and currency contracts are passed over in this loop; they come from their own tables
    // below and so appear in the order of those tables.
    if (r.Segment == 'E') {
      add(IsDebtScripCode(r.ScripCode) ? kDebtPair : kEquityPair, int32_t(i));
    } else if (r.Segment == 'C') {
      add(stock ? kStockCallPair : kIndexCallPair, int32_t(i));
    } else if (r.Segment == 'P') {
      add(stock ? kStockPutPair : kIndexPutPair, int32_t(i));
    }
  }
  for (const FutureSeriesEntry& row : m.dervFutureSeries) {
    const int32_t index = FindScripByCode(m, row.ContractCode);
    // A series row whose contract code is not in the scrip master is skipped, as there would be no
    // index to store as item data.
    if (index >= 0) add(row.ContractClass == 'S' ? kStockFuturePair : kIndexFuturePair, index);
  }
  for (const CurrencyContractRecord& row : m.currencyContracts) {
    const int32_t index = row.MasterIndex;
    if (!ScripAt(m, index)) continue;
    // Any class other than 'C' or 'P' counts as a future, the same rule SetOrderEntryScrip uses to
    // choose the kind row. The two must agree, or the scrip would be looked for in the wrong pair.
    add(row.ContractClass == 'C' ? kCurrencyPairs[1] : (row.ContractClass == 'P' ? kCurrencyPairs[2] : kCurrencyPairs[0]),
        index);
  }
}

// Searches the name combo from the top and applies the row found to both combos. When nothing
// matches, found is still -1, which clears both selections.
bool SelectInCurrentPair(platform::Hwnd window, int32_t index) {
  const OrderEntryComboPair pair = OrderEntryFields().currentPair;
  ComboBox name(GetDlgItem(window, pair.nameCombo));
  ComboBox code(GetDlgItem(window, pair.codeCombo));
  int found = -1;
  for (int i = 0, n = name.Count(); i < n; ++i) {
    if (int32_t(name.ItemData(i)) == index) {
      found = i;
      break;
    }
  }
  name.SetCurSel(found);
  code.SetCurSel(found);
  return found >= 0;
}

void SetOrderEntryScrip(platform::Hwnd window, int32_t index, char source) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* scrip = ScripAt(s.Master(), index);
  // An index without a record returns before any control or state has changed.
  if (!scrip) return;
  HideOrderEntryFieldSets(window);
  const char segment = scrip->Segment;
  // Must run before currentScrip is updated below. Setting the same equity or debt scrip again
  // keeps the typed quantities and rate.
  if (index != s.currentScrip && segment == 'E') ClearOrderQuantityFields(window);
  ComboBox segments(GetDlgItem(window, kOrderEntrySegmentCombo));
  switch (segment) {
    case 'E': {
      const bool debt = IsDebtScripCode(scrip->ScripCode);
      s.SegmentRow = debt ? kSegmentDebt : kSegmentEquity;
      segments.SetCurSel(s.SegmentRow);
      ShowEquityFieldSet(window, debt ? 'I' : 'S');
      break;
    }
    case 'X': {
      s.SegmentRow = kSegmentCurrency;
      segments.SetCurSel(kSegmentCurrency);
      // Comes before the kind is chosen because it resets the kind row, combo and underlying list
      // to futures; the lines below put the contract's own kind over that.
      ShowCurrencyFieldSet(window);
      const char kind = scrip->ContractClass;
      const int row = kind == 'C' ? 1 : (kind == 'P' ? 2 : 0);
      s.CurrencyKindRow = row;
      ComboBox(GetDlgItem(window, kOrderEntryCurrencyKindCombo)).SetCurSel(row);
      // The underlying list must hold the kind's underlyings for the
      // contract's own to be found in it.
      FillCurrencyUnderlyingList(window, CurrencyKindLetter(row));
      if (row == 0) {
        ShowFutureFieldSet(window, 'F', 'X');
      } else if (row == 1) {
        ShowCallFieldSet(window, 'C', 'X');
      } else {
        ShowPutFieldSet(window, 'P', 'X');
      }
      break;
    }
    case 'F':
    case 'C':
    case 'P': {
      s.SegmentRow = kSegmentDerivative;
      segments.SetCurSel(kSegmentDerivative);
      const char kind = scrip->ContractClass;
      // The row is worked out from the scrip, so the instrument combo follows a prefill from
      // another window: segment 'P' with class 'I' selects row 4, "Put Index".
      s.DervInstrumentRow = DerivativeInstrumentRow(segment, kind);
      s.previousInstrumentType = s.DervInstrumentRow;
      ComboBox(GetDlgItem(window, kOrderEntryInstrumentCombo)).SetCurSel(s.DervInstrumentRow);
      if (segment == 'F') {
        ShowFutureFieldSet(window, kind, segment);
      } else if (segment == 'C') {
        ShowCallFieldSet(window, kind, segment);
      } else {
        ShowPutFieldSet(window, kind, segment);
      }
      break;
    }
    default: return;
  }
  // Equity and debt are different rows, so moving between them also restores the client, while a
  // move within one segment leaves it alone.
  if (s.SegmentRow != s.lastSegmentIndex) RestoreOrderClientOfSegment(window, s.SegmentRow);
  // Needs the pair set by the field set routine above. On failure the new layout stays, but both
  // indexes become -1, so no scrip counts as current.
  if (!SelectInCurrentPair(window, index)) {
    s.currentScrip = -1;
    s.currentScripCopy = -1;
    return;
  }
  // The two are kept equal here: RefreshOrderEntryForScrip compares against the copy,
  // ShowOrderEntryUnderlyingRate reads currentScrip.
  s.currentScrip = index;
  s.currentScripCopy = index;
  ShowOrderEntryScripDetails(window, index, s.submitQuestionOpen ? 0 : 1);
  if (source == 'O' && platform::IsWindowVisible(window)) {
    platform::BringWindowToTop(window);
    platform::SetFocus(GetDlgItem(window, s.currentPair.nameCombo));
  }
}

// Leaves currentPair and the kept box ids unchanged, so a field set routine has to follow to make
// one pair and its boxes visible again.
void HideOrderEntryFieldSets(platform::Hwnd window) {
  for (const OrderEntryComboPair& pair : kOrderEntryScripComboPairs) {
    ShowControl(window, pair.nameCombo, false);
    ShowControl(window, pair.codeCombo, false);
  }
  for (int box : kRetainBoxes) ShowAndEnable(window, box, false);
}

// Any kind other than 'I' gives the equity layout. Both layouts store the letter 'E', so
// fieldSetLetter does not tell debt from equity; SegmentRow does.
void ShowEquityFieldSet(platform::Hwnd window, char kind) {
  OrderEntryFieldsState& s = OrderEntryFields();
  if (kind == 'I') {
    MakePairCurrent(window, kDebtPair);
    UseRetainBoxes(window, kOrderEntryKeepDebtClientBox, kOrderEntryKeepDebtClientTypeBox);
  } else {
    MakePairCurrent(window, kEquityPair);
    UseRetainBoxes(window, kOrderEntryKeepEquityClientBox, kOrderEntryKeepEquityClientTypeBox);
  }
  s.fieldSetLetter = 'E';
  ShowAndEnable(window, kOrderEntryOddLotButton, true);
  ShowAndEnable(window, kOrderEntryBlockDealButton, true);
  ShowAndEnable(window, kOrderEntryExtraBox, true);
  ShowControl(window, kOrderEntryDervChainButton, false);
  for (int id : {kOrderEntryCurrencyKindCombo, kOrderEntryCurrencyUnderlyingCombo, kOrderEntryCurrencyExpiryCombo,
                 kOrderEntryCurrencyStrikeCombo}) {
    ShowControl(window, id, false);
  }
  // The derivative combos stay visible but grey and without a selection, so the equity layout
  // shows no leftover contract choice.
  for (int id : {kOrderEntryInstrumentCombo, kOrderEntryUnderlyingCombo, kOrderEntryExpiryCombo,
                 kOrderEntryStrikeCombo}) {
    ShowControl(window, id, true);
    EnableControl(window, id, false);
    ClearSelection(window, id);
  }
  SetControlText(window, kOrderEntryRevealedQtyEdit, "");
  SetCaptions(window, kEquityCaptions);
}

// The row 0, like 1 and 2 in the next two routines, is used only for segment 'X', where it indexes
// kCurrencyPairs; otherwise kind chooses between the two pairs passed.
void ShowFutureFieldSet(platform::Hwnd window, char kind, char segment) {
  ShowDerivativeKindSet(window, kind, segment, 0, kIndexFuturePair, kStockFuturePair, 'F');
}

void ShowCallFieldSet(platform::Hwnd window, char kind, char segment) {
  ShowDerivativeKindSet(window, kind, segment, 1, kIndexCallPair, kStockCallPair, 'C');
}

void ShowPutFieldSet(platform::Hwnd window, char kind, char segment) {
  ShowDerivativeKindSet(window, kind, segment, 2, kIndexPutPair, kStockPutPair, 'P');
}

void ShowDerivativeFieldLabels(platform::Hwnd window) {
  SetControlText(window, kOrderEntryRevealedQtyEdit, "");
  SetCaptions(window, kDerivativeCaptions);
  for (int id : {kOrderEntryInstrumentCombo, kOrderEntryUnderlyingCombo, kOrderEntryExpiryCombo}) {
    ShowAndEnable(window, id, true);
  }
  // Only shown, not enabled, so that the choice ShowDerivativeKindSet made just before stands:
  // grey for a future, usable for an option.
  ShowControl(window, kOrderEntryStrikeCombo, true);
  UseRetainBoxes(window, kOrderEntryKeepDerivativeClientBox, kOrderEntryKeepDerivativeClientTypeBox);
  ShowAndEnable(window, kOrderEntryDervChainButton, true);
  for (int id : {kOrderEntryCurrencyKindCombo, kOrderEntryCurrencyUnderlyingCombo, kOrderEntryCurrencyExpiryCombo,
                 kOrderEntryCurrencyStrikeCombo}) {
    ShowAndEnable(window, id, false);
  }
}

// Does not hide the equity derivative combos; ShowCurrencyFieldSet does, so it has to run first
// when the window comes from another segment.
void ShowCurrencyFieldLabels(platform::Hwnd window) {
  SetControlText(window, kOrderEntryRevealedQtyEdit, "");
  SetCaptions(window, kCurrencyCaptions);
  for (int id : {kOrderEntryCurrencyKindCombo, kOrderEntryCurrencyUnderlyingCombo, kOrderEntryCurrencyExpiryCombo}) {
    ShowAndEnable(window, id, true);
  }
  UseRetainBoxes(window, kOrderEntryKeepCurrencyClientBox, kOrderEntryKeepCurrencyClientTypeBox);
  ShowAndEnable(window, kOrderEntryDervChainButton, false);
}

// Enters the currency segment in a fixed starting state: kind row 0, the futures' underlyings and
// the first future contract. A caller wanting a call or put must set its kind afterwards.
void ShowCurrencyFieldSet(platform::Hwnd window) {
  OrderEntryFieldsState& s = OrderEntryFields();
  UseRetainBoxes(window, kOrderEntryKeepCurrencyClientBox, kOrderEntryKeepCurrencyClientTypeBox);
  FillCurrencyUnderlyingList(window, 'F');
  s.fieldSetLetter = 'X';
  ShowControl(window, kOrderEntryInstrumentCombo, false);
  ShowControl(window, kOrderEntryUnderlyingCombo, false);
  ShowControl(window, kOrderEntryCurrencyKindCombo, true);
  ShowControl(window, kOrderEntryCurrencyUnderlyingCombo, true);
  ShowControl(window, kOrderEntryExpiryCombo, false);
  ShowControl(window, kOrderEntryStrikeCombo, false);
  ShowAndEnable(window, kOrderEntryCurrencyExpiryCombo, true);
  ShowAndEnable(window, kOrderEntryCurrencyStrikeCombo, true);
  SetCaptions(window, kCurrencyCaptions);
  s.CurrencyKindRow = 0;
  ComboBox(GetDlgItem(window, kOrderEntryCurrencyKindCombo)).SetCurSel(0);
  MakePairCurrent(window, kCurrencyPairs[0]);
  SelectFirstOfPair(window, kCurrencyPairs[0]);
  ShowAndEnable(window, kOrderEntryOddLotButton, false);
  ShowAndEnable(window, kOrderEntryBlockDealButton, false);
  ShowAndEnable(window, kOrderEntryDervChainButton, false);
  platform::CheckDlgButton(window, kOrderEntryExtraBox, 0);
  EnableControl(window, kOrderEntryStrikeCombo, false);
  for (int id : {kOrderEntryInstrumentCombo, kOrderEntryExpiryCombo, kOrderEntryStrikeCombo}) {
    ClearSelection(window, id);
  }
}

// The field set routines empty just the revealed quantity themselves; this also drops the total
// quantity and rate.
void ClearOrderQuantityFields(platform::Hwnd window) {
  SetControlText(window, kOrderEntryTotalQtyEdit, "");
  SetControlText(window, kOrderEntryRevealedQtyEdit, "");
  SetControlText(window, kOrderEntryRateEdit, "");
}

void ShowOrderEntryReferencePrice(platform::Hwnd window, int32_t code, int32_t price) {
  OrderEntryFieldsState& s = OrderEntryFields();
  // Skips the repaint when a broadcast repeats the price on display. The remembered price is the
  // one finally shown, not the argument, so a price looked up for 0 also matches a later broadcast
  // of that price.
  if (s.referenceShown && code == s.referenceCode && price == s.referencePrice) return;
  int32_t shown = price;
  if (shown == 0) shown = GetReferencePrice(s.Master(), s.Touchlines(), code);
  // The unit is the named scrip's: ten-thousandths for a currency contract.
  const ScripMasterRecord* scrip = ScripAt(s.Master(), FindScripByCode(s.Master(), code));
  // The window's segment row decides only when the code has no record. A currency value 835000
  // shows as 83.5000, another scrip's 123450 as 1234.50; the space in the format holds the place
  // of a minus sign.
  const bool currency = scrip ? scrip->Segment == 'X' : s.SegmentRow == kSegmentCurrency;
  if (shown != 0) {
    char text[48];
    if (currency) {
      std::snprintf(text, sizeof text, "% .4f", double(shown) / 10000.0);
    } else {
      std::snprintf(text, sizeof text, "% .2f", double(shown) / 100.0);
    }
    SetControlText(window, kOrderEntryAssetValueLine, text);
  }
  s.referenceShown = true;
  s.referenceCode = code;
  s.referencePrice = shown;
}

void EnableOrderEntryButtons(platform::Hwnd window, int enable) {
  const char letter = OrderEntryFields().fieldSetLetter;
  // For the letters 'F', 'C' and 'P' the two buttons are left alone, since ShowDerivativeKindSet
  // has hidden and disabled them.
  if (letter == 'E' || letter == 'X') {
    EnableControl(window, kOrderEntryOddLotButton, enable != 0);
    EnableControl(window, kOrderEntryBlockDealButton, enable != 0);
  }
  EnableControl(window, kOrderEntryLimitButton, enable != 0);
  EnableControl(window, kOrderEntryMarketButton, enable != 0);
  platform::InvalidateRect(window, nullptr, true);
}

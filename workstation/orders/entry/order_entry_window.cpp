/*
 * Runs the modeless order entry dialog: a template of stacked, partly hidden controls and a dialog
 * procedure that hands each message to a small handler. A choice of segment, contract or scrip
 * ends in the current scrip of OrderEntryFields(), which the side, chain and refresh buttons read
 * later. The open list, typed texts, brushes and hooks sit in OrderEntryWindow(). InitDialog()
 * must fill the combos and make the brushes first. After that the window is shown and hidden by a
 * toggle, not created anew, until Destroyed() gives back its timer and brushes.
 */
#include "workstation/orders/entry/order_entry_window.h"

#include <algorithm>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/entry/order_submission.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/currency_selection.h"
#include "workstation/orders/fields/derivative_selection.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/orders/fields/short_client_list.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// Owner-drawn without CBS_HASSTRINGS, so the list stores an item value and no text. For the scrip
// pairs that value is the index into the scrip master, which the handlers read back with
// ItemData().
constexpr uint32_t kScripCombo = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kListCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// CBS_DROPDOWN leaves an edit field that accepts text matching no row. That is why Command() keeps
// the typed text while such a list is open.
constexpr uint32_t kTypedCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kReadOnly = ES_READONLY;
constexpr int kToolbarOrderEntryButton = 1406;
constexpr int kDervChainMessage = 2126;
constexpr uint32_t kParkedTradesPeriodMs = 3000;
constexpr int kRevealedCaption = kOrderEntryRevealedQtyCaption;

// Starts hidden because the scrip combos lie on top of each other; the field set routines bring up
// the pair that applies.
DialogItem ScripCombo(int id, DlgRect r) { return dlg::Hidden(dlg::Control("", id, WC_COMBOBOX, kScripCombo, r)); }
DialogItem Line(int id, DlgRect r) { return dlg::EditText(id, r, kReadOnly); }

// Built in three steps because the scrip pairs come from a table. The order of the items is also
// the tab order, so a control moved in this list moves for the keyboard too. Several hidden combos
// share one rectangle, such as the derivative and currency expiry lists at 240, 4.
std::vector<DialogItem> OrderEntryItems() {
  std::vector<DialogItem> items = {
      dlg::LText("Segment", -1, {4, 6, 28, 8}),
      dlg::ComboBox(kOrderEntrySegmentCombo, {34, 4, 60, 80}, kListCombo),
      dlg::Hidden(dlg::ComboBox(kOrderEntryInstrumentCombo, {98, 4, 56, 90}, kListCombo)),
      dlg::Hidden(dlg::ComboBox(kOrderEntryCurrencyKindCombo, {98, 4, 56, 60}, kListCombo)),
      dlg::Hidden(dlg::Control("", kOrderEntryUnderlyingCombo, WC_COMBOBOX, kScripCombo, {158, 4, 78, 120})),
      dlg::Hidden(dlg::Control("", kOrderEntryCurrencyUnderlyingCombo, WC_COMBOBOX, kScripCombo, {158, 4, 78, 120})),
      dlg::Hidden(dlg::ComboBox(kOrderEntryExpiryCombo, {240, 4, 58, 100}, kListCombo)),
      dlg::Hidden(dlg::ComboBox(kOrderEntryCurrencyExpiryCombo, {240, 4, 58, 100}, kListCombo)),
      dlg::Hidden(dlg::ComboBox(kOrderEntryStrikeCombo, {302, 4, 52, 120}, kListCombo)),
      dlg::Hidden(dlg::ComboBox(kOrderEntryCurrencyStrikeCombo, {302, 4, 52, 120}, kListCombo)),
      dlg::CheckBox("5L", kOrderEntryFiveLakhBox, {358, 5, 24, 10}),
      dlg::CheckBox("Def", kOrderEntryExtraBox, {386, 5, 28, 10}),

      dlg::LText("Scrip", -1, {4, 22, 28, 8}),
  };
  // The eleven pairs share one place: only the current field set's is shown.
  for (const OrderEntryComboPair& pair : kOrderEntryScripComboPairs) {
    items.push_back(ScripCombo(pair.nameCombo, {34, 20, 120, 140}));
    items.push_back(ScripCombo(pair.codeCombo, {158, 20, 60, 140}));
  }
  const std::vector<DialogItem> rest = {
      {kOrderEntryBuyRadio, WC_BUTTON, "Buy", dlg::kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
       {224, 21, 30, 10}, 0},
      dlg::RadioButton("Sell", kOrderEntrySellRadio, {256, 21, 30, 10}),
      dlg::LText("ScrGrp", -1, {290, 22, 24, 8}),
      Line(kOrderEntryGroupLine, {316, 20, 20, 12}),
      dlg::LText("Mkt Lot", kOrderEntryMarketLotCaption, {340, 22, 40, 8}),
      Line(kOrderEntryMarketLotLine, {382, 20, 44, 12}),

      dlg::LText("Total Qty", kOrderEntryTotalQtyCaption, {4, 38, 40, 8}),
      dlg::EditText(kOrderEntryTotalQtyEdit, {46, 36, 48, 12}),
      dlg::LText("Revealed Qty", kRevealedCaption, {98, 38, 46, 8}),
      dlg::Disabled(dlg::EditText(kOrderEntryRevealedQtyEdit, {146, 36, 48, 12})),
      dlg::CheckBox("", kOrderEntryEnableRevealedBox, {198, 37, 10, 10}),
      dlg::LText("EnblRevQty", kOrderEntryEnableRevealedCaption, {210, 38, 40, 8}),
      dlg::LText("Rate", -1, {254, 38, 18, 8}),
      dlg::EditText(kOrderEntryRateEdit, {274, 36, 56, 12}),
      dlg::LText("Mkt Prot", -1, {334, 38, 30, 8}),
      dlg::EditText(kOrderEntryMarketProtectionEdit, {366, 36, 28, 12}),
      dlg::CheckBox("", kOrderEntryDefaultProtectionBox, {398, 37, 10, 10}),

      dlg::LText("Client", -1, {4, 54, 28, 8}),
      dlg::Control("", kOrderEntryClientIdCombo, WC_COMBOBOX, kTypedCombo | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                   {34, 52, 72, 120}),
      dlg::LText("Type", -1, {110, 54, 18, 8}),
      dlg::ComboBox(kOrderEntryClientTypeCombo, {130, 52, 54, 80}, kTypedCombo),
      dlg::LText("Retention", -1, {188, 54, 34, 8}),
      dlg::ComboBox(kOrderEntryRetentionCombo, {224, 52, 54, 60}, kListCombo),
      Line(kOrderEntryClientIdLine, {282, 52, 60, 12}),
      dlg::LText("MinFillQty", -1, {346, 54, 38, 8}),
      Line(kOrderEntryMinFillQtyEdit, {386, 52, 28, 12}),

      dlg::CheckBox("Retain Client", kOrderEntryKeepEquityClientBox, {4, 68, 64, 10}),
      dlg::Hidden(dlg::CheckBox("Retain Client", kOrderEntryKeepDerivativeClientBox, {4, 68, 64, 10})),
      dlg::Hidden(dlg::CheckBox("Retain Client", kOrderEntryKeepDebtClientBox, {4, 68, 64, 10})),
      dlg::Hidden(dlg::CheckBox("Retain Client", kOrderEntryKeepCurrencyClientBox, {4, 68, 64, 10})),
      dlg::CheckBox("Retain Client Type", kOrderEntryKeepEquityClientTypeBox, {70, 68, 80, 10}),
      dlg::Hidden(dlg::CheckBox("Retain Client Type", kOrderEntryKeepDerivativeClientTypeBox, {70, 68, 80, 10})),
      dlg::Hidden(dlg::CheckBox("Retain Client Type", kOrderEntryKeepDebtClientTypeBox, {70, 68, 80, 10})),
      dlg::Hidden(dlg::CheckBox("Retain Client Type", kOrderEntryKeepCurrencyClientTypeBox, {70, 68, 80, 10})),
      dlg::LText("FaceValue", kOrderEntryFaceValueCaption, {154, 70, 40, 8}),
      Line(kOrderEntryFaceValueLine, {196, 68, 52, 12}),
      dlg::LText("Asset Value", -1, {252, 70, 40, 8}),
      Line(kOrderEntryAssetValueLine, {294, 68, 56, 12}),

      dlg::DefPushButton("&Limit", kOrderEntryLimitButton, {4, 84, 50, 14}),
      dlg::PushButton("&Market", kOrderEntryMarketButton, {58, 84, 50, 14}),
      dlg::PushButton("O&dd Lot", kOrderEntryOddLotButton, {112, 84, 50, 14}),
      dlg::PushButton("&Block Deal", kOrderEntryBlockDealButton, {166, 84, 50, 14}),
      dlg::Hidden(dlg::PushButton("&Derv Chain", kOrderEntryDervChainButton, {220, 84, 50, 14})),
      dlg::PushButton("&Refresh", kOrderEntryRefreshButton, {274, 84, 50, 14}),

      dlg::LText("NetPosition", -1, {4, 104, 40, 8}),
      Line(kOrderEntryAvgBuyRateLine, {46, 102, 44, 12}),
      Line(kOrderEntryBoughtQtyLine, {92, 102, 36, 12}),
      Line(kOrderEntryAvgSellRateLine, {130, 102, 44, 12}),
      Line(kOrderEntrySoldQtyLine, {176, 102, 36, 12}),
      Line(kOrderEntryNetQtyLine, {214, 102, 36, 12}),
      Line(kOrderEntryNetRateLine, {252, 102, 44, 12}),
      dlg::LText("Touchline", -1, {300, 104, 34, 8}),
      Line(kOrderEntryTouchlineLine, {336, 102, 96, 12}),

      dlg::LText("Name", -1, {4, 120, 20, 8}),
      Line(kOrderEntryScripNameLine, {26, 118, 150, 12}),
      dlg::LText("VAR / IM %", -1, {180, 120, 38, 8}),
      Line(kOrderEntryVarImLine, {220, 118, 32, 12}),
      dlg::LText("VAR EM %", -1, {256, 120, 34, 8}),
      Line(kOrderEntryVarEmLine, {292, 118, 32, 12}),

      Line(kOrderEntryStatusLine, {4, 134, 428, 12}),
  };
  items.insert(items.end(), rest.begin(), rest.end());
  return items;
}

// The controls that keep their own colours while the window shows the side's.
constexpr int kOwnColourControls[] = {
    kOrderEntryEquityNameCombo, kOrderEntryRateEdit,     kOrderEntryEquityCodeCombo,
    kOrderEntryTotalQtyEdit,    kOrderEntryRetentionCombo, kOrderEntryMarketProtectionEdit,
    kOrderEntryClientIdCombo,   kOrderEntryClientTypeCombo};

// The position in this array is the segment number that Command() passes on, so it must keep the
// order of the segment rows and match the array of client type boxes below.
constexpr int kKeepClientBoxes[] = {kOrderEntryKeepEquityClientBox, kOrderEntryKeepDerivativeClientBox,
                                    kOrderEntryKeepDebtClientBox, kOrderEntryKeepCurrencyClientBox};
constexpr int kKeepClientTypeBoxes[] = {kOrderEntryKeepEquityClientTypeBox, kOrderEntryKeepDerivativeClientTypeBox,
                                        kOrderEntryKeepDebtClientTypeBox, kOrderEntryKeepCurrencyClientTypeBox};

Hwnd Item(Hwnd w, int id) { return GetDlgItem(w, id); }
ComboBox Combo(Hwnd w, int id) { return ComboBox(Item(w, id)); }

// Gives null for -1 and for an index past the end, so callers use it as their range check too. The
// pointer leads into the master itself and holds only as long as that storage stays put.
const ScripMasterRecord* ScripAtIndex(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(index)];
}

// The pair a combo belongs to, and whether it is the name combo.
const OrderEntryComboPair* PairOf(int id, bool* isName) {
  // The flag is written only when a pair is found, and may be null for a caller that just asks
  // whether the id belongs to a pair.
  for (const OrderEntryComboPair& pair : kOrderEntryScripComboPairs) {
    if (pair.nameCombo == id || pair.codeCombo == id) {
      if (isName) *isName = pair.nameCombo == id;
      return &pair;
    }
  }
  return nullptr;
}

void FillClientList(Hwnd w) {
  ComboBox clients = Combo(w, kOrderEntryClientIdCombo);
  clients.Reset();
  const std::vector<ShortClientRecord>& rows = ShortClients().shortClients;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Inactive clients are left out, so row numbers and record indexes drift apart: with record 0
    // inactive, the first row added stands for record 1 or later. The item data therefore carries
    // the record index, which DrawItem() uses, and the list must be refilled when the records
    // change.
    if (rows[i].State != kShortClientActive) continue;
    const int at = clients.AddString(FieldText(rows[i].ShortId));
    clients.SetItemData(at, i);
  }
}

std::string DefaultProtectionText() { return Logon().marketProtection.valueText; }

void ResetProtectionText(Hwnd w) { SetDlgItemText(w, kOrderEntryMarketProtectionEdit, DefaultProtectionText()); }

void ShowScrip(Hwnd w, int32_t index, bool fillRate) {
  OrderEntryFieldsState& f = OrderEntryFields();
  f.currentScrip = index;
  f.currentScripCopy = index;
  // The rate is left alone while a submission's question is open, whatever the caller asked for,
  // so the price does not change under the trader who is answering.
  ShowOrderEntryScripDetails(w, index, fillRate && !f.submitQuestionOpen ? 1 : 0);
  if (f.hooks.showScripInHelp) f.hooks.showScripInHelp(index);
  if (f.hooks.selectScripInHelp) f.hooks.selectScripInHelp(index);
}

// A new selection in one combo of a pair: the pair follows and the scrip is shown.
void ScripSelected(Hwnd w, int id) {
  bool isName = false;
  const OrderEntryComboPair* pair = PairOf(id, &isName);
  if (!pair) return;
  // Choosing a scrip by hand ends a square-off that was under way.
  OrderEntryWindow().SquareOffMode = 0;
  const ComboBox chosen = Combo(w, id);
  const int row = chosen.CurSel();
  if (row < 0) return;
  // The two combos of a pair are matched by row number alone, so they must be filled in the same
  // order. SetCurSel() sends no CBN_SELCHANGE, so this does not come back here for the other
  // combo.
  Combo(w, isName ? pair->codeCombo : pair->nameCombo).SetCurSel(row);
  const auto index = static_cast<int32_t>(chosen.ItemData(row));
  const ScripMasterRecord* scrip = ScripAtIndex(index);
  if (!scrip) return;
  // Must come before ShowScrip(), which overwrites the current scrip compared here. Picking the
  // same scrip again, or one outside segment 'E', keeps the quantities typed so far.
  if (index != OrderEntryFields().currentScrip && scrip->Segment == 'E') ClearOrderQuantityFields(w);
  ShowScrip(w, index, true);
}

void Repaint(Hwnd w) { InvalidateRect(w, nullptr, true); }

// Runs when Buy or Sell is clicked. The whole window is repainted because its background colour
// depends on which of the two is ticked.
void SetSideRate(Hwnd w) {
  const int32_t index = OrderEntryFields().currentScrip;
  if (ScripAtIndex(index)) FillOrderEntryRate(w, index);
  if (!OrderEntryFields().nameLine.empty()) SetDlgItemText(w, kOrderEntryStatusLine, OrderEntryFields().nameLine);
  Repaint(w);
}

// Empty text and blanks pass, and so does "1 00"; "-5" and "1.5" do not.
bool OnlyDigitsAndBlanks(const std::string& text) {
  return text.find_first_not_of("0123456789 ") == std::string::npos;
}

void TotalQuantityLeft(Hwnd w) {
  const std::string text = GetDlgItemText(w, kOrderEntryTotalQtyEdit);
  // Wrong text is reported but stays in the field, and the focus is not forced back. The revealed
  // quantity keeps its former value, since the copy below is skipped.
  if (!OnlyDigitsAndBlanks(text)) {
    MessageBeep(MB_OK);
    SetDlgItemText(w, kOrderEntryStatusLine, "Invalid Total Quantity");
    return;
  }
  // Without the tick the revealed quantity follows the total: leaving the field with 500 writes
  // 500 there too. With the tick the trader's own figure stays.
  if (IsDlgButtonChecked(w, kOrderEntryEnableRevealedBox) == 0)
    SetDlgItemText(w, kOrderEntryRevealedQtyEdit, text);
}

void RevealedQuantityLeft(Hwnd w) {
  const std::string text = GetDlgItemText(w, kOrderEntryRevealedQtyEdit);
  if (!OnlyDigitsAndBlanks(text)) {
    MessageBeep(MB_OK);
    SetDlgItemText(w, kOrderEntryStatusLine, "Invalid Revealed Quantity");
    return;
  }
  // A blank revealed quantity stands for the total: total 500 and revealed " " become 500 and 500.
  // A typed "0" is not blank and stays.
  if (text.find_first_not_of(' ') == std::string::npos)
    SetDlgItemText(w, kOrderEntryRevealedQtyEdit, GetDlgItemText(w, kOrderEntryTotalQtyEdit));
}

// The segment combo: the segment's field set, its client fields and its first scrip.
void SegmentChosen(Hwnd w) {
  const int row = Combo(w, kOrderEntrySegmentCombo).CurSel();
  // With no row selected nothing is touched, so the fields on display stay as they were.
  if (row < 0) return;
  OrderEntryFieldsState& f = OrderEntryFields();
  SetDlgItemText(w, kOrderEntryAssetValueLine, "");
  ClearOrderQuantityFields(w);
  // Hidden before the switch, because the branches below only bring up a set of their own and take
  // none away.
  HideOrderEntryFieldSets(w);
  OrderEntryWindow().SquareOffMode = 0;
  // Stays -1 when no branch finds a scrip, which leads to the last branch of this function.
  int32_t index = -1;
  switch (row) {
    case kSegmentEquity: {
      // The equity scrip under the derivative shown last, when it names one.
      const ScripMasterRecord* last = ScripAtIndex(f.currentScrip);
      // An underlying code of 100 or less is not looked up. Coming from another equity scrip, the
      // index stays -1 as well, and the first row of the equity list is taken below.
      if (last && last->Segment != 'E' && last->UnderlyingScripCode > 100) index = FindScripByCode(last->UnderlyingScripCode);
      // The order of the tests matters: the null check has to come before the record is read. A
      // debt scrip is turned down here although it may carry segment 'E', since it belongs to the
      // debt row.
      if (!ScripAtIndex(index) || ScripAtIndex(index)->Segment != 'E' || IsDebtScripCode(ScripAtIndex(index)->ScripCode)) {
        ShowEquityFieldSet(w, 'S');
        const ComboBox first = Combo(w, kOrderEntryEquityNameCombo);
        index = first.Count() > 0 ? static_cast<int32_t>(first.ItemData(0)) : -1;
      }
      break;
    }
    case kSegmentDebt: {
      ShowEquityFieldSet(w, 'I');
      const ComboBox first = Combo(w, kOrderEntryDebtNameCombo);
      index = first.Count() > 0 ? static_cast<int32_t>(first.ItemData(0)) : -1;
      break;
    }
    case kSegmentCurrency: {
      ShowCurrencyFieldSet(w);
      const ComboBox first = Combo(w, kOrderEntryCurrencyFutureNameCombo);
      index = first.Count() > 0 ? static_cast<int32_t>(first.ItemData(0)) : -1;
      break;
    }
    case kSegmentDerivative: {
      // Futures of the current underlying, else of the first index series.
      const ScripMasterRecord* last = ScripAtIndex(f.currentScrip);
      // A future or option names its underlying in UnderlyingCode, while an equity scrip is itself
      // the underlying and is looked up by its own code.
      if (last && (last->Segment == 'F' || last->Segment == 'C' || last->Segment == 'P')) {
        index = DefaultContractIndex(last->UnderlyingCode, 'F', 'B');
      } else if (last && last->Segment == 'E') {
        index = DefaultContractIndex(last->ScripCode, 'F', 'A');
      }
      // Second try: the nearest thing to a default, the future of the default index underlying. If
      // that is missing too, the first row of the index future list is taken, and an empty list
      // leaves -1.
      if (!ScripAtIndex(index)) index = DefaultContractIndex(DefaultUnderlyingCode('I'), 'F', 'B');
      if (!ScripAtIndex(index)) {
        ShowFutureFieldSet(w, 'I', 'F');
        const ComboBox first = Combo(w, kOrderEntryIndexFutureNameCombo);
        index = first.Count() > 0 ? static_cast<int32_t>(first.ItemData(0)) : -1;
      }
      break;
    }
    default: break;
  }
  // With a scrip in hand, SetOrderEntryScrip() takes over. Otherwise the segment has to be
  // recorded here by hand.
  if (ScripAtIndex(index)) {
    SetOrderEntryScrip(w, index, 'T');
  } else {
    f.currentScrip = -1;
    // Compared before lastSegmentIndex is overwritten two lines below; the other way round the
    // client would not be restored on a change of segment.
    if (row != f.lastSegmentIndex) RestoreOrderClientOfSegment(w, row);
    f.SegmentRow = row;
    f.lastSegmentIndex = row;
  }
}

void KeepClientBoxClicked(Hwnd w, int segment, int id) {
  // Ticking the box changes nothing here. Unticking it forgets the segment's saved client.
  if (IsDlgButtonChecked(w, id) != 0) return;
  OrderEntryFieldsState& f = OrderEntryFields();
  ForgetSavedClient(segment);
  // The box may belong to a segment that is not on display; then the client fields show another
  // segment's client and must stay.
  if (f.SegmentRow != segment) return;
  SetDlgItemText(w, kOrderEntryClientIdCombo, "");
  SetDlgItemText(w, kOrderEntryClientIdLine, "");
  SetDlgItemText(w, kOrderEntryStatusLine, "");
  f.nameLine.clear();
  // With the own client type chosen, the combo is left enabled or disabled as it stands.
  if (GetDlgItemText(w, kOrderEntryClientTypeCombo) != kOwnClientType) EnableWindow(Item(w, kOrderEntryClientIdCombo), true);
}

void KeepClientTypeBoxClicked(Hwnd w, int id) {
  if (IsDlgButtonChecked(w, id) != 0) return;
  // Back to the first client type. The selection made by code sends no notification, so
  // ApplyOwnClientType() has to be called here.
  Combo(w, kOrderEntryClientTypeCombo).SetCurSel(0);
  ApplyOwnClientType(w);
}

// Toggle on 1165 (and WM_CLOSE): a hidden window opens on the chosen scrip, a visible one hides.
void ShowOrHide(Hwnd w, LParam lParam) {
  OrderEntryWindowState& s = OrderEntryWindow();
  OrderEntryFieldsState& f = OrderEntryFields();
  // Visibility alone decides the direction. A caller who wants to hide and not to toggle has to
  // check it first, as the cancel command does.
  if (!IsWindowVisible(w)) {
    s.SquareOffMode = 0;
    if (f.hooks.updateLimitCaptions) f.hooks.updateLimitCaptions();
    s.normalEntryActive = 1;
    CheckToolbarButton(kToolbarOrderEntryButton, true);
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    SetDlgItemText(w, kOrderEntryStatusLine, "");
    int32_t index = -1;
    char source = 'T';
    // An lParam of 1 takes the scrip of the option chain and marks the source 'Z'; other values
    // take the one selected in the market watch, with source 'T'.
    if (lParam == 1) {
      source = 'Z';
      if (s.hooks.optionChainScrip) index = s.hooks.optionChainScrip();
    } else if (s.hooks.marketWatchScrip) {
      index = s.hooks.marketWatchScrip();
    }
    // With no scrip selected there, the index is -1 and the window opens on the scrip it showed
    // last.
    if (ScripAtIndex(index)) SetOrderEntryScrip(w, index, source);
    // Read after the scrip is set, because the pair on display goes with the scrip's field set.
    SetFocus(Item(w, f.currentPair.nameCombo));
  } else {
    ShowWindow(w, SW_HIDE);
    CheckToolbarButton(kToolbarOrderEntryButton, false);
  }
  // From here on the steps run for both directions, so a window that was just hidden already has
  // the default protection in place for its next opening.
  EnableToolbarButton(kToolbarOrderEntryButton, true);
  ApplyOwnClientType(w);
  ResetProtectionText(w);
}

void SwitchEntryMode(Hwnd w, int mode) {
  OrderEntryWindowState& s = OrderEntryWindow();
  // FastMode lives with the log-on state, where the main window's commands read it.
  int32_t& fastMode = Logon().fastOrderMode;
  // Choosing the mode already in force does nothing, so windows, menus and focus stay as they are.
  if (mode == fastMode) return;
  // The reference makes this write go to the log-on state at once, before the toolbar and the
  // caption hook below run.
  fastMode = mode;
  const Hwnd fast = s.hooks.fastOrderWindow ? s.hooks.fastOrderWindow() : Hwnd{0};
  // Both system menus are updated, so the tick is the same whichever of the two windows is open.
  // Without a fast window its handle is 0 and is skipped.
  for (Hwnd window : {w, fast}) {
    if (window == 0) continue;
    if (HMenu menu = GetSystemMenu(window, false)) {
      CheckMenuItem(menu, kNormalOrderEntryItem, MF_BYCOMMAND | (mode == 0 ? MF_CHECKED : MF_UNCHECKED));
      CheckMenuItem(menu, kFastOrderEntryItem, MF_BYCOMMAND | (mode == 1 ? MF_CHECKED : MF_UNCHECKED));
    }
  }
  SyncOrderToolbarButtons(mode);
  // Taken before windows are swapped, as the fast branch needs to know whether this one was open.
  const bool wasVisible = IsWindowVisible(w);
  if (OrderEntryFields().hooks.updateLimitCaptions) OrderEntryFields().hooks.updateLimitCaptions();
  if (mode == 0) {
    // The windows trade places only if the one being left was open. With both hidden, a change of
    // mode opens neither.
    if (fast != 0 && IsWindowVisible(fast)) {
      ShowWindow(fast, SW_HIDE);
      ShowWindow(w, SW_SHOW);
    }
    SetFocus(Item(w, OrderEntryFields().currentPair.nameCombo));
  } else {
    // Without a fast window this one stays visible, so the trader is not left with no entry
    // window.
    if (wasVisible && fast != 0) {
      ShowWindow(w, SW_HIDE);
      ShowWindow(fast, SW_SHOW);
    }
    if (s.hooks.focusFastOrderEntry) s.hooks.focusFastOrderEntry();
  }
}

// The combo box notifications of the scrip pairs: the list the trader opened
// is the one the submission takes the scrip from.
void ScripComboNotice(Hwnd w, int id, uint32_t code) {
  OrderEntryWindowState& s = OrderEntryWindow();
  // With the list open, arrow keys and clicks only note a pending choice. For example
  // CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK and CBN_CLOSEUP load the scrip once, at the close.
  // With the list closed, CBN_SELCHANGE loads it directly.
  switch (code) {
    case CBN_SELCHANGE:
      // While its list is open the choice waits for the list to close.
      if (s.openCombo == id) s.pendingSelectionCombo = id;
      else ScripSelected(w, id);
      break;
    case CBN_DROPDOWN: s.openCombo = id; break;
    case CBN_SELENDOK:
      if (s.openCombo == id) s.pendingSelectionCombo = id;
      break;
    case CBN_CLOSEUP:
      // The pending choice is acted on before both marks are cleared. After a cancel it is already
      // 0, so closing the list loads nothing.
      if (s.pendingSelectionCombo == id) ScripSelected(w, id);
      s.pendingSelectionCombo = 0;
      s.openCombo = 0;
      break;
    case CBN_SELENDCANCEL: s.pendingSelectionCombo = 0; break;
    default: break;
  }
}

void Command(Hwnd w, int id, uint32_t code) {
  OrderEntryWindowState& s = OrderEntryWindow();
  // The scrip combos are recognised through the pair table and handled before the switch, so a new
  // pair in that table needs no case here.
  if (PairOf(id, nullptr)) {
    ScripComboNotice(w, id, code);
    return;
  }
  switch (id) {
    case kOrderEntrySegmentCombo:
      if (code == CBN_SELCHANGE) SegmentChosen(w);
      return;
    case kOrderEntryInstrumentCombo:
      if (code == CBN_SELCHANGE) {
        SetDlgItemText(w, kOrderEntryAssetValueLine, "");
        s.SquareOffMode = 0;
        OnInstrumentTypeChanged(w);
      }
      return;
    case kOrderEntryUnderlyingCombo:
      if (code == CBN_SELCHANGE) OnUnderlyingChanged(w);
      return;
    case kOrderEntryExpiryCombo:
      if (code == CBN_SELCHANGE) OnExpiryChanged(w);
      return;
    case kOrderEntryStrikeCombo:
      if (code == CBN_SELCHANGE) OnStrikeChanged(w);
      return;
    case kOrderEntryCurrencyKindCombo:
      if (code == CBN_SELCHANGE) OnCurrencyKindChanged(w);
      return;
    case kOrderEntryCurrencyUnderlyingCombo:
      if (code == CBN_SELCHANGE) OnCurrencyUnderlyingChanged(w);
      return;
    case kOrderEntryCurrencyExpiryCombo:
    case kOrderEntryCurrencyStrikeCombo:
      if (code == CBN_SELCHANGE) OnCurrencyExpiryOrStrikeChanged(w);
      return;
    case kOrderEntryBuyRadio:
    case kOrderEntrySellRadio:
      if (code == BN_CLICKED) SetSideRate(w);
      return;
    case kOrderEntryTotalQtyEdit:
      // Checked on leaving the field and not on each key, so a half-typed quantity raises no beep.
      if (code == EN_KILLFOCUS) TotalQuantityLeft(w);
      return;
    case kOrderEntryRevealedQtyEdit:
      if (code == EN_KILLFOCUS) RevealedQuantityLeft(w);
      return;
    case kOrderEntryEnableRevealedBox:
      if (code == BN_CLICKED) {
        const bool ticked = IsDlgButtonChecked(w, kOrderEntryEnableRevealedBox) != 0;
        EnableWindow(Item(w, kOrderEntryRevealedQtyEdit), ticked);
        // Unticking drops the trader's revealed figure and puts the total back. Ticking again does
        // not bring the figure back.
        if (!ticked) SetDlgItemText(w, kOrderEntryRevealedQtyEdit, GetDlgItemText(w, kOrderEntryTotalQtyEdit));
      }
      return;
    case kOrderEntryClientIdCombo:
      if (code == CBN_KILLFOCUS || code == CBN_SELCHANGE) {
        LookupOrderEntryClient(w, 0);
      } else if (code == CBN_DROPDOWN) {
        // Kept because opening the list can replace the typed text with a row that resembles it.
        s.typedClientId = GetDlgItemText(w, kOrderEntryClientIdCombo);
      } else if (code == CBN_SELENDCANCEL || code == CBN_CLOSEUP) {
        // A text typed while the list was open and matching no row comes back.
        if (!s.typedClientId.empty() && Combo(w, id).FindExact(s.typedClientId) < 0 && Combo(w, id).CurSel() < 0)
          SetDlgItemText(w, id, s.typedClientId);
        // Cancelling a list sends CBN_SELENDCANCEL and then CBN_CLOSEUP. The first one restores
        // the text and clears the copy, so the second finds nothing to do.
        s.typedClientId.clear();
      }
      return;
    case kOrderEntryClientTypeCombo:
      if (code == CBN_KILLFOCUS || code == CBN_SELCHANGE) {
        ApplyOwnClientType(w);
      } else if (code == CBN_DROPDOWN) {
        s.typedClientType = GetDlgItemText(w, kOrderEntryClientTypeCombo);
      } else if (code == CBN_SELENDCANCEL || code == CBN_CLOSEUP) {
        // Unlike the client id, the typed type is not compared with the rows: it comes back
        // whenever no row is selected.
        if (!s.typedClientType.empty() && Combo(w, id).CurSel() < 0) SetDlgItemText(w, id, s.typedClientType);
        s.typedClientType.clear();
      }
      return;
    case kOrderEntryDefaultProtectionBox:
      if (code == BN_CLICKED && IsDlgButtonChecked(w, id) == 0) ResetProtectionText(w);
      return;
    case kOrderEntryRetentionCombo:
      if (code == CBN_SELCHANGE) SetDlgItemText(w, kOrderEntryStatusLine, "");
      return;
    case kOrderEntryStatusLine:
      // The status line is a read-only edit field that can take the focus, so clicking or tabbing
      // into it clears the message.
      if (code == EN_SETFOCUS) SetDlgItemText(w, kOrderEntryStatusLine, "");
      return;
    case kOrderEntryDervChainButton: {
      const int32_t index = OrderEntryFields().currentScrip;
      const ScripMasterRecord* scrip = ScripAtIndex(index);
      if (!scrip) {
        if (s.showBox) s.showBox(w, "No Option Chain Available", kWarningCaption, MB_OK | MB_ICONWARNING);
      } else if (s.hooks.showOptionChain) {
        // The flag asks for the currency chain and is set for segment 'X'.
        s.hooks.showOptionChain(index, scrip->Segment == 'X');
      } else {
        (void)s.hooks.showOptionChain.Available();
      }
      return;
    }
    case kOrderEntryRefreshButton:
      if (ScripAtIndex(OrderEntryFields().currentScrip)) s.hooks.requestMarketPicture(OrderEntryFields().currentScrip);
      return;
    // The limit button is the dialog's default button, so Enter normally arrives here as well.
    case kOrderEntryLimitButton: SubmitLimitOrMarketOrder(false); return;
    case kOrderEntryMarketButton: SubmitLimitOrMarketOrder(true); return;
    case kOrderEntryOddLotButton: SubmitOddLotOrder(); return;
    case kOrderEntryBlockDealButton: SubmitBlockDealOrder(); return;
    case kOrderEntryCancelId:
      // WM_CLOSE toggles, so without this check the cancel command would open a hidden window. The
      // window below gets the focus before this one goes.
      if (IsWindowVisible(w)) {
        FocusVisibleWindowBelow(w);
        SendMessage(w, WM_CLOSE, 0, 0);
      }
      return;
    default: break;
  }
  // The loop index serves as the segment number, which ties each box to its segment by its place
  // in the two arrays.
  for (int segment = 0; segment < 4; ++segment) {
    if (id == kKeepClientBoxes[segment] && code == BN_CLICKED) KeepClientBoxClicked(w, segment, id);
    if (id == kKeepClientTypeBoxes[segment] && code == BN_CLICKED) KeepClientTypeBoxClicked(w, id);
  }
}

void DrawItem(const DrawItemStruct& item) {
  const int id = static_cast<int>(item.CtlID);
  bool isName = false;
  if (PairOf(id, &isName)) {
    if (isName) DrawScripNameItem(item);
    else DrawScripCodeItem(item);
    return;
  }
  if (id == kOrderEntryUnderlyingCombo) {
    DrawUnderlyingItem(item);
    return;
  }
  if (id == kOrderEntryCurrencyUnderlyingCombo) {
    DrawCurrencyUnderlyingItem(item);
    return;
  }
  if (id == kOrderEntryClientIdCombo) {
    const std::vector<ShortClientRecord>& rows = ShortClients().shortClients;
    std::string shortId;
    // Item data outside the client list, as may come with an empty combo or a list that has since
    // shrunk, is drawn as an empty id.
    if (item.itemData < rows.size()) shortId = std::string(FieldText(rows[item.itemData].ShortId));
    DrawShortClientItem(item, shortId);
  }
}

// Light blue while Buy is ticked, light red while Sell is; else the defaults.
LResult SideColour(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  OrderEntryWindowState& s = OrderEntryWindow();
  // Read-only and disabled edit fields send this message too, not just captions. That is how the
  // lines take the side's colour, and why some controls have to be exempted by id.
  if (message == WM_CTLCOLORSTATIC) {
    const int id = GetDlgCtrlID(static_cast<Hwnd>(lParam));
    if (std::find(std::begin(kOwnColourControls), std::end(kOwnColourControls), id) != std::end(kOwnColourControls))
      return 0;
  }
  HBrush brush = 0;
  ColorRef colour = 0;
  if (IsDlgButtonChecked(w, kOrderEntryBuyRadio) != 0) {
    brush = s.buyBrush;
    colour = kOrderEntryBuyColour;
  } else if (IsDlgButtonChecked(w, kOrderEntrySellRadio) != 0) {
    brush = s.sellBrush;
    colour = kOrderEntrySellColour;
  }
  // Neither side ticked, or the brushes not made: 0 leaves the colours to the default handling.
  if (brush == 0) return 0;
  // The brush fills the control, but text is drawn on the device context's own background colour.
  // Without this call the letters would stand in boxes of another colour.
  if (wParam != 0) SetBkColor(reinterpret_cast<Hdc>(wParam), colour);
  return static_cast<LResult>(brush);
}

void InitDialog(Hwnd w) {
  OrderEntryWindowState& s = OrderEntryWindow();
  OrderEntryFieldsState& f = OrderEntryFields();
  s.window = w;
  ComboBox segments = Combo(w, kOrderEntrySegmentCombo);
  // SegmentChosen() reads the row number as the segment constant, so the names must be added in
  // the order of those constants and the combo must not sort.
  for (std::string_view name : kOrderEntrySegmentNames) segments.AddString(name);
  ComboBox instruments = Combo(w, kOrderEntryInstrumentCombo);
  for (std::string_view name : kOrderEntryInstrumentNames) instruments.AddString(name);
  ComboBox kinds = Combo(w, kOrderEntryCurrencyKindCombo);
  for (std::string_view name : kOrderEntryCurrencyKindNames) kinds.AddString(name);
  segments.SetCurSel(kSegmentEquity);
  kinds.SetCurSel(0);

  // Comes before the first equity scrip is read from its combo further down.
  FillOrderEntryScripCombos(w);

  FillClientList(w);
  ComboBox types = Combo(w, kOrderEntryClientTypeCombo);
  for (const ClientTypeRow& row : ClientTypeTable) types.AddString(FieldText(row.Name));
  types.SetCurSel(0);
  ComboBox retention = Combo(w, kOrderEntryRetentionCombo);
  for (std::string_view name : kOrderEntryRetentionNames) retention.AddString(name);
  retention.SetCurSel(0);
  SendMessage(Item(w, kOrderEntryClientIdCombo), CB_LIMITTEXT, kOrderClientTextMax, 0);
  Edit(Item(w, kOrderEntryMarketProtectionEdit)).SetLimit(5);

  // The equity field set; the scrip combos learn type-ahead, the rate refuses blanks.
  HideOrderEntryFieldSets(w);
  ShowEquityFieldSet(w, 'S');
  // The hidden pairs are prepared as well, since the field sets later show these same controls and
  // do not create new ones.
  for (const OrderEntryComboPair& pair : kOrderEntryScripComboPairs) {
    InstallScripComboTypeAhead(Item(w, pair.nameCombo));
    InstallScripComboTypeAhead(Item(w, pair.codeCombo));
  }
  InstallUnderlyingTypeAhead(w);
  InstallNoSpaceEditFilter(Item(w, kOrderEntryRateEdit));
  // The field is read-only for the trader, so it needs a value from here.
  SetDlgItemText(w, kOrderEntryMinFillQtyEdit, "0");
  ResetProtectionText(w);

  const ComboBox equities = Combo(w, kOrderEntryEquityNameCombo);
  // With no equity scrips loaded, nothing is selected and the current scrip is left as it was.
  if (equities.Count() > 0) {
    equities.SetCurSel(0);
    Combo(w, kOrderEntryEquityCodeCombo).SetCurSel(0);
    ShowScrip(w, static_cast<int32_t>(equities.ItemData(0)), false);
  }
  // Set by hand because SetCurSel() above sent no notification, so SegmentChosen() has not run.
  // KeepClientBoxClicked() compares against this row.
  f.SegmentRow = kSegmentEquity;
  f.lastSegmentIndex = kSegmentEquity;

  // Trimmed first, so that the two entry mode items appended below are not subject to it. The
  // normal mode starts out ticked, and SwitchEntryMode() moves the tick from then on.
  TrimSystemMenu(w);
  if (HMenu menu = GetSystemMenu(w, false)) {
    AppendMenu(menu, MF_SEPARATOR, 0, "");
    AppendMenu(menu, MF_STRING | MF_CHECKED, kNormalOrderEntryItem, "&Normal Order Entry");
    AppendMenu(menu, MF_STRING, kFastOrderEntryItem, "&Fast Order Entry");
  }
  // The four brushes belong to the window state. SideColour() lends them to the painting code, and
  // Destroyed() deletes them.
  s.buyBrush = CreateSolidBrush(kOrderEntryBuyColour);
  s.sellBrush = CreateSolidBrush(kOrderEntrySellColour);
  s.greyBrush = CreateSolidBrush(RGB(192, 192, 192));
  s.whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
  RestoreWindowPosition(kOrderEntryPositionName, w);
  CheckDlgButton(w, kOrderEntryDefaultProtectionBox, BST_CHECKED);
  // Fires every 3 seconds from creation on, also while the window is hidden, since hiding does not
  // destroy it.
  SetTimer(w, kOrderEntryParkedTradesTimer, kParkedTradesPeriodMs, nullptr);
}

void Destroyed(Hwnd w) {
  OrderEntryWindowState& s = OrderEntryWindow();
  KillTimer(w, kOrderEntryParkedTradesTimer);
  // The position has to be read while the window still exists, as it does during WM_DESTROY.
  SaveWindowPosition(kOrderEntryPositionName, w);
  s.hooks.saveOrderFiles();
  // Each handle is zeroed after it is deleted, so a late colour message gets 0 and a second pass
  // has nothing left to delete.
  for (HBrush* brush : {&s.buyBrush, &s.sellBrush, &s.greyBrush, &s.whiteBrush}) {
    if (*brush) DeleteObject(*brush);
    *brush = 0;
  }
  s.window = 0;
}

}  // namespace

// There is no WS_VISIBLE here: the dialog is created hidden, and ShowOrHide() brings it up when
// asked. The item list is built once, when this constant is initialised.
const DialogTemplate OrderEntry{
    "OrderEntry", "Order Entry",       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 436, 170}, DialogFont{"MS Sans Serif", 8}, OrderEntryItems()};

// Returns 1 for a message dealt with here and 0 to let the default dialog handling go on. The
// colour messages are the exception: their result is the brush itself.
intptr_t OrderEntryDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  OrderEntryWindowState& s = OrderEntryWindow();
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case ipc::AM_SHOW_HIDE: ShowOrHide(w, lParam); return 1;
    // Handled as the toggle with lParam 0, so closing hides the window and keeps its fields, timer
    // and brushes.
    case WM_CLOSE: ShowOrHide(w, 0); return 1;
    case kOrderEntrySelectScripMessage: {
      // The lParam is a pointer into the sender's memory, so the message has to be sent, not
      // posted, unless the text outlives its handling. A null pointer or an unknown id leaves the
      // scrip as it is.
      const char* id = reinterpret_cast<const char*>(lParam);
      const int32_t index = id ? FindScripById(id) : -1;
      if (ScripAtIndex(index)) SetOrderEntryScrip(w, index, 'T');
      return 1;
    }
    case kOrderEntryKillTimerMessage:
      KillTimer(w, static_cast<uintptr_t>(wParam));
      for (int i = 0; i < 3; ++i) MessageBeep(MB_OK);
      return 1;
    case kOrderEntryAskScripMessage:
      // The answer is written through the sender's pointer, so that cell must still exist when the
      // message is handled.
      if (auto* cell = reinterpret_cast<int32_t*>(lParam)) *cell = OrderEntryFields().currentScrip;
      return 1;
    case kOrderEntryRefillClientsMessage:
      // Rebuilding the list loses its selection, so the id, the client line and the status are
      // cleared with it. Otherwise the window would go on showing a client who may no longer be in
      // the list.
      FillClientList(w);
      SetDlgItemText(w, kOrderEntryClientIdLine, "");
      SetDlgItemText(w, kOrderEntryClientIdCombo, "");
      SetDlgItemText(w, kOrderEntryStatusLine, "");
      OrderEntryFields().nameLine.clear();
      ApplyOwnClientType(w);
      return 1;
    case WM_TIMER:
      if (wParam == kOrderEntryParkedTradesTimer) s.hooks.retryParkedTrades();
      return 1;
    case WM_COMMAND: Command(w, LOWORD(wParam), HIWORD(wParam)); return 1;
    case WM_SYSCOMMAND:
      // Other system commands return 0 and get their default handling; the close item comes back
      // from there as WM_CLOSE.
      if (wParam == kNormalOrderEntryItem || wParam == kFastOrderEntryItem) {
        SwitchEntryMode(w, wParam == kFastOrderEntryItem ? 1 : 0);
        return 1;
      }
      return 0;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) DrawItem(*item);
      return 1;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return static_cast<intptr_t>(SideColour(w, message, wParam, lParam));
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    case WM_DESTROY: Destroyed(w); return 0;
    default: return 0;
  }
}

Hwnd CreateOrderWindows(Hwnd mainWindow) {
  OrderEntryWindowState& s = OrderEntryWindow();
  // Set before the dialog is created, because WM_INITDIALOG runs inside CreateDialog() and its
  // handlers can already read the state.
  s.owner = mainWindow;
  const Hwnd w = CreateDialog(OrderEntry, mainWindow, OrderEntryDlgProc);
  // Puts the remembered slot back to the start, so the next search for a free order record covers
  // the table from its first slot.
  OrderTable().NextOrderSlot = 0;
  return w;
}

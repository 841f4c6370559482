/*
 * Drives a one-line order form: it fills the fields from the chosen scrip's master record and
 * market data, and turns keys and control notices into a submitted order. Messages enter at
 * FastOrderEntryDlgProc and control notices go on to Command, while subclassed controls catch
 * certain keys first. Through ApplySelection or TypeAhead a new scrip reaches FillFastOrderEntry,
 * which stores the index that later checks read. One shared FastOrderEntryState links these paths.
 * InitDialog must run first, because it stores the window handle and the procedures the subclasses
 * call on to.
 */
#include "workstation/orders/fastentry/fast_order_window.h"

#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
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
#include "workstation/derivatives/reference_price.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/book/scrip_master_record_at.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/ui/control_tooltip.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// Owner-drawn without CBS_HASSTRINGS, so the rows hold a number and no text. WM_DRAWITEM paints
// them, and the form does its own prefix search in TypeAhead.
constexpr uint32_t kScripCombo = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kReadOnly = ES_READONLY | ES_AUTOHSCROLL;

// Built on first use and replaced whole by ResetFastOrderEntry, so a reference from
// FastOrderEntry() must not be kept across a reset.
std::unique_ptr<FastOrderEntryState>& StatePointer() {
  static auto state = std::make_unique<FastOrderEntryState>();
  return state;
}

// The procedures the controls had before InitDialog subclassed them. Both scrip combos share
// g_comboProc, which works because they are of the same window class.
WndProc g_comboProc = nullptr, g_qtyProc = nullptr, g_rateProc = nullptr, g_buttonProc = nullptr;

// The order of the items is also the tab order. A combo's height includes its dropped list, hence
// 120 in a form 50 units high. BS_NOTIFY makes the side button report focus changes as well as
// clicks, so Command has to test for BN_CLICKED.
std::vector<DialogItem> Items() {
  return {
      dlg::EditText(kFastBestRatesLine, {2, 3, 182, 12}, kReadOnly),
      dlg::EditText(kFastNetPositionLine, {192, 3, 135, 12}, kReadOnly),
      dlg::Control("", kFastScripIdCombo, WC_COMBOBOX, kScripCombo, {1, 18, 98, 120}),
      dlg::Control("", kFastScripCodeCombo, WC_COMBOBOX, kScripCombo, {100, 18, 45, 120}),
      dlg::LText("Qty\nLot", -1, {145, 16, 11, 16}),
      dlg::EditText(kFastQuantityEdit, {156, 18, 40, 12}),
      dlg::LText("Rt", -1, {196, 20, 9, 8}),
      dlg::EditText(kFastRateEdit, {205, 18, 44, 12}),
      dlg::LText("RQ", -1, {249, 20, 11, 8}),
      dlg::EditText(kFastRevealedEdit, {260, 18, 40, 12}),
      dlg::ComboBox(kFastRetentionCombo, {302, 18, 26, 60}),
      dlg::EditText(kFastStatusLine, {2, 34, 255, 12}, kReadOnly),
      dlg::PushButton("Buy", kFastSideButton, {279, 33, 49, 14}, BS_NOTIFY),
      dlg::Hidden(dlg::PushButton("&Refresh", kFastRefreshButton, {190, 24, 28, 18})),
  };
}

bool IsBlankText(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Copies a fixed-size record field that may fill its whole array with no terminating zero; strnlen
// stops at the array's size.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Gathers a scrip's prices from two market data tables, each with its own bounds check, so an
// index beyond one table leaves just that table's values at their defaults. An unknown scrip gives
// a default quote.
FastOrderQuote QuoteOf(int32_t index) {
  FastOrderQuote q;
  const ScripMasterRecord* scrip = ScripMasterRecordAt(index);
  if (!scrip) return q;
  q.segment = scrip->Segment;
  q.spread = scrip->SpreadFlag == 1;
  auto touch = MarketDataTables().Touchline();
  if (static_cast<size_t>(index) < touch.size()) {
    const TouchlineRecord& t = touch[static_cast<size_t>(index)];
    q.buyQty = t.BestBuyQty;
    q.buyRate = t.BestBuyRate;
    q.sellQty = t.BestSellQty;
    q.sellRate = t.BestSellRate;
    q.close = t.Close;
    q.lastTraded = t.LastTradedPrice;
    q.referenceClose = t.ReferenceClose;
    q.feedFlagB = t.FeedFlagB;
  }
  auto detail = MarketDataTables().ScripDetail();
  if (static_cast<size_t>(index) < detail.size()) {
    q.firstBuyQty = detail[static_cast<size_t>(index)].Depth[0].BuyQty;
    q.firstSellQty = detail[static_cast<size_t>(index)].Depth[0].SellQty;
  }
  return q;
}

void Beeps() {
  for (int i = 0; i < 3; ++i) MessageBeep(MB_OK);
}
void FocusSelect(Hwnd w, int id) {
  const Hwnd item = GetDlgItem(w, id);
  SetFocus(item);
  // Selects the whole text, so the next key typed replaces it.
  SendMessage(item, EM_SETSEL, 0, -1);
}

// Gives the row's item data, the index into the scrip master, or -1 with nothing selected.
// InitDialog stores i in row i, so row and index are the same number; SelectBoth and ScripNotice
// rely on that and use one for the other.
int32_t Selected(Hwnd w, int combo) {
  const ComboBox box(GetDlgItem(w, combo));
  const int sel = box.CurSel();
  return sel < 0 ? -1 : static_cast<int32_t>(box.ItemData(sel));
}

// Keeps the two combos on the same scrip. Setting the selection from code sends no CBN_SELCHANGE,
// so this does not lead back into ScripNotice.
void SelectBoth(Hwnd w, int32_t index) {
  ComboBox(GetDlgItem(w, kFastScripIdCombo)).SetCurSel(index);
  ComboBox(GetDlgItem(w, kFastScripCodeCombo)).SetCurSel(index);
}

void FocusDefault(Hwnd w) {
  static constexpr int kFields[] = {kFastScripIdCombo, kFastScripCodeCombo, kFastQuantityEdit, kFastRateEdit};
  // FocusIndex() must give 0 to 3, as it is used here without a check.
  const int id = kFields[FastOrderEntry().settings.FocusIndex()];
  if (id == kFastQuantityEdit || id == kFastRateEdit) FocusSelect(w, id);
  else SetFocus(GetDlgItem(w, id));
}

// The button's caption is the source of the order's side. A caption other than "Buy" or "Sell"
// gives an empty side, and FillFastOrderEntry then offers no best rate.
std::string SideFromCaption(Hwnd w) {
  const std::string caption = GetDlgItemText(w, kFastSideButton);
  return caption == "Buy" ? "BUY" : caption == "Sell" ? "SELL" : "";
}

void SetTitle(Hwnd w) {
  FastOrderEntryState& s = FastOrderEntry();
  // Outside square-off the client comes from the settings again at each new caption; in square-off
  // the client already in the state stays.
  if (s.SquareOffMode == 0) {
    s.clientId = s.settings.clientId;
    s.clientType = s.settings.clientType;
  }
  const ScripMasterRecord* scrip = ScripMasterRecordAt(Selected(w, kFastScripCodeCombo));
  if (!scrip) return;
  int32_t referenceRate = 0, referencePrice = 0;
  if (scrip->Segment == 'X') {
    // The loop does not stop at a match, so the last non-zero rate for the underlying is the one
    // shown; with no match it stays 0.
    for (const ReferenceRateEntry& rate : ScripMaster().referenceRates)
      if (rate.AssetCode == scrip->UnderlyingCode && rate.Rate != 0) referenceRate = rate.Rate;
  } else if (scrip->Segment != 'E') {
    referencePrice = GetReferencePrice(scrip->UnderlyingCode);
  }
  const std::string text = FastOrderScripText(scrip->Segment, Field(scrip->Group, sizeof scrip->Group),
                                              Field(scrip->ExRightsDate, sizeof scrip->ExRightsDate),
                                              Field(scrip->RecordDate, sizeof scrip->RecordDate), referenceRate,
                                              referencePrice);
  auto limit = [&](bool buy) { return s.hooks.remainingLimit ? s.hooks.remainingLimit(scrip->Segment, buy) : 0.0; };
  SetWindowText(w, FastOrderCaption(scrip->Segment, limit(true), limit(false), s.clientId, s.clientType, text,
                                    scrip->InstrumentType));
}

void ShowNetPosition(Hwnd w, int32_t index) {
  const ScripMasterRecord* scrip = ScripMasterRecordAt(index);
  if (!scrip) return;
  const FastOrderHooks& hooks = FastOrderEntry().hooks;
  const TradedPosition position = hooks.netPosition ? hooks.netPosition(index) : TradedPosition{};
  const bool spread = scrip->SpreadColumn28 == 'S' || scrip->SpreadColumn28 == 'C';
  SetDlgItemText(w, kFastNetPositionLine,
                 FastOrderNetPositionLine(position, scrip->Segment, scrip->LotMultiplier, spread));
}

// Derives the revealed quantity from the total, or empties it when the total is faulty. It runs
// with `messages` off at each edit and on when the field loses the focus: with a lot of 50, typing
// 100 passes through 1 and 10, which are not multiples, so that fault must wait until the user
// leaves. Bad characters beep at once either way.
void UpdateRevealed(Hwnd w, bool messages) {
  FastOrderEntryState& s = FastOrderEntry();
  const ScripMasterRecord* scrip = ScripMasterRecordAt(s.FastOrderScripIndex);
  const int32_t lot = scrip ? scrip->MarketLot : 1;
  // Nine characters at most keep the number within 32 bits: 999999999 is below 2147483647.
  const std::string text = GetDlgItemText(w, kFastQuantityEdit).substr(0, 9);
  const QuantityFault fault = CheckQuantityText(text, lot);
  if (fault == QuantityFault::kNone) {
    SetDlgItemText(w, kFastRevealedEdit,
                   std::to_string(DefaultRevealedQty(lot, QuantityValue(text), s.settings.RevealedPercentValue())));
    if (!messages) SetFastStatusLine(w, "");
    return;
  }
  SetDlgItemText(w, kFastRevealedEdit, "");
  const bool badCharacters = fault == QuantityFault::kCharacters || fault == QuantityFault::kTooSmallOrLarge;
  if (badCharacters) MessageBeep(MB_OK);
  if (!messages) return;
  if (badCharacters) SetFastStatusLine(w, "Invalid Total Quantity");
  else if (fault == QuantityFault::kNotMultiple) SetFastStatusLine(w, "Total Quantity Not Multiple of Mkt Lot");
}

// Runs when the revealed field loses the focus. The beep, the replacement text and the message are
// independent results of CheckRevealedField; without a replacement the user's text stays as typed.
void CheckRevealed(Hwnd w) {
  FastOrderEntryState& s = FastOrderEntry();
  const ScripMasterRecord* scrip = ScripMasterRecordAt(s.FastOrderScripIndex);
  const RevealedCheck check =
      CheckRevealedField(GetDlgItemText(w, kFastQuantityEdit), GetDlgItemText(w, kFastRevealedEdit),
                         scrip ? scrip->MarketLot : 1, s.settings.RevealedPercentValue());
  if (check.beep) MessageBeep(MB_OK);
  if (check.newText) SetDlgItemText(w, kFastRevealedEdit, *check.newText);
  if (!check.message.empty()) SetFastStatusLine(w, check.message);
}

// The dialog, its statics and read-only lines take the side's colour.
LResult SideColour(Hwnd w, WParam wParam) {
  const FastOrderEntryState& s = FastOrderEntry();
  const std::string caption = GetDlgItemText(w, kFastSideButton);
  const bool buy = caption == "Buy";
  if (!buy && caption != "Sell") return 0;
  const HBrush brush = buy ? s.buyBrush : s.sellBrush;
  // A result of 0 leaves the control to the default colours. That covers a caption with no side
  // and a brush that does not exist.
  if (brush == 0) return 0;
  // The text background must match the brush, or the text would stand on boxes of another colour.
  // The brush stays owned by the state and is deleted in WM_DESTROY.
  if (wParam != 0) SetBkColor(reinterpret_cast<Hdc>(wParam), buy ? kFastBuyColour : kFastSellColour);
  return static_cast<LResult>(brush);
}

// The scrip help shows the form's scrip, whether it is up or not.
void ShowInScripHelp(int32_t index) {
  OrderEntryFieldHooks& hooks = OrderEntryFields().hooks;
  if (hooks.showScripInHelp) hooks.showScripInHelp(index);
  if (hooks.selectScripInHelp) hooks.selectScripInHelp(index);
}

// The combos must be set first, because FillFastOrderEntry takes the scrip from the code combo and
// not from `index`. Recording appliedSelection lets ScripNotice recognise later notices for the
// same row.
void ApplySelection(Hwnd w, int32_t index) {
  FastOrderEntryState& s = FastOrderEntry();
  SelectBoth(w, index);
  s.appliedSelection = index;
  ClearFastOrderFields();
  FillFastOrderEntry(w, 0);
  ShowInScripHelp(index);
}

// The scrip combos' notices come in this order: CBN_DROPDOWN when the list
// drops; a pick (mouse or Enter) sends [CBN_SELCHANGE] CBN_SELENDOK
// CBN_CLOSEUP; a cancelled list (Esc, a click outside, the focus gone)
// sends CBN_SELENDCANCEL CBN_CLOSEUP; arrows and letters send CBN_SELCHANGE,
// with the list down or not. The combo already reads as closed when the end
// notices arrive, so the form remembers the drop itself: a cancelled drop
// applies the row left current in that drop, and a close-up outside a
// cancelled drop changes nothing.
void ScripNotice(Hwnd w, int id, uint32_t code) {
  // Example: row 3 is applied and the user picks row 12. CBN_SELCHANGE applies 12; CBN_SELENDOK
  // then finds 12 already applied and stops, so the form is filled once. If CBN_SELCHANGE did not
  // come, CBN_SELENDOK applies the row itself.
  FastOrderEntryState& s = FastOrderEntry();
  const ComboBox box(GetDlgItem(w, id));
  s.forcedRefresh = false;
  switch (code) {
    case CBN_SELCHANGE:
      s.pendingSelection = std::max(box.CurSel(), 0);
      // Choosing the applied row again through CBN_SELCHANGE refills the form and so drops edits
      // made to it. The flag lasts for this one notice, since it is cleared on entry.
      if (s.pendingSelection == s.appliedSelection) s.forcedRefresh = true;
      break;
    case CBN_DROPDOWN:
      s.droppedCombo = id;
      s.savedDropSelection = -1;
      return;
    case CBN_SELENDCANCEL:
      if (s.droppedCombo == id) s.savedDropSelection = box.CurSel();
      return;
    // With row 12 current at the cancel, savedDropSelection is 12 and is applied here if it
    // differs from the applied row. After a pick it is still -1, and the close-up just resets the
    // drop.
    case CBN_CLOSEUP: {
      const bool cancelled = s.droppedCombo == id && s.savedDropSelection >= 0;
      if (cancelled) s.pendingSelection = s.savedDropSelection;
      s.savedDropSelection = -1;
      s.droppedCombo = 0;
      if (!cancelled) return;
      break;
    }
    case CBN_SELENDOK: s.pendingSelection = std::max(box.CurSel(), 0); break;
    default: return;
  }
  if (s.pendingSelection == s.appliedSelection && !s.forcedRefresh) return;
  if (!ScripMasterRecordAt(s.pendingSelection)) return;
  ApplySelection(w, s.pendingSelection);
}

// Starts an order from Enter or a click on the side button. It does nothing while an order is out
// (FastOrderBusy not 'F') or one is armed. An unset loggedIn hook counts as logged in.
void Trigger(Hwnd w) {
  FastOrderEntryState& s = FastOrderEntry();
  if (s.hooks.loggedIn && !s.hooks.loggedIn()) return;
  if (s.FastOrderBusy != 'F' || s.armed) return;
  if (s.settings.KeyMode() == 0) {
    // Held during the submit so that a second Enter, arriving while a question box runs its own
    // message loop, is ignored.
    s.armed = true;
    SubmitFastOrder(w);
    s.armed = false;
  } else {
    s.armed = true;
    // From here FastOrderSideButtonProc decides: Ctrl sends the order, losing the focus cancels
    // it. The prompt is written after the focus moves, because the field being left may write its
    // own status text in UpdateRevealed or CheckRevealed.
    SetFocus(GetDlgItem(w, kFastSideButton));
    SetFastStatusLine(w, "Please Press Control Key to confirm");
  }
}

// A toggle that serves both AM_SHOW_HIDE and WM_CLOSE. Closing thus hides the window instead of
// destroying it, and its fields and state survive until it is shown again.
void ShowOrHide(Hwnd w) {
  if (!IsWindowVisible(w)) {
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    SetFastStatusLine(w, "");
    FocusDefault(w);
  } else {
    ShowWindow(w, SW_HIDE);
    CheckToolbarButton(1404, false);
    CheckToolbarButton(1405, false);
  }
}

// Esc: the next visible window below takes the focus (none when there is
// none), then the form closes.
void Escape(Hwnd w) {
  // ShowOrHide is a toggle, so without this test Esc on a hidden form would show it.
  if (!IsWindowVisible(w)) return;
  Hwnd next = GetWindow(w, GW_HWNDNEXT);
  while (next != 0 && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
  SetFocus(next);
  ShowOrHide(w);
}

void SwitchToNormal(Hwnd w) {
  FastOrderEntryState& s = FastOrderEntry();
  // The order entry window's own switch does the menus, toolbar and windows.
  const Hwnd entry = s.hooks.orderEntryWindow ? s.hooks.orderEntryWindow() : Hwnd{0};
  // Read before the command is sent, since the entry window's switch may itself hide this form.
  // The entry window is brought up here only if the form was showing.
  const bool wasVisible = IsWindowVisible(w);
  if (entry != 0) SendMessage(entry, WM_SYSCOMMAND, kFastNormalEntryCommand, 0);
  ShowWindow(w, SW_HIDE);
  if (entry != 0 && wasVisible) {
    ShowWindow(entry, SW_SHOW);
    BringWindowToTop(entry);
  }
}

// Adds a character to the combo's typed prefix and jumps to a matching scrip. The timer starts
// with the first character and is not restarted by later ones, so a prefix has 2000 ms from its
// first key before WM_TIMER clears it. Without a match the current scrip stays.
void TypeAhead(Hwnd combo, char c) {
  FastOrderEntryState& s = FastOrderEntry();
  const Hwnd w = GetParent(combo);
  const bool isId = GetDlgCtrlID(combo) == kFastScripIdCombo;
  std::string& typed = isId ? s.typedId : s.typedCode;
  if (typed.size() >= (isId ? 11u : 7u)) return;
  if (typed.empty()) {
    SetTimer(w, isId ? kFastIdTypeAheadTimer : kFastCodeTypeAheadTimer, 2000, nullptr);
    s.searchPosition = 0;
  }
  typed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto& master = ScripMaster().scripMaster;
  int32_t found = -1;
  if (isId) {
    // The search goes on from the last match instead of row 0. A longer prefix cannot match
    // earlier than the shorter one did: if "T" stopped at row 40, "TA" starts there. The
    // comparison is case-sensitive, with the typed text in upper case.
    for (; static_cast<size_t>(s.searchPosition) < master.size(); ++s.searchPosition) {
      const auto& r = master[static_cast<size_t>(s.searchPosition)];
      if (std::strncmp(r.ScripId, typed.c_str(), typed.size()) == 0) {
        found = s.searchPosition;
        break;
      }
    }
  } else {
    std::string search = typed;
    if (s.settings.fiveLakhCheck) {
      long number = std::strtol(typed.c_str(), nullptr, 10);
      // Short numbers are taken as offsets from 500000: "325" becomes 500325 and "12" becomes
      // 500012, while 100000 and above stay as typed.
      if (number < 100000) number += 500000;
      search = std::to_string(number);
    }
    int32_t bestCode = 0;
    for (size_t i = 0; i < master.size(); ++i) {
      const std::string code = std::to_string(master[i].ScripCode);
      // Of the codes that start with the search text the lowest wins, whatever the table's order:
      // "50" prefers 5003 to 500325.
      if (code.compare(0, search.size(), search) == 0 && (found < 0 || master[i].ScripCode < bestCode)) {
        found = static_cast<int32_t>(i);
        bestCode = master[i].ScripCode;
      }
    }
  }
  if (found >= 0) {
    SelectBoth(w, found);
    s.appliedSelection = found;
    FillFastOrderEntry(w, 0);
    ShowInScripHelp(found);
  }
}

LResult FastOrderScripComboProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  // Printable characters are kept from the combo, whose own key search would otherwise move the
  // selection too. Control characters, such as Enter and Backspace, go on to it.
  if (m == WM_CHAR && wp >= 0x20 && wp < 0x7F) {
    TypeAhead(h, static_cast<char>(wp));
    return 0;
  }
  return CallWindowProc(g_comboProc, h, m, wp, lp);
}

// Up and Down step the quantity by lots and set the revealed quantity to match. Bad characters or
// a non-multiple stop the key with a fault; a blank field skips the check and is stepped from
// there. A missing or non-positive lot counts as 1.
LResult FastOrderQtyEditProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN)) {
    const Hwnd w = GetParent(h);
    const ScripMasterRecord* scrip = ScripMasterRecordAt(FastOrderEntry().FastOrderScripIndex);
    const int32_t lot = scrip && scrip->MarketLot > 0 ? scrip->MarketLot : 1;
    const std::string text = GetWindowText(h).substr(0, 9);
    const QuantityFault fault = IsBlankText(text) ? QuantityFault::kNone : CheckQuantityText(text, lot);
    if (fault == QuantityFault::kCharacters) {
      ShowFastOrderFault(w, "Invalid Total Quantity", kFastQuantityEdit);
      return 0;
    }
    if (fault == QuantityFault::kNotMultiple) {
      ShowFastOrderFault(w, "Total Quantity Not Multiple of Mkt Lot", kFastQuantityEdit, true);
      return 0;
    }
    const int32_t q = StepFastOrderQuantity(QuantityValue(text), lot, wp == VK_UP);
    SetWindowText(h, std::to_string(q));
    SetDlgItemText(w, kFastRevealedEdit,
                   std::to_string(DefaultRevealedQty(lot, q, FastOrderEntry().settings.RevealedPercentValue())));
  }
  return CallWindowProc(g_qtyProc, h, m, wp, lp);
}

LResult FastOrderRateEditProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  FastOrderEntryState& s = FastOrderEntry();
  const Hwnd w = GetParent(h);
  if (m == WM_CHAR) {
    // A slash stands for a market order: it writes "MARKET", sets the order kind and moves on to
    // the revealed quantity. The slash itself does not reach the field.
    if (wp == '/') {
      SetWindowText(h, "MARKET");
      s.orderKind = kFastOrderKindMarket;
      FocusSelect(w, kFastRevealedEdit);
      return 0;
    }
    if (wp == ' ' || wp == 22) return 0;
  }
  if (m == WM_RBUTTONDOWN) {
    SetFocus(h);
    return 0;
  }
  // With text in the field, Up and Down check it and step it by the scrip's tick size; a faulty
  // rate is reported and the key dropped. An empty field takes a best rate for the side instead,
  // if there is one.
  if (m == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN)) {
    const ScripMasterRecord* scrip = ScripMasterRecordAt(s.FastOrderScripIndex);
    if (scrip) {
      const std::string text = GetWindowText(h).substr(0, 19);
      if (!text.empty()) {
        const RateCheck check = CheckFastOrderRate(text, scrip->Segment, scrip->TickSize);
        if (!check.message.empty()) {
          ShowFastOrderFault(w, check.message, kFastRateEdit, check.asterisk);
          return 0;
        }
        SetWindowText(h, StepFastOrderRate(check.units, scrip->Segment, scrip->SpreadFlag == 1, scrip->TickSize,
                                           wp == VK_UP));
      } else if (s.side == "BUY" || s.side == "SELL") {
        if (auto rate = OppositeBestRate(QuoteOf(s.FastOrderScripIndex), s.side == "BUY"))
          SetWindowText(h, FastOrderPriceText(*rate, scrip->Segment));
      }
    }
  }
  return CallWindowProc(g_rateProc, h, m, wp, lp);
}

LResult FastOrderSideButtonProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  FastOrderEntryState& s = FastOrderEntry();
  const Hwnd w = GetParent(h);
  if (m == WM_KEYDOWN && wp == VK_CONTROL && s.settings.KeyMode() == 1 && s.armed && s.FastOrderBusy == 'F') {
    // Must be cleared before the submit: a question box takes the focus away, and with `armed`
    // still set the WM_KILLFOCUS branch below would pull it back and declare the order dead.
    s.armed = false;
    SubmitFastOrder(w);
    return 0;
  }
  if (m == WM_SETTEXT) {
    // The windows that open the form set the side here: the form follows it.
    const LResult result = CallWindowProc(g_buttonProc, h, m, wp, lp);
    if (Selected(w, kFastScripCodeCombo) >= 0) FillFastOrderEntry(w, 0);
    InvalidateRect(w, nullptr, true);
    return result;
  }
  if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN) SetFocus(h);
  if (m == WM_KILLFOCUS && s.armed && s.settings.KeyMode() == 1 && (!s.hooks.loggedIn || s.hooks.loggedIn())) {
    // Cleared before SetFocus, so that focus changes caused by that call do not enter this branch
    // again.
    s.armed = false;
    SetFocus(h);
    SetFastStatusLine(w, "Order is dead. Please Resend it");
  }
  return CallWindowProc(g_buttonProc, h, m, wp, lp);
}

void InitDialog(Hwnd w) {
  FastOrderEntryState& s = FastOrderEntry();
  // Stored first because functions called further down, such as ApplyFastOrderEntrySettings, find
  // the window through it.
  s.FastOrderEntryWindow = w;
  const auto& master = ScripMaster().scripMaster;
  for (int id : {kFastScripIdCombo, kFastScripCodeCombo}) {
    const ComboBox box(GetDlgItem(w, id));
    // Item data equals the row number, and both equal the scrip master index. The lists are filled
    // here once, so the master's order must not change while the window exists.
    for (size_t i = 0; i < master.size(); ++i) box.AddData(i);
    box.SetCurSel(0);
  }
  const ComboBox retention(GetDlgItem(w, kFastRetentionCombo));
  for (const char* item : {"EOS", "IOC", "EOD"}) retention.AddString(item);
  retention.SetCurSel(0);
  g_comboProc = SubclassWindow(GetDlgItem(w, kFastScripIdCombo), FastOrderScripComboProc);
  SubclassWindow(GetDlgItem(w, kFastScripCodeCombo), FastOrderScripComboProc);
  g_qtyProc = SubclassWindow(GetDlgItem(w, kFastQuantityEdit), FastOrderQtyEditProc);
  g_rateProc = SubclassWindow(GetDlgItem(w, kFastRateEdit), FastOrderRateEditProc);
  g_buttonProc = SubclassWindow(GetDlgItem(w, kFastSideButton), FastOrderSideButtonProc);
  // Entries in the system menu arrive as WM_SYSCOMMAND, which is where the dialog procedure
  // handles them.
  if (HMenu menu = GetSystemMenu(w, false)) {
    AppendMenu(menu, MF_SEPARATOR, 0, "");
    AppendMenu(menu, MF_STRING, kFastNormalEntryCommand, "&Normal Order Entry");
    AppendMenu(menu, MF_STRING | MF_CHECKED, kFastFastEntryCommand, "&Fast Order Entry");
  }
  s.buyBrush = CreateSolidBrush(kFastBuyColour);
  s.sellBrush = CreateSolidBrush(kFastSellColour);
  RestoreWindowPosition("FastOrderEntry", w);
  s.armed = false;
  // Fills the form for row 0, so the combos and the retention list must already have their rows.
  ApplyFastOrderEntrySettings();
  for (int id : {kFastScripIdCombo, kFastScripCodeCombo, kFastQuantityEdit, kFastRateEdit, kFastRevealedEdit,
                 kFastRetentionCombo})
    AddFastOrderTooltip(w, id);
  s.FastOrderBusy = 'F';
}

void Command(Hwnd w, int id, uint32_t code) {
  FastOrderEntryState& s = FastOrderEntry();
  switch (id) {
    // 1 and 2 are the standard OK and Cancel ids, which the dialog manager sends for Enter and
    // Esc.
    case 1: Trigger(w); return;
    case 2: Escape(w); return;
    case kFastSideButton:
      if (code == BN_CLICKED) Trigger(w);
      return;
    case kFastScripIdCombo:
    case kFastScripCodeCombo: ScripNotice(w, id, code); return;
    case kFastQuantityEdit:
      if (code == EN_UPDATE || code == EN_CHANGE) UpdateRevealed(w, false);
      else if (code == EN_KILLFOCUS) UpdateRevealed(w, true);
      return;
    case kFastRevealedEdit:
      if (code == EN_KILLFOCUS) CheckRevealed(w);
      return;
    case kFastRefreshButton:
      if (s.hooks.requestMarketPicture && Selected(w, kFastScripIdCombo) >= 0)
        s.hooks.requestMarketPicture(Selected(w, kFastScripIdCombo));
      return;
    case kFastStatusLine:
      if (code == EN_SETFOCUS) SetFastStatusLine(w, "");
      return;
    default: return;
  }
}

}  // namespace

void SetFastStatusLine(Hwnd w, std::string_view text) { SetDlgItemText(w, kFastStatusLine, text); }

void ShowFastOrderFault(Hwnd w, std::string_view text, int focus, bool asterisk) {
  if (asterisk) MessageBeep(MB_ICONASTERISK);
  else Beeps();
  SetFastStatusLine(w, text);
  if (focus) FocusSelect(w, focus);
}

// Has no WS_VISIBLE, so the window stays hidden until ShowOrHide shows it.
const DialogTemplate FASTORDERENTRY{"FASTORDERENTRY",
                                    "Fast Order Entry",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                                    DlgRect{0, 0, 330, 50},
                                    DialogFont{"System", 10},
                                    Items()};

FastOrderEntryState& FastOrderEntry() { return *StatePointer(); }
void ResetFastOrderEntry() { StatePointer() = std::make_unique<FastOrderEntryState>(); }

intptr_t FastOrderEntryDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  FastOrderEntryState& s = FastOrderEntry();
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case ipc::AM_SHOW_HIDE:
    case WM_CLOSE: ShowOrHide(w); return 1;
    case kFastOrderSelectScripMessage:
      // The index comes in lParam; -1 or an index with no scrip record leaves the form as it is.
      if (lParam != -1 && ScripMasterRecordAt(static_cast<int32_t>(lParam))) ApplySelection(w, static_cast<int32_t>(lParam));
      return 1;
    case WM_COMMAND: Command(w, LOWORD(wParam), HIWORD(wParam)); return 1;
    case WM_SYSCOMMAND:
      if (wParam == kFastNormalEntryCommand) {
        SwitchToNormal(w);
        return 1;
      }
      // The form's own fast-entry command is consumed, as this is already that window. Other
      // system commands return 0 so that moving and closing keep their default handling.
      return wParam == kFastFastEntryCommand ? 1 : 0;
    case WM_TIMER:
      if (wParam == kFastIdTypeAheadTimer || wParam == kFastCodeTypeAheadTimer) {
        (wParam == kFastIdTypeAheadTimer ? s.typedId : s.typedCode).clear();
        // Windows timers repeat, so the timer is stopped by hand; the next first character starts
        // a new one.
        KillTimer(w, wParam);
        s.searchPosition = 0;
      }
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        if (item->CtlID == kFastScripIdCombo) DrawScripNameItem(*item);
        else if (item->CtlID == kFastScripCodeCombo) DrawScripCodeItem(*item);
      }
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return static_cast<intptr_t>(SideColour(w, wParam));
    case WM_DESTROY:
      SaveWindowPosition("FastOrderEntry", w);
      for (HBrush* brush : {&s.buyBrush, &s.sellBrush}) {
        if (*brush != 0) DeleteObject(*brush);
        *brush = 0;
      }
      // A zero handle turns later calls from outside, such as ShowFastOrderBestRates and
      // FastOrderStatus, into calls that leave the window alone.
      s.FastOrderEntryWindow = 0;
      return 0;
    default: return 0;
  }
}

Hwnd CreateFastOrderEntryWindow(Hwnd mainWindow) { return CreateDialog(FASTORDERENTRY, mainWindow, FastOrderEntryDlgProc); }

// Runs at start-up from InitDialog and also works with no window: the settings, the client and the
// entry window's mode are set either way, and just the form's own controls are skipped.
void ApplyFastOrderEntrySettings() {
  FastOrderEntryState& s = FastOrderEntry();
  if (s.hooks.liveSettings) s.settings = s.hooks.liveSettings();
  s.FastOrderRefCode = -1;
  s.clientId = s.settings.clientId;
  s.clientType = s.settings.clientType;
  // "Order Entry Type": the order entry window's own switch sets the mode,
  // the menus of both windows, the toolbar and which window is shown.
  const Hwnd entry = s.hooks.orderEntryWindow ? s.hooks.orderEntryWindow() : Hwnd{0};
  if (entry != 0) {
    const bool fast = s.settings.orderEntryType == "Fast";
    SendMessage(entry, WM_SYSCOMMAND, fast ? kFastFastEntryCommand : kFastNormalEntryCommand, 0);
  }
  if (s.FastOrderEntryWindow == 0) return;
  // Set here as well as in FillFastOrderEntry, which returns early when no scrip is selected.
  ComboBox(GetDlgItem(s.FastOrderEntryWindow, kFastRetentionCombo)).SetCurSel(s.settings.RetentionItem());
  FillFastOrderEntry(s.FastOrderEntryWindow, 0);
}

Hwnd AddFastOrderTooltip(Hwnd dialog, int control) {
  const char* text = control == kFastScripIdCombo      ? "Scrip ID"
                     : control == kFastScripCodeCombo  ? "Scrip Code"
                     : control == kFastQuantityEdit    ? "Qty"
                     : control == kFastRateEdit        ? "Rate"
                     : control == kFastRevealedEdit    ? "Rev.Qty"
                     : control == kFastRetentionCombo  ? "Retention Type"
                                                       : nullptr;
  if (text == nullptr) return 0;
  return AddControlTooltip(GetDlgItem(dialog, control), text, RGB(255, 255, 255), RGB(0, 0, 0));
}

void FastOrderReferenceChanged(int32_t scripCode, bool orderEntryVisible) {
  const FastOrderEntryState& s = FastOrderEntry();
  // The code compared is that of the underlying, so a derivative's caption follows price changes
  // of its underlying and not of the contract itself.
  if (s.FastOrderEntryWindow == 0 || scripCode != s.FastOrderRefCode || !IsWindowVisible(s.FastOrderEntryWindow) || orderEntryVisible) return;
  SetTitle(s.FastOrderEntryWindow);
}

void ClearFastOrderFields() {
  FastOrderEntryState& s = FastOrderEntry();
  if (s.FastOrderEntryWindow == 0) return;
  // The quantity is emptied first: its change notice runs UpdateRevealed, which may write the
  // revealed field, and that is then emptied in turn.
  for (int id : {kFastQuantityEdit, kFastRevealedEdit, kFastRateEdit}) SetDlgItemText(s.FastOrderEntryWindow, id, "");
  ComboBox(GetDlgItem(s.FastOrderEntryWindow, kFastRetentionCombo)).SetCurSel(s.settings.RetentionItem());
  s.orderKind = kFastOrderKindLimit;
}

// Fills the whole form for the scrip in the code combo; with no scrip it changes nothing. Mode 1
// or 2 turns square-off on and any other value turns it off, so a refill after a scrip or side
// change, which passes 0, returns the form to the client of the settings.
void FillFastOrderEntry(Hwnd w, int mode) {
  FastOrderEntryState& s = FastOrderEntry();
  const int32_t index = Selected(w, kFastScripCodeCombo);
  const ScripMasterRecord* scrip = ScripMasterRecordAt(index);
  if (!scrip) return;
  // Set before the quantity is written, because that write raises the edit's change notice and
  // UpdateRevealed looks up the lot through this index.
  s.FastOrderScripIndex = index;
  s.FastOrderRefCode = scrip->UnderlyingCode;
  const int32_t lot = scrip->MarketLot;
  if (lot >= 1) {
    // A lot of 50 with a multiplier of 3 offers 150.
    const int64_t quantity = static_cast<int64_t>(lot) * s.settings.quantityMultiplier;
    SetDlgItemText(w, kFastQuantityEdit, std::to_string(quantity));
    SetDlgItemText(w, kFastRevealedEdit,
                   std::to_string(DefaultRevealedQty(lot, static_cast<int32_t>(quantity),
                                                     s.settings.RevealedPercentValue())));
  } else {
    SetDlgItemText(w, kFastQuantityEdit, "");
    SetDlgItemText(w, kFastRevealedEdit, "");
  }
  ComboBox(GetDlgItem(w, kFastRetentionCombo)).SetCurSel(s.settings.RetentionItem());
  s.side = SideFromCaption(w);
  const FastOrderQuote q = QuoteOf(index);
  std::string rate;
  // After the close the offered rate is the closing price. Before it, a buy takes the best sell
  // rate and a sell the best buy rate: with 10145 bid and 10150 asked, a buy starts from 10150. A
  // spread's price can be zero or negative, so there the first depth quantity, not the price,
  // tells whether a rate exists. Without one the field is emptied.
  if (s.hooks.postClosing && s.hooks.postClosing()) {
    if (q.spread || q.close > 0) rate = FastOrderPriceText(q.close, q.segment);
  } else if (s.side == "BUY" || s.side == "SELL") {
    const bool buy = s.side == "BUY";
    const int32_t r = buy ? q.sellRate : q.buyRate;
    const int64_t first = buy ? q.firstSellQty : q.firstBuyQty;
    if (q.spread ? first > 0 : r > 0) rate = FastOrderPriceText(r, q.segment);
  }
  SetDlgItemText(w, kFastRateEdit, rate);
  s.orderKind = kFastOrderKindLimit;
  // Must precede SetTitle, which uses it to decide whose client the caption shows.
  s.SquareOffMode = (mode == 1 || mode == 2) ? 1 : 0;
  SetTitle(w);
  ShowNetPosition(w, index);
  ShowFastOrderBestRates(index);
}

int ShowFastOrderNetPosition(int32_t scripIndex) {
  if (const Hwnd w = FastOrderEntry().FastOrderEntryWindow; w != 0) ShowNetPosition(w, scripIndex);
  return 1;
}

void SetFastOrderEntryTitle(Hwnd w) {
  if (w != 0) SetTitle(w);
}

int ShowFastOrderBestRates(int32_t scripIndex) {
  FastOrderEntryState& s = FastOrderEntry();
  if (s.FastOrderEntryWindow != 0 && ScripMasterRecordAt(scripIndex))
    SetDlgItemText(s.FastOrderEntryWindow, kFastBestRatesLine, FastOrderBestRatesLine(s.settings.touchLineFormat, QuoteOf(scripIndex)));
  s.FastOrderRatesDirty = '0';
  return 1;
}

// Updates just mark the rates in MarkFastOrderScripChanged and the drawing happens here, so many
// updates between two calls cost one redraw. A hidden form keeps its mark and is redrawn at the
// first call after it is shown.
void RefreshFastOrderRatesIfDirty() {
  FastOrderEntryState& s = FastOrderEntry();
  if (s.FastOrderEntryWindow != 0 && IsWindowVisible(s.FastOrderEntryWindow) && s.FastOrderRatesDirty == '1')
    ShowFastOrderBestRates(s.FastOrderScripIndex);
}

void FastOrderStatus(std::string_view text) {
  if (const Hwnd w = FastOrderEntry().FastOrderEntryWindow; w != 0) SetFastStatusLine(w, text);
}

void ReleaseFastOrder() {
  // The reply handling keeps or frees the record (it calls this before it
  // moves an accepted order on): here only the form is given back.
  FastOrderEntryState& s = FastOrderEntry();
  s.orderInFlight = -1;
  // Trigger refuses to start an order until this is 'F' again.
  s.FastOrderBusy = 'F';
  if (s.FastOrderEntryWindow != 0) FocusDefault(s.FastOrderEntryWindow);
}

void FocusFastOrderEntry() {
  if (const Hwnd w = FastOrderEntry().FastOrderEntryWindow; w != 0) FocusDefault(w);
}

void MarkFastOrderScripChanged(int32_t scripIndex) {
  FastOrderEntryState& s = FastOrderEntry();
  // The form's index is -1 until it is first filled, so the test for >= 0 keeps an update for -1
  // from matching it.
  if (scripIndex >= 0 && scripIndex == s.FastOrderScripIndex) s.FastOrderRatesDirty = '1';
}

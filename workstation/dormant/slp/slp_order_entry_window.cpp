/*
 * Runs the borrowing and lending order window, from picking a scrip to the reply to its order.
 * SlpOrderEntryDlgProc lets the shared ScripEntryMessage answer first and then hands creation,
 * commands and colours to the helpers here. Picks by list or keyboard end in Choose, which
 * refreshes the display; the order buttons end in Send, which reads and checks the fields, makes
 * an order record and sends the request. One SlpOrderEntryState is shared by all of this, and its
 * orderInFlight ties Send to SlpOrderReply, which enables the buttons again.
 */
#include "workstation/dormant/slp/slp_order_entry_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_sender.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/dormant/shared/scrip_list_rows.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "SLPORDERENTRY";
constexpr ColorRef kBorrowColour = RGB(209, 233, 250);
constexpr ColorRef kLendColour = RGB(255, 217, 217);
constexpr uint32_t kListStyle = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
constexpr int kPostClosing = 5;

// Held by pointer so that a reset can swap the whole state at once. A reference obtained from S()
// before a reset must not be used after it.
std::unique_ptr<SlpOrderEntryState>& StatePointer() {
  static auto state = std::make_unique<SlpOrderEntryState>();
  return state;
}
SlpOrderEntryState& S() { return *StatePointer(); }
Hwnd W() { return S().window; }

const ScripMasterRecord* Scrip(int32_t index) { return dormant::ScripOf(index); }
const TouchlineRecord* Touchline(int32_t index) { return dormant::TouchlineOf(index); }

std::string Text(int id, size_t max = 64) { return ControlText(W(), id, max); }
void Set(int id, std::string_view text) { SetControlText(W(), id, text); }
bool Checked(int id) { return IsDlgButtonChecked(W(), id) != 0; }
ComboBox Combo(int id) { return ComboBox(GetDlgItem(W(), id)); }
void Beeps(int n) {
  for (int i = 0; i < n; ++i) MessageBeep(MB_OK);
}
// Without a session hook the session counts as 0.
int Session() { return S().hooks.marketSession.Available() ? S().hooks.marketSession() : 0; }

// Returns 'B', 'S', or 0 while neither button is checked; callers have to cope with 0, as a fresh
// or cleared form has no side.
char Side() {
  if (Checked(kSlpBorrow)) return 'B';
  if (Checked(kSlpLend)) return 'S';
  return 0;
}

int32_t Selected(int list) { return dormant::SelectedScrip(W(), list); }
int RowOf(int list, int32_t index) { return dormant::ScripListRow(W(), list, index); }

// Makes a scrip the current one in both lists. The row is looked up in the name list only, which
// is enough because the lists were filled in step. A scrip that is not listed changes nothing.
void Choose(int32_t index) {
  const int row = RowOf(kSlpNameList, index);
  if (row < 0) return;
  Combo(kSlpNameList).SetCurSel(row);
  Combo(kSlpCodeList).SetCurSel(row);
  // Set before ShowSlpScrip, because SideRate takes the scrip from here and not from an argument.
  S().currentScrip = index;
  ShowSlpScrip(index);
}

void ShowProtection() {
  char text[32];
  // %g drops needless zeros: 1 shows as "1" and 2.5 as "2.5".
  std::snprintf(text, sizeof text, "%g", S().marketProtection);
  Set(kSlpProtectionEdit, text);
}

void SideRate() {
  const int32_t index = S().currentScrip;
  const TouchlineRecord* t = Touchline(index);
  bool unchanged = false;
  const std::string rate =
      t ? SlpShownRate(Session(), Side(), t->Close, t->BestBuyRate, t->BestSellRate, &unchanged) : std::string();
  // When SlpShownRate reports the rate as unchanged, the field keeps its text. A scrip without a
  // touchline empties it.
  if (!unchanged) Set(kSlpRateField, rate);
}

// ---- Type-ahead ----

void ScripKey(Hwnd, char key, bool codeList) {
  dormant::ScripTypeAhead& t = S().typeAhead;
  if (codeList) {
    // With the box checked, the typed "12" is looked up as 300012.
    const int32_t index = dormant::TypeCodeKey(W(), t, key, Checked(kSlpThreeLakhBox), 300000);
    if (index >= 0) Choose(index);
    return;
  }
  // Without resume every key searches again from the top row, using all the text gathered so far.
  const int row = dormant::TypeIdKey(W(), t, key, 39, false);
  if (row < 0) return;
  Choose(int32_t(Combo(kSlpNameList).ItemData(row)));
  SetFocus(GetDlgItem(W(), kSlpNameList));
}

// The procedure receives only the list's handle, so the type-ahead comes from the one shared
// state.
LResult SlpScripComboSubclassProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  return dormant::ScripListMessage(S().typeAhead, list, message, wParam, lParam, ScripKey);
}

// ---- Creation ----

void InitDialog(Hwnd w) {
  SlpOrderEntryState& s = S();
  // Stored first, since Combo, Set and Checked all reach the controls through W().
  s.window = w;
  dormant::SubclassScripLists(w, s.typeAhead, kSlpNameList, kSlpCodeList, SlpScripComboSubclassProc);
  dormant::FillScripLists(w, s.typeAhead, IsSlpScrip);
  const ComboBox names = Combo(kSlpNameList);
  // With no lending scrip to list, setup ends here: the option lists stay empty and the brushes
  // stay unmade.
  if (names.Count() == 0) return;
  s.currentScrip = int32_t(names.ItemData(0));
  s.marketProtection = 1;
  ShowSlpScrip(s.currentScrip);
  // The rows live in arrays of their own: a list inside a pair would be gone
  // before the loop reads it.
  static const std::vector<const char*> kRetentionRows = {"EOTODY", "EOSESS"};
  // The row order carries meaning: Send passes row numbers, and ShowSlpOrder maps a stored client
  // type back to these rows. The same holds for the retention rows, where row 1 is the end of
  // session.
  static const std::vector<const char*> kClientTypeRows = {"CLIENT", "FI", "OWN"};
  for (const auto& [id, rows] : {std::pair<int, const std::vector<const char*>*>{kSlpRetention, &kRetentionRows},
                                 {kSlpClientType, &kClientTypeRows}}) {
    const ComboBox c = Combo(id);
    for (const char* r : *rows) c.AddString(r);
    c.SetCurSel(0);
  }
  TrimSystemMenu(w);
  s.borrowBrush = CreateSolidBrush(kBorrowColour);
  s.lendBrush = CreateSolidBrush(kLendColour);
  RestoreWindowPosition("SLPOrderEntry", w);
}

// Toggles on the window's present visibility and keeps the toolbar button in step. Closing the
// window comes here too, so the dialog and its state survive.
void ShowOrHide() {
  const Hwnd w = W();
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    CheckToolbarButton(kSlpOpenerCommand, false);
  } else {
    ShowWindow(w, SW_SHOW);
    CheckToolbarButton(kSlpOpenerCommand, true);
    BringWindowToTop(w);
    if (Combo(kSlpCodeList).CurSel() >= 0) {
      Set(kSlpStatus, "");
      SetFocus(GetDlgItem(w, kSlpNameList));
    }
  }
  EnableToolbarButton(kSlpOpenerCommand, true);
  // Runs on hiding as well as on showing, so an unretained client type is back at CLIENT either
  // way.
  if (!Checked(kSlpKeepClientType)) Combo(kSlpClientType).SetCurSel(0);
}

// ---- Sending ----

bool Refuse(const SlpCheck& c) {
  // Shows the refusal and returns false, so that Validate can hand the result straight on.
  if (c.infoSound) MessageBeep(MB_ICONASTERISK);
  Beeps(c.beeps);
  Set(kSlpStatus, c.text);
  if (c.focus) SetFocus(GetDlgItem(W(), c.focus));
  return false;
}

bool Validate(int kind) {
  const ScripMasterRecord* r = Scrip(S().currentScrip);
  // A missing record is reported by the first argument; the lot of 1 only fills the place of a lot
  // that cannot be read.
  const SlpCheck c = ValidateSlpOrder(r != nullptr, r ? r->MarketLot : 1, kind, S().fields);
  return c.text.empty() || Refuse(c);
}

// Sends one order of the given kind. The order of steps matters: fields are read, the kind then
// replaces rate and side where it needs to, and only the final values are checked and turned into
// a record. Each early return before the record is made leaves nothing to undo.
void Send(int kind) {
  SlpOrderEntryState& s = S();
  const int32_t index = Selected(kSlpNameList);
  if (index < 0) return;
  // The name list's selection decides which scrip is ordered, and currentScrip is brought in line
  // because Validate reads it.
  s.currentScrip = index;
  if (!ReadSlpOrderFields()) return;
  const TouchlineRecord* t = Touchline(index);
  SlpOrderFields& f = s.fields;
  f.orderRateText = f.rateText;
  if (kind == kSlpMarketOrder) {
    // Without a touchline the rate becomes empty text and is left to Validate to judge.
    f.orderRateText =
        t ? SetSlpMarketRate(Session(), t->Close, t->BestBuyRate, t->BestSellRate, Side(), s.marketProtection) : "";
  } else if (kind == kSlpHitLendOrder) {
    // Hitting sells to the best buyer, so a checked Borrow contradicts it. With neither side
    // checked the order goes on, and the side is filled in below.
    if (Side() == 'B') {
      Beeps(1);
      Set(kSlpStatus, "Borrow has been selected");
      return;
    }
    f.orderRateText = t ? SlpRateText(t->BestBuyRate) : "";
    f.sideText = "SELL";
  } else if (kind == kSlpTakeBorrowOrder) {
    // The mirror case: taking buys from the best seller, so only a checked Lend stops it.
    if (Side() == 'S') {
      Beeps(1);
      Set(kSlpStatus, "Lend has been selected");
      return;
    }
    f.orderRateText = t ? SlpRateText(t->BestSellRate) : "";
    f.sideText = "BUY";
  }
  if (!Validate(kind)) return;

  // This window's own values make the order, not the order entry window's.
  const NewOrderResult created = dormant::NewWindowOrder(index, kind,
                                                         {f.sideText, f.orderRateText, f.quantityText, f.quantityText,
                                                          f.clientId, f.minFillText, f.retentionRow, f.clientTypeRow});
  // A negative index means that no record was made, so there is only the refusal text to show and
  // nothing to free.
  if (created.index < 0) {
    Beeps(1);
    Set(kSlpStatus, created.refusal);
    return;
  }
  Set(kSlpStatus, " Please Wait...");
  // Locked before the request goes out and until its reply, because orderInFlight has room for one
  // order only.
  EnableSlpOrderButtons(false);
  s.hooks.enableBatchLoadControls(false);
  // Take and hit go as limit orders at the best rate.
  const int conversion = kind == kSlpMarketOrder ? kConvertShortAdd16 : kConvertShortAdd;
  // When the request cannot be sent, no reply will come to release anything, so the record and
  // both sets of controls are given back here.
  if (SendShortOrderRequest(conversion, index, created.index, W()) < 0) {
    FreeOrderRecord(created.index);
    EnableSlpOrderButtons(true);
    s.hooks.enableBatchLoadControls(true);
    return;
  }
  s.orderInFlight = created.index;
}

void RetainToggled(int id) {
  // Only clearing a Retain box acts: the value it protected goes back to its default. Checking one
  // just leaves the present value in place.
  if (Checked(id)) return;
  if (id == kSlpKeepProtection) {
    S().marketProtection = 1;
    ShowProtection();
  } else if (id == kSlpKeepClient) {
    Set(kSlpClientEdit, "");
  } else if (id == kSlpKeepClientType) {
    Combo(kSlpClientType).SetCurSel(0);
  }
}

void Command(WParam wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case kSlpNameList:
    case kSlpCodeList:
      // A single pick can bring both notifications, so Choose may run twice with the same index.
      // It does not set off another round, as setting the selection from code sends no
      // notification.
      if (code == CBN_SELCHANGE || code == CBN_SELENDOK) {
        const int32_t index = Selected(id);
        if (index >= 0) Choose(index);
      } else if (code == CBN_KILLFOCUS && id == kSlpCodeList) {
        if (Selected(kSlpCodeList) < 0) {
          Beeps(3);
          Set(kSlpStatus, "Invalid Scrip Code");
        } else {
          Choose(Selected(kSlpCodeList));
        }
      }
      return;
    case kSlpQtyEdit:
      if (code == EN_CHANGE) {
        // Checked on every change, so "12a" is reported as it is typed. The text itself is left
        // alone, and the total is not recalculated until the character is gone.
        if (FindIllegalChar(Text(kSlpQtyEdit), "0123456789 ") != std::string_view::npos) {
          Beeps(1);
          Set(kSlpStatus, "Invalid Total Qty");
        } else {
          ShowSlpOrderValue(S().currentScrip);
        }
      } else if (code == EN_KILLFOCUS) {
        Set(kSlpStatus, "");
      }
      return;
    case kSlpRateField:
      if (code == EN_CHANGE) {
        if (FindIllegalChar(Text(kSlpRateField), "0123456789. ") != std::string_view::npos) {
          Beeps(1);
          Set(kSlpStatus, "Invalid Rate ");
          SetFocus(GetDlgItem(W(), kSlpRateField));
        } else {
          ShowSlpOrderValue(S().currentScrip);
        }
      }
      return;
    case kSlpBorrow:
    case kSlpLend:
      SideRate();
      Set(kSlpStatus, "");
      // Colours are asked for only while painting, so the window has to be repainted to take on
      // the new side's background.
      InvalidateRect(W(), nullptr, true);
      return;
    case kSlpKeepProtection:
    case kSlpKeepClient:
    case kSlpKeepClientType: RetainToggled(id); return;
    case kSlpRetention:
      if (code == CBN_SELCHANGE) Set(kSlpStatus, "");
      return;
    case kSlpStatus:
      if (code == EN_SETFOCUS) Set(kSlpStatus, "");
      return;
    case kSlpRefresh:
      if (S().currentScrip >= 0) S().hooks.requestMarketPicture(S().currentScrip);
      return;
    case kSlpLimitButton: Send(kSlpLimitOrder); return;
    case kSlpMarketButton: Send(kSlpMarketOrder); return;
    case kSlpHitLendButton: Send(kSlpHitLendOrder); return;
    case kSlpTakeBorrowButton: Send(kSlpTakeBorrowOrder); return;
    // Esc takes the same path as the toolbar's show and hide message, so it hides the window and
    // does not destroy it.
    case IDCANCEL: SendMessage(W(), ipc::AM_SHOW_HIDE, 0, 0); return;
    default: return;
  }
}

LResult Colour(uint32_t message, WParam wParam, LParam lParam) {
  // These controls keep the system's colours, so they stand out as places to type or choose; the
  // read-only fields and labels take the side's colour.
  static const int kEntryFields[] = {kSlpNameList, kSlpCodeList, kSlpQtyEdit, kSlpRateField,
                                     kSlpRetention, kSlpProtectionEdit, kSlpClientEdit, kSlpClientType};
  const char side = Side();
  // With no side chosen the brush is 0, and SideColour then ignores the colour given with it.
  return dormant::SideColour(message, wParam, lParam, kEntryFields, side == 'B' ? kBorrowColour : kLendColour,
                             side == 'B' ? S().borrowBrush : side == 'S' ? S().lendBrush : 0);
}

DlgRect Box(int x, int y, int w, int h) { return DlgRect{x, y, w, h}; }

}  // namespace

// The order of the items is also the tab order. WS_GROUP on Borrow starts the radio group that
// Lend, right after it, belongs to. The style lacks WS_VISIBLE, so the window stays hidden after
// creation until ShowOrHide shows it.
const DialogTemplate SLPORDERENTRY{
    "SLPORDERENTRY",
    "Z A G SHAREHOLDING LTD---SLP ORDER ENTRY",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 400, 190},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::Control("", kSlpNameList, WC_COMBOBOX, kListStyle, Box(4, 6, 130, 120)),
        dlg::Control("", kSlpCodeList, WC_COMBOBOX, kListStyle, Box(138, 6, 60, 120)),
        dlg::CheckBox("3L", kSlpThreeLakhBox, Box(202, 6, 24, 12)),
        dlg::EditText(kSlpNameEdit, Box(230, 6, 164, 12), ES_READONLY | WS_BORDER),
        dlg::GroupBox("Order Type", -1, Box(4, 22, 90, 26)),
        dlg::RadioButton("&Borrow", kSlpBorrow, Box(8, 32, 40, 10), WS_GROUP),
        dlg::RadioButton("L&end", kSlpLend, Box(50, 32, 40, 10)),
        dlg::LText("Qty", -1, Box(100, 24, 30, 9)),
        dlg::EditText(kSlpQtyEdit, Box(100, 34, 50, 12), WS_BORDER | WS_TABSTOP),
        dlg::LText("Rate", -1, Box(154, 24, 30, 9)),
        dlg::EditText(kSlpRateField, Box(154, 34, 50, 12), WS_BORDER | WS_TABSTOP),
        dlg::LText("Std Rate", -1, Box(208, 24, 40, 9)),
        dlg::EditText(kSlpStdRate, Box(208, 34, 50, 12), ES_READONLY | WS_BORDER),
        dlg::LText("Total Value", -1, Box(262, 24, 50, 9)),
        dlg::EditText(kSlpValueEdit, Box(262, 34, 70, 12), ES_READONLY | WS_BORDER),
        dlg::LText("Retain Till", -1, Box(4, 52, 40, 9)),
        dlg::ComboBox(kSlpRetention, Box(4, 62, 50, 60), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::CheckBox("Retain", kSlpKeepProtection, Box(60, 52, 34, 10)),
        dlg::LText("MProt", -1, Box(60, 64, 24, 9)),
        dlg::EditText(kSlpProtectionEdit, Box(86, 62, 30, 12), WS_BORDER | WS_TABSTOP),
        dlg::LText("%", -1, Box(118, 64, 8, 9)),
        dlg::CheckBox("Retain", kSlpKeepClient, Box(130, 52, 34, 10)),
        dlg::LText("Client", -1, Box(130, 64, 24, 9)),
        dlg::EditText(kSlpClientEdit, Box(156, 62, 60, 12), ES_UPPERCASE | WS_BORDER | WS_TABSTOP),
        dlg::CheckBox("Retain", kSlpKeepClientType, Box(222, 52, 34, 10)),
        dlg::LText("Institution Id", -1, Box(222, 64, 50, 9)),
        dlg::ComboBox(kSlpClientType, Box(274, 62, 56, 60), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::LText("B", -1, Box(4, 82, 8, 9)),
        dlg::LText("Position", -1, Box(14, 82, 30, 9)),
        dlg::EditText(kSlpBorrowedQty, Box(46, 80, 50, 12), ES_READONLY | WS_BORDER),
        dlg::LText("Avg Rate", -1, Box(100, 82, 34, 9)),
        dlg::EditText(kSlpBorrowedRate, Box(136, 80, 50, 12), ES_READONLY | WS_BORDER),
        dlg::LText("L", -1, Box(4, 96, 8, 9)),
        dlg::EditText(kSlpLentQty, Box(46, 94, 50, 12), ES_READONLY | WS_BORDER),
        dlg::EditText(kSlpLentRate, Box(136, 94, 50, 12), ES_READONLY | WS_BORDER),
        dlg::LText("NetPosition", -1, Box(4, 110, 40, 9)),
        dlg::EditText(kSlpNetQty, Box(46, 108, 50, 12), ES_READONLY | WS_BORDER),
        dlg::LText("@", -1, Box(100, 110, 10, 9)),
        dlg::EditText(kSlpNetRate, Box(136, 108, 50, 12), ES_READONLY | WS_BORDER),
        dlg::LText("TouchLine:", -1, Box(192, 82, 40, 9)),
        dlg::EditText(kSlpTouchline, Box(234, 80, 160, 12), ES_READONLY | WS_BORDER),
        dlg::LText("MktLot:", -1, Box(192, 96, 40, 9)),
        dlg::EditText(kSlpMarketLot, Box(234, 94, 50, 12), ES_READONLY | WS_BORDER),
        dlg::LText("Yield % ", -1, Box(288, 96, 30, 9)),
        dlg::EditText(kSlpYield, Box(320, 94, 50, 12), ES_READONLY | WS_BORDER),
        dlg::PushButton("&Refresh", kSlpRefresh, Box(4, 128, 60, 14)),
        dlg::DefPushButton("&Limit", kSlpLimitButton, Box(68, 128, 60, 14)),
        dlg::PushButton("&Market", kSlpMarketButton, Box(132, 128, 60, 14)),
        dlg::PushButton("&Hit/Lend", kSlpHitLendButton, Box(196, 128, 60, 14)),
        dlg::PushButton("&Take/Borrow", kSlpTakeBorrowButton, Box(260, 128, 60, 14)),
        dlg::LText("Reply", -1, Box(4, 150, 24, 9)),
        dlg::EditText(kSlpStatus, Box(30, 148, 364, 12), ES_READONLY | WS_BORDER),
    }};

SlpOrderEntryState& SlpOrderEntry() { return S(); }
// Replaces hooks, typed text, fields and window handle together. It does not destroy a window that
// still exists, so that has to be done before.
void ResetSlpOrderEntry() { StatePointer() = std::make_unique<SlpOrderEntryState>(); }

// WM_INITDIALOG is handled inside this call, so the state already holds the window when the handle
// is returned.
Hwnd CreateSlpOrderEntry(Hwnd mainWindow) { return CreateDialog(SLPORDERENTRY, mainWindow, SlpOrderEntryDlgProc); }

// Uses the same test as the filling of the lists, so true means that the window would have at
// least one scrip to offer.
bool AnySlpScrip() {
  const ScripMasterState& m = OrderEntryFields().Master();
  return std::any_of(m.scripMaster.begin(), m.scripMaster.end(), [](const ScripMasterRecord& r) { return IsSlpScrip(r); });
}

// Copies the controls into the shared fields for Send; returns 1, or 0 when the client id is
// refused. In that case the rate and quantity are already new, while the client, protection, row
// and side values are still those of the previous read.
int ReadSlpOrderFields() {
  SlpOrderEntryState& s = S();
  SlpOrderFields& f = s.fields;
  f.rateText = Text(kSlpRateField, 9);
  f.quantityText = Text(kSlpQtyEdit, 9);
  f.minFillText = "0";
  std::string id;
  if (!ReadClientId(W(), kSlpClientEdit, kSlpStatus, id)) {
    SetFocus(GetDlgItem(W(), kSlpClientEdit));
    return 0;
  }
  f.clientId = id;
  f.marketProtectionText = TrimBlanks(Text(kSlpProtectionEdit, 9));
  // Text that does not start with a number, blank text included, gives 0.
  s.marketProtection = std::strtod(f.marketProtectionText.c_str(), nullptr);
  // CurSel is -1 when nothing is selected, and that counts as the first row.
  f.clientTypeRow = std::max(0, Combo(kSlpClientType).CurSel());
  f.retentionRow = std::max(0, Combo(kSlpRetention).CurSel());
  f.sideText = Side() == 'B' ? "BUY" : Side() == 'S' ? "SELL" : "";
  return 1;
}

void EnableSlpOrderButtons(bool enable) {
  for (int id : {kSlpLimitButton, kSlpMarketButton, kSlpHitLendButton, kSlpTakeBorrowButton})
    EnableControl(W(), id, enable);
}

// Refreshes everything shown for a scrip and ignores one that is not a lending scrip. The market
// protection goes back to 1 with each scrip unless its Retain box is checked.
void ShowSlpScrip(int32_t index) {
  const ScripMasterRecord* r = Scrip(index);
  if (!W() || !r || !IsSlpScrip(*r)) return;
  Set(kSlpMarketLot, std::to_string(r->MarketLot));
  Set(kSlpNameEdit, TrimBlanks(std::string_view(r->ScripName, strnlen(r->ScripName, sizeof r->ScripName))));
  if (!Checked(kSlpKeepProtection)) {
    S().marketProtection = 1;
    ShowProtection();
  }
  Set(kSlpStatus, "");
  // Comes before the order value, which is worked out from the text in the rate field.
  SideRate();
  ShowSlpOrderValue(index);
  ShowSlpNetPosition(index);
  ShowSlpBestRates(index);
}

void ShowSlpNetPosition(int32_t index) {
  const SlpPositionTexts t = SlpNetPositionTexts(SlpPositions().At(index));
  Set(kSlpBorrowedQty, t.borrowedQty);
  Set(kSlpBorrowedRate, t.borrowedRate);
  Set(kSlpLentQty, t.lentQty);
  Set(kSlpLentRate, t.lentRate);
  Set(kSlpNetQty, t.netQty);
  Set(kSlpNetRate, t.netRate);
}

void ShowSlpBestRates(int32_t index) {
  const TouchlineRecord* t = Touchline(index);
  Set(kSlpTouchline, t ? SlpBestRatesLine(t->BestBuyQty, t->BestBuyRate, t->BestSellQty, t->BestSellRate) : "");
}

// The index is not needed: the value follows from the quantity and rate texts alone.
void ShowSlpOrderValue(int32_t) { Set(kSlpValueEdit, SlpOrderValueText(Text(kSlpQtyEdit, 9), Text(kSlpRateField, 9))); }

void ClearSlpOrderFields() {
  for (int id : {kSlpQtyEdit, kSlpRateField, kSlpValueEdit}) Set(id, "");
  if (!Checked(kSlpKeepClient)) Set(kSlpClientEdit, "");
  // A retained client type returns to the row last read for an order, not to whatever the list
  // shows now.
  Combo(kSlpClientType).SetCurSel(Checked(kSlpKeepClientType) ? S().fields.clientTypeRow : 0);
  // Clearing both buttons makes Side() return 0, so a side must be chosen anew for the next limit
  // order.
  CheckDlgButton(W(), kSlpBorrow, 0);
  CheckDlgButton(W(), kSlpLend, 0);
}

void ShowSlpOrder(int32_t orderIndex) {
  const OrderRecord* o = OrderAt(orderIndex);
  if (!W() || !o) return;
  char text[32];
  // The remainder is padded to two digits: 1205 shows as "12.05" and 1250 as "12.50".
  std::snprintf(text, sizeof text, "%-ld.%02ld", long(o->Rate / 100), long(std::abs(o->Rate % 100)));
  Set(kSlpRateField, text);
  Set(kSlpQtyEdit, std::to_string(o->PendingQty));
  // The length is bounded because a client id may fill its array without a terminator.
  Set(kSlpClientEdit, std::string_view(o->ClientId, strnlen(o->ClientId, sizeof o->ClientId)));
  Combo(kSlpRetention).SetCurSel(o->Retention == kRetentionEndOfSession ? 1 : 0);
  // The tens hold the type: 30 gives 3, which is CLIENT in row 0, while 10 and 20 give rows 1 and
  // 2.
  const int type = o->ClientType / 10;
  Combo(kSlpClientType).SetCurSel(type == 3 ? 0 : type);
  CheckDlgButton(W(), kSlpBorrow, o->Side == 'B');
  CheckDlgButton(W(), kSlpLend, o->Side == 'S');
}

void SlpOrderReply(int32_t orderIndex, bool failed, std::string_view text) {
  SlpOrderEntryState& s = S();
  // Replies to orders sent from elsewhere are ignored, and so is one that arrives after the window
  // is gone.
  if (!W() || orderIndex != s.orderInFlight) return;
  // Cleared first, so a second reply to the same order no longer matches and cannot overwrite the
  // status.
  s.orderInFlight = -1;
  Set(kSlpStatus, failed ? std::string_view("Operation Failed") : text);
  EnableSlpOrderButtons(true);
  s.hooks.enableBatchLoadControls(true);
}

intptr_t SlpOrderEntryDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  SlpOrderEntryState& s = S();
  // Mouse activation, timers and the question for the current scrip are settled here, before the
  // switch below sees them.
  if (intptr_t answer = 0; dormant::ScripEntryMessage(w, s.typeAhead, s.currentScrip, message, wParam, lParam, answer))
    return answer;
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case WM_COMMAND: Command(wParam); return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) dormant::DrawScripListItem(*item, s.typeAhead);
      return 1;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORDLG:
    // For the colour messages a dialog procedure returns the brush itself as its answer; 0 leaves
    // the control to the default colours.
    case WM_CTLCOLORSTATIC: return static_cast<intptr_t>(Colour(message, wParam, lParam));
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE: ShowOrHide(); return 1;
    case 1152:
      // lParam is the address of a scrip id text, which means something only inside the process
      // that sent it, so messages from other processes are answered without reading it.
      if (lParam && CurrentMessageSender().FromThisProcess()) {
        const int32_t index = FindScripById(OrderEntryFields().Master(), reinterpret_cast<const char*>(lParam));
        if (index >= 0) Choose(index);
      }
      return 1;
    case 1153:
      KillTimer(w, wParam);
      Beeps(3);
      return 1;
    case WM_DESTROY:
      // The position is saved while the window still exists. Zeroing the handle then makes the
      // Show functions and SlpOrderReply return early, and the hook runs last, when the state is
      // already cleared.
      SaveWindowPosition(kPositionName, w);
      dormant::DeleteBrushes({&s.borrowBrush, &s.lendBrush});
      s.window = 0;
      s.hooks.destroyed();
      return 0;
    default: return 0;
  }
}

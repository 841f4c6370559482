/*
 * Runs the Basket Entry dialog, from loading the basket list to handing a checked entry to
 * PlaceBasket. Messages arrive at BasketEntryProc, which sends control events to Command and host
 * messages to the basket handlers. The state lives in one BasketEntryState shared by all the
 * helpers, while the checked entry goes into BasketBuild().entry. Quantity and value follow each
 * other: leaving one field recomputes the other, and exactQuantity keeps the units that two
 * decimals would lose. WireSeams has to run at WM_INITDIALOG, before a handler reports status or
 * touches the window through the seams.
 */
#include "workstation/orderkinds/basket/basket_entry_window.h"

#include <cctype>
#include <cstring>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "ipc/ums_queue.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_dialog_parts.h"
#include "workstation/orderkinds/basket/basket_entry_checks.h"
#include "workstation/orderkinds/basket/basket_notices.h"
#include "workstation/orderkinds/basket/basket_order_log.h"
#include "workstation/orderkinds/basket/basket_order_panel.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_profile_window.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orderkinds/basket/basket_type_ahead.h"
#include "workstation/orderkinds/basket/system_baskets.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// ResetBasketEntryWindow replaces the whole object, so a reference taken from BasketEntryWindow()
// must not be kept across a reset.
BasketEntryState* g_entry = new BasketEntryState;

constexpr uint32_t kDownloadMessage = 2005, kMasterNoticeMessage = 2006, kMasterEndMessage = 2007,
                   kMasterReplyMessage = 2008, kOrderNoticeMessage = 2011, kDeleteReplyMessage = 2012,
                   kDeleteNoticeMessage = 2157;
constexpr const char* kEntryPositionName = "BasketEntry";

void EntryStatus(Hwnd dialog, std::string_view text, int beeps = 0) {
  SetDlgItemText(dialog, kBasketStatus, text);
  BasketBeeps(beeps);
}

// The cut to `most` characters matters for the quantity and value fields, which get no
// EM_LIMITTEXT when the dialog is set up.
std::string Text(Hwnd dialog, int id, size_t most) {
  std::string text = GetDlgItemText(dialog, id);
  if (text.size() > most) text.resize(most);
  return text;
}

// Gives the basket's table index from the item data, not the position in the list. The two differ
// once a deleted basket is skipped: with index 1 deleted, position 1 holds index 2. With nothing
// selected it gives -1, and callers test what BasketAt returns for it.
int32_t SelectedBasket(Hwnd dialog) {
  const LResult sel = SendDlgItemMessage(dialog, kBasketIdList, CB_GETCURSEL, 0, 0);
  if (sel < 0) return -1;
  return int32_t(SendDlgItemMessage(dialog, kBasketIdList, CB_GETITEMDATA, WParam(sel), 0));
}

int32_t Morval() { return BasketBuild().hooks.morvalValue(); }

// Shows the value of `quantity` units at the current MORVAL value, using the table's first basket
// when none is selected. A basket without user weights gives an empty weightage text, which clears
// what the previous basket left there. The quantity field and exactQuantity are not touched.
void ShowValue(Hwnd dialog, double quantity) {
  const BasketMasterRecord* b = BasketAt(SelectedBasket(dialog));
  if (!b) b = BasketAt(0);
  if (!b) return;
  const BasketValueDisplay d = BasketUnitValue(*b, Morval(), quantity);
  SetDlgItemText(dialog, kBasketWeightageText, d.weightageText);
  SetDlgItemText(dialog, kBasketValue, TwoDecimals(d.value));
}

// Sets the field and the stored number together. At Add the field decides, because
// ValidateBasketEntry reads it again and overwrites e.protection.
void SetDefaultProtection(Hwnd dialog) {
  BasketEntryState& e = BasketEntryWindow();
  const std::string text = e.hooks.defaultProtection();
  e.protection = float(ReadBasketProtection(text).value);
  SetDlgItemText(dialog, kBasketProtection, text);
}

// Pads the text to at least 12 characters, counting the leading space: "ABC" becomes a space, the
// name and eight spaces. Longer names are left uncut.
std::string BasketListItem(const BasketMasterRecord& b) {
  std::string item = " " + std::string(BasketText(b.Name));
  if (item.size() < 12) item.resize(12, ' ');
  return item;
}

// The basket at `index` appended to the Basket ID list; false when the list took no item.
bool AddBasketItem(Hwnd dialog, int32_t index) {
  const BasketMasterRecord* b = BasketAt(index);
  if (!b) return false;
  const std::string item = BasketListItem(*b);
  const LResult at = SendDlgItemMessage(dialog, kBasketIdList, CB_ADDSTRING, 0, LParam(item.c_str()));
  // CB_ADDSTRING gives the new item's position, or a negative value on failure. That position is
  // needed to attach the table index, without which SelectedBasket could not find the basket
  // again.
  if (at < 0) return false;
  SendDlgItemMessage(dialog, kBasketIdList, CB_SETITEMDATA, WParam(at), LParam(index));
  return true;
}

// Rebuilds the list from the table, so the selection is lost and the caller has to select again.
// Deleted baskets keep their table index but get no item. The first item that cannot be added ends
// the fill, giving one message box instead of one for each remaining basket.
void FillBasketList(Hwnd dialog) {
  SendDlgItemMessage(dialog, kBasketIdList, CB_RESETCONTENT, 0, 0);
  for (int32_t i = 0; i < BasketCount(); ++i) {
    if (BasketAt(i)->Deleted) continue;
    if (!AddBasketItem(dialog, i)) {
      BasketBox(dialog, "No Memory available for Combo Box", "Error", MB_OK);
      return;
    }
  }
}

// Starts the entry afresh for the selected basket: one unit, its value, and the default protection
// unless Retain is checked. Without a selected basket nothing changes.
void SelectBasket(Hwnd dialog) {
  BasketEntryState& e = BasketEntryWindow();
  const BasketMasterRecord* b = BasketAt(SelectedBasket(dialog));
  if (!b) return;
  SetDlgItemText(dialog, kBasketMultiplier, std::to_string(b->IndexMultiplier));
  if (IsDlgButtonChecked(dialog, kBasketRetainProtection) != BST_CHECKED) SetDefaultProtection(dialog);
  ShowValue(dialog, 1.0);
  if (b->UserWeighted) {
    char text[80];
    std::snprintf(text, sizeof text, "Weightage profiled by user. Total weightage=%0.2f",
                  BasketUnitValue(*b, Morval(), 1.0).totalWeightage);
    EntryStatus(dialog, text);
  } else {
    EntryStatus(dialog, "");
  }
  SetDlgItemText(dialog, kBasketQty, "1.00");
  // Set together with the "1.00" text, so that an exact quantity worked out for the previous
  // basket cannot be taken for this one.
  e.exactQuantity = 1;
}

// The system baskets of the file in the Basket ID list, the first one shown,
// then the user baskets (the basket profile window loads and lists them:
// wParam 2 also shows it), then the day's basket orders enriched by the log; 1 loaded.
int LoadSystemBaskets(Hwnd dialog, WParam wParam) {
  BasketEntryState& e = BasketEntryWindow();
  e.systemBasketsLoaded = true;
  if (!ReadSystemBasketFile()) {
    e.systemBasketsLoaded = false;
    return 0;
  }
  FillBasketList(dialog);
  // SendMessage returns only after the profile window has handled the message, so the selection
  // below comes after its work. Without that window the user baskets are loaded here, and the list
  // is filled a second time to include them.
  if (const Hwnd profile = BasketProfileWindow().window) {
    SendMessage(profile, ipc::AM_SHOW_WINDOW, wParam == 2 ? 2 : 1, 0);
  } else {
    LoadUserBaskets();
    FillBasketList(dialog);
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so SelectBasket has to be called by hand to bring the
  // fields in line.
  SendDlgItemMessage(dialog, kBasketIdList, CB_SETCURSEL, 0, 0);
  SelectBasket(dialog);
  CompactBasketOrderStore();
  LoadBasketOrderLog();
  BuildBasketClientList();
  FillBasketClientIds(dialog);
  return 1;
}

// Works as a toggle: a hidden window is shown and a visible one is hidden. With wParam 2 a hidden
// window does any pending load but stays hidden, and a visible one is left as it is.
void ShowOrHide(Hwnd dialog, WParam wParam) {
  BasketEntryState& e = BasketEntryWindow();
  if (!IsWindowVisible(dialog)) {
    if (Baskets().reloadSystemBaskets) {
      // Cleared before the load, so a load that fails is not repeated at the next show. The window
      // stays hidden this time, and Add refuses for as long as systemBasketsLoaded is false.
      Baskets().reloadSystemBaskets = false;
      if (!LoadSystemBaskets(dialog, wParam)) return;
    }
    if (wParam != 2) {
      ShowWindow(dialog, SW_SHOW);
      BringWindowToTop(dialog);
      e.hooks.toolbarButton(true);
      // The value is worked out again on each show, since the MORVAL value can differ from the one
      // last used. A quantity text that is refused counts as one unit here, without a message.
      const BasketNumber q = ReadBasketQuantity(Text(dialog, kBasketQty, 19), false);
      ShowValue(dialog, q.refusal.empty() ? q.value : 1.0);
    }
    SetFocus(GetDlgItem(dialog, kBasketIdList));
  } else if (wParam != 2) {
    ShowWindow(dialog, SW_HIDE);
    e.hooks.toolbarButton(false);
  }
}

// Brings the client id field in line with the selected type; a selection outside the table counts
// as "CLIENT". It also runs when the list loses focus, so calling it again with the same type must
// not lose a typed id.
void ApplyBasketClientType(Hwnd dialog) {
  BasketEntryState& e = BasketEntryWindow();
  const LResult sel = SendDlgItemMessage(dialog, kBasketClientType, CB_GETCURSEL, 0, 0);
  const std::string type = sel >= 0 && sel < LResult(ClientTypeTable.size()) ? std::string(BasketText(ClientTypeTable[size_t(sel)].Name)) : std::string("CLIENT");
  const Hwnd client = GetDlgItem(dialog, kBasketClientId);
  if (type == "OWN") {
    SetDlgItemText(dialog, kBasketClientId, "OWN");
    EnableWindow(client, false);
  } else {
    EnableWindow(client, true);
    // Only a change away from OWN empties the field. Going from one other type to another keeps
    // the id already typed, which is why the previous type is remembered below.
    if (e.clientTypeText == "OWN") SetDlgItemText(dialog, kBasketClientId, "");
  }
  e.clientTypeText = type;
}

// Clears what the Retain boxes do not protect. The client type is reset before
// ApplyBasketClientType runs, so the id field follows the final type, and a retained OWN type gets
// its "OWN" text back after the clearing above. The quantity is left empty while the value shows
// one unit; resetEntry then writes "1.00".
void ResetBasketEntryFields(Hwnd dialog) {
  SetDlgItemText(dialog, kBasketQty, "");
  if (IsDlgButtonChecked(dialog, kBasketRetainClient) != BST_CHECKED) SetDlgItemText(dialog, kBasketClientId, "");
  if (IsDlgButtonChecked(dialog, kBasketRetainProtection) != BST_CHECKED) SetDefaultProtection(dialog);
  ShowValue(dialog, 1.0);
  if (IsDlgButtonChecked(dialog, kBasketRetainClientType) != BST_CHECKED)
    SendDlgItemMessage(dialog, kBasketClientType, CB_SETCURSEL, 0, 0);
  ApplyBasketClientType(dialog);
}

// Add, Delete and Refresh are switched as one, so that neither of the other two can be pressed
// while an order is being placed.
void EnableButtons(Hwnd dialog, bool enable) {
  for (int id : {kBasketAdd, kBasketDelete, kBasketRefresh}) EnableWindow(GetDlgItem(dialog, id), enable);
}

void QuantityLeft(Hwnd dialog) {
  BasketEntryState& e = BasketEntryWindow();
  EntryStatus(dialog, "");
  const std::string text = Text(dialog, kBasketQty, 19);
  const BasketNumber q = ReadBasketQuantity(text, false);
  if (!q.refusal.empty()) {
    EntryStatus(dialog, q.refusal, q.beeps);
    return;
  }
  // A field that still shows the rounded form of exactQuantity stands for the exact number. With
  // exactQuantity 2.34567 the field shows 2.35, so leaving it untouched values 2.34567 units,
  // while typing 2.40 values 2.4 units.
  const double quantity = TwoDecimals(e.exactQuantity) == TwoDecimals(q.value) ? e.exactQuantity : q.value;
  ShowValue(dialog, quantity);
}

void ValueLeft(Hwnd dialog) {
  BasketEntryState& e = BasketEntryWindow();
  EntryStatus(dialog, "");
  const BasketNumber v = ReadBasketValue(Text(dialog, kBasketValue, 19), false);
  // A refusal ends the work only when the number is 0 and the beep count is not 2. In the other
  // cases the text is shown, but the quantity is still worked out from v.value.
  if (!v.refusal.empty() && v.value == 0 && v.beeps != 2) {
    EntryStatus(dialog, v.refusal, v.beeps);
    return;
  }
  if (!v.refusal.empty()) EntryStatus(dialog, v.refusal, v.beeps);
  const BasketMasterRecord* b = BasketAt(SelectedBasket(dialog));
  if (!b) return;
  // The unrounded result is kept and the field gets two decimals. If the value buys 3.33333 units,
  // the field shows 3.33 and the order is still built from 3.33333. The value field is not
  // rewritten, so the typed amount stays.
  e.exactQuantity = BasketQuantityForValue(*b, Morval(), v.value);
  SetDlgItemText(dialog, kBasketQty, TwoDecimals(e.exactQuantity));
}

// Checks the entry and places the basket. The buttons are disabled first and enabled again on each
// refusal seen here. After PlaceBasket nothing in this function enables them; the notice handlers
// do that through the enableButtons seam.
void Add(Hwnd dialog) {
  EnableButtons(dialog, false);
  SetFocus(GetDlgItem(dialog, kBasketAdd));
  EntryStatus(dialog, "");
  if (!BasketEntryWindow().systemBasketsLoaded) {
    EntryStatus(dialog, "Operation Failed: System Basket (SysBas.Mas) is not loaded");
    SetFocus(dialog);
    EnableButtons(dialog, true);
    return;
  }
  // Both counts start at zero for the new basket. HandleBasketOrderNotice compares ordersToSend
  // with the notices received to tell when the last one is in.
  BasketStore().ordersSent = BasketStore().ordersToSend = 0;
  if (!ValidateBasketEntry(dialog)) {
    EnableButtons(dialog, true);
    return;
  }
  // The field may be disabled because the type is OWN. Without Retain it is opened here, and when
  // PlaceBasket returns anything but 1, ApplyBasketClientType sets it to match the type again.
  if (IsDlgButtonChecked(dialog, kBasketRetainClient) != BST_CHECKED)
    EnableWindow(GetDlgItem(dialog, kBasketClientId), true);
  if (PlaceBasket() != 1) ApplyBasketClientType(dialog);
}

void Command(Hwnd dialog, int id, int code) {
  // The panel's controls share this dialog, so the panel is asked first, and a command it takes
  // goes no further.
  if (BasketPanelCommand(dialog, id, code)) return;
  switch (id) {
    case IDCANCEL:
      // ShowOrHide toggles, so without this test a cancel reaching a hidden window would show it.
      if (IsWindowVisible(dialog)) ShowOrHide(dialog, 0);
      return;
    case kBasketAdd:
      if (code == BN_CLICKED) Add(dialog);
      return;
    case kBasketIdList:
      if (code == CBN_SELCHANGE) SelectBasket(dialog);
      return;
    case kBasketClientType:
      if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS) ApplyBasketClientType(dialog);
      return;
    case kBasketQty:
      if (code == EN_KILLFOCUS) QuantityLeft(dialog);
      return;
    case kBasketValue:
      if (code == EN_KILLFOCUS) ValueLeft(dialog);
      return;
    case kBasketRetainProtection:
      if (code != BN_CLICKED) return;
      // An automatic check box has already changed when BN_CLICKED arrives, so this reads the new
      // state. Unchecking returns to the default protection; checking keeps the typed one if it
      // can be read, and otherwise leaves e.protection as it was.
      if (IsDlgButtonChecked(dialog, id) != BST_CHECKED) {
        SetDefaultProtection(dialog);
      } else {
        const BasketNumber p = ReadBasketProtection(Text(dialog, kBasketProtection, 5));
        if (p.refusal.empty()) BasketEntryWindow().protection = float(p.value);
        else EntryStatus(dialog, p.refusal, p.beeps);
      }
      return;
    case kBasketRetainClient:
      if (code == BN_CLICKED && IsDlgButtonChecked(dialog, id) != BST_CHECKED) {
        SetDlgItemText(dialog, kBasketClientId, "");
        ApplyBasketClientType(dialog);
      }
      return;
    case kBasketRetainClientType:
      if (code == BN_CLICKED && IsDlgButtonChecked(dialog, id) != BST_CHECKED) {
        SendDlgItemMessage(dialog, kBasketClientType, CB_SETCURSEL, 0, 0);
        ApplyBasketClientType(dialog);
      }
      return;
    default:
      return;
  }
}

// Gives the other basket modules this window's handle and the actions they may ask of it. The
// lambdas hold the handle by value, so each new dialog has to wire them again, or they would still
// address the old one.
void WireSeams(Hwnd dialog) {
  BasketBuild().hooks.status = [dialog](std::string_view text, bool beep) { EntryStatus(dialog, text, beep ? 1 : 0); };
  Baskets().basketWindow = dialog;
  BasketNotices().basketWindow = dialog;
  BasketLog().basketWindow = dialog;
  BasketStore().basketWindow = dialog;
  BasketWindowSeams& w = BasketNotices().window;
  w.enableButtons = [dialog] { EnableButtons(dialog, true); };
  w.focusBasketList = [dialog] { SetFocus(GetDlgItem(dialog, kBasketIdList)); };
  w.redraw = [dialog] { InvalidateRect(dialog, nullptr, true); };
  WireBasketPanelSeams(dialog);
  // ResetBasketEntryFields comes first because it empties the quantity field. The text and
  // exactQuantity are then both set to one unit, which matches the value it has just shown.
  w.resetEntry = [dialog] {
    ResetBasketEntryFields(dialog);
    SetFocus(GetDlgItem(dialog, kBasketIdList));
    SetDlgItemText(dialog, kBasketQty, "1.00");
    BasketEntryWindow().exactQuantity = 1;
  };
}

// The order of the items is the tab order. WS_GROUP on Buy starts the group in which Buy and Sell
// exclude each other. Labels with id -1 are not addressed later, while the weightage text has an
// id of its own because ShowValue writes to it.
std::vector<DialogItem> EntryItems() {
  return {
      dlg::LText("Basket ID", -1, {6, 6, 50, 8}),
      dlg::ComboBox(kBasketIdList, {6, 16, 70, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
      dlg::LText("Multiplier", -1, {82, 6, 40, 8}),
      dlg::EditText(kBasketMultiplier, {82, 16, 36, 12}, ES_READONLY),
      dlg::LText("", kBasketWeightageText, {124, 6, 90, 8}),
      dlg::LText("Basket Value (Rs.)", -1, {124, 16, 70, 8}),
      dlg::EditText(kBasketValue, {196, 16, 64, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
      dlg::RadioButton("&Buy", kBasketBuy, {6, 36, 36, 10}, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
      dlg::RadioButton("&Sell", kBasketSell, {46, 36, 36, 10}, BS_AUTORADIOBUTTON),
      dlg::LText("Basket Qty", -1, {90, 36, 40, 8}),
      dlg::EditText(kBasketQty, {132, 34, 50, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
      dlg::LText("Bkt Prot (%)", -1, {188, 36, 44, 8}),
      dlg::EditText(kBasketProtection, {232, 34, 28, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
      dlg::CheckBox("R&etain", kBasketRetainProtection, {232, 48, 40, 10}, BS_AUTOCHECKBOX),
      dlg::LText("Short/Client ID", -1, {6, 58, 60, 8}),
      dlg::EditText(kBasketClientId, {66, 56, 64, 12}, ES_UPPERCASE | ES_AUTOHSCROLL | WS_TABSTOP),
      dlg::CheckBox("Reta&in", kBasketRetainClient, {66, 70, 40, 10}, BS_AUTOCHECKBOX),
      dlg::LText("Client Type", -1, {136, 58, 44, 8}),
      dlg::ComboBox(kBasketClientType, {180, 56, 52, 60}, CBS_DROPDOWNLIST | WS_TABSTOP),
      dlg::CheckBox("Re&tain", kBasketRetainClientType, {180, 70, 40, 10}, BS_AUTOCHECKBOX),
      dlg::DefPushButton("&Add", kBasketAdd, {236, 76, 40, 14}),
      dlg::EditText(kBasketStatus, {6, 94, 270, 12}, ES_READONLY | ES_AUTOHSCROLL),
  };
}

// The entry items come first, so the tab key goes through the entry fields before the panel's
// controls.
std::vector<DialogItem> AllItems() {
  std::vector<DialogItem> items = EntryItems();
  for (DialogItem& item : BasketPanelItems()) items.push_back(std::move(item));
  return items;
}

void KeepAverageCharWidth(Hwnd dialog) {
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric metrics;
    // Only a positive width is stored. If the measuring fails, the panel keeps the width it had.
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) BasketPanel().averageCharWidth = metrics.tmAveCharWidth;
    ReleaseDC(dialog, dc);
  }
}

}  // namespace

BasketEntryState& BasketEntryWindow() { return *g_entry; }

bool AddBasketToEntryList(int32_t index) {
  const Hwnd dialog = BasketEntryWindow().window;
  return dialog && AddBasketItem(dialog, index);
}

// Searches by item data because list positions shift as baskets are added and removed. It stops
// after the deletion, since the count taken before the loop no longer holds.
void RemoveBasketFromEntryList(int32_t index) {
  const Hwnd dialog = BasketEntryWindow().window;
  if (!dialog) return;
  const LResult items = SendDlgItemMessage(dialog, kBasketIdList, CB_GETCOUNT, 0, 0);
  for (LResult item = 0; item < items; ++item) {
    if (int32_t(SendDlgItemMessage(dialog, kBasketIdList, CB_GETITEMDATA, WParam(item), 0)) != index) continue;
    SendDlgItemMessage(dialog, kBasketIdList, CB_DELETESTRING, WParam(item), 0);
    return;
  }
}

void SelectFirstEntryBasket() {
  const Hwnd dialog = BasketEntryWindow().window;
  if (!dialog) return;
  SendDlgItemMessage(dialog, kBasketIdList, CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL alone sends no notification. This passes the selection change through Command, so
  // BasketPanelCommand gets it first, as it would when the trader picks a basket.
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kBasketIdList, CBN_SELCHANGE), LParam(GetDlgItem(dialog, kBasketIdList)));
}
// The hooks, the window handle and the list's former procedure go with the old state, so the hooks
// have to be set again. The window itself is not destroyed here.
void ResetBasketEntryWindow() {
  delete g_entry;
  g_entry = new BasketEntryState;
}

// Built during static initialisation, so EntryItems and BasketPanelItems must not depend on
// dynamically initialised globals of other source files. The style has no WS_VISIBLE: the dialog
// is created hidden and appears through ShowOrHide.
const DialogTemplate BASKETENTRY{"BASKETENTRY",
                                 "Basket Entry",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                 DlgRect{0, 0, 282, 112},
                                 DialogFont{"Arial", 8},
                                 AllItems()};

Hwnd CreateBasketEntryWindow(Hwnd mainWindow) {
  const Hwnd w = CreateDialog(BASKETENTRY, mainWindow, BasketEntryProc);
  // WM_INITDIALOG has already run inside CreateDialog by now. Code called from there must use its
  // `dialog` argument, because `window` is not yet set.
  BasketEntryWindow().window = w;
  return w;
}

LResult BasketIdTypeAheadProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  BasketEntryState& e = BasketEntryWindow();
  if (message == WM_CHAR) {
    AddTypeAheadCharacter(e.typeAhead, list, kBasketTypeAheadTimer, wParam);
    const int32_t items = int32_t(SendMessage(list, CB_GETCOUNT, 0, 0));
    const int32_t found = FindBasketByPrefix(e.typeAhead, items);
    // The selection is set by message, which gives no CBN_SELCHANGE, so the fields are updated
    // directly. The list's parent is the dialog.
    if (found >= 0 && SelectBasketItem(list, found)) SelectBasket(GetParent(list));
    // The character is not passed on. The combo box would otherwise run its own search by letter
    // and could move the selection again.
    return 0;
  }
  if (message == WM_TIMER && wParam == kBasketTypeAheadTimer) {
    EndBasketTypeAhead(e.typeAhead, list, kBasketTypeAheadTimer);
    return 0;
  }
  // Messages can arrive before the former procedure has been stored, or after a state reset has
  // dropped it; these go to DefWindowProc.
  return e.basketListProc ? CallWindowProc(e.basketListProc, list, message, wParam, lParam)
                          : DefWindowProc(list, message, wParam, lParam);
}

// Checks the fields in a fixed order and stops at the first refusal, with the focus on the field
// concerned. BasketBuild().entry is filled along the way, so after a 0 it can be partly new and
// partly old, and is usable only after a 1.
int ValidateBasketEntry(Hwnd dialog) {
  BasketEntryState& e = BasketEntryWindow();
  BasketEntry& entry = BasketBuild().entry;
  auto refuse = [&](std::string_view text, int focus, int beeps = 0) {
    EntryStatus(dialog, text, beeps);
    SetFocus(GetDlgItem(dialog, focus));
    return 0;
  };
  if (!e.hooks.basketAllowed()) return refuse("Basket Order Entry  - not allowed", kBasketIdList);
  entry.basket = SelectedBasket(dialog);
  if (!BasketAt(entry.basket)) return refuse("Basket Aborted: No Scrips available in this basket", kBasketIdList);
  const bool buy = IsDlgButtonChecked(dialog, kBasketBuy) == BST_CHECKED;
  const bool sell = IsDlgButtonChecked(dialog, kBasketSell) == BST_CHECKED;
  if (!buy && !sell) return refuse("Please specify Buy or Sell", kBasketBuy);
  entry.side = buy ? 'B' : 'S';
  const BasketNumber q = ReadBasketQuantity(Text(dialog, kBasketQty, 19), true);
  if (!q.refusal.empty()) return refuse(q.refusal, kBasketQty, q.beeps);
  // The same rule as in QuantityLeft, so the order is built from the quantity whose value was
  // shown.
  entry.quantity = TwoDecimals(e.exactQuantity) == TwoDecimals(q.value) ? e.exactQuantity : q.value;
  // Read with atAdd true, which adds the minimum: a value of 49999.99 is refused here but passes
  // when the field is merely left.
  const BasketNumber v = ReadBasketValue(Text(dialog, kBasketValue, 20), true);
  if (!v.refusal.empty()) return refuse(v.refusal, kBasketValue, v.beeps);
  const BasketNumber p = ReadBasketProtection(Text(dialog, kBasketProtection, 5));
  if (!p.refusal.empty()) return refuse(p.refusal, kBasketProtection, p.beeps);
  e.protection = float(p.value);
  entry.protection = e.protection;
  const LResult sel = SendDlgItemMessage(dialog, kBasketClientType, CB_GETCURSEL, 0, 0);
  // With no valid selection the first row of the table is used, so the table must have at least
  // one.
  const ClientTypeRow& type = ClientTypeTable[sel >= 0 && sel < LResult(ClientTypeTable.size()) ? size_t(sel) : 0];
  std::string client;
  // No status text is written on failure because the hook has already given its own message.
  if (!e.hooks.readClient(dialog, BasketText(type.Name), client)) {
    SetFocus(GetDlgItem(dialog, kBasketClientId));
    return 0;
  }
  SetDlgItemText(dialog, kBasketClientId, client);
  CopyBasketText(entry.clientId, client);
  // Both buttons are cleared once everything has passed, so the trader must choose Buy or Sell
  // again for the next basket. From here on entry.side alone holds the choice, and the client type
  // code below is taken from it.
  CheckDlgButton(dialog, kBasketBuy, BST_UNCHECKED);
  CheckDlgButton(dialog, kBasketSell, BST_UNCHECKED);
  entry.clientType = uint16_t(entry.side == 'B' ? type.BuyCode : type.SellCode);
  entry.retention = 0;
  entry.locationId = e.hooks.locationId();
  return 1;
}

// Returns 1 for most handled messages and 0 to leave the rest to the dialog's default handling.
// `bytes` may be read only for the host messages; in the others lParam is a handle, a number or
// another structure.
intptr_t BasketEntryProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG:
      WireSeams(dialog);
      KeepAverageCharWidth(dialog);
      BasketEntryWindow().basketListProc = SubclassWindow(GetDlgItem(dialog, kBasketIdList), BasketIdTypeAheadProc);
      // Only marks the load as due. The system baskets are read at the first AM_SHOW_WINDOW, not
      // while the dialog is being created.
      Baskets().reloadSystemBaskets = true;
      for (const ClientTypeRow& row : ClientTypeTable)
        SendDlgItemMessage(dialog, kBasketClientType, CB_ADDSTRING, 0, LParam(std::string(BasketText(row.Name)).c_str()));
      SendDlgItemMessage(dialog, kBasketClientType, CB_SETCURSEL, 0, 0);
      SendDlgItemMessage(dialog, kBasketClientId, EM_LIMITTEXT, 11, 0);
      SendDlgItemMessage(dialog, kBasketProtection, EM_LIMITTEXT, 5, 0);
      RestoreWindowPosition(kEntryPositionName, dialog);
      return 1;
    case ipc::AM_SHOW_WINDOW:
      ShowOrHide(dialog, wParam);
      return 1;
    case WM_CLOSE:
      // Closing hides the window and keeps it alive, so it goes on receiving host messages.
      if (IsWindowVisible(dialog)) ShowOrHide(dialog, 0);
      return 1;
    case WM_COMMAND:
      Command(dialog, LOWORD(wParam), HIWORD(wParam));
      return 1;
    case kDownloadMessage:
      // The size passed is that of the whole buffer, not of the message in it, so the sender must
      // supply at least that many readable bytes.
      HandleBasketOrderDownload(bytes, ipc::kUmsMessageSize);
      return 1;
    case kMasterNoticeMessage:
      if (!StoreBasketMasterRecord(bytes, ipc::kUmsMessageSize)) return 1;
      return 1;
    case kMasterEndMessage:
      EndBasketMasterDownload(bytes, ipc::kUmsMessageSize);
      // The download can change the table, so both lists are rebuilt, and a basket must be
      // selected again because the refill drops the selection. Setting systemBasketsLoaded from
      // the count lets Add work even when the file could not be read earlier.
      FillBasketList(dialog);
      RefillProfileBasketList();
      SendDlgItemMessage(dialog, kBasketIdList, CB_SETCURSEL, 0, 0);
      SelectBasket(dialog);
      BasketEntryWindow().systemBasketsLoaded = BasketCount() > 0;
      return 1;
    case kMasterReplyMessage:
      HandleBasketMasterQueryReply(wParam, bytes, ipc::kSlotSize);
      return 1;
    case kOrderNoticeMessage:
      HandleBasketOrderNotice(bytes, ipc::kUmsMessageSize);
      return 1;
    case kDeleteReplyMessage:
      HandleBasketDeleteReply(wParam, bytes, ipc::kSlotSize);
      return 1;
    case kDeleteNoticeMessage:
      HandleBasketDeleteNotice(bytes, ipc::kUmsMessageSize);
      return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 20;
      return 1;
    case WM_DRAWITEM:
      if (lParam) DrawBasketPanelItem(*reinterpret_cast<const DrawItemStruct*>(lParam));
      return 1;
    case WM_COMPAREITEM:
      // WM_COMPAREITEM is one of the messages whose result a dialog procedure returns directly, so
      // the comparison itself is the return value.
      return lParam ? CompareBasketPanelItems(*reinterpret_cast<const CompareItemStruct*>(lParam)) : 0;
    case AM_BASKET_ORDER_REPLY:
      HandleBasketOrderReply(uint64_t(wParam), int32_t(lParam));
      return 1;
    case WM_DESTROY:
      // The log and the position are saved while the window still exists. The handle is cleared
      // only if it is this dialog's, so a newer window keeps its own.
      SaveBasketOrderLog();
      SaveWindowPosition(kEntryPositionName, dialog);
      if (BasketEntryWindow().window == dialog) BasketEntryWindow().window = 0;
      return 0;
    default:
      return 0;
  }
}

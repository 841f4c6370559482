/*
 * Runs the dialog that downloads the odd lots of one scrip, lists them by side and sends a grab
 * for the rows the user selects. OddLotGrabDlgProc routes window messages, timers and host answers
 * to handlers that share one OddLotGrabState. A refresh clears the books, takes pages while
 * inFlight is kRefresh, and fills the lists once the end message's total matches what was stored.
 * A grab checks the selected rows, the limits and the client, sends one request and waits; an
 * accepted grab starts a new refresh. List rows carry book indexes, so they depend on the book
 * staying unchanged beneath them.
 */
#include "workstation/orders/oddlot/odd_lot_grab_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "ipc/private_messages.h"
#include "platform/kernel/clock.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "protocol/odd_lot.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// Owner-drawn without CBS_HASSTRINGS, so an item holds only its 32-bit or pointer-sized data, here
// an index into the scrip master. CBS_SORT is left out as well, which keeps the items in the order
// they were added.
constexpr uint32_t kScripList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
// With LBS_SORT on an owner-drawn list that holds no strings, Windows asks for the order through
// WM_COMPAREITEM each time a row is added. The order is therefore fixed at insertion, and a
// changed sort key shows only after the list is filled again.
constexpr uint32_t kBookList = LBS_MULTIPLESEL | LBS_OWNERDRAWFIXED | LBS_SORT;
constexpr uint32_t kHeaderList = LBS_OWNERDRAWFIXED | LBS_NOSEL;
constexpr uint32_t kReadOnly = ES_READONLY | ES_AUTOHSCROLL;
// These are disabled while a refresh or grab waits for its answer, so that a second request cannot
// be started from them. The scrip lists and the client fields are not among them and stay usable.
constexpr int kActionButtons[] = {kGrabRefreshButton, kGrabSortBuyButton,       kGrabBuyButton,          kGrabSortSellButton,
                                  kGrabSellButton,    kGrabSelectAllBuyButton, kGrabSelectAllSellButton};
constexpr int kShortClientMode = 24;

// The state is created on first use, so it exists before the dialog does and also outlives it; the
// window's destruction releases only the books inside it.
std::unique_ptr<OddLotGrabState>& StatePointer() {
  static auto state = std::make_unique<OddLotGrabState>();
  return state;
}

// The combo boxes' own window procedure, saved when they are subclassed. OddLotScripTypeAheadProc
// hands it every message it does not take itself.
WndProc g_scripListProc = nullptr;

// Positions are in dialog units. Captions and group boxes carry the id -1 because no code
// addresses them, while each control that is read or written has an id of its own.
std::vector<DialogItem> Items() {
  return {
      dlg::LText("Scrip Id", -1, {4, 4, 40, 8}),
      dlg::Control("", kGrabScripIdList, WC_COMBOBOX, kScripList, {4, 14, 90, 120}),
      dlg::LText("Scrip Code", -1, {98, 4, 40, 8}),
      dlg::Control("", kGrabScripCodeList, WC_COMBOBOX, kScripList, {98, 14, 50, 120}),
      dlg::EditText(kGrabScripName, {152, 14, 120, 12}, kReadOnly),
      dlg::LText("ScrGrp", -1, {276, 4, 30, 8}),
      dlg::EditText(kGrabScripGroup, {276, 14, 24, 12}, kReadOnly),
      dlg::LText("Upper Lmt Qty", -1, {304, 4, 60, 8}),
      dlg::EditText(kGrabUpperLimitQty, {304, 14, 46, 12}, ES_NUMBER),
      dlg::PushButton("&Refresh", kGrabRefreshButton, {354, 13, 46, 14}),
      dlg::LText("Best Buy Odd Lots", -1, {4, 32, 100, 8}),
      dlg::ListBox(kGrabBuyHeader, {4, 42, 196, 12}, kHeaderList),
      dlg::ListBox(kGrabBuyList, {4, 54, 196, 110}, kBookList),
      dlg::LText("Best Sell Odd Lots", -1, {204, 32, 100, 8}),
      dlg::ListBox(kGrabSellHeader, {204, 42, 196, 12}, kHeaderList),
      dlg::ListBox(kGrabSellList, {204, 54, 196, 110}, kBookList),
      dlg::GroupBox("Sort By", -1, {4, 166, 110, 24}),
      dlg::RadioButton("Quantity", kGrabSortQuantityRadio, {10, 176, 46, 10}, WS_GROUP),
      dlg::RadioButton("Rate", kGrabSortRateRadio, {60, 176, 40, 10}),
      dlg::PushButton("Sort &Buy", kGrabSortBuyButton, {120, 172, 40, 14}),
      dlg::PushButton("Select &All", kGrabSelectAllBuyButton, {160, 172, 40, 14}),
      dlg::PushButton("Sort &Sell", kGrabSortSellButton, {204, 172, 40, 14}),
      dlg::PushButton("Sele&ct All", kGrabSelectAllSellButton, {246, 172, 44, 14}),
      dlg::LText("Total Orders", -1, {4, 194, 44, 8}),
      dlg::EditText(kGrabBuyOrdersTotal, {50, 192, 30, 12}, kReadOnly),
      dlg::LText("Total Qty", -1, {84, 194, 34, 8}),
      dlg::EditText(kGrabBuyQtyTotal, {120, 192, 80, 12}, kReadOnly),
      dlg::LText("Total Orders", -1, {204, 194, 44, 8}),
      dlg::EditText(kGrabSellOrdersTotal, {250, 192, 30, 12}, kReadOnly),
      dlg::LText("Total Qty", -1, {284, 194, 34, 8}),
      dlg::EditText(kGrabSellQtyTotal, {320, 192, 80, 12}, kReadOnly),
      dlg::LText("Short/Client ID", -1, {4, 212, 56, 8}),
      dlg::EditText(kGrabClientId, {62, 210, 60, 12}),
      dlg::CheckBox("Retain", kGrabRetainClientId, {126, 211, 36, 10}),
      dlg::LText("Client Type", -1, {166, 212, 40, 8}),
      dlg::ComboBox(kGrabClientType, {208, 210, 56, 60}, CBS_DROPDOWN),
      dlg::CheckBox("Retain", kGrabRetainClientType, {268, 211, 36, 10}),
      dlg::PushButton("Grab Bu&y", kGrabBuyButton, {310, 208, 44, 14}),
      dlg::PushButton("Grab Se&ll", kGrabSellButton, {356, 208, 44, 14}),
      dlg::LText("Reply :", -1, {4, 230, 26, 8}),
      dlg::EditText(kGrabStatusLine, {32, 228, 368, 12}, kReadOnly),
  };
}

// ---- Small services ------------------------------------------------------------------------

int Box(Hwnd w, std::string_view text, std::string_view caption, uint32_t type) {
  // Message boxes of this window go through here, so that a hook can stand in for the real box.
  // The result is the button chosen, which the price question in SendOddLotGrab depends on.
  const OddLotGrabHooks& h = OddLotGrab().hooks;
  if (h.showBox) return h.showBox(w, text, caption, type);
  return MessageBox(w, text, caption, type);
}
void ErrorBox(Hwnd w, std::string_view text) { Box(w, text, "ERR", MB_OK | MB_ICONERROR); }
void Status(Hwnd w, std::string_view text) { SetDlgItemText(w, kGrabStatusLine, text); }
void Beep() { MessageBeep(MB_OK); }
void Log(std::string_view line) { SessionLog(std::string("odd-lot grab: ") + std::string(line)); }

// Turns a master index into its record, or null when the index is out of range. The -1 used for
// "no selection" and "nothing refreshed" thus comes out as null without a separate test by the
// caller.
const ScripMasterRecord* Scrip(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(index)];
}

template <size_t N>
std::string Field(const char (&field)[N]) {
  // strnlen stops at the end of the array, so a field filled to its last character and without a
  // terminating zero is still read correctly.
  return std::string(field, strnlen(field, N));
}

// The result is a master index taken from the item data, not the position in the list. The two
// differ as soon as the master holds a scrip that InitDialog left out of the lists.
int32_t SelectedScrip(Hwnd w, int list) {
  const ComboBox box(GetDlgItem(w, list));
  const int sel = box.CurSel();
  return sel < 0 ? -1 : static_cast<int32_t>(box.ItemData(sel));
}

OddLotBook* BookOf(bool buy) {
  OddLotGrabState& s = OddLotGrab();
  // There are no books when their allocation failed or after WM_DESTROY, so callers have to be
  // ready for null.
  if (!s.books) return nullptr;
  return buy ? &s.books->buy : &s.books->sell;
}

void EnableOddLotGrabControls(Hwnd w, bool enable) {
  for (int id : kActionButtons) EnableWindow(GetDlgItem(w, id), enable);
}

void EnableAll(Hwnd w) {
  EnableOddLotGrabControls(w, true);
  EnableWindow(GetDlgItem(w, kGrabBuyList), true);
  EnableWindow(GetDlgItem(w, kGrabSellList), true);
}

// Shows the name and group of the scrip chosen in the id list, or blanks when nothing is chosen.
// The Select All captions go back to their first form here too, because a change of scrip empties
// the lists.
void ShowScripDetails(Hwnd w) {
  const ScripMasterRecord* scrip = Scrip(SelectedScrip(w, kGrabScripIdList));
  SetDlgItemText(w, kGrabScripName, scrip ? Field(scrip->ScripName) : "");
  SetDlgItemText(w, kGrabScripGroup, scrip ? Field(scrip->Group) : "");
  SetDlgItemText(w, kGrabSelectAllBuyButton, "Select &All");
  SetDlgItemText(w, kGrabSelectAllSellButton, "Sele&ct All");
}

// ---- The answer wait -----------------------------------------------------------------------

void ArmAnswerWait(Hwnd w, OddLotQuery query) {
  // Call this only after the request has gone out: inFlight decides which answers the handlers
  // accept from now on. Setting the timer again under the same id replaces the earlier one, so at
  // most one answer wait runs.
  OddLotGrabState& s = OddLotGrab();
  s.inFlight = query;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
      ConfiguredWait("ODDLOT_ANSWER", std::chrono::seconds(60)));
  // A wait of zero or less is raised to 1 ms. Without this a negative value would turn into a huge
  // one in the unsigned conversion: -5 would become 4294967291 ms.
  SetTimer(w, kGrabAnswerWaitTimer, static_cast<uint32_t>(std::max<int64_t>(1, wait.count())), nullptr);
}

// Clearing inFlight is what makes late answers harmless to the state: the reply handlers compare
// it first and ignore an answer nobody waits for.
void EndAnswerWait(Hwnd w) {
  OddLotGrab().inFlight = OddLotQuery::kNone;
  KillTimer(w, kGrabAnswerWaitTimer);
}

// ---- Lists and totals ----------------------------------------------------------------------

void UpdateTotals(Hwnd w, bool buy) {
  // Adds up the selected rows by looking each one up in the book through its item data. Rows with
  // quantities 7 and 12 show 2 orders and a quantity of 19; with no row selected both fields get a
  // single space.
  const OddLotBook* book = BookOf(buy);
  const ListBox list(GetDlgItem(w, buy ? kGrabBuyList : kGrabSellList));
  int rows = 0;
  long quantity = 0;
  for (int i : list.SelectedItems()) {
    const auto at = static_cast<size_t>(list.ItemData(i));
    // An index past count would reach an entry left over from an earlier download, because Clear
    // only sets the count to zero and leaves the entries in place.
    if (!book || at >= book->count) continue;
    ++rows;
    quantity += book->entries[at].quantity;
  }
  SetDlgItemText(w, buy ? kGrabBuyOrdersTotal : kGrabSellOrdersTotal, rows ? std::to_string(rows) : " ");
  SetDlgItemText(w, buy ? kGrabBuyQtyTotal : kGrabSellQtyTotal, rows ? std::to_string(quantity) : " ");
}

void UpdateOddLotBuyTotals(Hwnd w) { UpdateTotals(w, true); }
void UpdateOddLotSellTotals(Hwnd w) { UpdateTotals(w, false); }

void SelectAllCaption(Hwnd w, bool buy) {
  const ListBox list(GetDlgItem(w, buy ? kGrabBuyList : kGrabSellList));
  // The test for a non-empty list is needed because an empty one has 0 selected of 0 rows, which
  // would otherwise count as all selected.
  const bool all = list.Count() > 0 && static_cast<int>(list.SelectedItems().size()) == list.Count();
  SetDlgItemText(w, buy ? kGrabSelectAllBuyButton : kGrabSelectAllSellButton,
                 all ? (buy ? "Deselect &All" : "Desele&ct All") : (buy ? "Select &All" : "Sele&ct All"));
}

// Setting a selection from code sends no LBN_SELCHANGE, so the caption is brought up to date here
// and the callers have to refresh the totals themselves.
void Deselect(Hwnd w, bool buy) {
  const ListBox list(GetDlgItem(w, buy ? kGrabBuyList : kGrabSellList));
  for (int i : list.SelectedItems()) list.SetSel(i, false);
  SelectAllCaption(w, buy);
}

void FillList(Hwnd w, bool buy) {
  const ListBox list(GetDlgItem(w, buy ? kGrabBuyList : kGrabSellList));
  // Each row's data is its index in the book. The list sorts the rows as they are added, while the
  // book stays in the order received, so the indexes remain valid whatever the sort key. The old
  // selection is lost with the reset.
  list.Reset();
  if (const OddLotBook* book = BookOf(buy))
    for (size_t i = 0; i < book->count; ++i) list.AddData(i);
}

// Keeps the selection on one side only: choosing a buy row clears the sell rows and the other way
// round. Both totals are then recomputed, since both sides may have changed.
void SelectionChanged(Hwnd w, bool buy) {
  Deselect(w, !buy);
  SelectAllCaption(w, buy);
  UpdateOddLotBuyTotals(w);
  UpdateOddLotSellTotals(w);
}

void SelectAll(Hwnd w, bool buy) {
  const ListBox list(GetDlgItem(w, buy ? kGrabBuyList : kGrabSellList));
  const int n = list.Count();
  if (n == 0) {
    Beep();
    Status(w, buy ? "No Buy Odd Lots present !!" : "No Sell Odd Lots present !!");
    return;
  }
  char text[64];
  // Works as a toggle on the whole list. With 3 of 10 rows selected a press selects all 10, and
  // the next press, finding 10 of 10, clears them.
  if (static_cast<int>(list.SelectedItems().size()) == n) {
    for (int i = 0; i < n; ++i) list.SetSel(i, false);
    std::snprintf(text, sizeof text, buy ? "%d Buy Odd Lot(s) deselected" : "%d Sell Odd Lot(s) deselected", n);
    SetDlgItemText(w, buy ? kGrabSelectAllBuyButton : kGrabSelectAllSellButton, buy ? "Select &All" : "Sele&ct All");
  } else {
    for (int i = 0; i < n; ++i) list.SetSel(i, true);
    std::snprintf(text, sizeof text, buy ? "%d Buy Odd Lot(s) selected" : "%d Sell Odd Lot(s) selected", n);
    SetDlgItemText(w, buy ? kGrabSelectAllBuyButton : kGrabSelectAllSellButton,
                   buy ? "DeSelect &All" : "DeSele&ct All");
  }
  Status(w, text);
  // Run for both outcomes, so that the other side ends up without a selection even when this side
  // was only cleared.
  Deselect(w, !buy);
  UpdateOddLotBuyTotals(w);
  UpdateOddLotSellTotals(w);
}

void SortList(Hwnd w, bool buy) {
  if (ListBox(GetDlgItem(w, buy ? kGrabBuyList : kGrabSellList)).Count() == 0) {
    Beep();
    Status(w, buy ? "No Best BUY Odd Lots to Sort !!" : "No Best SELL Odd Lots to Sort !!");
    return;
  }
  // Filling the list again is the sort: each added row is compared with the rows already there
  // through WM_COMPAREITEM, using the sort key of that moment. The caption and totals follow
  // because the selection is gone.
  FillList(w, buy);
  SelectAllCaption(w, buy);
  UpdateTotals(w, buy);
}

// ---- Drawing -------------------------------------------------------------------------------

int AverageCharWidth(Hdc dc) {
  TextMetric metrics;
  // The fallback of 7 pixels keeps the columns apart when the device context gives no usable
  // metrics; a width of 0 would draw every cell on the same spot.
  if (!GetTextMetrics(dc, &metrics) || metrics.tmAveCharWidth <= 0) return 7;
  return metrics.tmAveCharWidth;
}

void DrawCell(Hdc dc, const Rect& row, int left, int width, const std::string& text) {
  Rect cell = row;
  // The text is right-aligned, so it is the right edge, left plus width, that makes the figures of
  // a column line up.
  cell.left = left;
  cell.right = left + width;
  DrawText(dc, text, &cell, DT_RIGHT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

void DrawBookRow(const DrawItemStruct& item, bool buy) {
  // For an empty list box Windows may ask for item -1, for example to show the focus. There is no
  // row behind that number, so nothing is drawn.
  if (!item.hDC || item.itemID == 0xFFFFFFFFu) return;
  FillRect(item.hDC, &item.rcItem, GetStockObject(WHITE_BRUSH));
  const OddLotBook* book = BookOf(buy);
  const auto at = static_cast<size_t>(item.itemData);
  // A row whose index is no longer in the book gets only its white background, and still its
  // selection and focus marks.
  if (book && at < book->count) {
    const OddLotBookEntry& e = book->entries[at];
    const int cw = AverageCharWidth(item.hDC);
    // With 7-pixel characters the three columns of a buy row end 63, 203 and 280 pixels from the
    // left edge; sell rows lie one pixel further right.
    int x = item.rcItem.left + (buy ? 0 : 1);
    SetBkMode(item.hDC, TRANSPARENT);
    DrawCell(item.hDC, item.rcItem, x, 9 * cw, OddLotOrderIdText(e.exchangeOrderId));
    x += 9 * cw;
    DrawCell(item.hDC, item.rcItem, x, 20 * cw, OddLotRateText(e.rate, buy));
    x += 20 * cw;
    DrawCell(item.hDC, item.rcItem, x, 11 * cw, OddLotQuantityText(e.quantity));
  }
  // The marks come last, because the white fill and the cell texts would otherwise be drawn over
  // them.
  if (item.itemState & ODS_SELECTED) DrawItemSelection(item, 0);
  if (item.itemState & ODS_FOCUS) DrawItemFocus(item, -1);
}

void DrawHeader(const DrawItemStruct& item) {
  if (!item.hDC) return;
  FillRect(item.hDC, &item.rcItem, GetStockObject(WHITE_BRUSH));
  const int cw = AverageCharWidth(item.hDC);
  // The header widths mix character widths with a fixed 55 pixels. With 7-pixel characters the
  // columns end at 57, 196 and 280 pixels, so the last one meets the quantity column of the rows.
  int x = item.rcItem.left + 1;
  SetBkMode(item.hDC, TRANSPARENT);
  DrawCell(item.hDC, item.rcItem, x, 8 * cw, "Ord ID");
  x += 8 * cw;
  DrawCell(item.hDC, item.rcItem, x, 12 * cw + 55, "Rate");
  x += 12 * cw + 55;
  DrawCell(item.hDC, item.rcItem, x, 12 * cw, "Qty");
}

// ---- Client type ---------------------------------------------------------------------------

bool Checked(Hwnd w, int id) { return IsDlgButtonChecked(w, id) == BST_CHECKED; }

void RestoreClientType(Hwnd w, bool keepRemembered) {
  OddLotGrabState& s = OddLotGrab();
  // Changing the combo box from code sends no CBN_SELCHANGE, so the client id field has to be
  // brought into step by the explicit call that follows.
  ComboBox(GetDlgItem(w, kGrabClientType)).SetCurSel(keepRemembered ? s.rememberedClientType : 0);
  SyncOddLotClientType(w);
}

// ---- Refresh answers -----------------------------------------------------------------------

void RefreshFailed(Hwnd w, std::string_view text) {
  OddLotGrabState& s = OddLotGrab();
  // Done before the error box opens, because a message box keeps dispatching messages: from here
  // on no book page matches the scrip and a grab finds nothing refreshed.
  s.refreshedScrip = -1;
  Beep();
  ErrorBox(w, text);
  Status(w, text);
  EnableOddLotGrabControls(w, true);
}

void RefreshReply(Hwnd w, WParam wParam, LParam lParam) {
  OddLotGrabState& s = OddLotGrab();
  // Guards against an answer that comes after the wait has ended or while a grab is waiting;
  // acting on it would end the wait of another request.
  if (s.inFlight != OddLotQuery::kRefresh) {
    Log("refresh answer with no refresh waiting: ignored");
    return;
  }
  if (wParam == ipc::AM_REQUEST_FAILED || lParam == 0) {
    EndAnswerWait(w);
    RefreshFailed(w, "Query for Grab Refresh Failed !!");
    return;
  }
  const auto* reply = reinterpret_cast<const protocol::OddLotRefreshReply*>(lParam);
  ForwardReplyToMessageScreen(kOddLotRefreshReplyMessage, reply, protocol::kOddLotReplyLength);
  // A status other than 0 is a refusal, and the host's own text is shown to the user. With status
  // 0 inFlight stays kRefresh, which BookRecord and BookEnd need in order to accept what follows.
  if (reply->status != 0) {
    EndAnswerWait(w);
    RefreshFailed(w, protocol::FixedText(reply->text));
    return;
  }
  // Accepted: the book pages and their end follow; the wait goes on until the end.
}

void BookRecord(Hwnd w, LParam lParam) {
  OddLotGrabState& s = OddLotGrab();
  if (lParam == 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  ForwardReplyToMessageScreen(kOddLotBookRecordMessage, bytes, sizeof(protocol::OddLotBookDownloadRecord));
  // The span always covers a whole record, so kShort cannot come back from the store call below.
  // The scrip code is read at byte 4, ahead of any look at the entries.
  const std::span<const uint8_t> page(bytes, sizeof(protocol::OddLotBookDownloadRecord));
  const auto code = static_cast<int32_t>(protocol::LoadLe32(bytes + 4));
  const int32_t index = FindScripByCode(code);
  if (!s.books) return;
  // A page of another scrip than the one refreshed is not taken: keeping it
  // would let the next grab take orders of a scrip the window does not show.
  if (index < 0 || s.inFlight != OddLotQuery::kRefresh || index != s.refreshedScrip) {
    Log("book page of scrip " + std::to_string(code) + " dropped: not the scrip refreshed");
    ErrorBox(w, "Refresh UMS Rcvd for Invalid Scrip!!");
    return;
  }
  const BookPageOutcome out = StoreOddLotBookRecord(*s.books, page);
  // Entries beyond the book's capacity are lost. If the host's total counts them, BookEnd finds
  // the difference: a total of 60 against 50 stored buys and no sells is a mismatch. Entries of an
  // unknown side are left out of the books in the same way.
  if (out.result == BookPageResult::kBookFull)
    ErrorBox(w, out.side == 'B' ? "Out of Odd Lot Buy Memory.All Slots Full!!" : "Out of Odd Lot Sell Memory.All Slots Full!!");
  else if (out.result == BookPageResult::kUnknownSide)
    Log("book page with side " + std::to_string(static_cast<int>(out.side)) + ": entries ignored");
}

void BookEnd(Hwnd w, LParam lParam) {
  OddLotGrabState& s = OddLotGrab();
  if (lParam == 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  ForwardReplyToMessageScreen(kOddLotBookEndMessage, bytes, sizeof(protocol::OddLotBookEnd));
  if (s.inFlight != OddLotQuery::kRefresh) {
    Log("book end with no refresh waiting: ignored");
    return;
  }
  // The wait ends and the buttons come back before the books are looked at, so every way out from
  // here leaves the window usable.
  EndAnswerWait(w);
  EnableOddLotGrabControls(w, true);
  Status(w, "");
  if (!s.books) return;
  const auto total = static_cast<int32_t>(protocol::LoadLe32(bytes + 4));
  const size_t buys = s.books->buy.count, sells = s.books->sell.count;
  // The lists are filled only when the total agrees with both books together, for example 12 for 5
  // buys and 7 sells. A negative total never agrees; the sign is tested first because the
  // conversion to size_t would make it a very large number.
  if (total >= 0 && static_cast<size_t>(total) == buys + sells) {
    if (buys == 0 && sells == 0) Status(w, "No Odd Lot Orders Available");
    else if (buys == 0) Status(w, "No Odd Lot Buy Orders Available");
    else if (sells == 0) Status(w, "No Odd Lot Sell Orders Available");
    FillList(w, true);
    FillList(w, false);
    SetFocus(GetDlgItem(w, kGrabScripIdList));
    return;
  }
  // On a mismatch nothing downloaded is kept, so no grab can be made from a partial book. The
  // reset also empties the status line and returns the sort key to rate.
  s.refreshedScrip = -1;
  Beep();
  ResetOddLotGrab(w);
  ErrorBox(w, "Mismatch in downloaded and rcvd grab refersh records");
}

// ---- Grab ----------------------------------------------------------------------------------

void LogGrab(int event, int16_t status, std::string_view text) {
  OddLotGrabState& s = OddLotGrab();
  // Writes one log entry for each odd lot of the last grab sent, all with the same status and
  // text. It has to run before another grab replaces the table.
  for (int i = 0; i < s.grabTable.count; ++i)
    s.hooks.appendOrderLog(event, s.grabTable.records[static_cast<size_t>(i)], status, text);
}

void GrabReply(Hwnd w, bool buy, WParam wParam, LParam lParam) {
  OddLotGrabState& s = OddLotGrab();
  // The waiting side must match as well: a buy answer does not end a sell grab. AnswerWaitEnded
  // relies on this test too and leaves inFlight set when it calls here.
  if (s.inFlight != (buy ? OddLotQuery::kGrabBuy : OddLotQuery::kGrabSell)) {
    Log(std::string(buy ? "buy" : "sell") + " grab answer with no such grab waiting: ignored");
    return;
  }
  EndAnswerWait(w);
  // Undoes what SendOddLotGrab disabled, the buttons and the list of the grabbed side, before it
  // is known whether the grab succeeded.
  EnableOddLotGrabControls(w, true);
  EnableWindow(GetDlgItem(w, buy ? kGrabBuyList : kGrabSellList), true);
  Status(w, "");
  const char side = buy ? 'S' : 'B';  // the trader's own side
  if (wParam == ipc::AM_REQUEST_FAILED || lParam == 0) {
    const std::string_view text = buy ? "Query for BUY Grab Failed !!" : "Query for SELL Grab Failed !!";
    Beep();
    ErrorBox(w, text);
    Status(w, text);
    SetFocus(GetDlgItem(w, kGrabScripIdList));
    // There is no host status to record when the request failed or timed out, so 0 is logged and
    // the event and text tell the outcome.
    LogGrab(kOrderLogGrabFailed, 0, text);
    return;
  }
  const auto* reply = reinterpret_cast<const protocol::OddLotGrabReply*>(lParam);
  ForwardReplyToMessageScreen(buy ? kOddLotBuyGrabReplyMessage : kOddLotSellGrabReplyMessage, reply,
                              protocol::kOddLotReplyLength);
  const std::string text(protocol::FixedText(reply->text));
  if (reply->status == 0) {
    // The refreshed scrip, not the one now chosen in the lists, is what the grab was made for. It
    // has to be read before the refresh below, which sets refreshedScrip anew.
    const ScripMasterRecord* scrip = Scrip(s.refreshedScrip);
    if (scrip && s.hooks.updateGroupLimitUsage.Available())
      s.hooks.updateGroupLimitUsage(scrip->ScripCode, s.grabValue, side);
    // The limits are charged only once the host has accepted, with the value summed while the
    // request was built and on the trader's own side. The captions are updated afterwards so that
    // they show the new usage.
    if (s.hooks.chargeGrossLimit.Available()) s.hooks.chargeGrossLimit(side, s.grabValue);
    if (s.hooks.updateLimitCaptions.Available()) s.hooks.updateLimitCaptions();
    LogGrab(kOrderLogGrabSent, reply->status, text);
    Log(std::string(buy ? "buy" : "sell") + " grab of " + std::to_string(s.grabTable.count) +
        " odd lots accepted: refreshing");
    // The grabbed orders may be gone from the host's book, so the lists are downloaded again. The
    // success text is set after this call because the refresh writes to the same status line.
    SendOddLotRefresh(w);
    SyncOddLotClientType(w);
    Status(w, buy ? "Buy Grab successful.Refreshing. Please wait..." : "Sell Grab successful.Refreshing. Please wait...");
    return;
  }
  Beep();
  Status(w, text);
  SetFocus(GetDlgItem(w, kGrabScripIdList));
  LogGrab(kOrderLogGrabFailed, reply->status, text);
}

void AnswerWaitEnded(Hwnd w) {
  OddLotGrabState& s = OddLotGrab();
  const OddLotQuery query = s.inFlight;
  // A Windows timer repeats until it is killed, so it is stopped first; otherwise the failure
  // would be handled again while an error box is open.
  KillTimer(w, kGrabAnswerWaitTimer);
  Log("no answer within the wait: handled as a failed request");
  switch (query) {
    case OddLotQuery::kRefresh:
      s.inFlight = OddLotQuery::kNone;
      RefreshFailed(w, "Query for Grab Refresh Failed !!");
      return;
    // Goes through the normal reply handler with a failure code, so a timeout gets the same
    // messages, log entries and re-enabled controls as a failed request. inFlight must still name
    // the grab at this point.
    case OddLotQuery::kGrabBuy: GrabReply(w, true, ipc::AM_REQUEST_FAILED, 0); return;
    case OddLotQuery::kGrabSell: GrabReply(w, false, ipc::AM_REQUEST_FAILED, 0); return;
    // KillTimer does not remove a WM_TIMER already in the queue, so the timer message can arrive
    // after the answer has ended the wait. There is nothing left to do then.
    case OddLotQuery::kNone: return;
  }
}

// Builds the order record kept for the log. The whole quantity is entered as total, pending and
// revealed. The client fields are not known yet and are filled in by SendOddLotGrab after the
// request has gone out.
OrderRecord GrabRecord(const ScripMasterRecord& scrip, const OddLotBookEntry& e, char side) {
  OddLotGrabState& s = OddLotGrab();
  OrderRecord r{};
  r.ScripCode = scrip.ScripCode;
  r.Retention = kRetentionNone;
  r.OrderType = 'O';
  r.Side = side;
  r.Rate = e.rate;
  r.TotalQty = e.quantity;
  r.PendingQty = e.quantity;
  r.RevealedQty = e.quantity;
  r.ExchangeOrderId = e.exchangeOrderId;
  r.ScripIndex = scrip.MasterIndex;
  const SessionState& session = Session();
  // The hook supplies only hour and minute; the seconds and the date come from the session in
  // either case.
  auto [hour, minute] = s.hooks.exchangeClock ? s.hooks.exchangeClock() : std::pair<int, int>{session.hour, session.minute};
  SetOrderStampTwoDigitYear(r, static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), session.second, session.day,
                            session.month, static_cast<uint8_t>(session.twoDigitYear));
  return r;
}

void StopGrab(Hwnd w) {
  OddLotGrabState& s = OddLotGrab();
  // The common way out for a grab given up after its buttons were disabled. The caller sets the
  // status text; without this call the buttons, and possibly a list, would stay disabled with no
  // answer coming to free them.
  EnableAll(w);
  // CurSel is negative when the type was typed rather than chosen; the first row is remembered in
  // that case.
  s.rememberedClientType = std::max(0, ComboBox(GetDlgItem(w, kGrabClientType)).CurSel());
}

void AfterGrabSentOrRefused(Hwnd w) {
  RestoreClientType(w, Checked(w, kGrabRetainClientType));
}

}  // namespace

// ---- The window's steps --------------------------------------------------------------------

OddLotGrabState& OddLotGrab() { return *StatePointer(); }
// Replaces the whole state object, so references taken earlier from OddLotGrab() must not be used
// after this call. Timers and the window itself are not touched.
void ResetOddLotGrabState() { StatePointer() = std::make_unique<OddLotGrabState>(); }

void SyncOddLotClientType(Hwnd w) {
  OddLotGrabState& s = OddLotGrab();
  // Only the first 7 characters are kept, and they come from the edit text, so a typed type counts
  // as much as a chosen one.
  s.clientTypeText = GetDlgItemText(w, kGrabClientType).substr(0, 7);
  const Hwnd client = GetDlgItem(w, kGrabClientId);
  if (s.clientTypeText == "OWN") {
    EnableWindow(client, false);
    SetWindowText(client, "OWN");
    return;
  }
  // A disabled field here means the type was OWN until now. Its text "OWN" is no client id, so it
  // is cleared, and Retain is unchecked so that the change starts with a fresh entry.
  if (!IsWindowEnabled(client)) {
    SetWindowText(client, "");
    CheckDlgButton(w, kGrabRetainClientId, BST_UNCHECKED);
  }
  EnableWindow(client, true);
}

// Empties the window for a new scrip or download. Callers set refreshedScrip and any status text
// after it, since both are cleared here. A waiting request is left waiting, but pages that still
// arrive for it no longer match refreshedScrip and are dropped. The client fields survive only
// when their Retain box is checked.
void ResetOddLotGrab(Hwnd w) {
  OddLotGrabState& s = OddLotGrab();
  s.sortKey = kOddLotSortByRate;
  CheckRadioButton(w, kGrabSortQuantityRadio, kGrabSortRateRadio, kGrabSortRateRadio);
  s.refreshedScrip = -1;
  if (s.books) s.books->Clear();
  ListBox(GetDlgItem(w, kGrabBuyList)).Reset();
  ListBox(GetDlgItem(w, kGrabSellList)).Reset();
  for (int id : {kGrabBuyOrdersTotal, kGrabSellOrdersTotal, kGrabBuyQtyTotal, kGrabSellQtyTotal})
    SetDlgItemText(w, id, "");
  if (!Checked(w, kGrabRetainClientId)) SetDlgItemText(w, kGrabClientId, "");
  if (!Checked(w, kGrabRetainClientType)) ComboBox(GetDlgItem(w, kGrabClientType)).SetCurSel(0);
  Status(w, "");
  SyncOddLotClientType(w);
}

void SendOddLotRefresh(Hwnd w) {
  OddLotGrabState& s = OddLotGrab();
  const int32_t byId = SelectedScrip(w, kGrabScripIdList);
  // The two lists must name the same scrip, compared by master index. This and the quantity check
  // come before the reset, so a refused refresh leaves the present lists as they are.
  if (byId < 0 || byId != SelectedScrip(w, kGrabScripCodeList)) {
    Status(w, "Please check Scrip Id and Scrip Code");
    SetFocus(GetDlgItem(w, kGrabScripIdList));
    return;
  }
  // Nine digits at most, so the largest value is 999999999, which fits a signed 32-bit number. The
  // conversion further down needs no overflow test because of this.
  const std::string upper = GetDlgItemText(w, kGrabUpperLimitQty).substr(0, 9);
  if (FindIllegalChar(upper, "0123456789") != std::string_view::npos) {
    for (int i = 0; i < 3; ++i) Beep();
    Status(w, "Invalid Upper Limit Qty");
    return;
  }
  if (!s.books) {
    Status(w, "Odd Lot Grab BUY Memory Allocation Failed !");
    return;
  }
  ResetOddLotGrab(w);
  EnableOddLotGrabControls(w, false);
  // Must follow the reset, which sets it to -1, and be in place before the first page arrives,
  // because BookRecord compares each page's scrip with it.
  s.refreshedScrip = byId;
  protocol::OddLotRefreshRequest request{};
  request.code = protocol::kOddLotRefreshCode;
  request.scripCode = Scrip(byId)->ScripCode;
  // The sub-trader id goes into the upper 16 bits: id 5 is sent as 0x00050000.
  request.subTrader = static_cast<uint32_t>(Logon().subTraderId) << 16;
  // An empty field is sent as -1, which keeps it apart from a typed 0.
  request.upperLimitQty = upper.empty() ? -1 : static_cast<int32_t>(std::strtol(upper.c_str(), nullptr, 10));
  // A negative result means the request was not taken, so no answer will come: the buttons are
  // freed at once and no wait is armed.
  if (SendHostRequest(&request, sizeof request, 0, w) < 0) {
    ErrorBox(w, "Can not Refresh Qry. All SLots Full!!");
    EnableOddLotGrabControls(w, true);
    return;
  }
  Status(w, "Downloading. Please wait ...");
  ArmAnswerWait(w, OddLotQuery::kRefresh);
}

// The side names the book being grabbed from. Checks run from the cheapest to those needing the
// whole sum, and the first that fails ends the grab with nothing sent. From the point where the
// buttons are disabled, each refusal leaves through StopGrab. After a successful send the buttons
// and the list stay disabled until GrabReply.
void SendOddLotGrab(Hwnd w, char side) {
  OddLotGrabState& s = OddLotGrab();
  if (side != 'B' && side != 'S') {
    Status(w, "Invalid Transaction Type other than B/S.");
    return;
  }
  const bool buy = side == 'B';
  const char own = buy ? 'S' : 'B';  // grabbing buy odd lots sells to them
  const int32_t byId = SelectedScrip(w, kGrabScripIdList);
  if (byId < 0 || byId != SelectedScrip(w, kGrabScripCodeList)) {
    Status(w, "Please check Scrip Id and Scrip Code");
    SetFocus(GetDlgItem(w, kGrabScripIdList));
    return;
  }
  EnableOddLotGrabControls(w, false);
  s.grabTable = OddLotGrabTable{};
  const OddLotBook* book = BookOf(buy);
  // The grab uses the scrip whose book was downloaded. It is null after a reset, a failed refresh
  // or a mismatch, and the grab is then refused.
  const ScripMasterRecord* scrip = Scrip(s.refreshedScrip);
  const ListBox list(GetDlgItem(w, buy ? kGrabBuyList : kGrabSellList));
  const std::vector<int> rows = list.SelectedItems();
  // 2.
  if (!scrip) {
    Status(w, "Scrip Information not refreshed !!");
    StopGrab(w);
    return;
  }
  if (!book || book->count == 0) {
    Status(w, buy ? "No Odd Lot Buy Orders for this scrip !!" : "No Odd Lot Sell Orders for this scrip !!");
    StopGrab(w);
    return;
  }
  if (rows.empty()) {
    Status(w, buy ? "No Odd Lot Buy Orders Selected for Grab !!" : "No Odd Lot Sell Orders Selected for Grab !!");
    StopGrab(w);
    return;
  }
  // Keeps the selection from being changed by the user while the rows are checked and the answer
  // is awaited. StopGrab or GrabReply enables the list again.
  EnableWindow(list.Handle(), false);
  // This test also bounds n in the loop below, which indexes both the request entries and the grab
  // table.
  if (rows.size() > static_cast<size_t>(kMaxOddLotsPerGrab)) {
    char text[80];
    std::snprintf(text, sizeof text, "Can not Grab more than %d Odd lots at a time !!", kMaxOddLotsPerGrab);
    Status(w, text);
    StopGrab(w);
    return;
  }
  // 3. Every row's checks in list order.
  protocol::OddLotGrabRequest request{};  // zeros after the count, whatever an earlier grab held
  s.grabValue = 0;
  int n = 0;
  for (int row : rows) {
    const auto at = static_cast<size_t>(list.ItemData(row));
    if (at >= book->count) continue;
    const OddLotBookEntry& e = book->entries[at];
    // A price found unreasonable is not refused outright. The user is asked for each such row,
    // with No as the default button, and any answer but Yes gives up the whole grab.
    if (!CheckPriceReasonability(e.rate / 100.0, s.refreshedScrip) &&
        Box(w, kOutOfRangeQuestion, "WARNING", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
      StopGrab(w);
      return;
    }
    // Rates are in paise, so the sum is in rupees: a rate of 12345 with quantity 7 adds 123.45 * 7
    // = 864.15.
    const double value = e.rate / 100.0 * e.quantity;
    s.grabValue += value;
    // The limit is tested against the running sum, so the row that crosses it stops the grab. The
    // hook takes paise; adding 0.5 rounds before the cut to an integer, so 864.15 becomes 86415. A
    // hook that is not available means the check is left out.
    if (s.hooks.checkNetValueLimit.Available() &&
        !s.hooks.checkNetValueLimit(static_cast<int64_t>(s.grabValue * 100.0 + 0.5), own, scrip->Segment)) {
      s.grabValue -= value;
      Status(w, "This Grab exceeds your NetValue");
      Beep();
      Box(w, "This Grab exceeds your NetValue", "ERR", MB_OK | MB_ICONERROR);
      StopGrab(w);
      return;
    }
    // The request and the grab table are filled at the same position n, which keeps them in step
    // even when a row was skipped above.
    request.entries[n] = {e.exchangeOrderId, e.quantity, e.rate};
    s.grabTable.records[static_cast<size_t>(n)] = GrabRecord(*scrip, e, side);
    ++n;
    if (s.hooks.lacksAvmRights.Available() && s.hooks.lacksAvmRights() && scrip->AvmFlag == 'Y') {
      Status(w, "Trading in AVM scrips - not allowed");
      StopGrab(w);
      return;
    }
    std::string group;
    // Like the net value, the group limit sees the sum up to this row. The hook hands back the
    // group's name for the message.
    if (s.hooks.checkGroupLimit.Available() && !s.hooks.checkGroupLimit(scrip->ScripCode, s.grabValue, own, group)) {
      Status(w, "GrossGroupLimit violates for GROUP  " + group);
      StopGrab(w);
      return;
    }
  }
  // 4.
  if (s.hooks.remainingGrossLimit.Available() && s.hooks.remainingGrossLimit(own) < s.grabValue) {
    Status(w, buy ? "Gross Sell Limit exceeds !!" : "Gross Buy Limit exceeds !!");
    StopGrab(w);
    return;
  }
  // 5. The client.
  std::string client;
  if (!ReadClientId(w, kGrabClientId, kGrabStatusLine, client)) {
    StopGrab(w);
    return;
  }
  // Starts as the text read, so the id is still complete when the short client check is not
  // available. The check may replace it with a full id, and a result other than 0 stops the grab.
  std::string complete = client;
  if (s.hooks.checkShortClientList.Available() &&
      s.hooks.checkShortClientList(w, client, kShortClientMode, s.clientTypeText, kGrabClientId, complete) != 0) {
    StopGrab(w);
    SetFocus(GetDlgItem(w, kGrabClientId));
    return;
  }
  // The shortened id is written back to the field, so the window shows the id that goes into the
  // request.
  complete = complete.substr(0, kClientIdMax);
  SetDlgItemText(w, kGrabClientId, complete);
  const ComboBox types(GetDlgItem(w, kGrabClientType));
  // Refused only when nothing is chosen and nothing is typed; typed text alone is enough to go on
  // to the type code.
  if (types.CurSel() < 0 && s.clientTypeText.empty()) {
    Status(w, "Invalid InsitutionID !!");
    StopGrab(w);
    return;
  }
  const int16_t clientType = GetClientTypeCode(s.clientTypeText, own);
  // 6.
  request.code = buy ? protocol::kOddLotBuyGrabCode : protocol::kOddLotSellGrabCode;
  request.scripCode = scrip->ScripCode;
  request.subTrader = static_cast<uint32_t>(Logon().subTraderId) << 16;
  request.count = static_cast<int16_t>(n);
  protocol::SetFixedText(request.clientId, complete);
  request.clientType = static_cast<uint16_t>(clientType);
  request.locationId = Session().locationId;
  if (SendHostRequest(&request, sizeof request, 0, w) < 0) {
    Box(w, "Can not Send Grab Qry. All SLots Full!!", "ERR", MB_OK | MB_ICONERROR);
    StopGrab(w);
    AfterGrabSentOrRefused(w);
    return;
  }
  Status(w, "Please Wait...");
  // The client was checked only after the rows, so the records receive these fields now. They are
  // copied from the request, which makes the log agree with what was sent.
  for (int i = 0; i < n; ++i) {
    OrderRecord& r = s.grabTable.records[static_cast<size_t>(i)];
    std::memcpy(r.ClientId, request.clientId, sizeof r.ClientId);
    r.ClientType = static_cast<uint16_t>(clientType);
    r.LocationId = request.locationId;
  }
  // Set only after the send, so LogGrab covers exactly the odd lots that went to the host.
  s.grabTable.count = n;
  // From here the answer is accepted only for this side. The buttons stay disabled because nothing
  // on this path calls StopGrab.
  ArmAnswerWait(w, buy ? OddLotQuery::kGrabBuy : OddLotQuery::kGrabSell);
  AfterGrabSentOrRefused(w);
}

namespace {

// ---- Type-ahead ----------------------------------------------------------------------------

void SelectBoth(Hwnd w, int position) {
  // The same position can be set in both lists because InitDialog fills them alike. Recording it
  // in appliedSelection keeps a later close-up at this position from resetting the window, and the
  // details are shown here because SetCurSel sends no notification.
  ComboBox(GetDlgItem(w, kGrabScripIdList)).SetCurSel(position);
  ComboBox(GetDlgItem(w, kGrabScripCodeList)).SetCurSel(position);
  OddLotGrab().appliedSelection = position;
  ShowScripDetails(w);
}

void TypeAhead(Hwnd combo, char c) {
  OddLotGrabState& s = OddLotGrab();
  const Hwnd w = GetParent(combo);
  const bool byId = GetDlgCtrlID(combo) == kGrabScripIdList;
  std::string& typed = byId ? s.typedId : s.typedCode;
  // Characters beyond 39 for an id or 7 for a code are dropped until the timer clears the text.
  if (typed.size() >= (byId ? 39u : 7u)) return;
  // The first character starts a 2-second timer that later ones do not restart, so a prefix
  // consists of what is typed within 2 seconds of its start. The window is reset once here rather
  // than at each character.
  if (typed.empty()) {
    SetTimer(w, byId ? kGrabScripIdTypeAheadTimer : kGrabScripCodeTypeAheadTimer, 2000, nullptr);
    s.searchPosition = 0;
    ResetOddLotGrab(w);
  }
  typed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const ComboBox box(combo);
  const int count = box.Count();
  if (byId) {
    // The search goes on from the last match: a row that did not fit the shorter prefix cannot fit
    // the longer one. After "A" matched at row 4, "AB" is looked for from row 4 on.
    for (int i = std::max(0, s.searchPosition); i < count; ++i) {
      const ScripMasterRecord* scrip = Scrip(static_cast<int32_t>(box.ItemData(i)));
      // The compared length is held to the size of the field, so a long typed text does not read
      // past the end of the id.
      if (scrip && std::strncmp(scrip->ScripId, typed.c_str(), std::min(typed.size(), sizeof scrip->ScripId)) == 0) {
        s.searchPosition = i;
        SelectBoth(w, i);
        return;
      }
    }
    return;
  }
  // Codes in code order: the equity scrip of the lowest code that starts with the digits.
  int best = -1;
  int32_t bestCode = 0;
  for (int i = 0; i < count; ++i) {
    const ScripMasterRecord* scrip = Scrip(static_cast<int32_t>(box.ItemData(i)));
    if (!scrip) continue;
    const std::string code = std::to_string(scrip->ScripCode);
    // The prefix is compared as text and the winner chosen by number. Typing "50" with codes 7050,
    // 5012 and 5001 in the list selects 5001. A code shorter than the typed text never matches.
    if (code.compare(0, typed.size(), typed) == 0 && (best < 0 || scrip->ScripCode < bestCode)) {
      best = i;
      bestCode = scrip->ScripCode;
    }
  }
  if (best >= 0) SelectBoth(w, best);
}

LResult OddLotScripTypeAheadProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  // Printable ASCII is consumed here, which keeps the combo box's own keyboard search from moving
  // the selection as well. Control characters and other messages go on to the saved procedure.
  if (m == WM_CHAR && wp >= 0x20 && wp < 0x7F) {
    TypeAhead(h, static_cast<char>(wp));
    return 0;
  }
  return CallWindowProc(g_scripListProc, h, m, wp, lp);
}

// ---- Messages ------------------------------------------------------------------------------

void InitDialog(Hwnd w) {
  OddLotGrabState& s = OddLotGrab();
  s.window = w;
  // Leaving early keeps books null and the lists empty, so Command turns away the actions that
  // need them. The flag takes the same path as a real allocation failure.
  if (s.failBookAllocation) {
    Box(w, "Odd Lot Grab BUY Memory Allocation Failed !", "ERROR", MB_OK | MB_ICONERROR);
    return;
  }
  // The nothrow form returns null instead of throwing, which lets the failure be shown in a box.
  s.books.reset(new (std::nothrow) OddLotBooks());
  if (!s.books) {
    Box(w, "Odd Lot Grab BUY Memory Allocation Failed !", "ERROR", MB_OK | MB_ICONERROR);
    return;
  }
  TrimSystemMenu(w);
  // Both lists are combo boxes of the same class, so the procedure saved from the first serves the
  // second too.
  g_scripListProc = SubclassWindow(GetDlgItem(w, kGrabScripIdList), OddLotScripTypeAheadProc);
  SubclassWindow(GetDlgItem(w, kGrabScripCodeList), OddLotScripTypeAheadProc);
  const auto& master = ScripMaster().scripMaster;
  // Both lists get the same scrips in the same order, those of segment 'E'. The rest of the window
  // builds on this: one position means the same scrip in both, while the item data holds its
  // master index.
  for (int id : {kGrabScripIdList, kGrabScripCodeList}) {
    const ComboBox box(GetDlgItem(w, id));
    for (size_t i = 0; i < master.size(); ++i)
      if (master[i].Segment == 'E') box.AddData(i);
    box.SetCurSel(0);
  }
  s.appliedSelection = 0;
  ShowScripDetails(w);
  // The header lists need one row each, or Windows would never ask for them to be drawn; the value
  // 0 itself is not used.
  ListBox(GetDlgItem(w, kGrabBuyHeader)).AddData(0);
  ListBox(GetDlgItem(w, kGrabSellHeader)).AddData(0);
  const ComboBox types(GetDlgItem(w, kGrabClientType));
  for (const ClientTypeRow& row : ClientTypeTable) types.AddString(protocol::FixedText(row.Name));
  types.SetCurSel(0);
  s.sortKey = kOddLotSortByRate;
  CheckRadioButton(w, kGrabSortQuantityRadio, kGrabSortRateRadio, kGrabSortRateRadio);
  s.refreshedScrip = -1;
  RestoreWindowPosition(kOddLotGrabPosition, w);
  // The field takes no more characters than a client id may have, matching the cut made before a
  // grab is sent.
  Edit(GetDlgItem(w, kGrabClientId)).SetLimit(kClientIdMax);
  SyncOddLotClientType(w);
}

void ShowOrHide(Hwnd w) {
  OddLotGrabState& s = OddLotGrab();
  // One message serves both directions, so closing a visible window only hides it: the books, the
  // state and any running wait go on.
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    if (s.hooks.checkToolbarButton) s.hooks.checkToolbarButton(false);
  } else {
    if (s.hooks.updateLimitCaptions.Available()) s.hooks.updateLimitCaptions();
    if (s.hooks.checkToolbarButton) s.hooks.checkToolbarButton(true);
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    SetFocus(GetDlgItem(w, kGrabScripIdList));
    CheckRadioButton(w, kGrabSortQuantityRadio, kGrabSortRateRadio,
                     s.sortKey == kOddLotSortByQuantity ? kGrabSortQuantityRadio : kGrabSortRateRadio);
  }
  if (!Checked(w, kGrabRetainClientType)) RestoreClientType(w, false);
}

void ScripNotice(Hwnd w, int id, uint32_t code) {
  OddLotGrabState& s = OddLotGrab();
  // Only notices that can settle a selection are handled; moves such as opening the list pass by.
  if (code != CBN_SELENDOK && code != CBN_SELCHANGE && code != CBN_CLOSEUP && code != CBN_SELENDCANCEL) return;
  const int position = ComboBox(GetDlgItem(w, id)).CurSel();
  if (position < 0) return;
  // The two lists are kept on the same position; choosing (again) resets the window.
  ComboBox(GetDlgItem(w, id == kGrabScripIdList ? kGrabScripCodeList : kGrabScripIdList)).SetCurSel(position);
  // The list also closes when nothing new was chosen. Without this test, just opening and closing
  // it would throw away the downloaded books.
  if (code == CBN_CLOSEUP && position == s.appliedSelection) return;
  s.appliedSelection = position;
  ResetOddLotGrab(w);
  ShowScripDetails(w);
}

void Command(Hwnd w, int id, uint32_t code) {
  OddLotGrabState& s = OddLotGrab();
  const bool ready = s.books != nullptr;  // nothing of the window works without its books
  switch (id) {
    case IDCANCEL:
      // Hides the window instead of destroying it, and does nothing when it is already hidden.
      if (IsWindowVisible(w)) {
        ShowWindow(w, SW_HIDE);
        if (s.hooks.checkToolbarButton) s.hooks.checkToolbarButton(false);
        // The next visible window below takes the focus.
        Hwnd below = GetWindow(w, GW_HWNDNEXT);
        while (below != 0 && !IsWindowVisible(below)) below = GetWindow(below, GW_HWNDNEXT);
        if (below != 0) SetFocus(below);
      }
      return;
    case kGrabScripIdList:
    case kGrabScripCodeList:
      if (ready) ScripNotice(w, id, code);
      return;
    case kGrabRefreshButton:
      if (ready && code == BN_CLICKED) SendOddLotRefresh(w);
      return;
    case kGrabBuyButton:
    case kGrabSellButton:
      if (ready && code == BN_CLICKED) SendOddLotGrab(w, id == kGrabBuyButton ? 'B' : 'S');
      return;
    // Only the key changes here. The rows keep their order until a Sort button or the end of a
    // download fills the lists again, and starting a refresh sets the key back to rate.
    case kGrabSortQuantityRadio: s.sortKey = kOddLotSortByQuantity; return;
    case kGrabSortRateRadio: s.sortKey = kOddLotSortByRate; return;
    case kGrabSortBuyButton:
    case kGrabSortSellButton:
      if (ready && code == BN_CLICKED) SortList(w, id == kGrabSortBuyButton);
      return;
    case kGrabSelectAllBuyButton:
    case kGrabSelectAllSellButton:
      if (ready && code == BN_CLICKED) SelectAll(w, id == kGrabSelectAllBuyButton);
      return;
    case kGrabBuyList:
    case kGrabSellList:
      // Reached for the user's own selections, not for those set by SelectAll or Deselect, so the
      // handler cannot call itself through the other list.
      if (ready && code == LBN_SELCHANGE) SelectionChanged(w, id == kGrabBuyList);
      return;
    case kGrabClientType:
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_SELENDOK) SyncOddLotClientType(w);
      return;
    case kGrabRetainClientType:
      // Unchecking Retain puts the first client type back at once; checking it changes nothing
      // until the next reset.
      if (!Checked(w, kGrabRetainClientType)) RestoreClientType(w, false);
      return;
    case kGrabRetainClientId:
      if (!Checked(w, kGrabRetainClientId)) SetDlgItemText(w, kGrabClientId, "");
      return;
    default: return;
  }
}

int Compare(const CompareItemStruct& c) {
  const bool buy = c.CtlID == kGrabBuyList;
  const OddLotBook* book = BookOf(buy);
  // Rows without an entry in the book compare as equal, so the list gets a valid answer and no old
  // entry is read.
  if (!book || c.itemData1 >= book->count || c.itemData2 >= book->count) return 0;
  return CompareOddLots(book->entries[c.itemData1], book->entries[c.itemData2], buy, OddLotGrab().sortKey);
}

}  // namespace

const DialogTemplate DLGODDGRAB{"DLGODDGRAB",
                                "Grab Odd Lots",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                                DlgRect{0, 0, 404, 250},
                                DialogFont{"System", 10},
                                Items()};

// Handled messages mostly return 1. WM_COMPAREITEM is different: its return value is the
// comparison itself, which the sorted lists use to place a row.
intptr_t OddLotGrabDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  OddLotGrabState& s = OddLotGrab();
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case ipc::AM_SHOW_HIDE:
    case WM_CLOSE: ShowOrHide(w); return 1;
    case WM_COMMAND: Command(w, LOWORD(wParam), HIWORD(wParam)); return 1;
    case kOddLotRefreshReplyMessage: RefreshReply(w, wParam, lParam); return 1;
    case kOddLotBookRecordMessage: BookRecord(w, lParam); return 1;
    case kOddLotBookEndMessage: BookEnd(w, lParam); return 1;
    case kOddLotBuyGrabReplyMessage:
    case kOddLotSellGrabReplyMessage: GrabReply(w, message == kOddLotBuyGrabReplyMessage, wParam, lParam); return 1;
    case WM_TIMER:
      // Three timers share this message. The two type-ahead timers work as one-shots: the first
      // tick forgets the typed prefix and the search position, and the timer is killed so that it
      // does not repeat.
      if (wParam == kGrabAnswerWaitTimer) {
        AnswerWaitEnded(w);
      } else if (wParam == kGrabScripIdTypeAheadTimer || wParam == kGrabScripCodeTypeAheadTimer) {
        (wParam == kGrabScripIdTypeAheadTimer ? s.typedId : s.typedCode).clear();
        KillTimer(w, wParam);
        s.searchPosition = 0;
      }
      return 1;
    case WM_COMPAREITEM:
      if (const auto* c = reinterpret_cast<const CompareItemStruct*>(lParam)) return Compare(*c);
      return 0;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        switch (item->CtlID) {
          case kGrabScripIdList: DrawScripNameItem(*item); break;
          case kGrabScripCodeList: DrawScripCodeItem(*item); break;
          case kGrabBuyList: DrawBookRow(*item, true); break;
          case kGrabSellList: DrawBookRow(*item, false); break;
          case kGrabBuyHeader:
          case kGrabSellHeader: DrawHeader(*item); break;
          default: break;
        }
      }
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(GetDlgItem(w, kGrabScripIdList));
      return 0;
    case WM_DESTROY:
      // Once the books are gone BookOf returns null, so a drawing or compare request that still
      // comes in finds no entries. The wait timer is stopped too, as its window is going away.
      s.books.reset();
      SaveWindowPosition(kOddLotGrabPosition, w);
      KillTimer(w, kGrabAnswerWaitTimer);
      s.window = 0;
      return 0;
    default: return 0;
  }
}

Hwnd CreateOddLotGrabWindow(Hwnd mainWindow) {
  // The dialog is modeless, so this returns at once with the window handle. WM_INITDIALOG has
  // already run by then, and a result of 0 is passed on to the caller after the error box.
  const Hwnd w = CreateDialog(DLGODDGRAB, mainWindow, OddLotGrabDlgProc);
  if (w == 0) Box(mainWindow, "Odd Lot Grab Dialog creation Failed !!", "ERROR", MB_OK | MB_ICONERROR);
  return w;
}

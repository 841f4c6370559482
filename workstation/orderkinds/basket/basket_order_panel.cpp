/*
 * Runs the part of the basket window that shows placed basket orders. Choosing a client fills the
 * list of basket order ids, and the id chosen there decides which orders Refresh lists, which
 * basket is deleted and which is saved. List items carry indexes into the basket store, not text,
 * and rows and statistics are built from the store on demand. Host notices enter through the seams
 * set by WireBasketPanelSeams, which add orders and move the lists to a new basket order. The
 * panel state holds the statistics text and the flag asking for the newest id to be selected.
 */
#include "workstation/orderkinds/basket/basket_order_panel.h"

#include <cstdio>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/basket/basket_dialog_parts.h"
#include "workstation/orderkinds/basket/basket_entry_window.h"
#include "workstation/orderkinds/basket/basket_notices.h"
#include "workstation/orderkinds/basket/basket_order_log.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orders/book/order_table.h"

using namespace platform;

namespace {

// ResetBasketPanel replaces this object, which ends the life of references from BasketPanel() and
// of the statistics text returned from it.
BasketPanelState* g_panel = new BasketPanelState;

constexpr ColorRef kGrey = RGB(128, 128, 128);
constexpr ColorRef kBuyBlue = RGB(0, 0, 200);
constexpr ColorRef kSellRed = RGB(200, 0, 0);
constexpr ColorRef kBlack = RGB(0, 0, 0);

void PanelStatus(Hwnd dialog, std::string_view text) { SetDlgItemText(dialog, kBasketStatus, text); }

void FocusBasketIds(Hwnd dialog) { SetFocus(GetDlgItem(dialog, kBasketIdList)); }

void EnablePanelButtons(Hwnd dialog, bool enable) {
  for (int id : {kBasketAdd, kBasketDelete, kBasketRefresh}) EnableWindow(GetDlgItem(dialog, id), enable);
}

// The format must hold exactly one conversion for a double; the result is cut at 63 characters.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The record's order: the live one, or for statuses 82 and 84 its copy.
const OrderRecord* RecordOrder(const BasketOrderRecord& r) {
  // OrderIndex counts in one of two tables depending on the status, so the status has to be looked
  // at before the index is used.
  if (IsKilledBasketStatus(r.Status)) return KilledBasketOrderAt(r.OrderIndex);
  return r.OrderIndex >= 0 ? OrderAt(r.OrderIndex) : nullptr;
}

const BasketClientEntry* ClientEntry(int32_t index) {
  const BasketStoreState& s = BasketStore();
  // The range check also takes the -1 that ChosenEntry returns, so callers can pass its result
  // straight on.
  return index >= 0 && index < s.clientCount ? &s.clients[size_t(index)] : nullptr;
}

// The client list index an item of a drop-down list carries; -1 none chosen.
int32_t ChosenEntry(Hwnd dialog, int list) {
  const LResult sel = SendBasketControl(dialog, list, CB_GETCURSEL);
  if (sel < 0) return -1;
  return int32_t(SendBasketControl(dialog, list, CB_GETITEMDATA, WParam(sel)));
}

// The drop-down lists are owner-drawn and hold no strings, so the value passed in place of a text
// becomes the item data that ChosenEntry reads back.
void AddOrderIdItem(Hwnd dialog, int32_t entry) { SendBasketControl(dialog, kBasketPanelOrderIds, CB_ADDSTRING, 0, LParam(entry)); }

void ShowStatisticsLine(Hwnd dialog, bool shown) {
  SendBasketControl(dialog, kBasketPanelStatistics, LB_RESETCONTENT);
  // The item itself carries 0; the text lies in BasketPanelState::statistics, which callers build
  // before showing the line.
  if (shown) SendBasketControl(dialog, kBasketPanelStatistics, LB_ADDSTRING, 0, 0);
}

void ClientSelected(Hwnd dialog) {
  BasketPanelState& p = BasketPanel();
  SendBasketControl(dialog, kBasketPanelOrderIds, CB_RESETCONTENT);
  const int32_t chosen = ChosenEntry(dialog, kBasketPanelClientIds);
  const BasketClientEntry* entry = ClientEntry(chosen);
  if (!entry) {
    PanelStatus(dialog, "Basket order ids couldn't be populated");
    return;
  }
  const BasketStoreState& s = BasketStore();
  LResult select = 0;
  // Client entry 0 selects no single client: the ids of all entries from 1 up are listed. Entry 0
  // itself is not offered as a basket order in either branch.
  if (chosen == 0) {
    for (int32_t e = 1; e < s.clientCount; ++e) AddOrderIdItem(dialog, e);
    // Items are appended unsorted, so the last is the newest: with three ids the selection is 2.
    // The flag stays set in this branch.
    if (p.selectNewest) select = SendBasketControl(dialog, kBasketPanelOrderIds, CB_GETCOUNT) - 1;
  } else {
    const std::string client(BasketText(entry->ClientId));
    const uint64_t basketOrderId = entry->BasketOrderId;
    for (int32_t e = 1; e < s.clientCount; ++e) {
      // A client has one entry per basket order, so entries are matched by client text rather than
      // by index.
      if (BasketText(s.clients[size_t(e)].ClientId) != client) continue;
      // The count before adding is the position the new item will get: with two ids listed, this
      // one lands at 2.
      const LResult at = SendBasketControl(dialog, kBasketPanelOrderIds, CB_GETCOUNT);
      AddOrderIdItem(dialog, e);
      // Unless the newest is wanted, the id belonging to the chosen entry itself is selected.
      if (!p.selectNewest && s.clients[size_t(e)].BasketOrderId == basketOrderId) select = at;
    }
    if (p.selectNewest) select = SendBasketControl(dialog, kBasketPanelOrderIds, CB_GETCOUNT) - 1;
    p.selectNewest = false;
  }
  // With an empty list and the newest wanted, select is -1 and is raised to 0.
  SendBasketControl(dialog, kBasketPanelOrderIds, CB_SETCURSEL, WParam(select < 0 ? 0 : select));
}

void Refresh(Hwnd dialog) {
  PanelStatus(dialog, "");
  SendBasketControl(dialog, kBasketPanelOrderList, LB_RESETCONTENT);
  // 0 means no basket order is chosen; the loop then matches nothing, and both the order list and
  // the statistics stay empty.
  const uint64_t shown = ShownBasketOrderId(dialog);
  const BasketStoreState& s = BasketStore();
  int32_t firstMatch = -1, lastAccepted = -1;
  for (int32_t i = 0; i < s.count; ++i) {
    const BasketOrderRecord& r = s.records[size_t(i)];
    const uint64_t id = r.BasketOrderId;
    if (shown == 0 || id != shown || r.Status == kBasketNoOrder || r.Status == kBasketCreated) continue;
    if (firstMatch < 0) firstMatch = i;
    if (r.Status == kBasketAccepted) {
      // Noted before the order is looked up, so an accepted record without an order still counts
      // for the statistics though it gets no row.
      lastAccepted = i;
      if (!RecordOrder(r)) continue;
    }
    SendBasketControl(dialog, kBasketPanelOrderList, LB_ADDSTRING, 0, LParam(i));
  }
  // The last accepted record is preferred, else the first match. For matches 4, 6 and 9 with only
  // 6 accepted, 6 is used; with none accepted, 4.
  const int32_t statistics = lastAccepted >= 0 ? lastAccepted : firstMatch;
  if (statistics >= 0) BuildBasketStatistics(statistics);
  ShowStatisticsLine(dialog, statistics >= 0);
}

bool NoRecordsShown(Hwnd dialog) {
  // Refresh has to have filled the list, or notices to have added to it, before Delete or Save
  // will go on.
  if (SendBasketControl(dialog, kBasketPanelOrderList, LB_GETCOUNT) > 0 && BasketStore().count > 0) return false;
  MessageBeep(0xFFFFFFFF);
  PanelStatus(dialog, "No records present!");
  return true;
}

void DeleteBasket(Hwnd dialog) {
  PanelStatus(dialog, "");
  if (NoRecordsShown(dialog)) {
    FocusBasketIds(dialog);
    return;
  }
  // Disabled before the question appears and kept so after a queued request, which prevents a
  // second deletion from being started meanwhile.
  EnablePanelButtons(dialog, false);
  const int answer = BasketBox(dialog, "Are you sure you Want to delete This basket order", "Message", MB_YESNO);
  if (answer != IDYES) {
    EnablePanelButtons(dialog, true);
    FocusBasketIds(dialog);
    return;
  }
  // One record is enough, whichever it is, since the request deletes the whole basket order it
  // belongs to.
  const int32_t record = FindBasketOrderRecord(dialog);
  // Otherwise the buttons come back with the host's reply.
  if (record < 0 || SendBasketDeleteRequest(record) == 0) {
    EnablePanelButtons(dialog, true);
    FocusBasketIds(dialog);
  }
}

void Save(Hwnd dialog) {
  if (NoRecordsShown(dialog)) return;
  SaveBasketOrderFile(ShownBasketOrderId(dialog));
}

// After an accepted notice: a new basket order id joins the client list and
// the Client IDs list, and the lists move to it.
void NoteNewBasketOrders(Hwnd dialog) {
  BasketStoreState& s = BasketStore();
  // Entries from this count upwards are taken as new. This, like the indexes already stored in the
  // lists, relies on earlier entries keeping their places when the client list is built again.
  const int32_t before = s.clientCount;
  if (!BuildBasketClientList() || s.clientCount == before) return;
  for (int32_t e = before; e < s.clientCount; ++e) {
    const std::string client(BasketText(s.clients[size_t(e)].ClientId));
    bool listed = false;
    const LResult items = SendBasketControl(dialog, kBasketPanelClientIds, CB_GETCOUNT);
    for (LResult item = 0; item < items && !listed; ++item) {
      const BasketClientEntry* other = ClientEntry(int32_t(SendBasketControl(dialog, kBasketPanelClientIds, CB_GETITEMDATA, WParam(item))));
      // The client list shows a client once, so a further basket order of a listed client adds no
      // item there.
      listed = other && BasketText(other->ClientId) == client;
    }
    if (!listed) SendBasketControl(dialog, kBasketPanelClientIds, CB_ADDSTRING, 0, LParam(e));
  }
  // Set before ClientSelected, which reads it to choose the last id instead of the client's own.
  BasketPanel().selectNewest = true;
  if (SendBasketControl(dialog, kBasketPanelClientIds, CB_GETCURSEL) < 0) SendBasketControl(dialog, kBasketPanelClientIds, CB_SETCURSEL, 0);
  ClientSelected(dialog);
}

}  // namespace

BasketPanelState& BasketPanel() { return *g_panel; }
void ResetBasketPanel() {
  delete g_panel;
  g_panel = new BasketPanelState;
}

std::string BasketScripDisplayName(int32_t scripCode) {
  const int32_t index = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  // An unknown scrip code gives an empty name, so the caller's row is still built.
  if (index < 0 || size_t(index) >= master.size()) return {};
  return std::string(BasketText(master[size_t(index)].DisplayName));
}

BasketPanelRow BasketOrderRow(int32_t recordIndex) {
  BasketPanelRow row;
  const BasketOrderRecord* r = BasketRecordAt(recordIndex);
  if (!r) return row;
  const bool killed = IsKilledBasketStatus(r->Status);
  const OrderRecord* o = RecordOrder(*r);
  // A live record without its order gives an undrawn row, while a killed one without its copy is
  // still drawn in grey with zeros. After this line the order can be null only for a killed
  // record.
  if (!o && !killed) return row;
  row.drawn = true;
  row.colour = killed ? kGrey : o->Side == 'B' ? kBuyBlue : o->Side == 'S' ? kSellRed : kBlack;
  row.columns[0] = BasketScripDisplayName(r->ScripCode);
  const int32_t pending = o ? o->PendingQty : 0, executed = o ? o->ExecutedQty : 0;
  const int32_t revealed = o ? o->RevealedQty : 0;
  // Three equal quantities are read as a completed order. With 50 in each, the total is 50 and
  // nothing is pending, instead of a total of 100.
  const bool allEqual = pending == executed && executed == revealed;
  // Otherwise a live total is executed plus pending, 30 and 70 giving 100, added in 64 bits
  // against overflow. A killed order shows its pending quantity as the total.
  const int64_t total = killed ? pending : allEqual ? revealed : int64_t(executed) + pending;
  row.columns[1] = std::to_string(total);
  row.columns[2] = killed ? "0" : std::to_string(executed);
  const bool noPending = killed || o->State == kOrderReturned || allEqual || r->Status == kBasketPartDeleted;
  row.columns[3] = noPending ? "0" : std::to_string(pending);
  row.columns[4] = Format("%.2f", double(r->Weightage));
  if (!o) {
    row.columns[5] = "0";
  } else {
    // A completed order shows its average: value 5000 over 50 gives 100.00. Any other shows the
    // order rate, kept in hundredths, so 10050 gives 100.50. A killed order counts as completed
    // only with equal quantities and a rate of 0.
    const bool fullyExecuted = killed ? pending == executed && o->Rate == 0 : total == executed;
    // An average needs something executed; otherwise the order's rate stands.
    const double rate = fullyExecuted && executed > 0 ? o->ExecutedValue / executed : o->Rate / 100.0;
    row.columns[5] = Format("%.2f", rate);
  }
  char id[32];
  std::snprintf(id, sizeof id, "%lldB", static_cast<long long>(r->ExchangeOrderId));
  row.columns[6] = id;
  return row;
}

// The returned text belongs to the panel state and is overwritten by the next call. It is empty
// when the record or its order can't be found. A full line reads "Buy:ABC @ 123.45 @ 10.00% Qty:
// 1.00 Prot: 0.50 % Order Time: 09:15:02 ExecAmount: 2.50L."
const BasketStatisticsText& BuildBasketStatistics(int32_t recordIndex) {
  BasketPanelState& p = BasketPanel();
  p.statistics.clear();
  const BasketOrderRecord* r = BasketRecordAt(recordIndex);
  const OrderRecord* o = r ? RecordOrder(*r) : nullptr;
  if (!o) return p.statistics;
  std::string& t = p.statistics;
  t = o->Side == 'B' ? "Buy:" : o->Side == 'S' ? "Sell:" : "None:";
  // Stays a blank when the basket id is not in the basket table, so the rest of the line is still
  // shown.
  std::string name = " ";
  const uint32_t basketId = r->BasketId;
  for (int32_t b = 0; b < BasketCount(); ++b) {
    if (BasketAt(b)->BasketId != basketId) continue;
    name = std::string(BasketText(BasketAt(b)->Name));
    break;
  }
  t += name;
  // The index value is kept in hundredths: 12345 is shown as 123.45.
  t += " @" + Format(" %.2f", r->MorvalValue / 100.0);
  const double totalWeightage = r->TotalWeightage;
  if (totalWeightage > 0) t += Format(" @ %.2f%%", totalWeightage);
  t += " Qty:" + Format(" %.2f", r->BasketQty);
  const double protection = r->Protection;
  t += " Prot:";
  // A protection of exactly -1 is shown as blanks, whereas 0 is printed as a value.
  t += protection == -1.0 ? std::string("  ") : Format(" %.2f %%", protection);
  char time[32];
  std::snprintf(time, sizeof time, " %02d:%02d:%02d", o->OrderStamp[0], o->OrderStamp[1], o->OrderStamp[2]);
  t += " Order Time:";
  t += time;
  const double amount = p.hooks.executedAmount(r->BasketOrderId);
  t += " ExecAmount:";
  // The hook's -1 likewise leaves the amount blank instead of printing a negative number.
  t += amount == -1.0 ? std::string(" ") : Format(" %.2fL.", amount);
  return t;
}

uint64_t ShownBasketOrderId(Hwnd dialog) {
  const BasketClientEntry* entry = ClientEntry(ChosenEntry(dialog, kBasketPanelOrderIds));
  return entry ? entry->BasketOrderId : 0;
}

int32_t FindBasketOrderRecord(Hwnd dialog) {
  const BasketClientEntry* entry = ClientEntry(ChosenEntry(dialog, kBasketPanelOrderIds));
  if (!entry) return -1;
  const BasketStoreState& s = BasketStore();
  // Takes the first record of the basket order whatever its status, including those that Refresh
  // leaves out of the list.
  for (int32_t i = 0; i < s.count; ++i)
    if (s.records[size_t(i)].BasketOrderId == entry->BasketOrderId) return i;
  return -1;
}

void FillBasketClientIds(Hwnd dialog) {
  SendBasketControl(dialog, kBasketPanelClientIds, CB_RESETCONTENT);
  const BasketStoreState& s = BasketStore();
  for (int32_t e = 0; e < s.clientCount; ++e) {
    bool earlier = false;
    // A client is listed through its first entry only; later entries with the same client text are
    // reached through the order id list.
    for (int32_t f = 0; f < e && !earlier; ++f)
      earlier = BasketText(s.clients[size_t(f)].ClientId) == BasketText(s.clients[size_t(e)].ClientId);
    if (!earlier) SendBasketControl(dialog, kBasketPanelClientIds, CB_ADDSTRING, 0, LParam(e));
  }
  // Cleared before ClientSelected so that a flag left from an earlier notice doesn't move the
  // selection to the last id.
  BasketPanel().selectNewest = false;
  SendBasketControl(dialog, kBasketPanelClientIds, CB_SETCURSEL, 0);
  // Setting the selection from code sends no CBN_SELCHANGE, so the order ids have to be filled by
  // this direct call.
  ClientSelected(dialog);
  SendBasketControl(dialog, kBasketPanelHeading, LB_RESETCONTENT);
  SendBasketControl(dialog, kBasketPanelHeading, LB_ADDSTRING, 0, 0);
}

bool BasketPanelCommand(Hwnd dialog, int id, int code) {
  switch (id) {
    case kBasketPanelClientIds:
      if (code == CBN_SELCHANGE) ClientSelected(dialog);
      // The control counts as handled for other notification codes too; false is returned only for
      // ids that don't belong to the panel.
      return true;
    case kBasketRefresh:
      if (code == BN_CLICKED) Refresh(dialog);
      return true;
    case kBasketDelete:
      if (code == BN_CLICKED) DeleteBasket(dialog);
      return true;
    case kBasketPanelSave:
      if (code == BN_CLICKED) Save(dialog);
      return true;
    default:
      return false;
  }
}

// The functions capture the dialog handle, so they must be set again for a newly created window.
// The remaining seams are not touched here.
void WireBasketPanelSeams(Hwnd dialog) {
  BasketWindowSeams& w = BasketNotices().window;
  w.addToOrderList = [dialog](int32_t record) { SendBasketControl(dialog, kBasketPanelOrderList, LB_ADDSTRING, 0, LParam(record)); };
  w.showStatistics = [dialog](int32_t record) {
    // New basket orders enter the drop-down lists here, before the statistics are built for the
    // record of the notice.
    NoteNewBasketOrders(dialog);
    BuildBasketStatistics(record);
    ShowStatisticsLine(dialog, true);
  };
  w.shownBasketOrderId = [dialog] { return ShownBasketOrderId(dialog); };
}

std::vector<DialogItem> BasketPanelItems() {
  // CBS_HASSTRINGS is absent on purpose of the item data: with it, the entry indexes passed to
  // CB_ADDSTRING would be taken for text pointers.
  const uint32_t drawnCombo = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
  // The same holds for the list boxes. The order list adds LBS_SORT, and without strings it asks
  // its owner through WM_COMPAREITEM, so row positions need not follow record indexes.
  const uint32_t drawnList = LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;
  // Each control starts hidden, so the panel stays out of sight until something shows it.
  return {
      dlg::Hidden(dlg::LText("Client IDs", -1, {6, 112, 40, 8})),
      dlg::Hidden(dlg::ComboBox(kBasketPanelClientIds, {6, 122, 64, 100}, drawnCombo)),
      dlg::Hidden(dlg::LText("Basket Order IDs", -1, {76, 112, 60, 8})),
      dlg::Hidden(dlg::ComboBox(kBasketPanelOrderIds, {76, 122, 80, 100}, drawnCombo)),
      dlg::Hidden(dlg::PushButton("&Refresh", kBasketRefresh, {162, 122, 36, 14})),
      dlg::Hidden(dlg::PushButton("&Delete Basket", kBasketDelete, {200, 122, 50, 14})),
      dlg::Hidden(dlg::PushButton("Sa&ve", kBasketPanelSave, {252, 122, 26, 14})),
      dlg::Hidden(dlg::ListBox(kBasketPanelHeading, {6, 140, 272, 12}, drawnList)),
      dlg::Hidden(dlg::ListBox(kBasketPanelOrderList, {6, 152, 272, 80},
                               drawnList | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER)),
      dlg::Hidden(dlg::ListBox(kBasketPanelStatistics, {6, 234, 272, 12}, drawnList)),
  };
}

/*
 * Keeps the trader's pending offers on view and lets them be changed, removed, filtered, sorted
 * and saved as CSV. List rows hold just a slot index into the shared offers table, and their text
 * is built from the slot when the list asks for it. A request moves the slot from pending to a
 * "sent" state, and its answer, which comes back as a window message, is matched by slot and state
 * before the slot is updated, restored or cleared. Downloaded pages of offers fill free slots and
 * add rows. The trades must be downloaded before the window is first shown.
 */
#include "workstation/auctions/windows/pending_offers_window.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/menu.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "protocol/auction_messages.h"
#include "protocol/byte_reader.h"
#include "workstation/auctions/auction_requests.h"
#include "workstation/auctions/pending_filters.h"
#include "workstation/auctions/windows/auction_batch_window.h"
#include "workstation/auctions/windows/auction_list_aids.h"
#include "workstation/auctions/windows/auction_start.h"
#include "workstation/auctions/windows/offer_entry_window.h"
#include "workstation/auctions/windows/offer_validation.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/auctions/auction_scrip_master.h"
#include "workstation/shell/ui/please_wait.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

int g_sortColumn = 0;
// One direction flag per column, so a column remembers its direction while the list is sorted by
// another one.
bool g_sortFlags[8] = {};
HImageList g_pendingArrows = 0;
HBrush g_pendingBrush = 0;

Hwnd PendingWindow() { return AuctionShared().pendingOffers; }
Hwnd PendingItem(int id) { return GetDlgItem(PendingWindow(), id); }
ListView PendingList() { return ListView(PendingItem(kPendingList)); }
void PendingReply(const std::string& text) {
  if (PendingWindow()) SetDlgItemText(PendingWindow(), kPendingReply, text);
}

// Any index outside the table gives null, including the -2 that SelectedSlot returns for no
// selection, so callers need to test just the pointer.
OfferSlot* Slot(int32_t index) {
  OffersTable& t = Offers();
  if (index < 0 || static_cast<size_t>(index) >= t.slots.size()) return nullptr;
  return &t.slots[static_cast<size_t>(index)];
}

std::string PendingCell(const OfferSlot& o, int column) {
  const AuctionTablesState& a = AuctionTables();
  char text[48] = {};
  switch (column) {
    case 0: {
      if (o.auctionScrip < 0 || static_cast<size_t>(o.auctionScrip) >= a.scrips.size()) return {};
      const std::string& id = a.scrips[static_cast<size_t>(o.auctionScrip)].scripId;
      // The id is cut at its first blank; without a blank, find gives npos and substr keeps the
      // whole id.
      return id.substr(0, id.find(' '));
    }
    case 1:
      // Rates are whole paise: 12345 becomes "  123.45  ". A zero rate shows as an empty cell.
      if (o.rate == 0) return {};
      std::snprintf(text, sizeof text, "%5ld.%02ld  ", long(o.rate / 100), long(o.rate % 100));
      return text;
    case 2: return o.quantity ? std::to_string(o.quantity) : std::string();
    case 3: return std::to_string(o.executedQuantity);
    case 4: {
      double d = 0;
      // An offer whose deviation cannot be worked out shows an empty cell, not 0.00.
      if (!OfferDeviation(a, o, d)) return {};
      std::snprintf(text, sizeof text, "%.2f", d);
      return text;
    }
    case 5: return o.clientId;
    case 6: std::snprintf(text, sizeof text, "%02d:%02d:%02d", o.time[0], o.time[1], o.time[2]); return text;
    case 7: return std::to_string(o.offerId);
    default: return {};
  }
}

// Sort callback: `data` is the row's slot index and `ranks` points to the text ranks that
// ResortPendingOffers built for the current column. A row without a slot gets an empty key.
LvSortKey PendingRowKey(LParam data, LParam ranks) {
  const OfferSlot* offer = Slot(int32_t(data));
  if (!offer) return {};
  return OfferSortKey(AuctionTables(), *offer, *reinterpret_cast<const OfferTextRanks*>(ranks), size_t(data),
                      g_sortColumn);
}

// The ranks are worked out once for the whole sort, not per row. They are a local variable passed
// by address, so they are valid just for the length of this call.
void ResortPendingOffers() {
  const OfferTextRanks ranks = RankOfferTexts(AuctionTables(), Offers().slots, g_sortColumn);
  PendingList().SortItemsByKey(PendingRowKey, reinterpret_cast<LParam>(&ranks), g_sortFlags[g_sortColumn]);
}

// The cut to 11 characters comes before the trim, so leading blanks use up part of the 11.
std::string Filter(int id) { return std::string(TrimBlanks(GetDlgItemText(PendingWindow(), id).substr(0, 11))); }

// Appends rows for one slot (`only` from 0 up) or for the whole prepared range (negative), then
// sorts the list. It does not empty the list or look for a row already there, so a full refill
// must delete the items first, as RefilterPendingOffers does.
void FillPendingOffersList(int32_t only) {
  const OffersTable& t = Offers();
  const std::string scrip = Filter(kPendingScripFilter), client = Filter(kPendingClientFilter);
  const auto add = [&](int32_t i) {
    const OfferSlot& o = t.slots[static_cast<size_t>(i)];
    // Offers with a request under way are not in the pending state, so a refill leaves them out
    // until they are answered.
    if (o.status != kOfferPending || !OfferPassesFilters(AuctionTables(), o, scrip, client)) return;
    // The slot index goes in as the row's item data; selection, painting, sorting and RowOf all
    // find the offer through it.
    PendingList().InsertCallbackItem(PendingList().ItemCount(), i, 0);
  };
  if (only >= 0) {
    if (static_cast<size_t>(only) < t.slots.size()) add(only);
  } else {
    for (int32_t i = 0; i <= t.lastIndex && static_cast<size_t>(i) < t.slots.size(); ++i) add(i);
  }
  ResortPendingOffers();
}

void ClearPendingOfferFields() {
  for (int id : {kPendingRate, kPendingQty, kPendingClient, kPendingReply}) SetDlgItemText(PendingWindow(), id, "");
}

// The filters last applied.
std::string g_lastScrip, g_lastClient;

// Rebuilds the list from the filter fields. Leaving a filter field calls it without `force`, and
// it then returns at once if neither text changed. Showing the window and sorting use `force`,
// because the offers or the order may differ under the same filters.
void RefilterPendingOffers(bool force) {
  const std::string scrip = Filter(kPendingScripFilter), client = Filter(kPendingClientFilter);
  if (!force && scrip == g_lastScrip && client == g_lastClient) return;
  if (!Offers().Exists()) {
    PendingReply(force ? "Offer do not exist" : "Offers do not exist");
    MessageBeep(0);
  } else {
    ClearPendingOfferFields();
    PendingList().DeleteAllItems();
    FillPendingOffersList(-1);
    // Deleting the items also drops the focused row, so the first row takes the focus when there
    // is one.
    if (PendingList().ItemCount() > 0 && PendingList().NextItem(-1, LVNI_FOCUSED) < 0) PendingList().SetFocusedItem(0);
  }
  g_lastScrip = scrip;
  g_lastClient = client;
}

// Slot index of the selected row, or -2 when no row is selected.
int32_t SelectedSlot() {
  const int row = PendingList().NextItem(-1, LVNI_SELECTED);
  return row < 0 ? -2 : static_cast<int32_t>(PendingList().ItemData(row));
}

// Shows the window if it is hidden and hides it if it is visible, keeping the toolbar button in
// step. Until the trades are downloaded it does not show itself: the first call passes the request
// to the trade view, and further calls just tell the trader to wait.
void TogglePending() {
  const Hwnd w = PendingWindow();
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    CheckToolbarButton(kPendingButton, false);
    EnableToolbarButton(kPendingButton, true);
    return;
  }
  AuctionWindowsShared& shared = AuctionShared();
  if (!shared.tradesDownloaded) {
    // The executed quantities come from the trades: the trade view downloads
    // them first and shows this window when it has them.
    if (!shared.firstShow) {
      MessageBox(w, "Please Wait Updating Pending Offer Window..", "Wait", MB_OK);
      return;
    }
    // Cleared before the send, which runs the trade view's handler before it returns. A toggle
    // that arrives meanwhile, with the trades still missing, then gets the wait box and does not
    // ask a second time.
    shared.firstShow = false;
    if (const Hwnd trades = shared.hooks.tradeView()) SendMessage(trades, ipc::AM_SHOW_HIDE, 1, 0);
    return;
  }
  // Showing the window starts from empty filters. With the TLSel box checked, the scrip filter is
  // then set to the touchline's scrip, if that is in the auction tables.
  SetDlgItemText(w, kPendingScripFilter, "");
  SetDlgItemText(w, kPendingClientFilter, "");
  if (IsDlgButtonChecked(w, kPendingTlSel) == BST_CHECKED) {
    const int32_t scrip = AuctionShared().hooks.touchlineAuctionScrip();
    const AuctionTablesState& a = AuctionTables();
    if (scrip >= 0 && static_cast<size_t>(scrip) < a.scrips.size())
      SetDlgItemText(w, kPendingScripFilter, std::string(TrimBlanks(a.scrips[static_cast<size_t>(scrip)].scripId)));
  }
  // Forced, because offers may have been added or changed while the window was hidden even if the
  // filters read the same.
  RefilterPendingOffers(true);
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  PendingReply("");
  SetFocus(PendingItem(kPendingList));
  CheckToolbarButton(kPendingButton, true);
  EnableToolbarButton(kPendingButton, true);
  AuctionShared().firstShow = false;
}

// Copies the selected offer into the edit fields, where Change reads it back. A rate of 10050
// paise is written as "100.50". When nothing is selected, as after a click on the empty part of
// the list, the fields keep their text.
void RowChosen() {
  const int32_t slot = SelectedSlot();
  const OfferSlot* o = Slot(slot);
  if (!o) {
    PendingReply("No Offer Selected");
    return;
  }
  PendingReply("");
  char rate[32];
  std::snprintf(rate, sizeof rate, "%ld.%02ld", long(o->rate / 100), long(o->rate % 100));
  SetDlgItemText(PendingWindow(), kPendingQty, std::to_string(o->quantity));
  SetDlgItemText(PendingWindow(), kPendingRate, rate);
  SetDlgItemText(PendingWindow(), kPendingClient, o->clientId);
}

// The selected row's offer; none: "No Offer Selected" and the list focused.
OfferSlot* SelectedOffer(int32_t& slot) {
  slot = SelectedSlot();
  OfferSlot* o = Slot(slot);
  if (!o) {
    SetFocus(PendingItem(kPendingList));
    PendingReply("No Offer Selected");
  }
  return o;
}

// Sends the edited fields as a change of the selected offer. The slot keeps its old quantity, rate
// and client while the request is out; ModifyReply writes the new values when the host accepts
// them.
void Change() {
  int32_t slot = -1;
  OfferSlot* o = SelectedOffer(slot);
  if (!o) return;
  OfferCheckInput in;
  in.modify = true;
  // The scrip cannot be edited here, so both list choices that the checks look at are the offer's
  // own scrip.
  in.codeListScrip = in.idListScrip = o->auctionScrip;
  in.quantityText = GetDlgItemText(PendingWindow(), kPendingQty).substr(0, 9);
  in.rateText = GetDlgItemText(PendingWindow(), kPendingRate).substr(0, 11);
  in.clientId = std::string(TrimBlanks(GetDlgItemText(PendingWindow(), kPendingClient).substr(0, 11)));
  const OfferCheckResult r = ValidateOfferModify(PendingWindow(), in, kPendingReply);
  if (!r.ok) {
    // The checks have already written the refusal to the reply line; what remains is to put the
    // focus on the field at fault, or on the list when no field is named.
    SetFocus(PendingItem(r.focus == OfferCheckFocus::kQuantity ? kPendingQty
                  : r.focus == OfferCheckFocus::kRate   ? kPendingRate
                  : r.focus == OfferCheckFocus::kClient ? kPendingClient
                                                        : kPendingList));
    return;
  }
  AuctionWindowsShared& s = AuctionShared();
  // Copied before the status changes below, so that restoring it after a refusal also brings back
  // the status the offer had before the request.
  Offers().saved = *o;
  // Compared with the checked values, not the typed text, so "100.5" and "100.50" would both match
  // 10050 paise once read as a rate.
  if (r.quantity == o->quantity && r.ratePaise == o->rate && r.clientId == o->clientId) {
    PendingReply("No Attributes updated.");
    SetFocus(PendingItem(kPendingChange));
    return;
  }
  // These working fields must be set before the send, since a modify request is built from them.
  // ModifyReply reads them again to update the slot.
  s.modifyQuantity = r.quantity;
  s.modifyRate = r.ratePaise;
  s.modifyClient = r.clientId;
  s.modifySlot = slot;
  // ModifyReply accepts just a slot in this state, so it is set before the request goes out.
  o->status = kOfferModifySent;
  PendingReply(" Please Wait...");
  SendOfferRequest(protocol::kOfferModifyKind, o->auctionScrip, slot);
}

// The slot number goes into the request, and CancelReply uses the one in the answer to find the
// offer again. True means the request was queued, not that the host has cancelled anything.
bool SendOfferCancelRequest(int32_t slot, const OfferSlot& o) {
  const auto bytes = AuctionCancelBytes(o.scripCode, static_cast<uint16_t>(slot), Logon().subTraderId, o.offerId,
                                        AuctionTables().identity.noticeNumber);
  return SendHostRequest(bytes.data(), int(bytes.size()), protocol::kOfferCancelKind, PendingWindow()) >= 0;
}

// Asks the host to cancel the selected offer. Its row and slot stay until CancelReply hears that
// the cancel was accepted.
void Remove() {
  int32_t slot = -1;
  OfferSlot* o = SelectedOffer(slot);
  if (!o) return;
  // An offer whose scrip is not in the current tables is not sent; the focus just goes back to the
  // list.
  if (o->auctionScrip < 0 || static_cast<size_t>(o->auctionScrip) >= AuctionTables().scrips.size()) {
    SetFocus(PendingItem(kPendingList));
    return;
  }
  o->status = kOfferCancelSent;
  PendingReply("Please Wait...");
  if (!SendOfferCancelRequest(slot, *o)) {
    // Nothing was queued: the offer stands as it was.
    o->status = kOfferPending;
    EnableOfferButtons(true);
    return;
  }
  // The buttons stay off while the cancel is out. CancelReply turns them on again, except when the
  // trader joins a new session.
  EnableOfferButtons(false);
}

// Id of the item added to the system menu. It must stay below 0xF000, where Windows' own system
// commands begin, and it comes back through WM_SYSCOMMAND, not WM_COMMAND.
constexpr uint32_t kSaveOffersCommand = 9006;
constexpr int kCsvFilter = 21;  // "Data Files(*.CSV)|*.CSV|"

// Saves the rows as listed, so the file follows the current filters and sort order and is not a
// dump of the whole offers table. The menu item is greyed until the save is over, which keeps a
// second save from starting under the file dialog.
void SavePendingOffersCsv() {
  const HMenu menu = GetSystemMenu(PendingWindow(), false);
  EnableMenuItem(menu, kSaveOffersCommand, MF_BYCOMMAND | MF_GRAYED);
  const std::optional<std::string> path = ChooseSaveFileByFilter(PendingWindow(), kCsvFilter);
  if (path) {
    // An existing file is replaced. Binary mode writes the line ends just as the CSV helpers
    // produce them.
    std::ofstream out(*path, std::ios::trunc | std::ios::binary);
    if (!out) {
      MessageBox(PendingWindow(), "Pending Offer .CSV File Creation Error\nPlease Close CSV File if Open and try again!", "Error",
                 MB_OK);
    } else {
      out << PendingOffersCsvHeader();
      for (int row = 0; row < PendingList().ItemCount(); ++row)
        if (const OfferSlot* o = Slot(static_cast<int32_t>(PendingList().ItemData(row))))
          out << PendingOfferCsvLine(AuctionTables(), *o);
      out.close();
      MessageBox(PendingWindow(), "Pending Offers Saved in File " + *path, "MESSAGE", MB_OK);
    }
  }
  EnableMenuItem(menu, kSaveOffersCommand, MF_BYCOMMAND | MF_ENABLED);
  SetFocus(PendingItem(kPendingList));
}

// Row that shows this slot; negative when the offer is not listed, for example because a filter
// hides it.
int RowOf(int32_t slot) { return PendingList().FindItemByData(slot); }

// Asks whether to join the new auction; `stop` becomes true on Yes. The target window is noted and
// the old auction's state is reset before the download begins. With a connection the scrip tables
// are allocated and the download goes on; without one the auction start runs from the beginning.
void AskNewSession(AuctionTarget target, bool& stop) {
  stop = MessageBox(AuctionShared().mainWindow,
                    "Auction Session has Changed.. \nWould you like to Participate in the New Auction",
                    "NARV - AUCTION ERROR", MB_YESNO | MB_ICONQUESTION) == IDYES;
  if (!stop) return;
  AuctionShared().TargetAuctionWindow = target;
  ResetAuctionMarket();
  ResetAuctionBatchEntry();
  ResetAuctionReportStatus();
  if (AuctionTables().connected) {
    AllocAuctionScripTables(AuctionTables());
    ContinueAuctionDownload();
  } else {
    StartOfAuction();
  }
}

// Status 536, the auction session changed: true when the trader joins the new one
// (the answer's handling then stops), false to handle it as a refusal.
bool JoinsNewSession(int16_t status, AuctionTarget target) {
  if (status != 536) return false;
  bool stop = false;
  AskNewSession(target, stop);
  return stop;
}

// Copies the reply out of the message's memory. A null pointer gives a reply of zeros, which lets
// CancelReply read it before it knows whether the request failed.
protocol::AuctionOfferReply ReadReply(LParam lParam) {
  protocol::AuctionOfferReply r{};
  if (lParam) std::memcpy(&r, reinterpret_cast<const void*>(lParam), sizeof r);
  return r;
}

// The slot a reply names, when it is below the last prepared one and in the state the request left it.
OfferSlot* AnsweredSlot(uint16_t index, std::initializer_list<uint16_t> statuses) {
  // The last prepared slot counts too. The state test means that a repeated answer finds nothing:
  // after the first one the slot is pending or cleared, no longer "sent".
  OfferSlot* o = index <= Offers().lastIndex ? Slot(index) : nullptr;
  if (!o) return nullptr;
  for (uint16_t s : statuses)
    if (o->status == s) return o;
  return nullptr;
}

// Handles the answer to an add from the offer entry or the batch window; the slot's state tells
// which. Accepted, the slot becomes a pending offer and gets a row. Refused or failed, the slot is
// cleared. The batch window is sent 1 for accepted, 0 for refused and AM_REQUEST_FAILED when the
// request itself failed.
void AddReply(WParam handedAs, LParam lParam) {  // AuctionOfferAddReply
  OffersTable& t = Offers();
  const Hwnd batch = AuctionShared().batchEntry;
  if (handedAs != ipc::AM_REPLY_READY) {
    // A failed request has no reply to name its slot, so the slot of the last request is used.
    OfferSlot* o = AnsweredSlot(uint16_t(AuctionShared().lastRequestSlot), {kOfferAddSent, kOfferBatchAddSent});
    if (o && o->status == kOfferBatchAddSent && batch) {
      PostMessage(batch, kBatchOfferResult, ipc::AM_REQUEST_FAILED, 0);
      SetCurrentOfferMessage("Operation Failed");
    } else {
      SetOfferEntryReply("Operation Failed");
    }
    if (o) ClearOfferSlot(*o);
    EnableOfferButtons(true);
    return;
  }
  const protocol::AuctionOfferReply r = ReadReply(lParam);
  OfferSlot* o = AnsweredSlot(r.slot, {kOfferAddSent, kOfferBatchAddSent});
  if (!o) {
    EnableOfferButtons(true);
    return;
  }
  SetOfferEntryReply(std::string(protocol::FixedText(r.text)));
  FocusOfferScripList();
  // Read now because the slot's state is overwritten with pending further down.
  const bool batchOffer = o->status == kOfferBatchAddSent;
  if (r.status < 1) {
    if (batchOffer && batch && !PostMessage(batch, kBatchOfferResult, 1, 0))
      MessageBox(AuctionShared().mainWindow, "PostMsg failed:No err", "Err", MB_OK);
    o->status = kOfferPending;
    o->offerId = r.offerId;
    std::memcpy(o->date, r.date, 3);
    std::memcpy(o->time, r.time, 3);
    // Adds just this offer's row, provided it passes the current filters, and sorts the list
    // again.
    if (PendingWindow()) FillPendingOffersList(r.slot);
    ClearOfferQtyRate();
    EnableOfferButtons(true);
    // The accepted offer keeps its slot, so the next add needs another one. If none is free the
    // table is grown.
    t.currentFree = FindFreeOfferSlot(t);
    if (t.currentFree < 0 && GrowOffersTable(t) == false)
      MessageBox(AuctionShared().mainWindow, kOffersExpansionFailure, "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  // Set before the question is asked, so it holds whether or not the trader joins the new session.
  if (r.status == 536) AuctionShared().batchSubmitAbort = true;
  if (JoinsNewSession(r.status, kTargetOfferEntry)) return;
  if (batchOffer && batch) {
    if (!PostMessage(batch, kBatchOfferResult, 0, 0)) MessageBox(AuctionShared().mainWindow, "PostMsg failed:Err", "Err", MB_OK);
    SetCurrentOfferMessage(std::string(protocol::FixedText(r.text)));
  }
  // A refused add leaves no offer behind, so its slot is emptied.
  ClearOfferSlot(*o);
  EnableOfferButtons(true);
}

// Handles the answer to a change. Accepted, the working fields of Change go into the slot; refused
// or failed, the slot gets back the copy that Change saved.
void ModifyReply(WParam handedAs, LParam lParam) {  // AuctionOfferModifyReply
  OffersTable& t = Offers();
  SetFocus(PendingItem(kPendingList));
  if (handedAs != ipc::AM_REPLY_READY) {
    if (OfferSlot* o = AnsweredSlot(uint16_t(AuctionShared().lastRequestSlot), {kOfferModifySent})) *o = t.saved;
    PendingReply("Operation Failed");
    EnableOfferButtons(true);
    return;
  }
  const protocol::AuctionOfferReply r = ReadReply(lParam);
  OfferSlot* o = AnsweredSlot(r.slot, {kOfferModifySent});
  if (!o) {
    EnableOfferButtons(true);
    return;
  }
  PendingReply(std::string(protocol::FixedText(r.text)));
  // A status below 1 means accepted, apart from -265, which has its own branch below.
  if (r.status < 1 && r.status != -265) {
    const AuctionWindowsShared& s = AuctionShared();
    o->quantity = s.modifyQuantity;
    o->rate = static_cast<int32_t>(s.modifyRate);
    o->clientId = s.modifyClient;
    std::memcpy(o->date, r.date, 3);
    std::memcpy(o->time, r.time, 3);
    o->status = kOfferPending;
    // Rows hold no text of their own, so repainting the list is enough to show the new values. The
    // row is removed instead if the new client no longer passes the client filter; the scrip
    // filter is passed as empty because a change cannot alter the scrip. The list is not sorted
    // again here.
    const int row = RowOf(r.slot);
    if (row < 0) PendingReply("Update Failed");
    else if (!OfferPassesFilters(AuctionTables(), *o, "", Filter(kPendingClientFilter))) PendingList().DeleteItem(row);
    else InvalidateRect(PendingItem(kPendingList), nullptr, true);
    EnableOfferButtons(true);
    return;
  }
  // For this status the row is taken off the list and the new values are not stored.
  if (r.status == -265) {
    if (const int row = RowOf(r.slot); row >= 0) PendingList().DeleteItem(row);
    EnableOfferButtons(true);
    return;
  }
  if (JoinsNewSession(r.status, kTargetPendingOffers)) return;
  // Reached by a refusal that does not lead into a new session: the saved copy goes back whole,
  // status included.
  EnableOfferButtons(true);
  *o = t.saved;
}

// Handles the answer to a cancel. Accepted, the row and the slot go; refused or failed, the offer
// is pending again.
void CancelReply(WParam handedAs, LParam lParam) {  // AuctionOfferCancelReply
  SetFocus(PendingItem(kPendingList));
  const protocol::AuctionOfferReply r = ReadReply(lParam);
  // On failure the reply's slot is not used: the loop below puts back each slot that is waiting
  // for a cancel answer.
  if (handedAs != ipc::AM_REPLY_READY) {
    PendingReply("Operation Failed");
    EnableOfferButtons(true);
    // The failure names the request slot: the offer of the last cancel sent goes back to pending.
    for (OfferSlot& o : Offers().slots)
      if (o.status == kOfferCancelSent) o.status = kOfferPending;
    return;
  }
  OfferSlot* o = AnsweredSlot(r.slot, {kOfferCancelSent});
  if (!o) {
    EnableOfferButtons(true);
    return;
  }
  PendingReply(std::string(protocol::FixedText(r.text)));
  if (r.status < 1) {
    // The row goes before its slot is emptied, so no row is left pointing at a cleared offer.
    if (const int row = RowOf(r.slot); row >= 0) PendingList().DeleteItem(row);
    ClearOfferSlot(*o);
    PendingReply("Deleted");
    // ClearPendingOfferFields would also wipe the "Deleted" just written, so the fields are
    // emptied one by one.
    for (int id : {kPendingRate, kPendingQty, kPendingClient}) SetDlgItemText(PendingWindow(), id, "");
    EnableOfferButtons(true);
    return;
  }
  if (JoinsNewSession(r.status, kTargetPendingOffers)) return;
  EnableOfferButtons(true);
  o->status = kOfferPending;
}

// Sorts by the clicked column and reverses its direction. The flags start false and are flipped
// first, so the first click on "Rate" gives flag 1, descending, with the down arrow, while the
// first click on "% Deviation" gives flag 1, ascending, with the up arrow.
void ColumnClicked(int column) {
  // The limit matches the eight entries of g_sortFlags; a new column needs both changed.
  if (column < 0 || column > 7) return;
  if (!Offers().Exists()) {
    PendingReply("No Offer Selected");
    return;
  }
  g_sortColumn = column;
  g_sortFlags[column] = !g_sortFlags[column];
  RefilterPendingOffers(true);  // refilled and sorted by the column's new direction
  // Flag 0 is ascending but for "% Deviation", whose flag 0 is descending.
  const bool ascending = column == 4 ? g_sortFlags[column] : !g_sortFlags[column];
  ShowColumnArrow(PendingItem(kPendingList), column, ascending ? kUpColumnArrow : kDownColumnArrow);
}

// Handles what the list reports. The return value is the notification's result, which the dialog
// procedure stores for the list.
LResult PendingNotify(LParam lParam) {
  const auto* header = reinterpret_cast<const NmHdr*>(lParam);
  if (static_cast<int>(header->idFrom) != kPendingList) return 0;
  switch (header->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      if (!WantsItemText(info->item)) return 0;
      const OfferSlot* o = Slot(static_cast<int32_t>(info->item.lParam));
      // A row whose slot no longer exists is drawn empty.
      SetCallbackText(info->item, o ? PendingCell(*o, info->item.iSubItem) : std::string());
      return 0;
    }
    case LVN_COLUMNCLICK: ColumnClicked(reinterpret_cast<const NmListView*>(lParam)->iSubItem); return 0;
    // Clicking the row that is already selected changes no item state, so the click itself reloads
    // the fields and drops unsent edits.
    case NM_CLICK: RowChosen(); return 0;
    case LVN_ITEMCHANGED: {
      // A row that becomes selected (a key or the driver's choice); other changes leave the fields.
      const auto* change = reinterpret_cast<const NmListView*>(lParam);
      if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) RowChosen();
      return 0;
    }
    default: return 0;
  }
}

// Dialog procedure: a nonzero return means the message was handled, and 0 leaves it to the dialog
// manager. Colour messages come first, as their return value is the brush itself.
intptr_t PendingOffersProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (const intptr_t brush = AuctionDialogColour(message, wParam, g_pendingBrush, kAuctionBackground)) return brush;
  switch (message) {
    case WM_INITDIALOG: {
      // Stored before the rest of the set-up, because the helpers above reach the window through
      // this shared handle.
      AuctionShared().pendingOffers = dialog;
      RestoreWindowPosition("PENDAUCOFF", dialog);
      // The same 11 characters that Change reads from the field.
      SendDlgItemMessage(dialog, kPendingClient, EM_LIMITTEXT, 11, 0);
      const ListView list(GetDlgItem(dialog, kPendingList));
      list.SetExtendedStyle(0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
      // The order must match the column numbers in PendingCell, and the sort column is an index
      // into this list too.
      const char* headers[] = {"ScripId", "Rate", "Off.Qty", "Exe.Qty", "% Deviation", "Client", "Time", "Id"};
      for (int i = 0; i < 8; ++i)
        if (list.InsertColumn(i, headers[i], 70, i == 0 || i == 5 ? LVCFMT_LEFT : LVCFMT_RIGHT) < 0) return 0;
      g_pendingArrows = PrepareOfferList(list.Handle());
      g_pendingBrush = CreateSolidBrush(kAuctionBackground);
      InstallNoSpaceEditFilter(GetDlgItem(dialog, kPendingRate));
      TrimSystemMenu(dialog);
      if (const HMenu menu = GetSystemMenu(dialog, false)) AppendMenu(menu, MF_STRING, kSaveOffersCommand, "S&ave Offers");
      return 1;
    }
    case ipc::AM_SHOW_HIDE: TogglePending(); return 1;
    // Closing a visible window hides it and does not destroy it, so answers and downloaded pages
    // can still reach it.
    case WM_CLOSE: TogglePending(); return 1;
    case WM_SIZE: ResizeControl(dialog, kPendingList, LOWORD(uintptr_t(lParam)), 120); return 0;
    // Messages 1629, 1630 and 1631 bring the answers to an add, a cancel and a change; wParam says
    // whether a reply is ready or the request failed. 1131 brings one page of downloaded offers.
    case 1629: AddReply(wParam, lParam); return 1;
    case 1630: CancelReply(wParam, lParam); return 1;
    case 1631: ModifyReply(wParam, lParam); return 1;
    case 1131: StorePendingOffers(reinterpret_cast<const uint8_t*>(lParam)); return 1;
    // A dialog procedure cannot return a notification's result directly; the control gets it from
    // DWLP_MSGRESULT.
    case WM_NOTIFY: SetWindowLongPtr(dialog, DWLP_MSGRESULT, PendingNotify(lParam)); return 1;
    case WM_SYSCOMMAND:
      // Other system commands must get 0, or moving and closing the window would stop working.
      if (wParam != kSaveOffersCommand) return 0;
      if (PendingList().ItemCount() == 0) MessageBox(dialog, "No Offers present to Save", "MESSAGE", MB_OK);
      else SavePendingOffersCsv();
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Entering one of these fields clears the last message from the reply line.
      if (HIWORD(wParam) == EN_SETFOCUS &&
          (id == kPendingQty || id == kPendingRate || id == kPendingClient || id == kPendingReply))
        PendingReply("");
      else if (id == kPendingChange) Change();
      else if (id == kPendingRemove) Remove();
      else if (id == IDCANCEL && IsWindowVisible(dialog)) {
        // The focus is handed on first, while this window is still visible.
        FocusWindowBelow(dialog);
        TogglePending();
      }
      else if ((id == kPendingScripFilter || id == kPendingClientFilter) && HIWORD(wParam) == EN_KILLFOCUS) RefilterPendingOffers(false);
      return 1;
    }
    case WM_DESTROY:
      SaveWindowPosition("PENDAUCOFF", dialog);
      DestroyColumnArrows(g_pendingArrows);
      if (g_pendingBrush) DeleteObject(g_pendingBrush);
      // Zeroed so that the deleted brush is not handed out for a later colour message.
      g_pendingBrush = 0;
      // Cleared last. From here on, code that tests the handle leaves the window alone.
      AuctionShared().pendingOffers = 0;
      return 0;
    default: return 0;
  }
}

// The list takes a single selection, which SelectedSlot relies on as it reads just the first
// selected row. The window is created without WS_VISIBLE and appears through TogglePending.
const DialogTemplate PENDAUCOFF{
    "PENDAUCOFF", "Pending Auction Offers", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, DlgRect{0, 0, 380, 210},
    DialogFont{},
    {dlg::CheckBox("TLSel :", kPendingTlSel, {6, 6, 40, 10}), dlg::LText("Scrip Code/Id :", -1, {50, 6, 55, 10}),
     dlg::EditText(kPendingScripFilter, {106, 4, 70, 12}, ES_UPPERCASE), dlg::LText("Client Id :", -1, {186, 6, 40, 10}),
     dlg::EditText(kPendingClientFilter, {228, 4, 70, 12}),
     dlg::ListView(kPendingList, {6, 22, 368, 120}, LVS_SINGLESEL | LVS_SHOWSELALWAYS),
     dlg::LText("Quantity", -1, {6, 150, 40, 10}), dlg::EditText(kPendingQty, {48, 148, 60, 12}),
     dlg::LText("Rate", -1, {116, 150, 25, 10}), dlg::EditText(kPendingRate, {142, 148, 60, 12}),
     dlg::LText("Short/Client ID", -1, {210, 150, 55, 10}), dlg::EditText(kPendingClient, {266, 148, 60, 12}, ES_UPPERCASE),
     dlg::PushButton("&Change", kPendingChange, {6, 168, 60, 14}), dlg::PushButton("&Remove", kPendingRemove, {76, 168, 60, 14}),
     dlg::LText("Reply", -1, {6, 190, 25, 10}), dlg::EditText(kPendingReply, {34, 188, 340, 12}, ES_READONLY)}};

}  // namespace

Hwnd CreatePendingOffersWindow(Hwnd mainWindow) {
  // A window that still exists is returned as it is, with its rows and firstShow unchanged.
  if (PendingWindow() && IsWindow(PendingWindow())) return PendingWindow();
  AuctionShared().firstShow = true;
  return CreateDialog(PENDAUCOFF, mainWindow, PendingOffersProc);
}

// Asks the host for the trader's pending offers. The received count restarts at zero because
// StorePendingOffers adds to it page by page. A negative result means that nothing was queued.
int SendPendingOffersQuery() {
  const AuctionTablesState& a = AuctionTables();
  AuctionShared().pendingReceived = 0;
  const auto bytes = PendingOffersBytes(Logon().subTraderId, a.identity.auctionNumber, a.identity.noticeNumber);
  return SendHostRequest(bytes.data(), int(bytes.size()), protocol::kPendingOffersKind, PendingWindow());
}

// Stores one downloaded page. Offers go into consecutive slots from currentFree upward, without a
// search for a free one, so the slots from there on must be unused.
void StorePendingOffers(const uint8_t* record) {
  if (!record) return;
  protocol::PendingOfferDownloadRecord r{};
  std::memcpy(&r, record, sizeof r);
  const auto count = protocol::BoundedCount(r.count, offsetof(protocol::PendingOfferDownloadRecord, entries),
                                            sizeof(protocol::PendingOfferEntry), sizeof r, protocol::kPendingOffersPerPage);
  // A count that BoundedCount does not accept drops the whole page.
  if (!count) return;
  // Counts the offers on the page, including those skipped below.
  AuctionShared().pendingReceived += static_cast<int32_t>(*count);
  OffersTable& t = Offers();
  for (size_t i = 0; i < *count; ++i) {
    const protocol::PendingOfferEntry& e = r.entries[i];
    const int32_t scrip = FindAuctionScrip(AuctionTables(), e.scripCode);
    // Skips an offer whose scrip is not in the auction tables, or for which there is no slot left.
    if (scrip < 0 || t.currentFree < 0 || static_cast<size_t>(t.currentFree) >= t.slots.size()) continue;
    OfferSlot& o = t.slots[static_cast<size_t>(t.currentFree)];
    o = OfferSlot{};
    o.scripCode = e.scripCode;
    o.auctionScrip = scrip;
    o.offerId = e.offerId;
    o.rate = e.rate;
    o.quantity = e.quantity;
    std::memcpy(o.date, e.date, 3);
    std::memcpy(o.time, e.time, 3);
    o.filler = std::string(protocol::FixedText(e.filler, sizeof e.filler));
    // The last byte of the field is left out of the client id.
    o.clientId = std::string(TrimBlanks(protocol::FixedText(e.clientId, sizeof e.clientId - 1)));
    o.status = kOfferPending;
    // The row goes in without a filter test; the list is refilled through the filters when the
    // window is next shown.
    if (PendingWindow()) PendingList().InsertCallbackItem(PendingList().ItemCount(), t.currentFree, 0);
    ++t.currentFree;
    // The table is grown as soon as the last prepared slot is used: with lastIndex 49, filling
    // slot 49 moves currentFree to 50 and triggers it. If that fails, currentFree becomes -1 and
    // the test above skips the remaining offers.
    if (t.currentFree > t.lastIndex && !GrowOffersTable(t)) {
      MessageBox(AuctionShared().mainWindow, kOffersExpansionFailure, "Error", MB_OK | MB_ICONSTOP);
      t.currentFree = -1;
    }
  }
  // One sort for the whole page, not one per offer.
  if (PendingWindow()) ResortPendingOffers();
}

// Handles the answer to the pending offers query. Status 0 or -1 needs nothing here, as the offers
// themselves arrive through StorePendingOffers. Otherwise the trader is told, and the auction
// download is wound up without the offers.
void HandlePendingOffersReply(int32_t, const uint8_t* reply, uint32_t handedAs) {
  protocol::PendingOffersReply r{};
  if (reply) std::memcpy(&r, reply, sizeof r);
  if (handedAs == ipc::AM_REPLY_READY && (r.status == 0 || r.status == -1)) return;
  if (handedAs == ipc::AM_REPLY_READY) {
    MessageBox(AuctionShared().mainWindow, "Couldn't download PO", "ERROR:PO REPLY", MB_OK);
  } else {
    MessageBeep(0);
    MessageBox(AuctionShared().mainWindow, "Query For PO Failed", "OWNDEF: !Host Error!", MB_OK | MB_ICONSTOP);
  }
  SetOfferEntryReply("");
  DestroyAuctionDownloadWindow();
  // The toolbar buttons are turned on here because the download ends at this point, but just when
  // offers are allowed.
  if (AuctionOffersAllowed()) {
    EnableToolbarButton(1432, true);
    EnableToolbarButton(1434, true);
  }
  ShowAuctionTarget();
  AuctionRestoreStepDone();
}

void EnablePendingOfferButtons(bool enable) {
  if (!PendingWindow()) return;
  EnableWindow(PendingItem(kPendingChange), enable);
  EnableWindow(PendingItem(kPendingRemove), enable);
}

// Empties the edit fields and the rows. The offers table and the filter fields are not touched, so
// a forced refilter can bring the rows back.
void ClearPendingOffersWindow() {
  if (!PendingWindow()) return;
  ClearPendingOfferFields();
  PendingList().DeleteAllItems();
}

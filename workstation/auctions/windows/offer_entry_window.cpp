/*
 * Runs the form on which a trader picks an auction scrip and sends an offer, and holds the sending
 * code that batch offers and changes of offers use too. Prepare comes first: it allocates the
 * offers table and fills both scrip lists in the order of the auction scrips, so one index serves
 * the lists and the scrip table. An offer is checked, written into a free slot and sent by
 * SendOfferRequest, which reads it back from that slot. The offer buttons are disabled once a
 * request is out. Window handles and the change's working fields are shared through
 * AuctionShared().
 */
#include "workstation/auctions/windows/offer_entry_window.h"

#include <cstdio>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "protocol/auction_messages.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/auctions/auction_requests.h"
#include "workstation/auctions/auction_scrip_master.h"
#include "workstation/auctions/auction_type_ahead.h"
#include "workstation/auctions/batch_offers.h"
#include "workstation/auctions/windows/auction_batch_window.h"
#include "workstation/auctions/windows/auction_details_window.h"
#include "workstation/auctions/windows/auction_list_aids.h"
#include "workstation/auctions/windows/auction_start.h"
#include "workstation/auctions/windows/offer_validation.h"
#include "workstation/auctions/windows/pending_offers_window.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr uintptr_t kOfferScripIdTimer = 1250, kOfferScripCodeTimer = 1251;

struct OfferEntryAids {
  // The prefix typed so far into each scrip list; the two lists are timed and reset apart from
  // each other.
  AuctionTypeAhead idTyping, codeTyping;
  HBrush brush = 0;
} g_aids;

Hwnd OfferEntryWindow() { return AuctionShared().offerEntry; }
Hwnd OfferEntryItem(int id) { return GetDlgItem(OfferEntryWindow(), id); }

// Splits paise into rupees and two decimals: 12345 with "%6ld.%02ld" gives 123 and 45, so "
// 123.45". The remainder is made positive, so that a negative amount does not get a second minus
// sign after the point.
std::string Rupees(const char* format, int32_t paise) {
  char text[32];
  std::snprintf(text, sizeof text, format, long(paise / 100), long(std::abs(paise % 100)));
  return text;
}

// The list index is also the auction scrip's index. It is -1 when nothing is selected, and the
// callers stop on that.
int32_t Selected(int list) { return ComboBox(OfferEntryItem(list)).CurSel(); }

// The user's pick in one list is carried to the other, then the scrip's figures are filled in.
// Quantity and rate are emptied because they were typed for the scrip shown before.
void ApplyOfferEntry(int32_t index) {
  if (index < 0) return;
  ComboBox(OfferEntryItem(kOfferScripIdList)).SetCurSel(index);
  ComboBox(OfferEntryItem(kOfferScripCodeList)).SetCurSel(index);
  FillOfferEntryFromAuctionScrip(index);
  ClearOfferQtyRate();
  ShowAuctionDetails(index);
}

// Makes the form ready for the auction's scrips. On a failed allocation or an empty scrip table it
// returns early, so the buttons are not enabled and AuctionWindowsInitialised is not set.
void Prepare() {
  OffersTable& t = Offers();
  AuctionTablesState& a = AuctionTables();
  if (!AllocOffersTable(t)) {
    MessageBox(OfferEntryWindow(), kOffersAllocationFailure, "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  InitOfferSlots(t, 0);
  ComboBox ids(OfferEntryItem(kOfferScripIdList)), codes(OfferEntryItem(kOfferScripCodeList));
  ids.Reset();
  codes.Reset();
  // Both lists get one entry for each scrip, in table order. A skipped scrip or a sorted list
  // would make a selection point at another scrip's record.
  for (const AuctionScripRecord& s : a.scrips) {
    ids.AddString(s.scripId);
    char code[16];
    // Left-aligned and padded to seven characters: 500325 becomes "500325 ".
    std::snprintf(code, sizeof code, "%-7ld", long(s.scripCode));
    codes.AddString(code);
  }
  FillAuctionDetailsLists();
  if (a.scrips.empty()) return;
  ids.SetCurSel(0);
  codes.SetCurSel(0);
  FillOfferEntryFromAuctionScrip(0);
  if (AuctionOffersAllowed()) EnableToolbarButton(kPendingButton, true);
  EnableOfferButtons(true);
  a.flags.AuctionWindowsInitialised = true;
}

void QueryPendingOffers() {
  // Zero or more means the query was sent. Either way the restore step is marked done, so the
  // workspace restore does not wait on this query.
  if (SendPendingOffersQuery() >= 0) {
    AuctionRestoreStepDone();
    SetOfferEntryReply("Downloading data. Please Wait...");
    return;
  }
  MessageBox(AuctionShared().mainWindow, "No free slot! Unable to send POf Query to backend !", "Error", MB_OK);
  AuctionRestoreStepDone();
  if (AuctionOffersAllowed()) {
    EnableToolbarButton(1434, true);
    EnableToolbarButton(kOfferEntryButton, true);
  }
}

// Shows a hidden form and hides a visible one, keeping the toolbar button's check in step. The
// button is enabled on both paths.
void ToggleOfferEntry() {
  const Hwnd w = OfferEntryWindow();
  if (!IsWindowVisible(w)) {
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    SetOfferEntryReply("");
    SetFocus(OfferEntryItem(kOfferScripIdList));
    CheckToolbarButton(kOfferEntryButton, true);
  } else {
    ShowWindow(w, SW_HIDE);
    CheckToolbarButton(kOfferEntryButton, false);
  }
  EnableToolbarButton(kOfferEntryButton, true);
}

// The rate, quantity and client id as typed (the client without trailing blanks).
OfferCheckInput ReadOfferEntryFields() {
  OfferCheckInput in;
  // Cut to nine characters, so a quantity of digits is at most 999999999 and fits an int32_t. The
  // client is cut to 11 before its trailing blanks go.
  in.quantityText = GetDlgItemText(OfferEntryWindow(), kOfferQty).substr(0, 9);
  in.rateText = GetDlgItemText(OfferEntryWindow(), kOfferRate).substr(0, 11);
  std::string client = GetDlgItemText(OfferEntryWindow(), kOfferClient).substr(0, 11);
  while (!client.empty() && client.back() == ' ') client.pop_back();
  in.clientId = client;
  return in;
}

void Add() {
  const int32_t scrip = Selected(kOfferScripIdList);
  if (scrip < 0) return;
  OfferCheckInput in = ReadOfferEntryFields();
  in.codeListScrip = Selected(kOfferScripCodeList);
  in.idListScrip = scrip;
  // Both list selections go into the check along with the typed texts. On a refusal the focus
  // moves to the field the result names, and no slot has been touched yet.
  const OfferCheckResult r = ValidateOfferAdd(OfferEntryWindow(), in, kOfferReply);
  if (!r.ok) {
    const int focus = r.focus == OfferCheckFocus::kQuantity ? kOfferQty
                      : r.focus == OfferCheckFocus::kRate   ? kOfferRate
                      : r.focus == OfferCheckFocus::kClient ? kOfferClient
                                                            : kOfferScripIdList;
    if (r.focus != OfferCheckFocus::kNone) SetFocus(OfferEntryItem(focus));
    return;
  }
  OffersTable& t = Offers();
  if (FindFreeOfferSlot(t) < 0) {
    SetOfferEntryReply("No room for another offer");
    return;
  }
  t.currentFree = FindFreeOfferSlot(t);
  // The slot is filled before sending because SendOfferRequest builds the message from it. The
  // client id is the one the check returned, not the one typed.
  FillOfferSlot(t, AuctionTables(), scrip, kOfferAddSent, {in.rateText, in.quantityText, r.clientId});
  // Set before the send, so that a refusal text written by SendOfferRequest stays visible instead
  // of being covered by this one.
  SetOfferEntryReply(" Please Wait...");
  SendOfferRequest(protocol::kOfferAddKind, scrip, t.currentFree);
}

// A character typed into either scrip list: the first scrip its prefix begins is shown.
void OfferEntryTyped(int list, char c) {
  const bool byId = list == kOfferScripIdList;
  AuctionTypeAhead& typing = byId ? g_aids.idTyping : g_aids.codeTyping;
  bool first = false;
  const int32_t found =
      byId ? TypeIntoScripIdList(AuctionTables(), typing, c, first)
           : TypeIntoScripCodeList(AuctionTables(), typing, c,
                                   IsDlgButtonChecked(OfferEntryWindow(), kOfferFiveLakh) == BST_CHECKED, first);
  // The timer starts with the first character of a prefix and later ones do not restart it, so the
  // prefix has to be typed within kAuctionTypeAheadMs.
  if (first) SetTimer(OfferEntryWindow(), byId ? kOfferScripIdTimer : kOfferScripCodeTimer, kAuctionTypeAheadMs, nullptr);
  // Unlike a pick from the list, a typed match leaves the quantity and rate as they are and does
  // not call ShowAuctionDetails.
  if (found >= 0) FillOfferEntryFromAuctionScrip(found);
}

void OfferEntryTypingTimer(uintptr_t timer) {
  if (timer != kOfferScripIdTimer && timer != kOfferScripCodeTimer) return;
  // A window timer repeats until killed. Left running, it would cut off the next prefix at a
  // random point.
  KillTimer(OfferEntryWindow(), timer);
  (timer == kOfferScripIdTimer ? g_aids.idTyping : g_aids.codeTyping).Reset();
}

void RefreshOfferEntry() {
  const int32_t scrip = Selected(kOfferScripIdList);
  // The details window is created even when no scrip is selected or no touchlines are there; in
  // those cases it is just not refreshed.
  CreateAuctionDetailsWindow();
  if (scrip < 0 || AuctionTables().touchlines.empty()) return;
  RefreshAuctionDetailsFor(scrip);
}

intptr_t OfferEntryProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (const intptr_t brush = AuctionDialogColour(message, wParam, g_aids.brush, kAuctionBackground)) return brush;
  switch (message) {
    case WM_INITDIALOG:
      // Stored first, because OfferEntryItem and the other helpers find the controls through it.
      AuctionShared().offerEntry = dialog;
      RestoreWindowPosition("OFFERENTRY", dialog);
      // The same 11 characters at which ReadOfferEntryFields cuts the client id.
      SendDlgItemMessage(dialog, kOfferClient, EM_LIMITTEXT, 11, 0);
      InstallAuctionListTyping(GetDlgItem(dialog, kOfferScripIdList));
      InstallAuctionListTyping(GetDlgItem(dialog, kOfferScripCodeList));
      InstallNoSpaceEditFilter(GetDlgItem(dialog, kOfferRate));
      // Drops prefixes left from an earlier window. It has to come before the brush is made, or
      // the new handle would be lost.
      g_aids = {};
      g_aids.brush = CreateSolidBrush(kAuctionBackground);
      return 1;
    case kAuctionListTypedMessage: OfferEntryTyped(int(wParam), char(lParam)); return 1;
    case WM_TIMER: OfferEntryTypingTimer(uintptr_t(wParam)); return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(OfferEntryItem(kOfferScripIdList));
      return 0;
    case kPrepareAuctionMessage: Prepare(); return 1;
    case kQueryPendingOffersMessage: QueryPendingOffers(); return 1;
    case ipc::AM_SHOW_HIDE: ToggleOfferEntry(); return 1;
    case WM_CLOSE: ToggleOfferEntry(); return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // Sent when the user changes the selection. SetCurSel does not raise CBN_SELCHANGE, so
      // ApplyOfferEntry can set both lists without coming back here.
      if ((id == kOfferScripIdList || id == kOfferScripCodeList) && code == CBN_SELCHANGE) {
        ApplyOfferEntry(Selected(id));
        return 1;
      }
      if (id == kOfferReply && code == EN_SETFOCUS) SetOfferEntryReply("");
      else if (id == kOfferAdd) Add();
      else if (id == kOfferClose) ToggleOfferEntry();
      else if (id == IDCANCEL && IsWindowVisible(dialog)) {
        FocusWindowBelow(dialog);
        ToggleOfferEntry();
      } else if (id == kOfferRefresh) RefreshOfferEntry();
      return 1;
    }
    case WM_DESTROY:
      SaveWindowPosition("OFFERENTRY", dialog);
      KillTimer(dialog, kOfferScripIdTimer);
      KillTimer(dialog, kOfferScripCodeTimer);
      if (g_aids.brush) DeleteObject(g_aids.brush);
      g_aids.brush = 0;
      // From here on the helpers that test the handle do nothing, and CreateOfferWindows makes a
      // new form.
      AuctionShared().offerEntry = 0;
      return 0;
    default: return 0;
  }
}

// Add starts disabled and is enabled by EnableOfferButtons once Prepare has scrips to offer. It is
// the default button, so Enter sends an offer.
const DialogTemplate OFFERENTRY{
    "OFFERENTRY", "Offer Entry", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, DlgRect{0, 0, 300, 170}, DialogFont{},
    {dlg::LText("Scrip Id", -1, {6, 6, 50, 10}), dlg::ComboBox(kOfferScripIdList, {60, 4, 80, 120}),
     dlg::LText("Scrip Code", -1, {150, 6, 50, 10}), dlg::ComboBox(kOfferScripCodeList, {205, 4, 80, 120}),
     dlg::EditText(kOfferScripName, {6, 22, 280, 12}, ES_READONLY),
     dlg::LText("Auction Qty", -1, {6, 40, 50, 10}), dlg::EditText(kOfferAuctionQty, {60, 38, 80, 12}, ES_READONLY),
     dlg::LText("Mkt Lot", -1, {150, 40, 50, 10}), dlg::EditText(kOfferMktLot, {205, 38, 80, 12}, ES_READONLY),
     dlg::LText("Tick Size", -1, {6, 56, 50, 10}), dlg::EditText(kOfferTick, {60, 54, 80, 12}, ES_READONLY),
     dlg::LText("Closing Rate", -1, {150, 56, 50, 10}), dlg::EditText(kOfferClosing, {205, 54, 80, 12}, ES_READONLY),
     dlg::LText("Floor Rate", -1, {6, 72, 50, 10}), dlg::EditText(kOfferFloor, {60, 70, 80, 12}, ES_READONLY),
     dlg::LText("Ceiling Rate", -1, {150, 72, 50, 10}), dlg::EditText(kOfferCeiling, {205, 70, 80, 12}, ES_READONLY),
     dlg::LText("Offer Qty", -1, {6, 90, 50, 10}), dlg::EditText(kOfferQty, {60, 88, 80, 12}),
     dlg::LText("Offer Rate", -1, {150, 90, 50, 10}), dlg::EditText(kOfferRate, {205, 88, 80, 12}),
     dlg::LText("Short/Client ID", -1, {6, 106, 52, 10}), dlg::EditText(kOfferClient, {60, 104, 80, 12}, ES_UPPERCASE),
     dlg::CheckBox("5L:", kOfferFiveLakh, {150, 106, 40, 10}),
     dlg::Disabled(dlg::DefPushButton("&Add", kOfferAdd, {6, 124, 60, 14})),
     dlg::PushButton("&Refresh", kOfferRefresh, {80, 124, 60, 14}),
     dlg::PushButton("&Close", kOfferClose, {154, 124, 60, 14}),
     dlg::LText("Reply :", -1, {6, 146, 30, 10}), dlg::EditText(kOfferReply, {40, 144, 246, 12}, ES_READONLY)}};

}  // namespace

// Called again while the form exists, it just stores the main window and returns the form.
// Otherwise both windows are made and the offer buttons stay off until Prepare turns them on.
Hwnd CreateOfferWindows(Hwnd mainWindow) {
  AuctionWindowsShared& s = AuctionShared();
  s.mainWindow = mainWindow;
  if (s.offerEntry && IsWindow(s.offerEntry)) return s.offerEntry;
  CreateDialog(OFFERENTRY, mainWindow, OfferEntryProc);
  CreatePendingOffersWindow(mainWindow);
  Offers().currentFree = 0;
  EnableToolbarButton(kPendingButton, false);
  EnableOfferButtons(false);
  return s.offerEntry;
}

void FillOfferEntryFromAuctionScrip(int32_t auctionIndex) {
  const AuctionTablesState& a = AuctionTables();
  const Hwnd w = OfferEntryWindow();
  // Covers the -1 of an empty selection, an index past the table and a form that does not exist;
  // in each case nothing on the form changes.
  if (!w || auctionIndex < 0 || static_cast<size_t>(auctionIndex) >= a.scrips.size()) return;
  const AuctionScripRecord& s = a.scrips[static_cast<size_t>(auctionIndex)];
  SetDlgItemText(w, kOfferFloor, Rupees("%6ld.%02ld", s.floorRate));
  SetDlgItemText(w, kOfferClosing, Rupees("%6ld.%02ld", s.closingRate));
  SetDlgItemText(w, kOfferCeiling, Rupees("%6ld.%02ld", s.ceilingRate));
  SetDlgItemText(w, kOfferAuctionQty, std::to_string(s.auctionQuantity));
  SetDlgItemText(w, kOfferMktLot, std::to_string(s.tradingUnit));
  char tick[24];
  // Paise again: a tick size of 5 shows as "   0.05".
  std::snprintf(tick, sizeof tick, "%4d.%02d", s.tickSize / 100, s.tickSize % 100);
  SetDlgItemText(w, kOfferTick, tick);
  ComboBox(OfferEntryItem(kOfferScripIdList)).SetCurSel(auctionIndex);
  ComboBox(OfferEntryItem(kOfferScripCodeList)).SetCurSel(auctionIndex);
  SetOfferEntryReply("");
  SetDlgItemText(w, kOfferScripName, s.description);
}

void ClearOfferQtyRate() {
  if (!OfferEntryWindow()) return;
  SetDlgItemText(OfferEntryWindow(), kOfferQty, "");
  SetDlgItemText(OfferEntryWindow(), kOfferRate, "");
}

// With lists true both scrip lists are emptied as well, and the form has no scrip to offer until
// Prepare fills them again.
void ClearOfferEntryFields(bool lists) {
  if (!OfferEntryWindow()) return;
  ClearOfferQtyRate();
  SetOfferEntryReply("");
  if (lists) {
    ComboBox(OfferEntryItem(kOfferScripIdList)).Reset();
    ComboBox(OfferEntryItem(kOfferScripCodeList)).Reset();
  }
}

void SetOfferEntryReply(const std::string& text) {
  if (OfferEntryWindow()) SetDlgItemText(OfferEntryWindow(), kOfferReply, text);
}

// Switches Add together with the pending offers' buttons, so a new offer and a change are blocked
// at the same time. The pending side is called even without an offer entry form.
void EnableOfferButtons(bool enable) {
  if (OfferEntryWindow()) EnableWindow(OfferEntryItem(kOfferAdd), enable);
  EnablePendingOfferButtons(enable);
}

void FocusOfferScripList() {
  if (OfferEntryWindow()) SetFocus(OfferEntryItem(kOfferScripIdList));
}

// Sends the add or change held in a slot. True means it was queued and the buttons stay off for
// the answer; false means nothing was sent. The slot must be filled beforehand, and a slot number
// outside the table is refused.
bool SendOfferRequest(int kind, int32_t auctionScrip, int32_t slot) {
  OffersTable& t = Offers();
  AuctionWindowsShared& s = AuctionShared();
  if (slot < 0 || static_cast<size_t>(slot) >= t.slots.size()) return false;
  OfferSlot& o = t.slots[static_cast<size_t>(slot)];
  (void)auctionScrip;
  const TraderLimitState limits = Limits().State();
  // Applies to adds alone: with the sell limit checked ('Y') and nothing remaining, the slot is
  // freed, the buttons come back and a running batch is ended as a whole. A change passes without
  // this test.
  if (kind == protocol::kOfferAddKind && limits.sellLimitCheck == 'Y' && limits.equity.remainingSellValue == 0) {
    SetOfferEntryReply("Offer not submitted because you don't have gross sell limit for equity segment");
    o.status = kOfferFree;
    EnableOfferButtons(true);
    if (s.batchEntry && IsWindowVisible(s.batchEntry) && BatchOfferSubmitting())
      EndBatchOfferSubmission(" 0 Offers submitted");
    return false;
  }
  const bool add = kind == protocol::kOfferAddKind;
  // The slot number travels in the message. An add takes quantity, rate and client from the slot;
  // a change takes them from the shared modify fields, while the scrip code and offer id come from
  // the slot.
  const auto bytes = AuctionOfferBytes(add ? protocol::kOfferAddCode : protocol::kOfferModifyCode, o.scripCode,
                                       static_cast<uint16_t>(slot), Logon().subTraderId,
                                       add ? o.quantity : s.modifyQuantity,
                                       add ? o.rate : static_cast<int32_t>(s.modifyRate), o.offerId,
                                       add ? o.clientId : s.modifyClient, AuctionTables().identity.noticeNumber);
  // Stored before sending, since a failure notice finds its offer by it.
  s.lastRequestSlot = slot;
  const Hwnd owner = add ? OfferEntryWindow() : s.pendingOffers;
  if (SendHostRequest(bytes.data(), int(bytes.size()), kind, owner) < 0) {
    // Nothing was queued, so no answer will come: the offer goes back as it was.
    const bool batch = o.status == kOfferBatchAddSent;
    // batch was read above because clearing the slot loses its status. A change is restored from
    // t.saved, which must hold the offer as it was before the change.
    if (add) ClearOfferSlot(o);
    else if (o.status == kOfferModifySent) o = t.saved;
    EnableOfferButtons(true);
    if (batch && s.batchEntry) {
      SetCurrentOfferMessage("Operation Failed");
      // Posted, not sent, so the batch window handles the failure after this call has returned.
      PostMessage(s.batchEntry, kBatchOfferResult, ipc::AM_REQUEST_FAILED, 0);
    }
    return false;
  }
  EnableOfferButtons(false);
  return true;
}

// Sends one offer of a batch. Refusals made here are answered by posting kBatchOfferResult with 0,
// which reaches the batch window after the return. True means the offer was queued.
bool SubmitBatchOffer(Hwnd batchWindow, const BatchOfferRecord& offer) {
  AuctionTablesState& a = AuctionTables();
  const int32_t scrip = FindAuctionScripById(a, offer.scripId);
  if (scrip < 0) {
    SetCurrentOfferMessage("Invalid Scrip");
    PostMessage(batchWindow, kBatchOfferResult, 0, 0);
    return false;
  }
  if (AuctionShared().batchSubmitAbort) {
    PostMessage(batchWindow, kBatchOfferResult, 0, 0);
    return false;
  }
  // offer.rate is in paise and the check takes rupees: 12345 becomes 123.45. No is the default
  // button, so a stray Enter does not send the offer.
  if (!AuctionRateReasonable(offer.rate / 100.0, scrip) &&
      MessageBox(batchWindow, "Offer Rate is out of Price Reasonability Range. \nDo you wish to continue?", "WARNING",
                 MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
    PostMessage(batchWindow, kBatchOfferResult, 0, 0);
    return false;
  }
  EnableOfferButtons(false);
  EnableBatchEntryControls(false);
  OffersTable& t = Offers();
  const int32_t slot = FindFreeOfferSlot(t);
  if (slot < 0) {
    SetCurrentOfferMessage("No room for another offer");
    PostMessage(batchWindow, kBatchOfferResult, 0, 0);
    return false;
  }
  t.currentFree = slot;
  char rate[32];
  // FillOfferSlot takes the rate as text, as it does from the form, so paise are written out
  // again: 12345 gives "  123.45".
  std::snprintf(rate, sizeof rate, "%5ld.%02ld", long(offer.rate / 100), long(offer.rate % 100));
  // The status kOfferBatchAddSent is how SendOfferRequest tells a batch offer from one typed on
  // the form, and so knows to report a failed send to the batch window.
  FillOfferSlot(t, a, scrip, kOfferBatchAddSent, {rate, std::to_string(offer.quantity), offer.clientId});
  return SendOfferRequest(protocol::kOfferAddKind, scrip, slot);
}

/*
 * Runs the dialog that shows one auction scrip's rates, quantities and best offers. A choice, a
 * typed character, a refresh or a host reply leads to ShowAuctionDetailsOf, which draws the
 * touchline row at a scrip index. That index is shared by both combo boxes, the scrips and the
 * touchlines, so they must keep the same order. A host reply is first written into its row and
 * then drawn from there. The shown index and the repaint mark live in AuctionTables, where the
 * repaint tick reads them.
 */
#include "workstation/auctions/windows/auction_details_window.h"

#include <cstdio>
#include <cstring>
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
#include "protocol/byte_reader.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/auctions/auction_type_ahead.h"
#include "workstation/auctions/windows/auction_list_aids.h"
#include "workstation/auctions/windows/auction_windows_state.h"
#include "workstation/auctions/windows/offer_entry_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// Set in WM_INITDIALOG and zeroed in WM_DESTROY; the public functions test it before touching a
// control.
Hwnd g_detailsWindow = 0;
// True from RefreshAuctionDetailsFor until the dialog is hidden or destroyed. It lets the repaint
// tick skip a hidden window.
bool g_shown = false;
constexpr uintptr_t kDetailsScripIdTimer = 9024, kDetailsScripCodeTimer = 9025;
// Each list has its own typed text and its own timer, so typing in one does not disturb the other.
AuctionTypeAhead g_idTyping, g_codeTyping;
HBrush g_detailsBrush = 0;

Hwnd DetailsItem(int id) { return GetDlgItem(g_detailsWindow, id); }

// Paise to rupees with two decimals, padded to eight characters: 12345 gives "  123.45".
std::string Paise(int32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.2f", value / 100.0);
  return text;
}
std::string When(bool show, const std::string& text) { return show ? text : std::string(); }

// Brings both lists, this window and the offer entry to one scrip. A negative index, from an empty
// selection or a search without a match, leaves everything as it was. The quantity and rate are
// cleared after the fill, so the order of the last two calls matters.
void ApplyDetails(int32_t index) {
  if (index < 0) return;
  ComboBox(DetailsItem(kDetailsScripId)).SetCurSel(index);
  ComboBox(DetailsItem(kDetailsScripCode)).SetCurSel(index);
  ShowAuctionDetailsOf(index);
  FillOfferEntryFromAuctionScrip(index);
  ClearOfferQtyRate();
}

void RefreshDetails() { RefreshAuctionDetailsFor(ComboBox(DetailsItem(kDetailsScripId)).CurSel()); }

// A character typed into either scrip list (no "5L:" here): the scrip found is shown and taken to the offer entry.
void DetailsTyped(int list, char c) {
  const bool byId = list == kDetailsScripId;
  bool first = false;
  const int32_t found = byId ? TypeIntoScripIdList(AuctionTables(), g_idTyping, c, first)
                             : TypeIntoScripCodeList(AuctionTables(), g_codeTyping, c, false, first);
  // The timer starts only when the type-ahead reports a first character. Later characters do not
  // restart it, so the typed text lasts a fixed time from its start, not from the last key.
  if (first) SetTimer(g_detailsWindow, byId ? kDetailsScripIdTimer : kDetailsScripCodeTimer, kAuctionTypeAheadMs, nullptr);
  ApplyDetails(found);
}

// A window timer repeats until killed, so it is stopped here to act once; only the text of the
// list it belongs to is forgotten.
void DetailsTypingTimer(uintptr_t timer) {
  if (timer != kDetailsScripIdTimer && timer != kDetailsScripCodeTimer) return;
  KillTimer(g_detailsWindow, timer);
  (timer == kDetailsScripIdTimer ? g_idTyping : g_codeTyping).Reset();
}

}  // namespace

void RefreshAuctionDetailsFor(int32_t index) {
  AuctionTablesState& a = AuctionTables();
  if (!g_detailsWindow) return;
  if (index < 0 || static_cast<size_t>(index) >= a.touchlines.size()) return;
  // The request does not hold up the display: the stored figures are shown at once, and
  // PictureReply draws again when the host answers. A row with BroadcastMark 1 is not asked for.
  if (a.touchlines[size_t(index)].BroadcastMark != 1) SendAuctionMarketPictureQuery(index);
  ShowAuctionDetailsOf(index);
  ShowWindow(g_detailsWindow, SW_SHOW);
  g_shown = true;
  BringWindowToTop(g_detailsWindow);
  SetFocus(g_detailsWindow);
}

namespace {

// Takes the host's answer to a picture query. The scrip is looked up by the code in the reply, not
// by the current selection, so a late answer still lands in its own row; the window then moves to
// that scrip. A nonzero status, no entries or an unknown code changes no row and raises no
// message.
void PictureReply(WParam handedAs, LParam lParam) {
  if (handedAs != ipc::AM_REPLY_READY || !lParam) {
    MessageBeep(0);
    MessageBox(AuctionShared().mainWindow, "Query For Auction Market Picture Failed", "!Host Error!", MB_OK | MB_ICONSTOP);
  } else {
    protocol::AuctionMarketPictureReply r{};
    // lParam is the address of the reply's bytes, which must cover the whole structure, as no
    // length comes with it.
    std::memcpy(&r, reinterpret_cast<const void*>(lParam), sizeof r);
    AuctionTablesState& a = AuctionTables();
    if (r.status == 0 && r.entries > 0 && !a.touchlines.empty()) {
      const protocol::AuctionMarketPictureEntry& e = r.entry;
      const int32_t index = FindAuctionScrip(a, e.scripCode);
      if (index >= 0 && static_cast<size_t>(index) < a.touchlines.size()) {
        AuctionTouchlineRecord& t = a.touchlines[size_t(index)];
        t.scripCode = e.scripCode;
        // The lettered rates are not all rates: RateA holds the auction quantity, RateB the
        // ceiling, RateC the floor and RateD the base rate. ShowAuctionDetailsOf reads them in the
        // same sense.
        t.RateA = e.auctionQuantity;
        t.RateB = e.ceilingRate;
        t.RateC = e.floorRate;
        t.RateD = e.baseRate;
        t.LowestRate = e.lowestRate;
        t.CumQty = e.totalOfferQuantity;
        for (int l = 0; l < 5; ++l) t.OfferLevels[l] = {e.bestOffers[l].rate, e.bestOffers[l].quantity};
        t.ChangedMark = 1;
        ShowAuctionDetailsOf(index);
      }
    }
  }
  // Reached after success and failure alike, so neither window's Refresh button stays disabled
  // once an answer has come.
  EnableWindow(DetailsItem(kDetailsRefresh), true);
  if (const Hwnd offer = AuctionShared().offerEntry) EnableWindow(GetDlgItem(offer, kOfferRefresh), true);
  SetFocus(g_detailsWindow);
}

// Takes the selected scrip to the offer entry, provided the user may enter offers and the auction
// is ready.
void ToOfferEntry() {
  const AuctionTablesState& a = AuctionTables();
  if (!AuctionOffersAllowed() || a.scrips.empty() || !a.flags.AuctionReady) return;
  const int32_t index = ComboBox(DetailsItem(kDetailsScripId)).CurSel();
  if (index < 0) return;
  FillOfferEntryFromAuctionScrip(index);
  if (const Hwnd offer = AuctionShared().offerEntry) {
    // AM_SHOW_HIDE toggles the window, so it is sent only to a hidden one; a visible one would
    // disappear.
    if (!IsWindowVisible(offer)) SendMessage(offer, ipc::AM_SHOW_HIDE, 0, 0);
    SetForegroundWindow(offer);
  }
}

intptr_t DetailsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // Until WM_INITDIALOG has made the brush this gives 0, and the colour messages fall through to
  // the default answer.
  if (const intptr_t brush = AuctionDialogColour(message, wParam, g_detailsBrush, kAuctionWhite, true)) return brush;
  switch (message) {
    case WM_INITDIALOG:
      // Stored here rather than from CreateDialog's result, because the helpers need the handle
      // while the dialog is still being created.
      g_detailsWindow = dialog;
      RestoreWindowPosition("AUCTIONBESTDETAILS", dialog);
      InstallAuctionListTyping(GetDlgItem(dialog, kDetailsScripId));
      InstallAuctionListTyping(GetDlgItem(dialog, kDetailsScripCode));
      g_idTyping.Reset();
      g_codeTyping.Reset();
      g_detailsBrush = CreateSolidBrush(kAuctionWhite);
      return 1;
    case kAuctionListTypedMessage: DetailsTyped(int(wParam), char(lParam)); return 1;
    case WM_TIMER: DetailsTypingTimer(uintptr_t(wParam)); return 1;
    case kAuctionPictureReplyMessage: PictureReply(wParam, lParam); return 1;
    case kShownAuctionScripMessage:
      // The sender passes the address of an int32_t to be filled, so that variable must outlive
      // the call: the message has to be sent, not posted. A zero lParam gets no answer.
      if (lParam) *reinterpret_cast<int32_t*>(lParam) = AuctionTables().detailsScrip;
      return 1;
    case WM_CLOSE:
      // Closing only hides the dialog, so its lists and handle stay in use for the next showing.
      ShowWindow(dialog, SW_HIDE);
      g_shown = false;
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Both lists hold the scrips in the same order, so the position in either one is the scrip
      // index.
      if ((id == kDetailsScripId || id == kDetailsScripCode) && HIWORD(wParam) == CBN_SELCHANGE) {
        ApplyDetails(ComboBox(DetailsItem(id)).CurSel());
      } else if (id == kDetailsRefresh) {
        RefreshDetails();
      } else if (id == kDetailsResearch) {
        const int32_t index = ComboBox(DetailsItem(kDetailsScripId)).CurSel();
        const AuctionTablesState& a = AuctionTables();
        if (index >= 0 && static_cast<size_t>(index) < a.scrips.size())
          AuctionShared().hooks.openReportPage(
              AuctionResearchPath(a.scrips[size_t(index)].scripCode, HostLink().memberId, HostLink().traderId));
      } else if (id == kDetailsToOfferEntry) {
        ToOfferEntry();
      } else if (id == IDCANCEL) {
        // The focus moves on before the dialog is hidden, while it is still the visible window
        // from which the search downwards starts.
        if (IsWindowVisible(dialog)) FocusWindowBelow(dialog);
        ShowWindow(dialog, SW_HIDE);
        g_shown = false;
      }
      return 1;
    }
    case WM_DESTROY:
      SaveWindowPosition("AUCTIONBESTDETAILS", dialog);
      KillTimer(dialog, kDetailsScripIdTimer);
      KillTimer(dialog, kDetailsScripCodeTimer);
      if (g_detailsBrush) DeleteObject(g_detailsBrush);
      g_detailsBrush = 0;
      // With the handle zeroed, later calls return early and CreateAuctionDetailsDialog can build
      // the dialog again.
      g_detailsWindow = 0;
      g_shown = false;
      return 0;
    default: return 0;
  }
}

// Without WS_VISIBLE the dialog is created hidden; RefreshAuctionDetailsFor shows it.
const DialogTemplate AUCTIONDETAILS{
    "AUCTIONDETAILS", "Auc Det ", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, DlgRect{0, 0, 260, 170}, DialogFont{},
    {dlg::LText("Scrip Id", -1, {6, 6, 40, 8}), dlg::ComboBox(kDetailsScripId, {48, 4, 70, 120}),
     dlg::LText("Scrip Code", -1, {126, 6, 40, 8}), dlg::ComboBox(kDetailsScripCode, {170, 4, 70, 120}),
     dlg::LText("Best Offer Rates", -1, {6, 22, 80, 8}), dlg::LText("ORate", -1, {6, 32, 40, 8}),
     dlg::LText("Cu.OQty", -1, {60, 32, 40, 8}), dlg::ListBox(kDetailsBestOffers, {6, 42, 110, 70}),
     dlg::LText("Lowest Rate", -1, {126, 24, 50, 8}), dlg::EditText(kDetailsLowest, {180, 22, 60, 12}, ES_READONLY),
     dlg::LText("Prem / Disc ", -1, {126, 38, 50, 8}), dlg::EditText(kDetailsPremium, {180, 36, 60, 12}, ES_READONLY),
     dlg::LText("LTP (EQ)", -1, {126, 52, 50, 8}), dlg::EditText(kDetailsLtp, {180, 50, 60, 12}, ES_READONLY),
     dlg::LText("Floor Rate", -1, {126, 66, 50, 8}), dlg::EditText(kDetailsFloor, {180, 64, 60, 12}, ES_READONLY),
     dlg::LText("Ceiling Rate", -1, {126, 80, 50, 8}), dlg::EditText(kDetailsCeiling, {180, 78, 60, 12}, ES_READONLY),
     dlg::LText("Tot Off Qty", -1, {126, 94, 50, 8}), dlg::EditText(kDetailsTotalQty, {180, 92, 60, 12}, ES_READONLY),
     dlg::LText("Auction Qty", -1, {126, 108, 50, 8}), dlg::EditText(kDetailsAuctionQty, {180, 106, 60, 12}, ES_READONLY),
     dlg::PushButton("&Refresh", kDetailsRefresh, {6, 124, 60, 14}),
     dlg::PushButton("Research", kDetailsResearch, {72, 124, 60, 14}),
     dlg::Hidden(dlg::PushButton("&-", kDetailsToOfferEntry, {138, 124, 20, 14}))}};

}  // namespace

// Gives back a living dialog without refilling it. A new one is filled at once from the scrips
// already stored; the handle comes from WM_INITDIALOG, so CreateDialog's result is not used.
Hwnd CreateAuctionDetailsDialog(Hwnd mainWindow) {
  if (g_detailsWindow && IsWindow(g_detailsWindow)) return g_detailsWindow;
  CreateDialog(AUCTIONDETAILS, mainWindow, DetailsProc);
  if (g_detailsWindow) FillAuctionDetailsLists();
  return g_detailsWindow;
}

void FillAuctionDetailsLists() {
  if (!g_detailsWindow) return;
  ComboBox ids(DetailsItem(kDetailsScripId)), codes(DetailsItem(kDetailsScripCode));
  ids.Reset();
  codes.Reset();
  // One entry per scrip goes into each list, in table order. Sorting either list or skipping a
  // scrip would break the rule that position equals scrip index.
  for (const AuctionScripRecord& s : AuctionTables().scrips) {
    ids.AddString(s.scripId);
    char code[16];
    // Left-justified in seven characters: 500123 becomes "500123 ".
    std::snprintf(code, sizeof code, "%-7ld", long(s.scripCode));
    codes.AddString(code);
  }
  if (ids.Count() > 0) {
    ids.SetCurSel(0);
    codes.SetCurSel(0);
  }
}

// Draws one row and records it as the shown scrip. The index is recorded even when there is no
// dialog or no touchline row yet; an index outside the scrips changes nothing.
void ShowAuctionDetailsOf(int32_t index) {
  AuctionTablesState& a = AuctionTables();
  if (index < 0 || static_cast<size_t>(index) >= a.scrips.size()) return;
  a.detailsScrip = index;
  if (!g_detailsWindow || static_cast<size_t>(index) >= a.touchlines.size()) {
    a.detailsRefreshMark = '0';
    return;
  }
  char caption[128];
  std::snprintf(caption, sizeof caption, "Auc Det - [ %s ] Auc-Nt No- %d-%s", a.scrips[size_t(index)].description.c_str(),
                int(a.identity.auctionNumber), a.identity.noticeNumber.c_str());
  SetWindowText(g_detailsWindow, caption);
  ComboBox(DetailsItem(kDetailsScripId)).SetCurSel(index);
  ComboBox(DetailsItem(kDetailsScripCode)).SetCurSel(index);
  AuctionTouchlineRecord& t = a.touchlines[size_t(index)];
  const ListBox best(DetailsItem(kDetailsBestOffers));
  best.Reset();
  for (const AuctionOfferLevel& l : t.OfferLevels) {
    char row[48];
    // A missing rate or quantity leaves its column blank, so the level keeps its line. Rate 12345
    // with quantity 50 gives "  123.45" padded to ten characters, a space, then 50 right-justified
    // in ten.
    std::snprintf(row, sizeof row, "%-10s %10s", l.rate > 0 ? Paise(l.rate).c_str() : "",
                  l.quantity > 0 ? std::to_string(l.quantity).c_str() : "");
    best.AddString(row);
  }
  SetDlgItemText(g_detailsWindow, kDetailsLowest, When(t.LowestRate >= 1, Paise(t.LowestRate)));
  std::string premium;
  // The difference needs both figures. A base rate of 10500 against a last price of 10000 stores
  // 500 and shows 5.00; the other way round shows -5.00. If either is zero the field is blank.
  if (t.RateD != 0 && t.NormalLtp != 0) {
    t.PremDisc = t.RateD - t.NormalLtp;
    premium = Paise(t.PremDisc);
  }
  SetDlgItemText(g_detailsWindow, kDetailsPremium, premium);
  SetDlgItemText(g_detailsWindow, kDetailsLtp, When(t.NormalLtp >= 1, Paise(t.NormalLtp)));
  SetDlgItemText(g_detailsWindow, kDetailsFloor, When(t.RateC >= 1, Paise(t.RateC)));
  SetDlgItemText(g_detailsWindow, kDetailsCeiling, When(t.RateB >= 1, Paise(t.RateB)));
  SetDlgItemText(g_detailsWindow, kDetailsTotalQty, When(t.CumQty >= 1, std::to_string(t.CumQty)));
  SetDlgItemText(g_detailsWindow, kDetailsAuctionQty, When(t.RateA >= 1, std::to_string(t.RateA)));
  // The row is now on screen, so the tick has nothing to repeat until the mark is '1' again.
  a.detailsRefreshMark = '0';
}

// Empties the lists and hides the dialog but does not destroy it; FillAuctionDetailsLists can fill
// it again after the next download.
void ClearAuctionDetails() {
  if (!g_detailsWindow) return;
  ComboBox(DetailsItem(kDetailsScripId)).Reset();
  ComboBox(DetailsItem(kDetailsScripCode)).Reset();
  ShowWindow(g_detailsWindow, SW_HIDE);
  g_shown = false;
}

void RefreshAuctionDetailsOnTick() {
  const AuctionTablesState& a = AuctionTables();
  // ShowAuctionDetailsOf sets the mark back to '0', so one change is painted once. While the
  // window is hidden the mark is left as it is.
  if (g_shown && a.detailsRefreshMark == '1') ShowAuctionDetailsOf(a.detailsScrip);
}

std::string AuctionResearchPath(int32_t scripCode, int32_t member, int32_t trader) {
  char path[128];
  // The fixed text and three numbers of at most eleven characters each stay well within the
  // buffer.
  std::snprintf(path, sizeof path, "/kdpreports/Tavrenal.aspx?sc=%ld&memid=%ld&trdid=%ld", long(scripCode), long(member),
                long(trader));
  return path;
}

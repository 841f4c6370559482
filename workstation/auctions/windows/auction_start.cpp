/*
 * Takes an auction session from the connection through the scrip master to the pending offers.
 * StartOfAuction looks at the flags in AuctionTables and does the next step that is lacking; the
 * host's answers come in through HandleAuctionMessage, whose handlers set those flags and start
 * what follows. The download is complete only when both the master's reply and its end record have
 * arrived. PendingOffersEnd then shows the window the user asked for and enables the offer
 * buttons. Steps that fail mostly end in GiveTouchlineBack, which returns the touchline if it was
 * waiting for the auction.
 */
#include "workstation/auctions/windows/auction_start.h"

#include <cstring>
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
#include "platform/window/messages.h"
#include "protocol/auction_messages.h"
#include "protocol/byte_reader.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/auctions/auction_requests.h"
#include "workstation/auctions/auction_scrip_master.h"
#include "workstation/auctions/batch_offers.h"
#include "workstation/auctions/offers_table.h"
#include "workstation/auctions/windows/auction_batch_window.h"
#include "workstation/auctions/windows/auction_details_window.h"
#include "workstation/auctions/windows/auction_list_aids.h"
#include "workstation/auctions/windows/offer_entry_window.h"
#include "workstation/auctions/windows/pending_offers_window.h"
#include "workstation/market/broadcast/session_texts.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/ui/please_wait.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

namespace {

AuctionTablesState& A() { return AuctionTables(); }
Hwnd Main() { return AuctionShared().mainWindow; }

void Box(std::string_view text, std::string_view caption, uint32_t type = MB_OK | MB_ICONSTOP) {
  MessageBox(Main(), text, caption, type);
}


// Ends a touchline request for the auction view. The flags are cleared before the hook runs, so a
// nested call does not give the touchline back twice; the markets combo is enabled whether or not
// there was a request.
void GiveTouchlineBack() {
  AuctionWindowsState& w = AuctionWindows();
  if (w.requested) {
    w.requested = false;
    w.askedByWatch = false;
    AuctionShared().hooks.giveTouchlineBack();
  }
  AuctionMarket().enableMarketsCombo();
}

bool Admin() { return IsAdministrator(HostLink()); }

void EnableOfferToolbar(bool enable) {
  // Only enabling depends on the user's rights; disabling works for everyone.
  if (enable && !AuctionOffersAllowed()) return;
  EnableToolbarButton(kOfferEntryButton, enable);
  EnableToolbarButton(kBatchButton, enable);
}

Hwnd TargetWindow() {
  AuctionWindowsShared& s = AuctionShared();
  switch (s.TargetAuctionWindow) {
    case kTargetOfferEntry: return s.offerEntry;
    case kTargetBatchEntry: return s.batchEntry;
    case kTargetPendingOffers: return s.pendingOffers;
    default: return 0;
  }
}

void ShowTarget() { ShowAuctionTarget(); }

// The auction windows prepared (1628) and the pending offers asked for (1638);
// `waitWindow`: the main window's way, with "AUCTION DOWNLOAD" telling of the
// pending offers to a trader (not an administrator).
void PrepareAuctionWindows(bool waitWindow) {
  AuctionWindowsShared& s = AuctionShared();
  // Closes the window left from the scrip master step, so the one made below starts afresh.
  DestroyAuctionDownloadWindow();
  if (s.offerEntry) SendMessage(s.offerEntry, kPrepareAuctionMessage, 0, 0);
  if (s.batchEntry) SendMessage(s.batchEntry, kPrepareAuctionMessage, 0, 0);
  if (waitWindow && !Admin()) {
    CreateAuctionDownloadWindow();
    SetAuctionDownloadText("Downloading Pending Offers. Please Wait...");
  }
  // The pending offers are asked for by the offer entry window, so without that window no query
  // goes out. It comes after both windows were prepared.
  if (s.offerEntry) SendMessage(s.offerEntry, kQueryPendingOffersMessage, 0, 0);
}

// The scrip master reply and its end record may come in either order: the second goes on.
void MasterDownloadOver() {
  AuctionFlags& f = A().flags;
  if (!f.masterReplyArrived || !f.masterEndArrived) return;
  // Cleared before the next step is sent, so a repeated reply or end record alone cannot start
  // that step again.
  f.masterReplyArrived = f.masterEndArrived = false;
  DestroyAuctionDownloadWindow();
  if (Main()) SendMessage(Main(), 1826, 0, 0);
}

// Settles the connection query. ConnectQueryPending is cleared on each path, since StartOfAuction
// would otherwise never send another query. A failed delivery also marks the auction as not
// connected; a refusal shows the host's own text.
void ConnectReply(WParam handedAs, const uint8_t* body) {
  AuctionTablesState& a = A();
  if (handedAs != ipc::AM_REPLY_READY || !body) {
    Box("Query For Auction Connection Request Failed", "AUCTION: !Host Error!");
    a.connected = false;
    a.flags.ConnectQueryPending = false;
    GiveTouchlineBack();
    return;
  }
  protocol::AuctionConnectReply r{};
  std::memcpy(&r, body, sizeof r);
  if (r.status != 0) {
    a.flags.ConnectQueryPending = false;
    Box(protocol::FixedText(r.text), "ERROR: AUCTION CONNECTION");
    GiveTouchlineBack();
    return;
  }
  a.connected = true;
  a.flags.ConnectQueryPending = false;
  // Kept because MasterPage sets the window captions from it again while the download runs.
  a.flags.AuctionSessionState = r.word10;
  ShowAuctionSessionStatus(r.word10);
  // An administrator's auction window is the trade view.
  if (Admin() && !AuctionWindows().requested) {
    // The trade view is toggled and no scrip master is asked for, unless the touchline requested
    // the auction.
    if (const Hwnd trades = AuctionShared().hooks.tradeView()) SendMessage(trades, ipc::AM_SHOW_HIDE, 0, 0);
    return;
  }
  ContinueAuctionDownload();
}

// Status 999 resets the auction and connects again without a message; other statuses only show the
// host's text. A missing body counts as status 0 with an empty text.
void DisconnectNotice(const uint8_t* body) {
  AuctionTablesState& a = A();
  protocol::AuctionConnectReply r{};
  if (body) std::memcpy(&r, body, sizeof r);
  a.connected = false;
  a.flags.ConnectQueryPending = false;
  if (r.status != 999) {
    Box(protocol::FixedText(r.text), "AUCTION DISCONNECTED", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (Admin()) {
    if (const Hwnd trades = AuctionShared().hooks.tradeView()) SendMessage(trades, 2281, 999, 0);
    return;
  }
  // The old tables go before StartOfAuction, so the new session downloads everything again.
  ResetAuctionMarket();
  ResetAuctionBatchEntry();
  ResetAuctionReportStatus();
  const int attempts = a.flags.AuctionReconnectAttempts + 1;
  a.flags.AuctionReconnectAttempts = attempts;
  if (attempts < 3) StartOfAuction();
}

// Handles only the acceptance of the master request; the records come through MasterPage and
// MasterEnd. On a refusal the host's text is shown, on a failed delivery a fixed one.
void MasterReply(WParam handedAs, const uint8_t* body) {
  protocol::AuctionScripMasterReply r{};
  if (body) std::memcpy(&r, body, sizeof r);
  if (handedAs != ipc::AM_REPLY_READY || !body || r.status != 0) {
    MessageBeep(0);
    MessageBeep(0);
    DestroyAuctionDownloadWindow();
    Box(body && handedAs == ipc::AM_REPLY_READY ? std::string(protocol::FixedText(r.text)) : "Auction Scrip Master Download Failed",
        "AUCTION DOWNLOAD");
    GiveTouchlineBack();
    return;
  }
  A().flags.masterReplyArrived = true;
  MasterDownloadOver();
}

void MasterPage(const uint8_t* body) {
  SetAuctionDownloadText("Downloading Auction Scrip Master. Please Wait...");
  ShowAuctionSessionStatus(A().flags.AuctionSessionState);
  if (!body) return;
  // The size given is that of a single record.
  if (!StoreAuctionScripRecords(A(), body, sizeof(protocol::AuctionScripDownloadRecord))) {
    MessageBeep(0);
    MessageBeep(0);
    Box("Memory Allocation failuer!", "Error");
  }
}

// Checks the download against the count sent by the host. With 120 sent and 119 stored the user is
// told to log in again, and masterEndArrived stays false, so nothing goes on from here.
void MasterEnd(const uint8_t* body) {
  AuctionTablesState& a = A();
  protocol::AuctionScripEnd e{};
  if (body) std::memcpy(&e, body, sizeof e);
  HostLinkLog("auction scrip master: " + std::to_string(a.scrips.size()) + " records stored, " + std::to_string(e.total) +
              " sent");
  if (e.total != static_cast<int32_t>(a.scrips.size())) {
    Box("Mismatch in Auction Scrip Master Count.\nPlease Relogin.", "ERROR");
    GiveTouchlineBack();
    return;
  }
  // With no scrips the counts agree at 0 but AuctionDownloadComplete stays false. The end is still
  // recorded, and message 1826 then reports the scrip master as invalid.
  if (e.total > 0) {
    IndexAuctionScrips(a);
    if (!AllocAuctionTouchlineData(a)) {
      Box(kTouchlineAllocationFailure, "Error");
      GiveTouchlineBack();
      return;
    }
    // Set only after the index and the touchline rows exist, because AuctionReady is copied from
    // it; the windows brought up next depend on those rows.
    a.flags.AuctionDownloadComplete = true;
    CreateAuctionDetailsWindow();
    if (AuctionWindows().requested) AuctionShared().hooks.showAuctionView();
  }
  a.flags.masterEndArrived = true;
  MasterDownloadOver();
}

// Last step of the start. A difference between the count sent and the offers received only warns:
// the download window still closes, the target is shown and the buttons are enabled.
void PendingOffersEnd(const uint8_t* body) {
  AuctionWindowsShared& s = AuctionShared();
  protocol::AuctionEndNotice e{};
  if (body) std::memcpy(&e, body, sizeof e);
  SetOfferEntryReply("");
  SetBatchOfferStatus("");
  if (e.total != s.pendingReceived) Box("Mismatch in downloaded and received No.of Pend Off", "ERROR");
  InsertCurrentAuctionReport(A().identity, "");
  DestroyAuctionDownloadWindow();
  ShowTarget();
  EnableOfferToolbar(true);
}

HBrush g_downloadBrush = 0;

intptr_t DownloadProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (const intptr_t brush = AuctionDialogColour(message, wParam, g_downloadBrush, kAuctionBackground)) return brush;
  if (message == WM_INITDIALOG && !g_downloadBrush) g_downloadBrush = CreateSolidBrush(kAuctionBackground);
  if (message == WM_DESTROY) {
    // The shared handle is cleared only if it still names this dialog, so the end of an older one
    // cannot wipe out a newer one.
    if (AuctionShared().downloadWindow == dialog) AuctionShared().downloadWindow = 0;
    if (g_downloadBrush) DeleteObject(g_downloadBrush);
    g_downloadBrush = 0;
  }
  return message == WM_INITDIALOG;
}

const DialogTemplate AUCDWN{"AUCDWN", "AUCTION DOWNLOAD", WS_POPUP | WS_CAPTION | DS_CENTER | WS_VISIBLE,
                            DlgRect{0, 0, 200, 40}, DialogFont{},
                            {dlg::EditText(kAuctionDownloadText, DlgRect{8, 12, 184, 14}, ES_READONLY)}};

}  // namespace

void ShowAuctionTarget() {
  if (const Hwnd w = TargetWindow()) {
    // The message toggles visibility, so a window already on screen must not get it.
    if (!IsWindowVisible(w)) SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
  }
}

int SendAuctionConnectQuery() {
  const auto bytes = AuctionQueryBytes(protocol::kAuctionConnectCode, Logon().subTraderId);
  // Set before sending so that StartOfAuction does not send a second query meanwhile. If the send
  // fails, the caller has to clear it, as StartOfAuction does.
  A().flags.ConnectQueryPending = true;
  return SendHostRequest(bytes.data(), int(bytes.size()), protocol::kAuctionConnectKind, Main());
}

// Returns -1 only when the request could not be sent; without a connection it asks for nothing and
// still returns 1.
int SendAuctionScripMasterQuery() {
  AuctionTablesState& a = A();
  if (!a.connected) {
    AuctionRestoreStepDone();
    return 1;
  }
  const auto bytes = AuctionQueryBytes(protocol::kAuctionScripMasterCode, Logon().subTraderId);
  if (SendHostRequest(bytes.data(), int(bytes.size()), protocol::kAuctionScripMasterKind, Main()) < 0) return -1;
  // The old scrips go only once the request is out, so a failed send keeps them. The list must
  // start empty, as MasterEnd compares its size with the host's total.
  a.scrips.clear();
  a.flags.AuctionDownloadComplete = false;
  a.flags.masterReplyArrived = a.flags.masterEndArrived = false;
  return 1;
}

void SetAuctionReadyFlag() { A().flags.AuctionReady = A().flags.AuctionDownloadComplete; }

int StartOfAuctionFor(AuctionTarget target) {
  // Stored first, because StartOfAuction may show the target before it returns.
  AuctionShared().TargetAuctionWindow = target;
  return StartOfAuction();
}

// Does the next step that is lacking: allocate, connect, download, prepare, or just show the
// target. It returns 1 when a connection query is sent or pending and when the auction is ready.
// It returns 0 on failure, but also after starting a master download, so 0 alone does not mean an
// error.
int StartOfAuction() {
  AuctionTablesState& a = A();
  a.flags.AuctionReconnectAttempts = 0;
  // A capacity of 0 means the tables are not allocated; a later call reuses them.
  if (a.capacity == 0 && !AllocAuctionScripTables(a)) {
    Box(kAuctionAllocationFailure, "Error");
    GiveTouchlineBack();
    return 0;
  }
  if (!a.connected && !a.flags.ConnectQueryPending) {
    const bool LoggedInToEquity = HostLink().sessionStarted;
    if (!LoggedInToEquity) {
      Box("You are not Logged in to Equity", "Error");
      GiveTouchlineBack();
      return 0;
    }
    if (SendAuctionConnectQuery() >= 0) {
      // The workspace load is released once the query is out, without waiting for the host's
      // answer.
      AuctionRestoreStepDone();
      return 1;
    }
    a.flags.ConnectQueryPending = false;
    Box("No free slot! Unable to send Auction Connection Query to backend !", "Error");
    AuctionRestoreStepDone();
    GiveTouchlineBack();
    return 0;
  }
  // Not connected here means that a query is still pending; its reply carries the start further.
  if (!a.connected) return 1;
  if (!a.flags.AuctionReady) {
    EnableOfferToolbar(false);
    // A visible target is hidden for the download, as its scrips are about to be replaced;
    // PendingOffersEnd shows it again.
    if (const Hwnd w = TargetWindow(); w && IsWindowVisible(w)) SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
    if (!AuctionShared().downloadWindow) CreateAuctionDownloadWindow();
    SetAuctionDownloadText("Downloading Auction Scrip Master. Please Wait...");
    if (SendAuctionScripMasterQuery() == -1) {
      Box("SendMessage To Download failed", "Error");
      AuctionRestoreStepDone();
      GiveTouchlineBack();
      return 0;
    }
    AuctionRestoreStepDone();
    AuctionMarket().enableMarketsCombo();
    return 0;
  }
  EnableOfferToolbar(true);
  // The first time the windows are prepared and the pending offers asked for, without a wait
  // window. After that the target only needs showing.
  if (!a.flags.AuctionWindowsInitialised) {
    PrepareAuctionWindows(false);
  } else {
    ShowTarget();
  }
  return 1;
}

Hwnd CreateAuctionDownloadWindow() {
  AuctionWindowsShared& s = AuctionShared();
  if (s.downloadWindow && IsWindow(s.downloadWindow)) return s.downloadWindow;
  s.downloadWindow = CreateDialog(AUCDWN, s.mainWindow, DownloadProc);
  // A second copy of the handle for the rest of the workstation; DestroyAuctionDownloadWindow
  // clears both.
  WorkstationUi().auctionDownloadWindow = s.downloadWindow;
  if (s.downloadWindow) BringWindowToTop(s.downloadWindow);
  return s.downloadWindow;
}

void DestroyAuctionDownloadWindow() {
  AuctionWindowsShared& s = AuctionShared();
  if (s.downloadWindow && IsWindow(s.downloadWindow)) DestroyWindow(s.downloadWindow);
  // DownloadProc has already cleared this during a normal destruction; the line also covers a
  // handle whose window was gone before.
  s.downloadWindow = 0;
  WorkstationUi().auctionDownloadWindow = 0;
}

void SetAuctionDownloadText(const char* text) {
  if (const Hwnd w = AuctionShared().downloadWindow) SetDlgItemText(w, kAuctionDownloadText, text);
}

// The entry for the host's auction messages and the internal steps between them. `body` may be
// null, and the handlers that read it test for that.
void HandleAuctionMessage(uint32_t message, WParam wParam, const uint8_t* body) {
  switch (message) {
    case 2278: ConnectReply(wParam, body); return;
    case 2279: DisconnectNotice(body); return;
    case 1828: MasterReply(wParam, body); return;
    case 1829: MasterPage(body); return;
    case 1830: MasterEnd(body); return;
    case 1826:
      // AuctionReady is decided here, after both halves of the master download, and the pending
      // offers are requested only if it holds.
      SetAuctionReadyFlag();
      if (A().flags.AuctionReady) {
        if (Main()) SendMessage(Main(), kStartPendingOffersDownload, 0, 0);
      } else {
        Box("Auction ScripMaster Invalid", "Error");
        GiveTouchlineBack();
      }
      return;
    case 1827:
      // On first use the buttons stay as they are until PendingOffersEnd enables them; windows
      // already initialised need nothing more than the buttons.
      if (!A().flags.AuctionWindowsInitialised) PrepareAuctionWindows(true);
      else EnableOfferToolbar(true);
      return;
    case 1624: PendingOffersEnd(body); return;
    default: return;  // 2004: the auction reports window's wiring takes it (BackupAuctionNumbersOver)
  }
}

void BackupAuctionNumbersOver(bool taken) {
  DestroyAuctionDownloadWindow();
  if (!taken) {
    AuctionRestoreStepDone();
    GiveTouchlineBack();
    return;
  }
  // Drops a half-finished pair of marks, so an earlier master reply cannot match the end record of
  // a later download.
  A().flags.masterReplyArrived = A().flags.masterEndArrived = false;
  // Only the touchline's auction view waits on the auction market; the
  // reports window's own question reconnects nothing.
  if (!AuctionWindows().requested) return;
  if (ConnectAuctionMarket() == 1) {
    AuctionRestoreStepDone();
    GiveTouchlineBack();
  }
}

void ShowAuctionSessionStatus(uint16_t code) {
  const AuctionWindowCaptions c = AuctionCaptionsFor(AuctionSessionStatus(code, A().currentAuctionText));
  AuctionWindowsShared& s = AuctionShared();
  if (s.offerEntry) SetWindowText(s.offerEntry, c.offerEntry);
  if (s.pendingOffers) SetWindowText(s.pendingOffers, c.pendingOffers);
  if (s.batchEntry) SetWindowText(s.batchEntry, c.batchOfferEntry);
}

// Takes the auction back to its state before the download. The windows are cleared before the
// tables they draw from are freed. With the three flags false, StartOfAuction downloads and
// prepares again; the connection flag is left to the caller.
void ResetAuctionMarket() {
  AuctionWindowsShared& s = AuctionShared();
  AuctionTablesState& a = A();
  ClearOfferEntryFields(true);
  ClearPendingOffersWindow();
  ClearAuctionDetails();
  s.hooks.resetTouchlineAuction();
  a.flags.AuctionReady = a.flags.AuctionWindowsInitialised = a.flags.AuctionDownloadComplete = false;
  a.identity.noticeNumber.clear();
  s.pendingReceived = 0;
  // ShowAuctionDetailsOf ignores -1, so a repaint tick after the reset draws nothing.
  a.detailsScrip = -1;
  FreeAuctionMemory(a, Offers());
  FreeBatchOfferBook(BatchOffers());
  if (s.offerEntry && IsWindowVisible(s.offerEntry)) {
    ShowWindow(s.offerEntry, SW_HIDE);
    // The window is hidden directly, not through AM_SHOW_HIDE, so its toolbar button is released
    // here as well.
    CheckToolbarButton(kOfferEntryButton, false);
    EnableToolbarButton(kOfferEntryButton, true);
  }
  if (s.pendingOffers && IsWindowVisible(s.pendingOffers)) {
    ShowWindow(s.pendingOffers, SW_HIDE);
    CheckToolbarButton(kPendingButton, false);
    EnableToolbarButton(kPendingButton, true);
  }
}

AuctionWindowsShared& AuctionShared() {
  // Built on first use and kept until the program ends, so callers may hold the reference.
  static AuctionWindowsShared shared;
  return shared;
}

bool AuctionOffersAllowed() {
  const HostLinkState& h = HostLink();
  // Category 5 is refused outright, category 0 only for an administrator. A category 0 user who is
  // not an administrator may enter offers, and so may an administrator of category 1.
  return !(h.userCategory == 0 && IsAdministrator(h)) && h.userCategory != 5;
}

void AuctionRestoreStepDone() { HostLink().workspaceLoadAck.Set(); }

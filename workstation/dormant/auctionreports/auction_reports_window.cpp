/*
 * Runs the dialog that lists the auctions and downloads the reports of the chosen one, a kind at a
 * time. StartDownload fixes the auction and its kinds, and StartKind allocates the store and sends
 * the query. The dialog procedure then passes on the reply, the pages and the end notice;
 * EndNotice saves the rows, frees the store and starts the next kind. All functions share one
 * AuctionReportsState, in which running and runIndex decide whether an incoming message belongs to
 * the current download. Services that may be missing are tested with Available() and replaced by a
 * default or skipped.
 */
#include "workstation/dormant/auctionreports/auction_reports_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/auction_messages.h"
#include "protocol/byte_reader.h"

using namespace platform;

namespace {

constexpr uint32_t kFailed = 1174;
// The same ids stand in the kind table's statusBox values and on the check boxes of AUCREPBOX; a
// change has to be made in all three places.
constexpr int kStatusBoxes[] = {1039, 1040, 1041, 318, 319};

// Returns the owning pointer by reference so that ResetAuctionReportBox can replace the state. A
// reference taken from S() before a reset dangles after it.
std::unique_ptr<AuctionReportsState>& StatePointer() {
  static auto state = std::make_unique<AuctionReportsState>();
  return state;
}
AuctionReportsState& S() { return AuctionReportBox(); }

int Box(std::string_view text, uint32_t type = MB_OK | MB_ICONSTOP) {
  AuctionReportsServices& v = S().services;
  const Hwnd owner = v.mainWindow.Available() ? v.mainWindow() : 0;
  return v.showBox(owner, text, "ERR", type);
}

void Status(std::string_view text) {
  if (S().window) SetDlgItemText(S().window, kAuctionReportsStatus, text);
}

void EnableControls(bool enable) {
  const Hwnd w = S().window;
  if (!w) return;
  EnableWindow(GetDlgItem(w, kAuctionReportsList), enable);
  // The download button needs a known auction as well, so enabling the controls with an empty list
  // leaves it disabled.
  EnableWindow(GetDlgItem(w, kAuctionReportsDownload), enable && !S().auctions.empty());
}

// Only marks the bar for repainting. The width is worked out from reportsDone when WM_DRAWITEM
// arrives, so the count must be changed first.
void RedrawProgress() {
  if (S().window) InvalidateRect(GetDlgItem(S().window, kAuctionReportsProgress), nullptr, true);
}

// Ends a run early. An empty text leaves the status field as it is, for failures that have already
// shown a box.
void EndRun(std::string_view text) {
  AuctionReportsState& s = S();
  // Has to come before running is cleared, as it tells whether there is a current kind whose store
  // needs freeing.
  if (s.running && s.runIndex < s.kindsToRun.size()) FreeAuctionReportStore(s.stores, s.kindsToRun[s.runIndex]);
  s.running = false;
  if (!text.empty()) Status(text);
  EnableControls(true);
  EnableAuctionReportButtons(true);
}

void StartKind() {
  AuctionReportsState& s = S();
  if (s.runIndex >= s.kindsToRun.size()) {
    s.running = false;
    EnableControls(true);
    return;
  }
  const int kind = s.kindsToRun[s.runIndex];
  // The store must exist before the query goes out, because pages for a store that is not held are
  // ignored.
  const AuctionStoreResult alloc = AllocAuctionReportStore(s.stores, kind);
  if (!alloc.ok) {
    Box(alloc.failure, MB_OK);
    EndRun({});
    return;
  }
  // The failed send has shown its own box, so no status text is passed.
  if (!SendAuctionReportQuery(kind)) EndRun({});
}

void StartDownload() {
  AuctionReportsState& s = S();
  if (s.running || !s.window) return;
  const int chosen = ListBox(GetDlgItem(s.window, kAuctionReportsList)).CurSel();
  // With no selection the first auction is taken; the next line stops when the list is empty.
  const int row = chosen < 0 ? 0 : chosen;
  if (size_t(row) >= s.auctions.size()) return;
  const AuctionListRow& a = s.auctions[size_t(row)];
  // The session supplies the member, trader and trading date used in the file names; without it
  // they are zero. The three fields that follow come from the chosen auction.
  AuctionReportContext c = s.services.session.Available() ? s.services.session() : AuctionReportContext{};
  c.auctionNumber = int16_t(a.auctionNumber);
  c.settlementNumber = a.settlementNumber;
  c.noticeNumber = a.noticeNumber;
  // The context is a copy, so refilling the list during a run does not change which auction the
  // files are named after.
  s.context = c;
  s.kindsToRun = AuctionReportKindsToRun(c);
  s.runIndex = 0;
  s.reportsDone = 0;
  s.running = true;
  // Clears the marks of all five kinds, not just those of this run, so none is left over from an
  // earlier bad-delivery auction.
  for (int id : kStatusBoxes) {
    CheckDlgButton(s.window, id, 0);
  }
  Status({});
  EnableWindow(GetDlgItem(s.window, kAuctionReportsList), false);
  EnableWindow(GetDlgItem(s.window, kAuctionReportsDownload), false);
  EnableAuctionReportButtons(false);
  RedrawProgress();
  StartKind();
}

void QueryReply(WParam wParam, const uint8_t* reply) {
  AuctionReportsState& s = S();
  // A reply that arrives after the run has ended is dropped here, before it is forwarded.
  if (!s.running) return;
  if (wParam == kFailed || !reply) {
    EndRun("Query For Auction Reports Failed");
    return;
  }
  if (reply && s.services.toMessageScreen.Available()) s.services.toMessageScreen(kAuctionReportReply, reply, 52);
  // A non-zero status ends the run with the 40 characters at byte 12, which end at byte 52, the
  // length forwarded above. With status 0 nothing more happens until the pages come.
  const int16_t status = int16_t(protocol::LoadLe16(reply + 8));
  if (status != 0) EndRun(protocol::FixedText(reinterpret_cast<const char*>(reply + 12), 40));
}

// A page copied out of the message (its entries are read by value, never in place).
template <class Record>
Record PageAs(const uint8_t* page) {
  Record r;
  std::memcpy(&r, page, sizeof r);
  return r;
}

void Page(uint32_t message, const uint8_t* page) {
  AuctionReportsState& s = S();
  const int kind = AuctionReportKindOfPage(message);
  const AuctionReportKindInfo* k = AuctionReportKind(kind);
  if (!k || !page) return;
  // Forwarded before the check on the current kind, so the message screen also gets pages that are
  // not stored. The buffer must hold the kind's full pageBytes.
  if (s.services.toMessageScreen.Available()) s.services.toMessageScreen(message, page, k->pageBytes);
  // A page of a kind not being collected has no store to go to.
  if (!s.running || s.runIndex >= s.kindsToRun.size() || s.kindsToRun[s.runIndex] != kind) return;
  std::string failure;
  switch (kind) {
    case 1: AddMoneyStatementPage(s.stores, PageAs<protocol::MoneyStatementDownloadRecord>(page), s.context, &failure); break;
    case 2: AddDeliveryStatementPage(s.stores, PageAs<protocol::DeliveryStatementDownloadRecord>(page), s.context, &failure); break;
    case 3: AddOfferStatusPage(s.stores, PageAs<protocol::OfferStatusDownloadRecord>(page), s.context, &failure); break;
    case 4: AddCloseOutPage(s.stores, PageAs<protocol::CloseOutDownloadRecord>(page), s.context, &failure); break;
    default: AddRejectedEntitlementPage(s.stores, PageAs<protocol::RejectedEntitlementDownloadRecord>(page), s.context, &failure); break;
  }
  // A growth failure does not end the run. The rows that found a place are kept, and the save
  // writes just those.
  if (!failure.empty()) Box(failure, MB_OK);
}

// Finishes the current kind. The save must come before EndAuctionReportDownload, which frees the
// rows it reads.
void EndNotice() {
  AuctionReportsState& s = S();
  if (!s.running || s.runIndex >= s.kindsToRun.size()) return;
  const int kind = s.kindsToRun[s.runIndex];
  const std::string folder = s.services.exportFolder.Available() ? s.services.exportFolder() : std::string(".");
  const AuctionSaveOutcome saved = SaveAuctionReport(s.stores, kind, s.context, AuctionReportFolder(folder));
  // A box does not mean failure: the money statement is still saved when its CSV file cannot be
  // opened.
  if (!saved.box.empty()) Box(saved.box);
  const AuctionReportKindInfo* k = AuctionReportKind(kind);
  if (!saved.statusBox.empty()) {
    SetDlgItemText(s.window, k->statusBox, saved.statusBox);
    CheckDlgButton(s.window, k->statusBox, 1);
  }
  if (!saved.statusField.empty()) Status(saved.statusField);
  EndAuctionReportDownload(kind);
  // One failed save ends the whole run and the remaining kinds are not asked for. The controls are
  // already enabled again at this point.
  if (!saved.ok) {
    s.running = false;
    return;
  }
  ++s.reportsDone;
  RedrawProgress();
  ++s.runIndex;
  if (s.runIndex < s.kindsToRun.size()) {
    // EndAuctionReportDownload has just enabled both controls; they are disabled again because
    // another kind follows.
    EnableWindow(GetDlgItem(s.window, kAuctionReportsList), false);
    EnableWindow(GetDlgItem(s.window, kAuctionReportsDownload), false);
    StartKind();
  } else {
    s.running = false;
  }
}

void Toggle(Hwnd w) {
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    return;
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  SetFocus(w);
  // During a run the list stays as it is and no second query is sent.
  if (S().running) return;
  // The auctions are asked for once; later openings list what is known.
  AuctionReportsServices& v = S().services;
  // An empty optional means the auctions are not known yet and have to be asked for. A known but
  // empty list is shown as it is.
  if (const auto known = v.knownAuctions.Available() ? v.knownAuctions() : std::nullopt) {
    FillAuctionReportList(*known);
    return;
  }
  SendBackupAuctionNumbersQuery();
}

}  // namespace

// The download button starts disabled and waits for FillAuctionReportList. The progress bar is an
// owner-drawn static control, so its look comes from DrawAuctionReportProgress.
const DialogTemplate AUCREPBOX{
    "AUCREPBOX",
    "Auction Reports Download",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 300, 196},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::LText("Auction", -1, {6, 6, 60, 10}),
        dlg::ListBox(kAuctionReportsList, {6, 18, 150, 64}, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::Disabled(dlg::DefPushButton("&Download Reports", kAuctionReportsDownload, {170, 18, 120, 16})),
        dlg::PushButton("&Close", kAuctionReportsClose, {170, 40, 120, 16}),
        dlg::CheckBox("Mony statement download status", 1039, {6, 88, 288, 12}),
        dlg::CheckBox("Delivery details download status", 1040, {6, 102, 288, 12}),
        dlg::CheckBox("Offer status download status", 1041, {6, 116, 288, 12}),
        dlg::CheckBox("Close out statement download status", 318, {6, 130, 288, 12}),
        dlg::CheckBox("Rejected entitlements download status", 319, {6, 144, 288, 12}),
        dlg::Control("", kAuctionReportsProgress, WC_STATIC, SS_OWNERDRAW, {6, 160, 288, 10}),
        dlg::LText("Reply:", -1, {6, 176, 26, 10}),
        dlg::LText("", kAuctionReportsStatus, {34, 176, 260, 10}),
    }};

AuctionReportsState& AuctionReportBox() { return *StatePointer(); }
void ResetAuctionReportBox() { StatePointer() = std::make_unique<AuctionReportsState>(); }

Hwnd CreateAuctionReportsWindow(Hwnd mainWindow) {
  AuctionReportsState& s = S();
  // A live dialog is reused. The IsWindow test covers a stored handle whose window is gone.
  if (s.window && IsWindow(s.window)) return s.window;
  s.window = CreateDialog(AUCREPBOX, mainWindow, AuctionReportsDlgProc);
  CheckAuctionReportWindow();
  return s.window;
}

void CheckAuctionReportWindow() {
  if (!S().window) Box("Couldn't create Auction report Dialog", MB_OK);
}

int SendAuctionReportQuery(int kind) {
  AuctionReportsState& s = S();
  if (!AuctionReportKind(kind)) return 0;
  const uint16_t sub = s.services.subTraderId.Available() ? s.services.subTraderId() : 0;
  const protocol::AuctionReportRequest r = AuctionReportQuery(kind, s.context, sub);
  if (s.services.sendRequest(&r, int(sizeof r), protocol::kAuctionReportQueryKind, s.window) < 0) {
    Box("No slots free to send reports query");
    return 0;
  }
  // Reset only once the request has a slot. AllocAuctionReportStore leaves this count alone, so
  // without the reset the new rows would start where the last report ended.
  s.stores.rowCount = 0;
  return 1;
}

int SendBackupAuctionNumbersQuery() {
  AuctionReportsState& s = S();
  protocol::AuctionQueryRequest r{protocol::kAuctionReportsCode, 0};
  // Shifted as unsigned, since an id of 32768 or more would overflow a signed shift.
  r.subTraderWord = int32_t(uint32_t(s.services.subTraderId.Available() ? s.services.subTraderId() : 0) << 16);
  const int slot = s.services.sendRequest(&r, int(sizeof r), protocol::kAuctionReportsCode, s.window);
  if (slot < 0) Box("No slots free to send reports query");
  return slot;
}

std::vector<AuctionListRow> AuctionNumbersOf(const uint8_t* reply, size_t length) {
  std::vector<AuctionListRow> rows;
  if (!reply || length < offsetof(protocol::BackupAuctionNumbersReply, entries)) return rows;
  if (int16_t(protocol::LoadLe16(reply + 4)) != 0) return rows;
  const int32_t said = int32_t(protocol::LoadLe32(reply + 52));
  // The entries are read from byte 100, and the length test above keeps this subtraction from
  // going below zero as long as `entries` stands at that offset. A trailing part of an entry is
  // not counted.
  const size_t fit = (std::min(length, sizeof(protocol::BackupAuctionNumbersReply)) - 100) / sizeof(protocol::AuctionNumberEntry);
  // The host's count is used only up to what the received bytes hold, and a zero or negative count
  // gives no rows.
  const size_t n = said <= 0 ? 0 : std::min(size_t(said), fit);
  for (size_t i = 0; i < n; ++i) {
    protocol::AuctionNumberEntry e;
    std::memcpy(&e, reply + 100 + i * sizeof e, sizeof e);
    rows.push_back({e.first, e.second, std::string(protocol::FixedText(e.number)),
                    std::string(protocol::FixedText(e.date))});
  }
  return rows;
}

// The list box must keep the order of `rows`, because StartDownload uses the selected line as an
// index into s.auctions. The rows are stored even without a window.
void FillAuctionReportList(const std::vector<AuctionListRow>& rows) {
  AuctionReportsState& s = S();
  s.auctions = rows;
  if (!s.window) return;
  const ListBox list(GetDlgItem(s.window, kAuctionReportsList));
  list.Reset();
  for (const AuctionListRow& r : rows) {
    list.AddString(std::to_string(r.auctionNumber) + "  " + r.noticeNumber + "  " + r.date);
  }
  if (!rows.empty()) list.SetCurSel(0);
  if (!s.running) EnableWindow(GetDlgItem(s.window, kAuctionReportsDownload), !rows.empty());
}

void EnableAuctionReportButtons(bool enable) {
  AuctionReportsServices& v = S().services;
  if (!v.enableToolbarButton.Available()) return;
  const int16_t type = v.userType.Available() ? v.userType() : 0;
  const int32_t trader = v.session.Available() ? v.session().traderId : 0;
  // Leaves the toolbar untouched for these users. Missing services read as type 0 and trader 0, so
  // they end here too.
  if (type == 5 || (type == 0 && (trader == 0 || trader == 200))) return;
  for (int button : {1432, 1433, 1434}) v.enableToolbarButton(button, enable);
}

// Does not change running or runIndex; EndNotice decides afterwards whether another kind follows.
void EndAuctionReportDownload(int kind) {
  FreeAuctionReportStore(S().stores, kind);
  EnableAuctionReportButtons(true);
  EnableControls(true);
}

void DrawAuctionReportProgress(const DrawItemStruct& item) {
  if (!item.hDC) return;
  Rect r = item.rcItem;
  FrameRect(item.hDC, &r, HBrush(GetStockObject(BLACK_BRUSH)));
  // Shrinking by one pixel on each side keeps the fill inside the frame. With an inner width of
  // 280 and three reports, the step is 93 and two finished reports fill 186.
  r = r.Inflate(-1, -1);
  const AuctionReportsState& s = S();
  const int width = AuctionReportProgressWidth(r.right - r.left, s.context.BadDelivery(), s.reportsDone);
  if (width <= 0) return;
  r.right = r.left + width;
  HBrush blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(item.hDC, &r, blue);
  // A created brush has to be deleted after use or each repaint would leak one; the stock brush
  // above must not be.
  DeleteObject(blue);
}

intptr_t AuctionReportsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    // Stored here because the message arrives before CreateDialog returns, so code run during
    // creation already finds the window.
    case WM_INITDIALOG: S().window = w; return 1;
    case ipc::AM_SHOW_HIDE: Toggle(w); return 1;
    case kAuctionReportReply: QueryReply(wParam, bytes); return 1;
    // These must be the pageMessage values of the kind table; a message that is not listed here
    // never reaches Page.
    case 1640: case 1641: case 1642: case 1657: case 1658: Page(message, bytes); return 1;
    case kAuctionReportEnd: EndNotice(); return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam); item && item->CtlID == kAuctionReportsProgress)
        DrawAuctionReportProgress(*item);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAuctionReportsDownload: StartDownload(); return 1;
        // Closing hides the dialog and does not cancel a download: messages still arrive and the
        // run goes on. The Escape key comes in as IDCANCEL.
        case kAuctionReportsClose:
        case IDCANCEL:
          if (IsWindowVisible(w)) ShowWindow(w, SW_HIDE);
          return 1;
        default: return 0;
      }
    case WM_CLOSE: ShowWindow(w, SW_HIDE); return 1;
    case WM_DESTROY:
      // Clears the handle only if it is this window's, so a late destroy cannot wipe out that of a
      // newer dialog.
      if (S().window == w) S().window = 0;
      if (S().services.destroyed.Available()) S().services.destroyed();
      return 0;
    default: return 0;
  }
}

/*
 * Downloads admin trades one segment after another into a single store, adds online trades to it
 * and corrects it from rectification pages. Window messages enter at AdminTradeViewMessage; pages
 * and notices alike pass through TakeAdminTradeMessage, which drops repeats, stores and logs to
 * CSV. Booking trails the store through the index nextToBook, so records must keep their positions
 * once appended. The functions share the AdminTradeView() state, where downloadOver lets the
 * collected online trades in and reload says whether a download is still wanted. A download ends
 * in FinishAdminTradeDownload or AbandonAdminTradeDownload, and both end by resuming a waiting
 * risk monitor command.
 */
#include "workstation/admin/trades/admin_trade_view.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "ipc/private_messages.h"
#include "ipc/ums_queue.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/admin_trades.h"
#include "protocol/byte_reader.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/admin/trades/admin_trade_pages.h"
#include "workstation/admin/trades/admin_trades_window.h"
#include "workstation/admin/trades/rectification_panel.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"

namespace {

constexpr uint32_t kDownloadAnswer = 2000;   // the 50004 reply
constexpr platform::WParam kRequestFailed = 1174;
constexpr uint32_t kDownloadEnd = 2002;      // 50005
constexpr uint32_t kOnlineNotice = 2003;     // 50010 outside the administrator state
constexpr uint32_t kDownloadPage = 2156;     // 50004 pages
constexpr uint32_t kRectificationNotice = 2056;  // 1194
constexpr uint32_t kRectificationPage = 2058;    // 1195
constexpr uint32_t kRectificationEnd = 2059;     // 1197
constexpr platform::WParam kRiskMonitorCommand = 9307;
// Posted to itself at its creation: handled once the log-on that created it
// has set the toolbar up (which disables 9307 for the view to enable).
constexpr uint32_t kLogonDone = 0x8000 + 2001;
constexpr uintptr_t kCsvFlushTimer = 14;
constexpr uint32_t kCsvFlushMs = 2000;
constexpr uintptr_t kBookTimer = 15;
constexpr uint32_t kBookMs = 500;
// The bound on one HandAdminTradesToBook call, so that a large store does not hold up the window's
// thread: 2500 trades go as 1000 at the download's end, then 1000 and 500 on the next two ticks of
// timer 15.
constexpr size_t kBookPerTick = 1000;

// Gives each hook a harmless answer until the owner sets its own. With these defaults a query
// fails, no trade is booked, and CSV lines come out empty because no scrip is known.
AdminTradeViewServices DefaultTradeViewServices() {
  AdminTradeViewServices v;
  v.mainWindow = [] { return platform::Hwnd{0}; };
  v.isAdministratorTerminal = [] { return false; };
  v.downloadSegments = [] {
    AdminDownloadSegments on;
    on.equity = true;
    return on;
  };
  // A negative result means "not queued", so SendAdminTradesQuery takes its failure path.
  v.sendRequest = [](const void*, int, platform::Hwnd) { return -1; };
  v.book = [](AdminTradeRecord&) -> const TradeRecord* { return nullptr; };
  v.tradeToPnl = [](const TradeRecord&, int32_t) {};
  v.buildRiskTables = [] { return false; };
  v.nextQueuedTrade = [](uint8_t*) { return false; };
  v.setDownloadOver = [](bool) {};
  v.log = [](const std::string&) {};
  v.rebuildClientPositions = [] {};
  v.enableRiskMonitorButton = [] {};
  v.memberId = [] { return int32_t(0); };
  v.settlementNumber = [] { return uint16_t(0); };
  v.fullReserve = [] { return false; };
  v.scripFacts = [](int32_t, AdminTradeScripFacts&) { return false; };
  v.csvLoggingFailed = [](const std::string&) {};
  v.loggedTraderId = [] { return int32_t(200); };
  v.toolbarButton = [](int, bool, bool) {};
  v.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return platform::IDIGNORE; };
  v.beep = [] {};
  v.chooseSaveFile = [](platform::Hwnd) { return std::string(); };
  v.saveSource = [] { return AdminTradeSaveSource{}; };
  v.spreadColours = [] { return AdminTradeRowColours{}; };
  v.openTradeFeed = [] {};
  v.feedNewTrades = [] {};
  // Posted, not sent: the command runs from the message loop, after the function that ended the
  // download has returned.
  v.resumeRiskMonitor = [] {
    if (const platform::Hwnd main = AdminTradeView().services.mainWindow())
      platform::PostMessage(main, platform::WM_COMMAND, kRiskMonitorCommand, 0);
  };
  return v;
}

// The state sits behind a pointer so that ResetAdminTradeView can swap in a new one. It is built
// on the first call; the default hooks look the state up only when they run, so building them here
// does not re-enter this function.
std::unique_ptr<AdminTradeViewState>& TradeViewPointer() {
  static auto state = [] {
    auto s = std::make_unique<AdminTradeViewState>();
    s->services = DefaultTradeViewServices();
    return s;
  }();
  return state;
}

// Tells the waiting risk monitor command that the trades are in (or failed).
void ResumeRiskMonitor() {
  AdminTradeViewState& s = AdminTradeView();
  if (!s.riskMonitorWaits) return;
  // Cleared before the hook runs, so one wait gives one resume even if the hook leads back here.
  s.riskMonitorWaits = false;
  s.services.resumeRiskMonitor();
}

// Sets the view's own flags and the collector's mark together. Callers run this before
// TakeQueuedAdminTrades, which takes nothing while downloadOver is false.
void MarkDownloadOver() {
  AdminTradeViewState& s = AdminTradeView();
  s.downloading = false;
  s.downloadOver = true;
  s.services.setDownloadOver(true);
}

}  // namespace

// For the host link's messages lParam is the address of the message bytes, and a null one is
// tolerated in each case. True means the message was handled here; the default case leaves it to
// the caller.
bool AdminTradeViewMessage(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case kDownloadAnswer:
      if (wParam == kRequestFailed) {
        FailAdminTradeRequest();
      } else if (data) {
        TakeAdminTradeDownloadAnswer(data);
      }
      return true;
    case kDownloadPage:
    case kOnlineNotice:
      if (data) TakeAdminTradeMessage(data, ipc::kUmsMessageSize);
      return true;
    case kDownloadEnd:
      // Without data both arguments are 0: the count is not checked and the kind falls back to the
      // segment last asked for.
      EndAdminTradeDownload(data ? int32_t(protocol::LoadLe32(data + 4)) : 0,
                            data ? int32_t(protocol::LoadLe32(data + 8)) : 0);
      return true;
    case kRectificationNotice:
      // A notice is applied but not added to rectificationReceived, which counts download pages
      // for the comparison at the end message.
      if (data) ApplyAdminRectificationPage(data, kRectificationPageSize);
      ShowAdminTradesReply("Trade Rectification received");
      return true;
    case kRectificationPage:
      if (data) {
        ApplyAdminRectificationPage(data, kRectificationPageSize);
        // Counts the entries the page carries, not the records changed, because an entry whose
        // trade is not in the store still belongs to the announced total.
        AdminTradeView().rectificationReceived +=
            RectificationPageCount({reinterpret_cast<const std::byte*>(data), kRectificationPageSize});
      }
      ShowAdminTradesReply("Downloading Trades.....");
      return true;
    case kRectificationEnd:
      if (data) EndAdminRectificationDownload(int32_t(protocol::LoadLe32(data + 8)));
      return true;
    case kLogonDone:
      AdminTradeView().services.enableRiskMonitorButton();
      return true;
    case platform::WM_TIMER:
      if (wParam == kCsvFlushTimer) FlushAdminTradeLog();
      if (wParam == kBookTimer) HandAdminTradesToBook();
      return true;
    case ipc::AM_ADMIN_TUQ_READY:
      TakeQueuedAdminTrades();
      return true;
    case platform::WM_DESTROY:
      platform::KillTimer(hwnd, kCsvFlushTimer);
      platform::KillTimer(hwnd, kBookTimer);
      // Another window's destruction must not clear the registered window or its receiver.
      if (AdminTradeView().window == hwnd) {
        if (AdminTradeView().downloadOver && !CloseAdminTradeCsv()) AdminTradeView().services.log("admin trade log: the close failed");
        AdminTradeView().window = 0;
        RegisterReceiver(kAdminTradesReceiver, 0);
      }
      return true;
    default:
      return false;
  }
}

AdminTradeViewState& AdminTradeView() { return *TradeViewPointer(); }

// Replaces the whole state, hooks included. References taken from AdminTradeView() before this
// call dangle afterwards and must be fetched again.
void ResetAdminTradeView() {
  auto fresh = std::make_unique<AdminTradeViewState>();
  fresh->services = DefaultTradeViewServices();
  TradeViewPointer() = std::move(fresh);
}

// With no callback given, the timer arrives as WM_TIMER and is served in AdminTradeViewMessage. A
// failure is only logged; the view works on without periodic flushes.
void StartAdminCsvFlushTimer(platform::Hwnd window) {
  if (!platform::SetTimer(window, kCsvFlushTimer, kCsvFlushMs, nullptr))
    AdminTradeView().services.log("admin trade log: the flush timer could not be set");
}

void AdminTradeViewCreated(platform::Hwnd window) {
  AdminTradeViewState& s = AdminTradeView();
  // Stored first, since later requests and boxes take their owner window from the state.
  s.window = window;
  RegisterReceiver(kAdminTradesReceiver, window);
  StartAdminCsvFlushTimer(window);
  s.services.rebuildClientPositions();
  platform::PostMessage(window, kLogonDone, 0, 0);
}

// Asking changes the state: after a failed download the first call uses up skipDownloadOnce and
// answers false, so the resumed command goes on without trades; the next call answers from reload
// again.
bool AdminTradesPending() {
  AdminTradeViewState& s = AdminTradeView();
  if (s.skipDownloadOnce) {
    s.skipDownloadOnce = false;
    return false;
  }
  return s.reload;
}

void StartAdminTradeDownloadForRiskMonitor() {
  AdminTradeViewState& s = AdminTradeView();
  if (!s.window) CreateAdminTradeView(s.services.mainWindow());
  // Set before the send, because with no segment on SendAdminTradeDownload finishes within the
  // call and resumes the command there.
  s.riskMonitorWaits = true;
  if (s.downloading) return;  // the running download ends it
  if (!SendAdminTradeDownload()) {
    // Without this the resumed command would find the trades still pending and start the same
    // failing download again, in a loop.
    s.skipDownloadOnce = true;
    ResumeRiskMonitor();
  }
}

bool SendAdminTradesQuery(int32_t kind) {
  AdminTradeViewState& s = AdminTradeView();
  protocol::AdminTradeDownloadRequestRecord request{protocol::code::kAdminTradeDownloadRecord, kind, {}};
  if (s.services.sendRequest(&request, int(sizeof request), s.window) < 0) {
    s.services.log("admin trade query " + std::to_string(kind) + ": the request could not be queued");
    s.services.showBox(s.window, "Cannot send Query. All Slots Full!!", "ERR", platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  // Kinds 601 to 604 start a fresh segment count, a retry included. Kinds 605 and 606 leave the
  // count of a running download alone.
  if (kind >= kAdminTradeEquitySubKind && kind < kAdminTradeMessageScreenKind) s.segmentReceived = 0;
  return true;
}

// Equity comes first; otherwise the search starts after 601. With only currency on, 602 is passed
// over and the result is 603.
int32_t FirstAdminDownloadKind(const AdminDownloadSegments& on) {
  if (on.equity) return kAdminTradeEquitySubKind;
  return NextAdminDownloadKind(kAdminTradeEquitySubKind, on);
}

// Works because the kinds rise in download order, so "later" is simply a greater number. After 602
// with currency off and odd lot on the answer is 604; after 604 it is 0.
int32_t NextAdminDownloadKind(int32_t kind, const AdminDownloadSegments& on) {
  // Each later segment in its fixed order, when it is on.
  const std::pair<int32_t, bool> order[] = {{kAdminTradeDerivativeSubKind, on.derivatives},
                                            {kAdminTradeCurrencySubKind, on.currency},
                                            {kAdminTradeOddLotSubKind, on.oddLot}};
  for (const auto& [next, isOn] : order)
    if (next > kind && isOn) return next;
  return 0;
}

namespace {

// Asks for one segment's trades; the download runs.
bool SendAdminTradeSegment(int32_t kind) {
  // The state changes only once the query is queued. On false the flags are as before, and the
  // caller decides how the download ends.
  AdminTradeViewState& s = AdminTradeView();
  if (!SendAdminTradesQuery(kind)) return false;
  s.segmentKind = kind;
  s.downloading = true;
  s.downloadOver = false;
  s.services.setDownloadOver(false);
  return true;
}

void FinishAdminTradeDownload();

}  // namespace

bool SendAdminTradeDownload() {
  AdminTradeViewState& s = AdminTradeView();
  const int32_t first = FirstAdminDownloadKind(s.services.downloadSegments());
  // Nothing to ask for counts as a completed download, not a failure: it is finished here and true
  // is returned, so that the risk monitor path does not resume its command a second time.
  if (first == 0) {
    s.services.log("admin trade download: no segment is on: nothing to download");
    s.segmentKind = 0;
    s.segmentReceived = 0;
    FinishAdminTradeDownload();
    return true;
  }
  return SendAdminTradeSegment(first);
}

namespace {

// The download ends without its trades (the next showing or risk monitor command asks again).
void AbandonAdminTradeDownload() {
  // The order matters. The download is marked over so the queue can be taken, and reload is set
  // before that so the queued trades are stored and booked but not listed. skipDownloadOnce is set
  // while riskMonitorWaits still holds, since ResumeRiskMonitor clears it.
  AdminTradeViewState& s = AdminTradeView();
  MarkDownloadOver();
  s.reload = true;
  s.services.toolbarButton(kAdminTradesToolbarButton, false, true);
  if (s.riskMonitorWaits) s.skipDownloadOnce = true;
  TakeQueuedAdminTrades();
  ResumeRiskMonitor();
}

void CloseWorkstation() {
  if (const platform::Hwnd main = AdminTradeView().services.mainWindow()) platform::PostMessage(main, platform::WM_CLOSE, 0, 0);
}

// The "!DOWNLOAD ERROR!" question: Abort closes the workstation, Retry asks
// for the segment again; true when the caller is to go on (Ignore).
bool AskDownloadError(std::string_view text) {
  // Enter picks Retry, the second button. Retry repeats s.segmentKind, and its new pages are
  // counted from 0. After false the caller must return at once, because the download has either
  // been restarted or abandoned here.
  AdminTradeViewState& s = AdminTradeView();
  const int answer = s.services.showBox(s.window, text, "!DOWNLOAD ERROR!",
                                        platform::MB_ABORTRETRYIGNORE | platform::MB_SYSTEMMODAL | platform::MB_DEFBUTTON2);
  if (answer == platform::IDABORT) {
    AbandonAdminTradeDownload();
    CloseWorkstation();
    return false;
  }
  if (answer == platform::IDRETRY) {
    // A retry that cannot be queued ends the download, otherwise a waiting risk monitor command
    // would never come back.
    if (!SendAdminTradeSegment(s.segmentKind)) AbandonAdminTradeDownload();
    return false;
  }
  return true;
}

// Appends a record to the store; a store that cannot grow keeps what it
// holds, says so once and counts the trades it could not take.
bool StoreAdminTrade(const AdminTradeRecord& record) {
  // On false the record is not in the store, so the caller must not index it or count it as added.
  AdminTradeViewState& s = AdminTradeView();
  try {
    s.store.push_back(record);
    return true;
  } catch (const std::bad_alloc&) {
    // Each lost trade is counted and logged; the box appears for the first one.
    ++s.unstored;
    const uint32_t trade = record.tradeNumber;
    s.services.log("admin trade " + std::to_string(trade) + " not stored: the store cannot grow");
    if (!s.growthFailed) {
      // Set before the box, so a further failure while it is open does not raise a second one.
      s.growthFailed = true;
      s.services.showBox(s.window, "AdminMemtrades Data : Memory Expansion Failure", "Error",
                         platform::MB_OK | platform::MB_ICONSTOP);
    }
    return false;
  }
}

// Kinds other than 602 and 603 take the equity wording.
std::string_view DownloadFailureText(int32_t kind) {
  switch (kind) {
    case 602: return "Failure In DownLoad Of Trades For Derivative's";
    case 603: return "Failure In DownLoad Of Trades For Currency";
    default: return "Failure In DownLoad Of Trades For Equity";
  }
}

std::string_view DownloadMismatchText(int32_t kind) {
  switch (kind) {
    case 602: return "Mismatch in No Of Records Downloaded For Derivative's";
    case 603: return "Mismatch in No Of Records Downloaded For Currency";
    default: return "Mismatch in No Of Records Downloaded For Equity";
  }
}

}  // namespace

// Reads the status at +4, the segment kind at +8 and 40 bytes of host text at +12, so the reply
// must hold at least 52 bytes. Success changes nothing here: the pages and the end message carry
// the download on.
void TakeAdminTradeDownloadAnswer(const uint8_t* reply) {
  AdminTradeViewState& s = AdminTradeView();
  const int16_t status = int16_t(protocol::LoadLe16(reply + 4));
  int32_t kind = int32_t(protocol::LoadLe32(reply + 8));
  if (kind >= kAdminTradeMessageScreenKind) return;  // the common message screen's copy
  if (kind == 0) kind = s.segmentKind;
  if (status == 0) return;  // "Admin trade download initiated": the pages follow
  // One byte longer than the 40 copied, so the last zero ends the text even when the host fills
  // the whole field.
  char hostText[41] = {};
  std::memcpy(hostText, reply + 12, sizeof hostText - 1);
  s.services.log("admin trade download failed: status " + std::to_string(status) + ": " + hostText);
  if (!AskDownloadError(DownloadFailureText(kind))) return;
  // Ignore: the download goes on with the next segment; after the last it
  // ends without its trades (the next showing asks again).
  if (const int32_t next = NextAdminDownloadKind(kind, s.services.downloadSegments())) {
    // If equity failed and derivatives are on, Ignore leads to 602 here. When that cannot be sent
    // either, control falls through and the download is abandoned.
    if (SendAdminTradeSegment(next)) return;
  }
  ShowAdminTradesReply(hostText);
  AbandonAdminTradeDownload();
}

void FailAdminTradeRequest() {
  AdminTradeViewState& s = AdminTradeView();
  ShowAdminTradesReply("Query for Viewing Admin Trades Failed !!");
  // The download is settled before the box opens, so collected trades are stored and the waiting
  // command is resumed without depending on the user's answer.
  AbandonAdminTradeDownload();
  s.services.showBox(s.window, "Host Error.\nPlease Relogin to KDP.", "Admin Trade Download Reply : Error",
                     platform::MB_OK);
  CloseWorkstation();
}

// Handles download pages and online notices with one path: read, drop repeats, store, log, then
// book and list according to the download's state. A message that does not read is counted, logged
// and adds nothing.
int32_t TakeAdminTradeMessage(const uint8_t* message, size_t length) {
  AdminTradeViewState& s = AdminTradeView();
  std::string error;
  std::optional<std::vector<AdminTradeRecord>> records = ReadAdminTradeMessage(message, length, error);
  if (!records) {
    ++s.refused;
    s.services.log(error);
    return 0;
  }
  const int32_t code = int32_t(protocol::LoadLe32(message));
  // The kind lies at bytes 8 to 11, so a shorter message is treated as having none.
  const int32_t kind = length >= 12 ? int32_t(protocol::LoadLe32(message + 8)) : 0;
  if (kind == kAdminTradeMessageScreenKind || kind == kAdminTradeMessageScreenKind + 1) return 0;  // the common message screen's copy
  const bool page = code == protocol::code::kAdminTradeDownloadRecord;
  // Counted before repeats are dropped, because the host's announced total covers what it sent. A
  // page of 20 with 3 already stored adds 20 here and 17 to the store.
  if (page) s.segmentReceived += int32_t(records->size());
  int32_t added = 0;
  std::string lines;  // the page's CSV lines, written once
  for (AdminTradeRecord& r : *records) {
    // A trade collected online while the download ran may come in a page too.
    if (IsAdminTradeDownloaded(r)) continue;
    // Packed fields are copied to values before a tuple takes them.
    const int32_t trader = r.traderId, scrip = r.scripCode;
    const uint32_t trade = r.tradeNumber;
    const char side = r.side;
    // These fields are set before the record is stored, because the CSV line and the booking both
    // work from the stored copy.
    r.settlementNumber = s.services.settlementNumber();
    std::memset(r.orderTimeStamp, 0, sizeof r.orderTimeStamp);
    if (r.kind == 'O') r.dealCode = 0;
    if (!StoreAdminTrade(r)) continue;
    // Reached only for a stored record, so a trade the store could not take is not marked as known
    // and is tried again if it comes once more.
    s.known.emplace(trader, scrip, trade, side);
    // emplace leaves an existing entry alone, so the key keeps pointing at the earliest record. An
    // index is kept, not a pointer, because the vector moves its records when it grows.
    s.firstOfTrade.emplace(std::make_tuple(trade, scrip, side), s.store.size() - 1);
    ++added;
    QueueAdminTradeCsvLine(lines, s.store.back());
  }
  // Called even with no new lines, since it also retries lines kept from an earlier failed write.
  WriteAdminTradeCsvBatch(lines);
  // Once the download is over a new trade reaches the trade book at once;
  // the download's own trades go at its end and with timer 15.
  if (s.downloadOver && added > 0) HandAdminTradesToBook();
  // After an abandoned download reload is still true; trades are then stored and booked, but rows
  // are not added to a list that was never filled.
  if (s.downloadOver && !s.reload) {
    // The new records are the last `added` of the store: with 120 stored and 3 added, indexes 117
    // to 119.
    for (size_t i = s.store.size() - size_t(added); i < s.store.size(); ++i) ListAdminTrade(i);
    if (added > 0) {
      s.services.feedNewTrades();
      EnableTradeFeedButton(true);
    }
    if (!page) ShowAdminTradesReply("Trades Occurred");
  } else if (page) {
    ShowAdminTradesReply("Downloading Trades.....");
  }
  ShowAdminTradesCount();
  if (added > 0) ProcessAdminTradePages();
  return added;
}

// Closes one segment and moves to the next, or finishes the download. The count check comes first,
// as asking for another segment resets segmentReceived: 480 received against 500 announced brings
// up the question.
void EndAdminTradeDownload(int32_t expected, int32_t kind) {
  AdminTradeViewState& s = AdminTradeView();
  if (kind == kAdminTradeMessageScreenKind || kind == kAdminTradeMessageScreenKind + 1) return;
  if (kind == 0) kind = s.segmentKind;
  if (expected != 0 && expected != s.segmentReceived) {
    s.services.log("admin trade download of " + std::to_string(kind) + ": " + std::to_string(s.segmentReceived) +
                   " trades received, " + std::to_string(expected) + " announced");
    // Retry asks again; what is stored stays (it is booked), the pages' repeats are skipped.
    if (!AskDownloadError(DownloadMismatchText(kind))) return;
  }
  // An end with no segment asked for (no download ran) has no next one.
  if (const int32_t next = kind != 0 ? NextAdminDownloadKind(kind, s.services.downloadSegments()) : 0) {
    if (SendAdminTradeSegment(next)) return;
    s.services.log("admin trade download: segment " + std::to_string(next) + " could not be asked for");
  }
  FinishAdminTradeDownload();
}

namespace {

// After the last segment: the list filled, the controls on, the trades handed
// to the trade book (then by timer 15), the collected trades taken.
void FinishAdminTradeDownload() {
  AdminTradeViewState& s = AdminTradeView();
  // Must come before TakeQueuedAdminTrades below, which returns at once while the download is not
  // marked over.
  MarkDownloadOver();
  HandAdminTradesToBook();
  if (s.window && !platform::SetTimer(s.window, kBookTimer, kBookMs, nullptr))
    s.services.log("admin trade view: the trade book's timer could not be set");
  // Cleared before the queue is taken, so collected trades get their list rows one by one, after
  // ListAllAdminTrades has listed the downloaded ones. It also makes AdminTradesPending false for
  // the command resumed at the end.
  s.reload = false;
  s.services.beep();
  ShowAdminTradesReply("Download Successful.");
  ShowAdminTradesCount();
  ListAllAdminTrades();
  EnableAdminTradeControls(true);
  EnableTradeFeedButton(true);
  s.services.toolbarButton(kAdminTradesToolbarButton, s.window && platform::IsWindowVisible(s.window), true);
  TakeQueuedAdminTrades();
  ResumeRiskMonitor();
}

}  // namespace

// Takes trades and rectification notices in queue order, so a notice that follows its trade finds
// it already stored. Other message codes are logged and dropped without stopping the loop. Returns
// the trades added, not the messages read.
int32_t TakeQueuedAdminTrades() {
  AdminTradeViewState& s = AdminTradeView();
  if (!s.downloadOver) return 0;
  int32_t added = 0;
  uint8_t message[ipc::kUmsMessageSize];
  // Bounded: the queue holds at most what the collector put in before this call.
  for (int guard = 0; guard < 1'000'000 && s.services.nextQueuedTrade(message); ++guard) {
    const int32_t code = int32_t(protocol::LoadLe32(message));
    if (code == protocol::code::kAdminTradeRectificationNotice) {
      ApplyAdminRectificationPage(message, sizeof message);
      continue;
    }
    if (code != protocol::code::kAdminTradeNotice2) {
      s.services.log("admin trade view: queued message " + std::to_string(code) + " is not a trade: dropped");
      continue;
    }
    added += TakeAdminTradeMessage(message, sizeof message);
  }
  return added;
}

// Books from where the last call stopped. Refused trades count towards the limit and the result as
// well, which keeps each call bounded.
size_t HandAdminTradesToBook() {
  AdminTradeViewState& s = AdminTradeView();
  size_t handed = 0;
  for (; s.nextToBook < s.store.size() && handed < kBookPerTick; ++handed) {
    // Advanced before booking, so a trade is offered once even if the book refuses it or the hook
    // leads back here.
    const size_t index = s.nextToBook++;
    AdminTradeRecord& r = s.store[index];
    // Copied beforehand; after the booking call the code uses this copy and indexes the store
    // afresh instead of relying on r.
    const int32_t trader = r.traderId;
    const TradeRecord* booked = s.services.book(r);
    if (!booked) {
      ++s.unbooked;
      s.services.log("admin trade " + std::to_string(uint32_t(s.store[index].tradeNumber)) + " of scrip " +
                     std::to_string(int32_t(s.store[index].scripCode)) + " not booked");
      continue;
    }
    s.services.tradeToPnl(*booked, trader);
  }
  return handed;
}

void ProcessAdminTradePages() {
  AdminTradeViewState& s = AdminTradeView();
  if (!s.services.isAdministratorTerminal()) return;
  // The result is not needed: the build is tried again with the next batch of trades.
  s.services.buildRiskTables();
}

std::string AdminTradeCsvLineOf(AdminTradeRecord& record, bool rectification) {
  AdminTradeViewServices& v = AdminTradeView().services;
  AdminTradeScripFacts facts;
  // An unknown scrip gives an empty string, which adds nothing to a batch.
  if (!v.scripFacts(record.scripCode, facts)) return {};
  return AdminTradeCsvLine(v.memberId(), record, facts, AdminTradeRectFlag(record, rectification), v.fullReserve());
}

// The tuple must have the same field order as `known`. Side is part of it, so the buy and sell
// rows of one trade number count as two trades.
bool IsAdminTradeDownloaded(const AdminTradeRecord& trade) {
  const auto& known = AdminTradeView().known;
  return known.count(std::make_tuple(int32_t(trade.traderId), int32_t(trade.scripCode), uint32_t(trade.tradeNumber),
                                     char(trade.side))) != 0;
}

void QueueAdminTradeCsvLine(std::string& batch, AdminTradeRecord& record) { batch += AdminTradeCsvLineOf(record, false); }

bool LogAdminTradeToCsv(size_t index) {
  AdminTradeViewState& s = AdminTradeView();
  if (index >= s.store.size()) return false;
  AdminTradeRecord& r = s.store[index];
  // The second argument is true while the status is still empty, which marks the line as a
  // rectification without a result yet.
  return WriteAdminTradeCsvBatch(AdminTradeCsvLineOf(r, r.rectStatus[0] == '\0'));
}

bool WriteAdminTradeCsvBatch(const std::string& lines) {
  AdminTradeViewState& s = AdminTradeView();
  if (lines.empty() && s.csvUnwritten.empty()) return true;
  // Kept lines go first, so the log stays in order: if "A" failed and "B" follows, the next
  // attempt writes "AB", and on failure both are kept together.
  std::string text = s.csvUnwritten + lines;
  if (WriteAdminTradeCsv(text)) {
    s.csvUnwritten.clear();
    s.csvWritten = true;
    return true;
  }
  // Kept whole: the next write, or the next part once the file is free, takes them.
  s.csvUnwritten = std::move(text);
  // The failure is reported once for the life of this state; later failures just keep their lines
  // and return false.
  if (!s.csvFailureShown) {
    s.csvFailureShown = true;
    s.services.log("admin trade log: " + AdminTradeCsv().lastError);
    s.services.csvLoggingFailed(AdminTradeCsv().lastError);
  }
  return false;
}

void FlushAdminTradeLog() {
  AdminTradeViewState& s = AdminTradeView();
  // Both tests are needed: a rectification writes a line without adding a store record, so the
  // count alone would miss it.
  if (s.store.size() == s.csvFlushedCount && !s.csvWritten) return;
  if (!s.csvUnwritten.empty()) WriteAdminTradeCsvBatch({});
  if (AdminTradeCsv().file && !FlushAdminTradeCsv()) s.services.log("admin trade log: the flush failed");
  // Cleared after the flush, because the write of kept lines just above may have set it again.
  s.csvWritten = false;
  s.csvFlushedCount = s.store.size();
}

// Corrects stored records in place and returns how many entries found their trade. A null page
// changes nothing.
int32_t ApplyAdminRectificationPage(const uint8_t* page, size_t length) {
  AdminTradeViewState& s = AdminTradeView();
  if (!page) return 0;
  const int32_t count = RectificationPageCount({reinterpret_cast<const std::byte*>(page), length});
  int32_t changed = 0;
  for (int32_t i = 0; i < count; ++i) {
    AdminRectificationEntry e;
    // Copied out byte by byte, so the entry need not be aligned in the message buffer. Entry i
    // starts i times the entry size after the `entries` offset.
    std::memcpy(&e, page + offsetof(AdminRectificationPage, entries) + size_t(i) * sizeof e, sizeof e);
    const int32_t scrip = e.scripCode;
    const char side = e.side;
    const auto found = s.firstOfTrade.find(std::make_tuple(uint32_t(e.tradeId), scrip, side));
    // An entry for a trade that is not stored is skipped and not kept for later.
    if (found == s.firstOfTrade.end()) continue;
    AdminTradeRecord& r = s.store[found->second];
    std::memset(r.clientId, 0, sizeof r.clientId);
    // At most one byte less than the field is copied into zeroed memory, so the id stays
    // terminated even if the page's text is not. The status text below is bounded by both its
    // source and its target.
    std::memcpy(r.clientId, e.newClientId, strnlen(e.newClientId, sizeof r.clientId - 1));
    r.clientTypeCode = e.newClientType;
    std::memset(r.rectStatus, 0, sizeof r.rectStatus);
    std::memcpy(r.rectStatus, e.statusText, strnlen(e.statusText, std::min(sizeof e.statusText, sizeof r.rectStatus - 1)));
    // After the changes, so the logged line and the repainted row show the new client and status.
    LogAdminTradeToCsv(found->second);
    RepaintAdminTrade(found->second);
    ++changed;
  }
  s.rectified += changed;
  return changed;
}

void EndAdminRectificationDownload(int32_t expected) {
  AdminTradeViewState& s = AdminTradeView();
  const int32_t received = s.rectificationReceived;
  // Reset before the comparison, so the next rectification download counts from 0 whichever way
  // this one ends.
  s.rectificationReceived = 0;
  if (expected == received) {
    ShowAdminTradesReply("Download Over");
    return;
  }
  s.services.log("rectification download: " + std::to_string(received) + " entries received, " +
                 std::to_string(expected) + " announced");
  s.services.showBox(s.window, "Mismatch in no of downloaded records.\nPlease Relogin to KDP.",
                     "Client Rectification : Error", platform::MB_OK);
  CloseWorkstation();
}

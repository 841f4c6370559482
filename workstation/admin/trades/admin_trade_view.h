// The administrator's trade view "ADMINTRADES", as far as the risk monitor
// needs it: the page store of the member's trades, its download (50004 for
// each segment that is on, each ended by 50005), and the online trades of the
// member's traders (50010, collected in TUQ while the download runs). Every
// stored trade is booked as a "Trd Id-" row of the trade book (the download's
// at its end and by timer 15, later ones at once), fed to the
// administrator's client profit and loss, and offered to the risk monitor's
// tables.
// The view is a hidden window of the main thread; its messages come from the
// host link's dispatchers.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/types.h"
#include "workstation/admin/trades/admin_trade_csv.h"
#include "workstation/admin/trades/admin_trade_save.h"
#include "workstation/trades/book/trade_record.h"
#include "workstation/trades/pipeline/other_bookings.h"

inline constexpr int32_t kAdminTradeEquitySubKind = 601;
inline constexpr int32_t kAdminTradeDerivativeSubKind = 602;
inline constexpr int32_t kAdminTradeCurrencySubKind = 603;
inline constexpr int32_t kAdminTradeOddLotSubKind = 604;
inline constexpr int32_t kAdminTradeMessageScreenKind = 605;  // the common message screen's copy

struct AdminTradeRowColours {
  platform::ColorRef background = 0xFFFFFF, buy = 0xFF0000, sell = 0x0000FF;  // white; blue, red
};

// The segments whose trades the download asks for: those the session is
// logged on to, and the odd-lot market when it is connected.
struct AdminDownloadSegments {
  bool equity = false, derivatives = false, currency = false, oddLot = false;
};
// The first segment kind to download (601 to 604), or 0 when none is on.
int32_t FirstAdminDownloadKind(const AdminDownloadSegments& on);
// The kind that follows `kind` in the download, or 0 when `kind` was the last.
int32_t NextAdminDownloadKind(int32_t kind, const AdminDownloadSegments& on);

struct AdminTradeViewServices {
  NamedHook<platform::Hwnd()> mainWindow{"AdminTradeViewServices::mainWindow"};
  NamedHook<bool()> isAdministratorTerminal{"AdminTradeViewServices::isAdministratorTerminal"};  // trader 0 or 200, user type 0
  NamedHook<AdminDownloadSegments()> downloadSegments{"AdminTradeViewServices::downloadSegments"};
  // Queues a request (SendHostRequest): its slot, or -1.
  NamedHook<int(const void* request, int length, platform::Hwnd owner)> sendRequest{"AdminTradeViewServices::sendRequest"};
  // Books one store record into the trade book: the booked row, or nullptr.
  NamedHook<const TradeRecord*(AdminTradeRecord& record)> book{"AdminTradeViewServices::book"};
  // The risk monitor's side of a new trade (ApplyAdminTradeToPnl).
  NamedHook<void(const TradeRecord& booked, int32_t traderId)> tradeToPnl{"AdminTradeViewServices::tradeToPnl"};
  // BuildRiskMonitorTables while the tables are not built; true once they are.
  NamedHook<bool()> buildRiskTables{"AdminTradeViewServices::buildRiskTables"};
  // The next collected online trade message (ReadTradeUmsEntry): false when none.
  NamedHook<bool(uint8_t* message)> nextQueuedTrade{"AdminTradeViewServices::nextQueuedTrade"};
  // The collector's "download over" mark (under MutexToAdm).
  NamedHook<void(bool over)> setDownloadOver{"AdminTradeViewServices::setDownloadOver"};
  NamedHook<void(const std::string& line)> log{"AdminTradeViewServices::log"};
  // The risk monitor command again (WM_COMMAND 9307 posted to the main window).
  NamedHook<void()> resumeRiskMonitor{"AdminTradeViewServices::resumeRiskMonitor"};
  // At the view's creation: the client-wise positions rebuilt (AM_CPOSITION_REBUILD),
  // and, once the log-on is through, the risk monitor's button 9307 enabled.
  NamedHook<void()> rebuildClientPositions{"AdminTradeViewServices::rebuildClientPositions"};
  NamedHook<void()> enableRiskMonitorButton{"AdminTradeViewServices::enableRiskMonitorButton"};
  // ---- The admin trade CSV log ----
  NamedHook<int32_t()> memberId{"AdminTradeViewServices::memberId"};
  NamedHook<uint16_t()> settlementNumber{"AdminTradeViewServices::settlementNumber"};
  // The site setting ADMINFILESETTING is 'Y': the deal code goes into "Reserve".
  NamedHook<bool()> fullReserve{"AdminTradeViewServices::fullReserve"};
  // The scrip master's facts of a scrip code; false when the scrip is unknown.
  NamedHook<bool(int32_t scripCode, AdminTradeScripFacts& facts)> scripFacts{"AdminTradeViewServices::scripFacts"};
  // A line could not be logged: the box, and the workstation closes.
  NamedHook<void(const std::string& why)> csvLoggingFailed{"AdminTradeViewServices::csvLoggingFailed"};
  // ---- The window ----
  NamedHook<int32_t()> loggedTraderId{"AdminTradeViewServices::loggedTraderId"};
  // The main toolbar's button: checked, enabled.
  NamedHook<void(int button, bool check, bool enable)> toolbarButton{"AdminTradeViewServices::toolbarButton"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "AdminTradeViewServices::showBox"};
  NamedHook<void()> beep{"AdminTradeViewServices::beep"};
  // The system menu's saves: the file chosen (ChooseSaveFile kind 20; empty: cancelled) and the header's session.
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"AdminTradeViewServices::chooseSaveFile"};
  NamedHook<AdminTradeSaveSource()> saveSource{"AdminTradeViewServices::saveSource"};
  // The trades window's colours, which a spread trade's row takes (background, buy text, sell text).
  NamedHook<AdminTradeRowColours()> spreadColours{"AdminTradeViewServices::spreadColours"};
  // ---- The on-line trade feed ----
  // "Trade &Feed" (3778): the feed window shown.
  NamedHook<void()> openTradeFeed{"AdminTradeViewServices::openTradeFeed"};
  // New trades were stored after the download: the running feed sends them.
  NamedHook<void()> feedNewTrades{"AdminTradeViewServices::feedNewTrades"};
};

struct AdminTradeViewState {
  platform::Hwnd window = 0;
  std::vector<AdminTradeRecord> store;                     // the page store, in arrival order
  std::set<std::tuple<int32_t, int32_t, uint32_t, char>> known;  // trader, scrip, trade number, side
  // The first store record of each trade number, scrip and side: what a rectification changes.
  std::map<std::tuple<uint32_t, int32_t, char>, size_t> firstOfTrade;
  int64_t rectified = 0;          // store records a rectification page changed
  bool reload = true;             // the member's trades are still to be downloaded
  bool downloading = false;
  bool downloadOver = false;
  size_t nextToBook = 0;          // the next store record to hand to the trade book
  int32_t segmentKind = 0;        // the segment being downloaded (601 to 604)
  int32_t segmentReceived = 0;    // trades the segment's pages carried
  int32_t rectificationReceived = 0;  // entries of the rectification download's pages (1195)
  int sortColumn = 6;             // the list's order: Time ascending at first
  bool sortAscending = true;
  bool riskMonitorWaits = false;  // command 9307 comes again when the download ends
  bool skipDownloadOnce = false;  // the download failed: the waiting command goes on without it
  int64_t refused = 0;            // messages that did not read
  int64_t unbooked = 0;           // trades the trade book did not take
  int64_t unstored = 0;           // trades the store could not grow for
  bool growthFailed = false;      // its box was shown
  std::string csvUnwritten;       // lines a failed write kept for the next one
  bool csvWritten = false;        // a line was written since the last flush
  size_t csvFlushedCount = 0;     // the store's count at the last flush
  bool csvFailureShown = false;
  AdminTradeViewServices services;
};
AdminTradeViewState& AdminTradeView();
void ResetAdminTradeView();

// The view's window (the dialog ADMINTRADES), created hidden under `owner`
// on the first call (at the administrator's log-on, or by the first command
// that needs it).
platform::Hwnd CreateAdminTradeView(platform::Hwnd owner);
// Timer 14 of the view: the admin trade CSV log flushed every 2 seconds.
void StartAdminCsvFlushTimer(platform::Hwnd window);
// The dialog's own start: registered as the view's receiver, its timers.
void AdminTradeViewCreated(platform::Hwnd window);
// The host link's messages to the view and its timers; false for another message.
bool AdminTradeViewMessage(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// For the risk monitor command: whether the trades still have to come, and
// the start of their download (the command comes again when it ends).
bool AdminTradesPending();
void StartAdminTradeDownloadForRiskMonitor();

// Sends the member's trade query of a segment (601 to 604) or of the common
// message screen's copy (605, 606), owned by the view; false, with "Cannot
// send Query. All Slots Full!!", when no slot was free.
bool SendAdminTradesQuery(int32_t kind);
// The download's first segment (SendAdminTradesQuery of FirstAdminDownloadKind,
// the download running); false when not sent. With no segment on, the
// download ends at once with no trades.
bool SendAdminTradeDownload();
// The host's answer to the request (50004 reply: i16 status at +4).
void TakeAdminTradeDownloadAnswer(const uint8_t* reply);
// One download page or online notice: the trades new to the store, booked. Their number.
int32_t TakeAdminTradeMessage(const uint8_t* message, size_t length);
// The end of a segment (50005 with the announced count, 0: not checked, and
// the segment's kind, 0: the one asked for): the next segment is asked for;
// after the last the list is filled, then the collected online trades follow.
void EndAdminTradeDownload(int32_t expected = 0, int32_t kind = 0);
// The download request failed (the reply dispatcher's 1174).
void FailAdminTradeRequest();
// The online trades collected in TUQ, once the download is over.
int32_t TakeQueuedAdminTrades();
// Timer 15 (every 500 ms after the download): the store's records not yet
// handed to the trade book, in store order, at most 1000; each booked one
// goes on to the administrator's profit and loss. The number handed.
size_t HandAdminTradesToBook();
// For each batch of new trades: the risk monitor's tables, while not built.
void ProcessAdminTradePages();

// A rectification page (notice 1194, download page 1195; 808 bytes): each
// entry gives the first store record of its trade id, scrip code and side the
// new client id, client type and status, and its CSV line at once (RectFlag
// 12 while the status is empty, then 17 or 18). The number of records changed.
int32_t ApplyAdminRectificationPage(const uint8_t* page, size_t length);

// The end of the rectification download (1197, the announced count at +8):
// "Download Over", or the mismatch box and the workstation closes.
void EndAdminRectificationDownload(int32_t expected);

// The CSV line of a store record (empty when its scrip is not in the master).
std::string AdminTradeCsvLineOf(AdminTradeRecord& record, bool rectification);
// Whether the store holds the trade already (trader, scrip code, trade id, side).
bool IsAdminTradeDownloaded(const AdminTradeRecord& trade);
// A page's trades go to the log as one batch: each line queued, the batch written.
void QueueAdminTradeCsvLine(std::string& batch, AdminTradeRecord& record);
// Writes lines to the admin trade CSV log (with those an earlier failure
// kept); false when the log refused them (reported once).
bool WriteAdminTradeCsvBatch(const std::string& lines);
// A changed record's line at once (RectFlag 12 while its status is empty).
bool LogAdminTradeToCsv(size_t index);
// Timer 14: flushes the log when trades came or lines were written since the last flush.
void FlushAdminTradeLog();

// The back-office report windows in the real workstation: "Auction Reports
// Download" (AUCREPBOX), "Breakup Data" with its position details
// (BRKUPQUERY, BRKUPDETAILS), "Broker Query" (BRKQRY, command 1425) and the
// news headlines and details (LIST "HeadLines", EDIT "News  Details"):
// their requests through the host link, the scrip master, the session's
// folders and dates, the toolbar, and the commands that open them.
#include "workstation/shell/program/wire_dormant_back_office.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/auctions/auction_scrip_master.h"
#include "workstation/auctions/windows/auction_start.h"
#include "workstation/dormant/auctionreports/auction_reports_window.h"
#include "workstation/dormant/breakup/breakup_windows.h"
#include "workstation/dormant/brokerquery/broker_query_window.h"
#include "workstation/dormant/newsheadlines/news_headlines.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/news/news_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/program/wire_scrip_texts.h"

namespace {

// Filter numbers handed to LoadFileFilter through ChooseFile. The load and the save dialog each
// have their own, so swapping them would show the wrong file types.
constexpr int kBreakupLoadFilter = 6, kBreakupSaveFilter = 7;

platform::Hwnd Main() { return Frame().mainWindow; }
uint16_t SubTrader() { return Logon().subTraderId; }
int BackOfficeBox(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  return platform::MessageBox(owner, text, caption, type);
}
int Send(const void* request, int length, int kind, platform::Hwnd owner) {
  return SendHostRequest(request, length, kind, owner);
}
// Replies without a body are dropped here, so the windows can pass on whatever they received
// without testing it first. The number is narrowed to the signed type the forwarding function
// takes.
void ToMessageScreen(uint32_t number, const uint8_t* message, size_t length) {
  if (message) ForwardReplyToMessageScreen(int32_t(number), message, int(length));
}
// The installation folder's "%s\Export", where the report and break-up files go.
std::string BackOfficeExportFolder() {
  return platform::ResolveInstallPath(platform::InstallationFolder().string() + "\\Export").path.string();
}

// Runs a load or save dialog and returns the chosen path. An empty string stands for every way of
// getting no file: the filter could not be loaded, the user cancelled, or the dialog failed.
// Callers therefore need just one test.
std::string ChooseFile(platform::Hwnd owner, int filter, int command, std::string_view folder) {
  if (!LoadFileFilter(filter)) return {};
  FileDialogBlock block;
  FillOpenFileName(command, block);
  // A null owner leaves whatever owner FillOpenFileName put into the block, so this must come
  // after that call.
  if (owner) block.ofn.hwndOwner = owner;
  // The dialog block keeps a bare pointer into this string, so it has to be a named local that
  // lives until the dialog returns. A temporary here would leave lpstrInitialDir dangling.
  const std::string start = platform::ResolveInstallPath(folder).path.string();
  block.ofn.lpstrInitialDir = start.c_str();
  const bool chosen = command == kSaveFileCommand ? platform::GetSaveFileName(&block.ofn) : platform::GetOpenFileName(&block.ofn);
  if (!chosen) {
    // Cancelling also ends up here. For a plain cancel the Windows call gives error code 0, so
    // ShowFileDialogError receives 0 in that case and a real code when the dialog itself failed.
    ShowFileDialogError(platform::CommDlgExtendedError());
    return {};
  }
  return ChosenFileName(block);
}

// The auction report status list as the reports window lists it.
std::vector<AuctionListRow> AuctionListRows() {
  const AuctionReportStatus& list = AuctionReports();
  std::vector<AuctionListRow> rows;
  // Copies in list order, so the window shows the rows as TakeBackupAuctionNumbers sorted them,
  // with an inserted current auction still on top.
  for (int i = 0; i < list.count; ++i)
    rows.push_back({list.entries[i].auctionNumber, list.entries[i].settlementNumber, list.entries[i].noticeNumber,
                    list.entries[i].date});
  return rows;
}

// Fills the window's service table with functions that read the shared state when they are called.
// Nothing is captured at wiring time, so this can run before log-on and the window still sees the
// later ids and dates.
void WireAuctionReports() {
  AuctionReportsServices& v = AuctionReportBox().services;
  v.sendRequest = Send;
  v.subTraderId = SubTrader;
  v.showBox = BackOfficeBox;
  v.toMessageScreen = ToMessageScreen;
  // Builds a fresh context per call from two sources: the ids come from the host link and the day
  // and month from the session.
  v.session = [] {
    AuctionReportContext c;
    c.memberId = HostLink().memberId;
    c.traderId = HostLink().traderId;
    c.tradingDay = Session().day;
    c.tradingMonth = Session().month;
    return c;
  };
  v.exportFolder = BackOfficeExportFolder;
  v.enableToolbarButton = [](int button, bool enable) { EnableToolbarButton(button, enable); };
  v.userType = [] { return Session().userCategory; };
  v.mainWindow = Main;
  // Separates two cases for the window: nullopt means the numbers have not been downloaded yet,
  // while an empty vector means the download succeeded and brought none. TakeBackupAuctionNumbers
  // sets the flag that decides between them.
  v.knownAuctions = []() -> std::optional<std::vector<AuctionListRow>> {
    if (!AuctionReports().reportsDownloaded) return std::nullopt;
    return AuctionListRows();
  };
}

// One service table serves both the query window and its position details window, which is why the
// destroyed callback set in WireDormantBackOffice receives the name of the window that closed.
void WireBreakup() {
  BreakupServices& v = Breakup().services;
  v.sendRequest = Send;
  v.subTraderId = SubTrader;
  v.showBox = BackOfficeBox;
  v.beep = [] { platform::MessageBeep(0xFFFFFFFF); };
  v.toMessageScreen = ToMessageScreen;
  v.mainWindow = Main;
  // The three scrip lookups answer an unknown code differently: the id is nullopt, the name is an
  // empty string and the market lot is 1. Callers can tell a missing scrip from the id alone.
  v.scripId = [](int32_t code) -> std::optional<std::string> {
    const ScripMasterRecord* r = ScripRecordOfCode(code);
    if (!r) return std::nullopt;
    return TrimmedField(r->ScripId, sizeof r->ScripId);
  };
  v.scripName = [](int32_t code) {
    const ScripMasterRecord* r = ScripRecordOfCode(code);
    return r ? TrimmedField(r->ScripName, sizeof r->ScripName) : std::string();
  };
  v.marketLot = [](int32_t code) {
    const ScripMasterRecord* r = ScripRecordOfCode(code);
    // A lot of 1 is the neutral value: multiplying or dividing a quantity by it changes nothing,
    // and there is no division by zero for a code the scrip master does not hold.
    return r ? r->MarketLot : 1;
  };
  v.saveFilePath = [] {
    const SessionState& s = Session();
    return (std::filesystem::path(BackOfficeExportFolder()) / BreakupFileName(s.day, s.month, s.twoDigitYear)).string();
  };
  v.chooseLoadFile = [](platform::Hwnd owner) { return ChooseFile(owner, kBreakupLoadFilter, kLoadFileCommand, "User"); };
  v.chooseSaveFile = [](platform::Hwnd owner) { return ChooseFile(owner, kBreakupSaveFilter, kSaveFileCommand, "User"); };
  // The caller decides whether the button is enabled, but it is released in both cases, so it
  // never stays pressed after this call.
  v.toolbarButton = [](bool enable) {
    EnableToolbarButton(kBreakupToolbarButton, enable);
    CheckToolbarButton(kBreakupToolbarButton, false);
  };
  v.closeWhToFi = [] {
    // SetWhToFiButton (1, 1): button 1430 enabled and not pressed.
    EnableToolbarButton(1430, true);
    CheckToolbarButton(1430, false);
  };
}

void WireBrokerQuery() {
  BrokerQueryServices& v = BrokerQuery().services;
  v.sendRequest = Send;
  v.subTraderId = SubTrader;
  v.showBox = BackOfficeBox;
  v.beep = [] { platform::MessageBeep(0xFFFFFFFF); };
  v.toMessageScreen = ToMessageScreen;
  v.mainWindow = Main;
  // Takes the pressed state first and the enabled state second, whereas the break-up button takes
  // the enabled state alone. Two bools are easily swapped at the call.
  v.toolbarButton = [](bool check, bool enable) {
    CheckToolbarButton(kBrokerQueryToolbarButton, check);
    EnableToolbarButton(kBrokerQueryToolbarButton, enable);
  };
  v.filePath = [] {
    // The day's name the log-on formed ("\BR%02d%02d%02d.BIN"); formed here when the log-on made no trade files.
    const SessionState& s = Session();
    std::string name = s.brokerQueryFile;
    if (name.empty()) {
      char text[32];
      // Each part is cut to two digits and padded with a zero: day 5, month 3, year 24 gives
      // \BR050324.BIN. The remainders also keep the text well within the 32-byte buffer.
      std::snprintf(text, sizeof text, "\\BR%02d%02d%02d.BIN", s.day % 100, s.month % 100, s.twoDigitYear % 100);
      name = text;
    }
    // The name starts with its own backslash, which serves as the separator after Export. A name
    // without it would run into the folder's name.
    return SessionPath("Export" + name);
  };
  // Collects the values for the query file's header at the moment of the call, so the time in it
  // is the session's current one and not the time of wiring.
  v.headerValues = [] {
    const SessionState& s = Session();
    BrokerQueryFileHeaderValues h;
    h.memberId = HostLink().memberId;
    h.traderId = HostLink().traderId;
    h.day = s.day, h.month = s.month, h.century = s.century, h.year = s.year;
    h.hour = s.hour, h.minute = s.minute, h.second = s.second;
    const SettlementDay& CurrentSettlementNumbers = s.settlement;
    // The header holds the number unsigned while the session's value is converted, so a negative
    // one would wrap: -1 becomes 65535.
    h.settlementNumber = uint16_t(CurrentSettlementNumbers.settlementNumber);
    h.financialYear = CurrentSettlementNumbers.financialYear;
    return h;
  };
  // Marks the personal download under way as the broker query's and clears the total, so that a
  // second download does not start from the count left by the first.
  v.startDownload = [] {
    SetPersonalDownloadKind(kBrokerQueryDownloadKind);
    HostLink().brokerQueryTotal = 0;
  };
  v.workspaceStepDone = [] { HostLink().workspaceLoadAck.Set(); };
  // The id as the scrip master holds it (blank-padded), so that FindScripById finds it again.
  v.lookups.scripIdOfCode = [](int32_t code) -> std::optional<std::string> {
    const ScripMasterRecord* r = ScripRecordOfCode(code);
    if (!r) return std::nullopt;
    return std::string(protocol::FixedText(r->ScripId, sizeof r->ScripId));
  };
  // Goes from id to index to record. The index is checked against the current size of the master
  // before use, and an id that is not found gives nullopt, unlike displayText below, which has a
  // fallback.
  v.lookups.scripOfId = [](std::string_view id) -> std::optional<BrokerQueryLookups::Scrip> {
    const int32_t index = FindScripById(id);
    ScripMasterState& m = ScripMaster();
    if (index < 0 || size_t(index) >= m.scripMaster.size()) return std::nullopt;
    const ScripMasterRecord& r = m.scripMaster[size_t(index)];
    return BrokerQueryLookups::Scrip{r.ScripCode, TrimmedField(r.Isin, sizeof r.Isin),
                                     TrimmedField(r.Group, sizeof r.Group)};
  };
  // The code is reinterpreted as signed for the lookup: values up to 32767 pass unchanged, and
  // 65535 arrives as -1.
  v.lookups.clientTypeName = [](uint16_t code) { return std::string(GetClientTypeName(int16_t(code))); };
  v.displayText = [](std::string_view id) {
    const int32_t index = FindScripById(id);
    ScripMasterState& m = ScripMaster();
    // An id the scrip master does not know is shown as it stands, so a row still has a text.
    if (index < 0 || size_t(index) >= m.scripMaster.size()) return std::string(id);
    const ScripMasterRecord& r = m.scripMaster[size_t(index)];
    return TrimmedField(r.DisplayName, sizeof r.DisplayName);
  };
}

void WireNewsHeadlines() {
  NewsHeadlinesServices& v = NewsHeadlines().services;
  v.sendRequest = Send;
  v.subTraderId = SubTrader;
  v.categoryCode = [] {
    // LIST1's category table at the workstation's current index; the index
    // counts headlines, so one outside the table takes its first entry.
    const NewsWindowState& n = NewsWindow();
    size_t index = n.currentCategoryIndex;
    if (index >= n.categories.size()) {
      HostLinkLog("news category index " + std::to_string(index) + " outside the category table: entry 0");
      index = 0;
    }
    return n.categories[index].id;
  };
  v.showBox = BackOfficeBox;
  v.beep = [] { platform::MessageBeep(0xFFFFFFFF); };
  v.toMessageScreen = ToMessageScreen;
  v.mainWindow = Main;
  v.categoryWindow = [] { return NewsWindow().window; };
}

}  // namespace


// Takes the reply with the backup auction numbers. There are three ways out: the download failed,
// the host refused with a text, or the rows are merged into the status list. Each one calls
// BackupAuctionNumbersOver exactly once, with true for success alone, so a new exit must do the
// same.
void TakeBackupAuctionNumbers(platform::WParam wParam, const uint8_t* body) {
  const platform::Hwnd main = Main();
  // The null test has to stand before the first read of the body. A wParam of 1174 counts as a
  // failure even when a body is present.
  if (wParam == 1174 || !body) {
    platform::MessageBeep(0xFFFFFFFF);
    platform::MessageBox(main, "Query for Backup Auction Nos. download failed", "ERR", platform::MB_OK | platform::MB_ICONSTOP);
    BackupAuctionNumbersOver(false);
    return;
  }
  // The status is a signed 16-bit little-endian word at offset 4, and zero means success. On any
  // other value the 40 bytes from offset 12 hold the text shown to the user.
  if (int16_t(protocol::LoadLe16(body + 4)) != 0) {
    platform::MessageBeep(0xFFFFFFFF);
    platform::MessageBox(main, protocol::FixedText(reinterpret_cast<const char*>(body + 12), 40), "ERR",
                         platform::MB_OK | platform::MB_ICONSTOP);
    // Runs after the message box has been dismissed, since the box is modal.
    BackupAuctionNumbersOver(false);
    return;
  }
  // The auction report status list takes the numbers while it has room (26
  // places), newest first; a current auction inserted on top keeps its place.
  AuctionReportStatus& list = AuctionReports();
  list.backupText = protocol::FixedText(reinterpret_cast<const char*>(body + 56), 44);
  for (const AuctionListRow& row : AuctionNumbersOf(body, sizeof(protocol::BackupAuctionNumbersReply))) {
    // The test comes before the insertion, so a count of 25 still takes one row and reaches 26.
    // With 24 entries and three new rows, two are stored and the third is dropped.
    if (list.count > 25) break;
    list.entries[list.count++] = AuctionReportEntry{row.auctionNumber, row.settlementNumber, row.noticeNumber, row.date};
  }
  // Sorting starts behind the inserted auction. With 7 inserted on top and 3, 12 and 5 behind it,
  // the list becomes 7, 12, 5, 3.
  const int first = list.currentInserted ? 1 : 0;
  // Without this guard an empty list with the inserted mark set would give a range whose start
  // lies behind its end.
  if (list.count > first)
    std::stable_sort(list.entries + first, list.entries + list.count,
                     [](const AuctionReportEntry& a, const AuctionReportEntry& b) {
                       // Numbers are compared as signed 16-bit values, so 40000 counts as -25536
                       // and sorts below 1. Equal numbers keep their order of arrival because the
                       // sort is stable.
                       return int16_t(a.auctionNumber) > int16_t(b.auctionNumber);
                     });
  // From here on the window's knownAuctions service hands out the list instead of nullopt, so the
  // flag is set after the entries are complete and sorted.
  list.reportsDownloaded = true;
  BackupAuctionNumbersOver(true);
  // Passes the whole status list and not just the rows of this reply, so earlier entries and an
  // inserted auction stay visible.
  FillAuctionReportList(AuctionListRows());
}

// Fills the service tables first, then registers the windows, then adds the destroyed callbacks
// and the frame's commands. The template name is the key throughout: CreateChildWindow and
// ForgetChildWindow must use the same spelling as the registration.
void WireDormantBackOffice() {
  WireAuctionReports();
  WireBreakup();
  WireBrokerQuery();
  WireNewsHeadlines();
  AddDormantWindow({{"AUCREPBOX", "Auction Reports Download", "CreateAuctionReportsWindow"},
                    [](platform::Hwnd main) { return CreateAuctionReportsWindow(main); },
                    "Auction &Reports"});
  AddDormantWindow({{"BRKUPQUERY", "Breakup Data", "CreateBreakupWindow"},
                    [](platform::Hwnd main) { return CreateBreakupWindow(main); },
                    "Break&up Data"});
  // Made by the break-up data window's creation; listed for the pre-translation and the shut-down.
  AddDormantWindow({{"BRKUPDETAILS", "Breakup  Position  Details", "CreateBreakupDetailsWindow"},
                    [](platform::Hwnd main) { return CreateBreakupDetailsWindow(main); },
                    ""});
  // The menu text is empty because this window is opened through brokerQueryCommand below.
  AddDormantWindow({{"BRKQRY", "Broker Query", "CreateBrokerQueryWindow"},
                    [](platform::Hwnd main) { return CreateBrokerQueryWindow(main); },
                    ""});
  // LIST "HeadLines", whose replies are routed to "HEADLINES".
  AddDormantWindow({{"HEADLINES", "HeadLines", "CreateNewsHeadlinesWindow"},
                    [](platform::Hwnd main) {
                      // The headlines window is made first and its handle is the one returned. The
                      // details window is created along with it through the frame under its own
                      // name, so its handle is kept separately.
                      const platform::Hwnd w = CreateNewsHeadlinesWindow(main);
                      CreateChildWindow("EDIT");
                      return w;
                    },
                    "News &Headlines"});
  AddDormantWindow({{"EDIT", "News  Details", "CreateNewsDetailWindow"},
                    [](platform::Hwnd main) { return CreateNewsDetailWindow(main); },
                    ""});
  // When a window goes away the frame must drop its handle, or a later lookup by name would find a
  // dead window. Windows with a service table of their own name themselves here; those that share
  // one pass their name in.
  AuctionReportBox().services.destroyed = [] { ForgetChildWindow("AUCREPBOX"); };
  Breakup().services.destroyed = [](std::string_view name) { ForgetChildWindow(name); };
  BrokerQuery().services.destroyed = [] { ForgetChildWindow("BRKQRY"); };
  NewsHeadlines().services.destroyed = [](std::string_view name) { ForgetChildWindow(name); };
  FrameParts& parts = Frame().parts;
  parts.brokerQueryCommand = [](platform::Hwnd) { OpenBrokerQuery(CreateChildWindow("BRKQRY")); };
  parts.breakupCommand = [](platform::Hwnd) {
    const platform::Hwnd w = CreateChildWindow("BRKUPQUERY");
    // A null handle means the window could not be made, and then there is nothing to open.
    if (w) OpenBreakupData(w);
  };
}

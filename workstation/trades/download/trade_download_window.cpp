/*
 * Runs the dialog that fetches files of earlier dates from the host and writes them to the export
 * folder. The first show asks for the dates, and their reply fills the rows of the list. Choosing
 * a row and a kind sends the file request; the reply creates the files with their headers, each
 * page appends records, and the end message compares the counts and then keeps or deletes the
 * files. All steps share one TradeDownloadState. Its inProgress tells whether a download is
 * wanted, and files[0] whether its reply has been handled; pages and an end that come before that
 * are kept and replayed.
 */
#include "workstation/trades/download/trade_download_window.h"

#include <cstring>
#include <memory>
#include <system_error>

#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr uint32_t kOwnerDrawnList = LBS_OWNERDRAWFIXED;
constexpr uint32_t kReadOnly = ES_READONLY | ES_AUTOHSCROLL;
constexpr ColorRef kDarkBlue = RGB(0, 0, 128);
constexpr ColorRef kBlue = RGB(0, 0, 255);
constexpr ColorRef kBlack = RGB(0, 0, 0);
constexpr ColorRef kWhite = RGB(255, 255, 255);

// Built at the first use and returned by reference to the pointer, so that a reset can put a new
// state in its place. A reference to the old state must not be kept across a reset.
std::unique_ptr<TradeDownloadState>& StatePointer() {
  static auto state = std::make_unique<TradeDownloadState>();
  return state;
}

// The header is a list box of its own that cannot be selected, above the list of dates. Both are
// owner-drawn, and they line up because they share the left edge and the width.
std::vector<DialogItem> Items() {
  return {
      dlg::Control("", kDownloadHeaderList, WC_LISTBOX, LBS_OWNERDRAWFIXED | LBS_NOSEL | WS_BORDER, {6, 6, 180, 12}),
      dlg::ListBox(kDownloadDateList, {6, 18, 180, 110}, kOwnerDrawnList),
      dlg::GroupBox("File", -1, {192, 4, 86, 56}),
      dlg::RadioButton("&Broker Query", kDownloadBrokerQueryRadio, {198, 14, 76, 10}, WS_GROUP),
      dlg::RadioButton("&Trades", kDownloadTradesRadio, {198, 28, 76, 10}),
      dlg::RadioButton("&Order Log", kDownloadOrderLogRadio, {198, 42, 76, 10}),
      dlg::PushButton("&Download", kDownloadButton, {206, 70, 60, 14}),
      dlg::LText("Records", -1, {192, 94, 40, 8}),
      dlg::EditText(kDownloadCountField, {232, 92, 46, 12}, kReadOnly),
      dlg::LText("Reply :", -1, {6, 134, 26, 8}),
      dlg::EditText(kDownloadReplyField, {34, 132, 244, 12}, kReadOnly),
  };
}

TradeDownloadContext& Ctx() { return TradeDownload().context; }
int Box(Hwnd w, std::string_view text, std::string_view caption, uint32_t type) {
  return Ctx().showBox(w, text, caption, type);
}
void Reply(Hwnd w, std::string_view text) { SetDlgItemText(w, kDownloadReplyField, text); }
void Count(Hwnd w, std::string_view text) { SetDlgItemText(w, kDownloadCountField, text); }

// The format must use exactly two ints. Text beyond 159 characters is cut off.
std::string Printf(const char* format, int a, int b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Broker query is the answer when neither of the other two buttons is checked, so there is always
// a kind.
char CheckedKind(Hwnd w) {
  if (IsDlgButtonChecked(w, kDownloadTradesRadio) == BST_CHECKED) return 'T';
  if (IsDlgButtonChecked(w, kDownloadOrderLogRadio) == BST_CHECKED) return 'O';
  return 'B';
}

// Returns the flag itself, not a copy, so the same function serves to read it for the question and
// to set it at the end.
char& FlagOf(DownloadDateRow& row, char kind) {
  return kind == 'T' ? row.trades : kind == 'O' ? row.orderLog : row.brokerQuery;
}

const char* KindName(char kind) { return kind == 'T' ? "Trades" : kind == 'O' ? "Order Log" : "Broker Query"; }

// Closes the download's files, each once; `remove` deletes them too.
void CloseDownloadFiles(bool remove) {
  TradeDownloadState& s = TradeDownload();
  // Taken by reference, so that the null below lands in the state and a second call finds nothing
  // to close.
  for (std::FILE*& f : s.files) {
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (f && std::fclose(f) != 0) s.writeFailed = true;
    f = nullptr;
  }
  if (remove) {
    std::error_code ignored;
    // The names stay in the state, so files closed by an earlier call can still be deleted by a
    // later one. A file that does not exist is no error.
    for (const auto& name : s.fileNames) std::filesystem::remove(name, ignored);
  }
}

// Leaves the files alone: a caller that has opened some must close them first.
void EndDownload() {
  TradeDownload().inProgress = false;
  EnableDownloadControls(true);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code e1, e2;
  // When both exist the file system decides, so two spellings or a link to one file count as the
  // same. Otherwise the names are compared without regard to case.
  if (std::filesystem::exists(a, e1) && std::filesystem::exists(b, e2))
    return std::filesystem::equivalent(a, b, e1);
  return EqualsIgnoringCase(a.string(), b.string());
}

// Uses the export folder and the trader id as they are at the call. The order of the names is
// kept: for trades the normal file is 0 and the odd-lot file 1, which the page saver relies on.
std::vector<std::filesystem::path> ResolvedNames(char kind, const DownloadDateRow& row) {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path folder = Ctx().exportFolder();
  for (const std::string& name : BuildDownloadFileNames(kind, row, Ctx().session().traderId))
    out.push_back(ResolveInstallPath((folder / name).string()).path);
  return out;
}

// A trades download of today's date would name the trade files the session holds open.
bool NamesOpenTradeFiles(const std::vector<std::filesystem::path>& names) {
  // One match is enough to refuse, be it the normal or the odd-lot file.
  for (const auto& open : Ctx().openTradeFiles())
    for (const auto& name : names)
      if (!name.empty() && SameFile(open, name)) return true;
  return false;
}

// ---- Dates --------------------------------------------------------------------------------

void HideAndRelease(Hwnd w) {
  Ctx().pressToolbarButton(false);
  ShowWindow(w, SW_HIDE);
}

void DatesReply(Hwnd w, WParam wParam, LParam lParam) {
  TradeDownloadState& s = TradeDownload();
  // A request can fail in two ways: the special wParam or no data at all. With datesReceived false
  // the next show asks the host again.
  if (wParam == ipc::AM_REQUEST_FAILED || lParam == 0) {
    Ctx().beep();
    s.datesReceived = false;
    HideAndRelease(w);
    return;
  }
  protocol::TradeFileReply reply;
  // Works on a copy, so the message's buffer is not needed after this line and its alignment does
  // not matter.
  std::memcpy(&reply, reinterpret_cast<const void*>(lParam), sizeof reply);
  Ctx().forward(kDownloadDatesReply, &reply, int(sizeof reply));
  if (reply.status != 0) {
    Box(w, protocol::FixedText(reply.errorText), "Error!", MB_OK | MB_ICONERROR);
    s.datesReceived = false;
    HideAndRelease(w);
    return;
  }
  // Set before the count is looked at, so an empty list also counts as an answer and showing the
  // window again sends no new request.
  s.datesReceived = true;
  ResetDownloadFlags();
  // The count comes from the host and is used as an array bound: a negative one becomes 0, and one
  // above kMaxDownloadRows is cut to it.
  const int count = reply.dateCount < 0 ? 0 : reply.dateCount > kMaxDownloadRows ? kMaxDownloadRows : reply.dateCount;
  if (count == 0) {
    Box(w, "No dates available for backdated trades/broker query file download", "Message!", MB_OK | MB_ICONERROR);
    HideAndRelease(w);
    Reply(w, "No dates available for backdated Tr/Br file download");
    return;
  }
  EnableDownloadControls(true);
  ListBox list(GetDlgItem(w, kDownloadDateList));
  list.Reset();
  s.rowCount = count;
  for (int i = 0; i < count; ++i) {
    const protocol::DownloadDate& d = reply.dates[i];
    s.rows[size_t(i)] = DownloadDateRow{d.day, d.month, d.year, d.century, 'N', 'N', 'N'};
    // Each item carries its index into the rows; asking and drawing both find the row through it.
    list.AddData(uintptr_t(i));
  }
  Reply(w, " ");
}

void DropEarlyMessages();

// ---- Asking for a file ----------------------------------------------------------------------

void AskForFile(Hwnd w) {
  TradeDownloadState& s = TradeDownload();
  ListBox list(GetDlgItem(w, kDownloadDateList));
  const int sel = list.CurSel();
  if (sel < 0) {
    Reply(w, "No date has been selected");
    Count(w, "");
    return;
  }
  // The row comes from the item's data, not from its position in the list, and is checked against
  // the rows filled by the last reply.
  const int32_t row = int32_t(list.ItemData(sel));
  if (row < 0 || row >= s.rowCount) return;
  const char kind = CheckedKind(w);
  DownloadDateRow& r = s.rows[size_t(row)];
  // Only trades are checked against the session's open files. This comes before the question,
  // since opening for "wb" would empty a file that is in use.
  if (kind == 'T' && NamesOpenTradeFiles(ResolvedNames('T', r))) {
    const std::string text = Printf("Trades of %02d/%02d are in today's open trade files: download refused", r.day,
                                    r.month);
    Box(w, text, "Message", MB_OK | MB_ICONINFORMATION);
    Reply(w, text);
    return;
  }
  // The kind's name becomes part of the format, so it must not contain a percent sign. Day 12 and
  // month 12 give "Trades file of 12/12".
  const std::string question =
      FlagOf(r, kind) == 'Y'
          ? Printf((std::string(KindName(kind)) + " file of %02d/%02d has already been downloaded.\n Do you wish to "
                                                  "download it again?")
                       .c_str(),
                   r.day, r.month)
          : Printf((std::string(" Do you wish to download ") + KindName(kind) + " file of %02d/%02d").c_str(), r.day,
                   r.month);
  if (Box(w, question, "Message", MB_YESNO) != IDYES) {
    Reply(w, "");
    Count(w, "");
    return;
  }
  // The kind has to be stored before the request is sent, because SendDownloadFileRequest reads it
  // from the state. From here on the stored kind counts, so changing the radio buttons during a
  // download has no effect on it.
  s.kind = kind;
  s.chosenRow = row;
  s.writeFailed = false;
  // Pages kept from an earlier download would otherwise be written into this one's files.
  DropEarlyMessages();
  // When the send fails it has already shown its box; inProgress stays false and the controls stay
  // enabled.
  if (SendDownloadFileRequest(row)) {
    Reply(w, "Please wait...");
    Count(w, "");
    EnableDownloadControls(false);
    s.inProgress = true;
  }
}

// ---- The file reply -------------------------------------------------------------------------

bool CreateFiles(Hwnd w) {
  TradeDownloadState& s = TradeDownload();
  const DownloadDateRow& row = s.rows[size_t(s.chosenRow)];
  const TradeFileSession now = Ctx().session();
  const char* openError = s.kind == 'T' ? "Error opening trades file"
                          : s.kind == 'B' ? "Error opening broker query file"
                                          : "Error opening order log file";
  // May return with some files open and some not; the caller closes and deletes them. Opening
  // files[0] is also the sign for Page and End that they need not keep messages any longer.
  for (size_t i = 0; i < s.fileNames.size() && i < s.files.size(); ++i) {
    // A folder that cannot be made is not reported here, as the fopen below then fails and shows
    // the box.
    std::error_code ignored;
    std::filesystem::create_directories(s.fileNames[i].parent_path(), ignored);
    s.files[i] = std::fopen(s.fileNames[i].c_str(), "wb");
    if (!s.files[i]) {
      Box(w, openError, "ERROR!", MB_OK | MB_ICONERROR);
      return false;
    }
  }
  const uint8_t type = s.kind == 'O' ? 'N' : 'V';
  const uint8_t kind = s.kind == 'T' ? 'T' : s.kind == 'B' ? 'B' : 'L';
  // Both trades files get this same header, with the chosen row's date and not today's.
  const protocol::ExportFileHeader header = DownloadFileHeader(row, type, kind, now);
  // The odd-lot file's header goes first, then the normal file's.
  for (size_t i = s.fileNames.size(); i-- > 0;) {
    // With two names i is 1 and then 0. The loop compares before it decrements, so the unsigned
    // index cannot wrap inside the body.
    if (std::fwrite(&header, sizeof header, 1, s.files[i]) != 1) {
      Box(w, "Error writing to file", "ERROR!", MB_OK | MB_ICONERROR);
      return false;
    }
  }
  return true;
}

// Limits the memory held while the reply is awaited: at 968 bytes, the longest page, 10000 pages
// are about 9.7 MB.
constexpr size_t kMaxEarlyPages = 10000;

// The fixed size of a page by kind, whatever its entry count; for trades 8 + 10 * 88 = 888. The
// message carries no length, so the sender's buffer must hold at least this much.
size_t PageLength(char kind) { return kind == 'T' ? 888 : kind == 'B' ? 968 : 872; }

void Page(Hwnd w, LParam lParam);
void End(Hwnd w, LParam lParam);

void DropEarlyMessages() {
  TradeDownload().earlyPages.clear();
  TradeDownload().earlyEnd.clear();
}

// The pages and the end that came before the reply, written now.
void ReplayEarlyMessages(Hwnd w) {
  TradeDownloadState& s = TradeDownload();
  // Moves the messages out first, so the loop runs over locals and not over a container that the
  // handlers could change.
  std::vector<std::vector<uint8_t>> pages = std::move(s.earlyPages);
  std::vector<uint8_t> end = std::move(s.earlyEnd);
  DropEarlyMessages();
  // All pages go before the end, because End closes the files and compares the count.
  for (const auto& page : pages) Page(w, reinterpret_cast<LParam>(page.data()));
  if (!end.empty()) End(w, reinterpret_cast<LParam>(end.data()));
}

// Each way out other than success drops the kept messages and enables the controls again, so the
// user can ask anew. The exception is a reply that no download is waiting for, which is passed on
// and otherwise ignored.
void FileReply(Hwnd w, WParam wParam, LParam lParam) {
  TradeDownloadState& s = TradeDownload();
  if (wParam == ipc::AM_REQUEST_FAILED || lParam == 0) {
    Ctx().beep();
    Box(w, "Query for download of Tr/Br failed", "ERR!", MB_OK);
    Reply(w, " ");
    DropEarlyMessages();
    EndDownload();
    return;
  }
  protocol::BrokerQueryFileReply reply;
  std::memcpy(&reply, reinterpret_cast<const void*>(lParam), sizeof reply);
  Ctx().forward(kDownloadFileReply, &reply, int(sizeof reply));
  if (!s.inProgress || s.chosenRow < 0) return;  // no download asked for this answer
  if (reply.status != 0) {
    Box(w, protocol::FixedText(reply.errorText), "ERROR!", MB_OK | MB_ICONERROR);
    Reply(w, " ");
    DropEarlyMessages();
    EndDownload();
    return;
  }
  // Kept for the pages, which do not bring them: each record takes its settlement from here.
  s.settlementNumber = reply.settlementNumber;
  s.financialYear = reply.financialYear;
  // Stored, not just used, because deleting the files later needs the same names even if the
  // export folder has changed by then.
  s.fileNames = ResolvedNames(s.kind, s.rows[size_t(s.chosenRow)]);
  if (s.fileNames.empty()) {
    Reply(w, "Invalid File Name");
    DropEarlyMessages();
    EndDownload();
    return;
  }
  // Must be 0 before the kept pages are replayed below, since they add to it.
  s.runningCount = 0;
  if (!CreateFiles(w)) {
    // Nothing can be written: the download ends here and leaves no file.
    CloseDownloadFiles(true);
    Reply(w, " ");
    DropEarlyMessages();
    EndDownload();
    return;
  }
  // Comes last, as the files must be open with their headers written. If the end was among the
  // kept messages, the download is finished when this returns.
  ReplayEarlyMessages(w);
}

// ---- Pages and the end ----------------------------------------------------------------------

void Page(Hwnd w, LParam lParam) {
  TradeDownloadState& s = TradeDownload();
  if (lParam == 0 || !s.inProgress) return;
  const auto* page = reinterpret_cast<const uint8_t*>(lParam);
  const size_t length = PageLength(s.kind);
  // The reply has not been handled yet, so there is no file to write to. The page is copied
  // because its buffer belongs to the sender.
  if (!s.files[0]) {
    if (s.earlyPages.size() < kMaxEarlyPages) s.earlyPages.emplace_back(page, page + length);
    else s.writeFailed = true;  // beyond what is kept: the end will not match
    return;
  }
  // Reached only when the page is about to be written, so a kept page is passed on once, at its
  // replay.
  Ctx().forward(s.kind == 'T' ? 2086 : s.kind == 'B' ? 1180 : 1226, page, int(length));
  DownloadRecordContext c;
  c.settlementNumber = s.settlementNumber;
  c.financialYear = s.financialYear;
  c.scrip = [](int32_t code) { return Ctx().scrip(code); };
  c.missingScrip = [w](int32_t code) {
    char text[80];
    std::snprintf(text, sizeof text, "Scrip : %ld not available in scripmaster", long(code));
    Box(w, text, "Error!", MB_OK | MB_ICONERROR);
  };
  // Only trades use the second file: the saver sends odd-lot kinds there and the others to
  // files[0].
  const int32_t saved = s.kind == 'T'   ? SaveTradeDownloadPage(page, length, s.files[0], s.files[1], c)
                        : s.kind == 'B' ? SaveBrokerQueryDownloadPage(page, length, s.files[0], c)
                                        : SaveOrderLogDownloadPage(page, length, s.files[0], c);
  // A failed page does not stop the download. Later pages are still written, and writeFailed makes
  // the end discard the files even if the counts agree.
  if (saved < 0) {
    s.writeFailed = true;
    Box(w,
        s.kind == 'T'   ? "Error saving trades file!"
        : s.kind == 'B' ? "Error saving broker query file!"
                        : "Error saving order log file!",
        "ERROR!", MB_OK | MB_ICONERROR);
  } else {
    // Pages of 2 and 1 entries give 3, which must equal the host's total at the end.
    s.runningCount += saved;
  }
  Count(w, std::to_string(s.runningCount));
  Reply(w, "Downloading Data.Please wait...");
}

void End(Hwnd w, LParam lParam) {
  TradeDownloadState& s = TradeDownload();
  if (lParam == 0) return;
  protocol::BrokerQueryFileEnd end;
  std::memcpy(&end, reinterpret_cast<const void*>(lParam), sizeof end);
  // The end came before the reply: it is kept whole and takes effect after the kept pages.
  if (s.inProgress && !s.files[0]) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
    s.earlyEnd.assign(bytes, bytes + sizeof end);
    return;
  }
  Ctx().forward(1151, &end, int(sizeof end));
  if (!s.inProgress) return;
  // Closing comes before the comparison because it may still set writeFailed, when the last bytes
  // cannot be written.
  CloseDownloadFiles(false);
  s.inProgress = false;
  Count(w, std::to_string(s.runningCount));
  // Both conditions count: equal numbers alone do not show that the bytes reached the disk.
  if (s.runningCount == end.totalRecords && !s.writeFailed) {
    const std::string folder = Ctx().exportFolder().string();
    const std::string text = std::string(KindName(s.kind)) + " file saved in " + folder;
    Reply(w, text);
    Box(w, text, std::string(KindName(s.kind)) + " file download", MB_OK | MB_ICONINFORMATION);
    FlagOf(s.rows[size_t(s.chosenRow)], s.kind) = 'Y';
    // The list draws the flags itself, so it has to be repainted to show the new 'Y'.
    InvalidateRect(GetDlgItem(w, kDownloadDateList), nullptr, true);
    EnableDownloadControls(true);
    SetFocus(GetDlgItem(w, kDownloadDateList));
    return;
  }
  for (int i = 0; i < 3; ++i) Ctx().beep();
  Reply(w, "Mismatch in number of downloaded records");
  // The files are closed already, so this call only deletes them.
  CloseDownloadFiles(true);
  EnableDownloadControls(true);
}

// ---- Show, hide, drawing --------------------------------------------------------------------

void ShowOrHide(Hwnd w) {
  TradeDownloadState& s = TradeDownload();
  // One message serves both ways, and what is visible decides. Hiding does not stop a download,
  // whose messages are still handled.
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    Ctx().pressToolbarButton(false);
    return;
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  Ctx().pressToolbarButton(true);
  // Asks only while no dates have come and no download is running. If the send fails, the controls
  // are left as they are and the next show tries again.
  if (!s.datesReceived && !s.inProgress && SendDownloadDatesRequest()) {
    Reply(w, "Please wait...");
    EnableDownloadControls(false);
  }
}

// Takes the height from the item and the width from the caller. DT_NOPREFIX keeps an ampersand in
// the text from being read as a shortcut mark.
void DrawCell(Hdc dc, const Rect& item, int left, int right, std::string_view text, uint32_t align) {
  Rect cell{left, item.top, right, item.bottom};
  DrawText(dc, text, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The columns end at 20, 30, 40 and 52 average character widths, the same edges DrawDateRow uses,
// so a change here needs the same change there. At a width of 8 they are 160, 240, 320 and 416
// pixels.
void DrawHeader(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const int cw = TradeDownload().averageCharWidth;
  const int x = item.rcItem.left;
  FillRect(item.hDC, &item.rcItem, GetStockObject(WHITE_BRUSH));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, kDarkBlue);
  DrawCell(item.hDC, item.rcItem, x + 1, x + 20 * cw, "Date", DT_LEFT);
  DrawCell(item.hDC, item.rcItem, x + 20 * cw, x + 30 * cw, "Trades", DT_RIGHT);
  DrawCell(item.hDC, item.rcItem, x + 30 * cw, x + 40 * cw, "BrkQry", DT_RIGHT);
  DrawCell(item.hDC, item.rcItem, x + 40 * cw, x + 52 * cw, "OrderLog", DT_CENTER);
}

void DrawDateRow(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const TradeDownloadState& s = TradeDownload();
  // The item number is all ones when the list is empty; then there is no row to read, only a focus
  // frame to draw.
  if (item.itemID == 0xFFFFFFFFu) {
    DrawFocusOnBackground(item, 0, kWhite);
    return;
  }
  const bool framesOnly = item.itemAction == ODA_SELECT || item.itemAction == ODA_FOCUS;
  // A change of selection or focus alone skips the text. The bound keeps an item's index from
  // reaching past the filled rows.
  if (!framesOnly && item.itemData < uintptr_t(s.rowCount)) {
    const DownloadDateRow& r = s.rows[item.itemData];
    const int cw = s.averageCharWidth;
    Rect at = item.rcItem;
    at.top += 1;
    at.bottom += 1;
    const int x = at.left;
    FillRect(item.hDC, &item.rcItem, GetStockObject(WHITE_BRUSH));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, kBlack);
    char date[24];
    // Day 12, month 12, century 20 and year 126 give "12-12-2026": the year since 1900 is cut to
    // its last two digits and follows the century.
    std::snprintf(date, sizeof date, "%02d-%02d-%02d%02d", r.day, r.month, r.century, TwoDigitYear(r.year));
    DrawCell(item.hDC, at, x + 1, x + 1 + 20 * cw, date, DT_LEFT);
    // Each flag comes with the right edge of its column in characters; its left edge is the one
    // before it, carried in left.
    const std::pair<char, int> flags[] = {{r.trades, 30}, {r.brokerQuery, 40}, {r.orderLog, 52}};
    int left = 1 + 20 * cw;
    for (const auto& [flag, end] : flags) {
      SetTextColor(item.hDC, flag == 'Y' ? kBlue : kBlack);
      DrawCell(item.hDC, at, x + left, x + 1 + end * cw, std::string(1, flag), end == 52 ? DT_CENTER : DT_RIGHT);
      left = 1 + end * cw;
    }
  }
  const ColorRef background = framesOnly ? kWhite : GetSysColor(COLOR_WINDOW);
  if (item.itemState & ODS_SELECTED) DrawSelectionOnBackground(item, 0, background);
  if (item.itemState & ODS_FOCUS) DrawFocusOnBackground(item, 0, background);
}

void InitDialog(Hwnd w) {
  TradeDownloadState& s = TradeDownload();
  s.window = w;
  // An owner-drawn list is asked to draw only for its items, so the header needs one, whose value
  // is not used.
  ListBox(GetDlgItem(w, kDownloadHeaderList)).AddData(0);
  TrimSystemMenu(w);
  CheckRadioButton(w, kDownloadBrokerQueryRadio, kDownloadOrderLogRadio, kDownloadBrokerQueryRadio);
  CheckDlgButton(w, kDownloadBrokerQueryRadio, BST_CHECKED);
  if (const Hdc dc = GetDC(w)) {
    TextMetric metrics;
    // If the metrics cannot be read or the width is 0, the state's default width stays, so the
    // columns do not collapse.
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) s.averageCharWidth = metrics.tmAveCharWidth;
    ReleaseDC(w, dc);
  }
  RestoreWindowPosition(kTradeDownloadPosition, w);
}

void Destroy(Hwnd w) {
  TradeDownloadState& s = TradeDownload();
  // Reads inProgress before the next line clears it: files of an unfinished download are deleted,
  // finished ones stay.
  CloseDownloadFiles(s.inProgress);
  s.inProgress = false;
  SaveWindowPosition(kTradeDownloadPosition, w);
  // Clears the handle only if it is this window's, so that a newer window keeps its own.
  if (s.window == w) s.window = 0;
}

}  // namespace

// Items() runs while globals are being initialised, so it must not depend on anything set up
// later.
const DialogTemplate TRBRDNLD{"TRBRDNLD",
                              "Broker Query/Trades/Order Log file Download",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                              DlgRect{0, 0, 284, 156},
                              DialogFont{"System", 10},
                              Items()};

TradeDownloadState& TradeDownload() { return *StatePointer(); }
void ResetTradeDownload() {
  // The state holds bare FILE pointers, so they have to be closed before it is replaced. An
  // unfinished download loses its files, and the hooks in the context have to be set again
  // afterwards.
  CloseDownloadFiles(TradeDownload().inProgress);
  StatePointer() = std::make_unique<TradeDownloadState>();
}

void ResetDownloadFlags() {
  for (DownloadDateRow& r : TradeDownload().rows) r.brokerQuery = r.trades = r.orderLog = 'N';
}

// Covers both ways of asking for a file, the button and the double click in the list, so that no
// second request starts while one is pending. The radio buttons stay enabled.
void EnableDownloadControls(bool enable) {
  const Hwnd w = TradeDownload().window;
  EnableWindow(GetDlgItem(w, kDownloadButton), enable);
  EnableWindow(GetDlgItem(w, kDownloadDateList), enable);
}

int SendDownloadDatesRequest() {
  protocol::TradeFileRequest request{};
  request.code = 1181;
  // The id goes into the upper 16 bits: 3 becomes 0x00030000.
  request.subTraderWord = uint32_t(Ctx().subTraderId()) << 16;
  if (Ctx().sendRequest(&request, int(sizeof request))) return 1;
  Box(TradeDownload().window, "Cannot send Query. All Slots Full!!", "ERROR", MB_OK | MB_ICONERROR);
  return 0;
}

// Needs the state's kind to be set already. Returns 1 when the request was sent and 0 otherwise; a
// row out of range is refused without a box, full slots with one.
int SendDownloadFileRequest(int32_t row) {
  TradeDownloadState& s = TradeDownload();
  if (row < 0 || row >= s.rowCount) return 0;
  const DownloadDateRow& r = s.rows[size_t(row)];
  protocol::BrokerQueryFileRequest request{};
  request.code = 1182;
  request.subTraderWord = uint32_t(Ctx().subTraderId()) << 16;
  request.date = protocol::DownloadDate{r.day, r.month, r.year, r.century};
  request.fileKind = s.kind;
  if (Ctx().sendRequest(&request, int(sizeof request))) return 1;
  Box(s.window, "Cannot send Query. All Slots Full!!", "ERROR", MB_OK | MB_ICONERROR);
  return 0;
}

intptr_t TradeDownloadDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case ipc::AM_SHOW_HIDE:
    // Closing only hides the visible window, so the state, the list and a running download survive
    // it.
    case WM_CLOSE: ShowOrHide(w); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDCANCEL:
          // ShowOrHide toggles, so without this test a cancel sent to the hidden window would show
          // it.
          if (IsWindowVisible(w)) {
            FocusVisibleWindowBelow(w);
            ShowOrHide(w);
          }
          return 1;
        case kDownloadDateList:
          if (HIWORD(wParam) == LBN_DBLCLK) AskForFile(w);
          return 1;
        case kDownloadButton: AskForFile(w); return 1;
        default: return 0;
      }
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        if (item->CtlID == kDownloadHeaderList) DrawHeader(*item);
        else if (item->CtlID == kDownloadDateList) DrawDateRow(*item);
      }
      return 1;
    case kDownloadDatesReply: DatesReply(w, wParam, lParam); return 1;
    case kDownloadFileReply: FileReply(w, wParam, lParam); return 1;
    case kDownloadPage: Page(w, lParam); return 1;
    case kDownloadEnd: End(w, lParam); return 1;
    case WM_DESTROY: Destroy(w); return 0;
    default: return 0;
  }
}

// The template has no visible style, so the window starts hidden and appears with the first
// AM_SHOW_HIDE.
Hwnd CreateTradeDownloadWindow(Hwnd mainWindow) { return CreateDialog(TRBRDNLD, mainWindow, TradeDownloadDlgProc); }

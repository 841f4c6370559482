/*
 * Keeps downloaded 6A7A records in a store and shows them in a sorted, owner-drawn list whose rows
 * carry store indices. OpenAdmin empties the store and sends the request, TakeAdminPage appends
 * the pages, and TakeAdminEnd compares the count with the announced total before it fills the
 * list. Custodian pages that arrive during the download wait in a held list and are merged at its
 * end; later ones change the store and the rows directly. The download state decides between these
 * two paths, so whatever ends a download has to set it back to idle.
 */
#include "workstation/dormant/custodial6a7a/admin_6a7a_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/dormant/custodial6a7a/entry_6a7a_window.h"
#include "workstation/dormant/custodial6a7a/sixaseven_drawing.h"
#include "workstation/dormant/custodial6a7a/sixaseven_requests.h"
#include "workstation/dormant/custodial6a7a/sorted_list_row.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kAdminPositionName = "6A7AADMIN";
constexpr int kAdminRowHeight = 20;
constexpr size_t kHeldSlots = 100;

// ResetAdmin6A7A replaces the object behind this pointer, so a reference taken from AdminView
// before a reset must not be used after it.
std::unique_ptr<Admin6A7AState>& AdminPointer() {
  static auto state = std::make_unique<Admin6A7AState>();
  return state;
}
Admin6A7AState& AdminView() { return *AdminPointer(); }
// Gives 0 for a window that was never made or is already destroyed, so callers can test the handle
// before they use it.
Hwnd AdminWindow() { return AdminView().window && IsWindow(AdminView().window) ? AdminView().window : Hwnd{0}; }
Hwnd AdminItem(int id) { return GetDlgItem(AdminWindow(), id); }
Hwnd AdminList() { return AdminItem(kAdminList); }
void Status(std::string_view text) {
  if (AdminWindow()) SetDlgItemText(AdminWindow(), kAdminReply, text);
}

// Turns a row's item data back into a record. The result is null once the store is freed or when
// the index is past its end, and the drawing and comparing code relies on that.
const SixASevenAAdminRecord* Record(uintptr_t index) {
  const SixASevenAAdminData& store = AdminView().store;
  return store.Allocated() && index < store.Count() ? &store.At(index) : nullptr;
}

// A record whose flag is neither 'N' nor 'Y' appears in the view of all records alone.
bool InView(const SixASevenAAdminRecord& r) {
  switch (Admin6A7AViewMode()) {
    case SixASevenAdminViewKind::kUnconfirmed: return r.confirmFlag == 'N';
    case SixASevenAdminViewKind::kConfirmed: return r.confirmFlag == 'Y';
    default: return true;
  }
}

// The list's row of store record `index`, -1 when it has none, found in the list's own order.
int ItemOf(size_t index) {
  const SixASevenAAdminRecord* wanted = Record(index);
  if (!wanted) return -1;
  const Scrip6A7ALookup scrip = SixASevenScripLookup();
  const SixASevenAdminSort mode = Admin6A7ASortMode();
  // The search compares in the current sort mode, so it fits a list that was filled under that
  // same mode. A row without a record counts as lying after the wanted one.
  return SortedListRowOf(AdminList(), index, [&](uintptr_t data) {
    const SixASevenAAdminRecord* r = Record(data);
    return r ? Compare6A7AAdminRecords(mode, *r, *wanted, scrip) : 1;
  });
}

// Counts the rows of the list, not the records of the store, so the number follows the chosen
// view.
void ShowCount() {
  if (AdminWindow()) SetDlgItemText(AdminWindow(), kAdminCount, std::to_string(SendMessage(AdminList(), LB_GETCOUNT, 0, 0)));
}

// The two rows carry 0 and 1 as item data, by which DrawRow tells the column titles from the
// second header line.
void ResetAdminHeader() {
  SendMessage(AdminItem(kAdminHeader), LB_RESETCONTENT, 0, 0);
  SendMessage(AdminItem(kAdminHeader), LB_ADDSTRING, 0, 0);
  SendMessage(AdminItem(kAdminHeader), LB_ADDSTRING, 0, 1);
}

// Rebuilds the list from the store for the current view and sort mode; both must be set before the
// call. With `numbered`, records whose confirmationId is 0 are left out.
void Refill(bool numbered) {
  const SixASevenAAdminData& store = AdminView().store;
  std::vector<size_t> indices;
  for (size_t i = 0; i < store.Count(); ++i) {
    const SixASevenAAdminRecord& r = store.At(i);
    if ((!numbered || r.confirmationId != 0) && InView(r)) indices.push_back(i);
  }
  const Scrip6A7ALookup scrip = SixASevenScripLookup();
  // The sort works on indices, so records do not move in the store and the item data of rows stays
  // valid. Equal records keep their store order here.
  std::stable_sort(indices.begin(), indices.end(), [&](size_t a, size_t b) {
    return Compare6A7AAdminRecords(Admin6A7ASortMode(), store.At(a), store.At(b), scrip) < 0;
  });
  SendMessage(AdminList(), LB_RESETCONTENT, 0, 0);
  // The list box has LBS_SORT and places rows through WM_COMPAREITEM, which uses the same
  // comparison and mode as the sort above.
  for (size_t i : indices) SendMessage(AdminList(), LB_ADDSTRING, 0, LParam(i));
  ShowCount();
}

// Redraws a single row after its record changed in place. A record that has no row in the current
// view is passed over.
void Repaint(size_t index) {
  const int item = ItemOf(index);
  if (item < 0) return;
  Rect r{};
  SendMessage(AdminList(), LB_GETITEMRECT, WParam(item), LParam(&r));
  InvalidateRect(AdminList(), &r, true);
  UpdateWindow(AdminWindow());
}

// The view and sort buttons are off while a download runs, because they would fill the list from a
// partly received store.
void EnableButtons(bool enable) {
  for (int id : {kAdminUnconf, kAdminConf, kAdminAll, kAdminSortTrader, kAdminSortCustodian, kAdminSortScrip,
                 kAdminSortSettDate})
    EnableWindow(AdminItem(id), enable);
}

// Going back to idle makes TakeCustodianPage apply its pages at once instead of holding them. The
// workspace is then told that this step is over.
void Finish() {
  CustodialDownloadState() = kCustodialDownloadIdle;
  SixASevenWindowServices().workspaceStepDone();
}

// DestroyWindow runs the WM_DESTROY branch before it returns: the position is saved, the store
// freed and the window handle cleared. After this call AdminWindow() gives 0.
void CloseAdmin(Hwnd window) {
  ShowWindow(window, SW_HIDE);
  SixASevenWindowServices().toolbarButton(false, true);
  DestroyWindow(window);
}

void OpenAdmin(Hwnd window) {
  Admin6A7AState& s = AdminView();
  ShowWindow(window, SW_SHOW);
  BringWindowToTop(window);
  SetFocus(window);
  SendMessage(AdminItem(kAdminHeader), LB_SETHORIZONTALEXTENT, WParam(316 * s.averageWidth), 0);
  SendMessage(AdminList(), LB_SETHORIZONTALEXTENT, WParam(314 * s.averageWidth), 0);
  SixASevenWindowServices().toolbarButton(true, true);
  EnableButtons(false);
  // The store must be ready before the request goes out, since the reply pages are appended to it
  // as they come.
  if (!s.store.Reset()) {
    MessageBox(0, "6A7A Admin Data : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    SixASevenWindowServices().workspaceStepDone();
    return;
  }
  s.held.clear();
  try {
    // Room for the first 100 held records is taken now, so that a lack of memory shows before the
    // download starts.
    s.held.reserve(kHeldSlots);
  } catch (const std::bad_alloc&) {
    MessageBox(0, "Tmp 6A7A Admin Data : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    SixASevenWindowServices().workspaceStepDone();
    return;
  }
  // A negative result means the request was not sent. The sending function has already set the
  // state to running, so this branch has to put it back to idle; otherwise later custodian pages
  // would be held for a download that never ends.
  if (Send6A7AAdminDownloadRequest() < 0) {
    MessageBox(window, "No free slot! Unable to send Download Query to backend !", "Error", MB_OK);
    SixASevenWindowServices().workspaceStepDone();
    ShowWindow(window, SW_HIDE);
    EnableButtons(true);
    SixASevenWindowServices().toolbarButton(false, true);
    CustodialDownloadState() = kCustodialDownloadIdle;
  }
  Status("Downloading data. Please Wait...");
}

// Copies the page's records into the base part of admin records; fields that belong to the admin
// type alone keep their initial values. A problem found while reading is logged, and the records
// read are still returned.
std::vector<SixASevenAAdminRecord> AdminPageRecords(const uint8_t* page) {
  std::string problem;
  std::vector<SixASevenAAdminRecord> out;
  for (const SixASevenARecord& r : ReadSixASevenPage(page, problem)) {
    SixASevenAAdminRecord admin;
    static_cast<SixASevenARecord&>(admin) = r;
    out.push_back(admin);
  }
  if (!problem.empty()) SixASevenWindowServices().log(problem);
  return out;
}

// Holds one record for each confirmationId. A later one overwrites the earlier in its place, so
// the merge sees the latest state.
void Hold(const SixASevenAAdminRecord& r) {
  for (SixASevenAAdminRecord& h : AdminView().held)
    if (h.confirmationId == r.confirmationId) {
      h = r;
      return;
    }
  AdminView().held.push_back(r);  // past 100 the held store grows
}

void TakeAdminDownloadReply(WParam wParam, const uint8_t* m) {
  using R = protocol::CustodialAdminDownloadReply;
  if (wParam == kSixASevenRequestFailed) {
    MessageBeep(0xFFFFFFFF);
    MessageBox(AdminWindow(), "Query For Download Failed", "6A7A Admin View: !Host Error!", MB_OK | MB_ICONSTOP);
    if (AdminWindow()) CloseAdmin(AdminWindow());
    return Finish();
  }
  SixASevenWindowServices().toMessageScreen(kSixASevenDownloadReply, m, sizeof(R));
  // Status 0 leaves the download running, and the pages are still to come. Any other status
  // carries an error text, which is shown before the window is closed.
  if (!m || int16_t(protocol::LoadLe16(m + offsetof(R, status))) == 0) return;
  R r{};
  // The bytes are copied into a proper structure first, so nothing is assumed about the alignment
  // of the message.
  std::memcpy(&r, m, sizeof r);
  MessageBox(AdminWindow(), FieldText(r.text), "ERROR : DOWNLOAD REPLY", MB_OK | MB_ICONSTOP);
  if (AdminWindow()) CloseAdmin(AdminWindow());
  Finish();
}

// Pages go into the store alone. The list stays as it is until TakeAdminEnd has compared the
// number of records.
void TakeAdminPage(const uint8_t* page) {
  SixASevenWindowServices().toMessageScreen(kSixASevenPage, page, sizeof(protocol::CustodialAdminDownloadRecord));
  for (const SixASevenAAdminRecord& r : AdminPageRecords(page)) {
    if (!AdminView().store.Append(r)) {
      MessageBox(0, "6A7A Admin Data : Memory Expansion Failure", "Error", MB_OK);
      MessageBox(AdminWindow(), "Failure in Memory expansion in Process UMS", "Error", MB_OK);
      return Finish();
    }
  }
}

// Brings the records held during the download into the store. A held record replaces the
// downloaded one with the same confirmationId, and an unknown one is appended.
void MergeHeld() {
  Admin6A7AState& s = AdminView();
  for (const SixASevenAAdminRecord& h : s.held) {
    if (const std::optional<size_t> found = s.store.Find(h.confirmationId)) {
      // The downloaded record's trader number is kept across the overwrite, as TakeCustodianPage
      // does for whole records.
      const int32_t trader = s.store.At(*found).traderNumber;
      s.store.At(*found) = h;
      s.store.At(*found).traderNumber = trader;
      if (Admin6A7AViewMode() != SixASevenAdminViewKind::kConfirmed) {
        ResetAdminHeader();
        // The replaced fields may change the record's place in the sort order, so the list is
        // filled again instead of redrawing one row.
        Refill(false);
      }
      continue;
    }
    const std::optional<size_t> index = s.store.Append(h);
    if (index && Admin6A7AViewMode() != SixASevenAdminViewKind::kConfirmed)
      SendMessage(AdminList(), LB_ADDSTRING, 0, LParam(*index));
  }
  // Emptied after the merge, so that these records are not merged into a later download again.
  s.held.clear();
}

void TakeAdminEnd(const uint8_t* end) {
  Admin6A7AState& s = AdminView();
  using E = protocol::CustodialAdminEnd;
  SixASevenWindowServices().toMessageScreen(kSixASevenEnd, end, sizeof(E));
  // A missing body gives -1, which the test below never accepts as a match.
  const int32_t total = end ? int32_t(protocol::LoadLe32(end + offsetof(E, total))) : -1;
  EnableButtons(true);
  Status("");
  if (s.store.Count() == 0) {
    MessageBox(AdminWindow(), "No  data downloaded !", "Message", MB_OK);
    SixASevenWindowServices().toolbarButton(true, true);
    s.held.clear();
    return Finish();
  }
  // With 120 records stored, a total of 120 fills the list, while 121 discards everything and
  // closes the window. The comparison has to come before MergeHeld, because merging can append
  // records that the total does not include.
  if (size_t(std::max(total, 0)) == s.store.Count() && total >= 0) {
    SendMessage(AdminList(), LB_RESETCONTENT, 0, 0);
    Admin6A7AViewMode() = Admin6A7AViewMode();
    Refill(true);
    CustodialDownloadState() = kCustodialDownloadIdle;
    if (!s.held.empty()) MergeHeld();
    ShowCount();
    SixASevenWindowServices().toolbarButton(true, true);
    Status("Download Successful !!");
    return Finish();
  }
  SixASevenWindowServices().log("6A7A admin download: " + std::to_string(s.store.Count()) + " received, " + std::to_string(total) +
          " announced");
  MessageBox(AdminWindow(), "Mismatch in downloaded and received No. of Records", "ERROR", MB_OK);
  s.store.Clear();
  s.held.clear();
  SixASevenWindowServices().toolbarButton(false, true);
  if (AdminWindow()) CloseAdmin(AdminWindow());
  Finish();
}

// 1666: the custodian's confirmation fields; 1941: the whole record.
void TakeCustodianPage(const uint8_t* page, bool wholeRecords) {
  Admin6A7AState& s = AdminView();
  SixASevenWindowServices().toMessageScreen(wholeRecords ? kSixASevenRecordPage : kSixASevenUpdate, page,
                      sizeof(protocol::CustodialAdminDownloadRecord));
  MessageBeep(0xFFFFFFFF);
  const std::vector<SixASevenAAdminRecord> records = AdminPageRecords(page);
  // While a download runs the store is incomplete, and an unknown confirmationId might still
  // arrive with a later page. The records are therefore held and merged at the end.
  if (CustodialDownloadState() == kCustodialDownloadRunning) {
    for (const SixASevenAAdminRecord& r : records) Hold(r);
    return;
  }
  const SixASevenAdminViewKind view = Admin6A7AViewMode();
  for (const SixASevenAAdminRecord& u : records) {
    if (const std::optional<size_t> found = s.store.Find(u.confirmationId)) {
      SixASevenAAdminRecord& r = s.store.At(*found);
      // Read before the record is overwritten; the change from 'N' to 'Y' could not be recognised
      // afterwards.
      const char wasConfirmed = r.confirmFlag;
      if (wholeRecords) {
        const int32_t trader = r.traderNumber;
        r = u;
        r.traderNumber = trader;
        if (view != SixASevenAdminViewKind::kConfirmed) Repaint(*found);
      } else {
        r.confirmFlag = u.confirmFlag;
        std::memcpy(r.comment, u.comment, sizeof r.comment);
        r.physicalQty = u.physicalQty;
        r.dematDepraQty = u.dematDepraQty;
        r.dematCdsQty = u.dematCdsQty;
        r.confirmState = u.confirmState;
        const bool nowConfirmed = wasConfirmed == 'N' && r.confirmFlag == 'Y';
        // In this view a record that has just been confirmed no longer belongs, so its row is
        // deleted. The record stays in the store, which keeps the indices in the other rows valid.
        if (view == SixASevenAdminViewKind::kUnconfirmed) {
          if (nowConfirmed) {
            const int item = ItemOf(*found);
            if (item < 0) break;
            SendMessage(AdminList(), LB_DELETESTRING, WParam(item), 0);
          } else {
            Repaint(*found);
          }
        } else if (view == SixASevenAdminViewKind::kConfirmed) {
          // Here the opposite holds: a record that has just been confirmed enters the list, and
          // the list box sorts it into place.
          if (nowConfirmed) SendMessage(AdminList(), LB_ADDSTRING, 0, LParam(*found));
        } else {
          Repaint(*found);
        }
      }
    } else {
      // An unknown confirmationId makes a new record at the end of the store, with 0 as its trader
      // number.
      SixASevenAAdminRecord fresh = u;
      fresh.traderNumber = 0;
      const std::optional<size_t> index = s.store.Append(fresh);
      if (!index) {
        MessageBox(0, "6A7A Admin Data : Memory Expansion Failure", "Error", MB_OK);
        break;
      }
      if (!wholeRecords || view != SixASevenAdminViewKind::kConfirmed)
        SendMessage(AdminList(), LB_ADDSTRING, 0, LParam(*index));
    }
    // Each record overwrites the text, so after a page with several records the status of the last
    // one remains.
    if (!wholeRecords) Status(u.confirmState == 2 ? "Confirmation From Custodian...." : "Updated By Custodian....");
  }
  ShowCount();
}

// Writes the records of the chosen kind from the store, whatever view the list shows. A flag of 0
// stands for all records.
void Save(uint32_t command) {
  const Admin6A7AState& s = AdminView();
  const char flag = command == kAdminSaveConfirmed ? 'Y' : command == kAdminSaveUnconfirmed ? 'N' : 0;
  size_t matching = 0;
  // Counted first, so that neither the file dialog nor an empty file comes up when nothing
  // matches.
  for (size_t i = 0; i < s.store.Count(); ++i)
    if (!flag || s.store.At(i).confirmFlag == flag) ++matching;
  if (matching == 0) {
    MessageBox(AdminWindow(), flag == 'Y'   ? "No Confirmed records present"
                         : flag == 'N' ? "No Unconfirmed records present"
                                       : "No records present",
               "", MB_OK);
    return;
  }
  const int kind = flag == 'Y' ? kConSaveKind : flag == 'N' ? kUncSaveKind : kAllSaveKind;
  const std::string name = SixASevenWindowServices().chooseSaveFile(AdminWindow(), kind);
  if (name.empty()) return;
  // Mode "w" empties a file that already exists under this name.
  std::FILE* file = std::fopen(name.c_str(), "w");
  const std::string what = flag == 'Y' ? "Confirmed Records" : flag == 'N' ? "Unconfirmed Records" : "Records";
  if (!file) {
    MessageBox(AdminWindow(), "Can't Open " + what + " Save-file :  " + name, "ERROR", MB_OK | MB_ICONSTOP);
    return;
  }
  const HCursor before = SetCursor(LoadCursor(0, IDC_WAIT));
  const int32_t member = SixASevenWindowServices().memberId();
  for (size_t i = 0; i < s.store.Count(); ++i) {
    if (flag && s.store.At(i).confirmFlag != flag) continue;
    std::string line = SixASevenAAdminFileLine(s.store.At(i), member);
    // The "\r" goes in front of the last character, the line's own "\n": "abc\n" becomes
    // "abc\r\n". The line must therefore not be empty.
    line.insert(line.size() - 1, "\r");  // the platform's text line end
    std::fwrite(line.data(), 1, line.size(), file);
  }
  std::fclose(file);
  MessageBox(AdminWindow(), (flag ? what : std::string("All Records")) + " saved in file : " + name, "MESSAGE", MB_OK);
  SetCursor(before);
}

// Draws a row of either list box, told apart by the control id. Header rows are drawn whole each
// time; in the record list, changes of selection or focus are handled before any cell text is
// built.
void DrawRow(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const int w = AdminView().averageWidth;
  if (item.CtlID == kAdminHeader) {
    std::vector<int> lefts, rights;
    SixASevenColumnEdges(kSixASevenAdminHeaderWidths.data(), kSixASevenAdminColumns, w, lefts, rights);
    std::vector<std::string> texts;
    if (item.itemData == 0) {
      for (int c = 0; c < kSixASevenAdminColumns; ++c) texts.push_back(SixASevenAdminHeaderText(c));
    } else {
      texts = {"  Id", "yyyy-mm-dd", "Code", "yyyy-mm-dd"};
      // The second header line has four wide cells of its own. With an average width of 8 they
      // start at 0, 992, 1540 and 1780 pixels; the second ends at 1456, which leaves a gap of 84
      // before the third.
      lefts = {0, 124 * w, 182 * w + 84, 212 * w + 84};
      rights = {124 * w, 182 * w, 212 * w + 84, 232 * w + 84};
    }
    DrawSixASevenCells(item.hDC, item.rcItem, texts, lefts, rights, RGB(128, 0, 0));
    return;
  }
  // This item number comes when the list is empty and has the focus, so there is no record to look
  // up.
  if (item.itemID == 0xFFFFFFFFu) return DrawFocusOnBackground(item, -1, RGB(0, 255, 0));
  if (item.itemAction == ODA_SELECT) return DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
  if (item.itemAction == ODA_FOCUS) return DrawFocusOnBackground(item, -1, RGB(0, 255, 0));
  if (const SixASevenAAdminRecord* r = Record(item.itemData)) {
    std::vector<int> lefts, rights;
    SixASevenColumnEdges(kSixASevenAdminCellWidths.data(), kSixASevenAdminColumns, w, lefts, rights);
    // "Fi Year" and "Phy Qty" begin two widths right of the cell before, "Demat-CDS Qty" ten pixels.
    int shift = 0;
    // The shifts add up from left to right. With a width of 8, columns 0 to 18 stay in place,
    // column 19 moves by 16, columns 20 and 21 by 32, and those from 22 on by 42.
    for (int c = 0; c < kSixASevenAdminColumns; ++c) {
      if (c == 19 || c == 20) shift += 2 * w;
      if (c == 22) shift += 10;
      lefts[size_t(c)] += shift;
      rights[size_t(c)] += shift;
    }
    const Scrip6A7ALookup scrip = SixASevenScripLookup();
    std::vector<std::string> texts;
    for (int c = 0; c < kSixASevenAdminColumns; ++c) texts.push_back(SixASevenAdminCellText(*r, c, scrip));
    // 'B' rows are drawn in red, 'S' rows in blue and others in dark blue.
    const ColorRef colour = r->buySell == 'B' ? RGB(255, 0, 0) : r->buySell == 'S' ? RGB(0, 0, 255) : RGB(0, 0, 128);
    DrawSixASevenCells(item.hDC, SixASevenCellArea(item.rcItem), texts, lefts, rights, colour);
  }
  // Selection and focus are drawn after the cells, so they lie on top of the text. A row without a
  // record gets just these two.
  DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
  DrawFocusOnBackground(item, -1, RGB(0, 255, 0));
}

// The list's former window procedure, stored when InitialiseAdmin subclasses it. AdminListProc
// passes its messages on to it.
WndProc g_adminListProc = nullptr;
LResult AdminListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_HSCROLL) {
    // The header gets the same scroll message first, so that its columns stay above the list's.
    // The whole list is then redrawn at the new position.
    SendMessage(AdminItem(kAdminHeader), WM_HSCROLL, wParam, lParam);
    const LResult result = CallWindowProc(g_adminListProc, list, message, wParam, lParam);
    InvalidateRect(list, nullptr, true);
    UpdateWindow(AdminWindow());
    return result;
  }
  return CallWindowProc(g_adminListProc, list, message, wParam, lParam);
}

void InitialiseAdmin(Hwnd dialog) {
  // Set here because this runs inside CreateDialog, before its result reaches the state.
  // ResetAdminHeader below already finds its control through this handle.
  AdminView().window = dialog;
  ResetAdminHeader();
  CheckRadioButton(dialog, kAdminUnconf, kAdminAll, kAdminAll);
  TrimSystemMenu(dialog);
  const HMenu system = GetSystemMenu(dialog, false);
  // The save commands hang in a submenu of the system menu, so they arrive as WM_SYSCOMMAND and
  // not as WM_COMMAND.
  const HMenu save = CreatePopupMenu();
  if (!system) MessageBox(dialog, "GetSysMenuFailed", "MES", MB_OK);
  else if (!save) MessageBox(dialog, "CreatePopupMenu", "MES", MB_OK);
  else {
    AppendMenu(save, MF_STRING, kAdminSaveConfirmed, "Con&firmed");
    AppendMenu(save, MF_SEPARATOR, 0, "");
    AppendMenu(save, MF_STRING, kAdminSaveUnconfirmed, "&Unconfirmed");
    AppendMenu(save, MF_SEPARATOR, 0, "");
    AppendMenu(save, MF_STRING, kAdminSaveAll, "&All");
    AppendMenu(system, MF_SEPARATOR, 0, "");
    AppendMenu(system, MF_POPUP, save, "S&ave");
  }
  g_adminListProc = SubclassWindow(GetDlgItem(dialog, kAdminList), AdminListProc);
  RestoreWindowPosition(kAdminPositionName, dialog);
}

// View and sort buttons first store their mode and then refill, because Refill and the list's
// comparison both read the stored mode. Selecting a row or entering a read-only field clears the
// status text.
void AdminCommand(Hwnd dialog, int id, int code) {
  const auto view = [&](SixASevenAdminViewKind kind) {
    Admin6A7AViewMode() = kind;
    Status("");
    Refill(false);
  };
  const auto sort = [&](SixASevenAdminSort mode) {
    Admin6A7ASortMode() = mode;
    Status("");
    Refill(true);
  };
  switch (id) {
    case kAdminUnconf: return view(SixASevenAdminViewKind::kUnconfirmed);
    case kAdminConf: return view(SixASevenAdminViewKind::kConfirmed);
    case kAdminAll: return view(SixASevenAdminViewKind::kAll);
    case kAdminSortTrader: return sort(SixASevenAdminSort::kTrader);
    case kAdminSortCustodian: return sort(SixASevenAdminSort::kCustodian);
    case kAdminSortScrip: return sort(SixASevenAdminSort::kScrip);
    case kAdminSortSettDate: return sort(SixASevenAdminSort::kSettlementDate);
    case kAdminList:
      if (code == LBN_SELCHANGE) Status("");
      return;
    case kAdminCount:
    case kAdminReply:
      if (code == EN_SETFOCUS) Status("");
      return;
    case IDCANCEL: CloseAdmin(dialog); return;
    default: return;
  }
}

}  // namespace

Admin6A7AState& Admin6A7A() { return AdminView(); }
void ResetAdmin6A7A() { AdminPointer() = std::make_unique<Admin6A7AState>(); }

// The view and sort modes live outside Admin6A7AState, so they survive both closing the window and
// ResetAdmin6A7A. Callers change them through the returned reference.
SixASevenAdminViewKind& Admin6A7AViewMode() {
  static SixASevenAdminViewKind mode = SixASevenAdminViewKind::kAll;
  return mode;
}
SixASevenAdminSort& Admin6A7ASortMode() {
  static SixASevenAdminSort mode = SixASevenAdminSort::kTrader;
  return mode;
}

int Send6A7AAdminDownloadRequest() {
  const protocol::CustodialAdminDownloadRequest request = BuildSixASevenDownloadRequest(SixASevenWindowServices().subTraderId());
  // Set before sending, so that a custodian page arriving straight after the request is already
  // held. The caller must go back to idle when the result is negative.
  CustodialDownloadState() = kCustodialDownloadRunning;
  return SixASevenWindowServices().sendRequest(&request, int(sizeof request), kSixASevenDownloadKind, AdminWindow());
}

// The result tells whether the character width could be measured. If the dialog cannot be made, a
// message is shown and the main window is measured instead.
int Create6A7AAdminView(Hwnd mainWindow) {
  Admin6A7AState& s = AdminView();
  s.window = CreateDialog(SIXASEVENAADMIN, mainWindow, SixASevenAAdminDlgProc);
  if (!s.window) MessageBox(mainWindow, "6A7A Admin View Dialog creation Failed !!", "ERROR", MB_OK | MB_ICONSTOP);
  const Hwnd measured = s.window ? s.window : mainWindow;
  TextMetric metric{};
  const Hdc dc = GetDC(measured);
  const bool ok = dc && GetTextMetrics(dc, &metric);
  if (dc) ReleaseDC(measured, dc);
  if (!ok) return 0;
  // Kept at 1 or more, because column edges and scroll extents are multiples of this width.
  s.averageWidth = std::max<int>(1, metric.tmAveCharWidth);
  // The store stays freed until OpenAdmin resets it.
  s.store.Free();
  return 1;
}

intptr_t SixASevenAAdminDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  Admin6A7AState& s = AdminView();
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: InitialiseAdmin(dialog); return 1;
    case ipc::AM_SHOW_HIDE:
    case WM_CLOSE:
      // The show/hide message and WM_CLOSE share this switch. Opening starts a fresh download, and
      // closing destroys the dialog, which then has to be created again before the next opening.
      if (IsWindowVisible(dialog)) CloseAdmin(dialog);
      else OpenAdmin(dialog);
      return 1;
    case WM_COMMAND: AdminCommand(dialog, int(LOWORD(wParam)), int(HIWORD(wParam))); return 1;
    case WM_SYSCOMMAND:
      if (wParam == kAdminSaveConfirmed || wParam == kAdminSaveUnconfirmed || wParam == kAdminSaveAll) {
        Save(uint32_t(wParam));
        return 1;
      }
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case kSixASevenDownloadReply: TakeAdminDownloadReply(wParam, data); return 1;
    case kSixASevenPage:
      // A failed page, end or update is ignored; a failure of the download request itself is
      // handled by TakeAdminDownloadReply.
      if (wParam != kSixASevenRequestFailed) TakeAdminPage(data);
      return 1;
    case kSixASevenEnd:
      if (wParam != kSixASevenRequestFailed) TakeAdminEnd(data);
      return 1;
    case kSixASevenUpdate:
      if (wParam != kSixASevenRequestFailed) TakeCustodianPage(data, false);
      return 1;
    case kSixASevenRecordPage:
      if (wParam != kSixASevenRequestFailed) TakeCustodianPage(data, true);
      return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kAdminRowHeight;
      return 1;
    case WM_COMPAREITEM:
      if (const auto* c = reinterpret_cast<const CompareItemStruct*>(lParam)) {
        const SixASevenAAdminRecord* a = Record(c->itemData1);
        const SixASevenAAdminRecord* b = Record(c->itemData2);
        // The list box places rows by this result, so it must agree with the order Refill and
        // ItemOf use. A row without a record counts as equal.
        return a && b ? Compare6A7AAdminRecords(Admin6A7ASortMode(), *a, *b, SixASevenScripLookup()) : 0;
      }
      return 0;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) DrawRow(*item);
      return 1;
    case WM_DESTROY:
      SaveWindowPosition(kAdminPositionName, dialog);
      s.store.Free();
      s.held.clear();
      // The handle is cleared only if it still names this dialog, so that a newer window would
      // keep its entry.
      if (s.window == dialog) s.window = 0;
      SixASevenWindowServices().destroyed("6A7AADMIN");
      return 0;
    default: return 0;
  }
}

// The record list is owner-drawn and sorted without LBS_HASSTRINGS, so the value passed when a row
// is added becomes its item data and sorting asks through WM_COMPAREITEM. The header has no
// LBS_SORT, which keeps its two rows in the order they were added.
const DialogTemplate SIXASEVENAADMIN{
    "6A7AADMIN",
    "6A7A Admin View",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 352, 148},
    DialogFont{"System", 10},
    {
        dlg::ListBox(kAdminHeader, {3, 3, 346, 19}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOSEL),
        dlg::ListBox(kAdminList, {3, 22, 346, 90},
                     LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_SORT | WS_HSCROLL),
        dlg::GroupBox("View", -1, {3, 112, 110, 22}),
        dlg::RadioButton("&Unconf", kAdminUnconf, {7, 121, 34, 10}, WS_GROUP),
        dlg::RadioButton("C&onf", kAdminConf, {43, 121, 30, 10}),
        dlg::RadioButton("&All", kAdminAll, {75, 121, 30, 10}),
        dlg::LText("Count", -1, {116, 122, 22, 8}),
        dlg::EditText(kAdminCount, {140, 120, 34, 12}, ES_READONLY),
        dlg::GroupBox("Sort by", -1, {178, 112, 171, 22}),
        dlg::PushButton("&Trader", kAdminSortTrader, {181, 120, 40, 12}),
        dlg::PushButton("&Custd.", kAdminSortCustodian, {223, 120, 40, 12}),
        dlg::PushButton("Scri&p Id", kAdminSortScrip, {265, 120, 40, 12}),
        dlg::PushButton("Sett &Date", kAdminSortSettDate, {307, 120, 40, 12}),
        dlg::LText("Reply", -1, {3, 137, 22, 8}),
        dlg::EditText(kAdminReply, {28, 135, 200, 12}, ES_READONLY),
    }};

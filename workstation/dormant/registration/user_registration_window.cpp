/*
 * Runs the CLIENTREG dialog: downloading registered users, adding or changing one, saving them to
 * a file, and switching to the batch page. List items hold slots of the store in the one shared
 * UserRegistrationState, so drawing, sorting and the form look records up through it. Requests
 * leave through the services and answers return as messages to UserRegistrationDlgProc; a download
 * runs reply, pages, end, while an addition or change is matched with g_pending. Controls are
 * disabled while an answer is awaited, and EndOfRequest releases them. The services must be set
 * before the window is created, because initialisation calls one.
 */
#include "workstation/dormant/registration/user_registration_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "workstation/dormant/registration/registration_deletion_window.h"
#include "workstation/dormant/registration/registration_lists.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;
using protocol::FixedText;

namespace {

// The key under which the position is saved when the window is destroyed and looked up when it is
// next created, so both uses must agree.
constexpr std::string_view kPositionName = "RORADEUSERREG";
constexpr int kUsersPopup = 2761;
constexpr int kMandatoryNote = 2960;
constexpr int kUsersRowHeight = 20;
// Scroll widths in average characters. The columns add up to 640, or 621 without the last, so both
// values leave a little room. Widening a column means raising these too, or its end cannot be
// scrolled into view.
constexpr int kListExtentChars = 645, kBatchExtentChars = 630;
constexpr ColorRef kUsersBackground = RGB(192, 220, 192);

// A width counts average characters; DrawUser multiplies it by the measured width to get pixels.
struct Column {
  std::string_view heading;
  int width;
};
// The columns of both lists; the batch list has all but the last.
constexpr Column kColumns[] = {
    {"User Type", 12}, {"User Id", 20},   {"KDP/GAQ Location Address", 98}, {"City", 32},       {"State", 32},
    {"Pin", 10},       {"Natofoffice", 14}, {"Phone/Fax No", 16},           {"First Name", 32}, {"Middle Name", 32},
    {"Last Name", 32}, {"Mapin No", 14},  {"MersaRegNo", 22},             {"Relation", 18},   {"DateofBirth", 15},
    {"ActDate", 14},   {"DeActDate", 14}, {"Res Address", 98},            {"Res City", 32},   {"Res State", 32},
    {"Res Pin", 10},   {"Active", 10},    {"ConnMode", 12},               {"ModDate", 19}};
// CellText picks its field by position in this table, so a column inserted or moved here needs the
// same change in its cases.
constexpr int kColumnCount = int(std::size(kColumns));

HBrush g_background = 0;
// The list boxes' own procedures, kept when the lists are subclassed. The replacements pass their
// messages on to these, so they must be set before a list gets its next message.
WndProc g_usersListProc = nullptr;
WndProc g_batchListProc = nullptr;

// The state is made on first use and lasts as long as the process. Destroying the window empties
// parts of it but keeps the object, so references to it and the services in it stay valid when the
// window is created again.
std::unique_ptr<UserRegistrationState>& Pointer() {
  static auto state = std::make_unique<UserRegistrationState>();
  return state;
}

ListBox UsersList() { return ListBox(UserRegistrationItem(kRegList)); }
RegistrationServices& Services() { return UserRegistration().services; }


// A load or save dialog of this or another window is up.
bool FileDialogOpen() { return UserRegistration().fileDialogOpen || FileDialogShown(); }

// Gives the text of column `c`, counted as in kColumns. `stamp` is null for batch records, which
// have not been stamped by the host.
std::string CellText(const protocol::UserRegistrationBody& b, const protocol::UserRegistrationStamp* stamp, int c) {
  switch (c) {
    // A type other than 0 is shown as GAQ.
    case 0: return b.userType == 0 ? "KDP" : "GAQ";
    case 1: return protocol::RegistrationUserIdText(b.userId);
    case 2: return std::string(FixedText(b.locationAddress));
    case 3: return std::string(FixedText(b.locationCity));
    case 4: return std::string(FixedText(b.locationState));
    case 5: return std::to_string(uint32_t(b.locationPin));
    case 6: return std::string(FixedText(b.natureOfOffice));
    case 7: return std::string(FixedText(b.phone));
    case 8: return std::string(FixedText(b.firstName));
    case 9: return std::string(FixedText(b.middleName));
    case 10: return std::string(FixedText(b.lastName));
    case 11: return std::string(FixedText(b.mapinId));
    case 12: return std::string(FixedText(b.mersaNumber));
    case 13: return std::string(FixedText(b.relation));
    case 14: return std::string(FixedText(b.dateOfBirth));
    case 15: return std::string(FixedText(b.activationDate));
    case 16: return std::string(FixedText(b.deactivationDate));
    case 17: return std::string(FixedText(b.residenceAddress));
    case 18: return std::string(FixedText(b.residenceCity));
    case 19: return std::string(FixedText(b.residenceState));
    case 20: return std::to_string(uint32_t(b.residencePin));
    // An unset flag is a NUL, which would otherwise end up inside the text; a blank is shown
    // instead.
    case 21: return std::string(1, b.active ? b.active : ' ');
    case 22: return std::string(FixedText(b.connectivity));
    // The last column, the modification date, stays empty where there is no stamp.
    default: return stamp ? RegistrationStampDate(*stamp) : std::string();
  }
}

// Draws a row for the heading and both lists, so that the three share one set of column positions.
// The control id decides where the text comes from: the column table, the store or the batch.
void DrawUser(const DrawItemStruct& item) {
  if (!item.hDC) return;
  UserRegistrationState& s = UserRegistration();
  const bool header = item.CtlID == kRegHeader;
  // An item id of -1 is how an owner-drawn list asks for its focus to be drawn while it has no
  // items; there is no record to look up.
  if (!header && item.itemID == 0xFFFFFFFFu) return DrawFocusOnBackground(item, 0, kUsersBackground);
  // When the focus alone changes, the text on the row is still right and is not drawn again.
  if (!header && item.itemAction == ODA_FOCUS) return DrawFocusOnBackground(item, 0, kUsersBackground);
  const protocol::UserRegistrationBody* body = nullptr;
  const protocol::UserRegistrationStamp* stamp = nullptr;
  int columns = kColumnCount;
  if (item.CtlID == kRegList) {
    // Item data that names no record draws nothing, so a stale item cannot lead to a read outside
    // the store.
    const RegisteredUserRecord* r = RegistrationAt(s.store, item.itemData);
    if (!r) return;
    body = &r->body, stamp = &r->stamp;
  } else if (item.CtlID == kRegBatchList) {
    if (item.itemData >= s.batch.size()) return;
    body = &s.batch[item.itemData].body;
    columns = kColumnCount - 1;
  } else if (!header) {
    return;
  } else {
    // The heading is shared, so it follows the mode: 24 columns over the registered users, 23 over
    // the batch.
    columns = s.mode == RegistrationMode::kBatchUpload ? kColumnCount - 1 : kColumnCount;
  }
  // White stands in when the background brush could not be made.
  FillRect(item.hDC, &item.rcItem, g_background ? g_background : HBrush(GetStockObject(WHITE_BRUSH)));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, header || item.CtlID == kRegBatchList ? RGB(0, 0, 0) : RGB(0, 140, 0));
  // Cells are laid end to end from one pixel inside the row. With an average width of 6 the first
  // column of 12 characters runs from 1 to 73, and the second, of 20, from 73 to 193.
  int x = item.rcItem.left + 1;
  for (int c = 0; c < columns; ++c) {
    Rect cell = item.rcItem;
    cell.left = x;
    cell.right = x + kColumns[c].width * s.averageWidth;
    const std::string text = header ? std::string(kColumns[c].heading) : CellText(*body, stamp, c);
    DrawText(item.hDC, text, &cell, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    x = cell.right;
  }
  if (header) return;
  // Selection and focus are drawn last, over the finished text; drawn earlier, the fill would
  // cover them.
  if (item.itemState & ODS_SELECTED) DrawItemSelection(item, 0);
  if (item.itemState & ODS_FOCUS) DrawFocusOnBackground(item, 0, kUsersBackground);
}

// Gives the sorted list its order. The items carry no text, only slots, so the list box asks here,
// and a record must be filled in before its item is added. Slots without a record compare as
// equal.
int Compare(const CompareItemStruct& c) {
  UserRegistrationState& s = UserRegistration();
  const RegisteredUserRecord* a = RegistrationAt(s.store, c.itemData1);
  const RegisteredUserRecord* b = RegistrationAt(s.store, c.itemData2);
  if (!a || !b) return 0;
  return CompareRegistrations(*a, *b);
}

// The right button shows the host text of the one selected record.
LResult PopupListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam, WndProc base) {
  UserRegistrationState& s = UserRegistration();
  // The popup sees the message before the list box does. The function passed in is asked for the
  // text of an item and gives an empty one if the item no longer leads to a record.
  ShowHostTextPopup(list, message, s.popup, UserRegistrationWindow(), [&s, list](int item) {
    const uintptr_t data = ListBox(list).ItemData(item);
    if (GetDlgCtrlID(list) == kRegList) {
      const RegisteredUserRecord* r = RegistrationAt(s.store, data);
      if (!r) return std::string();
      // For registered users this also makes the record the current one, the one Change and Add
      // take their index from. Batch records leave it alone.
      s.current = int(data);
      return std::string(FixedText(r->hostText));
    }
    return data < s.batch.size() ? std::string(FixedText(s.batch[data].hostText)) : std::string();
  });
  const LResult result = CallWindowProc(base, list, message, wParam, lParam);
  // The heading is a list box of its own without a scroll bar, so horizontal scrolling is passed
  // on to it after the list has moved. Without this the headings would stand over the wrong
  // columns.
  if (message == WM_HSCROLL) {
    SendMessage(UserRegistrationItem(kRegHeader), WM_HSCROLL, wParam, 0);
    InvalidateRect(list, nullptr, true);
  }
  return result;
}
// Two thin procedures, because a window procedure has no parameter through which to tell which
// saved procedure belongs to its list.
LResult ListProc(Hwnd l, uint32_t m, WParam w, LParam p) { return PopupListProc(l, m, w, p, g_usersListProc); }
LResult BatchListProc(Hwnd l, uint32_t m, WParam w, LParam p) { return PopupListProc(l, m, w, p, g_batchListProc); }

// Called on showing and not during initialisation, because the average width is measured after the
// dialog has been created. The heading takes the wider extent in both modes.
void SetExtents() {
  const int width = UserRegistration().averageWidth;
  SendMessage(UserRegistrationItem(kRegHeader), LB_SETHORIZONTALEXTENT, WParam(kListExtentChars * width), 0);
  SendMessage(UserRegistrationItem(kRegList), LB_SETHORIZONTALEXTENT, WParam(kListExtentChars * width), 0);
  SendMessage(UserRegistrationItem(kRegBatchList), LB_SETHORIZONTALEXTENT, WParam(kBatchExtentChars * width), 0);
}

// Greys the save command on the batch page. SaveRegisteredUsers checks the mode as well.
void SaveUsersMenuEnabled(bool on) {
  if (const HMenu m = GetSystemMenu(UserRegistrationWindow(), false)) EnableMenuItem(m, kRegSaveUsersCommand, on ? MF_ENABLED : MF_GRAYED);
}

// Runs from WM_INITDIALOG, so before CreateDialog returns. It puts the dialog in single entry mode
// on its first page, adds the save command to the system menu, subclasses the lists and allocates
// the store.
void InitialiseUsers(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  // This comes first because the helpers called below find their controls through the stored
  // handle.
  s.window = dialog;
  if (!g_background) g_background = CreateSolidBrush(kUsersBackground);
  // The lists are drawn on white then.
  if (!g_background) MessageBox(dialog, "Error setting background colour", "Error", MB_OK);
  const TabControl tabs(GetDlgItem(dialog, kRegTabs));
  tabs.InsertItem(0, "Single Entry");
  tabs.InsertItem(1, "Batch Upload");
  tabs.SetCurSel(0);
  s.mode = RegistrationMode::kSingleEntry;
  FillRegistrationLists(true);
  ShowRegistrationPage(true, true);
  SetDlgItemText(dialog, kRegStartBranch, "0");
  // 0 to 9999 takes in every branch id that four digits can express, so an untouched form
  // downloads all branches.
  SetDlgItemText(dialog, kRegEndBranch, "9999");
  CheckRadioButton(dialog, kRegKdpRadio, kRegGaqRadio, kRegKdpRadio);
  TrimSystemMenu(dialog);
  if (const HMenu m = GetSystemMenu(dialog, false)) {
    // The command id comes back as the wParam of WM_SYSCOMMAND, where the dialog procedure picks
    // it out.
    if (!AppendMenu(m, MF_SEPARATOR, 0, "") || !AppendMenu(m, MF_STRING, kRegSaveUsersCommand, "S&ave Reg.Users"))
      MessageBox(dialog, "AppendMenu Failed", "MES", MB_OK);
  } else {
    MessageBox(dialog, "GetSysMenuFailed", "MES", MB_OK);
  }
  g_usersListProc = SubclassWindow(GetDlgItem(dialog, kRegList), ListProc);
  // Without a store the remaining steps are skipped, but the dialog still exists and is returned
  // to the caller.
  if (!AllocRegistrationStore(s.store)) {
    MessageBox(dialog, "KDP/GAQ User Registration Data : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  g_batchListProc = SubclassWindow(GetDlgItem(dialog, kRegBatchList), BatchListProc);
  s.popup = GetDlgItem(dialog, kUsersPopup);
  Rect area{};
  GetClientRect(GetDlgItem(dialog, kRegList), &area);
  // Puts the host text popup below the list, as wide as the list's client area.
  MoveWindow(s.popup, 10, area.bottom + 75, area.right, 24, false);
  SetFocus(GetDlgItem(dialog, kRegStartBranch));
  RestoreWindowPosition(kPositionName, dialog);
  // Reports that no deletion box is open, the same call that clears the mark when a box closes.
  s.services.deletionWindow(0);
  for (int id : {kRegFirstName, kRegMiddleName, kRegLastName}) SendMessage(GetDlgItem(dialog, id), EM_LIMITTEXT, 20, 0);
}

// The extents are set again on each showing, by which time the character width has been measured.
void Show(Hwnd dialog) {
  ShowWindow(dialog, SW_SHOW);
  BringWindowToTop(dialog);
  Services().toolbarButton(true, true);
  SetExtents();
}

// The window is hidden and not destroyed, so its records and form are still there at the next
// showing. It refuses while a file dialog is up, since that dialog runs inside one of this
// window's own commands.
void Hide(Hwnd dialog) {
  if (UserRegistration().fileDialogOpen || FileDialogOpen()) {
    MessageBox(dialog, "Load/Save File window open.Cannot close window.", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  ShowWindow(dialog, SW_HIDE);
  Services().toolbarButton(false, true);
}

// Rebuilds the dialog for the tab now selected. The form and status are cleared because both tabs
// use the same fields, and the selection button takes the text that fits the list about to be
// shown.
void ChangeTab(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  const bool single = TabControl(UserRegistrationItem(kRegTabs)).CurSel() == 0;
  ShowRegistrationPage(true, single);
  ClearRegistrationForm();
  SetRegistrationStatus("");
  if (single) {
    s.mode = RegistrationMode::kSingleEntry;
    FillRegistrationLists(true);
    SetFocus(UserRegistrationItem(kRegStartBranch));
    SaveUsersMenuEnabled(true);
    // Each list keeps its own flag for a full selection, as the two share one button.
    SetSelectAllText(s.selectAll);
  } else {
    // The batch is allocated on the first visit. If that fails, the first tab comes back, and
    // since the mode has not been changed yet it still agrees with what is shown.
    if (s.batch.empty() && !AllocRegistrationBatch()) {
      ClearRegistrationForm();
      TabControl(UserRegistrationItem(kRegTabs)).SetCurSel(0);
      ShowRegistrationPage(true, true);
      return;
    }
    FillRegistrationLists(false);
    SaveUsersMenuEnabled(false);
    s.mode = RegistrationMode::kBatchUpload;
    SetFocus(UserRegistrationItem(IsDlgButtonChecked(dialog, kRegGaqRadio) ? kRegGaqRadio : kRegKdpRadio));
    SetSelectAllText(s.batchSelectAll);
  }
  // The heading has one column fewer in batch mode, so it must be redrawn after the mode is set.
  InvalidateRect(UserRegistrationItem(kRegHeader), nullptr, true);
}

// Every record and item gone (a download's start or its mismatch).
void EmptyDownloadedRecords() {
  // Store and list are emptied together because the items hold slots; clearing just one would
  // leave items without records or records without items. The selection flag and button go back
  // too, as nothing is left to deselect.
  UserRegistrationState& s = UserRegistration();
  ClearRegistrationStore(s.store);
  UsersList().Reset();
  s.selectAll = false;
  SetSelectAllText(false);
}

// The counterpart of EnableRegistrationButtons(false) after a request is sent. A path that ends
// the wait without coming through here would leave the controls disabled.
void EndOfRequest() {
  EnableRegistrationButtons(true);
  SetFocus(UserRegistrationItem(kRegStartBranch));
}

// ---- Select All -------------------------------------------------------------
void SelectAllUsers() {
  // The form shows a single record, so it is emptied before several are selected.
  ClearRegistrationForm();
  ToggleListSelection(UsersList().Handle(), UserRegistration().selectAll, SetRegistrationStatus, SetSelectAllText);
}

// Brings the button, the status and the form in line with the selection after a click. The form
// shows the record under the caret, which in a list with multiple selection may be just one of
// those selected.
void ListSelectionChanged() {
  UserRegistrationState& s = UserRegistration();
  const ListBox list = UsersList();
  const int n = list.Count();
  // An empty list does not count as fully selected; 0 selected of 0 would otherwise turn the
  // button into "Deselect All".
  const bool all = n > 0 && int(list.SelectedItems().size()) == n;
  SetSelectAllText(all);
  s.selectAll = all;
  SetRegistrationStatus("");
  const int caret = int(SendMessage(list.Handle(), LB_GETCARETINDEX, 0, 0));
  // A click that deselects an item leaves the caret on it, so the selection is tested as well. In
  // that case the form is cleared.
  if (caret >= 0 && caret < n && list.IsSelected(caret)) {
    // What is kept is the slot in the store and not the list position, which shifts when records
    // are added in sorted order.
    s.current = int(list.ItemData(caret));
    if (const RegisteredUserRecord* r = RegistrationAt(s.store, size_t(s.current))) {
      ShowRegistrationInForm(r->body, &r->stamp);
      return;
    }
  }
  ClearRegistrationForm();
}

// ---- Download ---------------------------------------------------------------
void Download(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  // Reads a branch id from the first four characters and stops at the first that is not a digit:
  // "12a4" gives 12 and an empty field gives 0. Four digits make at most 9999, which fits the
  // 16-bit field.
  auto branch = [dialog](int id) {
    const std::string text = GetDlgItemText(dialog, id).substr(0, 4);
    long v = 0;
    for (char c : text) {
      if (c < '0' || c > '9') break;
      v = v * 10 + (c - '0');
    }
    return uint16_t(v);
  };
  protocol::UserRegistrationDownloadRequest request{};
  request.code = protocol::code::kUserRegistrationDownloadRecord;
  request.tag = {0, Services().subTraderId()};
  request.firstBranchId = branch(kRegStartBranch);
  request.lastBranchId = branch(kRegEndBranch);
  // A failed send returns before the counters, status or buttons are touched, so the window is as
  // it was before the command.
  if (Services().sendRequest(&request, int(sizeof request), request.code, dialog) == -1) {
    MessageBox(dialog, "Error Sending Download Request", "Error!", MB_OK);
    return;
  }
  // Cleared here so that the first page of this download knows to empty the list.
  s.pageArrived = false;
  s.received = 0;
  SetRegistrationStatus("Please wait.....");
  EnableRegistrationButtons(false);
}

// Takes the host's first answer to a download. Acceptance is only a beginning: the records follow
// in pages, and the controls stay disabled until the end record. A failure or refusal ends the
// request here.
void TakeDownloadReply(WParam wParam, const uint8_t* record) {
  if (wParam == kRegFailed || !record) {
    RegistrationBeep();
    SetRegistrationStatus("Host Error - Query for User Registration data failed");
    return EndOfRequest();
  }
  Services().toMessageScreen(kRegDownloadReplyMessage, record, sizeof(protocol::UserRegistrationDownloadReply));
  protocol::ByteReader reader(record, sizeof(protocol::UserRegistrationDownloadReply));
  int16_t status = 0;
  // The status is read at offset 8, behind the code and tag, and the host's text, up to 40
  // characters, starts at 12.
  reader.Seek(8);
  reader.ReadI16(status);
  if (status == 0) return;
  RegistrationBeep();
  SetRegistrationStatus(FixedText(reinterpret_cast<const char*>(record + 12), 40));
  EndOfRequest();
}

// Takes one page of a download. The first page empties the old records, the page's count is added
// to the running total that TakeEnd checks, and its entries are copied into the store and listed.
void TakePage(const uint8_t* record) {
  UserRegistrationState& s = UserRegistration();
  if (!record) return;
  if (!s.pageArrived) {
    EmptyDownloadedRecords();
    s.pageArrived = true;
  }
  Services().toMessageScreen(kRegPageMessage, record, sizeof(protocol::UserRegistrationDownloadRecord));
  SetRegistrationStatus("Downloading Data.Please Wait... ");
  // The count follows the four-byte code. It is read as signed, so the check below has to refuse
  // negative values too.
  const int32_t count = int32_t(protocol::LoadLe32(record + 4));
  // A page has room for two records; another count is not believed, and the
  // download then fails its count at the end rather than reading past the page.
  if (count < 0 || count > protocol::kRegistrationsPerPage) return;
  s.received += count;
  for (int32_t i = 0; i < count; ++i) {
    protocol::UserRegistrationDownloadEntry entry;
    // Copied byte by byte, because the record is a plain byte buffer that need not be aligned for
    // the structure.
    std::memcpy(&entry, record + offsetof(protocol::UserRegistrationDownloadRecord, entries) + size_t(i) * sizeof entry,
                sizeof entry);
    // States are put in capitals for both addresses. The loop stops at a NUL or after 21
    // characters, so a field without an end is not overrun. The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    for (char* state : {entry.body.locationState, entry.body.residenceState})
      for (char* c = state; c < state + 21 && *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
    entry.body.residenceState[sizeof entry.body.residenceState - 1] = '\0';
    const int slot = TakeRegistrationSlot(s.store);
    if (slot < 0) {
      MessageBox(UserRegistrationWindow(), "KDP/GAQ User Registration Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
      return;
    }
    // The record is filled before its item is added: adding to the sorted list compares it with
    // the others at once, and an empty record would be put in the wrong place.
    FillRegistration(s.store.records[size_t(slot)], entry.body, entry.stamp, "");
    UsersList().AddData(uintptr_t(slot));
  }
}

// Closes a download by comparing what arrived with the host's total. Pages of two and one make 3;
// a total of 3 keeps the list, and any other empties it, so an incomplete list is not left to look
// complete.
void TakeEnd(const uint8_t* record) {
  UserRegistrationState& s = UserRegistration();
  if (!record) return;
  // With no page there was nothing to empty the old list, so it is done here. This is how a
  // download of 0 records ends with an empty list.
  if (!s.pageArrived) EmptyDownloadedRecords();
  Services().toMessageScreen(kRegEndMessage, record, sizeof(protocol::UserRegistrationEnd));
  const int32_t total = int32_t(protocol::LoadLe32(record + 4));
  if (s.received == long(total)) {
    char text[64];
    std::snprintf(text, sizeof text, " %ld Records Downloaded", s.received);
    SetRegistrationStatus(text);
  } else {
    RegistrationBeep();
    SetRegistrationStatus("Mismatch in no. of records");
    EmptyDownloadedRecords();
  }
  ClearRegistrationForm();
  // Back to false, so the next download starts by emptying the list again.
  s.pageArrived = false;
  EndOfRequest();
}

// ---- Add and change ---------------------------------------------------------
struct PendingRequest {
  // True from a successful send until the answer or failure arrives. An answer that finds it false
  // is dropped.
  bool outstanding = false;
  int32_t code = 0;
  // The slot the request was sent for. A change's answer must carry the same one.
  uint16_t recordIndex = 0;
  // The body as sent. The answer brings back just a status, text and stamp, so this copy is what
  // gets stored once the host accepts.
  protocol::UserRegistrationBody body{};
  protocol::RegistrationUserIdParts parts;
};
// There is a single entry, so one addition or change can wait at a time. The disabled buttons keep
// a second from overwriting it.
PendingRequest g_pending;

// Sends a new registration from the form. Nothing is stored yet; TakeAddReply does that when the
// host accepts, so a refused user does not appear in the list.
void Add(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  const int active = ComboBox(UserRegistrationItem(kRegActive)).CurSel();
  // 1 and 2 are the positions of "No" and "Delete" in the Active list. A new user must start as
  // active.
  if (active == 2 || active == 1) {
    SetRegistrationStatus(active == 2 ? "Record Can Not Be Added For Active Terminal As \"Delete\""
                                      : "Record Can Not Be Added For Active Terminal As \"No\"");
    SetFocus(UserRegistrationItem(kRegActive));
    return;
  }
  const std::optional<RegistrationFormValues> values = ValidateRegistrationForm(RegistrationFormMode::kAdd);
  if (!values) return;
  protocol::UserRegistrationBody body = values->body;
  // The dates are not taken from the form: a new user becomes active on the trading date and has
  // no de-activation date.
  protocol::SetFixedText(body.activationDate, Services().tradingDate());
  protocol::SetFixedText(body.deactivationDate, "");
  SetRegistrationStatus(" Please Wait...");
  // The index may be 0 when no record is current. That does no harm, because an addition's answer
  // is not matched by index.
  const uint16_t index = uint16_t(std::max(s.current, 0));
  if (SendRegistrationRequest(protocol::code::kUserRegistration, body, index, dialog) == -1) {
    MessageBox(dialog, "Error Sending Addition Request", "Error!", MB_OK);
    return;
  }
  // Recorded after the send succeeded, so a failed send leaves nothing awaited.
  g_pending = {true, protocol::code::kUserRegistration, index, body, values->parts};
  EnableRegistrationButtons(false);
}

// The answer to the addition or change outstanding, forwarded to the message
// screen; nullopt when it failed on its way (the beep, `failedText`, the
// controls back) or is not the one awaited (a stray answer is dropped).
std::optional<protocol::UserRegistrationReply> AwaitedReply(int32_t code, WParam wParam, const uint8_t* record,
                                                            std::string_view failedText, uint32_t message) {
  // This comes before the check for an outstanding request, so a failure gives the controls back
  // in any case.
  if (wParam == kRegFailed || !record) {
    g_pending.outstanding = false;
    RegistrationBeep();
    SetRegistrationStatus(failedText);
    EndOfRequest();
    return std::nullopt;
  }
  protocol::UserRegistrationReply reply;
  std::memcpy(&reply, record, sizeof reply);
  // The code is compared too, so an addition's answer cannot settle a change.
  if (!g_pending.outstanding || g_pending.code != code) return std::nullopt;
  // The addition's tag is not used on return; a change's names its record.
  if (code == protocol::code::kUserRegistrationChange && reply.tag.recordIndex != g_pending.recordIndex)
    return std::nullopt;
  // Cleared before the answer is used, which makes a second copy of the same answer a stray one.
  g_pending.outstanding = false;
  Services().toMessageScreen(message, record, sizeof reply);
  return reply;
}

// Stores an accepted addition: it takes a slot, fills it from the pending body with the host's
// stamp and text, and lists it. A refusal beeps and leaves the form as typed, so it can be
// corrected and sent again.
void TakeAddReply(WParam wParam, const uint8_t* record) {
  UserRegistrationState& s = UserRegistration();
  const std::optional<protocol::UserRegistrationReply> answer = AwaitedReply(
      protocol::code::kUserRegistration, wParam, record, "Host Error - Addition Request failed", kRegAddReplyMessage);
  if (!answer) return;
  const protocol::UserRegistrationReply& reply = *answer;
  if (reply.status == 0) {
    const int slot = TakeRegistrationSlot(s.store);
    if (slot < 0) {
      MessageBox(UserRegistrationWindow(), "KDP/GAQ User Registration Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
    } else {
      FillRegistration(s.store.records[size_t(slot)], g_pending.body, reply.stamp, FixedText(reply.text),
                       &g_pending.parts);
      const ListBox list = UsersList();
      // The list is sorted, so the position returned depends on the id; it is needed to put the
      // caret on the new item.
      const int item = list.AddData(uintptr_t(slot));
      s.selectAll = false;
      SetSelectAllText(false);
      ClearRegistrationForm();
      // An index of -1 deselects every item. The caret then marks the new record without selecting
      // it.
      SendMessage(list.Handle(), LB_SETSEL, 0, LParam(-1));
      SendMessage(list.Handle(), LB_SETCARETINDEX, WParam(item), 0);
    }
  } else {
    RegistrationBeep();
  }
  // The host's own text is shown for acceptance and refusal alike.
  SetRegistrationStatus(FixedText(reply.text));
  EndOfRequest();
}

// Compares two fixed-width fields by the text they hold, so bytes after its end do not count.
bool SameText(const char* a, const char* b, size_t width, bool ignoringCase) {
  const std::string_view x = FixedText(a, width), y = FixedText(b, width);
  if (!ignoringCase) return x == y;
  // The lengths are compared first because std::equal takes its length from `x` alone and would
  // read past a shorter `y`.
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return std::toupper(static_cast<unsigned char>(p)) == std::toupper(static_cast<unsigned char>(q));
         });
}

}  // namespace

// Gives 0 once the window is gone, even if the stored handle has not been cleared, so callers need
// to test just the result.
Hwnd UserRegistrationWindow() {
  const Hwnd w = UserRegistration().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}
Hwnd UserRegistrationItem(int id) { return GetDlgItem(UserRegistrationWindow(), id); }
void RegistrationBeep() { MessageBeep(MB_ICONEXCLAMATION); }

// Tells whether a change would alter anything. The activation and de-activation dates are left
// out, since Change works them out after this test. The macros hand over the size of each field,
// which a function given just a pointer could not know.
bool SameRegistrationAttributes(const protocol::UserRegistrationBody& a, const protocol::UserRegistrationBody& b) {
#define REG_EXACT(f) SameText(a.f, b.f, sizeof a.f, false)
#define REG_CASE(f) SameText(a.f, b.f, sizeof a.f, true)
  const uint16_t typeA = a.userType, typeB = b.userType;
  const int64_t idA = a.userId, idB = b.userId;
  const uint32_t pinA = a.locationPin, pinB = b.locationPin, resA = a.residencePin, resB = b.residencePin;
  // Typed fields must match exactly, while office, states, relation and connectivity ignore case:
  // a stored "Maharashtra" against "MAHARASHTRA" in the form is not a change, but "Rao" against
  // "RAO" is.
  return typeA == typeB && idA == idB && REG_EXACT(locationAddress) && REG_EXACT(locationCity) && pinA == pinB &&
         REG_EXACT(phone) && REG_EXACT(firstName) && REG_EXACT(middleName) && REG_EXACT(lastName) &&
         REG_EXACT(mersaNumber) && REG_EXACT(mapinId) && REG_EXACT(dateOfBirth) && REG_EXACT(residenceAddress) &&
         REG_EXACT(residenceCity) && resA == resB && a.active == b.active && REG_CASE(natureOfOffice) &&
         REG_CASE(locationState) && REG_CASE(residenceState) && REG_CASE(relation) && REG_CASE(connectivity);
#undef REG_EXACT
#undef REG_CASE
}

namespace {

// Sends the form as a change to the current record. The checks run from selection to form to
// record, and each failure returns before anything is sent. The stored record stays as it is until
// TakeChangeReply sees the host accept.
void Change(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  const ListBox list = UsersList();
  const size_t selected = list.SelectedItems().size();
  if (selected == 0) {
    RegistrationBeep();
    SetRegistrationStatus("No Record Selected");
    return;
  }
  if (selected > 1) {
    RegistrationBeep();
    SetRegistrationStatus("Multiple Records Cannot Be Changed");
    ClearRegistrationForm();
    return;
  }
  const std::optional<RegistrationFormValues> values = ValidateRegistrationForm(RegistrationFormMode::kChangeDownloaded);
  if (!values) return;
  // The record comes from `current`, which the last selection set, and not from the selection
  // itself.
  RegisteredUserRecord* r = RegistrationAt(s.store, size_t(std::max(s.current, 0)));
  if (!r) return;
  // Deletion is final: a registration marked 'D' takes no further changes.
  if (r->body.active == 'D') {
    RegistrationBeep();
    SetRegistrationStatus("Record Can Not Be Modified For Active Terminal \"Delete\" ");
    return;
  }
  protocol::UserRegistrationBody body = values->body;
  // Tested before the dates are filled in, because a new date alone does not count as a change.
  if (SameRegistrationAttributes(body, r->body)) {
    RegistrationBeep();
    SetRegistrationStatus("No Attributes updated.");
    return;
  }
  const std::string activation = GetDlgItemText(dialog, kRegActivationDate);
  const std::string deactivation = GetDlgItemText(dialog, kRegDeactivationDate);
  const std::string today = Services().tradingDate();
  protocol::SetFixedText(body.activationDate, activation);
  // The de-activation date follows the new state. 'Y' clears it. 'N' keeps the date shown, or
  // takes the trading date if there is none. 'D' takes the trading date if the user was active
  // until now, and otherwise keeps the date shown: a user switched off on 2026-03-01 and deleted
  // later still shows 2026-03-01.
  if (body.active == 'Y') protocol::SetFixedText(body.deactivationDate, "");
  if (body.active == 'N') protocol::SetFixedText(body.deactivationDate, deactivation.empty() ? today : deactivation);
  if (body.active == 'D') protocol::SetFixedText(body.deactivationDate, r->body.active == 'Y' ? today : deactivation);
  // Deletion alone needs a confirmation, with No as the default button. Answering No leaves the
  // form filled and sends nothing.
  if (body.active == 'D' && MessageBox(dialog, "Do you want to delete the selected record?", "WARNING",
                                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return;
  SetRegistrationStatus(" Please Wait...");
  const uint16_t index = uint16_t(s.current);
  if (SendRegistrationRequest(protocol::code::kUserRegistrationChange, body, index, dialog) == -1) {
    MessageBox(dialog, "Error Sending Change Request", "Error!", MB_OK);
    return;
  }
  // The body is kept with its dates filled in, so what is stored later is exactly what the host
  // received.
  g_pending = {true, protocol::code::kUserRegistrationChange, index, body, values->parts};
  EnableRegistrationButtons(false);
}

// Puts an accepted change into the record named by the answer, which AwaitedReply has already
// matched with the one sent. After a refusal the record and form keep what they had.
void TakeChangeReply(WParam wParam, const uint8_t* record) {
  UserRegistrationState& s = UserRegistration();
  const std::optional<protocol::UserRegistrationReply> answer =
      AwaitedReply(protocol::code::kUserRegistrationChange, wParam, record, "Host Error - Updation Request failed",
                   kRegChangeReplyMessage);
  if (!answer) return;
  const protocol::UserRegistrationReply& reply = *answer;
  if (reply.status == 0) {
    if (RegisteredUserRecord* r = RegistrationAt(s.store, reply.tag.recordIndex)) {
      FillRegistration(*r, g_pending.body, reply.stamp, FixedText(reply.text), &g_pending.parts);
      // The tag names a slot, so the item showing it has to be searched for. The item stays in its
      // place and the list is redrawn, because the list box cannot tell that the data behind it
      // has changed.
      const int item = RegistrationListItem(int(reply.tag.recordIndex));
      if (item >= 0) {
        SendMessage(UserRegistrationItem(kRegList), LB_SETCARETINDEX, WParam(item), 0);
        InvalidateRect(UserRegistrationItem(kRegList), nullptr, true);
      }
    }
    ClearRegistrationForm();
    SetSelectAllText(false);
    s.selectAll = false;
  } else {
    RegistrationBeep();
  }
  SetRegistrationStatus(FixedText(reply.text));
  EndOfRequest();
}

// ---- Save Reg.Users ---------------------------------------------------------
void SaveRegisteredUsers(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  if (s.mode != RegistrationMode::kSingleEntry) return;
  const ListBox list = UsersList();
  const int n = list.Count();
  if (n < 0) {
    MessageBox(dialog, "Unable to read from list box\n Cannot save Registered User records !!", "MESSAGE", MB_OK);
    return;
  }
  if (n == 0) {
    MessageBox(dialog, "No Records present.", "MESSAGE", MB_OK);
    return;
  }
  // Set while the dialog is up, when messages still reach this window; Hide sees it and refuses to
  // close.
  s.fileDialogOpen = true;
  const std::string path = Services().chooseUsersFile(dialog);
  s.fileDialogOpen = false;
  // An empty path means that no file was chosen.
  if (path.empty()) return;
  // The entries point into the store, so it must not change before the file has been written.
  std::vector<RegisteredUser> users;
  for (int i = 0; i < n; ++i)
    if (const RegisteredUserRecord* r = RegistrationAt(s.store, list.ItemData(i))) users.push_back({&r->body, &r->stamp});
  // A short write is not reported as a save.
  const bool written = WriteRegisteredUsersFile(path, users) == RegistrationFileWrite::kWritten;
  // A path too long for the buffer is cut off in the message; the file itself uses the full path.
  char text[600];
  std::snprintf(text, sizeof text, written ? "Registered Users saved in file : %s" : "Can't Open User Registration Save file :  %s",
                path.c_str());
  MessageBox(dialog, text, written ? "MESSAGE" : "ERROR", written ? MB_OK : MB_OK | MB_ICONSTOP);
}

// Routes the controls' commands. The selection button and the two form pages serve both modes, so
// those cases look at the mode; the batch buttons go to the batch code.
void Command(Hwnd dialog, int id, int code) {
  UserRegistrationState& s = UserRegistration();
  const bool single = s.mode == RegistrationMode::kSingleEntry;
  switch (id) {
    case kRegDownload: Download(dialog); return;
    case kRegAdd: Add(dialog); return;
    case kRegChange: Change(dialog); return;
    case kRegDelete: OpenRegistrationDeletion(dialog); return;
    case kRegSelectAll:
      if (single) SelectAllUsers();
      else RegistrationBatchCommand(id);
      return;
    case kRegNext:
      // Turning the page keeps the mode, so the controls of the other tab stay hidden.
      ShowRegistrationPage(false, single);
      SetFocus(UserRegistrationItem(kRegResidenceAddress));
      return;
    case kRegPrev:
      ShowRegistrationPage(true, single);
      SetFocus(UserRegistrationItem(IsDlgButtonChecked(dialog, kRegGaqRadio) ? kRegGaqRadio : kRegKdpRadio));
      return;
    case kRegList:
      // Other notifications from the list, such as a change of focus, need no action.
      if (code == LBN_SELCHANGE) ListSelectionChanged();
      return;
    case kRegBatchList:
      if (code == LBN_SELCHANGE) BatchListSelectionChanged();
      return;
    case kRegLocationState:
    case kRegResidenceState: StateListChanged(id); return;
    case kRegLoadFile:
    case kRegSaveBatch:
    case kRegRemove:
    case kRegBatchChange:
    case kRegSubmit: RegistrationBatchCommand(id); return;
    case IDCANCEL:
      // The focus moves on before the window is hidden, so it is not left on a window that cannot
      // be seen.
      FocusVisibleWindowBelow(dialog);
      Hide(dialog);
      return;
    default: return;
  }
}

}  // namespace

// Controls that take turns share their space: both lists have the same rectangle, the batch
// buttons lie over the single entry ones, and the form has two pages. What is hidden here is what
// the first page of single entry does not show. The heading is a separate list box above the
// lists. Only the list of registered users is sorted; the batch keeps the order in which its items
// were added.
const DialogTemplate CLIENTREG{
    "CLIENTREG",
    "KDP/GAQ User Registration",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 520, 326},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::Control("", kRegTabs, "SysTabControl32", dlg::kChild | WS_TABSTOP, {4, 4, 512, 14}),
        dlg::GroupBox("Downloaded Records", 1753, {4, 20, 512, 142}),
        dlg::LText("Start KDP/Branch Id :", 1715, {10, 32, 70, 8}),
        dlg::EditText(kRegStartBranch, {82, 30, 30, 12}, ES_NUMBER | WS_BORDER | WS_TABSTOP),
        dlg::LText("End KDP/Branch Id :", 1735, {120, 32, 66, 8}),
        dlg::EditText(kRegEndBranch, {188, 30, 30, 12}, ES_NUMBER | WS_BORDER | WS_TABSTOP),
        dlg::PushButton("&Download", kRegDownload, {226, 29, 50, 14}),
        dlg::LText("Date Of Modification   (yyyy-mm-dd)", 7002, {300, 32, 122, 8}),
        dlg::EditText(kRegModDate, {424, 30, 60, 12}, ES_READONLY | WS_BORDER),
        dlg::Control("", kRegHeader, WC_LISTBOX, WS_BORDER | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                     {10, 46, 500, 14}),
        dlg::ListBox(kRegList, {10, 60, 500, 82},
                     LBS_OWNERDRAWFIXED | LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY |
                         LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::Hidden(dlg::ListBox(kRegBatchList, {10, 60, 500, 82},
                                 LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY |
                                     LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP)),
        dlg::PushButton("Selec&t All", kRegSelectAll, {10, 145, 50, 14}),
        dlg::PushButton("&Add", kRegAdd, {64, 145, 40, 14}),
        dlg::PushButton("&Change", kRegChange, {108, 145, 40, 14}),
        dlg::PushButton("De&lete", kRegDelete, {152, 145, 40, 14}),
        dlg::Hidden(dlg::PushButton("Load &File", kRegLoadFile, {64, 145, 44, 14})),
        dlg::Hidden(dlg::PushButton("Sa&ve", kRegSaveBatch, {112, 145, 40, 14})),
        dlg::Hidden(dlg::PushButton("&Remove", kRegRemove, {156, 145, 40, 14})),
        dlg::Hidden(dlg::PushButton("&Change", kRegBatchChange, {200, 145, 40, 14})),
        dlg::Hidden(dlg::PushButton("&Submit", kRegSubmit, {244, 145, 40, 14})),
        // First page.
        dlg::GroupBox("User Type *", 2719, {4, 164, 80, 30}),
        dlg::RadioButton("KDP", kRegKdpRadio, {10, 177, 30, 10}, WS_GROUP | WS_TABSTOP),
        dlg::RadioButton("GAQ", kRegGaqRadio, {44, 177, 30, 10}),
        dlg::GroupBox("User Id *", 2720, {88, 164, 428, 30}),
        dlg::LText("Pin Code", 2737, {94, 178, 30, 8}),
        dlg::EditText(kRegPinCode, {126, 176, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("KDP/Branch Id", 2738, {172, 178, 48, 8}),
        dlg::EditText(kRegBranchId, {222, 176, 30, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("User Id", 2732, {258, 178, 28, 8}),
        dlg::EditText(kRegUserId, {288, 176, 24, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Prog Trd", 2743, {318, 178, 30, 8}),
        dlg::ComboBox(kRegProgTrading, {350, 176, 30, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::LText("Vendor Code", 2740, {388, 178, 44, 8}),
        dlg::EditText(kRegVendorCode, {434, 176, 24, 12}, WS_BORDER | WS_TABSTOP),
        dlg::GroupBox("KDP/GAQ Location *", 2713, {4, 196, 512, 44}),
        dlg::LText("Address", 2956, {10, 209, 30, 8}),
        dlg::EditText(kRegLocationAddress, {42, 207, 250, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("City", 2954, {298, 209, 16, 8}),
        dlg::EditText(kRegLocationCity, {316, 207, 80, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("State", 2952, {10, 225, 20, 8}),
        dlg::ComboBox(kRegLocationState, {42, 223, 100, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::Hidden(dlg::EditText(kRegLocationStateOther, {146, 223, 80, 12}, WS_BORDER | ES_UPPERCASE | WS_TABSTOP)),
        dlg::LText("Pin Code", 2950, {232, 225, 30, 8}),
        dlg::EditText(kRegLocationPin, {264, 223, 40, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Nature Of Office *", 2724, {310, 225, 60, 8}),
        dlg::ComboBox(kRegNatureOfOffice, {372, 223, 70, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::LText("Phone/Fax Number", 2725, {10, 247, 64, 8}),
        dlg::EditText(kRegPhone, {76, 245, 60, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("Name of Approved Person Using KDP/GAQ Terminal", 2959, {10, 263, 200, 8}),
        dlg::LText("First Name *", 2726, {10, 277, 42, 8}),
        dlg::EditText(kRegFirstName, {54, 275, 90, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("MiddleName *", 2727, {148, 277, 50, 8}),
        dlg::EditText(kRegMiddleName, {198, 275, 90, 12}, WS_BORDER | WS_TABSTOP),
        dlg::LText("LastName *", 2728, {292, 277, 44, 8}),
        dlg::EditText(kRegLastName, {336, 275, 90, 12}, WS_BORDER | WS_TABSTOP),
        dlg::PushButton("Ne&xt  ->", kRegNext, {460, 290, 50, 14}),
        // Second page.
        dlg::Hidden(dlg::GroupBox("Residence Address *", 2714, {4, 164, 512, 44})),
        dlg::Hidden(dlg::LText("Address", 2957, {10, 177, 30, 8})),
        dlg::Hidden(dlg::EditText(kRegResidenceAddress, {42, 175, 250, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL)),
        dlg::Hidden(dlg::LText("City", 2955, {298, 177, 16, 8})),
        dlg::Hidden(dlg::EditText(kRegResidenceCity, {316, 175, 80, 12}, WS_BORDER | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("State", 2953, {10, 193, 20, 8})),
        dlg::Hidden(dlg::ComboBox(kRegResidenceState, {42, 191, 100, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
        dlg::Hidden(dlg::EditText(kRegResidenceStateOther, {146, 191, 80, 12}, WS_BORDER | ES_UPPERCASE | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("Pin Code", 2951, {232, 193, 30, 8})),
        dlg::Hidden(dlg::EditText(kRegResidencePin, {264, 191, 40, 12}, WS_BORDER | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("Relation with  Approved* User Using KDP/GAQ", 2731, {10, 215, 150, 8})),
        dlg::Hidden(dlg::ComboBox(kRegRelation, {162, 213, 70, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("MERSA Reg. No", 2730, {240, 215, 50, 8})),
        dlg::Hidden(dlg::EditText(kRegMersa, {292, 213, 60, 12}, WS_BORDER | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("Mapin ID", 2729, {360, 215, 30, 8})),
        dlg::Hidden(dlg::EditText(kRegMapin, {392, 213, 60, 12}, WS_BORDER | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("Date of Birth* (yyyy-mm-dd) ", 2734, {10, 233, 100, 8})),
        dlg::Hidden(dlg::EditText(kRegDateOfBirth, {112, 231, 50, 12}, WS_BORDER | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("Active * Terminal", 2741, {170, 233, 60, 8})),
        dlg::Hidden(dlg::ComboBox(kRegActive, {232, 231, 50, 60}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("Mode of Connectivity *", 2733, {290, 233, 80, 8})),
        dlg::Hidden(dlg::ComboBox(kRegConnectivity, {372, 231, 60, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)),
        dlg::Hidden(dlg::LText("Date of Activation (yyyy-mm-dd)", 2735, {10, 251, 110, 8})),
        dlg::Hidden(dlg::Disabled(dlg::EditText(kRegActivationDate, {122, 249, 50, 12}, WS_BORDER))),
        dlg::Hidden(dlg::LText("Date of De-Activation (yyyy-mm-dd)", 2736, {180, 251, 120, 8})),
        dlg::Hidden(dlg::Disabled(dlg::EditText(kRegDeactivationDate, {302, 249, 50, 12}, WS_BORDER))),
        dlg::Hidden(dlg::PushButton("<- Pr&ev", kRegPrev, {460, 290, 50, 14})),
        // Always.
        dlg::LText("FIELDS MARKED AS * ARE MANDATORY", kMandatoryNote, {10, 293, 160, 8}),
        dlg::LText("Reply :", 1738, {4, 310, 26, 8}),
        dlg::EditText(kRegStatus, {32, 308, 484, 12}, ES_READONLY | WS_BORDER | ES_AUTOHSCROLL),
        dlg::Hidden(dlg::EditText(kUsersPopup, {10, 160, 500, 12}, ES_READONLY | WS_BORDER)),
    }};

UserRegistrationState& UserRegistration() { return *Pointer(); }

// Creates the dialog, hidden, or returns the one that already exists, so repeated calls do not
// make a second. Returns 0 if it cannot be created.
Hwnd CreateUserRegistrationWindow(Hwnd mainWindow) {
  UserRegistrationState& s = UserRegistration();
  if (const Hwnd w = UserRegistrationWindow()) return w;
  s.mainWindow = mainWindow;
  const Hwnd dialog = CreateDialog(CLIENTREG, mainWindow, UserRegistrationDlgProc);
  if (!dialog) return 0;
  bool metrics = false;
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric tm;
    // A width of 0 is refused, since every column would then be zero pixels wide. If measuring
    // fails, the width already in the state is kept and the user is told.
    if (GetTextMetrics(dc, &tm) && tm.tmAveCharWidth > 0) {
      s.averageWidth = tm.tmAveCharWidth;
      metrics = true;
    }
    ReleaseDC(dialog, dc);
  }
  if (!metrics) MessageBox(mainWindow, "Get TextMetrics Failed", "Error", MB_OK | MB_ICONSTOP);
  // The heading needs one item, because an owner-drawn list is asked to draw its items and would
  // otherwise stay blank. Its data is not used.
  SendMessage(GetDlgItem(dialog, kRegHeader), LB_ADDSTRING, 0, 0);
  return dialog;
}

// The tabs are in the set because the dialog procedure sends an addition's answer to the single or
// the batch code by the current mode. Switching tabs while one is awaited would take the answer to
// the wrong place.
void EnableRegistrationButtons(bool on) {
  for (int id : {kRegAdd, kRegChange, kRegDownload, kRegTabs}) EnableWindow(UserRegistrationItem(id), on);
}

// Does nothing once the window is gone, so it can be called from a late answer.
void SetRegistrationStatus(std::string_view text) {
  if (const Hwnd w = UserRegistrationWindow()) SetDlgItemText(w, kRegStatus, text);
}

void SetSelectAllText(bool allSelected) {
  if (const Hwnd w = UserRegistrationWindow()) SetDlgItemText(w, kRegSelectAll, allSelected ? "Deselec&t All" : "Selec&t All");
}

// Wraps a body in a request and hands it to the services; additions and changes differ just in the
// code. The result is passed on, and -1 means it was not sent. The request lives on this stack, so
// the service has to take its bytes before it returns.
int SendRegistrationRequest(int32_t code, const protocol::UserRegistrationBody& body, uint16_t recordIndex,
                            Hwnd owner) {
  protocol::UserRegistrationRequest request{};
  request.code = code;
  request.tag = {recordIndex, UserRegistration().services.subTraderId()};
  request.body = body;
  return UserRegistration().services.sendRequest(&request, int(sizeof request), code, owner);
}

// Finds the list position that shows a store slot, or -1. It has to search, since sorting makes
// positions and slots differ: the record in slot 0 may be the last item.
int RegistrationListItem(int storeIndex) {
  const ListBox list = UsersList();
  for (int i = 0, n = list.Count(); i < n; ++i)
    if (int(list.ItemData(i)) == storeIndex) return i;
  return -1;
}

// Receives the window's own messages and the host's answers. A result of 0 leaves the message to
// the default handling, except for WM_COMPAREITEM, where the result is the order of the two items.
intptr_t UserRegistrationDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  UserRegistrationState& s = UserRegistration();
  // For the host's messages this is the record; it may be null, which the handlers check.
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: InitialiseUsers(dialog); return 1;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(dialog)) Hide(dialog);
      else Show(dialog);
      return 1;
    // Closing hides the window, so a download is not lost. A hidden window ignores the message.
    case WM_CLOSE:
      if (IsWindowVisible(dialog)) Hide(dialog);
      return 1;
    case WM_COMMAND: Command(dialog, int(LOWORD(wParam)), int(HIWORD(wParam))); return 1;
    case WM_NOTIFY:
      if (const auto* header = reinterpret_cast<const NmHdr*>(lParam);
          header && int(header->idFrom) == kRegTabs && header->code == TCN_SELCHANGE)
        ChangeTab(dialog);
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == kRegSaveUsersCommand) {
        SaveRegisteredUsers(dialog);
        return 1;
      }
      // Other system commands, such as moving and minimising, must go on to the default handling.
      return 0;
    case WM_CTLCOLORSTATIC:
      // Colours the mandatory fields note red. The message carries the control in lParam and its
      // drawing context in wParam, and the brush returned fills the background behind the text.
      if (Hwnd(lParam) == GetDlgItem(dialog, kMandatoryNote)) {
        const Hdc dc = reinterpret_cast<Hdc>(wParam);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return intptr_t(GetSysColorBrush(COLOR_3DFACE));
      }
      return 0;
    case kRegDownloadReplyMessage: TakeDownloadReply(wParam, data); return 1;
    case kRegPageMessage: TakePage(data); return 1;
    case kRegEndMessage: TakeEnd(data); return 1;
    case kRegAddReplyMessage:
      // Both modes send additions with the same code and get the same message back, so the mode
      // decides who takes the answer.
      if (s.mode == RegistrationMode::kBatchUpload) TakeBatchAddReply(wParam, data);
      else TakeAddReply(wParam, data);
      return 1;
    case kRegChangeReplyMessage: TakeChangeReply(wParam, data); return 1;
    // Accepted without any action.
    case kReg1189Message: return 1;
    case kRegBatchStepMessage: TakeBatchStep(wParam, lParam); return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kUsersRowHeight;
      return 1;
    case WM_COMPAREITEM:
      if (const auto* c = reinterpret_cast<const CompareItemStruct*>(lParam)) return Compare(*c);
      return 0;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) DrawUser(*item);
      return 1;
    // Frees the records and the brush but keeps the services, so the window can be created again.
    // The position is saved first, while the window still has one.
    case WM_DESTROY:
      SaveWindowPosition(kPositionName, dialog);
      s.store = RegistrationStore{};
      s.batch.clear();
      s.batch.shrink_to_fit();
      if (g_background) DeleteObject(HGdiObj(g_background));
      // Set to 0 so the next initialisation makes a new brush and does not draw with the deleted
      // one.
      g_background = 0;
      if (s.window == dialog) s.window = 0;
      // Told last, when the records and the window handle have been cleared.
      s.services.destroyed();
      return 0;
    default: return 0;
  }
}

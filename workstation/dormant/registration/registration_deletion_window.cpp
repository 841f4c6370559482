/*
 * Deletes chosen registrations at the host from a modal dialog, one request at a time.
 * OpenRegistrationDeletion copies the selected rows of the registration list into entries and runs
 * the dialog, whose procedure hands messages to the handlers above it. Submitting sends the first
 * selected row; the reply handler updates the store and the list and sends itself a step message,
 * which sends the next selected row. The list selection is thus the queue of work, and a row must
 * lose its selection once answered or it would be sent again. The handlers share one static state
 * object, which is emptied when the dialog ends.
 */
#include "workstation/dormant/registration/registration_deletion_window.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <cstring>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "workstation/dormant/registration/user_registration_window.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;
using protocol::FixedText;

namespace {

constexpr int kDeletionPopup = 7010;
constexpr int kDeletionRowHeight = 20;
constexpr ColorRef kDeletionBackground = RGB(192, 220, 192);
// Column widths in average characters, in the order of kHeadings. With the default width of 8
// pixels the first column takes 20 * 8 = 160 pixels, so the second starts at 161, after the one
// pixel margin.
constexpr int kWidths[] = {20, 32, 32, 10};
constexpr std::string_view kHeadings[] = {"User Id", "First Name", "Last Name", "Active"};

// Pixels per character of kWidths; 8 stands until InitialiseDeletion has measured the device
// context.
int g_averageWidth = 8;
// The list box's own procedure, kept when the list is subclassed so that DeletionListProc can pass
// messages on to it.
WndProc g_deletionListProc = nullptr;

// Gives 0 for a handle that no longer names a window, so the helpers below never address a
// destroyed dialog.
Hwnd DeletionWindow() {
  const Hwnd w = RegistrationDeletion().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}
Hwnd DeletionItem(int id) { return GetDlgItem(DeletionWindow(), id); }
ListBox DeletionList() { return ListBox(DeletionItem(kDelList)); }
void Status(std::string_view text) { SetDlgItemText(DeletionWindow(), kDelStatus, text); }

// The index is a position in entries, not a row of the list. A negative number cast to size_t
// becomes huge and gives null like any other index out of range.
RegistrationDeletionEntry* EntryAt(size_t index) {
  auto& e = RegistrationDeletion().entries;
  return index < e.size() ? &e[index] : nullptr;
}

void EnableButtons(bool on) {
  for (int id : {kDelClose, kDelSubmit, kDelSelectAll}) EnableWindow(DeletionItem(id), on);
}

void DrawDeletion(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const bool header = item.CtlID == kDelHeader;
  // Windows reports item 0xFFFFFFFF when an empty list box has the focus: there is no entry to
  // draw, just the focus. A pure focus change needs no new text either.
  if (!header && (item.itemID == 0xFFFFFFFFu || item.itemAction == ODA_FOCUS))
    return DrawFocusOnBackground(item, 0, kDeletionBackground);
  // Goes by the item data and not by the row number, because rows move up when a deleted one is
  // removed while entries keeps its order.
  const RegistrationDeletionEntry* e = header ? nullptr : EntryAt(item.itemData);
  if (!header && !e) return;
  FillRect(item.hDC, &item.rcItem, HBrush(GetStockObject(WHITE_BRUSH)));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, RGB(0, 0, 0));
  int x = item.rcItem.left + 1;
  for (int c = 0; c < 4; ++c) {
    Rect cell = item.rcItem;
    cell.left = x;
    cell.right = x + kWidths[c] * g_averageWidth;
    std::string text(kHeadings[c]);
    if (!header) {
      if (c == 0) text = protocol::RegistrationUserIdText(e->userId);
      if (c == 1) text = FixedText(e->firstName);
      if (c == 2) text = FixedText(e->lastName);
      // A flag of zero is drawn as a blank, which keeps a NUL character out of the text.
      if (c == 3) text = std::string(1, e->active ? e->active : ' ');
    }
    DrawText(item.hDC, text, &cell, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    x = cell.right;
  }
  // The header has neither selection nor focus to show. For list rows both come after the text,
  // because the white fill above would wipe them out if they were drawn first.
  if (header) return;
  if (item.itemState & ODS_SELECTED) DrawItemSelection(item, 0);
  if (item.itemState & ODS_FOCUS) DrawFocusOnBackground(item, 0, kDeletionBackground);
}

LResult DeletionListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  // The host text of the item with the focus.
  ShowHostTextPopup(list, message, RegistrationDeletion().popup, DeletionWindow(), [list](int item) {
    // The row with the caret is preferred to the one passed in; that one serves when the list
    // reports no caret (a negative index). An entry that was not refused has an empty host text.
    const int focus = int(SendMessage(list, LB_GETCARETINDEX, 0, 0));
    const RegistrationDeletionEntry* e = EntryAt(ListBox(list).ItemData(focus >= 0 ? focus : item));
    return e ? std::string(FixedText(e->hostText)) : std::string();
  });
  return CallWindowProc(g_deletionListProc, list, message, wParam, lParam);
}

// An LParam of -1 makes LB_SETSEL act on all rows at once, which works because the template gives
// the list LBS_MULTIPLESEL.
void SelectEvery(bool on) { SendMessage(DeletionList().Handle(), LB_SETSEL, on ? 1 : 0, LParam(-1)); }

void InitialiseDeletion(Hwnd dialog) {
  RegistrationDeletionState& s = RegistrationDeletion();
  // Must come first: DeletionList and Status find their controls through this handle.
  s.window = dialog;
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric tm;
    // A width of zero is refused too, since it would put the four columns on top of each other.
    // The device context is released before the box is shown, on both paths.
    const bool ok = GetTextMetrics(dc, &tm) && tm.tmAveCharWidth > 0;
    ReleaseDC(dialog, dc);
    if (!ok) {
      MessageBox(dialog, "Get TextMetrics Failed", "Error", MB_OK | MB_ICONSTOP);
      EndDialog(dialog, 0);
      return;
    }
    g_averageWidth = tm.tmAveCharWidth;
  }
  SetWindowText(dialog, "KDP/GAQ User Registration Deletion");
  // The header is a list box with a single item that carries no data of use; the item exists so
  // that Windows asks for it to be drawn.
  SendMessage(GetDlgItem(dialog, kDelHeader), LB_ADDSTRING, 0, 0);
  // Each row carries its index in entries. Once row 0 is removed, the new row 0 still carries 1
  // and so finds its own entry.
  for (size_t i = 0; i < s.entries.size(); ++i) DeletionList().AddData(uintptr_t(i));
  s.popup = GetDlgItem(dialog, kDeletionPopup);
  Rect area{};
  // A client rectangle starts at 0,0, so right and bottom are the list's width and height; the
  // popup gets the same width and is placed by that height.
  GetClientRect(GetDlgItem(dialog, kDelList), &area);
  MoveWindow(s.popup, 25, area.bottom + 75, area.right, 24, false);
  g_deletionListProc = SubclassWindow(GetDlgItem(dialog, kDelList), DeletionListProc);
  ClearRegistrationForm();
  UserRegistration().services.deletionWindow(dialog);
  // LB_SETSEL sends no LBN_SELCHANGE, so SelectionChanged does not run and the flag, the status
  // and the button text are set by hand below.
  SelectEvery(true);
  s.selectAll = true;
  char text[64];
  std::snprintf(text, sizeof text, "%ld Record(s) Selected", long(s.entries.size()));
  Status(text);
  SetDlgItemText(dialog, kDelSelectAll, "Deselec&t All");
}

void SelectionChanged() {
  RegistrationDeletionState& s = RegistrationDeletion();
  const int n = DeletionList().Count();
  // An empty list does not count as fully selected. With 3 rows, 3 selected offers to deselect,
  // while 2 selected offers to select.
  s.selectAll = n > 0 && int(DeletionList().SelectedItems().size()) == n;
  SetDlgItemText(DeletionWindow(), kDelSelectAll, s.selectAll ? "Deselec&t All" : "Selec&t All");
  Status("");
}

void SelectAllDeletions() {
  ToggleListSelection(DeletionList().Handle(), RegistrationDeletion().selectAll, Status, [](bool all) {
    SetDlgItemText(DeletionWindow(), kDelSelectAll, all ? "Deselec&t All" : "Selec&t All");
  });
}

// The first selected item goes out; false (after its box) when not sent.
bool SendFirstSelectedDeletion(Hwnd dialog) {
  RegistrationDeletionState& s = RegistrationDeletion();
  const std::vector<int> items = DeletionList().SelectedItems();
  if (items.empty()) return false;
  // Row and entry are kept apart because they drift: after the first of three rows is deleted, the
  // next request has row 0 but entry 1.
  s.itemInFlight = items[0];
  s.entryInFlight = int(DeletionList().ItemData(items[0]));
  SendMessage(DeletionList().Handle(), LB_SETCARETINDEX, WParam(items[0]), 0);
  const RegistrationDeletionEntry* e = EntryAt(size_t(s.entryInFlight));
  // The state is marked as awaiting after a successful send, so a failed one leaves nothing for
  // TakeReply to match.
  if (!e || SendRegistrationDeletion(e->storeIndex, dialog) == -1) {
    s.awaiting = false;
    MessageBox(dialog, "Error Sending Delete Request", "Error!", MB_OK);
    return false;
  }
  s.awaiting = true;
  return true;
}

void SubmitDeletion(Hwnd dialog) {
  RegistrationDeletionState& s = RegistrationDeletion();
  const std::optional<std::vector<int>> items =
      CheckedListSelection(DeletionList().Handle(), dialog, "User Reg (Batch Delete) : Memory Allocation Failure", Status);
  if (!items) return;
  s.runTotal = long(items->size());
  // The No button is the default, so a hasty Enter deletes nothing.
  if (MessageBox(dialog, "Do you want to delete the selected records?", "WARNING",
                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return;
  // Reset after the confirmation, so answering No keeps the count of the previous run.
  s.accepted = 0;
  Status(" Please Wait...");
  // The buttons are disabled after the send has worked; a failure here returns with them still
  // usable.
  if (!SendFirstSelectedDeletion(dialog)) return;
  EnableButtons(false);
  if (s.selectAll) {
    SetDlgItemText(dialog, kDelSelectAll, "Selec&t All");
    s.selectAll = false;
  }
}

// The record must hold at least a whole UserRegistrationReply; it is copied to a local before its
// fields are read. A null record is handled as a failed operation.
void TakeReply(Hwnd dialog, WParam wParam, const uint8_t* record) {
  RegistrationDeletionState& s = RegistrationDeletion();
  if (wParam == kRegFailed || !record) {
    s.awaiting = false;
    RegistrationBeep();
    SendMessage(dialog, kDelStepMessage, kRegFailed, 0);
  } else {
    protocol::UserRegistrationReply reply;
    std::memcpy(&reply, record, sizeof reply);
    // The entry index is -1 before the first send; it is raised to 0 here, and the awaiting flag
    // then refuses the reply. The tag is compared in 16 bits, the width in which the index was
    // handed to the request.
    const RegistrationDeletionEntry* e = EntryAt(size_t(std::max(s.entryInFlight, 0)));
    // Only the answer for the registration in flight is taken.
    if (!s.awaiting || !e || reply.tag.recordIndex != uint16_t(e->storeIndex)) return;
    // Cleared before the step message, because TakeStep may send the next request and set it
    // again; clearing it afterwards would make that request's answer be dropped. A repeated answer
    // finds it false and is ignored.
    s.awaiting = false;
    UserRegistration().services.toMessageScreen(kRegChangeReplyMessage, record, sizeof reply);
    const int item = s.itemInFlight;
    if (reply.status == 0) {
      MarkRegistrationDeleted(e->storeIndex, record + offsetof(protocol::UserRegistrationReply, stamp));
      DeletionList().SetSel(item, false);
      DeletionList().DeleteString(item);
      InvalidateRect(DeletionList().Handle(), nullptr, true);
      // SendMessage returns after TakeStep has finished, so the row must already be gone by now or
      // it would be picked again as the first selected one.
      SendMessage(dialog, kDelStepMessage, 1, 0);
    } else {
      RegistrationBeep();
      // A refused row stays in the list with the host's reason for the popup. It is deselected so
      // that the run goes on to the next row instead of repeating this one.
      if (RegistrationDeletionEntry* entry = EntryAt(size_t(s.entryInFlight)))
        protocol::SetFixedText(entry->hostText, FixedText(reply.text));
      DeletionList().SetSel(item, false);
      InvalidateRect(DeletionList().Handle(), nullptr, true);
      SendMessage(dialog, kDelStepMessage, 0, 0);
    }
  }
  EnableButtons(true);
  SetFocus(dialog);
}

void TakeStep(Hwnd dialog, WParam outcome) {
  RegistrationDeletionState& s = RegistrationDeletion();
  char text[80];
  if (outcome == kRegFailed) {
    MessageBox(dialog, "Operation Failed.\nAborting Batch Submission", "!Error!", MB_OK | MB_ICONSTOP);
    std::snprintf(text, sizeof text, " %d   Record(s) Added", s.accepted);
    Status(text);
    EnableButtons(true);
    SetFocus(dialog);
    return;
  }
  // An outcome of 1 is an accepted deletion; 0 is a refusal, which leaves the count alone but
  // still moves the run on.
  if (outcome == 1) {
    ++s.accepted;
    std::snprintf(text, sizeof text, "Selected : %ld  Submitted : %d", s.runTotal, s.accepted);
    Status(text);
  }
  // What remains is read from the list anew instead of being counted down, so the selection as it
  // stands now decides whether another request goes out.
  std::vector<int> left;
  if (ReadSelection(DeletionList().Handle(), left) == SelectionRead::kNoRoom) {
    ShowSelectionRoomError(dialog, "Client Reg Deletion : Memory Allocation Failure");
    EnableButtons(true);
    return;
  }
  if (!left.empty()) {
    if (!SendFirstSelectedDeletion(dialog)) EnableButtons(true);
    return;
  }
  // Reached when no row is selected any more. Of 5 selected with 1 refused this shows 5 selected
  // and 4 submitted.
  std::snprintf(text, sizeof text, "Selected : %ld  Submitted : %d", s.runTotal, s.accepted);
  Status(text);
  InvalidateRect(DeletionList().Handle(), nullptr, true);
  // The registration list shows the same store, whose flags have changed, so it is repainted as
  // well.
  InvalidateRect(GetDlgItem(UserRegistration().window, kRegList), nullptr, true);
  EnableButtons(true);
  SetFocus(dialog);
}

void Close(Hwnd dialog) {
  RegistrationDeletionState& s = RegistrationDeletion();
  UserRegistrationState& reg = UserRegistration();
  reg.services.deletionWindow(0);
  s.selectAll = false;
  reg.selectAll = false;
  const Hwnd regList = GetDlgItem(reg.window, kRegList);
  // This raises no LBN_SELCHANGE, hence the flag, the status and the button text of the
  // registration window are reset separately.
  SendMessage(regList, LB_SETSEL, 0, LParam(-1));
  InvalidateRect(regList, nullptr, true);
  SetRegistrationStatus("");
  SetSelectAllText(false);
  // Emptied while the list still exists: a repaint that comes before the dialog is gone gets null
  // from EntryAt and draws nothing.
  s.entries.clear();
  s.window = 0;
  EndDialog(dialog, 1);
}

}  // namespace

// The header box ends at 6 + 14 = 20, exactly where the list begins, and both are 388 wide, so
// headings and columns line up. The popup field starts hidden.
const DialogTemplate DELBOX{
    "DELBOX",
    "KDP/GAQ User Registration Deletion",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    DlgRect{0, 0, 400, 204},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::Control("", kDelHeader, WC_LISTBOX, WS_BORDER | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                     {6, 6, 388, 14}),
        dlg::ListBox(kDelList, {6, 20, 388, 122},
                     LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                         WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::Hidden(dlg::EditText(kDeletionPopup, {6, 144, 388, 12}, ES_READONLY | WS_BORDER)),
        dlg::PushButton("&Submit", kDelSubmit, {6, 162, 50, 14}),
        dlg::PushButton("Se&lect All", kDelSelectAll, {62, 162, 56, 14}),
        dlg::PushButton("&Close", kDelClose, {344, 162, 50, 14}),
        dlg::LText("Reply", -1, {6, 186, 22, 8}),
        dlg::Disabled(dlg::EditText(kDelStatus, {30, 184, 364, 12}, ES_READONLY | WS_BORDER | ES_AUTOHSCROLL)),
    }};

// Created on the first call and kept for the life of the program, so there is one state for one
// dialog at a time.
RegistrationDeletionState& RegistrationDeletion() {
  static RegistrationDeletionState state;
  return state;
}

void OpenRegistrationDeletion(Hwnd owner) {
  UserRegistrationState& reg = UserRegistration();
  const Hwnd list = GetDlgItem(owner, kRegList);
  const std::optional<std::vector<int>> items =
      CheckedListSelection(list, owner, "User Reg (Deletion) : Memory Allocation Failure", SetRegistrationStatus);
  if (!items) return;
  RegistrationDeletionState& s = RegistrationDeletion();
  s.entries.clear();
  const ListBox l(list);
  try {
    // Room for the whole selection is taken here, so the push_back calls below need no further
    // memory and this is the one place that handles its lack.
    s.entries.reserve(items->size());
  } catch (const std::bad_alloc&) {
    return ShowSelectionRoomError(owner, "User Reg (Deletion) : Memory Allocation Failure");
  }
  for (int item : *items) {
    const uintptr_t index = l.ItemData(item);
    const RegisteredUserRecord* r = RegistrationAt(reg.store, index);
    // Rows without a stored record and those already deleted are passed over: 5 selected with 2 of
    // them deleted gives 3 entries.
    if (!r || r->body.active == 'D') continue;
    RegistrationDeletionEntry e;
    e.userId = r->body.userId;
    protocol::SetFixedText(e.firstName, FixedText(r->body.firstName));
    protocol::SetFixedText(e.lastName, FixedText(r->body.lastName));
    e.active = r->body.active;
    e.storeIndex = uint32_t(index);
    s.entries.push_back(e);
  }
  if (s.entries.empty()) {
    MessageBeep(MB_ICONEXCLAMATION);
    SetRegistrationStatus("Record Can Not Be Loaded For Active Terminal As \"Delete\"");
    return;
  }
  // An answer still under way from an earlier run must not be taken for one of this run.
  s.awaiting = false;
  if (DialogBox(DELBOX, owner, RegistrationDeletionDlgProc) == -1)
    MessageBox(reg.mainWindow, " failed to Create Client Reg. Delete  Dialog", "ERROR!", MB_OK);
  // DialogBox returns once the dialog has ended. Cleaning up here also covers the ends that do not
  // pass through Close, such as a failed creation or failed text metrics.
  s.window = 0;
  s.entries.clear();
  reg.services.deletionWindow(0);
}

int SendRegistrationDeletion(uint32_t storeIndex, Hwnd window) {
  UserRegistrationState& reg = UserRegistration();
  const RegisteredUserRecord* r = RegistrationAt(reg.store, storeIndex);
  if (!r) return -1;
  // The change is made on a copy, so the store stays as it was until the host accepts;
  // MarkRegistrationDeleted then repeats it there.
  protocol::UserRegistrationBody body = r->body;
  // Just an active registration gets today's trading date as its deactivation date; one with
  // another flag keeps the date it has.
  if (r->body.active == 'Y') protocol::SetFixedText(body.deactivationDate, reg.services.tradingDate());
  body.active = 'D';
  return SendRegistrationRequest(protocol::code::kUserRegistrationChange, body, uint16_t(storeIndex), window);
}

void MarkRegistrationDeleted(uint32_t storeIndex, const uint8_t* stamp6) {
  UserRegistrationState& reg = UserRegistration();
  RegisteredUserRecord* r = RegistrationAt(reg.store, storeIndex);
  if (!r) return;
  // Must precede the next assignment, which overwrites the flag tested here.
  if (r->body.active == 'Y') protocol::SetFixedText(r->body.deactivationDate, reg.services.tradingDate());
  r->body.active = 'D';
  // Reads as many bytes as the stored stamp has, so the caller must supply at least that many.
  std::memcpy(&r->stamp, stamp6, sizeof r->stamp);
}

intptr_t RegistrationDeletionDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: InitialiseDeletion(dialog); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDelSubmit: SubmitDeletion(dialog); return 1;
        case kDelSelectAll: SelectAllDeletions(); return 1;
        case kDelClose: Close(dialog); return 1;
        case kDelList:
          if (HIWORD(wParam) == LBN_SELCHANGE) SelectionChanged();
          return 1;
        // The focus is moved before the dialog closes; the Close button and WM_CLOSE skip this
        // step.
        case IDCANCEL:
          FocusVisibleWindowBelow(dialog);
          Close(dialog);
          return 1;
        default: return 1;
      }
    case WM_CLOSE: Close(dialog); return 1;
    case kDelReplyMessage: TakeReply(dialog, wParam, reinterpret_cast<const uint8_t*>(lParam)); return 1;
    case kDelStepMessage: TakeStep(dialog, wParam); return 1;
    // Windows asks for the row height of a fixed owner-drawn list before WM_INITDIALOG, so the
    // answer must not depend on anything set up there.
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kDeletionRowHeight;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) DrawDeletion(*item);
      return 1;
    default: return 0;
  }
}

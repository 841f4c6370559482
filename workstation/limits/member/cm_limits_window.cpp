/*
 * Runs the CM limits window: it asks for a download, collects the pages in the table, shows them
 * in a callback list, and changes one limit by hand or many from a file. Host answers arrive later
 * as messages in CmLimitsDlgProc, so each flow is split between a sender and a handler that meet
 * in the shared CmLimitsWindowState. An upload sends one record at a time, and the answer to one
 * record sends the next. SetUp comes before all of this, since it records the window and list
 * handles and allocates the table.
 */
#include "workstation/limits/member/cm_limits_window.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "ipc/private_messages.h"
#include "workstation/derivatives/loaderrors/load_errors_file.h"
#include "ipc/ums_queue.h"
#include "platform/window/beep.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/member/capital_amounts.h"
#include "workstation/limits/member/capital_caution_box.h"
#include "workstation/limits/member/capital_requests.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"

using namespace platform;

namespace {

constexpr int kReplyBytes = 52;
constexpr int kEndBytes = 12;
constexpr int kSetNoticeBytes = 68;
// The smaller of the largest notice and the queue's message size, so parsing stays within both.
constexpr size_t kNoticeBytes = std::min(protocol::kCapitalInfoNoticeMaxBytes, size_t(ipc::kUmsMessageSize));
constexpr std::string_view kInProgress = "TM/CM Request Processing in Progress Please Wait";
constexpr std::string_view kNoSlot = "No free slot! Unable to send Download Query to backend !";
constexpr int kMaxUploadLines = kCmUploadMaxRecords + 1;  // the header and 1000 records

std::unique_ptr<CmLimitsWindowState> MakeCmLimitsState() {
  auto s = std::make_unique<CmLimitsWindowState>();
  CmLimitsServices& v = s->services;
  v.showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  v.checkToolbarButton = CheckToolbarButton;
  v.enableToolbarButton = EnableToolbarButton;
  // No choice becomes an empty path, which the callers take as a cancel.
  v.chooseLoadFile = [](Hwnd owner) { return ChooseLoadFile(owner, 30).value_or(std::string()); };
  v.chooseSaveFile = [](Hwnd owner) {
    std::string path;
    ChooseSaveFile(owner, 30, path, 2);
    return path;
  };
  v.playSound = PlayMessageSound;
  v.traderId = [] { return HostLink().traderId; };
  v.memberId = [] { return HostLink().memberId; };
  v.clearingMemberLogon = [] { return false; };
  v.mainWindow = [] { return HostLink().mainWindow; };
  v.setTradeLimitField = [](int, const std::string&) {};
  v.runCautionBox = RunCapitalCautionBox;
  v.copyToMessageScreen = [](const uint8_t* notice, const std::string& text) {
    if (HostLink().messageScreenState == 1) CopyToMessageScreen(3, notice, text, 4, 1);
  };
  return s;
}

// Built on first use. A reset replaces the whole object, so references from CmLimitsWindow() must
// not be kept across it.
std::unique_ptr<CmLimitsWindowState>& CmLimitsStatePointer() {
  static std::unique_ptr<CmLimitsWindowState> state = MakeCmLimitsState();
  return state;
}

CmLimitsWindowState& CmState() { return CmLimitsWindow(); }

void CmStatus(std::string_view text) {
  // Does nothing without a window, so code that reports a status need not check for one.
  if (CmState().window) SetDlgItemText(CmState().window, kCmStatusLine, text);
}
void EnableId(Hwnd w, int id, bool enable) { EnableWindow(GetDlgItem(w, id), enable); }
void ShowId(Hwnd w, int id, bool show) { ShowWindow(GetDlgItem(w, id), show ? SW_SHOW : SW_HIDE); }
int CmBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type = MB_OK) {
  return CmState().services.showBox(owner, text, caption, type);
}

std::vector<DialogItem> CmLimitItems() {
  const uint32_t ro = ES_READONLY | WS_BORDER;
  return {
      dlg::LText("Clearing Member Code", -1, {6, 6, 80, 10}),
      dlg::EditText(kCmMemberCodeField, {88, 4, 60, 12}, ro),
      dlg::LText("Allocated Collateral", -1, {160, 6, 80, 10}),
      dlg::EditText(kCmAllocatedField, {242, 4, 70, 12}, ro | ES_RIGHT),
      dlg::LText("Utilised Collateral", -1, {6, 22, 80, 10}),
      dlg::EditText(kCmUtilisedField, {88, 20, 60, 12}, ro | ES_RIGHT),
      dlg::LText("Available Collateral", -1, {160, 22, 80, 10}),
      dlg::EditText(kCmAvailableField, {242, 20, 70, 12}, ro | ES_RIGHT),
      dlg::Hidden(dlg::LText("Total Capital Adequacy", -1, {6, 36, 80, 10})),
      dlg::Hidden(dlg::EditText(kCmTotalAdequacyField, {88, 36, 60, 12}, ro)),
      dlg::LText("*Limits are in lakhs", -1, {242, 36, 70, 10}),
      dlg::ListView(kCmLimitList, {6, 48, 336, 150}, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER),
      dlg::Hidden(dlg::EditText(kCmLimitEdit, {0, 0, 60, 12}, ES_NUMBER | WS_BORDER)),
      dlg::EditText(kCmStatusLine, {6, 202, 336, 12}, ES_READONLY),
      dlg::PushButton("&Export", kCmExportButton, {6, 218, 50, 14}, WS_TABSTOP),
      dlg::PushButton("&Refresh", kCmRefreshButton, {62, 218, 50, 14}, WS_TABSTOP),
      // Shown, unlike the template's: an administrator needs the change and the upload.
      dlg::PushButton("&Load", kCmLoadButton, {118, 218, 50, 14}, WS_TABSTOP),
      dlg::PushButton("&Change", kCmChangeButton, {174, 218, 50, 14}, WS_TABSTOP),
      dlg::Hidden(dlg::PushButton("&Submit", kCmSubmitButton, {230, 218, 50, 14}, WS_TABSTOP)),
  };
}

// Wraps the current handle on each call. The handle is 0 once the window is destroyed, which is
// why several callers test `list` first.
ListView List() { return ListView(CmState().list); }

void FillList() {
  const ListView list = List();
  list.DeleteAllItems();
  // The item carries its row index, not its text; OnNotify looks the text up when the list asks.
  // Item i therefore shows table row i, and after a sort a redraw is enough.
  for (int32_t i = 0; i < CmState().table.count; ++i) list.InsertCallbackItem(i, LParam(i));
}

void ClearRows() {
  CmLimitsWindowState& s = CmState();
  if (s.list) List().DeleteAllItems();
  // Goes over the whole capacity, not just the live rows. The vector keeps its size, so a store
  // that has grown is reused by the next download.
  for (int32_t i = 0; i < int32_t(s.table.rows.size()); ++i) ClearCmLimitRow(s.table, i);
  s.table.count = 0;
  s.table.received = 0;
  s.table.growthFailed = false;
}

// Starts a download; false when no slot was free (the box has been shown).
bool StartDownload(Hwnd dialog) {
  // The route must point here before the query leaves, or the answers would go to the window that
  // asked last.
  SetCapitalInfoRequester(0);
  if (SendCapitalInfoQuery() < 0) {
    CmBox(dialog, kNoSlot, "Error");
    return false;
  }
  // Old rows go after the request has been accepted, so a failed send leaves them on the screen.
  // Resetting the received count here lets OnDownloadEnd check this download alone.
  ClearRows();
  CmStatus("");
  // The buttons stay disabled until a failed reply or the end message enables them again.
  DisableCmLimitButtons();
  return true;
}

// Ends the edit without saving: it hides the edit box, swaps Submit back for Change and forgets
// the row. It is also used after a limit has been set or refused, and it blanks the status line,
// so callers write their own status afterwards.
void CancelCmLimitEdit() {
  CmLimitsWindowState& s = CmState();
  const Hwnd w = s.window;
  if (!w) return;
  CmStatus("");
  ShowId(w, kCmLimitEdit, false);
  InvalidateRect(s.list, nullptr, true);
  ShowId(w, kCmSubmitButton, false);
  EnableId(w, kCmSubmitButton, false);
  ShowId(w, kCmChangeButton, true);
  EnableId(w, kCmChangeButton, true);
  s.editActive = false;
  s.editRow = -1;
  SetFocus(s.list);
}

// true when the command may go on.
bool ConfirmCmLimitEdit() {
  CmLimitsWindowState& s = CmState();
  if (!s.editActive) return true;
  // Yes means go on editing: the focus returns to the edit box and the caller must stop. No, the
  // default button, drops the edit and lets the command run.
  if (CmBox(s.window, "Do you want enter some value on EditBox?", "Group Limits",
          MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
    SetFocus(GetDlgItem(s.window, kCmLimitEdit));
    return false;
  }
  CancelCmLimitEdit();
  return true;
}

// Toggles the window. Showing it starts a fresh download, and hiding it first takes away the
// Submit button.
void ShowOrHide(Hwnd dialog) {
  CmLimitsWindowState& s = CmState();
  if (!IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_SHOW);
    BringWindowToTop(dialog);
    s.services.enableToolbarButton(kCmLimitsToolbarButton, true);
    s.services.checkToolbarButton(kCmLimitsToolbarButton, true);
    // Without a free slot no rows would come, so the window is hidden again and its toolbar button
    // released.
    if (!StartDownload(dialog)) {
      ShowWindow(dialog, SW_HIDE);
      s.services.checkToolbarButton(kCmLimitsToolbarButton, false);
    }
    return;
  }
  ShowId(dialog, kCmSubmitButton, false);
  EnableId(dialog, kCmSubmitButton, false);
  ShowWindow(dialog, SW_HIDE);
  s.services.checkToolbarButton(kCmLimitsToolbarButton, false);
  s.services.enableToolbarButton(kCmLimitsToolbarButton, true);
  // Yes keeps the edit for when the window shows again.
  ConfirmCmLimitEdit();
}

void Refresh(Hwnd dialog) {
  if (!ConfirmCmLimitEdit()) return;
  // A second start during a download would clear the rows and the received count while pages of
  // the first may still arrive, and the totals would no longer agree.
  if (CapitalRequests().requestInProgress) {
    CmBox(dialog, kInProgress, "!Message!");
    return;
  }
  StartDownload(dialog);
}

std::string ReplyText(const protocol::CapitalReply& r) {
  // The text may fill its field without a terminator, so its length is bounded by the field size.
  return std::string(r.errorText, strnlen(r.errorText, sizeof r.errorText));
}

// A delivered reply, forwarded to the common message screen; none (with the
// failure box) when the request failed on the way.
std::optional<protocol::CapitalReply> TakeReply(Hwnd dialog, WParam wParam, const uint8_t* reply, int32_t code,
                                                std::string_view failure) {
  if (wParam == ipc::kHandedRefusal || !reply) {
    // Enabled again because after a failure no further message will do it, and the user needs
    // Refresh to retry.
    EnableCmLimitButtons();
    MessageBeep(MB_ICONHAND);
    CmBox(dialog, failure, "OE : !Host Error!", MB_OK | MB_ICONERROR);
    return std::nullopt;
  }
  ForwardReplyToMessageScreen(code, reply, kReplyBytes);
  protocol::CapitalReply r{};
  // Copied instead of cast, since a byte buffer promises no alignment for the structure.
  std::memcpy(&r, reply, sizeof r);
  return r;
}

void OnQueryReply(Hwnd dialog, WParam wParam, const uint8_t* reply) {
  const std::optional<protocol::CapitalReply> r =
      TakeReply(dialog, wParam, reply, protocol::kCapitalInfoCode, "Query For Download Failed");
  // Status 0 means that the query was accepted and the pages follow, so the buttons stay disabled
  // until OnDownloadEnd. Any other status ends the download here with the host's text.
  if (r && r->status != 0) {
    CmStatus(ReplyText(*r));
    EnableCmLimitButtons();
  }
}

// The clearing member's own figures and the trade limits window's collateral fields.
void RefreshCollateralFigures(const std::vector<protocol::CapitalInfoEntry>& entries) {
  CmLimitsWindowState& s = CmState();
  const bool cm = s.services.clearingMemberLogon();
  const int32_t trader = s.services.traderId();
  const bool admin = trader == 0 || trader == 200;
  // Each matching entry overwrites the same fields, so the last match in the page is the one left
  // showing.
  for (const protocol::CapitalInfoEntry& e : entries) {
    if (e.segment == '1') {
      s.services.setTradeLimitField(959, CollateralAmountText(e.allocated));
      s.services.setTradeLimitField(960, CollateralAmountText(e.available));
      // Segment '1' has its own pair of fields, 959 and 960, and must not reach 961 and 958 below.
      continue;
    }
    if (cm) {
      if (!IsOwnCapitalEntry(e.memberKind)) continue;
      if (s.window) {
        SetDlgItemText(s.window, kCmMemberCodeField, std::to_string(e.memberCode));
        SetDlgItemText(s.window, kCmAllocatedField, LakhsText(e.allocated));
        SetDlgItemText(s.window, kCmUtilisedField, LakhsText(e.utilised));
        SetDlgItemText(s.window, kCmAvailableField, LakhsText(e.available));
      }
    } else if (!admin || e.memberCode != trader) {
      continue;
    }
    s.services.setTradeLimitField(961, CollateralAmountText(e.allocated));
    s.services.setTradeLimitField(958, CollateralAmountText(e.available));
  }
}

// Closes a download by comparing the host's total with the entries received. The list is filled
// here, not page by page, so the user sees sorted rows from a complete download.
void OnDownloadEnd(Hwnd dialog, const uint8_t* message) {
  CmLimitsWindowState& s = CmState();
  if (!message) return;
  ForwardReplyToMessageScreen(protocol::kCapitalInfoEndCode, message, kEndBytes);
  // Done before the total is examined, so each outcome below leaves the window usable.
  EnableCmLimitButtons();
  protocol::CapitalInfoEnd end{};
  std::memcpy(&end, message, sizeof end);
  if (end.count == 0) {
    CmStatus("No Records Present For TM/CM Limits");
    CmBox(dialog, "No Record Present", "ERROR!");
    s.table.count = 0;
    return;
  }
  if (end.count < 0) return;
  // The total covers skipped entries too, while the text gives the stored rows. If 30 entries came
  // and 2 were the clearing member's own, 30 equals 30 and the text says 28.
  if (end.count == s.table.received) {
    char text[96];
    std::snprintf(text, sizeof text, "%d Records Downloaded successfully", s.table.count);
    CmStatus(text);
    // A fresh download starts in ascending order of column 4, which CompareCmLimitRows orders by
    // the amount used.
    s.sortColumn = 4;
    s.sortDescending = false;
    SortCmLimitRows(s.table, s.sortColumn, s.sortDescending);
    FillList();
    return;
  }
  CmBox(dialog, "Mismatch in downloaded and received No. of records for CM Limits", "ERROR!");
  s.table.received = 0;
}

void OnColumnClick(int column) {
  CmLimitsWindowState& s = CmState();
  s.sortColumn = column;
  SortCmLimitRows(s.table, column, s.sortDescending);
  // Flipped after the sort, so the next click runs the other way. The direction is shared by the
  // columns: after a download, a click on column 0 sorts ascending and a following click on column
  // 1 descending.
  s.sortDescending = !s.sortDescending;
  if (s.list) List().RedrawItems(0, List().ItemCount() - 1);
}

void StartEdit(Hwnd dialog) {
  CmLimitsWindowState& s = CmState();
  const ListView list = List();
  s.editRow = list.NextItem(-1, LVNI_SELECTED);
  s.uploadMode = false;
  s.editActive = true;
  if (s.editRow < 0) return;
  // The cell is given in the list's coordinates, but the edit box is a child of the dialog. Going
  // through screen coordinates turns one into the other, so the box lands on the Trading Limit
  // cell wherever the list is scrolled.
  Rect cell = list.SubItemRect(s.editRow, 1);
  Point corner{cell.left, cell.top};
  ClientToScreen(s.list, &corner);
  ScreenToClient(dialog, &corner);
  const Hwnd edit = GetDlgItem(dialog, kCmLimitEdit);
  MoveWindow(edit, corner.x, corner.y, cell.right - cell.left + 1, cell.bottom - cell.top + 2, true);
  ShowWindow(edit, SW_SHOW);
  BringWindowToTop(edit);
  SetFocus(edit);
  SendMessage(edit, EM_LIMITTEXT, 12, 0);
  std::string text = list.ItemText(s.editRow, 1);
  std::erase(text, ',');
  // The cell text is padded to eight characters: "  150.00" must become "150.00" before it is
  // edited.
  std::erase(text, ' ');
  SetWindowText(edit, text);
  // Selects the whole text, so the first key typed replaces the old amount.
  SendMessage(edit, EM_SETSEL, 0, -1);
  CmStatus("Press [Enter Key] to Save and [Escape Key] to Cancel");
  ShowId(dialog, kCmSubmitButton, true);
  EnableId(dialog, kCmSubmitButton, true);
  ShowId(dialog, kCmChangeButton, false);
  EnableId(dialog, kCmChangeButton, false);
}

// The edit's text as a whole number of paise: digits only, never wrapped.
bool ReadEditAmount(Hwnd dialog, int64_t& value) {
  const std::string text = GetDlgItemText(dialog, kCmLimitEdit);
  // The amount is checked by the upload parser, as a line for member 0 against a table whose
  // single row has member code 0. Typed and uploaded amounts thus obey the same rules. On an error
  // `value` is left unchanged.
  CmLimitTable probe;
  probe.rows.assign(1, CmLimitRecord{});
  probe.count = 1;
  const CmUploadLine parsed = ParseCmUploadLine("0," + text, probe);
  if (parsed.error) return false;
  value = parsed.record.limit;
  return true;
}

// Sends the typed limit but changes no row. The edit stays open until OnSetReply brings a refusal
// or OnSetNotice confirms the new limit.
void SubmitEdit(Hwnd dialog) {
  CmLimitsWindowState& s = CmState();
  if (!s.editActive || s.editRow < 0) return;
  const Hwnd edit = GetDlgItem(dialog, kCmLimitEdit);
  if (GetWindowTextLength(edit) == 0) {
    CmStatus("Limit Cannot be Blank");
    return;
  }
  SendMessage(edit, EM_LIMITTEXT, 14, 0);
  int64_t limit = 0;
  if (!ReadEditAmount(dialog, limit)) {
    CmStatus("Invalid Entry for TM Code/TM Limit");
    return;
  }
  // The member code is remembered, not the row, because a sort may move the row before the answer
  // comes.
  s.pendingMemberCode = std::atoi(List().ItemText(s.editRow, 0).c_str());
  CmStatus("");
  if (SendCmLimitSet(s.pendingMemberCode, limit) < 0) CmStatus("No Free Sessions");
}

void UploadRunGoesOn();

// Handles the first answer to a limit set. Status 0 changes nothing here, since the result follows
// in OnSetNotice; another status ends the edit and, in an upload, marks the record as refused and
// moves on.
void OnSetReply(Hwnd dialog, WParam wParam, const uint8_t* reply) {
  CmLimitsWindowState& s = CmState();
  const std::optional<protocol::CapitalReply> r =
      TakeReply(dialog, wParam, reply, protocol::kCmLimitSetCode, "Request For SetLimit Failed");
  if (!r || r->status == 0) return;
  // Kept in the state because OnSetNotice shows the same text when its notice reports a failure.
  s.lastSetError = ReplyText(*r);
  CancelCmLimitEdit();
  // Must follow CancelCmLimitEdit, which blanks the status line.
  CmStatus(s.lastSetError);
  for (int id : {kCmLoadButton, kCmExportButton, kCmRefreshButton}) EnableId(dialog, id, true);
  ShowId(dialog, kCmSubmitButton, false);
  EnableId(dialog, kCmSubmitButton, false);
  // `nextToSend` already points past the record under way, so the answer belongs to the one before
  // it: at 3, to uploads[2].
  if (s.uploadMode && s.nextToSend > 0 && size_t(s.nextToSend - 1) < s.uploads.size()) {
    s.uploads[size_t(s.nextToSend - 1)].status = 2;
    UploadRunGoesOn();
  }
}

void OnSetNotice(Hwnd dialog, const uint8_t* message) {
  CmLimitsWindowState& s = CmState();
  if (!message) return;
  ForwardReplyToMessageScreen(protocol::kCmLimitSetCode, message, kSetNoticeBytes);
  protocol::CmLimitNotice n{};
  std::memcpy(&n, message, sizeof n);
  // A failed notice does not move an upload on; OnSetReply does that when it takes the refusal.
  if (n.status != 0) {
    CmStatus(s.lastSetError);
    return;
  }
  if (s.uploadMode) {
    // `uploadRow` was looked up when the record was sent and is -1 for a member without a row, in
    // which case no row changes.
    if (s.uploadRow >= 0 && s.uploadRow < s.table.count) s.table.rows[size_t(s.uploadRow)].tradingLimit = n.tradingLimit;
    if (s.nextToSend > 0 && size_t(s.nextToSend - 1) < s.uploads.size()) s.uploads[size_t(s.nextToSend - 1)].status = 1;
    if (s.list) List().RedrawItems(0, List().ItemCount() - 1);
    // The confirmation is what sends the next record, so uploaded limits reach the host one after
    // another.
    UploadRunGoesOn();
    return;
  }
  int64_t limit = 0;
  const int32_t row = FindCmLimitRow(s.table, s.pendingMemberCode);
  // The notice carries a limit, but a manual change takes the amount from the edit box, whose text
  // is still there. The row changes when that text parses and the member is still in the table.
  if (ReadEditAmount(dialog, limit) && row >= 0) s.table.rows[size_t(row)].tradingLimit = limit;
  CancelCmLimitEdit();
  for (int id : {kCmLoadButton, kCmExportButton, kCmRefreshButton}) EnableId(dialog, id, true);
  ShowId(dialog, kCmSubmitButton, false);
  EnableId(dialog, kCmSubmitButton, false);
  CmStatus("Limit Set Successfully");
}

// ---- Upload: the preview and the load errors windows ---------------------------------

void DestroyUploadWindows() {
  CmLimitsWindowState& s = CmState();
  if (s.errorsWindow) DestroyWindow(s.errorsWindow);
  if (s.preview) DestroyWindow(s.preview);
  // The preview's procedure does not clear its own handle as the errors window's does, so both are
  // cleared here.
  s.errorsWindow = s.preview = 0;
}

// Sends the record at `nextToSend`, if there is one. The Submit button starts the run with it, and
// UploadRunGoesOn calls it after each answer.
void SendNextCmUploadRecord() {
  CmLimitsWindowState& s = CmState();
  if (s.nextToSend >= s.toSend || size_t(s.nextToSend) >= s.uploads.size()) return;
  const CmUploadRecord& r = s.uploads[size_t(s.nextToSend)];
  s.uploadRow = FindCmLimitRow(s.table, r.memberCode);
  // Advanced before the send, because the answer handlers take the record before `nextToSend` as
  // the one under way.
  ++s.nextToSend;
  SendCmLimitSet(r.memberCode, r.limit);
}

// Continues an upload after an answer: it redraws the statuses and then either sends the next
// record or finishes.
void UploadRunGoesOn() {
  CmLimitsWindowState& s = CmState();
  // Closing the preview ends the run, and the records not yet sent stay unsent.
  if (!s.preview) return;
  if (s.nextToSend == s.toSend) {
    InvalidateRect(GetDlgItem(s.preview, kUploadList), nullptr, true);
    ListView(GetDlgItem(s.preview, kUploadList)).RedrawItems(0, int(s.uploads.size()) - 1);
    // With both counters at 0, SendNextCmUploadRecord has nothing to send, and the disabled button
    // keeps the same records from going out twice. The records themselves stay, so their final
    // statuses can still be read.
    s.nextToSend = s.toSend = 0;
    EnableWindow(GetDlgItem(s.preview, kUploadSubmitButton), false);
  } else {
    ListView(GetDlgItem(s.preview, kUploadList)).RedrawItems(0, int(s.uploads.size()) - 1);
    SendNextCmUploadRecord();
  }
  BringWindowToTop(s.preview);
}

// Drops the preview with its records and counters. The list items go first because they refer to
// the records by index.
void ClosePreview() {
  CmLimitsWindowState& s = CmState();
  if (s.preview) {
    ListView(GetDlgItem(s.preview, kUploadList)).DeleteAllItems();
    DestroyWindow(s.preview);
  }
  s.preview = 0;
  s.uploads.clear();
  s.nextToSend = s.toSend = 0;
}

intptr_t UploadPreviewDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const ListView list(GetDlgItem(dialog, kUploadList));
      list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
      list.InsertColumn(0, "Member Code", 90);
      list.InsertColumn(1, "Limit", 120, LVCFMT_RIGHT);
      list.InsertColumn(2, "Status", 80);
      return 1;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(lParam);
      if (header && header->code == LVN_GETDISPINFO) {
        auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
        const size_t i = size_t(info->item.lParam);
        // The item holds an index into `uploads`. That vector can be cleared while items still
        // exist, so the index is checked on each request.
        if (!WantsItemText(info->item) || i >= CmState().uploads.size()) return 0;
        const CmUploadRecord& r = CmState().uploads[i];
        char text[32];
        if (info->item.iSubItem == 0) std::snprintf(text, sizeof text, "%d", r.memberCode);
        else if (info->item.iSubItem == 1) std::snprintf(text, sizeof text, "%" PRId64, r.limit);
        else std::snprintf(text, sizeof text, "%s", std::string(CmUploadStatusText(r.status)).c_str());
        SetCallbackText(info->item, text);
      }
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kUploadSubmitButton) SendNextCmUploadRecord();
      else if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == 2) ClosePreview();
      return 1;
    case WM_CLOSE:
      ClosePreview();
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      // Returning 0 leaves the activation to the default handling, after the window has been
      // raised.
      return 0;
    default:
      return 0;
  }
}

intptr_t LoadErrorsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  CmLimitsWindowState& s = CmState();
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kLoadErrorsOkButton:
          DestroyWindow(dialog);
          return 1;
        case IDCANCEL:
          FocusVisibleWindowBelow(dialog);
          DestroyWindow(dialog);
          return 1;
        case kLoadErrorsSaveButton: {
          const std::string path = s.services.chooseSaveFile(dialog);
          if (path.empty()) return 1;
          // Written from the stored entries, not read back from the list box.
          SaveLoadErrors(s.loadErrors, path);
          return 1;
        }
        default:
          return 0;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      return 1;
    case WM_DESTROY:
      // Clears the handle if it still names this window, so the end of an older window cannot wipe
      // out a newer one. AddLoadError and LoadCmUploadFile test this handle before they use it.
      if (s.errorsWindow == dialog) s.errorsWindow = 0;
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    default:
      return 0;
  }
}

void AddLoadError(int number, int error) {
  CmLimitsWindowState& s = CmState();
  // The number counts errors, not file lines: if the second and fifth lines are bad, the entries
  // start with "1 : " and "2 : ".
  const std::string entry = std::to_string(number) + " : " + std::string(CmUploadErrorText(error));
  s.loadErrors.push_back(entry);
  // The entry is already stored, so errors are kept even when there is no window to list them.
  if (!s.errorsWindow) return;
  SetDlgItemText(s.errorsWindow, kLoadErrorsField, std::to_string(s.loadErrors.size()));
  SendDlgItemMessage(s.errorsWindow, kLoadErrorList, LB_ADDSTRING, 0, LParam(entry.c_str()));
}

// Starts an upload: it settles an open edit, removes the windows of the last upload, creates new
// hidden ones and then asks for the file.
void CmLoadButton(Hwnd dialog) {
  CmLimitsWindowState& s = CmState();
  if (!ConfirmCmLimitEdit()) return;
  CmStatus("");
  DestroyUploadWindows();
  const Hwnd main = s.services.mainWindow();
  // Both windows are made before the file is read, because LoadCmUploadFile fills them while
  // parsing and shows them at the end.
  s.errorsWindow = CreateDialog(LOADFILEDLG, main, LoadErrorsDlgProc);
  if (s.errorsWindow) SetWindowText(s.errorsWindow, "Get/Set Limits - Load File Errors");
  s.preview = CreateDialog(UPLOAD, main, UploadPreviewDlgProc);
  // LoadCmUploadFile adds to `toSend` without resetting it, so both counters must start from 0
  // here.
  s.toSend = s.nextToSend = 0;
  const std::string path = [&]() -> std::string {
    // With an empty list the file chooser is not opened, and the check below explains why.
    if (List().ItemCount() == 0) return {};
    return s.services.chooseLoadFile(dialog);
  }();
  if (List().ItemCount() == 0) {
    s.uploadMode = true;
    CmBox(dialog, "No Records Present for Trading Members", "Error!", MB_OK | MB_ICONERROR);
    DestroyUploadWindows();
    return;
  }
  // A cancelled choice or an unreadable or oversized file leaves nothing to show, so the hidden
  // windows are removed.
  if (path.empty() || !LoadCmUploadFile(path)) DestroyUploadWindows();
}

}  // namespace

// The style has no WS_VISIBLE, so the window starts hidden and the first ShowOrHide shows it and
// starts a download.
const DialogTemplate GROUPLIMITS{"GROUPLIMITS", "CM Limits", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                 DlgRect{0, 0, 348, 238}, DialogFont{}, CmLimitItems()};
// The Close button has id 2, the value of IDCANCEL, so the button and the Escape key end the
// preview the same way.
const DialogTemplate UPLOAD{"UPLOAD",
                            "Upload",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                            DlgRect{0, 0, 220, 170},
                            DialogFont{},
                            {dlg::ListView(kUploadList, {6, 6, 208, 136}, LVS_REPORT | WS_BORDER),
                             dlg::PushButton("SUBMIT", kUploadSubmitButton, {56, 148, 50, 14}, WS_TABSTOP),
                             dlg::PushButton("Close", 2, {114, 148, 50, 14}, WS_TABSTOP)}};
const DialogTemplate LOADFILEDLG{"LOADFILEDLG",
                                 "Load File Errors",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                 DlgRect{0, 0, 240, 170},
                                 DialogFont{},
                                 {dlg::LText("Total Records", -1, {6, 8, 50, 10}),
                                  dlg::EditText(kLoadTotalField, {58, 6, 40, 12}, ES_READONLY | WS_BORDER),
                                  dlg::LText("Errors", -1, {120, 8, 30, 10}),
                                  dlg::EditText(kLoadErrorsField, {152, 6, 40, 12}, ES_READONLY | WS_BORDER),
                                  dlg::ListBox(kLoadErrorList, {6, 24, 228, 118}, WS_BORDER | WS_VSCROLL),
                                  dlg::DefPushButton("OK", kLoadErrorsOkButton, {66, 148, 50, 14}, WS_TABSTOP),
                                  dlg::PushButton("Save", kLoadErrorsSaveButton, {124, 148, 50, 14}, WS_TABSTOP)}};

CmLimitsWindowState& CmLimitsWindow() { return *CmLimitsStatePointer(); }
void ResetCmLimitsWindow() { CmLimitsStatePointer() = MakeCmLimitsState(); }

void EnableCmLimitButtons() {
  if (const Hwnd w = CmState().window)
    for (int id : {kCmLoadButton, kCmSubmitButton, kCmExportButton, kCmRefreshButton}) EnableId(w, id, true);
  // The flag changes even without a window. It must be lowered together with enabling the buttons,
  // or Refresh would go on refusing.
  CapitalRequests().requestInProgress = false;
}

void DisableCmLimitButtons() {
  if (const Hwnd w = CmState().window)
    for (int id : {kCmLoadButton, kCmSubmitButton, kCmExportButton, kCmRefreshButton}) EnableId(w, id, false);
  CapitalRequests().requestInProgress = true;
}

// Reads a file of member codes and limits into `uploads` and fills the preview and the errors
// window. Bad lines are listed and skipped, so the result is still true with errors; false means
// that the file could not be opened or was too long. Nothing is sent until the user presses
// SUBMIT.
bool LoadCmUploadFile(const std::string& path) {
  CmLimitsWindowState& s = CmState();
  s.uploadMode = true;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CmBox(s.services.mainWindow(), "Failure finding specified file", "Client Registration");
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (int(lines.size()) == kMaxUploadLines) {
      CmBox(s.window, "Maximum 1000 Records can be uploaded ", "Error!", MB_OK | MB_ICONERROR);
      return false;
    }
    lines.push_back(std::move(line));
  }
  s.uploads.clear();
  s.loadErrors.clear();
  const ListView preview(s.preview ? GetDlgItem(s.preview, kUploadList) : Hwnd{0});
  int errors = 0;
  // The first line is the header.
  for (size_t i = 1; i < lines.size(); ++i) {
    const CmUploadLine parsed = ParseCmUploadLine(lines[i], s.table);
    if (parsed.error) {
      AddLoadError(++errors, parsed.error);
      continue;
    }
    s.uploads.push_back(parsed.record);
    // The item carries the index of the record just added, which UploadPreviewDlgProc uses to find
    // its text.
    if (s.preview) preview.InsertCallbackItem(preview.ItemCount(), LParam(s.uploads.size() - 1));
    ++s.toSend;
  }
  // The header is not counted. An empty file gives 0 instead of letting the unsigned size wrap
  // around.
  if (s.errorsWindow) SetDlgItemText(s.errorsWindow, kLoadTotalField, std::to_string(lines.size() - (lines.empty() ? 0 : 1)));
  if (errors == 0 && s.errorsWindow) {
    DestroyWindow(s.errorsWindow);
    s.errorsWindow = 0;
  }
  if (s.errorsWindow) ShowWindow(s.errorsWindow, SW_SHOW);
  if (s.preview) {
    ShowWindow(s.preview, SW_SHOW);
    EnableWindow(GetDlgItem(s.preview, kUploadSubmitButton), s.toSend > 0);
  }
  // Raised after the preview has been shown, so that the errors are in front.
  if (s.errorsWindow) BringWindowToTop(s.errorsWindow);
  SortCmLimitRows(s.table, s.sortColumn, s.sortDescending);
  if (s.list) List().RedrawItems(0, List().ItemCount() - 1);
  return true;
}

bool SaveCmLimitsFile(const std::string& path) {
  CmLimitsWindowState& s = CmState();
  // Binary mode keeps the line ends as CmLimitsCsvText writes them, and an existing file is
  // replaced.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    CmBox(s.window, "Save Member Limits - File Open Failed", "Error!", MB_OK | MB_ICONERROR);
    return false;
  }
  out << CmLimitsCsvText(s.table);
  out.close();
  CmBox(s.window, "CM Limits saved in file : " + path, "MESSAGE");
  return true;
}

// Shows the caution box if the current utilisation opens a band. `currentUtilisation`,
// `alertCaption` and `alertText` must be set beforehand.
void ShowCapitalCaution() {
  CmLimitsWindowState& s = CmState();
  const int32_t u = s.currentUtilisation;
  if (OpenCapitalBand(s.bands, u) < 0) return;
  s.services.playSound(6);
  const bool doNotShow = s.services.runCautionBox(s.alertCaption, s.alertText.substr(0, 79));
  // Pairs with the OpenCapitalBand above and runs after the box has closed, because it passes on
  // the user's tick.
  CloseCapitalBand(s.bands, doNotShow);
}

// Handles both kinds of capital notice. A download page is stored and its figures shown, with no
// alerts. Any other notice is live: its first entry raises the caution, updates the matching row
// and may bring further boxes.
void ApplyCapitalInfoNotice(const uint8_t* notice, size_t length) {
  CmLimitsWindowState& s = CmState();
  if (!notice) return;
  const size_t bounded = std::min(length, kNoticeBytes);
  ForwardReplyToMessageScreen(protocol::kCapitalInfoCode, notice, int(bounded));
  const std::vector<protocol::CapitalInfoEntry> entries = CapitalInfoEntries(notice, bounded);
  protocol::CapitalInfoNoticeHeader header{};
  // A notice shorter than the header leaves the remaining fields at zero.
  std::memcpy(&header, notice, std::min(bounded, sizeof header));
  if (header.pageKind == protocol::kCapitalInfoDownloadPage) {
    // `growthFailedNow` is set for the first failure alone, so later pages of the same download do
    // not repeat the box.
    if (StoreCapitalInfoPage(s.table, entries).growthFailedNow)
      CmBox(0, "Group Limit : Memory Expansion Failure", "Error", MB_OK | MB_ICONERROR);
    RefreshCollateralFigures(entries);
    return;
  }
  if (entries.empty()) return;
  protocol::CapitalInfoEntry e = entries.front();
  // The gateway writes the risk-mode flag where the member kind belongs: a
  // live entry is the clearing member's own when it names the logged-on member.
  e.memberKind = e.memberCode == s.services.memberId() ? 0 : 1;
  // These three are stored before ShowCapitalCaution, which takes no arguments and reads them from
  // the state.
  s.currentUtilisation = e.utilisation;
  s.alertCaption = CapitalAlertCaption(e.segment);
  s.alertText = CapitalAlertText(e);
  s.services.copyToMessageScreen(notice, s.alertText);
  ShowCapitalCaution();
  // Rows and collateral boxes are handled while the window is showing; a hidden window gets a full
  // download when it is next shown.
  if (s.window && IsWindowVisible(s.window) && e.segment != '1') {
    for (int32_t i = 0; i < s.table.count; ++i) {
      CmLimitRecord& r = s.table.rows[size_t(i)];
      if (r.memberCode != e.memberCode || r.memberKind != e.memberKind) continue;
      r.tradingLimit = e.allocated;
      r.limitUsed = e.utilised;
      r.availableLimit = e.available;
      r.limitUsedPercent = float(double(e.utilisation) / 100.0);
      if (s.list) List().RedrawItems(0, List().ItemCount() - 1);
      if (!s.alertGuard) {
        // Set before the boxes, because a modal box dispatches messages and another notice can
        // enter this function meanwhile. A call that finds it set skips this block.
        s.alertGuard = true;
        const int32_t trader = s.services.traderId();
        const CollateralAlerts alerts =
            CollateralAlertBoxes(e, s.services.clearingMemberLogon(), trader == 0 || trader == 200, s.alertText);
        for (const AlertBox& box : alerts.boxes) {
          s.services.playSound(3);
          CmBox(s.window, box.text, box.caption, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
        }
        if (alerts.cautionText) {
          // Replaces the alert text so that the second caution shows the collateral wording; the
          // utilisation is unchanged.
          s.alertText = *alerts.cautionText;
          ShowCapitalCaution();
        }
      }
      break;
    }
  }
  RefreshCollateralFigures(entries);
  s.alertGuard = false;
}

namespace {

LResult OnNotify(Hwnd dialog, LParam lParam) {
  const auto* header = reinterpret_cast<const NmHdr*>(lParam);
  if (!header || int(header->idFrom) != kCmLimitList) return 0;
  CmLimitsWindowState& s = CmState();
  if (header->code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    const int32_t row = int32_t(info->item.lParam);
    // The index is checked because the list may ask for an item after the live row count has
    // dropped.
    if (!WantsItemText(info->item) || row < 0 || row >= s.table.count) return 0;
    SetCallbackText(info->item, CmLimitCellText(s.table.rows[size_t(row)], info->item.iSubItem));
    return 0;
  }
  if (header->code == LVN_COLUMNCLICK) {
    OnColumnClick(reinterpret_cast<const NmListView*>(lParam)->iSubItem);
    return 0;
  }
  // A click in the list while a row is being edited gives up the edit without asking.
  if (header->code == NM_CLICK && s.editActive && s.editRow >= 0)
    CancelCmLimitEdit();
  (void)dialog;
  return 0;
}

void Export(Hwnd dialog) {
  CmLimitsWindowState& s = CmState();
  if (!ConfirmCmLimitEdit()) return;
  // Checked before the file chooser, so an empty table asks for no path and creates no file.
  if (s.table.count == 0) {
    CmBox(dialog, "No Record present For CM Limits", "MESSAGE");
    return;
  }
  const std::string path = s.services.chooseSaveFile(dialog);
  if (!path.empty()) SaveCmLimitsFile(path);
}

void OnCommand(Hwnd dialog, int id) {
  switch (id) {
    case kCmRefreshButton: Refresh(dialog); return;
    case kCmExportButton: Export(dialog); return;
    case kCmLoadButton: CmLoadButton(dialog); return;
    case kCmChangeButton: StartEdit(dialog); return;
    case kCmSubmitButton:
    // The Enter key arrives as IDOK, so it submits just as the button does.
    case IDOK: SubmitEdit(dialog); return;
    case IDCANCEL:
      // The first Escape ends an open edit; the next one hides the window.
      if (CmState().editActive) {
        CancelCmLimitEdit();
        return;
      }
      FocusVisibleWindowBelow(dialog);
      // ShowOrHide is a toggle, so calling it on a hidden window would show it and start a
      // download.
      if (IsWindowVisible(dialog)) ShowOrHide(dialog);
      return;
    default: return;
  }
}

// Runs while the dialog is being created and records the handles that the other functions read
// from the state.
void SetUp(Hwnd dialog) {
  CmLimitsWindowState& s = CmState();
  s.window = dialog;
  s.list = GetDlgItem(dialog, kCmLimitList);
  // The request functions pass this window along, so that send failures can appear on its status
  // line.
  CapitalRequests().statusWindow = dialog;
  const ListView list = List();
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB;
  list.SetExtendedStyle(extended, extended);
  list.InsertColumn(0, "MemberCode", 98);
  list.InsertColumn(1, "Trading Limit", 115, LVCFMT_RIGHT);
  list.InsertColumn(2, "Limit Used", 115, LVCFMT_RIGHT);
  list.InsertColumn(3, "Available Limit", 115, LVCFMT_RIGHT);
  list.InsertColumn(4, "Limit Used(%)", 115, LVCFMT_RIGHT);
  AllocCmLimitTable(s.table);
  // Room for a full upload, so adding up to 1000 records moves no memory.
  s.uploads.reserve(size_t(kCmUploadMaxRecords));
}

}  // namespace

// Sends window messages and host answers to their handlers. For the host messages, 2139 and 2151
// to 2154, `lParam` is the address of the received bytes.
intptr_t CmLimitsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: SetUp(dialog); return 1;
    case ipc::AM_SHOW_HIDE: ShowOrHide(dialog); return 1;
    case WM_CLOSE:
      // Closing hides the window instead of destroying it, so its handles and rows stay in the
      // state. The test keeps the toggle from showing a hidden window.
      if (IsWindowVisible(dialog)) ShowOrHide(dialog);
      return 1;
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam)); return 1;
    case WM_NOTIFY: return OnNotify(dialog, lParam);
    case 2139: OnQueryReply(dialog, wParam, data); return 1;
    case 2151: OnSetReply(dialog, wParam, data); return 1;
    case 2152: OnSetNotice(dialog, data); return 1;
    // The message brings no length, so the sender's buffer must hold at least kNoticeBytes.
    case 2153: ApplyCapitalInfoNotice(data, kNoticeBytes); return 1;
    case 2154: OnDownloadEnd(dialog, data); return 1;
    case WM_DESTROY:
      // Cleared so that later calls which test these handles skip the destroyed window.
      CmState().window = 0;
      CmState().list = 0;
      return 0;
    default: return 0;
  }
}

Hwnd CreateCmLimitsWindow(Hwnd mainWindow) {
  CmLimitsWindowState& s = CmState();
  // One window at a time: a second call returns the existing one, and a new one is made after
  // WM_DESTROY has cleared the handle.
  if (!s.window) s.window = CreateDialog(GROUPLIMITS, mainWindow, CmLimitsDlgProc);
  return s.window;
}

/*
 * Runs the dialog in which an operator picks a member, types an amount twice and sends it to the
 * host as a collateral addition. CollateralDlgProc takes both control notifications and host
 * answers and hands them to the handlers above it. Before the first showing the member master is
 * requested; its pages go into the Collateral() stores, and an end notice with a matching count
 * fills the lists and opens the window. Submit keeps the sent request in pending, which AddReply
 * joins with the reply's time into a day record. The handlers share one CollateralWindowState and
 * reach host, toolbar and boxes through its services.
 */
#include "workstation/limits/member/collateral_window.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/limits/member/collateral_amounts.h"
#include "workstation/limits/member/collateral_stores.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr size_t kTypeAheadMax = 6;

// Binds the hooks through which the window reaches the rest of the program. The lambdas call
// Logon() and HostLink() when used, not here, so a state built before log-on still sees the later
// values.
std::unique_ptr<CollateralWindowState> MakeState() {
  auto s = std::make_unique<CollateralWindowState>();
  CollateralWindowServices& v = s->services;
  v.sendRequest = [](const void* m, int length, Hwnd status) { return SendHostRequest(m, length, 0, status); };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  v.checkToolbarButton = CheckToolbarButton;
  v.enableToolbarButton = EnableToolbarButton;
  v.mainWindow = [] { return HostLink().mainWindow; };
  v.setWindowReady = [] { HostLink().workspaceLoadAck.Set(); };
  v.forwardToMessageScreen = [](int32_t code, const void* m, int length) { ForwardReplyToMessageScreen(code, m, length); };
  v.tradingDate = [](int& day, int& month, int& year) { day = 1, month = 1, year = 2000; };
  v.exportPath = [](const std::string& name) { return ResolveInstallPath("Export\\" + name).path; };
  return s;
}

// Built on first use rather than at program start. The pointer itself is returned by reference so
// that ResetCollateralWindow can swap the state.
std::unique_ptr<CollateralWindowState>& StatePointer() {
  static std::unique_ptr<CollateralWindowState> state = MakeState();
  return state;
}

CollateralWindowState& S() { return CollateralWindow(); }
CollateralWindowServices& V() { return S().services; }
CollateralStores& C() { return Collateral(); }

void Status(std::string_view text) { SetDlgItemText(S().window, kCollateralStatusLine, text); }
// 0xFFFFFFFF asks MessageBeep for the plain beep instead of a configured system sound.
void Beeps(int n) {
  for (int i = 0; i < n; ++i) MessageBeep(0xFFFFFFFF);
}
int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type = MB_OK) {
  return V().showBox(owner, text, caption, type);
}
void EnableId(int id, bool enable) { EnableWindow(GetDlgItem(S().window, id), enable); }
void Focus(int id) { SetFocus(GetDlgItem(S().window, id)); }

// Keeps the two lists and the selected master index in step. The list position is used as the
// master index, which holds because the lists are filled in master order and carry no sort style.
// CB_SETCURSEL raises no CBN_SELCHANGE, so this does not run ListNotification again.
void SelectInBoth(int32_t index) {
  SendDlgItemMessage(S().window, kMemberIdList, CB_SETCURSEL, WParam(index), 0);
  SendDlgItemMessage(S().window, kAccountList, CB_SETCURSEL, WParam(index), 0);
  S().selected = index;
}

// Shows the member at a master index. Index 0 or one past the count empties the fields, amounts
// included; choosing a real member leaves amounts already typed in place.
void ShowCollateralMember(int32_t index) {
  const Hwnd w = S().window;
  const bool member = index > 0 && index <= C().master.count;
  SetDlgItemText(w, kMemberNameField, member ? C().master.records[size_t(index)].memberName : "");
  if (member) {
    SetDlgItemText(w, kBankNameField, C().bankName);
  } else {
    for (const int id : {kBankNameField, kRupeeWordsField, kPaiseWordsField, kAmountField, kReAmountField}) {
      SetDlgItemText(w, id, "");
    }
  }
  // Must stay last: emptying the amount fields raises EN_CHANGE, and AmountNotification may write
  // its own text to the status line.
  Status("");
}

// Rebuilds both lists with the placeholder included: a count of 3 gives four items, for indexes 0
// to 3, and a count of 0 leaves the placeholder alone.
void FillMemberLists() {
  for (const int id : {kMemberIdList, kAccountList}) {
    SendDlgItemMessage(S().window, id, CB_RESETCONTENT, 0, 0);
    // Owner-drawn without texts: each item carries its master index.
    for (int32_t i = 0; i <= C().master.count; ++i) SendDlgItemMessage(S().window, id, CB_ADDSTRING, 0, LParam(i));
  }
  SelectInBoth(0);
}

void ShowWindowOnTop() {
  V().enableToolbarButton(kCollateralToolbarButton, true);
  ShowWindow(S().window, SW_SHOW);
  BringWindowToTop(S().window);
  V().checkToolbarButton(kCollateralToolbarButton, true);
}

// Toggles the window for its toolbar button. A visible window is hidden; a hidden one opens at
// once only if a completed download left members in the store.
void ShowOrHide() {
  CollateralWindowState& s = S();
  if (IsWindowVisible(s.window)) {
    ShowWindow(s.window, SW_HIDE);
    V().checkToolbarButton(kCollateralToolbarButton, false);
    return;
  }
  // Nothing is shown on this path: the window opens later, from MemberMasterEnd. If no slot was
  // free, masterDownloads is still 0, so the next click sends the query again.
  if (s.masterDownloads == 0) {
    InitCollateralMasterRecords(0);
    if (SendMemberMasterQuery() < 0) {
      Box(V().mainWindow(), "No free slot! Unable to send Member Master Query !", "Error");
      V().checkToolbarButton(kCollateralToolbarButton, false);
    }
    return;
  }
  if (C().master.count > 0) {
    ShowWindowOnTop();
    return;
  }
  // Reached when a download completed with no members. The button is disabled while the box is
  // open, so it cannot be clicked again until the box is answered.
  V().enableToolbarButton(kCollateralToolbarButton, false);
  Box(s.window, "No Record Present. Can't Open Collateral Addition Window", "Message");
  V().enableToolbarButton(kCollateralToolbarButton, true);
  V().checkToolbarButton(kCollateralToolbarButton, false);
}

// Takes one page as it arrives. Nothing is shown yet, because only the end notice tells whether
// the pages are complete.
void MemberMasterPage(const uint8_t* page) {
  if (!page) return;
  V().forwardToMessageScreen(protocol::kMemberMasterCode, page, int(sizeof(protocol::MemberMasterPage)));
  std::string error;
  if (!StoreMemberMasterPage(page, sizeof(protocol::MemberMasterPage), &error)) Box(0, error, "Error", MB_ICONERROR);
}

// Handles the answer to the query itself. A zero status changes nothing here, since the pages and
// the end notice carry the download on.
void MemberMasterReply(WParam handedAs, const uint8_t* reply) {
  if (handedAs == ipc::kHandedRefusal || !reply) {
    Beeps(3);
    Box(V().mainWindow(), "Member Master Download Failed", "!Host Error!", MB_ICONERROR);
    V().checkToolbarButton(kCollateralToolbarButton, false);
    V().setWindowReady();
    return;
  }
  protocol::CollateralReply r{};
  // Copied into a local struct because the reply is a plain byte pointer with no promised
  // alignment.
  std::memcpy(&r, reply, sizeof r);
  V().forwardToMessageScreen(protocol::kMemberMasterCode, reply, int(sizeof r));
  if (r.status != 0) {
    // The host text may fill its array without a terminator, so strnlen bounds it.
    Box(S().window, std::string(r.text, strnlen(r.text, sizeof r.text)), "", MB_ICONERROR);
    V().checkToolbarButton(kCollateralToolbarButton, false);
  }
}

void MemberMasterEnd(const uint8_t* notice) {
  if (!notice) return;
  protocol::CollateralEnd end{};
  std::memcpy(&end, notice, sizeof end);
  V().forwardToMessageScreen(protocol::kMemberMasterEndCode, notice, int(sizeof end));
  // The host's total must equal the stored count, which leaves out the placeholder: with three
  // members stored at indexes 1 to 3, only an end count of 3 passes.
  if (end.count == C().master.count) {
    // A matching total of 0 also counts as completed, so later clicks report that no record is
    // present instead of downloading again.
    ++S().masterDownloads;
    if (C().master.count == 0) {
      Box(S().window, "No Record Downloaded. Can't Open Collateral Addition Window", "Message");
    } else {
      FillMemberLists();
      ShowCollateralMember(0);
      ShowWindowOnTop();
    }
  } else {
    Box(S().window, "Mismatch in downloaded and received No. of Records", "ERROR");
    V().checkToolbarButton(kCollateralToolbarButton, false);
    // Drops the partial download. With both numbers back at 0, the next click on the toolbar
    // button starts a new query.
    C().master.count = 0;
    S().masterDownloads = 0;
  }
  V().setWindowReady();
}

// Step 2's check of one amount field; false after its error.
bool CheckAmountField(int field, int emptyBeeps, CollateralAmount* amount) {
  // The field is parsed afresh on every call, so the result always matches what is on screen. The
  // parsed value is handed out only on success, and amount may be null when the caller needs just
  // the check.
  const CollateralAmount a = ParseCollateralAmount(GetDlgItemText(S().window, field));
  if (a.error == CollateralAmountError::kNone) {
    if (amount) *amount = a;
    return true;
  }
  Beeps(a.error == CollateralAmountError::kEmpty ? emptyBeeps : CollateralAmountErrorBeeps(a.error));
  Status(CollateralAmountErrorText(a.error));
  Focus(field);
  // Lets the error text outlive the next amount notification, which would otherwise clear the
  // status line.
  S().keepStatusOnce = true;
  return false;
}

void Submit() {
  Status("");
  // The order matters: the first step checks the selection and the first amount and writes the
  // words, the second compares both amounts. Each reports its own error, so nothing is added here.
  if (!ShowAmountInWords() || !CheckCollateralAmounts()) return;
  CollateralWindowState& s = S();
  const int32_t index = s.selected;
  // Index 0 is the placeholder and must never be sent as a member.
  if (index <= 0 || index > C().master.count) return;
  const CollateralAmount amount = ParseCollateralAmount(GetDlgItemText(s.window, kAmountField));
  const CollateralMasterRecord& m = C().master.records[size_t(index)];
  protocol::CollateralAddRequest r{};
  r.code = protocol::kCollateralAddCode;
  r.memberId = m.memberId;
  r.amount = amount.InPaise();
  // Copies at most one byte less than the field holds; the request starts zeroed, so the account
  // number stays terminated.
  std::memcpy(r.accountNumber, m.accountNumber, strnlen(m.accountNumber, sizeof r.accountNumber - 1));
  const std::string name = GetDlgItemText(s.window, kMemberNameField);
  std::memcpy(r.memberName, name.data(), std::min(name.size(), size_t(41)));
  if (V().sendRequest(&r, int(sizeof r), s.window) < 0) {
    Status("No free slot! Unable to send Collateral Request !");
    return;
  }
  // Kept only once the request has a slot. AddReply takes the member and amount from here, because
  // the selection is reset below and may change before the reply comes.
  s.pending = r;
  // Both buttons stay disabled until AddReply, so a second Submit cannot overwrite pending while
  // an addition is in flight.
  EnableId(kCollateralSubmitButton, false);
  EnableId(kCollateralSaveButton, false);
  Status("Please Wait!");
  for (const int id : {kBankNameField, kMemberNameField, kRupeeWordsField, kPaiseWordsField}) SetDlgItemText(s.window, id, "");
  SelectInBoth(0);
}

void AddReply(WParam handedAs, const uint8_t* reply) {
  CollateralWindowState& s = S();
  // Emptied before any result is written, because the EN_CHANGE of the amount fields touches the
  // status line and would wipe the result text.
  for (const int id : {kAmountField, kReAmountField, kRupeeWordsField, kPaiseWordsField}) SetDlgItemText(s.window, id, "");
  if (handedAs == ipc::kHandedRefusal || !reply) {
    Beeps(3);
    Status("Collateral Request Failed");
  } else {
    protocol::CollateralAddReply r{};
    std::memcpy(&r, reply, sizeof r);
    V().forwardToMessageScreen(protocol::kCollateralAddCode, reply, int(sizeof r));
    if (r.status == 0) {
      // The day record is built only after the host accepts: member, account and amount come from
      // the pending request, date and time from the reply.
      CollateralPdRecord p;
      p.memberId = s.pending.memberId;
      // Cuts a longer name to 40 characters; the record's zeroed array supplies the terminator.
      std::memcpy(p.memberName, s.pending.memberName, strnlen(s.pending.memberName, sizeof p.memberName - 1));
      std::memcpy(p.accountNumber, s.pending.accountNumber, strnlen(s.pending.accountNumber, sizeof p.accountNumber - 1));
      p.day = r.day, p.month = r.month, p.year = r.year, p.hour = r.hour, p.minute = r.minute, p.second = r.second;
      p.amount = s.pending.amount;
      std::string error;
      if (!AppendCollateralPdRecord(p, &error)) Box(0, error, "Error", MB_ICONERROR);
      SelectInBoth(0);
      Status("Collateral Addition Successful");
    } else {
      Status(std::string(r.errorText, strnlen(r.errorText, sizeof r.errorText)));
    }
  }
  // Runs after success, rejection and failure alike; an early return above would leave the buttons
  // disabled.
  EnableId(kCollateralSubmitButton, true);
  EnableId(kCollateralSaveButton, true);
}

// Collects typed characters and selects the first member whose id or account number begins with
// them. With ids 9, 120 and 12 in that order, typing "12" picks 120. Without a match the selection
// stays, and the characters still count.
void TypeAhead(bool byAccount, char c) {
  CollateralWindowState& s = S();
  // Only the first six characters take part, so accounts that share them cannot be told apart by
  // typing; the earliest one is chosen.
  if (s.typeAhead.size() >= kTypeAheadMax) return;
  // Started by the first character and not restarted by later ones: the whole prefix has to be
  // typed within 1500 ms, after which the next character begins a new one.
  if (s.typeAhead.empty()) SetTimer(s.window, kTypeAheadTimer, kTypeAheadMs, nullptr);
  s.typeAhead += c;
  for (int32_t i = 0; i <= C().master.count; ++i) {
    const CollateralMasterRecord& r = C().master.records[size_t(i)];
    const std::string key = byAccount ? std::string(r.accountNumber) : std::to_string(r.memberId);
    if (key.compare(0, s.typeAhead.size(), s.typeAhead) == 0) {
      SelectInBoth(i);
      ShowCollateralMember(i);
      return;
    }
  }
}

// The controls' original procedures, null until InitDialog subclasses them; the replacement
// procedures return 0 while they are null.
WndProc g_memberIdProc = nullptr, g_accountProc = nullptr, g_amountProc = nullptr;

LResult ListTypeAhead(WndProc base, bool byAccount, Hwnd h, uint32_t m, WParam w, LParam l) {
  // Only printable ASCII feeds the prefix, so Backspace, Enter and Escape do not. The message goes
  // on to the original procedure either way.
  if (m == WM_CHAR && w >= 0x20 && w < 0x7F) TypeAhead(byAccount, char(w));
  return base ? CallWindowProc(base, h, m, w, l) : 0;
}
LResult MemberIdComboProc(Hwnd h, uint32_t m, WParam w, LParam l) { return ListTypeAhead(g_memberIdProc, false, h, m, w, l); }
LResult AccountComboProc(Hwnd h, uint32_t m, WParam w, LParam l) { return ListTypeAhead(g_accountProc, true, h, m, w, l); }

// Amounts can only be typed: no context menu, no paste.
LResult AmountEditProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_PASTE) return 0;
  return g_amountProc ? CallWindowProc(g_amountProc, h, m, w, l) : 0;
}

void DrawAccountItem(const DrawItemStruct& item) {
  // An item id of -1 means the combo box has no item to draw, so its item data must not be used as
  // an index.
  if (item.itemID == 0xFFFFFFFF || !item.hDC) return;
  const auto index = int32_t(item.itemData);
  if (index < 0 || index > C().master.count) return;
  const CollateralMasterRecord& r = C().master.records[size_t(index)];
  // The placeholder is recognised by its member id of 0, not by its position.
  std::string text = r.memberId == 0 ? "--Select--" : r.accountNumber;
  Rect rect = item.rcItem;
  DrawText(item.hDC, text, &rect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  DrawItemSelection(item, 0);
}

void DrawItem(const DrawItemStruct* item) {
  if (!item) return;
  if (item->CtlID == uint32_t(kAccountList)) {
    DrawAccountItem(*item);
    return;
  }
  const auto index = int32_t(item->itemData);
  // Also checks the vector's size, since the count alone does not prove that the records are
  // allocated.
  if (index < 0 || index > C().master.count || index >= int32_t(C().master.records.size())) return;
  DrawMemberItem(*item, C().master.records[size_t(index)].memberId);
}

void ListNotification(int id, int code) {
  // A pick with the mouse or keyboard can raise more than one of these codes, and a closing list
  // may raise one without any change.
  const bool take = code == int(CBN_SELCHANGE) || code == int(CBN_SELENDOK) || code == int(CBN_CLOSEUP);
  if (!take) return;
  const auto cur = int32_t(SendDlgItemMessage(S().window, id, CB_GETCURSEL, 0, 0));
  if (cur < 0) return;
  const auto index = int32_t(SendDlgItemMessage(S().window, id, CB_GETITEMDATA, WParam(cur), 0));
  // Skips repeats for the member already shown; a CBN_SELCHANGE is taken even then and refreshes
  // the fields.
  if (index == S().selected && code != int(CBN_SELCHANGE)) return;
  SelectInBoth(index);
  ShowCollateralMember(index);
}

void AmountNotification(int id) {
  // The flag is used up by one notification, so an error from the amount checks survives a single
  // change and goes with the next.
  if (S().keepStatusOnce) {
    S().keepStatusOnce = false;
  } else {
    Status("");
  }
  // Typing in the second field puts the first field's amount into words, so the operator sees it
  // spelled out while repeating it.
  if (id == kReAmountField) ShowAmountInWords();
}

// The order of the items is also the tab order: both lists, the two amounts, Submit, Save. The
// lists are owner-drawn and hold no strings, so their texts come from DrawItem.
std::vector<DialogItem> CollateralItems() {
  const uint32_t list = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
  const uint32_t ro = ES_READONLY | WS_BORDER;
  return {
      dlg::LText("Member ID", -1, {8, 8, 70, 10}),
      dlg::ComboBox(kMemberIdList, {80, 6, 90, 120}, list),
      dlg::LText("Account No.", -1, {180, 8, 50, 10}),
      dlg::ComboBox(kAccountList, {232, 6, 100, 120}, list),
      dlg::LText("Member Name", -1, {8, 26, 70, 10}),
      dlg::EditText(kMemberNameField, {80, 24, 252, 12}, ro),
      dlg::LText("Bank Name", -1, {8, 42, 70, 10}),
      dlg::EditText(kBankNameField, {80, 40, 252, 12}, ro),
      dlg::LText("Amount (Rs.)", -1, {8, 58, 70, 10}),
      dlg::EditText(kAmountField, {80, 56, 90, 12}, WS_BORDER | WS_TABSTOP | ES_RIGHT),
      dlg::LText("Re-Enter Amount (Rs.)", -1, {180, 58, 80, 10}),
      dlg::EditText(kReAmountField, {262, 56, 70, 12}, WS_BORDER | WS_TABSTOP | ES_RIGHT),
      dlg::LText("Rs  :", -1, {8, 74, 70, 10}),
      dlg::EditText(kRupeeWordsField, {80, 72, 252, 12}, ro),
      dlg::LText("Paisa :", -1, {8, 90, 70, 10}),
      dlg::EditText(kPaiseWordsField, {80, 88, 252, 12}, ro),
      dlg::LText("Reply  :", -1, {8, 106, 70, 10}),
      dlg::EditText(kCollateralStatusLine, {80, 104, 252, 12}, ro),
      dlg::DefPushButton("&Submit", kCollateralSubmitButton, {110, 124, 50, 14}, WS_TABSTOP),
      dlg::PushButton("Sa&ve", kCollateralSaveButton, {180, 124, 50, 14}, WS_TABSTOP),
  };
}

void InitDialog(Hwnd dialog) {
  // Set before anything else, because the helpers below find the controls through S().window and
  // CreateDialog has not returned yet.
  S().window = dialog;
  FillMemberLists();
  RestoreWindowPosition("MEMBERINFO", dialog);
  g_memberIdProc = SubclassWindow(GetDlgItem(dialog, kMemberIdList), MemberIdComboProc);
  g_accountProc = SubclassWindow(GetDlgItem(dialog, kAccountList), AccountComboProc);
  g_amountProc = SubclassWindow(GetDlgItem(dialog, kAmountField), AmountEditProc);
  // The returned procedure is not kept: both amount fields are edit controls, so the one saved
  // from the first serves both.
  SubclassWindow(GetDlgItem(dialog, kReAmountField), AmountEditProc);
}

}  // namespace

const DialogTemplate MEMBERINFO{"MEMBERINFO", "Collateral Addition",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, DlgRect{0, 0, 340, 146},
                                DialogFont{}, CollateralItems()};

CollateralWindowState& CollateralWindow() { return *StatePointer(); }
// Frees the old state, so no reference from CollateralWindow() may be kept across this call. The
// Collateral() stores are not touched.
void ResetCollateralWindow() { StatePointer() = MakeState(); }

// The sub-trader id goes into the upper 16 bits of the second field: id 5 becomes 0x00050000. The
// cast comes first so that the shift is done unsigned.
protocol::CollateralQuery BuildCollateralQuery(int32_t code, uint16_t subTraderId) {
  return {code, uint32_t(subTraderId) << 16};
}

int SendMemberMasterQuery() {
  const protocol::CollateralQuery q = BuildCollateralQuery(protocol::kMemberMasterCode, V().subTraderId());
  return V().sendRequest(&q, int(sizeof q), S().window);
}

// Names the main window as status window, where the member master query names the dialog, so it
// does not depend on the dialog existing.
int SendCollateralDataQuery() {
  const protocol::CollateralQuery q = BuildCollateralQuery(protocol::kCollateralDataCode, V().subTraderId());
  return V().sendRequest(&q, int(sizeof q), V().mainWindow());
}

bool ShowAmountInWords() {
  const Hwnd w = S().window;
  // Both words fields start empty, so an amount without rupees shows no stale words.
  SetDlgItemText(w, kRupeeWordsField, "");
  SetDlgItemText(w, kPaiseWordsField, "");
  // The placeholder counts as no choice, so an amount is not put into words until a member is
  // selected.
  if (S().selected <= 0) {
    Beeps(1);
    Status("MemberID not selected");
    Focus(kMemberIdList);
    return false;
  }
  CollateralAmount a;
  if (!CheckAmountField(kAmountField, 1, &a)) return false;
  // Zero rupees leave the rupee words empty, while paise are always written: for 0 rupees and 50
  // paise only the second field shows words.
  if (a.rupees != 0) SetDlgItemText(w, kRupeeWordsField, NumberInWords(a.rupees));
  SetDlgItemText(w, kPaiseWordsField, NumberInWords(a.paise));
  return true;
}

bool CheckCollateralAmounts() {
  Status("");
  CollateralAmount first, second;
  // Stops at the first bad field, so just one error is shown and the focus lands on the field it
  // concerns.
  if (!CheckAmountField(kAmountField, 1, &first) || !CheckAmountField(kReAmountField, 1, &second)) return false;
  // Compares values, not texts, so two spellings that parse to the same number of paise match.
  if (first.InPaise() == second.InPaise()) return true;
  Beeps(3);
  Status("Amounts don't match");
  S().keepStatusOnce = true;
  Focus(kAmountField);
  return false;
}

bool ExportCollateralDetails(bool announce) {
  int day = 0, month = 0, year = 0;
  V().tradingDate(day, month, year);
  const std::filesystem::path path = V().exportPath("EXPORT\\" + CollateralExportFileName(day, month, year));
  // Each export replaces the file with the whole day's list, so saving repeatedly gives no
  // duplicates. Binary mode keeps the line ends as the report formats them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    Box(S().window, "Collateral Details - File Open Failed", "Error!", MB_ICONERROR);
    return false;
  }
  const CollateralStore<CollateralPdRecord>& pd = C().pd;
  // A negative count is taken as 0, which gives a report without records instead of a reversed
  // range.
  const std::vector<CollateralPdRecord> records(pd.records.begin(), pd.records.begin() + std::max(pd.count, 0));
  out << FormatCollateralReport(records, day, month, year);
  out.close();
  if (announce) {
    Box(S().window, "Today's Collateral Addition Details Saved in " + path.string() + " File", "Success");
  }
  return true;
}

// Returns the existing window if there is one. WM_DESTROY clears the handle, after which a new
// call creates the dialog again.
Hwnd CreateCollateralAdditionWindow(Hwnd mainWindow) {
  if (!S().window) S().window = CreateDialog(MEMBERINFO, mainWindow, CollateralDlgProc);
  return S().window;
}

intptr_t CollateralDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // Only the host messages below carry bytes here; for others lParam has another meaning and body
  // must not be read.
  const auto* body = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return 1;
    case ipc::AM_SHOW_HIDE: ShowOrHide(); return 1;
    case 2105: MemberMasterPage(body); return 1;
    case 2106: MemberMasterReply(wParam, body); return 1;
    case 2107: AddReply(wParam, body); return 1;
    case 2111: MemberMasterEnd(body); return 1;
    case WM_DRAWITEM: DrawItem(reinterpret_cast<const DrawItemStruct*>(lParam)); return 1;
    case WM_TIMER:
      // A window timer repeats until killed, so it is stopped here to fire once per prefix.
      if (wParam == kTypeAheadTimer) {
        KillTimer(dialog, kTypeAheadTimer);
        S().typeAhead.clear();
      }
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == kMemberIdList || id == kAccountList) ListNotification(id, code);
      else if ((id == kAmountField || id == kReAmountField) && code == int(EN_CHANGE)) AmountNotification(id);
      else if (id == kCollateralSubmitButton) Submit();
      else if (id == kCollateralSaveButton) {
        Status("");
        ExportCollateralDetails(true);
      } else if (id == IDCANCEL) {
        // Moves the focus to the first tab stop before hiding, so the window does not reopen on
        // the control last used.
        SetFocus(GetNextDlgTabItem(dialog, 0, false));
        SendMessage(dialog, WM_CLOSE, 0, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      // Closing only hides the dialog, so the lists and the downloaded members are there for the
      // next showing.
      ShowWindow(dialog, SW_HIDE);
      V().checkToolbarButton(kCollateralToolbarButton, false);
      return 1;
    case WM_DESTROY:
      // The day's report, when this log-on keeps collateral stores (user type 15).
      if (C().pd.lastUsable >= 0) ExportCollateralDetails(false);
      SaveWindowPosition("MEMBERINFO", dialog);
      KillTimer(dialog, kTypeAheadTimer);
      // Cleared after the export, whose boxes use this handle as their owner.
      S().window = 0;
      return 0;
    default: return 0;
  }
}

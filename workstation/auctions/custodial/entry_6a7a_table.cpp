/*
 * Keeps one process-wide state object holding the record table, the window's parts and the service
 * hooks, and builds host requests from the table's records. Functions reach the state through
 * Entry6A7A() and a record through EntryRecordAt, which gives null until Alloc6A7ATable has
 * succeeded, so clearing or setting a status before that does nothing. SendEntry6A7AAddRequest
 * runs its checks, fills a request and hands it to the send hook. A failed check goes through
 * Refuse, which posts the submit command again so that the window can move on.
 */
#include "workstation/auctions/custodial/entry_6a7a_table.h"

#include <new>

#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "protocol/custodial.h"
#include "workstation/auctions/custodial/custodial_records.h"

using namespace platform;

namespace {

constexpr int kAddRequestKind = 101;
constexpr int32_t kBlockDealShares = 500'000;
constexpr int64_t kBlockDealRupees = 50'000'000;

// Returns the owning pointer by reference so that ResetEntry6A7A can swap the whole state.
// References taken from Entry6A7A() before a reset are dangling after it.
std::unique_ptr<Entry6A7AState>& EntryTablePointer() {
  static auto state = std::make_unique<Entry6A7AState>();
  return state;
}

Entry6A7ARecord* EntryRecordAt(int index) {
  Entry6A7AState& s = Entry6A7A();
  if (!s.table || index < 0 || index >= kEntry6A7ARecords) return nullptr;
  return &(*s.table)[size_t(index)];
}

std::string Trimmed(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

// A refused record: its status, deselected at the list's current position,
// counted, and the window goes on with its next selected record.
void Refuse(int index, std::string_view status) {
  Entry6A7AWindowParts& w = Entry6A7A().window;
  SetEntry6A7AStatusText(index, status);
  if (w.window) {
    SendMessage(GetDlgItem(w.window, kEntry6A7ARecordList), LB_SETSEL, 0, LParam(w.listPosition));
    ++w.refusedCount;
    // Posted rather than sent, so the next submission starts from the message loop after this call
    // has returned and does not nest inside the current one.
    PostMessage(w.window, WM_COMMAND, WParam(kEntry6A7ASubmit), 0);
  } else {
    ++w.refusedCount;
  }
}

}  // namespace

Entry6A7AState& Entry6A7A() { return *EntryTablePointer(); }

void ResetEntry6A7A() {
  auto fresh = std::make_unique<Entry6A7AState>();
  // The hooks are carried over, while the table and the window's parts start afresh;
  // Alloc6A7ATable has to run again before records can be used.
  fresh->services = std::move(EntryTablePointer()->services);
  EntryTablePointer() = std::move(fresh);
}

int Alloc6A7ATable() {
  Entry6A7AState& s = Entry6A7A();
  // The nothrow form gives null on failure, which leads to the box below instead of an exception.
  // A table allocated earlier is freed by the reset.
  s.table.reset(new (std::nothrow) std::array<Entry6A7ARecord, kEntry6A7ARecords>());
  if (!s.table) {
    s.services.showBox(0, "Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    return 0;
  }
  return 1;
}

int Init6A7ARecords(int first) {
  // EntryRecordAt does the clipping: from first = 100, records 100 to 500 are cleared and indexes
  // 501 to 600 are passed over.
  for (int i = first; i < first + kEntry6A7ARecords; ++i) ClearEntry6A7ARecord(i);
  Entry6A7A().lastUsable = first + kEntry6A7ALastUsable;
  return first + kEntry6A7ALastUsable;
}

void ClearEntry6A7ARecord(int index) {
  if (Entry6A7ARecord* r = EntryRecordAt(index)) *r = Entry6A7ARecord{};
}

void SetEntry6A7AStatusText(int index, std::string_view text) {
  if (Entry6A7ARecord* r = EntryRecordAt(index)) SetField(r->statusText, text);
}

void EnableEntry6A7AControls(int flag) {
  const Hwnd w = Entry6A7A().window.window;
  if (!w) return;
  for (int id : {kEntry6A7ALoadBatchFile, kEntry6A7ASelectAll, kEntry6A7ARemove, kEntry6A7AChange, kEntry6A7AWeekly,
                 kEntry6A7ASubmit, kEntry6A7AFGroup, kEntry6A7ATabs, kEntry6A7ASortCustodian, kEntry6A7ASortClient,
                 kEntry6A7ASortScrip, kEntry6A7ANonUpdatable})
    EnableWindow(GetDlgItem(w, id), flag != 0);
  // Any non-zero flag enables the controls, but 1 alone also moves the focus.
  if (flag == 1) SetFocus(w);
}

void Show6A7ACapacityError() {
  Entry6A7AState& s = Entry6A7A();
  s.services.showBox(s.window.window, "Maximum Buffer Capacity = " + std::to_string(kEntry6A7ALastUsable) +
                                          "\nFile Not Loaded",
                     "! Error !", MB_OK | MB_ICONSTOP);
  EnableEntry6A7AControls(1);
  if (s.window.window) SetFocus(s.window.window);
  SetCursor(s.window.savedCursor);
}

int SendEntry6A7AAddRequest(int index, char letter) {
  Entry6A7AState& s = Entry6A7A();
  Entry6A7ARecord* r = EntryRecordAt(index);
  if (!r) return 0;
  const Hwnd owner = s.window.window;
  if (r->blockDeal == 1) {
    // Refused only when both measures are too small. The value is in paise, so 5,000,000,000 / 100
    // reaches the 50,000,000 rupee mark, and a deal of 400,000 shares with that value goes on to
    // the question below.
    if (r->quantity < kBlockDealShares && r->contractValue / 100 < kBlockDealRupees) {
      s.services.beep(3);
      s.services.showBox(owner, "Block Deal Flag is 1.!\nPlease Check Quantity or Value or Both!", "Error", MB_OK);
      Refuse(index, "Please Check Quantity or Value or Both");
      return 0;
    }
    if (s.services.showBox(owner, "You are reporting 6A7A for Block Deal trades.!\nDo you want to continue?",
                           "Warning", MB_YESNO) != IDYES) {
      Refuse(index, "You chose No option for Block Deal.");
      return 0;
    }
  }
  std::string group;
  // A scrip the master lacks has no group to test: it is refused as the authorisation side refuses it.
  if (!s.services.scripGroup(r->scripCode, group)) {
    s.services.beep(3);
    s.services.showBox(owner, "Invalid ScripCode", "Error", MB_OK);
    Refuse(index, "Invalid ScripCode");
    return 0;
  }
  if (Trimmed(group) == "I") {
    s.services.beep(3);
    s.services.showBox(owner, "6A/7A process not allowed for I group", "Error", MB_OK);
    Refuse(index, "6A/7A process not allowed for I group");
    return 0;
  }
  // The substitute goes into the request only; the record keeps its 0.
  const int16_t settlement = r->settlementNumber != 0 ? r->settlementNumber
                                                      : s.services.todaysSettlementNumber(r->scripCode);
  // The trimmed code is written back into the table, so the record and the request carry the same
  // text.
  SetField(r->clientCode, Trimmed(FieldText(r->clientCode)));

  // Zeroed first because the struct is sent as raw bytes: the fields not set below, the
  // confirmation id among them, travel as zero.
  protocol::CustodialConfirmAddRequest request{};
  request.code = protocol::code::kCustodialConfirmAdd;
  request.subTraderId = s.services.subTraderId();
  request.recordIndex = uint16_t(index);
  protocol::CustodialConfirmEntry& e = request.entry;
  e.scripCode = r->scripCode;
  e.counterpartyCode = r->custodianCode;
  e.quantity = r->quantity;
  e.contractValue = r->contractValue;
  SetField(e.contractDate, FieldText(r->contractDate));
  e.buySell = r->buySell;
  SetField(e.clientCode, FieldText(r->clientCode));
  e.confirmFlag = 'N';
  e.deliveryMethod = r->deliveryMethod;
  e.transactionCode = letter;
  SetField(e.contractNumber, FieldText(r->contractNumber));
  e.settlementNumber = settlement;
  e.isin[0] = ' ';
  e.blockDeal = r->blockDeal;
  // A full queue is not a refusal: the record keeps its status and selection, the refused count
  // stays, and no further submit is posted.
  if (s.services.sendRequest(&request, int(sizeof request), owner) < 0) {
    s.services.showBox(owner, " All Slots Full ! Cannot Send Request", "ERROR", MB_OK | MB_ICONSTOP);
    s.services.workspaceStepDone();
    return 0;
  }
  // The sub-trader fills the high 16 bits and the record index the low ones: sub-trader 3 with
  // record 17 gives 0x00030011.
  s.window.pendingRequestId = (uint32_t(request.subTraderId) << 16) | request.recordIndex;
  // The tab control goes off once a request is queued; EnableEntry6A7AControls with a non-zero
  // flag turns it on again.
  if (owner) EnableWindow(GetDlgItem(owner, kEntry6A7ATabs), false);
  return 1;
}

// The authorising half of "6A7A AUTHORIZATION": Submit's checks and the
// confirmation request (21605), its reply in single and batch mode, one
// record of a batch, and the "S&ave" popup's confirmation files.
#include <cstdio>
#include <cstring>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/auctions/custodial/custodial_authorisation_window.h"
#include "workstation/auctions/custodial/custodial_batch_window.h"
#include "workstation/auctions/custodial/custodial_confirm_file.h"
#include "workstation/auctions/custodial/custodial_submit_checks.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"

using namespace platform;

namespace {

// The request kind handed to sendRequest for a single submit and for a batch record alike.
constexpr int kConfirmKind = 103;

// The pointer leads into the store itself, so writing through it changes the stored record. An
// index outside the store gives nullptr.
CustodialConfirmRecord* SubmitRecordAt(int index) {
  CustodialStore& s = SixSeven().store;
  return index >= 0 && index < s.count && size_t(index) < s.records.size() ? &s.records[size_t(index)] : nullptr;
}

// Undoes an edit that was put into the store before sending; does nothing when the index no longer
// names a record.
void Restore(int index, const CustodialConfirmRecord& copy) {
  if (SubmitRecordAt(index)) PutCustodialRecord(SixSeven().store, index, copy);
}

// Outcome 1 is a confirmed request, 0 a refused record and kRequestFailed a request that failed.
// It is posted, not sent, so the batch window does not act on it in the middle of the caller's own
// work.
void ToBatch(WParam outcome) {
  if (const Hwnd b = SixSeven().batchWindow; b && IsWindow(b)) PostMessage(b, kBatchOutcomeMessage, outcome, 0);
}

// The scrip's market lot, or -1 when the scrip master does not have the code.
int32_t TradingUnit(int32_t scripCode) {
  const int32_t i = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  return i >= 0 && size_t(i) < master.size() ? master[size_t(i)].MarketLot : -1;
}

// Returns 1 when the request went out, 0 when the index is bad or no slot was free. The caller
// must have stored its edits first, because the entry is built from the stored record. Undoing
// them after a 0 is also the caller's task.
int Send(int kind, int storeIndex, CustodialConfirmMode mode) {
  SixSevenState& s = SixSeven();
  const CustodialConfirmRecord* r = SubmitRecordAt(storeIndex);
  if (!r) return 0;
  // The reply carries no mode of its own here; TakeCustodialConfirmReply reads this one to choose
  // between singleCopy and batchCopy.
  s.mode = mode;
  protocol::CustodialConfirmRequest request{};
  request.code = protocol::code::kCustodialConfirm;
  request.subTraderId = s.services.subTraderId();
  request.recordIndex = uint16_t(storeIndex);
  request.entry = EntryFromRecord(*r);
  if (mode == CustodialConfirmMode::Batch) s.holding = true;
  if (s.services.sendRequest(&request, int(sizeof request), kind, SixSevenWindow()) < 0) {
    MessageBox(SixSevenWindow(), " All Slots Full ! Cannot Send Request", "ERROR", MB_OK | MB_ICONSTOP);
    return 0;
  }
  // Sub-trader in the upper 16 bits, store index in the lower: sub-trader 3 and record 5 give
  // 0x00030005, from which the reply handler takes 5 again. The index therefore has to stay below
  // 65536.
  s.pendingRequestId = (uint32_t(request.subTraderId) << 16) | request.recordIndex;
  return 1;
}

}  // namespace

int SendCustodialConfirmRequest(int kind, int storeIndex) { return Send(kind, storeIndex, CustodialConfirmMode::Single); }
int SendBatchConfirmRequest(int storeIndex) { return Send(kConfirmKind, storeIndex, CustodialConfirmMode::Batch); }

void SubmitSixSevenRecord() {
  SixSevenState& s = SixSeven();
  const Hwnd w = SixSevenWindow();
  if (!w) return;
  if (MessageBox(w, "Are you sure you want to submit this record?", "Message", MB_YESNO) != IDYES) return;
  // Both are needed: a line selected in the list and a store index that still names a record.
  if (SendMessage(SixSevenItem(kSixSevenList), LB_GETCURSEL, 0, 0) < 0 || !SubmitRecordAt(s.selected)) {
    MessageBeep(MB_ICONEXCLAMATION);
    ShowSixSevenReply("No Record Selected");
    return;
  }
  CustodialConfirmRecord& r = *SubmitRecordAt(s.selected);
  SubmitFields fields;
  // The comment field holds 20 characters and a terminator, so the check sees the same text that
  // is stored.
  fields.comment = GetDlgItemText(w, kSixSevenComment).substr(0, 20);
  fields.physical = GetDlgItemText(w, kSixSevenPhysical);
  fields.depra = GetDlgItemText(w, kSixSevenDepra);
  fields.cds = GetDlgItemText(w, kSixSevenCds);
  // Checked before anything is written, so a refused entry leaves the record as it was.
  const SubmitCheck check = CheckCustodialSubmit(r, fields, TradingUnit(r.scripCode));
  if (!check.error.empty()) {
    SixSevenBeeps(3);
    ShowSixSevenReply(check.error);
    return;
  }
  // Taken before the first change below; a failed send or a refusal by the host puts this copy
  // back.
  s.singleCopy = r;
  SetField(r.comment, fields.comment);
  r.physicalQty = check.physical;
  r.dematDepraQty = check.depra;
  r.dematCdsQty = check.cds;
  r.confirmFlag = IsDlgButtonChecked(w, kSixSevenYes) == BST_CHECKED ? 'Y' : 'N';
  ShowSixSevenReply(" Please Wait...");
  s.confirming = true;
  EnableSixSevenControls(0);
  // Only a request that was not sent is undone here. Otherwise the controls stay disabled until
  // TakeCustodialConfirmReply runs.
  if (SendCustodialConfirmRequest(kConfirmKind, s.selected) == 0) {
    Restore(s.selected, s.singleCopy);
    EnableSixSevenControls(1);
    s.confirming = false;
  }
}

// Ends the request in flight, single or batch. The store already holds the submitted values, so
// success keeps them, while a failure or a non-zero status restores the copy of the mode in use.
void TakeCustodialConfirmReply(WParam wParam, const uint8_t* reply, size_t length) {
  SixSevenState& s = SixSeven();
  const int pending = int(s.pendingRequestId & 0xFFFF);
  const bool batch = s.mode == CustodialConfirmMode::Batch;
  if (wParam == kRequestFailed) {
    if (batch) {
      Restore(pending, s.batchCopy);
      ToBatch(kRequestFailed);
    } else {
      SixSevenBeeps(3);
      Restore(pending, s.singleCopy);
      ShowSixSevenReply("Operation Failed");
    }
    EnableSixSevenControls(1);
    s.confirming = false;
    return;
  }
  if (!reply || length < sizeof(protocol::CustodialConfirmReply)) return;
  s.services.toMessageScreen(kCustodialConfirmReplyMessage, reply, sizeof(protocol::CustodialConfirmReply));
  protocol::CustodialConfirmReply r;
  // Copied out, because the byte buffer need not be aligned for the structure.
  std::memcpy(&r, reply, sizeof r);
  const std::string text = FieldText(r.text);
  // The host's index is trusted only when it names the record in flight.
  if (int(r.recordIndex) != pending || int(r.recordIndex) >= s.store.count) {
    s.services.log("6A7A confirmation reply for record " + std::to_string(r.recordIndex) + ", " +
                   std::to_string(pending) + " pending: passed over");
    EnableSixSevenControls(1);
    s.confirming = false;
    return;
  }
  const int p = int(r.recordIndex);
  ShowSixSevenReply(text);
  // A non-zero status is a refusal. In batch mode the controls are not enabled here; the batch
  // window gets outcome 0 instead.
  if (r.status != 0) {
    if (batch) {
      SetBatchStatusText(text);
      Restore(p, s.batchCopy);
      ToBatch(0);
    } else {
      SixSevenBeeps(3);
      Restore(p, s.singleCopy);
      EnableSixSevenControls(1);
    }
    s.confirming = false;
    return;
  }
  ClearSixSevenDetails();
  // Repeated after the clearing, so that the host's text is the last thing written.
  ShowSixSevenReply(text);
  CustodialConfirmRecord& rec = *SubmitRecordAt(p);
  if (rec.confirmFlag == 'Y') rec.confirmState = 2;
  // A record just confirmed no longer belongs in the unconfirmed view, so its line goes; in the
  // other cases the line is only redrawn.
  if (s.view == CustodialView::Unconfirmed && rec.confirmFlag == 'Y') RemoveSixSevenListItem(p);
  else RedrawSixSevenListItem(p);
  // Delivery method 'B' counts as bank, any other as pms. The count is raised before the outcome
  // is posted, so the batch window finds it up to date.
  if (batch) {
    (rec.deliveryMethod == 'B' ? BatchConfirm().bankCount : BatchConfirm().pmsCount)++;
    ToBatch(1);
  }
  ShowSixSevenCount();
  if (!batch) EnableSixSevenControls(1);
  s.confirming = false;
}

// Returns 1 only when the store has no such record, and only then sets replyText. A 0 does not
// mean that the request went out: a failed send also returns 0 and is reported by the posted
// kRequestFailed.
int SubmitBatchRecord(const CustodialBatchRecord& b, std::string& replyText) {
  SixSevenState& s = SixSeven();
  const int index = FindCustodialRecord(s.store, b.confirmationId, b.counterpartyCode);
  if (index < 0 || index >= s.store.count) {
    replyText = "record does not exist";
    EnableSixSevenControls(1);
    ToBatch(0);
    return 1;
  }
  CustodialConfirmRecord& r = s.store.records[size_t(index)];
  s.batchCopy = r;
  // Starts from the stored record, so what is not taken from the file keeps its stored value:
  // confirmState, transactionCode, settlementType and extraCode.
  CustodialConfirmRecord next = r;
  next.scripCode = b.scripCode;
  next.quantity = b.quantity;
  next.contractValue = b.contractValue;
  next.tradeId = b.tradeId;
  next.settlementNumber = b.settlementNumber;
  next.confirmFlag = b.confirmFlag;
  next.buySell = b.buySell;
  next.deliveryMethod = b.deliveryMethod;
  next.physicalQty = b.physicalQty;
  next.dematDepraQty = b.dematDepraQty;
  next.dematCdsQty = b.dematCdsQty;
  SetField(next.contractDate, FieldText(b.contractDate));
  SetField(next.clientCode, FieldText(b.clientCode));
  SetField(next.contractNumber, FieldText(b.contractNumber));
  SetField(next.settlementDate, FieldText(b.settlementDate));
  SetField(next.isin, FieldText(b.isin));
  next.blockDeal = uint16_t(b.blockDeal);
  const std::string* description = CommentDescription(FieldText(b.commentCode), s.commentCodes);
  // A code missing from the table takes the description of the first row, and an empty table gives
  // an empty comment.
  SetField(next.comment, description ? *description : s.commentCodes.empty() ? "" : s.commentCodes[0].description);
  // Stored before sending, since Send builds its request from the store.
  PutCustodialRecord(s.store, index, next);
  EnableSixSevenControls(0);
  if (SendBatchConfirmRequest(index) == 0) {
    Restore(index, s.batchCopy);
    ToBatch(kRequestFailed);
  }
  return 0;
}

int ExportCustodialRecords(std::FILE* file, char flag) {
  const SixSevenState& s = SixSeven();
  const int32_t member = s.services.memberId();
  int lines = 0;
  for (int i = 0; i < s.store.count; ++i) {
    const CustodialConfirmRecord& r = s.store.records[size_t(i)];
    if (flag != 'A' && r.confirmFlag != flag) continue;
    const std::string line = CustodialConfirmLine(r, member, s.commentCodes);
    // Stops at the first short write, so the result counts complete lines only.
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) break;
    ++lines;
  }
  return lines;
}

void SaveCustodialRecords(int command) {
  SixSevenState& s = SixSeven();
  const Hwnd w = SixSevenWindow();
  if (!w) return;
  // cannotOpen and saved are printf formats that each take the path as their one "%s".
  struct Save {
    int command;
    char flag;
    const char* nothing;
    int kind;
    const char* cannotOpen;
    const char* saved;
  };
  static constexpr Save kSaves[] = {
      {kSaveConfirmedCommand, 'Y', "No Confirmed records present", 28, "Can't Open Confirmed Records Save-file :  %s",
       "Confirmed Records saved in file : %s"},
      {kSaveUnconfirmedCommand, 'N', "No Unconfirmed records present", 27,
       "Can't Open Unconfirmed Records Save-file :  %s", "Unconfirmed Records saved in file : %s"},
      {kSaveAllCommand, 'A', "No records present", 14, "Can't Open Records Save-file :  %s",
       "All Records saved in file : %s"}};
  const Save* save = nullptr;
  for (const Save& v : kSaves)
    if (v.command == command) save = &v;
  if (!save) return;
  // Looked up before asking for a path, so no file is created when nothing matches. With an empty
  // store even 'A' finds nothing, as the loop never runs.
  bool any = false;
  for (int i = 0; i < s.store.count && !any; ++i) any = save->flag == 'A' || s.store.records[size_t(i)].confirmFlag == save->flag;
  if (!any) {
    MessageBox(w, save->nothing, "", MB_OK);
    return;
  }
  const std::string path = s.services.chooseSaveFile(w, save->kind);
  if (path.empty()) return;
  char text[600];
  // Binary mode, because the lines already end in CR LF and a text mode could add a second CR.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::snprintf(text, sizeof text, save->cannotOpen, path.c_str());
    MessageBox(w, text, "ERROR", MB_OK | MB_ICONSTOP);
    return;
  }
  const HCursor before = SetCursor(LoadCursor(0, IDC_WAIT));
  ExportCustodialRecords(file, save->flag);
  std::fclose(file);
  SetCursor(before);
  std::snprintf(text, sizeof text, save->saved, path.c_str());
  MessageBox(w, text, "MESSAGE", MB_OK);
}

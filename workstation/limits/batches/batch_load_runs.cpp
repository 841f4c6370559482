// The two runs of LOADSWLIMITS over the window: the submission of the
// selected records (one 22006 at a time, SCRSUBMIT per trader or scrip code)
// and the report download of every listed trader (22005 per logged-on
// segment). Both set the batch-submission flag before each request, so the
// answers and pages come here, and lock the other limit windows meanwhile.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "protocol/byte_reader.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/batches/batch_load_internal.h"
#include "workstation/limits/engine/limit_notices.h"
#include "workstation/limits/windows/scrip_limit_requests.h"
#include "workstation/limits/windows/scrip_wise_limits_window.h"
#include "workstation/shell/hostlink/request_path.h"

using namespace platform;

namespace {

// A reply whose wParam holds this value is treated as a failure by both reply handlers, and its
// body is not read.
constexpr WParam kFailedOnTheWay = 1174;
// Entry i of a page starts at byte 12 + i * 12, so the last one, 49, runs from 600 to 612, the
// length that OnDownloadPage forwards.
constexpr size_t kPageEntries = 50, kPageEntriesAt = 12, kPageEntryBytes = 12;

void Beeps(int times) {
  for (int i = 0; i < times; ++i) MessageBeep(MB_OK);
}

// Every request of the window sets the batch-submission flag, so that its
// answers and pages come here.
int Send(const void* request, int length, int code) {
  SetScripLimitBatchFlag(true);
  BatchLimitsServices& sv = BatchServices();
  // Without a send hook the result is -1; callers test for >= 0, so the run sees it as a request
  // that could not be sent.
  return sv.send ? sv.send(request, length, code, BatchWindow().window) : -1;
}

// The run knows nothing of the window; these calls give it the list, the status line, the log and
// the sending.
SwSubmitCalls SubmitCalls() {
  SwSubmitCalls c;
  c.ask = [](SubmitKey key, int32_t value) {
    // The question is stored first and only a message is posted, so the run's current call returns
    // before the box opens from HandleBatchRunMessage.
    BatchWindow().question = SubmitQuestion{key, value};
    PostMessage(BatchWindow().window, kSwDecide, 0, 0);
  };
  c.send = [](const BatchLimitRecord& r) {
    BatchLimitsServices& sv = BatchServices();
    const auto request = BuildScripLimitsSetRequest(r.trader, r.scripCode, r.buyLimit, r.sellLimit, r.action,
                                                    sv.subTraderId ? sv.subTraderId() : 0);
    SetBatchLogContext(r.trader, r.scripCode, r.buyLimit, r.sellLimit, r.action);
    // The lock is set before sending and stays on even if the send fails; enableControls(true)
    // releases it.
    LockLimitWindows(false);
    return Send(request.data(), int(request.size()), kScripLimitsSetCode) >= 0;
  };
  c.status = BatchStatus;
  c.deselect = [](int record) {
    // The list is sorted, so an item's position differs from its record number and has to be
    // searched for.
    const int item = FindBatchItem(LoadList(), record);
    if (item >= 0) LoadList().SetSel(item, false);
  };
  c.unlist = [](int record) {
    const int item = FindBatchItem(LoadList(), record);
    // Only the list item goes. The record keeps its place in the store, so the numbers held by the
    // other items stay right.
    if (item >= 0) LoadList().DeleteString(item);
  };
  c.enableControls = [](bool on) {
    EnableBatchEditControls(on);
    // Switching off needs nothing more; switching on ends the run's hold on the window, so the
    // lock, caption, count and focus are restored as well.
    if (!on) return;
    LockLimitWindows(true);
    SetSelectAllCaption("Select&All");
    ShowBatchCount();
    SetFocus(GetDlgItem(BatchWindow().window, kBatchCloseButton));
  };
  c.log = [](int action, std::string_view text) {
    LogAdminAction(kAdminLogJustApplied, int16_t(action), std::string(text).c_str());
  };
  c.beep = Beeps;
  return c;
}

SwReportCalls ReportCalls() {
  SwReportCalls c;
  c.send = [](int32_t trader, int32_t segment) {
    const auto request = ScripLimitsDownloadRequest{segment, trader}.Bytes();
    ScripWiseLimits().view = ScripLimitsView::kNone;
    return Send(request.data(), int(request.size()), kScripLimitsDownloadCode) >= 0;
  };
  c.status = BatchStatus;
  // Each record is listed as its page arrives; the end shows the count.
  c.listed = [](const BatchLimitRecord& record) {
    // The record must be in the store before its item is added, because inserting into the sorted
    // list makes CompareItems read it by number.
    BatchLoadStore& store = BatchWindow().store;
    if (!AppendReportRecord(store, record)) {
      MessageBox(BatchWindow().window, "TempSWRep Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
      return;
    }
    // AppendReportRecord has already raised the count, so the new record's number is one less: the
    // first record has number 0.
    ReportList().AddData(uintptr_t(store.reportCount - 1));
    ShowBatchCount();
  };
  // The records passed here are ignored, since each was listed on arrival.
  c.list = [](const std::vector<BatchLimitRecord>&) { ShowBatchCount(); };
  c.lockLimitWindows = LockLimitWindows;
  c.enableRefresh = [](bool on) { EnableWindow(GetDlgItem(BatchWindow().window, kBatchRefreshAllButton), on); };
  c.beep = Beeps;
  return c;
}

// The status is a signed little-endian 16-bit value at byte 4 of the reply.
int16_t Status(const uint8_t* reply) { return int16_t(protocol::LoadLe16(reply + 4)); }

void OnSetReply(WParam wParam, const uint8_t* reply) {
  SwLimitsSubmitRun& run = *BatchWindow().submit;
  // A late reply, with no submission running, is dropped before anything is forwarded or logged.
  if (!run.Running()) return;
  if (wParam == kFailedOnTheWay || !reply) return run.OnReply(true, 0, {});
  ForwardReplyToMessageScreen(kSwSetReply, reply, int(kLimitsSetReplyBytes));
  const char* text = reinterpret_cast<const char*>(reply + kLimitsSetReplyTextAt);
  // The text field may fill its 40 bytes without a terminator, so its length is the first zero
  // byte or 40.
  run.OnReply(false, Status(reply), std::string_view(text, strnlen(text, 40)));
}

void OnDownloadPage(const uint8_t* page) {
  if (!page) return;
  ForwardReplyToMessageScreen(kSwDownloadPage, page, 612);
  // The count comes from the message and is forced into 0 to 50, which keeps the reads inside the
  // page: 60 is read as 50 and -1 as 0.
  const int32_t count = std::clamp<int32_t>(int32_t(protocol::LoadLe32(page + 8)), 0, int32_t(kPageEntries));
  std::vector<SwReportEntry> entries(static_cast<size_t>(count));
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* e = page + kPageEntriesAt + i * kPageEntryBytes;
    entries[i] = {int32_t(protocol::LoadLe32(e)), int32_t(protocol::LoadLe32(e + 4)), int32_t(protocol::LoadLe32(e + 8))};
  }
  BatchWindow().report->OnPage(entries);
}

}  // namespace

// Must run before any run message is handled: until both runs exist, HandleBatchRunMessage refuses
// every message.
void MakeBatchRuns() {
  BatchWindowState& s = BatchWindow();
  s.submit = std::make_unique<SwLimitsSubmitRun>(s.store.load, SubmitCalls());
  s.report = std::make_unique<SwLimitsReportRun>(ReportCalls());
}

void SubmitSelectedRecords() {
  BatchWindowState& s = BatchWindow();
  BatchStatus("");
  ClearBatchEdits();
  const ListBox list = LoadList();
  // Items are translated to record numbers at once, because positions shift when the run takes
  // items out of the list.
  std::vector<int> selected;
  for (int item : list.SelectedItems()) selected.push_back(int(list.ItemData(item)));
  // The copy stops at the length of the selection array, which grows in step with the load store.
  for (size_t i = 0; i < selected.size() && i < s.store.selection.size(); ++i) s.store.selection[i] = selected[i];
  s.submit->Start(std::move(selected), s.sortKey);
}

void RefreshAllReports() {
  BatchWindowState& s = BatchWindow();
  BatchStatus("");
  ReportList().Reset();
  // Only the count is reset; the allocated records stay and are overwritten from number 0 as pages
  // arrive.
  s.store.reportCount = 0;
  ShowBatchCount();
  BatchLimitsServices& sv = BatchServices();
  // A missing hook gives an empty list of traders or segments.
  s.report->Start(sv.traderIds ? sv.traderIds() : std::vector<int32_t>{},
                  sv.loggedSegments ? sv.loggedSegments() : std::vector<int32_t>{});
}

bool HandleBatchRunMessage(uint32_t message, WParam wParam, LParam lParam) {
  BatchWindowState& s = BatchWindow();
  // True before Initialise has made the runs and again after Destroyed has reset the state.
  if (!s.submit || !s.report) return false;
  const auto* body = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case kSwDecide:
      // The question of the run: the box answers with 2137.
      if (s.submit->Asking() && BatchServices().ask) BatchServices().ask(s.window, s.question);
      return true;
    case kSubmitAnswerMessage: s.submit->OnAnswer(SubmitAnswer(wParam)); return true;
    case kSwSetReply: OnSetReply(wParam, body); return true;
    case kSwDownloadReply:
      if (!s.report->Running()) return true;
      if (wParam == kFailedOnTheWay || !body) {
        s.report->OnReply(true, 0);
        return true;
      }
      ForwardReplyToMessageScreen(kSwDownloadReply, body, 50);
      s.report->OnReply(false, Status(body));
      return true;
    case kSwDownloadPage: OnDownloadPage(body); return true;
    case kSwDownloadEnd:
      if (!body) return true;
      ForwardReplyToMessageScreen(kSwDownloadEnd, body, 12);
      s.report->OnEnd(int32_t(protocol::LoadLe32(body + 4)));
      return true;
    default: return false;
  }
}

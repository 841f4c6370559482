// The batch order window itself, its order path a stub: the run over the
// progress notices, Stop, the timed submission's refusals and steps, editing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/message_loop.h"
#include "workstation/orderkinds/batch/batch_file_load.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/orderkinds/batch/batch_fast_entry.h"
#include "workstation/orderkinds/batch/batch_order_editing.h"
#include "workstation/orderkinds/batch/batch_order_window.h"
#include "workstation/orderkinds/batch/batch_submission_run.h"
#include "workstation/orderkinds/batch/batch_timed_submission.h"
#include "workstation/orderkinds/batch/tests/batch_fixture.h"

namespace {

using namespace platform;

// The window and its controls are created for real, while the submit, slot and log hooks are
// replaced by lambdas over this fixture's members. A test steers the run through `refuse`, `slot`
// and `freeFrom`, and reads what was sent from `submitted`.
class BatchWindowTest : public BatchFixture {
 protected:
  void SetUp() override {
    BatchFixture::SetUp();
    ResetBatchRun();
    BatchOrderWindowHooks& h = BatchOrderWindow().hooks;
    h.timeLogOpen = [] { return true; };
    h.timeLogLine = [this](std::string_view line) { logLines.emplace_back(line); };
    BatchRunHooks& r = BatchRun().hooks;
    r.submit = [this](Hwnd, BatchOrderRecord record) {
      // The index is copied to a local first, so push_back takes a reference to the copy and not
      // to the record's field.
      const int32_t index = record.RecordIndex;
      submitted.push_back(index);
      // A refusal returns before a slot is handed out, so `lastGiven` still names the slot of the
      // order before it.
      if (refuse == index) return 0;
      lastGiven = nextSlot++ % kBatchRequestSlots;
      return 1;
    };
    r.lastSlot = [this] { return lastGiven; };
    r.slotStatus = [this](int s) { return s < freeFrom ? 'B' : 'F'; };
    r.answeredSlot = [this] { return slot >= 0 ? slot : lastGiven; };
    r.submittedRemarks = [] { return std::string("Limit refused"); };
    FreeBatchOrderTable();
    ASSERT_NE(CreateBatchOrderWindow(0), 0u);
  }
  void TearDown() override {
    DestroyBatchOrderWindow();
    BatchFixture::TearDown();
  }

  // `n` orders of ACME listed: quantities 10, 20, 30 ...
  void List(int n) {
    // Quantities differ by record, so a test can still tell which orders are left after a removal
    // has renumbered them. Parsing alone does not list an order: the status and the list entry are
    // set here.
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(ParseFastEntryLine(i, "B " + std::to_string(10 * (i + 1)) + " 10 ACME 12.50 C1 L"), kFastEntryAccepted);
      BatchRecordAt(i)->Status = kBatchRecordListed;
      AddBatchListEntry(i);
    }
  }
  // The reply of the order in flight: the book's calls, then its notice.
  void Answer(WParam outcome, std::string_view text = {}) {
    // The acceptance and the text are booked before the notice is handled. The notice may send the
    // next order, which moves `lastGiven`, and a later booking would then land on the wrong
    // record.
    if (outcome == kProgressAccepted) MarkBatchOrderAccepted(0);
    if (!text.empty()) SetBatchOrderReplyText(text);
    HandleBatchProgress(outcome, AnsweredBatchRecord());
  }
  static int32_t TotalAt(int i) { const int32_t q = BatchRecordAt(i)->TotalQty; return q; }

  std::vector<int32_t> submitted;
  std::vector<std::string> logLines;
  // The record index the submit stub turns down; -1 matches no record.
  int32_t refuse = -1;
  int slot = -1;  // the slot answered; -1: the last one given
  int nextSlot = 0, lastGiven = 0;
  // Slots below this number report busy, so 0 leaves all of them free.
  int freeFrom = 0;
};

// Of the four orders, 0 is accepted, 1 rejected, 2 sent twice and then accepted, and 3 refused
// locally. Accepted ones leave the table only when the run ends, so records 1 and 3 close up to
// positions 0 and 1 with quantities 20 and 40.
TEST_F(BatchWindowTest, ARunSendsOneAtATimeKeepsRefusalsAndRemovesTheAccepted) {
  List(4);
  SelectBatchEntry(-1, true);
  refuse = 3;
  SubmitBatchOrders(false);
  EXPECT_EQ(submitted, std::vector<int32_t>{0});
  Answer(kProgressAccepted);
  EXPECT_EQ(submitted, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Reply(), "Selected : 4  Submitted : 1");
  Answer(kProgressRejected, "ORDER REJECTED BY THE EXCHANGE FOR A REASON LONGER THAN FORTY-FOUR");
  Answer(kProgressResend);  // record 2 goes out again before any other
  EXPECT_EQ(submitted, (std::vector<int32_t>{0, 1, 2, 2}));
  Answer(kProgressAccepted);  // record 3 is refused before it leaves: its notice follows
  EXPECT_EQ(submitted, (std::vector<int32_t>{0, 1, 2, 2, 3}));
  // Called directly and not through Answer: the refused order got no slot, so the last slot given
  // still belongs to record 2.
  HandleBatchProgress(kProgressNotSent, 0);
  EXPECT_EQ(Reply(), "  2   order(s) submitted");
  ASSERT_EQ(BatchListCount(), 2);
  EXPECT_EQ(TotalAt(0), 20);
  EXPECT_EQ(TotalAt(1), 40);
  // The remark keeps the first 44 characters of the reply, the last of them the space after
  // REASON.
  EXPECT_EQ(BatchField(BatchRecordAt(0)->Remarks), "ORDER REJECTED BY THE EXCHANGE FOR A REASON ");
  EXPECT_EQ(BatchField(BatchRecordAt(1)->Remarks), "Limit refused");
  EXPECT_EQ(BatchSelectedCount(), 0);
  EXPECT_EQ(GetWindowText(BatchOrderWindow().window), "Batch Submission - Orders (Total Count : 2)");
  // A second Submit without a new selection.
  SubmitBatchOrders(false);
  EXPECT_EQ(Reply(), "No order(s) selected");
  // A notice outside a run changes nothing.
  HandleBatchProgress(kProgressAccepted, 0);
  EXPECT_EQ(Reply(), "No order(s) selected");
}

// A failed request, unlike a rejection, ends the run. The failed order stays with its remark but
// loses its selection, while the third order keeps its own and can go out with the next Submit.
TEST_F(BatchWindowTest, AFailedRequestAbortsWithItsBox) {
  List(3);
  SelectBatchEntry(-1, true);
  SubmitBatchOrders(false);
  Answer(kProgressAccepted);
  Answer(kProgressFailed, "Operation Failed");
  EXPECT_EQ(boxes, std::vector<std::string>{"!Error!: Operation Failed.\nAborting Batch Order(s) Submission."});
  EXPECT_EQ(submitted, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Reply(), "  1   order(s) submitted");
  ASSERT_EQ(BatchListCount(), 2);
  EXPECT_EQ(BatchField(BatchRecordAt(0)->Remarks), "Operation Failed");
  EXPECT_EQ(BatchSelectedCount(), 1);  // the one never sent stays selected
  EXPECT_FALSE(BatchRun().inProgress);
}

TEST_F(BatchWindowTest, StopNoResumesAtOnceAndYesWaitsForTheAnswerInFlight) {
  List(4);
  SelectBatchEntry(-1, true);
  SubmitBatchOrders(false);  // record 0 in slot 0
  // The answer has to be set before the call, because the question box is asked inside
  // StopBatchOrders.
  boxAnswer = IDNO;
  StopBatchOrders();
  EXPECT_EQ(submitted, (std::vector<int32_t>{0, 1}));  // record 1 leaves at once, in slot 1
  // Two requests are now in flight and the last slot given is 1. Without naming slot 0 the
  // acceptance would be booked to record 1.
  slot = 0;
  Answer(kProgressAccepted);  // record 0 answers; record 2 leaves in slot 2
  EXPECT_EQ(submitted, (std::vector<int32_t>{0, 1, 2}));
  boxAnswer = IDYES;
  StopBatchOrders();
  EXPECT_EQ(BatchListCount(), 4);  // the removal waits for the answers in flight
  slot = 1;
  Answer(kProgressAccepted);
  EXPECT_EQ(BatchListCount(), 4);
  slot = 2;
  // This is the last answer outstanding, so the run can finish. Records 0 and 1 were accepted and
  // are removed; 2 and 3, with quantities 30 and 40, move up to positions 0 and 1.
  Answer(kProgressRejected, "REJECTED");
  EXPECT_EQ(submitted.size(), 3u);  // nothing more was sent
  ASSERT_EQ(BatchListCount(), 2);
  EXPECT_EQ(TotalAt(0), 30);  // the rejected one, booked to its own record
  EXPECT_EQ(BatchField(BatchRecordAt(0)->Remarks), "REJECTED");
  EXPECT_EQ(TotalAt(1), 40);
  EXPECT_FALSE(BatchRun().inProgress);
}

TEST_F(BatchWindowTest, NoFreeSlotAtSubmitGivesTheControlsBack) {
  List(2);
  SelectBatchEntry(-1, true);
  // A free fifth slot does not help: with the first four busy the submission is still turned down.
  freeFrom = 4;  // slots 0 to 3 busy, the fifth free
  ResetBeepCount();
  SubmitBatchOrders(false);
  EXPECT_TRUE(submitted.empty());
  EXPECT_EQ(BeepCount(), 3);
  EXPECT_EQ(Reply(), "No Free Sessions");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(BatchOrderWindow().window, kBatchLoadFile)));
  EXPECT_FALSE(BatchRun().inProgress);
}

TEST_F(BatchWindowTest, AReplyForAnUnknownSlotWritesNothing) {
  List(1);
  // Index 5000 lies far beyond the single record listed, so both the acceptance and the text must
  // be dropped and not written past the table.
  BatchRun().recordBySlot[2] = 5000;
  slot = 2;
  MarkBatchOrderAccepted(0);
  SetBatchOrderReplyText("x");
  const uint16_t status = BatchRecordAt(0)->Status;
  EXPECT_EQ(status, kBatchRecordListed);
  // No order went out in slot 7, and the lookup answers -1 in place of a record index.
  slot = 7;
  EXPECT_EQ(AnsweredBatchRecord(), -1);
}

TEST_F(BatchWindowTest, SplitMillisecondsAndTheShrinkingSteps) {
  struct Case {
    int32_t in, h, m, s, ms;
  };
  // The fourth argument goes in as the whole time and comes back as the remainder. Hours are not
  // wrapped at 24, so 90000000 gives 25. Negative times truncate towards zero: -61500 is -1
  // minute, -1 second and -500 ms.
  for (const Case& c : std::vector<Case>{{45296789, 12, 34, 56, 789}, {500, 0, 0, 0, 500}, {-61500, 0, -1, -1, -500},
                                         {90000000, 25, 0, 0, 0}}) {
    // The nines show that every output is overwritten, also where the result is 0.
    int32_t h = 9, m = 9, s = 9, ms = c.in;
    SplitMilliseconds(h, m, s, ms);
    EXPECT_EQ((std::vector<int32_t>{h, m, s, ms}), (std::vector<int32_t>{c.h, c.m, c.s, c.ms})) << c.in;
  }
  std::vector<int32_t> steps;
  // Each step takes 80 percent of what is left: 8000 of 10000, 1600 of 2000, 320 of 400 and 64 of
  // 80. That leaves 16 ms, under the 50 at which this loop stops.
  for (int32_t left = 10000; left > 50;) {
    const int32_t step = NextAutoSubmitInterval(left);
    steps.push_back(step);
    left -= step;
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{8000, 1600, 320, 64}));
}

TEST_F(BatchWindowTest, SetTimeRefusals) {
  const Hwnd w = BatchOrderWindow().window;
  struct Case {
    const char* h;
    const char* m;
    const char* box;
  };
  List(1);
  // Each row breaks one field. Blank minutes are the odd case: they are refused with the beep
  // alone and no box.
  for (const Case& c : std::vector<Case>{{"24", "00", "ERROR: Invalid Hour"},
                                         {"", "00", "ERROR: Hours not entered"},
                                         {"10", "0A", "ERROR: Alphabets Not allowed"},
                                         {"10", "60", "ERROR: Invalid Minute"},
                                         {"10", "  ", ""}}) {
    boxes.clear();
    // Setting the check state sends no click notification, so the click handler is called by hand
    // after it.
    CheckDlgButton(w, kBatchAutoSubmit, BST_CHECKED);
    AutoSubmitClicked();
    SetDlgItemText(w, kBatchHours, c.h);
    SetDlgItemText(w, kBatchMinutes, c.m);
    SetDlgItemText(w, kBatchSeconds, "00");
    ResetBeepCount();
    SetAutoSubmitTime();
    EXPECT_EQ(boxes, c.box[0] ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.h << ":" << c.m;
    EXPECT_EQ(BeepCount(), 1);
    EXPECT_FALSE(BatchTimed().armed);
  }
  // The blank minutes of the last row are still in the form, yet the login box appears, so the
  // session is checked before the fields.
  HostLink().sessionStarted = false;
  boxes.clear();
  SetAutoSubmitTime();
  EXPECT_EQ(boxes, std::vector<std::string>{"Error: Please Log In into KDP before setting AutoBatch"});
}

TEST_F(BatchWindowTest, ATimeSetAheadArmsTheTimerAndLogsIt) {
  const Hwnd w = BatchOrderWindow().window;
  List(2);
  Broadcast().averageOffset = 1;  // a time broadcast was averaged
  const int32_t target = ComputeExchangeTime() + 3 * 60 * 1000;
  int32_t h = 0, m = 0, s = 0, ms = target;
  SplitMilliseconds(h, m, s, ms);
  // SplitMilliseconds does not wrap at midnight, so a target in the next day shows as hour 24,
  // which the form refuses.
  if (h >= 24) GTEST_SKIP() << "too close to midnight";
  CheckDlgButton(w, kBatchAutoSubmit, BST_CHECKED);
  AutoSubmitClicked();
  char text[16];
  std::snprintf(text, sizeof text, "%02d", h);
  SetDlgItemText(w, kBatchHours, text);
  std::snprintf(text, sizeof text, "%02d", m);
  SetDlgItemText(w, kBatchMinutes, text);
  // The form holds whole seconds, so a started second is rounded up: 12 s and 300 ms become 13. At
  // 59 it stays 59, because 60 would not be a valid entry.
  std::snprintf(text, sizeof text, "%02d", s + (ms > 0 ? 1 : 0) > 59 ? 59 : s + (ms > 0 ? 1 : 0));
  SetDlgItemText(w, kBatchSeconds, text);
  SetAutoSubmitTime();
  EXPECT_TRUE(BatchTimed().armed) << (boxes.empty() ? "" : boxes[0]);
  ASSERT_EQ(logLines.size(), 1u);
  // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
  // the time after it open.
  EXPECT_EQ(logLines[0].rfind("Set ABS On: ", 0), 0u);
  EXPECT_EQ(BatchSelectedCount(), 2);
  EXPECT_NE(Reply().find("2 Order(s) selected for Auto-Submission at "), std::string::npos);
  EXPECT_EQ(GetDlgItemText(w, kBatchSetTime), "R&e-Set Time");
  // Re-Set Time takes it back.
  SetAutoSubmitTime();
  EXPECT_FALSE(BatchTimed().armed);
  EXPECT_EQ(BatchSelectedCount(), 0);
  Broadcast().averageOffset = 0;
}

TEST_F(BatchWindowTest, ChangeChecksTheFormAndWritesTheRecord) {
  List(1);
  struct Case {
    std::function<void()> edit;
    const char* reply;
    bool written;
  };
  // The returned lambda copies the id and the text pointer, since it runs long after this call has
  // returned.
  const auto set = [](int id, const char* text) { return [id, text] { SetBatchControlText(id, text); }; };
  // The order sent to the form is B, total and revealed 10, rate 12.50. So a revealed quantity of
  // 20 is above the total, and 5 with type K differs from it. The row that writes comes last,
  // because the refusals before it count on the record being as listed.
  const std::vector<Case> cases = {
      {[] {}, "No Attributes updated.", false},
      {set(kBatchFormSide, "X"), "Invalid Bought/Sold Flag", false},
      {set(kBatchFormRate, "12a"), "Invalid Character in Rate Field", false},
      {set(kBatchFormType, "Z"), "Invalid Order Type", false},
      {set(kBatchFormRate, "0"), "Invalid Rate - too small", false},
      {set(kBatchFormTotalQty, "0"), "Invalid Qty - too small", false},
      {set(kBatchFormRevealedQty, "20"), "Invalid Revealed Qty - should not Greater than Total Qty", false},
      {[] { SetBatchControlText(kBatchFormType, "K"); SetBatchControlText(kBatchFormRevealedQty, "5"); },
       "Revealed Qty should be Equal to Total Qty", false},
      {[] { SetBatchControlText(kBatchFormSide, "-"); SetBatchControlText(kBatchFormRate, "13.25"); },
       "1 Order(s) Selected", true},
  };
  for (const Case& c : cases) {
    // Refilling from the record drops the edit of the previous row, so one bad field at a time is
    // tested.
    FillBatchEntryForm(0);
    c.edit();
    EXPECT_EQ(ChangeBatchRecord(0, 1, 1), c.written) << c.reply;
    EXPECT_EQ(Reply(), c.reply);
  }
  const int32_t rate = BatchRecordAt(0)->Rate;
  EXPECT_EQ(rate, 1325);
  // The side typed as "-" is stored as 'S'.
  EXPECT_EQ(BatchRecordAt(0)->Side, 'S');
  // The second argument is the number of orders selected: with 2 the change is refused before
  // anything is written.
  EXPECT_EQ(ChangeBatchRecord(0, 2, 1), false);
  EXPECT_EQ(Reply(), "Multiple Orders Selected");
}

TEST_F(BatchWindowTest, BulkPriceChangesEveryOrderOfTheScrip) {
  ASSERT_EQ(ParseFastEntryLine(0, "B 10 10 ACME 12.50 C1 L"), kFastEntryAccepted);
  ASSERT_EQ(ParseFastEntryLine(1, "B 10 10 ACME 12.50 C1 G"), kFastEntryAccepted);
  // 10 is not a multiple of the lot of 50. The refused line leaves position 2 open, and the next
  // line fills it.
  ASSERT_EQ(ParseFastEntryLine(2, "B 10 10 LOTS 12.50 C1 L"), kFastEntryRefused);  // lot 50
  ASSERT_EQ(ParseFastEntryLine(2, "B 50 50 LOTS 12.50 C1 L"), kFastEntryAccepted);
  ASSERT_EQ(ParseFastEntryLine(3, "B 1 1 CURUSD 1.2345 C1 L"), kFastEntryAccepted);
  struct Case {
    const char* id;
    const char* price;
    int changed;
    const char* reply;
  };
  // The result is the number of orders changed, or -1 for a refusal. A scrip is found by its code
  // as well as its ID: 500112 reaches both ACME orders. 214000.01 in four decimals is 2140000100,
  // which still fits 32 bits, so a limit on the rate refuses it and not an overflow.
  for (const Case& c : std::vector<Case>{{"500112", "13.10", 2, "Bulk Price Changed"},
                                         {"FUTX", "13.10", -1, "Invalid Scrip ID/Code"},
                                         {"999999", "13.10", -1, "Invalid Scrip ID/Code"},
                                         {"ACME", "", -1, "Invalid Price."},
                                         {"ACME", "-1", -1, "Invalid Rate - too small"},
                                         {"CURUSD", "214000.01", -1, "Invalid Rate - too large"},
                                         {"CURUSD", "1.5", 1, "Bulk Price Changed"}}) {
    SetBatchReply("");
    SetBatchControlText(kBatchBulkId, c.id);
    SetBatchControlText(kBatchBulkPrice, c.price);
    EXPECT_EQ(ChangeBatchPriceOf(4), c.changed) << c.id;
    EXPECT_EQ(Reply(), c.reply) << c.id;
  }
  const int32_t limit = BatchRecordAt(0)->Rate, market = BatchRecordAt(1)->Rate, other = BatchRecordAt(2)->Rate,
                currency = BatchRecordAt(3)->Rate;
  EXPECT_EQ(limit, 1310);
  // The type G order is counted among the two changed, yet its rate ends as 0 and not 1310.
  EXPECT_EQ(market, 0);
  EXPECT_EQ(other, 1250);
  EXPECT_EQ(currency, 15000);
}

TEST_F(BatchWindowTest, SortsByColumnFlippingOneSharedDirection) {
  // The clients set below pair B with 10, C with 20 and A with 30, so the order by client and the
  // order by quantity put different records first.
  List(3);
  SetBatchField(BatchRecordAt(0)->ClientId, "B");
  SetBatchField(BatchRecordAt(1)->ClientId, "C");
  SetBatchField(BatchRecordAt(2)->ClientId, "A");
  SortBatchOrders(0);  // "B/S" does not sort
  EXPECT_EQ(TotalAt(0), 10);
  SortBatchOrders(5);  // texts first downwards
  EXPECT_EQ(BatchField(BatchRecordAt(0)->ClientId), "C");
  SortBatchOrders(1);  // then numbers downwards
  EXPECT_EQ(TotalAt(0), 30);
  SortBatchOrders(1);
  EXPECT_EQ(TotalAt(0), 10);
  // Sorting moves whole records, so each RecordIndex has to be rewritten to its new position. The
  // submit path reports orders by that index.
  for (int i = 0; i < 3; ++i) {
    const int32_t index = BatchRecordAt(i)->RecordIndex;
    EXPECT_EQ(index, i);
  }
}

}  // namespace

namespace {

TEST_F(BatchWindowTest, ALoadFillsTheLoadErrorWindowAndItsOkClosesIt) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "w52_batch_window_load.csv";
  {
    // The inner block closes the stream, so the file is complete on disk before it is loaded.
    std::ofstream out(path);
    // The file gives rates in whole hundredths: 1250 is accepted and 12.50 refused. The third
    // order stops after the client, so the missing fields take defaults with a warning.
    out << kBatchCsvHeader << "\nB,100,100,500112,1250,C1,EOTODY,CLIENT,L\nB,100,100,500112,12.50,C1,EOTODY,CLIENT,L\n"
        << "B,100,100,500112,1250,C1\n";
  }
  const Hwnd box = CreateBatchLoadErrorsWindow();
  ASSERT_NE(box, 0u);
  EXPECT_EQ(GetWindowText(box), "Orders - Load File Errors");
  // Starts as true, so the check below proves that the load itself clears it.
  bool headerInvalid = true;
  EXPECT_EQ(LoadBatchFileNamed(path.string(), &headerInvalid), 1);
  EXPECT_FALSE(headerInvalid);
  EXPECT_TRUE(IsWindowVisible(box));
  // The counts are three orders read, one refused and one warned about. The header line is not
  // counted, which is why the bad rate is entry 2.
  EXPECT_EQ(GetDlgItemText(box, 441), "3");
  EXPECT_EQ(GetDlgItemText(box, 442), "1");
  EXPECT_EQ(GetDlgItemText(box, 444), "1");
  const ListBox entries(GetDlgItem(box, 440));
  ASSERT_EQ(entries.Count(), 2);
  EXPECT_EQ(entries.Text(0), "2 : Invalid Rate");
  EXPECT_EQ(entries.Text(1), "3 : Retention, Client & order type not present, default used(Warning)");
  SendMessage(box, WM_COMMAND, 443, 0);
  EXPECT_FALSE(IsWindow(box));
  // The stored handle goes back to 0 with the window, so no later load writes to a destroyed one.
  EXPECT_EQ(BatchOrderWindow().loadErrors, 0u);
  std::filesystem::remove(path);
}

// The wait cursor shows while a file loads; the cursor before comes back on
// every way out: a missing file (its box under the wait cursor), a full table,
// a good load.
TEST_F(BatchWindowTest, ALoadShowsTheWaitCursorAndGivesThePreviousOneBack) {
  const HCursor arrow = LoadCursor(0, IDC_ARROW);
  const HCursor wait = LoadCursor(0, IDC_WAIT);
  std::vector<HCursor> underBoxes;
  // The cursor is read at the moment a box opens, the only time a test can see it while the load
  // is still running.
  BatchOrderWindow().hooks.box = [&](Hwnd, std::string_view, std::string_view, uint32_t) {
    underBoxes.push_back(GetCursor());
    return 1;
  };
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "w52_batch_cursor.DOT";
  const auto load = [&](int lines) {
    {
      // Opening for output truncates the file, so the 1000 lines replace the two of the load
      // before.
      std::ofstream out(path);
      for (int i = 0; i < lines; ++i) out << "B|100|100|500112|1250|C1|EOTODY|CLIENT|L|\n";
    }
    SetCursor(arrow);
    const int result = LoadBatchFileNamed(path.string(), nullptr);
    EXPECT_EQ(GetCursor(), arrow);
    return result;
  };
  EXPECT_EQ(load(2), 1);
  EXPECT_EQ(load(1000), 0);  // the capacity box
  std::filesystem::remove(path);
  SetCursor(arrow);
  EXPECT_EQ(LoadBatchFileNamed(path.string(), nullptr), 0);  // "Failure finding specified file"
  EXPECT_EQ(GetCursor(), arrow);
  // Two boxes came from three loads: the good one opened none.
  ASSERT_EQ(underBoxes.size(), 2u);
  EXPECT_EQ(underBoxes[0], wait);
  EXPECT_EQ(underBoxes[1], wait);
}

}  // namespace

namespace {

TEST_F(BatchWindowTest, TheTimerTickStartsTheRunLateOrAsksAndOtherwiseStepsOn) {
  List(2);
  struct Case {
    int32_t offset;  // batch time minus exchange time now
    int answer;
    size_t sent;
    const char* line;
  };
  // 300 ms late starts the run without a question, 5000 ms late asks first, and a time still ahead
  // only sets the next step. One order is sent and not two, because a run waits for each answer.
  for (const Case& c : std::vector<Case>{{-300, IDYES, 1, "Timer has elapsed Started ABS: "},
                                         {-5000, IDYES, 1, "Started ABS on confirmation: "},
                                         {-5000, IDNO, 0, "Time Elapsed, Current Time: "},
                                         {60000, IDYES, 0, "Time Left: "}}) {
    // The order sent in the previous case never gets an answer, so its run would still be in
    // progress. The selection is cleared too, which leaves it to the tick to select the orders.
    ResetBatchRun();
    SelectBatchEntry(-1, false);
    submitted.clear();
    logLines.clear();
    boxes.clear();
    boxAnswer = c.answer;
    BatchTimed().armed = true;
    BatchTimed().batchTimeMs = ComputeExchangeTime() + c.offset;
    // Ten minutes is long enough that the timer does not fire by itself; the tick is called by
    // hand below.
    SetTimer(BatchOrderWindow().window, kAutoSubmitTimer, 600000, nullptr);
    AutoSubmitTimerTick();
    EXPECT_EQ(submitted.size(), c.sent) << c.line;
    ASSERT_FALSE(logLines.empty()) << c.line;
    EXPECT_EQ(logLines[0].rfind(c.line, 0), 0u) << logLines[0];
    if (c.offset == -5000) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Clock: Time elapsed Do you want to submit the batch "});
    }
    if (c.offset > 0) {
      ASSERT_EQ(logLines.size(), 2u);
      EXPECT_EQ(logLines[1].rfind("Next 80  on: ", 0), 0u);
      const size_t at = logLines[1].find("Timer At: ");
      ASSERT_NE(at, std::string::npos);
      // The 10 skips the length of "Timer At: ", and atoi stops at the first character that is no
      // digit. 80 percent of 60000 is 48000; the lower bound of 47500 allows about 625 ms to pass
      // between setting the time and the tick.
      const int next = std::atoi(logLines[1].c_str() + at + 10);  // 80 % of the minute left
      EXPECT_GE(next, 47500);
      EXPECT_LE(next, 48000);
    }
    StopAutoSubmitTimer();
  }
}

TEST_F(BatchWindowTest, LimitsChangedListsTheBatchWarnings) {
  List(2);
  const Hwnd w = BatchOrderWindow().window;
  ShowWindow(w, SW_SHOW);
  Session().orderEntryWarnings.singleOrderQuantityOn = true;
  // The quantities are 10 and 20, so only the second order reaches the limit: equality already
  // warns, although the text says "exceeds".
  Session().orderEntryWarnings.singleOrderQuantity = 20;
  SendMessage(w, kLimitsChangedMessage, 0, 0);
  // Read after the message, because handling it is what creates the window in this test.
  const Hwnd box = BatchOrderWindow().loadErrors;
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(IsWindowVisible(box));
  const ListBox entries(GetDlgItem(box, 440));
  ASSERT_EQ(entries.Count(), 1);
  EXPECT_EQ(entries.Text(0), "2 : Warning:Order Qty exceeds Single Order Qty Limit");
  // The first count covers both orders checked, the second the single warning.
  EXPECT_EQ(GetDlgItemText(box, 441), "2");
  EXPECT_EQ(GetDlgItemText(box, 444), "1");
}

}  // namespace

namespace {

// What a saved workspace reads and sets of the window: "Retain", the fast
// entry's client type and "&Market Order" shown; "&Basket Order", "R&everse"
// and the "% Executed" edit there but hidden (the last two disabled).
TEST_F(BatchWindowTest, TheWorkspaceControlsAreThere) {
  const Hwnd w = BatchOrderWindow().window;
  ShowWindow(w, SW_SHOW);
  for (int id : {kBatchRetainBox, kBatchFastClientType, kBatchMarketOrderBox}) {
    SCOPED_TRACE(id);
    ASSERT_NE(GetDlgItem(w, id), 0u);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(w, id)));
  }
  for (int id : {kBatchBasketOrder, kBatchExecuted, kBatchReverse}) {
    SCOPED_TRACE(id);
    // Existence is asserted first, since a missing control would also count as not visible and
    // pass the next check.
    ASSERT_NE(GetDlgItem(w, id), 0u);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, id)));
  }
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kBatchBasketOrder)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kBatchReverse)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kBatchExecuted)));
  // The workspace's check states go both ways.
  SendMessage(GetDlgItem(w, kBatchRetainBox), BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(GetDlgItem(w, kBatchRetainBox), BM_GETCHECK, 0, 0), BST_CHECKED);
  ShowWindow(w, SW_HIDE);
}

}  // namespace

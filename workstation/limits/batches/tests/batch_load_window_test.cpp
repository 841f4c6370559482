// "Batch Load SW Limits" over the real window layer: a .TSL file and typed
// lines into the load list (refused lines in the LOAD FILE box), "&Modify"
// and "&Remove", the submission run with the SCRSUBMIT answers, a refused
// record's host text under the right button, the report download of three
// traders, the .TSL save, and offscreen screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/display.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/support/build_paths.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/limits/batches/batch_load_window.h"
#include "workstation/limits/windows/scrip_wise_limits_window.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads four little-endian bytes with no bounds check, so the buffer must reach at least at + 4.
int32_t Word(const Bytes& b, size_t at) { return int32_t(protocol::LoadLe32(b.data() + at)); }

// Runs the real window against fake services: requests are copied into sent_, questions are
// answered from answers_, and the tests play the host by sending reply messages to the window.
class BatchLoadWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdp_batch_sw_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    BatchLimitsServices& s = BatchLimitsServiceHooks();
    s = BatchLimitsServices{};
    // The member id and trading date supplied here make up the first heading line that the save
    // test expects.
    s.memberId = [] { return 1001; };
    s.tradingDate = [](int& d, int& m, int& y) { d = 15, m = 12, y = 2026; };
    s.subTraderId = [] { return uint16_t(0); };
    s.administrator = [] { return true; };
    // These ids and the three scrip codes below are what the window accepts; the modify test
    // relies on 104 being absent.
    s.traderIds = [] { return std::vector<int32_t>{101, 102, 103}; };
    s.knownScrip = [](int32_t code) { return code == 500112 || code == 500325 || code == 500570; };
    // One segment means one download per trader, so the report test expects three requests for
    // three traders.
    s.loggedSegments = [] { return std::vector<int32_t>{601}; };
    // The bytes are copied because the request belongs to the caller and may be gone when a test
    // looks at it.
    s.send = [this](const void* request, int length, int, Hwnd) {
      const auto* p = static_cast<const uint8_t*>(request);
      sent_.emplace_back(p, p + length);
      return 0;
    };
    // The hook receives false to lock, so the value is turned round to make locked_ true while the
    // other windows are locked.
    s.lockOtherLimitWindows = [this](bool on) { locked_ = !on; };
    // Takes the place of the confirmation box. The answer is posted, so it reaches the window at a
    // later PumpMessages, after this call has returned. With no answer queued it cancels, which
    // ends the run instead of leaving it waiting.
    s.ask = [this](Hwnd owner, const SubmitQuestion& q) {
      asked_.push_back(q.value);
      const SubmitAnswer a = answers_.empty() ? SubmitAnswer::kCancel : answers_.front();
      if (!answers_.empty()) answers_.pop_front();
      PostMessage(owner, kSubmitAnswerMessage, WParam(a), 0);
      return int(a);
    };
    SetScripLimitBatchFlag(false);
    window_ = CreateBatchLimitsWindow();
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    // The window goes first, while the services it may call are still set.
    if (BatchLimitsWindow()) DestroyWindow(BatchLimitsWindow());
    ::unsetenv("KDP_MSGBOX_SCRIPT");
    // The script variable belongs to the whole process, so it is unset and the script reset before
    // the file it names is deleted.
    ResetMessageBoxScript();
    // The hooks hold lambdas that capture this fixture and must not outlive it.
    BatchLimitsServiceHooks() = BatchLimitsServices{};
    fs::remove_all(dir_);
  }

  // SendMessage returns after the handler has run, so a test can check the result at once, except
  // for what was posted.
  void Press(int id) { SendMessage(window_, WM_COMMAND, WParam(id), 0); }
  void Type(const std::string& line) {
    SetDlgItemText(window_, kBatchLineEdit, line);
    Press(kBatchAddLineButton);
  }
  std::string Status() { return GetDlgItemText(window_, kBatchStatusLine); }
  ListBox Loaded() { return ListBox(GetDlgItem(window_, kBatchLoadList)); }
  ListBox Report() { return ListBox(GetDlgItem(window_, kBatchReportList)); }
  // Writes the rules that answer file dialogs and points the process at them; a later call
  // replaces the earlier rules.
  void Script(const std::string& rules) {
    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << rules;
    ::setenv("KDP_MSGBOX_SCRIPT", script.c_str(), 1);
    ResetMessageBoxScript();
  }
  void Tab(int index) {
    TabControl(GetDlgItem(window_, kBatchTabs)).SetCurSel(index);
    // As in Win32, selecting a tab from code sends no TCN_SELCHANGE, so the notification a click
    // would cause is sent by hand.
    NmHdr header{};
    header.hwndFrom = GetDlgItem(window_, kBatchTabs);
    header.idFrom = kBatchTabs;
    header.code = TCN_SELCHANGE;
    SendMessage(window_, WM_NOTIFY, kBatchTabs, reinterpret_cast<LParam>(&header));
  }
  // The set reply (52 bytes: status at 4, text at 12) to the request in flight.
  void SetReply(int16_t status, const char* text) {
    uint8_t reply[52] = {};
    protocol::StoreLe32(reply, 22006);
    reply[4] = uint8_t(status & 0xFF), reply[5] = uint8_t(status >> 8);
    // The text field has 52 - 12 = 40 bytes; copying at most 39 leaves the last one zero as the
    // terminator.
    std::strncpy(reinterpret_cast<char*>(reply + 12), text, 39);
    SendMessage(window_, kSwSetReply, 1130, reinterpret_cast<LParam>(reply));
  }
  // Answers every set request with status 0 until the run goes quiet.
  void AnswerAll() {
    // The bound ends the loop if the run keeps sending requests; the four-record cases need far
    // fewer rounds.
    for (int round = 0; round < 50; ++round) {
      PumpMessages();
      // Having answered everything so far does not prove the run is over: a posted answer may
      // still lead to another request, so the queue is pumped once more before returning.
      if (answered_ == sent_.size()) {
        PumpMessages();
        if (answered_ == sent_.size()) return;
      }
      // Counted before the reply goes out, because handling the reply can send the next request
      // and grow sent_ at once.
      ++answered_;
      SetReply(0, "Limit set");
    }
  }
  // Four records of two traders.
  void TypeTwoTraders() {
    // Two neighbouring records per trader, so a run sorted by trader has two groups to ask about.
    for (const char* line : {"A 101 500112 100 -1", "A 101 500325 200 20", "U 102 500112 5 5", "D 102 500570 0 0"})
      Type(line);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(Loaded().Count(), 4);
  }

  fs::path dir_;
  Hwnd window_ = 0;
  // Raw bytes of the requests in the order they were sent.
  std::vector<Bytes> sent_;
  // How many entries of sent_ AnswerAll has replied to; a test that clears sent_ must zero this
  // too.
  size_t answered_ = 0;
  std::deque<SubmitAnswer> answers_;
  // The trader ids or scrip codes asked about, in order.
  std::vector<int32_t> asked_;
  bool locked_ = false;
};

TEST_F(BatchLoadWindowTest, AFileLoadsItsGoodLinesAndBoxesTheRest) {
  const fs::path file = dir_ / "limits.TSL";
  // After two heading lines come four records, numbered from 1 in the error box. Record 1 shows
  // that a lower-case flag is accepted, record 2 lacks its closing bar, and record 4 is 17 + 120 +
  // 1 = 138 characters long, over the limit of 99.
  std::ofstream(file) << "Scripwise Limits|1001|15-12-26|\nFlag|TraderId|ScripCode|BuyLim|SellLim|\n"
                      << "a|101|500112|100|-1|\nA|101|500112|100|200\nA|102|500325|1|1|\n"
                      << "A|103|500570|1|1|" << std::string(120, ' ') << "|\n";
  Script("open \"LOAD FILE\" -> \"" + file.string() + "\"\n");
  Press(kBatchLoadFileButton);
  ASSERT_EQ(Loaded().Count(), 2);
  const Hwnd box = LoadFileErrorsBox();
  ASSERT_NE(box, 0u);
  EXPECT_EQ(GetWindowText(box), "LOAD FILE");
  const ListBox errors(GetDlgItem(box, 440));
  ASSERT_EQ(errors.Count(), 2);
  EXPECT_EQ(errors.Text(0), " 2 : Sell Limit Qty non numeric ");
  EXPECT_EQ(errors.Text(1), " 4 : Record longer than 99 characters ");
  EXPECT_EQ(GetDlgItemText(box, 441), "4");
  EXPECT_EQ(GetDlgItemText(box, 442), "2");
  EXPECT_EQ(GetDlgItemText(window_, kBatchCountEdit), "2");
  // The commands wait for the box.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kBatchSubmitButton)));
  // OK is sent to the box, and the queue is pumped before the main window's buttons are checked.
  SendMessage(box, WM_COMMAND, IDOK, 0);
  PumpMessages();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kBatchSubmitButton)));
  // A second file appends to the records not yet submitted.
  std::ofstream(file) << "h1\nh2\nU|103|500570|7|7|\n";
  // The script still names the same path, now with new content. Its headings are arbitrary text
  // and its one record joins the two already loaded, giving 3.
  Press(kBatchLoadFileButton);
  EXPECT_EQ(Loaded().Count(), 3);
  CloseLoadFileErrorsBox();
}

TEST_F(BatchLoadWindowTest, TypedLinesModifyAndRemove) {
  Type("");
  EXPECT_EQ(Status(), "Empty String not allowed");
  // Four values where a line needs five.
  Type("A 101 500112 100");
  EXPECT_EQ(Status(), "Improper no of data");
  Type("A 101 500112 100 -1");
  ASSERT_EQ(Loaded().Count(), 1);
  Loaded().SetSel(0, true);
  // Selecting from code sends no LBN_SELCHANGE either; this message makes the window copy the
  // record into the edit fields.
  SendMessage(window_, WM_COMMAND, MAKEWPARAM(kBatchLoadList, LBN_SELCHANGE), 0);
  EXPECT_EQ(GetDlgItemText(window_, kBatchTraderEdit), "101");
  SetDlgItemText(window_, kBatchTraderEdit, "104");
  Press(kBatchModifyButton);
  EXPECT_EQ(Status(), "Invalid Trader Id");
  // The trader is put right first, since checking stops at the first bad field and the buy limit
  // would not be reached. The edits stay in the form after a refusal, so 103 still stands when the
  // limit is corrected below.
  SetDlgItemText(window_, kBatchTraderEdit, "103");
  SetDlgItemText(window_, kBatchBuyEdit, "-5");
  Press(kBatchModifyButton);
  EXPECT_EQ(Status(), "Invalid Buy Qty");
  SetDlgItemText(window_, kBatchBuyEdit, "250");
  Press(kBatchModifyButton);
  const BatchLimitRecord& r = BatchLimitsStore().load[0];
  EXPECT_EQ(r.trader, 103);
  EXPECT_EQ(r.buyLimit, 250);
  Type("U 102 500325 1 1");
  Press(kBatchSelectAllButton);
  // Both records are selected, and the button now offers the opposite action; removing them turns
  // its label back.
  EXPECT_EQ(Status(), "2 items selected");
  EXPECT_EQ(GetDlgItemText(window_, kBatchSelectAllButton), "Deselect&All");
  Press(kBatchRemoveButton);
  EXPECT_EQ(Loaded().Count(), 0);
  EXPECT_EQ(GetDlgItemText(window_, kBatchSelectAllButton), "Select&All");
  // The list is empty, so the run refuses to start and reports that nothing is selected.
  Press(kBatchSubmitButton);
  EXPECT_EQ(Status(), "No items selected");
}

// Runs the same four records through different answers, and checks who was asked, what was sent,
// what stayed listed and that the window is usable again.
TEST_F(BatchLoadWindowTest, SubmissionAnswers) {
  struct Case {
    const char* name;
    std::vector<SubmitAnswer> answers;
    std::vector<int32_t> asked;
    std::set<int32_t> sentTraders;
    size_t sent;
    const char* status;  // "" when the run stopped without its count
  };
  using A = SubmitAnswer;
  // In the first case No skips both records of 101 and Yes sends both of 102, hence 4 selected and
  // 2 submitted. A refusal after Yes to All stops before anything is sent. In the last case the
  // two records of 101 have gone when the question about 102 is cancelled.
  const std::vector<Case> cases = {
      {"No for the first trader", {A::kNo, A::kYes}, {101, 102}, {102}, 2, "4 items selected and 2 items submitted"},
      {"Yes to All then Yes", {A::kYesToAll}, {101}, {101, 102}, 4, "4 items selected and 4 items submitted"},
      {"Yes to All then No", {A::kNoAfterYesToAll}, {101}, {}, 0, ""},
      {"Yes then Cancel", {A::kYes, A::kCancel}, {101, 102}, {101}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One window serves all the cases, so the recordings are cleared and the records left by the
    // previous case are removed.
    sent_.clear();
    answered_ = 0;
    asked_.clear();
    answers_.assign(c.answers.begin(), c.answers.end());
    // Index -1 selects the whole list, as in Win32.
    Loaded().SetSel(-1, true);
    Press(kBatchRemoveButton);
    TypeTwoTraders();
    Press(kBatchSelectAllButton);
    Press(kBatchSubmitButton);
    AnswerAll();
    EXPECT_EQ(asked_, c.asked);
    ASSERT_EQ(sent_.size(), c.sent);
    std::set<int32_t> traders;
    for (const Bytes& b : sent_) {
      // Six four-byte words and one byte for the action: 6 * 4 + 1 = 25. The trader is the word at
      // offset 8.
      ASSERT_EQ(b.size(), 25u);
      EXPECT_EQ(Word(b, 0), 22006);
      traders.insert(Word(b, 8));
    }
    EXPECT_EQ(traders, c.sentTraders);
    // Cancelled runs end without a count, so their status line is not compared.
    if (*c.status) {
      EXPECT_EQ(Status(), c.status);
    }
    // A submitted record leaves the list; skipped and unsent ones stay, so 2 sent out of 4 leaves
    // 2.
    EXPECT_EQ(Loaded().Count(), int(4 - c.sent));
    // The flag must be set once something was sent; where nothing was sent its value is not
    // checked.
    EXPECT_TRUE(ScripLimitBatchFlag() || c.sent == 0);
    EXPECT_FALSE(locked_);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kBatchSubmitButton)));
  }
}

TEST_F(BatchLoadWindowTest, ARefusedRecordStaysWithTheHostText) {
  Type("A 101 500112 100 -1");
  Press(kBatchSelectAllButton);
  answers_ = {SubmitAnswer::kYes};
  Press(kBatchSubmitButton);
  // Delivers the posted Yes, and the request goes out while it is handled.
  PumpMessages();
  ASSERT_EQ(sent_.size(), 1u);
  // The set request carries the record as loaded.
  EXPECT_EQ(sent_[0], (Bytes{0xF6, 0x55, 0, 0, 0, 0, 0, 0, 101, 0, 0, 0, 0x90, 0xA1, 0x07, 0, 100, 0, 0, 0,
                             0xFF, 0xFF, 0xFF, 0xFF, 'A'}));
  // A status other than 0 is a refusal: the text is kept in the record and the record is
  // deselected.
  SetReply(3, "Scrip not allowed");
  PumpMessages();
  EXPECT_EQ(Status(), "1 items selected and 0 items submitted");
  ASSERT_EQ(Loaded().Count(), 1);
  EXPECT_FALSE(Loaded().IsSelected(0));
  // Selected again because the refusal cleared the selection.
  Loaded().SetSel(0, true);
  SendMessage(Loaded().Handle(), WM_RBUTTONDOWN, 0, 0);
  const Hwnd line = GetDlgItem(window_, kBatchReplyTextLine);
  EXPECT_TRUE(IsWindowVisible(line));
  EXPECT_EQ(GetWindowText(line), "Scrip not allowed");
  // The text line is visible while the right button is held and hides on release.
  SendMessage(Loaded().Handle(), WM_RBUTTONUP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(line));
}

TEST_F(BatchLoadWindowTest, ReportDownloadOfThreeTraders) {
  Tab(1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kBatchSubmitButton)));
  Press(kBatchRefreshAllButton);
  // Scrip codes for traders 101, 102 and 103, where 0 marks an unused place. The third trader has
  // none, which tests a download that ends without a page.
  const int32_t pages[3][2] = {{500112, 500325}, {500570, 0}, {0, 0}};
  for (int t = 0; t < 3; ++t) {
    // The next request may go out only when the previous trader's end has been handled, so at step
    // t there are exactly t + 1.
    ASSERT_EQ(sent_.size(), size_t(t + 1));
    // Requests differ in the trader byte alone.
    EXPECT_EQ(sent_.back(), (Bytes{0xF5, 0x55, 0, 0, 0x59, 0x02, 0, 0, uint8_t(101 + t), 0, 0, 0}));
    EXPECT_TRUE(locked_);
    // Apart from its code the reply is zero, a success; the run goes on waiting for the page and
    // the end.
    uint8_t reply[50] = {};
    protocol::StoreLe32(reply, 22005);
    SendMessage(window_, kSwDownloadReply, 1130, reinterpret_cast<LParam>(reply));
    uint8_t page[612] = {};
    int32_t count = 0;
    for (int32_t code : pages[t]) {
      if (code == 0) continue;
      // Entries start at offset 12 and take 12 bytes each: code, buy limit, sell limit. The second
      // entry's code is therefore at 24. The entry count is stored at offset 8.
      protocol::StoreLe32(page + 12 + 12 * count, uint32_t(code));
      protocol::StoreLe32(page + 16 + 12 * count, 10);
      protocol::StoreLe32(page + 20 + 12 * count, uint32_t(-1));
      ++count;
    }
    protocol::StoreLe32(page, 22005);
    protocol::StoreLe32(page + 8, uint32_t(count));
    if (count) SendMessage(window_, kSwDownloadPage, 0, reinterpret_cast<LParam>(page));
    uint8_t end[12] = {};
    protocol::StoreLe32(end, 22015);
    // The total has to equal the entries sent; for the third trader both are 0.
    protocol::StoreLe32(end + 4, uint32_t(count));
    SendMessage(window_, kSwDownloadEnd, 0, reinterpret_cast<LParam>(end));
  }
  EXPECT_EQ(Status(), "Refresh Successfull");
  EXPECT_FALSE(locked_);
  ASSERT_EQ(Report().Count(), 3);
  EXPECT_EQ(GetDlgItemText(window_, kBatchCountEdit), "3");
  const BatchLoadStore& store = BatchLimitsStore();
  // Trader 101 gave records 0 and 1, so record 2 is the one of 102.
  EXPECT_EQ(store.report[2].trader, 102);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store.report[size_t(i)].action, 'U');
  // A page short of the end's total aborts the download; what came stays listed.
  Press(kBatchRefreshAllButton);
  // Starting again empties the report before any page arrives.
  EXPECT_EQ(Report().Count(), 0);
  uint8_t page[612] = {};
  protocol::StoreLe32(page + 8, 1);
  protocol::StoreLe32(page + 12, 500112);
  SendMessage(window_, kSwDownloadPage, 0, reinterpret_cast<LParam>(page));
  uint8_t end[12] = {};
  // Announces two entries after a page with one, so the run stops at the first trader.
  protocol::StoreLe32(end + 4, 2);
  SendMessage(window_, kSwDownloadEnd, 0, reinterpret_cast<LParam>(end));
  EXPECT_EQ(Status(), "Download mismatch : request aborted");
  EXPECT_EQ(Report().Count(), 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kBatchRefreshAllButton)));
}

TEST_F(BatchLoadWindowTest, SaveWritesTheTslFileInListOrder) {
  // Typed out of order on purpose. The file comes out by trader, then scrip code, and the two
  // records of 102 with the same code come out with D ahead of U although U was typed first.
  for (const char* line : {"U 102 500112 5 5", "A 101 500325 200 20", "D 102 500112 0 0", "A 101 500112 100 -1"})
    Type(line);
  const fs::path file = dir_ / "saved.TSL";
  Script("save \"*\" -> \"" + file.string() + "\"\n");
  Press(kBatchSaveButton);
  EXPECT_EQ(Status(), "Scripwise Limits saved in file : " + file.string());
  // Binary mode keeps line ends as they are, so the comparison is exact to the byte.
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "Scripwise Limits|1001|15-12-26|\n"
            "Flag|TraderId|ScripCode|BuyLim|SellLim|\n"
            "A|101|500112|100|-1|\n"
            "A|101|500325|200|20|\n"
            "D|102|500112|0|0|\n"
            "U|102|500112|5|5|\n");
  // By scrip code: the go-to finds the code.
  Press(kBatchSortScripButton);
  EXPECT_EQ(GetDlgItemText(window_, kBatchGotoButton), "&GoTo ScripCode");
  SetDlgItemText(window_, kBatchGotoEdit, "500325");
  Press(kBatchGotoButton);
  // Sorted by scrip code, the three records for 500112 take places 0 to 2, which puts 500325 at 3.
  EXPECT_EQ(SendMessage(Loaded().Handle(), LB_GETCARETINDEX, 0, 0), 3);
}

// The confirmation box on its own: the answers its buttons give.
std::vector<WParam>& Answers() {
  // The owner's window procedure is a plain function and cannot capture a local, so the answers
  // are collected in a static list that the test clears for each case.
  static std::vector<WParam> answers;
  return answers;
}
// Records the answers the box gives to its owner, and returns 1 for WM_INITDIALOG to accept the
// default focus.
intptr_t AnswerOwnerProc(Hwnd, uint32_t message, WParam wParam, LParam) {
  if (message == kSubmitAnswerMessage) Answers().push_back(wParam);
  return message == WM_INITDIALOG ? 1 : 0;
}
const DialogTemplate kAnswerOwner{"OWNER", "Owner", WS_POPUP | WS_CAPTION, DlgRect{0, 0, 40, 20}, {}, {}};

// Presses the buttons of the real box and checks that its owner receives exactly one answer per
// case.
TEST(SubmitConfirmBox, ButtonsGiveTheAnswers) {
  struct Case {
    std::vector<uint32_t> presses;  // command ids; 0 = the system close
    SubmitAnswer answer;
  };
  using A = SubmitAnswer;
  // Yes to All gives no answer by itself: it changes the question, and the Yes or No that follows
  // decides between the last two results. Closing the box counts as Cancel.
  const std::vector<Case> cases = {{{IDYES}, A::kYes},
                                   {{IDNO}, A::kNo},
                                   {{IDCANCEL}, A::kCancel},
                                   {{0}, A::kCancel},
                                   {{kSubmitYesToAllButton, IDYES}, A::kYesToAll},
                                   {{kSubmitYesToAllButton, IDNO}, A::kNoAfterYesToAll}};
  const Hwnd owner = CreateDialog(kAnswerOwner, 0, AnswerOwnerProc);
  for (const Case& c : cases) {
    Answers().clear();
    const SubmitQuestion q{SubmitKey::kTrader, 101};
    // The question is passed by address, so q stays in scope until the box is destroyed.
    const Hwnd box = CreateDialogParam(SCRSUBMIT, owner, ScrSubmitDlgProc, reinterpret_cast<LParam>(&q));
    EXPECT_EQ(GetWindowText(box), "Submit Scrip Wise Limits ");
    EXPECT_EQ(GetDlgItemText(box, kSubmitQuestion), "Do you want to set limits for trader no.  101");
    for (uint32_t id : c.presses) {
      if (id == kSubmitYesToAllButton) {
        SendMessage(box, WM_COMMAND, id, 0);
        EXPECT_EQ(GetDlgItemText(box, kSubmitQuestion), "Do you want to submit records for all traders");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, IDCANCEL)));
      } else {
        SendMessage(box, id ? WM_COMMAND : WM_CLOSE, id, 0);
      }
    }
    // Pumped before the check so that an answer left in the queue has reached the owner.
    PumpMessages();
    EXPECT_EQ(Answers(), (std::vector<WParam>{WParam(c.answer)}));
    DestroyWindow(box);
  }
  DestroyWindow(owner);
}

TEST_F(BatchLoadWindowTest, Screenshots) {
  char program[] = "workstation_limits_batches_tests";
  char* argv[] = {program, nullptr};
  // The offscreen mode draws without a screen, so the test also runs on a machine that has none.
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  TypeTwoTraders();
  Loaded().SetSel(1, true);
  const SubmitQuestion q{SubmitKey::kTrader, 101};
  const Hwnd box = CreateDialogParam(SCRSUBMIT, window_, ScrSubmitDlgProc, reinterpret_cast<LParam>(&q));
  ShowWindow(box, SW_SHOW);
  PumpMessages();
  const char* env = std::getenv("KDP_SCREENSHOT_DIR");
  // A folder named in the environment wins; an unset or empty variable falls back to the build
  // directory.
  const fs::path folder = (env && *env ? fs::path(env) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  // Both the load window and the box must be open at this point, as one picture is expected for
  // each.
  ASSERT_EQ(written.size(), 2u);  // LOADSWLIMITS and SCRSUBMIT
  // Checks a minimum file size and does not compare the pictures' content.
  for (const fs::path& file : written) EXPECT_GT(fs::file_size(file), 4000u);
  DestroyWindow(box);
}

}  // namespace

// The batch rectification window over the real window layer: a file loads
// into the list and the load-errors window, a submission sends one request at
// a time and takes each answer (accepted: the trade changes and the row
// leaves; refused: the row stays with the host's message; neither: the row is
// deselected), every answer reaches the rectification log, and a second
// sender is refused while a request is in flight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/qt/display.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/admin/trade_log.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/trades/batchrect/batch_rect_window.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/rectification/rectification_requests.h"
#include "workstation/trades/rectlog/trade_rect_log.h"

using namespace platform;
using namespace tradestest;
namespace fs = std::filesystem;

namespace {

// Each test drives the real window through SendMessage and plays the host itself. The send hook
// just records the request and returns 0, so a request stays in flight until the test calls Reply,
// and each Reply moves the submission on by one step. The usual order is Load, CloseErrors,
// select, submit, Reply.
class BatchRectWindowTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    HostLink().traderId = 101;
    // The two trades differ only in number, so a file line picks one of them by its trade number.
    Book(31, "C1");  // trade 0
    Book(32, "C1");  // trade 1
    ResetTradeLog();
    ResetTradeRectLog();
    ASSERT_EQ(AllocTradeRectLog(), 1);
    ResetRectificationRequests();
    RectificationRequestState& r = RectificationRequests();
    r.traderId = [] { return 101; };
    r.subTraderId = [] { return uint16_t(3); };
    // The request is copied out so that a test can read its fields after the call. The copy takes
    // sizeof request whatever the length says, which is why the length is checked beside it.
    r.send = [this](const void* message, int length, Hwnd) {
      EXPECT_EQ(length, 68);
      protocol::TradeRectificationRequest request;
      std::memcpy(&request, message, sizeof request);
      sent_.push_back(request);
      return 0;
    };
    ResetBatchRectWindow();
    BatchRectWindowState& s = BatchRectWindow();
    // A question box is answered with yes at once, so no test waits for a user. The texts go to
    // the same boxes_ list that the base fixture fills.
    s.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return IDYES;
    };
    s.beep = [](uint32_t) {};
    // file_ is read when the window asks for a file, not here, so it may be set further down.
    s.chooseFile = [this](Hwnd) { return std::optional<std::string>(file_.string()); };
    s.context.traderId = 101;
    // A scrip code that is not in the test master gives no scrip. The code 500010 that Line writes
    // is the equity at index 0.
    s.context.findScrip = [](int32_t code) -> std::optional<RectificationScrip> {
      const int32_t i = FindScripByCode(code);
      if (i < 0) return std::nullopt;
      const ScripMasterRecord& r = ScripMaster().scripMaster[size_t(i)];
      return RectificationScrip{r.Segment, r.SpreadFlag != 0, std::string(TradeText(r.ScripId))};
    };
    // Takes any client id as it stands and reports success with 0, so a line is not turned away
    // over its client.
    s.context.checkShortClient = [](std::string_view id, std::string& resolved) {
      resolved = std::string(id);
      return 0;
    };
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's file.
    file_ = fs::temp_directory_path() / ("batchrect-" + std::to_string(::getpid()) + ".csv");
    window_ = OpenBatchRectWindow(0);
    ASSERT_NE(window_, 0u);
  }
  // The window goes first, while the states it works on still stand. The base comes last because
  // it resets the trade book under them. Removing a file that a test never wrote is no error.
  void TearDown() override {
    if (BatchRectWindow().window) DestroyWindow(BatchRectWindow().window);
    fs::remove(file_);
    ResetBatchRectWindow();
    ResetRectificationRequests();
    ResetTradeRectLog();
    ResetTradeLog();
    TradesTest::TearDown();
  }
  // Side, quantity, rate and order id are the ones Line writes, so a line matches unless a test
  // changes something. BookDirect has no parameters for the client and its type, so they are set
  // on the record after it is counted.
  void Book(uint32_t number, const char* client) {
    BookDirect("AEQ", number, 'B', 'L', 10, 12345, 7001);
    TradeRecord* t = TradeAt(TradeCount() - 1);
    SetTradeText(t->ClientId, client);
    t->ClientType = 90;
  }
  // The heading line is not counted as a record: the line after it is record 1. The temporary
  // stream closes at the end of the statement, so the file is complete before the window reads it.
  void WriteFile(const std::string& lines) { std::ofstream(file_) << "TraderId,B/S,Qty,...\n" << lines; }
  // Line(32, "C1", "C3") gives "101,B,10,500010,12345,7001,32,C1,INST,C3". The leading 101 is the
  // trader id set in SetUp.
  static std::string Line(uint32_t trade, const char* client = "C1", const char* newClient = "C2") {
    return "101,B,10,500010,12345,7001," + std::to_string(trade) + "," + client + ",INST," + newClient + "\n";
  }
  void Command(int id) { SendMessage(window_, WM_COMMAND, WParam(id), 0); }
  // Plays the host's answer. Status 0 accepts, 5 refuses and -1 is neither; a wParam of 1174
  // instead of the default 1130 means that the request itself failed. The reply lives on this
  // stack frame, which is enough because SendMessage returns after the window has handled it.
  void Reply(int16_t status, const char* message, WParam wParam = 1130) {
    protocol::TradeRectificationReply reply{};
    reply.code = 1847;
    reply.status = status;
    reply.hour = 11;
    std::strncpy(reply.hostMessage, message, 40);
    SendMessage(window_, kBatchRectReply, wParam, LParam(&reply));
  }
  ListView List() const { return ListView(GetDlgItem(window_, kBatchList)); }
  std::string Status() const { return GetDlgItemText(window_, kBatchStatus); }
  // The errors window is expected after any load made here, even when no line was rejected. A
  // failed assertion leaves this helper but not the calling test.
  void Load(const std::string& lines) {
    WriteFile(lines);
    Command(kBatchLoadFile);
    ASSERT_NE(BatchRectWindow().errorsWindow, 0u);
  }
  // Needed before a submission, since the submit button stays disabled while the errors window is
  // open.
  void CloseErrors() { SendMessage(BatchRectWindow().errorsWindow, WM_COMMAND, kLoadErrorsOk, 0); }

  Hwnd window_ = 0;
  fs::path file_;
  // Requests in the order they were sent. Its size shows whether an answer made the window send
  // the next row.
  std::vector<protocol::TradeRectificationRequest> sent_;
};

// Records 1 and 4 match the booked trades. Record 2 names trade 99, which is not booked, and
// record 3 names a booked trade but has side X, so just the side can fail it.
TEST_F(BatchRectWindowTest, ALoadListsMatchedLinesAndReportsTheOthersByRecordNumber) {
  Load(Line(31) + Line(99) + "101,X,10,500010,12345,7001,32,C1,INST,C2\n" + Line(32));
  EXPECT_EQ(List().ItemCount(), 2);
  EXPECT_EQ(List().ItemText(0, 6), "31");
  // The rate 12345 is in hundredths and is shown as 123.45, padded to seven characters.
  EXPECT_EQ(List().ItemText(1, 4), " 123.45");
  EXPECT_EQ(List().ItemText(1, 9), "C2");
  const Hwnd errors = BatchRectWindow().errorsWindow;
  EXPECT_EQ(GetDlgItemText(errors, kLoadErrorsTotal), "4");
  EXPECT_EQ(GetDlgItemText(errors, kLoadErrorsCount), "2");
  const ListView rows(GetDlgItem(errors, kLoadErrorsList));
  ASSERT_EQ(rows.ItemCount(), 2);
  EXPECT_EQ(rows.ItemText(0, 0), "2");
  EXPECT_EQ(rows.ItemText(0, 1), "Record Not Present in Trades");
  EXPECT_EQ(rows.ItemText(1, 0), "3");
  EXPECT_EQ(rows.ItemText(1, 1), "Invalid Buy/Sell flag");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kBatchSubmit)));  // until the errors window is closed
  CloseErrors();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kBatchSubmit)));
}

// One record above the limit of 1000. Each line matches a booked trade, so the count alone causes
// the refusal, and the first 1000 are not kept either. Load is not used because it asserts that
// the errors window is open.
TEST_F(BatchRectWindowTest, MoreThanAThousandRecordsLoadNothing) {
  std::string lines;
  for (int i = 0; i < 1001; ++i) lines += Line(31);
  WriteFile(lines);
  Command(kBatchLoadFile);
  EXPECT_EQ(List().ItemCount(), 0);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back(), "Maximum Buffer Capacity = 1000\nFile Not Loaded");
  EXPECT_EQ(TradeLog().count, 0);
}

TEST_F(BatchRectWindowTest, ASubmissionTakesEachAnswerAndLogsIt) {
  Load(Line(31) + Line(32, "C1", "C3"));
  CloseErrors();
  Command(kBatchSelectAll);
  Command(kBatchSubmit);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(int32_t(sent_[0].tradeNumber), 31);
  // The sub trader 3 travels in the upper 16 bits: 3 << 16 is 196608.
  EXPECT_EQ(uint32_t(sent_[0].subTrader), 3u << 16);
  EXPECT_STREQ(sent_[0].newClientId, "C2");

  // A second sender is refused while the first request is in flight.
  EXPECT_EQ(SendClientIdRectification(1, "C9", 0), 0);
  EXPECT_EQ(sent_.size(), 1u);

  // An acceptance does three things in one step: trade 0 gets the new client, its row leaves, and
  // the request for trade 32 goes out.
  Reply(0, "Rectified");
  EXPECT_EQ(TradeText(TradeAt(0)->ClientId), "C2");
  EXPECT_EQ(List().ItemCount(), 1);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(int32_t(sent_[1].tradeNumber), 32);

  Reply(5, "Client not allowed");
  EXPECT_EQ(TradeText(TradeAt(1)->ClientId), "C1");
  EXPECT_EQ(List().ItemCount(), 1);
  EXPECT_EQ(List().SelectedCount(), 0);
  // Trade 32 was the second entry at loading. It is now entry 0 because the accepted entry was
  // taken out of the trade log, whereas the rectification log below keeps both answers.
  EXPECT_EQ(EntryText(TradeLog().entries[0].hostMessage), "Client not allowed");
  // A right click on the refused row alone shows the host's text.
  List().Select(0, true);
  SendMessage(List().Handle(), WM_RBUTTONDOWN, 0, 0);
  EXPECT_TRUE(IsWindowVisible(BatchRectWindow().messageLine));
  EXPECT_EQ(GetWindowText(BatchRectWindow().messageLine), "Client not allowed");
  List().Select(0, false);
  // Two rows were selected when the submission began and one was accepted; the refused one does
  // not count as submitted.
  EXPECT_EQ(Status(), "Selected : 2 Submitted : 1");
  EXPECT_FALSE(RectificationInFlight());
  ASSERT_EQ(TradeRectLog().count, 2);
  EXPECT_EQ(TradeText(TradeRectLog().records[0].hostMessage), "Rectified");
  EXPECT_EQ(TradeText(TradeRectLog().records[1].hostMessage), "Client not allowed");
}

// Opened by the admin trade view's panel: lines are matched with the
// administrator's trades, not the trade book's, and an accepted answer goes
// to the administrator's trade it names.
TEST_F(BatchRectWindowTest, TheAdministratorsLinesNameTheAdminTrades) {
  BatchRectWindowState& s = BatchRectWindow();
  std::vector<std::pair<int32_t, std::string>> applied;
  // Returns the index in the administrator's store, or -1 for no such trade. The index 5 differs
  // from the trade number 77, so a mix-up of the two would show.
  s.findAdminTrade = [](const TradeLogEntry& e, uint16_t& clientType) {
    clientType = 90;
    return e.tradeNumber == 77 ? 5 : -1;  // the administrator's trade 77 is its store's sixth
  };
  s.applyToAdminTrade = [&](int32_t index, const TradeLogEntry& e) {
    applied.emplace_back(index, std::string(EntryText(e.newClientId)));
  };
  // The two hooks must be in place by now, since lines are matched with trades during the load.
  Load(Line(31) + Line(77));
  const ListView errors(GetDlgItem(BatchRectWindow().errorsWindow, kLoadErrorsList));
  ASSERT_EQ(errors.ItemCount(), 1);
  EXPECT_EQ(errors.ItemText(0, 0), "1");  // the trade book's trade 31 is none of the administrator's
  EXPECT_EQ(errors.ItemText(0, 1), "Record Not Present in Trades");
  ASSERT_EQ(TradeLog().count, 1);
  EXPECT_EQ(int32_t(TradeLog().entries[0].tradeIndex), 5);
  EXPECT_EQ(TradeLog().entries[0].clientType, 90);
  CloseErrors();
  Command(kBatchSelectAll);
  Command(kBatchSubmit);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(int32_t(sent_[0].tradeNumber), 77);
  Reply(0, "Rectified");
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], std::make_pair(5, std::string("C2")));
  EXPECT_EQ(TradeText(TradeAt(0)->ClientId), "C1");  // the trade book's trades stay as they are
  EXPECT_EQ(List().ItemCount(), 0);
  EXPECT_EQ(Status(), "Selected : 1 Submitted : 1");
}

// Unlike a refusal, this answer leaves no record in the rectification log. With its only row
// deselected the submission ends, and the button can be used again.
TEST_F(BatchRectWindowTest, AnAnswerBelowZeroDeselectsTheRowSoItIsNotSentAgain) {
  Load(Line(31));
  CloseErrors();
  Command(kBatchSelectAll);
  Command(kBatchSubmit);
  Reply(-1, "");
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(List().ItemCount(), 1);
  EXPECT_EQ(Status(), "Selected : 1 Submitted : 0");
  EXPECT_EQ(TradeRectLog().count, 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kBatchSubmit)));
}

// The status is 0, which would mean acceptance, so this shows that the wParam is judged first. The
// trade keeps its client and the second row is not sent.
TEST_F(BatchRectWindowTest, AFailedRequestEndsTheSubmission) {
  Load(Line(31) + Line(32));
  CloseErrors();
  Command(kBatchSelectAll);
  Command(kBatchSubmit);
  Reply(0, "", 1174);
  EXPECT_EQ(Status(), "Operation Failed");
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(TradeText(TradeAt(0)->ClientId), "C1");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kBatchSubmit)));
}

TEST_F(BatchRectWindowTest, ASubmissionWaitsWhileAnotherRequestIsInFlight) {
  Load(Line(31));
  CloseErrors();
  Command(kBatchSelectAll);
  // Stands for a request by another sender; the flag is set by hand, so no answer to it is due.
  RectificationRequests().inFlight = RectificationSender::kClientId;
  Command(kBatchSubmit);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(Status(), kRectificationBusyText);
}

TEST_F(BatchRectWindowTest, ScreenshotWithALoadedFile) {
  char program[] = "workstation_trades_batchrect_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Load(Line(31) + Line(32, "C1", "C3") + Line(99));
  // Lets the windows handle their waiting messages, such as painting, before the pictures are
  // taken.
  PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An empty environment variable counts as unset, and the pictures then go under the build
  // directory.
  const fs::path folder = (dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 2u);  // the batch window and the load-errors window
  for (const auto& shot : written) EXPECT_GT(fs::file_size(shot), 4000u);
}

}  // namespace

// The trades window's selection panel and its two rectification flows over
// the real window: the criteria, one request at a time with the next one
// from each reply, the skipped trades, the refusal texts of RectMessageList
// and its growth, and the order log events of the answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/rectification/rectification_requests.h"
#include "workstation/trades/rectification/trades_rectification.h"
#include "workstation/trades/window/trades_window.h"

using namespace platform;
using namespace tradestest;

namespace {

// Drives the real trades window with a stubbed host: requests are collected in sent_, and a test
// plays the host by calling Reply. Order log entries are collected as "trade:event:text".
class TradesRectificationTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    ResetRectificationRequests();
    RectificationRequestState& r = RectificationRequests();
    r.traderId = [] { return 101; };
    r.subTraderId = [] { return uint16_t(0); };
    r.scripCodeOfId = [](std::string_view) { return kEquity; };
    // The message is a local of the sender, so it is copied and the pointer is not kept. The
    // returned 0 counts as a taken slot, since only negative results mean refusal.
    r.send = [this](const void* message, int, Hwnd) {
      protocol::TradeRectificationRequest request;
      std::memcpy(&request, message, sizeof request);
      sent_.push_back(request);
      return 0;
    };
    ResetTradesRectification();
    TradesRectificationState& s = TradesRectification();
    s.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    s.beep = [] {};
    // Accepts any client id unchanged; 0 lets the flow go on.
    s.checkShortClient = [](Hwnd, std::string_view id, std::string& resolved) {
      resolved = std::string(id);
      return 0;
    };
    s.appendOrderLog = [this](int32_t trade, int16_t event, std::string_view text) {
      events_.push_back(std::to_string(trade) + ":" + std::to_string(event) + ":" + std::string(text));
    };
  }
  void TearDown() override {
    // The window goes first, while the states and hooks its handlers use are still in place.
    if (window_) DestroyWindow(window_);
    ResetTradesWindow();
    ResetTradesRectification();
    ResetRectificationRequests();
    TradesTest::TearDown();
  }
  // Books a trade and then overwrites client id and type on the last record, which is the one just
  // added. Trade indexes therefore follow the booking order from 0, one below the trade numbers
  // used in these tests.
  void Book(const char* scrip, uint32_t number, const char* client, uint16_t type, int64_t order = 7001,
            char kind = 'L') {
    BookDirect(scrip, number, 'B', kind, 10, 12345, order);
    TradeRecord* t = TradeAt(TradeCount() - 1);
    SetTradeText(t->ClientId, client);
    t->ClientType = type;
  }
  // Called after the trades are booked. The window's own hooks are set between its reset and its
  // creation, so no real box or toolbar is touched while it opens.
  void Open() {
    ResetTradesWindow();
    TradesWindow().showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    TradesWindow().checkToolbarButton = [](int, bool) {};
    TradesWindow().enableToolbarButton = [](int, bool) {};
    TradesWindow().beep = [] {};
    window_ = CreateTradesInfoWindow(0);
    ASSERT_NE(window_, 0u);
  }
  ListView List() const { return ListView(GetDlgItem(window_, kTradesList)); }
  void Command(int id) { SendMessage(window_, WM_COMMAND, WParam(id), 0); }
  // The reply lives on this stack frame, which is enough because SendMessage returns only after
  // the window has handled it. By then the window has also sent the next request, if there is one.
  void Reply(uint32_t message, int16_t status, const char* text = "") {
    protocol::TradeRectificationReply reply{};
    reply.code = 1847;
    reply.status = status;
    std::strncpy(reply.hostMessage, text, 40);
    SendMessage(window_, message, 1130, LParam(&reply));
  }
  // Looks the row up by its item data, the trade index, since the position in the list need not be
  // the same.
  void SelectTrade(int32_t index) { List().Select(List().FindItemByData(LParam(index)), true); }
  std::string Status() const { return GetDlgItemText(window_, kTradesStatusLine); }

  Hwnd window_ = 0;
  std::vector<protocol::TradeRectificationRequest> sent_;
  std::vector<std::string> events_;
};

// Filled criteria must all match, and a field that is empty or blank does not restrict: scrip AEQ
// alone would match two trades, with client C1 it matches one. The order field takes the order id
// followed by the kind letter, so "123O" is order 123 of kind 'O'.
TEST_F(TradesRectificationTest, SelectByCriteria) {
  Book("AEQ", 1, "C1", 90, 123, 'O');
  Book("AEQ", 2, "C2", 90, 124);
  Book("EFUT", 3, "C1", 90, 125);
  Open();
  struct Case {
    const char* name;
    const char* scrip;
    const char* client;
    const char* order;
    int selected;
  };
  const Case cases[] = {
      {"client of blanks selects every row", "", "   ", "", 3},
      {"order 123O", "", "", "123O", 1},
      {"client C1", "", "C1", "", 2},
      {"scrip and client", "AEQ", "C1", "", 1},
      {"scrip with leading blanks", "  EFUT", "", "", 1},
  };
  for (const Case& c : cases) {
    // Select only adds to the selection, so each case has to start from none for its count to
    // hold.
    Command(kRectDeselectAll);
    SetDlgItemText(window_, kTradesScripField, c.scrip);
    SetDlgItemText(window_, kTradesClientField, c.client);
    SetDlgItemText(window_, kTradesOrderIdField, c.order);
    Command(kRectSelect);
    EXPECT_EQ(List().SelectedCount(), c.selected) << c.name;
    EXPECT_EQ(GetDlgItemText(window_, kTradesSelectedCount), std::to_string(c.selected)) << c.name;
  }
  // Select never deselects; an unknown scrip changes nothing.
  SetDlgItemText(window_, kTradesScripField, "");
  SetDlgItemText(window_, kTradesClientField, "C2");
  SetDlgItemText(window_, kTradesOrderIdField, "");
  Command(kRectSelect);
  // The last case left the EFUT trade selected, and client C2 adds one more.
  EXPECT_EQ(List().SelectedCount(), 2);
  SetDlgItemText(window_, kTradesScripField, "NOSUCH");
  Command(kRectSelect);
  EXPECT_EQ(Status(), "Selection : Invalid ScripId entered");
  EXPECT_EQ(List().SelectedCount(), 2);
}

// One OWN trade is enough to lock the field, even beside a client trade that alone leaves it open.
// With nothing selected it is open again.
TEST_F(TradesRectificationTest, AnOwnTradeInTheSelectionLocksTheNewClientField) {
  Book("AEQ", 1, "OWN", 20);
  Book("AEQ", 2, "C2", 90);
  Open();
  const Hwnd field = GetDlgItem(window_, kTradesNewClientField);
  SelectTrade(1);
  UpdateRectifyClientIdField(window_);
  EXPECT_TRUE(IsWindowEnabled(field));
  SelectTrade(0);
  UpdateRectifyClientIdField(window_);
  EXPECT_FALSE(IsWindowEnabled(field));
  Command(kRectDeselectAll);
  UpdateRectifyClientIdField(window_);
  EXPECT_TRUE(IsWindowEnabled(field));
}

// Three trades are selected and the derivative is skipped with a box, so two requests go out. The
// second is sent while the first reply is being handled, and the last reply ends the flow by
// setting the routing kind back to 'N'.
TEST_F(TradesRectificationTest, ClientIdFlowSendsEquityTradesOneAfterTheOther) {
  Book("AEQ", 1, "C1", 90);
  Book("EFUT", 2, "C1", 90);
  Book("AEQ", 3, "C1", 90);
  Open();
  List().Select(-1, true);
  EnableWindow(GetDlgItem(window_, kTradesNewClientField), true);
  SetDlgItemText(window_, kTradesNewClientField, "NEWC");
  Command(kRectClientIdCommand);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(HostLink().marks.rectificationKind, 'C');
  EXPECT_STREQ(sent_[0].newClientId, "NEWC");
  EXPECT_STREQ(RectificationRequests().RectOldClientId, "C1");
  Reply(kRectClientIdReply, 0, "done");
  EXPECT_EQ(HostLink().marks.rectificationKind, 'C');  // the next trade's request
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Rectification disallowed for Derivative Trades"}));
  Reply(kRectClientIdReply, 0, "done");
  EXPECT_EQ(HostLink().marks.rectificationKind, 'N');
  EXPECT_EQ(sent_.size(), 2u);
  // The test does not fix the order in which the trades go out, only that the two requests name
  // different trades.
  const uint32_t first = sent_[0].tradeNumber, second = sent_[1].tradeNumber;
  EXPECT_NE(first, second);
  int changed = 0;
  for (int32_t i = 0; i < 3; ++i) changed += TradeText(TradeAt(i)->ClientId) == "NEWC" ? 1 : 0;
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(Status(), "Selected : 3 Submitted : 2 Please check");
  EXPECT_EQ(events_.size(), 2u);
  // The list can be used again once the flow has ended.
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kTradesList)));
}

// Each refusal lets the flow go on to the next trade, so eleven replies answer eleven requests.
// Eleven stored texts need a list that has grown: its last index is at least 19, which gives room
// for 20 or more.
TEST_F(TradesRectificationTest, RefusalsAreKeptPerTradeAndTheListGrows) {
  for (uint32_t n = 1; n <= 11; ++n) Book("AEQ", n, "C1", 90);
  Open();
  List().Select(-1, true);
  EnableWindow(GetDlgItem(window_, kTradesNewClientField), true);
  SetDlgItemText(window_, kTradesNewClientField, "NEWC");
  Command(kRectClientIdCommand);
  for (int i = 0; i < 11; ++i) Reply(kRectClientIdReply, 3, ("refused " + std::to_string(i)).c_str());
  EXPECT_EQ(sent_.size(), 11u);
  EXPECT_EQ(TradesRectification().messageCount, 11);
  EXPECT_GE(TradesRectification().messageLastIndex, 19);
  std::vector<std::string> texts;
  for (int32_t i = 0; i < 11; ++i) texts.push_back(TradeRectificationMessage(i));
  std::vector<std::string> want;
  for (int i = 0; i < 11; ++i) want.push_back("refused " + std::to_string(i));
  // Both lists are sorted because the sending order is not fixed. The text order puts "refused 10"
  // before "refused 2", which does no harm as both sides are sorted alike.
  std::sort(texts.begin(), texts.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(texts, want);
  // The log entry carries the fixed text and not the host's. The trade index before the first
  // colon is cut off, as it depends on which trade was sent last.
  EXPECT_EQ(events_.back().substr(events_.back().find(':')), ":20:Operation Failed");
  // A refused trade refused again keeps its one record.
  List().Select(List().FindItemByData(0), true);
  SetDlgItemText(window_, kTradesNewClientField, "NEWC");
  Command(kRectClientIdCommand);
  // Exactly one more request shows that the finished flow left no other trade selected.
  ASSERT_EQ(sent_.size(), 12u);
  Reply(kRectClientIdReply, 3, "again");
  EXPECT_EQ(TradesRectification().messageCount, 11);
  EXPECT_EQ(TradeRectificationMessage(0), "again");
}

// The trade of type 30 is skipped with a box and only the one of type 90 is sent. An answer below
// zero leaves that trade's type as it was but still ends the flow, so the routing kind returns to
// 'N' and a new request is possible.
TEST_F(TradesRectificationTest, ClientTypeFlowSkipsAClientTradeAndIgnoresAnAnswerBelowZero) {
  Book("AEQ", 1, "C1", 30);
  Book("AEQ", 2, "C2", 90);
  Open();
  List().Select(-1, true);
  SendDlgItemMessage(window_, kTradesClientTypeCombo, CB_SETCURSEL, 2, 0);  // OWN
  Command(kRectClientTypeCommand);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(int32_t(sent_[0].tradeNumber), 2u);
  // Combo row 2 gives 20 for a trade whose present type is 90.
  EXPECT_EQ(uint16_t(sent_[0].newClientType), 20);
  EXPECT_EQ(HostLink().marks.rectificationKind, 'I');
  Reply(kRectClientTypeReply, -1);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Rectification disallowed for CLIENT"}));
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(uint16_t(TradeAt(1)->ClientType), 90);
  EXPECT_EQ(HostLink().marks.rectificationKind, 'N');

  List().Select(List().FindItemByData(1), true);
  Command(kRectClientTypeCommand);
  Reply(kRectClientTypeReply, 0, "ok");
  EXPECT_EQ(uint16_t(TradeAt(1)->ClientType), 20);
  // Only the type was requested, yet a successful change to OWN also rewrites the client id in the
  // trade record.
  EXPECT_EQ(TradeText(TradeAt(1)->ClientId), "OWN");
  // A successful type change is logged as event 21 with the host's own text, for trade index 1.
  EXPECT_EQ(events_.back(), "1:21:ok");
}

}  // namespace

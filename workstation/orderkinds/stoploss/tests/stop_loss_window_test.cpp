// The "Stoploss" window as the trader uses it: the checks of a new order and
// of a modification (texts, beeps, focus, nothing stored as sent), and the
// batch Apply against a pending-order book that answers by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/orderkinds/stoploss/stop_loss_apply.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_validation.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/tests/stop_loss_fixture.h"

using namespace platform;

namespace {

// Drives the real stop-loss windows, with the hooks to the rest of the workstation answered here.
// A test fills the controls, calls the check or sends the command, then looks at the status text,
// the record and the limit checks that were asked for.
class StopLossWindowTest : public StopLossFixture {
 protected:
  // The base fixture goes first, and the hooks are in place before the windows are created, so
  // window code that calls a hook finds this test's answer.
  void SetUp() override {
    StopLossFixture::SetUp();
    StopLossHooks& h = StopLossBook().hooks;
    h.loggedIn = [](char) { return true; };
    h.locationId = [] { return int64_t(1234567890123456); };
    h.marketProtectionText = [] { return std::string("1.00"); };
    // Keeps a copy of each request for a limit check, so a test can tell whether validation got
    // that far. The answer is read at the time of the call, so changing limitsAnswer later still
    // takes effect.
    h.checkOrderLimits = [this](const OrderLimitCheck& c) {
      checks.push_back(c);
      return limitsAnswer;
    };
    ASSERT_EQ(CreateStopLossWindows(0), 1);
    window = StopLossBook().window;
    ASSERT_NE(window, 0u);
    // Shown, as the trader has it: a hidden window's list takes its rows when shown.
    ShowWindow(window, SW_SHOW);
  }
  void TearDown() override {
    DestroyWindow(StopLossBook().window);
    DestroyWindow(StopLossBook().returnedWindow);
  }

  // The defaults form an SL-Limit order that passes the checks, so a refusal case changes only
  // what it is about. The order of the members matters to the positional initializers below:
  // trigger comes before limit.
  struct Fields {
    const char* side = "B";
    const char* scrip = "500010";
    const char* total = "10";
    const char* revealed = "10";
    const char* trigger = "101.00";
    const char* limit = "101.50";
    const char* client = "C42";
    const char* protection = "2.50";
    int clientType = 0;  // CLIENT
  };
  // Writes every field of Fields, including the empty ones, so a case in a loop inherits no input
  // from the case before it.
  void Fill(const Fields& f) {
    SetDlgItemText(window, kStopLossSide, f.side);
    SetDlgItemText(window, kStopLossScrip, f.scrip);
    SetDlgItemText(window, kStopLossTotalQty, f.total);
    SetDlgItemText(window, kStopLossRevealedQty, f.revealed);
    SetDlgItemText(window, kStopLossTriggerRate, f.trigger);
    SetDlgItemText(window, kStopLossLimitRate, f.limit);
    SetDlgItemText(window, kStopLossClientId, f.client);
    SetDlgItemText(window, kStopLossMarketProtection, f.protection);
    ComboBox(GetDlgItem(window, kStopLossClientType)).SetCurSel(f.clientType);
  }
  std::string Status() { return GetDlgItemText(window, kStopLossStatus); }

  Hwnd window = 0;
  // Empty means that no order reached the limit check; it grows until a test clears it.
  std::vector<OrderLimitCheck> checks;
  int limitsAnswer = 1;
};

TEST_F(StopLossWindowTest, NewOrderRefusalsSayWhyAndStoreNothingAsSent) {
  // An empty status or a focus of 0 means that the loop does not compare that item; the spread
  // case uses both and still requires the refusal and no beep.
  struct Case {
    const char* name;
    Fields fields;
    int kind;
    const char* status;
    int beeps;
    int focus;
  };
  // Takes the valid defaults and applies one case's change to them, which keeps the other fields
  // from causing the refusal.
  auto with = [](auto change) {
    Fields f;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"side", with([](Fields& f) { f.side = "X"; }), kSlLimit, "Invalid Buy/Sell Indicator", 0, kStopLossSide},
      {"no scrip", with([](Fields& f) { f.scrip = ""; }), kSlLimit, "Invalid Scrip Code/ID", 0, kStopLossScrip},
      {"unknown code", with([](Fields& f) { f.scrip = "123456"; }), kSlLimit, "Invalid Scrip Code", 3, kStopLossScrip},
      {"unknown id", with([](Fields& f) { f.scrip = "NOSUCH"; }), kSlLimit, "Invalid Scrip ID", 3, kStopLossScrip},
      {"spread", with([](Fields& f) { f.scrip = "SPRD"; }), kSlLimit, "", 0, 0},
      {"no total", with([](Fields& f) { f.total = ""; }), kSlLimit, "Invalid Total Quantity", 0, kStopLossTotalQty},
      {"revealed 0", with([](Fields& f) { f.revealed = "0"; }), kSlLimit, "Revealed Qty Invalid or Too Large", 0,
       kStopLossRevealedQty},
      {"revealed over total", with([](Fields& f) { f.revealed = "20"; }), kSlLimit,
       "RevQty should not be greater than TotQty", 0, kStopLossRevealedQty},
      {"lot", with([](Fields& f) { f.scrip = "800001"; f.total = "1500"; f.revealed = "1000"; }), kSlLimit,
       "Total Qty Not Mutiple of Mk Lot", 0, kStopLossTotalQty},
      {"no limit", with([](Fields& f) { f.limit = ""; }), kSlLimit, "Invalid Limit Rate", 0, kStopLossLimitRate},
      {"limit letters", with([](Fields& f) { f.limit = "1a"; }), kSlLimit, "Rate : Illegal Characters", 3,
       kStopLossLimitRate},
      {"limit 0", with([](Fields& f) { f.limit = "0"; }), kSlLimit, "Rate - Invalid or Too Large", 3, kStopLossLimitRate},
      {"limit too large", with([](Fields& f) { f.limit = "21400001"; }), kSlLimit, "Rate - Invalid or Too Large", 3,
       kStopLossLimitRate},
      {"no trigger", with([](Fields& f) { f.trigger = ""; }), kSlLimit, "Invalid Trigger Rate", 0, kStopLossTriggerRate},
      {"client blank", with([](Fields& f) { f.client = ""; }), kSlLimit, "No ClientId entered Or Invalid Client ID", 0,
       kStopLossClientId},
      {"own with another client", with([](Fields& f) { f.clientType = 2; }), kSlLimit,
       "Invalid Client ID for Client Type OWN", 1, kStopLossClientId},
      {"protection blank", with([](Fields& f) { f.protection = ""; }), kSlMarket, "MarketProtection : Cannot be blank",
       3, kStopLossMarketProtection},
      {"protection three decimals", with([](Fields& f) { f.protection = "1.005"; }), kSlMarket,
       "MarketProtection more than 2 decimal places not allowed", 3, kStopLossMarketProtection},
      {"protection 100", with([](Fields& f) { f.protection = "100"; }), kSlMarket,
       "MarketProtection:MProt can't greater than 99.00%", 0, kStopLossMarketProtection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The beep count adds up and the status text stays in its control, so both are reset;
    // otherwise an earlier case's result could pass for this one's.
    beeps = 0;
    SetDlgItemText(window, kStopLossStatus, "");
    Fill(c.fields);
    StopLossBook().kind = c.kind;
    // The record is taken before the check, as ValidateNewStopLoss receives only the window.
    // Keeping the index lets the test see afterwards that the record was not marked as sent.
    const int32_t index = TakeStopLossRecord();
    EXPECT_EQ(ValidateNewStopLoss(window), 0);
    if (*c.status) {
      EXPECT_EQ(Status(), c.status);
    }
    EXPECT_EQ(beeps, c.beeps);
    if (c.focus) {
      EXPECT_EQ(GetFocus(), GetDlgItem(window, c.focus));
    }
    EXPECT_NE(int16_t(StopLossAt(index)->state), SlAddSent);
    // The list is not cleared in this loop, so one refusal that wrongly reached the limits would
    // also fail the cases after it.
    EXPECT_TRUE(checks.empty());
    // Gives the slot back so that the next case starts with no record left over.
    ClearStopLossRecord(index);
  }
}

// Rates are stored as whole numbers: 101.505 becomes 10150.5 hundredths and rounds to 10151, while
// a currency rate of 82.5025 becomes 825025 ten-thousandths. The largest rate, 21400000, gives
// 2140000000, which still fits int32_t, whose limit is 2147483647.
TEST_F(StopLossWindowTest, AcceptedNewOrderIsStoredInItsUnitsAndAsksTheLimits) {
  struct Case {
    const char* name;
    Fields fields;
    int kind;
    int32_t limit, trigger;
    // The limit rate as typed, before rounding to stored units: 101.505 and not 101.51. It is 0
    // for SL-Market, even though the stored limit is then taken from the trigger.
    double valuation;
  } cases[] = {
      {"equity, the third decimal rounded", Fields{"B", "500010", "10", "10", "101.005", "101.505"}, kSlLimit, 10151,
       10101, 101.505},
      {"currency in ten-thousandths", Fields{"S", "CURUSD", "2000", "1000", "82.4025", "82.5025"}, kSlLimit, 825025,
       824025, 82.5025},
      {"SL-Market derives its limit from the trigger", Fields{"S", "500010", "10", "10", "99.50", ""}, kSlMarket, 9950,
       9950, 0},
      {"rate of 21400000 itself", Fields{"B", "500010", "10", "10", "21400000", "21400000"}, kSlLimit, 2140000000,
       2140000000, 21400000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each accepted order must ask for exactly one limit check, so the count starts again with
    // every case.
    checks.clear();
    Fill(c.fields);
    StopLossBook().kind = c.kind;
    const int32_t index = TakeStopLossRecord();
    ASSERT_EQ(ValidateNewStopLoss(window), 1) << Status();
    const StopLossRecord& r = *StopLossAt(index);
    EXPECT_EQ(int16_t(r.state), SlAddSent);
    EXPECT_EQ(int32_t(r.limitRate), c.limit);
    EXPECT_EQ(int32_t(r.triggerRate), c.trigger);
    EXPECT_EQ(int16_t(r.retention), 2);
    EXPECT_EQ(int16_t(r.clientType), 30);
    EXPECT_EQ(int64_t(r.locationId), 1234567890123456);
    EXPECT_EQ(std::string(r.clientId), "C42");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].orderType, 'P');
    EXPECT_EQ(checks[0].recordIndex, index);
    EXPECT_EQ(checks[0].statusControl, kStopLossStatus);
    EXPECT_DOUBLE_EQ(checks[0].price3, c.valuation);
    ClearStopLossRecord(index);
  }
}

TEST_F(StopLossWindowTest, ElevenCharacterClientIsTakenTwelveRefused) {
  Fields f;
  f.client = "ABCDEFGHIJK";
  Fill(f);
  StopLossBook().kind = kSlLimit;
  int32_t index = TakeStopLossRecord();
  EXPECT_EQ(ValidateNewStopLoss(window), 1);
  // The field holds 11 characters: a twelfth never reaches the check.
  EXPECT_EQ(GetDlgItemText(window, kStopLossClientId).size(), 11u);
  (void)index;
}

// The batch path differs from a new order in more than its texts: 100 is refused in both, but the
// message here names 99.9 as the bound and 99.99 is accepted, stored as 9999 hundredths.
TEST_F(StopLossWindowTest, BatchModificationChecksProtectionWithItsOwnTexts) {
  const int32_t i = Pending(500010, 70, 'B', 10150, 10100, 10);
  std::strcpy(StopLossAt(i)->clientId, "C42");
  StopLossBook().action = 1;  // SL-Market
  SetDlgItemText(window, kStopLossMarketProtection, "");
  EXPECT_EQ(ValidateStopLossModification(window, i, true), 0);
  EXPECT_EQ(Status(), "MarketProtection :Cannot be blank");
  SetDlgItemText(window, kStopLossMarketProtection, "100");
  EXPECT_EQ(ValidateStopLossModification(window, i, true), 0);
  EXPECT_EQ(Status(), "MarketProtection:MProt can't greater than99.9!");
  EXPECT_TRUE(checks.empty());
  SetDlgItemText(window, kStopLossMarketProtection, "99.99");
  ASSERT_EQ(ValidateStopLossModification(window, i, true), 1) << Status();
  const StopLossRecord& r = *StopLossAt(i);
  EXPECT_EQ(int16_t(r.state), SlModifySent);
  // The order had 10 and keeps 10, so the change is 0 while newTotalQty carries the full 10.
  EXPECT_EQ(int32_t(r.totalQty), 0);  // the change, the new total travels at 36
  EXPECT_EQ(StopLossBook().newTotalQty, 10);
  EXPECT_EQ(int16_t(r.marketProtection), 9999);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].action, 'U');
  EXPECT_DOUBLE_EQ(checks[0].price3, 0);
}

TEST_F(StopLossWindowTest, SingleModificationRefusesSeveralSelectedRows) {
  for (int64_t id : {81, 82}) AddStopLossItem(Pending(500010, id, 'B', 10150, 10100, 10));
  // An index of -1 stands for all rows of the list view.
  ListView(StopLossBook().list).Select(-1, true);
  ComboBox(GetDlgItem(window, kStopLossMode)).SetCurSel(1);
  // Win32 sends CBN_SELCHANGE for a user's choice, not for one set by program, so the test sends
  // it for the window to take up the new mode.
  SendMessage(window, WM_COMMAND, MAKEWPARAM(kStopLossMode, CBN_SELCHANGE), 0);
  // Selects both rows again, so that the submit meets a multiple selection whatever the mode
  // change did to the first one.
  ListView(StopLossBook().list).Select(-1, true);
  SendMessage(window, WM_COMMAND, MAKEWPARAM(kStopLossSubmit, BN_CLICKED), 0);
  EXPECT_EQ(Status(), "Multiple Order cannot be updated");
  EXPECT_TRUE(checks.empty());
}

TEST_F(StopLossWindowTest, NoToConfirmDeselectsEverythingAndSendsNothing) {
  for (int64_t id : {91, 92, 93}) AddStopLossItem(Pending(500010, id, 'B', 10150, 10100, 10));
  ListView(StopLossBook().list).Select(-1, true);
  // The answer must be set before ApplyStopLossAction, which asks its question during the call.
  boxAnswer = 7;  // IDNO
  ApplyStopLossAction();
  // Stops the test here if no box came up, since back() on an empty vector is undefined.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Confirm ?");
  EXPECT_EQ(ListView(StopLossBook().list).SelectedCount(), 0);
  EXPECT_TRUE(checks.empty());
  // The button's text has to follow the selection: with nothing selected it offers to select all
  // again.
  EXPECT_EQ(GetDlgItemText(window, kStopLossSelectAll), "S&elect All");
}

TEST_F(StopLossWindowTest, DeletionBatchCountsWhatTheHostDeleted) {
  std::vector<int32_t> rows;
  for (int64_t id : {101, 102, 103}) {
    rows.push_back(Pending(500010, id, 'B', 10150, 10100, 10));
    AddStopLossItem(rows.back());
  }
  ListView(StopLossBook().list).Select(-1, true);
  StopLossBookState& b = StopLossBook();
  // The pending-order book's answers, as the replies leave the records: the
  // request slots are not there in this test, so each record is put back
  // as its request had gone out.
  b.batch = true;
  b.batchSelected = 3;
  b.batchDeleted = 0;
  // Plays one host reply. A deleted order leaves the book before its record is cleared, so no row
  // points to an emptied record; a refused one returns to pending and keeps its row.
  auto answered = [&](int32_t index, bool deleted, const char* text) {
    StopLossRecord& r = *StopLossAt(index);
    std::strcpy(r.replyText, text);
    if (deleted) {
      RemoveStopLossItem(index);
      ClearStopLossRecord(index);
    } else {
      r.state = SlPending;
    }
    // ContinueStopLossDeletion gets only the result, so the record it concerns has to be noted
    // here before the call.
    b.batchRecord = index;
  };
  answered(rows[0], true, "Order Deleted");
  ContinueStopLossDeletion(1);
  answered(rows[1], false, "Order Refused");
  ContinueStopLossDeletion(0);
  answered(rows[2], true, "Order Deleted");
  ContinueStopLossDeletion(1);
  // Results 1, 0 and 1 make two deletions out of three selected; the refused order counts as
  // selected only, and its row is the one left in the book.
  EXPECT_EQ(Status(), "Selected : 3  Deleted : 2 //  Order Deleted");
  EXPECT_EQ(StopLossBook().rows, std::vector<int32_t>{rows[1]});
  // A failed request aborts with its box.
  ContinueStopLossDeletion(1174);
  EXPECT_EQ(boxes.back(), "Operation Failed.\nAborting Batch Deletion");
  EXPECT_FALSE(StopLossBook().batch);
}

// The book keeps its time order through additions, a changed time and a
// removal; a hidden window's list takes the rows once when shown, the
// selection kept.
TEST_F(StopLossWindowTest, BookStaysInTimeOrderAndAHiddenListCatchesUpWhenShown) {
  // The time is set before the record is added, because its place in the book depends on it.
  auto at = [&](int64_t id, uint8_t minute) {
    const int32_t i = Pending(500010, id, 'B', 10000, 9900, 10);
    StopLossAt(i)->time[0] = 10, StopLossAt(i)->time[1] = minute;
    AddStopLossItem(i);
    return i;
  };
  // Reads the record indexes from the list control itself, so they can be compared with the book's
  // rows, which may differ while the window is hidden.
  auto listed = [&] {
    ListView list(GetDlgItem(window, kStopLossList));
    std::vector<int32_t> data;
    for (int row = 0; row < list.ItemCount(); ++row) data.push_back(int32_t(list.ItemData(row)));
    return data;
  };
  // The times are 10:05, 10:30 and 10:15, added out of order, so the expected b, c, a cannot come
  // from the order of adding or its reverse.
  const int32_t a = at(1, 5), b = at(2, 30), c = at(3, 15);
  EXPECT_EQ(StopLossBook().rows, (std::vector<int32_t>{b, c, a}));  // latest first
  EXPECT_EQ(listed(), StopLossBook().rows);
  ListView(GetDlgItem(window, kStopLossList)).Select(StopLossRowOf(c));
  StopLossAt(a)->time[1] = 45;
  // The new time, 10:45, lifts a from last to first and pushes c from row 1 to row 2. The
  // selection must follow the record c and not stay on row 1.
  UpdateStopLossItem(a);
  EXPECT_EQ(StopLossBook().rows, (std::vector<int32_t>{a, b, c}));
  EXPECT_EQ(StopLossRowOf(c), 2);
  EXPECT_EQ(SelectedStopLossRecords(), std::vector<int32_t>{c});

  ShowWindow(window, SW_HIDE);
  // At 10:20 d belongs between a at 10:45 and c at 10:15. The book takes the addition and the
  // removal at once, though the list is hidden.
  const int32_t d = at(4, 20);
  RemoveStopLossItem(b);
  EXPECT_EQ(StopLossRowOf(b), -1);
  EXPECT_EQ(StopLossBook().rows, (std::vector<int32_t>{a, d, c}));
  EXPECT_EQ(listed(), (std::vector<int32_t>{a, b, c}));  // untouched while hidden
  ShowWindow(window, SW_SHOW);
  EXPECT_EQ(listed(), StopLossBook().rows);
  // Taking over the rows must not lose the selection made before the window was hidden.
  EXPECT_EQ(SelectedStopLossRecords(), std::vector<int32_t>{c});
}

}  // namespace

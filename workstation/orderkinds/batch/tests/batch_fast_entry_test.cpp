/*
 * Runs typed order lines through ParseFastEntryLine against the scrips, batch table and window
 * state the fixture sets up. A table-driven test pairs a line with its result, its reply text and
 * optional checks on the record left in the table. A second test switches on the warning limits
 * and steers the message box through boxAnswer. The parser works on shared window, session and
 * logon state, so that state has to be put in place before each line is parsed.
 */
#include "workstation/orderkinds/batch/batch_fast_entry.h"

#include <functional>

#include "workstation/orderkinds/batch/tests/batch_fixture.h"

namespace {

class BatchFastEntry : public BatchFixture {};

// One row of the table: before adjusts the state ahead of the parse, after inspects the stored
// record. Either may stay empty, and the loop tests for that before it calls them.
struct FastCase {
  const char* line;
  int result;
  const char* reply;
  std::function<void()> before = {};
  std::function<void(const BatchOrderRecord&)> after = {};
};

TEST_F(BatchFastEntry, LinesAreAcceptedOrRefusedWithTheirText) {
  // Returns a step to run later, so the box is ticked when the row's turn comes and not while the
  // table is built. The closure keeps only the pointer, so the text must outlive the table, as a
  // string literal does.
  const auto market = [](const char* protection) {
    return [protection] {
      SetBatchChecked(kBatchMarketOrderBox, true);
      SetBatchControlText(kBatchProtectionField, protection);
    };
  };
  // Rates are compared in their stored form: 12.50 for an equity is 1250, while 1.2345 for the
  // currency scrip is 12345.
  const auto order = [](char type, int32_t rate) {
    return [type, rate](const BatchOrderRecord& r) {
      const int32_t stored = r.Rate;
      EXPECT_EQ(r.OrderType, type);
      EXPECT_EQ(stored, rate);
    };
  };
  // A line holds side, total quantity, revealed quantity, scrip code or name, rate, client and
  // order type; a run of blanks separates like one. The rate 21400000.01 would be stored as
  // 2140000001, which still fits an int32_t, so that refusal comes from a limit and not from
  // overflow.
  const std::vector<FastCase> cases = {
      {"B 100 100 ACME 12.50 C1 L", 1, "",
       {},
       [](const BatchOrderRecord& r) {
         // ACME is the first scrip the fixture adds, hence index 0. Client type 30 and retention 2
         // are what row 0 of the two combo boxes yields.
         const int32_t rate = r.Rate, total = r.TotalQty, index = r.ScripIndex;
         const uint16_t type = r.ClientTypeCode, retention = r.Retention;
         EXPECT_EQ(rate, 1250);
         EXPECT_EQ(total, 100);
         EXPECT_EQ(index, 0);
         EXPECT_EQ(type, 30);
         EXPECT_EQ(retention, 2);
         EXPECT_EQ(BatchField(r.ClientId), "C1");
         EXPECT_EQ(r.OrderType, 'L');
       }},
      {"+   100 100 500112 12.50 C1 L", 1, "", {}, [](const BatchOrderRecord& r) { EXPECT_EQ(r.Side, 'B'); }},
      {"- 100 100 500112 12.50 C1 L", 1, "", {}, [](const BatchOrderRecord& r) { EXPECT_EQ(r.Side, 'S'); }},
      {"BS 100 100 ACME 12.50 C1 L", 0, "Invalid Bought/Sold Flag"},
      {"B 1a 100 ACME 12.50 C1 L", 0, "Invalid TotalQty"},
      {"B 0 0 ACME 12.50 C1 L", 0, "Invalid Qty - too small"},
      {"B 1000000000 1 ACME 12.50 C1 L", 0, "Invalid Qty - too large"},
      {"B 99999999999999999999999 1 ACME 12.50 C1 L", 0, "Invalid Qty - too large"},
      {"B 100 x ACME 12.50 C1 L", 0, "Invalid RevQty"},
      {"B 100 0 ACME 12.50 C1 L", 0, "Invalid Revealed Qty - too small"},
      {"B 100 101 ACME 12.50 C1 L", 0, "RevealedQty should not be greater than TotalQty"},
      {"B 100 100 999999 12.50 C1 L", 0, "Invalid Scrip Code"},
      {"B 100 100 NOPE 12.50 C1 L", 0, "Invalid Scrip ID/Name"},
      {"B 1 1 CURUSD 1.2345 C1 L", 1, "", {}, order('L', 12345)},
      {"B 1 1 CURUSD 1.2345 C1 L", 0, "You are not Logged in to Currency Derivative",
       [] { Logon().segmentLogonFlags = {1, 1, 0}; }},
      {"B 100 100 ACME 21400000.01 C1 L", 0, "Invalid Rate - too large"},
      {"B 100 100 ACME -1 C1 L", 0, "Invalid Rate - too small"},
      {"B 100 100 SPRD -1.5 C1 L", 1, "", {}, order('L', -150)},
      {"B 100 100 ACME 12a C1 L", 0, "Invalid Rate"},
      {"B 100 100 ACME 0 C1 L", 0, "Invalid Rate - Zero allowed only for Market Orders"},
      {"B 100 100 ACME 0 C1 G", 1, "", {}, order('G', 0)},
      {"B 100 100 ACME 12.50 C123456789012 L", 0, "ClientId should not be more than 11 characters"},
      {"B 100 100 ACME 12.50", 0, "No ClientId entered"},
      {"B 100 100 ACME 12.50", 2, "Invalid Client ID for OWN Client Type, default(OWN) used(Warning)",
       [] { SetBatchComboRow(kBatchFastClientType, 2); },
       [](const BatchOrderRecord& r) { EXPECT_EQ(BatchField(r.ClientId), "OWN"); }},
      {"B 100 100 ACME", 0, "Invalid No Of Parameters"},
      {"B 100 100 ACME 12.50 C1 L X", 0, "Invalid No Of Parameters"},
      {"B 100 100 ACME 12.50 C1 M", 0, "Market orders should be placed with order type G and not M"},
      {"B 100 100 ACME 12.50 C1 Q", 0, "Invalid Order Type"},
      {"B 25 25 FUTX 12.50 C1 O", 0, "OddLot and Block Deal are not Allowed for Future Scrip"},
      {"B 100 50 ACME 12.50 C1 K", 0, " Revealed Qty should be equal to Total Qty"},
      {"B 100 100 ACME 12.50 C1 K", 0, "Invalid Retention.", [] { SetBatchComboRow(kBatchFastRetention, 2); }},
      {"B 50 50 LOTS 12.50 C1 O", 0, "Qty should not be equal to Mkt Lot"},
      {"B 7 7 ACME 12.50 C1 O", 1, "", {}, order('O', 1250)},
      {"B 120 120 LOTS 12.50 C1 L", 0, "No Odd Lots possible"},
      {"B 100 30 LOTS 12.50 C1", 0, "Revealed Qty is Not in Multiple of Mkt Lot"},
      // A market order takes the field's protection and rate 0; with L the typed rate stands.
      {"B 100 100 ACME 12.50 C1", 1, "", market("2.5"),
       [](const BatchOrderRecord& r) {
         const float p = r.MarketProtectionPct;
         const int32_t rate = r.Rate;
         EXPECT_EQ(r.OrderType, 'G');
         EXPECT_EQ(rate, 0);
         EXPECT_FLOAT_EQ(p, 2.5f);
       }},
      {"B 100 100 ACME 12.50 C1 L", 1, "", market("2.5"), order('L', 1250)},
      {"B 100 100 ACME 0 C1 L", 0, "Invalid Rate - Zero allowed only for Market Orders", market("2.5")},
      {"B 100 100 ACME 12.50 C1", 0, "MarketProtection:MProt can't greater than 99.00 %", market("99.5")},
      {"B 100 100 ACME 12.50 C1", 0, "MarketProtection : Cannot be blank", market("")},
  };
  for (const FastCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Undoes what an earlier row's before step changed, such as a ticked market box. The
    // protection text is not put back, so a new row that depends on it should set it through
    // market().
    BatchOrderWindowState& w = BatchOrderWindow();
    w.detachedChecks.clear();
    w.detachedRows = {{kBatchFastClientType, 0}, {kBatchFastRetention, 0}};
    Logon().segmentLogonFlags = {1, 1, 1};
    // Cleared so that an accepted row's empty reply cannot be confused with text left by the row
    // before.
    SetBatchReply("");
    // Has to follow the resets, which would otherwise overwrite the row's own settings.
    if (c.before) c.before();
    EXPECT_EQ(ParseFastEntryLine(3, c.line), c.result);
    EXPECT_EQ(Reply(), c.reply);
    // Read for refused lines too: the record must know its place, 3, whatever the result.
    const BatchOrderRecord r = *BatchRecordAt(3);
    const int32_t index = r.RecordIndex;
    EXPECT_EQ(index, 3);
    if (c.after) c.after(r);
  }
}

TEST_F(BatchFastEntry, WarningLimitsAskAndNoRefuses) {
  BatchOrderWindow().detachedRows = {{kBatchFastClientType, 0}};
  OrderEntryWarnings& w = Session().orderEntryWarnings;
  // Reaching a limit is enough to be asked: 100 shares against 100, and 100 x 12.50 = 1250 against
  // 1000.
  w.singleOrderQuantityOn = w.singleOrderValueOn = true;
  w.singleOrderQuantity = 100;
  w.singleOrderValue = 1000;
  EXPECT_EQ(ParseFastEntryLine(0, "B 100 100 ACME 12.50 C1 L"), kFastEntryAccepted);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "ORDER WARNING!: Current Order Qty = 100 \nWarning limit = 100 \nDo you still want to continue?",
                       "ORDER WARNING!: Current Order Value =    1250.00 \nWarning limit = 1000 \nDo you still want to "
                       "continue?"}));
  boxes.clear();
  boxAnswer = 7;  // IDNO
  // A no to the quantity question ends the matter, so the value question is not put and one box is
  // recorded.
  EXPECT_EQ(ParseFastEntryLine(0, "B 100 100 ACME 12.50 C1 L"), kFastEntryRefused);
  EXPECT_EQ(boxes.size(), 1u);
  // Not logged on to the host: no question.
  boxes.clear();
  // boxAnswer is still no here, so a question would have led to a refusal.
  HostLink().sessionStarted = false;
  EXPECT_EQ(ParseFastEntryLine(0, "B 100 100 ACME 12.50 C1 L"), kFastEntryAccepted);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

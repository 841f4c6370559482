/*
 * Checks the files that the pending and returned order saves write and the messages they show.
 * SetUp replaces the dialogs, boxes, status line, toolbar button and clock with lambdas that
 * record calls or give fixed answers. A test names a file in chosen_, runs a save on indexes
 * returned by Order() and compares Saved() with the full text expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstation/orders/orderlog/tests/orderlog_fixture.h"

namespace orderlogtest {
namespace {

class OrderSavesTest : public OrderLogTest {
 protected:
  void SetUp() override {
    // This comes first because it makes the folder, the scrip master and the order table that the
    // Order calls below write to.
    OrderLogTest::SetUp();
    ResetOrderSaves();
    OrderSavesServices& s = OrderSaves().services;
    s.showBox = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    // An empty chosen_ plays a cancelled dialog: no value here, an empty string from
    // chooseSaveFile.
    s.choosePendingFile = [this](platform::Hwnd) -> std::optional<std::string> {
      if (chosen_.empty()) return std::nullopt;
      return (folder_ / chosen_).string();
    };
    s.chooseSaveFile = [this](platform::Hwnd, int kind) {
      kinds_.push_back(kind);
      return chosen_.empty() ? std::string() : (folder_ / chosen_).string();
    };
    s.status = [this](platform::Hwnd, std::string_view text) { statuses_.emplace_back(text); };
    s.enablePendingToolbarButton = [this](bool on) { toolbar_.push_back(on); };
    s.installFolder = [this] { return folder_; };
    s.now = [] { return ExchangeDateTime{2026, 12, 5, 9, 7, 3}; };
    equity_ = Order('B', 'L', 100, 12345, "C1", 1001);
    // The pending pipe file writes id 10000123 as 123O, while the status text for a left-out row
    // gives it whole.
    oddLot_ = Order('S', 'O', 7, 990, "C2", 10'000'123);
    blockType_ = Order('B', 'B', 300, 15000, "C3", 3003);
    currency_ = Order('S', 'G', 5, 651234, "C4", 4004, 1);
    // Retention 1 is written as EOSESS and 0 as IOC; the 2 that Order sets gives EOTODY.
    OrderAt(blockType_)->Retention = 1;
    OrderAt(currency_)->Retention = 0;
    OrderAt(oddLot_)->RevealedQty = 2;
  }

  std::string Saved() const { return ReadFile(folder_ / chosen_); }

  std::string chosen_ = "orders.csv";
  std::vector<std::string> statuses_;
  std::vector<int> kinds_;
  std::vector<bool> toolbar_;
  int32_t equity_ = 0, oddLot_ = 0, blockType_ = 0, currency_ = 0;
};

const std::string kAlpha = Padded("ALPHA");

TEST_F(OrderSavesTest, PendingSaveFormatFollowsTheExtension) {
  const std::vector<int32_t> rows = {equity_, oddLot_, blockType_};
  struct Case {
    std::string file;
    std::string text;
  };
  const std::string pipe = "B|100|100|500010|" + kAlpha + "|12345|C1|09:05:03|1001L|CLIENT|1|\n" +
                           "S|7|2|500010|" + kAlpha + "|990|C2|09:05:03|123O|CLIENT|1|\n" +
                           "B|300|300|500010|" + kAlpha + "|15000|C3|09:05:03|3003B|CLIENT|1|\n";
  const Case cases[] = {
      {"orders.csv",
       "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type,Scrip ID\n"
       "B,100,100,500010,12345,C1,EOTODY,CLIENT,L," + kAlpha + "\n"
       "S,7,2,500010,990,C2,EOTODY,CLIENT,O," + kAlpha + "\n"
       "B,300,300,500010,15000,C3,EOSESS,CLIENT,B," + kAlpha + "\n"},
      {"ORDERS.Csv.bak", ""},
      {"orders.pnd", pipe},
      {"orders.txt", pipe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    chosen_ = c.file;
    boxes_.clear();
    // The last argument 0 is a save the user asked for, with dialog and boxes; 1 is the log-off
    // save.
    SavePendingOrderRows(0, rows, 0);
    // An empty text marks the case with two extensions, which must match the pipe format and skips
    // the box check.
    if (c.text.empty()) {
      EXPECT_EQ(Saved(), pipe);  // "Csv.bak" after the first point is not "csv"
      continue;
    }
    EXPECT_EQ(Saved(), c.text);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "MESSAGE: Pending Orders Saved in File " + (folder_ / c.file).string());
  }
  // The button goes off when a save starts and is on again after it.
  EXPECT_EQ(toolbar_.front(), false);
  EXPECT_EQ(toolbar_.back(), true);
}

TEST_F(OrderSavesTest, LogOffSaveWritesADatedCsvWithoutScripIdsOrBoxes) {
  // At log-off chosen_ plays no part: the name comes from now(), day 5, month 12, year 2026, then
  // 9_7_3, with no zero padding.
  SavePendingOrderRows(0, std::vector<int32_t>{equity_}, 1);
  EXPECT_EQ(ReadFile(folder_ / "User" / "retord_5122026-9_7_3.csv"),
            "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type\n"
            "B,100,100,500010,12345,C1,EOTODY,CLIENT,L\n");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(toolbar_.empty());
}

TEST_F(OrderSavesTest, AnEmptyPendingListSaysWhyOrStaysSilentAtLogOff) {
  // Four orders are still pending in the table, so the empty list is put down to the filter.
  SavePendingOrderRows(0, {}, 0);
  OrderAt(equity_)->State = kOrderReturned;
  OrderAt(oddLot_)->State = kOrderExecuted;
  OrderAt(blockType_)->State = kOrderDeleted;
  OrderAt(currency_)->State = kOrderDeleted;
  // With no order left pending, the text no longer mentions the filter; the log-off call after it
  // adds no box.
  SavePendingOrderRows(0, {}, 0);
  SavePendingOrderRows(0, {}, 1);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"ERROR: No Pending Orders Present for this filter criteria!!",
                                               "ERROR: No Pending Orders Present"}));
  // A cancelled dialog adds no box either, and the button must still come back on.
  chosen_.clear();
  SavePendingOrderRows(0, std::vector<int32_t>{equity_}, 0);
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(toolbar_.back(), true);
}

TEST_F(OrderSavesTest, ARowWhoseClientIdHoldsASeparatorIsLeftOutAndNamed) {
  for (const char* client : {"A,B", "A|B", "A\nB"}) {
    SCOPED_TRACE(client);
    std::strcpy(OrderAt(oddLot_)->ClientId, client);
    statuses_.clear();
    // A separator inside an id would shift the columns of its line, so the odd lot's row is
    // dropped while the equity row is still written.
    SavePendingOrderRows(0, std::vector<int32_t>{equity_, oddLot_}, 0);
    EXPECT_EQ(Saved(),
              "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type,Scrip ID\n"
              "B,100,100,500010,12345,C1,EOTODY,CLIENT,L," + kAlpha + "\n");
    EXPECT_EQ(statuses_, std::vector<std::string>{
                             "Order 10000123 not saved: its client or scrip id holds ',' '|' or a line end"});
  }
}

TEST_F(OrderSavesTest, ReturnedSaveWritesPipeLinesOfTheChosenSegment) {
  chosen_ = "returned.DOT";
  const std::vector<int32_t> rows = {equity_, oddLot_, blockType_, currency_};
  // Segment 0 leaves out the currency order. The odd lot of 7 with 2 revealed gives 2 in both
  // quantity columns, type B is written as L, and client ids are filled with blanks to a fixed
  // width.
  SaveReturnedOrders(0, rows, 0);
  EXPECT_EQ(Saved(), "B|100|100|500010|12345|C1         |EOTODY|CLIENT|L|\n"
                     "S|2|2|500010|990|C2         |EOTODY|CLIENT|O|\n"
                     "B|300|300|500010|15000|C3         |EOSESS|CLIENT|L|\n");
  SaveReturnedOrders(0, rows, 1);
  EXPECT_EQ(Saved(), "S|5|5|900001|651234|C4         |IOC|CLIENT|G|\n");
  // The equity order is not in segment 1, so the file ends up empty, yet the box for a finished
  // save still appears.
  SaveReturnedOrders(0, std::vector<int32_t>{equity_}, 1);
  EXPECT_EQ(Saved(), "");
  // An empty list is refused before the dialog: four calls leave three entries in kinds_.
  SaveReturnedOrders(0, {}, 0);
  EXPECT_EQ(kinds_, (std::vector<int>{26, 26, 26}));
  const std::string path = (folder_ / chosen_).string();
  EXPECT_EQ(boxes_, (std::vector<std::string>{"MESSAGE: Returned Orders Saved in File " + path,
                                               "MESSAGE: Returned Orders Saved in File " + path,
                                               "MESSAGE: Returned Orders Saved in File " + path,
                                               "ERROR: No Returned Orders Present!!"}));
}

TEST_F(OrderSavesTest, ReturnedCsvReportsTheReasonAndKeepsToItsSegment) {
  OrderAt(equity_)->ReturnReason = 1853;
  OrderAt(equity_)->ReturnDetail = 17;
  // Prints its arguments, so the file shows which reason and detail the save passed in.
  auto reason = [](int32_t r, int32_t d) { return "reason " + std::to_string(r) + "/" + std::to_string(d); };
  // -1 is no order: it is reported on the status line and the rows after it are still handled, as
  // the currency row in the second save shows.
  const std::vector<int32_t> rows = {equity_, -1, currency_};
  ASSERT_EQ(SaveReturnedOrdersCsv(0, rows, 0, reason), 1);
  const std::string header =
      "B/S,Scrip Id,Scrip Code,Qty,Rev Qty,Rate,Client Id,Client Type,Order Id,Time,Reason Of Return\n";
  EXPECT_EQ(Saved(), header + "B," + kAlpha + ",500010,100,100,12345,C1,CLIENT,1001L,9:5:3,reason 1853/17\n");
  EXPECT_EQ(statuses_, std::vector<std::string>{"Error in printing record(s)"});
  ASSERT_EQ(SaveReturnedOrdersCsv(0, rows, 1, reason), 1);
  EXPECT_EQ(Saved(), header + "S," + Padded("USDINR") + ",900001,5,5,651234,C4,CLIENT,4004G,9:5:3,reason 0/0\n");
  EXPECT_EQ(boxes_.back(), "MESSAGE: Return Orders Saved in File " + (folder_ / chosen_).string());
  EXPECT_EQ(kinds_, (std::vector<int>{30, 30}));
}

TEST_F(OrderSavesTest, BatchCsvCapsTheRevealedQuantityAndZeroesMarketRates) {
  // 500 revealed of 100 pending is written as 100, and the type G order gets rate 0 in place of
  // 651234. This save takes no segment, so both rows go into one file.
  OrderAt(equity_)->RevealedQty = 500;
  const std::vector<int32_t> rows = {equity_, currency_};
  ASSERT_EQ(SaveReturnedOrdersBatchCsv(0, rows), 1);
  EXPECT_EQ(Saved(),
            "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type\n"
            "B,100,100,500010,12345,C1,EOTODY,CLIENT,L\n"
            "S,5,5,900001,0,C4,IOC,CLIENT,G\n");
  EXPECT_EQ(boxes_.back(),
            "MESSAGE: Return Orders CSV for Batch Upload is Saved in File " + (folder_ / chosen_).string());
}

TEST_F(OrderSavesTest, ACancelledOrUnwritableReturnedCsvSavesNothing) {
  chosen_.clear();
  EXPECT_EQ(SaveReturnedOrdersBatchCsv(0, std::vector<int32_t>{equity_}), 0);
  EXPECT_TRUE(boxes_.empty());
  // The folder does not exist, so opening the file fails: the result is 0 as after a cancel, but
  // with an error box.
  chosen_ = "no such folder/returned.csv";
  EXPECT_EQ(SaveReturnedOrdersBatchCsv(0, std::vector<int32_t>{equity_}), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"ERROR: Error in opening Return Orders File :  " +
                                             (folder_ / chosen_).string()});
}

}  // namespace
}  // namespace orderlogtest

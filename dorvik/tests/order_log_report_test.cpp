// The order log report: the load check, each report narrow and wide, the old
// layout and the consolidated report whole, the refusals, the sort and the
// paging, from files of the generator's order log and consolidated records
// (kdp's layouts at their offsets).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "dorvik/reports/order_log_report.h"
#include "dorvik/reports/order_log_texts.h"
#include "dorvik/tests/report_test_support.h"
#include "testing/generators/report_files.h"

namespace dorvik {
namespace {

namespace fs = std::filesystem;
using namespace dorvik::testing;
using testexchange::OrderLogFields;

// Overlapping matches count too, because each search resumes one character after the last hit:
// "aa" is found twice in "aaa".
size_t OrderTextCount(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Loading and printing are two steps that share state: Load fills loaded_ from a file in the
// test's folder, and Run prints whatever loaded_ holds, so a test calls Load before Run. Boxes,
// replies and the busy count pile up in ui_ across both steps until a test assigns a fresh one.
class OrderLogReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    folder_ = fs::temp_directory_path() / ("dorvik_orderlog_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The generator's file of `what` dated day-month-year.
  fs::path Generated(const std::string& what, int records, int day, int month, int year) {
    // The date goes into the header because the report picks its layout, and refuses some reports,
    // by that date. The year is given in full, as 2026, and the file takes the generator's own
    // name.
    testexchange::ReportFilePlan plan;
    plan.what = what;
    plan.records = records;
    plan.header = testexchange::GoldenHeader('N', 'O');
    plan.header.day = day, plan.header.month = month, plan.header.year = year;
    const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
    const fs::path path = folder_ / file.name;
    EXPECT_TRUE(testexchange::WriteReportFile(path, file.bytes));
    return path;
  }
  // Writes records the test has filled in field by field, under a fixed header. Without a name,
  // each call in a test uses the same path, so a later file takes the place of the earlier one.
  fs::path Orders(const std::vector<OrderLogFields>& orders, const char* name = "Or1512261001.101") {
    std::vector<std::vector<uint8_t>> records;
    for (const OrderLogFields& o : orders) records.push_back(testexchange::OrderLogRecordBytes(o));
    const fs::path path = folder_ / name;
    EXPECT_TRUE(testexchange::WriteReportFile(
        path, testexchange::ReportFileBytes(testexchange::GoldenHeader('N', 'O'), records)));
    return path;
  }
  // The lending flag comes from the caller and not from the file's name, so one file can be loaded
  // both ways.
  bool Load(const fs::path& path, bool lending = false) {
    return CheckOrderLogFile(path, path.filename().string(), lending, ui_, &loaded_);
  }
  // The lines per page travel as text, as a user would type them, so that tests can pass values
  // the report must turn down. The default, 50, is the highest it accepts.
  OrderLogOptions ToFile(OrderReport report = OrderReport::kOrders, OrderLogSort sort = OrderLogSort::kTime,
                         std::string lines = "50") {
    OrderLogOptions o;
    o.report = report;
    o.sort = sort;
    o.toFile = true;
    o.outName = "orders.txt";
    o.linesPerPage = std::move(lines);
    o.outputFolder = folder_;
    return o;
  }
  // Both strings are cleared first, so after a refused run opened_ is empty and output_ holds
  // nothing from the run before. The sink callback is the one place that sets opened_, which makes
  // an empty opened_ proof that no output was asked for.
  RunResult Run(const OrderLogOptions& options) {
    output_.clear();
    opened_.clear();
    return RunOrderLogReport(&loaded_, options,
                             [this](const std::string& name) -> std::unique_ptr<ReportSink> {
                               opened_ = name;
                               return std::make_unique<MemorySink>(output_);
                             },
                             ui_);
  }

  fs::path folder_;
  ScriptedUi ui_;
  OrderLogFile loaded_;
  std::string output_, opened_;
};

TEST_F(OrderLogReport, EachReportNarrowAndWideWhole) {
  // The dates choose the layout: 15 December 2026 is narrow, 21 May 2009 is the last wide day, 26
  // May 2007 is the first day with an inst rectification report, and 2003 is the old layout. The
  // 16 generated order log records split into 11 orders, 3 client and 2 inst rectifications (11 +
  // 3 + 2 = 16), while the old layout and the consolidated file count all 16 in one report.
  const struct {
    const char* golden;
    const char* what;
    int day, month, year;
    OrderReport report;
    bool lending;
    uint64_t records;  // of the report, in the file information
  } forms[] = {
      {"orderlog_orders_narrow.txt", "order-log", 15, 12, 2026, OrderReport::kOrders, false, 11},
      {"orderlog_orders_wide.txt", "order-log", 21, 5, 2009, OrderReport::kOrders, false, 11},
      {"orderlog_orders_lending.txt", "order-log", 15, 12, 2026, OrderReport::kOrders, true, 11},
      {"orderlog_client_narrow.txt", "order-log", 15, 12, 2026, OrderReport::kClientRectification, false, 3},
      {"orderlog_client_wide.txt", "order-log", 21, 5, 2009, OrderReport::kClientRectification, false, 3},
      {"orderlog_inst_narrow.txt", "order-log", 15, 12, 2026, OrderReport::kInstRectification, false, 2},
      {"orderlog_inst_wide.txt", "order-log", 26, 5, 2007, OrderReport::kInstRectification, false, 2},
      {"orderlog_old_layout.txt", "order-log", 21, 11, 2003, OrderReport::kOrders, false, 16},
      {"orderlog_consolidated_narrow.txt", "consolidated-orders", 15, 12, 2026, OrderReport::kOrders, false, 16},
      {"orderlog_consolidated_wide.txt", "consolidated-orders", 21, 5, 2009, OrderReport::kOrders, false, 16},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.golden);
    // A fresh ui for each form, or the box count below would include the boxes of the forms before
    // it.
    ui_ = {};
    ASSERT_TRUE(Load(Generated(f.what, 16, f.day, f.month, f.year), f.lending));
    // Four lines a page forces page breaks into the golden texts: 11 records print as pages of 4,
    // 4 and 3.
    ASSERT_EQ(Run(ToFile(f.report, OrderLogSort::kScripCode, "4")).end, RunEnd::kComplete)
        << (ui_.boxes.empty() ? "" : ui_.boxes.back());
    ASSERT_EQ(ui_.boxes.size(), 2u);
    // The line feed closes the number, so an expected 11 cannot match a count such as 116.
    EXPECT_NE(ui_.boxes[0].find("No Of Records : " + std::to_string(f.records) + "\n"), std::string::npos)
        << ui_.boxes[0];
    EXPECT_EQ(ui_.boxes[1], "Message!: Printing Complete");
    // Zero means every Busy(true) was paired with a Busy(false).
    EXPECT_EQ(ui_.busy, 0);
    ExpectGolden(f.golden, output_);
  }
}

TEST_F(OrderLogReport, ColumnValuesAndTheMessageOverflow) {
  OrderLogFields stop, limited, odd, cut;
  // With a limit rate of 0 and no stop loss limit, the rate column shows "-" beside the trigger
  // 12000. The copy below adds a stop loss limit of 12100, and that is printed in the rate column
  // instead.
  stop.eventCode = 9, stop.orderType = 'P', stop.limitRate = 0, stop.triggerRate = 12000;
  limited = stop, limited.stopLossLimitRate = 12100, limited.orderNumber += 1;
  // The number is 1001 x 10^14 + 123456789012. Type 'O' prints just its last nine digits,
  // 456789012, even in the narrow layout, where the 'P' orders show all 18.
  odd.orderType = 'O', odd.orderNumber = 1001LL * 100000000000000LL + 123456789012LL;
  // The -5 matters in the second half of the test, where order numbers are reduced.
  cut.message = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", cut.orderNumber = -5;  // 30 characters
  const fs::path file = Orders({stop, limited, odd, cut});
  // Narrow (a current file): full order numbers but the odd lot's.
  ASSERT_TRUE(Load(file));
  ASSERT_EQ(Run(ToFile()).end, RunEnd::kComplete);
  EXPECT_NE(output_.find("|         -|     12000|"), std::string::npos) << output_;
  EXPECT_NE(output_.find("|     12100|     12000|"), std::string::npos);
  EXPECT_NE(output_.find("|         -|"), std::string::npos) << "no trigger";
  EXPECT_NE(output_.find("|100100000000000001P|"), std::string::npos) << output_;
  EXPECT_NE(output_.find("         456789012O|"), std::string::npos) << output_;
  EXPECT_NE(output_.find("|ABCDEFGHIJKLMNOPQRSTUVWXYZ0123               |"), std::string::npos);
  // The lending flag: the wide layout, 23 characters inline and the rest
  // under them, a reduced negative order number keeps its sign.
  ASSERT_TRUE(Load(file, true));
  // The file and its date are the same as before, so the flag alone moves the report to the wide
  // layout.
  ASSERT_EQ(Run(ToFile()).end, RunEnd::kComplete);
  // The 30 characters divide as 23 + 7, and the second line is padded to the full column so that
  // its border stays in place.
  EXPECT_NE(output_.find("|ABCDEFGHIJKLMNOPQRSTUVW|\n"), std::string::npos) << output_;
  EXPECT_NE(output_.find("|XYZ0123                |\n"), std::string::npos) << output_;
  // The reduction must not turn -5 into 999999995.
  EXPECT_NE(output_.find("|         -5L|"), std::string::npos) << output_;

  // The letter depends on the code and the report together: code 19 is blank among the orders but
  // 'A' in the client rectification report. Codes without a letter, such as 0 and 25, give a
  // space, which keeps the one-character column filled.
  for (const auto& [code, report, letter] : std::vector<std::tuple<int16_t, OrderReport, char>>{
           {1, OrderReport::kOrders, 'A'},     {10, OrderReport::kOrders, 'U'},     {16, OrderReport::kConsolidated, 'D'},
           {19, OrderReport::kOrders, ' '},    {19, OrderReport::kClientRectification, 'A'},
           {20, OrderReport::kClientRectification, 'R'}, {22, OrderReport::kInstRectification, 'R'},
           {0, OrderReport::kOrders, ' '},     {25, OrderReport::kConsolidated, ' '}})
    EXPECT_EQ(OrderActionLetter(code, report), letter) << code;
  EXPECT_EQ(RetentionText(4), "EOSTLM");
  EXPECT_EQ(RetentionText(5), "");
}

TEST_F(OrderLogReport, SortTiesAndPagingByRecords) {
  // The four differ just in scrip code, second and order number, so each expected list below can
  // be traced to those three.
  OrderLogFields a, b, c, d;
  a.scripCode = 500020, a.second = 5, a.orderNumber = 7;
  b.scripCode = 500010, b.second = 5, b.orderNumber = 3;
  c.scripCode = 500020, c.second = 4, c.orderNumber = 9;
  d.scripCode = 500020, d.second = 5, d.orderNumber = -1;
  std::vector<OrderEvent> events;
  for (const OrderLogFields& o : {a, b, c, d})
    events.push_back(DecodeOrderLogRecord(testexchange::OrderLogRecordBytes(o), kOrderLogRecordSize));
  auto order = [](const std::vector<OrderEvent>& list) {
    std::vector<int64_t> numbers;
    for (const OrderEvent& e : list) numbers.push_back(e.orderNumber);
    return numbers;
  };
  std::vector<OrderEvent> timed = events;
  // For an order log, sorting by time leaves the file's order alone: 9 stays third although its
  // second, 4, is the earliest.
  SortOrderEvents(timed, OrderLogSort::kTime, false);
  EXPECT_EQ(order(timed), (std::vector<int64_t>{7, 3, 9, -1}));
  // Scrip 500010 comes first with 3. In 500020 the second 4 puts 9 ahead, and the tie at second 5
  // is settled by the signed order number, -1 before 7.
  SortOrderEvents(timed, OrderLogSort::kScripCode, false);
  EXPECT_EQ(order(timed), (std::vector<int64_t>{3, 9, -1, 7}));
  // A consolidated file's "Time" sorts by its time text.
  std::vector<OrderEvent> consolidated = events;
  // The time texts are set by hand because these events were decoded from order log records. They
  // contradict the seconds on purpose: 3 and 9 share 09:00:00, and 3 still comes first although 9
  // has the earlier second.
  consolidated[0].timeText = "10:00:00", consolidated[1].timeText = "09:00:00";
  consolidated[2].timeText = "09:00:00", consolidated[3].timeText = "11:00:00";
  SortOrderEvents(consolidated, OrderLogSort::kTime, true);
  EXPECT_EQ(order(consolidated), (std::vector<int64_t>{3, 9, 7, -1}));

  // 50 records fill one page, no form feed; 51 take a second page of one.
  for (int n : {50, 51}) {
    ASSERT_TRUE(Load(Orders(std::vector<OrderLogFields>(size_t(n)))));
    ASSERT_EQ(Run(ToFile()).end, RunEnd::kComplete);
    // A form feed stands between pages and not after the last one, so the count is one less than
    // the number of pages.
    EXPECT_EQ(OrderTextCount(output_, "\f"), n == 50 ? 0u : 1u) << n;
    EXPECT_EQ(OrderTextCount(output_, "Page:"), n == 50 ? 1u : 2u) << n;
    std::string rule = "|";
    // These are the narrow layout's column widths. The 19 holds an 18-digit order number and its
    // type letter, so a changed column has to be changed here as well.
    for (int width : {2, 11, 9, 9, 10, 10, 8, 19, 11, 7, 7, 1}) rule += std::string(size_t(width), '_') + "|";
    rule += "\n";
    // A page that is followed by another ends with the rule, two blank lines and the form feed.
    EXPECT_EQ(OrderTextCount(output_, rule + "\n\n\f"), n == 50 ? 0u : 1u) << n;
    // Without this check a shorter output would make the subtraction below wrap around, and substr
    // would throw instead of the test failing plainly.
    ASSERT_GT(output_.size(), rule.size());
    EXPECT_EQ(output_.substr(output_.size() - rule.size()), rule) << "the last line is the column rule";
  }
}

TEST_F(OrderLogReport, Refusals) {
  // Load File: neither 'N' 'O' nor kind 'L', shorter than a header, missing.
  const fs::path trades = folder_ / "OrTrades";
  // A complete header with no records, so it is turned down for its letters and not for its
  // length.
  ASSERT_TRUE(testexchange::WriteReportFile(trades, testexchange::ReportFileBytes(testexchange::GoldenHeader('V', 'O'), {})));
  const fs::path shortFile = folder_ / "OrShort";
  // The letters are right here and the three bytes are too few, which isolates the length check.
  ASSERT_TRUE(testexchange::WriteReportFile(shortFile, {'N', 'O', 1}));
  EXPECT_FALSE(Load(trades));
  EXPECT_FALSE(Load(shortFile));
  EXPECT_FALSE(Load(folder_ / "OrMissing"));
  // ui_ was not reset between the three loads, so the boxes also prove their order and that each
  // load shows exactly one.
  EXPECT_EQ(ui_.boxes, (std::vector<std::string>{"Order Log/Client Rectification: Invalid File! \nPlease Load Proper File",
                                                 "Order Log/Client Rectification: Invalid File! \nPlease Load Proper File",
                                                 "ERROR!: File cannot be opened!"}));
  EXPECT_EQ(ui_.replies.back(), kOrderInvalidFileFormat);

  // Print: each refusal resets and opens nothing.
  const struct {
    const char* what;
    int day, month, year;
    int records;
    OrderReport report;
    bool lending;
    const char* box;
  } refusals[] = {
      {"order-log", 21, 11, 2003, 8, OrderReport::kClientRectification, false,
       "ERROR: Client Rectification Log is New Feature (Missing in Older files),\n Please load New Order Log file. "},
      {"order-log", 21, 11, 2003, 8, OrderReport::kInstRectification, false,
       "ERROR: Inst Rectification Log is New Feature (Missing in Older files),\n Please load New Order Log file. "},
      {"order-log", 25, 5, 2007, 8, OrderReport::kInstRectification, false,
       "ERROR: Inst Rectification Log is New Feature (Missing in Older files),\n Please load New Order Log file. "},
      {"order-log", 15, 12, 2026, 4, OrderReport::kClientRectification, false,
       "Order Log/Client Rectification: Zero Records present in the File !!"},
      {"order-log", 15, 12, 2026, 0, OrderReport::kOrders, false,
       "Order Log/Client Rectification: Zero Records present in the File !!"},
      {"consolidated-orders", 15, 12, 2026, 0, OrderReport::kOrders, false,
       "Order Log/Client Rectification: Zero Records present in the File !!"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.box);
    ui_ = {};
    // Loading succeeds even for a file with a header and no records. The lack of records is
    // reported when printing starts.
    ASSERT_TRUE(Load(Generated(r.what, r.records, r.day, r.month, r.year), r.lending));
    EXPECT_EQ(Run(ToFile(r.report)).end, RunEnd::kReset);
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(ui_.boxes.back(), r.box);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(ui_.busy, 0);
  }
  // An old-layout file with the lending flag reads 136-byte records and
  // prints the client rectification report.
  ui_ = {};
  ASSERT_TRUE(Load(Generated("order-log", 8, 21, 11, 2003), true));
  // This is what lets the report below run: the same date without the flag is the first refusal in
  // the table above.
  EXPECT_FALSE(loaded_.oldLayout);
  EXPECT_EQ(Run(ToFile(OrderReport::kClientRectification)).end, RunEnd::kComplete);

  ui_ = {};
  // Both the file and the sink callback are null, so the missing file has to be noticed before
  // either is used.
  EXPECT_EQ(RunOrderLogReport(nullptr, ToFile(), nullptr, ui_).end, RunEnd::kReset);
  EXPECT_EQ(ui_.boxes, (std::vector<std::string>{"ORDERLOG PRINTING: The input file is required for processing."}));
  ASSERT_TRUE(Load(Generated("order-log", 8, 15, 12, 2026)));
  for (const char* lines : {"51", "0"}) {
    ui_ = {};
    EXPECT_EQ(Run(ToFile(OrderReport::kOrders, OrderLogSort::kTime, lines)).linesPerPage, 50);
    // The first box, because the correction is announced before the file information, and the run
    // then goes on with 50.
    EXPECT_EQ(ui_.boxes.front(), "Printing OrderLog: Lines per page cannot be '>50' or '<1'\nWill be taken as 50");
  }
}

}  // namespace
}  // namespace dorvik

// The trades report through its one run: a scripted ui, memory output, files
// written from the layouts' tables.
#include <gtest/gtest.h>

#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dorvik/reports/trades_report.h"
#include "dorvik/reports/trades_texts.h"
#include "dorvik/framework/report_rules.h"
#include "dorvik/tests/report_test_support.h"
#include "dorvik/tests/trade_file_fixture.h"
#include "platform/window/message_box.h"
#include "testing/generators/report_files.h"

namespace dorvik {
namespace {

namespace fs = std::filesystem;
using namespace dorvik::testing;

// Run empties the output and the open count but leaves the ui alone. A test with several runs
// therefore sees the boxes of all of them unless it clears them, and it sets the answers for each
// run itself.
class TradesReport : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dorvik_trades_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the bytes under the given name and runs the report on them with output to memory. The
  // name matters beyond the path, since it is shown in the information box and compared with the
  // output name.
  RunResult Run(const std::string& bytes, TradesOptions options, bool lending = false, const char* name = "Tr161226.B01") {
    const fs::path input = folder_ / name;
    WriteFile(input, bytes);
    options.outputFolder = folder_;
    // Fills in a name when a file is chosen and none is given, so an empty output name cannot be
    // tested through this helper; the failure test calls the report directly for that.
    if (options.outName.empty() && options.toFile) options.outName = "out.txt";
    TradesInput in{input, name, lending};
    output_.clear();
    opened_ = 0;
    // Counts the opens and keeps the last name asked for. Tests use the count to show that a
    // refused input opens nothing, and the name to see how the report passes it on.
    SinkOpener open = [this](const std::string& outName) -> std::unique_ptr<ReportSink> {
      ++opened_;
      openedName_ = outName;
      return std::make_unique<MemorySink>(output_);
    };
    return RunTradesReport(in, options, open, ui_);
  }

  // Two RELIANCE trades on opposite sides leave something to net, and INFY is only sold. The first
  // two order ids put the member number in front of fourteen digits, 432100000000001001 for the
  // first, which needs 64 bits; the third is just 77.
  std::vector<V> Day() {
    return {
        {500112, "RELIANCE", 9001, 245050, 100, "09:15:07", "C100", 'B', 'L', 4321LL * 100000000000000LL + 1001},
        {500112, "RELIANCE", 9002, 246000, 40, "09:20:00", "C200", 'S', 'L', 4321LL * 100000000000000LL + 1002},
        {500325, "INFY", 9003, 150000, 10, "09:16:00", "C100", 'S', 'H', 77},
    };
  }

  fs::path folder_;
  std::string output_;
  std::string openedName_;
  int opened_ = 0;
  ScriptedUi ui_;
};

std::vector<protocol::TradeFile> Records(const std::vector<V>& vs) {
  std::vector<protocol::TradeFile> out;
  for (const V& v : vs) out.push_back(Record(v));
  return out;
}

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// No answers are scripted, and the run still prints with group and settlement and goes on past the
// file check, so the scripted ui's default serves as a yes to both questions.
TEST_F(TradesReport, VFileWithGroupAndSettlementPrintsEveryTradeOnItsSide) {
  TradesOptions o;
  o.toFile = true;
  o.netPosition = true;
  const RunResult r = Run(FileBytes(Header('V', 'T', 16, 12, 26), Records(Day())), o);
  ASSERT_EQ(r.end, RunEnd::kComplete) << (ui_.boxes.empty() ? "" : ui_.boxes.back());
  // The three boxes are the group question, the file check and the completion text, in that order.
  // Later expectations index into them, so the count is asserted first.
  ASSERT_EQ(ui_.boxes.size(), 3u);
  EXPECT_EQ(ui_.boxes[0], "Trades Printing: Do you want to print with Scrip Group & Settlement number?");
  EXPECT_EQ(ui_.boxes[1],
            "Tr161226.B01 Information: File Type: Normal\n\nMemberId=4321\n\nTraderId=7\n\nTime 15 : 31 : 02\n\n"
            "Date 2026/12/16\n\nRecords in the File=3\n\n\nIs it Correct?\n");
  EXPECT_EQ(ui_.boxes[2], "TRADES PRINTING: PRINTING COMPLETE");
  // The name was given as "out.txt" and reaches the opener in capitals.
  EXPECT_EQ(openedName_, "OUT.TXT");
  // Page header.
  EXPECT_EQ(output_.substr(0, output_.find('\n') + 1),
            std::string(72 - 26, ' ') + "KUDRIN STOCK EXCHANGE LTD." + std::string(40, ' ') + "Page: 1\n");
  EXPECT_NE(output_.find("Broker Id. :   4321\n"), std::string::npos);
  // A bought L-group trade of a new-dated file prints its full order number.
  EXPECT_NE(output_.find("|      |      100|   2450.50|   RELIANCE|500112|      |         |          |       C100|"
                         "432100000000001001L|  9001|09:15:07|\n"),
            std::string::npos)
      << output_;
  // A sold trade of the other group keeps the reduced form with its client type.
  EXPECT_NE(output_.find("|      |         |          |       INFY|500325|      |       10|   1500.00|       C100|"
                         "      77007H|  9003|09:16:00|CLIENT|\n"),
            std::string::npos);
  // Group, settlement and order time stand on the trade's second line. 245/2026 is the settlement
  // number and financial year that the fixture writes into every record.
  EXPECT_NE(output_.find("|     A|            245/2026|          09:15:07|          CLIENT|"), std::string::npos);
  // Net position: RELIANCE 100 bought at 2450.50, 40 sold at 2460.00.
  EXPECT_NE(output_.find("|       RELIANCE|            100|        2450.50|             40|        2460.00|"
                         "             60|      146650.00|        2444.17|\n"),
            std::string::npos);
  // Bought value less sold value over all scrips: 245050.00 - 98400.00 - 15000.00 = 131650.00.
  // RELIANCE alone gives 146650.00, which over its net 60 makes the 2444.17 checked above.
  const double total = 2450.50 * 100 - 2460.00 * 40 - 1500.00 * 10;
  EXPECT_NE(output_.find(FormatRow("%69s%15.2lf\n", {std::string("Total Net Value ="), total})), std::string::npos);
  // The last reply is empty because the status line is cleared at the end, so the text about what
  // was printed is searched for among all the replies.
  EXPECT_EQ(ui_.replies.back(), "");
  EXPECT_NE(std::find(ui_.replies.begin(), ui_.replies.end(), "Normal Trades and NetPosition printed"),
            ui_.replies.end());
}

TEST_F(TradesReport, OldDatedFilePrintsReducedNumbersAndWithoutGroupItsDetailLine) {
  ui_.answers = {platform::IDNO, platform::IDYES};  // no scrip group, correct
  TradesOptions o;
  o.toFile = true;
  // The same trades under a header of 21 May 2009. The long order number 432100000000001001 now
  // prints as 1001007L: its last digits, the trader as three digits, and the kind letter. In a
  // file of today that form is left to trades such as INFY's, printed as 77007H.
  ASSERT_EQ(Run(FileBytes(Header('V', 'T', 21, 5, 9), Records(Day())), o).end, RunEnd::kComplete);
  EXPECT_NE(output_.find("|       |      100|   2450.50|   RELIANCE|500112|       |         |          |       C100|"
                         "    1001007L|  9001| 09:15:07|CLIENT|\n"),
            std::string::npos)
      << output_;
  // Without group and settlement the trade's second line carries only the order time, and the rest
  // of it is blank up to the closing bar.
  EXPECT_NE(output_.find("|         09:15:07|" + std::string(106, ' ') + " |\n"), std::string::npos);
}

// 51 trades at one a page make 51 pages, and at 50 a page they make two. 51 lines is refused and
// taken as 50, which gives two pages again and not one. Form feeds come only between pages, so
// there is one fewer than pages.
TEST_F(TradesReport, LinesPerPageBreakPagesWithAFormFeed) {
  std::vector<V> many;
  for (int i = 0; i < 51; ++i) many.push_back(Day()[i % 3]);
  const std::string bytes = FileBytes(Header('V', 'T', 16, 12, 26), Records(many));
  for (const auto& [lines, pages] : std::vector<std::pair<const char*, size_t>>{{"1", 51}, {"50", 2}, {"51", 2}}) {
    // Each run asks both questions again, so both answers are set again, in the order they are
    // asked.
    ui_.answers = {platform::IDNO, platform::IDYES};
    TradesOptions o;
    o.toFile = true;
    o.linesPerPage = lines;
    ASSERT_EQ(Run(bytes, o).end, RunEnd::kComplete);
    EXPECT_EQ(Count(output_, "\f"), pages - 1) << lines;
    EXPECT_EQ(Count(output_, "Page:"), pages) << lines;
  }
  // The boxes were not cleared between the three runs, so a count of one shows that only "51" was
  // objected to and that 1 and 50 are both inside the limits.
  EXPECT_EQ(std::count(ui_.boxes.begin(), ui_.boxes.end(),
                       std::string("PRINTING TRADES: Lines per page cannot be '>50' or '<1'\nWill be taken as 50")),
            1);
}

TEST_F(TradesReport, OldNFileOf132BytesPrintsItsList) {
  TradeFileRecordN n{};
  n.scripCode = 500112;
  Put(n.scripId, "RELIANCE");
  n.tradeId = 11;
  n.rate = 10050;
  n.quantity = 5;
  n.counterBrokerId = 612;
  n.counterTraderId = 3;
  Put(n.tradeTime, "10:01:02");
  Put(n.clientId, "C1");
  n.side = 'B';
  n.orderType = 'O';
  n.orderNumber = 123;
  Put(n.instId, "OWN");
  TradesOptions o;
  o.toFile = true;
  // The option has to agree with the kind of trades in the file; a file of ordinary trades under
  // it is refused, as the failure table shows.
  o.oddLot = true;
  // The 50 bytes after the one record are too few for another of 132, and the run completes all
  // the same. The reduced order number again has the header's trader in it: 123 becomes 123007O.
  ASSERT_EQ(Run(FileBytes(Header('N', 'T', 1, 1, 9), std::vector<TradeFileRecordN>{n}, 50), o, false, "To010109.B01").end,
            RunEnd::kComplete);
  EXPECT_NE(output_.find("| 612/ 3|        5|  100.50|   RELIANCE|500112|       |         |          |         C1|"
                         "     123007O|    11| 10:01:02|OWN   |\n"),
            std::string::npos)
      << output_;
  EXPECT_NE(output_.find("LIST OF ODD LOT TRADES EXECUTED ON:"), std::string::npos);
}

// Side 'S' prints in the left half as lent and 'M' in the right half as borrowed. A lending order
// number is cut to its last four digits: 4321 * 100000 + 12345 is 432112345 and prints as 2345L,
// while 55 stays 55H.
TEST_F(TradesReport, LendingFilePrintsBothHalvesAndItsNetPosition) {
  const std::vector<TradeFileRecordB> records = {
      LendingRecord(500112, "RELIANCE", 150000, 100, 'S', 'L', 4321 * 100000 + 12345, "L1"),
      LendingRecord(500112, "RELIANCE", 160000, 40, 'M', 'H', 55, "B1"),
      LendingRecord(500112, "RELIANCE", 160000, 40, 'Q', 'H', 56, "X1"),  // neither side: counted as borrow
  };
  TradesOptions o;
  o.toFile = true;
  o.netPosition = true;
  ASSERT_EQ(Run(FileBytes(Header('B', 'T', 16, 12, 26), records), o, true, "STR161226.B01").end, RunEnd::kComplete);
  // Only the completion box appears: a lending file is printed without the group question and
  // without asking whether its header is correct.
  ASSERT_EQ(ui_.boxes.size(), 1u);  // no question, no header check
  EXPECT_NE(output_.find("ZAG SHARE HOLDING LTD."), std::string::npos);
  EXPECT_NE(output_.find("|  12/ 3|      100|   15.00|         L1| 2345L|   RELIANCE|500112|"), std::string::npos) << output_;
  EXPECT_NE(output_.find("|       |         |        |           |     |   RELIANCE|500112|  12/ 3|       40|     16.00|"
                         "         B1|   55H|  501| 10:00:00|\n"),
            std::string::npos);
  // The 'Q' trade is listed in neither half, yet its 40 is part of the 80 borrowed in the net
  // position below. The list and the totals therefore do not have to agree.
  EXPECT_EQ(Count(output_, "X1"), 0u);
  // Lend 100 at 15.00, borrow 80 at 16.00: net 20, value 220.00, break-even 11.00.
  EXPECT_NE(output_.find("|       RELIANCE|            100|          15.00|             80|          16.00|"
                         "             20|         220.00|          11.00|\n"),
            std::string::npos);
}

// Checks the last box and the end value of each refusal. Bad input and bad output names end as
// kKept; a mismatch between the lot option and the file, or a No at the file check, ends as
// kReset.
TEST_F(TradesReport, FailureTable) {
  const std::string good = FileBytes(Header('V', 'T', 16, 12, 26), Records(Day()));
  struct Case {
    std::string bytes;
    TradesOptions options;
    std::vector<int> answers;
    std::string lastBox;
    RunEnd end;
  };
  TradesOptions file;
  file.toFile = true;
  TradesOptions noName = file;
  noName.outName = "";
  noName.toFile = true;
  TradesOptions badName = file;
  badName.outName = "a b";
  TradesOptions sameName = file;
  // Differs from the input's name only in capitals, so the comparison has to ignore case for this
  // to be refused.
  sameName.outName = "tr161226.b01";
  TradesOptions odd = file;
  odd.oddLot = true;
  // One trade of kind 'D', which makes the file an odd lot one. Printed without the odd lot option
  // it must be turned away, the mirror of the ordinary file printed with it.
  std::string oddFile = FileBytes(Header('V', 'T', 16, 12, 26), Records({{1, "X", 1, 100, 1, "09:00:00", "C", 'B', 'D', 1}}));
  // The two "Error in input file" cases are an empty file and one of ten bytes, too short to hold
  // the header. The case with 143 trailing bytes has a whole header and one byte less than a
  // 144-byte record, so it counts as a file with no records. In the last case the second No
  // answers "Is it Correct?".
  const std::vector<Case> cases = {
      {FileBytes(Header('Q', 'T', 16, 12, 26), Records(Day())), file, {}, "TRADES PRINTING: The Input file is not a valid trade file", RunEnd::kKept},
      {FileBytes(Header('V', 'B', 16, 12, 26), Records(Day())), file, {platform::IDNO}, "TRADES PRINTING: The Input file is not a valid trade file", RunEnd::kKept},
      {std::string(), file, {}, "TRADES PRINTING: Error in input file", RunEnd::kKept},
      {std::string(10, 'V'), file, {}, "TRADES PRINTING: Error in input file", RunEnd::kKept},
      {FileBytes(Header('V', 'T', 16, 12, 26), std::vector<protocol::TradeFile>{}, 143), file, {platform::IDNO}, "TRADES PRINTING: No Records Present", RunEnd::kKept},
      {good, badName, {}, "PRINTING TRADES: Invalid Characters in OutFile Name", RunEnd::kKept},
      {good, sameName, {}, "PRINTING TRADES: Input and Output Filenames cannot be the same", RunEnd::kKept},
      {good, odd, {platform::IDNO}, "ERROR: You had selected Oddlot option,\n Please load OddLot Trades file. ", RunEnd::kReset},
      {oddFile, file, {platform::IDNO}, "ERROR: You had selected Marketlot option,\n Please load Normal Trades file. ", RunEnd::kReset},
      {good, file, {platform::IDNO, platform::IDNO}, "TRADES PRINTING: QUITTING TRADES PRINTING", RunEnd::kReset},
  };
  for (const Case& c : cases) {
    ui_.boxes.clear();
    // Assigning replaces whatever answers the previous case left over, so none of them can slip
    // into this case's questions.
    ui_.answers.assign(c.answers.begin(), c.answers.end());
    TradesOptions o = c.options;
    const RunEnd end = Run(c.bytes, o).end;
    ASSERT_FALSE(ui_.boxes.empty()) << c.lastBox;
    EXPECT_EQ(ui_.boxes.back(), c.lastBox);
    EXPECT_EQ(end, c.end) << c.lastBox;
    EXPECT_EQ(opened_, 0) << "a refused input never opens the output: " << c.lastBox;
  }
  // An empty output name (File chosen, nothing typed) and no file at all.
  ui_.boxes.clear();
  // Goes to the report directly, because the Run helper would put "out.txt" in place of the empty
  // name.
  TradesOptions empty;
  empty.toFile = true;
  const fs::path input = folder_ / "Tr161226.B01";
  WriteFile(input, good);
  empty.outputFolder = folder_;
  // Returns no sink at all. The two refusals that follow come before any opening, so it makes a
  // difference only in the printer run at the end, where the missing sink becomes "Check Your
  // Printer".
  SinkOpener never = [](const std::string&) { return std::unique_ptr<ReportSink>(); };
  EXPECT_EQ(RunTradesReport({input, "Tr161226.B01", false}, empty, never, ui_).end, RunEnd::kKept);
  EXPECT_EQ(ui_.boxes.back(), "PRINTING TRADES: Please give OutFile Name.");
  EXPECT_EQ(RunTradesReport({{}, "", false}, empty, never, ui_).end, RunEnd::kKept);
  EXPECT_EQ(ui_.boxes.back(), "PRINTING TRADES: The input file is required for processing.");
  // An output that cannot be opened: the printer, a file.
  ui_.answers = {platform::IDNO, platform::IDYES};
  // Default options do not choose a file, so the output goes to the printer. Both questions are
  // answered and passed before the opening is tried.
  EXPECT_EQ(RunTradesReport({input, "Tr161226.B01", false}, TradesOptions{}, never, ui_).end, RunEnd::kKept);
  EXPECT_EQ(ui_.boxes.back(), "TRADES PRINTING: Check Your Printer");
}

// Opens and closes without complaint and fails only on writing, so the report can learn of the
// failure from Write's result alone.
struct FailingSink : ReportSink {
  bool Write(std::string_view) override { return false; }
  bool Close() override { return true; }
};

TEST_F(TradesReport, AFailedWriteIsNeverPrintingComplete) {
  const fs::path input = folder_ / "Tr161226.B01";
  WriteFile(input, FileBytes(Header('V', 'T', 16, 12, 26), Records(Day())));
  TradesOptions o;
  o.toFile = true;
  o.outName = "x.txt";
  o.outputFolder = folder_;
  SinkOpener failing = [](const std::string&) { return std::unique_ptr<ReportSink>(new FailingSink); };
  // The run must end as kReset with the write error as its last box. A report that ignored the
  // result of Write would show "PRINTING COMPLETE" over an output that holds nothing.
  EXPECT_EQ(RunTradesReport({input, "Tr161226.B01", false}, o, failing, ui_).end, RunEnd::kReset);
  EXPECT_EQ(ui_.boxes.back(), "TRADES PRINTING: Error In Writing Output File");
}

// Sorting by client uses the scrip id as the next key: A with W comes first, then the two trades
// of A with X, then B, which gives trade ids 4, 2, 3, 1. Trades 2 and 3 have equal keys and must
// keep the order they had in the file.
TEST_F(TradesReport, SortsKeepFileOrderForEqualKeys) {
  std::vector<Trade> t(4);
  t[0].clientId = "B"; t[0].scripId = "X"; t[0].tradeId = 1;
  t[1].clientId = "A"; t[1].scripId = "X"; t[1].tradeId = 2;
  t[2].clientId = "A"; t[2].scripId = "X"; t[2].tradeId = 3;
  t[3].clientId = "A"; t[3].scripId = "W"; t[3].tradeId = 4;
  SortTrades(t, TradeSort::kClientId);
  EXPECT_EQ(t[0].tradeId, 4);
  EXPECT_EQ(t[1].tradeId, 2);
  EXPECT_EQ(t[2].tradeId, 3);
  EXPECT_EQ(t[3].tradeId, 1);
}

// The four forms of the 144-byte list, whole: with and without scrip group
// and settlement, each with the full headings (a file of today) and the
// reduced ones (a file dated before the cut-over). DORVIK_GOLDEN_OUT=<folder>
// writes the texts there instead of comparing.
TEST_F(TradesReport, The144ByteListsFourFormsWhole) {
  const struct {
    const char* golden;
    int day, month, year2;
    bool group;
  } forms[] = {
      {"trades_144_group.txt", 16, 12, 26, true},
      {"trades_144.txt", 16, 12, 26, false},
      {"trades_144_group_reduced.txt", 21, 5, 9, true},
      {"trades_144_reduced.txt", 21, 5, 9, false},
  };
  for (const auto& f : forms) {
    ui_.boxes.clear();
    // The first answer decides on group and settlement and is what separates the forms; the second
    // confirms the file check, without which nothing would be printed.
    ui_.answers = {f.group ? platform::IDYES : platform::IDNO, platform::IDYES};
    TradesOptions o;
    o.toFile = true;
    o.netPosition = true;
    ASSERT_EQ(Run(FileBytes(Header('V', 'T', f.day, f.month, f.year2), Records(Day())), o).end, RunEnd::kComplete)
        << f.golden;
    ExpectGolden(f.golden, output_);
  }
}

// Files no program of the suite writes, from the generator: each prints
// through the layout its header and name pick; a cut last record is left out.
TEST_F(TradesReport, GeneratedFilesPrintThroughTheirLayouts) {
  // The year is written in full here, unlike the two digits the Header helper takes. `partial` is
  // the size of a cut record at the end: 141 and 131 are each one byte short of a record of 142
  // and 132.
  struct Case {
    std::string what;
    int day, month, year;
    size_t partial;
    std::vector<std::string> lines;  // each must be in the output
  };
  const std::vector<Case> cases = {
      {"lending", 16, 12, 2026, 0,
       {"ZAG SHARE HOLDING LTD.", "|   0/ 0|       10|   15.00|    LENDER1|", "|   0/ 0|       20|     15.00|  BORROWER2|"}},
      {"lending", 16, 12, 2026, 141, {"|    LENDER1|", "|  BORROWER2|"}},
      {"lending-144", 16, 12, 2026, 0, {"ZAG SHARE HOLDING LTD.", "LENDER1", "BORROWER2"}},
      {"old-trades", 21, 5, 2009, 0, {"KUDRIN STOCK EXCHANGE LTD.", "|       10|  100.00|", "|       20|    100.00|",
        "|       1101L|"}},
      {"old-trades", 21, 5, 2009, 131, {"|       10|  100.00|", "|       20|    100.00|"}},
  };
  for (const Case& c : cases) {
    testexchange::ReportFilePlan plan;
    plan.what = c.what;
    plan.header.day = c.day, plan.header.month = c.month, plan.header.year = c.year;
    plan.partialBytes = c.partial;
    const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
    ASSERT_FALSE(file.bytes.empty()) << c.what;
    // The scheme is read from the generated file's name, as the report's caller has to do it, and
    // then checked against the plan: rfind at position 0 tests whether the plan's name starts with
    // "lending".
    const bool lending = LendingSchemeFlags(file.name).lendingFile;
    EXPECT_EQ(lending, c.what.rfind("lending", 0) == 0) << file.name;
    ui_.boxes.clear();
    TradesOptions o;
    o.toFile = true;
    o.netPosition = lending;
    ASSERT_EQ(Run(std::string(file.bytes.begin(), file.bytes.end()), o, lending, file.name.c_str()).end,
              RunEnd::kComplete)
        << c.what << ": " << (ui_.boxes.empty() ? "" : ui_.boxes.back());
    for (const std::string& line : c.lines) EXPECT_NE(output_.find(line), std::string::npos) << c.what << ": " << line << "\n" << output_;
    // These are the names a third record would bring in. Adding the two counts lets one check
    // serve both schemes, whichever of them the file belongs to.
    EXPECT_EQ(Count(output_, "LENDER3") + Count(output_, "C10013"), 0u) << "a cut record printed";
  }
}

// The broker query layouts, built from their tables, read back by dorvik's
// reader: the trader's id in the second word, every field at its place.
TEST(GeneratedBrokerQuery, EveryLayoutReadsBack) {
  // The number in each plan name is its record size. The loop runs one set of checks over all
  // three layouts, and the size found further down decides which of the last fields are compared.
  for (const char* what : {"broker-query-132", "broker-query-142", "broker-query-160"}) {
    testexchange::ReportFilePlan plan;
    plan.what = what;
    plan.header.traderId = 207;
    const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
    const auto& b = file.bytes;
    const auto* header = reinterpret_cast<const protocol::ExportFileHeader*>(b.data());
    // The size is worked out from the file itself, by the type in its header and the scheme in its
    // name, and not taken from the plan. This also tests that the generator and the reader agree
    // on how a layout is recognised.
    const int size = BrokerQueryRecordSize(char(header->fileType), LendingSchemeFlags(file.name).lendingFile);
    // The file must be exactly a header and two records. This is asserted, not just expected,
    // because the next step reads the second record by its offset and would run past the end of a
    // shorter file.
    ASSERT_EQ(b.size(), kExportHeaderSize + 2 * size_t(size)) << what;
    // Decodes the second record and not the first: its start depends on the record size, so a
    // wrong size would shift every field and show up in the checks below.
    const BrokerQueryEntry e = DecodeBrokerQuery({b.data() + kExportHeaderSize + size_t(size), size_t(size)}, size);
    EXPECT_EQ(e.traderId, 207) << what;
    EXPECT_EQ(e.scripCode, 500010) << what;
    EXPECT_EQ(e.scripId, "SCRIP") << what;
    EXPECT_EQ(e.rate, 20000) << what;
    EXPECT_EQ(e.quantity, 5) << what;
    EXPECT_EQ(e.tradeTime, "11:00:00") << what;
    EXPECT_EQ(e.clientId, "C1001") << what;
    EXPECT_EQ(e.side, 'S') << what;
    EXPECT_EQ(e.tradeId, 8002) << what;
    // The 142-byte layout is compared on its lending days and settlement text, the other two on
    // order number and kind. The order number 2000000002 is just within a signed 32-bit field,
    // whose limit is 2147483647.
    if (size == 142) {
      EXPECT_EQ(e.lendingDays, 7);
      EXPECT_EQ(e.settlementFyear, "245/2026");
    } else {
      EXPECT_EQ(e.orderNumber, 2000000002) << what;
      EXPECT_EQ(e.orderType, 'L') << what;
    }
  }
}

// The golden records kdp's writers are held to, read back field by field.
TEST(GoldenRecords, KdpsWrittenRecordsReadAsWritten) {
  const testexchange::TradeFields t = testexchange::GoldenDayTrade();
  const std::vector<uint8_t> trade = testexchange::TradeRecordBytes(testexchange::TradeLayout::k144, t);
  // The size passed in selects the layout to decode, so it has to match the one the bytes were
  // built with, k144 here and k160 for the broker query further down.
  const Trade read = DecodeTrade(trade, 144, false);
  EXPECT_EQ(read.scripCode, t.scripCode);
  EXPECT_EQ(read.scripId, t.scripId);
  // The braces widen the number to the reader's 64-bit type, so both sides compare as the same
  // type, and they would not compile if the conversion could lose digits.
  EXPECT_EQ(read.tradeId, int64_t{t.tradeNumber});
  EXPECT_EQ(read.rate, t.rate);
  EXPECT_EQ(read.quantity, t.quantity);
  EXPECT_EQ(read.tradeTime, t.time);
  EXPECT_EQ(read.tradeDate, t.date);
  EXPECT_EQ(read.orderTimeStamp, t.orderTime);
  // The stamp holds a date in front of the time, and only the time part is what the list prints.
  EXPECT_EQ(OrderTimeText(read.orderTimeStamp), "09:30:05");
  EXPECT_EQ(read.clientId, t.clientId);
  EXPECT_EQ(read.side, t.side);
  EXPECT_EQ(read.orderType, t.kind);
  EXPECT_EQ(read.orderNumber, t.orderNumber);
  // Only the first character of the group is compared; what the field holds after it is left open.
  EXPECT_EQ(read.scripGroup.substr(0, 1), "A");
  // The reader's names for +136 and +140, which hold kdp's settlement
  // number and financial year, printed "%d/%ld" in that order.
  EXPECT_EQ(read.settlementType, t.settlementNumber);
  EXPECT_EQ(read.settlementNumber, t.financialYear);

  const testexchange::BrokerQueryFields q = testexchange::GoldenBrokerQuery();
  const std::vector<uint8_t> query = testexchange::BrokerQueryRecordBytes(testexchange::BrokerQueryLayout::k160, q);
  const BrokerQueryEntry e = DecodeBrokerQuery(query, 160);
  EXPECT_EQ(e.traderId, q.traderId);
  EXPECT_EQ(e.scripCode, q.scripCode);
  EXPECT_EQ(e.scripId, q.scripId);
  EXPECT_EQ(e.rate, q.rate);
  EXPECT_EQ(e.quantity, q.quantity);
  EXPECT_EQ(e.tradeTime, q.time);
  EXPECT_EQ(e.tradeDate, q.date);
  EXPECT_EQ(e.orderTimeStamp, q.orderTime);
  EXPECT_EQ(e.clientId, q.clientId);
  EXPECT_EQ(e.orderNumber, q.orderNumber);
  EXPECT_EQ(e.orderType, q.kind);
  EXPECT_EQ(e.side, q.side);
  EXPECT_EQ(e.tradeId, int64_t{q.tradeNumber});
  // The names cross over here just as in the trade record: the reader's settlementType holds the
  // settlement number and its settlementNumber the financial year. Pairing them by name would
  // compare the wrong fields.
  EXPECT_EQ(e.settlementType, q.settlementNumber);
  EXPECT_EQ(e.settlementNumber, q.financialYear);
}

}  // namespace
}  // namespace dorvik

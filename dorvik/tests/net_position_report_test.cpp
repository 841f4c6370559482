// The net position report: loading with its lists, each view's rows and
// pages for 'V' and 'B' files, and its refusals, through a scripted ui and
// memory output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "dorvik/reports/net_position_report.h"
#include "dorvik/reports/net_position_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "dorvik/tests/report_test_support.h"
#include "dorvik/tests/trade_file_fixture.h"

namespace dorvik {
namespace {

namespace fs = std::filesystem;
using namespace dorvik::testing;

// Matches are found by stepping one character past each hit, so overlapping occurrences count
// separately. The page tests use this to count page headings and form feeds.
size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A day of three clients (two differing only in case) over two scrips, with
// odd lots inside and at the end of a client's run.
std::vector<protocol::TradeFile> Day() {
  // Prices are in hundredths, so 245050 is 2450.50. The sixth row from the right end of each entry
  // aside, what matters is the letter after the side: 'L' rows are summed, while the 'O' and 'X'
  // rows are not. Those two carry the price 999999, so one wrongly counted would change a total by
  // a large, obvious amount.
  const std::vector<V> vs = {
      {500112, "RELIANCE", 1, 245050, 100, "09:15:07", "C100", 'B', 'L', 1},
      {500112, "RELIANCE", 2, 246000, 40, "09:20:00", "C200", 'S', 'L', 2},
      {500325, "INFY", 3, 150000, 10, "09:16:00", "C100", 'S', 'L', 3},
      {500325, "INFY", 4, 999999, 7, "09:17:00", "C100", 'B', 'O', 4},
      {500325, "INFY", 5, 151000, 30, "09:18:00", "c100", 'B', 'L', 5},
      {500112, "RELIANCE", 6, 245500, 60, "09:19:00", "C100", 'S', 'L', 6},
      {500112, "RELIANCE", 7, 999999, 9, "09:21:00", "C200", 'B', 'X', 7},
  };
  std::vector<protocol::TradeFile> out;
  for (const V& v : vs) out.push_back(Record(v));
  return out;
}

// Load writes a trade file into a folder of the test's own and reads it into file_; Print then
// runs the report on file_ and leaves its text in output_. Print uses the kind given to the latest
// Load, so a test must load before it prints. Boxes pile up in ui_ across calls until a test
// assigns ui_ = {}.
class NetPositionReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running at the same time in different processes
    // out of each other's folder, which TearDown deletes whole.
    folder_ = fs::temp_directory_path() / ("dorvik_netpos_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Returns the loader's own answer, so a refused file gives false and its message is in
  // ui_.boxes. The defaults suit an ordinary 'V' file; lending cases pass another name, kind or
  // flag.
  bool Load(const std::string& bytes, const char* name = "Tr161226.B07",
            const PositionReportKind& kind = NetPositionKind(), bool lending = false) {
    const fs::path input = folder_ / name;
    WriteFile(input, bytes);
    // Only the address is kept, so the kind passed in must outlive every later Print.
    kind_ = &kind;
    return LoadNetPositionFile(input, lending, kind, ui_, &file_);
  }

  // The output folder is always replaced by the folder Load writes to, which is what lets an
  // output name clash with the input's. Clearing output_ first means each run is compared alone,
  // even when one test prints several times.
  RunResult Print(NetPositionOptions options, bool sinkOpens = true) {
    options.outputFolder = folder_;
    output_.clear();
    opened_ = 0;
    // Stands in for opening a file or printer: the report's text lands in output_, and a null sink
    // plays the device that will not open.
    SinkOpener open = [this, sinkOpens](const std::string&) -> std::unique_ptr<ReportSink> {
      ++opened_;
      if (!sinkOpens) return nullptr;
      return std::make_unique<MemorySink>(output_);
    };
    return RunNetPositionReport(&file_, options, open, ui_, *kind_);
  }

  static NetPositionOptions ToFile(PositionView view, std::string chosen = {}) {
    NetPositionOptions o;
    o.view = view;
    o.toFile = true;
    o.outName = "np.txt";
    // The one chosen value fills both fields, and the view settles which of them matters: "C100"
    // serves the client's scrips, "RELIANCE" the scrip's clients. The whole-market views need
    // neither.
    o.chosenClient = chosen;
    o.chosenScrip = chosen;
    return o;
  }

  fs::path folder_;
  LoadedTradeFile file_;
  std::string output_;
  int opened_ = 0;
  ScriptedUi ui_;
  const PositionReportKind* kind_ = &NetPositionKind();
};

TEST_F(NetPositionReport, LoadingListsDistinctIdsOfCountedTradesIgnoringCase) {
  ASSERT_TRUE(Load(FileBytes(Header('V', 'T', 16, 12, 26), Day())));
  // Odd lots stay among the loaded trades; they are passed over only when the lists and rows are
  // built.
  EXPECT_EQ(file_.trades.size(), 7u);
  EXPECT_EQ(file_.clients, (std::vector<std::string>{"C100", "C200"}));  // "c100" is C100's entry
  // The lists are sorted rather than in file order: RELIANCE is the first record, yet INFY comes
  // first.
  EXPECT_EQ(file_.scrips, (std::vector<std::string>{"INFY", "RELIANCE"}));
  EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(NetPositionReport, EveryViewWholeForVAndBFiles) {
  ASSERT_TRUE(Load(FileBytes(Header('V', 'T', 16, 12, 26), Day())));
  const struct {
    const char* golden;
    PositionView view;
    const char* chosen;
  } views[] = {{"netpos_client.txt", PositionView::kClient, ""},
               {"netpos_scrip.txt", PositionView::kScrip, ""},
               {"netpos_client_scrip.txt", PositionView::kClientScrip, "C100"},
               {"netpos_scrip_client.txt", PositionView::kScripClient, "RELIANCE"}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.golden);
    // A failed assertion leaves the whole test, so later views are not tried; the trace names the
    // view that failed.
    ASSERT_EQ(Print(ToFile(v.view, v.chosen)).end, RunEnd::kComplete) << ui_.boxes.back();
    EXPECT_EQ(ui_.boxes.back(), "PRINTING NET POSITION: PRINTING COMPLETE");
    ExpectGolden(v.golden, output_);
  }
  // The lending scheme's 'B' file: lend and borrow columns, rates in
  // ten-thousandths.
  std::vector<TradeFileRecordB> lending = {LendingRecord(500112, "RELIANCE", 2450500, 100, 'S', 'L', 1, "LENDER1"),
                                           LendingRecord(500112, "RELIANCE", 2460000, 40, 'M', 'L', 2, "BORROWER2"),
                                           LendingRecord(500112, "RELIANCE", 2470000, 10, 'V', 'L', 3, "LENDER1")};
  // This load replaces the 'V' trades in file_. The lending argument stays at its default of
  // false, so the lend and borrow columns do not depend on that flag.
  ASSERT_TRUE(Load(FileBytes(Header('B', 'T', 16, 12, 26), lending), "STR161226.B07"));
  for (const auto& v : {std::pair{"netpos_lending_client.txt", PositionView::kClient},
                        std::pair{"netpos_lending_scrip.txt", PositionView::kScrip}}) {
    SCOPED_TRACE(v.first);
    ASSERT_EQ(Print(ToFile(v.second)).end, RunEnd::kComplete);
    ExpectGolden(v.first, output_);
  }
}

TEST_F(NetPositionReport, RowsSumCountedTradesOfEachExactKey) {
  ASSERT_TRUE(Load(FileBytes(Header('V', 'T', 16, 12, 26), Day())));
  // Rows keep case apart although the client list does not. "c100" still sorts beside C100, before
  // C200, where plain byte order would put it last. C100's own odd lot, 7 at 9999.99, lies inside
  // its run and is missing from the 245050.00 too.
  ASSERT_EQ(Print(ToFile(PositionView::kClient)).end, RunEnd::kComplete);
  // C100: bought 100 at 2450.50, sold 10 at 1500 and 60 at 2455; "c100" its
  // own row; C200's odd lot at the end of its run is left out.
  EXPECT_NE(output_.find("|        C100|        245050.00|        162300.00|         82750.00|\n"
                         "|        c100|         45300.00|             0.00|         45300.00|\n"
                         "|        C200|             0.00|         98400.00|        -98400.00|\n"),
            std::string::npos)
      << output_;
  // The same loaded file serves a second view. Here trades are summed over clients, so INFY joins
  // the purchase by "c100" with the sale by C100: 45300 less 15000 is 30300, over a net 20 gives
  // 1515.00.
  ASSERT_EQ(Print(ToFile(PositionView::kScrip)).end, RunEnd::kComplete);
  // INFY: 30 bought at 1510, 10 sold at 1500; BEP = 30300 / 20.
  EXPECT_NE(output_.find("|        INFY|          30|       1510.00|          10|       1500.00|          20|"
                         "        30300.00|       1515.00| \n"),
            std::string::npos)
      << output_;
}

TEST_F(NetPositionReport, PagesHoldLinesPerPageRows) {
  std::vector<protocol::TradeFile> many;
  // Names run from C000 to C050, giving 51 distinct clients and so 51 rows in the client view.
  for (int i = 0; i < 51; ++i) {
    char client[12];
    std::snprintf(client, sizeof client, "C%03d", i);
    many.push_back(Record({500112, "RELIANCE", uint32_t(i), 10000, 1, "09:15:07", client, 'B', 'L', i}));
  }
  // Leaving out the last record gives exactly 50 rows, the edge at which an empty second page
  // could slip in.
  ASSERT_TRUE(Load(FileBytes(Header('V', 'T', 16, 12, 26), std::vector<protocol::TradeFile>(many.begin(), many.end() - 1))));
  ASSERT_EQ(Print(ToFile(PositionView::kClient)).end, RunEnd::kComplete);
  EXPECT_EQ(Count(output_, "Page:"), 1u) << "exactly 50 rows: one page";
  EXPECT_EQ(Count(output_, "\f"), 1u);
  ASSERT_TRUE(Load(FileBytes(Header('V', 'T', 16, 12, 26), many)));
  ASSERT_EQ(Print(ToFile(PositionView::kClient)).end, RunEnd::kComplete);
  EXPECT_EQ(Count(output_, "Page:"), 2u);
  EXPECT_NE(output_.find("Page: 2\n"), std::string::npos);
  // Each page ends in one form feed, but the end marker checked next appears once, after the last
  // page only.
  EXPECT_EQ(Count(output_, "\f"), 2u);
  EXPECT_EQ(Count(output_, "****End of Clientwise Netposition Report****\n\f"), 1u);
  // A view with no rows: header, closing rule, end marker, form feed.
  ASSERT_TRUE(Load(FileBytes(Header('V', 'T', 16, 12, 26),
                             std::vector<protocol::TradeFile>{Record({1, "ODD", 1, 100, 1, "10:00:00", "C1", 'B', 'O', 1})})));
  // The file loads, since it does hold a record, but its single trade is an odd lot and so adds no
  // client to the list.
  EXPECT_TRUE(file_.clients.empty());
  ASSERT_EQ(Print(ToFile(PositionView::kClient)).end, RunEnd::kComplete);
  EXPECT_NE(output_.find("|____________|_________________|_________________|_________________|\n"
                         "****End of Clientwise Netposition Report****\n\f"),
            std::string::npos);
}

TEST_F(NetPositionReport, LoadRefusals) {
  const struct {
    const char* what;
    std::string bytes;
    std::string box;
  } cases[] = {
      {"type X", FileBytes(Header('X', 'T', 16, 12, 26), Day()), "PRINTING NET POSITION: Error in input file "},
      {"kind B", FileBytes(Header('V', 'B', 16, 12, 26), Day()), "NETPOSITION PRINTING: The Input file is not a valid file"},
      {"no records", FileBytes(Header('V', 'T', 16, 12, 26), std::vector<protocol::TradeFile>{}, 100),
       "PRINTING NET POSITION: Trade file is Blank"},
      {"shorter than its header", std::string(10, 'x'), "PRINTING NET POSITION: fread Failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh ui_, boxes from the earlier cases would remain and the check for exactly one
    // box would fail.
    ui_ = {};
    EXPECT_FALSE(Load(c.bytes));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0], c.box);
  }
}

TEST_F(NetPositionReport, PrintRefusalsAndTheLinesRule) {
  ASSERT_TRUE(Load(FileBytes(Header('V', 'T', 16, 12, 26), Day())));
  NetPositionOptions noName = ToFile(PositionView::kClient);
  noName.outName = "";
  NetPositionOptions hyphen = ToFile(PositionView::kClient);
  hyphen.outName = "np-1.txt";
  NetPositionOptions same = ToFile(PositionView::kClient);
  // Differs from the loaded Tr161226.B07 only in case and is still refused, so the comparison
  // ignores case.
  same.outName = "tr161226.b07";
  // Default options have no output name, yet this case gets as far as the opener: a name is
  // demanded only when printing to a file.
  NetPositionOptions printer;
  const struct {
    const char* what;
    NetPositionOptions options;
    bool sinkOpens;
    std::string box;
  } cases[] = {
      {"no name", noName, true, "PRINTING NET POSITION: Please give OutFile Name."},
      {"a hyphen", hyphen, true, "PRINTING NET POSITION: Invalid Characters in OutFile Name"},
      {"the input's own name", same, true, "PRINTING NET POSITION: Input and Output Filenames cannot be the same"},
      {"the printer refuses", printer, false, "PRINTING NET POSITION: Check Your Printer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_ = {};
    EXPECT_EQ(Print(c.options, c.sinkOpens).end, RunEnd::kReset);
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(ui_.boxes.back(), c.box);
    // A refused run must also leave the busy count at zero, including the one stopped when its
    // sink did not open.
    EXPECT_EQ(ui_.busy, 0);
  }
  ui_ = {};
  // The missing file is reported before the opener is needed; calling an empty opener would throw.
  EXPECT_EQ(RunNetPositionReport(nullptr, ToFile(PositionView::kClient), nullptr, ui_).end, RunEnd::kReset);
  EXPECT_EQ(ui_.boxes.back(), "PRINTING NET POSITION: The input file is required for processing.");
  ui_ = {};
  NetPositionOptions zero = ToFile(PositionView::kClient);
  // One past the 50 rows allowed is not a refusal: a warning box comes first, then the run
  // completes with 50, which the result reports back.
  zero.linesPerPage = "51";
  const RunResult r = Print(zero);
  EXPECT_EQ(r.end, RunEnd::kComplete);
  EXPECT_EQ(r.linesPerPage, 50);
  EXPECT_EQ(ui_.boxes.front(), std::string("NET POSITION PRINTING: ") + kNpLinesPerPage);
  // A name over 14 characters is cut to its first 14.
  NetPositionOptions longName = ToFile(PositionView::kClient);
  longName.outName = "ABCDEFGHIJKLMNOP";
  std::string taken;
  // Print's own opener ignores the name it is given, so this test calls the report directly to
  // capture it. The name arrives without the folder.
  SinkOpener open = [&](const std::string& name) -> std::unique_ptr<ReportSink> {
    taken = name;
    return std::make_unique<MemorySink>(output_);
  };
  longName.outputFolder = folder_;
  EXPECT_EQ(RunNetPositionReport(&file_, longName, open, ui_).end, RunEnd::kComplete);
  EXPECT_EQ(taken, "ABCDEFGHIJKLMN");
}

// The lending-scheme position report: 'N' and 'V' read as 144-byte records,
// 'L' lends; with the flag set its fee columns and name, with it clear the
// 'N'/'V' layout; "position" end markers either way; 'B' refused.
TEST_F(NetPositionReport, SlbPositionsWithTheLendingFlagSetAndClear) {
  const std::vector<V> vs = {
      {500112, "RELIANCE", 1, 1250, 100, "09:15:07", "C100", 'B', 'L', 1},
      {500112, "RELIANCE", 2, 1300, 40, "09:20:00", "C100", 'L', 'L', 2},
      {500325, "INFY", 3, 900, 10, "09:16:00", "C200", 'L', 'L', 3},
  };
  std::vector<protocol::TradeFile> records;
  for (const V& v : vs) records.push_back(Record(v));
  const std::string bytes = FileBytes(Header('N', 'T', 16, 12, 26), records);
  ASSERT_TRUE(Load(bytes, "STR161226.B07", SlbPositionKind(), true));
  EXPECT_EQ(file_.trades.size(), 3u) << "an 'N' file of 144-byte records";
  for (const auto& v : {std::pair{"slbpos_client.txt", PositionView::kClient},
                        std::pair{"slbpos_scrip_client.txt", PositionView::kScripClient}}) {
    SCOPED_TRACE(v.first);
    // The client view is handed "RELIANCE" as well and pays it no heed.
    ASSERT_EQ(Print(ToFile(v.second, "RELIANCE")).end, RunEnd::kComplete);
    EXPECT_EQ(ui_.boxes.back(), "PRINTING POSITION: PRINTING COMPLETE");
    ExpectGolden(v.first, output_);
  }
  // C100 borrowed 100 at 12.50 and lent 40 at 13.00: it pays more than it gets.
  ASSERT_EQ(Print(ToFile(PositionView::kClient)).end, RunEnd::kComplete);
  EXPECT_NE(output_.find("|        C100|          1250.00|           520.00|           730.00|\n"), std::string::npos)
      << output_;
  // The flag clear: the 'N'/'V' columns, "position" markers, the two-blank labels.
  ASSERT_TRUE(Load(bytes, "Tr161226.B07", SlbPositionKind(), false));
  ASSERT_EQ(Print(ToFile(PositionView::kScripClient, "RELIANCE")).end, RunEnd::kComplete);
  EXPECT_NE(output_.find("KUDRIN STOCK EXCHANGE LTD."), std::string::npos);
  EXPECT_NE(output_.find("ClientWise  Position of Scrip : RELIANCE"), std::string::npos);
  EXPECT_NE(output_.find("|Client Name |   Buy Qty  |"), std::string::npos);
  EXPECT_NE(output_.find("***End of ScripwiseClientwise position Report**\n\f"), std::string::npos) << output_;
  // A type 'B' file has no form here.
  ui_ = {};
  std::vector<TradeFileRecordB> lending = {LendingRecord(500112, "RELIANCE", 2450500, 100, 'S', 'L', 1, "LENDER1")};
  EXPECT_FALSE(Load(FileBytes(Header('B', 'T', 16, 12, 26), lending), "STR161226.B08", SlbPositionKind(), true));
  // The refusal carries the net position title even for this kind, whereas its completion box says
  // "PRINTING POSITION".
  EXPECT_EQ(ui_.boxes.back(), std::string("PRINTING NET POSITION: ") + kSlbNoTypeB);
}

TEST(NetPositionAverages, RoundedToHundredthsInFourteenCharacters) {
  EXPECT_EQ(AverageRateText(123.456 * 3, 3), "        123.46");
  // A zero quantity gives 0.00 instead of a division by zero.
  EXPECT_EQ(AverageRateText(500, 0), "          0.00");
  // 0.125 is exact in binary, so this is a true tie: it rounds up to 0.13, where formatting with
  // ties to even would give 0.12.
  EXPECT_EQ(AverageRateText(0.125 * 2, 2), "          0.13");
}

}  // namespace
}  // namespace dorvik

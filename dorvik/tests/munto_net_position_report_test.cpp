// The MUNTO net position report: loading with its lists and distinct scrip
// and lending day pairs, each view's pages, the sums across views, paging
// and the refusals, through a scripted ui and memory output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "dorvik/reports/munto_net_position_report.h"
#include "dorvik/reports/munto_net_position_texts.h"
#include "dorvik/tests/report_test_support.h"
#include "dorvik/tests/trade_file_fixture.h"
#include "testing/generators/report_files.h"

namespace dorvik::munto_position_test {

namespace fs = std::filesystem;
using namespace dorvik::testing;

// Loads small lending trade files, prints the net position in each of its four views and compares
// pages, replies and boxes. Lent and Day make the records, Load writes them to a file and reads it
// into file_, and Print runs the report on file_ with the output kept in memory. A test must
// therefore load before it prints, and may print several times from one load. Load and Print clear
// the replies but not the boxes, so tests that print more than once look at the boxes from the
// end.
TradeFileRecordB Lent(int32_t code, const std::string& id, int8_t days, int32_t rate, int32_t qty, char side,
                      const std::string& client, char kind = 'L') {
  TradeFileRecordB r = LendingRecord(code, id, rate, qty, side, kind, 1, client);
  // LendingRecord takes no lending days, so they are set on the finished record.
  r.lendingDays = days;
  return r;
}

// Two scrips, one of them in two lending periods; a client pair differing
// only in case; excluded kinds inside a run and last after the sort; a
// client whose only record is excluded; a side that adds nothing.
std::vector<TradeFileRecordB> Day() {
  // Sides 'S' and 'T' lend, 'M' and 'V' borrow, and 'B' adds to neither. Kinds 'O', 'X' and 'D'
  // are the excluded ones; their rate of 99999 would show up in any sum that took them in by
  // mistake.
  return {Lent(500112, "RELIANCE", 7, 12500, 100, 'S', "C100"),
          Lent(500112, "RELIANCE", 7, 13000, 40, 'M', "C200"),
          Lent(500112, "RELIANCE", 3, 11000, 10, 'T', "C100"),
          Lent(500325, "INFY", 7, 99999, 5, 'S', "C100", 'O'),
          Lent(500325, "INFY", 7, 20000, 30, 'V', "c100"),
          Lent(500112, "RELIANCE", 7, 12000, 60, 'V', "C100"),
          Lent(500325, "INFY", 7, 99999, 9, 'M', "C200", 'X'),
          Lent(500325, "INFY", 7, 99999, 9, 'M', "GONE", 'D'),
          Lent(500325, "INFY", 7, 21000, 25, 'B', "C300")};
}

class MuntoNetPositionReport : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dorvik_muntonp_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the bytes under the given name first, because the loader reads from a path. The name
  // matters later as well, since the report refuses an output of the same name.
  MuntoLoadEnd Load(const std::string& bytes, const char* name = "CT161226.B07") {
    const fs::path input = folder_ / name;
    WriteFile(input, bytes);
    ui_.replies.clear();
    return LoadMuntoNetPositionFile(input, false, ui_, &file_);
  }

  // Takes the options by value, so setting the folder does not touch the caller's copy. With
  // loaded false the report gets a null pointer, its sign that no file is loaded; with sinkOpens
  // false the opener fails.
  RunResult Print(NetPositionOptions options, bool loaded = true, bool sinkOpens = true) {
    options.outputFolder = folder_;
    output_.clear();
    ui_.replies.clear();
    SinkOpener open = [this, sinkOpens](const std::string&) -> std::unique_ptr<ReportSink> {
      if (!sinkOpens) return nullptr;
      return std::make_unique<MemorySink>(output_);
    };
    return RunMuntoNetPositionReport(loaded ? &file_ : nullptr, options, open, ui_);
  }

  // The one chosen text fills both the client and the scrip field, so a caller need not care which
  // of them the view reads.
  static NetPositionOptions ToFile(PositionView view, std::string chosen = {}, std::string lines = "50") {
    NetPositionOptions o;
    o.view = view;
    o.toFile = true;
    o.outName = "mnp.txt";
    o.linesPerPage = lines;
    o.chosenClient = chosen;
    o.chosenScrip = chosen;
    return o;
  }

  fs::path folder_;
  LoadedLendingTradeFile file_;
  std::string output_;
  ScriptedUi ui_;
};

TEST_F(MuntoNetPositionReport, LoadingListsCountedIdsOnceAndCountsScripDayPairs) {
  ASSERT_EQ(Load(FileBytes(Header('C', 'T', 16, 12, 26), Day())), MuntoLoadEnd::kLoaded);
  EXPECT_EQ(file_.trades.size(), 9u);
  // The list joins ids that differ only in case, while the printed rows keep them apart, as the
  // client view shows further down.
  EXPECT_EQ(file_.clients, (std::vector<std::string>{"C100", "C200", "C300"}));  // "c100" is C100's entry, GONE excluded
  // The ids are sorted: RELIANCE comes first in the file but second here.
  EXPECT_EQ(file_.scrips, (std::vector<std::string>{"INFY", "RELIANCE"}));
  EXPECT_EQ(file_.distinctScripDays, 3u);  // RELIANCE 7 and 3, INFY 7
  EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(MuntoNetPositionReport, EveryViewWhole) {
  ASSERT_EQ(Load(FileBytes(Header('B', 'T', 16, 12, 26), Day()), "BT161226.B07"), MuntoLoadEnd::kLoaded);
  const struct {
    const char* golden;
    PositionView view;
    const char* chosen;
    const char* reply;
  } views[] = {{"muntonp_client.txt", PositionView::kClient, "", "Client-Wise Printing Complete !!"},
               {"muntonp_scrip.txt", PositionView::kScrip, "", "Scrip-Wise Printing Complete !!"},
               {"muntonp_client_scrip.txt", PositionView::kClientScrip, "C100", "ClientScrip-Wise Printing Complete !!"},
               {"muntonp_scrip_client.txt", PositionView::kScripClient, "RELIANCE",
                "ScripClient-Wise Printing Complete !!"}};
  // All four views print from the same load, so a run must leave the loaded trades usable for the
  // next one.
  for (const auto& v : views) {
    SCOPED_TRACE(v.golden);
    ASSERT_EQ(Print(ToFile(v.view, v.chosen)).end, RunEnd::kComplete);
    EXPECT_EQ(ui_.boxes.back(), "MUNTO NET POSITION PRINTING: PRINTING COMPLETE");
    // A finished run leaves exactly three replies: the progress text, the view's own closing text
    // and an empty one that clears the field.
    EXPECT_EQ(ui_.replies, (std::vector<std::string>{kMuntoInProgress, v.reply, ""}));
    ExpectGolden(v.golden, output_);
  }
}

TEST_F(MuntoNetPositionReport, RowsHoldTheCountedRecordsOfEachRun) {
  ASSERT_EQ(Load(FileBytes(Header('C', 'T', 16, 12, 26), Day())), MuntoLoadEnd::kLoaded);
  // C100 lends 100 at 1.25 and 10 at 1.10 and borrows 60 at 1.20; the
  // excluded 'O' record inside its run adds nothing; "c100" its own row.
  ASSERT_EQ(Print(ToFile(PositionView::kClient)).end, RunEnd::kComplete);
  // Rates carry four decimals, so 12500 is 1.25. C100 lends 100 x 1.25 + 10 x 1.10 = 136 and
  // borrows 60 x 1.20 = 72, which leaves 64. "c100" borrows 30 x 2.00 = 60 and C200 borrows 40 x
  // 1.30 = 52. C300 has only a 'B' record and still gets its row of zeros. The order ignores case,
  // which puts "c100" between C100 and C200.
  EXPECT_NE(output_.find("|        C100|       136.0000|        72.0000|        64.0000|\n"
                         "|        c100|         0.0000|        60.0000|       -60.0000|\n"
                         "|        C200|         0.0000|        52.0000|       -52.0000|\n"
                         "|        C300|         0.0000|         0.0000|         0.0000|\n"
                         "|____________|"),
            std::string::npos)
      << output_;
  // The scrip-client view puts both periods of RELIANCE in C100's one row.
  ASSERT_EQ(Print(ToFile(PositionView::kScripClient, "RELIANCE")).end, RunEnd::kComplete);
  // 100 and 10 lent make 110, at an average of 136 / 110 = 1.2364. Less the 60 borrowed, 50 remain
  // with a net value of 64, and 64 / 50 gives the last column, 1.2800.
  EXPECT_NE(output_.find("|        C100|         110|         1.2364|          60|         1.2000|          50|"
                         "        64.0000|         1.2800|\n"),
            std::string::npos)
      << output_;
  // Only borrowed: lend 0, a negative net quantity, BEP the borrow average.
  ASSERT_EQ(Print(ToFile(PositionView::kClientScrip, "c100")).end, RunEnd::kComplete);
  // The one counted record is 30 at 2.00. The net value of -60 over the net quantity of -30 gives
  // 2.0000, so two negatives leave a positive price.
  EXPECT_NE(output_.find("|        INFY|  7|           0|         0.0000|          30|         2.0000|         -30|"
                         "       -60.0000|         2.0000| \n"),
            std::string::npos)
      << output_;
}

TEST_F(MuntoNetPositionReport, LargeQuantitiesSumAlikeInEveryView) {
  std::vector<TradeFileRecordB> big;
  // The remainders by 2, 3 and 4 spread the 40 records over two periods, three scrips and four
  // clients, so each view groups them differently. Odd numbers lend and even ones borrow, 20 of
  // each.
  for (int i = 0; i < 40; ++i)
    big.push_back(Lent(500112 + i % 3, "S" + std::to_string(i % 3), static_cast<int8_t>(1 + i % 2), 123457 + i,
                       2000000000, i % 2 ? 'S' : 'M', "K" + std::to_string(i % 4)));
  ASSERT_EQ(Load(FileBytes(Header('C', 'T', 16, 12, 26), big)), MuntoLoadEnd::kLoaded);
  // Repeats the report's two steps without printing: the work list for a view, then its rows. Both
  // steps must be given the same view.
  auto total = [&](PositionView view, const std::string& chosen) {
    const auto rows = BuildLendBorrowRows(LendingPositionWorkList(file_, view, chosen), view);
    double lend = 0;
    int64_t quantity = 0;
    for (const auto& r : rows) lend += r.lendValue, quantity += r.lendQuantity;
    return std::pair{lend, quantity};
  };
  const auto byClient = total(PositionView::kClient, "");
  // A single quantity of 2,000,000,000 still fits in 32 bits but two together do not, so the sum
  // of 40,000,000,000 holds only if rows add up in 64 bits.
  EXPECT_EQ(byClient.second, 20 * int64_t{2000000000});
  // The views add the same values in a different order, which can change the last bits of a
  // double. EXPECT_DOUBLE_EQ allows for that.
  EXPECT_DOUBLE_EQ(total(PositionView::kScrip, "").first, byClient.first);
  double scripClient = 0;
  // This view shows one scrip at a time, so its total is gathered over all scrips of the file.
  for (const std::string& s : file_.scrips) scripClient += total(PositionView::kScripClient, s).first;
  EXPECT_DOUBLE_EQ(scripClient, byClient.first);
}

TEST_F(MuntoNetPositionReport, PagesHoldLinesPerPageRows) {
  ASSERT_EQ(Load(FileBytes(Header('C', 'T', 16, 12, 26), Day())), MuntoLoadEnd::kLoaded);
  // The two values lie just outside the allowed range of 1 to 50, one on each side.
  for (const char* lines : {"0", "51"}) {
    ASSERT_EQ(Print(ToFile(PositionView::kClient, "", lines)).end, RunEnd::kComplete);
    // The warning is the last box but one, because the completion box follows it.
    EXPECT_EQ(ui_.boxes[ui_.boxes.size() - 2], "RUDOVOZ: Lines per page cannot be '>50' or '<1'\nWill be taken as 50");
    // With 50 rows a page the four client rows fit on the first page, so no second one may appear.
    EXPECT_EQ(output_.find("Page: 2"), std::string::npos);
  }
  ASSERT_EQ(Print(ToFile(PositionView::kClient, "", "1")).end, RunEnd::kComplete);
  // Four client rows, with "c100" counted apart from C100, at one a page make four pages and no
  // fifth.
  EXPECT_NE(output_.find("Page: 4"), std::string::npos);
  EXPECT_EQ(output_.find("Page: 5"), std::string::npos);
  // A full page is closed with its rule before the form feed.
  EXPECT_NE(output_.find("|        C100|       136.0000|        72.0000|        64.0000|\n"
                         "|____________|_______________|_______________|_______________|\n\f"),
            std::string::npos);
  // Every record excluded: the header, the closing rule and the end marker.
  ASSERT_EQ(Load(FileBytes(Header('C', 'T', 16, 12, 26), std::vector{Lent(1, "X", 7, 1, 1, 'S', "A", 'O')})),
            MuntoLoadEnd::kLoaded);
  // A file whose records are all excluded still loads; only its lists stay empty.
  EXPECT_TRUE(file_.clients.empty());
  ASSERT_EQ(Print(ToFile(PositionView::kScrip)).end, RunEnd::kComplete);
  // The closing rule follows the heading's rule directly, with no row between them.
  EXPECT_NE(output_.find("|_______________|\n|____________|___|"), std::string::npos);
  EXPECT_NE(output_.find("***End of Scripwise Netposition Report**\n\f"), std::string::npos);
}

TEST_F(MuntoNetPositionReport, GeneratedCtAndBtFilesLoad) {
  for (const char* what : {"munto-ct", "munto-bt"}) {
    SCOPED_TRACE(what);
    testexchange::ReportFilePlan plan;
    plan.what = what;
    plan.records = 12;
    const testexchange::GeneratedReportFile generated = testexchange::GenerateReportFile(plan);
    // The two letters after "munto-" tell which prefix the generated name must have.
    EXPECT_EQ(generated.name.substr(0, 2), std::string(what).substr(6, 2) == "ct" ? "CT" : "BT");
    ASSERT_EQ(Load(std::string(generated.bytes.begin(), generated.bytes.end()), generated.name.c_str()),
              MuntoLoadEnd::kLoaded);
    EXPECT_EQ(file_.trades.size(), 12u);
    EXPECT_EQ(file_.distinctScripDays, 2u);  // one scrip lent for 7 and for 14 days
    // Nine counted records; "munto1" is MUNTO1's entry, the excluded
    // "MUNTO4" gives way to the counted "munto4".
    EXPECT_EQ(file_.clients, (std::vector<std::string>{"MUNTO1", "MUNTO2", "munto3", "munto4", "MUNTO5"}));
  }
  testexchange::ReportFilePlan plan;
  plan.what = "munto-cb";
  const testexchange::GeneratedReportFile cb = testexchange::GenerateReportFile(plan);
  EXPECT_EQ(cb.name.substr(0, 2), "CB");
  // A header of 24 bytes and two records of 142 make 308. The plan leaves the number of records
  // unset here, so two is what the generator makes by default.
  EXPECT_EQ(cb.bytes.size(), 24u + 2 * 142);
}

TEST_F(MuntoNetPositionReport, LoadRefusals) {
  const auto header = Header('C', 'T', 16, 12, 26);
  // The cases fail at successive points: ten bytes are less than the header's 24, the next file
  // has a whole header of the wrong type, and the last has a good header but only 141 bytes after
  // it, one short of a record.
  const struct {
    std::string bytes;
    MuntoLoadEnd end;
    const char* reply;
  } cases[] = {
      {std::string(10, 'C'), MuntoLoadEnd::kRefused, "File cannot be read"},
      {FileBytes(Header('N', 'T', 16, 12, 26), Day()), MuntoLoadEnd::kRefused, "Error in input file"},
      {FileBytes(header, std::vector<TradeFileRecordB>{}, 141), MuntoLoadEnd::kRefused, "Trade file is Blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(Load(c.bytes), c.end);
    EXPECT_EQ(ui_.replies, std::vector<std::string>{c.reply});
  }
  // Calls the loader directly, because Load would create the file first. A file that cannot be
  // opened has an end of its own, apart from the refusal of its contents.
  EXPECT_EQ(LoadMuntoNetPositionFile(folder_ / "none.B07", false, ui_, &file_), MuntoLoadEnd::kNotOpened);
  EXPECT_EQ(ui_.replies.back(), "Error in Loading Trade File");
}

TEST_F(MuntoNetPositionReport, PrintRefusals) {
  ASSERT_EQ(Load(FileBytes(Header('C', 'T', 16, 12, 26), Day())), MuntoLoadEnd::kLoaded);
  // Printing with nothing loaded resets the dialog, unlike the bad output names below.
  EXPECT_EQ(Print(ToFile(PositionView::kClient), false).end, RunEnd::kReset);
  EXPECT_EQ(ui_.replies, std::vector<std::string>{"File Not Loaded "});
  // The names fail for being blank, for holding a space and for matching the input. The last one
  // differs from the loaded CT161226.B07 only in case, so the comparison must ignore case.
  const struct {
    const char* name;
    const char* reply;
  } names[] = {{"", "Outfile can't be Blank ,Please name it and Click Print !!"},
               {"my out.txt", "Invalid Characters in OutFile,Resubmit"},
               {"ct161226.b07", "Input and Output Filenames cannot be the same"}};
  for (const auto& n : names) {
    NetPositionOptions o = ToFile(PositionView::kClient);
    o.outName = n.name;
    EXPECT_EQ(Print(o).end, RunEnd::kKept) << n.name;  // the file stays loaded
    EXPECT_EQ(ui_.replies.back(), n.reply);
    EXPECT_TRUE(output_.empty());
  }
  // Here the name is good but the output does not open, and this time the end is a reset, in line
  // with the box that asks for the file to be reloaded.
  EXPECT_EQ(Print(ToFile(PositionView::kClient), true, false).end, RunEnd::kReset);
  EXPECT_EQ(ui_.boxes.back(), "TRADES PRINTING: Error In Opening Output File & reload file");
  // Default options print to the printer, so the same failure to open brings the printer's message
  // instead of the file's.
  NetPositionOptions printer;
  EXPECT_EQ(Print(printer, true, false).end, RunEnd::kReset);
  EXPECT_EQ(ui_.boxes.back(), "TRADES PRINTING: Check Your Printer");
}

}  // namespace dorvik::munto_position_test

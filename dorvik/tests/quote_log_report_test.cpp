// The quote log report: the load check, the print through its one run with a
// scripted ui and memory output, the sort keys and the pages, from files of
// the generator's quote log records.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "dorvik/reports/quote_log_report.h"
#include "dorvik/reports/quote_log_texts.h"
#include "dorvik/tests/report_test_support.h"
#include "testing/generators/report_files.h"

namespace dorvik {
namespace {

namespace fs = std::filesystem;
using namespace dorvik::testing;
using testexchange::QuoteLogFields;

// Counts page marks and headings. The search moves on by one character, so matches may overlap.
size_t QuoteTextCount(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Sets the fields the sort tests depend on and leaves the rest at their defaults, so quotes made
// here differ by nothing else.
QuoteLogFields QuoteAt(int32_t scrip, int hour, int minute, int second, int64_t id) {
  QuoteLogFields q;
  q.scripCode = scrip;
  q.hour = hour, q.minute = minute, q.second = second;
  q.quoteId = id;
  return q;
}

// There is no loaded state here, unlike in the order log tests: CheckQuoteLogFile only answers yes
// or no, and Run takes the path itself. A print can therefore be tested without a load check
// before it, and Run's results are left in ui_, output_ and opened_.
class QuoteLogReport : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dorvik_quotelog_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Files with different names can lie side by side in the test's folder. Writing the same name
  // again replaces the earlier file.
  fs::path Write(const std::vector<uint8_t>& bytes, const std::string& name = "Qo1512261001.101") {
    const fs::path path = folder_ / name;
    EXPECT_TRUE(testexchange::WriteReportFile(path, bytes));
    return path;
  }
  // Keeps the generator's file name, since the file information box prints it. The header is
  // fixed, and the number of records is what varies.
  fs::path Generated(int records) {
    testexchange::ReportFilePlan plan;
    plan.what = "quote-log";
    plan.records = records;
    plan.header = testexchange::GoldenHeader('N', 'Q');
    const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
    return Write(file.bytes, file.name);
  }
  fs::path Quotes(const std::vector<QuoteLogFields>& quotes) {
    std::vector<std::vector<uint8_t>> records;
    for (const QuoteLogFields& q : quotes) records.push_back(testexchange::QuoteLogRecordBytes(q));
    return Write(testexchange::ReportFileBytes(testexchange::GoldenHeader('N', 'Q'), records));
  }
  // Starts from options the report accepts, with 25 as the highest number of lines, so a refusal
  // test needs to spoil one field only.
  QuoteLogOptions ToFile(QuoteLogSort sort = QuoteLogSort::kTime, std::string lines = "25") {
    QuoteLogOptions o;
    o.toFile = true;
    o.outName = "quotes.txt";
    o.sort = sort;
    o.linesPerPage = std::move(lines);
    o.outputFolder = folder_;
    return o;
  }
  // Clearing opened_ and output_ before the run is what lets an empty opened_ afterwards mean that
  // this run never asked for a sink.
  RunResult Run(const fs::path& path, const QuoteLogOptions& options, bool lending = false) {
    output_.clear();
    opened_.clear();
    return RunQuoteLogReport({path, path.filename().string(), lending}, options,
                             [this](const std::string& name) -> std::unique_ptr<ReportSink> {
                               opened_ = name;
                               return std::make_unique<MemorySink>(output_);
                             },
                             ui_);
  }

  fs::path folder_;
  ScriptedUi ui_;
  std::string output_, opened_;
};

TEST_F(QuoteLogReport, FivePerTwoLinesPrintPagesOfTwoTwoAndOneWhole) {
  const fs::path file = Generated(5);
  ASSERT_TRUE(CheckQuoteLogFile(file, ui_));
  // Five quotes at two a page give pages of 2, 2 and 1, so the golden text covers full pages and a
  // part page.
  ASSERT_EQ(Run(file, ToFile(QuoteLogSort::kScripCode, "2")).end, RunEnd::kComplete);
  // The options say "quotes.txt". The name is put in capitals before the sink is opened.
  EXPECT_EQ(opened_, "QUOTES.TXT");
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_EQ(ui_.boxes[0],
            "FILE INFORMATION: File Name : Qo1512261001.101\n\nFile Type : Quote Log File\n\nMemberId : 1001\n\n"
            "TraderId : 101\n\nDate : 2026/12/15\n\nTime : 10 : 20 : 30\n\nNo Of Records : 5\n ");
  EXPECT_EQ(ui_.boxes[1], "Message!: Printing Complete");
  EXPECT_EQ(ui_.replies.back(), kQuotePrintingComplete);
  EXPECT_EQ(ui_.busy, 0);
  // Three pages need two form feeds, as none follows the last page.
  EXPECT_EQ(QuoteTextCount(output_, "\f"), 2u);
  EXPECT_EQ(QuoteTextCount(output_, "Page:"), 3u);
  ExpectGolden("quotelog_2_per_page.txt", output_);

  // The cells a reader checks first: a zero rate, the reply split at 24 and
  // cut at its line feed, the categories.
  EXPECT_NE(output_.find("|       -|"), std::string::npos);
  // "QUOTE REJECTED BY THE EX" is exactly 24 characters, the column's width. The rest goes on a
  // second line whose action column is blank, so the letter U is not repeated.
  EXPECT_NE(output_.find("|U|QUOTE REJECTED BY THE EX|"), std::string::npos) << output_;
  EXPECT_NE(output_.find("| |CHANGE: RATE OUT        |"), std::string::npos) << output_;
  EXPECT_NE(output_.find("|MODIFIED                |"), std::string::npos);
  // Text after the reply's line feed must not reach the report at all, or it would break the
  // table's rows.
  EXPECT_EQ(output_.find("SECOND LINE"), std::string::npos);
  EXPECT_NE(output_.find("|      BANK|"), std::string::npos);
  EXPECT_NE(output_.find("|    CLIENT|"), std::string::npos);
}

TEST_F(QuoteLogReport, AFullLastPageEndsWithOneUnderlineAPartOneWithTwo) {
  const std::string underline = "|________|___________|___|_________|_________|________|___________|__________|________|"
                                "__________________|_|________________________|\n";
  // The size is compared first, because with a shorter output the subtraction would wrap around.
  auto endsWith = [&](const std::string& tail) {
    return output_.size() >= tail.size() && output_.compare(output_.size() - tail.size(), tail.size(), tail) == 0;
  };
  // Four quotes at two a page: the last page is full.
  ASSERT_EQ(Run(Generated(4), ToFile(QuoteLogSort::kTime, "2"), true).end, RunEnd::kComplete);
  // Two conditions are needed: an underline ends in "|\n" itself, so the first would also hold
  // with two underlines at the end. The second rules that out.
  EXPECT_TRUE(endsWith("|\n" + underline) && !endsWith(underline + underline)) << output_;
  // Four quotes at two a page have one page break, and the page before it carries two underlines.
  // So a full page ends differently depending on whether another page follows.
  EXPECT_EQ(QuoteTextCount(output_, underline + underline + "\f"), 1u);
  EXPECT_NE(output_.find("ZAG SHARE HOLDING LTD."), std::string::npos) << "a lending file's organisation";
  // Three at two a page: the last page holds one, closed by a second underline.
  ASSERT_EQ(Run(Generated(3), ToFile(QuoteLogSort::kTime, "2")).end, RunEnd::kComplete);
  EXPECT_TRUE(endsWith(underline + underline)) << output_;
  // The generator and header are the same as above. Without the lending flag, the organisation's
  // name must not be printed.
  EXPECT_EQ(output_.find("ZAG SHARE HOLDING LTD."), std::string::npos);
}

TEST_F(QuoteLogReport, SortKeysEndWithTheTimeOfDayAndTheQuoteId) {
  // The ids are out of order in the file and serve as labels in the expected lists. Quotes 7, 5
  // and 6 share the time 9:15:30, which makes the later sort keys decide.
  const std::vector<QuoteLogFields> quotes = {
      QuoteAt(500020, 9, 15, 30, 7), QuoteAt(500010, 9, 15, 30, 5), QuoteAt(500020, 9, 15, 29, 9),
      QuoteAt(500020, 9, 15, 30, 6), QuoteAt(500010, 10, 0, 0, 1)};
  // By scrip code, 500010 gives 5 and then 1, since 9:15:30 is before 10:00:00. In 500020 the
  // quote 9 leads by one second, and 6 and 7 tie on time, so the lower id goes first. The time
  // sort keeps the file's order, with 9 still third despite its earlier time.
  const struct {
    QuoteLogSort sort;
    std::vector<int64_t> ids;
  } cases[] = {
      {QuoteLogSort::kTime, {7, 5, 9, 6, 1}},  // the file's order
      {QuoteLogSort::kScripCode, {5, 1, 9, 6, 7}},
  };
  for (const auto& c : cases) {
    std::vector<Quote> decoded;
    // Each quote goes through its record bytes and back, so the sort sees what a file would give
    // it.
    for (const QuoteLogFields& q : quotes) decoded.push_back(DecodeQuote(testexchange::QuoteLogRecordBytes(q)));
    SortQuotes(decoded, c.sort);
    std::vector<int64_t> ids;
    for (const Quote& q : decoded) ids.push_back(q.quoteId);
    EXPECT_EQ(ids, c.ids);
  }
  // The same five quotes get client ids and scrip ids with many ties, so that each key below
  // leaves groups for the time and the quote id to settle.
  std::vector<QuoteLogFields> clients = quotes;
  clients[0].bidClientId = "B", clients[1].bidClientId = "A", clients[2].bidClientId = "B";
  clients[3].bidClientId = "A", clients[4].bidClientId = "A";
  clients[0].offerClientId = "Z", clients[1].offerClientId = "Y", clients[2].offerClientId = "Y";
  clients[3].offerClientId = "Z", clients[4].offerClientId = "Y";
  clients[0].scripId = "X", clients[1].scripId = "X", clients[2].scripId = "W";
  clients[3].scripId = "W", clients[4].scripId = "X";
  // By bid client, "A" holds 5, 6 and 1: the first two tie at 9:15:30 and go by id, and 1 follows
  // at 10:00:00. "B" holds 9 and 7, a second apart. The other two keys group the quotes
  // differently but break ties in the same way.
  const struct {
    QuoteLogSort sort;
    std::vector<int64_t> ids;
  } keyed[] = {
      {QuoteLogSort::kBidClientId, {5, 6, 1, 9, 7}},
      {QuoteLogSort::kOfferClientId, {9, 5, 1, 6, 7}},
      {QuoteLogSort::kScripId, {9, 6, 5, 7, 1}},
  };
  for (const auto& c : keyed) {
    std::vector<Quote> decoded;
    for (const QuoteLogFields& q : clients) decoded.push_back(DecodeQuote(testexchange::QuoteLogRecordBytes(q)));
    SortQuotes(decoded, c.sort);
    std::vector<int64_t> ids;
    for (const Quote& q : decoded) ids.push_back(q.quoteId);
    EXPECT_EQ(ids, c.ids) << static_cast<int>(c.sort);
  }
  // The string is indexed by the code: 1 to 3 give A, U and D, 4 to 6 give them again, and 0 and 7
  // lie outside both runs and give a blank.
  for (int16_t code = 0; code <= 7; ++code)
    EXPECT_EQ(QuoteActionLetter(code), std::string(" AUDAUD ")[size_t(code)]) << code;
}

TEST_F(QuoteLogReport, RefusalsAtLoadAndPrintOpenNoOutput) {
  // Load File: a trades header, a file shorter than its header, no file.
  std::vector<uint8_t> trades = testexchange::ReportFileBytes(testexchange::GoldenHeader('N', 'T'), {});
  EXPECT_FALSE(CheckQuoteLogFile(Write(trades, "QoTrades"), ui_));
  // The letters are those of a quote log, so the length alone gets this file refused.
  EXPECT_FALSE(CheckQuoteLogFile(Write({'N', 'Q', 0, 0}, "QoShort"), ui_));
  EXPECT_FALSE(CheckQuoteLogFile(folder_ / "QoMissing", ui_));
  EXPECT_EQ(ui_.boxes, (std::vector<std::string>{"Quote Log: Invalid File! \nPlease Load Proper File",
                                                 "Quote Log: Invalid File! \nPlease Load Proper File",
                                                 "ERROR!: File cannot be opened!"}));

  // Print: each refusal resets and opens nothing.
  const fs::path file = Generated(2);
  // This file has a quote log's header and an empty list of records, so it is the print that must
  // stop for lack of records.
  const fs::path empty = Write(testexchange::ReportFileBytes(testexchange::GoldenHeader('N', 'Q'), {}, 100), "QoEmpty");
  // Each copy gets one bad output name below and is valid otherwise, so the box shown can have one
  // cause only.
  QuoteLogOptions noName = ToFile(), badName = ToFile(), sameName = ToFile();
  noName.outName = "";
  badName.outName = "a b.txt";
  // The input's name contains a small letter while output names are put in capitals, yet the two
  // must still count as the same file. Otherwise the report could overwrite its own input.
  sameName.outName = file.filename().string();
  // The empty path stands for no file chosen. The other rows point at files that exist, so what
  // stops them is their contents or the output name.
  const struct {
    fs::path path;
    QuoteLogOptions options;
    const char* box;
  } refusals[] = {
      {fs::path(), ToFile(), "QUOTELOG PRINTING: The input file is required for processing."},
      {empty, ToFile(), "Quote Log: Zero Records present in the File !!"},
      {file, noName, "Quote Log Printing: Please give OutFile Name."},
      {file, badName, "Quote Log Printing: Invalid Characters in OutFile Name"},
      {file, sameName, "QuoteLog Printing: Input and Output Filenames cannot be the same"},
  };
  for (const auto& r : refusals) {
    ui_ = {};
    EXPECT_EQ(Run(r.path, r.options).end, RunEnd::kReset) << r.box;
    ASSERT_FALSE(ui_.boxes.empty()) << r.box;
    // The last box is compared, so the test does not depend on whether other boxes came before the
    // refusal.
    EXPECT_EQ(ui_.boxes.back(), r.box);
    EXPECT_TRUE(opened_.empty()) << r.box;
    EXPECT_EQ(ui_.busy, 0) << r.box;
  }

  // Lines per page out of 1 to 25: the message, then 25.
  for (const char* lines : {"26", "0", "x"}) {
    ui_ = {};
    const RunResult r = Run(file, ToFile(QuoteLogSort::kTime, lines));
    EXPECT_EQ(r.end, RunEnd::kComplete);
    // The result reports the number really used, which a caller needs to replace what was typed.
    EXPECT_EQ(r.linesPerPage, 25);
    EXPECT_EQ(ui_.boxes.front(), "Printing QuoteLog: Lines per page cannot be '>25' or '<1'\nWill be taken as 25");
  }
}

}  // namespace
}  // namespace dorvik

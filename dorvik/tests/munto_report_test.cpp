// The MUNTO printing dialog's jobs: the trades and broker query lists with
// their net positions, the touchlines, the trader limits, the "(R)"
// break-up and the conversion, each whole against tests/golden/, and the
// options, the name checks and the refusals, with the output opened only
// after the input passed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dorvik/reports/munto_report.h"
#include "dorvik/reports/munto_texts.h"
#include "dorvik/tests/report_test_support.h"
#include "testing/generators/report_files.h"

namespace dorvik::munto_test {

namespace fs = std::filesystem;
using namespace dorvik::testing;
using testexchange::BrokerQueryFields;
using testexchange::TradeFields;

// Runs the jobs of the MUNTO dialog from input file to finished text, without the dialog. Lending
// and Query make the records, the fixture's writers turn them into files, and Run takes each file
// through the option check, the opening and the report in the order of a Print press. It gathers
// the output, the replies, the boxes and the number of outputs opened, and clears them at its
// start, so each check speaks of the last run. Whole outputs are compared with stored texts, and
// short searches pick out single rules.
TradeFields Lending(int32_t code, const std::string& id, int8_t days, int32_t rate, int32_t qty, char side,
                    const std::string& client, const std::string& time, char kind = 'L', int64_t order = 5001) {
  TradeFields t;
  t.scripCode = code;
  t.scripId = id;
  t.lendingDays = days;
  t.rate = rate;
  t.quantity = qty;
  t.side = side;
  t.clientId = client;
  t.time = time;
  t.kind = kind;
  t.orderNumber = order;
  t.confirmationWord = 1002;
  t.secondWord = 7;
  // Derived from the quantity, so a record can be recognised in the output: a quantity of 5 gives
  // trade number 705.
  t.tradeNumber = uint32_t(700 + qty);
  t.settlementFyear = "245/2026";
  return t;
}

// Gives the fields values that are easy to tell apart, so that a field written in the wrong place
// of a converted line shows. The trade number is 900 plus the quantity.
BrokerQueryFields Query(int32_t trader, int32_t code, const std::string& id, int8_t days, int32_t rate, int32_t qty,
                        char side, const std::string& client, const std::string& time) {
  BrokerQueryFields q;
  q.firstWord = 11;
  q.traderId = trader;
  q.scripCode = code;
  q.scripId = id;
  q.lendingDays = days;
  q.rate = rate;
  q.quantity = qty;
  q.side = side;
  q.clientId = client;
  q.time = time;
  q.confirmationWord = 1003;
  q.secondConfirmationWord = 9;
  q.tradeNumber = uint32_t(900 + qty);
  q.settlementFyear = "245/2026";
  return q;
}

class MuntoJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dorvik_munto_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = folder_ / name;
    // A failed write is recorded as a test failure but does not stop the test; the path is
    // returned either way.
    EXPECT_TRUE(testexchange::WriteReportFile(path, bytes));
    return path;
  }
  // Writes the text byte for byte, so callers must put in the line ends themselves.
  fs::path WriteText(const std::string& name, const std::string& text) {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // The type letter goes into the header and decides the title: 'C' prints as (R) and 'B' as (W).
  // The second header letter 'T' marks trades. The name is set separately, so a test can make the
  // two disagree.
  fs::path Trades(char type, const std::vector<TradeFields>& trades, const std::string& name = "CT161226.B07") {
    std::vector<std::vector<uint8_t>> records;
    for (const TradeFields& t : trades) records.push_back(testexchange::TradeRecordBytes(testexchange::TradeLayout::k142, t));
    return Write(name, testexchange::ReportFileBytes(testexchange::GoldenHeader(type, 'T'), records));
  }
  // Differs from Trades in the second header letter, 'B' for broker queries, and in a default name
  // with the .BIN ending that the query job asks for.
  fs::path Queries(char type, const std::vector<BrokerQueryFields>& entries, const std::string& name = "CB161226.BIN") {
    std::vector<std::vector<uint8_t>> records;
    for (const BrokerQueryFields& q : entries)
      records.push_back(testexchange::BrokerQueryRecordBytes(testexchange::BrokerQueryLayout::k142, q));
    return Write(name, testexchange::ReportFileBytes(testexchange::GoldenHeader(type, 'B'), records));
  }

  // One Print (or Convert) press: the three steps, the output in memory.
  enum class Outcome { kRefused, kFailed, kDone };
  // kRefused means that the options, a name or the opening stopped the job, and kFailed that the
  // report itself gave up, for example on the header or on an empty input. The prepared answers in
  // ui_ are not cleared, so a test sets them before the call.
  Outcome Run(int code, const fs::path& input, MuntoControls c = {}) {
    MuntoJob job;
    job.input = input;
    job.fileName = input.filename().string();
    job.reportCode = code;
    job.outputFolder = folder_;
    c.reportCode = code;
    // A fixed date keeps the printed texts the same on any day.
    if (c.runDate.empty()) c.runDate = "16/12/2026";
    output_.clear();
    opened_ = 0;
    ui_.replies.clear();
    ui_.boxes.clear();
    // Counts each call and keeps the name, so a count of zero shows that a job ended before it
    // asked for an output.
    SinkOpener open = [this](const std::string& name) -> std::unique_ptr<ReportSink> {
      ++opened_;
      openedName_ = name;
      return std::make_unique<MemorySink>(output_);
    };
    // The order matters: the files are opened only once the options have passed, and the report
    // runs only after both steps succeeded.
    if (!ReadMuntoOptions(job, code, c, ui_, &linesShown_) || !OpenMuntoFiles(job, ui_)) return Outcome::kRefused;
    switch (RunMuntoReport(job, code, open, ui_)) {
      case MuntoReportEnd::kDone: return Outcome::kDone;
      case MuntoReportEnd::kFailed: return Outcome::kFailed;
      case MuntoReportEnd::kOutputNotOpened: return Outcome::kRefused;
    }
    // Reached only if the report returned a value outside the three cases above.
    return Outcome::kFailed;
  }
  static MuntoControls Lines(const std::string& lines, MuntoSort sort = MuntoSort::kNone, bool net = false) {
    MuntoControls c;
    c.linesPerPage = lines;
    c.sort = sort;
    c.netPosition = net;
    return c;
  }
  // Guards the empty list, on which back() would be undefined.
  std::string LastReply() const { return ui_.replies.empty() ? "" : ui_.replies.back(); }

  fs::path folder_;
  ScriptedUi ui_;
  std::string output_, openedName_, linesShown_;
  int opened_ = 0;
};

// Seven entries: lend and borrow on both letters, an odd lot, a side that
// prints nothing, two scrips in two lending periods.
std::vector<TradeFields> DayTrades() {
  // The odd lot has kind 'O' and an order number above ten million, which the list and the
  // conversion show differently. The last entry has negative lending days, so that the sign is
  // tested too.
  return {Lending(500112, "RELIANCE", 7, 125000, 100, 'S', "C100", "10:00:01"),
          Lending(500112, "RELIANCE", 7, 130000, 40, 'M', "C200", "10:00:02"),
          Lending(500112, "RELIANCE", 3, 110000, 10, 'T', "C100", "09:59:00", 'O', 10000123),
          Lending(500325, "INFY", 7, 200000, 30, 'V', "c100", "10:05:00"),
          Lending(500112, "RELIANCE", 7, 120000, 60, 'V', "C100", "10:00:01"),
          Lending(500325, "INFY", 7, 210000, 25, 'B', "C300", "10:06:00"),
          Lending(500325, "INFY", -2, 12345, 5, 'T', "C300", "10:07:00")};
}

TEST_F(MuntoJobs, TradesListThreeAPageWithItsNetPosition) {
  const fs::path in = Trades('C', DayTrades());
  ASSERT_EQ(Run(kMuntoTradesCode, in, Lines("3", MuntoSort::kScripId, true)), Outcome::kDone);
  ExpectGolden("munto_trades.txt", output_);
  // Order 10000123 of kind 'O' prints as 123 with the letter behind it.
  EXPECT_NE(output_.find("      123O|"), std::string::npos);  // the odd lot's TrnId
  EXPECT_NE(output_.find("REPORT OF MUNTO (R) TRADES"), std::string::npos);
  EXPECT_EQ(std::count(output_.begin(), output_.end(), '\f'), 3);  // two page breaks, the net position's
  // The list and its net position go into a single output, so the opener is called once for both.
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(openedName_, "PRN");
  // The same trades under a 'B' header must change both titles from (R) to (W).
  const fs::path w = Trades('B', DayTrades(), "BT161226.B07");
  ASSERT_EQ(Run(kMuntoTradesCode, w, Lines("50", MuntoSort::kNone, true)), Outcome::kDone);
  EXPECT_NE(output_.find("REPORT OF MUNTO (W) TRADES"), std::string::npos);
  EXPECT_NE(output_.find("NETPOSITION FOR MUNTO (W) TRADES"), std::string::npos);
}

TEST_F(MuntoJobs, BrokerQueryListAndNetPosition) {
  const fs::path in = Queries('C', {Query(101, 500112, "RELIANCE", 7, 125000, 100, 'S', "C100", "10:00:01"),
                                    Query(102, 500112, "RELIANCE", 7, 130000, 40, 'M', "C200", "10:00:02"),
                                    Query(101, 500325, "INFY", 7, 200000, 30, 'V', "C100", "10:05:00"),
                                    Query(103, 500325, "INFY", 7, 200000, 30, 'T', "C100", "10:05:00"),
                                    Query(102, 500112, "RELIANCE", 3, 110000, 10, 'T', "C300", "09:59:00"),
                                    Query(101, 500112, "RELIANCE", 7, 120000, 60, 'X', "C100", "10:00:01"),
                                    Query(101, 500010, "SCRIP", 7, 150000, 5, 'V', "C400", "11:00:00")});
  // Sorting by trader has work to do here, because the entries of traders 101, 102 and 103 are
  // mixed in the file.
  ASSERT_EQ(Run(kMuntoQueryCode, in, Lines("3", MuntoSort::kTrader, true)), Outcome::kDone);
  ExpectGolden("munto_query.txt", output_);
  EXPECT_NE(output_.find("LIST OF MUNTO (R) BROKER QUERY"), std::string::npos);
  // An empty file prints its header, the closing rule and an empty net position.
  const fs::path empty = Queries('C', {}, "CB171226.BIN");
  // No records is not an error for this job, whereas the touchlines, limits and break-up jobs fail
  // on an input without entries.
  ASSERT_EQ(Run(kMuntoQueryCode, empty, Lines("50", MuntoSort::kNone, true)), Outcome::kDone);
  EXPECT_NE(output_.find("Total Net Value ="), std::string::npos);
}

TEST_F(MuntoJobs, SortsKeepFileOrderAmongEqualKeys) {
  std::vector<Trade> trades(4);
  const char* ids[] = {"B", "A", "B", "A"};
  const char* clients[] = {"C2", "C9", "C1", "C9"};
  for (size_t i = 0; i < 4; ++i) {
    trades[i].scripId = ids[i];
    trades[i].clientId = clients[i];
    // The trade id holds the position in the file, so the order after a sort can be read as a
    // string of digits.
    trades[i].tradeId = int64_t(i);
    trades[i].lendingDays = int8_t(i % 2 ? -1 : 7);
  }
  auto order = [](const std::vector<Trade>& t) {
    std::string s;
    for (const Trade& x : t) s += std::to_string(x.tradeId);
    return s;
  };
  // The sort works in place, so each case starts from a fresh copy in file order.
  std::vector<Trade> byId = trades;
  SortMuntoTrades(byId, MuntoSort::kScripId);  // A/C9 twice keeps 1 before 3, then B/C1, B/C2
  EXPECT_EQ(order(byId), "1320");
  std::vector<Trade> byDays = trades;
  SortMuntoTrades(byDays, MuntoSort::kDays);  // -1 first, then by scrip id
  // Entries 1 and 3 have -1 days and come first. Entries 0 and 2 share 7 days and scrip B, and 0
  // stays ahead although its client C2 sorts after C1, so this sort does not look at the client.
  EXPECT_EQ(order(byDays), "1302");
  std::vector<Trade> none = trades;
  SortMuntoTrades(none, MuntoSort::kNone);
  EXPECT_EQ(order(none), "0123");
}

TEST_F(MuntoJobs, HeaderRefusalsOpenNoOutput) {
  const fs::path trades = Trades('C', DayTrades());
  // Holds trades under a .BIN name, because the query job refuses other endings before it reads
  // the header, and the header check is what is wanted here.
  const fs::path tradesAsQuery = Trades('C', DayTrades(), "CT161226.BIN");
  const fs::path query = Queries('B', {Query(101, 500010, "SCRIP", 7, 150000, 5, 'V', "C400", "11:00:00")});
  // A complete header, but of a type that is neither of the two MUNTO letters.
  auto header = testexchange::GoldenHeader('V', 'T');
  const fs::path notMunto = Write("CT181226.B01", testexchange::ReportFileBytes(header, {}));
  // Four bytes begin like a trades file but are too few for a header.
  const fs::path shorter = Write("CT191226.B01", {'C', 'T', 1, 2});
  const struct {
    int code;
    fs::path input;
    int answer;
    const char* reply;
    const char* box;
  } cases[] = {
      {kMuntoTradesCode, query, platform::IDYES, kNotMuntoTrades, nullptr},
      {kMuntoQueryCode, tradesAsQuery, platform::IDYES, kNotMuntoQuery, nullptr},
      {kMuntoTradesCode, notMunto, platform::IDYES, kNotAMuntoFile, nullptr},
      {kMuntoConvertCode, shorter, platform::IDYES, kNotAMuntoFile, nullptr},
      {kMuntoTradesCode, trades, platform::IDNO, nullptr, "DORVIK32: QUITTING MUNTO TRADES PRINTING"},
      {kMuntoQueryCode, query, platform::IDNO, nullptr, "DORVIK32: QUITTING MUNTO BROKER QUERY PRINTING"},
      {kMuntoConvertCode, query, platform::IDNO, nullptr, "DORVIK32: QUITTING MUNTO BROKER QUERY CONVERSION"},
  };
  for (const auto& c : cases) {
    // The answer matters only where the job gets as far as asking whether the header is correct;
    // IDNO there makes it quit.
    ui_.answers = {c.answer};
    MuntoControls controls = Lines("50");
    // The conversion needs an output name or it would be refused earlier. The printing jobs here
    // go to the printer.
    controls.outName = "OUT.TXT";
    EXPECT_EQ(Run(c.code, c.input, controls), Outcome::kFailed) << c.input;
    if (c.reply) {
      EXPECT_EQ(LastReply(), c.reply) << c.input;
    }
    if (c.box) {
      EXPECT_EQ(ui_.boxes.back(), c.box);
    }
    // Whether the header was wrong or the user said no, the job ends before an output exists.
    EXPECT_EQ(opened_, 0) << c.input;
  }
  // The box tells the header, the count and asks.
  ui_.answers = {platform::IDYES};
  ASSERT_EQ(Run(kMuntoTradesCode, trades, Lines("50")), Outcome::kDone);
  // The date in the box is the 15th although the name says 161226, so it is not taken from the
  // name. The count of 7 is the number of records in DayTrades.
  EXPECT_EQ(ui_.boxes.front(),
            "CT161226.B07 Information: File Type: MUNTO TRADES FILE\n\nMemberId : 1001\n\nTraderId : 101\n\n"
            "Time      :   10 : 20 : 30\n\nDate      :  2026/12/15\n\nRecords in the File=7\n\n\nIs it Correct?\n");
}

TEST_F(MuntoJobs, OptionsAndNameChecks) {
  // One heading line and one scrip line, the least a touchlines file needs to print.
  const std::string cft = "A|B|C\r\nSCRIP|500010|1|1|1|1|1|1|1|1|1|OK|7|\r\n";
  // The folder's name contains ".cft.", so a .TXT file inside it passes the check on the path. The
  // folder must exist before the file is written into it.
  const fs::path inFolder = folder_ / "x.cft.dir";
  fs::create_directories(inFolder);
  // For the output names, '-', '_' and a blank are each refused, and "t.cft" counts as the input
  // T.CFT because case is ignored.
  const struct {
    int code;
    std::string name;
    bool toFile;
    std::string outName;
    const char* reply;  // nullptr: the job runs
  } cases[] = {
      {kMuntoTouchlinesCode, "TL.TXT", false, "", "File name not valid. Enter *.cft"},
      {kMuntoTouchlinesCode, "x.cft.dir/TL.TXT", false, "", nullptr},  // ".CFT" anywhere in the path
      {kMuntoBreakupCode, "BRK.TXT", false, "", "File name not valid. Enter *.dat"},
      {kMuntoQueryCode, "CB.TXT", false, "", "File name not valid. Enter *.bin"},
      {kMuntoLimitsCode, "LIM.STSL", false, "", "File name not valid. Enter *.trd or *.tsl"},
      {kMuntoTouchlinesCode, "T.CFT", true, "", kMuntoOutputBlank},
      {kMuntoTouchlinesCode, "T.CFT", true, "out-1.txt", kMuntoInvalidOutput},
      {kMuntoTouchlinesCode, "T.CFT", true, "out_1", kMuntoInvalidOutput},
      {kMuntoTouchlinesCode, "T.CFT", true, "out 1", kMuntoInvalidOutput},
      {kMuntoTouchlinesCode, "T.CFT", true, "t.cft", "Input and Output Filenames cannot be the same"},
      {kMuntoTouchlinesCode, "T.CFT", true, "report1.txt", nullptr},
  };
  for (const auto& c : cases) {
    // The same text serves for every job, since the wrong endings are refused before the contents
    // matter.
    const fs::path in = WriteText(c.name, cft);
    MuntoControls controls = Lines("50", MuntoSort::kScripCode);
    controls.toFile = c.toFile;
    controls.outName = c.outName;
    const Outcome end = Run(c.code, in, controls);
    if (c.reply) {
      EXPECT_EQ(end, Outcome::kRefused) << c.name << " " << c.outName;
      EXPECT_EQ(LastReply(), c.reply) << c.name << " " << c.outName;
      EXPECT_EQ(opened_, 0);
    } else if (c.code == kMuntoTouchlinesCode) {
      EXPECT_EQ(end, Outcome::kDone) << c.name << " " << c.outName;
    }
  }
  // The last row of the table ran with "report1.txt", so the name reaches the opener in upper
  // case.
  EXPECT_EQ(openedName_, "REPORT1.TXT");
  // A trader limits path with ".STRD" passes its check.
  const fs::path strd = WriteText("LIM.STRD", "Binary Limits|1001|16/12/2026|101|\r\n101|ONE|0|1|2|\r\n");
  EXPECT_EQ(Run(kMuntoLimitsCode, strd, Lines("50")), Outcome::kDone);
  // Lines per page 0, 51 or letters: the box and 50.
  for (const char* lines : {"0", "51", "ab"}) {
    const fs::path in = WriteText("T.CFT", cft);
    ASSERT_EQ(Run(kMuntoTouchlinesCode, in, Lines(lines)), Outcome::kDone);
    EXPECT_EQ(ui_.boxes.front(), std::string("RUDOVOZ: ") + "Lines per page cannot be '>50' or '<1'\nWill be taken as 50");
    // The corrected number is handed back to the caller as well, so that the dialog can show the
    // value really used.
    EXPECT_EQ(linesShown_, "50");
  }
}

TEST_F(MuntoJobs, TouchlinesTwoAPage) {
  std::string text = "MUNTO TOUCHLINES|16/12/2026|15:31:02|\r\n";
  text += "RELIANCE|500325|12000|100|850|12500|50|900|123456|121234|1000|OK|7|\r\n";
  text += "INFY|500209||1200|0|0|0|0|0|0|0|0|OK|14|\r\n";  // an empty field: 1200 is the lend rate
  text += "TCS|532540|12000|0|850|12500|100|900|0|0|0|BC|200|\r\n";
  text += "SBIN|500112|0|0|0|0|0|0|0|0|0|BC|3|\r\n";
  text += "WIPRO|507685|99999|7|1|2|3|4|5|6|7|OK|7|\r\n";
  const fs::path in = WriteText("CTL161226.CFT", text);
  ASSERT_EQ(Run(kMuntoTouchlinesCode, in, Lines("2", MuntoSort::kDays)), Outcome::kDone);
  ExpectGolden("munto_touchlines.txt", output_);
  // Five scrips at two a page make pages of 2, 2 and 1, and the count matches one form feed for
  // each page.
  EXPECT_EQ(std::count(output_.begin(), output_.end(), '\f'), 3);
  // The first line is the heading, so a file with that line alone has no scrips.
  EXPECT_EQ(Run(kMuntoTouchlinesCode, WriteText("ONE.CFT", "A|B|C\r\n"), Lines("50")), Outcome::kFailed);
  EXPECT_EQ(LastReply(), kZeroScrips);
  const MuntoTouchlineRecord r = ReadMuntoTouchline("INFY|500209||1200|0|0|0|0|0|0|0|0|OK|14|");
  // The empty third field is skipped rather than read as zero, so the fields after it move up by
  // one and 1200 lands where the lend rate belongs.
  EXPECT_EQ(r.lendRate, 1200);
  EXPECT_EQ(ReadMuntoTouchline("X|99999999999|").scripCode, 2147483647);  // saturated
}

TEST_F(MuntoJobs, TraderLimitsBothKinds) {
  std::string trader = "Binary Limits|1001|16/12/2026|101|\r\n";
  // The five words take turns over the 25 traders, so each appears five times. They are written in
  // decimal in the file.
  const int32_t rights[] = {0, 0x1FFFFFFF, 0x1FFF7FFF, 0x600000C0, 0x8000};
  for (int n = 0; n < 25; ++n)
    trader += std::to_string(101 + n) + "|TRADER NAME LONGER|" + std::to_string(rights[n % 5]) + "|500000|400000|\r\n";
  ASSERT_EQ(Run(kMuntoLimitsCode, WriteText("CTRD.trd", trader), Lines("50")), Outcome::kDone);
  ExpectGolden("munto_trader_limits.txt", output_);  // 20 records a page
  ASSERT_EQ(Run(kMuntoLimitsCode, WriteText("CTRD.trd", trader), Lines("5")), Outcome::kDone);
  // 25 traders at five a page make five pages.
  EXPECT_EQ(std::count(output_.begin(), output_.end(), '\f'), 5);  // 4 breaks and the end
  std::string scrip = "Scripwise Limits|1001|16/12/2026|101|\r\nRELIANCE|500325|1000|2000|\r\nINFY|500209|3|4|\r\n";
  ASSERT_EQ(Run(kMuntoLimitsCode, WriteText("CTRD.tsl", scrip), Lines("1")), Outcome::kDone);
  ExpectGolden("munto_scrip_limits.txt", output_);
  // The refusals cover an unknown heading, an empty file and a heading with no records after it.
  const struct {
    std::string text;
    const char* reply;
  } refusals[] = {
      {"TraderWise Limits|1001|16/12/2026|101|\r\n101|X|0|1|2|\r\n", kMuntoPrintInProgress},
      {"", kLimitsHeaderError},
      {"Binary Limits|1001|16/12/2026|101|\r\n", kLimitsCountError},
  };
  for (const auto& r : refusals) {
    ui_.replies = {kMuntoPrintInProgress};
    EXPECT_EQ(Run(kMuntoLimitsCode, WriteText("BAD.trd", r.text), Lines("50")), Outcome::kFailed) << r.text;
    // A row with the progress text as its reply stands for "no reply of its own", and only the
    // outcome is checked for it.
    if (std::string(r.reply) != kMuntoPrintInProgress) {
      EXPECT_EQ(LastReply(), r.reply);
    }
    EXPECT_EQ(opened_, 0);
  }
}

TEST(MuntoRights, ColumnsOfTheRightsWord) {
  // The second and third words differ only in the bit 0x8000, and only Trd Sec changes from Y to
  // N, so that column follows this bit. Llim and BLim are Y only in the last word, the one with
  // the bits of 0x60000000 set. No Rgts is Y only for zero.
  const struct {
    int32_t word;
    const char* columns;  // No Rgts, UTrd, Trd Sec, N Deal, X Deal, Llim, BLim
  } cases[] = {
      {0, "YNNNNNN"},
      {0x1FFFFFFF, "NYYYYNN"},
      {0x1FFF7FFF, "NYNYYNN"},
      {0x600000C0, "NNNYYYY"},
  };
  for (const auto& c : cases) {
    const std::array<char, 7> y = MuntoRightsColumns(c.word);
    EXPECT_EQ(std::string(y.begin(), y.end()), c.columns) << c.word;
  }
}

TEST_F(MuntoJobs, BreakupThreeScripsAPage) {
  // Builds one full line of 76 fields: the scrip code, five periods of 13 fields each and ten
  // totals. A period has its days, 7 to 35 in steps of 7, two zeros and two clients of five
  // fields.
  auto line = [](int32_t code, int base, bool tabs, int netPosition) {
    std::string l = std::to_string(code) + "|";
    for (int g = 0; g < 5; ++g) {
      // The optional tab stands before the days, the first field of each period.
      l += std::string(tabs ? "\t" : "") + std::to_string(7 * (g + 1)) + "|0|0|";
      for (int c = 0; c < 2; ++c)
        l += std::to_string(c + 1 + g % 3) + "|" + std::to_string(base + g) + "|" + std::to_string(g) + "|" +
             std::to_string(c) + "|" + std::to_string(base) + "|";
    }
    // The seventh total carries the given net position; the others are base x 10 plus their place,
    // so with base 1 they run from 10 to 19.
    for (int t = 0; t < 10; ++t) l += std::to_string(t == 6 ? netPosition : base * 10 + t) + "|";
    return l + "\r\n";
  };
  // Four full lines, one of them with tabs, and a short fifth line that stops in its first period.
  // At three scrips a page they do not fit on one.
  const std::string text = line(500112, 1, false, -500) + line(500010, 2, true, 10) + line(500112, 3, false, 20) +
                           line(500209, 4, false, 30) + "500001|7|0|0|1|5|\r\n";
  MuntoControls c = Lines("3");
  c.brokerNumber = " ";
  ASSERT_EQ(Run(kMuntoBreakupCode, WriteText("CBRK.DAT", text), c), Outcome::kDone);
  ExpectGolden("munto_breakup.txt", output_);
  // Compares a field of the last client in the last period, where a tab that shifted or spoiled
  // the fields before it would show.
  EXPECT_EQ(ReadMuntoBreakupLine(line(1, 2, true, 3)).periods[4].clients[1].lendF,
            ReadMuntoBreakupLine(line(1, 2, false, 3)).periods[4].clients[1].lendF);
  const MuntoBreakupDetailRecord shortLine = ReadMuntoBreakupLine("500001|7|0|0|1|5|");
  // After the code, the days and two zeros, the line still holds the first two fields of one
  // client. The 5 is read and the fields that are not there become zero.
  EXPECT_EQ(shortLine.periods[0].clients[0].lendM, 5);
  EXPECT_EQ(shortLine.periods[0].clients[0].borrowM, 0);
  EXPECT_EQ(Run(kMuntoBreakupCode, WriteText("NONE.DAT", ""), Lines("3")), Outcome::kFailed);
  EXPECT_EQ(ui_.boxes.back(), "PRINTING BREAKUP REPORT: Zero Records !! Cannot Print");
}

TEST_F(MuntoJobs, ConversionWritesEachRecordAsStored) {
  std::vector<TradeFields> trades = DayTrades();
  // An id full of printf directives must come out unchanged, so stored text may never be used as a
  // format string.
  trades[0].clientId = "C%d%s";
  const fs::path in = Trades('C', trades);
  MuntoControls c;
  // The same name the dialog would propose for an input called CT161226.B07.
  c.outName = "CT161226.007";
  ASSERT_EQ(Run(kMuntoConvertCode, in, c), Outcome::kDone);
  ExpectGolden("munto_convert_trades.txt", output_);
  // Each of the seven records gets one line, the one with side 'B' included, and lines end in a
  // bare line feed.
  EXPECT_EQ(std::count(output_.begin(), output_.end(), '\n'), 7);
  EXPECT_EQ(output_.find('\r'), std::string::npos);
  EXPECT_NE(output_.find("|C%d%s|S|L|5001|7|245/2026|\n"), std::string::npos);
  EXPECT_NE(output_.find("|10000123|3|"), std::string::npos);  // the odd lot's order number unchanged
  // 705 is 700 plus the quantity of 5, which finds the last record of the day.
  EXPECT_NE(output_.find("500325|INFY|705|12345|5|"), std::string::npos);
  const fs::path query = Queries('B', {Query(101, 500010, "SCRIP", -3, 12345, 5, 'V', "C400", "11:00:00")});
  c.outName = "CB161226.DAT";
  ASSERT_EQ(Run(kMuntoConvertCode, query, c), Outcome::kDone);
  // The whole line fixes the order of the fields. The trade number is 900 + 5 = 905, and the
  // negative lending days keep their sign.
  EXPECT_EQ(output_, "11|101|500010|SCRIP|12345|5|1003|9|11:00:00|2026/12/16|C400|V|905|-3|245/2026|\n");
  c.outName = "";
  // Unlike a print job, the conversion has no printer to fall back on, so an empty name is refused
  // even though toFile was not set.
  EXPECT_EQ(Run(kMuntoConvertCode, query, c), Outcome::kRefused);
  EXPECT_EQ(LastReply(), kMuntoOutputBlank);
}

TEST_F(MuntoJobs, ConvertOutputNames) {
  const fs::path trades = Trades('C', {}, "CT161226.B01");
  const fs::path query = Queries('C', {}, "CB161226.BIN");
  // For trades the 'B' of the ending becomes '0', so B01 gives 001, while a broker query gets the
  // ending DAT.
  EXPECT_EQ(MakeConvertOutputName(trades), "CT161226.001");
  EXPECT_EQ(MakeConvertOutputName(query), "CB161226.DAT");
  // The file does not exist, so nothing can be read from it, and the name still follows the rule
  // for trades.
  EXPECT_EQ(MakeConvertOutputName(folder_ / "missing.B02"), "missing.002");
  EXPECT_EQ(MakeConvertOutputName(folder_ / "AB"), "AB");  // too short for its rule
  // The header marks a query, but the name has no ending to replace and stays as it is.
  EXPECT_EQ(MakeConvertOutputName(Write("CB", testexchange::ReportFileBytes(testexchange::GoldenHeader('C', 'B'), {}))),
            "CB");
}

}  // namespace dorvik::munto_test

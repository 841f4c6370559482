// The broker query report through its one run: a scripted ui, memory output,
// files made of the shared golden broker query record and the generator's
// record builders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "dorvik/reports/broker_query_report.h"
#include "dorvik/reports/broker_query_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "dorvik/tests/report_test_support.h"
#include "testing/generators/report_files.h"

namespace dorvik {
namespace {

namespace fs = std::filesystem;
using namespace dorvik::testing;
using testexchange::BrokerQueryFields;
using Records = testexchange::BrokerQueryLayout;  // the generator's record layouts

// The search restarts one character past a match, so overlapping matches count: "aa" is found
// twice in "aaa". An empty `what` gives the text's length plus one.
size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A record of the golden one with the fields a case changes.
BrokerQueryFields Entry(char side, char kind, int64_t order, int32_t trader, const std::string& scrip,
                        const std::string& client, const std::string& time, int32_t rate, int32_t quantity) {
  // Fields not set below, such as the scrip group and settlement, keep the golden record's values,
  // so the expected lines also depend on GoldenBrokerQuery(). Rates are whole numbers: 245050
  // prints as 2450.50 in a 'V' file.
  BrokerQueryFields q = testexchange::GoldenBrokerQuery();
  q.side = side;
  q.kind = kind;
  q.orderNumber = order;
  q.traderId = trader;
  q.scripId = scrip;
  q.clientId = client;
  q.time = time;
  q.rate = rate;
  q.quantity = quantity;
  return q;
}

// Member 1001's day: two scrips, both sides, listed and other order types,
// one side letter neither 'B' nor 'S'.
std::vector<BrokerQueryFields> Day() {
  // An order number carries the member above fourteen lower digits: 1001 x 10^14 + 55 is
  // 100100000000000055, which the first entry prints in full.
  constexpr int64_t kBase = 1001LL * 100000000000000LL;
  return {
      Entry('S', 'L', kBase + 55, 22, "RELIANCEIND", "CLIENT00000", "09:15:07", 245050, 25),
      Entry('B', 'L', kBase + 56, 22, "RELIANCEIND", "C2", "09:15:07", 245000, 40),
      Entry('B', 'O', 5, 12, "INFY", "C1", "09:20:00", 150000, 10),
      Entry('S', 'G', kBase + 77, 7, "INFY", "C1", "09:21:00", 151000, 4),
      Entry('X', 'C', kBase + 78, 7, "INFY", "C3", "09:22:00", 100, 1),
  };
}

// File() builds the bytes in memory, Run() writes them into the test's own folder and drives the
// report, and the result is read from output_, openedName_, opened_ and ui_. Run() clears output_
// and opened_ but leaves ui_ alone, so a test with several runs has to replace ui_ between them
// and set the answers before calling Run().
class BrokerQueryReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time apart; they write inputs of
    // the same name, such as Br121226.BIN.
    folder_ = fs::temp_directory_path() / ("dorvik_brkqry_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The type letter and record layout aren't checked against each other, so the caller must pair
  // them, or mismatch them on purpose, as with an 'N' header over 160-byte records. `partial` adds
  // that many bytes of an unfinished record at the end.
  std::vector<uint8_t> File(char type, int day, int month, int year, const std::vector<BrokerQueryFields>& entries,
                            Records layout, char kind = 'B', size_t partial = 0) {
    testexchange::FileHeaderFields h;
    h.type = type;
    h.kind = kind;
    h.day = day;
    h.month = month;
    h.year = year;
    std::vector<std::vector<uint8_t>> records;
    for (const BrokerQueryFields& q : entries) records.push_back(testexchange::BrokerQueryRecordBytes(layout, q));
    return testexchange::ReportFileBytes(h, records, partial);
  }

  // Options are taken by value, so setting the folder here leaves the caller's copy alone. The
  // check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
  // value.
  RunResult Run(const std::vector<uint8_t>& bytes, BrokerQueryOptions options, bool lending = false,
                const char* name = "Br121226.BIN", bool sinkOpens = true) {
    const fs::path input = folder_ / name;
    EXPECT_TRUE(testexchange::WriteReportFile(input, bytes));
    options.outputFolder = folder_;
    output_.clear();
    opened_ = 0;
    SinkOpener open = [this, sinkOpens](const std::string& outName) -> std::unique_ptr<ReportSink> {
      // Counted before the refusal, so opened_ tells whether an output was asked for even when the
      // report gets a null sink.
      ++opened_;
      openedName_ = outName;
      if (!sinkOpens) return nullptr;
      return std::make_unique<MemorySink>(output_);
    };
    return RunBrokerQueryReport({input, lending}, options, open, ui_);
  }

  // The lower-case name reaches the opener as BRK.TXT. Lines per page stay at their default, on
  // which the fifty-record pages of a later test depend.
  static BrokerQueryOptions ToFile(bool netPosition = false) {
    BrokerQueryOptions o;
    o.toFile = true;
    o.outName = "brk.txt";
    o.netPosition = netPosition;
    return o;
  }

  fs::path folder_;
  std::string output_;
  std::string openedName_;
  int opened_ = 0;
  ScriptedUi ui_;
};

// A listed type in a current 160-byte file gives the order number itself, a listed type otherwise
// its last nine digits x 1000 + trader, and other types the whole number x 1000 + trader. Member
// base + 1234567891234 keeps 567891234 and with trader 7 gives 567891234007. In the wrapping row
// INT64_MAX x 1000 + 1 comes to -999.
TEST(BrokerQueryNumbers, TransactionNumbersByTypeLayoutAndAge) {
  constexpr int64_t kMemberBase = 100000000000000LL;  // member 1
  const struct {
    char type;
    int64_t order;
    int32_t trader;
    int recordSize;
    bool current;
    int64_t expected;
  } cases[] = {
      {'O', 5, 12, 132, false, 5012},                     // other types: order x 1000 + trader
      {'O', 5, 12, 160, true, 5012},
      {'L', kMemberBase + 5, 7, 132, false, 5007},        // listed: last nine digits and the trader
      {'L', kMemberBase + 5, 7, 160, false, 5007},        // an older or lending file
      {'L', kMemberBase + 5, 7, 160, true, kMemberBase + 5},  // a current file: the order number itself
      {'G', kMemberBase + 5, 7, 132, false, (kMemberBase + 5) * 1000 + 7},  // 'G' is listed only at 160
      {'G', kMemberBase + 5, 7, 160, true, kMemberBase + 5},
      {'L', kMemberBase + 1234567891234, 7, 132, false, 567891234007},
      // Products wrap as two's complement, never trap.
      {'O', INT64_MAX, 1, 132, false, static_cast<int64_t>(static_cast<uint64_t>(INT64_MAX) * 1000u + 1u)},
  };
  for (const auto& c : cases) {
    BrokerQueryEntry e;
    e.orderType = c.type;
    e.orderNumber = c.order;
    e.traderId = c.trader;
    EXPECT_EQ(BrokerQueryTransactionNumber(e, 1, c.recordSize, c.current), c.expected)
        << c.type << " " << c.order << " at " << c.recordSize;
  }
}

// The scrip group answer chooses between layouts 1 and 3, an old file takes the next number up,
// and lending gives 2 at either age.
TEST(BrokerQueryNumbers, LayoutByScripGroupAgeAndLending) {
  const struct {
    bool group, old, lending;
    int layout;
  } cases[] = {{true, false, false, 1}, {true, true, false, 2},  {false, false, false, 3},
               {false, true, false, 4}, {false, false, true, 2}, {false, true, true, 2}};
  // The first argument is 0 when the scrip group is wanted and 1 when it isn't, the reverse of the
  // table's bool.
  for (const auto& c : cases)
    EXPECT_EQ(BrokerQueryLayout(c.group ? 0 : 1, c.old, c.lending), c.layout) << c.group << c.old << c.lending;
}

// By time, id 3 is earliest; the three at 10:00:00 go by client, C1 (ids 2 and 4, in file order)
// before C2 (id 1), which gives 3, 2, 4, 1. Keeping file order for equal keys needs a stable sort.
TEST(BrokerQuerySort, TiesBreakByTheSecondKeyThenKeepFileOrder) {
  auto entry = [](int32_t trader, const char* time, const char* client, const char* scrip, int64_t id) {
    BrokerQueryEntry e;
    e.traderId = trader;
    e.tradeTime = time;
    e.clientId = client;
    e.scripId = scrip;
    e.tradeId = id;
    return e;
  };
  const std::vector<BrokerQueryEntry> file = {entry(2, "10:00:00", "C2", "B", 1), entry(1, "10:00:00", "C1", "A", 2),
                                              entry(1, "09:00:00", "C9", "B", 3), entry(2, "10:00:00", "C1", "A", 4)};
  const struct {
    BrokerQuerySort sort;
    std::vector<int64_t> order;
  } cases[] = {
      {BrokerQuerySort::kTime, {3, 2, 4, 1}},      // same time: by client; same client: file order
      {BrokerQuerySort::kTrader, {2, 3, 4, 1}},    // same trader: by scrip id
      {BrokerQuerySort::kClientId, {2, 4, 1, 3}},  // same client and scrip: file order
  };
  for (const auto& c : cases) {
    // SortBrokerQuery works in place, so each case needs a fresh copy; ties would otherwise keep
    // the previous case's order and not the file's.
    std::vector<BrokerQueryEntry> entries = file;
    SortBrokerQuery(entries, c.sort);
    std::vector<int64_t> ids;
    for (const BrokerQueryEntry& e : entries) ids.push_back(e.tradeId);
    EXPECT_EQ(ids, c.order) << static_cast<int>(c.sort);
  }
}

// The four 160-byte layouts and the 132- and 142-byte lists whole, each with
// its net position.
TEST_F(BrokerQueryReport, ListsAndNetPositionsWhole) {
  // The 2026 date gives the current layouts and 21 May 2009 the older ones. The same Day() entries
  // go into each form, so changing Day() changes the golden files too.
  const struct {
    const char* golden;
    char type;
    int day, month, year;
    Records layout;
    bool group;
    bool lending;
    const char* name;
  } forms[] = {
      {"brkqry_160_layout1.txt", 'V', 12, 12, 2026, Records::k160, true, false, "Br121226.BIN"},
      {"brkqry_160_layout2.txt", 'V', 21, 5, 2009, Records::k160, true, false, "Br210509.BIN"},
      {"brkqry_160_layout3.txt", 'V', 12, 12, 2026, Records::k160, false, false, "Br121226.BIN"},
      {"brkqry_160_layout4.txt", 'V', 21, 5, 2009, Records::k160, false, false, "Br210509.BIN"},
      {"brkqry_160_lending.txt", 'V', 12, 12, 2026, Records::k160, false, true, "Br121226.SBIN"},
      {"brkqry_132.txt", 'N', 21, 5, 2009, Records::k132, false, false, "Br210509.BIN"},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.golden);
    ui_ = {};
    // A plain 'V' file asks two questions, first about the scrip group and then whether the file
    // information is correct. The other forms run with no scripted answers and still have to
    // complete.
    if (f.type == 'V' && !f.lending) ui_.answers = {f.group ? platform::IDYES : platform::IDNO, platform::IDYES};
    const RunResult r = Run(File(f.type, f.day, f.month, f.year, Day(), f.layout), ToFile(true), f.lending, f.name);
    ASSERT_EQ(r.end, RunEnd::kComplete) << (ui_.boxes.empty() ? "" : ui_.boxes.back());
    EXPECT_EQ(ui_.boxes.back(), "PRINTING BRKQRY: PRINTING COMPLETE");
    EXPECT_EQ(ui_.busy, 0);
    ExpectGolden(f.golden, output_);
  }
  // The lending scheme's 142-byte list: lend and borrow halves, one entry of
  // another side letter that prints nothing but borrows in the net position.
  std::vector<BrokerQueryFields> lending = Day();
  const char sides[] = {'S', 'M', 'T', 'V', 'Z'};
  // `sides` is indexed by the entries of Day() and needs a letter for each: a sixth entry there
  // calls for a sixth letter here.
  for (size_t i = 0; i < lending.size(); ++i) {
    lending[i].side = sides[i];
    lending[i].confirmationWord = 12;
    lending[i].secondConfirmationWord = 3;
  }
  ui_ = {};
  ASSERT_EQ(Run(File('B', 12, 12, 2026, lending, Records::k142), ToFile(true), false, "BB121226.BIN").end,
            RunEnd::kComplete);
  ExpectGolden("brkqry_142.txt", output_);
}

TEST_F(BrokerQueryReport, TheRunAsksItsQuestionsAndSaysWhatItPrinted) {
  ui_.answers = {platform::IDYES, platform::IDYES};
  ASSERT_EQ(Run(File('V', 12, 12, 2026, Day(), Records::k160), ToFile(true)).end, RunEnd::kComplete);
  ASSERT_EQ(ui_.boxes.size(), 3u);
  EXPECT_EQ(ui_.boxes[0], "Broker Query Printing: Do you want to print with Scrip Group & Settlement number?");
  EXPECT_EQ(ui_.boxes[1],
            "INFORMATION: File Type: Normal\n\nMemberId=1001\n\nTime 15 : 31 : 02\n\nDate 2026/12/12\n\n"
            "Records in the File=5\n\nIs it Correct?\n\n");
  EXPECT_EQ(openedName_, "BRK.TXT");
  // The order matters: the list in progress, the list printed, the net position in progress, both
  // printed, and last an empty text that clears the reply.
  EXPECT_EQ(ui_.replies, (std::vector<std::string>{kBrokerInProgress, kBrokerPrinted, kBrokerNetInProgress,
                                                   kBrokerAndNetPrinted, ""}));
  // Layout 1: the full order number in 17 characters, then the scrip group,
  // settlement, stamp and client type under it.
  EXPECT_NE(output_.find("|  22|      |         |          |RELIANCEIND|500010|      |       25|   2450.50|"
                         "CLIENT00000|100100000000000055L|  7001|09:15:07|\n"
                         "|____|______|_________|__________|___________|______|______|_________|__________|___________|"),
            std::string::npos)
      << output_;
  EXPECT_NE(output_.find("\n| A  |        245/2026|       09:14:59|CLIENT|\n"), std::string::npos);
  // An order type outside the list: order number x 1000 + trader.
  EXPECT_NE(output_.find("|         C1|             5012O|  7001|09:20:00|\n"), std::string::npos);
  // A side neither 'B' nor 'S' prints nothing; the net position counts it sold.
  EXPECT_EQ(Count(output_, "|    C3|"), 0u);
  // INFY was sold 4 at 1510.00 plus the 'X' entry's 1 at 1.00, so the average is 6041.00 / 5 =
  // 1208.20. Without the 'X' entry it would be 1510.00.
  EXPECT_NE(output_.find("|           INFY|             10|        1500.00|              5|        1208.20|"), std::string::npos);
}

TEST_F(BrokerQueryReport, PagesHoldLinesPerPageRecords) {
  std::vector<BrokerQueryFields> many;
  for (int i = 0; i < 120; ++i) {
    BrokerQueryFields q = testexchange::GoldenBrokerQuery();
    // Trade numbers run from 1000 to 1119, so the first record can be recognised by its number.
    q.tradeNumber = static_cast<uint32_t>(1000 + i);
    many.push_back(q);
  }
  ui_.answers = {platform::IDNO, platform::IDYES};
  // The net position stays off: its text ends in a form feed of its own, which would add to the
  // count below.
  ASSERT_EQ(Run(File('V', 12, 12, 2026, many, Records::k160), ToFile()).end, RunEnd::kComplete);
  EXPECT_EQ(Count(output_, "\f"), 3u);
  EXPECT_EQ(Count(output_, "Page:"), 3u);
  for (const char* page : {"Page: 1\n", "Page: 2\n", "Page: 3\n"}) EXPECT_NE(output_.find(page), std::string::npos) << page;
  // 50, 50 and 20 records, each page closed by its rule and a form feed.
  const size_t second = output_.find("Page: 2"), third = output_.find("Page: 3");
  // The text before "Page: 2" holds the whole first page: 50 record lines plus the single "|
  // 1000|" make 51.
  EXPECT_EQ(Count(output_.substr(0, second), "|  1000|") + Count(output_.substr(0, second), "09:15:07|\n"), 51u);
  EXPECT_EQ(Count(output_.substr(third), "09:15:07|\n"), 20u);
  EXPECT_NE(output_.find("|_______________|" + std::string(110, '_') + "\n\f"), std::string::npos);
  EXPECT_NE(output_.find("|_______________|" + std::string(110, '_') + "|\n\f"), std::string::npos);
}

// After the scrip come bought quantity and average, sold quantity and average, net quantity, net
// value (bought minus sold) and break-even price. Selling 10 at 100.50 gives -10, -1005.00 and
// 100.50. When the quantities cancel out, the value is still 1000.00 - 1100.00 = -100.00, but
// there is no quantity to divide by and the price is 0.00.
TEST_F(BrokerQueryReport, NetPositionEdges) {
  struct Case {
    const char* what;
    char type;
    std::vector<BrokerQueryFields> entries;
    // A piece to be found in the output, not the whole text. Rates in the 'B' case count
    // ten-thousandths, so 3333350 is 333.335 and three make 1000.005; the 'V' cases count
    // hundredths.
    std::string line;
  };
  const Case cases[] = {
      {"only sold", 'V',
       {Entry('S', 'L', 1, 1, "ONLYSOLD", "C1", "10:00:00", 10050, 10)},
       "|       ONLYSOLD|              0|           0.00|             10|         100.50|            -10|"
       "       -1005.00|         100.50|"},
      {"cancelling out", 'V',
       {Entry('B', 'L', 1, 1, "EVEN", "C1", "10:00:00", 10000, 10), Entry('S', 'L', 2, 1, "EVEN", "C1", "10:01:00", 11000, 10)},
       "|           EVEN|             10|         100.00|             10|         110.00|              0|"
       "        -100.00|           0.00|"},
      {"lending, truncated and positive", 'B',
       {Entry('M', 'L', 1, 1, "LENT", "C1", "10:00:00", 3333350, 3)},
       // -1000.005 is held as -1000.00499..., so the value prints -1000.00;
       // the break-even price is truncated and never negative.
       "|           LENT|              0|           0.00|              3|         333.33|             -3|"
       "       -1000.00|         333.33|"},
      {"an empty file", 'V', {}, std::string(69 - 17, ' ') + "Total Net Value =           0.00\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_ = {};
    ui_.answers = c.type == 'V' ? std::deque<int>{platform::IDNO, platform::IDYES} : std::deque<int>{platform::IDYES};
    const RunResult r = Run(File(c.type, 12, 12, 2026, c.entries,
                                 c.type == 'B' ? Records::k142 : Records::k160),
                            ToFile(true));
    ASSERT_EQ(r.end, RunEnd::kComplete) << (ui_.boxes.empty() ? "" : ui_.boxes.back());
    // An empty file still yields a total of 0.00 and a form feed. Its 69 - 17 = 52 spaces put the
    // end of the 17-character label "Total Net Value =" 69 characters in.
    EXPECT_NE(output_.find(c.line), std::string::npos) << output_;
  }
}

// Every refusal: its box, no output opened, the dialog reset.
TEST_F(BrokerQueryReport, RefusalsResetTheDialogWithTheirMessage) {
  const std::vector<uint8_t> good = File('V', 12, 12, 2026, Day(), Records::k160);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    BrokerQueryOptions options;
    std::deque<int> answers;
    std::string box;  // the last box
    bool opened;      // the output was asked for
    bool sinkOpens;
  };
  BrokerQueryOptions noName = ToFile();
  noName.outName = "";
  noName.toFile = true;
  BrokerQueryOptions badName = ToFile();
  badName.outName = "brk-1.txt";
  BrokerQueryOptions sameName = ToFile();
  // This differs from the input's name, Br121226.BIN, in case alone and must still be refused as
  // the same file.
  sameName.outName = "br121226.bin";
  BrokerQueryOptions printer;  // "Printer"
  std::vector<uint8_t> kindT = File('V', 12, 12, 2026, Day(), Records::k160, 'T');
  std::vector<uint8_t> typeX = File('X', 12, 12, 2026, Day(), Records::k160);
  const std::vector<uint8_t> shortFile(good.begin(), good.begin() + 10);
  // In "answered No" the first No merely declines the scrip group; the second, to the file
  // information, ends the run. In the printer row both questions pass and the null sink brings the
  // refusal, so it is the one row with `opened` true.
  Case cases[] = {
      {"kind T after the question", kindT, ToFile(), {platform::IDYES}, "BROKER QUERY PRINTING: " + std::string(kNotABrokerQueryFile), false, true},
      {"type X", typeX, ToFile(), {}, "BROKER QUERY PRINTING: Error in input file", false, true},
      {"shorter than its header", shortFile, ToFile(), {}, "BROKER QUERY PRINTING: Error in input file", false, true},
      {"answered No", good, ToFile(), {platform::IDNO, platform::IDNO}, "BRK QRY PRINTING: QUITTING BROKER QUERY PRINTING", false, true},
      {"no output name", good, noName, {}, "BROKER QUERY PRINTING: Please give OutFile Name.", false, true},
      {"a hyphen in the name", good, badName, {}, "BROKER QUERY PRINTING: Invalid Characters in OutFile Name", false, true},
      {"the input's own name", good, sameName, {}, "BROKER QUERY PRINTING: Input and Output Filenames cannot be the same", false, true},
      {"the printer refuses", good, printer, {platform::IDNO, platform::IDYES}, "BROKER QUERY PRINTING: Check Your Printer", true, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_ = {};
    ui_.answers = c.answers;
    const RunResult r = Run(c.bytes, c.options, false, "Br121226.BIN", c.sinkOpens);
    EXPECT_EQ(r.end, RunEnd::kReset);
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(ui_.boxes.back(), c.box);
    EXPECT_EQ(opened_ > 0, c.opened);
    // A refusal has to undo the busy state and clear the reply, or the dialog would go on showing
    // work in progress.
    EXPECT_EQ(ui_.busy, 0);
    EXPECT_EQ(ui_.replies.back(), "");
  }
  // No file chosen; lines per page out of range is said and 50 used.
  ui_ = {};
  BrokerQueryOptions zero = ToFile();
  zero.linesPerPage = "0";
  // The opener is null, so the run has to end before asking for an output. The two boxes in this
  // order show that the bad lines-per-page value is reported first and doesn't itself stop the
  // run.
  EXPECT_EQ(RunBrokerQueryReport({}, zero, nullptr, ui_).end, RunEnd::kReset);
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_EQ(ui_.boxes[0], "PRINTING BRKQRY: Lines per page cannot be '>50 or '<1'");
  EXPECT_EQ(ui_.boxes[1], "BROKER QUERY PRINTING: The input file is required for processing.");
}

TEST_F(BrokerQueryReport, ALendingNamedNFileReadsAs160ByteRecordsAndDropsAPartRecord) {
  // The lending flag makes an 'N' file's records 160 bytes and not 132. The count of 5 checks both
  // points: 5 x 160 + 100 = 900 bytes hold five whole records of 160 but six of 132.
  const std::vector<uint8_t> bytes = File('N', 12, 12, 2026, Day(), Records::k160, 'B', 100);
  ASSERT_EQ(Run(bytes, ToFile(), true, "Br121226.SBIN").end, RunEnd::kComplete);
  EXPECT_NE(ui_.boxes.front().find("Records in the File=5\n"), std::string::npos) << ui_.boxes.front();
  EXPECT_EQ(ui_.boxes.front().find("Scrip Group"), std::string::npos) << "a lending file is never asked";
  EXPECT_NE(output_.find("ZAG SHARE HOLDING LTD."), std::string::npos);
  EXPECT_NE(output_.find("Borrow from"), std::string::npos);
  EXPECT_NE(output_.find("Lend to"), std::string::npos);
}

}  // namespace
}  // namespace dorvik

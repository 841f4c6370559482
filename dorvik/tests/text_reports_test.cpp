// The '|'-text reports: touchlines, trader limits, 6A7A and break-up data,
// each layout whole against tests/golden/, their readers' edge cases and
// the refusals of a print, none of which ends the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "dorvik/reports/breakup_report.h"
#include "dorvik/reports/six_a_seven_a_report.h"
#include "dorvik/reports/touchlines_report.h"
#include "dorvik/reports/trader_limits_report.h"
#include "dorvik/tests/report_test_support.h"

namespace dorvik::text_reports_test {

namespace fs = std::filesystem;
using namespace dorvik::testing;

// gtest builds a new fixture object for each test, so the ui, the captured outputs and the list of
// opened names start empty every time. The folder name joins the process id and the test's name,
// which keeps tests running side by side out of each other's files. A test that runs several cases
// in one body has to reset the ui or the outputs itself.
class TextReports : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dorvik_text_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the text to the test's folder and returns options that print it to a file. Binary mode
  // keeps "\r\n" and a lone '\n' as the test spells them. The unnamed stream closes at the end of
  // its statement, so the whole text is on disk before a report opens it. A second call with the
  // same name replaces the file.
  TextReportInput Input(const std::string& name, const std::string& text, bool lending = false) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    TextReportInput in;
    in.path = path;
    in.lendingFile = lending;
    in.toFile = true;
    in.outName = "out.txt";
    in.outputFolder = folder_;
    return in;
  }
  // An input that opens and then cannot be read: this process's memory,
  // whose first page is not mapped.
  TextReportInput UnreadableInput(const std::string& name) {
    TextReportInput in = Input(name, "");
    // The plain file has to go first, because create_symlink throws when the path exists. When a
    // test calls this twice with one name, remove takes away the earlier link and not what it
    // points to.
    fs::remove(in.path);
    fs::create_symlink("/proc/self/mem", in.path);
    return in;
  }
  // Captures the output by its name; "PRN" fails when `printerFails`.
  SinkOpener Opener() {
    // The lambda holds the fixture's address, so it must not outlive the test. Each sink writes
    // into its own entry of the map, and a std::map entry stays in place while other names are
    // added. Clearing the map is therefore done only after a run has ended.
    return [this](const std::string& name) -> std::unique_ptr<ReportSink> {
      // The refusal comes before the name is recorded, so a printer that fails leaves `opened`
      // empty, and the refusal tests can check that for all their cases at once.
      if (printerFails && name == "PRN") return nullptr;
      opened.push_back(name);
      return std::make_unique<MemorySink>(outputs[name]);
    };
  }
  fs::path folder_;
  bool printerFails = false;
  std::vector<std::string> opened;
  std::map<std::string, std::string> outputs;
  ScriptedUi ui;
};

// The search restarts one character after each match and not after its end, so overlapping matches
// count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, std::string_view piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// --- Touchlines ---

const std::string kSavedTouchlines =
    "Date  = 14-03-26|Time  = 10:30|Index =  1234.56|\r\n"
    "ACC        |500410|296835|296845|0|296875|-5|296865|2400|\r\n"
    "abc        |500001|104367|104368|104369|104371|104366|104370|0|\r\n"
    "USDINR26MAR|3000001|6428.37|6428.62|6428.87|6429.37|6428.12|6429.12|200|\r\n"
    "ABB        |500002|109486|109491|109496|109506|109481|109501|300|\r\n"
    "TWELVECHARSX|7|1|2|3|4|5|6|7|\r\n"
    "\r\n";

// Five scrip rows at four to a page carry the last one onto a second page, so the golden text
// covers a page break as well as the cells. No sort is set, so the order in the golden file is
// that of the default options.
TEST_F(TextReports, NormalTouchlinesPrintBySortedIdWithBlankCellsAndRupeePrices) {
  TouchlinesOptions o;
  o.input = Input("WATCH.SAV", kSavedTouchlines);
  o.linesPerPage = "4";
  const RunResult r = RunTouchlinesReport(o, Opener(), ui);
  // The boxes are printed when this fails, because a refused run gives its reason there and the
  // end value alone does not tell which check stopped it.
  ASSERT_EQ(r.end, RunEnd::kComplete) << ::testing::PrintToString(ui.boxes);
  EXPECT_EQ(ui.boxes.back(), "PRINTING TLINES:    Printing Complete. ");
  EXPECT_EQ(ui.replies.back(), "Printing Complete.");
  EXPECT_EQ(ui.busy, 0);
  // The input asked for "out.txt" and the text is found under "OUT.TXT": the report upper-cases
  // the output name before it calls the opener.
  ExpectGolden("touchlines_normal.txt", outputs["OUT.TXT"]);
}

TEST_F(TextReports, MuntoTouchlinesOfALendingFileShiftPastAnEmptyField) {
  TouchlinesOptions o;
  // Both lines have twelve fields, but SCRIPA's third is empty and its 12345 stands fourth, where
  // SCRIPB has the same number third. The reader has to step over the gap, or SCRIPA's values
  // would print one column off.
  o.input = Input("LEND.SSAV",
                  "15-12-26|10:15:02|MUNTO|\n"
                  "SCRIPB     |500020|12345|500|-150|0|500|275|10000|10050|42|OPEN|\n"
                  "SCRIPA     |500010||12345|500|150|0|0|0|0|0|0|\n",
                  true);
  o.munto = true;
  // The file lists 500020 before 500010, so the golden order comes out right only if the sort by
  // code takes place.
  o.sort = TouchlineSort::kScripCode;
  ASSERT_EQ(RunTouchlinesReport(o, Opener(), ui).end, RunEnd::kComplete);
  EXPECT_EQ(ui.boxes.back(), "PRINTING MUNTO TLINES:    Printing Complete. ");
  ExpectGolden("touchlines_munto.txt", outputs["OUT.TXT"]);
}

TEST_F(TextReports, ALendingSaveInTheNormalLayoutNamesTheSchemeAndLeavesTheIndexOut) {
  TouchlinesOptions o;
  // The text is the one the normal print uses; only the lending flag and the file name differ.
  // What changes in the output, the scheme's name, the L_Rate heading and the missing Index,
  // therefore comes from the scheme and not from the data.
  o.input = Input("LEND.SSAV", kSavedTouchlines, true);
  ASSERT_EQ(RunTouchlinesReport(o, Opener(), ui).end, RunEnd::kComplete);
  const std::string& out = outputs["OUT.TXT"];
  EXPECT_NE(out.find("ZAG SHARE HOLDING LTD.   <NORMAL TOUCHLINES>"), std::string::npos);
  EXPECT_NE(out.find("|  L_Rate  "), std::string::npos);
  EXPECT_NE(out.find("\n        Date  = 14-03-2026            Time  = 10:30 \n\n"), std::string::npos);
  EXPECT_EQ(out.find("Index"), std::string::npos);
}

// Asks for 51 lines, one over the limit. The report objects in its first box and still prints, at
// 50 a page, so rows S100 to S149 fill page one and S150 stands alone on page two.
TEST_F(TextReports, FiftyOneRowsAtFiftyLeaveOneRowOnTheSecondPage) {
  std::string text = "Date  = 01-01-26|Time  = 09:15|Index =     1.00|\n";
  for (int i = 0; i < 51; ++i) text += "S" + std::to_string(100 + i) + "|" + std::to_string(500100 + i) + "|1|1|1|1|1|1|1|\n";
  TouchlinesOptions o;
  o.input = Input("MANY.sav", text);
  o.linesPerPage = "51";
  ASSERT_EQ(RunTouchlinesReport(o, Opener(), ui).end, RunEnd::kComplete);
  // The objection is the first box and the run goes on after it, so it has to be looked for at the
  // front, with the completion text coming later.
  EXPECT_EQ(ui.boxes.front(), "PRINTING TLINES: Lines per page cannot be '>50 or '<1'");
  const std::string& out = outputs["OUT.TXT"];
  const size_t second = out.find("PgNum 2");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(Count(out.substr(second), "|       S150|"), 1u);
  // The id is right-aligned in eleven places, so "S100" has seven blanks before it. The piece
  // matches the start of every id from S100 to S150, 51 in all, over both pages.
  EXPECT_EQ(Count(out, "|       S1"), 51u);
  // Two pages give two form feeds, one more than the single break between them. The trades report
  // differs here, with one fewer than its pages.
  EXPECT_EQ(Count(out, "\f"), 2u);
}

// The century turns between 98 and 99: 98 becomes 2098 and 99 becomes 1999. Text after the two
// digits is dropped, as "09x" gives 2009, and a date without a year comes back unchanged.
TEST_F(TextReports, TouchlineDatesWidenTheirYear) {
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{{"Date  = 14-03-98", "Date  = 14-03-2098"},
                                                                         {"Date  = 14-03-99", "Date  = 14-03-1999"},
                                                                         {"Date  = 14-03-09x", "Date  = 14-03-2009"},
                                                                         {"Date  = 14-03", "Date  = 14-03"}})
    EXPECT_EQ(NormalTouchlineDate(in), out);
}

// Each case breaks one rule and expects its own text. A file with only its heading line counts as
// zero scrips, just as an empty one does. The last case has no output name either, yet it is
// refused for the printer: a name is asked for only when printing to a file.
TEST_F(TextReports, TouchlinePrintsRefuseAndReset) {
  struct Case {
    std::string name, text, outName;
    bool toFile;
    std::string box;
  } cases[] = {
      {"EMPTY.SAV", "", "A", true, "PRINTING TLINES: Zero Scrips !! Cannot Print"},
      {"ONE.SAV", "Date  = 14-03-26|Time  = 10:30|Index =     0.00|\n", "A", true,
       "PRINTING TLINES: Zero Scrips !! Cannot Print"},
      {"WATCH.TXT", kSavedTouchlines, "A", true, "PRINTING TLINES: File name not valid.Enter *.SAV or *.SSAV"},
      {"WATCH.SAV", kSavedTouchlines, "", true, "PRINTING TLINES: Please give OutFile Name"},
      {"WATCH.SAV", kSavedTouchlines, "A B", true, "PRINTING TLINES: Invalid Characters in OutFile Name"},
      {"WATCH.SAV", kSavedTouchlines, "", false, "PRINTING TLINES: Check Your Printer"},
  };
  // Set for the whole table, but only the case that prints to the printer asks for "PRN", so the
  // others are not touched by it.
  printerFails = true;
  for (const Case& c : cases) {
    // A fresh ui for each case, so the last box seen below belongs to this case and cannot be left
    // over from the one before.
    ui = {};
    TouchlinesOptions o;
    o.input = Input(c.name, c.text);
    o.input.outName = c.outName;
    o.input.toFile = c.toFile;
    EXPECT_EQ(RunTouchlinesReport(o, Opener(), ui).end, RunEnd::kReset) << c.box;
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back(), c.box);
    EXPECT_EQ(ui.busy, 0);
  }
  EXPECT_TRUE(opened.empty());
  ui = {};
  // Options made by default hold no input path, which is refused with its own text, ahead of any
  // check on the file's name or contents.
  TouchlinesOptions none;
  EXPECT_EQ(RunTouchlinesReport(none, Opener(), ui).end, RunEnd::kReset);
  EXPECT_EQ(ui.boxes.back(), "PRINTING TLINES: The input file is required for processing.");
}

// Opening succeeds here and the first read fails, so a reader that checks only the open would take
// the file for an empty one and answer "Zero Scrips". Each layout has to report its own "Error In
// Opening" text, then reset with busy back at 0 and no output opened.
TEST_F(TextReports, AnInputThatOpensButCannotBeReadIsRefusedByItsLayoutsText) {
  for (const bool munto : {false, true}) {
    ui = {};
    TouchlinesOptions o;
    o.munto = munto;
    o.input = UnreadableInput("WATCH.SAV");
    EXPECT_EQ(RunTouchlinesReport(o, Opener(), ui).end, RunEnd::kReset);
    EXPECT_EQ(ui.boxes.back(), munto ? "PRINTING MUNTO TLINES: Error In Opening Munto Touchlines File"
                                     : "PRINTING TLINES: Error In Opening Touchlines File");
  }
  ui = {};
  SixASevenAOptions o;
  o.input = UnreadableInput("LIST.UPD");
  EXPECT_EQ(RunSixASevenAReport(o, Opener(), ui).end, RunEnd::kReset);
  EXPECT_EQ(ui.boxes.back(), "PRINTING 6A7A REPORT: Error In Opening Input File");
  EXPECT_EQ(ui.replies.back(), "Error In Opening Input File");
  EXPECT_EQ(ui.busy, 0);
  EXPECT_TRUE(opened.empty());
}

// --- Trader limits ---

std::string TraderWiseExport(int traders, bool lowerY = false) {
  std::string text =
      "TraderWise Limits|1001|15-12-2026|\n"
      "Trader|Name|Unrest. Rights|ScripMasDnload|ReserveFld|ActiveStatus|Oddlot|Basket|ReserveFld|Stoploss|6A7A|"
      "MemQuery|ReserveFld|Auction|ClientRectify|ReserveFld|BlockDeal\n"
      "Unrest.QtyLmt|Unrest.GroupLmt|GrossBuy|GrossSell|NetVal|NetBuyQty|NetSellQty|SingleOrdQty|SingleOrdVal|"
      "TolerableLoss(Rs)|TraderGroup|Branch|\n";
  for (int i = 0; i < traders; ++i)
    text += std::to_string(101 + i) + "|TRADER" + std::to_string(101 + i) + "|" + (lowerY && i == 0 ? "y" : "Y") +
            "|N|N|Y|N|N|N|Y|N|Y|N|N|Y|N|N|Y|N|" + std::to_string(100 + i) + "|200|3000|40|50|600|700000|1250.50|G1|B1|\n";
  return text;
}

// At twenty traders a page, 22 of them leave two for the second page. The small 'y' in the first
// row has to come out as 'Y' in the golden text.
TEST_F(TextReports, TraderWiseLimitsPrintTwentyAPageWithSettingsUpperCased) {
  TraderLimitsOptions o;
  o.input = Input("LIMITS.TRD", TraderWiseExport(22, true));
  ASSERT_EQ(RunTraderLimitsReport(o, Opener(), ui).end, RunEnd::kComplete) << ::testing::PrintToString(ui.boxes);
  EXPECT_EQ(ui.boxes.back(), "PRINTING TRDLIMITS: PRINTING COMPLETE");
  ExpectGolden("trader_limits_traderwise.txt", outputs["OUT.TXT"]);
}

TEST_F(TextReports, LendingTraderWiseLimitsAndAnEmptyLineEndingTheReport) {
  // h2 and h3 take the place of the two heading lines, whose wording does not matter to this run.
  std::string text = "TraderWise Limits|1001|15-12-2026|\nh2\nh3\n";
  text += "101|LENDER|Y|N|Y|Y|N|Y|N|Y|N|Y|N|5000|6000|7000|800|900|1000|11000|\n";
  // Trader 102's line is complete and would print if it were reached. It stays out only because
  // the empty line before it ends the reading.
  text += "\n102|NEVER|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|1|2|3|4|5|6|7|\n";
  TraderLimitsOptions o;
  o.input = Input("LIMITS.STRD", text, true);
  ASSERT_EQ(RunTraderLimitsReport(o, Opener(), ui).end, RunEnd::kComplete);
  const std::string& out = outputs["OUT.TXT"];
  ExpectGolden("trader_limits_lending.txt", out);
  EXPECT_EQ(out.find("NEVER"), std::string::npos);
}

const std::string kScripWise =
    "Scripwise Limits|1001|15-12-26|\nFlag|TraderId|ScripCode|BuyLim|SellLim|\nA|101|500112|100|-1|\nU|102|500010|0|250|\n";

// The same text goes through twice, as .TSL and as .STSL with the lending flag. The lending print
// has to change the headings from buying and selling to borrowing and lending, and to name the
// other scheme.
TEST_F(TextReports, ScripWiseLimitsOfBothSchemes) {
  TraderLimitsOptions o;
  o.input = Input("SW.TSL", kScripWise);
  ASSERT_EQ(RunTraderLimitsReport(o, Opener(), ui).end, RunEnd::kComplete);
  ExpectGolden("trader_limits_scripwise.txt", outputs["OUT.TXT"]);
  // Drops the first run's text, so the checks below can only find what the second run printed.
  outputs.clear();
  o.input = Input("SW.STSL", kScripWise, true);
  ASSERT_EQ(RunTraderLimitsReport(o, Opener(), ui).end, RunEnd::kComplete);
  EXPECT_NE(outputs["OUT.TXT"].find("|   Trader Id   |   Scrip Code  | Borrow Limit  |   Lend limit  |"),
            std::string::npos);
  EXPECT_NE(outputs["OUT.TXT"].find("ZAG SHARE HOLDING LTD.  <NORMAL TRADER LIMITS>"), std::string::npos);
}

TEST_F(TextReports, MuntoBinaryControlAndLendingScripLimits) {
  std::string binary = "Binary Limits|1001|15-12-2026|0|\n";
  // The control words are written to the file as decimal text: 0x20000040 goes in as 536870976.
  // The four-digit trader 1004 sits among three-digit ones, so the golden text shows how the
  // column takes a wider number.
  for (auto [trader, word] : std::vector<std::pair<int, uint32_t>>{
           {101, 0}, {102, 0x1FFFFFFFu}, {103, 0x20000040u}, {1004, 0x40008080u}})
    binary += std::to_string(trader) + "|NAME" + std::to_string(trader) + "|" + std::to_string(word) + "|500000|400000|\n";
  TraderLimitsOptions o;
  o.munto = true;
  o.input = Input("BIN.STRD", binary, true);
  ASSERT_EQ(RunTraderLimitsReport(o, Opener(), ui).end, RunEnd::kComplete);
  ExpectGolden("trader_limits_binary.txt", outputs["OUT.TXT"]);
  outputs.clear();
  // `munto` is still set from the run above. With it, the scripwise word picks the lending scrip
  // layout, where the same word without it picks the ordinary one.
  o.input = Input("SW.STSL", "Scripwise Limits|1001|15-12-2026|105|\nSCRIPA|500010|1000|2000|\nB|500020|5|-6|\n", true);
  ASSERT_EQ(RunTraderLimitsReport(o, Opener(), ui).end, RunEnd::kComplete);
  ExpectGolden("trader_limits_lending_scrips.txt", outputs["OUT.TXT"]);
}

// The kind depends on the word and the munto flag together. "Scripwise Limits" is valid under both
// and gives two different kinds, while the other two words are valid under one flag each. Capitals
// count: "traderwise limits" gives no kind.
TEST_F(TextReports, TheKindWordPicksTheReportByFileType) {
  struct Case {
    const char* word;
    bool munto;
    TraderLimitsKind kind;
  } cases[] = {{"TraderWise Limits", false, TraderLimitsKind::kTraderWise},
               {"Scripwise Limits", false, TraderLimitsKind::kScripWise},
               {"Binary Limits", true, TraderLimitsKind::kBinaryControl},
               {"Scripwise Limits", true, TraderLimitsKind::kLendingScripWise},
               {"TraderWise Limits", true, TraderLimitsKind::kNone},
               {"Binary Limits", false, TraderLimitsKind::kNone},
               {"traderwise limits", false, TraderLimitsKind::kNone}};
  for (const Case& c : cases) EXPECT_EQ(TraderLimitsKindOf(c.word, c.munto), c.kind) << c.word;
  // The first right works the other way round from the rest: a zero word gives it 'Y' and the
  // others 'N'. With bits 0 to 28 all set the sixth is still 'N'; it turns 'Y' in the third word,
  // which has bit 29. The arrays hold no closing zero, so the strings below are built from begin
  // and end.
  const std::array<char, 7> none = BinaryControlRights(0), all = BinaryControlRights(0x1FFFFFFFu),
                            some = BinaryControlRights(0x20000040u);
  EXPECT_EQ(std::string(none.begin(), none.end()), "YNNNNNN");
  EXPECT_EQ(std::string(all.begin(), all.end()), "NYYYYNN");
  EXPECT_EQ(std::string(some.begin(), some.end()), "NNNYNYN");
}

// The refusals come from different steps: the file type, the kind word against the munto flag, the
// number of records, and the heading line that marks a saved summary. An empty file counts here as
// an error in opening, where the touchlines call it zero scrips.
TEST_F(TextReports, TraderLimitsRefusalsResetAndTheProgramGoesOn) {
  struct Case {
    std::string name, text;
    bool munto;
    std::string box, reply;
  } cases[] = {
      {"A.TRD", TraderWiseExport(1), true, "PRINTING TRDLIMITS: FileName not compatible 2", ""},
      {"A.BIN", TraderWiseExport(1), false,
       "PRINTING TRDLIMITS: File name not valid.Enter *.TRD or *.TSL or .STRD or .STSL",
       "File name not valid.Enter *.TRD or *.TSL or *.STRD or *STSL"},
      {"A.TSL", "Binary Limits|1|1-1-2026|0|\n1|X|0|0|0|\n", false, "PRINTING TRDLIMITS: FileName not compatible 1", ""},
      {"A.STRD", "Binary Limits|1001|15-12-2026|0|\n", true, "PRINTING TRDLIMITS: Zero Records !! Cannot Print", ""},
      {"A.STRD", "", true, "PRINTING TRDLIMITS: Error opening Trader Limits file", ""},
      {"A.TRD", "TraderWise Limits|1001|15-12-26|\nTrdr|Alias|UScripQtyLmt|UGroupLmt|GLBuy|GLSell|NetVal|DefBuy|"
                "DefSell|MaxQty|MaxVal\n101|ALIAS|Y|N|1|2|3|4|5|6|7|\n",
       false,
       "PRINTING TRDLIMITS: This is the trader limits summary (Save), not an export: use Export to CSV/TRD to print "
       "the limits", ""},
  };
  for (const Case& c : cases) {
    ui = {};
    TraderLimitsOptions o;
    o.munto = c.munto;
    o.input = Input(c.name, c.text);
    EXPECT_EQ(RunTraderLimitsReport(o, Opener(), ui).end, RunEnd::kReset) << c.box;
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back(), c.box);
    // An empty `reply` in the table means the reply is the box's text without its title, such as
    // "FileName not compatible 2". The cut is at the first ": ", so a later one, as in "not an
    // export: use Export", stays in the text. Only the file type refusal words its reply
    // differently and spells it out.
    EXPECT_EQ(ui.replies.back(), c.reply.empty() ? c.box.substr(c.box.find(": ") + 2) : c.reply);
    EXPECT_EQ(ui.busy, 0);
  }
  EXPECT_TRUE(opened.empty());
}

// --- 6A7A ---

const std::string kSixASevenA =
    "15-12-98|10:45|\n"
    "500010|1234|S|7001|B|C|100|12345|15/12/2026|CUST0001|Y|55|CN-2026-0001|CHECKED|1|\n"
    "500020|0| |0|S|N|5|5|14/12/2026| |N|0| | |2|\n"
    "500030|77|S|7003|L|P|250|-105|13/12/2026|CUSTOMER-ID-TOO-LONG|Y|9|CONTRACT-NUMBER-THAT-IS-TOO-LONG|"
    "A COMMENT LONGER THAN TWENTY ONE|0|\n";

// Two records a page put the third on page two. The second record is full of blanks and zeros, and
// the third has a negative value and texts too long for their cells, so the golden files cover
// padding and cutting in both schemes.
TEST_F(TextReports, SixASevenAListsOfBothSchemes) {
  SixASevenAOptions o;
  o.input = Input("LIST.UPD", kSixASevenA);
  o.brokerId = "1001";
  o.linesPerPage = "2";
  ASSERT_EQ(RunSixASevenAReport(o, Opener(), ui).end, RunEnd::kComplete) << ::testing::PrintToString(ui.boxes);
  ExpectGolden("six_a_seven_a_updatable.txt", outputs["OUT.TXT"]);
  outputs.clear();
  o.input = Input("LIST.SNUP", kSixASevenA, true);
  // The flag has to agree with the file type: .UPD goes with updatable, .SNUP without it. Leaving
  // it set would have this run refused for its file name.
  o.updatable = false;
  o.brokerId = "";
  o.linesPerPage = "41";
  ASSERT_EQ(RunSixASevenAReport(o, Opener(), ui).end, RunEnd::kComplete);
  // The limit is 40 lines here, not the touchlines' 50, so 41 is objected to and the run goes on.
  // The completion box comes after the objection, which leaves that one second from the end.
  EXPECT_EQ(ui.boxes[ui.boxes.size() - 2], "PRINTING 6A7A REPORT: Lines per page cannot be '>40' or '<1'");
  ExpectGolden("six_a_seven_a_lending.txt", outputs["OUT.TXT"]);
}

TEST_F(TextReports, SixASevenAValuesAndRefusals) {
  // Values are whole hundredths. The part after the point keeps two digits, so 5 gives "0.05", and
  // the minus sign is written once in front, so -105 gives "-1.05".
  EXPECT_EQ(SixASevenAValue(12345), "123.45");
  EXPECT_EQ(SixASevenAValue(5), "0.05");
  EXPECT_EQ(SixASevenAValue(-105), "-1.05");
  // The box names the file types of both schemes and the reply only the first, so the two are
  // listed separately.
  struct Case {
    std::string name, text;
    bool updatable;
    std::string box, reply;
  } cases[] = {
      {"A.UPD", kSixASevenA, false, "PRINTING 6A7A REPORT: File name not valid.Enter *.NUP or *.SNUP",
       "File name not valid.Enter *.NUP"},
      {"A.NUP", kSixASevenA, true, "PRINTING 6A7A REPORT: File name not valid.Enter *.UPD or *.SUPD",
       "File name not valid.Enter *.UPD"},
      {"A.UPD", "15-12-26|10:45|\n", true, "PRINTING 6A7A REPORT: Zero Records !! Cannot Print",
       "Zero Records !! Cannot Print"},
  };
  for (const Case& c : cases) {
    ui = {};
    SixASevenAOptions o;
    o.updatable = c.updatable;
    o.input = Input(c.name, c.text);
    EXPECT_EQ(RunSixASevenAReport(o, Opener(), ui).end, RunEnd::kReset);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back(), c.box);
    EXPECT_EQ(ui.replies.back(), c.reply);
  }
  EXPECT_TRUE(opened.empty());
}

// --- Break-up ---

std::string BreakupLine(int code, int base) {
  std::string line = std::to_string(code);
  for (int g = 1; g <= 4; ++g) {
    line += "|" + std::to_string(g);
    for (int k = 0; k < 6; ++k) line += "|" + std::to_string(base + g * 10 + k);
  }
  for (int k = 0; k < 11; ++k) line += "|" + std::to_string(base + 100 + k);
  return line + "|\n";
}

// Code 500010 comes twice, first as a short line with tabs that ends inside its second group, then
// as a full one. Sorting must put 500005 first and 500020 last and leave the short line ahead of
// the full one, as the file has them.
TEST_F(TextReports, NormalBreakupSortsEqualCodesInFileOrder) {
  std::string text = BreakupLine(500020, 1000) + "500010|\t1|\t2|3|4|5|6|7|2|8|9\n" + "\n" + BreakupLine(500010, 2000) +
                     BreakupLine(500005, 3000);
  BreakupOptions o;
  o.input = Input("BU151226.dat", text);
  o.sortOnScripCode = true;
  o.brokerNumber = "1001";
  o.runDate = "16/12/2026";
  o.linesPerPage = "3";
  ASSERT_EQ(RunBreakupReport(o, Opener(), ui).end, RunEnd::kComplete) << ::testing::PrintToString(ui.boxes);
  EXPECT_EQ(ui.boxes.back(), "PRINTING BREAKUP REPORT: PRINTING COMPLETE");
  ExpectGolden("breakup_normal.txt", outputs["OUT.TXT"]);
}

TEST_F(TextReports, MuntoBreakupPrintsTheFixedColumnsInHeadingOrder) {
  BreakupOptions o;
  // The values mostly rise along the line, so the golden text shows which field landed in which
  // column. The .DAT ending is in capitals here and small in the normal print; both are accepted.
  o.input = Input("SBU151226.DAT", "500010|1|1|2|3|4|2|5|6|7|8|11|12|13|14|15|16|17|99|19|20|\n\n", true);
  o.munto = true;
  o.runDate = "16/12/2026";
  // Six lines is the most this layout takes, so 7 is objected to in the first box and the print
  // still completes.
  o.linesPerPage = "7";
  ASSERT_EQ(RunBreakupReport(o, Opener(), ui).end, RunEnd::kComplete);
  EXPECT_EQ(ui.boxes.front(), "PRINTING BREAKUP REPORT: Lines Per Page cannot be '>6' or '<1'");
  ExpectGolden("breakup_munto.txt", outputs["OUT.TXT"]);
}

TEST_F(TextReports, BreakupLinesComeInPiecesAndRefusals) {
  const std::string longLine(450, '7');
  const std::vector<std::string_view> pieces = BreakupLines(longLine + "\r\n\nX");
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0].size(), 199u);
  EXPECT_EQ(pieces[2].size(), 52u);
  EXPECT_EQ(pieces[3], "");
  EXPECT_EQ(pieces[4], "X");
  // A line that is far too short and holds a word in place of a number is still read: the code and
  // the first client are kept, and purchDel comes out as 0.
  const BreakupRecord r = ReadBreakupLine("12|3|x|5");
  EXPECT_EQ(r.scripCode, 12);
  EXPECT_EQ(r.groups[0].clientCode, 3);
  EXPECT_EQ(r.groups[0].purchDel, 0);
  // Client code 7 has no word of its own, so its digits are returned.
  EXPECT_EQ(BreakupClientName(7), "7");
  struct Case {
    std::string name, text, box;
  } cases[] = {{"EMPTY.DAT", "", "PRINTING BREAKUP REPORT: Zero Records !! Cannot Print"},
               {"BU.TXT", "1|\n", "PRINTING BREAKUP REPORT: Invalid FileName"}};
  for (const Case& c : cases) {
    ui = {};
    BreakupOptions o;
    o.input = Input(c.name, c.text);
    EXPECT_EQ(RunBreakupReport(o, Opener(), ui).end, RunEnd::kReset);
    EXPECT_EQ(ui.boxes.back(), c.box);
  }
  EXPECT_TRUE(opened.empty());
}

}  // namespace dorvik::text_reports_test

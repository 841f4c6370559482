/*
 * Runs the search for master files, the counting of their records and the removal of old ones on
 * real files in a temporary folder. The tests share one shape: a TempInstall holds the files,
 * Prepare ties a ScripMasterState to it with a fixed day and a BoxRecorder, the step under test
 * runs, and the outcome is read from the state, the boxes and the folder. The fixed day matters
 * because settlement names carry no year. Removal comes after discovery, since the files it keeps
 * are the ones discovery found.
 */
#include <gtest/gtest.h>

#include <functional>

#include "testing/generators/master_generator.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/tests/market_test_support.h"

namespace {

using markettest::BoxRecorder;
using markettest::Prepare;
using markettest::TempInstall;

std::string Name(const std::filesystem::path& p) { return p.filename().string(); }

// Names carry the date as day, month, year, so neither the text nor the day alone gives the order:
// 301223 is greater than 020124 as text but is the older file. A second file of the same date is
// not a previous generation, so the previous path stays empty.
TEST(FindMasterFiles, KeepsTheNewestAndTheTruePreviousGeneration) {
  struct Case {
    int kind;
    std::vector<std::string> names;
    std::string newest;
    std::string previous;
  } cases[] = {
      // A later month with a smaller day.
      {kScripMasterRecords, {"SCRIP_150124.MAS", "SCRIP_140224.MAS"}, "SCRIP_140224.MAS", "SCRIP_150124.MAS"},
      // Across the year end.
      {kScripMasterRecords, {"SCRIP_301223.MAS", "SCRIP_020124.MAS"}, "SCRIP_020124.MAS", "SCRIP_301223.MAS"},
      // The previous generation found after the newest, and an older one after it.
      {kScripMasterText, {"SCRIP_010224.TXT", "SCRIP_150124.TXT", "SCRIP_200123.TXT"}, "SCRIP_010224.TXT", "SCRIP_150124.TXT"},
      // The same date twice: the first found stays the newest.
      {kCorporateActions, {"CORPACT_150124.TXT", "corpact_150124.TXT"}, "CORPACT_150124.TXT", ""},
      // Names of another length are ignored.
      {kScripDetail, {"SCRIPDET_1501241.MAS", "SCRIPDET_100124.MAS"}, "SCRIPDET_100124.MAS", ""},
      {kEquityDerivativeSpreads, {"EQD_SPD_CO100124.csv", "EQD_SPD_CO110124.csv"}, "EQD_SPD_CO110124.csv", "EQD_SPD_CO100124.csv"},
      // Settlement masters carry no year: read against the exchange date (2 Jan 2024).
      {kSettlementMaster, {"SETLMAS_0201.TXT", "SETLMAS_3012.TXT"}, "SETLMAS_0201.TXT", "SETLMAS_3012.TXT"},
  };
  for (const Case& c : cases) {
    TempInstall install;
    BoxRecorder boxes;
    ScripMasterState state;
    // With 2 January 2024 as today, 0201 is today and 3012 is read as 30 December 2023, not as a
    // day eleven months ahead.
    Prepare(state, install, boxes, 2, 1, 2024);
    for (const std::string& n : c.names) install.Touch(n);
    // The newest path is the return value; the previous one is left in the state under the same
    // kind.
    std::filesystem::path newest = FindMasterFiles(state, c.kind);
    EXPECT_EQ(Name(newest), c.newest) << c.names.front();
    EXPECT_EQ(Name(state.previousPath[size_t(c.kind)]), c.previous) << c.names.front();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(state.endWorkstation);
  }
}

TEST(FindMasterFiles, ShowsTheRefusalOfEachKind) {
  struct Case {
    int kind;
    std::string wrongLengthName;  // a matching name of the wrong length
    std::string noFileText;
    std::string wrongLengthText;
    // Whether the missing master stops the workstation. Corporate actions and the settlement
    // master are the two it can run without.
    bool ends;
  } cases[] = {
      {kEquityDerivativeContracts, "EQD_CO1501241.csv", "Derivative Contract Master File not found",
       "Derivative Master File not found", true},
      {kEquityDerivativeSpreads, "EQD_SPD_CO1.csv", "Derivative Spread Contract Master File not found",
       "Derivative Spread Master File not found", true},
      {kScripMasterRecords, "SCRIP_1.MAS", "Equity Master File not found", "Equity Master File not found", true},
      {kScripDetail, "SCRIPDET_1.MAS", "Equity SCRIP Detail File not found", "Equity SCRIPDET Detail File not found", true},
      {kCorporateActions, "CORPACT_1.TXT", "Corporate Action File not found", "Corporate Action File not found", false},
      {kSettlementMaster, "SETLMAS_1.TXT",
       "Settlement Master File not found\nSettlement No & Financial Year will be set to Zero",
       "Settlement Master File not found", false},
      {kCurrencyContracts, "VFX_CO1.csv", "Currency Derivative Contract Master File not found",
       "Currency Derivative Contract Master File not found", true},
      {kCurrencySpreads, "VFX_SPD_CO1.csv", "Currency Derivative Spread Master not found",
       "Currency Derivative Spread Master not found", true},
  };
  for (const Case& c : cases) {
    // Each kind is tried with an empty folder and with one file that matches but has the wrong
    // length. Both give an empty path and one box, though for some kinds the two texts differ.
    for (bool wrongLength : {false, true}) {
      TempInstall install;
      BoxRecorder boxes;
      ScripMasterState state;
      Prepare(state, install, boxes);
      if (wrongLength) install.Touch(c.wrongLengthName);
      EXPECT_TRUE(FindMasterFiles(state, c.kind).empty());
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.noFileText;
      EXPECT_EQ(boxes.boxes[0].text, wrongLength ? c.wrongLengthText : c.noFileText);
      EXPECT_EQ(boxes.boxes[0].caption, "! File Error !");
      EXPECT_EQ(state.endWorkstation, c.ends) << c.noFileText;
    }
  }
}

// A missing text master is a question and not a refusal. The flag becomes '0' with either answer,
// and No also ends the workstation.
TEST(FindMasterFiles, AsksWhetherToGoOnWithoutTheTextMaster) {
  for (int answer : {platform::IDYES, platform::IDNO}) {
    TempInstall install;
    BoxRecorder boxes;
    boxes.yesNoAnswer = answer;
    ScripMasterState state;
    Prepare(state, install, boxes);
    EXPECT_TRUE(FindMasterFiles(state, kScripMasterText).empty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "SCRIP TXT File not found\nDo you wish to continue with existing Masters?");
    // The low four bits of a box type hold its buttons; the bits above them hold the icon and
    // other options.
    EXPECT_EQ(boxes.boxes[0].type & 0xF, platform::MB_YESNO);
    EXPECT_EQ(state.textScripMasterFlag, '0');
    EXPECT_EQ(state.endWorkstation, answer == platform::IDNO);
  }
}

TEST(MasterCounting, CountsAsTheLoadersRead) {
  TempInstall install;
  BoxRecorder boxes;
  ScripMasterState state;
  Prepare(state, install, boxes);
  std::string longLine(30, 'x');
  // The lines after the header up to the first empty one, counted in one
  // part or in several, wherever the empty line falls.
  const struct {
    // The header is not counted, \r\n ends a line as \n does, and a last line without a line end
    // still counts: the file ending in G gives 7. A file that is empty or has just a header gives
    // 0.
    const char* bytes;
    int32_t lines;
  } files[] = {{"H\nA,1\nB,2\nC,3\n\nD,4\nE,5\n", 3}, {"H\r\nA\r\nB\r\n\r\nC\r\n", 2},
               {"H\nA\nB\nC\nD\nE\nF\nG", 7},     {"H\nA\nB\nC\nD\nE\nF\n\n", 6},
               {"H", 0},                             {"", 0}};
  for (const auto& file : files) {
    install.Write("Master files/EQD_CO150124.csv", file.bytes);
    // When the file is counted in parts, a part behind the first empty line must add nothing. In
    // the first file D and E lie behind it, so the count is 3 on 1, 4 or 16 threads.
    for (int threads : {1, 4, 16}) {
      state.loadThreads = threads;
      EXPECT_EQ(CountMasterRecords(state, install.Masters() / "EQD_CO150124.csv", kEquityDerivativeContracts),
                file.lines)
          << file.bytes << " on " << threads;
    }
  }
  state.loadThreads = 0;
  // Currency contracts stop at the first short line; spreads skip it.
  install.Write("Master files/VFX_CO150124.csv", "H\nshort\n" + longLine + "\n");
  // The same kind of short line has two effects: in the contracts it comes first and ends the
  // count at 0, here it stands between two long lines and both are counted.
  install.Write("Master files/VFX_SPD_CO150124.csv", "H\n" + longLine + "\nshort\n" + longLine + "\n");
  FindCurrencyContractMaster(state);
  FindCurrencySpreadMaster(state);
  EXPECT_EQ(state.counts.currencyContracts, 0);
  EXPECT_EQ(state.counts.currencySpreads, 2);
}

// Records are 97 bytes long and the last whole one is the trailer, so the count is size / 97 - 1:
// 485 bytes give 4, and 20 bytes more change nothing. A file of 50 bytes is a short trailer
// without records and is accepted, while 5 bytes or none are a read error.
TEST(OpenScripMasterFile, CountsRecordsAndReadsTheTrailer) {
  struct Case {
    size_t size;
    int32_t count;
    bool readError;
  } cases[] = {{97 * 5, 4, false}, {97 * 5 + 20, 4, false}, {97, 0, false}, {50, 0, false}, {5, 0, true}, {0, 0, true}};
  for (const Case& c : cases) {
    TempInstall install;
    BoxRecorder boxes;
    ScripMasterState state;
    Prepare(state, install, boxes);
    std::string bytes(c.size, '\0');
    for (int32_t k = 0; k < c.count; ++k) {
      // Each record gets a code other than 0 and an id at offset 22, as the loader refuses records
      // that lack them.
      bytes[size_t(k) * 97] = char(k + 1);
      bytes.replace(size_t(k) * 97 + 22, 3, "SCR");
    }
    size_t trailer = size_t(c.count) * 97;
    // The trailer fields take 13 bytes: two single bytes, ten for the date and the zero that ends
    // it. Smaller files are left as zeros.
    if (bytes.size() >= trailer + 13) {
      bytes[trailer] = 7;
      bytes[trailer + 1] = 2;
      bytes.replace(trailer + 2, 10, "15/01/2024");
    }
    install.Write("Master files/SCRIP_150124.MAS", bytes);
    // The call returns true even for a file it could not read; the failure shows in the box and in
    // the count of 0.
    EXPECT_TRUE(OpenScripMasterFile(state));
    EXPECT_EQ(state.counts.equity, c.count) << c.size;
    EXPECT_EQ(boxes.SawFileReadError("SCRIP_150124.MAS"), c.readError) << c.size;
    if (!c.readError) {
      EXPECT_EQ(state.scripTrailer.Version, 7);
      EXPECT_EQ(std::string(state.scripTrailer.LastUpdate), "15/01/2024");
    }
  }
}

TEST(OpenScripMasterFile, RefusesAFileWhoseRecordsAreNotScripRecords) {
  // Three good records and a trailer; each case spoils one thing.
  auto good = [] {
    // Three records of 97 bytes and the trailer. The codes are 10, 11 and 12, the id takes the 12
    // bytes from offset 22, and the name starts at 34.
    std::string bytes(97 * 4, '\0');
    for (int k = 0; k < 3; ++k) {
      bytes[size_t(k) * 97] = char(10 + k);
      bytes.replace(size_t(k) * 97 + 22, 4, "SCR" + std::to_string(k));
      bytes.replace(size_t(k) * 97 + 34, 9, "Some Name");
    }
    bytes[97 * 3] = 7;
    bytes.replace(97 * 3 + 2, 10, "15/01/2024");
    return bytes;
  };
  // Plain text has no zero byte, so the 12 bytes of the first id never end, and the file is
  // refused at its first record.
  std::string text(97 * 4, ' ');
  for (size_t i = 0; i < text.size(); i += 40) text.replace(i, 1, "\n");
  text.replace(0, 36, "Scrip Code|Scrip Id|Scrip Name|Group");
  std::string noise(97 * 4, '\0');
  // The fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps without being undefined.
  uint32_t seed = 12345;
  for (char& b : noise) b = char((seed = seed * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
    // Part of the expected problem text. Records are counted from 1 there, so the one at offset 97
    // is record 2, and the third is named with its code, 12.
    std::string problem;  // empty: loaded
  } cases[] = {
      {"good", good, ""},
      {"a text master under the record name", [&] { return text; }, "scrip id does not end"},
      {"random bytes", [&] { return noise; }, "record 1"},
      {"code 0", [&] { std::string b = good(); b.replace(97, 4, 4, '\0'); return b; }, "record 2: scrip code 0"},
      {"no id", [&] { std::string b = good(); b[97 * 2 + 22] = 0; return b; }, "record 3 (scrip 12): no scrip id"},
      {"id without its end", [&] { std::string b = good(); b.replace(22, 12, "ABCDEFGHIJKL"); return b; },
       "the scrip id does not end within 12 bytes"},
      {"control byte in the name", [&] { std::string b = good(); b[97 + 36] = 7; return b; },
       "the scrip name holds a byte that is not text"},
  };
  for (const Case& c : cases) {
    TempInstall install;
    BoxRecorder boxes;
    ScripMasterState state;
    Prepare(state, install, boxes);
    install.Write("Master files/SCRIP_150124.MAS", c.bytes());
    EXPECT_TRUE(OpenScripMasterFile(state)) << c.what;
    EXPECT_EQ(boxes.SawFileReadError("SCRIP_150124.MAS"), !c.problem.empty()) << c.what;
    if (c.problem.empty()) {
      EXPECT_EQ(state.counts.equity, 3) << c.what;
      EXPECT_TRUE(state.problems.empty()) << c.what;
      continue;
    }
    // One bad record refuses the whole file: the good ones are not counted, the source is closed,
    // and a single problem is noted even where many records are bad.
    EXPECT_EQ(state.counts.equity, 0) << c.what;
    EXPECT_FALSE(state.sources[kScripMasterRecords].open) << c.what;
    ASSERT_EQ(state.problems.size(), 1u) << c.what;
    EXPECT_NE(state.problems[0].text.find(c.problem), std::string::npos) << c.what << ": " << state.problems[0].text;
  }
}

TEST(DeleteOldMasterFiles, KeepsExactlyTheNewestAndPreviousOfEachFamily) {
  TempInstall install;
  BoxRecorder boxes;
  ScripMasterState state;
  // The day matches the newest generation. It also places SETLMAS_3112 in the December before,
  // which makes it older than the January files.
  Prepare(state, install, boxes, 10, 1, 2024);
  testexchange::MarketPlan plan;
  plan.date = {2024, 1, 10};
  plan.olderGenerations = 3;  // 7, 4 and 1 January
  testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  testexchange::WriteMasterFiles(market, install.Masters());
  // A generation of last December, listed in byte order after the newest.
  install.Touch("SCRIP_311223.TXT");
  install.Touch("SETLMAS_3112.TXT");
  // Removal works from the newest and previous paths in the state, so each family must have been
  // searched first. Corporate actions and settlement are searched by calls of their own here.
  DiscoverMasterFiles(state);
  FindMasterFiles(state, kCorporateActions);
  FindMasterFiles(state, kSettlementMaster);
  ASSERT_FALSE(state.endWorkstation);
  // The text master is in use, which is why the expected list keeps all four generations of the
  // record-form files.
  ASSERT_EQ(state.textScripMasterFlag, '1');
  DeleteOldMasterFiles(state);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(install.Masters())) left.push_back(Name(entry.path()));
  // A directory is listed in no fixed order, so both lists are sorted before they are compared.
  // Comparing them whole catches a file removed by mistake as well as one left behind.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {
      "CORPACT_070124.TXT", "CORPACT_100124.TXT", "EQD_CO070124.csv", "EQD_CO100124.csv",
      "EQD_SPD_CO070124.csv", "EQD_SPD_CO100124.csv",
      // The record-form masters are not in use, so they are not cleaned up.
      "SCRIPDET_010124.MAS", "SCRIPDET_040124.MAS", "SCRIPDET_070124.MAS", "SCRIPDET_100124.MAS",
      "SCRIP_010124.MAS", "SCRIP_040124.MAS", "SCRIP_070124.MAS", "SCRIP_100124.MAS",
      "SCRIP_070124.TXT", "SCRIP_100124.TXT", "SETLMAS_0701.TXT", "SETLMAS_1001.TXT",
      "VFX_CO070124.csv", "VFX_CO100124.csv", "VFX_SPD_CO070124.csv", "VFX_SPD_CO100124.csv"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

}  // namespace

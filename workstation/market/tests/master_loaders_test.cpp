/*
 * Runs the master loaders on small files written into a temporary install folder, then checks the
 * records, maps, reported problems and message boxes they leave behind. Helper functions build
 * single text or CSV lines, and two fixtures hold the folder, the box recorder and one
 * ScripMasterState together. That state links the steps: finding and counting the masters fills in
 * paths and counts, allocation takes its size from them, and the loaders then fill the store,
 * which is the order the fixtures keep. A bad line shows up in state.problems, while a refused
 * file or shared map shows up as a recorded box.
 */
#include <gtest/gtest.h>

#include "workstation/market/contract_masters.h"
#include "workstation/market/equity_masters.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/market/tests/market_test_support.h"
#include "testing/support/packed_value.h"

namespace {

using testsupport::Value;

using markettest::BoxRecorder;
using markettest::Prepare;
using markettest::TempInstall;

// A text master line: code|x|id|name|partition-product|x|group|x|face|lot|tick|x|status|x|x|x|x|isin|type
std::string TextLine(const std::string& code, const std::string& id, const std::string& tick,
                     const std::string& status = "A", const std::string& type = "0") {
  return code + "|X|" + id + "|NAME " + id + "|3-21|x|B|x|10|1|" + tick + "|x|" + status + "|x|x|x|x|INE000000001|" +
         type + "\n";
}

struct TextMasterFixture {
  TempInstall install;
  BoxRecorder boxes;
  // Declared after the folder and the recorder, so it is destroyed before them; Prepare is handed
  // all three together.
  ScripMasterState state;
  void Load(const std::string& text) {
    Prepare(state, install, boxes);
    install.Write("Master files/SCRIP_150124.TXT", text);
    // Has to follow the write and come before the count, which reads the path found here from
    // newestPath.
    FindMasterFiles(state, kScripMasterText);
    state.counts.equity = CountMasterRecords(state, state.newestPath[kScripMasterText], kScripMasterText) + 1;
    AllocateScripStore(state, state.counts.equity);
    LoadScripMasterText(state);
  }
  // Scans the store itself, so it works before scripCodeMap is built. The pointer goes into the
  // scripMaster vector: fetch it after loading and sorting, since growth would leave it dangling
  // and a sort would put another scrip under it.
  const ScripMasterRecord* Code(int32_t code) const {
    for (const auto& r : state.scripMaster) {
      if (r.ScripCode == code) return &r;
    }
    return nullptr;
  }
};

TEST(LoadScripMasterText, RoundsTickSizesAndReadsStatusLetters) {
  TextMasterFixture f;
  f.Load(TextLine("1", "A", "0.29") + TextLine("2", "B", "0.05", "s") + TextLine("3", "C", "0.07", "I") +
         TextLine("4", "D", "1", "x") + TextLine("5", "E", "0.575"));
  struct Case {
    int32_t code;
    int32_t tick;
    char status;
  } cases[] = {{1, 29, '0'}, {2, 5, '1'}, {3, 7, '2'}, {4, 100, 0}, {5, 58, '0'}};
  for (const Case& c : cases) {
    const ScripMasterRecord* r = f.Code(c.code);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Value(r->TickSize), Value(c.tick)) << c.code;
    EXPECT_EQ(Value(r->Status), Value(c.status)) << c.code;
    EXPECT_EQ(Value(r->PartitionId), 3);
    EXPECT_EQ(Value(r->ProductId), 21);
    EXPECT_EQ(Value(r->FaceValue), 1000);
  }
}

TEST(LoadScripMasterText, ReportsAMalformedLineAndLoadsTheRest) {
  TextMasterFixture f;
  f.Load(TextLine("1", "A", "0.05") + TextLine("12X", "BAD", "0.05") + "2|X|B|NAME|1-1|x|A|x|ten|1|0.05\n" +
         TextLine("3", "C", "0.05") + "\n" + TextLine("4", "AFTER_EMPTY", "0.05"));
  EXPECT_EQ(f.state.scripMaster.size(), 3u);  // 1, 2 and 3; nothing after the empty line
  ASSERT_NE(f.Code(2), nullptr);
  EXPECT_EQ(Value(f.Code(2)->FaceValue), 0);
  ASSERT_EQ(f.state.problems.size(), 2u);
  EXPECT_EQ(Value(f.state.problems[0].line), 2);
  EXPECT_NE(f.state.problems[0].text.find("12X"), std::string::npos);
  EXPECT_EQ(Value(f.state.problems[1].line), 3);
  EXPECT_NE(f.state.problems[1].text.find("face value"), std::string::npos);
}

TEST(IpoRelistProfile, NamesTheFileFromASanitisedUpdateText) {
  // Slashes, backslashes, colons and dots each turn into one dash, so the six characters of
  // "../../" become six dashes and the file stays inside the Profile folder. An empty text is
  // accepted and simply leaves nothing between the two underscores.
  struct Case {
    std::string updateText;
    std::string file;
  } cases[] = {{"15/01/2024", "IPORelist_15-01-2024_c.spr"},
               {"../../etc", "IPORelist_------etc_c.spr"},
               {"a\\b:c", "IPORelist_a-b-c_c.spr"},
               {"", "IPORelist__c.spr"}};
  for (const Case& c : cases) {
    TempInstall install;
    BoxRecorder boxes;
    ScripMasterState state;
    Prepare(state, install, boxes);
    {
      // The inner scope ends the profile's life before the file is read back below.
      IpoRelistProfile profile(state, c.updateText);
      profile.WriteIpoRelistLine("NEWISSUE");
      EXPECT_EQ(profile.Path(), install.Root() / "Profile" / c.file);
    }
    std::string bytes;
    std::ifstream in(install.Root() / "Profile" / c.file, std::ios::binary);
    // Reading up to a NUL takes in the whole file, as the text contains none, and binary mode
    // keeps the \r\n visible to the comparison.
    std::getline(in, bytes, '\0');
    EXPECT_EQ(bytes, "NEWISSUE\r\n") << c.updateText;
  }
}

TEST(IpoRelistProfile, RotatesTheCurrentGenerationToPrevious) {
  TempInstall install;
  BoxRecorder boxes;
  ScripMasterState state;
  Prepare(state, install, boxes);
  // One file of each generation: the _p file is to be deleted, and the _c file is to become _p
  // under its own date of 10-01-2024, not the date of the new update.
  install.Write("Profile/IPORelist_01-01-2024_p.spr", "OLDEST\r\n");
  install.Write("Profile/IPORelist_10-01-2024_c.spr", "OLDER\r\n");
  { IpoRelistProfile(state, "15/01/2024").WriteIpoRelistLine("NEW"); }
  EXPECT_FALSE(std::filesystem::exists(install.Root() / "Profile/IPORelist_01-01-2024_p.spr"));
  EXPECT_TRUE(std::filesystem::exists(install.Root() / "Profile/IPORelist_10-01-2024_p.spr"));
  EXPECT_TRUE(std::filesystem::exists(install.Root() / "Profile/IPORelist_15-01-2024_c.spr"));
}

TEST(LoadCorpActFile, AddsMarksCopiesDatesAndPutsMarkers) {
  TextMasterFixture f;
  f.Load(TextLine("10", "TEN", "0.05") + TextLine("20", "TWENTY", "0.05") + TextLine("30", "THIRTY", "0.05"));
  // The code map stores positions in scripMaster, so the records are sorted by id first and the
  // map is filled afterwards, then sorted by code. Sorting the records again later would leave the
  // map pointing at the wrong scrips.
  SortRows(f.state.scripMaster, CompareScripId);
  for (size_t i = 0; i < f.state.scripMaster.size(); ++i) f.state.scripCodeMap.push_back({f.state.scripMaster[i].ScripCode, int32_t(i)});
  SortRows(f.state.scripCodeMap, CompareCodeIndexPair);
  // Scrip 10 has two lines to show what adds up and what is overwritten, 20 is the one R line, 30
  // has a B line with no marker columns filled, and 99 is not in the master and must pass without
  // a box.
  f.install.Write("Master files/CORPACT_150124.TXT",
                  "# comment\n"
                  "10|01-02-2024|05-02-2024|DIVIDEND|31-01-2024|x|B|ND|x|x|x|30-01-2024|06-02-2024|YES\n"
                  "10|08-02-2024|09-02-2024|SECOND|07-02-2024|x|B||x|x|x|||NX\n"
                  "20|03-02-2024||BONUS|03-02-2024|x|R||x|x|x|04-02-2024|05-02-2024|\n"
                  "30|01-02-2024|||||B||\n"
                  "99|01-02-2024|||||B|ND|||||Y\n");
  ApplyCorporateActions(f.state);
  EXPECT_TRUE(f.boxes.boxes.empty());
  const ScripMasterRecord* ten = f.Code(10);
  // The expected marks fit 2 for a B line and 1 for an R line: scrip 10 has two B lines, so 2 + 2
  // = 4, scrip 20 gets 1 and scrip 30 gets 2.
  EXPECT_EQ(Value(ten->CorpActionMarks), 4);
  EXPECT_EQ(TextOf(ten->BookClosureStart), "08-02-2024");  // the second line's dates win
  // Purposes are blank-padded to 30 characters: 6 letters and 24 blanks here, 5 and 25 for BONUS
  // below.
  EXPECT_EQ(TextOf(ten->Purpose), "SECOND" + std::string(24, ' '));
  // The name is 36 characters long by now, so offset 32 is its last four, and the second marker
  // replaces the first instead of following it.
  EXPECT_EQ(TextOf(ten->ScripName).substr(32), "--EX");  // --ND first, then --EX on the further line
  const ScripMasterRecord* twenty = f.Code(20);
  EXPECT_EQ(Value(twenty->CorpActionMarks), 1);
  EXPECT_EQ(TextOf(twenty->RecordDate), "03-02-2024");
  EXPECT_EQ(TextOf(twenty->ExRightsDate), "05-02-2024");
  EXPECT_EQ(TextOf(twenty->RecordPurpose), "BONUS" + std::string(25, ' '));
  EXPECT_EQ(Value(f.Code(30)->CorpActionMarks), 2);
  EXPECT_EQ(TextOf(f.Code(30)->ScripName).substr(0, 11), "NAME THIRTY");  // no marker
}

TEST(LoadCorpActFile, RefusesAnEmptyFileAndWarnsOfADateMismatch) {
  TextMasterFixture f;
  f.Load(TextLine("10", "TEN", "0.05"));
  // One file sets off both warnings: its stamp is a day older than that of SCRIP_150124.TXT, and
  // it has no bytes. The mismatch box comes first and does not stop the load, which then refuses
  // the blank file and leaves the flag at '0'.
  f.install.Write("Master files/CORPACT_140124.TXT", "");
  ApplyCorporateActions(f.state);
  ASSERT_EQ(f.boxes.boxes.size(), 2u);
  EXPECT_EQ(Value(f.boxes.boxes[0].text), "Please Download latest SCRIP TXT and CORPACT Files");
  EXPECT_EQ(Value(f.boxes.boxes[0].caption), "! Master Date Mismatch!");
  EXPECT_EQ(Value(f.boxes.boxes[1].text), "CorpAct File is Blank or Corrupted\nPlease download latest Corp Act file");
  EXPECT_EQ(Value(f.state.corpActFlag), '0');
}

// Contract lines with the columns the loaders read.
std::string Columns(std::vector<std::pair<int, std::string>> set, int count = 70) {
  // Columns not named in `set` hold "0", so they still parse as numbers. Column numbers count from
  // 1 and must not exceed `count`, since the write below is unchecked.
  std::vector<std::string> fields(size_t(count), "0");
  for (auto& [column, value] : set) fields[size_t(column - 1)] = value;
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line + "\n";
}

// Everything but code, type, strike and expiry is fixed, asset code 1 included, so two options
// that agree in strike and expiry belong to the same chain row.
std::string Option(int code, const char* type, int strike, const char* expiry = "25-JAN-2024") {
  return Columns({{1, std::to_string(code)}, {2, "1"}, {3, "IO"}, {4, "VRXINDEX"}, {7, expiry},
                  {8, std::to_string(strike)}, {9, type}, {53, "C" + std::to_string(code)},
                  {54, "OPT " + std::to_string(code)}, {60, "M"}});
}

struct ContractFixture {
  TempInstall install;
  BoxRecorder boxes;
  ScripMasterState state;
  // `counted` >= 0: the count the masters are taken to give instead of their own.
  void Derivatives(const std::string& contracts, const std::string& spreads, int32_t counted = -1) {
    Prepare(state, install, boxes);
    install.Write("Master files/EQD_CO150124.csv", "HEADER\n" + contracts);
    install.Write("Master files/EQD_SPD_CO150124.csv", "HEADER\n" + spreads);
    CountDerivativeContracts(state);
    // Overrides the total only after the real count, so that the store is allocated too small
    // while the files stay complete.
    if (counted >= 0) state.counts.derivativeTotal = counted;
    AllocateScripStore(state, state.counts.derivativeTotal);
    LoadSprdMapMaster(state);
    LoadDerivativeContracts(state);
  }
};

TEST(LoadDerivativeContracts, SharesOneOptionChainRowPerStrike) {
  ContractFixture f;
  // Five options make four rows: put 11 and call 12 share one although the put comes first, and
  // call 15 has the same strike but a later expiry, so it gets its own. A side with no contract
  // holds -1.
  f.Derivatives(Option(11, "PE", 2000000) + Option(12, "CE", 2000000) + Option(13, "CE", 2010000) +
                    Option(14, "PE", 2020000) + Option(15, "CE", 2000000, "22-FEB-2024"),
                "");
  ASSERT_EQ(f.state.optionChain.size(), 4u);
  struct Row {
    int32_t strike;
    const char* expiry;
    int32_t call, put;
  } expected[] = {{2000000, "2024-01-25", 12, 11}, {2010000, "2024-01-25", 13, -1}, {2020000, "2024-01-25", -1, 14},
                  {2000000, "2024-02-22", 15, -1}};
  for (const Row& e : expected) {
    bool found = false;
    for (const OptionChainEntry& row : f.state.optionChain) {
      if (row.StrikePrice != e.strike || TextOf(row.ExpiryText) != e.expiry) continue;
      found = true;
      EXPECT_EQ(Value(row.CallCode), Value(e.call));
      EXPECT_EQ(Value(row.PutCode), Value(e.put));
      EXPECT_EQ(Value(row.AssetCode), 1);
      EXPECT_EQ(Value(row.ExpiryCycle), 'M');
    }
    EXPECT_TRUE(found) << e.strike << " " << e.expiry;
  }
  // Rows of one asset sorted by expiry.
  EXPECT_EQ(TextOf(f.state.optionChain.back().ExpiryText), "2024-02-22");
}

TEST(LoadDerivativeContracts, FindsEachStrikesRowAmongThousands) {
  // Far more strikes than the masters were counted for, so the rows' table
  // grows several times between a call and its put.
  constexpr int kStrikes = 3000;
  std::string lines;
  for (int k = 0; k < kStrikes; ++k) lines += Option(100000 + k, "CE", 1000000 + 100 * k);
  // Puts run from the highest strike down, so call 100000, the first one loaded, waits through all
  // the other lines for its put 200000.
  for (int k = kStrikes; k-- > 0;) lines += Option(200000 + k, "PE", 1000000 + 100 * k);
  ContractFixture f;
  f.Derivatives(lines, "", 10);
  EXPECT_EQ(f.state.scripMaster.size(), size_t(2 * kStrikes));
  ASSERT_EQ(f.state.optionChain.size(), size_t(kStrikes));
  size_t paired = 0;
  for (const OptionChainEntry& row : f.state.optionChain) {
    // Undoes the strike formula: 1299900 gives k = 2999, so the row must pair 102999 with 202999.
    // Counting the pairs yields one result instead of thousands of separate checks.
    const int k = (Value(row.StrikePrice) - 1000000) / 100;
    paired += Value(row.CallCode) == 100000 + k && Value(row.PutCode) == 200000 + k;
  }
  EXPECT_EQ(paired, size_t(kStrikes));
}

// `code` is the spread's own scrip code, `leg1` and `leg2` are contract codes, and `id` is the
// 64-bit instrument id that the shared map is sorted by. The line has 36 columns, enough for the
// highest one set, 35.
std::string DervSpread(int code, int leg1, int leg2, int64_t id) {
  return Columns({{1, std::to_string(leg1)}, {2, std::to_string(leg2)}, {3, "IF"}, {7, std::to_string(id)},
                  {15, "S" + std::to_string(code)}, {30, std::to_string(code)}, {31, "IF"}, {32, "VRXINDEX"},
                  {34, "25-JAN-2024"}, {35, "SPREAD " + std::to_string(code)}},
                 36);
}

TEST(LoadDerivativeContracts, GrowsTheStoreAndBoundsTheMapWhenCountsAreTooSmall) {
  ContractFixture f;
  Prepare(f.state, f.install, f.boxes);
  f.install.Write("Master files/EQD_CO150124.csv", "HEADER\n" + Option(11, "CE", 100) + Option(12, "PE", 100));
  f.install.Write("Master files/EQD_SPD_CO150124.csv",
                  "HEADER\n" + DervSpread(21, 11, 12, 900) + DervSpread(22, 12, 11, 100) + DervSpread(23, 11, 12, 500));
  CountDerivativeContracts(f.state);
  ASSERT_EQ(Value(f.state.counts.derivativeTotal), 5);
  // Counts that undersize every store.
  f.state.counts.derivativeSpreads = 1;
  // Room for 2 of the 5 records (two options and three spreads), so the other 3 are appended by
  // growing the store and counted in grownScrips.
  AllocateScripStore(f.state, 2);
  LoadSprdMapMaster(f.state);
  LoadDerivativeContracts(f.state);
  EXPECT_EQ(f.state.scripMaster.size(), 5u);
  EXPECT_EQ(Value(f.state.grownScrips), 3);
  auto entries = QelEntries(f.state.qelDervScripMap.get(), f.state.qelDervScripCount);
  // The shared map does not grow: sized for one spread, it keeps the first, 21, and the other two
  // are reported. Those two still reach the scrip store and the spread map, as the counts of 5 and
  // 3 show.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(Value(entries[0].ScripCode), 21);
  EXPECT_EQ(f.state.problems.size(), 2u);  // two spread lines the map had no room for
  EXPECT_EQ(Value(f.state.spreadMapCount), 3);
}

TEST(LoadDerivativeContracts, SortsTheInstrumentIdMapAndGrowsTheSpreadMap) {
  std::string spreads;
  // Ids fall as codes rise, so the sort has to reverse the load order. The last spread, i = 200,
  // has code 5200 and the smallest id, 800 * 1000000007 = 800000005600, which no longer fits in 32
  // bits.
  for (int i = 0; i < 201; ++i) spreads += DervSpread(5000 + i, 11, 12, int64_t(1000 - i) * 1000000007LL);
  ContractFixture f;
  f.Derivatives(Option(11, "CE", 100) + Option(12, "PE", 100), spreads);
  EXPECT_EQ(Value(f.state.spreadMapCount), 201);
  // The vector's size is its capacity; spreadMapCount tells how many entries are in use. Spare
  // entries carry SpreadCode -1, as entry 300 does.
  EXPECT_EQ(f.state.spreadMap.size(), 400u);
  EXPECT_EQ(Value(f.state.spreadMap[300].SpreadCode), -1);
  auto entries = QelEntries(f.state.qelDervScripMap.get(), f.state.qelDervScripCount);
  ASSERT_EQ(entries.size(), 201u);
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(Value(entries[i - 1].InstrumentId), Value(entries[i].InstrumentId));
  EXPECT_EQ(Value(entries[0].ScripCode), 5200);
}

TEST(LoadDerivativeContracts, ReportsAMalformedLineAndLoadsTheRest) {
  ContractFixture f;
  f.Derivatives(Option(11, "CE", 100) +
                    Columns({{1, "1x"}, {2, "1"}, {9, "CE"}, {53, "BAD"}}) +
                    Columns({{1, "13"}, {2, "1"}, {8, "abc"}, {9, "XX"}, {53, "F13"}, {54, "FUTURE"}}),
                "");
  EXPECT_EQ(f.state.scripMaster.size(), 2u);
  ASSERT_EQ(f.state.problems.size(), 2u);
  EXPECT_EQ(Value(f.state.problems[0].line), 3);
  EXPECT_EQ(Value(f.state.problems[1].line), 4);
}

TEST(LoadCurrencyContracts, ScalesTheColumnsOfTheCurrencyMaster) {
  ContractFixture f;
  Prepare(f.state, f.install, f.boxes);
  f.install.Write("Master files/VFX_CO150124.csv",
                  "HEADER\n" + Columns({{1, "31"}, {2, "101"}, {4, "USDINR"}, {7, "27-JAN-2014"}, {8, "6000000"},
                                        {9, "CE"}, {29, "41"}, {31, "0"}, {33, "25000"}, {52, "1000"},
                                        {54, "USDINR14JAN60CE"}, {60, "M"}, {68, "83250000"}}));
  FindCurrencyContractMaster(f.state);
  AllocateScripStore(f.state, f.state.counts.currencyContracts);
  LoadCurrencyContracts(f.state);
  ASSERT_EQ(f.state.scripMaster.size(), 1u);
  const ScripMasterRecord& r = f.state.scripMaster[0];
  // Columns are scaled differently: the strike is divided by 100000 (6000000 to 60), the tick and
  // base price by 1000 (25000 to 25, 83250000 to 83250).
  EXPECT_EQ(Value(r.StrikePrice), 60);
  EXPECT_EQ(Value(r.TickSize), 25);
  EXPECT_EQ(Value(r.MarketLot), 1);
  EXPECT_EQ(Value(r.LotMultiplier), 1000);
  EXPECT_EQ(Value(r.BasePrice), 83250);
  // The contract's expiry is kept in this field, with the month name turned into a number.
  EXPECT_EQ(TextOf(r.ExRightsDate), "27-01-2014");
  EXPECT_EQ(Value(r.ContractClass), 'C');
  EXPECT_EQ(Value(r.Segment), 'X');
  EXPECT_EQ(Value(r.ContractState), 'c');
  EXPECT_EQ(Value(r.InstrumentType), 200);
  EXPECT_EQ(TextOf(r.Group), "CD");
  ASSERT_EQ(f.state.currencyOptionChain.size(), 1u);
  EXPECT_EQ(Value(f.state.currencyOptionChain[0].CallCode), 31);
  ASSERT_EQ(f.state.currencyScripSearch.size(), 1u);
  EXPECT_EQ(Value(f.state.currencyScripSearch[0].AssetCode), 101);
}

// Three ways to fail for each of the two maps: creating it, mapping it, and having no spreads to
// put in it. The last shows the same box as a failed creation although failAt is None. Texts and
// captions are compared in full, so the literals must match the loaders character for character.
TEST(InstrumentIdMaps, ShowTheRefusalBoxes) {
  struct Case {
    bool currency;
    MapFailure failAt;
    int spreads;  // spread lines in the master
    const char* text;
    const char* caption;
  } cases[] = {
      {true, MapFailure::Create, 1, "QELScripDetMap Data : Memory Allocation Failure", "Error"},
      {true, MapFailure::Map, 1, "Get Pointer to the QELScripMapo Data Memory Map Failed", "MapViewOfFile"},
      {true, MapFailure::None, 0, "QELScripDetMap Data : Memory Allocation Failure", "Error"},
      {false, MapFailure::Create, 1, "g_hQELDervScripDetMap Data : Memory Allocation Failure", "Error"},
      {false, MapFailure::Map, 1, "Get Pointer to the QELDervScripMap Data Memory Map Failed", "MapViewOfFile"},
      {false, MapFailure::None, 0, "g_hQELDervScripDetMap Data : Memory Allocation Failure", "Error"},
  };
  for (const Case& c : cases) {
    ContractFixture f;
    Prepare(f.state, f.install, f.boxes);
    // Replaces the factory in the state with one that is given the name of the map under test and
    // the step to fail at, so the refusals need no real shared memory.
    f.state.createSharedMap = markettest::MemoryMaps(c.currency ? "qelscripdata_msgmapfile" : "qeldervscripdata_msgmapfile", c.failAt);
    std::string spreads = "HEADER\n";
    for (int i = 0; i < c.spreads; ++i) spreads += DervSpread(21, 11, 12, 5);
    f.install.Write(c.currency ? "Master files/VFX_SPD_CO150124.csv" : "Master files/EQD_SPD_CO150124.csv", spreads);
    f.install.Write("Master files/EQD_CO150124.csv", "HEADER\n" + Option(11, "CE", 100));
    if (c.currency) {
      FindCurrencySpreadMaster(f.state);
      LoadSprdMapMaster(f.state);
      LoadCurrencySpreads(f.state);
    } else {
      CountDerivativeContracts(f.state);
      LoadSprdMapMaster(f.state);
      LoadDerivativeContracts(f.state);
    }
    ASSERT_EQ(f.boxes.boxes.size(), 1u) << c.text;
    EXPECT_EQ(Value(f.boxes.boxes[0].text), Value(c.text));
    EXPECT_EQ(Value(f.boxes.boxes[0].caption), Value(c.caption));
    EXPECT_EQ(Value(f.state.spreadMapCount), 0) << c.text;  // no spread loaded
  }
}

}  // namespace

// The contract master read in parts on several threads gives the load that
// reading it on one thread gives: the same store bytes in the same order, the
// same tables, the same problems and boxes in the same order.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/generators/master_generator.h"
#include "workstation/market/contract_masters.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/shared_maps.h"
#include "workstation/market/tests/market_test_support.h"
#include "workstation/shell/scrip_master_loading.h"

namespace {

using markettest::BoxRecorder;
using markettest::Prepare;
using markettest::TempInstall;

// The tests' own size checks rest on this plan: more than 6,000 scrip rows, over 1,000 contract
// lines, over 100 spread lines and at least 300 text lines. 400 families times 3 expiries is 1,200
// series, so the 6,000 contracts come to five in each; a smaller plan fails those checks before
// anything is compared.
testexchange::GeneratedMarket PartsMarket() {
  testexchange::MarketPlan plan;
  plan.date = {2024, 1, 15};
  plan.equities = 300;
  plan.derivativeFamilies = 400;  // 6,000 contracts, about 1.2 MB of lines
  plan.strikesPerExpiry = 2;
  plan.expiries = 3;
  plan.olderGenerations = 0;
  return testexchange::GenerateMarket(plan);
}

// One load of a market's files, read in `threads` parts (1: on the calling thread).
struct PartsLoad {
  // Members are destroyed in reverse order of declaration, so the install and the box recorder
  // outlive the state that Prepare was given them for.
  TempInstall install;
  BoxRecorder boxes;
  ScripMasterState state;
  ScripLoadingState loading;

  // `contractBytes` and `spreadBytes`, where given, in place of the market's own.
  PartsLoad(const testexchange::GeneratedMarket& market, int threads, const std::string& contractBytes = "",
            const std::string& spreadBytes = "", const std::string& scripTextBytes = "") {
    const testexchange::MasterFileNames names = testexchange::WriteMasterFiles(market, install.Masters());
    // An empty string means "keep the market's own file", so an empty file cannot be asked for
    // this way. The replacement goes in after WriteMasterFiles and under the same name, so it is
    // the one the load finds.
    if (!contractBytes.empty()) install.Write(std::filesystem::path("Master files") / names.eqdContracts, contractBytes);
    if (!spreadBytes.empty()) install.Write(std::filesystem::path("Master files") / names.eqdSpreads, spreadBytes);
    if (!scripTextBytes.empty()) install.Write(std::filesystem::path("Master files") / names.scripTxt, scripTextBytes);
    Prepare(state, install, boxes);
    // Set after Prepare, so nothing Prepare puts into the state can replace the thread count under
    // test.
    state.loadThreads = threads;
  }
  // True is expected even from the load whose code map cannot be created: that failure shows in
  // the boxes and in a null map, not in the result.
  void LoadAll() { EXPECT_TRUE(LoadMasterFilesAtStartup(state, loading)); }
  // The contract master alone, into a store counted for `records` records.
  void LoadContractsInto(int32_t records) {
    // The order matters: the contracts are counted before the store is allocated, and the store
    // exists before the load fills it. Passing fewer `records` than the master holds is how a test
    // makes the store grow.
    CountDerivativeContracts(state);
    AllocateScripStore(state, records);
    LoadDerivativeContracts(state);
  }
};

// Rows are compared as raw bytes, padding included, so a row type needs every byte set the same
// way on each load. A failed ASSERT leaves only this helper: the first differing row ends its own
// table's check, and the caller goes on to the next table.
template <class Row, class Alloc>
void ExpectSameRows(const std::vector<Row, Alloc>& parts, const std::vector<Row, Alloc>& serial, const char* table) {
  ASSERT_EQ(parts.size(), serial.size()) << table;
  for (size_t i = 0; i < parts.size(); ++i) {
    ASSERT_EQ(std::memcmp(&parts[i], &serial[i], sizeof(Row)), 0) << table << " row " << i;
  }
}

// Two null maps count as equal, which the test with the failing code map relies on; one null map
// alone is a failure. The sizes are asserted first so that memcmp stays inside both mappings.
void ExpectSameMap(SharedMapView* parts, SharedMapView* serial, const char* map) {
  ASSERT_EQ(parts == nullptr, serial == nullptr) << map;
  if (!parts) return;
  ASSERT_EQ(parts->Size(), serial->Size()) << map;
  EXPECT_EQ(std::memcmp(parts->Data(), serial->Data(), parts->Size()), 0) << map;
}

void ExpectSameLoad(const PartsLoad& parts, const PartsLoad& serial) {
  const ScripMasterState& a = parts.state;
  const ScripMasterState& b = serial.state;
  ExpectSameRows(a.scripMaster, b.scripMaster, "scrip master");
  EXPECT_EQ(a.grownScrips, b.grownScrips);
  ExpectSameRows(a.scripCodeMap, b.scripCodeMap, "code map");
  ExpectSameRows(a.isinMaster, b.isinMaster, "ISIN master");
  ExpectSameRows(a.optionChain, b.optionChain, "option chain");
  ExpectSameRows(a.currencyOptionChain, b.currencyOptionChain, "currency option chain");
  ExpectSameRows(a.dervScripSearch, b.dervScripSearch, "derivative search");
  ExpectSameRows(a.currencyScripSearch, b.currencyScripSearch, "currency search");
  ExpectSameRows(a.dervFutureSeries, b.dervFutureSeries, "derivative future series");
  ExpectSameRows(a.currencyFutureSeries, b.currencyFutureSeries, "currency future series");
  ExpectSameRows(a.currencyContracts, b.currencyContracts, "currency contracts");
  ExpectSameRows(a.currencyUnderlyings, b.currencyUnderlyings, "currency underlyings");
  ExpectSameRows(a.spreadMap, b.spreadMap, "spread map");
  EXPECT_EQ(a.spreadMapCount, b.spreadMapCount);
  EXPECT_EQ(a.qelDervScripCount, b.qelDervScripCount);
  ExpectSameMap(a.qelDervScripMap.get(), b.qelDervScripMap.get(), "derivative instrument map");
  ExpectSameMap(a.qelScripDetMap.get(), b.qelScripDetMap.get(), "currency instrument map");
  ExpectSameMap(a.scripDetMap.get(), b.scripDetMap.get(), "code map mapping");
  const SegmentLists& la = parts.loading.segmentLists;
  const SegmentLists& lb = serial.loading.segmentLists;
  EXPECT_EQ(la.equity, lb.equity);
  ExpectSameRows(la.indexFutures, lb.indexFutures, "index futures");
  ExpectSameRows(la.indexOptions, lb.indexOptions, "index options");
  ExpectSameRows(la.stockFutures, lb.stockFutures, "stock futures");
  ExpectSameRows(la.stockOptions, lb.stockOptions, "stock options");
  // The sizes are asserted, not just expected, because the loop indexes both lists by the first
  // one's length. A mismatch returns from here, so the boxes below are then not compared.
  ASSERT_EQ(a.problems.size(), b.problems.size());
  for (size_t i = 0; i < a.problems.size(); ++i) {
    // Each install has its own folder: the file's name is compared.
    EXPECT_EQ(std::filesystem::path(a.problems[i].file).filename(), std::filesystem::path(b.problems[i].file).filename());
    EXPECT_EQ(a.problems[i].line, b.problems[i].line);
    EXPECT_EQ(a.problems[i].text, b.problems[i].text);
  }
  ASSERT_EQ(parts.boxes.boxes.size(), serial.boxes.boxes.size());
  for (size_t i = 0; i < parts.boxes.boxes.size(); ++i) {
    EXPECT_EQ(parts.boxes.boxes[i].text, serial.boxes.boxes[i].text);
    EXPECT_EQ(parts.boxes.boxes[i].caption, serial.boxes.boxes[i].caption);
    EXPECT_EQ(parts.boxes.boxes[i].type, serial.boxes.boxes[i].type);
  }
}

// The problems' lines in order, and a text each says where one is given.
void ExpectProblems(const std::vector<LoadProblem>& problems, const std::vector<std::pair<int, const char*>>& expected) {
  // Expected lines count from 1. A null text checks the line alone; otherwise the text need only
  // occur somewhere in the problem's message.
  ASSERT_EQ(problems.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(problems[i].line, expected[i].first) << "problem " << i;
    if (expected[i].second) {
      EXPECT_NE(problems[i].text.find(expected[i].second), std::string::npos) << problems[i].text;
    }
  }
}

// Empty lines are kept, so the line at index i is line i + 1 of the file, which the expected
// problem lines depend on. "a\r\n\r\nb\r\n" gives "a", "" and "b": the final line end adds no
// extra entry.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A line with column `column` (from 1) replaced.
std::string WithColumn(const std::string& line, int column, const std::string& text, char separator = ',') {
  size_t begin = 0;
  // Each pass steps past one separator, so the column must exist in the line. For "a,b,c" and
  // column 2, begin becomes 2 and end 3, giving "a," + text + ",c". In the last column end is npos
  // and nothing follows the new text.
  for (int c = 1; c < column; ++c) begin = line.find(separator, begin) + 1;
  const size_t end = line.find(separator, begin);
  return line.substr(0, begin) + text + (end == std::string::npos ? "" : line.substr(end));
}

TEST(ContractMasterParts, LoadTheMarketAsOneThreadDoes) {
  const testexchange::GeneratedMarket market = PartsMarket();
  PartsLoad parts(market, 4);
  PartsLoad serial(market, 1);
  parts.LoadAll();
  serial.LoadAll();
  ASSERT_GT(serial.state.scripMaster.size(), 6000u);
  // A clean market must load without problems, so that those the later tests expect come from the
  // lines they spoil.
  EXPECT_TRUE(serial.state.problems.empty());
  ExpectSameLoad(parts, serial);
}

TEST(ContractMasterParts, MarkTheSearchRowsAsOneThreadDoesWhenTheCodeMapCannotBeShared) {
  // The load ends after the code map's box, with the series marks made beside
  // it: the search rows still carry them.
  const testexchange::GeneratedMarket market = PartsMarket();
  PartsLoad parts(market, 4);
  PartsLoad serial(market, 1);
  for (PartsLoad* load : {&parts, &serial}) {
    // Set before LoadAll, since the load makes its maps through this function. Only the map of
    // this name is told to fail, and both loads get the same failure.
    load->state.createSharedMap = markettest::MemoryMaps(std::string(kScripDetMapName), MapFailure::Create);
    load->LoadAll();
  }
  ASSERT_FALSE(serial.boxes.boxes.empty());
  EXPECT_EQ(serial.boxes.boxes.back().text, "ScripDetMap Data : Memory Allocation Failure");
  EXPECT_EQ(serial.state.scripDetMap, nullptr);
  size_t marked = 0;
  // A row counts as marked when its first option row is 0 or more. Asking for at least one keeps
  // the comparison below from passing on two tables that both lack the marks.
  for (const ScripSearchRecord& row : serial.state.dervScripSearch) marked += row.FirstOptionRow >= 0;
  EXPECT_GT(marked, 0u);
  ExpectSameLoad(parts, serial);
}

TEST(ContractMasterParts, ReportTheProblemsOfBadLinesInLineOrder) {
  const testexchange::GeneratedMarket market = PartsMarket();
  std::vector<std::string> lines = Lines(testexchange::DerivativeContractBytes(market));
  ASSERT_GT(lines.size(), 1000u);
  auto at = [&](double share) { return size_t(double(lines.size()) * share); };
  // Read in four parts, the bad lines fall in the middle of the second and
  // third parts, the duplicate in the fourth has its twin in the first, and
  // a short line ends the data inside the fourth.
  lines[at(0.30)] = WithColumn(lines[at(0.30)], 8, "12X");
  // Two bad columns on one line give two problems with the same line number, hence the pair of
  // equal entries expected below.
  lines[at(0.31)] = WithColumn(WithColumn(lines[at(0.31)], 31, "lot"), 68, "-");
  lines[at(0.55)] = WithColumn(lines[at(0.55)], 1, "BAD");
  // Neither this duplicate nor the short line that ends the data is among the expected problems;
  // their effect is checked through the tables being equal.
  lines[at(0.80)] = lines[at(0.10)];
  lines[at(0.90)] = "END,OF,DATA";
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  // The spread master's bad lines in its second and third parts.
  std::vector<std::string> spreadLines = Lines(testexchange::DerivativeSpreadBytes(market));
  ASSERT_GT(spreadLines.size(), 100u);
  const size_t badSpreadKey = spreadLines.size() * 2 / 5, badSpreadLot = spreadLines.size() * 3 / 5;
  spreadLines[badSpreadKey] = WithColumn(spreadLines[badSpreadKey], 30, "");
  spreadLines[badSpreadLot] = WithColumn(spreadLines[badSpreadLot], 23, "x");
  std::string spreadBytes;
  // These lines end in a bare newline, while the contract lines above end in "\r\n", so the two
  // files differ in their line ends too.
  for (const std::string& line : spreadLines) spreadBytes += line + "\n";

  PartsLoad parts(market, 4, bytes, spreadBytes);
  PartsLoad serial(market, 1, bytes, spreadBytes);
  parts.LoadAll();
  serial.LoadAll();
  // Only the serial load is held against the list, contract problems before spread problems; the
  // load in parts is tied to it by ExpectSameLoad.
  ExpectProblems(serial.state.problems, {{int(at(0.30)) + 1, "12X"},
                                         {int(at(0.31)) + 1, nullptr},
                                         {int(at(0.31)) + 1, nullptr},
                                         {int(at(0.55)) + 1, "BAD"},
                                         {int(badSpreadKey) + 1, nullptr},
                                         {int(badSpreadLot) + 1, nullptr}});
  ExpectSameLoad(parts, serial);
}

TEST(ContractMasterParts, GrowTheStoreAsOneThreadDoesWhenTheCountsLeftNoRoom) {
  const testexchange::GeneratedMarket market = PartsMarket();
  PartsLoad parts(market, 4);
  PartsLoad serial(market, 1);
  parts.LoadContractsInto(10);
  serial.LoadContractsInto(10);
  // Without growth the test would show nothing, so room for 10 records must have proved too
  // little.
  EXPECT_GT(serial.state.grownScrips, 0);
  ExpectSameRows(parts.state.scripMaster, serial.state.scripMaster, "scrip master");
  EXPECT_EQ(parts.state.grownScrips, serial.state.grownScrips);
  ExpectSameRows(parts.state.optionChain, serial.state.optionChain, "option chain");
  // The id keys are compared here alone; ExpectSameLoad does not look at them.
  EXPECT_EQ(parts.state.scripIdKeys, serial.state.scripIdKeys);
}

}  // namespace

TEST(TextScripMasterParts, ReportTheProblemsOfBadLinesAndListTheRelistedScripsInFileOrder) {
  const testexchange::GeneratedMarket market = PartsMarket();
  std::vector<std::string> lines = Lines(testexchange::ScripTxtBytes(market));
  ASSERT_GE(lines.size(), 300u);
  auto at = [&](double share) { return size_t(double(lines.size()) * share); };
  // Read in four parts: a bad face value and an unkeyed line in the second,
  // a bad lot and tick on one line in the third, and an empty line ending
  // the data inside the fourth.
  lines[at(0.30)] = WithColumn(lines[at(0.30)], 9, "1x", '|');
  lines[at(0.31)] = WithColumn(lines[at(0.31)], 1, "BAD", '|');
  lines[at(0.55)] = WithColumn(WithColumn(lines[at(0.55)], 10, "lot", '|'), 11, "t", '|');
  lines[at(0.90)] = "";
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";

  PartsLoad parts(market, 4, "", "", bytes);
  PartsLoad serial(market, 1, "", "", bytes);
  parts.LoadAll();
  serial.LoadAll();
  // The lot problem comes before the tick problem of the same line, so order within a line is
  // checked as well as order between lines.
  ExpectProblems(serial.state.problems, {{int(at(0.30)) + 1, "face value"},
                                         {int(at(0.31)) + 1, "BAD"},
                                         {int(at(0.55)) + 1, "market lot"},
                                         {int(at(0.55)) + 1, "tick size"}});
  ExpectSameLoad(parts, serial);

  // Reads the relist file that the load leaves under its own install root. A file that cannot be
  // opened gives an empty string.
  auto relisted = [](const PartsLoad& load) {
    std::ifstream in(load.install.Root() / "Profile" / "IPORelist__c.spr", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Two missing files would compare equal, so the serial one must first have content.
  EXPECT_FALSE(relisted(serial).empty());
  EXPECT_EQ(relisted(parts), relisted(serial));
}

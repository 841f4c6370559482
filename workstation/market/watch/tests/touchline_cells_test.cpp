// The market watch's cell texts, cell colours and repaired settings over a
// small fixture of scrips in the real market tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/messages.h"
#include "testing/support/child_process.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/touchline_columns.h"
#include "workstation/market/watch/touchline_refresh.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/name_tables.h"

namespace {

// The enumerators double as row numbers in the scrip master, touchline and detail tables, and
// kCount sizes all three, so a new scrip goes before it. The expected texts depend on the values
// too: kAvm is 5 and reads "#SCRIP5".
enum Scrip { kEquity, kSpread, kCurrency, kFuture, kUnderlying, kAvm, kCount };

// The tables and the watch state are reached through global accessors, so they are reset both
// before and after each test; a test may change them freely without the next one seeing it.
class WatchCells : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    ScripMaster().scripMaster.resize(kCount);
    // Any box the market tables raise through this hook is answered with 1 and nothing is
    // displayed.
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    // Both maps must exist before T() or D() is used. A failed assertion here ends SetUp, and the
    // test body is then not run.
    ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), kCount), 1);
    ASSERT_EQ(CreateScripDetailMap(MarketDataTables(), kCount), 1);
    for (int i = 0; i < kCount; ++i) {
      S(i).ScripCode = 500100 + i;
      S(i).Segment = 'C';
      // The three trailing blanks are deliberate: the expected texts "SCRIP0" and "#SCRIP5" have
      // none, so the cell must trim the name.
      std::snprintf(S(i).DisplayName, sizeof S(i).DisplayName, "SCRIP%d   ", i);
    }
    ScripMaster().scripCodeMap.clear();
    // Pairs each code with its row. The codes rise with the row, so the pairs go in ascending code
    // order.
    for (int i = 0; i < kCount; ++i) ScripMaster().scripCodeMap.push_back({S(i).ScripCode, i});
    S(kSpread).SpreadFlag = 1;
    S(kCurrency).Segment = 'X';
    S(kFuture).Segment = 'F';
    S(kFuture).UnderlyingScripCode = S(kUnderlying).ScripCode;
    S(kAvm).AvmFlag = 'y';
    // The hook reads the fixture's member at each call, so a test changes the session by assigning
    // `session`. As it captures the fixture, it must not be called once the fixture is gone.
    Watch().hooks.marketSession = [this] { return session; };
    Watch().columnIds.fill(-1);
  }
  void TearDown() override {
    ResetMarketDataTables();
    ResetScripMaster();
    ResetWatch();
  }
  // S, T and D return references into the live tables, so an assignment through them is what the
  // code under test reads. The index must be from 0 to kCount - 1; a negative one would become a
  // huge size_t.
  static ScripMasterRecord& S(int i) { return ScripMaster().scripMaster[static_cast<size_t>(i)]; }
  static TouchlineRecord& T(int i) { return MarketDataTables().Touchline()[static_cast<size_t>(i)]; }
  static ScripDetailRecord& D(int i) { return MarketDataTables().ScripDetail()[static_cast<size_t>(i)]; }
  // A missing value is kept apart from an empty text: "<list's>" stands for no text from
  // TouchlineCellText, as for column 23 below, while "" is a text of its own.
  static std::string Cell(int column, int row) { return TouchlineCellText(column, row).value_or("<list's>"); }
  int32_t session = 3;
};

TEST_F(WatchCells, TextsFollowTheBlankAndFormatRules) {
  // Equity and spread rates are in hundredths, so -150 reads -1.50. A spread may be negative or
  // zero and is padded to seven characters, while a zero rate of an equity leaves the cell blank.
  T(kSpread).BestBuyRate = -150;
  T(kSpread).BestBuyQty = 10;
  T(kEquity).BestBuyRate = 0;
  T(kEquity).BestBuyQty = 7;
  // Segment 'X' prices carry four decimals: 823456 reads 82.3456. The change is 3456 / 820000,
  // shown as +0.42 %.
  T(kCurrency).Close = 820000;
  T(kCurrency).LastTradedPrice = 823456;  // 0.42146 % above the close
  D(kCurrency).NumberOfTrades = 3;
  // The premium is the future's last price less its underlying's: 104567 - 100000 = 4567, shown as
  // +45.67.
  T(kFuture).LastTradedPrice = 104567;
  T(kUnderlying).LastTradedPrice = 100000;
  T(kEquity).Week52High = 0;
  T(kSpread).Week52High = 12345;
  T(kUnderlying).Week52High = 12345;
  // The first name is padded to 26 characters before its "--", the second has it right after
  // "SHORT". Column 12 shows two blanks and the letters after the "--" in both cases, and nothing
  // for kAvm, whose name is left empty.
  std::snprintf(S(kEquity).ScripName, sizeof S(kEquity).ScripName, "%-26s--ND", "EQUITY LTD");
  std::snprintf(S(kUnderlying).ScripName, sizeof S(kUnderlying).ScripName, "SHORT--EX");
  // The last two cases use rows 99 and -1, outside the tables, which must give an empty text.
  struct Case {
    int column, row;
    std::string text;
  } cases[] = {
      {2, kSpread, "  -1.50"},  {2, kEquity, ""},          {1, kEquity, "7"},
      {7, kCurrency, "82.3456"}, {15, kCurrency, "+0.42 %"}, {14, kFuture, "+45.67"},
      {10, kEquity, ""},        {10, kSpread, " "},        {10, kUnderlying, "123.45"},
      {0, kAvm, "#SCRIP5"},     {0, kEquity, "SCRIP0"},    {12, kEquity, "  ND"},
      {12, kUnderlying, "  EX"}, {12, kAvm, ""},           {15, kEquity, " "},
      {6, kSpread, "   0.00"},  {6, kEquity, ""},          {23, kEquity, "<list's>"},
      {7, 99, ""},              {7, -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Cell(c.column, c.row), c.text) << "column " << c.column << " row " << c.row;

  // Below the underlying: a blank before the minus; another session: no premium.
  T(kFuture).LastTradedPrice = 95433;
  // 95433 - 100000 = -4567.
  EXPECT_EQ(Cell(14, kFuture), " -45.67");
  // An index underlying reads " " until the index table holds its value.
  S(kFuture).UnderlyingScripCode = 1;
  // SetUp does not touch the name tables, so this test resets them itself, here and again when it
  // is done with the index.
  ResetNameTables();
  InitIndexWindowRows();
  EXPECT_EQ(Cell(14, kFuture), " ");
  NameTables().indexTable.rows[0].indexCode = 1;
  NameTables().indexTable.rows[0].current = 90000;
  NameTables().indexTable.count = 1;
  // The future still stands at 95433, so the premium over the index is 95433 - 90000 = 5433.
  EXPECT_EQ(Cell(14, kFuture), "+54.33");
  ResetNameTables();
  // With the scrip underlying back and its price still 100000, only the session can account for
  // the blank premium that follows.
  S(kFuture).UnderlyingScripCode = S(kUnderlying).ScripCode;
  session = 1;
  EXPECT_EQ(Cell(14, kFuture), " ");
  // Traded equity in the pre-open session: no percent change.
  T(kEquity).Close = 10000;
  T(kEquity).LastTradedPrice = 10100;
  D(kEquity).NumberOfTrades = 1;
  EXPECT_EQ(Cell(15, kEquity), " ");
  session = 3;
  EXPECT_EQ(Cell(15, kEquity), "+1.00 %");
  T(kEquity).LastTradedPrice = 9850;
  EXPECT_EQ(Cell(15, kEquity), "-1.50 %");
}

TEST_F(WatchCells, ColoursFlashTheChangedQuantitiesAndShadeOddRows) {
  WatchState& w = Watch();
  w.columnIds = {};
  w.columnIds.fill(-1);
  // columnIds maps a position in the list to a column number. The iSubItem of the draw request
  // below is the position, so sub 0 is the buy quantity.
  w.columnIds[0] = 1;  // BQty
  w.columnIds[1] = 0;  // scrip id
  w.columnIds[2] = 5;  // Open
  w.columnCount = 3;
  w.colours = {0xFFFFFF, 0x008000, 0x0000FF, 0x112233, 0x445566, 0xFF0000, 0x0000FF};
  ApplyTouchlineColours();  // no profile: the colours above stay, the shade follows
  MarketDataTables().previousTouchline[kEquity].PrevBuyQty = 5;
  T(kEquity).BestBuyQty = 9;
  // The flash text is the complement of its background: 0xFFFFFF - 0xFF0000 = 0x00FFFF. The
  // quantity has risen from 5 to 9 in every case, so the view, position and row number alone make
  // the difference.
  struct Case {
    bool classic;
    int sub;
    int row;  // row number (odd rows shaded)
    uint32_t text, back;
  } cases[] = {
      {false, 0, 0, 0x00FFFF, 0xFF0000},  // risen: uptrend flash, complement text
      {true, 0, 0, 0x112233, 0xFFFFFF},   // classic never flashes
      {false, 1, 1, 0x000000, 0xF7F7F7},  // untraded scrip id on the odd-row shade
      {false, 2, 1, 0x445566, 0xF7F7F7},  // other kinds: foreground
      {true, 2, 1, 0x000000, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    w.classic = c.classic;
    platform::NmLvCustomDraw draw{};
    draw.nmcd.dwDrawStage = platform::CDDS_ITEMPREPAINT | platform::CDDS_SUBITEM;
    // The row number only picks the shade; the scrip comes from lItemlParam, so the same scrip can
    // be drawn on an even and an odd row.
    draw.nmcd.dwItemSpec = static_cast<uintptr_t>(c.row);
    draw.nmcd.lItemlParam = kEquity;
    draw.iSubItem = c.sub;
    EXPECT_EQ(DrawTouchlineCell(&draw), platform::CDRF_NEWFONT);
    EXPECT_EQ(draw.clrText, c.text) << "sub " << c.sub << " classic " << c.classic;
    EXPECT_EQ(draw.clrTextBk, c.back) << "sub " << c.sub << " classic " << c.classic;
  }
  // Falling quantity: downtrend flash; unchanged: plain.
  w.classic = false;
  platform::NmLvCustomDraw draw{};
  draw.nmcd.dwDrawStage = platform::CDDS_ITEMPREPAINT | platform::CDDS_SUBITEM;
  draw.nmcd.lItemlParam = kEquity;
  // The previous quantity is still 5, so 3 counts as a fall.
  T(kEquity).BestBuyQty = 3;
  DrawTouchlineCell(&draw);
  EXPECT_EQ(draw.clrTextBk, 0x0000FFu);
  // The snapshot makes the current quantity the previous one, 3 against 3, which ends the flash.
  TakeTouchlineSnapshot();
  DrawTouchlineCell(&draw);
  EXPECT_EQ(draw.clrTextBk, 0xFFFFFFu);
  EXPECT_EQ(draw.clrText, 0x112233u);
  // A black background writes an untraded scrip id in white.
  w.colours[kBackground] = 0;
  draw.iSubItem = 1;
  DrawTouchlineCell(&draw);
  EXPECT_EQ(draw.clrText, 0xFFFFFFu);
  // The stages before the cells ask for the cells.
  draw.nmcd.dwDrawStage = platform::CDDS_PREPAINT;
  EXPECT_EQ(DrawTouchlineCell(&draw), platform::CDRF_NOTIFYSUBITEMDRAW);
  // A row outside the tables is drawn without reading them.
  draw.nmcd.dwDrawStage = platform::CDDS_ITEMPREPAINT | platform::CDDS_SUBITEM;
  draw.nmcd.lItemlParam = 1000;
  draw.iSubItem = 0;
  EXPECT_EQ(DrawTouchlineCell(&draw), platform::CDRF_NEWFONT);
}

// White moves down by eight and black up. Components below the largest stay: 0x0000FF becomes
// 0x0000F7, and 0x80 - 8 = 0x78.
TEST(WatchShade, TheLargestComponentsMoveByEight) {
  EXPECT_EQ(OddRowShade(0xFFFFFF), 0xF7F7F7u);
  EXPECT_EQ(OddRowShade(0x000000), 0x080808u);
  EXPECT_EQ(OddRowShade(0x0000FF), 0x0000F7u);
  EXPECT_EQ(OddRowShade(0x800000), 0x780000u);
}

TEST(WatchSettings, TheMarketReportPeriodIsRepairedAndWrittenBack) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / testsupport::UniqueNamespace();
  std::filesystem::create_directories(folder);
  const std::filesystem::path ini = folder / "KDP.INI";
  ResetWatch();
  Watch().userIni = ini;
  // The period in seconds is ten times the repaired number, so "12" is kept and gives 120.
  struct Case {
    const char* stored;  // nullptr: no key
    const char* repaired;
    int32_t seconds;
  } cases[] = {{nullptr, "6", 60}, {"1a", "60", 600}, {"150", "6", 60}, {"0", "6", 60}, {"12", "12", 120}};
  for (const Case& c : cases) {
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // read below sees this case alone and not the key written back for the one before.
    std::ofstream(ini) << "[RSC]\r\n" << (c.stored ? std::string("MARKET REPORT FRQUENCY=") + c.stored + "\r\n" : "");
    EXPECT_EQ(ReadMarketReportPeriod(), c.seconds) << (c.stored ? c.stored : "missing");
    std::stringstream text;
    text << std::ifstream(ini).rdbuf();
    // The seconds checked above tell 6 from 60, since this search would match both.
    EXPECT_NE(text.str().find(std::string("MARKET REPORT FRQUENCY=") + c.repaired), std::string::npos) << text.str();
  }
  // The stored value is a choice, not a period: 0, 1 and 2 give 300, 180 and 100. A missing key
  // acts like "1", an unknown choice like "0".
  struct Frequency {
    const char* stored;
    uint32_t period;
  } frequencies[] = {{nullptr, 180}, {"0", 300}, {"1", 180}, {"2", 100}, {"7", 300}};
  for (const Frequency& f : frequencies) {
    std::ofstream(ini) << "[RSC]\r\n" << (f.stored ? std::string("MARKET UPDATE FREQUENCY=") + f.stored + "\r\n" : "");
    EXPECT_EQ(ReadMarketUpdateFrequency(), f.period) << (f.stored ? f.stored : "missing");
  }
  std::filesystem::remove_all(folder);
  ResetWatch();
}

}  // namespace
